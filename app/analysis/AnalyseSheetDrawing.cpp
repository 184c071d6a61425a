// CAnalyseDispView: the common steps of an analysis sheet and the Y-T sheet
// in "Waves display": grid legend, bands, ranges, grid, scale texts, the wave
// from the display data, the trigger and D-cursor marks, the cursors with
// their read-outs and the hand-over of interval statistics, and the times
// along the bottom.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/AnalyseTrace.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgZoom.h"
#include "app/draw/DrawPrimitives.h"
#include "app/draw/ScaleText.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <optional>

using platform::COLORREF;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

using namespace SheetColour;

namespace {

constexpr COLORREF kSelectedDark = 0x585858;
constexpr COLORREF kSelectedLight = 0x787878;
constexpr COLORREF kZoomMark = 0x000080; // the zoom window's rubber band colour

COLORREF KindColour(int32_t kind)
{
    switch (kind) {
    case TreeKind::kYtSheet: return CSheetDispView::kYtColour;
    case TreeKind::kXySheet: return CSheetDispView::kXyColour;
    case TreeKind::kDigitalSheet: return CSheetDispView::kDigitalColour;
    default: return CSheetDispView::kBarColour;
    }
}

std::string Printf(const std::string& format, auto... args)
{
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format.c_str(), args...);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
}

// A Y-T channel's label: its name and unit ("-------" for a calculation
// channel the manager no longer has).
std::string YtLabelText(const CTreeData& entry, const AnalyseChannel& ch)
{
    std::string label = ch.source.missing && ch.source.calc ? std::string("-------") : entry.Name();
    return label + "[" + (ch.source.missing ? std::string() : ch.source.unit) + "]";
}

// Where a Y-T channel's label stands: at the top left of its plot, under the
// labels before it when the channels share one plot.
Point YtLabelAt(const Rect& band, int unit, bool overlay, int k, int labelHeight)
{
    const Rect plot = SheetPainter::PlotRect(band, 12);
    return {plot.left + 2 * unit, band.top + unit + (overlay ? k * labelHeight : 0)};
}

// The shown position's line and time text.
constexpr COLORREF kPositionColour = 0xA00000;

// x of sample pos over a plot showing first..last.
int SampleX(int64_t pos, int64_t first, int64_t last, const Rect& plot)
{
    const int64_t span = last - first;
    if (span <= 0)
        return plot.left;
    const __int128 x = __int128(pos - first) * plot.Width() / span;
    return plot.left + int(std::clamp<__int128>(x, -(1 << 24), 1 << 24));
}

// Samples and values on the view's plot of the shown range.
class ViewPlace : public ReadoutPlace {
public:
    ViewPlace(const AnalyseDisplayRange& shown, const Rect& plot, double high, double low, int unit)
        : m_shown(shown), m_plot(plot), m_high(high), m_low(low), m_unit(unit)
    {
    }
    // A sample beyond the shown range is marked at the plot's edge it lies beyond.
    int X(int64_t pos) const override
    {
        return std::clamp(SampleX(pos, m_shown.first, m_shown.last, m_plot), m_plot.left, m_plot.right);
    }
    int Y(int status, double v) const override
    {
        if (status == 2)
            return m_plot.bottom;
        if (status != 0)
            return m_plot.top;
        const int h = m_plot.Height();
        return m_plot.top + h - std::clamp(ValueRow(v, m_low, m_high, h), -h, 2 * h);
    }
    int Unit() const override { return m_unit; }

private:
    AnalyseDisplayRange m_shown;
    Rect m_plot;
    double m_high, m_low;
    int m_unit;
};

} // namespace

CAnalyseDispView::ReadoutRange CAnalyseDispView::DrawCursorReadouts(DrawContext& dc, const Channel& ch,
                                                                    uint32_t options, bool guides, int labelHeight,
                                                                    const Rect& plot, double high, double low,
                                                                    int64_t a, int64_t b, bool storedExtremes,
                                                                    int64_t maxPos, int64_t minPos)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return {};
    const ViewPlace place(doc->GetDisplayRange(), plot, high, low, std::max(1, int(OutputScale())));
    const ReadoutRange found =
        m_readouts.Draw(dc, ch, options, guides, labelHeight, plot, place, a, b, storedExtremes, maxPos, minPos);
    // The zoom window shows the same read-outs: it follows a change of them.
    static uint32_t s_optionsInZoom = 0;
    if (m_pZoomWnd && options != s_optionsInZoom) {
        s_optionsInZoom = options;
        m_pZoomWnd->Repaint();
    }
    return found;
}

