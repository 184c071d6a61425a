// The record file: its bytes, its ring and its refusal of unsound files.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "TW8400/DataList.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/RecordStream.h"
#include "framework/FileEx.h"
#include "platform/core/Bytes.h"

namespace {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("kx-rec-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }

private:
    std::filesystem::path m_dir;
};

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

constexpr int kHeader = 3360;
constexpr int kBlock = 128;
constexpr int kRecord = 10240;

// A record file of `channels` channels (numbered 1..n) at a 10 ms scan.
struct Recording {
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 file{nullptr, &common, &ext};

    explicit Recording(int channels)
    {
        common.SetDataType(1);
        common.SetSamplingPeriod(10000);
        for (int ch = 1; ch <= channels; ++ch)
            file.AddChannel(ch);
    }
    // Creates the file at path (a ring of `ring` samples unless 0) and
    // writes its header; true when both succeeded.
    bool Start(const std::string& path, int64_t ring = 0)
    {
        if (file.Open(path.c_str(), 0) != 0)
            return false;
        if (ring > 0)
            file.EnableRingMode(ring);
        return file.WriteHeader() == 0;
    }
};

// A second object on a record file, as the user interface reads one.
struct Reading {
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 file{nullptr, &common, &ext};

    // Opens path with the record cache and reads the header; true when both succeeded.
    bool Open(const std::string& path) { return file.Open(path.c_str(), 1, 2) == 0 && file.ReadHeader(true) == 0; }
};

// Sample i: 10 ms apart from 12:00:00 of day 16000, channel c holds i + c.
void WriteSamples(CFileTW2200& file, int first, int count, int channels, int batch)
{
    std::vector<int16_t> values(size_t(count) * size_t(channels));
    std::vector<UNEVEN_DATA0> samples;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c)
            values[size_t(i) * size_t(channels) + size_t(c)] = int16_t(first + i + c);
        samples.push_back({4320000 + first + i, 16000, values.data() + size_t(i) * size_t(channels)});
    }
    for (int i = 0; i < count; i += batch)
        file.WriteData(samples.data() + i, std::min(batch, count - i));
}

