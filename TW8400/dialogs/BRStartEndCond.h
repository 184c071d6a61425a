#pragma once
// CBRStartEndCond: when the instrument's own recording starts (kind 0) or
// ends (kind 2): level trigger, date and time (once, or every day at that
// time on the chosen weekdays), alarm, remote junction, and each channel's
// level trigger. The conditions sheet edits it; Load copies it out of the
// device, Save back.

#include <cstdint>
#include <vector>

#include "TW8400/dialogs/BRAlarmTable.h"
#include "TW8400/dialogs/BRConditionBlock.h"

class CDevTW2200;

class CBRStartEndCond {
public:
    static constexpr int kStart = 0;
    static constexpr int kEnd = 2;

    // opener is kept for the pages and never read here.
    CBRStartEndCond(CDevTW2200* device, void* opener) : m_device(device), m_opener(opener) {}

    // False when the device gives no setup block (the record keeps what it held).
    bool Load(int kind);
    // False when the device refused the block.
    bool Save(int kind);

    CDevTW2200* Device() const { return m_device; }
    void* Opener() const { return m_opener; }
    // The sheet's alarm table, which both conditions share (not owned).
    void SetAlarmTable(BR_ALARM_TABLE* table) { m_alarms = table; }
    BR_ALARM_TABLE* AlarmTable() const { return m_alarms; }
    // The device's alarms into the table with this kind's own flags, and back.
    bool LoadAlarmTable(int kind) { return m_alarms && m_alarms->Load(m_device, kind); }
    bool SaveAlarmTable(int kind) const { return m_alarms && m_alarms->Save(m_device, kind); }

    int32_t m_levelTrigger = 0; // 0 off, 1 with OR, 2 with AND
    int32_t m_orAnd = 1;        // 1 OR, 2 AND
    int32_t m_dateOn = 0;
    int32_t m_alarmOn = 0;
    int32_t m_remoteOn = 0;
    int32_t m_timeOfDay = 0; // in the family's ticks since midnight
    int32_t m_date = 0;      // day count since 1981-01-01
    int32_t m_eachCycle = 0; // every day at the time (the instrument's date -1)
    int32_t m_weekday = 0;   // bit 0x40 Sunday .. 0x01 Saturday
    std::vector<BR_CHANNEL_TRIGGER> m_channels; // channel n at n - 1

private:
    CDevTW2200* m_device;
    void* m_opener;
    BR_ALARM_TABLE* m_alarms = nullptr;
};
