#include "framework/DeviceCommon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/Text.h"

void DEVICE_COMMON::SetTagForIndex(int32_t index)
{
    // The tag keeps at most 11 characters and its NUL, whatever the index.
    char text[32] = {};
    std::snprintf(text, sizeof text, "%s%04d", "//PRIV-", int(int64_t(index) + 1));
    uint8_t tag[kTagSize] = {};
    std::memcpy(tag, text, std::min(std::strlen(text), kTagSize - 1));
    SetBytes(kTagOffset, tag, kTagSize);
}

// The type and serial texts are read back cut at their field width, so they
// may fill the field without a NUL.
void DEVICE_COMMON::PutFullWidth(size_t off, size_t size, std::string_view utf8)
{
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    const size_t len = platform::Cp932FitLength(cp932, size);
    std::memset(data() + off, 0, size);
    std::memcpy(data() + off, cp932.data(), len);
}

std::string DEVICE_COMMON::GetTag() const { return std::string(platform::RawField(data() + kTagOffset, kTagSize)); }

std::string DEVICE_COMMON::GetDeviceType() const { return platform::GetCp932Field(data() + 52, kDeviceTypeSize); }
void DEVICE_COMMON::SetDeviceType(std::string_view utf8) { PutFullWidth(52, kDeviceTypeSize, utf8); }
std::string DEVICE_COMMON::GetSerialNo() const { return platform::GetCp932Field(data() + 64, kSerialNoSize); }
void DEVICE_COMMON::SetSerialNo(std::string_view utf8) { PutFullWidth(64, kSerialNoSize, utf8); }
std::string DEVICE_COMMON::GetComment() const { return platform::GetCp932Field(data() + 72, kCommentSize); }
void DEVICE_COMMON::SetComment(std::string_view utf8) { platform::PutCp932Field(data() + 72, kCommentSize, utf8); }
