/*
 * Day number times the model's ticks per day, plus the time of day.
 */
#include "TW8400/ScanClock.h"

#include "TW8400/DateTime.h"
#include "TW8400/InstrumentModel.h"

int64_t CScanClock::Now(const CInstrumentModel& model)
{
    const DATE_TIME now = GetCurrentDateTime(model);
    return int64_t(now.day) * model.TicksPerDay() + now.time;
}
