#pragma once
// The small drawing primitives every sheet of both window kinds shares: the
// colour mask for colour settings, the translucent fill, 3-D frames and the
// styled line with arrowheads. All draw through the platform drawing context.

#include "platform/ui/GdiTypes.h"

#include <array>
#include <cstdint>

namespace platform {
class DrawContext;
}

// Arrow flags of a styled line.
constexpr int kArrowAtEnd = 0x1;
constexpr int kArrowAtStart = 0x2;

// Width and dash code of a layout's line style (each 0 to 4; others are brought within).
struct LineStyle {
    int32_t widthCode = 0; // width = (code + 1) x width unit
    int32_t dashCode = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
};

// The colour of a colour setting: its flag byte cleared.
constexpr platform::COLORREF MaskColorRGB(platform::COLORREF c) { return c & 0x00FFFFFFu; }

// How a channel of colour shows on background: as it is, or, where the two
// can hardly be told apart (a white channel on a white sheet), a darker shade
// of it on a light background and a lighter one on a dark background, one
// that stands out from it.
platform::COLORREF VisibleColour(platform::COLORREF colour, platform::COLORREF background);
// The contrast of two colours as the eye sees it: 1 (the same) to 21 (black and white).
double ColourContrast(platform::COLORREF a, platform::COLORREF b);

// v truncated toward zero as hand arithmetic would: a product such as
// 50 x sin(30 degrees) that falls a rounding error short of a whole number counts as it.
int32_t TruncatePixel(double v);
// The pixel of value on a scale lower..upper drawn from pixel `from` to pixel
// `to` (clamped far outside); the middle for a span of 0 or one that is not a number.
int32_t ScaleToPixel(double value, double lower, double upper, int32_t from, int32_t to);
// Fills rc with colour seen through transparency percent: 0 solid, 100 invisible.
void FillRectAlpha(platform::DrawContext& dc, const platform::Rect& rc, platform::COLORREF color, int transparency);
// n + 1 nested 3-D rings, the first on rc, each next one pixel further in; nothing for n < 0.
void DrawFrame3d(int n, platform::DrawContext& dc, const platform::Rect& rc, platform::COLORREF topLeft,
                 platform::COLORREF bottomRight);
// The two far points of an arrowhead of size s at tip on a line that comes from `from`.
std::array<platform::Point, 2> ArrowHeadPoints(platform::Point tip, platform::Point from, int size);
// A line in style and colour, (widthCode + 1) x widthUnit wide, with arrowheads by arrows.
void DrawStyledLine(platform::DrawContext& dc, platform::Point start, platform::Point end, platform::COLORREF color,
                    double widthUnit, LineStyle style, int arrows, int arrowSize);
