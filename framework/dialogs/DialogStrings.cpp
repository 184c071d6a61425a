/*
 * Keeps the dialogs' texts in one table, in English and Japanese, and hands them out by number.
 * The first DlgString call registers the table with the platform's string store under the module
 * kGaugeworksModule; from then on each call is only a lookup there. The table itself is not
 * searched in this code, and the choice of language is left to platform::LoadString. Since
 * registration happens on demand, a dialog can ask for its captions at any point without a set-up
 * step.
 */
#include "framework/dialogs/DialogStrings.h"

#include <iterator>
#include <mutex>

#include "framework/GaugeworksStrings.h"
#include "platform/core/Strings.h"

namespace {

// Each row holds the number, the English text and the Japanese text; a null third field means the
// row has no Japanese text. Where a text is a printf format, both languages must keep the same
// conversions in the same order, because one argument list serves both: "CH%d:%s" takes a number
// and then a string. Parity and stop bits rows are numbered from a base, so their order is part of
// their meaning: IDS_PARITY_FIRST + 2 is 5334, "even". The 1024 in the IDS_COPY_TOO_MANY text
// repeats CCopyDevSetDlg::kMaxDevices and has to change with it.
const platform::StringEntry kDialogStrings[] = {
    {IDS_OUTPUT_MAX, "OutputMax.", "出力最大"},
    {IDS_OUTPUT_MIN, "OutputMin.", "出力最小"},
    {IDS_CHANNEL_LABEL, "CH%d:%s", "CH%d:%s"},
    {IDS_VALUE_FORMAT, "%12.4f", "%12.4f"},
    {IDS_TIME_SYNC_CONFIRM, "Copied, in the view of Destination recorder and internal clock synchronization to a PC.",
     nullptr},
    {IDS_PROGRESS_OPEN_TITLE, "Open file", "ファイルを開く"},
    {IDS_PROGRESS_OPEN_TEXT, "Now, file is being opened.", "ファイルを開いています。"},
    {IDS_PROGRESS_SAVE_TITLE, "Save file", "ファイル保存"},
    {IDS_PROGRESS_SAVE_TEXT, "Now, file is being saved.", "ファイルを保存しています。"},
    {IDS_FULL_SCALE_AREA, "Full-scale Area", "フルスケール範囲"},
    {IDS_UNIT, "Unit", "単位"},
    {IDS_INOUT_FORMAT, "%12.4f", "%12.4f"},
    {IDS_CURRENT_INPUT_VALUE, "Current input value", "現在の入力値"},
    {IDS_CURRENT_OUTPUT_VALUE, "Current output value", "現在の出力値"},
    {IDS_PARITY_FIRST + 0, "none", "なし"},
    {IDS_PARITY_FIRST + 1, "odd", "奇数"},
    {IDS_PARITY_FIRST + 2, "even", "偶数"},
    {IDS_PARITY_FIRST + 3, "mark", "マーク"},
    {IDS_PARITY_FIRST + 4, "space", "空白"},
    {IDS_STOP_BITS_FIRST + 0, "1", "1"},
    {IDS_STOP_BITS_FIRST + 1, "1.5", "1.5"},
    {IDS_STOP_BITS_FIRST + 2, "2", "2"},
    {IDS_FLOW_HARDWARE, "Hardware", "ハードウェア"},
    {IDS_COPY_NO_SOURCE, "The device in the copy origin has not been selected.", nullptr},
    {IDS_COPY_NO_DESTINATIONS, "There is no device at the copy destination.", nullptr},
    {IDS_COPY_NONE_SELECTED, "The device at the copy destination has not been selected.", nullptr},
    {IDS_COPY_TOO_MANY,
     "There are a lot of device at the copy destination. (The number at the copy destination is up to 1024. )", nullptr},
    {IDS_COPY_FAILED, "All setting error", nullptr},
    {IDS_TIME_SYNC_FAILED, "Time failed to match", nullptr},
    {IDS_TIME_SYNC_DONE, "Time to complete the match.", nullptr},
    {IDS_ENV_TAB_SYSTEM, "System", "システム"},
    {IDS_ENV_TAB_DRAW, "Draw", "描画"},
    {IDS_NO_RECORDER_SELECTED, "The recorder has not been selected.", "レコーダが選択されていません"},
    {IDS_SELECT_WORK_FOLDER, "Select work folder.", "作業フォルダ選択"},
    {IDS_REVISION_UNIT_S, "s", "s"},
    {IDS_REVISION_UNIT_MS, "ms", "ms"},
    {IDS_REVISION_UNIT_US, "us", "us"},
    {IDS_REVISION_UNIT_POINTS, "Points", "ポイント"},
    {IDS_ENV_TAB_PRINT, "Print", "印刷"},

    {IDS_DLG_OK, "OK", "OK"},
    {IDS_DLG_CANCEL, "Cancel", "キャンセル"},
    {IDS_DLG_APPLY, "Apply", "適用"},
    {IDS_DLG_CLOSE, "Close", "閉じる"},
    {IDS_PROGRESS_CAPTION, "Logging", "ログ取得中"},
    {IDS_PROGRESS_STOP, "Stop", "中止"},
    {IDS_CONNECT_CAPTION, "Device Connect", "機器接続"},
    {IDS_CONNECT_DEVICE, "Device", "機器"},
    {IDS_CONNECT_BUTTON, "Connect", "接続"},
    {IDS_ACCESS_POINT, "Access point", "接続先"},
    {IDS_IP_ADDRESS, "IP Address", "IPアドレス"},
    {IDS_ACCESS_HISTORY, "Access History", "接続履歴"},
    {IDS_COM_PORT, "COM PORT", "COMポート"},
    {IDS_LINE_SPEED, "Line speed", "ボーレート"},
    {IDS_DATA_BITS, "Data bits", "データ"},
    {IDS_PARITY, "Parity", "パリティ"},
    {IDS_STOP_BITS, "Stop bits", "ストップ"},
    {IDS_FLOW_CONTROL, "Flow control", "フロー"},
    {IDS_DEVICE_NUMBER, "Device number", "機器番号"},
    {IDS_NO_CONNECT_PAGE, "This recorder has no connection settings: it cannot be connected from here.",
     "このレコーダには接続設定がないため、ここから接続できません。"},
    {IDS_BAD_IP_ADDRESS, "\"%s\" is not an IP address. Enter four numbers 0 to 255 separated by dots.",
     "\"%s\" はIPアドレスではありません。0 から 255 までの4つの数をピリオドで区切って入力してください。"},
    {IDS_COPY_CAPTION, "Copy setting", "設定コピー"},
    {IDS_COPY_BUTTON, "Copy", "コピー"},
    {IDS_COPY_SOURCE, "Source device", "コピー元"},
    {IDS_COPY_DESTINATION, "Destination device", "コピー先"},
    {IDS_COPY_MEASURE, "Measure setting", "測定設定"},
    {IDS_COPY_AMPLIFIER, "Amplifier setting", "アンプ設定"},
    {IDS_COPY_TRIGGER, "Trigger setting", "トリガ設定"},
    {IDS_COPY_SYSTEM, "System setting", "システム設定"},
    {IDS_COPY_ADJUST_TIME, "Adjust Time", "時刻合わせ"},
    {IDS_COPY_CHANNEL, "Channel", "チャネル"},
    {IDS_ENV_CAPTION, "Customize", "カスタマイズ"},
    {IDS_ENV_THICKNESS, "Thickness of line:", "線の太さ："},
    {IDS_ENV_FONT, "Font:", "フォント名(F):"},
    {IDS_ENV_FONT_STYLE, "Font style:", "スタイル(Y):"},
    {IDS_ENV_FONT_SIZE, "Font size:", "サイズ(S):"},
    {IDS_ENV_WORK_AREA, "Working area:", "作業領域："},
    {IDS_ENV_REFERENCE, "Ref...", "参照..."},
    {IDS_ENV_SAVE_TO_DEVICE, "The content of preservation is reflected in the device.", "保存内容を装置に反映する"},
    {IDS_ENV_PRINT_OUTLINE, "Display of outline(Default OFF)", "外枠表示(デフォルトOFF)"},
    {IDS_ENV_PRINT_FIT, "The graph is matched to the form size(Default OFF)", "用紙サイズに合わせる(デフォルトOFF)"},
    {IDS_ENV_PRINT_THUMBNAIL, "Display of thumbnail", "サムネイル表示"},
    {IDS_ENV_PRINT_HEADER, "Display of header", "ヘッダー表示"},
    {IDS_ENV_MARKING_COLOR, "Marking color:", "マーキング色："},
    {IDS_DEVICE_COMMENT, "Device comment", "機器コメント"},
    {IDS_SIGNAL_NAME, "Signal name", "信号名"},
    {IDS_PHYS_CONVERSION, "Physical conversion", "物理量変換"},
    {IDS_LINE_COLOR, "Line Color", "線の色"},
    {IDS_DECIMAL_POINT, "Decimal Point", "小数点"},
    {IDS_DISPLAY_RANGE, "Max/Min of display area", "表示範囲の最大/最小"},
    {IDS_MAX, "Max", "最大"},
    {IDS_MIN, "Min", "最小"},
    {IDS_USE_PHYS_CONVERSION, "Use physical conversion", "物理量変換を使う"},
    {IDS_CURRENT_STATUS, "Current status:", "現在の状態："},
    {IDS_PHYS_CONVERSION_OFF, "Physical conversion OFF", "物理量変換OFF"},
    {IDS_INSTANT_VALUE, "Instantaneous value", "瞬時値"},
    {IDS_INPUT_VALUE, "Input value", "入力値"},
    {IDS_OUTPUT_VALUE, "Output value", "出力値"},
    {IDS_MAX_DOT, "Max.", "最大"},
    {IDS_MIN_DOT, "Min.", "最小"},
    {IDS_CLEAR, "Clear", "クリア"},
    {IDS_CONV_TWO_POINTS, "Two points", "2点指定"},
    {IDS_CONV_GRADIENT_OFFSET, "Gradient and offset", "傾きとオフセット"},
    {IDS_GRADIENT, "Gradient", "傾き"},
    {IDS_OFFSET, "Offset", "オフセット"},
    {IDS_INPUT, "Input", "入力"},
    {IDS_OUTPUT, "Output", "出力"},
    {IDS_REVISION_VALUE, "Revision Value", "補正値"},
    {IDS_REVISION_APPLY, "Revise Apply", "補正実行"},
    {IDS_TIME_REVISION, "Time revision", "時間軸補正"},
};

} // namespace

// May be called repeatedly and from several threads. A caller that arrives while another is
// registering waits for it to finish, so the texts are registered whenever this returns normally.
void RegisterDialogStrings()
{
    static std::once_flag once;
    // If the registration throws, call_once does not count it as done and the next call tries
    // again.
    std::call_once(once, [] {
        // The count comes from the array itself, so a new row needs no other change here. The rows
        // and their literals have static lifetime, so pointers to them stay valid for the whole
        // run, whether or not the store copies them.
        platform::RegisterStrings(kGaugeworksModule, kDialogStrings, std::size(kDialogStrings));
    });
}

// The returned string belongs to the caller. It is looked up anew on each call, so nothing here
// holds on to a text from an earlier language.
std::string DlgString(uint32_t id)
{
    // Must come before the lookup, or the first caption asked for could be missing. Code that
    // calls platform::LoadString for this module directly has to make sure the registration has
    // run.
    RegisterDialogStrings();
    return platform::LoadString(kGaugeworksModule, id);
}
