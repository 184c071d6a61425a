#pragma once
// CAnalyseDispView: the view of an analysis window. It draws the window's
// layout like the acquisition view, from a recording instead of live data:
// the Y-T, X-Y, digital and bar sheets read the document's display-data
// caches at the shown range, the cursors of a Y-T sheet carry their read-outs
// and the interval statistics, the "Data display" mode shows a table of
// numbers, and the furniture is a thumbnail of the whole recording with the
// auto-run control. The sheets are drawn under the display-data lock that the
// caches' readers take per slice, so a paint never waits long for them.

#include "app/sheetview/SheetChannels.h"
#include "app/sheetview/SheetDispView.h"
#include "app/analysis/AnalyseChannel.h"
#include "app/analysis/AnalyseMouse.h"
#include "app/analysis/AnalyseZoomState.h"
#include "app/analysis/CursorReadouts.h"
#include "app/shell/ValueTexts.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CAnalyseDoc;
class CCalc;
class CDevice;
class CDisplayDevice;
class DispDevData;
class DlgZoom;
class SheetPainter;
struct AnalyseDisplayRange;
struct DEVICE_TIME;

class CAnalyseDispView : public CSheetDispView {
public:
    static constexpr platform::COLORREF kBackground = 0x80A080;
    static constexpr platform::COLORREF kNoDataBack = 0x00FFFF;

    // A channel entry of a sheet as the drawing reads it.
    using Channel = AnalyseChannel;
    // The maximum and minimum between the cursors (positions and values).
    using ReadoutRange = CursorRange;

    CAnalyseDispView();
    ~CAnalyseDispView() override;

    CAnalyseDoc* Doc() const;
    SheetViewDocument* SheetDocument() const override;

    void OnInitialUpdate() override;
    void OnPaint(platform::DrawContext& dc) override;
    void OnUpdate(platform::View* sender, intptr_t hint) override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool IsWavesDisplayOn() const override;

    // ---- sheets ----------------------------------------------------------------
    // One Y-T, X-Y, digital or bar sheet inside its frame.
    void DrawAnalysisSheet(CTreeData& sheet, platform::DrawContext& dc);
    // The channel entry's pair (d, c) as the drawing reads it.
    Channel ResolveChannel(int d, int c) const;
    Channel ResolveChannel(const CTreeData& entry) const;
    // A value with its read status, as the sheets show it.
    std::string FormatValue(const Channel& ch, double value, int status) const;
    // The time text of a sample with the window's time settings.
    std::string TimeText(int64_t sample) const;

    // The grid legend of a Y-T sheet's title bar.
    std::string GridLegend(const CTreeData& sheet) const;
    // The cursor positions of a sheet put in order (placed anew at a third
    // and two thirds of the shown range when asked to), with their offsets
    // inside the shown range. The positions stay on their samples when the
    // shown range moves away from them: only their drawing keeps to it.
    void NormaliseCursors(CTreeData& sheet) const;
    // Where a sheet's cursors A and B are drawn: on their samples, or at the
    // edge of the shown range they lie beyond.
    static std::pair<int64_t, int64_t> ShownCursors(const CTreeRecord& sheet, const AnalyseDisplayRange& shown);

    // ---- cursor read-outs of a Y-T sheet ------------------------------------------
    // Marks cursors a and b on the channel's trace within plot (high..low)
    // with the read-outs of options; finds the maximum and minimum between
    // them (or takes the stored positions) and returns them.
    ReadoutRange DrawCursorReadouts(platform::DrawContext& dc, const Channel& ch, uint32_t options, bool guides,
                                    int labelHeight, const platform::Rect& plot, double high, double low,
                                    int64_t a, int64_t b, bool storedExtremes = false, int64_t maxPos = 0,
                                    int64_t minPos = 0);
    // Statistic texts 8 to 15 over first..last as the statistics mask asks.
    void ComputeIntervalStatistics(const Channel& ch, const ReadoutRange& range, int64_t first, int64_t last);
    const std::string& StatText(int i) const { return m_readouts.StatText(i); }
    const std::string& CursorText(int i) const { return m_readouts.CursorText(i); }
    uint32_t StatMask() const { return m_readouts.StatMask(); }
    void SetStatistics(uint32_t mask, bool pending, bool requested)
    {
        m_readouts.SetStatistics(mask, pending, requested);
    }
    // The range a Y-T channel entry k of sheet is drawn over: the channel's
    // own range (stored back into the entry), the automatic range of the shown
    // data or the entry's fixed values, moved for "DIV display".
    void YtValueRange(const CTreeData& sheet, CTreeData& entry, const Channel& ch, int k, double& high,
                      double& low) const;

