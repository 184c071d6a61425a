// CDev2200: the reception loop of this family, on the command worker. Each
// pass asks the one unit for its newest values ("RRB"): a sample counter
// and ten values. A PC recording or monitoring takes each sample's time from
// the counter (tenths of a second since the instrument began measuring); the
// instrument's own recording, followed on the PC, takes the PC clock and the
// instrument's state. The samples go through the pre-trigger ring and the
// trigger checks into the writer record file; the pass then pauses half the
// scan interval (half a second at most).

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/RingBuffer.h"
#include "platform/core/Clock.h"
#include "platform/core/Lock.h"

namespace {

constexpr int kErrReception = 30;
constexpr int kMinRingSlots = 1024;
// Refusals of the data read for this long end the recording.
constexpr int64_t kRefusalRunMs = 2000;

int64_t TicksOf(const DATE_TIME& t, const CInstrumentModel& model) { return int64_t(t.day) * model.TicksPerDay() + t.time; }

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
    int64_t base = m_scanStartKnown ? m_scanStartTicks : TicksOf(GetCurrentDateTime(m_model), m_model);
    int64_t lastTicks = INT64_MIN;
    int64_t lastCounter = -1;
    int64_t refusedSince = -1;
    bool started = false;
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

    m_receiving = 1;
    while (!m_stopRequest && GetCancelFlg() <= 0) {
        const int64_t tick = platform::MonotonicMs();
        TW2DRV_INF_UNIT_DATA data;
        const int rc = driver->ReadUnitData(0, data);
        if (rc != CDriverTW2200::ANSWER_OK && driver->GetLastResult() == CDriverTW2200::RESULT_TRANSPORT) {
            // A transport time-out or a lost connection: the instrument is gone.
            lost = true;
            break;
        }
        // An instrument that refuses the data read for good gives nothing
        // more: the recording ends with an error and keeps what it has.
        const bool refused = rc != CDriverTW2200::ANSWER_OK && driver->GetLastCode() != CDriverTW2200::ANSWER_INVALID;
        if (!refused) {
            refusedSince = -1;
        } else if (refusedSince < 0) {
            refusedSince = tick;
        } else if (tick - refusedSince >= kRefusalRunMs) {
            PutErrorLog("CDevTW2200::ReceiveProc(): the instrument refuses the data read (e%d)\n", driver->GetLastCode());
            SetLastError(kErrReception);
            resultFlag = true;
            break;
        }
        // A sample is a read with a count the instrument has not given yet.
        bool complete = rc == CDriverTW2200::ANSWER_OK && int64_t(data.value) != lastCounter;
        int64_t sampleTicks = 0;
        if (complete) {
            const int64_t counter = data.value;
            if (counter < lastCounter) {
                // The instrument began counting again: what was received
                // stays, and the count continues from the time of the restart.
                base = std::max(TicksOf(GetCurrentDateTime(m_model), m_model), lastTicks + 1) - counter;
                PutErrorLog("CDevTW2200::ReceiveProc(): the instrument counts from %lld again\n", (long long)counter);
                PostShowMessage(IDS_TW2200_COUNT_RESTARTED);
            }
            lastCounter = counter;
            sampleTicks = counterTiming ? base + counter : TicksOf(GetCurrentDateTime(m_model), m_model);
            // Never two samples at one time, nor one before the last.
            if (lastTicks != INT64_MIN)
                sampleTicks = std::max(sampleTicks, lastTicks + 1);
            lastTicks = sampleTicks;
            for (int j = 1; j <= n; ++j) {
                const int16_t value = j <= kUnitChannels ? data.data[j - 1] : 0;
                current[size_t(j - 1)] = value;
                if (GetAmpPtr(j) && GetAmpEnable(j) && (started || (m_triggerFlags & 1)))
                    triggerState = CheckTrigger(j, value, first ? 1 : 0);
            }
            if (started || (m_triggerFlags & 1))
                first = false;
            if (started && m_triggerFlags == 2)
                triggerState = CheckStopTriggerCount();
        }
        const DATE_TIME sampleTime = AddDateTime(DATE_TIME{}, sampleTicks, m_model);

        if (!started && complete)
            TakeSampleBeforeStart(ring, started, preResult, triggerState, sampleTime, current.data(), work.data());

        // The instrument's own recording: its state every pass.
        bool skip = !started;
        if (!counterTiming) {
            if (!DoCheckDeviceStatus(&cond)) {
                resultFlag = true;
                m_stopRequest = 1;
                break;
            }
            skip = cond.devState == 4 || cond.devState == 5;
            started = started || !skip;
        }
        if (!skip && complete) {
            if (!AppendReceivedSample(W, current, work, sampleTime))
                break;
        }
        if (!skip && limited && W->GetSamplePoint() + W->GetPendingCount() >= e) {
            resultFlag = true;
            m_stopRequest = 1;
            break;
        }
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
                    m_stopRequest = 1;
                    break;
                }
            }
        }

        platform::SleepMs(uint32_t(t > 0 && t < 1000 ? t / 2 : 500));
    }
    if (lost) {
        PutErrorLog("CDevTW2200::ReceiveProc(): the instrument does not answer (%d)\n", driver->GetLastCode());
        SetLastError(kErrReception);
        resultFlag = true;
        m_instrumentSilent = 1;
    }
    // Whatever ended the run, every sample received goes to the disk.
    if (W->FlushData() != 0) {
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
    return GetLastError() != 0 ? -1 : 0;
}
