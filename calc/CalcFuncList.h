#pragma once
// CCalcFuncList: the registered expressions, formula channels a user kept in
// the INI file (section "Calculate", "FunctionNum" and "Function1" ...) to
// reuse in any project. Lines are kept whole as read, so that a line this
// program cannot use (another kind, a damaged one) survives a rewrite.

#include <string>
#include <string_view>
#include <vector>

#include "calc/CalcInf.h"

class CCalcFuncList {
public:
    static constexpr const char* kSection = "Calculate";
    static constexpr const char* kCountKey = "FunctionNum";
    static constexpr const char* kKeyPrefix = "Function";
    // Longest line read, in bytes.
    static constexpr size_t kMaxLine = 511;

    struct Entry {
        std::string line;
        bool usable = false; // a formula record that could be read
        CALC_INF inf;
    };

    explicit CCalcFuncList(std::string iniPath);

    // The lines numbered 1 to "FunctionNum" that exist, in number order.
    void Read();
    const std::vector<Entry>& Entries() const { return m_entries; }
    // The positions of the usable entries, in order.
    std::vector<int> Usable() const;
    // Removes entry index (a position in Entries); false outside.
    bool Remove(int index);
    // Writes the entries under the numbers 1 to k, deletes the numbers after
    // them and sets the count to k. False when the file could not be written.
    bool Rewrite();

    // Appends a formula record under the next number; false for another kind
    // or when the file could not be written.
    static bool Register(const CALC_INF& inf, const std::string& iniPath);
    // The line of a record: kind, comment, unit, formula, scale maximum and
    // minimum, colour. Texts are quoted with their quotes doubled; numbers
    // use '.'.
    static std::string FormatLine(const CALC_INF& inf);
    // A formula record from a line; false for another kind or a line that
    // does not hold the seven items.
    static bool ParseLine(std::string_view line, CALC_INF& inf);

private:
    // The numbers of the "Function<n>" keys present, ascending.
    std::vector<long> PresentNumbers() const;

    std::string m_ini;
    std::vector<Entry> m_entries;
};
