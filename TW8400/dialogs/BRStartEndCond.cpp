/*
 * Moves one start or end condition between the setup block and the record. PlaceOf picks the
 * offsets for the kind, so Load and Save run the same code for both. Save reads the block afresh,
 * changes this condition's fields and writes the whole back, which keeps the other condition
 * intact.
 */
#include "TW8400/dialogs/BRStartEndCond.h"

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200.h"

namespace {

// Block offsets first; slope and level are offsets into each channel's AMP_INF.
struct Place {
    size_t cond, extra, time, day, slope, level;
};

Place PlaceOf(int kind)
{
    using E = DEVICE_EXT_TW2200;
    // Any kind other than kEnd is treated as the start.
    if (kind == CBRStartEndCond::kEnd)
        return {E::kEndCond, E::kEndByte, E::kEndTimeOfDay, E::kEndDay, amptrigger::kEndSlope, amptrigger::kEndLevel};
    return {E::kStartCond, E::kStartByte, E::kStartTimeOfDay, E::kStartDay, amptrigger::kStartSlope,
            amptrigger::kStartLevel};
}

} // namespace

bool CBRStartEndCond::Load(int kind)
{
    DEVICE_EXT_TW2200 block;
    int size = 0;
    if (!CBRConditionBlock::Read(m_device, block, size))
        return false;
    const Place at = PlaceOf(kind);
    // Four bytes in a row hold the level trigger, date, alarm and remote switches.
    const uint8_t level = block.U8(at.cond);
    m_levelTrigger = level <= 2 ? level : 0;
    m_orAnd = level == 2 ? 2 : 1;
    m_dateOn = block.U8(at.cond + 1) != 0 ? 1 : 0;
    m_alarmOn = block.U8(at.cond + 2) != 0 ? 1 : 0;
    m_remoteOn = block.U8(at.cond + 3) != 0 ? 1 : 0;
    const CInstrumentModel& model = m_device->GetModel();
    const int32_t time = block.I32(at.time);
    // A time outside the day becomes midnight.
    m_timeOfDay = time >= 0 && time < model.TicksPerDay() ? time : 0;
    const int32_t day = block.I32(at.day);
    m_eachCycle = day == -1 ? 1 : 0;
    // A day of -1 holds no date, so today's is shown.
    m_date = day >= 0 ? day : GetCurrentDateTime(model).day;
    // The weekdays are the TW8400 family's; the other keeps its alarm flags there.
    m_weekday = model.IsTW2200() ? 0 : block.U8(at.extra) & 0x7F;
    m_channels = CBRConditionBlock::LoadChannels(*m_device, at.slope, at.level);
    return true;
}

bool CBRStartEndCond::Save(int kind)
{
    DEVICE_EXT_TW2200 block;
    int size = 0;
    if (!CBRConditionBlock::Read(m_device, block, size))
        return false;
    const Place at = PlaceOf(kind);
    block.SetU8(at.cond, m_levelTrigger != 0 ? uint8_t(m_orAnd == 2 ? 2 : 1) : 0);
    block.SetU8(at.cond + 1, m_dateOn ? 1 : 0);
    block.SetU8(at.cond + 2, m_alarmOn ? 1 : 0);
    block.SetU8(at.cond + 3, m_remoteOn ? 1 : 0);
    block.SetI32(at.time, m_timeOfDay);
    block.SetI32(at.day, m_eachCycle ? -1 : m_date);
    if (!m_device->GetModel().IsTW2200())
        block.SetU8(at.extra, uint8_t(m_weekday & 0x7F));
    // Channel triggers are stored only after the device took the block.
    if (!CBRConditionBlock::Write(*m_device, block, size, 0))
        return false;
    CBRConditionBlock::SaveChannels(*m_device, m_channels, at.slope, at.level);
    return true;
}
