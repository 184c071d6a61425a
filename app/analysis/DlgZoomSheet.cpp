// DlgZoom: the picture. The zoomed Y-T sheet enlarged by the window's part of
// it (traces, grid, labels, scale and time texts), and the window's report
// comments and lines at their enlarged places.

#include "app/analysis/DlgZoom.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgZoomPass.h"
#include "app/draw/DrawPrimitives.h"
#include "app/draw/ReportObjects.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "app/shell/ValueTexts.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <vector>

using platform::COLORREF;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kFrame = 0x808080;
constexpr COLORREF kLaneOff = 0x808080;
// The zoom's grid is finer than the view's: drawn lighter, so the traces stay in front.
constexpr COLORREF kGrid = 0xC8C8C8;

std::string LaneNumber(int lane)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d", lane + 1);
    return buf;
}

// The index of entry among the checked children of sheet (as the view counts its channels).
int CheckedIndex(const CTreeData& sheet, const CTreeData& entry)
{
    int k = 0;
    for (const CTreeData* c = sheet.FirstChild(); c; c = c->Next()) {
        if (c == &entry)
            return k;
        if (c->GetCheck() != 0)
            ++k;
    }
    return k;
}

} // namespace

void DlgZoom::Render(DrawContext& dc)
{
    m_rcClient = GetClientRect();
    dc.FillSolidRect(m_rcClient, kWhite);
    m_dPrintScale = 1.0;
    m_nTextSize = std::max(10, (m_rcClient.right + m_rcClient.bottom) / 180);
    m_nLargeTextSize = m_nTextSize * 3 / 2;
    CTreeData* group = SheetGroup();
    CTreeData* report = ReportNode();

    const ZoomMath::AxisPart h = ZoomMath::ShownPart(m_hPos, m_hZoom);
    m_hPos = ZoomMath::ClampUnits(m_hPos);
    m_hStart = h.start;
    m_hEnd = h.end;
    const ZoomMath::AxisPart v = ZoomMath::ShownPart(m_vPos, m_vZoom);
    m_vPos = ZoomMath::ClampUnits(m_vPos);
    m_vStart = v.start;
    m_vEnd = v.end;
    UpdateView();

    if (group && group->GetCheck() != 0 && m_pDoc) {
        {
            // The caches' readers let a waiting paint in between their slices.
            CAnalyseDoc::DisplayLock lock(*m_pDoc);
            DrawGroup(*group, dc);
        }
        // The page is built after the paint: never under the lock, nor inside a paint.
        if (m_pSettingsDue)
            Post(kSettingsDue, 0, 0);
    }
    if (report && report->GetCheck() != 0 && m_pDoc)
        DrawGroup(*report, dc);
    UpdateScrollBars();
}

void DlgZoom::DrawGroup(CTreeData& group, DrawContext& dc)
{
    m_pDrawnGroup = &group;
    const Rect area = ViewGraphArea();
    for (CTreeData* c = group.FirstChild(); c; c = c->Next()) {
        if (c->GetCheck() == 0)
            continue;
        switch (c->Kind()) {
        case TreeKind::kYtSheet:
            // The zoomed sheet, once, however many Y-T sheets the group holds.
            if (c == m_pTarget)
                DrawNode(*c, dc);
            break;
        case TreeKind::kComment: {
            const TreeRect r = c->ObjectRect();
            if (area.Contains(Point{r.left, r.top}))
                DrawNode(*c, dc);
            break;
        }
        case TreeKind::kLine: {
            const TreeRect r = c->ObjectRect();
            if (area.Contains(Point{r.left, r.top}) && area.Contains(Point{r.right, r.bottom}))
                DrawNode(*c, dc);
            break;
        }
        default:
            break;
        }
    }
}

void DlgZoom::DrawNode(CTreeData& node, DrawContext& dc)
{
    if (node.GetCheck() == 0)
        return;
    switch (node.Kind()) {
    case TreeKind::kYtSheet: DrawYtSheet(node, dc); break;
    case TreeKind::kComment: DrawComment(node, dc); break;
    case TreeKind::kLine: DrawLine(node, dc); break;
    default: break;
    }
}

// ---- the Y-T sheet ---------------------------------------------------------------------------

