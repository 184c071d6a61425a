// The instrument's device settings window on a device connected to the
// simulated instrument: what it loads, what it writes into the device, the
// command lines Apply sends (read back from what the instrument received),
// its refusals and messages, the multi-scan pages and the group settings,
// and the instrument's file list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/ScannerInfo.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DevSetTW8400MultiScanDlg.h"
#include "TW8400/dialogs/DevSetTW8400MultiScanGroupDlg.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "TW8400/dialogs/DeviceFileListDlg.h"
#include "TW8400/dialogs/ListSelection.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/MeasureFile.h"
#include "framework/Settings.h"
#include "framework/dialogs/RevisionValDlg.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "platform/core/File.h"
#include "testing/records/TW8400DataFile.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;
using Dlg = CDevSetTW2200Dlg;

namespace {

std::vector<std::string> Lines(const kxsim::SimInstrument& sim) { return ReceivedLines(sim); }

// Two voltage units; message boxes and modal windows are scripted.
class DeviceSettingsDialog : public SimDeviceTest {
protected:
    DeviceSettingsDialog() : SimDeviceTest({{1, 1, "TW-V10"}, {2, 1, "TW-V10"}}) {}
    void SetUp() override
    {
        SimDeviceTest::SetUp();
        m_ui = dialogtest::Script();
    }
    // The device's own window for the settings pane, shown.
    Dlg& PaneWindow()
    {
        EXPECT_EQ(Dev().ShowSetting(-1, nullptr), 1);
        Dlg* dlg = Dev().GetDeviceDlg();
        EXPECT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->IsCreated());
        dialogtest::Settle();
        return *dlg;
    }
    // Runs the window from the Record/memory settings command, as the
    // program does, with the PC recording period pcUs; drive acts as the user.
    void RunModal(uint32_t pcUs, const std::function<void(Dlg&)>& drive)
    {
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                auto& dlg = dynamic_cast<Dlg&>(d);
                dlg.Widget()->show();
                dialogtest::Settle();
                drive(dlg);
            },
            "Data memory");
        ASSERT_EQ(Dev().ShowSettingOfDoMode(-1, nullptr, int(pcUs)), 1);
        EXPECT_EQ(m_ui->Remaining(), 0u);
    }

    std::unique_ptr<platform::ScriptedUi> m_ui;
};

TEST_F(DeviceSettingsDialog, LooksOfBothRecordModes)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& pane = PaneWindow();
    dialogtest::Shot(pane.Widget(), "devset_pane_mode1");
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    RunModal(100000, [](Dlg& dlg) {
        dialogtest::Shot(dlg.Widget(), "devset_modal_mode2");
        dlg.PressEscape();
    });
}

// The window as the device loads it: the address and type, the comment, the
// integration and the individual scan interval, the iterations (0 shows 1),
// the file name and the storage.
TEST_F(DeviceSettingsDialog, LoadsTheDevicesSettings)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dev().SetDeviceComment("Boiler");
    Dev().SetScanIntervalKind(1);
    Dev().SetScanIntervalCheck(1);
    Dev().SetScanInterval_TW8(200);
    Dev().SetRepeatCount(0);
    Dev().SetBodyFileName("LOG7");
    Dev().SetOutDevice(2);
    Dev().SetAddMode(1);
    Dlg& dlg = PaneWindow();
    EXPECT_EQ(dlg.GetText(Dlg::IDC_ADDRESS), "127.0.0.1 [TW8400]");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_COMMENT), "Boiler");
    EXPECT_EQ(dlg.GetItemText(Dlg::IDC_AD_TIME, dlg.GetCurSel(Dlg::IDC_AD_TIME)), "16.66ms");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_SCAN_INTERVAL), "2");
    EXPECT_EQ(dlg.GetCheck(Dlg::IDC_INDIVIDUAL_INTERVAL), 1);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_ITERATIONS), "1");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FILE_NAME), "LOG7");
    EXPECT_EQ(dlg.GetItemText(Dlg::IDC_STORAGE, dlg.GetCurSel(Dlg::IDC_STORAGE)), "Memory Card");
    EXPECT_EQ(dlg.GetItemText(Dlg::IDC_WRITE_MODE, dlg.GetCurSel(Dlg::IDC_WRITE_MODE)), "Overwrite");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FILE_NAME_LENGTH), "(16 characters)");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_ITERATIONS_RANGE), "times ( 1-9999 )");
}

