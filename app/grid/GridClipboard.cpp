// CGridCtrl: the clipboard and drag and drop. Cells travel as text: one line
// per row, items split by Tab, and one zero byte at the end.
#include "app/grid/GridCtrl.h"

#include <algorithm>

#include "app/grid/GridDropTarget.h"
#include "app/grid/GridEditor.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DrawContext.h"

using namespace platform;

namespace {

// Cuts white space from both ends. The result is a view into s, so it lives no longer than the
// text behind s; a text of nothing but white space gives an empty view.
std::string_view Trim(std::string_view s)
{
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

} // namespace

// Empties the selected cells through SetItemTextAsEdit, row by row from the top left. The cells
// are first copied out of the selection map, so the loop does not depend on the map while it
// changes cells, and each is checked again just before it is set.
void CGridCtrl::ClearSelectionText()
{
    if (!m_editable)
        return;
    std::vector<CCellID> cells;
    for (const auto& [key, cell] : m_selectedCellMap)
        cells.push_back(cell);
    std::sort(cells.begin(), cells.end(),
              [](const CCellID& a, const CCellID& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    for (const CCellID& cell : cells)
        if (IsValid(cell))
            SetItemTextAsEdit(cell.row, cell.col, "");
}

// Builds one line of copied text. An unselected cell inside the range gives an empty item rather
// than none, so the columns stay aligned: with columns 1 to 3 and only 1 and 3 selected, the line
// is the first text, two Tabs, the third text. The range must be valid, as its columns index
// m_colWidths directly.
std::string CGridCtrl::LineOfRange(const CELL_RANGE& range, int32_t row) const
{
    std::string line;
    int32_t lastCol = range.maxCol;
    // Hidden columns at the end go first; otherwise a Tab would follow the last visible item. If
    // the whole range is hidden, the line stays empty.
    while (lastCol >= range.minCol && m_colWidths[lastCol] == 0)
        --lastCol;
    for (int32_t col = range.minCol; col <= lastCol; ++col) {
        if (m_colWidths[col] == 0)
            continue;
        const CGridCellBase* cell = GetCell(row, col);
        if (cell && (cell->GetState() & GVIS_SELECTED))
            line += cell->GetText();
        if (col != lastCol)
            line += '\t';
    }
    return line;
}

// Copies the rectangle around the selection, leaving out hidden rows and columns; null when
// nothing is selected. In virtual mode the owner hears of the range before the cells are read, and
// gets a second hint with a default range afterwards.
std::unique_ptr<CGridDataSource> CGridCtrl::MakeSelectionDataSource()
{
    const CELL_RANGE range = GetSelectedCellRange();
    if (!IsValid(range))
        return nullptr;
    if (m_virtualMode)
        SendCacheHintToParent(range);
    auto source = std::make_unique<CGridDataSource>();
    int32_t lastRow = range.maxRow;
    // As for columns in LineOfRange: hidden rows at the end are cut so that no line feed follows
    // the last visible row.
    while (lastRow >= range.minRow && m_rowHeights[lastRow] == 0)
        --lastRow;
    for (int32_t row = range.minRow; row <= lastRow; ++row) {
        if (m_rowHeights[row] == 0)
            continue;
        source->bytes += LineOfRange(range, row);
        if (row != lastRow)
            source->bytes += '\n';
    }
    source->bytes += '\0';
    if (m_virtualMode)
        SendCacheHintToParent(CELL_RANGE{});
    return source;
}

// Spreads the text from target downwards and to the right. A line "a", Tab, "b" followed by a line
// "c", pasted at row 2, column 1, sets (2,1), (2,2) and (3,1). Only the target is tested here for
// being editable; the cells are set through SetItemTextAsEdit. True means that the paste was
// carried out, even if lines or items fell off the edge.
bool CGridCtrl::PasteFromDataObject(CCellID target, std::string_view text, bool selectPasted)
{
    if (!IsValid(target) || !IsCellEditable(target.row, target.col))
        return false;
    // The data ends at its first zero byte, as text on the clipboard does.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    // The lower right corner grows with the cells that are set, and stays at -1 when none is.
    CELL_RANGE pasted{target.row, target.col, -1, -1};
    int32_t rowShift = 0;
    size_t lineStart = 0;
    // The test is <= so that an empty text still makes one pass, which sets the target cell to an
    // empty text.
    for (int32_t line = 0; lineStart <= text.size(); ++line) {
        if (line > 0 && lineStart == text.size())
            break; // a final line feed starts no line
        // When no line feed is left, find gives npos, the largest size_t, and the minimum becomes
        // the end of the text.
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        const std::string_view lineText = text.substr(lineStart, lineEnd - lineStart);
        // The row of this line, moved past hidden rows (the move carries on).
        int64_t row = int64_t(target.row) + line + rowShift;
        while (row < m_nRows && m_rowHeights[row] == 0) {
            ++row;
            ++rowShift;
        }
        if (row >= m_nRows)
            break; // lines beyond the last row are dropped
        // Starts again at 0 for each line, because every line begins at the target column.
        int32_t colShift = 0;
        size_t itemStart = 0;
        for (int32_t item = 0; itemStart <= lineText.size(); ++item) {
            // A comma splits items just as a Tab does, so "1,5" fills two cells.
            const size_t itemEnd = std::min(lineText.find_first_of("\t,", itemStart), lineText.size());
            int64_t col = int64_t(target.col) + item + colShift;
            while (col < m_nCols && m_colWidths[col] == 0) {
                ++col;
                ++colShift;
            }
            if (col >= m_nCols)
                break; // items beyond the last column are dropped
            const std::string_view value = Trim(lineText.substr(itemStart, itemEnd - itemStart));
            const int32_t r = static_cast<int32_t>(row), c = static_cast<int32_t>(col);
            SetItemTextAsEdit(r, c, value);
            SetItemState(r, c, GetItemState(r, c) & ~GVIS_SELECTED);
            pasted.maxRow = std::max(pasted.maxRow, r);
            pasted.maxCol = std::max(pasted.maxCol, c);
            if (itemEnd >= lineText.size())
                break;
            itemStart = itemEnd + 1;
        }
        if (lineEnd >= text.size())
            break;
        lineStart = lineEnd + 1;
    }
    if (selectPasted) {
        SetSelectedRange(pasted, true, true);
    } else {
        ClearSelection();
        Refresh();
    }
    return true;
}

uint32_t CGridCtrl::DoDragDrop(std::string_view text)
{
    return DragText(text, DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

// Runs a whole drag of the selection. The text is made before the owner is told and before the
// drag starts, so the drag works on a snapshot; without a selection nothing happens.
void CGridCtrl::StartSelectionDrag()
{
    if (!m_allowDragAndDrop)
        return;
    std::unique_ptr<CGridDataSource> source = MakeSelectionDataSource();
    if (!source)
        return;
    const CELL_RANGE range = GetSelectedCellRange();
    SendMessageToParent(range.minRow, range.minCol, GVN_BEGINDRAG);
    m_mouseMode = MOUSE_DRAGGING;
    m_lButtonDown = false;
    // The grid gives up the mouse and its auto-scroll timer first, as the drag takes over the
    // mouse from here.
    if (HasCapture())
        ReleaseCapture();
    KillTimer(kAutoScrollTimer);
    const uint32_t effect = DoDragDrop(source->Text());
    if (effect == DROPEFFECT_MOVE)
        ClearSelectionText();
    // OnDrop may have reset the mode already when the drop landed on this grid, so only a mode
    // still left at dragging is ended here.
    if (m_mouseMode == MOUSE_DRAGGING)
        m_mouseMode = MOUSE_NOTHING;
}

// Marks the cell under the mouse and remembers it in m_LastDragOverCell, by which OnDragOver and
// OnDragLeave find the mark again. The returned effect is a copy with Ctrl held, otherwise a move.
uint32_t CGridCtrl::OnDragEnter(std::string_view text, uint32_t keyState, Point point)
{
    if (!m_allowDragAndDrop)
        return DROPEFFECT_NONE;
    const CCellID cell = GetCellFromPoint(point, false);
    if (!IsValid(cell) || !IsCellEditable(cell.row, cell.col)) {
        m_LastDragOverCell = CCellID();
        return DROPEFFECT_NONE;
    }
    m_LastDragOverCell = cell;
    SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_DROPHILITED);
    InvalidateCell(cell.row, cell.col);
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

// Moves the drop mark along with the mouse. State and repaint change only when another cell is
// reached, so small movements within a cell cost nothing.
uint32_t CGridCtrl::OnDragOver(std::string_view text, uint32_t keyState, Point point)
{
    if (!m_allowDragAndDrop || !m_editable)
        return DROPEFFECT_NONE;
    const CCellID cell = GetCellFromPoint(point, false);
    if (!IsValid(cell)) {
        // Must come before the reset below: OnDragLeave finds the marked cell through
        // m_LastDragOverCell.
        OnDragLeave();
        m_LastDragOverCell = CCellID();
        return DROPEFFECT_NONE;
    }
    if (!IsCellEditable(cell.row, cell.col))
        return DROPEFFECT_NONE;
    if (!(cell == m_LastDragOverCell)) {
        if (IsValid(m_LastDragOverCell)) {
            SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                         GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
            InvalidateCell(m_LastDragOverCell.row, m_LastDragOverCell.col);
        }
        m_LastDragOverCell = cell;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_DROPHILITED);
        InvalidateCell(cell.row, cell.col);
    }
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

// Takes the drop mark away but keeps m_LastDragOverCell, because OnDrop calls this first and then
// pastes at that cell.
void CGridCtrl::OnDragLeave()
{
    if (!IsValid(m_LastDragOverCell))
        return;
    SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                 GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
    InvalidateCell(m_LastDragOverCell.row, m_LastDragOverCell.col);
}

// The target is the cell remembered by the drag events; point is not looked at. The mouse mode is
// reset before the checks, so a refused drop ends the drag state as well.
bool CGridCtrl::OnDrop(std::string_view text, uint32_t effect, Point point)
{
    m_mouseMode = MOUSE_NOTHING;
    if (!m_allowDragAndDrop || !IsValid(m_LastDragOverCell) ||
        !IsCellEditable(m_LastDragOverCell.row, m_LastDragOverCell.col))
        return false;
    OnDragLeave();
    return PasteFromDataObject(m_LastDragOverCell, text, false);
}

// The window host's drop events reach the grid through its drop target.
uint32_t CGridCtrl::OnDragEnter(std::string_view text, Point pt)
{
    return m_dropTarget ? m_dropTarget->OnDragEnter(this, text, GetKeyFlags(), pt) : DROPEFFECT_NONE;
}

uint32_t CGridCtrl::OnDragOver(std::string_view text, Point pt)
{
    return m_dropTarget ? m_dropTarget->OnDragOver(this, text, GetKeyFlags(), pt) : DROPEFFECT_NONE;
}

bool CGridCtrl::OnDrop(std::string_view text, Point pt, uint32_t effect)
{
    return m_dropTarget && m_dropTarget->OnDrop(this, text, effect, pt);
}

void CGridCtrl::OnEditCopy()
{
    if (std::unique_ptr<CGridDataSource> source = MakeSelectionDataSource())
        SetClipboardText(source->Text());
}

// The text reaches the clipboard before the cells are emptied. Without a selection the clipboard
// keeps what it had.
void CGridCtrl::OnEditCut()
{
    if (!m_editable)
        return;
    std::unique_ptr<CGridDataSource> source = MakeSelectionDataSource();
    if (!source)
        return;
    SetClipboardText(source->Text());
    ClearSelectionText();
}

// Chooses the target in order: the top left of the selection, the current cell, the first scrolled
// cell. The pasted cells end up selected.
void CGridCtrl::OnEditPaste()
{
    if (!m_editable)
        return;
    CCellID cell;
    const CELL_RANGE range = GetSelectedCellRange();
    if (IsValid(range))
        cell = range.TopLeft();
    else if (IsValid(m_idCurrentCell))
        cell = m_idCurrentCell;
    else
        cell = GetTopLeftScrollCell();
    if (!IsValid(cell))
        return;
    // While the target cell has an open edit field, the paste belongs to that field and the grid's
    // cells stay as they are.
    if (CGridCellBase* c = GetCell(cell.row, cell.col); c && c->IsEditing()) {
        if (CGridEditor* editor = c->GetEditWnd(); editor && editor->IsEditControl()) {
            editor->Paste();
            return;
        }
    }
    if (!ClipboardHasText())
        return;
    PasteFromDataObject(cell, GetClipboardText(), true);
}

// Draws the current cell into a bitmap of its own. The result is empty when that cell has no
// rectangle, for example because it is scrolled off at the top or left, or when the bitmap cannot
// be made.
Bitmap CGridCtrl::MakeDragImage(Point* hotSpot)
{
    Rect rc;
    if (!GetCellRect(m_idCurrentCell.row, m_idCurrentCell.col, rc))
        return {};
    // GetCellRect ends one pixel short of the cell's size, hence the + 1: a column 100 wide gives
    // a rectangle of 99 and a bitmap of 100.
    const int32_t w = rc.Width() + 1, h = rc.Height() + 1;
    if (hotSpot)
        *hotSpot = Point{w, h};
    Bitmap bmp;
    if (!bmp.Create(w, h))
        return {};
    DrawContext dc(bmp);
    dc.FillSolidRect(Rect{0, 0, w, h}, m_cellDefault.GetBackClr() & 0xFFFFFF);
    if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col))
        cell->Draw(&dc, m_idCurrentCell.row, m_idCurrentCell.col, Rect{0, 0, rc.Width(), rc.Height()}, false);
    return bmp;
}
