#include "platform/core/Event.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// One thread blocked in WaitAny. It registers with every event it waits on, so
// that Set wakes exactly the threads that care about that event.
struct Waiter {
    std::condition_variable cv;
};

// All events share one mutex: a wait on several events must see their states
// at one instant (lowest set index wins, an automatic event is taken only by
// the wait that returns it), which per-event mutexes cannot give without
// locking every event of the set in turn. Events are set at most a few
// thousand times a second here, so the shared lock is not contended.
// Never destroyed, so events living in static objects stay usable at exit.
std::mutex& EventMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

} // namespace

struct Event::State {
    bool manualReset = false;
    bool set = false;
    std::vector<Waiter*> waiters;
};

Event::Event(bool manualReset, bool initiallySet)
    : m_state(std::make_shared<State>())
{
    m_state->manualReset = manualReset;
    m_state->set = initiallySet;
}

Event::~Event() = default;

void Event::Set()
{
    std::lock_guard lock(EventMutex());
    m_state->set = true;
    // Every waiter is woken, also for an automatic event: a woken waiter may
    // take a lower-indexed event instead, and this one must then still reach
    // somebody else.
    for (Waiter* waiter : m_state->waiters)
        waiter->cv.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(EventMutex());
    m_state->set = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(EventMutex());
    return m_state->set;
}

bool Event::Wait(uint32_t timeoutMs)
{
    const Event* self = this;
    return WaitAny(&self, 1, timeoutMs) == 0;
}

int WaitAny(const Event* const* events, size_t count, uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

    // Copies keep the states alive should an event be destroyed while waited on.
    std::vector<std::shared_ptr<Event::State>> states;
    states.reserve(count);
    for (size_t i = 0; i < count; ++i)
        states.push_back(events && events[i] ? events[i]->m_state : nullptr);

    auto takeFirstSet = [&]() -> int {
        for (size_t i = 0; i < states.size(); ++i) {
            Event::State* state = states[i].get();
            if (state && state->set) {
                if (!state->manualReset)
                    state->set = false;
                return static_cast<int>(i);
            }
        }
        return kWaitTimeout;
    };

    std::unique_lock lock(EventMutex());
    int index = takeFirstSet();
    if (index != kWaitTimeout || timeoutMs == 0 || states.empty())
        return index;

    Waiter waiter;
    for (auto& state : states) {
        if (state)
            state->waiters.push_back(&waiter);
    }
    while (index == kWaitTimeout) {
        const bool timedOut = waiter.cv.wait_until(lock, deadline) == std::cv_status::timeout;
        index = takeFirstSet();
        if (timedOut)
            break;
    }
    for (auto& state : states) {
        if (state)
            std::erase(state->waiters, &waiter);
    }
    return index;
}

} // namespace platform
