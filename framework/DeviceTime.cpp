/*
 * Converts device times between three forms: 28 stored bytes, the calendar fields of DEVICE_TIME
 * in local time, and CDeviceTime's count of seconds since 1970 plus microseconds. A stored time
 * goes through ReadDeviceTime and SetDeviceTime, can be shifted by AddUSec or SubUSec, and returns
 * through GetDeviceTime and WriteDeviceTime. A calendar time that cannot be converted is held as
 * second -1, which GetDeviceTime reports as a zero date with -1 in the clock fields.
 */
#include "framework/DeviceTime.h"

#include <climits>
#include <ctime>

#include "platform/core/Bytes.h"
#include "platform/core/Clock.h"

namespace {

constexpr int64_t kUsPerSecond = 1000000;
// 3000-12-31 23:59:59 UTC: the last second files written elsewhere could
// hold; later times are refused there, so they are refused here too.
constexpr int64_t kLastValidSecond = 32535215999;

bool IsValidSecond(int64_t s) { return s >= 0 && s <= kLastValidSecond; }

// C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -1 /
// 1000000 gives 0, and FloorDiv gives -1.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0))
        --q;
    return q;
}

// b > 0; the result is in 0..b-1.
int64_t FloorMod(int64_t a, int64_t b)
{
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t r;
    // Addition overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b < 0 ? INT64_MIN : INT64_MAX;
    return r;
}

bool FitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

} // namespace

// Reads seven little-endian 32-bit fields, so 28 bytes must be readable. Values are taken
// unchecked; SetDeviceTime does the range tests.
DEVICE_TIME ReadDeviceTime(const uint8_t* stored)
{
    DEVICE_TIME t;
    t.second = platform::GetI32LE(stored + 0);
    t.minute = platform::GetI32LE(stored + 4);
    t.hour = platform::GetI32LE(stored + 8);
    t.day = platform::GetI32LE(stored + 12);
    t.month = platform::GetI32LE(stored + 16);
    t.year = platform::GetI32LE(stored + 20);
    t.microsecond = platform::GetI32LE(stored + 24);
    return t;
}

void WriteDeviceTime(uint8_t* stored, const DEVICE_TIME& t)
{
    platform::PutI32LE(stored + 0, t.second);
    platform::PutI32LE(stored + 4, t.minute);
    platform::PutI32LE(stored + 8, t.hour);
    platform::PutI32LE(stored + 12, t.day);
    platform::PutI32LE(stored + 16, t.month);
    platform::PutI32LE(stored + 20, t.year);
    platform::PutI32LE(stored + 24, t.microsecond);
}

CDeviceTime::CDeviceTime(int64_t seconds, int32_t microseconds)
    : m_time(seconds), m_usec(microseconds)
{
}

const CDeviceTime& CDeviceTime::GetDeviceTime(DEVICE_TIME* out) const
{
    if (!out)
        return *this;
    std::tm tm{};
    // The range test comes first, so the calendar conversion never sees a negative or too late
    // second.
    if (IsValidSecond(m_time) && platform::ToLocalTime(m_time, tm)) {
        out->second = tm.tm_sec;
        out->minute = tm.tm_min;
        out->hour = tm.tm_hour;
        out->day = tm.tm_mday;
        // tm counts months from 0 and years from 1900: month 0 and year 124 become January 2024.
        out->month = tm.tm_mon + 1;
        out->year = tm.tm_year + 1900;
    } else {
        out->year = 0;
        out->month = 0;
        out->day = 0;
        out->hour = -1;
        out->minute = -1;
        out->second = -1;
    }
    out->microsecond = m_usec;
    return *this;
}

CDeviceTime& CDeviceTime::SetDeviceTime(const DEVICE_TIME* in)
{
    if (!in)
        return *this;
    // A stored record may hold anything: year - 1900 and month - 1 must not
    // overflow on the way into the calendar record.
    const int64_t year = int64_t(in->year) - 1900;
    const int64_t month = int64_t(in->month) - 1;
    // Stays -1 when year or month does not fit an int, so such a record ends up invalid below.
    int64_t seconds = -1;
    if (FitsInt(year) && FitsInt(month)) {
        std::tm tm{};
        tm.tm_sec = in->second;
        tm.tm_min = in->minute;
        tm.tm_hour = in->hour;
        tm.tm_mday = in->day;
        tm.tm_mon = int(month);
        tm.tm_year = int(year);
        // A negative value means unknown, leaving it to the conversion whether summer time
        // applies.
        tm.tm_isdst = -1;
        seconds = platform::FromLocalTime(tm);
    }
    m_time = IsValidSecond(seconds) ? seconds : -1;
    m_usec = in->microsecond;
    return *this;
}

CDeviceTime& CDeviceTime::AddUSec(int64_t us)
{
    // Floor division keeps the microseconds in 0..999999 on both sides of
    // 1970 and cannot overflow where seconds x 1,000,000 would.
    int64_t seconds = FloorDiv(us, kUsPerSecond);
    // For us = -1 at 10 s and 0 µs, the parts are -1 s and 999999 µs, giving 9 s and 999999 µs.
    int64_t micro = int64_t(m_usec) + FloorMod(us, kUsPerSecond);
    seconds += FloorDiv(micro, kUsPerSecond);
    m_usec = int32_t(FloorMod(micro, kUsPerSecond));
    m_time = SaturatingAdd(m_time, seconds);
    return *this;
}

CDeviceTime& CDeviceTime::SubUSec(int64_t us)
{
    // Negating us itself would overflow for INT64_MIN; its parts cannot.
    int64_t seconds = -FloorDiv(us, kUsPerSecond);
    int64_t micro = int64_t(m_usec) - FloorMod(us, kUsPerSecond);
    // The difference can be negative and then borrows a second: 0 - 1 gives -1 s and 999999 µs.
    seconds += FloorDiv(micro, kUsPerSecond);
    m_usec = int32_t(FloorMod(micro, kUsPerSecond));
    m_time = SaturatingAdd(m_time, seconds);
    return *this;
}

int32_t CDeviceTime::SetUSec(int32_t us)
{
    // Stored as given, without a carry into the seconds; 1500000 stays until the next AddUSec or
    // SubUSec moves the whole second over.
    m_usec = us;
    return m_usec;
}
