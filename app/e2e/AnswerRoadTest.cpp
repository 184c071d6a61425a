// Recordings in the program, from the Measure menu, of a simulated
// instrument whose answers could be taken for another scan or another
// question: "no data" sent in the full form of a scan's answer, a line feed
// after every answer, an answer held past the program's wait, each on the
// last unit (the TW2200's one unit). The saved recording holds every scan
// once, each sample at its scan's time over the whole run, and the end of
// the run tells of no loss. Answers that cannot be used (cut short, of the
// other form) are named by the end of the run with what they cost.

#include "RecordingRoad.h"

#include "TW2200/Dev2200.h"
#include "TW8400/DataList.h"
#include "TW8400/FileTW2200.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/MeasureStsDlg.h"
#include "app/shell/MessageLine.h"
#include "framework/Device.h"
#include "framework/MeasureFile.h"
#include "platform/core/Profile.h"

#include <QApplication>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// One saved sample: its time in the family's ticks and its values.
struct Row {
    int64_t ticks = 0;
    SavedSample values;
};

// The samples of device 0 of a saved recording as the family's own reader
// reads them, with the channel of each column.
bool ReadRows(const std::string& smf, bool tw2200, std::vector<Row>& rows, std::vector<int32_t>& channels)
{
    CMeasureFile file;
    if (file.Open(smf.c_str()) != 1)
        return false;
    CDevTW2200* device = tw2200 ? static_cast<CDevTW2200*>(new CDev2200()) : new CDevTW2200();
    const CInstrumentModel& model = tw2200 ? CInstrumentModel::TW2200() : CInstrumentModel::TW8400();
    const bool opened = device->Open(file, 0, nullptr, 0, 100000, 0, 0) == 1;
    if (opened) {
        CFileTW2200* reader = device->GetReaderFile();
        const int n = reader->GetChannelPerRecode();
        for (int c = 0; c < n; ++c)
            channels.push_back(reader->GetChannelNumber(c));
        CDataList list;
        reader->ReadData(&list);
        for (int64_t i = 0; i < list.GetCount(); ++i) {
            UNEVEN_DATA0 s;
            list.GetData(i, s);
            rows.push_back({int64_t(s.day) * model.TicksPerDay() + s.time, SavedSample(s.values, s.values + n)});
        }
    }
    device->Destroy();
    return opened;
}

class AnswerRoad : public RecordingRoad {
protected:
    // The instrument of the family with units units (a TW2200 has one),
    // its faults aimed at the last of them; the program not started yet.
    void Begin(const kxsim::SimDialect& dialect, int units)
    {
        m_instrument = std::make_unique<InProcessInstrument>(dialect);
        m_units = units;
        m_tw2200 = &dialect == &kxsim::SimDialect::Tw2200();
    }
    int FaultUnit() const { return m_tw2200 ? 0 : m_units; }
    kxsim::SimInstrument& Sim() { return m_instrument->sim; }

