/*
 * Runs one edit through a combo box over a grid cell. The constructor fills the box, picks or sets
 * the starting text and hooks keys, focus and selection; Start applies the opening key and drops
 * the list. A changed choice is notified to the grid while the edit stays open, and the final text
 * goes out once through EndEdit. Leave records the ending key first, because EndEdit passes it on
 * with the text.
 */
#include "app/grid/InPlaceList.h"

#include <algorithm>

#include "app/grid/GridCtrl.h"
#include "platform/ui/ChildControls.h"
#include "platform/ui/SystemInfo.h"

using namespace platform;

// Any style other than CBS_DROPDOWNLIST is taken as CBS_DROPDOWN, so m_style holds one of two
// values and the later tests need no third case.
CInPlaceList::CInPlaceList(CGridCtrl& grid, const Rect& rect, uint32_t style, int32_t id, int32_t row, int32_t col,
                           COLORREF textClr, COLORREF backClr, const std::vector<std::string>& items,
                           std::string_view initialText, uint32_t firstChar)
    : m_grid(grid), m_style(style == CBS_DROPDOWNLIST ? CBS_DROPDOWNLIST : CBS_DROPDOWN), m_id(id), m_row(row),
      m_col(col), m_initialText(initialText), m_items(items), m_crForeClr(textClr), m_crBackClr(backClr)
{
    // The list drops down as a pop-up of its own: the box keeps the cell's height.
    m_combo = std::make_unique<ChildCombo>(grid, Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1},
                                           m_style == CBS_DROPDOWN);
    m_combo->SetFont(grid.GetFont());
    for (const std::string& item : items)
        m_combo->AddString(item);
    SetDroppedWidth();
    const int index = m_combo->FindStringExact(initialText);
    if (index >= 0)
        m_combo->SetCurSel(index);
    else
        m_combo->SetText(initialText); // a text outside the options stays as it is

    m_combo->hooks.onKeyDown = [this](uint32_t vk, uint32_t flags) {
        if (vk >= VK_PRIOR && vk <= VK_DOWN && (flags & MK_CONTROL)) {
            Leave(vk, flags);
            return true;
        }
        // Escape, Tab and Return act when released; the press goes no further.
        return vk == VK_ESCAPE || vk == VK_TAB || vk == VK_RETURN;
    };
    m_combo->hooks.onKeyUp = [this](uint32_t vk, uint32_t flags) {
        if (vk == VK_ESCAPE) {
            // Put back before Leave, so that the text EndEdit reads and reports is the initial
            // one.
            m_combo->SetText(m_initialText);
            Leave(VK_ESCAPE, flags);
            return true;
        }
        if (vk == VK_TAB || vk == VK_RETURN) {
            Leave(vk, flags);
            return true;
        }
        return false;
    };
    // The focus going to the dropped list, or between the box and its edit
    // field, is no end of the edit.
    m_combo->hooks.onKillFocus = [this] {
        if (!m_combo->IsDroppedDown() && !m_combo->HasFocus())
            EndEdit();
    };
    m_combo->onSelChange = [this] {
        GRID_NOTIFY n;
        n.hdr = {&m_grid, m_id, GVN_EDITORSELCHANGE, this};
        n.row = m_row;
        n.col = m_col;
        m_grid.OnEditorNotify(n.hdr);
    };
}

void CInPlaceList::Start(uint32_t firstChar)
{
    m_combo->SetFocus();
    // A plain list has no edit field to type into, and a click, Return or a navigation key opens
    // the box with its text unchanged.
    if (m_style == CBS_DROPDOWN && firstChar != VK_LBUTTON && firstChar != VK_RETURN &&
        !(firstChar >= VK_PRIOR && firstChar <= VK_DOWN)) {
        // Typing began the edit: the character replaces the text (Backspace
        // takes the last one away).
        std::string text = m_combo->GetText();
        // Backspace on "CH12" leaves "CH1", and 'A' (0x41) replaces it with "A". Codes below 0x20,
        // such as Tab, and from 0x80 up leave the text alone. The empty test is needed because
        // pop_back on an empty string is undefined.
        if (firstChar == VK_BACK) {
            if (!text.empty())
                text.pop_back();
        } else if (firstChar >= 0x20 && firstChar < 0x80) {
            text = std::string(1, static_cast<char>(firstChar));
        }
        m_combo->SetText(text);
    }
    SetDroppedWidth();
    m_combo->ShowDropDown(true);
}

CInPlaceList::~CInPlaceList() = default;

// With a widest item of 150, a scroll bar of 17 and a "0" of 7 pixels the list gets 174; an item
// of 190 would give 214 and is held at 200. Without items only the scroll bar and the "0" count.
void CInPlaceList::SetDroppedWidth()
{
    int32_t widest = 0;
    for (const std::string& item : m_items)
        widest = std::max(widest, m_combo->MeasureText(item).cx);
    m_droppedWidth = std::min(widest + GetSystemMetrics(SM_CXVSCROLL) + m_combo->MeasureText("0").cx,
                              kMaxDroppedWidth);
    m_combo->SetDroppedWidth(m_droppedWidth);
}

void CInPlaceList::Leave(uint32_t key, uint32_t flags)
{
    m_lastKey = key;
    m_lastKeyFlags = flags;
    // The list closes before the focus moves, as the focus hook ignores a loss while the list is
    // dropped. The key is already stored by then, in case that hook ends the edit first.
    m_combo->ShowDropDown(false);
    m_grid.SetFocus();
    EndEdit();
}

std::string CInPlaceList::GetWindowText() const { return m_combo->GetText(); }
void CInPlaceList::Paste() { m_combo->Paste(); }
bool CInPlaceList::HasFocus() const { return m_combo->HasFocus(); }

void CInPlaceList::EndEdit()
{
    if (m_ended)
        return;
    // Set before the box is hidden, so that a focus loss caused by hiding finds the edit ended and
    // makes no second report.
    m_ended = true;
    const std::string text = m_combo->GetText();
    m_combo->hooks = {};
    // This callback is not part of hooks and has to be cleared on its own, or a later change of
    // selection would still notify the grid.
    m_combo->onSelChange = nullptr;
    m_combo->Show(false);
    ReportEnd(m_grid, m_id, m_row, m_col, text, m_lastKey, m_lastKeyFlags);
}