// What the scan-interval list offers under each integration, and what a
// value becomes when the integration changes under it.
TEST_F(DeviceSettingsDialog, TheScanIntervalsFollowTheIntegration)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    struct Case {
        int32_t adCode;
        std::vector<std::string> offered;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {0, {"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5", "10"}, "0.03", "0.02"},
        {1, {"0.5", "1", "2", "5", "10"}, "0.2", "0.5"},
        {2, {"0.5", "1", "2", "5", "10"}, "0.7", "0.5"},
        {3, {"2", "10"}, "7", "6"},
        {3, {"2", "10"}, "1", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adCode);
        dlg.SetText(Dlg::IDC_SCAN_INTERVAL, c.before);
        dlg.FillScanIntervalCombo(c.adCode);
        std::vector<std::string> offered;
        for (int i = 0; i < dlg.GetCount(Dlg::IDC_SCAN_INTERVAL); ++i)
            offered.push_back(dlg.GetItemText(Dlg::IDC_SCAN_INTERVAL, i));
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(dlg.GetText(Dlg::IDC_SCAN_INTERVAL), c.after);
    }
    EXPECT_DOUBLE_EQ(dlg.ScanIntervalField().GetMax(), 300);
}

// Choosing Record/memory settings in PC recording: the user sets an
// individual scan interval, the comment, the file name and the iterations;
// OK sends them and closes the window.
TEST_F(DeviceSettingsDialog, OkSendsTheSettingsToTheInstrument)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    Dev().SetScanIntervalCheck(0);
    RunModal(1000000, [&](Dlg& dlg) {
        EXPECT_FALSE(dlg.IsVisible(Dlg::IDC_FILE_NAME)) << "no memory recording in PC recording";
        EXPECT_FALSE(dlg.IsEnabled(Dlg::IDC_SCAN_INTERVAL)) << "the PC's interval until an individual one is asked";
        dlg.Fire(Dlg::IDC_INDIVIDUAL_INTERVAL, platform::Notify::Clicked);
        ASSERT_EQ(dlg.GetCheck(Dlg::IDC_INDIVIDUAL_INTERVAL), 1);
        EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_SCAN_INTERVAL));
        dlg.SetText(Dlg::IDC_SCAN_INTERVAL, "0.5");
        dlg.ScanIntervalField().ValidateText();
        dlg.SetText(Dlg::IDC_COMMENT, "Pump A");
        dlg.SetText(Dlg::IDC_FILE_NAME, "PUMP1");
        dlg.SetText(Dlg::IDC_ITERATIONS, "3");
        dialogtest::Settle();
        m_sim.ClearReceived();
        m_owner.Clear();
        dlg.Fire(Dlg::IDC_OK, platform::Notify::Clicked);
        EXPECT_TRUE(dlg.IsEnded());
    });
    EXPECT_EQ(Lines(m_sim), (std::vector<std::string>{"SSM 0", "SSI 0, 0.500000", "SIG 1",
                                                      "SII 0.50, 0, 1, 0.10, 0, 0, 0.10, 0, 0, 0.10, 0, 0, 0.10, 0, 0",
                                                      "SRD 1, PUMP1, 0, 3, 0, 1"}));
    EXPECT_EQ(Dev().GetScanInterval100(), 50);
    EXPECT_EQ(Dev().GetDeviceScanTime(), 500000u);
    EXPECT_EQ(Dev().GetScanIntervalCheck(), 1);
    EXPECT_EQ(Dev().GetDevComment(), "Pump A");
    EXPECT_EQ(Dev().GetBodyFileName(), "PUMP1");
    EXPECT_EQ(Dev().GetRepeatCount(), 3);
    EXPECT_EQ(Dev().GetRecMode(), 2);
    // The owner hears of the new sampling interval and of changed settings.
    EXPECT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 26, 0).has_value());
    EXPECT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 12, 0).has_value());
}

// Cancel and Escape close the window without writing anything.
TEST_F(DeviceSettingsDialog, CancelWritesNothing)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    Dev().SetRepeatCount(4);
    RunModal(1000000, [&](Dlg& dlg) {
        dlg.SetText(Dlg::IDC_ITERATIONS, "9");
        m_sim.ClearReceived();
        dlg.Fire(Dlg::IDC_CANCEL, platform::Notify::Clicked);
        EXPECT_TRUE(dlg.IsEnded());
    });
    EXPECT_TRUE(Lines(m_sim).empty());
    EXPECT_EQ(Dev().GetRepeatCount(), 4);
}

// Enter takes the window's values into the device and keeps it open;
// sending them is Apply's.
TEST_F(DeviceSettingsDialog, EnterTakesTheValuesAndStays)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    RunModal(1000000, [&](Dlg& dlg) {
        dlg.SetText(Dlg::IDC_ITERATIONS, "12");
        m_sim.ClearReceived();
        dlg.PressEnter();
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(Dev().GetRepeatCount(), 12);
        EXPECT_TRUE(Lines(m_sim).empty());
        dlg.PressEscape();
    });
}