TEST(FileTW2200, SamplesPerRecordFollowTheDataTypeAndNeverOverrunTheRecord)
{
    struct Case { int channels, dataType, expected; };
    const Case cases[] = {
        {300, 1, 16},   // 10,112 / 608
        {1, 1, 1011},   // 10,112 / 10
        {10, 2, 210},   // 10,112 / 48
        {300, 0, 16},   // the formula gives 32, which would not fit at 608 bytes a sample
        {0, 1, 0},
        {301, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileTW2200::CalcSamplesPerRecord(c.channels, c.dataType), c.expected)
            << c.channels << " channels, data type " << c.dataType;
}

TEST(FileTW2200, GoldenBytesOfHeaderChannelBlocksAndRecord)
{
    TempFolder dir;
    const std::string path = dir.Path("golden.tmp");
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    common.SetDeviceCode(401);
    common.SetDataType(1);
    common.SetSamplingPeriod(10000);
    {
        CFileTW2200 file(nullptr, &common, &ext);
        ASSERT_EQ(file.Open(path.c_str(), 0), 0);
        file.AddChannel(3);
        file.AddChannel(7);
        ASSERT_EQ(file.WriteHeader(), 0);
        const int16_t a[2] = {100, -200};
        const int16_t b[2] = {-32768, 32767};
        const UNEVEN_DATA0 samples[2] = {{360000, 15000, a}, {360050, 15000, b}};
        ASSERT_EQ(file.WriteData(samples, 2), 0);
        file.Close();
    }

    // The file as the named fields give it.
    std::vector<uint8_t> want(size_t(kHeader + 2 * kBlock + kRecord), 0);
    uint8_t* p = want.data();
    DEVICE_COMMON c;
    c.SetDeviceCode(401);
    c.SetDataType(1);
    c.SetSamplingPeriod(10000);
    c.SetRecordedChannels(2);
    c.SetSampleCount(2);
    std::memcpy(p, c.data(), 2336);
    platform::PutI32LE(p + 2336 + 0, 1);       // record count
    platform::PutI32LE(p + 2336 + 4, 360000);  // start time
    platform::PutI32LE(p + 2336 + 8, 15000);
    platform::PutI32LE(p + 2336 + 12, 360050); // end time
    platform::PutI32LE(p + 2336 + 16, 15000);
    platform::PutI32LE(p + kHeader, 3);
    platform::PutI32LE(p + kHeader + kBlock, 7);
    uint8_t* r = p + kHeader + 2 * kBlock;
    platform::PutI32LE(r + 0, 1);       // number
    platform::PutI32LE(r + 8, 360000);  // first sample
    platform::PutI32LE(r + 12, 15000);
    platform::PutI32LE(r + 16, 2);      // samples
    platform::PutI32LE(r + 20, 0);      // cache slot
    platform::PutI32LE(r + 24, 0);      // next
    platform::PutI32LE(r + 28, 842);    // 10,112 / (2 x 2 + 8)
    platform::PutI32LE(r + 32, 2);      // channels
    platform::PutI32LE(r + 64, 360000);
    platform::PutI32LE(r + 68, 15000);
    platform::PutI16LE(r + 72, 100);
    platform::PutI16LE(r + 74, -200);
    platform::PutI32LE(r + 76, 360050);
    platform::PutI32LE(r + 80, 15000);
    platform::PutI16LE(r + 84, -32768);
    platform::PutI16LE(r + 86, 32767);

    const std::vector<uint8_t> got = ReadAll(path);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "byte " << i;
}

// Sample i of a recording of `channels` channels, 10 ms apart from 12:00:00
// of day 16000; channel c holds i x 7 + c.
struct SampleSource {
    int channels;
    std::vector<int16_t> values;
    explicit SampleSource(int c) : channels(c), values(size_t(c)) {}
    UNEVEN_DATA0 operator()(int i)
    {
        for (int c = 0; c < channels; ++c)
            values[size_t(c)] = int16_t(i * 7 + c);
        return {4320000 + i, 16000, values.data()};
    }
};

enum class Append { OneByOne, Chunks, Batched, WholeRecords, TakenRecords };

// Records 1.. of count samples from source, built whole as a conversion
// builds them: the bytes of all, one after another.
std::vector<uint8_t> WholeRecords(SampleSource& source, int count, int32_t capacity)
{
    std::vector<uint8_t> bytes;
    for (int first = 0, r = 1; first < count; first += capacity, ++r) {
        CFileRecordTW2200 rec;
        rec.Renew(r, (r - 1) % CInstrumentModel::TW8400().recordCacheSlots, capacity, source.channels);
        const int n = std::min(capacity, count - first);
        for (int k = 0; k < n; ++k) {
            const UNEVEN_DATA0 s = source(first + k);
            if (k == 0)
                rec.SetTime({s.time, s.day});
            rec.PutSamples(k, &s, 1);
        }
        rec.SetCount(n);
        if (first + n < count)
            rec.SetNext(r + 1);
        bytes.insert(bytes.end(), rec.data(), rec.data() + CFileRecordTW2200::kSize);
    }
    return bytes;
}

// A record file written one way from the same samples; its bytes.
std::vector<uint8_t> RecordFileBytes(const std::string& path, int channels, int64_t ring, int count, Append how)
{
    Recording rec(channels);
    EXPECT_TRUE(rec.Start(path, ring));
    SampleSource source(channels);
    if (how == Append::Chunks) {
        // Every sample in chunks of 1,000, each through one write call.
        std::vector<int16_t> values(size_t(count) * size_t(channels));
        std::vector<UNEVEN_DATA0> samples;
        for (int i = 0; i < count; ++i) {
            UNEVEN_DATA0 s = source(i);
            std::copy_n(s.values, channels, values.begin() + long(i) * channels);
            s.values = values.data() + size_t(i) * size_t(channels);
            samples.push_back(s);
        }
        for (int i = 0; i < count; i += 1000)
            rec.file.WriteData(samples.data() + i, std::min(1000, count - i));
    } else if (how == Append::TakenRecords) {
        // Counted by the file three records at a time, their bytes written
        // by the caller, backwards, and the header at the end.
        rec.file.SetWriteThrough(false);
        const int32_t capacity = rec.file.GetSamplesPerRecord();
        const std::vector<uint8_t> records = WholeRecords(source, count, capacity);
        const int32_t n = int32_t(records.size() / kRecord);
        std::vector<std::pair<int64_t, int32_t>> places;
        for (int32_t r = 0; r < n; r += 3) {
            const int32_t k = std::min(3, n - r);
            const int64_t samples = std::min<int64_t>(int64_t(k) * capacity, count - int64_t(r) * capacity);
            const UNEVEN_DATA0 s = source(int(int64_t(r) * capacity + samples - 1));
            const int64_t pos = rec.file.TakeRecords(records.data() + size_t(r) * kRecord, k, samples, {s.time, s.day});
            EXPECT_GT(pos, 0);
            places.push_back({pos, r});
        }
        CFileEx& out = *rec.file.GetFileHandle();
        for (auto it = places.rbegin(); it != places.rend(); ++it) {
            const int64_t bytes = int64_t(std::min(3, n - it->second)) * kRecord;
            EXPECT_EQ(out.Seek(it->first, 0), it->first);
            EXPECT_EQ(out.Write(records.data() + size_t(it->second) * kRecord, bytes), bytes);
        }
        EXPECT_EQ(rec.file.WriteHeader(), 0);
    } else if (how == Append::WholeRecords) {
        // Seven records a write.
        const int32_t capacity = rec.file.GetSamplesPerRecord();
        const std::vector<uint8_t> records = WholeRecords(source, count, capacity);
        const int32_t n = int32_t(records.size() / kRecord);
        for (int32_t r = 0; r < n; r += 7) {
            const int32_t k = std::min(7, n - r);
            const int64_t samples = std::min<int64_t>(int64_t(k) * capacity, count - int64_t(r) * capacity);
            const int last = int(int64_t(r) * capacity + samples - 1);
            const UNEVEN_DATA0 s = source(last);
            EXPECT_EQ(rec.file.WriteRecords(records.data() + size_t(r) * kRecord, k, samples, {s.time, s.day}), 0);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const UNEVEN_DATA0 s = source(i);
            if (how == Append::OneByOne)
                rec.file.WriteData(&s, 1);
            else
                rec.file.AppendData(&s, 1);
        }
    }
    EXPECT_EQ(rec.file.FlushData(), 0);
    EXPECT_FALSE(rec.file.HasWriteError());
    rec.file.Close();
    return ReadAll(path);
}

TEST(FileTW2200, BatchedAndOneByOneAppendsWriteTheSameBytes)
{
    TempFolder dir;
    struct Case { const char* what; int channels; int64_t ring; int count; };
    const Case cases[] = {
        {"300 channels, 16 a record, partly filled last record", 300, 0, 16 * 40 + 5},
        {"300 channels in a ring of 100 records written 2.5 times", 300, 784, 250 * 16 + 3},
        {"150 channels, 32 a record, across the write cache wrap", 150, 0, 32 * 130 + 17},
        {"one channel, 1,011 a record", 1, 0, 2500},
        {"ten channels in a ring that has just wrapped", 10, 500, 3000},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> single =
            RecordFileBytes(dir.Path("single.tmp"), c.channels, c.ring, c.count, Append::OneByOne);
        const std::vector<uint8_t> chunks =
            RecordFileBytes(dir.Path("chunks.tmp"), c.channels, c.ring, c.count, Append::Chunks);
        const std::vector<uint8_t> batched =
            RecordFileBytes(dir.Path("batched.tmp"), c.channels, c.ring, c.count, Append::Batched);
        ASSERT_GT(single.size(), size_t(kHeader)) << c.what;
        EXPECT_TRUE(single == chunks) << c.what;
        EXPECT_TRUE(single == batched) << c.what;
        if (c.ring == 0) {
            const std::vector<uint8_t> whole =
                RecordFileBytes(dir.Path("whole.tmp"), c.channels, c.ring, c.count, Append::WholeRecords);
            EXPECT_TRUE(single == whole) << c.what;
            const std::vector<uint8_t> taken =
                RecordFileBytes(dir.Path("taken.tmp"), c.channels, c.ring, c.count, Append::TakenRecords);
            EXPECT_TRUE(single == taken) << c.what;
        }
    }
}

// Whole records follow only whole records, and samples only samples: a
// record of samples would not be told that one follows it, and a sample
// would begin the last whole record anew.
TEST(FileTW2200, WholeRecordsAndSamplesAreNotMixed)
{
    TempFolder dir;
    SampleSource source(2);
    const UNEVEN_DATA0 s = source(0);
    const DATE_TIME last{4320009, 16000};

    Recording samplesFirst(2);
    ASSERT_TRUE(samplesFirst.Start(dir.Path("a.tmp")));
    const std::vector<uint8_t> one = WholeRecords(source, 10, samplesFirst.file.GetSamplesPerRecord());
    samplesFirst.file.WriteData(&s, 1);
    EXPECT_EQ(samplesFirst.file.WriteRecords(one.data(), 1, 10, last), 1);
    EXPECT_EQ(samplesFirst.file.GetSamplePoint(), 1);

    Recording wholeFirst(2);
    ASSERT_TRUE(wholeFirst.Start(dir.Path("b.tmp")));
    EXPECT_EQ(wholeFirst.file.WriteRecords(one.data(), 1, 10, last), 0);
    EXPECT_EQ(wholeFirst.file.WriteData(&s, 1), 1);
    EXPECT_EQ(wholeFirst.file.AppendData(&s, 1), 1);
    // Record 1 again does not follow record 1.
    EXPECT_EQ(wholeFirst.file.WriteRecords(one.data(), 1, 10, last), 1);
    EXPECT_EQ(wholeFirst.file.GetSamplePoint(), 10);
    EXPECT_EQ(wholeFirst.file.GetRecordCount(), 1);

    // Nor do records go into a ring, whose records move on by themselves.
    Recording ring(2);
    ASSERT_TRUE(ring.Start(dir.Path("c.tmp"), 1000));
    EXPECT_EQ(ring.file.WriteRecords(one.data(), 1, 10, last), 1);

    // Records whose bytes the caller writes are taken by the same rules, and
    // only while the counts are not written through: those would name
    // records not yet on the disk.
    Recording taken(2);
    ASSERT_TRUE(taken.Start(dir.Path("d.tmp")));
    EXPECT_EQ(taken.file.TakeRecords(one.data(), 1, 10, last), -1);
    taken.file.SetWriteThrough(false);
    EXPECT_GT(taken.file.TakeRecords(one.data(), 1, 10, last), 0);
    EXPECT_EQ(taken.file.TakeRecords(one.data(), 1, 10, last), -1);
    EXPECT_EQ(taken.file.WriteData(&s, 1), 1);
    EXPECT_EQ(taken.file.GetSamplePoint(), 10);
    EXPECT_EQ(taken.file.GetRecordCount(), 1);
    ring.file.SetWriteThrough(false);
    EXPECT_EQ(ring.file.TakeRecords(one.data(), 1, 10, last), -1);
}

TEST(FileTW2200, RecordingStaysOnDiskBehindABoundedBatch)
{
    TempFolder dir;
    const std::string path = dir.Path("live.tmp");
    constexpr int kChannels = 300;
    Recording rec(kChannels);
    ASSERT_TRUE(rec.Start(path));
    SampleSource source(kChannels);
    int maxPending = 0;
    for (int i = 0; i < 200; ++i) {
        const UNEVEN_DATA0 s = source(i);
        rec.file.AppendData(&s, 1);
        maxPending = std::max(maxPending, rec.file.GetPendingCount());
        EXPECT_EQ(rec.file.GetSamplePoint() + rec.file.GetPendingCount(), i + 1);
        if (i % 25 != 24)
            continue;
        // A second object sees exactly the written samples, in order.
        Reading reader;
        ASSERT_TRUE(reader.Open(path)) << reader.file.GetErrorText();
        CDataList list;
        ASSERT_EQ(reader.file.ReadData(&list), rec.file.GetSamplePoint()) << i;
        UNEVEN_DATA0 last;
        ASSERT_TRUE(list.GetData(list.GetCount() - 1, last));
        EXPECT_EQ(last.time, 4320000 + list.GetCount() - 1);
        EXPECT_EQ(last.values[299], int16_t((list.GetCount() - 1) * 7 + 299));
    }
    // Samples 10 ms apart: a batch spans at most a tenth of a second.
    EXPECT_GT(maxPending, 1);
    EXPECT_LE(maxPending, CFileTW2200::kAppendBatchTicks);

    // Samples far apart are written one by one; a step back is written at once.
    const int16_t v[kChannels] = {};
    const UNEVEN_DATA0 late{4320000 + 1000, 16000, v}, early{4320000 + 500, 16000, v};
    rec.file.FlushData();
    rec.file.AppendData(&late, 1);
    rec.file.AppendData(&late, 1);
    EXPECT_EQ(rec.file.GetPendingCount(), 2);
    rec.file.AppendData(&early, 1);
    EXPECT_EQ(rec.file.GetPendingCount(), 0);

    // What is still batched reaches the file when it closes.
    const UNEVEN_DATA0 tail = source(5000);
    rec.file.AppendData(&tail, 1);
    ASSERT_EQ(rec.file.GetPendingCount(), 1);
    const int64_t written = rec.file.GetSamplePoint() + 1;
    rec.file.Close();
    Reading reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.file.GetSamplePoint(), written);
    EXPECT_EQ(reader.file.GetEndTime(), (DATE_TIME{4320000 + 5000, 16000}));
}

