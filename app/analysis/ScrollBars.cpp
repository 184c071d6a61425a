/*
 * Turns presses, held buttons and drags into a clamped scroll position, and the position back into
 * thumb pixels. Press records the pressed part, Step repeats it while the button is held, and
 * OnButtonUp clears it; Drag moves the thumb only after Press has caught it. During a drag the
 * thumb's pixels lead and the position follows; otherwise Layout derives the thumb from the
 * position. Hit tests use the rectangles left by the last layout, so a bar needs its rectangle
 * before it can be pressed.
 */
#include "app/analysis/ScrollBars.h"

#include "app/draw/DrawPrimitives.h"
#include "app/shell/GlblSysData.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

using platform::DrawContext;
using platform::Point;
using platform::Rect;

namespace {

// Asked by Press and Step; Drag has no test of its own, as only Press can start a drag.
bool InDesignMode() { return SysData().IsDesignMode() != 0; }

} // namespace

// ---- geometry ---------------------------------------------------------------------------

float ViewScrollBar::ThumbLength() const
{
    const int extent = Hi() - Lo();
    const int track = std::max(0, extent - 2 * kArrow);
    // A page of the whole range or more (or nothing to scroll) fills the track.
    const double share = m_range > 0 ? double(m_page) / double(m_range) : 1.0;
    // The share is taken of the whole bar, arrows included, and then capped to the track: on a
    // 200-pixel bar a page of 50 in a range of 100 gives 100, while a page of 100 gives 200, cut
    // to 160.
    const float length = float(std::min(share, 1.0) * extent);
    return std::min(std::max(length, kMinThumb), std::max(float(track), kMinThumb));
}

double ViewScrollBar::Scale() const
{
    if (m_range <= 0)
        return 0.0;
    // Pixels per position, with the margin taken off but not the arrows: 200 pixels, margin 40 and
    // range 1000 give 0.16, so position 500 puts the thumb 80 pixels past the first arrow.
    return double(Hi() - m_margin - Lo()) / double(m_range);
}

void ViewScrollBar::SetThumbAlong(int start, int end)
{
    if (m_vertical) {
        m_thumb.top = start;
        m_thumb.bottom = end;
    } else {
        m_thumb.left = start;
        m_thumb.right = end;
    }
}

// Also sets the thumb's extent across the bar, leaving its place along the bar to SetThumbAlong.
// In a horizontal bar taller than kArrow, the parts sit on the bottom edge.
void ViewScrollBar::PlaceArrows()
{
    const Rect& b = m_bar;
    if (m_vertical) {
        m_firstArrow = Rect{b.left, b.top, b.right, b.top + kArrow};
        m_secondArrow = Rect{b.left, b.bottom - kArrow, b.right, b.bottom};
        m_thumb.left = b.left + 2;
        m_thumb.right = b.right;
    } else {
        m_firstArrow = Rect{b.left, b.bottom - kArrow, b.left + kArrow, b.bottom};
        m_secondArrow = Rect{b.right - kArrow, b.bottom - kArrow, b.right, b.bottom};
        m_thumb.top = b.bottom - kArrow;
        m_thumb.bottom = b.bottom;
    }
}

void ViewScrollBar::Layout()
{
    PlaceArrows();
    const float length = ThumbLength();
    const int lo = Lo(), hi = Hi();
    int start = int(std::lround(lo + kArrow + double(m_position) * Scale()));
    int end = int(std::lround(start + length));
    // The far end is checked first and the near end last, so a thumb that fits neither way still
    // starts clear of the first arrow.
    if (end >= hi - kArrow) {
        end = hi - kArrow;
        start = int(std::lround(end - length));
    }
    if (start <= lo + kArrow) {
        start = lo + kArrow;
        end = int(std::lround(start + length));
    }
    SetThumbAlong(start, end);
}

void ViewScrollBar::Clamp()
{
    // LastPosition is range - 1 in ScrollBar64 and range - page in ScrollBar32. Either can be
    // negative, with an empty range or a page larger than the range; the inner max then pins the
    // position to 0 and keeps the limits of std::clamp in order.
    m_position = std::clamp<int64_t>(m_position, 0, std::max<int64_t>(0, LastPosition()));
}

void ViewScrollBar::Reset(const Rect& rect)
{
    // Must come before ThumbLength below, which measures m_bar. Page, range and margin are kept,
    // so the first thumb length still reflects them.
    m_bar = rect;
    m_position = 0;
    m_pressed = kNoPart;
    m_dragging = m_thumbPressed = m_firstPressed = m_secondPressed = 0;
    m_lastDelta = 0;
    m_repeatDelay = 0;
    m_settled = 0;
    m_mousePoint = m_dragOrigin = Point{};
    PlaceArrows();
    if (m_vertical)
        SetThumbAlong(rect.top + kArrow, int(std::lround(rect.top + kArrow + ThumbLength())));
    else
        SetThumbAlong(rect.left + kArrow + 2, int(std::lround(rect.left + kArrow + 2 + ThumbLength())));
}