void CAnalyseDispView::ComputeIntervalStatistics(const Channel& ch, const ReadoutRange& range, int64_t first,
                                                 int64_t last)
{
    m_readouts.ComputeStatistics(ch, range, first, last);
}

std::pair<int64_t, int64_t> CAnalyseDispView::ShownCursors(const CTreeRecord& sheet, const AnalyseDisplayRange& shown)
{
    const int64_t last = std::max(shown.first, shown.last);
    return {std::clamp(sheet.I64(SheetField::kCursorA), shown.first, last),
            std::clamp(sheet.I64(SheetField::kCursorB), shown.first, last)};
}

void CAnalyseDispView::NormaliseCursors(CTreeData& sheet) const
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    const AnalyseDisplayRange r = doc->GetDisplayRange();
    CTreeRecord& rec = sheet.Record();
    if (rec.I32(SheetField::kCursorReset) != 0) {
        rec.SetI32(SheetField::kCursorReset, 0);
        const int64_t span = std::max<int64_t>(0, r.last - r.first);
        rec.SetI64(SheetField::kCursorA, r.first + span / 3);
        rec.SetI64(SheetField::kCursorB, r.first + 2 * span / 3);
    }
    // The user's measurement lies between the two samples the cursors stand
    // on: paging and auto-run move the shown range, never the cursors.
    const int64_t a = rec.I64(SheetField::kCursorA), b = rec.I64(SheetField::kCursorB);
    if (a > b) {
        rec.SetI64(SheetField::kCursorA, b);
        rec.SetI64(SheetField::kCursorB, a);
    }
    const auto [shownA, shownB] = ShownCursors(rec, r);
    rec.SetI32(SheetField::kCursorOffsetA, int32_t(std::min<int64_t>(shownA - r.first, INT32_MAX)));
    rec.SetI32(SheetField::kCursorOffsetB, int32_t(std::min<int64_t>(shownB - r.first, INT32_MAX)));
}

void CAnalyseDispView::DrawAnalysisSheet(CTreeData& sheet, DrawContext& dc)
{
    using namespace TreeKind;
    CAnalyseDoc* doc = Doc();
    if (!doc || sheet.GetCheck() == 0)
        return;
    const int32_t kind = sheet.Kind();
    if (kind != kYtSheet && kind != kXySheet && kind != kDigitalSheet && kind != kBarSheet)
        return;
    m_bPrinterMode = dc.IsPrinting() ? 1 : 0;
    const CTreeRecord& rec = sheet.Record();
    if (kind == kYtSheet)
        m_bDivDisplay = rec.I32(SheetField::kDivDisplay) != 0 ? 1 : 0;
    else if (kind == kXySheet)
        m_bDivDisplay = 0;
    NormaliseCursors(sheet);
    m_crSheetBack = kWhite;

    SheetPaintSetup setup;
    setup.scaled = m_bScaled;
    setup.scale = m_dScale;
    setup.smallFont = m_nSmallFont;
    setup.largeFont = m_nLargeFont;
    setup.options = SheetOptionsOf(sheet, CurrentGroup() ? CurrentGroup() : sheet.Parent());
    setup.grid = m_crGrid;
    SheetPainter painter(dc, sheet, setup);
    const int transparency = std::clamp(rec.I32(SheetField::kTransparency), 0, 100);
    painter.DrawFrame(KindColour(kind), int(m_dScale));
    painter.FillBackground(kWhite, transparency);
    painter.DrawTitle(transparency);

    SheetPass pass{dc, sheet, painter, *doc, doc->GetDisplayRange()};
    pass.unit = painter.Unit();
    pass.onScreen = !m_bScaled;
    pass.transparency = transparency;
    pass.labelHeight = LabelHeightFor(painter.ChannelArea().Width(), m_nSmallFont, m_nLargeFont);
    m_nTitleLine = painter.Inner().top;
    if (kind == kDigitalSheet || kind == kBarSheet) {
        DrawDigitalOrBarSheet(pass);
        return;
    }
    const int64_t shown = pass.range.last - pass.range.first + 1;
    if (shown < 2 || painter.Channels().empty())
        return;
    if (kind == kXySheet)
        DrawXySheet(pass);
    else
        DrawYtSheet(pass);
}

