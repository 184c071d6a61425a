// Runs of the acquisition window through its real document and frame, with
// scripted devices: run states, repeat series, saving, stop errors, aborts.

#include "AcquisitionFixture.h"

#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureStsDlg.h"
#include "app/draw/AlarmCheck.h"
#include "framework/MeasureFile.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {

using MeasureRun = AcquisitionTest;

// Plays whole runs of the acquisition window against scripted devices and checks run state,
// message line, saved files and device calls after each step. A test sets up the project and
// device, starts through the frame's handlers, feeds samples with Produce or SetSamples, and
// reports a device's end or error with Notify followed by Pump. Ticks then carry the run on: they
// read samples, notice that devices have ended, save, and start the next run of a series. Expected
// dialogs are queued before the step that raises them. Progress is read from SysData() and from
// statics of CMeasureFrame.
TEST_F(MeasureRun, ANewProjectHasItsGroupsOneDeviceAndOneDisplayWindow)
{
    NewProject();
    CTreeData* root = doc->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Project");
    const int32_t kinds[] = {TreeKind::kDeviceRoot, TreeKind::kCalcGroup, TreeKind::kAnalysisGroup,
                             TreeKind::kWindowRoot, TreeKind::kAlarmGroup};
    int i = 0;
    for (CTreeData* c = root->FirstChild(); c; c = c->Next())
        EXPECT_EQ(c->Kind(), kinds[i++]);
    // The loop alone would also pass with groups missing, since it compares just the children it
    // finds. The count closes that gap.
    EXPECT_EQ(i, 5);
    EXPECT_EQ(doc->DeviceCount(), 1);
    RecordingSettings rec = Rec();
    EXPECT_EQ(rec.Target(), 2);
    EXPECT_EQ(rec.IntervalUs(), 500000u);
    EXPECT_EQ(rec.SubFolderName(), "USER");
    EXPECT_EQ(rec.BaseName(), "Project");
    EXPECT_EQ(rec.RepeatCount(), 1);
    EXPECT_EQ(doc->WindowRoot()->CountChildren(), 1);
    EXPECT_EQ(doc->ActiveWindow(), nullptr) << "until the first tick";
    Tick();
    EXPECT_EQ(doc->ActiveWindow(), doc->WindowRoot()->FirstChild());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Dev(0).Owner(), doc->DeviceNode(0)->DeviceNoticeTarget()) << "notices come through the relay";
    EXPECT_EQ(doc->DeviceNode(0)->Record().I32(CMeasureDoc::kDeviceNodeState), CMeasureDoc::kNodeOpened);
    EXPECT_NE(doc->Slot(0)->readBuffers, nullptr);
    EXPECT_EQ(Message(), "Device 1: Opened");
}

