// The temporary record file: its name, header, limits, ring recording,
// truncation, reopening, the line layout, and refusal of hostile headers.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempIni.h"
#include "framework/DeviceData.h"
#include "framework/FileEx.h"
#include "platform/core/File.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeRecordDevice.h"
#include "testing/fakes/FakeSettingDlg.h"

namespace {

int16_t Sample(int ch, int64_t line) { return int16_t((line * 7 + ch * 1000) % 30000); }

// Binary mode keeps the bytes as they are on disk. A file that can't be opened yields an empty
// vector, so callers check the size before they index into the result.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Devices are locals of the test bodies and hold a pointer to m_queue; they are destroyed before
// the fixture's members, so the queue outlives them.
class RecordingFileTest : public ::testing::Test {
protected:
    // Must run before a device opens, so that temporary recordings land in the test's own
    // directory.
    void SetUp() override { m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string()); }

    // Opened for measuring with `channels` enabled 16-bit channels and the
    // header of a recording written.
    void StartRecording(FakeRecordDevice& dev, int channels)
    {
        // A fatal assertion in a helper returns from the helper alone; the calling test carries on
        // after it.
        ASSERT_EQ(dev.Open(0, &m_queue, CDevice::kNoticeMessage), 1);
        // The channels come before the header, because the header holds one record per enabled
        // channel and so fixes where the lines start.
        dev.SetUpChannels(channels);
        dev.SetSource(0, 1, Sample);
        ASSERT_EQ(dev.SaveRecordHeader(nullptr, 0), 1);
    }

    // Writes lines [first, first + n) of the source.
    static int Write(FakeRecordDevice& dev, int64_t first, int n)
    {
        // Passes on the result of WriteRecordData: 0 when the lines were taken, 1 when the line
        // limit was reached, -1 on failure.
        std::vector<uint8_t> lines = dev.MakeLines(first, n);
        return dev.WriteRecordData(lines.data(), n);
    }

    std::string WritePath(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (m_ini.Dir() / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the path is returned. An existing file of that name is replaced, which lets
        // a loop reuse one name.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
        return path;
    }

    TempIni m_ini;
    platform::QueueTarget m_queue;
};

} // namespace

TEST_F(RecordingFileTest, TemporaryFileNames)
{
    const std::string name = CDevice::GetTmpRecFIleName(3);
    EXPECT_EQ(std::filesystem::path(name).parent_path(), m_ini.Dir());
    // rfind with start position 0 can match at the very beginning only, which makes it a prefix
    // test. The 3 between the underscores is the device index passed in.
    EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("$Korundex_Device_3_", 0), 0u);
    EXPECT_EQ(std::filesystem::path(name).extension(), ".tmp");
    EXPECT_EQ(CDevice::IsRecTmpFileName(name.c_str()), 1);

    struct Case {
        const char* path;
        int expected;
    };
    // Matching ignores case and accepts both kinds of path separator. The refused names differ
    // from a good one in a single respect, except for the last, which is too short to hold the
    // prefix.
    const Case cases[] = {
        {"/w/$KORUNDEX_DEVICE_3_20240101-101010.TMP", 1},
        {"C:\\work\\$Korundex_Device_12_20240101-101010.tmp", 1},
        {"$korundex_device__x.tmp", 1},                       // no number is accepted
        {"/w/$Korundex_Device_3_20240101-101010.tmp2", 0},    // extension ends otherwise
        {"/w/$Korundex_Device_3a_20240101-101010.tmp", 0},    // a letter in the number
        {"/w/Korundex_Device_3_20240101-101010.tmp", 0},      // prefix without '$'
        {"/w/$Korundex_Device_3_20240101-101010", 0},         // no extension
        {"/w/$Korundex_Dev.tmp", 0},                          // shorter than the prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDevice::IsRecTmpFileName(c.path), c.expected) << c.path;
    EXPECT_EQ(CDevice::IsRecTmpFileName(nullptr), 0);
}

