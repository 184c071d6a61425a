// CAnalyseDispView: the window, its document, the analysis differences of the
// drawing pass (background, "No Data", the printed page, the locked sheet
// group, re-selection, the FFT and map sheets) and the channel look-ups the
// sheet drawing shares.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgData.h"
#include "app/analysis/DlgZoom.h"
#include "app/draw/DrawPrimitives.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "framework/DeviceTime.h"
#include "framework/Settings.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DrawContext.h"
#include "sheet/SheetDrawInfo.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>

using platform::DrawContext;
using platform::Rect;

namespace {

// Connects the shared sheet drawing of CSheetDispView to an analysis document by supplying the
// shown range, the current position, the printed area and the channel data. OnPaint marks the
// document as painting around OnDraw, BeginPass refuses a pass without a document or samples, and
// DrawSheetGroup holds the display lock while sheets are drawn. The ResolveChannel overloads turn
// a device and channel pair or a sheet entry into the source, cache and index from which values
// are read, and FormatValue turns such a value into text. Doc() can return null, so the methods
// test it and fall back to a neutral result.
bool IsChannelKind(int32_t k)
{
    using namespace TreeKind;
    return k == kYtChannel || k == kXyChannel || k == kDigitalChannel || k == kFftChannel || k == kBarChannel;
}

} // namespace

CAnalyseDispView::CAnalyseDispView() : CSheetDispView(0xFFFFFF) { RegisterMenuCommands(); }

// The zoom pointer is cleared before DetachView is called, so code run from there no longer finds
// the window through ZoomWindow().
CAnalyseDispView::~CAnalyseDispView()
{
    // A zoom window still open draws this view's document: it goes with the view.
    if (DlgZoom* zoom = std::exchange(m_pZoomWnd, nullptr))
        zoom->DetachView();
    if (CAnalyseDoc* doc = Doc()) {
        // Takes back the post handle given in OnInitialUpdate, so the document does not keep a
        // target that is going away.
        doc->SetViewTarget(nullptr);
        // The read-out dialog's window stands over this view's window.
        doc->DestroyDataDialog();
    }
    // The preview draws this view: it goes with it.
    if (m_bPreview)
        if (platform::ChildFrame* frame = GetParentFrame())
            if (auto* main = dynamic_cast<CMainFrame*>(frame->GetMainFrame()))
                main->ClosePrintPreview();
}

// The window is closing by itself, so it is only forgotten here, not detached as in the
// destructor. Assigning a fresh state drops all zoom settings at once.
void CAnalyseDispView::OnZoomWindowClosed()
{
    m_pZoomWnd = nullptr;
    m_zoom = AnalyseZoomState{};
    Invalidate(false);
}

// Null both when no document is attached and when it is of another type, so callers must test the
// result.
CAnalyseDoc* CAnalyseDispView::Doc() const { return dynamic_cast<CAnalyseDoc*>(GetDocument()); }

SheetViewDocument* CAnalyseDispView::SheetDocument() const { return Doc(); }

void CAnalyseDispView::OnInitialUpdate()
{
    ReadColourSettings(GetIniFileName());
    if (CAnalyseDoc* doc = Doc())
        doc->SetViewTarget(PostHandle());
    FollowActiveLayout(true);
    Invalidate(false);
}

void CAnalyseDispView::OnPaint(DrawContext& dc)
{
    CAnalyseDoc* doc = Doc();
    if (doc)
        doc->SetPainting(true);
    // The flag is raised and lowered on the one document pointer fetched above, and the read-out
    // is refreshed only after painting has been marked as finished.
    OnDraw(dc);
    if (doc) {
        doc->SetPainting(false);
        // The read-out follows the cursors this paint placed.
        if (CDlgData* readout = doc->GetDataDialog())
            readout->Refresh();
    }
}

// The selection is updated before the layout is followed. Whatever the hint, the view is redrawn.
void CAnalyseDispView::OnUpdate(platform::View*, intptr_t hint)
{
    if (CAnalyseDoc* doc = Doc(); doc && hint == CAnalyseDoc::kHintCurrentNode)
        OnSelectNode(doc->GetCurrentNode());
    FollowActiveLayout(false);
    Invalidate(false);
}

