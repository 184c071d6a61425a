/*
 * Holds the library's texts in English and Japanese and hands them out by number.
 * RegisterCalcStrings gives the table to the platform's string store under the module name, and
 * CalcString makes sure of that before it looks a text up, so callers need no set-up call of their
 * own. Each row is a number, the English text and the Japanese one, with nullptr as the Japanese
 * text of pure expression formats such as 3510. The check results stand in two parallel blocks 50
 * apart: 3604 and 3654 are the same message, as are 3610 and 3660, there with the marks exchanged.
 */
#include "calc/CalcStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

// 3500s: channel kinds and their expressions; 3600s: check results with "."
// as decimal mark, 3650s: the same with ",".
const platform::StringEntry kCalcStrings[] = {
    {3501, "Calculation by using measurement data of individual channels", "各チャンネルの測定データによる演算"},
    {3502, "Power calculation", "べき乗演算"},
    {3503, "Square root", "平方根"},
    {3504, "Absolute value", "絶対値"},
    {3505, "Common logarithmic", "常用対数"},
    {3506, "Exponential", "指数"},
    {3507, "Root mean square", "実効値"},
    {3508, "Trigonometric function", "三角関数"},
    {3509, "Moving average", "移動平均"},
    {3510, "(%f * %s:CH%02d) + (%f * CH%02d) + %f", nullptr},
    {3511, "%f * (%s:CH%02d ^ %f) + %f", nullptr},
    {3512, "%f * v^%s:CH%02d + %f", nullptr},
    {3513, "|%s:CH%02d|", nullptr},
    {3514, "%f * log10(%s:CH%02d) + %f", nullptr},
    {3515, "%f * exp(%s:CH%02d) + %f", nullptr},
    {3516, "%f * %s:CH%02d / v^2 + %f", nullptr},
    {3517, "%f * sin(%s:CH%02d) + %f", nullptr},
    {3518, "%f * cos(%s:CH%02d) + %f", nullptr},
    {3519, "%f * tan(%s:CH%02d) + %f", nullptr},
    {3520, "%f * asin(%s:CH%02d) + %f", nullptr},
    {3521, "%f * acos(%s:CH%02d) + %f", nullptr},
    {3522, "%f * atan(%s:CH%02d) + %f", nullptr},
    {3523, "%s:CH%02d Moving average point=%d", "%s:CH%02d 移動平均点数=%d"},
    {3524, "Given input calculation", "任意入力演算"},
    {3525, "(%f * %s:CH%02d) - (%f * CH%02d) + %f", nullptr},
    {3526, "(%f * %s:CH%02d) * (%f * CH%02d) + %f", nullptr},
    {3527, "(%f * %s:CH%02d) / (%f * CH%02d) + %f", nullptr},
    {3528, "Registered to the operation list. ", "演算リストに登録しました。"},
    {3529, "Failed in registration to the operation list. ", "演算リストへの登録に失敗しました。"},
    {3590, "No.%d:%s", nullptr},
    {3591, "Device None", "デバイスなし"},
    {3600, "Syntax checking is finished in an orderly manner.", "構文チェックは正常に終了しました。"},
    {3601, "Unknown letter is included, or there is no \"(\"next to the function name.", "不明な文字が含まれているか、関数名の次に\"(\"がありません。"},
    {3602, "There is any operator but \"+\" or \"-\" in front of arithmetic expression.", "演算式の先頭に\"+\"、\"-\"以外の演算子があります。"},
    {3603, "There is \",\" or \".\" in front of arithmetic expression.", "演算式の先頭に\",\"または\".\"があります。"},
    {3604, "Four arithmetic operators are not allowed in serial order.", "四則演算子を続けて使用することはできません。"},
    {3605, " There is \",\" or \".\" next to four arithmetic operators.", "四則演算子の次に\",\"または\".\"があります。"},
    {3606, "The consistency between \"(\" and \")\" is not correct because  \")\"is ahead.", "\")\"が先にあるため、\"(\"と\")\"の対応が正しくありません。"},
    {3607, " The consistency between \"(\" and \")\" is not correct because there is no \")\".", "\")\"がないため、\"(\"と\")\"の対応が正しくありません。"},
    {3608, "Function and numeric value which include \".\", or two and more functions are continuous. Any one of four rules operators is needed between them.", "関数と\".\"を含む数値、または二つ以上の関数が連続しています。間に四則演算子が必要です。"},
    {3609, "There is incorrect character related \"(\"and \")\", such as \"(,\"  , \")1\"and so on.", "\"(,\"、\")1\"など、\"(\"と\")\"に関する文字が正しくありません。"},
    {3610, "There is incorrect character related \",\", such as \",,\", \",*\" and so on.", "\",,\"、\",*\"など、\",\"に関する文字が正しくありません。"},
    {3611, " There is incorrect character related \".\"such as \"..\", and so on.", "\"..\"など、\".\"に関する文字が正しくありません。"},
    {3612, "There is character other than numeric value before and after decimal point, or there is a decimal point ate the end of arithmetic expression.", "小数点の前後に数値以外の文字があるか、演算式の最後に小数点があります。"},
    {3613, "The use of \",\"contains some errors.", "\",\"の使い方に誤りがあります。"},
    {3614, "The function parameter contains some errors. The function parameter is only one.", "関数の引数に誤りがあります。引数は一つです。"},
    {3615, "The function parameters contain some errors. The function parameters are two.", "関数の引数に誤りがあります。引数は二つです。"},
    {3616, " The function parameters contain some errors. The function parameters are three.", "関数の引数に誤りがあります。引数は三つです。"},
    {3617, "Other errors", "その他のエラー"},
    {3618, "There are some errors in format of function parameter.", "関数の引数の書式に誤りがあります。"},
    {3619, " There are some errors in usage of \",\".", "\",\"の使い方に誤りがあります。"},
    {3620, "There is any operator at the end of arithmetic expression.", "演算式の最後に演算子があります。"},
    {3621, "There are two and more decimal points in numeric value.", "数値に小数点が二つ以上あります。"},
    {3650, "Syntax checking is finished in an orderly manner.", "構文チェックは正常に終了しました。"},
    {3651, "Unknown letter is included, or there is no \"(\"next to the function name.", "不明な文字が含まれているか、関数名の次に\"(\"がありません。"},
    {3652, "There is any operator but \"+\" or \"-\" in front of arithmetic expression.", "演算式の先頭に\"+\"、\"-\"以外の演算子があります。"},
    {3653, "There is \";\" or \",\" in front of arithmetic expression.", "演算式の先頭に\";\"または\",\"があります。"},
    {3654, "Four arithmetic operators are not allowed in serial order.", "四則演算子を続けて使用することはできません。"},
    {3655, " There is \";\" or \",\" next to four arithmetic operators.", "四則演算子の次に\";\"または\",\"があります。"},
    {3656, "The consistency between \"(\" and \")\" is not correct because  \")\"is ahead.", "\")\"が先にあるため、\"(\"と\")\"の対応が正しくありません。"},
    {3657, " The consistency between \"(\" and \")\" is not correct because there is no \")\".", "\")\"がないため、\"(\"と\")\"の対応が正しくありません。"},
    {3658, "Function and numeric value which include \",\", or two and more functions are continuous. Any one of four rules operators is needed between them.", "関数と\",\"を含む数値、または二つ以上の関数が連続しています。間に四則演算子が必要です。"},
    {3659, "There is incorrect character related \"(\"and \")\", such as \"(;\"  , \")1\"and so on.", "\"(;\"、\")1\"など、\"(\"と\")\"に関する文字が正しくありません。"},
    {3660, "There is incorrect character related \";\", such as \";;\", \";*\" and so on.", "\";;\"、\";*\"など、\";\"に関する文字が正しくありません。"},
    {3661, " There is incorrect character related \",\"such as \",,\", and so on.", "\",,\"など、\",\"に関する文字が正しくありません。"},
    {3662, "There is character other than numeric value before and after decimal point, or there is a decimal point ate the end of arithmetic expression.", "小数点の前後に数値以外の文字があるか、演算式の最後に小数点があります。"},
    {3663, "The use of \";\"contains some errors.", "\";\"の使い方に誤りがあります。"},
    {3664, "The function parameter contains some errors. The function parameter is only one.", "関数の引数に誤りがあります。引数は一つです。"},
    {3665, "The function parameters contain some errors. The function parameters are two.", "関数の引数に誤りがあります。引数は二つです。"},
    {3666, " The function parameters contain some errors. The function parameters are three.", "関数の引数に誤りがあります。引数は三つです。"},
    {3667, "Other errors", "その他のエラー"},
    {3668, "There are some errors in format of function parameter.", "関数の引数の書式に誤りがあります。"},
    {3669, " There are some errors in usage of \";\".", "\";\"の使い方に誤りがあります。"},
    {3670, "There is any operator at the end of arithmetic expression.", "演算式の最後に演算子があります。"},
    {3671, "There are two and more decimal points in numeric value.", "数値に小数点が二つ以上あります。"},
    // 3700s: the texts of the setting dialogs.
    {3700, "Calculation Settings", "演算設定"},
    {3701, "Calculation type", "演算タイプ"},
    {3702, "Channel", "チャンネル"},
    {3703, "Type", "タイプ"},
    {3704, "Expression", "演算式"},
    {3705, "Add", "追加"},
    {3706, "Change Set", "設定変更"},
    {3707, "Registered expression", "登録演算式"},
    {3708, "OK", "OK"},
    {3709, "Cancel", "キャンセル"},
    {3710, "Calculation List", "演算リスト"},
    {3711, "No.", "No."},
    {3712, "Comment", "コメント"},
    {3713, "Calculation", "演算"},
    {3714, "Select", "選択"},
    {3715, "Remove", "削除"},
    {3716, "Unit", "単位"},
    {3717, "Device", "デバイス"},
    {3718, "Color", "色"},
    {3719, "Decimal places", "小数点"},
    {3720, "Scale max", "スケール上限"},
    {3721, "Scale min", "スケール下限"},
    {3722, "Apply", "適用"},
    {3723, "Undo", "元に戻す"},
    {3724, "Register", "登録"},
    {3725, "Formula", "演算式"},
    {3726, "Points", "点数"},
    {3727, "Exponent", "指数"},
    {3728, "Constant", "定数"},
    {3729, "Function", "関数"},
    {3730, "Channel settings", "チャンネル設定"},
    {3731, "The operator \"divided by\" needs a B other than 0.", "除算ではBに0以外を指定してください。"},
    {3733, "The calculation list could not be written to the INI file.", "演算リストをINIファイルに書き込めませんでした。"},
    {3734, "(at character %d of the formula)", "（演算式の%d文字目）"},
    {3732, "The number of points must be between 1 and 1000.", "点数は1～1000の範囲で指定してください。"},
};

} // namespace

