#pragma once
// The data export's texts in the executable's string table: the CSV
// conversion and the spreadsheet transfer. The numbers below 60000 are the
// program's own; 60700 and up are this family's block. Ids are append-only: a
// number once given keeps its text for good.

#include <cstdint>
#include <string>

// CSV conversion dialog.
inline constexpr uint32_t IDS_CSV_CREATED = 5251;          // "CSV file is created."
inline constexpr uint32_t IDS_CSV_FAILED = 5252;           // "CSV File conversion does not succeed."
inline constexpr uint32_t IDS_CSV_NO_DESTINATION = 5253;
inline constexpr uint32_t IDS_CSV_OPEN_FAILED = 5254;      // "Measurement file is not open."
inline constexpr uint32_t IDS_CSV_NO_MEMORY = 5255;
inline constexpr uint32_t IDS_CSV_DEVICE_NOT_OPEN = 5256;
inline constexpr uint32_t IDS_CSV_BAD_RANGE = 5257;
inline constexpr uint32_t IDS_CSV_NO_CHANNEL = 5258;
inline constexpr uint32_t IDS_CSV_FILTER = 5260;           // "CSV file (*.CSV)|..."
inline constexpr uint32_t IDS_CSV_SOURCE_FILTER = 5261;    // "Analyse Data(*.smf)|..."
inline constexpr uint32_t IDS_CSV_BAD_STEP = 5262;
inline constexpr uint32_t IDS_CSV_CALCULATION = 5263;      // "Calculation"
inline constexpr uint32_t IDS_CSV_ANALYSIS = 5264;         // "Analysis"
inline constexpr uint32_t IDS_CSV_POINT_SPEC = 5265;
inline constexpr uint32_t IDS_CSV_FREQUENCY_SPEC = 5266;
inline constexpr uint32_t IDS_CSV_USER_SPEC = 5267;
inline constexpr uint32_t IDS_CSV_WHOLE_AREA = 5268;
inline constexpr uint32_t IDS_CSV_PROGRESS_TITLE = 5277; // "CSV conversion"
inline constexpr uint32_t IDS_CSV_PROGRESS_TEXT = 5278;  // "In CSV conversion"
inline constexpr uint32_t IDS_CSV_OVERWRITE = 5279;      // "File %s already exists. \n Overwrite?"

// Spreadsheet transfer settings and thread.
inline constexpr uint32_t IDS_EXCEL_PATH_EMPTY_ASK = 5300;
inline constexpr uint32_t IDS_EXCEL_PATH_MISSING_ASK = 5301;
inline constexpr uint32_t IDS_EXCEL_PATH_INVALID_ASK = 5302;
inline constexpr uint32_t IDS_EXCEL_NOT_FOUND = 5303;
inline constexpr uint32_t IDS_EXCEL_PATH_EMPTY = 5304;
inline constexpr uint32_t IDS_EXCEL_PATH_MISSING = 5305;
inline constexpr uint32_t IDS_EXCEL_PATH_INVALID = 5306;
inline constexpr uint32_t IDS_EXCEL_EXE_FILTER = 5318;
inline constexpr uint32_t IDS_EXCEL_FOLDER_FAILED = 5319;
inline constexpr uint32_t IDS_EXCEL_SHEETS_FULL = 5320;
inline constexpr uint32_t IDS_EXCEL_TRANSFER_FAILED = 5321;

