// Every command method against the simulated instrument, over TCP and over a
// pseudo-terminal: the line the instrument received, the result, and what
// the inquiries read back of the settings sent.

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "TW8400/DriverTW2200COM.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/ScannerInfo.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

std::string FrontName(const ::testing::TestParamInfo<Front>& info)
{
    return info.param == Front::Tcp ? "Tcp" : "Pty";
}

std::string WithoutCr(const std::string& line)
{
    return line.substr(0, line.find('\r'));
}

class DriverOnSim : public ::testing::TestWithParam<Front> {
protected:
    void SetUp() override
    {
        for (int unit : {1, 2, 3, 4, 5, 30})
            m_sim.SetUnit(unit, 1, "TW-V10", "1.00");
        m_sim.AddFile(1, "DATA0001.DAT", std::string(150, 'a'), "2026/01/01 00:00");
        m_sim.AddFile(1, "DATA0002.DAT", "bb", "2026/01/02 00:00");
        m_sim.AddFile(1, "DATA0003.DAT", "ccc", "2026/01/03 00:00  ");
        m_sim.AddStorage(2);
    }
    void TearDown() override
    {
        if (m_driver)
            m_driver->Close();
        m_driver.reset();
    }

    // A driver connected to the simulated instrument over the test's front.
    CDriverTW2200& Connect()
    {
        if (GetParam() == Front::Tcp) {
            m_lan = std::make_unique<kxsim::SimTcpServer>(m_sim);
            std::string error;
            EXPECT_TRUE(m_lan->Start(&error)) << error;
            m_driver = std::make_unique<CDriverTW2200LAN>(CInstrumentModel::kSeriesTW8400, "127.0.0.1", m_lan->Port());
        } else {
            m_serial = std::make_unique<kxsim::SimSerial>(m_sim);
            std::string error;
            EXPECT_TRUE(m_serial->Start(&error)) << error;
            m_ini.Write("SERIAL_PORTS", "COM7", m_serial->SlavePath());
            m_driver = std::make_unique<CDriverTW2200COM>(CInstrumentModel::kSeriesTW8400, 7, 115200);
        }
        EXPECT_TRUE(m_driver->Open()) << m_driver->GetTransportError();
        return *m_driver;
    }

    // Commands the instrument received that begin with line.
    int Reads(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : m_sim.Received())
            n += l.rfind(line, 0) == 0 ? 1 : 0;
        return n;
    }
    static int FirstChannelOfUnit(int unit) { return (unit - 1) * 10 + 1; }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    std::unique_ptr<kxsim::SimTcpServer> m_lan;
    std::unique_ptr<kxsim::SimSerial> m_serial;
    std::unique_ptr<CDriverTW2200> m_driver;
};

TEST_P(DriverOnSim, EveryMethodReachesTheInstrument)
{
    CDriverTW2200& d = Connect();
    for (const CommandRow& row : AllCommandRows()) {
        m_sim.ClearReceived();
        EXPECT_EQ(row.call(d), row.simResult) << row.mnemonic << " last code " << d.GetLastCode();
        const std::string expected = WithoutCr(row.line);
        EXPECT_TRUE(WaitUntil([&] { return !m_sim.Received().empty(); })) << row.mnemonic;
        EXPECT_EQ(m_sim.Received(), std::vector<std::string>{expected}) << row.mnemonic;
    }
}

