// The reception loop of the instrument device: its pacing and ring sizes,
// the data-get status, a unit answering "no valid data", and the initial
// balance served by the loop while monitoring.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"
#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "framework/MeasureFile.h"
#include "platform/core/File.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

constexpr uint32_t kMsg = 0x0400 + 100;

struct Deleter {
    void operator()(CDevTW2200* d) const { d->Destroy(); }
};
using DevicePtr = std::unique_ptr<CDevTW2200, Deleter>;

TEST(ReceptionPace, SleepsHalfTheIntervalLessTheTimeSpent)
{
    struct Case {
        int32_t t;
        uint32_t elapsed;
        uint32_t sleep;
    } cases[] = {
        {8, 0, 5},     {8, 3, 2},       {8, 5, 0},  // below 10 ms: 5 ms less the time spent
        {8, 6, 5},                                  // late: the 5 ms floor
        {100, 20, 30}, {100, 50, 0},    {100, 51, 5},
        {2500, 0, 1000}, {2500, 200, 1000}, // never above a second
        {0, 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDevTW2200::PaceSleepMs(c.t, c.elapsed), c.sleep) << c.t << " " << c.elapsed;
}

TEST(ReceptionRing, SlotsForThePreTriggerCount)
{
    EXPECT_EQ(CDevTW2200::PreTriggerSlots(0, 100, 100000, 100000), 1024);
    EXPECT_EQ(CDevTW2200::PreTriggerSlots(5, 50, 50000, 50000), 1024);
    // Above 99 ms a slot stands for 50 ms: 1 s / 50 ms x 5,000 + 10.
    EXPECT_EQ(CDevTW2200::PreTriggerSlots(5000, 1000, 1000000, 1000000), 100010);
    // At 10 ms: half the scan time a slot: 10 ms / 5 ms x 2,000 + 10.
    EXPECT_EQ(CDevTW2200::PreTriggerSlots(2000, 10, 10000, 10000), 4010);
}

TEST(ReceptionStatus, WithoutUnitsEverySampleIsComplete)
{
    DevicePtr dev(new CDevTW2200());
    int32_t status[CDevTW2200::kUnitSlots];
    CDevTW2200::ClearDataGetStatus(status);
    EXPECT_EQ(dev->CheckDataGetStatus(status), 2);
    CDevTW2200::SetDataGetStatus(0, status);
    CDevTW2200::SetDataGetStatus(31, status);
    for (int32_t s : status)
        EXPECT_EQ(s, 0);
}

// One sample of a record file: its time in ticks and channels 1 and 21.
struct Recorded {
    int64_t ticks = 0;
    int16_t ch1 = 0;
    int16_t ch21 = 0;
};

std::vector<Recorded> ReadRecord(const std::string& path)
{
    std::vector<Recorded> rows;
    for (const RecordedSample& s : ReadRecordedSamples(path, CInstrumentModel::TW8400(), {1, 21}))
        rows.push_back({s.ticks, s.values[0], s.values[1]});
    return rows;
}

int64_t TicksNow()
{
    const DATE_TIME now = GetCurrentDateTime();
    return int64_t(now.day) * 8640000 + now.time;
}

// The owner of the device's notices, whose post of a run's end can be held
// up: the worker posts from its own thread, so holding the post keeps the
// worker in its run as a loaded machine does.
class HoldingTarget : public platform::QueueTarget {
public:
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        const int code = int(intptr_t(wParam));
        if (const int ms = m_holdMs.load(); ms > 0 && (code == 8 || code == -8))
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return QueueTarget::Post(msg, wParam, lParam);
    }
    void HoldRunEnd(int ms) { m_holdMs = ms; }

private:
    std::atomic<int> m_holdMs{0};
};

class ReceptionOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_sim.SetUnit(1, 1, "TW-V10", "1.00");
        m_sim.SetUnit(3, 1, "TW-V10", "1.00");
        m_sim.SetSignal(1, kxsim::SimSignal::Ramp(0, 1));
        m_sim.SetSignal(21, kxsim::SimSignal::Ramp(1000, 1));
        m_sim.SetSignal(3, kxsim::SimSignal::Constant(1234));
        m_sim.SetSetting("SSI", {}, {"0", "0.01"});
        m_sim.SetSetting("ITY", {0}, {"KV83-522", "2.10"});
        m_sim.SetSetting("ISN", {0}, {"7654321", "2.10"});
        m_dev.reset(new CDevTW2200());
        OpenOnLan(*m_dev, m_lan, m_ini, m_owner, kMsg);
        for (int ch : {1, 21})
            if (m_dev->GetAmpPtr(ch))
                m_dev->SetAmpEnable(ch, 1);
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy(); }));
    }

    // Commands of the instrument that begin with line, answered so far.
    int64_t Reads(const std::string& line) const
    {
        const auto all = m_sim.Received();
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    }
    // A recording by the PC (record mode 2), receiving, its first scan (taken
    // as measuring starts) waiting for the go. The simulated clock runs by
    // hand, faster than time itself: a test moves it only from here on, so
    // that the scans read at the start keep to the PC's time.
    void StartPcRecording(uint32_t samplingUs = 10000)
    {
        ASSERT_EQ(m_dev->SetRecordMode(2), 1);
        ASSERT_EQ(m_dev->SetSamplingRate(samplingUs), 1);
        ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
        ASSERT_TRUE(WaitForNotice(m_owner, kMsg, 20).has_value()) << "no first scan";
    }
    // n more scans, then waits until every scan taken is recorded.
    void Scan(int n)
    {
        m_sim.Clock().Advance(n * m_sim.ScanIntervalUs());
        ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= m_sim.ScansTaken(); }))
            << m_dev->GetSampleCount() << " of " << m_sim.ScansTaken();
    }
    std::string SaveTo(const char* name)
    {
        const std::string path = (m_ini.Dir() / name).string();
        EXPECT_EQ(SaveDevice(path, *m_dev), "");
        return path;
    }
    void StopRecording()
    {
        ASSERT_EQ(m_dev->MeasureStop(), 1);
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));
    }
    // The samples of the record: channel 21 of the same scan as channel 1,
    // times one tick (the 10 ms scan interval) a scan apart; the scans
    // missing between samples.
    static int64_t CheckScansAndTimes(const std::vector<Recorded>& rows)
    {
        int64_t gaps = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].ch21, rows[i].ch1 + 1000) << "sample " << i << " mixes two scans";
            EXPECT_EQ(rows[i].ticks - rows[0].ticks, rows[i].ch1 - rows[0].ch1) << "sample " << i;
            if (i > 0) {
                EXPECT_GT(rows[i].ch1, rows[i - 1].ch1) << "sample " << i;
                gaps += rows[i].ch1 - rows[i - 1].ch1 - 1;
            }
        }
        return gaps;
    }

    // The same at ten ticks (100 ms) a scan.
    static int64_t CheckScansAndTimes10(const std::vector<Recorded>& rows)
    {
        int64_t gaps = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].ch21, rows[i].ch1 + 1000) << "sample " << i << " mixes two scans";
            EXPECT_EQ(rows[i].ticks - rows[0].ticks, 10 * (rows[i].ch1 - rows[0].ch1)) << "sample " << i;
            if (i > 0)
                gaps += rows[i].ch1 - rows[i - 1].ch1 - 1;
        }
        return gaps;
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    kxsim::SimTcpServer m_lan{m_sim};
    HoldingTarget m_owner;
    DevicePtr m_dev;
};

