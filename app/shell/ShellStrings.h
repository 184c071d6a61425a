/*
 * Gives every shell text a fixed number and offers the two calls that make the texts available.
 * The numbers fall into separate ranges: low ones for two messages and the toolbar tips, some in
 * the 58000s, and a block from 60100 for the rescue questions, menus, dialogs and import errors.
 * An id is only a key: its text is the row with the same id in kShellStrings, so an id added here
 * without a row there has no text in this table.
 */
#pragma once
// The executable's string table (module "korundex"): ids of the shell's texts.
// Ids are append-only: a number once given keeps its text for good.

#include <cstdint>
#include <string>
#include <string_view>

// Registration and lookup both use this one constant; were they to name different modules, the ids
// would be looked for outside the table that holds them.
inline constexpr std::string_view kShellModule = "korundex";

inline constexpr uint32_t IDS_STOP_RECORDING = 156;
inline constexpr uint32_t IDS_ONLY_FOUR_ANALYSE = 157;

// Toolbar texts (tips) by the ids the toolbars name.
inline constexpr uint32_t IDS_TB_NEW_PROJECT = 392;
inline constexpr uint32_t IDS_TB_WRITE_START = 393;
inline constexpr uint32_t IDS_TB_WRITE_STOP = 394;
inline constexpr uint32_t IDS_TB_MANUAL_TRIGGER = 395;
inline constexpr uint32_t IDS_TB_MARK_FONT = 396;
inline constexpr uint32_t IDS_TB_PAPER_SEND = 397;
inline constexpr uint32_t IDS_TB_LIST_FONT = 398;
// The numbers jump from 398 to 401 here and from 416 to 418 further down. Toolbars name these ids,
// so closing the gaps by renumbering would give their buttons the wrong tips.
inline constexpr uint32_t IDS_TB_AMP_SETTING = 401;
inline constexpr uint32_t IDS_TB_DATA_MEMORY = 402;
inline constexpr uint32_t IDS_TB_TRIGGER_SETTING = 403;
inline constexpr uint32_t IDS_TB_FILE_SEND = 404;
inline constexpr uint32_t IDS_TB_OPEN_DATA = 405;
inline constexpr uint32_t IDS_TB_DATA_SAVE = 406;
inline constexpr uint32_t IDS_TB_PRINT = 407;
inline constexpr uint32_t IDS_TB_WAVE_DATA = 408;
inline constexpr uint32_t IDS_TB_OVERLAP = 409;
inline constexpr uint32_t IDS_TB_CURSOR = 410;
inline constexpr uint32_t IDS_TB_MAX = 411;
inline constexpr uint32_t IDS_TB_MIN = 412;
inline constexpr uint32_t IDS_TB_Y_VARIATION = 413;
inline constexpr uint32_t IDS_TB_DATA_DISPLAY_SETTING = 414;
inline constexpr uint32_t IDS_TB_FONT = 415;
inline constexpr uint32_t IDS_TB_LINE = 416;
inline constexpr uint32_t IDS_TB_TIME_DISPLAY = 418;
inline constexpr uint32_t IDS_TB_CHANGE_CHANNEL = 419;
inline constexpr uint32_t IDS_TB_DESIGN_MODE = 420;
// This id and the next lie outside the run from 392 to 420 but are toolbar tips all the same, so a
// range check on that run would miss them.
inline constexpr uint32_t IDS_TB_MONITOR = 637;
inline constexpr uint32_t IDS_TB_NEW_WINDOW = 640;

// Separate from the toolbar tip IDS_TB_CHANGE_CHANNEL: editing one text leaves the other as it is.
inline constexpr uint32_t IDS_CHANGE_CHANNELS = 58128;
inline constexpr uint32_t IDS_RECORD_TO_DEVICE = 58434;
inline constexpr uint32_t IDS_RECORD_TO_PC = 58435;