TEST_F(RecordingFileTest, HeaderLinesAndResultOnDisk)
{
    FakeRecordDevice dev;
    ASSERT_EQ(dev.Open(0, &m_queue, CDevice::kNoticeMessage), 1);
    dev.SetUpChannels(3);
    dev.SetSource(0, 1, Sample);
    ASSERT_EQ(dev.SetSamplingRate(1000), 1);
    uint8_t setup[24];
    // The bytes run from 0xA0 to 0xB7, all different and none zero, so a shifted or unwritten
    // block can't pass the comparison further down.
    for (int i = 0; i < 24; ++i)
        setup[i] = uint8_t(0xA0 + i);
    ASSERT_EQ(dev.SaveRecordHeader(setup, 24), 1);
    EXPECT_EQ(dev.IsModified(), 1);
    // The common record takes 2336 bytes, the setup block 24, and three channel records 1130 each:
    // 2336 + 24 + 3390 = 5750.
    const int64_t dataStart = 2336 + 24 + 3 * 1130;
    EXPECT_EQ(dev.RecStartPos(), dataStart);
    ASSERT_EQ(Write(dev, 0, 10), 0);

    // The lines are in the file while the recording runs.
    std::vector<uint8_t> bytes = FileBytes(dev.TmpRecFileName());
    // A line is three channels of two bytes, so ten lines add 60 bytes to 5750. This has to be a
    // fatal check: the std::equal below has no end for its second range and would run past a
    // shorter file.
    ASSERT_EQ(int64_t(bytes.size()), dataStart + 10 * 6);
    const std::vector<uint8_t> lines = dev.MakeLines(0, 10);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), bytes.begin() + dataStart));

    // Saving the result rewrites the header at the front of the file, so the next write has to
    // find its way back to the end. If it didn't, the two lines would overwrite the header or
    // earlier lines.
    ASSERT_EQ(dev.SaveRecordResult(), 1);
    ASSERT_EQ(Write(dev, 10, 2), 0); // later lines follow the others
    bytes = FileBytes(dev.TmpRecFileName());
    ASSERT_EQ(int64_t(bytes.size()), dataStart + 12 * 6);
    DEVICE_COMMON head;
    std::memcpy(head.data(), bytes.data(), head.size());
    // The number in the tag counts from one, while the index counts from zero.
    EXPECT_EQ(head.GetTag(), "//PRIV-0001");
    EXPECT_EQ(head.GetIndex(), 0);
    EXPECT_EQ(head.GetChannelRecordPosition(), 2336 + 24);
    EXPECT_EQ(head.GetChannelRecordCount(), 3);
    EXPECT_EQ(head.GetDataPosition(), dataStart);
    EXPECT_EQ(head.GetSamplingPeriod(), 1000u);
    EXPECT_EQ(head.GetHeaderSamplingRate(), 1000u);
    // The header holds the count from the moment SaveRecordResult ran. The two lines written later
    // are in the file but not in this number.
    EXPECT_EQ(head.GetSampleCount(), 10);
    EXPECT_NE(head.GetRecEndTime().year, 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 2336, setup, 24), 0);
    for (int ch = 1; ch <= 3; ++ch) {
        AMP_INF inf;
        // Channels count from one, so channel 1 has its record right behind the setup block and
        // channel 3 starts 2260 bytes further on.
        std::memcpy(inf.data(), bytes.data() + 2336 + 24 + (ch - 1) * 1130, inf.size());
        EXPECT_EQ(inf.GetTag(), "//CHINF-0" + std::to_string(ch));
        // The stored length is 16 less than the 1130 bytes a channel record takes up.
        EXPECT_EQ(inf.GetLength(), 1114);
    }

    // Read back by a device of its own: header, channels, then the lines.
    FakeRecordDevice other;
    const platform::FileHandle h = platform::OpenFile(dev.TmpRecFileName(), platform::FileAccess::Read);
    ASSERT_NE(h, platform::kInvalidFile);
    ASSERT_EQ(other.LoadHeader(h, 5), 1);
    // LoadHeader leaves the handle at the first line, so a caller can go on reading data without a
    // seek. The handle stays the caller's to close.
    EXPECT_EQ(platform::FilePosition(h), dataStart);
    EXPECT_EQ(other.GetAmpNum(), 3);
    EXPECT_EQ(other.GetSamplingRate(), 1000u);
    // The index passed to LoadHeader replaces the one in the file, which was 0.
    EXPECT_EQ(other.GetDeviceCommonInf()->GetIndex(), 5);
    EXPECT_EQ(other.GetAmpType(2), 1);
    platform::CloseFile(h);
    // The path and the expected lines are taken while the device is still open, because both are
    // needed after Close.
    const std::string recording = dev.TmpRecFileName();
    const std::vector<uint8_t> all = dev.MakeLines(0, 12);
    dev.Close();
    EXPECT_TRUE(std::filesystem::exists(recording)); // modified: kept

    // A recording left behind opens for repair with all its lines.
    FakeRecordDevice repair;
    ASSERT_EQ(repair.Open(recording.c_str(), 0, &m_queue, CDevice::kNoticeMessage, nullptr), 1);
    // The header says 10 lines, yet 12 are found: the count for a repair comes from the bytes
    // behind the header, 72 / 6 = 12.
    EXPECT_EQ(repair.GetSampleCount(), 12);
    std::vector<int16_t> back(12 * 3);
    ASSERT_EQ(repair.Read(0, 12, back.data(), 0), 12);
    EXPECT_EQ(std::memcmp(back.data(), all.data(), all.size()), 0);
    repair.SetTmpRecFileName(""); // the repaired file is not the device's to delete
}

