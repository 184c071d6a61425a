/*
 * Keeps a table of cells with its sizes, current cell and selection, and turns them into scroll
 * positions, drawing and calls to the owner. Normally m_rowData owns the cells and must change in
 * step with the counts and the size vectors; in virtual mode GetCell makes up a passing cell from
 * a default cell and the owner's answer. Hit tests, cell origins and painting start from a cached
 * top left cell, which has to be dropped when counts, sizes or scroll positions change. Open
 * editors belong to the grid until a posted message frees them.
 */
#include "app/grid/GridCtrl.h"

#include <algorithm>

#include "app/grid/GridDropTarget.h"
#include "app/grid/GridEditor.h"
#include "app/grid/TitleTip.h"
#include "platform/core/Text.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using namespace platform;

namespace {

// Posted to itself: editors whose edit ended are deleted outside their own
// event handling; the wheel's scroll steps run in order after it.
constexpr uint32_t kFreeEditors = 0x0400 + 0x7F1;
constexpr uint32_t kWheelScroll = 0x0400 + 0x7F2;

} // namespace

// The default cells get their grid and colours before the first SetRowCount, because new rows take
// their height from m_cellDefault and MakeCell takes each cell's format from the default cell of
// its kind. The fixed counts come last and mark cells that exist by then.
CGridCtrl::CGridCtrl(int32_t rows, int32_t cols, int32_t fixedRows, int32_t fixedCols)
    : m_cellClass(&CGridCell::Class()),
      m_titleTip(std::make_unique<CTitleTip>()),
      m_dropTarget(std::make_unique<CGridDropTarget>())
{
    m_crWindowText = GetSysColor(COLOR_WINDOWTEXT);
    m_crWindowColour = GetSysColor(COLOR_WINDOW);
    m_cr3DFace = GetSysColor(COLOR_BTNFACE);
    m_crShadow = GetSysColor(COLOR_BTNSHADOW);
    m_crGridBkColour = m_crShadow;
    m_wheelLines = GetWheelScrollLines();

    CGridDefaultCell* defaults[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* cell : defaults) {
        cell->SetGrid(this);
        cell->SetTextClr(m_crWindowText);
        cell->SetBackClr(m_cr3DFace);
    }
    // The loop gave the four default cells the face colour; ordinary cells have the window colour
    // instead.
    m_cellDefault.SetBackClr(m_crWindowColour);
    SetBackgroundColor(m_crGridBkColour);

    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);

    // The frame's edit commands reach the grid while it has the focus.
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    OnCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    OnCommand(ID_EDIT_SELECT_ALL, [this] { OnEditSelectAll(); });
    OnUpdate(ID_EDIT_COPY, [this](CommandUi& ui) { ui.Enable(GetSelectedCount() > 0); });
    OnUpdate(ID_EDIT_CUT, [this](CommandUi& ui) { ui.Enable(m_editable && GetSelectedCount() > 0); });
    // Judged by the current cell, whereas OnEditPaste prefers the top left of the selection as its
    // target.
    OnUpdate(ID_EDIT_PASTE, [this](CommandUi& ui) {
        ui.Enable(IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell.row, m_idCurrentCell.col) &&
                  ClipboardHasText());
    });
    OnUpdate(ID_EDIT_SELECT_ALL, [this](CommandUi& ui) { ui.Enable(m_enableSelection); });
}

CGridCtrl::~CGridCtrl()
{
    // Cells and editors go before the window, the tip with it.
    m_editors.clear();
    m_retiredEditors.clear();
    m_rowData.clear();
    m_dropTarget->Revoke();
    m_titleTip->DestroyWindow();
    DestroyWindow();
}

// Editors go with the window, while cells, counts and sizes stay in memory.
void CGridCtrl::OnDestroy()
{
    m_editors.clear();
    m_retiredEditors.clear();
}

bool CGridCtrl::Create(const Rect& rect, Dialog* parent, int32_t id, uint32_t)
{
    if (!Widget())
        return false;
    m_parent = parent;
    m_id = id;
    // Sets the sizes back to the defaults, so heights and widths given before Create are lost; set
    // them afterwards.
    m_rowHeights.assign(m_nRows, m_cellDefault.GetHeight());
    m_colWidths.assign(m_nCols, m_cellDefault.GetWidth());
    if (parent && !parent->AddWindow(id, *this))
        return false;
    // With a parent the rectangle is not used here; AddWindow ties the grid to the id instead.
    if (!parent)
        MoveWindow(rect);
    m_titleTip->Create(this);
    ResetScrollBars();
    return true;
}

// --- counts ---------------------------------------------------------------------------

