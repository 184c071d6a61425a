// The device object: opening over each transport against the simulated
// instrument and closing in order, opening a recording for analysis, and
// saving its data section again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"
#include "TW8400/ConvTW2200.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "framework/FileEx.h"
#include "framework/MeasureFile.h"
#include "platform/core/Bytes.h"
#include "platform/core/MessageTarget.h"
#include "testing/ExpectCalcRaws.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

using DevicePtr = std::unique_ptr<CDevTW2200, DeviceDeleter>;

class DevOnSim : public ::testing::TestWithParam<Front> {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_sim.SetUnit(1, 1, "TW-V10", "1.00");
    }

    tConnectInf Connection()
    {
        tConnectInf inf;
        std::string error;
        EXPECT_TRUE(m_front.Start(GetParam(), m_sim, m_ini, inf, error)) << error;
        return inf;
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    SimFront m_front;
};

TEST_P(DevOnSim, OpensAndClosesInOrder)
{
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(Connection(), 0, nullptr, 0), 1) << dev->GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }, 20000)); // the initial read
    EXPECT_EQ(dev->GetOpenMode(), 1);
    ASSERT_NE(dev->GetDriver(), nullptr);
    const std::string tmp = dev->GetTempFile();
    ASSERT_FALSE(tmp.empty());
    EXPECT_TRUE(std::filesystem::exists(tmp));
    EXPECT_EQ(dev->GetDevAddrStr(), GetParam() == Front::Tcp ? "127.0.0.1" : "COM7");
    EXPECT_EQ(dev->GetDeviceCommonInf()->GetInterfaceType(), GetParam() == Front::Tcp ? 0 : 1);
    // The instrument answers through the device's driver.
    m_sim.ClearReceived();
    EXPECT_EQ(dev->GetDriver()->SendELR(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Saw(m_sim, "ELR"); }));

    m_sim.ClearReceived();
    EXPECT_EQ(dev->Close(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Saw(m_sim, "ELO"); })) << "the instrument was not told the PC leaves";
    EXPECT_EQ(dev->GetDriver(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

TEST_P(DevOnSim, FailedTransportFailsTheOpenAndLeavesNoFile)
{
    tConnectInf inf = Connection();
    if (GetParam() == Front::Tcp)
        m_front.lan.reset(); // nobody listens
    else
        m_ini.Write("SERIAL_PORTS", "COM7", (m_ini.Dir() / "no-such-port").string());
    DevicePtr dev(new CDevTW2200());
    EXPECT_EQ(dev->Open(inf, 0, nullptr, 0), 0);
    EXPECT_EQ(dev->GetLastError(), 1);
    size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
        left += e.path().extension() == ".tmp";
    EXPECT_EQ(left, 0u);
}

TEST_P(DevOnSim, RingRecordingSavesItsLastRingSamples)
{
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(Connection(), 0, nullptr, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }, 20000)); // the initial read
    // What the reception would have written: a ring of 100 samples at 100 ms.
    CFileTW2200* writer = dev->GetWriterFile();
    ASSERT_NE(writer, nullptr);
    writer->SetSamplingRate(100000);
    for (int ch : {1, 2, 15})
        writer->AddChannel(ch);
    writer->EnableRingMode(100);
    ASSERT_EQ(writer->WriteHeader(), 0);
    std::vector<int16_t> values(3 * 3000);
    std::vector<UNEVEN_DATA0> samples;
    for (int i = 0; i < 3000; ++i) {
        values[size_t(i) * 3] = int16_t(i);
        samples.push_back({4320000 + 10 * i, 16000, values.data() + size_t(i) * 3});
    }
    writer->WriteData(samples.data(), 3000);
    ASSERT_GT(writer->GetRecordCount(), dev->GetExt().GetRingRecordCount()); // it wrapped

    const std::string path = (m_ini.Dir() / "ring.smf").string();
    ASSERT_EQ(SaveDevice(path, *dev), "");
    dev->Close();

    CMeasureFile smf;
    ASSERT_EQ(smf.Open(path.c_str()), 1) << smf.GetErrorText();
    DevicePtr back(new CDevTW2200());
    ASSERT_EQ(back->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
    CFileTW2200* reader = back->GetReaderFile();
    EXPECT_FALSE(reader->IsRingMode());
    CDataList list;
    ASSERT_EQ(reader->ReadData(&list), 100);
    UNEVEN_DATA0 s;
    ASSERT_TRUE(list.GetData(0, s));
    EXPECT_EQ(s.values[0], 2900);
    EXPECT_EQ(s.time, 4320000 + 10 * 2900);
    ASSERT_TRUE(list.GetData(99, s));
    EXPECT_EQ(s.values[0], 2999);
}

TEST_P(DevOnSim, RangeStartingBetweenSamplesTakesTheSampleBefore)
{
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(Connection(), 0, nullptr, 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }, 20000)); // the initial read
    CFileTW2200* writer = dev->GetWriterFile();
    writer->SetSamplingRate(100000); // a grid of 10 hundredths
    writer->AddChannel(4);
    ASSERT_EQ(writer->WriteHeader(), 0);
    // Uneven samples at 0, 25, 50 and 100 hundredths.
    const int16_t v[4] = {10, 11, 12, 13};
    const int32_t t[4] = {0, 25, 50, 100};
    for (int i = 0; i < 4; ++i) {
        const UNEVEN_DATA0 s{4320000 + t[i], 16000, v + i};
        writer->WriteData(&s, 1);
    }
    const std::string path = (m_ini.Dir() / "range.smf").string();
    const _DEVICE_REC_RANGE range{3, 5}; // grid points 3 to 5: 30 to 50 hundredths
    ASSERT_EQ(SaveDevice(path, *dev, &range), "");
    dev->Close();

    CMeasureFile smf;
    ASSERT_EQ(smf.Open(path.c_str()), 1) << smf.GetErrorText();
    DevicePtr back(new CDevTW2200());
    ASSERT_EQ(back->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
    CDataList list;
    ASSERT_EQ(back->GetReaderFile()->ReadData(&list), 2);
    UNEVEN_DATA0 s;
    ASSERT_TRUE(list.GetData(0, s));
    EXPECT_EQ(s.time, 4320000 + 30); // stamped with the start of the range
    EXPECT_EQ(s.values[0], 11);      // the value shown there: the sample at 25
    ASSERT_TRUE(list.GetData(1, s));
    EXPECT_EQ(s.time, 4320000 + 50);
    EXPECT_EQ(s.values[0], 12);
}

