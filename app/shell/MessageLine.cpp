#include "app/shell/MessageLine.h"

#include "platform/ui/DrawContext.h"

#include <QWidget>

#include <algorithm>

MessageLine::MessageLine()
{
    SetBackgroundColor(platform::COLOR_BTNFACE_VALUE);
}

void MessageLine::ShowMessage(std::string_view text, platform::COLORREF back)
{
    m_text.assign(text);
    m_back = back & 0x00FFFFFF;
    Invalidate(false);
    UpdateWindow();
}

bool MessageLine::OnEraseBackground(platform::DrawContext& dc)
{
    dc.FillSolidRect(GetClientRect(), platform::COLOR_BTNFACE_VALUE);
    return true;
}

void MessageLine::OnPaint(platform::DrawContext& dc)
{
    platform::Rect rc = GetClientRect();
    rc.left += 1;
    rc.top += 1;
    rc.right -= 1;
    rc.bottom -= 1;
    // A message longer than the line widens it (the toolbar makes room):
    // the end of a message, such as its progress count, is never cut off.
    // A shorter one gives the room back to the toolbar's buttons.
    const int needed = std::max(dc.GetTextExtent(m_text).cx + 2 * kTextMargin, m_baseWidth);
    if (QWidget* line = Widget(); line && (needed > line->width() || (m_baseWidth > 0 && needed < line->width()))) {
        line->setFixedWidth(needed);
        Invalidate(false);
    }
    dc.FillSolidRect(rc, m_back);
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(0x00000000);
    dc.DrawText(m_text, rc, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
}
