#pragma once
// CGridCtrl: the program's table of editable cells. The first rows and
// columns may be fixed (headings that do not scroll); rows and columns of
// size 0 are hidden. It scrolls in pixels, paints off-screen through the
// platform's drawing context and hands every cell its rectangle to draw.
// Selection, focus, keys and mouse, in-place editing, the clipboard, drag
// and drop and printing all live here; every step an owner may care about
// reaches its CGridOwner as a notification with a negative code.
//
// Use: construct, Create() it into a dialog (or show it as a window of its
// own), SetOwner(), then set counts, sizes and texts. Cells are owned by
// the grid and made from its cell class (SetCellClass per cell).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/grid/GridDefaultCell.h"
#include "app/grid/GridTypes.h"
#include "platform/ui/Printing.h"
#include "platform/ui/Window.h"

namespace platform {
class Dialog;
class ImageList;
} // namespace platform

class CGridDropTarget;
class CGridEditor;
class CTitleTip;

// The text of the selection, as the clipboard and drags carry it: lines
// split by LF, items by Tab, ending in one zero byte.
struct CGridDataSource {
    std::string bytes;
    std::string Text() const { return bytes.empty() ? bytes : bytes.substr(0, bytes.size() - 1); }
};

// Row comparison for sorting: negative, 0, positive as cell 1 sorts before,
// with or after cell 2.
using GridCompareFunc = int (*)(const CGridCellBase* cell1, const CGridCellBase* cell2, uintptr_t data);

class CGridCtrl : public platform::Window {
public:
    CGridCtrl(int32_t rows = 0, int32_t cols = 0, int32_t fixedRows = 0, int32_t fixedCols = 0);
    ~CGridCtrl() override;

    // Places the grid at rect and, with a parent dialog, hosts it there as
    // control id; sizes every row and column to the default cell. False
    // when the window cannot be had.
    bool Create(const platform::Rect& rect, platform::Dialog* parent, int32_t id, uint32_t style = 0);
    void SetOwner(CGridOwner* owner) { m_owner = owner; }
    CGridOwner* GetOwner() const { return m_owner; }
    platform::Dialog* GetParentDialog() const { return m_parent; }
    int32_t GetDlgCtrlID() const { return m_id; }

    // --- counts ------------------------------------------------------------------
    int32_t GetRowCount() const { return m_nRows; }
    int32_t GetColumnCount() const { return m_nCols; }
    int32_t GetFixedRowCount() const { return m_nFixedRows; }
    int32_t GetFixedColumnCount() const { return m_nFixedCols; }
    bool SetRowCount(int32_t n);
    bool SetColumnCount(int32_t n);
    bool SetFixedRowCount(int32_t n);
    bool SetFixedColumnCount(int32_t n);
    // The new row's index, or -1 (a row among the fixed rows or past the end).
    int32_t InsertRow(std::string_view heading, int32_t row = -1);
    bool DeleteRow(int32_t row);
    void DeleteScrollRows();
    void DeleteAllItems();

    // --- sizes ---------------------------------------------------------------------
    bool SetRowHeight(int32_t row, int32_t height);
    bool SetColumnWidth(int32_t col, int32_t width);
    int32_t GetRowHeight(int32_t row) const;   // -1 out of range
    int32_t GetColumnWidth(int32_t col) const; // -1 out of range
    int32_t GetFixedRowHeight() const;
    int32_t GetFixedColumnWidth() const;
    int64_t GetVirtualHeight() const;
    int64_t GetVirtualWidth() const;
    bool AutoSizeColumn(int32_t col, uint32_t style = 0, bool resetScroll = true);
    bool AutoSizeRow(int32_t row, bool resetScroll = true);
    void SetAutoSizeStyle(uint32_t style) { m_autoSizeStyle = style; }
    uint32_t GetAutoSizeStyle() const { return m_autoSizeStyle; }

    // --- cells -------------------------------------------------------------------------
    // Null out of range (in virtual mode a cell made up from the owner's answer,
    // valid until the next few calls).
    CGridCellBase* GetCell(int32_t row, int32_t col) const;
    bool SetCellClass(int32_t row, int32_t col, const GridCellClass& cls);
    void SetDefaultCellType(const GridCellClass& cls) { m_cellClass = &cls; }
    virtual CGridCellBase* MakeCell(int32_t row, int32_t col);
    virtual void FreeCell(int32_t row, int32_t col);
    CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;