// While the instrument records, Apply sends nothing, saves nothing and
// says it failed; OK says why and keeps the window open with what was
// typed, which a later OK sends.
TEST_F(DeviceSettingsDialog, ApplyRefusesWhileTheInstrumentIsBusy)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    Dev().SetRepeatCount(4);
    RunModal(1000000, [&](Dlg& dlg) {
        dlg.SetText(Dlg::IDC_ITERATIONS, "9");
        Dev().SetDeviceStatus(1);
        m_sim.ClearReceived();
        EXPECT_EQ(dlg.Apply(), 0);
        m_ui->ExpectMessage("recording or busy", platform::IDOK);
        dlg.Fire(Dlg::IDC_OK, platform::Notify::Clicked);
        EXPECT_FALSE(dlg.IsEnded()) << "the user's edits stay in front of the user";
        EXPECT_EQ(dlg.GetText(Dlg::IDC_ITERATIONS), "9");
        m_ui->ExpectMessage("recording or busy", platform::IDOK);
        dlg.Fire(Dlg::IDC_APPLY, platform::Notify::Clicked);
        EXPECT_TRUE(Lines(m_sim).empty());
        EXPECT_EQ(Dev().GetRepeatCount(), 4);
        Dev().SetDeviceStatus(0);
        dlg.Fire(Dlg::IDC_OK, platform::Notify::Clicked);
        EXPECT_TRUE(dlg.IsEnded());
    });
    EXPECT_EQ(Dev().GetRepeatCount(), 9);
    const std::vector<std::string> sent = Lines(m_sim);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().rfind("SRD ", 0), 0u) << sent.back();
    EXPECT_NE(sent.back().find(", 9, 0, 1"), std::string::npos) << sent.back();
}

// PC recording that samples faster than the instrument scans is warned
// of (nothing is stopped): on Apply, and as the scan interval is typed.
TEST_F(DeviceSettingsDialog, TheSamplingCheckWarnsWhenThePcSamplesFaster)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    Dev().SetScanIntervalCheck(1);
    Dev().SetScanInterval_TW8(50); // 0.5 s
    struct Case {
        uint32_t pcUs;
        bool warned;
    };
    for (const Case& c : {Case{100000, true}, {500000, false}, {1000000, false}}) {
        SCOPED_TRACE(c.pcUs);
        RunModal(c.pcUs, [&](Dlg& dlg) {
            EXPECT_EQ(dlg.GetPcSamplingPeriod(), c.pcUs);
            if (c.warned)
                m_ui->ExpectMessage("Scan cycle of the equipment itself", platform::IDOK, platform::MB_OK);
            dlg.Fire(Dlg::IDC_APPLY, platform::Notify::Clicked);
            dlg.PressEscape();
        });
        EXPECT_EQ(Dev().GetDeviceScanTime(), 500000u) << "the scan interval stays as set";
    }
    // Typing a scan interval checks at once.
    RunModal(1000000, [&](Dlg& dlg) {
        m_ui->ExpectMessage("Scan cycle of the equipment itself", platform::IDOK, platform::MB_OK);
        auto* field = dlg.Control(Dlg::IDC_SCAN_INTERVAL)->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, "2");
        EXPECT_EQ(Dev().GetScanInterval100(), 200);
        dlg.PressEscape();
    });
}

// A file name the instrument cannot take is refused with its reason and
// the stored name comes back; one it takes is trimmed and upper-cased.
TEST_F(DeviceSettingsDialog, TheFileNameIsCheckedWhenLeft)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dev().SetBodyFileName("KEEP");
    Dlg& dlg = PaneWindow();
    dlg.SetText(Dlg::IDC_FILE_NAME, "ab*c");
    m_ui->ExpectMessage("Characters are not allowed to use a memory card file name", platform::IDOK);
    dlg.OnFileNameKillFocus();
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FILE_NAME), "KEEP");
    dlg.SetText(Dlg::IDC_FILE_NAME, "  data1 ");
    dlg.OnFileNameKillFocus();
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FILE_NAME), "DATA1");
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// A comment the user leaves is the device's at once, and its owner hears of it.
TEST_F(DeviceSettingsDialog, TheCommentIsTakenWhenLeft)
{
    Dlg& dlg = PaneWindow();
    m_owner.Clear();
    dlg.SetText(Dlg::IDC_COMMENT, "Line 3 furnace");
    dlg.OnCommentKillFocus();
    EXPECT_EQ(Dev().GetDevComment(), "Line 3 furnace");
    EXPECT_EQ(Dev().GetDeviceAlreadySet(), 0);
    EXPECT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 12, 0).has_value());
}

