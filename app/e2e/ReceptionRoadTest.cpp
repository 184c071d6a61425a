// Recordings in the program from the simulated instrument at intervals other
// than its shortest, and what the program does when the instrument falls
// silent: each recording spans its run time with every scan once, at its
// scan's time; a short silence leaves no gap and the run goes on, the status
// window saying meanwhile that the instrument does not answer; and Stop
// returns at once however silent the instrument is. The live sheets show
// the data throughout. An instrument that falls silent for good ends the run
// with an error, and the recording is saved all the same.

#include "RecordingRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/MeasureStsDlg.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/MessageLine.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "platform/core/Profile.h"
#include "testing/records/SavedRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <filesystem>

namespace {

constexpr int kChannels = 10;

class ReceptionRoad : public RecordingRoad {
protected:
    // The instrument scanning every intervalMs, the program started with its
    // device opened on it and channels 1 to 10 on.
    void Begin(int intervalMs)
    {
        ASSERT_TRUE(m_instrument.Start(1, intervalMs, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(kChannels);
    }
    // A PC recording of runTimeUs (0: until stopped) at intervalMs, started
    // from the Measure menu; waits until it records.
    void StartRun(int64_t runTimeUs, int intervalMs, const std::string& base)
    {
        SetRuns(1, runTimeUs, intervalMs, folder.Path("records"), base);
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
            << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor([&] { return Samples() > 0; }, 10000 * testing_support::kSlowdown));
    }
    int64_t Samples() { return Project()->Device(0) ? Project()->Device(0)->GetSampleCount() : 0; }
    // Waits for the run's end as the message line tells it; the recording saved.
    std::string RunSaved(const std::string& base, int deadlineMs)
    {
        if (!WaitFor(
                [this] {
                    return SysData().m_nRunState == RUNSTATE_IDLE &&
                           Frame().GetMessageLine()->GetText() == "Measure End";
                },
                deadlineMs)) {
            ADD_FAILURE() << "the run did not end: " << SysData().GetMessageText();
            return {};
        }
        const std::string smf = folder.Path("records") + "/USER/" + SysData().m_strToday + "/" + base + ".smf";
        EXPECT_TRUE(std::filesystem::exists(smf)) << smf;
        return smf;
    }
    // Waits for the end of a run whose report the user has acknowledged;
    // the recording saved.
    std::string RunReported(const std::string& base)
    {
        if (!WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 20000)) {
            ADD_FAILURE() << "the run did not end: " << SysData().GetMessageText();
            return {};
        }
        const std::string smf = folder.Path("records") + "/USER/" + SysData().m_strToday + "/" + base + ".smf";
        EXPECT_TRUE(std::filesystem::exists(smf)) << smf;
        return smf;
    }
    // The recording holds every scan once, each channel's own ramp, each
    // sample its interval after the one before; spanning spanMs when given.
    // The number of samples.
    size_t ExpectWholeRecording(const std::string& smf, int intervalMs, int64_t spanMs = -1)
    {
        std::vector<testing_support::SavedRow> rows;
        std::vector<int32_t> channels;
        std::string error;
        EXPECT_TRUE(testing_support::ReadSavedRows(smf, rows, &channels, &error)) << error;
        if (rows.empty())
            return 0;
        std::vector<SavedSample> samples;
        for (const auto& r : rows)
            samples.push_back(r.values);
        ExpectUnbrokenRamps(samples, channels, smf);
        const int64_t step = intervalMs / 10; // hundredths
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Ticks() - rows[0].Ticks() != int64_t(i) * step) {
                ADD_FAILURE() << smf << ": sample " << i << " at " << rows[i].Ticks() - rows[0].Ticks()
                              << " hundredths from the first";
                break;
            }
        if (spanMs >= 0) {
            EXPECT_EQ((rows.back().Ticks() - rows.front().Ticks()) * 10, spanMs) << smf;
        }
        return rows.size();
    }
    // The live sheets show the data as it comes: the Y-T sheet draws channel
    // 1 in its colour, and the window's picture moves on with the samples.
    // The columns of the Y-T plot that channel 1's trace takes.
    int ExpectLiveData(const std::string& shot)
    {
        CMeasureDoc* doc = Project();
        CMeasureDispView* view = doc->View();
        CTreeData* sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        CTreeData* yt = sheets ? sheets->FindNthChildOfKind(TreeKind::kYtSheet, 0) : nullptr;
        CTreeData* entry = yt ? yt->FirstChild() : nullptr;
        if (!view || !entry) {
            ADD_FAILURE() << shot << ": no Y-T sheet";
            return 0;
        }
        const platform::Rect plot = SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect);
        const platform::COLORREF colour = doc->Slot(0)->channelDisp.at(0).color & 0xFFFFFF;
        const QImage before = view->Client()->grab().toImage();
        const int64_t seen = Samples();
        // Generous: after a silence the reads may first wait out the
        // questions put again during it, longer on a busy machine (how soon
        // the samples come on is the reception simulation's to judge).
        EXPECT_TRUE(WaitFor([&] { return Samples() >= seen + 2; }, 15000)) << shot << ": no new samples";
        Settle(400);
        const QImage after = view->Client()->grab().toImage();
        Shot(MainWindow(), shot);
        int changed = 0;
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            for (int y = 0; y < std::min(before.height(), after.height()); ++y)
                changed += before.pixel(x, y) != after.pixel(x, y);
        EXPECT_GT(changed, 0) << shot << ": the live sheets stand still";
        const int columns = ColumnsWithColour(after, colour, plot);
        EXPECT_GT(columns, 0) << shot << ": the Y-T sheet shows no trace";
        return columns;
    }
    // The status window's text, empty when it is not shown.
    std::string StatusText()
    {
        CMeasureStsDlg* status = Project()->Frame()->StatusDialog();
        return status && status->IsShown() ? status->StatusText() : std::string();
    }


    InProcessInstrument m_instrument;
};

