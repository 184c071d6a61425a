/*
 * Drives an edit and a combo placed on a plain Window through their Send calls instead of real
 * input, and checks their text, selection and hooks. A hook that returns true has taken the key or
 * character; one that returns false leaves it to the control. The Window is declared before the
 * control that stands on it, so it is destroyed after it.
 */
#include "platform/ui/ChildControls.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace platform;

TEST(ChildEdit, TypingReplacesTheSelectionAndHooksEndTheEdit)
{
    Window grid;
    grid.Widget()->resize(200, 100);
    ChildEdit edit(grid, Rect{10, 10, 90, 30}, DT_RIGHT);
    edit.SetText("12.5");
    // The range 0 to -1 covers the whole text, so the character that follows replaces "12.5"
    // instead of being added to it.
    edit.SetSel(0, -1);
    edit.SendChar('7'); // an edit started by typing replaces the text
    EXPECT_EQ(edit.GetText(), "7");
    std::vector<uint32_t> ended;
    edit.hooks.onKeyDown = [&](uint32_t vk, uint32_t flags) {
        if (vk == VK_DOWN || (vk == VK_RIGHT && (flags & MK_CONTROL))) {
            ended.push_back(vk);
            return true;
        }
        return false;
    };
    edit.hooks.onChar = [&](uint32_t ch) {
        if (ch == 9 || ch == 13 || ch == 27) {
            ended.push_back(ch);
            return true;
        }
        return false;
    };
    edit.SendKeyDown(VK_RIGHT); // plain arrow: stays in the editor
    edit.SendKeyDown(VK_RIGHT, MK_CONTROL);
    edit.SendKeyDown(VK_DOWN);
    edit.SendChar(9);
    edit.SendChar(27);
    // The plain VK_RIGHT is missing because the hook returned false for it. Tab and Escape were
    // taken, so they added nothing to the "7" and one Backspace empties the edit.
    EXPECT_EQ(ended, (std::vector<uint32_t>{VK_RIGHT, VK_DOWN, 9, 27}));
    edit.SendChar(8); // Backspace deletes
    EXPECT_EQ(edit.GetText(), "");
    EXPECT_EQ(edit.GetRect(), (Rect{10, 10, 90, 30}));
    EXPECT_GT(edit.MeasureText("WW").cx, edit.MeasureText("W").cx);
}

TEST(ChildCombo, ItemsSelectionAndKeyUpHooks)
{
    Window grid;
    ChildCombo combo(grid, Rect{0, 0, 100, 20}, true);
    combo.AddString("COM1");
    combo.AddString("COM3");
    // The exact search ignores case.
    EXPECT_EQ(combo.FindStringExact("com3"), 1);
    combo.SetCurSel(1);
    EXPECT_EQ(combo.GetText(), "COM3");
    combo.SetText("COM9"); // not among the options: shown as typed
    EXPECT_EQ(combo.GetText(), "COM9");
    uint32_t up = 0;
    combo.hooks.onKeyUp = [&](uint32_t vk, uint32_t) {
        up = vk;
        return vk == VK_ESCAPE;
    };
    combo.SendKeyUp(VK_ESCAPE);
    EXPECT_EQ(up, VK_ESCAPE);
}
