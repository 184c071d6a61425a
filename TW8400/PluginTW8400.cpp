// The TW8400 plug-in's identity, for the entry points.

#include <new>

#include "TW8400/ConvTW2200.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/InstrumentModel.h"
#include "TW8400/PluginIdentity.h"
#include "TW8400/TW8400Strings.h"

const PluginIdentity& ThisPlugin()
{
    // Built once, at the first call; the reference and the model pointer in it stay valid because
    // both objects are static. registerStrings stays null, which its declaration allows.
    static const PluginIdentity self = [] {
        PluginIdentity p;
        p.seriesCode = 64;
        p.subId = 1;
        p.seriesNameId = IDS_TW8400_SERIES_NAME;
        p.defaultSeriesName = "TW8400 Series";
        p.deviceCode = CDevTW2200::kDeviceCode;
        p.modelName = "TW8400";
        p.model = &CInstrumentModel::TW8400();
        // A failed allocation gives null instead of throwing, as newDevice's callers are told.
        p.newDevice = []() -> CDevice* { return new (std::nothrow) CDevTW2200(); };
        p.isInstrumentFile = &CConvTW2200::IsInstrumentFile;
        p.convert = &CDevTW2200::ConvToSmfFile;
        return p;
    }();
    return self;
}
