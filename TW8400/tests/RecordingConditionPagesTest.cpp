// The trigger, alarm, pre-trigger and step-level windows of the recording
// conditions on a TW8400 device connected to the simulated instrument,
// driven as a user drives them: levels set on several channels at once stay
// inside each channel's range, alarms are edited only on channels of one
// kind, Cancel gives everything back, and OK sends exactly the instrument's
// commands, which a device opened afresh reads back.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/BRAlarmTable.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/BRStartEndCond.h"
#include "TW8400/dialogs/DeviceBRAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"
#include "TW8400/dialogs/DeviceBRDetailAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRDetailTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRPreTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"
#include "TW8400/dialogs/DeviceBRStepLevelDlg.h"
#include "TW8400/dialogs/DeviceBRTriggerDlg.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "TW8400/dialogs/ListSelection.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

using namespace tw8400test;

namespace {

using Sheet = CDeviceBodyRecordDlg;
using TriggerList = CDeviceBRTriggerDlg;
using TriggerDetail = CDeviceBRDetailTriggerDlg;
using AlarmPage = CDeviceBRAlarmDlg;
using AlarmDetail = CDeviceBRDetailAlarmDlg;
using StartEnd = CDeviceBRStartEndDlg;

// Channel 1 measures on the 20 V range, channels 2 to 10 on the 2 V range.
std::vector<std::string> MixedInputs()
{
    // Only entry 1 is changed from the 2 V list. That one difference gives the tests a channel 1
    // and a channel 2 with different ranges: a trigger level of 1000 fits the first and is cut on
    // the second, and the two cannot share an alarm edit.
    std::vector<std::string> inputs = TwoVoltInputs();
    inputs[1] = "1";
    return inputs;
}

// The mnemonics of the lines the instrument received, in order.
std::vector<std::string> Mnemonics(const kxsim::SimInstrument& sim)
{
    // The mnemonic is the first three characters, so "SSG 1, 1, 0, 1, 0" becomes "SSG". A shorter
    // line is taken whole, because substr from 0 does not throw.
    std::vector<std::string> out;
    for (const std::string& line : sim.Received())
        out.push_back(line.substr(0, 3));
    return out;
}

// Fixture for a device on the simulated instrument with a scripted user. A window or message is
// announced with ExpectDialog or ExpectMessage before the call that opens it, and the handler
// given there plays the user while that window is open. Handlers nest: inside one window's handler
// the next window is announced and then opened by a click.
class ConditionPages : public SimDeviceTest {
protected:
    // The tests rely on this module giving channels 1 to 10: list row 10 (channel 11) is expected
    // to be not in use, the step-level window to list ten channels, and the OK test to see
    // commands for ten.
    ConditionPages() : SimDeviceTest({{1, 1, "TW-V10"}}) {}
    void SetUp() override
    {
        // The ranges go into the simulator before the base set-up, so they are in place for the
        // device, which the tests use through Dev() without connecting it themselves.
        m_sim.SetSetting("SCA", {1}, MixedInputs());
        SimDeviceTest::SetUp();
        m_ui = dialogtest::Script();
    }
    // Opens the recording conditions sheet on dev and runs drive as its user. Each drive has to
    // finish by ending the sheet with OK or Cancel, since the sheet is modal. References can be
    // captured here because the handler runs inside DoModal, before this method returns.
    void RunSheet(CDevTW2200& dev, const std::function<void(Sheet&)>& drive)
    {
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                // A cast to a reference throws std::bad_cast if another kind of window meets this
                // expectation, so the test fails instead of driving the wrong window.
                auto& sheet = dynamic_cast<Sheet&>(d);
                sheet.Widget()->show();
                dialogtest::Settle();
                drive(sheet);
            },
            "Recording conditions");
        Sheet sheet(nullptr, nullptr, &dev);
        sheet.DoModal();
    }
    // Types a value and then presses Tab, so the field loses the focus as it does for a user. Work
    // tied to leaving the field runs while the events settle, before the next step reads or clicks
    // anything.
    static void TypeAndLeave(platform::Dialog& d, int id, const std::string& text)
    {
        dialogtest::Type(d, id, text);
        QTest::keyClick(d.Control(id), Qt::Key_Tab);
        dialogtest::Settle();
    }
    // Picks a list entry by its zero-based position, then fires the change notice by hand so that
    // the window's own handler runs as it would after a user's choice.
    static void Choose(platform::Dialog& d, int id, int index)
    {
        d.SetCurSel(id, index);
        d.Fire(id, platform::Notify::SelChange);
    }
    // The trigger detail window sets "above" at level on the selected channels.
    void ExpectTriggerAbove(const std::string& level)
    {
        // The level is captured by value because this method only queues the handler and returns.
        // The handler runs later, when the caller clicks Modify, and a reference to the argument
        // might be dead by then.
        m_ui->ExpectDialog(
            [level](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                // A click toggles the box, so it is made only when the box is clear. On a channel
                // whose trigger is already on, an unconditional click would switch it off and lock
                // the level field.
                if (!d.GetCheck(TriggerDetail::IDC_ENABLE))
                    dialogtest::Click(d, TriggerDetail::IDC_ENABLE);
                EXPECT_TRUE(d.IsEnabled(TriggerDetail::IDC_LEVEL));
                // This choice is stored as kind 2, which the tests later look for in the records
                // and in the instrument's SSL setting.
                dialogtest::Click(d, TriggerDetail::IDC_UP);
                TypeAndLeave(d, TriggerDetail::IDC_LEVEL, level);
                dialogtest::Shot(d.Widget(), "conditions_trigger_detail_tw8400");
                dialogtest::Click(d, TriggerDetail::IDC_OK);
            },
            "Trigger detail settings");
    }
    // The alarm detail window sets alarm 1 "above" at level.
    void ExpectAlarmAbove(const std::string& level)
    {
        // Queued for later like the trigger detail window, so the level is again captured by
        // value.
        m_ui->ExpectDialog(
            [level](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                // The kind is chosen by position on the next line, so the text at position 0 is
                // checked first. Position and stored code differ: entry 0, "above", ends up as
                // kind 2 in the alarm table.
                EXPECT_EQ(d.GetItemText(AlarmDetail::IDC_KIND, 0), "above");
                Choose(d, AlarmDetail::IDC_KIND, 0);
                TypeAndLeave(d, AlarmDetail::IDC_LEVEL, level);
                dialogtest::Shot(d.Widget(), "conditions_alarm_detail_tw8400");
                dialogtest::Click(d, AlarmDetail::IDC_OK);
            },
            "Alarm detail settings");
    }

    // The start page's trigger list: channel row + 1 "above" level, OK.
    void SetStartTrigger(StartEnd& start, int row, const std::string& level)
    {
        // Capturing by reference is fine here, because the click at the end of this method opens
        // the window and runs the handler before row and level go away. Row 2, for example, is
        // channel 3.
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                SelectRows(d, TriggerList::IDC_LIST, {row});
                // The detail window is announced before Modify is clicked, since that click opens
                // it at once.
                ExpectTriggerAbove(level);
                dialogtest::Click(d, TriggerList::IDC_MODIFY);
                dialogtest::Click(d, TriggerList::IDC_OK);
            },
            "Trigger settings");
        dialogtest::Click(start, StartEnd::IDC_TRIGGER_SETTINGS);
    }

    std::unique_ptr<platform::ScriptedUi> m_ui;
};

