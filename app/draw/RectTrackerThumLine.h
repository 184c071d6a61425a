#pragma once
// CRectTrackerThumLine: a position line in an analysis window's thumbnail
// strip. Drawing places it at position of total; dragging it writes the new
// position back into the value it was given.

#include "platform/ui/RectTracker.h"

#include <cstdint>

class CRectTrackerThumLine : public platform::RectTracker {
public:
    // A line has no width: no minimum size holds its edges apart.
    CRectTrackerThumLine() { m_sizeMin = platform::Size{0, 0}; }

    // Places and draws the line at position of total over strip: one pixel
    // on screen, penWidth on paper. Nothing for total <= 0.
    void DrawLine(int32_t total, int32_t* position, const platform::Rect& strip, platform::DrawContext& dc,
                  int penWidth);
    // The line follows the dragged edge, stays on the strip and writes the position.
    void AdjustRect(int handle, platform::Rect* rect) override;

    int32_t m_nTotal = 0;
    int32_t* m_pPosition = nullptr;
    platform::Rect m_rcStrip;
};
