#pragma once
// CDataList: samples of a record file gathered by time, each with its own
// time stamp (the instrument's samples are not evenly spaced). Readers take
// them back by index or by the time they want to show.

#include <cstdint>
#include <vector>

#include "TW8400/DateTime.h"

// One sample: its time stamp and its raw channel values (channel count of
// the list or record it came from).
struct UNEVEN_DATA0 {
    int32_t time = 0; // hundredths of a second since midnight
    int32_t day = 0;  // days since 1981-01-01
    const int16_t* values = nullptr;
};

class CDataList {
public:
    explicit CDataList(int channels = 0);

    // Room for n samples of the given channel count; keeps what is held when
    // the channel count does not change. False for a negative size.
    bool ExtendMemory(int64_t n, int channels);
    // Stores a copy of the sample in row (0 to the room made, at most the
    // count); the count becomes row + 1 and the sample's time the end time.
    bool CopyData(int64_t row, const UNEVEN_DATA0& sample);
    bool Append(const UNEVEN_DATA0& sample);
    void Clear();

    int64_t GetCount() const { return m_count; }
    int GetChannelCount() const { return m_channels; }
    // The i-th sample; null outside the list.
    bool GetData(int64_t i, UNEVEN_DATA0& out) const;
    // The sample to show at time t: the one at t, or the one before the first
    // later sample. next gets the time of the sample after the one given
    // (day and time INT32_MAX when there is none); position is where the
    // search starts and is left at the sample found. False when t lies after
    // the end time or before the first sample.
    bool GetData(const DATE_TIME& t, UNEVEN_DATA0& out, DATE_TIME& next, int64_t& position) const;
    bool GetData_DataOnly(const DATE_TIME& t, int16_t* values, int64_t& position) const;
    // 1 when the channel count matches and the list covers from..to.
    int CheckData(int channels, const DATE_TIME& from, const DATE_TIME& to) const;
    DATE_TIME GetStartTime() const;
    DATE_TIME GetEndTime() const { return m_end; }

private:
    DATE_TIME TimeAt(int64_t i) const { return {m_times[size_t(i)], m_days[size_t(i)]}; }

    int m_channels = 0;
    int64_t m_count = 0;
    std::vector<int32_t> m_times;
    std::vector<int32_t> m_days;
    std::vector<int16_t> m_values; // m_channels values a row
    DATE_TIME m_end;
};
