// DlgZoom: the window, its part of the sheet, scrolling, the mouse (cursor
// grabs, zooming in by dragging), and how the view opens and closes it.

#include "app/analysis/DlgZoom.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/shell/TreeData.h"
#include "platform/core/Paths.h"
#include "platform/ui/DrawContext.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <utility>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

// The close box of the window ends it the way Escape does.
class CloseFilter : public QObject {
public:
    explicit CloseFilter(DlgZoom& zoom) : m_zoom(zoom) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close) {
            m_zoom.OnCancel();
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    DlgZoom& m_zoom;
};

bool InsideInclusive(const Rect& r, Point p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The node among root and its descendants that is node (compared, never read).
bool InTree(const CTreeData* root, const CTreeData* node)
{
    for (const CTreeData* c = root; c; c = c->Next()) {
        if (c == node || InTree(c->FirstChild(), node))
            return true;
    }
    return false;
}

} // namespace

DlgZoom::DlgZoom(CAnalyseDoc* doc, int target, int64_t xStart, int64_t xEnd, double xFactor, int64_t yStart,
                 int64_t yEnd, double yFactor, CAnalyseDispView* view)
    : m_pDoc(doc), m_pView(view), m_readouts(*view)
{
    StoreRange(target, xStart, xEnd, xFactor, yStart, yEnd, yFactor);
    SetBackgroundColor(0xFFFFFF);
}

DlgZoom::~DlgZoom()
{
    if (QWidget* w = Widget(); w && m_closeFilter)
        w->removeEventFilter(m_closeFilter.get());
    DestroyWindow();
}

void DlgZoom::StoreRange(int target, int64_t xStart, int64_t xEnd, double xFactor, int64_t yStart, int64_t yEnd,
                         double yFactor)
{
    m_nSelectedChannel = target;
    m_hZoom = ZoomMath::ClampZoom(xFactor);
    m_hStart = ZoomMath::ClampUnits(xStart);
    m_hEnd = ZoomMath::ClampUnits(xEnd);
    m_vZoom = ZoomMath::ClampZoom(yFactor);
    m_vStart = ZoomMath::ClampUnits(yStart);
    m_vEnd = ZoomMath::ClampUnits(yEnd);
    m_hPos = m_hStart;
    m_vPos = m_vStart;
    m_nMouseState = 0;
    m_nRepaintCount = 0;
    m_bPressed = false;
}

bool DlgZoom::Create()
{
    QWidget* w = Widget();
    if (!w)
        return false;
    if (!m_closeFilter) {
        m_closeFilter = std::make_unique<CloseFilter>(*this);
        w->installEventFilter(m_closeFilter.get());
        // Above the program's main window, never inside it.
        QWidget* owner = m_pView && m_pView->Widget() ? m_pView->Widget()->window() : nullptr;
        w->setParent(owner, Qt::Window);
        w->resize(kWidth, kHeight);
        SetWindowText("ZOOM");
    }
    return true;
}

void DlgZoom::ShowWindow(int command)
{
    platform::Window::ShowWindow(command != 0);
    if (command != 0)
        if (QWidget* w = Widget()) {
            if (w->isMinimized())
                w->showNormal();
            w->raise();
            w->activateWindow();
        }
}

void DlgZoom::FollowWindow(bool active)
{
    QWidget* w = Widget();
    if (m_bClosing || !w)
        return;
    if (!active) {
        m_bHiddenWithWindow = m_bHiddenWithWindow || w->isVisible();
        w->hide();
    } else if (std::exchange(m_bHiddenWithWindow, false)) {
        // Back over its own window, which keeps the keyboard.
        w->show();
    }
}

void DlgZoom::SetZoomRange(CAnalyseDoc* doc, int target, int64_t xStart, int64_t xEnd, double xFactor,
                           int64_t yStart, int64_t yEnd, double yFactor)
{
    if (doc)
        m_pDoc = doc;
    StoreRange(target, xStart, xEnd, xFactor, yStart, yEnd, yFactor);
}

void DlgZoom::Refresh() { Invalidate(false); }

void DlgZoom::Repaint() { Invalidate(false); }

