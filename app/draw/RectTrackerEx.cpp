#include "app/draw/RectTrackerEx.h"

#include <algorithm>

using platform::Rect;

namespace {

// Shifts [lo, hi) along one axis so that it lies inside [min, max) keeping its length.
void ShiftInside(int32_t& lo, int32_t& hi, int32_t min, int32_t max)
{
    if (hi > max) {
        lo -= hi - max;
        hi = max;
    }
    if (lo < min) {
        hi += min - lo;
        lo = min;
    }
}

// Clamps the moved edges of [lo, hi) to [min, max]; a moved edge that would
// leave less than minSize is set back to keep it.
void ClampAxis(bool movesLo, bool movesHi, int32_t& lo, int32_t& hi, int32_t min, int32_t max, int32_t minSize)
{
    if (movesLo) {
        lo = std::max(lo, min);
        if (hi - lo < minSize)
            lo = hi - minSize;
    }
    if (movesHi) {
        hi = std::min(hi, max);
        if (hi - lo < minSize)
            hi = lo + minSize;
    }
}

} // namespace

void CRectTrackerEx::SetUpHandles()
{
    m_nHandleSize = 6;
    m_nStyle = (m_nMode == kModeLine || m_nMode == kModeHorizontal) ? resizeOutside : resizeInside;
}

void CRectTrackerEx::DrawTracker(platform::DrawContext& dc)
{
    SetUpHandles();
    Draw(dc);
}

unsigned CRectTrackerEx::GetHandleMask() const
{
    switch (m_nMode) {
    case kModeLine: return 0x05;
    case kModeHorizontal: return 0xA0;
    case kModeCorners: return 0x0F;
    case kModeMoveOnly: return 0;
    default: return 0xFF;
    }
}

void CRectTrackerEx::AdjustRect(int handle, Rect* rect)
{
    m_nHandle = handle;
    if (!rect)
        return;
    Rect r = *rect;
    r.Normalize();
    const Rect b = m_rcBound;
    if (!b.IsEmpty()) {
        if (handle == hitMiddle) {
            ShiftInside(r.left, r.right, b.left, b.right);
            ShiftInside(r.top, r.bottom, b.top, b.bottom);
        } else if (m_nMode == kModeLine) {
            // A line's corners are its end points: each stays inside.
            if (handle == hitTopLeft) {
                r.left = std::clamp(r.left, b.left, b.right);
                r.top = std::clamp(r.top, b.top, b.bottom);
            } else {
                r.right = std::clamp(r.right, b.left, b.right);
                r.bottom = std::clamp(r.bottom, b.top, b.bottom);
            }
        } else {
            using T = CRectTrackerEx;
            const bool left = handle == T::hitTopLeft || handle == T::hitBottomLeft || handle == T::hitLeft;
            const bool right = handle == T::hitTopRight || handle == T::hitBottomRight || handle == T::hitRight;
            const bool top = handle == T::hitTopLeft || handle == T::hitTopRight || handle == T::hitTop;
            const bool bottom = handle == T::hitBottomLeft || handle == T::hitBottomRight || handle == T::hitBottom;
            ClampAxis(left, right, r.left, r.right, b.left, b.right, m_sizeMin.cx);
            ClampAxis(top, bottom, r.top, r.bottom, b.top, b.bottom, m_sizeMin.cy);
        }
    }
    r.Normalize();
    *rect = r;
}
