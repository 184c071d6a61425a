#pragma once
// DEVICE_COMMON: the 2,336-byte common record of a device. It is written whole
// as the device's "//PRIV-" section of a measurement file and at the head of
// its temporary record file, so every field sits at a fixed little-endian
// offset; bytes without an accessor belong to the recording code and the
// device libraries and are carried unchanged.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/DeviceTime.h"
#include "platform/core/Bytes.h"

struct DEVICE_COMMON : platform::ByteRecord<2336> {
    static constexpr size_t kTagOffset = 0;
    static constexpr size_t kTagSize = 12;
    static constexpr size_t kDeviceTypeSize = 12;
    static constexpr size_t kSerialNoSize = 8;
    static constexpr size_t kCommentSize = 32;
    // Bytes of the record that follow the 16-byte section head.
    static constexpr int32_t kBodyLength = 2320;

    // "//PRIV-" and index + 1 in four digits.
    void SetTagForIndex(int32_t index);
    std::string GetTag() const; // raw bytes up to the first NUL

    int32_t GetLength() const { return I32(12); }
    void SetLength(int32_t v) { SetI32(12, v); }
    int32_t GetIndex() const { return I32(16); }
    void SetIndex(int32_t v) { SetI32(16, v); }
    int32_t GetDeviceCode() const { return I32(20); }
    void SetDeviceCode(int32_t v) { SetI32(20, v); }
    // 0 LAN, 1 RS232C, 2 USB, 3 IEEE1394, 4 PCI, 5 PCMCIA.
    int32_t GetInterfaceType() const { return I32(24); }
    void SetInterfaceType(int32_t v) { SetI32(24, v); }
    // IPv4 address in network byte order (first octet in the lowest byte) for
    // LAN, the COM port number for RS232C.
    uint32_t GetInterfaceAddress() const { return U32(28); }
    void SetInterfaceAddress(uint32_t v) { SetU32(28, v); }
    uint32_t GetHeaderSamplingRate() const { return U32(32); }
    void SetHeaderSamplingRate(uint32_t v) { SetU32(32, v); }
    int64_t GetRingPosition() const { return I64(36); }
    void SetRingPosition(int64_t v) { SetI64(36, v); }
    // The upper word of the ring position doubles as the time revision value.
    int32_t GetTimeRevisionValue() const { return I32(40); }
    void SetTimeRevisionValue(int32_t v) { SetI32(40, v); }
    int32_t GetTimeRevisionUnit() const { return I32(44); }
    void SetTimeRevisionUnit(int32_t v) { SetI32(44, v); }

    // Texts as UTF-8; stored as CP932, cut without splitting a character.
    std::string GetDeviceType() const;
    void SetDeviceType(std::string_view utf8);
    std::string GetSerialNo() const;
    void SetSerialNo(std::string_view utf8);
    std::string GetComment() const;
    void SetComment(std::string_view utf8);

    uint8_t GetByte104() const { return U8(104); }
    void SetByte104(uint8_t v) { SetU8(104, v); }
    int32_t GetDataPosition() const { return I32(112); }
    void SetDataPosition(int32_t v) { SetI32(112, v); }
    int32_t GetWord116() const { return I32(116); }
    void SetWord116(int32_t v) { SetI32(116, v); }
    // 0 unsigned 8-bit, 1 signed 16-bit, 2 signed 32-bit, 3 float, 4 double.
    int32_t GetDataType() const { return I32(120); }
    void SetDataType(int32_t v) { SetI32(120, v); }
    // 1: two values per channel in each line.
    int32_t GetDataFormat() const { return I32(124); }
    void SetDataFormat(int32_t v) { SetI32(124, v); }
    int32_t GetWord128() const { return I32(128); }
    void SetWord128(int32_t v) { SetI32(128, v); }
    // Whether the 16- and 32-bit samples are stored little-endian: word 128
    // set. Files of a CSV import (device code 2000) that marked themselves
    // with word 116 alone hold little-endian samples too.
    bool IsSampleLittleEndian() const { return GetWord128() != 0 || (GetDeviceCode() == 2000 && GetWord116() == 1); }
    int32_t GetRecordedChannels() const { return I32(132); }
    void SetRecordedChannels(int32_t v) { SetI32(132, v); }
    int32_t GetChannelRecordPosition() const { return I32(136); }
    void SetChannelRecordPosition(int32_t v) { SetI32(136, v); }
    uint32_t GetSamplingPeriod() const { return U32(140); }
    void SetSamplingPeriod(uint32_t v) { SetU32(140, v); }
    int32_t GetChannelRecordCount() const { return I32(144); }
    void SetChannelRecordCount(int32_t v) { SetI32(144, v); }
    int64_t GetSampleCount() const { return I64(148); }
    void SetSampleCount(int64_t v) { SetI64(148, v); }
    int64_t GetTriggerAddr() const { return I64(156); }
    void SetTriggerAddr(int64_t v) { SetI64(156, v); }
    DEVICE_TIME GetRecStartTime() const { return ReadDeviceTime(data() + 164); }
    void SetRecStartTime(const DEVICE_TIME& t) { WriteDeviceTime(data() + 164, t); }
    DEVICE_TIME GetRecEndTime() const { return ReadDeviceTime(data() + 220); }
    void SetRecEndTime(const DEVICE_TIME& t) { WriteDeviceTime(data() + 220, t); }

private:
    void PutFullWidth(size_t off, size_t size, std::string_view utf8);
};
static_assert(sizeof(DEVICE_COMMON) == 2336, "DEVICE_COMMON is a 2,336-byte record");
