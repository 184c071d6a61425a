// A recording that ends by a fault is not lost: when the instrument goes
// away the run ends with the error and is saved, every sample up to the
// fault in it; when the program itself is killed its record file stays with
// the settings file beside it, the next start offers the rescue, and the
// rescued file holds every sample up to the last second before the fault,
// with the settings of its channels: the
// values a user sees are in volts, as in a recording saved at the end of
// its run.

#include "RecordingRoad.h"

#include "TW8400/DevTW2200.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/shell/ShellIds.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/MeasureFile.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/View.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kChannels = 20;

// The sample counts seen while a recording ran, by the time they were seen.
struct CountHistory {
    std::vector<std::pair<int64_t, int64_t>> seen; // (ms, samples)
    void Add(int64_t samples) { seen.emplace_back(platform::MonotonicMs(), samples); }
    // The count seen at least a second before the fault.
    int64_t SecondBefore(int64_t faultMs) const
    {
        int64_t count = 0;
        for (const auto& [ms, samples] : seen)
            if (ms <= faultMs - 1000)
                count = std::max(count, samples);
        return count;
    }
};

class Rescue : public RecordingRoad {
protected:
    // Starts kx-sim with these options, its connection written into the INI.
    void StartKxSim(platform::ChildProcess& instrument, std::vector<std::string> options)
    {
        options.insert(options.end(), {"--ini", folder.Ini()});
        std::string error;
        ASSERT_TRUE(instrument.Start(KX_SIM_PROGRAM, options, {}, &error)) << error;
        std::string line;
        while (instrument.ReadLine(line, 20000) && line.rfind("kx-sim ready", 0) != 0) {
        }
        ASSERT_EQ(line.rfind("kx-sim ready", 0), 0u) << line;
    }

    // Records in a child process until it is killed (SIGKILL) once it has
    // recorded 300 samples; the sample counts it told, by when.
    void RecordInAChildUntilKilled(const char* childTest, CountHistory& history, int64_t& fault)
    {
        platform::ChildProcess child;
        std::string error;
        ASSERT_TRUE(child.Start(platform::ExecutablePath(),
                                {"--gtest_also_run_disabled_tests", std::string("--gtest_filter=") + childTest},
                                {{"KX_E2E_CHILD_INI", folder.Ini()}, {"QT_QPA_PLATFORM", "offscreen"}}, &error))
            << error;
        std::string line;
        const std::string tag = "kx-child samples ";
        while (child.ReadLine(line, 60000)) {
            if (line.rfind(tag, 0) != 0)
                continue;
            history.Add(std::stoll(line.substr(tag.size())));
            if (history.seen.back().second >= 300)
                break;
        }
        ASSERT_FALSE(history.seen.empty()) << "the child never recorded; its last line: " << line;
        ASSERT_TRUE(child.Signal(SIGKILL));
        fault = platform::MonotonicMs();
        EXPECT_EQ(child.Wait(20000), 128 + SIGKILL);
    }

    // Starts the program again and answers the rescue offer: saved to path,
    // and opened for analysis when open.
    void RestartAndRescue(const std::string& path, bool open = false)
    {
        const std::vector<std::string> left = LeftOverRecordFiles();
        ASSERT_EQ(left.size(), 2u) << "the recording's file and its settings stay for the rescue";
        EXPECT_NE(left[0].find(".set ("), std::string::npos) << left[0];
        EXPECT_NE(left[1].find(".tmp ("), std::string::npos) << left[1];
        ui.ExpectMessage("The measuring data not preserved remains.\nDo you preserve it?", platform::IDYES,
                         platform::MB_YESNO);
        ui.ExpectFile(path);
        ui.ExpectMessage("Does preserved measuring file open?", open ? platform::IDYES : platform::IDNO);
        ASSERT_TRUE(StartProgram());
        // (A device the program opens again makes a record file of its own.)
        for (const std::string& file : left)
            EXPECT_FALSE(platform::FileExists(workDir + "/" + file.substr(0, file.find(" (")))) << file << " stays";
        // The rescued recording is named after the file it was saved as.
        CMeasureFile saved;
        ASSERT_EQ(saved.Open(path.c_str()), 1) << path;
        CDataPubMeas meas;
        CDataPubTrig trig;
        CDataPubAlrm alrm;
        ASSERT_NE(saved.GetConfig(meas, trig, alrm), 0);
        const std::string name = platform::FileName(path);
        EXPECT_EQ(meas.GetMeasText(), name.substr(0, name.rfind('.')));
        if (!open)
            return;
        CAnalyseDoc* doc = AnalysisDocument();
        ASSERT_NE(doc, nullptr) << "the rescued recording is open in an analysis window";
        EXPECT_EQ(doc->GetPathName(), path);
        Settle(200);
        Shot(MainWindow(), "rescue-opened");
        EXPECT_EQ(Frame().GetActiveDocument(), doc) << "its window is the one the user sees";
    }

