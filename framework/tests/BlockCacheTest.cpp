// The extremes of a channel over a range, found through the block cache of a
// reader of a recording, equal those of a plain scan of the same lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "RawRecording.h"
#include "TempIni.h"
#include "framework/DeviceData.h"
#include "platform/core/Bytes.h"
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

namespace {

using namespace rawrec;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A reader that builds its blocks from pieces of a few lines.
class SmallPieceReader : public CDeviceData {
public:
    explicit SmallPieceReader(CDevice* device) : CDeviceData(device) { SetBulkBytes(64); }
};

struct Expected {
    int status = 0;
    bool any = false; // a sample with a value
    double maximum = kNaN, minimum = kNaN;
    int64_t maxPosition = -1, minPosition = -1;
};

// Every sample through the device's own GetValue: a sample with a status is
// no extreme, and the first status is the answer; values that are no number
// are passed over; ties keep the first position. Either value of a pair may
// be its high or its low.
Expected EverySample(CDevice& dev, const Recording& r, int ch, int64_t position, int64_t count)
{
    Expected e;
    const std::vector<uint8_t> lines = r.Lines(position, int(count));
    const size_t lineBytes = lines.size() / size_t(count);
    for (int64_t i = 0; i < count; ++i) {
        void* line = const_cast<uint8_t*>(lines.data() + size_t(i) * lineBytes);
        double high = 0.0, low = 0.0, second = kNaN;
        int status = dev.GetValue(line, ch, high, 0);
        low = high;
        if (status == 0 && r.pairs)
            status = dev.GetValue(line, ch, second, 1);
        if (!std::isnan(second)) {
            high = std::isnan(high) ? second : std::max(high, second);
            low = std::isnan(low) ? second : std::min(low, second);
        }
        if (status != 0) {
            if (e.status == 0)
                e.status = status;
            continue;
        }
        if (!std::isnan(high) && (e.maxPosition < 0 || high > e.maximum))
            e.maximum = high, e.maxPosition = position + i;
        if (!std::isnan(low) && (e.minPosition < 0 || low < e.minimum))
            e.minimum = low, e.minPosition = position + i;
        e.any = e.any || !std::isnan(high) || !std::isnan(low);
    }
    return e;
}

std::vector<std::pair<int64_t, int64_t>> Ranges(int64_t lines, int64_t block, std::mt19937& rng)
{
    std::vector<std::pair<int64_t, int64_t>> ranges = {
        {0, lines}, {1, lines - 2}, {block - 1, 2}, {block * 10, block * 20}, {lines - 3 * block - 5, 3 * block + 5},
        {7, 1},
    };
    for (int i = 0; i < 60; ++i) {
        const int64_t position = int64_t(rng() % uint64_t(lines));
        const int64_t longest = lines - position;
        const int64_t most = i % 3 == 0 ? longest : std::min<int64_t>(longest, 5000);
        ranges.emplace_back(position, 1 + int64_t(rng() % uint64_t(most)));
    }
    return ranges;
}

void ExpectEverySample(std::initializer_list<CDeviceData*> readers, CDevice& dev, const Recording& r, int ch,
                       const std::vector<std::pair<int64_t, int64_t>>& ranges)
{
    for (const auto& [position, count] : ranges) {
        SCOPED_TRACE(testing::Message() << "ch " << ch << " @" << position << "+" << count);
        const Expected want = EverySample(dev, r, ch, position, count);
        for (CDeviceData* reader : readers) {
            double maximum = -1, minimum = -1;
            int64_t maxPos = -2, minPos = -2;
            ASSERT_EQ(reader->GetMaxMinValue(ch, position, long(count), maximum, minimum, &maxPos, &minPos, 0),
                      want.status);
            if (!want.any) {
                EXPECT_TRUE(std::isnan(maximum) || maxPos == -2);
                continue;
            }
            ASSERT_EQ(maximum, want.maximum);
            ASSERT_EQ(maxPos, want.maxPosition);
            ASSERT_EQ(minimum, want.minimum);
            ASSERT_EQ(minPos, want.minPosition);
        }
    }
}

} // namespace

