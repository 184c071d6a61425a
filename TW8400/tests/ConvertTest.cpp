// Conversion of the instrument's own data file into a measurement file: a
// file built big-endian from named fields, converted and read back.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "DriverTestSupport.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "TW8400/ConvTW2200.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "framework/MeasureFile.h"
#include "platform/core/Bytes.h"

using namespace tw8400test;

namespace {

using platform::PutF32BE;
using platform::PutI16BE;
using platform::PutI32BE;
using platform::PutI64BE;

using DevicePtr = std::unique_ptr<CDevTW2200, DeviceDeleter>;

struct Channel {
    int number = 0;
    uint8_t kind = 0, selector = 0, junction = 0, unitSelector = 0;
    int16_t gauge = 0; // hundredths
    int32_t balance = 0;
    bool scaling = false;
    float in1 = 0, in2 = 0, out1 = 0, out2 = 0;
    uint8_t decimalsPlusOne = 0;
    const char* unit = "";
    uint8_t startMode = 0;
    float startLevel = 0;
    uint8_t alarmMode = 0;
    float alarmLevel = 0;
    uint8_t thirdTable = 0;
};

struct Record {
    int32_t time = 0; // hundredths with a time factor of 10,000
    std::vector<int16_t> samples;
};

// The instrument's data file, built from named fields.
struct InstrumentFile {
    std::vector<Channel> channels; // ascending channel numbers
    std::vector<Record> records;
    std::vector<int> presentUnits = {1, 2};
    int32_t interval = 10; // hundredths
    int32_t triggerIndex = 3, startIndex = 2;
    uint8_t year = 26, month = 3, day = 14, hour = 12, minute = 30, second = 15;
    int32_t slotsOverride = -1;

    int n() const { return int(channels.size()); }
    int64_t DataStart() const { return 732 + 428LL * n() + 900; }

