// The drawing primitives, checked on the pixels of rendered bitmaps.
#include "DrawShots.h"
#include "app/draw/DrawPrimitives.h"
#include "platform/ui/DrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <cstdlib>
#include <limits>

namespace {

using platform::Bitmap;
using platform::COLORREF;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

// Pixel tests draw on a small white bitmap inside an inner scope and read single pixels after the
// context is gone; the rest compare returned colours, points or numbers directly. Colours are laid
// out as 0x00BBGGRR, so red is the lowest byte, and several tests put something in the top byte to
// show that it has no effect. Rectangles exclude their right and bottom edges, which decides the
// pixel columns and rows probed. The bitmaps with alpha blends, frames and styled lines are also
// saved as pictures for a person to look at.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

Bitmap WhiteBitmap(int w, int h) { return FilledBitmap(w, h, kWhite); }

TEST(MaskColorRGB, ClearsTheFlagByteOnly)
{
    EXPECT_EQ(MaskColorRGB(0xFF123456u), 0x00123456u);
    EXPECT_EQ(MaskColorRGB(0x01FFFFFFu), 0x00FFFFFFu);
    EXPECT_EQ(MaskColorRGB(0x00000000u), 0u);
}

// Red seen through 0, 50 and 100 % transparency over white, and values
// outside 0..100 brought within.
// A channel whose colour can hardly be told from the sheet's is drawn in a
// shade of it that stands out; every other colour stays as it is.
TEST(VisibleColour, OnlyAColourLostOnItsBackgroundChanges)
{
    // A colour is given up well below the contrast of 3 that its replacement must reach. Light
    // grey 0xC0C0C0 on white has only about 1.8 by the WCAG ratio, whose black on white is the 21
    // checked below, yet it is kept; yellow has about 1.07 and is changed.
    const struct {
        COLORREF colour, background;
        bool kept;
        const char* what;
    } cases[] = {
        {kWhite, kWhite, false, "white on white"},
        {0xFEFEFE, kWhite, false, "nearly white on white"},
        {0x00FFFF, kWhite, false, "yellow on white"},
        {0xFF000000u | kWhite, kWhite, false, "a flag byte does not hide it"},
        {0x000000, kWhite, true, "black on white"},
        {kRed, kWhite, true, "red on white"},
        {0xC0C0C0, kWhite, true, "light grey on white, still seen"},
        {0x000000, 0x000000, false, "black on a black sheet"},
        {0x0000FF, 0x000000, true, "red on black"},
    };
    for (const auto& c : cases) {
        const COLORREF shown = VisibleColour(c.colour, c.background);
        if (c.kept) {
            EXPECT_EQ(shown, MaskColorRGB(c.colour)) << c.what;
            continue;
        }
        // Only the contrast reached is fixed here, not the exact shade, so the search for a shade
        // may change without breaking this.
        EXPECT_GE(ColourContrast(shown, c.background), 3.0) << c.what;
        EXPECT_EQ(shown & 0xFF000000u, 0u) << c.what;
    }
    // Yellow keeps its hue: red and green alike, no blue.
    const COLORREF olive = VisibleColour(0x00FFFF, kWhite);
    EXPECT_EQ(platform::GetRValue(olive), platform::GetGValue(olive));
    EXPECT_EQ(platform::GetBValue(olive), 0);
    EXPECT_DOUBLE_EQ(ColourContrast(0x000000, kWhite), 21.0);
}

TEST(FillRectAlpha, TransparencyOnPixels)
{
    // The expected channel is 255 * transparency / 100, rounded: 25 gives 63.75, so 64. Values
    // outside the range act as the nearest end: -20 paints solid red and 150 leaves the white as
    // it was.
    struct Case {
        int transparency;
        int green; // red over white: the green (and blue) channel shows the blend
    } cases[] = {{0, 0}, {50, 128}, {100, 255}, {-20, 0}, {150, 255}, {25, 64}};
    for (const Case& c : cases) {
        Bitmap b = WhiteBitmap(20, 10);
        {
            DrawContext dc(b);
            // The 0xAA byte must not act as an alpha value; only the percentage decides the blend.
            // The rectangle covers columns 5 to 14 and rows 2 to 7.
            FillRectAlpha(dc, Rect{5, 2, 15, 8}, 0xAA000000u | kRed, c.transparency);
        }
        const COLORREF inside = b.GetPixel(10, 5);
        EXPECT_EQ(platform::GetRValue(inside), 255) << c.transparency;
        EXPECT_NEAR(platform::GetGValue(inside), c.green, 2) << c.transparency;
        EXPECT_NEAR(platform::GetBValue(inside), c.green, 2) << c.transparency;
        SaveShot(b, "alpha-" + std::to_string(c.transparency));
        EXPECT_EQ(b.GetPixel(4, 5), kWhite) << "nothing outside the rectangle";
        EXPECT_EQ(b.GetPixel(15, 5), kWhite) << "the right edge is excluded";
    }
}

TEST(DrawFrame3d, RingsOneInsideTheOther)
{
    Bitmap b = WhiteBitmap(24, 24);
    {
        DrawContext dc(b);
        // The first argument is the index of the last ring, so 2 gives three rings. Ring i is
        // deflated by i: its left column is 2 + i and its right one 21 - i, because 22 is
        // excluded. The innermost ring lies on 4 and 19, leaving 5 and 18 white.
        DrawFrame3d(2, dc, Rect{2, 2, 22, 22}, kRed, kBlue);
    }
    SaveShot(b, "frame3d");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.GetPixel(2 + i, 10), kRed) << "left edge of ring " << i;
        EXPECT_EQ(b.GetPixel(10, 2 + i), kRed) << "top edge of ring " << i;
        EXPECT_EQ(b.GetPixel(21 - i, 10), kBlue) << "right edge of ring " << i;
        EXPECT_EQ(b.GetPixel(10, 21 - i), kBlue) << "bottom edge of ring " << i;
    }
    EXPECT_EQ(b.GetPixel(5, 10), kWhite) << "the innermost ring is deflated by 2";
    EXPECT_EQ(b.GetPixel(18, 10), kWhite);

    Bitmap none = WhiteBitmap(24, 24);
    {
        DrawContext dc(none);
        DrawFrame3d(-1, dc, Rect{2, 2, 22, 22}, kRed, kBlue);
    }
    EXPECT_EQ(none.GetPixel(2, 10), kWhite) << "no ring for n below 0";
}

