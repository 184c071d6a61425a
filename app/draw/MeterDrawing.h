#pragma once
// Meters: one channel's value drawn inside a rectangle as a vertical bar, a
// horizontal bar or a round dial with a needle, with scale ticks, scale
// labels and the value text. LayoutValueObject computes where everything
// goes; DrawValueObject draws it.
//
// Dial angles count in degrees from straight down, clockwise on the screen
// (90 is left of the centre, 180 straight up); text-position angles count
// from the right, counter-clockwise (90 up).

#include "platform/ui/GdiTypes.h"

#include <string>
#include <vector>

namespace platform {
class DrawContext;
}

constexpr int kMeterVerticalBar = 1;
constexpr int kMeterDial = 2;
constexpr int kMeterHorizontalBar = 0; // any style other than 1 and 2

// What to draw; negative or zero values of the marked fields take their defaults.
struct MeterInput {
    int status = 0;               // value status: 0 value, 1 over, 2 under, 3 burn-out, 4 invalid
    double value = 0.0;
    double upper = 100.0;         // upper end of the scale
    double lower = 0.0;           // lower end of the scale
    platform::Rect rect;          // the object's rectangle
    platform::COLORREF color = 0; // fills the bars, draws the dial's arc and the scale labels
    int style = kMeterHorizontalBar;
    int decimals = -1;            // of the value (negative: 4)
    int textSize = 12;            // offsets dial labels and texts, pixels
    bool drawValue = true;
    bool drawLabels = true;
    platform::COLORREF unusedColor = 0;
    int scaleDecimals = -1;       // of the scale labels (negative: 4)
    int sweep = 0;                // dial sweep, degrees (0 or less: 270)
    int startAngle = 0;           // dial start, degrees (negative: 0)
    int divisions = 0;            // scale divisions (0 or less: 2)
    int highlight = 0;            // 1: value text and needle outline in yellow, else black
};

struct MeterTick {
    double angle = 0.0;         // dial: degrees from straight down
    platform::Point outer;      // the tick runs from outer to inner
    platform::Point inner;
    bool minor = false;         // an added in-between division: shorter, no label
    bool labelled = false;
    std::string label;
    platform::Point labelAnchor;
    int labelCode = 0;          // DrawScaleText position code
};

struct MeterLayout {
    bool drawn = false;         // false: the area is too small
    platform::Rect area;        // the rectangle less its margins
    int divisions = 0;          // after defaults and doubling
    double fill = 0.0;          // 0 to 1
    std::string valueText;
    platform::Point valueAnchor;
    int valueCode = 0;
    std::vector<MeterTick> ticks;
    platform::Rect bar;         // bars
    platform::Point centre;     // dial
    int radius = 0;
    double firstAngle = 0.0;    // dial: the first tick
    double arcStart = 0.0;      // dial: counter-clockwise from the right
    double needleAngle = 0.0;
    platform::Point needle[4];  // tip, side, centre, side
};

// The DrawScaleText position code that puts a label outside a point in direction angle.
int AngleToTextPosition(double angle);
// The point at radius from centre in direction angle (from straight down, clockwise).
platform::Point& PolarPoint(platform::Point& out, platform::Point centre, int radius, double angle);
// Where every part of the meter goes.
MeterLayout LayoutValueObject(const MeterInput& in);
// Draws the meter.
void DrawValueObject(platform::DrawContext& dc, const MeterInput& in);