void CAnalyseDispView::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == DispDevData::kRefinedNotice) {
        PollReaders();
        Invalidate(false);
    } else if (msg == CAnalyseDoc::kConversionNotice) {
        if (CAnalyseDoc* doc = Doc())
            doc->ShowConversionNotice();
    }
}

// The calculation channels have a cache of their own outside the device numbering, so it is polled
// separately. A device without a cache is skipped.
void CAnalyseDispView::PollReaders()
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    for (int d = 0; d < doc->GetDeviceCount(); ++d)
        if (DispDevData* cache = doc->GetDispData(d))
            cache->PollReader();
    if (DispDevData* cache = doc->GetCalcDispData())
        cache->PollReader();
}

bool CAnalyseDispView::IsWavesDisplayOn() const
{
    CAnalyseDoc* doc = Doc();
    // Without a document the waves count as shown.
    return !doc || doc->GetWaveMode() == 1;
}

// ---- the drawing pass's differences ----------------------------------------------------

bool CAnalyseDispView::BeginPass(DrawContext& dc)
{
    // The scroll bars take presses only where this paint draws them.
    if (!dc.IsPrinting() && !IsCopyRequested()) {
        // A print or copy skips this, because it must not wipe out the areas the last screen paint
        // left for mouse hits.
        m_bBar64Shown = m_bBar32Shown = false;
        m_rcTable = platform::Rect{};
    }
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return false;
    FollowActiveLayout(false);
    // An empty recording leaves a message and its background colour behind, while a missing
    // document just returns false.
    if (doc->GetTotalSamples() == 0) {
        SysData().SetLastErrorText(AnalyseString(IDS_ANA_NO_DATA), kNoDataBack);
        return false;
    }
    return true;
}

void CAnalyseDispView::ComputePrintedArea(const DrawContext& dc)
{
    Rect area = m_rcPrintArea;
    if (area.IsEmpty()) {
        // Without a print area of its own the page's 4:3 area is printed.
        CSheetDispView::ComputePrintedArea(dc);
        return;
    }
    m_nOutX = area.left;
    m_nOutY = area.top;
    m_nOutWidth = area.Width();
    m_nOutHeight = area.Height();
    // An area 1024 wide gives a scale of 2.0 and one 2048 wide gives 3.0. The constant is floating
    // point so that widths in between are not rounded down.
    m_dScale = area.Width() / 1024.0 + 1.0;
    m_bScaled = 1;
    const int w = dc.GetDeviceCaps(platform::HORZRES);
    // Measured on the page and not on the area: a page 4000 wide gives a margin of 200, however
    // small the area is.
    m_nPrintMargin = w / 20;
    m_rcPrinted = area;
}

void CAnalyseDispView::PublishPageFit(const DrawContext& dc)
{
    // The page margin of the 4:3 page fit sizes the header's font.
    const int w = dc.GetDeviceCaps(platform::HORZRES);
    const int h = dc.GetDeviceCaps(platform::VERTRES);
    // The shorter side relative to 4:3 decides. A 4000 by 2000 page is wider than 4:3, so its
    // height gives 100; a 2000 by 3000 page takes its width and also gives 100. The products are
    // 64-bit so that large device sizes cannot overflow.
    m_nPrintMargin = int64_t(3) * w > int64_t(4) * h ? h / 20 : w / 20;
}

void CAnalyseDispView::DrawPrintedPageFrame(DrawContext& dc)
{
    // Must come before the header, whose font and band are both computed from m_nPrintMargin.
    PublishPageFit(dc);
    if (SysData().m_bPrintOutline == 1)
        DrawPrintedOutline(dc);
    DrawPrintHeader(dc);
    // Set last: the header places itself by m_nOutX and m_nOutY, so moving the origin earlier
    // would shift it twice. What follows is drawn relative to the area's corner.
    dc.SetViewportOrg(m_nOutX, m_nOutY);
}

