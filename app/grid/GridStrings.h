#pragma once
// The grid's and the channel list's texts in the executable's string table
// (module "korundex"). Ids are append-only.

#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_CALCULATION = 140;        // "Calculation"
inline constexpr uint32_t IDS_GRID_PAGE_OF = 60300;     // "Page %d of %d"
inline constexpr uint32_t IDS_CHLIST_NAME = 60301;      // "NAME"
inline constexpr uint32_t IDS_CHLIST_CH = 60302;        // "CH"
inline constexpr uint32_t IDS_CHLIST_CHX = 60303;       // " CHX "
inline constexpr uint32_t IDS_CHLIST_CHY = 60304;       // " CHY "

std::string GridString(uint32_t id);
// The printed footer's left text for page of pages.
std::string FormatPageFooter(int32_t page, int32_t pages);
