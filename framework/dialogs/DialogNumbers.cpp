/*
 * Converts between doubles and the text users see, with the locale's decimal mark on output.
 * ParseWholeNumber rejects doubtful text; ParseLeadingNumber takes what it can and falls back to
 * 0.
 */
#include "framework/dialogs/DialogNumbers.h"

#include <cmath>

#include "framework/Texts.h"

std::string FormatDialogNumber(double value, const char* format)
{
    std::string text = DoubleToStr(value, format);
    const char mark = char(GetDecimalPointCode());
    // With a comma as mark, 1.5 in "%.2f" becomes "1.50" and then "1,50".
    if (mark != '.')
        for (char& c : text)
            if (c == '.')
                c = mark;
    return text;
}

bool ParseWholeNumber(std::string_view text, double& value)
{
    const std::string s(text);
    char* end = nullptr;
    const double v = StrToDouble(s.c_str(), &end);
    // No character consumed means no number, which also covers empty text.
    if (!end || end == s.c_str())
        return false;
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t')
            return false;
    // Infinity and NaN are refused; value is written only on success, so a caller's default
    // survives a failure.
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

double ParseLeadingNumber(std::string_view text)
{
    // "12 kg" gives 12 here, though ParseWholeNumber refuses it.
    const std::string s(text);
    const double v = StrToDouble(s.c_str());
    return std::isfinite(v) ? v : 0.0;
}