TEST(BlockCache, ExtremesOfConvertedSamplesEqualThoseOfEverySample)
{
    CacheIni ini;
    Recording r;
    r.channels = 8;
    r.lines = 600000; // two levels, of 290 and 29 lines a block
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> wide(-32768, 32767);
    std::uniform_int_distribution<int> narrow(-40, 40);
    r.raw.resize(size_t(r.lines * r.channels));
    for (int64_t i = 0; i < r.lines; ++i)
        for (int ch = 1; ch <= r.channels; ++ch) {
            int32_t v = ch == 4 ? narrow(rng) : wide(rng);
            if (rng() % 4000 == 0) // now and then a flagged sample
                v = -32768 + int(rng() % 4);
            r.raw[size_t(i * r.channels + ch - 1)] = v;
        }
    ConvertingDevice dev;
    dev.convert = [](int ch, int32_t raw, int* status) -> double {
        switch (ch) {
        case 1: return raw * 0.5 + 3.0;               // rising
        case 2: return -2.5 * raw + 1.0;              // falling
        case 3: return (raw / 100.0) * (raw / 100.0); // neither
        case 4: return std::floor(raw / 8.0);         // rising, with equal values
        case 5:                                       // the lowest four raw values flag the sample
            if (raw <= -32765)
                *status = raw + 32769;
            return raw * 0.1;
        case 6: return raw < -30000 ? kNaN : raw * 1e-3; // no number below a limit
        case 7:                                           // a flagged value amid the others
            if (raw == 0)
                *status = 9;
            return raw * 2.0;
        default: return raw <= -32765 ? kNaN : -double(raw); // falling, with no numbers at the foot
        }
    };
    Record(dev, ini.queue, r, 1);
    CDeviceData* reader = dev.CreateDeviceData();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Read(0, 1), 1);
    ASSERT_EQ(reader->GetBlockLevels(), 2);
    // Building the whole cache converts each raw value once, not each sample.
    std::fill(dev.conversions.begin(), dev.conversions.end(), 0);
    double hi = 0, lo = 0;
    ASSERT_EQ(reader->GetMaxMinValue(1, 0, long(r.lines), hi, lo, nullptr, nullptr, 0), 0);
    EXPECT_LE(dev.conversions[1], 65536 + 1000);
    EXPECT_LE(dev.conversions[2], 65536 + 1000);
    SmallPieceReader pieces(&dev);
    const auto ranges = Ranges(r.lines, 29, rng);
    for (int ch = 1; ch <= r.channels; ++ch)
        ExpectEverySample({reader, &pieces}, dev, r, ch, ranges);
    // Asked again, from the cache.
    ExpectEverySample({reader}, dev, r, 5, ranges);
    dev.DeleteDeviceData(reader);
    dev.SetOpenModeForTest(1);
}

