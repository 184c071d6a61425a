// A stop signal (the session ending, Ctrl+C in the program's terminal) while
// the PC records does not cut the recording: the program refuses to close as
// it does at its close button, the run goes on to its end and is saved whole,
// and a signal after that ends the program in order.

#include "RecordingRoad.h"

#include "app/shell/MainFrame.h"
#include "app/shell/MessageLine.h"

#include <QTimer>

#include <csignal>
#include <filesystem>

namespace {

constexpr int kChannels = 10;
constexpr int64_t kRunTimeUs = 1000000;
constexpr int kIntervalMs = 10;

TEST_F(RecordingRoad, AStopSignalDuringARecordingLeavesTheRunWholeAndSaved)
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

    ui.ExpectMessage("Stop recording", platform::IDOK, platform::MB_OK);
    ui.ExpectMessage("Save changes to Measure1?", platform::IDNO, platform::MB_YESNOCANCEL);
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    bool recordingWentOn = false;
    QTimer afterTheRun;
    QObject::connect(&afterTheRun, &QTimer::timeout, [&] {
        if (ui.Remaining() == 1 && SysData().m_nRunState == RUNSTATE_PC_RECORD)
            recordingWentOn = true;
        if (ui.Remaining() != 1 || SysData().m_nRunState != RUNSTATE_IDLE ||
            Frame().GetMessageLine()->GetText() != "Measure End")
            return;
        afterTheRun.stop();
        std::raise(SIGTERM);
    });
    afterTheRun.start(10);
    EXPECT_EQ(RunMessageLoop(60000), 0);
    EXPECT_TRUE(recordingWentOn) << "the refused stop left the run recording";

    const std::string day = records + "/USER/" + SysData().m_strToday;
    std::vector<std::string> saved;
    for (const auto& e : std::filesystem::directory_iterator(day))
        if (e.path().extension() == ".smf")
            saved.push_back(e.path().string());
    ASSERT_EQ(saved.size(), 1u);
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(saved[0], &channels);
    EXPECT_EQ(samples.size(), size_t(kRunTimeUs / (kIntervalMs * 1000) + 1));
    ExpectUnbrokenRamps(samples, channels, saved[0]);

    StopProgram();
    EXPECT_TRUE(LeftOverRecordFiles().empty()) << LeftOverRecordFiles().front();
}

} // namespace
