// CDevTW2200: the reception loop of measuring and monitoring, on the command
// worker. Each pass asks every usable unit for its newest scan ("RRB"),
// assembles one sample of all channels once every unit has answered, runs
// the trigger checks, keeps samples before the start in the pre-trigger ring,
// appends samples to the writer record file, serves the initial-balance
// requests and paces itself on the scan interval.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/RingBuffer.h"
#include "TW8400/ScanAssembler.h"
#include "TW8400/ScanClock.h"
#include "TW8400/TW8400Strings.h"
#include "framework/Amp.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Lock.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Paths.h"

namespace {

constexpr int kErrReception = 30;
constexpr int kErrWrite = 18;
constexpr int kErrDiskFull = 25;
constexpr int32_t kRequestBalanceUnit = 100;
constexpr int32_t kRequestBalanceAll = 110;
constexpr int kMinRingSlots = 1024;
// The longest a start spends reading what the units hold.
constexpr int64_t kHeldReadLimitMs = 2000;

bool IsReadableUnitType(int32_t type) { return (type >= 1 && type <= 4) || type == -6; }

} // namespace

// ---- data-get status ----

void CDevTW2200::ClearDataGetStatus(int32_t status[kUnitSlots])
{
    std::fill(status, status + kUnitSlots, 0);
}

void CDevTW2200::SetDataGetStatus(int unit, int32_t status[kUnitSlots])
{
    if (unit >= 1 && unit <= kUnitSlots)
        status[unit - 1] = 1;
}

int CDevTW2200::CheckDataGetStatus(const int32_t status[kUnitSlots]) const
{
    int usable = 0;
    int got = 0;
    for (int unit = 1; unit <= kUnitSlots; ++unit) {
        if (!IsReadableUnitType(m_scanner.GetUnitType(unit)))
            continue;
        ++usable;
        if (status[unit - 1])
            ++got;
    }
    if (got == usable)
        return 2;
    return got > 0 ? 1 : 0;
}

// ---- small helpers ----

void CDevTW2200::ConvertEnableData(int16_t* sample) const
{
    if (!sample)
        return;
    // The enabled channels come in channel order, so entry i never lies
    // before position i and the copy may run in place.
    const int n = int(m_dataChannels.size());
    for (int i = 0; i < n; ++i) {
        const int ch = m_dataChannels[size_t(i)];
        if (ch >= 1 && ch <= int(m_amps.size()))
            sample[i] = sample[ch - 1];
    }
}

void CDevTW2200::RemoveFile(const std::string& name)
{
    if (!name.empty() && platform::FileExists(name))
        platform::RemoveFile(name);
}

uint32_t CDevTW2200::PaceSleepMs(int32_t t, uint32_t elapsed)
{
    uint32_t d = t >= 10 ? uint32_t(t / 2) : 5u;
    if (elapsed > d)
        return 5;
    d -= elapsed;
    return std::min<uint32_t>(d, 1000);
}

int32_t CDevTW2200::PreTriggerSlots(int32_t p, int32_t t, uint32_t deviceScanTime, uint32_t viewRate)
{
    if (p < 1)
        return kMinRingSlots;
    const double x = t > 99 ? 50000.0 : std::max(1.0, deviceScanTime / 2.0);
    const double s = double(viewRate) / x * double(p) + 10.0;
    // A ring never larger than what the record could want of it.
    return int32_t(std::clamp(s, double(kMinRingSlots), 1e7));
}

void CDevTW2200::SendMessageChangeSamplingRate()
{
    if (m_owner && m_noticeMsg)
        m_owner->Post(m_noticeMsg, 26, 0);
}

void CDevTW2200::SendMessageDeviceComment()
{
    if (m_owner && m_noticeMsg)
        m_owner->Post(m_noticeMsg, 12, 0);
}

// ---- the instrument's state ----

bool CDevTW2200::DoCheckDeviceStatus(MEM_REC_COND_TW* cond)
{
    const int status = DoGettingDeviceStatusEx();
    if (status == 0 && m_driver && m_driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT)
        return false;
    if (m_recordMode != 1) {
        SetTriggerCount(-1);
    } else if (status == 5) {
        int count = std::max(GetTriggerCount(), 0);
        if (cond && cond->devState != 5)
            ++count;
        SetTriggerCount(count);
    } else if (status == 3 && GetTriggerCount() < 1) {
        SetTriggerCount(1);
    } else if (status != 3) {
        SetTriggerCount(-1);
    }
    SetDevStateEx(status);
    if (cond)
        cond->devState = status;
    return true;
}

