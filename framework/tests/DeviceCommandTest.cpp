// The command slot and its worker: which commands are stored, refused or
// made to wait, one command at a time, notices, and a bounded Close.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "TempIni.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeDevice.h"

namespace {

// Drives the single command slot of a FakeDevice from the test thread while the device's worker
// thread runs what is stored there, and checks return values, last errors and notices. A typical
// test holds the worker inside command 1, which keeps the slot occupied, tries SetCommand, a wait
// or Close against it, and then releases the worker. In these tests error 34 goes with a wait that
// ran out, 35 with a refusal and 28 with a device that was not opened. kLong bounds waits that
// should end much earlier, so a hang becomes a failure.
constexpr int kLong = 10000; // generous bound for conditions

int64_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

class DeviceCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_ini.Write("FILE", "ERROR_LOG_FILE", "Error.log");
    }

    // Notices of the device go to m_queue, which belongs to the fixture and so outlives a device
    // local to a test. EXPECT is used because ASSERT needs a function returning void.
    std::unique_ptr<FakeDevice> OpenDevice(int index = 2)
    {
        auto dev = std::make_unique<FakeDevice>();
        EXPECT_EQ(dev->Open(index, &m_queue, CDevice::kNoticeMessage), 1);
        EXPECT_TRUE(dev->WorkerRunning());
        return dev;
    }

    // Puts the worker inside a held command 1, so that a command is pending.
    void MakePending(FakeDevice& dev, bool honourCancel = false)
    {
        // Hold must come before the command is sent, or the worker could run through command 1
        // before it is held. WaitUntilHeld then proves that the worker has picked the command up,
        // not merely that it is stored; the state stays 1 while the command runs.
        dev.Hold(honourCancel);
        ASSERT_EQ(dev.SetCommand(1, nullptr, 0, kLong), 1);
        ASSERT_TRUE(dev.WaitUntilHeld(kLong));
        ASSERT_EQ(dev.GetCommandState(), 1);
    }

    TempIni m_ini;
    platform::QueueTarget m_queue;
};

} // namespace

// What SetCommand does with each code while another command is pending, by
// record state. Wait cases are given a short time-out that runs out.
TEST_F(DeviceCommandTest, PendingCommandRulesByRecordState)
{
    enum Rule { Stored, StoredOver, Refused, Waits };
    struct Case {
        int code;
        int recState;
        int dataRecType;
        Rule rule;
    };
    // Code 3 shows the influence of the record state: refused in 2 and 1, made to wait in 0. Code
    // 6 replaces the pending command in state 1 and waits in the others. Code 7 in state 0 depends
    // on the data record type: 0 waits, 1 is refused. Code -1 replaces in both states listed.
    const Case cases[] = {
        {0, 2, 0, Waits},    {0, 1, 0, Refused},  {0, 0, 0, Waits},   {1, 2, 0, Waits},    {1, 1, 0, Refused},
        {2, 2, 0, Waits},    {2, 1, 0, Refused},  {2, 0, 0, Waits},   {3, 2, 0, Refused},  {3, 1, 0, Refused},
        {3, 0, 0, Waits},    {4, 2, 0, Refused},  {4, 0, 0, Waits},   {5, 2, 0, Refused},  {5, 1, 0, Refused},
        {5, 0, 0, Waits},    {6, 2, 0, Waits},    {6, 1, 0, StoredOver}, {6, 0, 0, Waits}, {7, 2, 0, Waits},
        {7, 1, 0, Refused},  {7, 0, 0, Waits},    {7, 0, 1, Refused}, {8, 1, 0, Refused},  {9, 2, 0, Refused},
        {9, 0, 0, Waits},    {10, 2, 0, Waits},   {11, 1, 0, StoredOver}, {11, 2, 0, Waits}, {12, 1, 0, Refused},
        {13, 1, 0, StoredOver}, {13, 0, 0, Waits}, {14, 1, 0, Refused}, {14, 2, 0, Waits}, {99, 1, 0, Refused},
        {99, 2, 0, Waits},   {-1, 1, 0, StoredOver}, {-1, 2, 0, StoredOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " record state " + std::to_string(c.recState) +
                     " data record type " + std::to_string(c.dataRecType));
        auto dev = OpenDevice();
        MakePending(*dev);
        dev->SetRecState(c.recState);
        dev->SetDataRecType(c.dataRecType);
        dev->SetLastError(0);
        const int result = dev->SetCommand(c.code, "7", 1, 40);
        int slot = 0;
        char text[8] = {};
        dev->GetCommand(slot, text, sizeof text);
        switch (c.rule) {
        case Stored:
        case StoredOver:
            EXPECT_EQ(result, 1);
            EXPECT_EQ(dev->GetLastError(), 0);
            EXPECT_EQ(slot, c.code);
            EXPECT_STREQ(text, "7");
            break;
        case Refused:
            EXPECT_EQ(result, 0);
            EXPECT_EQ(dev->GetLastError(), 35);
            // The slot still names the held command 1: neither a refusal nor a wait that ran out
            // may touch it.
            EXPECT_EQ(slot, 1);
            break;
        case Waits:
            EXPECT_EQ(result, 0);
            EXPECT_EQ(dev->GetLastError(), 34);
            EXPECT_EQ(slot, 1);
            break;
        }
        EXPECT_EQ(dev->GetCommandState(), 1);
        dev->SetRecState(0);
        dev->Release();
        dev->Close();
        EXPECT_FALSE(dev->WorkerRunning());
    }
}

