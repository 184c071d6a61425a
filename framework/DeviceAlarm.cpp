// CDevice: the device-level alarm operations, which pass each value to the
// channel's alarm list under the device's alarm lock, and the device's
// handling of its channels' notifications.

#include <cstdio>

#include "framework/Amp.h"
#include "framework/Device.h"
#include "platform/core/Event.h"

// ---- device-level alarms ----

int CDevice::GetAlarmCount(int ch) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAlarmCount() : -1; }
// Channels are numbered from 1 while m_amps is indexed from 0, so channel 3 is m_amps[2];
// IsChannel must pass before the subtraction, because channel 0 would wrap to a huge index. The
// two getters answer -1 for a bad channel, since 0 can be a real count.
int CDevice::GetAlarmId(int ch, int n) { return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAlarmId(n) : -1; }

int CDevice::AddAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    return IsChannel(ch) ? m_amps[size_t(ch) - 1]->AddAlarmInf(upperOn, upper, lowerOn, lower, delay) : 0;
}

int CDevice::RemoveAlarmInf(int ch, int id)
{
    if (ch < 0 || ch > GetAmpNum())
        return 0;
    // Channel 0 means all channels: each gets id 0 whatever id the caller passed. The answer is
    // that of the last channel present, or 1 if there is none.
    if (ch == 0) {
        int result = 1;
        for (CAmp* amp : m_amps)
            if (amp)
                result = amp->RemoveAlarmInf(0);
        return result;
    }
    return IsChannel(ch) ? m_amps[size_t(ch) - 1]->RemoveAlarmInf(id) : 0;
}

int CDevice::SetAlarmInf(int ch, int id, int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    // Outside analyze mode the device must be initialised before levels can be set.
    if (!IsAnalyzeMode() && !IsInited())
        return 0;
    if (ch < 0 || ch > GetAmpNum())
        return 0;
    if (ch == 0) {
        for (CAmp* amp : m_amps)
            if (amp)
                amp->ResetAlarmCondition(0);
        return 1;
    }
    if (!IsChannel(ch))
        return 0;
    CAmp* amp = m_amps[size_t(ch) - 1];
    // An alarm that is not enabled is left alone and still answers 1, so 1 does not prove that the
    // levels were stored.
    if (!amp->IsAlarmEnable(id))
        return 1;
    return amp->SetAlarmInf(id, upperOn, upper, lowerOn, lower, delay);
}

// Works on alarm 1: it is overwritten if already enabled, otherwise a new alarm is added. Only an
// AddAlarmInf result of exactly 1 counts as success.
int CDevice::SetAlarmInf(int ch, int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    if (!IsAnalyzeMode() && !IsInited())
        return 0;
    if (ch <= 0)
        return SetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
    if (!IsChannel(ch))
        return 0;
    CAmp* amp = m_amps[size_t(ch) - 1];
    if (amp->IsAlarmEnable(1))
        return SetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
    return amp->AddAlarmInf(upperOn, upper, lowerOn, lower, delay) == 1 ? 1 : 0;
}

int CDevice::GetAlarmInf(int ch, int id, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay)
{
    return IsChannel(ch) ? m_amps[size_t(ch) - 1]->GetAlarmInf(id, upperOn, upper, lowerOn, lower, delay) : 0;
}

int CDevice::GetAlarmInf(int ch, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay)
{
    return GetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
}

int CDevice::GetAlarmInf(int ch, int& upperOn, double& upper, int& lowerOn, double& lower)
{
    // The overload called needs somewhere to put the delay; this caller has not asked for it, so
    // it is dropped.
    int32_t delay = 0;
    return GetAlarmInf(ch, 1, upperOn, upper, lowerOn, lower, delay);
}

int CDevice::GetAlarmConditin(int ch, int id, int32_t& upperState, int32_t& upperLatched, int32_t& lowerState,
                              int32_t& lowerLatched)
{
    if (!IsChannel(ch))
        return 0;
    // CheckAlarmCondition and ResetAlarmConditin take the same lock, so neither can change the
    // condition between the four reads below.
    platform::Lock lock(m_alarmLock);
    CAmp* amp = m_amps[size_t(ch) - 1];
    const tAlarmCond* cond = amp->GetAlarmCondPtr(id);
    if (!cond)
        return 0;
    // While the alarm has a timer id, all four outputs read 0 whatever the condition holds, and
    // the call still succeeds. On a 0 return the outputs are left untouched.
    if (amp->GetAlarmTimerID(id) != 0) {
        upperState = upperLatched = lowerState = lowerLatched = 0;
    } else {
        upperState = cond->upperState;
        upperLatched = cond->upperLatched;
        lowerState = cond->lowerState;
        lowerLatched = cond->lowerLatched;
    }
    return 1;
}