void DlgZoom::OnCancel()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    if (m_pView)
        m_pView->OnZoomWindowClosed();
    m_pView = nullptr;
    m_pDoc = nullptr;
    m_pTarget = nullptr;
    platform::Window::ShowWindow(false);
    // The event that closed the window is still being handled: the window
    // goes with the event loop's deferred deletes, after it, as Qt's own
    // windows do (a zero-time timer would wait for a loop that may not run
    // again).
    auto* reaper = new QObject;
    QObject::connect(reaper, &QObject::destroyed, [this] { delete this; });
    reaper->deleteLater();
}

void DlgZoom::DetachView()
{
    m_pView = nullptr;
    m_pDoc = nullptr;
    m_pTarget = nullptr;
    OnCancel();
}

// ---- the zoomed sheet and its layout ------------------------------------------------------

CTreeData* DlgZoom::SheetGroup() const
{
    if (!m_pDoc || !m_pTarget || !m_pDoc->GetWindowNode())
        return nullptr;
    // The sheet may have been deleted since: it is looked for, never read first.
    if (!InTree(m_pDoc->GetWindowNode()->FirstChild(), m_pTarget))
        return nullptr;
    CTreeData* group = m_pTarget->Parent();
    return group && group->Kind() == TreeKind::kSheetGroup ? group : nullptr;
}

CTreeData* DlgZoom::ReportNode() const
{
    CTreeData* group = SheetGroup();
    CTreeData* layout = group ? group->Parent() : nullptr;
    CTreeData* report = nullptr;
    for (CTreeData* c = layout ? layout->FirstChild() : nullptr; c; c = c->Next())
        if (c->Kind() == TreeKind::kReport)
            report = c;
    return report;
}

int DlgZoom::ShownChannel() const
{
    if (!SheetGroup())
        return 0;
    const CTreeRecord& rec = m_pTarget->Record();
    if (rec.I32(SheetField::kOverlay) != 0 || rec.I32(SheetField::kDivDisplay) != 0)
        return 0;
    const CTreeData* selected = m_nSelectedChannel > 0 ? m_pTarget->GetChild(m_nSelectedChannel - 1) : nullptr;
    return selected && selected->GetCheck() != 0 ? m_nSelectedChannel : 0;
}

Rect DlgZoom::ViewGraphArea() const
{
    if (!SheetGroup())
        return {};
    // The graph of the channel shown as the view drew it last; else the first channel's.
    const CTreeData* chosen = ShownChannel() > 0 ? m_pTarget->GetChild(ShownChannel() - 1) : nullptr;
    for (const CTreeData* c = m_pTarget->FirstChild(); c && !chosen; c = c->Next())
        if (c->GetCheck() != 0)
            chosen = c;
    return chosen ? SheetPainter::LoadRect(*chosen, SheetChannelField::kPlotRect) : Rect{};
}

// ---- painting ----------------------------------------------------------------------------------

platform::Bitmap DlgZoom::RenderPicture(platform::DrawRecorder* recorder)
{
    const Rect client = GetClientRect();
    platform::Bitmap picture;
    DrawContext mem;
    mem.SetRecorder(recorder);
    // Without a bitmap (no client area) the drawing still runs and reaches nothing.
    if (picture.Create(client.Width(), client.Height()))
        mem.SelectBitmap(picture);
    // As during the view's paints, the message line waits for its next refresh.
    CAnalyseDoc* doc = m_pDoc;
    if (doc)
        doc->SetPainting(true);
    Render(mem);
    if (doc)
        doc->SetPainting(false);
    return picture;
}

void DlgZoom::OnPaint(DrawContext& dc)
{
    const platform::Bitmap picture = RenderPicture();
    if (picture.IsNull())
        return;
    const DrawContext mem(picture);
    // One copy of the whole picture: scrolling and dragging do not flicker.
    dc.BitBlt(0, 0, picture.Width(), picture.Height(), mem, 0, 0);
}

void DlgZoom::OnSize(int, int) { Invalidate(false); }

void DlgZoom::UpdateView()
{
    if (!m_pView)
        return;
    AnalyseZoomState& z = m_pView->ZoomState();
    z.hZoom = m_hZoom;
    z.vZoom = m_vZoom;
    z.hStart = m_hStart;
    z.hEnd = m_hEnd;
    z.vStart = m_vStart;
    z.vEnd = m_vEnd;
    z.shown = 1;
    z.target = m_pTarget;
    z.channel = ShownChannel();
    // The view follows scrolling and dragging; other repaints stop asking it after two.
    if (m_nRepaintCount < 2) {
        m_pView->Invalidate(false);
        ++m_nRepaintCount;
    }
}

