/*
 * Computes and draws a meter in two stages. The layout stage fills in defaults, takes margins off
 * the rectangle, turns the value into a fill fraction and a text, then places ticks, needle or
 * bar, and lastly writes the labels, which need the finished tick list. The drawing stage
 * recomputes that layout on each call and only strokes and fills what it says, so geometry belongs
 * in the layout. No state is kept between calls, and the context's settings are saved and restored
 * around the drawing.
 */
#include "app/draw/MeterDrawing.h"

#include "app/draw/DrawPrimitives.h"
#include "app/draw/ScaleText.h"
#include "app/shell/ValueTexts.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr platform::COLORREF kScaleGrey = 0x808080;
constexpr platform::COLORREF kFrameLight = 0xFFFFFF;
constexpr platform::COLORREF kYellow = 0x00FFFF;

// Takes off a single turn, so the argument must be below 720. The callers keep to that: a start of
// at most 359 plus half the open part, or a wrapped angle plus at most one sweep.
double Wrap360(double a) { return a >= 360.0 ? a - 360.0 : a; }

struct Defaults {
    int decimals, scaleDecimals, sweep, start, divisions;
    bool minorTicks; // divisions were doubled: indexes 1 and 3 are in-between ticks
};

// Brings the inputs into the ranges the layout counts on: sweep 1 to 360, start 0 to 359 and at
// least 2 divisions, so the tick loops never divide by zero.
Defaults ApplyDefaults(const MeterInput& in)
{
    Defaults d{};
    d.decimals = in.decimals < 0 ? kDefaultDecimals : in.decimals;
    d.scaleDecimals = in.scaleDecimals < 0 ? kDefaultDecimals : in.scaleDecimals;
    d.sweep = in.sweep <= 0 ? 270 : std::min(in.sweep, 360);
    d.start = in.startAngle < 0 ? 0 : in.startAngle % 360;
    d.divisions = in.divisions <= 0 ? 2 : in.divisions;
    d.minorTicks = d.divisions <= 2;
    // One or two divisions are doubled to gain in-between ticks: 2 become 4, where indexes 0, 2
    // and 4 are the real divisions and 1 and 3 the minor ones.
    if (d.minorTicks)
        d.divisions *= 2;
    return d;
}

bool IsMinor(const Defaults& d, int i) { return d.minorTicks && (i == 1 || i == 3); }

// Moves the dial's centre (dy) or shortens the height its radius comes from (dh) by sweep and start.
void DialAdjust(int sweep, int s, int t, int h10, int& dy, int& dh)
{
    dy = 0;
    dh = 0;
    auto in = [s](int lo, int hi) { return s >= lo && s <= hi; };
    const int down = t, up = -t, shorten = h10;
    // At start 0 the open part of the dial is centred at the bottom, so the centre can move down
    // into it; near 180 it lies at the top and the centre moves up. With text size 12, sweep 270
    // and start 0 the centre moves down 6 pixels. Sweeps not listed keep both adjustments at 0.
    switch (sweep) {
    case 360: case 330: case 300: dh = shorten; break;
    case 270:
        if (s == 0) dy = t / 2;
        else if (s == 180) dy = -(t / 2);
        else dh = shorten;
        break;
    case 240:
        if (s == 0 || s == 345) dy = t / 2;
        else if (s == 180) dy = -(t / 4 + t / 2);
        else if (in(151, 209)) dy = -(t / 2);
        else dh = shorten;
        break;
    case 210:
        if (s < 30) dy = down;
        else if (in(30, 44) || s > 315) dy = t / 2;
        else if (in(151, 209)) dy = up;
        else dh = shorten;
        break;
    case 180:
        if (s < 45 || s > 330) dy = down;
        else if (in(136, 224)) dy = up;
        else dh = shorten;
        break;
    case 150:
        if (s < 60 || s > 300) dy = down;
        else if (in(121, 239)) dy = up;
        else dh = shorten;
        break;
    case 120:
        if (s < 60 || s > 300) dy = down;
        else if (in(106, 254)) dy = up;
        else if (in(91, 105) || in(255, 284)) dy = -(t / 4);
        else dy = t / 4;
        break;
    case 90:
    case 60:
        if (s < 60 || s > (sweep == 90 ? 285 : 300)) dy = down;
        else if (in(91, 239)) dy = up;
        else if (in(240, 269)) dy = -(t / 2);
        else dy = t / 4;
        break;
    case 45:
        if (s < 60 || s > 300) dy = down;
        else if (in(91, 254)) dy = up;
        else dy = t / 4;
        break;
    case 30:
        if (s < 60 || s > 300) dy = down;
        else if (in(106, 254)) dy = up;
        else dy = t / 4;
        break;
    default: break;
    }
}

