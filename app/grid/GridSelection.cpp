// CGridCtrl: focus, selection, keyboard, mouse and the edit cycle.
#include "app/grid/GridCtrl.h"

#include <algorithm>

#include "app/grid/GridEditor.h"
#include "app/grid/TitleTip.h"
#include "platform/ui/DrawContext.h"

using namespace platform;

// --- cell state -------------------------------------------------------------------------------

bool CGridCtrl::SetItemState(int32_t row, int32_t col, uint32_t state)
{
    // Selection is kept twice, in m_selectedCellMap and as a bit in the cell's state, and both are
    // changed here. The map comes first because it is the only record in virtual mode, where the
    // call returns false although the map was updated. Adding needs a valid cell, removing does
    // not, so entries left from a larger grid can still go.
    const uint64_t key = CellKey(row, col);
    const bool inMap = m_selectedCellMap.count(key) != 0;
    if ((state & GVIS_SELECTED) && !inMap && IsValid(row, col))
        m_selectedCellMap[key] = CCellID(row, col);
    else if (!(state & GVIS_SELECTED) && inMap)
        m_selectedCellMap.erase(key);
    if (m_virtualMode)
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->SetState(state);
    return true;
}

uint32_t CGridCtrl::GetItemState(int32_t row, int32_t col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetState() : 0;
}

bool CGridCtrl::IsCellSelected(int32_t row, int32_t col) const
{
    if (!m_enableSelection)
        return false;
    // In virtual mode the map decides, otherwise the cell itself.
    if (m_virtualMode)
        return m_selectedCellMap.count(CellKey(row, col)) != 0;
    const CGridCellBase* cell = GetCell(row, col);
    return cell && cell->IsSelected();
}

bool CGridCtrl::IsCellEditable(int32_t row, int32_t col) const
{
    return m_editable && !(GetItemState(row, col) & GVIS_READONLY);
}

bool CGridCtrl::IsItemEditing(int32_t row, int32_t col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell && cell->IsEditing();
}

void CGridCtrl::SetModified(bool modified, int32_t row, int32_t col)
{
    // New content may break the order, so a change to the sorted column, or to all columns (-1),
    // ends its sorted state. The next heading click then sorts ascending.
    if (col == -1 || col == m_sortColumn)
        m_sortColumn = -1;
    if (row == -1 || col == -1) {
        m_modified = modified;
    } else if (CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(row, col)) {
        if (modified) {
            cell->SetState(cell->GetState() | GVIS_MODIFIED);
            m_modified = true;
        } else {
            cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
        }
    }
    // While the grid as a whole counts as unmodified, no cell may keep its own mark. Clearing a
    // single cell does not reset the grid's flag.
    if (!m_modified && !m_virtualMode)
        for (RowCells& r : m_rowData)
            for (auto& cell : r)
                if (cell)
                    cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
}

bool CGridCtrl::GetModified(int32_t row, int32_t col) const
{
    if (row == -1 || col == -1)
        return m_modified;
    return GetItemState(row, col) & GVIS_MODIFIED;
}

// --- focus -------------------------------------------------------------------------------------------

void CGridCtrl::RedrawHeadingsOf(CCellID cell, CCellID old)
{
    // Repaints the headings that belong to cell, where old is the other end of the move.
    // SetFocusCell calls it in both directions, so the headings left and the headings reached are
    // both redrawn. A move within one column leaves that column's heading alone.
    if (!m_trackFocusCell)
        return;
    if (cell.col != old.col || cell.row == -1)
        for (int32_t row = 0; row < m_nFixedRows; ++row)
            InvalidateCell(row, cell.col);
    if (cell.row != old.row || cell.col == -1)
        for (int32_t col = 0; col < m_nFixedCols; ++col)
            InvalidateCell(cell.row, col);
}

// Moves the focus and returns the cell that had it. The pair -1, -1 takes the focus away; other
// positions are raised to the first ordinary cell, so with one heading row (0, 3) becomes (1, 3).
// Neither the selection nor the scroll position changes here; callers see to both.
CCellID CGridCtrl::SetFocusCell(int32_t row, int32_t col)
{
    CCellID cell(row, col);
    if (cell == m_idCurrentCell)
        return m_idCurrentCell;
    if (cell.row != -1)
        cell.row = std::max(cell.row, m_nFixedRows);
    if (cell.col != -1)
        cell.col = std::max(cell.col, m_nFixedCols);
    const CCellID old = m_idCurrentCell;
    m_idCurrentCell = cell;
    if (IsValid(old)) {
        // The focus bit is not written in virtual mode, where m_idCurrentCell alone records the
        // focus.
        if (CGridCellBase* c = GetCell(old.row, old.col); c && !m_virtualMode)
            c->SetState(c->GetState() & ~GVIS_FOCUSED);
        InvalidateCell(old.row, old.col);
        RedrawHeadingsOf(old, cell);
    }
    if (IsValid(cell)) {
        if (CGridCellBase* c = GetCell(cell.row, cell.col); c && !m_virtualMode)
            c->SetState(c->GetState() | GVIS_FOCUSED);
        InvalidateCell(cell.row, cell.col);
        RedrawHeadingsOf(cell, old);
    }
    return old;
}

// --- selection ---------------------------------------------------------------------------------------

