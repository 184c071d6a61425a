// CDevTW2200: the trigger settings: start, end and pre-trigger conditions
// and times, per-channel trigger levels and alarms. Reading and writing stop
// at the first failing command; a failed read leaves the device's settings
// and its channels' records as they were, and the trigger state changes only
// on success.

#include <vector>

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/dialogs/TransferProgress.h"

using namespace amptrigger;

// Exchanges the trigger settings with the instrument: device-wide conditions live in m_settings,
// while levels, slopes and alarms live in the channel records. Reading collects everything in
// copies and stores it at the end; sending goes in a fixed order, from record intervals over
// start, end and pre-trigger conditions to the units and the alarm output. m_triggerSetState ties
// the two together: GetTriggerInf_TW reads only while it is 0 and then sets 1, and a complete send
// sets 3. The two Init methods reset held values and send nothing.
void CDevTW2200::InitTriggerInf_Dev()
{
    TW8400_DEVICE_SETTINGS& s = m_settings;
    s.intervalKind = 1;
    s.interval = TW2DRV_INF_RECORD_INTERVAL();
    for (bool& changed : s.intervalChanged)
        changed = true;
    // The scan interval is divided by ten to give the record interval's unit: 1000 becomes 100.
    s.interval.interval[0] = GetUseScanInterval(false) / 10;
    s.interval.count[0] = 1;
    s.forceStepLevel = 0;
    for (TW2DRV_STEP_LEVEL& step : s.stepLevel.step)
        step.enable = 0;
    for (int i = 0; i < 4; ++i)
        s.startCond[i] = s.endCond[i] = 0;
    // The clock is read once for both, so the start and end times begin equal.
    const DATE_TIME now = GetCurrentDateTime(m_model);
    s.startTime = {0, now};
    s.endTime = {0, now};
    s.alarmValue = 1;
    for (uint8_t& b : s.alarmByte)
        b = 0;
}

// Resets one channel's trigger and alarm fields in its record; a channel without an amplifier is
// skipped.
void CDevTW2200::InitTriggerInf_Amp(int ch)
{
    CAmpTW2200General* amp = GetAmp(ch);
    if (!amp)
        return;
    AMP_INF& inf = *amp->GetAmpInfPtr();
    for (size_t off : {kStartSlope, kEndSlope, kFurtherSlope})
        inf.SetI32(off, 0);
    for (size_t off : {kStartLevel, kEndLevel, kFurtherLevel})
        inf.SetF32(off, 0.0f);
    for (size_t i = 0; i < 4; ++i) {
        inf.SetI32(kAlarmSlope + 4 * i, 0);
        inf.SetF32(kAlarmLevel + 4 * i, 0.0f);
    }
    for (size_t i = 0; i < 4; ++i) {
        inf.SetU8(kAlarmByte1 + i, 0);
        // The second set of alarm bytes starts at 1, unlike the first, which starts at 0.
        inf.SetU8(kAlarmByte2 + i, 1);
    }
    inf.SetU8(kStartAndBits, 0);
    inf.SetU8(kEndAndBits, 0);
}

bool CDevTW2200::DoSettingStartTrig()
{
    if (!m_driver)
        return false;
    TW2DRV_INF_TRIGGER_COND cond;
    for (int i = 0; i < 4; ++i)
        cond.value[i] = m_settings.startCond[i];
    // The time is sent only after the condition was taken.
    return m_driver->SetStartTriggerCond(cond) && m_driver->SetStartTriggerTime(m_settings.startTime);
}

// Any state but 0 counts as done, so settings edited or sent since are not overwritten by a fresh
// read.
int CDevTW2200::GetTriggerInf_TW(int progress)
{
    if (m_triggerSetState != 0)
        return 1;
    if (!GetTriggerInf_TW8400(progress))
        return 0;
    m_triggerSetState = 1;
    return 1;
}

// On failure the state keeps its value, so settings marked as due remain due.
int CDevTW2200::SetTriggerInf_TW(int progress)
{
    if (!SetTriggerInf_TW8400(progress))
        return 0;
    m_triggerSetState = 3;
    return 1;
}

// The qualified name calls this class's own count, without virtual dispatch.
int CDevTW2200::CountUsableScanners() { return CDevTW2200::GetEnableScannerCount(); }