// The instrument falls silent in the middle of the initial read: Close ends
// the exchange it waits in, stops the worker at once and frees nothing the
// worker still uses (the test runs under the address sanitizer too).
TEST_P(DevOnSim, CloseWhileTheInitialReadWaitsForASilentInstrument)
{
    constexpr int kAnswered = 8;
    m_sim.InjectFault({kxsim::SimFaultKind::Silence, 0, "", 1000000, kAnswered});
    platform::QueueTarget owner;
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(Connection(), 0, &owner, 0x0400 + 100), 1) << dev->GetLastError();
    // The read waits for the answer to its ninth command.
    ASSERT_TRUE(WaitUntil([&] { return m_sim.Received().size() > size_t(kAnswered); }));
    ASSERT_TRUE(dev->IsDeviceBusy());
    const std::string tmp = dev->GetTempFile();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->Close(), 1);
    // Far below one answer's time-out, let alone the read's hundreds of them.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(dev->IsOpen(), 0);
    EXPECT_EQ(dev->GetDriver(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_TRUE(WaitUntil([&] { return Saw(m_sim, "ELO"); })) << "the instrument was not told the PC leaves";
}

// While the worker reads the instrument's settings into the device, the
// setup block a save or a window asks for is the one from before the read:
// never a half-read one, and the caller does not wait for the instrument.
// Once the read has ended the block holds what the instrument told.
TEST_P(DevOnSim, SetupBlockDuringTheInitialReadIsTheOneBeforeIt)
{
    constexpr int kAnswered = 46; // past the device settings, before the channels
    m_sim.InjectFault({kxsim::SimFaultKind::Silence, 0, "", 1000000, kAnswered});
    platform::QueueTarget owner;
    DevicePtr dev(new CDevTW2200());
    const size_t size = size_t(dev->GetDevSetupInfSize());
    std::vector<uint8_t> before(size), during(size);
    ASSERT_EQ(dev->GetDevSetupInf(before.data()), int(size));
    ASSERT_EQ(dev->Open(Connection(), 0, &owner, 0x0400 + 100), 1) << dev->GetLastError();
    // Asked again and again while the worker writes the settings it reads.
    bool stalled = false;
    for (int i = 0; i < 20000 && !stalled; ++i) {
        stalled = m_sim.Received().size() > size_t(kAnswered);
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(dev->GetDevSetupInf(during.data()), int(size));
        ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500) * testing_support::kSlowdown);
        ASSERT_EQ(during, before) << "a half-read setup block";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(stalled);
    ASSERT_TRUE(dev->IsDeviceBusy());
    EXPECT_EQ(dev->Close(), 1);

    // Without the silence the read ends and the block is the instrument's.
    kxsim::SimInstrument answering;
    answering.SetUnit(1, 1, "TW-V10", "1.00");
    SimFront front;
    tConnectInf inf;
    std::string error;
    ASSERT_TRUE(front.Start(GetParam(), answering, m_ini, inf, error)) << error;
    DevicePtr read(new CDevTW2200());
    ASSERT_EQ(read->Open(inf, 0, nullptr, 0), 1) << read->GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return !read->IsDeviceBusy(); }, 20000));
    std::vector<uint8_t> after(size);
    ASSERT_EQ(read->GetDevSetupInf(after.data()), int(size));
    EXPECT_NE(after, before);
    EXPECT_EQ(read->Close(), 1);
}

