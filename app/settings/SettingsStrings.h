/*
 * Gives each text of the settings pages a numeric id and declares the two functions that turn an
 * id into text. A page passes a constant to SettingsString for a fixed caption, or to
 * SettingsFormat with arguments for a text that has parts to fill in, and the table behind both is
 * registered the first time it is needed. The ids are plain uint32_t values, so the compiler
 * accepts a wrong or repeated number without a word. No number occurs twice here, and a new one
 * has to keep it so.
 */
#pragma once
// Texts of the settings pages in the executable's string table (module
// "korundex"). Ids are append-only: a number once given keeps its text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/shell/TextFormat.h"

// This id and the next come from the low range, where the numbers named here are scattered (140,
// 209, 240 to 250, 260 and on). A number missing between them is only unnamed in this header,
// which does not show that the string table has it free.
inline constexpr uint32_t IDS_SET_CALCULATION = 140;
inline constexpr uint32_t IDS_SET_SELECT_OUTPUT_FOLDER = 209;
// Column headings of the saved-cursor list.
inline constexpr uint32_t IDS_SET_COL_ALL = 240;
// The headings from here to the arrow column run 241 to 248 without a gap, so a column's place can
// be read off its id: the maximum is 243 - 241 = 2 places after this one. Renumbering one of them
// would break any such arithmetic.
inline constexpr uint32_t IDS_SET_COL_DISPLAY = 241;
inline constexpr uint32_t IDS_SET_COL_POSITION = 242;
inline constexpr uint32_t IDS_SET_COL_MAXIMUM = 243;
inline constexpr uint32_t IDS_SET_COL_MINIMUM = 244;
// T comes before Y here, while the IDS_SET_READ_ captions have Y (61040) before T (61041).
// Position, maximum, minimum, PP and arrow lie 60795 below their READ counterparts, but T is 60796
// below and Y 60794 below, so one fixed offset between the two sets would swap these two texts.
inline constexpr uint32_t IDS_SET_COL_T_VARIABLE = 245;
inline constexpr uint32_t IDS_SET_COL_Y_VARIABLE = 246;
inline constexpr uint32_t IDS_SET_COL_PP = 247;
inline constexpr uint32_t IDS_SET_COL_ARROW = 248;
inline constexpr uint32_t IDS_SET_CURSOR_INFORMATION = 249;
inline constexpr uint32_t IDS_SET_DELETE_CURSORS = 250;
inline constexpr uint32_t IDS_SET_INSTRUMENT_RECORDING = 260;
inline constexpr uint32_t IDS_SET_PC_RECORDING = 261;
inline constexpr uint32_t IDS_SET_RING_CAPTION = 271;
inline constexpr uint32_t IDS_SET_SAMPLING_RANGE = 278;
// The five add captions, 61566 to 61570, keep the order of the IDS_SET_KIND_ ids: YT, XY, digital,
// FFT, bar. Each lies 458 above its kind, as in 61108 + 458 = 61566 for YT and 61112 + 458 = 61570
// for bar.
inline constexpr uint32_t IDS_SET_ADD_YT_CAPTION = 61566;
inline constexpr uint32_t IDS_SET_ADD_XY_CAPTION = 61567;
inline constexpr uint32_t IDS_SET_ADD_DIGITAL_CAPTION = 61568;
inline constexpr uint32_t IDS_SET_ADD_FFT_CAPTION = 61569;
inline constexpr uint32_t IDS_SET_ADD_BAR_CAPTION = 61570;
// The highest number in this header. It follows directly on the add captions but is not a sheet
// kind, so a loop over those five has to stop at 61570.
inline constexpr uint32_t IDS_SET_PC_INTERVAL_SHORT = 61571;

