/*
 * Tests a rectangle tracker by hit testing, by single tracking steps without events, and by modal
 * tracking fed with Qt events. A stepwise track runs BeginTrack, TrackTo and EndTrack in that
 * order, and m_rect takes the new rectangle only when EndTrack is given true. The modal calls keep
 * control until a release or Escape, so their events have to be queued before the call.
 */
#include "platform/ui/RectTracker.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

using namespace platform;

namespace {

// Keeps the rectangle inside bounds, as the design-mode trackers do.
struct BoundedTracker : RectTracker {
    Rect bounds{0, 0, 200, 100};
    int lastHandle = -2;
    void AdjustRect(int handle, Rect* r) override
    {
        lastHandle = handle;
        if (handle == hitMiddle) {
            const int w = r->Width(), h = r->Height();
            // The upper limit is the bound less the rectangle's own size, so a move never changes
            // width or height. The rectangle must not be larger than bounds, since std::clamp
            // requires its lower limit not to exceed the upper.
            r->left = std::clamp(r->left, bounds.left, bounds.right - w);
            r->top = std::clamp(r->top, bounds.top, bounds.bottom - h);
            r->right = r->left + w;
            r->bottom = r->top + h;
        }
    }
};

// Posts instead of sending, because the modal loop that receives the event has not started yet. Qt
// takes ownership of a posted event and deletes it. A release names its button but lists none as
// held, since Qt gives the state after the event.
void PostMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPointF at)
{
    QCoreApplication::postEvent(w, new QMouseEvent(type, at, w->mapToGlobal(at), button,
                                                   type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                                                   Qt::NoModifier));
}

} // namespace

TEST(RectTracker, HitTestHandlesAndEmptyTracker)
{
    RectTracker never;
    never.m_nStyle = RectTracker::resizeInside;
    EXPECT_EQ(never.HitTest(Point{0, 0}), RectTracker::hitNothing);
    RectTracker t(Rect{10, 10, 110, 60}, RectTracker::solidLine | RectTracker::resizeInside);
    t.m_nHandleSize = 6;
    EXPECT_EQ(t.HitTest(Point{10, 10}), RectTracker::hitTopLeft);
    EXPECT_EQ(t.HitTest(Point{109, 59}), RectTracker::hitBottomRight);
    EXPECT_EQ(t.HitTest(Point{60, 10}), RectTracker::hitTop); // wide enough for middles
    EXPECT_EQ(t.HitTest(Point{60, 35}), RectTracker::hitMiddle);
    EXPECT_EQ(t.HitTest(Point{200, 35}), RectTracker::hitNothing);
    // Too small for the edge middles: only corners.
    RectTracker small(Rect{0, 0, 20, 20}, RectTracker::resizeInside);
    small.m_nHandleSize = 6;
    EXPECT_EQ(small.GetHandleMask(), 0x0Fu);
}

TEST(RectTrackerSteps, ResizeKeepsMinimumAndMoveIsAdjusted)
{
    BoundedTracker t;
    t.m_rect = Rect{50, 20, 100, 60};
    t.m_nStyle = RectTracker::resizeInside;
    t.m_sizeMin = Size{10, 10};
    ASSERT_TRUE(t.BeginTrack(RectTracker::hitLeft, Point{50, 40}, false));
    // Following the mouse would put left at 98; the minimum width of 10 stops it at 100 - 10 = 90.
    t.TrackTo(Point{98, 40}); // past the right edge: stops at the minimum
    EXPECT_EQ(t.TrackingRect(), (Rect{90, 20, 100, 60}));
    EXPECT_TRUE(t.EndTrack(true));
    EXPECT_EQ(t.m_rect, (Rect{90, 20, 100, 60}));
    ASSERT_TRUE(t.BeginTrack(RectTracker::hitMiddle, Point{95, 40}, false));
    t.TrackTo(Point{500, 500});
    EXPECT_EQ(t.lastHandle, RectTracker::hitMiddle);
    EXPECT_FALSE(t.EndTrack(false)); // cancelled: unchanged
    EXPECT_EQ(t.m_rect, (Rect{90, 20, 100, 60}));
    ASSERT_TRUE(t.BeginTrack(RectTracker::hitMiddle, Point{95, 40}, false));
    // AdjustRect pulls the far target back: left to 200 - 10 = 190 and top to 100 - 40 = 60.
    t.TrackTo(Point{500, 500});
    EXPECT_TRUE(t.EndTrack(true));
    EXPECT_EQ(t.m_rect, (Rect{190, 60, 200, 100})); // kept inside the bounds
}

TEST(RectTrackerModal, FollowsTheMouseUntilRelease)
{
    Window w;
    w.Widget()->resize(300, 200);
    w.Widget()->show();
    RectTracker band;
    QWidget* client = w.Client();
    PostMouse(client, QEvent::MouseMove, Qt::NoButton, QPointF(40, 30));
    PostMouse(client, QEvent::MouseMove, Qt::NoButton, QPointF(80, 70));
    // Without this release nothing in the queue would end the modal loop.
    PostMouse(client, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(80, 70));
    EXPECT_TRUE(band.TrackRubberBand(w, Point{20, 10}));
    EXPECT_EQ(band.m_rect, (Rect{20, 10, 80, 70}));
    // Escape cancels and keeps the rectangle.
    RectTracker t(Rect{10, 10, 60, 60}, RectTracker::resizeInside);
    // The move comes first so that there is a changed rectangle for Escape to throw away.
    PostMouse(client, QEvent::MouseMove, Qt::NoButton, QPointF(120, 90));
    QCoreApplication::postEvent(client, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(t.Track(w, Point{30, 30}));
    EXPECT_EQ(t.m_rect, (Rect{10, 10, 60, 60}));
    EXPECT_FALSE(t.IsTracking());
}
