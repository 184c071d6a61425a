/*
 * Keeps a bounded first-in, first-out queue; each method holds the mutex for its whole body, so
 * threads can add and take concurrently.
 */
#include "TW8400/PendingRequestList.h"

void CPendingRequestList::Append(const PENDING_REQUEST& request)
{
    std::lock_guard lk(m_mutex);
    // Making room before the push keeps the size from ever passing kCapacity.
    if (int32_t(m_requests.size()) >= kCapacity)
        m_requests.erase(m_requests.begin());
    m_requests.push_back(request);
}

bool CPendingRequestList::TakeFirst(PENDING_REQUEST& out)
{
    std::lock_guard lk(m_mutex);
    if (m_requests.empty())
        return false;
    out = m_requests.front();
    m_requests.erase(m_requests.begin());
    return true;
}

int32_t CPendingRequestList::GetCount() const
{
    std::lock_guard lk(m_mutex);
    return int32_t(m_requests.size());
}

void CPendingRequestList::Clear()
{
    std::lock_guard lk(m_mutex);
    m_requests.clear();
}
