/*
 * Takes turns between processes with flock on a per-user lock file, and between threads of one
 * object with m_held and a condition variable, because flock does not separate threads that share
 * one descriptor. Open names and opens the file, Wait first claims m_held and then polls for the
 * file lock, and Release undoes both. Close also wakes queued threads, whose Wait then returns
 * false.
 */
#include "platform/core/Semaphore.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Without a slash the name cannot lead out of the lock folder. The 200 limit leaves room for the
// dot, the user id and ".lock" within the usual 255-byte file name.
bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > 200 || name == "." || name == "..")
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                        || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string LockFolder()
{
    // The runtime folder is private to the user; /tmp is shared, hence the
    // user id in the file name there.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && ::access(runtime, W_OK) == 0)
        return runtime;
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}

} // namespace

NamedSemaphore::~NamedSemaphore() { Close(); }

bool NamedSemaphore::Open(std::string_view name, std::string* error)
{
    Close();
    if (!ValidName(name)) {
        if (error)
            *error = "invalid semaphore name \"" + std::string(name) + "\"";
        return false;
    }
    const std::string path =
        LockFolder() + "/" + std::string(name) + "." + std::to_string(unsigned(::getuid())) + ".lock";
    // Close-on-exec keeps a started program from inheriting the descriptor, which would keep the
    // lock alive after this process closed its own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard lk(m_mutex);
    m_fd = fd;
    m_held = false;
    m_path = path;
    return true;
}

// The lock file stays on disk: deleting it would let one process lock the old file while another
// locks a new one of the same name.
void NamedSemaphore::Close()
{
    std::lock_guard lk(m_mutex);
    if (m_fd >= 0) {
        if (m_held)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_held = false;
    m_path.clear();
    m_freed.notify_all();
}

bool NamedSemaphore::IsOpen() const
{
    std::lock_guard lk(m_mutex);
    return m_fd >= 0;
}

bool NamedSemaphore::Wait(uint32_t timeoutMs)
{
    // One deadline covers both stages: of 100 ms, 70 spent queueing leave 30 for the file lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd;
    {
        // The file lock belongs to the open file, shared by this object's
        // threads: they queue here first.
        std::unique_lock lk(m_mutex);
        if (!m_freed.wait_until(lk, deadline, [&] { return m_fd < 0 || !m_held; }) || m_fd < 0)
            return false;
        m_held = true;
        fd = m_fd;
    }
    // flock has no time-out of its own, hence the non-blocking tries.
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if ((errno != EWOULDBLOCK && errno != EAGAIN) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lk(m_mutex);
    m_held = false;
    m_freed.notify_one();
    return false;
}

bool NamedSemaphore::Release()
{
    std::lock_guard lk(m_mutex);
    if (m_fd < 0 || !m_held)
        return false;
    ::flock(m_fd, LOCK_UN);
    m_held = false;
    m_freed.notify_one();
    return true;
}

} // namespace platform