// A save takes the project's setup block while a run records: the block is
// made beside the worker's reads of the device's record, never into it (the
// race detector's build sees any write), and the run records on.
TEST_F(ReceptionOnSim, TheSetupBlockIsTakenWhileARunRecords)
{
    const size_t size = size_t(m_dev->GetDevSetupInfSize());
    std::vector<uint8_t> during(size);
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    for (int i = 0; i < 5; ++i) {
        m_sim.Clock().Advance(m_sim.ScanIntervalUs());
        ASSERT_EQ(m_dev->GetDevSetupInf(during.data()), int(size));
    }
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= m_sim.ScansTaken(); }));
    StopRecording();
    EXPECT_EQ(ReadRecord(m_dev->GetTempFile()).size(), 6u);
}

// The device root page reads the shortest interval the device can record at
// on its timer while a run starts and ends, and the worker sets the
// instrument's own interval aside for the run and back after it.
TEST_F(ReceptionOnSim, TheShortestIntervalIsReadWhileARunStartsAndEnds)
{
    std::atomic<bool> done{false};
    std::thread page([&] {
        while (!done)
            EXPECT_GT(m_dev->GetMaxSamplingRate(), 0u);
    });
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(2);
    StopRecording();
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));
    done = true;
    page.join();
}

// A stop returns within its bound even when the worker is slow to leave the
// run; the worker's exchanges, cancelled for the stop, are open again once it
// has left, so the next run starts and records.
TEST_F(ReceptionOnSim, ARunStartsAfterAStopWhoseWorkerWasSlowToLeave)
{
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    m_owner.HoldRunEnd(1500);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(m_dev->MeasureStop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1400) * testing_support::kSlowdown) << "the stop waited for the worker";
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));
    m_owner.HoldRunEnd(0);
    m_owner.Clear();

    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    StopRecording();
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(rows.size(), 4u) << "scans 0 to 3 of the second run";
    EXPECT_EQ(rows.back().ch1 - rows.front().ch1, 3);
}

TEST_F(ReceptionOnSim, CompleteWhenEveryUsableUnitHasAnswered)
{
    int32_t status[CDevTW2200::kUnitSlots];
    CDevTW2200::ClearDataGetStatus(status);
    EXPECT_EQ(m_dev->CheckDataGetStatus(status), 0);
    CDevTW2200::SetDataGetStatus(2, status); // no unit there
    EXPECT_EQ(m_dev->CheckDataGetStatus(status), 0);
    CDevTW2200::SetDataGetStatus(1, status);
    EXPECT_EQ(m_dev->CheckDataGetStatus(status), 1);
    CDevTW2200::SetDataGetStatus(3, status);
    EXPECT_EQ(m_dev->CheckDataGetStatus(status), 2);
}

// A unit that has no valid data in a pass keeps the pass from giving a
// sample; the sample comes whole on a later pass, never mixed from two scans.
TEST_F(ReceptionOnSim, InvalidUnitGivesNoSampleForThatPass)
{
    // Data reads so far: a pass makes one or two, so four more mean the
    // loop has made at least two more passes.
    const auto settle = [&] {
        const auto p = Reads("RRB");
        return WaitUntil([&] { return Reads("RRB") >= p + 4; });
    };
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    m_sim.Clock().Advance(m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= 1; }));
    ASSERT_TRUE(settle());
    int64_t count = m_dev->GetSampleCount();
    for (int scan = 0; scan < 12; ++scan) {
        if (scan % 3 == 1) // the next two answers have nothing valid
            m_sim.InjectFault({kxsim::SimFaultKind::InvalidData, 0, "RRB", 2});
        m_sim.Clock().Advance(m_sim.ScanIntervalUs());
        ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() == count + 1; })) << scan;
        // No further sample while no new scan is taken.
        ASSERT_TRUE(settle());
        ASSERT_EQ(m_dev->GetSampleCount(), count + 1) << scan;
        count = m_dev->GetSampleCount();
    }
    ASSERT_EQ(m_dev->MeasureStop(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));

    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(int64_t(rows.size()), count);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].ch1, int16_t(i)) << i;         // scan i of channel 1
        EXPECT_EQ(rows[i].ch21, int16_t(1000 + i)) << i; // the same scan of channel 21
    }
}

// A new scan taken between the pass in which one unit had nothing and the
// pass that completes the sample: the unit that had answered is not asked
// again, so the sample holds one scan and the next scan is not lost.
TEST_F(ReceptionOnSim, ScanArrivingMidSampleIsNeitherMixedNorLost)
{
    // Passes 100 ms apart leave the test time to take a scan between two.
    m_dev->SetScanInterval_TW8(20);
    StartPcRecording(200000);
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(1);
    const int64_t before = m_dev->GetSampleCount();
    // The next pass: unit 1 has nothing valid, unit 3 gives the new scan.
    const auto rrb3 = Reads("RRB 3");
    m_sim.InjectFault({kxsim::SimFaultKind::InvalidData, 0, "RRB", 1});
    m_sim.Clock().Advance(m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return Reads("RRB 3") > rrb3; }));
    // A further scan is taken before the pass in which unit 1 answers.
    m_sim.Clock().Advance(m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= before + 2; }));
    ASSERT_EQ(m_dev->MeasureStop(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));

    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(int64_t(rows.size()), before + 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].ch1, int16_t(i)) << i;
        EXPECT_EQ(rows[i].ch21, int16_t(1000 + i)) << i;
    }
}

