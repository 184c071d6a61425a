#pragma once
// One column of a result cache: running values of one device channel (or
// one calculation) by sample index. Storage grows in fixed chunks as values
// are written, so a column costs what has been computed, not a slot for
// every sample of the recording up front.

#include <cstdint>
#include <memory>
#include <vector>

class CCalcCacheData {
public:
    static constexpr int64_t kMaxEntries = 2147483647;
    static constexpr int64_t kChunkEntries = 65536;

    CCalcCacheData(int32_t device, int32_t key) : m_device(device), m_key(key) {}

    int32_t GetDevice() const { return m_device; }
    int32_t GetKey() const { return m_key; }
    // Highest index written + 1.
    int64_t GetFilled() const { return m_filled; }
    // False for an index outside 0..kMaxEntries-1 or when memory runs out.
    bool Write(int64_t index, double value);
    // False for an index at or beyond the filled count.
    bool Read(int64_t index, double& value) const;

private:
    int32_t m_device;
    int32_t m_key;
    int64_t m_filled = 0;
    std::vector<std::unique_ptr<double[]>> m_chunks;
};
