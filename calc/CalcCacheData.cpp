/*
 * Stores values in chunks allocated on first write; m_filled is one past the highest index
 * written, and gaps below it read as 0.
 */
#include "calc/CalcCacheData.h"

#include <new>

bool CCalcCacheData::Write(int64_t index, double value)
{
    if (index < 0 || index >= kMaxEntries)
        return false;
    const size_t chunk = size_t(index / kChunkEntries);
    try {
        if (chunk >= m_chunks.size())
            m_chunks.resize(chunk + 1);
        if (!m_chunks[chunk])
            m_chunks[chunk] = std::make_unique<double[]>(size_t(kChunkEntries)); // zeroed
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_chunks[chunk][size_t(index % kChunkEntries)] = value;
    if (m_filled < index + 1)
        m_filled = index + 1;
    return true;
}

bool CCalcCacheData::Read(int64_t index, double& value) const
{
    if (index < 0 || index >= m_filled) {
        value = 0.0;
        return false;
    }
    const size_t chunk = size_t(index / kChunkEntries);
    // Writing index 70000 first fills slot 4464 of chunk 1 and leaves chunk 0 null, so index 5
    // then reads 0.0 with true.
    value = chunk < m_chunks.size() && m_chunks[chunk] ? m_chunks[chunk][size_t(index % kChunkEntries)] : 0.0;
    return true;
}
