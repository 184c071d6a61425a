// CDevTW2200: the reception loop of measuring and monitoring, on the command
// worker. Each pass asks every usable unit for its newest scan ("RRB"),
// assembles one sample of all channels once every unit has answered, runs
// the trigger checks, keeps samples before the start in the pre-trigger ring,
// appends samples to the writer record file, serves the initial-balance
// requests and paces itself on the scan interval.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/ReceptionFeed.h"
#include "TW8400/RingBuffer.h"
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

// ---- the loop ----

int64_t CDevTW2200::IntervalTicks(int32_t intervalMs) const
{
    return std::max<int64_t>(1, (int64_t(intervalMs) * m_model.ticksPerSecond + 500) / 1000);
}

int64_t CDevTW2200::SilenceLimitMs()
{
    return std::max<int64_t>(1000, GetRecvTimeout(int32_t(kSilenceLimitMs)));
}

namespace {

// A time stamp of ticks since the first day.
DATE_TIME FromTicks(int64_t ticks, const CInstrumentModel& model)
{
    return AddDateTime(DATE_TIME{}, ticks, model);
}

// The instrument's driver as the reception's line.
class DriverLine : public IReceptionLine {
public:
    DriverLine(CDriverTW2200& driver, const std::atomic<int>& stop, std::function<bool()> cancelled)
        : m_driver(driver), m_stop(stop), m_cancelled(std::move(cancelled))
    {
    }
    int64_t NowUs() override { return platform::MonotonicUs(); }
    bool Ask(int32_t unit) override
    {
        m_askSentUs = platform::MonotonicUs();
        return m_driver.PutDataRead(unit) == CDriverTW2200::TRANSPORT_OK;
    }
    int64_t AskSentUs() override { return m_askSentUs; }
    int Drain(char* buffer, int size) override { return m_driver.ReadLine(buffer, size, 0); }
    int Read(char* buffer, int size, int64_t untilUs) override
    {
        const int64_t left = untilUs - platform::MonotonicUs();
        const uint32_t waitMs = uint32_t(std::clamp<int64_t>((left + 999) / 1000, 0, 60000));
        const int n = m_driver.ReadLine(buffer, size, waitMs);
        if (n < 0)
            m_driver.WriteCommLog("RRB NG1<<<%d\n", int(CDriverTW2200::TRANSPORT_READ));
        return n;
    }
    bool Reconnect() override { return m_driver.Reconnect(); }
    void PauseUntil(int64_t untilUs, bool stopEnds) override
    {
        // In short steps: a stop never waits for a long pause to end.
        constexpr int64_t kStepUs = 20000;
        for (int64_t now = platform::MonotonicUs(); now < untilUs && !(stopEnds && m_stop);
             now = platform::MonotonicUs())
            platform::SleepMs(uint32_t((std::min(kStepUs, untilUs - now) + 999) / 1000));
    }
    void Owned(bool owned) override { m_driver.SetLineOwned(owned); }
    bool Cancelled() override { return m_cancelled(); }

private:
    CDriverTW2200& m_driver;
    const std::atomic<int>& m_stop;
    std::function<bool()> m_cancelled;
    int64_t m_askSentUs = INT64_MIN;
};

} // namespace

// What a reception feeds: the samples go through the trigger checks and the
// pre-trigger ring into the record file; the notices to the window and the
// log; the end of each pass serves the instrument's state, the balance
// requests and the record's batch.
class CDevTW2200::ReceptionRun : public IReceptionSink {
public:
    ReceptionRun(CDevTW2200& device, CFileTW2200& writer) : d(device), W(writer) {}

