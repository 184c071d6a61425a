/*
 * Checks dialogs with their controls, notifications, timers and pages, and also the scripted
 * answers to message boxes and the choice of language. A typical test adds controls by id, calls
 * Create and then acts as the user through calls such as SetText, Fire and PressEnter, or through
 * Qt key events sent to the widget. Where a modal run or a message box is expected, a ScriptedUi
 * is installed first and its queued answers are used up in order. SettingsDialog serves several
 * tests, and their expected values rest on its starting members. The language is shared by the
 * whole process, so the tests that switch it end in English.
 */
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/Window.h"

#include "platform/core/Strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// Makes a script the current UI and turns its reports into test failures. The caller owns the
// result and holds it in a unique_ptr; an answer that was not asked for is reported when the
// script is destroyed, so it fails the test as well.
ScriptedUi* NewScript()
{
    auto* ui = new ScriptedUi([](const std::string& m) { ADD_FAILURE() << m; });
    ui->Install();
    return ui;
}

// The ids of a radio group follow one another, because calls such as CheckRadioButton name a group
// by its first and last id.
enum : int {
    IDC_COUNT = 1001,
    IDC_GAIN = 1002,
    IDC_NAME = 1003,
    IDC_MODE_A = 1010,
    IDC_MODE_B = 1011,
    IDC_MODE_C = 1012,
    IDC_KIND_X = 1020,
    IDC_KIND_Y = 1021,
    IDC_ENABLE = 1030,
    IDC_LIST = 1040,
    IDC_APPLY = 1050,
    IDC_REPORT = 1060,
};

// A settings dialog as the device pages are written: members exchanged
// with controls, ranges checked on OK.
class SettingsDialog : public Dialog {
public:
    // The order of the radio buttons matters: kGroup on A starts one group and kGroup on X starts
    // the next. A, B and C therefore exclude one another without touching X and Y.
    SettingsDialog() : Dialog("Settings")
    {
        AddControl(IDC_COUNT, ControlKind::Edit);
        AddControl(IDC_GAIN, ControlKind::Edit);
        AddControl(IDC_NAME, ControlKind::Edit);
        AddControl(IDC_MODE_A, ControlKind::Radio, "A", {}, kGroup);
        AddControl(IDC_MODE_B, ControlKind::Radio, "B");
        AddControl(IDC_MODE_C, ControlKind::Radio, "C");
        AddControl(IDC_KIND_X, ControlKind::Radio, "X", {}, kGroup);
        AddControl(IDC_KIND_Y, ControlKind::Radio, "Y");
        AddControl(IDC_ENABLE, ControlKind::CheckBox, "Enable");
        AddControl(IDC_LIST, ControlKind::DropList);
        AddControl(IDC_APPLY, ControlKind::Button, "Apply");
        AddControl(IDOK, ControlKind::DefaultButton, "OK");
        AddControl(IDCANCEL, ControlKind::Button, "Cancel");
        // The box has already toggled when this runs, so GetCheck gives the new state.
        On(IDC_ENABLE, Notify::Clicked, [this] { Enable(IDC_LIST, GetCheck(IDC_ENABLE) != 0); ++clicks; });
        On(IDC_APPLY, Notify::Clicked, [this] { ++applied; });
    }
    // The starting values pass the checks in DoDataExchange, so when an exchange fails, the cause
    // is the one text that a test has changed.
    int count = 10;
    double gain = 1.5;
    std::string name = "CH01";
    // An index within the group, not a control id: 1 is IDC_MODE_B, and -1 means that no button is
    // checked.
    int mode = 1;
    int kind = 0;
    int enable = 0;
    // An index into the entries added in OnInitDialog: 2 is "three".
    int list = 2;
    int applied = 0;
    int clicks = 0;

protected:
    // Fills the list before the base call, since index 2 can be selected only when three entries
    // are there.
    bool OnInitDialog() override
    {
        for (const char* s : {"one", "two", "three"}) {
            const int i = AddString(IDC_LIST, s);
            // The data differs from the index, so a mix-up of the two shows: "two" has index 1 and
            // data 102.
            SetItemData(IDC_LIST, i, 101 + i);
        }
        Dialog::OnInitDialog();
        // Does for the starting value what the click handler does for later changes. Without it
        // the list would be enabled while its box is unchecked.
        Enable(IDC_LIST, enable != 0);
        return true;
    }
    // One description serves both directions: members to controls when the dialog is created,
    // controls to members on UpdateData(true). MinMax and MaxChars take no control id, so they
    // have to follow the Text call of the field they check for the focus to land on the right
    // control.
    void DoDataExchange(DataExchange& dx) override
    {
        dx.Text(IDC_COUNT, count);
        dx.MinMax(count, 1, 100);
        dx.Text(IDC_GAIN, gain);
        dx.MinMax(gain, 0.1, 10.0);
        dx.Text(IDC_NAME, name);
        // The limit counts bytes, not characters: seven Japanese characters take 21 bytes in UTF-8
        // and are refused.
        dx.MaxChars(name, 8);
        // A group is named by its first button, and the member receives the index of the checked
        // one.
        dx.Radio(IDC_MODE_A, mode);
        dx.Radio(IDC_KIND_X, kind);
        dx.Check(IDC_ENABLE, enable);
        dx.CBIndex(IDC_LIST, list);
    }
};

} // namespace

