// The trigger set-up, the trigger state machine, stop counts, repeat, the
// pre-trigger history, the device-level alarm read-out and the channel
// notifications.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "TempIni.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeAlarmTimers.h"
#include "testing/fakes/FakeRecordDevice.h"

namespace {

constexpr int kWaiting = 1;
constexpr int kRunning = 2;
constexpr int kStopped = 4;

// A trigger device with index 0 and four enabled 16-bit channels.
class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        m_dev.SetIndex(0);
        m_dev.SetUpChannels(4);
    }

    // Start on channel `ch` of device `device`.
    static tDevTriggerInf StartLevel(int device, int ch, int rising, double rise, int falling, double fall)
    {
        tDevTriggerInf t;
        t.SetStartMode(tDevTriggerInf::kStartLevel);
        t.SetStartDevice(device);
        t.SetStartChannel(ch);
        t.SetStartRisingOn(rising);
        t.SetStartRisingLevel(rise);
        t.SetStartFallingOn(falling);
        t.SetStartFallingLevel(fall);
        return t;
    }
    static void StopLevel(tDevTriggerInf& t, int device, int ch, int rising, double rise, int falling, double fall)
    {
        t.SetStopMode(tDevTriggerInf::kStopLevel);
        t.SetStopDevice(device);
        t.SetStopChannel(ch);
        t.SetStopRisingOn(rising);
        t.SetStopRisingLevel(rise);
        t.SetStopFallingOn(falling);
        t.SetStopFallingLevel(fall);
    }

    void Arm(tDevTriggerInf t)
    {
        ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
        m_dev.InitCheckTrigger();
    }

    TempIni m_ini;
    platform::QueueTarget m_queue;
    FakeRecordDevice m_dev;
};

} // namespace

TEST_F(TriggerTest, SetUpKeepsWhatBelongsToThisDevice)
{
    tDevTriggerInf t = StartLevel(0, 2, 1, 1.5, 1, -2.5);
    t.SetPreTriggerOn(0);
    t.SetRepeatOn(1);
    t.SetRepeatCount(3);
    t.SetStopMode(tDevTriggerInf::kStopLineCount);
    t.SetStopDevice(0);
    t.SetStopChannel(4);
    t.SetStopLineCount(5000);
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
    tDevTriggerInf kept;
    m_dev.GetTriggerInf(kept);
    EXPECT_EQ(kept, t); // everything is this device's

    // Start and stop on another device: this one waits for the start.
    t.SetStartDevice(1);
    t.SetStopDevice(1);
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
    m_dev.GetTriggerInf(kept);
    EXPECT_EQ(kept.GetStartMode(), 0);
    EXPECT_EQ(kept.GetStartDevice(), -1);
    EXPECT_EQ(kept.GetStartChannel(), -1);
    EXPECT_EQ(kept.GetStartedElsewhere(), 1);
    EXPECT_EQ(kept.GetStopMode(), 0);
    EXPECT_EQ(kept.GetStopDevice(), -1);
    EXPECT_EQ(kept.GetStopLineCount(), 0);
    EXPECT_EQ(kept.GetRepeatCount(), 3);
    m_dev.InitCheckTrigger();
    EXPECT_EQ(m_dev.TriggerState(), kWaiting);
    EXPECT_EQ(m_dev.TriggerFlags(), 1);
    m_dev.WaitStartTrigCancel();
    EXPECT_EQ(m_dev.TriggerState(), kRunning);
    EXPECT_EQ(m_dev.TriggerFlags(), 0);

    // A level stop keeps no line count.
    t = StartLevel(0, 1, 1, 0.0, 0, 0.0);
    StopLevel(t, 0, 1, 1, 3.0, 0, 0.0);
    t.SetStopLineCount(99);
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
    m_dev.GetTriggerInf(kept);
    EXPECT_EQ(kept.GetStopLineCount(), 0);
    EXPECT_EQ(kept.GetStopRisingLevel(), 3.0);

    // A device that triggers nothing keeps only pre-trigger and repeat.
    m_dev.triggerDevice = 0;
    t.SetRepeatOn(1);
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
    m_dev.GetTriggerInf(kept);
    EXPECT_EQ(kept.GetRepeatOn(), 1);
    EXPECT_EQ(kept.GetStartMode(), 0);
    EXPECT_EQ(kept.GetStartChannel(), 0);
    // One that cannot record keeps nothing.
    m_dev.recordable = 0;
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
    m_dev.GetTriggerInf(kept);
    EXPECT_EQ(kept, tDevTriggerInf{});
    EXPECT_EQ(m_dev.CalcPriTriggerBuffSize(10), 0);
}

