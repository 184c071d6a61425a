#include "graph/GraphStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

const platform::StringEntry kGraphStrings[] = {
    {IDS_GRAPH_SHEET_NAME, "Analysis sheet", nullptr},
    {IDS_GRAPH_ANALYSIS_INFO, "data length / total data size : %S02 / %S03     average : %S04 / %S05times", nullptr},
    {IDS_GRAPH_ANALYSIS, "Analysis", nullptr},
    {IDS_GRAPH_INVALID_INPUT, "Input value is ineffective.", nullptr},
    {IDS_GRAPH_INPUT_NUMBER, "Input numerical values.", nullptr},
};

} // namespace

void RegisterGraphStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterStrings(kGraphStringModule, kGraphStrings, std::size(kGraphStrings));
    });
}

std::string LoadGraphString(uint32_t id)
{
    RegisterGraphStrings();
    return platform::LoadString(kGraphStringModule, id);
}