    void ExpectEverySampleUpTo(const std::string& path, int64_t atLeast)
    {
        std::vector<int32_t> channels;
        const std::vector<SavedSample> samples = ReadSavedSamples(path, &channels);
        ASSERT_EQ(channels.size(), size_t(kChannels));
        EXPECT_LT(ExpectUnbrokenRamps(samples, channels, path), kFirstScans) << "from about the run's first scan on";
        EXPECT_GE(int64_t(samples.size()), atLeast) << "every sample of the last second before the fault";
        EXPECT_GT(atLeast, 100) << "the recording ran long enough to tell";
    }
};

// The instrument goes away for good in mid-run: the run ends with the error
// and what was recorded is saved as any run, every sample up to the fault;
// the device stays and nothing is left for a rescue.
TEST_F(Rescue, WhenTheInstrumentGoesAwayTheRunEndsSavedWithEverySample)
{
    platform::ChildProcess instrument;
    ASSERT_NO_FATAL_FAILURE(StartKxSim(instrument, {"--units", "2", "--scan-ms", "10", "--signal", "ramp"}));
    platform::ProfileWriteInt("NETWORK", "RECV_TIMEOUT", 2000, folder.Ini());

    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    SetRuns(1, 0, 10, folder.Path("records"), "Faulted");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    CountHistory history;
    CDevice* device = Project()->Device(0);
    ASSERT_TRUE(WaitFor([&] {
        history.Add(device->GetSampleCount());
        return device->GetSampleCount() >= 300;
    }));

    ui.ExpectMessage("Device 1: (", platform::IDOK);
    ASSERT_TRUE(instrument.Signal(SIGKILL));
    const int64_t fault = platform::MonotonicMs();
    EXPECT_EQ(instrument.Wait(20000), 128 + SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 60000));
    Shot(MainWindow(), "rescue-instrument-gone");
    EXPECT_EQ(Project()->DeviceCount(), 1) << "the device stays in the project";
    EXPECT_NE(SysData().GetMessageText().find("Device 1: ("), std::string::npos) << "no Measure End over the error";
    const std::string saved = folder.Path("records/USER/" + SysData().m_strToday + "/Faulted.smf");
    ASSERT_TRUE(platform::FileExists(saved)) << "the recording was not saved";
    EXPECT_NE(ui.Asked().back().find(saved), std::string::npos) << ui.Asked().back();
    ExpectEverySampleUpTo(saved, history.SecondBefore(fault));
    StopProgram();
    EXPECT_TRUE(LeftOverRecordFiles().empty()) << "nothing is left for a rescue";
}

// What a child process of the tests below runs: the program records until
// it is killed, telling its sample count on its output; the instrument is
// one of its own (ramps) or the one the INI names.
class KilledChild : public RecordingRoad {
protected:
    void RecordUntilKilled(bool ownInstrument)
    {
        const char* ini = std::getenv("KX_E2E_CHILD_INI");
        ASSERT_NE(ini, nullptr);
        platform::SetIniFileOverride(ini);
        InProcessInstrument instrument;
        if (ownInstrument) {
            ASSERT_TRUE(instrument.Start(2, 10, ini));
        }
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened());
        EnableChannels(kChannels);
        SetRuns(1, 0, 10, platform::FileDir(ini) + "/records", "Killed");
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        CDevice* device = Project()->Device(0);
        WaitFor(
            [&] {
                static int64_t last = 0;
                if (platform::MonotonicMs() - last >= 50) {
                    last = platform::MonotonicMs();
                    std::printf("kx-child samples %lld\n", static_cast<long long>(device->GetSampleCount()));
                    std::fflush(stdout);
                }
                return false;
            },
            600000);
    }
};

