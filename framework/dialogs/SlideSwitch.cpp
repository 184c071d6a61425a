/*
 * Paints a two-position switch and stores its position. SetStatus asks for a repaint on each call,
 * and a click goes through SetStatus too; DrawItem then derives the whole picture from m_status
 * and the item rectangle and keeps nothing between paints.
 */
#include "framework/dialogs/SlideSwitch.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using platform::Rect;

void CSlideSwitch::SetStatus(int status)
{
    m_status = status;
    Repaint();
}

void CSlideSwitch::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    const Rect rc = item.rect;
    dc.DrawEdge(rc, platform::EDGE_SUNKEN);
    const Rect inside{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    // Both halves share this line, so they meet without a gap: a 20 by 40 item has inside rows 2
    // to 38 and middle 20, giving halves of 18 rows each.
    const int middle = (inside.top + inside.bottom) / 2;
    const Rect upper{inside.left, inside.top, inside.right, middle};
    const Rect lower{inside.left, middle, inside.right, inside.bottom};
    const Rect knob = m_status == 1 ? upper : lower;
    const Rect slot = m_status == 1 ? lower : upper;
    dc.FillSolidRect(knob, platform::GetSysColor(platform::COLOR_BTNFACE));
    dc.DrawEdge(knob, platform::EDGE_RAISED);
    dc.FillSolidRect(slot, platform::GetSysColor(platform::COLOR_BTNSHADOW));
    // The grip: a raised ridge 4 pixels high across the knob's middle.
    const int gripTop = (knob.top + knob.bottom) / 2 - 2;
    dc.FillSolidRect(Rect{knob.left + 2, gripTop, knob.right - 2, gripTop + 1}, platform::RGB(255, 255, 255));
    dc.FillSolidRect(Rect{knob.left + 2, gripTop + 3, knob.right - 2, gripTop + 4},
                     platform::GetSysColor(platform::COLOR_BTNSHADOW));
    if (item.focus)
        dc.FrameRect(rc, platform::Brush::SolidOf(0));
}
