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
#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSheetDrawInfo;
class CTreeData;
struct LibrarySheetContext;
class SheetViewDocument;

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
    static constexpr int32_t kHiddenOrder = 1000000;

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
    void SetReselectPending() { m_bReselectPending = 1; }
    CTreeData* CurrentMainObject() const { return m_pCurrentMainObject; }
    CTreeData* RememberedObject() const { return m_pRememberedObject; }

    // The last screen picture of the active view (4 bytes per pixel, B G R X),
    // for the layout preview of the display settings.
    static const std::vector<uint8_t>& LayoutPreview(int& width, int& height);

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
};