void ViewScrollBar::SetCommonParams(int32_t page, int64_t range, int32_t margin)
{
    const bool changed = page != m_page || range != m_range || margin != m_margin;
    m_page = std::max(page, 0);
    m_range = std::max<int64_t>(range, 0);
    m_margin = margin;
    Clamp();
    // The thumb's length follows a new page or range.
    if (changed && !m_dragging) {
        m_settled = 0;
        Layout();
    }
}

void ViewScrollBar::MoveTo(int64_t position)
{
    m_position = position;
    Clamp();
    // A running drag owns the thumb; laying it out here would pull it from under the pointer.
    if (!m_dragging) {
        m_settled = 0;
        Layout();
    }
}

// ---- mouse ----------------------------------------------------------------------------------

int64_t ViewScrollBar::Press(int x, int y)
{
    if (InDesignMode())
        return m_position;
    m_mousePoint = Point{x, y};
    const Point p{x, y};
    const int along = Along(x, y);
    if (m_firstArrow.Contains(p)) {
        m_position -= 1;
        m_lastDelta = -1;
        m_repeatDelay = kRepeatDelay;
        m_pressed = kFirstArrow;
        m_firstPressed = 1;
    } else if (m_secondArrow.Contains(p)) {
        m_position += 1;
        m_lastDelta = 1;
        m_repeatDelay = kRepeatDelay;
        m_pressed = kSecondArrow;
        m_secondPressed = 1;
    } else if (m_thumb.Contains(p)) {
        m_dragging = 1;
        // Nothing scrolls yet: Drag moves the thumb by the pointer's distance from this point.
        m_dragOrigin = p;
        m_pressed = kThumb;
        m_thumbPressed = 1;
        m_lastDelta = 0;
    } else if (m_bar.Contains(p) && along < ThumbStart() && along >= Lo() + kArrow) {
        m_position -= m_page;
        m_lastDelta = -m_page;
        m_repeatDelay = kRepeatDelay;
        m_pressed = kTrackBefore;
    } else if (m_bar.Contains(p) && along >= ThumbEnd() && along < Hi() - kArrow) {
        m_position += m_page;
        m_lastDelta = m_page;
        m_repeatDelay = kRepeatDelay;
        m_pressed = kTrackAfter;
    } else {
        // Reached, for instance, beside the thumb, which begins 2 pixels in from the left edge of
        // a vertical bar.
        m_pressed = kNoPart;
        m_lastDelta = 0;
    }
    Clamp();
    m_settled = 0;
    if (!m_dragging)
        Layout();
    return m_position;
}

int64_t ViewScrollBar::Step()
{
    if (InDesignMode())
        return m_position;
    const bool held = m_buttonDown ? m_buttonDown() : platform::IsPrimaryMouseButtonDown();
    if (held) {
        // With kRepeatDelay at 5, five ticks only count down and the sixth makes the first repeat.
        if (m_repeatDelay > 0) {
            --m_repeatDelay;
        } else {
            const int along = Along(m_mousePoint.x, m_mousePoint.y);
            switch (m_pressed) {
            case kFirstArrow: m_position -= 1; break;
            case kSecondArrow: m_position += 1; break;
            case kTrackBefore:
            case kTrackAfter:
                // Page toward the pressed point until the thumb has reached it.
                if (along < ThumbStart() && along >= Lo() + kArrow)
                    m_position -= m_page;
                else if (along >= ThumbEnd() && along < Hi() - kArrow)
                    m_position += m_page;
                break;
            default: break;
            }
        }
    }
    Clamp();
    m_settled = 0;
    if (!m_dragging)
        Layout();
    return m_position;
}

int64_t ViewScrollBar::Drag(uint32_t flags, int x, int y)
{
    // A move without the button flag ends the drag even when no OnButtonUp has arrived.
    if ((flags & platform::MK_LBUTTON) == 0)
        m_dragging = 0;
    if (m_dragging) {
        const float length = ThumbLength();
        const int lo = Lo() + kArrow, hi = Hi() - kArrow;
        const int along = Along(x, y);
        const int origin = m_vertical ? m_dragOrigin.y : m_dragOrigin.x;
        const int start = ThumbStart() + (along - origin);
        const int end = int(std::lround(start + length));
        // How far the thumb really went; the drag origin advances by just that. If the pointer
        // goes 30 pixels but the thumb has room for 10, the pointer must come back 20 before the
        // thumb leaves the end.
        int moved = 0;
        if (start < lo) {
            moved = lo - ThumbStart();
            SetThumbAlong(lo, int(std::lround(lo + length)));
            m_position = 0;
        } else if (end > hi) {
            const int newStart = int(std::lround(hi - length));
            moved = newStart - ThumbStart();
            SetThumbAlong(newStart, hi);
            m_position = LastPosition();
        } else {
            moved = along - origin;
            SetThumbAlong(start, end);
            // The inverse of the layout: the thumb's start gives the position.
            const int64_t span = int64_t(Hi() - m_margin - Lo());
            // With 200 pixels, margin 40 and range 1000, a start 80 pixels past the arrow gives 80
            // * 1000 / 160 = 500. Multiplying first keeps the fraction that an early division
            // would drop.
            m_position = span > 0 ? int64_t(start - lo) * m_range / span : 0;
        }
        (m_vertical ? m_dragOrigin.y : m_dragOrigin.x) += moved;
    }
    Clamp();
    return m_position;
}