int CDevice::GetAlarmConditin(int ch, int32_t& upperState, int32_t& upperLatched, int32_t& lowerState,
                              int32_t& lowerLatched)
{
    return GetAlarmConditin(ch, 1, upperState, upperLatched, lowerState, lowerLatched);
}

int CDevice::ResetAlarmConditin(int ch, int id)
{
    if (ch < 0 || ch > GetAmpNum())
        return 0;
    platform::Lock lock(m_alarmLock);
    if (ch == 0) {
        for (CAmp* amp : m_amps)
            if (amp)
                amp->ResetAlarmCondition(0);
    } else if (IsChannel(ch)) {
        m_amps[size_t(ch) - 1]->ResetAlarmCondition(id);
    }
    return 1;
}

int CDevice::ResetAlarmConditin(int ch) { return ResetAlarmConditin(ch, 1); }

// The cast selects the double overload; without it each of these two would call itself forever. A
// double holds every 16-bit and 32-bit integer exactly.
int CDevice::CheckAlarmCondition(int ch, int16_t raw) { return CheckAlarmCondition(ch, double(raw)); }
int CDevice::CheckAlarmCondition(int ch, int32_t raw) { return CheckAlarmCondition(ch, double(raw)); }

int CDevice::CheckAlarmCondition(int ch, double raw)
{
    if (!IsChannel(ch))
        return 0;
    platform::Lock lock(m_alarmLock);
    // The alarm levels are in the channel's unit, as the trigger levels are.
    m_amps[size_t(ch) - 1]->CheckAlarmCondition(PhysicalOfRaw(ch, raw));
    return 1;
}

// Takes a sample by address and lets Calc produce the value to compare. As in the overload above,
// 1 means the check ran, not that an alarm tripped.
int CDevice::CheckAlarmCondition(int ch, const void* sample)
{
    if (!IsChannel(ch))
        return 0;
    platform::Lock lock(m_alarmLock);
    m_amps[size_t(ch) - 1]->CheckAlarmCondition(Calc(ch, sample));
    return 1;
}

// ---- channel notifications ----

int CDevice::AmpCallBackProc(int channel, uint32_t code, int32_t param)
{
    switch (code) {
    case 3:
        SendMessageToApp(3, 0);
        return 1;
    case 6: {
        // A channel's settings were applied (param 1: all channels).
        CAmp* amp = GetAmpPtr(channel);
        if (IsAnalyzeMode()) {
            if (amp)
                amp->UpdateUserScale(1);
            // From now on the recording keeps what the user applied.
            for (size_t i = 0; i < m_channelApplied.size(); ++i)
                if (param == 1 || int(i) + 1 == channel)
                    m_channelApplied[i] = 1;
            ++m_channelChanges;
            SendMessageToApp(6, 0);
            return 1;
        }
        if (amp)
            amp->UpdateUserScale(0);
        char text[16];
        // The length excludes the terminating zero: channel 12 gives "12" and 2. Sixteen bytes
        // hold any 32-bit number with its sign.
        const int length = std::snprintf(text, sizeof text, "%d", channel);
        const int command = param == 1 ? 4 : 3;
        // The limit grows with the channel count when all are applied: 8 channels give 96000 ms.
        const int waitMs = param == 1 ? GetAmpNum() * 12000 : 12000;
        if (!SetCommand(command, text, length, -1))
            return 0;
        if (m_ampEvent) {
            // Blocks the caller until the event is signalled or the time runs out. A negative
            // limit becomes 0, as the unsigned cast would turn it into a very long wait. The Reset
            // keeps this signal from ending the next wait early.
            m_ampEvent->Wait(uint32_t(waitMs > 0 ? waitMs : 0));
            m_ampEvent->Reset();
        }
        return 1;
    }
    case 13:
        // Here the return value is the answer to the caller's question, not a success flag.
        return IsWaitCursorRequier();
    case 14: {
        // The collect state of one channel goes to every channel of its kind.
        // The calling channel is the one the notification names: a channel
        // object cannot travel in the 32-bit parameter.
        CAmp* source = GetAmpPtr(channel);
        if (!source)
            return 1;
        const int status = source->GetCollectStatus();
        const int type = source->GetAmpType();
        // The source is skipped because it already has this status; channels of another type keep
        // theirs.
        for (CAmp* amp : m_amps)
            if (amp && amp != source && amp->GetAmpType() == type)
                amp->SetCollectStatus(status, 1);
        return 1;
    }
    default:
        return 1;
    }
}
