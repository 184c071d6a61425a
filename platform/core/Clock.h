#pragma once
// Monotonic time, sleeping and local calendar conversions.

#include <cstdint>
#include <ctime>

namespace platform {

// Milliseconds from an arbitrary fixed point; never goes backwards.
int64_t MonotonicMs();
// Microseconds, same clock.
int64_t MonotonicUs();
void SleepMs(uint32_t ms);

// Seconds since 1970-01-01 UTC, now.
int64_t UnixTimeNow();

// Local calendar time of a UTC second count; false when it cannot be represented.
bool ToLocalTime(int64_t unixSeconds, std::tm& out);
// mktime: the local calendar record (tm_isdst -1 lets the library decide) to
// seconds since 1970, normalising out-of-range fields; -1 when not representable.
// -1 is also the true value of 1969-12-31 23:59:59 local time, which therefore
// reads as not representable.
int64_t FromLocalTime(std::tm& local);
// The same, telling that second apart from a failure: false (seconds
// untouched) only when the record is not representable. Times before 1970
// are negative.
bool FromLocalTime(std::tm& local, int64_t& seconds);

} // namespace platform
