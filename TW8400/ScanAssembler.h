#pragma once
// CScanAssembler: puts the scans that the instrument's units hand out
// together into samples. Every unit keeps its newest scans and hands each
// out once, oldest first, with the instrument's 32-bit counter: the time
// since it began scanning, in its own unit (hundredths of a second on a
// TW8400, tenths on a TW2200), one interval further from scan to scan. When
// the PC reads more slowly than the instrument scans, a unit drops its
// oldest scans on its own, so two units read one after the other may answer
// with different scans. A sample is complete only when every unit holds the
// scan of the same counter value. Scans that no sample holds are counted:
// those the instrument handed out flagged invalid apart from those lost.
//
// When the PC reads more slowly than the instrument scans for a while, the
// units it reads one after the other keep answering newer scans than those
// read before them, and no sample would ever be complete: the sample then
// aims at a scan further ahead, which every unit, read again at once until
// it gets there, can reach before its buffer drops it. How far ahead grows
// while samples keep falling apart because a unit's first answer was
// already past the sample's scan, and shrinks again as they complete. A
// unit that answered older scans first and then passed over the sample's
// scan dropped it on its own (it answers more slowly than the instrument
// scans): aiming further ahead would not help it and would only make every
// later sample wait longer; the sample aims at the scan that unit reaches
// next at its pace.
//
// Counter values are followed as 64-bit ticks that never go back: the
// counter's wrap-around is followed, and a counter that falls back (the
// instrument restarted its count) goes on one interval after the last
// sample, or where its caller places the new count (PlaceRestart).

#include <cstdint>
#include <vector>

class CScanAssembler {
public:
    static constexpr int kValues = 10; // values of one unit's scan

    enum class Taken {
        Held,    // the scan belongs to the sample being put together
        Ahead,   // a newer scan than the others: the sample moves on to it, or
                 // beyond it when samples keep falling apart (Wants tells)
        Stale,   // older than the sample being put together, or handed out again: dropped
        Restart, // the unit's counter fell back: the instrument restarted its count
    };

    // Starts afresh for these units (in the order they are read); interval is
    // the counter's step from one scan to the next (at least 1); maxLead the
    // most ticks a sample aims beyond the newest scan read (at least an
    // interval).
    void Start(const std::vector<int32_t>& units, int64_t interval, int64_t maxLead = 0);
    const std::vector<int32_t>& Units() const { return m_unitIds; }
    int64_t Interval() const { return m_interval; }

    // A scan read before the run starts: never part of a sample, it only
    // tells where the unit's scans go on.
    void Skip(int32_t unit, uint32_t counter);
    // A scan a unit handed out during the run.
    Taken Take(int32_t unit, uint32_t counter, const int16_t values[kValues]);
    // True when an answer without valid data carries the counter of a scan
    // the unit has not handed out yet: the instrument flagged that scan
    // invalid. The "nothing new" answer carries no counter (0).
    bool IsFlaggedScan(int32_t unit, uint32_t counter) const;
    // A scan the unit handed out flagged invalid: no sample holds it.
    Taken TakeFlagged(int32_t unit, uint32_t counter);
    // The counter of the scan a unit hands out next when it loses none;
    // false before its first scan.
    bool NextCounter(int32_t unit, uint32_t& counter) const;
    // The count began again (Take answered Restart) at originTicks, the
    // run's ticks of the new count's 0 as another clock tells it: its scans
    // lie there, on the interval grid of the last sample and at least an
    // interval after it, and the scans between count as a gap.
    void PlaceRestart(int64_t originTicks);
    // Where a unit stood in the count that ended at the last restart: the
    // counter of the last scan taken from it then. False when none was
    // (or no count ended).
    bool LastOfEndedCount(int32_t unit, uint32_t& counter) const;

    // True when the unit has no scan for the sample being put together.
    bool Wants(int32_t unit) const;
    // Every unit holds the same scan (always, without units).
    bool IsComplete() const;
    // The ticks of the sample being put together (valid once a unit holds
    // a scan, or when complete).
    int64_t Ticks() const { return m_target; }
    // The ticks of a counter as the last scans map it.
    int64_t TicksOf(uint32_t counter) const;
    // A unit's values in the complete sample; null for a unit not assembled.
    const int16_t* Values(int32_t unit) const;

    // The scans that no sample holds between the last sample and this one.
    struct Gap {
        int64_t lost = 0;    // the instrument's buffer overflowed
        int64_t flagged = 0; // flagged invalid by the instrument
    };
    // Takes the complete sample: the next one is the scan an interval after it.
    Gap Accept();
    // The scans no sample holds since the last one, as the counters read
    // since show them: those between the scan due and the one being put
    // together (a run that ends now ends with this gap).
    Gap PendingGap() const;

    int64_t GetLostScans() const { return m_lost; }
    int64_t GetFlaggedScans() const { return m_flagged; }
    int GetRestarts() const { return m_restarts; }
    // The intervals a falling-apart sample aims ahead now (0: none).
    int64_t Lead() const { return m_lead; }

private:
    struct Unit {
        int32_t id = 0;
        bool hasLast = false;
        uint32_t last = 0; // the unit's last counter
        bool hadEndedLast = false;
        uint32_t endedLast = 0; // its last counter in the count that ended
        bool held = false;
        bool shortOfSample = false; // answered an older scan than the sample's since it was set
        int16_t values[kValues] = {};
    };
    Unit* Find(int32_t unit);
    const Unit* Find(int32_t unit) const;
    void DropHeld();
    // Follows a unit's counter; true when it fell back (a restart).
    bool Follow(Unit& u, uint32_t counter);
    void Restart(uint32_t counter);
    void MoveTarget(int64_t ticks);
    void Anchor(uint32_t counter, int64_t ticks);
    bool AnyHeld() const;
    // A unit answered a newer scan than those the others hold: where the
    // sample aims now. skipStep: the unit had answered older scans than the
    // sample's before, so it passed over the sample's scan on its own, by
    // this many ticks a read (0: it did not).
    int64_t TargetAfterBreak(int64_t ticks, int64_t skipStep);

    std::vector<Unit> m_units;
    std::vector<int32_t> m_unitIds;
    int64_t m_interval = 1;
    int64_t m_maxLead = 1;  // in intervals
    int64_t m_lead = 0;     // in intervals
    int m_breaks = 0;       // samples fallen apart since the last one completed
    int64_t m_calm = 0;     // samples completed since the lead last changed
    bool m_haveNewest = false;
    int64_t m_newest = 0;   // the newest scan a unit handed out
    // Counter -> ticks: m_refTicks + (counter - m_refCounter) as a signed
    // 32-bit step.
    bool m_haveRef = false;
    uint32_t m_refCounter = 0;
    int64_t m_refTicks = 0;
    bool m_haveTarget = false;
    int64_t m_target = 0;
    bool m_haveExpected = false;
    int64_t m_expected = 0; // the scan that follows the last sample without loss
    bool m_haveAccepted = false;
    int64_t m_lastAccepted = 0;
    std::vector<int64_t> m_flaggedTicks; // flagged scans no sample has passed yet
    int64_t m_lost = 0;
    int64_t m_flagged = 0;
    int m_restarts = 0;
};
