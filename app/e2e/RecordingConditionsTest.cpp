// The conditions of the instrument's own recording in the program a user
// starts, on the simulated instruments of both families: "Instrument
// Recording settings", then "Record/memory settings" and its "Recording
// conditions" button open the sheet; a start date and time, a regular
// interval, a level trigger on a channel and an alarm set there and OK'd
// reach the instrument, and the sheet shows them again when reopened (on a
// TW8400 also after the program was closed and started again).

#include "RecordingRoad.h"

#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DeviceBRAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRDetailAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRDetailTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "framework/Device.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimDialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using Sheet = CDeviceBodyRecordDlg;
using StartEnd = CDeviceBRStartEndDlg;
using Conditions = CDeviceBRAssumptionDlg;
using DevSet = CDevSetTW2200Dlg;
using TriggerList = CDeviceBRTriggerDlg;
using TriggerDetail = CDeviceBRDetailTriggerDlg;
using AlarmPage = CDeviceBRAlarmDlg;
using AlarmDetail = CDeviceBRDetailAlarmDlg;

class RecordingConditions : public RecordingRoad {
protected:
    template <class W>
    static W* Control(platform::Dialog& d, int id)
    {
        return qobject_cast<W*>(d.Control(id));
    }
    static void Type(QLineEdit* edit, const std::string& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    static void Click(platform::Dialog& d, int id)
    {
        QWidget* w = d.Control(id);
        ASSERT_NE(w, nullptr) << id;
        ASSERT_TRUE(w->isEnabled()) << id;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        Settle();
    }
    static void ClickRow(platform::Dialog& d, int listId, int row)
    {
        auto* tree = Control<QTreeWidget>(d, listId);
        ASSERT_NE(tree, nullptr);
        tree->scrollToItem(tree->topLevelItem(row));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(row)).center());
        Settle();
    }
    // On the start page: a level trigger "above" level on channel row + 1
    // and alarm 1 "above" alarmLevel on channel alarmRow + 1, through the
    // trigger and alarm windows as a user opens them.
    void SetTriggerAndAlarm(StartEnd& start, int row, const std::string& level, int alarmRow,
                            const std::string& alarmLevel, const std::string& family)
    {
        Click(start, StartEnd::IDC_LEVEL_TRIGGER);
        ui.ExpectDialog(
            [&](platform::Dialog& list) {
                list.Widget()->show();
                Settle();
                ClickRow(list, TriggerList::IDC_LIST, row);
                ui.ExpectDialog(
                    [&](platform::Dialog& d) {
                        d.Widget()->show();
                        Settle();
                        Click(d, TriggerDetail::IDC_ENABLE);
                        Click(d, TriggerDetail::IDC_UP);
                        Type(Control<QLineEdit>(d, TriggerDetail::IDC_LEVEL), level);
                        Shot(d.Widget(), "conditions_trigger_detail_" + family);
                        Click(d, TriggerDetail::IDC_OK);
                    },
                    "Trigger detail settings");
                Click(list, TriggerList::IDC_MODIFY);
                EXPECT_EQ(list.GetItemText(TriggerList::IDC_LIST, row, TriggerList::kColumnTrigger), "ON");
                Shot(list.Widget(), "conditions_trigger_list_" + family);
                Click(list, TriggerList::IDC_OK);
            },
            "Trigger settings");
        Click(start, StartEnd::IDC_TRIGGER_SETTINGS);
        Click(start, StartEnd::IDC_ALARM);
        ui.ExpectDialog(
            [&](platform::Dialog& page) {
                page.Widget()->show();
                Settle();
                ClickRow(page, AlarmPage::IDC_LIST, alarmRow);
                ui.ExpectDialog(
                    [&](platform::Dialog& d) {
                        d.Widget()->show();
                        Settle();
                        auto* kind = Control<QComboBox>(d, AlarmDetail::IDC_KIND);
                        ASSERT_NE(kind, nullptr);
                        kind->setFocus();
                        QTest::keyClick(kind, Qt::Key_Home);
                        EXPECT_EQ(kind->currentText().toStdString(), "above");
                        Type(Control<QLineEdit>(d, AlarmDetail::IDC_LEVEL), alarmLevel);
                        Shot(d.Widget(), "conditions_alarm_detail_" + family);
                        Click(d, AlarmDetail::IDC_OK);
                    },
                    "Alarm detail settings");
                Click(page, AlarmPage::IDC_MODIFY);
                Shot(page.Widget(), "conditions_alarm_page_" + family);
                Click(page, AlarmPage::IDC_OK);
            },
            "Alarm Settings");
        Click(start, StartEnd::IDC_ALARM_SETTINGS);
    }
    // The trigger and alarm windows show what SetTriggerAndAlarm set.
    void ExpectTriggerAndAlarm(StartEnd& start, int row, const std::string& level, int alarmRow,
                               const std::string& alarmLevel)
    {
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_LEVEL_TRIGGER), 1);
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_ALARM), 1);
        ui.ExpectDialog(
            [&](platform::Dialog& list) {
                EXPECT_EQ(list.GetItemText(TriggerList::IDC_LIST, row, TriggerList::kColumnTrigger), "ON");
                EXPECT_EQ(list.GetItemText(TriggerList::IDC_LIST, row, TriggerList::kColumnLevel), level);
                list.PressEscape();
            },
            "Trigger settings");
        Click(start, StartEnd::IDC_TRIGGER_SETTINGS);
        ui.ExpectDialog(
            [&](platform::Dialog& page) {
                const std::string cell = page.GetItemText(AlarmPage::IDC_LIST, alarmRow, 1);
                EXPECT_EQ(cell.rfind(alarmLevel, 0), 0u) << cell;
                page.PressEscape();
            },
            "Alarm Settings");
        Click(start, StartEnd::IDC_ALARM_SETTINGS);
    }
    // The device settings from the menu, its "Recording conditions" button
    // clicked and the sheet driven by drive; the device settings closed after.
    void OpenConditions(const std::function<void(Sheet&)>& drive)
    {
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                Settle();
                auto* button = Control<QPushButton>(d, DevSet::IDC_RECORD_CONDITIONS);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible());
                EXPECT_TRUE(button->isEnabled());
                Shot(d.Widget(), "conditions_device_settings");
                QTest::mouseClick(button, Qt::LeftButton);
                auto* cancel = Control<QPushButton>(d, DevSet::IDC_CANCEL);
                if (cancel && cancel->isVisible())
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else
                    d.PressEscape();
            },
            "Data memory");
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                auto& sheet = dynamic_cast<Sheet&>(d);
                sheet.Widget()->show();
                Settle();
                drive(sheet);
            },
            "Recording conditions");
        ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Record/memory settings(D)"));
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    }
};

