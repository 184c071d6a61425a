// CDev2200: the instrument's settings as this family keeps and sends them:
// the scan interval (SSI, ISI), the state of its own recording, the
// recording intervals (SIG, SII) and the whole trigger set-up of its own
// recording. All of it runs on the command worker. A failed command leaves
// the device's settings as they were; stored intervals change only after
// they were sent.

#include <algorithm>
#include <cstring>

#include "TW2200/Dev2200.h"
#include "TW2200/Driver2200.h"
#include "TW2200/IntervalRules2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/DriverTW2200.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"

namespace {

// The instrument needs this pause before a scan setting follows other traffic.
constexpr uint32_t kSettlingMs = 250;
constexpr int32_t kSmallestMemoryFileSize = 5;
// AMP_INF fields of the trigger levels and alarms.
constexpr size_t kTriggerKind[3] = {209, 217, 225};  // A (start), B (end), C (interval)
constexpr size_t kTriggerLevel[3] = {213, 221, 229};
constexpr size_t kNameBytesSent = 21;

} // namespace

// ---- scan interval and state ----

int CDev2200::DoSettingDevice()
{
    if (!m_driver)
        return CDriverTW2200::RESULT_TRANSPORT;
    if (m_deviceAlreadySet.exchange(1))
        return CDriverTW2200::RESULT_ACCEPTED;
    platform::SleepMs(kSettlingMs);
    const int32_t tenths = GetScanIntervalTenths();
    if (m_driver->SetScanInterval(GetScanIntervalKind(), tenths / 10.0))
        return CDriverTW2200::RESULT_ACCEPTED;
    // Not taken: the next request sends it again.
    m_deviceAlreadySet = 0;
    const int result = LastSettingResult();
    CheckCommandReturn(result);
    return result;
}

bool CDev2200::DoGettingDevice()
{
    int32_t kind = 0;
    double seconds = 0;
    if (!m_driver || !m_driver->GetScanInterval(kind, seconds))
        return false;
    m_ext.SetI32(DEVICE_EXT_TW2200::kAdTimeCode, kind);
    const int32_t tenths = int32_t(std::clamp(seconds * 10.0 + 0.001, 0.0, double(INT32_MAX)));
    if (tenths != GetScanIntervalTenths()) {
        SetScanInterval(tenths);
        SetRecordPeriod(GetDeviceScanTime());
    }
    return true;
}

int CDev2200::DoGettingDeviceStatusEx()
{
    int32_t status[3] = {};
    if (!m_driver || !m_driver->InquireLoggingStatus(status))
        return 0;
    const int32_t repeat = m_ext.I32(DEVICE_EXT_TW2200::kRepeatCount);
    switch (status[0]) {
    case 1: return 4 + (repeat > 1 ? 1 : 0);
    case 2:
    case 3: return repeat < 2 ? 1 : 3;
    default: return 0;
    }
}

// ---- the instrument's own recording: its settings record ----

TW2DRV_INF_INTERNAL_RECORD CDev2200::InternalRecord() const
{
    TW2DRV_INF_INTERNAL_RECORD rec;
    rec.outDevice = 1;
    const std::string cp932 = platform::Utf8ToCp932(GetBodyFileName());
    rec.name = platform::Cp932ToUtf8(cp932.substr(0, platform::Cp932FitLength(cp932, kNameBytesSent)));
    rec.addMode = int32_t(std::min<int64_t>(GetMemoryFileSizeByByte(), INT32_MAX));
    rec.repeatCount = 1;
    rec.value3 = 1;
    rec.value4 = m_ext.I32(DEVICE_EXT_TW2200::kRepeatCount);
    return rec;
}

bool CDev2200::DoSettingInternalRecordProc()
{
    return m_driver && m_driver->SetInternalRecord(InternalRecord()) != 0;
}

bool CDev2200::DoGettingInternalRecordProc()
{
    TW2DRV_INF_INTERNAL_RECORD rec;
    if (!m_driver || !m_driver->GetInternalRecord(rec))
        return false;
    SetBodyFileName(rec.name);
    m_ext.SetI32(DEVICE_EXT_TW2200::kRepeatCount, rec.value4);
    m_ext.SetI32(DEVICE_EXT_TW2200::kMemoryFileSize, std::max(rec.addMode / 1024, kSmallestMemoryFileSize));
    return true;
}

// ---- recording intervals ----

int32_t CDev2200::IntervalMode() const
{
    return m_ext.U8(ext2200::kIntervalOff) == 1 ? 3 : m_ext.U8(ext2200::kRecordMode);
}