// The shortest interval the device records at, which the device root page
// asks on its timer, is likewise the one from before the read while the
// worker reads the instrument's scan settings, and asking does not wait.
TEST_P(DevOnSim, ShortestIntervalDuringTheInitialReadIsTheOneBeforeIt)
{
    constexpr int kAnswered = 46; // past the device settings, before the channels
    m_sim.InjectFault({kxsim::SimFaultKind::Silence, 0, "", 1000000, kAnswered});
    platform::QueueTarget owner;
    DevicePtr dev(new CDevTW2200());
    const uint32_t before = dev->GetMaxSamplingRate();
    ASSERT_GT(before, 0u);
    ASSERT_EQ(dev->Open(Connection(), 0, &owner, 0x0400 + 100), 1) << dev->GetLastError();
    bool stalled = false;
    for (int i = 0; i < 20000 && !stalled; ++i) {
        stalled = m_sim.Received().size() > size_t(kAnswered);
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(dev->GetMaxSamplingRate(), before);
        ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500) * testing_support::kSlowdown);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(stalled);
    EXPECT_EQ(dev->Close(), 1);
}

INSTANTIATE_TEST_SUITE_P(Fronts, DevOnSim, ::testing::Values(Front::Tcp, Front::Pty),
                         [](const ::testing::TestParamInfo<Front>& i) {
                             return std::string(i.param == Front::Tcp ? "Tcp" : "Pty");
                         });

// The initial read ends at the first question the instrument leaves
// unanswered (one time-out of the serial link) and asks nothing more.
TEST(DevTW2200, InitialReadStopsAtTheFirstTransportFailure)
{
    TempIniFolder ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    kxsim::SimInstrument sim;
    sim.SetUnit(1, 1, "TW-V10", "1.00");
    constexpr int kAnswered = 12;
    sim.InjectFault({kxsim::SimFaultKind::Silence, 0, "", 1000000, kAnswered});
    SimFront front;
    tConnectInf inf;
    std::string error;
    ASSERT_TRUE(front.Start(Front::Pty, sim, ini, inf, error)) << error;
    platform::QueueTarget owner;
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(inf, 0, &owner, 0x0400 + 100), 1);
    const auto failed = owner.WaitFor(0x0400 + 100, uintptr_t(intptr_t(-7)), 20000);
    ASSERT_TRUE(failed.has_value()) << "the initial read did not give up";
    EXPECT_FALSE(owner.WaitFor(0x0400 + 100, 1, 0).has_value());
    EXPECT_EQ(sim.Received().size(), size_t(kAnswered) + 1);
    EXPECT_EQ(dev->IsInited(), 0);
    EXPECT_EQ(dev->Close(), 1);
}

