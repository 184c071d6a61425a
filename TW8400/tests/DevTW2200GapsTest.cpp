// The device's temporary text files, its unit and interval accessors, the
// worker procedures a derived device takes over, and what Close switches
// off in the settings windows.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"
#include "TW8400/DevTW2200.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

// Upper limit, 30 seconds, on the wait for the notice that follows Open.
constexpr uint32_t kInitWaitMs = 30000;

// Points the system's temporary folder at a folder of the test.
class TempDirOverride {
public:
    // The environment belongs to the whole process, so the override reaches any code that reads
    // TMPDIR while this object lives. Create it before the device under test and keep it in scope
    // until the last file call.
    explicit TempDirOverride(const std::filesystem::path& dir)
    {
        // The old value is copied before setenv, because the pointer from getenv may no longer be
        // valid afterwards. An unset variable leaves m_old empty, which the destructor tells apart
        // from a variable set to an empty text.
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TempDirOverride()
    {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_old;
};

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened also gives
// an empty string, so a test for absence has to use exists() instead.
std::string Contents(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DevTW2200TempText, RemembersOneLinePerIndex)
{
    // Declaration order matters here: destruction runs backwards, so the device goes first, then
    // TMPDIR is restored, and only then the folder goes.
    TempIniFolder folder;
    TempDirOverride tmp(folder.Dir());
    CDevTW2200 dev;
    const auto path = folder.Dir() / "tw2200.temp7";
    // Stops the test before anything is written if the path does not lie in the test's own folder.
    ASSERT_EQ(CDevTW2200::TempTextPath(7), path.string());

    ASSERT_EQ(dev.SetTempFile("/work/rec7.tmp", 7), 1);
    EXPECT_EQ(Contents(path), "/work/rec7.tmp\n");
    std::string text;
    dev.GetTempFile(text, 7);
    EXPECT_EQ(text, "/work/rec7.tmp");
    std::string kept = "already";
    dev.GetTempFile(kept, 7);
    EXPECT_EQ(kept, "already") << "a filled text is left as it is";
    std::string other;
    dev.GetTempFile(other, 8);
    EXPECT_TRUE(other.empty()) << "no file for index 8";

    dev.RemoveTempFile(7);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::string gone;
    dev.GetTempFile(gone, 7);
    EXPECT_TRUE(gone.empty());
}

TEST(DevTW2200TempText, RefusesWhatNoDeviceWrote)
{
    TempIniFolder folder;
    TempDirOverride tmp(folder.Dir());
    CDevTW2200 dev;
    struct Case {
        // A std::string carries its own length, so a row can hold a NUL. The fourth row passes the
        // length 6 explicitly, as the text would otherwise end after "ab".
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"C:\\rec.tmp\r\nsecond line\n", "C:\\rec.tmp"},
        {"no newline", "no newline"},
        {std::string(5000, 'x'), ""},           // no line within the limit
        {std::string("ab\0cd\n", 6), ""},       // a NUL is no part of a path
        {"", ""},
    };
    for (const Case& c : cases) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the device reads it. Truncating keeps bytes of a longer earlier row out
        // of a shorter one.
        std::ofstream(folder.Dir() / "tw2200.temp3", std::ios::binary | std::ios::trunc)
            .write(c.bytes.data(), std::streamsize(c.bytes.size()));
        std::string text;
        dev.GetTempFile(text, 3);
        EXPECT_EQ(text, c.expected) << c.bytes.substr(0, 20);
    }
}

TEST(DevTW2200TempText, NoTemporaryFolderWritesNothing)
{
    TempIniFolder folder;
    // The folder is named but not created, so the write has to fail with 0 and must not create the
    // folder on the way.
    TempDirOverride tmp(folder.Dir() / "missing");
    CDevTW2200 dev;
    EXPECT_EQ(dev.SetTempFile("x", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Dir() / "missing"));
}

SCANNER_UNIT_INF Unit(int32_t unit, int32_t type)
{
    SCANNER_UNIT_INF inf;
    inf.unit = unit;
    inf.type = type;
    return inf;
}

