/*
 * Gives the menu items, toolbar buttons and context menus of the acquisition window and its
 * document fixed numbers, so that the code that builds a menu and the code that handles it agree.
 * One name stem can have several numbers, as amplifier settings do with 33334, 367 and 639, so
 * code that must react to all its forms has to test each number. The values run past 32767 but
 * stay below 65536: they fit an unsigned 16-bit word, not a signed one.
 */
#pragma once
// Command numbers of the acquisition window: menus and toolbar buttons use
// them; the numbers are the program's own and never change.

#include "app/sheetview/SheetViewIds.h"

#include <cstdint>

inline constexpr uint32_t ID_FULL_SIZE_CYCLE = 107;
inline constexpr uint32_t ID_MONITOR = 108;
inline constexpr uint32_t ID_RECORD_START = 109;
inline constexpr uint32_t ID_RECORD_STOP = 110;
inline constexpr uint32_t ID_MANUAL_TRIGGER = 111;
inline constexpr uint32_t ID_ALARM_STOP = 310;
// These three lie 250 above their counterparts (109 and 359, for example), but monitor goes from
// 108 to 635, so one number cannot be computed from the other.
inline constexpr uint32_t ID_TB_RECORD_START = 359;
inline constexpr uint32_t ID_TB_RECORD_STOP = 360;
inline constexpr uint32_t ID_TB_MANUAL_TRIGGER = 361;
inline constexpr uint32_t ID_TB_MONITOR = 635;
inline constexpr uint32_t ID_NOTHING_642 = 642;
// Held in a signed 16-bit integer, 32777 would read back as -32759 and match no case, so ids stay
// uint32_t.
inline constexpr uint32_t ID_LAYOUT_FULL = 32777;
inline constexpr uint32_t ID_LAYOUT_DISPLAY = 32778;
inline constexpr uint32_t ID_LAYOUT_NORMAL = 32779;
inline constexpr uint32_t ID_LAYOUT_DETAIL = 32780;
inline constexpr uint32_t ID_CALC_SETTINGS = 33327;
inline constexpr uint32_t ID_INSTRUMENT_SETTINGS = 33330;
inline constexpr uint32_t ID_PC_SETTINGS = 33332;
inline constexpr uint32_t ID_AMP_SETTINGS = 33334;
inline constexpr uint32_t ID_TRIGGER_SETTINGS = 33337;
inline constexpr uint32_t ID_SYSTEM_SETTINGS = 33339;
inline constexpr uint32_t ID_RECORD_MEMORY_SETTINGS = 33341;
inline constexpr uint32_t ID_ACQ_TRANSITION = 33356;
inline constexpr uint32_t ID_MEMORY_CONVERSION = 33357;
inline constexpr uint32_t ID_EXCEL_TRANSFER = 33361;
inline constexpr uint32_t ID_FFT_SETTINGS = 33587;
inline constexpr uint32_t ID_TRIGGER_SETTINGS_ALT = 58430;

// Commands of the acquisition document.
inline constexpr uint32_t ID_TB_MARK = 362;
inline constexpr uint32_t ID_TB_FEED = 363;
inline constexpr uint32_t ID_TB_AMP_SETTINGS = 367;
inline constexpr uint32_t ID_TB_RECORD_MEMORY = 368;
inline constexpr uint32_t ID_TB_TRIGGER_SETTINGS = 369;
inline constexpr uint32_t ID_TB_FILE_SEND = 370;
inline constexpr uint32_t ID_TB_ANNOTATION = 388;
inline constexpr uint32_t ID_TB_DATA_SEND = 389;
inline constexpr uint32_t ID_AMP_SETTINGS_ALT = 639;
inline constexpr uint32_t ID_DECIMAL_POINT = 33325;
inline constexpr uint32_t ID_DIVIDED_DISPLAY = 33351;
inline constexpr uint32_t ID_CASCADE_DISPLAY = 33352;
inline constexpr uint32_t ID_MARK = 33411;
inline constexpr uint32_t ID_FEED = 33412;
inline constexpr uint32_t ID_DATA_DISPLAY_SETTINGS = 33586;
inline constexpr uint32_t ID_ANNOTATION = 33620;
inline constexpr uint32_t ID_DATA_SEND = 33621;
inline constexpr uint32_t ID_DISPLAY_SETTINGS = 33633;

// Context menus of the acquisition view: the instrument's (device code 401) and the others'.
inline constexpr uint32_t IDR_CONTEXT_MENU = 230;
inline constexpr uint32_t IDR_CONTEXT_MENU_401 = 58120;