TEST(DevTW2200, UnknownConnectionKindFails)
{
    TempIniFolder ini;
    DevicePtr dev(new CDevTW2200());
    tConnectInf inf;
    inf.SetKind(3);
    EXPECT_EQ(dev->Open(inf, 0, nullptr, 0), 0);
}

TEST(DevTW2200, UsbWithoutTheMakersLibraryFailsCleanly)
{
    TempIniFolder ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    DevicePtr dev(new CDevTW2200());
    tConnectInf inf;
    inf.SetKind(tConnectInf::kUsb);
    inf.SetUsbDeviceNo(1);
    EXPECT_EQ(dev->Open(inf, 0, nullptr, 0), 0);
    EXPECT_EQ(dev->GetLastError(), 1);
    EXPECT_EQ(dev->GetDriver(), nullptr);
    // The error says what is missing, not only that the connection failed.
    std::string told;
    ASSERT_EQ(dev->GetLastErrorStr(1, told), 1);
    EXPECT_EQ(told.rfind("Connecting error: The USB access library KV52-318.so is not installed", 0), 0) << told;
    for (const auto& e : std::filesystem::directory_iterator(ini.Dir()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(DevTW2200, TcpPortFromTheIniFile)
{
    TempIniFolder ini;
    struct Case { const char* value; int port; };
    const Case cases[] = {{"0", 6100}, {"-1", 6100}, {"70000", 6100}, {"65535", 65535}, {"7001", 7001}};
    EXPECT_EQ(CDevTW2200::GetTcpPortNo(), 6100);
    for (const Case& c : cases) {
        ini.Write("TW8400", "TCP_PORT", c.value);
        EXPECT_EQ(CDevTW2200::GetTcpPortNo(), c.port) << c.value;
    }
}

TEST(DevTW2200, RecordModeAndDefaults)
{
    DevicePtr dev(new CDevTW2200());
    EXPECT_EQ(dev->SetRecordMode(1), 1);
    EXPECT_EQ(dev->SetRecordMode(3), 0);
    EXPECT_EQ(dev->GetRecordMode(), 1);
    EXPECT_EQ(dev->GetDeviceCode(), 401);
    EXPECT_EQ(dev->IsDeviceRecordable(), 3u);
    uint8_t setup[1024];
    ASSERT_EQ(dev->GetDevSetupInf(setup), 1024);
    EXPECT_EQ(platform::GetI32LE(setup + 28), 1);  // fixed interval
    EXPECT_EQ(platform::GetI32LE(setup + 32), 5);  // memory file size
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(setup + 36)), "TW8DATA");
    EXPECT_EQ(platform::GetI32LE(setup + 140), 1); // repeat count
    EXPECT_EQ(platform::GetI16LE(setup + 152), 1); // output device
}

TEST(DevTW2200, ExtensionSettings)
{
    DevicePtr dev(new CDevTW2200());
    dev->SetMemoryFileSize(2);
    EXPECT_EQ(dev->GetMemoryFileSize(), 5);
    dev->SetMemoryFileSize(64);
    EXPECT_EQ(dev->GetMemoryFileSize(), 64);
    EXPECT_EQ(CDevTW2200::CalcMaxLengthPerCH(4, 10), 0);
    EXPECT_EQ(CDevTW2200::CalcMaxLengthPerCH(5, 10), 1024 / 26);
    dev->SetScanInterval_TW8(50);
    EXPECT_EQ(dev->GetUseScanInterval(false), 500);
    EXPECT_EQ(dev->GetDeviceScanTime(), 500000u);
    MONITOR_SAMPLING sampling;
    dev->GetDeviceSamplingTime(sampling);
    EXPECT_EQ(sampling.time, 500000);
    EXPECT_EQ(sampling.unit, 1);
    EXPECT_DOUBLE_EQ(dev->GetScanIntervalMin(0), 0.01);
    EXPECT_DOUBLE_EQ(dev->GetScanIntervalMin(3), 2.0);
    EXPECT_EQ(dev->IsStatusEditable(), 0); // closed: its status is not 0
}

TEST(DevTW2200, BodyFileNames)
{
    DevicePtr dev(new CDevTW2200());
    struct Case { const char* name; int result; const char* out; };
    const Case cases[] = {
        {"DATA1", 0, "DATA1"},
        {"data1", 1, "DATA1"},
        {"  RUN_2 ", 1, "RUN_2"},
        {"A@#$%&-?!", 0, "A@#$%&-?!"},
        {"ABCDEFGHIJKLMNOPQ", 255, "TW8DATA"}, // 17 characters
        {"   ", 255, "TW8DATA"},
        {"BAD.NAME", 254, "TW8DATA"},
        {"BAD*", 254, "TW8DATA"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(dev->CheckRDFileName(c.name, out), c.result) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
    std::string out;
    EXPECT_EQ(dev->CheckRDFileName("データ", out), 254);
    EXPECT_EQ(dev->CheckRDFileNameTW8("データ", out), 0);
    EXPECT_EQ(out, "データ");
}

// A recording: three channels (1, 2, 15), five samples 100 ms apart (or
// the interval given, in hundredths of a second); sample r at the time
// steps[r] intervals after the start when steps are given.
std::vector<uint8_t> RecordingFile(int32_t interval = 10, std::vector<int32_t> steps = {0, 1, 2, 3, 4})
{
    const int n = 3;
    const int rows = int(steps.size());
    const int64_t dataStart = 732 + 428 * n + 900;
    std::vector<uint8_t> f(size_t(dataStart + rows * (n + 3) * 2), 0);
    uint8_t* h = f.data();
    std::memcpy(h, "//TW8400DAT", 11);
    platform::PutI32BE(h + 132, int32_t(dataStart));
    platform::PutI32BE(h + 136, rows);
    platform::PutI16BE(h + 144, n);
    platform::PutI16BE(h + 148, 0x3);       // channels 1, 2
    platform::PutI16BE(h + 150, 0x10);      // channel 15
    platform::PutI32BE(h + 212, 10000);
    h[272] = h[273] = 1;
    platform::PutI32BE(h + 304, interval);
    platform::PutI32BE(h + 308, interval);
    const uint8_t start[7] = {26, 3, 14, 0, 12, 30, 15};
    std::memcpy(h + 316, start, 7);
    platform::PutI32BE(h + 592, 1);
    for (int i = 0; i < n; ++i)
        h[672 + i * 292] = 1; // voltage, 100 V
    for (int r = 0; r < rows; ++r) {
        uint8_t* p = h + dataStart + r * (n + 3) * 2;
        platform::PutI32BE(p + 2, interval * steps[size_t(r)]);
        for (int c = 0; c < n; ++c)
            platform::PutI16BE(p + 6 + c * 2, int16_t(1000 * c + r));
    }
    return f;
}

class Analysed : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        const std::string src = (m_ini.Dir() / "rec.dat").string();
        const std::vector<uint8_t> bytes = RecordingFile();
        std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   std::streamsize(bytes.size()));
        m_smf = (m_ini.Dir() / "rec.smf").string();
        ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), m_smf.c_str()), 1);
    }

    void ExpectSamples(CDevTW2200& dev)
    {
        int16_t raw[5 * 3] = {};
        ASSERT_EQ(dev.Read(0, 5, raw, 0), 5);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(raw[r * 3 + c], int16_t(1000 * c + r)) << r << "," << c;
        EXPECT_EQ(dev.GetDataChannelCount(), 3);
        EXPECT_EQ(dev.GetDataChannel(2), 15);
        EXPECT_EQ(dev.GetChDataIndex(15), 2);
        // Two samples on a 50 ms grid: each sample shows twice.
        int16_t fine[4 * 3] = {};
        ASSERT_EQ(dev.ReadFileSamples(dev.GetReaderFile(), 0, 4, fine, 50000), 4);
        EXPECT_EQ(fine[0], 0);
        EXPECT_EQ(fine[3], 0);
        EXPECT_EQ(fine[6], 1);
        EXPECT_EQ(fine[9], 1);
        // The latest two.
        int16_t last[2 * 3] = {};
        ASSERT_EQ(dev.ReadFileSamples(dev.GetReaderFile(), -1, 2, last, 0), 2);
        EXPECT_EQ(last[0], 3);
        EXPECT_EQ(last[3], 4);
    }

    TempIniFolder m_ini;
    std::string m_smf;
};

