/*
 * Reads and writes the address fields of the connection block, which hold the same setting twice:
 * as text and as a number. Both setters check the whole input before the first write, so a refused
 * text leaves the record as it was. SetAddress and SetPortName share the same two fields, so the
 * later call replaces what the earlier one stored.
 */
#include "app/shell/DevConnectInf.h"

#include <charconv>
#include <cstring>

std::string tDevConnectInf::GetAddressText() const
{
    const char* text = reinterpret_cast<const char*>(data() + kAddressTextOffset);
    // The length is bounded by the field, so text that fills it without a NUL is still read
    // correctly.
    return std::string(text, strnlen(text, kAddressTextSize));
}

std::optional<uint32_t> tDevConnectInf::ParseAddress(std::string_view text)
{
    uint32_t address = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        unsigned value = 0;
        const auto [next, ec] = std::from_chars(p, end, value);
        // from_chars takes neither blanks nor a sign for an unsigned value. The length test
        // refuses padded parts such as "0001", and the last test refuses 256 and above.
        if (ec != std::errc() || next == p || next - p > 3 || value > 255)
            return std::nullopt;
        address = (address << 8) | value;
        p = next;
    }
    if (p != end)
        return std::nullopt;
    return address;
}

bool tDevConnectInf::SetAddress(std::string_view text)
{
    const std::optional<uint32_t> address = ParseAddress(text);
    if (!address || text.size() >= kAddressTextSize)
        return false;
    // The zeroed buffer supplies the NUL and wipes what is left of a longer earlier text.
    uint8_t field[kAddressTextSize] = {};
    std::memcpy(field, text.data(), text.size());
    SetBytes(kAddressTextOffset, field, sizeof field);
    platform::PutU32BE(data() + kAddressOffset, *address);
    return true;
}

bool tDevConnectInf::SetPortName(std::string_view text)
{
    constexpr std::string_view kPrefix = "COM";
    if (text.size() <= kPrefix.size() || text.size() >= kAddressTextSize || text.substr(0, kPrefix.size()) != kPrefix)
        return false;
    const std::string_view digits = text.substr(kPrefix.size());
    int32_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Refuses trailing characters ("COM3x"), numbers too large for 32 bits, and zero or negative
    // ones ("COM0", "COM-1").
    if (ec != std::errc() || end != digits.data() + digits.size() || number <= 0)
        return false;
    uint8_t field[kAddressTextSize] = {};
    std::memcpy(field, text.data(), text.size());
    SetBytes(kAddressTextOffset, field, sizeof field);
    // The serial record's port number takes the place of the binary address.
    SetI32(kAddressOffset, number);
    return true;
}

tDevConnectInf tDevConnectInf::Defaults()
{
    tDevConnectInf inf;
    inf.SetSeriesCode(64);
    inf.SetDeviceCode(401);
    inf.SetIfType(1);
    inf.SetAddress("127.0.0.1");
    inf.SetVersionWord(1);
    inf.SetSubId(1);
    return inf;
}
