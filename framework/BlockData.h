#pragma once
// CBlockData: one level of a reader's block cache (CDeviceData): per block
// a flag that it has been computed, and per block and data channel the
// maximum, the minimum, their positions and the first non-zero conversion
// status met. The tables hold a whole level and are laid out channel by
// channel by how the reader keeps its extremes: a channel compared by raw
// sample keeps the two raw samples (two bytes each) instead of two values,
// positions are offsets in the block (two or four bytes each), and
// statuses, which are rare, live apart; so a level costs a few bytes a
// record.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Pages.h"

class CBlockData {
public:
    // How a channel's extremes are kept: values, or the raw samples of a
    // conversion that rises (or falls) strictly with the raw sample. For the
    // latter a record's extremes are keys that order as the values do: the
    // raw sample, negated when the conversion falls.
    enum ColumnKind { kValues, kRawRising, kRawFalling };

    struct ChannelRecord {
        double maximum = 0.0; // no number when the block has no valid sample
        double minimum = 0.0;
        int64_t maxPosition = 0;
        int64_t minPosition = 0;
        int32_t status = 0;
    };

    CBlockData(int32_t linesPerBlock, int32_t blockCount, int32_t channelCount);
    virtual ~CBlockData() = default;
    CBlockData(const CBlockData&) = delete;
    CBlockData& operator=(const CBlockData&) = delete;

    int32_t GetLinesPerBlock() const { return m_linesPerBlock; }
    int32_t GetBlockCount() const { return m_blockCount; }
    int32_t GetChannelCount() const { return m_channelCount; }

    // Lays out the tables for one kind per channel and forgets every block.
    // Without positions a record's positions read as the block's first
    // line. False when the memory cannot be had (the level then has no
    // tables).
    bool SetColumns(const std::vector<ColumnKind>& kinds, bool positions);
    bool KeepsPositions() const { return m_offsetBytes > 0; }
    // Whether a raw channel's conversion falls: learnt once its raw values
    // have been looked at, before a record of two different values is kept.
    void SetFalling(int channel, bool falling);
    bool HasColumns() const { return !m_kinds.empty(); }
    bool IsComputed(int64_t block) const { return m_computed[size_t(block)] != 0; }
    void SetComputed(int64_t block) { m_computed[size_t(block)] = 1; }
    // Blocks [first, end) are about to be computed: the pages of their
    // records are had at once, in steps of many blocks, rather than a fault
    // each (see PageBuffer). Without it they come as they are written.
    void Prepare(int64_t first, int64_t end);
    // Every block to be computed again.
    void Forget();
    // Of a computed block only. (Inline: a level is written a record at a
    // time, hundreds of thousands of them.)
    ChannelRecord GetRecord(int64_t block, int channel) const
    {
        const size_t i = Index(block, channel);
        const int64_t base = block * m_linesPerBlock;
        ChannelRecord r;
        r.maxPosition = base + (m_offsetBytes ? Offset(2 * i) : 0);
        r.minPosition = base + (m_offsetBytes ? Offset(2 * i + 1) : 0);
        const ColumnKind kind = m_kinds[size_t(channel)];
        const size_t j = Column(block, channel, kind);
        if (kind == kValues) {
            r.maximum = m_high[j];
            r.minimum = m_low[j];
        } else {
            constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
            const double sign = kind == kRawRising ? 1.0 : -1.0;
            r.maximum = Bit(m_noMaximum, i) ? kNaN : sign * m_raw[2 * j];
            r.minimum = Bit(m_noMinimum, i) ? kNaN : sign * m_raw[2 * j + 1];
        }
        if (Bit(m_hasStatus, i))
            r.status = GetStatus(i);
        return r;
    }
    void SetRecord(int64_t block, int channel, const ChannelRecord& record)
    {
        const size_t i = Index(block, channel);
        const int64_t base = block * m_linesPerBlock;
        if (m_offsetBytes) {
            SetOffset(2 * i, record.maxPosition - base);
            SetOffset(2 * i + 1, record.minPosition - base);
        }
        const ColumnKind kind = m_kinds[size_t(channel)];
        const size_t j = Column(block, channel, kind);
        if (kind == kValues) {
            m_high[j] = record.maximum;
            m_low[j] = record.minimum;
        } else {
            const double sign = kind == kRawRising ? 1.0 : -1.0;
            const bool noMaximum = std::isnan(record.maximum), noMinimum = std::isnan(record.minimum);
            m_anyBits = m_anyBits || noMaximum || noMinimum;
            if (noMaximum || Bit(m_noMaximum, i))
                SetBit(m_noMaximum, i, noMaximum);
            if (noMinimum || Bit(m_noMinimum, i))
                SetBit(m_noMinimum, i, noMinimum);
            if (!noMaximum)
                m_raw[2 * j] = int16_t(sign * record.maximum);
            if (!noMinimum)
                m_raw[2 * j + 1] = int16_t(sign * record.minimum);
        }
        m_anyBits = m_anyBits || record.status != 0;
        if (record.status != 0 || Bit(m_hasStatus, i))
            SetStatus(i, record.status);
    }

    // A raw column's record of a block with no status: the raw samples
    // holding its largest and its smallest value, and their offsets in the
    // block (kept where the level keeps positions).
    void SetRawRecord(int64_t block, int channel, int16_t rawOfMaximum, int16_t rawOfMinimum, int64_t maxOffset,
                      int64_t minOffset)
    {
        const size_t j = Column(block, channel, m_kinds[size_t(channel)]);
        m_raw[2 * j] = rawOfMaximum;
        m_raw[2 * j + 1] = rawOfMinimum;
        const size_t i = Index(block, channel);
        if (m_offsetBytes) {
            SetOffset(2 * i, maxOffset);
            SetOffset(2 * i + 1, minOffset);
        }
        if (m_anyBits)
            ClearBits(i);
    }