bool CGridCtrl::SetRowCount(int32_t n)
{
    if (n < 0)
        return false;
    if (n == m_nRows)
        return true;
    InvalidateTopLeftCache();
    // The fixed rows may not outnumber the rows: going from 10 rows with 3 fixed to 2 rows first
    // lowers the fixed count to 2.
    if (n < m_nFixedRows)
        SetFixedRowCount(n);
    if (m_idCurrentCell.row >= n)
        SetFocusCell(-1, -1);
    const int32_t added = n - m_nRows;
    // Must run while the rows still exist, since FreeCell takes each cell out of the selection by
    // its row and column. After the resize the selection map would hold cells that are gone.
    if (added < 0 && !m_virtualMode)
        for (int32_t row = n; row < m_nRows; ++row) {
            for (int32_t col = 0; col < m_nCols; ++col)
                FreeCell(row, col);
        }
    try {
        if (added < 0) {
            m_rowHeights.resize(n);
            if (!m_virtualMode)
                m_rowData.resize(n);
            m_nRows = n;
        } else {
            // Reserving first brings the likely allocation failure forward to a point where no row
            // has been added yet.
            m_rowHeights.reserve(n);
            if (!m_virtualMode)
                m_rowData.reserve(n);
            for (int32_t row = m_nRows; row < n; ++row) {
                m_rowHeights.push_back(m_cellDefault.GetHeight());
                if (!m_virtualMode) {
                    m_rowData.emplace_back(m_nCols);
                    ++m_nRows; // MakeCell sees the row it fills
                    for (int32_t col = 0; col < m_nCols; ++col)
                        m_rowData[row][col].reset(MakeCell(row, col));
                } else {
                    ++m_nRows;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Keeps the rows that have both a height and a cell vector. A row cut short may hold null
        // cells, which GetCell passes on as null.
        m_nRows = static_cast<int32_t>(std::min(m_rowHeights.size(), m_virtualMode ? m_rowHeights.size() : m_rowData.size()));
        m_rowHeights.resize(m_nRows);
        return false;
    }
    SetModified();
    ResetScrollBars();
    Refresh();
    return true;
}

// Does for columns what SetRowCount does for rows: the fixed count and the current cell are
// brought into range first, then cells that fall away are freed, and only then do the vectors
// change.
bool CGridCtrl::SetColumnCount(int32_t n)
{
    if (n < 0)
        return false;
    if (n == m_nCols)
        return true;
    InvalidateTopLeftCache();
    if (n < m_nFixedCols)
        SetFixedColumnCount(n);
    if (m_idCurrentCell.col >= n)
        SetFocusCell(-1, -1);
    if (n < m_nCols && !m_virtualMode)
        for (int32_t row = 0; row < m_nRows; ++row)
            for (int32_t col = n; col < m_nCols; ++col)
                FreeCell(row, col);
    const int32_t old = m_nCols;
    try {
        // Existing columns keep their widths; the default width goes to the added ones.
        m_colWidths.resize(n, m_cellDefault.GetWidth());
        if (!m_virtualMode)
            for (RowCells& row : m_rowData)
                row.resize(n);
        m_nCols = n;
        if (!m_virtualMode)
            for (int32_t row = 0; row < m_nRows; ++row)
                for (int32_t col = old; col < n; ++col)
                    m_rowData[row][col].reset(MakeCell(row, col));
    } catch (const std::bad_alloc&) {
        m_nCols = std::min<int32_t>(old, static_cast<int32_t>(m_colWidths.size()));
        return false;
    }
    SetModified();
    ResetScrollBars();
    Refresh();
    return true;
}

// Besides the count, the cells that change kind are converted, as each stores its fixed flags in
// its state. Growing beyond the row count adds rows first; MakeCell makes those with the old fixed
// count, and the loop below then marks them.
bool CGridCtrl::SetFixedRowCount(int32_t n)
{
    if (n < 0)
        return false;
    if (n == m_nFixedRows)
        return true;
    ResetSelectedRange();
    InvalidateTopLeftCache();
    if (n > m_nRows && !SetRowCount(n))
        return false;
    // The current cell may not lie among the fixed rows, so it is given up when they reach it.
    if (m_idCurrentCell.row < n)
        SetFocusCell(-1, -1);
    if (!m_virtualMode) {
        if (n < m_nFixedRows) {
            for (int32_t row = n; row < m_nFixedRows && row < m_nRows; ++row)
                for (int32_t col = 0; col < m_nCols; ++col) {
                    CGridCellBase* cell = GetCell(row, col);
                    if (!cell)
                        continue;
                    // A cell in a fixed column stays fixed. With one fixed column, when row 1
                    // becomes ordinary, cell (1,0) loses just GVIS_FIXEDROW, while (1,1) loses
                    // GVIS_FIXED as well and has its colours reset.
                    if (col < m_nFixedCols) {
                        cell->SetState(cell->GetState() & ~GVIS_FIXEDROW);
                    } else {
                        cell->SetState(cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDROW));
                        cell->SetBackClr(CLR_DEFAULT);
                        cell->SetTextClr(CLR_DEFAULT);
                    }
                }
        } else {
            for (int32_t row = m_nFixedRows; row < n; ++row)
                for (int32_t col = 0; col < m_nCols; ++col)
                    if (CGridCellBase* cell = GetCell(row, col)) {
                        cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
                        // Colours set for the old kind do not carry over; CLR_DEFAULT leaves them
                        // to the default cell.
                        cell->SetBackClr(CLR_DEFAULT);
                        cell->SetTextClr(CLR_DEFAULT);
                    }
        }
    }
    // Changed last, because the loops above run between the old count and the new one. In virtual
    // mode this is the whole change, as GetCell works out the fixed flags at each call.
    m_nFixedRows = n;
    Refresh();
    return true;
}

// The counterpart of SetFixedRowCount. Here a cell in a fixed row stays fixed when its column
// becomes ordinary, and loses just GVIS_FIXEDCOL.
bool CGridCtrl::SetFixedColumnCount(int32_t n)
{
    if (n < 0)
        return false;
    if (n == m_nFixedCols)
        return true;
    ResetSelectedRange();
    InvalidateTopLeftCache();
    if (n > m_nCols && !SetColumnCount(n))
        return false;
    if (m_idCurrentCell.col < n)
        SetFocusCell(-1, -1);
    if (!m_virtualMode) {
        if (n < m_nFixedCols) {
            for (int32_t row = 0; row < m_nRows; ++row)
                for (int32_t col = n; col < m_nFixedCols && col < m_nCols; ++col) {
                    CGridCellBase* cell = GetCell(row, col);
                    if (!cell)
                        continue;
                    if (row < m_nFixedRows) {
                        cell->SetState(cell->GetState() & ~GVIS_FIXEDCOL);
                    } else {
                        cell->SetState(cell->GetState() & ~(GVIS_FIXED | GVIS_FIXEDCOL));
                        cell->SetBackClr(CLR_DEFAULT);
                        cell->SetTextClr(CLR_DEFAULT);
                    }
                }
        } else {
            for (int32_t row = 0; row < m_nRows; ++row)
                for (int32_t col = m_nFixedCols; col < n; ++col)
                    if (CGridCellBase* cell = GetCell(row, col)) {
                        cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDCOL);
                        cell->SetBackClr(CLR_DEFAULT);
                        cell->SetTextClr(CLR_DEFAULT);
                    }
        }
    }
    m_nFixedCols = n;
    Refresh();
    return true;
}

// Inserts before row, or appends when row is negative, and returns the new row's index, or -1 on
// failure. Fixed rows cannot be inserted here, and row equal to the row count is refused: pass a
// negative value to append.
int32_t CGridCtrl::InsertRow(std::string_view heading, int32_t row)
{
    if (row >= 0 && (row < m_nFixedRows || row >= m_nRows))
        return -1;
    InvalidateTopLeftCache();
    ResetSelectedRange();
    // The heading needs a cell to stand in, so a grid without columns gets one.
    if (m_nCols == 0 && !SetColumnCount(1))
        return -1;
    const int32_t at = row < 0 ? m_nRows : row;
    try {
        m_rowHeights.insert(m_rowHeights.begin() + at, m_cellDefault.GetHeight());
        if (!m_virtualMode)
            m_rowData.insert(m_rowData.begin() + at, RowCells(m_nCols));
    } catch (const std::bad_alloc&) {
        m_rowHeights.resize(m_nRows);
        return -1;
    }
    ++m_nRows;
    if (!m_virtualMode) {
        for (int32_t col = 0; col < m_nCols; ++col)
            m_rowData[at][col].reset(MakeCell(at, col));
        // Rows below keep their cells; their coordinates moved.
        for (int32_t r = at + 1; r < m_nRows; ++r)
            for (int32_t col = 0; col < m_nCols; ++col)
                if (m_rowData[r][col])
                    m_rowData[r][col]->SetCoords(r, col);
        SetItemText(at, 0, heading);
    }
    // The heading also decides the height: an empty one gives the default height of fixed rows,
    // another one the height of its text in the font of the cell in column 0.
    if (heading.empty()) {
        m_rowHeights[at] = m_cellFixedRowDef.GetHeight();
    } else if (CGridCellBase* cell = GetCell(at, 0)) {
        m_rowHeights[at] = static_cast<uint32_t>(std::max(0, cell->GetTextExtent(heading).cy));
    }
    // The current cell stays with its content: with the current row 5, an insertion at row 3 makes
    // it 6.
    if (m_idCurrentCell.row != -1 && at <= m_idCurrentCell.row)
        ++m_idCurrentCell.row;
    ResetScrollBars();
    SetModified();
    return at;
}

// Fixed rows may be deleted too, which lowers their count. The cells are freed before the erase,
// while their row number still leads to them and to their entries in the selection map.
bool CGridCtrl::DeleteRow(int32_t row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    ResetSelectedRange();
    if (!m_virtualMode) {
        for (int32_t col = 0; col < m_nCols; ++col)
            FreeCell(row, col);
        m_rowData.erase(m_rowData.begin() + row);
        // m_nRows still counts the deleted row here, so the last remaining row is m_nRows - 2.
        for (int32_t r = row; r < m_nRows - 1; ++r)
            for (int32_t col = 0; col < m_nCols; ++col)
                if (m_rowData[r][col])
                    m_rowData[r][col]->SetCoords(r, col);
    }
    m_rowHeights.erase(m_rowHeights.begin() + row);
    --m_nRows;
    if (row < m_nFixedRows)
        --m_nFixedRows;
    // A current cell in the deleted row becomes none; one further down moves up with its content,
    // for example from row 5 to 4 when row 3 goes.
    if (row == m_idCurrentCell.row)
        m_idCurrentCell = CCellID();
    else if (row < m_idCurrentCell.row)
        --m_idCurrentCell.row;
    InvalidateTopLeftCache();
    ResetScrollBars();
    SetModified();
    return true;
}

// Works from the bottom up, so a deletion does not shift the rows still to come and no remaining
// cells have to be renumbered for nothing.
void CGridCtrl::DeleteScrollRows()
{
    for (int32_t row = m_nRows - 1; row >= m_nFixedRows; --row)
        DeleteRow(row);
}

// Ends editing and clears the selection while the cells still exist, then drops cells, sizes and
// counts. Columns and fixed counts go as well, so the grid has to be given its dimensions anew
// before it can be filled.
void CGridCtrl::DeleteAllItems()
{
    StopEditing();
    ClearSelection();
    m_selectedCellMap.clear();
    m_prevSelectedCellMap.clear();
    m_rowData.clear();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    m_idCurrentCell = m_SelectionStartCell = m_LeftClickDownCell = CCellID();
    InvalidateTopLeftCache();
    ResetScrollBars();
    SetModified();
    Refresh();
}

// --- sizes ----------------------------------------------------------------------------------

bool CGridCtrl::SetRowHeight(int32_t row, int32_t height)
{
    // Height 0 is allowed and hides the row: drawing, copying, pasting and line scrolling pass
    // over it. The same goes for a column of width 0. Neither setter asks for a repaint of the
    // cells itself.
    if (row < 0 || row >= m_nRows || height < 0)
        return false;
    m_rowHeights[row] = static_cast<uint32_t>(height);
    InvalidateTopLeftCache();
    ResetScrollBars();
    return true;
}

bool CGridCtrl::SetColumnWidth(int32_t col, int32_t width)
{
    if (col < 0 || col >= m_nCols || width < 0)
        return false;
    m_colWidths[col] = static_cast<uint32_t>(width);
    InvalidateTopLeftCache();
    ResetScrollBars();
    return true;
}

// -1 marks a row that does not exist, as 0 already means a hidden one.
int32_t CGridCtrl::GetRowHeight(int32_t row) const
{
    return row < 0 || row >= m_nRows ? -1 : static_cast<int32_t>(m_rowHeights[row]);
}

int32_t CGridCtrl::GetColumnWidth(int32_t col) const
{
    return col < 0 || col >= m_nCols ? -1 : static_cast<int32_t>(m_colWidths[col]);
}

// Summed in 64 bits and capped, so that very tall rows cannot turn the height negative.
int32_t CGridCtrl::GetFixedRowHeight() const
{
    int64_t h = 0;
    for (int32_t row = 0; row < m_nFixedRows; ++row)
        h += m_rowHeights[row];
    return static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
}

int32_t CGridCtrl::GetFixedColumnWidth() const
{
    int64_t w = 0;
    for (int32_t col = 0; col < m_nFixedCols; ++col)
        w += m_colWidths[col];
    return static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
}

// Not capped, unlike the fixed sizes: ResetScrollBars needs the true total and limits the scroll
// range itself.
int64_t CGridCtrl::GetVirtualHeight() const
{
    int64_t h = 0;
    for (uint32_t v : m_rowHeights)
        h += v;
    return h;
}

int64_t CGridCtrl::GetVirtualWidth() const
{
    int64_t w = 0;
    for (uint32_t v : m_colWidths)
        w += v;
    return w;
}

// Sets the width to the widest cell extent among the chosen rows. A hidden column stays hidden and
// gives false. Pass resetScroll as false when sizing several columns, and call ResetScrollBars
// once at the end.
bool CGridCtrl::AutoSizeColumn(int32_t col, uint32_t style, bool resetScroll)
{
    if (col < 0 || col >= m_nCols || m_colWidths[col] < 1)
        return false;
    if (style == 0)
        style = m_autoSizeStyle;
    // With 10 rows of which 2 are fixed, GVS_HEADER measures rows 0 to 1, GVS_DATA rows 2 to 9,
    // and both together rows 0 to 9.
    const int32_t first = (style & GVS_HEADER) ? 0 : m_nFixedRows;
    const int32_t last = (style & GVS_DATA) ? m_nRows - 1 : m_nFixedRows - 1;
    // In virtual mode each GetCell below asks the owner for its data; the hint names the rows
    // beforehand, so that the owner can fetch them together.
    if (m_virtualMode)
        SendCacheHintToParent(CELL_RANGE{first, col, last, col});
    DrawContext dc;
    int32_t width = 0;
    for (int32_t row = first; row <= last; ++row)
        if (CGridCellBase* cell = GetCell(row, col))
            width = std::max(width, cell->GetCellExtent(&dc).cx);
    if (m_virtualMode)
        SendCacheHintToParent(CELL_RANGE{});
    m_colWidths[col] = static_cast<uint32_t>(width);
    InvalidateTopLeftCache();
    if (resetScroll)
        ResetScrollBars();
    return true;
}

// Like AutoSizeColumn, but it measures the whole row, fixed columns included. A hidden row stays
// hidden and gives false.
bool CGridCtrl::AutoSizeRow(int32_t row, bool resetScroll)
{
    if (row < 0 || row >= m_nRows || m_rowHeights[row] < 1)
        return false;
    if (m_virtualMode)
        SendCacheHintToParent(CELL_RANGE{row, 0, row, m_nCols - 1});
    DrawContext dc;
    int32_t height = 0;
    for (int32_t col = 0; col < m_nCols; ++col)
        if (CGridCellBase* cell = GetCell(row, col))
            height = std::max(height, cell->GetCellExtent(&dc).cy);
    if (m_virtualMode)
        SendCacheHintToParent(CELL_RANGE{});
    m_rowHeights[row] = static_cast<uint32_t>(height);
    InvalidateTopLeftCache();
    if (resetScroll)
        ResetScrollBars();
    return true;
}

// --- cells ------------------------------------------------------------------------------------

std::vector<std::unique_ptr<CGridCellBase>>* CGridCtrl::Row(int32_t row)
{
    // Tested against m_rowData and not against the row count, so a virtual grid, which stores no
    // cells, gives null instead of an index out of range.
    return row >= 0 && row < static_cast<int32_t>(m_rowData.size()) ? &m_rowData[row] : nullptr;
}

// The corner cell has a default cell of its own, so both flags are tested before either one. The
// result can be written to although the method is const; a change affects every cell that falls
// back on it.
CGridDefaultCell* CGridCtrl::GetDefaultCell(bool fixedRow, bool fixedCol) const
{
    auto* self = const_cast<CGridCtrl*>(this);
    if (fixedRow && fixedCol)
        return &self->m_cellFixedRowColDef;
    if (fixedRow)
        return &self->m_cellFixedRowDef;
    if (fixedCol)
        return &self->m_cellFixedColDef;
    return &self->m_cellDefault;
}

// Gives the cell at a position, or null outside the grid. Normally it is the stored cell, which
// the grid owns. In virtual mode it is one of four slots used in turn: the pointer holds good
// through three more calls and is overwritten by the fourth, and changes made through it are lost.
CGridCellBase* CGridCtrl::GetCell(int32_t row, int32_t col) const
{
    if (!IsValid(row, col))
        return nullptr;
    if (!m_virtualMode) {
        // Counts and cell vectors can be out of step for a moment while rows or columns are added,
        // so the sizes are tested too.
        if (row >= static_cast<int32_t>(m_rowData.size()) || col >= static_cast<int32_t>(m_rowData[row].size()))
            return nullptr;
        return m_rowData[row][col].get();
    }
    // Made up from the default cell of its kind and the owner's answer.
    std::unique_ptr<CGridCellBase>& slot = m_virtualCells[m_virtualNext++ & 3];
    if (!slot)
        slot = std::make_unique<CGridCell>();
    const bool fixedRow = row < m_nFixedRows, fixedCol = col < m_nFixedCols;
    // The slot still holds what its last use put there; it is emptied and then takes its
    // attributes from the default cell of this kind.
    slot->Reset();
    *slot = *GetDefaultCell(fixedRow, fixedCol);
    slot->SetGrid(const_cast<CGridCtrl*>(this));
    // A virtual cell stores no state between calls, so it is put together from what the grid
    // knows: the selection map, the fixed counts and the current cell.
    uint32_t state = 0;
    if (m_selectedCellMap.count(CellKey(row, col)))
        state |= GVIS_SELECTED;
    if (fixedRow)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (fixedCol)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (CCellID(row, col) == m_idCurrentCell)
        state |= GVIS_FOCUSED;
    slot->SetState(state);
    slot->SetFormat(0xFFFFFFFF);
    slot->SetMargin(-1);
    GRID_DISPINFO info;
    info.item.row = row;
    info.item.col = col;
    info.item.mask = 0xFFFFFFFF;
    // The owner is called directly and leaves its answer in info before this returns. Without an
    // owner info keeps its initial values.
    const_cast<CGridCtrl*>(this)->SendDisplayRequestToParent(info);
    slot->SetText(info.item.text);
    // An image below 0 and a colour of CLR_DEFAULT count as no answer, and what came from the
    // default cell stays.
    if (info.item.image >= 0)
        slot->SetImage(info.item.image);
    slot->SetData(info.item.param);
    if (info.item.backClr != CLR_DEFAULT)
        slot->SetBackClr(info.item.backClr);
    if (info.item.textClr != CLR_DEFAULT)
        slot->SetTextClr(info.item.textClr);
    slot->SetCoords(row, col);
    return slot.get();
}

// Makes a cell of the current cell class, with its position and fixed flags. The caller owns it.
// Null when the class has no factory or the factory gives nothing, so callers have to live with
// empty slots.
CGridCellBase* CGridCtrl::MakeCell(int32_t row, int32_t col)
{
    if (!m_cellClass || !m_cellClass->create)
        return nullptr;
    CGridCellBase* cell = m_cellClass->create();
    if (!cell)
        return nullptr;
    cell->SetGrid(this);
    cell->SetCoords(row, col);
    uint32_t state = 0;
    if (col < m_nFixedCols)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (row < m_nFixedRows)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    cell->SetState(state);
    // Comes after SetGrid and SetState, because GetDefaultCell finds the default cell through the
    // grid and chooses it by the cell's fixed flags.
    cell->SetFormat(cell->GetDefaultCell()->GetFormat());
    return cell;
}

// Deletes one cell and leaves a null slot; shrinking the vectors is up to the caller. It goes by
// the vectors' sizes, so a position without a stored cell is simply passed over.
void CGridCtrl::FreeCell(int32_t row, int32_t col)
{
    if (row < 0 || row >= static_cast<int32_t>(m_rowData.size()) ||
        col < 0 || col >= static_cast<int32_t>(m_rowData[row].size()))
        return;
    if (m_rowData[row][col]) {
        SetItemState(row, col, 0); // out of the selection map
        m_rowData[row][col].reset();
    }
}

// Replaces a stored cell by one of another class and carries its attributes over. MakeCell reads
// m_cellClass, which is therefore exchanged for the one call and put back at once. If no cell can
// be made, the old one stays. Pointers to the old cell are dead afterwards.
bool CGridCtrl::SetCellClass(int32_t row, int32_t col, const GridCellClass& cls)
{
    if (m_virtualMode || !IsValid(row, col) || !cls.create)
        return false;
    const GridCellClass* saved = m_cellClass;
    m_cellClass = &cls;
    std::unique_ptr<CGridCellBase> made(MakeCell(row, col));
    m_cellClass = saved;
    if (!made)
        return false;
    // Copied before the old cell is destroyed by the assignment below. The copy includes the
    // state, so selection and fixed flags stay as they were.
    if (CGridCellBase* old = m_rowData[row][col].get())
        *made = *old;
    m_rowData[row][col] = std::move(made);
    return true;
}

bool CGridCtrl::SetItem(const GRID_ITEM& item)
{
    // Refused in virtual mode: GetCell would give a passing slot there, and the change would be
    // lost. The setters for single attributes below do the same.
    CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(item.row, item.col);
    if (!cell)
        return false;
    SetModified(true, item.row, item.col);
    if (item.mask & GVIF_TEXT)
        cell->SetText(item.text);
    if (item.mask & GVIF_PARAM)
        cell->SetData(item.param);
    if (item.mask & GVIF_IMAGE)
        cell->SetImage(item.image);
    // Goes through SetItemState and not straight to the cell, so that the selection map follows
    // the GVIS_SELECTED bit.
    if (item.mask & GVIF_STATE)
        SetItemState(item.row, item.col, item.state);
    if (item.mask & GVIF_FORMAT)
        cell->SetFormat(item.format);
    if (item.mask & GVIF_BKCLR)
        cell->SetBackClr(item.backClr);
    if (item.mask & GVIF_FGCLR)
        cell->SetTextClr(item.textClr);
    if (item.mask & GVIF_FONT)
        cell->SetFont(&item.font);
    if (item.mask & GVIF_MARGIN)
        cell->SetMargin(item.margin);
    return true;
}

bool CGridCtrl::SetItemText(int32_t row, int32_t col, std::string_view text)
{
    CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->SetText(text);
    SetModified(true, row, col);
    return true;
}

// In virtual mode each call asks the owner for the cell. A position outside the grid gives an
// empty text.
std::string CGridCtrl::GetItemText(int32_t row, int32_t col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetText() : std::string();
}

// Unlike SetItemText, this setter and those for image, format and colours do not call SetModified.
bool CGridCtrl::SetItemData(int32_t row, int32_t col, uint32_t data)
{
    CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->SetData(data);
    return true;
}

uint32_t CGridCtrl::GetItemData(int32_t row, int32_t col) const
{
    const CGridCellBase* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

bool CGridCtrl::SetItemImage(int32_t row, int32_t col, int32_t image)
{
    CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->SetImage(image);
    return true;
}

bool CGridCtrl::SetItemFormat(int32_t row, int32_t col, uint32_t format)
{
    CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->SetFormat(format);
    return true;
}

bool CGridCtrl::SetItemBkColour(int32_t row, int32_t col, COLORREF c)
{
    CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->SetBackClr(c);
    return true;
}

bool CGridCtrl::SetItemFgColour(int32_t row, int32_t col, COLORREF c)
{
    CGridCellBase* cell = m_virtualMode ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->SetTextClr(c);
    return true;
}

// Empties the grid even when the mode does not change, because the two modes store different
// things. Rows and columns must be set after this call.
void CGridCtrl::SetVirtualMode(bool on)
{
    DeleteAllItems();
    m_virtualMode = on;
}

// Whatever is selected is dropped in both directions, so no selection is left over once selecting
// is turned off.
void CGridCtrl::EnableSelection(bool on)
{
    ClearSelection();
    m_enableSelection = on;
}

// Changes the four default cells; a cell with a font of its own keeps it. Row heights and column
// widths are not fitted to the new font.
void CGridCtrl::SetFont(const Font& font)
{
    for (CGridDefaultCell* cell : {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef})
        cell->SetFont(&font);
    ResetScrollBars();
    Refresh();
}

Font CGridCtrl::GetFont() const
{
    const Font* f = m_cellDefault.GetFont();
    return f ? *f : GetMessageFont();
}

// Follows a change of the system colours for whatever still shows the old ones. A colour that
// differs from the remembered system colour counts as chosen and is kept.
void CGridCtrl::OnSysColorChange()
{
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), window = GetSysColor(COLOR_WINDOW);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    for (CGridDefaultCell* cell : {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef}) {
        if (cell->GetTextClr() == m_crWindowText)
            cell->SetTextClr(text);
        if (cell->GetBackClr() == m_crWindowColour)
            cell->SetBackClr(window);
    }
    if (m_crGridBkColour == m_crShadow)
        m_crGridBkColour = shadow;
    // Remembered last, because the comparisons above need the old values.
    m_crWindowText = text;
    m_crWindowColour = window;
    m_cr3DFace = face;
    m_crShadow = shadow;
    Refresh();
}

// --- notifications ------------------------------------------------------------------------------

intptr_t CGridCtrl::SendMessageToParent(int32_t row, int32_t col, int32_t code)
{
    if (!m_owner)
        return 0;
    GRID_NOTIFY n;
    n.hdr = {this, m_id, code};
    n.row = row;
    n.col = col;
    // A direct call, not a posted one: the owner may change the grid before it returns, so callers
    // should not rely on cell pointers taken earlier. The result is the owner's answer, or 0
    // without an owner.
    return m_owner->OnGridNotify(n.hdr);
}

// The caller's own structure goes to the owner, which writes its answer into it; that is how
// GetCell fills a virtual cell.
intptr_t CGridCtrl::SendDisplayRequestToParent(GRID_DISPINFO& info)
{
    if (!m_owner)
        return 0;
    info.hdr = {this, m_id, GVN_GETDISPINFO};
    return m_owner->OnGridNotify(info.hdr);
}

// Announces which cells are about to be asked for. After the work, callers send it once more with
// a default range.
intptr_t CGridCtrl::SendCacheHintToParent(const CELL_RANGE& range)
{
    if (!m_owner)
        return 0;
    GRID_CACHEHINT hint;
    hint.hdr = {this, m_id, GVN_ODCACHEHINT};
    hint.range = range;
    return m_owner->OnGridNotify(hint.hdr);
}

// --- geometry ----------------------------------------------------------------------------------------

CCellID CGridCtrl::GetTopLeftScrollCell(bool force) const
{
    // Worked out once and then served from the cache, which is why a change of counts, sizes or
    // scroll position has to call InvalidateTopLeftCache. force works it out regardless.
    if (!force && m_idTopLeftCell.row >= 0 && m_idTopLeftCell.col >= 0)
        return m_idTopLeftCell;
    const int32_t hpos = GetScrollPos(SB_HORZ), vpos = GetScrollPos(SB_VERT);
    int32_t col = m_nFixedCols;
    int64_t right = 0;
    // Rounds up to whole columns: with widths of 100 and a position of 150, the sum goes to 100
    // and 200, and the view starts two columns after the fixed ones. The bound keeps the last
    // column in view. If every column is fixed, the result is no valid cell.
    while (right < hpos && col < m_nCols - 1)
        right += m_colWidths[col++];
    int32_t row = m_nFixedRows;
    int64_t bottom = 0;
    while (bottom < vpos && row < m_nRows - 1)
        bottom += m_rowHeights[row++];
    m_idTopLeftCell = CCellID(row, col);
    return m_idTopLeftCell;
}

// Gives the cells from the top left one to the last that is at least partly in view. rc, when
// wanted, gets the area they cover together with the fixed part, cut off at the client edge.
CELL_RANGE CGridCtrl::GetVisibleCellRange(Rect* rc, bool force) const
{
    const Rect client = GetClientRect();
    const CCellID tl = GetTopLeftScrollCell(force);
    int64_t bottom = GetFixedRowHeight();
    int32_t row = tl.row;
    // With 20 of fixed height, a client height of 100 and rows of 30, the sum runs 50, 80, 110:
    // the third row counts although it is cut, and bottom becomes 100.
    for (; row < m_nRows; ++row) {
        bottom += m_rowHeights[row];
        if (bottom >= client.bottom) {
            bottom = client.bottom;
            break;
        }
    }
    // When the rows end above the client's edge, the loop leaves row at the row count, one too
    // many.
    const int32_t maxRow = std::min(row, m_nRows - 1);
    int64_t right = GetFixedColumnWidth();
    int32_t col = tl.col;
    for (; col < m_nCols; ++col) {
        right += m_colWidths[col];
        if (right >= client.right) {
            right = client.right;
            break;
        }
    }
    const int32_t maxCol = std::min(col, m_nCols - 1);
    if (rc)
        *rc = Rect{0, 0, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    return CELL_RANGE{tl.row, tl.col, maxRow, maxCol};
}

// Gives the upper left corner of a cell in client coordinates. False for cells scrolled off at the
// top or left; a cell beyond the right or bottom edge still gets its origin, which IsCellVisible
// then tests.
bool CGridCtrl::GetCellOrigin(int32_t row, int32_t col, Point& p) const
{
    if (!IsValid(row, col))
        return false;
    CCellID tl;
    // A corner cell does not depend on scrolling, so the top left cell is not needed for it.
    if (row >= m_nFixedRows || col >= m_nFixedCols)
        tl = GetTopLeftScrollCell();
    if ((row >= m_nFixedRows && row < tl.row) || (col >= m_nFixedCols && col < tl.col))
        return false;
    int64_t x = 0;
    if (col < m_nFixedCols) {
        for (int32_t i = 0; i < col; ++i)
            x += m_colWidths[i];
    } else {
        for (int32_t i = 0; i < m_nFixedCols; ++i)
            x += m_colWidths[i];
        // Scrolled columns start right after the fixed ones: with 40 of fixed width, columns of
        // 100 and column 3 first in view, column 5 begins at 40 + 200 = 240.
        for (int32_t i = tl.col; i < col; ++i)
            x += m_colWidths[i];
    }
    int64_t y = 0;
    if (row < m_nFixedRows) {
        for (int32_t i = 0; i < row; ++i)
            y += m_rowHeights[i];
    } else {
        for (int32_t i = 0; i < m_nFixedRows; ++i)
            y += m_rowHeights[i];
        for (int32_t i = tl.row; i < row; ++i)
            y += m_rowHeights[i];
    }
    // Half the range leaves room for GetCellRect to add a width or height without overflow.
    p = Point{static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX / 2)),
              static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX / 2))};
    return true;
}