TEST(FileTW2200, BatchLimitsAndDroppedData)
{
    TempFolder dir;
    Recording rec(4);
    ASSERT_TRUE(rec.Start(dir.Path("limits.tmp")));
    rec.file.SetAppendBatch(8, 1000000);
    SampleSource source(4);
    for (int i = 0; i < 7; ++i) {
        const UNEVEN_DATA0 s = source(i);
        rec.file.AppendData(&s, 1);
    }
    EXPECT_EQ(rec.file.GetPendingCount(), 7);
    EXPECT_EQ(rec.file.GetSamplePoint(), 0);
    const UNEVEN_DATA0 eighth = source(7);
    rec.file.AppendData(&eighth, 1);
    EXPECT_EQ(rec.file.GetPendingCount(), 0);
    EXPECT_EQ(rec.file.GetSamplePoint(), 8);
    // Data the recording throws away is thrown away batched or not.
    rec.file.AppendData(&eighth, 1);
    rec.file.ClearData();
    EXPECT_EQ(rec.file.GetPendingCount(), 0);
    EXPECT_EQ(rec.file.GetSamplePoint(), 0);

    // Memory only: written at once.
    Recording memory(4);
    memory.file.AppendData(&eighth, 1);
    EXPECT_EQ(memory.file.GetPendingCount(), 0);
    EXPECT_EQ(memory.file.GetSamplePoint(), 1);
}

