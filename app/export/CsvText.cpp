#include "app/export/CsvText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "framework/Texts.h"

namespace csvtext {

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// "%.Nf" without the general conversion where it is not needed. For a value
// whose scaled magnitude s = |v| x 10^N is below 2^43, the product is off the
// exact one by at most 2^-11; unless s lies within 0.01 of a half, the exact
// value rounds to the same integer as s, and the text is that integer with a
// point put in. Every other value (near halves, large, not finite) takes the
// general conversion.
bool AppendScaled(std::string& out, double value, int precision, int width, char mark)
{
    if (precision < 0 || precision > 9)
        return false;
    const double scaled = std::fabs(value) * double(kPow10[precision]);
    if (!(scaled < 8.0e12))
        return false;
    const int64_t whole = int64_t(scaled);
    const double fraction = scaled - double(whole);
    if (std::fabs(fraction - 0.5) < 0.01)
        return false;
    uint64_t n = uint64_t(whole) + (fraction > 0.5 ? 1u : 0u);
    // Digits from the right: the fraction, the point, then at least one
    // digit of the whole part, then the sign ("%f" keeps the sign of a value
    // that rounds to zero).
    char text[40];
    char* const end = text + sizeof text;
    char* p = end;
    for (int i = 0; i < precision; ++i) {
        *--p = char('0' + n % 10);
        n /= 10;
    }
    if (precision > 0)
        *--p = mark;
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n);
    if (std::signbit(value))
        *--p = '-';
    const size_t length = size_t(end - p);
    if (width > 0 && length < size_t(width))
        out.append(size_t(width) - length, ' ');
    out.append(p, length);
    return true;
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

void AppendFixed(std::string& out, double value, int precision, int width, char mark)
{
    if (AppendScaled(out, value, precision, width, mark))
        return;
    // "%f" of the largest double has 309 digits before the point.
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    const size_t n = r.ec == std::errc() ? size_t(r.ptr - text) : 0;
    if (mark != '.')
        std::replace(text, text + n, '.', mark);
    if (width > 0 && n < size_t(width))
        out.append(size_t(width) - n, ' ');
    out.append(text, n);
}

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
