/*
 * Computes the time as a stored base plus, in wall mode, the steady time since a mark; one mutex
 * guards all three.
 */
#include "testing/sim/SimClock.h"

namespace kxsim {

int64_t SimClock::NowLocked() const
{
    if (!m_wall)
        return m_baseUs;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - m_wallStart);
    return m_baseUs + elapsed.count();
}

int64_t SimClock::NowUs() const
{
    std::lock_guard lock(m_mutex);
    return NowLocked();
}

void SimClock::Advance(int64_t us)
{
    if (us <= 0)
        return;
    std::lock_guard lock(m_mutex);
    m_baseUs += us;
}

void SimClock::SetWallTime(bool on)
{
    std::lock_guard lock(m_mutex);
    if (on == m_wall)
        return;
    // Must run before the mode and mark change, or the wall time already elapsed would be lost.
    m_baseUs = NowLocked();
    m_wall = on;
    m_wallStart = Steady::now();
}

bool SimClock::IsWallTime() const
{
    std::lock_guard lock(m_mutex);
    return m_wall;
}

} // namespace kxsim