TEST_F(RecordingFileTest, LimitWithoutRing)
{
    FakeRecordDevice dev;
    StartRecording(dev, 2);
    dev.SetLineLimit(100);
    EXPECT_EQ(Write(dev, 0, 60), 0);
    EXPECT_EQ(Write(dev, 60, 60), 1); // 40 written, then the limit
    EXPECT_EQ(dev.GetSampleCount(), 100);
    EXPECT_EQ(Write(dev, 100, 5), 1);
    EXPECT_EQ(dev.GetSampleCount(), 100);
    EXPECT_EQ(std::filesystem::file_size(dev.TmpRecFileName()), uint64_t(dev.RecStartPos() + 100 * 4));

    // Truncation removes the header together with the lines, so the file is left with no bytes at
    // all.
    EXPECT_EQ(dev.TruncateRecFile(), 1);
    EXPECT_EQ(dev.GetSampleCount(), 0);
    EXPECT_EQ(std::filesystem::file_size(dev.TmpRecFileName()), 0u);
}

// A ring of 100 lines after 250 lines, whatever the pieces they came in.
TEST_F(RecordingFileTest, RingOfHundredAfterTwoHundredFifty)
{
    // Each split adds up to 250 and meets the ring's end differently: {250} is longer than the
    // ring, {100, 150} first fills it exactly, and in {99, 2, 149} the second piece puts one line
    // in the last slot and one in slot 0.
    const std::vector<std::vector<int>> pieces = {{250}, {100, 150}, {60, 60, 60, 70}, {99, 2, 149}, {1, 249}};
    for (const std::vector<int>& split : pieces) {
        SCOPED_TRACE(split.size());
        FakeRecordDevice dev;
        StartRecording(dev, 2);
        dev.EnableRingRecord(1);
        dev.SetLineLimit(100);
        int64_t at = 0;
        for (int n : split) {
            // With the ring on, passing the limit is no end of the recording, so the result stays
            // 0 where a plain recording would give 1.
            EXPECT_EQ(Write(dev, at, n), 0);
            at += n;
        }
        EXPECT_EQ(dev.GetSampleCount(), 250);
        EXPECT_EQ(dev.RingPosition(), 50);
        ASSERT_EQ(std::filesystem::file_size(dev.TmpRecFileName()), uint64_t(dev.RecStartPos() + 100 * 4));

        // Starting from -1 shows that the call really sets both outputs, since neither expected
        // value is -1.
        int64_t filePos = -1, rest = -1;
        EXPECT_EQ(dev.CalcRingReadCount(150, 100, filePos, rest), 50);
        EXPECT_EQ(filePos, 50);
        EXPECT_EQ(rest, 50);
        EXPECT_EQ(dev.CalcRingReadCount(0, 10, filePos, rest), 10); // lines before 150 are gone
        EXPECT_EQ(filePos, 50);
        EXPECT_EQ(rest, 0);
        EXPECT_EQ(dev.CalcRingReadCount(220, 100, filePos, rest), 30);
        EXPECT_EQ(filePos, 20);
        EXPECT_EQ(rest, 0);
        // A start at the end of the recording is valid and gives 0 lines, whereas a negative start
        // is an error.
        EXPECT_EQ(dev.CalcRingReadCount(250, 1, filePos, rest), 0);
        EXPECT_EQ(dev.CalcRingReadCount(-1, 1, filePos, rest), -1);

        std::vector<int16_t> back(100 * 2);
        // This range crosses the ring's end, so Read has to join slots 50 to 99 with slots 0 to 49
        // and hand the lines back oldest first.
        ASSERT_EQ(dev.Read(150, 100, back.data(), 0), 100);
        const std::vector<uint8_t> expected = dev.MakeLines(150, 100);
        EXPECT_EQ(std::memcmp(back.data(), expected.data(), expected.size()), 0);

        ASSERT_EQ(dev.SaveRecordResult(), 1);
        DEVICE_COMMON head;
        std::vector<uint8_t> bytes = FileBytes(dev.TmpRecFileName());
        std::memcpy(head.data(), bytes.data(), head.size());
        // Both numbers are needed to unroll the file later: the count is the total of 250, not the
        // 100 lines kept, and the position tells where the oldest one lies.
        EXPECT_EQ(head.GetRingPosition(), 50);
        EXPECT_EQ(head.GetSampleCount(), 250);
    }
}