TEST(FileTW2200, FailedBatchWriteIsReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    Recording rec(2);
    ASSERT_EQ(rec.file.Open("/dev/full", 0), 0);
    SampleSource source(2);
    const UNEVEN_DATA0 s = source(0);
    rec.file.AppendData(&s, 1);
    EXPECT_EQ(rec.file.FlushData(), 1);
    EXPECT_TRUE(rec.file.HasWriteError());

    // A write the disk refuses for want of room says so.
    Recording full(2);
    ASSERT_EQ(full.file.Open("/dev/full", 0), 0);
    EXPECT_EQ(full.file.WriteHeader(), 1);
    EXPECT_TRUE(full.file.IsDiskFull()) << full.file.GetWriteErrorCode();
}

TEST(FileTW2200, RingRecordCountFollowsTheScanInterval)
{
    struct Case { uint32_t interval; int64_t n; int32_t records; };
    const Case cases[] = {
        {10000, 100, 14},    // 200 samples, 16 a record
        {2000000, 100, 27},  // 400 samples
        {10000, 784, 100},
    };
    for (const Case& c : cases) {
        Recording rec(300);
        rec.common.SetSamplingPeriod(c.interval);
        rec.file.EnableRingMode(c.n);
        EXPECT_EQ(rec.ext.GetRingRecordCount(), c.records) << c.interval << " us, " << c.n;
        EXPECT_EQ(rec.ext.GetRingSampleCount(), c.n);
        EXPECT_EQ(rec.ext.GetRingFlag(), 1);
    }
}

