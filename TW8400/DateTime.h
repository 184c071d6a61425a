#pragma once
// The instrument's time stamp and its arithmetic, and the checks of recording
// intervals against the scan interval. The time of day counts in the model's
// ticks (hundredths of a second on the TW8400 family).

#include <cstdint>
#include <ctime>

#include "TW8400/InstrumentModel.h"

// Time of day in ticks since local midnight, then days since 1981-01-01 (day 0).
struct DATE_TIME {
    int32_t time = 0;
    int32_t day = 0;
    friend bool operator==(const DATE_TIME&, const DATE_TIME&) = default;
};
static_assert(sizeof(DATE_TIME) == 8);

// A calendar date and time split from a DATE_TIME.
struct DATE_TIME_FIELDS {
    int32_t year = 0, month = 0, day = 0;
    int32_t hour = 0, minute = 0, second = 0;
    int32_t fraction = 0; // ticks below the second
};

// The one reading of a two-digit year everywhere: 2000 + year up to 80 (the
// day count begins in 1981, so 80 cannot be 1980), 1900 + year from 81. A
// year of 100 or more is taken as it is.
int32_t GetFullYear(int32_t year);
// Days since 1981-01-01, the year read by GetFullYear. -1 for a month
// outside 1..12 or a day outside 1..31.
int32_t GetDayCount(int32_t year, int32_t month, int32_t day);

// Calendar fields of a DATE_TIME; false (fields zeroed) for a negative day
// count or a time outside one day.
bool SplitDateTime(int32_t time, int32_t days, DATE_TIME_FIELDS& out,
                   const CInstrumentModel& model = CInstrumentModel::TW8400());
// A DATE_TIME from calendar fields; false when a field is out of its range.
bool MakeDateTime(const DATE_TIME_FIELDS& fields, DATE_TIME& out,
                  const CInstrumentModel& model = CInstrumentModel::TW8400());

DATE_TIME GetCurrentDateTime(const CInstrumentModel& model = CInstrumentModel::TW8400());

// 0 equal, 1 when a is earlier than b, -1 when later.
int CompareDateTime(const DATE_TIME& a, const DATE_TIME& b);

// Adds a tick count (may be negative), carrying whole days into the day count.
DATE_TIME AddDateTime(const DATE_TIME& t, int64_t ticks,
                      const CInstrumentModel& model = CInstrumentModel::TW8400());
// later - earlier in ticks.
int64_t DiffDateTimeTicks(const DATE_TIME& earlier, const DATE_TIME& later,
                          const CInstrumentModel& model = CInstrumentModel::TW8400());
// later - earlier as whole days and the ticks left over; both carry the sign.
DATE_TIME DiffDateTime(const DATE_TIME& earlier, const DATE_TIME& later,
                       const CInstrumentModel& model = CInstrumentModel::TW8400());

// A C calendar record (years from 1900, months from 0); false when the
// DATE_TIME cannot be split.
bool DateTimeToTm(const DATE_TIME& t, std::tm& out, const CInstrumentModel& model = CInstrumentModel::TW8400());

// Weekday (0 = Sunday) of a date, or -1 when it cannot be computed. A year from
// 1900 is taken as it is; a two-digit year up to 80 as 20xx, from 81 as 19xx.
int GetDayOfWeek(int32_t year, int32_t day, int32_t month);

// Least common multiple of |a| and |b|; 0 when either is 0, -1 when none is
// found within 43,201 rounds.
int64_t LeastCommonMultiple(int64_t a, int64_t b);

// Checks a recording interval against the scan interval (both in ticks):
// 0 accepted (or raised from 0), 1 raised to the scan interval, 3 corrected.
int CheckRecordInterval(int32_t& interval, int32_t scanInterval,
                        const CInstrumentModel& model = CInstrumentModel::TW8400());
// Moves an interval onto an accepted value that is a multiple of the scan interval.
void CorrectRecordInterval(int32_t scanInterval, int32_t& interval,
                           const CInstrumentModel& model = CInstrumentModel::TW8400());
// True for the intervals the instrument takes: 1, 2, 5, 10, 20, 50 and 100
// up to the model's longest interval.
bool IsAcceptedRecordInterval(int64_t interval, const CInstrumentModel& model = CInstrumentModel::TW8400());
