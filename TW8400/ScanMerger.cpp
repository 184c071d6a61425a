/*
 * Lines up the units' scans on one tick axis and joins those with equal ticks into samples, oldest
 * first. Take turns a counter into ticks, queues the scan and runs Decide, which passes the oldest
 * queued tick to DecideOne once every unit has reached it or one unit is a window ahead;
 * TakeSample then hands out the finished samples. Scans below m_decidedUpTo are no longer queued.
 * Start comes first, and after Take answers FellBack, NewCount has to run before that same scan
 * can be taken.
 */
#include "TW8400/ScanMerger.h"

#include <algorithm>
#include <cstring>

namespace {

// The step from one counter to another, across the 32-bit wrap-around.
int64_t Step(uint32_t from, uint32_t to) { return int64_t(int32_t(to - from)); }

} // namespace

void CScanMerger::Start(const std::vector<int32_t>& units, int64_t interval, int64_t window)
{
    *this = CScanMerger();
    m_interval = std::max<int64_t>(interval, 1);
    // With a window of 0 the first unit to hand out a scan would force it through Decide at once,
    // as maxReached - head is already 0, before the other units are read.
    m_window = std::max<int64_t>(window, m_interval);
    m_ids = units;
    for (int32_t id : units) {
        Unit u;
        u.id = id;
        m_units.push_back(u);
    }
}

CScanMerger::Unit* CScanMerger::Find(int32_t unit)
{
    for (Unit& u : m_units)
        if (u.id == unit)
            return &u;
    return nullptr;
}

const CScanMerger::Unit* CScanMerger::Find(int32_t unit) const
{
    for (const Unit& u : m_units)
        if (u.id == unit)
            return &u;
    return nullptr;
}

int64_t CScanMerger::TicksOf(uint32_t counter) const
{
    return m_haveRef ? m_refTicks + Step(m_refCounter, counter) : int64_t(counter);
}

void CScanMerger::Anchor(uint32_t counter, int64_t ticks)
{
    // Counters in use stay near the reference: every step fits 32 bits.
    m_haveRef = true;
    m_refCounter = counter;
    m_refTicks = ticks;
}

// Changes nothing, so it can be asked before Take. A wrap-around is no fall: from 0xFFFFFFF0 to
// 0x10 the signed step is +32.
bool CScanMerger::FallsBack(int32_t unit, uint32_t counter) const
{
    const Unit* u = Find(unit);
    return u && u->hasLast && Step(u->last, counter) < 0;
}

int64_t CScanMerger::Reached(int32_t unit) const
{
    const Unit* u = Find(unit);
    return u && u->hasLast ? u->reached : INT64_MIN;
}

bool CScanMerger::NextTicks(int32_t unit, int64_t& ticks) const
{
    const Unit* u = Find(unit);
    if (!u || !u->hasLast)
        return false;
    ticks = u->reached + m_interval;
    return true;
}

// The largest count, not the sum, as units may have answered so for the same scans: 3 and 2 give
// 3.
int64_t CScanMerger::PendingWithoutCounter() const
{
    int64_t most = 0;
    for (const Unit& u : m_units)
        most = std::max(most, u.flaggedWithoutCounter);
    return most;
}

size_t CScanMerger::Waiting(int32_t unit) const
{
    const Unit* u = Find(unit);
    return u ? u->queue.size() : 0;
}