TEST(Dialog, ExchangeLoadsMembersIntoControls)
{
    SettingsDialog dlg;
    dlg.Create();
    EXPECT_EQ(dlg.GetText(IDC_COUNT), "10");
    EXPECT_EQ(dlg.GetText(IDC_GAIN), "1.5");
    EXPECT_EQ(dlg.GetText(IDC_NAME), "CH01");
    EXPECT_EQ(dlg.GetCheck(IDC_MODE_B), 1);
    EXPECT_EQ(dlg.GetCheck(IDC_MODE_A), 0);
    EXPECT_EQ(dlg.GetCheck(IDC_KIND_X), 1);
    EXPECT_EQ(dlg.GetCurSel(IDC_LIST), 2);
    EXPECT_EQ(dlg.GetItemData(IDC_LIST, 1), 102u);
    EXPECT_FALSE(dlg.IsEnabled(IDC_LIST));
}

TEST(Dialog, RangeErrorKeepsDialogOpenAndFocusesTheControl)
{
    std::unique_ptr<ScriptedUi> ui(NewScript());
    // The lambda plays the user while DoModal runs. The first Enter meets 250, outside 1 to 100,
    // so the dialog stays open; the second meets valid values and ends it with IDOK.
    ui->ExpectDialog([&ui](Dialog& d) {
        // Queued before Enter is pressed, because the range check asks its message box inside
        // PressEnter, and a question without a scripted answer is a failure.
        ui->ExpectMessage("between 1 and 100", IDOK, MB_OK);
        d.SetText(IDC_COUNT, "250");
        d.PressEnter();
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(d.GetFocusId(), IDC_COUNT);
        d.SetText(IDC_COUNT, "25");
        d.SetText(IDC_GAIN, "2.25");
        d.PressEnter();
    });
    SettingsDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.count, 25);
    EXPECT_DOUBLE_EQ(dlg.gain, 2.25);
    EXPECT_EQ(ui->Remaining(), 0u);
}

TEST(Dialog, ParseErrorsOfEachKind)
{
    struct Case { int id; const char* text; const char* message; };
    // The first five texts fail as numbers: stray letters, empty, too large for an int, no number,
    // and a valid number outside its range. The last fails on its length.
    const Case cases[] = {
        {IDC_COUNT, "12x", "Please enter an integer."},
        {IDC_COUNT, "", "Please enter an integer."},
        {IDC_COUNT, "99999999999", "Please enter an integer."},
        {IDC_GAIN, "abc", "Please enter a number."},
        {IDC_GAIN, "11", "between 0.1 and 10"},
        {IDC_NAME, "日本語テキスト", "no more than 8"}, // 7 characters, 21 bytes
    };
    for (const Case& k : cases) {
        // A new script and dialog for each case keep the cases apart. The script is declared
        // first, so it outlives the dialog and can still report a message that did not come.
        std::unique_ptr<ScriptedUi> ui(NewScript());
        ui->ExpectMessage(k.message, IDOK);
        SettingsDialog dlg;
        dlg.Create();
        dlg.SetText(k.id, k.text);
        EXPECT_FALSE(dlg.UpdateData(true)) << k.text;
        EXPECT_EQ(dlg.GetFocusId(), k.id) << k.text;
        EXPECT_EQ(dlg.count, 10); // nothing after the failure... and nothing before it changed
    }
}

TEST(Dialog, RadioGroupsAreIndependent)
{
    SettingsDialog dlg;
    dlg.Create();
    // Firing Clicked on a radio button also checks it, as a user's click would: C has index 2 in
    // its group.
    dlg.Fire(IDC_MODE_C, Notify::Clicked);
    EXPECT_EQ(dlg.GetRadioIndex(IDC_MODE_A), 2);
    EXPECT_EQ(dlg.GetRadioIndex(IDC_KIND_X), 0); // the other group keeps its choice
    dlg.CheckRadioButton(IDC_KIND_X, IDC_KIND_Y, IDC_KIND_Y);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_KIND_X, IDC_KIND_Y), IDC_KIND_Y);
    EXPECT_EQ(dlg.GetCheck(IDC_MODE_C), 1);
    // An index of -1 clears the group. The exchange accepts that and stores -1 in mode.
    dlg.SetRadioIndex(IDC_MODE_A, -1);
    EXPECT_EQ(dlg.GetRadioIndex(IDC_MODE_A), -1);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.mode, -1);
    EXPECT_EQ(dlg.kind, 1);
}

TEST(Dialog, CheckBoxClickRunsHandlerAfterToggling)
{
    SettingsDialog dlg;
    dlg.Create();
    // The first click turns 0 into 1 and enables the list, the second turns it back. A handler
    // that ran before the toggle would read the old state, and both expectations for the list
    // would fail.
    dlg.Fire(IDC_ENABLE, Notify::Clicked);
    EXPECT_EQ(dlg.GetCheck(IDC_ENABLE), 1);
    EXPECT_TRUE(dlg.IsEnabled(IDC_LIST));
    dlg.Fire(IDC_ENABLE, Notify::Clicked);
    EXPECT_FALSE(dlg.IsEnabled(IDC_LIST));
    EXPECT_EQ(dlg.clicks, 2);
}

TEST(Dialog, TextExtentInTheControlsFont)
{
    Dialog dlg("measure");
    dlg.AddControl(1, ControlKind::DropList);
    dlg.Create();
    const Size one = dlg.MeasureText(1, "No1:Logger");
    const Size two = dlg.MeasureText(1, "No1:LoggerNo1:Logger");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(one.cy, 0);
    // The margin of 2 leaves room for rounding when the doubled text is measured.
    EXPECT_NEAR(two.cx, 2 * one.cx, 2) << "twice the text, twice as wide";
    EXPECT_EQ(dlg.MeasureText(99, "text"), Size{}) << "no such control";
}

