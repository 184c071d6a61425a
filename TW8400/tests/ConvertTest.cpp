// Conversion of the instrument's own data file into a measurement file: a
// file built big-endian from named fields, converted and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "framework/ConvNotice.h"
#include "framework/Log.h"
#include "framework/MeasureFile.h"
#include "platform/core/Bytes.h"
#include "testing/records/TW8400DataFile.h"

using namespace tw8400test;

namespace {

using platform::PutI16BE;
using platform::PutI32BE;

using DevicePtr = std::unique_ptr<CDevTW2200, DeviceDeleter>;

// The ways records of one channel may be converted, the narrowest first.
const std::pair<CConvTW2200::Steps, const char*> kSteps[] = {
    {CConvTW2200::Steps::One, "one record at a time"},
    {CConvTW2200::Steps::Avx2, "eight records a step with AVX2"},
    {CConvTW2200::Steps::Vbmi, "sixteen records a step with AVX-512 VBMI"},
};
using Channel = testing_support::TW8400DataChannel;
using Record = testing_support::TW8400DataRecord;
using InstrumentFile = testing_support::TW8400DataFile;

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
    const uint32_t times[5] = {30, 40, 0, 10, 20};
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

// The 300 channel sections of a converted file: each is the record that the
// channel object of its own channel number holds (MakeChannel), made for
// every channel or not, whatever units are present, how the unit tables
// and the unit mode are set and which channel the calibration names; and
// the calibration channel's entries of the extension record are its real
// values.
TEST_F(Convert, EveryChannelSectionIsItsChannelObjectsRecord)
{
    struct Case {
        const char* what;
        std::vector<int> present, units;
        int16_t unitMode, unitValue;
        int calibration; // channel, 0 for none
    };
    const Case cases[] = {
        {"units 1 and 3, unit tables set", {1, 2, 25}, {1, 3}, 0, 1, 0},
        {"unit mode 3, a negative unit value, an absent calibration channel", {4}, {1, 2, 30}, 3, -2, 57},
        {"a present calibration channel, every unit present", {12, 13, 299}, {}, 0, 4, 13},
    };
    for (const Case& c : cases) {
        InstrumentFile f;
        for (int ch : c.present)
            f.channels.push_back({.number = ch, .kind = uint8_t(ch == 25 ? 2 : 1), .selector = 1, .thirdTable = 1});
        f.presentUnits = c.units;
        if (f.presentUnits.empty())
            for (int u = 1; u <= 30; ++u)
                f.presentUnits.push_back(u);
        f.unitMode = c.unitMode;
        f.records = {{0, std::vector<int16_t>(c.present.size(), 7)}, {10, std::vector<int16_t>(c.present.size(), 8)}};
        std::vector<uint8_t> bytes = f.Build();
        PutI16BE(bytes.data() + 268, c.unitValue);
        const size_t tables = size_t(732 + 428 * f.n());
        for (size_t ch = 1; ch <= 300; ++ch) {
            bytes[tables + ch - 1] = uint8_t(ch * 7 % 251);
            bytes[tables + 300 + ch - 1] = uint8_t(ch * 13 % 251);
        }
        bytes[348] = uint8_t((c.calibration + 10) / 10);
        bytes[349] = uint8_t((c.calibration + 10) % 10);
        for (size_t k = 0; k < 15; ++k) {
            PutI32BE(bytes.data() + 352 + 16 * k, int32_t(1000 + 100 * k));
            PutI32BE(bytes.data() + 356 + 16 * k, int32_t(-500 - 10 * k));
        }
        const std::string src = Write(bytes);
        const std::string dst = Out();
        ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1) << c.what;
        std::ifstream in(dst, std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t first = file.find("//CHINF-01");
        ASSERT_NE(first, std::string::npos) << c.what;
        ASSERT_GE(file.size(), first + 300 * AMP_INF::kSize) << c.what;

        CConvTW2200 reference;
        ASSERT_TRUE(reference.Open(src.c_str())) << reference.GetErrorText();
        DEVICE_EXT_TW2200 ext;
        CDevTW2200::InitDeviceExt(&ext);
        reference.FillExtension(ext.data());
        for (int ch = 1; ch <= 300; ++ch) {
            AMP_INF record;
            reference.MakeChannel(ch, ext.data())->GetAmpInf(record);
            EXPECT_EQ(file.compare(first + size_t(ch - 1) * AMP_INF::kSize, AMP_INF::kSize,
                                   reinterpret_cast<const char*>(record.data()), AMP_INF::kSize),
                      0)
                << c.what << ", channel " << ch;
        }
        // The extension record: after the device's common record.
        const size_t device = file.find("//PRIV-0001");
        ASSERT_NE(device, std::string::npos);
        const size_t entries = device + 2336 + 456;
        EXPECT_EQ(file.compare(entries, 15 * 28, reinterpret_cast<const char*>(ext.data() + 456), 15 * 28), 0)
            << c.what;
        std::filesystem::remove(dst);
    }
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

TEST_F(Convert, RingIsCopiedFromItsOldestRecordAndNeverRunsBackInTime)
{
    // Slot times (hundredths); kBlank marks a slot the instrument never
    // wrote (all bytes zero). Channel 1 of slot s holds 100 x s + 1.
    constexpr int64_t kBlank = -1;
    struct Case {
        const char* what;
        std::vector<int64_t> slots;
        std::vector<int> order; // slots in the order they must come out
    };
    const std::vector<Case> cases = {
        {"in slot order", {0, 10, 20, 30}, {0, 1, 2, 3}},
        {"oldest in the middle", {30, 40, 0, 10, 20}, {2, 3, 4, 0, 1}},
        {"unused slots at the end", {0, 10, 20, kBlank, kBlank}, {0, 1, 2}},
        {"no record at time 0: wrapped more than once", {50, 60, 70, 30, 40}, {3, 4, 0, 1, 2}},
        {"the first record at time 0, not the last", {10, 20, 0, kBlank}, {2, 0, 1}},
        {"a record of zeros at time 0 is a sample", {kBlank, 10, 20, kBlank}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        InstrumentFile f = SampleFile();
        f.records.clear();
        for (size_t s = 0; s < c.slots.size(); ++s) {
            if (c.slots[s] == kBlank)
                f.records.push_back({0, {0, 0, 0}});
            else
                f.records.push_back({uint32_t(c.slots[s]), {int16_t(100 * s + 1), 2, 3}});
        }
        const std::string src = Write(f.Build());
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1) << c.what;
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1) << c.what;
        DEVICE_COMMON common;
        ASSERT_NE(smf.GetDeviceCommonInf(0, common), nullptr);
        EXPECT_EQ(common.GetSampleCount(), int64_t(c.order.size())) << c.what;
        CDataList list;
        const std::vector<UNEVEN_DATA0> samples = Samples(smf, list);
        ASSERT_EQ(samples.size(), c.order.size()) << c.what;
        const DATE_TIME start{12 * 360000 + 30 * 6000 + 15 * 100, GetDayCount(26, 3, 14)};
        for (size_t k = 0; k < samples.size(); ++k) {
            const int s = c.order[k];
            const int64_t t = c.slots[size_t(s)] == kBlank ? 0 : c.slots[size_t(s)];
            EXPECT_EQ(DiffDateTimeTicks(start, {samples[k].time, samples[k].day}), t) << c.what << ", sample " << k;
            EXPECT_EQ(samples[k].values[0], c.slots[size_t(s)] == kBlank ? 0 : 100 * s + 1) << c.what << ", " << k;
        }
    }
}

// An instrument whose clock was set back while it recorded writes records
// whose times run back. Every record is kept, in ring order from the
// oldest; from where the times run back on, the records go on one step of
// the time axis after the record before them, keeping their own spacing,
// and the user is told at which sample of the recording that begins.
TEST_F(Convert, RecordsWhoseTimesRunBackAreKeptAndGoOnAtTheInterval)
{
    constexpr int64_t kBlank = -1;
    struct Case {
        const char* what;
        std::vector<int64_t> slots; // time words; kBlank: a slot never written
        std::vector<int> order;     // slots in the order they must come out
        std::vector<int64_t> at;    // their times on the axis, in hundredths from the start
        int64_t firstSample, places;
        int dispType = 0;
        int32_t factor = 10000;
        int32_t startIndex = 2; // the header's start of the ring
    };
    // The interval is 10 hundredths.
    const std::vector<Case> cases = {
        {"a record runs back", {0, 20, 10, 30}, {0, 1, 2, 3}, {0, 20, 30, 50}, 3, 1},
        {"two rings in one", {0, 10, 0, 10}, {0, 1, 2, 3}, {0, 10, 20, 30}, 3, 1, 0, 10000, 0},
        {"a record runs back to its neighbour's time", {0, 10, 20, 19, 25}, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 36}, 4,
         1},
        {"twice", {0, 100, 50, 60, 5, 200}, {0, 1, 2, 3, 4, 5}, {0, 100, 110, 120, 130, 325}, 3, 2},
        {"in a ring whose oldest record is in the middle", {30, 40, 0, 10, 5}, {2, 3, 4, 0, 1}, {0, 10, 20, 45, 55}, 3,
         1},
        {"with slots never written after it", {0, 20, 10, kBlank, 30}, {0, 1, 2, 4}, {0, 20, 30, 50}, 3, 1},
        {"the last record", {0, 10, 20, 30, 1}, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40}, 5, 1},
        {"a time factor of 2", {0, 20, 10, 30}, {0, 1, 2, 3}, {0, 40, 50, 90}, 3, 1, 0, 20000},
        // One second a sample: each sample's number x 1 s, and a second
        // after the one before where the times run back.
        {"a time axis of sample numbers", {0, 10, 20, 10, 20}, {0, 1, 2, 3, 4}, {0, 100, 200, 300, 400}, 4, 1, 1},
    };
    const DATE_TIME start{12 * 360000 + 30 * 6000 + 15 * 100, GetDayCount(26, 3, 14)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstrumentFile f = SampleFile();
        f.timeFactor = c.factor;
        f.startIndex = c.startIndex;
        f.records.clear();
        for (size_t s = 0; s < c.slots.size(); ++s) {
            if (c.slots[s] == kBlank)
                f.records.push_back({0, {0, 0, 0}});
            else
                f.records.push_back({uint32_t(c.slots[s]), {int16_t(100 * s + 1), 2, 3}});
        }
        const std::string src = Write(f.Build());
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ClearConvNotice();
        ASSERT_EQ(CConvTW2200::Convert(src.c_str(), dst.c_str(), c.dispType), 1);
        const std::string notice = TakeConvNotice();
        EXPECT_NE(notice.find("run back at sample " + std::to_string(c.firstSample) + " of the recording"),
                  std::string::npos)
            << notice;
        EXPECT_EQ(notice.find("places in all") != std::string::npos, c.places > 1) << notice;
        if (c.places > 1)
            EXPECT_NE(notice.find("at " + std::to_string(c.places) + " places in all"), std::string::npos) << notice;

        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1);
        DEVICE_COMMON common;
        ASSERT_NE(smf.GetDeviceCommonInf(0, common), nullptr);
        EXPECT_EQ(common.GetSampleCount(), int64_t(c.order.size()));
        CDataList list;
        const std::vector<UNEVEN_DATA0> samples = Samples(smf, list);
        ASSERT_EQ(samples.size(), c.order.size());
        for (size_t k = 0; k < samples.size(); ++k) {
            EXPECT_EQ(samples[k].values[0], 100 * c.order[k] + 1) << "sample " << k;
            EXPECT_EQ(DiffDateTimeTicks(start, {samples[k].time, samples[k].day}), c.at[k]) << "sample " << k;
        }
    }
    // A file whose times never run back has nothing to tell.
    ClearConvNotice();
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(Write(SampleFile().Build()).c_str(), Out().c_str()), 1);
    EXPECT_EQ(TakeConvNotice(), "");
}

