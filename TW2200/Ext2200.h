#pragma once
// Where the TW2200 family keeps its settings in the device's setup block
// (DEVICE_EXT_TW2200, of which it uses the first 256 bytes). Offsets 0 to 35
// and 116 to 192 are laid out as the record file and the shared device keep
// them (DeviceExtTW2200.h); the body-recording file name is 80 bytes, from
// 36 to 115; from 193 on the fields below are this family's own.

#include <cstddef>

#include "TW8400/DeviceExtTW2200.h"

namespace ext2200 {

constexpr size_t kSize = 256;
constexpr size_t kBodyFileNameSize = 80;
constexpr size_t kStartTrigger = DEVICE_EXT_TW2200::kStartCond;   // four condition bytes, 193..196
constexpr size_t kStartByte = DEVICE_EXT_TW2200::kStartByte;
constexpr size_t kStartTime = DEVICE_EXT_TW2200::kStartTimeOfDay;      // tenths of a second since midnight
constexpr size_t kStartDay = DEVICE_EXT_TW2200::kStartDay;       // day count; -1 no date
constexpr size_t kEndTrigger = DEVICE_EXT_TW2200::kEndCond;     // four condition bytes, 206..209
constexpr size_t kEndByte = DEVICE_EXT_TW2200::kEndByte;
constexpr size_t kEndTime = DEVICE_EXT_TW2200::kEndTimeOfDay;
constexpr size_t kEndDay = DEVICE_EXT_TW2200::kEndDay;
constexpr size_t kRecordMode = DEVICE_EXT_TW2200::kIntervalMode;     // 1 regular, 2 multiple, 3 step level
constexpr size_t kIntervalCount = DEVICE_EXT_TW2200::kTimerCount16;  // + 2 i: 16-bit record-time count of interval i
constexpr size_t kIntervalPeriod = DEVICE_EXT_TW2200::kTimerInterval; // + 4 i: period of interval i, hundredths of a second
constexpr size_t kIntervalOff = 250;    // non-zero: the even interval is off
constexpr size_t kAlarmValue = 251;     // 16-bit, sent with SAP
constexpr size_t kAlarmByte = 253;      // sent with SAM
constexpr size_t kAlarmOutput = 254;    // bits 0..3: the alarm outputs (SAO)
constexpr size_t kLastByte = DEVICE_EXT_TW2200::kRecordTrigger;
constexpr int kIntervals = 5;

} // namespace ext2200