// Every tick's run state while a repeat series of three runs goes by.
TEST_F(MeasureRun, ARepeatSeriesRunsThroughItsStatesAndSavesEachRun)
{
    NewProject();
    SetUpRuns(3, 200);
    RunDevice& dev = Dev(0);
    frame->OnRunStart();
    // Each run adds five states: one after its start, two while samples arrive, one at the ending
    // and one when idle. Three runs give the 15 entries of the expected list. The first run's
    // start is entered here, those of the later runs inside the loop.
    std::vector<int> states{SysData().m_nRunState};
    std::vector<std::string> files;
    for (int run = 0; run < 3; ++run) {
        if (run > 0) {
            Tick(); // the next run of the series starts
            states.push_back(SysData().m_nRunState);
        }
        ASSERT_EQ(dev.starts.size(), size_t(run + 1));
        EXPECT_EQ(dev.starts.back().limit, 200);
        files.push_back(dev.starts.back().file);
        // The device records its samples over a few ticks and ends.
        dev.Produce(120);
        Tick();
        states.push_back(SysData().m_nRunState);
        // 120 + 80 reaches the limit of 200, yet the state after this tick is still 4: the count
        // alone does not end the run, the device's notice does.
        dev.Produce(80);
        Tick();
        states.push_back(SysData().m_nRunState);
        EXPECT_EQ(doc->Slot(0)->lastSampleCount, 200);
        // Cleared before the notice, because a device that still reports recording holds the run
        // in the ending state and the idle entry would not follow.
        dev.recording = false;
        dev.Notify(8);
        Pump();
        Tick(); // every device ended: the ending state
        states.push_back(SysData().m_nRunState);
        Tick(); // saved; idle until the next run
        states.push_back(SysData().m_nRunState);
    }
    // 0 -> 4 -> 5 -> 0 for each run.
    const std::vector<int> expected{4, 4, 4, 5, 0, 4, 4, 4, 5, 0, 4, 4, 4, 5, 0};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(Message(), "Measure End");
    EXPECT_EQ(SysData().m_nRepeatLeft, 0);
    for (int run = 0; run < 3; ++run) {
        const std::string expect = TodayFolder() + "/Project00" + std::to_string(run + 1) + ".smf";
        EXPECT_EQ(files[size_t(run)], expect);
        EXPECT_TRUE(platform::FileExists(expect)) << expect;
        // Cuts the four characters of ".smf", so Project001.smf is checked together with
        // Project001.sdf.
        EXPECT_TRUE(platform::FileExists(expect.substr(0, expect.size() - 4) + ".sdf"));
    }
    EXPECT_EQ(dev.saves.size(), 3u);
    EXPECT_EQ(SysData().m_szProjectPath, folder.Path("Measure.smp")) << "saving the settings file renames nothing";
}

// The end notice and the end of writing are separate events. The notice moves the run to its
// ending state; the save waits until the device no longer reports recording.
TEST_F(MeasureRun, ADeviceStillWritingIsWaitedForBeforeItsFileIsSaved)
{
    NewProject();
    SetUpRuns(1, 0);
    RunDevice& dev = Dev(0);
    frame->OnRunStart();
    dev.Produce(50);
    Tick();
    dev.Notify(8); // ended, but its worker still writes (IsRecording)
    Pump();
    // Three ticks show that the wait is real: a run whose device had finished writing would be
    // saved and idle by now.
    Tick(3);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD_END);
    EXPECT_TRUE(dev.saves.empty());
    dev.recording = false;
    Tick();
    EXPECT_EQ(dev.saves.size(), 1u);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
}

// The repeat count is 2 so that the single start checked at the end proves the series was cut
// short, not merely used up.
TEST_F(MeasureRun, DevicesThatDoNotStopEndTheRunWithAStopErrorAfter300Ticks)
{
    NewProject();
    SetUpRuns(2, 0);
    RunDevice& dev = Dev(0);
    // The scripted device counts the stop request but goes on recording, so the wait can end
    // through its tick limit alone.
    dev.stopEnds = false;
    frame->OnRunStart();
    dev.Produce(10);
    Tick();
    frame->OnRunStop();
    EXPECT_EQ(dev.stops, 1);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD_END);
    // Uses up the whole allowance and must still be waiting. The two further ticks carry the run
    // past the limit, without fixing which of them ends it.
    Tick(CMeasureFrame::kStopWaitTicks);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD_END) << "still waiting at tick 300";
    EXPECT_NE(Message(), "Stop Error ");
    Tick(2);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(Message(), "Stop Error ");
    EXPECT_EQ(dev.saves.size(), 1u) << "what was recorded is saved";
    EXPECT_EQ(dev.starts.size(), 1u) << "no further run of the series";
}