    std::vector<uint8_t> Build() const
    {
        const int64_t n = this->n();
        std::vector<uint8_t> f(size_t(DataStart() + int64_t(records.size()) * (n + 3) * 2), 0);
        uint8_t* h = f.data();
        std::memcpy(h, "//TW8400DAT", 11);
        PutI32BE(h + 132, int32_t(DataStart()));
        PutI32BE(h + 136, slotsOverride >= 0 ? slotsOverride : int32_t(records.size()));
        PutI16BE(h + 144, int16_t(n));
        for (const Channel& c : channels) {
            uint8_t* mask = h + 148 + size_t((c.number - 1) / 10) * 2;
            PutI16BE(mask, int16_t(platform::GetU16BE(mask) | (1u << ((c.number - 1) % 10))));
        }
        PutI32BE(h + 208, triggerIndex);
        PutI32BE(h + 212, 10000);
        PutI16BE(h + 268, 1);
        for (int u : presentUnits)
            h[271 + u] = 1;
        PutI32BE(h + 304, interval);
        PutI32BE(h + 308, interval);
        const uint8_t start[7] = {year, month, day, 0, hour, minute, second};
        std::memcpy(h + 316, start, 7);
        PutI32BE(h + 344, startIndex);
        PutI32BE(h + 592, 1);
        for (size_t i = 0; i < channels.size(); ++i) {
            const Channel& c = channels[i];
            uint8_t* a = h + 672 + i * 292;
            a[0] = c.kind;
            a[1] = c.selector;
            a[2] = c.junction;
            a[3] = c.unitSelector;
            PutI16BE(a + 6, c.gauge);
            PutI32BE(a + 8, c.balance);
            uint8_t* b = h + 672 + 292 * n + i * 40;
            b[0] = c.scaling ? 1 : 0;
            PutF32BE(b + 4, c.in1);
            PutF32BE(b + 8, c.in2);
            PutF32BE(b + 12, c.out1);
            PutF32BE(b + 16, c.out2);
            b[29] = c.decimalsPlusOne;
            std::memcpy(b + 32, c.unit, std::strlen(c.unit));
            uint8_t* st = h + 716 + 332 * n + i * 16;
            st[0] = c.startMode;
            PutF32BE(st + 4, c.startLevel);
            uint8_t* al = h + 732 + 380 * n + i * 48;
            al[1] = c.alarmMode;
            PutF32BE(al + 4, c.alarmLevel);
            al[9] = 1;
            h[732 + 428 * n + 600 + c.number - 1] = c.thirdTable;
        }
        for (size_t r = 0; r < records.size(); ++r) {
            uint8_t* p = h + DataStart() + int64_t(r) * (n + 3) * 2;
            PutI32BE(p + 2, records[r].time);
            for (int c = 0; c < n; ++c)
                PutI16BE(p + 6 + c * 2, records[r].samples[size_t(c)]);
        }
        return f;
    }
};

// Three channels; a ring of five records whose oldest sits in slot 2.
InstrumentFile SampleFile()
{
    InstrumentFile f;
    Channel volt{.number = 1, .kind = 1, .selector = 1, .scaling = true, .in1 = 10, .in2 = 0, .out1 = 100,
                 .out2 = 0, .decimalsPlusOne = 3, .unit = "kPa", .startMode = 1, .startLevel = 1.5f,
                 .alarmMode = 1, .alarmLevel = 2.5f};
    // Levels in the file are degrees Celsius; this channel shows kelvin.
    Channel tc{.number = 2, .kind = 2, .selector = 0, .junction = 1, .unitSelector = 1, .startMode = 1,
               .startLevel = 25.0f, .alarmMode = 1, .alarmLevel = 100.0f};
    Channel strain{.number = 15, .kind = 7, .selector = 0, .gauge = 200, .balance = 40000, .thirdTable = 1};
    f.channels = {volt, tc, strain};
    const int32_t times[5] = {30, 40, 0, 10, 20};
    for (int s = 0; s < 5; ++s)
        f.records.push_back({times[s], {int16_t(100 * s + 1), int16_t(-(100 * s + 2)), int16_t(0x1234 + s)}});
    return f;
}

class Convert : public ::testing::Test {
protected:
    std::string Write(const std::vector<uint8_t>& bytes, const char* name = "DATA0001.DAT")
    {
        const std::string path = (m_ini.Dir() / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string Out(const char* name = "out.smf") const { return (m_ini.Dir() / name).string(); }

    // The converted file's samples, as its data section holds them.
    std::vector<UNEVEN_DATA0> Samples(CMeasureFile& smf, CDataList& list)
    {
        CFileEx* data = smf.GetDataFile(0);
        EXPECT_NE(data, nullptr);
        if (!data)
            return {};
        data->Seek(20, 1);
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        CFileTW2200 section(data, &common, &ext);
        EXPECT_EQ(section.ReadHeader(true), 0) << section.GetErrorText();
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

TEST_F(Convert, RecognisesTheFileByItsFirstFiveCharacters)
{
    std::vector<uint8_t> bytes(16, 0);
    std::memcpy(bytes.data(), "//TW8xxxx", 9);
    EXPECT_EQ(CConvTW2200::IsInstrumentFile(Write(bytes, "a.dat").c_str()), 1);
    std::memcpy(bytes.data(), "//TW7400DAT", 11);
    EXPECT_EQ(CConvTW2200::IsInstrumentFile(Write(bytes, "b.dat").c_str()), 0);
    EXPECT_EQ(CConvTW2200::IsInstrumentFile(Write({'/', '/'}, "c.dat").c_str()), 0);
    EXPECT_EQ(CConvTW2200::IsInstrumentFile(Out("missing.dat").c_str()), 0);
}

TEST_F(Convert, ConvertedFileReadsBackWithValuesTimesAndChannels)
{
    const std::string src = Write(SampleFile().Build());
    const std::string dst = Out();
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1);

    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1) << smf.GetErrorText();
    int32_t code1 = -1, code2 = -1;
    smf.GetDataCode(code1, code2);
    EXPECT_EQ(code1, 1);
    EXPECT_EQ(code2, 0);
    ASSERT_EQ(smf.GetDeviceNum(), 1);
    EXPECT_EQ(smf.GetDeviceType(0), 401);
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    ASSERT_EQ(smf.GetConfig(meas, trig, alrm), 1);
    EXPECT_EQ(meas.GetPeriodMicroseconds(), 100000u);
    EXPECT_EQ(meas.GetMeasTimeField(4), 500); // 5 lines x 100 ms = 0.5 s

    DEVICE_COMMON common;
    ASSERT_NE(smf.GetDeviceCommonInf(0, common), nullptr);
    EXPECT_EQ(common.GetSamplingPeriod(), 100000u);
    EXPECT_EQ(common.GetHeaderSamplingRate(), 100000u);
    EXPECT_EQ(common.GetDeviceType(), "TW8400");
    EXPECT_EQ(common.GetChannelRecordCount(), 300);
    EXPECT_EQ(common.GetSampleCount(), 5);
    EXPECT_EQ(common.GetTriggerAddr(), 1); // trigger index 3 - start index 2
    EXPECT_EQ(common.GetRecStartTime(), (DEVICE_TIME{15, 30, 12, 14, 3, 2026, 0}));

    struct ChannelCase { int ch; int32_t type, range, unit; const char* module; };
    const ChannelCase cases[] = {
        {1, 1, 4, -1, "TW8400"},        // 20 V with a user unit "kPa"
        {2, 2, 9, 101, "TW8400"},       // thermocouple K, unit selector 1: K
        {15, 7, 19, 4, "TW8400"},       // strain 20,000 ue
        {3, -9, 0, 111, "TW8400"},      // not present, unit present
        {31, -9, 0, 111, "--------"},   // unit 4 absent
    };
    for (const ChannelCase& c : cases) {
        AMP_INF inf;
        ASSERT_NE(smf.GetAmpInf(0, c.ch - 1, inf), nullptr) << c.ch;
        EXPECT_EQ(inf.GetTag(), "//CHINF-" + std::string(c.ch < 10 ? "0" : "") + std::to_string(c.ch));
        EXPECT_EQ(inf.GetAmpType(), c.type) << c.ch;
        EXPECT_EQ(inf.I32(70), c.range) << c.ch;
        EXPECT_EQ(inf.GetUnitCode(), c.unit) << c.ch;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf.data() + 192)), c.module) << c.ch;
        EXPECT_EQ(inf.I32(184), (c.ch + 9) / 10) << c.ch;
    }
    AMP_INF volt, tc, strain;
    smf.GetAmpInf(0, 0, volt);
    smf.GetAmpInf(0, 1, tc);
    smf.GetAmpInf(0, 14, strain);
    EXPECT_EQ(volt.GetUserScaleOn(), 1);
    EXPECT_DOUBLE_EQ(volt.GetX1(), 10.0);
    EXPECT_DOUBLE_EQ(volt.GetY1(), 100.0);
    EXPECT_EQ(volt.GetDecPoint(), 2);
    EXPECT_EQ(volt.GetUserUnit(), "kPa");
    EXPECT_EQ(volt.I32(209), 1);
    EXPECT_FLOAT_EQ(volt.F32(213), 1.5f);
    EXPECT_EQ(volt.I32(233), 1);
    EXPECT_FLOAT_EQ(volt.F32(249), 2.5f);
    EXPECT_EQ(volt.U8(265), 1);
    EXPECT_EQ(tc.I32(90), 1);
    EXPECT_NEAR(tc.F32(213), 298.15f, 1e-3);
    EXPECT_NEAR(tc.F32(249), 373.15f, 1e-3);
    EXPECT_EQ(strain.I32(98), 32768); // 40,000 limited
    EXPECT_DOUBLE_EQ(strain.F64(74), 2.0);
    EXPECT_EQ(strain.I32(82), 200);

