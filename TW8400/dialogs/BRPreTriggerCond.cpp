/*
 * Moves the pre-trigger settings and the channels' levels between the device and this record. Save
 * sends the settings first and the channels last, and its result speaks for the settings alone.
 */
#include "TW8400/dialogs/BRPreTriggerCond.h"

#include <cmath>

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DevTW2200.h"

namespace {

// Levels this close to zero are the instrument's zero.
constexpr float kZeroLevel = 0.0001f;

} // namespace

void CBRPreTriggerCond::Load()
{
    if (!m_device)
        return;
    m_levelTrigger = m_device->GetPreTriggerLevelTrigger();
    m_alarm = m_device->GetPreTriggerAlarm();
    m_percent = m_device->GetPreTriggerLevel();
    m_channels = CBRConditionBlock::LoadChannels(*m_device, amptrigger::kPreSlope, amptrigger::kPreLevel);
}

bool CBRPreTriggerCond::Save()
{
    if (!m_device)
        return false;
    bool changed = m_device->SetPreTriggerAlarm(m_alarm) == 1;
    // The setter stands before the || so that an earlier change cannot keep it from being called.
    changed = (m_device->SetPreTriggerLevelTrigger(m_levelTrigger) == 1) || changed;
    // A percentage out of range is not sent, and the device keeps its own.
    if (m_percent >= 0 && m_percent <= 100)
        changed = (m_device->SetPreTriggerLevel(m_percent) == 1) || changed;
    for (BR_CHANNEL_TRIGGER& t : m_channels)
        if (std::fabs(t.level) < kZeroLevel)
            t.level = 0.0f;
    CBRConditionBlock::SaveChannels(*m_device, m_channels, amptrigger::kPreSlope, amptrigger::kPreLevel);
    return changed;
}