// The codes are those of AngleToTextPosition, and each offset points away from the dial's centre:
// code 0 lies to the lower right, so it moves right and down; code 5 lies to the left.
Point LabelOffset(int code, int q)
{
    switch (code) {
    case 0: return {q, q};
    case 1: return {-q, q};
    case 2: return {-q, -q};
    case 3: return {q, -q};
    case 4: return {-2 * q, q};
    case 5: return {-q, 0};
    case 6: return {q, -q};
    case 7: return {q, 0};
    default: return {0, 0};
    }
}

void LayoutDial(const MeterInput& in, const Defaults& d, MeterLayout& out)
{
    const Rect& a = out.area;
    const int t = in.textSize;
    int dy = 0, dh = 0;
    DialAdjust(d.sweep, d.start, t, in.rect.Height() / 10, dy, dh);
    out.centre = Point{(a.left + a.right) / 2, (a.top + a.bottom) / 2 - t / 6 + dy};
    const Point c = out.centre;
    const int r = std::min(a.Width(), a.Height() - dh) / 2;
    out.radius = r;
    // Half of the open part comes before the first tick. Sweep 270 from start 0 gives (360 - 270)
    // / 2 = 45, so the scale runs from 45 at the lower left to 315 at the lower right.
    out.firstAngle = Wrap360((360 - d.sweep) * 0.5 + d.start);
    // 270 minus a dial angle is the same direction counted counter-clockwise from the right. The
    // arc therefore starts at the scale's upper end: 270 - 45 - 270 = -45, which becomes 315.
    out.arcStart = 270.0 - out.firstAngle - d.sweep;
    if (out.arcStart < 0)
        out.arcStart += 360.0;
    const int q = t / 6;
    const int n = d.divisions;
    for (int i = 0; i <= n; ++i) {
        MeterTick tick;
        tick.angle = Wrap360(out.firstAngle + double(i) * d.sweep / n);
        tick.minor = IsMinor(d, i);
        PolarPoint(tick.outer, c, r, tick.angle);
        PolarPoint(tick.inner, c, r - (tick.minor ? r / 6 : r / 4), tick.angle);
        // On a full circle the last tick falls on the first one, so its label is left out rather
        // than printed over the other.
        tick.labelled = in.drawLabels && !tick.minor && !(d.sweep == 360 && i == n);
        double textAngle = 270.0 - tick.angle;
        if (textAngle < 0)
            textAngle += 360.0;
        tick.labelCode = AngleToTextPosition(textAngle);
        const Point off = LabelOffset(tick.labelCode, q);
        tick.labelAnchor = Point{tick.outer.x + off.x, tick.outer.y + off.y};
        out.ticks.push_back(tick);
    }
    // This angle may pass 360, which the sine and cosine in PolarPoint accept. Half fill on the
    // default dial gives 45 + 135 = 180, straight up.
    out.needleAngle = out.firstAngle + out.fill * d.sweep;
    // The tip stops a sixteenth of the radius short of the arc. The order tip, side, centre, side
    // matters, as the points are drawn as one polygon.
    const int length = r - r / 16;
    PolarPoint(out.needle[0], c, length, out.needleAngle);
    PolarPoint(out.needle[1], c, length / 4, out.needleAngle + 15.0);
    out.needle[2] = c;
    PolarPoint(out.needle[3], c, length / 4, out.needleAngle - 15.0);
    // A full circle has no open part for the value, so it goes halfway down below the centre.
    if (d.sweep == 360) {
        out.valueCode = 8;
        out.valueAnchor = Point{c.x, c.y + r / 2};
        return;
    }
    // The middle of the arc plus half a turn is the middle of the open part. The default dial
    // gives 315 + 135 + 180 = 630, wrapped to 270, which is code 4, and the text moves down by the
    // text size.
    const double valueAngle = Wrap360(out.arcStart + d.sweep * 0.5 + 180.0);
    out.valueCode = AngleToTextPosition(valueAngle);
    out.valueAnchor = c;
    switch (out.valueCode) {
    case 0: case 1: case 4: out.valueAnchor.y += t; break;
    case 2: case 3: case 6: out.valueAnchor.y -= t; break;
    case 5: out.valueAnchor.x -= t; break;
    case 7: out.valueAnchor.x += t; break;
    default: break;
    }
}