void CGridCtrl::SetSelectedRange(int32_t minRow, int32_t minCol, int32_t maxRow, int32_t maxCol, bool forceRepaint,
                                 bool select)
{
    // Works in three steps whose order matters: deselect what lies outside the new range, bring
    // back the cells kept by a Control click, then set the range itself. Coming last, the range
    // wins over the kept cells. With select false the first step is left out.
    if (!m_enableSelection)
        return;
    if (minRow >= 0)
        minRow = std::max(minRow, m_nFixedRows);
    if (maxRow >= 0)
        maxRow = std::max(maxRow, m_nFixedRows);
    if (minCol >= 0)
        minCol = std::max(minCol, m_nFixedCols);
    if (maxCol >= 0)
        maxCol = std::max(maxCol, m_nFixedCols);
    const CELL_RANGE range{minRow, minCol, maxRow, maxCol};
    if (select) {
        // Everything selected now that is not in the new range goes.
        std::vector<CCellID> cells;
        // SetItemState erases from m_selectedCellMap, which would break a loop running over the
        // map itself, so the cells are copied first.
        cells.reserve(m_selectedCellMap.size());
        for (const auto& [key, cell] : m_selectedCellMap)
            cells.push_back(cell);
        for (const CCellID& cell : cells) {
            // A cell that has fallen outside the grid has no state to change or place to repaint;
            // only its entry is dropped.
            if (!IsValid(cell)) {
                m_selectedCellMap.erase(CellKey(cell.row, cell.col));
                continue;
            }
            // Cells that stay selected are left alone, which saves repainting them on each step of
            // a drag. An invalid range, such as all -1, keeps nothing.
            if (range.InRange(cell) && IsValid(range))
                continue;
            SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
            InvalidateCell(cell.row, cell.col);
        }
    }
    // m_prevSelectedCellMap holds the selection as it was when a Control click began. Putting it
    // back on each step lets the dragged block grow and shrink without losing those cells. A list
    // limited to a single row never gets them back.
    if (!(m_listMode && m_singleRowSelection) && minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0) {
        for (const auto& [key, cell] : m_prevSelectedCellMap)
            if (IsValid(cell)) {
                SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
                InvalidateCell(cell.row, cell.col);
            }
    }
    if (IsValid(range)) {
        for (int32_t row = minRow; row <= maxRow; ++row)
            for (int32_t col = minCol; col <= maxCol; ++col) {
                const bool selected = IsCellSelected(row, col) ||
                                      (m_virtualMode && m_selectedCellMap.count(CellKey(row, col)));
                // A cell already in the wanted state is neither written nor repainted.
                if (selected == select)
                    continue;
                const uint32_t state = GetItemState(row, col);
                SetItemState(row, col, select ? state | GVIS_SELECTED : state & ~GVIS_SELECTED);
                InvalidateCell(row, col);
            }
    }
    if (forceRepaint)
        UpdateWindow();
}

void CGridCtrl::SelectAllCells()
{
    if (!m_enableSelection)
        return;
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

void CGridCtrl::SelectColumns(CCellID cell, bool forceRepaint, bool select)
{
    if (!m_enableSelection || cell.col < m_nFixedCols || !IsValid(cell))
        return;
    // The range runs from the start cell's column to this one, in either direction: start 5 and
    // cell 2 select columns 2 to 5.
    if (m_singleColSelection)
        SetSelectedRange(m_nFixedRows, cell.col, m_nRows - 1, cell.col, forceRepaint, select);
    else
        SetSelectedRange(m_nFixedRows, std::min(m_SelectionStartCell.col, cell.col), m_nRows - 1,
                         std::max(m_SelectionStartCell.col, cell.col), forceRepaint, select);
}

void CGridCtrl::SelectRows(CCellID cell, bool forceRepaint, bool select)
{
    if (!m_enableSelection || cell.row < m_nFixedRows || !IsValid(cell))
        return;
    // A list limited to a single row ignores the start cell and takes this row alone.
    if (m_listMode && m_singleRowSelection)
        SetSelectedRange(cell.row, m_nFixedCols, cell.row, m_nCols - 1, forceRepaint, select);
    else
        SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), m_nFixedCols,
                         std::max(m_SelectionStartCell.row, cell.row), m_nCols - 1, forceRepaint, select);
}

void CGridCtrl::SelectCells(CCellID cell, bool forceRepaint, bool select)
{
    if (!m_enableSelection || !IsValid(cell) || cell.row < m_nFixedRows || cell.col < m_nFixedCols)
        return;
    SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), std::min(m_SelectionStartCell.col, cell.col),
                     std::max(m_SelectionStartCell.row, cell.row), std::max(m_SelectionStartCell.col, cell.col),
                     forceRepaint, select);
}

// The mode set when the button went down decides the shape, so a drag goes on selecting as it
// began. In any other mode nothing is selected.
void CGridCtrl::SelectByMouseMode(CCellID cell)
{
    switch (m_mouseMode) {
    case MOUSE_SELECT_ALL: SelectAllCells(); break;
    case MOUSE_SELECT_COL: SelectColumns(cell, false); break;
    case MOUSE_SELECT_ROW: SelectRows(cell, false); break;
    case MOUSE_SELECT_CELLS: SelectCells(cell, false); break;
    default: break;
    }
}

void CGridCtrl::ResetSelectedRange()
{
    // Cleared as well, so that a later selection does not bring the old cells back.
    m_prevSelectedCellMap.clear();
    SetSelectedRange(-1, -1, -1, -1, false, true);
}

void CGridCtrl::ClearSelection()
{
    m_prevSelectedCellMap.clear();
    // No cell lies in a range of -1, so everything selected is dropped and nothing is added.
    SetSelectedRange(-1, -1, -1, -1, false, true);
    SetFocusCell(-1, -1);
}

CELL_RANGE CGridCtrl::GetSelectedCellRange() const
{
    // Starts inside out, so an empty selection returns a maximum of -1 below its minimum, which
    // callers have to expect. The result is a bounding box and may cover unselected cells: (1, 1)
    // and (4, 3) give rows 1 to 4 and columns 1 to 3.
    CELL_RANGE r{m_nRows, m_nCols, -1, -1};
    for (const auto& [key, cell] : m_selectedCellMap) {
        r.minRow = std::min(r.minRow, cell.row);
        r.minCol = std::min(r.minCol, cell.col);
        r.maxRow = std::max(r.maxRow, cell.row);
        r.maxCol = std::max(r.maxCol, cell.col);
    }
    return r;
}

void CGridCtrl::OnEditSelectAll()
{
    SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
    SelectAllCells();
    SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGED);
}