TEST_F(DeviceCommandTest, FreeSlotStoresEveryCodeAtOnceInEveryRecordState)
{
    for (int recState : {0, 1, 2}) {
        auto dev = OpenDevice();
        dev->SetRecState(recState);
        // Each of these codes is refused in some record state while a command is pending. Waiting
        // for a free slot before each one keeps those rules out of play.
        for (int code : {3, 5, 9, 12, 14}) {
            ASSERT_EQ(dev->BusyWait(kLong), 0);
            EXPECT_EQ(dev->SetCommand(code, nullptr, 0, kLong), 1) << "code " << code;
        }
        ASSERT_TRUE(dev->WaitForCommands(5, kLong));
        EXPECT_EQ(dev->Commands()[1].code, 5);
    }
}

TEST_F(DeviceCommandTest, RefusalIsImmediateAndAWaitEndsWithTimeOutError)
{
    auto dev = OpenDevice();
    MakePending(*dev);
    dev->SetRecState(2);
    auto start = std::chrono::steady_clock::now();
    // With a 60-second limit, a refusal that waited would stand out: code 5 in record state 2 has
    // to come back within 5 seconds.
    EXPECT_EQ(dev->SetCommand(5, nullptr, 0, 60000), 0);
    EXPECT_EQ(dev->GetLastError(), 35);
    EXPECT_LT(ElapsedMs(start), 5000);

    start = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->SetCommand(2, "1", 1, 100), 0);
    EXPECT_EQ(dev->GetLastError(), 34);
    EXPECT_GE(ElapsedMs(start), 90);
    dev->SetRecState(0);
    dev->Release();
}

TEST_F(DeviceCommandTest, WaitingCommandRunsOnceTheWorkerIsFree)
{
    auto dev = OpenDevice();
    MakePending(*dev);
    // SetCommand blocks the test thread, so another thread has to let the worker go; after its 50
    // ms the waiting command 2 gets the slot.
    std::thread releaser([&] {
        platform::SleepMs(50);
        dev->Release();
    });
    EXPECT_EQ(dev->SetCommand(2, "17", 2, kLong), 1);
    releaser.join();
    ASSERT_TRUE(dev->WaitForCommands(2, kLong));
    const auto run = dev->Commands();
    EXPECT_EQ(run[0].code, 1);
    EXPECT_EQ(run[1].code, 2);
    EXPECT_EQ(run[1].text, "17");
    EXPECT_EQ(dev->BusyWait(kLong), 0);
    EXPECT_TRUE(dev->AmpEventSet()); // settings commands set the channel event
}