std::string CAnalyseDispView::GridLegend(const CTreeData& sheet) const
{
    const CTreeRecord& rec = sheet.Record();
    const bool fixed = rec.I32(SheetField::kGridByStep) != 0;
    const bool div = rec.I32(SheetField::kDivDisplay) != 0;
    int divValue = 0;
    std::string unit;
    if (div) {
        for (CTreeData* c = sheet.FirstChild(); c; c = c->Next()) {
            if (c->GetCheck() == 0)
                continue;
            const Channel ch = ResolveChannel(*c);
            if (!ch.present)
                continue;
            divValue = c->Record().I32(SheetChannelField::kDivValue);
            unit = "[" + ch.source.unit + "]";
            break;
        }
    }
    std::string legend;
    if (!fixed && !div)
        legend = AnalyseString(IDS_ANA_GRID_AUTO);
    else if (!fixed)
        legend = Printf(AnalyseString(IDS_ANA_GRID_DIV_AUTO), divValue, unit.c_str());
    else if (!div)
        legend = Printf(AnalyseString(IDS_ANA_GRID_FIXED), rec.F64(SheetField::kValueStep),
                        rec.F64(SheetField::kTimeStep));
    else
        legend = Printf(AnalyseString(IDS_ANA_GRID_DIV_FIXED), divValue, unit.c_str(), rec.F64(SheetField::kTimeStep));
    CAnalyseDoc* doc = Doc();
    const std::string start = TimeText(doc ? doc->GetDisplayRange().first : 0);
    const int width = int(std::count(start.begin(), start.end(), ':'));
    std::string format;
    CTreeData* window = doc ? doc->GetWindowNode() : nullptr;
    GetTimeFormatName(format, doc ? doc->GetSamplingDispUnit() : 0,
                      window ? window->Record().I32(WindowField::kTimeMode) : 0, width);
    return legend + " " + AnalyseString(IDS_ANA_TIME_LEGEND) + format + " ";
}