// Slowly rising and falling samples, as most recordings hold: the raw values
// looked at grow a little at a time, and the conversions break just beyond
// the samples met early (a fold, a flagged stretch, no numbers, a flat top)
// and are met there later. Every extreme is that of every sample; a channel
// whose samples never reach its break stays compared raw (a few conversions
// per raw value, not one per sample).
TEST(BlockCache, SlopesMeetingABreakInTheConversionEqualEverySample)
{
    CacheIni ini;
    Recording r;
    r.channels = 16;
    r.lines = 400000; // two levels
    std::mt19937 rng(5);
    r.raw.resize(size_t(r.lines * r.channels));
    for (int64_t i = 0; i < r.lines; ++i) {
        // -200 up to 1500 over the first half, back down over the second.
        const int64_t half = r.lines / 2;
        const int32_t slope = int32_t(-200 + 1700 * (i < half ? i : r.lines - 1 - i) / half);
        for (int ch = 1; ch <= r.channels; ++ch) {
            const int32_t noise = int32_t(rng() % 7) - 3;
            // Channels 1 and 4 stop a little past their break, within what
            // the cache may look at ahead of the samples.
            const int32_t top = ch == 1 ? 1100 : ch == 4 ? 820 : ch == 5 ? 250 : 1500;
            r.raw[size_t(i * r.channels + ch - 1)] = std::min(slope, top) + noise;
        }
    }
    ConvertingDevice dev;
    dev.convert = [](int ch, int32_t raw, int* status) -> double {
        switch (ch) {
        case 1: return raw <= 1000 ? raw * 0.5 : (2000 - raw) * 0.5; // folds back above 1000
        case 2:                                                      // a flagged stretch, valid again above it
            if (raw >= 700 && raw <= 720)
                *status = 5;
            return raw * 0.5;
        case 3: return raw >= 600 && raw <= 650 ? kNaN : raw * 2.0; // no numbers in a stretch
        case 4: return std::min(raw, 800) * 1.0;                    // flat from 800 on
        case 5: return raw <= 300 ? raw * 1.0 : 600.0 - raw;        // folds beyond what the samples reach
        default: return raw * 0.25 - 1.0;
        }
    };
    Record(dev, ini.queue, r, 1);
    CDeviceData* reader = dev.CreateDeviceData();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Read(0, 1), 1);
    ASSERT_EQ(reader->GetBlockLevels(), 2);
    std::fill(dev.conversions.begin(), dev.conversions.end(), 0);
    double hi = 0, lo = 0;
    ASSERT_EQ(reader->GetMaxMinValue(5, 0, long(r.lines), hi, lo, nullptr, nullptr, 0), 0);
    EXPECT_LE(dev.conversions[5], 20000);
    const auto ranges = Ranges(r.lines, 20, rng);
    for (int ch = 1; ch <= 6; ++ch)
        ExpectEverySample({reader}, dev, r, ch, ranges);
    ExpectEverySample({reader}, dev, r, 16, ranges);
    dev.DeleteDeviceData(reader);
    dev.SetOpenModeForTest(1);
}

// Lines of sixteen or thirty-two rising channels: the cache writes a whole
// block's records of all channels at once, and falls back to one channel at
// a time for a block where a sample lies outside its channel's valid raw
// values (a flagged sample); ties everywhere on the narrow channels.
TEST(BlockCache, ManyRisingChannelsKeptTogetherEqualEverySample)
{
    CacheIni ini;
    std::mt19937 rng(16);
    for (const auto& [channels, lines] : {std::pair<int, int64_t>{16, 420000}, {32, 260000}}) {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        Recording r;
        r.channels = channels;
        r.lines = lines; // two levels
        std::uniform_int_distribution<int> wide(-32768, 32767);
        std::uniform_int_distribution<int> narrow(-3, 3);
        r.raw.resize(size_t(r.lines * r.channels));
        for (int64_t i = 0; i < r.lines; ++i)
            for (int ch = 1; ch <= r.channels; ++ch) {
                int32_t v = ch % 5 == 2 ? narrow(rng) : wide(rng);
                if (ch == 7 && rng() % 3000 == 0)
                    v = -32768; // flagged: a status, no extreme
                r.raw[size_t(i * r.channels + ch - 1)] = v;
            }
        ConvertingDevice dev;
        dev.convert = [](int ch, int32_t raw, int* status) -> double {
            if (ch == 7 && raw == -32768)
                *status = 3;
            return ch % 3 == 0 ? raw * 0.25 - 1.0 : raw * 10.0 / 32768.0;
        };
        Record(dev, ini.queue, r, 1);
        CDeviceData* reader = dev.CreateDeviceData();
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(reader->Read(0, 1), 1);
        ASSERT_EQ(reader->GetBlockLevels(), 2);
        const auto ranges = Ranges(r.lines, 20, rng);
        for (const int ch : {1, 2, 7, 15, 16, channels - 1, channels})
            ExpectEverySample({reader}, dev, r, ch, ranges);
        dev.DeleteDeviceData(reader);
        dev.SetOpenModeForTest(1);
    }
}

