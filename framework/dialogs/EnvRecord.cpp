/*
 * Reads and writes the zero-padded text fields of the settings record.
 */
#include "framework/dialogs/EnvRecord.h"

#include <algorithm>
#include <cstring>

std::string tEnv::Text(size_t offset) const
{
    const char* text = reinterpret_cast<const char*>(data() + offset);
    return std::string(text, strnlen(text, kTextSize));
}

void tEnv::SetText(size_t offset, std::string_view text)
{
    size_t length = std::min(text.size(), kTextSize - 1);
    // text[length] is the first byte left out; while it continues a character, the cut moves back
    // to that character's start.
    while (length > 0 && length < text.size() && (uint8_t(text[length]) & 0xC0) == 0x80)
        --length;
    std::memset(data() + offset, 0, kTextSize);
    std::memcpy(data() + offset, text.data(), length);
}