    bool SetItem(const GRID_ITEM& item);
    bool SetItemText(int32_t row, int32_t col, std::string_view text);
    std::string GetItemText(int32_t row, int32_t col) const;
    bool SetItemData(int32_t row, int32_t col, uint32_t data);
    uint32_t GetItemData(int32_t row, int32_t col) const;
    bool SetItemImage(int32_t row, int32_t col, int32_t image);
    bool SetItemFormat(int32_t row, int32_t col, uint32_t format);
    bool SetItemState(int32_t row, int32_t col, uint32_t state);
    uint32_t GetItemState(int32_t row, int32_t col) const;
    bool SetItemBkColour(int32_t row, int32_t col, platform::COLORREF c);
    bool SetItemFgColour(int32_t row, int32_t col, platform::COLORREF c);
    bool SetItemBackColor(int32_t row, int32_t col, platform::COLORREF c) { return SetItemBkColour(row, col, c); }
    bool SetItemTextColor(int32_t row, int32_t col, platform::COLORREF c) { return SetItemFgColour(row, col, c); }

    bool IsValid(int32_t row, int32_t col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }
    bool IsValid(const CCellID& c) const { return IsValid(c.row, c.col); }
    bool IsValid(const CELL_RANGE& r) const
    {
        return r.IsValid() && r.maxRow < m_nRows && r.maxCol < m_nCols;
    }

    // --- geometry (client pixels) ----------------------------------------------------------
    bool GetCellOrigin(int32_t row, int32_t col, platform::Point& p) const;
    bool GetCellRect(int32_t row, int32_t col, platform::Rect& rc) const;
    CCellID GetCellFromPoint(platform::Point p, bool allowFixed = true) const;
    CCellID GetTopLeftScrollCell(bool force = false) const;
    CELL_RANGE GetVisibleCellRange(platform::Rect* rc = nullptr, bool force = false) const;
    bool IsCellVisible(int32_t row, int32_t col) const;
    void EnsureCellVisible(int32_t row, int32_t col);
    void ResetScrollBars();
    int32_t GetScrollPos32(int bar) const { return GetScrollPos(bar); }

    // --- drawing --------------------------------------------------------------------------------
    bool RedrawCell(int32_t row, int32_t col, platform::DrawContext* dc = nullptr);
    bool InvalidateCell(int32_t row, int32_t col);
    void Refresh();
    void SetRedraw(bool allow, bool resetScroll = false);
    bool IsRedrawAllowed() const { return m_allowDraw; }
    // Paints the grid (the paint handler calls it through an off-screen bitmap).
    virtual void OnDraw(platform::DrawContext& dc);

    // --- look -----------------------------------------------------------------------------------
    void SetGridBkColor(platform::COLORREF c) { m_crGridBkColour = c; }
    platform::COLORREF GetGridBkColor() const { return m_crGridBkColour; }
    void SetGridLineColor(platform::COLORREF c) { m_crGridLineColour = c; }
    platform::COLORREF GetGridLineColor() const { return m_crGridLineColour; }
    void SetGridLines(int32_t mode) { m_gridLines = mode; }
    int32_t GetGridLines() const { return m_gridLines; }
    void SetTitleTipBackClr(platform::COLORREF c) { m_crTTipBackClr = c; }
    void SetTitleTipTextClr(platform::COLORREF c) { m_crTTipTextClr = c; }
    void SetImageList(const platform::ImageList* list) { m_imageList = list; }
    const platform::ImageList* GetImageList() const { return m_imageList; }
    // The font of every default cell.
    void SetFont(const platform::Font& font);
    platform::Font GetFont() const;
    // A system colour change: default colours follow the new ones.
    void OnSysColorChange();