TEST_P(DriverOnSim, InquiriesReadBackWhatWasSet)
{
    // Run every setting first (the table's settings come before its inquiries).
    CDriverTW2200& d = Connect();
    for (const CommandRow& row : AllCommandRows()) {
        if (row.mnemonic[0] == 'S') {
            ASSERT_EQ(row.call(d), 1) << row.mnemonic;
        }
    }

    TW2DRV_INF_ALARM a;
    ASSERT_EQ(d.GetAlarmCond(15, a), 1);
    EXPECT_EQ(a, (TW2DRV_INF_ALARM{{1, 2, 0, 0}, {1.5, -2.5, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}}));

    TW2DRV_INF_SCALING s;
    ASSERT_EQ(d.GetScaling(20, s), 1);
    EXPECT_EQ(s.conversion, 1);
    EXPECT_DOUBLE_EQ(s.inputMin, -1.5);
    EXPECT_DOUBLE_EQ(s.inputMax, 2.25);
    EXPECT_EQ(s.inputDecimal, 2);
    EXPECT_DOUBLE_EQ(s.outputMax, 100.5);
    EXPECT_EQ(s.unit, "kPa");

    TW2DRV_INF_CHANNELINPUT in[10];
    ASSERT_EQ(d.GetInputType(3, in), 1);
    EXPECT_EQ(in[9].word[1], 10);
    EXPECT_EQ(in[9].word[2], 9);

    DATE_TIME t;
    int32_t weekday = -1;
    ASSERT_EQ(d.GetDateTime(t, &weekday), 1);
    EXPECT_EQ(t.day, GetDayCount(2026, 12, 12));
    EXPECT_EQ(t.time, (6 * 3600 + 30 * 60 + 15) * 100);
    EXPECT_EQ(weekday, 6);

    double g[10];
    ASSERT_EQ(d.GetGaugeRate(2, g), 1);
    EXPECT_DOUBLE_EQ(g[9], 10.5);

    TW2DRV_INF_TRIGGER_LEVEL l;
    ASSERT_EQ(d.GetStartTriggerLevel(5, l), 1);
    EXPECT_EQ(l.selector, 1);
    EXPECT_EQ(l.kind[4], 1);
    EXPECT_DOUBLE_EQ(l.level[4], 4.5);

    TW2DRV_INF_TRIGGER_TIME st, et;
    ASSERT_EQ(d.GetStartTriggerTime(st), 1);
    EXPECT_EQ(st.flag, 1);
    DATE_TIME_FIELDS f;
    ASSERT_TRUE(SplitDateTime(st.time.time, st.time.day, f));
    EXPECT_EQ(f.year, 2026);
    EXPECT_EQ(f.second, 7);
    ASSERT_EQ(d.GetEndTriggerTime(et), 1);
    EXPECT_EQ(et.time.day, -1);

    int32_t flags[5];
    ASSERT_EQ(d.GetStartTriggerFlags(300, flags), 1);
    EXPECT_EQ(std::vector<int32_t>(flags, flags + 5), (std::vector<int32_t>{1, 1, 0, 1, 0}));

    TW2DRV_INF_RECORD_INTERVAL r;
    ASSERT_EQ(d.GetRecordInterval(r), 1);
    EXPECT_EQ(std::vector<int32_t>(r.interval, r.interval + 5), (std::vector<int32_t>{100, 200, 500, 1000, 6000}));
    EXPECT_EQ(r.count[4], 5);
    EXPECT_EQ(r.enable[4], 0);

    TW2DRV_INF_INTERNAL_RECORD ir;
    ASSERT_EQ(d.GetInternalRecord(ir), 1);
    EXPECT_EQ(ir, d.GetLastInternalRecord());

    TW2DRV_INF_MULTI_SCAN ms;
    ASSERT_EQ(d.GetMultiScan(0, ms), 1);
    EXPECT_EQ(ms.flag, 1);
    EXPECT_DOUBLE_EQ(ms.interval, 0.5);
    EXPECT_DOUBLE_EQ(ms.recordTime, 60.0);
    EXPECT_EQ(ms.count, 100);

    TW2DRV_INF_STEP_LEVEL sl;
    ASSERT_EQ(d.GetStepLevel(sl), 1);
    EXPECT_EQ(sl.channel, 12);
    EXPECT_DOUBLE_EQ(sl.step[14].triggerLevel, 14.25);
    EXPECT_EQ(sl.step[14].storedCount, 1014);
    EXPECT_EQ(sl.step[13].enable, 1);

    int32_t kind = -1;
    double seconds = 0;
    ASSERT_EQ(d.GetScanInterval(kind, seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 1.5);

    int32_t range1 = 0, range2 = 0;
    ASSERT_EQ(d.GetChannelRange(11, range1, range2), 1);
    EXPECT_EQ(range1, 1);
    EXPECT_EQ(range2, 2);

    TW2DRV_INF_FILE file;
    ASSERT_EQ(d.GetFileEntry(1, 3, file), 1);
    EXPECT_EQ(file.name, "DATA0003.DAT");
    EXPECT_EQ(file.size, 3);
    EXPECT_EQ(file.date, "2026/01/03 00:00");
    int32_t count = 0;
    int64_t total = 0;
    ASSERT_EQ(d.GetFileCount(1, count, total), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 155);
    uint8_t block[60];
    ASSERT_EQ(d.ReadFileBlock(1, "DATA0001", 2, block), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 30), std::string(30, 'a'));

    // An instrument error reaches the caller as a refusal with its code.
    EXPECT_EQ(d.GetFileEntry(1, 9, file), 0);
    EXPECT_EQ(d.GetLastResult(), CDriverTW2200::RESULT_REFUSED);
    EXPECT_EQ(d.GetLastCode(), 3);
    EXPECT_EQ(d.FinishAutoRecordFile(9), 5);
}

