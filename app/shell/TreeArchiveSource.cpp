/*
 * Hands out bytes in sequence from a memory image or an open file and tells how many are left, so
 * that a caller can tell a short read from a full one.
 */
#include "app/shell/TreeArchiveSource.h"

#include <algorithm>
#include <cstring>

#include "framework/FileEx.h"

int64_t CTreeMemorySource::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Limited to what is left: with 3 bytes remaining, a request for 10 copies 3, and the next one
    // returns 0.
    const size_t n = size_t(std::min<int64_t>(count, Remaining()));
    std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return int64_t(n);
}

int64_t CTreeFileSource::Read(void* buffer, int64_t count)
{
    // CFileEx::Read is one system call; loop until the count or the end.
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t n = m_file.Read(out + done, count - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t CTreeFileSource::Remaining() const
{
    const int64_t length = m_file.GetLength();
    const int64_t pos = m_file.GetPosition();
    if (length < 0 || pos < 0 || pos > length)
        return 0;
    return length - pos;
}
