// The acquisition view's Y-T sheet: per checked channel entry a band with
// its label, scale texts, grid, and the trace of the newest samples (the
// lanes of a logic channel), the newest value beside it; the sampling
// interval on the title line while the PC records, the times under the last
// plot while the window runs.

#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureSheetSteps.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/sheetview/SheetChannels.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ValueTexts.h"
#include "framework/AmpInf.h"
#include "framework/Device.h"
#include "framework/DeviceTime.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <climits>
#include <cstdio>

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;

using namespace measuresheet;

namespace {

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
    // Envelope samples are segments of their own, never joined.
    const int span = std::max(2, m_nDisplayCount);
    const size_t columns = size_t(width) + 1;
    m_colTop.assign(columns, INT32_MAX);
    m_colBottom.assign(columns, INT32_MIN);
    m_colIn.assign(columns, 0);
    m_colOut.assign(columns, 0);
    const int overRow = TraceRow(plot, high, low, high);
    const int underRow = TraceRow(plot, low, low, high);
    auto rowOf = [&](int i, int kind, int32_t status) {
        if (status == kOverRange)
            return overRow;
        if (status == kUnderRange)
            return underRow;
        return TraceRow(plot, w.Value(i, kind), low, high);
    };
    for (int i = 0; i < w.count; ++i) {
        const int32_t status = w.Status(i);
        // A sample without a value (no data, a failed calculation) is left out.
        if (status < 0)
            continue;
        const size_t col = size_t(std::min<int64_t>(int64_t(i) * width / (span - 1), width));
        const int row = rowOf(i, 0, status);
        int top = row, bottom = row;
        if (w.pair) {
            const int second = rowOf(i, 1, status);
            top = std::min(row, second);
            bottom = std::max(row, second);
        }
        if (m_colTop[col] == INT32_MAX)
            m_colIn[col] = row;
        m_colOut[col] = row;
        m_colTop[col] = std::min(m_colTop[col], top);
        m_colBottom[col] = std::max(m_colBottom[col], bottom);
    }
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, colour});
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
    dc.SelectPen(old);
}

void CMeasureDispView::DrawLogicLanes(DrawContext& dc, const Rect& plot, const ChannelWindow& w, COLORREF colour)
{
    const int width = plot.Width();
    const int lanes = w.lanes;
    if (w.count <= 0 || width <= 0 || lanes <= 0 || !w.amp)
        return;
    const int span = std::max(2, m_nDisplayCount);
    const size_t columns = size_t(width) + 1;
    const int h = plot.Height();
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, colour});
    const int saved = dc.SaveDC();
    Rect clip = plot;
    clip.Inflate(ScaleUnit(), ScaleUnit());
    dc.IntersectClipRect(clip);
    for (int lane = 0; lane < lanes; ++lane) {
        if (w.amp->GetLaneEnable(lane) == 0)
            continue;
        const int rows[2] = {plot.top + (5 + 6 * lane) * h / (6 * lanes), plot.top + (1 + 6 * lane) * h / (6 * lanes)};
        // Per column the levels its samples take and the one it is left at:
        // the steps between samples light exactly these.
        m_laneLow.assign(columns, -1);
        m_laneHigh.assign(columns, -1);
        m_laneOut.assign(columns, 0);
        for (int i = 0; i < w.count; ++i) {
            const size_t col = size_t(std::min<int64_t>(int64_t(i) * width / (span - 1), width));
            const int8_t level = int8_t((w.Word(i) >> lane) & 1);
            if (m_laneLow[col] < 0) {
                m_laneLow[col] = m_laneHigh[col] = level;
            } else {
                m_laneLow[col] = std::min(m_laneLow[col], level);
                m_laneHigh[col] = std::max(m_laneHigh[col], level);
            }
            m_laneOut[col] = level;
        }
        int lastCol = -1;
        int8_t lastLevel = 0;
        for (size_t col = 0; col < columns; ++col) {
            if (m_laneLow[col] < 0)
                continue;
            const int x = plot.left + int(col);
            int8_t lowest = m_laneLow[col], highest = m_laneHigh[col];
            if (lastCol >= 0) {
                // Along at the level the last column was left at, then up or down.
                dc.MoveTo(plot.left + lastCol, rows[lastLevel]);
                dc.LineTo(x, rows[lastLevel]);
                lowest = std::min(lowest, lastLevel);
                highest = std::max(highest, lastLevel);
            }
            dc.MoveTo(x, rows[highest]);
            dc.LineTo(x, rows[lowest] + 1);
            lastCol = int(col);
            lastLevel = m_laneOut[col];
        }
    }
    dc.RestoreDC(saved);
    dc.SelectPen(old);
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
            // In the title bar's right end (the sheet's top right without one).
            painter.Text(inner.right - 2 * unit, inner.top, 1, IntervalLabel(rec->IntervalValue(), rec->IntervalUnit()),
                         SheetColour::kWhite, painter.TitleFontHeight());
        }
    }

    YtPass pass(painter, *doc);
    const std::vector<CTreeData*>& entries = painter.Channels();
    pass.overlay = sheetRec.I32(SheetField::kOverlay) != 0;
    pass.intervalUnit = TIMEUNIT_SYNC;
    pass.timed = TimeBase(*doc, pass.interval, pass.intervalUnit);
    // The times stand in a strip of their own under the last band.
    Rect area = painter.ChannelArea();
    const int timeHeight = std::clamp(area.Width() / 12 / 8, m_nSmallFont, m_nLargeFont);
    if (pass.timed)
        area.bottom = std::max(area.top, area.bottom - timeHeight - timeHeight / 4 - unit);
    pass.bands = SheetPainter::SplitRows(area, int(entries.size()), pass.overlay);
    for (size_t k = 0; k < entries.size(); ++k)
        DrawYtChannel(pass, *entries[k], k);
    if (pass.timed && !entries.empty())
        DrawTimeTexts(painter, pass.lastPlot, pass.marginTextEnd, pass.newest, pass.interval, pass.intervalUnit,
                      timeHeight);
}

