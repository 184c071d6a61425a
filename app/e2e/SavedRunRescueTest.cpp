// What the next start offers to rescue after the program was killed, on the
// simulated instrument of each family: a run whose recording was saved at
// its end leaves nothing behind, so nothing of it is offered (nor written a
// second time); a run killed while it recorded is offered alone. The rescue's
// Save As opens where the project's recordings go (its recording folder with
// the sub-folder and the day folder), never in the program's working folder.
//
// The program runs in a child process (this test program running a disabled
// test), killed with SIGKILL as a crash ends it; the instrument stays in
// this process, so that the next start connects to it again.

#include "RecordingRoad.h"

#include "app/shell/MessageLine.h"
#include "framework/MeasureFile.h"
#include "framework/Settings.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kScanMs = 100;
constexpr int kChannels = 10;

// What the child does, by its environment: records one run of a second
// that is saved (KX_E2E_CHILD_SAVED=1), then, with KX_E2E_CHILD_UNSAVED=1,
// one more that it never ends. It tells each step on its output and waits
// to be killed.
class RescueChild : public RecordingRoad {
protected:
    static bool Env(const char* name) { return std::getenv(name) && std::string(std::getenv(name)) == "1"; }
    static void Tell(const std::string& line)
    {
        std::printf("kx-child %s\n", line.c_str());
        std::fflush(stdout);
    }
};

TEST_F(RescueChild, DISABLED_RecordsAndIsKilled)
{
    const char* ini = std::getenv("KX_E2E_CHILD_INI");
    ASSERT_NE(ini, nullptr);
    platform::SetIniFileOverride(ini);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    // The user's project, kept where the program opens it at the next start,
    // records into the test's folder.
    const std::string records = platform::FileDir(ini) + "/records";
    SetRuns(1, 1000000, kScanMs, records, "Saved");
    // Never saved: the user names it Measure.smp in the work folder.
    ui.ExpectFile(platform::JoinPath(GetWorkDir(), "Measure.smp"));
    ASSERT_TRUE(ChooseMenu("Measure", "Save project(S)"));
    ASSERT_TRUE(platform::FileExists(platform::JoinPath(GetWorkDir(), "Measure.smp")));
    if (Env("KX_E2E_CHILD_SAVED")) {
        ASSERT_FALSE(RecordOneRun(1000000, kScanMs, records, "Saved").empty());
        Tell("saved");
    }
    if (Env("KX_E2E_CHILD_UNSAVED")) {
        SetRuns(1, 0, kScanMs, records, "Unsaved");
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        CDevice* device = Project()->Device(0);
        WaitFor(
            [&] {
                static int64_t told = -1;
                if (device->GetSampleCount() != told) {
                    told = device->GetSampleCount();
                    Tell("samples " + std::to_string(told));
                }
                return false;
            },
            600000);
    }
    WaitFor([] { return false; }, 600000);
}

class SavedRunRescue : public RecordingRoad, public ::testing::WithParamInterface<bool> {
protected:
    bool Tw2200() const { return GetParam(); }
    std::string Records() const { return folder.Path("records"); }
    std::string DayFolder() const { return Records() + "/USER/" + SysData().m_strToday; }

    void SetUp() override
    {
        m_instrument = std::make_unique<InProcessInstrument>(Tw2200() ? kxsim::SimDialect::Tw2200()
                                                                      : kxsim::SimDialect::Tw8400());
        ASSERT_TRUE(m_instrument->Start(1, kScanMs, folder.Ini()));
    }

    // The program records in a child process as the environment says, and
    // is killed once it has saved its run (saved) or recorded 20 samples of
    // the one it does not end (unsaved).
    void RecordInAChildThenKill(bool saved, bool unsaved)
    {
        platform::ChildProcess child;
        std::string error;
        const std::vector<std::string> args = {"--gtest_also_run_disabled_tests",
                                               "--gtest_filter=RescueChild.DISABLED_RecordsAndIsKilled"};
        ASSERT_TRUE(child.Start(platform::ExecutablePath(), args,
                                {{"KX_E2E_CHILD_INI", folder.Ini()},
                                 {"KX_E2E_CHILD_SAVED", saved ? "1" : "0"},
                                 {"KX_E2E_CHILD_UNSAVED", unsaved ? "1" : "0"},
                                 {"QT_QPA_PLATFORM", "offscreen"}},
                                &error))
            << error;
        std::string line;
        std::string said;
        bool done = false;
        while (!done && child.ReadLine(line, 120000)) {
            said += line + "\n";
            if (line == "kx-child saved")
                done = !unsaved;
            else if (line.rfind("kx-child samples ", 0) == 0)
                done = std::stoll(line.substr(17)) >= 20;
        }
        ASSERT_TRUE(done) << "the child did not get there; it said:\n" << said;
        ASSERT_TRUE(child.Signal(SIGKILL));
        EXPECT_EQ(child.Wait(20000), 128 + SIGKILL);
    }