// While the instrument records into its memory the loop follows its state
// every pass; a stop it reports twice in a row counts one trigger.
TEST_F(ReceptionOnSim, RepeatedStopStateCountsOneTrigger)
{
    const auto reads = [&] {
        const auto all = m_sim.Received();
        return std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("ILS", 0) == 0; });
    };
    m_sim.SetSetting("SRD", {}, {"1", "TW8DATA", "2", "1", "0", "0"});
    m_sim.SetSetting("ILS", {}, {"1", "1", "0"});
    // The internal-recording settings are read again with the other settings.
    ASSERT_EQ(m_dev->DoGettingInternalRecordProc(), true);
    ASSERT_EQ(m_dev->SetRecordMode(1), 1);
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetDevStateEx() == 5; })) << m_dev->GetDevStateEx();
    const auto seen = reads();
    ASSERT_TRUE(WaitUntil([&] { return reads() >= seen + 3; }));
    EXPECT_EQ(m_dev->GetTriggerCount(), 1);
    int detail = 0;
    EXPECT_EQ(m_dev->GetMeasureStatus(detail), 5);
    EXPECT_EQ(detail, 1);
    EXPECT_EQ(m_dev->GetSampleCount(), 0) << "a dropped recording keeps no samples";
    ASSERT_EQ(m_dev->MeasureStop(), 1);
    EXPECT_TRUE(WaitUntil([&] { return !m_dev->IsReceiving() && !m_dev->IsDeviceBusy(); }));
}

// A PC recording with an end sample stops by itself when it has that many.
TEST_F(ReceptionOnSim, LimitedRunEndsAtItsEndSample)
{
    m_sim.Clock().SetWallTime(true);
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(10000), 1);
    m_owner.Clear();
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 8), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    ASSERT_TRUE(m_owner.WaitFor(kMsg, 8, 20000).has_value());
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsReceiving(); }));
    EXPECT_EQ(m_dev->GetSampleCount(), 8);
    EXPECT_EQ(m_dev->IsRecording(), 0);
    EXPECT_EQ(m_dev->MeasureStop(), 1);
}

// A run that its trigger's stop count ends is over at that sample: what the
// instrument scanned after it is no part of the recording, however far
// behind the reception was, and is not told as lost. Here the instrument's
// scans reach the PC half a second late and all at once.
TEST_F(ReceptionOnSim, ARunEndedByItsStopCountWhileBehindLosesNothing)
{
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(10000), 1);
    RecordToTheTriggersStopWhileBehind(*m_dev, m_owner, kMsg, m_sim, (m_ini.Dir() / "rec").string(),
                                       RisingLevelTrigger(*m_dev, 1, 5.0, 10), 500, 40);
    if (HasFatalFailure())
        return;
    // The trigger sample (scan 5) and the ten after it.
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front().ch1, 5);
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
}

// Closing the device while it records ends the reception and the worker.
TEST_F(ReceptionOnSim, CloseWhileRecordingEndsTheReception)
{
    m_sim.Clock().SetWallTime(true);
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(10000), 1);
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= 3; }));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(m_dev->Close(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_FALSE(m_dev->IsReceiving());
    EXPECT_EQ(m_dev->IsOpen(), 0);
}

TEST_F(ReceptionOnSim, InitialBalanceAtOnceWhenNotMonitoring)
{
    auto* amp = dynamic_cast<CAmpTW2200General*>(m_dev->GetAmpPtr(3));
    ASSERT_NE(amp, nullptr);
    m_sim.ClearReceived();
    ASSERT_EQ(m_dev->DoInitialBalance(1, 0), 1);
    EXPECT_EQ(amp->GetBalance(), 1234);
}

// While monitoring, the reception owns the instrument: the request is queued
// and served between two passes.
TEST_F(ReceptionOnSim, InitialBalanceWhileMonitoringIsServedByTheLoop)
{
    m_sim.Clock().SetWallTime(true);
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->MonitorStart((m_ini.Dir() / "mon").string().c_str(), 16384), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
    ASSERT_EQ(m_dev->GetDeviceStatus(), 3);
    auto* amp = dynamic_cast<CAmpTW2200General*>(m_dev->GetAmpPtr(3));
    ASSERT_NE(amp, nullptr);
    std::thread second([&] { EXPECT_EQ(m_dev->DoAllInitialBalance(0), 1); });
    EXPECT_EQ(m_dev->DoInitialBalance(1, 0), 1);
    second.join();
    EXPECT_EQ(amp->GetBalance(), 1234);
    EXPECT_TRUE(m_dev->IsReceiving());
    EXPECT_EQ(m_dev->MonitorStop(), 1);
    EXPECT_TRUE(WaitUntil([&] { return !m_dev->IsReceiving() && !m_dev->IsDeviceBusy(); }));
}

// Every sample is timed from the run's start by the instrument's count of
// scans: one scan interval apart, however the PC read them, and the first
// (kept in the pre-trigger ring until the go) no exception.
TEST_F(ReceptionOnSim, SamplesAreTimedByTheInstrumentsCount)
{
    const int64_t before = TicksNow();
    StartPcRecording();
    const int64_t receiving = TicksNow();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    for (int n : {1, 1, 3, 1, 5})
        Scan(n);
    // The units keep two scans: of six taken at once, four are lost.
    m_sim.SetScanBacklog(2);
    m_sim.Clock().Advance(6 * m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= m_sim.ScansTaken() - 4; }));
    StopRecording();

    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(int64_t(rows.size()), m_sim.ScansTaken() - 4);
    EXPECT_EQ(rows[0].ch1, 0);
    // Scan 0 was taken as the instrument started measuring.
    EXPECT_GE(rows[0].ticks, before);
    EXPECT_LE(rows[0].ticks, receiving);
    EXPECT_EQ(CheckScansAndTimes(rows), 4);
    EXPECT_EQ(m_dev->GetLostScanCount(), 4);
    // The recording spans every scan from its first to its last, the lost ones too.
    EXPECT_EQ(m_dev->GetSampleCount(), m_sim.ScansTaken() - 4);
    EXPECT_EQ(m_dev->GetSpannedSampleCount(), m_sim.ScansTaken());
}

// A recording by the PC at 50 ms of an instrument whose individual scan
// interval is 10 ms: the instrument scans at 50 ms for the run, every sample
// is a scan at its own time, and the individual interval is back after it.
TEST_F(ReceptionOnSim, APcRecordingSetsTheInstrumentToItsIntervalForTheRun)
{
    ASSERT_EQ(m_dev->GetScanIntervalCheck(), 1);
    ASSERT_EQ(m_dev->GetScanInterval100(), 1);
    StartPcRecording(50000);
    EXPECT_EQ(m_sim.ScanIntervalUs(), 50000) << "the instrument scans at the recording's interval";
    EXPECT_EQ(m_dev->GetDeviceCommonInf()->GetSamplingPeriod(), 50000u);
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    for (int n : {1, 2, 3})
        Scan(n);
    // (The instrument counts anew once it has its own interval back.)
    const int64_t taken = m_sim.ScansTaken();
    StopRecording();
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(int64_t(rows.size()), taken);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].ch1 - rows[0].ch1, int64_t(i)) << "sample " << i << ": one scan each";
        EXPECT_EQ(rows[i].ticks - rows[0].ticks, 5 * int64_t(i)) << "sample " << i << ": 50 ms apart";
        EXPECT_EQ(rows[i].ch21, rows[i].ch1 + 1000) << "sample " << i << " mixes two scans";
    }
    EXPECT_EQ(m_dev->GetScanIntervalCheck(), 1) << "the individual scan interval is back";
    EXPECT_EQ(m_dev->GetScanInterval100(), 1);
    // The stop's own command gives the interval back after the run has
    // ended (the recording is saved without waiting for it).
    EXPECT_TRUE(WaitUntil([&] { return m_sim.ScanIntervalUs() == 10000; }))
        << "the instrument scans at its own interval again, not " << m_sim.ScanIntervalUs() << " us";
}