TEST_F(ConditionPages, ATriggerOnSeveralChannelsKeepsEachLevelInsideItsChannelsRange)
{
    std::vector<BR_CHANNEL_TRIGGER> channels(size_t(Dev().GetAmpNum()));
    const double high2V = Dev().GetAmp(2)->GetSettingValueTriggerMax();
    // These two checks hold up the rest of the test: 1000 must lie above channel 2's maximum and
    // within channel 1's. Otherwise the typed level would not show that each channel is limited by
    // its own range.
    ASSERT_LT(high2V, 1000.0);
    ASSERT_GE(Dev().GetAmp(1)->GetSettingValueTriggerMax(), 1000.0);
    // Formatted with four decimals to match the list's text, as in "1000.0000".
    char clamped[32];
    std::snprintf(clamped, sizeof clamped, "%.4f", high2V);
    // The pass without OK comes first on purpose. Both passes share the same records, which must
    // still hold their defaults after the first pass; the second then starts from the same state
    // and stores its edits.
    for (bool ok : {false, true}) {
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                EXPECT_EQ(d.GetItemCount(TriggerList::IDC_LIST), 300) << "every channel the family can have";
                // Row 10 is channel 11, the first one past the module's ten channels.
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 10, TriggerList::kColumnTrigger), "Skip");
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 10, TriggerList::kColumnLevel), "");
                SelectRows(d, TriggerList::IDC_LIST, {10, 11});
                EXPECT_FALSE(d.IsEnabled(TriggerList::IDC_MODIFY)) << "channels not in use only";
                // Rows 0 and 1 are channel 1 on 20 V and channel 2 on 2 V, so the single level
                // typed in the detail window has to be handled per channel.
                SelectRows(d, TriggerList::IDC_LIST, {0, 1});
                EXPECT_TRUE(d.IsEnabled(TriggerList::IDC_MODIFY));
                ExpectTriggerAbove("1000");
                dialogtest::Click(d, TriggerList::IDC_MODIFY);
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 0, TriggerList::kColumnTrigger), "ON");
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 0, TriggerList::kColumnRange), "above");
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 0, TriggerList::kColumnLevel), "1000.0000");
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 1, TriggerList::kColumnLevel), clamped)
                    << "the 2 V channel keeps its own range";
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 2, TriggerList::kColumnTrigger), "OFF");
                // The selection survives the edit, so a user can go on changing the same channels.
                EXPECT_EQ(SelectedRows(d, TriggerList::IDC_LIST), (std::vector<int>{0, 1}));
                dialogtest::Shot(d.Widget(), "conditions_trigger_list_tw8400");
                if (ok)
                    dialogtest::Click(d, TriggerList::IDC_OK);
                else
                    d.PressEscape();
            },
            "Trigger settings");
        // The window is given the address of the caller's records. The edits show in its list
        // straight away but reach these records only through OK.
        TriggerList list(nullptr, &Dev(), &channels);
        list.DoModal();
        if (!ok) {
            for (const BR_CHANNEL_TRIGGER& t : channels)
                ASSERT_EQ(t, BR_CHANNEL_TRIGGER{}) << "closing without OK drops the edits";
        }
    }
    EXPECT_EQ(channels[0], (BR_CHANNEL_TRIGGER{2, 1000.0f}));
    EXPECT_EQ(channels[1].kind, 2);
    // The record keeps the level as a float, so the double maximum is narrowed in the same way
    // before comparing.
    EXPECT_FLOAT_EQ(channels[1].level, float(high2V));
    EXPECT_EQ(channels[2], BR_CHANNEL_TRIGGER{});
    // An expected window that never opened would still be waiting in the script, so zero shows
    // that each one was met.
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

