#pragma once
// CRectTrackerDataArea: picks the first or second cursor or the position
// line of an analysis window's data area under the mouse, then drags what
// it picked. Positions are 64-bit sample indexes of the shown range.

#include "platform/ui/RectTracker.h"

#include <cstdint>

// The part of a view's range record that the data area shows and edits.
struct DataAreaRange {
    int64_t start = 0;   // first shown sample
    int64_t end = 0;     // last shown sample
    int64_t current = 0; // position line
    int64_t cursor1 = 0;
    int64_t cursor2 = 0;
    bool showCursors = false;
};

class CRectTrackerDataArea : public platform::RectTracker {
public:
    enum Pick : int32_t { kNone = 0, kCursor1 = 1, kCursor2 = 2, kPosition = 3 };
    static constexpr int kPickDistance = 8;

    // What lies under mouse in area (kNone for an empty range or nothing near).
    int Setup(const platform::Rect& area, DataAreaRange* range, platform::Point mouse);
    // The same, keeping the answer as the active pick and clearing the style.
    int SetupPick(const platform::Rect& area, DataAreaRange* range, platform::Point mouse);
    // Moves the picked item to mouse x; 1 when a value moved.
    int Track(int32_t x);
    // The rubber band's right edge is the mouse.
    void AdjustRect(int handle, platform::Rect* rect) override;

    int32_t m_nPick = kNone;
    platform::Rect m_rcArea;
    DataAreaRange* m_pRange = nullptr;
    int32_t m_xCursor1 = 0, m_xCursor2 = 0, m_xPosition = 0; // pixels from the area's left at pick time
    int32_t m_xLast = -1;
};
