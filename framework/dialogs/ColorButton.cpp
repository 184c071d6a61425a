/*
 * Draws dialog buttons as coloured faces or from a strip of bitmap cells, and keeps their check
 * state. SubclassDlgItem attaches a button and enters it in the shared map behind Attached, where
 * the group functions look up its neighbours by dialog and id. A click reaches OnReflectedClick,
 * which goes through SetCheck; that clears the rest of the group and repaints. Entries are raw
 * pointers, so Forget has to take a button out before it attaches elsewhere or is destroyed.
 */
#include "framework/dialogs/ColorButton.h"

#include <algorithm>
#include <map>
#include <utility>

#include "framework/dialogs/DialogBitmaps.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

namespace {

using platform::COLORREF;
using platform::Rect;

// The colour buttons attached to dialog items, for the group walks. Only the
// user-interface thread attaches, detaches and walks.
std::map<std::pair<const platform::Dialog*, int>, CColorButton*>& Attached()
{
    // The key includes the dialog because two dialogs may use the same control id.
    static std::map<std::pair<const platform::Dialog*, int>, CColorButton*> buttons;
    return buttons;
}

} // namespace

CColorButton::CColorButton()
    : m_onColor(platform::GetSysColor(platform::COLOR_BTNFACE)), m_offColor(platform::GetSysColor(platform::COLOR_BTNFACE))
{
}

CColorButton::~CColorButton() { Forget(); }

// Null tells the group walks that a control is no colour button, and they end there.
CColorButton* CColorButton::FromDialogItem(const platform::Dialog* dialog, int id)
{
    const auto it = Attached().find({dialog, id});
    return it == Attached().end() ? nullptr : it->second;
}

bool CColorButton::SubclassDlgItem(int id, platform::Dialog& dialog)
{
    // Forget must run while m_dialog and m_id still name the old item, because they are the key of
    // its entry.
    Forget();
    if (!AttachItem(id, dialog, true))
        return false;
    Attached()[{m_dialog, m_id}] = this;
    return true;
}

void CColorButton::Forget()
{
    const auto it = Attached().find({m_dialog, m_id});
    // Another button may have taken over the same key since; its entry must stay.
    if (it != Attached().end() && it->second == this)
        Attached().erase(it);
}

void CColorButton::SetOnColor(COLORREF color)
{
    m_onColor = color;
    Repaint();
}

void CColorButton::SetOffColor(COLORREF color)
{
    m_offColor = color;
    Repaint();
}

void CColorButton::ResetOnColor() { SetOnColor(platform::GetSysColor(platform::COLOR_BTNFACE)); }
void CColorButton::ResetOffColor() { SetOffColor(platform::GetSysColor(platform::COLOR_BTNFACE)); }

// A check button flips between 0 and 1. A radio button that is already checked ignores the click,
// so clicking cannot leave its group without a choice.
void CColorButton::OnReflectedClick()
{
    // A push button never changes its state by itself.
    if (m_check == 0 && (m_type == kRadio || m_type == kCheck))
        SetCheck(1);
    else if (m_check != 0 && m_type == kCheck)
        SetCheck(0);
}

// Returns the id of the first button in this one's group, or its own id when it has no dialog or
// is not listed there. With colour buttons 10, 11 and 12 and the group flag on 10, a start at 12
// gives 10; if 11 were another kind of control, it would give 12.
int CColorButton::GroupFirst() const
{
    if (!m_dialog)
        return m_id;
    const std::vector<int> ids = m_dialog->ControlIds();
    auto at = std::find(ids.begin(), ids.end(), m_id);
    if (at == ids.end())
        return m_id;
    // Back over the colour buttons before this one, stopping at a group start.
    while (at != ids.begin() && !(m_dialog->ControlFlags(*at) & platform::Dialog::kGroup)) {
        auto previous = at - 1;
        if (!FromDialogItem(m_dialog, *previous))
            break;
        at = previous;
    }
    return *at;
}

