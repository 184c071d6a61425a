// CAnalyseDispView: what drives the display besides drawing: the frame's
// refresh tick (auto-run stepping, held scroll-bar parts, the document's
// display request), the presses, moves and releases the scroll bars and the
// auto-run control take, the current sheet the document's commands act on,
// and printing one page inside the print settings' margins.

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

int32_t StripPixel(int64_t position, int64_t width, int64_t total)
{
    if (total < 2 || width < 2)
        return 0;
    return int32_t(__int128(std::clamp<int64_t>(position, 0, total - 1)) * (width - 1) / (total - 1));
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

bool CAnalyseDispView::ExecutePositionRequest()
{
    CAnalyseDoc* doc = Doc();
    CTreeData* window = doc ? doc->GetWindowNode() : nullptr;
    const int64_t n = doc ? doc->GetTotalSamples() : 0;
    if (!window || !doc->GetActiveDisplayNode() || n < 2 || doc->m_nDispRequest != CAutoRunCtrl::kRequestPosition)
        return false;
    CTreeRecord& r = window->Record();
    int64_t start = r.I64(CAnalyseDoc::kDisplayStart), end = r.I64(CAnalyseDoc::kDisplayEnd);
    const int64_t current = r.I64(CAnalyseDoc::kDisplayCurrent);
    const int64_t length = std::clamp<int64_t>(end - start, 0, n - 1);
    const int64_t q = std::clamp<int64_t>(doc->m_nRequestPos, 0, n - 1);
    // The shown range moves with the position, keeping its length.
    if (q < start) {
        start = q;
        end = std::min(start + length, n - 1);
    } else if (q > end) {
        end = q;
        start = std::max<int64_t>(end - length, 0);
    }
    const bool changed = start != r.I64(CAnalyseDoc::kDisplayStart) || end != r.I64(CAnalyseDoc::kDisplayEnd) ||
                         q != current;
    r.SetI64(CAnalyseDoc::kDisplayStart, start);
    r.SetI64(CAnalyseDoc::kDisplayEnd, end);
    r.SetI64(CAnalyseDoc::kDisplayCurrent, q);
    const int32_t w = doc->m_nThumbWidth;
    doc->m_nThumbStart = StripPixel(start, w, n);
    doc->m_nThumbEnd = StripPixel(end, w, n);
    doc->m_nThumbCursor = StripPixel(q, w, n);
    return changed;
}

// ---- mouse ---------------------------------------------------------------------------------------

void CAnalyseDispView::OnLButtonDown(uint32_t flags, Point pt)
{
    if (CAnalyseDoc* doc = Doc()) {
        // A bar takes the press only while the table shows it.
        bool hit = false;
        if (doc->m_pScrollBar64 && m_bBar64Shown) {
            m_nScrollPos64 = doc->m_pScrollBar64->OnButtonDown(flags, pt.x, pt.y);
            hit = doc->m_pScrollBar64->GetPressedPart() != ViewScrollBar::kNoPart;
        }
        if (doc->m_pScrollBar32 && m_bBar32Shown) {
            m_nScrollPos32 = doc->m_pScrollBar32->OnButtonDown(flags, pt.x, pt.y);
            hit = hit || doc->m_pScrollBar32->GetPressedPart() != ViewScrollBar::kNoPart;
        }
        if (hit || doc->m_autoRun.OnButtonDown(pt))
            Invalidate(false);
    }
    CSheetDispView::OnLButtonDown(flags, pt);
}

void CAnalyseDispView::OnMouseMove(uint32_t flags, Point pt)
{
    if (CAnalyseDoc* doc = Doc()) {
        bool changed = false;
        if (doc->m_pScrollBar64 && doc->m_pScrollBar64->IsDragging()) {
            const int64_t before = m_nScrollPos64;
            m_nScrollPos64 = doc->m_pScrollBar64->OnMouseMove(flags, pt.x, pt.y);
            changed = before != m_nScrollPos64;
        }
        if (doc->m_pScrollBar32 && doc->m_pScrollBar32->IsDragging()) {
            const int32_t before = m_nScrollPos32;
            m_nScrollPos32 = doc->m_pScrollBar32->OnMouseMove(flags, pt.x, pt.y);
            changed = changed || before != m_nScrollPos32;
        }
        if (changed)
            Invalidate(false);
    }
    CSheetDispView::OnMouseMove(flags, pt);
}

void CAnalyseDispView::OnLButtonUp(uint32_t flags, Point pt)
{
    if (CAnalyseDoc* doc = Doc()) {
        bool changed = false;
        if (doc->m_pScrollBar64 && doc->m_pScrollBar64->OnButtonUp() != 0)
            changed = true;
        if (doc->m_pScrollBar32 && doc->m_pScrollBar32->OnButtonUp() != 0)
            changed = true;
        if (doc->m_autoRun.OnButtonUp(pt))
            changed = true;
        if (changed)
            Invalidate(false);
    }
    CSheetDispView::OnLButtonUp(flags, pt);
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
