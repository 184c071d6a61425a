// The command worker of the instrument device: the dispatcher's notices,
// the initial read, refused starts, a run's outcome against what the
// windows' thread meets meanwhile, and a stop that never sees a reception.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"
#include "TW8400/DevTW2200.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

constexpr uint32_t kMsg = 0x0400 + 100;
constexpr uint32_t kWmSetCursor = 0x20;

// The device with its command slot in reach of the tests.
class WorkerDev : public CDevTW2200 {
public:
    using CDevice::SetCommand;
};

struct Deleter {
    void operator()(WorkerDev* d) const { d->Destroy(); }
};

class Worker : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_sim.SetUnit(1, 1, "TW-V10", "1.00");
        std::string error;
        ASSERT_TRUE(m_lan.Start(&error)) << error;
        m_ini.Write("TW8400", "TCP_PORT", std::to_string(m_lan.Port()));
    }

    std::unique_ptr<WorkerDev, Deleter> Open(bool waitRead = true)
    {
        std::unique_ptr<WorkerDev, Deleter> dev(new WorkerDev());
        tConnectInf inf;
        inf.SetKind(tConnectInf::kLan);
        inf.SetText("127.0.0.1");
        EXPECT_EQ(dev->Open(inf, 0, &m_owner, kMsg), 1);
        if (waitRead) {
            EXPECT_TRUE(m_owner.WaitFor(kMsg, 1, 20000).has_value()) << "no notice 1";
            EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
        }
        return dev;
    }

    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    kxsim::SimTcpServer m_lan{m_sim};
    platform::QueueTarget m_owner;
};

TEST_F(Worker, InitialReadReportsItsPhasesAndEnds)
{
    auto dev = Open(false);
    // Phase 10 of 10: ((10 | 10 << 8) << 16) | device index 0.
    const intptr_t last = intptr_t(int32_t(uint32_t(10 | (10 << 8)) << 16));
    bool sawLast = false;
    for (int i = 0; i < 11 && !sawLast; ++i) {
        auto m = m_owner.WaitFor(kMsg, 15, 20000);
        ASSERT_TRUE(m.has_value()) << "phase notice " << i;
        sawLast = m->lParam == last;
    }
    EXPECT_TRUE(sawLast);
    auto done = m_owner.WaitFor(kMsg, 1, 20000);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->lParam, 0); // the instrument does not record by itself
    EXPECT_TRUE(m_owner.WaitFor(kWmSetCursor, 5000).has_value());
    EXPECT_EQ(dev->IsInited(), 1);
    EXPECT_NE(dev->GetAmpPtr(1), nullptr);
}

TEST_F(Worker, UnreadableLoggingStatusFailsTheInitialRead)
{
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "ILS"});
    auto dev = Open(false);
    auto m = m_owner.WaitFor(kMsg, uintptr_t(int32_t(-7)), 20000);
    ASSERT_TRUE(m.has_value()) << "no notice -7";
    EXPECT_EQ(m->lParam, intptr_t(1 << 16)); // last error 1, device 0
    EXPECT_FALSE(m_owner.WaitFor(kMsg, 1, 200).has_value());
    EXPECT_EQ(dev->IsInited(), 0);
}

// Codes without a procedure do nothing but still give the cursor back.
TEST_F(Worker, IdleCodesOnlyRestoreTheCursor)
{
    auto dev = Open();
    // The initial read gives the cursor back too, after its notice: on a
    // busy machine that may come once the first code below was put.
    ASSERT_TRUE(m_owner.WaitFor(kWmSetCursor, 5000).has_value()) << "the initial read";
    for (int code : {0, 7, 8, 11, 99}) {
        m_owner.Clear();
        m_sim.ClearReceived();
        ASSERT_EQ(dev->SetCommand(code, nullptr, 0, -1), 1) << code;
        EXPECT_TRUE(m_owner.WaitFor(kWmSetCursor, 5000).has_value()) << code;
        EXPECT_TRUE(m_sim.Received().empty()) << code;
        EXPECT_EQ(m_owner.Count(), 0u) << code;
    }
}

TEST_F(Worker, DeviceSettingApplyChecksItsValue)
{
    auto dev = Open();
    struct Case {
        const char* text;
        bool error;
    } cases[] = {
        {"5", false},                           // not the value-read request: nothing sent
        {"abc", false},                         // not a number: 0, nothing sent
        {"26215401", true},                     // (400 << 16) | 1001: beyond the channels
    };
    for (const Case& c : cases) {
        m_owner.Clear();
        m_sim.ClearReceived();
        ASSERT_EQ(dev->SetCommand(2, c.text, 16, -1), 1);
        ASSERT_TRUE(m_owner.WaitFor(kWmSetCursor, 5000).has_value()) << c.text;
        EXPECT_TRUE(m_sim.Received().empty()) << c.text;
        auto error = m_owner.WaitFor(kMsg, uintptr_t(int32_t(-5)), c.error ? 5000 : 0);
        EXPECT_EQ(error.has_value(), c.error) << c.text;
    }
}