// The report pages.
inline constexpr uint32_t IDS_SET_REPORT_PAGE = 61400;
// The report ids fill 61400 to 61419 without a gap, comment captions first and line captions from
// 61414 on. The font and style ids lie between the two.
inline constexpr uint32_t IDS_SET_MEMO_ADDITION = 61401;
inline constexpr uint32_t IDS_SET_COMMENT = 61402;
inline constexpr uint32_t IDS_SET_ADD_LINE = 61403;
inline constexpr uint32_t IDS_SET_COMMENT_PAGE = 61404;
inline constexpr uint32_t IDS_SET_COMMENT_DELETE = 61405;
inline constexpr uint32_t IDS_SET_FONT_COLOR = 61406;
inline constexpr uint32_t IDS_SET_AUTO_SIZE = 61407;
inline constexpr uint32_t IDS_SET_FONT = 61408;
inline constexpr uint32_t IDS_SET_STYLE = 61409;
// The four styles are numbered so that bold adds 1 and italic adds 2 to this id: bold italic is
// 61410 + 1 + 2 = 61413. Keep the four together and in this order if an index or a pair of flags
// is ever added to the base.
inline constexpr uint32_t IDS_SET_STYLE_NORMAL = 61410;
inline constexpr uint32_t IDS_SET_STYLE_BOLD = 61411;
inline constexpr uint32_t IDS_SET_STYLE_ITALIC = 61412;
inline constexpr uint32_t IDS_SET_STYLE_BOLD_ITALIC = 61413;
inline constexpr uint32_t IDS_SET_LINE_PAGE = 61414;
inline constexpr uint32_t IDS_SET_LINE_NAME = 61415;
inline constexpr uint32_t IDS_SET_LINE_DELETE = 61416;
inline constexpr uint32_t IDS_SET_LINE_COLOR = 61417;
inline constexpr uint32_t IDS_SET_LINE_WIDTH = 61418;
inline constexpr uint32_t IDS_SET_PATTERN = 61419;

// The pages' own block.
inline constexpr uint32_t IDS_SET_NOT_A_NUMBER = 61000;
// Easily mixed up with IDS_SET_ERROR_TYPE, the next id. They are separate entries, and taking one
// for the other still compiles.
inline constexpr uint32_t IDS_SET_SHEET_TYPE_ERROR = 61001;
inline constexpr uint32_t IDS_SET_ERROR_TYPE = 61002;
inline constexpr uint32_t IDS_SET_NO_SHEET = 61003;
inline constexpr uint32_t IDS_SET_ADD_SHEET_ERROR = 61004;
inline constexpr uint32_t IDS_SET_EQUIPMENT_SETTING = 61005;
// Last of this block. 61007 to 61009 are not named here, and the shared sheet captions start at
// 61010.
inline constexpr uint32_t IDS_SET_TEXT_TOO_LONG = 61006;

