#pragma once
// Texts of printing, the print preview and the margin dialog in the
// executable's string table (module "korundex"). Ids are append-only.

#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_MARGIN_TITLE = 60400;
inline constexpr uint32_t IDS_MARGIN_GROUP = 60401;
inline constexpr uint32_t IDS_PRINT_SELECTION_GROUP = 60402;
inline constexpr uint32_t IDS_PREVIEW_GROUP = 60403;
inline constexpr uint32_t IDS_MARGIN_TOP_LABEL = 60404;
inline constexpr uint32_t IDS_MARGIN_BOTTOM_LABEL = 60405;
inline constexpr uint32_t IDS_MARGIN_LEFT_LABEL = 60406;
inline constexpr uint32_t IDS_MARGIN_RIGHT_LABEL = 60407;
inline constexpr uint32_t IDS_PRINT_TO_PAPER = 60408;
inline constexpr uint32_t IDS_KEEP_ASPECT = 60409;
inline constexpr uint32_t IDS_TOP_MARGIN_FORMAT = 60410;    // then bottom, left, right
inline constexpr uint32_t IDS_TOP_MARGIN_RANGE = 60414;     // then bottom, left, right; "%d" and "%d"
inline constexpr uint32_t IDS_MARGINS_ADJUSTED = 60418;
inline constexpr uint32_t IDS_MARGINS_TOO_HIGH = 60419;
inline constexpr uint32_t IDS_MARGINS_TOO_WIDE = 60420;
inline constexpr uint32_t IDS_MARGIN_OK = 60421;
inline constexpr uint32_t IDS_MARGIN_CANCEL = 60422;
inline constexpr uint32_t IDS_PREVIEW_PRINT = 60430;
inline constexpr uint32_t IDS_PREVIEW_SETUP_MARGIN = 60431;
inline constexpr uint32_t IDS_PREVIEW_ZOOM_IN = 60432;
inline constexpr uint32_t IDS_PREVIEW_ZOOM_OUT = 60433;
inline constexpr uint32_t IDS_PREVIEW_CLOSE = 60434;
inline constexpr uint32_t IDS_PREVIEW_TITLE = 60435;
inline constexpr uint32_t IDS_MENU_PRINT_PREVIEW = 60436;
inline constexpr uint32_t IDS_MENU_PRINT = 60437;
inline constexpr uint32_t IDS_PRINT_FAILED = 60438;

// Registers the table (once; safe from any thread).
void RegisterPrintStrings();
// The text of id in the current language.
std::string PrintString(uint32_t id);