void CAnalyseDispView::DrawYtSheet(SheetPass& pass)
{
    const CTreeRecord& rec = pass.sheet.Record();
    if (pass.doc.GetWaveMode() == 0) {
        DrawDataTable(pass.dc, pass.painter.ChannelArea(), pass.sheet, int(pass.painter.Channels().size()));
        return;
    }
    if (pass.painter.TitleShown() && m_bYtTitleInfo) {
        const Rect inner = pass.painter.Inner();
        pass.painter.Text(inner.right - 2 * pass.unit, inner.top, 1, GridLegend(pass.sheet), kWhite,
                          pass.painter.TitleFontHeight());
    }
    m_readouts.TakeRequest(pass.sheet);

    pass.overlay = rec.I32(SheetField::kOverlay) != 0 || rec.I32(SheetField::kDivDisplay) != 0;
    const std::vector<CTreeData*>& entries = pass.painter.Channels();
    // Two lines at the bottom for the times of the shown range.
    Rect area = pass.painter.ChannelArea();
    const int timeRoom = std::min(area.Height() / 3, 2 * (pass.labelHeight + pass.unit));
    area.bottom -= timeRoom;
    const std::vector<Rect> rows = SheetPainter::SplitRows(area, int(entries.size()), pass.overlay);
    // The channel labels and the cursors' read-outs are drawn after all
    // else, so that no trace, mark or cursor line of any channel runs
    // through them; the read-outs keep clear of the labels, and on an opaque
    // sheet both stand on its white.
    struct Label {
        Point at;
        std::string text;
        COLORREF colour;
        int height;
        Rect box;
    };
    std::vector<Label> labels;
    std::vector<Rect> labelBoxes;
    for (size_t k = 0; k < entries.size(); ++k) {
        const Channel ch = ResolveChannel(*entries[k]);
        const int labelHeight = LabelHeightFor(rows[k].Width(), m_nSmallFont, m_nLargeFont);
        const Point at = YtLabelAt(rows[k], pass.unit, pass.overlay, int(k), labelHeight);
        const std::string text = YtLabelText(*entries[k], ch);
        const Rect box = PlaceTextRect(at.x, at.y, 0, DeviceTextExtent(pass.dc, text, labelHeight, true), nullptr);
        labels.push_back({at, text, ch.source.missing ? kBlack : ch.source.colour, labelHeight, box});
        labelBoxes.push_back(box);
    }
    const std::optional<COLORREF> background =
        pass.transparency == 0 ? std::optional<COLORREF>(kWhite) : std::nullopt;
    m_readouts.HoldTexts(std::move(labelBoxes), background);
    Rect lastPlot;
    for (size_t k = 0; k < entries.size(); ++k) {
        DrawYtChannel(pass, *entries[k], rows[k], int(k));
        lastPlot = SheetPainter::PlotRect(rows[k], 12);
        m_readouts.SendRow(entries[k]->Name());
    }
    m_readouts.DrawTexts(pass.dc);
    for (const Label& label : labels) {
        if (background)
            pass.dc.FillSolidRect(label.box, *background);
        pass.painter.Text(label.at.x, label.at.y, 0, label.text, label.colour, label.height);
    }
    m_readouts.EndRequest(pass.sheet);
    if (&pass.sheet == pass.doc.GetCurrentNode() || (pass.doc.GetCurrentNode() &&
                                                     pass.doc.GetCurrentNode()->Parent() == &pass.sheet))
        m_rcSelectedGraph = lastPlot;
    Rect times{lastPlot.left, area.bottom, lastPlot.right, area.bottom + timeRoom};
    DrawYtTimeTexts(pass, times, pass.labelHeight);
}

