// The acquisition view's sheets drawn from the newest samples the document's
// read buffers hold: the steps they share, the window of samples a channel
// entry shows (a device channel's, a logic channel's words, a calculation
// channel's computed values), and the X-Y, digital and bar sheets. The Y-T
// sheet is in MeasureYtSheet.cpp.

#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureSheetSteps.h"
#include "app/sheetview/SheetChannels.h"
#include "app/sheetview/SheetFields.h"
#include "app/draw/MeterDrawing.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ValueTexts.h"
#include "calc/Calc.h"
#include "calc/CalcInf.h"
#include "framework/AmpInf.h"
#include "framework/Device.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;

using namespace measuresheet;

namespace measuresheet {

// The range is settled before anything is mapped, and just the last branch writes to the record,
// so automatic and fixed modes leave the stored ends alone. With mode 2, both ends at 5.0 and
// equalFixed false, the entry falls through to the channel's own range and that range is stored;
// with equalFixed true the flat 5.0..5.0 is returned and TraceStep puts each sample on step 1.
void ChooseRange(CTreeRecord& rec, size_t modeAt, size_t fixedHighAt, size_t fixedLowAt, size_t highAt,
                 size_t lowAt, double seenMax, double seenMin, const SheetChannelSource& src, double& high,
                 double& low, bool equalFixed)
{
    const int mode = rec.I32(modeAt);
    const double fixedHigh = rec.F64(fixedHighAt), fixedLow = rec.F64(fixedLowAt);
    // When the caller saw no drawable sample it passes 0 for both ends, which gives a flat range
    // here, not an error.
    if (mode == 1) {
        high = seenMax;
        low = seenMin;
    } else if (mode == 2 && (equalFixed || fixedHigh != fixedLow)) {
        high = fixedHigh;
        low = fixedLow;
    } else {
        high = src.high;
        low = src.low;
        rec.SetF64(highAt, high);
        rec.SetF64(lowAt, low);
    }
}

bool ShowsNoData() { return SysData().m_nRunState == RUNSTATE_MONITOR || SysData().m_nRunState == RUNSTATE_DEV_RECORD; }

} // namespace measuresheet

// ---- a channel's window of samples ----------------------------------------------------------

double CMeasureDispView::ChannelWindow::Value(int i, int kind) const
{
    // A calculation channel's window has a buffer as well, so calc must be tested first. Its
    // arrays count from the window's start, while the buffer needs first added. A place outside
    // the computed samples reads as 0.0.
    if (calc)
        return i >= 0 && i < count ? calc->values[size_t(i)] : 0.0;
    return buffer ? buffer->Value(first + i, kind) : 0.0;
}

int32_t CMeasureDispView::ChannelWindow::Status(int i) const
{
    // Places outside the window and windows without a buffer both read as VALUE_NO_DATA, so the
    // 0.0 that Value gives there can be told from a measured zero.
    if (calc)
        return i >= 0 && i < count ? calc->status[size_t(i)] : VALUE_NO_DATA;
    return buffer ? buffer->Status(first + i) : VALUE_NO_DATA;
}

uint16_t CMeasureDispView::ChannelWindow::Word(int i) const { return buffer ? buffer->Raw(first + i) : 0; }

// Turns a place in the window into the recording's own sample number. With a buffer that starts at
// sample 5000 and a window 200 into it, place 3 is sample 5203.
int64_t CMeasureDispView::ChannelWindow::Sample(int i) const { return (buffer ? buffer->First() : 0) + first + i; }