TEST_F(Worker, CommandFourPostsItsNotice)
{
    auto dev = Open();
    ASSERT_EQ(dev->SetCommand(4, nullptr, 0, -1), 1);
    auto m = m_owner.WaitFor(kMsg, 6, 5000);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->lParam, 0);
}

// A recording into the instrument's memory card needs a card: the owner is
// told, the worker shows nothing itself.
TEST_F(Worker, MissingMemoryCardRefusesTheStart)
{
    m_sim.SetSetting("ILS", {}, {"0", "0", "0"});
    auto dev = Open();
    dev->GetExt().SetI16(DEVICE_EXT_TW2200::kOutputDevice, 0);
    ASSERT_EQ(dev->SetRecordMode(1), 1);
    m_owner.Clear();
    ASSERT_EQ(dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    auto refused = m_owner.WaitFor(kMsg, 9, 20000);
    ASSERT_TRUE(refused.has_value()) << "no notice 9";
    auto shown = m_owner.WaitFor(kMsg, CDevTW2200::kNoticeShowMessage, 1000);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->lParam, 50301);
    EXPECT_FALSE(m_owner.WaitFor(kMsg, 8, 100).has_value());
    EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
    EXPECT_EQ(dev->MeasureStop(), 1);
}

// The notice that ends a run: 8 ended as asked, -8 with an error.
std::optional<platform::Message> RunEnd(platform::QueueTarget& owner)
{
    for (;;) {
        auto m = owner.WaitFor(kMsg, 20000);
        if (!m || int32_t(m->wParam) == 8 || int32_t(m->wParam) == -8)
            return m;
    }
}

// A window asks the worker for a live value while a PC recording runs: the
// busy worker refuses it, which the windows' thread notes as the device's
// last error. The run is not the one that failed: it ends as asked.
TEST_F(Worker, ARequestRefusedWhileARunRecordsIsNotTheRunsError)
{
    auto dev = Open();
    ASSERT_EQ(dev->SetRecordMode(2), 1);
    ASSERT_EQ(dev->SetSamplingRate(100000), 1);
    m_owner.Clear();
    ASSERT_EQ(dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return dev->IsReceiving(); }));
    // Channel 1's value, as a channel window asks for it.
    EXPECT_EQ(dev->SetCommand(9, "65541", 5, 1), 0) << "refused while the run records";
    EXPECT_EQ(dev->GetLastError(), 35);
    EXPECT_EQ(dev->MeasureStop(), 1);
    const auto end = RunEnd(m_owner);
    ASSERT_TRUE(end.has_value()) << "the run did not end";
    EXPECT_EQ(int32_t(end->wParam), 8) << "ended with error " << (end->lParam >> 16);
    EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
}

// The instrument refuses the start command: the run ends with the error of
// a measurement, and the log the user is pointed to names that command.
TEST_F(Worker, AStartTheInstrumentRefusesNamesTheCommandInTheLog)
{
    auto dev = Open();
    ASSERT_EQ(dev->SetRecordMode(2), 1);
    ASSERT_EQ(dev->SetSamplingRate(100000), 1);
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "ERS"});
    m_owner.Clear();
    ASSERT_EQ(dev->MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
    const auto end = RunEnd(m_owner);
    ASSERT_TRUE(end.has_value()) << "the run did not end";
    EXPECT_EQ(int32_t(end->wParam), -8);
    EXPECT_EQ(end->lParam, intptr_t(30 << 16)); // error 30, device 0
    EXPECT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }));
    const std::string path = dev->GetErrorLogPath();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), m_ini.Dir()) << "the test's own log";
    std::ifstream in(path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("the instrument did not take \"ERS\" (answer code 3)"), std::string::npos) << log;
    EXPECT_EQ(dev->MeasureStop(), 1);
}

// A stop without a reception on its way does not wait ten seconds for one,
// and still ends the instrument's measuring mode.
TEST_F(Worker, StopWithoutReceptionReturnsAtOnce)
{
    auto dev = Open();
    ASSERT_EQ(dev->SetRecordMode(1), 1);
    m_sim.ClearReceived();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->MeasureStop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    bool ere = false, elr = false;
    for (const std::string& l : m_sim.Received()) {
        ere = ere || l.rfind("ERE", 0) == 0;
        elr = elr || l.rfind("ELR", 0) == 0;
    }
    EXPECT_TRUE(ere);
    EXPECT_TRUE(elr);
}

} // namespace
