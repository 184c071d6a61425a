/*
 * Finds columns in a map by (device, key) and passes reads and writes on to them. A write, or
 * GetColumn with create set, adds a missing column; reading one gives 0 and false and leaves the
 * map alone.
 */
#include "calc/CalcCache.h"

#include <new>

CCalcCacheData* CCalcCache::GetColumn(int32_t device, int32_t key, bool create)
{
    const auto k = std::make_pair(device, key);
    auto it = m_columns.find(k);
    if (it != m_columns.end())
        return it->second.get();
    if (!create)
        return nullptr;
    try {
        auto column = std::make_unique<CCalcCacheData>(device, key);
        // The pointer survives the move and later insertions, because the map holds the column by
        // unique_ptr.
        CCalcCacheData* raw = column.get();
        m_columns.emplace(k, std::move(column));
        return raw;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CCalcCache::Write(int32_t device, int32_t key, int64_t index, double value)
{
    CCalcCacheData* column = GetColumn(device, key, true);
    return column && column->Write(index, value);
}

bool CCalcCache::Read(int32_t device, int32_t key, int64_t index, double& value) const
{
    auto it = m_columns.find(std::make_pair(device, key));
    if (it == m_columns.end()) {
        value = 0.0;
        return false;
    }
    return it->second->Read(index, value);
}

int64_t CCalcCache::GetLastPosition(int32_t device, int32_t key) const
{
    auto it = m_columns.find(std::make_pair(device, key));
    return it == m_columns.end() ? 0 : it->second->GetFilled();
}
