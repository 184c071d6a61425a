/*
 * Holds what cells share whatever way they store their attributes: resolving colours, copying,
 * drawing, printing and measuring. It works through the virtual getters and asks the grid for the
 * default cell, the image list and the display options. Draw() and PrintCell() each prepare
 * background, colours and font, then hand over to DrawContents(), which places image, sort arrow
 * and text in a rectangle that shrinks at each step. GetTextExtent() and GetCellExtent() measure
 * the same content.
 */
#include "app/grid/GridCellBase.h"

#include <algorithm>
#include <cmath>

#include "app/grid/GridCtrl.h"
#include "app/grid/GridDefaultCell.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/SystemInfo.h"

using namespace platform;

// The fixed-row and fixed-column bits of the state choose among the grid's four default cells, so
// changing them can change every inherited attribute.
CGridDefaultCell* CGridCellBase::GetDefaultCell() const
{
    const CGridCtrl* grid = GetGrid();
    if (!grid)
        return nullptr;
    const uint32_t s = GetState();
    return grid->GetDefaultCell(s & GVIS_FIXEDROW, s & GVIS_FIXEDCOL);
}

CGridCellBase& CGridCellBase::operator=(const CGridCellBase& other)
{
    if (this == &other)
        return *this;
    SetGrid(other.GetGrid());
    SetText(other.GetText());
    SetImage(other.GetImage());
    SetData(other.GetData());
    SetState(other.GetState());
    SetFormat(other.GetFormat());
    SetTextClr(other.GetTextClr());
    SetBackClr(other.GetBackClr());
    // An inherited font is passed on as null; copying the resolved font would tie the target to it
    // and cut it off from later changes of its default cell.
    SetFont(other.IsDefaultFont() ? nullptr : other.GetFont());
    SetMargin(other.GetMargin());
    return *this;
}

namespace {

// Own colour, else the default cell's, else the desktop's.
COLORREF Resolve(COLORREF own, const CGridDefaultCell* def, bool text)
{
    // CLR_DEFAULT is a mark and not a colour, so it is tested before the mask removes the top
    // byte.
    if (own != CLR_DEFAULT)
        return own & 0xFFFFFF;
    const COLORREF d = def ? (text ? def->GetTextClr() : def->GetBackClr()) : CLR_DEFAULT;
    return d != CLR_DEFAULT ? d & 0xFFFFFF : GetSysColor(text ? COLOR_WINDOWTEXT : COLOR_WINDOW);
}

} // namespace

COLORREF CGridCellBase::ResolvedTextClr() const { return Resolve(GetTextClr(), GetDefaultCell(), true); }
COLORREF CGridCellBase::ResolvedBackClr() const { return Resolve(GetBackClr(), GetDefaultCell(), false); }

// Moves the left edge past the image and one margin: left 3, an image 16 wide and margin 3 give
// 22. Without an image or image list the rectangle stays as it is.
bool CGridCellBase::GetTextRect(Rect& rect)
{
    const CGridCtrl* grid = GetGrid();
    if (GetImage() >= 0 && grid && grid->GetImageList()) {
        const Size image = grid->GetImageList()->GetIconSize();
        rect.left += image.cx + GetMargin();
    }
    return true;
}

void CGridCellBase::DrawRaisedEdge(DrawContext& dc, Rect& rect)
{
    // Light top and left sides, dark right and bottom sides make the cell look raised. The pen is
    // put back, and the rectangle shrinks by one so that the content stays inside the edge.
    const Pen old = dc.SelectPen(Pen{PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT)});
    dc.MoveTo(rect.right, rect.top);
    dc.LineTo(rect.left, rect.top);
    dc.LineTo(rect.left, rect.bottom);
    dc.SelectPen(Pen{PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW)});
    dc.MoveTo(rect.right, rect.top);
    dc.LineTo(rect.right, rect.bottom);
    dc.LineTo(rect.left, rect.bottom);
    dc.SelectPen(old);
    rect.Deflate(1);
}

