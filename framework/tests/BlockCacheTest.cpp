// The extremes of a channel over a range, found through the block cache of a
// reader of a recording, equal those of a plain scan of the same lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TempIni.h"
#include "framework/DeviceData.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeRecordDevice.h"

namespace {

struct Extremes {
    double maximum = 0;
    double minimum = 0;
    int64_t maxPosition = -1;
    int64_t minPosition = -1;
};

// Ties keep the first position.
Extremes Scan(const std::vector<int16_t>& values, int channels, int ch, int64_t position, int64_t count)
{
    Extremes e;
    for (int64_t i = position; i < position + count; ++i) {
        const int16_t v = values[size_t(i) * size_t(channels) + size_t(ch - 1)];
        if (e.maxPosition < 0 || v > e.maximum)
            e.maximum = v, e.maxPosition = i;
        if (e.minPosition < 0 || v < e.minimum)
            e.minimum = v, e.minPosition = i;
    }
    return e;
}

} // namespace

TEST(BlockCache, ExtremesEqualAPlainScanOfTheRecordFile)
{
    TempIni ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    ini.Write("SYSTEM", "BLOCK_DIV_PARAM", "2"); // blocks of 2,048 lines at the finest level
    platform::QueueTarget queue;

    constexpr int kChannels = 3;
    constexpr int64_t kLines = 2100000; // three levels: 2,048 x 10^2 x 10 lines and more
    std::mt19937 rng(12345);
    // Few distinct values, so that ties are everywhere.
    std::uniform_int_distribution<int> narrow(-50, 50);
    std::uniform_int_distribution<int> wide(-32768, 32767);
    std::vector<int16_t> values(size_t(kLines) * kChannels);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int16_t(i % kChannels == 1 ? narrow(rng) : wide(rng));

    FakeRecordDevice dev;
    ASSERT_EQ(dev.Open(0, &queue, CDevice::kNoticeMessage), 1);
    dev.SetUpChannels(kChannels);
    dev.SetSource(0, 1, [&](int ch, int64_t line) { return values[size_t(line) * kChannels + size_t(ch - 1)]; });
    ASSERT_EQ(dev.SaveRecordHeader(nullptr, 0), 1);
    constexpr int kChunk = 8192;
    for (int64_t at = 0; at < kLines; at += kChunk) {
        const int n = int(std::min<int64_t>(kChunk, kLines - at));
        std::vector<uint8_t> lines = dev.MakeLines(at, n);
        ASSERT_EQ(dev.WriteRecordData(lines.data(), n), 0);
    }
    ASSERT_EQ(dev.SaveRecordResult(), 1);

    // The recording as analysis reads it.
    dev.SetOpenModeForTest(2);
    CDeviceData* reader = dev.CreateDeviceData();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Read(0, 1), 1);
    ASSERT_EQ(reader->GetBlockLevels(), 3);

    struct Range {
        int64_t position;
        int64_t count;
    };
    std::vector<Range> ranges = {
        {0, kLines},                     // whole
        {0, 2048},                       // one finest block
        {2048 * 10, 2048 * 100},         // aligned to the middle level
        {1, kLines - 2},                 // all but the ends
        {kLines - 5000, 5000},           // the tail, in a part block
        {2047, 2},                       // across a block boundary
        {123456, 1},                     // one line
        {2048 * 1000 - 3, 2048 * 10 + 7} // across the coarsest boundary
    };
    for (int i = 0; i < 300; ++i) {
        const int64_t position = int64_t(rng() % uint64_t(kLines));
        const int64_t longest = kLines - position;
        const int64_t count = 1 + int64_t(rng() % uint64_t(i % 3 == 0 ? longest : std::min<int64_t>(longest, 50000)));
        ranges.push_back({position, count});
    }
    for (const Range& r : ranges) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            const Extremes want = Scan(values, kChannels, ch, r.position, r.count);
            double maximum = 0, minimum = 0;
            int64_t maxPos = -1, minPos = -1;
            ASSERT_EQ(reader->GetMaxMinValue(ch, r.position, long(r.count), maximum, minimum, &maxPos, &minPos, 0), 0);
            ASSERT_EQ(maximum, want.maximum) << ch << " @" << r.position << "+" << r.count;
            ASSERT_EQ(minimum, want.minimum) << ch << " @" << r.position << "+" << r.count;
            ASSERT_EQ(maxPos, want.maxPosition) << ch << " @" << r.position << "+" << r.count;
            ASSERT_EQ(minPos, want.minPosition) << ch << " @" << r.position << "+" << r.count;
        }
    }
    dev.SetOpenModeForTest(1);
}
