#pragma once
// The records the command driver fills from answers and builds commands from.
// They live in memory only (never stored whole), so they are plain structs.
// Texts are UTF-8 here; the driver converts them to and from the instrument's
// CP932 at the wire.

#include <cstdint>
#include <string>

#include "TW8400/DateTime.h"

constexpr int kUnitChannels = 10;

// One channel's input record: the second and third words are the input kind
// and the range code sent with SCA; the first belongs to the caller.
struct TW2DRV_INF_CHANNELINPUT {
    int32_t word[3] = {0, 0, 0};
    friend bool operator==(const TW2DRV_INF_CHANNELINPUT&, const TW2DRV_INF_CHANNELINPUT&) = default;
};

// Scaling of one channel (SUS / IUS).
struct TW2DRV_INF_SCALING {
    int32_t conversion = 0;
    double inputMin = 0, inputMax = 0;
    int32_t inputDecimal = 0;
    double outputMin = 0, outputMax = 0;
    int32_t outputDecimal = 0;
    std::string unit;
};

// Trigger or interval levels of one unit (SSL, SEL, SPL, SIL; ISL, IEL, IPL):
// a selector, then a kind and a level for each of the ten channels.
struct TW2DRV_INF_TRIGGER_LEVEL {
    int32_t selector = 0;
    int32_t kind[kUnitChannels] = {};
    double level[kUnitChannels] = {};
};

// A four-word condition sent after a leading 1 (SSG, SEG; read back with ISG,
// IEG, which answer the leading value as well).
struct TW2DRV_INF_TRIGGER_COND {
    int32_t value[4] = {};
};

// Alarm conditions of a channel (SAC / IAC): four alarms of kind, level and two settings.
struct TW2DRV_INF_ALARM {
    int32_t kind[4] = {};
    double level[4] = {};
    int32_t setting1[4] = {};
    int32_t setting2[4] = {};
    friend bool operator==(const TW2DRV_INF_ALARM&, const TW2DRV_INF_ALARM&) = default;
};

// Five recording intervals in ticks with their record counts and in-use words (SII / III).
struct TW2DRV_INF_RECORD_INTERVAL {
    int32_t interval[5] = {};
    int32_t count[5] = {};
    int32_t enable[5] = {};
};

// One step of the step-level recording.
struct TW2DRV_STEP_LEVEL {
    double triggerLevel = 0;
    double acceptableRange = 0;
    int64_t storedCount = 0;
    int32_t enable = 0; // 1 = on
    friend bool operator==(const TW2DRV_STEP_LEVEL&, const TW2DRV_STEP_LEVEL&) = default;
};

// The step-level interval record (SIS / IIS): its channel and fifteen steps.
struct TW2DRV_INF_STEP_LEVEL {
    static constexpr int kSteps = 15;
    int32_t channel = 1;
    TW2DRV_STEP_LEVEL step[kSteps] = {};
    friend bool operator==(const TW2DRV_INF_STEP_LEVEL&, const TW2DRV_INF_STEP_LEVEL&) = default;
};

// Internal-recording settings (SRD / IRD): output device, the record's name
// (at most 21 CP932 bytes), add mode, repeat count and two further values.
struct TW2DRV_INF_INTERNAL_RECORD {
    static constexpr size_t kNameBytes = 21;
    int32_t outDevice = 0;
    std::string name;
    int32_t addMode = 0;
    int32_t repeatCount = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    friend bool operator==(const TW2DRV_INF_INTERNAL_RECORD&, const TW2DRV_INF_INTERNAL_RECORD&) = default;
};

// Settings of one group of measuring mode 1 (SMS / IMS).
struct TW2DRV_INF_MULTI_SCAN {
    int32_t flag = 0;
    double interval = 0;   // seconds
    double recordTime = 0; // seconds
    int32_t count = 0;
};

// A trigger time (SST, SET; IST, IET): a flag and the time.
struct TW2DRV_INF_TRIGGER_TIME {
    int32_t flag = 0;
    DATE_TIME time;
};

// One file entry of a storage (IFL).
struct TW2DRV_INF_FILE {
    static constexpr size_t kNameBytes = 21;
    std::string name; // at most 21 CP932 bytes as answered
    int64_t size = 0;
    std::string date; // trailing blanks, LF and FF cut
};

// The measured values of one unit (RRB).
struct TW2DRV_INF_UNIT_DATA {
    uint8_t status[4] = {}; // the answer's head: 2 bytes (26-byte form) or 4 bytes (28-byte form)
    uint32_t value = 0;     // the counter: time since the instrument began scanning
    int16_t data[kUnitChannels] = {};
    int32_t flagA = 0;
    int32_t flagB = 0;
    // An answer without valid data: the counter it carries. A scan the
    // instrument took and flagged invalid comes whole, with its counter or
    // with 0 where the instrument copies none; the short "nothing new"
    // answer carries none (0).
    uint32_t invalidCounter = 0;
    // The answer without valid data came whole where "nothing new" is
    // shorter: a scan the instrument took and flagged invalid.
    bool flagged = false;
};
