#pragma once
// Texts of the CSV import, its options window and its preview (module
// "Gaugeworks"). Ids are append-only: a number once given keeps its text.

#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_CSVIMP_PROGRESS_TITLE = 5244;
inline constexpr uint32_t IDS_CSVIMP_PROGRESS_TEXT = 5248;

inline constexpr uint32_t IDS_CSVIMP_PAGE1_CAPTION = 62401;
inline constexpr uint32_t IDS_CSVIMP_PAGE2_CAPTION = 62402;
inline constexpr uint32_t IDS_CSVIMP_SAMPLING_SPEED = 62403;
inline constexpr uint32_t IDS_CSVIMP_MICROSECONDS = 62404;
inline constexpr uint32_t IDS_CSVIMP_SKIP_LINES = 62405;
inline constexpr uint32_t IDS_CSVIMP_LINES = 62406;
inline constexpr uint32_t IDS_CSVIMP_DELIMITER = 62407;
inline constexpr uint32_t IDS_CSVIMP_COMMA = 62408;
inline constexpr uint32_t IDS_CSVIMP_SEMICOLON = 62409;
inline constexpr uint32_t IDS_CSVIMP_TAB = 62410;
inline constexpr uint32_t IDS_CSVIMP_DATA_TYPE = 62411;
inline constexpr uint32_t IDS_CSVIMP_AD_DATA = 62412;
inline constexpr uint32_t IDS_CSVIMP_FLOAT_DATA = 62413;
inline constexpr uint32_t IDS_CSVIMP_CHANNELS = 62414;
inline constexpr uint32_t IDS_CSVIMP_CH = 62415;
inline constexpr uint32_t IDS_CSVIMP_BACK = 62416;
inline constexpr uint32_t IDS_CSVIMP_NEXT = 62417;
inline constexpr uint32_t IDS_CSVIMP_FINISH = 62418;
inline constexpr uint32_t IDS_CSVIMP_BAD_PERIOD = 62419;
inline constexpr uint32_t IDS_CSVIMP_BAD_SKIP = 62420;

// The reasons an import is refused, and its one warning.
inline constexpr uint32_t IDS_CSVIMP_CANNOT_OPEN = 62430;   // %s path, %s reason
inline constexpr uint32_t IDS_CSVIMP_SKIP_PAST_END = 62431; // %lld lines, %lld to skip
inline constexpr uint32_t IDS_CSVIMP_NO_DATA = 62432;
inline constexpr uint32_t IDS_CSVIMP_NOT_A_NUMBER = 62433;  // %lld line, %d column, %s field
inline constexpr uint32_t IDS_CSVIMP_RAGGED = 62434;        // %lld line, %d columns, %d columns
inline constexpr uint32_t IDS_CSVIMP_TOO_MANY_COLUMNS = 62435; // %lld line, %d columns, %d most
inline constexpr uint32_t IDS_CSVIMP_BAD_HEADER_VALUE = 62436; // %lld line, %s value, %lld item line
inline constexpr uint32_t IDS_CSVIMP_STRAY_VALUES = 62437;  // %lld line
inline constexpr uint32_t IDS_CSVIMP_LINE_TOO_LONG = 62438; // %lld line
inline constexpr uint32_t IDS_CSVIMP_READ_ERROR = 62439;
inline constexpr uint32_t IDS_CSVIMP_DATA_COUNT = 62440;    // %lld announced, %lld present
inline constexpr uint32_t IDS_CSVIMP_WRITE_FAILED = 62441;  // %s reason
inline constexpr uint32_t IDS_CSVIMP_CLIPPED = 62442;       // %lld values
inline constexpr uint32_t IDS_CSVIMP_REFUSED_CAPTION = 62443;
inline constexpr uint32_t IDS_CSVIMP_CHANGED = 62444;            // %s path
inline constexpr uint32_t IDS_CSVIMP_INVALID = 62445;            // %lld samples, %d invalid value
inline constexpr uint32_t IDS_CSVIMP_OPEN_QUOTE = 62446;         // %lld line, %d column
inline constexpr uint32_t IDS_CSVIMP_EXTRA_CHANNEL_INFO = 62447; // %lld line, %d channel, %d channels
inline constexpr uint32_t IDS_CSVIMP_NOT_A_FILE = 62448;         // %s path
inline constexpr uint32_t IDS_CSVIMP_CHANGED_SINCE_SHOWN = 62449; // %s path

// Why ConvToSmf takes a file no converter claims.
inline constexpr uint32_t IDS_CONV_NOT_A_DATA_FILE = 62460;
inline constexpr uint32_t IDS_CONV_EMPTY_FILE = 62461;

// The window's further texts.
inline constexpr uint32_t IDS_CSVIMP_DECIMAL_POINT = 62450;
inline constexpr uint32_t IDS_CSVIMP_DECIMAL_BOTH = 62451;
inline constexpr uint32_t IDS_CSVIMP_TIME_COLUMN = 62452;
inline constexpr uint32_t IDS_CSVIMP_TITLE_ROW = 62453;

// A text in the current language.
std::string CsvString(uint32_t id);
// The text of id as a printf format with the arguments.
std::string CsvFormat(uint32_t id, ...);
