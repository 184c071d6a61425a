/*
 * Makes colours, scale values and line styles drawable and draws them. The colour helpers compare
 * luminances to decide whether a channel stands out, the pixel helpers turn real numbers into
 * integers, and the drawing functions clear a colour's flag byte before handing it to the context.
 * Nothing is kept between calls; the styled line puts the caller's pen back when it is done.
 */
#include "app/draw/DrawPrimitives.h"

#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(platform::COLORREF c)
{
    const auto linear = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(platform::GetRValue(c)) + 0.7152 * linear(platform::GetGValue(c)) +
           0.0722 * linear(platform::GetBValue(c));
}

// Below this contrast a line or text can hardly be found on its background;
// a colour moved away from the background is moved until it has this one.
constexpr double kLeastContrast = 1.5;
constexpr double kShownContrast = 3.0;

} // namespace

// Larger over smaller makes the order of the arguments irrelevant, and the 0.05 keeps the division
// defined for black: white on black gives 1.05 / 0.05 = 21.
double ColourContrast(platform::COLORREF a, platform::COLORREF b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

platform::COLORREF VisibleColour(platform::COLORREF colour, platform::COLORREF background)
{
    colour = MaskColorRGB(colour);
    background = MaskColorRGB(background);
    if (ColourContrast(colour, background) >= kLeastContrast)
        return colour;
    // Toward black on a light background, toward white on a dark one: the
    // channel keeps its hue, only its shade changes.
    const bool light = Luminance(background) > 0.18;
    const int r = platform::GetRValue(colour), g = platform::GetGValue(colour), b = platform::GetBValue(colour);
    platform::COLORREF shade = colour;
    // White on white passes 153 at step 8 (contrast 2.85) and stops at 140 on step 9 (3.36). Step
    // 20 is pure black or white and always suffices: at the 0.18 split black gives 0.23 / 0.05 =
    // 4.6 and white 1.05 / 0.23 = 4.57.
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const auto move = [&](int v) { return int(std::lround(light ? v * (1.0 - t) : v + (255 - v) * t)); };
        shade = platform::RGB(move(r), move(g), move(b));
        if (ColourContrast(shade, background) >= kShownContrast)
            break;
    }
    return shade;
}

int32_t TruncatePixel(double v)
{
    // The nudge goes away from zero on either side, so 24.999999999999996 becomes 25 while 24.9
    // still gives 24.
    constexpr double kRoundingError = 1e-9;
    return static_cast<int32_t>(v + (v >= 0 ? kRoundingError : -kRoundingError));
}

int32_t ScaleToPixel(double value, double lower, double upper, int32_t from, int32_t to)
{
    const double span = upper - lower;
    const double pixels = double(to) - double(from);
    double p = (double(from) + double(to)) / 2.0;
    // `from` may exceed `to`, as on an upward axis: 25 on 0..100 drawn from 200 to 0 gives 200 +
    // 0.25 x -200 = 150. An infinite value keeps the middle too.
    if (span != 0.0 && std::isfinite(span) && std::isfinite(value))
        p = double(from) + (value - lower) / span * pixels;
    // Far enough outside any drawing to be clipped, near enough never to overflow.
    constexpr double kLimit = 1 << 24;
    const double lo = std::min<double>(from, to) - kLimit, hi = std::max<double>(from, to) + kLimit;
    return static_cast<int32_t>(std::clamp(std::isnan(p) ? lo : p, lo, hi));
}

void FillRectAlpha(DrawContext& dc, const Rect& rc, platform::COLORREF color, int transparency)
{
    color = MaskColorRGB(color);
    if (transparency == 0) {
        dc.FillSolidRect(rc, color);
        return;
    }
    // 50 percent gives 50 * 255 / 100 = 127; a percentage outside 0 to 100 ends at the nearer
    // limit instead of wrapping in the byte.
    const int alpha = std::clamp((100 - transparency) * 255 / 100, 0, 255);
    dc.FillAlpha(rc, color, static_cast<uint8_t>(alpha));
}

void DrawFrame3d(int n, DrawContext& dc, const Rect& rc, platform::COLORREF topLeft, platform::COLORREF bottomRight)
{
    Rect ring = rc;
    for (int i = 0; i <= n; ++i) {
        dc.Draw3dRect(ring, MaskColorRGB(topLeft), MaskColorRGB(bottomRight));
        ring.Deflate(1);
    }
}

// The points are laid out for a line pointing right, at x = -size and half the size to each side,
// then turned to the line's angle. Tip (100, 50) from (0, 50) with size 10 gives (90, 45) and (90,
// 55).
std::array<Point, 2> ArrowHeadPoints(Point tip, Point from, int size)
{
    const double a = std::atan2(double(tip.y - from.y), double(tip.x - from.x));
    const double c = std::cos(a), s = std::sin(a);
    const double x = -size, half = size / 2;
    auto turn = [&](double y) {
        return Point{tip.x + TruncatePixel(x * c - y * s), tip.y + TruncatePixel(x * s + y * c)};
    };
    return {turn(-half), turn(half)};
}

namespace {
void DrawArrowHead(DrawContext& dc, Point tip, Point from, int size)
{
    for (const Point& p : ArrowHeadPoints(tip, from, size)) {
        dc.MoveTo(tip);
        dc.LineTo(p);
    }
}
} // namespace

void DrawStyledLine(DrawContext& dc, Point start, Point end, platform::COLORREF color, double widthUnit,
                    LineStyle style, int arrows, int arrowSize)
{
    const int widthCode = std::clamp(style.widthCode, 0, 4);
    const int dashCode = std::clamp(style.dashCode, 0, 4);
    // A small unit can truncate to 0 pixels, as code 0 with unit 0.5 does; the line is then 1
    // wide.
    const int width = std::max(1, static_cast<int>((widthCode + 1) * widthUnit));
    color = MaskColorRGB(color);
    const platform::Pen old = dc.SelectPen(platform::Pen{dashCode, width, color});
    dc.MoveTo(start);
    dc.LineTo(end);
    if (arrows & (kArrowAtEnd | kArrowAtStart)) {
        // Arrowheads are always solid: a dashed head would not read as one.
        dc.SelectPen(platform::Pen{platform::PS_SOLID, width, color});
        if (arrows & kArrowAtEnd)
            DrawArrowHead(dc, end, start, arrowSize);
        if (arrows & kArrowAtStart)
            DrawArrowHead(dc, start, end, arrowSize);
    }
    dc.SelectPen(old);
}