// Needs a cell with a grid, which is used without a test; Draw() and PrintCell() check it first.
void CGridCellBase::DrawContents(DrawContext& dc, int32_t row, int32_t col, Rect& rect, bool sortArrow)
{
    CGridCtrl* grid = GetGrid();
    const int32_t margin = GetMargin();
    rect.left += margin;
    rect.right -= margin;
    // Image, unscaled at the top-left corner when it fits.
    const ImageList* images = grid->GetImageList();
    if (images && GetImage() >= 0) {
        const Size size = images->GetIconSize();
        // The width already lacks both margins, so they are added back for the test. In a cell
        // from 0 to 20 with margin 3, left is 3 and right 17; an image 16 wide ends at 19 and
        // passes against 23.
        if (size.cx + rect.left <= rect.right + 2 * margin && size.cy + rect.top <= rect.bottom + 2 * margin)
            images->Draw(dc, GetImage(), Point{rect.left, rect.top});
    }
    const Font* font = GetFont();
    // Escapement is in tenths of a degree, so these are quarter turns either way.
    const bool rotated = font && (font->escapement == 900 || font->escapement == -900);
    if (sortArrow && row == 0 && col == grid->GetSortColumn() && col >= 0) {
        const Size m = dc.GetTextExtent("M");
        // A text height of 16 in a cell 20 high gives min(12, 16) = 12. In very low cells the
        // result is not positive and no arrow is drawn.
        const int32_t size = std::min(m.cy - 4, rect.Height() - 4);
        if (size > 0) {
            // Beside level text the arrow sits at the right; with rotated text it is centred, and
            // the text area is then not shortened.
            const int32_t left = rotated ? rect.left + (rect.Width() - size) / 2 : rect.right - size;
            if (left + size < rect.right + 2 * margin) {
                const int32_t top = rect.top + (rect.Height() - size) / 2;
                const int32_t mid = left + size / 2;
                const Pen old = dc.SelectPen(Pen{PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT)});
                if (grid->GetSortAscending()) { // points up
                    dc.MoveTo(mid, top);
                    dc.LineTo(left + size, top + size);
                    dc.LineTo(left, top + size);
                    dc.SelectPen(Pen{PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)});
                    dc.LineTo(mid, top);
                } else { // points down
                    dc.MoveTo(left, top);
                    dc.LineTo(left + size, top);
                    dc.LineTo(mid, top + size);
                    dc.SelectPen(Pen{PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)});
                    dc.LineTo(left, top);
                }
                dc.SelectPen(old);
                // The text must end where the arrow begins.
                if (!rotated)
                    rect.right -= size;
            }
        }
    }
    GetTextRect(rect);
    // DT_NOPREFIX keeps an ampersand in the text as a plain character.
    dc.DrawText(GetText(), rect, GetFormat() | DT_NOPREFIX);
}

// Returns false with nothing drawn when grid, context or default cell is missing or the rectangle
// is empty.
bool CGridCellBase::Draw(DrawContext* dc, int32_t row, int32_t col, Rect rect, bool eraseBkgnd)
{
    CGridCtrl* grid = GetGrid();
    const CGridDefaultCell* def = GetDefaultCell();
    if (!grid || !dc || !def || rect.Width() < 1 || rect.Height() < 1)
        return false;
    // The few things changed are put back by hand: saving the whole state
    // per cell would rebuild the font for every cell of a page.
    const int oldBkMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    const Pen oldPen = dc->GetPen();
    COLORREF text = ResolvedTextClr();
    COLORREF back = ResolvedBackClr();
    // A cell with a colour of its own is filled even if the caller asked for no erasing.
    if (GetBackClr() != CLR_DEFAULT)
        eraseBkgnd = true;
    const bool gridLines = grid->GetGridLines() != GVL_NONE;
    if (!IsFocused() && !IsDropHighlighted()) {
        // Right and bottom name the last pixel of the cell, while a fill stops before its far
        // edges, hence the added one.
        Rect fill{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
        if (IsSelected()) {
            dc->FillSolidRect(fill, GetSysColor(COLOR_HIGHLIGHT));
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (eraseBkgnd) {
            dc->FillSolidRect(fill, back);
        }
    } else {
        if (IsSelected()) {
            back = GetSysColor(COLOR_HIGHLIGHT);
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            eraseBkgnd = true;
        }
        // With right = 50 the fill ends at 51; the focus frame ends at 50 with grid lines, so that
        // the line stays visible, and at 51 without. Either way the content area then ends at 49.
        rect.right += 1;
        rect.bottom += 1;
        if (eraseBkgnd)
            dc->FillSolidRect(rect, back);
        if (gridLines) {
            rect.right -= 1;
            rect.bottom -= 1;
        }
        if (grid->GetFrameFocusCell())
            dc->FrameRect(rect, Brush::SolidOf(text));
        if (!gridLines) {
            rect.right -= 1;
            rect.bottom -= 1;
        }
        rect.top += 1;
        rect.right -= 1;
        rect.bottom -= 1;
    }
    if (IsFixed() && gridLines) {
        const CCellID focus = grid->GetFocusCell();
        // With focus tracking on, the headings of the focused cell's row and column are drawn
        // sunken and the others raised.
        if (grid->GetTrackFocusCell() && grid->IsValid(focus) && (focus.row == row || focus.col == col)) {
            dc->DrawEdge(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, BDR_SUNKENINNER, BF_RECT);
            rect.Deflate(1);
        } else {
            DrawRaisedEdge(*dc, rect);
        }
    }
    // The font stays selected for the next cell, which most often shares it.
    if (const Font* font = GetFont(); font && !dc->IsPrinting() && !(dc->GetFont() == *font))
        dc->SelectFont(*font);
    dc->SetTextColor(text);
    DrawContents(*dc, row, col, rect, true);
    // Text colour, background mode and pen return to the caller's values; the font is left out on
    // purpose.
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldBkMode);
    dc->SelectPen(oldPen);
    return true;
}

Size CGridCellBase::GetTextExtent(std::string_view text, DrawContext* dc)
{
    CGridDefaultCell* def = GetDefaultCell();
    // An empty text takes the default cell's size, so empty cells don't collapse to nothing.
    if (text.empty())
        return def ? Size{def->GetWidth(), def->GetHeight()} : Size{};
    DrawContext own;
    DrawContext& d = dc ? *dc : own;
    // A copy, because the caller's context must get its font back after the measuring.
    const Font previous = d.GetFont();
    if (const Font* f = GetFont())
        d.SelectFont(*f);
    const uint32_t format = GetFormat();
    Size size;
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
        size = d.GetTextExtent(text);
    } else {
        int32_t widest = 0;
        size_t start = 0;
        while (start <= text.size()) {
            // The last line has no newline; find() then gives npos, which min() turns into the
            // text's length. For "ab\ncde" the loop measures "ab" and "cde" and keeps the larger
            // width.
            const size_t end = std::min(text.find('\n', start), text.size());
            widest = std::max(widest, d.GetTextExtent(text.substr(start, end - start)).cx);
            if (end >= text.size())
                break;
            start = end + 1;
        }
        // The width is fixed by the widest line, with one unit to spare, and DT_CALCRECT then only
        // has to supply the height.
        Rect rc{0, 0, widest + 1, 0};
        d.DrawText(text, rc, format | DT_CALCRECT);
        size = Size{widest, rc.Height()};
    }
    size.cx += d.GetTextMetrics().overhang;
    const int32_t margin = GetMargin();
    // A text of 40 by 12 with margin 3 becomes 52 by 18.
    size.cx += 4 * margin;
    size.cy += 2 * margin;
    const Font* f = GetFont();
    // For a quarter turn width and height change places: 52 by 18 with margin 3 becomes 18 wide
    // and 64 high.
    if (f && (f->escapement == 900 || f->escapement == -900))
        size = Size{size.cy, size.cx + 4 * margin};
    d.SelectFont(previous);
    return size;
}

