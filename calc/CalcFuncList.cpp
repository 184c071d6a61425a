/*
 * Keeps registered formula channels as numbered lines of an INI section and converts records to
 * such lines and back. Reading loads the lines in number order and holds each raw line beside its
 * parsed record. Entries are then removed in memory only, and reach the file through a rewrite
 * that numbers them afresh from 1. Registering works directly on the file, so a list read earlier
 * does not show the new line until it is read again.
 */
#include "calc/CalcFuncList.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <climits>

#include "framework/Texts.h"
#include "platform/core/Profile.h"

namespace {

// The text 5" pipe becomes "5"" pipe", so a quote or comma inside it does not end the item.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"'; // read back as one quote
    }
    return out + "\"";
}

// Outer spaces are dropped because FormatLine puts one after each comma. The rest must be a number
// to its last character: "1.5" passes, "1.5x" and an empty item are refused.
bool ParseDoubleItem(const char* text, double& value)
{
    std::string_view t(text);
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool ParseIntItem(const char* text, long long& value)
{
    std::string_view t(text);
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// The number of a "Function<n>" key; 0 for another key.
long KeyNumber(std::string_view key)
{
    const std::string_view prefix = CCalcFuncList::kKeyPrefix;
    if (key.size() <= prefix.size())
        return 0;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return 0;
    // "FunctionNum" passes the prefix test too, but "Num" is no number, so it gives 0, as do
    // "Function0" and a number too large for long.
    long n = 0;
    const char* first = key.data() + prefix.size();
    const auto r = std::from_chars(first, key.data() + key.size(), n);
    return r.ec == std::errc() && r.ptr == key.data() + key.size() && n > 0 ? n : 0;
}

std::string KeyOf(long n) { return CCalcFuncList::kKeyPrefix + std::to_string(n); }

} // namespace

CCalcFuncList::CCalcFuncList(std::string iniPath) : m_ini(std::move(iniPath)) {}

std::vector<long> CCalcFuncList::PresentNumbers() const
{
    // The keys present are walked rather than the count: a count that says a
    // million asks for nothing the file does not hold.
    std::vector<long> numbers;
    for (const std::string& key : platform::ProfileKeys(kSection, m_ini))
        if (const long n = KeyNumber(key))
            numbers.push_back(n);
    // Read stops at the first number above the count, so the order must be ascending. "Function1"
    // and "Function01" both give 1, which is kept once.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

void CCalcFuncList::Read()
{
    m_entries.clear();
    const long count = platform::ProfileGetInt(kSection, kCountKey, 0, m_ini);
    for (const long n : PresentNumbers()) {
        if (n > count)
            break;
        Entry entry;
        entry.line = platform::ProfileGetString(kSection, KeyOf(n), "", m_ini);
        if (entry.line.size() > kMaxLine)
            entry.line.resize(kMaxLine);
        entry.usable = ParseLine(entry.line, entry.inf);
        m_entries.push_back(std::move(entry));
    }
}

std::vector<int> CCalcFuncList::Usable() const
{
    std::vector<int> out;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].usable)
            out.push_back(int(i));
    return out;
}

bool CCalcFuncList::Remove(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return false;
    // Later entries move down one place, so positions taken from Usable before this call no longer
    // hold.
    m_entries.erase(m_entries.begin() + index);
    return true;
}

bool CCalcFuncList::Rewrite()
{
    const std::vector<long> before = PresentNumbers();
    long n = 0;
    for (const Entry& entry : m_entries)
        if (!platform::ProfileWriteString(kSection, KeyOf(++n), entry.line, m_ini))
            return false;
    for (const long old : before)
        if (old > n && !platform::ProfileWriteString(kSection, KeyOf(old), std::nullopt, m_ini))
            return false;
    return platform::ProfileWriteInt(kSection, kCountKey, int32_t(n), m_ini);
}

bool CCalcFuncList::Register(const CALC_INF& inf, const std::string& iniPath)
{
    if (inf.GetType() != CALC_TYPE_FORMULA)
        return false;
    const long count = std::max<long>(platform::ProfileGetInt(kSection, kCountKey, 0, iniPath), 0);
    if (count >= INT32_MAX)
        return false;
    // The line goes before the count: if the count cannot be written, Read still stops at the old
    // one and ignores the extra line.
    return platform::ProfileWriteString(kSection, KeyOf(count + 1), FormatLine(inf), iniPath) &&
           platform::ProfileWriteInt(kSection, kCountKey, int32_t(count + 1), iniPath);
}

std::string CCalcFuncList::FormatLine(const CALC_INF& inf)
{
    return std::to_string(inf.GetType()) + ", " + Quoted(inf.GetComment()) + ", " + Quoted(inf.GetUnit()) + ", " +
           Quoted(inf.GetFormula()) + ", " + DoubleToStr(inf.GetScaleMax(), "%f") + ", " +
           DoubleToStr(inf.GetScaleMin(), "%f") + ", " + std::to_string(int32_t(inf.GetColour()));
}

bool CCalcFuncList::ParseLine(std::string_view line, CALC_INF& inf)
{
    const std::string text(line.substr(0, kMaxLine));
    // A line has at most kMaxLine bytes, so even one item filling all of it fits with its
    // terminator.
    char items[7][kMaxLine + 1];
    const char* p = text.c_str();
    for (auto& item : items)
        p = CsvGetItem2(p, item, int(sizeof item));
    long long kind = 0, colour = 0;
    double max = 0.0, min = 0.0;
    // FormatLine writes the colour as a signed number, 0xFF000000 as -16777216. Both signed and
    // unsigned spellings are accepted, and the cast to uint32_t below restores the same bits.
    if (!ParseIntItem(items[0], kind) || kind != CALC_TYPE_FORMULA || !ParseDoubleItem(items[4], max) ||
        !ParseDoubleItem(items[5], min) || !ParseIntItem(items[6], colour) || colour < INT32_MIN ||
        colour > UINT32_MAX)
        return false;
    // The record is built aside, so inf stays untouched when the line is refused. Fields the line
    // does not carry get fixed values.
    CALC_INF out;
    out.SetType(CALC_TYPE_FORMULA);
    out.SetDeviceIndex(0);
    out.SetChannel(1);
    out.SetUnitCode(-1);
    out.SetSubType(0);
    out.SetFormula(items[3]);
    out.SetComment(items[1]);
    out.SetUnit(items[2]);
    out.SetScaleMax(max);
    out.SetScaleMin(min);
    out.SetColour(uint32_t(colour));
    inf = out;
    return true;
}