TEST_F(Analysed, OpensARecordingAndReadsItsSamples)
{
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(m_smf.c_str()), 1) << smf.GetErrorText();
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1) << dev->GetLastError();
    EXPECT_EQ(dev->GetOpenMode(), 2);
    EXPECT_EQ(dev->GetAmpNum(), 300);
    EXPECT_EQ(dev->GetAmpType(1), 1);
    EXPECT_EQ(dev->GetAmpType(3), -9);
    EXPECT_EQ(dev->GetSampleCount(), 5);
    ExpectSamples(*dev);
    int status = -1;
    dev->Calc(1, -32767, &status);
    EXPECT_EQ(status, 1);
    dev->Calc(1, -32768, &status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(dev->Calc(301, 5, &status), 0.0);
    EXPECT_EQ(dev->Close(), 1);
    EXPECT_TRUE(std::filesystem::exists(m_smf)); // reading never touches the file
}

// Runs of raw values convert as each sample does: channels of the
// recording, one with a user scale, one not recorded, one the device lacks.
TEST_F(Analysed, RunsOfRawValuesConvertAsEachSampleDoes)
{
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(m_smf.c_str()), 1) << smf.GetErrorText();
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1) << dev->GetLastError();
    AMP_INF* scaled = dev->GetAmpPtr(2)->GetAmpInfPtr();
    scaled->SetUserScaleOn(1);
    scaled->SetX1(-1000.0);
    scaled->SetY1(5.0);
    scaled->SetX2(3000.0);
    scaled->SetY2(-7.5);
    for (const int ch : {1, 2, 15, 3, 301, 0})
        ExpectCalcRawsAsCalc(*dev, ch);
    EXPECT_EQ(dev->Close(), 1);
}