bool CGridCtrl::GetCellRect(int32_t row, int32_t col, Rect& rc) const
{
    Point p;
    if (!GetCellOrigin(row, col, p))
        return false;
    // Right and bottom lie on the cell's last pixel, where the grid line runs; RedrawCell draws
    // its lines at these very coordinates.
    rc = Rect{p.x, p.y, p.x + GetColumnWidth(col) - 1, p.y + GetRowHeight(row) - 1};
    return true;
}

// Row and column are found apart from each other, and each is -1 where the point hits nothing, so
// callers have to test the whole cell with IsValid. Without allowFixed, a point over the fixed
// part counts as a miss.
CCellID CGridCtrl::GetCellFromPoint(Point point, bool allowFixed) const
{
    CCellID cell;
    const CCellID tl = GetTopLeftScrollCell();
    if (!allowFixed && !IsValid(tl))
        return CCellID();
    const int32_t fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // Columns.
    if (point.x < 0 || (!allowFixed && point.x < fixedW)) {
        cell.col = -1;
    } else if (point.x < fixedW) {
        int64_t x = 0;
        int32_t col = 0;
        for (; col < m_nFixedCols; ++col) {
            x += m_colWidths[col];
            if (x > point.x)
                break;
        }
        cell.col = col;
    } else {
        int64_t x = fixedW;
        int32_t col = tl.col;
        cell.col = -1;
        // Takes the first column whose right edge lies beyond the point. With 40 of fixed width,
        // columns of 100 and column 1 first in view, x = 150 passes 140 and stops at 240, in
        // column 2. A hidden column does not move the edge and so cannot be hit.
        for (; col >= 0 && col < m_nCols; ++col) {
            x += m_colWidths[col];
            if (x > point.x) {
                cell.col = col;
                break;
            }
        }
    }
    // Rows.
    if (point.y < 0 || (!allowFixed && point.y < fixedH)) {
        cell.row = -1;
    } else if (point.y < fixedH) {
        int64_t y = 0;
        int32_t row = 0;
        for (; row < m_nFixedRows; ++row) {
            y += m_rowHeights[row];
            if (y > point.y)
                break;
        }
        cell.row = row;
    } else {
        int64_t y = fixedH;
        int32_t row = tl.row;
        cell.row = -1;
        for (; row >= 0 && row < m_nRows; ++row) {
            y += m_rowHeights[row];
            if (y > point.y) {
                cell.row = row;
                break;
            }
        }
    }
    return cell;
}

