// Channel settings of the device against the simulated instrument over TCP
// and a pseudo-terminal: channels created and read by the initial read, a
// changed record applied through the worker and read back, a record the
// unit cannot take refused, channels switched off, and live values.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"
#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

constexpr uint32_t kInitWaitMs = 30000;
using Amp = CAmpTW2200General;

// Opens the worker's command queue to the test.
class TestDevice : public CDevTW2200 {
public:
    using CDevTW2200::QueueAndWait;
    using CDevTW2200::CallBackFunc;
};

class ChannelSettings : public ::testing::TestWithParam<Front> {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_sim.SetUnit(1, 1, "TW-V10", "1.00"); // voltage, thermocouple, RTD
        m_sim.SetUnit(2, 4, "TW-P10", "1.00"); // pulse
        // Channel 3 is a voltage channel of instrument range code 2 in the instrument.
        std::vector<std::string> input(20, "0");
        input[4] = "1";
        input[5] = "2";
        m_sim.SetSetting("SCA", {1}, input);
        tConnectInf inf;
        std::string error;
        ASSERT_TRUE(m_front.Start(GetParam(), m_sim, m_ini, inf, error)) << error;
        m_dev.reset(new TestDevice());
        ASSERT_EQ(m_dev->Open(inf, 0, &m_owner, CDevice::kNoticeMessage), 1) << m_dev->GetLastError();
        ASSERT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 1, kInitWaitMs).has_value())
            << "the initial read did not finish";
        m_owner.Clear();
        m_sim.ClearReceived();
    }
    void TearDown() override
    {
        if (m_dev)
            m_dev->Close();
    }
    TestDevice& Dev() { return *m_dev; }

    // The instrument's input entry (kind, range code) of a channel of unit 1.
    std::pair<std::string, std::string> InstrumentInput(int ch) const
    {
        const std::vector<std::string> v = m_sim.Setting("SCA", {1});
        if (v.size() < 20)
            return {};
        return {v[size_t(2 * (ch - 1))], v[size_t(2 * (ch - 1) + 1)]};
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    SimFront m_front;
    platform::QueueTarget m_owner;
    std::unique_ptr<TestDevice, DeviceDeleter> m_dev;
};

TEST_P(ChannelSettings, InitialReadCreatesAndReadsTheChannels)
{
    EXPECT_EQ(Dev().GetAmpNum(), 300);
    for (int ch : {1, 3, 64, 65, 300})
        EXPECT_NE(Dev().GetAmp(ch), nullptr) << "channel " << ch;
    ASSERT_NE(Dev().GetAmp(3), nullptr);
    EXPECT_EQ(Dev().GetAmp(3)->GetInputType(), Amp::INPUT_VOLTAGE);
    EXPECT_EQ(Amp::GetRangeForSend(Dev().GetRange(3)), 2);
    EXPECT_EQ(Dev().GetAmp(4)->GetInputType(), Amp::INPUT_NONE);
    // Units beyond the instrument's have channels of type None.
    EXPECT_EQ(Dev().GetAmp(250)->GetInputType(), Amp::INPUT_NONE);
    EXPECT_EQ(Dev().GetEnableAmpCount(), 1);
}

TEST_P(ChannelSettings, AppliedRecordReachesTheInstrumentAndReadsBack)
{
    AMP_INF inf;
    ASSERT_EQ(Dev().GetAmpInf(5, inf), 1);
    std::vector<int32_t> ranges;
    Amp::GetRangeList(Amp::INPUT_VOLTAGE, ranges);
    ASSERT_GE(ranges.size(), 2u);
    const int32_t range = ranges[1];
    inf.SetAmpType(Amp::INPUT_VOLTAGE);
    inf.SetI32(70, range);
    inf.SetInput(1);
    ASSERT_EQ(Dev().SetAmpInf(5, inf), 1) << Dev().GetLastError();
    EXPECT_EQ(InstrumentInput(5), std::make_pair(std::string("1"), std::to_string(Amp::GetRangeForSend(range))));
    // The owner hears of the change.
    EXPECT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 6, 5000).has_value());

    // A fresh read of every channel brings the same setting back.
    ASSERT_EQ(Dev().QueueAndWait(12, ""), 1);
    ASSERT_NE(Dev().GetAmp(5), nullptr);
    EXPECT_EQ(Dev().GetAmp(5)->GetInputType(), Amp::INPUT_VOLTAGE);
    EXPECT_EQ(Dev().GetRange(5), range);
    EXPECT_EQ(Dev().GetEnableAmpCount(), 2);
}

TEST_P(ChannelSettings, RecordTheUnitCannotTakeIsRefused)
{
    // Channel 11 sits on the pulse unit, which takes no voltage input.
    AMP_INF inf;
    ASSERT_EQ(Dev().GetAmpInf(11, inf), 1);
    inf.SetAmpType(Amp::INPUT_VOLTAGE);
    EXPECT_EQ(Dev().SetAmpInf(11, inf), 0);
    EXPECT_EQ(inf.GetAmpType(), Amp::INPUT_NONE) << "the caller gets the channel's own record back";
    EXPECT_EQ(Dev().GetAmp(11)->GetInputType(), Amp::INPUT_NONE);
    const std::vector<std::string> sent = m_sim.Received();
    for (const std::string& line : sent)
        EXPECT_NE(line.substr(0, 3), "SCA") << line;
}

