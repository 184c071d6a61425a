// CAnalyseDispView: X-Y sheets: for each channel entry one channel plotted
// against another over the shown range, with its labels, ranges, grid, scale
// texts on both axes, the D cursor's point and the positioned read-outs.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>

using platform::COLORREF;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

using namespace SheetColour;

namespace {

// Beyond this many samples in the shown range the curve is drawn from evenly
// spaced samples, so that a paint reads a bounded amount of the recording.
constexpr int64_t kMaxStridedPoints = 4096;

// Two parallel arrays with one entry per point: value[i] counts only where valid[i] is non-zero.
// Both grow together, so their sizes stay equal.
struct AxisPoints {
    std::vector<char> valid;
    std::vector<double> value;
};

// The channel's values at the points of the shown range: every sample when
// they fit the cache's value window, else evenly spaced ones.
AxisPoints ReadPoints(const CAnalyseDispView::Channel& ch, int64_t first, int64_t last)
{
    AxisPoints p;
    // Both ends belong to the range: 10 to 19 gives 10 points. A range that ends before it starts
    // gives no points at all.
    const int64_t count = last - first + 1;
    if (count <= 0)
        return p;
    if (count <= DispDevData::kMaxValues) {
        // The cache is asked by the last position and a length, not by the first position. The
        // loop below then runs to the count the cache reports, which need not be taken as equal to
        // the one asked for.
        const DISP_VALUE* values = ch.cache->GetValues(last, int(count), ch.index);
        if (!values)
            return p;
        const int n = ch.cache->GetValueCount(ch.index);
        for (int i = 0; i < n; ++i) {
            p.valid.push_back(char(values[i].valid));
            p.value.push_back(values[i].value);
        }
        return p;
    }
    for (int64_t i = 0; i < kMaxStridedPoints; ++i) {
        // The first and last samples are hit exactly: with 10001 samples, i = 0 gives offset 0, i
        // = 1 gives 10000 / 4095 = 2, and i = 4095 gives 10000. The product is taken in 128 bits
        // so that a very long range can't overflow it.
        const int64_t pos = first + int64_t(__int128(count - 1) * i / (kMaxStridedPoints - 1));
        DISP_SAMPLE s;
        ch.cache->GetSample(s, pos, ch.index);
        p.valid.push_back(char(s.result == 0));
        p.value.push_back(s.upper);
    }
    return p;
}

// Skips unreadable, infinite and NaN values. The first usable value sets both ends, so -5 and -2
// give high -2 and low -5 rather than a range stretched to 0. With no usable value both ends are
// 0.
void Extremes(const AxisPoints& p, double& high, double& low)
{
    bool any = false;
    for (size_t i = 0; i < p.value.size(); ++i) {
        if (!p.valid[i] || !std::isfinite(p.value[i]))
            continue;
        if (!any || p.value[i] > high)
            high = p.value[i];
        if (!any || p.value[i] < low)
            low = p.value[i];
        any = true;
    }
    if (!any)
        high = low = 0.0;
}

// The range of an axis by its scale mode: 1 the data, 2 the fixed ends, else
// the channel's own, written back.
void AxisRange(CTreeRecord& rec, size_t modeAt, size_t rangeAt, size_t fixedAt, const AxisPoints& p,
               const SheetChannelSource& source, double& high, double& low)
{
    const int mode = rec.I32(modeAt);
    // Only the last branch writes to the record. Ends taken from the data or from the fixed fields
    // leave the stored range as it was.
    if (mode == 1) {
        Extremes(p, high, low);
    } else if (mode == 2) {
        high = rec.F64(fixedAt);
        // The low end lies directly after the high one, 8 bytes on, the size of a double; the
        // stored range below has the same layout.
        low = rec.F64(fixedAt + 8);
    } else {
        high = source.high;
        low = source.low;
        rec.SetF64(rangeAt, high);
        rec.SetF64(rangeAt + 8, low);
    }
}

std::string NameField(const CTreeRecord& rec, size_t at)
{
    return platform::Cp932ToUtf8(platform::RawField(rec.data() + at, SheetChannelField::kNameSize));
}

} // namespace