    bool TakeSample(const CReceptionCore::Sample& s, bool& abort) override
    {
        // The run ended at a sample (its end sample, its trigger): nothing
        // after it goes into the recording.
        if (resultFlag)
            return false;
        ++samplesThisPass;
        const int n = int(current.size());
        const DATE_TIME sampleTime = FromTicks(s.ticks, d.m_model);
        for (int j = 1; j <= n; ++j) {
            const int unit = d.m_model.UnitOfChannel(j);
            const int place = d.m_model.ChannelInUnit(j) - 1;
            int16_t value = 0;
            for (size_t i = 0; i < units.size(); ++i)
                if (units[i] == unit && place >= 0 && place < kUnitChannels && (i + 1) * 10 <= s.values.size())
                    value = s.values[i * 10 + size_t(place)];
            current[size_t(j - 1)] = value;
            if (d.GetAmpPtr(j) && d.GetAmpEnable(j) && (started || (d.m_triggerFlags & 1)))
                triggerState = d.CheckTrigger(j, value, first ? 1 : 0);
        }
        if (started || (d.m_triggerFlags & 1))
            first = false;
        if (started && d.m_triggerFlags == 2)
            triggerState = d.CheckStopTriggerCount();
        bool gapCounted = false;
        if (!started) {
            // Gaps while waiting for the start: of a longer history they are
            // not told apart by sample (all of them count, the most there can be).
            CScanLossLedger::Accumulate(preStart, s.gap);
            const int64_t before = W.GetSamplePoint() + W.GetPendingCount();
            d.TakeSampleBeforeStart(ring, started, preResult, triggerState, sampleTime, current.data(), work.data());
            if (started) {
                // The samples kept from before the start went first; this
                // one follows them.
                const int64_t written = W.GetSamplePoint() + W.GetPendingCount() - before;
                if (written == 1)
                    d.m_losses.Add(s.gap);
                else if (written > 1)
                    d.m_losses.Add(preStart);
                recorded = written > 0;
                gapCounted = true;
            }
        }
        if (started && !skip) {
            if (recorded && !gapCounted)
                d.m_losses.Add(s.gap);
            if (!d.AppendReceivedSample(&W, current, work, sampleTime)) {
                abort = true;
                return false;
            }
            recorded = true;
            lastRecordedTicks = s.ticks;
            // A limited run ends at its end sample.
            if (limited && W.GetSamplePoint() + W.GetPendingCount() >= endSample) {
                resultFlag = true;
                return false;
            }
        }
        // The trigger's verdict.
        const int c = d.CheckTriggerStatus(triggerState);
        if (c < 1) {
            if (started && !d.TakeTriggerPosition(&W)) {
                abort = true;
                return false;
            }
            if (preResult < 0) {
                abort = true;
                return false;
            }
            if (preResult == 1 || c < 0) {
                resultFlag = true;
                return false;
            }
        }
        return true;
    }

    void TakeNotice(const CReceptionCore::Notice& n) override
    {
        switch (n.kind) {
        case CReceptionCore::Notice::Kind::Log:
            d.PutErrorLog("CDevTW2200::ReceiveProc(): %s\n", n.text.c_str());
            break;
        case CReceptionCore::Notice::Kind::NotAnswering:
            d.m_notAnswering = 1;
            // The window tells the user; the recording goes on meanwhile.
            d.SendMessageToApp(kNoticeStatusText, kErrAnswerTimeout);
            break;
        case CReceptionCore::Notice::Kind::AnswersAgain:
            d.m_notAnswering = 0;
            // The window's "no answer" gives way to this.
            d.SendMessageToApp(kNoticeAnswersAgain, int32_t(std::clamp<int64_t>((n.value + 50) / 100, 0, 32767)));
            break;
        case CReceptionCore::Notice::Kind::Unusable:
            d.m_unusableError = int(n.value);
            d.m_unusableAtEnd = true;
            d.SendMessageToApp(kNoticeStatusText, int32_t(n.value));
            break;
        case CReceptionCore::Notice::Kind::TooSlow:
            d.SendMessageToApp(kNoticeStatusText, kErrAnswersTooSlow);
            break;
        case CReceptionCore::Notice::Kind::CountRestarted:
            d.OnCountRestarted();
            break;
        }
    }

