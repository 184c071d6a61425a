/*
 * Holds the analysis windows' texts as a table of id, English text and optional Japanese text, and
 * hands them out by id. The table goes into the shared string store under kShellModule the first
 * time a text is asked for, and each lookup passes through that step first. Placeholders are left
 * in the text that a lookup returns; a caller fills them in a second step with FormatArgs, or with
 * printf where the format carries a width or precision. Calculation results are mapped to a run of
 * consecutive ids, so those entries must keep their numbers without a gap.
 */
#include "app/analysis/AnalyseStrings.h"

#include <iterator>
#include <mutex>

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

namespace {

// Texts that both languages show alike have no Japanese entry.
const platform::StringEntry kAnalyseStrings[] = {
    {IDS_ANA_PROJECT, "Project", "プロジェクト"},
    {IDS_ANA_DELETE_CONFIRM, "Delete?", "　削除しますか？"},
    {IDS_ANA_CALC_REFERRED, "Since the function %s is referring to F%d:, it cannot be deleted.", nullptr},
    {IDS_ANA_ANALYSIS_REFERRED, "Can't be deleted, because it's referred from analysis sheet.", nullptr},
    {IDS_ANA_CURSOR_VIEW, "Cursor View", nullptr},
    {IDS_ANA_Y_UNITS, "Y axis units", nullptr},
    {IDS_ANA_CALCULATION, "Calculation", "演算"},
    {IDS_ANA_MONITOR, "Monitor", "モニタ"},
    {IDS_ANA_SAMPLING_SPEED, "Sampling speed", nullptr},
    {IDS_ANA_NO_DISPLAY_DATA, "No display data", nullptr},
    {IDS_ANA_TIME, "TIME", nullptr},
    {IDS_ANA_SAVE_FAILED, "File saving does not succeed.", "ファイル保存失敗"},
    {IDS_ANA_THUMBNAIL_MAKING, "The thumbnail is being made.", nullptr},
    {IDS_ANA_SHEET_MAKING, "Seat data is being made.", nullptr},
    {IDS_ANA_FILE_OPEN_ELSEWHERE,
     "Because the file \"%s\"\n has been opened by the \ndata replay, it is not possible to save.",
     "出力先ファイル \"%s\" が\nデータ再生でオープンされているため保存出来ません"},
    {IDS_ANA_FILE_OPEN_ERROR, "File Open Error", nullptr},
    {IDS_ANA_FILE_READ_ERROR, "File Read Error", nullptr},
    {IDS_ANA_FILE_CONVERT_ERROR, "File Convert Error ", nullptr},
    {IDS_ANA_FILE_NAME_ERROR, "File Name Error ", nullptr},
    {IDS_ANA_NOT_CONVERTED, "The file could not be converted for analysis.", nullptr},
    {IDS_ANA_NOT_A_RECORDING, "The file cannot be opened as a recording: %s.", nullptr},
    {IDS_ANA_CUT_SHORT,
     "This recording is cut short: device %s claims %s samples, but the file holds only %s whole samples. The "
     "samples it holds are shown; the rest of the recording is missing.",
     nullptr},
    {IDS_ANA_CUT_SHORT_ONE,
     "This recording is cut short: device %s claims %s samples, but the file holds only %s whole sample. The "
     "sample it holds is shown; the rest of the recording is missing.",
     nullptr},
    {IDS_ANA_SETTINGS_DAMAGED, "The settings file is damaged: default settings are shown", nullptr},
    {IDS_ANA_SAVE_NO_DEVICE, "No data to save", nullptr},
    {IDS_ANA_SAVE_FILTER, "Analyse Data(*.smf)|*.smf|", nullptr},
    {IDS_ANA_NO_DATA, "No Data", nullptr},
    {IDS_ANA_DEVICE_OPENED, "Device %d: Opened", nullptr},
    {IDS_ANA_CALC_ERROR_SYNTAX, "CALC_ERROR_SYNTAX   ", nullptr},
    {IDS_ANA_CALC_ERROR_SYNTAX + 1, "CALC_ERROR_RECURSIVE", nullptr},
    {IDS_ANA_CALC_ERROR_SYNTAX + 2, "CALC_ERROR_DEVICE   ", nullptr},
    {IDS_ANA_CALC_ERROR_SYNTAX + 3, "CALC_ERROR_CHANNEL  ", nullptr},
    {IDS_ANA_CALC_ERROR_SYNTAX + 4, "CALC_ERROR_SAMPLE   ", nullptr},
    {IDS_ANA_CALC_ERROR_SYNTAX + 5, "CALC_ERROR_FUNCCH   ", nullptr},
    {IDS_ANA_CALC_ERROR_SYNTAX + 6, "CALC_ERROR_MEMORY\t ", nullptr},
    {IDS_ANA_CALC_ERROR_DATA, "CALC_ERROR_DATA     ", nullptr},
    {IDS_ANA_PROGRESS, "%d/%d", nullptr},
    {IDS_ANA_PROGRESS_TEXT, "%s %d/%d", nullptr},
    {IDS_ANA_STEP, "Step", nullptr},
    {IDS_ANA_GRID_AUTO, "[ Grid ] Y. auto T. auto ", nullptr},
    {IDS_ANA_GRID_DIV_AUTO, "[ Grid ] Y. %d %s/div T. auto ", nullptr},
    {IDS_ANA_GRID_FIXED, "[ Grid ] Y. %3.3f /div T. %3.3f ms/div", nullptr},
    {IDS_ANA_GRID_DIV_FIXED, "[ Grid ] Y. %d %s/div T. %3.3f ms/div", nullptr},
    {IDS_ANA_TIME_LEGEND, " [Time] ", nullptr},
    {IDS_ANA_MARK_MAX, "Max", nullptr},
    {IDS_ANA_MARK_MIN, "Min", nullptr},
    {IDS_ANA_MARK_PP, "P-P", nullptr},
    {IDS_ANA_MARK_TRIGGER, "T", nullptr},
    {IDS_ANA_LOGIC_NO_DATA, "NO DATA", nullptr},
    {IDS_ANA_LOGIC_ERROR, "ERROR(%d)", nullptr},
    {IDS_ANA_DATA_ERROR, "data Error", nullptr},
    {IDS_ANA_INDEX_ERROR, "Index Error", nullptr},
    {IDS_ANA_DEVICE_FILE_ERROR, "Device %d: File Error", nullptr},
    {IDS_ANA_DEVICE_ERROR, "Device %d: (%d)%s", nullptr},
    {IDS_ANA_CALC_OK, "CH%d:CALC_OK(%d)", nullptr},
    {IDS_ANA_CALC_OK + 1, "CH%d:CALC_ERROR_SYNTAX(%d)", nullptr},
    {IDS_ANA_CALC_OK + 2, "CH%d:CALC_ERROR_RECURSIVE(%d)", nullptr},
    {IDS_ANA_CALC_OK + 3, "CH%d:CALC_ERROR_DEVICE(%d)", nullptr},
    {IDS_ANA_CALC_OK + 4, "CH%d:CALC_ERROR_CHANNEL(%d)", nullptr},
    {IDS_ANA_CALC_OK + 5, "CH%d:CALC_ERROR_SAMPLE(%d)", nullptr},
    {IDS_ANA_CALC_FUNCCH, "CH%d:CALC_ERROR_FUNCCH(%d)", nullptr},
    {IDS_ANA_MENU_ANALYSIS, "Ana&lysis", "解析(&L)"},
    {IDS_ANA_MENU_DELETE, "Delete", "削除"},
    {IDS_ANA_MENU_DISPLAY_SETTINGS, "Display settings(&H)", nullptr},
    {IDS_ANA_MENU_DATA_DISPLAY_SETTINGS, "Data display settings(&D)", nullptr},
    {IDS_ANA_MENU_WAVES, "Waves display(&W)", nullptr},
    {IDS_ANA_MENU_DATA, "Data display(&D)", nullptr},
    {IDS_ANA_MENU_DIVIDED, "Divided display", nullptr},
    {IDS_ANA_MENU_CASCADE, "Cascade display", nullptr},
    {IDS_ANA_MENU_DIV, "DIV display", nullptr},
    {IDS_ANA_MENU_NEW_WINDOW, "New Window", "新規ウィンドウ"},
    {IDS_ANA_MENU_CURSOR, "&Cursor", nullptr},
    {IDS_ANA_MENU_CURSOR_DISPLAY, "Cursor display", nullptr},
    {IDS_ANA_MENU_READ_VALUE, "Output the loaded value of cursor", nullptr},
    {IDS_ANA_MENU_READ_MAX, "Max value output", nullptr},
    {IDS_ANA_MENU_READ_MIN, "Min value output", nullptr},
    {IDS_ANA_MENU_READ_Y_DIFF, "Y axis difference output", nullptr},
    {IDS_ANA_MENU_READ_X_DIFF, "X axis difference output", nullptr},
    {IDS_ANA_MENU_COMMENT, "Character output", nullptr},
    {IDS_ANA_MENU_LINE, "Straight line output", nullptr},
    {IDS_ANA_MENU_SAVE_DATA, "Save data(&A)", "データ保存（&A）"},
    {IDS_ANA_MENU_SAVE_AS, "Save as(&F)", "名前を付けて保存(&F)"},
    {IDS_ANA_CTX_READ_MAX, "Max value display", nullptr},
    {IDS_ANA_CTX_READ_MIN, "Min value display", nullptr},
    {IDS_ANA_CTX_READ_Y_DIFF, "Y axis difference display", nullptr},
    {IDS_ANA_CTX_READ_T_DIFF, "Time difference display", nullptr},
    {IDS_ANA_CTX_STATISTICS, "Statistics calc", nullptr},
    {IDS_ANA_CTX_SUPERPOSITION, "Superposition display", nullptr},
    {IDS_ANA_CTX_WAVES_DATA, "Waves/Data display", nullptr},
    {IDS_ANA_CTX_COMMENT, "Input comment", nullptr},
    {IDS_ANA_CTX_LINE, "Straight line input", nullptr},
    {IDS_ANA_CTX_EDIT, "Edit", "編集"},
    {IDS_ANA_LOST_SAMPLE, "---", nullptr},
};

// Hands the table to the string store once per process, however many threads ask for their first
// text together. A second caller waits in call_once until the first has finished, so it cannot
// look up an id in a half-registered table. Should the registration throw, the flag stays unset
// and the next call tries again.
void Register()
{
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kAnalyseStrings, std::size(kAnalyseStrings)); });
}

} // namespace

