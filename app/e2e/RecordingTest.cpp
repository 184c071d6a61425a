// The program's main road: an acquisition window records from the TW8400
// plug-in and the simulated instrument, run after run, and what it saved is
// the instrument's signal, sample for sample.

#include "RecordingRoad.h"

#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/MeasureStsDlg.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/shell/MessageLine.h"
#include "app/shell/ProjectArchive.h"
#include "app/shell/TreeData.h"
#include "platform/core/Paths.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <filesystem>

namespace {

std::string Listing(const std::string& dir)
{
    std::string out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        out += it->path().string() + "; ";
    return out;
}

constexpr int kUnits = 2;
constexpr int kChannels = kUnits * 10;
constexpr int64_t kRunTimeUs = 2000000;
constexpr int kIntervalMs = 10;
constexpr size_t kSamplesPerRun = kRunTimeUs / (kIntervalMs * 1000) + 1;

// Node kinds and names of a tree, depth first.
std::vector<std::string> Outline(const CTreeData* root)
{
    std::vector<std::string> out;
    std::vector<const CTreeData*> stack{root};
    while (!stack.empty()) {
        const CTreeData* n = stack.back();
        stack.pop_back();
        out.push_back(std::to_string(n->Kind()) + " " + n->Name());
        std::vector<const CTreeData*> children;
        for (const CTreeData* c = n->FirstChild(); c; c = c->Next())
            children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

TEST_F(RecordingRoad, ASeriesOfThreeRunsIsSavedSampleForSample)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(kUnits, kIntervalMs, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    // The window's menus fit the TW8400: no trigger settings of their own
    // (its trigger is set with the case), no memory conversion, no FFT.
    const std::vector<std::string> condition = MenuItems("Condition Settings(S)");
    EXPECT_EQ(std::count(condition.begin(), condition.end(), "Trigger settings(T)"), 0);
    EXPECT_EQ(std::count(condition.begin(), condition.end(), "Case setting(A)"), 1);
    const std::vector<std::string> transition = MenuItems("Data transition(D)");
    EXPECT_EQ(std::count(transition.begin(), transition.end(), "Memory conversion(M)"), 0);
    const std::vector<std::string> display = MenuItems("Display/analyse settings(A)");
    EXPECT_EQ(std::count(display.begin(), display.end(), "FFT settings(F)"), 0);
    const std::string records = folder.Path("records");
    SetRuns(3, kRunTimeUs, kIntervalMs, records, "Series");

    auto runSeries = [&](const std::string& name) {
        std::vector<int> states;
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        const bool shot = [&] {
            return WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000);
        }();
        states.push_back(RUNSTATE_IDLE);
        ASSERT_TRUE(shot) << "message: " << SysData().GetMessageText();
        if (name == "first series") {
            ASSERT_TRUE(WaitFor([&] { return Project()->Frame()->StatusDialog() != nullptr; }));
            CMeasureStsDlg* status = Project()->Frame()->StatusDialog();
            EXPECT_TRUE(status->IsShown());
            EXPECT_EQ(status->StatusText(), "No1 : Recording : 1th");
            Shot(MainWindow(), "recording-running");
            Shot(status->Widget(), "recording-status");
        }
        ASSERT_TRUE(WatchRunStates(
            [&] {
                return SysData().m_nRunState == RUNSTATE_IDLE && SysData().m_nRepeatLeft == 0 &&
                       Frame().GetMessageLine()->GetText() == "Measure End";
            },
            states, 60000))
            << "message: " << SysData().GetMessageText();
        const std::vector<int> expected{0, 4, 5, 0, 4, 5, 0, 4, 5, 0};
        EXPECT_EQ(states, expected) << name;
    };
    runSeries("first series");
    Shot(MainWindow(), "recording-series-ended");

    const std::string day = records + "/USER/" + SysData().m_strToday;
    std::vector<std::filesystem::file_time_type> written;
    for (int run = 1; run <= 3; ++run) {
        const std::string smf = day + "/Series00" + std::to_string(run) + ".smf";
        ASSERT_TRUE(platform::FileExists(smf)) << smf << " among " << Listing(records);
        std::vector<int32_t> channels;
        const std::vector<SavedSample> samples = ReadSavedSamples(smf, &channels);
        ASSERT_EQ(channels.size(), size_t(kChannels)) << smf;
        for (int c = 0; c < kChannels; ++c)
            EXPECT_EQ(channels[size_t(c)], c + 1);
        EXPECT_EQ(samples.size(), kSamplesPerRun) << smf;
        // Each run starts measuring anew: it begins with one of its first scans.
        EXPECT_LT(ExpectUnbrokenRamps(samples, channels, smf), kFirstScans) << smf;
        written.push_back(std::filesystem::last_write_time(smf));

        // The settings file beside it holds the window's tree.
        const std::string sdf = day + "/Series00" + std::to_string(run) + ".sdf";
        std::unique_ptr<CTreeData> tree(CProjectArchive::ReadTreeFile(sdf, nullptr, nullptr, nullptr, 0));
        ASSERT_NE(tree, nullptr) << sdf;
        EXPECT_EQ(Outline(tree.get()), Outline(Project()->Root())) << sdf;
    }

    // Opening a recording starts where the newest one went.
    const std::string newest = day + "/Series003.smf";
    CAnalyseDoc* opened = OpenStoredData(newest);
    ASSERT_NE(opened, nullptr);
    ASSERT_FALSE(ui.FileStarts().empty());
    std::string start = ui.FileStarts().back();
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    EXPECT_EQ(start, day);
    // Its window is closed with its close button before the next series.
    auto* area = MainWindow()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->activeSubWindow(), nullptr);
    // Opened and looked at: it closes without asking to save.
    area->activeSubWindow()->close();
    ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() == nullptr; }));

    // A second series asks once before it writes over the first one's files.
    ui.ExpectMessage("Series001.smf \n File already exists. Overwrite?", platform::IDYES, platform::MB_YESNO);
    runSeries("second series");
    for (int run = 1; run <= 3; ++run) {
        std::vector<int32_t> channels;
        const std::string smf = day + "/Series00" + std::to_string(run) + ".smf";
        const std::vector<SavedSample> samples = ReadSavedSamples(smf, &channels);
        EXPECT_EQ(samples.size(), kSamplesPerRun);
        EXPECT_LT(ExpectUnbrokenRamps(samples, channels, smf), kFirstScans) << smf;
        EXPECT_GT(std::filesystem::last_write_time(smf), written[size_t(run - 1)]) << "written anew";
    }

    StopProgram();
    EXPECT_TRUE(LeftOverRecordFiles().empty()) << LeftOverRecordFiles().front();
}

} // namespace
