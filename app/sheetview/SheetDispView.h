#pragma once
// CSheetDispView: what the acquisition view and the analysis view share. It
// keeps the off-screen picture of the window, the sheet colours of the INI
// file and the scaled output of printing and of the clipboard copy; its paint
// draws the active layout in a fixed order (background, pictures, sheets,
// report, selection frame, window furniture) into the picture, each object in
// stacking order, and copies the picture to the window in one go. The views
// add what differs: how their sheets are drawn from their data, their
// furniture, the printed page, and when the pass may draw at all.

#include "app/shell/MainFrame.h"
#include "app/shell/TreeRecord.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Command.h"
#include "platform/ui/GdiTypes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CSheetDrawInfo;
class CTreeData;
struct LibrarySheetContext;
class SheetViewDocument;
namespace platform { class DrawRecorder; }

class CSheetDispView : public platform::View, public ShellViewInfo {
public:
    // Sheet frame-strip colours (COLORREF) by kind.
    static constexpr platform::COLORREF kYtColour = 0xA08080;
    static constexpr platform::COLORREF kXyColour = 0x80A080;
    static constexpr platform::COLORREF kDigitalColour = 0x8080A0;
    static constexpr platform::COLORREF kBarColour = 0x80A0A0;
    static constexpr platform::COLORREF kLibraryColour = 0xA0A080; // FFT graph and map sheets
    static constexpr platform::COLORREF kAlarmBackground = 0x0040FF;
    static constexpr platform::COLORREF kTitleBarColour = 0x404040;
    // The clipboard copy's size and scale.
    static constexpr int kCopyWidth = 1600;
    static constexpr int kCopyHeight = 1200;
    static constexpr double kCopyScale = 1.8;
    // Stacking orders from this value on are never drawn.
    static constexpr int32_t kHiddenOrder = CTreeRecord::kHiddenDrawOrder;

    // sheetBack: the sheet background when the INI file sets none.
    explicit CSheetDispView(platform::COLORREF sheetBack);
    ~CSheetDispView() override;

    virtual SheetViewDocument* SheetDocument() const = 0;

    // ---- window, colours, scaled output ---------------------------------------
    // The colours and title options of the INI file at iniPath (sections
    // SHEETBACKCOLOR, GRIDCOL, YTSHEETTITLEINFO, ANASHEETTITLEINFO).
    void ReadColourSettings(const std::string& iniPath);
    // Output size, origin and scale for dc: the screen at its size (or the
    // clipboard copy's), a printer by the view's printed area. Returns the
    // scaled-output flag.
    int SetUpScaledOutput(platform::DrawContext& dc);
    // The next paint renders the clipboard copy instead of the window.
    void RequestCopy() { m_bCopyRequest = 1; }
    bool IsCopyRequested() const { return m_bCopyRequest != 0; }

    // ---- selection ---------------------------------------------------------------
    // object's pixel rectangle for the output into rect; object itself when it
    // is the selected node, its selected child, else null.
    CTreeData* GetSelectedPart(CTreeData& object, platform::Rect* rect = nullptr);
    // The document's selected node changed to node.
    virtual void OnSelectNode(CTreeData* node);
    // Design mode: the tracker's rectangle back into the selected object's layout.
    void SyncSelectionLayout();
    // A node and its subtree are about to be deleted: the view lets go of them.
    void ForgetNode(const CTreeData& gone);

    // ---- refresh ---------------------------------------------------------------
    // The first checked layout of the window becomes the active one; true when
    // it changed (or force). With no window root nothing changes.
    bool FollowActiveLayout(bool force);
    // The alarm group over the document's devices with the clock text: true
    // when the view must be redrawn (an active alarm blinks, a cleared one goes).
    bool RunAlarmCheck(const std::string& timeText);

