// Recordings run by the device's worker while the caller's thread reads
// them: every line a reader sees is on disk and right, stop and limit end a
// recording with its header complete, and triggers shape what is kept.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <cstdint>
#include <vector>

#include "TempIni.h"
#include "framework/DeviceData.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeRecordDevice.h"

namespace {

constexpr int kDeadlineMs = 30000;

int16_t Sample(int ch, int64_t line) { return int16_t((line * 13 + ch * 101) % 32000); }

// Reads the common record alone. If the file can't be opened, the default header comes back, and
// the callers' comparisons then fail.
DEVICE_COMMON HeaderOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    DEVICE_COMMON head;
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    return head;
}

class RecordingWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string()); }

    void Open(FakeRecordDevice& dev, int index, int channels)
    {
        ASSERT_EQ(dev.Open(index, &m_queue, CDevice::kNoticeMessage), 1);
        dev.SetUpChannels(channels);
    }

    // Polls the count that the worker raises and returns false at the deadline, so a stuck
    // recording fails the test instead of hanging it.
    bool WaitForCount(FakeRecordDevice& dev, int64_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
        while (dev.GetSampleCount() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    TempIni m_ini;
    platform::QueueTarget m_queue;
};

} // namespace

TEST_F(RecordingWorkerTest, ReaderSeesEveryLineWhileItIsRecorded)
{
    FakeRecordDevice dev;
    Open(dev, 0, 4);
    constexpr int64_t kLines = 20000;
    dev.SetSource(kLines, 37, Sample);
    CDeviceData* reader = dev.CreateDeviceData();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(dev.MeasureStart("run.smf", 0), 1);

    // A fixed seed repeats the same random numbers in each run, though the lines they pick still
    // depend on how far the worker has got.
    std::mt19937 rng(7);
    int64_t checked = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // Asked before the count is read, so the last turn of the loop works with the final count
        // of a finished recording.
        done = dev.WaitRecordingDone(0);
        const int64_t n = dev.GetSampleCount();
        // With no lines yet, the remainder below would divide by zero.
        if (n < 1)
            continue;
        const int64_t pos = int64_t(rng() % uint64_t(n));
        const int ch = 1 + int(rng() % 4);
        double value = -1;
        // Position n - 1 may be picked, so a line has to be readable as soon as the count includes
        // it.
        ASSERT_EQ(reader->GetValue(pos, ch, value, 0), 0) << pos;
        ASSERT_EQ(value, Sample(ch, pos)) << pos << " of " << n;
        ++checked;
    }
    ASSERT_TRUE(done);
    EXPECT_GT(checked, 0);
    // The result is 0 when the source runs out or a stop is requested, and 1 when the line limit
    // ends the recording.
    EXPECT_EQ(dev.RecordingResult(), 0);
    EXPECT_EQ(dev.GetSampleCount(), kLines);
    EXPECT_EQ(dev.IsRecording(), 0);
    EXPECT_TRUE(m_queue.WaitFor(CDevice::kNoticeMessage, 8, kDeadlineMs));
    EXPECT_EQ(HeaderOf(dev.TmpRecFileName()).GetSampleCount(), kLines);

    std::vector<double> values(static_cast<size_t>(kLines));
    ASSERT_EQ(reader->GetValues(0, 3, values.data(), nullptr, int(kLines), 0), kLines);
    for (int64_t i = 0; i < kLines; ++i)
        ASSERT_EQ(values[size_t(i)], Sample(3, i)) << i;
}

TEST_F(RecordingWorkerTest, StopEndsARunningRecordingWithItsHeader)
{
    FakeRecordDevice dev;
    Open(dev, 1, 2);
    // This source can't run out within the test, so MeasureStop is what has to end the recording.
    dev.SetSource(INT64_MAX, 16, Sample);
    ASSERT_EQ(dev.MeasureStart("run.smf", 0), 1);
    ASSERT_TRUE(WaitForCount(dev, 1000));
    EXPECT_EQ(dev.IsRecording(), 1);
    ASSERT_EQ(dev.MeasureStop(), 1);
    ASSERT_TRUE(dev.WaitRecordingDone(kDeadlineMs));
    EXPECT_EQ(dev.RecordingResult(), 0);
    // Taken after the wait, when the worker adds no more lines. It may be above 1000, because
    // recording went on between the check and the stop.
    const int64_t n = dev.GetSampleCount();
    EXPECT_GE(n, 1000);
    EXPECT_EQ(HeaderOf(dev.TmpRecFileName()).GetSampleCount(), n);
    EXPECT_EQ(dev.IsModified(), 1);
}

