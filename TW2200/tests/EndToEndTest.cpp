// One recording of a TW2200 instrument (the simulated one) over TCP and over
// a pseudo-terminal, with the device made as the program makes it: the
// framework's loader loads the plug-ins of the plug-in folder and
// Plugin/TW2200.so creates the device for the TW2200 series; the device is
// used through the framework's interface only. Open, initial read, a minute
// at the shortest scan interval, stop, save, close; every sample's values
// against the instrument's signal and its time against the instrument's
// count of tenths.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/MeasureFile.h"
#include "framework/PluginLoader.h"
#include "framework/PluginRecords.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"

using namespace tw8400test;

namespace {

constexpr uint32_t kMsg = 0x0400 + 100;

// Every notice code the device posts (wParam of kMsg).
class NoticeLog : public platform::MessageTarget {
public:
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard lock(m_mutex);
        if (msg == kMsg) {
            m_codes.push_back(int32_t(wParam));
            m_params.push_back(lParam);
        }
        m_cv.notify_all();
        return true;
    }
    bool WaitFor(int32_t code, int ms = 20000)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return Has(code); });
    }
    bool Saw(int32_t code) const
    {
        std::lock_guard lock(m_mutex);
        return Has(code);
    }
    bool Saw(int32_t code, intptr_t lParam) const
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_codes.size(); ++i)
            if (m_codes[i] == code && m_params[i] == lParam)
                return true;
        return false;
    }

private:
    bool Has(int32_t code) const { return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end(); }
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<int32_t> m_codes;
    std::vector<intptr_t> m_params;
};

struct Destroyer {
    void operator()(CDevice* d) const { d->Destroy(); }
};
using DevicePtr = std::unique_ptr<CDevice, Destroyer>;

struct Row {
    int32_t time = 0;
    int32_t day = 0;
    std::vector<int16_t> values;
    int64_t Ticks() const { return int64_t(day) * 864000 + time; }
};

// The saved recording read back by a TW2200 device in analyse mode.
std::vector<Row> ReadSaved(const std::string& path, std::vector<int32_t>& channels)
{
    std::vector<Row> rows;
    CMeasureFile smf;
    if (smf.Open(path.c_str()) != 1)
        return rows;
    std::unique_ptr<CDev2200, DeviceDeleter> back(new CDev2200());
    if (back->Open(smf, 0, nullptr, 0, 100000, 0, 0) != 1)
        return rows;
    CFileTW2200* reader = back->GetReaderFile();
    const int n = reader->GetChannelPerRecode();
    for (int c = 0; c < n; ++c)
        channels.push_back(reader->GetChannelNumber(c));
    CDataList list;
    reader->ReadData(&list);
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        UNEVEN_DATA0 s;
        list.GetData(i, s);
        rows.push_back({s.time, s.day, std::vector<int16_t>(s.values, s.values + n)});
    }
    return rows;
}

struct Signal {
    int channel;
    int32_t start, step;
};
const Signal kSignals[] = {{1, 100, 1}, {2, -500, -3}, {10, 7, 2}};

class EndToEnd2200 : public ::testing::TestWithParam<Front> {
protected:
    // A PC recording at the shortest interval, measuring.
    void Start(CDevice& dev)
    {
        ASSERT_EQ(dev.SetRecordMode(2), 1);
        ASSERT_EQ(dev.SetSamplingRate(100000), 1);
        m_sim.Clock().SetWallTime(true);
        ASSERT_EQ(dev.MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1) << dev.GetLastError();
        ASSERT_TRUE(WaitUntil([&] { return dev.IsRecording() != 0; }));
        EXPECT_TRUE(m_log.WaitFor(20)) << "no measure-ready notice";
        ASSERT_EQ(dev.MeasureGo(), 1);
    }

    EndToEnd2200()
        : m_sim(kxsim::SimDialect::Tw2200())
    {
    }
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        for (const Signal& s : kSignals)
            m_sim.SetSignal(s.channel, kxsim::SimSignal::Ramp(s.start, s.step));
        m_sim.SetSetting("SSI", {}, {"0", "0.1"}); // the shortest scan interval
        m_ini.Write("Plugin", "PluginDir", std::filesystem::path(KX_TW2200_PLUGIN).parent_path().string());
        ASSERT_GE(LoadPlugin(), 2) << "both plug-ins of the folder";
    }
    void TearDown() override { FreePlugin(); }

    DevicePtr OpenRead()
    {
        tConnectInf inf;
        std::string error;
        EXPECT_TRUE(m_front.Start(GetParam(), m_sim, m_ini, inf, error)) << error;
        DevConnectBlock request;
        request.SetI32(devconnect::kSeriesOffset, 0x400);
        request.SetI32(devconnect::kSubIdOffset, 0);
        request.SetBytes(devconnect::kConnectOffset, inf.data(), inf.size());
        int32_t code = 0;
        DevicePtr dev(CreateDevice(&request, &code));
        EXPECT_NE(dev, nullptr) << "no plug-in made the device: " << code;
        if (!dev)
            return dev;
        EXPECT_EQ(dev->GetDeviceCode(), 400);
        EXPECT_EQ(dev->Open(inf, 0, &m_log, kMsg), 1) << dev->GetLastError();
        EXPECT_TRUE(m_log.WaitFor(1)) << "no notice 1";
        EXPECT_FALSE(m_log.Saw(-7)) << "the initial read failed";
        EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
        for (int ch = 1; ch <= 10; ++ch)
            if (dev->GetAmpPtr(ch))
                dev->SetAmpEnable(ch, 1);
        EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
        return dev;
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    NoticeLog m_log;
    SimFront m_front;
};