TEST(BlockCache, PairsAndByteSamples)
{
    CacheIni ini;
    std::mt19937 rng(5);
    for (const bool pairs : {true, false}) {
        SCOPED_TRACE(pairs ? "pairs" : "bytes");
        Recording r;
        r.channels = 3;
        r.lines = 250000;
        r.pairs = pairs;
        r.width = pairs ? 2 : 1;
        const int per = pairs ? 2 : 1;
        r.raw.resize(size_t(r.lines * r.channels * per));
        for (int64_t i = 0; i < r.lines; ++i)
            for (int ch = 1; ch <= r.channels; ++ch) {
                const int32_t a = pairs ? int32_t(rng() % 60000) - 30000 : int32_t(rng() % 256);
                const int32_t b = pairs ? a - int32_t(rng() % 100) : 0;
                r.raw[size_t((i * r.channels + ch - 1) * per)] = a;
                if (pairs)
                    r.raw[size_t((i * r.channels + ch - 1) * per + 1)] = b; // the low, before conversion
            }
        ConvertingDevice dev;
        dev.convert = [](int ch, int32_t raw, int* status) -> double {
            if (ch == 3 && raw == 255)
                *status = 2;
            return ch == 2 ? 7.0 - raw * 0.25 : raw * 0.25;
        };
        Record(dev, ini.queue, r, pairs ? 1 : 0);
        CDeviceData* reader = dev.CreateDeviceData();
        ASSERT_EQ(reader->Read(0, 1), 1);
        ASSERT_GE(reader->GetBlockLevels(), 1);
        const auto ranges = Ranges(r.lines, 24, rng);
        for (int ch = 1; ch <= r.channels; ++ch)
            ExpectEverySample({reader}, dev, r, ch, ranges);
        dev.DeleteDeviceData(reader);
        dev.SetOpenModeForTest(1);
    }
}

TEST(BlockCache, DeviceReadingItsLinesItsOwnWayIsReadByValue)
{
    CacheIni ini;
    Recording r;
    r.channels = 2;
    r.lines = 300000;
    std::mt19937 rng(3);
    r.raw.resize(size_t(r.lines * r.channels));
    for (auto& v : r.raw)
        v = int32_t(rng() % 65536) - 32768;
    SwappingDevice dev;
    dev.convert = [](int, int32_t raw, int*) { return raw * 0.5; };
    Record(dev, ini.queue, r, 1);
    CDeviceData* reader = dev.CreateDeviceData();
    ASSERT_EQ(reader->Read(0, 1), 1);
    const auto ranges = Ranges(r.lines, 14, rng);
    ExpectEverySample({reader}, dev, r, 1, ranges);
    dev.DeleteDeviceData(reader);
    dev.SetOpenModeForTest(1);
}

// As a display asks: block after block of a range, every channel of a block
// in turn, so that the channels after the first are served by the lines the
// reader keeps (and reads ahead), up to the last line of the recording.
TEST(BlockCache, ChannelsAskingForTheSameBlocksInTurn)
{
    CacheIni ini;
    Recording r;
    r.channels = 3;
    r.lines = 180001;
    std::mt19937 rng(11);
    r.raw.resize(size_t(r.lines * r.channels));
    for (size_t i = 0; i < r.raw.size(); ++i)
        r.raw[i] = i % 3 == 2 ? int32_t(rng() % 41) - 20 : int32_t(rng() % 65536) - 32768; // ties in channel 3
    ConvertingDevice dev;
    dev.convert = [](int ch, int32_t raw, int* status) -> double {
        if (ch == 2 && raw == 12345)
            *status = 3; // an invalid sample now and then
        return ch == 2 ? 1.0 - raw * 0.5 : raw * 0.25;
    };
    Record(dev, ini.queue, r, 1);
    CDeviceData* reader = dev.CreateDeviceData();
    ASSERT_EQ(reader->Read(0, 1), 1);
    // Blocks of several lengths, not aligned to the cache's blocks; the last
    // sheet ends at the recording's end.
    struct Sheet {
        int64_t first, blocks, length;
    };
    for (const Sheet& s : {Sheet{1234, 64, 777}, Sheet{50, 40, 3001}, Sheet{r.lines - 64 * 501, 64, 501}}) {
        for (int64_t b = 0; b < s.blocks; ++b) {
            const int64_t position = s.first + b * s.length;
            for (int ch = 1; ch <= r.channels; ++ch) {
                SCOPED_TRACE(testing::Message() << "ch " << ch << " @" << position << "+" << s.length);
                const Expected want = EverySample(dev, r, ch, position, s.length);
                double maximum = -1, minimum = -1;
                int64_t maxPos = -2, minPos = -2;
                ASSERT_EQ(reader->GetMaxMinValue(ch, position, long(s.length), maximum, minimum, &maxPos, &minPos, 0),
                          want.status);
                ASSERT_TRUE(want.any);
                ASSERT_EQ(maximum, want.maximum);
                ASSERT_EQ(maxPos, want.maxPosition);
                ASSERT_EQ(minimum, want.minimum);
                ASSERT_EQ(minPos, want.minPosition);
            }
        }
    }
    dev.DeleteDeviceData(reader);
    dev.SetOpenModeForTest(1);
}

