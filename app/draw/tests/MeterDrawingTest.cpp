// Meters: where the dial's ticks, labels, needle and value text go (against
// values worked out by hand), the bars' fill, and the pictures themselves.
#include "DrawShots.h"
#include "app/draw/MeterDrawing.h"
#include "app/draw/ScaleText.h"
#include "platform/ui/DrawContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Bitmap;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

// Meters are checked at two levels: LayoutValueObject turns a MeterInput into positions, texts and
// fill that are compared with numbers, and DrawValueObject paints the same input so that pixels
// can be probed, often at places taken from that layout. Two angle conventions meet here. Dial
// angles start straight down and run clockwise, while AngleToTextPosition takes angles that start
// at the right and run anticlockwise; 270 minus the dial angle leads from one to the other.
// Integer truncation shapes many of the expected positions, so a change from truncating to
// rounding shifts them by a pixel.
TEST(AngleToTextPosition, EveryEighthOfTheCircle)
{
    // Each code covers 45 degrees centred on a multiple of 45, and a boundary belongs to the next
    // sector: 22.4 is still 7, 22.5 already 3. Negative angles wrap, so -90 gives the 4 of 270.
    const std::pair<double, int> cases[] = {
        {0, 7},     {22.4, 7},  {22.5, 3}, {45, 3},  {67.5, 6}, {90, 6},  {112.5, 2}, {135, 2}, {157.5, 5},
        {180, 5},   {202.5, 1}, {225, 1},  {247.5, 4}, {270, 4}, {292.5, 0}, {315, 0}, {337.5, 7}, {359.9, 7},
        {-90, 4},   {-45, 0},
    };
    for (const auto& [angle, code] : cases)
        EXPECT_EQ(AngleToTextPosition(angle), code) << angle;
}

TEST(PolarPoint, FromStraightDownClockwise)
{
    const Point c{100, 100};
    // The point is x = 100 - 50 sin a, y = 100 + 50 cos a, with y growing downwards. In floating
    // point 50 sin 30 can come out just under 25, and plain truncation would then give 24 and x =
    // 76; the 30 degree case guards against that.
    const std::pair<double, Point> cases[] = {
        {0, {100, 150}}, {90, {50, 100}}, {180, {100, 50}}, {270, {150, 100}},
        {45, {65, 135}}, {135, {65, 65}}, {315, {135, 135}}, // 35.36 truncated toward zero
        {30, {75, 143}}, {-60, {143, 125}},                  // sin 30 makes exactly 25
    };
    for (const auto& [angle, expected] : cases) {
        Point p;
        EXPECT_EQ(PolarPoint(p, c, 50, angle), expected) << angle;
    }
}

// The common starting point of the dial tests. Sweep, start angle, divisions and the ends of the
// scale keep their defaults, so a changed default shows up in the expected geometry below.
MeterInput Dial(double value = 50.0)
{
    MeterInput in;
    in.style = kMeterDial;
    in.rect = Rect{0, 0, 200, 200};
    in.value = value;
    in.textSize = 12;
    in.color = 0x00C000;
    return in;
}