// The cell's upper left corner inside the client area is enough; a cell cut off at the right or
// bottom counts as visible.
bool CGridCtrl::IsCellVisible(int32_t row, int32_t col) const
{
    Point p;
    if (!GetCellOrigin(row, col, p))
        return false;
    const Rect client = GetClientRect();
    return p.x < client.right && p.y < client.bottom;
}

// Scrolls with the same line steps as the scroll bars, so an open editor is closed on the way.
// Does nothing while drawing is turned off.
void CGridCtrl::EnsureCellVisible(int32_t row, int32_t col)
{
    if (!m_allowDraw || !IsValid(row, col))
        return;
    const CELL_RANGE vis = GetVisibleCellRange();
    if (col >= m_nFixedCols) {
        // One step for each column that has a width, counted from the range seen at the start; a
        // hidden column needs none, since a line step passes over it.
        for (int32_t c = vis.maxCol + 1; c <= col && vis.maxCol >= 0; ++c)
            if (m_colWidths[c] > 0)
                OnHScroll(SB_LINERIGHT, 0);
        for (int32_t c = col; c < vis.minCol; ++c)
            if (m_colWidths[c] > 0)
                OnHScroll(SB_LINELEFT, 0);
    }
    if (row >= m_nFixedRows) {
        for (int32_t r = vis.maxRow + 1; r <= row && vis.maxRow >= 0; ++r)
            if (m_rowHeights[r] > 0)
                OnVScroll(SB_LINEDOWN, 0);
        for (int32_t r = row; r < vis.minRow; ++r)
            if (m_rowHeights[r] > 0)
                OnVScroll(SB_LINEUP, 0);
    }
    // Partly visible at the right or bottom edge: one more line while it helps.
    const Rect client = GetClientRect();
    Rect rc;
    // Goes on until the right edge fits or the cell's left edge reaches the fixed columns, as a
    // cell wider than the view can never fit. It also stops when a step no longer moves the
    // position; the guard bounds the loop in any case.
    for (int guard = 0; guard < 1000 && col >= m_nFixedCols && GetCellRect(row, col, rc) && rc.right > client.right &&
                        rc.left > GetFixedColumnWidth();
         ++guard) {
        const int32_t before = GetScrollPos(SB_HORZ);
        OnHScroll(SB_LINERIGHT, 0);
        if (GetScrollPos(SB_HORZ) == before)
            break;
    }
    for (int guard = 0; guard < 1000 && row >= m_nFixedRows && GetCellRect(row, col, rc) && rc.bottom > client.bottom &&
                        rc.top > GetFixedRowHeight();
         ++guard) {
        const int32_t before = GetScrollPos(SB_VERT);
        OnVScroll(SB_LINEDOWN, 0);
        if (GetScrollPos(SB_VERT) == before)
            break;
    }
}