// A dialog that keeps Return for its own use while an edit has the focus.
class ReturnKeepingDialog : public Dialog {
public:
    using Dialog::Dialog;
    // Counts the key, and passes it on to the base class only while OK has the focus. Elsewhere
    // Return is swallowed and the dialog stays open.
    void PressEnter() override
    {
        ++presses;
        if (GetFocusId() == IDOK)
            Dialog::PressEnter();
    }
    int presses = 0;
};

TEST(Dialog, PressEnterCanBeTakenOverByADialog)
{
    ReturnKeepingDialog dlg("keeps return");
    dlg.AddControl(5, ControlKind::Edit);
    dlg.AddControl(IDOK, ControlKind::DefaultButton, "OK");
    dlg.Create();
    dlg.SetFocus(5);
    // Sent straight to the dialog's widget, so the key handling runs without showing the window or
    // starting an event loop.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.Widget(), &ret);
    EXPECT_EQ(dlg.presses, 1) << "the real key reaches the override";
    EXPECT_FALSE(dlg.IsEnded());
    dlg.SetFocus(IDOK);
    // With OK focused the override calls the base class, which ends the dialog.
    dlg.PressEnter();
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Result(), IDOK);
}

TEST(Dialog, EscapeCancelsAndEnterOnAFocusedButtonClicksIt)
{
    std::unique_ptr<ScriptedUi> ui(NewScript());
    ui->ExpectDialog([](Dialog& d) {
        // Enter goes to the focused push button, so applied becomes 1 and OK is not pressed.
        // Escape then ends the run, and the 77 in the control does not reach count.
        d.SetFocus(IDC_APPLY);
        d.PressEnter(); // the focused push button, not OK
        EXPECT_FALSE(d.IsEnded());
        d.SetText(IDC_COUNT, "77");
        d.PressEscape();
    });
    SettingsDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.applied, 1);
    EXPECT_EQ(dlg.count, 10); // cancel keeps the members
    // The window goes when the modal run ends, but the object stays, so its members can still be
    // read.
    EXPECT_FALSE(dlg.IsCreated());
}

TEST(Dialog, RealKeyEventsReachTheRules)
{
    SettingsDialog dlg;
    dlg.Create();
    dlg.SetFocus(IDC_COUNT);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.Widget(), &esc);
    // The end and the result are recorded for a dialog that was only created, so no modal run is
    // needed to check them.
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Result(), IDCANCEL);
}

TEST(Dialog, ChildPageIgnoresEnterAndEscape)
{
    // The second argument makes the dialog a page inside another one. Enter and Escape, called
    // directly or sent as key events, must end neither the page nor the dialog around it.
    Dialog page("page", true);
    page.AddControl(IDC_NAME, ControlKind::Edit);
    SettingsDialog outer;
    outer.AddPage(2000, page);
    // Creating the outer dialog creates the page's window too, and destroying it takes that window
    // down. The page object itself stays with its owner, here the stack.
    outer.Create();
    ASSERT_TRUE(page.IsCreated());
    page.SetFocus(IDC_NAME);
    page.PressEnter();
    page.PressEscape();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(page.Widget(), &enter);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(page.Widget(), &esc);
    EXPECT_FALSE(outer.IsEnded());
    EXPECT_FALSE(page.IsEnded());
    outer.DestroyWindow();
    EXPECT_FALSE(page.IsCreated());
}

TEST(Dialog, ListOperationsWithItemData)
{
    Dialog dlg("lists");
    dlg.AddControl(1, ControlKind::Combo);
    dlg.AddControl(2, ControlKind::ListBox);
    dlg.Create();
    // The list calls give the same results for a combo and a list box, so one sequence runs on
    // both.
    for (int id : {1, 2}) {
        EXPECT_EQ(dlg.AddString(id, "COM1"), 0);
        EXPECT_EQ(dlg.AddString(id, "COM3"), 1);
        // The list is now COM1, COM2, COM3. The data 3 is set on index 2, and after the entry at 0
        // is deleted it is found at index 1.
        EXPECT_EQ(dlg.InsertString(id, 1, "COM2"), 1);
        EXPECT_TRUE(dlg.SetItemData(id, 2, 3));
        EXPECT_EQ(dlg.GetItemData(id, 2), 3u);
        // Case does not count: "com3" finds the entry "COM3".
        EXPECT_EQ(dlg.FindStringExact(id, -1, "com3"), 2);
        EXPECT_EQ(dlg.FindStringExact(id, -1, "COM9"), -1);
        EXPECT_EQ(dlg.SetCurSel(id, 2), 2);
        EXPECT_EQ(dlg.GetItemText(id, dlg.GetCurSel(id)), "COM3");
        EXPECT_TRUE(dlg.DeleteString(id, 0));
        EXPECT_EQ(dlg.GetItemData(id, 1), 3u); // data moves with its item
        // Two entries are left, so 7 is out of range. The call returns -1 and also drops the
        // earlier selection.
        EXPECT_EQ(dlg.SetCurSel(id, 7), -1);
        EXPECT_EQ(dlg.GetCurSel(id), -1);
        dlg.ResetContent(id);
        EXPECT_EQ(dlg.GetCount(id), 0);
        EXPECT_FALSE(dlg.DeleteString(id, 0));
    }
    // An editable combo whose text is typed over has no selection.
    dlg.AddString(1, "192.168.0.1");
    // An entry is selected first, so that the -1 below shows that SetText removed the selection.
    dlg.SetCurSel(1, 0);
    dlg.SetText(1, "10.0.0.2");
    EXPECT_EQ(dlg.GetCurSel(1), -1);
    EXPECT_EQ(dlg.GetText(1), "10.0.0.2");
}

