/*
 * Keeps a picture of the memory blocks and copies it to the screen when painting. OnSize picks the
 * cell size and row length from the client width, CellOrigin and MarkerX turn a block number into
 * pixels of that layout, and LcRenew and LcRenewStartBlock draw with them from a shared cell
 * bitmap. Setting a block's state changes just the arrays, so the order is SetMemBlock, which
 * clears them, then SetMemBlockUsage, then RenewMemBlockUsage to show the result.
 */
#include "framework/dialogs/MEMRECMemBlockUsage.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"

using platform::COLORREF;
using platform::Point;
using platform::Rect;
using platform::RGB;

namespace {

// A cell's size and its three pictures in the cell bitmap, by layout.
struct CellLayout {
    int width, height;
    Point unused, inUse, complete;
};
// Layout 2 keeps the width of layout 1 but cuts the height from 38 to 13, which makes room for a
// second row.
constexpr CellLayout kLayouts[3] = {
    {8, 38, {0, 0}, {8, 38}, {8, 0}},
    {4, 38, {16, 0}, {20, 38}, {20, 0}},
    {4, 13, {24, 0}, {28, 38}, {28, 0}},
};
constexpr int kMarkerSize = 8;
constexpr Point kMarkerPicture[2] = {{32, 0}, {32, 16}};
constexpr Point kMarkerMask[2] = {{32, 8}, {32, 24}};
constexpr int kFirstGroupX = 2;
constexpr int kSecondRowMarkerY = 40;

const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kWhite = RGB(255, 255, 255);

// An LED of w x h at (x, y): a dark rim around its colour.
void Led(platform::DrawContext& dc, Point at, int w, int h, COLORREF face, COLORREF rim)
{
    dc.FillSolidRect(Rect{at.x, at.y, at.x + w, at.y + h}, rim);
    if (w > 2 && h > 2)
        dc.FillSolidRect(Rect{at.x + 1, at.y + 1, at.x + w - 1, at.y + h - 1}, face);
}

// The cell bitmap: the three cell pictures of each layout and the start
// marker (a downward arrow) with its mask, at the places of kLayouts.
platform::Bitmap MakeCellBitmap()
{
    platform::Bitmap cells;
    if (!cells.Create(40, 76))
        return cells;
    platform::DrawContext dc(cells);
    // The black ground matters: around the arrow, SRCPAINT then leaves the target as it was.
    dc.FillSolidRect(Rect{0, 0, 40, 76}, 0);
    const COLORREF unused = RGB(64, 64, 64), inUse = RGB(255, 160, 0), complete = RGB(0, 200, 0);
    for (const CellLayout& l : kLayouts) {
        Led(dc, l.unused, l.width, l.height, unused, RGB(32, 32, 32));
        Led(dc, l.inUse, l.width, l.height, inUse, RGB(128, 80, 0));
        Led(dc, l.complete, l.width, l.height, complete, RGB(0, 100, 0));
    }
    for (int row = 0; row < 2; ++row) {
        const Point p = kMarkerPicture[row], m = kMarkerMask[row];
        dc.FillSolidRect(Rect{m.x, m.y, m.x + kMarkerSize, m.y + kMarkerSize}, kWhite);
        // First row: the arrow points down at the cells; second row: up.
        for (int i = 0; i < 4; ++i) {
            const int y = row == 0 ? 2 + i : 5 - i;
            dc.FillSolidRect(Rect{p.x + i, p.y + y, p.x + kMarkerSize - i, p.y + y + 1}, RGB(255, 0, 0));
            dc.FillSolidRect(Rect{m.x + i, m.y + y, m.x + kMarkerSize - i, m.y + y + 1}, 0);
        }
    }
    return cells;
}

const platform::Bitmap& CellBitmap()
{
    static std::once_flag once;
    static platform::Bitmap bitmap;
    // Built once for all controls, even when several threads ask first; if Create fails, the
    // bitmap stays null and is not tried again.
    std::call_once(once, [] { bitmap = MakeCellBitmap(); });
    return bitmap;
}

} // namespace

CMEMRECMemBlockUsage::CMEMRECMemBlockUsage() { CellBitmap(); }

const platform::Bitmap& CMEMRECMemBlockUsage::GetCellBitmap() { return CellBitmap(); }

CMEMRECMemBlockUsage::~CMEMRECMemBlockUsage() { DestroyWindow(); }

int CMEMRECMemBlockUsage::AutoLoad(uint32_t id, platform::Dialog& parent)
{
    const int control = int(id);
    if (!Widget() || !parent.HasControl(control)) {
        DestroyWindow();
        return 0;
    }
    const Rect rc = parent.GetControlRect(control);
    parent.RemoveControl(control);
    if (!parent.AddWindow(control, *this)) {
        DestroyWindow();
        return 0;
    }
    parent.MoveControl(control, rc);
    OnSize(rc.Width(), rc.Height());
    return 1;
}