void DlgZoom::DrawYtSheet(CTreeData& sheet, DrawContext& dc)
{
    if (!m_pDoc || !m_pView)
        return;
    const int cw = m_rcClient.Width();
    const int h = m_nTextSize, large = m_nLargeTextSize;
    const int band = std::min(cw / 20 + h, large);
    const int drawBottom = m_rcClient.bottom - large - m_rcClient.top - band;
    m_rcGraph = Rect{m_rcClient.left + cw / 6 + 8, 20, m_rcClient.right - cw / 6 + 8,
                     drawBottom - int(m_dPrintScale)};
    const AnalyseDisplayRange range = m_pDoc->GetDisplayRange();
    m_map.graph = m_rcGraph;
    m_map.zoomX = m_hZoom;
    m_map.zoomY = m_vZoom;
    m_map.startX = m_hStart;
    m_map.endX = m_hEnd;
    m_map.startY = m_vStart;
    m_map.endY = m_vEnd;
    m_map.viewFirst = range.first;
    m_map.viewSpan = std::max<int64_t>(0, range.last - range.first);

    PrepareCursors(sheet);
    DrawRubberBand(sheet, dc);
    // A recording of fewer than 2 samples, a sheet without channels or a
    // window too small for a graph shows no traces.
    if (m_pDoc->GetTotalSamples() < 2 || !sheet.FirstChild() || m_rcGraph.Width() <= 0 || m_rcGraph.Height() <= 0)
        return;

    // Divided sheets show the view's selected channel; a shared plot, or no
    // usable selection, shows every checked channel.
    std::vector<CTreeData*> entries;
    if (const int shown = ShownChannel(); shown > 0) {
        entries.push_back(sheet.GetChild(shown - 1));
    } else {
        for (CTreeData* c = sheet.FirstChild(); c; c = c->Next())
            if (c->GetCheck() != 0)
                entries.push_back(c);
    }
    if (entries.empty())
        return;

    SheetPass pass{dc, sheet, *m_pDoc, range, m_map.Place()};
    pass.labelHeight = std::clamp((cw / 6) / 5, h, std::max(h, large));
    pass.channels = int(entries.size());
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, kFrame});
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::NullBrush());
    dc.Rectangle(m_rcGraph.left - 1, m_rcGraph.top - 1, m_rcGraph.right + 1, m_rcGraph.bottom + 1);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);

    m_readouts.TakeRequest(sheet);
    for (size_t k = 0; k < entries.size(); ++k) {
        DrawYtChannel(pass, *entries[k], int(k));
        m_readouts.SendRow(entries[k]->Name());
    }
    m_readouts.EndRequest(sheet);
    DrawTimeTexts(pass, m_rcGraph.bottom + 2);
    if (pass.settingsDue)
        m_pSettingsDue = &sheet;
}

void DlgZoom::DrawYtChannel(SheetPass& pass, CTreeData& entry, int k)
{
    DrawContext& dc = pass.dc;
    const AnalyseChannel ch = m_pView->ResolveChannel(entry);
    pass.channel = ch;
    m_pLastChannel = &entry;
    std::string name = entry.Name();
    std::string unit = "[" + ch.source.unit + "]";
    COLORREF colour = ch.source.colour;
    if (ch.source.missing) {
        name = "-------";
        unit = "[]";
        colour = kBlack;
    }
    pass.colour = colour;

    // Name and unit in the left margin, a pair of label lines per channel.
    const int lh = pass.labelHeight;
    const int labelTop = m_rcGraph.top + 2 * k * lh;
    {
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(Rect{m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcGraph.bottom});
        DrawDeviceText(dc, m_rcClient.left + 2, labelTop, 0, name, colour, lh, true);
        DrawDeviceText(dc, (m_rcClient.left + m_rcGraph.left) / 2, labelTop + lh, 4, unit, colour, lh, true);
        dc.RestoreDC(saved);
    }
    const bool first = pass.drawn++ == 0;
    if (first)
        DrawTimeGrid(pass, first);
    if (!ch.Drawable())
        return;

    // The view's table of the shown range, enlarged.
    const DISP_BLOCK* blocks = ch.cache->GetBlockTable(DispDevData::kSheet, ch.index, 0);
    const int n = ch.cache->GetSheetBlocks();
    double high = 0.0, low = 0.0;
    m_pView->YtValueRange(pass.sheet, entry, ch, CheckedIndex(pass.sheet, entry), high, low);
    const int textX = m_rcGraph.right + 4;
    if (ch.Logic()) {
        const int lanes = LogicLaneCount(ch.dataType);
        const DISP_CHANNEL* cached = ch.cache->GetChannel(ch.index);
        const int mask = cached ? cached->nBitMask : 0;
        DrawLogicTrace(dc, blocks, n, lanes, mask, pass.place, int(m_dPrintScale), colour);
        for (int lane = 0; lane < lanes; ++lane) {
            const bool shown = mask == 0 || ((mask >> lane) & 1);
            const int y = pass.place.Row(double(3 + 6 * lane) * m_rcGraph.Height() / (6 * lanes));
            if (y > m_rcGraph.top && y < m_rcGraph.bottom)
                DrawDeviceText(dc, textX, y, 7, LaneNumber(lane), shown ? colour : kLaneOff, lh, true);
        }
    } else {
        DrawValueGrid(pass, high, low, first);
        const bool envelope = pass.range.last - pass.range.first + 1 > n;
        DrawWaveTrace(dc, blocks, n, envelope, pass.place, high, low, int(m_dPrintScale), colour);
        // The top, middle and bottom of the part of the range shown.
        const int decimals = entry.Record().I32(SheetChannelField::kDecimals);
        const double top = pass.place.TopValue(low, high), bottom = pass.place.BottomValue(low, high);
        std::string hi, mid, lo;
        FormatMeasuredValue(hi, top, decimals, 0);
        FormatMeasuredValue(mid, (top + bottom) / 2, decimals, 0);
        FormatMeasuredValue(lo, bottom, decimals, 0);
        DrawDeviceText(dc, textX, m_rcGraph.top + k * lh, 0, hi, colour, lh, true);
        DrawDeviceText(dc, textX, (m_rcGraph.top + m_rcGraph.bottom) / 2 + k * lh, 7, mid, colour, lh, true);
        DrawDeviceText(dc, textX, m_rcGraph.bottom - k * lh, 3, lo, colour, lh, true);
    }
    DrawTriggerMark(pass, high, low, first);
    DrawCursorsAndReadouts(pass, entry, high, low);
}

