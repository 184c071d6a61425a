// The TW2200 family's record file: a 256-byte setup block, 4,096-byte
// records, 64 records held in memory and times in tenths of a second.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW8400/DataList.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/InstrumentModel.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "framework/MeasureFile.h"
#include "platform/core/Bytes.h"
#include "testing/ExpectCalcRaws.h"

namespace {

const CInstrumentModel& Model() { return CInstrumentModel::TW2200(); }

// A folder of the test's own (and an INI there).
class TempFolder : public tw8400test::TempIniFolder {
public:
    std::string Path(const char* name) const { return (Dir() / name).string(); }
};

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A record file of `channels` channels (1..n) of 16-bit values at 0.1 s.
struct Recording {
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 file{nullptr, &common, &ext, Model()};
    explicit Recording(int channels)
    {
        common.SetDataType(1);
        common.SetSamplingPeriod(100000);
        for (int ch = 1; ch <= channels; ++ch)
            file.AddChannel(ch);
    }
};

// n samples a tenth apart from 12:00:00 of day 16000; channel c holds i + c.
void WriteSamples(CFileTW2200& file, int count, int channels)
{
    std::vector<int16_t> values(size_t(count) * size_t(channels));
    std::vector<UNEVEN_DATA0> samples;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c)
            values[size_t(i) * size_t(channels) + size_t(c)] = int16_t(i + c);
        samples.push_back({432000 + i, 16000, values.data() + size_t(i) * size_t(channels)});
    }
    file.WriteData(samples.data(), count);
}

TEST(DataFile2200, SamplesPerRecordOfTheFamilysRecord)
{
    // 3,968 bytes of samples: 8 bytes of time and the values' widths.
    const struct { int channels, dataType, expected; } cases[] = {
        {10, 1, 141}, {1, 1, 396}, {10, 2, 82}, {10, 3, 82}, {256, 1, 7}, {256, 2, 3},
        // One-byte values are written two bytes wide: as many as 4,032 bytes hold.
        {10, 0, 144},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileTW2200::CalcSamplesPerRecord(c.channels, c.dataType, Model()), c.expected)
            << c.channels << " channels, type " << c.dataType;
}

TEST(DataFile2200, LayoutOfHeaderChannelBlocksAndRecords)
{
    TempFolder dir;
    const std::string path = dir.Path("layout.tmp");
    {
        Recording rec(10);
        rec.common.SetDeviceCode(400);
        ASSERT_EQ(rec.file.Open(path.c_str(), 0), 0);
        ASSERT_EQ(rec.file.WriteHeader(), 0);
        EXPECT_EQ(rec.file.GetSamplesPerRecord(), 141);
        WriteSamples(rec.file, 142, 10); // one record full, one sample in the next
        rec.file.Close();
    }
    const std::vector<uint8_t> b = ReadAll(path);
    const size_t records = 2336 + 256 + 10 * 128;
    ASSERT_EQ(b.size(), records + 2 * 4096);
    // The setup block's record count at 2,336; channel n's block at 2,592 + 128 (n - 1).
    EXPECT_EQ(platform::GetI32LE(b.data() + 2336), 2);
    for (int ch = 1; ch <= 10; ++ch)
        EXPECT_EQ(platform::GetI32LE(b.data() + 2592 + 128 * size_t(ch - 1)), ch) << ch;
    // Record 1: its header, then 141 samples of 8 + 20 bytes, then zeros to 4,096.
    const uint8_t* r1 = b.data() + records;
    const uint8_t* s0 = r1 + 64;
    EXPECT_EQ(platform::GetI32LE(s0), 432000);
    EXPECT_EQ(platform::GetI32LE(s0 + 4), 16000);
    EXPECT_EQ(platform::GetI16LE(s0 + 8), 0);
    EXPECT_EQ(platform::GetI16LE(s0 + 8 + 18), 9);
    const uint8_t* last = s0 + 140 * 28;
    EXPECT_EQ(platform::GetI32LE(last), 432000 + 140);
    for (size_t k = 64 + 141 * 28; k < 4096; ++k)
        ASSERT_EQ(r1[k], 0) << k;
    const uint8_t* r2 = r1 + 4096;
    EXPECT_EQ(platform::GetI32LE(r2 + 64), 432000 + 141);

    // Read back by a second object of the family.
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 back(nullptr, &common, &ext, Model());
    ASSERT_EQ(back.Open(path.c_str(), 1, 2), 0);
    ASSERT_EQ(back.ReadHeader(true), 0) << back.GetErrorText();
    CDataList list;
    EXPECT_EQ(back.ReadData(&list), 142);
}