// An interval a run left owed to the instrument (kept in the INI file by a
// connection that ended first) is given back when a device next connects to
// it, before its settings are read; a record this library cannot have
// written is dropped and sends nothing.
TEST_F(ReceptionOnSim, AnIntervalAnEarlierConnectionOwesIsGivenBackAtTheNextConnect)
{
    const std::string ini = platform::IniFilePath();
    const struct {
        const char* kept;
        int64_t scanningUs; // what the instrument scans at after the connect
    } cases[] = {{"0,10", 100000}, {"0,2", 20000}, {"0,x", 500000}, {"7,10", 500000}, {"0,-3", 500000}, {"", 500000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        m_dev.reset();
        m_sim.SetSetting("SSI", {}, {"0", "0.5"});
        // (An empty case: nothing is owed.)
        platform::ProfileWriteString("OWED_SCAN_INTERVAL", "TW8400@127.0.0.1",
                                     *c.kept ? std::optional<std::string_view>(c.kept) : std::nullopt, ini);
        m_dev.reset(new CDevTW2200());
        ASSERT_NO_FATAL_FAILURE(OpenOnLan(*m_dev, m_lan, m_ini, m_owner, kMsg));
        EXPECT_EQ(m_sim.ScanIntervalUs(), c.scanningUs);
        EXPECT_EQ(m_dev->GetScanInterval100() * 10000, c.scanningUs) << "the device reads what the instrument has";
        EXPECT_EQ(platform::ProfileGetString("OWED_SCAN_INTERVAL", "TW8400@127.0.0.1", "", ini), "");
        const std::vector<std::string> sections = platform::ProfileSections(ini);
        EXPECT_EQ(std::count(sections.begin(), sections.end(), "OWED_SCAN_INTERVAL"), 0) << "an empty section stays";
    }
}

// An owed interval the instrument refuses to take back at the next connect
// stays owed: the entry is kept for the connect after, and the log says so
// instead of telling it as given back.
TEST_F(ReceptionOnSim, AnOwedIntervalTheInstrumentRefusesStaysOwed)
{
    const std::string ini = platform::IniFilePath();
    m_dev.reset();
    m_sim.SetSetting("SSI", {}, {"0", "0.5"});
    platform::ProfileWriteString("OWED_SCAN_INTERVAL", "TW8400@127.0.0.1", "0,10", ini);
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SSI"});
    m_dev.reset(new CDevTW2200());
    ASSERT_NO_FATAL_FAILURE(OpenOnLan(*m_dev, m_lan, m_ini, m_owner, kMsg));
    EXPECT_EQ(m_sim.ScanIntervalUs(), 500000) << "the instrument kept the run's interval";
    EXPECT_EQ(platform::ProfileGetString("OWED_SCAN_INTERVAL", "TW8400@127.0.0.1", "", ini), "0,10")
        << "the interval is still owed";
    std::string log;
    platform::ReadWholeFile(m_dev->GetErrorLogPath(), log);
    EXPECT_NE(log.find("refused to take back its own interval (0.1 s, answer 3): it stays owed"), std::string::npos)
        << log;

    // The next connect gives it back.
    m_dev.reset(new CDevTW2200());
    ASSERT_NO_FATAL_FAILURE(OpenOnLan(*m_dev, m_lan, m_ini, m_owner, kMsg));
    EXPECT_EQ(m_sim.ScanIntervalUs(), 100000);
    EXPECT_EQ(platform::ProfileGetString("OWED_SCAN_INTERVAL", "TW8400@127.0.0.1", "", ini), "");
}

// The interval a PC recording takes for what it asks: the nearest the
// instrument scans at, by the family's step and the A/D time's shortest.
TEST(ReceptionPace, ThePcRecordingsIntervalIsOneTheInstrumentScansAt)
{
    const struct {
        bool tw2200;
        int32_t adCode;
        uint32_t asked, taken;
    } cases[] = {
        {false, 0, 50000, 50000},     {false, 0, 1234567, 1230000}, {false, 0, 5000, 10000},
        {false, 3, 500000, 2000000},  {true, 0, 500000, 500000},    {true, 0, 150000, 100000},
        {true, 0, 50000, 100000},     {true, 1, 700000, 500000},    {true, 0, 4000000000u, 3600000000u},
    };
    for (const auto& c : cases) {
        DevicePtr dev(new CDevTW2200(c.tw2200 ? CInstrumentModel::TW2200() : CInstrumentModel::TW8400()));
        dev->SetScanIntervalKind(c.adCode);
        EXPECT_EQ(dev->ChkSamplingRate(c.asked), c.taken) << c.tw2200 << " " << c.adCode << " " << c.asked;
    }
}

// After scans were lost, readers of the running recording find each sample
// at its time: the spanned count covers the lost scans, so the newest sample
// is the last position (not one shifted back by the scans lost), and the
// positions of the gap hold the sample before it, as a recording opened for
// analysis shows it. After the stop the last position is the last sample.
TEST_F(ReceptionOnSim, AfterLostScansEverySampleIsReadAtItsTime)
{
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(4);
    // The units keep two scans: of six taken at once, four (5 to 8) are lost.
    m_sim.SetScanBacklog(2);
    m_sim.Clock().Advance(6 * m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetLostScanCount() == 4 && m_dev->GetSpannedSampleCount() >= 11; }))
        << m_dev->GetSpannedSampleCount();
    auto expectPositions = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(m_dev->GetSpannedSampleCount(), 11) << "scans 0 to 10, whatever was lost between";
        ASSERT_EQ(m_dev->GetSampleCount(), 7) << "the samples recorded";
        // A line holds every channel of the instrument, by number.
        const size_t stride = size_t(m_dev->GetReaderFile()->GetChannelPerRecode());
        ASSERT_GE(stride, 21u);
        std::vector<int16_t> lines(11 * stride);
        ASSERT_EQ(m_dev->Read(0, 11, lines.data(), 0), 11);
        const int16_t scans[11] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 9, 10};
        for (size_t p = 0; p < 11; ++p) {
            EXPECT_EQ(lines[stride * p], scans[p]) << "position " << p;
            EXPECT_EQ(lines[stride * p + 20], 1000 + scans[p]) << "position " << p;
        }
    };
    expectPositions("while recording");
    StopRecording();
    expectPositions("after the stop");
}

