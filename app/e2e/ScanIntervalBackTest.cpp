// The instrument's own scan interval after a recording by the PC, on the
// simulated instrument of each family: the instrument scans at 0.1 s by
// itself; a run at 500 ms (stopped by the user) and one at 1 s (ended by its
// run time) each set it to the run's interval, and it has its own back once
// the run is over. The Data memory settings show the instrument's own, and a
// later connect sends the run's interval nowhere. A run an error ends gives
// it back too, and one whose instrument fell silent gives it back when the
// program next connects to the instrument.

#include "RecordingRoad.h"

#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "app/shell/MessageLine.h"
#include "platform/core/Profile.h"
#include "platform/ui/QtUi.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kOwnMs = 100; // what the instrument scans at by itself

class ScanIntervalBack : public RecordingRoad, public ::testing::WithParamInterface<bool> {
protected:
    bool Tw2200() const { return GetParam(); }
    std::string Name(const std::string& what) const { return what + (Tw2200() ? "_tw2200" : "_tw8400"); }
    kxsim::SimInstrument& Sim() { return m_instrument->sim; }
    int64_t SimMs() { return Sim().ScanIntervalUs() / 1000; }

    void Begin()
    {
        m_instrument = std::make_unique<InProcessInstrument>(Tw2200() ? kxsim::SimDialect::Tw2200()
                                                                      : kxsim::SimDialect::Tw8400());
        ASSERT_TRUE(m_instrument->Start(1, kOwnMs, folder.Ini()));
        ASSERT_EQ(SimMs(), kOwnMs);
        Connect();
    }
    void Connect()
    {
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(2);
    }
    CDevTW2200* Device() { return dynamic_cast<CDevTW2200*>(Project()->Device(0)); }
    // The device's individual scan interval in ms.
    int32_t DeviceOwnMs()
    {
        CDevTW2200* device = Device();
        return !device ? -1 : Tw2200() ? device->GetScanIntervalTenths() * 100 : device->GetScanInterval100() * 10;
    }
    // A PC recording at intervalMs until stopped, started from the Measure
    // menu; waits until it records.
    void StartRun(int intervalMs, const std::string& base)
    {
        SetRuns(1, 0, intervalMs, folder.Path("records"), Name(base));
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
            << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor([&] { return Device()->GetSampleCount() > 2; }, 20000 * testing_support::kSlowdown));
        EXPECT_EQ(SimMs(), intervalMs) << "the instrument scans at the run's interval";
    }
    // The instrument has its own interval back within a moment.
    void ExpectOwnIntervalBack(const std::string& when)
    {
        EXPECT_TRUE(WaitFor([&] { return SimMs() == kOwnMs; }, 10000))
            << when << ": the instrument scans every " << SimMs() << " ms";
        EXPECT_EQ(DeviceOwnMs(), kOwnMs) << when << ": the device's individual scan interval";
    }
    // The scan intervals the instrument was sent since the last ClearReceived.
    std::vector<std::string> SentIntervals()
    {
        std::vector<std::string> sent;
        for (const std::string& line : Sim().Received())
            if (line.rfind("SSI", 0) == 0)
                sent.push_back(line);
        return sent;
    }
    // Record/memory settings as a user opens them from the menu, through the
    // dialog's own modal loop: the scan interval it shows.
    std::string ShownScanInterval()
    {
        platform::QtUi real;
        platform::SetUi(&real);
        std::string shown = "(no dialog)";
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto* scan = modal->findChild<QComboBox*>(QString::number(CDevSetTW2200Dlg::IDC_SCAN_INTERVAL));
            if (!scan || !modal->isVisible())
                return;
            poll.stop();
            shown = scan->currentText().toStdString();
            Shot(modal, Name("data-memory-after-runs"));
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        poll.start(50);
        const bool chosen = ChooseMenu("Condition Settings(S)", "Record/memory settings(D)");
        ui.Install();
        EXPECT_TRUE(chosen);
        return shown;
    }

    std::unique_ptr<InProcessInstrument> m_instrument;
};

TEST_P(ScanIntervalBack, ARunsEndGivesTheInstrumentItsOwnIntervalBack)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_EQ(DeviceOwnMs(), kOwnMs);

    // 500 ms until the user stops it.
    ASSERT_NO_FATAL_FAILURE(StartRun(500, "stopped"));
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([&] {
        return SysData().m_nRunState == RUNSTATE_IDLE && Frame().GetMessageLine()->GetText() == "Measure End";
    }, 30000)) << SysData().GetMessageText();
    ExpectOwnIntervalBack("after Stop");

    // 1 s for two seconds: the run ends by itself.
    const std::string smf = RecordOneRun(2000000, 1000, folder.Path("records"), Name("timed"));
    EXPECT_FALSE(smf.empty());
    ExpectOwnIntervalBack("after a run that ended by its time");
    Shot(MainWindow(), Name("interval-back"));

    // What the user sees of the instrument's settings, and what the next
    // connect sends it: its own interval, never a run's.
    EXPECT_EQ(ShownScanInterval(), "0.1");
    EXPECT_EQ(ui.Remaining(), 0u);
    StopProgram();
    Sim().ClearReceived();
    ASSERT_NO_FATAL_FAILURE(Connect());
    for (const std::string& line : SentIntervals())
        EXPECT_EQ(line.rfind("SSI 0, 0.1", 0), 0u) << "the next connect sends " << line;
    EXPECT_EQ(SimMs(), kOwnMs);
    EXPECT_EQ(DeviceOwnMs(), kOwnMs);
}

// The instrument refuses the data reads: the run ends with the error after
// two seconds, and the instrument, which still answers, has its own back.
TEST_P(ScanIntervalBack, ARunAnErrorEndsGivesItBack)
{
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(StartRun(500, "refused"));
    ui.ExpectMessage("What was recorded up to the error is saved in", platform::IDOK);
    Sim().InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "RRB", 1000000});
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 30000))
        << SysData().GetMessageText();
    Sim().ClearFaults();
    EXPECT_TRUE(WaitFor([&] { return Frame().GetMessageLine()->GetText().rfind("Device 1: (30)", 0) == 0; }, 5000))
        << Frame().GetMessageLine()->GetText();
    ExpectOwnIntervalBack("after the error");
}

// The instrument falls silent for good: the run ends with the error and the
// instrument cannot be given anything. The program ends meanwhile; once the
// instrument answers again, the next start's connect gives it its own back.
TEST_P(ScanIntervalBack, AnIntervalTheLostConnectionKeptIsGivenBackAtTheNextConnect)
{
    platform::ProfileWriteInt("NETWORK", "RECV_TIMEOUT", 3000, folder.Ini());
    // The project sends no device settings at a connect (Customize): what
    // gives the interval back is the device's own doing.
    platform::ProfileWriteInt("FILE", "SAVE_DEVSET_PC", 0, folder.Ini());
    ASSERT_NO_FATAL_FAILURE(Begin());
    ASSERT_NO_FATAL_FAILURE(StartRun(500, "lost"));
    ui.ExpectMessage("What was recorded up to the error is saved in", platform::IDOK);
    Sim().SetSilent(true);
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 30000))
        << SysData().GetMessageText();
    EXPECT_EQ(SimMs(), 500) << "a silent instrument is sent nothing";
    EXPECT_EQ(DeviceOwnMs(), kOwnMs) << "the device keeps its own interval, not the run's";
    StopProgram();

    Sim().SetSilent(false);
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectOwnIntervalBack("at the next connect");
}

INSTANTIATE_TEST_SUITE_P(Families, ScanIntervalBack, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TW2200" : "TW8400");
                         });

} // namespace
