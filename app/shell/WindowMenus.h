#pragma once
// What the menus of both kinds of window share: the main menu with the
// window's "Close" in its File menu, and the texts of their common items
// (layout, design mode, condition settings, display settings) and of the
// context menu both sheet views open, in the executable's string table
// (module "korundex"). Ids are append-only: a number once given keeps its text.

#include <cstdint>
#include <string>

namespace platform {
class Menu;
}

inline constexpr uint32_t IDS_AMP_SETTINGS = 58124;
inline constexpr uint32_t IDS_CASE_SETTING = 58123;
inline constexpr uint32_t IDS_RECORD_MEMORY_SETTINGS = 58125;
inline constexpr uint32_t IDS_TRIGGER_SETTINGS = 58430;
inline constexpr uint32_t IDS_SYSTEM_SETTINGS = 58431;
inline constexpr uint32_t IDS_MENU_ALARM_STOP = 60235;
inline constexpr uint32_t IDS_MENU_DESIGN_MODE = 60236;
inline constexpr uint32_t IDS_MENU_LAYOUT_NORMAL = 60238;
inline constexpr uint32_t IDS_MENU_LAYOUT_DETAIL = 60239;
inline constexpr uint32_t IDS_MENU_LAYOUT_FULL = 60241;
inline constexpr uint32_t IDS_MENU_CYCLE_LAYOUT = 60242;
inline constexpr uint32_t IDS_MENU_CONDITION = 60243;
inline constexpr uint32_t IDS_MENU_INSTRUMENT_SETTINGS = 60244;
inline constexpr uint32_t IDS_MENU_PC_SETTINGS = 60245;
inline constexpr uint32_t IDS_MENU_DISPLAY_SETTINGS = 60246;
inline constexpr uint32_t IDS_MENU_CALC_SETTINGS = 60247;
inline constexpr uint32_t IDS_MENU_FFT_SETTINGS = 60248;
inline constexpr uint32_t IDS_MENU_CLOSE = 60253;
inline constexpr uint32_t IDS_CTX_COPY_WINDOW = 60264;
inline constexpr uint32_t IDS_CTX_DELETE = 60265;
inline constexpr uint32_t IDS_CTX_DATA_DISPLAY_SETTINGS = 60273;
inline constexpr uint32_t IDS_CTX_SCALE = 60274;
inline constexpr uint32_t IDS_CTX_SCALE_AUTO = 60275;
inline constexpr uint32_t IDS_CTX_SCALE_RANGE = 60276;
inline constexpr uint32_t IDS_CTX_SCALE_PRESET = 60277;

// Registers the table (once; safe from any thread).
void RegisterWindowMenuStrings();
// The text of id in the current language.
std::string WindowMenuString(uint32_t id);

// The main menu as a window's own menu starts: a copy with "Close" (the
// window) in its File menu, before the last separator and "Exit".
platform::Menu WindowMenuBase(const platform::Menu& mainMenu);