TEST_P(ChannelSettings, ChannelsAreSwitchedOffThroughTheWorker)
{
    EXPECT_EQ(Dev().SetAmpEnable(3, 1), 0) << "switching on is not queued";
    EXPECT_EQ(Dev().SetAmpEnable(0, 0), 0);
    EXPECT_EQ(Dev().SetAmpEnable(301, 0), 0);
    // The caller waits for the worker: nothing reads the channel while it
    // changes, and when the call returns the channel is off.
    ASSERT_EQ(Dev().SetAmpEnable(3, 0), 1);
    EXPECT_FALSE(Dev().IsDeviceBusy());
    EXPECT_EQ(Dev().GetAmpEnable(3), 0);
    EXPECT_EQ(InstrumentInput(3).first, "0") << "channel 3 was not sent as None";
    EXPECT_EQ(Dev().GetAmp(3)->GetInputType(), Amp::INPUT_NONE);
    EXPECT_EQ(Dev().GetAmp(3)->GetAmpInfPtr()->GetInput(), 0);
    EXPECT_EQ(Dev().GetEnableAmpCount(), 0);
}

// A switch-off the instrument refuses is reported as such: the channel
// stays on.
TEST_P(ChannelSettings, ASwitchOffTheInstrumentRefusesLeavesTheChannelOn)
{
    // Channel 3 has a voltage input in the instrument.
    ASSERT_EQ(Dev().GetAmp(3)->GetInputType(), Amp::INPUT_VOLTAGE);
    ASSERT_EQ(Dev().GetAmpEnable(3), 1);
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SCA", 1});
    EXPECT_EQ(Dev().SetAmpEnable(3, 0), 0);
    EXPECT_EQ(Dev().GetAmpEnable(3), 1);
    EXPECT_EQ(Dev().GetAmp(3)->GetInputType(), Amp::INPUT_VOLTAGE);
    EXPECT_EQ(InstrumentInput(3).first, "1");
}

TEST_P(ChannelSettings, LiveValueOfAChannel)
{
    m_sim.SetSignal(3, kxsim::SimSignal::Constant(1234));
    m_sim.SetSignal(4, kxsim::SimSignal::Constant(-20));
    m_sim.Clock().AdvanceMs(1000);
    int32_t values[10] = {};
    ASSERT_EQ(Dev().DMY_GetInstantVal(1, values), 0);
    EXPECT_EQ(values[2], 1234);
    EXPECT_EQ(values[3], -20) << "values are sign-extended";
    EXPECT_EQ(Dev().DMY_GetInstantVal(2 + 28, values), 12) << "a unit that is not there";

    // A channel asks for its value: the worker reads and converts it.
    m_sim.Clock().AdvanceMs(1000);
    Amp* amp = Dev().GetAmp(3);
    const double expected = amp->Data_Scale_Calculate(*amp->GetAmpInfPtr(), 1234);
    ASSERT_NE(expected, 0.0);
    EXPECT_EQ(CDevice::AmpCallBackFunc(3, 7, 5, &Dev()), 1);
    EXPECT_TRUE(WaitUntil([&] { return Dev().GetLastInstantValue() == expected; }));

    // A settings window asks for the values of channel 3's unit: the owner
    // hears of it, and the request goes to the worker without holding the
    // caller up; the worker reads the unit's values.
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    m_sim.SetSignal(3, kxsim::SimSignal::Constant(777));
    m_sim.Clock().AdvanceMs(1000);
    m_owner.Clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TestDevice::CallBackFunc(5, (3 << 16) | 1001, &Dev()), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the caller waited for the worker";
    EXPECT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 19, 0).has_value());
    EXPECT_TRUE(WaitUntil([&] { return Dev().GetInstantValue(2) == 777; }));
}

// The instrument hands its scans out oldest first: a live value is the
// newest scan, however many the instrument took since the last read.
TEST_P(ChannelSettings, ALiveValueIsTheNewestScan)
{
    m_sim.SetSignal(3, kxsim::SimSignal::Ramp(100, 1));
    int32_t values[10] = {};
    for (const int seconds : {1, 10, 3}) {
        m_sim.Clock().AdvanceMs(1000 * seconds);
        ASSERT_EQ(Dev().DMY_GetInstantVal(1, values), 0);
        EXPECT_EQ(values[2], 100 + m_sim.ScansTaken() - 1) << "after " << seconds << " s";
    }
    // Nothing new since: the instrument has no value to give.
    EXPECT_EQ(Dev().DMY_GetInstantVal(1, values), 12);
}

