// A TW2200 device and its channels against the simulated instrument: what
// each setting sends (from the instrument's log of received lines), the
// input types a model offers, the range codes of SCA and the gauge of SGR,
// the balance with its wait, the scan settings sent once, the recording
// intervals, the memory-recording file, and the trigger set-up in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "TW2200/Amp2200.h"
#include "TW2200/Dev2200.h"
#include "TW2200/Ext2200.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/BRStartEndCond.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

// Each line is cut at its carriage return, so a test can compare the bare command text. A line
// without one is kept whole, since find then gives npos and substr takes the rest. The order is
// the order of reception, which the tests that index into the result rely on.
std::vector<std::string> Lines(const kxsim::SimInstrument& sim)
{
    std::vector<std::string> out;
    for (const std::string& line : sim.Received())
        out.push_back(line.substr(0, line.find('\r')));
    return out;
}

// The first three characters name the command, so a test can check which commands went out and in
// what order without spelling out their parameters.
std::vector<std::string> Mnemonics(const kxsim::SimInstrument& sim)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(sim))
        out.push_back(line.substr(0, 3));
    return out;
}

// The balance waits on this clock: it only notes what it was asked.
std::atomic<uint32_t> g_waitedMs{0};
// The waits add up instead of replacing one another, so a balance that waited in several steps
// shows their sum. A test must set g_waitedMs to 0 before the balance it measures.
void NoteWait(uint32_t ms) { g_waitedMs += ms; }

// A test body starts with a device that is open over TCP on the simulated instrument, has finished
// its initial read and is idle. The log of received lines still holds that read, so a test that
// checks what a setting sends clears the log first.
class Settings2200 : public ::testing::Test {
protected:
    Settings2200()
        : m_sim(kxsim::SimDialect::Tw2200())
    {
    }
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        std::string error;
        ASSERT_TRUE(m_lan.Start(&error)) << error;
        // The connection text given in Open() is an address without a port, so the port the server
        // got has to be in the ini file before the device connects. That is also why the server
        // starts first.
        m_ini.Write("TW8400", "TCP_PORT", std::to_string(m_lan.Port()));
        CAmp2200::SetWaitFunction(&NoteWait);
        Open();
    }
    // TearDown runs even when an assertion in SetUp failed, for instance because the server did
    // not start. There may be no device then, hence the test of m_dev.
    void TearDown() override
    {
        if (m_dev)
            m_dev->Close();
        // The wait function is static and so outlives the test: left in place, the replacement
        // would still be in force for a later test in the same process.
        CAmp2200::SetWaitFunction(nullptr);
    }
    void Open()
    {
        if (m_dev)
            m_dev->Close();
        tConnectInf inf;
        inf.SetKind(tConnectInf::kLan);
        inf.SetText("127.0.0.1");
        m_dev.reset(new CDev2200());
        // Cleared before the device connects and not after, so that the log begins with the first
        // line of the initial read. The test of that read takes lines[0] from it.
        m_sim.ClearReceived();
        ASSERT_EQ(m_dev->Open(inf, 0, &m_owner, CDevice::kNoticeMessage), 1) << m_dev->GetLastError();
        // The open returns before the initial read is over. The notice with 1 tells that the read
        // came through, and the wait for the device to be idle follows it; the notices left are
        // then dropped so that a test sees just its own.
        ASSERT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 1, 30000).has_value()) << "no initial read";
        ASSERT_TRUE(WaitUntil([&] { return !m_dev->IsDeviceBusy(); }));
        m_owner.Clear();
    }
    CDev2200& Dev() { return *m_dev; }
    // The cast is unchecked: ch must be a channel for which the device holds an amplifier.
    CAmp2200& Amp(int ch) { return *static_cast<CAmp2200*>(Dev().GetAmp(ch)); }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    kxsim::SimTcpServer m_lan{m_sim};
    platform::QueueTarget m_owner;
    // Declared last and so destroyed first: the device goes while the message target, the server
    // and the instrument it was opened with still exist. For the same reason m_sim stands before
    // m_lan, which is built on it.
    std::unique_ptr<CDev2200, DeviceDeleter> m_dev;
};