TEST(FileTW2200, RingOfHundredRecordsAfter250WrittenKeepsTheNewestInSlotOrder)
{
    TempFolder dir;
    const std::string path = dir.Path("ring.tmp");
    constexpr int kChannels = 300;
    Recording rec(kChannels);
    ASSERT_TRUE(rec.Start(path, 784));
    ASSERT_EQ(rec.ext.GetRingRecordCount(), 100);
    WriteSamples(rec.file, 0, 250 * 16, kChannels, 16);

    EXPECT_EQ(rec.file.GetRecordCount(), 250);
    EXPECT_EQ(rec.ext.GetRingOldestRecord(), 151);
    EXPECT_EQ(rec.ext.GetRingStartRecord(), 50);
    EXPECT_EQ(rec.common.GetSampleCount(), 100 * 16);
    EXPECT_EQ(std::filesystem::file_size(path), uint64_t(kHeader + kChannels * kBlock + 100 * kRecord));

    // The slot rule on the bytes: record r in slot (r - 1) modulo 100.
    const std::vector<uint8_t> bytes = ReadAll(path);
    for (int slot : {0, 49, 50, 99}) {
        const int32_t number = platform::GetI32LE(bytes.data() + kHeader + kChannels * kBlock + size_t(slot) * kRecord);
        EXPECT_EQ((number - 1) % 100, slot);
        EXPECT_GE(number, 151);
        EXPECT_LE(number, 250);
    }

    // A second object reads it back, oldest first.
    Reading back;
    ASSERT_TRUE(back.Open(path)) << back.file.GetErrorText();
    CFileTW2200& reader = back.file;
    CDataList list;
    ASSERT_EQ(reader.ReadData(&list), 1600);
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        UNEVEN_DATA0 s;
        ASSERT_TRUE(list.GetData(i, s));
        ASSERT_EQ(s.time, 4320000 + 2400 + i) << i;
        ASSERT_EQ(s.values[0], int16_t(2400 + i + 0));
        ASSERT_EQ(s.values[299], int16_t(2400 + i + 299));
    }
    EXPECT_EQ(reader.SearchData({4320000 + 2400 + 20, 16000}), 152);
    EXPECT_EQ(reader.SearchData({4320000, 16000}), 0); // overwritten long ago
}

TEST(FileTW2200, WriteCacheWrapsAtRecord129WithoutLosingTheFile)
{
    Recording rec(300); // memory only: records live in the write cache
    WriteSamples(rec.file, 0, 129 * 16, 300, 16);
    EXPECT_EQ(rec.file.GetRecordCount(), 129);
    CFileRecordTW2200 r;
    EXPECT_FALSE(rec.file.ReadRecord(1, &r)); // dropped by record 129
    ASSERT_TRUE(rec.file.ReadRecord(2, &r));
    EXPECT_EQ(r.GetNumber(), 2);
    ASSERT_TRUE(rec.file.ReadRecord(129, &r));
    EXPECT_EQ(r.GetNumber(), 129);
    EXPECT_EQ(r.GetSlot(), 0);
}

TEST(FileTW2200, DaysCompareAsFullNumbersAcrossThe16BitBoundary)
{
    Recording rec(1);
    const int16_t v[1] = {1};
    // Day 65,535 and day 65,536 differ only above 16 bits.
    const UNEVEN_DATA0 s[2] = {{100, 65535, v}, {100, 65536, v}};
    rec.file.WriteData(s, 1);
    rec.file.WriteData(s + 1, 1);
    EXPECT_EQ(rec.file.SearchData({50, 65536}), 1);
    CDataList list;
    EXPECT_EQ(rec.file.ReadData({0, 65536}, {200, 65536}, &list), 1);
}

TEST(FileTW2200, VirtualSampleCounts)
{
    Recording rec(1);
    const int16_t v[1] = {0};
    const UNEVEN_DATA0 one{1000, 200, v};
    rec.file.WriteData(&one, 1);
    EXPECT_EQ(rec.file.GetVirtualSampleCount(), 1); // start and end equal
    const UNEVEN_DATA0 later{1000 + 100, 200, v};   // one second later at 10 ms
    rec.file.WriteData(&later, 1);
    EXPECT_EQ(rec.file.GetVirtualSampleCount(), 101);
    EXPECT_EQ(rec.file.GetVirtualSampleCount({1000 + 50, 200}), 51);
    // Across midnight.
    const UNEVEN_DATA0 nextDay{0, 201, v};
    rec.file.WriteData(&nextDay, 1);
    EXPECT_EQ(rec.file.GetVirtualSampleCount(), (8640000 - 1000) + 1);
}