TEST_F(DeviceCommandTest, WorkerRunsOneCommandAtATimeAndLosesNone)
{
    auto dev = OpenDevice();
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::thread> senders;
    std::atomic<int> accepted{0};
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run. It makes the
        // texts unique, 0 to 24, 1000 to 1024 and so on, so a command run twice in place of
        // another leaves fewer than 100 in the set.
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string text = std::to_string(t * 1000 + i);
                if (dev->SetCommand(12, text.c_str(), int(text.size()), kLong))
                    ++accepted;
            }
        });
    }
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(accepted.load(), kThreads * kEach);
    ASSERT_TRUE(dev->WaitForCommands(size_t(kThreads * kEach), kLong));
    EXPECT_EQ(dev->MaxConcurrent(), 1);
    std::set<std::string> texts;
    for (const auto& run : dev->Commands())
        texts.insert(run.text);
    EXPECT_EQ(texts.size(), size_t(kThreads * kEach));
}

TEST_F(DeviceCommandTest, TextIsCutToCapacityAndAlwaysTerminated)
{
    auto dev = OpenDevice();
    std::vector<char> big(2000, 'x'); // no terminating zero anywhere
    // The source has no terminator, so the length alone limits the copy: 2000 characters are cut
    // to 1024, and the stored text must still end in a zero.
    ASSERT_EQ(dev->SetCommand(10, big.data(), int(big.size()), kLong), 1);
    ASSERT_TRUE(dev->WaitForCommands(1, kLong));
    auto run = dev->Commands()[0];
    EXPECT_EQ(run.length, 1024);
    EXPECT_TRUE(run.terminated);

    // A length beyond a shorter text stops at the text's end.
    ASSERT_EQ(dev->SetCommand(10, "1,2,3", 500, kLong), 1);
    ASSERT_TRUE(dev->WaitForCommands(2, kLong));
    run = dev->Commands()[1];
    EXPECT_EQ(run.text, "1,2,3");
    EXPECT_TRUE(run.terminated);

    ASSERT_EQ(dev->SetCommand(12, nullptr, 40, kLong), 1);
    ASSERT_TRUE(dev->WaitForCommands(3, kLong));
    EXPECT_EQ(dev->Commands()[2].length, 0);
}

TEST_F(DeviceCommandTest, SmallBufferLeavesTheSlotUsable)
{
    auto dev = OpenDevice();
    MakePending(*dev);
    dev->SetRecState(1);
    ASSERT_EQ(dev->SetCommand(6, "12345", 5, kLong), 1);
    int code = 77;
    char small[3];
    // Five characters and the terminator need 6 bytes. With 3 the call returns -1 and leaves both
    // code and slot as they were, so a second call with a larger buffer still gets the command.
    EXPECT_EQ(dev->GetCommand(code, small, sizeof small), -1);
    EXPECT_EQ(code, 77);
    char buf[16];
    EXPECT_EQ(dev->GetCommand(code, buf, sizeof buf), 5);
    EXPECT_EQ(code, 6);
    EXPECT_STREQ(buf, "12345");
    dev->SetRecState(0);
    dev->Release();
    ASSERT_TRUE(dev->WaitForCommands(2, kLong));
    EXPECT_EQ(dev->Commands()[1].code, 6); // the replacing command runs next
}

TEST_F(DeviceCommandTest, CommandStateAndBusyWaits)
{
    auto dev = OpenDevice();
    EXPECT_EQ(dev->SetCommandState(1, 5), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->SetCommandState(1, 5), 0); // one try, no sleep
    EXPECT_LT(ElapsedMs(start), 1000);
    EXPECT_EQ(dev->SetCommandState(0, 0), 1);
    EXPECT_EQ(dev->BusyWait(0), 0);

    MakePending(*dev);
    dev->SetCmdWaitTimeout(50);
    // No time-out given: bounded by the command wait time-out.
    EXPECT_EQ(dev->CommandBusyWait(0), 0);
    EXPECT_EQ(dev->GetLastError(), 34);
    dev->SetLastError(0);
    // The two waits report differently: CommandBusyWait gives 1 for success and 0 for a time-out,
    // BusyWait gives 0 and -1.
    EXPECT_EQ(dev->BusyWait(0), -1);
    EXPECT_EQ(dev->GetLastError(), 34);
    dev->Release();
    EXPECT_EQ(dev->BusyWait(kLong), 0);
    // Unlike BusyWait, CommandBusyWait leaves the state at 1 when it succeeds: the slot is then
    // taken and has to be given back below.
    EXPECT_EQ(dev->CommandBusyWait(kLong), 1);
    EXPECT_EQ(dev->GetCommandState(), 1);
    dev->SetCommandState(0, 0);
}