// Each early return hands back a window with no buffer and count 0, which callers draw as an empty
// entry. The scratch number picks the store for computed values: two windows in use at the same
// time, as on the X-Y sheet, need different numbers or the second overwrites the first.
CMeasureDispView::ChannelWindow CMeasureDispView::WindowOf(const SheetChannelSource& src, int span, int scratch,
                                                           bool shown)
{
    ChannelWindow w;
    CMeasureDoc* doc = Doc();
    if (!doc || src.missing)
        return w;
    MeasureSlot* slot = doc->Slot(src.dataDevice);
    CTreeData* node = doc->DeviceNode(src.dataDevice);
    // A device still reading its instrument (one just added, or one of the
    // project at start-up) has no channel table yet: its channels show
    // nothing, and the window draws the rest as ever, the device untouched
    // while its worker fills it.
    if (!slot || !node || !slot->readBuffers || src.dataChannel < 0 ||
        size_t(src.dataChannel) >= slot->channelOn.size() || !slot->channelOn[size_t(src.dataChannel)])
        return w;
    // The source counts channels from 0, the read buffers and the device from 1, hence the + 1
    // here and in the device calls below.
    const ChannelReadBuffer* buffer = slot->readBuffers->Channel(src.dataChannel + 1);
    if (!buffer || buffer->GetDataType() == -1)
        return w;
    CDevice* device = doc->Device(src.dataDevice);
    // Data type 0 passes straight through as measured values. Calculation channels skip this test
    // because their values are computed, not taken from the buffer's words.
    if (!src.calc && buffer->GetDataType() != 0) {
        // Raw words are drawn only as the lanes of logic inputs.
        const int type = device ? device->GetDataType(src.dataChannel + 1) : -1;
        const AMP_INF* amp = device ? device->GetAmpInfPtr(src.dataChannel + 1) : nullptr;
        const bool logicSource =
            node->Record().I32(CMeasureDoc::kDeviceNodeState) == CMeasureDoc::kNodeOpened;
        // A non-null amp implies a non-null device, so the window never becomes a logic one
        // without both. Types outside 1..4 have no lanes and end as an empty window.
        if (!logicSource || !amp || type < 1 || type > 4)
            return w;
        w.logic = true;
        w.lanes = LogicLaneCount(type);
        w.amp = amp;
    }
    // The buffer is set for calculation channels too: Sample needs its first sample number, and
    // StoreWindowEnds uses it to tell a read channel from one that is not read.
    w.buffer = buffer;
    w.device = device;
    w.pair = !src.calc && !w.logic && buffer->HasSecondValue();
    int64_t first = 0, count = 0;
    // Place gets the stretch of samples held and the span wanted, and answers with a start counted
    // from the buffer's oldest sample. With shown false the window follows the newest samples, not
    // the place the document shows.
    LiveShownRange::Place(buffer->First(), buffer->Count(), span,
                          shown ? doc->ShownFirst() : LiveShownRange::kFollowNewest, first, count);
    w.first = int(first);
    w.count = int(count);
    // This has to come last: the computation takes its length from w.count and its sample numbers
    // from w.buffer and w.first.
    if (src.calc)
        ComputeCalcWindow(w, src, scratch);
    return w;
}

void CMeasureDispView::ComputeCalcWindow(ChannelWindow& w, const SheetChannelSource& src, int scratch)
{
    CMeasureDoc* doc = Doc();
    CCalc* calc = doc ? doc->SheetCalc() : nullptr;
    // The window only points at this member store, so it stays good until the next computation
    // with the same scratch number.
    CalcSamples& s = m_calcSamples[scratch == 0 ? 0 : 1];
    // Both arrays start as "no data", so a sample that fails needs no handling of its own: it
    // keeps 0.0 and VALUE_NO_DATA.
    s.values.assign(size_t(w.count), 0.0);
    s.status.assign(size_t(w.count), VALUE_NO_DATA);
    // Set before the manager is checked, so that without one the window reads as no data and not
    // as the raw buffer behind it.
    w.calc = &s;
    w.calcChannel = src.channel + 1;
    if (!calc)
        return;
    // Asked one sample at a time through the manager's quiet form: its
    // single-sample form would post a notice for every sample that fails,
    // thousands in one paint. A channel that fails is told once a pass.
    int64_t failedAt = -1;
    // A failure does not end the loop; later samples may still compute. The first failing sample's
    // number is kept for the notice, with -1 meaning none failed.
    for (int i = 0; i < w.count; ++i) {
        double v = 0.0;
        const int64_t n = w.Sample(i);
        if (calc->DoCalc(w.calcChannel, n, 1, &v, 0, 1) == CALC_OK) {
            s.values[size_t(i)] = v;
            s.status[size_t(i)] = VALUE_VALID;
        } else if (failedAt < 0) {
            failedAt = n;
        }
    }
    if (failedAt < 0 ||
        std::find(m_calcFailuresTold.begin(), m_calcFailuresTold.end(), w.calcChannel) != m_calcFailuresTold.end())
        return;
    // The channel is listed before the call that tells the failure, so a paint started from within
    // that call would already find it and stay quiet.
    m_calcFailuresTold.push_back(w.calcChannel);
    double v = 0.0;
    // The first failing sample is computed once more through the single-sample form, purely for
    // the notice it posts; the value is dropped.
    calc->DoCalc(w.calcChannel, failedAt, &v, 0, 1);
}