// An error of a device that takes no part in the recording stops it: what
// the others recorded is saved all the same, the error stays on the message
// line and the series ends.
TEST_F(MeasureRun, AnAbortingErrorStillSavesTheRecordingAndSkipsTheEndNotice)
{
    NewProject();
    AddOpenedDevice();
    ASSERT_EQ(doc->DeviceCount(), 2);
    SetUpRuns(3, 0);
    RunDevice& dev = Dev(0);
    frame->OnRunStart();
    dev.Produce(10);
    Tick();
    // Takes the second device out of the run: it neither records nor has a run mode, so its error
    // comes from a bystander while the first device holds the samples.
    Dev(1).recording = false;
    doc->SetRunMode(1, 0);
    // Slot 1 is shown as "Device 2", as the texts count from one. The error code stands in
    // parentheses before the device's own text.
    ui.ExpectMessage("Device 2: (30)error 30", platform::IDOK);
    Dev(1).Notify(uint32_t(-6), 30);
    Pump();
    // The abort flag and the ending state are there once the notice is delivered, before any tick.
    // The next tick saves and clears the flag again.
    EXPECT_EQ(CMeasureFrame::s_bAbort, 1);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD_END);
    Tick();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(dev.saves.size(), 1u) << "what was recorded is saved";
    EXPECT_EQ(CMeasureFrame::s_bAbort, 0);
    EXPECT_EQ(Message(), "Device 2: (30)error 30") << "no Measure End over the error";
    EXPECT_EQ(dev.starts.size(), 1u);
    // Nothing left in the queue proves that the error dialog really came up.
    EXPECT_EQ(ui.Remaining(), 0u);
}

// The device ends normally and just its save fails, so the run reaches the saving tick before
// anything goes wrong.
TEST_F(MeasureRun, AFailedSaveSaysSoAndKeepsTheRecordFiles)
{
    NewProject();
    SetUpRuns(1, 0);
    RunDevice& dev = Dev(0);
    dev.saveResult = 0;
    frame->OnRunStart();
    dev.Produce(10);
    dev.recording = false;
    dev.Notify(8);
    Pump();
    Tick();
    // The tick before moved the run to its ending state; the next one tries to save and raises
    // this message.
    ui.ExpectMessage("offered for saving at the next start", platform::IDOK);
    Tick();
    // The device still counts its data as unsaved, which is what leaves something to offer later.
    EXPECT_EQ(dev.IsModified(), 1);
    EXPECT_FALSE(platform::FileExists(TodayFolder() + "/Project.smf"));
}

// Three refused starts in a row: a trigger error, an interval that is too short, and a repeat
// count of 0. Each must leave no trace, so the list of starts stays empty to the end.
TEST_F(MeasureRun, AStartThatALaterCheckRefusesTakesBackItsCountersAndNames)
{
    NewProject();
    SetUpRuns(4, 100);
    RunDevice& dev = Dev(0);
    dev.triggerError = 7;
    // Taken before the start, as a start that gets far enough changes the record file name and has
    // to put it back.
    const std::string before = doc->RecordFile();
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(Message(), "error 7");
    EXPECT_EQ(SysData().m_nRepeatLeft, 0) << "the series did not begin";
    EXPECT_EQ(SysData().m_nRepeatTotal, 0);
    EXPECT_EQ(doc->RecordFile(), before) << "names as they were";
    EXPECT_TRUE(dev.starts.empty());

    dev.triggerError = 0;
    // The limit is in microseconds: 50000 is the "50( ms )" of the message, and the run's 10 ms
    // lies below it.
    dev.shortest = 50000; // 10 ms is refused
    ui.ExpectMessage("------- Sampling Rate ----\n 50( ms ) - 3600( s )", platform::IDOK);
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRepeatLeft, 0);

    SetUpRuns(0, 100);
    // 1000 us is 1 ms, which the 10 ms interval satisfies. The rate check no longer stands in the
    // way, so the refusal comes from the repeat count.
    dev.shortest = 1000;
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE) << "a repeat count of 0 starts nothing";
    EXPECT_TRUE(dev.starts.empty());
}

