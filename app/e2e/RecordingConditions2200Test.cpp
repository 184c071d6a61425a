// A TW2200's recording conditions outlive its connection. The family's
// instrument cannot be asked for them, so the project keeps them: set on
// the sheet and OK'd, they reach the instrument; the project saved, closed
// and opened again (the device disconnected and connected afresh), and the
// program closed and started again, the sheet shows the same conditions.

#include "platform/core/Paths.h"
#include "RecordingConditionsRoad.h"

#include "TW8400/dialogs/DeviceBRIntervalRecordDlg.h"

namespace {

class RecordingConditions2200 : public RecordingConditions {
protected:
    using Multiple = CDeviceBRIntervalRecordDlg;

    // The start's date and time, a level trigger above 0.75 on channel 4,
    // an alarm above 1.5 on channel 5, and two recording intervals in turn
    // (2 s 30 times, then 5 s 20 times).
    void SetConditions()
    {
        OpenConditions([&](Sheet& sheet) {
            auto* tabs = Control<QTabBar>(sheet, Sheet::IDC_TABS);
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->count(), 3);
            StartEnd& start = *sheet.StartPage();
            ASSERT_NO_FATAL_FAILURE(SetStartDate(start, "2057/3/14", "9:30:15"));
            SetTriggerAndAlarm(start, 3, "0.75", 4, "1.5", "tw2200_set");

            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Sheet::kTabConditions).center());
            Settle();
            Conditions& cond = *sheet.ConditionsPage();
            auto* multiple = Control<QRadioButton>(cond, Conditions::IDC_MULTIPLE);
            ASSERT_NE(multiple, nullptr);
            QTest::mouseClick(multiple, Qt::LeftButton);
            Settle();
            ui.ExpectDialog(
                [&](platform::Dialog& d) {
                    d.Widget()->show();
                    Settle();
                    EXPECT_EQ(d.GetCurSel(Multiple::IDC_STEPS), 0) << "Step 2";
                    TypeInterval(d, 0, "2");
                    Type(Control<QLineEdit>(d, Multiple::kIterationIds[0]), "30");
                    TypeInterval(d, 1, "5");
                    Type(Control<QLineEdit>(d, Multiple::kIterationIds[1]), "20");
                    Settle();
                    Shot(d.Widget(), "conditions_multiple_tw2200_set");
                    Click(d, Multiple::IDC_OK);
                },
                "Multiple Interval");
            Click(cond, Conditions::IDC_MULTIPLE_SETTINGS);
            Shot(sheet.Widget(), "conditions_interval_tw2200_set");
            QTest::mouseClick(Control<QPushButton>(sheet, Sheet::IDC_OK), Qt::LeftButton);
            EXPECT_TRUE(sheet.IsEnded());
        });
    }

    // The sheet shows what SetConditions set, on every page; its pages'
    // pictures are named after when.
    void ExpectConditions(const std::string& when)
    {
        OpenConditions([&](Sheet& sheet) {
            StartEnd& start = *sheet.StartPage();
            EXPECT_EQ(start.GetCheck(StartEnd::IDC_DATE_ON), 1) << when;
            EXPECT_EQ(start.GetText(StartEnd::IDC_DATE), "2057/3/14") << when;
            EXPECT_EQ(start.GetText(StartEnd::IDC_TIME), "9:30:15") << when;
            Shot(sheet.Widget(), "conditions_start_tw2200_" + when);
            ExpectTriggerAndAlarm(start, 3, "0.7500", 4, "1.5000", "tw2200_" + when);

            sheet.SelectTab(Sheet::kTabConditions);
            Settle();
            Conditions& cond = *sheet.ConditionsPage();
            EXPECT_EQ(cond.GetCheck(Conditions::IDC_MULTIPLE), 1) << when;
            EXPECT_EQ(cond.GetCheck(Conditions::IDC_TIMER), 1) << when;
            Shot(sheet.Widget(), "conditions_interval_tw2200_" + when);
            ui.ExpectDialog(
                [&](platform::Dialog& d) {
                    d.Widget()->show();
                    Settle();
                    EXPECT_EQ(d.GetCurSel(Multiple::IDC_STEPS), 0) << when;
                    EXPECT_EQ(std::stod(d.GetText(Multiple::kIntervalIds[0])), 2.0) << when;
                    EXPECT_EQ(d.GetText(Multiple::kIterationIds[0]), "30") << when;
                    EXPECT_EQ(std::stod(d.GetText(Multiple::kIntervalIds[1])), 5.0) << when;
                    EXPECT_EQ(d.GetText(Multiple::kIterationIds[1]), "20") << when;
                    Shot(d.Widget(), "conditions_multiple_tw2200_" + when);
                    d.PressEscape();
                },
                "Multiple Interval");
            Click(cond, Conditions::IDC_MULTIPLE_SETTINGS);

            sheet.SelectTab(Sheet::kTabEnd);
            Settle();
            Shot(sheet.Widget(), "conditions_end_tw2200_" + when);
            QTest::mouseClick(Control<QPushButton>(sheet, Sheet::IDC_CANCEL), Qt::LeftButton);
        });
    }

    static void TypeInterval(platform::Dialog& d, int row, const std::string& seconds)
    {
        auto* combo = Control<QComboBox>(d, Multiple::kIntervalIds[row]);
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->lineEdit(), nullptr);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QString::fromStdString(seconds));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    }

    // The project's device open on the TW2200 instrument, recording by itself.
    void OpenedOnTw2200()
    {
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        // The device root's settings come up: closed as they are.
        ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Instrument Recording");
        ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    }

    InProcessInstrument instrument{kxsim::SimDialect::Tw2200()};
    // The work folder's default project: the next start opens it.
    const std::string project = workDir + "/Measure.smp";
};

