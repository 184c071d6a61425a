#pragma once
// CFileSpool: writes blocks of bytes to a file on a thread of its own, in
// the order they come, so that the thread that makes them goes on with the
// next one meanwhile (copying a large file's blocks into the system's cache
// costs about as much as reading numbers from text). At most two blocks
// wait; handing over a third waits for the first to be written.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/core/Thread.h"

class CFileEx;

class CFileSpool {
public:
    explicit CFileSpool(CFileEx& file) : m_file(file) {}
    ~CFileSpool() { Close(); }
    CFileSpool(const CFileSpool&) = delete;
    CFileSpool& operator=(const CFileSpool&) = delete;

    // Takes block to be written at the file's position after the blocks
    // before it; block comes back empty (with the capacity of a written
    // one when there is one). False once a write has failed.
    bool Put(std::vector<uint8_t>& block);
    // Waits until every block is written and ends the thread; false when a
    // write failed. The file is the caller's again afterwards.
    bool Close();

private:
    uint32_t Run();

    static constexpr size_t kMaxWaiting = 2;
    CFileEx& m_file;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::vector<uint8_t>> m_waiting;
    std::vector<uint8_t> m_spare;
    bool m_closing = false;
    bool m_failed = false;
    bool m_started = false;
    platform::Thread m_thread;
};