// A PC recording samples at its instruments' own times: an interval an
// instrument cannot scan at gives way to the nearest it can (kept in the
// project, and said), which every device then takes; instruments that
// cannot meet at one interval refuse the start.
TEST_F(MeasureRun, APcRecordingTakesAnIntervalItsInstrumentsCanScanAt)
{
    NewProject();
    AddOpenedDevice();
    ASSERT_EQ(doc->DeviceCount(), 2);
    SetUpRuns(1, 0, 500);
    // This instrument accepts 1.5 s and nothing else, while the project asks for 500 ms.
    Dev(1).ownInterval = 1500000;
    ui.ExpectMessage("Instrument No2 cannot scan every 500 ms.\nThe recording takes a sample every 1.5 s", platform::IDOK);
    frame->OnRunStart();
    EXPECT_EQ(Rec().IntervalUs(), 1500000u) << "kept exactly, in the project";
    EXPECT_EQ(Rec().IntervalUnit(), 0);
    // Unit 0 counts milliseconds here: 1500 of them make the 1500000 us checked above.
    EXPECT_EQ(Rec().IntervalValue(), 1500);
    for (int slot : {0, 1}) {
        ASSERT_FALSE(Dev(slot).rates.empty());
        EXPECT_EQ(Dev(slot).rates.back(), 1500000u) << "every device samples at it";
    }
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    Dev(0).Produce(10);
    Tick();
    frame->OnRunStop();
    Tick(2);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);

    // Two instruments that scan only at their own intervals: nothing starts.
    Dev(0).ownInterval = 100000;
    // The earlier recording left its starts in the lists. They are cleared so that empty lists
    // prove the second attempt started neither device.
    Dev(0).starts.clear();
    Dev(1).starts.clear();
    ui.ExpectMessage("cannot scan at one interval near 1.5 s: No1 100 ms, No2 1.5 s.", platform::IDOK);
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_TRUE(Dev(0).starts.empty());
    EXPECT_TRUE(Dev(1).starts.empty());
    // A refused start leaves the interval as the previous run stored it.
    EXPECT_EQ(Rec().IntervalUs(), 1500000u);
}

// With its one device refusing, the run is idle again as soon as the start handler returns,
// without a tick, and the device's run mode is back to 0.
TEST_F(MeasureRun, ADeviceThatDoesNotStartIsNotWaitedFor)
{
    NewProject();
    SetUpRuns(1, 0);
    Dev(0).startResult = 0;
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(doc->RunMode(0), 0);
    EXPECT_EQ(Message(), "Device 1: error 0");
}

TEST_F(MeasureRun, TheOverwriteQuestionComesOncePerSeries)
{
    NewProject();
    SetUpRuns(2, 0);
    RunDevice& dev = Dev(0);
    // Plays one series from the device's side; the frame does the rest on its ticks.
    auto runSeries = [&] {
        frame->OnRunStart();
        for (int run = 0; run < 2; ++run) {
            dev.Produce(5);
            dev.recording = false;
            dev.Notify(8);
            Pump();
            // The first tick enters the ending state, the second saves, and the third starts the
            // next run. After the last run the third finds nothing left to start.
            Tick(3);
        }
    };
    runSeries();
    EXPECT_EQ(dev.saves.size(), 2u);
    // One answer is queued although both files of the first series exist: the second series starts
    // again at Project001 and its Yes covers Project002 too.
    ui.ExpectMessage("Project001.smf \n File already exists. Overwrite?", platform::IDYES, platform::MB_YESNO);
    runSeries();
    EXPECT_EQ(dev.saves.size(), 4u) << "both files of the second series, after one question";

    ui.ExpectMessage("File already exists. Overwrite?", platform::IDNO);
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    // Still the 2 + 2 starts of the two series, so the No kept the device from starting.
    EXPECT_EQ(dev.starts.size(), 4u);
}

