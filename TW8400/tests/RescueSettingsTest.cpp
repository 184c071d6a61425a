// A recording cut off by a crash is rescued from what the device leaves in
// the work folder: its record file and, beside it, the settings a save needs
// and the record file does not keep. The rescued measurement file carries
// the same device record, channel records and physical values as a normal
// save of the same run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "framework/DeviceData.h"
#include "framework/MeasureFile.h"
#include "framework/RecordSettings.h"
#include "framework/Settings.h"
#include "platform/core/Bytes.h"
#include "platform/core/MessageTarget.h"
#include "testing/records/StampedRecordFile.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMsg = 0x0400 + 100;
constexpr int kChannels = 12;

struct Deleter {
    void operator()(CDevTW2200* d) const { d->Destroy(); }
};
using DevicePtr = std::unique_ptr<CDevTW2200, Deleter>;

CDevice* MakeTw8400(int32_t) { return new CDevTW2200(); }

// What an analysis reads of device 0 of a measurement file.
struct Analysed {
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    std::vector<AMP_INF> channels;
    std::vector<std::vector<float>> values; // by sample, the recorded channels
};

Analysed Analyse(const std::string& path, uint32_t rate)
{
    Analysed a;
    CMeasureFile smf;
    EXPECT_EQ(smf.Open(path.c_str()), 1) << smf.GetErrorText();
    EXPECT_NE(smf.GetDeviceCommonInf(0, a.common), nullptr);
    for (int ch = 0; ch < a.common.GetChannelRecordCount(); ++ch) {
        AMP_INF inf;
        EXPECT_NE(smf.GetAmpInf(0, ch, inf), nullptr);
        a.channels.push_back(inf);
    }
    DevicePtr dev(new CDevTW2200());
    EXPECT_EQ(dev->Open(smf, 0, nullptr, 0, rate, 0, 0), 1);
    a.ext = dev->GetExt();
    const int n = dev->GetDataChannelCount();
    std::vector<float> line(size_t(std::max(n, 1)));
    for (int64_t i = 0; i < dev->GetSampleCount(); ++i) {
        if (dev->ReadPhysical(i, 1, line.data(), 0) != 1)
            break;
        a.values.push_back(line);
    }
    return a;
}

