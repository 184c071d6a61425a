// The road of one recording against the simulated instrument, over TCP and
// over a pseudo-terminal, with the device made as the program makes it: the
// framework's loader loads the plug-in Plugin/TW8400.so and creates the
// device for a connection record, and the device is used only through the
// framework's interface. Open, initial read, start, reception, stop, save
// into a measurement file, close; every sample's time and values against the
// instrument's scans; and what the recording keeps when the instrument falls
// silent or the connection drops.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "framework/Amp.h"
#include "framework/MeasureFile.h"
#include "framework/PluginLoader.h"
#include "framework/PluginRecords.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"
#include "testing/records/SavedRows.h"

using namespace tw8400test;

namespace {

constexpr uint32_t kMsg = 0x0400 + 100;

// Every notice the device posts, in order.
class NoticeLog : public platform::MessageTarget {
public:
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard lock(m_mutex);
        m_all.push_back({msg, wParam, lParam});
        m_cv.notify_all();
        return true;
    }
    // Waits for a notice with this code (wParam of kMsg).
    bool WaitFor(int32_t code, int ms = 20000)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return Has(code); });
    }
    // The notice codes (of kMsg) in order of arrival.
    std::vector<int32_t> Codes() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<int32_t> out;
        for (const auto& m : m_all)
            if (m.msg == kMsg && int32_t(m.wParam) != 15 && int32_t(m.wParam) != 10)
                out.push_back(int32_t(m.wParam));
        return out;
    }
    // The codes as a list, for a failure's message.
    std::string Told() const
    {
        std::string out;
        for (const int32_t c : Codes())
            out += (out.empty() ? "" : " ") + std::to_string(c);
        return out;
    }
    bool Saw(int32_t code) const
    {
        std::lock_guard lock(m_mutex);
        return Has(code);
    }
    intptr_t LParamOf(int32_t code) const
    {
        std::lock_guard lock(m_mutex);
        for (const auto& m : m_all)
            if (m.msg == kMsg && int32_t(m.wParam) == code)
                return m.lParam;
        return 0;
    }

private:
    bool Has(int32_t code) const
    {
        for (const auto& m : m_all)
            if (m.msg == kMsg && int32_t(m.wParam) == code)
                return true;
        return false;
    }
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<platform::Message> m_all;
};

// A device made by a plug-in goes through its own Destroy.
struct Destroyer {
    void operator()(CDevice* d) const { d->Destroy(); }
};
using DevicePtr = std::unique_ptr<CDevice, Destroyer>;

using Row = testing_support::SavedRow;

std::vector<Row> ReadSaved(const std::string& path, std::vector<int32_t>* channels = nullptr)
{
    std::vector<Row> rows;
    testing_support::ReadSavedRows(path, rows, channels);
    return rows;
}

