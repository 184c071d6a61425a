// The zoom window's arithmetic: what a drag in the view asks for, how far a
// drag inside the window zooms, the part of an axis shown, how that part
// maps onto the window's graph, which cursor the mouse grabs and how the
// grids keep their divisions in bounds, also for empty graphs and ranges.
#include "app/analysis/DlgZoomMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZoomMath;
using platform::Point;
using platform::Rect;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ZoomMath, ARectangleDraggedInTheViewGivesEdgesAndFactors)
{
    const Rect graph{100, 50, 500, 250}; // 400 x 200
    const struct {
        Point first, second;
        ZoomRequest want;
    } cases[] = {
        // No width: counted as 1 pixel, the factor is the graph's width.
        {{200, 100}, {200, 150}, {128, 128, 400.0, 128, 256, 4.0}},
        // Beyond the right and bottom edges: cut at them.
        {{300, 60}, {700, 400}, {256, 512, 2.0, 25, 512, 1.05}},
        // From right to left and bottom to top.
        {{400, 200}, {200, 100}, {128, 384, 2.0, 128, 384, 2.0}},
        // Left of the graph's left edge and above its top.
        {{150, 100}, {0, 0}, {0, 64, 8.0, 0, 128, 4.0}},
    };
    for (const auto& c : cases) {
        const ZoomRequest r = ZoomFromDrag(graph, c.first, c.second);
        EXPECT_EQ(r.xStart, c.want.xStart) << c.second.x;
        EXPECT_EQ(r.xEnd, c.want.xEnd) << c.second.x;
        EXPECT_DOUBLE_EQ(r.xFactor, c.want.xFactor) << c.second.x;
        EXPECT_EQ(r.yStart, c.want.yStart) << c.second.y;
        EXPECT_EQ(r.yEnd, c.want.yEnd) << c.second.y;
        EXPECT_DOUBLE_EQ(r.yFactor, c.want.yFactor) << c.second.y;
    }
    // A graph of no size asks for the whole sheet.
    const ZoomRequest none = ZoomFromDrag(Rect{10, 10, 10, 50}, {10, 20}, {10, 30});
    EXPECT_EQ(none.xStart, 0);
    EXPECT_EQ(none.xEnd, 512);
    EXPECT_DOUBLE_EQ(none.xFactor, 1.0);
}

TEST(ZoomMath, AOnePixelDragOverAWideGraphIsHeldTo512)
{
    const ZoomRequest r = ZoomFromDrag(Rect{0, 0, 1200, 300}, {600, 10}, {600, 10});
    EXPECT_DOUBLE_EQ(r.xFactor, 1200.0);
    EXPECT_DOUBLE_EQ(ClampZoom(r.xFactor), 512.0);
    EXPECT_DOUBLE_EQ(ClampZoom(r.yFactor), 300.0);
    EXPECT_LE(ShownPart(r.xStart, ClampZoom(r.xFactor)).end - r.xStart, 1);
}

TEST(ZoomMath, ZoomFactorsAndScrollPositionsAreKeptInBounds)
{
    const struct {
        double zoom, want;
    } zooms[] = {{1.0, 1.0}, {4.5, 4.5}, {512.0, 512.0}, {513.0, 512.0}, {1e300, 512.0},
                 {0.0, 1.0}, {-3.0, 1.0}, {0.5, 1.0}, {kNaN, 1.0}, {INFINITY, 512.0}};
    for (const auto& z : zooms)
        EXPECT_DOUBLE_EQ(ClampZoom(z.zoom), z.want) << z.zoom;
    EXPECT_EQ(ClampUnits(-5), 0);
    EXPECT_EQ(ClampUnits(600), 512);
}

TEST(ZoomMath, ThePartOfAnAxisShownIsNeverEmpty)
{
    const struct {
        int64_t pos;
        double zoom;
        int64_t start, end;
    } cases[] = {
        {0, 1.0, 0, 512},     {128, 4.0, 128, 256}, {400, 2.0, 400, 512}, // ends at the sheet's end
        {600, 1.0, 511, 512}, {512, 512.0, 511, 512}, {0, 512.0, 0, 1}, {-20, 3.0, 0, 170},
        {10, kNaN, 10, 512},
    };
    for (const auto& c : cases) {
        const AxisPart p = ShownPart(c.pos, c.zoom);
        EXPECT_EQ(p.start, c.start) << c.pos << " " << c.zoom;
        EXPECT_EQ(p.end, c.end) << c.pos << " " << c.zoom;
    }
}