std::vector<std::string> DeviceFiles(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("$Korundex_Device_", 0) == 0)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RescueSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        // The device's error log, in the test's own log folder.
        m_errorLog = fs::path(GetLogDir()) / "Dev00_Error.log";
        for (int unit = 1; unit <= 2; ++unit) {
            m_sim.SetUnit(unit, 1, "TW-V10", "1.00");
            std::vector<std::string> inputs;
            for (int c = 0; c < 10; ++c) {
                inputs.push_back("1"); // voltage
                inputs.push_back(m_range);
            }
            m_sim.SetSetting("SCA", {unit}, inputs);
        }
        for (int ch = 1; ch <= 20; ++ch)
            m_sim.SetSignal(ch, kxsim::SimSignal::Ramp(-19000 + ch * 1000, 7));
        m_sim.SetSetting("SSI", {}, {"0", "0.01"});
        m_sim.SetSetting("ITY", {0}, {"KV83-522", "2.10"});
        m_sim.SetSetting("ISN", {0}, {"7654321", "2.10"});
        m_dev.reset(new CDevTW2200());
        OpenOnLan(*m_dev, m_lan, m_ini, m_owner, kMsg);
        for (int ch = 1; ch <= kChannels; ++ch)
            if (m_dev->GetAmpPtr(ch))
                m_dev->SetAmpEnable(ch, 1);
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy(); }));
        // A channel the user has named, coloured and scaled.
        AMP_INF named;
        ASSERT_EQ(m_dev->GetAmpInf(3, named), 1);
        named.SetComment("Pressure");
        named.SetColor(0x00336699);
        named.SetDecPoint(2);
        named.SetDispUpper(1.5);
        named.SetDispLower(-0.5);
        ASSERT_EQ(m_dev->SetAmpInf(3, named), 1);
    }
    void TearDown() override
    {
        m_dev.reset();
        std::error_code ec;
        fs::remove(m_errorLog, ec);
    }

    // A PC recording at 10 ms of the given number of scans after the first,
    // every one of them in the record file when it returns.
    void Record(int scans)
    {
        ASSERT_EQ(m_dev->SetRecordMode(2), 1);
        ASSERT_EQ(m_dev->SetSamplingRate(10000), 1);
        ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return m_dev->IsReceiving(); }));
        ASSERT_TRUE(WaitForNotice(m_owner, kMsg, 20).has_value()) << "no first scan";
        ASSERT_EQ(m_dev->MeasureGo(), 1);
        m_sim.Clock().Advance(scans * m_sim.ScanIntervalUs());
        ASSERT_TRUE(WaitUntil([&] {
            return m_dev->GetSampleCount() >= m_sim.ScansTaken() && m_dev->GetWriterFile()->GetPendingCount() == 0;
        })) << m_dev->GetSampleCount() << " of " << m_sim.ScansTaken();
    }

    // A PC recording on the instrument's clock that channel 1 starts when
    // its ramp rises through raw -17,797, five samples before kept; returns
    // once the trigger has fired and some samples followed it.
    void RecordTriggered()
    {
        ASSERT_EQ(m_dev->SetRecordMode(2), 1);
        ASSERT_EQ(m_dev->SetSamplingRate(10000), 1);
        tDevTriggerInf t;
        t.SetStartMode(tDevTriggerInf::kStartLevel);
        t.SetStartDevice(0);
        t.SetStartChannel(1);
        t.SetStartRisingOn(1);
        const double level = m_dev->GetAmpPtr(1)->Calc(int32_t(-17797));
        t.SetStartRisingLevel(level - 1e-9 * std::max(1.0, std::abs(level)));
        t.SetPreTriggerOn(1);
        t.SetPreTriggerLength(5);
        ASSERT_EQ(m_dev->SetTriggerInf(t), 0);
        m_sim.Clock().SetWallTime(true);
        ASSERT_EQ(m_dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
        // (the position is taken within the pass that fires the trigger, a
        // sample before those that follow it)
        ASSERT_TRUE(WaitForNotice(m_owner, kMsg, 24).has_value()) << "the trigger did not fire";
        ASSERT_TRUE(WaitUntil([&] { return m_dev->GetSampleCount() >= 20; }));
        ASSERT_GE(m_dev->GetTriggerAddr(), 0);
    }

    void Stop()
    {
        ASSERT_EQ(m_dev->MeasureStop(), 1);
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy() && !m_dev->IsRecording(); }));
    }

    // What a kill of the program leaves: the device's files in the work
    // folder as they are now, copied to a folder of their own.
    fs::path LeaveAsKilled()
    {
        const fs::path crash = m_ini.Dir() / "crash";
        fs::create_directories(crash);
        for (const std::string& name : DeviceFiles(m_ini.Dir()))
            fs::copy_file(m_ini.Dir() / name, crash / name);
        return crash;
    }

    std::string Rescue(const fs::path& work)
    {
        m_ini.Write("FILE", "WORK_DIR", work.string());
        CMeasureFile::SetDeviceFactory(&MakeTw8400);
        const std::string out = (m_ini.Dir() / "rescued.smf").string();
        CMeasureFile writer;
        EXPECT_EQ(writer.Save(out.c_str(), nullptr, nullptr, nullptr), 1) << writer.GetErrorText();
        CMeasureFile::SetDeviceFactory(nullptr);
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        EXPECT_TRUE(DeviceFiles(work).empty()) << "the rescued files are gone";
        return out;
    }

    void ExpectRescueAsNormalSave(bool trigger);

    std::string ErrorLog() const
    {
        std::ifstream in(m_errorLog);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_range = "2"; // the instrument's range code: ±2 V
    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    kxsim::SimTcpServer m_lan{m_sim};
    platform::QueueTarget m_owner;
    DevicePtr m_dev;
    fs::path m_errorLog;
};

