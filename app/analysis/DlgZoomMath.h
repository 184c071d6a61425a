#pragma once
// The arithmetic of the zoom window, apart from its window: which part of a
// sheet it shows (sheet units: 0 at the graph's left or top edge, 512 at its
// right or bottom edge), how that part maps onto the window's graph, how a
// drag zooms further in, which cursor the mouse grabs and how a grid is laid.
// Every division is guarded: an empty graph, an empty range or a step that is
// not a positive number gives no lines and no fault.

#include "app/analysis/AnalyseTrace.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>

namespace ZoomMath {

constexpr int64_t kUnits = 512;
constexpr double kMaxZoom = 512.0;
// A drag shorter than this in both directions is a click.
constexpr int kDragPixels = 3;
// A cursor within this many pixels of the mouse is grabbed.
constexpr int kCursorGrab = 8;
// The distance given to a cursor that lies outside the graph.
constexpr int kCursorAway = 18;
// At most this many divisions of a grid, across and up.
constexpr int kMaxTimeDivisions = 50;
constexpr int kMaxValueDivisions = 20;

// A zoom factor as the window keeps it: at most 512 and at least 1; one
// that is not a number counts as 1.
double ClampZoom(double zoom);
// A scroll position brought within 0 .. 512.
int64_t ClampUnits(int64_t units);

// The part of an axis shown from scroll position pos at zoom: it starts at
// pos and is 512 / zoom units long, ends at 512 at most and is never empty.
struct AxisPart {
    int64_t start = 0;
    int64_t end = kUnits;
};
AxisPart ShownPart(int64_t pos, double zoom);

// What the view hands the zoom window for a rectangle dragged over a graph
// from first to second: edges in sheet units and zoom factors (a drag of no
// extent counts as 1 pixel; the window limits the factors to 512).
struct ZoomRequest {
    int64_t xStart = 0;
    int64_t xEnd = kUnits;
    double xFactor = 1.0;
    int64_t yStart = 0;
    int64_t yEnd = kUnits;
    double yFactor = 1.0;
};
ZoomRequest ZoomFromDrag(const platform::Rect& graph, platform::Point first, platform::Point second);

// Whether the mouse moved far enough from where it was pressed to drag.
bool IsDrag(platform::Point press, platform::Point current);

// Zooming further in along one axis of the window's graph: the drag covers
// offsets a .. a + d pixels from the graph's origin in a graph of size
// pixels. The new start and zoom (an extent of 0 zooms to 512); a graph of no
// size leaves both as they are.
struct AxisZoom {
    double zoom = 1.0;
    int64_t start = 0;
};
AxisZoom ZoomIn(double zoom, int64_t start, int a, int d, int size);
// The drag from press to current over graph as the pixel offsets of both
// axes: the current point is held to the graph, the press point is taken as
// it is. Returns {a, d} across and {c, f} up and down.
struct DragExtent {
    int a = 0, d = 0;
    int c = 0, f = 0;
};
DragExtent DragOver(const platform::Rect& graph, platform::Point press, platform::Point current);

// Which cursor the mouse at x grabs (0 none, 1, 2): each cursor at its x as
// last drawn counts when it lies strictly inside the graph's left and right.
// offsetA is cursor 1's offset from the view's first shown sample and span
// the view's last minus first shown sample: the cursor in the later half of
// the range is tried first, the other wins when it is nearer.
int CursorHit(int x, int xA, int xB, int graphLeft, int graphRight, bool cursorsShown, int64_t offsetA,
              int64_t span);

// A grid of span divided by step: when step is not a positive number, or
// would give more than maxDivisions, it becomes span / maxDivisions (changed
// then); a span that is not a positive number gives no grid.
struct GridStep {
    double step = 0.0;
    bool changed = false;
    bool drawn = false;
};
GridStep FitGridStep(double span, double step, int maxDivisions);

// How the zoom window maps its part of a sheet onto its graph. The view
// shows samples viewFirst .. viewFirst + viewSpan over the whole sheet.
struct ZoomMapping {
    platform::Rect graph;
    double zoomX = 1.0;
    double zoomY = 1.0;
    int64_t startX = 0;
    int64_t endX = kUnits;
    int64_t startY = 0;
    int64_t endY = kUnits;
    int64_t viewFirst = 0;
    int64_t viewSpan = 0;

    // The first and last sample shown, and their distance.
    int64_t First() const;
    int64_t Last() const;
    int64_t Count() const { return Last() - First(); }
    // x of a sheet unit across, y of one down.
    int UnitX(int64_t u) const;
    int UnitY(int64_t v) const;
    // x of a sample (the same scale as the trace's blocks).
    int SampleX(int64_t sample) const;
    // The offset from the view's first sample of the sample under x, within
    // the shown samples (a cursor dragged to the graph's right edge sits on
    // the last shown sample).
    int64_t OffsetAt(int x) const;
    // The traces' place on the graph.
    TracePlace Place() const;
};

} // namespace ZoomMath