TEST(ZoomMath, ADragOfThreePixelsIsADragAndLessIsAClick)
{
    EXPECT_FALSE(IsDrag({100, 100}, {102, 98}));
    EXPECT_TRUE(IsDrag({100, 100}, {103, 100}));
    EXPECT_TRUE(IsDrag({100, 100}, {100, 97}));
}

TEST(ZoomMath, DraggingInsideTheWindowZoomsFurtherIn)
{
    const struct {
        double zoom;
        int64_t start;
        int a, d, size;
        double wantZoom;
        int64_t wantStart;
    } cases[] = {
        {1.0, 0, 100, 100, 400, 4.0, 128},  // a quarter from a quarter on
        {4.0, 128, 0, 200, 400, 8.0, 128},  // the left half of the part shown
        {4.0, 128, 200, 200, 400, 8.0, 192},
        {300.0, 0, 0, 100, 400, 512.0, 0},  // past 512: held there
        {2.0, 0, 50, 0, 400, 512.0, 32},    // no extent along this axis: 512
        {2.0, 10, 50, 100, 0, 2.0, 10},     // a graph of no size changes nothing
        {512.0, 511, 399, 1, 400, 512.0, 511},
    };
    for (const auto& c : cases) {
        const AxisZoom z = ZoomIn(c.zoom, c.start, c.a, c.d, c.size);
        EXPECT_DOUBLE_EQ(z.zoom, c.wantZoom) << c.zoom << " " << c.a << " " << c.d;
        EXPECT_EQ(z.start, c.wantStart) << c.zoom << " " << c.a << " " << c.d;
    }
}

TEST(ZoomMath, ADragIsHeldToTheGraph)
{
    const Rect graph{100, 20, 500, 220};
    const DragExtent right = DragOver(graph, {200, 50}, {900, 80});
    EXPECT_EQ(right.a, 100);
    EXPECT_EQ(right.d, 300);
    EXPECT_EQ(right.c, 30);
    EXPECT_EQ(right.f, 30);
    const DragExtent left = DragOver(graph, {200, 200}, {-50, 900});
    EXPECT_EQ(left.a, 0);
    EXPECT_EQ(left.d, 100);
    EXPECT_EQ(left.c, 180);
    EXPECT_EQ(left.f, 20);
    const DragExtent flat = DragOver(graph, {200, 100}, {300, 100});
    EXPECT_EQ(flat.f, 0) << "an extent of 0 zooms to 512";
}

TEST(ZoomMath, MappingOfThePartShownOntoTheGraph)
{
    ZoomMapping m;
    m.graph = Rect{100, 20, 500, 220};
    m.viewFirst = 1000;
    m.viewSpan = 10000;
    m.zoomX = 4.0;
    m.startX = 128;
    m.endX = 256;
    m.zoomY = 2.0;
    m.startY = 256;
    m.endY = 512;
    EXPECT_EQ(m.First(), 3500);
    EXPECT_EQ(m.Last(), 6000);
    EXPECT_EQ(m.Count(), 2500);
    EXPECT_EQ(m.SampleX(3500), 100);
    EXPECT_EQ(m.SampleX(6000), 500);
    EXPECT_EQ(m.SampleX(4750), 300);
    EXPECT_EQ(m.UnitX(128), 100);
    EXPECT_EQ(m.UnitX(256), 500);
    EXPECT_EQ(m.UnitY(256), 20);
    EXPECT_EQ(m.UnitY(512), 220);
    // Back from the mouse: the graph's edges are the first and last samples shown.
    EXPECT_EQ(m.OffsetAt(500), 5000);
    EXPECT_EQ(m.OffsetAt(700), 5000);
    EXPECT_EQ(m.OffsetAt(100), 2500);
    EXPECT_EQ(m.OffsetAt(300), 3750);
    EXPECT_EQ(m.OffsetAt(499), 4993);
    const TracePlace place = m.Place();
    EXPECT_EQ(place.BlockX(0, 1025), 100 - 400 * 4 / 4);
    EXPECT_EQ(place.BlockX(1024, 1025), 100 + 400 * 4 - 400);
    EXPECT_EQ(place.ValueY(10.0, -10.0, 10.0), 20 - 200);

    // Scrolled to the sheet's end the part is cut there; a cursor stays on the data.
    m.zoomX = 2.0;
    m.startX = 400;
    m.endX = 512;
    EXPECT_EQ(m.Last(), 11000);
    EXPECT_EQ(m.OffsetAt(500), 10000);
    EXPECT_LT(m.SampleX(11000), 500);
}

