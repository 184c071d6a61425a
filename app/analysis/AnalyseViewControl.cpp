// CAnalyseDispView: what drives the display besides drawing: the frame's
// refresh tick (auto-run stepping, held scroll-bar parts, the document's
// display request), the current sheet the document's commands act on, and
// printing one page inside the print settings' margins.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DlgZoom.h"
#include "app/analysis/ScrollBars.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MariginPreviewView.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TreeData.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Printing.h"

#include <algorithm>

using platform::Point;

namespace {

bool IsSheetOrChannel(int32_t k)
{
    using namespace TreeKind;
    switch (k) {
    case kYtSheet: case kYtChannel: case kXySheet: case kXyChannel: case kDigitalSheet: case kDigitalChannel:
    case kFftSheet: case kFftChannel: case kBarSheet: case kBarChannel: case kCameraSheet: case kMapSheet:
    case kMapChannel:
        return true;
    default:
        return false;
    }
}

CMainFrame* MainFrameOf(const platform::View& view)
{
    platform::ChildFrame* frame = view.GetParentFrame();
    return frame ? dynamic_cast<CMainFrame*>(frame->GetMainFrame()) : nullptr;
}

} // namespace

// ---- the current sheet ----------------------------------------------------------------------

void CAnalyseDispView::OnNodeChanged(CTreeData*)
{
    CAnalyseDoc* doc = Doc();
    CTreeData* current = doc ? doc->GetCurrentNode() : nullptr;
    if (current && IsSheetOrChannel(current->Kind()))
        m_pCurrentSheet = current;
    OnSelectNode(current);
    Invalidate(false);
}

void CAnalyseDispView::ForgetNode(const CTreeData& gone)
{
    CSheetDispView::ForgetNode(gone);
    // The context and label pointers of the shared view go too.
    ForgetSubtree(&gone);
    for (CTreeData** p : {&m_pCurrentSheet, &m_zoom.target, &m_pContextNode, &m_tableSheet})
        if (IsNodeWithin(*p, gone))
            *p = nullptr;
    for (CTreeData** p : {&m_mouse.zoomSheet, &m_mouse.dragSheet, &m_mouse.pickSheet, &m_mouse.selectionNode,
                           &m_mouse.markerEntry})
        if (IsNodeWithin(*p, gone))
            *p = nullptr;
    // The zoom window shows nothing of a deleted sheet any more.
    if (m_pZoomWnd && IsNodeWithin(m_pZoomWnd->ZoomTarget(), gone))
        m_pZoomWnd->SetZoomTarget(nullptr);
}

// ---- refresh ------------------------------------------------------------------------------------

void CAnalyseDispView::PeriodicRefresh(int force)
{
    CAnalyseDoc* doc = Doc();
    if (!doc || !doc->GetWindowNode())
        return;
    bool changed = FollowActiveLayout(force != 0);
    if (doc->m_autoRun.Tick())
        changed = true;
    if (doc->m_pScrollBar64 && doc->m_pScrollBar64->GetPressedPart() != ViewScrollBar::kNoPart) {
        m_nScrollPos64 = doc->m_pScrollBar64->Repeat();
        changed = true;
    }
    if (doc->m_pScrollBar32 && doc->m_pScrollBar32->GetPressedPart() != ViewScrollBar::kNoPart) {
        m_nScrollPos32 = doc->m_pScrollBar32->Repeat();
        changed = true;
    }
    if (doc->m_nDispRequest != 0) {
        if (ExecutePositionRequest())
            changed = true;
        doc->m_nDispRequest = 0;
        // The caches follow the new range (the calculation cache too).
        for (int d = 0; d <= doc->GetDeviceCount(); ++d)
            doc->NormalizeDisplayRange(d);
    }
    if (RefreshSelectionAndAlarms())
        changed = true;
    if (changed) {
        // The zoom window shows a part of what moved.
        if (m_pZoomWnd)
            m_pZoomWnd->Refresh();
        Invalidate(false);
    }
}

// ---- printing ----------------------------------------------------------------------------------------

bool CAnalyseDispView::OnPreparePrinting(platform::PrintInfo& info)
{
    // The window prints on exactly one page.
    info.minPage = info.maxPage = 1;
    info.fromPage = info.toPage = 1;
    return true;
}

void CAnalyseDispView::OnPrint(platform::DrawContext& dc, platform::PrintInfo& info)
{
    // The page's area inside the margins (PrintWindowPage set it) is the print area.
    SetPrintArea(info.drawArea);
    OnDraw(dc);
    SetPrintArea(platform::Rect{});
}

void CAnalyseDispView::OnFilePrint()
{
    if (CPlatformApp* app = GetPlatformApp())
        CMariginPreviewView::PrintWindow(*this, app->GetPrinterSetup());
}

void CAnalyseDispView::OnFilePrintPreview()
{
    CMainFrame* main = MainFrameOf(*this);
    if (!main || m_bPreview)
        return;
    m_bPreview = 1;
    main->OnFilePrintPreview(this, [this] { m_bPreview = 0; });
}