    // ---- drawing ---------------------------------------------------------------
    void OnDraw(platform::DrawContext& dc) override;
    bool OnEraseBackground(platform::DrawContext&) override { return true; }
    // Draws the children of group in stacking order and numbers them 0 .. n-1.
    void DrawObjectGroup(CTreeData& group, platform::DrawContext& dc);
    // Frames and draws one object of the active layout.
    void SetUpSheetDrawInfo(CTreeData& node, platform::DrawContext& dc);
    void DrawCameraObject(CTreeData& node, platform::DrawContext& dc);
    // The furniture after the objects; this one is the selector strip.
    virtual void DrawWindowFurniture(CTreeData& layout, platform::DrawContext& dc);
    // What an FFT graph or map sheet's library is handed to draw node in
    // rect (the sheet less its frame strips) on dc.
    LibrarySheetContext LibraryContextOf(CTreeData& node, const platform::Rect& rect, platform::DrawContext& dc) const;

    // ---- what the drawing Parts and tests read ------------------------------------
    int OutputWidth() const { return m_nOutWidth; }
    int OutputHeight() const { return m_nOutHeight; }
    platform::Point OutputOrigin() const { return {m_nOutX, m_nOutY}; }
    int IsScaledOutput() const { return m_bScaled; }
    double OutputScale() const { return m_dScale; }
    // The integer part of the output scale, at least 1: line widths and rings.
    int ScaleUnit() const;
    int SmallFontHeight() const { return m_nSmallFont; }
    int LargeFontHeight() const { return m_nLargeFont; }
    platform::COLORREF SheetBackColour() const { return m_crSheetBack; }
    platform::COLORREF GridColour() const { return m_crGrid; }
    int AnalysisTitleInfo() const { return m_bAnaTitleInfo; }
    int YtTitleInfo() const { return m_bYtTitleInfo; }
    CTreeData* CurrentGroup() const { return m_pCurrentGroup; }
    const platform::Rect& SelectorBox() const { return m_rcSelector; }
    // The off-screen picture as last drawn.
    const platform::Bitmap& Picture() const { return m_picture; }
    // Told of every stroke and text the paint puts into the picture (null: none).
    void SetDrawRecorder(platform::DrawRecorder* recorder) { m_recorder = recorder; }
    void SetReselectPending() { m_bReselectPending = 1; }
    CTreeData* CurrentMainObject() const { return m_pCurrentMainObject; }
    CTreeData* RememberedObject() const { return m_pRememberedObject; }
    // The object the sheet-mode commands act on (set without a selection update).
    void SetRememberedObject(CTreeData* node) { m_pRememberedObject = node; }

    // The last screen picture of the active view (4 bytes per pixel, B G R X),
    // for the layout preview of the display settings.
    static const std::vector<uint8_t>& LayoutPreview(int& width, int& height);

    // ---- context actions ------------------------------------------------------------
    // Scale modes of a channel entry's (first) axis.
    static constexpr int kScaleRange = 0;
    static constexpr int kScaleAuto = 1;
    static constexpr int kScalePreset = 2;
    // The object the context commands act on: the one under the point where
    // the context menu opened.
    void SetContextPoint(platform::Point p) { m_ptContext = p; }
    platform::Point ContextPoint() const { return m_ptContext; }
    CTreeData* ObjectAt(platform::Point p) const;
    // "Auto", "Range", "Preset value" on the object under the context point.
    void OnScaleMode(int mode);
    void OnUpdateScaleMode(platform::CommandUi& ui, int mode);
    // "Delete" (and the Delete key): the document deletes its selected object.
    virtual void OnDeleteObject();
    void OnUpdateDeleteObject(platform::CommandUi& ui);
    void OnUpdateDelete(platform::CommandUi& ui);
    // A run-time item of the selector or channel submenus (first + index).
    void OnMenuItemRange(uint32_t id);
    // "CH01" .. "CH99", then "CH100" .., first + index as commands; checked: the item checked (-1 none).
    static platform::Menu ChannelMenu(int count, int checked);
    // Outside design mode, a picked channel (not an X-Y one) or a press on
    // the selector strip turns the item at position into the "Change
    // channels" submenu of count channels, the current one checked.
    void AddChannelSubmenu(platform::Menu& menu, uint32_t position, int count) const;
    // The entry shows channel (from 0; negative: none) of its device; its name
    // becomes the channel's label.
    void SetChannelOfNode(CTreeData& node, int channel);
    // "No<d+1>:CH<c+1>", or "Calculation:CH<c+1>" for the calculation channels
    // (device index = device count); no channel part for a negative channel.
    static std::string ChannelChangeLabel(int device, int channel, int deviceCount);
    // The remembered object's channel (from 0) when it is a channel entry, else -1.
    int GetCurrentChannel() const override;
    // "Data display settings": the decimal-places dialog; on OK the devices'
    // channels and the calculation channels of the window show values with
    // the places chosen, and the view is drawn again.
    bool RunDecimalPointDialog() override;
    int SelectorIndex() const { return m_nSelectorIndex; }
    bool IsSelectorBoxHit() const { return m_bSelectorBox != 0; }
    CTreeData* ContextObject() const { return m_pContextObject; }
    // Every pointer the view keeps into the subtree of top (top included) is
    // let go: the subtree is about to be deleted.
    virtual void ForgetSubtree(const CTreeData* top);