TEST(DevTW2200Units, BurnOutOnlyWhereTheUnitDetectsIt)
{
    CDevTW2200 dev;
    const int32_t types[] = {1, 2, 3, 4, -6};
    for (int32_t i = 0; i < 5; ++i) {
        const SCANNER_UNIT_INF inf = Unit(i + 1, types[i]);
        // The first argument runs 1, 11, 21, 31, 41, the first channels of units 1 to 5 at ten
        // channels a unit. GetBarnout below is asked by unit number, so unit 5 answers for type
        // -6.
        ASSERT_TRUE(dev.GetScannerInfo().SetFromAmp(10 * i + 1, &inf));
    }
    dev.SetBurnOutSetting(1);
    EXPECT_EQ(dev.GetBarnout(1), 1);
    EXPECT_EQ(dev.GetBarnout(2), 1);
    EXPECT_EQ(dev.GetBarnout(3), 0) << "type 3";
    EXPECT_EQ(dev.GetBarnout(4), 0) << "pulse";
    EXPECT_EQ(dev.GetBarnout(5), 1) << "type -6";
    EXPECT_EQ(dev.GetBarnout(99), 0) << "beyond the table";
    dev.SetBurnOutSetting(0);
    EXPECT_EQ(dev.GetBarnout(1), 0);
}

TEST(DevTW2200Units, SamplingRateCodesByScanTime)
{
    CDevTW2200 dev;
    dev.SetScanInterval_TW8(1); // 10 ms
    EXPECT_EQ(dev.IsSamplingRateSupport(5), 1);
    EXPECT_EQ(dev.IsSamplingRateSupport(6), 0);
    dev.SetScanInterval_TW8(2); // 20 ms
    EXPECT_EQ(dev.IsSamplingRateSupport(6), 1);
}

TEST(DevTW2200Units, ScanIntervalOfTheTW2200Series)
{
    CDevTW2200 dev(CInstrumentModel::TW2200());
    // One step counts 100000 microseconds here: 5 gives 500000 us, or 500 ms. The later 100000
    // would give 10000000000 us, so the result is held at the largest 32-bit value instead of
    // wrapping.
    dev.SetScanInterval(5);
    EXPECT_EQ(dev.GetDeviceScanTime(), 500000u);
    EXPECT_EQ(dev.GetUseScanInterval(false), 500);
    dev.SetScanInterval(100000); // beyond 32 bits of microseconds
    EXPECT_EQ(dev.GetDeviceScanTime(), UINT32_MAX);
}

TEST(DevTW2200Units, ApplicationIntervalStaysWithinTheCodesLimits)
{
    struct Case {
        bool tw2200;
        uint32_t us;
        int32_t code;
        double seconds;
    };
    // With code 0 the interval is cut, not rounded: 1234567 us gives 1.23 s on the TW8400 and 1.2
    // s on the TW2200, and 150000 us gives 0.1 s there. The TW2200 lifts 10000 us to 0.1 s. The
    // upper limits differ too: 500 s becomes 300 s on the TW8400 but stays on the TW2200, which
    // stops at 3600 s.
    const Case cases[] = {
        {false, 1234567, 0, 1.23}, {true, 1234567, 0, 1.2}, {false, 10000, 0, 0.01}, {true, 10000, 0, 0.1},
        {false, 50000, 0, 0.05},   {true, 150000, 0, 0.1},
        {false, 700000, 1, 0.5},  {false, 1500000, 2, 1.5}, {false, 2000000, 3, 2.0},
        {false, 500000000, 0, 300.0}, {true, 500000000, 0, 500.0}, {true, 4000000000u, 0, 3600.0},
    };
    for (const Case& c : cases) {
        CDevTW2200 dev(c.tw2200 ? CInstrumentModel::TW2200() : CInstrumentModel::TW8400());
        ASSERT_EQ(dev.SetSamplingRate(c.us), 1) << c.us;
        EXPECT_DOUBLE_EQ(dev.GetScanIntervalForApplication(c.code), c.seconds) << c.us << " code " << c.code;
    }
}

TEST(DevTW2200Units, MultiScanIsSavedOnlyInRecordModeOneOfTheTW8400Series)
{
    CDevTW2200 tw8;
    CDevTW2200 tw2(CInstrumentModel::TW2200());
    // Both devices get the same mode and flag, so only the model can explain the different
    // answers.
    for (CDevTW2200* dev : {&tw8, &tw2}) {
        ASSERT_EQ(dev->SetRecordMode(1), 1);
        dev->GetExt().SetI8(DEVICE_EXT_TW2200::kMultiScan, 1);
    }
    EXPECT_EQ(tw8.IsSaveMultiScan(), 1);
    EXPECT_EQ(tw2.IsSaveMultiScan(), 0);
    ASSERT_EQ(tw8.SetRecordMode(2), 1);
    EXPECT_EQ(tw8.IsSaveMultiScan(), 0);
    // Back to mode 1 before the flag is cleared, so that the last 0 comes from the flag and not
    // from the mode.
    ASSERT_EQ(tw8.SetRecordMode(1), 1);
    tw8.GetExt().SetI8(DEVICE_EXT_TW2200::kMultiScan, 0);
    EXPECT_EQ(tw8.IsSaveMultiScan(), 0);
}

