#pragma once
// The ring of the newest samples before a trigger: each slot holds a sample's
// time and its channel values. Once full, every write drops the oldest sample.
// Reading walks from the oldest sample without removing anything.

#include <cstdint>
#include <mutex>
#include <vector>

#include "TW8400/DateTime.h"

class CRingBuffer {
public:
    // channelCount values a sample, slotCount samples (both at least 1).
    CRingBuffer(int32_t channelCount, int32_t slotCount);
    ~CRingBuffer();
    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    int32_t GetChannelCount() const { return m_channels; }
    int32_t GetSlotCount() const { return m_slots; }
    int32_t GetCount() const;
    bool IsOverflow() const;

    // Stores a sample of GetChannelCount() values.
    void Write(const DATE_TIME& time, const int16_t* values);
    // Copies the sample at the read position and moves on: -1 when nothing is
    // stored or the sample was the last one, else the new read position. With
    // a full ring the walk ends where writing goes on, unless *flag is set
    // (it is then cleared and the walk goes round once more).
    int32_t Read(int32_t* flag, DATE_TIME& time, int16_t* values);
    // The newest sample: 0 when nothing is stored, else 1.
    int GetLast(DATE_TIME& time, int16_t* values) const;

private:
    struct Slot {
        DATE_TIME time;
        std::vector<int16_t> values; // allocated on first use, kept for reuse
    };

    mutable std::mutex m_mutex;
    int32_t m_channels = 1;
    int32_t m_slots = 1;
    int32_t m_readPos = 0;
    int32_t m_writeCount = 0;
    int32_t m_count = 0;
    bool m_overflow = false;
    std::vector<Slot> m_table;
};
