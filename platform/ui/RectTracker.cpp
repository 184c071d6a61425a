/*
 * Draws, hit-tests and drags a rectangle with resize handles. A modal drag calls BeginTrack, runs
 * a nested event loop that feeds mouse moves to TrackTo, and finishes with EndTrack. Callers with
 * their own loop must keep that order. The proposed rectangle lives in m_track while m_rect stays
 * put, and an accepted EndTrack copies it across. Drawing and hit-testing share the same handle
 * geometry, so a handle can be hit where it is drawn.
 */
#include "platform/ui/RectTracker.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/QtConvert.h"
#include "platform/ui/Window.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <optional>

namespace platform {

namespace {

Rect Normalized(Rect r)
{
    r.Normalize();
    return r;
}

// Follows the mouse on a window until the tracking ends, showing the
// tracked rectangle as an exclusive-or frame drawn straight on the window.
class TrackLoop : public QObject {
public:
    TrackLoop(RectTracker& tracker, Window& window) : m_tracker(tracker), m_window(window) {}
    // Blocks in a nested event loop until Finish is called. Grabbing the mouse brings moves and
    // the release here even when the pointer has left the window. Afterwards the last frame is
    // erased by drawing it once more, and the window is invalidated for an ordinary repaint.
    bool Run()
    {
        QWidget* client = m_window.Client();
        Show(Normalized(m_tracker.TrackingRect()));
        client->installEventFilter(this);
        client->grabMouse();
        m_loop.exec();
        client->releaseMouse();
        client->removeEventFilter(this);
        Show(std::nullopt);
        m_window.Invalidate();
        return m_accepted;
    }

protected:
    // Returning true swallows the event, so the window's own mouse and key handling stays idle
    // during the drag. Other events, such as paints, pass through.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            m_tracker.TrackTo(Point{static_cast<int32_t>(m->position().x()), static_cast<int32_t>(m->position().y())});
            Show(Normalized(m_tracker.TrackingRect()));
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                Finish(true);
            return true;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
                Finish(false);
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                Finish(false);
            return true;
        default: return false;
        }
    }

private:
    // Removes the frame shown last (drawing it again) and shows next.
    void Show(std::optional<Rect> next)
    {
        // An exclusive-or frame disappears when it is drawn a second time, so m_shown must hold
        // exactly what is on the window. An unchanged rectangle returns early, which avoids
        // flicker.
        if (m_shown == next)
            return;
        const std::optional<Rect> old = m_shown;
        m_window.PaintNow([&](DrawContext& dc) {
            // The same emptiness test guards drawing and erasing, so a frame that was skipped when
            // shown is also skipped when removed.
            if (old && !old->IsEmpty())
                dc.DrawFocusRect(*old);
            if (next && !next->IsEmpty())
                dc.DrawFocusRect(*next);
        });
        m_shown = next;
    }
    void Finish(bool accept)
    {
        // Set before quitting, because Run returns it as soon as the loop ends.
        m_accepted = accept;
        m_loop.quit();
    }
    RectTracker& m_tracker;
    Window& m_window;
    std::optional<Rect> m_shown;
    QEventLoop m_loop;
    bool m_accepted = false;
};

} // namespace

// Grows the rectangle by whatever is drawn outside it. With a handle size of 4, resizeOutside and
// solidLine give 3 + 1 = 4, so 10,10,50,50 becomes 6,6,54,54.
Rect RectTracker::GetTrueRect() const
{
    Rect r = Normalized(m_rect);
    int inflate = 0;
    if (m_nStyle & (resizeOutside | hatchedBorder))
        inflate += m_nHandleSize - 1;
    if (m_nStyle & (solidLine | dottedLine))
        ++inflate;
    r.Inflate(inflate, inflate);
    return r;
}

// Works on absolute sizes because m_rect may be inverted. With a handle size of 4 the limit is 12
// + 4, so a width of 16 has no top and bottom middles and a width of 17 has them.
unsigned RectTracker::GetHandleMask() const
{
    unsigned mask = 0x0F; // corners always
    const int size = m_nHandleSize * 3;
    if (std::abs(m_rect.Width()) - size > 4)
        mask |= 0x50; // top and bottom middles
    if (std::abs(m_rect.Height()) - size > 4)
        mask |= 0xA0; // right and left middles
    return mask;
}

