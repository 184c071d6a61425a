// CDev2200: the reception loop of this family, on the command worker. Each
// pass asks the one unit for its newest values ("RRB"): a counter (tenths of
// a second since the instrument began measuring) and ten values. A PC
// recording or monitoring takes each sample's time from the counter; the
// instrument's own recording, followed on the PC, takes the PC clock and the
// instrument's state. Scans are taken by their counters as the shared
// device takes them: a counter handed out again is no new sample, one that
// jumps by more than an interval lost scans (counted, as are the scans the
// instrument flagged invalid), and one that falls back goes on an interval
// after the last sample. The samples go through the pre-trigger ring and the
// trigger checks into the writer record file; while the instrument hands
// out scans the next pass follows at once, else it pauses half the scan
// interval (half a second at most).

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/RingBuffer.h"
#include "TW8400/ScanAssembler.h"
#include "TW8400/ScanClock.h"
#include "platform/core/Clock.h"
#include "platform/core/Lock.h"

namespace {

constexpr int kErrReception = 30;
constexpr int kMinRingSlots = 1024;
constexpr int32_t kUnit = 0;

} // namespace

int CDev2200::ReceiveProc(int)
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

    // A limited run ends at its end sample; a ring recording keeps its last ones.
    const int64_t e = m_lineLimit;
    bool limited = e > 0 && !m_followFlag;
    int64_t L = 0;
    if (e > 0 && t > 0)
        L = int64_t(std::min(1e15, double(e - 1) * double(m_generalSampleTime) / (double(t) * 1000.0))) + 1;
    if (m_ringRecord && L > 0) {
        limited = false;
        W->EnableRingMode(L);
    } else {
        W->DisableRingMode();
    }
    W->SetMonitorMode(m_recordMode == 2 && !m_monitoring ? 0 : 1);
    W->WriteHeader();
    SetSampleCount(0);
    SetLastError(0);
    m_losses.Reset();
    m_unusableError = 0;
    m_unusableAtEnd = false;
    m_notAnswering = 0;
    InitCheckTrigger();

    // The pre-trigger ring: the pre-trigger count of samples at half the
    // interval (half a second from a second on), and room to spare.
    const int32_t p = m_triggerInf.GetPreTriggerOn() ? m_triggerInf.GetPreTriggerLength() : 0;
    const uint32_t viewRate = W->GetViewSamplingRate() ? W->GetViewSamplingRate() : m_common->GetSamplingPeriod();
    int32_t slots = kMinRingSlots;
    if (p > 0) {
        const double half = t < 1000 ? std::max(intervalUs / 2.0, 1.0) : 500000.0;
        slots = int32_t(std::clamp(double(p) * viewRate / half + 10.0, double(kMinRingSlots), 1e7));
    }
    std::unique_ptr<CRingBuffer> ring(new (std::nothrow) CRingBuffer(std::max(n, 1), slots));
    if (!ring) {
        SetLastError(kErrReception);
        return -1;
    }
    m_preRing = ring.get();

    // Counter timing follows the instrument's count from the start of its
    // measuring; the instrument's own recording is followed on the PC clock.
    const bool counterTiming = (m_recordMode == 2 || m_recKind != 0) && !m_internalMonitor;
    CScanClock clock(m_scanStartKnown ? m_scanStartTicks : CScanClock::Now(m_model), m_model);
    CScanAssembler assembler;
    assembler.Start({kUnit}, IntervalTicks(t));
    int64_t lastTicks = INT64_MIN;
    int64_t refusedSince = -1;
    SilenceWatch silence{platform::MonotonicMs()};
    m_silenceLimitMs = SilenceLimitMs();
    int gapsLogged = 0;
    bool started = false;
    CScanAssembler::Gap preStartGap; // gaps while waiting for the start
    bool first = true;
    bool resultFlag = false;
    bool lost = false;
    int preResult = 0;
    int triggerState = 0;
    MEM_REC_COND_TW cond;
    std::vector<int16_t> current(size_t(std::max(n, 1)));
    std::vector<int16_t> work(size_t(std::max(n, 1)));
    if (m_startError) {
        resultFlag = true;
        m_stopRequest = 1;
    }
    driver->SetAnswerWaitLimit(ReceptionAnswerWaitMs());

    RunWatch run;
    run.lastUsable = platform::MonotonicMs();
    // Scans read on after the count restarted, taken before the next read.
    std::vector<std::deque<UnitScan>> held(1);
    m_receiving = 1;
    while (GetCancelFlg() <= 0 && !EndsNow(run, started, silence.silent)) {
        TW2DRV_INF_UNIT_DATA data;
        UnitScan scan;
        int rc = CDriverTW2200::ANSWER_OK;
        const int64_t latest = LatestScanTicks(clock, counterTiming);
        const bool asked = held[kUnit].empty();
        if (!asked) {
            scan = held[kUnit].front();
            held[kUnit].pop_front();
        } else {
            silence.asked = platform::MonotonicMs();
            rc = driver->ReadUnitData(kUnit, data);
            scan = ScanOfRead(data);
        }
        if (rc != CDriverTW2200::ANSWER_OK && driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT) {
            // No answer in time, or the connection went: no sample in this
            // pass (a stop ends the exchange this way too).
            run.caughtUp = false;
            if (!GoOnAfterSilentPass(*driver, silence, lost))
                break;
            continue;
        }
        // A "no data" the serial line made up is no answer of the instrument.
        const bool madeUp = asked && driver->IsLastAnswerMadeUp();
        if (asked && !madeUp)
            OnInstrumentAnswered(silence);
        if (asked)
            NoteDataAnswer(run, rc, madeUp);
        const int64_t tick = platform::MonotonicMs();
        // An instrument that refuses the data read for good gives nothing
        // more: the recording ends with an error and keeps what it has.
        const bool unusable = rc == CDriverTW2200::ANSWER_TOO_SHORT || rc == CDriverTW2200::ANSWER_OTHER_FORM;
        const bool refused = rc != CDriverTW2200::ANSWER_OK && !unusable &&
                             driver->GetLastCode() != CDriverTW2200::ANSWER_INVALID;
        if (RefusedForGood(refused, tick, refusedSince, *driver)) {
            resultFlag = true;
            break;
        }
        // A new scan is one with a counter the instrument has not given yet.
        bool waiting = false;
        bool complete = false;
        if (rc == CDriverTW2200::ANSWER_OK && RefuseCounter(run, assembler, kUnit, scan.counter, latest)) {
            // No scan: the next pass asks again.
        } else if (rc == CDriverTW2200::ANSWER_OK) {
            const CScanAssembler::Taken taken = assembler.Take(kUnit, scan.counter, scan.values);
            if (taken == CScanAssembler::Taken::Restart) {
                // The instrument began counting again: what was received
                // stays, and the new count goes on where the PC's clock
                // says it began (the scans between are a gap).
                PutErrorLog("CDevTW2200::ReceiveProc(): the instrument counts from %u again\n", scan.counter);
                if (counterTiming)
                    PlaceRestartedCount(*driver, assembler, scan, held, kUnit, run);
                PostShowMessage(IDS_TW2200_COUNT_RESTARTED);
            } else if (taken != CScanAssembler::Taken::Stale) {
                NoteScanRead(run, assembler, scan);
            }
            complete = taken != CScanAssembler::Taken::Stale && assembler.IsComplete();
            waiting = complete || !held[kUnit].empty();
        } else if (!refused && !unusable) {
            // A scan the instrument took and flagged invalid gives no
            // sample; otherwise it has nothing new.
            waiting = TakeFlaggedAnswer(run, assembler, kUnit, data, madeUp, latest, started);
        }
        run.caughtUp = rc == CDriverTW2200::ANSWER_INVALID && !refused && !waiting && !madeUp;
        int64_t sampleTicks = 0;
        CScanAssembler::Gap passGap;
        if (complete) {
            const int64_t ticks = assembler.Ticks();
            if (counterTiming) {
                clock.Note(ticks);
                clock.Fix();
                sampleTicks = clock.At(ticks);
            } else {
                sampleTicks = CScanClock::Now(m_model);
            }
            // Never two samples at one time, nor one before the last.
            if (lastTicks != INT64_MIN)
                sampleTicks = std::max(sampleTicks, lastTicks + 1);
            lastTicks = sampleTicks;
            const int16_t* values = assembler.Values(kUnit);
            for (int j = 1; j <= n; ++j) {
                const int16_t value = j <= kUnitChannels && values ? values[j - 1] : 0;
                current[size_t(j - 1)] = value;
                if (GetAmpPtr(j) && GetAmpEnable(j) && (started || (m_triggerFlags & 1)))
                    triggerState = CheckTrigger(j, value, first ? 1 : 0);
            }
            passGap = assembler.Accept();
            NoteScanGap(passGap, ticks, gapsLogged, started);
            if (!started) {
                preStartGap.lost += passGap.lost;
                preStartGap.flagged += passGap.flagged;
            }
            if (started || (m_triggerFlags & 1))
                first = false;
            if (started && m_triggerFlags == 2)
                triggerState = CheckStopTriggerCount();
        }
        const DATE_TIME sampleTime = AddDateTime(DATE_TIME{}, sampleTicks, m_model);

        if (!started && complete) {
            const int64_t before = W->GetSamplePoint() + W->GetPendingCount();
            TakeSampleBeforeStart(ring, started, preResult, triggerState, sampleTime, current.data(), work.data());
            if (started)
                CountGapsAtStart(W->GetSamplePoint() + W->GetPendingCount() - before, preStartGap, passGap);
        }

        // The instrument's own recording: its state every pass.
        bool skip = !started;
        if (!counterTiming) {
            if (!DoCheckDeviceStatus(&cond)) {
                // The state is not known this pass: what was received stays.
                if (!m_stopRequest && !OnInstrumentSilent(*driver, silence))
                    lost = true; // after this pass's sample
            } else {
                skip = cond.devState == 4 || cond.devState == 5;
                started = started || !skip;
            }
        }
        if (!skip && complete) {
            if (!AppendReceivedSample(W, current, work, sampleTime))
                break;
            run.haveSample = true;
            run.lastSampleTicks = sampleTicks;
        }
        if (!skip && limited && W->GetSamplePoint() + W->GetPendingCount() >= e) {
            resultFlag = true;
            run.endedAtItsEnd = true;
            m_stopRequest = 1;
            break;
        }
        if (lost)
            break;
        // A pass without a new sample: what the batch holds goes to the disk.
        if (!complete && !FlushIdleBatch(W))
            break;

        SendWaitCommand();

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

        if (!waiting)
            PauseReception(uint32_t(t > 0 && t < 1000 ? t / 2 : 500));
    }
    EndSilenceWatch(*driver, silence, lost, resultFlag);
    if (!m_monitoring)
        CountRunTail(run, assembler, silence, clock.At(0), IntervalTicks(t));
    LogScanLoss();
    // Whatever ended the run, every sample received goes to the disk.
    if (std::lock_guard lock(m_recordFileLock); W->FlushData() != 0) {
        PutErrorLog("CDevTW2200::ReceiveProc(): the record file cannot be written\n");
        SetLastError(kErrReception);
        resultFlag = true;
    }
    SetSampleCount(W->GetSamplePoint());

    m_receiving = 0;
    m_stopRequest = 0;
    m_preRing = nullptr;
    ring.reset();
    if (resultFlag)
        SetRecState(0);
    SendWaitCommand();
    return WorkerError() != 0 ? -1 : 0;
}