void CAnalyseDispView::DrawYtChannel(SheetPass& pass, CTreeData& entry, const Rect& band, int k)
{
    DrawContext& dc = pass.dc;
    const CTreeRecord& sheetRec = pass.sheet.Record();
    SheetPainter::StoreRect(entry, SheetChannelField::kBandRect, band);
    if (!pass.overlay || k == 0)
        pass.painter.DrawSeparator(band, k == 0);
    if (pass.onScreen && pass.doc.GetCurrentNode() == &entry) {
        Rect r = band;
        dc.Draw3dRect(r, kSelectedDark, kSelectedLight);
        r.Deflate(pass.unit);
        dc.Draw3dRect(r, kSelectedDark, kSelectedLight);
    }
    const Rect plot = SheetPainter::PlotRect(band, 12);
    SheetPainter::StoreRect(entry, SheetChannelField::kPlotRect, plot);
    const int labelHeight = LabelHeightFor(band.Width(), m_nSmallFont, m_nLargeFont);
    m_nLabelHeight = labelHeight;
    if (!pass.overlay)
        pass.painter.DrawPlotFrame(plot);

    // The channel's label is drawn with the sheet's read-outs (DrawYtSheet).
    const Channel ch = ResolveChannel(entry);
    const COLORREF colour = ch.source.missing ? kBlack : ch.source.colour;
    if (!ch.source.missing && !ch.hasSamples) {
        pass.painter.Text(band.left + band.Width() / 2, band.top + band.Height() / 2, 8,
                          AnalyseString(IDS_ANA_NO_DISPLAY_DATA), colour, labelHeight);
        return;
    }
    if (!ch.Drawable())
        return;

    // The sheet table is brought up to the shown range first: it also gives the automatic range.
    ch.cache->GetBlockTable(DispDevData::kSheet, ch.index, 0);
    CTreeRecord& rec = entry.Record();
    double high = 0.0, low = 0.0;
    YtValueRange(pass.sheet, entry, ch, k, high, low);
    const DISP_CHANNEL* cached = ch.cache->GetChannel(ch.index);

    // Grid: quarters once per plot, or by step for every channel.
    if (sheetRec.I32(SheetField::kGrid) != 0) {
        if (sheetRec.I32(SheetField::kGridByStep) == 0) {
            if (!pass.overlay || k == 0)
                pass.painter.DrawFixedGrid(plot);
        } else {
            const double span = CalcTimeSpan(pass.range.last - pass.range.first, pass.doc.GetSamplingDisp(),
                                              pass.doc.GetSamplingDispUnit());
            pass.painter.DrawTimeGrid(plot, span, sheetRec.F64(SheetField::kTimeStep));
            if (!ch.Logic()) {
                const double step = m_bDivDisplay ? double(rec.I32(SheetChannelField::kDivValue))
                                                  : sheetRec.F64(SheetField::kValueStep);
                pass.painter.DrawValueGrid(plot, high - low, step);
            }
        }
    }

    if (rec.I32(SheetChannelField::kScaleTexts) != 0) {
        const int column = pass.overlay ? k : 0;
        const int x = plot.left - 2 * pass.unit - column * (plot.left - band.left) / 3;
        if (ch.Logic()) {
            const int lanes = LogicLaneCount(ch.dataType);
            for (int i = 0; i < lanes; ++i) {
                const bool on = !cached || cached->nBitMask == 0 || (cached->nBitMask >> i) & 1;
                const int y = plot.top + (6 * i + 3) * plot.Height() / (6 * lanes);
                pass.painter.Text(x, y, 5, Printf("%2d", i + 1), on ? colour : 0x808080, labelHeight);
            }
        } else {
            const int decimals = rec.I32(SheetChannelField::kDecimals);
            std::string hi, mid, lo;
            FormatMeasuredValue(hi, high, decimals, 0);
            FormatMeasuredValue(mid, (low + high) / 2, decimals, 0);
            FormatMeasuredValue(lo, low, decimals, 0);
            pass.painter.Text(x, plot.top, 1, hi, colour, labelHeight);
            pass.painter.Text(x, plot.top + plot.Height() / 2, 5, mid, colour, labelHeight);
            pass.painter.Text(x, plot.bottom, 2, lo, colour, labelHeight);
        }
    }

    DrawMouseSelection(dc, pass.sheet, plot, k, pass.transparency);
    if (ch.Logic())
        DrawLogicLanes(pass, ch, plot, colour);
    else
        DrawWave(pass, ch, plot, high, low, colour);
    DrawYtMarks(pass, entry, ch, plot, high, low, labelHeight, k == 0);
    // The zoom window shows this channel, or every channel of a shared plot.
    int position = 1;
    for (const CTreeData* c = pass.sheet.FirstChild(); c && c != &entry; c = c->Next())
        ++position;
    if (pass.overlay ? k == 0 : (m_zoom.channel == 0 || m_zoom.channel == position))
        DrawZoomMark(pass, plot);
}

void CAnalyseDispView::YtValueRange(const CTreeData& sheet, CTreeData& entry, const Channel& ch, int k, double& high,
                                    double& low) const
{
    CTreeRecord& rec = entry.Record();
    high = ch.source.high;
    low = ch.source.low;
    const int mode = rec.I32(SheetChannelField::kScaleMode);
    const DISP_CHANNEL* cached = ch.cache && ch.index >= 0 ? ch.cache->GetChannel(ch.index) : nullptr;
    // A channel without a range of its own (a calculation channel whose
    // scale was left at 0 to 0) is scaled to its values, as auto is: on no
    // range at all its trace would be a flat line.
    const bool noRange = !(high != low) || !std::isfinite(high) || !std::isfinite(low);
    if ((mode == 1 || (mode == 0 && noRange)) && cached && cached->hasSheetExtremes) {
        high = cached->dSheetMax;
        low = cached->dSheetMin;
        if (!(high > low)) {
            // Values all alike: they lie on the middle line.
            const double margin = std::max(1.0, std::abs(high) * 0.1);
            high += margin;
            low -= margin;
        }
        if (mode == 0) {
            rec.SetF64(SheetChannelField::kRangeHigh, high);
            rec.SetF64(SheetChannelField::kRangeLow, low);
        }
    } else if (mode == 2 && rec.F64(SheetChannelField::kFixedHigh) != rec.F64(SheetChannelField::kFixedLow)) {
        high = rec.F64(SheetChannelField::kFixedHigh);
        low = rec.F64(SheetChannelField::kFixedLow);
    } else {
        rec.SetF64(SheetChannelField::kRangeHigh, high);
        rec.SetF64(SheetChannelField::kRangeLow, low);
    }
    if (sheet.Record().I32(SheetField::kDivDisplay) != 0)
        ApplyZeroLinePercent(sheet, k, &high, &low);
}

