/*
 * Gives the numbers that tell the analysis document, window, view and frame which command was
 * chosen, and the messages the frame receives. Commands and messages are separate number spaces,
 * since a command travels as the parameter of WM_COMMAND while a notice is itself the message. The
 * constants are compile-time values, so they can serve as case labels.
 */
#pragma once
// Command numbers of the analysis document (the program's own; never change).
// The add-sheet commands 33401-33406 are in app/shell/ShellIds.h.

#include <cstdint>

inline constexpr uint32_t ID_ANA_CALC_SETTINGS = 33327;
inline constexpr uint32_t ID_ANA_FFT_SETTINGS = 33587;
inline constexpr uint32_t ID_ANA_DEVICE_RECORDING = 33330;
inline constexpr uint32_t ID_ANA_PC_RECORDING = 33332;
inline constexpr uint32_t ID_ANA_AMP_SETTINGS = 33334;
inline constexpr uint32_t ID_ANA_RECORD_MEMORY = 33341;
// Three distinct numbers: a handler or enabled state bound to one does not cover the other two.
// This one exceeds 32767, so a signed 16-bit variable would turn it negative.
inline constexpr uint32_t ID_ANA_FILE_SAVE_AS = 57605;
inline constexpr uint32_t ID_ANA_SAVE_AS_TOOLBAR = 372;
inline constexpr uint32_t ID_ANA_SAVE_AS_MENU = 33627;

// The analysis window's display commands (menu, toolbar, view context menu).
inline constexpr uint32_t ID_ANA_DISPLAY_SETTINGS = 33633;
inline constexpr uint32_t ID_ANA_DATA_DISPLAY_SETTINGS = 33586;
inline constexpr uint32_t ID_ANA_DATA_DISPLAY_SETTINGS_TB = 380;
inline constexpr uint32_t ID_ANA_DATA_DISPLAY_SETTINGS_HERE = 33325;
inline constexpr uint32_t ID_ANA_DIVIDED = 33351;
inline constexpr uint32_t ID_ANA_CASCADE = 33352;
// Shares nothing with 33352 above, so each number needs its own routing.
inline constexpr uint32_t ID_ANA_CASCADE_TB = 375;
inline constexpr uint32_t ID_ANA_DIV = 33353;
inline constexpr uint32_t ID_ANA_CURSOR = 33547;
inline constexpr uint32_t ID_ANA_CURSOR_TB = 376;
inline constexpr uint32_t ID_ANA_READ_VALUE = 33550;
inline constexpr uint32_t ID_ANA_READ_MAX = 33551;
inline constexpr uint32_t ID_ANA_READ_MAX_TB = 377;
inline constexpr uint32_t ID_ANA_READ_MIN = 33552;
inline constexpr uint32_t ID_ANA_READ_MIN_TB = 378;
inline constexpr uint32_t ID_ANA_READ_Y_DIFF = 33553;
inline constexpr uint32_t ID_ANA_READ_Y_DIFF_TB = 379;
inline constexpr uint32_t ID_ANA_READ_X_DIFF = 33554;
// Breaks the run 377 to 379 because 380 to 382 are taken here; no fixed offset links these pairs.
inline constexpr uint32_t ID_ANA_READ_X_DIFF_TB = 384;
inline constexpr uint32_t ID_ANA_ADD_COMMENT = 33548;
inline constexpr uint32_t ID_ANA_ADD_COMMENT_TB = 381;
inline constexpr uint32_t ID_ANA_ADD_LINE = 33549;
inline constexpr uint32_t ID_ANA_ADD_LINE_TB = 382;
inline constexpr uint32_t ID_ANA_WAVES_DATA_POPUP = 33467;
inline constexpr uint32_t ID_ANA_TRIGGER_SETTINGS = 33337;
inline constexpr uint32_t ID_ANA_SYSTEM_SETTINGS = 33339;
inline constexpr uint32_t ID_ANA_DELETE = 33623;

// The analysis view's own commands (its context menus).
inline constexpr uint32_t ID_ANA_VIEW_CURSOR = 1025;
inline constexpr uint32_t ID_ANA_VIEW_STATISTICS = 1034;
inline constexpr uint32_t ID_ANA_VIEW_EDIT = 33622;
inline constexpr uint32_t ID_ANA_VIEW_PRINT = 373;

// The analysis frame's commands.
inline constexpr uint32_t ID_ANA_CYCLE_MODE = 107;
// The four mode numbers are contiguous but not listed in order: a range test runs from 32777
// (full) to 32780 (detail).
inline constexpr uint32_t ID_ANA_MODE_NORMAL = 32779;
inline constexpr uint32_t ID_ANA_MODE_DETAIL = 32780;
inline constexpr uint32_t ID_ANA_MODE_2 = 32778;
inline constexpr uint32_t ID_ANA_MODE_FULL = 32777;
inline constexpr uint32_t ID_ANA_ALARM_STOP = 310;
inline constexpr uint32_t ID_ANA_TRIGGER_SETTINGS_ALT = 58430;

// Notices the analysis frame receives (WM_USER + n).
inline constexpr uint32_t WM_ANA_DEVICE_NOTICE = 0x0400 + 100;
// The base is WM_USER written out, so this header needs no Windows header; 0x0400 + 100 gives
// 1124. Such numbers have meaning only for the window class that receives them.
inline constexpr uint32_t WM_ANA_CALC_NOTICE = 0x0400 + 101;
inline constexpr uint32_t WM_ANA_TREE_REQUEST = 0x0400 + 102;
inline constexpr uint32_t WM_ANA_ANALYSIS_NOTICE = 0x0400 + 103;
inline constexpr uint32_t WM_ANA_DISPLAY_NOTICE = 0x0400 + 104;
inline constexpr uint32_t WM_ANA_SHEET_NOTICE = 0x0400 + 105;
inline constexpr uint32_t WM_ANA_REPAINT = 0x0400 + 113;
