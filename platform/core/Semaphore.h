#pragma once
// A binary semaphore shared by every process of the user under one name: it
// serialises access to a device that several programs may drive at once.
// Built on an advisory lock of a file in the user's runtime folder, so a
// process that dies while holding it releases it with its last descriptor;
// a crashed program can never leave the device locked for the others.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class NamedSemaphore {
public:
    NamedSemaphore() = default;
    ~NamedSemaphore(); // releases a held count, then closes
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Opens (creating when missing) the semaphore called name: letters, digits,
    // '-', '_' and '.' only. False with the reason in error.
    bool Open(std::string_view name, std::string* error = nullptr);
    void Close();
    bool IsOpen() const;

    // Takes the count within timeoutMs: true when taken, false on time-out or
    // when not open. Threads of one process exclude each other too.
    bool Wait(uint32_t timeoutMs);
    // Gives back a count this object took; false (and nothing changes) when it
    // holds none, so a waiter that timed out can never raise the count.
    bool Release();

    // The file that carries the lock (for diagnostics and tests).
    const std::string& LockPath() const { return m_path; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_fd = -1;
    bool m_held = false;
    std::string m_path;
};

} // namespace platform
