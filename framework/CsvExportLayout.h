#pragma once
// What the program's own data export writes before its rows, read back so
// that the CSV import can propose how to take such a file: its header block
// ("FileName", "Date", "Time", "Data num", "Sampling", "Channel Count",
// "Step", a blank line and one line a column), then the title row.

#include <cstdint>
#include <string>

namespace csvimport {

struct ExportLayout {
    char separator = ',';
    int64_t headerLines = 0; // up to and with the title row
    uint32_t periodUs = 0;   // between two rows; 0 when the header gives none that fits
    bool timeColumn = false; // the rows begin with their time
};

// True, with the layout, when the file at path begins as the export writes
// its files; false for any other file.
bool ReadExportLayout(const std::string& path, ExportLayout& out);

} // namespace csvimport