    // The ring from its oldest record (slot 2), times from the start time.
    CDataList list;
    const std::vector<UNEVEN_DATA0> samples = Samples(smf, list);
    ASSERT_EQ(samples.size(), 5u);
    const int32_t startTime = 12 * 360000 + 30 * 6000 + 15 * 100;
    const int32_t startDay = GetDayCount(26, 3, 14);
    const int slotOrder[5] = {2, 3, 4, 0, 1};
    for (int k = 0; k < 5; ++k) {
        const int s = slotOrder[k];
        EXPECT_EQ(samples[size_t(k)].time, startTime + 10 * k) << k;
        EXPECT_EQ(samples[size_t(k)].day, startDay) << k;
        EXPECT_EQ(samples[size_t(k)].values[0], int16_t(100 * s + 1)) << k;
        EXPECT_EQ(samples[size_t(k)].values[1], int16_t(-(100 * s + 2))) << k;
        EXPECT_EQ(samples[size_t(k)].values[2], int16_t(0x1234 + s)) << k;
    }
}

TEST_F(Convert, ExtensionRecordTakesTheFileSettings)
{
    InstrumentFile f = SampleFile();
    const std::string src = Write(f.Build());
    const std::string dst = Out();
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1);
    CFileEx* head = smf.GetDeviceCommonFile(0);
    ASSERT_NE(head, nullptr);
    const int64_t at = head->GetPosition();
    DEVICE_EXT_TW2200 ext;
    ASSERT_EQ(head->Seek(at + 2336, 0), at + 2336);
    ASSERT_EQ(head->Read(ext.data(), 1024), 1024);
    EXPECT_EQ(ext.I32(230), 10);      // first interval entry
    EXPECT_EQ(ext.I32(398), 5);       // record slots
    EXPECT_EQ(ext.I32(440), 1);       // a third-table byte is set (channel 15)
    EXPECT_EQ(ext.U8(219), 1);        // interval kind 0 + 1
    EXPECT_EQ(ext.I32(452), -10);     // calibration channel 0 x 10 + 0 - 10
    EXPECT_EQ(ext.I32(DEVICE_EXT_TW2200::kFixedInterval), 1);
}