// Rectangle 200 x 200: the area is 20..180 across and 30..180 down; with the
// defaults (sweep 270, start 0, 2 divisions) the centre is (100, 105 - 2 + 6)
// and the radius 75.
TEST(DrawValueObject, DefaultDialGeometry)
{
    const MeterLayout m = LayoutValueObject(Dial());
    ASSERT_TRUE(m.drawn);
    EXPECT_EQ(m.area, (Rect{20, 30, 180, 180}));
    EXPECT_EQ(m.centre, (Point{100, 109}));
    EXPECT_EQ(m.radius, 75);
    // The sweep of 270 leaves a gap of 90 degrees centred at the bottom, so the first tick stands
    // at 90 / 2 = 45 and the others follow every 270 / 4 = 67.5 degrees.
    EXPECT_DOUBLE_EQ(m.firstAngle, 45.0);
    EXPECT_DOUBLE_EQ(m.arcStart, 315.0);
    ASSERT_EQ(m.ticks.size(), 5u) << "2 divisions doubled";
    const double angles[] = {45, 112.5, 180, 247.5, 315};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(m.ticks[i].angle, angles[i]);
        EXPECT_EQ(m.ticks[i].minor, i == 1 || i == 3) << i;
        EXPECT_EQ(m.ticks[i].labelled, i % 2 == 0) << i;
    }
    // First tick: lower left, from the radius in by a quarter.
    EXPECT_EQ(m.ticks[0].outer, (Point{47, 162}));
    // The quarter is an integer division: 75 - 75 / 4 = 57, and 57 sin 45 = 40.3 becomes 40,
    // giving (100 - 40, 109 + 40).
    EXPECT_EQ(m.ticks[0].inner, (Point{60, 149}));
    // A minor tick goes in by a sixth: radius 63 at 112.5 degrees.
    EXPECT_EQ(m.ticks[1].inner, (Point{42, 85}));
    // Labels: outside their tick by position code, moved by a sixth of the text size.
    EXPECT_EQ(m.ticks[0].labelCode, 1);
    EXPECT_EQ(m.ticks[0].labelAnchor, (Point{45, 164}));
    EXPECT_EQ(m.ticks[2].labelCode, 6);
    EXPECT_EQ(m.ticks[2].labelAnchor, (Point{102, 32}));
    EXPECT_EQ(m.ticks[4].labelCode, 0);
    EXPECT_EQ(m.ticks[4].labelAnchor, (Point{155, 164}));
    // A number that is not negative has a space where the minus sign would stand, so the texts
    // keep their width when the sign changes.
    EXPECT_EQ(m.ticks[0].label, " 0.0000");
    EXPECT_EQ(m.ticks[2].label, " 50.0000");
    EXPECT_EQ(m.ticks[4].label, " 100.0000");
    // The needle at 50 of 0..100 points straight up.
    EXPECT_DOUBLE_EQ(m.needleAngle, 180.0);
    EXPECT_EQ(m.needle[0], (Point{100, 38}));
    EXPECT_EQ(m.needle[2], m.centre);
    // The value text below the centre.
    EXPECT_EQ(m.valueCode, 4);
    // One text size below the centre: 109 + 12.
    EXPECT_EQ(m.valueAnchor, (Point{100, 121}));
}

TEST(DrawValueObject, FullCircleDial)
{
    MeterInput in = Dial();
    in.sweep = 360;
    const MeterLayout m = LayoutValueObject(in);
    ASSERT_EQ(m.ticks.size(), 5u);
    int labels = 0;
    for (const MeterTick& t : m.ticks)
        labels += t.labelled ? 1 : 0;
    EXPECT_EQ(labels, 2) << "the last would fall on the first; minor ticks have none";
    // The area is 150 high; a tenth of 200 taken off leaves 130, half of which is 65.
    EXPECT_EQ(m.radius, 65) << "the height used is shortened by a tenth of the rectangle";
    EXPECT_EQ(m.valueCode, 8);
    // On a full circle the value text stands half a radius below the centre, 65 / 2 = 32.
    EXPECT_EQ(m.valueAnchor, (Point{100, 103 + 32}));

    // From 3 divisions on nothing is doubled, so the 5 ticks are all major and only the last, at
    // the same place as the first, goes without a label.
    in.divisions = 4;
    const MeterLayout four = LayoutValueObject(in);
    labels = 0;
    for (const MeterTick& t : four.ticks)
        labels += t.labelled ? 1 : 0;
    EXPECT_EQ(four.ticks.size(), 5u);
    EXPECT_EQ(labels, 4) << "n labels for n + 1 ticks";
}

// The centre moves, or the radius shrinks, by sweep and start angle
// (text size 12, so t / 2 = 6, t / 4 = 3).
TEST(DrawValueObject, DialCentreBySweepAndStart)
{
    // Centres are measured from 103, the middle of the area less 2. A sweep of 180 from 0 moves it
    // down by t, to 115, and from 200 up by t, to 91; 240 from 180 moves it up by t / 2 + t / 4 =
    // 9, to 94. The radius is 65 in the cases that shorten the height as a full circle does.
    struct Case {
        int sweep, start;
        int centreY, radius;
    } cases[] = {
        {270, 0, 109, 75},  {270, 180, 97, 75}, {270, 90, 103, 65}, {240, 180, 94, 75}, {240, 345, 109, 75},
        {240, 160, 97, 75}, {240, 100, 103, 65}, {210, 20, 115, 75}, {210, 40, 109, 75}, {210, 180, 91, 75},
        {180, 0, 115, 75},  {180, 200, 91, 75}, {180, 90, 103, 65}, {150, 330, 115, 75}, {120, 100, 100, 75},
        {120, 70, 106, 75}, {90, 250, 97, 75},  {90, 280, 106, 75}, {60, 300, 106, 75}, {45, 200, 91, 75},
        {30, 80, 106, 75},  {100, 0, 103, 75},  {330, 0, 103, 65},
    };
    for (const Case& c : cases) {
        MeterInput in = Dial();
        in.sweep = c.sweep;
        in.startAngle = c.start;
        const MeterLayout m = LayoutValueObject(in);
        EXPECT_EQ(m.centre.y, c.centreY) << c.sweep << " from " << c.start;
        EXPECT_EQ(m.radius, c.radius) << c.sweep << " from " << c.start;
    }
}

