// The progress windows of the long exchanges with the instrument, as the
// user sees them while the exchange runs against the simulated instrument:
// the trigger settings read and written, the instrument's file list read
// and a file copied from it. Each window counts what is done of the whole,
// offers no Stop (the exchange cannot be left half done) and is gone when
// the exchange ends, by success or failure, before anything is said.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DeviceFileListDlg.h"
#include "TW8400/dialogs/ListSelection.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/DlgProgress.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "platform/core/File.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

// One look at a shown progress window.
struct ProgressView {
    std::string title;
    std::string text;
    std::string readout;
    int bar = -1;
    bool stop = false;
    bool operator==(const ProgressView&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ProgressView& v)
{
    return os << "[" << v.title << " | " << v.text << " | " << v.readout << " | " << v.bar << (v.stop ? " | Stop" : "")
              << "]";
}

// The progress windows shown now.
std::vector<QWidget*> ShownProgressWindows()
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<QProgressBar*>(QString::number(CDlgProgress::IDC_BAR)))
            out.push_back(w);
    return out;
}

ProgressView Look(QWidget* w)
{
    ProgressView v;
    v.title = w->windowTitle().toStdString();
    if (auto* text = w->findChild<QLabel*>(QString::number(CDlgProgress::IDC_TEXT)))
        v.text = text->text().toStdString();
    if (auto* readout = w->findChild<QLabel*>(QString::number(CDlgProgress::IDC_READOUT)))
        v.readout = readout->text().toStdString();
    v.bar = w->findChild<QProgressBar*>(QString::number(CDlgProgress::IDC_BAR))->value();
    auto* stop = w->findChild<QPushButton*>(QString::number(CDlgProgress::IDC_STOP));
    v.stop = stop && stop->isVisible();
    return v;
}

// Looks at the shown progress windows whenever the event loop runs (which
// the windows let it do after each step) and keeps every change. The first
// window seen half way is saved as shotName.
class ProgressWatch {
public:
    explicit ProgressWatch(std::string shotName) : m_shotName(std::move(shotName))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { LookNow(); });
        m_timer.start();
    }
    const std::vector<ProgressView>& Seen() const { return m_seen; }
    void Clear() { m_seen.clear(); }
    // The read-outs seen, in order.
    std::vector<std::string> Readouts() const
    {
        std::vector<std::string> out;
        for (const ProgressView& v : m_seen)
            out.push_back(v.readout);
        return out;
    }

private:
    void LookNow()
    {
        for (QWidget* w : ShownProgressWindows()) {
            const ProgressView v = Look(w);
            if (!m_seen.empty() && m_seen.back() == v)
                continue;
            m_seen.push_back(v);
            if (!m_shot && v.bar > 0 && v.bar < 100) {
                dialogtest::Shot(w, m_shotName);
                m_shot = true;
            }
        }
    }

    std::string m_shotName;
    QTimer m_timer;
    std::vector<ProgressView> m_seen;
    bool m_shot = false;
};

// The read-outs of a window counting to total a step at a time: empty as it
// comes up, then "0/total" .. "total/total".
std::vector<std::string> Counts(int64_t total, int64_t step)
{
    std::vector<std::string> out{""};
    for (int64_t done = 0;; done = std::min(total, done + step)) {
        out.push_back(std::to_string(done) + "/" + std::to_string(total));
        if (done == total)
            break;
    }
    return out;
}

// Every view is of the window titled and worded title, without Stop, its
// bar at the share its read-out counts.
void ExpectWindowOf(const std::vector<ProgressView>& seen, const std::string& title, int64_t total)
{
    for (const ProgressView& v : seen) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_EQ(v.title, title);
        EXPECT_EQ(v.text, title);
        EXPECT_FALSE(v.stop);
        const int64_t done = v.readout.empty() ? 0 : std::stoll(v.readout.substr(0, v.readout.find('/')));
        EXPECT_EQ(v.bar, int(done * 100 / total));
    }
}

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
    // 60 bytes a block, the last one 36.
    EXPECT_EQ(watch.Readouts(), Counts(1536, 60));
    ExpectWindowOf(watch.Seen(), "Data transfer ...", 1536);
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
    const std::vector<std::string> counts = Counts(1536, 60);
    EXPECT_EQ(watch.Readouts(), std::vector<std::string>(counts.begin(), counts.begin() + 7));
    ExpectWindowOf(watch.Seen(), "Data transfer ...", 1536);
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