TEST_F(RecordingConditions, AStartTimeAndAnIntervalReachTheInstrumentAndShowAgain)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    // The instrument records by itself.
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    CDevice* device = Project()->Device(0);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(WaitFor([&] { return device->GetRecordMode() == 1; }));

    instrument.sim.ClearReceived();
    OpenConditions([&](Sheet& sheet) {
        auto* tabs = Control<QTabBar>(sheet, Sheet::IDC_TABS);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 4);
        StartEnd& start = *sheet.StartPage();
        Shot(sheet.Widget(), "conditions_start");
        auto* dateOn = Control<QCheckBox>(start, StartEnd::IDC_DATE_ON);
        ASSERT_NE(dateOn, nullptr);
        if (!dateOn->isChecked())
            QTest::mouseClick(dateOn, Qt::LeftButton);
        auto* date = Control<QLineEdit>(start, StartEnd::IDC_DATE);
        auto* time = Control<QLineEdit>(start, StartEnd::IDC_TIME);
        ASSERT_TRUE(date && time);
        ASSERT_TRUE(date->isEnabled());
        Type(date, "2027/3/14");
        Type(time, "9:30:15");
        SetTriggerAndAlarm(start, 2, "0.5", 1, "1.25", "tw8400");
        Shot(sheet.Widget(), "conditions_start_typed");

        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Sheet::kTabConditions).center());
        Settle();
        Conditions& cond = *sheet.ConditionsPage();
        auto* regular = Control<QRadioButton>(cond, Conditions::IDC_REGULAR);
        ASSERT_NE(regular, nullptr);
        QTest::mouseClick(regular, Qt::LeftButton);
        auto* interval = Control<QComboBox>(cond, Conditions::IDC_INTERVAL);
        auto* iterations = Control<QLineEdit>(cond, Conditions::IDC_ITERATIONS);
        ASSERT_TRUE(interval && iterations);
        ASSERT_TRUE(interval->isEnabled());
        interval->setFocus();
        interval->lineEdit()->selectAll();
        QTest::keyClicks(interval->lineEdit(), "2");
        QTest::keyClick(interval->lineEdit(), Qt::Key_Tab);
        Type(iterations, "100");
        Settle();
        EXPECT_EQ(cond.GetText(Conditions::IDC_TOTAL), "0'00:03:20.00");
        Shot(sheet.Widget(), "conditions_interval");

        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Sheet::kTabEnd).center());
        Settle();
        Shot(sheet.Widget(), "conditions_end");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Sheet::kTabPreTrigger).center());
        Settle();
        Shot(sheet.Widget(), "conditions_pretrigger");
        QTest::mouseClick(Control<QPushButton>(sheet, Sheet::IDC_OK), Qt::LeftButton);
        EXPECT_TRUE(sheet.IsEnded());
    });

    EXPECT_EQ(static_cast<CDevTW2200*>(device)->GetIntervalType(), 1) << "a regular interval";
    // The instrument holds them.
    EXPECT_EQ(instrument.sim.Setting("SST"),
              (std::vector<std::string>{"0", "2027", "3", "14", "9", "30", "15"}));
    EXPECT_EQ(instrument.sim.Setting("SSG").at(2), "1") << "the start by date";
    EXPECT_EQ(instrument.sim.Setting("SIG"), std::vector<std::string>{"1"});
    const std::vector<std::string> intervals = instrument.sim.Setting("SII");
    ASSERT_GE(intervals.size(), 3u);
    EXPECT_EQ(std::stod(intervals[0]), 2.0);
    EXPECT_EQ(std::stoi(intervals[1]), 100);

    EXPECT_EQ(instrument.sim.Setting("SSL", {1}).at(5), "2") << "channel 3 above";
    EXPECT_EQ(instrument.sim.Setting("SAC", {1, 2}).at(0), "2") << "channel 2's first alarm above";

    // The program closed and started again: a fresh device reads the
    // instrument's conditions, and the sheet shows them.
    StopProgram();
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    OpenConditions([&](Sheet& sheet) {
        StartEnd& start = *sheet.StartPage();
        ExpectTriggerAndAlarm(start, 2, "0.5000", 1, "1.2500");
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_DATE_ON), 1);
        EXPECT_EQ(start.GetText(StartEnd::IDC_DATE), "2027/3/14");
        EXPECT_EQ(start.GetText(StartEnd::IDC_TIME), "9:30:15");
        sheet.SelectTab(Sheet::kTabConditions);
        Settle();
        Conditions& cond = *sheet.ConditionsPage();
        EXPECT_EQ(cond.GetCheck(Conditions::IDC_REGULAR), 1);
        EXPECT_EQ(cond.GetText(Conditions::IDC_ITERATIONS), "100");
        EXPECT_EQ(std::stod(cond.GetText(Conditions::IDC_INTERVAL)), 2.0);
        Shot(sheet.Widget(), "conditions_reopened");
        QTest::mouseClick(Control<QPushButton>(sheet, Sheet::IDC_CANCEL), Qt::LeftButton);
    });
}

