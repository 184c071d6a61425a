/*
 * A mutex-guarded deque carries messages from posting threads to receiving ones. Posting appends
 * and wakes the waiters; each waiter searches from the front under the same mutex, so a message
 * goes to exactly one receiver.
 */
#include "platform/core/MessageTarget.h"

#include <algorithm>
#include <chrono>

namespace platform {

bool QueueTarget::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Message{msg, wParam, lParam});
    }
    // Waiters may want different messages; waking just one could pick a thread that has no match
    // and leave the right one asleep.
    m_cv.notify_all();
    return true;
}

std::optional<Message> QueueTarget::Pop()
{
    std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return std::nullopt;
    Message message = m_queue.front();
    m_queue.pop_front();
    return message;
}

namespace {

// The caller must hold the queue's mutex. Taking 7 from 5, 7, 5 leaves 5, 5 in order.
template <typename Match>
std::optional<Message> TakeFirst(std::deque<Message>& queue, Match match)
{
    auto it = std::find_if(queue.begin(), queue.end(), match);
    if (it == queue.end())
        return std::nullopt;
    Message message = *it;
    queue.erase(it);
    return message;
}

} // namespace

std::optional<Message> QueueTarget::WaitFor(uint32_t msg, uint32_t timeoutMs)
{
    // Fixed once, so wake-ups for other messages don't prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto match = [msg](const Message& m) { return m.msg == msg; };
    std::unique_lock lock(m_mutex);
    std::optional<Message> found;
    // The predicate itself removes the match, and it runs before any sleep, so a zero time-out
    // still takes a message already queued.
    m_cv.wait_until(lock, deadline, [&] { return (found = TakeFirst(m_queue, match)).has_value(); });
    return found;
}

std::optional<Message> QueueTarget::WaitFor(uint32_t msg, uintptr_t wParam, uint32_t timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto match = [msg, wParam](const Message& m) { return m.msg == msg && m.wParam == wParam; };
    std::unique_lock lock(m_mutex);
    std::optional<Message> found;
    m_cv.wait_until(lock, deadline, [&] { return (found = TakeFirst(m_queue, match)).has_value(); });
    return found;
}

size_t QueueTarget::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

void QueueTarget::Clear()
{
    // No notify is needed: an emptied queue satisfies no waiter.
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

} // namespace platform
