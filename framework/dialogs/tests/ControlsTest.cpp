// The owner-drawn controls: colour button click rule, groups and drawing,
// picture strips, spin steps, thickness list, Enter from an edit, switch.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSpinBox>
#include <QWidget>

#include <map>
#include <vector>

#include "DialogTestSupport.h"
#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/ComboThickSel.h"
#include "framework/dialogs/Input.h"
#include "framework/dialogs/SlideSwitch.h"
#include "framework/dialogs/SpinButtonCtrlEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GdiTypes.h"

using platform::ControlKind;
using platform::Dialog;
using platform::Rect;

namespace {

// A COLORREF keeps red in its lowest byte and blue in the third (0x00BBGGRR), so 0x00FFFF is red
// plus green, which is yellow, and 0xFF0000 is pure blue. Read as RRGGBB they would be cyan and
// red.
constexpr platform::COLORREF kYellow = 0x00FFFF;
constexpr platform::COLORREF kBlue = 0xFF0000;

// A dialog with colour buttons 1..3 (a group), a label, buttons 5..6 (a
// second group) and button 7 after a group start.
struct ButtonsDialog : Dialog {
    ButtonsDialog() : Dialog("buttons")
    {
        AddControl(1, ControlKind::Button, "a", {}, kGroup);
        AddControl(2, ControlKind::Button, "b");
        AddControl(3, ControlKind::Button, "c");
        AddControl(4, ControlKind::Static, "not a colour button");
        AddControl(5, ControlKind::Button, "d", {}, kGroup);
        AddControl(6, ControlKind::Button, "e");
        AddControl(7, ControlKind::Button, "f", {}, kGroup);
        Create();
        // Control 4 is left out, so it stays a plain label with no CColorButton behind it. The
        // rest become radio buttons, the type whose checks exclude each other within a group.
        for (int id : {1, 2, 3, 5, 6, 7}) {
            buttons[id].SubclassDlgItem(id, *this);
            buttons[id].SetButtonType(CColorButton::kRadio);
        }
    }
    // Keyed by control id. A std::map never moves its elements, so a button bound to its control
    // keeps its address while later ids are inserted. As a member of the derived struct, the map
    // is destroyed before the Dialog base.
    std::map<int, CColorButton> buttons;
};

TEST(ColorButton, ClickRuleByTypeAndState)
{
    struct Row {
        int type;
        int start;
        int afterClick;
    };
    // A push button never changes by itself; a radio button stays on; a check button toggles.
    const Row rows[] = {{CColorButton::kPush, 0, 0}, {CColorButton::kRadio, 0, 1}, {CColorButton::kRadio, 1, 1},
                        {CColorButton::kCheck, 0, 1}, {CColorButton::kCheck, 1, 0}};
    for (const Row& r : rows) {
        Dialog dlg("click");
        dlg.AddControl(10, ControlKind::Button, "x", {}, Dialog::kGroup);
        dlg.Create();
        CColorButton button;
        button.SubclassDlgItem(10, dlg);
        button.SetButtonType(r.type);
        // No push row starts checked, because checking a push button from code turns it into a
        // radio button, as the next test shows.
        if (r.start)
            button.SetCheck(r.start);
        int heard = 0;
        // The added 10 tells a handler that saw an unchecked button (10) from one that never ran
        // (0).
        dlg.On(10, platform::Notify::Clicked, [&] { heard = button.GetCheck() + 10; });
        dlg.Fire(10, platform::Notify::Clicked);
        EXPECT_EQ(button.GetCheck(), r.afterClick) << "type " << r.type << " start " << r.start;
        // The dialog hears the click after the button applied its rule.
        EXPECT_EQ(heard, r.afterClick + 10);
    }
}

TEST(ColorButton, PushButtonCheckedFromCodeBecomesARadioButton)
{
    Dialog dlg("push");
    dlg.AddControl(10, ControlKind::Button, "x");
    dlg.Create();
    CColorButton button;
    button.SubclassDlgItem(10, dlg);
    EXPECT_EQ(button.GetButtonType(), CColorButton::kPush);
    button.SetCheck(1);
    EXPECT_EQ(button.GetButtonType(), CColorButton::kRadio);
    // The click now follows the radio rule, so the button stays on.
    dlg.Fire(10, platform::Notify::Clicked);
    EXPECT_EQ(button.GetCheck(), 1);
}

TEST(ColorButton, CheckingOneUnchecksItsGroupOnly)
{
    ButtonsDialog dlg;
    // Reads the checks in id order: places 0 to 2 are the first group, 3 and 4 the second, and 5
    // is button 7.
    auto checks = [&] {
        std::vector<int> v;
        for (int id : {1, 2, 3, 5, 6, 7})
            v.push_back(dlg.buttons[id].GetCheck());
        return v;
    };
    dlg.buttons[1].SetCheck(1);
    dlg.buttons[5].SetCheck(1);
    dlg.buttons[7].SetCheck(1);
    dlg.buttons[3].SetCheck(1); // from the middle of the first group: walks back and forth
    // Button 1 lost its check to button 3, while 5 and 7 sit in other groups and keep theirs.
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 1, 0, 1}));
    dlg.buttons[6].SetCheck(1); // the label ends the first group; 7 starts its own
    // Only button 5 gives way to 6; buttons 3 and 7 stay on.
    EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 0, 1, 1}));
    // A check button leaves the others as they are.
    dlg.buttons[2].SetButtonType(CColorButton::kCheck);
    dlg.buttons[2].SetCheck(1);
    // Buttons 2 and 3 are now both on in one group: the type of the button being checked decides
    // whether its neighbours are cleared.
    EXPECT_EQ(checks(), (std::vector<int>{0, 1, 1, 0, 1, 1}));
}

