#include "TW8400/ScanAssembler.h"

#include <algorithm>
#include <cstring>

namespace {

// The step from one counter to another, across the 32-bit wrap-around.
int64_t Step(uint32_t from, uint32_t to) { return int64_t(int32_t(to - from)); }

} // namespace

void CScanAssembler::Start(const std::vector<int32_t>& units)
{
    *this = CScanAssembler();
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

int64_t CScanAssembler::ScanOf(uint32_t counter) const
{
    return m_haveRef ? m_refScan + Step(m_refCounter, counter) : int64_t(counter);
}

void CScanAssembler::DropHeld()
{
    for (Unit& u : m_units)
        u.held = false;
}

// The count starts again: the run's numbering goes on after the last sample
// (or where the run was to start), and every unit's place is forgotten, as
// each of them restarts too.
void CScanAssembler::Restart(uint32_t counter)
{
    ++m_restarts;
    const int64_t base = m_haveAccepted ? m_nextAfterAccepted : m_haveTarget ? m_target : int64_t(counter);
    for (Unit& u : m_units) {
        u.held = false;
        u.hasLast = false;
    }
    m_haveRef = true;
    m_refCounter = counter;
    m_refScan = base;
    m_haveTarget = false;
    m_haveExpected = true;
    m_expected = base;
}

// A unit hands out its scans in order: one that goes back means the
// instrument counts from the start again. True then.
bool CScanAssembler::Follow(Unit& u, uint32_t counter)
{
    const bool restarted = u.hasLast && Step(u.last, counter) <= 0;
    if (restarted)
        Restart(counter);
    u.hasLast = true;
    u.last = counter;
    if (!m_haveRef) {
        m_haveRef = true;
        m_refCounter = counter;
        m_refScan = int64_t(counter);
    }
    return restarted;
}

void CScanAssembler::Skip(int32_t unit, uint32_t counter)
{
    Unit* u = Find(unit);
    if (!u)
        return;
    Follow(*u, counter);
    const int64_t next = ScanOf(counter) + 1;
    if (!m_haveTarget || next > m_target) {
        m_target = next;
        m_haveTarget = true;
    }
    m_haveExpected = true;
    m_expected = m_target;
}

CScanAssembler::Taken CScanAssembler::Take(int32_t unit, uint32_t counter, const int16_t values[kValues])
{
    Unit* u = Find(unit);
    if (!u)
        return Taken::Stale;
    Taken result = Follow(*u, counter) ? Taken::Restart : Taken::Held;
    const int64_t scan = ScanOf(counter);
    if (m_haveTarget && scan < m_target)
        return Taken::Stale;
    if (!m_haveTarget || scan > m_target) {
        // The units that hold the older scan cannot give this one's
        // companions any more than this one can give theirs: they read on.
        if (m_haveTarget && result == Taken::Held)
            result = Taken::Ahead;
        DropHeld();
        m_target = scan;
        m_haveTarget = true;
    }
    u->held = true;
    if (values)
        std::memcpy(u->values, values, sizeof u->values);
    // Counters in use stay near the reference: every step fits 32 bits.
    m_refCounter = counter;
    m_refScan = scan;
    return result;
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

int64_t CScanAssembler::Accept()
{
    if (!IsComplete())
        return 0;
    const int64_t lost = m_haveExpected && m_target > m_expected ? m_target - m_expected : 0;
    m_lost += lost;
    m_haveAccepted = true;
    m_nextAfterAccepted = m_target + 1;
    m_haveExpected = true;
    m_expected = m_target + 1;
    m_target += 1;
    m_haveTarget = !m_units.empty();
    DropHeld();
    return lost;
}