TEST(FileTW2200, UnsoundHeadersAreRefused)
{
    TempFolder dir;
    const std::string path = dir.Path("sound.tmp");
    {
        Recording rec(2);
        ASSERT_EQ(rec.file.Open(path.c_str(), 0), 0);
        ASSERT_EQ(rec.file.WriteHeader(), 0);
        WriteSamples(rec.file, 0, 2000, 2, 100); // three records
        rec.file.Close();
    }
    const std::vector<uint8_t> good = ReadAll(path);
    struct Case { const char* what; std::function<void(std::vector<uint8_t>&)> spoil; };
    const std::vector<Case> cases = {
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(3000); }},
        {"5,000 channels", [](std::vector<uint8_t>& b) { platform::PutI32LE(b.data() + 132, 5000); }},
        {"negative channels", [](std::vector<uint8_t>& b) { platform::PutI32LE(b.data() + 132, -1); }},
        {"a million records", [](std::vector<uint8_t>& b) { platform::PutI32LE(b.data() + 2336, 1000000); }},
        {"negative records", [](std::vector<uint8_t>& b) { platform::PutI32LE(b.data() + 2336, -4); }},
        {"channel blocks cut", [](std::vector<uint8_t>& b) { b.resize(kHeader + 100); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        WriteAll(path, bytes);
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        CFileTW2200 reader(nullptr, &common, &ext);
        ASSERT_EQ(reader.Open(path.c_str(), 1), 0);
        EXPECT_EQ(reader.ReadHeader(true), 1) << c.what;
        EXPECT_FALSE(reader.GetErrorText().empty()) << c.what;
    }
    // A record whose header disagrees with the file is not taken.
    std::vector<uint8_t> bytes = good;
    platform::PutI32LE(bytes.data() + kHeader + 2 * kBlock + 16, 99999); // sample count of record 1
    WriteAll(path, bytes);
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 reader(nullptr, &common, &ext);
    ASSERT_EQ(reader.Open(path.c_str(), 1), 0);
    ASSERT_EQ(reader.ReadHeader(true), 0);
    CFileRecordTW2200 r;
    EXPECT_FALSE(reader.ReadRecord(1, &r));
    EXPECT_TRUE(reader.ReadRecord(2, &r));
}

TEST(FileTW2200, CorruptedFilesReadWithoutHarm)
{
    TempFolder dir;
    const std::string path = dir.Path("spoiled.tmp");
    {
        Recording rec(3);
        ASSERT_EQ(rec.file.Open(path.c_str(), 0), 0);
        ASSERT_EQ(rec.file.WriteHeader(), 0);
        WriteSamples(rec.file, 0, 2000, 3, 100);
    }
    const std::vector<uint8_t> good = ReadAll(path);
    std::mt19937 rng(2105);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 3; ++k) {
            // Most spoil the header and the record heads, where the counts are.
            const size_t span = rng() % 2 ? size_t(kHeader + 3 * kBlock + 64) : bytes.size();
            bytes[rng() % span] = uint8_t(rng());
        }
        WriteAll(path, bytes);
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        CFileTW2200 reader(nullptr, &common, &ext);
        ASSERT_EQ(reader.Open(path.c_str(), 1, 2), 0);
        if (reader.ReadHeader(true) != 0)
            continue;
        CDataList list;
        EXPECT_LE(reader.ReadData(&list), 2000 + 1011) << round;
        reader.GetVirtualSampleCount();
        reader.SearchData({4320000 + 500, 16000});
    }
}

TEST(FileTW2200, OpenWithoutNameFailsAndWritesNothing)
{
    Recording rec(1);
    EXPECT_EQ(rec.file.Open("", 0), 1);
    EXPECT_EQ(rec.file.Open(nullptr, 1), 1);
    EXPECT_EQ(rec.file.WriteHeader(), 1);
}

TEST(FileTW2200, SectionInsideAnotherFileStartsAtItsPosition)
{
    TempFolder dir;
    const std::string path = dir.Path("section.smf");
    CFileEx out;
    ASSERT_TRUE(out.Open(path.c_str(), CFileEx::modeCreate | CFileEx::modeWrite));
    const char lead[20] = "leading bytes";
    out.Write(lead, 20);
    Recording rec(0);
    CFileTW2200 section(&out, &rec.common, &rec.ext);
    section.AddChannel(5);
    ASSERT_EQ(section.WriteHeader(), 0);
    WriteSamples(section, 0, 3, 1, 3);
    out.Close();
    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), size_t(20 + kHeader + kBlock + kRecord));
    EXPECT_EQ(platform::GetI32LE(bytes.data() + 20 + 148), 3);          // sample count
    EXPECT_EQ(platform::GetI32LE(bytes.data() + 20 + 2336), 1);         // record count
    EXPECT_EQ(platform::GetI32LE(bytes.data() + 20 + kHeader), 5);      // channel 5
    EXPECT_EQ(platform::GetI32LE(bytes.data() + 20 + kHeader + kBlock + 16), 3);
}