    // ---- labels of the selected sheet -------------------------------------------------
    // Where the texts of a channel entry stand as the view draws them: its
    // name line (X-Y: the first of its two axis lines), the height of a line,
    // and the points and placement codes of its scale values (Y-T: upper and
    // lower end; X-Y: the Y axis's upper and lower, the X axis's lower and upper).
    struct TextPlaces {
        platform::Point name;
        int lineHeight = 0;
        platform::Point upper, lower, xLower, xUpper;
        int upperCode = 0, lowerCode = 3, xLowerCode = 0, xUpperCode = 2;
    };
    // The places the last paint kept for entry, else the ones its stored band and plot give.
    virtual bool TextPlacesOf(const CTreeData& entry, TextPlaces& out) const;
    // The drawing keeps where it put an entry's texts on the screen (each paint anew).
    void KeepTextPlaces(const CTreeData& entry, const TextPlaces& places)
    {
        if (!m_bScaled)
            m_textPlaces[&entry] = places;
    }
    // The rectangles of a Y-T entry's name label and scale values; empty
    // (all zero) when its channel cannot be shown.
    platform::Rect GetNameLabelRect(const CTreeData& entry) const;
    platform::Rect GetUpperValueRect(const CTreeData& entry) const;
    platform::Rect GetLowerValueRect(const CTreeData& entry) const;
    // X-Y entry: axis name line n (0 the first text, 1 the second) and its
    // scale values: Bottom the X axis's lower, Left its upper, Right the Y
    // axis's lower, Top its upper end.
    platform::Rect GetAxisLabelRect(const CTreeData& entry, int n) const;
    platform::Rect GetXYValueRectBottom(const CTreeData& entry) const;
    platform::Rect GetXYValueRectLeft(const CTreeData& entry) const;
    platform::Rect GetXYValueRectRight(const CTreeData& entry) const;
    platform::Rect GetXYValueRectTop(const CTreeData& entry) const;
    // The scale value shown (4 decimals) and its code: first axis upper 1,
    // lower 2; second axis upper 3, lower 4.
    std::string GetScaleValueText(const CTreeData& entry, bool upper, bool firstAxis, int* code = nullptr) const;
    // The selected Y-T entry's labels at p: 0 none, 1 a name, 4 a lower and
    // 5 an upper value; the row (checked entries from the selected one) and
    // the entry hit are kept.
    int HitTestChannelLabels(platform::Point p);
    // The selected X-Y entry's labels at p: 0 none, 1 an axis name (row and
    // axis kept), 2 to 5 the values of Bottom, Left, Right and Top.
    int HitTestXYLabels(platform::Point p);
    int HitLabelRow() const { return m_nHitLabelRow; }
    int HitLabelAxis() const { return m_nHitLabelAxis; }
    CTreeData* HitLabelEntry() const { return m_pHitLabelEntry; }
    static bool PtInRectInclusive(int x, int y, const platform::Rect& r);

