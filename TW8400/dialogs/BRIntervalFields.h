#pragma once
// The recording-interval and iterations fields that the conditions page
// and the multiple-interval window share: the family's list, bounds and
// rules, and the time an interval run covers.

#include <cstdint>
#include <string>

namespace platform {
class Dialog;
}
class CNumericCombo;
class CNumericEdit;

// An interval combo (seconds): 0.01 s to 12 hours on a TW8400, 0.1 s to an
// hour on a TW2200, with the family's list of intervals.
void SetUpRecordIntervalField(platform::Dialog& dialog, int id, CNumericCombo& field, bool tw2200);
// An iterations edit: 0 to 2,147,483,647 (10 digits) on a TW8400, 1 to
// 36,000 (5 digits) on a TW2200.
void SetUpIterationsField(platform::Dialog& dialog, int id, CNumericEdit& field, bool tw2200);
// iterations x seconds as "%d'%02d:%02d:%02d.%02d", "--'--:--:--.--" for none.
std::string RecordDurationText(int64_t iterations, double seconds);
// An interval of the family's ticks in seconds, and back (rounded to the tick).
double SecondsOfTicks(int32_t ticks, int32_t perSecond);
int32_t TicksOfInterval(double seconds, int32_t perSecond);
