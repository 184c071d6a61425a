#pragma once
// One instrument command line under construction: the mnemonic, then its
// parameters, each written the instrument's way ('.' as decimal mark whatever
// the locale, texts in CP932). A parameter that cannot be written faithfully
// (a real that is not finite, a text holding a line end or a separator, or one
// longer than its field) spoils the line: the command is then not sent at all.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCommandLine {
public:
    explicit CCommandLine(std::string_view mnemonic);

    CCommandLine& Int(int64_t value);
    // Fixed notation with the given number of decimals ("%f" is 6).
    CCommandLine& Real(double value, int decimals = 6);
    // A UTF-8 text sent as CP932; maxBytes limits the CP932 bytes (0: no limit).
    CCommandLine& Text(std::string_view utf8, size_t maxBytes = 0);

    bool IsValid() const { return m_valid; }
    const std::string& Mnemonic() const { return m_texts.front(); }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
    bool m_valid = true;
};

// "%.*f" without the locale: '.' as the decimal mark. Empty for a value that is not finite.
std::string FormatFixed(double value, int decimals);

// Numbers of an answer field, read with '.' whatever the locale; blanks
// around the number are allowed, anything else makes the field unreadable.
bool ParseIntField(std::string_view field, int32_t& out);
bool ParseInt64Field(std::string_view field, int64_t& out);
bool ParseRealField(std::string_view field, double& out);