// The same on a TW2200: three tabs; the instrument receives the trigger and
// the alarm, and the device keeps them for the sheet opened again. (The
// family's device does not ask its instrument for them: a device opened
// afresh starts from its own defaults.)
TEST_F(RecordingConditions, ATriggerAndAnAlarmReachATw2200AndShowAgain)
{
    InProcessInstrument instrument(kxsim::SimDialect::Tw2200());
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 0x400, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "DEV_CODE", 400, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    // The device root's settings come up: closed as they are.
    ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Instrument Recording");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    instrument.sim.ClearReceived();
    OpenConditions([&](Sheet& sheet) {
        auto* tabs = Control<QTabBar>(sheet, Sheet::IDC_TABS);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 3);
        StartEnd& start = *sheet.StartPage();
        SetTriggerAndAlarm(start, 3, "0.75", 4, "1.5", "tw2200");
        Shot(sheet.Widget(), "conditions_start_tw2200");
        for (int tab : {int(Sheet::kTabConditions), int(Sheet::kTabEnd)}) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            Settle();
            Shot(sheet.Widget(), tab == Sheet::kTabEnd ? "conditions_end_tw2200" : "conditions_interval_tw2200");
        }
        QTest::mouseClick(Control<QPushButton>(sheet, Sheet::IDC_OK), Qt::LeftButton);
        EXPECT_TRUE(sheet.IsEnded());
    });
    const std::vector<std::string> ssl = instrument.sim.Setting("SSL", {0});
    ASSERT_GE(ssl.size(), 9u);
    EXPECT_EQ(ssl[7], "2") << "channel 4 above";
    EXPECT_DOUBLE_EQ(std::stod(ssl[8]), 0.75);
    EXPECT_EQ(instrument.sim.Setting("SAC", {0, 5}).at(0), "2") << "channel 5's first alarm above";

    OpenConditions([&](Sheet& sheet) {
        ExpectTriggerAndAlarm(*sheet.StartPage(), 3, "0.7500", 4, "1.5000");
        Shot(sheet.Widget(), "conditions_reopened_tw2200");
        QTest::mouseClick(Control<QPushButton>(sheet, Sheet::IDC_CANCEL), Qt::LeftButton);
    });
}

} // namespace
