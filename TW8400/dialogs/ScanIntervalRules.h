#pragma once
// What the device settings and the multi-scan pages offer for the A/D
// integral time and the scan interval: the lists, and the bounds and
// rules of an interval field under an A/D integral time code.

#include <cstdint>
#include <string>

namespace platform {
class Dialog;
}
class CNumericCombo;

// Fills a drop list with the A/D integral times (item data = code 0..3).
void FillAdTimeList(platform::Dialog& dialog, int id);

// The scan-interval entry of a code: tenths of a second, -1, -2, -3 the
// fast intervals 0.01, 0.02 and 0.05 s.
std::string ScanIntervalText(int32_t code);

// Fills a combo with the scan intervals offered under adCode (item data =
// code): the TW2200 family has no fast intervals; with more than six
// usable units the TW8400 family offers none without integration.
void FillScanIntervalList(platform::Dialog& dialog, int id, int32_t adCode, bool tw2200, int32_t usableUnits);

// The bounds and rules of an interval field under adCode: its minimum,
// maximum maxSeconds, and whatever the family does with short intervals.
// extendModule: the TW8400 family scans no faster than 0.1 s without integration.
void SetIntervalRules(CNumericCombo& field, int32_t adCode, bool tw2200, bool extendModule, double maxSeconds);

// value brought to what adCode allows before the field checks it: raised to
// the minimum and, for 100 ms integration, its whole part made even.
double FitIntervalToAdCode(double value, const CNumericCombo& field, int32_t adCode);
