#pragma once
// The rules of a project's recording conditions as the device root page
// applies them: the fields of the device root's record and of its trigger
// block, the sampling interval and its limits, the record length as a count
// or a time, and the file name pattern a run writes. Plain computations,
// free of any window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDevice;

// The device root's record (0x10000).
namespace DevRootField {
constexpr size_t kRecordMode = 256;     // 1 instrument recording, 2 PC real-time recording
constexpr size_t kInterval = 260;       // uint32, in the unit below
constexpr size_t kIntervalUnit = 264;   // 1 s, 0 ms, -1 us
constexpr size_t kUserFolderFlag = 272;
constexpr size_t kDayFolderFlag = 276;
constexpr size_t kUserFolder = 280;     // 256 bytes
constexpr size_t kUserFolderSize = 256;
constexpr size_t kFolder = 536;         // 260 bytes
constexpr size_t kFolderSize = 260;
constexpr size_t kFileName = 796;       // 256 bytes
constexpr size_t kFileNameSize = 256;
constexpr size_t kRepeatCount = 1312;   // uint32
constexpr size_t kLengthByTime = 1316;  // 1 time, 0 count
constexpr size_t kLengthCount = 1328;   // int64 samples, 0 until stopped
constexpr size_t kLengthTime = 1336;    // int64 microseconds
constexpr size_t kConnectBlock = 1352;  // 644 bytes
constexpr size_t kConnectBlockSize = 644;
constexpr size_t kAutoTransfer = 1996;
constexpr size_t kRing = 2000;
constexpr size_t kDateInName = 2004;
} // namespace DevRootField

// The device root's 1,024-byte trigger block (its payload).
namespace TriggerField {
constexpr size_t kSize = 1024;
constexpr size_t kPreOn = 0;
constexpr size_t kPreCount = 4;
constexpr size_t kPostOn = 8;
constexpr size_t kPostCount = 12;
constexpr size_t kStartRising = 32;
constexpr size_t kStartRisingLevel = 40;  // double
constexpr size_t kStartFalling = 48;
constexpr size_t kStartFallingLevel = 56; // double
constexpr size_t kEndRising = 80;
constexpr size_t kEndRisingLevel = 88;    // double
constexpr size_t kEndFalling = 96;
constexpr size_t kEndFallingLevel = 104;  // double
constexpr size_t kTimerSeconds = 256;     // int64
constexpr size_t kLevelOn = 264;
constexpr size_t kStartDevice = 268;
constexpr size_t kStartChannel = 272;
constexpr size_t kEndDevice = 276;
constexpr size_t kEndChannel = 280;
} // namespace TriggerField

namespace DevRootRules {

constexpr int32_t kUnitSecond = 1;
constexpr int32_t kUnitMilli = 0;
constexpr int32_t kUnitMicro = -1;
constexpr int64_t kMaxCount = 0x7FFFFFFF;
// 999 days 23:59:59.999999 in microseconds.
constexpr int64_t kMaxTimeUs = 86'399'999'999'999;

// What the devices of a document allow, in microseconds.
struct SamplingLimits {
    uint32_t lower = 1000;
    uint32_t upper = 3'600'000'000u;
    uint32_t step = 1000;
    bool operator==(const SamplingLimits&) const = default;
};
// The limits over the devices that count (the shortest interval the
// slowest allows, the longest the most limited one allows, the coarsest
// step); without a lower limit from any device, 1 ms and a 1 ms step.
SamplingLimits LimitsOf(const std::vector<CDevice*>& devices);

// The interval in microseconds of value in unit (another unit: as microseconds).
uint64_t IntervalUs(uint32_t value, int32_t unit);
// A typed interval as the page keeps it: 0 becomes 1, and it is cut to 3600
// for seconds or 999 for the finer units.
uint32_t ClampInterval(uint32_t value, int32_t unit);
// us raised to the lower limit, cut to the upper one and rounded down to the step.
uint32_t FitInterval(uint64_t us, const SamplingLimits& limits);
// us in the coarsest unit that keeps it whole: below 1 ms in us, below 1 s
// in ms, else in s (the finer part dropped as the record takes it).
void SplitInterval(uint32_t us, uint32_t& value, int32_t& unit);
// "%u( us )", "%u( ms )" or "%u( s )" by the same rule.
std::string IntervalText(uint32_t us);

// The shortest ring a run at interval may have.
int64_t RingMinimum(uint64_t intervalUs);

struct Length {
    bool byTime = false;  // the length is given as a time
    int64_t count = 0;    // samples; 0 until the user stops
    int64_t timeUs = 0;
};
// Brings count and time into step after a change of the interval, the
// length or ring: typed says the user has just typed the length (a ring
// then does not raise it).
void ReconcileLength(Length& length, uint64_t intervalUs, bool ring, bool typed);

// The time split into days (up to 999), hours, minutes, seconds, ms and us.
struct TimeParts {
    uint32_t days = 0, hours = 0, minutes = 0, seconds = 0, ms = 0, us = 0;
};
TimeParts SplitTime(int64_t timeUs);
int64_t JoinTime(const TimeParts& t);

// The file name suffix of a run and of its picture file.
struct Suffixes {
    std::string data;
    std::string picture;
};
Suffixes SuffixOf(uint32_t repeatCount, bool ring, bool dateInName);

// The folder a run writes into: the output folder, then the user folder and
// the day folder when asked for, each ending in one separator.
std::string DestinationFolder(const std::string& folder, bool userFolder, const std::string& userName, bool dayFolder,
                              const std::string& dayName);

} // namespace DevRootRules