class EndToEnd : public ::testing::TestWithParam<Front> {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_sim.SetUnit(1, 1, "TW-V10", "1.00");
        m_sim.SetUnit(2, 1, "TW-V10", "1.00");
        m_sim.SetSignal(1, kxsim::SimSignal::Ramp(100, 1));
        m_sim.SetSignal(2, kxsim::SimSignal::Ramp(-500, -3));
        m_sim.SetSignal(11, kxsim::SimSignal::Ramp(7, 2));
        m_sim.SetSetting("SSI", {}, {"0", "0.05"}); // 50 ms scans
        m_ini.Write("Plugin", "PluginDir", std::filesystem::path(KX_TW8400_PLUGIN).parent_path().string());
        ASSERT_GE(LoadPlugin(), 1);
    }
    void TearDown() override { FreePlugin(); }

    tConnectInf Connection()
    {
        tConnectInf inf;
        std::string error;
        EXPECT_TRUE(m_front.Start(GetParam(), m_sim, m_ini, inf, error)) << error;
        return inf;
    }

    // Opens the device and waits for the initial read; the channels of the
    // first two units are switched on.
    DevicePtr OpenRead()
    {
        // The plug-in of the instrument's series creates the device.
        tConnectInf inf = Connection();
        DevConnectBlock request;
        request.SetI32(devconnect::kSeriesOffset, 0x40);
        request.SetI32(devconnect::kSubIdOffset, 1);
        request.SetBytes(devconnect::kConnectOffset, inf.data(), inf.size());
        int32_t error = 0;
        DevicePtr dev(CreateDevice(&request, &error));
        EXPECT_NE(dev, nullptr) << "no plug-in made the device: " << error;
        if (!dev)
            return dev;
        EXPECT_EQ(dev->GetDeviceCode(), 401);
        EXPECT_EQ(dev->Open(inf, 0, &m_log, kMsg), 1) << dev->GetLastError();
        EXPECT_TRUE(m_log.WaitFor(1)) << "no notice 1";
        EXPECT_FALSE(m_log.Saw(-7)) << "the initial read failed";
        EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
        for (int ch = 1; ch <= 20; ++ch)
            if (dev->GetAmpPtr(ch))
                dev->SetAmpEnable(ch, 1);
        EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
        return dev;
    }

    // A PC recording (record mode 2) with the given trigger set-up.
    void Start(CDevice& dev, const tDevTriggerInf* trigger = nullptr)
    {
        ASSERT_EQ(dev.SetRecordMode(2), 1);
        ASSERT_EQ(dev.SetSamplingRate(50000), 1);
        if (trigger) {
            tDevTriggerInf t = *trigger;
            ASSERT_EQ(dev.SetTriggerInf(t), 0);
        }
        m_sim.Clock().SetWallTime(true);
        ASSERT_EQ(dev.MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1) << dev.GetLastError();
        ASSERT_TRUE(WaitUntil([&] { return dev.IsRecording() != 0; }));
    }

    std::string Save(CDevice& dev, const char* name)
    {
        const std::string path = (m_ini.Dir() / name).string();
        EXPECT_EQ(SaveDevice(path, dev), "");
        return path;
    }

    // The instrument's clock and the PC's, read at one moment.
    void NoteClocks()
    {
        m_simUsAt = m_sim.Clock().NowUs();
        const DATE_TIME now = GetCurrentDateTime();
        m_pcTicksAt = int64_t(now.day) * 8640000 + now.time;
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    NoticeLog m_log;
    SimFront m_front;
    int64_t m_simUsAt = 0;
    int64_t m_pcTicksAt = 0;
};

// The samples of a ramp channel form one unbroken run of its values.
void ExpectRamp(const std::vector<Row>& rows, size_t column, int32_t start, int32_t step)
{
    ASSERT_FALSE(rows.empty());
    const int32_t first = rows[0].values[column];
    EXPECT_EQ((first - start) % step, 0) << "not a value of the signal: " << first;
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].values[column], first + int32_t(i) * step) << "sample " << i;
}

TEST_P(EndToEnd, RecordsEverySampleSavesAndCloses)
{
    DevicePtr dev = OpenRead();
    ASSERT_NE(dev->GetAmpPtr(1), nullptr);
    Start(*dev);
    EXPECT_TRUE(m_log.WaitFor(20)) << "no measure-ready notice";
    ASSERT_EQ(dev->MeasureGo(), 1);
    ASSERT_TRUE(m_log.WaitFor(10)) << "no data notice";
    ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= 25; }));
    ASSERT_EQ(dev->MeasureStop(), 1);
    ASSERT_TRUE(m_log.WaitFor(8));
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy() && !dev->IsRecording(); }));
    const int64_t recorded = dev->GetSampleCount();
    NoteClocks();

    const std::string path = Save(*dev, "e2e.smf");
    m_sim.ClearReceived();
    EXPECT_EQ(dev->Close(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Saw(m_sim, "ELO"); }, 5000)) << "the instrument was not told the PC leaves";

    std::vector<int32_t> channels;
    const std::vector<Row> rows = ReadSaved(path, &channels);
    ASSERT_EQ(int64_t(rows.size()), recorded);
    const auto col = [&](int32_t ch) {
        return size_t(std::find(channels.begin(), channels.end(), ch) - channels.begin());
    };
    ASSERT_LT(col(1), channels.size());
    ASSERT_LT(col(11), channels.size());
    ExpectRamp(rows, col(1), 100, 1);
    ExpectRamp(rows, col(2), -500, -3);
    ExpectRamp(rows, col(11), 7, 2);
    // Every sample is one scan of the instrument, none lost and none twice:
    // channel 1 reads 100 + the scan's number, channel 11 of the other unit
    // 7 + twice it. Its time is the instrument's time of that scan, in the
    // PC's ticks (10 ms; the scans are 50 ms apart).
    for (size_t i = 0; i < rows.size(); ++i) {
        const int64_t scan = rows[i].values[col(1)] - 100;
        EXPECT_EQ(rows[i].values[col(11)], 7 + 2 * scan) << "sample " << i;
        if (i > 0) {
            EXPECT_EQ(scan, rows[i - 1].values[col(1)] - 100 + 1) << "sample " << i;
        }
        const int64_t expected = m_pcTicksAt - (m_simUsAt - m_sim.ScanTimeUs(scan)) / 10000;
        EXPECT_NEAR(double(rows[i].Ticks()), double(expected), 2.0) << "sample " << i << ", scan " << scan;
        EXPECT_EQ(rows[i].Ticks() - rows[0].Ticks(), 5 * (scan - (rows[0].values[col(1)] - 100))) << "sample " << i;
    }

    // Open, ready, data, end: in the order of the road.
    const std::vector<int32_t> codes = m_log.Codes();
    const auto at = [&](int32_t c) { return std::find(codes.begin(), codes.end(), c) - codes.begin(); };
    EXPECT_LT(at(1), at(20));
    EXPECT_LT(at(20), at(8));
    EXPECT_LT(at(8), std::ptrdiff_t(codes.size()));
    EXPECT_FALSE(m_log.Saw(-8));
}

