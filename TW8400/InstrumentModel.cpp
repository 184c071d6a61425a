/*
 * Fills in the constant descriptions of two instrument families and answers questions that depend
 * on them: which unit holds a channel, its number inside that unit, and whether a command is
 * known. Each description is built at its first request and then shared by const reference, so
 * callers see one object per family. Fields a builder leaves out keep the header's defaults. The
 * lookups only read these fields and change nothing.
 */
#include "TW8400/InstrumentModel.h"

#include <cstring>

namespace {

CInstrumentModel MakeTW8400()
{
    CInstrumentModel m;
    m.family = CInstrumentModel::Family::TW8400;
    m.seriesName = "TW8400 Series";
    m.deviceSeries = CInstrumentModel::kSeriesTW8400;
    m.deviceTypeCode = 401;
    m.maxUnitCount = 30;
    m.firstUnit = 1;
    m.channelsPerUnit = 10;
    m.channelSlots = 300;
    m.unitTableSize = 31; // units 1..30; entry 0 unused
    m.deviceExtSize = 1024;
    m.recordBlockSize = 10240;
    m.ticksPerSecond = 100;
    // In ticks: 4320000 at 100 per second is 43200 s, twelve hours.
    m.maxRecordInterval = 4320000;
    m.minYear = 2000;
    m.maxYear = 2080;
    m.errorAnswerLength = 3;
    m.rrbShortFormOnly = false;
    m.absentCommands = "SAO SCC ICC EMD EME";
    m.modelName = "TW8400";
    m.bodyFileNameBytes = 40;
    m.bodyFileNameChars = 16;
    m.recordCacheSlots = 128;
    m.maxRecordChannels = 300;
    m.recordCapacityBytes = 10112;
    m.topVoltageRangeNameId = 40425;
    m.topVoltageRangeLimit = 100;
    m.pulseRangeMax = 65280;
    m.switchRangeMin = 0;
    m.switchRangeMax = 1;
    m.iniSection = "TW8400";
    m.ownsSharedAddresses = true;
    return m;
}

CInstrumentModel MakeTW2200()
{
    CInstrumentModel m;
    m.family = CInstrumentModel::Family::TW2200;
    m.seriesName = "TW2200 Series";
    m.deviceSeries = CInstrumentModel::kSeriesTW2200;
    m.deviceTypeCode = 400;
    m.maxUnitCount = 1;
    m.firstUnit = 0;
    m.channelsPerUnit = 10;
    m.channelSlots = 10;
    m.unitTableSize = 1;
    m.deviceExtSize = 256;
    m.recordBlockSize = 4096;
    m.ticksPerSecond = 10;
    m.maxRecordInterval = 36000;
    m.minYear = 1981;
    m.maxYear = 2080;
    m.errorAnswerLength = 2;
    m.rrbShortFormOnly = true;
    m.answerEndsWithLineFeed = true;
    m.shortNoDataAnswer = true;
    m.absentCommands = "EPC IAC IAM IAP ICR IEA IEG IEL IET IIG III IIS IMS IPG IPI IPL ISA ISG ISL ISM IST "
                       "SCR SGS SIB SIS SMS SPA SPG SPI SPL SSM SUS IUS ERE ERS IGS";
    m.modelName = "TW2200";
    m.bodyFileNameBytes = 80;
    m.bodyFileNameChars = 8;
    m.recordCacheSlots = 64;
    m.maxRecordChannels = 256;
    m.recordCapacityBytes = 3968;
    m.topVoltageRangeNameId = 40406;
    m.topVoltageRangeLimit = 50;
    m.pulseRangeMax = 65535;
    m.switchRangeMin = -5;
    m.switchRangeMax = 5;
    m.fahrenheitAndPulseUnits = false;
    m.iniSection = "TW2200";
    return m;
}

} // namespace

const CInstrumentModel& CInstrumentModel::TW8400()
{
    static const CInstrumentModel model = MakeTW8400();
    return model;
}

const CInstrumentModel& CInstrumentModel::TW2200()
{
    static const CInstrumentModel model = MakeTW2200();
    return model;
}

int32_t CInstrumentModel::UnitOfChannel(int32_t channel) const
{
    if (maxUnitCount <= 1)
        return firstUnit;
    if (channel < 1 || channel > MaxChannel())
        return firstUnit;
    // Rounds up, as channels count from 1: channel 10 gives 19 / 10 = 1, channel 11 gives 20 / 10
    // = 2.
    return (channel + channelsPerUnit - 1) / channelsPerUnit;
}

bool CInstrumentModel::HasCommand(const char* line) const
{
    // Too short to hold a mnemonic, so nothing is ruled out; the check also keeps line[3] below
    // within the string.
    if (!line || std::strlen(line) < 3)
        return true;
    for (const char* p = absentCommands; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        // The character after the mnemonic must end it: for TW2200 "EPC 1" gives false, while
        // "EPCX" matches no entry and counts as known.
        if (end - p == 3 && std::strncmp(p, line, 3) == 0 && (line[3] == '\0' || line[3] == ' ' || line[3] == '\r'))
            return false;
        p = end;
    }
    return true;
}

int32_t CInstrumentModel::ChannelInUnit(int32_t channel) const
{
    if (maxUnitCount <= 1)
        return channel;
    // The second modulo keeps negative numbers in range: -3 gives 7. A remainder of 0 is the
    // unit's last channel, so 20 becomes 10.
    const int32_t c = ((channel % channelsPerUnit) + channelsPerUnit) % channelsPerUnit;
    return c == 0 ? channelsPerUnit : c;
}