// --- keyboard -------------------------------------------------------------------------------------------

int32_t CGridCtrl::NextVisibleRow(int32_t row, int step, int32_t minRow) const
{
    // Rows of height 0 are hidden and passed over. When nothing is found the row given comes back,
    // which HandleKeyDown reads as the end of the grid.
    for (int32_t r = row + step; r >= minRow && r < m_nRows; r += step)
        if (m_rowHeights[r] > 0)
            return r;
    return row;
}

int32_t CGridCtrl::NextVisibleCol(int32_t col, int step, int32_t minCol) const
{
    // The start itself is not tested, so a caller gets the first visible column by starting at
    // m_nFixedCols - 1 and the last by starting at m_nCols.
    for (int32_t c = col + step; c >= minCol && c < m_nCols; c += step)
        if (m_colWidths[c] > 0)
            return c;
    return col;
}

void CGridCtrl::OnKeyDown(uint32_t vk, uint32_t, uint32_t)
{
    // The modifiers are a parameter of HandleKeyDown because OnTimer and OnEditorNotify call it
    // too, with flags of their own.
    HandleKeyDown(vk, GetKeyFlags());
}

// Commands act and return at once. Movement keys only work out next; the shared tail then updates
// the selection, the focus and the scroll position, in that order.
void CGridCtrl::HandleKeyDown(uint32_t vk, uint32_t keyFlags)
{
    const bool control = keyFlags & MK_CONTROL, shift = keyFlags & MK_SHIFT;
    // Without a focus cell there is nothing to move from, but Tab must still be able to leave the
    // grid.
    if (!IsValid(m_idCurrentCell)) {
        if (vk == VK_TAB && m_handleTabKey && !control)
            FocusNextControl(!shift);
        return;
    }
    CCellID next = m_idCurrentCell;
    bool changed = true;
    bool byTab = false, tabToRow = false;
    if (control && (vk == 'C' || vk == VK_INSERT)) {
        OnEditCopy();
        return;
    }
    if (control && vk == 'X') {
        OnEditCut();
        return;
    }
    if ((control && vk == 'V') || (shift && vk == VK_INSERT)) {
        OnEditPaste();
        return;
    }
    if (control && vk == 'A') {
        OnEditSelectAll();
        return;
    }
    switch (vk) {
    case VK_DELETE:
        ClearSelectionText();
        return;
    case VK_DOWN:
        next.row = NextVisibleRow(next.row, 1, m_nFixedRows);
        break;
    case VK_UP:
        next.row = NextVisibleRow(next.row, -1, m_nFixedRows);
        break;
    case VK_TAB:
        if (control || !m_handleTabKey)
            return;
        // With Tab, Shift means backwards and not extending the selection, so the tail has to know
        // which key it was.
        byTab = true;
        if (!shift) {
            const int32_t col = NextVisibleCol(next.col, 1, m_nFixedCols);
            // An unchanged column means the row has no further visible one, so Tab goes on to the
            // first visible column of the next visible row.
            if (col != next.col) {
                next.col = col;
            } else {
                const int32_t row = NextVisibleRow(next.row, 1, m_nFixedRows);
                if (row == next.row) { // the last cell: Tab leaves the grid
                    FocusNextControl(true);
                    return;
                }
                next.row = row;
                next.col = NextVisibleCol(m_nFixedCols - 1, 1, m_nFixedCols);
                tabToRow = true;
            }
        } else {
            const int32_t col = NextVisibleCol(next.col, -1, m_nFixedCols);
            if (col != next.col) {
                next.col = col;
            } else {
                const int32_t row = NextVisibleRow(next.row, -1, m_nFixedRows);
                // No visible row above: Shift+Tab leaves the grid backwards.
                if (row == next.row) {
                    FocusNextControl(false);
                    return;
                }
                next.row = row;
                next.col = NextVisibleCol(m_nCols, -1, m_nFixedCols);
                tabToRow = true;
            }
        }
        break;
    case VK_RIGHT:
        next.col = NextVisibleCol(next.col, 1, m_nFixedCols);
        break;
    case VK_LEFT:
        next.col = NextVisibleCol(next.col, -1, m_nFixedCols);
        break;
    case VK_NEXT: {
        const CCellID before = GetTopLeftScrollCell();
        OnVScroll(SB_PAGEDOWN, 0);
        const CCellID after = GetTopLeftScrollCell();
        // The focus moves by as many rows as the view did. If the top row goes from 10 to 30, a
        // focus on row 12 goes to 32. A view that could not scroll sends it to the last row.
        const int32_t moved = after.row - before.row;
        next.row = moved > 0 ? std::min(m_nRows - 1, next.row + moved) : m_nRows - 1;
        break;
    }
    case VK_PRIOR: {
        const CCellID before = GetTopLeftScrollCell();
        OnVScroll(SB_PAGEUP, 0);
        const CCellID after = GetTopLeftScrollCell();
        // The same towards the top, ending at the first ordinary row.
        const int32_t moved = before.row - after.row;
        next.row = moved > 0 ? std::max(m_nFixedRows, next.row - moved) : m_nFixedRows;
        break;
    }
    case VK_HOME:
        OnHScroll(SB_LEFT, 0);
        // Control extends the jump to the first row; without it the row stays.
        if (control) {
            OnVScroll(SB_TOP, 0);
            next.row = m_nFixedRows;
        }
        next.col = NextVisibleCol(m_nFixedCols - 1, 1, m_nFixedCols);
        break;
    case VK_END:
        OnHScroll(SB_RIGHT, 0);
        if (control) {
            OnVScroll(SB_BOTTOM, 0);
            next.row = m_nRows - 1;
        }
        next.col = NextVisibleCol(m_nCols, -1, m_nFixedCols);
        break;
    case 0x71: // F2
        // F2 passes the same key code as a click, with -1, -1 because there is no mouse position.
        BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, Point{-1, -1}, VK_LBUTTON);
        return;
    default:
        changed = false;
        break;
    }
    if (!changed || !IsValid(next))
        return;
    // During a mouse selection the mode is not MOUSE_NOTHING, and the selection is left to the
    // mouse code. OnTimer counts on this when it sends arrow keys to scroll.
    if (!(next == m_idCurrentCell) && m_mouseMode == MOUSE_NOTHING) {
        m_prevSelectedCellMap.clear();
        // The mouse mode is borrowed to tell SelectByMouseMode what shape to select, and is given
        // back below.
        m_mouseMode = m_listMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        // Without Shift the start cell moves along, so the selection shrinks to the new position.
        // With Shift it stays: start row 3 and Down from row 5 select rows 3 to 6.
        if (!shift || byTab)
            m_SelectionStartCell = next;
        SendMessageToParent(next.row, next.col, GVN_SELCHANGING);
        SelectByMouseMode(next);
        SendMessageToParent(next.row, next.col, GVN_SELCHANGED);
        m_mouseMode = MOUSE_NOTHING;
    }
    SetFocusCell(next);
    if (!IsCellVisible(next.row, next.col)) {
        // A Tab that changed rows scrolls one row and all the way to the side where the new row
        // begins. Other keys scroll one step their own way, and EnsureCellVisible makes up the
        // rest.
        if (tabToRow) {
            OnVScroll(shift ? SB_LINEUP : SB_LINEDOWN, 0);
            OnHScroll(shift ? SB_RIGHT : SB_LEFT, 0);
        } else {
            switch (vk) {
            case VK_RIGHT: OnHScroll(SB_LINERIGHT, 0); break;
            case VK_LEFT: OnHScroll(SB_LINELEFT, 0); break;
            case VK_DOWN: OnVScroll(SB_LINEDOWN, 0); break;
            case VK_UP: OnVScroll(SB_LINEUP, 0); break;
            case VK_TAB: OnHScroll(shift ? SB_LINELEFT : SB_LINERIGHT, 0); break;
            default: break;
            }
        }
        EnsureCellVisible(next.row, next.col);
        Invalidate();
    }
    EnsureCellVisible(next.row, next.col);
}