TEST(ArrowHeadPoints, RotatedByTheLineAndTruncated)
{
    // The ends lie size back along the line from the tip and half of size to either side, a on the
    // left of the direction of travel as seen on screen. Back and side parts are added before
    // truncation: at 45 degrees -7.07 + 3.54 = -3.53 becomes -3, so 20 gives 17, and -10.61
    // becomes -10, so 20 gives 10. Truncating each part first would give 16 instead of 17.
    struct Case {
        Point tip, from;
        int size;
        Point a, b;
    } cases[] = {
        {{100, 100}, {0, 100}, 10, {90, 95}, {90, 105}},   // to the right
        {{0, 100}, {100, 100}, 10, {10, 105}, {10, 95}},   // to the left
        {{50, 100}, {50, 0}, 10, {55, 90}, {45, 90}},      // downwards
        {{20, 20}, {0, 0}, 10, {17, 10}, {10, 17}},        // 45 degrees: 7.07 and 3.54 truncated
        {{100, 100}, {0, 100}, 5, {95, 98}, {95, 102}},    // odd size: half of 5 is 2
    };
    for (const Case& c : cases) {
        const auto p = ArrowHeadPoints(c.tip, c.from, c.size);
        EXPECT_EQ(p[0], c.a) << c.tip.x << "," << c.tip.y << " from " << c.from.x << "," << c.from.y;
        EXPECT_EQ(p[1], c.b) << c.tip.x << "," << c.tip.y << " from " << c.from.x << "," << c.from.y;
    }
}