bool CDevTW2200::GetTriggerInf_TW8400(int progress)
{
    if (!m_driver)
        return false;
    // One step is planned for each channel of each usable unit.
    CTransferProgress shown(progress != 0, kUnitChannels * CountUsableScanners());
    // Read into copies; nothing is taken unless the whole read succeeds.
    TW8400_DEVICE_SETTINGS s = m_settings;
    std::vector<std::pair<int, AMP_INF>> records;
    int32_t start[5] = {}, end[5] = {}, pre[5] = {};
    if (!m_driver->GetStartTriggerCond(start) || !m_driver->GetEndTriggerCond(end) ||
        !m_driver->GetPreTriggerCond(pre))
        return false;
    // The answers start at element 1, so start[1] goes to startCond[0] and start[4] to
    // startCond[3].
    for (int i = 0; i < 4; ++i) {
        s.startCond[i] = uint8_t(start[i + 1]);
        s.endCond[i] = uint8_t(end[i + 1]);
    }
    // A mode outside 0 to 2 is passed over and the held one stays; the level below is treated the
    // same way, with 0 to 100.
    if (pre[1] >= 0 && pre[1] <= 2)
        s.preTriggerMode = pre[1];
    s.preTriggerAlarm = pre[3] == 1 ? 1 : 0;
    if (pre[4] >= 0 && pre[4] <= 100)
        s.preTriggerLevel = pre[4];
    if (!m_driver->GetStartTriggerTime(s.startTime) || !m_driver->GetEndTriggerTime(s.endTime))
        return false;
    for (int32_t unit = 1; unit <= GetScannerNum(); ++unit) {
        if (!IsScannerUsable(unit))
            continue;
        TW2DRV_INF_TRIGGER_LEVEL startLevel, endLevel, preLevel;
        if (!m_driver->GetStartTriggerLevel(unit, startLevel) || !m_driver->GetEndTriggerLevel(unit, endLevel) ||
            !m_driver->GetPreTriggerLevel(unit, preLevel))
            return false;
        const int first = Get1stChOnUnit(unit);
        for (int i = 0; i < kUnitChannels; ++i) {
            const int ch = first + i;
            CAmpTW2200General* amp = GetAmp(ch);
            if (!amp)
                continue;
            // Work on a copy of the channel; it is put back only when all succeeded.
            records.emplace_back(ch, *amp->GetAmpInfPtr());
            // The level setters are called on the live channel, so its record is changed for a
            // while. This copy is the original that the swap below puts back.
            AMP_INF saved = *amp->GetAmpInfPtr();
            amp->SetStartTriggerLevelAtCelsius(startLevel.level[i]);
            amp->SetEndTriggerLevelAtCelsius(endLevel.level[i]);
            amp->SetPreTriggerLevelAtCelsius(preLevel.level[i]);
            AMP_INF& inf = *amp->GetAmpInfPtr();
            inf.SetI32(kStartSlope, startLevel.kind[i]);
            inf.SetI32(kEndSlope, endLevel.kind[i]);
            inf.SetI32(kPreSlope, preLevel.kind[i]);
            TW2DRV_INF_ALARM alarm;
            int32_t startFlags[5] = {}, endFlags[5] = {};
            // The outcome is kept instead of returning at once, because the original record must
            // be swapped back before leaving on a failure.
            const bool ok = m_driver->GetAlarmCond(ch, alarm) && m_driver->GetStartTriggerFlags(ch, startFlags) &&
                            m_driver->GetEndTriggerFlags(ch, endFlags);
            if (ok) {
                for (int a = 1; a <= 4; ++a) {
                    inf.SetI32(kAlarmSlope + 4 * size_t(a - 1), alarm.kind[a - 1]);
                    amp->SetAlarmLevelAtCelsius(a, alarm.level[a - 1]);
                }
                for (size_t a = 0; a < 4; ++a) {
                    inf.SetU8(kAlarmByte1 + a, uint8_t(alarm.setting1[a]));
                    inf.SetU8(kAlarmByte2 + a, uint8_t(alarm.setting2[a]));
                }
                uint8_t startBits = 0, endBits = 0;
                for (int b = 0; b < 4; ++b) {
                    // Flags 1 to 4 become bits 0 to 3: 1, 0, 1, 0 gives 5.
                    startBits |= startFlags[b + 1] ? uint8_t(1u << b) : 0;
                    endBits |= endFlags[b + 1] ? uint8_t(1u << b) : 0;
                }
                inf.SetU8(kStartAndBits, startBits);
                inf.SetU8(kEndAndBits, endBits);
            }
            // The record under construction stays aside until the end.
            std::swap(*amp->GetAmpInfPtr(), saved);
            // After the swap, saved holds the newly read record, which waits in the list until
            // every command has succeeded.
            records.back().second = saved;
            if (!ok)
                return false;
            shown.Step();
        }
        if (!m_driver->GetStepLevel(s.stepLevel))
            return false;
    }
    int32_t alarmValue = 0, alarmByte = 0;
    if (!m_driver->GetAlarmValue(alarmValue) || !m_driver->GetAlarmByte(alarmByte))
        return false;
    s.alarmValue = alarmValue;
    s.alarmByte[0] = uint8_t(alarmByte);
    // From here on nothing can fail, so device settings and channel records change together.
    m_settings = s;
    for (auto& [ch, inf] : records)
        if (CAmpTW2200General* amp = GetAmp(ch))
            *amp->GetAmpInfPtr() = inf;
    return true;
}

