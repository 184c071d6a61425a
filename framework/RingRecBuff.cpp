/*
 * Keeps fixed-size records in one memory block and overwrites them in slot order. Write copies
 * whole runs at the write index and wraps at the ring size, while Read maps a start position to a
 * slot and copies in one or two pieces. Write, Read, Clear and the count and index getters share
 * m_lock; Create, Destroy and GetBufferPtr do not take it.
 */
#include "framework/RingRecBuff.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace {

// Record counts and lengths are ints; their products are taken in 64 bits,
// where two non-negative ints cannot overflow.
size_t Bytes(int records, int recLen)
{
    return size_t(int64_t(records) * int64_t(recLen));
}

} // namespace

CRingRecBuff::~CRingRecBuff()
{
    Destroy();
}

int CRingRecBuff::Create(int recLen, int ringSize)
{
    Destroy();
    if (recLen < 0 || ringSize < 0)
        return 0;
    // A ring without room counts as created, but the sizes stay 0, so Write and Read return 0.
    if (recLen == 0 || ringSize == 0)
        return 1;
    m_storage.reset(new (std::nothrow) unsigned char[Bytes(ringSize, recLen)]);
    if (!m_storage)
        return 0;
    // The sizes are set only once the storage exists, so a ring size above 0 implies that
    // m_storage can be used.
    m_recLen = recLen;
    m_ringSize = ringSize;
    return 1;
}

void CRingRecBuff::Destroy()
{
    m_storage.reset();
    m_recLen = 0;
    m_ringSize = 0;
    m_writeIndex = 0;
    m_recCount = 0;
}

void CRingRecBuff::Clear(int keep)
{
    platform::Lock lock(m_lock);
    // Emptying keeps the storage and the sizes, so the ring can be written again without another
    // Create.
    if (keep < 1) {
        m_writeIndex = 0;
        m_recCount = 0;
    } else {
        m_recCount = std::min(m_recCount, keep);
    }
}

int CRingRecBuff::Write(const unsigned char* recs, int n)
{
    platform::Lock lock(m_lock);
    if (!recs || n < 1 || m_ringSize <= 0)
        return 0;
    int remaining = n;
    // More records than slots are accepted and go round. With 4 slots, index 0 and n = 10, the
    // pieces are 4, 4 and 2: the last 4 records remain, the index ends at 2 and the result is 10.
    while (remaining > 0) {
        const int piece = std::min(remaining, m_ringSize - m_writeIndex);
        std::memcpy(m_storage.get() + Bytes(m_writeIndex, m_recLen), recs, Bytes(piece, m_recLen));
        recs += Bytes(piece, m_recLen);
        remaining -= piece;
        // Adding only the free room caps the count at the ring size and keeps the sum within an
        // int.
        m_recCount += std::min(piece, m_ringSize - m_recCount);
        m_writeIndex += piece;
        if (m_writeIndex == m_ringSize)
            m_writeIndex = 0;
    }
    return n;
}

int CRingRecBuff::Read(int start, unsigned char* out, int n)
{
    platform::Lock lock(m_lock);
    // A negative start would reach before the storage.
    if (!out || start < 0 || start > m_recCount || m_ringSize <= 0)
        return 0;
    const int count = std::min(n, m_recCount - start);
    if (count < 1)
        return 0;
    if (m_recCount < m_ringSize) {
        std::memcpy(out, m_storage.get() + Bytes(start, m_recLen), Bytes(count, m_recLen));
        return count;
    }
    // When full, the slot at the write index is the oldest. With 4 slots and index 2, start 1 is
    // slot 3, so reading 3 records takes slot 3, then slots 0 and 1.
    const int slot = int((int64_t(m_writeIndex) + start) % m_ringSize);
    const int first = std::min(count, m_ringSize - slot);
    std::memcpy(out, m_storage.get() + Bytes(slot, m_recLen), Bytes(first, m_recLen));
    if (count > first)
        std::memcpy(out + Bytes(first, m_recLen), m_storage.get(), Bytes(count - first, m_recLen));
    return count;
}

int CRingRecBuff::GetRecCount()
{
    platform::Lock lock(m_lock);
    return m_recCount;
}

int CRingRecBuff::GetWriteIndex()
{
    platform::Lock lock(m_lock);
    return m_writeIndex;
}

// The slot is a storage position, not an age as in Read. The pointer leads into the live storage
// and ends with the next Create or Destroy.
unsigned char* CRingRecBuff::GetBufferPtr(int slot)
{
    assert(slot >= 0 && slot < m_ringSize);
    if (!m_storage)
        return nullptr;
    return m_storage.get() + Bytes(slot, m_recLen);
}
