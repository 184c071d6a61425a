// The acquisition view's Y-T, X-Y, digital and bar sheets, drawn from the
// newest samples the document's read buffers hold.

#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/acquisition/SheetChannels.h"
#include "app/acquisition/SheetFields.h"
#include "app/acquisition/SheetPainter.h"
#include "app/draw/MeterDrawing.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/ValueTexts.h"
#include "framework/Device.h"
#include "framework/DeviceTime.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;

namespace {

constexpr COLORREF kSelectedLight = 0xFFFFFF;
constexpr COLORREF kSelectedDark = 0xA0A0A0;
constexpr COLORREF kNewestCross = 0x00C0C0;
constexpr COLORREF kNewestText = 0x00FFFF;
constexpr int32_t kOverRange = 1;
constexpr int32_t kUnderRange = 2;

// The step (0 .. 1023 inside the range) of value over low..high; a flat
// range puts every sample on step 1. Kept far inside the int range.
int64_t TraceStep(double value, double low, double high)
{
    double n = 1.0;
    if (high != low && std::isfinite(high - low))
        n = std::trunc((value - low) * 1023.0 / (high - low));
    if (!std::isfinite(n))
        n = 1.0;
    return int64_t(std::clamp(n, -double(1 << 20), double(1 << 20)));
}

// The row of value within plot: step 1023 at the top, 0 at the bottom.
int TraceRow(const Rect& plot, double value, double low, double high)
{
    return plot.top + int((1024 - TraceStep(value, low, high)) * plot.Height() / 1024);
}

// The column of value within plot, as rows go upwards.
int TraceColumn(const Rect& plot, double value, double low, double high)
{
    return plot.left + int(TraceStep(value, low, high) * plot.Width() / 1024);
}

// The range an entry shows: automatic (mode 1) from the samples, fixed
// (mode 2) unless its ends are equal, else the channel's own, which is
// written back.
void ChooseRange(CTreeRecord& rec, size_t modeAt, size_t fixedHighAt, size_t fixedLowAt, size_t highAt,
                 size_t lowAt, double seenMax, double seenMin, const SheetChannelSource& src, double& high,
                 double& low)
{
    const int mode = rec.I32(modeAt);
    const double fixedHigh = rec.F64(fixedHighAt), fixedLow = rec.F64(fixedLowAt);
    if (mode == 1) {
        high = seenMax;
        low = seenMin;
    } else if (mode == 2 && fixedHigh != fixedLow) {
        high = fixedHigh;
        low = fixedLow;
    } else {
        high = src.high;
        low = src.low;
        rec.SetF64(highAt, high);
        rec.SetF64(lowAt, low);
    }
}

std::string RangeText(double value, int decimals)
{
    std::string out;
    return FormatMeasuredValue(out, value, std::clamp(decimals, 0, 9), 0);
}

std::string IntervalLabel(int32_t v, int32_t unit)
{
    char buf[48] = "";
    if (unit == -1) {
        if (v < 1000)
            std::snprintf(buf, sizeof buf, "( %dus )", v);
        else if (v % 1000)
            std::snprintf(buf, sizeof buf, "( %d.%03dms )", v / 1000, v % 1000);
        else
            std::snprintf(buf, sizeof buf, "( %dms )", v / 1000);
    } else if (unit == 0) {
        if (v < 1000)
            std::snprintf(buf, sizeof buf, "( %dms )", v);
        else if (v % 1000)
            std::snprintf(buf, sizeof buf, "( %d.%03ds )", v / 1000, v % 1000);
        else
            std::snprintf(buf, sizeof buf, "( %ds )", v / 1000);
    } else if (unit == 1) {
        std::snprintf(buf, sizeof buf, "( %ds )", v);
    }
    return buf;
}

bool ShowsNoData() { return SysData().m_nRunState == 1 || SysData().m_nRunState == 2; }

// The sampling interval the time axis of a Y-T sheet counts in: the
// instrument's while it monitors or records, the run's while the PC records;
// false when the run state shows no times.
bool TimeBase(CMeasureDoc& doc, int64_t& interval, int& unit)
{
    const int state = SysData().m_nRunState;
    if (state == RUNSTATE_MONITOR || state == RUNSTATE_DEV_RECORD) {
        CDevice* device = doc.Device(0);
        if (!device)
            return false;
        MONITOR_SAMPLING sampling;
        device->GetDeviceSamplingTime(sampling);
        switch (sampling.unit) {
        case 0: interval = sampling.time; unit = TIMEUNIT_USEC; break;
        case 1: interval = sampling.time / 1000; unit = TIMEUNIT_MSEC; break;
        case 2: interval = sampling.time / 1000000; unit = TIMEUNIT_SEC; break;
        default: interval = sampling.time; unit = TIMEUNIT_SYNC; break;
        }
        return true;
    }
    if (state == RUNSTATE_PC_RECORD) {
        auto rec = doc.Recording();
        if (!rec)
            return false;
        interval = rec->IntervalValue();
        unit = rec->IntervalUnit();
        return true;
    }
    return false;
}

} // namespace

