/*
 * Keeps the import's texts in one table and hands them out by id, either as they stand or filled
 * in as a printf format. CsvFormat gets its format through CsvString, and CsvString registers the
 * table before it looks anything up, so callers need no setup call. The format is known only at
 * run time, so table, ids and arguments must be kept in step by hand.
 */
#include "framework/CsvImportStrings.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "framework/GaugeworksStrings.h"
#include "platform/core/Strings.h"

namespace {

// A row is an id, the English text and the Japanese one, or nullptr where none is given. For a
// text used with CsvFormat, both languages need the same conversions in the same order, since the
// arguments are passed once for either. The rows are grouped by use, not sorted by id.
const platform::StringEntry kCsvStrings[] = {
    {IDS_CSVIMP_PROGRESS_TITLE, "File conversion", "ファイル変換"},
    {IDS_CSVIMP_PROGRESS_TEXT, "Now, file is being converted.", "ファイルを変換しています。"},

    {IDS_CSVIMP_PAGE1_CAPTION, "Import CSV file (1/2)", "CSVファイルの読み込み (1/2)"},
    {IDS_CSVIMP_PAGE2_CAPTION, "Import CSV file (2/2)", "CSVファイルの読み込み (2/2)"},
    {IDS_CSVIMP_SAMPLING_SPEED, "Sampling Speed:", nullptr},
    {IDS_CSVIMP_MICROSECONDS, "us", "us"},
    {IDS_CSVIMP_SKIP_LINES, "Skip number of lines:", nullptr},
    {IDS_CSVIMP_LINES, "lines", nullptr},
    {IDS_CSVIMP_DELIMITER, "Delimiter", nullptr},
    {IDS_CSVIMP_COMMA, "Comma(,)", nullptr},
    {IDS_CSVIMP_SEMICOLON, "Semicolon", nullptr},
    {IDS_CSVIMP_TAB, "TAB", "TAB"},
    {IDS_CSVIMP_DATA_TYPE, "Data Type", nullptr},
    {IDS_CSVIMP_AD_DATA, "A/D data", nullptr},
    {IDS_CSVIMP_FLOAT_DATA, "float data", nullptr},
    {IDS_CSVIMP_CHANNELS, "CH (Rows):", nullptr},
    {IDS_CSVIMP_CH, "ch", "ch"},
    {IDS_CSVIMP_BACK, "< Back", "< 戻る"},
    {IDS_CSVIMP_NEXT, "Next >", "次へ >"},
    {IDS_CSVIMP_FINISH, "Finish", "完了"},
    {IDS_CSVIMP_BAD_PERIOD, "Enter a sampling speed from 1 to 4294967295 us.", nullptr},
    {IDS_CSVIMP_BAD_SKIP, "Enter a number of lines from 0 to 9223372036854775807.", nullptr},

    {IDS_CSVIMP_CANNOT_OPEN, "The file %s cannot be opened: %s", nullptr},
    {IDS_CSVIMP_SKIP_PAST_END, "The file has only %lld lines; %lld lines were to be skipped.", nullptr},
    {IDS_CSVIMP_NO_DATA, "The file holds no data lines.", nullptr},
    {IDS_CSVIMP_NOT_A_NUMBER, "Line %lld, column %d: \"%s\" is not a number.", nullptr},
    {IDS_CSVIMP_RAGGED, "Line %lld has %d columns, but the data have %d.", nullptr},
    {IDS_CSVIMP_TOO_MANY_COLUMNS, "Line %lld has %d columns; at most %d can be imported.", nullptr},
    {IDS_CSVIMP_BAD_HEADER_VALUE, "Line %lld: \"%s\" is no valid value for the header item of line %lld.", nullptr},
    {IDS_CSVIMP_STRAY_VALUES,
     "Line %lld holds values between the header items; data lines must follow a \"//DATA\" line.", nullptr},
    {IDS_CSVIMP_LINE_TOO_LONG, "Line %lld is longer than 64 MiB.", nullptr},
    {IDS_CSVIMP_READ_ERROR, "The file could not be read to its end.", nullptr},
    {IDS_CSVIMP_DATA_COUNT, "The header announces %lld data lines, but the file holds only %lld.", nullptr},
    {IDS_CSVIMP_WRITE_FAILED, "The converted file could not be written: %s", nullptr},
    {IDS_CSVIMP_CLIPPED, "%lld values lay beyond the range of the data type and were set to its nearest limit.",
     nullptr},
    {IDS_CSVIMP_REFUSED_CAPTION, "CSV file", "CSVファイル"},
    {IDS_CSVIMP_CHANGED,
     "The file %s changed while it was imported; nothing was written. Import it again once it is complete.", nullptr},
    {IDS_CSVIMP_INVALID,
     "%lld samples were no numbers (nan, inf); their A/D channels hold the invalid value %d there.", nullptr},
    {IDS_CSVIMP_OPEN_QUOTE, "Line %lld ends inside the quoted field of column %d: its closing quote is missing.",
     nullptr},
    {IDS_CSVIMP_EXTRA_CHANNEL_INFO,
     "Line %lld describes channel %d after \"//CH-INF\", but the header names %d channels (data lines must follow a "
     "\"//DATA\" line).",
     nullptr},
    {IDS_CSVIMP_NOT_A_FILE,
     "%s is no regular file (it is a named pipe, a device, a socket or a folder): only a file's content can be "
     "imported.",
     nullptr},
    {IDS_CSVIMP_CHANGED_SINCE_SHOWN,
     "The file %s changed after the import window showed it (its size, its time of change or the file itself is "
     "no longer the same); nothing was imported. Check the options again for what it holds now.",
     nullptr},
    {IDS_CONV_NOT_A_DATA_FILE,
     "The file is no data file of an instrument this program knows: it does not begin as a TW8400 or TW2200 file "
     "does, and it is no CSV file.",
     nullptr},
    {IDS_CONV_EMPTY_FILE, "The file is empty: it holds no data.", nullptr},
    {IDS_CSVIMP_DECIMAL_POINT, "Decimal mark: . (point)", nullptr},
    {IDS_CSVIMP_DECIMAL_BOTH, "Decimal mark: , or . (comma or point)", nullptr},
    {IDS_CSVIMP_TIME_COLUMN, "First column is the time (not imported)", nullptr},
    {IDS_CSVIMP_TITLE_ROW, "Last line skipped names the channels (a unit in [ ] after a name)", nullptr},
};

void Register()
{
    // Threads that arrive during the first call wait until the table is registered, so none looks
    // up a text too early.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterStrings(kGaugeworksModule, kCsvStrings, std::size(kCsvStrings)); });
}

} // namespace

std::string CsvString(uint32_t id)
{
    // Registering on first use avoids depending on the order in which static objects are
    // initialised.
    Register();
    return platform::LoadString(kGaugeworksModule, id);
}

// The arguments go through an ellipsis unchecked: pass strings as char pointers and values for
// %lld as long long.
std::string CsvFormat(uint32_t id, ...)
{
    // This copy keeps the format alive for both passes below.
    const std::string format = CsvString(id);
    va_list args;
    va_start(args, id);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy, made beforehand.
    va_copy(again, args);
    // With no buffer, vsnprintf only returns the length, without the NUL, or a negative value on
    // an error.
    const int n = std::vsnprintf(nullptr, 0, format.c_str(), args);
    va_end(args);
    std::string out;
    // An empty text and a failed format both give an empty string.
    if (n > 0) {
        out.resize(size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), format.c_str(), again);
        out.resize(size_t(n));
    }
    // Outside the condition, because the copy has to be ended even when nothing was written.
    va_end(again);
    return out;
}