TEST_F(RecordingFileTest, RingBeforeItWraps)
{
    FakeRecordDevice dev;
    StartRecording(dev, 2);
    dev.EnableRingRecord(1);
    dev.SetLineLimit(100);
    ASSERT_EQ(Write(dev, 0, 60), 0);
    int64_t filePos = -1, rest = -1;
    EXPECT_EQ(dev.CalcRingReadCount(10, 100, filePos, rest), 50);
    EXPECT_EQ(filePos, 10);
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(dev.RingPosition(), 0);
}

TEST_F(RecordingFileTest, MeasureStartRefusals)
{
    FakeRecordDevice closed;
    EXPECT_EQ(closed.MeasureStart("x.smf", 10), 0); // not measuring

    FakeRecordDevice dev;
    ASSERT_EQ(dev.Open(0, &m_queue, CDevice::kNoticeMessage), 1);
    dev.SetUpChannels(2);
    dev.EnableRingRecord(1);
    EXPECT_EQ(dev.MeasureStart("x.smf", 0), 0); // a ring needs a length
    // The ring goes off again so that the next refusal comes from the missing name and not from
    // the zero length.
    dev.EnableRingRecord(0);
    ASSERT_EQ(dev.SetRecordMode(2), 1);
    EXPECT_EQ(dev.MeasureStart(nullptr, 0), 0); // the instrument's recording needs a name
    EXPECT_FALSE(dev.WaitRecordingDone(100)); // no command went out
    // Modes 0 to 2 are accepted elsewhere in these tests; 3 is the first value past them.
    EXPECT_EQ(dev.SetRecordMode(3), 0);
}

TEST_F(RecordingFileTest, FailedWritesAreReported)
{
    FakeRecordDevice dev;
    StartRecording(dev, 2);
    ASSERT_EQ(Write(dev, 0, 5), 0);
    // A full disk.
    dev.ReplaceWriteFile(platform::OpenFile("/dev/full", platform::FileAccess::ReadWrite));
    // Without this check a failed open would turn the full-disk case into the no-file case below,
    // which has a different error code.
    ASSERT_NE(dev.WriteFileHandle(), platform::kInvalidFile);
    // A failed write leaves the count at 5, so readers aren't offered lines that didn't reach the
    // file.
    EXPECT_EQ(Write(dev, 5, 5), -1);
    EXPECT_EQ(dev.GetLastError(), 25);
    EXPECT_EQ(dev.GetSampleCount(), 5);
    // No file at all.
    dev.ReplaceWriteFile(platform::kInvalidFile);
    // Clears the 25 left by the full disk, so the 18 below must come from this write.
    dev.SetLastError(0);
    EXPECT_EQ(Write(dev, 5, 5), -1);
    EXPECT_EQ(dev.GetLastError(), 18);
    EXPECT_EQ(dev.SaveRecordResult(), 0);
    EXPECT_EQ(dev.GetLastError(), 19);
    EXPECT_EQ(dev.WriteRecordData(nullptr, 3), -1);
    // Zero lines count as success even with a null pointer and no file, so the length is looked at
    // before either of them.
    EXPECT_EQ(dev.WriteRecordData(nullptr, 0), 0);
}

