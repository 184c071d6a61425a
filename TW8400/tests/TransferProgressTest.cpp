// The progress windows of the long exchanges with the instrument, as the
// user sees them while the exchange runs against the simulated instrument:
// the trigger settings read and written, the instrument's file list read
// and a file copied from it. Each window counts what is done of the whole,
// offers no Stop (the exchange cannot be left half done) and is gone when
// the exchange ends, by success or failure, before anything is said.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DeviceFileListDlg.h"
#include "TW8400/dialogs/ListSelection.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/tests/ProgressWatch.h"
#include "platform/core/File.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;
using namespace progresstest;

namespace {

// A voltage unit and a pulse unit: the trigger exchanges count their 20 channels.
class TriggerProgress : public SimDeviceTest {
protected:
    TriggerProgress() : SimDeviceTest({{1, 1, "TW-V10"}, {2, 4, "TW-P10"}}) {}
    void SetUp() override
    {
        SimDeviceTest::SetUp();
        // Trigger times the instrument can answer with.
        TW8400_DEVICE_SETTINGS& s = Dev().Settings();
        ASSERT_EQ(m_dev->GetDriver()->SetStartTriggerTime(s.startTime), 1);
        ASSERT_EQ(m_dev->GetDriver()->SetEndTriggerTime(s.endTime), 1);
        m_dev->GetDriver()->InitSettingCache();
        dialogtest::Settle();
    }
};

TEST_F(TriggerProgress, ReadingAndWritingCountTheChannelsAndGoAtTheEnd)
{
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        ProgressWatch watch(write ? "trigger_write_progress" : "trigger_read_progress");
        Dev().SetTriggerState(write ? 2 : 0);
        ASSERT_EQ(write ? Dev().SetTriggerInf_TW(1) : Dev().GetTriggerInf_TW(1), 1);
        EXPECT_TRUE(ShownProgressWindows().empty());
        EXPECT_EQ(watch.Readouts(), Counts(20, 1));
        ExpectWindowOf(watch.Seen(), "Data transfer ...", 20);
    }
}

// A refused command ends the exchange where it stands; the window goes with it.
TEST_F(TriggerProgress, AFailedExchangeTakesTheWindowAway)
{
    struct Case {
        const char* refused;
        int after; // answers given before the refusal
        bool write;
        int done;  // channels done by then
    };
    // IEL is asked once a unit: the second unit's is refused after the first unit's ten channels.
    const Case cases[] = {{"IAC", 3, false, 3}, {"SAC", 12, true, 12}, {"IEL", 1, false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        ProgressWatch watch(std::string("trigger_failed_") + c.refused);
        m_dev->GetDriver()->InitSettingCache();
        m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 2, c.refused, 1, c.after});
        if (c.write) {
            Dev().SetTriggerState(2);
            EXPECT_EQ(Dev().SetTriggerInf_TW(1), 0);
        } else {
            Dev().SetTriggerState(0);
            EXPECT_EQ(Dev().GetTriggerInf_TW(1), 0);
        }
        EXPECT_TRUE(ShownProgressWindows().empty());
        // The channels done before the refusal, and no more.
        const std::vector<std::string> counts = Counts(20, 1);
        EXPECT_EQ(watch.Readouts(), std::vector<std::string>(counts.begin(), counts.begin() + c.done + 2));
        ExpectWindowOf(watch.Seen(), "Data transfer ...", 20);
    }
}

// Whatever asks the user something first checks that no progress window
// is still shown: a message under a dead progress window is what the user
// must never see.
class WatchingUi : public platform::ScriptedUi {
public:
    WatchingUi() : ScriptedUi([](const std::string& m) { ADD_FAILURE() << m; }) {}
    int MessageBox(std::string_view text, std::string_view caption, uint32_t style) override
    {
        EXPECT_TRUE(ShownProgressWindows().empty()) << "a progress window under: " << text;
        return ScriptedUi::MessageBox(text, caption, style);
    }
};