TEST_F(KilledChild, DISABLED_RecordsUntilKilled)
{
    RecordUntilKilled(true);
}

TEST_F(KilledChild, DISABLED_RecordsFromTheInstrumentUntilKilled)
{
    RecordUntilKilled(false);
}

TEST_F(Rescue, ARecordingKilledWithItsProgramIsRescuedAtTheNextStart)
{
    CountHistory history;
    int64_t fault = 0;
    ASSERT_NO_FATAL_FAILURE(RecordInAChildUntilKilled("KilledChild.DISABLED_RecordsUntilKilled", history, fault));
    const std::string rescued = folder.Path("rescued.smf");
    RestartAndRescue(rescued);
    ExpectEverySampleUpTo(rescued, history.SecondBefore(fault));
}

// What a recording's analysis shows of device 0 of a measurement file: its
// records, and every sample's raw and converted values (through the
// channels of the file opened as an analysis opens them).
struct Opened {
    DEVICE_COMMON common;
    std::vector<AMP_INF> channels;
    std::vector<int32_t> recorded;
    std::vector<std::vector<int16_t>> raw;
    std::vector<std::vector<float>> volts;
    std::unique_ptr<CDevTW2200, void (*)(CDevTW2200*)> device{nullptr, [](CDevTW2200* d) { d->Destroy(); }};
};

void Open(const std::string& path, Opened& out)
{
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(path.c_str()), 1) << path << ": " << smf.GetErrorText();
    ASSERT_NE(smf.GetDeviceCommonInf(0, out.common), nullptr) << path;
    for (int c = 0; c < out.common.GetChannelRecordCount(); ++c) {
        AMP_INF inf;
        ASSERT_NE(smf.GetAmpInf(0, c, inf), nullptr) << path << " channel " << c + 1;
        out.channels.push_back(inf);
    }
    out.device.reset(new CDevTW2200());
    ASSERT_EQ(out.device->Open(smf, 0, nullptr, 0, 10000, 0, 0), 1) << path;
    const int n = out.device->GetDataChannelCount();
    for (int i = 0; i < n; ++i)
        out.recorded.push_back(out.device->GetDataChannel(i));
    std::vector<int16_t> raw(size_t(std::max(n, 1)));
    std::vector<float> volts(size_t(std::max(n, 1)));
    for (int64_t i = 0; i < out.device->GetSampleCount(); ++i) {
        if (out.device->Read(i, 1, raw.data(), 0) != 1)
            break;
        out.device->ReadPhysical(raw.data(), volts.data(), 0);
        out.raw.push_back(raw);
        out.volts.push_back(volts);
    }
}

