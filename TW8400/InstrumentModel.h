#pragma once
// What one instrument family is, as data: the sizes, bounds and wire details in
// which the two families built from this code base differ. The device picks its
// model when it is created and hands it to its driver; code that must behave
// differently asks the model, never the library's name.

#include <cstdint>

class CInstrumentModel {
public:
    enum class Family { TW8400, TW2200 };

    // eDeviceSeries values.
    static constexpr int32_t kSeriesTW2200 = 1;
    static constexpr int32_t kSeriesTW8400 = 3;

    static const CInstrumentModel& TW8400();
    // The second family's constants; the plug-in of that family adds the
    // command forms and procedures in which it differs.
    static const CInstrumentModel& TW2200();

    Family family = Family::TW8400;
    const char* seriesName = "";   // the library's series name
    int32_t deviceSeries = 0;      // what GetDeviceSeries answers
    int32_t deviceTypeCode = 0;
    int32_t maxUnitCount = 0;      // units of ten channels
    int32_t firstUnit = 0;         // number of the first unit on the wire
    int32_t channelsPerUnit = 10;
    int32_t channelSlots = 0;      // channel slots of the device object
    int32_t unitTableSize = 0;     // entries of the per-unit arrays of the unit table
    int32_t deviceExtSize = 0;     // bytes of the device's extension record
    int32_t recordBlockSize = 0;   // bytes of one record block of the data file
    int32_t ticksPerSecond = 0;    // time-of-day unit of DATE_TIME
    int32_t maxRecordInterval = 0; // longest recording interval, in ticks
    int32_t minYear = 0;           // years accepted for recording start and end
    int32_t maxYear = 0;
    int32_t errorAnswerLength = 0; // "e01" (3) or "e1" (2)
    bool rrbShortFormOnly = false; // the data read always answers in its 26-byte form
    // Text answers end with CR LF (kept) rather than with CR alone.
    bool answerEndsWithLineFeed = false;
    // A data read without new data answers only "*" and its status byte
    // (0x40 set), and an error answer ends the read at its line end.
    bool shortNoDataAnswer = false;
    // Mnemonics of the other family this one does not know, blank-separated:
    // the driver never puts them on the wire.
    const char* absentCommands = "";
    const char* modelName = "";       // the model text of the channel records
    int32_t bodyFileNameBytes = 0;    // field of the memory-recording file name
    int32_t bodyFileNameChars = 0;    // longest name the instrument takes
    // The data file: records held in memory while writing, channel blocks at
    // most, and the bytes of a record the capacity divides.
    int32_t recordCacheSlots = 0;
    int32_t maxRecordChannels = 0;
    int32_t recordCapacityBytes = 0;
    // Where the range tables of the families differ: the top voltage range's
    // name and limit, the top of the pulse ranges, and the limits of the
    // contact and DI ranges.
    uint32_t topVoltageRangeNameId = 0;
    double topVoltageRangeLimit = 0;
    double pulseRangeMax = 0;
    double switchRangeMin = 0;
    double switchRangeMax = 0;
    // The unit lists offer degrees Fahrenheit (both groups) and pulses.
    bool fahrenheitAndPulseUnits = true;
    // The INI section of the family's own settings (its connection history).
    const char* iniSection = "";
    // The recent addresses of older settings files (one list for both
    // families) count as this family's until it has a list of its own.
    bool ownsSharedAddresses = false;

    bool IsTW2200() const { return family == Family::TW2200; }
    int32_t TicksPerDay() const { return ticksPerSecond * 86400; }
    int32_t MaxChannel() const { return maxUnitCount * channelsPerUnit; }

    // The unit that holds a channel (from 1) and the channel's number inside
    // it, as commands address it. A channel outside the device reads as one
    // of the first unit.
    int32_t UnitOfChannel(int32_t channel) const;
    int32_t ChannelInUnit(int32_t channel) const;
    // False for a mnemonic of absentCommands.
    bool HasCommand(const char* line) const;
};
