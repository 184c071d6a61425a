#include "TW8400/ScanAssembler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The most intervals a sample aims ahead: far more than units that can be
// read faster than the instrument scans ever need.
constexpr int64_t kMaxLeadIntervals = 512;
// Samples complete in a row before the lead is halved: a lead that let a
// few samples through is still needed while the PC stays slow.
constexpr int64_t kCalmSamples = 64;

// The step from one counter to another, across the 32-bit wrap-around.
int64_t Step(uint32_t from, uint32_t to) { return int64_t(int32_t(to - from)); }

} // namespace

void CScanAssembler::Start(const std::vector<int32_t>& units, int64_t interval, int64_t maxLead)
{
    *this = CScanAssembler();
    m_interval = std::max<int64_t>(interval, 1);
    m_maxLead = std::clamp<int64_t>(maxLead / m_interval, 1, kMaxLeadIntervals);
    m_unitIds = units;
    for (int32_t id : units) {
        Unit u;
        u.id = id;
        m_units.push_back(u);
    }
}

CScanAssembler::Unit* CScanAssembler::Find(int32_t unit)
{
    for (Unit& u : m_units)
        if (u.id == unit)
            return &u;
    return nullptr;
}

const CScanAssembler::Unit* CScanAssembler::Find(int32_t unit) const
{
    for (const Unit& u : m_units)
        if (u.id == unit)
            return &u;
    return nullptr;
}

int64_t CScanAssembler::TicksOf(uint32_t counter) const
{
    return m_haveRef ? m_refTicks + Step(m_refCounter, counter) : int64_t(counter);
}

void CScanAssembler::Anchor(uint32_t counter, int64_t ticks)
{
    // Counters in use stay near the reference: every step fits 32 bits.
    m_haveRef = true;
    m_refCounter = counter;
    m_refTicks = ticks;
}

bool CScanAssembler::AnyHeld() const
{
    return std::any_of(m_units.begin(), m_units.end(), [](const Unit& u) { return u.held; });
}

// The first break since a sample moves on to the newer scan: a unit that
// lost scans on its own is the usual cause, and the others still hold it.
// Another break before a sample means the units are read too slowly to
// meet on any scan they are read at: the sample aims ahead, as far as was
// enough before, further each time that was not enough. A unit that was
// short of the sample's scan and then passed over it was not read too late
// for it: it dropped that scan itself, and goes on at the same pace, so the
// sample aims at the scan it reaches next, and the lead stays as it is.
int64_t CScanAssembler::TargetAfterBreak(int64_t ticks, int64_t skipStep)
{
    if (m_breaks++ == 0)
        return ticks;
    if (skipStep > 0)
        return ticks + std::min(skipStep, m_maxLead * m_interval);
    if (m_lead == 0 || m_breaks > 2)
        m_lead = std::min(m_lead == 0 ? 1 : m_lead * 2, m_maxLead);
    m_calm = 0;
    return ticks + m_lead * m_interval;
}

void CScanAssembler::DropHeld()
{
    for (Unit& u : m_units) {
        u.held = false;
        u.shortOfSample = false;
    }
}

void CScanAssembler::MoveTarget(int64_t ticks)
{
    DropHeld();
    m_target = ticks;
    m_haveTarget = true;
}

// The count starts again: the run's ticks go on one interval after the last
// sample (or where the run was to start), and every unit's place is
// forgotten, as each of them restarts too. Scans flagged since the last
// sample belonged to the count that ended.
void CScanAssembler::Restart(uint32_t counter)
{
    ++m_restarts;
    const int64_t base = m_haveAccepted ? m_lastAccepted + m_interval : m_haveTarget ? m_target : int64_t(counter);
    for (int64_t f : m_flaggedTicks)
        if (!m_haveAccepted || f > m_lastAccepted)
            ++m_flagged;
    m_flaggedTicks.clear();
    for (Unit& u : m_units) {
        u.hadEndedLast = u.hasLast;
        u.endedLast = u.last;
        u.held = false;
        u.shortOfSample = false;
        u.hasLast = false;
    }
    Anchor(counter, base);
    m_haveTarget = false;
    m_haveNewest = false;
    m_breaks = 0;
    // Every unit holds the new count from its first scan: no sample needs
    // to aim ahead until the reads show it again.
    m_lead = 0;
    m_calm = 0;
    m_haveExpected = true;
    m_expected = base;
}