TEST(DrawValueObject, AreaDivisionsStatusesAndZeroSpan)
{
    MeterInput in;
    in.rect = Rect{0, 0, 30, 30};
    MeterLayout m = LayoutValueObject(in);
    EXPECT_TRUE(m.drawn);
    // A tenth comes off the left, right and bottom and 15 % off the top; 4.5 is truncated to 4.
    EXPECT_EQ(m.area, (Rect{3, 4, 27, 27})) << "24 x 23";
    in.rect = Rect{0, 0, 3, 40};
    EXPECT_FALSE(LayoutValueObject(in).drawn) << "an area 3 wide is not drawn";

    in.rect = Rect{0, 0, 200, 100};
    // Each entry holds the divisions, the ticks and the minor ticks among them. 1 and 2 are
    // doubled, the added ticks being minor; 0 counts as the default of 2.
    for (const auto& [divisions, ticks, minor] : {std::tuple{1, 3, 1}, {2, 5, 2}, {3, 4, 0}, {0, 5, 2}, {6, 7, 0}}) {
        in.divisions = divisions;
        m = LayoutValueObject(in);
        int minors = 0;
        for (const MeterTick& t : m.ticks)
            minors += t.minor ? 1 : 0;
        EXPECT_EQ(int(m.ticks.size()), ticks) << divisions;
        EXPECT_EQ(minors, minor) << divisions;
    }

    // Apart from status 0, the status replaces the number and sets the fill whatever the value: 1
    // fills the bar, the others shown empty it. With status 0 the fill is limited to 0..1 while
    // the text still shows the true value, such as 150.00.
    struct Case {
        int status;
        double value;
        const char* text;
        double fill;
    } cases[] = {{0, 25.0, " 25.00", 0.25}, {1, 25.0, "OVER", 1.0},  {2, 25.0, "UNDER", 0.0},
                 {3, 25.0, "BURNOUT", 0.0}, {4, 25.0, "INVALID", 0.0}, {0, 150.0, " 150.00", 1.0},
                 {0, -5.0, "-5.00", 0.0},   {-5, 25.0, "NO DATA", 0.0}};
    in.decimals = 2;
    for (const Case& c : cases) {
        in.status = c.status;
        in.value = c.value;
        m = LayoutValueObject(in);
        EXPECT_EQ(m.valueText, c.text) << c.status;
        EXPECT_DOUBLE_EQ(m.fill, c.fill) << c.status << " " << c.value;
    }

    // Upper and lower ends equal: an empty bar, and the needle at the start.
    in.status = 0;
    // The status had to return to 0 first, since the loop ends on one that empties the bar by
    // itself. A zero span counts as the lower end here, unlike in ScaleToPixel, which takes the
    // middle.
    in.upper = in.lower = 10.0;
    in.value = 10.0;
    EXPECT_DOUBLE_EQ(LayoutValueObject(in).fill, 0.0);
    MeterInput dial = Dial(10.0);
    dial.upper = dial.lower = 10.0;
    m = LayoutValueObject(dial);
    EXPECT_DOUBLE_EQ(m.needleAngle, m.firstAngle);
}

// The grey background is what the picture tests compare with to tell that nothing was painted at a
// pixel.
Bitmap Render(const MeterInput& in, int w, int h, const std::string& name)
{
    Bitmap b = FilledBitmap(w, h, 0xC0C0C0);
    {
        DrawContext dc(b);
        DrawValueObject(dc, in);
    }
    SaveShot(b, name);
    return b;
}

// The scale font settings are shared by the whole process, so the pictures name their font before
// drawing and the defaults come back afterwards; otherwise later tests would depend on the order
// in which they run.
struct MeterPictures : ::testing::Test {
    void SetUp() override { SetScaleFontSettings(ScaleFontSettings{"DejaVu Sans", "", 0, 8}); }
    void TearDown() override { SetScaleFontSettings(ScaleFontSettings{}); }
};