void CAnalyseDispView::DrawXySheet(SheetPass& pass)
{
    // Must be set before the rows are asked for and before any entry is drawn, since both depend
    // on it.
    pass.overlay = pass.sheet.Record().I32(SheetField::kOverlay) != 0;
    const std::vector<CTreeData*>& entries = pass.painter.Channels();
    const std::vector<Rect> rows = pass.painter.Rows(int(entries.size()), pass.overlay);
    for (size_t k = 0; k < entries.size(); ++k)
        DrawXyEntry(pass, *entries[k], rows[k], int(k));
}

void CAnalyseDispView::DrawXyEntry(SheetPass& pass, CTreeData& entry, const Rect& band, int k)
{
    using namespace SheetChannelField;
    DrawContext& dc = pass.dc;
    CTreeRecord& rec = entry.Record();
    const CTreeRecord& sheetRec = pass.sheet.Record();
    // Stored ahead of the early returns below, so the entry's rectangle is current even when no
    // curve can be drawn.
    SheetPainter::StoreRect(entry, kBandRect, band);
    if (!pass.overlay || k == 0)
        pass.painter.DrawSeparator(band, k == 0);
    if (pass.onScreen && pass.doc.GetCurrentNode() == &entry) {
        Rect r = band;
        dc.Draw3dRect(r, 0x585858, 0x787878);
        r.Deflate(pass.unit);
        dc.Draw3dRect(r, 0x585858, 0x787878);
    }
    const int margin = band.Width() / 7;
    // The text height follows the band: a width of 1400 gives a margin of 200 and a height of 25,
    // held between the font sizes. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires.
    const int text = std::clamp(margin / 8, m_nSmallFont, std::max(m_nSmallFont, m_nLargeFont));
    // The plot starts below the entries' label lines ("X=", "Y=" of each
    // entry that shares it), so that its frame and the top value of its
    // scale stand clear of them; a third of the band at most.
    const int sharing = pass.overlay ? std::max(1, int(pass.painter.Channels().size())) : 1;
    // With a unit of 1, three overlaid entries and a text height of 12 this is 1 + 2 * 3 * 12 =
    // 73; in a band 150 high the cap lowers it to 50.
    const int labels = std::min(pass.unit + 2 * sharing * text, band.Height() / 3);
    Rect plot{band.left + margin, band.top + std::max(text, labels), band.right - margin, band.bottom - text};
    SheetPainter::StoreRect(entry, kPlotRect, plot);
    if (!pass.overlay || k == 0)
        pass.painter.DrawPlotFrame(plot);

    // The entry's ordinary device and channel give the Y axis; X has its own pair of fields.
    const Channel y = ResolveChannel(rec.I32(kDevice), rec.I32(kChannel));
    const Channel x = ResolveChannel(rec.I32(kXDevice), rec.I32(kXChannel));
    // Overlaid entries take two lines each: at a text height of 12, entry 2 starts 48 below entry
    // 0.
    const int lineY = band.top + pass.unit + (pass.overlay ? 2 * k * text : 0);
    auto label = [&](const char* axis, const Channel& ch, size_t nameAt, int yAt) {
        std::string t = std::string(axis) + (ch.source.missing ? std::string("-------") : NameField(rec, nameAt));
        t += "[" + (ch.source.missing ? std::string() : ch.source.unit) + "]";
        pass.painter.Text(band.left + 2 * pass.unit, yAt, 0, t, ch.source.missing ? kBlack : ch.source.colour, text);
    };
    label("X=", x, kXName, lineY);
    label("Y=", y, kYName, lineY + text);

    // A channel that exists but has no samples gets the message. A missing one doesn't: its dashed
    // label already shows it, and the next test ends the drawing.
    if ((!x.source.missing && !x.hasSamples) || (!y.source.missing && !y.hasSamples)) {
        pass.painter.Text(plot.left + plot.Width() / 2, plot.top + plot.Height() / 2, 8,
                          AnalyseString(IDS_ANA_NO_DISPLAY_DATA), y.source.colour, text);
        return;
    }
    if (!x.Drawable() || !y.Drawable() || x.Logic() || y.Logic() || plot.Width() <= 1 || plot.Height() <= 1)
        return;

    const AnalyseDisplayRange& r = pass.range;
    // Both channels are read over the same range, and the choice between every sample and spaced
    // ones depends on the range alone. That is why index i means the same position in both and the
    // values can be paired.
    const AxisPoints xs = ReadPoints(x, r.first, r.last);
    const AxisPoints ys = ReadPoints(y, r.first, r.last);
    double xHigh = 0, xLow = 0, yHigh = 0, yLow = 0;
    AxisRange(rec, kXScaleMode, kXRangeHigh, kXFixedHigh, xs, x.source, xHigh, xLow);
    AxisRange(rec, kScaleMode, kRangeHigh, kFixedHigh, ys, y.source, yHigh, yLow);

    if (sheetRec.I32(SheetField::kGrid) != 0) {
        // The fixed grid doesn't depend on the values, so overlaid entries draw it once. The
        // stepped grid follows each entry's own ranges and is drawn for each.
        if (sheetRec.I32(SheetField::kGridByStep) == 0) {
            if (!pass.overlay || k == 0)
                pass.painter.DrawFixedGrid(plot);
        } else {
            // The time step serves as the step of the X axis here, measured against the span of
            // the X values.
            pass.painter.DrawTimeGrid(plot, xHigh - xLow, sheetRec.F64(SheetField::kTimeStep));
            pass.painter.DrawValueGrid(plot, yHigh - yLow, sheetRec.F64(SheetField::kValueStep));
        }
    }

    const int W = plot.Width(), H = plot.Height();
    // Limits a point to one plot size beyond either side, so a width of 400 allows columns from
    // -400 to 800. Coordinates stay bounded, while a line to a point outside still leaves the plot
    // and is cut by the clip. Y is subtracted because screen rows grow downwards.
    auto map = [&](double vx, double vy) {
        return Point{plot.left + std::clamp(ValueRow(vx, xLow, xHigh, W), -W, 2 * W),
                     plot.top + H - std::clamp(ValueRow(vy, yLow, yHigh, H), -H, 2 * H)};
    };
    const COLORREF colour = y.source.colour;
    const bool dots = sheetRec.I32(SheetField::kDots) != 0;
    {
        const int saved = dc.SaveDC();
        Rect clip = plot;
        // One unit wider than the plot, so that a line running along its edge isn't cut.
        clip.Inflate(pass.unit, pass.unit);
        dc.IntersectClipRect(clip);
        const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, pass.unit, colour});
        const size_t n = std::min(xs.value.size(), ys.value.size());
        Point previous{};
        for (size_t i = 0; i < n; ++i) {
            if (!xs.valid[i] || !ys.valid[i])
                break; // the curve ends at the first point that could not be read
            const Point p = map(xs.value[i], ys.value[i]);
            if (dots) {
                // In line mode the first point draws nothing and only becomes the start of the
                // next segment.
                dc.SetPixel(p.x, p.y, colour);
            } else if (i > 0) {
                // A line of no length would leave no mark, as LineTo leaves out its end point, so
                // a standing value is set as a pixel.
                if (p == previous) {
                    dc.SetPixel(p.x, p.y, colour);
                } else {
                    dc.MoveTo(previous);
                    dc.LineTo(p);
                }
            }
            previous = p;
        }
        dc.SelectPen(oldPen);
        dc.RestoreDC(saved);
    }

    // Keeps the scale texts of overlaid entries apart: at a text height of 12, entry 2 has a shift
    // of 24, which moves its Y texts 96 to the left and its X texts 24 down.
    const int shift = pass.overlay ? k * text : 0;
    if (rec.I32(kScaleTexts) != 0) {
        std::string t1, t2, t3;
        FormatMeasuredValue(t1, yHigh, rec.I32(kYDecimals), 0);
        FormatMeasuredValue(t2, (yHigh + yLow) / 2, rec.I32(kYDecimals), 0);
        FormatMeasuredValue(t3, yLow, rec.I32(kYDecimals), 0);
        const int sx = plot.left - 2 * pass.unit - shift * 4;
        pass.painter.Text(sx, plot.top, 1, t1, y.source.colour, text);
        pass.painter.Text(sx, plot.top + H / 2, 5, t2, y.source.colour, text);
        pass.painter.Text(sx, plot.bottom, 2, t3, y.source.colour, text);
        FormatMeasuredValue(t1, xLow, rec.I32(kXDecimals), 0);
        FormatMeasuredValue(t2, (xHigh + xLow) / 2, rec.I32(kXDecimals), 0);
        FormatMeasuredValue(t3, xHigh, rec.I32(kXDecimals), 0);
        const int sy = plot.bottom + shift;
        pass.painter.Text(plot.left, sy, 4, t1, x.source.colour, text);
        pass.painter.Text(plot.left + W / 2, sy, 4, t2, x.source.colour, text);
        pass.painter.Text(plot.right, sy, 4, t3, x.source.colour, text);
    }

    DISP_SAMPLE sx, sy;
    // Read at the current position itself, not picked from the curve's points, which may be spaced
    // too widely to contain it.
    x.cache->GetSample(sx, r.current, x.index);
    y.cache->GetSample(sy, r.current, y.index);
    const std::string xText = FormatValue(x, sx.upper, sx.result);
    const std::string yText = FormatValue(y, sy.upper, sy.result);
    const uint32_t options = uint32_t(sheetRec.I32(SheetField::kReadoutMask));
    // The cursor needs both samples to be readable. The read-out texts further down are drawn
    // regardless, since FormatValue is given the result code too.
    if (sheetRec.I32(SheetField::kDCursor) != 0 && sx.result == 0 && sy.result == 0) {
        // Uses the curve's own mapping, so the mark falls where the curve would pass. The clip has
        // been restored by now, so the mark and its text may reach beyond the plot.
        const Point p = map(sx.upper, sy.upper);
        // Half the size of the small mark: a plot of 400 by 300 gives min(20, 15) = 15, and a tiny
        // plot still gives 1.
        const int s = std::max(1, std::min(W / 20, H / 20));
        const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, pass.unit, kBlack});
        if (options & SheetField::kReadoutCross) {
            dc.MoveTo(plot.left, p.y);
            dc.LineTo(plot.right, p.y);
            dc.MoveTo(p.x, plot.top);
            dc.LineTo(p.x, plot.bottom);
            pass.painter.Text(p.x, plot.bottom, 4, xText, x.source.colour, text);
            pass.painter.Text(plot.right + pass.unit, p.y, 7, yText, y.source.colour, text);
        } else {
            dc.MoveTo(p.x - s, p.y);
            // The extra 1 makes up for the end point that LineTo leaves out, so both arms are
            // equally long.
            dc.LineTo(p.x + s + 1, p.y);
            dc.MoveTo(p.x, p.y - s);
            dc.LineTo(p.x, p.y + s + 1);
            pass.painter.Text(p.x + s + pass.unit, p.y - s, 0, "(" + xText + "," + yText + ")", kBlack, text);
        }
        dc.SelectPen(old);
    }
    if (sheetRec.I32(SheetField::kReadoutTexts) != 0) {
        // The position is in thousandths of the plot, X from the left and Y from the bottom: 250
        // in a width of 400 lies 100 from the left edge, and a Y of 1000 is the top. Values
        // outside are limited and written back to the record.
        const int px = std::clamp(rec.I32(kReadoutX), 0, 1000);
        const int py = std::clamp(rec.I32(kReadoutY), 0, 1000);
        rec.SetI32(kReadoutX, px);
        rec.SetI32(kReadoutY, py);
        const int tx = plot.left + px * W / 1000;
        const int ty = plot.bottom - py * H / 1000;
        pass.painter.Text(tx, ty, 0, "X=" + xText, x.source.colour, text);
        pass.painter.Text(tx, ty + text, 0, "Y=" + yText, y.source.colour, text);
    }
}