Rect RectTracker::GetHandleRect(int handle) const
{
    Rect r = Normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine))
        r.Inflate(1, 1);
    const int s = m_nHandleSize;
    // Growing by one less than the handle size makes outside handles overlap the edge by a pixel:
    // with size 4 and no line style, the top-left handle of 0,0,40,40 covers -3 to 1 on both axes.
    if (m_nStyle & resizeOutside)
        r.Inflate(s - 1, s - 1);
    const int midX = r.left + (r.Width() - s) / 2, midY = r.top + (r.Height() - s) / 2;
    int x = r.left, y = r.top;
    switch (handle) {
    case hitTopLeft: break;
    case hitTopRight: x = r.right - s; break;
    case hitBottomRight: x = r.right - s; y = r.bottom - s; break;
    case hitBottomLeft: y = r.bottom - s; break;
    case hitTop: x = midX; break;
    case hitRight: x = r.right - s; y = midY; break;
    case hitBottom: x = midX; y = r.bottom - s; break;
    case hitLeft: y = midY; break;
    default: return Rect{};
    }
    return Rect{x, y, x + s, y + s};
}

// Tests the handles before the middle, in ascending order, so a corner wins where it overlaps an
// edge handle. Points on the border that miss every handle count as hitMiddle.
int RectTracker::HitTest(Point pt) const
{
    if (m_rect == Rect{}) // never placed
        return hitNothing;
    if (!GetTrueRect().Contains(pt))
        return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const unsigned mask = GetHandleMask();
        for (int h = hitTopLeft; h <= hitLeft; ++h)
            if ((mask & (1u << h)) && GetHandleRect(h).Contains(pt))
                return h;
    }
    return hitMiddle;
}

bool RectTracker::SetCursor(Window& window, Point pt) const
{
    const int hit = HitTest(pt);
    if (hit == hitNothing)
        return false;
    // Indexed by the hit value, so the order must follow the Hit enum. The early return above
    // keeps hitNothing, which is -1, from being used as an index.
    static const Cursor cursors[] = {Cursor::SizeNWSE, Cursor::SizeNESW, Cursor::SizeNWSE, Cursor::SizeNESW,
                                     Cursor::SizeNS,   Cursor::SizeWE,   Cursor::SizeNS,   Cursor::SizeWE,
                                     Cursor::SizeAll};
    window.SetCursor(cursors[hit]);
    return true;
}

void RectTracker::Draw(DrawContext& dc) const
{
    const Rect r = Normalized(m_rect);
    const int saved = dc.SaveDC();
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(0xFFFFFF);
    if (m_nStyle & (solidLine | dottedLine)) {
        Rect outline = r;
        outline.Inflate(1, 1);
        dc.SelectPen(Pen{(m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, 0});
        dc.SelectBrush(Brush::NullBrush());
        dc.Rectangle(outline);
    }
    if (m_nStyle & hatchInside) {
        dc.SetBkMode(TRANSPARENT);
        dc.FillRect(r, Brush::HatchedOf(HS_BDIAGONAL, 0));
    }
    if (m_nStyle & hatchedBorder) {
        const Rect outer = GetTrueRect();
        const Brush hatch = Brush::HatchedOf(HS_BDIAGONAL, 0);
        dc.SetBkMode(TRANSPARENT);
        // The top and bottom strips take the corners and the side strips only the height of r, so
        // no area is hatched twice. For 10,10,50,50 with hatchedBorder alone and handle size 4,
        // the top strip is 7,7,53,10.
        dc.FillRect(Rect{outer.left, outer.top, outer.right, r.top}, hatch);
        dc.FillRect(Rect{outer.left, r.bottom, outer.right, outer.bottom}, hatch);
        dc.FillRect(Rect{outer.left, r.top, r.left, r.bottom}, hatch);
        dc.FillRect(Rect{r.right, r.top, outer.right, r.bottom}, hatch);
    }
    // Handles come last so that they lie on top of the outline and the hatching.
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const unsigned mask = GetHandleMask();
        for (int h = hitTopLeft; h <= hitLeft; ++h)
            if (mask & (1u << h))
                dc.FillSolidRect(GetHandleRect(h), 0);
    }
    dc.RestoreDC(saved);
}

