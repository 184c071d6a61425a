// The library's entry points: the only symbols the plug-in exports. The
// framework binds them by these undecorated names.

#include <cstring>
#include <new>
#include <string>

#include "TW8400/ConvTW2200.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/ConnectTW2200Page.h"
#include "framework/ConnectInf.h"
#include "framework/PluginRecords.h"

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kSeriesCode = 64;
constexpr uint16_t kFlags = 9;
constexpr int32_t kSubId = 1;
constexpr const char* kDefaultSeriesName = "TW8400 Series";

// The one device type the library offers.
tPluginDevInf DeviceRow()
{
    tPluginDevInf row;
    row.SetDeviceCode(CDevTW2200::kDeviceCode);
    row.SetModelName("TW8400");
    row.SetFlags(kFlags);
    return row;
}

} // namespace

KX_EXPORT int GetDevSeriesInf(tDevSeriesInf* inf)
{
    if (!inf)
        return 0;
    std::string name = LoadModuleString(IDS_TW8400_SERIES_NAME);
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
    *inf = DeviceRow();
    return 1;
}

KX_EXPORT CDevice* CreateInstanceByType(int deviceCode)
{
    if (deviceCode != 400 && deviceCode != CDevTW2200::kDeviceCode)
        return nullptr;
    return new (std::nothrow) CDevTW2200();
}

KX_EXPORT CDevice* CreateInstance(tConnectInf*, int* error)
{
    if (error)
        *error = 0;
    CDevice* device = new (std::nothrow) CDevTW2200();
    if (!device && error)
        *error = -5;
    return device;
}

KX_EXPORT int ChkConvFile(const char* path)
{
    return CConvTW2200::IsInstrumentFile(path);
}

// 0 when the destination was written, as the framework's converters report.
KX_EXPORT int ConvToSmfFile(const char* source, const char* destination, uint32_t)
{
    return CDevTW2200::ConvToSmfFile(source, destination) == 0 ? 1 : 0;
}

// The library's page for the connection dialog, made as a child of parent;
// null when it cannot be made. The caller owns the page.
KX_EXPORT CConnectDevPage* CreateConnectWnd(platform::Dialog* parent)
{
    auto* page = new (std::nothrow) CConnectTW2200Page(parent);
    if (!page)
        return nullptr;
    if (!page->Create(parent)) {
        delete page;
        return nullptr;
    }
    return page;
}