// Headers whose counts and offsets do not fit the file are refused before
// anything is sized by them; the device keeps what it had.
TEST_F(RecordingFileTest, HostileHeadersAreRefused)
{
    // channelCount is what the header claims, records is how many channel records really follow. A
    // size other than 0 cuts or pads the result to that length.
    auto build = [](int32_t channelPos, int32_t channelCount, int records, size_t size) {
        DEVICE_COMMON c;
        c.SetTagForIndex(0);
        c.SetChannelRecordPosition(channelPos);
        c.SetChannelRecordCount(channelCount);
        c.SetSamplingPeriod(500);
        std::vector<uint8_t> bytes(c.data(), c.data() + c.size());
        for (int i = 0; i < records; ++i) {
            AMP_INF inf;
            inf.SetTagForChannel(i + 1);
            inf.SetLength(AMP_INF::kBodyLength);
            inf.SetAmpType(1);
            bytes.insert(bytes.end(), inf.data(), inf.data() + inf.size());
        }
        if (size)
            bytes.resize(size);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int expected;
    };
    // The sound file has 2336 + 2 * 1130 = 4596 bytes, and a claim of three channels would need
    // 5726. The offset of 1 << 30 comes with a count of 0, so the offset has to be refused on its
    // own and not through the size of the records.
    const Case cases[] = {
        {"sound", build(2336, 2, 2, 0), 1},
        {"channel count 2^31", build(2336, INT32_MIN, 2, 0), 0},
        {"channel count 2^31-1", build(2336, INT32_MAX, 2, 0), 0},
        {"more channels than records", build(2336, 3, 2, 0), 0},
        {"negative channel offset", build(-1, 2, 2, 0), 0},
        {"channel offset inside the common record", build(100, 2, 2, 0), 0},
        {"channel offset beyond the file", build(1 << 30, 0, 2, 0), 0},
        {"file shorter than the common record", build(2336, 0, 0, 1000), 0},
    };
    for (const Case& c : cases) {
        const std::string path = WritePath("hostile.bin", c.bytes);
        FakeRecordDevice dev;
        const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::Read);
        ASSERT_NE(h, platform::kInvalidFile);
        EXPECT_EQ(dev.LoadHeader(h, 0), c.expected) << c.what;
        // A refused header must leave no channels and an empty tag, which shows that the common
        // record was not taken over before the checks were done.
        EXPECT_EQ(dev.GetAmpNum(), c.expected ? 2 : 0) << c.what;
        if (!c.expected) {
            EXPECT_EQ(dev.GetDeviceCommonInf()->GetTag(), "") << c.what;
        }
        platform::CloseFile(h);
    }

    // A channel the library cannot make leaves its place empty.
    const std::string path = WritePath("refused.bin", build(2336, 2, 2, 0));
    FakeRecordDevice dev;
    // This matches the type that build puts in the channel records, so both channels are refused.
    // The load still succeeds with a count of 2, so callers have to ask IsAmpExist before they use
    // a channel.
    dev.refusedAmpType = 1;
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::Read);
    EXPECT_EQ(dev.LoadHeader(h, 0), 1);
    EXPECT_EQ(dev.GetAmpNum(), 2);
    EXPECT_EQ(dev.IsAmpExist(1), 0);
    platform::CloseFile(h);
}

