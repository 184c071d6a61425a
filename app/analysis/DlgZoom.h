#pragma once
// DlgZoom: the zoom window of an analysis window. The analysis view opens it
// on the part of a Y-T sheet that the user dragged a rectangle over; from then
// on the window keeps its own part of that sheet (scrolled with its scroll
// bars, zoomed further by dragging inside it), lets the user move the sheet's
// two cursors, and draws the sheet there itself, enlarged: the channels'
// traces from the display-data cache, grid, scale and time texts, trigger
// mark, cursors with their read-outs and the interval statistics, and the
// window's report comments and lines. Every repaint tells the view which
// part it shows, so the view can mark it; closing the window clears that.
//
// The window is created on the heap and deletes itself after it was closed.
// How the view opens, updates and closes it:
//   ShowZoomWindow(view, sheet, ZoomFromDrag(graph, first, second), target)
// opens the window (or re-targets the one open) with its caption; the view's
// refresh calls Refresh(), its cursor read-outs Repaint(); the close box or
// Escape calls the view's OnZoomWindowClosed, and the view's destructor
// closes a window still open.

#include "app/analysis/CursorReadouts.h"
#include "app/analysis/DlgZoomMath.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CAnalyseDispView;
class CAnalyseDoc;
class CTreeData;
class QObject;
namespace platform {
class DrawContext;
class DrawRecorder;
}

class DlgZoom : public platform::Window {
public:
    static constexpr int kTemplateId = 346;
    // The template's size: 351 x 225 dialog units of its 8-point font.
    static constexpr int kWidth = 527;
    static constexpr int kHeight = 366;
    // Dragging rubber band, as the view fills its zoom selection.
    static constexpr platform::COLORREF kRubberBand = 0x000080;

    // target: the view's selected channel (from 1 among the sheet's
    // children); the edges in sheet units and the factors of the part shown.
    DlgZoom(CAnalyseDoc* doc, int target, int64_t xStart, int64_t xEnd, double xFactor, int64_t yStart, int64_t yEnd,
            double yFactor, CAnalyseDispView* view);
    ~DlgZoom() override;

    // ---- what the view calls ------------------------------------------------------
    // Makes the window from its template (a resizable pop-up with scroll
    // bars over the view's main window, hidden until shown).
    bool Create();
    // Shows the window (show command 5) or hides it (0).
    void ShowWindow(int command);
    // The same values as the constructor: a new part of the sheet.
    void SetZoomRange(CAnalyseDoc* doc, int target, int64_t xStart, int64_t xEnd, double xFactor, int64_t yStart,
                      int64_t yEnd, double yFactor);
    void SetZoomTarget(CTreeData* sheet) { m_pTarget = sheet; }
    CTreeData* ZoomTarget() const { return m_pTarget; }
    // The view's refresh and its cursor read-outs: the picture is drawn anew
    // (the paint is posted, never run inside the caller's).
    void Refresh();
    void Repaint();
    // Its analysis window became the active one again (shown as it was) or
    // another window took its place (hidden: it stands over no other
    // window's sheets, as the Cursor View does not).
    void FollowWindow(bool active);
    // As the close box: tells the view, hides the window and deletes it
    // once the event that closed it has been handled.
    void OnCancel();
    // The view goes: the window forgets it and its document and closes.
    void DetachView();

    // ---- what the window keeps (tests read it) ------------------------------------------
    double HorizontalZoom() const { return m_hZoom; }
    double VerticalZoom() const { return m_vZoom; }
    int64_t HorizontalStart() const { return m_hStart; }
    int64_t HorizontalEnd() const { return m_hEnd; }
    int64_t VerticalStart() const { return m_vStart; }
    int64_t VerticalEnd() const { return m_vEnd; }
    int64_t HorizontalPos() const { return m_hPos; }
    int64_t VerticalPos() const { return m_vPos; }
    int MouseState() const { return m_nMouseState; }
    int GrabbedCursor() const { return m_nGrabbedCursor; }
    // The graph of the last drawn channel and that channel.
    const platform::Rect& GraphRect() const { return m_rcGraph; }
    CTreeData* LastChannel() const { return m_pLastChannel; }
    const ZoomMath::ZoomMapping& Mapping() const { return m_map; }
    const CursorReadouts& Readouts() const { return m_readouts; }
    // Draws the whole picture as a paint would and returns it; recorder
    // (tests) is told of every line, text and fill.
    platform::Bitmap RenderPicture(platform::DrawRecorder* recorder = nullptr);
    // The view's graph area of the zoomed sheet (report objects are placed by it).
    platform::Rect ViewGraphArea() const;