// Shared captions of the sheet pages.
inline constexpr uint32_t IDS_SET_TRANSPARENCY = 61010;
inline constexpr uint32_t IDS_SET_DECIMAL_POINT = 61011;
inline constexpr uint32_t IDS_SET_CASCADE = 61012;
inline constexpr uint32_t IDS_SET_GRID = 61013;
inline constexpr uint32_t IDS_SET_SCALE = 61014;
inline constexpr uint32_t IDS_SET_CURSOR_GROUP = 61015;
inline constexpr uint32_t IDS_SET_DISPLAY = 61016;
inline constexpr uint32_t IDS_SET_D_CURSOR = 61017;
inline constexpr uint32_t IDS_SET_NORMAL = 61018;
inline constexpr uint32_t IDS_SET_CROSS = 61019;
inline constexpr uint32_t IDS_SET_GRID_GROUP = 61020;
inline constexpr uint32_t IDS_SET_AUTO = 61021;
// The axis captions run T, Y, X, not in alphabetical order, so an axis index counted as X, Y, T
// would pick the wrong text.
inline constexpr uint32_t IDS_SET_T_AXIS = 61022;
inline constexpr uint32_t IDS_SET_Y_AXIS = 61023;
inline constexpr uint32_t IDS_SET_X_AXIS = 61024;
inline constexpr uint32_t IDS_SET_MS_DIV = 61025;
inline constexpr uint32_t IDS_SET_PER_DIV = 61026;
inline constexpr uint32_t IDS_SET_SCALE_GROUP = 61027;
// Minimum comes before maximum here, but the plain pair further down has IDS_SET_MAX (61049)
// before IDS_SET_MIN (61050). Code that adds 0 or 1 to a base id cannot serve both pairs.
inline constexpr uint32_t IDS_SET_YMIN = 61028;
inline constexpr uint32_t IDS_SET_YMAX = 61029;
inline constexpr uint32_t IDS_SET_RANGE = 61030;
inline constexpr uint32_t IDS_SET_PRESET = 61031;
inline constexpr uint32_t IDS_SET_SHEET_DELETE = 61032;
inline constexpr uint32_t IDS_SET_AUTO_ALLOCATION = 61033;
inline constexpr uint32_t IDS_SET_TRIG_POINT = 61034;
inline constexpr uint32_t IDS_SET_DIV_DISPLAY = 61035;
inline constexpr uint32_t IDS_SET_STATISTICS = 61036;
// First of seven reading captions, 61037 to 61043. They match the saved-cursor headings from
// IDS_SET_COL_POSITION on, except that the Y and T variables change places.
inline constexpr uint32_t IDS_SET_READ_POSITION = 61037;
inline constexpr uint32_t IDS_SET_READ_MAXIMUM = 61038;
inline constexpr uint32_t IDS_SET_READ_MINIMUM = 61039;
inline constexpr uint32_t IDS_SET_READ_Y_VARIABLE = 61040;
inline constexpr uint32_t IDS_SET_READ_T_VARIABLE = 61041;
inline constexpr uint32_t IDS_SET_READ_PP = 61042;
inline constexpr uint32_t IDS_SET_READ_ARROW = 61043;
inline constexpr uint32_t IDS_SET_OK = 61044;
inline constexpr uint32_t IDS_SET_CANCEL = 61045;
inline constexpr uint32_t IDS_SET_ALL_SET = 61046;
inline constexpr uint32_t IDS_SET_CH = 61047;
inline constexpr uint32_t IDS_SET_DISPLAY_CALCULATION = 61048;
inline constexpr uint32_t IDS_SET_MAX = 61049;
// Not the time unit: that is IDS_SET_MIN_UNIT (61161), which stands between the hour and second
// captions.
inline constexpr uint32_t IDS_SET_MIN = 61050;
inline constexpr uint32_t IDS_SET_CLOSE = 61051;
inline constexpr uint32_t IDS_SET_CHANNEL = 61052;

// Y-T pages.
inline constexpr uint32_t IDS_SET_YT_SHEET_NAME = 61060;
// The Y-T ids run from 61060 to 61071 and the X-Y ids start at 61080, so 61072 to 61079 are
// unnamed in this header.
inline constexpr uint32_t IDS_SET_Y_DATA_ADDITION = 61061;
inline constexpr uint32_t IDS_SET_YT_ADVANCED = 61062;
inline constexpr uint32_t IDS_SET_Y_DATA_NAME = 61063;
inline constexpr uint32_t IDS_SET_DIV_VALUE = 61064;
inline constexpr uint32_t IDS_SET_ZERO_POSITION = 61065;
inline constexpr uint32_t IDS_SET_PERCENT = 61066;
inline constexpr uint32_t IDS_SET_SAVE = 61067;
inline constexpr uint32_t IDS_SET_DELETE_ENTRIES = 61068;
inline constexpr uint32_t IDS_SET_DIV_GROUP = 61069;
inline constexpr uint32_t IDS_SET_Y_SCALE_GROUP = 61070;
inline constexpr uint32_t IDS_SET_YT_PAGE = 61071;

