// Conversion of a TW2200 instrument's own recording file into a measurement
// file: files built big-endian from named fields, converted and read back
// through the measurement file as the program reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TW2200/Conv2200.h"
#include "TW2200/Dev2200.h"
#include "TW2200/Ext2200.h"
#include "TW2200/InstFileTW2200.h"
#include "testing/records/TW2200InstFile.h"
#include "TW8400/DataList.h"
#include "TW8400/DateTime.h"
#include "TW8400/FileRecordTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "framework/ConvNotice.h"
#include "framework/MeasureFile.h"
#include "platform/core/Bytes.h"

using tw2200test::InstFile;
using tw8400test::TempIniFolder;

namespace {

// Two channels recorded (volts on 50 V, a K thermocouple), a third the file
// lists as not fitted and the others not in use, four rows that cross
// midnight.
InstFile SampleFile()
{
    InstFile f;
    f.Use({1, 2});
    f.interval = 10; // one second
    f.firstDate[0] = 26, f.firstDate[1] = 3, f.firstDate[2] = 31;
    f.firstTime[0] = 23, f.firstTime[1] = 59, f.firstTime[2] = 58;
    f.ch[0].type = 1;
    f.ch[0].range = 6; // range 5, "50V"
    f.ch[0].scaling = true;
    f.ch[0].inDecimal = 2, f.ch[0].outDecimal = 3;
    f.ch[0].in1 = 0, f.ch[0].in2 = 10, f.ch[0].out1 = 0, f.ch[0].out2 = 100;
    f.ch[0].triggerKind[0] = 1, f.ch[0].triggerLevel[0] = 150;
    f.ch[0].alarmKind[0] = 2, f.ch[0].alarmLevel[0] = 250;
    f.ch[1].type = 2;
    f.ch[1].range = 10; // range 9, K
    f.ch[1].setting = 1;
    f.ch[2].type = 5; // none
    f.ch[2].range = 4;
    f.rows = {{0, 0, {100, -200}}, {0, 10, {101, -201}}, {0, 20, {102, -202}}, {0, 30, {103, -203}}};
    return f;
}

// The ways records in channel order may be converted, the narrowest first.
const std::pair<CConv2200::Steps, const char*> kWays[] = {
    {CConv2200::Steps::One, "one record at a time"},
    {CConv2200::Steps::Ssse3, "a record at a step with SSSE3"},
    {CConv2200::Steps::Vbmi, "records at a step with AVX-512 VBMI"},
};

// The widest steps again when a test that limits them ends, whatever it meets.
struct WidestStepsAgain {
    ~WidestStepsAgain() { CConv2200::LimitSteps(CConv2200::Steps::Vbmi); }
};

class Convert2200 : public ::testing::Test {
protected:
    std::string Write(const std::vector<uint8_t>& bytes, const char* name = "TW2DATA.DAT")
    {
        const std::string path = (m_ini.Dir() / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string Out(const char* name = "out.smf") const { return (m_ini.Dir() / name).string(); }

    // The converted file's data section: its setup block and samples.
    std::vector<UNEVEN_DATA0> Samples(CMeasureFile& smf, CDataList& list, DEVICE_EXT_TW2200& ext,
                                      int* channels = nullptr)
    {
        CFileEx* data = smf.GetDataFile(0);
        EXPECT_NE(data, nullptr);
        if (!data)
            return {};
        data->Seek(20, 1);
        DEVICE_COMMON common;
        CFileTW2200 section(data, &common, &ext, CInstrumentModel::TW2200());
        EXPECT_EQ(section.ReadHeader(true), 0) << section.GetErrorText();
        if (channels)
            *channels = section.GetChannelPerRecode();
        section.ReadData(&list);
        std::vector<UNEVEN_DATA0> out;
        for (int64_t i = 0; i < list.GetCount(); ++i) {
            UNEVEN_DATA0 s;
            list.GetData(i, s);
            out.push_back(s);
        }
        return out;
    }

    TempIniFolder m_ini;
};

TEST_F(Convert2200, RecognisesBothModelCodesAndNoOther)
{
    const struct { const char* model; int expected; } cases[] = {
        {"KV52-121", 1}, {"KV52-122", 1}, {"KV52-123", 0}, {"KV52-1211", 0}, {"TW7300", 0}, {"TW7400", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        InstFile f;
        f.model = c.model;
        EXPECT_EQ(CConv2200::IsInstrumentFile(Write(f.Bytes()).c_str()), c.expected) << c.model;
    }
    EXPECT_EQ(CConv2200::IsInstrumentFile(Write({0, 0, 0, 0, 'K', 'V', '5'}).c_str()), 0) << "too short";
    EXPECT_EQ(CConv2200::IsInstrumentFile(Out("missing.dat").c_str()), 0);
    EXPECT_EQ(CConv2200::IsInstrumentFile(nullptr), 0);
}

TEST_F(Convert2200, ConvertedFileReadsBackWithItsChannelsSettingsAndSamples)
{
    const std::string src = Write(SampleFile().Bytes());
    const std::string dst = Out();
    ASSERT_EQ(CDev2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1);

    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1) << smf.GetErrorText();
    ASSERT_EQ(smf.GetDeviceNum(), 1);
    EXPECT_EQ(smf.GetDeviceType(0), 400);
    DEVICE_COMMON common;
    ASSERT_NE(smf.GetDeviceCommonInf(0, common), nullptr);
    EXPECT_EQ(common.GetSamplingPeriod(), 1000000u);
    EXPECT_EQ(common.GetHeaderSamplingRate(), 1000000u);
    EXPECT_EQ(common.GetDeviceType(), "KV52-121");
    EXPECT_EQ(common.GetChannelRecordCount(), 10);
    EXPECT_EQ(common.GetSampleCount(), 4);
    EXPECT_EQ(common.GetRecStartTime(), (DEVICE_TIME{45, 30, 12, 15, 1, 2026, 0}));

    struct ChannelCase { int ch; int32_t type, range, input; };
    const ChannelCase cases[] = {{1, 1, 5, 1}, {2, 2, 9, 1}, {3, -9, 0, 0}, {4, -9, 0, 0}, {10, -9, 0, 0}};
    for (const ChannelCase& c : cases) {
        AMP_INF inf;
        ASSERT_NE(smf.GetAmpInf(0, c.ch - 1, inf), nullptr) << c.ch;
        EXPECT_EQ(inf.GetTag(), "//CHINF-" + std::string(c.ch < 10 ? "0" : "") + std::to_string(c.ch));
        EXPECT_EQ(inf.GetAmpType(), c.type) << c.ch;
        EXPECT_EQ(inf.I32(70), c.range) << c.ch;
        EXPECT_EQ(inf.GetInput(), c.input) << c.ch << ": only channels in use are on";
        EXPECT_EQ(inf.GetComment(), "TW2200") << c.ch;
    }
    AMP_INF volt, tc;
    smf.GetAmpInf(0, 0, volt);
    smf.GetAmpInf(0, 1, tc);
    EXPECT_EQ(volt.GetUserScaleOn(), 1);
    EXPECT_EQ(volt.I32(209), 1);
    EXPECT_FLOAT_EQ(volt.F32(213), 1.5f) << "150 at the range's two decimals";
    EXPECT_EQ(volt.I32(233), 2);
    EXPECT_EQ(tc.I32(90), 1);

    CDataList list;
    DEVICE_EXT_TW2200 ext;
    int channels = 0;
    const std::vector<UNEVEN_DATA0> samples = Samples(smf, list, ext, &channels);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(ext.I32(DEVICE_EXT_TW2200::kScanInterval2200), 10);
    EXPECT_EQ(ext.I32(DEVICE_EXT_TW2200::kInternalFile), 1);
    ASSERT_EQ(samples.size(), 4u);
    const int32_t day = GetDayCount(26, 3, 31);
    const int32_t start = 23 * 36000 + 59 * 600 + 58 * 10;
    const DATE_TIME want[4] = {{start, day}, {start + 10, day}, {0, day + 1}, {10, day + 1}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(samples[k].time, want[k].time) << k;
        EXPECT_EQ(samples[k].day, want[k].day) << k;
        EXPECT_EQ(samples[k].values[0], int16_t(100 + k)) << k;
        EXPECT_EQ(samples[k].values[1], int16_t(-200 - int(k))) << k;
    }
}

// A day-long recording fills record after record: every sample lands in
// order, across midnight, in records that follow each other (numbers,
// links and the family's cache slots), whichever piece of the converted
// file they were written in.
TEST_F(Convert2200, ALongRecordingFillsRecordAfterRecord)
{
    // Every channel, the first three and the first four alone: records of
    // fewer values put samples shorter than the ones of all ten, and an odd
    // count of values puts times off the 4-byte words of a step. Each is
    // converted every way the processor allows.
    const struct {
        std::vector<int> used;
        int32_t perRecord; // 3,968 / (channels x 2 + 8)
    } cases[] = {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 141}, {{1, 2, 3}, 283}, {{1, 2, 3, 4}, 248}};
    const WidestStepsAgain widest;
    for (const auto& [way, how] : kWays)
        for (const auto& c : cases) {
            if (!CConv2200::CanTakeSteps(way))
                continue;
            CConv2200::LimitSteps(way);
            const int channels = int(c.used.size());
            SCOPED_TRACE(std::to_string(channels) + " channels, " + how);
            InstFile f;
            f.Use(c.used);
            f.interval = 1;
            f.firstTime[0] = 23, f.firstTime[1] = 50, f.firstTime[2] = 0;
            constexpr int kRows = 60000; // 10 minutes to midnight and 90 after it
            const auto value = [](int r, int c) { return int16_t((r * 7 + c * 1000) % 30000 - 15000); };
            for (int r = 0; r < kRows; ++r) {
                std::vector<int16_t> values;
                for (int k = 0; k < channels; ++k)
                    values.push_back(value(r, k));
                f.rows.push_back({uint16_t(r), uint32_t(r), values});
            }
            const std::string dst = Out();
            ASSERT_EQ(CDev2200::ConvToSmfFile(Write(f.Bytes()).c_str(), dst.c_str()), 1);

            CMeasureFile smf;
            ASSERT_EQ(smf.Open(dst.c_str()), 1) << smf.GetErrorText();
            CFileEx* data = smf.GetDataFile(0);
            ASSERT_NE(data, nullptr);
            data->Seek(20, 1);
            DEVICE_COMMON common;
            DEVICE_EXT_TW2200 ext;
            CFileTW2200 section(data, &common, &ext, CInstrumentModel::TW2200());
            ASSERT_EQ(section.ReadHeader(true), 0) << section.GetErrorText();
            EXPECT_EQ(common.GetSampleCount(), kRows);
            const int32_t perRecord = section.GetSamplesPerRecord();
            ASSERT_EQ(perRecord, c.perRecord);
            const int32_t records = section.GetRecordCount();
            ASSERT_EQ(records, (kRows + perRecord - 1) / perRecord);
            const int32_t day = GetDayCount(26, 1, 15);
            const int32_t start = 23 * 36000 + 50 * 600;
            int r = 0;
            for (int32_t n = 1; n <= records; ++n) {
                CFileRecordTW2200 rec;
                ASSERT_TRUE(section.ReadRecord(n, &rec)) << n;
                ASSERT_EQ(rec.GetNumber(), n);
                ASSERT_EQ(rec.GetNext(), n < records ? n + 1 : 0) << n;
                ASSERT_EQ(rec.GetSlot(), (n - 1) % 64) << n;
                ASSERT_EQ(rec.GetCount(), std::min(perRecord, kRows - (n - 1) * perRecord)) << n;
                for (int32_t k = 0; k < rec.GetCount(); ++k, ++r) {
                    DATE_TIME t;
                    int16_t values[10];
                    ASSERT_TRUE(rec.GetSample(k, t, values));
                    const int64_t tenths = int64_t(start) + r;
                    ASSERT_EQ(t.day, day + int32_t(tenths / 864000)) << r;
                    ASSERT_EQ(t.time, int32_t(tenths % 864000)) << r;
                    for (int v = 0; v < channels; ++v)
                        ASSERT_EQ(values[v], value(r, v)) << r << "," << v;
                    if (k == 0) {
                        ASSERT_EQ(rec.GetTime().time, t.time) << n;
                        ASSERT_EQ(rec.GetTime().day, t.day) << n;
                    }
                }
            }
            EXPECT_EQ(r, kRows);
            EXPECT_EQ(section.GetStartTime().time, start);
            EXPECT_EQ(section.GetEndTime().time, int32_t((int64_t(start) + kRows - 1) % 864000));
            EXPECT_EQ(section.GetEndTime().day, day + 1);
            std::filesystem::remove(dst);
        }
}

// Each record holds a value a channel in use, in channel order: the values
// go to the channels in use whatever gaps lie between them. A record of all
// ten values gives each channel in use the value at its own place. A file
// without a channel in use converts to a recording without samples.
// Records in channel order go several at a step where the processor allows
// it; each file is converted every way there is and must come out byte for
// byte as one record at a time writes it, or be refused every way, whatever
// a step meets at whichever of its places: equal times, the end of a day,
// times with the top bit set or at the top of 32 bits, records that run
// back (once, often, to 0, across midnight, from the top of 32 bits, out of
// the calendar), and the last records of a chunk or of a converted record.
// Ten values and four take the widest steps, three (an odd count) the SSSE3
// ones.
TEST_F(Convert2200, StepsOfSeveralRecordsWriteWhatOneAtATimeWrites)
{
    struct Case {
        const char* what;
        std::function<uint32_t(int32_t row)> time; // elapsed tenths
        int32_t rows;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"in order", [](int32_t r) { return uint32_t(r) * 3; }, 50000, false},
        {"equal neighbours", [](int32_t r) { return uint32_t(r / 2 + r / 7); }, 4000, false},
        {"days end", [](int32_t r) { return uint32_t(r) * 997; }, 30000, false},
        {"top bit set", [](int32_t r) { return r == 0 ? 0u : 0x7FFFF000u + uint32_t(r); }, 9000, false},
        {"top of 32 bits", [](int32_t r) { return r == 0 ? 0u : 0xFFFFFFFFu - 4000u + uint32_t(r); }, 4001, false},
        {"a record runs back", [](int32_t r) { return uint32_t(r == 2023 ? 5 : r); }, 4000, false},
        {"a record runs back last", [](int32_t r) { return uint32_t(r == 3999 ? 5 : r); }, 4000, false},
        {"a record runs back by one", [](int32_t r) { return uint32_t(r == 1500 ? 1498 : r); }, 4000, false},
        // At the first record of a step: of ten values, converted records
        // hold 141 samples and a step 4; of four, 248 and 8.
        {"a step's first record runs back (ten values)", [](int32_t r) { return uint32_t(r == 1450 ? 1448 : r); },
         4000, false},
        {"a step's first record runs back (four values)", [](int32_t r) { return uint32_t(r == 1256 ? 1254 : r); },
         4000, false},
        {"records run back at every third", [](int32_t r) { return uint32_t(r % 3 == 2 ? r / 2 : r); }, 4000, false},
        {"the times run back to 0", [](int32_t r) { return uint32_t(r < 2500 ? r : r - 2500); }, 4000, false},
        // Going on after the record before them, the records after one that
        // runs back pass midnight where their own times do not.
        {"the times run back before midnight", [](int32_t r) { return uint32_t(r < 2000 ? r * 997 : r * 2); }, 30000,
         false},
        {"the times run back from the top of 32 bits",
         [](int32_t r) { return r == 0 ? 0u : r < 2000 ? 0xFFFFFFFFu - 4000u + uint32_t(r) : uint32_t(r); }, 4001,
         false},
        // 4,660 days back at every other record: by the 644th time, the
        // times lie past the year 9999.
        {"the times run back until they leave the calendar",
         [](int32_t r) { return r % 2 ? uint32_t(r) : 0xF0000000u + uint32_t(r); }, 4000, true},
    };
    const WidestStepsAgain widest;
    for (const std::vector<int>& used : {std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4}, {1, 2, 3}})
        for (const Case& c : cases) {
            InstFile f;
            f.Use(used);
            f.firstTime[0] = 23, f.firstTime[1] = 55, f.firstTime[2] = 0;
            for (int32_t r = 0; r < c.rows; ++r) {
                std::vector<int16_t> values;
                for (size_t k = 0; k < used.size(); ++k)
                    values.push_back(int16_t((r * 7 + int(k) * 1000) % 30000 - 15000));
                f.rows.push_back({uint16_t(r), c.time(r), values});
            }
            const std::string src = Write(f.Bytes());
            std::vector<char> one;
            for (const auto& [way, how] : kWays) {
                if (!CConv2200::CanTakeSteps(way))
                    continue;
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(used.size()) + " channels, " + how);
                CConv2200::LimitSteps(way);
                const std::string dst = Out();
                std::filesystem::remove(dst);
                EXPECT_EQ(CDev2200::ConvToSmfFile(src.c_str(), dst.c_str()), c.refused ? 0 : 1);
                std::ifstream in(dst, std::ios::binary);
                const std::vector<char> out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                if (way == CConv2200::Steps::One)
                    one = out;
                EXPECT_EQ(out.size(), one.size());
                EXPECT_TRUE(out == one);
            }
        }
}