namespace {

// GetMaxMinValue's answer from one channel of GetMaxMinValues.
int AnswerOf(const CHANNEL_EXTREMES& c)
{
    return c.error != 0 ? c.error : c.anyLine ? c.status : c.status != 0 ? c.status : CDeviceData::kNoData;
}

// Every channel of a range asked at once (in a shuffled order, with a channel
// the device lacks) equals each channel's every-sample answer.
void ExpectEveryChannelAtOnce(CDeviceData& reader, CDevice& dev, const Recording& r, int64_t position, int64_t count,
                              std::mt19937& rng)
{
    SCOPED_TRACE(testing::Message() << "@" << position << "+" << count);
    std::vector<CHANNEL_EXTREMES> asked;
    for (int ch = 1; ch <= r.channels + 1; ++ch) {
        CHANNEL_EXTREMES c;
        c.channel = ch;
        asked.push_back(c);
    }
    std::shuffle(asked.begin(), asked.end(), rng);
    ASSERT_EQ(reader.GetMaxMinValues(asked.data(), int(asked.size()), position, count, 0), 0);
    for (const CHANNEL_EXTREMES& c : asked) {
        SCOPED_TRACE(testing::Message() << "ch " << c.channel);
        if (c.channel > r.channels) {
            EXPECT_NE(AnswerOf(c), 0);
            continue;
        }
        const Expected want = EverySample(dev, r, c.channel, position, count);
        ASSERT_EQ(AnswerOf(c), want.status);
        if (!want.any) {
            EXPECT_TRUE(std::isnan(c.maximum));
            continue;
        }
        ASSERT_EQ(c.maximum, want.maximum);
        ASSERT_EQ(c.maxPosition, want.maxPosition);
        ASSERT_EQ(c.minimum, want.minimum);
        ASSERT_EQ(c.minPosition, want.minPosition);
    }
}

} // namespace

// A display's sheets ask for all channels of a block at once, block after
// block (the reader then reads ahead within its blocks); any range may be
// asked the same way.
TEST(BlockCache, AllChannelsOfARangeAtOnce)
{
    CacheIni ini;
    std::mt19937 rng(21);
    for (const bool pairs : {false, true}) {
        SCOPED_TRACE(pairs ? "pairs" : "singles");
        Recording r;
        r.channels = 5;
        r.lines = 400003;
        r.pairs = pairs;
        const int per = pairs ? 2 : 1;
        r.raw.resize(size_t(r.lines * r.channels * per));
        for (size_t i = 0; i < r.raw.size(); ++i)
            r.raw[i] = i % 5 == 4 ? int32_t(rng() % 21) - 10 : int32_t(rng() % 65536) - 32768;
        ConvertingDevice dev;
        dev.convert = [](int ch, int32_t raw, int* status) -> double {
            if (ch == 2 && raw % 5000 == 17)
                *status = 4; // invalid now and then
            if (ch == 3)
                return raw < -32000 ? kNaN : 3.0 - raw * 0.5; // falling, no number at the foot
            if (ch == 4)
                return (raw / 64.0) * (raw / 64.0); // neither rising nor falling: by value
            return raw * 0.25;
        };
        Record(dev, ini.queue, r, 1);
        CDeviceData* reader = dev.CreateDeviceData();
        ASSERT_EQ(reader->Read(0, 1), 1);
        ASSERT_GE(reader->GetBlockLevels(), 2);
        // Sheets: blocks of several lengths walked in order, the last up to
        // the recording's end.
        struct Sheet {
            int64_t first, blocks, length;
        };
        for (const Sheet& s : {Sheet{777, 300, 1}, Sheet{5, 120, 1221}, Sheet{99, 40, 9001},
                               Sheet{r.lines - 50 * 2003, 50, 2003}})
            for (int64_t b = 0; b < s.blocks; b += (s.length == 1 ? 7 : 1))
                ExpectEveryChannelAtOnce(*reader, dev, r, s.first + b * s.length, s.length, rng);
        for (const auto& [position, count] : Ranges(r.lines, 24, rng))
            ExpectEveryChannelAtOnce(*reader, dev, r, position, count, rng);
        // What one channel's query answers, asked alone.
        CHANNEL_EXTREMES one;
        one.channel = 2;
        ASSERT_EQ(reader->GetMaxMinValues(&one, 1, 1000, 50000, 0), 0);
        double maximum = 0, minimum = 0;
        int64_t maxPos = 0, minPos = 0;
        EXPECT_EQ(reader->GetMaxMinValue(2, 1000, 50000, maximum, minimum, &maxPos, &minPos, 0), AnswerOf(one));
        EXPECT_EQ(maximum, one.maximum);
        EXPECT_EQ(minPos, one.minPosition);
        // Past the end nothing; a bad range is refused for every channel.
        ASSERT_EQ(reader->GetMaxMinValues(&one, 1, r.lines, 10, 0), 0);
        EXPECT_EQ(AnswerOf(one), CDeviceData::kNoData);
        EXPECT_EQ(reader->GetMaxMinValues(&one, 1, -1, 10, 0), CDeviceData::kBadArgument);
        EXPECT_EQ(one.error, CDeviceData::kBadArgument);
        dev.DeleteDeviceData(reader);
        dev.SetOpenModeForTest(1);
    }
}

