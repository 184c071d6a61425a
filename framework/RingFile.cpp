/*
 * Keeps the newest records in a file used as a ring, with one file object for writing and another
 * for reading. Write puts records at the write index and wraps at the ring size, and Read turns an
 * age (0 is the oldest) into a slot. Both hold m_lock through their file access, so a read never
 * sees a half-written piece of a running Write.
 */
#include "framework/RingFile.h"

#include <algorithm>

namespace {

// Slot offsets and piece sizes in 64 bits: slot x record length passes 2 GiB
// long before either factor does.
int64_t Bytes(int records, int recLen)
{
    return int64_t(records) * int64_t(recLen);
}

} // namespace

CRingFile::~CRingFile()
{
    Close();
}

int CRingFile::Open(const char* path, int recLen, int ringSize)
{
    Close();
    if (recLen < 0 || ringSize < 0)
        return 0;
    if (!m_writeFile.Open(path, CFileEx::modeCreate | CFileEx::modeWrite | CFileEx::shareDenyWrite))
        return 0;
    // The reader is opened second because the writer's modeCreate is what brings the file into
    // being.
    if (!m_readFile.Open(path, CFileEx::modeRead)) {
        // A failed Open leaves neither file open, and the sizes stay 0 from Close, so Write and
        // Read return 0.
        m_writeFile.Close();
        return 0;
    }
    m_recLen = recLen;
    m_ringSize = ringSize;
    m_writeIndex = 0;
    m_recCount = 0;
    return 1;
}

void CRingFile::Close()
{
    m_ringSize = 0;
    m_recLen = 0;
    m_writeIndex = 0;
    m_recCount = 0;
    m_readFile.Close();
    m_writeFile.Close();
}

int CRingFile::Write(const char* recs, int n)
{
    platform::Lock lock(m_lock);
    if (!recs || n < 1 || m_ringSize <= 0 || m_recLen <= 0)
        return 0;
    int written = 0;
    while (written < n) {
        // A piece ends at the last slot at the latest; the next one starts at slot 0.
        const int piece = std::min(n - written, m_ringSize - m_writeIndex);
        const int64_t bytes = Bytes(piece, m_recLen);
        if (m_writeFile.Seek(Bytes(m_writeIndex, m_recLen), 0) < 0)
            break;
        // Index, count and result advance only after a complete piece, so the return value counts
        // whole pieces alone.
        if (m_writeFile.Write(recs, bytes) != bytes)
            break;
        recs += bytes;
        written += piece;
        // The count stops at the ring size: with 10 slots and 8 records held, a piece of 5 adds 2.
        m_recCount += std::min(piece, m_ringSize - m_recCount);
        m_writeIndex += piece;
        if (m_writeIndex == m_ringSize)
            m_writeIndex = 0;
    }
    return written;
}

int CRingFile::Read(int start, char* out, int n)
{
    platform::Lock lock(m_lock);
    // A negative start would reach before the first slot.
    if (!out || start < 0 || start > m_recCount || m_ringSize <= 0)
        return 0;
    const int count = std::min(n, m_recCount - start);
    if (count < 1)
        return 0;
    auto readPiece = [&](int slot, int records, char* dest) {
        const int64_t bytes = Bytes(records, m_recLen);
        return m_readFile.Seek(Bytes(slot, m_recLen), 0) >= 0 && m_readFile.Read(dest, bytes) == bytes;
    };
    // Until the ring is full nothing has wrapped, so record start lies in slot start.
    if (m_recCount < m_ringSize)
        return readPiece(start, count, out) ? count : -1;
    // In a full ring the next slot to be written holds the oldest record. With 10 slots and write
    // index 4, start 7 is slot 11 % 10 = 1. The sum is taken in 64 bits because two ints could
    // overflow.
    const int slot = int((int64_t(m_writeIndex) + start) % m_ringSize);
    const int first = std::min(count, m_ringSize - slot);
    if (!readPiece(slot, first, out))
        return -1;
    if (count > first && !readPiece(0, count - first, out + Bytes(first, m_recLen)))
        return -1;
    return count;
}

int CRingFile::GetRecCount()
{
    platform::Lock lock(m_lock);
    return m_recCount;
}