// Passes on the address of the table and its row count. The table has static storage, so that
// address holds until the process ends. When rows are edited, the conversions of a format must
// keep their kind and order in both languages: 3523 takes a text and two integers in English and
// in Japanese alike, and one set of arguments has to serve both. A check message changed in the
// 3600s needs the same change in the 3650s, with "." written as "," and "," as ";".
void RegisterCalcStrings()
{
    // Static, so that every call meets the same flag; a plain local would be new each time and the
    // table would be registered again and again. The flag is constant-initialised, so it is ready
    // even for a call made while other static objects are still being set up.
    static std::once_flag once;
    // Threads that arrive during the first registration wait here until it is complete, so none
    // goes on to a lookup too early. If the registration throws, the flag stays unset and the next
    // call tries again. std::size takes the row count from the table itself, so a row added above
    // is included without a number to update.
    std::call_once(once, [] { platform::RegisterStrings(kCalcStringModule, kCalcStrings, std::size(kCalcStrings)); });
}

// The text comes back as a string of the caller's own, in the language current at the time of the
// call; one fetched earlier does not follow a later change of language. Callers also compute
// numbers: the settings dialog asks for 3501 + kind, so kind 6 gives 3507, "Root mean square", and
// kind 9 is sent to 3524 instead. Moving or renumbering the rows 3501 to 3509 would therefore put
// wrong titles on the kinds.
std::string CalcString(uint32_t id)
{
    // Must come before the lookup, since this may be the first use of the table in the process.
    // Later calls only find the flag set, so doing it on every lookup costs little.
    RegisterCalcStrings();
    // Uses the same module constant as the registration; the two have to agree for the number to
    // be looked up in this table.
    return platform::LoadString(kCalcStringModule, id);
}
