/*
 * Gets and gives back the memory behind both buffer types. PageBuffer maps anonymous private
 * pages, which the kernel hands out zero-filled, and unmaps them in Reset, which the destructor
 * and move assignment also go through. CopyBuffer takes aligned heap memory whose deleter calls
 * free. In PageBuffer the pointer and the size change together, so one that was reset or moved
 * from is simply empty.
 */
#include "platform/core/Pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    // Clipping bytes to what lies behind offset before adding keeps the sum from overflowing. With
    // 4096-byte pages, offset 5000 and 100 bytes give the range 4096 to 5100.
    const size_t end = std::min(m_bytes, offset + std::min(bytes, m_bytes - offset));
#if defined(MADV_POPULATE_WRITE)
    // Older systems refuse the advice; their pages then come as touched.
    madvise(static_cast<char*>(m_data) + first, end - first, MADV_POPULATE_WRITE);
#endif
}

CopyBuffer::CopyBuffer(size_t bytes)
{
    if (bytes == 0)
        return;
    size_t align = 64;
#if defined(__x86_64__) && defined(MADV_HUGEPAGE)
    constexpr size_t kLarge = size_t(2) << 20; // the system's large page here
    if (bytes >= kLarge / 4)
        align = kLarge;
#endif
    // The rounding below adds up to align - 1, which must not wrap to a small size.
    if (bytes > SIZE_MAX - align)
        throw std::bad_alloc();
    // aligned_alloc wants a multiple of the alignment: 100 bytes become 128, and 600 KiB on large
    // pages become 2 MiB.
    const size_t size = (bytes + align - 1) / align * align;
    void* p = std::aligned_alloc(align, size);
    if (!p)
        throw std::bad_alloc();
#if defined(__x86_64__) && defined(MADV_HUGEPAGE)
    // Refused where large pages are off; small pages then.
    if (align == kLarge)
        madvise(p, size, MADV_HUGEPAGE);
#endif
    m_data.reset(static_cast<uint8_t*>(p));
    m_bytes = size;
}

void CopyBuffer::Free::operator()(uint8_t* p) const { std::free(p); }

PageBuffer::~PageBuffer() { Reset(); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_bytes(std::exchange(other.m_bytes, 0))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    // Without this test a self-move would unmap the pages it is meant to keep.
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
