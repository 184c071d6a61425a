#pragma once
// Byte ring between a receiving thread and its reader: it never overwrites,
// a full ring takes nothing more. One writer and one reader may use it at once.

#include <cstdint>
#include <memory>

#include "platform/core/Lock.h"

class CRingBuff {
public:
    CRingBuff() = default;
    explicit CRingBuff(int size);
    virtual ~CRingBuff();
    CRingBuff(const CRingBuff&) = delete;
    CRingBuff& operator=(const CRingBuff&) = delete;

    // Discards what is held; 1 when storage of size bytes exists, else 0.
    // Create and Close are called only while no other thread uses the ring.
    int Create(int size);
    void Close();

    int GetSize() const { return m_capacity; }
    int Peek();  // bytes that can be read
    int Poke();  // bytes that can be written
    // Takes as much as fits; returns the bytes taken.
    int Write(const char* data, int len);
    // Copies up to len held bytes, oldest first, without consuming them.
    int PeekData(char* out, int len);
    int Read(char* out, int len);
    // 1 and the oldest byte, or 0 (b unchanged) when empty.
    int ReadByte(unsigned char& b);

private:
    void CopyOut(char* out, int n) const;

    std::unique_ptr<char[]> m_storage;
    int m_capacity = 0;
    int m_writePos = 0;
    int m_readPos = 0;
    int m_count = 0;
    platform::CriticalSection m_lock;
};
