/*
 * Maps data values to pixels of the plot rectangle and cuts segments to it. GetPoint treats each
 * axis by itself, linear inline or logarithmic through CalcLog, with ToPixel bounding the offsets.
 * A value outside the range can give a pixel outside the plot, so clipping is left to InArea.
 */
#include "graph/GraphArea.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLogFloor = 1e-7;
// Pixel offsets beyond any drawing surface, kept inside the int range.
constexpr double kPixelLimit = 1e9;

int ToPixel(double v)
{
    // NaN passes through clamp unchanged, and converting it to int is undefined.
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -kPixelLimit, kPixelLimit));
}

} // namespace

int CGraphArea::CalcLog(double min, double max, int span, double value) const
{
    const double v = value <= kLogFloor ? kLogFloor : value;
    // The negated comparisons also turn away a NaN limit.
    if (!(min > 0.0) || !(max > 0.0))
        return 0;
    const double lmin = std::log10(min), lmax = std::log10(max);
    if (lmax == lmin || !std::isfinite(lmax - lmin))
        return 0;
    // With 1..1000 over 300 pixels, value 10 lies one decade of three along: 100.
    return ToPixel((std::log10(std::fabs(v)) - lmin) * span / (lmax - lmin));
}

int CGraphArea::GetPoint(double x, double y, int scaleModeX, int scaleModeY, int& px, int& py) const
{
    const int l = m_plot.left, t = m_plot.top, r = m_plot.right, b = m_plot.bottom;
    if (scaleModeY == SCALE_MODE_LINEAR) {
        const double span = m_range.m_maxY - m_range.m_minY;
        // Pixel rows grow downwards, so the offset is taken from the bottom: 2.5 in 0..10 over
        // rows 0..200 gives 150.
        py = span == 0.0 ? b : b - ToPixel((y - m_range.m_minY) / span * (b - t));
    } else {
        py = b - CalcLog(m_range.m_minY, m_range.m_maxY, b - t, y);
    }
    if (scaleModeX == SCALE_MODE_LINEAR) {
        const double span = m_range.m_maxX - m_range.m_minX;
        px = span == 0.0 ? l : ToPixel((x - m_range.m_minX) / span * (r - l) + l);
    } else {
        px = l + CalcLog(m_range.m_minX, m_range.m_maxX, r - l, x);
    }
    return 0;
}

bool CGraphArea::InPlot(platform::Point p) const
{
    return p.x >= m_plot.left && p.x <= m_plot.right && p.y >= m_plot.top && p.y <= m_plot.bottom;
}

bool CGraphArea::InArea(platform::Point p1, platform::Point p2, platform::Point& c1, platform::Point& c2) const
{
    // Liang-Barsky on doubles: the parameter range of the segment inside
    // each pair of edges narrows [t0, t1].
    const double x1 = p1.x, y1 = p1.y, dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0; // parallel to this edge: inside or wholly outside
        const double r = q / p;
        // Negative p means the segment enters across this edge and raises t0; positive p means it
        // leaves and lowers t1.
        if (p < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!clip(-dx, x1 - m_plot.left) || !clip(dx, m_plot.right - x1) || !clip(-dy, y1 - m_plot.top) ||
        !clip(dy, m_plot.bottom - y1))
        return false;
    // For columns 0..100, a level segment from x -50 to 150 gets t0 0.25 and t1 0.75, so its ends
    // land on 0 and 100.
    c1 = platform::Point{int(std::lround(x1 + t0 * dx)), int(std::lround(y1 + t0 * dy))};
    c2 = platform::Point{int(std::lround(x1 + t1 * dx)), int(std::lround(y1 + t1 * dy))};
    return true;
}
