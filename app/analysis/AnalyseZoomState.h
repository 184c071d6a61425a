#pragma once
// What the analysis view knows of its zoom window: which Y-T sheet is zoomed
// and which part of its graph the window shows, in sheet units (0 at the
// graph's left or top edge, 512 at its right or bottom edge). The zoom window
// writes it at every repaint so that the view can mark the zoomed part;
// closing the window clears it.

#include <cstdint>

class CTreeData;

struct AnalyseZoomState {
    static constexpr int64_t kUnits = 512;

    int shown = 0;              // 1 while the zoom window shows its part
    CTreeData* target = nullptr; // the zoomed Y-T sheet
    int channel = 0;            // its channel shown (from 1 among its children); 0 all
    double hZoom = 1.0;
    double vZoom = 1.0;
    int64_t hStart = 0;
    int64_t hEnd = kUnits;
    int64_t vStart = 0;
    int64_t vEnd = kUnits;
    int dragState = 0;          // the view's zoom drag; the window's button release ends it
    int selectedChannel = 0;    // the view's selected channel (from 1), handed back on release
};
