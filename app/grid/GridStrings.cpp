/*
 * Supplies the grid's texts by id, registering the table on the first lookup, and builds the page
 * footer from one of them.
 */
#include "app/grid/GridStrings.h"

#include <iterator>
#include <mutex>

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

namespace {

const platform::StringEntry kGridStrings[] = {
    {IDS_CALCULATION, "Calculation", "演算"},
    {IDS_GRID_PAGE_OF, "Page %d of %d", nullptr},
    {IDS_CHLIST_NAME, "NAME", nullptr},
    {IDS_CHLIST_CH, "CH", nullptr},
    {IDS_CHLIST_CHX, " CHX ", nullptr},
    {IDS_CHLIST_CHY, " CHY ", nullptr},
};

} // namespace

std::string GridString(uint32_t id)
{
    static std::once_flag once;
    // Concurrent first callers wait here until the registration has finished, so no lookup below
    // runs ahead of it.
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kGridStrings, std::size(kGridStrings)); });
    return platform::LoadString(kShellModule, id);
}

std::string FormatPageFooter(int32_t page, int32_t pages)
{
    // The table's text has two "%d": each takes the next number, nothing else is read.
    const std::string format = GridString(IDS_GRID_PAGE_OF);
    std::string out;
    const int32_t values[2] = {page, pages};
    int next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // For page 2 of 5 the first "%d" becomes 2 and the second 5; a third one, or a '%' that
        // ends the text, is copied unchanged.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next < 2) {
            out += std::to_string(values[next++]);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
