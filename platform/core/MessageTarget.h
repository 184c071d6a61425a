#pragma once
// The receiver of posted notices (message number, wParam, lParam). A device or
// worker posts notices to a MessageTarget from any thread; a window
// implements it with a queued Qt event, tests with QueueTarget.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {

constexpr uint32_t WM_USER = 0x0400;

struct Message {
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // Thread-safe, never blocks on the receiver; false when the target is gone.
    virtual bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
};

// A queue of posted messages, for tests and for non-window receivers.
class QueueTarget : public MessageTarget {
public:
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // The oldest message, if any.
    std::optional<Message> Pop();
    // Waits up to timeoutMs for a message with number msg, removing and
    // returning it; messages with other numbers stay queued.
    std::optional<Message> WaitFor(uint32_t msg, uint32_t timeoutMs);
    // Waits for a message with number msg and wParam code.
    std::optional<Message> WaitFor(uint32_t msg, uintptr_t wParam, uint32_t timeoutMs);
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Message> m_queue;
};

} // namespace platform
