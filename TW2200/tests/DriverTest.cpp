// The TW2200 family's command forms: every command this model sends, with
// the exact line the simulated instrument receives over TCP, a
// pseudo-terminal and the stand-in USB library; its answer codes; numbers
// with '.' whatever the locale; the data read of a silent instrument; and
// no mnemonic of the other family on the wire.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TW2200/Driver2200Forms.h"
#include "TW8400/DateTime.h"
#include "TW8400/DriverTW2200COM.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/DriverTW2200USB.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "platform/core/Semaphore.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"
#include "testing/sim/SimUsb.h"

using namespace tw8400test;

namespace {

// Checks the TW2200 driver from two sides. A table pairs each driver call with the line it must
// put on the wire, and a fixture plays that table over one open connection per link to a simulated
// instrument, so settings, files and measuring state carry over from row to row. The remaining
// cases mostly put a scripted transport under the same driver class, which lets them dictate the
// answers and read the sent bytes directly; the silent-instrument case uses the simulated serial
// line instead.
constexpr int32_t kSeries = CInstrumentModel::kSeriesTW8400;

DATE_TIME At2200(int y, int mo, int d, int h, int mi, int s)
{
    return At(y, mo, d, h, mi, s, CInstrumentModel::TW2200());
}

// Every command the family sends, in an order the instrument accepts, with
// its exact line (empty: answered without sending).
std::vector<CommandRow> Rows2200()
{
    std::vector<CommandRow> rows;
    // Most methods return 1 for success, hence the default; a row whose method returns an answer
    // code must pass 0 itself.
    auto add = [&](const char* m, std::function<int(CDriverTW2200&)> call, std::string line, int result = 1) {
        rows.push_back({m, std::move(call), std::move(line), result});
    };
    add("SBS", [](CDriverTW2200& d) { return d.SetBurnOut(1); }, "SBS 1\r");
    add("SAP", [](CDriverTW2200& d) { return d.SetAlarmValue(2); }, "SAP 2\r");
    add("SAM", [](CDriverTW2200& d) { return d.SetAlarmByte(3); }, "SAM 3\r");
    // Integers go out bare and reals with six decimals, so -1.5 is sent as -1.500000.
    add("SCC",
        [](CDriverTW2200& d) { return d.SetAllScaling(2, {1, -1.5, 2.25, 2, 0.0, 100.5, 1, "kPa"}); },
        "SCC 2, 1, -1.500000, 2.250000, 2, 0.000000, 100.500000, 1, kPa\r");
    add("SCA",
        [](CDriverTW2200& d) {
            // Only the second and third value of an entry reach the line: entry 0 gives "1, 0" and
            // entry 4 gives "2, 4". The leading 99 must not show up anywhere.
            TW2DRV_INF_CHANNELINPUT in[10];
            for (int i = 0; i < 10; ++i)
                in[i] = {{99, i % 3 + 1, i}};
            return d.SetInputType(0, in);
        },
        "SCA 0, 1, 0, 2, 1, 3, 2, 1, 3, 2, 4, 3, 5, 1, 6, 2, 7, 3, 8, 1, 9\r");
    // Gauge rates carry two decimals, unlike the six used for scaling, alarms and intervals.
    add("SGR",
        [](CDriverTW2200& d) {
            double g[10];
            for (int i = 0; i < 10; ++i)
                g[i] = 1.5 + i;
            return d.SetGaugeRate(0, g);
        },
        "SGR 0, 1.50, 2.50, 3.50, 4.50, 5.50, 6.50, 7.50, 8.50, 9.50, 10.50\r");
    add("SDT", [](CDriverTW2200& d) { return d.SetDateTime(At2200(2026, 12, 12, 6, 30, 15)); },
        "SDT 26, 12, 12, 6, 30, 15\r");
    // The caller gives four conditions; the driver puts a 1 before them and a 0 after them. The
    // end trigger's SEG has the leading 1 but no trailing 0.
    add("SSG", [](CDriverTW2200& d) { return d.SetStartTriggerCond({{1, 2, 3, 4}}); }, "SSG 1, 1, 2, 3, 4, 0\r");
    add("SSL", [](CDriverTW2200& d) { return d.SetStartTriggerLevel(0, Levels(1)); }, "SSL 0, 1" + LevelPairs(3) + "\r");
    add("SST", [](CDriverTW2200& d) { return d.SetStartTriggerTime({0, At2200(2026, 3, 4, 5, 6, 7)}); },
        "SST 26, 3, 4, 5, 6, 7\r");
    // A date of -1 with time 0 stands for no start time and goes out as six zeros, not as a
    // converted calendar date.
    add("SST", [](CDriverTW2200& d) { return d.SetStartTriggerTime({0, DATE_TIME{-1, 0}}); }, "SST 0, 0, 0, 0, 0, 0\r");
    // The first argument is not copied to the line: 3 goes out as 1. The four flags pass
    // unchanged, even the 5.
    add("SSA",
        [](CDriverTW2200& d) {
            const int32_t f[4] = {1, 0, 5, 0};
            return d.SetStartTriggerFlags(3, f);
        },
        "SSA 1, 1, 0, 5, 0\r");
    add("SIG", [](CDriverTW2200& d) { return d.SetIntervalType(2); }, "SIG 2\r");
    add("SII",
        [](CDriverTW2200& d) {
            // Intervals are held in tenths of a second and sent in seconds: 50 becomes 5.000000
            // and 600 becomes 60.000000. The unused second entry holds 0 and is sent as 0.100000.
            // Each interval is followed by its type, and the 10 passed along is the scan interval,
            // one second.
            TW2DRV_INF_RECORD_INTERVAL r{{10, 0, 50, 100, 600}, {1, 0, 3, 4, 5}, {}};
            return d.SetRecordInterval(r, 10);
        },
        "SII 1.000000, 1, 0.100000, 0, 5.000000, 3, 10.000000, 4, 60.000000, 5\r");
    add("SIL", [](CDriverTW2200& d) { return d.SetIntervalParam(0, Levels(2)); }, "SIL 0, 2" + LevelPairs(3) + "\r");
    add("SRD",
        [](CDriverTW2200& d) {
            TW2DRV_INF_INTERNAL_RECORD r;
            r.outDevice = 1;
            r.name = "TW2DATA";
            r.addMode = 5120;
            r.repeatCount = 1;
            r.value3 = 1;
            r.value4 = 3;
            return d.SetInternalRecord(r);
        },
        "SRD 1, TW2DATA, 5120, 1, 1, 3\r");
    add("SSI", [](CDriverTW2200& d) { return d.SetScanInterval(0, 0.1); }, "SSI 0, 0.100000\r");
    add("SEG", [](CDriverTW2200& d) { return d.SetEndTriggerCond({{4, 3, 2, 1}}); }, "SEG 1, 4, 3, 2, 1\r");
    add("SEL", [](CDriverTW2200& d) { return d.SetEndTriggerLevel(0, Levels(0)); }, "SEL 0, 0" + LevelPairs(3) + "\r");
    add("SEA",
        [](CDriverTW2200& d) {
            const int32_t f[4] = {0, 1, 0, 1};
            return d.SetEndTriggerFlags(1, f);
        },
        "SEA 1, 0, 1, 0, 1\r");
    // The year is sent as its last two digits, so 2080 becomes 80.
    add("SET", [](CDriverTW2200& d) { return d.SetEndTriggerTime({0, At2200(2080, 12, 31, 23, 59, 59)}); },
        "SET 80, 12, 31, 23, 59, 59\r");
    add("SAC",
        [](CDriverTW2200& d) {
            // Kinds and levels are interleaved on the line: 1 with 1.5, then 2 with -2.5. The
            // arrays filled with 7 and 8 are not sent, so neither number may appear.
            TW2DRV_INF_ALARM a{{1, 2, 0, 0}, {1.5, -2.5, 0, 0}, {7, 7, 7, 7}, {8, 8, 8, 8}};
            return d.SetAlarmCond(3, a);
        },
        "SAC 0, 3, 1, 1.500000, 2, -2.500000, 0, 0.000000, 0, 0.000000\r");
    add("SAO",
        [](CDriverTW2200& d) {
            const int32_t first[4] = {1, 0, 0, 0}, second[4] = {1, 0, 0, 0};
            return SetAlarmOutput2200(&d, first, second);
        },
        "SAO 2, 0\r");
    // The four flags are packed into one number by position: flags 0, 1 and 3 give 1 + 2 + 8 = 11.
    add("SAO",
        [](CDriverTW2200& d) {
            const int32_t first[4] = {1, 1, 0, 1}, second[4] = {};
            return SetAlarmOutput2200(&d, first, second);
        },
        "SAO 11, 0\r");

    // From here on the rows are inquiries. Only the return value and the sent line are compared;
    // the values read back are looked at in a separate test.
    add("IBS", [](CDriverTW2200& d) { int32_t v; return d.GetBurnOut(v); }, "IBS 0\r");
    add("ICA", [](CDriverTW2200& d) { TW2DRV_INF_CHANNELINPUT in[10]; return d.GetInputType(0, in); }, "ICA 0\r");
    add("ICC", [](CDriverTW2200& d) { TW2DRV_INF_SCALING s; return d.GetScaling(2, s); }, "ICC 2\r");
    add("IDT", [](CDriverTW2200& d) { DATE_TIME t; return d.GetDateTime(t); }, "IDT 0\r");
    add("IGR", [](CDriverTW2200& d) { double g[10]; return d.GetGaugeRate(0, g); }, "IGR 0\r");
    add("ISI", [](CDriverTW2200& d) { int32_t k; double s; return d.GetScanInterval(k, s); }, "ISI 0\r");
    add("IUN", [](CDriverTW2200& d) { int32_t v; return d.GetUnitType(0, v); }, "IUN 0\r");
    add("IRD", [](CDriverTW2200& d) { TW2DRV_INF_INTERNAL_RECORD r; return d.GetInternalRecord(r); }, "IRD\r");
    // The storage number is translated on the way out: 2 is sent as 1 here, and likewise for RMF
    // and EDE below.
    add("IFC", [](CDriverTW2200& d) { int32_t n; int64_t s; return d.GetFileCount(2, n, s); }, "IFC 1\r");
    add("IFL", [](CDriverTW2200& d) { TW2DRV_INF_FILE f; return d.GetFileEntry(1, 1, f); }, "IFL 1, 1\r");
    add("ILS", [](CDriverTW2200& d) { int32_t v[3]; return d.InquireLoggingStatus(v); }, "ILS 0\r");
    add("ITY", [](CDriverTW2200& d) { std::string n; return d.GetUnitName(0, n); }, "ITY 0\r");
    add("ISN", [](CDriverTW2200& d) { std::string a, b; return d.GetUnitSerial(0, a, b); }, "ISN 0\r");
    // The call succeeds although nothing is sent, so this row has result 1 and an empty line.
    add("IGS", [](CDriverTW2200& d) { int32_t v = 5; return d.GetUnitFlag(0, v); }, "");
    add("RIB", [](CDriverTW2200& d) { int32_t v[10]; return d.ReadBalanceResult(0, v); }, "RIB 0\r");
    // Reads the file placed by SetUp, named here without its extension. It has to stay ahead of
    // the EDE row, which deletes that file.
    add("RMF", [](CDriverTW2200& d) { uint8_t b[60]; return d.ReadFileBlock(2, "TW2DATA", 1, b); }, "RMF 1, TW2DATA, 1\r");

    add("ELR", [](CDriverTW2200& d) { return d.SendELR(); }, "ELR\r");
    // The channel becomes a flag among ten, counted from 1: channel 3 sets the third. Balancing
    // all channels sets all ten.
    add("EBA", [](CDriverTW2200& d) { return d.InitialBalance(0, 3); }, "EBA 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0\r");
    add("EBA", [](CDriverTW2200& d) { return d.InitialBalanceAll(); }, "EBA 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1\r");
    // Measuring has to be started before the RRB row, which expects a sample, and is stopped by
    // the EMD rows after it.
    add("EME", [](CDriverTW2200& d) { return d.StartMeasureMode(1); }, "EME 1\r");
    // The data read gives a code: 0 when a sample was delivered.
    add("RRB", [](CDriverTW2200& d) { TW2DRV_INF_UNIT_DATA u; return d.ReadUnitData(0, u); }, "RRB 0\r", 0);
    // The argument of the stop call leaves no trace on the line; 0 and 1 both give a bare EMD.
    add("EMD", [](CDriverTW2200& d) { return d.StopMeasureMode(0); }, "EMD\r");
    add("EMD", [](CDriverTW2200& d) { return d.StopMeasureMode(1); }, "EMD\r");
    // EFA gives the answer code: 0 for success.
    add("EFA", [](CDriverTW2200& d) { return d.FinishAutoRecordFile(1); }, "EFA 1\r", 0);
    add("EDE", [](CDriverTW2200& d) { return d.DeleteFile(2, "TW2DATA.DAT"); }, "EDE 1, TW2DATA.DAT\r");
    // Stays last, since it tells the instrument that the PC is leaving.
    add("ELO", [](CDriverTW2200& d) { return d.SendELO(); }, "ELO\r");
    return rows;
}

enum class Link { Tcp, Pty, Usb };

// Runs each test once per link, with a new instrument every time. A test gets its driver from
// Connect(); until then m_driver is null, which TearDown allows for.
class Driver2200OnSim : public ::testing::TestWithParam<Link> {
protected:
    Driver2200OnSim()
        : m_sim(kxsim::SimDialect::Tw2200())
    {
    }
    void SetUp() override
    {
        // The one file on the instrument: the file count, listing, block read and delete all work
        // on it.
        m_sim.AddFile(1, "TW2DATA.DAT", std::string(150, 'a'), "2026/01/01 00:00");
        m_sim.Clock().AdvanceMs(1000);
    }
    void TearDown() override
    {
        if (m_driver)
            m_driver->Close();
        m_driver.reset();
        if (m_usb)
            m_usb->Detach();
        // Only the USB link sets a name. The override is static and would carry over into later
        // tests, so it is cleared; the lock file is then removed, because each run picks a new
        // random name and the files would pile up.
        if (!m_semName.empty()) {
            CDriverTW2200USB::SetSemaphoreNameOverride("");
            platform::NamedSemaphore sem;
            if (sem.Open(m_semName))
                std::filesystem::remove(sem.LockPath());
        }
    }