void CGridCtrl::OnChar(uint32_t ch, uint32_t, uint32_t)
{
    // Control combinations belong to HandleKeyDown, and typing must not open an editor while a
    // mouse action is under way.
    if ((GetKeyFlags() & MK_CONTROL) || m_mouseMode != MOUSE_NOTHING || ch == VK_ESCAPE)
        return;
    if (ch == VK_TAB && m_handleTabKey)
        return; // the key-down handler moved the focus already
    // The character goes along to the cell's editor, as it is what started the edit.
    if (IsValid(m_idCurrentCell))
        BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, Point{-1, -1}, ch);
}

// --- mouse ------------------------------------------------------------------------------------------------

bool CGridCtrl::MouseOverColumnResizeArea(Point p) const
{
    if (p.y >= GetFixedRowHeight() || !m_allowColumnResize)
        return false;
    const CCellID cell = GetCellFromPoint(p);
    Point start;
    if (!GetCellOrigin(cell.row, cell.col, start))
        return false;
    const int32_t endx = start.x + GetColumnWidth(cell.col);
    // Near either edge of a heading cell counts, except at the left edge of column 0, which has no
    // column before it. With a capture range of 3 and a column from 100 to 180, x 102 and 178
    // match while 150 does not.
    return (p.x - start.x < m_resizeCaptureRange && cell.col != 0) || endx - p.x < m_resizeCaptureRange;
}

bool CGridCtrl::MouseOverRowResizeArea(Point p) const
{
    if (p.x >= GetFixedColumnWidth() || !m_allowRowResize)
        return false;
    const CCellID cell = GetCellFromPoint(p);
    Point start;
    if (!GetCellOrigin(cell.row, cell.col, start))
        return false;
    const int32_t endy = start.y + GetRowHeight(cell.row);
    // The same test for rows, on their top and bottom edges.
    return (p.y - start.y < m_resizeCaptureRange && cell.row != 0) || endy - p.y < m_resizeCaptureRange;
}

// The whole grid is painted again before the line is inverted, which also wipes the line from the
// last call. A pos of -1 therefore just removes it.
void CGridCtrl::DrawTrackLine(int32_t pos, bool vertical)
{
    const Rect client = GetClientRect();
    PaintNow([&](DrawContext& dc) {
        OnDraw(dc);
        if (pos >= 0)
            dc.InvertRect(vertical ? Rect{pos, client.top, pos + 2, client.bottom}
                                   : Rect{client.left, pos, client.right, pos + 2});
    });
    m_trackLine = pos;
}

// Works out which column or row the grabbed divider belongs to and stores it in
// m_LeftClickDownCell, where OnLButtonUp finds it when the size is set.
void CGridCtrl::BeginResize(Point pt, bool column)
{
    const CCellID cell = GetCellFromPoint(pt);
    Point start;
    if (!GetCellOrigin(cell.row, cell.col, start))
        return;
    Rect vis;
    GetVisibleCellRange(&vis);
    if (column) {
        m_mouseMode = MOUSE_SIZING_COL;
        int32_t col = cell.col;
        // A last column narrower than the capture range is hard to hit, so grabbing near the right
        // end of the visible cells takes it.
        if (GetColumnWidth(m_nCols - 1) < m_resizeCaptureRange && std::abs(pt.x - vis.right) < m_resizeCaptureRange)
            col = m_nCols - 1;
        else if (pt.x - start.x < m_resizeCaptureRange) {
            // A left edge is the divider of the column before. Hidden columns are skipped unless
            // m_hiddenColUnhide lets a drag reopen them: with column 3 hidden, the left edge of
            // column 4 normally resizes column 2.
            col = std::max(0, col - 1);
            while (col > 0 && GetColumnWidth(col) == 0 && !m_hiddenColUnhide)
                --col;
        }
        m_LeftClickDownCell = CCellID(cell.row, col);
    } else {
        m_mouseMode = MOUSE_SIZING_ROW;
        int32_t row = cell.row;
        if (GetRowHeight(m_nRows - 1) < m_resizeCaptureRange && std::abs(pt.y - vis.bottom) < m_resizeCaptureRange)
            row = m_nRows - 1;
        else if (pt.y - start.y < m_resizeCaptureRange) {
            // Rows follow the same rule, with m_hiddenRowUnhide as their switch.
            row = std::max(0, row - 1);
            while (row > 0 && GetRowHeight(row) == 0 && !m_hiddenRowUnhide)
                --row;
        }
        m_LeftClickDownCell = CCellID(row, cell.col);
    }
    DrawTrackLine(column ? pt.x : pt.y, column);
}

