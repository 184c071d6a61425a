#pragma once
// AnalyseChannel: a channel entry of an analysis sheet as the drawing and the
// read-outs read it: where its label, colour and range come from, which
// display-data cache holds its samples and whether it can be drawn. The
// analysis view resolves entries into it; the zoom window reads the same.

#include "app/sheetview/SheetChannels.h"

class CDevice;
class DispDevData;

struct AnalyseChannel {
    SheetChannelSource source;
    DispDevData* cache = nullptr; // the device's (or the calculation channels') display data
    int index = -1;               // the channel's entry in the cache; -1 none
    CDevice* device = nullptr;    // formats a device channel's values
    bool present = false;         // the channel exists and is on
    bool hasSamples = false;      // its device recorded samples
    int dataType = 0;             // 1..4: digital lanes
    int decimals = -1;            // the sheet entry's own decimal places (Y-T, bar); -1: the channel's
    bool Drawable() const { return present && hasSamples && cache && index >= 0; }
    bool Logic() const { return dataType >= 1 && dataType <= 4; }
};