// The PC falls behind in the middle of a pass (unit 1's answer is slow) while
// the instrument scans on past what its units keep: every sample still holds
// one scan of every unit, the scans lost show as gaps, are counted, and the
// end of the run says so instead of the plain notice 8.
TEST_F(ReceptionOnSim, OverflowedUnitsNeverMixScansAndTheLossIsReported)
{
    m_sim.SetScanBacklog(10);
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(1);
    m_sim.SetAnswerDelay("RRB 1", 100000);
    for (int k = 0; k < 12; ++k) {
        const int64_t asked = Reads("RRB 1");
        ASSERT_TRUE(WaitUntil([&] { return Reads("RRB 1") > asked; })) << k;
        m_sim.Clock().Advance(30 * m_sim.ScanIntervalUs());
    }
    m_sim.SetAnswerDelay("RRB 1", 0);
    // Every scan taken is recorded or lost before the stop (the scans a stop
    // leaves unread count as lost after the last sample, not as gaps).
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() + m_dev->GetLostScanCount() >= m_sim.ScansTaken(); }))
        << m_dev->GetSampleCount() << " + " << m_dev->GetLostScanCount() << " of " << m_sim.ScansTaken();
    m_owner.Clear();
    StopRecording();
    const auto ended = WaitForNotice(m_owner, kMsg, -8);
    ASSERT_TRUE(ended.has_value()) << "the lost scans were not reported";
    EXPECT_EQ((ended->lParam >> 16) & 0xFFFF, 31);
    EXPECT_FALSE(m_owner.WaitFor(kMsg, 8, 0).has_value());

    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_GE(rows.size(), 6u);
    const int64_t gaps = CheckScansAndTimes(rows);
    EXPECT_GT(gaps, 0);
    EXPECT_EQ(m_dev->GetLostScanCount(), gaps);
}

// Scans that wait in the instrument are read one pass after the other,
// without the pause of a reception that has nothing to read: at a scan a
// second (a pause of half a second a pass) three hundred waiting scans are
// recorded in far less than their 150 s of pauses.
TEST_F(ReceptionOnSim, AReceptionThatIsBehindCatchesUp)
{
    StartPcRecording(1000000);
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    ASSERT_EQ(m_sim.ScanIntervalUs(), 1000000);
    Scan(300);
    StopRecording();
    EXPECT_EQ(m_dev->GetLostScanCount(), 0);
}

// A second recording starts with its own scans, not with those the
// instrument took since the first one ended.
TEST_F(ReceptionOnSim, ASecondRecordingStartsWithItsOwnScans)
{
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(5);
    StopRecording();
    // Fifteen seconds until the next start; the instrument scans on.
    m_sim.Clock().Advance(1500 * m_sim.ScanIntervalUs());
    const int64_t before = TicksNow();
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    StopRecording();
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].ch1, 0) << "the recording starts with a scan from before its start";
    EXPECT_GE(rows[0].ticks, before);
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
}

// What a saved recording says of its device: the real sampling period in
// every field of the common record that holds one, the instrument's own
// type and serial number (ITY 0, ISN 0), and the type as the comment.
TEST_F(ReceptionOnSim, SavedDeviceRecordCarriesThePeriodAndTheInstrumentsIdentity)
{
    EXPECT_EQ(m_dev->GetDeviceCommonInf()->GetComment(), "KV83-522");
    EXPECT_EQ(m_dev->GetDeviceType(), 3);
    const uint32_t cases[] = {10000, 1000000};
    for (const uint32_t periodUs : cases) {
        SCOPED_TRACE(periodUs);
        StartPcRecording(periodUs);
        ASSERT_EQ(m_dev->MeasureGo(), 1);
        Scan(3);
        StopRecording();
        const std::string path = SaveTo("period.smf");
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(path.c_str()), 1) << smf.GetErrorText();
        DEVICE_COMMON head;
        ASSERT_TRUE(smf.GetDeviceCommonInf(0, head));
        EXPECT_EQ(head.GetSamplingPeriod(), periodUs);
        EXPECT_EQ(head.GetHeaderSamplingRate(), periodUs);
        EXPECT_EQ(head.GetDeviceType(), "KV83-522");
        EXPECT_EQ(head.GetSerialNo(), "7654321");
        EXPECT_EQ(head.GetComment(), "KV83-522");
        DevicePtr back(new CDevTW2200());
        ASSERT_EQ(back->Open(smf, 0, nullptr, 0, periodUs, 0, 0), 1);
        EXPECT_EQ(back->GetSamplingRate(), periodUs);
        EXPECT_EQ(back->GetReaderFile()->GetSamplingRate(), periodUs);
        EXPECT_EQ(back->GetSampleCount(), 4);
    }
}

// An instrument that refuses the data read now and then is read on; one that
// refuses it for good ends the recording with an error, keeping its samples.
TEST_F(ReceptionOnSim, RefusedDataReadsEndTheRecordingWithAnError)
{
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "RRB", 2});
    Scan(1);
    EXPECT_TRUE(m_dev->IsReceiving());
    const int64_t recorded = m_dev->GetSampleCount();
    m_owner.Clear();
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "RRB", 1000000});
    const auto ended = WaitForNotice(m_owner, kMsg, -8);
    ASSERT_TRUE(ended.has_value()) << "the refusals went unreported";
    EXPECT_EQ((ended->lParam >> 16) & 0xFFFF, 30);
    EXPECT_FALSE(m_owner.WaitFor(kMsg, 8, 0).has_value());
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsReceiving(); }));
    m_sim.ClearFaults();
    StopRecording();
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    EXPECT_EQ(int64_t(rows.size()), recorded);
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
}

// The connection goes in the middle of a burst of scans: it is made again,
// the instrument is asked again and the run goes on with every scan it kept.
TEST_F(ReceptionOnSim, ALostConnectionIsMadeAgainAndTheRunGoesOnWithoutAGap)
{
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(1);
    // While the units answer that they have nothing new, seven scans are
    // taken; the connection drops once they have been read.
    m_sim.InjectFault({kxsim::SimFaultKind::InvalidData, 0, "RRB", 200});
    m_sim.Clock().Advance(7 * m_sim.ScanIntervalUs());
    m_sim.InjectFault({kxsim::SimFaultKind::DropConnection, 0, "RRB", 1, 2 * 7});
    const int connections = m_lan.Connections();
    ASSERT_TRUE(WaitUntil([&] { return m_lan.Connections() > connections; })) << "no new connection";
    Scan(5);
    EXPECT_TRUE(m_dev->IsReceiving());
    m_owner.Clear();
    StopRecording();
    EXPECT_TRUE(WaitForNotice(m_owner, kMsg, 8).has_value()) << "the run did not end as asked";
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    EXPECT_EQ(int64_t(rows.size()), m_sim.ScansTaken());
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
    EXPECT_EQ(m_dev->GetLostScanCount(), 0);
    m_sim.ClearFaults();
}