// Thirty seconds at a tenth of a second: 301 samples spanning the 30 s, no
// loss reported, the device kept, "Measure End"; the live sheet draws the
// data all along.
TEST_F(ReceptionRoad, ThirtySecondsAtATenthSpanThirtySeconds)
{
    Begin(100);
    StartRun(30000000, 100, "Tenth");
    ASSERT_TRUE(WaitFor([&] { return Samples() > 30; }, 10000));
    const int early = ExpectLiveData("reception-tenth-running");
    ASSERT_TRUE(WaitFor([&] { return Samples() > 150; }, 30000));
    EXPECT_GT(ExpectLiveData("reception-tenth-midway"), early) << "the trace does not grow";
    const std::string smf = RunSaved("Tenth", 60000);
    ASSERT_FALSE(smf.empty());
    EXPECT_EQ(ExpectWholeRecording(smf, 100, 30000), 301u);
    ASSERT_NE(Project()->Device(0), nullptr) << "the device left the project";
    EXPECT_EQ(Project()->Device(0)->GetLostScanCount(), 0);
    EXPECT_EQ(Project()->Device(0)->GetFlaggedScanCount(), 0);
    StopProgram();
}

// Ten seconds at a second: 11 samples spanning the 10 s.
TEST_F(ReceptionRoad, TenSecondsAtASecondSpanTenSeconds)
{
    Begin(1000);
    StartRun(10000000, 1000, "Second");
    ASSERT_TRUE(WaitFor([&] { return Samples() >= 3; }, 10000));
    ExpectLiveData("reception-second-running");
    const std::string smf = RunSaved("Second", 30000);
    ASSERT_FALSE(smf.empty());
    EXPECT_EQ(ExpectWholeRecording(smf, 1000, 10000), 11u);
    ASSERT_NE(Project()->Device(0), nullptr);
    EXPECT_EQ(Project()->Device(0)->GetLostScanCount(), 0);
    StopProgram();
}

