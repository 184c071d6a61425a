#include "app/export/CsvText.h"

#include <charconv>

namespace csvtext {

void AppendFixed(std::string& out, double value, int precision, int width)
{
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