TEST_F(TriggerTest, PreTriggerRingIsSizedAndBounded)
{
    EXPECT_EQ(m_dev.CalcPriTriggerBuffSize(100), 800);
    tDevTriggerInf t;
    t.SetPreTriggerOn(1);
    t.SetPreTriggerLength(100);
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
    ASSERT_NE(m_dev.PreTriggerRing(), nullptr);
    EXPECT_EQ(m_dev.PreTriggerRing()->GetRingSize(), 100);
    EXPECT_EQ(m_dev.PreTriggerRing()->GetRecLen(), 8);
    std::vector<uint8_t> line(8, 1);
    m_dev.PreTriggerRing()->Write(line.data(), 1);
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0); // same shape: only emptied
    EXPECT_EQ(m_dev.PreTriggerRing()->GetRecCount(), 0);

    // 2^30 lines of 8 bytes, or a negative length: refused without an allocation.
    for (int32_t length : {1 << 30, -1, INT32_MIN}) {
        t.SetPreTriggerLength(length);
        m_dev.SetLastError(0);
        EXPECT_EQ(m_dev.SetTriggerInf(t), 32) << length;
        EXPECT_EQ(m_dev.GetLastError(), 32);
        EXPECT_EQ(m_dev.PreTriggerRing()->GetRingSize(), 0);
        tDevTriggerInf kept;
        m_dev.GetTriggerInf(kept);
        EXPECT_EQ(kept.GetPreTriggerOn(), 0);
    }
}

// Level tests with their previous value: a crossing needs the previous
// value strictly on the other side.
TEST_F(TriggerTest, LevelCrossings)
{
    struct Case {
        const char* what;
        int which;
        int rising;
        double rise;
        int falling;
        double fall;
        double previous;
        double value;
        int fires;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"start rising reached", 1, 1, 1.0, 0, 0.0, 0.5, 1.0, 1},
        {"start rising from the level", 1, 1, 1.0, 0, 0.0, 1.0, 1.5, 0},
        {"start rising off", 1, 0, 1.0, 0, 0.0, 0.5, 1.5, 0},
        {"start falling", 1, 0, 0.0, 1, -1.0, 0.0, -1.0, 1},
        {"start either way, rising", 1, 1, 5.0, 1, -5.0, 0.0, 6.0, 1},
        {"start NaN value", 1, 1, 1.0, 1, -1.0, 0.0, nan, 0},
        {"start NaN previous", 1, 1, 1.0, 1, -1.0, nan, 2.0, 0},
        {"stop falling", 2, 0, 0.0, 1, 1.5, 2.0, 1.0, 1},
        {"stop rising", 2, 1, 3.0, 0, 0.0, 2.0, 3.0, 1},
        {"stop not reached", 2, 1, 3.0, 1, 1.5, 2.0, 2.5, 0},
        {"neither", 4, 1, 1.0, 1, -1.0, 0.5, 1.0, 0},
    };
    for (const Case& c : cases) {
        tDevTriggerInf t = StartLevel(0, 1, c.which == 1 ? c.rising : 0, c.rise, c.which == 1 ? c.falling : 0, c.fall);
        StopLevel(t, 0, 1, c.which == 2 ? c.rising : 0, c.rise, c.which == 2 ? c.falling : 0, c.fall);
        Arm(t);
        m_dev.CheckTrigger(1, c.previous, 1); // stores the previous values only
        EXPECT_EQ(m_dev.CheckTriggerVal(1, c.value, c.which), c.fires) << c.what;
    }

    // A stop that fires keeps its previous value; one that does not takes the new one.
    tDevTriggerInf t = StartLevel(0, 2, 0, 0.0, 0, 0.0);
    StopLevel(t, 0, 1, 0, 0.0, 1, 1.5);
    Arm(t);
    m_dev.CheckTrigger(1, 2.0, 1);
    EXPECT_EQ(m_dev.CheckTriggerVal(1, 1.0, 2), 1);
    EXPECT_EQ(m_dev.CheckTriggerVal(1, 1.0, 2), 1); // previous still 2.0
    m_dev.CheckTrigger(1, 2.0, 1);
    EXPECT_EQ(m_dev.CheckTriggerVal(1, 1.8, 2), 0);
    EXPECT_EQ(m_dev.CheckTriggerVal(1, 1.6, 2), 0); // previous now 1.8
    EXPECT_EQ(m_dev.CheckTriggerVal(1, 1.2, 2), 1);
}