void CAnalyseDispView::DrawPrintHeader(DrawContext& dc)
{
    CAnalyseDoc* doc = Doc();
    if (!doc || SysData().m_bPrintHeader != 1)
        return;
    std::string path = doc->GetPathName();
    // Accepts both kinds of separator, so "data\run.dat" and "data/run.dat" both give "run.dat"; a
    // path without one is used whole.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string interval;
    FormatSamplingInterval(interval, doc->GetSamplingDisp(), doc->GetSamplingDispUnit());
    const std::string header = name + "   " + AnalyseString(IDS_ANA_SAMPLING_SPEED) + interval;
    platform::Font font;
    font.height = std::max(1, m_nPrintMargin / 3);
    const platform::Font old = dc.SelectFont(font);
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const platform::COLORREF oldColour = dc.SetTextColor(0x000000);
    // The band is one margin high and ends where the area begins. With the area at 60 and a margin
    // of 100 its top would be -40, so it is held at 0.
    const Rect band{m_nOutX, std::max(0, m_nOutY - m_nPrintMargin), m_nOutX + m_nOutWidth, m_nOutY};
    dc.DrawText(header, band, platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
    // The context is shared with the drawing that follows, so its colour, mode and font are put
    // back.
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectFont(old);
}

// Besides answering, this passes the current position to every device while a kDeviceA node is
// selected. Only a missing document makes it return false.
bool CAnalyseDispView::IsReadyToDraw()
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return false;
    CTreeData* selected = doc->GetCurrentNode();
    if (selected && selected->Kind() == TreeKind::kDeviceA) {
        const int64_t cursor = doc->GetDisplayRange().current;
        for (int d = 0; d < doc->GetDeviceCount(); ++d)
            if (CDevice* device = doc->GetDevice(d))
                device->SetCursorPos(cursor);
    }
    return true;
}

// The lock lives until the function returns and so covers the whole group; without a document
// there is nothing to lock.
void CAnalyseDispView::DrawSheetGroup(CTreeData& group, DrawContext& dc)
{
    CAnalyseDoc* doc = Doc();
    if (!doc) {
        DrawObjectGroup(group, dc);
        return;
    }
    // The caches' readers take this lock per slice and let a waiting paint in.
    CAnalyseDoc::DisplayLock lock(*doc);
    DrawObjectGroup(group, dc);
}

void CAnalyseDispView::Reselect(CTreeData* lastDrawn)
{
    CAnalyseDoc* doc = Doc();
    // A selected channel keeps the selection; for any other object, or none, the channel drawn
    // last takes over.
    CTreeData* current = CurrentMainObject();
    if (!current || !IsChannelKind(current->Kind()))
        current = lastDrawn;
    CSheetDispView::Reselect(current);
    (void)doc;
}

// When it returns false, position is left as the caller set it.
bool CAnalyseDispView::FftPosition(int64_t& position) const
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return false;
    position = doc->GetDisplayRange().current;
    return true;
}

void CAnalyseDispView::FillSheetRange(CSheetDrawInfo& info) const
{
    CAnalyseDoc* doc = Doc();
    const AnalyseDisplayRange r = doc ? doc->GetDisplayRange() : AnalyseDisplayRange{};
    info.SetDispStartPosition(r.first);
    // Both ends belong to the range, so 100 to 199 counts 100 samples.
    info.SetDispCount(r.last - r.first + 1);
    info.SetDCursolPosition(r.current);
    const int64_t span = doc ? doc->GetSamplingUs() : 0;
    // Clamped while still 64-bit, since the target is an int: 3000000000 becomes 2147483647
    // instead of wrapping to a negative span.
    info.SetSamplingSpan(int(std::clamp<int64_t>(span, 0, INT32_MAX)));
    info.SetDispMode(SHEET_DISP_ANALYSIS);
}

int64_t CAnalyseDispView::CameraImagePosition() const
{
    CAnalyseDoc* doc = Doc();
    return doc ? doc->GetDisplayRange().current : 0;
}

// ---- channels, values, times -------------------------------------------------------------