// The instrument file's records read back as written whatever the order
// of the reads: chunk after chunk (read on from where the last one ended),
// after the header was read again in between, and back to the start.
TEST_F(Convert2200, RecordsReadInAnyOrderAreTheFilesOwn)
{
    InstFile f;
    f.Use({1, 2, 3});
    constexpr int32_t kRows = 100000; // 12 bytes each: more than two reads of 512 KiB
    const auto value = [](int32_t r, int c) { return int16_t((r * 7 + c * 1000) % 30000 - 15000); };
    for (int32_t r = 0; r < kRows; ++r)
        f.rows.push_back({uint16_t(r), uint32_t(r) * 3, {value(r, 0), value(r, 1), value(r, 2)}});
    CInstFileTW2200 in;
    ASSERT_TRUE(in.Open(Write(f.Bytes()).c_str()));
    ASSERT_TRUE(in.ReadHeader());
    ASSERT_EQ(in.GetRecordCount(), kRows);
    // Reads from first on and checks what one read brings; next: the record after it.
    int64_t next = 0;
    const auto check = [&](int64_t first, const char* when) {
        SCOPED_TRACE(std::string(when) + ", from record " + std::to_string(first));
        next = -1;
        int64_t n = 0;
        const uint8_t* rec = in.ReadRecords(first, n);
        ASSERT_NE(rec, nullptr) << in.GetErrorText();
        ASSERT_GE(n, 1);
        for (int64_t i = 0; i < n; ++i, rec += in.RecordSize()) {
            const int32_t r = int32_t(first + i);
            ASSERT_EQ(platform::GetU32BE(rec + 2), uint32_t(r) * 3) << r;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(int16_t(platform::GetU16BE(rec + 6 + 2 * c)), value(r, c)) << r;
        }
        next = first + n;
    };
    check(0, "the first read");
    ASSERT_GT(next, 0);
    check(next, "read on");
    ASSERT_GT(next, 0);
    ASSERT_LT(next, kRows);
    ASSERT_TRUE(in.ReadHeader());
    check(next, "after the header");
    check(0, "back to the start");
    check(kRows - 1, "the last record");
}