TEST_F(ConditionPages, AlarmsAreEditedOnChannelsOfOneKindAndCancelGivesTheTableBack)
{
    BR_ALARM_TABLE table;
    ASSERT_TRUE(table.Load(&Dev(), 0));
    // A full copy taken before the first window opens, for the byte-by-byte comparison after
    // Cancel.
    const BR_ALARM_TABLE before = table;
    for (bool ok : {false, true}) {
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                auto& page = dynamic_cast<AlarmPage&>(d);
                d.Widget()->show();
                dialogtest::Settle();
                EXPECT_EQ(d.GetCount(AlarmPage::IDC_OUTPUT), 3) << "OFF, OR and OR(LATCH)";
                EXPECT_EQ(d.GetItemText(AlarmPage::IDC_OUTPUT, 2), "OR(LATCH)");
                EXPECT_FALSE(d.IsVisible(AlarmPage::IDC_FLAG_1));
                for (int a = 1; a <= 4; ++a)
                    EXPECT_EQ(d.GetItemText(AlarmPage::IDC_LIST, 10, a), "-----") << "a channel not in use";
                // A 20 V and a 2 V channel: no common alarm.
                SelectRows(d, AlarmPage::IDC_LIST, {0, 1});
                // The message is announced before the edit is asked for. No detail window is
                // announced, because with mixed ranges the message should come in its place.
                m_ui->ExpectMessage("A different channel has been selected.", platform::IDOK);
                page.EditAlarmDetail();
                // The alarm table counts channels from 1 and alarms from 0, so this is channel 1's
                // first alarm. Kind 0 means it is still unset after the refused edit.
                EXPECT_EQ(table.GetKind(1, 0), 0);
                // Channels 2 and 3 share the 2 V range. Row 10 is not in use: it does not block
                // the edit, and the selection afterwards no longer contains it.
                SelectRows(d, AlarmPage::IDC_LIST, {1, 2, 10});
                ExpectAlarmAbove("1.5");
                dialogtest::Click(d, AlarmPage::IDC_MODIFY);
                EXPECT_EQ(SelectedRows(d, AlarmPage::IDC_LIST), (std::vector<int>{1, 2}));
                // Searching backwards from position 0 can match only at the very start, so this
                // tests that the text begins with "1.5000" whatever follows the number.
                EXPECT_EQ(d.GetItemText(AlarmPage::IDC_LIST, 2, 1).rfind("1.5000", 0), 0u)
                    << d.GetItemText(AlarmPage::IDC_LIST, 2, 1);
                // The list position is zero-based while the pass count starts at 1: position 4 is
                // stored as 5, which is checked at the end of the test.
                Choose(d, AlarmPage::IDC_PASS_COUNT, 4);
                dialogtest::Shot(d.Widget(), "conditions_alarm_page_tw8400");
                dialogtest::Click(d, ok ? AlarmPage::IDC_OK : AlarmPage::IDC_CANCEL);
            },
            "Alarm Settings");
        AlarmPage page(&table, nullptr, false, &Dev(), 0);
        page.DoModal();
        if (!ok) {
            ASSERT_EQ(std::memcmp(table.data(), before.data(), sizeof table), 0) << "Cancel gives the table back";
        }
    }
    // Whole channel blocks are compared, not just the alarm that was edited, so a difference
    // anywhere between channels 2 and 3 would show.
    uint8_t second[BR_ALARM_TABLE::kBlockSize], third[BR_ALARM_TABLE::kBlockSize];
    table.GetBlock(2, second);
    table.GetBlock(3, third);
    EXPECT_EQ(std::memcmp(second, third, sizeof second), 0) << "both channels get the same alarms";
    EXPECT_EQ(table.GetKind(2, 0), 2);
    EXPECT_FLOAT_EQ(table.GetLevel(2, 0), 1.5f);
    EXPECT_EQ(table.GetUsed(2, 0), 1);
    // Channel 1 took part only in the refused selection, so its alarm must still be unset after
    // OK.
    EXPECT_EQ(table.GetKind(1, 0), 0);
    EXPECT_EQ(table.GetPassCount(), 5);
}

