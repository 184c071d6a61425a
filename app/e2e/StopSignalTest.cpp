// A stop signal (the session ending, a service manager stopping the program)
// while the PC records ends the program in order without asking anyone: the
// run is stopped and its recording saved with every sample it holds, the
// devices are closed, and the project's unsaved settings are kept where the
// next start opens them.

#include "RecordingRoad.h"

#include "platform/core/Paths.h"

#include <QTimer>

#include <csignal>
#include <filesystem>

namespace {

constexpr int kChannels = 10;
constexpr int64_t kRunTimeUs = 60000000; // far longer than the test waits
constexpr int kIntervalMs = 10;

TEST_F(RecordingRoad, AStopSignalDuringARecordingEndsTheProgramWithTheRecordingSaved)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(1, kIntervalMs, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    const std::string records = folder.Path("records");
    SetRuns(1, kRunTimeUs, kIntervalMs, records, "Signal");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
        << SysData().GetMessageText();
    // Some samples recorded first; no scripted answer: nobody is asked.
    ASSERT_TRUE(WaitFor([&] { return Project()->Device(0)->GetSampleCount() > 20; }, 20000));
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(RunMessageLoop(60000), 0);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);

    const std::string day = records + "/USER/" + SysData().m_strToday;
    std::vector<std::string> saved;
    for (const auto& e : std::filesystem::directory_iterator(day))
        if (e.path().extension() == ".smf")
            saved.push_back(e.path().string());
    ASSERT_EQ(saved.size(), 1u);
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(saved[0], &channels);
    EXPECT_GT(samples.size(), 10u) << "the samples recorded until the signal";
    EXPECT_LT(samples.size(), size_t(kRunTimeUs / (kIntervalMs * 1000))) << "the run was stopped";
    ExpectUnbrokenRamps(samples, channels, saved[0]);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(saved[0]).replace_extension(".sdf")));
    EXPECT_TRUE(LeftOverRecordFiles().empty()) << LeftOverRecordFiles().front();
    // The project, changed by the run's settings, is where the next start opens it.
    EXPECT_TRUE(platform::FileExists(platform::JoinPath(workDir, "Measure.smp")));

    StopProgram();
}

} // namespace