TEST(ZoomMath, EmptyGraphsAndRangesMapWithoutFault)
{
    ZoomMapping m;
    m.graph = Rect{50, 20, 50, 20}; // no width, no height
    m.viewFirst = 7;
    m.viewSpan = 0;                 // the view shows one sample
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.SampleX(7), 50);
    EXPECT_EQ(m.SampleX(int64_t(1) << 62), 50);
    EXPECT_EQ(m.OffsetAt(60), 0);
    EXPECT_EQ(m.Place().ValueY(1.0, 0.0, 0.0), 20);
    m.viewSpan = 1000;
    EXPECT_EQ(m.OffsetAt(60), 0) << "a graph of no width";
    // Far samples stay far inside the int range.
    m.graph = Rect{0, 0, 400, 200};
    m.zoomX = 512.0;
    EXPECT_LT(std::abs(m.SampleX(int64_t(1) << 62)), 1 << 25);
    EXPECT_LT(std::abs(m.Place().ValueY(1e300, -1.0, 1.0)), 1 << 25);
    EXPECT_EQ(m.Place().ValueY(kNaN, -1.0, 1.0), m.Place().ValueY(0.0, -1.0, 1.0));
}

TEST(ZoomMath, TheCursorNearerTheMouseIsGrabbed)
{
    // Graph 100..500; cursors at 200 and 206; the view shows 1000 samples.
    const struct {
        int x, xA, xB;
        bool shown;
        int64_t offsetA, span;
        int want;
    } cases[] = {
        {203, 200, 206, true, 100, 1000, 2},  // A in the first half: B first, A only when nearer
        {202, 200, 206, true, 100, 1000, 1},
        {203, 200, 206, true, 600, 1000, 1},  // A in the later half: A first, B only when nearer
        {204, 200, 206, true, 600, 1000, 2},
        {208, 200, 300, true, 100, 1000, 0},  // 8 pixels away: no grab
        {207, 200, 300, true, 100, 1000, 1},
        {100, 100, 300, true, 100, 1000, 0},  // on the graph's edge: not inside
        {203, 200, 206, false, 100, 1000, 0}, // cursors hidden
        {203, 200, 206, true, 100, 0, 0},     // the view shows one sample
    };
    for (const auto& c : cases)
        EXPECT_EQ(CursorHit(c.x, c.xA, c.xB, 100, 500, c.shown, c.offsetA, c.span), c.want)
            << c.x << " " << c.xA << " " << c.xB << " " << c.offsetA;
}

TEST(ZoomMath, GridsKeepTheirDivisionsInBounds)
{
    const struct {
        double span, step;
        int most;
        double wantStep;
        bool changed, drawn;
    } cases[] = {
        {510.0, 10.0, 50, 10.2, true, true},   // 51 divisions: span / 50
        {500.0, 10.0, 50, 10.0, false, true},  // 50 stay
        {21.0, 1.0, 20, 1.05, true, true},     // 21 divisions: span / 20
        {20.0, 1.0, 20, 1.0, false, true},
        {100.0, 0.0, 50, 2.0, true, true},     // no step: span / 50
        {100.0, kNaN, 50, 2.0, true, true},
        {100.0, -5.0, 50, 2.0, true, true},
        {100.0, INFINITY, 50, 2.0, true, true},
        {0.0, 10.0, 50, 10.0, false, false},   // nothing to divide
        {kNaN, 10.0, 50, 10.0, false, false},
        {-3.0, 1.0, 20, 1.0, false, false},
        {5e-324, 1.0, 50, 1.0, false, true},
    };
    for (const auto& c : cases) {
        const GridStep g = FitGridStep(c.span, c.step, c.most);
        EXPECT_EQ(g.changed, c.changed) << c.span << " " << c.step;
        EXPECT_EQ(g.drawn, c.drawn) << c.span << " " << c.step;
        if (c.changed || c.drawn) {
            EXPECT_DOUBLE_EQ(g.step, c.wantStep) << c.span << " " << c.step;
        }
        if (g.drawn) {
            EXPECT_LE(c.span / g.step, double(c.most) + 1e-9);
        }
    }
}

} // namespace
