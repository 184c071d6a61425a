#pragma once
// Told of what a drawing context draws, in its logical coordinates, as it
// draws it: for checks of how a picture is built (how many strokes, where
// its texts lie) that its pixels cannot show. A context without a recorder
// does nothing more than draw.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <string_view>

namespace platform {

class DrawRecorder {
public:
    virtual ~DrawRecorder() = default;
    // A line from `from` up to, not including, `to` in pen (every segment of
    // a polyline, polygon outline or rectangle outline on its own).
    virtual void OnLine(Point from, Point to, const Pen& pen) {}
    // A text: the box its glyphs take (right and bottom exclusive) and its colour.
    virtual void OnText(std::string_view text, const Rect& box, COLORREF color) {}
    // A fill or a filled shape (rectangle, ellipse, polygon): its bounds.
    virtual void OnFill(const Rect& bounds, COLORREF color) {}
};

} // namespace platform
