// A device plug-in for the loader's tests. One source, built several times:
// the compile definitions give each build its series, device type, the file
// extensions it claims and the entry points it leaves out.

#include <cstring>
#include <fstream>
#include <new>
#include <string_view>

#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/PluginRecords.h"

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class LoaderTestDevice : public CDevice {
public:
    void Destroy() override { delete this; }
    uint32_t IsDeviceRecordable() override { return 0; }
    int Read(int64_t, int, int16_t*, int) override { return 0; }
    int ReadPhysical(const int16_t*, float*, int) override { return 0; }
    int ReadPhysical(int64_t, int, float*, int) override { return 0; }
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
    CAmp* CreateAmp(int, int) override { return nullptr; }
    int32_t GetDeviceCode() override { return KX_TP_DEVICE_CODE; }
};

bool HasExtension(const char* path, std::string_view ext)
{
    const std::string_view p(path ? path : "");
    return p.size() >= ext.size() && p.substr(p.size() - ext.size()) == ext;
}

} // namespace

#ifndef KX_TP_NO_SERIES
KX_EXPORT int GetDevSeriesInf(tDevSeriesInf* inf)
{
    if (!inf)
        return 0;
    inf->SetSeriesCode(KX_TP_SERIES);
    inf->SetSeriesName(KX_TP_NAME);
    inf->SetFlags(9);
    inf->SetSubId(KX_TP_SUBID);
    return 1;
}
#endif

KX_EXPORT int GetDeviceNum()
{
    return 2;
}

#ifndef KX_TP_NO_DEVINF
// Two device types: a model of this build and one no test asks for, so
// that the search has to look past the first row.
KX_EXPORT int GetDevInf(tPluginDevInf* inf, int index)
{
    if (index == 0) {
        inf->SetDeviceCode(KX_TP_DEVICE_CODE + 5000);
        inf->SetModelName("Other");
        return 1;
    }
    if (index == 1) {
        inf->SetDeviceCode(KX_TP_DEVICE_CODE);
        inf->SetModelName(KX_TP_NAME);
        return 1;
    }
    return 0;
}
#endif

KX_EXPORT CDevice* CreateInstance(tConnectInf* connect, int* error)
{
#ifdef KX_TP_CREATE_FAILS
    if (error)
        *error = -5;
    return nullptr;
#else
    if (error)
        *error = 0;
    // Leaves a mark in the connection bytes the loader handed over.
    if (connect)
        connect->SetUsbDeviceNo(KX_TP_DEVICE_CODE);
    return new (std::nothrow) LoaderTestDevice;
#endif
}

#ifndef KX_TP_NO_BY_TYPE
KX_EXPORT CDevice* CreateInstanceByType(int code)
{
    return code == KX_TP_DEVICE_CODE ? new (std::nothrow) LoaderTestDevice : nullptr;
}
#endif

KX_EXPORT int ChkConvFile(const char* path)
{
    return HasExtension(path, KX_TP_CLAIM) || HasExtension(path, ".shared");
}

#ifndef KX_TP_NO_CONVERT
KX_EXPORT int ConvToSmfFile(const char* source, const char* destination, uint32_t option)
{
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    out << KX_TP_NAME << ' ' << option;
    return out ? KX_TP_CONVERT_RESULT : 1;
}
#endif

#ifdef KX_TP_PAGE
#include "framework/dialogs/ConnectDevPage.h"

namespace {

// A connection page whose record names a LAN address.
class LoaderTestPage : public CConnectDevPage {
public:
    explicit LoaderTestPage(platform::MessageTarget* parent) : CConnectDevPage(parent)
    {
        m_connectInf.SetKind(tConnectInf::kLan);
        m_connectInf.SetText(KX_TP_PAGE);
    }
};

} // namespace

KX_EXPORT CConnectDevPage* CreateConnectWnd(platform::Dialog* parent)
{
    auto* page = new (std::nothrow) LoaderTestPage(parent);
    if (page && !page->Create(parent)) {
        delete page;
        return nullptr;
    }
    return page;
}
#endif
