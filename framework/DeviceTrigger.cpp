// CDevice: the trigger set-up, the trigger state machine and the pre-trigger
// history. The device library's reception procedure calls the checks for
// every value it receives, on its own thread; the user's trigger comes in
// through the manual trigger flag under its lock.
//
// States: 0 recording at once, 1 waiting for the start, 2 running, 4 stopped.
// Flags: bit 0 a start is still to come, bit 1 a stop is still to come.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "framework/Device.h"
#include "framework/RingRecBuff.h"

namespace {

constexpr int kWaitStart = 1;
constexpr int kWaitStop = 2;
constexpr int kStateWaiting = 1;
constexpr int kStateRunning = 2;
constexpr int kStateStopped = 4;
constexpr int kErrPreTrigger = 32; // "Pri trigger data is too many."
constexpr int kErrProcess = 20;
// A pre-trigger history is held in memory whole; beyond this it is refused
// rather than left to the system's overcommitment.
constexpr int64_t kMaxPreTriggerBytes = int64_t(1) << 30;

// Level crossing from the previous value to this one. NaN never crosses:
// every comparison with it fails.
bool Crosses(double previous, double value, int32_t fallingOn, double falling, int32_t risingOn, double rising)
{
    if (fallingOn && previous > falling && value <= falling)
        return true;
    return risingOn && previous < rising && value >= rising;
}

} // namespace

int CDevice::SetTriggerInf(tDevTriggerInf& inf)
{
    m_triggerInf.Clear();
    if (!IsDeviceRecordable())
        return 0;
    if (inf.GetPreTriggerOn()) {
        const int result = CreatePriTriggerRingBuf(inf);
        if (result)
            return result;
    }
    m_triggerInf.SetBytes(0, inf.data(), tDevTriggerInf::kHeadSize);
    if (!IsTriggerDevice())
        return 0;

    if (inf.GetStartMode() != tDevTriggerInf::kStartNone && inf.GetStartDevice() == m_index) {
        m_triggerInf.SetStartMode(inf.GetStartMode());
        m_triggerInf.SetBytes(tDevTriggerInf::kStartBlockOffset, inf.data() + tDevTriggerInf::kStartBlockOffset,
                              tDevTriggerInf::kConditionBlockSize);
        m_triggerInf.SetStartedElsewhere(0);
    } else {
        m_triggerInf.SetStartMode(tDevTriggerInf::kStartNone);
        m_triggerInf.SetStartDevice(-1);
        m_triggerInf.SetStartChannel(-1);
        m_triggerInf.SetStartedElsewhere(inf.GetStartMode() != tDevTriggerInf::kStartNone ? 1 : 0);
    }

    if (inf.GetStopMode() != tDevTriggerInf::kStopNone && inf.GetStopDevice() == m_index) {
        m_triggerInf.SetStopMode(inf.GetStopMode());
        m_triggerInf.SetBytes(tDevTriggerInf::kStopBlockOffset, inf.data() + tDevTriggerInf::kStopBlockOffset,
                              tDevTriggerInf::kConditionBlockSize);
        if (inf.GetStopMode() == tDevTriggerInf::kStopLineCount)
            m_triggerInf.SetStopLineCount(inf.GetStopLineCount());
    } else {
        m_triggerInf.SetStopMode(tDevTriggerInf::kStopNone);
        m_triggerInf.SetStopDevice(-1);
        m_triggerInf.SetStopChannel(-1);
    }
    return 0;
}

int64_t CDevice::CalcPriTriggerBuffSize(int64_t lines)
{
    if (!IsDeviceRecordable())
        return 0;
    return int64_t(CalcLineBytes()) * lines;
}