TEST(Dialog, SpinSliderProgressDateAndTab)
{
    Dialog dlg("misc");
    dlg.AddControl(1, ControlKind::Edit);
    dlg.AddControl(2, ControlKind::Spin);
    dlg.AddControl(3, ControlKind::Slider);
    dlg.AddControl(4, ControlKind::Progress);
    dlg.AddControl(5, ControlKind::DateTime);
    dlg.AddControl(6, ControlKind::Tab);
    dlg.Create();
    // Ties the edit to the spin control, so that its position appears there as text.
    dlg.SetBuddy(2, 1);
    dlg.SetRange(2, 0, 20);
    // 25 lies above the range 0 to 20 and is cut to 20, both in the position and in the edit.
    dlg.SetPos(2, 25);
    EXPECT_EQ(dlg.GetPos(2), 20);
    EXPECT_EQ(dlg.GetText(1), "20");
    dlg.SetRange(3, -5, 5);
    dlg.SetPos(3, -3);
    EXPECT_EQ(dlg.GetPos(3), -3);
    dlg.SetRange(4, 0, 1000);
    dlg.SetPos(4, 400);
    EXPECT_EQ(dlg.GetPos(4), 400);
    // A leap day with a time just before midnight: the date and the time, down to the second, must
    // come back as they were set.
    const DateTime when{2024, 2, 29, 23, 59, 58};
    dlg.SetDateTime(5, when);
    EXPECT_EQ(dlg.GetDateTime(5), when);
    int selChanges = 0;
    dlg.On(6, Notify::SelChange, [&] { ++selChanges; });
    dlg.AddString(6, "Y-T");
    dlg.AddString(6, "X-Y");
    dlg.SetCurSel(6, 1);
    EXPECT_EQ(dlg.GetCurSel(6), 1);
    EXPECT_EQ(selChanges, 0); // set from code: no notification
}

TEST(Dialog, ReportListColumnsRowsAndEvents)
{
    Dialog dlg("report");
    dlg.AddControl(IDC_REPORT, ControlKind::ListView);
    dlg.Create();
    EXPECT_EQ(dlg.InsertColumn(IDC_REPORT, 0, "Channel", 80), 0);
    EXPECT_EQ(dlg.InsertColumn(IDC_REPORT, 1, "Value", 60, LVCFMT_RIGHT), 1);
    EXPECT_EQ(dlg.InsertItem(IDC_REPORT, 0, "CH01"), 0);
    // Inserting at 0 moves CH01 down to row 1, which is why the calls below use row 1 for it.
    EXPECT_EQ(dlg.InsertItem(IDC_REPORT, 0, "CH00"), 0);
    EXPECT_TRUE(dlg.SetItemText(IDC_REPORT, 1, 1, "3.5"));
    // Row 5 does not exist: the call returns false and adds no row.
    EXPECT_FALSE(dlg.SetItemText(IDC_REPORT, 5, 1, "x"));
    EXPECT_TRUE(dlg.SetRowData(IDC_REPORT, 1, 42));
    EXPECT_EQ(dlg.GetItemText(IDC_REPORT, 1, 0), "CH01");
    EXPECT_EQ(dlg.GetItemText(IDC_REPORT, 1, 1), "3.5");
    EXPECT_EQ(dlg.GetRowData(IDC_REPORT, 1), 42u);
    dlg.SelectRow(IDC_REPORT, 1);
    EXPECT_EQ(dlg.GetSelectedRow(IDC_REPORT), 1);
    int sorted = -1;
    dlg.On(IDC_REPORT, Notify::HeaderClick, [&](NotifyInfo& info) { sorted = info.column; });
    // The handler answers through accept. Fire passes the caller's own NotifyInfo, so the verdict
    // can be read from edit afterwards.
    dlg.On(IDC_REPORT, Notify::EndLabelEdit, [&](NotifyInfo& info) { info.accept = info.text != "bad"; });
    NotifyInfo header;
    header.column = 1;
    dlg.Fire(IDC_REPORT, Notify::HeaderClick, header);
    EXPECT_EQ(sorted, 1);
    NotifyInfo edit;
    edit.item = 0;
    edit.text = "bad";
    dlg.Fire(IDC_REPORT, Notify::EndLabelEdit, edit);
    EXPECT_FALSE(edit.accept);
    EXPECT_TRUE(dlg.DeleteItem(IDC_REPORT, 0));
    EXPECT_EQ(dlg.GetItemCount(IDC_REPORT), 1);
    dlg.DeleteAllItems(IDC_REPORT);
    EXPECT_EQ(dlg.GetItemCount(IDC_REPORT), 0);
}

TEST(Dialog, PostFromAnotherThreadArrivesAndFailsAfterDestroy)
{
    struct Receiver : Dialog {
        Receiver() : Dialog("r") {}
        std::vector<uint32_t> got;
        void OnMessage(uint32_t msg, uintptr_t, intptr_t) override { got.push_back(msg); }
    } dlg;
    // Post returns false when there is no window, before Create as well as after DestroyWindow.
    EXPECT_FALSE(dlg.Post(WM_USER + 1, 0, 0)); // no window yet
    dlg.Create();
    std::thread worker([&] { EXPECT_TRUE(dlg.Post(WM_USER + 100, 7, 8)); });
    worker.join();
    QElapsedTimer t;
    t.start();
    // The message arrives through the event loop, so events are processed until it is there. The
    // limit of 5000 ms lets a lost message fail the assertion below instead of hanging the run.
    while (dlg.got.empty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(dlg.got.size(), 1u);
    EXPECT_EQ(dlg.got[0], WM_USER + 100);
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.Post(WM_USER + 100, 0, 0));
}