// A device's sections inside a larger file: the data lie behind its
// "//DATA-" header, wherever the record says.
TEST_F(RecordingFileTest, ReopenOnSavedSections)
{
    FakeRecordDevice source;
    source.SetUpChannels(2);
    source.SetSource(0, 1, Sample);
    const std::vector<uint8_t> lines = source.MakeLines(0, 8);

    DEVICE_COMMON c = *source.GetDeviceCommonInf();
    c.SetRecordedChannels(2);
    c.SetDataType(1);
    const int32_t dataPos = 2336 + 2 * 1130;
    // The offset in the record counts from the start of the record, not of the file. The lambda
    // varies this claim alone; the header and the lines stay at the same place in the file, so the
    // bad cases differ in nothing else.
    auto file = [&](int32_t dataPosition) {
        DEVICE_COMMON rec = c;
        rec.SetDataPosition(dataPosition);
        std::vector<uint8_t> bytes(100, 0xEE); // whatever precedes the sections
        bytes.insert(bytes.end(), rec.data(), rec.data() + rec.size());
        bytes.resize(100 + size_t(dataPos), 0);
        // The rest of the array is zero-filled, and all 20 bytes go into the file.
        const char head[20] = "//DATA-0001";
        bytes.insert(bytes.end(), head, head + 20);
        bytes.insert(bytes.end(), lines.begin(), lines.end());
        return bytes;
    };
    const std::string good = WritePath("saved.smf", file(dataPos));
    const uintmax_t size = std::filesystem::file_size(good);

    FakeRecordDevice dev;
    ASSERT_EQ(dev.Open(0, &m_queue, CDevice::kNoticeMessage), 1); // measuring: must not empty the file
    dev.SetUpChannels(2);
    dev.SetSource(0, 1, Sample);
    ASSERT_EQ(dev.ReopenDataFile(good.c_str(), 100), 1);
    EXPECT_EQ(std::filesystem::file_size(good), size);
    // 100 bytes in front, 4596 up to the data header and 20 for the header itself put the first
    // line at 4716.
    EXPECT_EQ(dev.RecStartPos(), 100 + dataPos + 20);
    // A reopened file is for reading: the device holds no write handle that could change the saved
    // data.
    EXPECT_EQ(dev.WriteFileHandle(), platform::kInvalidFile);
    dev.SetSampleCount(8);
    std::vector<int16_t> back(8 * 2);
    ASSERT_EQ(dev.Read(0, 8, back.data(), 0), 8);
    EXPECT_EQ(std::memcmp(back.data(), lines.data(), lines.size()), 0);

    struct Case {
        const char* what;
        std::string path;
        int64_t position;
    };
    const Case bad[] = {
        {"negative position", good, -1},
        {"position beyond the file", good, int64_t(size)},
        {"negative data offset", WritePath("neg.smf", file(-5)), 100},
        {"data offset inside the record", WritePath("in.smf", file(12)), 100},
        {"data offset beyond the file", WritePath("far.smf", file(1 << 30)), 100},
        {"no such file", (m_ini.Dir() / "none.smf").string(), 0},
    };
    // The device still has the good file open when the first case runs. A failed reopen therefore
    // drops the earlier handle as well and does not fall back to it.
    for (const Case& b : bad) {
        EXPECT_EQ(dev.ReopenDataFile(b.path.c_str(), b.position), 0) << b.what;
        EXPECT_EQ(dev.ReadFileHandle(), platform::kInvalidFile) << b.what;
    }
}

TEST_F(RecordingFileTest, AdjustRecTimeFitsARange)
{
    FakeRecordDevice dev;
    ASSERT_EQ(dev.SetSamplingRate(1000), 1); // 1 ms a line
    DEVICE_COMMON& c = dev.Common();
    const DEVICE_TIME end{10, 20, 12, 5, 6, 2024, 500000};
    c.SetRecEndTime(end);
    c.SetTriggerAddr(300);
    // With -1 as the first line the end time is the fixed point and the start is worked out from
    // it. 1000 lines span 999 intervals of 1 ms, so 10.500 s becomes 9.501 s, and the trigger mark
    // is cleared.
    dev.AdjustRecTime(nullptr, -1, 1000);
    DEVICE_TIME start = c.GetRecStartTime();
    EXPECT_EQ((DEVICE_TIME{9, 20, 12, 5, 6, 2024, 501000}), start); // 999 ms earlier
    EXPECT_EQ(c.GetTriggerAddr(), -1);

    c.SetRecStartTime(DEVICE_TIME{0, 0, 10, 1, 1, 2024, 0});
    c.SetTriggerAddr(150);
    dev.SetSampleCount(10000);
    dev.AdjustRecTime(nullptr, 100, 200);
    EXPECT_EQ((DEVICE_TIME{0, 0, 10, 1, 1, 2024, 100000}), c.GetRecStartTime());
    EXPECT_EQ((DEVICE_TIME{0, 0, 10, 1, 1, 2024, 299000}), c.GetRecEndTime());
    EXPECT_EQ(c.GetTriggerAddr(), 50);
    c.SetTriggerAddr(10);
    dev.AdjustRecTime(nullptr, 100, 200);
    EXPECT_EQ(c.GetTriggerAddr(), -1);
}