TEST(ColorButton, CheckedButtonPositionInTheGroup)
{
    ButtonsDialog dlg;
    // -1 stands for a group with nothing checked; 0 would mean its first button.
    EXPECT_EQ(dlg.buttons[2].GetCheckedButton(), -1);
    dlg.buttons[3].SetCheck(1);
    // The answer is a zero-based place counted from the start of the group, not a control id:
    // button 3 is at place 2. Whichever member is asked, the answer is the same.
    EXPECT_EQ(dlg.buttons[1].GetCheckedButton(), 2);
    EXPECT_EQ(dlg.buttons[2].GetCheckedButton(), 2);
    // The second group knows nothing of it.
    EXPECT_EQ(dlg.buttons[6].GetCheckedButton(), -1);
    dlg.buttons[6].SetCheck(1);
    EXPECT_EQ(dlg.buttons[5].GetCheckedButton(), 1);
}

TEST(ColorButton, DisabledCheckedButtonShowsOffColourButSunken)
{
    Dialog dlg("paint");
    dlg.AddControl(10, ControlKind::Button, "");
    dlg.AddControl(11, ControlKind::Button, "");
    dlg.Create();
    // The corners are left, top, right, bottom, so both controls are 60 by 30 pixels and their
    // last pixel is (59, 29), which the edge checks below rely on.
    dlg.MoveControl(10, Rect{10, 10, 70, 40});
    dlg.MoveControl(11, Rect{80, 10, 140, 40});
    dlg.Widget()->resize(160, 60);
    dlg.Widget()->show();
    CColorButton on, off;
    // Both buttons get the same type, colours and check. Only the enabled state set after the loop
    // differs, so a difference between the two pictures comes from that alone.
    for (auto [button, id] : {std::pair{&on, 10}, std::pair{&off, 11}}) {
        button->SubclassDlgItem(id, dlg);
        button->SetButtonType(CColorButton::kCheck);
        button->SetOnColor(kYellow);
        button->SetOffColor(kBlue);
        button->SetCheck(1);
    }
    dlg.Enable(11, false);
    dialogtest::Settle();
    const QImage enabled = dialogtest::Shot(dlg.Control(10), "colorbutton_checked");
    const QImage disabled = dialogtest::Shot(dlg.Control(11), "colorbutton_checked_disabled");
    ASSERT_FALSE(enabled.isNull());
    ASSERT_FALSE(disabled.isNull());
    // Qt keeps red in the high byte of a pixel, the opposite of a COLORREF, so the channels are
    // taken apart and packed again before they are compared with the constants.
    auto bgr = [](const QImage& img, int x, int y) { return platform::RGB(qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y))); };
    // (30, 15) is the middle of the face. The captions are empty, so no text covers that pixel.
    EXPECT_EQ(bgr(enabled, 30, 15), kYellow);
    EXPECT_EQ(bgr(disabled, 30, 15), kBlue);
    // Sunken: the outer top-left edge is the shadow colour, the bottom-right the highlight.
    EXPECT_EQ(bgr(disabled, 0, 0), platform::COLOR_BTNSHADOW_VALUE);
    EXPECT_EQ(bgr(disabled, 59, 29), platform::COLOR_BTNHILIGHT_VALUE);
    // Unchecked and enabled: raised, light top-left.
    on.SetCheck(0);
    dialogtest::Settle();
    const QImage raised = dlg.Control(10)->grab().toImage();
    // The off colour alone cannot tell a disabled checked button from an unchecked one, since both
    // show blue in the middle; the edge makes the difference.
    EXPECT_EQ(bgr(raised, 0, 0), platform::COLOR_3DLIGHT_VALUE);
    EXPECT_EQ(bgr(raised, 30, 15), kBlue);
}

