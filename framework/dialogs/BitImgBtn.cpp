/*
 * Paints a push button as a picture with its caption below, inside a black frame and a raised or
 * sunken edge. Create or AutoLoad binds the object to a dialog item; LoadImg then supplies the
 * bitmap, its display size and the caption font that DrawItem reads. Binding has to come before
 * LoadImg, which takes the font's face from the attached control and does its work a single time.
 */
#include "framework/dialogs/BitImgBtn.h"

#include <QFontInfo>
#include <QWidget>

#include "framework/dialogs/DialogBitmaps.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using platform::Rect;

bool CBitImgBtn::Create(std::string_view text, const Rect& rc, platform::Dialog& dialog, int id)
{
    if (!dialog.AddControl(id, platform::ControlKind::Button, text))
        return false;
    dialog.MoveControl(id, rc);
    return AttachItem(id, dialog, false);
}

// The extra pixel is added to the rectangle's right and bottom on each successful call, so a
// second call enlarges the button again. A control of zero width keeps its size.
bool CBitImgBtn::AutoLoad(int id, platform::Dialog& dialog)
{
    if (!AttachItem(id, dialog, false))
        return false;
    const Rect at = dialog.GetControlRect(id);
    if (at.Width() > 0)
        dialog.MoveControl(id, Rect{at.left, at.top, at.right + 1, at.bottom + 1});
    return true;
}

// A bitmap that fails to load still counts as loaded: DrawItem then leaves the picture out but
// keeps its space. The font height comes to -900 / 72 = -12, where 36 is half the divisor and
// rounds the result.
int CBitImgBtn::LoadImg(uint32_t bitmapId, int width, int height, CColorButton::BitmapSource module)
{
    if (m_loaded)
        return 1;
    m_bitmap = module ? module(bitmapId) : LoadDialogBitmap(bitmapId);
    m_width = width;
    m_height = height;
    m_captionFont = platform::Font{};
    if (QWidget* w = m_dialog ? m_dialog->Control(m_id) : nullptr)
        m_captionFont.face = QFontInfo(w->font()).family().toStdString();
    // 9 points at the screen's 96 dots per inch.
    m_captionFont.height = -(9 * 96 + 36) / 72;
    m_loaded = true;
    return 1;
}

void CBitImgBtn::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    const Rect rc = item.rect;
    dc.FillSolidRect(rc, platform::GetSysColor(platform::COLOR_BTNFACE));
    dc.FrameRect(rc, platform::Brush::SolidOf(0));
    const platform::Font oldFont = dc.SelectFont(m_captionFont);
    const int textHeight = item.text.empty() ? 0 : dc.GetTextExtent(item.text).cy + 4;
    // Both offsets leave out rc.left and rc.top, so they fit a rectangle starting at 0, 0. In a
    // 100 x 80 button with a 32 x 32 picture and text 12 high, textHeight is 16, x is 34, y is 16
    // and the caption starts at 52.
    const int x = (rc.Width() - m_width) / 2;
    const int y = (rc.Height() - m_height - textHeight) / 2;
    if (!m_bitmap.IsNull()) {
        platform::DrawContext image(m_bitmap);
        dc.BitBlt(x, y, m_width, m_height, image, 0, 0, platform::SRCCOPY);
    }
    dc.DrawEdge(rc, item.selected ? platform::EDGE_SUNKEN : platform::EDGE_RAISED);
    if (!item.text.empty()) {
        const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
        const platform::COLORREF oldColor =
            dc.SetTextColor(item.disabled ? platform::GetSysColor(platform::COLOR_INACTIVECAPTION) : 0);
        const int textWidth = dc.GetTextExtent(item.text).cx;
        dc.TextOut((rc.Width() - textWidth) / 2, y + m_height + 4, item.text);
        dc.SetTextColor(oldColor);
        dc.SetBkMode(oldMode);
    }
    dc.SelectFont(oldFont);
    if (item.focus)
        dc.FrameRect(rc, platform::Brush::SolidOf(0));
}
