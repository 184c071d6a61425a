#pragma once
// What the zoom window's drawing of one Y-T sheet carries from step to step,
// and how its read-outs place samples and values (private to DlgZoom*.cpp).

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DlgZoom.h"

struct DlgZoom::SheetPass {
    platform::DrawContext& dc;
    CTreeData& sheet;
    CAnalyseDoc& doc;
    AnalyseDisplayRange range;  // the view's shown range
    TracePlace place;           // the traces' place on the graph
    int labelHeight = 10;
    int channels = 0;           // channels drawn
    int drawn = 0;              // channels drawn so far
    bool settingsDue = false;   // a grid step was changed while drawing the first channel
    AnalyseChannel channel{};   // the channel being drawn
    platform::COLORREF colour = 0;
};

// Samples and values on the zoom window's graph.
class DlgZoom::Place : public ReadoutPlace {
public:
    Place(const ZoomMath::ZoomMapping& map, double high, double low) : m_map(map), m_high(high), m_low(low) {}
    int X(int64_t sample) const override { return m_map.SampleX(sample); }
    int Y(int status, double value) const override
    {
        if (status == 2)
            return m_map.graph.bottom;
        if (status != 0)
            return m_map.graph.top;
        return m_map.Place().ValueY(value, m_low, m_high);
    }
    bool OnlyInside() const override { return true; }

private:
    const ZoomMath::ZoomMapping& m_map;
    double m_high;
    double m_low;
};
