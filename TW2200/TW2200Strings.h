#pragma once
// The TW2200 family's texts. They join the library's string table (module
// "TW8400", which the shared code reads), so that the shared code finds
// this family's texts where the two families differ.

#include <cstdint>

// Ids of the table; numbers are never reused.
enum : uint32_t {
    IDS_TW2200_SERIES_NAME = 1,
    IDS_TW2200_BODY_FILE_NAME = 7101,
    IDS_TW2200_INTERVAL_CORRECTED = 10606,
    IDS_TW2200_COUNT_RESTARTED = 10607,
    IDS_TW2200_CONDITIONS_REFUSED = 10611,
    IDS_TW2200_CONV_CUT_SHORT = 10620, // %s claimed, %s held
    IDS_TW2200_CONV_CUT_SHORT_ONE = 10621, // %s claimed, %s held (1)
    // Why an instrument file is not converted.
    IDS_TW2200_CONV_CANNOT_OPEN = 10622,
    IDS_TW2200_CONV_NO_HEADER = 10623,       // %s header bytes
    IDS_TW2200_CONV_CHANNEL_COUNT = 10624,   // %s channels
    IDS_TW2200_CONV_UNREADABLE = 10625,
    IDS_TW2200_CONV_NOT_INSTRUMENT = 10626,
    IDS_TW2200_CONV_INTERVAL = 10627,        // %s tenths
    IDS_TW2200_CONV_START_TIME = 10628,
    IDS_TW2200_CONV_VALUES = 10629,          // %s values, %s channels
    IDS_TW2200_CONV_WRITE_FAILED = 10630,
    IDS_TW2200_CONV_ONTO_ITSELF = 10631,
    IDS_TW2200_CONV_BEYOND_CALENDAR = 10632, // %s record
    IDS_TW2200_RANGE_50V = 40406,
};

// Adds the family's texts to the library's table; safe to call often.
void RegisterTW2200Strings();
