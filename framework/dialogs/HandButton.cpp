/*
 * Paints the button in layers, namely face, frame, masked hand, edge and focus; a missing bitmap
 * leaves out just the hand.
 */
#include "framework/dialogs/HandButton.h"

#include "framework/dialogs/DialogBitmaps.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using platform::Rect;

CHandButton::CHandButton() : m_strip(LoadDialogBitmap(IDB_HAND)) {}

void CHandButton::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    const Rect rc = item.rect;
    dc.FillSolidRect(rc, platform::GetSysColor(platform::COLOR_BTNFACE));
    dc.FrameRect(rc, platform::Brush::SolidOf(0));
    // Pressed, the hand moves one pixel right and down: in a 24-pixel width x goes from 4 to 5.
    const int shift = item.selected ? 1 : 0;
    const int x = (rc.Width() - 16) / 2 + shift;
    const int y = (rc.Height() - 16) / 2 + shift;
    if (!m_strip.IsNull()) {
        platform::DrawContext strip(m_strip);
        // The AND clears the hand's place first, since SRCPAINT can only add bits.
        dc.BitBlt(x, y, 16, 16, strip, 0, 16, platform::SRCAND);
        // A pressed button always shows the normal picture.
        const int picture = item.disabled && !item.selected ? 32 : 0;
        dc.BitBlt(x, y, 16, 16, strip, 0, picture, platform::SRCPAINT);
    }
    dc.DrawEdge(rc, item.selected ? platform::EDGE_SUNKEN : platform::EDGE_RAISED);
    if (item.focus)
        dc.FrameRect(rc, platform::Brush::SolidOf(0));
}
