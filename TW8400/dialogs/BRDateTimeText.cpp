/*
 * Turns typed text into a date or time that exists and formats one back into text. The parsers cut
 * the text at its first and last separator, read each part with ParseLeadingDigits and clamp it,
 * and their result tells whether the clamping changed something. A date is settled from the year
 * down, because the days allowed depend on the final month and year.
 */
#include "TW8400/dialogs/BRDateTimeText.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kLastYear = 2080;

bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysIn(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be 1 to 12 here, as it indexes the table.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Clamps v into [low, high]; moved is set when it had to.
int32_t Within(int32_t v, int32_t low, int32_t high, bool& moved)
{
    const int32_t c = std::clamp(v, low, high);
    // Earlier moves are kept, so one flag can serve several parts in a row.
    moved = moved || c != v;
    return c;
}

} // namespace

int32_t ParseLeadingDigits(std::string_view text, int n)
{
    // "12abc" gives 12 and "-5" gives 0. The callers' n of 2 or 4 keeps the value far from
    // overflowing.
    int32_t value = 0;
    for (int i = 0; i < n && size_t(i) < text.size(); ++i) {
        const char c = text[size_t(i)];
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

int32_t ClampRecordYear(int32_t year, bool tw2200) { return std::clamp(year, tw2200 ? 1981 : 2000, kLastYear); }

bool ParseDateText(std::string_view text, bool tw2200, BR_DATE& out)
{
    const size_t first = text.find('/');
    const size_t last = text.rfind('/');
    // Without a '/' there is no year either: the range's first day.
    const int32_t year = first == std::string_view::npos ? 0 : ParseLeadingDigits(text.substr(0, first), 4);
    const int32_t month = first == std::string_view::npos ? 0 : ParseLeadingDigits(text.substr(first + 1), 2);
    // With a single '/' the day is missing: "2027/3" becomes 2027/3/1 and returns true.
    const int32_t day = last == first || last == std::string_view::npos ? 0 : ParseLeadingDigits(text.substr(last + 1), 2);
    bool moved = false;
    out.year = ClampRecordYear(year, tw2200);
    moved = out.year != year;
    out.month = Within(month, 1, 12, moved);
    // A day the month does not have is its last.
    out.day = Within(day, 1, DaysIn(out.year, out.month), moved);
    return moved;
}

bool ParseTimeText(std::string_view text, BR_TIME& out)
{
    const size_t first = text.find(':');
    if (first == std::string_view::npos) {
        const bool typed = !text.empty();
        out = BR_TIME{};
        // A lone "9" becomes midnight and returns true, while "0" returns false.
        return typed && ParseLeadingDigits(text, 2) != 0;
    }
    const size_t last = text.rfind(':');
    bool moved = false;
    out.hour = Within(ParseLeadingDigits(text.substr(0, first), 2), 0, 23, moved);
    out.minute = Within(ParseLeadingDigits(text.substr(first + 1), 2), 0, 59, moved);
    // Missing seconds are a valid 0, so "9:30" becomes 9:30:00 and returns false.
    out.second = Within(last == first ? 0 : ParseLeadingDigits(text.substr(last + 1), 2), 0, 59, moved);
    return moved;
}

std::string FormatDateText(const BR_DATE& d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%d", d.year, d.month, d.day);
    return text;
}

std::string FormatTimeText(const BR_TIME& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%d:%d", t.hour, t.minute, t.second);
    return text;
}
