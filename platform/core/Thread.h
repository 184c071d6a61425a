#pragma once
// Threads with an exit code and a bounded join.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class ThreadPriority { BelowNormal, Normal, AboveNormal, Highest };

class Thread {
public:
    Thread();
    ~Thread(); // joins; the body must have been told to end
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread. Priority is best effort (ignored where the
    // system refuses it). False when a thread is running already or the
    // system could not start one.
    bool Start(std::function<uint32_t()> body, ThreadPriority priority = ThreadPriority::Normal,
               const std::string& name = {});
    // Waits for the body to return; false on time-out (the thread goes on).
    bool Join(uint32_t timeoutMs);
    bool IsRunning() const;
    // The body's result once it has returned.
    uint32_t ExitCode() const;
    // True on the thread that this object runs.
    bool IsCurrent() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
