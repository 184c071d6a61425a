/*
 * Names the texts of the acquisition window by number and declares the functions that fetch them.
 * Callers pass an id to AcqString for a fixed text, or to AcqFormat with one argument for each %
 * mark of its pattern. The numbers come from several ranges and are not sorted, so a search for a
 * free one has to cover the whole list. The wording itself stands in the matching source file, and
 * each id here has its row there.
 */
#pragma once
// The acquisition window's texts in the executable's string table (module
// "korundex"). Ids are append-only: a number once given keeps its text.

#include "app/shell/WindowMenus.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "app/shell/TextFormat.h"

// The two captions hold a run of asterisks that is plain text, not a % mark, so AcqFormat has
// nothing to fill in there.
inline constexpr uint32_t IDS_STS_CAPTION_DEVICE = 204;
inline constexpr uint32_t IDS_STS_CAPTION_PC = 206;
inline constexpr uint32_t IDS_STS_ON_STOP = 211;
inline constexpr uint32_t IDS_STS_RECORDING = 213;
// The _RUN forms take a second integer, the count before "th"; the forms without it take only the
// number after "No".
inline constexpr uint32_t IDS_STS_RECORDING_RUN = 215;
inline constexpr uint32_t IDS_STS_TRIGGER_WAIT = 217;
inline constexpr uint32_t IDS_STS_TRIGGER_WAIT_RUN = 218;
inline constexpr uint32_t IDS_STS_NO_ANSWER = 60290;
// Takes the device number as an integer, then the scan count as text.
inline constexpr uint32_t IDS_FLAGGED_SCANS = 60291;
// Takes one text, the place of the saved recording, which is put on a line of its own.
inline constexpr uint32_t IDS_RUN_ERROR_SAVED = 60292;
inline constexpr uint32_t IDS_RUN_ERROR_NOTHING = 60293;
inline constexpr uint32_t IDS_RUN_ERROR_LOG = 60294;
// Takes three arguments in this order: device number, seconds of silence, scans lost. The last two
// are texts, so the caller formats the numbers itself.
inline constexpr uint32_t IDS_SILENT_LOST_SCANS = 60295;
inline constexpr uint32_t IDS_UNREAD_SCANS = 60296;
inline constexpr uint32_t IDS_UNUSABLE_LOST_SCANS = 60297;
// The message line while a start waits for its instruments.
inline constexpr uint32_t IDS_MSG_STARTING = 60298;
inline constexpr uint32_t IDS_INSTRUMENT_RECORDING = 260;
inline constexpr uint32_t IDS_NO_DISPLAY_DATA = 238;
inline constexpr uint32_t IDS_LOGIC_NO_DATA = 60767;  // a logic channel's newest word is missing
inline constexpr uint32_t IDS_LOGIC_ERROR = 60768;    // "ERROR(%d)"
inline constexpr uint32_t IDS_FILE_OPEN_IN_REPLAY = 273;
// Takes two texts, the two ends of the range, joined by a dash.
inline constexpr uint32_t IDS_SAMPLING_RATE_RANGE = 278;
inline constexpr uint32_t IDS_PRITRIGGER_TOO_LARGE = 309;
inline constexpr uint32_t IDS_EXCEL_FAILED = 5321;
inline constexpr uint32_t IDS_EXCEL_TOO_FAST = 5322;
inline constexpr uint32_t IDS_CASE_SETTING_SHORT = 58127;