void DlgZoom::DrawTimeGrid(SheetPass& pass, bool first)
{
    CTreeRecord& rec = pass.sheet.Record();
    const double span = CalcTimeSpan(m_map.Count(), pass.doc.GetSamplingDisp(), pass.doc.GetSamplingDispUnit());
    const ZoomMath::GridStep g =
        ZoomMath::FitGridStep(span, rec.F64(SheetField::kTimeStep), ZoomMath::kMaxTimeDivisions);
    if (g.changed) {
        rec.SetF64(SheetField::kTimeStep, g.step);
        pass.settingsDue = pass.settingsDue || first;
    }
    if (!g.drawn)
        return;
    const int x0 = m_map.SampleX(m_map.First()), x1 = m_map.SampleX(m_map.Last());
    DrawContext& dc = pass.dc;
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_DOT, 1, kGrid});
    // The lines run on past the last whole sample to the graph's right edge:
    // a part of a sparse recording may show most of a sample interval beyond
    // it (a zoom on 1.4 intervals would otherwise have its grid end at 1).
    // Less than an interval lies beyond it, so the count stays bounded.
    for (int k = 1; k <= 4 * ZoomMath::kMaxTimeDivisions + 4; ++k) {
        const double x = double(x0) + double(x1 - x0) * double(k) * g.step / span;
        if (x >= double(m_rcGraph.right))
            break;
        if (x <= double(m_rcGraph.left))
            continue;
        dc.MoveTo(int(x), m_rcGraph.top);
        dc.LineTo(int(x), m_rcGraph.bottom);
    }
    dc.SelectPen(old);
}

void DlgZoom::DrawValueGrid(SheetPass& pass, double high, double low, bool first)
{
    CTreeRecord& rec = pass.sheet.Record();
    const double span = high - low;
    const ZoomMath::GridStep g =
        ZoomMath::FitGridStep(span, rec.F64(SheetField::kValueStep), ZoomMath::kMaxValueDivisions);
    if (g.changed) {
        rec.SetF64(SheetField::kValueStep, g.step);
        pass.settingsDue = pass.settingsDue || first;
    }
    if (!g.drawn)
        return;
    DrawContext& dc = pass.dc;
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_DOT, 1, kGrid});
    for (int k = 1; k <= ZoomMath::kMaxValueDivisions && double(k) * g.step < span; ++k) {
        const int y = pass.place.ValueY(low + double(k) * g.step, low, high);
        if (y <= m_rcGraph.top || y >= m_rcGraph.bottom)
            continue;
        dc.MoveTo(m_rcGraph.left, y);
        dc.LineTo(m_rcGraph.right, y);
    }
    dc.SelectPen(old);
}

void DlgZoom::DrawTimeTexts(SheetPass& pass, int y)
{
    DrawContext& dc = pass.dc;
    const int lh = pass.labelHeight;
    std::string interval;
    FormatSamplingInterval(interval, pass.doc.GetSamplingDisp(), pass.doc.GetSamplingDispUnit());
    DrawDeviceText(dc, m_rcClient.left + 2, y, 0, interval, kBlack, lh, true);
    const int64_t first = m_map.First(), last = m_map.Last();
    const int x0 = std::clamp(m_map.SampleX(first), m_rcGraph.left, m_rcGraph.right);
    const int x1 = std::clamp(m_map.SampleX(last), m_rcGraph.left, m_rcGraph.right);
    // Each time under its own sample; a part inside one sample interval shows
    // the time of its sample once, and a middle sample only when there is one.
    DrawDeviceText(dc, x0, y, 0, TimeText(first), kBlack, lh, true);
    const int64_t middle = first + (last - first) / 2;
    if (middle > first && middle < last)
        DrawDeviceText(dc, std::clamp(m_map.SampleX(middle), m_rcGraph.left, m_rcGraph.right), y, 4,
                       TimeText(middle), kBlack, lh, true);
    if (last > first)
        DrawDeviceText(dc, x1, y, 1, TimeText(last), kBlack, lh, true);
}

