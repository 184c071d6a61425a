#pragma once
// Texts of measured values, sample spans and times as every window of the
// program shows them: sheets, read-outs, the status dialog and the Excel
// transfer all format through here so that a value looks the same everywhere.

#include <cstdint>
#include <string>

class CDevice;
struct DEVICE_TIME;

// Status words that travel with every sample.
enum ValueStatus : int {
    VALUE_NO_DATA = -5,
    VALUE_VALID = 0,
    VALUE_OVER = 1,
    VALUE_UNDER = 2,
    VALUE_BURNOUT = 3,
    VALUE_INVALID = 4,
};

// Time unit codes.
enum TimeUnit : int {
    TIMEUNIT_USEC = -1,
    TIMEUNIT_MSEC = 0,
    TIMEUNIT_SEC = 1,
    TIMEUNIT_SYNC = 2, // sampling synchronised to an outside clock
};

// Time modes of time texts.
enum TimeMode : int { TIMEMODE_ELAPSED = 0, TIMEMODE_DATETIME = 1, TIMEMODE_CLOCK = 2 };

// What the value texts need of a calculation manager: the decimals of its
// 1-based channels, negative when the channel does not exist.
class CalcDecimals {
public:
    virtual ~CalcDecimals() = default;
    virtual int GetDecPoint(int ch) = 0;
};

constexpr int kValueTextMax = 10;     // a number's text never exceeds this
constexpr int kDefaultDecimals = 4;   // when no channel says otherwise
constexpr int kMaxValueDecimals = 9;  // more can never show within 10 characters

// One value with its status: the status text, or the value with decimals
// (0 to 9; others are brought within) and a blank before a positive value,
// "########" when it cannot show in 10 characters. At most 10 characters.
std::string& FormatMeasuredValue(std::string& out, double value, int decimals, int status);
// A value in the read-outs and statistics tables: "%.*f" of any size, with
// no minus sign on a value that shows as zero, and "########" for what is no
// number (NaN, an infinity) as FormatMeasuredValue shows it.
std::string FixedValueText(double value, int decimals);
// The same with the decimals of a device channel (index from 0), 4 without one.
std::string& FormatAmpValue(std::string& out, double value, CDevice* device, int channel, int status);
std::string& FormatCalcValue(std::string& out, double value, CalcDecimals* calc, int channel, int status);
// A channel holder carries a device or a calculation manager: the device wins.
std::string& FormatChannelValue(std::string& out, double value, CDevice* device, CalcDecimals* calc, int channel,
                                int status);

// Length of count samples at interval (in the unit) in milliseconds; 0.0 for
// an unknown unit.
double CalcTimeSpan(int64_t count, int64_t interval, int unit);
// Name of the time format a user picks; empty for an unknown combination.
std::string& GetTimeFormatName(std::string& out, int unit, int mode, int width);
// "( 1.500ms )", "( 20us )", "( SYNC )", ...
std::string& FormatSamplingInterval(std::string& out, int64_t interval, int unit);
// The time of sample index at interval value (in the unit): elapsed time, or
// date and clock time from start. Empty when the time cannot be represented.
std::string& FormatTimeText(std::string& out, double value, int64_t index, int unit, int mode,
                            const DEVICE_TIME& start);

// Accepts a log line and writes nothing (the acquisition start and the Excel
// transfer hand their lines here).
void WriteLog(const std::string& text);
// The alarm file: "<folder of the executable>/<executable name>.alm".
std::string& MakeAlarmFilePath(std::string& out);
