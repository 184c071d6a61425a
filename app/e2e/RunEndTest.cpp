// How a run ends, in the program as a user starts it, recording from the
// simulated instrument: a run that lost scans to the instrument's buffer is
// saved as any run and says how many; a recording made after monitoring
// starts, in its file, its analysis window and its CSV export, with its
// first recorded sample; after scans were lost the live sheets go on
// showing each sample at its time.

#include "RecordingRoad.h"

#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/export/ConvCsvDlg.h"
#include "app/shell/MessageLine.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/MeasureFile.h"
#include "platform/core/Paths.h"
#include "testing/records/SavedRows.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

class RunEnd : public RecordingRoad {
protected:
    // Starts the recording, then answers its data reads late for a while:
    // the instrument, keeping a few scans only, loses the rest.
    void StartAndLoseScans()
    {
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000));
        Settle(800);
        instrument.sim.SetAnswerDelay("RRB", 150000);
        Settle(600);
        instrument.sim.SetAnswerDelay("RRB", 0);
    }
    void StartWithInstrument(int scanMs)
    {
        ASSERT_TRUE(instrument.Start(1, scanMs, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(2);
    }
    std::string SavedIn(const std::string& dir, const std::string& extension)
    {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == extension)
                return it->path().string();
        return {};
    }
    InProcessInstrument instrument;
    const std::string records = folder.Path("records");
};

// Hundredths of a second into the day of a calendar time.
int64_t Hundredths(const DEVICE_TIME& t)
{
    return (int64_t(t.hour) * 3600 + t.minute * 60 + t.second) * 100 + t.microsecond / 10000;
}

std::string ClockText(int64_t hundredths)
{
    const int64_t s = hundredths / 100;
    return std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) + ":" + std::to_string(s % 60);
}

TEST_F(RunEnd, ARunThatLostScansIsSavedAndSaysHowMany)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInstrument(10));
    // The instrument keeps only a few scans for the PC; a stretch of slow
    // answers in mid-run makes it drop the oldest.
    instrument.sim.SetScanBacklog(3);
    SetRuns(1, 3000000, 10, records, "Lost");
    ui.ExpectMessage("scans were lost while recording", platform::IDOK);
    ASSERT_NO_FATAL_FAILURE(StartAndLoseScans());
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 60000))
        << SysData().GetMessageText();
    Settle(200);
    Shot(MainWindow(), "run-lost-scans");

    CMeasureDoc* doc = Project();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->DeviceCount(), 1) << "the device stays in the project";
    CDevice* device = doc->Device(0);
    ASSERT_NE(device, nullptr);
    const int64_t lost = device->GetLostScanCount();
    EXPECT_GT(lost, 0);
    const std::vector<std::string>& asked = ui.Asked();
    ASSERT_FALSE(asked.empty());
    const std::string& box = asked.back();
    EXPECT_NE(box.find("Device 1: " + std::to_string(lost) + " scans were lost"), std::string::npos) << box;
    const std::string smf = SavedIn(records, ".smf");
    ASSERT_FALSE(smf.empty()) << "saved as any run";
    EXPECT_TRUE(platform::FileExists(smf.substr(0, smf.size() - 4) + ".sdf"));
    EXPECT_NE(box.find(smf), std::string::npos) << "says where the recording is: " << box;
    EXPECT_NE(box.find("Dev00_"), std::string::npos) << "and where the gaps are listed: " << box;
    EXPECT_EQ(Frame().GetMessageLine()->GetText(), "Measure End: device 1 lost " + std::to_string(lost) + " scans");

    // What was saved holds every sample received, in order, with the gap.
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(smf, &channels);
    ASSERT_GT(samples.size(), 100u);
    const int64_t first = int64_t(samples.front()[0]) - RampStart(channels[0]);
    const int64_t last = int64_t(samples.back()[0]) - RampStart(channels[0]);
    EXPECT_EQ(last - first + 1, int64_t(samples.size()) + lost) << "the samples and the lost scans span the run";
    StopProgram();
    EXPECT_TRUE(LeftOverRecordFiles().empty()) << "nothing is left for a rescue";
}

// The scan a live value of channel ch stands for: the ramp's raw value whose
// conversion it is, less the ramp's start; -1 when none is.
int64_t ScanOfValue(CDevice& device, int ch, double value)
{
    for (int32_t raw = RampStart(ch); raw < RampStart(ch) + 30000; ++raw)
        if (device.GetAmpPtr(ch)->Calc(raw) == value)
            return raw - RampStart(ch);
    return -1;
}