    // --- switches -------------------------------------------------------------------------------
    void SetVirtualMode(bool on);
    bool GetVirtualMode() const { return m_virtualMode; }
    void SetEditable(bool on = true) { m_editable = on; }
    bool IsEditable() const { return m_editable; }
    void EnableDragAndDrop(bool on = true) { m_allowDragAndDrop = on; }
    bool IsDragAndDropEnabled() const { return m_allowDragAndDrop; }
    void SetListMode(bool on = true) { m_listMode = on; }
    bool GetListMode() const { return m_listMode; }
    void SetSingleRowSelection(bool on = true) { m_singleRowSelection = on; }
    bool GetSingleRowSelection() const { return m_singleRowSelection; }
    void SetSingleColSelection(bool on = true) { m_singleColSelection = on; }
    bool GetSingleColSelection() const { return m_singleColSelection; }
    void EnableSelection(bool on = true);
    bool IsSelectable() const { return m_enableSelection; }
    void SetFixedColumnSelection(bool on) { m_fixedColumnSelection = on; }
    void SetFixedRowSelection(bool on) { m_fixedRowSelection = on; }
    void SetHeaderSort(bool on = true) { m_sortOnClick = on; }
    bool GetHeaderSort() const { return m_sortOnClick; }
    void SetHandleTabKey(bool on = true) { m_handleTabKey = on; }
    void SetDoubleBuffering(bool on = true) { m_doubleBuffer = on; }
    void EnableTitleTips(bool on = true) { m_titleTips = on; }
    bool GetTitleTips() const { return m_titleTips; }
    void EnableHiddenColUnhide(bool on = true) { m_hiddenColUnhide = on; }
    void EnableHiddenRowUnhide(bool on = true) { m_hiddenRowUnhide = on; }
    void EnableColumnHide(bool on = true) { m_allowColHide = on; }
    void EnableRowHide(bool on = true) { m_allowRowHide = on; }
    void SetTrackFocusCell(bool on) { m_trackFocusCell = on; }
    bool GetTrackFocusCell() const { return m_trackFocusCell; }
    void SetFrameFocusCell(bool on) { m_frameFocus = on; }
    bool GetFrameFocusCell() const { return m_frameFocus; }
    void SetRowResize(bool on = true) { m_allowRowResize = on; }
    void SetColumnResize(bool on = true) { m_allowColumnResize = on; }
    void EnableWysiwygPrinting(bool on = true) { m_wysiwygPrinting = on; }
    bool GetWysiwygPrinting() const { return m_wysiwygPrinting; }
    void SetPrintColours(bool on) { m_printColours = on; }
    bool GetPrintColours() const { return m_printColours; }
    int32_t GetWheelLines() const { return m_wheelLines; }
    void SetWheelLines(int32_t lines) { m_wheelLines = lines; }

    // --- sorting -----------------------------------------------------------------------------------
    bool SortByColumn(int32_t col, bool ascending, uintptr_t data = 0);
    bool SortRows(GridCompareFunc compare, int32_t col, bool ascending, uintptr_t data = 0);
    void SetCompareFunction(GridCompareFunc compare) { m_compare = compare; }
    void SetSortColumn(int32_t col);
    int32_t GetSortColumn() const { return m_sortColumn; }
    void SetSortAscending(bool on) { m_ascending = on; }
    bool GetSortAscending() const { return m_ascending; }
    // Multibyte-aware text order; 0 when a cell is missing.
    static int CompareText(const CGridCellBase* cell1, const CGridCellBase* cell2, uintptr_t data);

    // --- selection and focus ---------------------------------------------------------------------
    CCellID SetFocusCell(int32_t row, int32_t col);
    CCellID SetFocusCell(CCellID cell) { return SetFocusCell(cell.row, cell.col); }
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    void SetSelectedRange(int32_t minRow, int32_t minCol, int32_t maxRow, int32_t maxCol, bool forceRepaint = false,
                          bool select = true);
    void SetSelectedRange(const CELL_RANGE& r, bool forceRepaint = false, bool select = true)
    {
        SetSelectedRange(r.minRow, r.minCol, r.maxRow, r.maxCol, forceRepaint, select);
    }
    void SelectAllCells();
    void SelectColumns(CCellID cell, bool forceRepaint = false, bool select = true);
    void SelectRows(CCellID cell, bool forceRepaint = false, bool select = true);
    void SelectCells(CCellID cell, bool forceRepaint = false, bool select = true);
    void ClearSelection();
    // Deselects everything and keeps the focus cell.
    void ResetSelectedRange();
    CELL_RANGE GetSelectedCellRange() const;
    int32_t GetSelectedCount() const { return static_cast<int32_t>(m_selectedCellMap.size()); }
    bool IsCellSelected(int32_t row, int32_t col) const;
    bool IsCellEditable(int32_t row, int32_t col) const;
    bool IsItemEditing(int32_t row, int32_t col) const;
    void SetModified(bool modified = true, int32_t row = -1, int32_t col = -1);
    bool GetModified(int32_t row = -1, int32_t col = -1) const;
    // The mouse mode (0 none, 1..12 as below); for tests and derived grids.
    int32_t GetMouseMode() const { return m_mouseMode; }

