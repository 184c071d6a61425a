// The four trackers: handles by mode, rectangles kept inside their bounds
// and strips, the values they edit, and what they hit.
#include "DrawShots.h"
#include "app/draw/RectTrackerDataArea.h"
#include "app/draw/RectTrackerEx.h"
#include "app/draw/RectTrackerThumArea.h"
#include "app/draw/RectTrackerThumLine.h"
#include "platform/ui/DrawContext.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Bitmap;
using platform::DrawContext;
using platform::Point;
using platform::Rect;
using platform::RectTracker;

// A tracker that was never placed has an empty rectangle at the origin. With resizeOutside its
// handles would lie around that corner, so points close to it are the ones that could be hit by
// mistake.
TEST(Trackers, AnUnplacedTrackerHitsNothing)
{
    CRectTrackerEx ex;
    CRectTrackerThumArea area;
    CRectTrackerThumLine line;
    CRectTrackerDataArea data;
    for (RectTracker* t : std::initializer_list<RectTracker*>{&ex, &area, &line, &data}) {
        t->m_nStyle = RectTracker::solidLine | RectTracker::resizeOutside;
        for (Point p : {Point{0, 0}, Point{1, 1}, Point{-3, 2}})
            EXPECT_EQ(t->HitTest(p), RectTracker::hitNothing);
    }
}

// Each set bit of the mask is one handle: 0x05 and 0xA0 leave two, 0x0F four, 0x00 none and 0xFF
// all eight. Modes 0 and 4 behave alike. The style depends on the mode too and is read after
// DrawTracker, because the mode is assigned only after construction.
TEST(RectTrackerEx, HandlesAndStyleByMode)
{
    struct Case {
        int mode;
        unsigned mask;
        uint32_t style;
    } cases[] = {{1, 0x05, RectTracker::resizeOutside}, {2, 0xA0, RectTracker::resizeOutside},
                 {3, 0x0F, RectTracker::resizeInside},  {5, 0x00, RectTracker::resizeInside},
                 {0, 0xFF, RectTracker::resizeInside},  {4, 0xFF, RectTracker::resizeInside}};
    for (const Case& c : cases) {
        CRectTrackerEx t;
        t.m_nMode = c.mode;
        t.m_rect = Rect{20, 20, 80, 60};
        EXPECT_EQ(t.GetHandleMask(), c.mask) << c.mode;
        Bitmap b = FilledBitmap(100, 80, 0xFFFFFF);
        {
            DrawContext dc(b);
            t.DrawTracker(dc);
        }
        SaveShot(b, "tracker-mode" + std::to_string(c.mode));
        EXPECT_EQ(t.m_nHandleSize, 6);
        EXPECT_EQ(t.m_nStyle, c.style) << c.mode;
    }
    // A line has handles only at its two end corners.
    CRectTrackerEx line;
    line.m_nMode = CRectTrackerEx::kModeLine;
    line.m_rect = Rect{100, 100, 200, 160};
    Bitmap canvas = FilledBitmap(300, 300, 0xFFFFFF);
    DrawContext dc(canvas);
    line.DrawTracker(dc);
    // The handles are 6 pixels wide and lie outside the rectangle, so the top left one reaches
    // from about 94 to 100 and holds (96, 96). The point (203, 96) is where a top right handle
    // would be. As the mask has none there, the hit counts as the middle and moves the line.
    EXPECT_EQ(line.HitTest(Point{96, 96}), RectTracker::hitTopLeft);
    EXPECT_EQ(line.HitTest(Point{203, 163}), RectTracker::hitBottomRight);
    EXPECT_EQ(line.HitTest(Point{203, 96}), RectTracker::hitMiddle) << "no top-right handle";
}