    // Starts the program on the instrument, every channel of its units on.
    void StartProgramOnIt(int intervalMs)
    {
        ASSERT_TRUE(m_instrument->Start(m_units, intervalMs, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(10 * m_units);
    }
    int64_t Samples() { return Project()->Device(0) ? Project()->Device(0)->GetSampleCount() : 0; }

    // A PC recording of runMs at intervalMs from the Measure menu; during
    // it, once it records, whileRecording. The recording saved.
    std::string Record(int runMs, int intervalMs, const std::string& base,
                       const std::function<void()>& whileRecording = {})
    {
        SetRuns(1, int64_t(runMs) * 1000, intervalMs, folder.Path("records"), base);
        if (!ChooseMenu("Measure", "Recording start")) {
            ADD_FAILURE() << "Measure > Recording start";
            return {};
        }
        if (!WaitFor([&] { return Samples() > 5; }, 20000)) {
            ADD_FAILURE() << "no recording: " << SysData().GetMessageText();
            return {};
        }
        if (whileRecording)
            whileRecording();
        // The run ends at its time, the user acknowledging what its end
        // reports (where the test expects a report).
        if (!WaitFor([this] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 60000)) {
            ADD_FAILURE() << "the run did not end: " << SysData().GetMessageText();
            return {};
        }
        Settle(200);
        const std::string smf = folder.Path("records") + "/USER/" + SysData().m_strToday + "/" + base + ".smf";
        EXPECT_TRUE(std::filesystem::exists(smf)) << smf;
        return smf;
    }

    // Every scan of the run once, each channel its own ramp, every sample
    // at its scan's time: the run's span in samples an interval apart; the
    // end of the run says no scan was lost.
    void ExpectEveryScanAtItsTime(const std::string& smf, int intervalMs, int runMs, const std::string& shot)
    {
        Shot(MainWindow(), shot);
        std::vector<Row> rows;
        std::vector<int32_t> channels;
        ASSERT_TRUE(ReadRows(smf, m_tw2200, rows, channels)) << smf;
        ASSERT_FALSE(rows.empty());
        std::vector<SavedSample> samples;
        for (const auto& r : rows)
            samples.push_back(r.values);
        ExpectUnbrokenRamps(samples, channels, smf);
        // Hundredths of a second a tick, tenths on a TW2200.
        const int64_t step = intervalMs / (m_tw2200 ? 100 : 10);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].ticks - rows[0].ticks != int64_t(i) * step) {
                ADD_FAILURE() << smf << ": sample " << i << " at " << rows[i].ticks - rows[0].ticks
                              << " ticks from the first, not " << int64_t(i) * step;
                break;
            }
        EXPECT_EQ(int64_t(rows.size()), runMs / intervalMs + 1) << "the run's span";
        ASSERT_NE(Project()->Device(0), nullptr);
        const CDevice::ScanLosses losses = Project()->Device(0)->GetScanLosses();
        EXPECT_EQ(losses.Lost(), 0);
        EXPECT_EQ(losses.flagged, 0);
        EXPECT_EQ(Frame().GetMessageLine()->GetText(), "Measure End");
        for (const std::string& asked : ui.Asked()) {
            EXPECT_EQ(asked.find("scans"), std::string::npos) << "a loss was told: " << asked;
            EXPECT_EQ(asked.find("restarted its count"), std::string::npos) << "a count begun anew was told";
        }
    }
    // The status window's text, empty when it is not shown.
    std::string StatusText()
    {
        CMeasureStsDlg* status = Project()->Frame()->StatusDialog();
        return status && status->IsShown() ? status->StatusText() : std::string();
    }

    std::unique_ptr<InProcessInstrument> m_instrument;
    int m_units = 1;
    bool m_tw2200 = false;
};

// The roads of answers that must lose nothing with one unit, two and four
// of a TW8400, the fault on the last.
class AnswerRoadOfUnits : public AnswerRoad, public ::testing::WithParamInterface<int> {
protected:
    // Records 5 s at 100 ms with fault on the last unit's every data read;
    // every scan must be at its time.
    void RecordWithEveryReadSpoiled(kxsim::SimFaultKind fault, const std::string& base, const std::string& shot)
    {
        Begin(kxsim::SimDialect::Tw8400(), GetParam());
        Sim().InjectFault(kxsim::SimFault{fault, 0, "RRB", 1 << 30}.OnUnit(FaultUnit()));
        ASSERT_NO_FATAL_FAILURE(StartProgramOnIt(100));
        const std::string units = std::to_string(GetParam());
        const std::string smf = Record(5000, 100, base + units);
        ASSERT_FALSE(smf.empty());
        ExpectEveryScanAtItsTime(smf, 100, 5000, shot + "-" + units + "-units");
        StopProgram();
    }
};

// An instrument that answers "no data" with the full answer of a scan (the
// no-data bit, a zero counter): nothing is taken for a flagged scan nor for
// a count begun anew.
TEST_P(AnswerRoadOfUnits, NoDataInTheFullFormLosesNothingAndKeepsTheTimes)
{
    RecordWithEveryReadSpoiled(kxsim::SimFaultKind::FullNoData, "FullNoData", "answers-full-no-data");
}

