// The library's entry points: the only symbols a plug-in of this code base
// exports. The framework binds them by these undecorated names; what they
// answer is the plug-in's own (ThisPlugin).

#include <new>
#include <string>

#include "TW8400/PluginIdentity.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/ConnectTW2200Page.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/PluginRecords.h"

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint16_t kFlags = 9;

} // namespace

KX_EXPORT int GetDevSeriesInf(tDevSeriesInf* inf)
{
    if (!inf)
        return 0;
    const PluginIdentity& self = ThisPlugin();
    if (self.registerStrings)
        self.registerStrings();
    std::string name = LoadModuleString(self.seriesNameId);
    if (name.empty())
        name = self.defaultSeriesName;
    inf->SetSeriesName(name); // cut to 32 bytes, never inside a character
    inf->SetSeriesCode(self.seriesCode);
    inf->SetU8(36, 0);
    inf->SetFlags(kFlags);
    inf->SetSubId(self.subId);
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
    row.SetDeviceCode(ThisPlugin().deviceCode);
    row.SetModelName(ThisPlugin().modelName);
    row.SetFlags(kFlags);
    *inf = row;
    return 1;
}

// Both families' device codes make the library's own device.
KX_EXPORT CDevice* CreateInstanceByType(int deviceCode)
{
    if (deviceCode != 400 && deviceCode != 401)
        return nullptr;
    return ThisPlugin().newDevice();
}

KX_EXPORT CDevice* CreateInstance(tConnectInf*, int* error)
{
    if (error)
        *error = 0;
    CDevice* device = ThisPlugin().newDevice();
    if (!device && error)
        *error = -5;
    return device;
}

KX_EXPORT int ChkConvFile(const char* path)
{
    return ThisPlugin().isInstrumentFile(path);
}

// 0 when the destination was written, as the framework's converters report.
KX_EXPORT int ConvToSmfFile(const char* source, const char* destination, uint32_t)
{
    return ThisPlugin().convert(source, destination) == 1 ? 0 : 1;
}

// The library's page for the connection dialog, made as a child of parent
// for the plug-in's family; null when it cannot be made. The caller owns the page.
KX_EXPORT CConnectDevPage* CreateConnectWnd(platform::Dialog* parent)
{
    auto* page = new (std::nothrow) CConnectTW2200Page(parent, *ThisPlugin().model);
    if (!page)
        return nullptr;
    if (!page->Create(parent)) {
        delete page;
        return nullptr;
    }
    return page;
}
