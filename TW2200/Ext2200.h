#pragma once
// Where the TW2200 family keeps its settings in the device's setup block
// (DEVICE_EXT_TW2200, of which it uses the first 256 bytes). Offsets 0 to 35
// and 116 to 192 are laid out as the record file and the shared device keep
// them (DeviceExtTW2200.h); the body-recording file name is 80 bytes, from
// 36 to 115; from 193 on the fields below are this family's own.

#include <cstddef>

namespace ext2200 {

constexpr size_t kSize = 256;
constexpr size_t kBodyFileNameSize = 80;
constexpr size_t kStartTrigger = 193;   // four condition bytes, 193..196
constexpr size_t kStartByte = 197;
constexpr size_t kStartTime = 198;      // tenths of a second since midnight
constexpr size_t kStartDay = 202;       // day count; -1 no date
constexpr size_t kEndTrigger = 206;     // four condition bytes, 206..209
constexpr size_t kEndByte = 210;
constexpr size_t kEndTime = 211;
constexpr size_t kEndDay = 215;
constexpr size_t kRecordMode = 219;     // 1 regular, 2 multiple, 3 step level
constexpr size_t kIntervalCount = 220;  // + 2 i: 16-bit record-time count of interval i
constexpr size_t kIntervalPeriod = 230; // + 4 i: period of interval i, hundredths of a second
constexpr size_t kIntervalOff = 250;    // non-zero: the even interval is off
constexpr size_t kAlarmValue = 251;     // 16-bit, sent with SAP
constexpr size_t kAlarmByte = 253;      // sent with SAM
constexpr size_t kAlarmOutput = 254;    // bits 0..3: the alarm outputs (SAO)
constexpr size_t kLastByte = 255;
constexpr int kIntervals = 5;

} // namespace ext2200
