/*
 * Draws lines, dots, filled areas and placed text on a drawing context, without keeping any state
 * of its own. Text placement runs in two steps: an alignment is turned into context flags and a
 * point, then the box is computed from the measured text and the text is drawn with the same
 * flags. Measuring alone and drawing share these steps, so they agree as long as the same font is
 * selected. Pens, brushes and alignment changed on the way are put back before returning.
 */
#include "graph/Graphics.h"

#include <algorithm>

#include "platform/ui/DrawContext.h"

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;

CGraphics::~CGraphics() = default;

void CGraphics::DrawRect(DrawContext& dc, const Rect& rc, COLORREF colour, int width)
{
    // LineTo moves the current point to its end, so the four sides chain and the last one closes
    // the outline. The caller's pen goes back in afterwards.
    const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, width, colour});
    dc.MoveTo(rc.left, rc.top);
    dc.LineTo(rc.right, rc.top);
    dc.LineTo(rc.right, rc.bottom);
    dc.LineTo(rc.left, rc.bottom);
    dc.LineTo(rc.left, rc.top);
    dc.SelectPen(old);
}

void CGraphics::DrawLine(DrawContext& dc, int x1, int y1, int x2, int y2, const platform::Pen& pen)
{
    const platform::Pen old = dc.SelectPen(pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(old);
}

void CGraphics::DrawPoint(DrawContext& dc, int y, int x, COLORREF colour, int size)
{
    // The half size is an integer: size 6 gives 3, so the ellipse's box runs from x - 3 to x + 3.
    // Pen and brush share the colour, so that the outline does not stand out from the filling.
    const int s = size / 2;
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, colour});
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::SolidOf(colour));
    dc.Ellipse(x - s, y - s, x + s, y + s);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

int CGraphics::GetFontSize(const platform::Font& font) { return font.height; }

int CGraphics::GetFontSizeH(DrawContext& dc)
{
    const platform::TextMetrics tm = dc.GetTextMetrics();
    return tm.height + tm.externalLeading;
}

int CGraphics::GetFontSizeW(DrawContext& dc) { return dc.GetTextMetrics().aveCharWidth; }

platform::Size CGraphics::GetDrawTextSize(DrawContext& dc, std::string_view text) { return dc.GetTextExtent(text); }