// Works out anew which scroll bars are needed and their ranges. Call it after a change of counts,
// sizes or client area. The cached top left cell is dropped even when drawing is off or the window
// does not exist.
void CGridCtrl::ResetScrollBars()
{
    InvalidateTopLeftCache();
    if (!m_allowDraw || !IsAlive())
        return;
    Rect rc = GetClientRect();
    // The client area leaves out bars that are showing. Their room is added back, so the decision
    // starts from the area without bars and does not depend on the previous result.
    if (IsScrollBarVisible(SB_VERT))
        rc.right += GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE);
    if (IsScrollBarVisible(SB_HORZ))
        rc.bottom += GetSystemMetrics(SM_CYHSCROLL) + GetSystemMetrics(SM_CYEDGE);
    const int32_t fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // No room or no cells left beside the fixed part: there is nothing to scroll.
    if (rc.IsEmpty() || rc.right <= fixedW || rc.bottom <= fixedH || m_nRows <= m_nFixedRows ||
        m_nCols <= m_nFixedCols) {
        ShowScrollBar(SB_HORZ, false);
        ShowScrollBar(SB_VERT, false);
        m_nHScrollMax = m_nVScrollMax = 0;
        m_barState = 0;
        return;
    }
    const int64_t scrollH = GetVirtualHeight() - fixedH;
    const int64_t scrollW = GetVirtualWidth() - fixedW;
    int64_t visW = rc.right - fixedW;
    int64_t visH = rc.bottom - fixedH;
    if (scrollH > visH)
        visW -= GetSystemMetrics(SM_CXVSCROLL);
    if (scrollW > visW)
        visH -= GetSystemMetrics(SM_CYHSCROLL);
    // Example with bars 17 wide, a view of 200 by 100 and content of 210 by 95: the height fits at
    // first, the width does not, so the horizontal bar cuts the height to 83. Now 95 no longer
    // fits, the vertical bar comes too, and the width becomes 183.
    if (scrollH > visH && visW == rc.right - fixedW) // the horizontal bar made the vertical one needed
        visW -= GetSystemMetrics(SM_CXVSCROLL);
    const int32_t cap = INT32_MAX - 1;
    if (scrollH <= visH) {
        m_nVScrollMax = 0;
        ShowScrollBar(SB_VERT, false);
        m_barState &= ~2u;
    } else {
        // The range counts from 0, so content 500 high ends at 499. The cap keeps the 64-bit total
        // within the bar's 32 bits.
        m_nVScrollMax = static_cast<int32_t>(std::min<int64_t>(scrollH - 1, cap));
        ShowScrollBar(SB_VERT, true);
        m_barState |= 2u;
    }
    if (scrollW <= visW) {
        m_nHScrollMax = 0;
        ShowScrollBar(SB_HORZ, false);
        m_barState &= ~1u;
    } else {
        m_nHScrollMax = static_cast<int32_t>(std::min<int64_t>(scrollW - 1, cap));
        ShowScrollBar(SB_HORZ, true);
        m_barState |= 1u;
    }
    // Read first and then changed in part, so that the present position is handed back along with
    // the new range.
    ScrollInfo h = GetScrollInfo(SB_HORZ);
    h.min = 0;
    h.max = m_nHScrollMax;
    h.page = m_nHScrollMax > 0 ? static_cast<int>(std::max<int64_t>(visW, 1)) : 0;
    SetScrollInfo(SB_HORZ, h);
    ScrollInfo v = GetScrollInfo(SB_VERT);
    v.min = 0;
    v.max = m_nVScrollMax;
    v.page = m_nVScrollMax > 0 ? static_cast<int>(std::max<int64_t>(visH, 1)) : 0;
    SetScrollInfo(SB_VERT, v);
    // Once more, because the position may have changed with the range and the cache may have been
    // filled in between.
    InvalidateTopLeftCache();
}

