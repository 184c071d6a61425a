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
    // The second family's constants. Only its data lives here so far: the
    // command forms in which it differs are not built, so no driver may use it yet.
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

    bool IsTW2200() const { return family == Family::TW2200; }
    int32_t TicksPerDay() const { return ticksPerSecond * 86400; }
    int32_t MaxChannel() const { return maxUnitCount * channelsPerUnit; }

    // The unit that holds a channel (from 1) and the channel's number inside
    // it, as commands address it. A channel outside the device reads as one
    // of the first unit.
    int32_t UnitOfChannel(int32_t channel) const;
    int32_t ChannelInUnit(int32_t channel) const;
};