TEST_F(MeterPictures, VerticalBarFilledFromTheBottom)
{
    MeterInput in;
    in.style = kMeterVerticalBar;
    in.rect = Rect{0, 0, 200, 200};
    in.value = 50.0;
    in.decimals = 1;
    in.scaleDecimals = 0;
    in.color = 0xFF00C000u; // flags in the top byte are masked
    in.highlight = 1;
    const Bitmap b = Render(in, 200, 200, "meter-vertical-bar");
    const MeterLayout m = LayoutValueObject(in);
    // At 50 of 0..100 the fill ends halfway up the 150 rows, at y = 105, so the probes at 170 and
    // 60 lie clearly on either side. Column 119 is the bar's last, 120 being excluded.
    EXPECT_EQ(m.bar, (Rect{80, 30, 120, 180}));
    EXPECT_EQ(b.GetPixel(100, 170), 0x00C000u) << "filled below the value";
    EXPECT_EQ(b.GetPixel(100, 60), 0xC0C0C0u) << "empty above it";
    EXPECT_EQ(b.GetPixel(80, 100), 0xFFFFFFu) << "light left edge";
    EXPECT_EQ(b.GetPixel(119, 100), 0x808080u) << "grey right edge";

    // The value stays at 50, so the probes near the top and bottom show that the status alone
    // decides the fill.
    in.status = 1;
    EXPECT_EQ(Render(in, 200, 200, "meter-vertical-bar-over").GetPixel(100, 40), 0x00C000u) << "OVER fills the bar";
    in.status = 2;
    EXPECT_EQ(Render(in, 200, 200, "meter-vertical-bar-under").GetPixel(100, 170), 0xC0C0C0u) << "UNDER empties it";
}

TEST_F(MeterPictures, HorizontalBarFilledFromTheLeft)
{
    MeterInput in;
    in.rect = Rect{0, 0, 300, 120};
    in.value = 25.0;
    in.divisions = 4;
    in.decimals = 2;
    in.scaleDecimals = 0;
    in.color = 0x0000E0;
    const Bitmap b = Render(in, 300, 120, "meter-horizontal-bar");
    const MeterLayout m = LayoutValueObject(in);
    // A quarter of the 240 columns is 60, so the fill ends at x = 90, between the two probes.
    EXPECT_EQ(m.bar, (Rect{30, 52, 270, 74}));
    EXPECT_EQ(b.GetPixel(60, 63), 0x0000E0u) << "filled up to a quarter";
    EXPECT_EQ(b.GetPixel(200, 63), 0xC0C0C0u);
}

TEST_F(MeterPictures, DialWithArcNeedleAndHub)
{
    MeterInput in = Dial(75.0);
    in.highlight = 1;
    in.decimals = 1;
    in.scaleDecimals = 0;
    const Bitmap b = Render(in, 200, 200, "meter-dial");
    const MeterLayout m = LayoutValueObject(in);
    Point onArc;
    PolarPoint(onArc, m.centre, m.radius, 180.0); // the top of the arc
    // One pixel inwards from the radius, to hit the arc's stroke instead of its outer rim.
    EXPECT_EQ(b.GetPixel(onArc.x, onArc.y + 1), 0x00C000u) << "the arc in the meter colour";
    PolarPoint(onArc, m.centre, m.radius, 0.0); // the gap at the bottom
    EXPECT_EQ(b.GetPixel(onArc.x, onArc.y), 0xC0C0C0u) << "no arc in the gap";
    EXPECT_EQ(b.GetPixel(m.centre.x, m.centre.y), 0x000000u) << "black hub";
    Point inNeedle;
    // A third of the radius, 25 pixels, is past the black hub but still on the needle, which
    // stands at 45 + 0.75 * 270 = 247.5 degrees.
    PolarPoint(inNeedle, m.centre, m.radius / 3, m.needleAngle);
    EXPECT_EQ(b.GetPixel(inNeedle.x, inNeedle.y), 0xFFFFFFu) << "white needle towards 75 %";

    // The remaining pictures have no pixel checks; they are saved for viewing, and the test asks
    // only that drawing them completes.
    in.sweep = 360;
    in.startAngle = 90;
    in.divisions = 8;
    Render(in, 200, 200, "meter-dial-full-circle");
    in.sweep = 180;
    in.startAngle = 90;
    in.divisions = 5;
    in.rect = Rect{0, 0, 240, 160};
    Render(in, 240, 160, "meter-dial-half");
    in.status = 3;
    Render(in, 240, 160, "meter-dial-burnout");
}

} // namespace
