/*
 * Recognises a file that begins with the export's header and derives its separator, header length
 * and row period. ReadExportLayout reads strictly forward through one CCsvReader: the FileName
 * line, header lines up to a blank one, numbered column lines, then the title row. The result is
 * gathered in a local layout and copied to out only once the title row is accepted.
 */
#include "framework/CsvExportLayout.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/CsvReader.h"

namespace csvimport {

namespace {

// The header block is a few lines; the column lines are as many as the
// columns, which the import takes at most kMaxColumns of.
constexpr int kMaxHeadLines = 16;
constexpr int kMaxColumns = 100000;

bool Int64(std::string_view text, int64_t& value)
{
    // The whole text must be used up: "12x" is refused, though value then already holds 12.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "No<k>" then the device label or the calculation's name, then "CH<nnn>"
// or "F<nnn>".
bool IsColumnLine(const std::vector<std::string_view>& fields, int64_t k)
{
    if (fields.size() < 3 || fields[0] != "No" + std::to_string(k))
        return false;
    const std::string_view id = fields[2];
    // Length of the prefix before the number; 0 refuses the line.
    const size_t digits = id.rfind("CH", 0) == 0 ? 2 : id.rfind('F', 0) == 0 ? 1 : 0;
    int64_t number = 0;
    return digits > 0 && Int64(id.substr(digits), number);
}

bool IsTimeTitle(std::string_view title)
{
    for (const char* t : {"Point", "Time(us)", "Time(ms)", "Time(sec)", "Time"})
        if (title == t)
            return true;
    return false;
}

} // namespace

bool ReadExportLayout(const std::string& path, ExportLayout& out)
{
    CCsvReader reader;
    if (!reader.Open(path))
        return false;
    std::string_view line;
    if (reader.Next(line) != CCsvReader::kLine || line.size() <= 8 || line.substr(0, 8) != "FileName")
        return false;
    ExportLayout layout;
    layout.separator = line[8];
    if (layout.separator != ',' && layout.separator != ';' && layout.separator != '\t')
        return false;
    std::vector<std::string_view> fields;
    std::string scratch;
    int64_t period = 0, unit = 0, step = 1;
    bool blank = false;
    // The blank line must come within 16 lines after FileName.
    for (int i = 0; i < kMaxHeadLines && !blank; ++i) {
        if (reader.Next(line) != CCsvReader::kLine)
            return false;
        SplitFields(line, layout.separator, fields, scratch);
        if (fields.empty()) {
            blank = true;
        } else if (fields[0] == "Sampling" && fields.size() >= 3) {
            // Microseconds per unit; an unknown unit gives 0, which leaves periodUs at 0.
            unit = fields[2] == "us" ? 1 : fields[2] == "ms" ? 1000 : fields[2] == "sec" ? 1000000 : 0;
            // A failed parse may have stored a leading number, so it is reset.
            if (!Int64(fields[1], period))
                period = 0;
        } else if (fields[0] == "Step" && fields.size() >= 2) {
            if (!Int64(fields[1], step))
                step = 0;
        }
    }
    if (!blank)
        return false;
    // The column lines, then the title row.
    for (int64_t k = 1; k <= kMaxColumns + 1; ++k) {
        if (reader.Next(line) != CCsvReader::kLine)
            return false;
        SplitFields(line, layout.separator, fields, scratch);
        // The first line that is not column k has to be the title row; the loop's extra pass
        // leaves room for it after 100000 columns.
        if (IsColumnLine(fields, k))
            continue;
        if (fields.empty())
            return false;
        layout.timeColumn = IsTimeTitle(fields[0]);
        if (!layout.timeColumn && fields[0].rfind("No1", 0) != 0)
            return false;
        layout.headerLines = reader.LineNumber();
        // A row every step samples of the recording.
        if (period > 0 && unit > 0 && step > 0 && period <= int64_t(UINT32_MAX) / unit) {
            // The limits are divided, not the values multiplied, so neither product overflows: 10
            // ms with step 5 gives 10000, then 50000 us.
            const int64_t us = period * unit;
            if (us <= int64_t(UINT32_MAX) / step)
                layout.periodUs = uint32_t(us * step);
        }
        out = layout;
        return true;
    }
    return false;
}

} // namespace csvimport