void DlgZoom::UpdateScrollBars()
{
    const struct {
        int bar;
        int64_t start, end, pos;
    } bars[] = {{platform::SB_HORZ, m_hStart, m_hEnd, m_hPos}, {platform::SB_VERT, m_vStart, m_vEnd, m_vPos}};
    for (const auto& b : bars) {
        platform::ScrollInfo info;
        const int64_t span = b.end - b.start;
        if (span < ZoomMath::kUnits) {
            // The thumb is the part shown: it runs from 0 to 512 - span.
            info.max = int(ZoomMath::kUnits) - 1;
            info.page = int(std::max<int64_t>(1, span));
            info.pos = int(b.pos);
        }
        // The whole axis shown: no bar.
        SetScrollInfo(b.bar, info);
    }
}

// ---- scrolling -----------------------------------------------------------------------------------

int64_t DlgZoom::ScrollStep(int bar, int code, int pos, int64_t current) const
{
    const platform::ScrollInfo info = GetScrollInfo(bar);
    const int64_t low = info.min;
    const int64_t high = std::max<int64_t>(low, int64_t(info.max) - std::max(0, info.page - 1));
    auto step = [&](int64_t delta) { return std::clamp<int64_t>(current + delta, low, high); };
    switch (code) {
    case platform::SB_LINEUP: return step(-1);
    case platform::SB_LINEDOWN: return step(1);
    case platform::SB_PAGEUP: return step(-10);
    case platform::SB_PAGEDOWN: return step(10);
    case platform::SB_THUMBTRACK: return pos;
    case platform::SB_TOP: return low;
    case platform::SB_BOTTOM: return high;
    default: return current; // thumb position and end of scrolling change nothing
    }
}

void DlgZoom::OnHScroll(int code, int pos)
{
    m_hPos = ZoomMath::ClampUnits(ScrollStep(platform::SB_HORZ, code, pos, m_hPos));
    SetScrollPos(platform::SB_HORZ, int(m_hPos));
    m_nRepaintCount = 0;
    Repaint();
}

void DlgZoom::OnVScroll(int code, int pos)
{
    m_vPos = ZoomMath::ClampUnits(ScrollStep(platform::SB_VERT, code, pos, m_vPos));
    SetScrollPos(platform::SB_VERT, int(m_vPos));
    m_nRepaintCount = 0;
    Repaint();
}

// ---- the mouse -----------------------------------------------------------------------------------

int DlgZoom::CursorHitTest(int x)
{
    m_nLastHitX = x;
    CTreeData* sheet = SheetGroup() ? m_pTarget : nullptr;
    if (!sheet || !m_pDoc)
        return 0;
    const AnalyseDisplayRange r = m_pDoc->GetDisplayRange();
    const CTreeRecord& rec = sheet->Record();
    return ZoomMath::CursorHit(x, m_readouts.CursorX(0), m_readouts.CursorX(1), m_rcGraph.left, m_rcGraph.right,
                               rec.I32(SheetField::kCursorShown) != 0, rec.I64(SheetField::kCursorA) - r.first,
                               r.last - r.first);
}

void DlgZoom::OnLButtonDown(uint32_t, Point pt)
{
    m_nMouseState = 1;
    m_ptPress = m_ptCurrent = pt;
    m_pPressSheet = nullptr;
    m_nGrabbedCursor = CursorHitTest(pt.x);
    if (m_nGrabbedCursor != 0)
        SetCursor(platform::Cursor::SizeWE);
    if (SheetGroup() && m_pLastChannel && InsideInclusive(m_rcGraph, pt))
        m_pPressSheet = m_pTarget;
    m_bPressed = true;
}

void DlgZoom::OnMouseMove(uint32_t flags, Point pt)
{
    const int previousX = m_ptCurrent.x;
    if (flags & platform::MK_LBUTTON) {
        m_ptCurrent = pt;
        if (m_nMouseState == 1 && ZoomMath::IsDrag(m_ptPress, pt))
            m_nMouseState = 2;
    } else {
        if (m_pPressSheet) {
            m_pPressSheet = nullptr;
            Invalidate(false);
        }
        m_nMouseState = 0;
    }
    platform::Cursor shape = platform::Cursor::Arrow;
    if (m_nMouseState == 0) {
        if (SheetGroup() && m_pLastChannel && CursorHitTest(pt.x) != 0)
            shape = platform::Cursor::SizeWE;
    } else {
        if (m_pPressSheet && m_nGrabbedCursor == 0) {
            if (pt.x != previousX)
                Invalidate(false);
            shape = platform::Cursor::Cross;
        }
        if (m_nGrabbedCursor != 0 && pt.x >= m_rcGraph.left && pt.x <= m_rcGraph.right) {
            if (m_nMouseState == 2 && SheetGroup())
                DragCursor(*m_pTarget);
            Invalidate(false);
            shape = platform::Cursor::SizeWE;
        }
    }
    SetCursor(shape);
    m_nRepaintCount = 0;
}