// Decides what the press may turn into and records it in m_mouseMode, which OnMouseMove and
// OnLButtonUp then act on. Selecting begins at once; an edit waits for the release, and a drag for
// the first move.
void CGridCtrl::OnLButtonDown(uint32_t flags, Point pt)
{
    SetFocus();
    if (m_titleTip)
        m_titleTip->Hide();
    m_lButtonDown = true;
    m_LeftClickDownPoint = pt;
    m_LeftClickDownCell = GetCellFromPoint(pt);
    if (!IsValid(m_LeftClickDownCell))
        return;
    const bool control = flags & MK_CONTROL, shift = flags & MK_SHIFT;
    // Shift keeps the start cell so that the click extends the selection from it; the focus cell
    // serves when there is none yet.
    if (shift) {
        if (!IsValid(m_SelectionStartCell))
            m_SelectionStartCell = m_idCurrentCell;
    } else {
        m_SelectionStartCell = m_LeftClickDownCell;
    }
    // StopEditing finds the edited cell through m_idCurrentCell, so it has to run before the focus
    // moves.
    StopEditing();

    // A second click on the text of the focused cell only prepares an edit: a release opens the
    // editor, while moving first makes it a drag.
    if (m_LeftClickDownCell == m_idCurrentCell && !control) {
        Rect rc;
        CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col);
        if (cell && GetCellRect(m_idCurrentCell.row, m_idCurrentCell.col, rc) && cell->GetTextRect(rc) &&
            rc.left <= pt.x && pt.x <= rc.right && rc.top <= pt.y && pt.y <= rc.bottom &&
            IsCellEditable(m_idCurrentCell.row, m_idCurrentCell.col)) {
            m_mouseMode = MOUSE_PREPARE_EDIT;
            return;
        }
    }
    if (IsCellSelected(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
        // Control on a selected cell takes the range from the start cell to this one out of the
        // selection, and no new selection or drag begins.
        if (control) {
            SetFocusCell(m_LeftClickDownCell);
            if (m_listMode)
                SelectRows(m_LeftClickDownCell, true, false);
            else
                SelectCells(m_LeftClickDownCell, true, false);
            return;
        }
        // The selection stays for now, since the press may begin a drag of it. If the button comes
        // up without a move, OnLButtonUp clears it. With dragging off, the press selects anew.
        if (m_allowDragAndDrop)
            m_mouseMode = MOUSE_PREPARE_DRAG;
    } else if (m_mouseMode != MOUSE_OVER_COL_DIVIDE && m_mouseMode != MOUSE_OVER_ROW_DIVIDE) {
        const bool fixed = m_LeftClickDownCell.row < m_nFixedRows || m_LeftClickDownCell.col < m_nFixedCols;
        // Heading cells cannot hold the focus, so a press on one takes it away.
        if (fixed)
            SetFocusCell(-1, -1);
        else
            SetFocusCell(m_LeftClickDownCell);
    }
    // With the mouse captured, moves and the release keep arriving outside the window, which the
    // automatic scrolling needs.
    SetCapture();
    // A press can come without a mouse move before it that noticed the divider, so the test is
    // made again here.
    if (m_mouseMode == MOUSE_NOTHING) {
        if (m_allowColumnResize && MouseOverColumnResizeArea(pt)) {
            SetCursor(Cursor::SizeWE);
            m_mouseMode = MOUSE_OVER_COL_DIVIDE;
        } else if (m_allowRowResize && MouseOverRowResizeArea(pt)) {
            SetCursor(Cursor::SizeNS);
            m_mouseMode = MOUSE_OVER_ROW_DIVIDE;
        }
    }
    if (m_mouseMode == MOUSE_OVER_COL_DIVIDE) {
        BeginResize(pt, true);
    } else if (m_mouseMode == MOUSE_OVER_ROW_DIVIDE) {
        BeginResize(pt, false);
    } else if (m_mouseMode != MOUSE_PREPARE_DRAG) {
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
        // Control saves the present selection for SetSelectedRange to add back; without it the old
        // cells must not return.
        m_prevSelectedCellMap.clear();
        if (control)
            m_prevSelectedCellMap = m_selectedCellMap;
        if (m_LeftClickDownCell.row < m_nFixedRows) {
            HandleFixedRowClick(m_LeftClickDownCell);
        } else if (m_LeftClickDownCell.col < m_nFixedCols) {
            HandleFixedColumnClick(m_LeftClickDownCell);
        } else {
            m_mouseMode = m_listMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            SelectByMouseMode(m_LeftClickDownCell);
            // The timer scrolls on while the mouse rests outside the cells; it starts only for a
            // selection begun on ordinary cells.
            SetTimer(kAutoScrollTimer, m_timerPeriod);
        }
    }
    m_LastMousePoint = pt;
}

void CGridCtrl::HandleFixedRowClick(CCellID cell)
{
    if (!IsValid(cell))
        return;
    if (m_sortOnClick) {
        const Cursor old = GetCursor();
        SetCursor(Cursor::Wait);
        // Clicking the sorted column again reverses its order; any other column starts ascending.
        if (cell.col == m_sortColumn)
            SortByColumn(cell.col, !m_ascending);
        else
            SortByColumn(cell.col, true);
        SetCursor(old);
        Invalidate();
    }
    if (m_fixedRowSelection) {
        // The corner, where heading rows and columns meet, selects everything.
        if (cell.col < m_nFixedCols) {
            m_mouseMode = MOUSE_SELECT_ALL;
        } else {
            m_mouseMode = MOUSE_SELECT_COL;
        }
        SelectByMouseMode(cell);
    }
}