int CGraphics::CharCount(std::string_view text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a three-byte character
    // such as 軸 counts once, by its lead byte.
    return int(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

namespace {

// The box of a text drawn at (x, y) with the context's alignment flags.
Rect BoxAt(DrawContext& dc, int x, int y, std::string_view text, uint32_t align)
{
    const platform::Size ext = dc.GetTextExtent(text);
    int left = x;
    // In GDI's values TA_CENTER (6) contains the bit of TA_RIGHT (2), so masking with TA_CENTER
    // separates left, right and centre in one step.
    switch (align & platform::TA_CENTER) {
    case platform::TA_RIGHT: left = x - ext.cx; break;
    case platform::TA_CENTER: left = x - ext.cx / 2; break;
    default: break;
    }
    const int top = (align & platform::TA_BOTTOM) ? y - ext.cy : y;
    return Rect{left, top, left + ext.cx, top + ext.cy};
}

Rect Out(DrawContext& dc, int x, int y, std::string_view text, uint32_t align)
{
    // The alignment is set for this one text only and then put back, since DrawTextA without an
    // alignment relies on whatever the context holds.
    const uint32_t old = dc.SetTextAlign(align);
    const Rect box = BoxAt(dc, x, y, text, align);
    dc.TextOut(x, y, text);
    dc.SetTextAlign(old);
    return box;
}

// The context's alignment and the point after the moves of one placement.
struct Placement {
    uint32_t align;
    int x;
    int y;
};

Placement Place(DrawContext& dc, int y, int x, std::string_view text, eAlign align)
{
    using namespace platform;
    // The middle placements need the text's size, so the font to draw with must already be
    // selected. For a 15 wide text at x 100, ALIGN_LEFT_MIDDLE moves the point to 107, and
    // centring takes the same 7 off again, so the text starts at 100.
    const Size ext = dc.GetTextExtent(text);
    switch (align) {
    case ALIGN_CENTER: return {TA_CENTER | TA_TOP, x, y};
    case ALIGN_RIGHT: return {TA_RIGHT | TA_TOP, x, y};
    // Centred on a point moved half a text right: left-aligned, mid-height.
    case ALIGN_LEFT_MIDDLE: return {TA_CENTER | TA_TOP, x + ext.cx / 2, y - ext.cy / 2};
    // The flags used here offer no vertical centring, so the point is raised by half the height: a
    // text 13 high at y 100 starts at 94.
    case ALIGN_CENTER_MIDDLE: return {TA_CENTER | TA_TOP, x, y - ext.cy / 2};
    case ALIGN_RIGHT_MIDDLE: return {TA_CENTER | TA_TOP, x - ext.cx / 2, y - ext.cy / 2};
    case ALIGN_BOTTOM: return {TA_LEFT | TA_BOTTOM, x, y};
    case ALIGN_BOTTOM_CENTER: return {TA_CENTER | TA_BOTTOM, x, y};
    case ALIGN_BOTTOM_RIGHT: return {TA_RIGHT | TA_BOTTOM, x, y};
    default: return {TA_LEFT | TA_TOP, x, y};
    }
}

} // namespace

Rect CGraphics::DrawTextA(DrawContext& dc, int y, int x, std::string_view text)
{
    const Rect box = BoxAt(dc, x, y, text, dc.GetTextAlign());
    dc.TextOut(x, y, text);
    return box;
}

Rect CGraphics::DrawTextA(DrawContext& dc, int y, int x, std::string_view text, int line)
{
    return DrawTextA(dc, y + line * GetFontSizeH(dc), x, text);
}

Rect CGraphics::DrawTextA(DrawContext& dc, int y, int x, std::string_view text, eAlign align)
{
    // Centring here is an estimate: 10 characters of average width 7 move x left by 35, whatever
    // the text really measures. The returned box still uses the measured width.
    if (align == ALIGN_CENTER)
        x -= CharCount(text) * GetFontSizeW(dc) / 2;
    else if (align == ALIGN_BOTTOM)
        y -= dc.GetTextExtent(text).cy;
    return Out(dc, x, y, text, platform::TA_LEFT | platform::TA_TOP);
}

Rect CGraphics::DrawTextA(DrawContext& dc, int y, int x, std::string_view text, const Rect& bounds, eAlign align,
                          eAlign overflow)
{
    using namespace platform;
    auto flags = [](eAlign a) -> uint32_t {
        switch (a) {
        case ALIGN_CENTER: return TA_CENTER | TA_TOP;
        case ALIGN_BOTTOM: return TA_LEFT | TA_BOTTOM;
        case ALIGN_BOTTOM_RIGHT: return TA_RIGHT | TA_BOTTOM;
        default: return TA_LEFT | TA_TOP;
        }
    };
    // Only the right edge of bounds is looked at. A centred text 30 wide at x 90 ends at 105, so
    // with bounds.right 100 it takes the overflow alignment; ending exactly at 100 would keep
    // align.
    const int width = dc.GetTextExtent(text).cx;
    const int rightEnd = align == ALIGN_CENTER ? x + width / 2 : x + width;
    const uint32_t chosen = rightEnd > bounds.right ? flags(overflow) : flags(align);
    return Out(dc, x, y, text, chosen);
}

Rect CGraphics::TextBox(DrawContext& dc, int y, int x, std::string_view text, eAlign align)
{
    const Placement p = Place(dc, y, x, text, align);
    return BoxAt(dc, p.x, p.y, text, p.align);
}

Rect CGraphics::DrawTextAlign(DrawContext& dc, int y, int x, std::string_view text, eAlign align)
{
    const Placement p = Place(dc, y, x, text, align);
    return Out(dc, p.x, p.y, text, p.align);
}

Rect CGraphics::DrawTextInside(DrawContext& dc, int y, int x, std::string_view text, eAlign align,
                               const Rect& bounds)
{
    Rect box = TextBox(dc, y, x, text, align);
    // The size is checked before any move, because a box larger than bounds cannot be shifted
    // inside. This also lets the code below correct one side per direction without pushing the
    // other side out.
    if (box.Width() > bounds.Width() || box.Height() > bounds.Height() || text.empty())
        return Rect{};
    int dx = 0, dy = 0;
    // With bounds from 0 to 100, a box from 90 to 120 gets dx = -20 and ends up at 80 to 100.
    if (box.left < bounds.left)
        dx = bounds.left - box.left;
    else if (box.right > bounds.right)
        dx = bounds.right - box.right;
    if (box.top < bounds.top)
        dy = bounds.top - box.top;
    else if (box.bottom > bounds.bottom)
        dy = bounds.bottom - box.bottom;
    box.Offset(dx, dy);
    // The box already holds the final top-left corner, so the original alignment must not be
    // applied a second time.
    return Out(dc, box.left, box.top, text, platform::TA_LEFT | platform::TA_TOP);
}

int CGraphics::BlendAlpha(int transparency)
{
    // Multiplying before dividing keeps the precision: 30 percent gives 70 * 255 / 100 = 178.
    // Values outside 0..100 are clamped, so 120 gives 0 instead of -51, and the result fits the
    // byte that FillBlendRect passes on.
    const long alpha = (100L - transparency) * 255 / 100;
    return int(std::clamp(alpha, 0L, 255L));
}

void CGraphics::FillBlendRect(DrawContext& dc, const Rect& rc, COLORREF colour, int transparency)
{
    if (transparency == 0) {
        dc.FillSolidRect(rc, colour);
        return;
    }
    dc.FillAlpha(rc, colour, uint8_t(BlendAlpha(transparency)));
}

COLORREF CGraphics::PCol(bool printing, COLORREF colour, int printFlag)
{
    // The top byte is dropped first, so that the comparisons with black and white see the colour
    // alone; the result never carries it either.
    colour &= 0xFFFFFF;
    if (!printing && printFlag != 1)
        return colour;
    if (colour == 0)
        return 0xFFFFFF;
    if (colour == 0xFFFFFF)
        return 0;
    // Each channel is scaled by itself, 255 to 170 and 100 to 66. Black and white are handled
    // above because scaling would leave black as it is and turn white grey.
    return platform::RGB(platform::GetRValue(colour) * 2 / 3, platform::GetGValue(colour) * 2 / 3,
                         platform::GetBValue(colour) * 2 / 3);
}

COLORREF CGraphics::PCol(const DrawContext& dc, COLORREF colour, int printFlag)
{
    return PCol(dc.IsPrinting(), colour, printFlag);
}
