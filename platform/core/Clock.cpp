#include "platform/core/Clock.h"

#include <chrono>
#include <limits>
#include <thread>

namespace platform {

int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t MonotonicUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t UnixTimeNow()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool ToLocalTime(int64_t unixSeconds, std::tm& out)
{
    if (unixSeconds < std::numeric_limits<time_t>::min() || unixSeconds > std::numeric_limits<time_t>::max())
        return false;
    const time_t seconds = static_cast<time_t>(unixSeconds);
    std::tm result{};
    if (!localtime_r(&seconds, &result))
        return false;
    out = result;
    return true;
}

int64_t FromLocalTime(std::tm& local)
{
    // mktime's -1 is also the true value of the last second of 1969 (local
    // time); that second is then reported as not representable, which no
    // caller here can meet.
    return static_cast<int64_t>(std::mktime(&local));
}

bool FromLocalTime(std::tm& local, int64_t& seconds)
{
    // mktime ignores the weekday on input and sets it on success: a weekday
    // still out of range after -1 marks the failure.
    std::tm work = local;
    work.tm_wday = -1;
    const time_t result = std::mktime(&work);
    if (result == time_t(-1) && work.tm_wday == -1)
        return false;
    local = work;
    seconds = static_cast<int64_t>(result);
    return true;
}

} // namespace platform