// The shell's own block.
inline constexpr uint32_t IDS_RESCUE_ASK_SAVE = 60100;
inline constexpr uint32_t IDS_RESCUE_ASK_OPEN = 60101;
// This text reports the failure and also asks whether to delete the file, so it needs a yes or no
// answer, unlike IDS_RESCUE_DELETE_FAILED, which only informs.
inline constexpr uint32_t IDS_RESCUE_SAVE_FAILED = 60102;
inline constexpr uint32_t IDS_RESCUE_ASK_DELETE = 60103;
inline constexpr uint32_t IDS_RESCUE_DELETE_FAILED = 60104;
inline constexpr uint32_t IDS_APP_TITLE = 60105;
// The menu texts start at 60110, leaving 60106 to 60109 without a text.
inline constexpr uint32_t IDS_MENU_FILE = 60110;
inline constexpr uint32_t IDS_MENU_NEW_PROJECT = 60111;
inline constexpr uint32_t IDS_MENU_OPEN_PROJECT = 60112;
inline constexpr uint32_t IDS_MENU_SAVE_PROJECT = 60113;
inline constexpr uint32_t IDS_MENU_OPEN_DATA = 60114;
inline constexpr uint32_t IDS_MENU_SET_PROJECT = 60115;
inline constexpr uint32_t IDS_MENU_DATA_CONVERSION = 60116;
inline constexpr uint32_t IDS_MENU_ENVIRONMENT = 60117;
inline constexpr uint32_t IDS_MENU_PRINTER_SETUP = 60118;
inline constexpr uint32_t IDS_MENU_EXIT = 60119;
inline constexpr uint32_t IDS_MENU_VIEW = 60120;
inline constexpr uint32_t IDS_MENU_TOOLBAR = 60121;
inline constexpr uint32_t IDS_MENU_WINDOW = 60122;
inline constexpr uint32_t IDS_MENU_CLOSE_ALL = 60123;
inline constexpr uint32_t IDS_MENU_HELP = 60124;
inline constexpr uint32_t IDS_MENU_ABOUT = 60125;
inline constexpr uint32_t IDS_MENU_YT = 60126;
inline constexpr uint32_t IDS_MENU_DIGITAL = 60127;
inline constexpr uint32_t IDS_MENU_XY = 60128;
inline constexpr uint32_t IDS_MENU_BAR = 60129;
inline constexpr uint32_t IDS_MENU_FFT = 60130;
inline constexpr uint32_t IDS_MENU_OPEN_NEW_PROJECT = 60131;
inline constexpr uint32_t IDS_MENU_OBJECT_CHANNEL = 60132;
inline constexpr uint32_t IDS_ABOUT_TITLE = 60133;
inline constexpr uint32_t IDS_STATUS_READY = 60134;
inline constexpr uint32_t IDS_BUTTON_OK = 60135;
inline constexpr uint32_t IDS_PROJECT_PAGE = 60136;
inline constexpr uint32_t IDS_PROJECT_NAME = 60137;
inline constexpr uint32_t IDS_OPEN_DISPLAY_SETTINGS = 60138;
inline constexpr uint32_t IDS_DISPLAY_DATA_FILTER = 60139;
inline constexpr uint32_t IDS_FILE_TYPE_ERROR = 60140;
inline constexpr uint32_t IDS_IMPORT_READ_ERROR = 60141;
inline constexpr uint32_t IDS_IMPORT_NO_DISPLAY = 60142;
// This text and the next two contain one "%s" each and have to pass through FormatText before they
// are shown.
inline constexpr uint32_t IDS_PICTURE_MISSING = 60143;
inline constexpr uint32_t IDS_PICTURE_UNREADABLE = 60144;
// The highest number of the block; the next text appended to it takes 60146.
inline constexpr uint32_t IDS_PICTURE_PATH_CHARS = 60145;

// Registers the table (once; safe from any thread).
void RegisterShellStrings();
// The text of id in the current language.
std::string ShellString(uint32_t id);
