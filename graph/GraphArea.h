#pragma once
// CGraphArea: where a graph draws and what it shows there: the band it was
// given, the plot rectangle inside it and the data range of the plot; it maps
// data values to pixels and clips segments to the plot.

#include "graph/GraphTypes.h"
#include "graph/RectDouble.h"
#include "platform/ui/GdiTypes.h"

class CGraphArea {
public:
    CGraphArea() = default;
    virtual ~CGraphArea() = default;
    CGraphArea(const CGraphArea&) = default;
    CGraphArea& operator=(const CGraphArea&) = default;

    // Pixel of (x, y); each axis linear for SCALE_MODE_LINEAR, else
    // logarithmic. An empty range or span puts the value at the axis start.
    // Returns 0.
    virtual int GetPoint(double x, double y, int scaleModeX, int scaleModeY, int& px, int& py) const;
    // The segment p1-p2 clipped to the plot (edges included) into c1-c2;
    // false when no part of it lies in the plot (c1, c2 then unused).
    virtual bool InArea(platform::Point p1, platform::Point p2, platform::Point& c1, platform::Point& c2) const;
    // Pixels from the start of a logarithmic axis of span pixels over
    // min..max to value; values at or below 1e-7 count as 1e-7, and a range
    // that is not positive or is empty gives 0.
    virtual int CalcLog(double min, double max, int span, double value) const;

    // The point lies in the plot, edges included.
    bool InPlot(platform::Point p) const;
    bool InPlot(int x, int y) const { return InPlot(platform::Point{x, y}); }

    platform::Rect m_rect;     // the band
    platform::Rect m_plot;     // the plot rectangle (its frame on right and bottom included)
    CRectDouble m_range;
};