Size CGridCellBase::GetCellExtent(DrawContext* dc)
{
    Size size = GetTextExtent(GetText(), dc);
    const CGridCtrl* grid = GetGrid();
    if (grid && grid->GetImageList() && GetImage() >= 0) {
        const Size image = grid->GetImageList()->GetIconSize();
        // The image stands beside the text, so widths add up while the taller of the two sets the
        // height.
        size.cx += image.cx;
        size.cy = std::max(size.cy, image.cy);
    }
    return size;
}

bool CGridCellBase::PrintCell(DrawContext* dc, int32_t row, int32_t col, Rect rect)
{
    CGridCtrl* grid = GetGrid();
    const CGridDefaultCell* def = GetDefaultCell();
    if (!grid || !dc || !def || rect.Width() < 1 || rect.Height() < 1)
        return false;
    // Unlike Draw(), this saves and restores the whole context, so the font chosen here does not
    // carry over to the next cell.
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    COLORREF text = 0;
    bool fillBack = false;
    COLORREF back = 0xFFFFFF;
    if (grid->GetPrintColours()) {
        const COLORREF defBack = def->GetBackClr();
        if (IsFixed()) {
            back = ResolvedBackClr();
            // Fixed cells are filled in any case; others only when their own colour differs from
            // the default. Without colour printing there is no fill and the text is black.
            fillBack = true;
        } else if (GetBackClr() != CLR_DEFAULT && GetBackClr() != defBack) {
            back = GetBackClr() & 0xFFFFFF;
            fillBack = true;
        }
        text = ResolvedTextClr();
        if (fillBack) {
            dc->FillSolidRect(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, back);
        } else if (dc->GetDeviceCaps(NUMCOLORS) == 2) {
            // A two-colour device: the text in its brightness.
            const int grey = static_cast<int>(std::lround(GetRValue(text) * 0.3)) +
                             static_cast<int>(std::lround(GetGValue(text) * 0.59)) +
                             static_cast<int>(std::lround(GetBValue(text) * 0.11));
            // Red 100, green 200 and blue 0 give 30 + 118 + 0 = 148 for all three parts. Cells
            // with a filled background keep their text colour.
            text = RGB(grey, grey, grey);
        }
    }
    if (const Font* f = GetFont())
        dc->SelectFont(*f);
    if (IsFixed() && grid->GetGridLines() != GVL_NONE)
        DrawRaisedEdge(*dc, rect);
    dc->SetTextColor(text);
    // No sort arrow on paper.
    DrawContents(*dc, row, col, rect, false);
    dc->RestoreDC(saved);
    return true;
}

bool CGridCellBase::OnSetCursor()
{
    if (CGridCtrl* grid = GetGrid())
        grid->SetCursor(Cursor::Arrow);
    return true;
}