// Sequences of values through the state machine.
TEST_F(TriggerTest, StateMachine)
{
    struct Step {
        int ch;
        double value;
        int noCheck;
        int state;
    };
    struct Case {
        const char* what;
        tDevTriggerInf set;
        std::vector<Step> steps;
    };
    tDevTriggerInf startOnly = StartLevel(0, 2, 1, 1.0, 0, 0.0);
    tDevTriggerInf stopOnly;
    StopLevel(stopOnly, 0, 3, 0, 0.0, 1, 1.5);
    tDevTriggerInf both = StartLevel(0, 1, 1, 10.0, 0, 0.0);
    StopLevel(both, 0, 1, 0, 0.0, 1, 5.0);
    const Case cases[] = {
        {"start rising on channel 2", startOnly,
         {{2, 0.5, 1, kWaiting}, {1, 5.0, 0, kWaiting}, {2, 0.8, 0, kWaiting}, {2, 1.2, 0, kRunning},
          {2, 0.0, 0, kRunning}, {2, 9.0, 0, kRunning}}},
        {"first value is not checked", startOnly, {{2, 0.0, 1, kWaiting}, {2, 5.0, 1, kWaiting}, {2, 6.0, 0, kWaiting}}},
        {"stop falling on channel 3", stopOnly,
         {{3, 2.0, 1, kRunning}, {1, -9.0, 0, kRunning}, {3, 1.6, 0, kRunning}, {3, 1.0, 0, kStopped},
          {3, 5.0, 0, kStopped}}},
        {"start then stop on one channel", both,
         {{1, 0.0, 1, kWaiting}, {1, 4.0, 0, kWaiting}, {1, 11.0, 0, kRunning}, {1, 6.0, 0, kRunning},
          {1, 4.0, 0, kStopped}}},
    };
    for (const Case& c : cases) {
        Arm(c.set);
        EXPECT_EQ(m_dev.TriggerState(), c.set.GetStartMode() ? kWaiting : 0) << c.what;
        int i = 0;
        for (const Step& s : c.steps)
            EXPECT_EQ(m_dev.CheckTrigger(s.ch, s.value, s.noCheck), s.state) << c.what << " step " << i++;
    }
}

TEST_F(TriggerTest, UsersTriggerAndTriggerPosition)
{
    Arm(StartLevel(0, 2, 1, 100.0, 0, 0.0));
    EXPECT_EQ(m_dev.IsTriggerPos(), 0);
    m_dev.SetManualTriggerFlag(1);
    EXPECT_EQ(m_dev.CheckTrigger(4, 0.0, 0), kRunning); // any channel
    EXPECT_EQ(m_dev.IsTriggerPos(), 1);
    m_dev.SetTriggerAddr(12);
    EXPECT_EQ(m_dev.IsTriggerPos(), 0);

    // Without a start condition, the user's trigger marks the line only with a pre-trigger.
    tDevTriggerInf t;
    t.SetPreTriggerOn(1);
    t.SetPreTriggerLength(10);
    m_dev.SetWaitStatus(1);
    Arm(t);
    EXPECT_EQ(m_dev.TriggerState(), kWaiting);
    EXPECT_EQ(m_dev.GetManualTriggerFlag(), 0);
    m_dev.SetManualTriggerFlag(1);
    EXPECT_EQ(m_dev.CheckTrigger(1, 0.0, 0), kRunning);
    EXPECT_EQ(m_dev.IsTriggerPos(), 1);

    // Data loaded from a file trigger nothing.
    m_dev.SetDataRecType(2);
    EXPECT_EQ(m_dev.CheckTrigger(2, 500.0, 0), 0);
    EXPECT_EQ(m_dev.CheckStopTriggerCount(), 0);
    EXPECT_EQ(m_dev.CheckTriggerStatus(kStopped), 0);
}

