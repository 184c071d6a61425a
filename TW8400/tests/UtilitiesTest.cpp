// The instrument's time stamps, interval checks, the pre-trigger ring, the
// unit table and the unit texts.

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

#include "TW8400/ByteSwap.h"
#include "TW8400/DateTime.h"
#include "TW8400/PendingRequestList.h"
#include "TW8400/RingBuffer.h"
#include "TW8400/ScannerInfo.h"
#include "TW8400/UnitList.h"

using namespace tw8400test;

namespace {

// Takes the time of day first and the day count second. The time counts hundredths of a second, so
// DT(8639999, d) is 23:59:59.99 on day d.
DATE_TIME DT(int32_t time, int32_t day) { return DATE_TIME{time, day}; }

// Day 0 is 1 January 1981. Years 81 to 99 belong to the 1900s and 0 to 80 to the 2000s, so each
// year from 1981 to 2080 has a single two-digit form.
TEST(DateTime, DayCounts)
{
    EXPECT_EQ(GetDayCount(81, 1, 1), 0);
    EXPECT_EQ(GetDayCount(1981, 1, 1), 0);
    EXPECT_EQ(GetDayCount(84, 3, 1), 3 * 365 + 31 + 29); // the leap day of 1984 counts
    EXPECT_EQ(GetDayCount(84, 2, 29), 3 * 365 + 31 + 28);
    EXPECT_EQ(GetDayCount(0, 1, 1), GetDayCount(2000, 1, 1));
    EXPECT_EQ(GetDayCount(80, 1, 1), GetDayCount(2080, 1, 1));
    EXPECT_EQ(GetDayCount(2000, 2, 29) + 1, GetDayCount(2000, 3, 1));
    EXPECT_EQ(GetDayCount(2000, 2, 28) + 1, GetDayCount(2000, 2, 29));
    // Counts start at 0, so -1 can mark a bad month or a date before the epoch without standing
    // for a day.
    EXPECT_EQ(GetDayCount(2026, 13, 1), -1);
    EXPECT_EQ(GetDayCount(2026, 0, 1), -1);
    // A four-digit 1980 is taken literally. Only the two-digit 80 means 2080.
    EXPECT_EQ(GetDayCount(1980, 12, 31), -1);
}

// Checks both directions against the calendar of the standard library: date to count, and count
// back to date. The range holds 100 years with 25 leap days, so the counts run from 0 to 36524.
TEST(DateTime, EveryDayFrom1981To2080AgreesWithTheCalendar)
{
    using namespace std::chrono;
    const sys_days epoch = year{1981} / January / 1;
    for (sys_days d = epoch; d <= sys_days(year{2080} / December / 31); d += days{1}) {
        const year_month_day ymd{d};
        const int32_t expected = int32_t((d - epoch).count());
        const int y = int(ymd.year()), m = int(unsigned(ymd.month())), dd = int(unsigned(ymd.day()));
        // ASSERT ends the test at the first wrong day. EXPECT could report thousands of days after
        // a single slip in a leap year.
        ASSERT_EQ(GetDayCount(y, m, dd), expected) << y << "-" << m << "-" << dd;
        DATE_TIME_FIELDS f;
        ASSERT_TRUE(SplitDateTime(0, expected, f));
        ASSERT_EQ(f.year, y);
        ASSERT_EQ(f.month, m);
        ASSERT_EQ(f.day, dd);
    }
}

TEST(DateTime, SplitAndMake)
{
    DATE_TIME_FIELDS f;
    // A day has 24 * 3600 * 100 = 8640000 ticks, so 8639999 is the last valid time.
    ASSERT_TRUE(SplitDateTime(8639999, GetDayCount(2000, 2, 29), f));
    EXPECT_EQ(f.year, 2000);
    EXPECT_EQ(f.month, 2);
    EXPECT_EQ(f.day, 29);
    EXPECT_EQ(f.hour, 23);
    EXPECT_EQ(f.minute, 59);
    EXPECT_EQ(f.second, 59);
    EXPECT_EQ(f.fraction, 99);
    // A time of 8640000 is refused, not carried into the next day. A negative day count is refused
    // as well.
    EXPECT_FALSE(SplitDateTime(8640000, 0, f));
    EXPECT_FALSE(SplitDateTime(0, -1, f));
    DATE_TIME t;
    ASSERT_TRUE(MakeDateTime({2000, 2, 29, 23, 59, 59, 99}, t));
    EXPECT_EQ(t, DT(8639999, GetDayCount(2000, 2, 29)));
    // Hour 24 is out of range and does not become midnight of the following day.
    EXPECT_FALSE(MakeDateTime({2000, 2, 29, 24, 0, 0, 0}, t));
    // The second family counts tenths.
    ASSERT_TRUE(SplitDateTime(863999, 59, f, CInstrumentModel::TW2200()));
    EXPECT_EQ(f.month, 3); // day 59 of 1981 is March 1
    EXPECT_EQ(f.day, 1);
    // In tenths the day ends at 863999, which is 86399.9 seconds, so the fraction is 9 rather than
    // 90.
    EXPECT_EQ(f.fraction, 9);

    std::tm tm;
    // 360000 ticks make an hour. The std::tm fields count years from 1900 and months from 0, hence
    // 126 and 11 for December 2026.
    ASSERT_TRUE(DateTimeToTm(DT(360000 * 13, GetDayCount(2026, 12, 12)), tm));
    EXPECT_EQ(tm.tm_year, 126);
    EXPECT_EQ(tm.tm_mon, 11);
    EXPECT_EQ(tm.tm_mday, 12);
    EXPECT_EQ(tm.tm_hour, 13);
}

TEST(DateTime, ArithmeticAcrossMidnight)
{
    const int32_t day = GetDayCount(2000, 2, 28);
    EXPECT_EQ(AddDateTime(DT(8639999, day), 1), DT(0, day + 1));
    EXPECT_EQ(AddDateTime(DT(0, day + 1), -1), DT(8639999, day));
    // 8639990 + 20 passes midnight by 10 ticks. That carry adds one day to the three whole ones.
    EXPECT_EQ(AddDateTime(DT(8639990, day), 3 * int64_t(8640000) + 20), DT(10, day + 4));
    // 5 - 10 falls below zero and borrows a day: 8640000 - 5 = 8639995, two whole days and one
    // borrowed day back.
    EXPECT_EQ(AddDateTime(DT(5, day), -int64_t(8640000) * 2 - 10), DT(8639995, day - 3));

    EXPECT_EQ(DiffDateTimeTicks(DT(8639990, day), DT(10, day + 1)), 20);
    // The difference is the second argument minus the first. When it is negative, the time and the
    // day part both carry the sign; no day is borrowed to make the time positive.
    EXPECT_EQ(DiffDateTime(DT(8639990, day), DT(10, day + 1)), DT(20, 0));
    EXPECT_EQ(DiffDateTime(DT(10, day + 1), DT(8639990, day)), DT(-20, 0));
    // Three days less 100 ticks leave 2 days and 8640000 - 100 = 8639900 ticks.
    EXPECT_EQ(DiffDateTime(DT(100, day), DT(0, day + 3)), DT(8639900, 2));
    EXPECT_EQ(DiffDateTime(DT(0, day + 3), DT(100, day)), DT(-8639900, -2));
    // Fifty days across the leap day of 2000 and up to 2080.
    EXPECT_EQ(DiffDateTimeTicks(DT(0, GetDayCount(2000, 2, 1)), DT(0, GetDayCount(2000, 3, 22))), 50 * 8640000LL);
    const DATE_TIME last = DT(8639999, GetDayCount(2080, 12, 31));
    // The total is about 3.2e11 ticks, far beyond 32 bits, so the product has to be formed in
    // int64_t.
    EXPECT_EQ(DiffDateTimeTicks(DT(0, 0), last), int64_t(GetDayCount(2080, 12, 31)) * 8640000 + 8639999);

    EXPECT_EQ(CompareDateTime(DT(5, 1), DT(5, 1)), 0);
    // The result is 1 when the second argument is the later one, the reverse of strcmp. The day
    // decides before the time does.
    EXPECT_EQ(CompareDateTime(DT(9, 1), DT(0, 2)), 1);
    EXPECT_EQ(CompareDateTime(DT(6, 1), DT(5, 1)), -1);
}

TEST(DateTime, CurrentTimeAndWeekdays)
{
    const DATE_TIME now = GetCurrentDateTime();
    // Relies on the clock of the test machine being set to 2024 or later.
    EXPECT_GE(now.day, GetDayCount(2024, 1, 1));
    EXPECT_GE(now.time, 0);
    EXPECT_LT(now.time, 8640000);
    // Weekdays count from Sunday as 0, so Saturday is 6.
    EXPECT_EQ(GetDayOfWeek(2026, 12, 12), 6);
    EXPECT_EQ(GetDayOfWeek(26, 12, 12), 6);
    EXPECT_EQ(GetDayOfWeek(1981, 1, 1), 4);
    // The day comes before the month here, unlike in GetDayCount: this is 29 February 2000, a
    // Tuesday. The other dates have equal day and month and cannot show the order.
    EXPECT_EQ(GetDayOfWeek(2000, 29, 2), 2);
}

TEST(RecordIntervals, LeastCommonMultiple)
{
    EXPECT_EQ(LeastCommonMultiple(4, 6), 12);
    // A negative argument counts by its magnitude, and a zero gives 0 rather than an error.
    EXPECT_EQ(LeastCommonMultiple(-4, 6), 12);
    EXPECT_EQ(LeastCommonMultiple(0, 5), 0);
    EXPECT_EQ(LeastCommonMultiple(20, 100), 100);
    EXPECT_EQ(LeastCommonMultiple(100003, 100019), -1); // beyond the rounds allowed
}

TEST(RecordIntervals, CheckAndCorrect)
{
    // Each row holds the interval, the scan, the expected result and the interval afterwards. An
    // interval of 0 takes the scan and still reports 0. Being a multiple of the scan is not
    // enough: 7 with scan 7 becomes 105, while 5 with scan 5 passes.
    const struct {
        int32_t interval, scan, result, after;
    } checks[] = {
        {30, 20, 3, 20}, {10, 20, 1, 20}, {0, 20, 0, 20},        {100, 20, 0, 100}, {50, 25, 0, 50},
        {5, 5, 0, 5},    {7, 7, 3, 105},   {110, 30, 3, 120},     {4320000, 100, 0, 4320000},
        {4320100, 100, 3, 4320000},       {60, 0, 3, 100},
    };
    for (const auto& c : checks) {
        // The check corrects its argument in place, so each row works on a copy and can still
        // print the original.
        int32_t v = c.interval;
        EXPECT_EQ(CheckRecordInterval(v, c.scan), c.result) << c.interval << " / " << c.scan;
        EXPECT_EQ(v, c.after) << c.interval << " / " << c.scan;
    }
    int32_t v = 5000000;
    CorrectRecordInterval(7, v);
    // 4319994 is 7 * 617142, the largest multiple of 7 that does not exceed 4320000.
    EXPECT_EQ(v, 4319994);
    v = 30;
    CorrectRecordInterval(20, v);
    EXPECT_EQ(v, 20);
}

TEST(RingBuffer, KeepsTheNewestAndReadsOldestFirst)
{
    // Three values per record and room for four records, so six writes leave records 3 to 6.
    CRingBuffer ring(3, 4);
    DATE_TIME t;
    int16_t v[3];
    EXPECT_EQ(ring.Read(nullptr, t, v), -1);
    EXPECT_EQ(ring.GetLast(t, v), 0);
    for (int i = 1; i <= 6; ++i) {
        const int16_t values[3] = {int16_t(i), int16_t(10 * i), int16_t(-i)};
        ring.Write(DT(i, 0), values);
    }
    EXPECT_TRUE(ring.IsOverflow());
    EXPECT_EQ(ring.GetCount(), 4);
    ASSERT_EQ(ring.GetLast(t, v), 1);
    EXPECT_EQ(t.time, 6);
    std::vector<int> read;
    // The guard ends the loop even if Read never reported its end.
    for (int guard = 0; guard < 10; ++guard) {
        const int32_t pos = ring.Read(nullptr, t, v);
        read.push_back(t.time);
        EXPECT_EQ(v[1], 10 * t.time);
        // The read that returns -1 still delivers the last record, so the end is tested only after
        // the record was taken.
        if (pos == -1)
            break;
    }
    EXPECT_EQ(read, (std::vector<int>{3, 4, 5, 6}));
}

TEST(RingBuffer, PartlyFilledRingEndsAtItsCount)
{
    CRingBuffer ring(1, 8);
    for (int i = 1; i <= 3; ++i) {
        const int16_t value = int16_t(i);
        ring.Write(DT(i, 0), &value);
    }
    DATE_TIME t;
    int16_t v;
    // Read returns the position of the next record, or -1 together with the newest one.
    EXPECT_EQ(ring.Read(nullptr, t, &v), 1);
    EXPECT_EQ(ring.Read(nullptr, t, &v), 2);
    EXPECT_EQ(ring.Read(nullptr, t, &v), -1);
    EXPECT_EQ(v, 3);
    // The walk starts over.
    EXPECT_EQ(ring.Read(nullptr, t, &v), 1);
    EXPECT_EQ(v, 1);
}

TEST(RingBuffer, FlagLetsAFullRingGoRoundOnceMore)
{
    CRingBuffer ring(1, 2);
    for (int i = 1; i <= 3; ++i) {
        const int16_t value = int16_t(i);
        ring.Write(DT(i, 0), &value);
    }
    DATE_TIME t;
    int16_t v;
    // After three writes into two slots, record 3 lies in slot 0 and record 2 in slot 1. The first
    // read therefore returns 0 as the next position. The second would end the walk, but spends the
    // flag instead; the fourth finds it at 0 and ends.
    int32_t flag = 1;
    EXPECT_EQ(ring.Read(&flag, t, &v), 0);
    EXPECT_EQ(t.time, 2);
    EXPECT_NE(ring.Read(&flag, t, &v), -1); // came round: the flag lets it go on
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(t.time, 3);
    EXPECT_EQ(ring.Read(&flag, t, &v), 0);
    EXPECT_EQ(ring.Read(&flag, t, &v), -1);
}

TEST(UnitList, TextsAndGroups)
{
    // The upper 16 bits of a code select the group and the lower 16 the entry: 131085 is 0x2000D,
    // entry 13 of group 2. A code without an entry gives an empty text.
    const struct {
        int32_t code;
        const char* text;
    } names[] = {
        {0x20000 + 9, "kN"}, {112, "Pulse"}, {65537, "mV"}, {131085, "kg"}, {524394, "cm"},
        {0x40000 + 10, "dPa"}, {0x30000 + 1, "kV"}, {6, "F"}, {-1, ""}, {8, ""}, {0x10000 + 999, ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(GetUnitCodeName(n.code), n.text) << n.code;

    CUnitList general(0);
    EXPECT_EQ(general.GetCount(), 24);
    EXPECT_EQ(general.GetCode(22), 112);
    EXPECT_EQ(general.GetName(23), "F");
    // Valid rows are 0 to 23. Beyond them the name is empty and the code is -1.
    EXPECT_EQ(general.GetName(24), "");
    EXPECT_EQ(general.GetName(-1), "");
    EXPECT_EQ(general.GetCode(24), -1);
    EXPECT_EQ(general.Find(131079), 17);
    CUnitList temperature(1);
    EXPECT_EQ(temperature.GetCount(), 4);
    EXPECT_EQ(temperature.GetName(2), "K");
    CUnitList other(5);
    ASSERT_EQ(other.GetCount(), 1);
    EXPECT_EQ(other.GetCode(0), 6);
}

TEST(ScannerInfo, ReadsEveryUnitAndMapsTheChannels)
{
    TempIniFolder ini;
    ScriptedDriver d;
    d.handler = [](const std::string& c) -> std::string {
        if (c == "IUN 1\r")
            return "*00 5\r";
        if (c == "IUN 3\r")
            return "e03\r";
        if (c == "IUN 4\r")
            return "*00 4\r";
        // Has to follow the exact IUN cases, or it would answer for units 1, 3 and 4 too.
        if (c.rfind("IUN", 0) == 0)
            return "*00 0\r";
        if (c == "ITY 1\r")
            return "*00 TW-V10,\r";
        if (c == "ISN 1\r")
            return "*00 0000001,1.02\r";
        if (c == "IGS 1\r")
            return "*00 2\r";
        if (c == "ITY 4\r")
            return "*00 TW-P10,\r";
        // Unit 4 has no ISN answer and ends here, which is why its name is known while its version
        // stays empty.
        return "e01\r";
    };
    CScannerInfo info;
    EXPECT_EQ(info.GetUnitTableSize(), 31);
    info.ReadFromDevice(d);
    EXPECT_EQ(info.GetUnitType(1), 1); // type 5 is kept as 1
    EXPECT_EQ(info.GetUnitName(1), "TW-V10");
    EXPECT_EQ(info.GetUnitVersion(1), "1.02");
    EXPECT_EQ(info.GetUnitFlag(1), 2);
    EXPECT_EQ(info.GetUnitType(2), 0);
    EXPECT_EQ(info.GetUnitType(3), -1); // its inquiry failed
    EXPECT_EQ(info.GetUnitType(4), 4);
    EXPECT_EQ(info.GetUnitName(4), "TW-P10");
    EXPECT_EQ(info.GetUnitVersion(4), "");
    EXPECT_EQ(info.GetUnitName(31), "");
    EXPECT_EQ(info.GetUnitType(99), -1);
    EXPECT_EQ(info.GetUnitOfChannel(1), 1);
    EXPECT_EQ(info.GetUnitOfChannel(10), 1);
    EXPECT_EQ(info.GetUnitOfChannel(11), 2);
    // Ten channels belong to each unit: (300 - 1) / 10 + 1 = 30. Channel 301 lies past the map.
    EXPECT_EQ(info.GetUnitOfChannel(300), 30);
    EXPECT_EQ(info.GetUnitOfChannel(301), -1);

    const SCANNER_UNIT_INF a = info.SetToAmp(5);
    EXPECT_EQ(a.unit, 1);
    EXPECT_EQ(a.name, "TW-V10");
    EXPECT_EQ(info.SetToAmp(301).unit, 1); // outside the map: the first unit

    CScannerInfo copy;
    copy.Copy(info);
    EXPECT_EQ(copy.GetUnitName(1), "TW-V10");
    EXPECT_EQ(copy.GetUnitOfChannel(300), 30);
}

TEST(ScannerInfo, FillsFromStoredChannelSettings)
{
    CScannerInfo info;
    SCANNER_UNIT_INF inf{3, 2, "TW-G10-LONGNAME", "1.0.0.0.9", 1};
    ASSERT_TRUE(info.SetFromAmp(25, &inf));
    // Names are cut to 10 characters and versions to 6.
    EXPECT_EQ(info.GetUnitName(3), "TW-G10-LON");
    EXPECT_EQ(info.GetUnitVersion(3), "1.0.0.");
    EXPECT_EQ(info.GetUnitOfChannel(25), 3);
    // Without a unit record the unit follows from the channel, (41 - 1) / 10 + 1 = 5, and its type
    // stays -1.
    ASSERT_TRUE(info.SetFromAmp(41, nullptr));
    EXPECT_EQ(info.GetUnitOfChannel(41), 5);
    EXPECT_EQ(info.GetUnitType(5), -1);
    SCANNER_UNIT_INF badUnit{31, 1, "", "", 0};
    EXPECT_FALSE(info.SetFromAmp(1, &badUnit));
    EXPECT_FALSE(info.SetFromAmp(301, nullptr));
    EXPECT_FALSE(info.SetFromAmp(0, nullptr));
}

TEST(PendingRequests, FullListDropsTheOldest)
{
    CPendingRequestList list;
    // Two requests more than fit push out values 0 and 1, so 2 is the oldest left.
    for (int32_t i = 0; i < CPendingRequestList::kCapacity + 2; ++i)
        list.Append({100, i, 0});
    EXPECT_EQ(list.GetCount(), CPendingRequestList::kCapacity);
    PENDING_REQUEST r;
    ASSERT_TRUE(list.TakeFirst(r));
    EXPECT_EQ(r.value1, 2);
    EXPECT_EQ(list.GetCount(), CPendingRequestList::kCapacity - 1);
}

TEST(ByteSwap, SwapsEachValue)
{
    uint16_t v[3] = {0x1234, 0x00FF, 0xA0B0};
    SwapBytes16(v, 3);
    EXPECT_EQ(v[0], 0x3412);
    EXPECT_EQ(v[1], 0xFF00);
    EXPECT_EQ(v[2], 0xB0A0);
}

} // namespace