// Dragging a handle cuts the rectangle at the bound and leaves the opposite edges alone: 50 to 450
// becomes 50 to 400. Moving by the middle shifts it back whole: 350 to 450 becomes 300 to 400,
// still 100 wide. Edges in the wrong order are swapped, and a width of 2 is widened to 8 by moving
// the dragged right edge from 12 to 18.
TEST(RectTrackerEx, AdjustmentsStayInsideTheBounds)
{
    struct Case {
        int mode;
        int handle;
        Rect proposed;
        Rect expected;
    } cases[] = {
        {1, RectTracker::hitTopLeft, Rect{-20, -10, 100, 100}, Rect{0, 0, 100, 100}},
        {1, RectTracker::hitBottomRight, Rect{50, 50, 450, 320}, Rect{50, 50, 400, 300}},
        {1, RectTracker::hitMiddle, Rect{350, 250, 450, 350}, Rect{300, 200, 400, 300}},
        {1, RectTracker::hitMiddle, Rect{-30, -40, 70, 60}, Rect{0, 0, 100, 100}},
        {0, RectTracker::hitLeft, Rect{-50, 10, 100, 60}, Rect{0, 10, 100, 60}},
        {0, RectTracker::hitRight, Rect{10, 10, 500, 60}, Rect{10, 10, 400, 60}},
        {0, RectTracker::hitTop, Rect{10, -5, 100, 60}, Rect{10, 0, 100, 60}},
        {0, RectTracker::hitBottomRight, Rect{10, 10, 12, 700}, Rect{10, 10, 18, 300}}, // minimum width 8
        {0, RectTracker::hitMiddle, Rect{390, 290, 490, 390}, Rect{300, 200, 400, 300}},
        {0, RectTracker::hitTopLeft, Rect{100, 100, 50, 40}, Rect{50, 40, 100, 100}},   // normalised
    };
    for (const Case& c : cases) {
        CRectTrackerEx t;
        t.m_nMode = c.mode;
        t.m_rcBound = Rect{0, 0, 400, 300};
        Rect r = c.proposed;
        t.AdjustRect(c.handle, &r);
        EXPECT_EQ(r, c.expected) << "mode " << c.mode << " handle " << c.handle;
        EXPECT_EQ(t.m_nHandle, c.handle);
    }
    // Without bounds only the order of the edges is put right.
    CRectTrackerEx free;
    // m_rcBound is left empty here and does not count as a bound, so the negative coordinates
    // survive.
    Rect r{500, 400, -10, -20};
    free.AdjustRect(RectTracker::hitMiddle, &r);
    EXPECT_EQ(r, (Rect{-10, -20, 500, 400}));
}

TEST(RectTrackerEx, ALineCannotBeDraggedOutOfTheWindow)
{
    CRectTrackerEx t;
    t.m_nMode = CRectTrackerEx::kModeLine;
    t.m_rcBound = Rect{0, 0, 400, 300};
    t.m_rect = Rect{50, 50, 150, 100};
    ASSERT_TRUE(t.BeginTrack(RectTracker::hitMiddle, Point{100, 75}, false));
    // The mouse travels by (900, 925), which would put the line at 950 to 1050 across. It is
    // shifted back to 300 to 400 and keeps its size of 100 by 50.
    t.TrackTo(Point{1000, 1000});
    ASSERT_TRUE(t.EndTrack(true));
    EXPECT_EQ(t.m_rect, (Rect{300, 250, 400, 300}));
    ASSERT_TRUE(t.BeginTrack(RectTracker::hitTopLeft, Point{300, 250}, false));
    // Dragging the corner stretches the line instead: the top left stops at (0, 0) and the bottom
    // right stays at (400, 300).
    t.TrackTo(Point{-500, -500});
    ASSERT_TRUE(t.EndTrack(true));
    EXPECT_EQ(t.m_rect, (Rect{0, 0, 400, 300}));
}