TEST_F(Convert2200, RecordValuesGoToTheChannelsInUse)
{
    struct Case {
        const char* what;
        std::vector<int> used;
        int16_t valuesARecord;
    } cases[] = {
        {"channels 2, 5 and 9", {2, 5, 9}, 3},
        {"channels 1 and 10", {1, 10}, 2},
        {"channels 2, 5 and 9 of records of all ten", {2, 5, 9}, 10},
        {"every channel", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
        {"none", {}, 0},
        {"none, records of all ten", {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstFile f;
        f.Use({});
        for (int ch : c.used)
            f.ch[size_t(ch - 1)].type = ch % 2 ? 1 : 2; // volts and thermocouples
        f.channels = c.valuesARecord;
        // Record r's value for channel ch: 100 ch + r (at its place among
        // the values a record holds).
        for (uint32_t r = 0; r < 5; ++r) {
            std::vector<int16_t> values(size_t(c.valuesARecord), int16_t(-1));
            for (size_t k = 0; k < c.used.size(); ++k) {
                const size_t at = c.valuesARecord == 10 ? size_t(c.used[k] - 1) : k;
                values[at] = int16_t(100 * c.used[k] + int(r));
            }
            f.rows.push_back({0, 10 * r, values});
        }
        const std::string dst = Out();
        ASSERT_EQ(CDev2200::ConvToSmfFile(Write(f.Bytes()).c_str(), dst.c_str()), 1);

        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1) << smf.GetErrorText();
        for (int ch = 1; ch <= 10; ++ch) {
            const bool used = std::find(c.used.begin(), c.used.end(), ch) != c.used.end();
            AMP_INF inf;
            ASSERT_NE(smf.GetAmpInf(0, ch - 1, inf), nullptr) << ch;
            EXPECT_EQ(inf.GetInput(), used ? 1 : 0) << ch;
            EXPECT_EQ(inf.GetAmpType(), used ? (ch % 2 ? 1 : 2) : -9) << ch << ": set from the file";
        }
        CDataList list;
        DEVICE_EXT_TW2200 ext;
        int channels = -1;
        CFileEx* data = smf.GetDataFile(0);
        ASSERT_NE(data, nullptr);
        data->Seek(20, 1);
        DEVICE_COMMON common;
        CFileTW2200 section(data, &common, &ext, CInstrumentModel::TW2200());
        ASSERT_EQ(section.ReadHeader(true), 0);
        channels = section.GetChannelPerRecode();
        ASSERT_EQ(channels, int(c.used.size()));
        for (size_t k = 0; k < c.used.size(); ++k)
            EXPECT_EQ(section.GetChannelNumber(int(k)), c.used[k]) << "the data table lists each channel in use";
        section.ReadData(&list);
        // Without a channel in use the records have no value to keep.
        ASSERT_EQ(list.GetCount(), c.used.empty() ? 0 : 5);
        for (int64_t r = 0; r < list.GetCount(); ++r) {
            UNEVEN_DATA0 s;
            list.GetData(r, s);
            for (size_t k = 0; k < c.used.size(); ++k)
                EXPECT_EQ(s.values[k], int16_t(100 * c.used[k] + int(r))) << "record " << r << ", channel " << c.used[k];
        }
        std::filesystem::remove(dst);
    }
}

TEST_F(Convert2200, InputTypeAndRangeCodes)
{
    const std::pair<int, int32_t> types[] = {{0, -9}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, -9}, {6, -9},
                                             {7, 7}, {8, 8}, {9, 9}, {10, -9}, {255, -9}};
    for (auto [code, type] : types)
        EXPECT_EQ(CConv2200::MapInstInputType(code), type) << code;
    const std::pair<int, int32_t> ranges[] = {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {24, 23}, {25, 0}, {255, 0}};
    for (auto [code, range] : ranges)
        EXPECT_EQ(CConv2200::MapInstRangeCode(code), range) << code;
}

TEST_F(Convert2200, SettingsOfTheSetupBlock)
{
    InstFile f = SampleFile();
    f.startSeconds = 0;           // no date
    f.endSeconds = 1700000000;    // 2023-11-14 22:13:20 UTC
    f.mode = 3;
    f.entries = 2;
    f.entryTime[0] = 5, f.entryTime[1] = 60, f.entryTime[2] = 99;
    f.entryCount[0] = 7, f.entryCount[1] = 8, f.entryCount[2] = 9;
    f.alarmBytes[0] = 3, f.alarmBytes[1] = 4, f.alarmBytes[2] = 5;
    f.startTrigger[0] = 9;
    const std::string dst = Out();
    ASSERT_EQ(CDev2200::ConvToSmfFile(Write(f.Bytes()).c_str(), dst.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1);
    CDataList list;
    DEVICE_EXT_TW2200 ext;
    Samples(smf, list, ext);
    EXPECT_EQ(ext.I32(ext2200::kStartTime), 0);
    EXPECT_EQ(ext.I32(ext2200::kStartDay), -1);
    const int64_t tenths = int64_t(1700000000) * 10;
    EXPECT_EQ(ext.I32(ext2200::kEndTime), int32_t(tenths % 864000));
    EXPECT_EQ(ext.I32(ext2200::kEndDay), int32_t(tenths / 864000 - 4018));
    EXPECT_EQ(ext.U8(ext2200::kRecordMode), 3);
    EXPECT_EQ(ext.U8(ext2200::kIntervalOff), 1);
    EXPECT_EQ(ext.I32(ext2200::kIntervalPeriod), 50);
    EXPECT_EQ(ext.I32(ext2200::kIntervalPeriod + 4), 600);
    EXPECT_EQ(ext.I32(ext2200::kIntervalPeriod + 8), 0) << "beyond the entry count";
    EXPECT_EQ(ext.I16(ext2200::kIntervalCount), 7);
    EXPECT_EQ(ext.I16(ext2200::kIntervalCount + 4), 0);
    EXPECT_EQ(ext.I16(ext2200::kAlarmValue), 3);
    EXPECT_EQ(ext.U8(ext2200::kAlarmByte), 4);
    EXPECT_EQ(ext.U8(ext2200::kAlarmOutput), 5);
    EXPECT_EQ(ext.U8(ext2200::kStartTrigger), 9);
}

TEST_F(Convert2200, ScalingSwitchOtherThanOneLeavesScalingOff)
{
    InstFile f = SampleFile();
    std::vector<uint8_t> bytes = f.Bytes();
    platform::PutU16BE(bytes.data() + 1848, 256);
    const std::string dst = Out();
    ASSERT_EQ(CDev2200::ConvToSmfFile(Write(bytes).c_str(), dst.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1);
    AMP_INF volt;
    smf.GetAmpInf(0, 0, volt);
    EXPECT_EQ(volt.GetUserScaleOn(), 0);
}

TEST_F(Convert2200, YearEightyIsOf2080InTheStartTimeAndTheDayCount)
{
    for (const auto& [year, full] : {std::pair{79, 2079}, {80, 2080}}) {
        InstFile f = SampleFile();
        f.startDigits[0] = uint8_t(year / 10), f.startDigits[1] = uint8_t(year % 10);
        f.firstDate[0] = uint8_t(year);
        f.firstTime[0] = 12;
        const std::string dst = Out();
        ASSERT_EQ(CDev2200::ConvToSmfFile(Write(f.Bytes()).c_str(), dst.c_str()), 1) << year;
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1);
        DEVICE_COMMON common;
        smf.GetDeviceCommonInf(0, common);
        EXPECT_EQ(common.GetRecStartTime().year, full);
        CDataList list;
        DEVICE_EXT_TW2200 ext;
        const std::vector<UNEVEN_DATA0> samples = Samples(smf, list, ext);
        ASSERT_FALSE(samples.empty());
        DATE_TIME_FIELDS fields;
        ASSERT_TRUE(SplitDateTime(samples[0].time, samples[0].day, fields, CInstrumentModel::TW2200()));
        EXPECT_EQ(fields.year, full) << "the samples' day count reads the year as the start time does";
        std::filesystem::remove(dst);
    }
}

TEST_F(Convert2200, NoRecordsGiveAnEmptyDataSection)
{
    InstFile f = SampleFile();
    f.rows.clear();
    const std::string dst = Out();
    ASSERT_EQ(CDev2200::ConvToSmfFile(Write(f.Bytes()).c_str(), dst.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1);
    CDataList list;
    DEVICE_EXT_TW2200 ext;
    EXPECT_TRUE(Samples(smf, list, ext).empty());
}

// A file cut short (its header claims more records than it holds, its last
// record cut or not) converts as far as it is whole, and the user is told
// what it claims and what it holds.
TEST_F(Convert2200, MoreRecordsClaimedThanTheFileHoldsConvertWhatIsThere)
{
    const struct {
        const char* what;
        int64_t claimed;
        size_t cutBytes; // of the last record
    } cases[] = {{"a header that claims two billion", 0x7FFFFFFF, 0}, {"the last record cut", 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InstFile f = SampleFile();
        f.claimedRecords = c.claimed;
        std::vector<uint8_t> bytes = f.Bytes();
        const size_t whole = 4096 + f.rows.size() * 10;
        bytes.resize(whole - c.cutBytes);
        const size_t held = (bytes.size() - 4096) / 10;
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ClearConvNotice();
        ASSERT_EQ(CDev2200::ConvToSmfFile(Write(bytes).c_str(), dst.c_str()), 1);
        const std::string notice = TakeConvNotice();
        EXPECT_NE(notice.find("its header claims " + std::to_string(c.claimed) + " records, but the file holds only " +
                              std::to_string(held) + " whole records"),
                  std::string::npos)
            << notice;
        EXPECT_EQ(notice.find("run back"), std::string::npos) << notice;
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1);
        CDataList list;
        DEVICE_EXT_TW2200 ext;
        const std::vector<UNEVEN_DATA0> samples = Samples(smf, list, ext);
        ASSERT_EQ(samples.size(), held);
        for (size_t k = 0; k < held; ++k)
            EXPECT_EQ(samples[k].values[0], int16_t(100 + k)) << k;
    }
    // A whole file has nothing to tell.
    ClearConvNotice();
    ASSERT_EQ(CDev2200::ConvToSmfFile(Write(SampleFile().Bytes()).c_str(), Out().c_str()), 1);
    EXPECT_EQ(TakeConvNotice(), "");
}

// An instrument whose clock was set back while it recorded writes records
// whose elapsed times run back. Every record is kept, in the file's order;
// from where the times run back on, the records go on one interval after
// the record before them, keeping their own spacing, and the user is told
// at which sample of the recording that begins.
TEST_F(Convert2200, RecordsWhoseTimesRunBackAreKeptAndGoOnAtTheInterval)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> elapsed; // tenths; the interval is 10
        std::vector<int64_t> at;       // the samples' times in tenths after the first record's
        int64_t firstSample, places;
    };
    const Case cases[] = {
        {"a record runs back", {0, 20, 10, 30}, {0, 20, 30, 50}, 3, 1},
        {"to 0", {0, 10, 20, 0, 10}, {0, 10, 20, 30, 40}, 4, 1},
        {"by one tenth", {0, 10, 20, 19, 25}, {0, 10, 20, 30, 36}, 4, 1},
        {"twice", {0, 100, 50, 60, 5, 200}, {0, 100, 110, 120, 130, 325}, 3, 2},
        {"the last record", {0, 10, 20, 30, 1}, {0, 10, 20, 30, 40}, 5, 1},
        // The first record is 2 s before midnight: the records go on into
        // the next day after the one before them.
        {"across midnight", {0, 30, 5, 6}, {0, 30, 40, 41}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstFile f = SampleFile();
        f.rows.clear();
        for (size_t r = 0; r < c.elapsed.size(); ++r)
            f.rows.push_back({0, c.elapsed[r], {int16_t(100 + r), int16_t(-200 - int(r))}});
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ClearConvNotice();
        ASSERT_EQ(CDev2200::ConvToSmfFile(Write(f.Bytes()).c_str(), dst.c_str()), 1);
        const std::string notice = TakeConvNotice();
        EXPECT_NE(notice.find("run back at sample " + std::to_string(c.firstSample) + " of the recording"),
                  std::string::npos)
            << notice;
        EXPECT_EQ(notice.find("at " + std::to_string(c.places) + " places in all") != std::string::npos,
                  c.places > 1)
            << notice;
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1);
        DEVICE_COMMON common;
        ASSERT_NE(smf.GetDeviceCommonInf(0, common), nullptr);
        EXPECT_EQ(common.GetSampleCount(), int64_t(c.elapsed.size()));
        CDataList list;
        DEVICE_EXT_TW2200 ext;
        const std::vector<UNEVEN_DATA0> samples = Samples(smf, list, ext);
        ASSERT_EQ(samples.size(), c.elapsed.size());
        const DATE_TIME start{23 * 36000 + 59 * 600 + 58 * 10, GetDayCount(26, 3, 31)};
        for (size_t k = 0; k < samples.size(); ++k) {
            EXPECT_EQ(samples[k].values[0], int16_t(100 + k)) << k;
            EXPECT_EQ(samples[k].values[1], int16_t(-200 - int(k))) << k;
            const int64_t tenths = start.time + c.at[k];
            EXPECT_EQ(samples[k].time, int32_t(tenths % 864000)) << k;
            EXPECT_EQ(samples[k].day, start.day + int32_t(tenths / 864000)) << k;
        }
    }
}

TEST_F(Convert2200, UnsoundFilesAreRefusedAndLeaveNoOutput)
{
    struct Case { const char* what; std::function<void(InstFile&)> spoil; };
    const std::vector<Case> cases = {
        {"no values for the channels in use", [](InstFile& f) { f.channels = 0; }},
        {"fewer values than channels in use", [](InstFile& f) { f.channels = 1; }},
        {"more values than channels in use, not all ten", [](InstFile& f) { f.channels = 3; }},
        {"eleven channels", [](InstFile& f) { f.channels = 11; }},
        {"negative channels", [](InstFile& f) { f.channels = -1; }},
        {"header of 4,103 bytes", [](InstFile& f) { f.rows.clear(), f.cutTo = 4103; }},
        {"header of 600 bytes", [](InstFile& f) { f.cutTo = 600; }},
        {"interval 0", [](InstFile& f) { f.interval = 0; }},
        {"interval beyond an hour", [](InstFile& f) { f.interval = 36001; }},
        {"first record in month 13", [](InstFile& f) { f.firstDate[1] = 13; }},
        {"first record at 24 h", [](InstFile& f) { f.firstTime[0] = 24; }},
        {"another model", [](InstFile& f) { f.model = "TW7400"; }},
    };
    for (const Case& c : cases) {
        InstFile f = SampleFile();
        c.spoil(f);
        const std::string dst = Out();
        EXPECT_EQ(CDev2200::ConvToSmfFile(Write(f.Bytes()).c_str(), dst.c_str()), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dst)) << c.what;
    }
}

