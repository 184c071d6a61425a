/*
 * Checks how a calendar record becomes a count of seconds and microseconds and turns back again.
 * SetDeviceTime reads a record as local time, AddUSec and SubUSec move the count, and
 * GetDeviceTime writes the local calendar fields out. The process time zone decides the result, so
 * tests that depend on it run in a fixture that sets TZ and later restores it; they call Use
 * before converting anything. Records are mostly compared as text, which lets a failing check show
 * the fields. The last test fixes the byte layout of a stored record.
 */
#include "framework/DeviceTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace {

// DEVICE_TIME fields in reading order: year, month, day, hour, minute, second, microsecond.
DEVICE_TIME T(int y, int mo, int d, int h, int mi, int s, int us = 0)
{
    DEVICE_TIME t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.microsecond = us;
    return t;
}

std::string Text(const DEVICE_TIME& t)
{
    // Large enough for extreme fields: seven ints of up to 11 characters, six separators and the
    // final NUL come to 84 bytes.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d.%d", t.year, t.month, t.day, t.hour, t.minute, t.second,
                  t.microsecond);
    return buf;
}

// Sends a record through a fresh CDeviceTime, so the result shows both the local-time reading and
// the normalisation, with no state left from an earlier case.
DEVICE_TIME RoundTrip(const DEVICE_TIME& in)
{
    CDeviceTime t;
    t.SetDeviceTime(&in);
    DEVICE_TIME out;
    t.GetDeviceTime(&out);
    return out;
}

// What GetDeviceTime gives for a count it cannot turn into a date: zeros for the date and -1 for
// the time of day, which no real record holds.
const DEVICE_TIME kFailure = T(0, 0, 0, -1, -1, -1, 0);

// The microsecond field survives a failed conversion, so the expected record has to carry the
// input's value rather than 0.
DEVICE_TIME FailureWith(int us)
{
    DEVICE_TIME t = kFailure;
    t.microsecond = us;
    return t;
}

// POSIX rules rather than zone names, so that the tests need no tz database.
constexpr const char* kUtc = "UTC0";
// The sign in a POSIX rule is inverted: CET-1 lies one hour ahead of UTC. Summer time runs from
// the last Sunday in March to the last Sunday in October, ending at 03:00.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kTokyo = "JST-9";

// Pins the process time zone for one test and restores the previous one.
class DeviceTimeInZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied because a later setenv may overwrite or free the storage that getenv
        // points into.
        if (const char* tz = std::getenv("TZ"))
            m_saved = tz;
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it last parsed; without this call the conversions of later
        // tests could still use the pinned one.
        tzset();
    }
    static void Use(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    // Empty when TZ was not set at all, which TearDown must tell apart from TZ set to an empty
    // string.
    std::optional<std::string> m_saved;
};

struct RoundTripCase {
    DEVICE_TIME in;
    DEVICE_TIME out;
};

// Fields beyond their range roll over into the next unit, as in mktime: 30 February 2024 becomes 1
// March, month 13 becomes January of the next year, and day 0 is the last day of the month before.
// The outcome must not depend on the zone, so the whole table runs in three.
TEST_F(DeviceTimeInZone, CalendarNormalisationInEveryZone)
{
    const RoundTripCase cases[] = {
        {T(2024, 2, 30, 10, 0, 0, 123456), T(2024, 3, 1, 10, 0, 0, 123456)},
        {T(2024, 2, 29, 23, 59, 59, 999999), T(2024, 2, 29, 23, 59, 59, 999999)}, // leap year
        {T(2023, 2, 29, 0, 0, 0), T(2023, 3, 1, 0, 0, 0)},                       // not a leap year
        {T(2100, 2, 29, 12, 0, 0), T(2100, 3, 1, 12, 0, 0)},                     // century: not leap
        {T(2000, 2, 29, 12, 0, 0), T(2000, 2, 29, 12, 0, 0)},                    // 400 years: leap
        {T(2024, 4, 31, 8, 0, 0), T(2024, 5, 1, 8, 0, 0)},
        {T(2024, 12, 31, 23, 59, 60), T(2025, 1, 1, 0, 0, 0)},
        {T(2024, 13, 1, 0, 0, 0), T(2025, 1, 1, 0, 0, 0)},
        {T(2024, 3, 0, 6, 0, 0), T(2024, 2, 29, 6, 0, 0)},
        {T(2024, 1, 1, 25, 0, 0), T(2024, 1, 2, 1, 0, 0)},
        // The microsecond field is carried as it is, not normalised.
        {T(2024, 6, 1, 0, 0, 0, 1500000), T(2024, 6, 1, 0, 0, 0, 1500000)},
        {T(3000, 12, 31, 0, 0, 0), T(3000, 12, 31, 0, 0, 0)},
    };
    for (const char* zone : {kUtc, kBerlin, kTokyo}) {
        Use(zone);
        for (const RoundTripCase& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + Text(c.in));
            EXPECT_EQ(Text(RoundTrip(c.in)), Text(c.out));
        }
    }
}

