// The TW2200 plug-in's identity, for the shared entry points.

#include <new>

#include "TW2200/Conv2200.h"
#include "TW2200/Dev2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/InstrumentModel.h"
#include "TW8400/PluginIdentity.h"

const PluginIdentity& ThisPlugin()
{
    // Built by the lambda on the first call and kept until the program ends, so the returned
    // reference stays valid and later calls get the same object.
    static const PluginIdentity self = [] {
        PluginIdentity p;
        p.seriesCode = 0x400;
        p.subId = 0;
        p.seriesNameId = IDS_TW2200_SERIES_NAME;
        p.defaultSeriesName = "TW2200 Series";
        p.deviceCode = CDev2200::kDeviceCode;
        p.modelName = "TW2200";
        p.registerStrings = &RegisterTW2200Strings;
        p.model = &CInstrumentModel::TW2200();
        // Plain nothrow new: a failed allocation gives a null pointer instead of throwing
        // std::bad_alloc.
        p.newDevice = []() -> CDevice* { return new (std::nothrow) CDev2200(); };
        p.isInstrumentFile = &CConv2200::IsInstrumentFile;
        p.convert = &CConv2200::Convert;
        return p;
    }();
    return self;
}
