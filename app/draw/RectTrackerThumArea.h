#pragma once
// CRectTrackerThumArea: the shown range in an analysis window's thumbnail
// strip. Drawing places it over start..end of total; dragging its edges
// writes the new start and end back into the values it was given.

#include "platform/ui/RectTracker.h"

#include <cstdint>

class CRectTrackerThumArea : public platform::RectTracker {
public:
    // Places and draws the range start..end of total over strip: a translucent
    // band on screen, frameWidth + 1 black rings on paper. Nothing for total <= 0.
    void DrawArea(int32_t total, int32_t* start, int32_t* end, const platform::Rect& strip,
                  platform::DrawContext& dc, int frameWidth);
    // Keeps the edges on the strip and writes start and end from them.
    void AdjustRect(int handle, platform::Rect* rect) override;

    int32_t m_nTotal = 0;
    int32_t* m_pStart = nullptr;
    int32_t* m_pEnd = nullptr;
    platform::Rect m_rcStrip;
};