void CMEMRECMemBlockUsage::SetMemBlock(unsigned count)
{
    m_inUse.fill(0);
    m_complete.fill(0);
    // Compared as unsigned, so a count past INT_MAX becomes 128 and not a negative number.
    m_blocks = int(std::min<unsigned>(count, kMaxBlocks));
    // No layout has this number, so OnSize sees a change and redraws even for the same count.
    m_layout = -1;
    OnSize(m_client.Width(), m_client.Height());
    Invalidate(false);
}

void CMEMRECMemBlockUsage::SetMemBlockUsage(int block, bool inUse, bool complete)
{
    // The limit is the array size, not the current count: a state set past the count is kept but
    // not drawn.
    if (block < 0 || block >= kMaxBlocks)
        return;
    m_inUse[size_t(block)] = inUse ? 1 : 0;
    m_complete[size_t(block)] = complete ? 1 : 0;
}

bool CMEMRECMemBlockUsage::IsMemBlockUse(int block) const
{
    return block >= 0 && block < kMaxBlocks && m_inUse[size_t(block)] != 0;
}

bool CMEMRECMemBlockUsage::IsMemBlockPerfect(int block) const
{
    return block >= 0 && block < kMaxBlocks && m_complete[size_t(block)] != 0;
}

void CMEMRECMemBlockUsage::SetStartBlock(int block)
{
    m_startBlock = block;
    if (!m_picture.IsNull())
        LcRenewStartBlock();
}

void CMEMRECMemBlockUsage::SetBackgndColor(COLORREF color)
{
    m_background = color;
    if (!m_picture.IsNull())
        LcRenew();
}

void CMEMRECMemBlockUsage::RenewMemBlockUsage()
{
    if (!m_picture.IsNull())
        LcRenew();
}

void CMEMRECMemBlockUsage::OnSize(int cx, int cy)
{
    m_client = Rect{0, 0, cx, cy};
    const int n = m_blocks;
    const int oldLayout = m_layout, oldPerRow = m_cellsPerRow, oldRows = m_rows;
    if (n == 0) {
        m_layout = 0;
        m_cellsPerRow = 0;
        m_rows = 0;
    } else {
        // The largest cells that fit in one row win, else two rows of small ones. For 20 blocks
        // the gaps g are 4 + 4 = 8, so layout 0 needs 8 + 180 + 1 = 189 pixels and layout 1 needs
        // 8 + 100 + 1 = 109; a width of 150 gives layout 1. The height plays no part.
        const int g = n / 5 + 2 * ((n + 9) / 10);
        if (g + 9 * n + 1 <= cx) {
            m_layout = 0;
            m_cellsPerRow = n;
            m_rows = 1;
        } else if (g + 5 * n + 1 <= cx) {
            m_layout = 1;
            m_cellsPerRow = n;
            m_rows = 1;
        } else {
            int c = n;
            // Finds the longest row that fits: for 20 blocks in 60 pixels c stops at 11, which
            // needs 2 + 55 + 4 - 1 = 60, and 9 go to the second row. A width too small for one
            // cell ends at 0, and no cells are drawn.
            while (c > 0 && c / 5 + 5 * c + 2 * ((c + 9) / 10) - 1 > cx)
                --c;
            m_layout = 2;
            m_cellsPerRow = c;
            m_rows = 2;
        }
    }
    bool created = false;
    if (m_picture.IsNull() && cx > 0 && cy > 0) {
        created = m_picture.Create(cx, cy);
        if (created) {
            platform::DrawContext dc(m_picture);
            dc.FillSolidRect(Rect{0, 0, cx, cy}, m_background);
        }
    }
    if (created || m_layout != oldLayout || m_cellsPerRow != oldPerRow || m_rows != oldRows)
        LcRenew();
}

Point CMEMRECMemBlockUsage::CellOrigin(int block) const
{
    // Also keeps the divisions below from dividing by zero.
    if (m_cellsPerRow <= 0 || m_layout < 0)
        return {-1, -1};
    const CellLayout& l = kLayouts[m_layout];
    const int r = block / m_cellsPerRow, inRow = block % m_cellsPerRow;
    const int group = inRow / 10, i = inRow % 10;
    // A full group of ten is (w + 1) x 10 + 1 pixels inside its frame; the
    // frames stand two pixels apart.
    const int groupPitch = (l.width + 1) * 10 + 1 + 1 + 2;
    const int groupStart = kFirstGroupX + group * groupPitch;
    const int top = (l.height + 4) * r + 8;
    // In layout 0 with 20 cells a row, block 17 is cell 7 of group 1: the group starts at 2 + 94 =
    // 96, and 96 + 63 + 1 + 1 gives x = 161. The i / 5 opens a one-pixel gap in the middle of a
    // group.
    return {groupStart + (l.width + 1) * i + i / 5 + 1, top + 1};
}