int CDev2200::SendIntervals(int entries, bool markInUse)
{
    TW2DRV_INF_RECORD_INTERVAL rec;
    for (int i = 0; i < entries && i < ext2200::kIntervals; ++i) {
        rec.interval[i] = GetIntervalPeriod(i) / 10;
        rec.count[i] = GetIntervalRecTimes(i);
        // An interval is in use when it records something: the driver's
        // check takes part by the count as well.
        if (markInUse)
            rec.enable[i] = rec.count[i] != 0 ? 1 : 0;
    }
    bool corrected = false;
    if (!m_driver->SetRecordInterval(rec, GetScanIntervalTenths(), &corrected))
        return 0;
    if (corrected)
        PostShowMessage(IDS_TW2200_INTERVAL_CORRECTED);
    // What was sent, with the corrections, is what the device keeps.
    for (int i = 0; i < ext2200::kIntervals; ++i) {
        SetIntervalPeriod(i, rec.interval[i] * 10);
        SetIntervalRecTimes(i, rec.count[i]);
    }
    return 1;
}

int CDev2200::DoSettingEvenInterval(int on)
{
    if (!m_driver)
        return 0;
    if (!on)
        return m_driver->SetIntervalType(0);
    if (!m_driver->SetIntervalType(1))
        return 0;
    TW2DRV_INF_RECORD_INTERVAL rec;
    rec.interval[0] = GetScanIntervalTenths();
    for (int i = 1; i < 5; ++i) {
        rec.interval[i] = 10;
        rec.count[i] = 1;
    }
    const int32_t size = GetMemoryFileSize();
    const int64_t samples = size > 4 ? (int64_t(size) - 4) * 1024 / (2 * int64_t(GetEnableAmpCount()) + 6) : 0;
    rec.count[0] = int32_t(std::min<int64_t>(samples, INT32_MAX));
    bool corrected = false;
    const int sent = m_driver->SetRecordInterval(rec, GetScanIntervalTenths(), &corrected);
    if (sent && corrected)
        PostShowMessage(IDS_TW2200_INTERVAL_CORRECTED);
    return sent;
}

int CDev2200::DoSettingBRInterval()
{
    if (!m_driver)
        return 0;
    const int32_t mode = m_ext.U8(ext2200::kIntervalOff) != 0 ? 0 : m_ext.U8(ext2200::kRecordMode);
    if (!m_driver->SetIntervalType(mode))
        return 0;
    if (mode == 0)
        return 1;
    return SendIntervals(mode == 1 ? 1 : ext2200::kIntervals, false);
}

int CDev2200::SetIntervalInf_TW2200()
{
    if (!m_driver)
        return 0;
    const int32_t mode = IntervalMode();
    if (!m_driver->SetIntervalType(mode))
        return 0;
    return SendIntervals(mode == 1 ? 1 : ext2200::kIntervals, true);
}

int CDev2200::CorrectInterval(TW2DRV_INF_RECORD_INTERVAL* interval) const
{
    if (!interval)
        return 0;
    const int32_t scan = GetScanIntervalTenths();
    if (scan <= 0)
        return 0; // no scan interval to align to
    int raised = 0, rounded = 0;
    for (int i = 0; i < 5; ++i) {
        if (interval->count[i] == 0)
            continue;
        int32_t& v = interval->interval[i];
        if (v < scan) {
            v = scan;
            raised = 1;
        }
        if (v % scan != 0) {
            v = scan * (v / scan);
            rounded = 2;
        }
    }
    return raised + rounded;
}

// ---- the trigger set-up ----

void CDev2200::InitTriggerInf_Dev()
{
    m_ext.SetU8(ext2200::kRecordMode, 1);
    for (int i = 0; i < ext2200::kIntervals; ++i) {
        SetIntervalPeriod(i, 0);
        SetIntervalRecTimes(i, 0);
    }
    SetIntervalPeriod(0, GetUseScanInterval(true) / 10);
    SetIntervalRecTimes(0, 1);
    m_ext.SetU8(ext2200::kIntervalOff, 0);
    for (size_t off = ext2200::kStartTrigger; off <= ext2200::kStartByte; ++off)
        m_ext.SetU8(off, 0);
    for (size_t off = ext2200::kEndTrigger; off <= ext2200::kEndByte; ++off)
        m_ext.SetU8(off, 0);
    const DATE_TIME now = GetCurrentDateTime(m_model);
    m_ext.SetI32(ext2200::kStartTime, now.time);
    m_ext.SetI32(ext2200::kStartDay, now.day);
    m_ext.SetI32(ext2200::kEndTime, now.time);
    m_ext.SetI32(ext2200::kEndDay, now.day);
    m_ext.SetU8(ext2200::kAlarmByte, 0);
    m_ext.SetU8(ext2200::kAlarmOutput, 0);
    m_ext.SetU8(ext2200::kLastByte, 0);
    m_ext.SetI16(ext2200::kAlarmValue, 1);
}

int CDev2200::GetTriggerInf_TW(int)
{
    // The family's instrument is not asked: what the device holds stands.
    if (GetTriggerState() == 0)
        SetTriggerState(1);
    return 1;
}

int CDev2200::SetTriggerInf_TW(int)
{
    const int result = SetTriggerInf_TW2200();
    if (result == 1)
        SetTriggerState(3);
    return result;
}

