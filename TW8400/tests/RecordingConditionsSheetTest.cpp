// The recording-conditions sheet and its pages on a TW8400 device connected
// to the simulated instrument, driven as a user drives them: typed dates
// and times brought into range, the regular interval's total, the multiple
// intervals, and a write the instrument refuses part-way.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/BRDateTimeText.h"
#include "TW8400/dialogs/BRIntervalFields.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/BRStartEndCond.h"
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"
#include "TW8400/dialogs/DeviceBRIntervalRecordDlg.h"
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

using namespace tw8400test;

namespace {

// Each row goes through the parser and back through the formatter, so it checks both the value
// stored and the flag by which the parser reports that it had to change what was typed.
TEST(RecordingConditionTexts, DatesAndTimesAreBroughtIntoRange)
{
    // The tw2200 flag moves the earliest date allowed: 1990/1/1 stays as typed with it and becomes
    // 2000/1/1 without it.
    struct DateCase {
        const char* typed;
        bool tw2200;
        const char* shown;
        bool moved;
    };
    // Each part is limited on its own, so 2100/13/40 becomes 2080/12/31. The day also depends on
    // month and year: 31 February becomes 28 in 2027, while the 29th stands in the leap year 2028.
    // A missing day is filled in as 1 and counts as moved; text without slashes ends at the
    // earliest date.
    const DateCase dates[] = {
        {"2100/13/40", false, "2080/12/31", true}, {"1990/1/1", false, "2000/1/1", true},
        {"1990/1/1", true, "1990/1/1", false},     {"20270314", false, "2000/1/1", true},
        {"2027/2/31", false, "2027/2/28", true},   {"2028/2/29", false, "2028/2/29", false},
        {"2027/3", false, "2027/3/1", true},       {"abc/x/y", true, "1981/1/1", true},
    };
    for (const DateCase& c : dates) {
        BR_DATE d;
        // The parse fills d, so it has to come before the formatting of d below.
        EXPECT_EQ(ParseDateText(c.typed, c.tw2200, d), c.moved) << c.typed;
        EXPECT_EQ(FormatDateText(d), c.shown) << c.typed;
    }
    struct TimeCase {
        const char* typed;
        const char* shown;
        bool moved;
    };
    // Missing seconds, and even an empty text, read as zero without counting as moved, unlike a
    // missing day in a date. Digits without colons do count as moved and give midnight. Leading
    // zeros are not shown again.
    const TimeCase times[] = {{"25:61:99", "23:59:59", true}, {"1230", "0:0:0", true}, {"", "0:0:0", false},
                              {"9:30", "9:30:0", false},      {"07:05:09", "7:5:9", false}};
    for (const TimeCase& c : times) {
        BR_TIME t;
        EXPECT_EQ(ParseTimeText(c.typed, t), c.moved) << c.typed;
        EXPECT_EQ(FormatTimeText(t), c.shown) << c.typed;
    }
}

TEST(RecordingConditionTexts, DurationOfAnIntervalRun)
{
    // No repetitions means no total, shown as dashes rather than as zero time.
    EXPECT_EQ(RecordDurationText(0, 2.0), "--'--:--:--.--");
    // The total is count times interval in seconds: 100 x 2.0 = 200 s, which is 3 min 20 s. Below,
    // 2 x 43200 s makes 86400 s, one full day, shown before the apostrophe.
    EXPECT_EQ(RecordDurationText(100, 2.0), "0'00:03:20.00");
    EXPECT_EQ(RecordDurationText(3, 0.01), "0'00:00:00.03");
    EXPECT_EQ(RecordDurationText(2, 43200.0), "1'00:00:00.00");
    // In double arithmetic 0.29 * 100 comes out just under 29, so a plain cast to an integer would
    // give 28.
    EXPECT_EQ(TicksOfInterval(0.29, 100), 29) << "no float truncation below the tick";
}

// One voltage unit; message boxes and modal windows are scripted.
class ConditionsSheet : public SimDeviceTest {
protected:
    ConditionsSheet() : SimDeviceTest({{1, 1, "TW-V10"}}) {}
    void SetUp() override
    {
        // The inputs are set before the base class's SetUp, so that whatever it asks of the
        // instrument already finds them.
        m_sim.SetSetting("SCA", {1}, TwoVoltInputs());
        SimDeviceTest::SetUp();
        m_ui = dialogtest::Script();
    }
    // Runs the sheet modally; drive acts as the user.
    void RunSheet(const std::function<void(CDeviceBodyRecordDlg&)>& drive)
    {
        // The handler is queued before DoModal, which is what brings it into play. The drive
        // functions in these tests close the sheet themselves, by Escape or by an OK that is
        // accepted.
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                // A cast to a reference throws when some other dialog turns up, so drive never
                // works on the wrong one.
                auto& sheet = dynamic_cast<CDeviceBodyRecordDlg&>(d);
                sheet.Widget()->show();
                dialogtest::Settle();
                drive(sheet);
            },
            "Recording conditions");
        CDeviceBodyRecordDlg sheet(nullptr, nullptr, &Dev());
        sheet.DoModal();
    }
    // The Tab key takes the focus away, and it is on leaving the field that the text is checked.
    // Any message box this raises must therefore be expected before the call.
    static void TypeAndLeave(platform::Dialog& d, int id, const std::string& text)
    {
        dialogtest::Type(d, id, text);
        QTest::keyClick(d.Control(id), Qt::Key_Tab);
        dialogtest::Settle();
    }

    // Holds the queue of expected boxes and dialogs; an expectation goes in ahead of the action
    // that triggers it.
    std::unique_ptr<platform::ScriptedUi> m_ui;
};