CMeasureDispView::ChannelWindow CMeasureDispView::WindowOf(const SheetChannelSource& src, int span) const
{
    ChannelWindow w;
    CMeasureDoc* doc = Doc();
    if (!doc || src.missing || src.calc)
        return w;
    MeasureSlot* slot = doc->Slot(src.dataDevice);
    if (!slot || !slot->readBuffers || src.dataChannel < 0 || size_t(src.dataChannel) >= slot->channelOn.size() ||
        !slot->channelOn[size_t(src.dataChannel)])
        return w;
    const ChannelReadBuffer* buffer = slot->readBuffers->Channel(src.dataChannel + 1);
    if (!buffer || buffer->GetDataType() != 0)
        return w;
    w.buffer = buffer;
    w.device = doc->Device(src.dataDevice);
    w.pair = buffer->HasSecondValue();
    const int available = buffer->Count();
    w.count = std::min(available, span);
    w.first = available - w.count;
    return w;
}

void CMeasureDispView::DrawSheet(CTreeData& sheet, DrawContext& dc)
{
    if (sheet.GetCheck() == 0)
        return;
    switch (sheet.Kind()) {
    case TreeKind::kYtSheet: DrawYtSheet(sheet, dc); break;
    case TreeKind::kXySheet: DrawXySheet(sheet, dc); break;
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
    painter.DrawFrame(kindColour, ScaleUnit() + 1);
    painter.FillBackground(m_crSheetBack, transparency);
    painter.DrawTitle(transparency);
}

void CMeasureDispView::BeginBand(SheetPainter& painter, CTreeData& entry, const Rect& band, bool first)
{
    SheetPainter::StoreRect(entry, SheetChannelField::kBandRect, band);
    painter.DrawSeparator(band, first);
    DrawContext& dc = painter.DC();
    CMeasureDoc* doc = Doc();
    if (m_bScaled || !doc || doc->SheetSelectedNode() != &entry)
        return;
    Rect r = band;
    dc.Draw3dRect(r, kSelectedLight, kSelectedDark);
    r.Deflate(ScaleUnit());
    dc.Draw3dRect(r, kSelectedDark, kSelectedLight);
}

int64_t CMeasureDispView::StoreWindowEnds(CTreeRecord& rec, const ChannelWindow& w) const
{
    const int64_t end = w.buffer ? w.buffer->End() : 0;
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

// ---- Y-T ------------------------------------------------------------------------------------

void CMeasureDispView::DrawYtTrace(DrawContext& dc, const Rect& plot, const ChannelWindow& w, double high,
                                   double low, COLORREF colour)
{
    const int width = plot.Width();
    if (w.count <= 0 || width <= 0)
        return;
    // Sample i stands at column i x width / (span - 1). A polyline through
    // every sample lights, per column, the rows between the extremes of the
    // samples in it and joins the last of one column to the first of the
    // next: drawn so, a column costs two lines whatever its samples.
    const int span = std::max(2, m_nDisplayCount);
    const size_t columns = size_t(width) + 1;
    m_colTop.assign(columns, INT32_MAX);
    m_colBottom.assign(columns, INT32_MIN);
    m_colIn.assign(columns, 0);
    m_colOut.assign(columns, 0);
    auto rowOf = [&](int i, int kind) {
        const int32_t status = w.buffer->Status(w.first + i);
        if (status == kOverRange)
            return TraceRow(plot, high, low, high);
        if (status == kUnderRange)
            return TraceRow(plot, low, low, high);
        return TraceRow(plot, w.buffer->Value(w.first + i, kind), low, high);
    };
    for (int i = 0; i < w.count; ++i) {
        const size_t col = size_t(std::min<int64_t>(int64_t(i) * width / (span - 1), width));
        const int row = rowOf(i, 0);
        int top = row, bottom = row;
        if (w.pair) {
            const int second = rowOf(i, 1);
            top = std::min(row, second);
            bottom = std::max(row, second);
        }
        if (m_colTop[col] == INT32_MAX)
            m_colIn[col] = row;
        m_colOut[col] = row;
        m_colTop[col] = std::min(m_colTop[col], top);
        m_colBottom[col] = std::max(m_colBottom[col], bottom);
    }
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, colour});
    const int saved = dc.SaveDC();
    Rect clip = plot;
    clip.Inflate(ScaleUnit(), ScaleUnit());
    dc.IntersectClipRect(clip);
    int lastCol = -1;
    for (size_t col = 0; col < columns; ++col) {
        if (m_colTop[col] == INT32_MAX)
            continue;
        const int x = plot.left + int(col);
        if (lastCol >= 0 && !w.pair) {
            dc.MoveTo(plot.left + lastCol, m_colOut[size_t(lastCol)]);
            dc.LineTo(x, m_colIn[col]);
        }
        dc.MoveTo(x, m_colTop[col]);
        dc.LineTo(x, m_colBottom[col] + 1);
        lastCol = int(col);
    }
    dc.RestoreDC(saved);
}