// A ring whose instrument's clock was set back to exactly 0 holds two
// records at time 0: the one the header names as the ring's start is the
// oldest, wherever the other lies. Where the header names neither, the
// oldest cannot be told and the file is refused with the reason, never
// converted in a rotated order.
TEST_F(Convert, ARingWithTwoRecordsAtTimeZeroStartsWhereItsHeaderSays)
{
    // 20 slots. The recording began at slot `began`; 15 records later the
    // clock was set back to 0, and the records went on from there.
    struct Case {
        const char* what;
        int32_t began;
        int32_t startIndex;
        bool converted;
    } cases[] = {
        {"in slot order", 0, 0, true},
        {"the clock set back in a slot below the oldest record", 5, 5, true},
        {"a header that names a record not at time 0", 5, 7, false},
        {"a header beyond the ring", 5, 40, false},
    };
    constexpr int32_t kSlots = 20, kBack = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstrumentFile f = SampleFile();
        f.startIndex = c.startIndex;
        f.records.assign(size_t(kSlots), {});
        for (int32_t age = 0; age < kSlots; ++age) {
            const int32_t slot = (c.began + age) % kSlots;
            const uint32_t time = uint32_t(10 * (age < kBack ? age : age - kBack));
            f.records[size_t(slot)] = {time, {int16_t(100 + age), 2, 3}};
        }
        const std::string src = Write(f.Build());
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ClearConvNotice();
        ASSERT_EQ(CConvTW2200::Convert(src.c_str(), dst.c_str(), 0), c.converted ? 1 : 0);
        const std::string notice = TakeConvNotice();
        if (!c.converted) {
            EXPECT_NE(notice.find("The oldest record of this instrument file's ring cannot be told: 2 of its records "
                                  "lie at time 0"),
                      std::string::npos)
                << notice;
            EXPECT_FALSE(std::filesystem::exists(dst));
            continue;
        }
        EXPECT_NE(notice.find("run back at sample 16 of the recording"), std::string::npos) << notice;
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1);
        CDataList list;
        const std::vector<UNEVEN_DATA0> samples = Samples(smf, list);
        ASSERT_EQ(samples.size(), size_t(kSlots));
        const DATE_TIME start{12 * 360000 + 30 * 6000 + 15 * 100, GetDayCount(26, 3, 14)};
        for (int32_t k = 0; k < kSlots; ++k) {
            EXPECT_EQ(samples[size_t(k)].values[0], 100 + k) << "sample " << k;
            // From the record set back on, one interval after the one before.
            EXPECT_EQ(DiffDateTimeTicks(start, {samples[size_t(k)].time, samples[size_t(k)].day}), 10 * k)
                << "sample " << k;
        }
    }
}

