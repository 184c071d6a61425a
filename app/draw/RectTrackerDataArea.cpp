/*
 * Maps samples linearly to pixel columns to find what the mouse is near, then maps later mouse
 * columns back to samples. SetupPick comes before Track, since it stores the area, range and pick
 * that Track relies on. Track writes straight into the caller's DataAreaRange, which must
 * therefore outlive the drag.
 */
#include "app/draw/RectTrackerDataArea.h"

#include <algorithm>
#include <cstdlib>

using platform::Point;
using platform::Rect;

int CRectTrackerDataArea::Setup(const Rect& area, DataAreaRange* range, Point mouse)
{
    m_rcArea = area;
    m_pRange = range;
    if (!range)
        return kNone;
    const int64_t length = range->end - range->start;
    if (length <= 0)
        return kNone;
    // The last pixel column stands for end: with 101 pixels over samples 0 to 1000, sample 500
    // lies at pixel 50.
    const int64_t span = std::max<int64_t>(0, area.Width() - 1);
    auto pixel = [&](int64_t sample) { return static_cast<int32_t>((sample - range->start) * span / length); };
    m_xCursor1 = pixel(range->cursor1);
    m_xCursor2 = pixel(range->cursor2);
    m_xPosition = pixel(range->current);
    auto near = [&](int32_t x) { return std::abs(area.left + x - mouse.x) <= kPickDistance; };
    if (range->showCursors) {
        // When both cursors are within reach, cursor 1 wins right of the middle and cursor 2
        // elsewhere; either goes before the position line.
        const bool rightHalf = mouse.x - area.left > area.Width() / 2;
        const int first = rightHalf ? kCursor1 : kCursor2;
        const int second = rightHalf ? kCursor2 : kCursor1;
        for (int pick : {first, second})
            if (near(pick == kCursor1 ? m_xCursor1 : m_xCursor2))
                return pick;
    }
    return near(m_xPosition) ? kPosition : kNone;
}

int CRectTrackerDataArea::SetupPick(const Rect& area, DataAreaRange* range, Point mouse)
{
    m_nPick = Setup(area, range, mouse);
    m_nStyle = 0;
    m_xLast = -1;
    return m_nPick;
}

int CRectTrackerDataArea::Track(int32_t x)
{
    if (m_nPick == kNone || !m_pRange || x == m_xLast)
        return 0;
    m_xLast = x;
    DataAreaRange& r = *m_pRange;
    const int64_t length = r.end - r.start;
    const int64_t span = m_rcArea.Width() - 1;
    if (length <= 0 || span <= 0)
        return 0;
    const int64_t offset = length * (x - m_rcArea.left) / span;
    // A mouse outside the area pins the value to start or end.
    const int64_t sample = std::clamp(r.start + offset, r.start, r.end);
    int64_t& target = m_nPick == kCursor1 ? r.cursor1 : m_nPick == kCursor2 ? r.cursor2 : r.current;
    if (target == sample)
        return 0;
    target = sample;
    return 1;
}

void CRectTrackerDataArea::AdjustRect(int, Rect* rect)
{
    if (rect)
        Track(rect->right);
}