CScanMerger::Took CScanMerger::Take(int32_t unit, uint32_t counter, const int16_t* values, int64_t atUs)
{
    Unit* u = Find(unit);
    if (!u)
        return Took::Stale;
    int64_t ticks = 0;
    if (u->hasLast) {
        const int64_t step = Step(u->last, counter);
        if (step == 0)
            return Took::Repeat;
        // Returned before any state changes: the unit keeps its old place until NewCount clears
        // it.
        if (step < 0)
            return Took::FellBack;
        // Counted from the unit's own last scan; only its first scan in a count is placed through
        // the reference the units share.
        ticks = u->reached + step;
    } else {
        ticks = TicksOf(counter);
    }
    // Whole answers without a counter before this scan were the scans the
    // counter skipped, as many as it skipped; beyond that they said "no data".
    if (u->hasLast && u->flaggedWithoutCounter > 0) {
        // With interval 10, a unit at 100 that now answers 130 skipped 2 scans. Of 3 pending
        // answers, 2 become flagged entries at 110 and 120 and the third is dropped; a single one
        // would go to 110.
        const int64_t skipped = (ticks - u->reached) / m_interval - 1;
        const int64_t n = std::min(u->flaggedWithoutCounter, std::max<int64_t>(skipped, 0));
        for (int64_t k = 1; k <= n; ++k) {
            const int64_t at = u->reached + k * m_interval;
            if (m_haveDecided && at < m_decidedUpTo)
                continue;
            Entry e;
            e.ticks = at;
            e.flagged = true;
            u->queue.push_back(e);
        }
    }
    u->flaggedWithoutCounter = 0;
    u->hasLast = true;
    u->last = counter;
    u->reached = ticks;
    Anchor(counter, ticks);
    // Too late for its sample, yet the unit's place has moved on, which may be what the other
    // units' queued scans were waiting for, so Decide still runs.
    if (m_haveDecided && ticks < m_decidedUpTo) {
        Decide();
        return Took::Stale;
    }
    Entry e;
    e.ticks = ticks;
    e.flagged = values == nullptr;
    e.atUs = atUs;
    if (values)
        std::memcpy(e.values, values, sizeof e.values);
    u->queue.push_back(e);
    Decide();
    return Took::New;
}

int64_t CScanMerger::PendingWithoutCounter(int32_t unit) const
{
    const Unit* u = Find(unit);
    return u ? u->flaggedWithoutCounter : 0;
}

// Only counted here; the next scan with a newer counter tells where these answers belong. Before a
// unit's first scan there is no place to count from, so they are ignored.
void CScanMerger::TakeFlaggedWithoutCounter(int32_t unit)
{
    if (Unit* u = Find(unit); u && u->hasLast)
        u->flaggedWithoutCounter = std::min<int64_t>(u->flaggedWithoutCounter + 1, int64_t(1) << 40);
}

// The scans every unit has passed are decided, oldest first; a unit that
// stays behind by the window or more gives up the scans the others hold.
void CScanMerger::Decide()
{
    for (;;) {
        bool all = true;
        int64_t minReached = INT64_MAX;
        int64_t maxReached = INT64_MIN;
        int64_t head = INT64_MAX;
        for (const Unit& u : m_units) {
            if (u.hasLast) {
                minReached = std::min(minReached, u.reached);
                maxReached = std::max(maxReached, u.reached);
            } else {
                all = false;
            }
            if (!u.queue.empty())
                head = std::min(head, u.queue.front().ticks);
        }
        // With nothing queued, all scans up to the slowest unit's place are settled. m_decidedUpTo
        // only moves forward within a count.
        if (head == INT64_MAX) {
            if (all && !m_units.empty()) {
                m_decidedUpTo = m_haveDecided ? std::max(m_decidedUpTo, minReached + m_interval)
                                              : minReached + m_interval;
                m_haveDecided = true;
            }
            return;
        }
        // With window 50 and a head of 100, a unit still at 90 holds the scan back until it
        // reaches 100, or until another unit reaches 150 and forces it.
        const bool ready = all && head <= minReached;
        const bool forced = !ready && maxReached != INT64_MIN && maxReached - head >= m_window;
        if (!ready && !forced) {
            if (all && head > minReached) {
                // Nothing was handed out before the head up to where every
                // unit stands: decided, as gaps.
                const int64_t upTo = std::min(head, minReached + m_interval);
                m_decidedUpTo = m_haveDecided ? std::max(m_decidedUpTo, upTo) : upTo;
                m_haveDecided = true;
            }
            return;
        }
        // Removes at least one queue entry, so the loop comes to an end.
        DecideOne(head);
    }
}

