#pragma once
// tConnectInf: the 628-byte connection record that a connection page fills and
// that CDevice::Open takes by value. The device libraries read the bytes
// beyond the fields named here.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

struct tConnectInf : platform::ByteRecord<628> {
    // Connection kinds. They differ from the interface types of DEVICE_COMMON.
    static constexpr int16_t kLan = 1;
    static constexpr int16_t kSerial = 2;
    static constexpr int16_t kUsb = 4;
    static constexpr size_t kTextOffset = 4;

    int16_t GetKind() const { return I16(0); }
    void SetKind(int16_t v) { SetI16(0, v); }
    // Host address (LAN) or serial port name: a NUL-terminated text from byte
    // 4, read within the record however it was filled.
    std::string GetText() const;
    // Writes the text and its NUL only, so the bytes behind it keep what the
    // device library put there; false when it had to be cut.
    bool SetText(std::string_view utf8);
    // USB device number.
    int32_t GetUsbDeviceNo() const { return I32(20); }
    void SetUsbDeviceNo(int32_t v) { SetI32(20, v); }
};
static_assert(sizeof(tConnectInf) == 628, "tConnectInf is a 628-byte record");