void CAnalyseDispView::DrawZoomMark(SheetPass& pass, const Rect& plot)
{
    // The part of the sheet the zoom window shows, framed in the zoom's colour.
    if (!m_pZoomWnd || !m_zoom.shown || m_zoom.target != &pass.sheet || !pass.onScreen)
        return;
    const int64_t w = plot.Width(), h = plot.Height();
    const Rect mark{plot.left + int(w * m_zoom.hStart / AnalyseZoomState::kUnits),
                    plot.top + int(h * m_zoom.vStart / AnalyseZoomState::kUnits),
                    plot.left + int(w * m_zoom.hEnd / AnalyseZoomState::kUnits),
                    plot.top + int(h * m_zoom.vEnd / AnalyseZoomState::kUnits)};
    DrawContext& dc = pass.dc;
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_DOT, 1, kZoomMark});
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::NullBrush());
    dc.Rectangle(mark.left, mark.top, std::max(mark.left + 1, mark.right), std::max(mark.top + 1, mark.bottom));
    dc.SelectBrush(oldBrush);
    dc.SelectPen(old);
}

void CAnalyseDispView::DrawWave(SheetPass& pass, const Channel& ch, const Rect& plot, double high, double low,
                                COLORREF colour)
{
    const DISP_BLOCK* blocks = ch.cache->GetBlockTable(DispDevData::kSheet, ch.index, 0);
    const int n = ch.cache->GetSheetBlocks();
    // Each block covers several samples: their envelope.
    const bool envelope = pass.range.last - pass.range.first + 1 > n;
    DrawWaveTrace(pass.dc, blocks, n, envelope, TracePlace{plot}, high, low, pass.unit, colour);
}

void CAnalyseDispView::DrawLogicLanes(SheetPass& pass, const Channel& ch, const Rect& plot, COLORREF colour)
{
    const DISP_BLOCK* blocks = ch.cache->GetBlockTable(DispDevData::kSheet, ch.index, 0);
    const DISP_CHANNEL* cached = ch.cache->GetChannel(ch.index);
    DrawLogicTrace(pass.dc, blocks, ch.cache->GetSheetBlocks(), LogicLaneCount(ch.dataType),
                   cached ? cached->nBitMask : 0, TracePlace{plot}, pass.unit, colour);
}

