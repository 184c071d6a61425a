/*
 * Draws a text label in chosen colours and fits its size to its text. Create adds a control and
 * goes on to AutoLoad, which attaches this object to it. Text, format and colours are kept here
 * and feed DrawItem, while SetText also hands the text to the dialog's control once attached.
 */
#include "framework/dialogs/StaticEx.h"

#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using platform::Rect;

CStaticEx::CStaticEx() : m_backColor(platform::GetSysColor(platform::COLOR_BTNFACE)) {}

bool CStaticEx::Create(platform::Dialog& dialog, const Rect& rc, int id)
{
    if (!dialog.AddControl(id, platform::ControlKind::Static))
        return false;
    dialog.MoveControl(id, rc);
    return AutoLoad(id, dialog);
}

bool CStaticEx::AutoLoad(int id, platform::Dialog& dialog)
{
    if (!AttachItem(id, dialog, false))
        return false;
    // Text set before attaching wins over the control's own.
    if (m_text.empty())
        m_text = dialog.GetText(id);
    return true;
}

void CStaticEx::SetColors(platform::COLORREF text, platform::COLORREF back)
{
    m_textColor = text;
    m_backColor = back;
    Repaint();
}

void CStaticEx::SetText(std::string_view text, uint32_t format, bool redraw)
{
    m_text = std::string(text);
    m_format = format;
    if (m_dialog) {
        m_dialog->SetText(m_id, text);
        if (redraw)
            m_dialog->Invalidate(m_id);
    }
}

void CStaticEx::Adjust(int extraWidth, int extraHeight)
{
    if (!m_dialog || !m_dialog->Control(m_id))
        return;
    // Measured by the drawing that DrawItem does, in its font: a size taken
    // from any other font cuts the text it is meant to fit.
    const Rect at = m_dialog->GetControlRect(m_id);
    // The current width is offered so that a wrapping format breaks lines where the label does. A
    // need of 50 by 14 with extras 4 and 2 makes the label 54 by 16.
    Rect need{0, 0, at.Width(), 0};
    platform::DrawContext measure;
    measure.DrawText(m_text, need, (m_format & ~platform::DT_VCENTER) | platform::DT_CALCRECT);
    m_dialog->MoveControl(m_id, Rect{at.left, at.top, at.left + need.Width() + extraWidth,
                                     at.top + need.Height() + extraHeight});
}

void CStaticEx::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    dc.FillSolidRect(item.rect, m_backColor);
    // The context is the caller's, so mode and colour are put back after drawing.
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const platform::COLORREF oldColor = dc.SetTextColor(m_textColor);
    dc.DrawText(m_text, item.rect, m_format);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}