// X-Y pages.
inline constexpr uint32_t IDS_SET_XY_SHEET_NAME = 61080;
inline constexpr uint32_t IDS_SET_XY_DATA_ADDITION = 61081;
inline constexpr uint32_t IDS_SET_XY_ADVANCED = 61082;
inline constexpr uint32_t IDS_SET_XY_DATA_NAME = 61083;
inline constexpr uint32_t IDS_SET_DRAWING_METHOD = 61084;
inline constexpr uint32_t IDS_SET_LINE = 61085;
inline constexpr uint32_t IDS_SET_DOT = 61086;
inline constexpr uint32_t IDS_SET_X_CHANNEL = 61087;
inline constexpr uint32_t IDS_SET_Y_CHANNEL = 61088;
inline constexpr uint32_t IDS_SET_XY_PAGE = 61089;
inline constexpr uint32_t IDS_SET_X_PER_DIV = 61090;

// Sheet container.
inline constexpr uint32_t IDS_SET_DISPLAY_SETTINGS = 61100;
inline constexpr uint32_t IDS_SET_SPECIFY_GRAPH = 61101;
inline constexpr uint32_t IDS_SET_OBJECT_SELECTION = 61102;
inline constexpr uint32_t IDS_SET_LAYOUT_PREVIEW = 61103;
inline constexpr uint32_t IDS_SET_INSTRUCTION = 61104;
inline constexpr uint32_t IDS_SET_SHOW_TITLE = 61105;
inline constexpr uint32_t IDS_SET_SHOW_FRAME = 61106;
inline constexpr uint32_t IDS_SET_PREVIEW_GROUP = 61107;
// Start of the five sheet kinds, 61108 to 61112. Their order is shared with the IDS_SET_ADD_
// captions from 61566 on, so a change to one run has to be made in the other as well.
inline constexpr uint32_t IDS_SET_KIND_YT = 61108;
inline constexpr uint32_t IDS_SET_KIND_XY = 61109;
inline constexpr uint32_t IDS_SET_KIND_DIGITAL = 61110;
inline constexpr uint32_t IDS_SET_KIND_FFT = 61111;
inline constexpr uint32_t IDS_SET_KIND_BAR = 61112;

// Add-sheet dialog.
inline constexpr uint32_t IDS_SET_DISPLAY_SET = 61120;
inline constexpr uint32_t IDS_SET_ADD = 61121;
inline constexpr uint32_t IDS_SET_DELETE = 61122;
inline constexpr uint32_t IDS_SET_ADVANCED = 61123;
inline constexpr uint32_t IDS_SET_OBJECT_NO = 61124;
inline constexpr uint32_t IDS_SET_NUMBER = 61125;