TEST_F(DeviceTimeInZone, LocalTimeIsReadInTheZone)
{
    // Read as UTC this is day 1709164800 plus 45296 seconds (12:34:56), giving 1709210096. The
    // zones ahead of UTC reach the same clock reading earlier, so their offset is subtracted.
    const DEVICE_TIME t = T(2024, 2, 29, 12, 34, 56);
    const struct {
        const char* zone;
        int64_t seconds;
    } cases[] = {{kUtc, 1709210096}, {kTokyo, 1709210096 - 9 * 3600}, {kBerlin, 1709210096 - 3600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Use(c.zone);
        CDeviceTime dt;
        dt.SetDeviceTime(&t);
        EXPECT_EQ(dt.GetTime(), c.seconds);
    }
    // The epoch itself is valid: 09:00 in Tokyo is 0 seconds.
    Use(kTokyo);
    // A count of 0 has to stay distinct from the failure count of -1, and the 7 microseconds show
    // that the fraction comes back too.
    const DEVICE_TIME epoch = T(1970, 1, 1, 9, 0, 0, 7);
    CDeviceTime dt;
    dt = epoch;
    EXPECT_EQ(dt.GetTime(), 0);
    EXPECT_EQ(Text(RoundTrip(epoch)), Text(epoch));
}

TEST_F(DeviceTimeInZone, TimesOutsideTheValidRangeGiveTheFailureValues)
{
    const DEVICE_TIME cases[] = {
        T(1969, 12, 31, 12, 0, 0, 250000),
        T(1900, 1, 1, 0, 0, 0, 250000),
        T(1970, 1, 1, 8, 59, 59, 250000), // before the epoch in Tokyo only
        T(3001, 1, 2, 0, 0, 0, 250000),
        // Hostile records must not overflow on the way into the calendar.
        T(INT_MIN, 1, 1, 0, 0, 0, 250000),
        T(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 250000),
        T(2024, INT_MIN, 1, 0, 0, 0, 250000),
    };
    // The zone matters for the third case: 08:59:59 in Tokyo is one second before the epoch, while
    // the same record read as UTC would be valid.
    Use(kTokyo);
    for (const DEVICE_TIME& in : cases) {
        SCOPED_TRACE(Text(in));
        CDeviceTime t;
        t.SetDeviceTime(&in);
        // The count is exactly -1 whatever made the record invalid, and the microseconds are still
        // stored, as the read-back below shows.
        EXPECT_EQ(t.GetTime(), -1);
        DEVICE_TIME out;
        t.GetDeviceTime(&out);
        EXPECT_EQ(Text(out), Text(FailureWith(250000)));
    }
    // A negative count read back gives the failure values too.
    DEVICE_TIME out;
    // The constructor takes the count unchecked, so here the range check of GetDeviceTime is
    // tested without SetDeviceTime.
    CDeviceTime(-86400, 5).GetDeviceTime(&out);
    EXPECT_EQ(Text(out), Text(FailureWith(5)));
}

struct MoveCase {
    DEVICE_TIME start;
    int64_t addUs; // negative: SubUSec(-addUs)
    DEVICE_TIME expected;
};

// Moves across second, day, month and year ends. From 10:00:00.200000, taking away 1500000 us
// leaves -1300000 us, which is -2 s and 700000 us, hence 09:59:58.700000.
TEST_F(DeviceTimeInZone, AddAndSubtractMicroseconds)
{
    const MoveCase cases[] = {
        {T(2024, 5, 5, 10, 0, 0, 999999), 1, T(2024, 5, 5, 10, 0, 1, 0)},
        {T(2024, 5, 5, 10, 0, 0, 200000), -1500000, T(2024, 5, 5, 9, 59, 58, 700000)},
        {T(2024, 12, 31, 23, 59, 59, 999999), 1, T(2025, 1, 1, 0, 0, 0, 0)},
        {T(2025, 1, 1, 0, 0, 0, 0), -1, T(2024, 12, 31, 23, 59, 59, 999999)},
        {T(2023, 2, 28, 23, 59, 59, 500000), 500000, T(2023, 3, 1, 0, 0, 0, 0)},
        {T(2024, 2, 28, 23, 59, 59, 500000), 500000, T(2024, 2, 29, 0, 0, 0, 0)},
        {T(2024, 3, 1, 0, 0, 0, 0), -1, T(2024, 2, 29, 23, 59, 59, 999999)},
        {T(2024, 1, 31, 12, 0, 0, 0), int64_t(86400) * 1000000, T(2024, 2, 1, 12, 0, 0, 0)},
        {T(2024, 1, 1, 0, 0, 0, 0), int64_t(366) * 86400 * 1000000, T(2025, 1, 1, 0, 0, 0, 0)},
        {T(2024, 5, 5, 10, 0, 0, 0), 0, T(2024, 5, 5, 10, 0, 0, 0)},
    };
    for (const char* zone : {kUtc, kTokyo}) {
        Use(zone);
        for (const MoveCase& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + Text(c.start) + " + " + std::to_string(c.addUs));
            CDeviceTime t;
            t.SetDeviceTime(&c.start);
            // The reference is kept to check that both calls return the object itself, so that
            // calls can be chained.
            CDeviceTime& r = c.addUs >= 0 ? t.AddUSec(c.addUs) : t.SubUSec(-c.addUs);
            EXPECT_EQ(&r, &t);
            DEVICE_TIME out;
            t.GetDeviceTime(&out);
            EXPECT_EQ(Text(out), Text(c.expected));
        }
    }
}

