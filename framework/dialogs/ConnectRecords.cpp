/*
 * Packs text and numbers into the fixed 20-byte interface records and reads them back, keeping
 * every stored text terminated within its 16 bytes.
 */
#include "framework/dialogs/ConnectRecords.h"

#include <charconv>
#include <cstring>

#include "platform/core/Socket.h"

namespace connectrec {

std::string Cut15(std::string_view text)
{
    if (text.size() <= kMaxText)
        return std::string(text);
    size_t cut = kMaxText;
    // Steps back while the first byte dropped is a UTF-8 continuation byte. With 14 ASCII bytes
    // and a two-byte character, cut goes from 15 to 14 and the whole character is left out.
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

std::string GetText(const uint8_t* field)
{
    const char* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, kTextSize));
}

void PutText(uint8_t* field, std::string_view text)
{
    const std::string cut = Cut15(text);
    // Clearing the whole field supplies the terminator and removes the tail of a longer old text.
    std::memset(field, 0, kTextSize);
    std::memcpy(field, cut.data(), cut.size());
}

} // namespace connectrec

bool tTcpInf::SetAddress(std::string_view text)
{
    uint8_t octets[4];
    if (text.size() > connectrec::kMaxText || !platform::ParseIpv4Address(text, octets))
        return false;
    connectrec::PutText(data(), text);
    SetBytes(16, octets, 4);
    return true;
}

int32_t ComPortNumber(std::string_view name)
{
    if (name.size() <= 3)
        return 0;
    int32_t number = 0;
    const char* first = name.data() + 3;
    const auto [end, ec] = std::from_chars(first, name.data() + name.size(), number);
    return ec == std::errc() && end != first ? number : 0;
}