    // --- virtual operations ------------------------------------------------------------------------
    virtual void ClearSelectionText();
    virtual std::unique_ptr<CGridDataSource> MakeSelectionDataSource();
    virtual bool PasteFromDataObject(CCellID cell, std::string_view text, bool selectPasted);
    virtual void StartSelectionDrag();
    virtual uint32_t OnDragEnter(std::string_view text, uint32_t keyState, platform::Point point);
    virtual uint32_t OnDragOver(std::string_view text, uint32_t keyState, platform::Point point);
    virtual void OnDragLeave() override;
    virtual bool OnDrop(std::string_view text, uint32_t effect, platform::Point point);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    virtual void OnBeginPrinting(platform::DrawContext* dc, platform::PrintInfo* info);
    virtual void OnPrint(platform::DrawContext* dc, platform::PrintInfo* info);
    virtual void OnEndPrinting(platform::DrawContext* dc, platform::PrintInfo* info);
    virtual void PrintCellBand(int32_t firstCol, int32_t endCol, int32_t row, platform::Rect& rect,
                               platform::DrawContext* dc, bool& first);
    virtual void PrintHeadingRows(platform::DrawContext* dc, platform::PrintInfo* info);
    virtual void PrintHeader(platform::DrawContext* dc, platform::PrintInfo* info);
    virtual void PrintFooter(platform::DrawContext* dc, platform::PrintInfo* info);
    virtual void PrintHeadingColumns(platform::DrawContext* dc, platform::PrintInfo* info);
    // The focus cell drawn into a bitmap; hotSpot receives its size.
    virtual platform::Bitmap MakeDragImage(platform::Point* hotSpot);
    virtual void HandleFixedColumnClick(CCellID cell);
    virtual void HandleFixedRowClick(CCellID cell);
    virtual void BeginCellEdit(int32_t row, int32_t col, platform::Point point, uint32_t ch);
    virtual void FinishCellEdit(int32_t row, int32_t col, std::string_view text);
    virtual bool ValidateCellEdit(int32_t row, int32_t col, std::string_view text);
    virtual void StopEditing();

    // --- printing -------------------------------------------------------------------------------------
    // Margins in lines and characters; a negative value keeps the old one.
    void SetPrintMargins(int32_t header, int32_t footer, int32_t left, int32_t right, int32_t top, int32_t bottom,
                         int32_t gap);
    // The page count the last OnBeginPrinting found.
    int32_t GetPageCount() const { return m_nPageCount; }
    // Prints every page through the platform's printing (a PDF with setup.pdfPath).
    bool Print(const platform::PrinterSetup& setup, std::string* error = nullptr);
    // Pages fromPage..toPage drawn into images of the setup's printable area.
    std::vector<platform::Bitmap> RenderPrintPages(const platform::PrinterSetup& setup, int32_t fromPage = 1,
                                                   int32_t toPage = INT32_MAX);
    // The number of pages the grid prints on the setup's paper.
    int32_t CountPrintPages(const platform::PrinterSetup& setup);

    // --- commands (by the frame's standard edit ids) ----------------------------------------------
    static constexpr uint32_t ID_EDIT_COPY = 0xE122;
    static constexpr uint32_t ID_EDIT_CUT = 0xE123;
    static constexpr uint32_t ID_EDIT_PASTE = 0xE125;
    static constexpr uint32_t ID_EDIT_SELECT_ALL = 0xE12A;

    // --- what editors and the drop target call ------------------------------------------------------
    // An in-place editor reports the end of its edit (GVN_ENDLABELEDIT with
    // the text and last key); keyFlags are the modifiers held with that key.
    virtual intptr_t OnEditorNotify(GRID_NMHDR& hdr, uint32_t keyFlags = 0);
    // The grid takes the editor; it is deleted after its edit ends.
    void AdoptEditor(std::unique_ptr<CGridEditor> editor);
    void RetireEditor(CGridEditor* editor);
    CTitleTip* GetTitleTip() const { return m_titleTip.get(); }
    CGridDropTarget* GetDropTarget() const { return m_dropTarget.get(); }
    // Runs the drag of the selection's text; the effect the drop reported.
    virtual uint32_t DoDragDrop(std::string_view text);

