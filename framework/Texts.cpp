/*
 * Converts between values and the texts that instruments, files and users see, and derives channel
 * ranges and scales. Number reading and writing both ask the C locale for its decimal mark and
 * translate it to or from '.', so the result does not depend on the locale. The CSV and copy
 * functions share a cutting rule that respects multi-byte characters, and they return or leave a
 * terminated text. Unit and interface names come from the string table, which is registered before
 * each lookup. The functions keep no state of their own between calls, so they need no set order.
 */
#include "framework/Texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/GaugeworksStrings.h"
#include "platform/core/Bytes.h"
#include "platform/core/Strings.h"
#include "platform/core/Text.h"

namespace {

std::string GwString(uint32_t id)
{
    RegisterGaugeworksStrings();
    return platform::LoadString(kGaugeworksModule, id);
}

// The decimal mark printf uses under the current C locale. Asked each time:
// a cached mark would leave the locale's mark in "wire" numbers after a
// change of locale.
std::string LocaleDecimalMark()
{
    char buf[32];
    const int n = std::snprintf(buf, sizeof(buf), "%.1f", 1.2);
    // The text is one digit, the mark and one digit, so the mark is what remains without the first
    // and last byte: "1,2" has n = 3 and gives ",". A mark of several bytes is returned whole.
    if (n < 3 || n >= int(sizeof(buf)))
        return ".";
    return std::string(buf + 1, size_t(n - 2));
}

// A fixed set, so that the blanks skipped before a number do not change with the locale as isspace
// may.
bool IsCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiAlnum(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsUtf8Continuation(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

// A cut of text at most limit bytes long that does not end inside a UTF-8
// character. keepProgress: never cut to nothing when limit allows a byte.
size_t Utf8Cut(std::string_view text, size_t limit, bool keepProgress)
{
    if (text.size() <= limit)
        return text.size();
    size_t cut = limit;
    // The byte at cut is the first one left out; if it continues a character, the cut moves back
    // to that character's start. For bytes 61 C3 A9 and limit 2 the result is 1. Three steps are
    // enough, as a UTF-8 character has at most four bytes.
    for (int k = 0; k < 3 && cut > 0 && IsUtf8Continuation(text[cut]); ++k)
        --cut;
    // With limit 2 and a three-byte character at the start, the cut would be 0; splitting the
    // character lets a caller that reads piece by piece move on.
    if (cut == 0 && keepProgress)
        return limit;
    return cut;
}

void CopyOut(std::string_view text, char* out, int size)
{
    // Needs size of at least 1; both callers' paths have checked it.
    const size_t n = Utf8Cut(text, size_t(size - 1), false);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// One floating conversion with flags, width, precision and an optional 'l',
// with any literal text and "%%" around it: the only formats that consume
// exactly one double.
bool IsSingleDoubleFormat(const char* format)
{
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // The test for the terminator comes first because strchr also finds the '\0' that ends its
        // own list, which would carry p past the end of the format.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        // Width and precision are held to three digits, which bounds the output. A '*' is refused
        // further down, since it would consume an int argument that is not passed.
        for (int n = 0; IsDigit(*p); ++p)
            if (++n > 3)
                return false;
        if (*p == '.') {
            ++p;
            for (int n = 0; IsDigit(*p); ++p)
                if (++n > 3)
                    return false;
        }
        if (*p == 'l') // "%lf" is a double too
            ++p;
        if (!*p || !std::strchr("fFeEgGaA", *p))
            return false;
        ++conversions;
    }
    // "%5.1f%%" counts one conversion and passes; "%f %f" counts two and would read an argument
    // that does not exist.
    return conversions == 1;
}

std::string BinStr(uint32_t value, int width, int digits, int suppressLeadingZeros)
{
    std::string text;
    // Never more than width bits, so the shift below stays at 0 or above; zero or negative digits
    // give an empty text.
    const int count = std::min(digits, width);
    for (int i = 0; i < count; ++i) {
        // Goes from the top bit down: 0x05 with width 8 and 8 digits gives "00000101", or "101"
        // with zeros suppressed. A value of 0 with zeros suppressed gives an empty text.
        const bool set = (value >> (width - 1 - i)) & 1u;
        if (set)
            text += '1';
        else if (!suppressLeadingZeros || !text.empty())
            text += '0';
    }
    return text;
}

// After a closing quote: blanks, then the separator or the end of the line.
// Returns where the next field starts, or null when the quote closes nothing.
const char* AfterClosingQuote(const char* p, char separator)
{
    // A tab counts as a blank only when it is not the separator; otherwise an empty field after
    // the quote would be lost.
    while (*p == ' ' || (*p == '\t' && separator != '\t'))
        ++p;
    if (*p == separator)
        return p + 1;
    const char* q = p;
    if (*q == '\r')
        ++q;
    if (*q == '\n')
        ++q;
    return *q == '\0' ? q : nullptr;
}

constexpr double kVibRanges[6] = {5000, 2000, 1000, 500, 200, 100};
// Default display range by range index 1 to 18: volts, then millivolts.
constexpr double kDefaultRanges[18] = {500, 200, 100, 50, 20, 10, 5, 2, 1, 500, 200, 100, 0, 20, 10, 5, 2, 1};
constexpr int32_t kFirstMilliVoltRange = 10;
// High half 1 and low half 0: GetUnitStr joins prefix text 1 to unit text 0. Millivolts use code
// 0, which has no prefix.
constexpr int32_t kUnitCodeVolt = 0x10000;

} // namespace

int GetDecimalPointCode()
{
    // The cast keeps a mark byte above 0x7F from turning into a negative code.
    return uint8_t(LocaleDecimalMark()[0]);
}

double StrToDouble(const char* text, char** end)
{
    // Set before anything can fail, so each return of 0 for unread text leaves end at the start of
    // text.
    if (end)
        *end = const_cast<char*>(text);
    if (!text)
        return 0.0;
    size_t start = 0;
    while (IsCBlank(text[start]))
        ++start;

    // Copy the characters a number can be made of, turning the decimal marks
    // into '.': the locale's mark, and the first '.' (as it was written for
    // an instrument). Any further '.' ends the number, as it would for a
    // reader in that locale.
    const std::string mark = LocaleDecimalMark();
    const bool dotIsMark = mark == ".";
    std::string number;
    // Needed because a mark of several bytes shrinks to one '.', so positions in number and text
    // drift apart.
    std::vector<size_t> source; // text offset of each byte of number
    bool dotSeen = false;
    size_t i = start;
    while (text[i]) {
        // For "  1,5V" in a comma locale number becomes "1.5V" with offsets 2, 3, 4, 5. Parsing
        // stops at index 3, and end points to text offset 5, the 'V'.
        if (!dotIsMark && std::strncmp(text + i, mark.c_str(), mark.size()) == 0) {
            number += '.';
            source.push_back(i);
            i += mark.size();
            continue;
        }
        const char c = text[i];
        if (c == '.') {
            if (dotIsMark || !dotSeen) {
                number += '.';
                dotSeen = true;
            } else {
                break;
            }
        } else if (IsAsciiAlnum(c) || c == '+' || c == '-' || c == '(' || c == ')' || c == '_') {
            number += c;
        } else {
            break;
        }
        source.push_back(i);
        ++i;
    }
    // One entry more than number has bytes, so that a number read to its very end also maps to a
    // text position.
    source.push_back(i);

    // from_chars takes no leading '+', so it is skipped here. A second sign is refused first,
    // otherwise "+-5" would be read as -5.
    size_t skip = 0;
    if (!number.empty() && number[0] == '+') {
        if (number.size() > 1 && (number[1] == '-' || number[1] == '+'))
            return 0.0;
        skip = 1;
    }
    double value = 0.0;
    const char* first = number.data() + skip;
    const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), value, std::chars_format::general);
    if (ec != std::errc())
        return 0.0; // nothing read, or beyond the range of double
    if (end)
        *end = const_cast<char*>(text + source[size_t(ptr - number.data())]);
    return value;
}