void CColorButton::SetCheck(int check)
{
    m_check = check;
    if (m_type == kPush)
        m_type = kRadio; // checked from code, a push button behaves as a radio button
    // Clearing never walks the group, so the SetCheck(0) calls below go no deeper than one level.
    if (check != 0 && m_type != kCheck && m_dialog) {
        const std::vector<int> ids = m_dialog->ControlIds();
        const auto first = std::find(ids.begin(), ids.end(), GroupFirst());
        for (auto it = first; it != ids.end(); ++it) {
            // The first control usually carries the group flag itself, so the flag ends the walk
            // just from the second one on.
            if (it != first && (m_dialog->ControlFlags(*it) & platform::Dialog::kGroup))
                break;
            CColorButton* other = FromDialogItem(m_dialog, *it);
            if (!other)
                break;
            // Type is not asked here: a check button within the group is cleared too, and a push
            // button turns into a radio button through this call.
            if (other != this)
                other->SetCheck(0);
        }
    }
    Repaint();
}

// The result is a position counted from the group's first button, not a control id: with 10, 11
// and 12 in the group and 12 checked it is 2. It is -1 when none is checked; without a dialog the
// button counts as a group of one.
int CColorButton::GetCheckedButton() const
{
    if (!m_dialog)
        return GetCheck() != 0 ? 0 : -1;
    const std::vector<int> ids = m_dialog->ControlIds();
    const auto first = std::find(ids.begin(), ids.end(), GroupFirst());
    int n = 0;
    for (auto it = first; it != ids.end(); ++it, ++n) {
        if (it != first && (m_dialog->ControlFlags(*it) & platform::Dialog::kGroup))
            break;
        const CColorButton* button = FromDialogItem(m_dialog, *it);
        if (!button)
            break;
        if (button->GetCheck() != 0)
            return n;
    }
    return -1;
}

// Id 0 leaves the present picture alone. Any other id drops it before loading, so after a failure
// DrawItem falls back to the coloured face.
int CColorButton::SetBitmap(uint32_t id, BitmapSource module)
{
    if (id == 0)
        return 0;
    m_bitmap = {};
    m_bitmapId = id;
    m_imageCount = 0;
    m_cellWidth = m_cellHeight = 0;
    m_bitmap = module ? module(id) : LoadDialogBitmap(id);
    const int w = m_bitmap.IsNull() ? 0 : m_bitmap.Width();
    const int h = m_bitmap.IsNull() ? 0 : m_bitmap.Height();
    if (w < 1 || h < 1) {
        m_bitmap = {};
        Repaint();
        return 0;
    }
    m_bitmapWidth = w;
    m_bitmapHeight = h;
    // A strip of square cells, across or down.
    if (w > h) {
        // A 96 x 32 bitmap gives three cells of 32 across. One of 16 x 40 gives two cells of 16
        // down with the last 8 rows unused, and a square one gives a single cell.
        m_cellWidth = m_cellHeight = h;
        m_imageCount = w / h;
    } else {
        m_cellWidth = m_cellHeight = w;
        m_imageCount = h / w;
    }
    Repaint();
    return 1;
}

// This records the wanted size; DrawBitmapButton moves the control at its next paint. The cell
// size is read now, so the bitmap must be set first, and a new one with other cells needs another
// call. A cell of 32 with edges of 2 gives 36.
void CColorButton::SizeToContent()
{
    if (m_bitmap.IsNull())
        return;
    m_contentSize = platform::Size{m_cellWidth + 2 * platform::GetSystemMetrics(platform::SM_CXEDGE),
                                   m_cellHeight + 2 * platform::GetSystemMetrics(platform::SM_CYEDGE)};
    Repaint();
}

void CColorButton::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    if (!m_bitmap.IsNull())
        DrawBitmapButton(dc, item);
    else
        DrawColorButton(dc, item);
}