CAnalyseDispView::Channel CAnalyseDispView::ResolveChannel(int d, int c) const
{
    Channel ch;
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return ch;
    // A missing source returns at once, so its colour is not adjusted and no cache or index is
    // looked up.
    ch.source = ResolveSheetChannel(*doc, d, c);
    if (ch.source.missing)
        return ch;
    // The sheets are white: a channel coloured like them is drawn in a shade that shows.
    ch.source.colour = VisibleColour(ch.source.colour, SheetColour::kWhite);
    if (ch.source.calc) {
        // The cache takes a channel added since it last read when it is
        // first asked for it: the manager's count says what may be asked.
        ch.cache = doc->GetCalcDispData();
        const int count = doc->GetCalc() ? doc->GetCalc()->GetCalcChNum() : 0;
        // An index of -1 marks a channel that cannot be read. With 4 calculation channels, c from
        // 0 to 3 is kept and 4 gives -1.
        ch.index = ch.cache && c >= 0 && c < count ? c : -1;
        ch.present = ch.index >= 0;
        // Samples anywhere in the recording are enough here, whereas a device channel below needs
        // samples of its own device.
        ch.hasSamples = doc->GetSampleCount(ch.source.dataDevice) > 0 || doc->GetTotalSamples() > 0;
        return ch;
    }
    ch.device = doc->GetDevice(d);
    ch.cache = doc->GetDispData(d);
    // The document and device number channels from 1, but the cache index starts at 0, hence c + 1
    // here and plain c in the next line.
    ch.present = doc->GetAmpEnable(d, c + 1) != 0;
    ch.index = ch.cache && c >= 0 && c < ch.cache->GetChannelCount() ? c : -1;
    ch.hasSamples = doc->GetSampleCount(d) > 0;
    if (ch.device)
        ch.dataType = ch.device->GetDataType(c + 1);
    return ch;
}

CAnalyseDispView::Channel CAnalyseDispView::ResolveChannel(const CTreeData& entry) const
{
    const CTreeRecord& rec = entry.Record();
    Channel ch = ResolveChannel(rec.I32(SheetChannelField::kDevice), rec.I32(SheetChannelField::kChannel));
    // The decimal places chosen on a Y-T or bar sheet's pages are its values'.
    const int32_t kind = entry.Kind();
    const int32_t places = kind == TreeKind::kYtChannel    ? rec.I32(SheetChannelField::kDecimals)
                           : kind == TreeKind::kBarChannel ? rec.I32(SheetChannelField::kBarDecimals)
                                                           : -1;
    // Anything outside 0 to kMaxValueDecimals becomes -1, meaning no choice. Entries of other
    // kinds, such as digital ones, also arrive as -1, and FormatValue then uses the channel's own
    // places.
    ch.decimals = places >= 0 && places <= kMaxValueDecimals ? places : -1;
    return ch;
}

std::string CAnalyseDispView::FormatValue(const Channel& ch, double value, int status) const
{
    std::string out;
    if (ch.decimals >= 0)
        return FormatMeasuredValue(out, value, ch.decimals, status);
    // Passed on by address, so it has to stay alive through the call below; only a calculation
    // channel hands it over.
    CalcDecimalsOf calc(ch.source.calc && Doc() ? Doc()->GetCalc() : nullptr);
    return FormatChannelValue(out, value, ch.device, ch.source.calc ? &calc : nullptr, ch.source.channel, status);
}

// Returns an empty text when there is no document or no window node to read the time settings
// from.
std::string CAnalyseDispView::TimeText(int64_t sample) const
{
    std::string out;
    CAnalyseDoc* doc = Doc();
    CTreeData* window = doc ? doc->GetWindowNode() : nullptr;
    if (!doc || !window)
        return out;
    DEVICE_TIME start{};
    const CTreeRecord& r = window->Record();
    // The start time is seven 32-bit fields, 4 bytes apart, running from seconds up to the year
    // with the microseconds last.
    start.second = r.I32(WindowField::kRecStartTime);
    start.minute = r.I32(WindowField::kRecStartTime + 4);
    start.hour = r.I32(WindowField::kRecStartTime + 8);
    start.day = r.I32(WindowField::kRecStartTime + 12);
    start.month = r.I32(WindowField::kRecStartTime + 16);
    start.year = r.I32(WindowField::kRecStartTime + 20);
    start.microsecond = r.I32(WindowField::kRecStartTime + 24);
    return FormatTimeText(out, double(doc->GetSamplingDisp()), sample, doc->GetSamplingDispUnit(),
                          r.I32(WindowField::kTimeMode), start);
}