std::string DoubleToStr(double value, const char* format)
{
    if (!format || !IsSingleDoubleFormat(format))
        format = "%f";
    // The first call only measures; the second writes into a buffer with room for the terminator,
    // which the resize then removes.
    const int needed = std::snprintf(nullptr, 0, format, value);
    if (needed <= 0)
        return {};
    std::string text(size_t(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(size_t(needed));

    const std::string mark = LocaleDecimalMark();
    if (mark != ".") {
        std::string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size();) {
            if (text.compare(i, mark.size(), mark) == 0) {
                out += '.';
                i += mark.size();
            } else {
                out += text[i++];
            }
        }
        text.swap(out);
    }
    return text;
}

std::string& DropSignOfZero(std::string& text, bool keepWidth)
{
    // Blanks may stand before the sign, as padding to a width leaves them.
    const size_t minus = text.find_first_not_of(' ');
    if (minus == std::string::npos || text[minus] != '-')
        return text;
    // The digits of the number up to its exponent: a zero shows only zeros.
    bool digit = false;
    // "-0.00e+00" stops at 'e' with only zeros seen and loses its sign. "-0.01" returns at the
    // '1', and "-0 V" stays as it is because a blank, not an exponent, follows the digits.
    size_t i = minus + 1;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c >= '1' && c <= '9')
            return text;
        if (c == '0')
            digit = true;
        else if (c != '.' && c != ',')
            break;
    }
    // Anything but an exponent after the digits is not a number's text.
    if (!digit || (i < text.size() && text[i] != 'e' && text[i] != 'E'))
        return text;
    if (keepWidth)
        text[minus] = ' ';
    else
        text.erase(minus, 1);
    return text;
}