std::string CMeasureDispView::ValueText(const SheetChannelSource& src, const ChannelWindow& w, double value,
                                        int32_t status) const
{
    std::string out;
    // A calculation channel takes its decimals from the calculation manager, a device channel from
    // the window's device. A caller with a value but an empty window must therefore set w.device
    // first.
    if (src.calc) {
        CalcDecimalsOf decimals(Doc() ? Doc()->SheetCalc() : nullptr);
        return FormatCalcValue(out, value, &decimals, src.channel, status);
    }
    return FormatAmpValue(out, value, w.device, src.dataChannel, status);
}

std::string CMeasureDispView::ScaleText(const SheetChannelSource& src, double value, int decimals) const
{
    std::string out;
    // The entry's own decimals count for measured channels only. They are clamped because they
    // come from the sheet's record: -1 gives 0 decimals, and a number too large gives
    // kMaxValueDecimals.
    if (src.calc) {
        CalcDecimalsOf calcDecimals(Doc() ? Doc()->SheetCalc() : nullptr);
        return FormatCalcValue(out, value, &calcDecimals, src.channel, VALUE_VALID);
    }
    return FormatMeasuredValue(out, value, std::clamp(decimals, 0, kMaxValueDecimals), VALUE_VALID);
}

// ---- the steps every sheet takes --------------------------------------------------------------

void CMeasureDispView::DrawSheet(CTreeData& sheet, DrawContext& dc)
{
    if (sheet.GetCheck() == 0)
        return;
    switch (sheet.Kind()) {
    case TreeKind::kYtSheet: DrawYtSheet(sheet, dc); break;
    case TreeKind::kXySheet: DrawXySheet(sheet, dc); break;
    // Digital and bar sheets share one routine, since both show a single value per entry; the flag
    // picks text or meter.
    case TreeKind::kDigitalSheet: DrawValueSheet(sheet, dc, false); break;
    case TreeKind::kBarSheet: DrawValueSheet(sheet, dc, true); break;
    default: break;
    }
}

SheetPaintSetup CMeasureDispView::PaintSetup(CTreeData& sheet) const
{
    return SheetPaintSetup{m_bScaled, m_dScale, m_nSmallFont, m_nLargeFont, SheetOptionsOf(sheet, CurrentGroup()),
                           m_crGrid};
}

void CMeasureDispView::BeginSheet(SheetPainter& painter, COLORREF kindColour)
{
    const int transparency = painter.Sheet().Record().I32(SheetField::kTransparency);
    // The order matters: the title is drawn after the background fill, which could otherwise cover
    // it.
    painter.DrawFrame(kindColour, ScaleUnit() + 1);
    painter.FillBackground(m_crSheetBack, transparency);
    painter.DrawTitle(transparency);
}

void CMeasureDispView::BeginBand(SheetPainter& painter, CTreeData& entry, const Rect& band, bool first)
{
    // The band goes into the entry's record at each paint, before any drawing, so the stored
    // rectangle matches what is on screen even for an entry that turns out to have no samples.
    SheetPainter::StoreRect(entry, SheetChannelField::kBandRect, band);
    painter.DrawSeparator(band, first);
    DrawContext& dc = painter.DC();
    CMeasureDoc* doc = Doc();
    // The selection edge is a screen aid for the one selected entry and is left out of scaled
    // drawing.
    if (m_bScaled || !doc || doc->SheetSelectedNode() != &entry)
        return;
    Rect r = band;
    // Two nested edges with their colours swapped make a ridge: the outer one looks raised, and
    // the inner one, a scale unit further in, looks sunken.
    dc.Draw3dRect(r, kSelectedLight, kSelectedDark);
    r.Deflate(ScaleUnit());
    dc.Draw3dRect(r, kSelectedDark, kSelectedLight);
}

