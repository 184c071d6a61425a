// CMeasureFrame: the commands that start and stop monitoring and
// recording, the sampling-rate checks, the layout modes and the window's
// menu with its adjustments to the current device.

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/export/DDETransferThread.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "framework/DevTriggerInf.h"
#include "platform/core/Clock.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Ui.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// How long a transfer that is starting may take to say how it went.
constexpr int kTransferStartSeconds = 30;

// Whole units by integer division: 250000 gives "250( ms )" and 1500000 gives "1( s )". The limits
// in the sampling-rate messages are written this way; ReadableInterval is the one that keeps a
// fraction.
std::string IntervalText(uint32_t us)
{
    if (us < 1000)
        return std::to_string(us) + "( us )";
    if (us < 1000000)
        return std::to_string(us / 1000) + "( ms )";
    return std::to_string(us / 1000000) + "( s )";
}

// An interval as a user reads it: "100 ms", "1.5 s".
std::string ReadableInterval(uint32_t us)
{
    // Below a second, a value that is not a whole number of milliseconds stays in microseconds:
    // 2000 gives "2 ms" but 1500 gives "1500 us". From a second up, %g drops trailing zeros, so
    // 2000000 gives "2 s".
    char text[32];
    if (us >= 1000000)
        std::snprintf(text, sizeof text, "%g s", us / 1e6);
    else if (us % 1000 == 0)
        std::snprintf(text, sizeof text, "%u ms", us / 1000);
    else
        std::snprintf(text, sizeof text, "%u us", us);
    return text;
}

} // namespace

// What a start changes before a later check may still refuse it.
struct CMeasureFrame::RunSnapshot {
    // OnRunStart fills these fields by position in a braced list, so a field added or moved here
    // has to be added or moved there too. The counters come from the shared system data, the names
    // from the document.
    int64_t repeatParam = 0;
    int32_t repeatTotal = 0;
    int32_t repeatLeft = 0;
    std::string recordFolder;
    std::string recordFile;
    std::string settingFile;
};

// By the time a start is refused, OnRunStart may have taken one run off the repeat count. Left
// that way, the next try would count as the following run of the series and number its file so.
// The recording interval is not put back: it is agreed before the snapshot is taken.
void CMeasureFrame::RestoreRun(const RunSnapshot& snapshot)
{
    GLBL_SYSDATA& sys = SysData();
    sys.m_nRepeatParam = snapshot.repeatParam;
    sys.m_nRepeatTotal = snapshot.repeatTotal;
    sys.m_nRepeatLeft = snapshot.repeatLeft;
    if (CMeasureDoc* doc = Doc())
        doc->RestoreRecordNames(snapshot.recordFolder, snapshot.recordFile, snapshot.settingFile);
}

// Both starts call this ahead of their sampling check, so the view follows the newest data and
// this document is the run's document even when the start is then refused.
void CMeasureFrame::ResetLiveDisplay()
{
    CMeasureDoc* doc = Doc();
    if (!doc)
        return;
    if (CTreeData* windows = doc->WindowRoot()) {
        // The display span in use takes the configured one.
        const int64_t span = windows->Record().I64(336);
        windows->Record().SetI64(328, span);
        // The document's copy is 32 bits wide and takes the low half of the record's 64-bit value.
        doc->m_nDisplaySpan = int32_t(span & 0xFFFFFFFF);
    }
    doc->m_nShownFirst = LiveShownRange::kFollowNewest;
    // OnRunStop sets this flag; clearing it here keeps an earlier stop from being read as the end
    // of the new run.
    doc->m_bStoppedByUser = 0;
    SysData().m_pRunDoc = doc;
}

void CMeasureFrame::ClearHeldValues()
{
    if (CMeasureDoc* doc = Doc())
        doc->ClearActiveWindowStatistics();
}

