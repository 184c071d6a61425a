// The device settings window of the TW2200 family on its simulated
// instrument: the reduced form (no storage, write mode, multi-scan groups
// or OK and Cancel; the memory file's size and what it holds shown), its
// scan intervals in tenths of a second, and what Apply sends.

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW2200/tests/dialogs/Sim2200DeviceTest.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;
using Dlg = CDevSetTW2200Dlg;

namespace {

using DeviceSettingsDialog2200 = Sim2200DeviceTest;

// The settings pane's window in the instrument's own recording.
Dlg& PaneWindow(CDev2200& dev)
{
    EXPECT_EQ(dev.ShowSetting(-1, nullptr), 1);
    Dlg* dlg = dev.GetDeviceDlg();
    EXPECT_NE(dlg, nullptr);
    dialogtest::Settle();
    return *dlg;
}

TEST_F(DeviceSettingsDialog2200, TheReducedFormShowsTheMemoryFileInsteadOfStoragesAndGroups)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow(Dev());
    dialogtest::Shot(dlg.Widget(), "devset2200_pane");
    EXPECT_TRUE(dlg.IsReducedForm());
    for (int id : {Dlg::IDC_STORAGE, Dlg::IDC_WRITE_MODE, Dlg::IDC_TABS, Dlg::IDC_MULTI_SCAN, Dlg::IDC_GROUP_SETTINGS,
                   Dlg::IDC_OK, Dlg::IDC_CANCEL})
        EXPECT_FALSE(dlg.HasControl(id)) << id;
    for (int id : {Dlg::IDC_FILE_SIZE, Dlg::IDC_FILE_SIZE_RANGE, Dlg::IDC_MAX_DATA, Dlg::IDC_ITERATIONS, Dlg::IDC_APPLY})
        EXPECT_TRUE(dlg.IsVisible(id)) << id;
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FILE_NAME_LENGTH), "( 8 characters )");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_ITERATIONS_RANGE), "times ( 1-99 )");
    EXPECT_EQ(dlg.IterationsField().GetIntMax(), 99);
    EXPECT_EQ(dlg.FileSizeField().GetIntMax(), 156250) << "the free space does not bound it";
    EXPECT_EQ(dlg.GetText(Dlg::IDC_FREE_SPACE), "1.00MB");
    // Tenths of a second up to an hour; no faster intervals.
    std::vector<std::string> offered;
    for (int i = 0; i < dlg.GetCount(Dlg::IDC_SCAN_INTERVAL); ++i)
        offered.push_back(dlg.GetItemText(Dlg::IDC_SCAN_INTERVAL, i));
    EXPECT_EQ(offered, (std::vector<std::string>{"0.1", "0.2", "0.5", "1", "2", "5", "10"}));
    for (auto [typed, written] : {std::pair{"0.05", "0.1"}, {"0.25", "0.3"}, {"5000", "3600"}}) {
        dlg.SetText(Dlg::IDC_SCAN_INTERVAL, typed);
        dlg.ScanIntervalField().ValidateText();
        EXPECT_EQ(dlg.GetText(Dlg::IDC_SCAN_INTERVAL), written) << typed;
    }
}

// What a memory file of a size holds for each of the ten channels.
TEST_F(DeviceSettingsDialog2200, TheDataCountFollowsTheFileSize)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    ASSERT_EQ(Dev().GetEnableAmpCount(), 10);
    Dlg& dlg = PaneWindow(Dev());
    for (auto [size, count] : {std::pair{"5", "39"}, {"156250", "6153688"}, {"20", "630"}}) {
        dlg.SetText(Dlg::IDC_FILE_SIZE, size);
        dlg.FileSizeField().ValidateText();
        dialogtest::Settle();
        EXPECT_EQ(dlg.GetText(Dlg::IDC_MAX_DATA), count) << size;
    }
    // Four kilobytes or less hold no data.
    dlg.SetText(Dlg::IDC_FILE_SIZE, "4");
    dlg.UpdateMaxDataCount();
    EXPECT_EQ(dlg.GetText(Dlg::IDC_MAX_DATA), "0");
}

// Apply in the instrument's own recording: the scan interval goes out in
// seconds from tenths, then the recording intervals and the memory file.
TEST_F(DeviceSettingsDialog2200, ApplySendsTheScanIntervalAndTheMemoryFile)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dlg& dlg = PaneWindow(Dev());
    dlg.SetText(Dlg::IDC_SCAN_INTERVAL, "2");
    dlg.ScanIntervalField().ValidateText();
    dlg.SetText(Dlg::IDC_FILE_NAME, "PUMP");
    dlg.SetText(Dlg::IDC_FILE_SIZE, "8");
    dlg.SetText(Dlg::IDC_ITERATIONS, "3");
    dialogtest::Settle();
    m_sim.ClearReceived();
    dlg.Fire(Dlg::IDC_APPLY, platform::Notify::Clicked);
    EXPECT_EQ(ReceivedLines(m_sim),
              (std::vector<std::string>{"SSI 0, 2.000000", "SIG 1",
                                        "SII 2.000000, 1, 0.100000, 0, 0.100000, 0, 0.100000, 0, 0.100000, 0",
                                        "SRD 1, PUMP, 8192, 1, 1, 3"}));
    EXPECT_EQ(Dev().GetScanIntervalTenths(), 20);
    EXPECT_EQ(Dev().GetDeviceScanTime(), 2000000u);
    EXPECT_EQ(Dev().GetMemoryFileSize(), 8);
    EXPECT_EQ(Dev().GetBodyFileName(), "PUMP");
}

// The modal window has no OK or Cancel: Escape or the close box leaves it
// without writing, Apply sends.
TEST_F(DeviceSettingsDialog2200, TheModalWindowClosesWithoutWriting)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    const int32_t repeat = Dev().GetRepeatCount();
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = dynamic_cast<Dlg&>(d);
            EXPECT_FALSE(dlg.HasControl(Dlg::IDC_OK));
            EXPECT_FALSE(dlg.IsVisible(Dlg::IDC_FILE_SIZE)) << "PC recording has no memory file";
            dlg.SetText(Dlg::IDC_ITERATIONS, "7");
            m_sim.ClearReceived();
            dlg.PressEscape();
            EXPECT_TRUE(dlg.IsEnded());
        },
        "Data memory");
    ASSERT_EQ(Dev().ShowSettingOfDoMode(-1, nullptr, 1000000), 1);
    EXPECT_EQ(Dev().GetRepeatCount(), repeat);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});
}

} // namespace