// A unit hands out its scans in order: one that goes back means the
// instrument counts from the start again. True then.
bool CScanAssembler::Follow(Unit& u, uint32_t counter)
{
    const bool restarted = u.hasLast && Step(u.last, counter) < 0;
    if (restarted)
        Restart(counter);
    u.hasLast = true;
    u.last = counter;
    if (!m_haveRef)
        Anchor(counter, int64_t(counter));
    return restarted;
}

void CScanAssembler::Skip(int32_t unit, uint32_t counter)
{
    Unit* u = Find(unit);
    if (!u)
        return;
    Follow(*u, counter);
    const int64_t ticks = TicksOf(counter);
    Anchor(counter, ticks);
    if (!m_haveTarget || ticks + m_interval > m_target)
        MoveTarget(ticks + m_interval);
    m_haveExpected = true;
    m_expected = m_target;
}

CScanAssembler::Taken CScanAssembler::Take(int32_t unit, uint32_t counter, const int16_t values[kValues])
{
    Unit* u = Find(unit);
    if (!u)
        return Taken::Stale;
    const int64_t step = u->hasLast ? Step(u->last, counter) : 0;
    if (u->hasLast && step == 0)
        return Taken::Stale; // the same scan once more
    Taken result = Follow(*u, counter) ? Taken::Restart : Taken::Held;
    const int64_t ticks = TicksOf(counter);
    if (!m_haveNewest || ticks > m_newest)
        m_newest = ticks;
    m_haveNewest = true;
    if (m_haveTarget && ticks < m_target) {
        u->shortOfSample = true;
        return Taken::Stale;
    }
    if (!m_haveTarget || ticks > m_target) {
        // The units that hold the older scan cannot give this one's
        // companions any more than this one can give theirs: they read on.
        const bool broke = m_haveTarget && result == Taken::Held && AnyHeld();
        const int64_t skipStep = u->shortOfSample ? step : 0;
        if (m_haveTarget && result == Taken::Held)
            result = Taken::Ahead;
        MoveTarget(broke ? TargetAfterBreak(ticks, skipStep) : ticks);
        if (m_target > ticks) {
            Anchor(counter, ticks);
            return result; // this unit reads on too
        }
    }
    u->held = true;
    if (values)
        std::memcpy(u->values, values, sizeof u->values);
    Anchor(counter, ticks);
    return result;
}

bool CScanAssembler::IsFlaggedScan(int32_t unit, uint32_t counter) const
{
    const Unit* u = Find(unit);
    if (!u || counter == 0)
        return false;
    return !u->hasLast || Step(u->last, counter) > 0;
}

CScanAssembler::Taken CScanAssembler::TakeFlagged(int32_t unit, uint32_t counter)
{
    Unit* u = Find(unit);
    if (!u || !IsFlaggedScan(unit, counter))
        return Taken::Stale;
    Follow(*u, counter);
    const int64_t ticks = TicksOf(counter);
    Anchor(counter, ticks);
    if (!m_haveNewest || ticks > m_newest)
        m_newest = ticks;
    m_haveNewest = true;
    if ((!m_haveAccepted || ticks > m_lastAccepted) &&
        std::find(m_flaggedTicks.begin(), m_flaggedTicks.end(), ticks) == m_flaggedTicks.end())
        m_flaggedTicks.push_back(ticks);
    if (m_haveTarget && ticks < m_target)
        return Taken::Stale;
    // No sample can hold this scan: every unit reads on to the next one.
    MoveTarget(ticks + m_interval);
    return Taken::Held;
}

