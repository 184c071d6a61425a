#pragma once
// CInPlaceEdit: the single-line edit that an ordinary cell opens over its
// rectangle. Tab, Return, Escape and (unless the edit began with a click)
// the arrow and page keys end it; so does losing the focus. It reports the
// text and the key that ended it to its grid once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/grid/GridEditor.h"
#include "platform/ui/GdiTypes.h"

namespace platform { class ChildEdit; }
class CGridCtrl;

class CInPlaceEdit : public CGridEditor {
public:
    // align: DT_LEFT, DT_CENTER or DT_RIGHT. firstChar 1 means a click began the edit.
    CInPlaceEdit(CGridCtrl& grid, const platform::Rect& rect, uint32_t align, int32_t id, int32_t row, int32_t col,
                 std::string_view initialText, uint32_t firstChar);
    ~CInPlaceEdit() override;

    // Takes the focus and applies the first character (typing replaces the text).
    void Start(uint32_t firstChar);
    // A further character typed into the open edit.
    void TypeChar(uint32_t ch);

    void EndEdit() override;
    std::string GetWindowText() const override;
    void Paste() override;
    bool HasFocus() const override;

    uint32_t GetLastKey() const { return m_lastKey; }
    bool ExitsOnArrows() const { return m_exitOnArrows; }
    platform::ChildEdit& Control() { return *m_edit; }

private:
    // The key that ends the edit: the focus goes back to the grid.
    void Leave(uint32_t key, uint32_t flags);
    void GrowToFit();

    CGridCtrl& m_grid;
    std::unique_ptr<platform::ChildEdit> m_edit;
    int32_t m_id;
    int32_t m_row, m_col;
    std::string m_initialText;
    uint32_t m_lastKey = 0;
    uint32_t m_lastKeyFlags = 0;
    bool m_exitOnArrows;
    bool m_ended = false;
    platform::Rect m_rect;
};