int64_t CMeasureDispView::StoreWindowEnds(CTreeRecord& rec, const ChannelWindow& w) const
{
    // The end is one past the last sample shown. The start is counted back from it by the full
    // display count, not by the samples present: with an end of 5500 and a display count of 1000
    // the start is 4500, even if the window holds just 300 samples. Near the beginning it stops at
    // 0, and without a buffer both are 0.
    const int64_t end = w.buffer ? w.buffer->First() + w.first + w.count : 0;
    rec.SetI64(SheetChannelField::kEndSample, end);
    rec.SetI64(SheetChannelField::kFirstShown, std::max<int64_t>(0, end - m_nDisplayCount));
    return end;
}

void CMeasureDispView::DrawNoData(SheetPainter& painter, const Rect& area, COLORREF colour, int height)
{
    if (ShowsNoData())
        painter.Text(area.left + area.Width() / 2, area.top + area.Height() / 2, 8, AcqString(IDS_NO_DISPLAY_DATA),
                     colour, height);
}

// ---- X-Y ------------------------------------------------------------------------------------

void CMeasureDispView::DrawXySheet(CTreeData& sheet, DrawContext& dc)
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return;
    SheetPainter painter(dc, sheet, PaintSetup(sheet));
    const CTreeRecord& sheetRec = sheet.Record();
    BeginSheet(painter, kXyColour);
    const int unit = ScaleUnit();
    const std::vector<CTreeData*>& entries = painter.Channels();
    const bool overlay = sheetRec.I32(SheetField::kOverlay) != 0;
    const bool dots = sheetRec.I32(SheetField::kDots) != 0;
    // The bands are indexed by entry below, so one is needed for each entry, overlaid or not.
    const std::vector<Rect> bands = painter.Rows(int(entries.size()), overlay);
    for (size_t k = 0; k < entries.size(); ++k) {
        CTreeData& entry = *entries[k];
        CTreeRecord& rec = entry.Record();
        const int yd = rec.I32(SheetChannelField::kDevice), xd = rec.I32(SheetChannelField::kXDevice);
        // An entry with either device number above the count is skipped whole, without band or
        // labels. A number equal to the count passes, and ResolveSheetChannel decides what it
        // stands for.
        if (yd > doc->DeviceCount() || xd > doc->DeviceCount())
            continue;
        const Rect band = bands[k];
        BeginBand(painter, entry, band, k == 0);
        Rect plot = SheetPainter::PlotRect(band, 7);
        // An eighth of a seventh of the band's width, held between the small and large font sizes;
        // it is also the text height. A band 1120 wide gives 20 where the fonts allow it.
        const int margin = std::clamp(band.Width() / 7 / 8, m_nSmallFont, m_nLargeFont);
        // The two limits keep top from passing bottom in a very low band; the plot then has no
        // height and is caught by the drawable test below.
        plot.top = std::min(plot.bottom, plot.top + margin);
        plot.bottom = std::max(plot.top, plot.bottom - margin);
        SheetPainter::StoreRect(entry, SheetChannelField::kPlotRect, plot);
        // Overlaid entries share one plot, so its frame is drawn for the first alone; a later
        // frame would go over the traces already there.
        if (!overlay || k == 0)
            painter.DrawPlotFrame(plot);

        const SheetChannelSource ys = ResolveSheetChannel(*doc, yd, rec.I32(SheetChannelField::kChannel));
        const SheetChannelSource xs = ResolveSheetChannel(*doc, xd, rec.I32(SheetChannelField::kXChannel));
        // Names are fixed-size CP932 fields in the record and must become UTF-8 before they are
        // joined with the other texts.
        const auto name = [&rec](size_t at) {
            return platform::Cp932ToUtf8(platform::RawField(rec.data() + at, SheetChannelField::kNameSize));
        };
        const int textHeight = margin;
        // Each overlaid entry takes two label lines, X then Y. With a text height of 20, entry 2
        // starts 80 below the band's top.
        const int labelTop = band.top + (overlay ? int(k) * 2 * textHeight : 0);
        // Where the axis names and the scale values stand, for the mouse.
        TextPlaces places;
        places.lineHeight = textHeight;
        places.name = platform::Point{band.left + unit, labelTop};
        // These places hold when scale texts are switched off; the scale step below replaces upper
        // and lower with where the texts really went.
        places.upper = platform::Point{band.left + unit, std::min(plot.bottom, plot.top + textHeight)};
        places.lower = platform::Point{band.left + unit, plot.bottom};
        places.xLower = platform::Point{plot.left, plot.bottom + unit};
        places.xUpper = platform::Point{plot.right, plot.bottom + unit};
        painter.Text(band.left + unit, labelTop, 0,
                     xs.missing ? "X=-------[]" : "X=" + name(SheetChannelField::kXName) + "[" + xs.unit + "]",
                     xs.missing ? SheetColour::kBlack : xs.colour, textHeight);
        painter.Text(band.left + unit, labelTop + textHeight, 0,
                     ys.missing ? "Y=-------[]" : "Y=" + name(SheetChannelField::kYName) + "[" + ys.unit + "]",
                     ys.missing ? SheetColour::kBlack : ys.colour, textHeight);

        const bool drawable = plot.Width() > unit && plot.Height() > unit;
        // A plot no larger than a scale unit gets empty windows, which spares the calculation of
        // samples nobody could see. Y uses scratch 0 and X scratch 1, as both are read together.
        const ChannelWindow wy = drawable ? WindowOf(ys, m_nDisplayCount, 0, true) : ChannelWindow{};
        const ChannelWindow wx = drawable ? WindowOf(xs, m_nDisplayCount, 1, true) : ChannelWindow{};
        // The stored ends follow the Y channel; the X window leaves no trace in the record.
        StoreWindowEnds(rec, wy);
        // A logic channel on either axis has nothing to plot.
        const bool logic = wx.logic || wy.logic;
        // X and Y are read at the same places: the shorter window counts.
        const int n = wx.buffer && wy.buffer && !logic ? std::min(wx.count, wy.count) : 0;
        // The spare samples are skipped at the old end, so the newest of both channels meet. With
        // 100 X and 80 Y samples, n is 80, ox 20 and oy 0.
        const int ox = wx.count - n, oy = wy.count - n;
        const auto plotted = [&](int i) { return wx.Drawable(ox + i) && wy.Drawable(oy + i); };
        double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
        bool seen = false;
        for (int i = 0; i < n; ++i) {
            if (!plotted(i))
                continue;
            const double x = wx.Value(ox + i), y = wy.Value(oy + i);
            // The first plotted pair sets all four extremes. Starting from the zeros instead would
            // pull 0 into an automatic range, so samples between 90 and 95 would be squeezed into
            // 0..95.
            xMax = seen ? std::max(xMax, x) : x;
            xMin = seen ? std::min(xMin, x) : x;
            yMax = seen ? std::max(yMax, y) : y;
            yMin = seen ? std::min(yMin, y) : y;
            seen = true;
        }
        // Fixed ends are taken as they stand, equal or not: a flat axis maps
        // every sample one step in.
        double xHigh = 0, xLow = 0, yHigh = 0, yLow = 0;
        ChooseRange(rec, SheetChannelField::kXScaleMode, SheetChannelField::kXFixedHigh,
                    SheetChannelField::kXFixedLow, SheetChannelField::kXRangeHigh, SheetChannelField::kXRangeLow, xMax,
                    xMin, xs, xHigh, xLow, true);
        ChooseRange(rec, SheetChannelField::kScaleMode, SheetChannelField::kFixedHigh, SheetChannelField::kFixedLow,
                    SheetChannelField::kRangeHigh, SheetChannelField::kRangeLow, yMax, yMin, ys, yHigh, yLow, true);
        if (sheetRec.I32(SheetField::kGrid) != 0) {
            // The fixed grid depends on the plot alone, so one is enough for an overlay. Grids by
            // step depend on each entry's own ranges and are drawn for each. The X range takes the
            // place of the time span, with the sheet's time step as its spacing.
            if (sheetRec.I32(SheetField::kGridByStep) == 0) {
                if (!overlay || k == 0)
                    painter.DrawFixedGrid(plot);
            } else {
                painter.DrawTimeGrid(plot, xHigh - xLow, sheetRec.F64(SheetField::kTimeStep));
                painter.DrawValueGrid(plot, yHigh - yLow, sheetRec.F64(SheetField::kValueStep));
            }
        }
        if (rec.I32(SheetChannelField::kScaleTexts) != 0) {
            const int xdec = rec.I32(SheetChannelField::kXDecimals), ydec = rec.I32(SheetChannelField::kYDecimals);
            // Overlaid entries stand side by side in the left margin; the X
            // texts of all but the first would fall outside the sheet.
            const int column = overlay ? int(k) * std::max(1, (plot.left - band.left) / int(entries.size())) : 0;
            Rect left = plot;
            // Without overlay the top value moves down a line, clear of the two label lines that
            // start at the band's top in the same left margin.
            left.top = std::min(plot.bottom, plot.top + (overlay ? 0 : textHeight));
            places.upper = platform::Point{band.left + unit + column, left.top};
            places.lower = platform::Point{band.left + unit + column, left.bottom};
            painter.DrawScaleTexts(left, band.left + unit + column, ScaleText(ys, yHigh, ydec),
                                   ScaleText(ys, (yHigh + yLow) / 2, ydec), ScaleText(ys, yLow, ydec),
                                   ys.missing ? SheetColour::kBlack : ys.colour, textHeight);
            if (!overlay || k == 0) {
                const COLORREF xc = xs.missing ? SheetColour::kBlack : xs.colour;
                painter.Text(plot.left, plot.bottom + unit, 0, ScaleText(xs, xLow, xdec), xc, textHeight);
                painter.Text(plot.left + plot.Width() / 2, plot.bottom + unit, 1,
                             ScaleText(xs, (xHigh + xLow) / 2, xdec), xc, textHeight);
                painter.Text(plot.right, plot.bottom + unit, 2, ScaleText(xs, xHigh, xdec), xc, textHeight);
            }
        }
        // Kept before the empty case leaves the loop, so the mouse finds the texts of an entry
        // without samples too.
        KeepTextPlaces(entry, places);
        if (n == 0) {
            // The message needs both channels to be read and neither to be logic; otherwise the
            // plot stays blank, as no data could be on its way.
            if (!logic && wx.buffer && wy.buffer)
                DrawNoData(painter, plot, ys.missing ? SheetColour::kBlack : ys.colour, textHeight);
            continue;
        }
        // A flat axis maps as the Y-T sheet does: every sample one step up.
        const auto pointOf = [&](int i) {
            // The Y status decides the row for out-of-range samples, whatever value came with
            // them. Otherwise, in a plot 512 high with a range of 0..10, the value 5 is step 511
            // and lands 256 below the top.
            const int32_t status = wy.Status(oy + i);
            const int px = TraceColumn(plot, wx.Value(ox + i), xLow, xHigh);
            int py = TraceRow(plot, wy.Value(oy + i), yLow, yHigh);
            if (status == kOverRange)
                py = plot.top;
            else if (status == kUnderRange)
                py = plot.bottom - 1;
            return platform::Point{px, py};
        };
        // The saved state brings back both the clip and the pen. The clip must be gone before the
        // cross and its texts, which may reach past the plot; it is one unit wider than the plot
        // so that points on the edge stay visible.
        const int saved = dc.SaveDC();
        Rect clip = plot;
        clip.Inflate(unit, unit);
        dc.IntersectClipRect(clip);
        const COLORREF colour = ys.colour;
        std::vector<platform::Point> line;
        line.reserve(size_t(n));
        // Pairs that cannot be drawn are left out rather than breaking the line, so the trace
        // joins the points on either side of a gap.
        for (int i = 0; i < n; ++i)
            if (plotted(i))
                line.push_back(pointOf(i));
        // A polyline through one point draws nothing, so a lone sample is set as a pixel even when
        // lines are chosen.
        if (dots || line.size() == 1) {
            for (const platform::Point& p : line)
                dc.SetPixel(p.x, p.y, colour);
        } else if (!line.empty()) {
            dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, colour});
            dc.Polyline(line.data(), int(line.size()));
        }
        dc.RestoreDC(saved);
        // The newest point: a cross and its two values.
        const platform::Point p = pointOf(n - 1);
        // Each arm is a twentieth of the plot's shorter side: 15 in a plot of 400 by 300.
        const int s = std::min(plot.Width() / 20, plot.Height() / 20);
        dc.SelectPen(platform::Pen{platform::PS_SOLID, unit, kNewestCross});
        dc.MoveTo(p.x - s, p.y);
        // LineTo leaves out its end point, so one more is added to make both arms equally long.
        dc.LineTo(p.x + s + 1, p.y);
        dc.MoveTo(p.x, p.y - s);
        dc.LineTo(p.x, p.y + s + 1);
        const std::string xt = ValueText(xs, wx, wx.Value(ox + n - 1), wx.Status(ox + n - 1));
        const std::string yt = ValueText(ys, wy, wy.Value(oy + n - 1), wy.Status(oy + n - 1));
        painter.Text(p.x + s + unit, p.y - textHeight, 0, "X=" + xt, kNewestText, textHeight);
        painter.Text(p.x + s + unit, p.y, 0, "Y=" + yt, kNewestText, textHeight);
    }
}

