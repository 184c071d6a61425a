/*
 * Runs one text edit over a grid cell, from the key or click that opened it to a single report
 * back to the grid. The constructor builds the child control and hooks its keys, changes and focus
 * loss, and Start applies the opening key. Ending keys pass through Leave, which records the key
 * and moves the focus; focus loss goes straight to EndEdit. Both paths share m_ended, so whichever
 * comes first makes the report.
 */
#include "app/grid/InPlaceEdit.h"

#include <algorithm>

#include "app/grid/GridCtrl.h"
#include "platform/ui/ChildControls.h"

using namespace platform;

namespace {

// The range test works because the virtual key codes 0x21 to 0x28 are contiguous: Page Up, Page
// Down, End, Home and the four arrows.
bool IsNavigationKey(uint32_t vk) { return vk >= VK_PRIOR && vk <= VK_DOWN; }

} // namespace

CInPlaceEdit::CInPlaceEdit(CGridCtrl& grid, const Rect& rect, uint32_t align, int32_t id, int32_t row, int32_t col,
                           std::string_view initialText, uint32_t firstChar)
    : m_grid(grid), m_id(id), m_row(row), m_col(col), m_initialText(initialText),
      m_exitOnArrows(firstChar != VK_LBUTTON), m_rect(rect)
{
    m_edit = std::make_unique<ChildEdit>(grid, Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, align);
    m_edit->SetFont(grid.GetFont());
    m_edit->SetText(initialText);
    m_edit->hooks.onKeyDown = [this](uint32_t vk, uint32_t flags) {
        if (IsNavigationKey(vk) && (m_exitOnArrows || (flags & MK_CONTROL))) {
            Leave(vk, flags);
            return true;
        }
        if (vk == VK_TAB || vk == VK_RETURN) {
            Leave(vk, flags);
            return true;
        }
        if (vk == VK_ESCAPE) {
            // The old text goes back before Leave, because EndEdit reads the control: the report
            // then carries the initial text together with VK_ESCAPE.
            m_edit->SetText(m_initialText);
            Leave(VK_ESCAPE, flags);
            return true;
        }
        return false;
    };
    m_edit->hooks.onChange = [this] { GrowToFit(); };
    // No key is recorded on this path, so a plain focus loss reports key 0.
    m_edit->hooks.onKillFocus = [this] { EndEdit(); };
}

// Defined here because the header only forward-declares ChildEdit, and unique_ptr needs the
// complete type to delete it.
CInPlaceEdit::~CInPlaceEdit() = default;

void CInPlaceEdit::Start(uint32_t firstChar)
{
    m_edit->SetFocus();
    switch (firstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
        m_edit->SetSel(-1, -1);
        break;
    case VK_BACK:
        m_edit->SetSel(-1, -1);
        m_edit->SendChar(VK_BACK);
        break;
    case VK_TAB:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // The whole text is selected but the opening key is not entered: a space that opens the
        // edit types no space.
        m_edit->SetSel(0, -1);
        break;
    default:
        m_edit->SetSel(0, -1);
        m_edit->SendChar(firstChar); // the typed character replaces the text
        GrowToFit();
        break;
    }
}

void CInPlaceEdit::TypeChar(uint32_t ch)
{
    if (!m_ended)
        m_edit->SendChar(ch);
}

// Only ever widens the box, and stops at the grid's client edge. With left 300, a measured width
// of 120 and a client right of 400, right becomes min(420, 400) = 400.
void CInPlaceEdit::GrowToFit()
{
    const Size size = m_edit->MeasureText(m_edit->GetText() + "  ");
    Rect rc = m_edit->GetRect();
    if (size.cx <= rc.Width())
        return;
    const Rect client = m_grid.GetClientRect();
    rc.right = std::min(rc.left + size.cx, client.right);
    m_edit->Move(rc);
}

void CInPlaceEdit::Leave(uint32_t key, uint32_t flags)
{
    // The key must be stored before the focus moves, since the focus hook may run EndEdit inside
    // SetFocus and that reads it. The call below then returns at once.
    m_lastKey = key;
    m_lastKeyFlags = flags;
    m_grid.SetFocus(); // losing the focus ends the edit where focus moves
    EndEdit();
}

std::string CInPlaceEdit::GetWindowText() const { return m_edit->GetText(); }

void CInPlaceEdit::Paste() { m_edit->Paste(); }

bool CInPlaceEdit::HasFocus() const { return m_edit->HasFocus(); }

void CInPlaceEdit::EndEdit()
{
    // Once only: the focus leaving again while the grid takes the text does nothing.
    if (m_ended)
        return;
    m_ended = true;
    const std::string text = m_edit->GetText();
    m_edit->hooks = {};
    m_edit->Show(false);
    ReportEnd(m_grid, m_id, m_row, m_col, text, m_lastKey, m_lastKeyFlags);
}