// An instrument that stays silent beyond the limit ends the run with an
// error; the record file holds every sample received, the last ones (too
// few to fill a batch) included.
TEST_F(ReceptionOnSim, AnInstrumentSilentBeyondTheLimitEndsTheRunKeepingEverySample)
{
    m_ini.Write("NETWORK", "RECV_TIMEOUT", "1500");
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(1);
    m_sim.InjectFault({kxsim::SimFaultKind::InvalidData, 0, "RRB", 200});
    m_sim.Clock().Advance(7 * m_sim.ScanIntervalUs());
    m_sim.InjectFault({kxsim::SimFaultKind::Silence, 0, {}, 1000000, 2 * 7});
    m_owner.Clear();
    const auto ended = WaitForNotice(m_owner, kMsg, -8);
    ASSERT_TRUE(ended.has_value()) << "the silent instrument went unreported";
    EXPECT_EQ((ended->lParam >> 16) & 0xFFFF, 30);
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsReceiving(); }));
    m_sim.ClearFaults();

    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    EXPECT_EQ(int64_t(rows.size()), m_sim.ScansTaken());
    EXPECT_EQ(m_dev->GetSampleCount(), int64_t(rows.size()));
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
}

// What a reader finds in the record file while the reception catches up on
// a thousand waiting scans: the samples the header counts are in its
// records, and they are never more than a tenth of a second of samples (the
// batch) behind what the instrument has handed over. Once the instrument has
// nothing more, every sample is on disk.
TEST_F(ReceptionOnSim, AReaderOfTheRunningRecordIsNeverMoreThanABatchBehind)
{
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(1);
    const std::string path = m_dev->GetTempFile();
    // What the reader finds: the samples counted, and those the records hold.
    const auto onDisk = [&] {
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        CFileTW2200 file(nullptr, &common, &ext);
        if (file.Open(path.c_str(), 1) != 0 || file.ReadHeader(true) != 0)
            return std::pair<int64_t, int64_t>{0, 0};
        CDataList list;
        file.ReadData(&list);
        return std::pair<int64_t, int64_t>{file.GetSamplePoint(), list.GetCount()};
    };
    const int64_t before = onDisk().first;
    ASSERT_EQ(before, m_sim.ScansTaken());
    // Slow data reads keep the catching up going for a second or more.
    m_sim.SetAnswerDelay("RRB", 500);
    m_sim.Clock().Advance(1000 * m_sim.ScanIntervalUs());
    const int64_t total = m_sim.ScansTaken();
    // The samples the reception has taken: a sample is the scan every unit
    // has handed out (the reception reads the units in turn, and takes the
    // sample before it asks for the next scan), so at most one of them may
    // still be on its way to the record file, which holds a tenth of a
    // second of samples at most before they go to the disk: eleven samples
    // at 10 ms with the one on its way. The bound is the samples' own, so
    // however busy the machine is: the handed-out scans are counted before
    // the reader looks, and it only finds more on disk meanwhile.
    const auto taken = [&] {
        int64_t least = total;
        for (int unit = 1; unit <= 3; ++unit)
            least = std::min(least, total - m_sim.ScansHeld(unit));
        return least;
    };
    constexpr int64_t kBatch = 11;
    int64_t midway = 0, worst = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const int64_t handed = taken();
        const auto [counted, held] = onDisk();
        EXPECT_GE(held, counted) << "the header counts samples its records do not hold";
        worst = std::max(worst, handed - counted);
        if (counted > before && counted < total)
            ++midway;
        if (counted >= total || std::chrono::steady_clock::now() > deadline)
            break;
    }
    EXPECT_LE(worst, kBatch) << "samples taken and not yet on disk";
    EXPECT_EQ(onDisk().first, total);
    EXPECT_GT(midway, 10) << "the reader saw too little of the run to judge it";
    m_sim.SetAnswerDelay("RRB", 0);
    StopRecording();
    const std::vector<Recorded> rows = ReadRecord(path);
    EXPECT_EQ(int64_t(rows.size()), total);
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
}

// An instrument that records by itself has counted its scans since long
// before the PC looks on: what it kept from before is left out, and the
// samples are timed from where its count began.
TEST(ReceptionOfASelfRecordingInstrument, LeavesOutWhatCameBeforeAndTimesByTheCount)
{
    TempIniFolder ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    kxsim::SimInstrument sim;
    sim.SetUnit(1, 1, "TW-V10", "1.00");
    sim.SetUnit(3, 1, "TW-V10", "1.00");
    sim.SetSignal(1, kxsim::SimSignal::Ramp(0, 1));
    sim.SetSignal(21, kxsim::SimSignal::Ramp(1000, 1));
    sim.SetSetting("SSI", {}, {"0", "0.01"});
    sim.SetSetting("ILS", {}, {"10", "1", "0"});
    sim.Clock().SetWallTime(true);
    kxsim::SimTcpServer lan(sim);
    std::string error;
    ASSERT_TRUE(lan.Start(&error)) << error;
    ini.Write("TW8400", "TCP_PORT", std::to_string(lan.Port()));
    platform::QueueTarget owner;
    DevicePtr dev(new CDevTW2200());
    tConnectInf inf;
    inf.SetKind(tConnectInf::kLan);
    inf.SetText("127.0.0.1");
    ASSERT_EQ(dev->Open(inf, 0, &owner, kMsg), 1);
    ASSERT_TRUE(WaitForNotice(owner, kMsg, 25).has_value()) << "the instrument's own recording was not seen";
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
    ASSERT_TRUE(dev->IsInternalMonitor());
    for (int ch : {1, 21})
        if (dev->GetAmpPtr(ch))
            dev->SetAmpEnable(ch, 1);
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
    ASSERT_TRUE(WaitUntil([&] { return sim.ScansTaken() >= 50; }));

    const int64_t askedFrom = sim.ScansTaken();
    const int64_t before = TicksNow();
    ASSERT_EQ(dev->MonitorStart((ini.Dir() / "mon").string().c_str(), 16384), 1);
    ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= 20; }));
    // Where the instrument's count began, in the PC's ticks.
    const int64_t origin = TicksNow() - (sim.Clock().NowUs() - sim.ScanTimeUs(0)) / 10000;
    EXPECT_EQ(dev->MonitorStop(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsReceiving() && !dev->IsDeviceBusy(); }));

    const std::vector<Recorded> rows = ReadRecord(dev->GetTempFile());
    ASSERT_GE(rows.size(), 20u);
    EXPECT_GE(rows[0].ch1, askedFrom) << "a scan from before the monitoring began";
    EXPECT_GE(rows[0].ticks, before);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].ch21, rows[i].ch1 + 1000) << i;
        EXPECT_NEAR(double(rows[i].ticks), double(origin + rows[i].ch1), 3.0) << i;
    }
    dev->Close();
}