int CDevTW2200::GetMeasureStatus(int& detail)
{
    if (m_receiving && m_notAnswering)
        return kMeasureStatusNoAnswer;
    int base = 0;
    if (!CDevice::GetMeasureStatus(base))
        return 0;
    const int count = GetTriggerCount();
    const bool counted = count > 0;
    if (counted)
        detail = count;
    const int state = GetDevStateEx();
    if (state == 1 || state == 2)
        return 2 + (counted ? 1 : 0);
    if (state >= 3 && state <= 5)
        return state | (counted ? 1 : 0);
    return 0;
}

// ---- initial balance ----

// Balances one channel of a unit, the whole unit (channelInUnit 0) or every
// unit, and stores the values read back into the units' channels.
int CDevTW2200::BalanceUnit(int unit, int channelInUnit, bool all)
{
    if (!m_driver || channelInUnit < 0 || channelInUnit > kUnitChannels)
        return 0;
    // The balance and its results are one exchange with the instrument.
    platform::Lock exchange(m_driver->ExchangeLock());
    if (all ? !m_driver->InitialBalanceAll() : !m_driver->InitialBalance(unit, channelInUnit))
        return 0;
    const int first = all ? 1 : unit;
    const int last = all ? kUnitSlots : unit;
    for (int u = first; u <= last; ++u) {
        int32_t values[kUnitChannels] = {};
        if (!m_driver->ReadBalanceResult(u, values))
            continue;
        for (int i = 0; i < kUnitChannels; ++i) {
            const int ch = (u - 1) * kUnitChannels + i + 1;
            auto* amp = dynamic_cast<CAmpTW2200General*>(GetAmpPtr(ch));
            if (amp)
                amp->SetBalance(std::clamp<int32_t>(values[i], -32768, 32768));
        }
    }
    return 1;
}

void CDevTW2200::SendWaitCommand()
{
    for (;;) {
        BalanceRequest request;
        {
            std::lock_guard lock(m_requestLock);
            if (m_requests.empty())
                return;
            request = m_requests.front();
            m_requests.erase(m_requests.begin());
        }
        if (request.code == kRequestBalanceUnit)
            BalanceUnit(request.unit, request.arg, false);
        else if (request.code == kRequestBalanceAll)
            BalanceUnit(0, 0, true);
        ++m_requestsTaken;
    }
}

// While monitoring the reception owns the instrument: the request waits in
// its queue until a pass has served it (bounded).
int CDevTW2200::QueueBalance(int32_t code, int32_t unit, int32_t arg)
{
    if (GetRecState() != 0 || GetDeviceStatus() != 3 || !m_receiving)
        return BalanceUnit(unit, code == kRequestBalanceAll ? 0 : arg, code == kRequestBalanceAll);
    int64_t ticket = 0;
    {
        std::lock_guard lock(m_requestLock);
        if (int(m_requests.size()) >= kMaxBalanceRequests)
            return 0;
        ticket = m_requestsTaken.load() + int64_t(m_requests.size()) + 1;
        m_requests.push_back({code, unit, arg});
    }
    int waited = 0;
    while (m_requestsTaken.load() < ticket) {
        if (waited >= kCommandDoneWaitMs) {
            PutErrorLog("CDevTW2200::DoInitialBalance(): not served within %d ms\n", kCommandDoneWaitMs);
            SetLastError(34);
            return 0;
        }
        platform::SleepMs(100);
        waited += 100;
    }
    platform::SleepMs(100);
    return 1;
}

int CDevTW2200::DoInitialBalance(int unit, int arg) { return QueueBalance(kRequestBalanceUnit, unit, arg); }

int CDevTW2200::DoAllInitialBalance(int arg) { return QueueBalance(kRequestBalanceAll, 0, arg); }

// ---- the pre-trigger write ----

