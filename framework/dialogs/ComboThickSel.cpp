/*
 * Turns a drop list's item texts into pen widths and paints each item as a horizontal line of its
 * width. DrawItem asks the same index lookup that callers of GetThickness use, so the line shown
 * agrees with the value reported.
 */
#include "framework/dialogs/ComboThickSel.h"

#include <charconv>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"

int CComboThickSel::GetThickness() const { return GetThickness(m_dialog ? m_dialog->GetCurSel(m_id) : -1); }

int CComboThickSel::GetThickness(int index) const
{
    const int count = m_dialog ? m_dialog->GetCount(m_id) : 0;
    int thickness = -1;
    if (index >= 0 && index < count) {
        const std::string text = m_dialog->GetItemText(m_id, index);
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
            thickness = value;
    }
    // A text that is not wholly a number, or is negative, falls back on the item's place: index 2
    // gives 3, and no selection gives 1. "0" parses and stays 0.
    if (thickness < 0)
        thickness = (index >= 0 && index < count ? index : 0) + 1;
    return thickness;
}

void CComboThickSel::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    int index = item.item;
    // The closed box may be drawn without a usable item index; the selected entry then stands in.
    if (item.comboEdit && (index < 0 || !m_dialog || index >= m_dialog->GetCount(m_id)))
        index = m_dialog ? m_dialog->GetCurSel(m_id) : -1;
    if (index < 0 || !m_dialog || index >= m_dialog->GetCount(m_id))
        return;
    const platform::Rect rc = item.rect;
    const bool inverted = item.selected && !item.comboEdit;
    dc.FillSolidRect(rc, inverted ? platform::RGB(0, 0, 0) : platform::RGB(255, 255, 255));
    const platform::Pen old =
        dc.SelectPen(platform::Pen{platform::PS_SOLID, GetThickness(index), inverted ? platform::RGB(255, 255, 255) : 0});
    const int y = (rc.top + rc.bottom) / 2;
    dc.MoveTo(rc.left + 8, y);
    dc.LineTo(rc.Width() - 8, y);
    dc.SelectPen(old);
}
