#pragma once
// Texts of the interval-statistics window in the executable's string table
// (module "korundex"). Ids are append-only: a number once given keeps its text.

#include <cstdint>
#include <string>

// The first column's title, then the titles of the statistics in selection
// bit order (bit b: IDS_STAT_COLUMN_FIRST + b).
inline constexpr uint32_t IDS_STAT_CH_NUMBER = 287;
inline constexpr uint32_t IDS_STAT_COLUMN_FIRST = 288;
inline constexpr uint32_t IDS_STAT_COLUMN_LAST = 302;

inline constexpr uint32_t IDS_STAT_CAPTION = 61480;
inline constexpr uint32_t IDS_STAT_EXECUTE = 61481;
inline constexpr uint32_t IDS_STAT_CSV_SAVE = 61482;
inline constexpr uint32_t IDS_STAT_CLOSE = 61483;
inline constexpr uint32_t IDS_STAT_CSV_FILTER = 61484;
inline constexpr uint32_t IDS_STAT_SAVE_FAILED = 61485;
inline constexpr uint32_t IDS_STAT_C1 = 61486;
inline constexpr uint32_t IDS_STAT_C2 = 61487;

std::string IntervalStatString(uint32_t id);