TEST(ScriptedUi, AnswersYesNoCancelInOrder)
{
    std::unique_ptr<ScriptedUi> ui(NewScript());
    // An expectation matches on part of the text and on the buttons. The icon flag in the first
    // call below does not count as a mismatch.
    ui->ExpectMessage("preserve it?", IDNO, MB_YESNOCANCEL).ExpectMessage("deleted?", IDYES, MB_YESNO);
    EXPECT_EQ(GetUi().MessageBox("The measuring data not preserved remains.\nDo you preserve it?", {},
                                 MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(GetUi().MessageBox("Is the measuring data deleted?", {}, MB_YESNO), IDYES);
    EXPECT_EQ(ui->Remaining(), 0u);
    EXPECT_TRUE(ui->Failures().empty());
}

TEST(ScriptedUi, ReportsUnexpectedAndMismatchedQuestions)
{
    std::vector<std::string> reports;
    {
        // Collects the reports instead of failing, since here they are the expected result. The
        // vector stands outside the block because the script still reports while it is being
        // destroyed.
        ScriptedUi ui([&](const std::string& m) { reports.push_back(m); });
        ui.Install();
        // Nothing scripted: the question is reported and cancelled.
        EXPECT_EQ(GetUi().MessageBox("Overwrite?", {}, MB_YESNOCANCEL), IDCANCEL);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("unexpected message box"), std::string::npos);
        // Scripted Yes/No but asked Yes/No/Cancel.
        ui.ExpectMessage("Save", IDYES, MB_YESNO);
        // The wrong buttons are reported, yet the scripted answer is still given.
        EXPECT_EQ(GetUi().MessageBox("Save changes?", {}, MB_YESNOCANCEL), IDYES);
        EXPECT_EQ(reports.size(), 2u);
        // A file dialog where a message was scripted.
        ui.ExpectMessage("x", IDOK);
        // A request of the wrong kind is reported and answered as cancelled, with an empty result.
        EXPECT_FALSE(GetUi().ChooseFile(FileRequest{}).has_value());
        EXPECT_EQ(reports.size(), 3u);
        ui.ExpectFolder(std::string("/tmp"));
    } // an answer left over is reported too
    // Three reports came inside the block and two at its end, which fits the message "x" that the
    // file dialog did not use up and the folder that was not asked for.
    EXPECT_EQ(reports.size(), 5u);
    EXPECT_NE(reports.back().find("never asked"), std::string::npos);
}

TEST(ScriptedUi, ANoticeThatMayComeIsLetThroughUnlessTheScriptTakesIt)
{
    std::vector<std::string> reports;
    {
        ScriptedUi ui([&](const std::string& m) { reports.push_back(m); });
        ui.Install();
        // Lets an OK box with this text appear without using up a scripted answer.
        ui.MayShow("were not read");
        ui.ExpectMessage("Saved", IDOK);
        // Not scripted: let through, answered OK, the script still waits.
        EXPECT_EQ(GetUi().MessageBox("Device 1: 3 scans were not read.", {}, MB_OK), IDOK);
        EXPECT_EQ(ui.Remaining(), 1u);
        EXPECT_EQ(GetUi().MessageBox("Saved.", {}, MB_OK), IDOK);
        // Scripted: the script takes it and answers it.
        ui.ExpectMessage("not read", IDCANCEL);
        // The script comes before the permission: the answer is the scripted IDCANCEL, and Shown
        // keeps its single entry.
        EXPECT_EQ(GetUi().MessageBox("Device 2: 1 scans were not read.", {}, MB_OK), IDCANCEL);
        EXPECT_EQ(ui.Remaining(), 0u);
        EXPECT_TRUE(reports.empty());
        ASSERT_EQ(ui.Shown().size(), 1u);
        EXPECT_EQ(ui.Shown()[0], "Device 1: 3 scans were not read.");
        // Asked holds the three boxes so far, whether the script answered them or they were let
        // through.
        EXPECT_EQ(ui.Asked().size(), 3u);
        // A question with the same words is no notice: it is reported.
        EXPECT_EQ(GetUi().MessageBox("5 scans were not read. Go on?", {}, MB_YESNO), IDCANCEL);
        EXPECT_EQ(reports.size(), 1u);
        // Nor is another text.
        EXPECT_EQ(GetUi().MessageBox("The file is damaged.", {}, MB_OK), IDOK);
        // An unexpected box with only an OK button is reported but still answered IDOK, while the
        // Yes/No question above got IDCANCEL.
        EXPECT_EQ(reports.size(), 2u);
    }
    // The script had no answers left, so its destruction adds no report.
    EXPECT_EQ(reports.size(), 2u);
}

TEST(UiStrings, JapaneseFallsBackToEnglishAndLanguageLibraryChoosesJapanese)
{
    RegisterUiStrings();
    // The null means that there is no Japanese text, so LoadString gives the English one even
    // while Japanese is chosen.
    const StringEntry only[] = {{9001, "English only", nullptr}};
    RegisterStrings("uitest", only, 1);
    EXPECT_FALSE(ChooseLanguage("/nonexistent-folder"));
    EXPECT_EQ(CurrentLanguage(), Language::English);
    SetLanguage(Language::Japanese);
    EXPECT_EQ(LoadString("uitest", 9001), "English only");
    EXPECT_EQ(FormatString(kUiModule, IDS_UI_PARSE_INT_RANGE, "1", "9"), "1 から 9 までの整数を入力してください。");
    // Goes back to English for the check below and for the tests that follow, since the language
    // outlives this test.
    SetLanguage(Language::English);
    EXPECT_EQ(FormatString(kUiModule, IDS_UI_PARSE_INT_RANGE, "1", "9"), "Please enter an integer between 1 and 9.");
}

TEST(Dialog, OwnerDrawnButtonAndComboItems)
{
    Dialog dlg("owner");
    dlg.AddControl(1, ControlKind::Button, "Colour");
    dlg.AddControl(2, ControlKind::DropList);
    dlg.Create();
    dlg.Widget()->resize(200, 100);
    dlg.Widget()->show();
    bool on = false;
    std::vector<DrawItemInfo> seen;
    // The callback reads the variable on by reference, so a later change of it shows in the next
    // drawing.
    dlg.SetOwnerDraw(1, [&](DrawContext& dc, const DrawItemInfo& info) {
        dc.FillSolidRect(info.rect, on ? RGB(255, 0, 0) : RGB(0, 0, 255));
        seen.push_back(info);
    });
    Bitmap off = dlg.RenderControl(1);
    ASSERT_FALSE(off.IsNull());
    EXPECT_EQ(off.GetPixel(3, 3), RGB(0, 0, 255));
    on = true;
    dlg.Invalidate(1);
    EXPECT_EQ(dlg.RenderControl(1).GetPixel(3, 3), RGB(255, 0, 0));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().text, "Colour");
    // The rectangle is relative to the control itself, not to the dialog.
    EXPECT_EQ(seen.back().rect.left, 0);
    // A combo of line thicknesses draws its selection field itself.
    for (int i = 1; i <= 3; ++i)
        dlg.SetItemData(2, dlg.AddString(2, std::to_string(i)), static_cast<uintptr_t>(i));
    // Selects the third entry, whose data is 3: the loop gave the indexes 0, 1 and 2 the data 1, 2
    // and 3.
    dlg.SetCurSel(2, 2);
    std::vector<DrawItemInfo> items;
    dlg.SetOwnerDraw(2, [&](DrawContext& dc, const DrawItemInfo& info) {
        items.push_back(info);
        dc.FillSolidRect(info.rect, RGB(255, 255, 255));
        dc.SelectPen(Pen{PS_SOLID, static_cast<int>(info.itemData), 0});
        const int y = (info.rect.top + info.rect.bottom) / 2;
        dc.MoveTo(info.rect.left + 8, y);
        dc.LineTo(info.rect.right - 8, y);
    });
    dlg.RenderControl(2);
    ASSERT_FALSE(items.empty());
    // The last drawing is that of the combo's selection field and not of a row in its list, which
    // comboEdit tells apart.
    EXPECT_TRUE(items.back().comboEdit);
    EXPECT_EQ(items.back().item, 2);
    EXPECT_EQ(items.back().itemData, 3u);
}

