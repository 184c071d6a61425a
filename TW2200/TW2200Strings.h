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
    IDS_TW2200_RANGE_50V = 40406,
};

// Adds the family's texts to the library's table; safe to call often.
void RegisterTW2200Strings();