// Device root page.
inline constexpr uint32_t IDS_SET_RECORDING_CONDITIONS = 61140;
inline constexpr uint32_t IDS_SET_EQUIPMENT_ADDITION = 61141;
inline constexpr uint32_t IDS_SET_ALL = 61142;
inline constexpr uint32_t IDS_SET_AUTO_TRANSFER = 61143;
inline constexpr uint32_t IDS_SET_US_NOTE = 61144;
inline constexpr uint32_t IDS_SET_SAMPLING_SPEED = 61145;
// Units run from large to small here: s, ms, us. The IDS_SET_INTERVAL_ ids run us, ms, s and the
// IDS_SET_X_ ids ms, s, us, so a unit index made for one set names the wrong unit in the others.
// Index 0 gives s here, us there and ms in the third.
inline constexpr uint32_t IDS_SET_UNIT_S = 61146;
inline constexpr uint32_t IDS_SET_UNIT_MS = 61147;
inline constexpr uint32_t IDS_SET_UNIT_US = 61148;
inline constexpr uint32_t IDS_SET_SAME_SPEED_NOTE = 61149;
inline constexpr uint32_t IDS_SET_DESTINATION = 61150;
inline constexpr uint32_t IDS_SET_OUTPUT_PATH = 61151;
inline constexpr uint32_t IDS_SET_REFERENCE = 61152;
inline constexpr uint32_t IDS_SET_USER_FOLDER = 61153;
inline constexpr uint32_t IDS_SET_DAY_FOLDER = 61154;
inline constexpr uint32_t IDS_SET_DATE_IN_NAME = 61155;
inline constexpr uint32_t IDS_SET_FILE_NAME = 61156;
inline constexpr uint32_t IDS_SET_DATA_LENGTH = 61157;
inline constexpr uint32_t IDS_SET_COUNT_NOTE = 61158;
// Day, hour, minute, second, ms and us are numbered 61159 to 61164 from the longest unit to the
// shortest.
inline constexpr uint32_t IDS_SET_DAY = 61159;
inline constexpr uint32_t IDS_SET_HOUR = 61160;
inline constexpr uint32_t IDS_SET_MIN_UNIT = 61161;
inline constexpr uint32_t IDS_SET_SEC = 61162;
inline constexpr uint32_t IDS_SET_MS = 61163;
inline constexpr uint32_t IDS_SET_US = 61164;
inline constexpr uint32_t IDS_SET_REPEAT_COUNT = 61165;
inline constexpr uint32_t IDS_SET_COUNT = 61166;
inline constexpr uint32_t IDS_SET_TRIGGER = 61167;
inline constexpr uint32_t IDS_SET_PRE_TRIGGER = 61168;
inline constexpr uint32_t IDS_SET_DATA = 61169;
inline constexpr uint32_t IDS_SET_POST_TRIGGER = 61170;
inline constexpr uint32_t IDS_SET_START_TRIGGER = 61171;
inline constexpr uint32_t IDS_SET_END_TRIGGER = 61172;
inline constexpr uint32_t IDS_SET_INPUT_DEVICE = 61173;
inline constexpr uint32_t IDS_SET_RISING_EDGE = 61174;
inline constexpr uint32_t IDS_SET_FALLING_EDGE = 61175;
inline constexpr uint32_t IDS_SET_TIMER = 61176;
inline constexpr uint32_t IDS_SET_LEVEL = 61177;
inline constexpr uint32_t IDS_SET_RECORDING_MODE = 61178;
inline constexpr uint32_t IDS_SET_DATA_RADIO = 61179;
inline constexpr uint32_t IDS_SET_TIME_RADIO = 61180;
// Smallest unit first, the reverse of IDS_SET_UNIT_S and the two after it.
inline constexpr uint32_t IDS_SET_INTERVAL_US = 61181;
inline constexpr uint32_t IDS_SET_INTERVAL_MS = 61182;
inline constexpr uint32_t IDS_SET_INTERVAL_S = 61183;
// On has the lower number, so a flag of 0 or 1 added to this id would give the opposite text;
// choose between the two ids by a condition instead.
inline constexpr uint32_t IDS_SET_ON = 61184;
inline constexpr uint32_t IDS_SET_OFF = 61185;

// Window root, window and picture group pages.
inline constexpr uint32_t IDS_SET_DISPLAY_ADDITION = 61200;
inline constexpr uint32_t IDS_SET_IMAGE_ADDITION = 61201;
inline constexpr uint32_t IDS_SET_DISPLAY_PAGE = 61202;
inline constexpr uint32_t IDS_SET_DISPLAY_NAME = 61203;
inline constexpr uint32_t IDS_SET_THUMBNAIL_DATA = 61204;
inline constexpr uint32_t IDS_SET_DISPLAY_DELETE = 61205;
inline constexpr uint32_t IDS_SET_RANGE_GROUP = 61206;
inline constexpr uint32_t IDS_SET_START = 61207;
inline constexpr uint32_t IDS_SET_END = 61208;
inline constexpr uint32_t IDS_SET_D = 61209;
inline constexpr uint32_t IDS_SET_STEP = 61210;
inline constexpr uint32_t IDS_SET_AUTO_PLAY = 61211;
inline constexpr uint32_t IDS_SET_REPEAT = 61212;
inline constexpr uint32_t IDS_SET_PEAK = 61213;
inline constexpr uint32_t IDS_SET_PIXEL_SKIPPING = 61214;
inline constexpr uint32_t IDS_SET_RELATIVE = 61215;
inline constexpr uint32_t IDS_SET_DAY_AND_TIME = 61216;
inline constexpr uint32_t IDS_SET_TIME_ONLY = 61217;
inline constexpr uint32_t IDS_SET_VIEW_POINTS = 61218;
inline constexpr uint32_t IDS_SET_VIEW_POINTS_XY = 61219;
inline constexpr uint32_t IDS_SET_SAMPLES = 61220;
inline constexpr uint32_t IDS_SET_SYNC_NAMES = 61221;
// The order is ms, s, us, which is neither rising nor falling. Map a unit to its id by name, not
// by counting.
inline constexpr uint32_t IDS_SET_X_MS = 61222;
inline constexpr uint32_t IDS_SET_X_S = 61223;
inline constexpr uint32_t IDS_SET_X_US = 61224;
inline constexpr uint32_t IDS_SET_THUMBNAIL_INDEX = 61225;
inline constexpr uint32_t IDS_SET_TIME_AXIS = 61226;
inline constexpr uint32_t IDS_SET_WINDOW_ROOT_PAGE = 61227;
inline constexpr uint32_t IDS_SET_PICTURE_GROUP_PAGE = 61228;

