#pragma once
// The rectangle tracker: a rectangle with resize handles that the user
// moves and resizes with the mouse (objects in layout design mode, ranges
// and positions in thumbnail strips), and the rubber band that draws a new
// rectangle. Subclasses restrict it through GetHandleMask and AdjustRect.
// Free of Qt.

#include "platform/ui/GdiTypes.h"

namespace platform {

class DrawContext;
class Window;

class RectTracker {
public:
    enum Style : uint32_t {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum Hit : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    RectTracker() = default;
    RectTracker(const Rect& rect, uint32_t style) : m_rect(rect), m_nStyle(style) {}
    virtual ~RectTracker() = default;

    Rect m_rect;
    uint32_t m_nStyle = 0;
    int m_nHandleSize = 4;
    Size m_sizeMin{8, 8};

    void Draw(DrawContext& dc) const;
    // The rectangle with its border and outside handles.
    Rect GetTrueRect() const;
    // A handle, hitMiddle inside the rectangle, hitNothing elsewhere (and
    // always for an empty rectangle).
    int HitTest(Point pt) const;
    // The square of a handle (hitTopLeft..hitLeft).
    Rect GetHandleRect(int handle) const;
    // Sets the cursor of the handle under pt on window; false (nothing set)
    // when pt misses the tracker.
    bool SetCursor(Window& window, Point pt) const;

    // Which handles exist: bit n for handle n. By default the corners, and
    // the edge middles when the rectangle is large enough for them.
    virtual unsigned GetHandleMask() const;
    // Called with every proposed rectangle while tracking; may change it.
    virtual void AdjustRect(int handle, Rect* rect) {}
    virtual void OnChangedRect(const Rect& old) {}

    // Modal tracking on window from pt (a mouse-down): follows the mouse
    // until the left button is released (true, m_rect updated) or Escape or
    // the right button cancels (false, m_rect unchanged).
    bool Track(Window& window, Point pt, bool allowInvert = false);
    // A new rectangle from pt, dragged out by its bottom-right corner.
    bool TrackRubberBand(Window& window, Point pt, bool allowInvert = true);

    // The steps of tracking, for loops run by the caller and for tests.
    bool BeginTrack(int hit, Point pt, bool allowInvert);
    void TrackTo(Point pt);
    bool EndTrack(bool accept);
    bool IsTracking() const { return m_tracking; }
    // The rectangle being tracked (normalised unless inverting is allowed).
    Rect TrackingRect() const { return m_track; }
    int TrackingHandle() const { return m_handle; }

private:
    bool m_tracking = false;
    bool m_allowInvert = false;
    int m_handle = hitNothing;
    Point m_start;
    Rect m_origin;
    Rect m_track;
};

} // namespace platform