void LayoutBar(const MeterInput& in, const Defaults& d, MeterLayout& out, bool vertical)
{
    const Rect& a = out.area;
    const int t = std::max(1, in.textSize);
    const int major = std::max(3, t / 2), minorLen = std::max(2, major / 2);
    const int n = d.divisions;
    if (vertical) {
        const int w = std::max(4, a.Width() / 4);
        out.bar = Rect{a.left + (a.Width() - w) / 2, a.top, a.left + (a.Width() - w) / 2 + w, a.bottom};
    } else {
        const int h = std::max(4, a.Height() / 4);
        out.bar = Rect{a.left, a.top + (a.Height() - h) / 2, a.right, a.top + (a.Height() - h) / 2 + h};
    }
    const Rect& b = out.bar;
    for (int i = 0; i <= n; ++i) {
        MeterTick tick;
        tick.minor = IsMinor(d, i);
        const int len = tick.minor ? minorLen : major;
        if (vertical) {
            // Counts from the last pixel row inside the bar, so the final tick lands exactly on
            // its top row. Multiplying before dividing keeps rounding from adding up: a height of
            // 101 with 4 divisions gives steps of 25.
            const int y = b.bottom - 1 - i * (b.Height() - 1) / n;
            tick.outer = Point{b.right, y};
            tick.inner = Point{b.right + len, y};
            tick.labelCode = 7;
            tick.labelAnchor = Point{b.right + major + 1, y};
        } else {
            const int x = b.left + i * (b.Width() - 1) / n;
            tick.outer = Point{x, b.bottom};
            tick.inner = Point{x, b.bottom + len};
            tick.labelCode = 4;
            tick.labelAnchor = Point{x, b.bottom + major};
        }
        tick.labelled = in.drawLabels && !tick.minor;
        out.ticks.push_back(tick);
    }
    if (vertical) {
        out.valueCode = 5;
        out.valueAnchor = Point{b.left - t / 4, (b.top + b.bottom) / 2};
    } else {
        out.valueCode = 6;
        out.valueAnchor = Point{(b.left + b.right) / 2, b.top - t / 4};
    }
}

} // namespace

int AngleToTextPosition(double angle)
{
    if (angle < 0)
        angle += 360.0;
    if (angle >= 292.5 && angle < 337.5) return 0;
    if (angle >= 202.5 && angle < 247.5) return 1;
    if (angle >= 112.5 && angle < 157.5) return 2;
    if (angle >= 22.5 && angle < 67.5) return 3;
    if (angle >= 247.5 && angle < 292.5) return 4;
    if (angle >= 157.5 && angle < 202.5) return 5;
    if (angle >= 67.5 && angle < 112.5) return 6;
    return 7;
}

// Angle 90 gives sine 1 and so a point radius pixels to the left; angle 180 gives cosine -1 and a
// point straight above, as y grows downward.
Point& PolarPoint(Point& out, Point centre, int radius, double angle)
{
    const double rad = angle * kPi / 180.0;
    out.x = centre.x - TruncatePixel(radius * std::sin(rad));
    out.y = centre.y + TruncatePixel(radius * std::cos(rad));
    return out;
}

