// The family's time, interval and unit helpers: times of day in tenths of a
// second, the interval rules of one hour at most, its unit list.

#include <gtest/gtest.h>

#include <thread>

#include "TW2200/IntervalRules2200.h"
#include "TW8400/DateTime.h"
#include "TW8400/UnitList.h"

namespace {

const CInstrumentModel& kModel = CInstrumentModel::TW2200();

TEST(Helpers2200, DaysCountFrom1981WithoutCenturyRule)
{
    struct Case {
        int32_t days;
        int32_t year, month, day;
    };
    const Case cases[] = {
        {0, 1981, 1, 1}, {58, 1981, 2, 28}, {59, 1981, 3, 1}, {365, 1982, 1, 1},
        {3 * 365 + 31 + 28, 1984, 2, 29}, {3 * 365 + 31 + 29, 1984, 3, 1},
    };
    for (const Case& c : cases) {
        DATE_TIME_FIELDS f;
        ASSERT_TRUE(SplitDateTime(863999, c.days, f, kModel)) << c.days;
        EXPECT_EQ(f.year, c.year) << c.days;
        EXPECT_EQ(f.month, c.month) << c.days;
        EXPECT_EQ(f.day, c.day) << c.days;
        EXPECT_EQ(GetDayCount(c.year, c.month, c.day), c.days);
    }
    DATE_TIME_FIELDS f;
    ASSERT_TRUE(SplitDateTime(12 * 36000 + 34 * 600 + 56 * 10 + 7, 0, f, kModel));
    EXPECT_EQ(f.hour, 12);
    EXPECT_EQ(f.minute, 34);
    EXPECT_EQ(f.second, 56);
    EXPECT_EQ(f.fraction, 7) << "tenths";
    EXPECT_FALSE(SplitDateTime(864000, 0, f, kModel)) << "a day holds 864,000 tenths";
}

TEST(Helpers2200, YearEightyIsOf2080)
{
    EXPECT_EQ(GetFullYear(79), 2079);
    EXPECT_EQ(GetFullYear(80), 2080);
    EXPECT_EQ(GetFullYear(81), 1981);
    EXPECT_EQ(GetDayCount(80, 1, 1), GetDayCount(2080, 1, 1));
}

TEST(Helpers2200, TimesCarryIntoDaysAtATenthsDay)
{
    EXPECT_EQ(AddDateTime({863999, 5}, 1, kModel), (DATE_TIME{0, 6}));
    EXPECT_EQ(AddDateTime({863990, 5}, 20, kModel), (DATE_TIME{10, 6}));
    EXPECT_EQ(AddDateTime({5, 6}, -10, kModel), (DATE_TIME{863995, 5}));
    EXPECT_EQ(DiffDateTimeTicks({863990, 5}, {10, 6}, kModel), 20);
}

TEST(Helpers2200, ThePcClockKeepsTenthsOfASecond)
{
    // Samples 0.1 to 0.5 s apart must not share a time stamp.
    const DATE_TIME a = GetCurrentDateTime(kModel);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const DATE_TIME b = GetCurrentDateTime(kModel);
    const int64_t diff = DiffDateTimeTicks(a, b, kModel);
    EXPECT_GE(diff, 1);
    EXPECT_LE(diff, 50) << "a machine that sleeps very long";
}

TEST(Helpers2200, CheckOfARecordingInterval)
{
    struct Case {
        int32_t scan, interval;
        bool ok;
    };
    const Case cases[] = {
        {20, 30, false}, {20, 40, true}, {10, 36000, true}, {10, 36010, false}, {20, 36020, false},
        {5, 0, false},   {5, -5, false}, {0, 7, true}, // a scan of 0 counts as one tenth
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckRecordInterval2200(c.scan, c.interval), c.ok) << c.scan << " " << c.interval;
}

TEST(Helpers2200, CorrectionOfARecordingInterval)
{
    struct Case {
        int32_t scan, in, out;
    };
    const Case cases[] = {
        {3, 12, 30},        // 12 is above a second: stepped up to 30
        {20, 50, 40},       // rounded down to a multiple
        {7000, 40000, 35000},
        {20, 5, 20},        // at least one scan
        {10, 50000, 36000}, // at most an hour
        {3, 2, 0},          // below the scan: none
        {7, 35999, 35980},  // stepped past the hour: the largest multiple of both within it
        {0, 9, 9},          // a scan of 0 divides nothing
    };
    for (const Case& c : cases) {
        int32_t v = c.in;
        CorrectRecordInterval2200(c.scan, v);
        EXPECT_EQ(v, c.out) << c.scan << " " << c.in;
    }
}

TEST(Helpers2200, CollectionIntervalVerdicts)
{
    struct Case {
        int32_t scan, in, out;
        int verdict;
    };
    const Case cases[] = {
        {10, 0, 10, 0}, {10, 5, 10, 1}, {10, 30, 30, 0}, {10, 35, 30, 3}, {10, 36000, 36000, 0},
        {10, 36010, 36000, 3},
    };
    for (const Case& c : cases) {
        int32_t v = c.in;
        EXPECT_EQ(CheckCollectionInterval2200(c.scan, v), c.verdict) << c.in;
        EXPECT_EQ(v, c.out) << c.in;
    }
}

TEST(Helpers2200, UnitListsWithoutFahrenheitAndPulses)
{
    const CUnitList general(0, kModel);
    EXPECT_EQ(general.GetCount(), 22);
    EXPECT_EQ(general.Find(6), -1);
    EXPECT_EQ(general.Find(112), -1);
    EXPECT_EQ(general.GetCode(21), 110);
    const CUnitList temperature(1, kModel);
    ASSERT_EQ(temperature.GetCount(), 3);
    EXPECT_EQ(temperature.GetName(0), "Standard");
    EXPECT_EQ(temperature.GetName(1), "C");
    EXPECT_EQ(temperature.GetName(2), "K");
    EXPECT_EQ(CUnitList(1).GetCount(), 4) << "the TW8400 family keeps F";
}

} // namespace
