#include "app/shell/ValueTexts.h"

#include "framework/Device.h"
#include "framework/DeviceTime.h"
#include "framework/Settings.h"
#include "framework/Texts.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kValueLimit = 10000000.0;
// Largest magnitude a double converts to int64 without overflow.
constexpr double kInt64Limit = 9.2e18;

std::string Printf(const char* format, auto... args)
{
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
}

bool ToInt64(double value, int64_t& out)
{
    if (!std::isfinite(value) || std::fabs(value) >= kInt64Limit)
        return false;
    out = int64_t(value); // toward zero
    return true;
}

} // namespace

std::string& FormatMeasuredValue(std::string& out, double value, int decimals, int status)
{
    switch (status) {
    case VALUE_NO_DATA: out = "NO DATA"; break;
    case VALUE_OVER: out = "OVER"; break;
    case VALUE_UNDER: out = "UNDER"; break;
    case VALUE_BURNOUT: out = "BURNOUT"; break;
    case VALUE_INVALID: out = "INVALID"; break;
    case VALUE_VALID:
        // NaN and infinities cannot show as numbers any more than huge values.
        if (!std::isfinite(value) || std::fabs(value) >= kValueLimit) {
            out = "########";
        } else {
            const int places = std::clamp(decimals, 0, kMaxValueDecimals);
            out = Printf("% .*f", places, value);
            // A negative value that shows as zero is shown as zero.
            DropSignOfZero(out, true);
        }
        break;
    default: out = Printf("ERROR(%d)", status); break;
    }
    // A number is cut to the width of a value; a state is told whole: an
    // error cut short ("ERROR(1007") would name another error or none.
    if (status == VALUE_VALID && out.size() > size_t(kValueTextMax))
        out.resize(kValueTextMax);
    return out;
}

std::string FixedValueText(double value, int decimals)
{
    if (!std::isfinite(value))
        return "########";
    // Every digit of a large value: the tables have room for it.
    const int places = std::clamp(decimals, 0, kMaxValueDecimals);
    std::string out(size_t(std::max(0, std::snprintf(nullptr, 0, "%.*f", places, value))), '\0');
    std::snprintf(out.data(), out.size() + 1, "%.*f", places, value);
    return DropSignOfZero(out);
}

std::string& FormatAmpValue(std::string& out, double value, CDevice* device, int channel, int status)
{
    return FormatChannelValue(out, value, device, nullptr, channel, status);
}

std::string& FormatCalcValue(std::string& out, double value, CalcDecimals* calc, int channel, int status)
{
    return FormatChannelValue(out, value, nullptr, calc, channel, status);
}

std::string& FormatChannelValue(std::string& out, double value, CDevice* device, CalcDecimals* calc, int channel,
                                int status)
{
    int decimals = -1;
    if (device)
        decimals = device->GetAmpDecPoint(channel + 1);
    else if (calc)
        decimals = calc->GetDecPoint(channel + 1);
    if (decimals < 0)
        decimals = kDefaultDecimals;
    return FormatMeasuredValue(out, value, decimals, status);
}

double CalcTimeSpan(int64_t count, int64_t interval, int unit)
{
    if (unit != TIMEUNIT_USEC && unit != TIMEUNIT_MSEC && unit != TIMEUNIT_SEC)
        return 0.0;
    int64_t product = 0;
    // A product beyond 64 bits is still a length: take it in floating point.
    const double span = __builtin_mul_overflow(count, interval, &product) ? double(count) * double(interval)
                                                                          : double(product);
    switch (unit) {
    case TIMEUNIT_USEC: return span / 1000.0;
    case TIMEUNIT_SEC: return span * 1000.0;
    default: return span;
    }
}

std::string& GetTimeFormatName(std::string& out, int unit, int mode, int width)
{
    out.clear();
    if (unit < TIMEUNIT_USEC || unit > TIMEUNIT_SEC)
        return out;
    static const char* const kFraction[] = {" .msec .usec", " .msec", ""};
    const char* fraction = kFraction[unit + 1];
    const char* head = nullptr;
    if (mode == TIMEMODE_DATETIME)
        head = "Year / Month / Day - hour :min :sec";
    else if (mode == TIMEMODE_CLOCK)
        head = "hour :min :sec";
    else if (mode == TIMEMODE_ELAPSED && width == 0)
        head = "sec";
    else if (mode == TIMEMODE_ELAPSED && width == 1)
        head = "min :sec";
    else if (mode == TIMEMODE_ELAPSED && width == 2)
        head = "hour :min :sec";
    if (head)
        out = std::string(head) + fraction;
    return out;
}