TEST_F(DeviceCommandTest, StopCommandIsSeenFromInsideALongCommand)
{
    auto dev = OpenDevice();
    MakePending(*dev);
    EXPECT_EQ(dev->CheckMeasureStopCommand(), 0); // nothing handed over
    dev->SetRecState(1);
    // Record state 1 lets 11, and later 13, be stored over the held command. The check takes 11
    // out of the slot, so the worker does not run it: the second command run is 13.
    ASSERT_EQ(dev->SetCommand(11, nullptr, 0, kLong), 1);
    EXPECT_EQ(dev->CheckMeasureStopCommand(), 1);
    EXPECT_EQ(dev->CheckMeasureStopCommand(), 0); // consumed
    ASSERT_EQ(dev->SetCommand(13, nullptr, 0, kLong), 1);
    EXPECT_EQ(dev->CheckMeasureStopCommand(), 0); // another code stays pending
    dev->SetRecState(0);
    dev->Release();
    ASSERT_TRUE(dev->WaitForCommands(2, kLong));
    EXPECT_EQ(dev->Commands()[1].code, 13);
}

TEST_F(DeviceCommandTest, SetCommandOutsideMeasureModeFails)
{
    FakeDevice dev;
    EXPECT_EQ(dev.SetCommand(1, nullptr, 0, 10), 0);
    EXPECT_EQ(dev.GetLastError(), 28);
}

TEST_F(DeviceCommandTest, NoticesCarryCodeAndPackedIndex)
{
    auto dev = OpenDevice(5);
    m_queue.Clear();
    dev->SendMessageToApp(6, 0);
    dev->SendMessageToApp(uint32_t(-4), 16);
    dev->SendMessageToApp(8, 0x12345);
    EXPECT_EQ(dev->SendInitPhaseMsg(2, 3), 1);

    struct Expect {
        uintptr_t w;
        intptr_t l;
    };
    // lParam holds the parameter in its high 16 bits, above the device index. Higher bits are
    // lost: 0x12345 arrives as 0x23450005. The phase pair 2, 3 packs to 0x0203 and arrives as
    // 0x02030005. Code -4 arrives as 32 unsigned bits, not sign-extended to a 64-bit wParam.
    const Expect expected[] = {
        {6, 5},
        {0xFFFFFFFCu, (16 << 16) | 5},
        {8, intptr_t(int32_t((0x12345u << 16) | 5))},
        {15, intptr_t(int32_t((((2u << 8) | 3u) << 16) | 5))},
    };
    for (const Expect& e : expected) {
        auto m = m_queue.WaitFor(CDevice::kNoticeMessage, kLong);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->wParam, e.w);
        EXPECT_EQ(m->lParam, e.l);
    }
    EXPECT_EQ(m_queue.Count(), 0u);
}

TEST_F(DeviceCommandTest, ProgressPercentAndCancel)
{
    FakeDevice dev;
    dev.SetIndex(1);
    platform::QueueTarget progress;
    dev.SetProgressMsgWnd(&progress);
    dev.SetProgressMsgID(0x0400 + 7);
    // A total of 0 gives 100 instead of a division by zero; 1 of 3 is cut to 33.
    EXPECT_EQ(dev.SendProgressMsg(5, 0), 100);
    EXPECT_EQ(dev.SendProgressMsg(1, 3), 33);
    auto m = progress.WaitFor(0x0400 + 7, kLong);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, 100u);
    EXPECT_EQ(m->lParam, 1);
    // A callback result of 0 asks to stop: 25 percent returns 1 and goes on, 75 returns 0 and
    // makes SendProgressMsg answer -1.
    dev.SetProgressFunc([](int, int percent, void*) { return percent < 50 ? 1 : 0; }, nullptr);
    EXPECT_EQ(dev.SendProgressMsg(1, 4), 25);
    EXPECT_EQ(dev.SendProgressMsg(3, 4), -1);
}

