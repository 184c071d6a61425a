// Fuzz target of the CSV import: the first byte chooses the options
// (delimiter, data type, time column, lines to skip), the rest is the
// text file. Whatever the file holds, the import either refuses it with a
// reason and leaves no file, or writes one whose generic device reads back
// as many lines and channels as the import reported. The import is the only
// reader of the file (what the import window proposes has a target of its
// own, csv_wizard); the field and number rules are exercised line by line
// over the same bytes as well.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/CsvReader.h"
#include "framework/DevGeneric.h"
#include "framework/FileGeneric.h"
#include "framework/MeasureFile.h"
#include "fuzz/FuzzInput.h"

namespace {

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// The lines of the bytes as the reader hands them out: without the line
// feed and the carriage return before it.
void ReadLines(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    std::string scratch;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        csvimport::KindOf(line);
        csvimport::SplitFields(line, separator, fields, scratch);
        for (std::string_view f : fields) {
            float v = 0;
            double d = 0;
            int16_t a = 0;
            int64_t i = 0;
            csvimport::ParseFloat(f, true, v);
            csvimport::ParseDouble(f, false, d);
            csvimport::ParseAD(f, true, a);
            csvimport::ParseInteger(f, i);
            csvimport::QuoteField(f);
        }
    }
}

void CheckOutput(CFileGeneric& import, const std::string& output)
{
    CDevice* devices[2] = {};
    CMeasureFile file;
    if (!file.Open(output.c_str(), devices, 2, nullptr, 0) || !devices[0])
        fuzzing::Broken("the imported file does not open");
    CDevice& d = *devices[0];
    if (d.GetSampleCount() != import.GetLineCount() ||
        d.GetDataChannelCount() != import.GetCommon().GetChannelRecordCount())
        fuzzing::Broken("the imported file reads back other lines or channels");
    std::vector<int16_t> raw(size_t(d.GetDataChannelCount()) * 2 * 64 + 2);
    std::vector<float> values(size_t(d.GetDataChannelCount()) * 64 + 1);
    for (int64_t pos = 0; pos < d.GetSampleCount() && pos < 4096; pos += 64) {
        d.Read(pos, 64, raw.data(), 0);
        d.ReadPhysical(pos, 64, values.data(), 0);
    }
    d.Destroy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static fuzzing::Scratch scratch("csv-fuzz-", "in.csv");
    CMeasureFile::SetDeviceFactory(&MakeGeneric);
    const uint8_t choice = data[0];
    if (!fuzzing::WriteInput(scratch.input, data + 1, size - 1))
        return 0;
    CSV_IMPORT_OPTIONS options;
    const char separators[] = {',', '\t', ';', ','};
    options.separator = separators[choice & 3];
    options.floatData = (choice >> 2) & 1;
    options.timeColumn = (choice >> 3) & 1;
    options.skipLines = (choice >> 4) & 3;
    const uint32_t outputPeriods[] = {0, 0, 50, 200000};
    std::filesystem::remove(scratch.output);

    ReadLines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), options.separator);
    CFileGeneric import;
    import.SetOptions(options);
    const int result = import.Import(scratch.input.c_str(), scratch.output.c_str(), outputPeriods[choice >> 6]);
    const bool written = std::filesystem::exists(scratch.output);
    if (result == CFileGeneric::kDone) {
        if (!written)
            fuzzing::Broken("a finished import left no file");
        CheckOutput(import, scratch.output);
    } else {
        if (written)
            fuzzing::Broken("a refused import left a file");
        if (import.GetErrorText().empty())
            fuzzing::Broken("a refused import gave no reason");
    }
    return 0;
}
