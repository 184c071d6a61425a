#pragma once
// What a device plug-in built on this code base says of itself. The entry
// points (EntryPoints.cpp, compiled into each plug-in) answer from it; each
// plug-in defines ThisPlugin once.

#include <cstdint>

class CDevice;
class CInstrumentModel;

struct PluginIdentity {
    int32_t seriesCode = 0;
    int32_t subId = 0;
    uint32_t seriesNameId = 0;           // in the library's string table
    const char* defaultSeriesName = "";  // when the table has no such text
    int32_t deviceCode = 0;              // the one device type offered
    const char* modelName = "";
    const CInstrumentModel* model = nullptr; // the family's constants
    // The texts the library adds to the table before the series name is read; may be null.
    void (*registerStrings)() = nullptr;
    // A new device; null when it cannot be made.
    CDevice* (*newDevice)() = nullptr;
    // 1 for an instrument file the library converts.
    int (*isInstrumentFile)(const char* path) = nullptr;
    // 1 when destination was written from source.
    int (*convert)(const char* source, const char* destination) = nullptr;
};

const PluginIdentity& ThisPlugin();