// The instrument's counter counts hundredths of a second since it began
// scanning, one interval's worth a scan. At every interval, in both answer
// forms and across the counter's 32-bit wrap, each sample holds one scan
// and lies its interval after the one before; the first (scan 0, taken as
// measuring starts) at the run's start when the count began there. Scans the
// instrument's buffer dropped are counted by the counter's jump, no more.
TEST_F(ReceptionOnSim, EverySampleIsTimedByTheCounterAtEveryIntervalInBothAnswerForms)
{
    int run = 0;
    for (const int32_t hundredths : {1, 2, 5, 10, 20, 100, 250})
        for (const int form : {0, 1}) {
            // Each form crosses the wrap at every other interval.
            const bool wrap = (run++ / 2 + form) % 2 == 1;
            SCOPED_TRACE(std::to_string(hundredths * 10) + " ms, " + (form ? "26" : "28") + "-byte answers" +
                         (wrap ? ", across the wrap" : ""));
            m_ini.Write("TW8400", "RRB_ANSWER_TYPE", std::to_string(form));
            m_dev->GetDriver()->ReadRrbAnswerType();
            m_sim.SetSampleAnswerType(form);
            m_sim.SetScanBacklog(kxsim::SimInstrument::kScanBacklog);
            // Scans 0 to 2 before the wrap, 3 on after it.
            m_sim.SetCounterOrigin(wrap ? uint32_t(0xFFFFFFFFu - 2 * uint32_t(hundredths)) : 0u);
            m_dev->SetScanInterval_TW8(hundredths);
            const int64_t before = TicksNow();
            StartPcRecording(uint32_t(hundredths) * 10000u);
            const int64_t receiving = TicksNow();
            ASSERT_EQ(m_dev->MeasureGo(), 1);
            ASSERT_EQ(m_sim.ScanIntervalUs(), hundredths * 10000);
            Scan(4);
            // The units keep two scans: of six taken at once, four are lost.
            m_sim.SetScanBacklog(2);
            m_sim.Clock().Advance(6 * m_sim.ScanIntervalUs());
            ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= 7; }));
            StopRecording();

            const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
            ASSERT_EQ(rows.size(), 7u);
            const int16_t scans[7] = {0, 1, 2, 3, 4, 9, 10};
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].ch1, scans[i]) << i;
                EXPECT_EQ(rows[i].ch21, 1000 + scans[i]) << i;
                EXPECT_EQ(rows[i].ticks - rows[0].ticks, int64_t(scans[i]) * hundredths) << i;
            }
            EXPECT_GE(rows[0].ticks, before);
            EXPECT_LE(rows[0].ticks, wrap ? TicksNow() : receiving);
            EXPECT_EQ(m_dev->GetLostScanCount(), 4);
            EXPECT_EQ(m_dev->GetFlaggedScanCount(), 0);
            EXPECT_EQ(m_dev->GetReaderFile()->GetSamplingRate(), uint32_t(hundredths) * 10000u);
        }
    m_sim.SetCounterOrigin(0);
}

// Scans the instrument took but flagged invalid make no sample; they are
// counted and named apart from the scans lost to an overflow, and the run's
// end names both.
TEST_F(ReceptionOnSim, ScansFlaggedInvalidAreCountedApartFromLostOnes)
{
    m_dev->SetScanInterval_TW8(10);
    StartPcRecording(100000);
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(2);
    m_sim.FlagScansInvalid(3, 3); // scans 3, 4 and 5
    m_sim.Clock().Advance(5 * m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= 5; }));
    m_sim.SetScanBacklog(2);
    m_sim.Clock().Advance(5 * m_sim.ScanIntervalUs()); // scans 8 to 12: 8 to 10 lost
    ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= 7; }));
    m_owner.Clear();
    StopRecording();
    const auto ended = WaitForNotice(m_owner, kMsg, -8);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ((ended->lParam >> 16) & 0xFFFF, 31);
    EXPECT_EQ(m_dev->GetFlaggedScanCount(), 3);
    EXPECT_EQ(m_dev->GetLostScanCount(), 3);
    std::string text;
    m_dev->GetLastErrorStr(31, text);
    EXPECT_NE(text.find("3 scans lost (the instrument's buffer overflowed)"), std::string::npos) << text;
    EXPECT_NE(text.find("3 scans flagged invalid by the instrument"), std::string::npos) << text;

    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    const int16_t scans[] = {0, 1, 2, 6, 7, 11, 12};
    ASSERT_EQ(rows.size(), std::size(scans));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].ch1, scans[i]) << i;
        EXPECT_EQ(rows[i].ticks - rows[0].ticks, 10 * scans[i]) << i;
    }
}

// A silence of the instrument gives no sample while it lasts and does not
// end the run: the window hears that the instrument does not answer, the
// instrument is asked again, and what it kept meanwhile is recorded without
// a gap.
TEST_F(ReceptionOnSim, AShortSilenceLeavesNoGapAndTheRunGoesOn)
{
    m_dev->SetScanInterval_TW8(10);
    StartPcRecording(100000);
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    m_owner.Clear();
    m_sim.SetSilent(true);
    m_sim.Clock().Advance(20 * m_sim.ScanIntervalUs()); // two seconds of scans
    ASSERT_TRUE(WaitUntil([&] { return m_dev->IsNotAnswering(); })) << "the silence went unnoticed";
    int detail = 0;
    EXPECT_EQ(m_dev->GetMeasureStatus(detail), CDevTW2200::kMeasureStatusNoAnswer);
    const auto told = WaitForNotice(m_owner, kMsg, int32_t(CDevTW2200::kNoticeStatusText), 1000);
    ASSERT_TRUE(told.has_value()) << "the window was not told";
    EXPECT_EQ((told->lParam >> 16) & 0xFFFF, 9);
    std::string text;
    m_dev->GetLastErrorStr(9, text);
    EXPECT_EQ(text, "Data reception time-out");
    m_sim.SetSilent(false);
    Scan(2);
    EXPECT_TRUE(m_dev->IsReceiving());
    EXPECT_FALSE(m_dev->IsNotAnswering());
    EXPECT_NE(m_dev->GetMeasureStatus(detail), CDevTW2200::kMeasureStatusNoAnswer);
    StopRecording();
    EXPECT_FALSE(WaitForNotice(m_owner, kMsg, -8, 0).has_value());
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    EXPECT_EQ(int64_t(rows.size()), m_sim.ScansTaken());
    EXPECT_EQ(CheckScansAndTimes10(rows), 0);
    EXPECT_EQ(m_dev->GetLostScanCount(), 0);
}

