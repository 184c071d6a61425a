#include "AnalysisStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

const platform::StringEntry kAnalysisStrings[] = {
    {IDS_ANALYSIS_DEVICE_NAME, "Analysis", nullptr},
    {IDS_LINEAR_SPECTRUM, "Linear Spectrum", nullptr},
    {IDS_POWER_SPECTRUM, "Power Spectrum", nullptr},
    {IDS_RMS_SPECTRUM, "RMS Spectrum", nullptr},
    {IDS_POWER_SPECTRUM_DENSITY, "Power Spectrum Density", nullptr},
    {IDS_WINDOW_RECTANGULAR, "Rectangular", nullptr},
    {IDS_WINDOW_HANNING, "Hanning", nullptr},
    {IDS_WINDOW_HAMMING, "Hamming", nullptr},
};

} // namespace

void RegisterAnalysisStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterStrings(kAnalysisStringModule, kAnalysisStrings, std::size(kAnalysisStrings));
    });
}

std::string LoadAnalysisString(uint32_t id)
{
    RegisterAnalysisStrings();
    return platform::LoadString(kAnalysisStringModule, id);
}
