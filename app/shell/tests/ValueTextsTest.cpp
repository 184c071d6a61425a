/*
 * Pins the exact texts made for measured values, statistics, sampling intervals and times, mostly
 * through tables of input and expected text. The fixture switches the numeric locale to C before a
 * test body runs and puts the old one back afterwards, so the expected decimal points hold on any
 * machine. Two small fakes supply decimals for device and calculation channels and show which
 * channel number was asked for. Many tables include values out of range, unknown codes and numbers
 * that are not finite, since those have fixed texts too.
 */
#include "app/shell/ValueTexts.h"

#include "framework/DeviceTime.h"
#include "platform/core/Clock.h"
#include "testing/fakes/FakeDevice.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The value texts follow the user's decimal mark; the tables below are
// written with '.', so each test runs in the C numeric locale.
class NumericLocale {
public:
    // The current name is copied into a string before the second setlocale call, which may
    // overwrite the storage the first one returned. If the wanted locale is not installed,
    // setlocale returns null and changes nothing, and ok() reports it.
    explicit NumericLocale(const char* name)
    {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = current ? current : "C";
        m_ok = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

// googletest builds a new fixture for each test, so the locale is set and restored around every
// body, also when an assertion ends it early.
class ValueTexts : public ::testing::Test {
protected:
    NumericLocale locale{"C"};
};

TEST_F(ValueTexts, MeasuredValueByStatusAndValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A status other than VALUE_VALID decides the text alone: NaN with VALUE_NO_DATA still reads
    // "NO DATA". Valid values carry a space or a minus in front and keep to 10 characters, so
    // 9999999.0 with 4 decimals has room for one: a space, seven digits, the point and one digit.
    // The rows with eight whole digits turn into hashes.
    const struct {
        double value;
        int decimals;
        int status;
        const char* text;
    } cases[] = {
        {1.5, 2, VALUE_VALID, " 1.50"},
        {-1.5, 2, VALUE_VALID, "-1.50"},
        {0.0, 0, VALUE_VALID, " 0"},
        // A negative value too small for its decimals shows as zero.
        {-0.00004, 4, VALUE_VALID, " 0.0000"},
        {-0.0, 2, VALUE_VALID, " 0.00"},
        {-0.4, 0, VALUE_VALID, " 0"},
        {-0.00006, 4, VALUE_VALID, "-0.0001"},
        {12345678.0, 2, VALUE_VALID, "########"},
        {-10000000.0, 0, VALUE_VALID, "########"},
        {9999999.0, 4, VALUE_VALID, " 9999999.0"},
        {nan, 2, VALUE_VALID, "########"},
        {inf, 2, VALUE_VALID, "########"},
        {-inf, 2, VALUE_VALID, "########"},
        {1.25, -3, VALUE_VALID, " 1"},          // decimals below range: none
        {1.0, 400, VALUE_VALID, " 1.0000000"},  // above range: cut to 10 characters
        {3.0, 2, VALUE_NO_DATA, "NO DATA"},
        {nan, 2, VALUE_NO_DATA, "NO DATA"},
        {3.0, 2, VALUE_OVER, "OVER"},
        {3.0, 2, VALUE_UNDER, "UNDER"},
        {3.0, 2, VALUE_BURNOUT, "BURNOUT"},
        {3.0, 2, VALUE_INVALID, "INVALID"},
        {3.0, 2, -1, "ERROR(-1)"},
        {3.0, 2, 5, "ERROR(5)"},
        {3.0, 2, -2147483647, "ERROR(-2147483647)"}, // an error is told whole
    };
    for (const auto& c : cases) {
        // Starts with a leftover text so that a function that appends, or leaves out alone, fails
        // the comparison.
        std::string out = "old";
        EXPECT_EQ(FormatMeasuredValue(out, c.value, c.decimals, c.status), c.text)
            << c.value << " " << c.decimals << " " << c.status;
        // The limit holds for valid values only; "ERROR(-2147483647)" has 18 characters.
        if (c.status == VALUE_VALID)
            EXPECT_LE(out.size(), 10u);
    }
}

// Keeps the channel number it was asked for, so the test can see the step from an index to a
// number counted from 1.
class DecimalsDevice : public FakeDevice {
public:
    int GetAmpDecPoint(int ch) override
    {
        asked = ch;
        return answer;
    }
    int answer = 1;
    int asked = 0;
};

// Knows decimals for channel 3 alone; -1 stands for a channel without any.
class FakeCalcDecimals : public CalcDecimals {
public:
    int GetDecPoint(int ch) override { return ch == 3 ? 3 : -1; }
};

// The read-out and statistics tables: every digit, no sign on what shows as
// zero, and no "nan" or "inf" for what is no number.
TEST_F(ValueTexts, FixedValueTexts)
{
    // Unlike the measured values, these have no space in front and no limit of 10 characters. The
    // sign is judged after rounding: -0.00004 with 4 decimals rounds to zero and loses it,
    // -0.00006 rounds to -0.0001 and keeps it.
    const struct {
        double value;
        int decimals;
        const char* shown;
    } cases[] = {
        {1.5, 4, "1.5000"},
        {-1.5, 4, "-1.5000"},
        {-0.00004, 4, "0.0000"},
        {-0.0, 4, "0.0000"},
        {-0.00006, 4, "-0.0001"},
        {-0.4, 0, "0"},
        {123456789012.25, 2, "123456789012.25"},
        {-1e20, 0, "-100000000000000000000"},
        {std::nan(""), 4, "########"},
        {-std::nan(""), 4, "########"},
        {std::numeric_limits<double>::infinity(), 4, "########"},
        {-std::numeric_limits<double>::infinity(), 4, "########"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedValueText(c.value, c.decimals), c.shown) << c.value;
}

TEST_F(ValueTexts, ChannelDecimalsComeFromTheDeviceOrCalculation)
{
    std::string out;
    DecimalsDevice device;
    EXPECT_EQ(FormatAmpValue(out, 2.0, &device, 4, VALUE_VALID), " 2.0");
    EXPECT_EQ(device.asked, 5); // channel numbers from 1
    // An answer of -1 counts as no answer and gives 4 decimals, the same as having no device.
    device.answer = -1;
    EXPECT_EQ(FormatAmpValue(out, 2.0, &device, 4, VALUE_VALID), " 2.0000");
    EXPECT_EQ(FormatAmpValue(out, 2.0, nullptr, 4, VALUE_VALID), " 2.0000");

    FakeCalcDecimals calc;
    // Index 2 asks for channel 3 and gets 3 decimals; index 0 asks for channel 1, gets -1 and
    // falls back to 4.
    EXPECT_EQ(FormatCalcValue(out, 2.0, &calc, 2, VALUE_VALID), " 2.000");
    EXPECT_EQ(FormatCalcValue(out, 2.0, &calc, 0, VALUE_VALID), " 2.0000");
    EXPECT_EQ(FormatCalcValue(out, 2.0, nullptr, 0, VALUE_OVER), "OVER");

    // The device goes before the calculation when both are given, and its 0 is a real answer, not
    // a missing one. Only without a device does the calculation's 3 count.
    device.answer = 0;
    EXPECT_EQ(FormatChannelValue(out, 2.0, &device, &calc, 2, VALUE_VALID), " 2");
    EXPECT_EQ(FormatChannelValue(out, 2.0, nullptr, &calc, 2, VALUE_VALID), " 2.000");
}

TEST_F(ValueTexts, TimeSpanInMilliseconds)
{
    // Interval times count in the given unit, turned into milliseconds: 1000 x 500 is 500000 us,
    // which is 500 ms. Synchronous sampling and unknown units have no time length and give 0.
    EXPECT_DOUBLE_EQ(CalcTimeSpan(1000, 500, TIMEUNIT_USEC), 500.0);
    EXPECT_DOUBLE_EQ(CalcTimeSpan(1000, 500, TIMEUNIT_MSEC), 500000.0);
    EXPECT_DOUBLE_EQ(CalcTimeSpan(1000, 500, TIMEUNIT_SEC), 500000000.0);
    EXPECT_DOUBLE_EQ(CalcTimeSpan(1000, 500, TIMEUNIT_SYNC), 0.0);
    EXPECT_DOUBLE_EQ(CalcTimeSpan(1000, 500, 7), 0.0);
    // Beyond 64 bits the span is still right, not wrapped to a negative one.
    EXPECT_DOUBLE_EQ(CalcTimeSpan(int64_t(1) << 40, int64_t(1) << 40, TIMEUNIT_MSEC), std::ldexp(1.0, 80));
}

TEST_F(ValueTexts, TimeFormatNames)
{
    // The unit sets the smallest part shown: -1 goes down to usec, 0 to msec, 1 to sec. The width
    // picks the largest part, from sec to hour, in mode 0 only; modes 1 and 2 ignore it, so width
    // 9 still has a name there. An unknown unit or mode, or width 3 in mode 0, gives an empty
    // text.
    const struct {
        int unit, mode, width;
        const char* name;
    } cases[] = {
        {-1, 1, 0, "Year / Month / Day - hour :min :sec .msec .usec"},
        {0, 1, 2, "Year / Month / Day - hour :min :sec .msec"},
        {1, 1, 9, "Year / Month / Day - hour :min :sec"},
        {-1, 2, 0, "hour :min :sec .msec .usec"},
        {0, 2, 1, "hour :min :sec .msec"},
        {1, 2, 0, "hour :min :sec"},
        {-1, 0, 0, "sec .msec .usec"},
        {0, 0, 0, "sec .msec"},
        {1, 0, 0, "sec"},
        {-1, 0, 1, "min :sec .msec .usec"},
        {0, 0, 1, "min :sec .msec"},
        {1, 0, 1, "min :sec"},
        {-1, 0, 2, "hour :min :sec .msec .usec"},
        {0, 0, 2, "hour :min :sec .msec"},
        {1, 0, 2, "hour :min :sec"},
        {2, 1, 0, ""},
        {-2, 0, 0, ""},
        {0, 0, 3, ""},
        {0, 3, 0, ""},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(GetTimeFormatName(out, c.unit, c.mode, c.width), c.name) << c.unit << c.mode << c.width;
    }
}

TEST_F(ValueTexts, SamplingIntervalTexts)
{
    // Only microseconds move up to ms, from 1000 on, and the fraction goes when it is zero: 1500
    // gives 1.500ms, 2000 gives 2ms. The synchronous unit drops the number, and an unknown unit
    // shows it bare.
    const struct {
        int64_t interval;
        int unit;
        const char* text;
    } cases[] = {
        {1500, -1, "( 1.500ms )"},   {2000, -1, "( 2ms )"},   {999, -1, "( 999us )"},
        {1001, -1, "( 1.001ms )"},   {-5, -1, "( -5us )"},    {100, 0, "( 100ms )"},
        {3, 1, "( 3s )"},            {7, 2, "( SYNC )"},      {7, 9, "( 7 )"},
        {INT64_MAX, 0, "( 9223372036854775807ms )"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(FormatSamplingInterval(out, c.interval, c.unit), c.text);
    }
}

TEST_F(ValueTexts, ElapsedTimeTexts)
{
    // The elapsed rows all pass this default start time, so their texts come from value times
    // index alone.
    const DEVICE_TIME start{};
    // The time is value x index in the unit, and leading parts that are zero are left out. 3725500
    // ms is 3725.5 s, thus 1:02:05.500; 10 x 123457 us is 1234570 us, thus 1.234.570. Hours do not
    // roll over into days: 200000 s is 55:33:20. A product that is not finite or far too large
    // gives an empty text.
    const struct {
        double value;
        int64_t index;
        int unit;
        const char* text;
    } cases[] = {
        {1.0, 3725500, TIMEUNIT_MSEC, "1:02:05.500"},
        {1.0, 0, TIMEUNIT_MSEC, "0"},
        {1.0, 65000, TIMEUNIT_MSEC, "1:05.000"},
        {1.0, 5250, TIMEUNIT_MSEC, "5.250"},
        {1.0, 250, TIMEUNIT_MSEC, "0.250"},
        {10.0, 123457, TIMEUNIT_USEC, "1.234.570"},
        {1.0, 3, TIMEUNIT_SEC, "3"},
        {2.0, 100000, TIMEUNIT_SEC, "55:33:20"},
        {1.0, -1500, TIMEUNIT_MSEC, "-1.500"}, // before the trigger
        {42.9, 5, 7, "42"},                   // unknown unit: the value itself
        {std::numeric_limits<double>::quiet_NaN(), 1, TIMEUNIT_MSEC, ""},
        {1e300, 1000, TIMEUNIT_SEC, ""},
        {std::numeric_limits<double>::infinity(), 1, 7, ""},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(FormatTimeText(out, c.value, c.index, c.unit, TIMEMODE_ELAPSED, start), c.text)
            << c.value << " x " << c.index << " unit " << c.unit;
    }
    std::string out = "old";
    // An unknown time mode gives an empty text and clears what out held.
    EXPECT_EQ(FormatTimeText(out, 1.0, 1, TIMEUNIT_MSEC, 5, start), "");
}

TEST_F(ValueTexts, ClockTimeTextsFromTheStartTime)
{
    DEVICE_TIME start;
    // A leap year, so the day after 28 February is the 29th and not 1 March.
    start.year = 2024;
    start.month = 2;
    start.day = 28;
    start.hour = 23;
    start.minute = 59;
    start.second = 30;
    start.microsecond = 250000;
    std::string out;
    // 45.5 s later, plus the start's quarter second: over midnight into the 29th.
    EXPECT_EQ(FormatTimeText(out, 1.0, 45500, TIMEUNIT_MSEC, TIMEMODE_DATETIME, start), "2024/02/29-00:00:15.750");
    EXPECT_EQ(FormatTimeText(out, 1.0, 45500, TIMEUNIT_MSEC, TIMEMODE_CLOCK, start), "00:00:15.750");
    // 500 x 3 is 1500 us; added to 30.250000 s that makes 30.251500, with milliseconds and
    // microseconds as separate groups.
    EXPECT_EQ(FormatTimeText(out, 500.0, 3, TIMEUNIT_USEC, TIMEMODE_CLOCK, start), "23:59:30.251.500");
    // 30 s after 23:59:30.25 is a quarter second past midnight, but the unit of seconds shows no
    // fraction.
    EXPECT_EQ(FormatTimeText(out, 2.0, 15, TIMEUNIT_SEC, TIMEMODE_DATETIME, start), "2024/02/29-00:00:00");
}

TEST_F(ValueTexts, ValuesShowTheUsersDecimalMark)
{
    // Set on top of the fixture's C locale; as a local it goes first and puts C back before the
    // fixture restores the original.
    NumericLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::string out;
    EXPECT_EQ(FormatMeasuredValue(out, 1.5, 2, VALUE_VALID), " 1,50");
}

TEST_F(ValueTexts, AlarmFileBesideTheExecutable)
{
    std::string out;
    MakeAlarmFilePath(out);
    // The file takes its name from the running executable, so this expectation is tied to the test
    // program being called app_shell_tests. Only the end of the path is checked, as the folder
    // depends on the build.
    EXPECT_TRUE(out.ends_with("/app_shell_tests.alm")) << out;
}

} // namespace
