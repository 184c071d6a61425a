#pragma once
// DEVICE_EXT_TW2200: the 1,024-byte extension record of an instrument device.
// It follows DEVICE_COMMON at the head of the record file and in the
// device's "//PRIV-" section; the record file keeps its record count, times
// and ring state in it, the device its instrument settings.

#include <cstdint>

#include "TW8400/DateTime.h"
#include "platform/core/Bytes.h"

struct DEVICE_EXT_TW2200 : platform::ByteRecord<1024> {
    // Fields the record file keeps.
    static constexpr size_t kRecordCount = 0;
    static constexpr size_t kStartTime = 4;
    static constexpr size_t kEndTime = 12;
    static constexpr size_t kRingFlag = 116;
    static constexpr size_t kRingStartRecord = 120;
    static constexpr size_t kRingOldestRecord = 124;
    static constexpr size_t kRingRecordCount = 128;
    static constexpr size_t kRingSampleCount = 132;
    // Fields of the device.
    static constexpr size_t kAdTimeCode = 20;
    static constexpr size_t kScanInterval2200 = 24;
    static constexpr size_t kFixedInterval = 28;
    static constexpr size_t kMemoryFileSize = 32;
    static constexpr size_t kBodyFileName = 36;
    static constexpr size_t kBodyFileNameSize = 40;
    static constexpr size_t kCommentCopy = 76;
    static constexpr size_t kRepeatCount = 140;
    static constexpr size_t kInternalFile = 144;
    static constexpr size_t kScanInterval8400 = 148;
    static constexpr size_t kOutputDevice = 152;
    static constexpr size_t kAddMode = 154;
    static constexpr size_t kRecordMode = 156;
    static constexpr size_t kBurnOut = 164;
    static constexpr size_t kGroupAdTime = 168;
    static constexpr size_t kGroupInterval = 180;
    static constexpr size_t kMultiScan = 192;
    // The conditions of the instrument's own recording, in the place both
    // families keep them (the TW2200 family's block ends at 256 bytes).
    // Start and end: four condition bytes (level trigger 0 off, 1 OR, 2
    // AND; date/time; alarm; remote junction), a further byte (the TW8400
    // family's weekday mask, the TW2200 family's alarm flags), the time of
    // day in the family's ticks and the day count, -1 every day.
    static constexpr size_t kStartCond = 193;
    static constexpr size_t kStartByte = 197;
    static constexpr size_t kStartTimeOfDay = 198;
    static constexpr size_t kStartDay = 202;
    static constexpr size_t kEndCond = 206;
    static constexpr size_t kEndByte = 210;
    static constexpr size_t kEndTimeOfDay = 211;
    static constexpr size_t kEndDay = 215;
    static constexpr size_t kIntervalMode = 219;   // 0 none, 1 regular, 2 multiple, 3 step level
    static constexpr size_t kTimerCount16 = 220;   // + 2 i: 16-bit iterations; top bit: see kTimerCount32
    static constexpr size_t kTimerInterval = 230;  // + 4 i: interval in hundredths of a second
    static constexpr size_t kStepLevelSwitch = 250; // TW8400: 1 records by step level
    static constexpr size_t kRecordTrigger = 255;  // 0 by timer, 1 trigger OR, 2 trigger AND
    static constexpr size_t kTimerCount32 = 398;   // + 4 i: 32-bit iterations (TW8400)
    static constexpr size_t kStepLevel = 452;      // STEP_LEVEL_CND, 424 bytes (TW8400)
    static constexpr int kTimers = 5;

    int32_t GetRecordCount() const { return I32(kRecordCount); }
    void SetRecordCount(int32_t v) { SetI32(kRecordCount, v); }
    DATE_TIME GetStartTime() const { return {I32(kStartTime), I32(kStartTime + 4)}; }
    void SetStartTime(const DATE_TIME& t) { SetI32(kStartTime, t.time); SetI32(kStartTime + 4, t.day); }
    DATE_TIME GetEndTime() const { return {I32(kEndTime), I32(kEndTime + 4)}; }
    void SetEndTime(const DATE_TIME& t) { SetI32(kEndTime, t.time); SetI32(kEndTime + 4, t.day); }
    int32_t GetRingFlag() const { return I32(kRingFlag); }
    void SetRingFlag(int32_t v) { SetI32(kRingFlag, v); }
    int32_t GetRingStartRecord() const { return I32(kRingStartRecord); }
    void SetRingStartRecord(int32_t v) { SetI32(kRingStartRecord, v); }
    int32_t GetRingOldestRecord() const { return I32(kRingOldestRecord); }
    void SetRingOldestRecord(int32_t v) { SetI32(kRingOldestRecord, v); }
    int32_t GetRingRecordCount() const { return I32(kRingRecordCount); }
    void SetRingRecordCount(int32_t v) { SetI32(kRingRecordCount, v); }
    int64_t GetRingSampleCount() const { return I64(kRingSampleCount); }
    void SetRingSampleCount(int64_t v) { SetI64(kRingSampleCount, v); }
};
static_assert(sizeof(DEVICE_EXT_TW2200) == 1024, "DEVICE_EXT_TW2200 is a 1,024-byte record");
