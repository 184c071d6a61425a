/*
 * Turns the text of dialog fields into numbers and numbers into display text. Reading comes in two
 * degrees: the Leading functions take the number a text starts with and fall back to 0, while
 * ParseTypedNumber refuses a text that is not a number as a whole. They all end in from_chars,
 * which knows no locale, so the user's marks are translated or stripped first. The marks are
 * looked up on each call and therefore follow a later change of locale.
 */
#include "TW8400/dialogs/DialogTexts.h"

#include <QComboBox>
#include <QLineEdit>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/ui/Dialog.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

} // namespace

char LocaleDecimalChar()
{
    // The mark printf writes is the one the user must type: both follow
    // LC_NUMERIC (a monetary mark may be empty or differ).
    const std::lconv* lc = std::localeconv();
    return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

// In the C locale negative_sign is an empty string, which is why the fallback to '-' is needed.
char LocaleMinusChar()
{
    const std::lconv* lc = std::localeconv();
    return lc && lc->negative_sign && lc->negative_sign[0] ? lc->negative_sign[0] : '-';
}

bool ParseTypedNumber(std::string_view text, double& value)
{
    text = SkipBlanks(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    const char mark = LocaleDecimalChar();
    const char minus = LocaleMinusChar();
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A leading plus is dropped because from_chars does not accept one. Later signs are let
        // through for exponents such as 1e-3; in 1-2 the sign passes here but stops from_chars
        // early.
        if (c == mark || c == '.')
            plain += '.';
        else if (i == 0 && (c == minus || c == '-'))
            plain += '-';
        else if (i == 0 && c == '+')
            continue;
        else if ((c >= '0' && c <= '9') || c == 'e' || c == 'E' || ((c == '-' || c == '+') && i > 0))
            plain += c;
        else
            return false;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (plain.empty() || ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// "12abc" gives 12 and "abc" gives 0. The sign is taken off first and the digits are read
// unsigned, so a second sign, as in "--5", counts as no number.
int64_t LeadingInteger(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-' || text.front() == LocaleMinusChar())) {
        negative = text.front() != '+';
        text.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    // On overflow end still moves past the digits, so only a text without a leading digit takes
    // the return of 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (end == text.data())
        return 0;
    // Too many digits: the nearest value a 64-bit count holds.
    constexpr uint64_t kMost = uint64_t(std::numeric_limits<int64_t>::max());
    // The negative range reaches one further: 9223372036854775808 fits with a minus and is cut to
    // 9223372036854775807 without one.
    if (ec == std::errc::result_out_of_range || magnitude > kMost + (negative ? 1 : 0))
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    // Negated while still unsigned, since the largest negative magnitude has no positive signed
    // counterpart.
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

double LeadingDouble(std::string_view text)
{
    text = SkipBlanks(text);
    // The user's marks become the ones from_chars reads.
    std::string plain;
    const char mark = LocaleDecimalChar();
    const char minus = LocaleMinusChar();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == mark)
            c = '.';
        else if (i == 0 && c == minus)
            c = '-';
        plain += c;
    }
    std::string_view s = plain;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    // The fixed format reads no exponent: "2e3" gives 2 here but 2000 in ParseTypedNumber.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // from_chars also reads words such as inf and nan; these become 0.
    if (end == s.data() || !std::isfinite(v))
        return 0;
    if (ec == std::errc::result_out_of_range)
        return 0;
    return v;
}

int GetWindowInt(const platform::Dialog& dialog, int id)
{
    const int64_t v = LeadingInteger(dialog.GetText(id));
    // Held to the range of int before the cast: 3000000000 gives 2147483647.
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

double GetWindowDouble(const platform::Dialog& dialog, int id) { return LeadingDouble(dialog.GetText(id)); }

void SetWindowInt(platform::Dialog& dialog, int id, int value) { dialog.SetText(id, std::to_string(value)); }

int64_t TicksOfSeconds(double seconds, int perSecond)
{
    const double ticks = seconds * perSecond;
    if (!std::isfinite(ticks))
        return 0;
    // Just below the largest 64-bit value, because casting a double beyond that range is
    // undefined.
    constexpr double kLimit = 9.0e18;
    if (ticks >= kLimit)
        return int64_t(kLimit);
    if (ticks <= -kLimit)
        return -int64_t(kLimit);
    // The nudge away from zero lifts 28.999999999999996 to 29, while a real fraction such as 29.5
    // is still cut to 29.
    return int64_t(ticks + (ticks >= 0 ? 1e-6 : -1e-6));
}

void FormatDuration(int64_t hundredths, std::string& out)
{
    if (hundredths == 0) {
        out += "--'--:--:--.--";
        return;
    }
    // 24 hours of 360000 hundredths. A count of 9000000 is one day with 360000 left over, written
    // 1'01:00:00.00.
    constexpr int64_t kDay = 8640000;
    const int64_t days = hundredths >= 0 ? hundredths / kDay : 0;
    const int64_t r = hundredths - days * kDay;
    char text[64];
    std::snprintf(text, sizeof text, "%lld'%02lld:%02lld:%02lld.%02lld", static_cast<long long>(days),
                  static_cast<long long>(r / 360000), static_cast<long long>((r % 360000) / 6000),
                  static_cast<long long>((r % 6000) / 100), static_cast<long long>(r % 100));
    out += text;
}

// Units are powers of 1024 and are chosen before rounding: 1023 stays 1023B, 1536 is 1.50kB, and
// 1048575 shows as 1024.00kB.
std::string FormatByteSize(int64_t bytes)
{
    char text[32];
    if (bytes >= 1073741824)
        std::snprintf(text, sizeof text, "%.2fGB", double(bytes) / 1073741824.0);
    else if (bytes >= 1048576)
        std::snprintf(text, sizeof text, "%.2fMB", double(bytes) / 1048576.0);
    else if (bytes >= 1024)
        std::snprintf(text, sizeof text, "%.2fkB", double(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%lldB", static_cast<long long>(bytes));
    return text;
}

std::string FormatThousands(int64_t value, int minWidth)
{
    const bool negative = value < 0;
    // The magnitude of the most negative value does not fit a signed count.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come form full groups of three: in 1234567
        // before the 2 and the 5. The test on i keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    // The sign goes in before the padding, so blanks stay outside it: -1234 at width 8 is two
    // blanks and -1,234. A longer text is not cut.
    if (negative)
        out.insert(out.begin(), '-');
    if (minWidth > 0 && out.size() < size_t(minWidth))
        out.insert(out.begin(), size_t(minWidth) - out.size(), ' ');
    return out;
}

void LimitText(platform::Dialog& dialog, int id, int chars)
{
    QWidget* w = dialog.Control(id);
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    // A combo that is not editable has no line edit, and the call then does nothing.
    if (!edit)
        if (auto* combo = qobject_cast<QComboBox*>(w))
            edit = combo->lineEdit();
    // 32767 is the default limit of QLineEdit, so zero or less lifts the restriction.
    if (edit)
        edit->setMaxLength(chars > 0 ? chars : 32767);
}