// Set the AutoRec.: the instrument finishes its automatic recording file,
// and the user hears how it went.
TEST_F(DeviceSettingsDialog, FinishesTheAutomaticRecordingFile)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    m_sim.AddFamilyStorages();
    struct Case {
        int storageItem; // 0 main unit, 1 memory card (not inserted)
        bool fault;
        const char* told;
        const char* sent;
    };
    for (const Case& c : {Case{0, false, "Finish recording file automatically.", "EFA 1"},
                          {1, false, "No memory card is inserted.", "EFA 2"},
                          {0, true, "The automatic recording file could not be made.", "EFA 1"}}) {
        SCOPED_TRACE(c.told);
        dlg.SetCurSel(Dlg::IDC_STORAGE, c.storageItem);
        if (c.fault)
            m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "EFA"});
        m_sim.ClearReceived();
        m_ui->ExpectMessage(c.told, platform::IDOK, platform::MB_OK);
        dlg.Fire(Dlg::IDC_AUTO_RECORD, platform::Notify::Clicked);
        EXPECT_EQ(Lines(m_sim), std::vector<std::string>{c.sent});
    }
    // The device's notice of a missing card.
    m_ui->ExpectMessage("No memory card is inserted.", platform::IDOK);
    dlg.Post(Dlg::kMsgMemoryCardMissing, 0, 0);
    dialogtest::Settle();
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// The record mode decides what the window offers: PC recording hides the
// memory recording; the instrument's own recording shows it with the
// individual scan interval forced on; a recording in progress leaves
// nothing to edit.
TEST_F(DeviceSettingsDialog, TheRecordModeDecidesWhatIsShown)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    Dlg& dlg = PaneWindow();
    for (int id : {Dlg::IDC_MEMORY_GROUP, Dlg::IDC_FILE_NAME, Dlg::IDC_ITERATIONS, Dlg::IDC_TABS, Dlg::IDC_MULTI_SCAN,
                   Dlg::IDC_AUTO_RECORD, Dlg::IDC_RECORD_CONDITIONS})
        EXPECT_FALSE(dlg.IsVisible(id)) << id;
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_INDIVIDUAL_INTERVAL));
    EXPECT_TRUE(dlg.IsVisible(Dlg::IDC_TRANSFER));
    EXPECT_FALSE(dlg.IsVisible(Dlg::IDC_OK)) << "the settings pane's window does not close";

    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    dlg.EnableDialog(1, 0);
    dlg.UpdateRecordModeControls();
    for (int id : {Dlg::IDC_MEMORY_GROUP, Dlg::IDC_FILE_NAME, Dlg::IDC_ITERATIONS, Dlg::IDC_TABS, Dlg::IDC_MULTI_SCAN,
                   Dlg::IDC_AUTO_RECORD, Dlg::IDC_RECORD_CONDITIONS})
        EXPECT_TRUE(dlg.IsVisible(id)) << id;
    EXPECT_FALSE(dlg.IsVisible(Dlg::IDC_FILE_SIZE)) << "the TW8400 family has no file size";
    EXPECT_EQ(dlg.GetCheck(Dlg::IDC_INDIVIDUAL_INTERVAL), 1);
    EXPECT_FALSE(dlg.IsEnabled(Dlg::IDC_INDIVIDUAL_INTERVAL));
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_SCAN_INTERVAL));
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_APPLY));

    // The device disables the window while it records.
    dlg.Post(kMsgEnableSetting, 0, 0);
    dialogtest::Settle();
    for (int id : {Dlg::IDC_SCAN_INTERVAL, Dlg::IDC_AD_TIME, Dlg::IDC_FILE_NAME, Dlg::IDC_APPLY, Dlg::IDC_TRANSFER,
                   Dlg::IDC_AUTO_RECORD, Dlg::IDC_COMMENT})
        EXPECT_FALSE(dlg.IsEnabled(id)) << id;
    dlg.Post(kMsgEnableSetting, 1, 0);
    dialogtest::Settle();
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_APPLY));
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_COMMENT));
}

// "Recording conditions" takes what is typed into the device first and
// hands the sheet the driver: the sheet's shortest interval is the scan
// interval typed, not yet applied.
TEST_F(DeviceSettingsDialog, RecordingConditionsSeeTheIntervalTypedAndTheDriver)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dev().SetScanInterval_TW8(10); // 0.1 s
    Dlg& dlg = PaneWindow();
    dlg.SetText(Dlg::IDC_SCAN_INTERVAL, "2");
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = dynamic_cast<CDeviceBodyRecordDlg&>(d);
            EXPECT_EQ(sheet.RecordConditions().m_minimumMs, 2000);
            EXPECT_EQ(sheet.RecordConditions().Opener(), static_cast<void*>(Dev().GetDriver()));
            d.PressEscape();
        },
        "Recording conditions");
    dlg.Fire(Dlg::IDC_RECORD_CONDITIONS, platform::Notify::Clicked);
    EXPECT_EQ(m_ui->Remaining(), 0u);
    EXPECT_EQ(Dev().GetScanInterval100(), 200) << "the device holds what the window showed";
}