// A pre-trigger share the instrument cannot hold shows as 0; the check
// boxes decide what can be typed; OK stores 0 and sends it.
TEST_F(ConditionPages, PreTriggerOf150ShowsAndStoresZero)
{
    using P = CDeviceBRPreTriggerDlg;
    // Put straight into the device's settings, as the value the page has to cope with when it
    // opens.
    Dev().Settings().preTriggerLevel = 150;
    Dev().SetTriggerState(1);
    RunSheet(Dev(), [&](Sheet& sheet) {
        EXPECT_EQ(sheet.GetCount(Sheet::IDC_TABS), 4) << "a TW8400 has the pre-trigger tab";
        sheet.SelectTab(Sheet::kTabPreTrigger);
        P& page = *sheet.PreTriggerPage();
        EXPECT_EQ(page.GetText(P::IDC_PERCENT), "0");
        EXPECT_FALSE(page.IsEnabled(P::IDC_PERCENT)) << "neither a level trigger nor an alarm";
        // Three clicks leave the alarm on and the level trigger off again: alarm on, trigger on,
        // trigger off. The share must then stay editable because of the alarm alone, while the OR
        // choice is locked.
        dialogtest::Click(page, P::IDC_ALARM);
        dialogtest::Click(page, P::IDC_LEVEL_TRIGGER);
        dialogtest::Click(page, P::IDC_LEVEL_TRIGGER);
        EXPECT_TRUE(page.IsEnabled(P::IDC_PERCENT)) << "the alarm alone keeps it";
        EXPECT_FALSE(page.IsEnabled(P::IDC_OR));
        dialogtest::Click(page, P::IDC_ALARM);
        EXPECT_FALSE(page.IsEnabled(P::IDC_PERCENT));
        // The alarm is switched on once more so that OK has something to store. The checks after
        // the sheet expect alarm 1 and level trigger 0.
        dialogtest::Click(page, P::IDC_ALARM);
        dialogtest::Shot(sheet.Widget(), "conditions_pretrigger_tw8400");
        dialogtest::Click(sheet, Sheet::IDC_OK);
        EXPECT_TRUE(sheet.IsEnded());
    });
    // The user never typed a share, yet OK replaces the 150 in the device with the 0 that was
    // shown.
    EXPECT_EQ(Dev().Settings().preTriggerLevel, 0);
    EXPECT_EQ(Dev().GetPreTriggerAlarm(), 1);
    const std::vector<std::string> spg = m_sim.Setting("SPG");
    // Stops the test here if the count is wrong, since the lines below index up to field 4.
    ASSERT_EQ(spg.size(), 5u);
    EXPECT_EQ(spg[1], "0") << "no level trigger";
    EXPECT_EQ(spg[3], "1") << "the alarm";
    EXPECT_EQ(spg[4], "0") << "the share";
}

