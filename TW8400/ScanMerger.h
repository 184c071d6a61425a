#pragma once
// CScanMerger: puts the scans the instrument's units hand out together into
// samples. Every unit hands out its scans once each, oldest first, with the
// instrument's 32-bit counter (the time since the count began, in the
// model's ticks, one interval further from scan to scan); a unit that is
// read more slowly than the instrument scans drops its oldest ones on its
// own. The merger keeps what each unit handed out, in order, and decides
// scan after scan once every unit has passed it: a sample where every unit
// handed it out with valid values, else a gap (flagged where a unit handed
// it out flagged invalid). A scan every unit handed out whole always makes
// a sample, however far apart the units were read; only a unit that stays
// behind the others by more than the window makes the merger give up the
// scans the others hold for it (counted apart: they reached the PC).
//
// Counters become 64-bit ticks that never go back: the 32-bit wrap-around
// is followed. A counter that falls back on a unit means the instrument
// began counting anew: the caller starts a new count (NewCount), in which
// every unit starts afresh; what was read of the count that ended is
// decided as far as it can be, and the rest of it is gone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <vector>

class CScanMerger {
public:
    static constexpr int kValues = 10;

    enum class Took {
        New,      // a scan the unit had not handed out
        Repeat,   // the same scan handed out again: dropped
        FellBack, // the counter fell back: the instrument counts anew (nothing taken)
        Stale,    // older than what was decided already: dropped
    };

    // One decided scan: a sample (values of every unit, in the order of
    // Units) or not.
    struct Decided {
        int64_t ticks = 0;
        int count = 0;         // which count (0 the first, one more at each restart)
        int64_t atUs = 0;      // when its last unit's scan came
        std::vector<int16_t> values; // kValues a unit
        std::vector<int64_t> unitAtUs; // when each unit's scan came
        // The scans between the sample before (of this count) and this one:
        // flagged ones, and ones every unit handed out that no sample could
        // hold (the window).
        int64_t flagged = 0;
        int64_t dropped = 0;
    };

    // Starts afresh for these units (in the order they are read); interval
    // is the counter's step from one scan to the next (at least 1); window
    // the most ticks a unit's scans wait for the others.
    void Start(const std::vector<int32_t>& units, int64_t interval, int64_t window);
    const std::vector<int32_t>& Units() const { return m_ids; }
    int64_t Interval() const { return m_interval; }
    int Count() const { return m_count; }

    // A scan a unit handed out at atUs: values, or null for a scan it
    // flagged invalid.
    Took Take(int32_t unit, uint32_t counter, const int16_t* values, int64_t atUs = 0);
    // A whole answer without valid data and without a counter from a unit
    // whose "no data" is short: a scan it flagged invalid, as the unit's
    // next counter will show (a counter that skips that many scans).
    void TakeFlaggedWithoutCounter(int32_t unit);
    // The ticks a unit's next scan will have when it loses none; false
    // before its first scan of this count.
    bool NextTicks(int32_t unit, int64_t& ticks) const;
    // The counter's ticks in this count (the wrap-around followed from the
    // last counters seen); valid once a scan of the count was taken.
    int64_t TicksOf(uint32_t counter) const;
    // True when the counter falls back from the unit's last one: the
    // instrument began counting anew (or the counter is none of it).
    bool FallsBack(int32_t unit, uint32_t counter) const;
    // The newest ticks a unit handed out in this count (INT64_MIN none).
    int64_t Reached(int32_t unit) const;
    // The oldest scan not decided yet: every unit has passed the ones before.
    int64_t DecidedUpTo() const { return m_decidedUpTo; }
    bool HasDecided() const { return m_haveDecided; }

    // Begins a new count: what the units handed out of the count that ended
    // is decided now (samples where it makes them, the rest a gap), and
    // each unit's next scan begins the new one.
    void NewCount();

