// The TW2200 family's reception against the simulated instrument over TCP:
// its counter counts tenths of a second; every sample is timed by it at
// every interval and across its 32-bit wrap; scans lost to an overflow and
// scans flagged invalid are counted and reported; a counter that falls back
// goes on exactly an interval after the last sample; a short silence leaves
// no gap; a run its trigger's stop count ends loses nothing of what came
// after it; a refused scan interval is told and the run follows the
// instrument's; and a stop returns within a second after a start the
// instrument refused or never answered.

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

constexpr uint32_t kMsg = 0x0400 + 100;

// One sample of a record file: its time in tenths and channels 1 and 10.
struct Recorded {
    int64_t ticks = 0;
    int16_t ch1 = 0;
    int16_t ch10 = 0;
};

std::vector<Recorded> ReadRecord(const std::string& path)
{
    std::vector<Recorded> rows;
    for (const RecordedSample& s : ReadRecordedSamples(path, CInstrumentModel::TW2200(), {1, 10}))
        rows.push_back({s.ticks, s.values[0], s.values[1]});
    return rows;
}

int64_t TicksNow()
{
    const DATE_TIME now = GetCurrentDateTime(CInstrumentModel::TW2200());
    return int64_t(now.day) * 864000 + now.time;
}

class Reception2200 : public ::testing::Test {
protected:
    Reception2200() : m_sim(kxsim::SimDialect::Tw2200()) {}
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        // The main body's channels measure voltage on the 2 V range.
        m_sim.SetSetting("SCA", {0}, TwoVoltInputs());
        m_sim.SetSignal(1, kxsim::SimSignal::Ramp(0, 1));
        m_sim.SetSignal(10, kxsim::SimSignal::Ramp(1000, 1));
        m_sim.SetSetting("SSI", {}, {"0", "0.1"});
        m_dev.reset(new CDev2200());
        OpenOnLan(*m_dev, m_lan, m_ini, m_owner, kMsg);
        for (int ch : {1, 10})
            m_dev->SetAmpEnable(ch, 1);
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy(); }));
    }
    void TearDown() override
    {
        if (m_dev)
            m_dev->Close();
    }
    int64_t Reads(const std::string& line) const
    {
        const auto all = m_sim.Received();
        return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    }
    // A PC recording at tenths a scan, receiving, its first scan (taken as
    // measuring starts) in the pre-trigger ring until the go; the simulated
    // clock runs by hand from here on.
    void StartPcRecording(int32_t tenths)
    {
        m_dev->SetScanInterval(tenths);
        ASSERT_EQ(m_dev->SetRecordMode(2), 1);
        ASSERT_EQ(m_dev->SetSamplingRate(uint32_t(tenths) * 100000u), 1);
        ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
        ASSERT_TRUE(WaitForNotice(m_owner, kMsg, 20).has_value()) << "no first scan";
        ASSERT_EQ(m_dev->MeasureGo(), 1);
    }
    // n more scans, then waits until the device holds samples.
    void Scan(int n, int64_t samples)
    {
        m_sim.Clock().Advance(n * m_sim.ScanIntervalUs());
        ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= samples; }))
            << m_dev->GetSampleCount() << " of " << samples;
    }
    void StopRecording()
    {
        ASSERT_EQ(m_dev->MeasureStop(), 1);
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));
    }
    // The samples hold the scans listed, each at its scan's time.
    static void ExpectScans(const std::vector<Recorded>& rows, const std::vector<int16_t>& scans, int64_t tenths)
    {
        ASSERT_EQ(rows.size(), scans.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].ch1, scans[i]) << i;
            EXPECT_EQ(rows[i].ch10, 1000 + scans[i]) << i << " mixes two scans";
            EXPECT_EQ(rows[i].ticks - rows[0].ticks, (scans[i] - scans[0]) * tenths) << i;
        }
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    kxsim::SimTcpServer m_lan{m_sim};
    platform::QueueTarget m_owner;
    std::unique_ptr<CDev2200, DeviceDeleter> m_dev;
};

