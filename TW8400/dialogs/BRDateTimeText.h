#pragma once
// The date and time fields of the recording-conditions pages: what a user
// typed read leniently ("2027/3/14", "9:30"), brought into the range the
// instrument keeps (an impossible date or time becomes the nearest real
// one) and written back in normal form.

#include <cstdint>
#include <string>
#include <string_view>

struct BR_DATE {
    int32_t year = 2000, month = 1, day = 1;
};
struct BR_TIME {
    int32_t hour = 0, minute = 0, second = 0;
};

// The value of up to n leading digits of text; 0 without any.
int32_t ParseLeadingDigits(std::string_view text, int n);
// The years the family's instrument keeps: 2000 (TW2200: 1981) to 2080.
int32_t ClampRecordYear(int32_t year, bool tw2200);
// "year/month/day": a missing or empty part is 0 before the clamping.
// Returns true when a part had to be moved into its range.
bool ParseDateText(std::string_view text, bool tw2200, BR_DATE& out);
// "hour:minute:second" likewise; without any ':' the time is midnight.
bool ParseTimeText(std::string_view text, BR_TIME& out);
std::string FormatDateText(const BR_DATE& d);
std::string FormatTimeText(const BR_TIME& t);
