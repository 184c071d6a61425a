/*
 * Holds the texts of printing, the preview and the margin dialog and hands them out by id. The
 * table is registered under the shell's module on first use, and PrintString makes sure of that
 * before it looks a text up, so its callers need no set-up call of their own.
 */
#include "app/shell/PrintStrings.h"

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

#include <iterator>
#include <mutex>

namespace {

// Each row is an id, the English text and the Japanese one, or nullptr where there is none. The
// margin errors are found by adding a side to the first id: 0 top, 1 bottom, 2 left, 3 right, so
// IDS_TOP_MARGIN_FORMAT + 2 (60412) is the left margin's. Keep that order in both groups, and keep
// the placeholders: the range texts take two integers, lowest first, and the print failure one C
// string.
const platform::StringEntry kPrintStrings[] = {
    {IDS_MARGIN_TITLE, "Margin Settings", "余白設定"},
    {IDS_MARGIN_GROUP, "Margin", "余白"},
    {IDS_PRINT_SELECTION_GROUP, "Print Selection", "印刷方法"},
    {IDS_PREVIEW_GROUP, "Preview", "プレビュー"},
    {IDS_MARGIN_TOP_LABEL, "Top(&T)", "上(&T)"},
    {IDS_MARGIN_BOTTOM_LABEL, "Bottom(&B)", "下(&B)"},
    {IDS_MARGIN_LEFT_LABEL, "Left(&F)", "左(&F)"},
    {IDS_MARGIN_RIGHT_LABEL, "Right(&R)", "右(&R)"},
    {IDS_PRINT_TO_PAPER, "Print to paper", nullptr},
    {IDS_KEEP_ASPECT, "Can NOT change the aspect ratio", nullptr},
    {IDS_TOP_MARGIN_FORMAT, "Top margin error!\nThe margin value must be digital or digital with \"mm\" format.",
     nullptr},
    {IDS_TOP_MARGIN_FORMAT + 1,
     "Bottom margin error!\nThe margin value must be digital or digital with \"mm\" format.", nullptr},
    {IDS_TOP_MARGIN_FORMAT + 2, "Left margin error!\nThe margin value must be digital or digital with \"mm\" format.",
     nullptr},
    {IDS_TOP_MARGIN_FORMAT + 3,
     "Right margin error!\nThe margin value must be digital or digital with \"mm\" format.", nullptr},
    {IDS_TOP_MARGIN_RANGE, "The range of the value of top margin must between %d and %d mm!", nullptr},
    {IDS_TOP_MARGIN_RANGE + 1, "The range of the value of bottom margin must between %d and %d mm!", nullptr},
    {IDS_TOP_MARGIN_RANGE + 2, "The range of the value of left margin must between %d and %d mm!", nullptr},
    {IDS_TOP_MARGIN_RANGE + 3, "The range of the value of right margin must between %d and %d mm!", nullptr},
    {IDS_MARGINS_ADJUSTED,
     "One or more margins are less than physical margins of printer!\nThe margins will be adjusted automatically.",
     nullptr},
    {IDS_MARGINS_TOO_HIGH, "The margin height of top and bottom is higher than paper height!", nullptr},
    {IDS_MARGINS_TOO_WIDE, "The margin width of left and right is wider than paper width!", nullptr},
    {IDS_MARGIN_OK, "OK", nullptr},
    {IDS_MARGIN_CANCEL, "Cancel", "キャンセル"},
    {IDS_PREVIEW_PRINT, "Print(&P)...", "印刷(&P)..."},
    {IDS_PREVIEW_SETUP_MARGIN, "Setup Margin(&M)", "余白設定(&M)"},
    {IDS_PREVIEW_ZOOM_IN, "Zoom in(&I)", "拡大(&I)"},
    {IDS_PREVIEW_ZOOM_OUT, "Zoom out(&O)", "縮小(&O)"},
    {IDS_PREVIEW_CLOSE, "Close(&C)", "閉じる(&C)"},
    {IDS_PREVIEW_TITLE, "Print Preview", "印刷プレビュー"},
    {IDS_MENU_PRINT_PREVIEW, "Print Pre&view", "印刷プレビュー(&V)"},
    {IDS_MENU_PRINT, "&Print...", "印刷(&P)..."},
    {IDS_PRINT_FAILED, "The window could not be printed: %s", nullptr},
};

} // namespace

void RegisterPrintStrings()
{
    static std::once_flag once;
    // Threads that arrive during the first registration wait until it is done, so none goes on
    // with the table half registered. Should it throw, the flag stays unset and the next call
    // tries again. std::size follows the table, so a new row needs no change here.
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kPrintStrings, std::size(kPrintStrings)); });
}

std::string PrintString(uint32_t id)
{
    // Cheap after the first call, and needed because a text may be asked for before anything else
    // has registered the table.
    RegisterPrintStrings();
    return platform::LoadString(kShellModule, id);
}