// Moves the newest samples of the ring, at most the pre-trigger count, into
// the record, oldest first; the ring is empty afterwards. 0, or -1 when the
// record cannot be written.
int CDevTW2200::WriteRingToRecord(CRingBuffer& ring)
{
    const int32_t held = ring.GetCount();
    const int32_t p = m_triggerInf.GetPreTriggerOn() ? m_triggerInf.GetPreTriggerLength() : 0;
    const int32_t skip = std::max(0, held - std::max(p, 0));
    std::vector<int16_t> values(size_t(ring.GetChannelCount()));
    DATE_TIME time;
    int32_t flag = 0;
    int result = 0;
    int32_t written = 0;
    for (int32_t k = 0; k < held; ++k) {
        const int32_t next = ring.Read(&flag, time, values.data());
        if (k >= skip && result == 0) {
            ConvertEnableData(values.data());
            const UNEVEN_DATA0 s{time.time, time.day, values.data()};
            m_writer->AppendData(&s, 1);
            if (m_writer->HasWriteError())
                result = -1;
            else
                ++written;
        }
        if (next < 0)
            break;
    }
    if (result == 0 && written > 0 && !m_writer->IsRingMode() && m_lineLimit > 0)
        m_lineLimit += written;
    return result;
}

// ---- before the start ----

void CDevTW2200::TakeSampleBeforeStart(std::unique_ptr<CRingBuffer>& ring, bool& started, int& preResult,
                                       int triggerState, const DATE_TIME& sampleTime, const int16_t* current,
                                       int16_t* work)
{
    CFileTW2200* W = m_writer.get();
    const int32_t channels = ring->GetChannelCount();
    KeepWaitingSample(current, channels);
    const int wait = GetWaitStatus();
    if (wait == 0) {
        platform::Lock lock(m_deviceLock);
        std::lock_guard file(m_recordFileLock);
        if (ring->GetCount() == 1) {
            DATE_TIME when;
            ring->GetLast(when, work);
            ConvertEnableData(work);
            const UNEVEN_DATA0 s{when.time, when.day, work};
            W->AppendData(&s, 1);
        } else if (ring->GetCount() > 1) {
            preResult = WriteRingToRecord(*ring);
        }
        ring = std::make_unique<CRingBuffer>(channels, ring->GetSlotCount());
        m_preRing = ring.get();
        WaitStartTrigCancel();
        started = true;
        SetSampleCount(W->GetSamplePoint());
    } else if (wait == 1 && triggerState == 0) {
        SetWaitStatus(2);
        SendMeasureReadyMessage();
        ring->Write(sampleTime, current);
    } else if (wait == 1 && triggerState == 2) {
        SetWaitStatus(2);
        SendStartTriggerMessage();
        if (ring->GetCount() > 0) {
            platform::Lock lock(m_deviceLock);
            std::lock_guard file(m_recordFileLock);
            preResult = WriteRingToRecord(*ring);
            ring = std::make_unique<CRingBuffer>(channels, ring->GetSlotCount());
            m_preRing = ring.get();
        }
        started = true;
    } else {
        ring->Write(sampleTime, current);
    }
}

// ---- what the reception does when the instrument falls silent ----

bool CDevTW2200::OnInstrumentSilent(CDriverTW2200& driver, SilenceWatch& watch)
{
    const int64_t now = platform::MonotonicMs();
    if (!watch.silent) {
        watch.silent = true;
        NoteSilenceBegan(watch);
        m_notAnswering = 1;
        PutErrorLog("CDevTW2200::ReceiveProc(): the instrument does not answer (%d); asking again\n",
                    driver.GetLastCode());
        // The window tells the user; the recording goes on meanwhile.
        SendMessageToApp(kNoticeStatusText, kErrAnswerTimeout);
    }
    if (now - watch.lastAnswer >= m_silenceLimitMs)
        return false;
    // The instrument is asked again on the same connection: one made anew
    // may lose what the instrument holds. Only a connection that went, or
    // a silence of a good share of the limit, is worth a new one (an
    // answer that comes late then belongs to the one closed).
    const bool gone = driver.GetLastCode() != CDriverTW2200::TRANSPORT_TIMEOUT;
    if (!m_stopRequest && (gone || now - watch.lastAnswer >= m_silenceLimitMs / kReconnectShareOfLimit)) {
        if (driver.Reconnect())
            PutErrorLog("CDevTW2200::ReceiveProc(): the connection was made anew\n");
        else
            PutLog("CDevTW2200::ReceiveProc(): no connection yet: %s\n", driver.GetTransportError().c_str());
    }
    return true;
}

