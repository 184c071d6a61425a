/*
 * Stores the record's text as CP932 bytes from byte 4 on, converted from UTF-8.
 */
#include "framework/ConnectInf.h"

#include "platform/core/Text.h"

std::string tConnectInf::GetText() const { return platform::GetCp932Field(data() + kTextOffset, kSize - kTextOffset); }

bool tConnectInf::SetText(std::string_view utf8)
{
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    // One byte stays reserved for the NUL: 628 - 4 - 1 = 623.
    const size_t room = kSize - kTextOffset - 1;
    const size_t len = platform::Cp932FitLength(cp932, room);
    SetBytes(kTextOffset, cp932.data(), len);
    SetU8(kTextOffset + len, 0);
    return len == cp932.size();
}
