/*
 * Holds the export's texts in one table and looks them up by id in the current language.
 * ExportString is the way in: it registers the table with the platform's string store under the
 * shell's module on the first call and then loads from there, so no start-up step has to come
 * before it. Some texts are patterns: the overwrite question holds %s for a file name and the
 * dropped-records notice %d for a count, and ExportString returns them with these still in place.
 */
#include "app/export/ExportStrings.h"

#include <iterator>
#include <mutex>

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

namespace {

// Texts that both languages show alike have no Japanese entry.
const platform::StringEntry kExportStrings[] = {
    {IDS_CSV_CREATED, "CSV file is created.", "CSVファイルを作成しました。"},
    {IDS_CSV_FAILED, "CSV File conversion does not succeed.", "CSVファイル変換に失敗しました。"},
    {IDS_CSV_NO_DESTINATION, "Conversion file name is not specified.", "変換先ファイル名が指定されていません。"},
    {IDS_CSV_OPEN_FAILED, "Measurement file is not open.", "計測ファイルのオープンに失敗しました。"},
    {IDS_CSV_NO_MEMORY, "Memory securing does not succeed.", nullptr},
    {IDS_CSV_DEVICE_NOT_OPEN, "Device is not open.", nullptr},
    {IDS_CSV_BAD_RANGE, "Value for conversion area is incorrect.", "変換範囲の値が間違っています"},
    {IDS_CSV_NO_CHANNEL, "Channel to be converted is not specified.", "変換するチャネルが指定されていません。"},
    {IDS_CSV_FILTER, "CSV file (*.CSV)|*.CSV|All Files (*.*)|*.*||", nullptr},
    {IDS_CSV_SOURCE_FILTER, "Analyse Data(*.smf)|*.SMF|All Files (*.*)|*.*||", nullptr},
    {IDS_CSV_BAD_STEP, "Set the step of thinning out to 1 or more.", "間引き数は、１以上を設定してください。"},
    {IDS_CSV_CALCULATION, "Calculation", "演算"},
    {IDS_CSV_ANALYSIS, "Analysis", nullptr},
    {IDS_CSV_POINT_SPEC, "By points", nullptr},
    {IDS_CSV_FREQUENCY_SPEC, "By frequency", nullptr},
    {IDS_CSV_USER_SPEC, "User-defined", nullptr},
    {IDS_CSV_WHOLE_AREA, "Whole area", nullptr},
    {IDS_CSV_PROGRESS_TITLE, "CSV conversion", nullptr},
    {IDS_CSV_PROGRESS_TEXT, "In CSV conversion", nullptr},
    {IDS_CSV_OVERWRITE, "File %s already exists. \n Overwrite?", "ファイル %s は既に存在します。\n上書きしますか？"},

    {IDS_EXCEL_PATH_EMPTY_ASK,
     "Excel executable file path is empty!\nAre you sure you want to save and close this current window?", nullptr},
    {IDS_EXCEL_PATH_MISSING_ASK,
     "Excel executable file path is not existed!\nAre you sure you want to save and close this current window?",
     nullptr},
    {IDS_EXCEL_PATH_INVALID_ASK,
     "Excel executable file path is invalid!\nAre you sure you want to save and close this current window?", nullptr},
    {IDS_EXCEL_NOT_FOUND, "Excel executable file path was not found!\nPlease retry again or select manual mode!",
     nullptr},
    {IDS_EXCEL_PATH_EMPTY, "Excel executable file path is empty!\nCan not execute Excel conversion!", nullptr},
    {IDS_EXCEL_PATH_MISSING, "Excel executable file path is not existed!\nCan not execute Excel conversion!", nullptr},
    {IDS_EXCEL_PATH_INVALID, "Excel executable file path is invalid!\nCan not execute Excel conversion!", nullptr},
    {IDS_EXCEL_EXE_FILTER, "EXE File (*.EXE)|*.EXE|All Files (*.*)|*.*||", nullptr},
    {IDS_EXCEL_FOLDER_FAILED, "Failed to create the directory for the Excel transfer.", nullptr},
    {IDS_EXCEL_SHEETS_FULL, "Excel conversion completed!It's already reached the Max. number of the sheets.", nullptr},
    {IDS_EXCEL_TRANSFER_FAILED, "Excel conversion is failed and this process is interrupted.", nullptr},

    {IDS_CSV_TITLE, "Conversion", "変換"},
    {IDS_CSV_STOPPED, "CSV conversion was stopped. No file was written.", "CSV変換を中止しました。ファイルは作成されていません。"},
    {IDS_CSV_RANGE_POINTS, "By points", nullptr},
    {IDS_CSV_RANGE_US, "Time designation(us)", nullptr},
    {IDS_CSV_RANGE_MS, "Time designation(ms)", nullptr},
    {IDS_CSV_RANGE_S, "Time designation(s)", nullptr},
    {IDS_CSV_RANGE_DATE, "By date and time", nullptr},
    {IDS_CSV_PHYSICAL, "Output in physically converted value", nullptr},
    {IDS_CSV_RAW, "Output in A/D raw data", nullptr},
    {IDS_CSV_TIME_NONE, "Without Output", nullptr},
    {IDS_CSV_TIME_HEAD, "It outputs it based on the head.", nullptr},
    {IDS_CSV_TIME_TRIGGER, "It outputs it based on the Trigger.", nullptr},
    {IDS_CSV_SOURCE_USER, "User-defined range", nullptr},
    {IDS_CSV_SOURCE_DISPLAYED, "Displayed range", nullptr},
    {IDS_CSV_SOURCE_CURSORS, "Between cursors", nullptr},
    {IDS_CSV_ALL, "All conversion", nullptr},
    {IDS_CSV_TIME_AXIS, "Time Axis", nullptr},
    {IDS_CSV_FREQUENCY_AXIS, "Frequency Axis", nullptr},
    {IDS_CSV_COMMA, "Comma(,)", nullptr},
    {IDS_CSV_SEMICOLON, "Semicolon", nullptr},
    {IDS_CSV_TAB, "TAB", nullptr},
    {IDS_CSV_THIN_SIMPLE, "Simple", nullptr},
    {IDS_CSV_THIN_SIMPLE + 1, "Max.", nullptr},
    {IDS_CSV_THIN_SIMPLE + 2, "Min.", nullptr},
    {IDS_CSV_THIN_SIMPLE + 3, "Ave.", nullptr},
    {IDS_CSV_THIN_SIMPLE + 4, "Peak", nullptr},
    {IDS_CSV_ADD, "Add >>", nullptr},
    {IDS_CSV_DELETE, "<< Delete", nullptr},
    {IDS_CSV_ADD_ALL, "ALL Add", nullptr},
    {IDS_CSV_DELETE_ALL, "ALL Del", nullptr},
    {IDS_CSV_BROWSE, "...", nullptr},
    {IDS_CSV_EXECUTE, "Execute", "実行"},
    {IDS_CSV_CANCEL, "Cancel", "キャンセル"},
    {IDS_CSV_SOURCE_LABEL, "Conversion origin", "変換元"},
    {IDS_CSV_DESTINATION_LABEL, "Conversion destination", "変換先"},
    {IDS_CSV_RANGE_LABEL, "Range", "範囲"},
    {IDS_CSV_STEP_LABEL, "Step of thinning out", nullptr},
    {IDS_CSV_HEADER, "Addition of header information", nullptr},
    {IDS_CSV_TIME_LABEL, "Time information", nullptr},
    {IDS_CSV_THINNING_LABEL, "Thinning mode", nullptr},
    {IDS_CSV_SEPARATOR_LABEL, "Separator", nullptr},
    {IDS_CSV_CHANNELS_LABEL, "Channels", "チャネル"},
    {IDS_CSV_SELECTED_LABEL, "Channels to convert", nullptr},
    {IDS_CSV_EXAMPLE_LABEL, "Converted example", nullptr},
    {IDS_CSV_RANGE_SOURCE_LABEL, "Range source", nullptr},
    {IDS_CSV_RANGE_KIND_LABEL, "Range form", nullptr},
    {IDS_EXCEL_TITLE, "EXCEL transfer", nullptr},
    {IDS_EXCEL_EXECUTE, "Execute Excel conversion", nullptr},
    {IDS_EXCEL_AUTO, "Auto", nullptr},
    {IDS_EXCEL_MANUAL, "Manual", nullptr},
    {IDS_EXCEL_PATH_LABEL, "Excel executable file path", nullptr},
    {IDS_EXCEL_CLOSE, "Close", "閉じる"},
    {IDS_EXCEL_DROPPED, "Excel transfer: %d records were dropped while the transfer could not keep up.", nullptr},
};

// Adds the whole table under kShellModule, the same module ExportString loads from; the two have
// to name the same one or the ids would not be found. The row count comes from std::size, so a row
// added to the table is registered without any number to keep up.
void Register()
{
    // A function-local static flag: it lives for the whole program and is shared by every caller,
    // which makes the registration happen one time however many texts are asked for.
    static std::once_flag once;
    // call_once also covers two threads asking for their first text together: one registers and
    // the other waits here until the table is in, so neither goes on to load from a table that is
    // half there.
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kExportStrings, std::size(kExportStrings)); });
}

} // namespace

// Returns a new string each time, in the language current at the call, so a text kept by a caller
// does not follow a later change of language. The ids IDS_CSV_THIN_SIMPLE + 0 to + 4 are 60721 to
// 60725 and give "Simple", "Max.", "Min.", "Ave." and "Peak"; the table reaches the last four by
// adding to the first id, so these five numbers have to stay in a row.
std::string ExportString(uint32_t id)
{
    // Must come before the load: on the first call the table is not yet known to the string store.
    Register();
    return platform::LoadString(kShellModule, id);
}
