#pragma once
// Ids of the instrument-file conversion's texts in the library's string
// table (TW8400Strings.h has the rest; numbers are never reused).

#include <cstdint>

enum : uint32_t {
    IDS_TW8400_CONV_NO_OLDEST = 12022,      // %s records at 0, %s first slot, %s start index
    // Why an instrument file is not converted, or not whole.
    IDS_TW8400_CONV_CANNOT_OPEN = 12023,
    IDS_TW8400_CONV_NO_HEADER = 12024,       // %s bytes
    IDS_TW8400_CONV_NOT_INSTRUMENT = 12025,
    IDS_TW8400_CONV_CHANNEL_COUNT = 12026,   // %s channels
    IDS_TW8400_CONV_CHANNEL_MASKS = 12027,   // %s masked, %s header
    IDS_TW8400_CONV_CUT_IN_BLOCKS = 12028,
    IDS_TW8400_CONV_UNREADABLE = 12029,
    IDS_TW8400_CONV_DATA_START = 12030,      // %s byte
    IDS_TW8400_CONV_SLOTS = 12031,           // %s slots
    IDS_TW8400_CONV_NO_RECORD = 12032,       // %s claimed
    IDS_TW8400_CONV_TIME_FACTOR = 12033,     // %s factor
    IDS_TW8400_CONV_START_TIME = 12034,
    IDS_TW8400_CONV_BEYOND_CALENDAR = 12035, // %s record
    IDS_TW8400_CONV_WRITE_FAILED = 12036,
    IDS_TW8400_CONV_ONTO_ITSELF = 12037,
    IDS_TW8400_CONV_NO_INTERVAL = 12038,
    IDS_TW8400_CONV_CUT_SHORT = 12039,       // %s claimed, %s held
    IDS_TW8400_CONV_CUT_SHORT_ONE = 12040,   // %s claimed, %s held (1)
    // 12041 and 12042 are the connection's (TW8400Strings.h).
};