TEST(DevTW2200Units, IntervalModeOutsideItsRangeIsOne)
{
    CDevTW2200 dev;
    EXPECT_EQ(dev.GetIntervalMode(), 0);
    // The 4 follows a stored 0, so reading 1 shows a fixed fallback, neither the previous value
    // nor the nearest limit of 3.
    for (auto [in, out] : {std::pair{3, 3}, {0, 0}, {4, 1}, {-1, 1}, {2, 2}}) {
        dev.SetIntervalMode(in);
        EXPECT_EQ(dev.GetIntervalMode(), out) << in;
    }
}

TEST(DevTW2200Units, IntervalsAreAlignedToTheScanInterval)
{
    CDevTW2200 dev;
    dev.SetScanInterval_TW8(20);
    struct Case {
        int32_t in[5];
        int32_t enable[5];
        int32_t out[5];
        int result;
    };
    // With a scan interval of 20, an enabled value below it is raised to 20 and adds 1 to the
    // result; a larger value is cut to a multiple and adds 2. In the fourth row 5 becomes 20, 45
    // becomes 40 and 99 becomes 80, which gives 3.
    const Case cases[] = {
        {{40, 60, 0, 0, 0}, {1, 1, 0, 0, 0}, {40, 60, 0, 0, 0}, 0},
        {{5, 40, 0, 0, 0}, {1, 1, 0, 0, 0}, {20, 40, 0, 0, 0}, 1},
        {{45, 20, 0, 0, 0}, {1, 1, 0, 0, 0}, {40, 20, 0, 0, 0}, 2},
        {{5, 45, 99, 0, 0}, {1, 1, 1, 0, 0}, {20, 40, 80, 0, 0}, 3},
        {{5, 45, 0, 0, 0}, {0, 0, 0, 0, 0}, {5, 45, 0, 0, 0}, 0}, // disabled entries stay
    };
    for (const Case& c : cases) {
        TW2DRV_INF_RECORD_INTERVAL iv;
        for (int i = 0; i < 5; ++i) {
            iv.interval[i] = c.in[i];
            iv.enable[i] = c.enable[i];
        }
        EXPECT_EQ(dev.CorrectInterval(&iv), c.result) << c.in[0] << "," << c.in[1];
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(iv.interval[i], c.out[i]) << i;
    }
    EXPECT_EQ(dev.CorrectInterval(nullptr), 0);
    // No scan interval yet: nothing to align to, and no division by it.
    CDevTW2200 fresh;
    TW2DRV_INF_RECORD_INTERVAL iv;
    iv.interval[0] = 7;
    iv.enable[0] = 1;
    EXPECT_EQ(fresh.CorrectInterval(&iv), 0);
    EXPECT_EQ(iv.interval[0], 7);
}

TEST(DevTW2200Units, ExtendedDisplayItemsOfBothSeries)
{
    CDevTW2200 tw8;
    CDevTW2200 tw2(CInstrumentModel::TW2200());
    EXPECT_EQ(tw8.GetExtendDispItemNum(), 6);
    EXPECT_EQ(tw2.GetExtendDispItemNum(), 2);
    tExtDispItemInf item;
    tw2.GetExtendDispItem(0, item);
    EXPECT_EQ(item.I32(0), -4) << "the one channel list of the TW2200 family";
    EXPECT_EQ(item.I32(4), 10) << "one module of ten channels";
    tExtDispItemInf untouched;
    // A marker value, so that a write by the refused calls would show. Index 6 is the first one
    // past the six items, and -1 lies on the other side.
    untouched.SetI32(0, 12345);
    tw8.GetExtendDispItem(6, untouched);
    EXPECT_EQ(untouched.I32(0), 12345) << "an item beyond the table leaves the record";
    tw8.GetExtendDispItem(-1, untouched);
    EXPECT_EQ(untouched.I32(0), 12345);
    EXPECT_EQ(tw2.GetScannerNum(), 1);
    EXPECT_EQ(tw2.GetMaxModule(), 1);
    EXPECT_EQ(tw2.GetMaxConnectUnit(), 1);
    EXPECT_EQ(tw8.GetMaxConnectUnit(), 5);
    EXPECT_EQ(tw8.GetChNumPerUnit(), 10);
    // Unit 30 starts at (30 - 1) * 10 + 1 = 291. Unit 0 gives channel 1 like unit 1, where the
    // plain formula would give -9.
    for (auto [unit, ch] : {std::pair{0, 1}, {1, 1}, {2, 11}, {30, 291}})
        EXPECT_EQ(tw8.Get1stChOnUnit(unit), ch) << unit;
}

