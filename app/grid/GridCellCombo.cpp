/*
 * Edits a cell by opening a list of options over it, and draws the drop button of a cell that can
 * be edited. Edit builds the list, makes it known to the cell, hands its ownership to the grid and
 * starts it last. While m_editing is set, Draw paints the cell without its text, since the list
 * shows it.
 */
#include "app/grid/GridCellCombo.h"

#include "app/grid/GridCtrl.h"
#include "app/grid/InPlaceList.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using namespace platform;

namespace {

// The caller owns the returned cell; the grid puts it into a unique_ptr.
CGridCellBase* MakeComboCell() { return new CGridCellCombo; }

} // namespace

const GridCellClass& CGridCellCombo::Class()
{
    // A function-local static is one object for the whole run, so the grid may keep its address as
    // its cell class.
    static const GridCellClass cls{"CGridCellCombo", &MakeComboCell};
    return cls;
}

bool CGridCellCombo::Edit(int32_t row, int32_t col, const Rect& rect, Point, int32_t id, uint32_t firstChar)
{
    if (!m_grid)
        return false;
    if (m_editing)
        return true;
    auto list = std::make_unique<CInPlaceList>(*m_grid, rect, m_style, id, row, col, GetTextClr(), GetBackClr(),
                                               m_options, GetText(), firstChar);
    // This pointer stays good after the move below: the unique_ptr changes hands, the list stays
    // where it is.
    CInPlaceList* editor = list.get();
    BeginEditing(editor);
    m_grid->AdoptEditor(std::move(list));
    editor->Start(firstChar);
    return true;
}

CGridEditor* CGridCellCombo::GetEditWnd() const
{
    const auto* list = dynamic_cast<const CInPlaceList*>(Editor());
    return list && list->GetStyle() != CBS_DROPDOWNLIST ? Editor() : nullptr;
}

Size CGridCellCombo::GetCellExtent(DrawContext* dc)
{
    Size size = CGridCell::GetCellExtent(dc);
    // Room for the drop button, so that a column sized to its content does not cut the text.
    size.cx += GetSystemMetrics(SM_CXVSCROLL);
    size.cy += GetSystemMetrics(SM_CYHSCROLL);
    return size;
}

bool CGridCellCombo::Draw(DrawContext* dc, int32_t row, int32_t col, Rect rect, bool eraseBkgnd)
{
    const int32_t buttonW = GetSystemMetrics(SM_CXVSCROLL), buttonH = GetSystemMetrics(SM_CYHSCROLL);
    if (!m_editing && m_grid && m_grid->IsCellEditable(row, col) && rect.Width() > buttonH &&
        rect.Height() > buttonH && dc) {
        // The drop button, and the text ends where it begins.
        const bool drawn = CGridCell::Draw(dc, row, col, Rect{rect.left, rect.top, rect.right - buttonW, rect.bottom},
                                           eraseBkgnd);
        const Rect button{rect.right - buttonW, rect.top, rect.right, rect.top + buttonH};
        if (GetBackClr() != CLR_DEFAULT || eraseBkgnd)
            dc->FillSolidRect(Rect{rect.right - buttonW, rect.top, rect.right + 1, rect.bottom + 1},
                              ResolvedBackClr());
        dc->DrawFrameControl(button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
        return drawn;
    }
    if (m_editing) {
        // The editor shows the text; the cell under it stays empty.
        const std::string text = m_text;
        m_text.clear();
        const bool drawn = CGridCell::Draw(dc, row, col, rect, eraseBkgnd);
        // The text is the cell's real content, taken away for the drawing; it must be back before
        // any return.
        m_text = text;
        return drawn;
    }
    return CGridCell::Draw(dc, row, col, rect, eraseBkgnd);
}