// ---- digital and bar ------------------------------------------------------------------------

bool CMeasureDispView::WaitingValue(const SheetChannelSource& src, double& value) const
{
    CMeasureDoc* doc = Doc();
    // Only a device channel can have a waiting value. On each false return the caller's value is
    // left as it was.
    if (!doc || src.calc || src.missing || src.dataChannel < 0)
        return false;
    CDevice* device = doc->Device(src.dataDevice);
    std::vector<double> values;
    int64_t taken = 0;
    // The tests run in this order because the list is filled by the call in the middle; a channel
    // past its end has no value to give.
    if (!device || !device->GetWaitingValues(values, taken) || size_t(src.dataChannel) >= values.size())
        return false;
    value = values[size_t(src.dataChannel)];
    return true;
}

void CMeasureDispView::DrawDigitalValue(SheetPainter& painter, const Rect& row, const Rect& body,
                                        const SheetChannelSource& src, const ChannelWindow& w, COLORREF colour)
{
    // The window must hold at least one sample, otherwise last would be -1. DrawValueSheet deals
    // with empty windows before it calls this.
    const int last = w.count - 1;
    const int32_t status = w.Status(last);
    // The first value font: two thirds of the row high, a twelfth of it
    // wide; sixteen bits take the second, a twentieth wide.
    platform::Font font;
    font.height = std::max(1, row.Height() * 2 / 3);
    font.width = std::max(1, row.Width() / 12);
    font.weight = platform::FW_DONTCARE;
    uint32_t format = platform::DT_RIGHT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX;
    std::string text;
    if (w.logic) {
        // A negative status means there is no word to show. The message is centred, unlike values,
        // which stand at the right.
        if (status < 0) {
            text = status == VALUE_NO_DATA ? AcqString(IDS_LOGIC_NO_DATA)
                                           : AcqFormat(IDS_LOGIC_ERROR, {int64_t(status)});
            format = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX;
        } else {
            // Turns the lane count back into the type number that DigitalBitText takes; a count
            // other than 8, 16 or 4 counts as type 3.
            const int type = w.lanes == 8 ? 1 : w.lanes == 16 ? 2 : w.lanes == 4 ? 4 : 3;
            text = DigitalBitText(w.Word(last), type);
            // Sixteen bits need narrower characters: in a row 1200 wide they get 60 instead of
            // 100.
            if (w.lanes == 16)
                font.width = std::max(1, row.Width() / 20);
        }
    } else {
        text = ValueText(src, w, w.Value(last), status);
    }
    if (text.empty())
        return;
    Rect area = body;
    area.right -= 2 * painter.Unit();
    painter.FittedText(text, area, font, format, colour);
}