// In the instrument's own recording the storage's free space is shown and
// bounds the file size.
TEST_F(DeviceSettingsDialog, ShowsTheFreeSpaceOfTheChosenStorage)
{
    m_sim.AddFamilyStorages();
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FREE_SPACE), "30.00MB");
    EXPECT_EQ(dlg.FileSizeField().GetIntMax(), 30720);
    // The memory card is not inserted: nothing free.
    m_sim.ClearReceived();
    dlg.SetCurSel(Dlg::IDC_STORAGE, 1);
    dlg.Fire(Dlg::IDC_STORAGE, platform::Notify::SelChange);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FREE_SPACE), "0");
    EXPECT_EQ(Lines(m_sim), std::vector<std::string>{"IFC 2"});
}

// The instrument's own recording with multi-scan: each group's integration,
// scan interval and recording interval, which is kept a multiple of the
// scan interval; group 0's iterations and the whole duration.
TEST_F(DeviceSettingsDialog, MultiScanGroupsKeepTheirOwnIntervals)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dev().Settings().intervalKind = 2;
    // Groups 1 and 2 scan every 5 s.
    for (int g : {1, 2})
        Dev().SetMScanInterval(g, 500, false, false);
    Dlg& dlg = PaneWindow();
    ASSERT_EQ(dlg.GetCount(Dlg::IDC_TABS), 3);
    EXPECT_EQ(dlg.GetItemText(Dlg::IDC_TABS, 2), "Group 2");
    CDevSetTW8400MultiScanDlg* pages[3] = {dlg.GetMultiScanPage(0), dlg.GetMultiScanPage(1), dlg.GetMultiScanPage(2)};
    for (auto* page : pages)
        ASSERT_NE(page, nullptr);
    EXPECT_FALSE(dlg.IsEnabled(Dlg::IDC_TABS)) << "groups are off";
    EXPECT_FALSE(pages[0]->IsEnabled(CDevSetTW8400MultiScanDlg::IDC_SCAN_INTERVAL));

    // Multi-scan on: a recording of several intervals becomes one of one interval.
    dlg.Fire(Dlg::IDC_MULTI_SCAN, platform::Notify::Clicked);
    EXPECT_EQ(Dev().GetMScanIntervalCheck(), 1);
    EXPECT_EQ(Dev().Settings().intervalKind, 1);
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_TABS));
    EXPECT_FALSE(dlg.IsEnabled(Dlg::IDC_SCAN_INTERVAL)) << "each group has its own";
    EXPECT_TRUE(pages[0]->IsChildVisible());
    EXPECT_FALSE(pages[1]->IsChildVisible());
    dlg.SetCurSel(Dlg::IDC_TABS, 1);
    dlg.Fire(Dlg::IDC_TABS, platform::Notify::SelChange);
    EXPECT_FALSE(pages[0]->IsChildVisible());
    EXPECT_TRUE(pages[1]->IsChildVisible());
    // Only group 0 counts iterations.
    EXPECT_TRUE(pages[0]->IsVisible(CDevSetTW8400MultiScanDlg::IDC_DURATION));
    EXPECT_FALSE(pages[1]->IsVisible(CDevSetTW8400MultiScanDlg::IDC_ITERATIONS));
    EXPECT_FALSE(pages[2]->IsVisible(CDevSetTW8400MultiScanDlg::IDC_DURATION));

    // Group 0 with 100 ms integration: 2 s and 10 s; 3 s between recordings becomes 2 s.
    CDevSetTW8400MultiScanDlg& page = *pages[0];
    page.SetCurSel(CDevSetTW8400MultiScanDlg::IDC_AD_TIME, 3);
    page.Fire(CDevSetTW8400MultiScanDlg::IDC_AD_TIME, platform::Notify::SelChange);
    EXPECT_EQ(page.GetCount(CDevSetTW8400MultiScanDlg::IDC_SCAN_INTERVAL), 2);
    dialogtest::Settle();
    EXPECT_EQ(page.GetText(CDevSetTW8400MultiScanDlg::IDC_SCAN_INTERVAL), "2");
    page.SetText(CDevSetTW8400MultiScanDlg::IDC_INTERVAL, "3");
    page.IntervalField().ValidateText();
    dialogtest::Settle();
    EXPECT_EQ(page.GetText(CDevSetTW8400MultiScanDlg::IDC_INTERVAL), "2");
    page.SetText(CDevSetTW8400MultiScanDlg::IDC_INTERVAL, "20");
    page.IntervalField().ValidateText();
    page.SetText(CDevSetTW8400MultiScanDlg::IDC_ITERATIONS, "10");
    page.IterationsField().ValidateText();
    dialogtest::Settle();
    EXPECT_EQ(page.GetText(CDevSetTW8400MultiScanDlg::IDC_DURATION), "0'00:03:20.00");

    // Saved: the group's values, and the device samples at the shortest
    // group interval, group 0's.
    m_sim.ClearReceived();
    dlg.Fire(Dlg::IDC_APPLY, platform::Notify::Clicked);
    EXPECT_EQ(Dev().GetMScanAdTime(0), 3);
    EXPECT_EQ(Dev().GetMScanInterval(0), 200);
    EXPECT_EQ(Dev().GetMIntervalRecPeriod(0), 2000);
    EXPECT_EQ(Dev().GetMIntervalRecTimes(), 10);
    EXPECT_EQ(Dev().GetDeviceScanTime(), 2000000u);
    const std::vector<std::string> lines = Lines(m_sim);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SSM 1");
    EXPECT_EQ(lines[1], "SMS 0, 3, 2.00, 20.00, 10");
}

