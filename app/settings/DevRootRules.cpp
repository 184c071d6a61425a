/*
 * Works out the sampling interval, record length and output names of a recording from plain
 * values, without keeping any state. Intervals are reduced to whole microseconds, so the devices'
 * limits, the fitting and the length all calculate in one unit. ReconcileLength then ties a sample
 * count to a time through that interval, and the remaining functions split times for display and
 * build suffixes and folders.
 */
#include "app/settings/DevRootRules.h"

#include "app/settings/SettingsStrings.h"
#include "framework/Device.h"

#include <algorithm>

namespace DevRootRules {

namespace {
constexpr uint32_t kNoUpperLimit = 3'600'000'000u;
constexpr uint32_t kDefaultStep = 1000;
} // namespace

SamplingLimits LimitsOf(const std::vector<CDevice*>& devices)
{
    SamplingLimits limits;
    if (devices.empty())
        return limits;
    uint32_t lower = 0, upper = kNoUpperLimit, step = 0;
    for (CDevice* device : devices) {
        if (!device)
            continue;
        // The rates are used as intervals: the highest rate is the shortest interval, so the
        // largest of these suits every device.
        lower = std::max(lower, device->GetMaxSamplingRate());
        // A device that names no longest interval sets no upper limit.
        if (const uint32_t longest = device->GetMinSamplingRate(); longest != 0)
            upper = std::min(upper, longest);
        step = std::max(step, device->GetSamplingRatePitch());
    }
    // Without a lower limit the step is replaced too, even if a device gave one.
    if (lower == 0) {
        lower = kDefaultStep;
        step = kDefaultStep;
    }
    // Rounding to a step of 0 would divide by zero: such a device sets none.
    limits.lower = lower;
    // Limits that contradict each other give way to the lower one: lower 5000 with upper 2000
    // gives 5000 for both.
    limits.upper = std::max(upper, lower);
    limits.step = std::max<uint32_t>(step, 1);
    return limits;
}

uint64_t IntervalUs(uint32_t value, int32_t unit)
{
    switch (unit) {
    // Widened before multiplying: 4295 s is already more microseconds than 32 bits hold.
    case kUnitSecond: return uint64_t(value) * 1'000'000u;
    case kUnitMilli: return uint64_t(value) * 1000u;
    default: return value;
    }
}

uint32_t ClampInterval(uint32_t value, int32_t unit)
{
    return std::clamp<uint32_t>(value, 1, unit == kUnitSecond ? 3600 : 999);
}

uint32_t FitInterval(uint64_t us, const SamplingLimits& limits)
{
    uint64_t v = std::max<uint64_t>(us, limits.lower);
    v = std::min<uint64_t>(v, limits.upper);
    const uint64_t step = std::max<uint32_t>(limits.step, 1);
    // With a step of 1000, 2500 becomes 2000 and 300 becomes 0, which the return line lifts to one
    // step.
    v -= v % step;
    // A step coarser than the interval leaves one step, never nothing.
    return uint32_t(std::max<uint64_t>(v, step <= limits.upper ? step : 1));
}

void SplitInterval(uint32_t us, uint32_t& value, int32_t& unit)
{
    if (us < 1000) {
        value = us;
        unit = kUnitMicro;
    } else if (us < 1'000'000) {
        // Integer division drops the rest: 1500 us becomes 1 ms.
        value = us / 1000;
        unit = kUnitMilli;
    } else {
        value = us / 1'000'000;
        unit = kUnitSecond;
    }
}

std::string IntervalText(uint32_t us)
{
    uint32_t value = 0;
    int32_t unit = 0;
    SplitInterval(us, value, unit);
    const uint32_t id = unit == kUnitMicro ? IDS_SET_INTERVAL_US : unit == kUnitMilli ? IDS_SET_INTERVAL_MS
                                                                                      : IDS_SET_INTERVAL_S;
    return SettingsFormat(id, {int64_t(value)});
}

int64_t RingMinimum(uint64_t intervalUs) { return intervalUs < 1000 ? 50000 : 16384; }

void ReconcileLength(Length& length, uint64_t intervalUs, bool ring, bool typed)
{
    // An interval of 0 counts as 1 us, since the time is divided by it below.
    const int64_t interval = int64_t(std::max<uint64_t>(intervalUs, 1));
    const int64_t minimum = RingMinimum(intervalUs);
    if (!length.byTime) {
        if (!typed && ring)
            length.count = std::max(length.count, minimum);
        length.count = std::clamp<int64_t>(length.count, 0, kMaxCount);
        // A count of 0 means until stopped; the formula below would make its time negative.
        if (length.count == 0) {
            length.timeUs = 0;
            return;
        }
        // n samples span n - 1 intervals: 11 samples at 1000 us last 10000 us, and 10000 / 1000 +
        // 1 gives 11 again.
        length.timeUs = (length.count - 1) * interval;
        if (length.timeUs > kMaxTimeUs) {
            length.count = kMaxTimeUs / interval + 1;
            length.timeUs = (length.count - 1) * interval;
        }
        return;
    }
    length.timeUs = std::clamp<int64_t>(length.timeUs, 0, kMaxTimeUs);
    // The time is not rounded to the interval: 2500 us at 1000 us gives 3 samples and stays 2500.
    length.count = length.timeUs == 0 ? 0 : length.timeUs / interval + 1;
    // This raises a length of 0 as well, so a ring is open-ended only when typed so.
    if (!typed && ring && length.count < minimum) {
        length.count = minimum;
        length.timeUs = (length.count - 1) * interval;
    }
    if (length.count > kMaxCount) {
        length.count = kMaxCount;
        length.timeUs = (kMaxCount - 1) * interval;
    }
}

TimeParts SplitTime(int64_t timeUs)
{
    TimeParts t;
    // The clamp keeps the days within 999. 90,061,001,002 us splits into 1 day, 1 h, 1 min, 1 s, 1
    // ms and 2 us.
    uint64_t rest = uint64_t(std::clamp<int64_t>(timeUs, 0, kMaxTimeUs));
    t.us = uint32_t(rest % 1000);
    rest /= 1000;
    t.ms = uint32_t(rest % 1000);
    rest /= 1000;
    t.seconds = uint32_t(rest % 60);
    rest /= 60;
    t.minutes = uint32_t(rest % 60);
    rest /= 60;
    t.hours = uint32_t(rest % 24);
    t.days = uint32_t(rest / 24);
    return t;
}

int64_t JoinTime(const TimeParts& t)
{
    // The first cast carries the whole sum in 64 bits.
    return ((((int64_t(t.days) * 24 + t.hours) * 60 + t.minutes) * 60 + t.seconds) * 1000 + t.ms) * 1000 + t.us;
}

Suffixes SuffixOf(uint32_t repeatCount, bool ring, bool dateInName)
{
    // A ring takes the unnumbered names whatever its repeat count.
    if (repeatCount <= 1 || ring)
        return {dateInName ? "_yyyymmdd-hhmmss.smf" : ".smf", ".svt"};
    return {dateInName ? "001_yyyymmdd-hhmmss.smf" : "001.smf", "001.svt"};
}

std::string DestinationFolder(const std::string& folder, bool userFolder, const std::string& userName, bool dayFolder,
                              const std::string& dayName)
{
    auto withSeparator = [](std::string s) {
        if (s.empty() || s.back() != '/')
            s += '/';
        return s;
    };
    // "/data" with user "ann" and day "0102" gives "/data/ann/0102/"; an empty folder gives "/".
    std::string destination = withSeparator(folder);
    if (userFolder)
        destination = withSeparator(destination + userName);
    if (dayFolder)
        destination = withSeparator(destination + dayName);
    return destination;
}

} // namespace DevRootRules