// The one way to the table's texts in this code: CalcErrorText comes through here as well, so no
// caller has to register anything beforehand.
std::string AnalyseString(uint32_t id)
{
    // Must come before the lookup, since until then the store has not been given this table.
    Register();
    return platform::LoadString(kShellModule, id);
}

// Walks the format once from left to right and copies it, swapping in an argument at each
// placeholder. "%s" and "%d" are treated alike because the arguments are already text; a number
// has to be converted by the caller. "Device %d: (%d)%s" with "2", "5" and "x" gives "Device 2:
// (5)x". Arguments left over at the end are ignored.
std::string FormatArgs(std::string_view format, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // The length test keeps a '%' at the very end from reading past the format. Once the
        // arguments have run out, placeholders stay as they are: "%d/%d" with the single argument
        // "3" gives "3/%d".
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd') &&
            next != args.end()) {
            // The inserted text goes straight to the output and is not scanned again, so a file
            // name that itself contains "%s" uses up no argument.
            out += *next++;
            // Skips the letter after the '%'; the loop's own step skips the '%'.
            ++i;
            continue;
        }
        // Everything else is copied unchanged, including forms such as "%3.3f" and "%%", which
        // have no special meaning here.
        out += format[i];
    }
    return out;
}

// Turns a negative result into its place in the run of error texts, so a new result code needs
// both a table entry at the next id and a wider range check.
std::string CalcErrorText(int result)
{
    // Zero, positive results and anything below -8 have no text. The check also keeps the
    // subtraction below from going negative and wrapping round as an unsigned id.
    if (result < -8 || result > -1)
        return {};
    // -1 gives offset 0, id 60511 (syntax); -4 gives offset 3, id 60514 (channel); -8 gives offset
    // 7, id 60518, which is IDS_ANA_CALC_ERROR_DATA.
    return AnalyseString(IDS_ANA_CALC_ERROR_SYNTAX + uint32_t(-result - 1));
}