// After scans were lost the live sheets go on placing every sample at its
// time: the newest position of the window is the newest scan (not one
// shifted back by the scans lost), and after Stop the window ends on the
// last sample recorded.
TEST_F(RunEnd, AfterLostScansTheLiveSheetsShowEachSampleAtItsTime)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInstrument(10));
    instrument.sim.SetScanBacklog(3);
    SetRuns(1, 0, 10, records, "Gap");
    ASSERT_NO_FATAL_FAILURE(StartAndLoseScans());
    CMeasureDoc* doc = Project();
    CDevice* device = doc->Device(0);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(WaitFor([&] { return device->GetLostScanCount() > 0; }, 10000));
    const int ch = 1;
    const MeasureSlot* slot = doc->Slot(0);
    auto window = [&] { return slot->readBuffers ? slot->readBuffers->Channel(ch) : nullptr; };
    const int64_t lostAt = device->GetSampleCount();
    ASSERT_TRUE(WaitFor([&] { return window() && window()->End() > lostAt + 50; }, 20000));
    Shot(MainWindow(), "gap-live");

    // While the run goes on: position p of the window holds the first
    // sample's scan plus p, and the newest position is close to the
    // instrument's newest scan (the instrument keeps only three scans for
    // the PC, and the window follows within a tick), not as far behind as
    // the scans lost.
    const int64_t taken = instrument.sim.ScansTaken();
    const ChannelReadBuffer* live = window();
    ASSERT_EQ(live->First(), 0);
    const int64_t firstScan = ScanOfValue(*device, ch, live->Value(0));
    ASSERT_GE(firstScan, 0);
    const int64_t newest = live->End() - 1;
    EXPECT_EQ(ScanOfValue(*device, ch, live->Value(live->Count() - 1)), firstScan + newest);
    const int64_t lost = device->GetLostScanCount();
    ASSERT_GT(lost, 20) << "the gap is too short to tell";
    EXPECT_LT(taken - 1 - (firstScan + newest), lost) << "the newest position shows a scan from before the gap";

    ui.ExpectMessage("scans were lost while recording", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 60000))
        << SysData().GetMessageText();
    Settle(300);
    Shot(MainWindow(), "gap-stopped");

    // After Stop the window ends on the last sample recorded, at its time.
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(SavedIn(records, ".smf"), &channels);
    ASSERT_FALSE(samples.empty());
    ASSERT_EQ(channels.front(), ch);
    const int64_t first = int64_t(samples.front()[0]) - RampStart(ch);
    const int64_t last = int64_t(samples.back()[0]) - RampStart(ch);
    const ChannelReadBuffer* ended = window();
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(first, firstScan);
    EXPECT_EQ(ended->End(), last - first + 1) << "the positions span the samples and the scans lost";
    EXPECT_EQ(ended->Value(ended->Count() - 1), device->GetAmpPtr(ch)->Calc(samples.back()[0]))
        << "the live value after Stop is the last one recorded";
    StopProgram();
}

TEST_F(RunEnd, ARecordingMadeAfterMonitoringStartsWithItsFirstSample)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInstrument(100));
    ASSERT_TRUE(ChooseMenu("Measure", "Monitor"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_MONITOR; }, 10000));
    Settle(2500);
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 10000));
    Settle(1200);
    const std::string smf = RecordOneRun(2000000, 100, records, "Start");
    ASSERT_FALSE(smf.empty());

    std::vector<testing_support::SavedRow> rows;
    std::string error;
    ASSERT_TRUE(testing_support::ReadSavedRows(smf, rows, nullptr, &error)) << error;
    ASSERT_GT(rows.size(), 10u);
    const int64_t firstSample = rows.front().time;

    // The file's header.
    CMeasureFile file;
    ASSERT_EQ(file.Open(smf.c_str()), 1);
    DEVICE_COMMON common;
    ASSERT_NE(file.GetDeviceCommonInf(0, common), nullptr);
    EXPECT_EQ(Hundredths(common.GetRecStartTime()), firstSample)
        << "the file starts with its first sample, not with the monitoring before it";
    EXPECT_EQ(Hundredths(common.GetRecEndTime()), rows.back().time);

    // The analysis window and the CSV header say the same.
    ui.ExpectFile(smf);
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return !MenuBarHas("Measure"); }));
    EXPECT_EQ(Hundredths(AnalysisDocument()->GetRecStartTime(0)), firstSample);
    const std::string csv = workDir + "/Start.CSV";
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConvCsvDlg&>(d);
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, workDir + "/Start");
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
            dlg.SetCheck(CConvCsvDlg::IDC_HEADER, 1);
            dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
            dlg.PressEscape();
        },
        "Conversion");
    ui.ExpectMessage("CSV file is created.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    std::ifstream in(csv, std::ios::binary);
    std::string line;
    std::string time;
    while (std::getline(in, line))
        if (line.rfind("Time", 0) == 0 && line.size() > 5 && line[4] != '(') {
            time = line.substr(5);
            break;
        }
    while (!time.empty() && (time.back() == '\r' || time.back() == ','))
        time.pop_back();
    EXPECT_EQ(time, ClockText(firstSample)) << csv;
}

} // namespace