void DlgZoom::OnLButtonUp(uint32_t, Point pt)
{
    m_ptCurrent = pt;
    if (m_pView) {
        m_pView->ZoomState().dragState = 0;
        m_pView->ZoomState().selectedChannel = m_nSelectedChannel;
        m_pView->Invalidate(false);
    }
    m_bPressed = false;
    if (m_nGrabbedCursor != 0 && m_nMouseState == 2 && SheetGroup() && pt.x >= m_rcGraph.left &&
        pt.x <= m_rcGraph.right)
        DragCursor(*m_pTarget);
    // A drag that moved a cursor zooms nothing.
    const bool zoom = m_nMouseState == 2 && m_nGrabbedCursor == 0 && m_pPressSheet && SheetGroup() &&
                      (m_pPressSheet->Kind() == TreeKind::kYtSheet || m_pPressSheet->Kind() == TreeKind::kWindowEntry);
    if (zoom)
        ZoomInTo(pt);
    m_pPressSheet = nullptr;
    m_nMouseState = 0;
    m_nGrabbedCursor = 0;
    m_nRepaintCount = 0;
    Repaint();
}

bool DlgZoom::OnSetCursor(Point) { return true; }

void DlgZoom::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg != kSettingsDue)
        return;
    CTreeData* due = std::exchange(m_pSettingsDue, nullptr);
    // The sheet may have gone since the paint.
    if (due && due == m_pTarget && SheetGroup())
        m_pDoc->OpenSettingsDialog(due, 1);
}

void DlgZoom::OnKeyDown(uint32_t vk, uint32_t, uint32_t)
{
    if (vk == platform::VK_ESCAPE)
        OnCancel();
}

void DlgZoom::ZoomInTo(Point current)
{
    const ZoomMath::DragExtent e = ZoomMath::DragOver(m_rcGraph, m_ptPress, current);
    const ZoomMath::AxisZoom h = ZoomMath::ZoomIn(m_hZoom, m_hStart, e.a, e.d, m_rcGraph.Width());
    const ZoomMath::AxisZoom v = ZoomMath::ZoomIn(m_vZoom, m_vStart, e.c, e.f, m_rcGraph.Height());
    m_hZoom = h.zoom;
    m_hStart = m_hPos = h.start;
    m_vZoom = v.zoom;
    m_vStart = m_vPos = v.start;
    // The ends follow from the starts and zooms in the next repaint.
}

// ---- opening from the view ----------------------------------------------------------------------

DlgZoom* ShowZoomWindow(CAnalyseDispView& view, CTreeData& sheet, const ZoomMath::ZoomRequest& r, int target)
{
    CAnalyseDoc* doc = view.Doc();
    if (!doc)
        return nullptr;
    DlgZoom* zoom = view.ZoomWindow();
    if (!zoom) {
        zoom = new DlgZoom(doc, target, r.xStart, r.xEnd, r.xFactor, r.yStart, r.yEnd, r.yFactor, &view);
        zoom->SetZoomTarget(&sheet);
        zoom->Create();
        view.SetZoomWindow(zoom);
        zoom->ShowWindow(5);
    } else {
        zoom->SetZoomTarget(&sheet);
        zoom->SetZoomRange(doc, target, r.xStart, r.xEnd, r.xFactor, r.yStart, r.yEnd, r.yFactor);
        zoom->Refresh();
        // The drag was made in the program's window, which came to the
        // front: the window showing the new part comes back over it.
        zoom->ShowWindow(5);
    }
    const std::string name = platform::FileName(doc->GetPathName());
    char caption[320];
    std::snprintf(caption, sizeof caption, "ZOOM - %s", name.c_str());
    zoom->SetWindowText(caption);
    view.ZoomState().target = &sheet;
    view.Invalidate(false);
    return zoom;
}
