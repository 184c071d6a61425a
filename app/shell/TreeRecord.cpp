/*
 * Reads and writes the name and version fields in place inside a node's record, and builds new
 * records. Names are stored as CP932 and converted to or from UTF-8 on the way, except in the raw
 * variants.
 */
#include "app/shell/TreeRecord.h"

#include <charconv>
#include <cstdio>

#include "platform/core/Text.h"

std::string_view CTreeRecord::RawName() const { return platform::RawField(data() + kName, kNameSize); }

std::string CTreeRecord::Name() const { return platform::GetCp932Field(data() + kName, kNameSize); }

bool CTreeRecord::SetName(std::string_view utf8) { return platform::PutCp932Field(data() + kName, kNameSize, utf8); }

bool CTreeRecord::SetRawName(std::string_view cp932)
{
    size_t n = platform::Cp932FitLength(cp932, kNameSize - 1);
    uint8_t* field = data() + kName;
    // Clearing first supplies the NUL and wipes the tail of a longer old name. It also means cp932
    // must not be a view into this same field, such as RawName() returns.
    std::memset(field, 0, kNameSize);
    std::memcpy(field, cp932.data(), n);
    return n == cp932.size();
}

double CTreeRecord::FileVersion() const
{
    // Formatted and parsed back rather than computed, so that 1.10 compares
    // as 1.1 exactly as the program always has.
    char text[32];
    // As a decimal, version 1.10 therefore ranks below 1.7.
    std::snprintf(text, sizeof text, "%d.%d", I32(kVersion), I32(kVersion + 4));
    double v = 0;
    const char* end = text + std::strlen(text);
    const char* begin = text;
    // from_chars ignores the locale, so the point is always the decimal sign.
    auto r = std::from_chars(begin, end, v);
    if (r.ec != std::errc())
        return 0;
    return v;
}

void CTreeRecord::SetVersion(int32_t major, int32_t minor, int32_t buildHigh, int32_t buildLow,
                             std::string_view privateBuild)
{
    std::memset(data() + kVersion, 0, kVersionSize);
    SetI32(kVersion, major);
    SetI32(kVersion + 4, minor);
    SetI32(kVersion + 8, buildHigh);
    SetI32(kVersion + 12, buildLow);
    // The text area is 272 - 16 = 256 bytes; the limit of 255 leaves its last byte as the NUL.
    size_t n = platform::Cp932FitLength(privateBuild, 255);
    std::memcpy(data() + kVersion + 16, privateBuild.data(), n);
}

CTreeRecord CTreeRecord::New(int32_t kind, std::string_view utf8Name, int32_t check)
{
    CTreeRecord r;
    r.SetKind(kind);
    r.SetCheck(check);
    if (!utf8Name.empty())
        r.SetName(utf8Name);
    return r;
}