// Starts when channel 1's ramp (100 a scan) rises through a raw 120 and
// stops stopCount samples later.
static tDevTriggerInf RampTrigger(CDevice& dev, int stopCount)
{
    return RisingLevelTrigger(dev, 1, 120.0, stopCount);
}

TEST_P(EndToEnd, LevelStartTriggerKeepsThePreTriggerSamplesInOrder)
{
    DevicePtr dev = OpenRead();
    tDevTriggerInf t = RampTrigger(*dev, 10);
    t.SetPreTriggerOn(1);
    t.SetPreTriggerLength(5);
    Start(*dev, &t);
    ASSERT_TRUE(m_log.WaitFor(24)) << "the start trigger did not fire";
    ASSERT_TRUE(m_log.WaitFor(8)) << "the stop count did not end the recording; notices " << m_log.Told()
                                  << ", error " << dev->GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy() && !dev->IsRecording(); }));
    EXPECT_EQ(dev->GetLostScanCount(), 0);
    ASSERT_EQ(dev->MeasureStop(), 1);
    const std::string path = Save(*dev, "trigger.smf");
    dev->Close();

    std::vector<int32_t> channels;
    const std::vector<Row> rows = ReadSaved(path, &channels);
    const size_t c1 = size_t(std::find(channels.begin(), channels.end(), 1) - channels.begin());
    ASSERT_LT(c1, channels.size());
    // Five samples before the trigger, the trigger sample, then the stop
    // count of samples after it, all in order.
    ASSERT_GE(rows.size(), 6u);
    ExpectRamp(rows, c1, 100, 1);
    const auto trig = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.values[c1] == 120; });
    ASSERT_NE(trig, rows.end());
    EXPECT_EQ(trig - rows.begin(), 5);
    EXPECT_EQ(rows.back().values[c1], 120 + 10);
    EXPECT_EQ(rows.size(), 5u + 1u + 10u);
}

// With repeat on, a stopped trigger lets the recording go on for the repeat
// count plus one samples before it ends with notice 22.
TEST_P(EndToEnd, RepeatGoesOnForTheRepeatCountAfterTheStop)
{
    DevicePtr dev = OpenRead();
    tDevTriggerInf t = RampTrigger(*dev, 4);
    t.SetRepeatOn(1);
    t.SetRepeatCount(2);
    Start(*dev, &t);
    ASSERT_TRUE(m_log.WaitFor(24)) << "the start trigger did not fire";
    ASSERT_TRUE(m_log.WaitFor(22)) << "the recording did not end after its repeats";
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy() && !dev->IsRecording(); }));
    EXPECT_FALSE(m_log.Saw(-8)) << "notices " << m_log.Told() << ", error " << dev->GetLastError();
    EXPECT_EQ(dev->GetLostScanCount(), 0);
    ASSERT_EQ(dev->MeasureStop(), 1);
    const std::string path = Save(*dev, "repeat.smf");
    dev->Close();

    std::vector<int32_t> channels;
    const std::vector<Row> rows = ReadSaved(path, &channels);
    const size_t c1 = size_t(std::find(channels.begin(), channels.end(), 1) - channels.begin());
    ASSERT_LT(c1, channels.size());
    ExpectRamp(rows, c1, 120, 1);
    // The trigger sample, the stop count after it, then three repeats (0, 1, 2).
    EXPECT_EQ(rows.size(), 1u + 4u + 3u);
}

