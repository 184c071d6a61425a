#pragma once
// Recordings of raw 8- or 16-bit samples written through a device's record
// file and opened for analysis, read by a device whose channels convert
// their raw samples each in its own way: for the tests of the data readers
// and of what reads through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "TempIni.h"
#include "platform/core/Bytes.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeRecordDevice.h"

namespace rawrec {

// A recording whose channels convert their raw samples each in its own way,
// statuses and values that are no number included.
class ConvertingDevice : public FakeRecordDevice {
public:
    using Conversion = std::function<double(int ch, int32_t raw, int* status)>;
    Conversion convert;
    std::vector<int64_t> conversions = std::vector<int64_t>(16, 0); // per channel

    using FakeRecordDevice::Calc;
    double Calc(int ch, const void* value, int* err) override
    {
        if (ch >= 0 && ch < 16)
            ++conversions[size_t(ch)];
        const auto* p = static_cast<const uint8_t*>(value);
        const int32_t raw = Common().GetDataType() == 0 ? int32_t(p[0]) : int32_t(platform::GetI16LE(p));
        int status = 0;
        const double v = convert(ch, raw, &status);
        if (err)
            *err = status;
        return v;
    }
};

// Channel 1 reads channel 2's samples: a device whose GetValue reads its
// lines otherwise than its sample offsets say.
class SwappingDevice : public ConvertingDevice {
public:
    using ConvertingDevice::GetValue;
    int GetValue(void* line, int ch, double& value, int second) override
    {
        return ConvertingDevice::GetValue(line, ch == 1 ? 2 : ch, value, second);
    }
};

struct Recording {
    int channels = 0;
    int64_t lines = 0;
    bool pairs = false;
    int width = 2;
    std::vector<int32_t> raw; // line x channel x (1 or 2 values)

    int32_t At(int64_t line, int ch, int second) const
    {
        const int per = pairs ? 2 : 1;
        return raw[size_t((line * channels + ch - 1) * per + second)];
    }
    std::vector<uint8_t> Lines(int64_t first, int count) const
    {
        const int per = pairs ? 2 : 1;
        const int lineBytes = channels * per * width;
        std::vector<uint8_t> out(size_t(lineBytes) * size_t(count));
        for (int i = 0; i < count; ++i)
            for (int ch = 1; ch <= channels; ++ch)
                for (int k = 0; k < per; ++k) {
                    uint8_t* p = out.data() + size_t(i) * lineBytes + size_t(((ch - 1) * per + k) * width);
                    const int32_t v = At(first + i, ch, k);
                    if (width == 2)
                        platform::PutI16LE(p, int16_t(v));
                    else
                        *p = uint8_t(v);
                }
        return out;
    }
};

// The INI of a test: record files in its folder, the finest blocks of the
// cache made small.
struct CacheIni : TempIni {
    CacheIni()
    {
        Write("FILE", "WORK_DIR", Dir().string());
        Write("SYSTEM", "BLOCK_DIV_PARAM", "2");
    }
    platform::QueueTarget queue;
};

// Written through the record file as a device library writes it, then
// opened for analysis.
inline void Record(FakeRecordDevice& dev, platform::QueueTarget& queue, const Recording& r, int dataType)
{
    ASSERT_EQ(dev.Open(0, &queue, CDevice::kNoticeMessage), 1);
    dev.SetUpChannels(r.channels, dataType, r.pairs ? 1 : 0);
    ASSERT_EQ(dev.SaveRecordHeader(nullptr, 0), 1);
    constexpr int kChunk = 8192;
    for (int64_t at = 0; at < r.lines; at += kChunk) {
        const int n = int(std::min<int64_t>(kChunk, r.lines - at));
        std::vector<uint8_t> lines = r.Lines(at, n);
        ASSERT_EQ(dev.WriteRecordData(lines.data(), n), 0);
    }
    ASSERT_EQ(dev.SaveRecordResult(), 1);
    dev.SetOpenModeForTest(2);
}

} // namespace rawrec