void CAnalyseDispView::DrawYtMarks(SheetPass& pass, CTreeData& entry, const Channel& ch, const Rect& plot,
                                   double high, double low, int labelHeight, bool firstChannel)
{
    DrawContext& dc = pass.dc;
    CTreeRecord& sheetRec = pass.sheet.Record();
    const AnalyseDisplayRange& r = pass.range;
    const uint32_t options = uint32_t(sheetRec.I32(SheetField::kReadoutMask));

    if (sheetRec.I32(SheetField::kCursorShown) != 0) {
        // The read-outs are those of the cursors' own samples, wherever
        // they lie; a cursor beyond the shown range is drawn at its edge.
        const int64_t a = sheetRec.I64(SheetField::kCursorA), b = sheetRec.I64(SheetField::kCursorB);
        // The cursors' dashed lines run on past the channel's band: within
        // the sheet, never over its frame or beyond it onto the page.
        const int sheetClip = dc.SaveDC();
        dc.IntersectClipRect(pass.painter.Inner());
        const ReadoutRange found = DrawCursorReadouts(dc, ch, options, true, labelHeight, plot, high, low, a, b);
        dc.RestoreDC(sheetClip);
        CTreeRecord& rec = entry.Record();
        rec.SetI64(SheetChannelField::kMaxPos, found.maxPos);
        rec.SetI64(SheetChannelField::kMinPos, found.minPos);
        int count = rec.I32(SheetChannelField::kSavedCount);
        if (count > SheetChannelField::kMaxSaved || count < 0) {
            rec.SetI32(SheetChannelField::kSavedCount, 0);
            count = 0;
        }
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(plot);
        for (int i = 0; i < count; ++i) {
            const size_t at = SheetChannelField::kSavedEntries + SheetChannelField::kSavedSize * size_t(i);
            if (rec.I32(at + SheetChannelField::kSavedShown) == 0)
                continue;
            DrawCursorReadouts(dc, ch, uint32_t(rec.I32(at + SheetChannelField::kSavedMask)), false, labelHeight,
                               plot, high, low, rec.I64(at + SheetChannelField::kSavedA),
                               rec.I64(at + SheetChannelField::kSavedB), true,
                               rec.I64(at + SheetChannelField::kSavedMaxPos),
                               rec.I64(at + SheetChannelField::kSavedMinPos));
        }
        dc.RestoreDC(saved);
    }

    const int H = plot.Height();
    auto valueY = [&](int status, double v) {
        if (status == 2)
            return plot.bottom - 1;
        if (status != 0)
            return plot.top;
        // A value beyond the scale is marked at the plot's edge, never over
        // the title bar or a neighbouring plot.
        return plot.bottom - 1 - std::clamp(ValueRow(v, low, high, H - 1), 0, std::max(0, H - 1));
    };

    const int64_t trigger = pass.doc.GetTriggerAddr();
    if (sheetRec.I32(SheetField::kTriggerPoint) != 0 && trigger >= r.first && trigger <= r.last) {
        DISP_SAMPLE s;
        ch.cache->GetSample(s, trigger, ch.index);
        const int x = SampleX(trigger, r.first, r.last, plot);
        const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, pass.unit, kRed});
        dc.MoveTo(x, plot.top);
        dc.LineTo(x, plot.bottom);
        dc.SelectPen(old);
        // The texts stand right of the line, or left of it where they would
        // run past the plot's right edge.
        const auto fitsRight = [&](const std::string& t) {
            return x + 2 * pass.unit + pass.painter.TextWidth(t, labelHeight) <= plot.right;
        };
        if (!pass.overlay || firstChannel) {
            pass.painter.Text(x, plot.top, 4, AnalyseString(IDS_ANA_MARK_TRIGGER), kRed, labelHeight);
            const std::string time = TimeText(trigger);
            const bool right = fitsRight(time);
            pass.painter.Text(right ? x + 2 * pass.unit : x - 2 * pass.unit, plot.top + labelHeight, right ? 0 : 1,
                              time, kRed, labelHeight);
        }
        if (ch.Logic()) {
            const int lanes = LogicLaneCount(ch.dataType);
            for (int lane = 0; lane < lanes; ++lane) {
                const int y = plot.top + (3 + 6 * lane) * H / (6 * lanes);
                pass.painter.Text(x + 2 * pass.unit, y, 7, ((s.rawUpper >> lane) & 1) ? "1" : "0",
                                  ch.source.colour, labelHeight);
            }
        } else {
            // On the plot, below the trigger's mark and time at its top.
            const std::string value = FormatValue(ch, s.upper, s.result);
            const bool right = fitsRight(value);
            const int marks = !pass.overlay || firstChannel ? 2 * labelHeight : 0;
            const int y = std::clamp(valueY(s.result, s.upper), plot.top + marks + labelHeight / 2 + pass.unit,
                                     std::max(plot.top, plot.bottom - labelHeight / 2 - pass.unit));
            pass.painter.Text(right ? x + 2 * pass.unit : x - 2 * pass.unit, y, right ? 7 : 5, value,
                              ch.source.colour, labelHeight);
        }
    }

    if (sheetRec.I32(SheetField::kDCursor) != 0 && !ch.Logic()) {
        DISP_SAMPLE s;
        ch.cache->GetSample(s, r.current, ch.index);
        const int y = valueY(s.result, s.upper);
        const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, pass.unit, ch.source.colour});
        if (options & SheetField::kReadoutCross) {
            const int dashes = std::max(0, plot.Width() / 20);
            for (int i = 0; i < dashes; ++i) {
                const int x0 = plot.left + 30 * i;
                if (x0 >= plot.right)
                    break;
                dc.MoveTo(x0, y);
                dc.LineTo(std::min(x0 + 20, plot.right), y);
            }
        } else {
            dc.MoveTo(plot.left, y);
            dc.LineTo(plot.right, y);
        }
        dc.SelectPen(old);
        // Above its line, or below it where the line runs along the plot's top.
        const int code = y - labelHeight < plot.top ? 1 : 2;
        pass.painter.Text(plot.right - 2 * pass.unit, y, code, FormatValue(ch, s.upper, s.result), ch.source.colour,
                          labelHeight);
        if (options & SheetField::kReadArrow)
            DrawArrowHead(dc, Point{plot.right, y}, 1, labelHeight);
    }

    // The shown position, which the mouse picks and drags in the plot: its
    // line stands where it is, in the colour of its time under the sheet.
    // Paper shows the sheet, not what the mouse handles.
    if (!dc.IsPrinting() && r.current >= r.first && r.current <= r.last) {
        const int x = SampleX(r.current, r.first, r.last, plot);
        const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, kPositionColour});
        dc.MoveTo(x, plot.top);
        dc.LineTo(x, plot.bottom);
        dc.SelectPen(old);
    }
}