TEST_P(DriverOnSim, TheUnitTableComesFromTheInstrument)
{
    m_sim.SetUnit(4, 4, "TW-P10", "2.01");
    CDriverTW2200& d = Connect();
    CScannerInfo info;
    info.ReadFromDevice(d);
    EXPECT_EQ(info.GetUnitType(1), 1);
    EXPECT_EQ(info.GetUnitName(1), "TW-V10");
    EXPECT_EQ(info.GetUnitVersion(4), "2.01");
    EXPECT_EQ(info.GetUnitType(4), 4);
    EXPECT_EQ(info.GetUnitType(6), 0);
    EXPECT_EQ(info.GetUnitOfChannel(45), 5);
}

TEST_P(DriverOnSim, DataReadInTheLongForm)
{
    m_sim.SetSignal(11, kxsim::SimSignal::Ramp(-100, 7));
    m_sim.SetSampleFlags(true, true, 0x33);
    CDriverTW2200& d = Connect();
    TW2DRV_INF_UNIT_DATA u;
    ASSERT_EQ(d.ReadUnitData(2, u), 0);
    EXPECT_EQ(u.value, 0u);
    EXPECT_EQ(u.data[0], -100);
    EXPECT_EQ(u.flagA, 1);
    EXPECT_EQ(u.flagB, 1);
    EXPECT_EQ(u.status[3], 0x33);
    // No new scan yet: flagged invalid, the values stay.
    EXPECT_EQ(d.ReadUnitData(2, u), 12);
    EXPECT_EQ(u.data[0], -100);
    EXPECT_EQ(u.invalidCounter, 0u) << "nothing new carries no counter";
    m_sim.Clock().AdvanceMs(2000);
    ASSERT_EQ(d.ReadUnitData(2, u), 0);
    EXPECT_EQ(u.value, 100u) << "a second in hundredths";
    EXPECT_EQ(u.data[0], -93);
    // A scan the instrument flagged invalid: its counter, no values.
    m_sim.FlagScansInvalid(2, 1);
    TW2DRV_INF_UNIT_DATA flagged;
    EXPECT_EQ(d.ReadUnitData(2, flagged), 12);
    EXPECT_EQ(flagged.invalidCounter, 200u);
    EXPECT_EQ(flagged.data[0], 0);
    // A unit without a readable module answers an error.
    EXPECT_EQ(d.ReadUnitData(9, u), 12);
}

TEST_P(DriverOnSim, DataReadInTheShortForm)
{
    m_ini.Write("TW8400", "RRB_ANSWER_TYPE", "1");
    m_sim.SetSampleAnswerType(1);
    m_sim.SetSignal(1, kxsim::SimSignal::Constant(-32768));
    m_sim.SetSignal(10, kxsim::SimSignal::Constant(32767));
    m_sim.SetSampleFlags(true, false);
    CDriverTW2200& d = Connect();
    ASSERT_EQ(d.GetRrbAnswerLength(), 26);
    TW2DRV_INF_UNIT_DATA u;
    ASSERT_EQ(d.ReadUnitData(1, u), 0);
    EXPECT_EQ(u.data[0], -32768);
    EXPECT_EQ(u.data[9], 32767);
    EXPECT_EQ(u.flagA, 1);
    EXPECT_EQ(u.flagB, 0);
    EXPECT_EQ(d.ReadUnitData(1, u), 12);
}

TEST_P(DriverOnSim, TwoThreadsShareTheDriverWithoutMixingAnswers)
{
    CDriverTW2200& d = Connect();
    std::atomic<int> failures{0};
    auto reader = [&](int unit) {
        for (int i = 0; i < 40; ++i) {
            int32_t type = -1;
            std::string name;
            if (!d.GetUnitType(unit, type) || type != 1 || !d.GetUnitName(unit, name) || name != "TW-V10")
                ++failures;
            int32_t in = i % 2;
            const int32_t f[4] = {in, 0, 0, 0};
            if (!d.SetStartTriggerFlags(unit * 10, f))
                ++failures;
        }
    };
    std::thread a(reader, 1), b(reader, 2);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
}

// The scan a data read gave (channel 1 of its unit counts the scans), or
// -1 without one.
int ScanOf(CDriverTW2200& d, int unit)
{
    TW2DRV_INF_UNIT_DATA u;
    return d.ReadUnitData(unit, u) == 0 ? u.data[0] - 1000 * (unit - 1) : -1;
}