namespace {

// A run of values through GetValues equals every sample read through GetValue.
void ExpectValuesOfEverySample(CDeviceData& reader, CDevice& dev, const Recording& r, int ch, int second,
                               int64_t position, int count)
{
    SCOPED_TRACE(testing::Message() << "ch " << ch << "." << second << " @" << position << "+" << count);
    std::vector<double> values(size_t(count), -1.0);
    std::vector<int> status(size_t(count), -99);
    const int64_t available = std::max<int64_t>(0, std::min<int64_t>(count, r.lines - position));
    ASSERT_EQ(reader.GetValues(position, ch, values.data(), status.data(), count, second), int(available));
    // The same run read leaving its statuses unwritten where all are 0.
    std::vector<double> values2(size_t(count), -1.0);
    std::vector<int> status2(size_t(count), -99);
    bool written = false;
    ASSERT_EQ(reader.GetValuesIfStatus(position, ch, values2.data(), status2.data(), count, second, written),
              int(available));
    const std::vector<uint8_t> lines = r.Lines(position, int(available));
    const size_t lineBytes = available > 0 ? lines.size() / size_t(available) : 0;
    for (int64_t i = 0; i < available; ++i) {
        double want = 0.0;
        const int wantStatus =
            dev.GetValue(const_cast<uint8_t*>(lines.data() + size_t(i) * lineBytes), ch, want, second);
        ASSERT_EQ(status[size_t(i)], wantStatus) << i;
        ASSERT_EQ(status2[size_t(i)], written ? wantStatus : -99) << i;
        ASSERT_TRUE(written || wantStatus == 0) << i;
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(values[size_t(i)])) << i;
            ASSERT_TRUE(std::isnan(values2[size_t(i)])) << i;
        } else {
            ASSERT_EQ(values[size_t(i)], want) << i;
            ASSERT_EQ(values2[size_t(i)], want) << i;
        }
    }
}

} // namespace