void CMeasureDispView::DrawYtChannel(YtPass& pass, CTreeData& entry, size_t k)
{
    SheetPainter& painter = pass.painter;
    DrawContext& dc = painter.DC();
    const CTreeRecord& sheetRec = painter.Sheet().Record();
    CTreeRecord& rec = entry.Record();
    const int unit = ScaleUnit();
    const Rect band = pass.bands[k];
    BeginBand(painter, entry, band, k == 0);
    const SheetChannelSource src =
        ResolveSheetChannel(pass.doc, rec.I32(SheetChannelField::kDevice), rec.I32(SheetChannelField::kChannel));
    const COLORREF colour = src.missing ? SheetColour::kBlack : src.colour;

    // The plot and its frame keep inside the band's separator and the rings
    // of a selected band: nothing drawn later covers the plot's lowest rows,
    // where a flat or under-range trace lies.
    Rect plot = SheetPainter::PlotRect(band, 12);
    plot.top = std::min(band.bottom, band.top + 3 * unit);
    plot.bottom = std::max(plot.top, band.bottom - 3 * unit);
    SheetPainter::StoreRect(entry, SheetChannelField::kPlotRect, plot);
    if (!pass.overlay || k == 0)
        pass.marginTextEnd = plot.left;
    pass.lastPlot = plot;
    const int textHeight = std::clamp(band.Width() / 12 / 8, m_nSmallFont, m_nLargeFont);
    // Where the label and the scale values stand, for the mouse.
    TextPlaces places;
    places.lineHeight = textHeight;
    places.name = platform::Point{band.left + unit, band.top + (pass.overlay ? int(k) * textHeight : 0)};
    places.upper = platform::Point{band.left + unit, std::min(plot.bottom, plot.top + textHeight)};
    places.lower = platform::Point{band.left + unit, plot.bottom};
    {
        // The label keeps to its band; overlaid labels form a list.
        const std::string label = (src.missing && src.calc ? std::string("-------") : entry.Name()) + "[" +
                                  (src.missing ? std::string() : src.unit) + "]";
        const int saved = dc.SaveDC();
        Rect clip = band;
        clip.Inflate(unit, unit);
        dc.IntersectClipRect(clip);
        painter.Text(band.left + unit, band.top + (pass.overlay ? int(k) * textHeight : 0), 0, label, colour,
                     textHeight);
        dc.RestoreDC(saved);
    }
    if (!pass.overlay || k == 0)
        painter.DrawPlotFrame(plot);

    const ChannelWindow w = plot.Width() > unit ? WindowOf(src, m_nDisplayCount, 0, true) : ChannelWindow{};
    const int64_t end = StoreWindowEnds(rec, w);
    if (w.buffer)
        pass.newest = std::max(pass.newest, end - 1);
    double seenMax = 0.0, seenMin = 0.0;
    bool seen = false;
    for (int i = 0; i < w.count && !w.logic; ++i) {
        if (!w.Drawable(i))
            continue;
        const double v = w.Value(i);
        const double v2 = w.pair ? w.Value(i, 1) : v;
        const double hi = std::max(v, v2), lo = std::min(v, v2);
        seenMax = seen ? std::max(seenMax, hi) : hi;
        seenMin = seen ? std::min(seenMin, lo) : lo;
        seen = true;
    }
    double high = 0.0, low = 0.0;
    ChooseRange(rec, SheetChannelField::kScaleMode, SheetChannelField::kFixedHigh, SheetChannelField::kFixedLow,
                SheetChannelField::kRangeHigh, SheetChannelField::kRangeLow, seenMax, seenMin, src, high, low);

    if (rec.I32(SheetChannelField::kScaleTexts) != 0) {
        std::vector<std::string> texts;
        if (w.logic) {
            for (int lane = 0; lane < w.lanes; ++lane) {
                char number[16];
                std::snprintf(number, sizeof number, "%2d", lane + 1);
                texts.push_back(number);
            }
        } else {
            const int decimals = rec.I32(SheetChannelField::kDecimals);
            texts = {ScaleText(src, high, decimals), ScaleText(src, (high + low) / 2, decimals),
                     ScaleText(src, low, decimals)};
        }
        // Overlaid channels share the plot: each one's texts take a column of
        // the left margin of their own, as wide as its widest text, under the
        // list of labels.
        int x = band.left + unit;
        Rect column = plot;
        column.top = std::min(plot.bottom, plot.top + textHeight);
        if (pass.overlay) {
            if (pass.nextScaleX == 0)
                pass.nextScaleX = x;
            x = pass.nextScaleX;
            int widest = 0;
            for (const std::string& t : texts)
                widest = std::max(widest, painter.TextWidth(t, textHeight));
            pass.nextScaleX += widest + 2 * unit;
            const int list = int(pass.bands.size()) * textHeight;
            column.top = std::clamp(plot.top + list, plot.top, std::max(plot.top, plot.bottom - 3 * textHeight));
        }
        places.upper = platform::Point{x, column.top};
        places.lower = platform::Point{x, column.bottom};
        // The lowest text of the column may reach the plot's foot.
        if (!texts.empty())
            pass.marginTextEnd = std::max(pass.marginTextEnd, x + painter.TextWidth(texts.back(), textHeight));
        if (w.logic) {
            for (int lane = 0; lane < w.lanes; ++lane) {
                const int y = plot.top + (3 + 6 * lane) * plot.Height() / (6 * w.lanes);
                painter.Text(x, y, 7, texts[size_t(lane)], w.amp->GetLaneEnable(lane) != 0 ? colour : kLaneOff,
                             textHeight);
            }
        } else {
            painter.DrawScaleTexts(column, x, texts[0], texts[1], texts[2], w.buffer ? colour : SheetColour::kBlack,
                                   textHeight);
        }
    }
    KeepTextPlaces(entry, places);
    if (sheetRec.I32(SheetField::kGrid) != 0) {
        if (sheetRec.I32(SheetField::kGridByStep) == 0) {
            if (!pass.overlay || k == 0)
                painter.DrawFixedGrid(plot);
        } else {
            if (pass.timed)
                painter.DrawTimeGrid(plot, CalcTimeSpan(m_nDisplayCount - 1, pass.interval, pass.intervalUnit),
                                     sheetRec.F64(SheetField::kTimeStep));
            if (!w.logic) {
                // Overlaid channels share one value grid: a fixed range's,
                // else that of the first channel of the first device.
                double range = high - low;
                const double fixedHigh = rec.F64(SheetChannelField::kFixedHigh);
                const double fixedLow = rec.F64(SheetChannelField::kFixedLow);
                if (pass.overlay && w.buffer) {
                    if (rec.I32(SheetChannelField::kScaleMode) == 2 && fixedHigh != fixedLow)
                        range = fixedHigh - fixedLow;
                    else if (src.calc)
                        range = src.high - src.low;
                    else if (const DISP_RANGE* first = pass.doc.TableRange(0, 0))
                        range = first->upper - first->lower;
                }
                painter.DrawValueGrid(plot, range, sheetRec.F64(SheetField::kValueStep));
            }
        }
    }
    if (w.count == 0) {
        if (w.buffer)
            DrawNoData(painter, plot, colour, textHeight);
        return;
    }
    if (w.logic) {
        DrawLogicLanes(dc, plot, w, colour);
        return;
    }
    DrawYtTrace(dc, plot, w, high, low, colour);
    // The newest value beside the end of the trace.
    const int last = w.count - 1;
    const int32_t status = w.Status(last);
    int y = TraceRow(plot, w.Value(last), low, high);
    if (status == kUnderRange)
        y = plot.bottom;
    else if (status != 0)
        y = plot.top;
    const int x = std::min(plot.right, plot.left + int(int64_t(last) * plot.Width() / std::max(1, m_nDisplayCount - 1)));
    const std::string readout = ValueText(src, w, w.Value(last), status);
    y = std::clamp(y, plot.top, plot.bottom);
    // Beside the end of the trace while the sheet has room for it there,
    // else before it, inside the plot: never over the sheet next to this one.
    if (x + 2 * unit + painter.TextWidth(readout, textHeight) <= band.right)
        painter.Text(x + 2 * unit, y, 7, readout, SheetColour::kWhite, textHeight);
    else
        painter.Text(x - 2 * unit, y, 5, readout, SheetColour::kWhite, textHeight);
}

void CMeasureDispView::DrawTimeTexts(SheetPainter& painter, const Rect& plot, int marginTextEnd, int64_t newest,
                                     int64_t interval, int unit, int height)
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
    // At the plot's foot, right of the lowest scale text standing on the same line.
    const int intervalLeft = std::max(plot.left, marginTextEnd + std::max(2 * painter.Unit(), height / 2));
    painter.Text(intervalLeft, plot.bottom, 3, FormatSamplingInterval(text, interval, unit), SheetColour::kWhite, height);
    const int xs[3] = {plot.left, plot.left + plot.Width() / 2, plot.right};
    const DEVICE_TIME start{};
    for (int i = 0; i < 3; ++i)
        painter.Text(xs[i], plot.bottom, 4, FormatTimeText(text, double(interval), at[i], unit, TIMEMODE_ELAPSED, start),
                     SheetColour::kWhite, height);
}