// Bar and digital pages.
inline constexpr uint32_t IDS_SET_GRAPH_SHEET_NAME = 61240;
inline constexpr uint32_t IDS_SET_CH_GROUP = 61241;
// Differs from IDS_SET_DATA_ADDITION (61257) by a single letter in its name. The two are different
// table entries, and writing one for the other compiles.
inline constexpr uint32_t IDS_SET_DATA_ADDITON = 61242;
inline constexpr uint32_t IDS_SET_AUTOMATED_ALLOCATION = 61243;
inline constexpr uint32_t IDS_SET_DIRECTION = 61244;
inline constexpr uint32_t IDS_SET_SHOW_D_VALUE = 61245;
inline constexpr uint32_t IDS_SET_BAR_SCALE_GROUP = 61246;
inline constexpr uint32_t IDS_SET_SPLIT = 61247;
inline constexpr uint32_t IDS_SET_BAR_STYLE_GROUP = 61248;
inline constexpr uint32_t IDS_SET_GAP = 61249;
inline constexpr uint32_t IDS_SET_OFFSET = 61250;
inline constexpr uint32_t IDS_SET_BAR_ADVANCED = 61251;
inline constexpr uint32_t IDS_SET_GRAPH_DATA_NAME = 61252;
inline constexpr uint32_t IDS_SET_SCALE_SETTING = 61253;
inline constexpr uint32_t IDS_SET_STYLE_SETTING = 61254;
inline constexpr uint32_t IDS_SET_BAR_PAGE = 61255;
inline constexpr uint32_t IDS_SET_DIGITAL_SHEET_NAME = 61256;
inline constexpr uint32_t IDS_SET_DATA_ADDITION = 61257;
inline constexpr uint32_t IDS_SET_DIGITAL_ADVANCED = 61258;
inline constexpr uint32_t IDS_SET_DIGITAL_DATA_NAME = 61259;
inline constexpr uint32_t IDS_SET_DIGITAL_PAGE = 61260;
// From here the block leaves the 61000 range for 5280 to 5286. This id is listed before
// IDS_SET_RANGE_BAR although its number is one higher, so the order of lines is not the order of
// numbers.
inline constexpr uint32_t IDS_SET_SPECIFIC_VALUE = 5281;
inline constexpr uint32_t IDS_SET_RANGE_BAR = 5280;
// Vertical precedes horizontal in this pair (5282, 5283), but the bar pair below is the other way
// round (5284 horizontal, 5285 vertical). Adding 2 to a direction's id therefore gives the bar
// text of the other direction.
inline constexpr uint32_t IDS_SET_VERTICAL = 5282;
inline constexpr uint32_t IDS_SET_HORIZON = 5283;
inline constexpr uint32_t IDS_SET_HORIZON_BAR = 5284;
inline constexpr uint32_t IDS_SET_VERTICAL_BAR = 5285;
inline constexpr uint32_t IDS_SET_METER = 5286;

