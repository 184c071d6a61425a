// The memory-block usage control, read off the pixels of its picture: the
// cell size it picks for its width, where each cell and group frame lies,
// which picture a block's state shows, and the start marker.

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "framework/dialogs/MEMRECMemBlockUsage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"

using platform::COLORREF;
using platform::Point;

namespace {

// The cell sizes and pictures of each layout, as the control is specified.
struct CellKind {
    int w, h;
    Point unused, inUse, complete;
};
const CellKind kKinds[3] = {{8, 38, {0, 0}, {8, 38}, {8, 0}},
                            {4, 38, {16, 0}, {20, 38}, {20, 0}},
                            {4, 13, {24, 0}, {28, 38}, {28, 0}}};

// Where cell block lies: groups of ten start two pixels after the frame of
// the group before; a cell more after the fifth of a group.
Point CellAt(const CellKind& k, int perRow, int block)
{
    const int r = block / perRow, inRow = block % perRow, g = inRow / 10, i = inRow % 10;
    const int groupStart = 2 + g * (10 * (k.w + 1) + 4);
    return {groupStart + (k.w + 1) * i + i / 5 + 1, (k.h + 4) * r + 8 + 1};
}

int MarkerAt(const CellKind& k, int perRow, int block)
{
    const int col = block % perRow;
    return (k.w + 1) * col + (col % 10) / 5 + k.w / 2 + 4 * (col / 10) - 4 + 3;
}

// Whether the w x h pixels at `at` of the picture equal those at `from` of
// the cell bitmap.
bool SameAs(const platform::Bitmap& picture, Point at, Point from, int w, int h)
{
    const platform::Bitmap& cells = CMEMRECMemBlockUsage::GetCellBitmap();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture.GetPixel(at.x + x, at.y + y) != cells.GetPixel(from.x + x, from.y + y))
                return false;
    return true;
}

} // namespace

TEST(MemBlockUsage, TheCellSizeFollowsTheBlocksAndTheWidth)
{
    struct Case {
        unsigned blocks;
        int width;
        int layout, perRow, rows;
    } cases[] = {
        {20, 200, 0, 20, 1},   // 8 + 180 + 1 <= 200
        {30, 200, 1, 30, 1},   // 12 + 270 + 1 > 200, 12 + 150 + 1 <= 200
        {100, 200, 2, 37, 2},  // 37 / 5 + 185 + 8 - 1 = 199 <= 200 < 204 for 38
        {0, 200, 0, 0, 0},
        {128, 1200, 1, 128, 1},
        {300, 1300, 0, 128, 1}, // more blocks than the table holds: 128
        {10, 3, 2, 0, 2},       // too narrow for a cell: nothing drawn, nothing breaks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks) + " blocks in " + std::to_string(c.width));
        CMEMRECMemBlockUsage control;
        control.OnSize(c.width, 60);
        control.SetMemBlock(c.blocks);
        EXPECT_EQ(control.GetBlockCount(), int(std::min(c.blocks, 128u)));
        EXPECT_EQ(control.GetLayout(), c.layout);
        EXPECT_EQ(control.GetCellsPerRow(), c.perRow);
        EXPECT_EQ(control.GetRows(), c.rows);
        control.SetStartBlock(5);
    }
}

TEST(MemBlockUsage, EachBlockShowsThePictureOfItsState)
{
    CMEMRECMemBlockUsage control;
    control.OnSize(200, 60);
    control.SetMemBlock(20);
    control.SetMemBlockUsage(1, true, false);
    control.SetMemBlockUsage(2, false, true);
    control.SetMemBlockUsage(3, true, true); // complete wins
    control.SetMemBlockUsage(12, true, false);
    control.RenewMemBlockUsage();
    const platform::Bitmap& p = control.GetPicture();
    ASSERT_EQ(p.Width(), 200);
    const CellKind& k = kKinds[0];
    EXPECT_TRUE(SameAs(p, CellAt(k, 20, 0), k.unused, k.w, k.h));
    EXPECT_TRUE(SameAs(p, CellAt(k, 20, 1), k.inUse, k.w, k.h));
    EXPECT_TRUE(SameAs(p, CellAt(k, 20, 2), k.complete, k.w, k.h));
    EXPECT_TRUE(SameAs(p, CellAt(k, 20, 3), k.complete, k.w, k.h));
    EXPECT_TRUE(SameAs(p, CellAt(k, 20, 12), k.inUse, k.w, k.h));
    EXPECT_TRUE(SameAs(p, CellAt(k, 20, 19), k.unused, k.w, k.h));
    EXPECT_EQ(CellAt(k, 20, 5).x - CellAt(k, 20, 4).x, k.w + 2); // the pixel after the fifth cell
    // Two groups of ten in sunken frames: grey above and left, white below and right.
    const Point first = CellAt(k, 20, 0), last = CellAt(k, 20, 9), second = CellAt(k, 20, 10);
    EXPECT_EQ(p.GetPixel(first.x - 1, first.y + 5), 0x808080u);
    EXPECT_EQ(p.GetPixel(first.x + 3, first.y - 1), 0x808080u);
    EXPECT_EQ(p.GetPixel(last.x + k.w, last.y + 5), 0xFFFFFFu);
    EXPECT_EQ(p.GetPixel(last.x + 3, last.y + k.h), 0xFFFFFFu);
    EXPECT_EQ(p.GetPixel(last.x + k.w + 1, last.y + 5), 0u); // the gap between the frames
    EXPECT_EQ(p.GetPixel(second.x - 1, second.y + 5), 0x808080u);
    // Past the last group: background.
    const Point end = CellAt(k, 20, 19);
    EXPECT_EQ(p.GetPixel(end.x + k.w + 3, end.y + 5), 0u);

    // SetMemBlock clears the states.
    control.SetMemBlock(20);
    EXPECT_FALSE(control.IsMemBlockUse(1));
    EXPECT_FALSE(control.IsMemBlockPerfect(2));
    EXPECT_TRUE(SameAs(control.GetPicture(), CellAt(k, 20, 2), k.unused, k.w, k.h));
}