TEST_F(DeviceCommandTest, CloseEndsTheWorkerWhileACommandRuns)
{
    auto dev = OpenDevice();
    MakePending(*dev, /*honourCancel=*/true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->Close(), 1);
    EXPECT_LT(ElapsedMs(start), 5000);
    EXPECT_FALSE(dev->WorkerRunning());
    EXPECT_EQ(dev->GetLastError(), 0);
    EXPECT_EQ(dev->GetDeviceStatus(), -1);
    EXPECT_EQ(dev->GetCommandState(), 0);
}

// Closing cancels the exchange the running command waits in: the command
// ends with it, and so does the worker, long before any wait runs out.
TEST_F(DeviceCommandTest, CloseCancelsTheExchangeInProgress)
{
    auto dev = OpenDevice();
    dev->SetCmdWaitTimeout(60000);
    // With honourCancel false, the cancelled exchange is what lets the held command go. The
    // 60-second command time-out cannot be the reason that Close is back within 5 seconds.
    dev->releaseOnCancelExchange = true;
    MakePending(*dev, /*honourCancel=*/false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dev->Close(), 1);
    EXPECT_LT(ElapsedMs(start), 5000);
    EXPECT_GE(dev->CancelExchangeCount(), 1);
    EXPECT_FALSE(dev->WorkerRunning());
    EXPECT_EQ(dev->GetLastError(), 0);
    EXPECT_EQ(dev->IsOpen(), 0);
}

// A command that neither its exchange's cancel nor the cancel flag ends:
// Close gives up within its bound and frees nothing the worker may still
// use; the device stays open until the worker has ended.
TEST_F(DeviceCommandTest, CloseGivesUpWithinItsBoundOnAStuckCommand)
{
    auto dev = OpenDevice(3);
    dev->SetCmdWaitTimeout(150);
    CAmp* channel = dev->AddChannel(1, 1);
    ASSERT_NE(channel, nullptr);
    MakePending(*dev, /*honourCancel=*/false);
    m_queue.Clear();
    const auto start = std::chrono::steady_clock::now();
    dev->Close();
    const int64_t took = ElapsedMs(start);
    EXPECT_GE(took, 150);
    EXPECT_LT(took, 5000);
    EXPECT_EQ(dev->GetLastError(), 34);
    auto notice = m_queue.WaitFor(CDevice::kNoticeMessage, kLong);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->wParam, 0xFFFFFFFCu);
    // Error 34 travels as the parameter of notice -4, above device index 3: 0x00220003.
    EXPECT_EQ(notice->lParam, (34 << 16) | 3);
    EXPECT_TRUE(dev->WorkerRunning());
    EXPECT_EQ(dev->IsOpen(), 1);
    // The same pointer is still there: the running command may use the channels, so they must
    // survive the Close that gave up. The second Close removes them.
    EXPECT_EQ(dev->GetAmpPtr(1), channel);
    EXPECT_EQ(dev->GetDeviceStatus(), 0);
    dev->Release(); // the worker ends with its command; a second Close finishes
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLong);
    // The worker must have ended before the second Close, which would otherwise face the same 150
    // ms limit again.
    while (dev->WorkerRunning() && std::chrono::steady_clock::now() < deadline)
        platform::SleepMs(5);
    EXPECT_EQ(dev->Close(), 1);
    EXPECT_EQ(dev->IsOpen(), 0);
    EXPECT_EQ(dev->GetAmpPtr(1), nullptr);
}

TEST_F(DeviceCommandTest, StopCommandEndsTheWorker)
{
    auto dev = OpenDevice();
    ASSERT_EQ(dev->SetCommand(-1, nullptr, 0, kLong), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLong);
    while (dev->WorkerRunning() && std::chrono::steady_clock::now() < deadline)
        platform::SleepMs(5);
    EXPECT_FALSE(dev->WorkerRunning());
    // The stop code ends the worker and is not counted among the commands that ran.
    EXPECT_EQ(dev->CommandCount(), 0u);
}