// An instrument that stays silent beyond the silence limit (the INI's
// receive time-out) ends the run with an error; the recording keeps every
// sample received.
TEST_P(EndToEnd, SilentInstrumentEndsWithErrorAndKeepsTheRecording)
{
    m_ini.Write("NETWORK", "RECV_TIMEOUT", "2000");
    DevicePtr dev = OpenRead();
    Start(*dev);
    ASSERT_EQ(dev->MeasureGo(), 1);
    ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= 5; }));
    m_sim.InjectFault({kxsim::SimFaultKind::Silence, 0, "RRB", 1000000});
    ASSERT_TRUE(m_log.WaitFor(-8, 40000)) << "a silent instrument was not reported";
    EXPECT_EQ((m_log.LParamOf(-8) >> 16) & 0xFFFF, 30);
    EXPECT_FALSE(m_log.Saw(8));
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy() && !dev->IsRecording(); }));
    const int64_t recorded = dev->GetSampleCount();
    // The stop asks the silent instrument nothing: each question would wait
    // a whole time-out.
    const size_t asked = m_sim.Received().size();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->MeasureStop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1) * testing_support::kSlowdown);
    EXPECT_EQ(m_sim.Received().size(), asked) << "the stop asked a silent instrument";
    m_sim.ClearFaults();
    const std::string path = Save(*dev, "silent.smf");
    dev->Close();
    const std::vector<Row> rows = ReadSaved(path);
    EXPECT_EQ(int64_t(rows.size()), recorded);
    EXPECT_GE(rows.size(), 5u);
}

// The connection drops: over TCP it is made again and the run goes on
// without a gap; a serial line that is gone for good ends the run with an
// error once the silence limit has passed, without hanging, keeping every
// sample received.
TEST_P(EndToEnd, ADroppedConnectionIsMadeAgainOrEndsTheRunAfterTheLimit)
{
    m_ini.Write("NETWORK", "RECV_TIMEOUT", "2000");
    DevicePtr dev = OpenRead();
    Start(*dev);
    ASSERT_EQ(dev->MeasureGo(), 1);
    ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= 3; }));
    m_sim.InjectFault({kxsim::SimFaultKind::DropConnection, 0, "RRB"});
    if (GetParam() == Front::Tcp) {
        ASSERT_TRUE(WaitUntil([&] { return m_sim.PendingFaults() == 0; }));
        const int64_t dropped = dev->GetSampleCount();
        ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= dropped + 20; }));
        EXPECT_FALSE(m_log.Saw(-8)) << "the dropped connection ended the run";
    } else {
        ASSERT_TRUE(m_log.WaitFor(-8, 20000)) << "a line gone for good was not reported";
        EXPECT_EQ((m_log.LParamOf(-8) >> 16) & 0xFFFF, 30);
    }
    const int64_t recorded = dev->GetSampleCount();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->MeasureStop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1) * testing_support::kSlowdown);
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy() && !dev->IsRecording(); }));
    const std::string path = Save(*dev, "dropped.smf");
    EXPECT_EQ(dev->Close(), 1);
    std::vector<int32_t> channels;
    const std::vector<Row> rows = ReadSaved(path, &channels);
    EXPECT_GE(int64_t(rows.size()), recorded);
    const size_t c1 = size_t(std::find(channels.begin(), channels.end(), 1) - channels.begin());
    ASSERT_LT(c1, channels.size());
    ExpectRamp(rows, c1, 100, 1);
}

INSTANTIATE_TEST_SUITE_P(Fronts, EndToEnd, ::testing::Values(Front::Tcp, Front::Pty),
                         [](const ::testing::TestParamInfo<Front>& i) { return i.param == Front::Tcp ? "Tcp" : "Pty"; });

} // namespace