// --- scrolling -------------------------------------------------------------------------------------

void CGridCtrl::OnVScroll(int code, int pos)
{
    // The editor sits over its cell at the old position and would be left standing there; the tip
    // is hidden for the same reason.
    StopEditing();
    if (m_titleTip)
        m_titleTip->Hide();
    // Taken before the position changes: line steps are measured from this cell, and dragging the
    // thumb compares against it.
    const CCellID oldTl = GetTopLeftScrollCell();
    const int32_t cur = GetScrollPos(SB_VERT);
    const int32_t fixedH = GetFixedRowHeight();
    const Rect client = GetClientRect();
    // A page is the height below the fixed rows, at least 1 so that a paging step moves even in a
    // tiny window.
    const int32_t page = std::max(1, client.Height() - fixedH);
    switch (code) {
    case SB_LINEDOWN:
        if (cur < m_nVScrollMax) {
            int32_t row = oldTl.row;
            // A hidden row has height 0 and would make a step that goes nowhere, so the step uses
            // the next row that can be seen.
            while (row < m_nRows && row >= 0 && m_rowHeights[row] == 0)
                ++row;
            if (row >= 0 && row < m_nRows) {
                SetScrollPos(SB_VERT, static_cast<int>(std::min<int64_t>(int64_t(cur) + m_rowHeights[row], m_nVScrollMax)));
                InvalidateTopLeftCache();
                // The position is read back, as the bar may not have taken the new one; without a
                // real move nothing is repainted.
                if (GetScrollPos(SB_VERT) != cur)
                    InvalidateRect(Rect{0, fixedH, client.right, client.bottom});
            }
        }
        break;
    case SB_LINEUP:
        if (cur > 0 && oldTl.row > m_nFixedRows) {
            // Goes back by the height of the row above the top one. With row 5 on top, row 4
            // hidden and row 3 20 high, a position of 100 becomes 80.
            int32_t row = oldTl.row - 1;
            while (row > m_nFixedRows && m_rowHeights[row] == 0)
                --row;
            SetScrollPos(SB_VERT, static_cast<int>(std::max<int64_t>(0, int64_t(cur) - m_rowHeights[row])));
            InvalidateTopLeftCache();
            InvalidateRect(Rect{0, fixedH, client.right, client.bottom});
        }
        break;
    case SB_PAGEDOWN:
        if (cur < m_nVScrollMax) {
            SetScrollPos(SB_VERT, std::min(m_nVScrollMax, cur + page));
            InvalidateTopLeftCache();
            InvalidateRect(Rect{0, fixedH, client.right, client.bottom});
        }
        break;
    case SB_PAGEUP:
        if (cur > 0) {
            SetScrollPos(SB_VERT, std::max(0, cur - page));
            InvalidateTopLeftCache();
            InvalidateRect(Rect{0, fixedH, client.right, client.bottom});
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        SetScrollPos(SB_VERT, pos);
        InvalidateTopLeftCache();
        // Drawing starts at a whole row, so moving the thumb within one row changes nothing on
        // screen and needs no repaint.
        if (!(GetTopLeftScrollCell() == oldTl))
            InvalidateRect(Rect{0, fixedH, client.right, client.bottom});
        break;
    case SB_TOP:
        if (cur > 0) {
            SetScrollPos(SB_VERT, 0);
            InvalidateTopLeftCache();
            Invalidate();
        }
        break;
    case SB_BOTTOM:
        if (cur < m_nVScrollMax) {
            SetScrollPos(SB_VERT, m_nVScrollMax);
            InvalidateTopLeftCache();
            Invalidate();
        }
        break;
    default: break;
    }
}

// The counterpart of OnVScroll for columns; repaints leave out the fixed columns on the left,
// except for jumps to either end, which repaint everything.
void CGridCtrl::OnHScroll(int code, int pos)
{
    StopEditing();
    if (m_titleTip)
        m_titleTip->Hide();
    const CCellID oldTl = GetTopLeftScrollCell();
    const int32_t cur = GetScrollPos(SB_HORZ);
    const int32_t fixedW = GetFixedColumnWidth();
    const Rect client = GetClientRect();
    const int32_t page = std::max(1, client.Width() - fixedW);
    switch (code) {
    case SB_LINERIGHT:
        if (cur < m_nHScrollMax) {
            int32_t col = oldTl.col;
            // As with rows, a hidden column would give a step of 0.
            while (col < m_nCols && col >= 0 && m_colWidths[col] == 0)
                ++col;
            if (col >= 0 && col < m_nCols) {
                SetScrollPos(SB_HORZ, static_cast<int>(std::min<int64_t>(int64_t(cur) + m_colWidths[col], m_nHScrollMax)));
                InvalidateTopLeftCache();
                if (GetScrollPos(SB_HORZ) != cur)
                    InvalidateRect(Rect{fixedW, 0, client.right, client.bottom});
            }
        }
        break;
    case SB_LINELEFT:
        if (cur > 0 && oldTl.col > m_nFixedCols) {
            // The column left of the first one in view gives the step, passing over hidden ones
            // but not into the fixed columns.
            int32_t col = oldTl.col - 1;
            while (col > m_nFixedCols && m_colWidths[col] == 0)
                --col;
            SetScrollPos(SB_HORZ, static_cast<int>(std::max<int64_t>(0, int64_t(cur) - m_colWidths[col])));
            InvalidateTopLeftCache();
            InvalidateRect(Rect{fixedW, 0, client.right, client.bottom});
        }
        break;
    case SB_PAGERIGHT:
        if (cur < m_nHScrollMax) {
            SetScrollPos(SB_HORZ, std::min(m_nHScrollMax, cur + page));
            InvalidateTopLeftCache();
            InvalidateRect(Rect{fixedW, 0, client.right, client.bottom});
        }
        break;
    case SB_PAGELEFT:
        if (cur > 0) {
            SetScrollPos(SB_HORZ, std::max(0, cur - page));
            InvalidateTopLeftCache();
            InvalidateRect(Rect{fixedW, 0, client.right, client.bottom});
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        SetScrollPos(SB_HORZ, pos);
        InvalidateTopLeftCache();
        if (!(GetTopLeftScrollCell() == oldTl))
            InvalidateRect(Rect{fixedW, 0, client.right, client.bottom});
        break;
    case SB_LEFT:
        if (cur > 0) {
            SetScrollPos(SB_HORZ, 0);
            InvalidateTopLeftCache();
            Invalidate();
        }
        break;
    case SB_RIGHT:
        if (cur < m_nHScrollMax) {
            SetScrollPos(SB_HORZ, m_nHScrollMax);
            InvalidateTopLeftCache();
            Invalidate();
        }
        break;
    default: break;
    }
}

// Takes the steps one at a time, since each is measured from the top left cell that the one before
// has left; rows of different heights rule out a single multiplied step.
void CGridCtrl::ScrollLines(int bar, int code, int times)
{
    for (int i = 0; i < times; ++i) {
        if (bar == SB_VERT)
            OnVScroll(code, 0);
        else
            OnHScroll(code, 0);
    }
}

bool CGridCtrl::OnMouseWheel(uint32_t, int delta, Point)
{
    // Posted as scroll messages, as the wheel always did: each runs later in order.
    if (m_wheelLines != -1) {
        // One notch of the wheel is 120. With 3 lines, a delta of 120 posts three steps up and
        // -120 three steps down; a delta of 30 gives 90 / 120 = 0 and posts nothing, as the
        // remainder is not kept.
        const int n = delta * m_wheelLines / 120;
        for (int i = 0; i < (n > 0 ? n : -n); ++i)
            Post(kWheelScroll, n > 0 ? SB_LINEUP : SB_LINEDOWN, SB_VERT);
    } else {
        // A line count of -1 stands for scrolling by whole pages, one for each notch.
        const int n = delta / 120;
        for (int i = 0; i < (n > 0 ? n : -n); ++i)
            Post(kWheelScroll, n > 0 ? SB_PAGEUP : SB_PAGEDOWN, SB_VERT);
    }
    return true;
}

// Receives what the grid has posted to itself. For a wheel step, wParam holds the scroll code and
// lParam the bar, in the order OnMouseWheel posts them.
void CGridCtrl::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == kFreeEditors) {
        // By now the editor's own handler that led to RetireEditor has returned, so deleting it
        // cannot pull the object away from under running code.
        m_retiredEditors.clear();
        return;
    }
    if (msg == kWheelScroll) { // a posted scroll
        if (lParam == SB_VERT)
            OnVScroll(static_cast<int>(wParam), 0);
        else
            OnHScroll(static_cast<int>(wParam), 0);
    }
}

