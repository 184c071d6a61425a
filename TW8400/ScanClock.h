#pragma once
// CScanClock: the PC times of a run's samples. The instrument's counter
// counts the time since it began scanning, in the model's ticks; a sample
// lies at the run's start plus its counter. A scan read at PC time r with
// counter k was taken no later than r - k. When no scan read before the
// first sample contradicts a count that began at the run's start (the PC
// time just before the instrument was told to scan), the count began there.
// Otherwise the instrument went on counting from before (it records by
// itself, or its count started elsewhere): the tightest of those bounds is
// where it began (the newest scan gives it, within about an interval), and
// the scans taken before the run's start are not part of the run.

#include <cstdint>

class CInstrumentModel;

class CScanClock {
public:
    // runStart in PC ticks since the first day (DATE_TIME's day and time).
    CScanClock(int64_t runStart, const CInstrumentModel& model);

    // A scan of these counter ticks read now, before the first sample.
    void Note(int64_t ticks);
    // True for a scan taken before the run's start.
    bool IsBeforeStart(int64_t ticks) const { return Counting() && At(ticks) < m_runStart; }
    // The PC ticks of a scan as the start stands now.
    int64_t At(int64_t ticks) const { return (Counting() ? m_bound : m_runStart) + ticks; }
    // From the first sample on the start stays as it is.
    void Fix() { m_fixed = true; }
    bool IsFixed() const { return m_fixed; }
    // The counter ticks of a scan taken now as the start stands, by the
    // steady clock since the clock was made (a change of the PC's clock
    // meanwhile moves it not).
    int64_t TicksNow() const;

    // The PC's time now, in ticks since the first day.
    static int64_t Now(const CInstrumentModel& model);

private:
    // One tick of slack for the clock's resolution.
    bool Counting() const { return m_bound < m_runStart - 1; }

    int64_t m_runStart;
    int64_t m_bound;
    // The PC's time and the steady clock's when the clock was made.
    int64_t m_madeTicks;
    int64_t m_madeMs;
    const CInstrumentModel& m_model;
    bool m_fixed = false;
};
