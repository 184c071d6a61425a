#pragma once
// The instrument's extension units: per unit its type code (-1 none), name,
// version and flag, and the unit that holds each channel. Sized by the model.

#include <cstdint>
#include <string>
#include <vector>

#include "TW8400/InstrumentModel.h"

class CDriverTW2200;

// What a channel's settings carry of its unit.
struct SCANNER_UNIT_INF {
    int32_t unit = 0;
    int32_t type = -1;
    std::string name;    // at most 10 characters
    std::string version; // at most 6 characters
    int32_t flag = 0;
};

class CScannerInfo {
public:
    static constexpr size_t kNameChars = 10;
    static constexpr size_t kVersionChars = 6;

    explicit CScannerInfo(const CInstrumentModel& model = CInstrumentModel::TW8400());

    const CInstrumentModel& GetModel() const { return *m_model; }
    int32_t GetUnitTableSize() const { return int32_t(m_type.size()); }

    // Asks the instrument for every unit (IUN, ITY, ISN, IGS) and maps the
    // channels ten a unit in unit order. A unit whose inquiry fails keeps
    // type -1 and empty texts.
    void ReadFromDevice(CDriverTW2200& driver);
    // Takes a channel's unit from its stored settings (analyse mode); null:
    // the channel's own unit with type -1 and empty texts. False for a
    // channel or unit outside the tables (nothing changed).
    bool SetFromAmp(int32_t channel, const SCANNER_UNIT_INF* inf);
    // The unit data of the unit that holds a channel; channels outside the
    // map use the first unit.
    SCANNER_UNIT_INF SetToAmp(int32_t channel) const;
    void Copy(const CScannerInfo& other);

    // -1 for a unit outside the table.
    int32_t GetUnitType(int32_t unit) const;
    // The unit's flag: its scan group (IGS). Set: false for a unit outside the table.
    int32_t GetUnitFlag(int32_t unit) const;
    bool SetUnitFlag(int32_t unit, int32_t flag);
    // Empty for a unit outside the table.
    std::string GetUnitName(int32_t unit) const;
    std::string GetUnitVersion(int32_t unit) const;
    // The unit of a channel (from 1); -1 when the channel is not mapped.
    int32_t GetUnitOfChannel(int32_t channel) const;

private:
    void ResetUnits();
    bool IsUnit(int32_t unit) const { return unit >= 0 && size_t(unit) < m_type.size(); }

    const CInstrumentModel* m_model;
    std::vector<int32_t> m_type;
    std::vector<std::string> m_name;
    std::vector<std::string> m_version;
    std::vector<int32_t> m_flag;
    std::vector<int32_t> m_channelUnit; // by channel number; empty until mapped
};