void CDevTW2200::OnInstrumentAnswered(SilenceWatch& watch)
{
    const int64_t now = platform::MonotonicMs();
    if (watch.silent) {
        PutErrorLog("CDevTW2200::ReceiveProc(): the instrument answers again after %lld ms\n",
                    (long long)SilenceLastedMs(watch, now));
        // What the silence cost shows as the next gap.
        m_losses.SilenceEnded(now - watch.lastAnswer);
        watch.silent = false;
        m_notAnswering = 0;
        // The window's "no answer" gives way to this.
        const int64_t tenths = (SilenceLastedMs(watch, now) + 50) / 100;
        SendMessageToApp(kNoticeAnswersAgain, int32_t(std::clamp<int64_t>(tenths, 0, 32767)));
    }
    watch.lastAnswer = now;
}

bool CDevTW2200::RefusedForGood(bool refused, int64_t now, int64_t& refusedSince, const CDriverTW2200& driver)
{
    if (!refused) {
        refusedSince = -1;
        return false;
    }
    if (refusedSince < 0) {
        refusedSince = now;
        return false;
    }
    if (now - refusedSince < kRefusalRunMs)
        return false;
    PutErrorLog("CDevTW2200::ReceiveProc(): the instrument refuses the data read (e%02d) for %lld ms\n",
                driver.GetLastCode(), (long long)(now - refusedSince));
    SetLastError(kErrReception);
    return true;
}

bool CDevTW2200::GoOnAfterSilentPass(CDriverTW2200& driver, SilenceWatch& watch, bool& lost)
{
    if (m_stopRequest) {
        // The stop ended the exchange. A question the instrument had left
        // unanswered that long means it was silent as the run ended (one
        // put just before, after a pass of slow answers, says nothing).
        if (platform::MonotonicMs() - std::max(watch.lastAnswer, watch.asked) >= kSilentAtStopMs)
            watch.silent = true;
        return false;
    }
    if (!OnInstrumentSilent(driver, watch)) {
        lost = true;
        return false;
    }
    PauseReception(kSilentPassPauseMs);
    return true;
}

void CDevTW2200::EndSilenceWatch(CDriverTW2200& driver, const SilenceWatch& watch, bool lost, bool& resultFlag)
{
    driver.SetAnswerWaitLimit(UINT32_MAX);
    m_notAnswering = 0;
    // A run that ended while the instrument did not answer leaves it be:
    // the stop asks it nothing.
    if (watch.silent)
        m_instrumentSilent = 1;
    if (lost) {
        PutErrorLog("CDevTW2200::ReceiveProc(): the instrument has not answered for %lld ms: the recording ends\n",
                    (long long)(platform::MonotonicMs() - watch.lastAnswer));
        SetLastError(kErrReception);
        resultFlag = true;
    }
}

void CDevTW2200::PauseReception(uint32_t ms)
{
    // In short steps: a stop never waits for a long pause to end.
    constexpr uint32_t kStepMs = 20;
    const int64_t until = platform::MonotonicMs() + ms;
    for (int64_t now = platform::MonotonicMs(); now < until && !m_stopRequest; now = platform::MonotonicMs())
        platform::SleepMs(uint32_t(std::min<int64_t>(kStepMs, until - now)));
}

int64_t CDevTW2200::SilenceLimitMs()
{
    return std::max<int64_t>(1000, GetRecvTimeout(int32_t(kSilenceLimitMs)));
}

int64_t CDevTW2200::IntervalTicks(int32_t intervalMs) const
{
    return std::max<int64_t>(1, (int64_t(intervalMs) * m_model.ticksPerSecond + 500) / 1000);
}

// ---- the loop ----