// The instrument falls silent for two seconds, later for five: the run goes
// on and its recording has no gap, though the instrument drops what it holds
// whenever a connection is made (the program asks again on the one it has);
// while the instrument does not answer, the status window says so.
TEST_F(ReceptionRoad, SilencesLeaveNoGapAndTheStatusWindowTellsOfThem)
{
    m_instrument.sim.SetDropScansOnConnect(true);
    Begin(100);
    StartRun(20000000, 100, "Silences");
    ASSERT_TRUE(WaitFor([&] { return Samples() > 20; }, 10000));
    m_instrument.sim.SetSilent(true);
    Settle(2000);
    m_instrument.sim.SetSilent(false);
    ASSERT_TRUE(WaitFor([&] { return Samples() > 70; }, 15000)) << "the run did not go on after the silence";
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);

    m_instrument.sim.SetSilent(true);
    const bool told = WaitFor([&] { return StatusText().find("No answer from the instrument") != std::string::npos; },
                              4500);
    if (CMeasureStsDlg* status = Project()->Frame()->StatusDialog())
        Shot(status->Widget(), "reception-status-no-answer");
    Shot(MainWindow(), "reception-silent");
    EXPECT_TRUE(told) << "the status window said: " << StatusText();
    EXPECT_EQ(StatusText(), "No1 : No answer from the instrument");
    Settle(800);
    m_instrument.sim.SetSilent(false);
    ASSERT_TRUE(WaitFor([&] { return StatusText() == "No1 : Recording"; }, 5000)) << StatusText();
    ExpectLiveData("reception-after-silence");

    const std::string smf = RunSaved("Silences", 60000);
    ASSERT_FALSE(smf.empty());
    EXPECT_EQ(ExpectWholeRecording(smf, 100, 20000), 201u);
    ASSERT_NE(Project()->Device(0), nullptr);
    EXPECT_EQ(Project()->Device(0)->GetLostScanCount(), 0);
    StopProgram();
}

// A silence long enough for a new connection (here two of the six seconds
// the instrument may be silent), on an instrument that drops what it holds
// when a connection is made: the scans it dropped leave a gap, and the end
// of the run tells them as the silence's, not as an overflow; the count is
// the gap in the saved recording.
TEST_F(ReceptionRoad, WhatASilenceCostsIsToldAsTheSilences)
{
    platform::ProfileWriteInt("NETWORK", "RECV_TIMEOUT", 6000, folder.Ini());
    m_instrument.sim.SetDropScansOnConnect(true);
    Begin(100);
    StartRun(0, 100, "Dropped");
    ASSERT_TRUE(WaitFor([&] { return Samples() > 20; }, 10000));
    ui.ExpectMessage("did not answer for", platform::IDOK);
    m_instrument.sim.SetSilent(true);
    Settle(2500);
    m_instrument.sim.SetSilent(false);
    const int64_t seen = Samples();
    ASSERT_TRUE(WaitFor([&] { return Samples() > seen + 10; }, 15000)) << "the run did not go on";
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    const std::string smf = RunReported("Dropped");
    ASSERT_FALSE(smf.empty());
    Settle(300);
    Shot(MainWindow(), "reception-silence-told");
    ShotLastMessage("reception-silence-told-message");

    ASSERT_NE(Project()->Device(0), nullptr);
    const CDevice::ScanLosses losses = Project()->Device(0)->GetScanLosses();
    EXPECT_GT(losses.silent, 20);
    EXPECT_EQ(losses.Lost(), losses.silent);
    const std::string box = ui.Asked().back();
    EXPECT_NE(box.find("Device 1: the instrument did not answer for "), std::string::npos) << box;
    EXPECT_NE(box.find(" s: " + std::to_string(losses.silent) + " scans lost."), std::string::npos) << box;
    EXPECT_EQ(box.find("overflowed"), std::string::npos) << box;
    EXPECT_EQ(Frame().GetMessageLine()->GetText(),
              "Measure End: device 1 lost " + std::to_string(losses.Lost()) + " scans");
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(smf, &channels);
    ASSERT_GT(samples.size(), 30u);
    int64_t gaps = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        gaps += samples[i][0] - samples[i - 1][0] - 1;
    EXPECT_EQ(gaps, losses.silent) << "the count is the gap in the recording";
    StopProgram();
}