TEST_F(ConditionsSheet, AnImpossibleStartIsBroughtIntoRangeAndTheUserIsTold)
{
    using P = CDeviceBRStartEndDlg;
    RunSheet([&](CDeviceBodyRecordDlg& sheet) {
        P& start = *sheet.StartPage();
        EXPECT_EQ(sheet.GetCount(CDeviceBodyRecordDlg::IDC_TABS), 4) << "the pre-trigger tab of the TW8400 family";
        dialogtest::Click(start, P::IDC_DATE_ON);
        ASSERT_EQ(start.GetCheck(P::IDC_DATE_ON), 1);
        // Qt drops keys sent to a disabled widget, so the typing below would be pointless if the
        // check box had not enabled the date.
        ASSERT_TRUE(start.IsEnabled(P::IDC_DATE)) << start.GetEnableState();
        m_ui->ExpectMessage("2080/12/31", platform::IDOK);
        TypeAndLeave(start, P::IDC_DATE, "2100/13/40");
        EXPECT_EQ(start.GetText(P::IDC_DATE), "2080/12/31");
        m_ui->ExpectMessage("23:59:59", platform::IDOK);
        TypeAndLeave(start, P::IDC_TIME, "25:61:99");
        EXPECT_EQ(start.GetText(P::IDC_TIME), "23:59:59");
        // Every day at that time: the date gives way to the weekdays.
        dialogtest::Click(start, P::IDC_EACH_CYCLE);
        EXPECT_FALSE(start.IsEnabled(P::IDC_DATE));
        EXPECT_TRUE(start.IsEnabled(P::IDC_WEEKDAY));
        EXPECT_FALSE(start.IsVisible(P::IDC_REMOTE_JUNCTION)) << "the TW2200 family's";
        dialogtest::Shot(sheet.Widget(), "conditions_sheet_start_each_cycle");
        // A start every day leaves the end nothing to set.
        sheet.SelectTab(CDeviceBodyRecordDlg::kTabEnd);
        EXPECT_FALSE(sheet.EndPage()->IsEnabled(P::IDC_DATE_ON));
        sheet.PressEscape();
    });
    // Nothing left over shows that both correction messages really appeared; a box that never came
    // would otherwise go unnoticed.
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

TEST_F(ConditionsSheet, TheRegularIntervalShowsItsTotalAndSnapsToTheScan)
{
    using P = CDeviceBRAssumptionDlg;
    // Set before the sheet opens, as the page's minimum interval is expected to follow the scan,
    // here 0.20.
    Dev().SetScanInterval_TW8(20); // 0.2 s
    RunSheet([&](CDeviceBodyRecordDlg& sheet) {
        sheet.SelectTab(CDeviceBodyRecordDlg::kTabConditions);
        P& page = *sheet.ConditionsPage();
        EXPECT_FALSE(page.IsVisible(P::IDC_TIMER)) << "a TW8400 records by timer only";
        EXPECT_TRUE(page.IsVisible(P::IDC_STEP_LEVEL));
        dialogtest::Click(page, P::IDC_REGULAR);
        EXPECT_EQ(page.GetText(P::IDC_MINIMUM), "0.20");
        TypeAndLeave(page, P::IDC_ITERATIONS, "0");
        EXPECT_EQ(page.GetText(P::IDC_TOTAL), "--'--:--:--.--");
        auto* combo = qobject_cast<QComboBox*>(page.Control(P::IDC_INTERVAL));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // Selecting the old text first makes the typed digits replace it instead of adding to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "2");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        TypeAndLeave(page, P::IDC_ITERATIONS, "100");
        EXPECT_EQ(page.GetText(P::IDC_TOTAL), "0'00:03:20.00");
        // 0.3 s is no multiple of the 0.2 s scan: it snaps to 0.2 s.
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "0.3");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        dialogtest::Settle();
        // Compared as a number, so 0.2 and 0.20 are equally good.
        EXPECT_DOUBLE_EQ(std::stod(combo->currentText().toStdString()), 0.2);
        dialogtest::Shot(sheet.Widget(), "conditions_sheet_interval");
        sheet.PressEscape();
    });
}