double RoundFractionPart(double x, int digits)
{
    if (digits < -18 || digits > 18 || !std::isfinite(x))
        return x;
    // Powers of ten up to 1e18 are exact; dividing by one keeps negative
    // digits exact too (1e-2 is not).
    const double scale = std::pow(10.0, std::abs(digits));
    const double scaled = digits >= 0 ? x * scale : x / scale;
    // The cast to int64 below cuts towards zero, so adding half away from zero rounds: 2.5 gives 3
    // and -2.5 gives -3. With digits -2, 1234.5 becomes 12.345, then 12, then 1200.
    const double y = x >= 0 ? scaled + 0.5 : scaled - 0.5;
    constexpr double kInt64Limit = 9223372036854775808.0; // 2^63
    // Converting a double outside the int64 range is undefined, so such values leave before the
    // cast.
    if (!(y > -kInt64Limit && y < kInt64Limit))
        return x; // no fraction left at that precision
    const double whole = double(int64_t(y));
    return digits >= 0 ? whole / scale : whole * scale;
}

std::string ByteToBinStr(uint8_t value, int digits, int suppressLeadingZeros)
{
    return BinStr(value, 8, digits, suppressLeadingZeros);
}

std::string WordToBinStr(uint16_t value, int digits, int suppressLeadingZeros)
{
    return BinStr(value, 16, digits, suppressLeadingZeros);
}

std::string DWordToBinStr(uint32_t value, int digits, int suppressLeadingZeros)
{
    return BinStr(value, 32, digits, suppressLeadingZeros);
}

void AddString(std::string& s, int width, std::string_view t)
{
    // Columns are counted as the instruments' code page has them: one per
    // half-width character, two per full-width one.
    const int64_t columns = int64_t(platform::Utf8ToCp932(s).size());
    // Width 10 and a text of 4 columns give 5 spaces, so t starts in the tenth column. A text
    // already that long is neither cut nor set apart by a blank. The 64-bit type keeps width - 1
    // from overflowing.
    const int64_t target = int64_t(width) - 1;
    if (columns < target)
        s.append(size_t(target - columns), ' ');
    s.append(t);
}

void MB_StrNCpy(char* out, const char* in, int size)
{
    if (!out || size < 1)
        return;
    const size_t limit = size_t(size - 1);
    size_t n = 0;
    if (in) {
        while (in[n] && n < limit) {
            if (platform::IsCp932LeadByte(uint8_t(in[n]))) {
                // Both bytes or neither; a lead byte without its trail byte is dropped.
                if (n + 2 > limit || in[n + 1] == '\0')
                    break;
                // With size 5 and one single-byte character before two double-byte ones, n stops
                // at 3: the second pair would need 5 bytes and only 4 fit.
                n += 2;
            } else {
                ++n;
            }
        }
        // memmove allows in and out to overlap, for example to shorten a text in place.
        std::memmove(out, in, n);
    }
    out[n] = '\0';
}

