#pragma once
// The Calculate library's string table (module "Calculate").

#include <cstdint>

inline constexpr const char* kCalcStringModule = "Calculate";

// Registers the table once per process; later calls do nothing.
void RegisterCalcStrings();