// Checks by setting: the interval is given to the devices in slot order, connected or not, and the
// first refusal ends the loop with a message. Devices ahead of the refusing one have already been
// given the interval by then.
bool CMeasureFrame::CheckSamplingRate()
{
    CMeasureDoc* doc = Doc();
    auto rec = doc ? doc->Recording() : nullptr;
    if (!rec)
        return false;
    const uint32_t interval = rec->IntervalUs();
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        CDevice* device = doc->Device(i);
        if (!device)
            continue;
        // An interval the settings cannot express is refused like one the
        // device does not take.
        if (interval == 0 || !device->SetSamplingRate(interval)) {
            // The highest rate is the shortest interval, so GetMaxSamplingRate supplies the low
            // end of the range shown and GetMinSamplingRate the high end.
            platform::GetUi().MessageBox(AcqFormat(IDS_SAMPLING_RATE_RANGE,
                                                   {IntervalText(device->GetMaxSamplingRate()),
                                                    IntervalText(device->GetMinSamplingRate())}),
                                         {}, platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
    }
    return true;
}

// Moves the interval into the range the devices have in common, where CheckSamplingRate would
// refuse it. True means the interval already fitted; false means it was changed, stored and the
// user told, or that there are no recording settings.
bool CMeasureFrame::FitSamplingRate()
{
    CMeasureDoc* doc = Doc();
    auto rec = doc ? doc->Recording() : nullptr;
    if (!rec)
        return false;
    uint32_t shortest = 0;
    // One hour in microseconds, the upper limit when no device asks for a lower one. It needs the
    // unsigned type: the value is beyond a signed 32-bit integer.
    uint32_t longest = 3600000000u;
    uint32_t pitch = 0;
    for (int i = 0; i < doc->DeviceCount(); ++i)
        if (CDevice* device = doc->Device(i)) {
            // The highest of the low ends and the lowest of the high ends leave the range shared
            // by the devices. The coarsest pitch stands for the pitch of them all.
            shortest = std::max(shortest, device->GetMaxSamplingRate());
            longest = std::min(longest, device->GetMinSamplingRate());
            pitch = std::max(pitch, device->GetSamplingRatePitch());
        }
    // With no device, or none that reports a limit, the shortest interval and the pitch are both
    // one millisecond.
    if (shortest == 0)
        shortest = pitch = 1000;
    // The pitch is a divisor below, so it must not be zero.
    if (pitch == 0)
        pitch = 1;
    const uint32_t interval = rec->IntervalUs();
    // std::clamp requires its low bound not to exceed its high one. Devices whose ranges do not
    // overlap would break that, so the upper bound is raised to the lower one if need be.
    uint32_t v = std::clamp(interval, shortest, std::max(shortest, longest));
    // Rounds down to the pitch: 1250000 with a pitch of 100000 becomes 1200000.
    v -= v % pitch;
    if (v == interval)
        return true;
    rec->SetIntervalUs(v);
    platform::GetUi().MessageBox(AcqFormat(IDS_SAMPLING_RATE_RANGE, {IntervalText(shortest), IntervalText(longest)}),
                                 {}, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

// Settles on one interval for the devices about to record, by asking them in turn until a whole
// round passes without a change. It returns true when the recording may go on, whether or not the
// interval moved, and false when the devices cannot agree or there are no recording settings.
bool CMeasureFrame::AgreeRecordingInterval()
{
    CMeasureDoc* doc = Doc();
    auto rec = doc ? doc->Recording() : nullptr;
    if (!rec)
        return false;
    // The slot index is kept beside the device because the messages name instruments by slot
    // number.
    std::vector<std::pair<int, CDevice*>> recorded;
    for (int i = 0; i < doc->DeviceCount(); ++i)
        if (CDevice* device = doc->Device(i);
            device && device->IsConnect() && device->IsDeviceRecordable() && !device->IsRecording())
            recorded.emplace_back(i, device);
    const uint32_t asked = rec->IntervalUs();
    if (asked == 0)
        return true; // refused by the sampling check with its own message
    // An instrument that cannot scan at the interval moves it to the nearest
    // it can; the others follow. Intervals that never settle cannot be had.
    uint32_t interval = asked;
    // The first slot that moved the interval, counted from 0, for the closing message. It stays -1
    // while nothing has moved.
    int mover = -1;
    bool settled = false;
    // One round more than there are devices. Say two devices are asked for 100 ms and the first
    // can do no less than 200 ms: round one moves the interval to 200 ms, round two finds both
    // content. If one insists on 200 ms and the other on 300 ms, each of the three rounds changes
    // it again and the loop ends unsettled. With no device to ask, the first round settles at
    // once.
    for (size_t round = 0; round <= recorded.size() && !settled; ++round) {
        settled = true;
        for (const auto& [slot, device] : recorded) {
            const uint32_t scans = device->ChkSamplingRate(interval);
            // An answer of 0 is passed over rather than taken as an interval.
            if (scans != interval && scans != 0) {
                if (mover < 0)
                    mover = slot;
                interval = scans;
                settled = false;
            }
        }
    }
    // The message lists what each device would make of the interval first asked for, not of the
    // last one tried. The stored interval is left as it was.
    if (!settled) {
        std::string each;
        for (const auto& [slot, device] : recorded)
            each += (each.empty() ? "" : ", ") +
                    FormatText("No%d %s", {int64_t(slot + 1), ReadableInterval(device->ChkSamplingRate(asked))});
        platform::GetUi().MessageBox(AcqFormat(IDS_RUN_INTERVALS_DIFFER, {ReadableInterval(asked), each}), {},
                                     platform::MB_OK | platform::MB_ICONWARNING);
        return false;
    }
    if (interval == asked)
        return true;
    // The agreed interval becomes the project's own setting, hence the modified flag. OnRunStart
    // reads the interval after this returns and so works with the new value.
    rec->SetIntervalUs(interval);
    doc->SetModifiedFlag();
    platform::GetUi().MessageBox(
        AcqFormat(IDS_RUN_AT_INSTRUMENT_INTERVAL, {int64_t(mover + 1), ReadableInterval(asked), ReadableInterval(interval)}),
        {}, platform::MB_OK | platform::MB_ICONINFORMATION);
    return true;
}

// Starts monitoring from the idle state. Devices are started one by one and a refusal does not
// hold up the others; the window enters the monitoring state with the first that starts and stays
// idle if none does.
void CMeasureFrame::OnMonitorStart()
{
    GLBL_SYSDATA& sys = SysData();
    CMeasureDoc* doc = Doc();
    if (sys.m_nRunState != RUNSTATE_IDLE || !doc)
        return;
    if (QWidget* w = Widget())
        w->setFocus();
    ResetLiveDisplay();
    if (!CheckSamplingRate())
        return;
    ResetAlarmOutputs();
    ClearHeldValues();
    bool refused = false;
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        // Done ahead of the connection test, so a slot without a connected device loses its old
        // read window too.
        doc->ResetReadWindow(i);
        MeasureSlot* s = doc->Slot(i);
        CDevice* device = doc->Device(i);
        if (!device || !device->IsConnect())
            continue;
        // Monitoring writes no file: only the names are made.
        doc->MakeRecordFileName(-2);
        if (!device->MonitorStart(doc->RecordFolder().c_str(), ChannelReadBuffer::kCapacity)) {
            // A device that did not start (a setting its instrument refused)
            // is not monitored, and the user hears why.
            std::string reason;
            device->GetLastErrorStr(device->GetLastError(), reason);
            ShowDeviceMessage(i + 1, reason, kMessageErrorBack);
            refused = true;
            continue;
        }
        // The slot's mode and the window's state are kept apart: OnRunStop goes by the slot's mode
        // to decide which stop call a device gets.
        doc->SetRunMode(i, RUNSTATE_MONITOR);
        sys.m_nRunState = RUNSTATE_MONITOR;
        s->dataFormat = device->GetDataFormat();
        device->GetMonitorSamplingTime(s->monitorSampling);
        // A refusal stays on the message line over the others' start.
        if (!refused)
            sys.SetLastErrorText(AcqString(IDS_MSG_MONITOR_START), kMessageNoticeBack);
    }
    // Reached with this state only if at least one device started, as the method began from idle.
    if (sys.m_nRunState == RUNSTATE_MONITOR)
        BeginStart();
}

// Brings the spreadsheet transfer up and blocks until it is transferring or has failed. The thread
// object is created on first use and kept for later starts, so a start may find it still busy with
// an earlier transfer. Failures are shown here; the caller need only undo its own changes.
bool CMeasureFrame::StartTransfer(uint32_t intervalUs)
{
    CMeasureDoc* doc = Doc();
    if (!m_pDdeThread) {
        m_pDdeThread = MakeTransfer();
        if (!m_pDdeThread) {
            platform::GetUi().MessageBox(AcqString(IDS_CREATE_THREAD_ERROR), {}, platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
    }
    // Shared ending for a failed start: it asks the transfer to flush, shows the reason and yields
    // the false that StartTransfer returns.
    auto failed = [this] {
        m_pDdeThread->RequestFlush();
        // The transfer's own reason says what to mend (the program's path,
        // no spreadsheet on this system).
        const std::string reason = m_pDdeThread->LastFailure();
        platform::GetUi().MessageBox(reason.empty() ? AcqString(IDS_EXCEL_FAILED) : reason, {},
                                     platform::MB_OK | platform::MB_ICONERROR);
        return false;
    };
    // Every wait on the transfer is bounded: a thread that never answers
    // counts as a failed start.
    const int64_t until = platform::MonotonicMs() + int64_t(kTransferStartSeconds) * 1000;
    // An earlier transfer has to be disconnected before a new setup is posted. The flush request
    // is repeated on each pass, every 100 ms.
    while (!m_pDdeThread->IsDisconnected()) {
        if (platform::MonotonicMs() > until)
            return failed();
        m_pDdeThread->RequestFlush();
        platform::SleepMs(100);
    }
    // The setup has to go first; if it cannot be posted, the start is not posted either.
    if (!m_pDdeThread->PostSetup(doc, intervalUs) || !m_pDdeThread->PostStart())
        return failed();
    // The sleep comes before the test, so even a quick start takes about a second here. A
    // disconnect at this stage means the transfer gave up, and there is no point in waiting out
    // the deadline.
    while (platform::MonotonicMs() <= until) {
        platform::SleepMs(1000);
        if (m_pDdeThread->IsTransferring())
            return true;
        if (m_pDdeThread->IsDisconnected())
            return failed();
    }
    return failed();
}

// Hands the trigger settings to the devices that are about to record. It needs a document with
// recording settings, which OnRunStart has in hand when it calls. A failure on one device ends the
// loop, with the devices before it already set.
bool CMeasureFrame::ApplyTrigger()
{
    CMeasureDoc* doc = Doc();
    tDevTriggerInf trigger;
    doc->Recording()->GetTrigger(trigger);
    if (doc->CheckPriTriggerCount(trigger) != 0)
        return false;
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        CDevice* device = doc->Device(i);
        if (!device || !device->IsDeviceRecordable() || !device->IsConnect() || device->IsRecording())
            continue;
        // A copy for each device, so that nothing one call does to the structure can reach the
        // next device.
        tDevTriggerInf copy = trigger;
        if (const int error = device->SetTriggerInf(copy); error != 0) {
            std::string text;
            device->GetLastErrorStr(error, text);
            SysData().SetLastErrorText(text, kMessageErrorBack);
            return false;
        }
    }
    return true;
}

// Starts a recording. Target 2 records on the PC, target 1 on the instruments. The order matters:
// the interval is agreed first, then the counters and names are saved, the file name is made, and
// the rate and trigger are set before a device is started. A refusal after the snapshot goes
// through refuse, which puts the counters and names back.
void CMeasureFrame::OnRunStart()
{
    GLBL_SYSDATA& sys = SysData();
    sys.m_nLastRunKind = 0;
    CMeasureDoc* doc = Doc();
    if (sys.m_nRunState != RUNSTATE_IDLE || !doc || !doc->DeviceRoot())
        return;
    if (QWidget* w = Widget())
        w->setFocus();
    ResetLiveDisplay();
    auto rec = doc->Recording();
    const int32_t target = rec->Target();
    // A sample's time is the instrument's own: a PC recording takes an
    // interval its instruments can scan at.
    if (target == 2 && !AgreeRecordingInterval())
        return;
    const uint32_t interval = rec->IntervalUs();
    // Taken after the interval is settled and before the first change to the counters or names, so
    // that it holds their state from before this start.
    const RunSnapshot snapshot{sys.m_nRepeatParam, sys.m_nRepeatTotal, sys.m_nRepeatLeft,
                               doc->RecordFolder(), doc->RecordFile(), doc->SettingFile()};
    auto refuse = [&] { RestoreRun(snapshot); };

    if (target == 2) {
        const int64_t samples = rec->SamplesPerRun();
        rec->StoreSamplesPerRun(samples);
        // Zero left means a new series, which takes its sample and repeat counts from the
        // settings. Otherwise this is a further run of the series under way, and the counts it
        // began with stay in force.
        if (sys.m_nRepeatLeft == 0) {
            sys.m_nRepeatParam = samples;
            sys.m_nRepeatTotal = rec->RepeatCount();
            if (sys.m_nRepeatTotal == 0)
                return refuse();
            sys.m_nRepeatLeft = sys.m_nRepeatTotal;
        }
        // Runs of a series are numbered from 0: with 3 in total, the runs find 3, 2 and 1 left and
        // get 0, 1 and 2. A single run or a ring recording passes -1 instead. The number is worked
        // out before the count is lowered below, or it would be one too high.
        const int index = sys.m_nRepeatTotal == 1 || rec->RingFlag() ? -1 : sys.m_nRepeatTotal - sys.m_nRepeatLeft;
        if (!doc->MakeRecordFileName(index))
            return refuse();
        sys.m_nRepeatLeft -= 1;
        if (IsExcelTransferOn()) {
            // The transfer takes intervals of half a second and longer.
            if (interval < 500000) {
                platform::GetUi().MessageBox(AcqString(IDS_EXCEL_TOO_FAST), {}, platform::MB_OK | platform::MB_ICONWARNING);
                return refuse();
            }
            if (!StartTransfer(interval))
                return refuse();
        }
    } else if (target == 1) {
        // A recordable value of exactly 1 marks an instrument whose recording is kept on the PC
        // even under target 1, so a record file name is needed. Other nonzero values are
        // recordable too but do not count here.
        int pcRecorded = 0;
        for (int i = 0; i < doc->DeviceCount(); ++i)
            if (CDevice* device = doc->Device(i); device && device->IsConnect() && device->IsDeviceRecordable() == 1)
                ++pcRecorded;
        if (pcRecorded > 0) {
            if (!doc->MakeRecordFileName(-1))
                return refuse();
            sys.m_nRepeatLeft = 0;
        }
    }

    ClearHeldValues();
    // The calculation and analysis objects work with the same interval as the devices, so they get
    // it before data arrives.
    for (CTreeData* group : {doc->CalcRoot(), doc->AnalysisRoot()})
        if (group && group->Object())
            group->Object()->SetSamplingRate(interval);
    if (!CheckSamplingRate())
        return refuse();
    ResetAlarmOutputs();
    if (!ApplyTrigger())
        return refuse();

    // Monitor attempts left, by slot. Slots that are not started stay at 0 and are passed over by
    // the loop at the end.
    std::vector<int> retries(size_t(doc->DeviceCount()), 0);
    int started = 0;
    int pcStarted = 0;
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        doc->ResetReadWindow(i);
        MeasureSlot* s = doc->Slot(i);
        s->lostScansReported = false;
        s->runErrorText.clear();
        CDevice* device = doc->Device(i);
        if (!device || !device->IsConnect())
            continue;
        const uint32_t recordable = device->IsDeviceRecordable();
        if (!recordable || device->IsRecording())
            continue;
        // Under target 1, an instrument with recordable value 1 is put in mode 2, the mode of a PC
        // recording. The others get the target itself.
        device->SetRecordMode(target == 1 && recordable == 1 ? 2 : target);
        s->dataFormat = device->GetDataFormat();
        if (!s->channelOn.empty())
            doc->FillChannelTables(i);
        s->channelOnCount = device->GetSampleChannelNum();
        if (target == 2) {
            // Interval, ring flag and file name are all in place before MeasureStart sets the
            // recording going.
            device->SetPCSamplingRate(interval);
            device->EnableRingRecord(rec->RingFlag() ? 1 : 0);
            device->SetFileName(doc->RecordFile().c_str());
            if (!device->MeasureStart(doc->RecordFile().c_str(), sys.m_nRepeatParam)) {
                // A device that did not start is not waited for.
                std::string reason;
                device->GetLastErrorStr(device->GetLastError(), reason);
                ShowDeviceMessage(i + 1, reason, kMessageErrorBack);
                continue;
            }
            // Until its run is saved, what the device records is the only
            // copy: its record file outlives the device.
            device->SetModified(1);
            doc->SetRunMode(i, RUNSTATE_PC_RECORD);
            sys.m_nRunState = RUNSTATE_PC_RECORD;
            ++pcStarted;
            sys.SetLastErrorText(AcqString(IDS_MSG_MEASURE_START_PC), kMessageNoticeBack);
        } else if (target == 1) {
            doc->MakeRecordFileName(-2);
            device->SetAutoCopyDir(rec->CopyFlag() ? doc->RecordFolder().c_str() : "");
            device->SetFileName(doc->RecordFile().c_str());
            device->MeasureStart(nullptr, 0);
            if (recordable == 1)
                device->SetModified(1);
            // The slot tells where this device's data is kept, while the window's state below is
            // the instrument recording for the whole run. OnRunStop therefore ends such a slot by
            // its own mode.
            doc->SetRunMode(i, recordable == 1 ? RUNSTATE_PC_RECORD : RUNSTATE_DEV_RECORD);
            sys.m_nRunState = RUNSTATE_DEV_RECORD;
            device->GetMonitorSamplingTime(s->monitorSampling);
            retries[size_t(i)] = 3;
            ++started;
            ClearHeldValues();
            sys.SetLastErrorText(AcqString(IDS_MSG_MEASURE_START_DEV), kMessageNoticeBack);
        }
    }
    // No PC recording started, so the run did not take place and its number in the series is given
    // back.
    if (target == 2 && pcStarted == 0)
        return refuse();
    if (pcStarted > 0 || started > 0)
        BeginStart();
    // Instruments that record by themselves are also monitored, so that the window has data to
    // show. Each started slot gets up to three tries, one per pass, and leaves the count on
    // success or after the last failure; the loop thus ends within three passes. Giving up on
    // monitoring does not stop the recording.
    while (target == 1 && started > 0) {
        for (int i = 0; i < doc->DeviceCount() && started > 0; ++i) {
            int& left = retries[size_t(i)];
            if (left == 0)
                continue;
            CDevice* device = doc->Device(i);
            if (device && device->MonitorStart(doc->RecordFolder().c_str(), ChannelReadBuffer::kCapacity)) {
                left = 0;
                --started;
            } else if (--left == 0) {
                --started;
            }
        }
    }
}

// Ends whatever is running at the user's request. Monitoring is over at once, but a recording
// moves to its end state, which is not idle, so neither start command is accepted while it lasts.
void CMeasureFrame::OnRunStop()
{
    GLBL_SYSDATA& sys = SysData();
    CMeasureDoc* doc = Doc();
    if (doc)
        doc->m_bStoppedByUser = 1;
    // Drops the remaining runs of a series; the next start then begins a new one.
    sys.m_nRepeatLeft = 0;
    if (!doc || doc->DeviceCount() == 0) {
        sys.m_nRunState = RUNSTATE_IDLE;
        return;
    }
    // A recording that nothing has started yet: what it ends with is told
    // as that, not as a run's end.
    m_stoppedBeforeTrigger = false;
    // Has to be worked out before the state and the slot modes are changed below, since it reads
    // both.
    if (sys.m_nRunState == RUNSTATE_PC_RECORD)
        for (int i = 0; i < doc->DeviceCount(); ++i)
            if (CDevice* device = doc->Device(i);
                device && doc->RunMode(i) == RUNSTATE_PC_RECORD && device->IsStartTriggerWaiting())
                m_stoppedBeforeTrigger = true;
    switch (sys.m_nRunState) {
    case RUNSTATE_MONITOR:
        sys.SetLastErrorText(AcqString(IDS_MSG_MONITOR_END), kMessageNoticeBack);
        sys.m_nRunState = RUNSTATE_IDLE;
        break;
    case RUNSTATE_DEV_RECORD: sys.m_nRunState = RUNSTATE_DEV_RECORD_END; break;
    case RUNSTATE_PC_RECORD: sys.m_nRunState = RUNSTATE_PC_RECORD_END; break;
    default: sys.m_nRunState = RUNSTATE_IDLE; break;
    }
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        CTreeData* node = doc->DeviceNode(i);
        if (!node) {
            doc->SetRunMode(i, 0);
            continue;
        }
        CDevice* device = node->Device();
        if (!device)
            continue;
        // Goes by the slot's own mode, as a run can mix instrument and PC recordings. Slots that
        // were not running are set to 0 without a call to the device.
        switch (doc->RunMode(i)) {
        case RUNSTATE_MONITOR:
            device->MonitorStop();
            doc->SetRunMode(i, 0);
            break;
        case RUNSTATE_DEV_RECORD:
            device->MeasureStop();
            doc->SetRunMode(i, RUNSTATE_DEV_RECORD_END);
            break;
        case RUNSTATE_PC_RECORD:
            device->MeasureStop();
            doc->SetRunMode(i, RUNSTATE_PC_RECORD_END);
            break;
        default: doc->SetRunMode(i, 0); break;
        }
    }
}

// Tells the recording devices to stop but leaves the run state, the slot modes and the repeat
// count alone, unlike OnRunStop. A series can therefore go on after it.
void CMeasureFrame::StopMeasuring()
{
    const int32_t state = SysData().m_nRunState;
    CMeasureDoc* doc = Doc();
    if (!doc || (state != RUNSTATE_DEV_RECORD && state != RUNSTATE_PC_RECORD))
        return;
    for (int i = 0; i < doc->DeviceCount(); ++i) {
        CDevice* device = doc->Device(i);
        if (!device)
            continue;
        // A PC recording gets the stop call only while its device still reports that it is
        // recording; an instrument recording gets it in either case.
        if (doc->RunMode(i) == RUNSTATE_DEV_RECORD || (doc->RunMode(i) == RUNSTATE_PC_RECORD && device->IsRecording()))
            device->MeasureStop();
    }
}

// Chooses by slot mode, so devices that are idle or being monitored get no trigger.
void CMeasureFrame::OnManualTrigger()
{
    CMeasureDoc* doc = Doc();
    for (int i = 0; doc && i < doc->DeviceCount(); ++i)
        if (CDevice* device = doc->Device(i);
            device && (doc->RunMode(i) == RUNSTATE_DEV_RECORD || doc->RunMode(i) == RUNSTATE_PC_RECORD))
            device->SendTrigger();
}

// Steps 0, 1, 2, 3 and back to 0. A value outside that range counts as 0 and so moves on to 1.
void CMeasureFrame::CycleViewMode()
{
    if (m_nViewMode < 0 || m_nViewMode > 3)
        m_nViewMode = 0;
    m_nViewMode = (m_nViewMode + 1) % 4;
}

// ---- the window's menu ------------------------------------------------------------

platform::Menu CMeasureFrame::AcquisitionMenu(const platform::Menu& mainMenu)
{
    using platform::MenuEntry;
    // The first number is the depth: the layout commands at 1 belong under the layout title before
    // them. An entry with neither a command nor a title is a separator.
    static const MenuEntry kMeasure[] = {
        {0, ID_MONITOR, nullptr, IDS_MENU_MONITOR},
        {0, ID_RECORD_START, nullptr, IDS_MENU_RECORD_START},
        {0, ID_RECORD_STOP, nullptr, IDS_MENU_RECORD_END},
        {0, ID_MANUAL_TRIGGER, nullptr, IDS_MENU_MANUAL_TRIGGER},
        {0, ID_ALARM_STOP, nullptr, IDS_MENU_ALARM_STOP},
        {0, 0, nullptr, 0},
        {0, ID_FILE_SAVE, nullptr, IDS_MENU_SAVE_PROJECT},
        {0, ID_DESIGN_MODE, nullptr, IDS_MENU_DESIGN_MODE},
        {0, 0, nullptr, IDS_MENU_LAYOUT},
        {1, ID_LAYOUT_NORMAL, nullptr, IDS_MENU_LAYOUT_NORMAL},
        {1, ID_LAYOUT_DETAIL, nullptr, IDS_MENU_LAYOUT_DETAIL},
        {1, ID_LAYOUT_DISPLAY, nullptr, IDS_MENU_LAYOUT_DISPLAY},
        {1, ID_LAYOUT_FULL, nullptr, IDS_MENU_LAYOUT_FULL},
        {1, ID_FULL_SIZE_CYCLE, nullptr, IDS_MENU_CYCLE_LAYOUT},
    };
    static const MenuEntry kCondition[] = {
        {0, ID_INSTRUMENT_SETTINGS, nullptr, IDS_MENU_INSTRUMENT_SETTINGS},
        {0, ID_PC_SETTINGS, nullptr, IDS_MENU_PC_SETTINGS},
        {0, ID_RECORD_MEMORY_SETTINGS, nullptr, IDS_RECORD_MEMORY_SETTINGS},
        {0, ID_AMP_SETTINGS, nullptr, IDS_AMP_SETTINGS},
        {0, ID_TRIGGER_SETTINGS, nullptr, IDS_TRIGGER_SETTINGS},
        {0, ID_SYSTEM_SETTINGS, nullptr, IDS_SYSTEM_SETTINGS},
    };
    static const MenuEntry kDisplay[] = {
        {0, ID_DISPLAY_SETTINGS, nullptr, IDS_MENU_DISPLAY_SETTINGS_PAGE},
        {0, ID_DATA_DISPLAY_SETTINGS, nullptr, IDS_MENU_DATA_DISPLAY_SETTINGS},
        {0, 0, nullptr, 0},
        {0, ID_CALC_SETTINGS, nullptr, IDS_MENU_CALC_SETTINGS},
        {0, ID_FFT_SETTINGS, nullptr, IDS_MENU_FFT_SETTINGS},
        {0, 0, nullptr, 0},
        {0, ID_DIVIDED_DISPLAY, nullptr, IDS_MENU_DIVIDED_DISPLAY},
        {0, ID_CASCADE_DISPLAY, nullptr, IDS_MENU_CASCADE_DISPLAY},
    };
    // ID_ACQ_TRANSITION has to stay first here: OnUpdateAcqTransition finds this popup by the
    // command of its first item.
    static const MenuEntry kTransition[] = {
        {0, ID_ACQ_TRANSITION, nullptr, IDS_MENU_ACQ_TRANSITION},
        {0, ID_MEMORY_CONVERSION, nullptr, IDS_MENU_MEMORY_CONVERSION},
        {0, ID_EXCEL_TRANSFER, nullptr, IDS_MENU_EXCEL_TRANSFER},
    };
    // Comes before the titles are looked up with AcqString further down.
    RegisterAcquisitionStrings();
    // The project's window closes from the File menu too.
    platform::Menu menu = WindowMenuBase(mainMenu);
    // After the main menu's first two (file, view): measuring, then the
    // three settings menus.
    const struct {
        uint32_t title;
        const MenuEntry* entries;
        size_t count;
    } popups[] = {{IDS_MENU_MEASURE, kMeasure, std::size(kMeasure)},
                  {IDS_MENU_CONDITION, kCondition, std::size(kCondition)},
                  {IDS_MENU_DISPLAY_SETTINGS, kDisplay, std::size(kDisplay)},
                  {IDS_MENU_DATA_TRANSITION, kTransition, std::size(kTransition)}};
    // A main menu with fewer than two items gets the popups at its end. The position then goes up
    // with each insertion, which keeps them in the order of the table.
    uint32_t position = uint32_t(std::min(2, menu.GetMenuItemCount()));
    for (const auto& p : popups)
        menu.InsertPopup(position++, platform::MF_BYPOSITION, AcqString(p.title),
                         platform::Menu::FromTable(p.entries, p.count, kShellModule));
    return menu;
}

// The text is set on each update, but the menu itself is changed only when the device code differs
// from the last one seen or a change is marked as pending.
void CMeasureFrame::OnUpdateAmpSettings(platform::CommandUi& ui)
{
    CPlatformApp* app = GetPlatformApp();
    const int32_t code = app ? app->GetCurrentDeviceCode() : 0;
    if (code == 401) {
        // The instrument's context menu names it the short way.
        CMeasureDispView* view = View();
        ui.SetText(AcqString(view && view->TakeDevice401MenuFlag() ? IDS_CASE_SETTING_SHORT : IDS_CASE_SETTING));
    } else {
        ui.SetText(AcqString(IDS_AMP_SETTINGS));
    }
    if (!m_conditionMenuPending && code == m_conditionMenuCode)
        return;
    m_conditionMenuCode = code;
    m_conditionMenuPending = false;
    platform::MdiFrame* main = GetMainFrame();
    if (main && code == 401) {
        main->GetMenu().DeleteMenu(ID_TRIGGER_SETTINGS, platform::MF_BYCOMMAND);
        main->GetMenu().DeleteMenu(ID_TRIGGER_SETTINGS_ALT, platform::MF_BYCOMMAND);
    }
}

void CMeasureFrame::OnUpdateAcqTransition(platform::CommandUi& ui)
{
    CPlatformApp* app = GetPlatformApp();
    const int32_t code = app ? app->GetCurrentDeviceCode() : 0;
    // Returns before the code is noted, so a change of device during a run is still dealt with by
    // the first update after it.
    if (code == 401 && SysData().m_nRunState != RUNSTATE_IDLE) {
        ui.Enable(false);
        return;
    }
    if (!m_dataMenuPending && code == m_dataMenuCode)
        return;
    m_dataMenuCode = code;
    m_dataMenuPending = false;
    platform::MdiFrame* main = GetMainFrame();
    if (!main)
        return;
    platform::Menu& bar = main->GetMenu();
    if (code == 401) {
        bar.DeleteMenu(ID_MEMORY_CONVERSION, platform::MF_BYCOMMAND);
        return;
    }
    // The popup that holds this command gets "Record/memory settings" back.
    for (int i = 0; i < bar.GetMenuItemCount(); ++i)
        if (platform::Menu* popup = bar.GetSubMenu(i); popup && popup->GetMenuItemID(0) == ID_ACQ_TRANSITION) {
            // The item count keeps repeated changes of device from stacking up copies of the
            // entry.
            if (popup->GetMenuItemCount() < 2)
                popup->AppendMenu(platform::MF_STRING, ID_MEMORY_CONVERSION, AcqString(IDS_RECORD_MEMORY_SETTINGS));
            break;
        }
}

// Keeps no note of the last device code, unlike the two handlers above, and asks for the removal
// on each update while the code is 401.
void CMeasureFrame::OnUpdateCalcSettings(platform::CommandUi&)
{
    CPlatformApp* app = GetPlatformApp();
    platform::MdiFrame* main = GetMainFrame();
    if (main && app && app->GetCurrentDeviceCode() == 401)
        main->GetMenu().DeleteMenu(ID_FFT_SETTINGS, platform::MF_BYCOMMAND);
}
