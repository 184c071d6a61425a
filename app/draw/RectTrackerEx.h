#pragma once
// CRectTrackerEx: the tracker of a window's objects (sheets, pictures,
// comments, lines) in layout design mode. Its mode restricts the handles
// (a line has only its two end corners) and every proposed rectangle stays
// inside the owner's bounding rectangle.

#include "platform/ui/RectTracker.h"

#include <cstdint>

class CRectTrackerEx : public platform::RectTracker {
public:
    // Modes (m_nMode); any other value offers every handle.
    static constexpr int32_t kModeLine = 1;
    static constexpr int32_t kModeHorizontal = 2;
    static constexpr int32_t kModeCorners = 3;
    static constexpr int32_t kModeMoveOnly = 5;

    // Handle size 6, handles outside for lines and horizontal-only objects, then the frame.
    void DrawTracker(platform::DrawContext& dc);
    // The handle size and style DrawTracker draws with, so that a press
    // finds the handles it sees.
    void SetUpHandles();
    // The handles the mode allows.
    unsigned GetHandleMask() const override;
    // Keeps the proposed rectangle inside m_rcBound (when set) and remembers the handle.
    void AdjustRect(int handle, platform::Rect* rect) override;

    int32_t m_nHandle = hitNothing; // the handle of the last adjustment
    int32_t m_nMode = 0;
    platform::Rect m_rcBound;       // the owner's client area; empty: no bounds
};
