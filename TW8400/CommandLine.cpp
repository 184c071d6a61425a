/*
 * Builds instrument commands as a list of texts and reads numbers back from answer fields. The
 * constructor puts the mnemonic first; Int, Real and Text each append one parameter and return the
 * line, so calls can be chained. Bad input does not stop the chain but clears m_valid, which
 * nothing here sets again, so one IsValid check at the end is enough.
 */
#include "TW8400/CommandLine.h"

#include <charconv>
#include <cmath>

#include "platform/core/Text.h"

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 17)
        return {};
    char text[400]; // DBL_MAX in fixed notation with 17 decimals fits
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return {};
    return std::string(text, r.ptr);
}

CCommandLine::CCommandLine(std::string_view mnemonic)
{
    m_texts.emplace_back(mnemonic);
}

CCommandLine& CCommandLine::Int(int64_t value)
{
    m_texts.push_back(std::to_string(value));
    return *this;
}

CCommandLine& CCommandLine::Real(double value, int decimals)
{
    std::string text = FormatFixed(value, decimals);
    // A written number has at least one digit, so an empty text can only mean failure.
    if (text.empty())
        m_valid = false;
    m_texts.push_back(std::move(text));
    return *this;
}

CCommandLine& CCommandLine::Text(std::string_view utf8, size_t maxBytes)
{
    // The checks run on the converted bytes: the second byte of a CP932 character is 0x40 or
    // higher and not 0x7F, so it is never taken for a comma or control character.
    std::string bytes = platform::Utf8ToCp932(utf8);
    // A line end would cut the command short and a comma would shift every
    // parameter after it; neither can be sent faithfully.
    for (unsigned char c : bytes)
        if (c < 0x20 || c == ',' || c == 0x7F)
            m_valid = false;
    if (maxBytes && bytes.size() > maxBytes)
        m_valid = false;
    m_texts.push_back(std::move(bytes));
    return *this;
}

namespace {

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // from_chars takes no leading plus: "+12" becomes "12", while "+-5" keeps its plus and is
    // refused.
    if (!s.empty() && s.front() == '+' && s.size() > 1 && s[1] != '-')
        s.remove_prefix(1);
    return s;
}

template <typename T>
bool ParseWhole(std::string_view field, T& out)
{
    const std::string_view s = TrimBlanks(field);
    T v{};
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Reading must reach the end, so "12a" fails, as does a number too large for T; out then keeps
    // its old value.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    out = v;
    return true;
}

} // namespace

bool ParseIntField(std::string_view field, int32_t& out) { return ParseWhole(field, out); }
bool ParseInt64Field(std::string_view field, int64_t& out) { return ParseWhole(field, out); }

bool ParseRealField(std::string_view field, double& out)
{
    const std::string_view s = TrimBlanks(field);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan", hence the finite test.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