void CGridCtrl::HandleFixedColumnClick(CCellID cell)
{
    if (!IsValid(cell))
        return;
    if (m_fixedColumnSelection) {
        // The mode stays set, so moving the mouse with the button down extends the selection by
        // whole rows.
        m_mouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
        SelectByMouseMode(cell);
    }
}

// With the button up, or no action begun, this only sets the cursor and the title tip. With it
// down, the mode chosen by OnLButtonDown says what the move extends.
void CGridCtrl::OnMouseMove(uint32_t flags, Point pt)
{
    const Rect client = GetClientRect();
    // Moves outside the window matter only while the button is held.
    if (!client.Contains(pt) && !m_lButtonDown)
        return;
    m_lastMouseFlags = flags;
    if (!(flags & MK_LBUTTON) || m_mouseMode == MOUSE_NOTHING) {
        // While hovering, m_mouseMode remembers that the mouse is over a divider. The cursor is
        // then set only on a change, and the next press knows what it grabs.
        if (m_allowColumnResize && MouseOverColumnResizeArea(pt)) {
            if (m_mouseMode != MOUSE_OVER_COL_DIVIDE) {
                SetCursor(Cursor::SizeWE);
                m_mouseMode = MOUSE_OVER_COL_DIVIDE;
            }
        } else if (m_allowRowResize && MouseOverRowResizeArea(pt)) {
            if (m_mouseMode != MOUSE_OVER_ROW_DIVIDE) {
                SetCursor(Cursor::SizeNS);
                m_mouseMode = MOUSE_OVER_ROW_DIVIDE;
            }
        } else if (m_mouseMode != MOUSE_NOTHING) {
            SetCursor(Cursor::Arrow);
            m_mouseMode = MOUSE_NOTHING;
        }
        // In virtual mode a cell is fetched for a hover only if title tips are on.
        if (m_mouseMode == MOUSE_NOTHING && !(m_virtualMode && !m_titleTips)) {
            const CCellID id = GetCellFromPoint(pt);
            if (CGridCellBase* cell = IsValid(id) ? GetCell(id.row, id.col) : nullptr) {
                cell->OnMouseOver();
                Rect cellRect, textRect;
                if (m_titleTips && m_titleTip && !cell->IsEditing() && GetCellRect(id.row, id.col, cellRect)) {
                    textRect = cellRect;
                    const std::string tip = cell->GetTipText();
                    if (!tip.empty() && cell->GetTipTextRect(textRect)) {
                        const Font* font = cell->GetFont();
                        m_titleTip->Show(textRect, tip, 0, &cellRect, font, m_crTTipTextClr, m_crTTipBackClr);
                    }
                }
            }
        }
        if (m_titleTip)
            m_titleTip->OnParentMouseMove(pt);
        m_LastMousePoint = pt;
        return;
    }
    if (!IsValid(m_LeftClickDownCell)) {
        m_LastMousePoint = pt;
        return;
    }
    switch (m_mouseMode) {
    case MOUSE_SELECT_ALL:
        break;
    case MOUSE_SELECT_COL:
    case MOUSE_SELECT_ROW:
    case MOUSE_SELECT_CELLS: {
        const CCellID id = GetCellFromPoint(pt);
        if (!IsValid(id))
            break;
        // Moves within the focused cell change nothing, so the selection is not rebuilt for each
        // pixel.
        if (!(id == m_idCurrentCell)) {
            SelectByMouseMode(id);
            // Over the headings, column and row selection moves the focus to the nearest ordinary
            // cell, while cell selection leaves it where it was.
            if (id.row >= m_nFixedRows && id.col >= m_nFixedCols)
                SetFocusCell(id);
            else if (m_mouseMode != MOUSE_SELECT_CELLS)
                SetFocusCell(std::max(id.row, m_nFixedRows), std::max(id.col, m_nFixedCols));
        }
        break;
    }
    case MOUSE_SIZING_COL:
        DrawTrackLine(pt.x, true);
        break;
    case MOUSE_SIZING_ROW:
        DrawTrackLine(pt.y, false);
        break;
    case MOUSE_PREPARE_EDIT:
    case MOUSE_PREPARE_DRAG:
        // The first move with the button down turns a prepared edit into a drag as well.
        m_mouseMode = MOUSE_PREPARE_DRAG;
        StartSelectionDrag();
        break;
    default:
        break;
    }
    m_LastMousePoint = pt;
}

void CGridCtrl::OnTimer(uintptr_t id)
{
    if (id != kAutoScrollTimer || !m_lButtonDown)
        return;
    const Rect client = GetClientRect();
    Point pt = m_LastMousePoint;
    // std::clamp needs a lower bound that is not above the upper one, so an empty client area
    // falls back to its left and top edges.
    pt.x = std::clamp(pt.x, client.left, std::max(client.left, client.right - 1));
    pt.y = std::clamp(pt.y, client.top, std::max(client.top, client.bottom - 1));
    const int32_t fixedH = GetFixedRowHeight(), fixedW = GetFixedColumnWidth();
    // An arrow key is sent to move the focus and scroll the view. HandleKeyDown leaves the
    // selection alone in this mode, so it is then extended to the cell at the edge the mouse has
    // passed.
    if (m_LastMousePoint.y >= client.bottom) {
        HandleKeyDown(VK_DOWN, 0);
        SelectByMouseMode(GetCellFromPoint(Point{pt.x, client.bottom - 1}));
    } else if (m_LastMousePoint.y < fixedH) {
        HandleKeyDown(VK_UP, 0);
        // One pixel below the headings, so that an ordinary cell is hit.
        SelectByMouseMode(GetCellFromPoint(Point{pt.x, fixedH + 1}));
    }
    if (m_LastMousePoint.x >= client.right) {
        HandleKeyDown(VK_RIGHT, 0);
        SelectByMouseMode(GetCellFromPoint(Point{client.right - 1, pt.y}));
    } else if (m_LastMousePoint.x < fixedW) {
        HandleKeyDown(VK_LEFT, 0);
        SelectByMouseMode(GetCellFromPoint(Point{fixedW + 1, pt.y}));
    }
}

