/*
 * Holds the texts of the interval-statistics window and hands them out by id. A lookup first makes
 * sure that the table is registered under the shell module, then reads the text back from there,
 * so callers need no start-up step.
 */
#include "app/settings/IntervalStatStrings.h"

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

#include <iterator>
#include <mutex>

namespace {

// The bare ids 288 to 301 fill the run up to IDS_STAT_COLUMN_LAST (302) without a gap, because
// titles are found by bit: bit 3 gives 288 + 3 = 291, "Minimum".
const platform::StringEntry kIntervalStatStrings[] = {
    {IDS_STAT_CH_NUMBER, "CH number", nullptr},
    {288, "C1:Y value", nullptr},
    {289, "C2:Y value", nullptr},
    {290, "Maximum", nullptr},
    {291, "Minimum", nullptr},
    {292, "T variable", nullptr},
    {293, "Y variable", nullptr},
    {294, "P-P", nullptr},
    {295, "Average", nullptr},
    {296, "Area(+/-)", nullptr},
    {297, "Area(+)", nullptr},
    {298, "Area(-)", nullptr},
    {299, "RMS", nullptr},
    {300, "STD deviation(N)", nullptr},
    {301, "STD deviation(N-1)", nullptr},
    {IDS_STAT_COLUMN_LAST, "Rise/Fall", nullptr},
    {IDS_STAT_CAPTION, "Interval statistical calculation", nullptr},
    {IDS_STAT_EXECUTE, "Execute calc", nullptr},
    {IDS_STAT_CSV_SAVE, "CSV save", nullptr},
    {IDS_STAT_CLOSE, "Close", nullptr},
    {IDS_STAT_CSV_FILTER, "CSV Data (*.csv)|*.csv|", nullptr},
    {IDS_STAT_SAVE_FAILED, "The statistics could not be saved as %s:\n%s", nullptr},
    {IDS_STAT_C1, "C1:", nullptr},
    {IDS_STAT_C2, "C2:", nullptr},
};

} // namespace

std::string IntervalStatString(uint32_t id)
{
    // Threads that arrive together wait here until the one registration is done, so none looks up
    // an id too early.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterStrings(kShellModule, kIntervalStatStrings, std::size(kIntervalStatStrings));
    });
    return platform::LoadString(kShellModule, id);
}