    bool EndOfPass(bool& lineFailed) override
    {
        // The instrument's own state, where the run follows it.
        skip = false;
        if (statusCheck) {
            if (!d.DoCheckDeviceStatus(&cond)) {
                lineFailed = !d.m_stopRequest;
                skip = !started;
            } else if (!d.TakeInstrumentState(cond, W, started)) {
                skip = true;
            }
        }
        // A pass without a new sample: what the batch holds goes to the disk.
        if (samplesThisPass == 0 && !d.FlushIdleBatch(&W))
            return false;
        samplesThisPass = 0;
        d.SendWaitCommand();
        return true;
    }

    bool StopAsked(int64_t& stopUs, int64_t& goTicks, bool& readOn) override
    {
        if (!d.m_stopRequest)
            return false;
        // A recording's stop reads what the instrument still holds first.
        readOn = d.m_readOnStop && !d.m_closing && started;
        stopUs = d.m_stopUs.load();
        if (stopUs == 0)
            stopUs = platform::MonotonicUs();
        // A run that went counts its scans from the go (its start when no go came).
        goTicks = d.GetWaitStatus() == 0 ? std::max<int64_t>(d.m_goTicks.load(), 1) : 0;
        return true;
    }

    CDevTW2200& d;
    CFileTW2200& W;
    std::vector<int32_t> units;
    std::vector<int16_t> current;
    std::vector<int16_t> work;
    std::unique_ptr<CRingBuffer> ring;
    MEM_REC_COND_TW cond;
    CDevice::ScanLosses preStart;
    bool statusCheck = false;
    bool started = false;
    bool skip = false;
    bool first = true;
    bool recorded = false;
    bool limited = false;
    bool resultFlag = false;
    int64_t endSample = 0;
    int64_t lastRecordedTicks = 0;
    int preResult = 0;
    int triggerState = 0;
    int samplesThisPass = 0;
};

bool CDevTW2200::TakeInstrumentState(const MEM_REC_COND_TW& cond, CFileTW2200& writer, bool& started)
{
    if (cond.devState == 4 || cond.devState == 5) {
        // The instrument dropped its recording.
        started = false;
        writer.ClearData();
        ClearDeviceDataBuffer(0);
        return false;
    }
    started = true;
    return true;
}

void CDevTW2200::PlanReception(ReceptionPlan& plan, bool& statusCheck)
{
    for (int unit = 1; unit <= kUnitSlots; ++unit)
        if (IsReadableUnitType(m_scanner.GetUnitType(unit)))
            plan.units.push_back(unit);
    // Multi-scan groups scan at intervals of their own: their scans share no
    // counter, and a sample holds each unit's newest values.
    plan.aligned = !(GetScanMode() != 0 && m_recordMode != 2);
    plan.counterTiming = plan.aligned;
    statusCheck = m_internalMonitor || (m_recordMode != 2 && !m_monitoring);
}

