// A recording that ends by a fault is not lost: when the instrument goes
// away the run ends unsaved, and when the program itself is killed its
// record file stays; either way the next start offers the rescue, and the
// rescued file holds every sample up to the last second before the fault.

#include "RecordingRoad.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/shell/ShellIds.h"
#include "framework/Device.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"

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
    // Starts the program again and answers the rescue offer: saved to path,
    // and opened for analysis when open.
    void RestartAndRescue(const std::string& path, bool open = false)
    {
        ASSERT_EQ(LeftOverRecordFiles().size(), 1u) << "the recording's file stays for the rescue";
        ui.ExpectMessage("The measuring data not preserved remains.\nDo you preserve it?", platform::IDYES,
                         platform::MB_YESNO);
        ui.ExpectFile(path);
        ui.ExpectMessage("Does preserved measuring file open?", open ? platform::IDYES : platform::IDNO);
        ASSERT_TRUE(StartProgram());
        EXPECT_TRUE(LeftOverRecordFiles().empty()) << "the rescued file is gone from the work folder";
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
        EXPECT_LT(ExpectUnbrokenRamps(samples, channels, path), 100) << "from about the run's first scan on";
        EXPECT_GE(int64_t(samples.size()), atLeast) << "every sample of the last second before the fault";
        EXPECT_GT(atLeast, 100) << "the recording ran long enough to tell";
    }
};

TEST_F(Rescue, WhenTheInstrumentGoesAwayTheRunEndsUnsavedAndTheNextStartRescuesIt)
{
    platform::ChildProcess instrument;
    std::string error;
    ASSERT_TRUE(instrument.Start(KX_SIM_PROGRAM,
                                 {"--units", "2", "--scan-ms", "10", "--signal", "ramp", "--ini", folder.Ini()}, {},
                                 &error))
        << error;
    std::string line;
    while (instrument.ReadLine(line, 20000) && line.rfind("kx-sim ready", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("kx-sim ready", 0), 0u) << line;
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
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000));
    Shot(MainWindow(), "rescue-instrument-gone");
    EXPECT_EQ(Project()->DeviceCount(), 0) << "the device that failed left the window";
    EXPECT_NE(SysData().GetMessageText().find("Device 1: ("), std::string::npos) << "no Measure End over the error";
    EXPECT_FALSE(platform::FileExists(folder.Path("records/USER/" + SysData().m_strToday + "/Faulted.smf")))
        << "nothing was saved";
    StopProgram();

    const std::string rescued = folder.Path("rescued.smf");
    RestartAndRescue(rescued, true);
    ExpectEverySampleUpTo(rescued, history.SecondBefore(fault));
}

// Run as a child process by the test below: records until it is killed,
// telling its sample count on its output.
TEST_F(RecordingRoad, DISABLED_RecordsUntilKilled)
{
    const char* ini = std::getenv("KX_E2E_CHILD_INI");
    ASSERT_NE(ini, nullptr);
    platform::SetIniFileOverride(ini);
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(2, 10, ini));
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

TEST_F(Rescue, ARecordingKilledWithItsProgramIsRescuedAtTheNextStart)
{
    platform::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start(platform::ExecutablePath(),
                            {"--gtest_also_run_disabled_tests", "--gtest_filter=RecordingRoad.DISABLED_RecordsUntilKilled"},
                            {{"KX_E2E_CHILD_INI", folder.Ini()}, {"QT_QPA_PLATFORM", "offscreen"}}, &error))
        << error;
    CountHistory history;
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
    const int64_t fault = platform::MonotonicMs();
    EXPECT_EQ(child.Wait(20000), 128 + SIGKILL);

    const std::string rescued = folder.Path("rescued.smf");
    RestartAndRescue(rescued);
    ExpectEverySampleUpTo(rescued, history.SecondBefore(fault));
}

} // namespace
