#pragma once
// Ring of fixed-size records that overwrites its oldest record when full (the
// pre-trigger ring of a device). One writer and one reader may use it at once.

#include <cstdint>
#include <memory>

#include "platform/core/Lock.h"

class CRingRecBuff {
public:
    CRingRecBuff() = default;
    virtual ~CRingRecBuff();
    CRingRecBuff(const CRingRecBuff&) = delete;
    CRingRecBuff& operator=(const CRingRecBuff&) = delete;

    // Discards what is held. 1 when the storage exists, or for a size of 0 (an
    // empty ring); 0 for a negative size or when the memory is not there.
    // Create and Destroy are called only while no other thread uses the ring.
    int Create(int recLen, int ringSize);
    void Destroy();
    // keep < 1 empties the ring; otherwise at most keep records stay.
    void Clear(int keep);
    // Stores n records, overwriting the oldest when full; returns n, or 0
    // when nothing can be taken.
    int Write(const unsigned char* recs, int n);
    // Copies records start.. of the held order (0 = oldest); returns how many.
    int Read(int start, unsigned char* out, int n);

    int GetRecCount();
    int GetRecLen() const { return m_recLen; }
    int GetRingSize() const { return m_ringSize; }
    int GetWriteIndex();
    // The storage of one slot, for a caller that walks the slots itself.
    unsigned char* GetBufferPtr(int slot);

private:
    std::unique_ptr<unsigned char[]> m_storage;
    int m_recLen = 0;
    int m_ringSize = 0;
    int m_writeIndex = 0;
    int m_recCount = 0;
    platform::CriticalSection m_lock;
};