bool CDev2200::SendTriggerLevels()
{
    constexpr int32_t kUnit = 0;
    TW2DRV_INF_TRIGGER_LEVEL levels[3];
    for (TW2DRV_INF_TRIGGER_LEVEL& l : levels)
        l.selector = 1;
    for (int ch = 1; ch <= kChannels; ++ch) {
        CAmpTW2200General* amp = GetAmp(ch);
        if (!amp)
            continue;
        AMP_INF& inf = *amp->GetAmpInfPtr();
        const bool none = amp->GetInputType() == CAmpTW2200General::INPUT_NONE;
        for (int k = 0; k < 3; ++k) {
            float level = inf.F32(kTriggerLevel[k]);
            amp->CorrectSettingValueTrigger(level);
            inf.SetF32(kTriggerLevel[k], level);
            if (none)
                inf.SetI32(kTriggerKind[k], 0);
            levels[k].kind[ch - 1] = inf.I32(kTriggerKind[k]);
            levels[k].level[ch - 1] = level;
        }
        TW2DRV_INF_ALARM alarm;
        for (int a = 1; a <= 4; ++a) {
            alarm.kind[a - 1] = amp->GetAlarmSlope(a);
            alarm.level[a - 1] = amp->GetAlarmLevel(a);
        }
        if (!m_driver->SetAlarmCond(ch, alarm))
            return false;
    }
    return m_driver->SetStartTriggerLevel(kUnit, levels[0]) && m_driver->SetEndTriggerLevel(kUnit, levels[1]) &&
           m_driver->SetIntervalParam(kUnit, levels[2]);
}

int CDev2200::SetTriggerInf_TW2200()
{
    if (!m_driver)
        return 0;
    // 1, 2: the recording mode and, unless multi-scan holds them, the intervals.
    const int32_t mode = IntervalMode();
    if (!m_driver->SetIntervalType(mode))
        return 0;
    if (m_ext.U8(DEVICE_EXT_TW2200::kMultiScan) == 0) {
        // The intervals stay in the device once sent: the conditions sheet
        // shows them again and a later write sends them again.
        if (!SendIntervals(mode == 1 ? 1 : ext2200::kIntervals, false))
            return 0;
    }
    // 3: the start condition and time.
    TW2DRV_INF_TRIGGER_COND start;
    for (int i = 0; i < 4; ++i)
        start.value[i] = m_ext.U8(ext2200::kStartTrigger + size_t(i));
    TW2DRV_INF_TRIGGER_TIME startTime;
    startTime.time = {m_ext.I32(ext2200::kStartTime), m_ext.I32(ext2200::kStartDay)};
    if (!m_driver->SetStartTriggerCond(start) || !m_driver->SetStartTriggerTime(startTime))
        return 0;
    // 4, 5: the end condition and time; no end date without a start date.
    TW2DRV_INF_TRIGGER_COND end;
    for (int i = 0; i < 4; ++i)
        end.value[i] = m_ext.U8(ext2200::kEndTrigger + size_t(i));
    TW2DRV_INF_TRIGGER_TIME endTime;
    endTime.time = {m_ext.I32(ext2200::kEndTime), startTime.time.day == -1 ? -1 : m_ext.I32(ext2200::kEndDay)};
    if (!m_driver->SetEndTriggerCond(end) || !m_driver->SetEndTriggerTime(endTime))
        return 0;
    // 6: the channels' alarms and the unit's trigger levels.
    if (!SendTriggerLevels())
        return 0;
    // 7: the alarm outputs, bits 0 to 3 of byte 254.
    const uint8_t outputs = m_ext.U8(ext2200::kAlarmOutput);
    const int32_t first[4] = {outputs & 1, (outputs >> 1) & 1, (outputs >> 2) & 1, (outputs >> 3) & 1};
    const int32_t second[4] = {};
    if (!SetAlarmOutput2200(m_driver.get(), first, second))
        return 0;
    // 8, 9: the start and end flags, the alarm value and byte.
    const int32_t startFlag = m_ext.U8(ext2200::kStartTrigger + 2) != 0 ? 1 : 0;
    const int32_t startFlags[4] = {startFlag, startFlag, startFlag, startFlag};
    const int32_t endFlag = m_ext.U8(ext2200::kEndTrigger + 2) != 0 ? 1 : 0;
    const int32_t endFlags[4] = {endFlag, endFlag, endFlag, endFlag};
    if (!m_driver->SetStartTriggerFlags(0, startFlags) || !m_driver->SetEndTriggerFlags(0, endFlags) ||
        !m_driver->SetAlarmValue(m_ext.I16(ext2200::kAlarmValue)) ||
        !m_driver->SetAlarmByte(m_ext.U8(ext2200::kAlarmByte)))
        return 0;
    return 1;
}

bool CDev2200::SnapRecordInterval(int32_t& ticks) const
{
    if (ticks == 0)
        return false;
    const int32_t before = ticks;
    CheckCollectionInterval2200(std::max(GetScanIntervalTenths(), 1), ticks);
    return ticks != before;
}
