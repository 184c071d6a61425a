#pragma once
// A TW8400 recording read back from a .smf file as rows of samples: its
// device 0 opened through the instrument library's own reader, every sample
// with its time and the values of its channels. For the tests that check
// what a recording saved; they link the instrument library's code.

#include "TW8400/DataList.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "framework/MeasureFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct SavedRow {
    int32_t time = 0; // hundredths of a second into the day
    int32_t day = 0;
    std::vector<int16_t> values;
    int64_t Ticks() const { return int64_t(day) * 8640000 + time; }
};

// Rows of device 0 of the .smf file at path, with the channel numbers of its
// columns into *channels; false (why in *error) when it cannot be read.
inline bool ReadSavedRows(const std::string& path, std::vector<SavedRow>& rows,
                          std::vector<int32_t>* channels = nullptr, std::string* error = nullptr)
{
    rows.clear();
    CMeasureFile smf;
    if (smf.Open(path.c_str()) != 1) {
        if (error)
            *error = path + ": " + smf.GetErrorText();
        return false;
    }
    auto* device = new CDevTW2200();
    const bool opened = device->Open(smf, 0, nullptr, 0, 100000, 0, 0) == 1;
    if (opened) {
        CFileTW2200* reader = device->GetReaderFile();
        const int n = reader->GetChannelPerRecode();
        if (channels)
            for (int c = 0; c < n; ++c)
                channels->push_back(reader->GetChannelNumber(c));
        CDataList list;
        reader->ReadData(&list);
        for (int64_t i = 0; i < list.GetCount(); ++i) {
            UNEVEN_DATA0 s;
            list.GetData(i, s);
            rows.push_back({s.time, s.day, std::vector<int16_t>(s.values, s.values + n)});
        }
    } else if (error) {
        *error = path + ": device 0 cannot be read";
    }
    device->Destroy();
    return opened;
}

} // namespace testing_support
