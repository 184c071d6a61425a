#pragma once
// The analysis windows' texts in the executable's string table. The numbers
// below 60000 are the program's own; 60500 and up are this family's block.
// Ids are append-only: a number once given keeps its text for good.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr uint32_t IDS_ANA_PROJECT = 137;
inline constexpr uint32_t IDS_ANA_DELETE_CONFIRM = 154;   // after the node's name
inline constexpr uint32_t IDS_ANA_CALC_REFERRED = 207;    // node name, F number
inline constexpr uint32_t IDS_ANA_ANALYSIS_REFERRED = 280;
inline constexpr uint32_t IDS_ANA_CALCULATION = 140;
inline constexpr uint32_t IDS_ANA_MONITOR = 142;
inline constexpr uint32_t IDS_ANA_SAMPLING_SPEED = 189;
inline constexpr uint32_t IDS_ANA_NO_DISPLAY_DATA = 238;
inline constexpr uint32_t IDS_ANA_SAVE_FAILED = 223;
inline constexpr uint32_t IDS_ANA_THUMBNAIL_MAKING = 258;
inline constexpr uint32_t IDS_ANA_SHEET_MAKING = 259;
inline constexpr uint32_t IDS_ANA_FILE_OPEN_ELSEWHERE = 274;
inline constexpr uint32_t IDS_ANA_CURSOR_VIEW = 3355;
inline constexpr uint32_t IDS_ANA_Y_UNITS = 3356;
inline constexpr uint32_t IDS_ANA_TIME = 5401;

inline constexpr uint32_t IDS_ANA_FILE_OPEN_ERROR = 60500;
inline constexpr uint32_t IDS_ANA_FILE_READ_ERROR = 60501;
inline constexpr uint32_t IDS_ANA_FILE_CONVERT_ERROR = 60502;
inline constexpr uint32_t IDS_ANA_FILE_NAME_ERROR = 60503;
inline constexpr uint32_t IDS_ANA_SETTINGS_DAMAGED = 60504;
// Why a file opens in no window, shown with its name.
inline constexpr uint32_t IDS_ANA_NOT_CONVERTED = 60651;   // the converter gave no reason
inline constexpr uint32_t IDS_ANA_NOT_A_RECORDING = 60652; // %s reason
inline constexpr uint32_t IDS_ANA_CUT_SHORT = 60653;       // %s device, %s claimed, %s held
inline constexpr uint32_t IDS_ANA_CUT_SHORT_ONE = 60654;   // the same, one held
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
// The analysis frame's notices on the message line.
inline constexpr uint32_t IDS_ANA_DATA_ERROR = 60542;
inline constexpr uint32_t IDS_ANA_INDEX_ERROR = 60543;
inline constexpr uint32_t IDS_ANA_DEVICE_FILE_ERROR = 60544; // "Device %d: File Error"
inline constexpr uint32_t IDS_ANA_DEVICE_ERROR = 60545;      // "Device %d: (%d)%s"
inline constexpr uint32_t IDS_ANA_CALC_OK = 60546;           // 60546 + k for status -k: "CH%d:CALC_...(%d)"
inline constexpr uint32_t IDS_ANA_CALC_FUNCCH = 60552;
// The analysis window's menus.
inline constexpr uint32_t IDS_ANA_MENU_ANALYSIS = 60560;
inline constexpr uint32_t IDS_ANA_MENU_DELETE = 60561;
inline constexpr uint32_t IDS_ANA_MENU_DISPLAY_SETTINGS = 60562;
inline constexpr uint32_t IDS_ANA_MENU_DATA_DISPLAY_SETTINGS = 60563;
inline constexpr uint32_t IDS_ANA_MENU_WAVES = 60564;
inline constexpr uint32_t IDS_ANA_MENU_DATA = 60565;
inline constexpr uint32_t IDS_ANA_MENU_DIVIDED = 60566;
inline constexpr uint32_t IDS_ANA_MENU_CASCADE = 60567;
inline constexpr uint32_t IDS_ANA_MENU_DIV = 60568;
inline constexpr uint32_t IDS_ANA_MENU_NEW_WINDOW = 60569;
inline constexpr uint32_t IDS_ANA_MENU_CURSOR = 60570;
inline constexpr uint32_t IDS_ANA_MENU_CURSOR_DISPLAY = 60571;
inline constexpr uint32_t IDS_ANA_MENU_READ_VALUE = 60572;
inline constexpr uint32_t IDS_ANA_MENU_READ_MAX = 60573;
inline constexpr uint32_t IDS_ANA_MENU_READ_MIN = 60574;
inline constexpr uint32_t IDS_ANA_MENU_READ_Y_DIFF = 60575;
inline constexpr uint32_t IDS_ANA_MENU_READ_X_DIFF = 60576;
inline constexpr uint32_t IDS_ANA_MENU_COMMENT = 60577;
inline constexpr uint32_t IDS_ANA_MENU_LINE = 60578;
inline constexpr uint32_t IDS_ANA_MENU_SAVE_DATA = 60579;
inline constexpr uint32_t IDS_ANA_MENU_SAVE_AS = 60580;
// The analysis view's context menus.
inline constexpr uint32_t IDS_ANA_CTX_READ_MAX = 60620;
inline constexpr uint32_t IDS_ANA_CTX_READ_MIN = 60621;
inline constexpr uint32_t IDS_ANA_CTX_READ_Y_DIFF = 60622;
inline constexpr uint32_t IDS_ANA_CTX_READ_T_DIFF = 60623;
inline constexpr uint32_t IDS_ANA_CTX_STATISTICS = 60624;
inline constexpr uint32_t IDS_ANA_CTX_SUPERPOSITION = 60625;
inline constexpr uint32_t IDS_ANA_CTX_WAVES_DATA = 60626;
inline constexpr uint32_t IDS_ANA_CTX_COMMENT = 60627;
inline constexpr uint32_t IDS_ANA_CTX_LINE = 60628;
inline constexpr uint32_t IDS_ANA_CTX_EDIT = 60629;
// The data table's cell of a sample lost in a gap of the recording.
inline constexpr uint32_t IDS_ANA_LOST_SAMPLE = 60650;

// The text of id in the current language (registers the table on first use).
std::string AnalyseString(uint32_t id);
// format with each "%s" or "%d" replaced by the next of args, in order.
std::string FormatArgs(std::string_view format, std::initializer_list<std::string> args);
// The message-line text of a calculation result from -8 to -1; empty otherwise.
std::string CalcErrorText(int result);
