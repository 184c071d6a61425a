#pragma once
// The serial and USB interface records the instrument's connection page
// writes into a connection record (tConnectInf, from byte 4).

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/dialogs/ConnectRecords.h"
#include "platform/core/Bytes.h"

// Serial: port name, its number, and the line settings.
struct tRs232cInf : platform::ByteRecord<32> {
    std::string GetPortName() const { return connectrec::GetText(data()); }
    void SetPortName(std::string_view name) { connectrec::PutText(data(), name); }
    int32_t GetPortNo() const { return I32(16); }
    void SetPortNo(int32_t v) { SetI32(16, v); }
    int32_t GetParity() const { return I32(20); } // 0 none, 1 odd, 2 even, 3 mark, 4 space
    void SetParity(int32_t v) { SetI32(20, v); }
    int32_t GetBaudRate() const { return I32(24); }
    void SetBaudRate(int32_t v) { SetI32(24, v); }
    uint8_t GetStopBits() const { return U8(28); } // 0 one, 1 one and a half, 2 two
    void SetStopBits(uint8_t v) { SetU8(28, v); }
    uint8_t GetFlowControl() const { return U8(29); } // 0 none, 1 XON/XOFF, 2 hardware
    void SetFlowControl(uint8_t v) { SetU8(29, v); }
    uint8_t GetDataBits() const { return U8(30); }
    void SetDataBits(uint8_t v) { SetU8(30, v); }
};
static_assert(sizeof(tRs232cInf) == 32, "tRs232cInf is a 32-byte record");

// USB: the instrument's number 1 to 8 on the link, after four words kept at zero.
struct tUsbInf : platform::ByteRecord<20> {
    int32_t GetDeviceNo() const { return I32(16); }
    void SetDeviceNo(int32_t v) { SetI32(16, v); }
};
static_assert(sizeof(tUsbInf) == 20, "tUsbInf is a 20-byte record");
