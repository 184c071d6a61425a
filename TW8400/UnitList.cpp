/*
 * Turns numeric unit codes into display texts and builds the list of units offered for one group.
 * GetUnitCodeName splits a code into a unit and a prefix bit, and the CUnitList constructor uses
 * it to fill two parallel vectors from a fixed table. The order of the table is the order of the
 * list, so an index means something only within one list, while a code means the same in all of
 * them.
 */
#include "TW8400/UnitList.h"

#include "framework/Texts.h"

namespace {

struct UnitText {
    int32_t code;
    uint32_t stringId; // 0: no string-table entry
    const char* english;
};

// The library's string table gives the texts; English stands in where it has none.
constexpr UnitText kUnitTexts[] = {
    {0, 50100, "Standard"}, {1, 50124, "V"},      {2, 50106, "m/s^2"},   {4, 50105, "ue"},
    {5, 50107, "C"},        {6, 60003, "F"},      {7, 50121, "Hz"},      {9, 50102, "N"},
    {10, 50103, "Pa"},      {11, 50104, "mm"},    {12, 50108, "ohm"},    {13, 50112, "g"},
    {14, 50110, "gf"},      {15, 50111, "gf/cm^2"}, {101, 50114, "K"},   {102, 50115, "Count"},
    {103, 50116, "kg/cm2"}, {104, 50117, "%"},    {105, 50118, "A"},     {106, 50119, "m"},
    {107, 50120, "rpm"},    {109, 50122, "N/m^2"}, {110, 50123, "N/m"},  {112, 0, "Pulse"},
};

// The large entries are prefixed codes: 65537 is 0x10000 + 1 and reads "mV" in English, 131085 is
// 0x20000 + 13 for "kg", and 524394 is 0x80000 + 106 for "cm".
constexpr int32_t kGroup0[] = {0,      65537, 1,   5,     101, 4,   102, 131085, 103, 104, 65641, 105,
                               65642, 524394, 107, 13,   7,   131079, 9, 10,     109, 110, 112,   6};
constexpr int32_t kGroup1[] = {0, 5, 101, 6};
constexpr int32_t kOtherGroups[] = {6};

std::string UnitText(int32_t unit)
{
    for (const auto& u : kUnitTexts) {
        if (u.code != unit)
            continue;
        if (u.stringId) {
            std::string text = LoadStringEx("TW8400", u.stringId);
            if (!text.empty())
                return text;
        }
        return u.english;
    }
    return {};
}

} // namespace

std::string GetUnitCodeName(int32_t unitCode)
{
    // Checked before masking, since -65536 & 0xFFFF is 0 and would pass as a known unit.
    if (unitCode < 0)
        return {};
    const std::string unit = UnitText(unitCode & 0xFFFF);
    // Without this an unknown unit with a prefix bit would come back as a bare "k" or "m".
    if (unit.empty())
        return {};
    if (unitCode & 0x20000)
        return "k" + unit;
    if (unitCode & 0x40000)
        return "d" + unit;
    if (unitCode & 0x80000)
        return "c" + unit;
    if (unitCode & 0x10000)
        return "m" + unit;
    return unit;
}

CUnitList::CUnitList(int32_t group, const CInstrumentModel& model)
    : m_group(group)
{
    const int32_t* codes = kOtherGroups;
    size_t n = std::size(kOtherGroups);
    if (group == 0) {
        codes = kGroup0;
        n = std::size(kGroup0);
    } else if (group == 1) {
        codes = kGroup1;
        n = std::size(kGroup1);
    }
    for (size_t i = 0; i < n; ++i) {
        // Skipping units shifts the later indexes, and for a group that holds only code 6 it
        // leaves an empty list.
        if (!model.fahrenheitAndPulseUnits && (codes[i] == 6 || codes[i] == 112))
            continue;
        m_codes.push_back(codes[i]);
        m_names.push_back(GetUnitCodeName(codes[i]));
    }
}

std::string CUnitList::GetName(int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_names[size_t(index)] : std::string();
}

int32_t CUnitList::GetCode(int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_codes[size_t(index)] : -1;
}

int32_t CUnitList::Find(int32_t unitCode) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (m_codes[size_t(i)] == unitCode)
            return i;
    return -1;
}