TEST_F(TriggerTest, StopAfterALineCount)
{
    tDevTriggerInf t;
    t.SetStopMode(tDevTriggerInf::kStopLineCount);
    t.SetStopDevice(0);
    t.SetStopLineCount(1000);
    Arm(t);
    for (int i = 1; i < 1000; ++i)
        ASSERT_EQ(m_dev.CheckStopTriggerCount(), kRunning) << i;
    EXPECT_EQ(m_dev.CheckStopTriggerCount(), kStopped); // the 1,000th line
    EXPECT_EQ(m_dev.CheckTrigger(1, 0.0, 0), kStopped);
    EXPECT_EQ(m_dev.CheckStopTriggerCount(), 0); // nothing is awaited any more

    Arm(t);
    for (int i = 1; i < 1000; ++i)
        ASSERT_EQ(m_dev.CheckStopTriggerSampleCount(), 0);
    EXPECT_EQ(m_dev.CheckStopTriggerSampleCount(), 1);
}

TEST_F(TriggerTest, RepeatThenEnd)
{
    ASSERT_EQ(m_dev.Open(1, &m_queue, CDevice::kNoticeMessage), 1); // notices need an owner
    m_dev.SetUpChannels(4);
    tDevTriggerInf t;
    t.SetRepeatOn(1);
    t.SetRepeatCount(2);
    Arm(t);
    EXPECT_EQ(m_dev.CheckTriggerStatus(kWaiting), 1);
    EXPECT_EQ(m_dev.CheckTriggerStatus(kRunning), 0);
    EXPECT_EQ(m_dev.CheckTriggerStatus(0), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_dev.CheckTriggerStatus(kStopped), 0) << i;
    EXPECT_EQ(m_queue.Count(), 0u);
    EXPECT_EQ(m_dev.CheckTriggerStatus(kStopped), -1);
    auto m = m_queue.WaitFor(CDevice::kNoticeMessage, 22, 5000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lParam, 1);

    t.SetRepeatOn(0);
    Arm(t);
    EXPECT_EQ(m_dev.CheckTriggerStatus(kStopped), -1);
}

