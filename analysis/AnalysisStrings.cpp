/*
 * Keeps the display texts of the analysis code in one constant table and looks them up by id
 * through the platform's string registry, with registration triggered by the first lookup, so
 * callers need no set-up call.
 */
#include "AnalysisStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

// Rows hold an id, the English text and the Japanese one, or nullptr where there is none. Equal
// texts can sit under separate ids, such as OK under 10005 and 40202, so editing one leaves the
// other unchanged.
const platform::StringEntry kAnalysisStrings[] = {
    {IDS_ANALYSIS_DEVICE_NAME, "Analysis", nullptr},
    {IDS_LINEAR_SPECTRUM, "Linear Spectrum", nullptr},
    {IDS_POWER_SPECTRUM, "Power Spectrum", nullptr},
    {IDS_RMS_SPECTRUM, "RMS Spectrum", nullptr},
    {IDS_POWER_SPECTRUM_DENSITY, "Power Spectrum Density", nullptr},
    {IDS_WINDOW_RECTANGULAR, "Rectangular", nullptr},
    {IDS_WINDOW_HANNING, "Hanning", nullptr},
    {IDS_WINDOW_HAMMING, "Hamming", nullptr},
    // The setting dialogs.
    {10001, " Analytical Settings", " 解析設定"},
    {10002, "Add", "追加"},
    {10003, "Change Set", "設定変更"},
    {10004, "Output Debug File", "デバッグファイル出力"},
    {10005, "OK", "OK"},
    {10006, "Cancel", "キャンセル"},
    {10007, "Position", "位置"},
    {10008, "Thumbnail", "サムネイル"},
    {10009, "Spectrum type", "スペクトルタイプ"},
    {10010, "Averaging", "平均回数"},
    {10011, "Overlap", "オーバーラップ"},
    {10012, "Frame size", "フレームサイズ"},
    {10013, "Frame ends at the position", "位置で終了"},
    {10014, "Centred on the position", "位置を中心"},
    {10015, "Frame starts at the position", "位置から開始"},
    {10051, "Analysis CH", "解析CH"},
    {10052, "Analytical Kind", "解析種類"},
    {10053, "Comment", "コメント"},
    {10100, "Comment", "コメント"},
    {10101, "Device", "デバイス"},
    {10102, "Channel", "チャンネル"},
    {10103, "Spectrum type", "スペクトルタイプ"},
    {10104, "Window", "窓関数"},
    {10105, "DC cutoff", "DCカット"},
    {10106, "Display max", "表示上限"},
    {10107, "Display min", "表示下限"},
    {10108, "Color", "色"},
    {10109, "Apply", "適用"},
    {10110, "Undo", "元に戻す"},
    {40201, " Analytical Details Settings", " 解析詳細設定"},
    {40202, "OK", "OK"},
    {40203, "CANCEL", "キャンセル"},
};

} // namespace

void RegisterAnalysisStrings()
{
    static std::once_flag once;
    // Threads arriving during the first registration wait here until it finishes, so none goes on
    // to a lookup before the table is registered.
    std::call_once(once, [] {
        // The row count comes from the array itself, so an added row is registered without further
        // edits.
        platform::RegisterStrings(kAnalysisStringModule, kAnalysisStrings, std::size(kAnalysisStrings));
    });
}

std::string LoadAnalysisString(uint32_t id)
{
    RegisterAnalysisStrings();
    return platform::LoadString(kAnalysisStringModule, id);
}