// Finishes what the press and the moves set up, then returns the mode to MOUSE_NOTHING so the next
// press starts afresh.
void CGridCtrl::OnLButtonUp(uint32_t flags, Point pt)
{
    m_lButtonDown = false;
    if (HasCapture()) {
        ReleaseCapture();
        KillTimer(kAutoScrollTimer);
    }
    // Read at the start because ClearSelection below also takes the focus away.
    const CCellID focus = m_idCurrentCell;
    Point inCell{0, 0};
    Point origin;
    if (GetCellOrigin(focus.row, focus.col, origin))
        inCell = Point{pt.x - origin.x, pt.y - origin.y};
    CGridCellBase* focusCell = GetCell(focus.row, focus.col);
    if (m_mouseMode == MOUSE_PREPARE_EDIT) {
        BeginCellEdit(focus.row, focus.col, inCell, VK_LBUTTON);
    } else if (m_mouseMode == MOUSE_PREPARE_DRAG) {
        // A press on a selected cell that never moved was a plain click after all, so the cell
        // gets its click and the selection is cleared.
        if (focusCell)
            focusCell->OnClick(inCell);
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
        ClearSelection();
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGED);
    } else if (m_mouseMode == MOUSE_SIZING_COL) {
        // Removes the track line before the new width is set.
        DrawTrackLine(-1, true);
        Point start;
        // A release where the press was made is no resize, so a mere click on a divider keeps the
        // width.
        if (!(pt == m_LeftClickDownPoint) && !(pt == Point{0, 0}) &&
            GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, start)) {
            // The width runs from the column's left edge to the mouse: an edge at 100 and a
            // release at 160 give 60. A release left of the edge gives 1, or 0, which hides the
            // column, where m_allowColHide permits it.
            const int32_t width = std::max(pt.x - start.x, m_allowColHide ? 0 : 1);
            SetColumnWidth(m_LeftClickDownCell.col, width);
            ResetScrollBars();
            Invalidate();
        }
    } else if (m_mouseMode == MOUSE_SIZING_ROW) {
        DrawTrackLine(-1, false);
        Point start;
        if (!(pt == m_LeftClickDownPoint) && !(pt == Point{0, 0}) &&
            GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, start)) {
            // Heights follow the same rule, with m_allowRowHide.
            const int32_t height = std::max(pt.y - start.y, m_allowRowHide ? 0 : 1);
            SetRowHeight(m_LeftClickDownCell.row, height);
            ResetScrollBars();
            Invalidate();
        }
    } else {
        // Closes the pair opened by GVN_SELCHANGING at the press.
        SendMessageToParent(focus.row, focus.col, GVN_SELCHANGED);
        if (focusCell)
            focusCell->OnClick(inCell);
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
    }
    m_mouseMode = MOUSE_NOTHING;
    SetCursor(Cursor::Arrow);
    if (IsValid(m_LeftClickDownCell) && m_owner)
        m_owner->OnGridCommand(m_id);
}

void CGridCtrl::OnLButtonDblClk(uint32_t flags, Point pt)
{
    const CCellID cell = GetCellFromPoint(pt);
    if (!IsValid(cell))
        return;
    if (m_mouseMode == MOUSE_OVER_COL_DIVIDE) {
        Point start;
        if (GetCellOrigin(cell.row, cell.col, start)) {
            // Near a left edge the column before is meant, and hidden ones are passed over. At the
            // left edge of column 0 this gives -1, and no column is sized.
            int32_t col = pt.x - start.x < m_resizeCaptureRange ? cell.col - 1 : cell.col;
            while (col > 0 && GetColumnWidth(col) == 0)
                --col;
            if (col >= 0)
                AutoSizeColumn(col);
            Invalidate();
        }
    } else if (m_mouseMode == MOUSE_OVER_ROW_DIVIDE) {
        Point start;
        if (GetCellOrigin(cell.row, cell.col, start)) {
            int32_t row = pt.y - start.y < m_resizeCaptureRange ? cell.row - 1 : cell.row;
            while (row > 0 && GetRowHeight(row) == 0)
                --row;
            if (row >= 0)
                AutoSizeRow(row);
            Invalidate();
        }
    } else if (m_mouseMode == MOUSE_NOTHING) {
        Point inCell{0, 0}, origin;
        if (GetCellOrigin(cell.row, cell.col, origin))
            inCell = Point{pt.x - origin.x, pt.y - origin.y};
        CGridCellBase* c = GetCell(cell.row, cell.col);
        // Only the text of an ordinary cell opens the editor; a double click elsewhere is still
        // reported to the cell and the parent.
        if (c && cell.row >= m_nFixedRows && cell.col >= m_nFixedCols) {
            Rect rc;
            if (GetCellRect(cell.row, cell.col, rc) && c->GetTextRect(rc) && rc.left <= pt.x && pt.x <= rc.right &&
                rc.top <= pt.y && pt.y <= rc.bottom)
                BeginCellEdit(cell.row, cell.col, inCell, VK_LBUTTON);
        }
        // Fetched again because starting an edit notifies the parent, which may have changed the
        // cells.
        if ((c = GetCell(cell.row, cell.col)))
            c->OnDblClick(inCell);
        SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
    }
}

