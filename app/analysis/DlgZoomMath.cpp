/*
 * Pure arithmetic behind the zoom window, converting between pixels of a graph rectangle, sheet
 * units from 0 to kUnits along each axis, and sample numbers. A drag inside the window passes
 * through DragOver, whose offsets and extents ZoomIn turns into a new start and factor, one axis
 * at a time. The mapping methods read only their object's fields, so pixel and sample conversions
 * agree only while those describe the same part.
 */
#include "app/analysis/DlgZoomMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::Point;
using platform::Rect;

namespace ZoomMath {

namespace {

// Clamps while still in 128 bits, so the narrowing cannot wrap.
int64_t Units(__int128 v) { return int64_t(std::clamp<__int128>(v, 0, kUnits)); }

} // namespace

double ClampZoom(double zoom)
{
    // Negated because NaN fails every comparison; a plain "below 1" test would let it through.
    if (!(zoom >= 1.0))
        return 1.0; // below 1, or not a number
    return std::min(zoom, kMaxZoom);
}

int64_t ClampUnits(int64_t units) { return std::clamp<int64_t>(units, 0, kUnits); }

AxisPart ShownPart(int64_t pos, double zoom)
{
    AxisPart part;
    part.start = ClampUnits(pos);
    part.end = std::min<int64_t>(part.start + int64_t(std::trunc(kUnits / ClampZoom(zoom))), kUnits);
    // A part is at least one unit long: at position 512 both ends are 512, so the start moves back
    // to 511; at 0 the end moves up instead.
    if (part.end - part.start < 1) {
        if (part.end > 1)
            part.start = part.end - 1;
        else
            part.end = part.end + 1;
    }
    return part;
}

ZoomRequest ZoomFromDrag(const Rect& graph, Point first, Point second)
{
    ZoomRequest r;
    const int64_t width = int64_t(graph.right) - graph.left;
    const int64_t height = int64_t(graph.bottom) - graph.top;
    if (width <= 0 || height <= 0)
        return r;
    int x1 = first.x, x2 = second.x;
    if (x1 < x2)
        x2 = std::min(x2, graph.right);
    else
        x2 = std::max(x2, graph.left);
    const int64_t left = int64_t(std::min(x1, x2)) - graph.left;
    const int64_t right = int64_t(std::max(x1, x2)) - graph.left;
    // At least 1, so a drag without width does not divide by zero below.
    const int64_t w = std::max<int64_t>(1, std::llabs(int64_t(x2) - x1));
    int y1 = first.y, y2 = second.y;
    if (y1 < y2) {
        y1 = std::max(y1, graph.top);
        y2 = std::min(y2, graph.bottom);
    } else {
        y2 = std::max(y2, graph.top);
        y1 = std::min(y1, graph.bottom);
    }
    const int64_t upper = int64_t(std::min(y1, y2)) - graph.top;
    const int64_t lower = int64_t(std::max(y1, y2)) - graph.top;
    const int64_t h = std::max<int64_t>(1, std::llabs(int64_t(y2) - y1));
    r.xStart = Units(__int128(left) * kUnits / width);
    r.xEnd = Units(__int128(right) * kUnits / width);
    r.yStart = Units(__int128(upper) * kUnits / height);
    r.yEnd = Units(__int128(lower) * kUnits / height);
    // Integer division keeps two decimals, cut and not rounded: 300 pixels over a drag of 90 give
    // 333, a factor of 3.33.
    r.xFactor = double(width * 100 / w) / 100.0;
    r.yFactor = double(height * 100 / h) / 100.0;
    return r;
}

bool IsDrag(Point press, Point current)
{
    return std::abs(current.x - press.x) >= kDragPixels || std::abs(current.y - press.y) >= kDragPixels;
}

AxisZoom ZoomIn(double zoom, int64_t start, int a, int d, int size)
{
    AxisZoom z{ClampZoom(zoom), start};
    if (size <= 0)
        return z;
    // Needs the old factor, so it runs before the zoom is replaced. With size 400, zoom 2 and a =
    // 100 the start moves by 64 units; d = 200 then doubles the zoom to 4.
    const double shift = std::trunc(double(a) * double(kUnits) / (double(size) * z.zoom));
    z.start = ClampUnits(start + int64_t(std::clamp(shift, -double(kUnits), double(kUnits))));
    z.zoom = d <= 0 ? kMaxZoom : ClampZoom(z.zoom * (double(size) * 100.0) / double(d) / 100.0);
    return z;
}

DragExtent DragOver(const Rect& graph, Point press, Point current)
{
    DragExtent e;
    int cx = current.x;
    if (cx > press.x)
        cx = std::min(cx, graph.right);
    else
        cx = std::max(cx, graph.left);
    e.a = std::min(press.x, cx) - graph.left;
    e.d = std::max(press.x, cx) - graph.left - e.a;
    const int upper = std::max(std::min(press.y, current.y), graph.top);
    const int lower = std::min(std::max(press.y, current.y), graph.bottom);
    e.c = upper - graph.top;
    e.f = std::max(0, lower - upper);
    return e;
}

int CursorHit(int x, int xA, int xB, int graphLeft, int graphRight, bool cursorsShown, int64_t offsetA,
              int64_t span)
{
    if (span <= 0)
        return 0;
    auto distance = [&](int cx) {
        return cx > graphLeft && cx < graphRight ? std::abs(x - cx) : kCursorAway;
    };
    const int dA = distance(xA), dB = distance(xB);
    if (!cursorsShown)
        return 0;
    int hit = 0;
    int best = kCursorGrab;
    // The cursor tested first wins a tie, as the second must be strictly nearer. When both share a
    // pixel, the first is taken from the middle of the range onwards, the second before it.
    if (offsetA >= span / 2) {
        if (dA < best) {
            hit = 1;
            best = dA;
        }
        if (dB < best)
            hit = 2;
    } else {
        if (dB < best) {
            hit = 2;
            best = dB;
        }
        if (dA < best)
            hit = 1;
    }
    return hit;
}

GridStep FitGridStep(double span, double step, int maxDivisions)
{
    GridStep g{step, false, false};
    if (!(span > 0.0) || !std::isfinite(span) || maxDivisions < 1)
        return g;
    // A span of 1000 with step 10 and at most 20 divisions would need 100, so the step becomes 50.
    if (!(step > 0.0) || !std::isfinite(step) || span / step > double(maxDivisions)) {
        g.step = span / double(maxDivisions);
        g.changed = true;
    }
    g.drawn = g.step > 0.0 && span / g.step <= double(maxDivisions) + 1.0;
    return g;
}

int64_t ZoomMapping::First() const
{
    // The product is formed in 128 bits, since a long recording could overflow 64.
    return viewFirst + int64_t(__int128(startX) * viewSpan * 100 / kUnits / 100);
}

int64_t ZoomMapping::Last() const
{
    return viewFirst + int64_t(__int128(endX) * viewSpan * 100 / kUnits / 100);
}

int ZoomMapping::UnitX(int64_t u) const
{
    const double w = graph.Width();
    // Both terms are truncated separately, so startX falls exactly on the graph's left edge.
    return ClampPixel(graph.left + std::trunc(w * zoomX * double(u) / kUnits) -
                 std::trunc(w * zoomX * double(startX) / kUnits));
}

int ZoomMapping::UnitY(int64_t v) const
{
    const double h = graph.Height();
    return ClampPixel(graph.top + std::trunc(h * zoomY * double(v) / kUnits) -
                 std::trunc(h * zoomY * double(startY) / kUnits));
}

int ZoomMapping::SampleX(int64_t sample) const
{
    const double w = graph.Width();
    const double shift = std::trunc(w * zoomX * double(startX) / kUnits);
    if (viewSpan <= 0)
        return ClampPixel(graph.left - shift);
    return ClampPixel(graph.left + std::trunc(w * zoomX * double(sample - viewFirst) / double(viewSpan)) - shift);
}

// Inverse of SampleX, but relative to viewFirst and held within the part shown. Width 400, zoom 2,
// startX 128 and x 100 pixels from the left give p = 300, which in a span of 10000 is offset 3750.
int64_t ZoomMapping::OffsetAt(int x) const
{
    const int64_t lowest = First() - viewFirst, highest = Last() - viewFirst;
    const int w = graph.Width();
    if (w <= 0 || viewSpan <= 0 || x <= graph.left)
        return lowest;
    if (x >= graph.right)
        return highest;
    const double p = std::trunc(double(w) * double(startX) * zoomX / kUnits + double(x - graph.left));
    const double offset = std::trunc(double(viewSpan) * p / (double(w) * zoomX));
    return std::clamp<int64_t>(int64_t(std::clamp(offset, 0.0, 9.0e18)), lowest, highest);
}

TracePlace ZoomMapping::Place() const { return TracePlace{graph, zoomX, zoomY, startX, startY}; }

} // namespace ZoomMath
