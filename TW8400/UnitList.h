#pragma once
// The physical units a channel of one unit group may show, with their texts.

#include <cstdint>
#include <string>
#include <vector>

#include "TW8400/InstrumentModel.h"

// Text of a unit code: the low 16 bits pick the unit, the bits 0x20000,
// 0x40000, 0x80000 and 0x10000 put "k", "d", "c" or "m" in front (the first
// set one in that order). Empty for a negative code or an unknown unit.
std::string GetUnitCodeName(int32_t unitCode);

class CUnitList {
public:
    // Group 0 the general units, 1 the temperature units, any other only "F".
    // A family without Fahrenheit and pulse units leaves them out.
    explicit CUnitList(int32_t group, const CInstrumentModel& model = CInstrumentModel::TW8400());

    int32_t GetGroup() const { return m_group; }
    int32_t GetCount() const { return int32_t(m_codes.size()); }
    // Empty for an index outside the list.
    std::string GetName(int32_t index) const;
    // -1 for an index outside the list.
    int32_t GetCode(int32_t index) const;
    // The index of a code, or -1.
    int32_t Find(int32_t unitCode) const;

private:
    int32_t m_group = 0;
    std::vector<std::string> m_names;
    std::vector<int32_t> m_codes;
};