const char* CsvGetItem(const char* line, char* out, int size, char separator)
{
    if (separator == 0)
        separator = ',';
    if (!out || size < 1)
        return line;
    out[0] = '\0';
    if (!line)
        return line;
    const size_t limit = size_t(size - 1);
    size_t n = 0;
    while (line[n] && line[n] != separator && n < limit)
        ++n;
    // The field goes on beyond out. The view includes the first byte left out, which Utf8Cut must
    // look at, and keepProgress makes repeated calls advance when size is at least 2.
    if (n == limit && line[n] && line[n] != separator)
        n = Utf8Cut(std::string_view(line, n + 1), n, true);
    std::memcpy(out, line, n);
    out[n] = '\0';
    const char* p = line + n;
    // "abc,de" with size 3 gives "ab" and a pointer to "c,de"; the next call gives "c" and points
    // to "de". A long field thus arrives in pieces, with nothing in the result to tell a piece
    // from a field.
    return *p == separator ? p + 1 : p;
}

const char* CsvGetItem2(const char* line, char* out, int size, const char* def, char separator)
{
    if (separator == 0)
        separator = ',';
    if (!out || size < 1)
        return line;
    out[0] = '\0';
    if (!line)
        return line;
    const char* p = line;
    while (*p == ' ' || (*p == '\t' && separator != '\t'))
        ++p;

    // The whole field is collected before it is cut, so the returned position depends on the line
    // alone and not on size.
    std::string field;
    if (*p == '"') {
        ++p;
        while (*p) {
            if (*p == '"') {
                // Tested before the closing quote, since the first of a doubled pair could
                // otherwise be taken for the end of the field.
                if (p[1] == '"') {
                    field += '"';
                    p += 2;
                    continue;
                }
                // A quote followed by neither separator nor line end is kept as content: "5" x",z
                // gives 5" x and goes on at z. Without a closing quote the field runs to the end
                // of the line.
                if (const char* next = AfterClosingQuote(p + 1, separator)) {
                    p = next;
                    break;
                }
            }
            field += *p++;
        }
    } else {
        while (*p && *p != separator)
            field += *p++;
        if (*p == separator)
            ++p;
    }
    // A quoted empty field also takes the default, which is cut to size like any other text.
    if (field.empty() && def)
        CopyOut(def, out, size);
    else
        CopyOut(field, out, size);
    return p;
}

std::string GetUnitStr(int32_t unitCode)
{
    if (unitCode < 0)
        return {};
    const uint32_t prefix = uint32_t(unitCode) >> 16;
    const uint32_t unit = uint32_t(unitCode) & 0xFFFFu;
    std::string text;
    // Prefix 0 means none. An unknown prefix is left out while a known unit after it still shows.
    if (prefix >= 1 && prefix < uint32_t(kUnitPrefixCount))
        text = GwString(IDS_UNIT_PREFIX_FIRST + prefix);
    if (unit < uint32_t(kUnitCount))
        text += GwString(IDS_UNIT_FIRST + unit);
    return text;
}

int IsStandardUnit(int32_t unitCode)
{
    // The unsigned cast turns negative codes into large values, so one comparison covers both ends
    // of the range.
    return uint32_t(unitCode) <= 8u ? 1 : 0;
}

std::string GetIFTypeStr(int ifType)
{
    if (ifType < 0 || ifType >= kIfTypeCount)
        return {};
    return GwString(IDS_IFTYPE_FIRST + uint32_t(ifType));
}

std::string LoadStringEx(std::string_view module, uint32_t id)
{
    // Only the library's own table is registered here; other module names go straight to the
    // lookup.
    if (module == kGaugeworksModule)
        RegisterGaugeworksStrings();
    return platform::LoadString(module, id);
}

const std::string& GetNumericLocale()
{
    // The static object lives until the program ends, so callers may keep the reference.
    static const std::string numericLocale;
    return numericLocale;
}

