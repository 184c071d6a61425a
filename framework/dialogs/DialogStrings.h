/*
 * Gives the dialogs' texts their numbers and declares the two functions that serve them. A dialog
 * passes a number to DlgString, which registers the table if needed and returns the text for the
 * current language. The numbers fall into separate blocks, with the control captions from 62090
 * upwards, and have gaps; within the first block they are not in ascending order, so look through
 * the whole list before choosing a new one. Some callers may add an index to a base number, so the
 * numbers just after such a base are taken even though no constant names them.
 */
#pragma once
// Texts of the library's dialogs and controls (module "Gaugeworks"): the
// messages they show and the captions of their controls. Ids are
// append-only: a number once given keeps its text for good.

#include <cstdint>
#include <string>

// Given by the dialogs' own messages.
inline constexpr uint32_t IDS_OUTPUT_MAX = 5102;
inline constexpr uint32_t IDS_OUTPUT_MIN = 5103;
// The arguments are an int and then a C string: 3 and "Temp" give "CH3:Temp".
inline constexpr uint32_t IDS_CHANNEL_LABEL = 5109;      // "CH%d:%s"
// At least 12 characters wide with four decimals, right-aligned: 1.5 becomes "1.5000" with six
// blanks before it. Larger numbers widen the text instead of being cut.
inline constexpr uint32_t IDS_VALUE_FORMAT = 5125;       // "%12.4f"
inline constexpr uint32_t IDS_TIME_SYNC_CONFIRM = 5241;
inline constexpr uint32_t IDS_PROGRESS_OPEN_TITLE = 5322;
inline constexpr uint32_t IDS_PROGRESS_OPEN_TEXT = 5323;
inline constexpr uint32_t IDS_PROGRESS_SAVE_TITLE = 5324;
inline constexpr uint32_t IDS_PROGRESS_SAVE_TEXT = 5325;
inline constexpr uint32_t IDS_FULL_SCALE_AREA = 5271;
inline constexpr uint32_t IDS_UNIT = 5272;
// Same format as IDS_VALUE_FORMAT at present but a number of its own, so changing one does not
// alter the other.
inline constexpr uint32_t IDS_INOUT_FORMAT = 5273;       // "%12.4f"
inline constexpr uint32_t IDS_CURRENT_INPUT_VALUE = 5274;
inline constexpr uint32_t IDS_CURRENT_OUTPUT_VALUE = 5275;
// Base of five consecutive numbers, 5332 to 5336, reached by adding an index of 0 to 4. The next
// number already belongs to the stop bits, so the run cannot grow in place.
inline constexpr uint32_t IDS_PARITY_FIRST = 5332;       // none, odd, even, mark, space
// Base of three numbers, 5337 to 5339. The offset is a position and not the count of stop bits:
// offset 1 is "1.5" and offset 2 is "2".
inline constexpr uint32_t IDS_STOP_BITS_FIRST = 5337;    // 1, 1.5, 2
inline constexpr uint32_t IDS_FLOW_HARDWARE = 5347;
inline constexpr uint32_t IDS_COPY_NO_SOURCE = 5348;
inline constexpr uint32_t IDS_COPY_NO_DESTINATIONS = 5349;
inline constexpr uint32_t IDS_COPY_NONE_SELECTED = 5350;
// The text states the limit of 1024 in words, so it must follow CCopyDevSetDlg::kMaxDevices.
inline constexpr uint32_t IDS_COPY_TOO_MANY = 5351;
inline constexpr uint32_t IDS_COPY_FAILED = 5352;
inline constexpr uint32_t IDS_TIME_SYNC_FAILED = 5354;
inline constexpr uint32_t IDS_TIME_SYNC_DONE = 5355;
inline constexpr uint32_t IDS_ENV_TAB_SYSTEM = 61204;
inline constexpr uint32_t IDS_ENV_TAB_DRAW = 61205;
inline constexpr uint32_t IDS_NO_RECORDER_SELECTED = 61209;
inline constexpr uint32_t IDS_SELECT_WORK_FOLDER = 61212;
// The four units run from 61215 to 61218 in the order s, ms, us, points; keep them together and in
// this order if a list is ever filled by offset.
inline constexpr uint32_t IDS_REVISION_UNIT_S = 61215;
inline constexpr uint32_t IDS_REVISION_UNIT_MS = 61216;
inline constexpr uint32_t IDS_REVISION_UNIT_US = 61217;
inline constexpr uint32_t IDS_REVISION_UNIT_POINTS = 61218;
// Not next to the other two tab captions, 61204 and 61205, so a tab's caption cannot be worked out
// from its position.
inline constexpr uint32_t IDS_ENV_TAB_PRINT = 61220;