namespace {

// A time stamp of ticks since the first day.
DATE_TIME FromTicks(int64_t ticks, const CInstrumentModel& model)
{
    return AddDateTime(DATE_TIME{}, ticks, model);
}

// Reads what the units hold at the start of a run (for a bounded time),
// oldest first, into one queue a unit. The scans teach the clock where the
// instrument's count began. An instrument that does not answer is left to
// the loop, which asks it again.
void ReadHeldScans(CDriverTW2200& driver, const CScanAssembler& assembler, CScanClock& clock,
                   std::vector<std::deque<UnitScan>>& held, const std::atomic<int>& stop)
{
    const int64_t until = platform::MonotonicMs() + kHeldReadLimitMs;
    for (const int32_t unit : assembler.Units()) {
        while (!stop && platform::MonotonicMs() < until) {
            TW2DRV_INF_UNIT_DATA data;
            const int rc = driver.ReadUnitData(unit, data);
            if (rc != CDriverTW2200::ANSWER_OK)
                break; // nothing more held, a flagged scan, a refusal or silence: the loop's to judge
            held[size_t(unit)].push_back(ScanOfRead(data));
            clock.Note(assembler.TicksOf(data.value));
        }
        if (driver.GetLastResult() == CDriverTW2200::RESULT_TRANSPORT)
            return;
    }
}

} // namespace