bool CScanAssembler::NextCounter(int32_t unit, uint32_t& counter) const
{
    const Unit* u = Find(unit);
    if (!u || !u->hasLast)
        return false;
    counter = u->last + uint32_t(m_interval);
    return true;
}

void CScanAssembler::PlaceRestart(int64_t originTicks)
{
    if (!m_haveAccepted)
        return;
    const int64_t steps = std::llround(double(originTicks - m_lastAccepted) / double(m_interval));
    const int64_t shift = m_lastAccepted + std::max<int64_t>(steps, 1) * m_interval - TicksOf(0);
    m_refTicks += shift;
    if (m_haveTarget)
        m_target += shift;
    if (m_haveNewest)
        m_newest += shift;
}

bool CScanAssembler::LastOfEndedCount(int32_t unit, uint32_t& counter) const
{
    const Unit* u = Find(unit);
    if (!u || !u->hadEndedLast)
        return false;
    counter = u->endedLast;
    return true;
}

CScanAssembler::Gap CScanAssembler::PendingGap() const
{
    Gap gap;
    if (!m_haveAccepted || !m_haveTarget || m_target <= m_expected)
        return gap;
    // A sample that aims ahead of every scan read skipped only those read.
    const int64_t end = m_haveNewest ? std::min(m_target, m_newest + m_interval) : m_target;
    if (end <= m_expected)
        return gap;
    const int64_t missing = (end - m_expected + m_interval / 2) / m_interval;
    const int64_t flagged = std::count_if(m_flaggedTicks.begin(), m_flaggedTicks.end(),
                                          [this, end](int64_t f) { return f >= m_expected && f < end; });
    gap.flagged = std::min(flagged, missing);
    gap.lost = missing - gap.flagged;
    return gap;
}

bool CScanAssembler::Wants(int32_t unit) const
{
    const Unit* u = Find(unit);
    return u && !u->held;
}

bool CScanAssembler::IsComplete() const
{
    if (m_units.empty())
        return true;
    return m_haveTarget && std::all_of(m_units.begin(), m_units.end(), [](const Unit& u) { return u.held; });
}

const int16_t* CScanAssembler::Values(int32_t unit) const
{
    const Unit* u = Find(unit);
    return u && u->held ? u->values : nullptr;
}

CScanAssembler::Gap CScanAssembler::Accept()
{
    Gap gap;
    if (!IsComplete())
        return gap;
    int64_t flagged = 0;
    for (int64_t f : m_flaggedTicks)
        if ((!m_haveExpected || f >= m_expected) && f < m_target)
            ++flagged;
    if (m_haveExpected) {
        // A counter that moved on by more than one interval skipped scans.
        const int64_t missing =
            m_target > m_expected ? (m_target - m_expected + m_interval / 2) / m_interval : 0;
        gap.flagged = std::min(flagged, missing);
        gap.lost = missing - gap.flagged;
    } else {
        gap.flagged = flagged; // the run's first scans, flagged before any sample
    }
    const int64_t target = m_target;
    m_flaggedTicks.erase(std::remove_if(m_flaggedTicks.begin(), m_flaggedTicks.end(),
                                        [target](int64_t f) { return f <= target; }),
                         m_flaggedTicks.end());
    m_lost += gap.lost;
    m_flagged += gap.flagged;
    m_haveAccepted = true;
    m_lastAccepted = m_target;
    m_breaks = 0;
    if (m_lead > 0 && ++m_calm >= kCalmSamples + 4 * m_lead) {
        m_lead /= 2;
        m_calm = 0;
    }
    m_haveExpected = true;
    m_expected = m_target + m_interval;
    m_target += m_interval;
    m_haveTarget = !m_units.empty();
    DropHeld();
    return gap;
}