void CMeasureDispView::DrawYtSheet(CTreeData& sheet, DrawContext& dc)
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return;
    SheetPainter painter(dc, sheet, PaintSetup(sheet));
    const CTreeRecord& sheetRec = sheet.Record();
    BeginSheet(painter, kYtColour);
    const int unit = ScaleUnit();
    if (SysData().m_nRunState == RUNSTATE_PC_RECORD) {
        if (auto rec = doc->Recording()) {
            const Rect inner = painter.Inner();
            painter.Text(inner.right - 2 * unit, inner.top, 2, IntervalLabel(rec->IntervalValue(), rec->IntervalUnit()),
                         SheetColour::kWhite, painter.TitleFontHeight());
        }
    }

    const std::vector<CTreeData*>& entries = painter.Channels();
    const bool overlay = sheetRec.I32(SheetField::kOverlay) != 0;
    // The times stand in a strip of their own under the last band.
    int64_t interval = 0;
    int intervalUnit = TIMEUNIT_SYNC;
    const bool timed = TimeBase(*doc, interval, intervalUnit);
    Rect area = painter.ChannelArea();
    const int timeHeight = std::clamp(area.Width() / 12 / 8, m_nSmallFont, m_nLargeFont);
    if (timed)
        area.bottom = std::max(area.top, area.bottom - timeHeight - timeHeight / 4 - unit);
    const std::vector<Rect> bands = SheetPainter::SplitRows(area, int(entries.size()), overlay);
    int64_t newest = -1;
    Rect lastPlot;
    for (size_t k = 0; k < entries.size(); ++k) {
        CTreeData& entry = *entries[k];
        CTreeRecord& rec = entry.Record();
        const Rect band = bands[k];
        BeginBand(painter, entry, band, k == 0);
        const SheetChannelSource src =
            ResolveSheetChannel(*doc, rec.I32(SheetChannelField::kDevice), rec.I32(SheetChannelField::kChannel));
        const COLORREF colour = src.missing ? SheetColour::kBlack : src.colour;

        const Rect plot = SheetPainter::PlotRect(band, 12);
        SheetPainter::StoreRect(entry, SheetChannelField::kPlotRect, plot);
        const int textHeight = std::clamp(band.Width() / 12 / 8, m_nSmallFont, m_nLargeFont);
        const std::string label = (src.missing && src.calc ? std::string("-------") : entry.Name()) + "[" +
                                  (src.missing ? std::string() : src.unit) + "]";
        painter.Text(band.left + unit, band.top + (overlay ? int(k) * textHeight : 0), 0, label, colour, textHeight);
        if (!overlay || k == 0)
            painter.DrawPlotFrame(plot);

        lastPlot = plot;
        const ChannelWindow w = plot.Width() > unit ? WindowOf(src, m_nDisplayCount) : ChannelWindow{};
        const int64_t end = StoreWindowEnds(rec, w);
        if (w.buffer)
            newest = std::max(newest, end - 1);
        double seenMax = 0.0, seenMin = 0.0;
        for (int i = 0; i < w.count; ++i) {
            const double v = w.buffer->Value(w.first + i);
            const double v2 = w.pair ? w.buffer->Value(w.first + i, 1) : v;
            const double hi = std::max(v, v2), lo = std::min(v, v2);
            if (i == 0 || hi > seenMax)
                seenMax = hi;
            if (i == 0 || lo < seenMin)
                seenMin = lo;
        }
        double high = 0.0, low = 0.0;
        ChooseRange(rec, SheetChannelField::kScaleMode, SheetChannelField::kFixedHigh, SheetChannelField::kFixedLow,
                    SheetChannelField::kRangeHigh, SheetChannelField::kRangeLow, seenMax, seenMin, src, high, low);

        if (rec.I32(SheetChannelField::kScaleTexts) != 0) {
            const int decimals = rec.I32(SheetChannelField::kDecimals);
            // The label holds the top line: the upper end stands under it.
            Rect column = plot;
            column.top = std::min(plot.bottom, plot.top + textHeight);
            painter.DrawScaleTexts(column, band.left + unit, RangeText(high, decimals),
                                   RangeText((high + low) / 2, decimals), RangeText(low, decimals),
                                   w.buffer ? colour : SheetColour::kBlack, textHeight);
        }
        if (sheetRec.I32(SheetField::kGrid) != 0) {
            if (sheetRec.I32(SheetField::kGridByStep) == 0) {
                if (!overlay || k == 0)
                    painter.DrawFixedGrid(plot);
            } else {
                if (timed)
                    painter.DrawTimeGrid(plot, CalcTimeSpan(m_nDisplayCount - 1, interval, intervalUnit),
                                         sheetRec.F64(SheetField::kTimeStep));
                painter.DrawValueGrid(plot, high - low, sheetRec.F64(SheetField::kValueStep));
            }
        }
        if (w.count == 0) {
            DrawNoData(painter, plot, colour, textHeight);
            continue;
        }
        DrawYtTrace(dc, plot, w, high, low, colour);
        // The newest value beside the end of the trace.
        const int last = w.first + w.count - 1;
        const int32_t status = w.buffer->Status(last);
        int y = TraceRow(plot, w.buffer->Value(last), low, high);
        if (status == kUnderRange)
            y = plot.bottom;
        else if (status != 0)
            y = plot.top;
        std::string text;
        FormatAmpValue(text, w.buffer->Value(last), w.device, src.dataChannel, status);
        const int x = plot.left + int(int64_t(w.count - 1) * plot.Width() / std::max(1, m_nDisplayCount - 1));
        painter.Text(std::min(x, plot.right) + unit, std::clamp(y, plot.top, plot.bottom), 7, text,
                     SheetColour::kWhite, textHeight);
    }
    if (timed && !entries.empty())
        DrawTimeTexts(painter, lastPlot, newest, interval, intervalUnit, timeHeight);
}