// The instrument's data answers come cut short: the message line says so
// within seconds, and the end of the run names the cause and what it cost;
// what was recorded before is saved whole.
TEST_F(ReceptionRoad, AnswersCutShortAreToldAndTheRunEndsNamingThem)
{
    Begin(100);
    StartRun(0, 100, "Short");
    ASSERT_TRUE(WaitFor([&] { return Samples() > 20; }, 10000));
    ui.ExpectMessage("data answers are too short", platform::IDOK);
    m_instrument.sim.InjectFault({kxsim::SimFaultKind::ShortAnswer, -1, "RRB", 1000000});
    QElapsedTimer told;
    told.start();
    ASSERT_TRUE(WaitFor(
        [&] { return Frame().GetMessageLine()->GetText().find("data answers are too short") != std::string::npos; },
        8000))
        << Frame().GetMessageLine()->GetText();
    EXPECT_LT(told.elapsed(), 4000);
    Settle(200);
    Shot(MainWindow(), "reception-answers-too-short");
    EXPECT_EQ(Frame().GetMessageLine()->GetText().rfind("Device 1: (37)The instrument's data answers are too short", 0),
              0u)
        << Frame().GetMessageLine()->GetText();
    const int64_t recorded = Samples();
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    const std::string smf = RunReported("Short");
    m_instrument.sim.ClearFaults();
    ASSERT_FALSE(smf.empty());
    Settle(300);
    ShotLastMessage("reception-answers-too-short-message");

    ASSERT_NE(Project()->Device(0), nullptr);
    const CDevice::ScanLosses losses = Project()->Device(0)->GetScanLosses();
    EXPECT_GT(losses.unusable, 5);
    EXPECT_EQ(losses.Lost(), losses.unusable);
    const std::string box = ui.Asked().back();
    EXPECT_NE(box.find("Device 1: (37)The instrument's data answers are too short"), std::string::npos) << box;
    EXPECT_NE(box.find("Device 1: " + std::to_string(losses.unusable) +
                       " scans were lost to answers that could not be used."),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find("overflowed"), std::string::npos) << box;
    EXPECT_EQ(int64_t(ExpectWholeRecording(smf, 100)), recorded) << "what was recorded before is saved whole";
    StopProgram();
}