int CDevice::CreatePriTriggerRingBuf(tDevTriggerInf inf)
{
    const int lineBytes = CalcLineBytes();
    m_lineBytes = lineBytes;
    const int32_t length = inf.GetPreTriggerLength();
    if (!m_priTrigRing)
        m_priTrigRing.reset(new (std::nothrow) CRingRecBuff());
    if (m_priTrigRing && m_priTrigRing->GetRecLen() == lineBytes && m_priTrigRing->GetRingSize() == length) {
        m_priTrigRing->Clear(0);
        return 0;
    }
    const bool ok = m_priTrigRing && length >= 0 && int64_t(length) * lineBytes <= kMaxPreTriggerBytes &&
                    m_priTrigRing->Create(lineBytes, length);
    if (!ok) {
        if (m_priTrigRing)
            m_priTrigRing->Destroy();
        SetLastError(kErrPreTrigger);
        return kErrPreTrigger;
    }
    return 0;
}

void CDevice::InitCheckTrigger()
{
    int flags = 0;
    m_triggerLineCount = 0;
    m_repeatCounter = 0;
    if (GetDataRecType() == 0) {
        if (m_triggerInf.GetStartMode() == tDevTriggerInf::kStartLevel)
            flags |= kWaitStart;
        const int32_t stop = m_triggerInf.GetStopMode();
        if (stop == tDevTriggerInf::kStopLevel || stop == tDevTriggerInf::kStopLineCount)
            flags |= kWaitStop;
        if (m_triggerInf.GetPreTriggerOn() && GetWaitStatus() != 0)
            flags |= kWaitStart;
    }
    if (m_triggerInf.GetStartedElsewhere() == 1)
        flags |= kWaitStart;
    m_triggerFlags = flags;
    m_triggerState = flags & kWaitStart ? kStateWaiting : 0;
    SetTriggerAddr(-1);
    SetManualTriggerFlag(0);
}

int CDevice::CheckTrigger(int ch, double raw, int noCheck)
{
    if (GetDataRecType() != 0)
        return 0;
    int flags = m_triggerFlags;
    if (flags == 0)
        return m_triggerState;
    const bool isStart = m_triggerInf.GetStartMode() == tDevTriggerInf::kStartLevel &&
                         m_triggerInf.GetStartChannel() == ch;
    const bool isStop = m_triggerInf.GetStopMode() == tDevTriggerInf::kStopLevel &&
                        m_triggerInf.GetStopChannel() == ch;
    // The levels are typed in the channel's unit: the raw count is compared
    // as the physical value it stands for.
    const double value = isStart || isStop ? PhysicalOfRaw(ch, raw) : 0.0;

    if (flags & kWaitStart) {
        if (m_triggerState == kStateRunning) {
            if (isStop)
                m_prevStopValue = value;
            return kStateRunning;
        }
        m_triggerState = kStateWaiting;
    } else {
        if (m_triggerState == kStateStopped)
            return kStateStopped;
        m_triggerState = kStateRunning;
    }

    if (flags & kWaitStart) {
        const bool fired =
            GetManualTriggerFlag() || (isStart && !noCheck && CheckTriggerVal(ch, value, kWaitStart));
        if (fired) {
            m_triggerFlags &= ~kWaitStart;
            m_triggerState = kStateRunning;
        }
    } else if ((flags & kWaitStop) && isStop && !noCheck) {
        if (CheckTriggerVal(ch, value, kWaitStop)) {
            m_triggerFlags &= ~kWaitStop;
            m_triggerState = kStateStopped;
        }
    }

    if (isStart)
        m_prevStartValue = value;
    if (isStop)
        m_prevStopValue = value;
    return m_triggerState;
}

double CDevice::PhysicalOfRaw(int ch, double raw)
{
    switch (m_common->GetDataType()) {
    case 3:
    case 4: return Calc(ch, raw);
    default:
        // Integer samples: a value with a fraction or outside 32 bits is no
        // sample of this device, and is converted as it is given.
        if (!(raw >= double(INT32_MIN) && raw <= double(INT32_MAX)) || raw != std::trunc(raw))
            return Calc(ch, raw);
        return Calc(ch, int32_t(raw));
    }
}