void CMeasureDispView::DrawTimeTexts(SheetPainter& painter, const Rect& plot, int64_t newest, int64_t interval,
                                     int unit, int height)
{
    // Until the buffers hold a whole window the axis counts from 0 over the
    // window; then it follows the newest sample.
    const int64_t window = m_nDisplayCount;
    int64_t at[3];
    if (newest < window) {
        const int64_t last = window % 2 == 0 ? window - 1 : window;
        at[0] = 0;
        at[1] = window / 2 - (window % 2 == 0 ? 1 : 0);
        at[2] = last;
    } else {
        at[0] = newest - window + 1;
        at[1] = at[0] + (newest - at[0]) / 2;
        at[2] = newest;
    }
    std::string text;
    painter.Text(plot.left, plot.bottom, 3, FormatSamplingInterval(text, interval, unit), SheetColour::kWhite, height);
    const int xs[3] = {plot.left, plot.left + plot.Width() / 2, plot.right};
    const DEVICE_TIME start{};
    for (int i = 0; i < 3; ++i)
        painter.Text(xs[i], plot.bottom, 4, FormatTimeText(text, double(interval), at[i], unit, TIMEMODE_ELAPSED, start),
                     SheetColour::kWhite, height);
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
    const std::vector<Rect> bands = painter.Rows(int(entries.size()), overlay);
    for (size_t k = 0; k < entries.size(); ++k) {
        CTreeData& entry = *entries[k];
        CTreeRecord& rec = entry.Record();
        const int yd = rec.I32(SheetChannelField::kDevice), xd = rec.I32(SheetChannelField::kXDevice);
        if (yd > doc->DeviceCount() || xd > doc->DeviceCount())
            continue;
        const Rect band = bands[k];
        BeginBand(painter, entry, band, k == 0);
        Rect plot = SheetPainter::PlotRect(band, 7);
        const int margin = std::clamp(band.Width() / 7 / 8, m_nSmallFont, m_nLargeFont);
        plot.top = std::min(plot.bottom, plot.top + margin);
        plot.bottom = std::max(plot.top, plot.bottom - margin);
        SheetPainter::StoreRect(entry, SheetChannelField::kPlotRect, plot);
        if (!overlay || k == 0)
            painter.DrawPlotFrame(plot);

        const SheetChannelSource ys = ResolveSheetChannel(*doc, yd, rec.I32(SheetChannelField::kChannel));
        const SheetChannelSource xs = ResolveSheetChannel(*doc, xd, rec.I32(SheetChannelField::kXChannel));
        const auto name = [&rec](size_t at) {
            return platform::Cp932ToUtf8(platform::RawField(rec.data() + at, SheetChannelField::kNameSize));
        };
        const int textHeight = margin;
        const int labelTop = band.top + (overlay ? int(k) * 2 * textHeight : 0);
        painter.Text(band.left + unit, labelTop, 0,
                     xs.missing ? "X=-------[]" : "X=" + name(SheetChannelField::kXName) + "[" + xs.unit + "]",
                     xs.missing ? SheetColour::kBlack : xs.colour, textHeight);
        painter.Text(band.left + unit, labelTop + textHeight, 0,
                     ys.missing ? "Y=-------[]" : "Y=" + name(SheetChannelField::kYName) + "[" + ys.unit + "]",
                     ys.missing ? SheetColour::kBlack : ys.colour, textHeight);

        const bool drawable = plot.Width() > unit && plot.Height() > unit;
        const ChannelWindow wy = drawable ? WindowOf(ys, m_nDisplayCount) : ChannelWindow{};
        const ChannelWindow wx = drawable ? WindowOf(xs, m_nDisplayCount) : ChannelWindow{};
        StoreWindowEnds(rec, wy);
        // X and Y are read at the same buffer indices: the shorter window counts.
        const int n = wx.buffer && wy.buffer ? std::min(wx.count, wy.count) : 0;
        const int fx = wx.first + wx.count - n, fy = wy.first + wy.count - n;
        double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
        for (int i = 0; i < n; ++i) {
            const double x = wx.buffer->Value(fx + i), y = wy.buffer->Value(fy + i);
            xMax = i == 0 ? x : std::max(xMax, x);
            xMin = i == 0 ? x : std::min(xMin, x);
            yMax = i == 0 ? y : std::max(yMax, y);
            yMin = i == 0 ? y : std::min(yMin, y);
        }
        double xHigh = 0, xLow = 0, yHigh = 0, yLow = 0;
        ChooseRange(rec, SheetChannelField::kXScaleMode, SheetChannelField::kXFixedHigh,
                    SheetChannelField::kXFixedLow, SheetChannelField::kXRangeHigh, SheetChannelField::kXRangeLow, xMax,
                    xMin, xs, xHigh, xLow);
        ChooseRange(rec, SheetChannelField::kScaleMode, SheetChannelField::kFixedHigh, SheetChannelField::kFixedLow,
                    SheetChannelField::kRangeHigh, SheetChannelField::kRangeLow, yMax, yMin, ys, yHigh, yLow);
        if (sheetRec.I32(SheetField::kGrid) != 0) {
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
            painter.DrawScaleTexts(plot, band.left + unit, RangeText(yHigh, ydec), RangeText((yHigh + yLow) / 2, ydec),
                                   RangeText(yLow, ydec), ys.missing ? SheetColour::kBlack : ys.colour, textHeight);
            const COLORREF xc = xs.missing ? SheetColour::kBlack : xs.colour;
            painter.Text(plot.left, plot.bottom + unit, 0, RangeText(xLow, xdec), xc, textHeight);
            painter.Text(plot.left + plot.Width() / 2, plot.bottom + unit, 1, RangeText((xHigh + xLow) / 2, xdec), xc,
                         textHeight);
            painter.Text(plot.right, plot.bottom + unit, 2, RangeText(xHigh, xdec), xc, textHeight);
        }
        if (n == 0) {
            DrawNoData(painter, plot, ys.missing ? SheetColour::kBlack : ys.colour, textHeight);
            continue;
        }
        // A flat axis maps as the Y-T sheet does: every sample one step up.
        const auto pointOf = [&](int i) {
            const int32_t status = wy.buffer->Status(fy + i);
            const int px = TraceColumn(plot, wx.buffer->Value(fx + i), xLow, xHigh);
            int py = TraceRow(plot, wy.buffer->Value(fy + i), yLow, yHigh);
            if (status == kOverRange)
                py = plot.top;
            else if (status == kUnderRange)
                py = plot.bottom - 1;
            return platform::Point{px, py};
        };
        const int saved = dc.SaveDC();
        Rect clip = plot;
        clip.Inflate(unit, unit);
        dc.IntersectClipRect(clip);
        const COLORREF colour = ys.colour;
        if (dots) {
            for (int i = 0; i < n; ++i) {
                const platform::Point p = pointOf(i);
                dc.SetPixel(p.x, p.y, colour);
            }
        } else {
            std::vector<platform::Point> line(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                line[size_t(i)] = pointOf(i);
            dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, colour});
            if (n == 1)
                dc.SetPixel(line[0].x, line[0].y, colour);
            else
                dc.Polyline(line.data(), n);
        }
        dc.RestoreDC(saved);
        // The newest point: a cross and its two values.
        const platform::Point p = pointOf(n - 1);
        const int s = std::min(plot.Width() / 20, plot.Height() / 20);
        dc.SelectPen(platform::Pen{platform::PS_SOLID, unit, kNewestCross});
        dc.MoveTo(p.x - s, p.y);
        dc.LineTo(p.x + s + 1, p.y);
        dc.MoveTo(p.x, p.y - s);
        dc.LineTo(p.x, p.y + s + 1);
        std::string xt, yt;
        FormatAmpValue(xt, wx.buffer->Value(fx + n - 1), wx.device, xs.dataChannel, wx.buffer->Status(fx + n - 1));
        FormatAmpValue(yt, wy.buffer->Value(fy + n - 1), wy.device, ys.dataChannel, wy.buffer->Status(fy + n - 1));
        painter.Text(p.x + s + unit, p.y - textHeight, 0, "X=" + xt, kNewestText, textHeight);
        painter.Text(p.x + s + unit, p.y, 0, "Y=" + yt, kNewestText, textHeight);
    }
}

