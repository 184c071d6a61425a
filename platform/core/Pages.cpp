#include "platform/core/Pages.h"

#include <algorithm>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

PageBuffer::PageBuffer(size_t bytes, bool present)
{
    if (bytes == 0)
        return;
    const int populate = present && bytes <= kPresentLimit ? MAP_POPULATE : 0;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    m_data = p;
    m_bytes = bytes;
}

void PageBuffer::MakePresent(size_t offset, size_t bytes)
{
    if (!m_data || offset >= m_bytes || bytes == 0)
        return;
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t first = offset / page * page;
    const size_t end = std::min(m_bytes, offset + std::min(bytes, m_bytes - offset));
#if defined(MADV_POPULATE_WRITE)
    // Older systems refuse the advice; their pages then come as touched.
    madvise(static_cast<char*>(m_data) + first, end - first, MADV_POPULATE_WRITE);
#endif
}

PageBuffer::~PageBuffer() { Reset(); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_bytes(std::exchange(other.m_bytes, 0))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_data = std::exchange(other.m_data, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void PageBuffer::Reset()
{
    if (m_data)
        munmap(m_data, m_bytes);
    m_data = nullptr;
    m_bytes = 0;
}

} // namespace platform
