/*
 * Converts between calendar dates and the day-and-tick stamp, does arithmetic on stamps, and fits
 * recording intervals to the scan interval. GetDayCount and SplitDateTime are inverses and must
 * keep the same leap year rule and the same day 0. The differences and AddDateTime work on 64-bit
 * tick totals, with the model giving the ticks of a day. CheckRecordInterval decides whether an
 * interval stands and leaves the moving of it to CorrectRecordInterval.
 */
#include "TW8400/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/core/Clock.h"

namespace {

constexpr int32_t kEpochYear = 1981;
constexpr int32_t kLastYear = 9999;
constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The instruments know no century rule: every fourth year is a leap year.
bool IsLeap(int32_t year) { return year % 4 == 0; }

// Rounds towards minus infinity where C++ division rounds towards zero: -50 by 100 gives -1, not
// 0. That keeps the remainder taken from it at 0 or above for a positive b, as a time of day
// needs.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

int32_t GetFullYear(int32_t year)
{
    if (year >= 0 && year < 100)
        return year <= 80 ? 2000 + year : 1900 + year;
    return year;
}

// For 1 March 1984: 3 years give 1095, no leap year lies before, January and February give 59, and
// the leap day 1, so day 1155. The day is not held to the month's length: 30 February of a common
// year counts as 2 March.
int32_t GetDayCount(int32_t year, int32_t month, int32_t day)
{
    year = GetFullYear(year);
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < kEpochYear || year > kLastYear)
        return -1;
    const int32_t years = year - kEpochYear;
    // Leap years in [1981, year - 1]: 1984, 1988, ...
    int32_t days = years * 365 + (year - 1 - 1980) / 4;
    for (int32_t m = 1; m < month; ++m)
        days += kMonthDays[m - 1];
    if (IsLeap(year) && month > 2)
        ++days;
    return days + day - 1;
}

bool SplitDateTime(int32_t time, int32_t days, DATE_TIME_FIELDS& out, const CInstrumentModel& model)
{
    out = {};
    const int32_t tps = model.ticksPerSecond;
    if (days < 0 || time < 0 || time >= model.TicksPerDay() || tps <= 0)
        return false;
    int32_t year = kEpochYear;
    int32_t left = days;
    // Takes off whole years, then whole months: day 1155 leaves 60 in 1984, then 29 after January
    // and 0 after the 29 days of February, which is 1 March.
    for (;;) {
        const int32_t len = IsLeap(year) ? 366 : 365;
        if (left < len)
            break;
        left -= len;
        ++year;
    }
    int32_t month = 1;
    for (; month <= 12; ++month) {
        const int32_t len = kMonthDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
        if (left < len)
            break;
        left -= len;
    }
    out.year = year;
    out.month = month;
    out.day = left + 1;
    out.hour = time / (3600 * tps);
    out.minute = time % (3600 * tps) / (60 * tps);
    out.second = time % (60 * tps) / tps;
    out.fraction = time % tps;
    return true;
}

// On failure out is left untouched. A two-digit year is accepted, since GetDayCount widens it.
bool MakeDateTime(const DATE_TIME_FIELDS& f, DATE_TIME& out, const CInstrumentModel& model)
{
    const int32_t day = GetDayCount(f.year, f.month, f.day);
    if (day < 0 || f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59 ||
        f.fraction < 0 || f.fraction >= model.ticksPerSecond)
        return false;
    const int32_t tps = model.ticksPerSecond;
    out.day = day;
    out.time = ((f.hour * 60 + f.minute) * 60 + f.second) * tps + f.fraction;
    return true;
}

