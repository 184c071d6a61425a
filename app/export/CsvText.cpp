#include "app/export/CsvText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "framework/Texts.h"

namespace csvtext {

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The count decimal digits of n (leading zeros included) ending at end.
void PutDigits(char* end, uint64_t n, int count)
{
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (count)
        *--end = char('0' + n % 10);
}

// The digits of n (below 10^16) at out; the end. They are made right to left
// in a scratch buffer and moved in one piece of 16 bytes: the bytes after
// the digits are junk for the caller to write over or leave unused (out
// has room for them).
char* PutWhole(char* out, uint64_t n)
{
    char digits[32] = {};
    char* p = digits + 16;
    for (; n >= 100; n /= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (n % 100), 2);
    }
    if (n >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * n, 2);
    } else {
        *--p = char('0' + n);
    }
    std::memcpy(out, p, 16);
    return out + (digits + 16 - p);
}

// "%.Nf" without the general conversion where it is not needed. For a value
// whose scaled magnitude s = |v| x 10^N is below 2^43, the product is off the
// exact one by at most 2^-11; unless s lies within 0.01 of a half, the exact
// value rounds to the same integer as s, and the text is that integer with a
// point put in. Every other value (near halves, large, not finite) takes the
// general conversion: null then.
char* WriteScaled(char* out, double value, int precision, char mark)
{
    if (precision < 0 || precision > 9)
        return nullptr;
    const double scaled = std::fabs(value) * double(kPow10[precision]);
    if (!(scaled < 8.0e12))
        return nullptr;
    const int64_t whole = int64_t(scaled);
    const double part = scaled - double(whole);
    if (std::fabs(part - 0.5) < 0.01)
        return nullptr;
    const uint64_t n = uint64_t(whole) + (part > 0.5 ? 1u : 0u);
    const uint64_t unit = uint64_t(kPow10[precision]);
    // The values' usual precision divides by a constant: a multiplication.
    const uint64_t integer = precision == 6 ? n / 1000000 : n / unit;
    // "%f" keeps the sign of a value that rounds to zero.
    char* p = out;
    if (std::signbit(value))
        *p++ = '-';
    p = PutWhole(p, integer);
    if (precision == 0)
        return p;
    *p++ = mark;
    const uint64_t fraction = n - integer * unit;
    if (precision == 6) {
        const uint32_t f = uint32_t(fraction), low = f % 10000;
        std::memcpy(p, kDigitPairs + 2 * (f / 10000), 2);
        std::memcpy(p + 2, kDigitPairs + 2 * (low / 100), 2);
        std::memcpy(p + 4, kDigitPairs + 2 * (low % 100), 2);
    } else {
        PutDigits(p + precision, fraction, precision);
    }
    return p + precision;
}

} // namespace

CsvStyle CsvStyle::ForPeople(bool tab)
{
    // A mark of more than one byte (the Arabic one) is written as '.': a
    // part of a character would make the file unreadable.
    const int code = GetDecimalPointCode();
    CsvStyle style;
    style.mark = code == ',' ? ',' : '.';
    style.separator = tab ? '\t' : code == '.' ? ',' : ';';
    return style;
}

char* WriteFixed(char* out, double value, int precision, char mark)
{
    if (char* end = WriteScaled(out, value, precision, mark))
        return end;
    const auto r = std::to_chars(out, out + kMaxFixedText, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc())
        return out;
    if (mark != '.')
        std::replace(out, r.ptr, '.', mark);
    return r.ptr;
}

void AppendFixed(std::string& out, double value, int precision, int width, char mark)
{
    char text[kMaxFixedText];
    const size_t n = size_t(WriteFixed(text, value, precision, mark) - text);
    if (width > 0 && n < size_t(width))
        out.append(size_t(width) - n, ' ');
    out.append(text, n);
}

char* WriteInt(char* out, int64_t value) { return std::to_chars(out, out + 20, value).ptr; }

void AppendInt(std::string& out, int64_t value)
{
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value);
    out.append(text, size_t(r.ptr - text));
}

void AppendTextField(std::string& out, std::string_view text, char separator)
{
    if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string TextLine(const std::vector<std::string>& fields, char separator)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += separator;
        AppendTextField(line, fields[i], separator);
    }
    line += '\n';
    return line;
}

} // namespace csvtext