// Step levels: the window lists the channels in use, writes the record
// only on OK, keeps the values of a step that is off, and the sheet's OK
// hands the whole 424-byte record to the device and the instrument.
TEST_F(ConditionPages, StepLevelsGoWholeFromTheWindowToTheInstrument)
{
    using C = CDeviceBRAssumptionDlg;
    using L = CDeviceBRStepLevelDlg;
    Dev().SetTriggerState(1);
    STEP_LEVEL_CND held;
    // Step 2 gets values but is not switched on. They must come through the window's OK untouched,
    // although only step 1 is edited there.
    held.SetTriggerLevel(2, 0.75);
    held.SetStoredCount(2, 0);
    Dev().SetStepLevelCnd(held);
    // Only announces the window; the click on the settings button opens it later. The flag is
    // therefore captured by value, as this lambda has returned by the time the handler reads it.
    auto driveSteps = [&](bool ok) {
        m_ui->ExpectDialog(
            [&, ok](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                EXPECT_EQ(d.GetCount(L::IDC_CHANNEL), 10);
                EXPECT_EQ(d.GetItemText(L::IDC_CHANNEL, 0), "CH1");
                EXPECT_EQ(d.GetText(L::IdOfLevelUnit(0)), "[V]");
                // The control helpers count steps from 0 and the record from 1, so index 0 here is
                // step 1. The field must be locked on the second opening too, which shows that
                // Cancel left the step switched off.
                EXPECT_FALSE(d.IsEnabled(L::kLevelIds[0]));
                // Position 2 is CH3, which the record and the instrument's SIG setting hold as 3.
                Choose(d, L::IDC_CHANNEL, 2);
                dialogtest::Click(d, L::IdOfOn(0));
                EXPECT_TRUE(d.IsEnabled(L::kLevelIds[0]));
                TypeAndLeave(d, L::kLevelIds[0], "1.5");
                TypeAndLeave(d, L::IdOfRange(0), "0.1");
                TypeAndLeave(d, L::IdOfCount(0), "100");
                dialogtest::Shot(d.Widget(), "conditions_step_level_tw8400");
                dialogtest::Click(d, ok ? L::IDC_OK : L::IDC_CANCEL);
            },
            "Step Level");
    };
    RunSheet(Dev(), [&](Sheet& sheet) {
        sheet.SelectTab(Sheet::kTabConditions);
        C& page = *sheet.ConditionsPage();
        // The step-level choice has to be made first, as the settings button is then required to
        // be enabled.
        dialogtest::Click(page, C::IDC_STEP_LEVEL);
        ASSERT_TRUE(page.IsEnabled(C::IDC_STEP_LEVEL_SETTINGS));
        driveSteps(false);
        dialogtest::Click(page, C::IDC_STEP_LEVEL_SETTINGS);
        // Read from the sheet's own record while the sheet is still open, before anything has gone
        // to the device.
        EXPECT_EQ(sheet.RecordConditions().m_stepLevel.GetEnable(1), 0) << "Cancel writes nothing";
        driveSteps(true);
        dialogtest::Click(page, C::IDC_STEP_LEVEL_SETTINGS);
        const STEP_LEVEL_CND& r = sheet.RecordConditions().m_stepLevel;
        EXPECT_EQ(r.GetChannel(), 3);
        EXPECT_EQ(r.GetEnable(1), 1);
        EXPECT_DOUBLE_EQ(r.GetTriggerLevel(1), 1.5);
        EXPECT_DOUBLE_EQ(r.GetAcceptableRange(1), 0.1);
        EXPECT_EQ(r.GetStoredCount(1), 100);
        EXPECT_DOUBLE_EQ(r.GetTriggerLevel(2), 0.75) << "a step that is off keeps its values";
        EXPECT_EQ(r.GetStoredCount(2), 0);
        m_sim.ClearReceived();
        dialogtest::Click(sheet, Sheet::IDC_OK);
        EXPECT_TRUE(sheet.IsEnded());
    });
    const STEP_LEVEL_CND sent = Dev().GetStepLevelCnd();
    EXPECT_EQ(sizeof sent, 424u);
    EXPECT_EQ(sent.GetChannel(), 3);
    EXPECT_DOUBLE_EQ(sent.GetTriggerLevel(1), 1.5);
    // Read from the simulator's stored settings rather than the device's copy, so it shows that
    // the commands arrived.
    EXPECT_EQ(m_sim.Setting("SIG"), std::vector<std::string>{"3"});
    const std::vector<std::string> sis = m_sim.Setting("SIS");
    ASSERT_GE(sis.size(), 5u);
    // Compared as numbers, so the way the command writes its decimals does not matter.
    EXPECT_DOUBLE_EQ(std::stod(sis[1]), 3.0) << "the channel";
    EXPECT_DOUBLE_EQ(std::stod(sis[2]), 1.5);
}