void CGridCtrl::OnRButtonUp(uint32_t flags, Point pt)
{
    // Has to come before the focus moves, as the edited cell is found through it.
    StopEditing();
    const CCellID cell = GetCellFromPoint(pt);
    if (!IsValid(cell)) {
        SendMessageToParent(-1, -1, NM_RCLICK);
        return;
    }
    // Taking the focus away first makes the next call a real change, since SetFocusCell returns
    // early for the cell that already has it. A click on a heading ends up at the nearest ordinary
    // cell.
    SetFocusCell(-1, -1);
    SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
    Point inCell{0, 0}, origin;
    if (GetCellOrigin(cell.row, cell.col, origin))
        inCell = Point{pt.x - origin.x, pt.y - origin.y};
    if (CGridCellBase* c = GetCell(cell.row, cell.col))
        c->OnRClick(inCell);
    SendMessageToParent(cell.row, cell.col, NM_RCLICK);
}

// True means the cursor has been dealt with. Dividers and resizing come before the cell's own
// wish, and during a drag the cursor is left as it is.
bool CGridCtrl::OnSetCursor(Point pt)
{
    switch (m_mouseMode) {
    case MOUSE_OVER_ROW_DIVIDE:
    case MOUSE_SIZING_ROW:
        SetCursor(Cursor::SizeNS);
        return true;
    case MOUSE_OVER_COL_DIVIDE:
    case MOUSE_SIZING_COL:
        SetCursor(Cursor::SizeWE);
        return true;
    case MOUSE_DRAGGING:
        return true;
    default:
        break;
    }
    if (!m_virtualMode) {
        const CCellID id = GetCellFromPoint(pt);
        if (CGridCellBase* cell = IsValid(id) ? GetCell(id.row, id.col) : nullptr)
            return cell->OnSetCursor() && (SetCursor(Cursor::Arrow), true);
    }
    return false;
}

// Once the capture is lost the release may never arrive, so the scrolling stops here. Only a
// drag's mode is reset: OnLButtonUp releases the capture before it reads the mode, and would
// otherwise miss what to finish.
void CGridCtrl::OnCaptureChanged()
{
    KillTimer(kAutoScrollTimer);
    if (m_mouseMode == MOUSE_DRAGGING)
        m_mouseMode = MOUSE_NOTHING;
}

// --- the edit cycle ------------------------------------------------------------------------------------

void CGridCtrl::BeginCellEdit(int32_t row, int32_t col, Point point, uint32_t ch)
{
    if (m_titleTip)
        m_titleTip->Hide();
    if (!IsValid(row, col) || !IsCellEditable(row, col))
        return;
    CGridCellBase* cell = GetCell(row, col);
    // A cell already being edited keeps its editor.
    if (!cell || cell->IsEditing())
        return;
    // The cell is scrolled into view before its rectangle is read, since the editor is placed by
    // it.
    EnsureCellVisible(row, col);
    Rect rc;
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, rc))
        return;
    // A negative answer from the parent forbids the edit.
    if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return;
    cell->Edit(row, col, rc, point, IDC_INPLACE_CONTROL, ch);
}

bool CGridCtrl::ValidateCellEdit(int32_t row, int32_t col, std::string_view text)
{
    CGridCellBase* cell = GetCell(row, col);
    return !cell || cell->ValidateEdit(text);
}

void CGridCtrl::FinishCellEdit(int32_t row, int32_t col, std::string_view text)
{
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return;
    const std::string old = cell->GetText();
    // Unchanged text is not checked, reported or marked as modified.
    if (text != old) {
        // The new text is stored before it is judged, so the validation and the parent can read it
        // from the cell; a refusal by either puts the old text back.
        cell->SetText(text);
        if (ValidateCellEdit(row, col, text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
            SetModified(true, row, col);
            InvalidateCell(row, col);
        } else {
            cell->SetText(old);
        }
    }
    // The parent may have changed the cells during its notification, so the cell is looked up
    // again. It hears of the edit's end whether the text was accepted or not.
    if ((cell = GetCell(row, col)))
        cell->OnEndEdit();
}

// Makes a change without opening an editor but under the same rules as typing: the parent may
// forbid it before and refuse it after. Text equal to the old counts as success and leaves the
// modified mark alone.
bool CGridCtrl::SetItemTextAsEdit(int32_t row, int32_t col, std::string_view text)
{
    if (!IsCellEditable(row, col) || SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0)
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    const std::string old = cell->GetText();
    if (text == old)
        return true;
    cell->SetText(text);
    if (ValidateCellEdit(row, col, text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
        SetModified(true, row, col);
        InvalidateCell(row, col);
        return true;
    }
    cell->SetText(old);
    return false;
}

// Relies on the focus cell being the one in edit, so callers use it before they move the focus.
void CGridCtrl::StopEditing()
{
    if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col))
        cell->EndEdit();
}

// Receives an editor's final report, stores the text, and carries on in the next cell if a
// movement key ended the edit.
intptr_t CGridCtrl::OnEditorNotify(GRID_NMHDR& hdr, uint32_t keyFlags)
{
    if (hdr.code != GVN_ENDLABELEDIT || hdr.idFrom != IDC_INPLACE_CONTROL)
        return 0;
    // The cast holds only when hdr is the head of a GRID_DISPINFO; the code and the id tested
    // above mark such a report.
    const GRID_DISPINFO& info = reinterpret_cast<const GRID_DISPINFO&>(hdr);
    const int32_t row = info.item.row, col = info.item.col;
    // The text is stored before the key is handled, while the focus is still on the edited cell.
    FinishCellEdit(row, col, info.item.text);
    const auto key = static_cast<uint32_t>(info.item.lParam);
    // VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the four arrows.
    if (key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN)) {
        HandleKeyDown(key, keyFlags);
        // If the key moved the focus, editing goes on there: Tab in (2, 3) opens (2, 4) when that
        // column is visible. At the grid's end the focus stays and no editor opens.
        if (IsValid(m_idCurrentCell) && !(m_idCurrentCell == CCellID(row, col)))
            BeginCellEdit(m_idCurrentCell.row, m_idCurrentCell.col, Point{-1, -1}, key);
    }
    return 0;
}