TEST_F(Convert2200, MissingSourceOrUnwritableDestinationFails)
{
    const std::string src = Write(SampleFile().Bytes());
    EXPECT_EQ(CDev2200::ConvToSmfFile(Out("none.dat").c_str(), Out().c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Out()));
    EXPECT_EQ(CDev2200::ConvToSmfFile(src.c_str(), (m_ini.Dir() / "no-such-folder" / "x.smf").string().c_str()), 0);
    EXPECT_EQ(CDev2200::ConvToSmfFile(src.c_str(), ""), 0);
    // A destination that is a folder cannot be written.
    std::filesystem::create_directories(m_ini.Dir() / "folder.smf");
    EXPECT_EQ(CDev2200::ConvToSmfFile(src.c_str(), (m_ini.Dir() / "folder.smf").string().c_str()), 0);
}

TEST_F(Convert2200, CorruptedHeadersNeverBreakTheConversion)
{
    const std::vector<uint8_t> good = SampleFile().Bytes();
    std::mt19937 rng(2200);
    for (int round = 0; round < 100; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[13 + rng() % (bytes.size() - 13)] = uint8_t(rng());
        const std::string dst = Out();
        const int result = CDev2200::ConvToSmfFile(Write(bytes).c_str(), dst.c_str());
        EXPECT_EQ(std::filesystem::exists(dst), result == 1) << round;
        std::filesystem::remove(dst);
    }
}

// Writes the seeds of the converter's fuzz target into the folder that
// KX_TW2200_SEEDS names (run with --gtest_also_run_disabled_tests).
TEST_F(Convert2200, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("KX_TW2200_SEEDS");
    ASSERT_NE(dir, nullptr);
    auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    put("seed_three_channels_midnight", SampleFile().Bytes());
    InstFile ten = SampleFile();
    ten.model = "KV52-122";
    ten.channels = 10;
    for (auto& c : ten.ch)
        c.type = 7, c.range = 20, c.scaling = true;
    ten.mode = 2, ten.entries = 5;
    for (auto& r : ten.rows)
        r.values.assign(10, 42);
    put("seed_ten_channels_strain_intervals", ten.Bytes());
    InstFile empty = SampleFile();
    empty.rows.clear();
    empty.Use({1});
    put("seed_no_records", empty.Bytes());
}

} // namespace
