#pragma once
// The analysis windows' texts in the executable's string table. The numbers
// below 60000 are the program's own; 60500 and up are this family's block.
// Ids are append-only: a number once given keeps its text for good.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr uint32_t IDS_ANA_PROJECT = 137;
inline constexpr uint32_t IDS_ANA_CALCULATION = 140;
inline constexpr uint32_t IDS_ANA_MONITOR = 142;
inline constexpr uint32_t IDS_ANA_SAMPLING_SPEED = 189;
inline constexpr uint32_t IDS_ANA_NO_DISPLAY_DATA = 238;
inline constexpr uint32_t IDS_ANA_SAVE_FAILED = 223;
inline constexpr uint32_t IDS_ANA_THUMBNAIL_MAKING = 258;
inline constexpr uint32_t IDS_ANA_SHEET_MAKING = 259;
inline constexpr uint32_t IDS_ANA_FILE_OPEN_ELSEWHERE = 274;
inline constexpr uint32_t IDS_ANA_TIME = 5401;

inline constexpr uint32_t IDS_ANA_FILE_OPEN_ERROR = 60500;
inline constexpr uint32_t IDS_ANA_FILE_READ_ERROR = 60501;
inline constexpr uint32_t IDS_ANA_FILE_CONVERT_ERROR = 60502;
inline constexpr uint32_t IDS_ANA_FILE_NAME_ERROR = 60503;
inline constexpr uint32_t IDS_ANA_SETTINGS_DAMAGED = 60504;
inline constexpr uint32_t IDS_ANA_SAVE_NO_DEVICE = 60505;
inline constexpr uint32_t IDS_ANA_SAVE_FILTER = 60506;
inline constexpr uint32_t IDS_ANA_NO_DATA = 60507;
inline constexpr uint32_t IDS_ANA_DEVICE_OPENED = 60508; // "Device %d: Opened"
inline constexpr uint32_t IDS_ANA_CALC_ERROR_SYNTAX = 60511; // 60510 + 1 for -1 ... 60518 for -8
inline constexpr uint32_t IDS_ANA_CALC_ERROR_DATA = 60518;
inline constexpr uint32_t IDS_ANA_PROGRESS = 60520;        // "%d/%d"
inline constexpr uint32_t IDS_ANA_PROGRESS_TEXT = 60521;   // "%s %d/%d"
inline constexpr uint32_t IDS_ANA_STEP = 60530;
// Grid legends of a Y-T sheet's title bar (printf formats).
inline constexpr uint32_t IDS_ANA_GRID_AUTO = 60531;
inline constexpr uint32_t IDS_ANA_GRID_DIV_AUTO = 60532;   // value per division, unit
inline constexpr uint32_t IDS_ANA_GRID_FIXED = 60533;      // y step, t step
inline constexpr uint32_t IDS_ANA_GRID_DIV_FIXED = 60534;  // value per division, unit, t step
inline constexpr uint32_t IDS_ANA_TIME_LEGEND = 60535;
inline constexpr uint32_t IDS_ANA_MARK_MAX = 60536;
inline constexpr uint32_t IDS_ANA_MARK_MIN = 60537;
inline constexpr uint32_t IDS_ANA_MARK_PP = 60538;
inline constexpr uint32_t IDS_ANA_MARK_TRIGGER = 60539;
inline constexpr uint32_t IDS_ANA_LOGIC_NO_DATA = 60540;
inline constexpr uint32_t IDS_ANA_LOGIC_ERROR = 60541;     // "ERROR(%d)"

// The text of id in the current language (registers the table on first use).
std::string AnalyseString(uint32_t id);
// format with each "%s" or "%d" replaced by the next of args, in order.
std::string FormatArgs(std::string_view format, std::initializer_list<std::string> args);
// The message-line text of a calculation result from -8 to -1; empty otherwise.
std::string CalcErrorText(int result);