TEST_F(RecordingFileTest, LoadDataCountsBytesBeyondTwoGigabytes)
{
    FakeRecordDevice dev;
    dev.SetUpChannels(16);
    dev.SetSampleCount(1000000000);
    const std::string path = WritePath("data.bin", std::vector<uint8_t>(64, 0));
    CFileEx file;
    ASSERT_EQ(file.Open(path.c_str(), CFileEx::modeRead), 1);
    ASSERT_EQ(file.Seek(40, 0), 40);
    // 16 channels of two bytes make 32 bytes a line, and 32 * 1000000000 doesn't fit in 32 bits.
    // The file has just 64 bytes, so the result comes from the line count and not from the data
    // present.
    EXPECT_EQ(dev.LoadData(&file, 0, 0), int64_t(32) * 1000000000);
    // The data start is the file's position at the time of the call, which the seek above set to
    // 40.
    EXPECT_EQ(dev.RecStartPos(), 40);
    EXPECT_EQ(dev.GetDataRecType(), 2);
    EXPECT_EQ(dev.LoadData(nullptr, 0, 0), -1);
}

// Channels 1, 3 and 4 of five enabled: their samples lie side by side in
// that order, two values each with data format 1.
TEST_F(RecordingFileTest, ValuesByDataTypeAndFormat)
{
    struct Case {
        int type;
        int width;
        int format;
    };
    const Case cases[] = {{0, 1, 0}, {1, 2, 0}, {2, 4, 0}, {3, 4, 0}, {4, 8, 0}, {1, 2, 1}, {4, 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.format);
        FakeRecordDevice dev;
        dev.SetUpChannels(5, c.type, c.format);
        dev.EnableChannel(2, 0);
        dev.EnableChannel(5, 0);
        const int perChannel = c.format == 1 ? 2 : 1;
        EXPECT_EQ(dev.GetLineBytes(), 3 * c.width * perChannel);
        std::vector<uint8_t> line(size_t(3 * c.width * perChannel), 0);
        // Slot values are 10, 11, 12 and so on, so a value read back names the slot it came from.
        for (int slot = 0; slot < 3 * perChannel; ++slot) {
            uint8_t* p = line.data() + slot * c.width;
            const int v = 10 + slot;
            switch (c.type) {
            case 0: p[0] = uint8_t(v); break;
            case 1: platform::PutI16LE(p, int16_t(v)); break;
            case 2: platform::PutI32LE(p, v); break;
            case 3: platform::PutF32LE(p, float(v)); break;
            default: platform::PutF64LE(p, double(v)); break;
            }
        }
        double value = 0;
        ASSERT_EQ(dev.GetValue(line.data(), 4, value, 0), 0);
        // Channel 4 is the third enabled channel. It starts at slot 2 in format 0 and at slot 4 in
        // format 1, giving 12 or 14.
        EXPECT_EQ(value, 10 + 2 * perChannel);
        ASSERT_EQ(dev.GetValue(line.data(), 4, value, 1), 0);
        // In format 1 this is the second value, 15. In format 0 there is one value per channel,
        // and asking for the second gives the first again.
        EXPECT_EQ(value, 10 + 2 * perChannel + (perChannel - 1));
        ASSERT_EQ(dev.GetValue(line.data(), 1, value, 0), 0);
        EXPECT_EQ(value, 10);
        // A disabled channel has its own code, -6, apart from the -1 for an unknown data type.
        EXPECT_EQ(dev.GetValue(line.data(), 2, value, 0), -6);
        uint16_t raw = 0;
        ASSERT_EQ(dev.GetValue(line.data(), 3, raw, 0), 0);
        if (c.type <= 2) { // integers: their low 16 bits
            EXPECT_EQ(raw, 10 + perChannel);
        }
    }
    // A data type no layout knows has no place for a sample.
    FakeRecordDevice dev;
    dev.SetUpChannels(2, 7, 0);
    uint8_t line[8] = {};
    double value = 0;
    uint16_t raw = 0;
    EXPECT_EQ(dev.GetValue(line, 2, value, 0), -1);
    EXPECT_EQ(dev.GetValue(line, 2, raw, 0), -1);
}

TEST_F(RecordingFileTest, ReadersBelongToTheDevice)
{
    // Made with new because Destroy ends the device's life; a local object would be destroyed a
    // second time at the end of the test.
    auto* dev = new FakeRecordDevice;
    dev->SetUpChannels(2);
    CDeviceData* a = dev->CreateDeviceData();
    CDeviceData* b = dev->CreateDeviceData();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetDevice(), dev);
    // The address belongs to no reader of this device, so it has to be turned away by comparing
    // pointers, before anything behind it is touched.
    int stranger = 0;
    dev->DeleteDeviceData(reinterpret_cast<CDeviceData*>(&stranger)); // ignored
    dev->DeleteDeviceData(a);
    dev->ClearDeviceDataBuffer(1);
    EXPECT_EQ(b->GetCachedFirst(), -1);
    dev->Destroy(); // takes b with it
}