TEST_F(Analysed, SavedAgainReadsBackTheSame)
{
    const std::string again = (m_ini.Dir() / "again.smf").string();
    {
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(m_smf.c_str()), 1);
        DevicePtr dev(new CDevTW2200());
        ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
        ASSERT_EQ(SaveDevice(again, *dev), "");
    }
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(again.c_str()), 1) << smf.GetErrorText();
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
    EXPECT_EQ(dev->GetAmpType(15), 1);
    ExpectSamples(*dev);
}

// The channel records of channel ch as the measurement file at path has them.
std::vector<uint8_t> ChannelRecord(const std::string& path, int ch)
{
    CMeasureFile file;
    AMP_INF inf;
    if (file.Open(path.c_str()) != 1 || !file.GetAmpInf(0, ch - 1, inf))
        return {};
    return std::vector<uint8_t>(inf.data(), inf.data() + inf.size());
}

// What a window changes in its channels for showing them (decimal places)
// stays out of a saved recording: the channel records are written as the
// file had them. A channel whose settings the user applied is written as it
// stands, and the device counts the change.
TEST_F(Analysed, SavedAgainKeepsTheChannelRecordsTheUserDidNotChange)
{
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(m_smf.c_str()), 1);
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
    dev->KeepRecordsAsRead();
    for (const int ch : {1, 2, 15}) {
        ASSERT_NE(dev->GetAmpDecPoint(ch), 6);
        dev->SetAmpDecPoint(ch, 6);
    }
    EXPECT_EQ(dev->GetRecordChangeCount(), 0u);
    const std::string shown = (m_ini.Dir() / "shown.smf").string();
    ASSERT_EQ(SaveDevice(shown, *dev), "");
    for (const int ch : {1, 2, 15}) {
        ASSERT_FALSE(ChannelRecord(m_smf, ch).empty());
        EXPECT_EQ(ChannelRecord(shown, ch), ChannelRecord(m_smf, ch)) << "channel " << ch;
    }

    dev->GetAmpPtr(2)->GetAmpInfPtr()->SetDispUpper(42.5);
    CDevice::AmpCallBackFunc(2, 6, 0, dev.get());
    EXPECT_EQ(dev->GetRecordChangeCount(), 1u);
    const std::string applied = (m_ini.Dir() / "applied.smf").string();
    ASSERT_EQ(SaveDevice(applied, *dev), "");
    EXPECT_EQ(ChannelRecord(applied, 1), ChannelRecord(m_smf, 1));
    CMeasureFile file;
    AMP_INF second;
    ASSERT_EQ(file.Open(applied.c_str()), 1);
    ASSERT_NE(file.GetAmpInf(0, 1, second), nullptr);
    EXPECT_EQ(second.GetDispUpper(), 42.5);
    EXPECT_EQ(second.GetDecPoint(), 6);

    // Another comment is a change of the recording too.
    dev->SetDevComment("Line 2");
    EXPECT_EQ(dev->GetRecordChangeCount(), 2u);
}