    // ---- mouse ------------------------------------------------------------------------
    void OnLButtonDown(uint32_t flags, platform::Point pt) override;
    void OnLButtonDblClk(uint32_t flags, platform::Point pt) override;
    void OnRButtonDown(uint32_t flags, platform::Point pt) override;
    void OnMouseMove(uint32_t flags, platform::Point pt) override;
    bool OnSetCursor(platform::Point pt) override;
    void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    // 0 no right press, 1 pressed, 2 dragged more than 2 pixels.
    int RightDragState() const { return m_nRightDrag; }
    CTreeData* LastSheetObject() const { return m_pLastSheetObject; }

protected:
    // ---- what the views add -----------------------------------------------------
    // The window's background (the alarm colour blinks over it).
    virtual platform::COLORREF BackgroundColour() const = 0;
    // Before anything is drawn; false ends the pass after the background fill.
    virtual bool BeginPass(platform::DrawContext& /*dc*/) { return true; }
    // A printed page: output origin, size and scale into the members.
    virtual void ComputePrintedArea(const platform::DrawContext& dc);
    // A printed page before the objects: its outline (and header); then the
    // viewport moves to the output origin.
    virtual void DrawPrintedPageFrame(platform::DrawContext& dc);
    // Whether the pass may draw the objects now (data still arriving: not).
    virtual bool IsReadyToDraw() { return true; }
    // The sheet group; a view whose sheets read data shared with a thread
    // holds its lock around this.
    virtual void DrawSheetGroup(CTreeData& group, platform::DrawContext& dc) { DrawObjectGroup(group, dc); }
    // A Y-T, X-Y, digital or bar sheet inside its frame.
    virtual void DrawSheet(CTreeData& sheet, platform::DrawContext& dc) = 0;
    // After a group was drawn with a reselect pending: picks the object to select.
    virtual void Reselect(CTreeData* lastDrawn);
    // The FFT graph's analysis position; false: the analysis is not asked.
    virtual bool FftPosition(int64_t& position) const;
    // The map sheet's display mode and range.
    virtual void FillSheetRange(CSheetDrawInfo& info) const;
    // The drawing context of a map sheet (tests record what is set).
    virtual std::unique_ptr<CSheetDrawInfo> NewSheetDrawInfo() const;
    // Whether the furniture is printed.
    virtual bool PrintsFurniture() const;
    // The sample whose image camera objects show.
    virtual int64_t CameraImagePosition() const { return 0; }
    // Whether this view is the active view of the main window (its picture
    // then feeds the layout preview).
    virtual bool IsMainActiveView() const;

    // The printed area's outline, as wide as the integer part of the scale.
    void DrawPrintedOutline(platform::DrawContext& dc) const;

    // ---- what the views add to the mouse and the labels ------------------------------------
    // Whether channel c (from 0) of device d (the device count: the
    // calculation channels) can be shown, so that its labels are there.
    virtual bool IsChannelDisplayable(int d, int c) const;
    // The scale value an editor starts from and what an entered value does
    // (firstAxis false: an X-Y entry's X axis): here the preset pair of a
    // channel in "Auto" or "Preset value", the channel's range in "Range";
    // the entered end goes into the preset pair and the axis to "Preset value".
    virtual double ScaleValueShown(const CTreeData& entry, bool upper, bool firstAxis) const;
    virtual void ApplyScaleValue(CTreeData& entry, bool upper, bool firstAxis, double value);
    // The in-place editor at a screen point; true with the text the user
    // kept. Tests replace it.
    virtual bool RunLabelEditor(std::string& text, platform::Point screen);
    // Label edits of a selected Y-T or X-Y entry clicked at p outside design
    // mode (clicked: the object under p).
    virtual void EditYtLabel(platform::Point p, CTreeData* clicked);
    virtual void EditXyLabel(platform::Point p, CTreeData* clicked);
    // A left press on a selected node of another kind outside design mode.
    virtual void EditOtherLabel(platform::Point /*p*/, CTreeData* /*selected*/) {}
    // Design mode: the tracker follows the mouse from p; true when the object
    // moved or changed size (a click that moved nothing changes nothing).
    virtual bool TrackSelection(platform::Point p);
    // The layout the mouse works on: the document's active layout.
    CTreeData* ActiveLayout() const;