// Plays the bitmap loader handed to SetBitmap. An id it does not know, such as 0 or 99, yields a
// bitmap on which Create() was never called, and that is the refused case.
platform::Bitmap Strip(uint32_t id)
{
    platform::Bitmap b;
    if (id == 1)
        b.Create(64, 16);
    else if (id == 2)
        b.Create(16, 48);
    else if (id == 3)
        b.Create(20, 16);
    return b;
}

TEST(ColorButton, PictureStripsGiveSquareImages)
{
    struct Row {
        uint32_t id;
        int result, count, cell;
    };
    // The shorter side gives the cell and the longer side divided by it the count: 64x16 holds 4,
    // 16x48 holds 3, and 20x16 holds 1 with 4 pixels left over. A refused bitmap leaves count and
    // width at 0.
    const Row rows[] = {{1, 1, 4, 16}, {2, 1, 3, 16}, {3, 1, 1, 16}, {0, 0, 0, 0}, {99, 0, 0, 0}};
    for (const Row& r : rows) {
        CColorButton button;
        EXPECT_EQ(button.SetBitmap(r.id, &Strip), r.result) << r.id;
        EXPECT_EQ(button.GetImageCount(), r.count) << r.id;
        EXPECT_EQ(button.GetImageWidth(), r.cell) << r.id;
    }
}

TEST(SpinButtonCtrlEx, FormatsFollowTheStep)
{
    // Steps below 1 get as many decimals as their power of ten needs: 0.1 is 10 to the -1 and
    // takes one, 0.01 takes two.
    EXPECT_EQ(CSpinButtonCtrlEx::FormatForStep(0.1), "%.1f");
    EXPECT_EQ(CSpinButtonCtrlEx::FormatForStep(0.01), "%.2f");
    EXPECT_EQ(CSpinButtonCtrlEx::FormatForStep(1), "%.0f");
    // From 10 to the 2 the exponent ends up as the field width, and there are no decimals.
    EXPECT_EQ(CSpinButtonCtrlEx::FormatForStep(100), "%2.0f");
    // No logarithm of a step that is not positive.
    EXPECT_EQ(CSpinButtonCtrlEx::FormatForStep(0), "%g");
    EXPECT_EQ(CSpinButtonCtrlEx::FormatForStep(-5), "%g");
}

