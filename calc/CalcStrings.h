#pragma once
// The Calculate library's string table (module "Calculate").

#include <cstdint>
#include <string>

inline constexpr const char* kCalcStringModule = "Calculate";

// Registers the table once per process; later calls do nothing.
void RegisterCalcStrings();
// A text of the table in the current language (the table registered first).
std::string CalcString(uint32_t id);