// This family's own block.
inline constexpr uint32_t IDS_CSV_TITLE = 60700;          // "Conversion"
inline constexpr uint32_t IDS_CSV_STOPPED = 60701;        // the run was stopped: no file was written
inline constexpr uint32_t IDS_CSV_RANGE_POINTS = 60702;   // range kinds of the time axis
inline constexpr uint32_t IDS_CSV_RANGE_US = 60703;
inline constexpr uint32_t IDS_CSV_RANGE_MS = 60704;
inline constexpr uint32_t IDS_CSV_RANGE_S = 60705;
inline constexpr uint32_t IDS_CSV_RANGE_DATE = 60706;
inline constexpr uint32_t IDS_CSV_PHYSICAL = 60707;
inline constexpr uint32_t IDS_CSV_RAW = 60708;
inline constexpr uint32_t IDS_CSV_TIME_NONE = 60709;
inline constexpr uint32_t IDS_CSV_TIME_HEAD = 60710;
inline constexpr uint32_t IDS_CSV_TIME_TRIGGER = 60711;
inline constexpr uint32_t IDS_CSV_SOURCE_USER = 60712;
inline constexpr uint32_t IDS_CSV_SOURCE_DISPLAYED = 60713;
inline constexpr uint32_t IDS_CSV_SOURCE_CURSORS = 60714;
inline constexpr uint32_t IDS_CSV_ALL = 60715;            // "All conversion"
inline constexpr uint32_t IDS_CSV_TIME_AXIS = 60716;
inline constexpr uint32_t IDS_CSV_FREQUENCY_AXIS = 60717;
inline constexpr uint32_t IDS_CSV_COMMA = 60718;          // "Comma(,)"
inline constexpr uint32_t IDS_CSV_SEMICOLON = 60719;      // "Semicolon"
inline constexpr uint32_t IDS_CSV_TAB = 60720;            // "TAB"
inline constexpr uint32_t IDS_CSV_THIN_SIMPLE = 60721;    // .. 60725 "Peak"
inline constexpr uint32_t IDS_CSV_ADD = 60730;            // "Add >>"
inline constexpr uint32_t IDS_CSV_DELETE = 60731;
inline constexpr uint32_t IDS_CSV_ADD_ALL = 60732;
inline constexpr uint32_t IDS_CSV_DELETE_ALL = 60733;
inline constexpr uint32_t IDS_CSV_BROWSE = 60734;         // "..."
inline constexpr uint32_t IDS_CSV_EXECUTE = 60735;
inline constexpr uint32_t IDS_CSV_CANCEL = 60736;
inline constexpr uint32_t IDS_CSV_SOURCE_LABEL = 60737;   // captions of the static texts
inline constexpr uint32_t IDS_CSV_DESTINATION_LABEL = 60738;
inline constexpr uint32_t IDS_CSV_RANGE_LABEL = 60739;
inline constexpr uint32_t IDS_CSV_STEP_LABEL = 60740;     // "Step of thinning out"
inline constexpr uint32_t IDS_CSV_HEADER = 60741;         // "Addition of header information"
inline constexpr uint32_t IDS_CSV_TIME_LABEL = 60742;
inline constexpr uint32_t IDS_CSV_THINNING_LABEL = 60743;
inline constexpr uint32_t IDS_CSV_SEPARATOR_LABEL = 60744;
inline constexpr uint32_t IDS_CSV_CHANNELS_LABEL = 60745;
inline constexpr uint32_t IDS_CSV_SELECTED_LABEL = 60746;
inline constexpr uint32_t IDS_CSV_EXAMPLE_LABEL = 60747;  // "Converted example"
inline constexpr uint32_t IDS_CSV_RANGE_SOURCE_LABEL = 60748;
inline constexpr uint32_t IDS_CSV_RANGE_KIND_LABEL = 60749;
inline constexpr uint32_t IDS_EXCEL_TITLE = 60760;        // "EXCEL transfer"
inline constexpr uint32_t IDS_EXCEL_EXECUTE = 60761;      // "Execute Excel conversion"
inline constexpr uint32_t IDS_EXCEL_AUTO = 60762;
inline constexpr uint32_t IDS_EXCEL_MANUAL = 60763;
inline constexpr uint32_t IDS_EXCEL_PATH_LABEL = 60764;   // "Excel executable file path"
inline constexpr uint32_t IDS_EXCEL_CLOSE = 60765;
inline constexpr uint32_t IDS_EXCEL_DROPPED = 60766;      // records dropped while the ring was full

// The text of id in the current language.
std::string ExportString(uint32_t id);
