/*
 * Collects received bytes until Next can cut them at a CR.
 */
#include "testing/sim/SimCommandStream.h"

namespace kxsim {

void SimCommandStream::Feed(const char* data, size_t length)
{
    m_pending.append(data, length);
    // A long buffer with a CR stays, since Next can still take commands from it.
    if (m_pending.size() > kMaxPending && m_pending.find('\r') == std::string::npos)
        m_pending.clear();
}

bool SimCommandStream::Next(std::string& command)
{
    const size_t cr = m_pending.find('\r');
    if (cr == std::string::npos)
        return false;
    command.assign(m_pending, 0, cr + 1);
    m_pending.erase(0, cr + 1);
    return true;
}

} // namespace kxsim