TEST_F(RecordingConditions2200, TheConditionsComeBackAfterAReconnectAndARestart)
{
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 0x400, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "DEV_CODE", 400, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(OpenedOnTw2200());
    ASSERT_NO_FATAL_FAILURE(SetConditions());
    // The instrument holds them.
    EXPECT_EQ(instrument.sim.Setting("SST"), (std::vector<std::string>{"57", "3", "14", "9", "30", "15"}));
    EXPECT_EQ(instrument.sim.Setting("SIG"), std::vector<std::string>{"2"});
    const std::vector<std::string> intervals = instrument.sim.Setting("SII");
    ASSERT_GE(intervals.size(), 4u);
    EXPECT_EQ(std::stod(intervals[0]), 2.0);
    EXPECT_EQ(std::stoi(intervals[1]), 30);
    EXPECT_EQ(std::stod(intervals[2]), 5.0);
    EXPECT_EQ(std::stoi(intervals[3]), 20);
    EXPECT_EQ(instrument.sim.Setting("SSL", {0}).at(7), "2") << "channel 4 above";
    EXPECT_EQ(instrument.sim.Setting("SAC", {0, 5}).at(0), "2") << "channel 5's first alarm above";

    // Disconnected: the project saved and closed, its device with it.
    if (!platform::FileExists(Project()->GetPathName()))
        ui.ExpectFile(project);
    ASSERT_TRUE(ChooseMenu("Measure", "Save project(S)"));
    ASSERT_TRUE(WaitFor([&] { return Project() && !Project()->IsModified(); }));
    EXPECT_EQ(Project()->GetPathName(), project);
    ASSERT_TRUE(ChooseMenu("File", "Close(W)"));
    ASSERT_TRUE(WaitFor([&] { return Project() == nullptr; }));
    // Connected again: the project opened, a new device reading the instrument.
    ui.ExpectFile(project);
    ASSERT_TRUE(ChooseMenu("File", "Open project(O)..."));
    ASSERT_TRUE(WaitFor([&] { return Project() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(OpenedOnTw2200());
    ASSERT_NO_FATAL_FAILURE(ExpectConditions("reconnected"));

    // The program closed from its menu, the project kept, and started again.
    if (Project()->IsModified())
        ui.ExpectMessage("Save changes to", platform::IDYES);
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    EXPECT_EQ(RunMessageLoop(), 0);
    StopProgram();
    ASSERT_TRUE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(OpenedOnTw2200());
    ASSERT_NO_FATAL_FAILURE(ExpectConditions("restarted"));
}

} // namespace