void CAnalyseDispView::DrawYtTimeTexts(SheetPass& pass, const Rect& strip, int height)
{
    const AnalyseDisplayRange& r = pass.range;
    const CTreeRecord& rec = pass.sheet.Record();
    // Parentheses and digits reach higher than a line's digits sink: the
    // second line keeps a gap below the first.
    const int line2 = strip.top + height + 3 * pass.unit;
    int intervalEnd = INT32_MIN / 2; // where the interval text ends on the second line
    if (m_bDivDisplay) {
        DrawTimePerDivText(pass.dc, strip.left, strip.top, 0, height, pass.sheet);
    } else {
        std::string interval;
        FormatSamplingInterval(interval, pass.doc.GetSamplingDisp(), pass.doc.GetSamplingDispUnit());
        // Under the value labels, but never out of the sheet at its left.
        intervalEnd = std::max(strip.left - 2 * pass.unit,
                               pass.painter.Inner().left + pass.unit + pass.painter.TextWidth(interval, height));
        pass.painter.Text(intervalEnd, line2, 1, interval, kBlack, height);
        // The middle time stands under its own sample: on a range of few
        // samples the sample nearest the middle lies visibly off it. A range
        // of one or two samples has no sample between its ends.
        const int64_t middle = r.first + (r.last - r.first) / 2;
        pass.painter.Text(strip.left, strip.top, 4, TimeText(r.first), kBlack, height);
        if (middle > r.first && middle < r.last)
            pass.painter.Text(SampleX(middle, r.first, r.last, strip), strip.top, 4, TimeText(middle), kBlack, height);
        if (r.last > r.first)
            pass.painter.Text(strip.right, strip.top, 4, TimeText(r.last), kBlack, height);
    }
    // The shown position, under its place in the range; at the start of the
    // range it stands right of the interval instead of over it.
    const std::string position = TimeText(r.current);
    const int half = pass.painter.TextWidth(position, height) / 2;
    const int x = std::max(SampleX(r.current, r.first, r.last, strip), intervalEnd + 2 * pass.unit + half);
    pass.painter.Text(x, line2, 4, position, kPositionColour, height);
    if (rec.I32(SheetField::kCursorTexts) != 0 && rec.I32(SheetField::kCursorShown) != 0)
        for (int i = 0; i < 2; ++i)
            pass.painter.Text(m_readouts.CursorX(i), line2, 4, m_readouts.CursorTime(i), kBlack, height);
}