// Stop cancels the exchange in progress: it returns within a second
// whatever the instrument does, keeping every sample received.
TEST_F(ReceptionOnSim, StopReturnsWithinASecondWhateverTheInstrumentDoes)
{
    struct Case {
        const char* what;
        std::function<void(kxsim::SimInstrument&)> spoil;
    } cases[] = {
        {"a silent instrument", [](kxsim::SimInstrument& sim) { sim.SetSilent(true); }},
        {"slow answers",
         [](kxsim::SimInstrument& sim) {
             for (const char* m : {"RRB", "ERE", "ELR", "SSM", "ISI"})
                 sim.SetAnswerDelay(m, 2500000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPcRecording();
        ASSERT_EQ(m_dev->MeasureGo(), 1);
        Scan(3);
        const int64_t recorded = m_dev->GetSampleCount();
        c.spoil(m_sim);
        // A data read is under way when the user stops.
        const int64_t asked = Reads("RRB");
        ASSERT_TRUE(WaitUntil([&] { return Reads("RRB") > asked; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(m_dev->MeasureStop(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1) * testing_support::kSlowdown);
        EXPECT_FALSE(m_dev->IsReceiving());
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));
        m_sim.SetSilent(false);
        for (const char* m : {"RRB", "ERE", "ELR", "SSM", "ISI"})
            m_sim.SetAnswerDelay(m, 0);
        const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
        EXPECT_EQ(int64_t(rows.size()), recorded);
        EXPECT_EQ(CheckScansAndTimes(rows), 0);
    }
}

// A stop while the start waits for a silent instrument ends the start: it
// returns within a second and the run ends as asked, with nothing recorded.
TEST_F(ReceptionOnSim, StopDuringAStartThatGetsNoAnswerReturnsWithinASecond)
{
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(10000), 1);
    m_sim.SetSilent(true);
    m_owner.Clear();
    const int64_t asked = m_sim.Received().size();
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return int64_t(m_sim.Received().size()) > asked; }));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(m_dev->MeasureStop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1) * testing_support::kSlowdown);
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); },
                          3000 * testing_support::kSlowdown));
    EXPECT_TRUE(WaitForNotice(m_owner, kMsg, 8, 1000 * testing_support::kSlowdown).has_value());
    m_sim.SetSilent(false);
    // The device answers again for the next start.
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(2);
    StopRecording();
}

// A start right after a stop that could not wait for the worker: the run
// that was stopped is still ending, and its record file is its own until
// then. The start waits for it to end and records a run of its own.
TEST_F(ReceptionOnSim, AStartRightAfterAStopWhoseWorkerIsSlowToLeaveRecordsItsOwnRun)
{
    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    m_owner.HoldRunEnd(1500);
    ASSERT_EQ(m_dev->MeasureStop(), 1);
    ASSERT_TRUE(m_dev->IsDeviceBusy()) << "the worker left the run before the stop returned";
    const std::string first = m_dev->GetTempFile();
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1) << m_dev->GetLastError();
    m_owner.HoldRunEnd(0);
    ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
    ASSERT_TRUE(WaitForNotice(m_owner, kMsg, 20).has_value()) << "no first scan";
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    StopRecording();
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(rows.size(), 4u) << "scans 0 to 3 of the second run";
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
}

// A stop during a start whose answers come late, while the worker is slow to
// leave (a busy machine): the stop returns without waiting for it, and its
// request ends that start alone. The next run does not begin stopped: it
// receives and records its scans.
TEST_F(ReceptionOnSim, AStopThatCouldNotWaitForAStartLeavesTheNextRunAlone)
{
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(10000), 1);
    m_sim.SetAnswerDelay("ERE", 2500000);
    m_owner.Clear();
    m_owner.HoldRunEnd(1500);
    const int64_t asked = Reads("ERE");
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return Reads("ERE") > asked; }));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(m_dev->MeasureStop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1400) * testing_support::kSlowdown)
        << "the stop waited for the worker";
    ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));
    EXPECT_TRUE(WaitForNotice(m_owner, kMsg, 8).has_value()) << "the start did not end as asked";
    m_owner.HoldRunEnd(0);
    m_sim.SetAnswerDelay("ERE", 0);
    m_owner.Clear();

    StartPcRecording();
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(3);
    EXPECT_TRUE(m_dev->IsReceiving()) << "the run ended at once";
    StopRecording();
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    EXPECT_GE(rows.size(), 4u) << "the scans of the second run";
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
}

// The instrument refuses the scan interval: the user is told, and the run
// records at the interval the instrument reports, its period and its
// samples' times following it, without a loss counted.
TEST_F(ReceptionOnSim, ARefusedScanIntervalIsToldAndTheRunFollowsTheInstrument)
{
    // The recording asks for 200 ms; the instrument stays at 10 ms.
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SSI", 1});
    m_owner.Clear();
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(200000), 1);
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    // The notices of the start, up to the first scan waiting for the go.
    bool told = false, rate = false, ready = false;
    while (!ready) {
        const auto m = m_owner.WaitFor(kMsg, 20000);
        ASSERT_TRUE(m.has_value()) << "no first scan";
        told = told || (m->wParam == CDevTW2200::kNoticeShowMessage && m->lParam == IDS_TW8400_SCAN_INTERVAL_REFUSED);
        rate = rate || m->wParam == 26;
        ready = m->wParam == 20;
    }
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    EXPECT_EQ(m_sim.ScanIntervalUs(), 10000);
    Scan(5);
    StopRecording();
    EXPECT_TRUE(told) << "the user was not told of the refusal";
    EXPECT_TRUE(rate) << "the program was not told of the interval";
    EXPECT_EQ(m_dev->GetUseScanInterval(true), 10);
    EXPECT_EQ(m_dev->GetLostScanCount(), 0);
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_EQ(int64_t(rows.size()), m_sim.ScansTaken());
    EXPECT_EQ(CheckScansAndTimes(rows), 0);
    const std::string path = SaveTo("refused.smf");
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(path.c_str()), 1) << smf.GetErrorText();
    DEVICE_COMMON head;
    ASSERT_TRUE(smf.GetDeviceCommonInf(0, head));
    EXPECT_EQ(head.GetSamplingPeriod(), 10000u);
    EXPECT_EQ(head.GetHeaderSamplingRate(), 10000u);
}

} // namespace