TEST_F(Settings2200, TheInitialReadAsksTheOneUnitInTheFamilysForms)
{
    // The read took place in the fixture's Open(); nothing is sent here. Only the place of the
    // first line is fixed, the others may come in any order.
    const std::vector<std::string> lines = Lines(m_sim);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "ILS 0") << "the logging status comes first";
    for (const char* line : {"EMD", "ELR", "ITY 0", "ISN 0", "IBS 0", "IUN 0", "ISI 0", "IRD", "ICA 0", "IGR 0", "RIB 0"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    for (const std::string& l : lines)
        EXPECT_TRUE(CInstrumentModel::TW2200().HasCommand(l.c_str())) << l;
    EXPECT_EQ(Dev().GetDeviceType(), 1) << "KV52-121";
    EXPECT_EQ(Dev().GetMaxAmpNum(), 10);
    EXPECT_NE(Dev().GetAmp(10), nullptr);
}

TEST_F(Settings2200, ModelTextsChooseTheDeviceTypeAndItsInputTypes)
{
    using A = CAmpTW2200General;
    // The last two rows hold a known model text one character short and one too long. Both give
    // type 0 with no input but None, so the text has to match as a whole.
    const struct { const char* model; int32_t type; std::vector<int32_t> inputs; } cases[] = {
        {"KV52-121", 1, {A::INPUT_NONE, A::INPUT_VOLTAGE, A::INPUT_TC, A::INPUT_RTD, A::INPUT_CONTACT}},
        {"KV52-122", 2, {A::INPUT_NONE, A::INPUT_VOLTAGE, A::INPUT_TC, A::INPUT_STRAIN, A::INPUT_CONTACT}},
        {"TW7300", 3, {A::INPUT_NONE}},
        {"KV83-520", 6, {A::INPUT_NONE, A::INPUT_VOLTAGE, A::INPUT_TC, A::INPUT_RTD, A::INPUT_CONTACT}},
        {"KV83-521", 7, {A::INPUT_NONE, A::INPUT_VOLTAGE, A::INPUT_TC, A::INPUT_STRAIN, A::INPUT_CONTACT}},
        {"KV83-523", 9, {A::INPUT_NONE, A::INPUT_DI, A::INPUT_PULSE}},
        {"KV52-12", 0, {A::INPUT_NONE}},
        {"KV52-1211", 0, {A::INPUT_NONE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        m_sim.SetUnit(0, 1, c.model, "1.00");
        // Asking for the system information again is enough to take over the new model; the device
        // need not be reopened.
        ASSERT_TRUE(Dev().DoGettingSystemInformation());
        EXPECT_EQ(Dev().GetDeviceType(), c.type);
        std::vector<int32_t> offered;
        CAmp2200::GetInputTypeList(offered, Dev().GetDeviceType());
        EXPECT_EQ(offered, c.inputs);
        // Every type offered is accepted; any other makes the channel None.
        for (int32_t type : {A::INPUT_VOLTAGE, A::INPUT_TC, A::INPUT_RTD, A::INPUT_STRAIN, A::INPUT_CONTACT,
                             A::INPUT_DI, A::INPUT_PULSE}) {
            // A copy, because the check writes into the block it is given: a type that is not
            // offered comes back replaced by None. Word 58 holds the input type.
            AMP_INF inf = *Amp(2).GetAmpInfPtr();
            inf.SetI32(58, type);
            const bool offeredType = std::find(offered.begin(), offered.end(), type) != offered.end();
            EXPECT_EQ(Dev().SetAmpInf_Check(2, &inf), offeredType ? 1 : 0) << type;
            if (!offeredType) {
                EXPECT_EQ(inf.I32(58), A::INPUT_NONE) << type;
            }
        }
    }
}

TEST_F(Settings2200, ChannelSettingsGoOutWithTheFamilysRangeCodesAndGauge)
{
    // This model offers strain but no RTD, yet the RTD row below is sent as kind 3. Sending a
    // channel's settings does not hold the type against the offered list; SetAmpInf_Check does
    // that.
    m_sim.SetUnit(0, 1, "KV52-122", "1.00");
    ASSERT_TRUE(Dev().DoGettingSystemInformation());
    CAmp2200& amp = Amp(3);
    struct Case {
        int32_t type, range, unit, tcFlag;
        double gauge;
        const char* entry; // channel 3's pair of SCA
        const char* sgr;   // channel 3's gauge in SGR
    };
    // The first two rows differ in the flag alone, which moves the range code from 0 to 48. The
    // two strain rows show the gauge turned round: a factor of 2.5 goes out as 1.60, while 2.0
    // happens to go out as 2.00.
    const Case cases[] = {
        {CAmpTW2200General::INPUT_TC, 9, 101, 1, 2.0, "2, 48", "2.00"},   // K in kelvin with the flag
        {CAmpTW2200General::INPUT_TC, 9, 101, 0, 2.0, "2, 0", "2.00"},    // without the flag
        {CAmpTW2200General::INPUT_TC, 6, 5, 1, 2.0, "2, 36", "2.00"},     // R in Celsius with the flag
        {CAmpTW2200General::INPUT_RTD, 17, 101, 1, 2.0, "3, 0", "2.00"},  // no flags on the wire for RTD
        {CAmpTW2200General::INPUT_VOLTAGE, 5, 1, 0, 2.0, "1, 0", "2.00"}, // 50 V
        {CAmpTW2200General::INPUT_VOLTAGE, 1, 65537, 0, 2.0, "1, 4", "2.00"},
        {CAmpTW2200General::INPUT_STRAIN, 19, 4, 0, 2.0, "7, 0", "2.00"},  // (40,000 / 200) / 100
        {CAmpTW2200General::INPUT_STRAIN, 20, 4, 0, 2.5, "7, 1", "1.60"},  // (40,000 / 250) / 100
        {CAmpTW2200General::INPUT_CONTACT, 3, 111, 0, 2.0, "9, 0", "2.00"},
        {CAmpTW2200General::INPUT_NONE, 9, 111, 0, 2.0, "0, 0", "2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " range " << c.range << " unit " << c.unit);
        AMP_INF inf = *amp.GetAmpInfPtr();
        inf.SetI32(58, c.type);
        inf.SetI32(70, c.range);
        inf.SetUnitCode(c.unit);
        inf.SetI32(90, c.tcFlag);
        inf.SetF64(74, c.gauge);
        // The factor is held twice, as a double at 74 and in hundredths at 82, and the two must
        // agree. The conversion cuts off decimals, so the small addition keeps a product that
        // falls just under a whole number from losing one: 2.5 gives 250.001 and so 250.
        inf.SetI32(82, int32_t(c.gauge * 100 + 0.001));
        // The driver skips what it sent last time: it forgets.
        Dev().GetDriver()->InitSettingCache();
        m_sim.ClearReceived();
        ASSERT_EQ(amp.TW2SetAmpInf(3, inf), 1);
        const std::vector<std::string> lines = Lines(m_sim);
        // A channel of no input has no scaling to send.
        const std::vector<std::string> sent = c.type == CAmpTW2200General::INPUT_NONE
                                                  ? std::vector<std::string>{"SCA", "SGR"}
                                                  : std::vector<std::string>{"SCA", "SGR", "SCC"};
        // Has to hold before lines[0] and lines[1] are used below: it proves that both exist and
        // that they are SCA and SGR.
        ASSERT_EQ(Mnemonics(m_sim), sent);
        // "SCA 0, k1, r1, k2, r2, k3, r3, ..."
        std::vector<std::string> f;
        // Starts behind the four characters of "SCA " and cuts at each comma and blank. At the
        // last field q is npos: substr takes the rest, and p is set to the length to end the loop.
        for (size_t p = 4; p < lines[0].size();) {
            const size_t q = lines[0].find(", ", p);
            f.push_back(lines[0].substr(p, q == std::string::npos ? q : q - p));
            p = q == std::string::npos ? lines[0].size() : q + 2;
        }
        // One field for the unit and two for each of ten channels make 21. Channel n's pair begins
        // at 1 + 2 * (n - 1), which for channel 3 is fields 5 and 6.
        ASSERT_EQ(f.size(), 21u);
        EXPECT_EQ(f[5] + ", " + f[6], c.entry);
        EXPECT_NE(lines[1].find(std::string(", ") + c.sgr), std::string::npos) << lines[1];
    }
}

// A gauge factor in hundredths: to the nearest, as the other family keeps it.
TEST_F(Settings2200, GaugeFactorsAreKeptInHundredthsToTheNearest)
{
    // Cutting off the decimals would give 123 for 1.239 and 399 for 3.995; rounding gives 124 and
    // 400.
    const struct {
        double gauge;
        int32_t hundredths;
    } cases[] = {{1.239, 124}, {2.0, 200}, {1.234, 123}, {3.995, 400}};
    for (const auto& c : cases) {
        Amp(4).SetGaugeRate(c.gauge);
        EXPECT_EQ(Amp(4).GetAmpInfPtr()->I32(82), c.hundredths) << c.gauge;
    }
}

// While the instrument monitors, the balance and its result are one
// exchange: the reception's reads wait until both are done.
TEST_F(Settings2200, ABalanceWhileMonitoringIsNotInterleaved)
{
    // A real pause in place of the noted one: for a second and a half between the balance and its
    // result, the reception has time to put a read in between if nothing holds it back.
    CAmp2200::SetWaitFunction([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
    m_sim.Clock().SetWallTime(true);
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    ASSERT_EQ(Dev().MonitorStart((m_ini.Dir() / "mon").string().c_str(), 16384), 1);
    ASSERT_TRUE(WaitUntil([&] { return Dev().IsReceiving(); }));
    // Two reads in the log show that the reception is at work before the balance begins. Otherwise
    // the check below could pass merely because nobody was reading.
    ASSERT_TRUE(WaitUntil([&] {
        const auto lines = Lines(m_sim);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("RRB", 0) == 0; }) >= 2;
    })) << "the reception reads";
    EXPECT_EQ(Amp(4).DoInitialBalance(), 1);
    const std::vector<std::string> lines = Lines(m_sim);
    // The log still holds the initial read, which has a "RIB 0" of its own. So the balance is
    // looked up first, and then the line directly after it.
    const auto eba = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("EBA", 0) == 0; });
    ASSERT_NE(eba, lines.end());
    ASSERT_NE(eba + 1, lines.end());
    EXPECT_EQ(*(eba + 1), "RIB 0") << "nothing between the balance and its result";
    EXPECT_EQ(Dev().MonitorStop(), 1);
    EXPECT_TRUE(WaitUntil([&] { return !Dev().IsReceiving() && !Dev().IsDeviceBusy(); }));
}

TEST_F(Settings2200, BalanceWaitsForItsIntegrationAndKeepsTheValueIn16Bits)
{
    // The integration code chooses the wait: 200 ms for 0, 1000 ms for 1 and 2, 3000 ms for 3.
    // Signals of 40000 and -40000 lie outside 16 bits and are held at the limits 32767 and -32768
    // instead of wrapping round.
    const struct { int32_t adTime; uint32_t waitMs; int32_t signal, balance; } cases[] = {
        {0, 200, 12, 12}, {2, 1000, 40000, 32767}, {3, 3000, -40000, -32768}, {1, 1000, -5, -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adTime);
        Dev().GetExt().SetI32(DEVICE_EXT_TW2200::kAdTimeCode, c.adTime);
        m_sim.SetSignal(4, kxsim::SimSignal::Constant(c.signal));
        m_sim.ClearReceived();
        g_waitedMs = 0;
        EXPECT_EQ(Amp(4).DoInitialBalance(), 1);
        // The first number of EBA is the unit and the ten after it stand for the channels, so the
        // single 1, in fifth place, is channel 4.
        EXPECT_EQ(Lines(m_sim), (std::vector<std::string>{"EBA 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0", "RIB 0"}));
        EXPECT_EQ(g_waitedMs.load(), c.waitMs);
        EXPECT_EQ(Amp(4).GetBalance(), c.balance);
    }
}

TEST_F(Settings2200, ScanSettingsGoOutOnceUntilSomethingChanges)
{
    // Makes the device forget that its settings were sent, so that the first call below has
    // something to send whatever the opening did.
    Dev().ClearDeviceAlreadySet();
    m_sim.ClearReceived();
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
    EXPECT_EQ(Mnemonics(m_sim), std::vector<std::string>{"SSI"});
    m_sim.ClearReceived();
    // The result is the same whether the settings were sent or skipped; only the instrument's log
    // tells the two apart.
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
    EXPECT_TRUE(m_sim.Received().empty()) << "sent twice";
    Dev().SetDeviceComment("line 2");
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
    EXPECT_EQ(Mnemonics(m_sim), std::vector<std::string>{"SSI"}) << "a new comment sends it again";
}

TEST_F(Settings2200, IntervalsAreCorrectedToTheScanInterval)
{
    Dev().SetScanInterval(10); // tenths
    // With a scan interval of 10, 35 goes down to the multiple 30, 5 goes up to one whole
    // interval, and 20 fits as it is. The result tells what was done: 2 for a period lowered, 1
    // for one raised, 3 for both, as the two calls below show one by one.
    TW2DRV_INF_RECORD_INTERVAL r{{35, 5, 20, 3, 0}, {1, 1, 1, 0, 0}, {}};
    EXPECT_EQ(Dev().CorrectInterval(&r), 3);
    EXPECT_EQ(r.interval[0], 30);
    EXPECT_EQ(r.interval[1], 10);
    EXPECT_EQ(r.interval[2], 20);
    EXPECT_EQ(r.interval[3], 3) << "not in use: its count is 0";
    TW2DRV_INF_RECORD_INTERVAL only{{35, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {}};
    EXPECT_EQ(Dev().CorrectInterval(&only), 2);
    TW2DRV_INF_RECORD_INTERVAL raised{{5, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {}};
    EXPECT_EQ(Dev().CorrectInterval(&raised), 1);
    // The stored intervals as sent: in use where they record something.
    Dev().SetIntervalPeriod(0, 300);
    Dev().SetIntervalRecTimes(0, 2);
    Dev().SetIntervalPeriod(1, 500);
    Dev().SetIntervalRecTimes(1, 0);
    TW2DRV_INF_RECORD_INTERVAL held;
    // Filled with a value that is neither 0 nor 1, so that a word GetIntervalVal left unwritten
    // would show.
    std::fill(std::begin(held.enable), std::end(held.enable), 7);
    Dev().GetIntervalVal(&held);
    // The setters take hundredths of a second and this record holds tenths, so 300 comes back as
    // 30.
    EXPECT_EQ(held.interval[0], 30);
    EXPECT_EQ(held.interval[1], 50);
    EXPECT_EQ(held.enable[0], 1);
    EXPECT_EQ(held.enable[1], 0) << "a period without a count records nothing";
    EXPECT_EQ(held.enable[4], 0);
}

TEST_F(Settings2200, MemoryRecordingFileNameSizeAndRecord)
{
    // A result of 0 takes the name as it is, and 1 takes it changed: blanks trimmed, letters
    // raised. 255 is given for an empty name and for nine or more characters, while eight pass;
    // 254 is given for a character not allowed. After a refusal, out holds the device's present
    // file name, which is why one is set first.
    const struct { const char* in; int result; const char* out; } names[] = {
        {"ABCDEFGHI", 255, nullptr}, {"", 255, nullptr}, {"A*B", 254, nullptr}, {"AB~", 254, nullptr},
        {" abc ", 1, "ABC"}, {"DATA_1", 0, "DATA_1"}, {"A-B@#$%&?!", 255, nullptr}, {"A-B@#$%&", 0, "A-B@#$%&"},
    };
    Dev().SetBodyFileName("TW2DATA");
    for (const auto& c : names) {
        std::string out;
        EXPECT_EQ(Dev().CheckRDFileNameTW2(c.in, out), c.result) << c.in;
        EXPECT_EQ(out, c.out ? c.out : "TW2DATA") << c.in;
    }
    // Bytes become whole kilobytes, rounded down, but at least 5: 10239 / 1024 gives 9, while 4095
    // / 1024 would give 3 and is raised to 5.
    for (const auto& [bytes, kb] : {std::pair{4095, 5}, {10240, 10}, {10239, 9}, {0, 5}}) {
        Dev().SetMemoryFileSizeByByte(bytes);
        EXPECT_EQ(Dev().GetMemoryFileSize(), kb) << bytes;
    }
    // The loop above ended with a size of 0, so the size is set anew. It reads back as 10 but goes
    // out in bytes, as 10240.
    Dev().SetMemoryFileSizeByByte(10240);
    Dev().GetExt().SetI32(DEVICE_EXT_TW2200::kRepeatCount, 3);
    m_sim.ClearReceived();
    ASSERT_TRUE(Dev().DoSettingInternalRecordProc());
    EXPECT_EQ(Lines(m_sim), std::vector<std::string>{"SRD 1, TW2DATA, 10240, 1, 1, 3"});
}

TEST_F(Settings2200, EvenIntervalFillsEveryWordItSends)
{
    Dev().SetScanInterval(5);
    Dev().SetMemoryFileSizeByByte(10240);
    m_sim.ClearReceived();
    ASSERT_EQ(Dev().DoSettingEvenInterval(1), 1);
    const int enabled = Dev().GetEnableAmpCount();
    // The first count depends on the 10 KB file size and on the enabled channels. With ten enabled
    // it is 6144 / 26 = 236, the remainder dropped.
    const int count = (10 - 4) * 1024 / (2 * enabled + 6);
    // The scan interval of 5 tenths goes out as 0.5 s. The four steps not used are sent as
    // 1.000000 and 1, so all ten words of SII have a value.
    EXPECT_EQ(Lines(m_sim), (std::vector<std::string>{"SIG 1", "SII 0.500000, " + std::to_string(count) +
                                                                     ", 1.000000, 1, 1.000000, 1, 1.000000, 1, 1.000000, 1"}));
    m_sim.ClearReceived();
    ASSERT_EQ(Dev().DoSettingEvenInterval(0), 1);
    EXPECT_EQ(Lines(m_sim), std::vector<std::string>{"SIG 0"});
}

TEST_F(Settings2200, TriggerSetUpInItsOrder)
{
    CDev2200& d = Dev();
    d.SetScanInterval(10);
    d.InitTriggerInf_Dev();
    DEVICE_EXT_TW2200& ext = d.GetExt();
    ext.SetU8(ext2200::kRecordMode, 2);
    d.SetIntervalPeriod(0, 300); // 3 s in hundredths
    d.SetIntervalRecTimes(0, 4);
    // 3.5 s is no multiple of the 1 s scan interval, so this period is the one that has to be
    // corrected on its way out.
    d.SetIntervalPeriod(1, 350);
    d.SetIntervalRecTimes(1, 2);
    ext.SetU8(ext2200::kStartTrigger + 2, 1);
    ext.SetI32(ext2200::kStartDay, -1);
    ext.SetI32(ext2200::kStartTime, -1);
    ext.SetU8(ext2200::kAlarmOutput, 0x1B);
    ext.SetI16(ext2200::kAlarmValue, 7);
    ext.SetU8(ext2200::kAlarmByte, 2);
    m_sim.ClearReceived();
    ASSERT_EQ(d.SetTriggerInf_TW(0), 1);
    std::vector<std::string> want = {"SIG", "SII", "SSG", "SST", "SEG", "SET"};
    want.insert(want.end(), 10, "SAC");
    for (const char* m : {"SSL", "SEL", "SIL", "SAO", "SSA", "SEA", "SAP", "SAM"})
        want.push_back(m);
    EXPECT_EQ(Mnemonics(m_sim), want);
    const std::vector<std::string> lines = Lines(m_sim);
    EXPECT_EQ(lines[0], "SIG 2");
    EXPECT_EQ(lines[1], "SII 3.000000, 4, 3.000000, 2, 0.100000, 0, 0.100000, 0, 0.100000, 0") << "3.5 s corrected to 3 s";
    EXPECT_EQ(lines[3], "SST 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(lines[5], "SET 0, 0, 0, 0, 0, 0") << "no end date without a start date";
    // 0x1B is 11011 in binary; its low four bits, 1011, make 11, and bit 4 is left out.
    EXPECT_EQ(lines[19], "SAO 11, 0") << "bits 0 to 3 of the alarm outputs";
    EXPECT_EQ(lines[20], "SSA 1, 1, 1, 1, 1");
    EXPECT_EQ(lines[22], "SAP 7");
    EXPECT_EQ(lines[23], "SAM 2");
    EXPECT_EQ(d.GetTriggerState(), 3);
    EXPECT_EQ(d.GetIntervalPeriod(0), 300) << "the intervals sent stay in the device";
    EXPECT_EQ(d.GetIntervalRecTimes(1), 2);
}

TEST_F(Settings2200, DeviceStatusOfTheMemoryRecording)
{
    // A repeat count above 1 changes the answer for a running or ended recording: status 1 gives 5
    // instead of 4, statuses 2 and 3 give 3 instead of 1. Status 10 is answered like 0.
    const struct { int status, repeat, expected; } cases[] = {
        {0, 1, 0}, {1, 1, 4}, {1, 2, 5}, {2, 1, 1}, {2, 5, 3}, {3, 1, 1}, {3, 2, 3}, {10, 1, 0},
    };
    for (const auto& c : cases) {
        m_sim.SetSetting("ILS", {}, {std::to_string(c.status), "0", "0"});
        Dev().GetExt().SetI32(DEVICE_EXT_TW2200::kRepeatCount, c.repeat);
        EXPECT_EQ(Dev().DoGettingDeviceStatusEx(), c.expected) << c.status << ", repeat " << c.repeat;
    }
}

TEST_F(Settings2200, SetupBlockOfTheWrongSizeIsRefusedAndAnEqualOneSendsNothing)
{
    std::vector<uint8_t> block(1024, 0);
    EXPECT_EQ(Dev().SetDevSetupInf2(block.data(), 1024, 0), 0);
    // A copy of the device's own block, so that the write has the right size and changes nothing.
    // It counts as done, with 1, although no line goes out.
    DEVICE_EXT_TW2200 same = Dev().GetExt();
    m_sim.ClearReceived();
    EXPECT_EQ(Dev().SetDevSetupInf2(same.data(), 256, 0), 1);
    EXPECT_TRUE(m_sim.Received().empty());
    EXPECT_EQ(Dev().GetDevSetupInfSize(), 256);
}

// The recording-condition records on the family's 256-byte block: intervals
// in tenths (the block keeps hundredths), 16-bit iterations, every timer
// written as it stands; the write sends them to the instrument.
TEST_F(Settings2200, ConditionRecordsRoundTripThroughTheFamilysBlock)
{
    CDev2200& d = Dev();
    d.SetScanInterval(5);
    CBRStartEndCond start(&d, nullptr);
    ASSERT_TRUE(start.Load(CBRStartEndCond::kStart));
    ASSERT_EQ(start.m_channels.size(), 10u);
    start.m_dateOn = 1;
    start.m_date = GetDayCount(2027, 1, 2);
    // Tenths of a second since midnight: 6:05:04 is 21904 s, so 219040. It goes out further down
    // as the hour, minute and second of SST.
    start.m_timeOfDay = (6 * 3600 + 5 * 60 + 4) * 10;
    start.m_remoteOn = 1;
    start.m_weekday = 0x7F; // not the family's: not kept
    ASSERT_TRUE(start.Save(CBRStartEndCond::kStart));
    CBRRecordCond record(&d, nullptr);
    ASSERT_TRUE(record.Load());
    record.m_mode = CBRRecordCond::kModeMultiple;
    // Emptied first, so that no timer loaded from the device stays in use beside the two set here.
    // Their enable words are not set by hand: they come back as 1 or 0 on the next load.
    record.m_timers = {};
    record.m_timers.interval[0] = 20; // 2 s
    record.m_timers.count[0] = 36000;
    record.m_timers.interval[1] = 600;
    record.m_timers.count[1] = 3;
    ASSERT_TRUE(record.Save());
    EXPECT_EQ(d.GetExt().I32(ext2200::kIntervalPeriod), 200) << "hundredths in the block";
    // Read unsigned, because 36000 is above 32767; as a signed 16-bit word it would read -29536.
    EXPECT_EQ(d.GetExt().U16(ext2200::kIntervalCount), 36000);

    // New objects, so the values compared come out of the device's block and not from the members
    // set above. The start condition was saved before the record condition, so this also shows
    // that the second save left the first in place.
    CBRStartEndCond start2(&d, nullptr);
    ASSERT_TRUE(start2.Load(CBRStartEndCond::kStart));
    EXPECT_EQ(start2.m_date, start.m_date);
    EXPECT_EQ(start2.m_timeOfDay, start.m_timeOfDay);
    EXPECT_EQ(start2.m_remoteOn, 1);
    EXPECT_EQ(start2.m_weekday, 0);
    CBRRecordCond record2(&d, nullptr);
    ASSERT_TRUE(record2.Load());
    EXPECT_EQ(record2.m_mode, CBRRecordCond::kModeMultiple);
    EXPECT_EQ(record2.m_timers.interval[0], 20);
    EXPECT_EQ(record2.m_timers.count[0], 36000);
    EXPECT_EQ(record2.m_timers.interval[1], 600);
    EXPECT_EQ(record2.m_timers.enable[1], 1);
    EXPECT_EQ(record2.m_timers.enable[2], 0);

    m_sim.ClearReceived();
    ASSERT_EQ(d.SetTriggerInf_TW(1), 1);
    const std::vector<std::string> lines = Lines(m_sim);
    EXPECT_EQ(lines[0], "SIG 2");
    // Both periods are multiples of the 0.5 s scan interval and go out uncorrected. The 33
    // characters compared end with the second timer's count; the timers after it are left out of
    // the comparison.
    EXPECT_EQ(lines[1].substr(0, 33), "SII 2.000000, 36000, 60.000000, 3");
    EXPECT_EQ(lines[3], "SST 27, 1, 2, 6, 5, 4");
    // What was written stays for the sheet to show again.
    CBRRecordCond record3(&d, nullptr);
    ASSERT_TRUE(record3.Load());
    EXPECT_EQ(record3.m_timers.interval[1], 600);
}

} // namespace