// The group settings: modules are put into groups by selection; nothing
// selected is refused; OK sends the groups, Cancel forgets them.
TEST_F(DeviceSettingsDialog, TheGroupSettingsAssignModules)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    dlg.Fire(Dlg::IDC_MULTI_SCAN, platform::Notify::Clicked);
    using Group = CDevSetTW8400MultiScanGroupDlg;
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            dialogtest::Shot(d.Widget(), "devset_groups");
            ASSERT_EQ(d.GetItemCount(Group::IDC_LIST), 30);
            EXPECT_EQ(d.GetItemText(Group::IDC_LIST, 0, 0), "CH.1-10");
            EXPECT_EQ(d.GetItemText(Group::IDC_LIST, 1, 0), "CH.11-20");
            EXPECT_EQ(d.GetItemText(Group::IDC_LIST, 2, 0), "-----");
            EXPECT_EQ(d.GetItemText(Group::IDC_LIST, 0, 1), "Group0");
            m_ui->ExpectMessage("Please select a module.", platform::IDOK, platform::MB_OK);
            d.Fire(Group::IDC_GROUP_2, platform::Notify::Clicked);
            EXPECT_EQ(d.GetItemText(Group::IDC_LIST, 0, 1), "Group0");
            SelectRows(d, Group::IDC_LIST, {0, 1});
            d.Fire(Group::IDC_GROUP_2, platform::Notify::Clicked);
            EXPECT_EQ(d.GetItemText(Group::IDC_LIST, 0, 1), "Group2");
            EXPECT_EQ(d.GetItemText(Group::IDC_LIST, 1, 1), "Group2");
            m_sim.ClearReceived();
            d.PressEnter();
        },
        "Group settings");
    dlg.Fire(Dlg::IDC_GROUP_SETTINGS, platform::Notify::Clicked);
    EXPECT_EQ(Lines(m_sim), (std::vector<std::string>{"SGS 1, 2", "SGS 2, 2"}));
    EXPECT_EQ(Dev().GetScannerInfo().GetUnitFlag(1), 2);

    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            SelectRows(d, Group::IDC_LIST, {0});
            d.Fire(Group::IDC_GROUP_1, platform::Notify::Clicked);
            m_sim.ClearReceived();
            d.PressEscape();
        },
        "Group settings");
    dlg.Fire(Dlg::IDC_GROUP_SETTINGS, platform::Notify::Clicked);
    EXPECT_TRUE(Lines(m_sim).empty());
    EXPECT_EQ(Dev().GetScannerInfo().GetUnitFlag(1), 2);
}

// Transfer: the files the main unit holds, with their sizes and dates and
// the free space; each selected file copied to where the user says.
TEST_F(DeviceSettingsDialog, TheFileListCopiesRecordingsToTheComputer)
{
    m_sim.AddFamilyStorages();
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    const std::string target = (m_ini.Dir() / "copy1.dat").string();
    using List = CDeviceFileListDlg;
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            dialogtest::Shot(d.Widget(), "devset_file_list");
            ASSERT_EQ(d.GetItemCount(List::IDC_LIST), 2);
            EXPECT_EQ(d.GetItemText(List::IDC_LIST, 0, 0), "TW8DATA1.DAT");
            EXPECT_EQ(d.GetItemText(List::IDC_LIST, 0, 1), "1.50kB");
            EXPECT_EQ(d.GetItemText(List::IDC_LIST, 0, 2), "2026/01/15 10:20:30");
            EXPECT_EQ(d.GetItemText(List::IDC_LIST, 1, 1), "300B");
            EXPECT_EQ(d.GetText(List::IDC_FREE_SPACE), "31,457,280");
            // Nothing selected: nothing happens.
            d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
            d.Fire(List::IDC_DELETE, platform::Notify::Clicked);
            EXPECT_FALSE(d.IsEnded());
            SelectRows(d, List::IDC_LIST, {0});
            m_ui->ExpectFile(target);
            m_ui->ExpectMessage("Data transfer is completed.", platform::IDOK);
            d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
            EXPECT_TRUE(d.IsEnded());
        },
        "Data Transfer");
    dlg.Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
    std::string copied;
    ASSERT_TRUE(platform::ReadWholeFile(target, copied));
    EXPECT_EQ(copied, kxsim::StoredFileContents("TW8DATA1.DAT", 1536));
    ASSERT_FALSE(m_ui->FileRequests().empty());
}

