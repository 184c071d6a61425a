#pragma once
// Periodic and one-shot callbacks on one timer thread, in place of the
// system's multimedia timers. Callbacks run on the timer thread and must be short.

#include <cstdint>
#include <functional>

namespace platform {

using TimerId = uint32_t; // 0 is never a valid id

class TimerThread {
public:
    TimerThread();
    ~TimerThread(); // stops the thread; no callback runs after it returns
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    // First call after delayMs, then every delayMs unless oneShot. 0 on failure.
    TimerId Add(uint32_t delayMs, std::function<void()> callback, bool oneShot = false);
    // After Remove returns the callback is not running and will not run again
    // (unless Remove is called from inside that callback).
    bool Remove(TimerId id);

    // The process-wide timer thread, started on first use.
    static TimerThread& Shared();

private:
    // Ends the thread and drops every timer; later Adds fail, Removes succeed.
    void Stop();

    struct State;
    State* m_state;
};

} // namespace platform