// The acquisition window's own block.
inline constexpr uint32_t IDS_STS_TITLE = 60200;
inline constexpr uint32_t IDS_FOLDER_NOT_MADE = 60201;
inline constexpr uint32_t IDS_SAVE_FAILED = 60202;
inline constexpr uint32_t IDS_FILE_EXISTS = 60203;
inline constexpr uint32_t IDS_CREATE_THREAD_ERROR = 60204;
inline constexpr uint32_t IDS_SAVE_FAILED_KEPT = 60205;
inline constexpr uint32_t IDS_LOST_SCANS = 60206;
inline constexpr uint32_t IDS_LOST_SCANS_SAVED = 60207;
inline constexpr uint32_t IDS_LOST_SCANS_LOG = 60208;
// Takes the same arguments as IDS_LOST_SCANS, device number and then scan count, but is worded as
// a single line.
inline constexpr uint32_t IDS_MSG_LOST_SCANS = 60209;
// A word, not a pattern; it fits a %s count slot, which could not be said of a %d one.
inline constexpr uint32_t IDS_LOST_SCANS_SOME = 60221;
// Takes four arguments: device number, then three texts, the last being the reason.
// IDS_DEVICE_NOT_ADDED takes the same four, so the two can be swapped by id alone.
inline constexpr uint32_t IDS_DEVICE_NOT_OPENED = 60222;
inline constexpr uint32_t IDS_SAVE_WITHOUT_DEVICE = 60223;
inline constexpr uint32_t IDS_OPENING_DEVICE = 60224;
inline constexpr uint32_t IDS_OPENING_DEVICE_TITLE = 60225;
inline constexpr uint32_t IDS_DEVICE_NOT_ADDED = 60226;
inline constexpr uint32_t IDS_MSG_MONITOR_START = 60210;
inline constexpr uint32_t IDS_MSG_MONITOR_END = 60211;
inline constexpr uint32_t IDS_MSG_MEASURE_START_PC = 60212;
inline constexpr uint32_t IDS_MSG_MEASURE_START_DEV = 60213;
inline constexpr uint32_t IDS_MSG_MEASURE_END = 60214;
inline constexpr uint32_t IDS_MSG_STOP_ERROR = 60215;
inline constexpr uint32_t IDS_MSG_OPENED = 60216;
inline constexpr uint32_t IDS_MSG_NORMAL_END = 60217;
inline constexpr uint32_t IDS_MSG_CANCEL = 60218;
inline constexpr uint32_t IDS_MSG_DEV_START = 60219;
inline constexpr uint32_t IDS_MSG_RECONNECT_ERROR = 60220;
// In menu texts the & marks the access key, here M; it is not shown as a character.
inline constexpr uint32_t IDS_MENU_MEASURE = 60230;
inline constexpr uint32_t IDS_MENU_MONITOR = 60231;
inline constexpr uint32_t IDS_MENU_RECORD_START = 60232;
inline constexpr uint32_t IDS_MENU_RECORD_END = 60233;
inline constexpr uint32_t IDS_MENU_MANUAL_TRIGGER = 60234;
inline constexpr uint32_t IDS_MENU_LAYOUT = 60237;
inline constexpr uint32_t IDS_MENU_LAYOUT_DISPLAY = 60240;
inline constexpr uint32_t IDS_MENU_DATA_TRANSITION = 60249;
inline constexpr uint32_t IDS_MENU_ACQ_TRANSITION = 60250;
inline constexpr uint32_t IDS_MENU_MEMORY_CONVERSION = 60251;
inline constexpr uint32_t IDS_MENU_EXCEL_TRANSFER = 60252;
inline constexpr uint32_t IDS_MENU_DATA_DISPLAY_SETTINGS = 60254;
inline constexpr uint32_t IDS_MENU_DISPLAY_SETTINGS_PAGE = 60255;
inline constexpr uint32_t IDS_MENU_DIVIDED_DISPLAY = 60256;
inline constexpr uint32_t IDS_MENU_CASCADE_DISPLAY = 60257;
inline constexpr uint32_t IDS_FUNCTION_UNAVAILABLE = 60258;
inline constexpr uint32_t IDS_FUNCTION_UNAVAILABLE_JA = 60259;
// The text argument comes first and the integer second, unlike the device messages, which start
// with the number.
inline constexpr uint32_t IDS_CALC_REFERRED = 60260;
inline constexpr uint32_t IDS_ANALYSIS_REFERRED = 60261;
inline constexpr uint32_t IDS_DELETE_ASK = 60262;
inline constexpr uint32_t IDS_CTX_NEW_WINDOW = 60263;
// The context menu has its own ids even where the word equals a menu bar text, as "Mark" does at
// 60280, so a change to one leaves the other as it was.
inline constexpr uint32_t IDS_CTX_MARK = 60266;
inline constexpr uint32_t IDS_CTX_FEED = 60267;
inline constexpr uint32_t IDS_CTX_ANNOTATION = 60268;
inline constexpr uint32_t IDS_CTX_AMP_SETTINGS = 60269;
inline constexpr uint32_t IDS_CTX_RECORD_MEMORY = 60270;
inline constexpr uint32_t IDS_CTX_TRIGGER_SETTINGS = 60271;
inline constexpr uint32_t IDS_CTX_ACQ_TRANSITION = 60272;
inline constexpr uint32_t IDS_CTX_CASE_SETTINGS = 60278;
inline constexpr uint32_t IDS_MENU_FEED = 60279;
inline constexpr uint32_t IDS_MENU_MARK = 60280;
inline constexpr uint32_t IDS_MENU_ANNOTATION = 60281;
inline constexpr uint32_t IDS_MENU_DATA_SEND = 60282;
// Takes the instrument number, the interval asked for and the interval used instead, the last two
// as texts.
inline constexpr uint32_t IDS_RUN_AT_INSTRUMENT_INTERVAL = 60780;
inline constexpr uint32_t IDS_RUN_INTERVALS_DIFFER = 60781;
// The message line once an instrument that did not answer answers again.
inline constexpr uint32_t IDS_DEVICE_ANSWERS_AGAIN = 60790;
// A run stopped while it still waited for its start trigger.
inline constexpr uint32_t IDS_NO_TRIGGER_NOTHING_RECORDED = 60791;

// Registers the table (once; safe from any thread).
void RegisterAcquisitionStrings();
// The text of id in the current language.
std::string AcqString(uint32_t id);

// Arguments are matched to the % marks by position. The braced list lives only until the call's
// full expression ends, so it must not be kept.
std::string AcqFormat(uint32_t id, std::initializer_list<TextArg> args);