// At every interval and across the counter's wrap, each sample lies its
// interval after the one before, the first at the run's start when the
// count began there; scans the instrument's buffer dropped are counted by
// the counter's jump and reported at the end of the run.
TEST_F(Reception2200, EverySampleIsTimedByTheCounterInTenthsAndLossesAreReported)
{
    for (const int32_t tenths : {1, 2, 5, 10, 25})
        for (const bool wrap : {false, true}) {
            SCOPED_TRACE(std::to_string(tenths * 100) + " ms" + (wrap ? ", across the wrap" : ""));
            m_sim.SetScanBacklog(kxsim::SimInstrument::kScanBacklog);
            m_sim.SetCounterOrigin(wrap ? uint32_t(0xFFFFFFFFu - 2 * uint32_t(tenths)) : 0u);
            const int64_t before = TicksNow();
            StartPcRecording(tenths);
            const int64_t receiving = TicksNow();
            ASSERT_EQ(m_sim.ScanIntervalUs(), tenths * 100000);
            Scan(4, 5);
            // The instrument keeps two scans: of six taken at once, four are lost.
            m_sim.SetScanBacklog(2);
            Scan(6, 7);
            m_owner.Clear();
            StopRecording();
            const auto ended = WaitForNotice(m_owner, kMsg, -8);
            ASSERT_TRUE(ended.has_value()) << "the lost scans went unreported";
            EXPECT_EQ((ended->lParam >> 16) & 0xFFFF, 31);
            EXPECT_EQ(m_dev->GetLostScanCount(), 4);
            const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
            ExpectScans(rows, {0, 1, 2, 3, 4, 9, 10}, tenths);
            if (!rows.empty()) {
                EXPECT_GE(rows[0].ticks, before);
                EXPECT_LE(rows[0].ticks, wrap ? TicksNow() : receiving);
            }
        }
    m_sim.SetCounterOrigin(0);
}

// The family's device reads its recording as the TW8400 does: the newest
// line a read gives is checked against the channels' alarms, through the
// framework's interface the program's alarm evaluation uses.
TEST_F(Reception2200, TheNewestLineReadIsCheckedAgainstTheChannelsAlarms)
{
    StartPcRecording(1);
    Scan(5, 5);
    CDevice& dev = *m_dev;
    const int channels = dev.GetDataChannelCount();
    ASSERT_GE(channels, 1);
    ASSERT_EQ(dev.GetDataChannel(0), 1);
    std::vector<int16_t> lines(size_t(channels) * 5);
    ASSERT_EQ(dev.Read(0, 1, lines.data(), 0), 1);
    const int16_t first = lines[0];
    // An upper level two steps of channel 1's ramp above its first sample.
    const double level = dev.Calc(1, int32_t(first + 2));
    ASSERT_GT(level, dev.Calc(1, int32_t(first)));
    ASSERT_EQ(dev.SetAlarmInf(1, 1, level, 0, 0.0, 0), 1);
    int32_t cUpper = 0, upper = 0, cLower = 0, lower = 0;
    ASSERT_EQ(dev.Read(0, 2, lines.data(), 0), 2);
    ASSERT_EQ(dev.GetAlarmConditin(1, cUpper, upper, cLower, lower), 1);
    EXPECT_EQ(upper, 0) << "the second sample is below the level";
    ASSERT_EQ(dev.Read(0, 5, lines.data(), 0), 5);
    ASSERT_EQ(dev.GetAlarmConditin(1, cUpper, upper, cLower, lower), 1);
    EXPECT_EQ(upper, 1) << "the fifth sample is above the level";
    EXPECT_EQ(cUpper, 1);
    EXPECT_EQ(lower, 0);
    StopRecording();
}

