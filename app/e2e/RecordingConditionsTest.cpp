// The conditions of the instrument's own recording in the program a user
// starts, on the simulated instruments of both families: "Instrument
// Recording settings", then "Record/memory settings" and its "Recording
// conditions" button open the sheet; a start date and time, a regular
// interval, a level trigger on a channel and an alarm set there and OK'd
// reach the instrument, and the sheet shows them again when reopened (on a
// TW8400 also after the program was closed and started again).

#include "RecordingConditionsRoad.h"

namespace {

TEST_F(RecordingConditions, AStartTimeAndAnIntervalReachTheInstrumentAndShowAgain)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    // The instrument records by itself; its recording's page comes up and is
    // closed as it is.
    ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Instrument Recording");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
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
        ASSERT_NO_FATAL_FAILURE(SetStartDate(start, "2057/3/14", "9:30:15"));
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
              (std::vector<std::string>{"0", "2057", "3", "14", "9", "30", "15"}));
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
    ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Instrument Recording");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    OpenConditions([&](Sheet& sheet) {
        StartEnd& start = *sheet.StartPage();
        ExpectTriggerAndAlarm(start, 2, "0.5000", 1, "1.2500");
        EXPECT_EQ(start.GetCheck(StartEnd::IDC_DATE_ON), 1);
        EXPECT_EQ(start.GetText(StartEnd::IDC_DATE), "2057/3/14");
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
// family's instrument cannot be asked for them: a device opened afresh takes
// them from the project, RecordingConditions2200Test.cpp.)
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
