/*
 * Draws analogue and digital traces from a block table, with all positions worked out by
 * TracePlace. Block indexes and values become pixels at magnification 1, are scaled by the zoom,
 * and are then moved back by the start units; ClampPixel makes the final integer. The two drawing
 * functions save the context, clip to the plot, and restore pen and context before they return.
 */
#include "app/analysis/AnalyseTrace.h"

#include "app/sheetview/SheetPainter.h"
#include "app/analysis/DispDevData.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

int ClampPixel(double v)
{
    // Far outside any window, still far inside the int range.
    constexpr double kFar = double(1 << 24);
    // Infinities give 0 too. The clamp comes before the cast because converting a double outside
    // the int range is undefined.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -kFar, kFar));
}

// With a width of 400, zoomX 2 and startX 128 the shift is 200 pixels; block 50 of 101 lies 400
// pixels along the enlarged plot, so it lands at left + 200. A table of one block would divide by
// zero and is placed at the start instead.
int TracePlace::BlockX(int i, int m) const
{
    const double w = plot.Width();
    const double shift = std::trunc(w * zoomX * double(startX) / double(kUnits));
    if (m <= 1)
        return ClampPixel(plot.left - shift);
    return ClampPixel(plot.left + std::trunc(double(i) * w * zoomX / double(m - 1)) - shift);
}

int TracePlace::Row(double offset) const
{
    const double h = plot.Height();
    const double shift = std::trunc(h * zoomY * double(startY) / double(kUnits));
    return ClampPixel(plot.top + std::trunc(offset * zoomY) - shift);
}

int TracePlace::ValueY(double value, double low, double high) const
{
    const int h = plot.Height();
    if (h <= 1)
        return Row(0);
    // ValueRow counts up from the bottom while pixels count down, hence the flip. The clamp lets a
    // value leave the plot, so its line still runs off the edge, but keeps it near.
    return Row(double(h - 1 - std::clamp(ValueRow(value, low, high, h - 1), -h, 2 * h)));
}

double TracePlace::TopValue(double low, double high) const
{
    return high - (high - low) * double(startY) / double(kUnits);
}

// For a scale of 0 to 100, startY 128 and zoomY 2, the shown part ends at unit 384: the top value
// is 75 and the bottom value 25. The end is capped at unit 512, the foot of the scale.
double TracePlace::BottomValue(double low, double high) const
{
    const double z = zoomY >= 1.0 ? zoomY : 1.0;
    const double end = std::min(double(kUnits), double(startY) + double(kUnits) / z);
    return high - (high - low) * end / double(kUnits);
}

int LaneY(const TracePlace& place, int lane, int lanes, bool set)
{
    if (lanes <= 0)
        return place.plot.top;
    const int h = place.plot.Height();
    // Each lane is six parts high, with set one part down and clear five. For 4 lanes on 240
    // pixels, lane 1 has set at 70 and clear at 110.
    return place.Row(double((set ? 1 : 5) + 6 * lane) * h / (6 * lanes));
}

void DrawWaveTrace(DrawContext& dc, const DISP_BLOCK* blocks, int n, bool envelope, const TracePlace& place,
                   double high, double low, int unit, platform::COLORREF colour)
{
    const Rect& plot = place.plot;
    if (!blocks || n < 2 || plot.Width() <= 0 || plot.Height() <= 1)
        return;
    const int saved = dc.SaveDC();
    // One pixel wider on both sides, as the last block falls on left + Width at magnification 1.
    dc.IntersectClipRect(Rect{plot.left - 1, plot.top, plot.right + 1, plot.bottom});
    const int w = std::max(1, unit);
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, w, colour});
    std::vector<Point> line;
    line.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const DISP_BLOCK& b = blocks[i];
        if (!b.valid)
            break;
        const int x = place.BlockX(i, n);
        int top = 0, bottom = 0;
        if (b.result == 0) {
            top = place.ValueY(b.maximum, low, high);
            bottom = place.ValueY(b.minimum, low, high);
        } else {
            // No valid sample here: under range at the bottom, anything else at the top.
            top = bottom = b.result == 2 ? place.Row(plot.Height() - 1) : place.Row(0);
        }
        if (envelope) {
            const int height = std::max(bottom - top + 1, w);
            dc.FillSolidRect(x - w / 2, top, w, height, colour);
        } else {
            line.push_back(Point{x, (top + bottom) / 2});
            // The line passes only through the middle, so a taller block needs its bar to show its
            // full range.
            if (b.result == 0 && bottom - top + 1 > w)
                dc.FillSolidRect(x - w / 2, top, w, bottom - top + 1, colour);
        }
    }
    // An invalid second block leaves a single point, which makes no line.
    if (line.size() == 1)
        dc.SetPixel(line[0].x, line[0].y, colour);
    else if (line.size() > 1)
        dc.Polyline(line.data(), int(line.size()));
    dc.SelectPen(oldPen);
    dc.RestoreDC(saved);
}

void DrawLogicTrace(DrawContext& dc, const DISP_BLOCK* blocks, int n, int lanes, int bitMask, const TracePlace& place,
                    int unit, platform::COLORREF colour)
{
    const Rect& plot = place.plot;
    if (!blocks || n < 1 || lanes <= 0)
        return;
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(Rect{plot.left - 1, plot.top, plot.right + 1, plot.bottom});
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, std::max(1, unit), colour});
    for (int lane = 0; lane < lanes; ++lane) {
        // A hidden lane keeps its place; the others do not move up.
        if (bitMask != 0 && !((bitMask >> lane) & 1))
            continue;
        const int clear = LaneY(place, lane, lanes, false);
        const int set = LaneY(place, lane, lanes, true);
        int prevX = 0, prevY = 0;
        bool started = false;
        for (int i = 0; i < n; ++i) {
            const DISP_BLOCK& b = blocks[i];
            if (!b.valid)
                break;
            const int x = n > 1 ? place.BlockX(i, n) : place.BlockX(0, 1);
            // Two bits per lane: 2 is set, 3 is changed within the block, and anything else is
            // drawn as clear.
            const int v = (b.bits >> (2 * lane)) & 3;
            const int last = (b.lastBits >> (2 * lane)) & 3;
            const int y = last == 2 ? set : clear;
            if (!started) {
                dc.MoveTo(x, v == 2 ? set : clear);
                started = true;
            } else {
                // Needed because the change stroke below leaves the pen at the clear level.
                dc.MoveTo(prevX, prevY);
                dc.LineTo(x, prevY);
                // A changed block is entered by a step to the opposite level; lastBits then gives
                // the level carried on to the next block.
                dc.LineTo(x, v == 3 ? (prevY == set ? clear : set) : y);
            }
            if (v == 3) {
                // The lane changed within the block.
                dc.MoveTo(x, set);
                dc.LineTo(x, clear);
            }
            prevX = x;
            prevY = y;
        }
        if (started) {
            dc.MoveTo(prevX, prevY);
            // Holds the last level to one pixel past the table's final block, so a single block
            // still shows a stroke.
            dc.LineTo(place.BlockX(n > 1 ? n - 1 : 0, n > 1 ? n : 1) + 1, prevY);
        }
    }
    dc.SelectPen(oldPen);
    dc.RestoreDC(saved);
}
