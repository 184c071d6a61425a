/*
 * Keeps tables indexed directly by unit number, and a map from channel number to unit. They are
 * filled either by asking the instrument unit by unit or from the settings stored with a channel.
 * SetToAmp goes the other way: it finds the channel's unit in the map, then gathers that unit's
 * fields into one record. The unit tables have their size from construction on, while the channel
 * map stays empty until one of the two ways of filling has run.
 */
#include "TW8400/ScannerInfo.h"

#include "TW8400/DriverTW2200.h"
#include <algorithm>

namespace {

// At most n characters of a UTF-8 text, never half a character.
std::string Head(const std::string& s, size_t n)
{
    size_t bytes = 0;
    size_t chars = 0;
    while (bytes < s.size() && chars < n) {
        const unsigned char c = static_cast<unsigned char>(s[bytes]);
        // The lead byte gives the character's length; a stray continuation byte counts as one
        // character. With n = 3, "TW電圧" is cut after 1 + 1 + 3 = 5 bytes.
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A character broken off at the end of the text must not carry the count past it.
        bytes = std::min(s.size(), bytes + len);
        ++chars;
    }
    return s.substr(0, bytes);
}

} // namespace

CScannerInfo::CScannerInfo(const CInstrumentModel& model)
    : m_model(&model)
{
    const size_t n = size_t(m_model->unitTableSize);
    m_type.assign(n, 0);
    m_name.assign(n, {});
    m_version.assign(n, {});
    m_flag.assign(n, 0);
}

void CScannerInfo::ResetUnits()
{
    const size_t n = size_t(m_model->unitTableSize);
    m_type.assign(n, -1);
    m_name.assign(n, {});
    m_version.assign(n, {});
    m_flag.assign(n, 0);
}

void CScannerInfo::ReadFromDevice(CDriverTW2200& driver)
{
    ResetUnits();
    const int32_t first = m_model->firstUnit;
    for (int32_t unit = first; unit < first + m_model->maxUnitCount; ++unit) {
        if (!IsUnit(unit))
            break;
        const size_t u = size_t(unit);
        int32_t type = -1;
        if (!driver.GetUnitType(unit, type))
            continue;
        // A type below 1 is kept as it came, and the unit is not asked for its name, version or
        // flag.
        if (type < 1) {
            m_type[u] = type;
            continue;
        }
        // Type 5 is stored as 1, so readers of the table never meet 5 from this path.
        m_type[u] = type == 5 ? 1 : type;
        std::string name, version, serial;
        if (driver.GetUnitName(unit, name))
            m_name[u] = name;
        if (driver.GetUnitSerial(unit, serial, version))
            m_version[u] = version;
        int32_t flag = 0;
        if (driver.GetUnitFlag(unit, flag))
            m_flag[u] = flag;
    }
    const int32_t channels = m_model->MaxChannel();
    m_channelUnit.assign(size_t(channels) + 1, -1);
    // Follows from the model alone, whichever units answered: with ten channels a unit, channel 10
    // falls to the first unit and channel 11 to the next. Slot 0 stays -1 because channels count
    // from 1.
    for (int32_t ch = 1; ch <= channels; ++ch)
        m_channelUnit[size_t(ch)] = first + (ch - 1) / m_model->channelsPerUnit;
}

bool CScannerInfo::SetFromAmp(int32_t channel, const SCANNER_UNIT_INF* inf)
{
    const int32_t channels = m_model->MaxChannel();
    if (channel < 1 || channel > channels)
        return false;
    SCANNER_UNIT_INF v;
    if (inf) {
        v = *inf;
    } else {
        v.unit = m_model->UnitOfChannel(channel);
        v.type = -1;
    }
    // Both range checks come before the first write, so a refusal leaves the tables unchanged.
    if (!IsUnit(v.unit))
        return false;
    // Makes room when no map of this size exists yet; otherwise the channels mapped earlier stay.
    if (m_channelUnit.size() != size_t(channels) + 1)
        m_channelUnit.assign(size_t(channels) + 1, -1);
    // The fields belong to the unit, so of several channels on one unit the last one set wins.
    const size_t u = size_t(v.unit);
    m_type[u] = v.type;
    m_name[u] = Head(v.name, kNameChars);
    m_version[u] = Head(v.version, kVersionChars);
    m_flag[u] = v.flag;
    m_channelUnit[size_t(channel)] = v.unit;
    return true;
}

SCANNER_UNIT_INF CScannerInfo::SetToAmp(int32_t channel) const
{
    int32_t unit = GetUnitOfChannel(channel);
    if (unit < 0)
        unit = m_model->firstUnit;
    SCANNER_UNIT_INF v;
    v.unit = unit;
    v.type = GetUnitType(unit);
    v.name = Head(GetUnitName(unit), kNameChars);
    v.version = Head(GetUnitVersion(unit), kVersionChars);
    v.flag = GetUnitFlag(unit);
    return v;
}

void CScannerInfo::Copy(const CScannerInfo& other)
{
    if (&other == this)
        return;
    // The model goes along with the tables, whose sizes follow from it.
    m_model = other.m_model;
    m_type = other.m_type;
    m_name = other.m_name;
    m_version = other.m_version;
    m_flag = other.m_flag;
    m_channelUnit = other.m_channelUnit;
}

int32_t CScannerInfo::GetUnitType(int32_t unit) const { return IsUnit(unit) ? m_type[size_t(unit)] : -1; }
int32_t CScannerInfo::GetUnitFlag(int32_t unit) const { return IsUnit(unit) ? m_flag[size_t(unit)] : 0; }

bool CScannerInfo::SetUnitFlag(int32_t unit, int32_t flag)
{
    if (!IsUnit(unit))
        return false;
    m_flag[size_t(unit)] = flag;
    return true;
}
std::string CScannerInfo::GetUnitName(int32_t unit) const { return IsUnit(unit) ? m_name[size_t(unit)] : std::string(); }
std::string CScannerInfo::GetUnitVersion(int32_t unit) const
{
    return IsUnit(unit) ? m_version[size_t(unit)] : std::string();
}

int32_t CScannerInfo::GetUnitOfChannel(int32_t channel) const
{
    if (channel < 0 || size_t(channel) >= m_channelUnit.size())
        return -1;
    return m_channelUnit[size_t(channel)];
}