TEST_P(EndToEnd2200, RecordsAMinuteAtTheShortestIntervalSampleForSample)
{
    DevicePtr dev = OpenRead();
    ASSERT_NE(dev, nullptr);
    ASSERT_NE(dev->GetAmpPtr(10), nullptr);
    EXPECT_EQ(dev->GetAmpPtr(11), nullptr);
    Start(*dev);
    // A minute of scans, a tenth of a second apart.
    ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= 600; }, 120000))
        << "only " << dev->GetSampleCount() << " samples";
    ASSERT_EQ(dev->MeasureStop(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy() && !dev->IsRecording(); }));
    EXPECT_FALSE(m_log.Saw(-8)) << "the recording ended with an error";
    const int64_t recorded = dev->GetSampleCount();

    const std::string path = (m_ini.Dir() / "minute.smf").string();
    EXPECT_EQ(SaveDevice(path, *dev), "");
    m_sim.ClearReceived();
    EXPECT_EQ(dev->Close(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Saw(m_sim, "ELO"); }, 5000)) << "the instrument was not told the PC leaves";

    std::vector<int32_t> channels;
    const std::vector<Row> rows = ReadSaved(path, channels);
    ASSERT_EQ(int64_t(rows.size()), recorded);
    ASSERT_GE(rows.size(), 600u);
    const auto col = [&](int32_t ch) {
        return size_t(std::find(channels.begin(), channels.end(), ch) - channels.begin());
    };
    ASSERT_EQ(channels.size(), 10u);
    // Each sample is one scan: channel 1 reads 100 + the scan's number, the
    // others their own ramp of the same scan; no scan lost, none twice; the
    // time of each is a tenth of a second a scan after the first.
    const int64_t firstScan = rows[0].values[col(1)] - 100;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int64_t scan = rows[i].values[col(1)] - 100;
        ASSERT_EQ(scan, firstScan + int64_t(i)) << "sample " << i;
        for (const Signal& s : kSignals)
            ASSERT_EQ(rows[i].values[col(s.channel)], s.start + s.step * scan) << "sample " << i << ", channel " << s.channel;
        ASSERT_EQ(rows[i].Ticks() - rows[0].Ticks(), int64_t(i)) << "sample " << i;
    }
}

// The instrument starts counting again mid-recording (it was restarted):
// what was recorded stays, the samples after the restart follow on a new
// time base after the last one, and the user is told.
TEST_P(EndToEnd2200, ACounterThatFallsBackKeepsTheRecordingAndGoesOn)
{
    DevicePtr dev = OpenRead();
    ASSERT_NE(dev, nullptr);
    Start(*dev);
    ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= 20; }, 30000));
    m_sim.Handle("EMD\r");
    m_sim.Handle("EME 1\r");
    const int64_t before = dev->GetSampleCount();
    ASSERT_TRUE(WaitUntil([&] { return dev->GetSampleCount() >= before + 20; }, 30000));
    ASSERT_EQ(dev->MeasureStop(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy() && !dev->IsRecording(); }));
    EXPECT_FALSE(m_log.Saw(-8)) << "the restart ended the recording";
    EXPECT_TRUE(m_log.Saw(1525, 10607)) << "the user was not told of the restart";
    const int64_t recorded = dev->GetSampleCount();
    const std::string path = (m_ini.Dir() / "restart.smf").string();
    EXPECT_EQ(SaveDevice(path, *dev), "");
    dev->Close();

    std::vector<int32_t> channels;
    const std::vector<Row> rows = ReadSaved(path, channels);
    ASSERT_EQ(int64_t(rows.size()), recorded);
    const size_t c1 = size_t(std::find(channels.begin(), channels.end(), 1) - channels.begin());
    ASSERT_LT(c1, channels.size());
    // One run of scans up to the restart, a second run from the restart's
    // first scan, every time after the one before.
    size_t restart = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_GT(rows[i].Ticks(), rows[i - 1].Ticks()) << "sample " << i;
        if (rows[i].values[c1] != rows[i - 1].values[c1] + 1) {
            ASSERT_EQ(restart, 0u) << "a second break at " << i;
            restart = i;
        }
    }
    ASSERT_GT(restart, 19u);
    EXPECT_LT(rows[restart].values[c1], rows[restart - 1].values[c1]) << "the count began again";
    EXPECT_EQ(rows[restart].Ticks() - rows[restart - 1].Ticks(), 1) << "the new count goes on a tenth after the last";
    for (size_t i = restart + 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Ticks() - rows[restart].Ticks(), int64_t(i - restart)) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Fronts, EndToEnd2200, ::testing::Values(Front::Tcp, Front::Pty),
                         [](const ::testing::TestParamInfo<Front>& i) { return i.param == Front::Tcp ? "Tcp" : "Pty"; });

} // namespace