// Picture and camera pages.
inline constexpr uint32_t IDS_SET_IMAGE_NAME = 61280;
inline constexpr uint32_t IDS_SET_FILENAME = 61281;
inline constexpr uint32_t IDS_SET_IMAGE_DELETE = 61282;
inline constexpr uint32_t IDS_SET_PICTURE_FILTER = 61283;
inline constexpr uint32_t IDS_SET_FILE_TYPE_ERROR = 61284;
inline constexpr uint32_t IDS_SET_THERMAL_IMAGE_NAME = 61285;
inline constexpr uint32_t IDS_SET_DISPLAY_CAMERA = 61286;
inline constexpr uint32_t IDS_SET_DISPLAY_STYLE = 61287;
inline constexpr uint32_t IDS_SET_PROPORTIONAL = 61288;
inline constexpr uint32_t IDS_SET_SHEET_SIZE = 61289;
inline constexpr uint32_t IDS_SET_CAM_RESOLUTION = 61290;
inline constexpr uint32_t IDS_SET_PICTURE_PAGE = 61291;
inline constexpr uint32_t IDS_SET_CAMERA_PAGE = 61292;

// Alarm pages.
inline constexpr uint32_t IDS_SET_OUTPUT_NO = 281;
// The output texts are 281, 284 and 285. They are not consecutive, so an output choice counted
// from 0 needs a lookup, not an addition to 281.
inline constexpr uint32_t IDS_SET_OUTPUT_BEEP = 284;
inline constexpr uint32_t IDS_SET_OUTPUT_FILE = 285;
inline constexpr uint32_t IDS_SET_ALARM_ADDITION = 61300;
inline constexpr uint32_t IDS_SET_ALARM_STOP = 61301;
inline constexpr uint32_t IDS_SET_STOP_TIME = 61302;
inline constexpr uint32_t IDS_SET_SECONDS = 61303;
inline constexpr uint32_t IDS_SET_BLINK_CONDITION = 61304;
inline constexpr uint32_t IDS_SET_ALARM_NAME = 61305;
inline constexpr uint32_t IDS_SET_INPUT_DEVICE_LABEL = 61306;
inline constexpr uint32_t IDS_SET_UP_LEVEL = 61307;
inline constexpr uint32_t IDS_SET_DOWN_LEVEL = 61308;
inline constexpr uint32_t IDS_SET_OUTPUT_DEVICE = 61309;
inline constexpr uint32_t IDS_SET_OUTPUT_LEVEL = 61310;
inline constexpr uint32_t IDS_SET_DELAY = 61311;
inline constexpr uint32_t IDS_SET_DO_NOTE = 61312;
inline constexpr uint32_t IDS_SET_ALARM_DELETE = 61313;
inline constexpr uint32_t IDS_SET_ALARM_PAGE = 61314;
inline constexpr uint32_t IDS_SET_ALARM_GROUP_PAGE = 61315;
// Separate from IDS_SET_COUNT_OUT_OF_RANGE (61332), which is the text for whole-number fields.
inline constexpr uint32_t IDS_SET_OUT_OF_RANGE = 61316;
// Leaves the run that ended at 61316; 61317 to 61319 are not named here.
inline constexpr uint32_t IDS_SET_DECIMAL_CAPTION = 61320;
// Equipment addition of an instrument the project already has.
inline constexpr uint32_t IDS_SET_ALREADY_IN_PROJECT = 61330;
// A name field given a path.
inline constexpr uint32_t IDS_SET_NAME_WITH_PATH = 61331;
// A whole number typed outside its field's range.
inline constexpr uint32_t IDS_SET_COUNT_OUT_OF_RANGE = 61332;

// The text of id in the current language (the table is registered on first use).
std::string SettingsString(uint32_t id);
// The text of id with its "%s", "%d" and "%u" parts filled in order.
std::string SettingsFormat(uint32_t id, std::initializer_list<TextArg> args);