void CGridCtrl::OnSize(int cx, int cy)
{
    static bool inSize = false;
    if (inSize || !IsAlive())
        return;
    // Showing or hiding a scroll bar can change the client area and so bring another size event;
    // the flag stops that from recursing.
    inSize = true;
    // The drop target needs an existing window, so it is registered at the first size event that
    // finds one.
    if (m_dropTarget && !m_dropTarget->IsRegistered())
        m_dropTarget->Register(this);
    StopEditing();
    ResetScrollBars();
    inSize = false;
}

// --- painting ----------------------------------------------------------------------------------------

void CGridCtrl::Refresh()
{
    if (IsAlive() && m_allowDraw)
        Invalidate();
}

// Turn drawing off around many changes and on again afterwards. While it is off, ResetScrollBars
// does no more than drop the cache, so the bars are out of date unless resetScroll is true when
// drawing comes back.
void CGridCtrl::SetRedraw(bool allow, bool resetScroll)
{
    m_allowDraw = allow;
    if (allow) {
        if (resetScroll)
            ResetScrollBars();
        Refresh();
    }
}

void CGridCtrl::OnPaint(DrawContext& dc)
{
    if (!m_doubleBuffer) {
        OnDraw(dc);
        return;
    }
    // Off-screen: the clip box drawn into a bitmap and copied in one go.
    const Rect clip = dc.GetClipBox();
    if (clip.IsEmpty())
        return;
    Bitmap bmp;
    // Without memory for the bitmap the grid is drawn directly, which may flicker but still shows
    // it.
    if (!bmp.Create(clip.Width(), clip.Height())) {
        OnDraw(dc);
        return;
    }
    DrawContext mem(bmp);
    // Lets OnDraw use client coordinates unchanged: with a clip box at (50, 20), that point lands
    // on the bitmap's first pixel.
    mem.SetWindowOrg(clip.left, clip.top);
    mem.FillSolidRect(clip, m_crGridBkColour);
    mem.IntersectClipRect(clip);
    OnDraw(mem);
    dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), mem, clip.left, clip.top, SRCCOPY);
}

// Fills the background by areas: corner, fixed columns, fixed rows and ordinary cells in the
// colour of their default cells, and the rest of the window in the grid's background colour.
// OnDraw can therefore have the cells drawn without erasing.
void CGridCtrl::EraseBkgnd(DrawContext& dc)
{
    const Rect clip = dc.GetClipBox();
    Rect vis;
    GetVisibleCellRange(&vis);
    const int32_t fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    const Rect client = GetClientRect();
    auto fill = [&](Rect r, COLORREF c) {
        // Cut down to the clip box, so a small repaint fills just what it needs.
        r = r.Intersected(clip);
        if (!r.IsEmpty())
            dc.FillSolidRect(r, c & 0xFFFFFF);
    };
    auto colour = [](const CGridDefaultCell& cell) { return cell.GetBackClr(); };
    fill(Rect{0, 0, fixedW, fixedH}, colour(m_cellFixedRowColDef));
    fill(Rect{0, fixedH, fixedW, vis.bottom}, colour(m_cellFixedColDef));
    fill(Rect{fixedW - 1, 0, vis.right, fixedH}, colour(m_cellFixedRowDef));
    fill(Rect{fixedW, fixedH, vis.right, vis.bottom}, colour(m_cellDefault));
    // The strip to the right takes the full height, and the one below ends where it begins;
    // together they cover the window beyond the last cell.
    fill(Rect{vis.right, 0, std::max(client.right, clip.right), std::max(client.bottom, clip.bottom)}, m_crGridBkColour);
    fill(Rect{0, vis.bottom, vis.right, std::max(client.bottom, clip.bottom)}, m_crGridBkColour);
}

// Draws in layers: background, corner cells, fixed columns, fixed rows, ordinary cells and the
// grid lines on top. In virtual mode the visible range is announced to the owner before the first
// cell is fetched, and a default range follows at the end.
void CGridCtrl::OnDraw(DrawContext& dc)
{
    if (!m_allowDraw)
        return;
    const Rect clip = dc.GetClipBox();
    if (clip.IsEmpty())
        return;
    EraseBkgnd(dc);
    const int32_t fixedH = GetFixedRowHeight(), fixedW = GetFixedColumnWidth();
    Rect visRect;
    const CELL_RANGE vis = GetVisibleCellRange(&visRect);
    if (m_virtualMode)
        SendCacheHintToParent(vis);

    auto drawCell = [&](int32_t row, int32_t col, const Rect& rc) {
        if (CGridCellBase* cell = GetCell(row, col)) {
            cell->SetCoords(row, col);
            // No erasing by the cell: EraseBkgnd has already filled the area.
            cell->Draw(&dc, row, col, rc, false);
        }
    };
    // (a) corner cells.
    int32_t top = -1;
    // top and left hold the last pixel before the cell, hence the start at -1. A first column 100
    // wide gives left -1 and right 99, so the cell's rectangle runs from 0 to 99, the same as from
    // GetCellRect.
    for (int32_t row = 0; row < m_nFixedRows; ++row) {
        if (m_rowHeights[row] == 0)
            continue;
        const int32_t bottom = top + static_cast<int32_t>(m_rowHeights[row]);
        int32_t left = -1;
        for (int32_t col = 0; col < m_nFixedCols; ++col) {
            if (m_colWidths[col] == 0)
                continue;
            const int32_t right = left + static_cast<int32_t>(m_colWidths[col]);
            drawCell(row, col, Rect{left + 1, top + 1, right, bottom});
            left = right;
        }
        top = bottom;
    }
    // (b) fixed columns of the visible rows, (c) fixed rows of the visible
    // columns, (d) the visible cells.
    auto rowsLoop = [&](int32_t firstRow, int32_t lastRow, int32_t startTop, auto&& cols) {
        int32_t t = startTop;
        for (int32_t row = firstRow; row <= lastRow && row >= 0; ++row) {
            if (m_rowHeights[row] == 0)
                continue;
            const int32_t b = t + static_cast<int32_t>(m_rowHeights[row]);
            // Rows past the clip box end the loop and rows above it are just counted, so cells
            // outside are not fetched; in virtual mode this saves a request to the owner for each.
            if (t > clip.bottom)
                break;
            if (b >= clip.top)
                cols(row, t, b);
            t = b;
        }
    };
    // Does across a row what rowsLoop does down the grid; startLeft is likewise the last pixel
    // before the first column.
    auto colsLoop = [&](int32_t row, int32_t t, int32_t b, int32_t firstCol, int32_t lastCol, int32_t startLeft) {
        int32_t l = startLeft;
        for (int32_t col = firstCol; col <= lastCol && col >= 0; ++col) {
            if (m_colWidths[col] == 0)
                continue;
            const int32_t r = l + static_cast<int32_t>(m_colWidths[col]);
            if (l > clip.right)
                break;
            if (r >= clip.left)
                drawCell(row, col, Rect{l + 1, t + 1, r, b});
            l = r;
        }
    };
    // The start values choose the area: -1 begins at the window's edge, for the fixed part, and
    // fixedW - 1 or fixedH - 1 right behind it, for the scrolled cells.
    rowsLoop(vis.minRow, vis.maxRow, fixedH - 1,
             [&](int32_t row, int32_t t, int32_t b) { colsLoop(row, t, b, 0, m_nFixedCols - 1, -1); });
    rowsLoop(0, m_nFixedRows - 1, -1,
             [&](int32_t row, int32_t t, int32_t b) { colsLoop(row, t, b, vis.minCol, vis.maxCol, fixedW - 1); });
    rowsLoop(vis.minRow, vis.maxRow, fixedH - 1,
             [&](int32_t row, int32_t t, int32_t b) { colsLoop(row, t, b, vis.minCol, vis.maxCol, fixedW - 1); });

    // Grid lines.
    dc.SelectPen(Pen{PS_SOLID, 1, m_crGridLineColour & 0xFFFFFF});
    // Drawn after the cells, which would otherwise paint over the lines. Each line runs on the
    // last pixel of its column or row, inside the cell's size, and the fixed cells get none here.
    if ((m_gridLines == GVL_VERT || m_gridLines == GVL_BOTH) && vis.minCol >= 0) {
        int32_t x = fixedW;
        for (int32_t col = vis.minCol; col <= vis.maxCol; ++col) {
            if (m_colWidths[col] == 0)
                continue;
            x += static_cast<int32_t>(m_colWidths[col]);
            dc.MoveTo(x - 1, fixedH);
            dc.LineTo(x - 1, visRect.bottom);
        }
    }
    if ((m_gridLines == GVL_HORZ || m_gridLines == GVL_BOTH) && vis.minRow >= 0) {
        int32_t y = fixedH;
        for (int32_t row = vis.minRow; row <= vis.maxRow; ++row) {
            if (m_rowHeights[row] == 0)
                continue;
            y += static_cast<int32_t>(m_rowHeights[row]);
            dc.MoveTo(fixedW, y - 1);
            dc.LineTo(visRect.right, y - 1);
        }
    }
    dc.SelectPen(Pen::Null());
    if (m_virtualMode)
        SendCacheHintToParent(CELL_RANGE{});
}