int CDevTW2200::ReceiveProc(int)
{
    CFileTW2200* W = m_writer.get();
    CDriverTW2200* driver = m_driver.get();
    if (!W || !driver || !W->IsOpen())
        return 0;
    const int n = int(m_amps.size());
    const int32_t t = GetUseScanInterval(true);
    const uint32_t intervalUs = uint32_t(std::max(t, 0)) * 1000u;
    SetRecordPeriod(intervalUs);
    m_deviceScanTime = intervalUs;

    const int64_t e = m_lineLimit;
    bool limited = false;
    int64_t L = 0;
    if (e > 0) {
        limited = true;
        // In floating point: a caller's end sample may be anything.
        if (t > 0)
            L = int64_t(std::min(1e15, double(e - 1) * double(m_generalSampleTime) / (double(t) * 1000.0))) + 1;
    }
    if (m_followFlag)
        limited = false;

    std::vector<int16_t> current(size_t(std::max(n, 1)));
    std::vector<int16_t> work(size_t(std::max(n, 1)));
    int16_t units[kUnitSlots][kUnitChannels] = {};
    int32_t status[kUnitSlots] = {};
    SetLastError(0);
    m_losses.Reset();
    m_unusableError = 0;
    m_unusableAtEnd = false;
    m_notAnswering = 0;

    // A ring recording runs on, keeping its last L samples.
    if (m_ringRecord && L > 0) {
        limited = false;
        W->EnableRingMode(L);
    } else {
        W->DisableRingMode();
    }
    W->SetMonitorMode(m_recordMode == 2 && !m_monitoring ? 0 : 1);
    const bool statusCheck = m_internalMonitor || (m_recordMode != 2 && !m_monitoring);
    // Multi-scan groups scan at intervals of their own: their scans share no
    // counter, and a sample holds each unit's newest values.
    const bool keepStatus = GetScanMode() != 0 && m_recordMode != 2;
    const bool aligned = !keepStatus;

    W->WriteHeader();
    SetSampleCount(0);
    bool started = false;
    CScanAssembler::Gap preStartGap; // gaps while waiting for the start
    bool first = true;
    int preResult = 0;
    InitCheckTrigger();

    const int32_t p = m_triggerInf.GetPreTriggerOn() ? m_triggerInf.GetPreTriggerLength() : 0;
    const uint32_t viewRate = W->GetViewSamplingRate() ? W->GetViewSamplingRate() : m_common->GetSamplingPeriod();
    std::unique_ptr<CRingBuffer> ring(
        new (std::nothrow) CRingBuffer(std::max(n, 1), PreTriggerSlots(p, t, m_deviceScanTime, viewRate)));
    if (!ring) {
        SetLastError(kErrReception);
        return -1;
    }
    m_preRing = ring.get();

    bool resultFlag = false;
    if (m_startError) {
        resultFlag = true;
        m_stopRequest = 1;
    }
    MEM_REC_COND_TW cond;
    int triggerState = 0;

    std::vector<int32_t> readable;
    for (int unit = 1; unit <= kUnitSlots; ++unit)
        if (IsReadableUnitType(m_scanner.GetUnitType(unit)))
            readable.push_back(unit);
    CScanAssembler assembler;
    assembler.Start(readable, IntervalTicks(t), kMaxSampleLeadMs * m_model.ticksPerSecond / 1000);

    // The run starts when the instrument was told to start scanning, or now
    // when it was scanning already.
    const int64_t runStart = m_scanStartKnown ? m_scanStartTicks : CScanClock::Now(m_model);
    CScanClock clock(runStart, m_model);
    std::vector<std::deque<UnitScan>> held(size_t(kUnitSlots) + 1);
    int64_t lastTicks = INT64_MIN;
    int gapsLogged = 0;
    int64_t refusedSince = -1;
    SilenceWatch silence{platform::MonotonicMs()};
    m_silenceLimitMs = SilenceLimitMs();
    // A data read that waits its whole time-out is a silent instrument:
    // asked again soon, on the same connection.
    driver->SetAnswerWaitLimit(ReceptionAnswerWaitMs());

    RunWatch run;
    run.lastUsable = platform::MonotonicMs();
    m_receiving = 1;
    bool lost = false;
    // What the instrument kept from before this start is not part of it: an
    // instrument that went on scanning since an earlier run still holds
    // those scans, and they are read away first.
    if (aligned && !m_stopRequest) {
        ReadHeldScans(*driver, assembler, clock, held, m_stopRequest);
        int64_t before = 0;
        for (const int32_t unit : readable) {
            auto& queue = held[size_t(unit)];
            while (!queue.empty() && clock.IsBeforeStart(assembler.TicksOf(queue.front().counter))) {
                assembler.Skip(unit, queue.front().counter);
                queue.pop_front();
                ++before;
            }
        }
        if (before > 0)
            PutErrorLog("CDevTW2200::ReceiveProc(): %lld scans taken before the start were left out\n",
                        (long long)before);
    }

    while (GetCancelFlg() <= 0 && !EndsNow(run, started, silence.silent)) {
        const int64_t tick = platform::MonotonicMs();
        bool complete = false;
        const int64_t latest = LatestScanTicks(clock, aligned);

        // 1-2: the units' scans. A unit that holds its part of the sample
        // being put together is not asked again.
        bool waiting = !readable.empty(); // every read gave a scan: more may wait
        bool gotScan = false;
        bool refused = false;
        bool silent = false;
        bool answered = false; // the instrument itself answered a read of this pass
        bool nothingNew = false;
        int rereads = 0;
        for (size_t i = 0; i < readable.size(); ++i) {
            const int32_t unit = readable[i];
            if (aligned && !assembler.Wants(unit))
                continue;
            TW2DRV_INF_UNIT_DATA data;
            UnitScan scan;
            int rc = 0;
            bool asked = false;
            int64_t askedUs = 0;
            if (auto& queue = held[size_t(unit)]; !queue.empty()) {
                scan = queue.front();
                queue.pop_front();
            } else {
                silence.asked = platform::MonotonicMs();
                askedUs = platform::MonotonicUs();
                rc = driver->ReadUnitData(unit, data);
                asked = true;
                scan = ScanOfRead(data);
            }
            if (rc != CDriverTW2200::ANSWER_OK && driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT) {
                // No answer in time, or the connection went: no sample in
                // this pass (a stop ends the exchange this way too).
                silent = true;
                break;
            }
            const bool madeUp = asked && driver->IsLastAnswerMadeUp();
            answered = answered || (asked && !madeUp);
            if (asked)
                NoteDataAnswer(run, rc, madeUp);
            if (rc == CDriverTW2200::ANSWER_OK && aligned && RefuseCounter(run, assembler, unit, scan.counter, latest)) {
                waiting = false;
                continue;
            }
            if (rc == CDriverTW2200::ANSWER_OK) {
                gotScan = true;
                if (aligned) {
                    if (assembler.Take(unit, scan.counter, scan.values) == CScanAssembler::Taken::Restart) {
                        PutErrorLog("CDevTW2200::ReceiveProc(): the instrument counts from %u again\n",
                                    scan.counter);
                        PlaceRestartedCount(*driver, assembler, scan, held, unit, run);
                    } else {
                        NoteScanRead(run, assembler, scan);
                        // A unit short of the sample's scan holds newer ones:
                        // it is read on at once, before the instrument drops
                        // them, rather than after every other unit, as long
                        // as its reads take less than an interval.
                        if (assembler.Wants(unit) &&
                            ReadsOnAtOnce(rereads, tick, asked ? scan.readUs - askedUs : 0, int64_t(intervalUs)))
                            --i;
                    }
                    clock.Note(assembler.TicksOf(scan.counter));
                } else {
                    std::memcpy(units[unit - 1], scan.values, sizeof units[unit - 1]);
                    SetDataGetStatus(unit, status);
                }
                continue;
            }
            waiting = false;
            if (rc == CDriverTW2200::ANSWER_TOO_SHORT || rc == CDriverTW2200::ANSWER_OTHER_FORM)
                continue; // told to the window once it lasts
            if (driver->GetLastCode() != CDriverTW2200::ANSWER_INVALID)
                refused = true; // no new scan is the usual answer; anything else is a refusal
            else if (aligned && TakeFlaggedAnswer(run, assembler, unit, data, madeUp, latest, started))
                waiting = true; // the next scan may wait already
            else
                nothingNew = nothingNew || !madeUp;
        }
        run.caughtUp = nothingNew && !refused && run.unusable == 0;
        if (silent) {
            run.caughtUp = false;
            if (!GoOnAfterSilentPass(*driver, silence, lost))
                break;
            continue;
        }
        if (answered)
            OnInstrumentAnswered(silence);

        // An instrument that refuses the data read for good gives nothing
        // more: the recording ends with an error and keeps what it has.
        if (RefusedForGood(refused, tick, refusedSince, *driver)) {
            resultFlag = true;
            break;
        }

        // 3: a complete sample.
        int64_t sampleTicks = 0;
        CScanAssembler::Gap passGap;
        if (aligned ? assembler.IsComplete() : (gotScan && CheckDataGetStatus(status) == 2)) {
            complete = true;
            if (aligned) {
                clock.Fix();
                sampleTicks = clock.At(assembler.Ticks());
            } else {
                sampleTicks = CScanClock::Now(m_model);
            }
            // Never two samples at one time, nor one before the last.
            sampleTicks = lastTicks == INT64_MIN ? sampleTicks : std::max(sampleTicks, lastTicks + 1);
            lastTicks = sampleTicks;
            for (int j = 1; j <= n; ++j) {
                const int unit = m_model.UnitOfChannel(j);
                const int place = m_model.ChannelInUnit(j) - 1;
                int16_t value = 0;
                if (unit >= 1 && unit <= kUnitSlots && place >= 0 && place < kUnitChannels) {
                    if (!aligned)
                        value = units[unit - 1][place];
                    else if (const int16_t* v = assembler.Values(unit))
                        value = v[place];
                }
                current[size_t(j - 1)] = value;
                if (GetAmpPtr(j) && GetAmpEnable(j) && (started || (m_triggerFlags & 1)))
                    triggerState = CheckTrigger(j, value, first ? 1 : 0);
            }
            if (aligned) {
                const int64_t ticks = assembler.Ticks();
                passGap = assembler.Accept();
                NoteScanGap(passGap, ticks, gapsLogged, started);
                if (!started) {
                    preStartGap.lost += passGap.lost;
                    preStartGap.flagged += passGap.flagged;
                }
            }
            if (started || (m_triggerFlags & 1))
                first = false;
            if (started && m_triggerFlags == 2)
                triggerState = CheckStopTriggerCount();
        }
        const DATE_TIME sampleTime = FromTicks(sampleTicks, m_model);

        // 4: before the start.
        if (!started && complete) {
            const int64_t before = W->GetSamplePoint() + W->GetPendingCount();
            TakeSampleBeforeStart(ring, started, preResult, triggerState, sampleTime, current.data(), work.data());
            if (started)
                CountGapsAtStart(W->GetSamplePoint() + W->GetPendingCount() - before, preStartGap, passGap);
        }

        // 5: the instrument's own state.
        bool skip = false;
        if (statusCheck) {
            if (!DoCheckDeviceStatus(&cond)) {
                // The state is not known this pass: what was received stays.
                if (!m_stopRequest && !OnInstrumentSilent(*driver, silence))
                    lost = true; // after this pass's sample
                skip = !started;
            } else if (cond.devState == 4 || cond.devState == 5) {
                started = false;
                W->ClearData();
                ClearDeviceDataBuffer(0);
                skip = true;
            } else {
                started = true;
            }
        } else if (!started) {
            skip = true;
        }

        if (!skip) {
            // 6: append the sample. The record file takes it into its
            // batch, on disk within a tenth of a second of samples.
            if (complete) {
                if (!AppendReceivedSample(W, current, work, sampleTime))
                    break;
                run.haveSample = true;
                run.lastSampleTicks = sampleTicks;
            }
            // 7: a limited run ends at its end sample.
            if (limited && W->GetSamplePoint() + W->GetPendingCount() >= e) {
                resultFlag = true;
                run.endedAtItsEnd = true;
                m_stopRequest = 1;
                break;
            }
        }

        if (lost)
            break;
        // A pass without a new sample: the instrument has nothing more for
        // now, and what the batch holds goes to the disk.
        if (!complete && !FlushIdleBatch(W))
            break;

        // 8: initial-balance requests.
        SendWaitCommand();

        // 9: the trigger's verdict.
        if (complete) {
            const int c = CheckTriggerStatus(triggerState);
            if (c < 1) {
                if (started && !TakeTriggerPosition(W))
                    break;
                if (preResult < 0)
                    break;
                if (preResult == 1 || c < 0) {
                    resultFlag = true;
                    run.endedAtItsEnd = c < 0;
                    m_stopRequest = 1;
                    break;
                }
            }
        }

        // 10: while scans wait in the instrument the next pass follows at
        // once (a reception that is behind catches up); otherwise pace on
        // the scan interval.
        if (!waiting) {
            const uint32_t elapsed = uint32_t(platform::MonotonicMs() - tick);
            PauseReception(PaceSleepMs(t, elapsed));
        }
    }
    EndSilenceWatch(*driver, silence, lost, resultFlag);
    if (aligned && !m_monitoring)
        CountRunTail(run, assembler, silence, clock.At(0), IntervalTicks(t));
    LogScanLoss();
    // Whatever ended the run, every sample received goes to the disk.
    if (std::lock_guard lock(m_recordFileLock); W->FlushData() != 0) {
        std::string text;
        PutErrorLog("CDevTW2200::ReceiveProc(): the record file cannot be written: %s\n",
                    GetErrorStr(uint32_t(W->GetWriteErrorCode()), text).c_str());
        SetLastError(W->IsDiskFull() ? kErrDiskFull : kErrWrite);
        resultFlag = true;
    }
    SetSampleCount(W->GetSamplePoint());

    m_receiving = 0;
    m_stopRequest = 0;
    m_preRing = nullptr;
    ring.reset();
    if (resultFlag)
        SetRecState(0);
    // Requests nobody will serve any more are answered as taken.
    {
        std::lock_guard lock(m_requestLock);
        m_requestsTaken += int64_t(m_requests.size());
        m_requests.clear();
    }
    return WorkerError() != 0 ? -1 : 0;
}