// While the instrument records, every page is read-only: OK and Apply are
// off, and only the windows that show details open.
TEST_F(ConditionPages, WhileTheInstrumentRecordsThePagesAreReadOnly)
{
    using P = CDeviceBRPreTriggerDlg;
    // With the alarm on, the share would normally be editable, as the pre-trigger test shows.
    // Finding it locked below is thus due to the recording and not to a missing alarm.
    Dev().Settings().preTriggerAlarm = 1;
    // The status is set on the device before the sheet is built, and goes back to 0 once the sheet
    // has closed.
    Dev().SetDeviceStatus(1);
    RunSheet(Dev(), [&](Sheet& sheet) {
        EXPECT_FALSE(sheet.IsEnabled(Sheet::IDC_OK));
        EXPECT_FALSE(sheet.IsEnabled(Sheet::IDC_APPLY));
        StartEnd& start = *sheet.StartPage();
        EXPECT_FALSE(start.IsEnabled(StartEnd::IDC_DATE_ON));
        EXPECT_FALSE(start.IsEnabled(StartEnd::IDC_LEVEL_TRIGGER));
        sheet.SelectTab(Sheet::kTabConditions);
        EXPECT_FALSE(sheet.ConditionsPage()->IsEnabled(CDeviceBRAssumptionDlg::IDC_REGULAR));
        sheet.SelectTab(Sheet::kTabPreTrigger);
        P& pre = *sheet.PreTriggerPage();
        EXPECT_FALSE(pre.IsEditable());
        EXPECT_FALSE(pre.IsEnabled(P::IDC_ALARM));
        EXPECT_FALSE(pre.IsEnabled(P::IDC_PERCENT));
        EXPECT_TRUE(pre.IsEnabled(P::IDC_ALARM_SETTINGS)) << "the alarms can still be looked at";
        // The alarm window opened from a read-only page must be read-only too, with Cancel left
        // enabled as a way out.
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                EXPECT_FALSE(d.IsEnabled(AlarmPage::IDC_OK));
                EXPECT_FALSE(d.IsEnabled(AlarmPage::IDC_MODIFY));
                EXPECT_FALSE(d.IsEnabled(AlarmPage::IDC_PASS_COUNT));
                EXPECT_TRUE(d.IsEnabled(AlarmPage::IDC_CANCEL));
                d.PressEscape();
            },
            "Alarm Settings");
        dialogtest::Click(pre, P::IDC_ALARM_SETTINGS);
        dialogtest::Shot(sheet.Widget(), "conditions_read_only_tw8400");
        dialogtest::Click(sheet, Sheet::IDC_CANCEL);
    });
    Dev().SetDeviceStatus(0);
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// OK with a level trigger on a channel and an alarm on another: the
// instrument receives exactly the commands of a conditions write in their
// order, and a device opened afresh shows the same conditions.
TEST_F(ConditionPages, OkSendsTheInstrumentsCommandsAndAFreshDeviceReadsThemBack)
{
    Dev().SetTriggerState(1);
    RunSheet(Dev(), [&](Sheet& sheet) {
        StartEnd& start = *sheet.StartPage();
        dialogtest::Click(start, StartEnd::IDC_LEVEL_TRIGGER);
        dialogtest::Click(start, StartEnd::IDC_ALARM);
        ASSERT_TRUE(start.IsEnabled(StartEnd::IDC_TRIGGER_SETTINGS));
        // Row 2 is channel 3, while the alarm below goes on row 1, channel 2. With different
        // channels and levels, a mix-up between the two records would show in the commands.
        SetStartTrigger(start, 2, "0.5");
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                SelectRows(d, AlarmPage::IDC_LIST, {1});
                ExpectAlarmAbove("1.25");
                dialogtest::Click(d, AlarmPage::IDC_MODIFY);
                dialogtest::Click(d, AlarmPage::IDC_OK);
            },
            "Alarm Settings");
        dialogtest::Click(start, StartEnd::IDC_ALARM_SETTINGS);
        // Cleared just before OK, so the list compared below holds only what this OK caused and
        // not the traffic from connecting.
        m_sim.ClearReceived();
        dialogtest::Click(sheet, Sheet::IDC_OK);
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_EQ(Dev().GetTriggerState(), 3);
    // Seven commands come first, then four for each channel grouped by channel, then five closing
    // ones: 7 + 10 * 4 + 5 = 52 in the expected order.
    std::vector<std::string> expected = {"SIG", "SII", "SSG", "SST", "SEG", "SET", "SPG"};
    for (int ch = 1; ch <= 10; ++ch)
        expected.insert(expected.end(), {"SAC", "SSA", "SEA", "SPA"});
    expected.insert(expected.end(), {"SSL", "SEL", "SPL", "SAP", "SAM"});
    std::vector<std::string> got = Mnemonics(m_sim);
    // What follows is the channel's own settings, sent when the device hears
    // that its channels' conditions changed.
    const auto sam = std::find(got.begin(), got.end(), "SAM");
    // Only the part after the first SAM is cut. If SAM never arrived, nothing is cut and the
    // comparison fails with the full list in its message.
    if (sam != got.end())
        got.erase(sam + 1, got.end());
    std::string joined;
    for (const std::string& m : got)
        joined += m + " ";
    EXPECT_EQ(got, expected) << joined;
    // Looks at the simulator's own record of the lines with their arguments; the cut above was
    // made on a copy of the mnemonics.
    EXPECT_TRUE(Saw(m_sim, "SSG 1, 1, 0, 1, 0")) << "level trigger with OR and the alarm";
    const std::vector<std::string> ssl = m_sim.Setting("SSL", {1});
    ASSERT_GE(ssl.size(), 7u);
    EXPECT_EQ(ssl[5], "2") << "channel 3 above";
    EXPECT_DOUBLE_EQ(std::stod(ssl[6]), 0.5);
    const std::vector<std::string> sac = m_sim.Setting("SAC", {1, 2});
    ASSERT_GE(sac.size(), 2u);
    EXPECT_EQ(sac[0], "2");
    EXPECT_DOUBLE_EQ(std::stod(sac[1]), 1.25);

    // A device opened afresh reads them from the instrument into the pages.
    m_dev->Close();
    m_dev.reset();
    // This queue ends with the test body, while m_dev belongs to the fixture and lives longer. The
    // device must therefore be closed before the test returns, which its last line does.
    platform::QueueTarget owner;
    m_dev.reset(new CDevTW2200());
    tConnectInf inf;
    inf.SetKind(tConnectInf::kLan);
    inf.SetText("127.0.0.1");
    ASSERT_EQ(m_dev->Open(inf, 1, &owner, CDevice::kNoticeMessage), 1);
    // Opening is not complete when Open returns 1. The device's notice is awaited before the pages
    // are built, so that they show what was read from the instrument.
    ASSERT_TRUE(owner.WaitFor(CDevice::kNoticeMessage, 1, 30000).has_value());
    RunSheet(Dev(), [&](Sheet& sheet) {
        StartEnd& start = *sheet.StartPage();
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_LEVEL_TRIGGER), 1);
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_ALARM), 1);
        // The two records count differently: index 2 here is channel 3, counted from 0, while
        // channel 2 in the alarm table calls below is counted from 1.
        EXPECT_EQ(sheet.StartRecord().m_channels[2].kind, 2);
        EXPECT_FLOAT_EQ(sheet.StartRecord().m_channels[2].level, 0.5f);
        EXPECT_EQ(sheet.AlarmTable().GetKind(2, 0), 2);
        EXPECT_FLOAT_EQ(sheet.AlarmTable().GetLevel(2, 0), 1.25f);
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 2, TriggerList::kColumnLevel), "0.5000");
                d.PressEscape();
            },
            "Trigger settings");
        dialogtest::Click(start, StartEnd::IDC_TRIGGER_SETTINGS);
        dialogtest::Click(sheet, Sheet::IDC_CANCEL);
    });
    EXPECT_EQ(m_ui->Remaining(), 0u);
    // The device's worker posts to the owner until it is closed.
    m_dev->Close();
}