// The device record, the extension record, every channel record and every
// value in physical units: byte for byte and value for value what the end
// of the same run saves. With a trigger, its position too.
void RescueSettings::ExpectRescueAsNormalSave(bool trigger)
{
    fs::path crash;
    if (!trigger) {
        Record(40);
        crash = LeaveAsKilled();
        Stop();
    } else {
        RecordTriggered();
        // The settings beside the record file know the position as soon as
        // the recording does.
        std::string record;
        for (const std::string& name : DeviceFiles(m_ini.Dir()))
            if (fs::path(name).extension() == ".tmp")
                record = (m_ini.Dir() / name).string();
        CRecordSettings kept;
        ASSERT_TRUE(kept.Read(CRecordSettings::PathFor(record)));
        EXPECT_EQ(kept.common.GetTriggerAddr(), m_dev->GetTriggerAddr());
        // The run goes on on the instrument's clock: the files are taken as
        // a kill after its last sample leaves them.
        Stop();
        crash = LeaveAsKilled();
    }
    ASSERT_EQ(DeviceFiles(crash).size(), 2u) << "a record file and its settings";
    const std::string normal = (m_ini.Dir() / "normal.smf").string();
    ASSERT_EQ(SaveDevice(normal, *m_dev), "");
    const std::string rescued = Rescue(crash);

    const Analysed a = Analyse(normal, 10000);
    const Analysed b = Analyse(rescued, 10000);
    EXPECT_EQ(a.common.GetTriggerAddr() >= 0, trigger);
    for (size_t off = 0; off < DEVICE_COMMON::size(); ++off)
        EXPECT_EQ(a.common.U8(off), b.common.U8(off)) << "DEVICE_COMMON byte " << off;
    for (size_t off = 0; off < DEVICE_EXT_TW2200::size(); ++off)
        EXPECT_EQ(a.ext.U8(off), b.ext.U8(off)) << "extension byte " << off;
    ASSERT_EQ(a.channels.size(), b.channels.size());
    for (size_t c = 0; c < a.channels.size(); ++c)
        EXPECT_TRUE(a.channels[c] == b.channels[c]) << "channel " << c + 1;
    EXPECT_EQ(b.channels[2].GetComment(), "Pressure");
    EXPECT_EQ(b.channels[2].GetColor(), 0x00336699u);
    ASSERT_FALSE(a.values.empty());
    ASSERT_EQ(a.values.size(), b.values.size());
    for (size_t i = 0; i < a.values.size(); ++i)
        ASSERT_EQ(a.values[i], b.values[i]) << "sample " << i;
    // Volts on the ±2 V range, not raw counts.
    for (const std::vector<float>& line : b.values)
        for (float v : line)
            ASSERT_LE(std::abs(v), 2.0f);
}

TEST_F(RescueSettings, ARescuedRecordingKeepsWhatANormalSaveKeeps)
{
    ExpectRescueAsNormalSave(false);
}

TEST_F(RescueSettings, ARescuedTriggeredRecordingKeepsItsTriggerPosition)
{
    ExpectRescueAsNormalSave(true);
}

// Without sound settings beside it a record file still gives every sample,
// with channels of the default settings, and the log says why.
TEST_F(RescueSettings, AMissingDamagedOrForeignSettingsFileFallsBackToDefaults)
{
    Record(20);
    const fs::path crash = LeaveAsKilled();
    Stop();
    const std::string normal = (m_ini.Dir() / "normal.smf").string();
    ASSERT_EQ(SaveDevice(normal, *m_dev), "");
    const Analysed a = Analyse(normal, 10000);
    std::string record;
    for (const std::string& name : DeviceFiles(crash))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            record = (crash / name).string();
    ASSERT_FALSE(record.empty());
    const std::string settings = CRecordSettings::PathFor(record);
    std::ifstream in(settings, std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ifstream rin(record, std::ios::binary);
    const std::vector<uint8_t> recordBytes((std::istreambuf_iterator<char>(rin)), std::istreambuf_iterator<char>());
    rin.close();
    const auto put = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };

    struct Case {
        const char* what;
        std::function<void()> leave;
        const char* logged;
    } cases[] = {
        {"missing", [&] { fs::remove(settings); }, "missing"},
        {"damaged",
         [&] {
             std::vector<uint8_t> b = good;
             b[b.size() / 2] ^= 0x40;
             put(settings, b);
         },
         "damaged"},
        {"cut", [&] { put(settings, std::vector<uint8_t>(good.begin(), good.begin() + 1000)); }, "its head needs"},
        {"of another instrument",
         [&] {
             CRecordSettings other;
             ASSERT_TRUE(other.Read(settings));
             other.common.SetSerialNo("1111111");
             ASSERT_TRUE(other.Write(settings));
         },
         "another device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(record, recordBytes);
        put(settings, good);
        c.leave();
        const std::string rescued = Rescue(crash);
        // (read before the analysis below opens device 0's log anew)
        const std::string log = ErrorLog();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("get their default settings"), std::string::npos) << log;
        const Analysed b = Analyse(rescued, 10000);
        ASSERT_EQ(b.values.size(), a.values.size()) << "every sample is rescued";
        // The raw counts of the same samples: channel 1 at -1.8 V reads -18000.
        ASSERT_FALSE(b.values.empty());
        for (size_t i = 0; i < a.values.size(); ++i)
            ASSERT_NEAR(b.values[i][0], a.values[i][0] * 10000.0f, 0.5f) << "sample " << i;
        EXPECT_NE(b.channels[2].GetComment(), "Pressure") << "no settings of the run";
    }
}