void CColorButton::DrawColorButton(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    Rect rc = item.rect;
    const int check = GetCheck();
    // A disabled button shows its off colour whatever its state.
    const bool on = (check == 1 || item.selected) && !item.disabled;
    dc.FillSolidRect(rc, on ? m_onColor : m_offColor);
    // The edge follows the check state even when disabled, so a disabled checked button looks
    // sunken in its off colour.
    dc.DrawEdge(rc, check == 0 && !item.selected ? platform::EDGE_RAISED : platform::EDGE_SUNKEN);
    if (item.focus) {
        const Rect focus{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
        const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0});
        // With a null brush Rectangle draws the outline alone and leaves the face as filled above.
        const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::NullBrush());
        dc.Rectangle(focus);
        dc.SelectPen(oldPen);
        dc.SelectBrush(oldBrush);
    }
    if (item.text.empty())
        return;
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    // Both branches yield the colour in force before, so the restore at the end fits either case.
    const COLORREF oldColor = item.disabled ? dc.SetTextColor(platform::GetSysColor(platform::COLOR_INACTIVECAPTION))
                                            : dc.GetTextColor();
    const auto lines = 1 + std::count(item.text.begin(), item.text.end(), '\n');
    if (lines == 1) {
        dc.DrawText(item.text, rc, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
    } else {
        // Several lines: the block of lines centred as a whole.
        const int lineHeight = dc.GetTextExtent(item.text).cy;
        // DT_VCENTER centres single lines only, so the top is moved down by half the spare height:
        // three lines of 16 in a height of 100 start 26 lower.
        rc.top += ((rc.bottom - lineHeight * int(lines)) - rc.top) / 2;
        dc.DrawText(item.text, rc, platform::DT_CENTER | platform::DT_VCENTER);
    }
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

void CColorButton::DrawBitmapButton(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    Rect rc = item.rect;
    // The size is 0 until SizeToContent has run. The control keeps its upper left corner, and this
    // paint already uses the corrected rectangle; once the sizes agree, no further move follows.
    if (m_contentSize.cx > 0 && (rc.Width() != m_contentSize.cx || rc.Height() != m_contentSize.cy)) {
        if (m_dialog) {
            const Rect at = m_dialog->GetControlRect(m_id);
            m_dialog->MoveControl(m_id, Rect{at.left, at.top, at.left + m_contentSize.cx, at.top + m_contentSize.cy});
        }
        rc = Rect{rc.left, rc.top, rc.left + m_contentSize.cx, rc.top + m_contentSize.cy};
    }
    dc.FillSolidRect(rc, platform::GetSysColor(platform::COLOR_BTNFACE));
    dc.FrameRect(rc, platform::Brush::SolidOf(0));
    const bool down = GetCheck() != 0 || item.selected;
    const int x = platform::GetSystemMetrics(platform::SM_CXEDGE) + (down ? 1 : 0);
    const int y = platform::GetSystemMetrics(platform::SM_CYEDGE) + (down ? 1 : 0);
    platform::DrawContext images(m_bitmap);
    // Image n lies n cells along the strip.
    auto cell = [&](int n, int& xs, int& ys) {
        xs = m_bitmapWidth > m_bitmapHeight ? n * m_cellWidth : 0;
        ys = m_bitmapWidth > m_bitmapHeight ? 0 : n * m_cellHeight;
    };
    int xs = 0, ys = 0;
    if (m_imageCount < 2) {
        // A single cell has no mask, so it is copied as it is.
        dc.BitBlt(x, y, m_cellWidth, m_cellHeight, images, 0, 0, platform::SRCCOPY);
    } else {
        cell(1, xs, ys);
        // Cell 1 is the mask: ANDed in, its white parts keep the background and its black parts
        // clear it. The picture is ORed over that, so the mask must come first. A disabled button
        // takes cell 2 as its picture if the strip has one, else cell 0.
        dc.BitBlt(x, y, m_cellWidth, m_cellHeight, images, xs, ys, platform::SRCAND);
        cell(item.disabled && m_imageCount >= 3 ? 2 : 0, xs, ys);
        dc.BitBlt(x, y, m_cellWidth, m_cellHeight, images, xs, ys, platform::SRCPAINT);
    }
    dc.DrawEdge(rc, down ? platform::EDGE_SUNKEN : platform::EDGE_RAISED);
    if (item.focus)
        dc.FrameRect(rc, platform::Brush::SolidOf(0));
}