TEST(DataFile2200, The65thRecordReusesAMemorySlotWhileTheFileKeepsAll)
{
    TempFolder dir;
    const std::string path = dir.Path("many.tmp");
    Recording rec(10);
    ASSERT_EQ(rec.file.Open(path.c_str(), 0), 0);
    ASSERT_EQ(rec.file.WriteHeader(), 0);
    WriteSamples(rec.file, 65 * 141, 10);
    EXPECT_EQ(rec.file.GetRecordCount(), 65);
    CFileRecordTW2200 r;
    ASSERT_TRUE(rec.file.ReadRecord(65, &r));
    EXPECT_EQ(r.GetNumber(), 65);
    EXPECT_EQ(r.GetSlot(), 0) << "record 65 takes the slot of record 1";
    // The file holds every record: record 1 is read back from it.
    ASSERT_TRUE(rec.file.ReadRecord(1, &r));
    EXPECT_EQ(r.GetNumber(), 1);
    rec.file.Close();
    EXPECT_EQ(std::filesystem::file_size(path), uintmax_t(2336 + 256 + 10 * 128 + 65 * 4096));
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 back(nullptr, &common, &ext, Model());
    ASSERT_EQ(back.Open(path.c_str(), 1, 2), 0);
    ASSERT_EQ(back.ReadHeader(true), 0);
    CDataList list;
    ASSERT_EQ(back.ReadData(&list), 65 * 141);
    UNEVEN_DATA0 s;
    list.GetData(0, s);
    EXPECT_EQ(s.time, 432000);
    list.GetData(65 * 141 - 1, s);
    EXPECT_EQ(s.time, 432000 + 65 * 141 - 1);
    EXPECT_EQ(s.values[0], int16_t(65 * 141 - 1));
}

TEST(DataFile2200, TimesCountInTenthsAcrossMidnight)
{
    Recording rec(1);
    const int16_t v[1] = {0};
    const UNEVEN_DATA0 before{863990, 300, v};
    const UNEVEN_DATA0 after{10, 301, v};
    rec.file.WriteData(&before, 1);
    rec.file.WriteData(&after, 1);
    // 20 tenths are 2 s: at 0.1 s that is 21 samples, at 1 s three.
    EXPECT_EQ(rec.file.GetVirtualSampleCount(), 21);
    rec.file.SetViewSamplingRate(1000000);
    EXPECT_EQ(rec.file.GetVirtualSampleCount(), 3);
    EXPECT_EQ(rec.file.GetVirtualSampleCount2(), 4);
}

TEST(DataFile2200, AFileOfTheOtherFamilyIsNotReadAsThisOne)
{
    // A TW8400 record file keeps its channel blocks after a 1,024-byte
    // block: read with this family's layout its first channel block is
    // no channel number of the file.
    TempFolder dir;
    const std::string path = dir.Path("tw8400.tmp");
    {
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        common.SetDataType(1);
        common.SetSamplingPeriod(10000);
        CFileTW2200 other(nullptr, &common, &ext);
        ASSERT_EQ(other.Open(path.c_str(), 0), 0);
        other.AddChannel(7);
        ASSERT_EQ(other.WriteHeader(), 0);
        other.Close();
    }
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 back(nullptr, &common, &ext, Model());
    ASSERT_EQ(back.Open(path.c_str(), 1, 2), 0);
    if (back.ReadHeader(true) == 0) {
        EXPECT_NE(back.GetChannelNumber(0), 7);
    }
}

} // namespace

// A record file of this family left by a crash, with the settings beside it,
// is rescued in the family's own layout with its channels' settings.
TEST(DataFile2200, ALeftOverRecordFileIsRescuedWithItsSettings)
{
    TempFolder dir;
    dir.Write("FILE", "WORK_DIR", dir.Dir().string());
    dir.Write("FILE", "ERROR_LOG_FILE", "");
    const std::string path = dir.Path("$Korundex_Device_0_20260102-030405.tmp");
    {
        Recording rec(3);
        rec.common.SetTagForIndex(0);
        rec.common.SetDeviceCode(CDev2200::kDeviceCode);
        ASSERT_EQ(rec.file.Open(path.c_str(), 0), 0);
        ASSERT_EQ(rec.file.WriteHeader(), 0);
        WriteSamples(rec.file, 50, 3);
    }
    ASSERT_TRUE(tw8400test::WriteSettingsBeside(path, Model(), {1, 2, 3}, "Flow", 100000));
    CMeasureFile::SetDeviceFactory([](int32_t) -> CDevice* { return new CDev2200(); });
    const std::string out = dir.Path("rescued.smf");
    CMeasureFile writer;
    ASSERT_EQ(writer.Save(out.c_str(), nullptr, nullptr, nullptr), 1) << writer.GetErrorText();
    CMeasureFile::SetDeviceFactory(nullptr);

    CMeasureFile smf;
    ASSERT_EQ(smf.Open(out.c_str()), 1) << smf.GetErrorText();
    DEVICE_COMMON common;
    ASSERT_TRUE(smf.GetDeviceCommonInf(0, common));
    EXPECT_EQ(common.GetSampleCount(), 50);
    EXPECT_EQ(common.GetChannelRecordCount(), Model().channelSlots);
    AMP_INF second;
    ASSERT_TRUE(smf.GetAmpInf(0, 1, second));
    EXPECT_EQ(second.GetComment(), "Flow 2");
    auto* back = new CDev2200();
    ASSERT_EQ(back->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
    CDataList list;
    back->GetReaderFile()->ReadData(&list);
    ASSERT_EQ(list.GetCount(), 50);
    UNEVEN_DATA0 last;
    list.GetData(49, last);
    EXPECT_EQ(last.values[2], 49 + 2);
    // Runs of raw values convert as each sample does.
    for (const int ch : {1, 2, 3, 4, 11})
        ExpectCalcRawsAsCalc(*back, ch);
    back->Destroy();
}