TEST_F(RecordingWorkerTest, LimitEndsTheRecording)
{
    FakeRecordDevice dev;
    Open(dev, 2, 3);
    dev.SetSource(5000, 64, Sample);
    // The source has 5000 lines, so the limit of 1000 is reached first.
    ASSERT_EQ(dev.MeasureStart("run.smf", 1000), 1);
    ASSERT_TRUE(dev.WaitRecordingDone(kDeadlineMs));
    EXPECT_EQ(dev.RecordingResult(), 1);
    EXPECT_EQ(dev.GetSampleCount(), 1000);
    EXPECT_EQ(HeaderOf(dev.TmpRecFileName()).GetSampleCount(), 1000);
}

TEST_F(RecordingWorkerTest, RingKeepsTheNewestLines)
{
    FakeRecordDevice dev;
    Open(dev, 3, 2);
    dev.EnableRingRecord(1);
    dev.SetSource(250, 7, Sample);
    CDeviceData* reader = dev.CreateDeviceData();
    ASSERT_EQ(dev.MeasureStart("run.smf", 100), 1);
    ASSERT_TRUE(dev.WaitRecordingDone(kDeadlineMs));
    // For a ring the length of 100 sets how much is kept and doesn't end the recording, hence 0
    // and not 1.
    EXPECT_EQ(dev.RecordingResult(), 0);
    EXPECT_EQ(dev.GetSampleCount(), 250);
    EXPECT_EQ(dev.RingPosition(), 50);
    EXPECT_EQ(HeaderOf(dev.TmpRecFileName()).GetRingPosition(), 50);
    std::vector<double> values(100);
    ASSERT_EQ(reader->GetValues(150, 2, values.data(), nullptr, 100, 0), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(values[size_t(i)], Sample(2, 150 + i)) << i;
}

// Start on a rising level of channel 2 (a ramp), 50 lines of history, stop
// after 200 more lines: the history comes first, oldest first, and the
// trigger line is marked.
TEST_F(RecordingWorkerTest, TriggeredRecording)
{
    FakeRecordDevice dev;
    dev.SetIndex(4);
    Open(dev, 4, 4);
    // Channel 2 carries its own line number, so a recorded value tells which source line it came
    // from.
    auto source = [](int ch, int64_t line) { return ch == 2 ? int16_t(line) : Sample(ch, line); };
    dev.SetSource(1000, 1, source);
    tDevTriggerInf t;
    t.SetPreTriggerOn(1);
    t.SetPreTriggerLength(50);
    t.SetStartMode(tDevTriggerInf::kStartLevel);
    // Start and stop both name device 4, the index this device was opened with.
    t.SetStartDevice(4);
    t.SetStartChannel(2);
    t.SetStartRisingOn(1);
    t.SetStartRisingLevel(100.0);
    t.SetStopMode(tDevTriggerInf::kStopLineCount);
    t.SetStopDevice(4);
    t.SetStopLineCount(200);
    ASSERT_EQ(dev.SetTriggerInf(t), 0);
    ASSERT_EQ(dev.MeasureStart("run.smf", 0), 1);
    ASSERT_TRUE(dev.WaitRecordingDone(kDeadlineMs));
    EXPECT_EQ(dev.RecordingResult(), 0);
    EXPECT_TRUE(m_queue.WaitFor(CDevice::kNoticeMessage, 24, kDeadlineMs)); // start
    EXPECT_TRUE(m_queue.WaitFor(CDevice::kNoticeMessage, 22, kDeadlineMs)); // stop

    ASSERT_EQ(dev.GetSampleCount(), 50 + 201);
    EXPECT_EQ(dev.GetTriggerAddr(), 50);
    EXPECT_EQ(HeaderOf(dev.TmpRecFileName()).GetTriggerAddr(), 50);
    std::vector<int16_t> lines(size_t(251) * 4);
    ASSERT_EQ(dev.Read(0, 251, lines.data(), 0), 251);
    for (int k = 0; k < 251; ++k) {
        // Offset 1 is channel 2 and offset 3 is channel 4. Checking both shows that whole lines
        // were kept in order, not just the channel that triggers.
        EXPECT_EQ(lines[size_t(k) * 4 + 1], 50 + k) << k;
        EXPECT_EQ(lines[size_t(k) * 4 + 3], Sample(4, 50 + k)) << k;
    }
}