void TraceBuffer(const char* title, const void* data, int length)
{
#ifndef NDEBUG
    std::string text = title ? title : "";
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data or a length of 0 or less prints the title alone.
    for (int i = 0; bytes && i < length; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof(hex), "%02X ", bytes[i]);
        text += hex;
    }
    text += '\n';
    std::fputs(text.c_str(), stderr);
#endif
}

double GetVibRangePara(int32_t index)
{
    return index >= 0 && index < 6 ? kVibRanges[index] : 0.0;
}

int GetRangeList(int32_t kind, double a, double b, double c, int32_t count, double* out, int32_t& mask, int scale)
{
    if (count < 6 || (kind != 0 && kind != 1) || !out)
        return -1;
    mask = 0;
    const double base = kind == 0 ? a : b * c;
    for (int i = 0; i < 6; ++i) {
        // A zero divisor gives 0 in each place instead of infinity, and no mask bit.
        if (base == 0.0) {
            out[i] = 0.0;
            continue;
        }
        double value = GetVibRangePara(i) / base;
        // For kind 0 with a = 2 and scale set, 5000 / 2 = 2500 becomes 2.5 with bit 0, 2000 / 2 =
        // 1000 becomes 1.0 with bit 1, and 500 stays: mask is 3.
        if (value >= 1000.0 && scale) {
            mask |= 1 << i;
            value *= 0.001;
        }
        out[i] = value;
    }
    return 6;
}

void PhysConv_InOutToAB(double x1, double x2, double y1, double y2, double& A, double& B)
{
    if (x1 == x2) {
        A = 0.0;
        B = 0.0;
        return;
    }
    // Slope first, then the offset y2 - A * x2 written over the common divisor: (3, 7) and (1, 3)
    // give A = 2 and B = 1. The test above keeps the divisor from being 0.
    A = (y1 - y2) / (x1 - x2);
    B = (y2 * (x1 - x2) - x2 * (y1 - y2)) / (x1 - x2);
}

void PhysConv_ABToInOut(double A, double B, double& x1, double& x2, double& y1, double& y2)
{
    x1 = 10.0;
    x2 = 0.0;
    y1 = 10.0 * A + B;
    y2 = B;
}

int SetDeafultRangeValues(uint8_t* ampInf)
{
    using namespace ampinf;
    if (!ampInf)
        return 0;
    const int32_t type = platform::GetI32LE(ampInf + kAmpType);
    // These values stand for the types that have no range index: range 0 to 1, no unit text, and a
    // unit code of -1, for which GetUnitStr gives nothing.
    double range = 1.0;
    double lower = 0.0;
    int32_t unitCode = -1;
    std::string userUnit;
    switch (type) {
    case -2:
    case -1:
    case 5:
        break;
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12: {
        const int32_t index = platform::GetI32LE(ampInf + kRangeIndex);
        if (index < 1 || index > 18)
            return 0;
        range = kDefaultRanges[index - 1];
        // Type 8 starts at 0, the others are symmetric: index 6 gives -10 to 10 V. The test for 0,
        // the entry at index 13, avoids storing a negative zero.
        lower = (type == 8 || range == 0.0) ? 0.0 : -range;
        const bool milliVolts = index >= kFirstMilliVoltRange;
        unitCode = milliVolts ? 0 : kUnitCodeVolt;
        userUnit = GwString(milliVolts ? IDS_UNIT_MILLIVOLT : IDS_UNIT_VOLT);
        break;
    }
    default:
        return 0;
    }
    // Writing starts only after each check has passed, so a result of 0 leaves the record
    // untouched. Equal X and Y points make a scale of gain 1 and offset 0, except at range 0,
    // where both points coincide.
    platform::PutF64LE(ampInf + kScaleX1, range);
    platform::PutF64LE(ampInf + kScaleX2, 0.0);
    platform::PutF64LE(ampInf + kScaleY1, range);
    platform::PutF64LE(ampInf + kScaleY2, 0.0);
    platform::PutF64LE(ampInf + kDispUpper, range);
    platform::PutF64LE(ampInf + kDispLower, lower);
    platform::PutI32LE(ampInf + kUnitCode, unitCode);
    platform::PutCp932Field(ampInf + kUserUnit, kUserUnitSize, userUnit);
    return 1;
}
