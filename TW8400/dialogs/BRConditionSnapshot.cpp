/*
 * Copies a device's recording conditions out in Take and puts that copy back in Restore. The
 * device pointer doubles as the mark of a taken copy: it is set only after the block was read, and
 * Restore does nothing without it. Only the pointer is kept, so the device has to outlive any
 * later Restore.
 */
#include "TW8400/dialogs/BRConditionSnapshot.h"

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/BRConditionBlock.h"

namespace {

// From the start trigger's kind to the pre-trigger's level, inclusive.
constexpr size_t kFirstField = amptrigger::kStartSlope;
// The last field's own 4 bytes belong to the span, hence the + 4.
constexpr size_t kFieldBytes = amptrigger::kPreLevel + 4 - amptrigger::kStartSlope;

} // namespace

void CBRConditionSnapshot::Take(CDevTW2200* device)
{
    // Cleared first, so that a failed read leaves nothing to restore instead of an older copy.
    m_device = nullptr;
    m_channels.clear();
    if (!device || !CBRConditionBlock::Read(device, m_block, m_blockSize))
        return;
    m_device = device;
    m_stepLevel = device->GetStepLevelCnd();
    m_preMode = device->GetPreTriggerLevelTrigger();
    m_preAlarm = device->GetPreTriggerAlarm();
    m_prePercent = device->GetPreTriggerLevel();
    m_passCount = device->GetAlarmPassCount();
    m_outputCode = device->GetAlarmOutputCode();
    m_triggerState = device->GetTriggerState();
    for (int ch = 1; ch <= device->GetAmpNum(); ++ch) {
        CAmpTW2200General* amp = device->GetAmp(ch);
        if (!amp)
            continue;
        Channel c{ch, std::vector<uint8_t>(kFieldBytes)};
        amp->GetAmpInfPtr()->GetBytes(kFirstField, c.fields.data(), kFieldBytes);
        m_channels.push_back(std::move(c));
    }
}

bool CBRConditionSnapshot::Restore() const
{
    if (!m_device)
        return false;
    // A refused block does not stop the steps below; it only decides the result.
    const bool block = CBRConditionBlock::Write(*m_device, m_block, m_blockSize, 0);
    if (!m_device->GetModel().IsTW2200()) {
        m_device->SetStepLevelCnd(m_stepLevel);
        m_device->SetPreTriggerLevelTrigger(m_preMode);
        m_device->SetPreTriggerAlarm(m_preAlarm);
        m_device->SetPreTriggerLevel(m_prePercent);
        m_device->SetAlarmPassCount(m_passCount);
        m_device->SetAlarmOutputCode(m_outputCode);
    }
    // A channel the device no longer has is skipped.
    for (const Channel& c : m_channels)
        if (CAmpTW2200General* amp = m_device->GetAmp(c.ch))
            amp->GetAmpInfPtr()->SetBytes(kFirstField, c.fields.data(), kFieldBytes);
    m_device->SetTriggerState(m_triggerState);
    return block;
}