    // ---- the zoom window ------------------------------------------------------------
    DlgZoom* ZoomWindow() const { return m_pZoomWnd; }
    void SetZoomWindow(DlgZoom* zoom) { m_pZoomWnd = zoom; }
    AnalyseZoomState& ZoomState() { return m_zoom; }
    const AnalyseZoomState& ZoomState() const { return m_zoom; }
    // The zoom window has closed: forget it and its zoomed part, and redraw.
    void OnZoomWindowClosed();

    // ---- the data table --------------------------------------------------------------
    void DrawDataTable(platform::DrawContext& dc, const platform::Rect& area, CTreeData& sheet, int channels);
    // Row 0: the column number; column 0: (row - 1) x the interval; else the
    // value of the sheet's channel (column - 1) at sample (row - 2).
    double GetTableCell(int64_t row, int column) const;
    // What a value cell shows for channel ch at sample: its value with the
    // channel's decimals, its status, or a mark where the sample was lost in
    // a gap of the recording.
    std::string TableValueText(const Channel& ch, int64_t sample, bool lost) const;
    // Whether each of count samples from first of device d was measured
    // (empty, or shorter, where the device keeps no gaps).
    std::vector<uint8_t> MeasuredSamples(int d, int64_t first, int count) const;
    int TableRows() const { return m_tableRows; }
    int TableColumns() const { return m_tableColumns; }

    // ---- division texts and markers ------------------------------------------------------
    std::string FormatTimePerDivText(const CTreeData& sheet) const;
    void DrawTimePerDivText(platform::DrawContext& dc, int x, int y, int code, int height, const CTreeData& sheet);
    void DrawValuePerDivText(platform::DrawContext& dc, int x, int* y, int lineHeight, const CTreeData& sheet,
                             int channel, double computed, const std::string& unit);
    // Keeps the span and puts the zero line p percent above the bottom;
    // 1 when nothing applies, 0 otherwise.
    int ApplyZeroLinePercent(const CTreeData& sheet, int channel, double* upper, double* lower) const;
    // The time labels under the selected sheet's graph area, for hit tests.
    platform::Rect GetStartTimeLabelRect() const;
    platform::Rect GetEndTimeLabelRect() const;
    // One value of the display data: slot 0 a device's, slot 1 the calculation channels'.
    double ReadCachedRecordValue(int slot, int device, int channel, int64_t position) const;

    // ---- the document's current sheet and the refresh ----------------------------------
    // The sheet or sheet channel the view made current last; the document's
    // display commands act on it.
    CTreeData* CurrentSheet() const { return m_pCurrentSheet; }
    void SetCurrentSheet(CTreeData* node) { m_pCurrentSheet = node; }
    // After the document's current node changed (previous: the one left):
    // the current sheet follows a sheet or sheet channel, and the view redraws.
    void OnNodeChanged(CTreeData* previous);
    // A node and its subtree are about to be deleted: every reference goes.
    void ForgetNode(const CTreeData& gone);
    // The frame's tick (force 0; once more after a deletion): the active
    // layout, the auto-run control's tick, held scroll-bar parts and the
    // display request; the view redraws when any of them changed something.
    void PeriodicRefresh(int force);
    // Carries out the document's pending display request (3: the position
    // moves to the requested sample, the shown range follows); true when the
    // range or the position changed.
    bool ExecutePositionRequest();
    // The context menu's state the document's "Data display settings" reads.
    bool IsContextMenuOpen() const { return m_bContextMenu; }
    void SetContextMenuOpen(bool open) { m_bContextMenu = open; }
    CTreeData* ContextNode() const { return m_pContextNode; }
    void SetContextNode(CTreeData* node) { m_pContextNode = node; }
    // The positions the view's two scroll bars gave last.
    int64_t ScrollPosition64() const { return m_nScrollPos64; }
    int32_t ScrollPosition32() const { return m_nScrollPos32; }
    // The data table's first sample row and first channel column shown.
    int64_t TableFirstSample() const { return m_nTableFirst; }
    int TableFirstColumn() const { return m_nTableFirstColumn; }

