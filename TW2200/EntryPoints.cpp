// The TW2200 library's entry points: the only symbols the plug-in exports.
// The framework binds them by these undecorated names.

#include <new>
#include <string>

#include "TW2200/Conv2200.h"
#include "TW2200/Dev2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/TW8400Strings.h"
#include "framework/ConnectInf.h"
#include "framework/PluginRecords.h"

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kSeriesCode = 0x400;
constexpr uint16_t kFlags = 9;
constexpr int32_t kSubId = 0;
constexpr const char* kDefaultSeriesName = "TW2200 Series";

} // namespace

KX_EXPORT int GetDevSeriesInf(tDevSeriesInf* inf)
{
    if (!inf)
        return 0;
    RegisterTW2200Strings();
    std::string name = LoadModuleString(IDS_TW2200_SERIES_NAME);
    if (name.empty())
        name = kDefaultSeriesName;
    inf->SetSeriesName(name); // cut to 32 bytes, never inside a character
    inf->SetSeriesCode(kSeriesCode);
    inf->SetU8(36, 0);
    inf->SetFlags(kFlags);
    inf->SetSubId(kSubId);
    return 1;
}

KX_EXPORT int GetDeviceNum()
{
    return 1;
}

KX_EXPORT int GetDevInf(tPluginDevInf* inf, int index)
{
    if (index != 0 || !inf)
        return 0;
    tPluginDevInf row;
    row.SetDeviceCode(CDev2200::kDeviceCode);
    row.SetModelName("TW2200");
    row.SetFlags(kFlags);
    *inf = row;
    return 1;
}

// Both families' device codes make this family's device.
KX_EXPORT CDevice* CreateInstanceByType(int deviceCode)
{
    if (deviceCode != 400 && deviceCode != 401)
        return nullptr;
    return new (std::nothrow) CDev2200();
}

KX_EXPORT CDevice* CreateInstance(tConnectInf*, int* error)
{
    if (error)
        *error = 0;
    CDevice* device = new (std::nothrow) CDev2200();
    if (!device && error)
        *error = -5;
    return device;
}

KX_EXPORT int ChkConvFile(const char* path)
{
    return CConv2200::IsInstrumentFile(path);
}

// 0 when the destination was written, as the framework's converters report.
KX_EXPORT int ConvToSmfFile(const char* source, const char* destination, uint32_t)
{
    return CConv2200::Convert(source, destination) == 1 ? 0 : 1;
}

// The connection page belongs to the library's dialogs, which are not built
// into the plug-ins: no page, as when its creation fails.
KX_EXPORT CConnectDevPage* CreateConnectWnd(platform::Dialog*)
{
    return nullptr;
}
