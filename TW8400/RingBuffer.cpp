/*
 * Keeps the newest samples in a fixed table under one mutex, overwriting the oldest once it is
 * full. Reading walks from oldest to newest without removing anything, so the count never falls
 * and a finished walk starts over.
 */
#include "TW8400/RingBuffer.h"

#include <algorithm>
#include <cstring>

CRingBuffer::CRingBuffer(int32_t channelCount, int32_t slotCount)
    : m_channels(std::max(channelCount, 1)), m_slots(std::max(slotCount, 1)), m_table(size_t(m_slots))
{
}

CRingBuffer::~CRingBuffer() = default;

int32_t CRingBuffer::GetCount() const
{
    std::lock_guard lk(m_mutex);
    return m_count;
}

bool CRingBuffer::IsOverflow() const
{
    std::lock_guard lk(m_mutex);
    return m_overflow;
}

void CRingBuffer::Write(const DATE_TIME& time, const int16_t* values)
{
    std::lock_guard lk(m_mutex);
    if (m_writeCount >= m_slots) {
        m_writeCount = 0;
        m_overflow = true;
    }
    Slot& slot = m_table[size_t(m_writeCount)];
    slot.time = time;
    // Allocated at a slot's first write and reused afterwards.
    if (slot.values.empty())
        slot.values.assign(size_t(m_channels), 0);
    if (values)
        std::memcpy(slot.values.data(), values, sizeof(int16_t) * size_t(m_channels));
    else
        std::fill(slot.values.begin(), slot.values.end(), int16_t(0));
    ++m_writeCount;
    m_count = std::min(m_count + 1, m_slots);
    // With 3 slots and no reads, the fourth write fills slot 0 and moves reading to slot 1, now
    // the oldest.
    if (m_overflow)
        m_readPos = (m_readPos + 1) % m_slots;
}

int32_t CRingBuffer::Read(int32_t* flag, DATE_TIME& time, int16_t* values)
{
    std::lock_guard lk(m_mutex);
    if (m_count == 0)
        return -1;
    const Slot& slot = m_table[size_t(m_readPos)];
    time = slot.time;
    if (values)
        std::memcpy(values, slot.values.data(), sizeof(int16_t) * size_t(m_channels));
    // Until the table wraps, -1 comes along with the newest sample, which is still delivered; only
    // an empty buffer leaves time and values untouched.
    m_readPos = (m_readPos + 1) % m_count;
    if (!m_overflow)
        return m_readPos == 0 ? -1 : m_readPos;
    // Back at the oldest slot: a set flag is cleared and lets the walk pass this point once.
    if (m_readPos == m_writeCount % m_slots) {
        if (flag && *flag) {
            *flag = 0;
            return m_readPos;
        }
        return -1;
    }
    return m_readPos;
}

int CRingBuffer::GetLast(DATE_TIME& time, int16_t* values) const
{
    std::lock_guard lk(m_mutex);
    if (m_count == 0)
        return 0;
    // Never below slot 0, as each write leaves the write count at 1 or more.
    const Slot& slot = m_table[size_t(m_writeCount - 1)];
    time = slot.time;
    if (values)
        std::memcpy(values, slot.values.data(), sizeof(int16_t) * size_t(m_channels));
    return 1;
}
