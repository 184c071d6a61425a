#pragma once
// The instrument-wide settings a device holds beyond its extension record:
// multi-scan groups, record intervals, triggers, alarms, pulse units and
// what the instrument told of itself. In memory only, never stored whole.

#include <cstdint>
#include <string>

#include "TW8400/DriverRecords.h"

struct TW8400_DEVICE_SETTINGS {
    static constexpr int kGroups = 3;
    static constexpr int kPulseUnits = 30;
    // The count-clear period a pulse unit takes.
    static constexpr int32_t kPulsePeriodMin = 1;
    static constexpr int32_t kPulsePeriodMax = 65280;
    static constexpr int32_t kMaxRecordInterval = 4320000;

    // Multi-scan groups: on/off, interval and recording time in hundredths
    // of a second; group 0 also carries the record count.
    struct Group {
        int32_t flag = 0;
        int32_t interval = 100;
        int32_t recordTime = 0;
    };
    Group group[kGroups];
    int64_t groupCount = 0;

    // Record intervals: 1 single, 2 five intervals, 3 step level.
    int32_t intervalKind = 1;
    int32_t forceStepLevel = 0;
    TW2DRV_INF_RECORD_INTERVAL interval;
    bool intervalChanged[5] = {};
    TW2DRV_INF_STEP_LEVEL stepLevel;
    // The instrument's own recording by trigger rather than by timer: 0
    // timer, 1 trigger with OR, 2 with AND. No command carries it; the
    // setup block keeps it for the conditions sheet.
    int32_t recordTrigger = 0;

    // Start and end triggers: four condition bytes and a time each.
    uint8_t startCond[4] = {};
    uint8_t endCond[4] = {};
    TW2DRV_INF_TRIGGER_TIME startTime;
    TW2DRV_INF_TRIGGER_TIME endTime;
    // Pre-trigger: level-trigger mode 0..2, alarm 0/1, level 0..100.
    int32_t preTriggerMode = 0;
    int32_t preTriggerAlarm = 0;
    int32_t preTriggerLevel = 0;
    // Alarm output settings.
    int32_t alarmValue = 1;
    uint8_t alarmByte[4] = {};

    // Pulse units 1..30: pulse setting and count-clear value (index unit - 1).
    int32_t pulse[kPulseUnits] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t countClear[kPulseUnits] = {};

    // What the instrument told of itself.
    std::string typeText;   // at most 11 characters
    std::string typeText2;  // at most 7
    std::string serialText; // at most 7
    int32_t loggingStatus = 0;
    int32_t loggingFlag = 0;
    int32_t internalRecordValue = 0;
};