// The main unit's two recordings (1536 and 300 bytes) behind the device
// settings' Transfer button.
class FileTransferProgress : public SimDeviceTest {
protected:
    using Dlg = CDevSetTW2200Dlg;
    using List = CDeviceFileListDlg;
    FileTransferProgress() : SimDeviceTest({{1, 1, "TW-V10"}}) {}
    void SetUp() override
    {
        SimDeviceTest::SetUp();
        m_ui.Install();
        m_sim.AddFamilyStorages();
        ASSERT_EQ(Dev().SetRecordMode(1), 1);
        ASSERT_EQ(Dev().ShowSetting(-1, nullptr), 1);
        m_dlg = Dev().GetDeviceDlg();
        ASSERT_NE(m_dlg, nullptr);
        dialogtest::Settle();
    }
    // Opens the file list; drive runs while it is shown.
    void OpenFileList(const std::function<void(platform::Dialog&)>& drive)
    {
        m_ui.ExpectDialog(drive, "Data Transfer");
        m_dlg->Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
        EXPECT_EQ(m_ui.Remaining(), 0u);
        EXPECT_TRUE(ShownProgressWindows().empty());
    }

    WatchingUi m_ui;
    Dlg* m_dlg = nullptr;
};

TEST_F(FileTransferProgress, TheListCountsItsFilesAndTheCopyItsBytes)
{
    ProgressWatch watch("file_copy_progress");
    const std::string target = (m_ini.Dir() / "copy1.dat").string();
    OpenFileList([&](platform::Dialog& d) {
        // The list was read before the window showed; its progress is gone.
        EXPECT_TRUE(ShownProgressWindows().empty());
        EXPECT_EQ(watch.Readouts(), Counts(2, 1));
        ExpectWindowOf(watch.Seen(), "Getting file list ...", 2);
        watch.Clear();
        SelectRows(d, List::IDC_LIST, {0});
        m_ui.ExpectFile(target);
        m_ui.ExpectMessage("Data transfer is completed.", platform::IDOK);
        d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
        EXPECT_TRUE(d.IsEnded());
    });
    // 60 bytes a block, the last one 36; the bytes read in kilobytes, the
    // unit of the file's size.
    EXPECT_EQ(watch.Readouts(), ByteCounts(1536, 60));
    EXPECT_EQ(watch.Readouts()[2], "0.06 / 1.50 KB");
    ExpectByteWindowOf(watch.Seen(), "Data transfer ...", 1536, 60);
    std::string copied;
    ASSERT_TRUE(platform::ReadWholeFile(target, copied));
    EXPECT_EQ(copied.size(), 1536u);
}

TEST_F(FileTransferProgress, AFailedCopyTakesTheWindowAwayBeforeSayingSo)
{
    ProgressWatch watch("file_copy_failed_progress");
    OpenFileList([&](platform::Dialog& d) {
        watch.Clear();
        SelectRows(d, List::IDC_LIST, {0});
        m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "RMF", 1, 5});
        m_ui.ExpectFile((m_ini.Dir() / "copy2.dat").string());
        m_ui.ExpectMessage("Data transfer failed.", platform::IDOK);
        d.Fire(List::IDC_TRANSFER, platform::Notify::Clicked);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_TRUE(ShownProgressWindows().empty());
        d.PressEscape();
    });
    // Five blocks came before the refusal.
    const std::vector<std::string> counts = ByteCounts(1536, 60);
    EXPECT_EQ(watch.Readouts(), std::vector<std::string>(counts.begin(), counts.begin() + 7));
    ExpectByteWindowOf(watch.Seen(), "Data transfer ...", 1536, 60);
}

TEST_F(FileTransferProgress, AFailedListTakesTheWindowAwayBeforeSayingSo)
{
    ProgressWatch watch("file_list_failed_progress");
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 2, "IFL", 1, 1});
    m_ui.ExpectDialog([](platform::Dialog&) {}, "Data Transfer");
    m_ui.ExpectMessage("System Error", platform::IDOK);
    m_dlg->Fire(Dlg::IDC_TRANSFER, platform::Notify::Clicked);
    EXPECT_EQ(m_ui.Remaining(), 0u);
    EXPECT_TRUE(ShownProgressWindows().empty());
    // The first file's entry came before the refusal.
    EXPECT_EQ(watch.Readouts(), (std::vector<std::string>{"", "0/2", "1/2"}));
    ExpectWindowOf(watch.Seen(), "Getting file list ...", 2);
}

} // namespace