    // Sends a notification to the owner; its answer (0 without one).
    intptr_t SendMessageToParent(int32_t row, int32_t col, int32_t code);
    intptr_t SendDisplayRequestToParent(GRID_DISPINFO& info);
    intptr_t SendCacheHintToParent(const CELL_RANGE& range);

    // Mouse modes.
    static constexpr int32_t MOUSE_NOTHING = 0;
    static constexpr int32_t MOUSE_SELECT_ALL = 1;
    static constexpr int32_t MOUSE_SELECT_COL = 2;
    static constexpr int32_t MOUSE_SELECT_ROW = 3;
    static constexpr int32_t MOUSE_SELECT_CELLS = 4;
    static constexpr int32_t MOUSE_OVER_ROW_DIVIDE = 6;
    static constexpr int32_t MOUSE_SIZING_ROW = 7;
    static constexpr int32_t MOUSE_OVER_COL_DIVIDE = 8;
    static constexpr int32_t MOUSE_SIZING_COL = 9;
    static constexpr int32_t MOUSE_PREPARE_EDIT = 10;
    static constexpr int32_t MOUSE_PREPARE_DRAG = 11;
    static constexpr int32_t MOUSE_DRAGGING = 12;
    static constexpr uintptr_t kAutoScrollTimer = 513;

protected:
    // --- window handlers ---------------------------------------------------------------------------------
    bool OnEraseBackground(platform::DrawContext& dc) override { return true; }
    void OnPaint(platform::DrawContext& dc) override;
    void OnSize(int cx, int cy) override;
    void OnHScroll(int code, int pos) override;
    void OnVScroll(int code, int pos) override;
    bool OnMouseWheel(uint32_t flags, int delta, platform::Point pt) override;
    void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) override;
    void OnLButtonDown(uint32_t flags, platform::Point pt) override;
    void OnLButtonUp(uint32_t flags, platform::Point pt) override;
    void OnLButtonDblClk(uint32_t flags, platform::Point pt) override;
    void OnRButtonUp(uint32_t flags, platform::Point pt) override;
    void OnMouseMove(uint32_t flags, platform::Point pt) override;
    bool OnSetCursor(platform::Point pt) override;
    void OnCaptureChanged() override;
    void OnTimer(uintptr_t id) override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroy() override;
    uint32_t OnDragEnter(std::string_view text, platform::Point pt) override;
    uint32_t OnDragOver(std::string_view text, platform::Point pt) override;
    bool OnDrop(std::string_view text, platform::Point pt, uint32_t effect) override;

    // The key table; keyFlags: MK_SHIFT, MK_CONTROL.
    void HandleKeyDown(uint32_t vk, uint32_t keyFlags);
    // Sets a text as an edit would: refused for a non-editable cell or a
    // vetoed begin; validated and reported like a finished edit.
    bool SetItemTextAsEdit(int32_t row, int32_t col, std::string_view text);
    void SelectByMouseMode(CCellID cell);
    void DrawTrackLine(int32_t pos, bool vertical);
    bool MouseOverRowResizeArea(platform::Point p) const;
    bool MouseOverColumnResizeArea(platform::Point p) const;

    // Row store access for derived grids.
    std::vector<std::unique_ptr<CGridCellBase>>* Row(int32_t row);

