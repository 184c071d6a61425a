#include "TW8400/TW8400Strings.h"

#include <iterator>
#include <mutex>

#include "framework/Texts.h"
#include "platform/core/Strings.h"

namespace {

constexpr const char* kModule = "TW8400";

const platform::StringEntry kStrings[] = {
    {IDS_TW8400_SERIES_NAME, "TW8400 Series", "TW8400シリーズ"},
    {IDS_TW8400_PARAMETER_REFUSED, "Parameter is incorrect, or out of range.", nullptr},
    {IDS_TW8400_DISP_ITEM_AMPLIFIER, "Amplifier", nullptr},
    {IDS_TW8400_DISP_ITEM_SYSTEM, "System", nullptr},
    {IDS_TW8400_MEMORY_FILE_SIZE, "5", nullptr},
    {IDS_TW8400_REPEAT_COUNT, "1", nullptr},
    {IDS_TW8400_BODY_FILE_NAME, "TW8DATA", nullptr},
};

} // namespace

std::string LoadModuleString(uint32_t id)
{
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterStrings(kModule, kStrings, std::size(kStrings)); });
    return LoadStringEx(kModule, id);
}