    // ---- mouse: the scroll bars and the auto-run control take their part -------------
    void OnLButtonDown(uint32_t flags, platform::Point pt) override;
    void OnMouseMove(uint32_t flags, platform::Point pt) override;
    void OnLButtonUp(uint32_t flags, platform::Point pt) override;
    void OnLButtonDblClk(uint32_t flags, platform::Point pt) override;
    bool OnMouseWheel(uint32_t flags, int delta, platform::Point pt) override;
    // ---- mouse: zoom rectangle, right-drag ranges, cursors, strip and time labels ------
    void OnRButtonDown(uint32_t flags, platform::Point pt) override;
    void OnRButtonUp(uint32_t flags, platform::Point pt) override;
    bool OnSetCursor(platform::Point pt) override;
    // A right drag that ended over a Y-T sheet or the thumbnail strip asks
    // for its time range; true when it did (no context menu then).
    bool EndRightDrag(platform::Point pt);
    const AnalyseMouseState& MouseState() const { return m_mouse; }
    // The marker of an X-Y channel's read-out texts under the mouse: phase 1
    // (press) takes it with the left button, phase 0 (move) drags the one
    // taken or lets it go; true when p is on the marker or drags it.
    bool TrackSheetMarker(uint32_t flags, platform::Point p, CTreeData* entry, int phase);
    bool OnSheetMarker(const CTreeData& entry, platform::Point p) const;
    // The sample a shown-time text stands for (seconds, as the user types it).
    static int64_t TimeTextToPosition(const std::string& text, int64_t interval, int unit);
    // The start (or end) position a time typed at the time labels asks for, or -1 for none.
    int64_t RequestedTime(const std::string& text, bool start) const;

protected:
    void EditYtLabel(platform::Point p, CTreeData* clicked) override;
    void EditOtherLabel(platform::Point p, CTreeData* selected) override;
    void EditXyLabel(platform::Point p, CTreeData* clicked) override;
    // A channel in "Auto" shows, and keeps as the other end of a typed one,
    // the range of the data shown.
    double ScaleValueShown(const CTreeData& entry, bool upper, bool firstAxis) const override;
    void ApplyScaleValue(CTreeData& entry, bool upper, bool firstAxis, double value) override;

public:

    // ---- printing: one page inside the margins of the print settings -------------------
    bool OnPreparePrinting(platform::PrintInfo& info) override;
    void OnPrint(platform::DrawContext& dc, platform::PrintInfo& info) override;
    void OnFilePrint();
    void OnFilePrintPreview();
    // A print preview of this view is open (a second one is not started).
    bool IsPreviewBusy() const { return m_bPreview != 0; }

    // ---- furniture ----------------------------------------------------------------------
    void DrawWindowFurniture(CTreeData& layout, platform::DrawContext& dc) override;
    const platform::Rect& ThumbnailArea() const { return m_rcThumbnail; }
    // The printed area of a page (device pixels); empty: the page-fit 4:3 area.
    void SetPrintArea(const platform::Rect& area) { m_rcPrintArea = area; }

    // ---- selection, the context menus and their commands (AnalyseViewMenu.cpp) ----------
    // The selection frame as the acquisition view keeps it; selecting a Y-T
    // sheet whose cursors are shown opens its read-out dialog.
    void OnSelectNode(CTreeData* node) override;
    // A right release where the button went down opens the context menu.
    void OnContextMenu(platform::Point screen) override;
    // The context menu of the object under the right press: the edit menu of
    // a comment or line, else the window's menu with the sheet's read-out
    // marks and, outside design mode, the channel submenu.
    platform::Menu BuildContextMenu();
    // What a right release at up (client) without a drag prepares: the
    // object the commands act on and its menu.
    platform::Menu PrepareContextMenu(platform::Point up);
    void OnDeleteObject() override;
    void ForgetSubtree(const CTreeData* top) override;
    void OnCursorDisplay();
    void OnUpdateCursorDisplay(platform::CommandUi& ui);
    void OnStatisticsCalc();
    void OnUpdateStatisticsCalc(platform::CommandUi& ui);
    void OnEditObject();
    CTreeData* EditObject() const { return m_pEditObject; }
    bool IsPopupDone() const { return m_bPopupDone != 0; }
    // The next refresh redraws the view.
    void RequestRedraw() { m_bRedrawRequest = 1; }
    // The refresh's part: design-mode layout, a requested redraw and the
    // alarms at the shown position; true when the view must be redrawn.
    bool RefreshSelectionAndAlarms();

private:
    void RegisterMenuCommands();
    CTreeData* m_pEditObject = nullptr; // the comment or line the context menu edits
    int m_bPopupDone = 0;
    int m_bRedrawRequest = 0;

protected:
    platform::COLORREF BackgroundColour() const override { return kBackground; }
    bool BeginPass(platform::DrawContext& dc) override;
    void ComputePrintedArea(const platform::DrawContext& dc) override;
    void DrawPrintedPageFrame(platform::DrawContext& dc) override;
    bool IsReadyToDraw() override;
    void DrawSheetGroup(CTreeData& group, platform::DrawContext& dc) override;
    void DrawSheet(CTreeData& sheet, platform::DrawContext& dc) override { DrawAnalysisSheet(sheet, dc); }
    void Reselect(CTreeData* lastDrawn) override;
    bool FftPosition(int64_t& position) const override;
    void FillSheetRange(CSheetDrawInfo& info) const override;
    int64_t CameraImagePosition() const override;

private:
    struct SheetPass;