bool CDevTW2200::FlushIdleBatch(CFileTW2200* writer)
{
    if (writer->GetPendingCount() == 0)
        return true;
    // The record file's header (its end time and sample count) is shared
    // with the reader the windows use.
    std::lock_guard lock(m_recordFileLock);
    if (writer->FlushData() != 0)
        return false;
    SetSampleCount(writer->GetSamplePoint());
    return true;
}

bool CDevTW2200::TakeTriggerPosition(CFileTW2200* writer)
{
    {
        platform::Lock lock(m_deviceLock);
        std::lock_guard file(m_recordFileLock);
        if (!IsTriggerPos())
            return true;
        if (writer->FlushData() != 0)
            return false;
        SetSampleCount(writer->GetSamplePoint());
        const int64_t count = writer->GetVirtualSampleCount2();
        if (count < 2)
            return true;
        SetTriggerAddr(count - 1);
    }
    // A recording rescued after a crash keeps its trigger too.
    WriteRunSettings();
    return true;
}

bool CDevTW2200::AppendReceivedSample(CFileTW2200* writer, const std::vector<int16_t>& received,
                                      std::vector<int16_t>& work, const DATE_TIME& time)
{
    std::copy(received.begin(), received.end(), work.begin());
    ConvertEnableData(work.data());
    const UNEVEN_DATA0 s{time.time, time.day, work.data()};
    {
        std::lock_guard lock(m_recordFileLock);
        writer->AppendData(&s, 1);
    }
    SetSampleCount(writer->GetSamplePoint());
    SendMonitorDataArrivalMessage();
    return !writer->HasWriteError();
}