MeterLayout LayoutValueObject(const MeterInput& in)
{
    MeterLayout out;
    const Defaults d = ApplyDefaults(in);
    out.divisions = d.divisions;
    const Rect& r = in.rect;
    // A tenth is kept free at the left, right and bottom and 15 percent at the top: a 200 x 100
    // rectangle leaves 160 x 75.
    out.area = Rect{r.left + r.Width() / 10, r.top + 3 * r.Height() / 20, r.right - r.Width() / 10,
                    r.bottom - r.Height() / 10};
    if (out.area.Width() < 4 || out.area.Height() < 4)
        return out;
    out.drawn = true;

    const double span = in.upper - in.lower;
    // Only a valid or an over value fills the meter; the other states leave fill at its initial 0.
    // A scale whose upper end is not above its lower end shows no fill either.
    switch (in.status) {
    case VALUE_VALID:
        FormatMeasuredValue(out.valueText, in.value, d.decimals, in.status);
        out.fill = span > 0 && std::isfinite(in.value) ? std::clamp((in.value - in.lower) / span, 0.0, 1.0) : 0.0;
        break;
    case VALUE_OVER:
        out.valueText = "OVER";
        out.fill = span > 0 ? 1.0 : 0.0;
        break;
    case VALUE_UNDER: out.valueText = "UNDER"; break;
    default: FormatMeasuredValue(out.valueText, in.value, d.decimals, in.status); break;
    }

    if (in.style == kMeterDial)
        LayoutDial(in, d, out);
    else
        LayoutBar(in, d, out, in.style == kMeterVerticalBar);
    // The index counts doubled divisions, so 0 to 100 with 4 of them labels ticks 0, 2 and 4 as 0,
    // 50 and 100.
    for (size_t i = 0; i < out.ticks.size(); ++i)
        if (out.ticks[i].labelled)
            FormatMeasuredValue(out.ticks[i].label, in.lower + double(i) * span / d.divisions, d.scaleDecimals,
                                VALUE_VALID);
    return out;
}

void DrawValueObject(DrawContext& dc, const MeterInput& in)
{
    const MeterLayout m = LayoutValueObject(in);
    if (!m.drawn)
        return;
    const platform::COLORREF color = MaskColorRGB(in.color);
    const platform::COLORREF highlight = in.highlight == 1 ? kYellow : 0x000000;
    const int saved = dc.SaveDC();
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, kScaleGrey});
    for (const MeterTick& tick : m.ticks) {
        dc.MoveTo(tick.outer);
        dc.LineTo(tick.inner);
    }
    if (in.style == kMeterDial) {
        const Point c = m.centre;
        const int r = m.radius;
        // Must follow the same default rule as ApplyDefaults, because arcStart was computed from
        // that sweep; otherwise the arc would not end at the first tick.
        const double sweep = in.sweep <= 0 ? 270.0 : std::min(in.sweep, 360);
        auto onCircle = [&](double ccwFromRight) {
            const double rad = ccwFromRight * kPi / 180.0;
            return Point{c.x + static_cast<int32_t>(std::lround(r * std::cos(rad))),
                         c.y - static_cast<int32_t>(std::lround(r * std::sin(rad)))};
        };
        dc.SelectPen(platform::Pen{platform::PS_SOLID, std::max(1, r / 12), color});
        dc.Arc(Rect{c.x - r, c.y - r, c.x + r, c.y + r}, onCircle(m.arcStart), onCircle(m.arcStart + sweep));
        dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, highlight});
        dc.SelectBrush(platform::Brush::SolidOf(0xFFFFFF));
        dc.Polygon(m.needle, 4);
        dc.SelectPen(platform::Pen::Null());
        const int hub = r / 12, dot = hub / 2;
        // The extra pixel makes the box 2 * hub + 1 wide, so the hub is centred on the needle's
        // pivot.
        dc.Ellipse(c.x - hub, c.y - hub, c.x + hub + 1, c.y + hub + 1);
        dc.SelectBrush(platform::Brush::SolidOf(0x000000));
        dc.Ellipse(c.x - dot, c.y - dot, c.x + dot + 1, c.y + dot + 1);
    } else {
        const Rect& b = m.bar;
        Rect inside = b;
        // Leaves the outermost pixel ring for the frame, so the fill stays inside it and a full
        // meter keeps its border.
        inside.Deflate(1);
        if (in.style == kMeterVerticalBar)
            inside.top = inside.bottom - static_cast<int32_t>(m.fill * inside.Height());
        else
            inside.right = inside.left + static_cast<int32_t>(m.fill * inside.Width());
        if (!inside.IsEmpty())
            dc.FillSolidRect(inside, color);
        dc.Draw3dRect(b, kFrameLight, kScaleGrey);
    }
    // The texts come last so that neither the arc, the needle nor the bar covers them.
    for (const MeterTick& tick : m.ticks)
        if (tick.labelled)
            DrawScaleText(dc, tick.labelAnchor.x, tick.labelAnchor.y, tick.labelCode, tick.label, color);
    if (in.drawValue)
        DrawScaleText(dc, m.valueAnchor.x, m.valueAnchor.y, m.valueCode, m.valueText, highlight);
    dc.RestoreDC(saved);
}
