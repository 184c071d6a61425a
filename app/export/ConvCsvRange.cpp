/*
 * Translates between sample positions and what the user sees or types, with whole microseconds as
 * the middle step in both directions. A position to be shown is multiplied by the sample interval,
 * then formatted or added to the start; typed text is scaled to microseconds and divided by the
 * interval, rounding down. The functions keep no state, so texts and positions match only if the
 * caller passes the same interval and start both ways.
 */
#include "app/export/ConvCsvRange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/export/CsvText.h"
#include "framework/Texts.h"
#include "platform/core/Clock.h"

namespace csvrange {

namespace {

// Microseconds of one unit of a kind 1 to 3.
int64_t UnitUs(int kind) { return kind == kMicro ? 1 : kind == kMilli ? 1000 : 1000000; }
int Decimals(int kind) { return kind == kMicro ? 0 : kind == kMilli ? 3 : 6; }

// On overflow the result sticks at the 64-bit limit with the sign of the true product instead of
// wrapping; ParseDate takes either limit as a failure.
int64_t Product(int64_t a, int64_t b)
{
    int64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? ((a < 0) != (b < 0) ? INT64_MIN : INT64_MAX) : r;
}

// C++ division rounds toward zero, which would put times just before the head into sample 0. Here
// -1 us at 1000 us per sample has quotient 0 and remainder -1, so the result is -1.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string Fixed(double value, int decimals)
{
    std::string text;
    csvtext::AppendFixed(text, value, decimals, 0, csvtext::CsvStyle::ForPeople().mark);
    return text;
}

// A whole text as a number, with '.' or the locale's mark.
bool ReadNumber(const std::string& text, double& value)
{
    std::string t = text;
    t.erase(0, t.find_first_not_of(" \t"));
    t.erase(t.find_last_not_of(" \t") + 1);
    std::replace(t.begin(), t.end(), char(GetDecimalPointCode()), '.');
    if (t.empty())
        return false;
    // std::from_chars accepts no leading plus, so it is stepped over; it does accept "inf" and
    // "nan", which the isfinite test turns away.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(value);
}

// A time in us from a value in a unit, rounded to the microsecond; false
// beyond what 64 bits hold.
bool ToUs(double value, int64_t unitUs, int64_t& us)
{
    const double scaled = value * double(unitUs);
    // The negated comparison refuses NaN too, and 9.0e18 lies below 2^63, so llround cannot
    // overflow.
    if (!(std::fabs(scaled) < 9.0e18))
        return false;
    us = std::llround(scaled);
    return true;
}

} // namespace

int64_t SampleUs(int64_t intervalUs) { return std::max<int64_t>(1, intervalUs); }

std::string PositionText(int kind, int64_t position, int64_t intervalUs)
{
    if (kind == kPoints)
        return std::to_string(position);
    const int64_t us = Product(position, SampleUs(intervalUs));
    return Fixed(double(us) / double(UnitUs(kind)), Decimals(kind));
}

std::string AvailableText(int kind, int64_t first, int64_t last, int64_t intervalUs)
{
    return "(" + PositionText(kind, first, intervalUs) + " - " + PositionText(kind, last, intervalUs) + ")";
}

bool ParsePosition(int kind, const std::string& text, int64_t intervalUs, int64_t& position)
{
    if (kind == kPoints) {
        std::string t = text;
        t.erase(0, t.find_first_not_of(" \t"));
        t.erase(t.find_last_not_of(" \t") + 1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), position);
        return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
    }
    double value = 0.0;
    int64_t us = 0;
    if (!ReadNumber(text, value) || !ToUs(value, UnitUs(kind), us))
        return false;
    // At 500 us per sample, 1.25 ms becomes 1250 us and position 2, the sample covering 1000 to
    // 1499 us.
    position = FloorDiv(us, SampleUs(intervalUs));
    return true;
}

bool SplitDate(std::optional<int64_t> start, int64_t position, int64_t intervalUs, std::tm& local, double& ms)
{
    const int64_t us = Product(position, SampleUs(intervalUs));
    const int64_t seconds = FloorDiv(us, 1000000);
    // Rounding the seconds down keeps the milliseconds from going negative: position -1 at 500 us
    // gives second -1 and 999.5 ms.
    ms = double(us - seconds * 1000000) / 1000.0;
    int64_t at = 0;
    return start && !__builtin_add_overflow(*start, seconds, &at) && platform::ToLocalTime(at, local);
}

std::string MillisecondText(double ms) { return Fixed(ms, 3); }

std::string DateText(std::optional<int64_t> start, int64_t position, int64_t intervalUs)
{
    std::tm local{};
    double ms = 0.0;
    if (!SplitDate(start, position, intervalUs, local, ms))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d:", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text + MillisecondText(ms);
}

bool ParseDate(std::optional<int64_t> start, std::tm local, const std::string& msText, int64_t intervalUs,
               int64_t& position)
{
    double ms = 0.0;
    int64_t msUs = 0;
    if (!start || !ReadNumber(msText, ms) || !ToUs(ms, 1000, msUs))
        return false;
    local.tm_isdst = -1;
    int64_t seconds = 0;
    if (!platform::FromLocalTime(local, seconds))
        return false;
    const int64_t us = Product(seconds - *start, 1000000);
    // position serves as scratch for the microsecond sum, so a failed call can leave it changed.
    if (us == INT64_MIN || us == INT64_MAX || __builtin_add_overflow(us, msUs, &position))
        return false;
    position = FloorDiv(position, SampleUs(intervalUs));
    return true;
}

} // namespace csvrange