// ---- digital and bar ------------------------------------------------------------------------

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
        if (!(src.missing && src.calc))
            label = entry.Name() + " [" + (src.missing ? std::string() : src.unit) + "]";
        const COLORREF colour = src.missing ? SheetColour::kBlack : src.colour;
        painter.Text(cell.left + 2 * unit, cell.top + unit, 0, label, colour, labelHeight);
        const Rect body{cell.left, std::min(cell.bottom, cell.top + labelHeight + unit), cell.right, cell.bottom};
        SheetPainter::StoreRect(entry, SheetChannelField::kPlotRect, body);
        const ChannelWindow w = WindowOf(src, 1);
        if (w.count == 0) {
            if (ShowsNoData())
                painter.Text(cell.left + cell.Width() / 2, cell.top + cell.Height() / 2, 4,
                             AcqString(IDS_NO_DISPLAY_DATA), colour, labelHeight);
            continue;
        }
        const int last = w.first + w.count - 1;
        const double value = w.buffer->Value(last);
        const int32_t status = w.buffer->Status(last);
        if (!bar) {
            std::string text;
            FormatAmpValue(text, value, w.device, src.dataChannel, status);
            // As high as two thirds of the row, as long as the text fits its width.
            const int fit = int(body.Width() / (0.62 * double(text.size() + 1)));
            const int h = std::max(1, std::min(body.Height() * 2 / 3, fit));
            painter.Text(body.right - 2 * unit, body.top + body.Height() / 2, 5, text, colour, h);
            continue;
        }
        double high = src.high, low = src.low;
        if (rec.I32(SheetChannelField::kScaleMode) != 0) {
            high = rec.F64(SheetChannelField::kFixedHigh);
            low = rec.F64(SheetChannelField::kFixedLow);
        }
        Rect barRect = body;
        barRect.Deflate(int(2 * m_dScale));
        if (barRect.IsEmpty())
            continue;
        MeterInput in;
        in.status = status;
        in.value = value;
        in.upper = high;
        in.lower = low;
        in.rect = barRect;
        in.color = colour;
        in.style = sheetRec.I32(SheetField::kBarStyle);
        in.decimals = w.device ? w.device->GetAmpDecPoint(src.dataChannel + 1) : -1;
        in.scaleDecimals = rec.I32(SheetChannelField::kBarDecimals);
        in.sweep = rec.I32(SheetChannelField::kBarSweep);
        in.divisions = rec.I32(SheetChannelField::kBarSplit);
        in.startAngle = rec.I32(SheetChannelField::kBarOffset);
        in.textSize = labelHeight;
        DrawValueObject(dc, in);
    }
}
