#pragma once
// Inside the Graph library only: graph n of a display bound to the current
// wave and axes of the analysis channel its display channel shows, for the
// length of one operation. When any of display channel, its record, the
// analysis object, the analysis channel or the graph is missing, nothing is
// bound and the operation gives its neutral result.

#include "analysis/AnalysisDevice.h"
#include "graph/DisplayChannel.h"
#include "graph/DisplayDevice.h"
#include "graph/GraphArea.h"
#include "graph/GraphicsGraphWave.h"

class CDisplayDevice::BoundGraph {
public:
    BoundGraph(CDisplayDevice& display, int n) : m_display(display), m_n(n)
    {
        CDisplayChannel* channel = display.GetChannel(n);
        CGraphicsGraphWave* graph = display.m_canvas.GetGraph(n);
        if (!channel || !graph || !display.m_analysis)
            return;
        inf = channel->GetChannelInfo();
        ana = display.m_analysis->GetChannelInfo(inf->GetDataChannel());
        wave = display.m_analysis->GetWaveData(inf->GetDataChannel());
        if (!ana || !wave)
            return;
        this->graph = graph;
        m_previous = graph->GetWave();
        graph->SetWave(wave);
        display.SetDispScaleModeX(inf, graph);
        display.SetDispScaleModeY(ana, inf, graph);
    }
    ~BoundGraph()
    {
        if (graph)
            graph->SetWave(m_previous); // an operation inside another leaves the outer binding

    }
    BoundGraph(const BoundGraph&) = delete;
    BoundGraph& operator=(const BoundGraph&) = delete;

    explicit operator bool() const { return graph != nullptr; }
    // The band graph n was last laid out in.
    platform::Rect Band() const
    {
        platform::Rect band;
        m_display.GetChannelRect(m_n, band);
        return band;
    }
    // Plot and range of graph n in its band.
    CGraphArea Area() const { return graph->GetGraphArea(Band()); }

    CGraphicsGraphWave* graph = nullptr;
    CWave* wave = nullptr;
    DISP_SPECT_CHANNEL_INF* inf = nullptr;
    const ANA_CHANNEL_INF* ana = nullptr;

private:
    CDisplayDevice& m_display;
    int m_n;
    CWave* m_previous = nullptr;
};