// A device that takes over the worker's initial read.
class CountingDevice : public CDevTW2200 {
public:
    // Atomic because the worker thread counts while the test thread reads.
    std::atomic<int> initReads{0};

protected:
    int InitReadProc() override
    {
        ++initReads;
        // The base version still runs, so the override only counts and the real initial read takes
        // place.
        return CDevTW2200::InitReadProc();
    }
};

class DeviceOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_sim.SetUnit(1, 1, "TW-V10", "1.00");
        std::string error;
        m_lan = std::make_unique<kxsim::SimTcpServer>(m_sim);
        ASSERT_TRUE(m_lan->Start(&error)) << error;
        // Written after Start, since the port is taken from the running server. Connection()
        // carries no port, so this setting has to be in place before a test calls Open.
        m_ini.Write("TW8400", "TCP_PORT", std::to_string(m_lan->Port()));
    }

    tConnectInf Connection() const
    {
        tConnectInf inf;
        inf.SetKind(tConnectInf::kLan);
        inf.SetText("127.0.0.1");
        return inf;
    }

    TempIniFolder m_ini;
    // Declared before m_lan, which is built on it, so the server is destroyed before the
    // instrument. Devices are locals of the tests and go before all of these members, including
    // the m_owner they were given in Open.
    kxsim::SimInstrument m_sim;
    std::unique_ptr<kxsim::SimTcpServer> m_lan;
    platform::QueueTarget m_owner;
};

TEST_F(DeviceOnSim, TheWorkerRunsTheDerivedInitialRead)
{
    std::unique_ptr<CountingDevice, DeviceDeleter> dev(new CountingDevice());
    ASSERT_EQ(dev->Open(Connection(), 0, &m_owner, CDevice::kNoticeMessage), 1) << dev->GetLastError();
    ASSERT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 1, kInitWaitMs).has_value());
    EXPECT_EQ(dev->initReads.load(), 1);
    EXPECT_EQ(dev->Close(), 1);
}

TEST_F(DeviceOnSim, CloseSwitchesOffTheListsLiveValues)
{
    // The list page stops showing live values unless the recording is kept
    // in the instrument's own file.
    for (int internalFile : {0, 1}) {
        // A new device for each pass, so the closed state and the settings of the first do not
        // reach the second.
        std::unique_ptr<CDevTW2200, DeviceDeleter> dev(new CDevTW2200());
        ASSERT_EQ(dev->Open(Connection(), 0, &m_owner, CDevice::kNoticeMessage), 1) << dev->GetLastError();
        ASSERT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 1, kInitWaitMs).has_value());
        // The queue is shared by both passes; a notice left in it could satisfy the next wait too
        // early.
        m_owner.Clear();
        ASSERT_EQ(dev->ShowSetting(-102, nullptr), 1);
        CAmpListDlgBase* list = dev->GetAmpListDlg(2);
        ASSERT_NE(list, nullptr);
        dev->SetAmpListDispValue(1);
        // Checks that the display really is on, otherwise finding it off after Close would prove
        // nothing.
        ASSERT_TRUE(list->IsValueDisplayOn());
        // Set before Close, which decides by this value whether the list keeps its live display.
        dev->GetExt().SetI32(DEVICE_EXT_TW2200::kInternalFile, internalFile);
        EXPECT_EQ(dev->Close(), 1);
        // The list is read after Close but while dev still exists; the pointer must not be used
        // beyond this pass.
        EXPECT_EQ(list->IsValueDisplayOn(), internalFile != 0) << internalFile;
    }
}

} // namespace
