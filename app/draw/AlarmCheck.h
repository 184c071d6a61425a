#pragma once
// Alarm evaluation, once per refresh of a window: each alarm of the alarm
// group hands its limits to the device it watches, reads back the device's
// four conditions (CUpper, Upper, CLower, Lower), shows them in its tree
// icon, and acts on them: a beep when an alarm rises, a line in the alarm
// file when its conditions change, an output to another device while a
// current condition holds. The acquisition frame and the analysis view call
// CheckAlarmLimits; it answers whether the group's alarm condition is met.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CDevice;
class CTreeData;

// Alarm node fields (node record offsets).
namespace AlarmField {
constexpr size_t kDevice = 320;       // watched device number, 0-based in the caller's device list
constexpr size_t kChannel = 324;      // watched channel, 0-based
constexpr size_t kUpperMode = 328;
constexpr size_t kLowerMode = 332;
constexpr size_t kUpper = 336;        // double
constexpr size_t kLower = 344;        // double
constexpr size_t kDeviceLink = 352;   // 1 while a watched device is found, else 0
constexpr size_t kConditions = 356;   // four int32 of the last evaluation
constexpr size_t kAction = 372;       // 0 none, 1 beep, 2 alarm file, 3 or more output to a device
constexpr size_t kOutputDevice = 376;
constexpr size_t kOutputChannel = 380;
constexpr size_t kOutputLevel = 384;  // 0 or 1; the value sent is the opposite
constexpr size_t kOutputLink = 388;   // 1 while an output device is found, else 0
constexpr size_t kTime = 392;         // delay in seconds
// Alarm group.
constexpr size_t kUpperCount = 260;
constexpr size_t kLowerCount = 264;
constexpr size_t kStopTime = 268;     // seconds a raised alarm holds; 0 stopped by hand
constexpr size_t kCombineMode = 280;  // 0 any alarm, non-zero all alarms
} // namespace AlarmField

// Where an evaluation acts; empty members take the program's own.
struct AlarmContext {
    int modesOff = 0;             // an analysis document's alarm mode: limits are sent switched off
    std::string alarmFile;        // empty: MakeAlarmFilePath
    std::function<void(uint32_t hz, uint32_t ms)> beep; // empty: the system beep
};

// The icon code (0 to 8) of the four conditions (bit 0 CUpper, 1 Upper, 2 CLower, 3 Lower).
int AlarmIconCode(unsigned mask);
// The alarm file's line for one change: "<time> CUpper:ON  Upper:OFF CLower:OFF Lower:OFF\n".
std::string AlarmFileLine(std::string_view timeText, const int32_t conditions[4]);
// Alarm stop: every alarm of group resets its watched device's alarm
// conditions, and an alarm that drives an output sends it the opposite of its
// output level (with the watched device and channel, from 1). deviceOf gives
// the device of a number (null when none).
void ResetAlarmOutputs(const CTreeData& group, const std::function<CDevice*(int)>& deviceOf);
// Evaluates group (an alarm group node) against the devices of deviceNodes (deviceCount
// entries, in the caller's order); 1 when the group's alarm condition is met.
int CheckAlarmLimits(int deviceCount, CTreeData* const* deviceNodes, CTreeData* group, std::string_view timeText,
                     const AlarmContext& context = {});
