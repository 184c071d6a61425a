#pragma once
// CInPlaceList: the combo box a combo cell opens over its rectangle, with
// its list dropped down. Style 2 has an edit field (its keys end the edit as
// the cell edit's do; its focus loss ends the edit), style 3 is a plain
// list. Control with an arrow or page key, Escape, Tab and Return end it;
// every change of the chosen item is reported to the grid (code 1).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/grid/GridEditor.h"
#include "platform/ui/GdiTypes.h"

namespace platform { class ChildCombo; }
class CGridCtrl;

// Combo styles.
constexpr uint32_t CBS_DROPDOWN = 2;
constexpr uint32_t CBS_DROPDOWNLIST = 3;

class CInPlaceList : public CGridEditor {
public:
    CInPlaceList(CGridCtrl& grid, const platform::Rect& rect, uint32_t style, int32_t id, int32_t row, int32_t col,
                 platform::COLORREF textClr, platform::COLORREF backClr, const std::vector<std::string>& items,
                 std::string_view initialText, uint32_t firstChar);
    ~CInPlaceList() override;
    // Takes the focus, applies the first character and drops the list down.
    void Start(uint32_t firstChar);

    void EndEdit() override;
    std::string GetWindowText() const override;
    bool IsEditControl() const override { return m_style != CBS_DROPDOWNLIST; }
    void Paste() override;
    bool HasFocus() const override;

    uint32_t GetLastKey() const { return m_lastKey; }
    uint32_t GetStyle() const { return m_style; }
    int32_t GetDroppedWidth() const { return m_droppedWidth; }
    platform::ChildCombo& Control() { return *m_combo; }

    // The widest item plus a scroll bar and a "0", at most 200 pixels.
    static constexpr int32_t kMaxDroppedWidth = 200;

private:
    void Leave(uint32_t key, uint32_t flags);
    void SetDroppedWidth();

    CGridCtrl& m_grid;
    std::unique_ptr<platform::ChildCombo> m_combo;
    uint32_t m_style;
    int32_t m_id, m_row, m_col;
    int32_t m_nNumLines = 4;
    std::string m_initialText;
    std::vector<std::string> m_items;
    platform::COLORREF m_crForeClr, m_crBackClr; // kept, not drawn: the desktop's colours apply
    uint32_t m_lastKey = 0;
    uint32_t m_lastKeyFlags = 0;
    int32_t m_droppedWidth = 0;
    bool m_ended = false;
};