// The instrument counts from 0 again in the middle of a run, within an
// interval after a scan: what was recorded stays, and the samples after the
// fall-back go on exactly one interval after the last one (the time that
// passed rounds to it), run after run.
TEST_F(Reception2200, AfterTheCounterFallsBackTheTimesGoOnOneIntervalAfterTheLastSample)
{
    m_sim.Clock().SetWallTime(true);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        StartPcRecording(2);
        // Once every scan taken since the recording's first is recorded (a
        // restart drops what is held). Channel 1 counts the scans, so the
        // first sample names the first scan recorded: on a loaded machine
        // scans are taken before the go that are no part of the recording.
        ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= 1; }));
        std::vector<int16_t> line(size_t(m_dev->GetDataChannelCount()));
        ASSERT_EQ(m_dev->GetDataChannel(0), 1);
        ASSERT_EQ(m_dev->Read(0, 1, line.data(), 0), 1);
        const int64_t firstScan = line[0];
        ASSERT_TRUE(WaitUntil([&] {
            const int64_t n = m_dev->GetSampleCount();
            return n >= 4 && n == m_sim.ScansTaken() - firstScan;
        })) << m_dev->GetSampleCount() << " samples from scan " << firstScan << ", " << m_sim.ScansTaken()
            << " scans taken, " << m_dev->GetLostScanCount() << " lost";
        const int64_t before = m_dev->GetSampleCount();
        m_sim.RestartCounting();
        ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= before + 3; }));
        StopRecording();
        const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
        size_t restart = 0;
        for (size_t i = 1; i < rows.size() && restart == 0; ++i)
            if (rows[i].ch1 < rows[i - 1].ch1)
                restart = i;
        ASSERT_GT(restart, 0u) << "the count did not start again";
        EXPECT_EQ(rows[restart].ch1, 0);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].ticks - rows[0].ticks, 2 * int64_t(i)) << i;
        EXPECT_EQ(m_dev->GetLostScanCount(), 0);
    }
}

// Scans the instrument flagged invalid make no sample and are counted apart
// from lost ones; the run's end says so without the overflow's error.
TEST_F(Reception2200, ScansFlaggedInvalidAreCountedApart)
{
    StartPcRecording(1);
    Scan(2, 3);
    m_sim.FlagScansInvalid(3, 2);
    Scan(4, 5);
    m_owner.Clear();
    StopRecording();
    const auto ended = WaitForNotice(m_owner, kMsg, -8);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ((ended->lParam >> 16) & 0xFFFF, CDevTW2200::kErrScansNotRecorded);
    EXPECT_EQ(m_dev->GetFlaggedScanCount(), 2);
    EXPECT_EQ(m_dev->GetLostScanCount(), 0);
    ExpectScans(ReadRecord(m_dev->GetTempFile()), {0, 1, 2, 5, 6}, 1);
}

// A silence gives no sample while it lasts; the run goes on and records
// what the instrument kept meanwhile, without a gap.
TEST_F(Reception2200, AShortSilenceLeavesNoGapAndTheRunGoesOn)
{
    StartPcRecording(1);
    Scan(2, 3);
    m_sim.SetSilent(true);
    m_sim.Clock().Advance(20 * m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return m_dev->IsNotAnswering(); })) << "the silence went unnoticed";
    m_sim.SetSilent(false);
    Scan(2, 25);
    EXPECT_TRUE(m_dev->IsReceiving());
    m_owner.Clear();
    StopRecording();
    EXPECT_TRUE(WaitForNotice(m_owner, kMsg, 8).has_value());
    std::vector<int16_t> scans;
    for (int16_t k = 0; k < 25; ++k)
        scans.push_back(k);
    ExpectScans(ReadRecord(m_dev->GetTempFile()), scans, 1);
}

// Scans the instrument dropped while the run waited for its go fall before
// the recording's first sample: the recording lost none of them.
TEST_F(Reception2200, ScansLostBeforeTheGoAreNoPartOfTheRecording)
{
    m_dev->SetScanInterval(1);
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(100000), 1);
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
    ASSERT_TRUE(WaitForNotice(m_owner, kMsg, 20).has_value()) << "no first scan";
    // Of six scans taken at once the instrument keeps two: four are lost
    // while the run waits; the device reads the two kept.
    m_sim.SetScanBacklog(2);
    const int64_t asked = Reads("RRB");
    m_sim.Clock().Advance(6 * m_sim.ScanIntervalUs());
    ASSERT_TRUE(WaitUntil([&] { return Reads("RRB") >= asked + 4; }));
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    Scan(2, 2);
    StopRecording();
    EXPECT_EQ(m_dev->GetLostScanCount(), 0);
    const std::vector<Recorded> rows = ReadRecord(m_dev->GetTempFile());
    ASSERT_GE(rows.size(), 2u);
    std::vector<int16_t> scans;
    for (size_t i = 0; i < rows.size(); ++i)
        scans.push_back(int16_t(rows[0].ch1 + int16_t(i)));
    ExpectScans(rows, scans, 1);
}