// Draws a cell at once when given a context, otherwise it marks the cell for the next paint and
// returns true. False when drawing is off or the cell is not in view.
bool CGridCtrl::RedrawCell(int32_t row, int32_t col, DrawContext* dc)
{
    if (!m_allowDraw || !IsCellVisible(row, col))
        return false;
    Rect rc;
    if (!GetCellRect(row, col, rc))
        return false;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell)
        return false;
    if (!dc) {
        // No drawing outside a paint on this platform's windows: the next
        // paint draws it.
        InvalidateRect(Rect{rc.left, rc.top, rc.right + 2, rc.bottom + 2});
        return true;
    }
    bool result;
    // Drawing with erasing covers the cell's edge, so the lines at its bottom and right are drawn
    // again; fixed cells have no grid lines.
    if (!cell->IsFixed()) {
        result = cell->Draw(dc, row, col, rc, true);
        dc->SelectPen(Pen{PS_SOLID, 1, m_crGridLineColour & 0xFFFFFF});
        if (m_gridLines == GVL_HORZ || m_gridLines == GVL_BOTH) {
            dc->MoveTo(rc.left, rc.bottom);
            dc->LineTo(rc.right + 1, rc.bottom);
        }
        if (m_gridLines == GVL_VERT || m_gridLines == GVL_BOTH) {
            dc->MoveTo(rc.right, rc.top);
            dc->LineTo(rc.right, rc.bottom + 1);
        }
        dc->SelectPen(Pen::Null());
    } else {
        result = cell->Draw(dc, row, col, rc, true);
    }
    return result;
}

// The rectangle is enlarged because GetCellRect ends on the last pixel, where the grid line runs,
// and that has to be repainted too. In virtual mode the GetCell test sends a request to the owner.
bool CGridCtrl::InvalidateCell(int32_t row, int32_t col)
{
    if (!IsAlive() || !m_allowDraw || !GetCell(row, col) || !IsCellVisible(row, col))
        return false;
    Rect rc;
    if (!GetCellRect(row, col, rc))
        return false;
    InvalidateRect(Rect{rc.left, rc.top, rc.right + 2, rc.bottom + 2});
    return true;
}

// --- sorting -------------------------------------------------------------------------------------------

int CGridCtrl::CompareText(const CGridCellBase* cell1, const CGridCellBase* cell2, uintptr_t)
{
    // A missing cell counts as equal to whatever it is compared with, so empty slots do not stop a
    // sort.
    if (!cell1 || !cell2)
        return 0;
    // Byte order of the CP932 texts: a double-byte character compares whole.
    const std::string a = platform::Utf8ToCp932(cell1->GetText());
    const std::string b = platform::Utf8ToCp932(cell2->GetText());
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Repaints the old and the new column's cell in row 0, since the mark of the sort column moves
// from one to the other. A negative column means none.
void CGridCtrl::SetSortColumn(int32_t col)
{
    if (m_sortColumn >= 0)
        InvalidateCell(0, m_sortColumn);
    m_sortColumn = col;
    if (col >= 0)
        InvalidateCell(0, col);
}

// The comparison set for the grid is used if there is one, otherwise CompareText; data is passed
// through to it unchanged.
bool CGridCtrl::SortByColumn(int32_t col, bool ascending, uintptr_t data)
{
    return SortRows(m_compare ? m_compare : &CGridCtrl::CompareText, col, ascending, data);
}

bool CGridCtrl::SortRows(GridCompareFunc compare, int32_t col, bool ascending, uintptr_t data)
{
    if (!compare || col < 0 || col >= m_nCols)
        return false;
    SetSortColumn(col);
    m_ascending = ascending;
    // Selection and current cell are kept by position, not by content. After the rows have moved
    // they would point at other data, so both are given up first.
    ClearSelection();
    SetFocusCell(-1, -1);
    // Starts below the fixed rows, which therefore keep their place.
    const bool ok = SortRowsRange(compare, col, ascending, data, m_nFixedRows, -1);
    Refresh();
    return ok;
}

// Exchanges the rows' cell vectors, so the cells themselves stay at their addresses and just need
// their new coordinates. Heights travel with their rows. The selection map is not touched;
// SortRows clears it beforehand.
void CGridCtrl::SwapRows(int32_t a, int32_t b)
{
    if (!m_virtualMode) {
        std::swap(m_rowData[a], m_rowData[b]);
        for (int32_t col = 0; col < m_nCols; ++col) {
            if (m_rowData[a][col])
                m_rowData[a][col]->SetCoords(a, col);
            if (m_rowData[b][col])
                m_rowData[b][col]->SetCoords(b, col);
        }
    }
    std::swap(m_rowHeights[a], m_rowHeights[b]);
}

// A quicksort on the rows low to high, -1 standing for the last row. low and high are not checked
// and must be existing rows. Rows that compare equal may change their order.
bool CGridCtrl::SortRowsRange(GridCompareFunc compare, int32_t col, bool ascending, uintptr_t data, int32_t low,
                              int32_t high)
{
    if (col < 0 || col >= m_nCols)
        return false;
    if (high == -1)
        high = m_nRows - 1;
    // An explicit stack: a pathological order cannot exhaust the call stack.
    std::vector<std::pair<int32_t, int32_t>> work{{low, high}};
    while (!work.empty()) {
        auto [lo0, hi0] = work.back();
        work.pop_back();
        if (hi0 <= lo0)
            continue;
        int32_t lo = lo0, hi = hi0;
        // The pivot row's cell may move: compare against a copy of its text.
        const CGridCellBase* pivotCell = GetCell((lo0 + hi0) / 2, col);
        CGridCell pivot;
        if (pivotCell)
            pivot = *pivotCell;
        const CGridCellBase* pv = pivotCell ? &pivot : nullptr;
        // For "c", "a", "b" ascending, the pivot is "a": lo stays at 0, hi goes down to 1, and the
        // swap gives "a", "c", "b". The range 1 to 2 is left over and is sorted in a second pass
        // to "a", "b", "c".
        while (lo <= hi) {
            if (ascending) {
                while (lo < hi0 && compare(GetCell(lo, col), pv, data) < 0)
                    ++lo;
                while (hi > lo0 && compare(GetCell(hi, col), pv, data) > 0)
                    --hi;
            } else {
                while (lo < hi0 && compare(GetCell(lo, col), pv, data) > 0)
                    ++lo;
                while (hi > lo0 && compare(GetCell(hi, col), pv, data) < 0)
                    --hi;
            }
            if (lo <= hi) {
                // Equal rows are not swapped, which would gain nothing, but lo and hi move on all
                // the same; otherwise the loop would not end.
                if (compare(GetCell(lo, col), GetCell(hi, col), data) != 0)
                    SwapRows(lo, hi);
                ++lo;
                --hi;
            }
        }
        if (lo0 < hi)
            work.push_back({lo0, hi});
        if (lo < hi0)
            work.push_back({lo, hi0});
    }
    return true;
}

// --- companions ----------------------------------------------------------------------------------------

void CGridCtrl::AdoptEditor(std::unique_ptr<CGridEditor> editor)
{
    // From here the grid owns the editor; RetireEditor or the end of the window takes it out of
    // the list. A null editor is ignored.
    if (editor)
        m_editors.push_back(std::move(editor));
}

// Takes an editor out of use without deleting it, because the call comes from the editor's own
// ReportEnd. It waits in m_retiredEditors for the posted message. An editor that is not in the
// list is ignored, so a second call does no harm.
void CGridCtrl::RetireEditor(CGridEditor* editor)
{
    for (auto it = m_editors.begin(); it != m_editors.end(); ++it)
        if (it->get() == editor) {
            m_retiredEditors.push_back(std::move(*it));
            m_editors.erase(it);
            Post(kFreeEditors, 0, 0);
            return;
        }
}

// Tells the grid that editing has ended, with the final text and the key that ended it, and then
// retires the editor. Retiring comes last, so the editor is still among the grid's open ones
// during the notification; the object itself lives on until the posted message is handled.
void CGridEditor::ReportEnd(CGridCtrl& grid, int32_t id, int32_t row, int32_t col, const std::string& text,
                            uint32_t lastKey, uint32_t keyFlags)
{
    GRID_DISPINFO info;
    info.hdr = {&grid, id, GVN_ENDLABELEDIT, this};
    info.item.row = row;
    info.item.col = col;
    info.item.mask = GVIF_TEXT | GVIF_PARAM;
    info.item.text = text;
    // The key travels in the item's parameter field, which is why the mask names GVIF_PARAM
    // besides the text.
    info.item.lParam = static_cast<intptr_t>(lastKey);
    grid.OnEditorNotify(info.hdr, keyFlags);
    grid.RetireEditor(this);
}