int ViewScrollBar::OnButtonUp()
{
    m_dragging = 0;
    m_thumbPressed = m_firstPressed = m_secondPressed = 0;
    m_mousePoint = Point{};
    m_repeatDelay = 0;
    if (m_pressed == kNoPart)
        return 0;
    m_pressed = kNoPart;
    // Keeps Draw from laying the thumb out again, which could shift it from the pixel where it was
    // dropped to the one its whole-number position maps to. A new press, position or range sets
    // this back to 0.
    m_settled = -1;
    return -1;
}

// ---- drawing ----------------------------------------------------------------------------------

void ViewScrollBar::DrawPart(DrawContext& dc, const Rect& r, bool pressed, int arrow) const
{
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0xFFFFFF});
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::SolidOf(kPartColour));
    dc.Rectangle(r);
    dc.SelectBrush(oldBrush);
    if (m_frameWidth > 1)
        DrawFrame3d(m_frameWidth, dc, r, 0x000000, 0x000000);
    else if (pressed)
        dc.Draw3dRect(r, 0x000000, 0xFFFFFF);
    else
        dc.Draw3dRect(r, 0xFFFFFF, 0x000000);
    if (arrow != 0) {
        // A chevron pointing toward its own end of the bar.
        const int w = r.Width(), h = r.Height();
        Point p[3];
        if (m_vertical) {
            // arrow is 1 toward the far end and -1 toward the near one: in a 20-pixel square the
            // tip lies at 13 and the base at 6, or the reverse.
            const int tip = arrow > 0 ? 2 * h / 3 : h / 3, base = arrow > 0 ? h / 3 : 2 * h / 3;
            p[0] = Point{r.left + w / 3, r.top + base};
            p[1] = Point{r.left + w / 2, r.top + tip};
            p[2] = Point{r.left + 2 * w / 3 + 1, r.top + base};
        } else {
            const int tip = arrow > 0 ? 2 * w / 3 : w / 3, base = arrow > 0 ? w / 3 : 2 * w / 3;
            p[0] = Point{r.left + base, r.top + h / 3};
            p[1] = Point{r.left + tip, r.top + h / 2};
            p[2] = Point{r.left + base, r.top + 2 * h / 3 + 1};
        }
        dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, 0xFFFFFF});
        dc.Polyline(p, 3);
    }
    dc.SelectPen(oldPen);
}

void ViewScrollBar::Draw(DrawContext& dc, const Rect& rect)
{
    m_bar = rect;
    const int length = m_vertical ? rect.Height() : rect.Width();
    const int thickness = m_vertical ? rect.Width() : rect.Height();
    if (length < kMinLength || thickness < kMinThickness)
        return;
    m_frameWidth = 1;
    if (m_vertical) {
        dc.FillSolidRect(Rect{rect.right - 18, rect.top, rect.right - 2, rect.bottom}, kTrackColour);
        const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, kTrackColour});
        const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::NullBrush());
        dc.Rectangle(rect);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    } else {
        dc.FillSolidRect(rect, kTrackColour);
    }
    // The arrows follow rect on each drawing that gets this far, even when a drag or a release
    // leaves the thumb's place along the bar alone.
    PlaceArrows();
    if (m_settled == 0 && !m_dragging)
        Layout();
    DrawPart(dc, m_thumb, m_thumbPressed != 0, 0);
    DrawPart(dc, m_firstArrow, m_firstPressed != 0, -1);
    DrawPart(dc, m_secondArrow, m_secondPressed != 0, 1);
}

// ---- the two bars ------------------------------------------------------------------------------

ScrollBar64::ScrollBar64() : ViewScrollBar(true) {}

ScrollBar64& ScrollBar64::Create(const Rect& rect)
{
    Reset(rect);
    return *this;
}

void ScrollBar64::SetParams(int32_t page, int32_t, int64_t range, int32_t margin, int32_t)
{
    SetCommonParams(page, range, margin);
}

ScrollBar32::ScrollBar32() : ViewScrollBar(false) {}

ScrollBar32& ScrollBar32::Create(const Rect& rect)
{
    Reset(rect);
    return *this;
}

// The range widens to the shared 64-bit one. Positions stop at range - page, so a page of 20 in a
// range of 100 ends at 80, and narrowing them back to 32 bits loses nothing.
void ScrollBar32::SetParams(int32_t page, int32_t range, int32_t margin) { SetCommonParams(page, range, margin); }