TEST(DataList, SampleAtATime)
{
    CDataList list(1);
    const int16_t v[3] = {10, 20, 30};
    list.Append({0, 5, v});
    list.Append({100, 5, v + 1});
    list.Append({250, 5, v + 2});
    struct Case { int32_t t; bool found; int16_t value; int32_t next; };
    const Case cases[] = {
        {0, true, 10, 100},
        {100, true, 20, 250},
        {150, true, 20, 250},   // between samples: the one before
        {250, true, 30, INT32_MAX},
        {251, false, 0, 0},     // after the end
        {-1, false, 0, 0},      // before the first sample
    };
    for (const Case& c : cases) {
        UNEVEN_DATA0 s;
        DATE_TIME next;
        int64_t pos = 0;
        EXPECT_EQ(list.GetData({c.t, 5}, s, next, pos), c.found) << c.t;
        if (c.found) {
            EXPECT_EQ(s.values[0], c.value) << c.t;
            EXPECT_EQ(next.time, c.next) << c.t;
        }
    }
    EXPECT_EQ(list.CheckData(1, {0, 5}, {250, 5}), 1);
    EXPECT_EQ(list.CheckData(2, {0, 5}, {250, 5}), 0);
    EXPECT_EQ(list.CheckData(1, {0, 5}, {251, 5}), 0);
}

// A span is read from the record that holds its start, not from the first
// record on, and gives the samples it covers, at every place of a long
// file, of one still growing and of one whose records run back in time (a
// clock set back), as reading every record from the first gives them.
TEST(FileTW2200, ASpanIsReadFromTheRecordThatHoldsItsStart)
{
    TempFolder dir;
    const std::string path = dir.Path("span.dat");
    constexpr int kChannels = 300; // 16 samples a record
    constexpr int kCount = 5000;
    constexpr int32_t t0 = 4320000;
    Recording rec(kChannels);
    ASSERT_TRUE(rec.Start(path));
    ASSERT_EQ(rec.file.GetSamplesPerRecord(), 16);
    WriteSamples(rec.file, 0, kCount / 2, kChannels, 100);
    ASSERT_EQ(rec.file.FlushData(), 0);
    // A reader of the running recording, as the device keeps one: it shares
    // the writer's header.
    CFileTW2200 live(nullptr, &rec.common, &rec.ext);
    for (int ch = 1; ch <= kChannels; ++ch)
        live.AddChannel(ch);
    ASSERT_EQ(live.Open(path.c_str(), 1, 2), 0);
    // The samples of [from, to] that are in the file (written up to `held`).
    auto expectSpan = [&](int from, int to, int held) {
        SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to));
        CDataList list;
        const int first = std::max(from, 0), last = std::min(to, held - 1);
        const int64_t expected = std::max(0, last - first + 1);
        ASSERT_EQ(live.ReadData({t0 + from, 16000}, {t0 + to, 16000}, &list), expected);
        for (int64_t k = 0; k < expected; ++k) {
            UNEVEN_DATA0 sample;
            ASSERT_TRUE(list.GetData(k, sample));
            EXPECT_EQ(sample.time, t0 + first + k);
            EXPECT_EQ(sample.values[1], int16_t(first + k + 1));
        }
    };
    for (int round = 0; round < 2; ++round) {
        const int held = round == 0 ? kCount / 2 : kCount;
        SCOPED_TRACE(held);
        for (const auto& [from, to] : std::vector<std::pair<int, int>>{
                 {-50, 3}, {0, 0}, {15, 16}, {16, 31}, {17, 17}, {1000, 1100}, {held - 20, held + 50}, {held + 5, held + 9}})
            expectSpan(from, to, held);
        // The last record that starts at or before a time.
        EXPECT_EQ(live.SearchData({t0 - 1, 16000}), 0);
        EXPECT_EQ(live.SearchData({t0, 16000}), 1);
        EXPECT_EQ(live.SearchData({t0 + 15, 16000}), 1);
        EXPECT_EQ(live.SearchData({t0 + 16, 16000}), 2);
        EXPECT_EQ(live.SearchData({t0 + 1234, 16000}), 1234 / 16 + 1);
        EXPECT_EQ(live.SearchData({t0 + 99999, 16000}), (held + 15) / 16);
        // The rest of the samples come meanwhile.
        WriteSamples(rec.file, kCount / 2, kCount / 2, kChannels, 100);
        ASSERT_EQ(rec.file.FlushData(), 0);
    }
    rec.file.Close();
    live.Close();

    // Record 10 (samples 144 to 159) runs back to before the first sample.
    std::vector<uint8_t> bytes = ReadAll(path);
    const size_t at = kHeader + size_t(kChannels) * kBlock + 9 * size_t(kRecord);
    ASSERT_EQ(platform::GetI32LE(bytes.data() + at + CFileRecordTW2200::kNumberAt), 10);
    platform::PutI32LE(bytes.data() + at + CFileRecordTW2200::kTimeAt, t0 - 1000);
    for (int k = 0; k < 16; ++k)
        platform::PutI32LE(bytes.data() + at + CFileRecordTW2200::kHeaderSize + size_t(k) * (8 + 2 * kChannels),
                           t0 - 1000 + k);
    WriteAll(path, bytes);
    Reading reader;
    ASSERT_TRUE(reader.Open(path));
    // The records up to the first that starts after the time, the one that
    // ran back among them.
    EXPECT_EQ(reader.file.SearchData({t0 + 200, 16000}), 13);
    // Samples 150 to 159 are no more; those of record 11 on are read.
    CDataList list;
    ASSERT_EQ(reader.file.ReadData({t0 + 150, 16000}, {t0 + 170, 16000}, &list), 11);
    UNEVEN_DATA0 sample;
    ASSERT_TRUE(list.GetData(0, sample));
    EXPECT_EQ(sample.time, t0 + 160);
}

