#include "app/settings/ComboLineStyle.h"

#include "app/shell/TreeRecord.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>

void CComboLineStyle::SetMode(int mode, const CTreeRecord& record, size_t offset)
{
    m_mode = mode == kStyles ? kStyles : kWidths;
    m_record = &record;
    m_offset = offset;
    if (!m_dialog)
        return;
    const int count = m_dialog->GetCount(m_id);
    const int32_t stored = record.I32(offset + (m_mode == kStyles ? 4 : 0));
    // A stored value outside the list shows the nearest row and stays as it is.
    m_dialog->SetCurSel(m_id, count == 0 ? -1 : std::clamp<int32_t>(stored, 0, count - 1));
}

int32_t CComboLineStyle::WidthIndex() const
{
    return m_record ? std::clamp<int32_t>(m_record->I32(m_offset), 0, kMaxWidthIndex) : 0;
}

void CComboLineStyle::DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    if (!m_dialog || item.item < 0 || item.item >= m_dialog->GetCount(m_id))
        return;
    const bool selected = item.selected && !item.comboEdit;
    const platform::COLORREF back = selected ? platform::RGB(0, 0, 0) : platform::RGB(255, 255, 255);
    const platform::COLORREF line = selected ? platform::RGB(255, 255, 255) : platform::RGB(0, 0, 0);
    // A width item is a solid line of its width; a style item is its pen
    // style at the pair's width.
    const platform::Pen pen = m_mode == kWidths
                                  ? platform::Pen{platform::PS_SOLID, item.item + 1, line}
                                  : platform::Pen{std::min(item.item, platform::PS_DASHDOTDOT), WidthIndex() + 1, line};
    const platform::Rect& rc = item.rect;
    dc.FillSolidRect(rc, back);
    const platform::Pen old = dc.SelectPen(pen);
    const int y = (rc.top + rc.bottom) / 2;
    dc.MoveTo(rc.left + 4, y);
    dc.LineTo(rc.right - 4, y);
    dc.SelectPen(old);
}