    // The printed area of the page: L, T, W, H and margin m.
    platform::Rect m_rcPrinted;
    int m_nPrintMargin = 0;

    int m_nOutWidth = 0;
    int m_nOutHeight = 0;
    int m_nOutX = 0;
    int m_nOutY = 0;
    int m_bScaled = 0;
    double m_dScale = 1.0;
    int m_bCopyRequest = 0;
    platform::COLORREF m_crSheetBack;
    platform::COLORREF m_crGrid = 0x606060;
    int m_bYtTitleInfo = 1;
    int m_bAnaTitleInfo = 1;
    int m_bAlarmShown = 0;
    uint16_t m_nAlarmSeqShown = 0;
    int m_nSmallFont = 10;
    int m_nLargeFont = 15;
    platform::Rect m_rcSelector;

private:
    void DrawSelectionFrame(CTreeData& part, platform::DrawContext& dc);
    void DrawPicture(CTreeData& node, const platform::Rect& rc, platform::DrawContext& dc);
    void DrawComment(CTreeData& node, const platform::Rect& rc, platform::DrawContext& dc);
    void DrawFftSheet(CTreeData& node, platform::Rect rc, int border, platform::DrawContext& dc);
    void DrawMapSheet(CTreeData& node, platform::Rect rc, int border, platform::DrawContext& dc);
    void OutputPicture(platform::DrawContext& dc);

    platform::Bitmap m_picture;
    CTreeData* m_pCurrentGroup = nullptr;
    int m_bReselectPending = 0;
    CTreeData* m_pCurrentMainObject = nullptr;
    CTreeData* m_pRememberedObject = nullptr;

protected:
    // Mouse and context state.
    platform::Point m_ptRButton;       // the last right press
    platform::Point m_ptContext;       // where the context menu opened
    platform::Point m_ptLastClick;     // the last left press
    int m_nRightDrag = 0;
    int m_bSelectorBox = 0;            // the last right press fell strictly inside the selector box
    int m_nSelectorIndex = 1;          // 1-based item of the selector last chosen
    CTreeData* m_pContextObject = nullptr;
    CTreeData* m_pLastSheetObject = nullptr;
    CTreeData* m_pHitLabelEntry = nullptr;
    int m_nHitLabelRow = 0;
    int m_nHitLabelAxis = 0;
    // Where the last paint put the texts of the entries it drew.
    std::unordered_map<const CTreeData*, TextPlaces> m_textPlaces;
    platform::DrawRecorder* m_recorder = nullptr;

    // The tracker's handles for a selected part: a line's ends, a comment's
    // sides, a camera picture's corners, else all.
    static int TrackerModeOf(const CTreeData& part);

private:
    void RegisterContextCommands();
    int ScaleModeOf(const CTreeData& node) const;
    platform::Rect TextRect(platform::Point at, int code, const std::string& text, int lineHeight) const;
    platform::Rect ValueRect(const CTreeData& entry, bool upper, bool firstAxis) const;
    CTreeData* SelectedEntryOf(int32_t kind) const;
    // Runs the editor under the label at with text; apply takes what the user kept. The
    // clicked object is selected again either way.
    void EditLabel(const platform::Rect& at, std::string text, const std::function<void(const std::string&)>& apply,
                   CTreeData* clicked);
    bool IsXyEntryDisplayable(const CTreeData& entry) const;
};