TEST(SpinButtonCtrlEx, StepsTheBuddyInsideItsRange)
{
    Dialog dlg("spin");
    dlg.AddControl(20, ControlKind::Edit);
    dlg.AddControl(21, ControlKind::Spin);
    dlg.Create();
    CSpinButtonCtrlEx spin;
    ASSERT_TRUE(spin.SubclassDlgItem(21, 20, dlg));
    dlg.SetText(20, "1.5");
    // No range yet: the arrows do nothing to the value.
    auto* box = qobject_cast<QSpinBox*>(dlg.Control(21));
    ASSERT_NE(box, nullptr);
    box->stepUp();
    EXPECT_EQ(dlg.GetText(20), "1.5");
    spin.SetRange(0.0, 10.0, 0.1);
    EXPECT_EQ(dlg.GetText(20), "1.5"); // checked once, written with one decimal
    box->stepUp();
    EXPECT_EQ(dlg.GetText(20), "1.6");
    box->stepDown();
    box->stepDown();
    EXPECT_EQ(dlg.GetText(20), "1.4");
    dlg.SetText(20, "9.95");
    // 9.95 is still inside the range, so the -1 stands for one step upward: 9.95 + 0.1 = 10.05
    // passes 10.0, the edit gets the limit, and the false return reports that the value did not
    // fit.
    EXPECT_FALSE(spin.CheckValue(-1)); // past the top: clamped
    EXPECT_EQ(dlg.GetText(20), "10.0");
    // The arrows work on the spin control, not on the edit, so a read-only edit has to be
    // respected there as well.
    dlg.SetReadOnly(20, true);
    box->stepDown();
    EXPECT_EQ(dlg.GetText(20), "10.0");
}

TEST(ComboThickSel, ThicknessOfTextOrPosition)
{
    Dialog dlg("thick");
    dlg.AddControl(30, ControlKind::DropList);
    dlg.Create();
    CComboThickSel combo;
    combo.SubclassDlgItem(30, dlg);
    for (const char* t : {"1", "2", "x", "7"})
        dlg.AddString(30, t);
    EXPECT_EQ(combo.GetThickness(0), 1);
    EXPECT_EQ(combo.GetThickness(2), 3); // not a number: its position + 1
    // The text wins over the position, which would have given 4.
    EXPECT_EQ(combo.GetThickness(3), 7);
    // An index past the four entries falls back to 1, as does an empty selection.
    EXPECT_EQ(combo.GetThickness(9), 1);
    EXPECT_EQ(combo.GetThickness(), 1); // nothing selected
    dlg.SetCurSel(30, 1);
    EXPECT_EQ(combo.GetThickness(), 2);
}

TEST(Input, EnterReachesThePageAsKeyUpThenChar)
{
    // The edit is added in OnCreateControls, so it exists once Create() returns. OnMessage keeps
    // the messages in order of arrival and drops their last argument.
    struct Page : CChildDlg {
        std::vector<std::pair<uint32_t, uintptr_t>> heard;
        void OnCreateControls() override { AddControl(40, ControlKind::Edit); }
        void OnMessage(uint32_t msg, uintptr_t w, intptr_t) override { heard.push_back({msg, w}); }
    } page;
    page.Create();
    CInput input;
    ASSERT_TRUE(input.SubclassDlgItem(40, page));
    page.Widget()->show();
    page.Control(40)->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers before it returns, so the list is complete when it is checked and the
    // events can live on the stack.
    QCoreApplication::sendEvent(page.Control(40), &press);
    QCoreApplication::sendEvent(page.Control(40), &release);
    // Press and release together give exactly two messages, with no key-down among them.
    ASSERT_EQ(page.heard.size(), 2u);
    EXPECT_EQ(page.heard[0], (std::pair<uint32_t, uintptr_t>{WM_KEYUP, VK_RETURN}));
    // VK_RETURN and the carriage return character are both 13, so the same constant serves as key
    // code and as character.
    EXPECT_EQ(page.heard[1], (std::pair<uint32_t, uintptr_t>{WM_CHAR, VK_RETURN}));
    // The edit may go first: the watcher goes with it.
    page.DestroyWindow();
    input.Detach();
}

TEST(SlideSwitch, ClickTogglesTheStatus)
{
    Dialog dlg("switch");
    dlg.AddControl(50, ControlKind::Button);
    dlg.Create();
    CSlideSwitch sw;
    sw.SubclassDlgItem(50, dlg);
    EXPECT_EQ(sw.GetStatus(), 0);
    dlg.Fire(50, platform::Notify::Clicked);
    EXPECT_EQ(sw.GetStatus(), 1);
    dialogtest::Shot(dlg.Control(50), "slide_switch_on");
    // The second click brings the status back to 0: it is a state, not a count of clicks.
    dlg.Fire(50, platform::Notify::Clicked);
    EXPECT_EQ(sw.GetStatus(), 0);
}

} // namespace