// The settings file lives and goes with its record file: it is there from
// the start of a run, never listed as a record of its own, gone with the
// record file when a saved device closes or the next run starts, and kept
// with it while the recording is not saved.
TEST_F(RescueSettings, TheSettingsFileGoesWithItsRecordFile)
{
    Record(10);
    const std::vector<std::string> first = DeviceFiles(m_ini.Dir());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(fs::path(first[0]).extension(), ".set");
    EXPECT_EQ(fs::path(first[1]).extension(), ".tmp");
    std::vector<std::string> listed;
    EXPECT_EQ(CMeasureFile().CheckDeviceTempFile(&listed, nullptr), 1);
    Stop();

    // The next run's files take the place of the last run's.
    // (once the clock has moved on to a new time stamp for the name)
    ASSERT_TRUE(WaitUntil([&] { return fs::path(CDevice::GetTmpRecFIleName(0)).filename() != first[1]; }, 5000));
    Record(10);
    const std::vector<std::string> second = DeviceFiles(m_ini.Dir());
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second, first);
    Stop();

    // Not saved: Close keeps both for the rescue.
    m_dev->SetModified(1);
    m_dev->Close();
    EXPECT_EQ(DeviceFiles(m_ini.Dir()), second);

    // Saved: Close takes both.
    m_dev.reset(new CDevTW2200());
    uint32_t rate = 0;
    ASSERT_EQ(m_dev->Open((m_ini.Dir() / second[1]).string().c_str(), 0, nullptr, 0, &rate), 1);
    EXPECT_EQ(rate, 10000u);
    m_dev->SetModified(0);
    m_dev->Close();
    EXPECT_TRUE(DeviceFiles(m_ini.Dir()).empty());
}

// On the ±100 V range.
class RescueHundredVolts : public RescueSettings {
protected:
    RescueHundredVolts() { m_range = "5"; }
};

using testing_support::StampedSamples;

// Replaces the samples of a left-over record file with these, on channels 1
// and 2, from its first sample's time on.
void RewriteRecordFile(const std::string& path, const StampedSamples& samples)
{
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 old(nullptr, &common, &ext);
    ASSERT_EQ(old.Open(path.c_str(), 1, 2), 0);
    ASSERT_EQ(old.ReadHeader(true), 0);
    const DATE_TIME start = old.GetStartTime();
    const uint32_t rate = old.GetSamplingRate();
    old.Close();
    std::string error;
    ASSERT_TRUE(testing_support::WriteStampedRecordFile(path + ".new", common, ext, start, rate, {1, 2}, samples, &error))
        << error;
    fs::rename(path + ".new", path);
}