TEST_F(Convert, RecordsThatCannotBePutInTimeOrderAreRefused)
{
    struct Case { const char* what; std::vector<uint32_t> times; int32_t factor; };
    const Case cases[] = {
        // 100,000,000 / 10,000 hundredths a time word: past the year 9999.
        {"a record beyond the calendar", {0, 10, 3000000000u, 20}, 100000000},
        {"no time factor", {0, 10, 20}, 0},
        {"a negative time factor", {0, 10, 20}, -10000},
    };
    for (const Case& c : cases) {
        InstrumentFile f = SampleFile();
        f.timeFactor = c.factor;
        f.records.clear();
        for (uint32_t t : c.times)
            f.records.push_back({t, {1, 2, 3}});
        const std::string src = Write(f.Build());
        const std::string dst = Out();
        EXPECT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dst)) << c.what;
    }
}

TEST_F(Convert, TwoDigitYearsReadTheSameInTheStartTimeAndTheSamples)
{
    struct Case { uint8_t year; int32_t full; };
    const Case cases[] = {{0, 2000}, {79, 2079}, {80, 2080}, {81, 1981}, {99, 1999}};
    for (const Case& c : cases) {
        InstrumentFile f = SampleFile();
        f.year = c.year;
        const std::string src = Write(f.Build());
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1) << int(c.year);
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1);
        DEVICE_COMMON common;
        ASSERT_NE(smf.GetDeviceCommonInf(0, common), nullptr);
        EXPECT_EQ(common.GetRecStartTime().year, c.full) << int(c.year);
        CDataList list;
        const std::vector<UNEVEN_DATA0> samples = Samples(smf, list);
        ASSERT_FALSE(samples.empty());
        DATE_TIME_FIELDS first;
        ASSERT_TRUE(SplitDateTime(samples[0].time, samples[0].day, first));
        EXPECT_EQ(first.year, c.full) << int(c.year);
        EXPECT_EQ(first.month, 3);
        EXPECT_EQ(first.day, 14);
    }
}