// Expects the smallest queued tick: each queue ascends, so looking at its front is enough to tell
// whether a unit has the scan. An incomplete scan counts as flagged first, else as dropped if a
// unit had not reached it yet; one that a unit passed over adds to neither count.
void CScanMerger::DecideOne(int64_t ticks)
{
    bool complete = true;
    bool flagged = false;
    bool behind = false; // a unit without this scan may still hand it out
    for (const Unit& u : m_units) {
        const bool has = !u.queue.empty() && u.queue.front().ticks == ticks;
        if (has && u.queue.front().flagged)
            flagged = true;
        if (!has || u.queue.front().flagged)
            complete = false;
        if (!has && (!u.hasLast || u.reached < ticks))
            behind = true;
    }
    if (complete) {
        Decided d;
        d.ticks = ticks;
        d.count = m_count;
        // One block of kValues per unit, in the order given to Start.
        d.values.resize(m_units.size() * kValues);
        for (size_t i = 0; i < m_units.size(); ++i) {
            std::memcpy(d.values.data() + i * kValues, m_units[i].queue.front().values, sizeof(int16_t) * kValues);
            d.unitAtUs.push_back(m_units[i].queue.front().atUs);
            d.atUs = std::max(d.atUs, m_units[i].queue.front().atUs);
        }
        // The counts cover the scans given up since the previous complete sample, so they start
        // again from 0 here.
        d.flagged = m_flaggedSince;
        d.dropped = m_droppedSince;
        m_flaggedSince = 0;
        m_droppedSince = 0;
        m_samples.push_back(std::move(d));
    } else if (flagged) {
        ++m_flaggedSince;
    } else if (behind) {
        ++m_droppedSince;
    }
    for (Unit& u : m_units)
        if (!u.queue.empty() && u.queue.front().ticks == ticks)
            u.queue.pop_front();
    m_decidedUpTo = m_haveDecided ? std::max(m_decidedUpTo, ticks + m_interval) : ticks + m_interval;
    m_haveDecided = true;
}

// Complete scans still become samples, under the old m_count, which is why it is raised only after
// the loop. Of the rest, the flagged ones are counted and go with the next complete sample.
void CScanMerger::NewCount()
{
    // No unit hands out a scan of the count that ended any more: what was
    // read of it is all there is.
    for (;;) {
        int64_t head = INT64_MAX;
        for (const Unit& u : m_units)
            if (!u.queue.empty())
                head = std::min(head, u.queue.front().ticks);
        if (head == INT64_MAX)
            break;
        bool complete = true;
        bool flagged = false;
        for (const Unit& u : m_units) {
            const bool has = !u.queue.empty() && u.queue.front().ticks == head;
            flagged = flagged || (has && u.queue.front().flagged);
            complete = complete && has && !u.queue.front().flagged;
        }
        if (complete) {
            DecideOne(head);
            continue;
        }
        if (flagged)
            ++m_flaggedSince;
        for (Unit& u : m_units)
            if (!u.queue.empty() && u.queue.front().ticks == head)
                u.queue.pop_front();
    }
    for (Unit& u : m_units) {
        u.hasLast = false;
        u.flaggedWithoutCounter = 0;
        u.queue.clear();
    }
    ++m_count;
    // The next scan's counter becomes its ticks again. These may be lower than before, so a kept
    // m_decidedUpTo would turn the new scans stale; samples of both counts are told apart by their
    // count.
    m_haveRef = false;
    m_haveDecided = false;
    m_decidedUpTo = 0;
}

// Oldest sample first; out stays untouched when none is ready.
bool CScanMerger::TakeSample(Decided& out)
{
    if (m_samples.empty())
        return false;
    out = std::move(m_samples.front());
    m_samples.pop_front();
    return true;
}
