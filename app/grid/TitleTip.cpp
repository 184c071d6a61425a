/*
 * Shows a cell's full text in an overlay window placed in screen coordinates. Nothing appears
 * until Create has succeeded; Show then measures the text, gives up if it fits, and otherwise
 * stores the text, font and colours that OnPaint draws. It also keeps the hover rectangle against
 * which OnParentMouseMove decides when to hide the tip.
 */
#include "app/grid/TitleTip.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using namespace platform;

namespace {

// COLORREF keeps red in the lowest byte: red FF, green FF and blue E1 make a pale yellow.
constexpr COLORREF kTooltipBackground = 0x00E1FFFF; // the desktop's tooltip colour

} // namespace

CTitleTip::CTitleTip() = default;
CTitleTip::~CTitleTip() { DestroyWindow(); }

bool CTitleTip::Create(Window* parent)
{
    if (m_created)
        return true;
    if (!parent || !Widget())
        return false;
    m_parent = parent;
    MakeOverlay();
    SetBackgroundColor(kTooltipBackground);
    m_created = true;
    return true;
}

bool CTitleTip::IsShown() const { return m_created && IsWindowVisible(); }

void CTitleTip::Show(const Rect& rect, std::string_view text, int32_t xOffset, const Rect* hover, const Font* font,
                     COLORREF textClr, COLORREF backClr)
{
    // A tip already on screen is not replaced: it has to be hidden before another text can be
    // shown.
    if (!m_created || IsShown() || text.empty() || !m_parent)
        return;
    const Rect h = hover ? *hover : rect;
    const Point hoverTl = m_parent->ClientToScreen(h.TopLeft());
    m_hoverRect = Rect{hoverTl.x, hoverTl.y, hoverTl.x + h.Width() + 1, hoverTl.y + h.Height() + 1};
    const Point tl = m_parent->ClientToScreen(rect.TopLeft());
    // The window starts one pixel up and left because OnPaint draws at (1, 1); the text so lands
    // exactly on the cell's own text position.
    Rect display{tl.x + xOffset - 1, tl.y - 1, tl.x + rect.Width() + 1, tl.y + rect.Height() + 1};
    m_font = font ? *font : GetMessageFont();
    DrawContext measure;
    measure.SelectFont(m_font);
    const Size extent = measure.GetTextExtent(text);
    // In a cell 70 wide with offset 4, a text of 66 pixels fits and one of 67 brings up the tip.
    if (extent.cx + xOffset <= rect.Width())
        return; // the whole text is in the cell already
    display.right = display.left + extent.cx + 3;
    m_text = std::string(text);
    m_textClr = textClr;
    m_backClr = backClr;
    SetBackgroundColor(backClr == CLR_DEFAULT ? kTooltipBackground : backClr);
    MoveWindow(display);
    ShowWindow(true);
    Invalidate();
}

void CTitleTip::Hide()
{
    if (!m_created || !IsWindowVisible())
        return;
    if (HasCapture())
        ReleaseCapture();
    ShowWindow(false);
}

void CTitleTip::DestroyWindow()
{
    m_created = false;
    Window::DestroyWindow();
}

void CTitleTip::OnParentMouseMove(Point pt)
{
    if (!IsShown() || !m_parent)
        return;
    if (!m_hoverRect.Contains(m_parent->ClientToScreen(pt)))
        Hide();
}

void CTitleTip::OnPaint(DrawContext& dc)
{
    dc.SelectFont(m_font);
    dc.SetBkMode(TRANSPARENT);
    // The default marker is tested before the mask, which would strip its top byte and turn it
    // into an ordinary colour.
    dc.SetTextColor(m_textClr == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_textClr & 0xFFFFFF);
    dc.TextOut(1, 1, m_text);
}
