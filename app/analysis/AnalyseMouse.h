#pragma once
// What the analysis view's mouse keeps between a press, the moves and the
// release: the zoom rectangle dragged over a Y-T graph, the time range
// dragged with the right button, a cursor or position line being moved in a
// graph and the thumbnail strip's tracker being dragged.

#include "app/draw/RectTrackerDataArea.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>

class CTreeData;

struct AnalyseMouseState {
    // 0 none; 1 pressed in a Y-T graph without picking a cursor; 2 drawing a zoom rectangle.
    int mode = 0;
    bool pressPending = false;
    platform::Point press;
    platform::Point current;
    // The zoom rectangle (first corner the press) and the one of the last zoom.
    platform::Point first, second;
    platform::Point previousFirst, previousSecond;
    // The Y-T sheet whose graph the press hit, and that graph's x range.
    CTreeData* zoomSheet = nullptr;
    int graphLeft = 0, graphRight = 0;
    // The channel that shows the selection being dragged (zoom rectangle or right drag).
    CTreeData* selectionNode = nullptr;

    // Right drag: the Y-T sheet or the window's layout (its thumbnail strip)
    // the drag runs over, and that area's x range.
    CTreeData* dragSheet = nullptr;
    int dragLeft = 0, dragRight = 0;
    platform::Point dragStart, dragCurrent;

    // A cursor or the position line picked in a Y-T graph and the sheet it belongs to.
    CTreeData* pickSheet = nullptr;
    DataAreaRange pickRange;

    // The thumbnail strip's tracker being dragged: 1 its position line, 2 its shown range.
    int stripTracker = 0;

    // The X-Y channel whose read-out texts (their marker) are being dragged.
    CTreeData* markerEntry = nullptr;
    // The FFT graph's cursor line (1 or 2) taken by the mouse; 0 none.
    int fftLine = 0;
};