private:
    using RowCells = std::vector<std::unique_ptr<CGridCellBase>>;
    static uint64_t CellKey(int32_t row, int32_t col)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(col)) << 32) | static_cast<uint32_t>(row);
    }
    void EraseBkgnd(platform::DrawContext& dc);
    void InvalidateTopLeftCache() { m_idTopLeftCell = CCellID(); }
    bool SortRowsRange(GridCompareFunc compare, int32_t col, bool ascending, uintptr_t data, int32_t low,
                       int32_t high);
    void SwapRows(int32_t a, int32_t b);
    void RedrawHeadingsOf(CCellID cell, CCellID old);
    void ScrollLines(int bar, int code, int times);
    int32_t NextVisibleRow(int32_t row, int step, int32_t minRow) const;
    int32_t NextVisibleCol(int32_t col, int step, int32_t minCol) const;
    void BeginResize(platform::Point pt, bool column);
    std::string LineOfRange(const CELL_RANGE& range, int32_t row) const;
    void PrintGridLines(platform::DrawContext* dc, const platform::Rect& rc, int32_t row, int32_t col, bool firstRow,
                        bool firstCol);
    platform::Font PrinterFont(int32_t weight) const;
    void PrintPageLoop(platform::DrawContext& dc, platform::PrintInfo& info, bool& begun);

    CGridOwner* m_owner = nullptr;
    platform::Dialog* m_parent = nullptr;
    int32_t m_id = 0;

    // Colours.
    platform::COLORREF m_crGridBkColour;
    platform::COLORREF m_crGridLineColour = 0xC0C0C0;
    platform::COLORREF m_crWindowText, m_crWindowColour, m_cr3DFace, m_crShadow;
    platform::COLORREF m_crTTipBackClr = CLR_DEFAULT;
    platform::COLORREF m_crTTipTextClr = CLR_DEFAULT;

    // Switches.
    bool m_virtualMode = false;
    bool m_editable = true;
    bool m_allowDragAndDrop = false;
    bool m_listMode = false;
    bool m_singleRowSelection = false;
    bool m_singleColSelection = false;
    bool m_allowDraw = true;
    bool m_enableSelection = true;
    bool m_fixedColumnSelection = true;
    bool m_fixedRowSelection = true;
    bool m_sortOnClick = false;
    bool m_handleTabKey = true;
    bool m_doubleBuffer = true;
    bool m_titleTips = true;
    bool m_hiddenColUnhide = true;
    bool m_hiddenRowUnhide = true;
    bool m_allowColHide = true;
    bool m_allowRowHide = true;
    bool m_trackFocusCell = true;
    bool m_frameFocus = true;
    bool m_allowRowResize = true;
    bool m_allowColumnResize = true;
    bool m_printColours = true;
    bool m_wysiwygPrinting = false;
    bool m_ascending = true;
    bool m_modified = false;

    int32_t m_gridLines = GVL_BOTH;
    uint32_t m_autoSizeStyle = GVS_BOTH;

    // Counts and sizes.
    int32_t m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    std::vector<uint32_t> m_rowHeights, m_colWidths;
    int32_t m_nVScrollMax = 0, m_nHScrollMax = 0;
    uint32_t m_barState = 0;

    const GridCellClass* m_cellClass;
    CGridDefaultCell m_cellDefault, m_cellFixedColDef, m_cellFixedRowDef, m_cellFixedRowColDef;
    std::vector<RowCells> m_rowData;
    mutable std::unique_ptr<CGridCellBase> m_virtualCells[4];
    mutable unsigned m_virtualNext = 0;
    const platform::ImageList* m_imageList = nullptr;

    // Cells.
    CCellID m_LeftClickDownCell, m_SelectionStartCell, m_idCurrentCell;
    mutable CCellID m_idTopLeftCell;
    CCellID m_LastDragOverCell;

    // Mouse.
    int32_t m_mouseMode = MOUSE_NOTHING;
    bool m_lButtonDown = false;
    platform::Point m_LeftClickDownPoint, m_LastMousePoint;
    uint32_t m_lastMouseFlags = 0;
    uint32_t m_timerPeriod = 25;
    int32_t m_resizeCaptureRange = 3;
    int32_t m_wheelLines = 3;
    int32_t m_trackLine = -1; // the resize line drawn now (x or y), -1 none
    bool m_inKeyFromEditor = false;

    // Selection.
    std::unordered_map<uint64_t, CCellID> m_selectedCellMap, m_prevSelectedCellMap;

    // Companions.
    std::unique_ptr<CTitleTip> m_titleTip;
    std::unique_ptr<CGridDropTarget> m_dropTarget;
    std::vector<std::unique_ptr<CGridEditor>> m_editors;
    std::vector<std::unique_ptr<CGridEditor>> m_retiredEditors;

    // Sorting.
    int32_t m_sortColumn = -1;
    GridCompareFunc m_compare = nullptr;

    // Printing.
    int32_t m_nHeaderHeight = 2, m_nFooterHeight = 2, m_nLeftMargin = 4, m_nRightMargin = 4;
    int32_t m_nTopMargin = 1, m_nBottomMargin = 1, m_nGap = 1;
    bool m_hasPrinterFont = false;
    bool m_printFirstRow = false; // the first row of a printed block draws its top line
    platform::Size m_CharSize, m_PaperSize, m_LogicalPageSize;
    int32_t m_nPageWidth = 0, m_nPageHeight = 0, m_nPageCount = 0, m_nPagesWide = 1;
    int32_t m_nCurrPrintRow = 0, m_nCurrPrintCol = 0;
};