TEST_F(ConditionsSheet, StepThreeOfTheMultipleIntervalsLeavesTimersFourAndFiveOff)
{
    using M = CDeviceBRIntervalRecordDlg;
    CBRRecordCond record(&Dev(), nullptr);
    ASSERT_TRUE(record.Load());
    // The intervals are counted in hundredths of a second: 100, 200 up to 500 stand for 1 s to 5
    // s, all different so that a mix-up between timers shows.
    for (int i = 0; i < 5; ++i) {
        record.m_timers.interval[i] = 100 * (i + 1);
        record.m_timers.count[i] = 10;
        record.m_timers.enable[i] = 1;
    }
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            dialogtest::Settle();
            // The list begins at Step 2, so its index is the number of steps less two: 3 is Step
            // 5, and two presses of Up lead to 1, Step 3.
            EXPECT_EQ(d.GetCurSel(M::IDC_STEPS), 3) << "five timers in use: Step 5";
            auto* steps = qobject_cast<QComboBox*>(d.Control(M::IDC_STEPS));
            ASSERT_NE(steps, nullptr);
            steps->setFocus();
            QTest::keyClick(steps, Qt::Key_Up);
            QTest::keyClick(steps, Qt::Key_Up);
            dialogtest::Settle();
            EXPECT_EQ(d.GetCurSel(M::IDC_STEPS), 1);
            EXPECT_TRUE(d.IsEnabled(M::kIntervalIds[2]));
            EXPECT_FALSE(d.IsEnabled(M::kIntervalIds[3]));
            EXPECT_FALSE(d.IsVisible(M::kTotalIds[4]));
            // Ten repetitions of 100 hundredths make 10 s.
            EXPECT_EQ(d.GetText(M::kTotalIds[0]), "0'00:00:10.00");
            dialogtest::Shot(d.Widget(), "conditions_multiple_intervals");
            dialogtest::Click(d, M::IDC_OK);
        },
        "Multiple Interval");
    // The dialog is given a pointer to the record's own timers, so the result of OK is read from
    // the record afterwards.
    M dlg(&record.m_timers, nullptr, &record);
    dlg.DoModal();
    EXPECT_EQ(record.m_timers.enable[2], 1);
    EXPECT_EQ(record.m_timers.enable[3], 0);
    EXPECT_EQ(record.m_timers.count[4], 0);
    EXPECT_EQ(record.m_timers.interval[4], 500) << "the intervals of unused timers stay";
    EXPECT_EQ(record.m_timers.interval[1], 200);
}

// The instrument refuses the start time: the user learns which setting
// failed, the sheet stays open with what was typed, and nothing counts as
// written.
TEST_F(ConditionsSheet, ARefusedWriteNamesTheSettingAndKeepsTheSheetOpen)
{
    using P = CDeviceBRStartEndDlg;
    // Starts from a state other than 3, so that the 3 checked at the end can only come from the
    // accepted write.
    Dev().SetTriggerState(1);
    RunSheet([&](CDeviceBodyRecordDlg& sheet) {
        P& start = *sheet.StartPage();
        dialogtest::Click(start, P::IDC_DATE_ON);
        TypeAndLeave(start, P::IDC_DATE, "2057/6/1");
        // The fault is used up by the first OK, which is why the second one gets through without
        // any further set-up.
        m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SST"});
        m_ui->ExpectMessage("SST", platform::IDOK);
        dialogtest::Click(sheet, CDeviceBodyRecordDlg::IDC_OK);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(start.GetText(P::IDC_DATE), "2057/6/1");
        EXPECT_NE(Dev().GetTriggerState(), 3);
        // The instrument takes it the second time: OK closes the sheet.
        dialogtest::Click(sheet, CDeviceBodyRecordDlg::IDC_OK);
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_EQ(Dev().GetTriggerState(), 3);
    // The year typed before the refusal is what finally reaches the instrument, so nothing had to
    // be entered again.
    EXPECT_EQ(m_sim.Setting("SST").at(1), "2057");
}

} // namespace