// A 10 ms recording whose device head gives another sampling period (as
// saves wrote it before): opened for analysis, the device takes the period
// from its data, and saving it again writes that period.
TEST_F(Analysed, SavedAgainCarriesThePeriodOfItsData)
{
    const std::string src = (m_ini.Dir() / "fast.dat").string();
    const std::vector<uint8_t> bytes = RecordingFile(1);
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               std::streamsize(bytes.size()));
    m_smf = (m_ini.Dir() / "fast.smf").string();
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), m_smf.c_str()), 1);
    int64_t head = -1;
    {
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(m_smf.c_str()), 1);
        CFileEx* file = smf.GetDeviceCommonFile(0);
        ASSERT_NE(file, nullptr);
        head = file->GetPosition();
    }
    ASSERT_GE(head, 0);
    {
        std::fstream f(m_smf, std::ios::in | std::ios::out | std::ios::binary);
        uint8_t period[4];
        platform::PutU32LE(period, 100000);
        f.seekp(head + 140);
        f.write(reinterpret_cast<const char*>(period), 4);
    }
    const std::string again = (m_ini.Dir() / "again.smf").string();
    {
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(m_smf.c_str()), 1);
        DEVICE_COMMON old;
        ASSERT_TRUE(smf.GetDeviceCommonInf(0, old));
        ASSERT_EQ(old.GetSamplingPeriod(), 100000u);
        DevicePtr dev(new CDevTW2200());
        ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
        EXPECT_EQ(dev->GetSamplingRate(), 10000u);
        ASSERT_EQ(SaveDevice(again, *dev), "");
    }
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(again.c_str()), 1);
    DEVICE_COMMON saved;
    ASSERT_TRUE(smf.GetDeviceCommonInf(0, saved));
    EXPECT_EQ(saved.GetSamplingPeriod(), 10000u);
    EXPECT_EQ(saved.GetHeaderSamplingRate(), 10000u);
}

TEST_F(Analysed, SavedRangeKeepsItsSamples)
{
    const std::string part = (m_ini.Dir() / "part.smf").string();
    {
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(m_smf.c_str()), 1);
        DevicePtr dev(new CDevTW2200());
        ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
        const _DEVICE_REC_RANGE range{1, 3};
        ASSERT_EQ(SaveDevice(part, *dev, &range), "");
    }
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(part.c_str()), 1);
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
    EXPECT_EQ(dev->GetSampleCount(), 3);
    int16_t raw[3 * 3] = {};
    ASSERT_EQ(dev->Read(0, 3, raw, 0), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(raw[r * 3], r + 1) << r;
    const int32_t startTime = 12 * 360000 + 30 * 6000 + 15 * 100;
    EXPECT_EQ(dev->GetReaderFile()->GetStartTime().time, startTime + 10);
}