TEST_F(Convert, NegativeGaugeRatesKeepTheirHundredths)
{
    InstrumentFile f = SampleFile();
    const int16_t gauges[] = {-5, -1, -210, 5, 199};
    for (int16_t g : gauges) {
        f.channels[2].gauge = g; // the strain channel
        const std::string src = Write(f.Build());
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 1);
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(dst.c_str()), 1);
        AMP_INF strain;
        ASSERT_NE(smf.GetAmpInf(0, 14, strain), nullptr);
        EXPECT_EQ(strain.I32(82), g);
        EXPECT_DOUBLE_EQ(strain.F64(74), g * 0.01);
    }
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

// The converted files of a table of instrument files, byte for byte, as a
// checksum of the whole output: the conversion may change how it works, never
// what it writes. The files cover one, a few and 300 channels, records that
// span several of the writer's records and the converter's read blocks, rings
// whose oldest record lies inside a read block, blank slots, days that end
// during the recording, time factors other than 1 and the time axis of sample
// numbers. Each file is converted in every way of taking records the
// processor allows.
TEST_F(Convert, ConvertedBytesStayTheSame)
{
    struct Case {
        const char* what;
        int channels;
        int32_t records;
        int32_t oldest;   // slot of the record at time 0
        int32_t step;     // time words between records
        int32_t factor;   // the file's time factor
        int blankEvery;   // every k-th slot never written (0: none)
        int dispType;
        uint8_t hour, minute;
        uint64_t fnv;     // FNV-1a of the converted file
    };
    const Case cases[] = {
        {"one channel, a day ends", 1, 40000, 0, 1, 10000, 0, 0, 23, 59, 0x9c8e88266f953187},
        {"one channel, ring across read blocks", 1, 40000, 23000, 1, 10000, 0, 0, 8, 0, 0xf0b761b2d840abb4},
        {"three channels, blank slots", 3, 3000, 1200, 5, 10000, 7, 0, 12, 30, 0x4774a0ae7bd45edd},
        {"seven channels, time factor 2", 7, 5000, 4999, 3, 20000, 0, 0, 23, 58, 0x32579851881b0d94},
        {"300 channels", 300, 700, 250, 10, 10000, 0, 0, 0, 0, 0x5402ed25349a26dd},
        {"sample numbers, time factor 1/2", 2, 9000, 100, 7, 5000, 0, 1, 23, 59, 0x781d2a96525be1e5},
        {"one channel, ring across chunks, a day ends", 1, 150000, 70001, 1, 10000, 0, 0, 23, 58, 0xea2b038e839deb69},
        {"one channel, blank slots, a day ends", 1, 100000, 5, 3, 10000, 11, 0, 23, 59, 0xd127ccd6a3cb00a5},
        {"300 channels across read chunks", 300, 1500, 1234, 2, 10000, 0, 0, 9, 0, 0x7b27fe6da7da579a},
    };
    for (const Case& c : cases) {
        InstrumentFile f;
        for (int k = 0; k < c.channels; ++k)
            f.channels.push_back({.number = k + 1, .kind = 1, .selector = 1});
        f.presentUnits.clear();
        for (int u = 1; u <= (c.channels + 9) / 10; ++u)
            f.presentUnits.push_back(u);
        f.interval = c.step * c.factor / 10000;
        f.timeFactor = c.factor;
        f.hour = c.hour;
        f.minute = c.minute;
        uint32_t seed = 8400;
        for (int32_t s = 0; s < c.records; ++s) {
            const int32_t age = (s - c.oldest + c.records) % c.records;
            Record r{uint32_t(age) * uint32_t(c.step), {}};
            if (c.blankEvery > 0 && age > 0 && s % c.blankEvery == 0) {
                r.time = 0;
                r.samples.assign(size_t(c.channels), 0);
            } else {
                for (int k = 0; k < c.channels; ++k) {
                    seed = seed * 1664525u + 1013904223u;
                    r.samples.push_back(int16_t(seed >> 16));
                }
            }
            f.records.push_back(std::move(r));
        }
        const std::string src = Write(f.Build());
        const std::string dst = Out();
        for (const auto& [steps, how] : kSteps) {
            if (!CConvTW2200::CanTakeSteps(steps))
                continue;
            CConvTW2200::LimitSteps(steps);
            ASSERT_EQ(CConvTW2200::Convert(src.c_str(), dst.c_str(), c.dispType), 1) << c.what;
            std::ifstream in(dst, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            uint64_t fnv = 14695981039346656037ull;
            for (char b : bytes)
                fnv = (fnv ^ uint8_t(b)) * 1099511628211ull;
            EXPECT_EQ(fnv, c.fnv) << c.what << ", " << how << ": " << bytes.size() << " bytes, 0x" << std::hex << fnv;
            std::filesystem::remove(dst);
        }
        CConvTW2200::LimitSteps(CConvTW2200::Steps::Vbmi);
    }
}

// Files of one channel go several records at a step where the processor
// allows it; each is converted every way there is and must come out byte
// for byte the same, or be refused every way, whatever a step meets at
// whichever of its places: records of equal times, blank slots, the end of a
// day, records that run back (once, often, to 0, across midnight, from the
// top of 32 bits, out of the calendar), time words with the top bit set or
// at the top of 32 bits, and the last records of a chunk or of a converted
// record.
TEST_F(Convert, StepsOfSeveralRecordsWriteWhatOneAtATimeWrites)
{
    struct Case {
        const char* what;
        std::function<uint32_t(int32_t age)> time; // of the record `age` records after the oldest
        int32_t records;
        uint8_t hour, minute;
        std::vector<int32_t> blank; // ages of slots never written
        bool refused;
    };
    const auto ramp = [](int32_t age) { return uint32_t(age) * 3; };
    const std::vector<Case> cases = {
        {"in order", ramp, 70000, 9, 0, {}, false},
        {"equal neighbours", [](int32_t a) { return uint32_t(a / 2 + a / 7); }, 4000, 9, 0, {}, false},
        {"blank slots", ramp, 4000, 9, 0, {1, 2, 7, 8, 9, 17, 100, 1011, 1012, 3998}, false},
        {"days end", [](int32_t a) { return uint32_t(a) * 997; }, 30000, 23, 59, {}, false},
        {"top bit set", [](int32_t a) { return a == 0 ? 0u : 0x7FFFF000u + uint32_t(a); }, 9000, 0, 0, {}, false},
        {"top of 32 bits", [](int32_t a) { return a == 0 ? 0u : 0xFFFFFFFFu - 4000u + uint32_t(a); }, 4001, 0, 0,
         {}, false},
        {"a record runs back", [](int32_t a) { return uint32_t(a == 2023 ? 5 : a); }, 4000, 9, 0, {}, false},
        {"a record runs back last", [](int32_t a) { return uint32_t(a == 3999 ? 5 : a); }, 4000, 9, 0, {}, false},
        // A converted record holds 1,011 samples: a run of steps begins at
        // each, and record 1,011 + 160 is the first of a step of 16 and of 8.
        {"a step's first record runs back", [](int32_t a) { return uint32_t(a < 1171 ? a : a - 50); }, 4000, 9, 0,
         {}, false},
        {"records run back at every third", [](int32_t a) { return uint32_t(a % 3 == 2 ? a / 2 : a); }, 4000, 9, 0,
         {}, false},
        {"the times run back to 0", [](int32_t a) { return uint32_t(a < 2500 ? a : a - 2500); }, 4000, 9, 0, {},
         false},
        {"the times run back over blank slots", [](int32_t a) { return uint32_t(a < 2000 ? 3 * a : a); }, 4000, 9, 0,
         {1999, 2000, 2001, 2017}, false},
        // Going on after the record before them, the records after one that
        // runs back pass midnight where their own times do not.
        {"the times run back before midnight", [](int32_t a) { return uint32_t(a < 2000 ? a * 997 : a * 2); }, 30000,
         23, 59, {}, false},
        {"the times run back from the top of 32 bits",
         [](int32_t a) { return a == 0 ? 0u : a < 2000 ? 0xFFFFFFFFu - 4000u + uint32_t(a) : uint32_t(a); }, 4001, 0,
         0, {}, false},
        // 466 days back at every other record: by the 6,438th time, the
        // times lie past the year 9999.
        {"the times run back until they leave the calendar",
         [](int32_t a) { return a == 0 || a % 2 ? uint32_t(a) : 0xF0000000u + uint32_t(a); }, 14000, 9, 0, {}, true},
    };
    for (const Case& c : cases) {
        InstrumentFile f;
        f.channels = {{.number = 1, .kind = 1, .selector = 1}};
        f.presentUnits = {1};
        f.interval = 1;
        f.hour = c.hour;
        f.minute = c.minute;
        const int32_t oldest = c.records / 3;
        f.startIndex = oldest; // the header names the ring's start, as the instrument writes it
        for (int32_t s = 0; s < c.records; ++s) {
            const int32_t age = (s - oldest + c.records) % c.records;
            const bool blank = std::find(c.blank.begin(), c.blank.end(), age) != c.blank.end();
            f.records.push_back({blank ? 0 : c.time(age), {blank ? int16_t(0) : int16_t(age * 7 - 20000)}});
        }
        const std::string src = Write(f.Build());
        std::vector<char> one;
        for (const auto& [steps, how] : kSteps) {
            if (!CConvTW2200::CanTakeSteps(steps))
                continue;
            CConvTW2200::LimitSteps(steps);
            const std::string dst = Out("converted.smf");
            std::filesystem::remove(dst);
            EXPECT_EQ(CConvTW2200::Convert(src.c_str(), dst.c_str(), 0), c.refused ? 0 : 1) << c.what << ", " << how;
            std::ifstream in(dst, std::ios::binary);
            const std::vector<char> out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (steps == CConvTW2200::Steps::One)
                one = out;
            EXPECT_EQ(out.size(), one.size()) << c.what << ", " << how;
            EXPECT_TRUE(out == one) << c.what << ", " << how;
        }
        CConvTW2200::LimitSteps(CConvTW2200::Steps::Vbmi);
    }
}

TEST_F(Convert, UnsoundFilesAreRefusedAndLeaveNoOutput)
{
    struct Case { const char* what; std::function<void(std::vector<uint8_t>&)> spoil; };
    const InstrumentFile f = SampleFile();
    const std::vector<Case> cases = {
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(600); }},
        {"blocks cut", [&](std::vector<uint8_t>& b) { b.resize(size_t(f.DataStart() - 10)); }},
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

// A file cut short, or whose header claims more records than it holds,
// converts the records it holds whole, and its user is told how many of
// those its header claims are missing (one record in the singular); one
// that holds no whole record is refused with the reason.
TEST_F(Convert, AFileCutShortConvertsItsWholeRecordsAndSaysSo)
{
    const InstrumentFile f = SampleFile();
    const int64_t records = int64_t(f.records.size());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        int result;
        std::string told;
    } cases[] = {
        {"the last record cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, 1,
         "its header claims " + std::to_string(records) + " records, but the file holds only " +
             std::to_string(records - 1) + " whole records"},
        {"a billion records claimed", [](std::vector<uint8_t>& b) { PutI32BE(b.data() + 136, 1000000000); }, 1,
         "its header claims 1000000000 records, but the file holds only " + std::to_string(records) +
             " whole records"},
        {"one record left", [&](std::vector<uint8_t>& b) { b.resize(size_t(f.DataStart() + f.RecordSize() + 1)); },
         1, "the file holds only 1 whole record. The record it holds is shown"},
        {"no whole record", [&](std::vector<uint8_t>& b) { b.resize(size_t(f.DataStart() + 2)); }, 0,
         "but the file holds no whole record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = f.Build();
        c.spoil(bytes);
        const std::string src = Write(bytes);
        const std::string dst = Out();
        std::filesystem::remove(dst);
        ClearConvNotice();
        EXPECT_EQ(CConvTW2200::Convert(src.c_str(), dst.c_str(), 0), c.result);
        const std::string notice = TakeConvNotice();
        EXPECT_NE(notice.find(c.told), std::string::npos) << notice;
        EXPECT_EQ(std::filesystem::exists(dst), c.result == 1);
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

// The converted file is written beside the destination under a temporary
// name and renamed over it when complete: a conversion that fails leaves an
// existing destination as it was, one that succeeds replaces it, and neither
// leaves a temporary file behind.
TEST_F(Convert, DestinationIsReplacedOnlyByACompleteConversion)
{
    const std::string dst = Out("kept.smf");
    const auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
            if (e.path().filename().string().find(".tmp-") != std::string::npos)
                names.push_back(e.path().filename().string());
        return names;
    };
    std::ofstream(dst, std::ios::binary) << "an earlier conversion";

    // Refused while its records are copied, after the head is written: its
    // last record lies past the year 9999.
    InstrumentFile beyond = SampleFile();
    beyond.timeFactor = 100000000;
    beyond.records = {{0, {1, 2, 3}}, {20, {1, 2, 3}}, {3000000000u, {1, 2, 3}}};
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(Write(beyond.Build()).c_str(), dst.c_str()), 0);
    EXPECT_EQ(contents(dst), "an earlier conversion");
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();

    ASSERT_EQ(CDevTW2200::ConvToSmfFile(Write(SampleFile().Build()).c_str(), dst.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(dst.c_str()), 1);
    DEVICE_COMMON common;
    ASSERT_NE(smf.GetDeviceCommonInf(0, common), nullptr);
    EXPECT_EQ(common.GetSampleCount(), 5);
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();

    // A folder of that name is never written into or replaced.
    std::filesystem::create_directories(m_ini.Dir() / "folder.smf");
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(Write(SampleFile().Build()).c_str(), Out("folder.smf").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_ini.Dir() / "folder.smf"));
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    // Nor a file the user protected.
    std::ofstream(Out("protected.smf"), std::ios::binary) << "kept by its owner";
    std::filesystem::permissions(Out("protected.smf"), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::others_read);
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(Write(SampleFile().Build()).c_str(), Out("protected.smf").c_str()), 0);
    EXPECT_EQ(contents(Out("protected.smf")), "kept by its owner");
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// Runs as the test TW8400_convert_full_disk, under a limit of the size a
// file may grow to (KX_FILE_SIZE_LIMIT bytes) with the signal of a write past
// it ignored: the write fails as it would on a full disk. The instrument file
// lies below the limit, its converted file above it.
TEST_F(Convert, AFailedWriteLeavesTheDestinationAsItWasAndSaysSo)
{
    const char* limit = std::getenv("KX_FILE_SIZE_LIMIT");
    if (!limit)
        GTEST_SKIP() << "runs under a file size limit only (ctest TW8400_convert_full_disk)";
    const int64_t bytes = std::atoll(limit);
    InstrumentFile f;
    f.channels = {{.number = 1, .kind = 1, .selector = 1}};
    f.presentUnits = {1};
    f.interval = 1;
    const int32_t records = int32_t(bytes * 9 / 10 / f.RecordSize());
    for (int32_t i = 0; i < records; ++i)
        f.records.push_back({uint32_t(i), {int16_t(i)}});
    const std::string src = Write(f.Build());
    ASSERT_LT(int64_t(std::filesystem::file_size(src)), bytes);
    const std::string dst = Out("kept.smf");
    std::ofstream(dst, std::ios::binary) << "an earlier conversion";
    const std::string logPath = Out("conversion.log");
    ResetLogForTesting();
    InitLogFile(logPath);

    EXPECT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), dst.c_str()), 0);
    std::ifstream in(dst, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "an earlier conversion");
    for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    std::ifstream log(logPath);
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("could not be written"), std::string::npos) << text;
    ResetLogForTesting();
}

TEST_F(Convert, MissingSourceOrUnwritableDestinationFails)
{
    const std::string src = Write(SampleFile().Build());
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(Out("none.dat").c_str(), Out().c_str()), 0);
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), (m_ini.Dir() / "no-such-folder" / "x.smf").string().c_str()), 0);
    EXPECT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), ""), 0);
}

} // namespace
