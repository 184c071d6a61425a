#pragma once
// The records a device plug-in fills for the framework and the entry points
// the framework binds in it by name. Device libraries include this header to
// declare their exports with matching types.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/Settings.h"
#include "platform/core/Bytes.h"

class CDevice;
class CConnectDevPage;
struct tConnectInf;
namespace platform { class Dialog; }

// Series information of a plug-in (44 bytes, written by GetDevSeriesInf). The
// name is CP932 text in its 33-byte field.
struct tDevSeriesInf : platform::ByteRecord<44> {
    static constexpr size_t kNameOffset = 4;
    static constexpr size_t kNameSize = 33;

    int32_t GetSeriesCode() const { return I32(0); }
    void SetSeriesCode(int32_t v) { SetI32(0, v); }
    std::string GetSeriesName() const;
    // False when the text had to be cut to fit (never inside a character).
    bool SetSeriesName(std::string_view utf8);
    uint16_t GetFlags() const { return U16(38); }
    void SetFlags(uint16_t v) { SetU16(38, v); }
    int32_t GetSubId() const { return I32(40); }
    void SetSubId(int32_t v) { SetI32(40, v); }
};
static_assert(sizeof(tDevSeriesInf) == 44, "tDevSeriesInf is a 44-byte record");

// One device type a plug-in offers (40 bytes, written by GetDevInf).
struct tPluginDevInf : platform::ByteRecord<40> {
    static constexpr size_t kModelOffset = 4;
    static constexpr size_t kModelSize = 33;

    int32_t GetDeviceCode() const { return I32(0); }
    void SetDeviceCode(int32_t v) { SetI32(0, v); }
    std::string GetModelName() const;
    bool SetModelName(std::string_view utf8);
    uint16_t GetFlags() const { return U16(38); }
    void SetFlags(uint16_t v) { SetU16(38, v); }
};
static_assert(sizeof(tPluginDevInf) == 40, "tPluginDevInf is a 40-byte record");

// The request of CreateDevice: the application's 644-byte connection block
// (series code, device code, tConnectInf, version word, series sub-id). The
// loader takes it as the byte record it is, so that the block type the
// application keeps passes straight in.
using DevConnectBlock = platform::ByteRecord<644>;
namespace devconnect {
constexpr size_t kSeriesOffset = 0;
constexpr size_t kDeviceCodeOffset = 4;
constexpr size_t kConnectOffset = 8;
constexpr size_t kSubIdOffset = 640;
} // namespace devconnect

// Entry points of a device library, exported extern "C" under these names.
extern "C" {
using PFN_GetDevSeriesInf = int (*)(tDevSeriesInf* inf);
using PFN_CreateInstanceByType = CDevice* (*)(int deviceCode);
using PFN_CreateInstance = CDevice* (*)(tConnectInf* connect, int* error);
using PFN_GetDeviceNum = int (*)();
using PFN_GetDevInf = int (*)(tPluginDevInf* inf, int index);
using PFN_ChkConvFile = int (*)(const char* path);
// 0 is success; the option word is passed through from ConvToSmf.
using PFN_ConvToSmfFile = int (*)(const char* source, const char* destination, uint32_t option);
using PFN_CreateConnectWnd = CConnectDevPage* (*)(platform::Dialog* parent);
}

inline constexpr const char* kEntryGetDevSeriesInf = "GetDevSeriesInf";
inline constexpr const char* kEntryCreateInstanceByType = "CreateInstanceByType";
inline constexpr const char* kEntryCreateInstance = "CreateInstance";
inline constexpr const char* kEntryGetDeviceNum = "GetDeviceNum";
inline constexpr const char* kEntryGetDevInf = "GetDevInf";
inline constexpr const char* kEntryChkConvFile = "ChkConvFile";
inline constexpr const char* kEntryConvToSmfFile = "ConvToSmfFile";
inline constexpr const char* kEntryCreateConnectWnd = "CreateConnectWnd";

// One loaded plug-in. It holds the library's identity and its bound entry
// points, so it is an in-memory record, copied only inside the program and
// never stored. A null entry is one the library does not export.
struct tPluginInf {
    static constexpr size_t kFileNameSize = 260;

    // Identity of the loaded library; null once the plug-ins were freed.
    const void* hModule = nullptr;
    tDevSeriesInf series;
    // Product version of the library file.
    tagVerInfo version{};
    // File name of the library without its folder, NUL-terminated.
    char szFileName[kFileNameSize]{};
    PFN_CreateInstanceByType pCreateInstanceByType = nullptr;
    PFN_CreateInstance pCreateInstance = nullptr;
    PFN_GetDevSeriesInf pGetDevSeriesInf = nullptr;
    PFN_GetDeviceNum pGetDeviceNum = nullptr;
    PFN_GetDevInf pGetDevInf = nullptr;
    PFN_ChkConvFile pChkConvFile = nullptr;
    PFN_ConvToSmfFile pConvToSmfFile = nullptr;
    PFN_CreateConnectWnd pCreateConnectWnd = nullptr;
};