// Long runs of values are decoded from the raw samples, each raw value
// converted once; what they give is what GetValue gives each sample, for
// statuses, values that are no number, pairs and byte samples, a device that
// reads its lines its own way, and a conversion changed under the reader.
TEST(BlockCache, RunsOfValuesAreThoseOfEverySample)
{
    CacheIni ini;
    std::mt19937 rng(77);
    for (const int kind : {0, 1, 2}) { // 16-bit, pairs of 16-bit, bytes
        SCOPED_TRACE(kind);
        Recording r;
        r.channels = 3;
        r.lines = 70000;
        r.pairs = kind == 1;
        r.width = kind == 2 ? 1 : 2;
        const int per = r.pairs ? 2 : 1;
        r.raw.resize(size_t(r.lines * r.channels * per));
        for (auto& v : r.raw)
            v = kind == 2 ? int32_t(rng() % 256) : int32_t(rng() % 65536) - 32768;
        double gain = 0.5;
        ConvertingDevice dev;
        dev.convert = [&gain](int ch, int32_t raw, int* status) -> double {
            if (ch == 2 && raw % 97 == 3)
                *status = raw % 2 == 0 ? 7 : -7; // flagged samples, either way
            if (ch == 3 && raw % 89 == 1)
                return kNaN;
            return ch == 2 ? 1.0 - raw * gain : raw * gain + ch;
        };
        Record(dev, ini.queue, r, kind == 2 ? 0 : 1);
        CDeviceData* reader = dev.CreateDeviceData();
        // Each channel read in bulk, run after run, before and after it is decoded.
        for (int round = 0; round < 6; ++round)
            for (int second = 0; second < per; ++second)
                for (int ch = 1; ch <= r.channels; ++ch)
                    for (const auto& [position, count] : std::vector<std::pair<int64_t, int>>{
                             {0, 5000}, {123, 300}, {r.lines - 1000, 4000}, {r.lines + 5, 300}, {40000, 16384}})
                        ExpectValuesOfEverySample(*reader, dev, r, ch, second, position, count);
        // Converted once per raw value, not per sample.
        std::fill(dev.conversions.begin(), dev.conversions.end(), 0);
        std::vector<double> values(16384);
        ASSERT_EQ(reader->GetValues(1000, 1, values.data(), nullptr, 16384, 0), 16384);
        EXPECT_LE(dev.conversions[1], 200);
        // A conversion changed under the reader: the values follow it.
        gain = 0.25;
        ExpectValuesOfEverySample(*reader, dev, r, 1, 0, 2000, 3000);
        reader->ClearBuffer(0);
        gain = 2.0;
        ExpectValuesOfEverySample(*reader, dev, r, 1, 0, 2000, 3000);
        dev.DeleteDeviceData(reader);
        dev.SetOpenModeForTest(1);
    }
    // Statuses first met in a later buffer of one run: those before it are
    // written as 0s too, whether the run is read with its statuses left
    // unwritten while all are 0 or not.
    {
        Recording r;
        r.channels = 16;
        r.lines = 100000;
        r.raw.resize(size_t(r.lines * r.channels));
        for (int64_t i = 0; i < r.lines; ++i)
            for (int ch = 1; ch <= r.channels; ++ch)
                r.raw[size_t(i * r.channels + ch - 1)] = int32_t(i < 80000 ? i % 50 : 1000 + i % 7);
        ConvertingDevice dev;
        dev.convert = [](int, int32_t raw, int* status) -> double {
            if (raw == 1003)
                *status = 5;
            return raw * 0.5;
        };
        Record(dev, ini.queue, r, 1);
        CDeviceData* reader = dev.CreateDeviceData();
        for (int round = 0; round < 3; ++round) {
            ExpectValuesOfEverySample(*reader, dev, r, 3, 0, 0, 90000);
            ExpectValuesOfEverySample(*reader, dev, r, 4, 0, 1000, 50000);
            reader->ClearBuffer(1);
        }
        dev.DeleteDeviceData(reader);
        dev.SetOpenModeForTest(1);
    }
    // Channel 1 of this device reads channel 2's samples.
    Recording r;
    r.channels = 2;
    r.lines = 20000;
    r.raw.resize(size_t(r.lines * r.channels));
    for (auto& v : r.raw)
        v = int32_t(rng() % 65536) - 32768;
    SwappingDevice dev;
    dev.convert = [](int, int32_t raw, int*) { return raw * 0.5; };
    Record(dev, ini.queue, r, 1);
    CDeviceData* reader = dev.CreateDeviceData();
    for (int round = 0; round < 10; ++round) {
        ExpectValuesOfEverySample(*reader, dev, r, 1, 0, 100, 10000);
        ExpectValuesOfEverySample(*reader, dev, r, 2, 0, 100, 10000);
    }
    dev.DeleteDeviceData(reader);
    dev.SetOpenModeForTest(1);
}
