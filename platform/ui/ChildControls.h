#pragma once
// Controls placed by hand on a window (not in a dialog): the edit and combo
// box that in-place editors open over a cell. Keys reach hooks first, so an
// editor can end itself on Tab, Return, Escape or an arrow. Free of Qt.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

class Window;

struct ChildControlHooks {
    // flags: MK_SHIFT, MK_CONTROL. Return true when the key is consumed.
    std::function<bool(uint32_t vk, uint32_t flags)> onKeyDown;
    std::function<bool(uint32_t vk, uint32_t flags)> onKeyUp;
    // A character before the control takes it; true consumes it.
    std::function<bool(uint32_t ch)> onChar;
    std::function<void()> onChange;
    std::function<void()> onKillFocus;
};

class ChildEdit {
public:
    // align: DT_LEFT, DT_CENTER or DT_RIGHT.
    ChildEdit(Window& parent, const Rect& rc, uint32_t align = DT_LEFT);
    ~ChildEdit();
    ChildEdit(const ChildEdit&) = delete;
    ChildEdit& operator=(const ChildEdit&) = delete;

    ChildControlHooks hooks;

    void SetText(std::string_view text);
    std::string GetText() const;
    // (-1, -1) puts the caret at the end; (0, -1) selects everything.
    void SetSel(int start, int end);
    void SetFocus();
    bool HasFocus() const;
    void Move(const Rect& rc);
    Rect GetRect() const;
    void SetFont(const Font& font);
    Size MeasureText(std::string_view text) const;
    // Inserts the clipboard's text at the caret, as Control+V does.
    void Paste();
    void Show(bool show);
    // As the keyboard would: through the hooks, then into the control.
    void SendChar(uint32_t ch);
    void SendKeyDown(uint32_t vk, uint32_t flags = 0);
    QWidget* Widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class ChildCombo {
public:
    // editable: a drop-down with an edit field, else a drop-down list.
    ChildCombo(Window& parent, const Rect& rc, bool editable);
    ~ChildCombo();
    ChildCombo(const ChildCombo&) = delete;
    ChildCombo& operator=(const ChildCombo&) = delete;

    ChildControlHooks hooks;
    std::function<void()> onSelChange;

    int AddString(std::string_view text);
    int GetCount() const;
    int SetCurSel(int index);
    int GetCurSel() const;
    int FindStringExact(std::string_view text) const;
    void SetText(std::string_view text);
    std::string GetText() const;
    void SetDroppedWidth(int width);
    void ShowDropDown(bool show);
    bool IsDroppedDown() const;
    void SetFont(const Font& font);
    Size MeasureText(std::string_view text) const;
    // Inserts the clipboard's text into the edit field (editable combos).
    void Paste();
    void Show(bool show);
    void SetFocus();
    bool HasFocus() const;
    Rect GetRect() const;
    void SendKeyDown(uint32_t vk, uint32_t flags = 0);
    void SendKeyUp(uint32_t vk, uint32_t flags = 0);
    QWidget* Widget() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
