/*
 * Shows a range as a band on a strip and turns drags of that band back into range values. DrawArea
 * comes first: it stores the strip, the total and the two pointers, and places the band in m_rect.
 * AdjustRect then limits a proposed rectangle to the strip and writes through those pointers, so
 * both values must still exist during a drag.
 */
#include "app/draw/RectTrackerThumArea.h"

#include "app/draw/DrawPrimitives.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <utility>

using platform::Rect;

namespace {
int32_t ToStrip(int64_t value, int64_t width, int64_t total) { return static_cast<int32_t>(value * width / total); }
} // namespace

void CRectTrackerThumArea::DrawArea(int32_t total, int32_t* start, int32_t* end, const Rect& strip,
                                    platform::DrawContext& dc, int frameWidth)
{
    if (total <= 0 || !start || !end)
        return;
    m_nTotal = total;
    m_pStart = start;
    m_pEnd = end;
    m_rcStrip = strip;
    const int64_t width = strip.Width();
    // The extra pixel keeps the band visible when start equals end: 100 to 300 of 1000 on a
    // 200-pixel strip covers offsets 20 up to, but not including, 61.
    m_rect = Rect{ToStrip(*start, width, total) + strip.left, strip.top, ToStrip(*end, width, total) + strip.left + 1,
                  strip.bottom};
    if (dc.IsPrinting()) {
        DrawFrame3d(frameWidth, dc, m_rect, 0x000000, 0x000000);
    } else {
        FillRectAlpha(dc, m_rect, 0xEFEFF0, 50);
        dc.Draw3dRect(m_rect, 0xFFFFFF, 0x000000);
    }
    m_nHandleSize = 8;
    m_nStyle = solidLine | resizeOutside;
}

void CRectTrackerThumArea::AdjustRect(int handle, Rect* rect)
{
    if (!rect)
        return;
    Rect r = *rect;
    const Rect s = m_rcStrip;
    if (handle == hitMiddle) {
        // A moved range keeps its width and stays on the strip.
        const int32_t w = std::min(r.Width(), s.Width());
        // Capping w at the strip's width keeps the clamp's lower bound from passing its upper one.
        r.left = std::clamp(r.left, s.left, s.right - w);
        r.right = r.left + w;
    } else {
        if (handle == hitTopRight || handle == hitBottomRight || handle == hitRight)
            r.right = std::min(r.right, s.right);
        if (handle == hitTopLeft || handle == hitBottomLeft || handle == hitLeft)
            r.left = std::max(r.left, s.left);
    }
    r.top = s.top;
    r.bottom = s.bottom;
    // An edge dragged past its opposite swaps with it here.
    r.Normalize();
    *rect = r;
    const int64_t width = s.Width();
    if (width <= 0 || !m_pStart || !m_pEnd)
        return;
    int32_t start = static_cast<int32_t>(int64_t(r.left - s.left) * m_nTotal / width);
    int32_t end = static_cast<int32_t>(int64_t(r.right - s.left) * m_nTotal / width);
    if (start > end)
        std::swap(start, end);
    *m_pStart = start;
    *m_pEnd = end;
}
