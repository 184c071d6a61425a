#include "framework/GaugeworksStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

// One table for the whole library: other parts of the library add their texts
// here, at the end of their block, never renumbering.
const platform::StringEntry kGaugeworksStrings[] = {
    {IDS_SOCKET_INIT_FAILED, "Windows socket initialization failed", "Windows ｿｹｯﾄの初期化に失敗しました。"},
    {IDS_UNIT_VOLT, "V", "V"},
    {IDS_UNIT_MILLIVOLT, "mV", "mV"},

    {IDS_IFTYPE_FIRST + 0, "LAN", "LAN"},
    {IDS_IFTYPE_FIRST + 1, "RS232C", "RS232C"},
    {IDS_IFTYPE_FIRST + 2, "USB", "USB"},
    {IDS_IFTYPE_FIRST + 3, "IEEE1394", "IEEE1394"},
    {IDS_IFTYPE_FIRST + 4, "PCI", "PCI"},

    // Prefix index 0 is "no prefix" and has no entry.
    {IDS_UNIT_PREFIX_FIRST + 1, "m", "m"},
    {IDS_UNIT_PREFIX_FIRST + 2, "k", "k"},

    {IDS_UNIT_FIRST + 0, "Standard", "標準"},
    {IDS_UNIT_FIRST + 1, "V", "V"},
    {IDS_UNIT_FIRST + 2, "m/s^2", "m/s^2"},
    {IDS_UNIT_FIRST + 3, "G", "G"},
    {IDS_UNIT_FIRST + 4, "ue", "με"},
    {IDS_UNIT_FIRST + 5, "C", "℃"},
    {IDS_UNIT_FIRST + 6, "F", "°F"},
    {IDS_UNIT_FIRST + 7, "Hz", "Hz"},
    {IDS_UNIT_FIRST + 8, "Vrms", "Vrms"},
    {IDS_UNIT_FIRST + 9, "N", "N"},
    {IDS_UNIT_FIRST + 10, "Pa", "Pa"},
    {IDS_UNIT_FIRST + 11, "mm", "mm"},
    {IDS_UNIT_FIRST + 12, "OHM", "Ω"},
    {IDS_UNIT_FIRST + 13, "g", "g"},
    {IDS_UNIT_FIRST + 14, "gf", "gf"},
    {IDS_UNIT_FIRST + 15, "gf/cm^2", "gf/cm^2"},
};

} // namespace

void RegisterGaugeworksStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterStrings(kGaugeworksModule, kGaugeworksStrings, std::size(kGaugeworksStrings));
    });
}