    // The samples of the recording's device, as its file says.
    static int64_t SampleCount(const std::string& smf)
    {
        CMeasureFile file;
        DEVICE_COMMON head;
        if (file.Open(smf.c_str()) != 1 || !file.GetDeviceCommonInf(0, head)) {
            ADD_FAILURE() << smf << ": " << file.GetErrorText();
            return -1;
        }
        return head.GetSampleCount();
    }

    std::unique_ptr<InProcessInstrument> m_instrument;
};

// Saved, then killed: the next start asks nothing, and the work folder holds
// no record file of the run.
TEST_P(SavedRunRescue, ASavedRunIsNeverOfferedForARescue)
{
    ASSERT_NO_FATAL_FAILURE(RecordInAChildThenKill(true, false));
    SysData().UpdateClockTexts();
    ASSERT_TRUE(platform::FileExists(DayFolder() + "/Saved.smf"));
    EXPECT_EQ(LeftOverRecordFiles(), std::vector<std::string>{}) << "a saved run's record files stay behind";
    EXPECT_EQ(CMeasureFile().CheckDeviceTempFile(nullptr, nullptr), 0);
    // (The scripted user is asked nothing: a rescue offer would fail the test.)
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    Shot(MainWindow(), std::string("rescue-none-after-save") + (Tw2200() ? "_tw2200" : "_tw8400"));
    EXPECT_EQ(ui.Asked(), std::vector<std::string>{});
    std::vector<std::string> recordings;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Records()))
        if (e.path().extension() == ".smf")
            recordings.push_back(e.path().filename().string());
    EXPECT_EQ(recordings, std::vector<std::string>{"Saved.smf"}) << "no duplicate of the saved run";
}

// Saved, then a run killed while it records: the next start offers that run
// alone, and its Save As opens in the project's recording folder.
TEST_P(SavedRunRescue, OnlyTheRunThatWasNeverSavedIsOffered)
{
    ASSERT_NO_FATAL_FAILURE(RecordInAChildThenKill(true, true));
    SysData().UpdateClockTexts();
    const int64_t saved = SampleCount(DayFolder() + "/Saved.smf");
    ASSERT_EQ(saved, 1000 / kScanMs + 1);
    const std::vector<std::string> left = LeftOverRecordFiles();
    ASSERT_EQ(left.size(), 2u) << "the unsaved run's record file and its settings";

    const std::string rescued = DayFolder() + "/Rescued.smf";
    ui.ExpectMessage("The measuring data not preserved remains.\nDo you preserve it?", platform::IDYES,
                     platform::MB_YESNO);
    ui.ExpectFile(rescued);
    ui.ExpectMessage("Does preserved measuring file open?", platform::IDNO);
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(ui.Remaining(), 0u);
    ASSERT_FALSE(ui.FileStarts().empty());
    EXPECT_EQ(ui.FileStarts().back(), DayFolder()) << "where the project's recordings go";
    const int64_t samples = SampleCount(rescued);
    EXPECT_GE(samples, 20) << "the killed run, not the saved one";
    EXPECT_NE(samples, saved);
}

// Nothing was ever saved (no folder remembered for recordings): the rescue's
// Save As opens in the project's recording folder all the same, made for it,
// and the rescued recording is written where the user saved it.
TEST_P(SavedRunRescue, TheRescuesSaveAsOpensWhereTheProjectsRecordingsGo)
{
    ASSERT_NO_FATAL_FAILURE(RecordInAChildThenKill(false, true));
    SysData().UpdateClockTexts();
    EXPECT_EQ(GetDataDir(), "") << "no recording was saved before";
    const std::string rescued = DayFolder() + "/Rescued.smf";
    ui.ExpectMessage("The measuring data not preserved remains.\nDo you preserve it?", platform::IDYES,
                     platform::MB_YESNO);
    ui.ExpectFile(rescued);
    ui.ExpectMessage("Does preserved measuring file open?", platform::IDNO);
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(ui.Remaining(), 0u);
    ASSERT_FALSE(ui.FileStarts().empty());
    EXPECT_EQ(ui.FileStarts().back(), DayFolder()) << "the Save As opened elsewhere";
    EXPECT_TRUE(platform::IsDirectory(DayFolder()));
    EXPECT_GE(SampleCount(rescued), 20);
}

INSTANTIATE_TEST_SUITE_P(Families, SavedRunRescue, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TW2200" : "TW8400");
                         });

} // namespace