// The same from a TW2200, whose one unit answers "no data" in the full
// 26-byte form: the program never tells of a count begun anew.
TEST_F(AnswerRoad, NoDataInTheFullFormOfATW2200LosesNothingAndKeepsTheTimes)
{
    Begin(kxsim::SimDialect::Tw2200(), 1);
    Sim().InjectFault(kxsim::SimFault{kxsim::SimFaultKind::FullNoData, 0, "RRB", 1 << 30}.OnUnit(FaultUnit()));
    ASSERT_NO_FATAL_FAILURE(StartProgramOnIt(100));
    const std::string smf = Record(5000, 100, "FullNoData2200");
    ASSERT_FALSE(smf.empty());
    ExpectEveryScanAtItsTime(smf, 100, 5000, "answers-full-no-data-tw2200");
    StopProgram();
}

// A line feed after every answer of the last unit, its short "no data"
// too: it is never the start of the next answer.
TEST_P(AnswerRoadOfUnits, ALineFeedAfterEveryAnswerLosesNothing)
{
    RecordWithEveryReadSpoiled(kxsim::SimFaultKind::StrayLineFeed, "LineFeed", "answers-line-feed");
}

INSTANTIATE_TEST_SUITE_P(TW8400, AnswerRoadOfUnits, ::testing::Values(1, 2, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + (info.param == 1 ? "Unit" : "Units");
                         });

// One answer of the second unit held past the program's three-second wait:
// the status window tells the instrument does not answer, the answer is
// taken for its own question when it comes, and the run records on with
// every scan at its time.
TEST_F(AnswerRoad, AnAnswerHeldPastTheWaitLosesNothing)
{
    Begin(kxsim::SimDialect::Tw8400(), 2);
    ASSERT_NO_FATAL_FAILURE(StartProgramOnIt(100));
    const std::string smf = Record(8000, 100, "Held", [&] {
        Sim().InjectFault(kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, 3500, "RRB"}.OnUnit(FaultUnit()));
        EXPECT_TRUE(WaitFor([&] { return StatusText() == "No1 : No answer from the instrument"; }, 10000))
            << "the status window said: " << StatusText();
        Shot(MainWindow(), "answers-held-not-answering");
        EXPECT_TRUE(WaitFor([&] { return StatusText() == "No1 : Recording"; }, 10000)) << StatusText();
    });
    ASSERT_FALSE(smf.empty());
    ExpectEveryScanAtItsTime(smf, 100, 8000, "answers-held");
    StopProgram();
}

// The same with four units, the answer held that of the fourth: the
// questions of the other units never get its answer, and no sample is
// late.
TEST_F(AnswerRoad, AnAnswerHeldPastTheWaitAmongFourUnitsLosesNothing)
{
    Begin(kxsim::SimDialect::Tw8400(), 4);
    ASSERT_NO_FATAL_FAILURE(StartProgramOnIt(100));
    const std::string smf = Record(8000, 100, "Held4", [&] {
        Sim().InjectFault(kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, 3500, "RRB"}.OnUnit(FaultUnit()));
        EXPECT_TRUE(WaitFor([&] { return StatusText() == "No1 : No answer from the instrument"; }, 10000))
            << "the status window said: " << StatusText();
        EXPECT_TRUE(WaitFor([&] { return StatusText() == "No1 : Recording"; }, 10000)) << StatusText();
    });
    ASSERT_FALSE(smf.empty());
    ExpectEveryScanAtItsTime(smf, 100, 8000, "answers-held-four-units");
    StopProgram();
}

// An instrument whose answers are all of the other form than the one set
// (26 bytes where the INI sets 28), four units at 100 ms: the message line
// names them within seconds, and when the user ends the run its end names
// them too, never a silence; every scan from the go counts as theirs. On a
// busy machine the window's thread may not run for seconds after the start
// (the parameter: how long it is held): the notice then comes before the
// window's first look at a start that has no sample yet, and stays.
class OtherFormRoad : public AnswerRoad, public ::testing::WithParamInterface<int> {};

