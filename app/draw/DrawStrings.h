#pragma once
// Texts of the drawing kit in the executable's string table (module
// "korundex"). Ids are append-only.

#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_CALCULATION = 140;

// The text of id in the current language (the table is registered on first use).
std::string DrawString(uint32_t id);