// A recording rescued from a record file whose samples lie unevenly and
// further apart than its interval (as a run leaves it whose instrument's
// time count was taken for a scan count), on ±100 V: the sample at each
// position of the time grid is the last one at or before that grid time,
// and every way of reading shows that one there: single values, runs of
// values, extremes over any range, and the device's reads whatever window
// they take (a read that ended between two samples used to lose its last
// points, and one that began elsewhere counted its grid a tick apart).
TEST_F(RescueHundredVolts, StretchedAndUnevenTimesReadTheSameWhicheverWayTheyAreRead)
{
    Record(10);
    const fs::path crash = LeaveAsKilled();
    Stop();
    std::string record;
    for (const std::string& name : DeviceFiles(crash))
        if (fs::path(name).extension() == ".tmp")
            record = (crash / name).string();
    ASSERT_FALSE(record.empty());
    const fs::path kept = m_ini.Dir() / "kept";
    fs::create_directories(kept);
    for (const std::string& name : DeviceFiles(crash))
        fs::copy_file(crash / name, kept / name);

    struct Case {
        const char* what;
        int count, step, jitter;
    } cases[] = {
        {"ten times as far apart as the interval", 4200, 10, 0}, // beyond the block cache's first level
        {"twice as far apart and uneven", 900, 20, 7},
        {"uneven around the interval", 900, 8, 5},
        {"at the interval and up to three apart", 900, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : DeviceFiles(kept))
            fs::copy_file(kept / name, crash / name, fs::copy_options::overwrite_existing);
        const StampedSamples samples = StampedSamples::Triangles(c.count, 2, c.step, c.jitter, 11);
        ASSERT_NO_FATAL_FAILURE(RewriteRecordFile(record, samples));
        const std::string rescued = Rescue(crash);

        CMeasureFile smf;
        ASSERT_EQ(smf.Open(rescued.c_str()), 1) << smf.GetErrorText();
        CDataPubMeas meas;
        CDataPubTrig trig;
        CDataPubAlrm alrm;
        ASSERT_TRUE(smf.GetConfig(meas, trig, alrm));
        const uint32_t rate = meas.GetPeriodMicroseconds();
        ASSERT_EQ(rate, 10000u) << "the run's interval";
        DevicePtr dev(new CDevTW2200());
        ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, rate, 0, 0), 1);
        CDeviceData* reader = dev->CreateDeviceData(); // the device's own
        ASSERT_NE(reader, nullptr);

        // The grid: position p at p intervals (hundredths here) from the start.
        const int64_t n = dev->GetSampleCount();
        ASSERT_EQ(n, samples.ticks.back() + 1) << "up to the last sample";
        auto raw = [&](int ch, int64_t p) { return samples.values[samples.At(p)][size_t(ch - 1)]; };
        auto volts = [&](int ch, int64_t p) { return dev->GetAmpPtr(ch)->Calc(int32_t(raw(ch, p))); };
        EXPECT_DOUBLE_EQ(volts(1, 0), -100.0) << "the range's lower end";
        EXPECT_DOUBLE_EQ(dev->GetAmpPtr(1)->Calc(int32_t(samples.values[100][0])), 100.0) << "its upper end";

        for (int ch = 1; ch <= 2; ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch));
            std::vector<double> run(static_cast<size_t>(n));
            std::vector<int> status(static_cast<size_t>(n), -1);
            ASSERT_EQ(reader->GetValues(0, ch, run.data(), status.data(), int(n), 0), n);
            for (int64_t p = 0; p < n; ++p) {
                double one = 0.0;
                ASSERT_EQ(reader->GetValue(p, ch, one, 0), 0) << "position " << p;
                ASSERT_EQ(one, volts(ch, p)) << "position " << p;
                ASSERT_EQ(status[size_t(p)], 0) << "position " << p;
                ASSERT_EQ(run[size_t(p)], volts(ch, p)) << "position " << p;
            }
        }
        // Extremes over single positions, short and long ranges, against the
        // grid's samples.
        std::mt19937_64 pick(3);
        for (int k = 0; k < 300; ++k) {
            const int64_t first = int64_t(pick() % uint64_t(n));
            const int64_t count = k < 100 ? 1 : k < 200 ? 1 + int64_t(pick() % 40) : 1 + int64_t(pick() % uint64_t(n - first));
            const int64_t last = std::min(n - 1, first + count - 1);
            CHANNEL_EXTREMES x[2];
            x[0].channel = 1;
            x[1].channel = 2;
            ASSERT_EQ(reader->GetMaxMinValues(x, 2, first, last - first + 1, 0), 0);
            for (int ch = 1; ch <= 2; ++ch) {
                double high = volts(ch, first), low = high;
                for (int64_t p = first; p <= last; ++p)
                    high = std::max(high, volts(ch, p)), low = std::min(low, volts(ch, p));
                const CHANNEL_EXTREMES& e = x[ch - 1];
                ASSERT_EQ(e.error, 0) << first << "+" << count;
                ASSERT_TRUE(e.anyLine) << first << "+" << count;
                ASSERT_EQ(e.status, 0) << first << "+" << count;
                ASSERT_EQ(e.maximum, high) << "channel " << ch << " over " << first << ".." << last;
                ASSERT_EQ(e.minimum, low) << "channel " << ch << " over " << first << ".." << last;
            }
        }
        // The device's reads, windows of any start and length.
        std::vector<int16_t> lines(size_t(64) * 2);
        for (int k = 0; k < 200; ++k) {
            const int64_t first = int64_t(pick() % uint64_t(n));
            const int want = 1 + int(pick() % 64);
            const int expected = int(std::min<int64_t>(want, n - first));
            ASSERT_EQ(dev->Read(first, want, lines.data(), 0), expected) << first << "+" << want;
            for (int i = 0; i < expected; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ(lines[size_t(i) * 2 + size_t(ch)], raw(ch + 1, first + i))
                        << "position " << first + i << " of a read from " << first;
        }
    }
}

} // namespace