// Stops at the first failing command after the record intervals. What was sent before it stays in
// the instrument, so a repeated call sends everything from the start.
bool CDevTW2200::SetTriggerInf_TW8400(int progress)
{
    if (!m_driver)
        return false;
    CTransferProgress shown(progress != 0, kUnitChannels * CountUsableScanners());
    SetIntervalInf_TW8400(); // its own failure is reported by the commands that follow
    if (!DoSettingStartTrig())
        return false;
    TW2DRV_INF_TRIGGER_COND endCond;
    for (int i = 0; i < 4; ++i)
        endCond.value[i] = m_settings.endCond[i];
    if (!m_driver->SetEndTriggerCond(endCond) || !m_driver->SetEndTriggerTime(m_settings.endTime))
        return false;
    if (!DoSettingPreTrigger())
        return false;
    for (int32_t unit = 1; unit <= GetScannerNum(); ++unit) {
        if (!IsScannerUsable(unit))
            continue;
        TW2DRV_INF_TRIGGER_LEVEL startLevel, endLevel, preLevel;
        startLevel.selector = 1;
        endLevel.selector = 1;
        // Pre-trigger mode 2 selects 2; modes 0 and 1 both select 1. Start and end levels use 1
        // throughout.
        preLevel.selector = m_settings.preTriggerMode == 2 ? 2 : 1;
        const int first = Get1stChOnUnit(unit);
        for (int i = 0; i < kUnitChannels; ++i) {
            const int ch = first + i;
            CAmpTW2200General* amp = GetAmp(ch);
            if (!amp)
                continue;
            AMP_INF& inf = *amp->GetAmpInfPtr();
            // Levels are corrected in the channel record itself, and before the getters below run,
            // so that what is held and what is sent come from the same values.
            for (size_t off : {kStartLevel, kEndLevel, kFurtherLevel}) {
                float level = inf.F32(off);
                amp->CorrectSettingValueTrigger(level);
                inf.SetF32(off, level);
            }
            // A channel without input is sent with slope 0, whatever its record says; its level
            // still goes along.
            const bool none = amp->GetInputType() == CAmpTW2200General::INPUT_NONE;
            startLevel.kind[i] = none ? 0 : inf.I32(kStartSlope);
            startLevel.level[i] = amp->GetStartTriggerLevelAtCelsius();
            endLevel.kind[i] = none ? 0 : inf.I32(kEndSlope);
            endLevel.level[i] = amp->GetEndTriggerLevelAtCelsius();
            preLevel.kind[i] = none ? 0 : inf.I32(kPreSlope);
            preLevel.level[i] = amp->GetPreTriggerLevelAtCelsius();
            TW2DRV_INF_ALARM alarm;
            int32_t flags[4] = {}, preFlags[4] = {};
            for (int a = 1; a <= 4; ++a) {
                alarm.kind[a - 1] = amp->GetAlarmSlope(a);
                alarm.level[a - 1] = amp->GetAlarmLevelAtCelsius(a);
                alarm.setting1[a - 1] = inf.U8(kAlarmByte1 + size_t(a - 1));
                alarm.setting2[a - 1] = inf.U8(kAlarmByte2 + size_t(a - 1));
                // An alarm takes part when its slope is not 0: slopes 2, 0, 1, 0 give flags 1, 0,
                // 1, 0. The same flags serve start and end, while the pre-trigger gets them only
                // with its alarm switched on and zeros otherwise.
                flags[a - 1] = amp->GetAlarmSlope(a) != 0 ? 1 : 0;
                preFlags[a - 1] = m_settings.preTriggerAlarm ? flags[a - 1] : 0;
            }
            if (!m_driver->SetAlarmCond(ch, alarm) || !m_driver->SetStartTriggerFlags(ch, flags) ||
                !m_driver->SetEndTriggerFlags(ch, flags) || !m_driver->SetPreTriggerFlags(ch, preFlags))
                return false;
            shown.Step();
        }
        // The levels go out per unit, so they must wait until the channel loop has filled all
        // their entries.
        if (!m_driver->SetStartTriggerLevel(unit, startLevel) || !m_driver->SetEndTriggerLevel(unit, endLevel) ||
            !m_driver->SetPreTriggerLevel(unit, preLevel))
            return false;
    }
    // Only the first alarm byte is exchanged with the instrument, here as in the read.
    return m_driver->SetAlarmValue(m_settings.alarmValue) && m_driver->SetAlarmByte(m_settings.alarmByte[0]);
}