TEST_F(Rescue, ARescuedRecordingKeepsItsChannelsSettingsAndShowsVolts)
{
    // The instrument's sines on its ±2 V range, as a user tries the program.
    platform::ChildProcess instrument;
    ASSERT_NO_FATAL_FAILURE(StartKxSim(instrument, {"--units", "2", "--scan-ms", "10"}));

    // A run of the same settings that ends as it should and is saved.
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    const std::string records = folder.Path("records");
    const std::string normal = RecordOneRun(2000000, 10, records, "Normal");
    ASSERT_FALSE(normal.empty());
    StopProgram();
    EXPECT_TRUE(LeftOverRecordFiles().empty()) << "a saved run leaves nothing behind";

    // The same settings, the program killed while it records.
    CountHistory history;
    int64_t fault = 0;
    ASSERT_NO_FATAL_FAILURE(
        RecordInAChildUntilKilled("KilledChild.DISABLED_RecordsFromTheInstrumentUntilKilled", history, fault));
    const std::string rescued = folder.Path("rescued.smf");
    ASSERT_NO_FATAL_FAILURE(RestartAndRescue(rescued, true));

    // What the user sees: the rescued recording in volts, as the normal one.
    CAnalyseDoc* doc = AnalysisDocument();
    ASSERT_NE(doc, nullptr);
    Settle(500);
    Shot(MainWindow(), "rescue-volts");
    std::vector<DISP_RANGE> shown;
    for (int c = 0; c < kChannels; ++c) {
        const DISP_RANGE* range = doc->TableRange(0, c);
        ASSERT_NE(range, nullptr) << "channel " << c + 1;
        EXPECT_EQ(range->unit, "V") << "channel " << c + 1;
        shown.push_back(*range);
    }
    if (doc->IsModified())
        ui.ExpectMessage("rescued.smf", platform::IDNO);
    ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
    CAnalyseDoc* normalDoc = OpenStoredData(normal);
    ASSERT_NE(normalDoc, nullptr);
    for (int c = 0; c < kChannels; ++c) {
        const DISP_RANGE* range = normalDoc->TableRange(0, c);
        ASSERT_NE(range, nullptr) << "channel " << c + 1;
        EXPECT_EQ(shown[size_t(c)].unit, range->unit) << "channel " << c + 1;
        EXPECT_EQ(shown[size_t(c)].upper, range->upper) << "channel " << c + 1;
        EXPECT_EQ(shown[size_t(c)].lower, range->lower) << "channel " << c + 1;
        EXPECT_EQ(shown[size_t(c)].color, range->color) << "channel " << c + 1;
    }
    Settle(200);
    Shot(MainWindow(), "rescue-normal-for-comparison");

    // The files: every channel record as the normal save has it, field for
    // field; the device's identity and settings; the values in volts.
    Opened a, b;
    ASSERT_NO_FATAL_FAILURE(Open(normal, a));
    ASSERT_NO_FATAL_FAILURE(Open(rescued, b));
    ASSERT_EQ(b.channels.size(), a.channels.size());
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (size_t off = 0; off < AMP_INF::size(); ++off)
            if (a.channels[c].U8(off) != b.channels[c].U8(off)) {
                ADD_FAILURE() << "channel " << c + 1 << ": AMP_INF byte " << off << " is "
                              << int(b.channels[c].U8(off)) << ", the normal save has " << int(a.channels[c].U8(off));
                break;
            }
    EXPECT_EQ(b.common.GetDeviceCode(), a.common.GetDeviceCode());
    EXPECT_EQ(b.common.GetDeviceType(), a.common.GetDeviceType());
    EXPECT_EQ(b.common.GetSerialNo(), a.common.GetSerialNo());
    EXPECT_EQ(b.common.GetComment(), a.common.GetComment());
    EXPECT_EQ(b.common.GetInterfaceType(), a.common.GetInterfaceType());
    EXPECT_EQ(b.common.GetDataType(), a.common.GetDataType());
    EXPECT_EQ(b.common.GetRecordedChannels(), a.common.GetRecordedChannels());
    EXPECT_EQ(b.common.GetSamplingPeriod(), a.common.GetSamplingPeriod());
    EXPECT_EQ(b.common.GetHeaderSamplingRate(), a.common.GetHeaderSamplingRate());
    EXPECT_EQ(b.common.GetTriggerAddr(), a.common.GetTriggerAddr());
    ASSERT_EQ(b.recorded, a.recorded);
    ASSERT_GE(b.volts.size(), 300u);
    for (size_t col = 0; col < b.recorded.size(); ++col) {
        const int ch = b.recorded[col];
        float peak = 0.0f;
        for (size_t i = 0; i < b.volts.size(); ++i) {
            const float v = b.volts[i][col];
            ASSERT_EQ(v, float(a.device->Calc(ch, b.raw[i][col], nullptr)))
                << "channel " << ch << " sample " << i << ": not the normal save's conversion";
            ASSERT_LE(std::abs(v), 2.0f) << "channel " << ch << " sample " << i;
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.5f) << "channel " << ch << ": the sine in volts, not a flat line";
    }
}

} // namespace