// The file turns up after the series has begun, so no answer given at the start can cover it. The
// check has to be repeated before each later run.
TEST_F(MeasureRun, ALaterFileOfASeriesThatAppearedMeanwhileIsAskedAbout)
{
    NewProject();
    SetUpRuns(2, 0);
    RunDevice& dev = Dev(0);
    frame->OnRunStart();
    std::filesystem::create_directories(TodayFolder());
    platform::WriteFileAtomic(TodayFolder() + "/Project002.smf", "someone else's");
    dev.Produce(5);
    dev.recording = false;
    dev.Notify(8);
    Pump();
    // Ending and saving of the first run. The question is queued after these ticks because it
    // belongs to the third, which would start the second run.
    Tick(2);
    ui.ExpectMessage("Project002.smf \n File already exists", platform::IDNO);
    Tick();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE) << "the second run does not start over it";
    EXPECT_EQ(dev.starts.size(), 1u);
    std::string kept;
    platform::ReadWholeFile(TodayFolder() + "/Project002.smf", kept);
    EXPECT_EQ(kept, "someone else's");
}

TEST_F(MeasureRun, InstrumentRunsSaveOnlyWhatThePcRecorded)
{
    NewProject();
    // Target 1 makes the instrument record by itself; a new project has 2, recording on the PC.
    RootRecord().SetI32(RecordingSettings::kTarget, 1);
    RunDevice& dev = Dev(0);
    frame->OnRunStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_DEV_RECORD);
    EXPECT_EQ(doc->RunMode(0), RUNSTATE_DEV_RECORD) << "a device recording by itself";
    EXPECT_EQ(dev.recordModes.back(), 1);
    // The PC reads along through monitoring while the instrument records, which is how the samples
    // below reach it.
    EXPECT_EQ(dev.monitorStarts, 1);
    dev.Produce(30);
    Tick();
    frame->OnRunStop();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_DEV_RECORD_END);
    Tick();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_TRUE(dev.saves.empty()) << "recordable 3 is not saved after an instrument run";
    EXPECT_EQ(Message(), "Measure End");
}

// Monitoring has no ending state: the stop request goes straight to idle without a tick, and
// nothing waits for a save.
TEST_F(MeasureRun, MonitoringReadsWithoutRecordingAndStopsOnRequest)
{
    NewProject();
    RootRecord().SetI32(RecordingSettings::kIntervalValue, 10);
    RunDevice& dev = Dev(0);
    frame->OnMonitorStart();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_MONITOR);
    EXPECT_EQ(dev.monitorStarts, 1);
    EXPECT_EQ(Message(), "Monitor Start");
    dev.SetSamples(40);
    Tick();
    const DeviceReadBuffers* buffers = doc->Slot(0)->readBuffers.get();
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(buffers->End(), 40);
    // End() is one past the newest sample, so 39 is the last of the 40. The expected value is 2 *
    // 1000 + 39 for channel 2, which would expose a mixed-up channel or index.
    EXPECT_EQ(buffers->Channel(2)->Value(39), 2039.0);
    frame->OnRunStop();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(dev.monitorStops, 1);
    EXPECT_EQ(Message(), "Monitor End");
}

// Periods outside 10 to 1000 are pulled to the nearer bound: 3 becomes 10 and 50000 becomes 1000.
// The setting is read when the timer starts, hence the restart after each change.
TEST_F(MeasureRun, OnlyTheDisplayTimerTicksAndItsPeriodIsBounded)
{
    platform::ProfileWriteInt("DISPLAY", "DISPLAY_UPDATE_INTERVAL", 3, folder.Ini());
    NewProject();
    frame->StartDisplayTimer();
    EXPECT_EQ(frame->GetDispInterval(), 10);
    frame->KillDisplayTimer();
    platform::ProfileWriteInt("DISPLAY", "DISPLAY_UPDATE_INTERVAL", 50000, folder.Ini());
    frame->StartDisplayTimer();
    EXPECT_EQ(frame->GetDispInterval(), 1000);
    frame->KillDisplayTimer();

    SetUpRuns(1, 0);
    frame->OnRunStart();
    Dev(0).SetSamples(25);
    // Kept to show that the foreign timer id does not advance the tick counter either.
    const uint32_t tick = CMeasureFrame::s_nTick;
    frame->OnTimer(2);
    EXPECT_EQ(doc->Slot(0)->lastSampleCount, 0) << "a timer of another id reads nothing";
    EXPECT_EQ(CMeasureFrame::s_nTick, tick);
    Tick();
    EXPECT_EQ(doc->Slot(0)->lastSampleCount, 25);
    frame->OnRunStop();
    Tick();
}