    // Starts the simulated end first, because the TCP port and the terminal's path are known only
    // once it runs. Failures are reported with EXPECT, since the fatal ASSERT forms cannot be used
    // in a function that returns a value; the test therefore continues after a failed start.
    CDriverTW2200& Connect()
    {
        std::string error;
        switch (GetParam()) {
        case Link::Tcp:
            m_lan = std::make_unique<kxsim::SimTcpServer>(m_sim);
            EXPECT_TRUE(m_lan->Start(&error)) << error;
            m_driver = std::make_unique<CDriver2200<CDriverTW2200LAN>>(kSeries, "127.0.0.1", m_lan->Port());
            break;
        case Link::Pty:
            m_serial = std::make_unique<kxsim::SimSerial>(m_sim);
            EXPECT_TRUE(m_serial->Start(&error)) << error;
            // Maps COM7 to the pseudo-terminal; the number must match the 7 given to the driver
            // below.
            m_ini.Write("SERIAL_PORTS", "COM7", m_serial->SlavePath());
            m_driver = std::make_unique<CDriver2200<CDriverTW2200COM>>(kSeries, 7, 115200);
            break;
        case Link::Usb:
            m_usb = std::make_unique<kxsim::SimUsb>(m_sim);
            EXPECT_TRUE(m_usb->Attach(KX_KV52_STANDIN, &error)) << error;
            // A random name keeps test processes running side by side from blocking each other on
            // one semaphore. It is set before the driver is made and opened.
            m_semName = "kx-usb-2200-" + std::to_string(std::random_device{}());
            CDriverTW2200USB::SetSemaphoreNameOverride(m_semName);
            m_driver = std::make_unique<CDriver2200<CDriverTW2200USB>>(kSeries, 1, KX_KV52_STANDIN);
            break;
        }
        EXPECT_TRUE(m_driver->Open()) << m_driver->GetTransportError();
        return *m_driver;
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    std::unique_ptr<kxsim::SimTcpServer> m_lan;
    std::unique_ptr<kxsim::SimSerial> m_serial;
    std::unique_ptr<kxsim::SimUsb> m_usb;
    std::string m_semName;
    // Declared last so that it is destroyed first, ahead of the links and the instrument it talks
    // to.
    std::unique_ptr<CDriverTW2200> m_driver;
};

TEST_P(Driver2200OnSim, EveryCommandOfTheFamilyInItsExactForm)
{
    CDriverTW2200& d = Connect();
    for (const CommandRow& row : Rows2200()) {
        SCOPED_TRACE(row.line.empty() ? row.mnemonic : row.line);
        // Empties the log so that the count checked below covers this row alone.
        m_sim.ClearReceived();
        EXPECT_EQ(row.call(d), row.simResult) << "code " << d.GetLastCode();
        // A command without an answer (ELO) may still be on its way.
        if (!row.line.empty())
            WaitUntil([&] { return !m_sim.Received().empty(); }, 5000);
        const std::vector<std::string> got = m_sim.Received();
        if (row.line.empty()) {
            EXPECT_TRUE(got.empty()) << "answered without sending";
        } else {
            // Fatal, because got[0] is read next. Exactly one line is allowed, so a repeated or
            // additional command fails too.
            ASSERT_EQ(got.size(), 1u);
            // The instrument logs lines without their closing carriage return, so it is put back
            // for the comparison.
            EXPECT_EQ(got[0] + "\r", row.line);
        }
    }
}

TEST_P(Driver2200OnSim, InquiriesReadBackWhatWasSet)
{
    CDriverTW2200& d = Connect();
    ASSERT_EQ(d.SetScanInterval(1, 0.5), 1);
    int32_t kind = -1;
    double seconds = 0;
    ASSERT_EQ(d.GetScanInterval(kind, seconds), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_DOUBLE_EQ(seconds, 0.5);
    ASSERT_EQ(d.SetAllScaling(4, {1, -1.5, 2.25, 2, 0.0, 100.5, 1, "kPa"}), 1);
    TW2DRV_INF_SCALING s;
    ASSERT_EQ(d.GetScaling(4, s), 1);
    EXPECT_EQ(s.conversion, 1);
    EXPECT_DOUBLE_EQ(s.inputMin, -1.5);
    EXPECT_DOUBLE_EQ(s.outputMax, 100.5);
    EXPECT_EQ(s.unit, "kPa");
    const DATE_TIME when = At2200(2079, 2, 28, 23, 59, 58);
    ASSERT_EQ(d.SetDateTime(when), 1);
    DATE_TIME back;
    ASSERT_EQ(d.GetDateTime(back), 1);
    EXPECT_EQ(back.day, when.day);
    // Time counts tenths of a second, so 30 allows the clock three seconds.
    EXPECT_NEAR(back.time, when.time, 30) << "the instrument's clock may have moved on";
    int32_t count = -1;
    int64_t size = -1;
    ASSERT_EQ(d.GetFileCount(1, count, size), 1);
    EXPECT_EQ(count, 1);
}

INSTANTIATE_TEST_SUITE_P(Links, Driver2200OnSim, ::testing::Values(Link::Tcp, Link::Pty, Link::Usb),
                         [](const ::testing::TestParamInfo<Link>& i) {
                             return i.param == Link::Tcp ? "Tcp" : i.param == Link::Pty ? "Pty" : "Usb";
                         });

// The family's driver over a scripted transport.
using Scripted2200 = CDriver2200<ScriptedDriver>;

// Only the first two characters decide: "e10" is taken as "e1" and gives 1, while "e01" is taken
// as "e0", matches no known code and gives 7, as does any other unknown answer. The method itself
// returns 1 for code 0 and 0 otherwise.
TEST(Driver2200, AnswerCodesCompareTwoCharacters)
{
    Scripted2200 d;
    const struct { const char* answer; int code; } cases[] = {
        {"*\r\n", 0}, {"e1\r\n", 1}, {"e6\r\n", 6}, {"e10\r\n", 1}, {"e01\r\n", 7}, {"e7\r\n", 7}, {"x\r\n", 7},
    };
    for (const auto& c : cases) {
        d.answers = {c.answer};
        EXPECT_EQ(d.SetBurnOut(1), c.code == 0 ? 1 : 0) << c.answer;
        EXPECT_EQ(d.GetLastCode(), c.code) << c.answer;
    }
}

// Fields are separated by commas, so a decimal comma would turn 1.5 into two fields and shift
// everything behind it.
TEST(Driver2200, NumbersGoOutWithAPointUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.IsSet())
        GTEST_SKIP() << "no decimal-comma locale installed";
    Scripted2200 d;
    d.defaultAnswer = "*\r\n";
    TW2DRV_INF_ALARM a{{1, 0, 0, 0}, {1.5, 0, 0, 0}, {}, {}};
    ASSERT_EQ(d.SetAlarmCond(1, a), 1);
    TW2DRV_INF_RECORD_INTERVAL r{{5, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {}};
    ASSERT_EQ(d.SetRecordInterval(r, 5), 1);
    ASSERT_EQ(d.SetScanInterval(0, 0.5), 1);
    ASSERT_EQ(d.sent.size(), 3u);
    EXPECT_EQ(d.sent[0], "SAC 0, 1, 1, 1.500000, 0, 0.000000, 0, 0.000000, 0, 0.000000\r");
    EXPECT_EQ(d.sent[1], "SII 0.500000, 1, 0.100000, 0, 0.100000, 0, 0.100000, 0, 0.100000, 0\r");
    EXPECT_EQ(d.sent[2], "SSI 0, 0.500000\r");
}

TEST(Driver2200, CollectionIntervalsAreCorrectedToTheScanBeforeSending)
{
    Scripted2200 d;
    d.defaultAnswer = "*\r\n";
    // Scan interval 1 s: 3.5 s becomes 3 s, 0.5 s becomes 1 s; unused entries stay.
    TW2DRV_INF_RECORD_INTERVAL r{{35, 5, 20, 7, 0}, {1, 1, 1, 0, 0}, {}};
    bool corrected = false;
    // The structure is corrected in place, so the caller sees the intervals in use. With a scan of
    // 10 tenths, 35 drops to the multiple 30 and 5 rises to the minimum of 10; 20 already fits.
    // The 7 has type 0, so it is left alone and still sent, as 0.700000.
    ASSERT_EQ(d.SetRecordInterval(r, 10, &corrected), 1);
    EXPECT_TRUE(corrected);
    EXPECT_EQ(r.interval[0], 30);
    EXPECT_EQ(r.interval[1], 10);
    EXPECT_EQ(r.interval[2], 20);
    EXPECT_EQ(r.interval[3], 7);
    EXPECT_EQ(d.sent.back(), "SII 3.000000, 1, 1.000000, 1, 2.000000, 1, 0.700000, 0, 0.100000, 0\r");
    TW2DRV_INF_RECORD_INTERVAL fine{{10, 20, 0, 0, 36000}, {1, 1, 0, 0, 1}, {}};
    // 10, 20 and 36000 are all multiples of the scan. The flag is still true from the call before,
    // so this also shows that the driver resets it.
    ASSERT_EQ(d.SetRecordInterval(fine, 10, &corrected), 1);
    EXPECT_FALSE(corrected);
}

TEST(Driver2200, NoMnemonicOfTheOtherFamilyGoesOnTheWire)
{
    // Every command method of the shared driver, called on this family's
    // driver: the other family's commands are refused without a byte sent.
    const std::set<std::string> absent = {"EPC", "IAC", "IAM", "IAP", "ICR", "IEA", "IEG", "IEL", "IET", "IIG",
                                          "III", "IIS", "IMS", "IPG", "IPI", "IPL", "ISA", "ISG", "ISL", "ISM",
                                          "IST", "SCR", "SGS", "SIB", "SIS", "SMS", "SPA", "SPG", "SPI", "SPL",
                                          "SSM", "SUS", "IUS", "ERE", "ERS", "IGS"};
    Scripted2200 d;
    d.defaultAnswer = "*\r\n";
    for (const CommandRow& row : AllCommandRows()) {
        d.sent.clear();
        // The result is ignored, since a refusal is as acceptable as a success; only what was sent
        // counts.
        row.call(d);
        for (const std::string& line : d.sent) {
            EXPECT_EQ(absent.count(line.substr(0, 3)), 0u) << row.mnemonic << " sent " << line;
            // EBA belongs to this family too, so its mnemonic cannot be in the set; the short form
            // without the ten channel flags is caught by comparing the whole line.
            EXPECT_NE(line, "EBA 0,0\r") << row.mnemonic;
        }
        if (absent.count(row.mnemonic)) {
            EXPECT_TRUE(d.sent.empty() || d.sent[0].substr(0, 3) != row.mnemonic) << row.mnemonic;
        }
    }
}

// A serial instrument that stops answering the data read: each read the
// transport gives up on answers "no data" (12); more than four in a row
// are a time-out (9).
TEST(Driver2200Serial, ASilentInstrumentGivesTwelveThenNine)
{
    TempIniFolder ini;
    kxsim::SimInstrument sim(kxsim::SimDialect::Tw2200());
    kxsim::SimSerial serial(sim);
    std::string error;
    ASSERT_TRUE(serial.Start(&error)) << error;
    ini.Write("SERIAL_PORTS", "COM7", serial.SlavePath());
    CDriver2200<CDriverTW2200COM> d(kSeries, 7, 115200);
    ASSERT_TRUE(d.Open()) << d.GetTransportError();
    ASSERT_EQ(d.StartMeasureMode(1), 1);
    // Moves the simulated clock on one second after the start, so that samples are waiting for the
    // first read.
    sim.Clock().AdvanceMs(1000);
    TW2DRV_INF_UNIT_DATA u;
    ASSERT_EQ(d.ReadUnitData(0, u), 0);
    // Silences the data read alone; other commands are still answered.
    sim.InjectFault({kxsim::SimFaultKind::Silence, 0, "RRB", 100});
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(d.ReadUnitData(0, u), 12) << i;
    // Five silent reads have given 12 by now; the sixth is the first to give 9.
    EXPECT_EQ(d.ReadUnitData(0, u), 9);
    sim.ClearFaults();
    // The time-out does not close the link: the next answered read succeeds without a new Open or
    // a new start of measuring.
    EXPECT_EQ(d.ReadUnitData(0, u), 0) << "an instrument that answers again is heard again";
    d.Close();
}

} // namespace
