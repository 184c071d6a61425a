#pragma once
// Where a channel's AMP_INF keeps its trigger and alarm settings: a kind
// (32-bit: 0 off, 1 below or OPEN, 2 above or CLOSE) and a level (float, in
// the channel's output units) for the start, the end, the recording trigger
// and the pre-trigger, and four alarms.

#include <cstddef>

namespace amptrigger {

constexpr size_t kStartSlope = 209;
constexpr size_t kStartLevel = 213;
constexpr size_t kEndSlope = 217;
constexpr size_t kEndLevel = 221;
constexpr size_t kFurtherSlope = 225; // the recording trigger
constexpr size_t kFurtherLevel = 229;
constexpr size_t kAlarmSlope = 233;   // + 4 (i - 1)
constexpr size_t kAlarmLevel = 249;   // + 4 (i - 1)
constexpr size_t kAlarmByte1 = 265;   // + (i - 1)
constexpr size_t kAlarmByte2 = 269;   // + (i - 1)
constexpr size_t kStartAndBits = 273;
constexpr size_t kEndAndBits = 274;
constexpr size_t kPreSlope = 275;
constexpr size_t kPreLevel = 279;

} // namespace amptrigger
