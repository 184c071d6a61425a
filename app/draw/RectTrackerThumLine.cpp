/*
 * Draws a value as a vertical line on a strip and converts a dragged line back into that value.
 * DrawLine must run first, because AdjustRect uses the total, the strip and the pointer it stored;
 * the pointed-to value must still exist then.
 */
#include "app/draw/RectTrackerThumLine.h"

#include "platform/ui/DrawContext.h"

#include <algorithm>

using platform::Rect;

void CRectTrackerThumLine::DrawLine(int32_t total, int32_t* position, const Rect& strip, platform::DrawContext& dc,
                                    int penWidth)
{
    if (total <= 0 || !position)
        return;
    m_nTotal = total;
    m_pPosition = position;
    m_rcStrip = strip;
    const int32_t x = static_cast<int32_t>(int64_t(*position) * strip.Width() / total) + strip.left;
    m_rect = Rect{x, strip.top, x, strip.bottom};
    m_nHandleSize = 6;
    m_nStyle = solidLine | resizeOutside;
    const int width = dc.IsPrinting() ? std::max(1, penWidth) : 1;
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, width, 0x000000});
    dc.MoveTo(x, strip.top);
    dc.LineTo(x, strip.bottom);
    dc.SelectPen(old);
}

void CRectTrackerThumLine::AdjustRect(int handle, Rect* rect)
{
    if (!rect)
        return;
    const Rect s = m_rcStrip;
    // Only the left handles follow the left edge; the rest, a move included, follow the right.
    // Both edges then collapse onto x, so the rectangle stays a line.
    const bool leftEdge = handle == hitLeft || handle == hitTopLeft || handle == hitBottomLeft;
    int32_t x = leftEdge ? rect->left : rect->right;
    if (s.Width() > 0)
        x = std::clamp(x, s.left, s.right);
    *rect = Rect{x, s.top, x, s.bottom};
    // 50 pixels into a 200-pixel strip with a total of 1000 gives 250.
    if (s.Width() > 0 && m_pPosition)
        *m_pPosition = static_cast<int32_t>(int64_t(x - s.left) * m_nTotal / s.Width());
}