// Stop with a silent instrument returns within a second; the run is saved
// with every sample received before the silence, and the user learns of the
// scans the instrument took meanwhile, which the run could not read.
TEST_F(ReceptionRoad, StopWithASilentInstrumentReturnsWithinASecond)
{
    // The stop comes half a second into the silence, well inside the
    // reception's wait for an answer (a sixth of the silence limit, 3 s at
    // most): the scans are still in the instrument, not yet lost to silence.
    // At the default limit that wait is 1.7 s, which a busy machine's stop
    // could pass.
    platform::ProfileWriteInt("NETWORK", "RECV_TIMEOUT", 20000, folder.Ini());
    Begin(100);
    StartRun(0, 100, "Stopped");
    ASSERT_TRUE(WaitFor([&] { return Samples() > 20; }, 10000));
    m_instrument.sim.SetSilent(true);
    QElapsedTimer silence;
    silence.start();
    Settle(500);
    const int64_t received = Samples();
    // A question the instrument has left unanswered for a second when the
    // stop comes is its silence, wherever the wait stood: a machine too busy
    // to stop within about that time sees the silence told instead (and
    // only such a machine).
    const int64_t silentBeforeStopMs = silence.elapsed();
    ui.ExpectMessage("the instrument", platform::IDOK);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    const int64_t stopMs = timer.elapsed();
    EXPECT_LT(stopMs, 1000) << "Stop took " << stopMs << " ms";
    const std::string smf = RunReported("Stopped");
    m_instrument.sim.SetSilent(false);
    ASSERT_FALSE(smf.empty());
    EXPECT_EQ(int64_t(ExpectWholeRecording(smf, 100)), received);
    ASSERT_NE(Project()->Device(0), nullptr);
    const CDevice::ScanLosses losses = Project()->Device(0)->GetScanLosses();
    const std::string box = ui.Asked().back();
    if (losses.silent > 0) {
        // (Its last question unanswered may have been put up to an
        // interval before the silence began.)
        EXPECT_GE(silentBeforeStopMs + stopMs, 850)
            << "a silence of " << silentBeforeStopMs << " ms and a stop of " << stopMs << " ms told as the instrument's";
        EXPECT_NE(box.find("did not answer for"), std::string::npos) << box;
        EXPECT_EQ(losses.Lost(), losses.silent);
    } else {
        EXPECT_NE(box.find("still in the instrument when the run ended were not read"), std::string::npos) << box;
        EXPECT_GE(losses.unread, 4);
        EXPECT_EQ(losses.Lost(), losses.unread);
    }
    StopProgram();
}

// The instrument falls silent for good: once it has not answered for the
// bound (here three seconds), the run ends with the error, and what was
// recorded is saved as any run; the device stays in the project, the user
// learns the error and where the recording is, and the next run records.
TEST_F(ReceptionRoad, AnInstrumentSilentForGoodEndsTheRunWithItsSamplesSaved)
{
    platform::ProfileWriteInt("NETWORK", "RECV_TIMEOUT", 3000, folder.Ini());
    Begin(100);
    StartRun(0, 100, "Silent");
    ASSERT_TRUE(WaitFor([&] { return Samples() > 20; }, 10000));
    ui.ExpectMessage("What was recorded up to the error is saved in", platform::IDOK);
    m_instrument.sim.SetSilent(true);
    Settle(600);
    const int64_t received = Samples();
    ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 20000))
        << SysData().GetMessageText();
    Settle(300);
    Shot(MainWindow(), "reception-silent-for-good");
    ShotLastMessage("reception-silent-for-good-message");

    ASSERT_NE(Project(), nullptr);
    ASSERT_EQ(Project()->DeviceCount(), 1) << "the device stays in the project";
    ASSERT_NE(Project()->Device(0), nullptr);
    const std::string smf = folder.Path("records") + "/USER/" + SysData().m_strToday + "/Silent.smf";
    ASSERT_TRUE(std::filesystem::exists(smf)) << "the recording was not saved";
    EXPECT_TRUE(std::filesystem::exists(folder.Path("records") + "/USER/" + SysData().m_strToday + "/Silent.sdf"));
    const std::string box = ui.Asked().back();
    EXPECT_NE(box.find("Device 1: (30)"), std::string::npos) << box;
    EXPECT_NE(box.find(smf), std::string::npos) << "says where the recording is: " << box;
    EXPECT_EQ(Frame().GetMessageLine()->GetText().rfind("Device 1: (30)", 0), 0u)
        << Frame().GetMessageLine()->GetText();
    EXPECT_EQ(int64_t(ExpectWholeRecording(smf, 100)), received) << "every sample received is saved";

    // The instrument answers again: the device records the next run.
    m_instrument.sim.SetSilent(false);
    StartRun(2000000, 100, "Again");
    EXPECT_EQ(ExpectWholeRecording(RunSaved("Again", 30000), 100, 2000), 21u);
    StopProgram();
}

} // namespace
