#include "app/shell/MessageLine.h"

#include "platform/ui/DrawContext.h"

#include <QString>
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
    // the end of a message, such as its progress count, is not cut off.
    // A shorter one gives the room back to the toolbar's buttons. The line
    // never widens the window: a message longer than the window leaves
    // room for the toolbar's handles and ends in an ellipsis, and its tip
    // shows it whole.
    const int textWidth = dc.GetTextExtent(m_text).cx + 2 * kTextMargin;
    int needed = std::max(textWidth, m_baseWidth);
    QWidget* line = Widget();
    if (line && line->window() != line)
        needed = std::min(needed, std::max(m_baseWidth, line->window()->width() - kRoomForTheToolbars));
    if (line && (needed > line->width() || (m_baseWidth > 0 && needed < line->width()))) {
        line->setFixedWidth(needed);
        Invalidate(false);
    }
    const bool cut = line && textWidth > line->width();
    if (line) {
        const QString tip = cut ? QString::fromStdString(m_text) : QString();
        if (line->toolTip() != tip)
            line->setToolTip(tip);
    }
    dc.FillSolidRect(rc, m_back);
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(0x00000000);
    rc.left += kTextMargin - 1;
    rc.right -= kTextMargin - 1;
    dc.DrawText(m_text, rc,
                platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX |
                    (cut ? platform::DT_END_ELLIPSIS : 0));
}