int CMEMRECMemBlockUsage::MarkerX(int block) const
{
    if (m_cellsPerRow <= 0 || m_layout < 0)
        return -1;
    const int w = kLayouts[m_layout].width;
    const int col = block % m_cellsPerRow;
    // Centres the marker on the cell: block 17 of the same layout gives 153 + 1 + 4 + 4 - 4 + 3 =
    // 161, the cell's own x, while on 4-pixel cells the marker starts two pixels further left.
    return (w + 1) * col + (col % 10) / 5 + w / 2 + 4 * (col / 10) - 4 + 3;
}

void CMEMRECMemBlockUsage::LcRenew()
{
    if (m_picture.IsNull())
        return;
    {
        platform::DrawContext dc(m_picture);
        platform::DrawContext cells(CellBitmap());
        dc.FillSolidRect(Rect{0, 0, m_picture.Width(), m_picture.Height()}, m_background);
        if (m_layout >= 0 && m_cellsPerRow > 0) {
            const CellLayout& l = kLayouts[m_layout];
            for (int r = 0; r < m_rows; ++r) {
                // Zero for the second row when the first took all blocks; the loop below then does
                // nothing.
                const int inRow = std::min(m_cellsPerRow, m_blocks - m_cellsPerRow * r);
                for (int first = 0; first < inRow; first += 10) {
                    const int k = std::min(10, inRow - first);
                    const int block = m_cellsPerRow * r + first;
                    const Point a = CellOrigin(block);
                    const Point z = CellOrigin(block + k - 1);
                    // Sunken: grey above and left, white below and right.
                    const Rect frame{a.x - 1, a.y - 1, z.x + l.width + 1, a.y + l.height + 1};
                    dc.Draw3dRect(frame, kGrey, kWhite);
                    for (int i = 0; i < k; ++i) {
                        const int b = block + i;
                        const Point at = CellOrigin(b);
                        // Complete wins over in use when both are set.
                        const Point src = m_complete[size_t(b)] ? l.complete : m_inUse[size_t(b)] ? l.inUse : l.unused;
                        dc.BitBlt(at.x, at.y, l.width, l.height, cells, src.x, src.y);
                    }
                }
            }
        }
    }
    if (m_startBlock >= 0)
        LcRenewStartBlock();
    Invalidate(false);
}

void CMEMRECMemBlockUsage::LcRenewStartBlock()
{
    if (m_picture.IsNull())
        return;
    if (m_cellsPerRow == 0) {
#ifndef NDEBUG
        std::fputs("CMEMRecMemBlockUsage::LcRenewStartBlock() - m_nLEDHorzCount == 0\n", stderr);
#endif
        return;
    }
    {
        platform::DrawContext dc(m_picture);
        dc.FillSolidRect(Rect{0, 0, m_picture.Width(), kMarkerSize}, m_background);
        // In layout 2 this band starts just under the second row's frame; in the other layouts the
        // tall cells cover these lines and must not be wiped.
        if (m_layout == 2)
            dc.FillSolidRect(Rect{0, kSecondRowMarkerY, m_picture.Width(), kSecondRowMarkerY + kMarkerSize},
                             m_background);
        // A block that is not there has no place to mark.
        if (m_startBlock >= 0 && m_startBlock < std::min(m_blocks, m_cellsPerRow * m_rows)) {
            const int row = m_startBlock >= m_cellsPerRow ? 1 : 0;
            const int x = MarkerX(m_startBlock);
            const int y = row ? kSecondRowMarkerY : 0;
            platform::DrawContext cells(CellBitmap());
            // The white of the mask keeps the background around the arrow, and its black clears
            // the shape that SRCPAINT then fills with red.
            dc.BitBlt(x, y, kMarkerSize, kMarkerSize, cells, kMarkerMask[row].x, kMarkerMask[row].y, platform::SRCAND);
            dc.BitBlt(x, y, kMarkerSize, kMarkerSize, cells, kMarkerPicture[row].x, kMarkerPicture[row].y,
                      platform::SRCPAINT);
        }
    }
    Invalidate(false);
}

void CMEMRECMemBlockUsage::OnPaint(platform::DrawContext& dc)
{
    if (!m_picture.IsNull())
        dc.DrawBitmap(Rect{0, 0, m_picture.Width(), m_picture.Height()}, m_picture);
}