    void DrawYtSheet(SheetPass& pass);
    void DrawYtChannel(SheetPass& pass, CTreeData& entry, const platform::Rect& band, int k);
    void DrawWave(SheetPass& pass, const Channel& ch, const platform::Rect& plot, double high, double low,
                  platform::COLORREF colour);
    void DrawLogicLanes(SheetPass& pass, const Channel& ch, const platform::Rect& plot, platform::COLORREF colour);
    void DrawYtMarks(SheetPass& pass, CTreeData& entry, const Channel& ch, const platform::Rect& plot, double high,
                     double low, int labelHeight, bool firstChannel);
    void DrawYtTimeTexts(SheetPass& pass, const platform::Rect& plot, int height);
    void DrawZoomMark(SheetPass& pass, const platform::Rect& plot);
    void DrawDigitalOrBarSheet(SheetPass& pass);
    void DrawXySheet(SheetPass& pass);
    void DrawXyEntry(SheetPass& pass, CTreeData& entry, const platform::Rect& band, int k);
    // False when the strip has no thumbnail data yet (then no marks either).
    bool DrawThumbnailTrace(platform::DrawContext& dc, const platform::Rect& inner);
    // The times around the strip, laid out so that none covers another.
    void DrawStripTimes(platform::DrawContext& dc, const platform::Rect& inner, int f, bool marks);
    void PublishPageFit(const platform::DrawContext& dc);
    void DrawPrintHeader(platform::DrawContext& dc);
    void PollReaders();
    // ---- mouse (AnalyseViewMouse.cpp) ----
    // A press on a data table's bar shown; true when a bar took it.
    bool PressTableBars(uint32_t flags, platform::Point pt);
    bool PressStripTrackers(platform::Point pt);
    void PickInGraph(platform::Point p, CTreeData* clicked);
    bool EditTimeLabel(platform::Point p);
    bool EditFftLabel(platform::Point p, CTreeData& selected);
    // The display of the selected node's FFT graph sheet, or null.
    CDisplayDevice* SelectedFftDisplay() const;
    bool MoveFftCursor(uint32_t flags, platform::Point pt, CTreeData* object);
    void ResetZoomFactors();
    void EndZoomRectangle(platform::Point p);
    void ApplyStripDrag();
    void DrawMouseSelection(platform::DrawContext& dc, const CTreeData& sheet, const platform::Rect& plot, int k,
                            int transparency);
    void DrawStripSelection(platform::DrawContext& dc, const platform::Rect& strip);
    bool ShownRangeOf(const CTreeData& entry, bool firstAxis, double& high, double& low) const;
    AnalyseMouseState m_mouse;

    // The cursor read-outs and the interval statistics of the sheet being drawn.
    CursorReadouts m_readouts{*this};
    DlgZoom* m_pZoomWnd = nullptr;
    AnalyseZoomState m_zoom;

    int m_bPrinterMode = 0;
    int m_bDivDisplay = 0;
    int m_nLabelHeight = 0;
    platform::Rect m_rcThumbnail;
    platform::Rect m_rcPrintArea;
    platform::Rect m_rcSelectedGraph; // the graph area of the selected sheet (time label hit tests)
    int m_nTitleLine = 0;
    std::vector<int> m_tableChannels; // the data table's channel entries (their child indexes)
    int m_tableRows = 0;
    int m_tableColumns = 0;
    CTreeData* m_tableSheet = nullptr;
    // The table's first sample and column, and what they were taken from.
    int64_t m_nTableFirst = 0;
    int m_nTableFirstColumn = 0;
    int64_t m_nTableShownStart = -1;
    int64_t m_nTablePrevScroll64 = -1;
    int32_t m_nTablePrevScroll32 = -1;
    // The scroll bars' last positions; whether the last screen paint showed them.
    int64_t m_nScrollPos64 = 0;
    int32_t m_nScrollPos32 = 0;
    bool m_bBar64Shown = false;
    bool m_bBar32Shown = false;
    platform::Rect m_rcTable; // where the last screen paint drew a data table
    int m_nWheelDelta = 0;    // wheel turns below one notch, kept for the next

    CTreeData* m_pCurrentSheet = nullptr;
    CTreeData* m_pContextNode = nullptr;
    bool m_bContextMenu = false;
    int m_bPreview = 0;
};