// Gives the zero stamp when the local time cannot be had, and day -1 when the clock stands before
// 1981. The part of a second is cut, not rounded: 987 ms at 100 ticks a second is 98.
DATE_TIME GetCurrentDateTime(const CInstrumentModel& model)
{
    const auto now = std::chrono::system_clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::tm tm{};
    DATE_TIME t;
    if (!platform::ToLocalTime(FloorDiv(ms, 1000), tm))
        return t;
    const int64_t msOfSecond = ms - FloorDiv(ms, 1000) * 1000;
    t.time = (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * model.ticksPerSecond +
             int32_t(msOfSecond * model.ticksPerSecond / 1000);
    t.day = GetDayCount(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return t;
}

// The sign is the reverse of strcmp's: a result below 0 means a is the later one. Callers' tests
// depend on this.
int CompareDateTime(const DATE_TIME& a, const DATE_TIME& b)
{
    if (a.day != b.day)
        return a.day < b.day ? 1 : -1;
    if (a.time != b.time)
        return a.time < b.time ? 1 : -1;
    return 0;
}

// The floor division borrows a day when the sum is negative: at 8,640,000 ticks a day, time 50
// plus -100 ticks becomes 8,639,950 on the day before.
DATE_TIME AddDateTime(const DATE_TIME& t, int64_t ticks, const CInstrumentModel& model)
{
    const int64_t perDay = model.TicksPerDay();
    const int64_t total = int64_t(t.time) + ticks;
    DATE_TIME out;
    out.day = int32_t(int64_t(t.day) + FloorDiv(total, perDay));
    out.time = int32_t(total - FloorDiv(total, perDay) * perDay);
    return out;
}

// The days are widened before multiplying: at 8,640,000 ticks a day, 249 days no longer fit 32
// bits.
int64_t DiffDateTimeTicks(const DATE_TIME& earlier, const DATE_TIME& later, const CInstrumentModel& model)
{
    return (int64_t(later.day) - earlier.day) * model.TicksPerDay() + (int64_t(later.time) - earlier.time);
}

// Division towards zero gives both parts the same sign, so -50 ticks is day 0, time -50. The
// result is a span, not a stamp to split into a date.
DATE_TIME DiffDateTime(const DATE_TIME& earlier, const DATE_TIME& later, const CInstrumentModel& model)
{
    const int64_t ticks = DiffDateTimeTicks(earlier, later, model);
    DATE_TIME out;
    out.day = int32_t(ticks / model.TicksPerDay());
    out.time = int32_t(ticks % model.TicksPerDay());
    return out;
}

bool DateTimeToTm(const DATE_TIME& t, std::tm& out, const CInstrumentModel& model)
{
    DATE_TIME_FIELDS f;
    out = std::tm{};
    if (!SplitDateTime(t.time, t.day, f, model))
        return false;
    out.tm_year = f.year - 1900;
    out.tm_mon = f.month - 1;
    out.tm_mday = f.day;
    out.tm_hour = f.hour;
    out.tm_min = f.minute;
    out.tm_sec = f.second;
    // -1 leaves it to the C library to find whether daylight saving time applies.
    out.tm_isdst = -1;
    return true;
}

// The day comes before the month in the parameters. Years are brought to the count from 1900 that
// std::tm uses: 2024 and 24 both become 124, while 81 to 99 fit already.
int GetDayOfWeek(int32_t year, int32_t day, int32_t month)
{
    if (year >= 1900)
        year -= 1900;
    else if (year >= 0 && year <= 80)
        year += 100;
    std::tm tm{};
    tm.tm_year = year;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    if (platform::FromLocalTime(tm) == -1)
        return -1;
    return tm.tm_wday;
}

int64_t LeastCommonMultiple(int64_t a, int64_t b)
{
    a = std::llabs(a);
    b = std::llabs(b);
    if (a == 0 || b == 0)
        return 0;
    int64_t v = a;
    // Rounding up to the next multiple of one number cannot jump over a common multiple, so the
    // first hit is the least. For 4 and 6, v runs 4, 6, 8, 12.
    for (int round = 0; round < 43201; ++round) {
        if (v % a == 0 && v % b == 0)
            return v;
        // Round up to a multiple of the other number, alternately.
        const int64_t m = (round % 2 == 0) ? b : a;
        v = (v + m - 1) / m * m;
    }
    return -1;
}

bool IsAcceptedRecordInterval(int64_t v, const CInstrumentModel& model)
{
    return v == 1 || v == 2 || v == 5 || v == 10 || v == 20 || v == 50 || (v >= 100 && v <= model.maxRecordInterval);
}

int CheckRecordInterval(int32_t& interval, int32_t scanInterval, const CInstrumentModel& model)
{
    // A scan interval below one tick cannot pace anything; treat it as one tick.
    const int32_t scan = scanInterval > 0 ? scanInterval : 1;
    // The interval is changed in place. A 0 takes the scan interval and still reports 0, while a
    // smaller nonzero one reports 1.
    if (interval < scan) {
        const int result = interval != 0 ? 1 : 0;
        interval = scan;
        return result;
    }
    if (interval % scan == 0 && IsAcceptedRecordInterval(interval, model))
        return 0;
    CorrectRecordInterval(scan, interval, model);
    return 3;
}

// Rounds down to a multiple of the scan interval, at least one, then steps up to an accepted
// value: scan 4, interval 7 goes 4, 8, 12, 16, 20. The 64-bit steps cannot overflow.
void CorrectRecordInterval(int32_t scanInterval, int32_t& interval, const CInstrumentModel& model)
{
    const int64_t s = scanInterval > 0 ? scanInterval : 1;
    const int64_t top = model.maxRecordInterval;
    int64_t v = std::max<int64_t>(int64_t(interval) / s, 1) * s;
    if (v > top) {
        // The largest multiple within the longest interval, or the scan interval itself where that
        // is longer still.
        v = std::max<int64_t>(top / s, 1) * s;
    } else {
        // Rounding down may leave a value below 100 that the instrument does
        // not take (scan 30, interval 110 -> 90): step up as below 100.
        // Ends at the latest on passing 100.
        while (!IsAcceptedRecordInterval(v, model) && v < 100)
            v += s;
        // The last step past 100 can also pass the longest interval, so the limit is applied
        // again.
        if (v > top)
            v = std::max<int64_t>(top / s, 1) * s;
    }
    interval = int32_t(v);
}