    // Forgets the scans of this count that units other than `except`
    // handed out at atUs and that doubt(ticks, atUs) says may be of a
    // count begun anew: those waiting, and the samples not taken yet that
    // hold one (their scans become a gap). True where it forgot any; each
    // unit's scan forgotten is added to `forgotten` where given.
    struct Forgotten {
        int32_t unit = 0;
        int64_t ticks = 0;
        int64_t atUs = 0;
    };
    template <typename Doubt>
    bool ForgetInDoubt(int32_t except, Doubt doubt, std::vector<Forgotten>* forgotten = nullptr);

    // The next decided scan that is a sample, oldest first; the gaps before
    // it are in its flagged and dropped fields, the rest of a gap is what no
    // unit handed out.
    bool TakeSample(Decided& out);
    // Scans decided as gaps since the last sample taken (of this count):
    // flagged ones and those the window dropped.
    int64_t PendingFlagged() const { return m_flaggedSince; }
    int64_t PendingDropped() const { return m_droppedSince; }
    // Whole answers without a counter a unit handed out that no counter
    // has placed yet (the most of any unit).
    int64_t PendingWithoutCounter() const;
    int64_t PendingWithoutCounter(int32_t unit) const;

    // The scans a unit keeps waiting now (for the tests of the bounds).
    size_t Waiting(int32_t unit) const;

private:
    struct Entry {
        int64_t ticks = 0;
        bool flagged = false;
        int64_t atUs = 0;
        int16_t values[kValues] = {};
    };
    struct Unit {
        int32_t id = 0;
        bool hasLast = false;
        uint32_t last = 0;
        int64_t reached = 0;
        int64_t flaggedWithoutCounter = 0; // whole invalid answers without a counter, not placed yet
        std::deque<Entry> queue;
    };
    Unit* Find(int32_t unit);
    const Unit* Find(int32_t unit) const;
    void Decide();
    void DecideOne(int64_t ticks);
    void Anchor(uint32_t counter, int64_t ticks);

    std::vector<Unit> m_units;
    std::vector<int32_t> m_ids;
    int64_t m_interval = 1;
    int64_t m_window = 1;
    int m_count = 0;
    bool m_haveRef = false;
    uint32_t m_refCounter = 0;
    int64_t m_refTicks = 0;
    bool m_haveDecided = false;
    int64_t m_decidedUpTo = 0; // scans before it are decided
    int64_t m_flaggedSince = 0;
    int64_t m_droppedSince = 0;
    std::deque<Decided> m_samples;
};

template <typename Doubt>
bool CScanMerger::ForgetInDoubt(int32_t except, Doubt doubt, std::vector<Forgotten>* forgotten)
{
    bool any = false;
    for (Unit& u : m_units) {
        if (u.id == except)
            continue;
        any = std::erase_if(u.queue,
                            [&](const Entry& e) {
                                if (e.flagged || !doubt(e.ticks, e.atUs))
                                    return false;
                                if (forgotten)
                                    forgotten->push_back({u.id, e.ticks, e.atUs});
                                return true;
                            }) > 0 ||
              any;
    }
    for (auto it = m_samples.begin(); it != m_samples.end();) {
        bool inDoubt = false;
        for (size_t i = 0; i < m_units.size() && i < it->unitAtUs.size(); ++i)
            inDoubt = inDoubt || (m_units[i].id != except && doubt(it->ticks, it->unitAtUs[i]));
        if (!inDoubt) {
            ++it;
            continue;
        }
        for (size_t i = 0; forgotten && i < m_units.size() && i < it->unitAtUs.size(); ++i)
            if (m_units[i].id != except)
                forgotten->push_back({m_units[i].id, it->ticks, it->unitAtUs[i]});
        if (std::next(it) != m_samples.end()) {
            std::next(it)->flagged += it->flagged;
            std::next(it)->dropped += it->dropped;
        } else {
            m_flaggedSince += it->flagged;
            m_droppedSince += it->dropped;
        }
        it = m_samples.erase(it);
        any = true;
    }
    return any;
}
