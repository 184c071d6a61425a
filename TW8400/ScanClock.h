#pragma once
// CScanClock: the PC's time in the instrument's ticks (DATE_TIME's day and
// time as one count of ticks since the first day), the time axis a
// reception places its samples on.

#include <cstdint>

class CInstrumentModel;

class CScanClock {
public:
    // The PC's time now, in ticks since the first day.
    static int64_t Now(const CInstrumentModel& model);
};