// Every tick evaluates the project's alarms against its devices; the view
// is redrawn while one is active and once when it ends.
TEST_F(MeasureRun, EveryTickEvaluatesTheAlarmsOfTheProject)
{
    NewProject();
    Tick();
    // AddObject goes by the selected node, so the alarm group has to be selected for an alarm to
    // be created.
    ASSERT_TRUE(doc->SelectNode(doc->AlarmRoot()));
    CTreeData* alarm = doc->AddObject();
    ASSERT_NE(alarm, nullptr);
    ASSERT_EQ(alarm->Kind(), TreeKind::kAlarm);
    // The group and the alarm are both checked, so neither is switched off during the evaluation.
    doc->AlarmRoot()->SetCheck(kTreeChecked);
    alarm->SetCheck(kTreeChecked);
    CTreeRecord& rec = alarm->Record();
    rec.SetI32(AlarmField::kDevice, 0);
    rec.SetI32(AlarmField::kChannel, 0);
    rec.SetI32(AlarmField::kUpperMode, 1);
    rec.SetF64(AlarmField::kUpper, 1500.0);
    RunDevice& dev = Dev(0);
    CMeasureDispView* view = frame->View();
    ASSERT_NE(view, nullptr);
    const int before = view->RefreshCount();

    Tick();
    ASSERT_EQ(dev.alarmLimits.size(), 1u) << "the limits go to the watched device";
    // The record counts channels from zero and the device from one: channel 0 above arrives as 1.
    EXPECT_EQ(dev.alarmLimits[0].ch, 1);
    EXPECT_EQ(dev.alarmLimits[0].upper, 1500.0);
    EXPECT_EQ(rec.I32(AlarmField::kConditions + 4), 0);
    EXPECT_EQ(view->RefreshCount(), before) << "nothing changed, nothing redrawn";

    dev.upperAlarm = true;
    // Two ticks with the alarm active redraw twice, giving before + 2. Of the two ticks after it
    // ends just one redraws, giving before + 3.
    Tick(2);
    EXPECT_EQ(rec.I32(AlarmField::kConditions + 4), 1) << "the upper condition read back";
    EXPECT_EQ(view->RefreshCount(), before + 2) << "redrawn on every tick while active";
    dev.upperAlarm = false;
    Tick(2);
    EXPECT_EQ(rec.I32(AlarmField::kConditions + 4), 0);
    EXPECT_EQ(view->RefreshCount(), before + 3) << "once more when it ends";
}

} // namespace

namespace {

// Closing treats the two activities differently: a recording refuses it with a message and runs
// on, while monitoring is stopped by the close check itself.
TEST_F(MeasureRun, TheWindowStaysOpenWhileARecordingRunsAndMonitoringStopsOnClose)
{
    NewProject();
    SetUpRuns(1, 0);
    frame->OnRunStart();
    ui.ExpectMessage("Stop recording", platform::IDOK);
    EXPECT_FALSE(frame->CanClose());
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    frame->OnRunStop();
    Dev(0).recording = false;
    Tick();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);

    frame->OnMonitorStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_MONITOR);
    // A new project counts as modified. Clearing the flag keeps the question of unsaved changes
    // out of this check; the qualified name calls the base class version directly.
    doc->platform::Document::SetModifiedFlag(false);
    EXPECT_TRUE(frame->CanClose());
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(Dev(0).monitorStops, 1) << "monitoring stopped on every device that monitored";
}

} // namespace
