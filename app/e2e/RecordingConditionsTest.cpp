// The conditions of the instrument's own recording in the program a user
// starts, on the simulated TW8400: "Instrument Recording settings", then
// "Record/memory settings" and its "Recording conditions" button open the
// sheet; a start date and time and a regular interval set there and OK'd
// reach the instrument, and the sheet shows them again when reopened.

#include "RecordingRoad.h"

#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "framework/Device.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

using Sheet = CDeviceBodyRecordDlg;
using StartEnd = CDeviceBRStartEndDlg;
using Conditions = CDeviceBRAssumptionDlg;
using DevSet = CDevSetTW2200Dlg;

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
        EXPECT_EQ(tabs->count(), 3);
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

    // Reopened, the sheet shows them.
    OpenConditions([&](Sheet& sheet) {
        StartEnd& start = *sheet.StartPage();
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

} // namespace
