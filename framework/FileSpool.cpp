#include "framework/FileSpool.h"

#include <chrono>

#include "framework/FileEx.h"

namespace {
// Waits are checked again at this interval: none of them waits unbounded on
// a single notice.
constexpr auto kWaitStep = std::chrono::milliseconds(200);
} // namespace

bool CFileSpool::Put(std::vector<uint8_t>& block)
{
    std::unique_lock lock(m_lock);
    if (!m_started) {
        m_started = true;
        if (!m_thread.Start([this] { return Run(); }, platform::ThreadPriority::Normal, "kx-spool")) {
            // No thread: the block goes out here.
            lock.unlock();
            const int64_t n = int64_t(block.size());
            const bool ok = m_file.Write(block.data(), n) == n;
            block.clear();
            lock.lock();
            m_started = false;
            m_failed = m_failed || !ok;
            return ok;
        }
    }
    while (m_waiting.size() >= kMaxWaiting && !m_failed)
        m_changed.wait_for(lock, kWaitStep);
    if (m_failed) {
        block.clear();
        return false;
    }
    m_waiting.push_back(std::move(block));
    block = std::move(m_spare);
    block.clear();
    m_changed.notify_all();
    return true;
}

uint32_t CFileSpool::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        while (m_waiting.empty() && !m_closing)
            m_changed.wait_for(lock, kWaitStep);
        if (m_waiting.empty())
            return 0;
        std::vector<uint8_t> block = std::move(m_waiting.front());
        m_waiting.pop_front();
        // After a failed write nothing more goes to the file.
        const bool skip = m_failed;
        lock.unlock();
        const int64_t n = int64_t(block.size());
        const bool ok = skip || m_file.Write(block.data(), n) == n;
        block.clear();
        lock.lock();
        m_failed = m_failed || !ok;
        m_spare = std::move(block);
        m_changed.notify_all();
    }
}

bool CFileSpool::Close()
{
    {
        std::lock_guard lock(m_lock);
        m_closing = true;
        m_changed.notify_all();
    }
    // The thread writes what waits, then ends; each block takes one write.
    while (m_started && !m_thread.Join(1000)) {
    }
    std::lock_guard lock(m_lock);
    m_started = false;
    m_closing = false;
    return !m_failed;
}
