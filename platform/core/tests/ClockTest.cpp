/*
 * Checks the monotonic clock against a real sleep, Unix time against wide bounds, and the
 * conversion between Unix seconds and local calendar fields in both directions. The calendar tests
 * share a fixture that sets TZ before each test and restores it afterwards, because their expected
 * values hold in one zone only. Two forms of FromLocalTime are contrasted: one returns -1 on
 * failure, the other reports success apart from the seconds.
 */
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

using namespace platform;

namespace {

// Runs a test in a fixed time zone without daylight saving (UTC+9), so that
// local calendar values are known; the former zone is restored afterwards.
class ClockInFixedZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset TZ leaves m_saved empty, and TearDown then removes the variable again.
        if (const char* tz = std::getenv("TZ"))
            m_saved = tz;
        // POSIX zone strings count hours west of Greenwich, so -9 means nine hours east. tzset
        // makes the C library take up the new value.
        setenv("TZ", "JST-9", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_saved;
};

std::tm Local(int year, int month, int day, int hour, int minute, int second)
{
    // std::tm counts years from 1900 and months from 0; -1 in tm_isdst leaves the question of
    // daylight saving to the library.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

} // namespace

TEST(Clock, MonotonicClockAdvancesAcrossASleep)
{
    const int64_t startMs = MonotonicMs();
    const int64_t startUs = MonotonicUs();
    SleepMs(20);
    const int64_t endUs = MonotonicUs();
    EXPECT_GE(endUs - startUs, 20000);
    EXPECT_GE(MonotonicMs() - startMs, 20);
    // Both count on the same clock.
    EXPECT_LE(startMs, startUs / 1000 + 1);
}

TEST(Clock, UnixTimeIsPlausible)
{
    // After 2020-01-01 and before 2200-01-01.
    EXPECT_GT(UnixTimeNow(), 1577836800);
    EXPECT_LT(UnixTimeNow(), 7258118400);
}

TEST_F(ClockInFixedZone, ConvertsBetweenUnixSecondsAndLocalCalendar)
{
    struct Case {
        int64_t unix;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {0, 1970, 1, 1, 9, 0, 0},
        {951782400, 2000, 2, 29, 9, 0, 0},  // leap day
        {2147483647, 2038, 1, 19, 12, 14, 7}, // past 32-bit seconds next
        {2147483648, 2038, 1, 19, 12, 14, 8},
        {-86400, 1969, 12, 31, 9, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unix);
        std::tm t{};
        ASSERT_TRUE(ToLocalTime(c.unix, t));
        EXPECT_EQ(t.tm_year + 1900, c.year);
        EXPECT_EQ(t.tm_mon + 1, c.month);
        EXPECT_EQ(t.tm_mday, c.day);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.minute);
        EXPECT_EQ(t.tm_sec, c.second);
        std::tm back = Local(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(FromLocalTime(back), c.unix);
    }
}

TEST_F(ClockInFixedZone, FromLocalTimeNormalisesFields)
{
    std::tm t = Local(2023, 12, 32, 24, 0, 0); // the 32nd at 24:00 = 2 January, 00:00
    // Midnight on 2 January 2024 at UTC+9 is 15:00 UTC the day before: 1704067200 + 54000. The
    // normalised fields are also written back into t.
    EXPECT_EQ(FromLocalTime(t), 1704121200);
    EXPECT_EQ(t.tm_year + 1900, 2024);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 2);
    EXPECT_EQ(t.tm_hour, 0);
}

TEST_F(ClockInFixedZone, OutOfRangeValuesAreRefused)
{
    std::tm t{};
    EXPECT_FALSE(ToLocalTime(INT64_MAX, t));
    EXPECT_FALSE(ToLocalTime(INT64_MIN, t));
    std::tm huge = Local(2000, 1, 1, 0, 0, 0);
    huge.tm_year = INT_MAX; // one month more than the calendar record can hold
    huge.tm_mon = 12;
    EXPECT_EQ(FromLocalTime(huge), -1);
    // The one true -1: the last second of 1969, local time. It reads as not
    // representable.
    std::tm lastOf1969 = Local(1970, 1, 1, 8, 59, 59);
    EXPECT_EQ(FromLocalTime(lastOf1969), -1);
}

TEST_F(ClockInFixedZone, TheCheckedFormTellsTheLastSecondOf1969FromAFailure)
{
    int64_t seconds = 7;
    std::tm lastOf1969 = Local(1970, 1, 1, 8, 59, 59);
    ASSERT_TRUE(FromLocalTime(lastOf1969, seconds));
    EXPECT_EQ(seconds, -1);
    std::tm before = Local(1965, 3, 4, 12, 0, 0);
    ASSERT_TRUE(FromLocalTime(before, seconds));
    // 12:00 local is 03:00 UTC, 1764 days before the epoch's midnight plus 3 hours: -152409600 +
    // 10800.
    EXPECT_EQ(seconds, -152398800);
    std::tm huge = Local(2000, 1, 1, 0, 0, 0);
    huge.tm_year = INT_MAX;
    huge.tm_mon = 12;
    // A marker value, to show that a failed conversion leaves the output untouched.
    seconds = 7;
    EXPECT_FALSE(FromLocalTime(huge, seconds));
    EXPECT_EQ(seconds, 7);
}
