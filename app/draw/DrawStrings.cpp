/*
 * Holds the drawing kit's texts and registers them with the string table once, however many
 * threads ask first, before any text is looked up.
 */
#include "app/draw/DrawStrings.h"

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

#include <iterator>
#include <mutex>

namespace {
const platform::StringEntry kDrawStrings[] = {
    {IDS_CALCULATION, "Calculation", "演算"},
};
} // namespace

std::string DrawString(uint32_t id)
{
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kDrawStrings, std::size(kDrawStrings)); });
    return platform::LoadString(kShellModule, id);
}