TEST(DrawStyledLine, WidthFromTheCodeArrowheadsAndClampedCodes)
{
    Bitmap b = WhiteBitmap(120, 60);
    {
        DrawContext dc(b);
        // Width code 2: three pixels wide; an arrowhead at the end only.
        DrawStyledLine(dc, Point{10, 30}, Point{110, 30}, 0x7F0000FFu, 1.0, LineStyle{2, 0}, kArrowAtEnd, 16);
    }
    SaveShot(b, "styled-line");
    EXPECT_EQ(b.GetPixel(60, 29), kRed);
    EXPECT_EQ(b.GetPixel(60, 31), kRed);
    EXPECT_EQ(b.GetPixel(60, 34), kWhite) << "no wider than its width";
    // Halfway along an arm, far enough from the shaft's rows 29 to 31 that only an arrowhead can
    // colour it.
    EXPECT_EQ(b.GetPixel(102, 26), kRed) << "on the arm from (110,30) to (94,22)";
    EXPECT_EQ(b.GetPixel(102, 34), kRed) << "on the arm from (110,30) to (94,38)";
    // The mirror image of the point above: a head at (10,30) would have an arm to (26,22) with its
    // middle here. The second bitmap probes the same pixel with both heads on.
    EXPECT_EQ(b.GetPixel(18, 26), kWhite) << "no arrowhead at the start";

    Bitmap both = WhiteBitmap(120, 60);
    {
        DrawContext dc(both);
        // Codes beyond 4 are limited to 4: width 5, dash-dot-dot; the heads stay solid.
        DrawStyledLine(dc, Point{10, 30}, Point{110, 30}, kBlue, 1.0, LineStyle{9, 9}, kArrowAtEnd | kArrowAtStart, 16);
    }
    SaveShot(both, "styled-line-dashed");
    EXPECT_EQ(both.GetPixel(18, 26), kBlue) << "an arrowhead at the start";
    int gaps = 0;
    // The heads reach in to x = 26 and x = 94, so columns 30 to 89 see the shaft alone and their
    // solid strokes cannot hide a missing gap.
    for (int x = 30; x < 90; ++x)
        gaps += both.GetPixel(x, 30) == kWhite ? 1 : 0;
    EXPECT_GT(gaps, 0) << "a dashed line has gaps";
}

TEST(ScaleToPixel, LinearAndTheMiddleForAZeroSpan)
{
    // The arguments are the value, the two ends of the scale, then the pixels for those ends. The
    // pixel ends may be given in falling order.
    EXPECT_EQ(ScaleToPixel(5.0, 0.0, 10.0, 0, 100), 50);
    EXPECT_EQ(ScaleToPixel(0.0, 0.0, 10.0, 100, 0), 100) << "a scale drawn upwards";
    EXPECT_EQ(ScaleToPixel(10.0, 0.0, 10.0, 100, 0), 0);
    EXPECT_EQ(ScaleToPixel(3.0, 3.0, 3.0, 20, 80), 50) << "zero span: the middle";
    // NaN and an infinite span have no usable ratio, so they take the same way out as a zero span:
    // (20 + 80) / 2 = 50.
    EXPECT_EQ(ScaleToPixel(std::nan(""), 0.0, 1.0, 20, 80), 50);
    EXPECT_EQ(ScaleToPixel(1.0, 0.0, std::numeric_limits<double>::infinity(), 20, 80), 50);
    // Converting 1e300 straight to an int32_t would be undefined, so the result has to be limited
    // first. Staying below half the maximum leaves callers room to add offsets.
    const int32_t far = ScaleToPixel(1e300, 0.0, 1.0, 0, 100);
    EXPECT_GT(far, 100) << "far outside, clipped by the drawing";
    EXPECT_LT(far, std::numeric_limits<int32_t>::max() / 2) << "and no overflow";
}

} // namespace