// The instrument refuses a write part-way and the user cancels: the device
// goes back to what it held, so the dropped values are not sent later.
TEST_F(ConditionPages, CancelAfterARefusedWriteGivesTheDeviceItsConditionsBack)
{
    Dev().SetTriggerState(1);
    RunSheet(Dev(), [&](Sheet& sheet) {
        StartEnd& start = *sheet.StartPage();
        dialogtest::Click(start, StartEnd::IDC_LEVEL_TRIGGER);
        SetStartTrigger(start, 2, "0.5");
        // SAC comes after the seven leading commands, so some of the conditions have already been
        // sent when the instrument answers with an error. This makes the write fail part-way
        // rather than at the start.
        m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SAC"});
        // Announced before OK is clicked, because the message appears during that click. The sheet
        // must then stay open with the user's choices.
        m_ui->ExpectMessage("SAC", platform::IDOK);
        dialogtest::Click(sheet, Sheet::IDC_OK);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_LEVEL_TRIGGER), 1) << "the user's values stay";
        dialogtest::Click(sheet, Sheet::IDC_CANCEL);
    });
    // The return to the old conditions is checked in three places: the trigger state, the common
    // settings, and the start slope of channel 3, the one that was given a level. GetAmp counts
    // from 1, so list row 2 is amplifier 3.
    EXPECT_EQ(Dev().GetTriggerState(), 1);
    EXPECT_EQ(Dev().Settings().startCond[0], 0);
    EXPECT_EQ(Dev().GetAmp(3)->GetAmpInfPtr()->I32(amptrigger::kStartSlope), 0);
}

} // namespace
