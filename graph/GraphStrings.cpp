/*
 * Holds the graph library's display texts, in English and, where one is given, in Japanese, and
 * hands them to the platform's string service under one module name. A lookup first makes sure the
 * table is registered and then asks the platform for the text by module and id. The only state
 * kept here is the flag that limits registration to one run, so callers need no start-up call of
 * their own.
 */
#include "graph/GraphStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

// The rows are not in id order (10310 follows 15011), so this array cannot be searched as if it
// were sorted. CGraphicsCanvas::GetAnalysisString fills in the marks %S02 to %S05, and
// FitAnalysisString splits that line at runs of two or more spaces, so a translation has to keep
// such a run between its parts and single spaces inside them.
const platform::StringEntry kGraphStrings[] = {
    {IDS_GRAPH_SHEET_NAME, "Analysis sheet", nullptr},
    {IDS_GRAPH_ANALYSIS_INFO, "data length / total data size : %S02 / %S03     average : %S04 / %S05times", nullptr},
    {IDS_GRAPH_ANALYSIS, "Analysis", nullptr},
    {IDS_GRAPH_INVALID_INPUT, "Input value is ineffective.", nullptr},
    {IDS_GRAPH_INPUT_NUMBER, "Input numerical values.", nullptr},
    {IDS_GRAPH_LOG_MINIMUM, "The minimum of a logarithmic axis must be above 0.",
     "対数軸の最小値は0より大きい値を設定してください。"},
    {IDS_GRAPH_RANGE_INVERTED, "The maximum must not be below the minimum.", "最大値は最小値以上の値を設定してください。"},
    // The FFT settings dialog.
    {10200, "FFT settings", "FFT設定"},
    {10201, "Analysis sheet name", "解析シート名"},
    {10202, "Transparency", "透過率"},
    {10203, "Cascade", "カスケード"},
    {10204, "Grid", "グリッド"},
    {10205, "Scale", "スケール"},
    {10206, "Y data addition", "Yデータ追加"},
    {10207, "Automated channel allocation", "チャンネル自動割付"},
    {10208, "Delete sheet", "シート削除"},
    {10209, "Cursor", "カーソル"},
    {10210, "Display", "表示"},
    {10211, "Position", "位置"},
    {10212, "Maximum", "最大"},
    {10213, "Minimum", "最小"},
    {10214, "F variable", "F変化量"},
    {10215, "Y variable", "Y変化量"},
    {10216, "P-P", "P-P"},
    {10217, "Arrow", "矢印"},
    {10219, "Alter display setting?", "表示設定を変更しますか？"},
    {10221, "OK", "OK"},
    {10222, "CANCEL", "キャンセル"},
    {10223, "Decimal Point", "小数点"},
    {10230, "FFT Advanced settings", "FFT詳細設定"},
    {10231, "Delete channel", "チャンネル削除"},
    {10232, "Save ->", "保存 ->"},
    {10233, "Delete <-", "削除 <-"},
    {10234, "CLOSE", "閉じる"},
    {10302, "Analysis channel", "解析チャンネル"},
    {10303, "Transparency", "透過率"},
    {10316, "Analysis channel", "解析チャンネル"},
    {15001, "All ON/OFF", "全ON/OFF"},
    {15002, "Display", "表示"},
    {15003, "Y value", "Y値"},
    {15004, "Maximum", "最大"},
    {15005, "Minimum", "最小"},
    {15006, "F variable", "F変化量"},
    {15007, "Y variable", "Y変化量"},
    {15008, "P-P", "P-P"},
    {15009, "Arrow", "矢印"},
    {15010, "Selection cursor information is deleted.", "選択したカーソル情報を削除します。"},
    {15011, "Cursor information", "カーソル情報"},
    {10310, "Display setting", "表示設定"},
    {10311, "X axis", "X軸"},
    {10312, "Y axis", "Y軸"},
    {10320, "Min", "最小"},
    {10321, "Max", "最大"},
    {10322, "Scale", "スケール"},
    {50001, "Linear", "リニア"},
    {50002, "Log", "ログ"},
    {50101, "Auto(ALL)", "オート(全体)"},
    {50102, "Preset value", "設定値"},
    {50103, "Analysis conditions", "解析条件"},
    {50104, "Auto(X axis preset value)", "オート(X軸設定値)"},
    {50105, "Auto", "オート"},
    {50106, "Preset value", "設定値"},
    {50107, "Normal", "ノーマル"},
    {50108, "Cross", "クロス"},
};

} // namespace

void RegisterGraphStrings()
{
    static std::once_flag once;
    // When two threads arrive together, the second waits until the first has finished registering.
    // If the registration throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        platform::RegisterStrings(kGraphStringModule, kGraphStrings, std::size(kGraphStrings));
    });
}

std::string LoadGraphString(uint32_t id)
{
    RegisterGraphStrings();
    return platform::LoadString(kGraphStringModule, id);
}