int CDevice::CheckTriggerVal(int, double value, int which)
{
    const tDevTriggerInf& t = m_triggerInf;
    if (which & kWaitStart)
        return Crosses(m_prevStartValue, value, t.GetStartFallingOn(), t.GetStartFallingLevel(),
                       t.GetStartRisingOn(), t.GetStartRisingLevel())
                   ? 1
                   : 0;
    if (which & kWaitStop) {
        if (Crosses(m_prevStopValue, value, t.GetStopFallingOn(), t.GetStopFallingLevel(), t.GetStopRisingOn(),
                    t.GetStopRisingLevel()))
            return 1;
        m_prevStopValue = value;
        return 0;
    }
    return 0;
}

int CDevice::CheckStopTriggerCount()
{
    if (GetDataRecType() != 0)
        return 0;
    const int flags = m_triggerFlags;
    if (flags == 0)
        return 0;
    if (!(flags & kWaitStart) && (flags & kWaitStop)) {
        if (m_triggerState == kStateStopped)
            return kStateStopped;
        m_triggerState = kStateRunning;
        if (m_triggerInf.GetStopMode() == tDevTriggerInf::kStopLineCount && CheckStopTriggerSampleCount()) {
            m_triggerFlags &= ~kWaitStop;
            m_triggerState = kStateStopped;
        }
    }
    return m_triggerState;
}

int CDevice::CheckStopTriggerSampleCount()
{
    ++m_triggerLineCount;
    return m_triggerLineCount >= m_triggerInf.GetStopLineCount() ? 1 : 0;
}

int CDevice::CheckTriggerStatus(int state)
{
    if (GetDataRecType() != 0)
        return 0;
    if (state != kStateStopped)
        return state == kStateWaiting ? 1 : 0;
    if (m_triggerInf.GetRepeatOn() && m_repeatCounter <= m_triggerInf.GetRepeatCount()) {
        ++m_repeatCounter;
        return 0;
    }
    SendMessageToApp(22, 0);
    return -1;
}

int CDevice::IsTriggerPos()
{
    if (GetTriggerAddr() >= 0)
        return 0;
    if (m_triggerState != kStateRunning)
        return 0;
    if (m_triggerInf.GetStartMode() != tDevTriggerInf::kStartNone)
        return 1;
    return GetManualTriggerFlag() && m_triggerInf.GetPreTriggerOn() ? 1 : 0;
}

int CDevice::IsStartTriggerWaiting()
{
    return GetWaitStatus() == 1 && m_triggerState == kStateWaiting ? 1 : 0;
}

void CDevice::WaitStartTrigCancel()
{
    m_triggerFlags &= ~kWaitStart;
    int waiting = kStateWaiting;
    m_triggerState.compare_exchange_strong(waiting, kStateRunning);
}

// The history goes into the record file oldest first: from the ring's write
// index (its oldest line once it has wrapped) to its end, then from its start.
int CDevice::WritePriTrigger()
{
    if (!m_triggerInf.GetPreTriggerOn() || m_triggerInf.GetPreTriggerLength() < 1 || !m_priTrigRing)
        return 0;
    CRingRecBuff& ring = *m_priTrigRing;
    int64_t n = ring.GetRecCount();
    if (n < 1)
        return 0;
    // The ring's lines are written as record lines: a ring made for another
    // line size would be read past its end.
    if (ring.GetRecLen() != GetLineBytes()) {
        PutLog("CDevice::WritePriTrigger(): pre-trigger line of %d bytes, record line of %d bytes\n", ring.GetRecLen(),
               GetLineBytes());
        ring.Clear(0);
        SetLastError(kErrProcess);
        return -1;
    }
    const int64_t capacity = ring.GetRingSize();
    int64_t first = n < capacity ? 0 : ring.GetWriteIndex();
    if (!m_ringRecord && m_lineLimit > 0)
        m_lineLimit += n;
    int result = 0;
    while (n > 0) {
        int64_t chunk = n;
        if (chunk > capacity - first)
            chunk = capacity - first;
        result = WriteRecordData(ring.GetBufferPtr(int(first)), int(chunk));
        if (result != 0)
            break;
        first += chunk;
        if (first == capacity)
            first = 0;
        n -= chunk;
    }
    ring.Clear(0);
    return result;
}
