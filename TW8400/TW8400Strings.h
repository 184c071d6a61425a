#pragma once
// The library's own string table (module "TW8400") and its loader.

#include <cstdint>
#include <string>

// Ids of the table; numbers are never reused.
enum : uint32_t {
    IDS_TW8400_SERIES_NAME = 26,
    IDS_TW8400_PARAMETER_REFUSED = 4002,
    IDS_TW8400_DISP_ITEM_AMPLIFIER = 5416,
    IDS_TW8400_DISP_ITEM_SYSTEM = 5418,
    IDS_TW8400_MEMORY_FILE_SIZE = 7102,
    IDS_TW8400_REPEAT_COUNT = 7109,
    IDS_TW8400_BODY_FILE_NAME = 7110,
};

// A text of this library's table in the current language; empty when missing.
std::string LoadModuleString(uint32_t id);
