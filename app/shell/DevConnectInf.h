#pragma once
// tDevConnectInf: the 644-byte connection block of one device: the plug-in
// (series code and sub-identifier), the device code and the interface
// parameters (tConnectInf). Stored whole in project files and key by key in
// the INI file; the device plug-ins read the interface bytes.

#include "platform/core/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct tDevConnectInf : platform::ByteRecord<644> {
    static constexpr size_t kSeriesOffset = 0;
    static constexpr size_t kDeviceCodeOffset = 4;
    static constexpr size_t kConnectOffset = 8;       // tConnectInf, 628 bytes
    static constexpr size_t kIfTypeOffset = 8;        // its 16-bit interface type
    static constexpr size_t kAddressTextOffset = 12;  // TCP address text, 16 bytes
    static constexpr size_t kAddressTextSize = 16;
    static constexpr size_t kAddressOffset = 28;      // the address in network order
    static constexpr size_t kVersionOffset = 636;
    static constexpr size_t kSubIdOffset = 640;

    int32_t GetSeriesCode() const { return I32(kSeriesOffset); }
    void SetSeriesCode(int32_t v) { SetI32(kSeriesOffset, v); }
    int32_t GetDeviceCode() const { return I32(kDeviceCodeOffset); }
    void SetDeviceCode(int32_t v) { SetI32(kDeviceCodeOffset, v); }
    int16_t GetIfType() const { return I16(kIfTypeOffset); }
    void SetIfType(int16_t v) { SetI16(kIfTypeOffset, v); }
    int32_t GetVersionWord() const { return I32(kVersionOffset); }
    void SetVersionWord(int32_t v) { SetI32(kVersionOffset, v); }
    int32_t GetSubId() const { return I32(kSubIdOffset); }
    void SetSubId(int32_t v) { SetI32(kSubIdOffset, v); }

    // The address text (at most 15 characters, NUL-terminated in its field).
    std::string GetAddressText() const;
    // Stores a dotted IPv4 address and its network-order form; false (and
    // nothing changed) when text is not one.
    bool SetAddress(std::string_view text);
    // Stores a serial port's name ("COM" and its number, at most 15
    // characters) and its number where a serial connection keeps them; false
    // (and nothing changed) when text is not one.
    bool SetPortName(std::string_view text);
    // The four bytes of the stored binary address, first byte first.
    uint32_t GetAddressBytes() const { return platform::GetU32BE(data() + kAddressOffset); }

    // A dotted IPv4 address as its four bytes (first in the high byte).
    static std::optional<uint32_t> ParseAddress(std::string_view text);

    // The program's defaults: series 64, device code 401, interface type 1,
    // "127.0.0.1", version word 1, sub-identifier 1.
    static tDevConnectInf Defaults();
};
static_assert(sizeof(tDevConnectInf) == 644, "tDevConnectInf is a 644-byte record");