TEST_F(RecordingFileTest, TimeAdjustOffsetRefreshesTheDeviceWindows)
{
    class WindowedDevice : public FakeRecordDevice {
    public:
        using CDevice::SetDevSetDlg;
    };
    class CountingDlg : public FakeDevSetDlg {
    public:
        int updates = 0;
        int UpdateDlgData(int save) override
        {
            // A call with save set would add 100, so the expected 1 proves a single refresh and no
            // save.
            updates += save == 0 ? 1 : 100;
            return 1;
        }
    };
    WindowedDevice dev;
    CountingDlg first, second, noWindow;
    noWindow.state.window = false;
    dev.SetDevSetDlg(0, &first);
    dev.SetDevSetDlg(1, &noWindow);
    dev.SetDevSetDlg(2, &second); // not a device window of the two start modes
    dev.SetOpenModeForTest(2);
    dev.SetTimeAdjustOffset(7);
    EXPECT_EQ(dev.GetTimeRevisionValue(), 7);
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(noWindow.updates, 0);
    EXPECT_EQ(second.updates, 0);
    // The dialogs are declared after the device and so are destroyed before it. Clearing the slots
    // keeps the device from holding pointers to dead dialogs while it shuts down.
    for (int i = 0; i < 3; ++i)
        dev.SetDevSetDlg(i, nullptr);
}

TEST_F(RecordingFileTest, MonitorTriggerAndStopStarters)
{
    FakeRecordDevice closed;
    EXPECT_EQ(closed.MonitorStart("m", 2048), 0);
    EXPECT_EQ(closed.UpdateData(), 0);
    EXPECT_EQ(closed.SendTrigger(), 0);
    EXPECT_EQ(closed.MeasureStop(), 0);

    FakeRecordDevice dev;
    ASSERT_EQ(dev.Open(6, &m_queue, CDevice::kNoticeMessage), 1);
    dev.SetUpChannels(2);
    EXPECT_EQ(dev.UpdateData(), 0); // not monitoring
    // The count, the ring flag and the trigger are set to values other than the defaults, so the
    // checks after MonitorStart show that it resets them.
    dev.SetSampleCount(5);
    dev.EnableRingRecord(1);
    tDevTriggerInf t;
    t.SetRepeatOn(1);
    ASSERT_EQ(dev.SetTriggerInf(t), 0);
    ASSERT_EQ(dev.MonitorStart(nullptr, 2048), 1);
    // A null name is allowed for monitoring and is stored as this path.
    EXPECT_EQ(dev.GetFileName(), ".\\");
    EXPECT_EQ(dev.GetSampleCount(), 0);
    EXPECT_EQ(dev.IsEnableRingRecord(), 0);
    EXPECT_EQ(dev.GetMonitorFlag(), 1);
    tDevTriggerInf kept;
    dev.GetTriggerInf(kept);
    EXPECT_EQ(kept, tDevTriggerInf{});
    EXPECT_NE(dev.GetRecStartTime().year, 0);
    EXPECT_EQ(dev.UpdateData(), 1);
    EXPECT_EQ(dev.MonitorStop(), 1);
    EXPECT_EQ(dev.GetMonitorFlag(), 0);

    // The user's trigger: a flag for the instrument's own recording, a
    // command for the PC's, nothing otherwise.
    ASSERT_EQ(dev.SetRecordMode(2), 1);
    EXPECT_EQ(dev.SendTrigger(), 1);
    EXPECT_EQ(dev.GetManualTriggerFlag(), 1);
    ASSERT_EQ(dev.SetRecordMode(1), 1);
    EXPECT_EQ(dev.SendTrigger(), 1);
    ASSERT_EQ(dev.SetRecordMode(0), 1);
    EXPECT_EQ(dev.SendTrigger(), 0);
    // Stopping succeeds on an open device even though this test started no measurement; the closed
    // device above returned 0.
    EXPECT_EQ(dev.MeasureStop(), 1);
}