// Captions of the dialogs' controls and the messages this library adds.
inline constexpr uint32_t IDS_DLG_OK = 62090;
inline constexpr uint32_t IDS_DLG_CANCEL = 62091;
inline constexpr uint32_t IDS_DLG_APPLY = 62092;
inline constexpr uint32_t IDS_DLG_CLOSE = 62093;
inline constexpr uint32_t IDS_PROGRESS_CAPTION = 62100;
inline constexpr uint32_t IDS_PROGRESS_STOP = 62101;
inline constexpr uint32_t IDS_CONNECT_CAPTION = 62110;
inline constexpr uint32_t IDS_CONNECT_DEVICE = 62111;
inline constexpr uint32_t IDS_CONNECT_BUTTON = 62112;
inline constexpr uint32_t IDS_ACCESS_POINT = 62114;
inline constexpr uint32_t IDS_IP_ADDRESS = 62115;
inline constexpr uint32_t IDS_ACCESS_HISTORY = 62116;
inline constexpr uint32_t IDS_COM_PORT = 62117;
inline constexpr uint32_t IDS_LINE_SPEED = 62118;
inline constexpr uint32_t IDS_DATA_BITS = 62119;
inline constexpr uint32_t IDS_PARITY = 62120;
inline constexpr uint32_t IDS_STOP_BITS = 62121;
inline constexpr uint32_t IDS_FLOW_CONTROL = 62122;
inline constexpr uint32_t IDS_DEVICE_NUMBER = 62123;
inline constexpr uint32_t IDS_NO_CONNECT_PAGE = 62125;
// The quotation marks around the typed text are part of the message, so pass the text without
// them.
inline constexpr uint32_t IDS_BAD_IP_ADDRESS = 62126;    // "%s" the text typed
inline constexpr uint32_t IDS_COPY_CAPTION = 62130;
inline constexpr uint32_t IDS_COPY_BUTTON = 62131;
inline constexpr uint32_t IDS_COPY_SOURCE = 62133;
inline constexpr uint32_t IDS_COPY_DESTINATION = 62134;
inline constexpr uint32_t IDS_COPY_MEASURE = 62135;
inline constexpr uint32_t IDS_COPY_AMPLIFIER = 62136;
inline constexpr uint32_t IDS_COPY_TRIGGER = 62137;
inline constexpr uint32_t IDS_COPY_SYSTEM = 62138;
inline constexpr uint32_t IDS_COPY_ADJUST_TIME = 62139;
inline constexpr uint32_t IDS_COPY_CHANNEL = 62140;
inline constexpr uint32_t IDS_ENV_CAPTION = 62150;
inline constexpr uint32_t IDS_ENV_THICKNESS = 62151;
inline constexpr uint32_t IDS_ENV_FONT = 62152;
inline constexpr uint32_t IDS_ENV_FONT_STYLE = 62153;
inline constexpr uint32_t IDS_ENV_FONT_SIZE = 62154;
inline constexpr uint32_t IDS_ENV_WORK_AREA = 62155;
inline constexpr uint32_t IDS_ENV_REFERENCE = 62156;
inline constexpr uint32_t IDS_ENV_SAVE_TO_DEVICE = 62157;
inline constexpr uint32_t IDS_ENV_PRINT_OUTLINE = 62158;
inline constexpr uint32_t IDS_ENV_PRINT_FIT = 62159;
inline constexpr uint32_t IDS_ENV_PRINT_THUMBNAIL = 62160;
inline constexpr uint32_t IDS_ENV_PRINT_HEADER = 62161;
inline constexpr uint32_t IDS_ENV_MARKING_COLOR = 62162;
inline constexpr uint32_t IDS_DEVICE_COMMENT = 62170;
inline constexpr uint32_t IDS_SIGNAL_NAME = 62171;
inline constexpr uint32_t IDS_PHYS_CONVERSION = 62172;
inline constexpr uint32_t IDS_LINE_COLOR = 62174;
inline constexpr uint32_t IDS_DECIMAL_POINT = 62175;
inline constexpr uint32_t IDS_DISPLAY_RANGE = 62176;
// Without a full stop in English; IDS_MAX_DOT is "Max." and both read the same in Japanese, so a
// mix-up shows only in English.
inline constexpr uint32_t IDS_MAX = 62177;
inline constexpr uint32_t IDS_MIN = 62178;
inline constexpr uint32_t IDS_USE_PHYS_CONVERSION = 62180;
inline constexpr uint32_t IDS_CURRENT_STATUS = 62181;
inline constexpr uint32_t IDS_PHYS_CONVERSION_OFF = 62182;
inline constexpr uint32_t IDS_INSTANT_VALUE = 62183;
// The short caption "Input value"; IDS_CURRENT_INPUT_VALUE is a different text, "Current input
// value".
inline constexpr uint32_t IDS_INPUT_VALUE = 62184;
inline constexpr uint32_t IDS_OUTPUT_VALUE = 62185;
inline constexpr uint32_t IDS_MAX_DOT = 62186;
inline constexpr uint32_t IDS_MIN_DOT = 62187;
inline constexpr uint32_t IDS_CLEAR = 62188;
inline constexpr uint32_t IDS_CONV_TWO_POINTS = 62189;
inline constexpr uint32_t IDS_CONV_GRADIENT_OFFSET = 62190;
inline constexpr uint32_t IDS_GRADIENT = 62192;
inline constexpr uint32_t IDS_OFFSET = 62193;
// The bare word "Input", distinct from IDS_INPUT_VALUE.
inline constexpr uint32_t IDS_INPUT = 62194;
inline constexpr uint32_t IDS_OUTPUT = 62195;
inline constexpr uint32_t IDS_REVISION_VALUE = 62197;
inline constexpr uint32_t IDS_REVISION_APPLY = 62198;
inline constexpr uint32_t IDS_TIME_REVISION = 62199;
inline constexpr uint32_t IDS_FILECOPY_CAPTION = 62210;
inline constexpr uint32_t IDS_FILECOPY_SOURCE = 62211;
inline constexpr uint32_t IDS_FILECOPY_DEST = 62212;
inline constexpr uint32_t IDS_FILECOPY_REF = 62213;
inline constexpr uint32_t IDS_FILECOPY_COPY = 62214;
inline constexpr uint32_t IDS_FILECOPY_DONE = 62215;
inline constexpr uint32_t IDS_FILECOPY_FAILED = 62216;
inline constexpr uint32_t IDS_FILECOPY_CANCELLED = 62217;
inline constexpr uint32_t IDS_FILECOPY_NO_SOURCE = 62218;
inline constexpr uint32_t IDS_FILECOPY_NO_DEST = 62219;
inline constexpr uint32_t IDS_FILECOPY_SAME = 62220;

// Registers the texts (once; any thread).
void RegisterDialogStrings();
// A text of the table in the current language; empty when missing.
std::string DlgString(uint32_t id);
