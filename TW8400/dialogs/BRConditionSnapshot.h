#pragma once
// What a device holds of the instrument's recording conditions, taken when
// the conditions sheet opens: the condition part of its setup block, the
// pre-trigger and step-level settings, the alarm pass count and output and
// every channel's trigger and alarm fields. A sheet cancelled after the
// instrument refused a write puts it back, so that values the user dropped
// are not sent later with the next recording.

#include <cstdint>
#include <vector>

#include "TW8400/DeviceExtTW2200.h"
#include "TW8400/StepLevelCnd.h"

class CDevTW2200;

class CBRConditionSnapshot {
public:
    void Take(CDevTW2200* device);
    // False when there was nothing taken or the device refused the block.
    bool Restore() const;
    bool IsTaken() const { return m_device != nullptr; }

private:
    struct Channel {
        int ch = 0;
        std::vector<uint8_t> fields; // the trigger and alarm fields of its AMP_INF
    };

    CDevTW2200* m_device = nullptr;
    DEVICE_EXT_TW2200 m_block;
    int m_blockSize = 0;
    STEP_LEVEL_CND m_stepLevel;
    int32_t m_preMode = 0, m_preAlarm = 0, m_prePercent = 0;
    int32_t m_passCount = 1, m_outputCode = 0;
    int m_triggerState = 0;
    std::vector<Channel> m_channels;
};
