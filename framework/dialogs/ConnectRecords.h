#pragma once
// The interface records the connection pages write into a connection
// record (tConnectInf, from byte 4): 20 bytes each, a NUL-terminated text of
// at most 15 characters and a 32-bit value.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

namespace connectrec {
inline constexpr size_t kTextSize = 16;
inline constexpr size_t kMaxText = 15;
// text cut to 15 bytes (never inside a UTF-8 character) and terminated.
std::string Cut15(std::string_view text);
std::string GetText(const uint8_t* field);
void PutText(uint8_t* field, std::string_view text);
} // namespace connectrec

// LAN: the dotted address and its four bytes in network order (the form
// inet_addr gives, read as a little-endian number).
struct tTcpInf : platform::ByteRecord<20> {
    std::string GetAddressText() const { return connectrec::GetText(data()); }
    // Stores a dotted IPv4 address and its bytes; false (nothing changed)
    // when text is not one.
    bool SetAddress(std::string_view text);
    uint32_t GetAddress() const { return U32(16); }
};
static_assert(sizeof(tTcpInf) == 20, "tTcpInf is a 20-byte record");

// Serial: the port name (COM3) and the number after its first three characters.
struct tComInf : platform::ByteRecord<20> {
    std::string GetPortName() const { return connectrec::GetText(data()); }
    void SetPortName(std::string_view name) { connectrec::PutText(data(), name); }
    int32_t GetPortNo() const { return I32(16); }
    void SetPortNo(int32_t v) { SetI32(16, v); }
};
static_assert(sizeof(tComInf) == 20, "tComInf is a 20-byte record");

// PCI: the device number 0 to 7 after 16 bytes the page leaves alone.
struct tPciInf : platform::ByteRecord<20> {
    int32_t GetDeviceNo() const { return I32(16); }
    void SetDeviceNo(int32_t v) { SetI32(16, v); }
};
static_assert(sizeof(tPciInf) == 20, "tPciInf is a 20-byte record");

// PCMCIA: the device name and its number 0 to 7.
struct tPcmciaInf : platform::ByteRecord<20> {
    std::string GetDeviceName() const { return connectrec::GetText(data()); }
    void SetDeviceName(std::string_view name) { connectrec::PutText(data(), name); }
    int32_t GetDeviceNo() const { return I32(16); }
    void SetDeviceNo(int32_t v) { SetI32(16, v); }
};
static_assert(sizeof(tPcmciaInf) == 20, "tPcmciaInf is a 20-byte record");

// The number after the first three characters of a port name ("COM12" gives
// 12); 0 when none follows.
int32_t ComPortNumber(std::string_view name);