std::string DlgZoom::TimeText(int64_t sample) const { return m_pView ? m_pView->TimeText(sample) : std::string(); }

void DlgZoom::DrawRubberBand(CTreeData& sheet, DrawContext& dc)
{
    if (m_pPressSheet != &sheet || !sheet.FirstChild() || m_nGrabbedCursor != 0 || m_nMouseState == 0)
        return;
    if (m_ptPress.y < m_rcGraph.top || m_ptPress.y > m_rcGraph.bottom)
        return;
    const Rect band{std::clamp(std::min(m_ptPress.x, m_ptCurrent.x), m_rcGraph.left, m_rcGraph.right),
                    std::clamp(std::min(m_ptPress.y, m_ptCurrent.y), m_rcGraph.top, m_rcGraph.bottom),
                    std::clamp(std::max(m_ptPress.x, m_ptCurrent.x), m_rcGraph.left, m_rcGraph.right),
                    std::clamp(std::max(m_ptPress.y, m_ptCurrent.y), m_rcGraph.top, m_rcGraph.bottom)};
    FillRectAlpha(dc, band, kRubberBand, std::clamp(sheet.Record().I32(SheetField::kTransparency), 0, 100));
}

// ---- report objects ------------------------------------------------------------------------------

Rect DlgZoom::MapObjectRect(const CTreeData& node) const
{
    const TreeRect raw = node.ObjectRect();
    const Rect area = ViewGraphArea();
    const int64_t w = area.Width(), h = area.Height();
    if (w <= 0 || h <= 0)
        return {};
    // Into sheet units over the view's graph, then onto the window's part of it.
    auto ux = [&](int x) { return (int64_t(x) - area.left) * ZoomMath::kUnits / w; };
    auto uy = [&](int y) { return (int64_t(y) - area.top) * ZoomMath::kUnits / h; };
    return Rect{m_map.UnitX(ux(raw.left)), m_map.UnitY(uy(raw.top)), m_map.UnitX(ux(raw.right)),
                m_map.UnitY(uy(raw.bottom))};
}

void DlgZoom::DrawComment(CTreeData& node, DrawContext& dc)
{
    const std::string text = node.Name();
    if (text.empty())
        return;
    Rect rc = MapObjectRect(node);
    // As wide as the view makes it: two characters to spare.
    const int chars = int(platform::Utf8ToCp932(text).size()) + 2;
    platform::Font font = CommentFont(node, std::max(1, rc.Height()), std::max(0, rc.Width() / chars));
    if (font.face.empty())
        font.face = dc.GetFont().face;
    const platform::Font old = dc.SelectFont(font);
    // A text that outgrows the window lowers and narrows its font, down to 2 pixels.
    const int cw = m_rcClient.Width(), ch = m_rcClient.Height();
    for (int guard = 0; guard < 64; ++guard) {
        const platform::Size extent = dc.GetTextExtent(text);
        const bool tall = extent.cy > ch && font.height > 2;
        const bool wide = extent.cx > cw && font.width > 2;
        if (!tall && !wide)
            break;
        if (tall)
            font.height = std::max(2, std::min(font.height - 1, int(int64_t(font.height) * ch / extent.cy)));
        if (wide)
            font.width = std::max(2, std::min(font.width - 1, int(int64_t(font.width) * cw / extent.cx)));
        dc.SelectFont(font);
    }
    rc.right = std::min(rc.right, m_rcGraph.right);
    rc.bottom = std::min(rc.bottom, m_rcGraph.bottom);
    // Whole inside its box, as the views draw it.
    FitCommentFont(dc, text, font, rc.Width());
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(m_rcGraph);
    DrawCommentText(dc, node, rc);
    dc.RestoreDC(saved);
    dc.SelectFont(old);
}

void DlgZoom::DrawLine(CTreeData& node, DrawContext& dc)
{
    const Rect rc = MapObjectRect(node);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(m_rcGraph);
    DrawLineObject(dc, node, rc.TopLeft(), rc.BottomRight(), m_dPrintScale,
                   (m_rcClient.Width() + m_rcClient.Height()) / 100);
    dc.RestoreDC(saved);
}