TEST_F(Convert, SampleNumbersAsTheTimeAxis)
{
    m_ini.Write("TW8400", "DISP_DATA_TYPE", "1");
    InstrumentFile f = SampleFile();
    for (Record& r : f.records)
        r.time += 3; // 3 hundredths off the grid of 10
    f.records[2].time = 0;
    const std::string src = Write(f.Build());
    const std::string dst = Out();
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1);
    CDataList list;
    const std::vector<UNEVEN_DATA0> samples = Samples(smf, list);
    ASSERT_EQ(samples.size(), 5u);
    const int32_t startTime = 12 * 360000 + 30 * 6000 + 15 * 100;
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(samples[size_t(k)].time, startTime + 100 * k) << k; // sample k x 1 s
}

TEST_F(Convert, DataSectionWithoutTheDevicesOwnRecordIsRefused)
{
    const std::string src = Write(SampleFile().Build());
    const std::string good = Out("good.smf");
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), good.c_str()), 1);
    int64_t section = 0;
    {
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(good.c_str()), 1);
        CFileEx* data = smf.GetDataFile(0);
        ASSERT_NE(data, nullptr);
        section = data->GetPosition() + 20;
        DevicePtr dev(new CDevTW2200());
        ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
        EXPECT_EQ(dev->GetSampleCount(), 5);
    }
    struct Case { const char* what; std::function<void(std::vector<uint8_t>&, size_t)> spoil; };
    const std::vector<Case> cases = {
        {"tag of zeros", [](std::vector<uint8_t>& b, size_t at) { std::fill_n(b.begin() + long(at), 12, 0); }},
        {"a section of zeros",
         [](std::vector<uint8_t>& b, size_t at) { std::fill(b.begin() + long(at), b.end(), 0); }},
        {"another tag", [](std::vector<uint8_t>& b, size_t at) { std::memcpy(&b[at], "//DATA-0001", 12); }},
        {"another device's record", [](std::vector<uint8_t>& b, size_t at) { std::memcpy(&b[at], "//PRIV-0002", 12); }},
    };
    std::ifstream in(good, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const Case& c : cases) {
        std::vector<uint8_t> spoilt = bytes;
        c.spoil(spoilt, size_t(section));
        const std::string path = Write(spoilt, "spoilt.smf");
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(path.c_str()), 1) << c.what;
        DevicePtr dev(new CDevTW2200());
        EXPECT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 0) << c.what;
        EXPECT_EQ(dev->GetLastError(), 3) << c.what;

        // The reader says why.
        CFileEx* data = smf.GetDataFile(0);
        ASSERT_NE(data, nullptr);
        data->Seek(20, 1);
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        common.SetTagForIndex(0);
        CFileTW2200 reader(data, &common, &ext);
        EXPECT_EQ(reader.ReadHeader(true), 1) << c.what;
        EXPECT_NE(reader.GetErrorText().find("//PRIV-"), std::string::npos) << reader.GetErrorText();
    }
}