// The list shows a name of 20 characters whole in its columns; a transfer's
// save dialog opens in the recordings folder, and its progress window
// stands above the list for as long as the transfer runs.
TEST_F(DeviceSettingsDialog, TheFileListShowsWholeNamesAndTheTransferStandsAboveIt)
{
    m_sim.AddFamilyStorages();
    const std::string name = "PUMPHOUSE_NORTH1.DAT";
    ASSERT_EQ(name.size(), 20u);
    const std::string contents(6000, 'k');
    m_sim.AddFile(1, name, contents, "2026/01/16 08:00:00");
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    const std::filesystem::path recordings = m_ini.Dir() / "recordings";
    std::filesystem::create_directory(recordings);
    ASSERT_EQ(SetDataDir((recordings / "Run1.smf").string()), 1);
    Dlg& dlg = PaneWindow();
    const std::string target = (recordings / "pump.dat").string();
    using List = CDeviceFileListDlg;
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            dialogtest::Settle();
            dialogtest::Shot(d.Widget(), "devset_file_list_long_name");
            auto* tree = qobject_cast<QTreeWidget*>(d.Control(List::IDC_LIST));
            ASSERT_NE(tree, nullptr);
            int row = -1;
            for (int i = 0; i < d.GetItemCount(List::IDC_LIST); ++i)
                if (d.GetItemText(List::IDC_LIST, i, 0) == name)
                    row = i;
            ASSERT_GE(row, 0);
            EXPECT_GT(tree->header()->sectionSize(0), d.MeasureText(List::IDC_LIST, name).cx + 12)
                << "the name column holds the name whole";
            EXPECT_LE(tree->header()->length(), tree->viewport()->width()) << "and the list all three columns";
            SelectRows(d, List::IDC_LIST, {row});
            // Watched while the transfer runs: the progress window and what it stands above.
            bool shown = false, above = true;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->windowTitle() == "Data transfer ...") {
                        if (!shown)
                            dialogtest::Shot(w, "devset_transfer_progress");
                        shown = true;
                        above = above && w->windowHandle() &&
                                w->windowHandle()->transientParent() == d.Widget()->windowHandle();
                    }
            });
            watch.start(0);
            m_ui->ExpectFile(target);
            m_ui->ExpectMessage("Data transfer is completed.", platform::IDOK);
            d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
            watch.stop();
            EXPECT_TRUE(shown);
            EXPECT_TRUE(above) << "the progress window stands above the list";
        },
        "Data Transfer");
    dlg.Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
    ASSERT_FALSE(m_ui->FileStarts().empty());
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::equivalent(m_ui->FileStarts().back(), recordings, ec))
        << m_ui->FileStarts().back();
    std::string copied;
    ASSERT_TRUE(platform::ReadWholeFile(target, copied));
    EXPECT_EQ(copied, contents);
}

// A transfer that fails, or would replace a file the user protected, is
// reported and leaves a file of that name as it was; the window stays open.
TEST_F(DeviceSettingsDialog, AFailedTransferKeepsTheFileItWouldReplace)
{
    m_sim.AddFamilyStorages();
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    const std::filesystem::path folder = m_ini.Dir() / "transfers";
    std::filesystem::create_directory(folder);
    const std::string target = (folder / "kept.dat").string();
    ASSERT_TRUE(platform::WriteFileAtomic(target, "older recording"));
    using List = CDeviceFileListDlg;
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            SelectRows(d, List::IDC_LIST, {0});
            m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "RMF", 1, 5});
            m_ui->ExpectFile(target);
            m_ui->ExpectMessage("Data transfer failed.", platform::IDOK);
            d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
            EXPECT_FALSE(d.IsEnded());
            // Cancelling the file choice transfers nothing.
            m_ui->ExpectFile(std::nullopt);
            d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
            EXPECT_FALSE(d.IsEnded());
            // A file the user protected is refused by its name.
            std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
            m_ui->ExpectFile(target);
            m_ui->ExpectMessage("The file " + target + " is write-protected", platform::IDOK);
            d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
            EXPECT_FALSE(d.IsEnded());
            d.PressEscape();
        },
        "Data Transfer");
    dlg.Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
    std::string kept;
    ASSERT_TRUE(platform::ReadWholeFile(target, kept));
    EXPECT_EQ(kept, "older recording");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
}