int32_t CDevTW2200::RingSlots(int32_t p, int32_t t, uint32_t viewRate) const
{
    return PreTriggerSlots(p, t, m_deviceScanTime, viewRate);
}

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

    ReceptionRun run(*this, *W);
    const int64_t e = m_lineLimit;
    int64_t L = 0;
    if (e > 0) {
        run.limited = true;
        run.endSample = e;
        // In floating point: a caller's end sample may be anything.
        if (t > 0)
            L = int64_t(std::min(1e15, double(e - 1) * double(m_generalSampleTime) / (double(t) * 1000.0))) + 1;
    }
    if (m_followFlag)
        run.limited = false;
    run.current.assign(size_t(std::max(n, 1)), 0);
    run.work.assign(size_t(std::max(n, 1)), 0);
    SetLastError(0);
    m_losses.Reset();
    m_answersTooSlow = false;
    m_unusableError = 0;
    m_unusableAtEnd = false;
    m_notAnswering = 0;

    // A ring recording runs on, keeping its last L samples.
    if (m_ringRecord && L > 0) {
        run.limited = false;
        W->EnableRingMode(L);
    } else {
        W->DisableRingMode();
    }
    W->SetMonitorMode(m_recordMode == 2 && !m_monitoring ? 0 : 1);
    W->WriteHeader();
    SetSampleCount(0);
    InitCheckTrigger();

    const int32_t p = m_triggerInf.GetPreTriggerOn() ? m_triggerInf.GetPreTriggerLength() : 0;
    const uint32_t viewRate = W->GetViewSamplingRate() ? W->GetViewSamplingRate() : m_common->GetSamplingPeriod();
    run.ring.reset(new (std::nothrow) CRingBuffer(std::max(n, 1), RingSlots(p, t, viewRate)));
    if (!run.ring) {
        SetLastError(kErrReception);
        return -1;
    }
    m_preRing = run.ring.get();

    ReceptionPlan plan;
    plan.model = &m_model;
    PlanReception(plan, run.statusCheck);
    run.units = plan.units;
    plan.answerLength = driver->GetRrbAnswerLength();
    plan.intervalUs = std::max<int64_t>(int64_t(intervalUs), 1000);
    plan.scanStartKnown = m_scanStartKnown;
    if (m_scanStartKnown) {
        plan.startUs = m_scanStartUs;
        plan.startTicks = m_scanStartTicks;
    } else {
        plan.startUs = platform::MonotonicUs();
        plan.startTicks = CScanClock::Now(m_model);
    }
    m_silenceLimitMs = SilenceLimitMs();
    plan.silenceLimitUs = m_silenceLimitMs * 1000;
    plan.reconnectAfterUs = plan.silenceLimitUs / kReconnectShareOfLimit;
    // Asked again at least twice before a new connection is made.
    plan.answerWaitUs = int64_t(std::clamp<int64_t>(std::min<int64_t>(driver->ReceptionAnswerWaitMs(),
                                                                      m_silenceLimitMs / (2 * kReconnectShareOfLimit)),
                                                    100, kReceptionAnswerWaitMs)) *
                        1000;
    plan.restWaitUs = int64_t(driver->ReceptionRestWaitMs()) * 1000;
    if (const uint32_t gap = driver->ReceptionPieceGapUs(); gap > 0) {
        plan.bytesTrickle = true;
        plan.pieceGapUs = gap;
        plan.byteUs = driver->ReceptionByteUs();
    }
    plan.countTail = !m_monitoring;
    plan.answersOfRunBefore = std::exchange(m_answersLeftOnLine, 0);
    plan.answerTimeOfRunBeforeUs = m_answerTimeOnLineUs;
    plan.haveCounterOfRunBefore = std::exchange(m_counterOnLineKnown, false);
    plan.counterOfRunBefore = m_counterOnLine;

    bool resultFlag = false;
    if (m_startError) {
        resultFlag = true;
        m_stopRequest = 1;
    }
    CReceptionCore core;
    core.Start(plan, platform::MonotonicUs());
    DriverLine line(*driver, m_stopRequest, [this, driver] { return GetCancelFlg() > 0 || driver->IsCancelled(); });
    m_receiving = 1;
    FeedReception(core, line, run);
    resultFlag = resultFlag || run.resultFlag;

    const CReceptionCore::EndInfo& end = core.End();
    m_answersLeftOnLine = int(end.unanswered.size());
    m_answerTimeOnLineUs = end.answerTimeUs;
    m_counterOnLineKnown = end.haveCounter;
    m_counterOnLine = end.lastCounter;
    // A run that ended while the instrument did not answer leaves it be:
    // the stop asks it nothing.
    if (end.silentAtEnd)
        m_instrumentSilent = 1;
    m_notAnswering = 0;
    m_unusableError = end.unusableError;
    m_unusableAtEnd = end.unusableAtEnd;
    m_answersTooSlow = end.tooSlow;
    if (end.ending == CReceptionCore::Ending::Lost || end.ending == CReceptionCore::Ending::Refused) {
        SetLastError(kErrReception);
        resultFlag = true;
    }
    // What the end left after the last recorded sample; a run that never
    // went recorded nothing, and so lost nothing, unless its answers could
    // not be used (then no first scan could let it go).
    if (plan.countTail && end.ending != CReceptionCore::Ending::AtItsEnd &&
        (run.recorded || GetWaitStatus() == 0 || end.unusableError != 0) &&
        (!end.haveSample || run.recorded))
        m_losses.Add(end.tail);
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
    run.ring.reset();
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