    // ---- handlers ------------------------------------------------------------------------
    void OnPaint(platform::DrawContext& dc) override;
    bool OnEraseBackground(platform::DrawContext&) override { return true; }
    void OnSize(int cx, int cy) override;
    void OnHScroll(int code, int pos) override;
    void OnVScroll(int code, int pos) override;
    void OnLButtonDown(uint32_t flags, platform::Point pt) override;
    void OnMouseMove(uint32_t flags, platform::Point pt) override;
    void OnLButtonUp(uint32_t flags, platform::Point pt) override;
    void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    bool OnSetCursor(platform::Point pt) override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    // Posted by a paint that changed the sheet's grid steps: the sheet's
    // settings page is built anew once the paint is over.
    static constexpr uint32_t kSettingsDue = platform::WM_USER + 1;

    struct SheetPass;
    class Place;

    void StoreRange(int target, int64_t xStart, int64_t xEnd, double xFactor, int64_t yStart, int64_t yEnd,
                    double yFactor);
    // One scroll step of a bar; the new position.
    int64_t ScrollStep(int bar, int code, int pos, int64_t current) const;
    void UpdateScrollBars();
    void UpdateView();
    int CursorHitTest(int x);
    void ZoomInTo(platform::Point current);
    // The channel the window shows on a sheet of divided plots (from 1 among
    // its children), 0 when it shows every checked channel.
    int ShownChannel() const;
    // The sheet group and report node of the zoomed sheet's layout.
    CTreeData* SheetGroup() const;
    CTreeData* ReportNode() const;

    // ---- drawing (DlgZoomSheet.cpp) -------------------------------------------------------
    void Render(platform::DrawContext& dc);
    void DrawGroup(CTreeData& group, platform::DrawContext& dc);
    void DrawNode(CTreeData& node, platform::DrawContext& dc);
    void DrawYtSheet(CTreeData& sheet, platform::DrawContext& dc);
    void DrawYtChannel(SheetPass& pass, CTreeData& entry, int k);
    void DrawTimeGrid(SheetPass& pass, bool first);
    void DrawValueGrid(SheetPass& pass, double high, double low, bool first);
    void DrawTimeTexts(SheetPass& pass, int y);
    void DrawComment(CTreeData& node, platform::DrawContext& dc);
    void DrawLine(CTreeData& node, platform::DrawContext& dc);
    void DrawRubberBand(CTreeData& sheet, platform::DrawContext& dc);
    // A report object's rectangle in the window.
    platform::Rect MapObjectRect(const CTreeData& node) const;
    std::string TimeText(int64_t sample) const;

    // ---- cursors, trigger and read-outs (DlgZoomReadouts.cpp) ----------------------------
    void PrepareCursors(CTreeData& sheet);
    void DragCursor(CTreeData& sheet);
    void DrawCursorsAndReadouts(SheetPass& pass, CTreeData& entry, double high, double low);
    void DrawTriggerMark(SheetPass& pass, double high, double low, bool first);

    CAnalyseDoc* m_pDoc = nullptr;
    CAnalyseDispView* m_pView = nullptr;
    CTreeData* m_pTarget = nullptr;
    int m_nSelectedChannel = 0;

    // The part shown (sheet units) and the scroll positions its starts follow.
    double m_hZoom = 1.0;
    int64_t m_hStart = 0;
    int64_t m_hEnd = ZoomMath::kUnits;
    double m_vZoom = 1.0;
    int64_t m_vStart = 0;
    int64_t m_vEnd = ZoomMath::kUnits;
    int64_t m_hPos = 0;
    int64_t m_vPos = 0;

    platform::Rect m_rcClient;
    double m_dPrintScale = 1.0;
    int m_nTextSize = 10;      // (client right + bottom) / 180, at least 10
    int m_nLargeTextSize = 15; // one and a half of it
    platform::Rect m_rcGraph;
    ZoomMath::ZoomMapping m_map;
    CTreeData* m_pLastChannel = nullptr;
    CursorReadouts m_readouts;

    // Mouse: 0 idle, 1 pressed, 2 dragging.
    int m_nMouseState = 0;
    platform::Point m_ptPress;
    platform::Point m_ptCurrent;
    CTreeData* m_pPressSheet = nullptr;
    CTreeData* m_pDrawnGroup = nullptr;
    int m_nLastHitX = 0;
    int m_nGrabbedCursor = 0;
    bool m_bPressed = false;
    int m_nRepaintCount = 0;
    // A sheet whose settings page must be built anew after the paint.
    CTreeData* m_pSettingsDue = nullptr;
    bool m_bClosing = false;
    bool m_bHiddenWithWindow = false; // hidden while another window is active
    std::unique_ptr<QObject> m_closeFilter;
};

// Opens the zoom window on sheet with request (or gives the one open the new
// sheet and part and redraws it), captions it "ZOOM - " with the document's
// file name and keeps it in the view. The window, null without a document.
DlgZoom* ShowZoomWindow(CAnalyseDispView& view, CTreeData& sheet, const ZoomMath::ZoomRequest& request,
                        int target);