TEST_F(Convert, UnsoundFilesAreRefusedAndLeaveNoOutput)
{
    struct Case { const char* what; std::function<void(std::vector<uint8_t>&)> spoil; };
    const InstrumentFile f = SampleFile();
    const std::vector<Case> cases = {
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(600); }},
        {"records cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
        {"blocks cut", [&](std::vector<uint8_t>& b) { b.resize(size_t(f.DataStart() - 10)); }},
        {"a billion slots", [](std::vector<uint8_t>& b) { PutI32BE(b.data() + 136, 1000000000); }},
        {"negative slots", [](std::vector<uint8_t>& b) { PutI32BE(b.data() + 136, -1); }},
        {"data start beyond the end", [](std::vector<uint8_t>& b) { PutI32BE(b.data() + 132, 0x7FFFFFFF); }},
        {"data start inside the blocks", [](std::vector<uint8_t>& b) { PutI32BE(b.data() + 132, 700); }},
        {"channel count 301", [](std::vector<uint8_t>& b) { PutI16BE(b.data() + 144, 301); }},
        {"masks disagree with n", [](std::vector<uint8_t>& b) { PutI16BE(b.data() + 144, 2); }},
        {"month 13", [](std::vector<uint8_t>& b) { b[317] = 13; }},
        {"no interval", [](std::vector<uint8_t>& b) {
             PutI32BE(b.data() + 304, 0);
             PutI32BE(b.data() + 308, 0);
         }},
        {"wrong tag", [](std::vector<uint8_t>& b) { b[2] = 'X'; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = f.Build();
        c.spoil(bytes);
        const std::string src = Write(bytes);
        const std::string dst = Out();
        EXPECT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dst)) << c.what;
        CConvTW2200 reader;
        EXPECT_FALSE(reader.Open(src.c_str()) && c.what != std::string("no interval")) << c.what;
    }
}

TEST_F(Convert, CorruptedHeadersNeverBreakTheConversion)
{
    // Bytes of the header and the blocks spoiled at random (fixed seed): the
    // conversion either succeeds or fails cleanly, and never leaves a partial file.
    const std::vector<uint8_t> good = SampleFile().Build();
    std::mt19937 rng(8400);
    for (int round = 0; round < 100; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[5 + rng() % (bytes.size() - 5)] = uint8_t(rng());
        const std::string src = Write(bytes);
        const std::string dst = Out();
        const int result = CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str());
        EXPECT_EQ(std::filesystem::exists(dst), result == 1) << round;
        std::filesystem::remove(dst);
    }
}

TEST_F(Convert, MissingSourceOrUnwritableDestinationFails)
{
    const std::string src = Write(SampleFile().Build());
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(Out("none.dat").c_str(), Out().c_str()), 0);
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), (m_ini.Dir() / "no-such-folder" / "x.smf").string().c_str()), 0);
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), ""), 0);
}

} // namespace
