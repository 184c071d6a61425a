#pragma once
// CBRRecordCond: how the instrument's own recording records: by timer (one
// regular interval, up to five intervals in turn, or step levels) or by
// trigger, each channel's recording trigger and, on a TW8400, the step-level
// conditions. Load copies it out of the device, Save back.

#include <cstdint>
#include <vector>

#include "TW8400/DriverRecords.h"
#include "TW8400/StepLevelCnd.h"
#include "TW8400/dialogs/BRConditionBlock.h"

class CDevTW2200;

class CBRRecordCond {
public:
    static constexpr int kTimers = 5;
    enum : int32_t { kModeNone = 0, kModeRegular = 1, kModeMultiple = 2, kModeStepLevel = 3 };

    CBRRecordCond(CDevTW2200* device, void* opener) : m_device(device), m_opener(opener) {}

    // False when the device gives no setup block (the record keeps what it held).
    bool Load();
    // False when the device refused the block.
    bool Save();

    CDevTW2200* Device() const { return m_device; }
    void* Opener() const { return m_opener; }
    // Ticks of the family in a second: 100 on a TW8400, 10 on a TW2200.
    int32_t TicksPerSecond() const;

    int32_t m_mode = kModeNone;
    int32_t m_trigger = 0; // 0 by timer, 1 trigger with OR, 2 with AND
    int32_t m_timer = 1;   // the inverse of m_trigger
    int32_t m_orAnd = 1;
    // Intervals in the family's ticks; timer 1 is the regular interval.
    TW2DRV_INF_RECORD_INTERVAL m_timers;
    int32_t m_minimumMs = 0; // the scan interval in use, shown on the page
    std::vector<BR_CHANNEL_TRIGGER> m_channels;
    STEP_LEVEL_CND m_stepLevel; // TW8400 only

private:
    CDevTW2200* m_device;
    void* m_opener;
};