std::string& FormatSamplingInterval(std::string& out, int64_t interval, int unit)
{
    switch (unit) {
    case TIMEUNIT_USEC:
        if (interval >= 1000) {
            const int64_t ms = interval / 1000;
            const int64_t us = interval % 1000;
            out = us ? Printf("( %" PRId64 ".%03" PRId64 "ms )", ms, us) : Printf("( %" PRId64 "ms )", ms);
        } else {
            out = Printf("( %" PRId64 "us )", interval);
        }
        break;
    case TIMEUNIT_MSEC: out = Printf("( %" PRId64 "ms )", interval); break;
    case TIMEUNIT_SEC: out = Printf("( %" PRId64 "s )", interval); break;
    case TIMEUNIT_SYNC: out = "( SYNC )"; break;
    default: out = Printf("( %" PRId64 " )", interval); break;
    }
    return out;
}

std::string& FormatTimeText(std::string& out, double value, int64_t index, int unit, int mode,
                            const DEVICE_TIME& start)
{
    out.clear();
    double exact = 0.0;
    switch (unit) {
    case TIMEUNIT_USEC: exact = double(index) * value; break;
    case TIMEUNIT_MSEC: exact = value * 1000.0 * double(index); break;
    case TIMEUNIT_SEC: exact = value * 1000000.0 * double(index); break;
    default: {
        int64_t whole = 0;
        if (ToInt64(value, whole))
            out = Printf("%" PRId64, whole);
        return out;
    }
    }
    int64_t time = 0;
    if (!ToInt64(exact, time))
        return out;
    if (mode != TIMEMODE_ELAPSED)
        time += start.microsecond;

    // Times before the trigger are negative: the sign goes in front of the
    // elapsed text, the parts are those of the magnitude.
    const bool negative = time < 0 && mode == TIMEMODE_ELAPSED;
    int64_t seconds = time / 1000000;
    int64_t rest = time % 1000000;
    if (negative) {
        seconds = -seconds;
        rest = -rest;
    } else if (rest < 0) { // clock times count whole seconds downwards
        rest += 1000000;
        seconds -= 1;
    }
    const int ms = int(rest / 1000);
    const int us = int(rest % 1000);
    std::string fraction;
    if (unit == TIMEUNIT_USEC)
        fraction = Printf(".%03d.%03d", ms, us);
    else if (unit == TIMEUNIT_MSEC)
        fraction = Printf(".%03d", ms);

    if (mode == TIMEMODE_ELAPSED) {
        if (time == 0) {
            out = "0";
            return out;
        }
        const int64_t hours = seconds / 3600;
        const int64_t minutes = seconds % 3600 / 60;
        const int64_t secs = seconds % 60;
        if (hours)
            out = Printf("%" PRId64 ":%02" PRId64 ":%02" PRId64 "%s", hours, minutes, secs, fraction.c_str());
        else if (minutes)
            out = Printf("%" PRId64 ":%02" PRId64 "%s", minutes, secs, fraction.c_str());
        else if (secs)
            out = Printf("%" PRId64 "%s", secs, fraction.c_str());
        else
            out = "0" + fraction;
        if (negative)
            out.insert(0, "-");
        return out;
    }
    if (mode != TIMEMODE_DATETIME && mode != TIMEMODE_CLOCK)
        return out;

    std::tm tm{};
    tm.tm_year = start.year - 1900;
    tm.tm_mon = start.month - 1;
    tm.tm_mday = start.day;
    tm.tm_hour = start.hour;
    tm.tm_min = start.minute;
    tm.tm_sec = start.second;
    tm.tm_isdst = -1;
    int64_t base = platform::FromLocalTime(tm);
    if (base < 0)
        base = 0;
    std::tm local{};
    if (!platform::ToLocalTime(base + seconds, local))
        return out;
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, mode == TIMEMODE_DATETIME ? "%Y/%m/%d-%H:%M:%S" : "%H:%M:%S",
                                   &local);
    out.assign(buf, n);
    out += fraction;
    return out;
}

void WriteLog(const std::string&)
{
}

std::string& MakeAlarmFilePath(std::string& out)
{
    std::string name = platform::FileName(platform::ExecutablePath());
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    out = GetModuleDir() + "/" + name + ".alm";
    return out;
}
