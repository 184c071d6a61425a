#include "platform/core/TimerThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using Callback = std::shared_ptr<std::function<void()>>;

struct Timer {
    Clock::time_point due;
    std::chrono::milliseconds period{0};
    bool oneShot = false;
    Callback callback;
};

} // namespace

struct TimerThread::State {
    std::mutex mutex;
    std::condition_variable wake;     // a timer was added, or the thread must stop
    std::condition_variable finished; // a callback has returned
    std::map<TimerId, Timer> timers;
    std::set<std::pair<Clock::time_point, TimerId>> queue; // by due time
    std::thread thread;
    std::thread::id threadId;
    bool stopping = false;
    TimerId nextId = 1;
    TimerId running = 0; // the timer whose callback runs now

    void Run();
};

void TimerThread::State::Run()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (queue.empty()) {
            // Idle until Add or Stop wakes it; nothing is due in the meantime.
            wake.wait(lock);
            continue;
        }
        const auto [due, id] = *queue.begin();
        const auto now = Clock::now();
        if (due > now) {
            wake.wait_until(lock, due);
            continue;
        }
        queue.erase(queue.begin());
        auto it = timers.find(id);
        if (it == timers.end())
            continue;
        Callback callback = it->second.callback;
        if (it->second.oneShot) {
            timers.erase(it);
        } else {
            // Keep the cadence, but after a stall of more than a period start
            // afresh instead of firing a burst of overdue calls.
            auto next = due + it->second.period;
            if (next <= now)
                next = now + it->second.period;
            it->second.due = next;
            queue.emplace(next, id);
        }
        running = id;
        lock.unlock();
        try {
            (*callback)();
        } catch (...) {
            // The timer thread serves every timer of the process; one faulty
            // callback must not end it.
        }
        // Whatever the callback captured is released before Remove may return.
        callback.reset();
        lock.lock();
        running = 0;
        finished.notify_all();
    }
}

TimerThread::TimerThread()
    : m_state(new State)
{
}

TimerThread::~TimerThread()
{
    Stop();
    bool onOwnThread = false;
    {
        std::lock_guard lock(m_state->mutex);
        onOwnThread = m_state->threadId == std::this_thread::get_id();
    }
    // Destroyed from one of its own callbacks: the detached thread still
    // returns through the state, so the state is left to it.
    if (!onOwnThread)
        delete m_state;
}

void TimerThread::Stop()
{
    std::map<TimerId, Timer> timers;
    std::thread thread;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        // Callbacks are destroyed outside the lock: their captures may in
        // turn remove timers.
        timers.swap(m_state->timers);
        m_state->queue.clear();
        thread = std::move(m_state->thread);
    }
    m_state->wake.notify_all();
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join(); // waits for a running callback to return
    }
}

TimerId TimerThread::Add(uint32_t delayMs, std::function<void()> callback, bool oneShot)
{
    // A period of 0 would make the thread spin; multimedia timers refuse it too.
    if (delayMs == 0 || !callback)
        return 0;
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping)
        return 0;
    if (!m_state->thread.joinable()) {
        try {
            m_state->thread = std::thread([state = m_state] { state->Run(); });
        } catch (const std::system_error&) {
            return 0;
        }
        m_state->threadId = m_state->thread.get_id();
    }

    // Ids count up and wrap past 0, so a removed id comes back only after
    // four billion further timers.
    TimerId id = 0;
    do {
        id = m_state->nextId++;
        if (m_state->nextId == 0)
            m_state->nextId = 1;
    } while (id == 0 || id == m_state->running || m_state->timers.count(id) != 0);

    Timer timer;
    timer.due = Clock::now() + std::chrono::milliseconds(delayMs);
    timer.period = std::chrono::milliseconds(delayMs);
    timer.oneShot = oneShot;
    timer.callback = std::make_shared<std::function<void()>>(std::move(callback));
    const bool earliest = m_state->queue.empty() || timer.due < m_state->queue.begin()->first;
    m_state->queue.emplace(timer.due, id);
    m_state->timers.emplace(id, std::move(timer));
    if (earliest)
        m_state->wake.notify_one();
    return id;
}

bool TimerThread::Remove(TimerId id)
{
    if (id == 0)
        return false;
    Callback callback; // destroyed after the lock is released
    std::unique_lock lock(m_state->mutex);
    bool found = false;
    auto it = m_state->timers.find(id);
    if (it != m_state->timers.end()) {
        m_state->queue.erase({it->second.due, id});
        callback = std::move(it->second.callback);
        m_state->timers.erase(it);
        found = true;
    }
    // A one-shot timer is gone from the table while its callback runs, so the
    // wait is needed whether or not it was found. On the timer thread itself
    // the running callback is the caller: waiting would never end.
    if (m_state->threadId != std::this_thread::get_id())
        m_state->finished.wait(lock, [&] { return m_state->running != id; });
    lock.unlock();
    return found;
}

TimerThread& TimerThread::Shared()
{
    // Never destroyed: objects in other statics may still remove their
    // timers while the process exits. The thread is stopped at exit instead,
    // so no callback runs into objects that static destruction has freed.
    static TimerThread* shared = [] {
        auto* timers = new TimerThread;
        std::atexit([] { Shared().Stop(); });
        return timers;
    }();
    return *shared;
}

} // namespace platform