// A conversion's records built in place (CRecordStream) reserve the file's
// room for the most there can be: whether the room is given, refused, or
// refused after the file grew in part, the file ends where its last record
// does, and every sample reads back. The records span several windows,
// written while the next is built; a window that cannot be written ends the
// stream with false, whichever window it is.
TEST(FileTW2200, RecordsBuiltInPlaceEndWhereTheLastRecordDoes)
{
    // The room as a file system may answer for it, and a disk that fills.
    class Room : public CFileEx {
    public:
        Room(int answer, int failingWrite) : m_answer(answer), m_failingWrite(failingWrite) {}
        int Reserve(int64_t length) override
        {
            if (m_answer == 1)
                return CFileEx::Reserve(length);
            if (m_answer == 2)
                SetLength(length / 2); // grew in part, then the disk was full
            return 0;
        }
        int64_t WriteAt(int64_t pos, const void* buffer, int64_t count) override
        {
            const int write = m_writes.fetch_add(1);
            if (m_failingWrite >= 0 && write >= m_failingWrite)
                return count / 2; // a short write: the disk is full
            return CFileEx::WriteAt(pos, buffer, count);
        }
        int Writes() const { return m_writes.load(); }

    private:
        int m_answer;
        int m_failingWrite;
        std::atomic<int> m_writes{0};
    };
    TempFolder dir;
    const struct {
        const char* what;
        int answer;
        int failingWrite; // -1: none
    } cases[] = {{"room given", 1, -1},
                 {"room refused", 0, -1},
                 {"room refused after the file grew", 2, -1},
                 {"the first window cannot be written", 1, 0},
                 {"the third window cannot be written", 1, 2},
                 {"the last bytes cannot be written", 1, 4}};
    // Samples of 14 bytes: a little over four windows of a megabyte.
    constexpr int kChannels = 3, kCount = 320000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path("stream.dat");
        Recording rec(kChannels);
        ASSERT_TRUE(rec.Start(path));
        rec.file.SetWriteThrough(false);
        ASSERT_EQ(rec.file.WriteHeader(), 0);
        Room file(c.answer, c.failingWrite);
        ASSERT_EQ(file.Open(path.c_str(), CFileEx::modeReadWrite), 1);
        // Room for ten times the records written.
        const int32_t capacity = rec.file.GetSamplesPerRecord();
        bool placed = true, finished = false;
        {
            CRecordStream stream(rec.file, file, 10 * (kCount / capacity + 1));
            for (int i = 0; i < kCount && placed;) {
                int32_t room = 0;
                uint8_t* at = stream.Place(room);
                placed = at != nullptr;
                const int n = placed ? std::min(room, kCount - i) : 0;
                for (int k = 0; k < n; ++k, at += stream.SampleBytes()) {
                    CFileRecordTW2200::PutSampleTime(at, 4320000 + i + k, 16000);
                    for (int ch = 0; ch < kChannels; ++ch)
                        platform::PutI16LE(at + 8 + 2 * ch, int16_t(i + k + ch));
                }
                stream.Took(n, {4320000 + i + n - 1, 16000});
                i += n;
            }
            finished = placed && stream.Finish();
        }
        if (c.failingWrite >= 0) {
            EXPECT_FALSE(finished) << "a window that was not written went unnoticed";
            EXPECT_GT(file.Writes(), c.failingWrite);
            continue;
        }
        ASSERT_TRUE(finished);
        EXPECT_EQ(file.Writes(), 5) << "a megabyte a write";
        ASSERT_EQ(rec.file.WriteHeader(), 0);
        const int64_t records = (kCount + capacity - 1) / capacity;
        EXPECT_EQ(file.GetLength(), kHeader + kChannels * kBlock + records * kRecord);
        file.Close();
        rec.file.Close();

        Reading reader;
        ASSERT_TRUE(reader.Open(path));
        CDataList list;
        ASSERT_EQ(reader.file.ReadData(&list), kCount);
        for (int64_t i : {int64_t(0), int64_t(75000), int64_t(kCount - 1)}) {
            UNEVEN_DATA0 sample;
            ASSERT_TRUE(list.GetData(i, sample));
            EXPECT_EQ(sample.time, 4320000 + i) << i;
            EXPECT_EQ(sample.values[kChannels - 1], int16_t(i + kChannels - 1)) << i;
        }
        reader.file.Close();
        std::filesystem::remove(path);
    }
}

} // namespace