// The newest lines of the ring go to the record file oldest first, in at
// most two pieces, and the limit makes room for them.
TEST_F(TriggerTest, PreTriggerHistoryOldestFirst)
{
    struct Case {
        int held;
        int64_t firstLine; // of the lines put in, the oldest kept
        int pieces;
    };
    for (const Case c : {Case{250, 150, 2}, Case{60, 0, 1}, Case{100, 0, 1}, Case{300, 200, 1}}) {
        SCOPED_TRACE(c.held);
        FakeRecordDevice dev;
        dev.SetIndex(2);
        ASSERT_EQ(dev.Open(2, &m_queue, CDevice::kNoticeMessage), 1);
        dev.SetUpChannels(3);
        dev.SetSource(0, 1, [](int ch, int64_t line) { return int16_t(line * 4 + ch); });
        tDevTriggerInf t;
        t.SetPreTriggerOn(1);
        t.SetPreTriggerLength(100);
        ASSERT_EQ(dev.SetTriggerInf(t), 0);
        const std::vector<uint8_t> lines = dev.MakeLines(0, c.held);
        dev.PreTriggerRing()->Write(lines.data(), c.held);
        ASSERT_EQ(dev.SaveRecordHeader(nullptr, 0), 1);
        dev.SetLineLimit(10);
        dev.ResetWriteCalls();
        EXPECT_EQ(dev.WritePriTrigger(), 0);
        EXPECT_EQ(dev.WriteCalls(), c.pieces);
        const int kept = c.held < 100 ? c.held : 100;
        EXPECT_EQ(dev.GetSampleCount(), kept);
        EXPECT_EQ(dev.LineLimit(), 10 + kept);
        EXPECT_EQ(dev.PreTriggerRing()->GetRecCount(), 0);
        std::ifstream in(dev.TmpRecFileName(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::vector<uint8_t> expected = dev.MakeLines(c.firstLine, kept);
        ASSERT_EQ(int64_t(bytes.size()), dev.RecStartPos() + int64_t(expected.size()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + dev.RecStartPos()));
        EXPECT_EQ(dev.WritePriTrigger(), 0); // nothing left
        EXPECT_EQ(dev.WriteCalls(), c.pieces);
    }
}

TEST_F(TriggerTest, PreTriggerOfAnotherLineSizeIsNotWritten)
{
    ASSERT_EQ(m_dev.Open(3, &m_queue, CDevice::kNoticeMessage), 1);
    m_dev.SetUpChannels(4);
    tDevTriggerInf t;
    t.SetPreTriggerOn(1);
    t.SetPreTriggerLength(10);
    ASSERT_EQ(m_dev.SetTriggerInf(t), 0);
    std::vector<uint8_t> line(8, 7);
    m_dev.PreTriggerRing()->Write(line.data(), 1);
    m_dev.EnableChannel(4, 0); // now 6 bytes a line
    ASSERT_EQ(m_dev.SaveRecordHeader(nullptr, 0), 1);
    EXPECT_EQ(m_dev.WritePriTrigger(), -1);
    EXPECT_EQ(m_dev.GetLastError(), 20);
    EXPECT_EQ(m_dev.GetSampleCount(), 0);
}

// A channel whose range turns raw counts into volts in its raw form only (as
// an instrument's channel does): a count of 110 is 1.10 V.
class CountsAmp : public CAmp {
public:
    using CAmp::CAmp;
    using CAmp::Calc;
    double Calc(int32_t raw) const override { return raw / 100.0; }
};

// The trigger and alarm levels are in the channel's unit: a 16-bit device's
// counts are compared as the volts they stand for, whichever way the
// reception hands them in. A level of 1.10 V is met at the count 110, not
// at the count 2 (the counts taken for volts) and not never (the levels
// taken for counts).
TEST_F(TriggerTest, LevelsAreComparedInTheChannelsUnit)
{
    m_dev.ReplaceAmp(1, new CountsAmp(1));
    struct Case {
        const char* what;
        bool start;
        double from;
        double step;
        int fireAt;
    };
    const Case cases[] = {
        {"start rising at 1.10 V from 0 V", true, 0, 1, 110},
        {"start rising at 1.10 V from 1.00 V", true, 100, 1, 110},
        {"stop falling at -1.10 V from 0 V", false, 0, -1, -110},
    };
    for (const Case& c : cases) {
        tDevTriggerInf t = StartLevel(0, 1, c.start ? 1 : 0, 1.1, 0, 0.0);
        if (!c.start) {
            t.SetStartMode(0);
            StopLevel(t, 0, 1, 0, 0.0, 1, -1.1);
        }
        Arm(t);
        const int fired = c.start ? kRunning : kStopped;
        int firedAt = INT32_MIN;
        m_dev.CheckTrigger(1, c.from, 1);
        for (double raw = c.from + c.step; std::abs(raw - c.from) <= 300 && firedAt == INT32_MIN; raw += c.step)
            if (m_dev.CheckTrigger(1, raw, 0) == fired)
                firedAt = int(raw);
        EXPECT_EQ(firedAt, c.fireAt) << c.what;
    }

    // The alarm of the channel at 1.50 V: the count 120 is below it, 160 above,
    // in every form the raw value comes in.
    CAmp* amp = m_dev.GetAmpPtr(1);
    const int id = amp->AddAlarmInf(1, 1.5, 0, 0.0, 0);
    int32_t us = -1, ul = -1, ls = -1, ll = -1;
    const auto upper = [&] {
        EXPECT_EQ(m_dev.GetAlarmConditin(1, id, us, ul, ls, ll), 1);
        return us;
    };
    m_dev.CheckAlarmCondition(1, int16_t(120));
    EXPECT_EQ(upper(), 0) << "1.20 V (short form)";
    m_dev.CheckAlarmCondition(1, int32_t(120));
    EXPECT_EQ(upper(), 0) << "1.20 V (long form)";
    m_dev.CheckAlarmCondition(1, 120.0);
    EXPECT_EQ(upper(), 0) << "1.20 V (double form)";
    m_dev.CheckAlarmCondition(1, int16_t(160));
    EXPECT_EQ(upper(), 1) << "1.60 V";
}

TEST_F(TriggerTest, AlarmStatesHiddenWhileTheHoldTimerRuns)
{
    FakeAlarmTimers timers;
    CAmp* amp = m_dev.GetAmpPtr(1);
    amp->SetAlarmTimerSource(&timers);
    const int id = amp->AddAlarmInf(1, 5.0, 1, -5.0, 100);
    EXPECT_EQ(m_dev.CheckAlarmCondition(1, int16_t(6)), 1);
    int32_t us = -1, ul = -1, ls = -1, ll = -1;
    ASSERT_EQ(m_dev.GetAlarmConditin(1, id, us, ul, ls, ll), 1);
    EXPECT_EQ(us + ul + ls + ll, 0); // the timer runs
    EXPECT_EQ(timers.Advance(100), 1);
    ASSERT_EQ(m_dev.GetAlarmConditin(1, id, us, ul, ls, ll), 1);
    EXPECT_EQ(us, 1);
    EXPECT_EQ(ul, 1);
    EXPECT_EQ(m_dev.GetAlarmConditin(1, id + 7, us, ul, ls, ll), 0);
    EXPECT_EQ(m_dev.GetAlarmConditin(9, id, us, ul, ls, ll), 0);

    // Every form reaches the channel through its conversion, and only existing channels.
    const int16_t sample = -9;
    EXPECT_EQ(m_dev.CheckAlarmCondition(1, static_cast<const void*>(&sample)), 1);
    EXPECT_EQ(m_dev.CheckAlarmCondition(0, 1.0), 0);
    EXPECT_EQ(m_dev.CheckAlarmCondition(5, int32_t(1)), 0);
    EXPECT_EQ(m_dev.ResetAlarmConditin(5, 1), 0);
    EXPECT_EQ(m_dev.ResetAlarmConditin(-1, 1), 0);
    EXPECT_EQ(m_dev.ResetAlarmConditin(0, 0), 1); // stops the running timers
    EXPECT_EQ(timers.Pending(), 0u);
    amp->SetAlarmTimerSource(nullptr);
}

TEST_F(TriggerTest, ChannelNotifications)
{
    // 14: the collect state goes to every other channel of the same kind.
    m_dev.GetAmpPtr(2)->SetCollectStatus(1, 0);
    m_dev.GetAmpPtr(3)->GetAmpInfPtr()->SetAmpType(7);
    EXPECT_EQ(m_dev.AmpCallBackProc(2, 14, 0), 1);
    EXPECT_EQ(m_dev.GetAmpPtr(1)->GetCollectStatus(), 1);
    EXPECT_EQ(m_dev.GetAmpPtr(3)->GetCollectStatus(), 0);
    EXPECT_EQ(m_dev.GetAmpPtr(4)->GetCollectStatus(), 1);
    EXPECT_EQ(m_dev.AmpCallBackProc(9, 14, 0), 1); // no such channel
    EXPECT_EQ(m_dev.AmpCallBackProc(2, 13, 0), 0);
    EXPECT_EQ(m_dev.AmpCallBackProc(2, 99, 0), 1);
    // 6 without a worker: the command cannot go out.
    EXPECT_EQ(m_dev.AmpCallBackProc(2, 6, 0), 0);

    ASSERT_EQ(m_dev.Open(4, &m_queue, CDevice::kNoticeMessage), 1);
    m_dev.SetUpChannels(4);
    EXPECT_EQ(m_dev.AmpCallBackProc(2, 3, 0), 1);
    auto m = m_queue.WaitFor(CDevice::kNoticeMessage, 3, 5000);
    ASSERT_TRUE(m);
    // 6 while measuring: the worker applies the channel (command 3) or all
    // of them (command 4) and the call returns once it has.
    EXPECT_EQ(m_dev.AmpCallBackProc(2, 6, 0), 1);
    EXPECT_EQ(m_dev.AmpCallBackProc(2, 6, 1), 1);
    m_dev.Close();

    m_dev.SetOpenModeForTest(2);
    m_dev.SetUpChannels(4);
    EXPECT_EQ(m_dev.AmpCallBackProc(1, 6, 0), 1);
}
