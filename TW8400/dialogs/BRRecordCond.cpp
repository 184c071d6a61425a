/*
 * Translates between the device's setup block and the record the pages edit. Load and Save both
 * start from a freshly read block and branch on the family, because the two store timer intervals
 * and counts differently. Channel triggers lie outside the block and are transferred separately,
 * after it.
 */
#include "TW8400/dialogs/BRRecordCond.h"

#include <algorithm>

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DevTW2200.h"

namespace {

using E = DEVICE_EXT_TW2200;
// The TW2200 family's block keeps intervals in hundredths, its record tenths.
constexpr int32_t kTenthsInBlock = 10;

} // namespace

int32_t CBRRecordCond::TicksPerSecond() const { return m_device ? m_device->GetModel().ticksPerSecond : 100; }

bool CBRRecordCond::Load()
{
    DEVICE_EXT_TW2200 block;
    int size = 0;
    if (!CBRConditionBlock::Read(m_device, block, size))
        return false;
    const bool tw2200 = m_device->GetModel().IsTW2200();
    const int32_t mode = block.U8(E::kIntervalMode);
    // The step-level switch outranks the mode byte: with the switch at 1, a mode of 1 still loads
    // as step levels.
    if (!tw2200 && block.U8(E::kStepLevelSwitch) == 1)
        m_mode = kModeStepLevel;
    else
        m_mode = mode >= kModeNone && mode <= kModeStepLevel ? mode : kModeRegular;
    if (tw2200 && m_mode == kModeStepLevel)
        m_mode = kModeRegular; // the family has no step levels
    const uint8_t trigger = block.U8(E::kRecordTrigger);
    // An unknown trigger value counts as recording by timer.
    m_trigger = trigger <= 2 ? trigger : 0;
    m_timer = m_trigger == 0 ? 1 : 0;
    m_orAnd = m_trigger == 2 ? 2 : 1;
    for (size_t i = 0; i < size_t(kTimers); ++i) {
        const int32_t stored = block.I32(E::kTimerInterval + 4 * i);
        const uint16_t count16 = block.U16(E::kTimerCount16 + 2 * i);
        if (tw2200) {
            // 250 hundredths in the block become 25 tenths, which is 2.5 s; Save multiplies by the
            // same 10.
            m_timers.interval[i] = std::max(stored, 0) / kTenthsInBlock;
            m_timers.count[i] = count16;
            // The family's block has no in-use words: a timer that records
            // something is in use, and the first always is.
            m_timers.enable[i] = i == 0 || (m_timers.interval[i] > 0 && m_timers.count[i] > 0) ? 1 : 0;
        } else {
            m_timers.interval[i] = std::max(stored, 0);
            // A set top bit means that the count is in the 32-bit word: 1200 is taken as it
            // stands, 0xFFFF sends the reader to the wide count.
            const int32_t count = (count16 & 0x8000) != 0 ? block.I32(E::kTimerCount32 + 4 * i) : count16;
            m_timers.count[i] = std::max(count, 0);
            m_timers.enable[i] = m_timers.interval[i] > 0 ? 1 : 0;
        }
    }
    m_minimumMs = m_device->GetUseScanInterval(true);
    m_channels = CBRConditionBlock::LoadChannels(*m_device, amptrigger::kFurtherSlope, amptrigger::kFurtherLevel);
    if (!tw2200)
        block.GetBytes(E::kStepLevel, m_stepLevel.data(), sizeof m_stepLevel);
    m_device->CorrectInterval(&m_timers);
    return true;
}

bool CBRRecordCond::Save()
{
    DEVICE_EXT_TW2200 block;
    int size = 0;
    // Reading the block again lets the fields this record does not hold go back as the device has
    // them.
    if (!CBRConditionBlock::Read(m_device, block, size))
        return false;
    const bool tw2200 = m_device->GetModel().IsTW2200();
    block.SetU8(E::kIntervalMode, uint8_t(std::clamp(m_mode, 0, 3)));
    if (!tw2200)
        block.SetU8(E::kStepLevelSwitch, m_mode == kModeStepLevel ? 1 : 0);
    // Between OR and AND m_orAnd decides, not the value of m_trigger: trigger 1 with m_orAnd 2 is
    // stored as 2.
    block.SetU8(E::kRecordTrigger, m_trigger != 0 ? uint8_t(m_orAnd == 2 ? 2 : 1) : 0);
    for (size_t i = 0; i < size_t(kTimers); ++i) {
        if (tw2200) {
            // Every timer as it stands; the block's counts are 16-bit.
            block.SetI32(E::kTimerInterval + 4 * i, m_timers.interval[i] * kTenthsInBlock);
            block.SetU16(E::kTimerCount16 + 2 * i, uint16_t(std::clamp(m_timers.count[i], 0, 0xFFFF)));
            continue;
        }
        // A timer not in use is stored as zeros, and Load takes the zero interval as its sign of
        // being off.
        const bool on = m_timers.enable[i] != 0;
        block.SetI32(E::kTimerInterval + 4 * i, on ? m_timers.interval[i] : 0);
        block.SetI32(E::kTimerCount32 + 4 * i, on ? m_timers.count[i] : 0);
        // The top bit of this value makes Load use the 32-bit count written above.
        block.SetU16(E::kTimerCount16 + 2 * i, 0xFFFF);
    }
    if (!tw2200)
        block.SetBytes(E::kStepLevel, m_stepLevel.data(), sizeof m_stepLevel);
    // The channels and the separate step-level call wait for the block, so a refusal leaves them
    // as they were.
    if (!CBRConditionBlock::Write(*m_device, block, size, 5))
        return false;
    CBRConditionBlock::SaveChannels(*m_device, m_channels, amptrigger::kFurtherSlope, amptrigger::kFurtherLevel);
    if (!tw2200)
        m_device->SetStepLevelCnd(m_stepLevel);
    return true;
}
