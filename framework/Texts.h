#pragma once
// Text helpers of the library: numbers with '.' whatever the locale, binary
// texts, CSV fields, unit and interface texts from the string table, and the
// channel range helpers.

#include <cstdint>
#include <string>
#include <string_view>

// The decimal mark of the current C locale ('.' or ','), as formatting 1.2
// with printf shows it.
int GetDecimalPointCode();

// Reads a number written with '.' or with the locale's decimal mark (the
// first '.' counts as a decimal mark too), after leading blanks. end (when
// given) receives the first character not used, or text when nothing could
// be read; then the result is 0. A number beyond the range of double is not
// read.
double StrToDouble(const char* text, char** end = nullptr);
// printf-style formatting of one double (format null: "%f") with '.' as the
// decimal mark whatever the locale. A format that is not exactly one
// floating-point conversion with optional flags, width and precision is
// replaced by "%f".
std::string DoubleToStr(double value, const char* format = nullptr);
// A number text as a user reads it: one that shows zero ("-0.0000",
// "-0,00", " -0") loses the minus sign that a negative value too small for
// its decimals leaves on it; a blank takes the sign's place when keepWidth
// (texts formatted with a blank before positive values). Other texts are
// left as they are.
std::string& DropSignOfZero(std::string& text, bool keepWidth = false);
// x rounded to digits decimal places (negative: tens, hundreds, ...), halves
// away from zero. x is returned as it is when digits is outside -18 to 18 or
// x is too large for the rounding to change it.
double RoundFractionPart(double x, int digits);

// The top digits bits of the value, most significant first; with
// suppressLeadingZeros the zeros before the first '1' are left out.
std::string ByteToBinStr(uint8_t value, int digits, int suppressLeadingZeros);
std::string WordToBinStr(uint16_t value, int digits, int suppressLeadingZeros);
std::string DWordToBinStr(uint32_t value, int digits, int suppressLeadingZeros);

// Pads s with spaces to the column width - 1 (columns as the text takes in
// the instruments' code page), then appends t.
void AddString(std::string& s, int width, std::string_view t);
// Copies CP932 text: at most size - 1 bytes, never splitting a double-byte
// character; out is always terminated (nothing is written when size < 1).
void MB_StrNCpy(char* out, const char* in, int size);

// The next field of a separated line (separator 0 means ','). At most
// size - 1 bytes are copied (never half a UTF-8 character); out is always
// terminated. The result points after the consumed separator, at the end of
// the line, or at the first byte not copied.
const char* CsvGetItem(const char* line, char* out, int size, char separator = 0);
inline char* CsvGetItem(char* line, char* out, int size, char separator = 0)
{
    return const_cast<char*>(CsvGetItem(static_cast<const char*>(line), out, size, separator));
}
// The next field with blanks before it skipped and quotes removed ("" inside
// a quoted field is one quote; a quoted field may hold the separator). An
// over-long field is cut to size - 1 bytes and its rest skipped; an empty
// field gives def when def is given. The result points to the next field.
const char* CsvGetItem2(const char* line, char* out, int size, const char* def = nullptr, char separator = 0);
inline char* CsvGetItem2(char* line, char* out, int size, const char* def = nullptr, char separator = 0)
{
    return const_cast<char*>(CsvGetItem2(static_cast<const char*>(line), out, size, def, separator));
}

// Unit text of a unit code: high 16 bits the prefix, low 16 bits the unit;
// negative codes and unknown parts give no text.
std::string GetUnitStr(int32_t unitCode);
// 1 for the standard unit codes 0 to 8.
int IsStandardUnit(int32_t unitCode);
// Name of an interface type 0 to 4 ("LAN", "RS232C", "USB", "IEEE1394",
// "PCI"); empty for others.
std::string GetIFTypeStr(int ifType);
// A text of a module's string table in the current language; empty when missing.
std::string LoadStringEx(std::string_view module, uint32_t id);
// The library-wide numeric-locale text (empty).
const std::string& GetNumericLocale();
// Hex dump of a buffer to the debug output (debug builds only).
void TraceBuffer(const char* title, const void* data, int length);

// Vibration range table, index 0 to 5; 0 for other indexes.
double GetVibRangePara(int32_t index);
// Fills out[0..5] with the vibration ranges divided by a (kind 0) or b * c
// (kind 1); with scale, values of 1000 and more are given in thousands and
// their bit set in mask. 6, or -1 for count < 6, another kind or no out.
int GetRangeList(int32_t kind, double a, double b, double c, int32_t count, double* out, int32_t& mask, int scale);
// Gain A and offset B of the line through (x1, y1) and (x2, y2); both 0 when x1 == x2.
void PhysConv_InOutToAB(double x1, double x2, double y1, double y2, double& A, double& B);
// Two points (10, 10A + B) and (0, B) of the line y = Ax + B.
void PhysConv_ABToInOut(double A, double B, double& x1, double& x2, double& y1, double& y2);

// Offsets in a channel's settings record (AMP_INF) used by SetDeafultRangeValues.
namespace ampinf {
inline constexpr size_t kSize = 1130;
inline constexpr size_t kAmpType = 58;      // int32
inline constexpr size_t kRangeIndex = 70;   // int32
inline constexpr size_t kScaleX1 = 778;     // double
inline constexpr size_t kScaleX2 = 786;     // double
inline constexpr size_t kScaleY1 = 794;     // double
inline constexpr size_t kScaleY2 = 802;     // double
inline constexpr size_t kDispUpper = 826;   // double
inline constexpr size_t kDispLower = 834;   // double
inline constexpr size_t kUnitCode = 842;    // int32
inline constexpr size_t kUserUnit = 846;    // char[10], CP932
inline constexpr size_t kUserUnitSize = 10;
} // namespace ampinf

// Default scale and display range of a channel by its amplifier type and
// range index, on its kSize-byte settings record. 1 when set; 0 (record
// unchanged) for another type, no record, or a range index outside 1 to 18
// for the types that take their range from it.
int SetDeafultRangeValues(uint8_t* ampInf);