TEST(RectTrackerThumArea, PlacedOverTheShownRangeAndDrawn)
{
    CRectTrackerThumArea t;
    int32_t start = 250, end = 750;
    Bitmap none = FilledBitmap(420, 30, 0x000000);
    {
        DrawContext dc(none);
        t.DrawArea(0, &start, &end, Rect{10, 5, 410, 25}, dc, 1);
    }
    EXPECT_EQ(t.m_rect, (Rect{})) << "a total of 0 draws and places nothing";
    EXPECT_EQ(none.GetPixel(200, 15), 0x000000u);

    Bitmap screen = FilledBitmap(420, 30, 0x000000);
    {
        DrawContext dc(screen);
        t.DrawArea(1000, &start, &end, Rect{10, 5, 410, 25}, dc, 1);
    }
    SaveShot(screen, "thumb-area");
    // The strip is 400 pixels wide for a total of 1000, so 250 lies 100 pixels in, at 10 + 100 =
    // 110, and 750 at 310. The right side is one more, as a rectangle's right edge is exclusive.
    EXPECT_EQ(t.m_rect, (Rect{110, 5, 311, 25}));
    EXPECT_EQ(t.m_nHandleSize, 8);
    EXPECT_EQ(t.m_nStyle, uint32_t(RectTracker::solidLine | RectTracker::resizeOutside));
    EXPECT_EQ(screen.GetPixel(110, 15), 0xFFFFFFu) << "white left edge";
    EXPECT_EQ(screen.GetPixel(310, 15), 0x000000u) << "black right edge";
    const platform::COLORREF band = screen.GetPixel(200, 15);
    // The band is blended half and half with what lies below it. The low byte, red, is 0xF0, and
    // the tolerance of 2 allows for rounding.
    EXPECT_NEAR(platform::GetRValue(band), 0xF0 / 2, 2) << "half of 0xEFEFF0 over black";
    EXPECT_NEAR(platform::GetBValue(band), 0xEF / 2, 2);
    EXPECT_EQ(screen.GetPixel(100, 15), 0x000000u) << "nothing outside the range";

    // On paper: width + 1 black rings and no band.
    QImage page(420, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        platform::PageMetrics metrics;
        metrics.dpiX = metrics.dpiY = 300;
        metrics.horzRes = 420;
        metrics.vertRes = 30;
        DrawContext dc(&painter, metrics);
        t.DrawArea(1000, &start, &end, Rect{10, 5, 410, 25}, dc, 2);
    }
    for (int x : {110, 111, 112})
        EXPECT_EQ(page.pixel(x, 15) & 0xFFFFFF, 0x000000u) << x;
    EXPECT_EQ(page.pixel(113, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(page.pixel(200, 15) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(RectTrackerThumArea, DraggingWritesStartAndEnd)
{
    CRectTrackerThumArea t;
    int32_t start = 250, end = 750;
    Bitmap b = FilledBitmap(420, 30, 0x000000);
    DrawContext dc(b);
    // DrawArea keeps the pointers to start and end along with the strip and the total. The
    // AdjustRect calls below write through them, so both variables must outlive the dragging.
    t.DrawArea(1000, &start, &end, Rect{10, 5, 410, 25}, dc, 1);

    // The top and bottom are put back to the strip's 5 and 25 whatever the mouse did.
    Rect r{110, 0, 900, 40}; // the right edge dragged beyond the strip
    t.AdjustRect(RectTracker::hitRight, &r);
    EXPECT_EQ(r, (Rect{110, 5, 410, 25}));
    EXPECT_EQ(start, 250);
    EXPECT_EQ(end, 1000) << "the strip's end is the total";

    // The edges are swapped first and then converted at 2.5 units a pixel: (200 - 10) * 2.5 = 475
    // and (350 - 10) * 2.5 = 850.
    r = Rect{350, 0, 200, 40}; // the left edge dragged past the right one
    t.AdjustRect(RectTracker::hitLeft, &r);
    EXPECT_EQ(r, (Rect{200, 5, 350, 25}));
    EXPECT_EQ(start, 475);
    EXPECT_EQ(end, 850);

    r = Rect{-100, 5, 100, 25}; // left edge before the strip
    t.AdjustRect(RectTracker::hitLeft, &r);
    EXPECT_EQ(start, 0);

    // Moved 90 pixels too far, the area goes back by 90 to 210, which gives (210 - 10) * 2.5 =
    // 500.
    r = Rect{300, 5, 500, 25}; // moved: keeps its width on the strip
    t.AdjustRect(RectTracker::hitMiddle, &r);
    EXPECT_EQ(r, (Rect{210, 5, 410, 25}));
    EXPECT_EQ(start, 500);
    EXPECT_EQ(end, 1000);
}

TEST(RectTrackerThumLine, PlacedAtThePositionAndDragged)
{
    CRectTrackerThumLine t;
    int32_t position = 25;
    Bitmap screen = FilledBitmap(210, 20, 0xFFFFFF);
    {
        DrawContext dc(screen);
        t.DrawLine(0, &position, Rect{0, 0, 200, 20}, dc, 3);
        EXPECT_EQ(t.m_rect, (Rect{})) << "a total of 0 draws nothing";
        t.DrawLine(100, &position, Rect{0, 0, 200, 20}, dc, 3);
    }
    SaveShot(screen, "thumb-line");
    // With 200 pixels for a total of 100, position 25 lies at x 50. The rectangle has no width,
    // and still it must count as placed for the hit test below.
    EXPECT_EQ(t.m_rect, (Rect{50, 0, 50, 20}));
    EXPECT_EQ(screen.GetPixel(50, 10), 0x000000u);
    EXPECT_EQ(screen.GetPixel(51, 10), 0xFFFFFFu) << "one pixel on screen";
    EXPECT_EQ(t.HitTest(Point{50, 10}), RectTracker::hitMiddle) << "a placed line is hit";

    // The line takes the full height of the strip again, and its x gives the position: 70 / 2 =
    // 35.
    Rect r{70, 3, 70, 9};
    t.AdjustRect(RectTracker::hitLeft, &r);
    EXPECT_EQ(r, (Rect{70, 0, 70, 20}));
    EXPECT_EQ(position, 35);
    // The edge being dragged decides. The right one at 260 is cut to 200 and gives 100, and below
    // the left one at -40 is cut to 0.
    r = Rect{40, 0, 260, 20};
    t.AdjustRect(RectTracker::hitRight, &r);
    EXPECT_EQ(position, 100) << "kept on the strip";
    r = Rect{-40, 0, 80, 20};
    t.AdjustRect(RectTracker::hitTopLeft, &r);
    EXPECT_EQ(position, 0);
    // Dragged through the tracking steps the line moves with the mouse.
    t.m_rect = Rect{50, 0, 50, 20};
    ASSERT_TRUE(t.BeginTrack(RectTracker::hitMiddle, Point{50, 10}, false));
    // The mouse moves 40 pixels to the right, so the line goes from 50 to 90 and the position
    // becomes 45. The vertical movement has no effect.
    t.TrackTo(Point{90, 12});
    EXPECT_TRUE(t.EndTrack(true));
    EXPECT_EQ(position, 45);
}

struct DataAreaTest : ::testing::Test {
    CRectTrackerDataArea t;
    // The values are first, last, current, cursor 1, cursor 2 and whether the cursors are shown. A
    // range of 1000 over 200 pixels makes 5 samples a pixel.
    DataAreaRange range{1000, 2000, 1500, 1100, 1900, true};
    const Rect area{100, 0, 301, 100}; // 200 pixels from first to last sample
};

TEST_F(DataAreaTest, PicksTheNearestCursorOrThePositionLine)
{
    // The mouse is given in window coordinates, but the x members count from the left edge of the
    // area, so cursor 1 at 120 is kept as 20. A distance of 8 pixels still picks (272 against
    // 280), while 150, which is 30 away from the nearest line, picks nothing.
    EXPECT_EQ(t.Setup(area, &range, Point{125, 50}), 1) << "cursor 1 at x 120";
    EXPECT_EQ(t.m_xCursor1, 20);
    EXPECT_EQ(t.m_xCursor2, 180);
    EXPECT_EQ(t.m_xPosition, 100);
    EXPECT_EQ(t.Setup(area, &range, Point{272, 50}), 2) << "cursor 2 at x 280";
    EXPECT_EQ(t.Setup(area, &range, Point{203, 50}), 3) << "the position line at x 200";
    EXPECT_EQ(t.Setup(area, &range, Point{150, 50}), 0);

    // Two cursors on top of each other: the right half tries cursor 1 first, the left half cursor 2.
    range.cursor1 = 1500;
    // The cursors now lie at x 200 and 202, and the position line is at 200 as well. Cursors are
    // tried before the position line, so 3 is returned only once they are hidden.
    range.cursor2 = 1510;
    EXPECT_EQ(t.Setup(area, &range, Point{201, 50}), 1);
    EXPECT_EQ(t.Setup(area, &range, Point{199, 50}), 2);

    range.showCursors = false;
    EXPECT_EQ(t.Setup(area, &range, Point{201, 50}), 3) << "hidden cursors are not picked";
    // First and last are equal, so there is no scale to place anything by.
    DataAreaRange empty{500, 500, 500, 500, 500, true};
    EXPECT_EQ(t.Setup(area, &empty, Point{100, 50}), 0) << "an empty range picks nothing";
    EXPECT_EQ(t.Setup(area, nullptr, Point{100, 50}), 0);
}

TEST_F(DataAreaTest, TrackingMovesWhatWasPicked)
{
    t.m_nStyle = RectTracker::solidLine;
    // SetupPick returns the same codes as Setup, and it also clears the style and remembers the
    // range and what was picked for the Track calls that follow.
    ASSERT_EQ(t.SetupPick(area, &range, Point{125, 50}), 1);
    EXPECT_EQ(t.m_nStyle, 0u);
    // 150 is 50 pixels into the area: 1000 + 50 * 5 = 1250. Track returns 1 when it moved
    // something and 0 otherwise.
    EXPECT_EQ(t.Track(150), 1);
    EXPECT_EQ(range.cursor1, 1250);
    EXPECT_EQ(t.Track(150), 0) << "the mouse did not move";
    EXPECT_EQ(t.Track(5000), 1);
    EXPECT_EQ(range.cursor1, 2000) << "kept within the range";
    // This edge at 50 lies left of the area, so the cursor stops at the first sample.
    Rect band{0, 0, 50, 10}; // the rubber band's right edge is the mouse
    t.AdjustRect(RectTracker::hitBottomRight, &band);
    EXPECT_EQ(range.cursor1, 1000);

    // A new pick replaces the earlier one, so from here the position line follows the mouse and
    // the cursors stay.
    ASSERT_EQ(t.SetupPick(area, &range, Point{203, 50}), 3);
    EXPECT_EQ(t.Track(300), 1);
    EXPECT_EQ(range.current, 2000);
    EXPECT_EQ(range.cursor2, 1900) << "only what was picked moves";

    ASSERT_EQ(t.SetupPick(area, &range, Point{160, 50}), 0);
    EXPECT_EQ(t.Track(120), 0) << "nothing picked, nothing moves";
}

} // namespace
