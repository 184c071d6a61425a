#pragma once
// Events with manual or automatic reset, and waiting on several at once.
// Every wait is bounded by a time-out in milliseconds.

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

constexpr int kWaitTimeout = -1;

class Event {
public:
    // manualReset: stays set until Reset(); otherwise one waiter takes it.
    explicit Event(bool manualReset = false, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was (or became) set within timeoutMs; an automatic
    // event is reset by the wait that takes it.
    bool Wait(uint32_t timeoutMs);

private:
    friend int WaitAny(const Event* const* events, size_t count, uint32_t timeoutMs);
    struct State;
    std::shared_ptr<State> m_state;
};

// Index of the first event that is set (an automatic one is taken), or
// kWaitTimeout when none became set within timeoutMs.
int WaitAny(const Event* const* events, size_t count, uint32_t timeoutMs);
inline int WaitAny(std::initializer_list<const Event*> events, uint32_t timeoutMs)
{
    return WaitAny(events.begin(), events.size(), timeoutMs);
}

} // namespace platform