// Delete erases the selected files in the instrument once the user, told
// which, says Yes; No erases nothing.
TEST_F(DeviceSettingsDialog, TheFileListErasesFilesInTheInstrument)
{
    m_sim.AddFamilyStorages();
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    using List = CDeviceFileListDlg;
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            SelectRows(d, List::IDC_LIST, {0, 1});
            m_sim.ClearReceived();
            m_ui->ExpectMessage("Delete these 2 files from the instrument?", platform::IDNO);
            d.Fire(List::IDC_DELETE, platform::Notify::Clicked);
            EXPECT_FALSE(d.IsEnded());
            EXPECT_TRUE(Lines(m_sim).empty()) << "nothing erased";
            EXPECT_NE(m_ui->Asked().back().find("TW8DATA1.DAT\nTW8DATA2.DAT"), std::string::npos)
                << m_ui->Asked().back();
            SelectRows(d, List::IDC_LIST, {1});
            m_ui->ExpectMessage("Delete \"TW8DATA2.DAT\" from the instrument?", platform::IDYES);
            m_ui->ExpectMessage("Data delete is completed.", platform::IDOK);
            d.Fire(List::IDC_DELETE, platform::Notify::Clicked);
            EXPECT_TRUE(d.IsEnded());
        },
        "Data Transfer");
    dlg.Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
    EXPECT_EQ(Lines(m_sim), std::vector<std::string>{"EDE 1, TW8DATA2.DAT"});
    EXPECT_EQ(m_sim.Files(1).size(), 1u);
    // A refused erase is reported and the window stays.
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            SelectRows(d, List::IDC_LIST, {0});
            m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "EDE"});
            m_ui->ExpectMessage("Delete \"TW8DATA1.DAT\" from the instrument?", platform::IDYES);
            m_ui->ExpectMessage("Data delete failed.", platform::IDOK);
            d.Fire(List::IDC_DELETE, platform::Notify::Clicked);
            EXPECT_FALSE(d.IsEnded());
            d.PressEscape();
        },
        "Data Transfer");
    dlg.Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
}

// A storage the instrument does not have (the memory card is out): the
// list is not shown and the user is told why.
TEST_F(DeviceSettingsDialog, TheFileListOfAMissingCardTellsWhy)
{
    m_sim.AddFamilyStorages();
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow();
    dlg.SetCurSel(Dlg::IDC_STORAGE, 1);
    m_ui->ExpectDialog([](platform::Dialog&) { ADD_FAILURE() << "the window was not to be shown"; }, "Data Transfer");
    m_ui->ExpectMessage("No memory card is inserted.", platform::IDOK);
    dlg.Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
    EXPECT_EQ(m_ui->Remaining(), 0u);
    // Any other failure of the list is a system error.
    dlg.SetCurSel(Dlg::IDC_STORAGE, 0);
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 2, "IFC"});
    m_ui->ExpectDialog([](platform::Dialog&) {}, "Data Transfer");
    m_ui->ExpectMessage("System Error", platform::IDOK);
    dlg.Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
}

// A recording opened for analysis: the window shows its time correction
// above the memory recording, which keeps its controls clear of it; the
// comment stays editable, the instrument's settings do not.
TEST(DeviceSettingsDialogAnalysed, ShowsTheTimeCorrectionAndLetsOnlyTheCommentChange)
{
    TempIniFolder ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    testing_support::TW8400DataFile file;
    file.channels.push_back({});
    file.channels.back().number = 1;
    file.channels.back().kind = 1;
    for (uint32_t r = 0; r < 5; ++r)
        file.records.push_back({r * 10, {int16_t(r)}});
    const std::string dat = (ini.Dir() / "rec.dat").string();
    const std::vector<uint8_t> bytes = file.Build();
    ASSERT_TRUE(platform::WriteFileAtomic(dat, std::string(bytes.begin(), bytes.end())));
    const std::string smfPath = (ini.Dir() / "rec.smf").string();
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(dat.c_str(), smfPath.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(smfPath.c_str()), 1) << smf.GetErrorText();
    std::unique_ptr<CDevTW2200, DeviceDeleter> dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1) << dev->GetLastError();
    ASSERT_EQ(dev->GetOpenMode(), 2);

    ASSERT_EQ(dev->ShowSetting(-1, nullptr), 1);
    Dlg* dlg = dev->GetDeviceDlg();
    ASSERT_NE(dlg, nullptr);
    dialogtest::Settle();
    dialogtest::Shot(dlg->Widget(), "devset_analysed");
    CRevisionValDlg* revision = dlg->GetRevisionDlg();
    ASSERT_NE(revision, nullptr);
    ASSERT_TRUE(revision->IsChildVisible());
    const platform::Rect page = revision->GetChildRect();
    for (int id : dlg->ControlIds()) {
        if (id == revision->IdInParent() || !dlg->IsVisible(id))
            continue;
        const platform::Rect rc = dlg->GetControlRect(id);
        const bool overlaps = rc.left < page.right && page.left < rc.right && rc.top < page.bottom && page.top < rc.bottom;
        EXPECT_FALSE(overlaps) << "control " << id << " under the time correction";
    }
    EXPECT_TRUE(dlg->IsEnabled(Dlg::IDC_COMMENT));
    for (int id : {Dlg::IDC_SCAN_INTERVAL, Dlg::IDC_AD_TIME, Dlg::IDC_APPLY, Dlg::IDC_TRANSFER})
        EXPECT_FALSE(dlg->IsEnabled(id)) << id;
}

} // namespace
