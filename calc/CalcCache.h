#pragma once
// A result cache: columns of running sums keyed by a device index and a
// second key. Owns its columns; clearing deletes them all.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "calc/CalcCacheData.h"

class CCalcCache {
public:
    // The column of (device, key); made empty when create is set and it is
    // missing; null otherwise or when memory runs out.
    CCalcCacheData* GetColumn(int32_t device, int32_t key, bool create);
    bool Write(int32_t device, int32_t key, int64_t index, double value);
    bool Read(int32_t device, int32_t key, int64_t index, double& value) const;
    // The filled count of a column; 0 for a missing one.
    int64_t GetLastPosition(int32_t device, int32_t key) const;
    size_t GetColumnCount() const { return m_columns.size(); }
    void Clear() { m_columns.clear(); }

private:
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<CCalcCacheData>> m_columns;
};