TEST_P(ChannelSettings, TopBitOfTheMaskCreatesEveryLaterChannel)
{
    const int64_t mask = int64_t(uint64_t(1) << 63) | 0x5;
    ASSERT_EQ(Dev().AmpReadProc(mask, 0), 0);
    EXPECT_NE(Dev().GetAmp(1), nullptr);
    EXPECT_EQ(Dev().GetAmp(2), nullptr);
    EXPECT_NE(Dev().GetAmp(3), nullptr);
    EXPECT_EQ(Dev().GetAmp(63), nullptr);
    for (int ch = 64; ch <= 300; ++ch)
        ASSERT_NE(Dev().GetAmp(ch), nullptr) << "channel " << ch;
    EXPECT_EQ(Dev().GetAmp(3)->GetInputType(), Amp::INPUT_VOLTAGE);
}

TEST_P(ChannelSettings, SettingsWindowsAreMadeOnceAndTracked)
{
    // Notice 3 also tells of a settings window's new size (lParam 0).
    const auto shown = [&](int selector) {
        for (auto m = m_owner.WaitFor(CDevice::kNoticeMessage, 3, 0); m; m = m_owner.WaitFor(CDevice::kNoticeMessage, 3, 0))
            if (m->lParam == selector)
                return true;
        return false;
    };
    ASSERT_EQ(Dev().ShowSetting(-1, nullptr), 1);
    EXPECT_EQ(Dev().GetSettingChannel(), -1);
    EXPECT_TRUE(shown(-1));
    CDevSetTW2200Dlg* dlg = Dev().GetDeviceDlg();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(Dev().ShowSettingEx(-1, nullptr, CDevSetTW2200Dlg::kPageFour), 1);
    EXPECT_EQ(Dev().GetDeviceDlg(), dlg) << "made once";
    EXPECT_EQ(dlg->GetPage(), CDevSetTW2200Dlg::kPageFour);

    // Channel lists: -4 is list 0, -100 - n list n; the device has six.
    m_owner.Clear();
    ASSERT_EQ(Dev().ShowSetting(-105, nullptr), 1);
    EXPECT_TRUE(shown(-105));
    ASSERT_NE(Dev().GetAmpListDlg(5), nullptr);
    EXPECT_TRUE(Dev().GetAmpListDlg(5)->IsShown());
    EXPECT_EQ(Dev().GetAmpListNo(), 5);
    EXPECT_EQ(Dev().ShowSetting(-106, nullptr), 0) << "a list beyond the table";
    EXPECT_EQ(Dev().GetAmpListDlg(6), nullptr);
    Dev().SetAmpListDispValue(1);
    EXPECT_TRUE(Dev().GetAmpListDlg(5)->IsValueDisplayOn());
    ASSERT_EQ(Dev().HideSetting(0), 1);
    EXPECT_FALSE(Dev().GetAmpListDlg(5)->IsShown());
    EXPECT_EQ(Dev().GetSettingChannel(), -105) << "hiding keeps the current setting";

    // A channel's own window (none can be made here: the framework's handling takes over).
    ASSERT_EQ(Dev().ShowSetting(3, nullptr), 1);
    EXPECT_EQ(Dev().GetSettingChannel(), 3);
    // The modal device window runs until the user closes it.
    auto ui = dialogtest::Script();
    ui->ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Data memory");
    EXPECT_EQ(Dev().ShowSettingOfDoMode(-1, nullptr, 104), 1);
    EXPECT_EQ(ui->Remaining(), 0u);
    EXPECT_EQ(Dev().GetSettingChannel(), -1);
}

TEST_P(ChannelSettings, ApplyToAllChannelsWaitsForTheWorker)
{
    m_owner.Clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CDevice::AmpCallBackFunc(1, 6, 1, &Dev()), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(m_owner.WaitFor(CDevice::kNoticeMessage, 6, 5000).has_value()) << "command 4 did not run";
}

TEST_P(ChannelSettings, AWaitOnTheWorkerEndsAndIsReported)
{
    if (GetParam() != Front::Tcp)
        GTEST_SKIP() << "one front shows it";
    EXPECT_EQ(Dev().LoadAmpSetting(nullptr), 0);
    // The worker has nothing that answers this command: the wait runs into
    // its bound, and the caller hears of it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Dev().LoadAmpSetting("settings"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(CDevTW2200::kCommandDoneWaitMs));
    EXPECT_EQ(Dev().GetLastError(), 34);
}

TEST_P(ChannelSettings, TextsOfMissingChannels)
{
    EXPECT_EQ(Dev().GetRangeStr(0), Amp::GetInputTypeName(Amp::INPUT_NONE));
    EXPECT_EQ(Dev().GetUnitStr(301), "");
    EXPECT_EQ(Dev().GetIsScale(-1), 0);
    EXPECT_EQ(Dev().GetAmpTypeStr(Amp::INPUT_TC), Amp::GetInputTypeName(Amp::INPUT_TC));
}

std::string FrontName(const ::testing::TestParamInfo<Front>& info)
{
    return info.param == Front::Tcp ? "Tcp" : "Pty";
}

INSTANTIATE_TEST_SUITE_P(Fronts, ChannelSettings, ::testing::Values(Front::Tcp, Front::Pty), FrontName);

} // namespace