// An answer held past the wait of its question comes while another unit's
// read is next: it is read before that question is put, kept, and handed to
// the next read of its own unit, which puts no question. Two questions
// never wait for answers at once, and no answer is taken for another.
TEST_P(DriverOnSim, AnAnswerThatComesLateAnswersItsOwnQuestionOnly)
{
    for (int unit : {1, 2})
        m_sim.SetSignal(FirstChannelOfUnit(unit), kxsim::SimSignal::Ramp(1000 * (unit - 1), 1));
    m_sim.Clock().AdvanceMs(5000);
    CDriverTW2200& d = Connect();
    // The answer may come until 1.5 s after its question; a serial line
    // makes up "no data" after 0.4 s.
    d.SetAnswerWaitLimit(500);
    m_sim.InjectFault(kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, 1200, "RRB"}.OnUnit(1));
    TW2DRV_INF_UNIT_DATA u;
    const int rc = d.ReadUnitData(1, u);
    EXPECT_TRUE(rc == 9 || (rc == 12 && d.IsLastAnswerMadeUp())) << rc;
    EXPECT_EQ(ScanOf(d, 2), 0);
    EXPECT_EQ(ScanOf(d, 1), 0) << "the answer that came late";
    EXPECT_EQ(Reads("RRB 1"), 1) << "taken without asking again";
    EXPECT_EQ(ScanOf(d, 1), 1);
    EXPECT_EQ(ScanOf(d, 2), 1);
    EXPECT_EQ(d.GetUnansweredCount(), 0u);
}

// The same unit asked again while its answer is still on its way: the
// answer that comes is taken for it, and the question is not put twice.
TEST_P(DriverOnSim, AQuestionAskedAgainTakesTheAnswerStillComing)
{
    m_sim.SetSignal(1, kxsim::SimSignal::Ramp(0, 1));
    m_sim.Clock().AdvanceMs(5000);
    CDriverTW2200& d = Connect();
    // The answer may come until 2 s after its question; a serial line
    // makes up "no data" after 0.4 s.
    d.SetAnswerWaitLimit(1000);
    m_sim.InjectFault(kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, 1500, "RRB"}.OnUnit(1));
    TW2DRV_INF_UNIT_DATA u;
    const int rc = d.ReadUnitData(1, u);
    EXPECT_TRUE(rc == 9 || (rc == 12 && d.IsLastAnswerMadeUp())) << rc;
    EXPECT_EQ(ScanOf(d, 1), 0);
    EXPECT_EQ(Reads("RRB 1"), 1);
    for (int scan = 1; scan < 5; ++scan)
        EXPECT_EQ(ScanOf(d, 1), scan);
    // A question the instrument never heard is put again once its answer
    // had time to come; the answer to the second is taken for it.
    m_sim.InjectFault(kxsim::SimFault{kxsim::SimFaultKind::Silence, 0, "RRB"}.OnUnit(1));
    const int unheard = d.ReadUnitData(1, u);
    EXPECT_TRUE(unheard == 9 || (unheard == 12 && d.IsLastAnswerMadeUp())) << unheard;
    EXPECT_EQ(ScanOf(d, 1), 5);
    m_sim.Clock().AdvanceMs(1000);
    EXPECT_EQ(ScanOf(d, 1), 6);
    EXPECT_EQ(d.GetUnansweredCount(), 0u);
}

// An answer held longer than its wait and the read of what was still
// coming for it: the read is put again, and both answers come, the late
// one first. Each is taken in its turn for the unit's reads: no scan the
// instrument handed out is dropped as stale input, none is taken twice.
TEST_P(DriverOnSim, AnAnswerLaterThanItsReadsIsTakenInTurnWithTheOneAskedAgain)
{
    m_sim.SetSignal(1, kxsim::SimSignal::Ramp(0, 1));
    m_sim.Clock().AdvanceMs(5000);
    CDriverTW2200& d = Connect();
    d.SetAnswerWaitLimit(300);
    m_sim.InjectFault(kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, 2500, "RRB"}.OnUnit(1));
    int first = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (first < 0 && std::chrono::steady_clock::now() < until)
        first = ScanOf(d, 1);
    EXPECT_EQ(first, 0) << "the held answer";
    EXPECT_GE(Reads("RRB 1"), 2) << "the read was not put again while the answer was held";
    const int puts = Reads("RRB 1");
    EXPECT_EQ(ScanOf(d, 1), 1) << "the answer to the read put again";
    EXPECT_EQ(Reads("RRB 1"), puts) << "the answer that came was taken without asking";
    for (int scan = 2; scan < 5; ++scan)
        EXPECT_EQ(ScanOf(d, 1), scan);
    EXPECT_EQ(d.GetUnansweredCount(), 0u);
    EXPECT_EQ(d.GetLateAnswerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fronts, DriverOnSim, ::testing::Values(Front::Tcp, Front::Pty), FrontName);

} // namespace
