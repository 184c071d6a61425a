/*
 * Checks the reader that fetches single samples, runs of samples and extremes from a recording.
 * The devices are held in memory and compute a sample from its channel and index, so the expected
 * numbers can be worked out by hand. A test first creates its temporary ini, then a device, then a
 * reader holding the device's address, so the reader is destroyed before the device it points to.
 * Success is 0 from GetValue and GetMaxMinValue, while Read and GetValues answer how many samples
 * they delivered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "TempIni.h"
#include "framework/DeviceData.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace {

// Many equal values, so that ties between extremes are common.
double Stepped(int ch, int64_t i) { return std::floor(std::sin(double(i) * 0.0007 * ch) * 20.0); }

// Zero already means success or an empty count, so a reader without a device needs an answer of
// its own. Attaching null is refused as a bad argument.
TEST(DeviceData, UnattachedReaderAnswersNoDevice)
{
    TempIni ini;
    CDeviceData reader;
    double v = 0.0, hi = 0.0, lo = 0.0;
    EXPECT_EQ(reader.Read(0, 1), CDeviceData::kNoDevice);
    EXPECT_EQ(reader.GetValue(0, 1, v, 0), CDeviceData::kNoDevice);
    EXPECT_EQ(reader.GetMaxMinValue(1, 0, 10, hi, lo, nullptr, nullptr, 0), CDeviceData::kNoDevice);
    EXPECT_EQ(reader.ClearBuffer(0), CDeviceData::kNoDevice);
    EXPECT_EQ(reader.GetDataType(1), CDeviceData::kNoDevice);
    EXPECT_EQ(reader.Attach(nullptr), CDeviceData::kBadArgument);
}

TEST(DeviceData, ReadsValuesAndAnswersFaults)
{
    TempIni ini;
    // A sample carries its channel in the thousands and its index below, so a mixed-up channel or
    // position shows in the value: channel 2, index 17 gives 2017.
    FakeMemoryDevice device(3, 1000, [](int ch, int64_t i) { return ch * 1000.0 + double(i); });
    CDeviceData reader(&device);
    EXPECT_EQ(reader.Read(1000, 5), 0); // at the sample count
    EXPECT_EQ(reader.Read(-1, 5), CDeviceData::kBadArgument);
    // 50 samples are asked for from 990 on, but only 990 to 999 exist.
    EXPECT_EQ(reader.Read(990, 50), 10);

    double v = 0.0;
    EXPECT_EQ(reader.GetValue(17, 2, v, 0), 0);
    EXPECT_EQ(v, 2017.0);
    EXPECT_EQ(reader.GetValue(1000, 2, v, 0), CDeviceData::kNoData);
    device.SetEnabled(3, false);
    EXPECT_EQ(reader.GetValue(5, 3, v, 0), CDeviceData::kChannelDisabled);

    double values[20] = {};
    int status[20] = {};
    EXPECT_EQ(reader.GetValues(990, 1, values, status, 20, 0), 10); // cut at the end of the recording
    EXPECT_EQ(values[9], 1999.0);
    EXPECT_EQ(reader.GetValues(0, 1, static_cast<double*>(nullptr), status, 5, 0), CDeviceData::kBadArgument);

    device.FailReadAt(500);
    // Samples near 500 may still be buffered by the calls above. Clearing makes the next read go
    // to the device and meet the fault.
    reader.ClearBuffer(1);
    EXPECT_EQ(reader.GetValue(500, 1, v, 0), CDeviceData::kReadFailed);
    // Only the unreadable sample fails, not those read with it: alone or in a run.
    reader.ClearBuffer(1);
    EXPECT_EQ(reader.GetValue(495, 1, v, 0), 0);
    EXPECT_EQ(v, 1495.0);
    EXPECT_EQ(reader.GetValue(501, 1, v, 0), 0);
    // This run covers 480 to 499 and stops just short of the bad sample; the next one starts just
    // behind it at 501.
    EXPECT_EQ(reader.GetValues(480, 1, values, status, 20, 0), 20);
    EXPECT_EQ(values[19], 1499.0);
    EXPECT_EQ(reader.GetValues(501, 1, values, status, 20, 0), 20);
    EXPECT_EQ(values[0], 1501.0);
}

TEST(DeviceData, WalkingForwardReadsTheDeviceOncePerBuffer)
{
    TempIni ini;
    FakeMemoryDevice device(2, 100000, [](int, int64_t i) { return double(i); });
    CDeviceData reader(&device);
    double v = 0.0;
    // 10000 samples at 4096 lines a read need three reads, so the limit of 10 below leaves room
    // but still catches a reader that asks the device for every sample.
    for (int64_t i = 0; i < 10000; ++i)
        ASSERT_EQ(reader.GetValue(i, 1, v, 0), 0);
    EXPECT_EQ(v, 9999.0);
    EXPECT_LE(device.ReadCalls(), 10); // 64 KB of 16-byte lines: 4096 lines a read
    const int64_t calls = device.ReadCalls();
    // A buffered line holds both channels, so changing the channel costs no further device read.
    EXPECT_EQ(reader.GetValue(9000, 2, v, 0), 0); // inside the buffer
    EXPECT_EQ(device.ReadCalls(), calls);
}

TEST(DeviceData, EqualExtremesReportTheFirstPosition)
{
    TempIni ini;
    // Both extremes occur twice. A scan that also replaced its extreme on equality would report 70
    // and 80 instead of 10 and 20.
    FakeMemoryDevice device(1, 100, [](int, int64_t i) { return (i == 10 || i == 70) ? 5.0 : (i == 20 || i == 80) ? -5.0 : 0.0; });
    CDeviceData reader(&device);
    double hi = 0.0, lo = 0.0;
    int64_t hiPos = -1, loPos = -1;
    ASSERT_EQ(reader.GetMaxMinValue(1, 0, 100, hi, lo, &hiPos, &loPos, 0), 0);
    EXPECT_EQ(hi, 5.0);
    EXPECT_EQ(hiPos, 10);
    EXPECT_EQ(lo, -5.0);
    EXPECT_EQ(loPos, 20);
}

TEST(DeviceData, NaNNeverBecomesAnExtreme)
{
    TempIni ini;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN stands first because a scan that seeds its extremes from the first sample would keep it:
    // comparisons with NaN are false. The samples after it run 1, 2, 3, 0, so the high is first
    // met at 3 and the low at 4.
    FakeMemoryDevice device(1, 10, [nan](int, int64_t i) { return i == 0 ? nan : double(i % 4); });
    CDeviceData reader(&device);
    double hi = 0.0, lo = 0.0;
    int64_t hiPos = -1, loPos = -1;
    ASSERT_EQ(reader.GetMaxMinValue(1, 0, 10, hi, lo, &hiPos, &loPos, 0), 0);
    EXPECT_EQ(hi, 3.0);
    EXPECT_EQ(hiPos, 3);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(loPos, 4);
}

TEST(DeviceData, SmallRecordingGetsNoBlockCache)
{
    TempIni ini;
    // Even in an analyse mode, 40959 samples are too few for blocks. The read comes before the
    // check so that a cache built on first access would show.
    FakeMemoryDevice device(1, 40959, Stepped);
    device.SetAnalyzeMode(2);
    CDeviceData reader(&device);
    reader.Read(0, 1);
    EXPECT_EQ(reader.GetBlockLevels(), 0);
}

TEST(DeviceData, BlockCacheAgreesWithAPlainScan)
{
    TempIni ini;
    const int64_t total = 600000;
    FakeMemoryDevice analysed(2, total, Stepped);
    analysed.SetAnalyzeMode(1);
    // Left in its default mode, this device gives the reference answers for the same samples.
    FakeMemoryDevice plainDevice(2, total, Stepped);
    CDeviceData blocks(&analysed);
    CDeviceData plain(&plainDevice);
    blocks.Read(0, 1);
    // Without block levels the comparison below would prove nothing about them.
    ASSERT_GE(blocks.GetBlockLevels(), 2);

    // The fixed seed makes a failing range come back on the next run.
    std::mt19937_64 random(7);
    for (int round = 0; round < 60; ++round) {
        const int64_t start = int64_t(random() % uint64_t(total - 1));
        // The count lies between 1 and the samples left, capped at 400000, so a range never passes
        // the end: a start of 599998 allows 1 or 2.
        const long count = long(1 + random() % uint64_t(std::min<int64_t>(total - start, 400000)));
        const int ch = 1 + int(random() % 2);
        double h1 = 0, l1 = 0, h2 = 0, l2 = 0;
        int64_t hp1 = -1, lp1 = -1, hp2 = -1, lp2 = -1;
        ASSERT_EQ(blocks.GetMaxMinValue(ch, start, count, h1, l1, &hp1, &lp1, 0), 0);
        ASSERT_EQ(plain.GetMaxMinValue(ch, start, count, h2, l2, &hp2, &lp2, 0), 0);
        EXPECT_EQ(h1, h2) << start << "+" << count;
        EXPECT_EQ(l1, l2) << start << "+" << count;
        EXPECT_EQ(hp1, hp2) << start << "+" << count;
        EXPECT_EQ(lp1, lp2) << start << "+" << count;
    }
}

// A range whose edge holds a sample the device reports as invalid: the block
// cache never answers as though the whole range had been read.
TEST(DeviceData, AnInvalidSampleAtTheEdgeOfTheBlocksIsReported)
{
    // Keeps the base result but turns a good negative value into status 1. The second
    // using-declaration keeps the other GetValue overloads visible, which the override would hide.
    struct FlaggingDevice : FakeMemoryDevice {
        using FakeMemoryDevice::FakeMemoryDevice;
        int GetValue(void* line, int ch, double& value, int second) override
        {
            const int r = FakeMemoryDevice::GetValue(line, ch, value, second);
            return r == 0 && value < 0 ? 1 : r; // an over-range code
        }
        using FakeMemoryDevice::GetValue;
    };
    TempIni ini;
    FlaggingDevice device(1, 50000, [](int, int64_t i) { return i == 31519 ? -1.0 : double(i % 1000); });
    device.SetAnalyzeMode(1);
    CDeviceData reader(&device);
    reader.Read(0, 1);
    ASSERT_GE(reader.GetBlockLevels(), 1);
    // Sample 31519 lies near the start of the first range, is the last sample of the second (31490
    // + 30 - 1) and is well inside the third.
    for (const auto& [start, count] : std::vector<std::pair<int64_t, long>>{{31513, 33}, {31490, 30}, {31000, 1000}}) {
        double high = 0, low = 0;
        EXPECT_NE(reader.GetMaxMinValue(1, start, count, high, low, nullptr, nullptr, 0), 0) << start;
    }
}

TEST(DeviceData, OneReaderServesSeveralThreads)
{
    TempIni ini;
    FakeMemoryDevice device(2, 200000, [](int ch, int64_t i) { return double(i) * ch; });
    CDeviceData reader(&device);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads share one reader but walk separate quarters, and odd threads read channel 2.
        // Each counts into its own element of wrong, so the counters need no lock; t is copied
        // because the loop goes on changing it.
        threads.emplace_back([&reader, &wrong, t] {
            for (int64_t i = t * 50000; i < (t + 1) * 50000; i += 7) {
                double v = 0.0;
                if (reader.GetValue(i, 1 + t % 2, v, 0) != 0 || v != double(i) * (1 + t % 2))
                    ++wrong[size_t(t)];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(DeviceData, BlockDivisorOutsideItsRangeIsReplaced)
{
    for (const char* bad : {"1", "11"}) {
        TempIni ini;
        ini.Write("SYSTEM", "BLOCK_DIV_PARAM", bad);
        {
            // The reader is gone before the ini is read back, so the replacement must have been
            // stored by then.
            CDeviceData reader;
            EXPECT_EQ(reader.GetBlockDivisor(), 4);
        }
        EXPECT_EQ(ini.Read("SYSTEM", "BLOCK_DIV_PARAM"), "4");
    }
    TempIni ini;
    ini.Write("SYSTEM", "BLOCK_DIV_PARAM", "7");
    CDeviceData reader;
    EXPECT_EQ(reader.GetBlockDivisor(), 7);
}

} // namespace