void CMeasureDispView::DrawValueSheet(CTreeData& sheet, DrawContext& dc, bool bar)
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return;
    SheetPainter painter(dc, sheet, PaintSetup(sheet));
    const CTreeRecord& sheetRec = sheet.Record();
    BeginSheet(painter, bar ? kBarColour : kDigitalColour);
    const int unit = ScaleUnit();
    const std::vector<CTreeData*>& entries = painter.Channels();
    // The layout setting counts for bar sheets only; a digital sheet keeps its rows whatever the
    // record holds.
    const bool columns = bar && sheetRec.I32(SheetField::kBarLayout) == 1;
    const std::vector<Rect> cells =
        columns ? painter.Columns(int(entries.size())) : painter.Rows(int(entries.size()), false);
    for (size_t k = 0; k < entries.size(); ++k) {
        CTreeData& entry = *entries[k];
        CTreeRecord& rec = entry.Record();
        const Rect cell = cells[k];
        BeginBand(painter, entry, cell, k == 0);
        const SheetChannelSource src =
            ResolveSheetChannel(*doc, rec.I32(SheetChannelField::kDevice), rec.I32(SheetChannelField::kChannel));
        const int labelHeight = painter.LabelFontHeight(cell.Width());
        std::string label;
        // A missing device channel keeps its name with empty brackets, while a missing calculation
        // channel gets no label at all.
        if (!(src.missing && src.calc))
            label = entry.Name() + " [" + (src.missing ? std::string() : src.unit) + "]";
        const COLORREF colour = src.missing ? SheetColour::kBlack : src.colour;
        painter.Text(cell.left + 2 * unit, cell.top + unit, 0, label, colour, labelHeight);
        // The value area starts below the label, and the limit keeps it from turning inside out in
        // a cell lower than its label. It is stored as the entry's plot.
        const Rect body{cell.left, std::min(cell.bottom, cell.top + labelHeight + unit), cell.right, cell.bottom};
        SheetPainter::StoreRect(entry, SheetChannelField::kPlotRect, body);
        // A span of one sample is enough, as these sheets show a single value.
        const ChannelWindow w = WindowOf(src, 1);
        double waiting = 0.0;
        // The waiting value is asked for only when no sample is there, so a recorded sample always
        // takes precedence. Logic channels have none to show.
        const bool armed = w.count == 0 && !w.logic && WaitingValue(src, waiting);
        if (w.count == 0 && !armed) {
            // A channel that is not read shows its label only.
            if (w.buffer && ShowsNoData())
                painter.Text(cell.left + cell.Width() / 2, cell.top + cell.Height() / 2, 4,
                                 AcqString(IDS_NO_DISPLAY_DATA), colour, labelHeight);
            continue;
        }
        if (armed && !bar) {
            // Nothing recorded yet: the value the start trigger waits on.
            ChannelWindow live = w;
            // WindowOf may have returned before it set the device, yet ValueText takes the
            // decimals from it, so it is set on a copy.
            live.device = doc->Device(src.dataDevice);
            const std::string text = ValueText(src, live, waiting, VALUE_VALID);
            platform::Font font;
            // The same proportions as in DrawDigitalValue, so the digits keep their size once
            // samples arrive.
            font.height = std::max(1, cell.Height() * 2 / 3);
            font.width = std::max(1, cell.Width() / 12);
            font.weight = platform::FW_DONTCARE;
            Rect area = body;
            area.right -= 2 * painter.Unit();
            painter.FittedText(text, area, font,
                               platform::DT_RIGHT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX,
                               colour);
            continue;
        }
        if (!bar) {
            DrawDigitalValue(painter, cell, body, src, w, colour);
            continue;
        }
        if (w.logic)
            continue;
        double high = src.high, low = src.low;
        // ChooseRange is not used here: a single sample has no spread to scale by, so each nonzero
        // mode takes the fixed ends, and nothing is written back to the record.
        if (rec.I32(SheetChannelField::kScaleMode) != 0) {
            high = rec.F64(SheetChannelField::kFixedHigh);
            low = rec.F64(SheetChannelField::kFixedLow);
        }
        Rect barRect = body;
        // The gap grows with the drawing scale and is cut to whole units: a scale of 1.5 gives 3.
        // A cell with nothing left inside it draws no meter.
        barRect.Deflate(int(2 * m_dScale));
        if (barRect.IsEmpty())
            continue;
        // Stays at -1 when neither a calculation manager nor a device can tell the decimals.
        int decimals = -1;
        if (src.calc)
            decimals = doc->SheetCalc() ? int(doc->SheetCalc()->GetDecPoint(src.channel + 1)) : -1;
        else if (w.device)
            decimals = w.device->GetAmpDecPoint(src.dataChannel + 1);
        MeterInput in;
        // An armed channel has no sample in its window, so the waiting value goes in with a valid
        // status; asking the window for place -1 would give no data.
        in.status = armed ? VALUE_VALID : w.Status(w.count - 1);
        in.value = armed ? waiting : w.Value(w.count - 1);
        in.upper = high;
        in.lower = low;
        in.rect = barRect;
        in.color = colour;
        in.style = sheetRec.I32(SheetField::kBarStyle);
        in.decimals = decimals;
        in.scaleDecimals = rec.I32(SheetChannelField::kBarDecimals);
        in.sweep = rec.I32(SheetChannelField::kBarSweep);
        in.divisions = rec.I32(SheetChannelField::kBarSplit);
        in.startAngle = rec.I32(SheetChannelField::kBarOffset);
        in.textSize = labelHeight;
        DrawValueObject(dc, in);
    }
}