TEST(Dialog, SpinReportsTheStepBeforeTheChange)
{
    Dialog dlg("spin");
    dlg.AddControl(1, ControlKind::Edit);
    dlg.AddControl(2, ControlKind::Spin);
    dlg.Create();
    dlg.SetBuddy(2, 1);
    dlg.SetRange(2, 0, 10);
    dlg.SetPos(2, 5);
    std::vector<std::string> events;
    // For DeltaPos, item carries the step, and the edit still shows the old value: "delta 1 5".
    // Change comes afterwards, when the edit shows 6.
    dlg.On(2, Notify::DeltaPos, [&](NotifyInfo& info) { events.push_back("delta " + std::to_string(info.item) + " " + dlg.GetText(1)); });
    dlg.On(2, Notify::Change, [&] { events.push_back("change " + dlg.GetText(1)); });
    // Steps the Qt spin box behind the control, as its up arrow would. The cast needs Control(2)
    // to be a QAbstractSpinBox, so the control's kind must stay Spin.
    static_cast<QAbstractSpinBox*>(dlg.Control(2))->stepUp();
    EXPECT_EQ(events, (std::vector<std::string>{"delta 1 5", "change 6"}));
}

TEST(UiStrings, LanguageLibraryThatLoadsChoosesJapanese)
{
    namespace fs = std::filesystem;
    fs::path lib;
    // What the library contains does not matter here, only that it loads, so the C maths library
    // is taken from the first of its usual places that exists.
    for (const char* candidate : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
                                  "/lib64/libm.so.6", "/usr/lib64/libm.so.6", "/lib/aarch64-linux-gnu/libm.so.6"})
        if (fs::exists(candidate)) {
            lib = candidate;
            break;
        }
    if (lib.empty())
        GTEST_SKIP() << "no shared library to stand in for the language library";
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("uilang-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A file of that name that is not a library: English.
    std::ofstream(dir / "LangDLL.so") << "not a library";
    // The stream above is a temporary, closed at the end of its statement, so the text is in the
    // file before the load is tried.
    EXPECT_FALSE(ChooseLanguage(dir.string()));
    EXPECT_EQ(CurrentLanguage(), Language::English);
    // The text file already has this name, and without overwrite_existing the copy would fail with
    // an exception.
    fs::copy_file(lib, dir / "LangDLL.so", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(ChooseLanguage(dir.string()));
    EXPECT_EQ(CurrentLanguage(), Language::Japanese);
    EXPECT_EQ(FormatString(kUiModule, IDS_UI_PARSE_INT), "整数を入力してください。");
    // Puts the process back to English for the tests that follow.
    ChooseLanguage("/nonexistent-folder");
    EXPECT_EQ(CurrentLanguage(), Language::English);
    fs::remove_all(dir);
}

TEST(Dialog, NoNotificationsReachAHalfDestroyedDialog)
{
    struct Watch : Dialog {
        std::vector<std::string> log;
        Watch() : Dialog("watch")
        {
            AddControl(1, ControlKind::Edit);
            AddControl(2, ControlKind::Edit);
            // Works on log, a member of Watch, which is destroyed before the Dialog base. If the
            // focus loss reached this handler during destruction, it would use a vector that is
            // gone.
            On(1, Notify::KillFocus, [this] { log.push_back("kill " + GetText(2)); });
            On(1, Notify::SetFocus, [this] { log.push_back("set"); });
        }
    };
    auto dlg = std::make_unique<Watch>();
    dlg->Create();
    dlg->Widget()->show();
    dlg->Widget()->activateWindow();
    QApplication::setActiveWindow(dlg->Widget());
    dlg->SetFocus(1);
    QCoreApplication::processEvents();
    dlg->SetFocus(2);
    QCoreApplication::processEvents();
    // The focus returns to edit 1, the one with the handlers, so that a focused control is
    // destroyed with the window.
    dlg->SetFocus(1);
    QCoreApplication::processEvents();
    // Read now, because log goes with the dialog.
    const size_t seen = dlg->log.size();
    dlg.reset(); // the focused edit goes with the window: its handler must not run
    // The count is only printed. What is tested is that the destruction above ends without a
    // crash.
    SUCCEED() << seen << " focus notifications before destruction";
}

TEST(Dialog, PagesMayGoBeforeOrAfterTheirDialog)
{
    // A connection dialog that deletes the pages plug-ins made, in OnDestroy.
    struct Connect : Dialog {
        // Owns the pages. AddPage takes a reference, so the dialog works with objects that are
        // kept alive here.
        std::vector<std::unique_ptr<Dialog>> pages;
        Connect() : Dialog("Device Connect")
        {
            AddControl(2157, ControlKind::DropList);
            AddControl(2316, ControlKind::Static);
        }
        bool OnInitDialog() override
        {
            for (int i = 0; i < 2; ++i) {
                auto page = std::make_unique<Dialog>("page", true);
                page->AddControl(2000, ControlKind::Edit);
                // Pages added in OnInitDialog are created as well, as the text set on the first
                // one below shows. Only page 0 is made visible.
                AddPage(3000 + i, *page);
                Show(3000 + i, i == 0);
                pages.push_back(std::move(page));
            }
            return Dialog::OnInitDialog();
        }
        void OnDestroy() override
        {
            // The windows are destroyed while the page objects still exist; clear then deletes the
            // objects.
            for (auto& p : pages)
                p->DestroyWindow();
            pages.clear();
        }
    };
    {
        Connect dlg;
        dlg.Create();
        EXPECT_TRUE(dlg.IsVisible(3000));
        EXPECT_FALSE(dlg.IsVisible(3001));
        dlg.pages[0]->SetText(2000, "192.168.1.5");
        EXPECT_EQ(dlg.pages[0]->GetText(2000), "192.168.1.5");
        dlg.DestroyWindow(); // pages deleted inside
        EXPECT_TRUE(dlg.pages.empty());
    }
    // A page deleted while its dialog stays; a page that outlives its dialog.
    auto outer = std::make_unique<Dialog>("outer");
    auto early = std::make_unique<Dialog>("early", true);
    auto late = std::make_unique<Dialog>("late", true);
    outer->AddPage(1, *early);
    outer->AddPage(2, *late);
    outer->Create();
    // Deleting the page leaves its control in outer, no longer visible, until RemoveControl takes
    // the id out.
    early.reset();
    EXPECT_FALSE(outer->IsVisible(1));
    EXPECT_TRUE(outer->RemoveControl(1));
    EXPECT_FALSE(outer->HasControl(1));
    // Takes the window of late down with it, but the object belongs to this test and can be
    // created again.
    outer.reset();
    EXPECT_FALSE(late->IsCreated());
    late->Create(); // on its own now
    EXPECT_TRUE(late->IsCreated());
}

TEST(DialogWindowControl, HostsAWindowAndLetsGoOfItOnEitherSideGoingFirst)
{
    Window window;
    {
        Dialog dialog("host");
        ASSERT_TRUE(dialog.AddWindow(40, window));
        EXPECT_FALSE(dialog.AddWindow(40, window)); // ids stay unique
        dialog.Create();
        // Create moves the window's widget into the dialog, whose widget is now the top-level one
        // for both.
        EXPECT_EQ(window.Widget()->window(), dialog.Widget());
        EXPECT_EQ(dialog.KindOf(40), ControlKind::Window);
        dialog.DestroyWindow();
        EXPECT_TRUE(window.IsAlive()); // the dialog never destroys it
    }
    Dialog dialog("host");
    auto other = std::make_unique<Window>();
    dialog.AddWindow(41, *other);
    dialog.Create();
    other.reset(); // the window goes first: the dialog's control goes empty
    // Enable and DestroyWindow still have to work on the id whose window is gone. There is no
    // expectation to check: the test passes when both return.
    dialog.Enable(41, false);
    dialog.DestroyWindow();
}

TEST(Dialog, TimersTickUntilKilledAndGoWithTheWindow)
{
    struct Ticking : Dialog {
        Ticking() : Dialog("t") {}
        std::vector<uintptr_t> ticks;
        void OnTimer(uintptr_t id) override { ticks.push_back(id); }
    } dlg;
    EXPECT_FALSE(dlg.SetTimer(7, 5)); // no window yet
    dlg.Create();
    ASSERT_TRUE(dlg.SetTimer(7, 5));
    EXPECT_TRUE(dlg.HasTimer(7));
    QElapsedTimer t;
    t.start();
    // Two ticks show that the timer repeats. The time limit keeps a timer that does not tick from
    // hanging the run.
    while (dlg.ticks.size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GE(dlg.ticks.size(), 2u);
    EXPECT_EQ(dlg.ticks[0], 7u);
    EXPECT_TRUE(dlg.KillTimer(7));
    EXPECT_FALSE(dlg.HasTimer(7));
    // A second kill finds no timer and returns false.
    EXPECT_FALSE(dlg.KillTimer(7));
    // Left running on purpose, so that DestroyWindow has a live timer to remove.
    ASSERT_TRUE(dlg.SetTimer(8, 5));
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.HasTimer(8));
}

TEST(Dialog, ControlsListInTheOrderTheyWereAddedWithTheirFlags)
{
    Dialog dlg("order");
    dlg.AddControl(30, ControlKind::Button, "a", {}, Dialog::kGroup);
    dlg.AddControl(10, ControlKind::Static, "b");
    dlg.AddControl(20, ControlKind::Button, "c", {}, Dialog::kGroup | Dialog::kHidden);
    dlg.RemoveControl(10);
    // The list follows the order of adding, not the numbers: 30 stands before 20, and the removed
    // 10 is gone.
    EXPECT_EQ(dlg.ControlIds(), (std::vector<int>{30, 20}));
    EXPECT_EQ(dlg.ControlFlags(30), Dialog::kGroup);
    EXPECT_EQ(dlg.ControlFlags(20), Dialog::kGroup | Dialog::kHidden);
    // An id that is not there gives no flags rather than an error.
    EXPECT_EQ(dlg.ControlFlags(10), 0u);
}

TEST(Dialog, ReflectedHandlingRunsBeforeTheDialogsHandler)
{
    Dialog dlg("reflect");
    dlg.AddControl(5, ControlKind::Button, "b");
    dlg.Create();
    std::vector<std::string> order;
    dlg.On(5, Notify::Clicked, [&] { order.push_back("dialog"); });
    // Registered after the dialog's handler but run before it, so the order does not depend on
    // which was registered first.
    dlg.Reflect(5, Notify::Clicked, [&](NotifyInfo&) { order.push_back("control"); });
    EXPECT_TRUE(dlg.Fire(5, Notify::Clicked));
    EXPECT_EQ(order, (std::vector<std::string>{"control", "dialog"}));
    // Without a handler of the dialog the notification still counts as handled.
    dlg.Reflect(6, Notify::Clicked, [&](NotifyInfo&) { order.push_back("own"); });
    // No control 6 was added: reflected handling goes by the id alone, and it is enough for Fire
    // to return true.
    EXPECT_TRUE(dlg.Fire(6, Notify::Clicked));
    // A null function removes the reflected handling, and the dialog's own handler stays.
    dlg.Reflect(5, Notify::Clicked, nullptr);
    order.clear();
    dlg.Fire(5, Notify::Clicked);
    EXPECT_EQ(order, (std::vector<std::string>{"dialog"}));
}

namespace {

// What the running dialogs are, seen from a timer inside their modal runs.
TEST(DialogModalRun, TheInnermostRunningDialogIsKnownAndCanBeEnded)
{
    EXPECT_EQ(Dialog::RunningModal(), nullptr);
    std::vector<Dialog*> seen;
    struct Timed : Dialog {
        using Dialog::Dialog;
        // The action for the single timer tick; it may be empty.
        std::function<void()> tick;
        void OnTimer(uintptr_t) override
        {
            // Killed before tick runs, because tick can start another modal run, whose event loop
            // would deliver this timer again.
            KillTimer(1);
            if (tick)
                tick();
        }
    };
    Timed first("First");
    Timed second("Second");
    // Runs inside the modal run of first and starts that of second, so two runs are nested. Their
    // timers record first, then second, and first once more after the inner run has ended.
    first.tick = [&] {
        seen.push_back(Dialog::RunningModal());
        second.tick = [&] {
            seen.push_back(Dialog::RunningModal());
            // A request that closes the dialog it came from: the innermost one.
            Dialog::RunningModal()->EndDialog(IDCANCEL);
        };
        second.Create();
        // A timer needs a window, so it is set after Create. It ticks once ExecModal processes
        // events.
        second.SetTimer(1, 10);
        EXPECT_EQ(second.ExecModal(), IDCANCEL);
        // The inner run is over, so the outer dialog is the innermost one again.
        seen.push_back(Dialog::RunningModal());
        first.EndDialog(IDOK);
    };
    first.Create();
    first.SetTimer(1, 10);
    EXPECT_EQ(first.ExecModal(), IDOK);
    EXPECT_EQ(seen, (std::vector<Dialog*>{&first, &second, &first}));
    EXPECT_EQ(Dialog::RunningModal(), nullptr);
}

} // namespace
