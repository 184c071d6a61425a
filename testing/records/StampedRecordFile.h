#pragma once
// A TW8400 record file whose samples test code names one by one: each
// sample's time (in the instrument's hundredths from the first) and its raw
// values, written through the instrument library's own writer. For the tests
// of recordings whose samples lie unevenly or further apart than their
// interval; they link the instrument library's code.

#include "TW8400/DataList.h"
#include "TW8400/DateTime.h"
#include "TW8400/FileTW2200.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

struct StampedSamples {
    std::vector<int64_t> ticks;               // rising, the first 0
    std::vector<std::vector<int16_t>> values; // per sample, one per channel

    // count samples, step to step + jitter hundredths apart (the jitter
    // drawn from seed), on `channels` channels: triangles of 200 samples
    // between -10,000 and 10,000 (a ±100 V range's ends), channel c a
    // quarter turn behind channel c - 1.
    static StampedSamples Triangles(int count, int channels, int step, int jitter, unsigned seed)
    {
        StampedSamples s;
        std::mt19937 rng(seed);
        int64_t t = 0;
        for (int i = 0; i < count; ++i) {
            s.ticks.push_back(t);
            t += step + (jitter > 0 ? int64_t(rng() % unsigned(jitter + 1)) : 0);
            std::vector<int16_t> v;
            for (int c = 0; c < channels; ++c) {
                const int phase = (i + 50 * c) % 200;
                v.push_back(int16_t((phase < 100 ? phase : 200 - phase) * 200 - 10000));
            }
            s.values.push_back(v);
        }
        return s;
    }
    // The sample a grid of one hundredth a position shows at position p: the
    // last one at or before it.
    size_t At(int64_t p) const
    {
        return size_t(std::upper_bound(ticks.begin(), ticks.end(), p) - ticks.begin()) - 1;
    }
};

// Writes path anew as a record file of the device records common and ext,
// with these channels and samples from start on, at the interval periodUs;
// false (why in *error) when the writer refuses.
inline bool WriteStampedRecordFile(const std::string& path, DEVICE_COMMON common, DEVICE_EXT_TW2200 ext,
                                   const DATE_TIME& start, uint32_t periodUs, const std::vector<int32_t>& channels,
                                   const StampedSamples& samples, std::string* error = nullptr)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = path + ": " + why;
        return false;
    };
    CFileTW2200 file(nullptr, &common, &ext);
    if (file.Open(path.c_str(), 0) != 0)
        return fail("cannot be created");
    file.ClearAll();
    common.SetSamplingPeriod(periodUs);
    for (const int32_t ch : channels)
        file.AddChannel(ch);
    if (file.WriteHeader() != 0)
        return fail("its header is refused");
    for (size_t i = 0; i < samples.ticks.size(); ++i) {
        const DATE_TIME t = AddDateTime(start, samples.ticks[i]);
        const UNEVEN_DATA0 sample{t.time, t.day, samples.values[i].data()};
        if (file.WriteData(&sample, 1) != 0)
            return fail("sample " + std::to_string(i) + " is refused");
    }
    if (file.FlushData() != 0 || file.WriteHeader() != 0)
        return fail("the write failed");
    file.Close();
    return true;
}

} // namespace testing_support