// Berlin skips from 02:00 to 03:00 on 31 March 2024. Adding 86400 elapsed seconds to noon the day
// before therefore lands on 13:00, not on noon.
TEST_F(DeviceTimeInZone, ArithmeticIsInElapsedSecondsAcrossDaylightSaving)
{
    Use(kBerlin);
    const DEVICE_TIME start = T(2024, 3, 30, 12, 0, 0);
    CDeviceTime t;
    t.SetDeviceTime(&start);
    t.AddUSec(int64_t(86400) * 1000000);
    DEVICE_TIME out;
    t.GetDeviceTime(&out);
    EXPECT_EQ(Text(out), Text(T(2024, 3, 31, 13, 0, 0)));
}

// Raw second counts: the microsecond part always ends up in 0..999999, also
// before 1970 and from an unnormalised start.
TEST(DeviceTime, MicrosecondsAreNormalisedByFloorDivision)
{
    // The start may hold microseconds outside 0..999999; AddUSec settles them together with the
    // amount, even when that is 0. So 5 s and 1500000 us become 6 s and 500000 us, and INT32_MAX
    // plus 1 us needs a 64-bit sum to give 2147 s and 483648 us.
    const struct {
        int64_t seconds;
        int32_t us;
        int64_t addUs;
        int64_t wantSeconds;
        int32_t wantUs;
    } cases[] = {
        {0, 0, -1, -1, 999999},
        {-1, 0, -1, -2, 999999}, // truncating division would give -1 s, -1 us
        {-1, 0, -1000000, -2, 0},
        {10, 0, -1, 9, 999999},
        {5, 1500000, 0, 6, 500000},
        {5, -1, 0, 4, 999999},
        {5, INT32_MAX, 1, 5 + 2147, 483648},
        {0, 0, INT64_MAX, INT64_MAX / 1000000, int32_t(INT64_MAX % 1000000)},
        {0, 0, INT64_MIN, INT64_MIN / 1000000 - 1, int32_t(1000000 + INT64_MIN % 1000000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + "." + std::to_string(c.us) + " + " + std::to_string(c.addUs));
        CDeviceTime t(c.seconds, c.us);
        t.AddUSec(c.addUs);
        EXPECT_EQ(t.GetTime(), c.wantSeconds);
        EXPECT_EQ(t.GetUSec(), c.wantUs);
        // Subtracting the negated amount gives the same (INT64_MIN has none).
        if (c.addUs != INT64_MIN) {
            CDeviceTime s(c.seconds, c.us);
            s.SubUSec(-c.addUs);
            EXPECT_EQ(s.GetTime(), c.wantSeconds);
            EXPECT_EQ(s.GetUSec(), c.wantUs);
        }
    }
    CDeviceTime t(100, 0);
    // INT64_MIN cannot be negated in 64 bits, so SubUSec must not be a plain AddUSec of the
    // negated amount. The result is 100 s plus 9223372036854 s and 775808 us.
    t.SubUSec(INT64_MIN);
    EXPECT_EQ(t.GetTime(), 100 - INT64_MIN / 1000000);
    EXPECT_EQ(t.GetUSec(), int32_t(-(INT64_MIN % 1000000)));
}

TEST(DeviceTime, CopySetUSecAndDefaults)
{
    CDeviceTime a;
    EXPECT_EQ(a.GetTime(), 0);
    EXPECT_EQ(a.GetUSec(), 0);
    CDeviceTime b(1234, 56);
    a = b;
    EXPECT_EQ(a.GetTime(), 1234);
    EXPECT_EQ(a.GetUSec(), 56);
    CDeviceTime c(b);
    EXPECT_EQ(c.GetTime(), 1234);
    // SetUSec stores and returns the value as given, with no carry into the seconds, unlike
    // AddUSec.
    EXPECT_EQ(c.SetUSec(1999999), 1999999);
    EXPECT_EQ(c.GetUSec(), 1999999);
    EXPECT_EQ(c.GetTime(), 1234);
    // Null records are ignored.
    c.SetDeviceTime(nullptr).GetDeviceTime(nullptr);
    EXPECT_EQ(c.GetTime(), 1234);
}

TEST(DeviceTime, StoredFormIsSevenLittleEndianInt32)
{
    const DEVICE_TIME t = T(2024, 12, 31, 23, 59, 58, 999999);
    // One spare byte on each side shows a write outside the record, and the start at offset 1
    // makes the target unaligned.
    uint8_t bytes[kDeviceTimeSize + 2];
    std::memset(bytes, 0xAA, sizeof bytes);
    WriteDeviceTime(bytes + 1, t);
    // The stored order differs from the reading order: second first, year sixth, microsecond last.
    // The year 2024 is 0x7E8 and so is stored as E8 07 00 00.
    const uint8_t golden[kDeviceTimeSize] = {
        0x3A, 0x00, 0x00, 0x00, // second 58
        0x3B, 0x00, 0x00, 0x00, // minute 59
        0x17, 0x00, 0x00, 0x00, // hour 23
        0x1F, 0x00, 0x00, 0x00, // day 31
        0x0C, 0x00, 0x00, 0x00, // month 12
        0xE8, 0x07, 0x00, 0x00, // year 2024
        0x3F, 0x42, 0x0F, 0x00, // microsecond 999999
    };
    EXPECT_EQ(0, std::memcmp(bytes + 1, golden, kDeviceTimeSize));
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_EQ(bytes[kDeviceTimeSize + 1], 0xAA);
    EXPECT_EQ(ReadDeviceTime(golden), t);

    // The failure values, as they land in a record.
    uint8_t failed[kDeviceTimeSize];
    WriteDeviceTime(failed, kFailure);
    // Second, minute and hour come first and are -1, which is all FF bytes; the remaining four
    // fields are 0.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(failed[i], 0xFF) << i;
    for (size_t i = 12; i < kDeviceTimeSize; ++i)
        EXPECT_EQ(failed[i], 0x00) << i;
    EXPECT_EQ(ReadDeviceTime(failed), kFailure);
}

} // namespace
