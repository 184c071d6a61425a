#pragma once
// CBRPreTriggerCond: the pre-trigger of the TW8400 family's own recording:
// the share of the recording kept from before the start (percent), whether
// a level trigger (with OR or AND) or an alarm starts it, and each channel's
// pre-trigger level. Load copies it out of the device, Save back.

#include <cstdint>
#include <vector>

#include "TW8400/dialogs/BRConditionBlock.h"

class CDevTW2200;

class CBRPreTriggerCond {
public:
    explicit CBRPreTriggerCond(CDevTW2200* device) : m_device(device) {}

    void Load();
    // True when any of the three settings changed in the device.
    bool Save();

    CDevTW2200* Device() const { return m_device; }

    int32_t m_levelTrigger = 0; // 0 none, 1 OR, 2 AND
    int32_t m_alarm = 0;
    int32_t m_percent = 0; // 0 .. 100
    std::vector<BR_CHANNEL_TRIGGER> m_channels;

private:
    CDevTW2200* m_device;
};