TEST_P(OtherFormRoad, AnswersOfTheOtherFormEndTheRunNamingThem)
{
    Begin(kxsim::SimDialect::Tw8400(), 4);
    platform::ProfileWriteInt("TW8400", "RRB_ANSWER_TYPE", 0, folder.Ini());
    Sim().SetSampleAnswerType(1);
    ASSERT_NO_FATAL_FAILURE(StartProgramOnIt(100));
    SetRuns(1, 0, 100, folder.Path("records"), "OtherForm");
    ui.ExpectMessage("other form", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
        << SysData().GetMessageText();
    if (GetParam() > 0) {
        // What came meanwhile is handled in the order it came: the device's
        // notice before the window's next timer tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
        QCoreApplication::sendPostedEvents();
    }
    const std::string notice = "Device 1: (38)The instrument's data answers are of the other form";
    ASSERT_TRUE(WaitFor([&] { return Frame().GetMessageLine()->GetText().rfind(notice, 0) == 0; }, 15000))
        << Frame().GetMessageLine()->GetText();
    Shot(MainWindow(), "answers-other-form-told");
    // A while on, as a user reads the notice: the program still reads the
    // instrument, slowly (each answer waits for bytes that never come).
    Settle(2500);
    EXPECT_EQ(Frame().GetMessageLine()->GetText().rfind(notice, 0), 0u)
        << "the notice stays while the run goes on: " << Frame().GetMessageLine()->GetText();
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 20000))
        << SysData().GetMessageText();
    Settle(300);
    ShotLastMessage("answers-other-form-message");
    ASSERT_FALSE(ui.Asked().empty());
    const std::string box = ui.Asked().back();
    EXPECT_NE(box.find(notice), std::string::npos) << box;
    EXPECT_EQ(box.find("(40)"), std::string::npos) << box;
    EXPECT_EQ(box.find("did not answer"), std::string::npos) << box;
    ASSERT_NE(Project()->Device(0), nullptr);
    const CDevice::ScanLosses losses = Project()->Device(0)->GetScanLosses();
    EXPECT_EQ(losses.silent, 0);
    EXPECT_GT(losses.unusable, 0);
    EXPECT_EQ(losses.Lost(), losses.unusable);
    EXPECT_NE(box.find(std::to_string(losses.unusable) + " scans were lost to answers that could not be used."),
              std::string::npos)
        << box;
    StopProgram();
}

INSTANTIATE_TEST_SUITE_P(Window, OtherFormRoad, ::testing::Values(0, 4000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Free") : std::string("HeldAfterTheStart");
                         });

// Answers of the second unit cut short for a while, then whole again: the
// run records on, and its end says that some answers were too short and
// how many scans that cost, which is the gap in the recording.
TEST_F(AnswerRoad, AnswersCutShortForAWhileAreToldWithWhatTheyCost)
{
    Begin(kxsim::SimDialect::Tw8400(), 2);
    ASSERT_NO_FATAL_FAILURE(StartProgramOnIt(100));
    ui.ExpectMessage("Some of the instrument's data answers were too short", platform::IDOK);
    const std::string smf = Record(6000, 100, "SomeCut", [&] {
        Sim().InjectFault(kxsim::SimFault{kxsim::SimFaultKind::ShortAnswer, -1, "RRB", 8}.OnUnit(FaultUnit()));
    });
    ASSERT_FALSE(smf.empty());
    ShotLastMessage("answers-some-too-short-message");
    ASSERT_NE(Project()->Device(0), nullptr);
    const CDevice::ScanLosses losses = Project()->Device(0)->GetScanLosses();
    EXPECT_GT(losses.unusable, 0);
    EXPECT_EQ(losses.Lost(), losses.unusable);
    ASSERT_FALSE(ui.Asked().empty());
    const std::string box = ui.Asked().back();
    EXPECT_NE(box.find("Device 1: (37)Some of the instrument's data answers were too short; the recording went on "
                       "with the others. " +
                       std::to_string(losses.unusable) + " scans lost to answers that could not be used."),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find("no sample can be taken"), std::string::npos) << box;
    std::vector<Row> rows;
    std::vector<int32_t> channels;
    ASSERT_TRUE(ReadRows(smf, false, rows, channels));
    int64_t gaps = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        gaps += rows[i].values[0] - rows[i - 1].values[0] - 1;
    EXPECT_EQ(gaps, losses.unusable) << "the count is the gap in the recording";
    StopProgram();
}

} // namespace