TEST_F(Analysed, CopiedToATemporaryFileReadsAndSavesTheSame)
{
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keepTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", m_ini.Dir().c_str(), 1);
    const std::string again = (m_ini.Dir() / "copied.smf").string();
    std::string copy;
    {
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(m_smf.c_str()), 1);
        DevicePtr dev(new CDevTW2200());
        ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
        ASSERT_EQ(dev->CopyTemporary(0, nullptr), 1) << "no source";
        ASSERT_EQ(dev->CopyTemporary(0, dev->GetReaderFile()), 0);
        copy = dev->GetTempFile();
        ASSERT_FALSE(copy.empty());
        EXPECT_TRUE(std::filesystem::exists(copy));
        std::string remembered;
        dev->GetTempFile(remembered, 0);
        EXPECT_EQ(remembered, copy);
        ExpectSamples(*dev);
        // A second copy within the same second gets a name of its own.
        ASSERT_EQ(dev->CopyTemporary(0, dev->GetReaderFile()), 0);
        EXPECT_NE(dev->GetTempFile(), copy);
        EXPECT_FALSE(std::filesystem::exists(copy)) << "the first copy is no longer used";
        ExpectSamples(*dev);
        ASSERT_EQ(SaveDevice(again, *dev), "");
        copy = dev->GetTempFile();
        EXPECT_EQ(dev->Close(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(copy)) << "closing removes the copy";
    EXPECT_FALSE(std::filesystem::exists(CDevTW2200::TempTextPath(0))) << "and the text naming it";
    if (oldTmp)
        setenv("TMPDIR", keepTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(again.c_str()), 1) << smf.GetErrorText();
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1);
    ExpectSamples(*dev);
}


// Scans lost in mid-run leave no samples in the file: the grid holds the
// sample before the gap over its points, and the device says which points
// hold a sample of their own.
TEST(DevTW2200Gaps, PointsInAGapAreNotMeasured)
{
    TempIniFolder ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    const std::string src = (ini.Dir() / "gap.dat").string();
    const std::vector<uint8_t> bytes = RecordingFile(10, {0, 1, 4, 5, 6});
    std::ofstream(src, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               std::streamsize(bytes.size()));
    const std::string smfPath = (ini.Dir() / "gap.smf").string();
    ASSERT_EQ(CDevTW2200::ConvToSmfFile(src.c_str(), smfPath.c_str()), 1);
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(smfPath.c_str()), 1) << smf.GetErrorText();
    DevicePtr dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(smf, 0, nullptr, 0, 100000, 0, 0), 1) << dev->GetLastError();
    ASSERT_EQ(dev->GetSampleCount(), 7) << "the points span the gap";
    int16_t raw[7 * 3] = {};
    ASSERT_EQ(dev->Read(0, 7, raw, 0), 7);
    const int16_t shown[7] = {0, 1, 1, 1, 2, 3, 4};
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(raw[p * 3], shown[p]) << "point " << p << " shows the sample before the gap";

    const struct {
        int64_t from;
        int count;
        int answered;
        std::vector<uint8_t> measured;
    } cases[] = {
        {0, 7, 7, {1, 1, 0, 0, 1, 1, 1}},
        {2, 3, 3, {0, 0, 1}},   // begins inside the gap
        {4, 1, 1, {1}},         // the first point after it
        {5, 10, 2, {1, 1}},     // runs past the end
        {7, 2, 0, {}},          // after the end
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> measured(size_t(c.count), 9);
        ASSERT_EQ(dev->ReadMeasuredFlags(c.from, c.count, measured.data()), c.answered) << c.from;
        measured.resize(size_t(c.answered));
        EXPECT_EQ(measured, c.measured) << c.from;
    }
    EXPECT_EQ(dev->ReadMeasuredFlags(-1, 3, nullptr), 0);
}

} // namespace