TEST(MemBlockUsage, TwoRowsOfSmallCellsAndTheStartMarkerOfEachRow)
{
    const COLORREF grey = 0x00C0C0C0;
    CMEMRECMemBlockUsage control;
    control.OnSize(200, 60);
    control.SetBackgndColor(grey);
    control.SetMemBlock(100);
    control.SetMemBlockUsage(37, false, true);
    control.RenewMemBlockUsage();
    const CellKind& k = kKinds[2];
    const platform::Bitmap& p = control.GetPicture();
    EXPECT_EQ(p.GetPixel(0, 20), grey);
    EXPECT_EQ(CellAt(k, 37, 37).y, 26);
    EXPECT_TRUE(SameAs(p, CellAt(k, 37, 37), k.complete, k.w, k.h));
    EXPECT_TRUE(SameAs(p, CellAt(k, 37, 36), k.unused, k.w, k.h));

    const platform::Bitmap& cells = CMEMRECMemBlockUsage::GetCellBitmap();
    struct Marker {
        int block, y;
        Point picture, mask;
    } markers[] = {{13, 0, {32, 0}, {32, 8}}, {40, 40, {32, 16}, {32, 24}}};
    for (const Marker& m : markers) {
        SCOPED_TRACE(m.block);
        control.SetStartBlock(m.block);
        const int x = MarkerAt(k, 37, m.block);
        int inked = 0;
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx) {
                // The mask keeps the background where it is white; the picture shows elsewhere.
                const bool through = cells.GetPixel(m.mask.x + dx, m.mask.y + dy) == 0xFFFFFFu;
                const COLORREF want = through ? grey : cells.GetPixel(m.picture.x + dx, m.picture.y + dy);
                EXPECT_EQ(p.GetPixel(x + dx, m.y + dy), want) << dx << "," << dy;
                inked += through ? 0 : 1;
            }
        EXPECT_GT(inked, 8);
        // The marker of the other row is gone.
        const int otherY = m.y == 0 ? 40 : 0;
        for (int dx = 0; dx < 200; ++dx)
            EXPECT_EQ(p.GetPixel(dx, otherY + 4), grey);
    }
    // No marker: both strips are background.
    control.SetStartBlock(-1);
    control.RenewMemBlockUsage();
    for (int y : {0, 3, 7, 40, 44, 47})
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(p.GetPixel(x, y), grey) << x << "," << y;
    // A block beyond the count has no cell to mark.
    control.SetStartBlock(99);
    EXPECT_EQ(p.GetPixel(MarkerAt(k, 37, 99) + 4, 40 + 4), grey);
}

TEST(MemBlockUsage, BlocksOutsideTheTableAreIgnored)
{
    CMEMRECMemBlockUsage control;
    control.OnSize(1300, 60);
    control.SetMemBlock(1000);
    EXPECT_EQ(control.GetBlockCount(), 128);
    for (int block : {-1, 128, 100000}) {
        control.SetMemBlockUsage(block, true, true);
        EXPECT_FALSE(control.IsMemBlockUse(block));
        EXPECT_FALSE(control.IsMemBlockPerfect(block));
    }
    control.SetMemBlockUsage(127, true, false);
    EXPECT_TRUE(control.IsMemBlockUse(127));
    control.SetStartBlock(127);
    control.RenewMemBlockUsage();
}

TEST(MemBlockUsage, AutoLoadTakesThePlaceOfADialogsControl)
{
    platform::Dialog dialog("memory");
    dialog.AddControl(1200, platform::ControlKind::Static);
    ASSERT_TRUE(dialog.Create());
    dialog.MoveControl(1200, {10, 10, 410, 70});
    CMEMRECMemBlockUsage control;
    EXPECT_EQ(control.AutoLoad(1200, dialog), 1);
    control.SetMemBlock(40);
    for (int b = 0; b < 40; b += 3)
        control.SetMemBlockUsage(b, true, b % 2 == 0);
    control.SetStartBlock(21);
    control.RenewMemBlockUsage();
    EXPECT_EQ(control.GetPicture().Width(), 400);
    EXPECT_EQ(control.GetPicture().Height(), 60);
    EXPECT_EQ(control.GetLayout(), 0);
    dialog.Widget()->setFixedSize(420, 80);
    dialog.Widget()->show();
    dialogtest::Settle();
    const QImage shot = dialogtest::Shot(dialog.Widget(), "memblock-usage");
    EXPECT_FALSE(shot.isNull());

    CMEMRECMemBlockUsage missing;
    EXPECT_EQ(missing.AutoLoad(1300, dialog), 0);
    EXPECT_FALSE(missing.IsAlive());
}
