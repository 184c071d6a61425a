#include "app/export/CsvText.h"

#include <charconv>
#include <cmath>

namespace csvtext {

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// "%.Nf" without the general conversion where it is not needed. For a value
// whose scaled magnitude s = |v| x 10^N is below 2^43, the product is off the
// exact one by at most 2^-11; unless s lies that close to a half, the exact
// value rounds to the same integer as s, and the text is that integer with a
// point put in. Every other value (near halves, large, not finite) takes the
// general conversion.
bool AppendScaled(std::string& out, double value, int precision, int width)
{
    if (precision < 0 || precision > 9 || !std::isfinite(value))
        return false;
    const double scaled = std::fabs(value) * double(kPow10[precision]);
    if (!(scaled < 8.0e12))
        return false;
    const double whole = std::nearbyint(scaled);
    if (std::fabs(scaled - whole) > 0.49)
        return false;
    const int64_t n = int64_t(whole);
    char text[40];
    char* p = text;
    if (std::signbit(value))
        *p++ = '-'; // "%f" keeps the sign of a value that rounds to zero
    p = std::to_chars(p, text + sizeof text, n / kPow10[precision]).ptr;
    if (precision > 0) {
        *p++ = '.';
        int64_t fraction = n % kPow10[precision];
        for (int i = precision - 1; i >= 0; --i) {
            p[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        p += precision;
    }
    const size_t length = size_t(p - text);
    if (width > 0 && length < size_t(width))
        out.append(size_t(width) - length, ' ');
    out.append(text, length);
    return true;
}

} // namespace

void AppendFixed(std::string& out, double value, int precision, int width)
{
    if (AppendScaled(out, value, precision, width))
        return;
    // "%f" of the largest double has 309 digits before the point.
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    const size_t n = r.ec == std::errc() ? size_t(r.ptr - text) : 0;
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

} // namespace csvtext
