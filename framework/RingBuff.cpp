/*
 * Keeps bytes in a circular array described by a write position, a read position and a count.
 * Write fills from the write position, while Read and PeekData copy from the read position through
 * CopyOut, and only Read and ReadByte then consume. The count tells a full ring from an empty one,
 * since the two positions are equal in both cases. Until Create succeeds the capacity is 0, so
 * each transfer returns 0.
 */
#include "framework/RingBuff.h"

#include <algorithm>
#include <cstring>
#include <new>

CRingBuff::CRingBuff(int size)
{
    Create(size);
}

CRingBuff::~CRingBuff()
{
    Close();
}

int CRingBuff::Create(int size)
{
    Close();
    if (size <= 0)
        return 0;
    // The nothrow form turns a failed allocation into a return of 0, with the ring left empty by
    // Close.
    m_storage.reset(new (std::nothrow) char[size_t(size)]);
    if (!m_storage)
        return 0;
    m_capacity = size;
    return 1;
}

void CRingBuff::Close()
{
    m_storage.reset();
    m_capacity = 0;
    m_writePos = 0;
    m_readPos = 0;
    m_count = 0;
}

int CRingBuff::Peek()
{
    platform::Lock lock(m_lock);
    return m_count;
}

int CRingBuff::Poke()
{
    platform::Lock lock(m_lock);
    return m_capacity - m_count;
}

int CRingBuff::Write(const char* data, int len)
{
    platform::Lock lock(m_lock);
    if (!data || len <= 0)
        return 0;
    const int n = std::min(len, m_capacity - m_count);
    if (n <= 0)
        return 0;
    // Positions stay below the capacity, so no sum here can pass INT_MAX.
    const int first = std::min(n, m_capacity - m_writePos);
    std::memcpy(m_storage.get() + m_writePos, data, size_t(first));
    // With capacity 8, write position 6 and 5 bytes, first is 2: two bytes go to 6 and 7, three to
    // 0 to 2, and the position becomes 3.
    if (n > first) {
        std::memcpy(m_storage.get(), data + first, size_t(n - first));
        m_writePos = n - first;
    } else {
        // A piece ending exactly at the end wraps to 0, which keeps the position below the
        // capacity.
        m_writePos = (first == m_capacity - m_writePos) ? 0 : m_writePos + first;
    }
    m_count += n;
    return n;
}

// Needs m_lock held and n no larger than m_count, as both callers arrange.
void CRingBuff::CopyOut(char* out, int n) const
{
    const int first = std::min(n, m_capacity - m_readPos);
    std::memcpy(out, m_storage.get() + m_readPos, size_t(first));
    if (n > first)
        std::memcpy(out + first, m_storage.get(), size_t(n - first));
}

int CRingBuff::PeekData(char* out, int len)
{
    platform::Lock lock(m_lock);
    if (!out || len <= 0)
        return 0;
    const int n = std::min(len, m_count);
    if (n <= 0)
        return 0;
    CopyOut(out, n);
    return n;
}

int CRingBuff::Read(char* out, int len)
{
    platform::Lock lock(m_lock);
    if (!out || len <= 0)
        return 0;
    const int n = std::min(len, m_count);
    if (n <= 0)
        return 0;
    CopyOut(out, n);
    // Taken before m_readPos moves. With capacity 8 and read position 6, toEnd is 2: reading 2
    // bytes gives position 0, reading 5 gives 3.
    const int toEnd = m_capacity - m_readPos;
    m_readPos = n < toEnd ? m_readPos + n : n - toEnd;
    m_count -= n;
    return n;
}

int CRingBuff::ReadByte(unsigned char& b)
{
    platform::Lock lock(m_lock);
    if (m_count <= 0)
        return 0;
    b = static_cast<unsigned char>(m_storage[size_t(m_readPos)]);
    m_readPos = (m_readPos + 1 == m_capacity) ? 0 : m_readPos + 1;
    --m_count;
    return 1;
}