// A run that its trigger's stop count ends is over at that sample: what the
// instrument scanned after it is no part of the recording, however far
// behind the reception was, and is not told as lost. Here the instrument's
// scans reach the PC up to two seconds late and all at once.
TEST_F(Reception2200, ARunEndedByItsStopCountWhileBehindLosesNothing)
{
    m_dev->SetScanInterval(1);
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(100000), 1);
    RecordToTheTriggersStopWhileBehind(*m_dev, m_owner, kMsg, m_sim, (m_ini.Dir() / "rec").string(),
                                       RisingLevelTrigger(*m_dev, 1, 5.0, 10), 2000, 20);
    if (HasFatalFailure())
        return;
    // The trigger sample (scan 5) and the ten after it.
    ExpectScans(ReadRecord(m_dev->GetTempFile()), {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1);
}

// The instrument refuses the scan interval: the user is told, and the run
// records at the interval the instrument reports, its samples timed by it,
// without a loss counted.
TEST_F(Reception2200, ARefusedScanIntervalIsToldAndTheRunFollowsTheInstrument)
{
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SSI", 1});
    m_owner.Clear();
    // The recording asks for 500 ms; the instrument stays at 100 ms.
    ASSERT_EQ(m_dev->SetRecordMode(2), 1);
    ASSERT_EQ(m_dev->SetSamplingRate(500000), 1);
    ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    bool told = false, ready = false;
    while (!ready) {
        const auto m = m_owner.WaitFor(kMsg, 20000);
        ASSERT_TRUE(m.has_value()) << "no first scan";
        told = told || (m->wParam == CDevTW2200::kNoticeShowMessage && m->lParam == IDS_TW8400_SCAN_INTERVAL_REFUSED);
        ready = m->wParam == 20;
    }
    ASSERT_EQ(m_dev->MeasureGo(), 1);
    EXPECT_EQ(m_sim.ScanIntervalUs(), 100000);
    Scan(4, 5);
    StopRecording();
    EXPECT_TRUE(told) << "the user was not told of the refusal";
    EXPECT_EQ(m_dev->GetScanIntervalTenths(), 1);
    EXPECT_EQ(m_dev->GetDeviceScanTime(), 100000u);
    EXPECT_EQ(m_dev->GetLostScanCount(), 0);
    ExpectScans(ReadRecord(m_dev->GetTempFile()), {0, 1, 2, 3, 4}, 1);
}

// A start the instrument refused, or one it never answers: the stop
// returns within a second.
TEST_F(Reception2200, StopAfterARefusedOrUnansweredStartReturnsWithinASecond)
{
    const kxsim::SimFault faults[] = {{kxsim::SimFaultKind::ErrorAnswer, 2, "EME", 1},
                                      {kxsim::SimFaultKind::Silence, 0, "EME", 1}};
    for (const kxsim::SimFault& fault : faults) {
        SCOPED_TRACE(fault.kind == kxsim::SimFaultKind::Silence ? "unanswered" : "refused");
        m_sim.InjectFault(fault);
        ASSERT_EQ(m_dev->SetRecordMode(2), 1);
        ASSERT_EQ(m_dev->SetSamplingRate(100000), 1);
        ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return Reads("EME") > 0 && m_sim.PendingFaults() == 0; }));
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(m_dev->MeasureStop(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1) * testing_support::kSlowdown);
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }, 3000));
        m_sim.ClearReceived();
    }
    // The next start records.
    StartPcRecording(1);
    Scan(2, 3);
    StopRecording();
}

} // namespace
