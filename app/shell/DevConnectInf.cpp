#include "app/shell/DevConnectInf.h"

#include <charconv>
#include <cstring>

std::string tDevConnectInf::GetAddressText() const
{
    const char* text = reinterpret_cast<const char*>(data() + kAddressTextOffset);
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
    uint8_t field[kAddressTextSize] = {};
    std::memcpy(field, text.data(), text.size());
    SetBytes(kAddressTextOffset, field, sizeof field);
    platform::PutU32BE(data() + kAddressOffset, *address);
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
