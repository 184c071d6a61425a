#include "framework/dialogs/ButtonEx.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"

void CButtonEx::SetButtonStyle(EButtonStyle style, bool changeOnButtonUp, bool doubleClickSteps)
{
    m_style = style;
    m_changeOnButtonUp = changeOnButtonUp;
    m_doubleClickSteps = doubleClickSteps;
}

void CButtonEx::SetPattern(int state, platform::COLORREF face, std::string_view text, platform::COLORREF textColor,
                           EFace kind)
{
    if (state < 0 || state > 3)
        return;
    if (kind == kFaceDefault)
        kind = (state == 2 && m_style == kToggle) ? kFaceSunken : kFaceRaised;
    m_patterns[size_t(state)] = Pattern{face, textColor, std::string(text), kind};
    if (state == 0)
        m_patternsSet = true;
}

void CButtonEx::SetState(EState state, bool redraw)
{
    m_state = state;
    if (redraw)
        Repaint();
}

void CButtonEx::Step()
{
    EState next = m_state;
    if (m_style == kToggle)
        next = m_state == kState0 ? kState1 : kState0;
    else if (m_style == kThreeState)
        next = EState((int(m_state) + 1) % 3);
    if (next != m_state)
        SetState(PreChangeState(m_state, next));
}

void CButtonEx::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    const Pattern& p = m_patterns[size_t(m_state)];
    dc.FillSolidRect(item.rect, p.face);
    if (p.kind == kFaceRaised || p.kind == kFaceSunken)
        dc.DrawEdge(item.rect, p.kind == kFaceSunken || item.selected ? platform::EDGE_SUNKEN : platform::EDGE_RAISED);
    const std::string& text = m_patternsSet ? p.text : item.text;
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const platform::COLORREF oldColor = dc.SetTextColor(item.disabled ? 0x00808080 : p.textColor);
    dc.DrawText(text, item.rect, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    if (item.focus)
        dc.FrameRect(item.rect, platform::Brush::SolidOf(0));
}
