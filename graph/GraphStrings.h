#pragma once
// The Graph library's string table (module "Graph").

#include <cstdint>
#include <string>

inline constexpr const char* kGraphStringModule = "Graph";

enum : uint32_t {
    IDS_GRAPH_SHEET_NAME = 4001,       // "Analysis sheet"
    IDS_GRAPH_ANALYSIS_INFO = 10218,   // the title bar's analysis line, with %S02 .. %S05
    IDS_GRAPH_ANALYSIS = 10220,        // "Analysis"
    IDS_GRAPH_INVALID_INPUT = 11002,   // "Input value is ineffective."
    IDS_GRAPH_INPUT_NUMBER = 11003,    // "Input numerical values."
    IDS_GRAPH_LOG_MINIMUM = 11004,     // a logarithmic axis's minimum not above 0
    IDS_GRAPH_RANGE_INVERTED = 11005,  // an axis maximum below its minimum
};

// Registers the table once per process; later calls do nothing.
void RegisterGraphStrings();
// A text of the table in the current language (registering it first).
std::string LoadGraphString(uint32_t id);