    // Every channel compared raw: a block's records can be written at once.
    bool AllRaw() const { return m_rawColumns == m_channelCount; }
    int OffsetBytes() const { return m_offsetBytes; }
    // Where every channel is compared raw: a block's records (channel c's raw
    // samples of the maximum and the minimum at 2c, 2c + 1) and offsets
    // (their offsets at 2c, 2c + 1, of OffsetBytes each), to be written whole
    // by one who then calls ClearRecordBits.
    int16_t* RawRecordsOf(int64_t block) const { return m_raw.get() + Index(block, 0) * 2; }
    uint8_t* OffsetsOf(int64_t block) const { return m_offsets.get() + Index(block, 0) * 2 * size_t(m_offsetBytes); }
    // A block whose records were written whole: none without a valid sample, none with a status.
    void ClearRecordBits(int64_t block)
    {
        if (!m_anyBits)
            return;
        for (size_t i = Index(block, 0); i < Index(block, 0) + size_t(m_channelCount); ++i)
            ClearBits(i);
    }
    // Where every channel is compared raw and none has a status: channel c's
    // raw samples of the maximum and the minimum at raw[2c] and raw[2c + 1],
    // their offsets in the block at offsets[2c] and offsets[2c + 1].
    void SetRawRecords(int64_t block, const int16_t* raw, const uint32_t* offsets)
    {
        const size_t channels = size_t(m_channelCount), first = Index(block, 0);
        std::memcpy(m_raw.get() + first * 2, raw, channels * 2 * sizeof(int16_t));
        if (m_offsetBytes == 2) {
            uint8_t* to = m_offsets.get() + first * 4;
            for (size_t i = 0; i < channels * 2; ++i) {
                const uint16_t v = uint16_t(offsets[i]);
                std::memcpy(to + 2 * i, &v, sizeof v);
            }
        } else if (m_offsetBytes == 4) {
            std::memcpy(m_offsets.get() + first * 8, offsets, channels * 2 * sizeof(uint32_t));
        }
        ClearRecordBits(block);
    }

private:
    // Record i has a valid sample for both extremes and no status.
    void ClearBits(size_t i)
    {
        if (Bit(m_noMaximum, i))
            SetBit(m_noMaximum, i, false);
        if (Bit(m_noMinimum, i))
            SetBit(m_noMinimum, i, false);
        if (Bit(m_hasStatus, i))
            SetStatus(i, 0);
    }
    size_t Index(int64_t block, int channel) const { return size_t(block) * size_t(m_channelCount) + size_t(channel); }
    size_t Column(int64_t block, int channel, ColumnKind kind) const
    {
        return size_t(block) * size_t(kind == kValues ? m_valueColumns : m_rawColumns) +
               size_t(m_column[size_t(channel)]);
    }
    int64_t Offset(size_t at) const
    {
        const uint8_t* p = m_offsets.get() + at * size_t(m_offsetBytes);
        if (m_offsetBytes == 2) {
            uint16_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    void SetOffset(size_t at, int64_t offset)
    {
        uint8_t* p = m_offsets.get() + at * size_t(m_offsetBytes);
        if (m_offsetBytes == 2) {
            const uint16_t v = uint16_t(offset);
            std::memcpy(p, &v, sizeof v);
        } else {
            const uint32_t v = uint32_t(offset);
            std::memcpy(p, &v, sizeof v);
        }
    }
    static constexpr int64_t kPrepareBlocks = 4096;
    using Bits = platform::PageArray<uint64_t>;
    static bool Bit(const Bits& bits, size_t i) { return (bits[i / 64] >> (i % 64)) & 1; }
    static void SetBit(Bits& bits, size_t i, bool on)
    {
        const uint64_t mask = uint64_t(1) << (i % 64);
        bits[i / 64] = on ? bits[i / 64] | mask : bits[i / 64] & ~mask;
    }
    void SetStatus(size_t record, int32_t status);
    int32_t GetStatus(size_t record) const;

    int32_t m_linesPerBlock;
    int32_t m_blockCount;
    int32_t m_channelCount;
    // The tables are written as blocks are computed, those of a paint's
    // range at once: their pages are had present (see PageBuffer).
    platform::PageArray<uint8_t> m_computed;
    std::vector<ColumnKind> m_kinds;
    std::vector<int32_t> m_column; // a channel's column among those of its kind
    int m_rawColumns = 0;
    int m_valueColumns = 0;
    platform::PageArray<int16_t> m_raw; // blocks x raw columns x (raw of the maximum, raw of the minimum)
    platform::PageArray<double> m_high; // blocks x value columns
    platform::PageArray<double> m_low;
    int m_offsetBytes = 0;                // 2 where a block has at most 65,536 lines, else 4; 0 none kept
    platform::PageArray<uint8_t> m_offsets; // blocks x channels x two offsets
    // Per record: no maximum, no minimum (no valid sample), a status.
    Bits m_noMaximum, m_noMinimum, m_hasStatus;
    bool m_anyBits = false; // a bit set since they were last cleared
    std::vector<uint8_t> m_prepared; // per step of kPrepareBlocks blocks: its records' pages are had
    std::unordered_map<size_t, int32_t> m_statuses;
};