// Starts from the normalised rectangle, so that a handle's name matches the side it moves. A hit
// out of range changes no state.
bool RectTracker::BeginTrack(int hit, Point pt, bool allowInvert)
{
    if (hit < hitTopLeft || hit > hitMiddle)
        return false;
    m_tracking = true;
    m_allowInvert = allowInvert;
    m_handle = hit;
    m_start = pt;
    m_origin = Normalized(m_rect);
    m_track = m_origin;
    return true;
}

void RectTracker::TrackTo(Point pt)
{
    if (!m_tracking)
        return;
    const int dx = pt.x - m_start.x, dy = pt.y - m_start.y;
    // Each proposal is worked out from the starting rectangle and the total mouse offset, so
    // limits applied to one move do not build up in the next.
    Rect r = m_origin;
    switch (m_handle) {
    case hitMiddle: r.Offset(dx, dy); break;
    case hitTopLeft: r.left += dx; r.top += dy; break;
    case hitTopRight: r.right += dx; r.top += dy; break;
    case hitBottomRight: r.right += dx; r.bottom += dy; break;
    case hitBottomLeft: r.left += dx; r.bottom += dy; break;
    case hitTop: r.top += dy; break;
    case hitRight: r.right += dx; break;
    case hitBottom: r.bottom += dy; break;
    case hitLeft: r.left += dx; break;
    default: break;
    }
    if (!m_allowInvert && m_handle != hitMiddle) {
        // The moved edge stops where the minimum size would be broken.
        const bool movesLeft = m_handle == hitTopLeft || m_handle == hitBottomLeft || m_handle == hitLeft;
        const bool movesTop = m_handle == hitTopLeft || m_handle == hitTopRight || m_handle == hitTop;
        // Dragging the left edge of 0,0,40,40 by 50 gives a width of -10; with a minimum of 8,
        // left becomes 40 - 8 = 32. An axis the handle does not move is left alone, even if it is
        // already below the minimum.
        if (r.Width() < m_sizeMin.cx) {
            if (movesLeft)
                r.left = r.right - m_sizeMin.cx;
            else if (m_handle != hitTop && m_handle != hitBottom)
                r.right = r.left + m_sizeMin.cx;
        }
        if (r.Height() < m_sizeMin.cy) {
            if (movesTop)
                r.top = r.bottom - m_sizeMin.cy;
            else if (m_handle != hitLeft && m_handle != hitRight)
                r.bottom = r.top + m_sizeMin.cy;
        }
    }
    // Runs after the minimum size is applied, so a subclass has the last word on the proposal.
    AdjustRect(m_handle, &r);
    m_track = r;
}

// Clears m_tracking before the callback, so OnChangedRect sees the tracking as finished. Accepting
// returns true even if the rectangle did not change, but the callback is then not made.
bool RectTracker::EndTrack(bool accept)
{
    if (!m_tracking)
        return false;
    m_tracking = false;
    if (!accept)
        return false;
    const Rect old = m_rect;
    m_rect = m_allowInvert ? m_track : Normalized(m_track);
    if (!(old == m_rect))
        OnChangedRect(old);
    return true;
}

bool RectTracker::Track(Window& window, Point pt, bool allowInvert)
{
    if (!window.Client() || !BeginTrack(HitTest(pt), pt, allowInvert))
        return false;
    TrackLoop loop(*this, window);
    return EndTrack(loop.Run());
}

// Replaces m_rect with an empty rectangle at pt before the drag, so a cancel leaves that one and
// not the earlier rectangle. A click without movement is accepted and also leaves it empty.
bool RectTracker::TrackRubberBand(Window& window, Point pt, bool allowInvert)
{
    if (!window.Client())
        return false;
    m_rect = Rect{pt.x, pt.y, pt.x, pt.y};
    BeginTrack(hitBottomRight, pt, allowInvert);
    TrackLoop loop(*this, window);
    return EndTrack(loop.Run());
}

} // namespace platform
