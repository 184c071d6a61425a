#include "platform/core/Thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// Linux gives ordinary (SCHED_OTHER) threads no static priority; the nearest
// thing to a raised priority inside the normal class is a lower nice value of
// the thread. Real-time policies would be far stronger than intended. Without
// the privilege to lower it the call fails, and the thread runs as normal.
void ApplyPriority(ThreadPriority priority)
{
    int nice = 0;
    switch (priority) {
    case ThreadPriority::BelowNormal:
        // Two steps below what the thread started with; raising one's own
        // nice value needs no privilege.
        nice = std::min(19, getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) + 2);
        break;
    case ThreadPriority::Normal:
        return;
    case ThreadPriority::AboveNormal:
        nice = -2;
        break;
    case ThreadPriority::Highest:
        nice = -5;
        break;
    }
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

// The kernel keeps at most 15 bytes of a thread name; cut at a character
// boundary so that a UTF-8 name is not left with half a character.
void ApplyName(const std::string& name)
{
    if (name.empty())
        return;
    size_t length = std::min<size_t>(name.size(), 15);
    if (length < name.size()) {
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    (void)pthread_setname_np(pthread_self(), name.substr(0, length).c_str());
}

} // namespace

struct Thread::State {
    std::mutex mutex;
    std::condition_variable finishedCv;
    std::thread thread;
    std::thread::id id;
    bool started = false;
    bool finished = false;
    uint32_t exitCode = 0;
};

Thread::Thread()
    : m_state(std::make_shared<State>())
{
}

Thread::~Thread()
{
    std::thread thread;
    {
        std::lock_guard lock(m_state->mutex);
        thread = std::move(m_state->thread);
    }
    if (!thread.joinable())
        return;
    // An object destroyed by its own thread cannot join; the thread keeps the
    // state alive by itself until it ends.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

bool Thread::Start(std::function<uint32_t()> body, ThreadPriority priority, const std::string& name)
{
    if (!body)
        return false;
    std::thread previous;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->started && !m_state->finished)
            return false;
        previous = std::move(m_state->thread);
    }
    // The previous body has returned already; this only reaps its thread.
    if (previous.joinable()) {
        if (previous.get_id() == std::this_thread::get_id())
            previous.detach();
        else
            previous.join();
    }

    std::lock_guard lock(m_state->mutex);
    if (m_state->started && !m_state->finished)
        return false;
    m_state->started = true;
    m_state->finished = false;
    m_state->exitCode = 0;
    try {
        m_state->thread = std::thread([state = m_state, body = std::move(body), priority, name]() mutable {
            {
                std::lock_guard lock(state->mutex);
                state->id = std::this_thread::get_id();
            }
            ApplyName(name);
            ApplyPriority(priority);
            uint32_t code = 0xFFFFFFFFu;
            try {
                code = body();
            } catch (...) {
                // An exception must not end the process from a worker; the
                // owner sees the failure as the exit code.
            }
            body = nullptr; // what the body holds goes before anyone is told it ended
            {
                std::lock_guard lock(state->mutex);
                state->exitCode = code;
                state->finished = true;
            }
            state->finishedCv.notify_all();
        });
    } catch (const std::system_error&) {
        m_state->started = false;
        return false;
    }
    m_state->id = m_state->thread.get_id();
    return true;
}

bool Thread::Join(uint32_t timeoutMs)
{
    std::unique_lock lock(m_state->mutex);
    if (!m_state->started)
        return true;
    if (m_state->id == std::this_thread::get_id() && !m_state->finished)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!m_state->finishedCv.wait_until(lock, deadline, [&] { return m_state->finished; }))
        return false;
    std::thread thread = std::move(m_state->thread);
    lock.unlock();
    // The body has returned; joining only waits for the thread's last steps.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    else if (thread.joinable())
        thread.detach();
    return true;
}

bool Thread::IsRunning() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->started && !m_state->finished;
}

uint32_t Thread::ExitCode() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->finished ? m_state->exitCode : 0;
}

bool Thread::IsCurrent() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->started && m_state->id == std::this_thread::get_id();
}

} // namespace platform
