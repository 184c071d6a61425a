/*
 * Sets up and resets the tables that hold each block's extremes, positions and statuses.
 * SetColumns must succeed before records are written; Prepare may then bring in the pages of a
 * range, and Forget makes the blocks count as not computed while keeping the memory. Statuses live
 * in a map, with a bit per record telling whether it has an entry there.
 */
#include "framework/BlockData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// Negative counts become 0. m_computed is sized from m_blockCount, so it must stay declared after
// it.
CBlockData::CBlockData(int32_t linesPerBlock, int32_t blockCount, int32_t channelCount)
    : m_linesPerBlock(linesPerBlock), m_blockCount(std::max(blockCount, 0)), m_channelCount(std::max(channelCount, 0)),
      m_computed(size_t(m_blockCount))
{
}

bool CBlockData::SetColumns(const std::vector<ColumnKind>& kinds, bool positions)
{
    Forget();
    if (kinds.size() != size_t(m_channelCount)) {
        m_kinds.clear();
        return false;
    }
    int raw = 0, values = 0;
    std::vector<int32_t> column(kinds.size());
    // Columns are numbered separately per kind: raw, values, raw gives 0, 0, 1.
    for (size_t c = 0; c < kinds.size(); ++c)
        column[c] = kinds[c] == kValues ? values++ : raw++;
    const size_t blocks = size_t(m_blockCount);
    const size_t records = blocks * kinds.size();
    // A block of 65,536 lines has offsets up to 65,535, which still fit in two bytes.
    const int offsetBytes = positions ? (m_linesPerBlock <= 65536 ? 2 : 4) : 0;
    // Tables of the same sizes are used again: memory once written is cheap
    // to write again, new memory is not.
    const bool same = !m_kinds.empty() && raw == m_rawColumns && values == m_valueColumns &&
                      offsetBytes == m_offsetBytes;
    m_kinds = kinds;
    m_column = std::move(column);
    if (same)
        return true;
    // Stays empty until all tables exist, so after a failure HasColumns is false and the next call
    // cannot take the reuse path.
    m_kinds.clear();
    m_raw.reset();
    m_high.reset();
    m_low.reset();
    m_offsets.reset();
    m_offsetBytes = 0;
    try {
        // The tables of extremes and positions take their pages as blocks
        // are computed (a level is seldom computed whole); the flags are
        // read for every block asked for, and are small.
        m_raw = platform::PageArray<int16_t>(blocks * size_t(raw) * 2, false);
        m_high = platform::PageArray<double>(blocks * size_t(values), false);
        m_low = platform::PageArray<double>(blocks * size_t(values), false);
        if (positions)
            m_offsets = platform::PageArray<uint8_t>(records * 2 * size_t(offsetBytes), false);
        // Rounded up so that a partial last step has its flag: 10,000 blocks make 3 steps of
        // 4,096.
        m_prepared.assign((blocks + kPrepareBlocks - 1) / kPrepareBlocks, 0);
        m_noMaximum = Bits((records + 63) / 64);
        m_noMinimum = Bits((records + 63) / 64);
        m_hasStatus = Bits((records + 63) / 64);
    } catch (const std::bad_alloc&) {
        m_raw.reset(), m_high.reset(), m_low.reset(), m_offsets.reset();
        m_noMaximum.reset(), m_noMinimum.reset(), m_hasStatus.reset();
        return false;
    }
    m_kinds = kinds;
    m_rawColumns = raw;
    m_valueColumns = values;
    m_offsetBytes = offsetBytes;
    return true;
}

// Works in whole steps, each done once: blocks 5,000 to 9,000 touch steps 1 and 2, so 4,096 to
// 12,287 are prepared.
void CBlockData::Prepare(int64_t first, int64_t end)
{
    first = std::max<int64_t>(first, 0);
    end = std::min<int64_t>(end, m_blockCount);
    const size_t channels = size_t(m_channelCount);
    for (int64_t step = first / kPrepareBlocks; step * kPrepareBlocks < end; ++step) {
        if (size_t(step) >= m_prepared.size() || m_prepared[size_t(step)])
            continue;
        m_prepared[size_t(step)] = 1;
        const size_t from = size_t(step) * kPrepareBlocks, count = kPrepareBlocks;
        m_raw.MakePresent(from * size_t(m_rawColumns) * 2, count * size_t(m_rawColumns) * 2);
        m_high.MakePresent(from * size_t(m_valueColumns), count * size_t(m_valueColumns));
        m_low.MakePresent(from * size_t(m_valueColumns), count * size_t(m_valueColumns));
        m_offsets.MakePresent(from * channels * 2 * size_t(m_offsetBytes), count * channels * 2 * size_t(m_offsetBytes));
    }
}

// Both raw kinds share one layout, so the switch moves no data; it changes only the sign applied
// to the raw samples. Value channels and channels out of range are ignored.
void CBlockData::SetFalling(int channel, bool falling)
{
    if (size_t(channel) < m_kinds.size() && m_kinds[size_t(channel)] != kValues)
        m_kinds[size_t(channel)] = falling ? kRawFalling : kRawRising;
}

// Old extremes stay in the tables, unread until their block is computed again. The bit tables are
// swept only if a bit was set.
void CBlockData::Forget()
{
    std::fill(m_computed.begin(), m_computed.end(), 0);
    m_statuses.clear();
    if (m_anyBits)
        for (auto* bits : {&m_noMaximum, &m_noMinimum, &m_hasStatus})
            std::fill(bits->begin(), bits->end(), 0);
    m_anyBits = false;
}

// Keeps bit and map in step: GetRecord looks in the map only where the bit is set.
void CBlockData::SetStatus(size_t record, int32_t status)
{
    const bool had = Bit(m_hasStatus, record);
    SetBit(m_hasStatus, record, status != 0);
    if (status != 0)
        m_statuses[record] = status;
    else if (had)
        m_statuses.erase(record);
}

int32_t CBlockData::GetStatus(size_t record) const
{
    auto it = m_statuses.find(record);
    return it == m_statuses.end() ? 0 : it->second;
}
