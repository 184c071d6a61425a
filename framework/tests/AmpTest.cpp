// The channel object: physical conversion, display range and unit, value
// format, settings-window calls and alarms with their hold timers.

#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "framework/Amp.h"
#include "platform/core/Clock.h"
#include "testing/fakes/FakeAlarmTimers.h"
#include "testing/fakes/FakeSettingDlg.h"

namespace {

// A channel whose device-side stage can be set, as a device library's can.
class TestAmp : public CAmp {
public:
    using CAmp::CAmp;
    // Sets the first of two linear stages: Calc gives (raw x m_a + m_b) x m_c + m_d.
    void SetDeviceStage(double a, double b)
    {
        m_a = a;
        m_b = b;
    }
    // Sets the second stage directly. GetCalcUserCoeff works the user stage out from the record's
    // scale mode, so a test uses one way or the other.
    void SetUserStage(double c, double d)
    {
        m_c = c;
        m_d = d;
    }
    void SetRemoteUnit(int code) { m_remoteUnitCode = code; }
    // With -1 the standard unit text comes out empty, as for a plain CAmp.
    int stdUnit = -1;
    int GetStdUnitCode() const override { return stdUnit; }
};

} // namespace

TEST(Amp, NewChannelConvertsUnchanged)
{
    CAmp amp(3);
    // The cast picks the overload for raw samples; Calc also takes a double.
    EXPECT_DOUBLE_EQ(amp.Calc(int32_t(100)), 100.0);
    EXPECT_EQ(amp.GetAmpUnitStr(), "");
    EXPECT_EQ(amp.GetValueDispFormat(), "%12.4f");
    EXPECT_EQ(amp.GetDecPoint(), 4);
    EXPECT_EQ(amp.GetChannelNo(), 3);
    EXPECT_EQ(amp.GetAmpInfReadCmd(0), "ICH 3");
    EXPECT_EQ(amp.GetAmpInfReadCmd(1), "");
}

TEST(Amp, ConversionBothWays)
{
    TestAmp amp(1);
    amp.SetDeviceStage(2.0, 1.0);
    amp.SetUserStage(0.5, 3.0);
    // 10 x 2 + 1 = 21 after the device stage, then 21 x 0.5 + 3 = 13.5. RevCalc undoes the stages
    // in the opposite order.
    EXPECT_DOUBLE_EQ(amp.Calc(int32_t(10)), 13.5);
    EXPECT_DOUBLE_EQ(amp.Calc(10.0), 13.5);
    EXPECT_DOUBLE_EQ(amp.RevCalc(13.5), 10.0);
    amp.SetUserStage(0.0, 3.0); // zero gain: its division is skipped
    EXPECT_DOUBLE_EQ(amp.RevCalc(9.0), (9.0 - 3.0 - 1.0) / 2.0);
    amp.SetDeviceStage(0.0, 0.0);
    // With both gains 0 the offsets are still taken off: 9 - 3 - 0 = 6.
    EXPECT_DOUBLE_EQ(amp.RevCalc(9.0), 6.0);
}

// The user stage by scale mode, and the overall line written into the record.
TEST(Amp, UserScaleModesAndRecordedLine)
{
    struct Case {
        int mode;
        double x1, x2, y1, y2, gain, offset;
        double c, d;
    };
    // For two points c = (y1 - y2) / (x1 - x2) and d = y1 - c x x1. The second row gives (9 - 5) /
    // (4 - 2) = 2 and 9 - 2 x 4 = 1. Equal x values would divide by zero, and yield 0 for both.
    const Case cases[] = {
        {0, 10, 0, 100, 0, 0, 0, 10.0, 0.0},    // two points
        {0, 4, 2, 9, 5, 0, 0, 2.0, 1.0},        // two points with an offset
        {0, 3, 3, 1, 2, 0, 0, 0.0, 0.0},        // degenerate: no line
        {1, 0, 0, 0, 0, 2.5, -1.0, 2.5, -1.0},  // gain and offset
        {2, 10, 0, 100, 0, 2.5, -1.0, 1.0, 0.0}, // no user scale
        {-1, 10, 0, 100, 0, 2.5, -1.0, 1.0, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        TestAmp amp(1);
        amp.SetDeviceStage(2.0, 1.0);
        // This refers to the channel's own record. Setting the scale fields is followed by
        // GetCalcUserCoeff, which turns them into the user stage.
        AMP_INF& r = *amp.GetAmpInfPtr();
        r.SetUserScaleMode(k.mode);
        r.SetX1(k.x1);
        r.SetX2(k.x2);
        r.SetY1(k.y1);
        r.SetY2(k.y2);
        r.SetUserGain(k.gain);
        r.SetUserOffset(k.offset);
        amp.GetCalcUserCoeff();
        EXPECT_DOUBLE_EQ(amp.Calc(int32_t(3)), (3 * 2.0 + 1.0) * k.c + k.d);
        // Folds both stages into one line, A = a x c and B = b x c + d. In the second row A = 4
        // and B = 3, so raw 3 gives 4 x 3 + 3 = 15, the same as (3 x 2 + 1) x 2 + 1.
        ASSERT_EQ(amp.GetCalcCoeff(), 1);
        EXPECT_DOUBLE_EQ(r.GetCoeffA(), 2.0 * k.c);
        EXPECT_DOUBLE_EQ(r.GetCoeffB(), 1.0 * k.c + k.d);
        EXPECT_DOUBLE_EQ(r.GetCoeffA() * 3 + r.GetCoeffB(), amp.Calc(int32_t(3)));
    }
}

TEST(Amp, TwoPointHelpers)
{
    CAmp amp(1);
    AMP_INF& r = *amp.GetAmpInfPtr();
    r.SetX1(10);
    r.SetX2(0);
    r.SetY1(100);
    r.SetY2(0);
    EXPECT_DOUBLE_EQ(amp.UserConversion(5), 50.0);
    EXPECT_DOUBLE_EQ(amp.UserRevConversion(50), 5.0);
    // The span each direction would divide by is zero here: the first pair for the forward
    // conversion, the second pair for the reverse. The answer is then 0 rather than an infinity.
    EXPECT_DOUBLE_EQ(amp.UserConversion(3, 3, 1, 2, 7), 0.0);
    EXPECT_DOUBLE_EQ(amp.UserRevConversion(1, 2, 3, 3, 7), 0.0);
}

TEST(Amp, RoundFractionPart)
{
    CAmp amp(1);
    struct Case {
        double x;
        int n;
        double expected;
    };
    // Halves go away from zero, on either side: 2.5 becomes 3 and -2.5 becomes -3. A negative
    // digit count rounds to the left of the decimal point, so -2 makes 1234.5 into 1200. 1.25 and
    // 2.5 are exact in binary, which makes them true ties.
    for (Case c : {Case{1.25, 1, 1.3}, Case{-1.25, 1, -1.3}, Case{1234.5, -2, 1200}, Case{0.0, 3, 0.0},
                   Case{2.5, 0, 3.0}, Case{-2.5, 0, -3.0}, Case{1e300, 2, 1e300}}) {
        EXPECT_DOUBLE_EQ(amp.RoundFractionPart(c.x, c.n), c.expected) << c.x << " " << c.n;
    }
    // NaN is not equal to itself, so it needs its own check outside the table.
    EXPECT_TRUE(std::isnan(amp.RoundFractionPart(std::numeric_limits<double>::quiet_NaN(), 2)));
}

// The initial display range by amplifier type and scaling.
TEST(Amp, InitialDisplayRange)
{
    struct Case {
        int type;
        int scaleOn;
        int f1, f2;
        double upper, lower;
    };
    // By the formula in the third row, the fourth has a half span of 5: 100 x 5 / 10 = 50.
    const Case cases[] = {
        {5, 0, 1, 0, 10.0, -10.0},
        {8, 0, 0, 1, 10.0, 0.0},
        {5, 1, 1, 1, 100.0, -100.0}, // (Y1-Y2) x span/2 / (X1-X2) = 100 x 10 / 10
        {8, 1, 1, 0, 50.0, -50.0},
        {5, 0, 0, 0, 1.5, -1.5}, // both flags 0: unchanged
    };
    for (const Case& c : cases) {
        // Packs type, scaling and first flag into one number that differs for each row; 511 is
        // type 5, scaled, with f1 set.
        SCOPED_TRACE(c.type * 100 + c.scaleOn * 10 + c.f1);
        CAmp amp(1);
        AMP_INF& r = *amp.GetAmpInfPtr();
        r.SetAmpType(c.type);
        r.SetUserScaleOn(c.scaleOn);
        r.SetX1(10);
        r.SetX2(0);
        r.SetY1(100);
        r.SetY2(0);
        // A preset that matches no calculated range, so the last row can show that nothing was
        // written.
        r.SetDispUpper(1.5);
        r.SetDispLower(-1.5);
        amp.SetIniDispInf(10.0, c.f1, c.f2);
        DISP_RANGE range;
        EXPECT_EQ(amp.GetDispInf(range), 1);
        EXPECT_DOUBLE_EQ(range.upper, c.upper);
        EXPECT_DOUBLE_EQ(range.lower, c.lower);
    }
}

TEST(Amp, UnitTexts)
{
    TestAmp amp(1);
    AMP_INF& r = *amp.GetAmpInfPtr();
    // Code -1 selects the user's own text, 0 asks GetStdUnitCode, and a code such as 3 names a
    // unit itself, even while a standard unit is set.
    r.SetUnitCode(-1);
    r.SetUserUnit("degC");
    EXPECT_EQ(amp.GetAmpUnitStr(), "degC");
    r.SetUnitCode(0);
    EXPECT_EQ(amp.GetAmpUnitStr(), ""); // the base has no standard unit
    amp.stdUnit = 65537;
    EXPECT_EQ(amp.GetAmpUnitStr(), "mV");
    r.SetUnitCode(3);
    EXPECT_EQ(amp.GetAmpUnitStr(), "G");
    // A remote unit without user scale falls back to the standard unit.
    r.SetUnitCode(-1);
    amp.SetRemoteUnit(1);
    EXPECT_EQ(amp.GetAmpUnitStr(), "mV");
    // Asking for the text has also changed the record from -1 to 0, which is why the next step
    // must set -1 again.
    EXPECT_EQ(r.GetUnitCode(), 0);
    r.SetUnitCode(-1);
    r.SetUserScaleOn(1);
    EXPECT_EQ(amp.GetAmpUnitStr(), "degC");
    // The file's unit text keeps at most 9 bytes.
    r.SetUserUnit("123456789");
    // Besides the coefficients, this fills in the unit text kept for the file.
    amp.GetCalcCoeff();
    EXPECT_EQ(r.GetFileUnit(), "123456789");
    EXPECT_EQ(r.U8(1033), 0);
    DISP_RANGE range;
    amp.GetDispInf(range);
    EXPECT_EQ(range.unit, "123456789");
}

TEST(Amp, EnableStatesAndInput)
{
    CAmp amp(1);
    amp.SetAmpEnable(1);
    EXPECT_EQ(amp.GetAmpInputOn(), 1);
    amp.SetAmpInputOn(3);
    amp.SetAmpEnable(1);
    EXPECT_EQ(amp.GetAmpInputOn(), 3); // a non-zero state other than 1 is kept
    // The enable state reads as plain 1 although the input state behind it is 3.
    EXPECT_EQ(amp.GetAmpEnable(), 1);
    amp.SetAmpEnable(0);
    EXPECT_EQ(amp.GetAmpEnable(), 0);
}

TEST(Amp, SetAmpInfOfAnotherTypeChangesNothing)
{
    CAmp amp(1);
    amp.GetAmpInfPtr()->SetAmpType(5);
    AMP_INF other;
    other.SetAmpType(6);
    other.SetComment("x");
    // A record is taken over only if its amplifier type equals the channel's own; otherwise it is
    // dropped without a report, so the comment stays empty.
    amp.SetAmpInf(other);
    EXPECT_EQ(amp.GetChannelComment(), "");
    other.SetAmpType(5);
    amp.SetAmpInf(other);
    EXPECT_EQ(amp.GetChannelComment(), "x");
}

TEST(Amp, SettingWindowCalls)
{
    CAmp amp(2);
    auto* dlg = new FakeAmpSetDlg;
    dlg->Create(&amp, 2, nullptr, 0, nullptr);
    amp.SetSettingDlg(dlg);
    // Set before the window is shown, so that showing it has to pass the collecting state on.
    amp.SetCollectStatus(1, 0);
    amp.ShowAmpSetting(nullptr, 0, nullptr);
    // The log is compared whole, so order counts: the controls are loaded first, and the value,
    // enable and collect states follow.
    EXPECT_EQ(dlg->state.calls, (std::vector<std::string>{"update:0", "value:1", "enable:1", "collect:1"}));
    EXPECT_EQ(amp.IsSettingShow(), 1);
    amp.EnableSetting(0);
    // EnableSetting reaches the window as a posted message, so it is looked for in the posted list
    // and not among the calls.
    ASSERT_FALSE(dlg->state.posted.empty());
    EXPECT_EQ(dlg->state.posted.back().msg, 1344u);
    EXPECT_EQ(dlg->state.posted.back().lParam, -1);
    // A result of 0 stands for controls that refuse their contents: hiding then fails and the
    // window stays up.
    dlg->updateResult = 0;
    EXPECT_EQ(amp.HideAmpSetting(1), 0);
    EXPECT_EQ(amp.IsSettingShow(), 1);
    dlg->updateResult = 1;
    EXPECT_EQ(amp.HideAmpSetting(1), 1);
    EXPECT_EQ(amp.IsSettingShow(), 0);
    EXPECT_FALSE(dlg->state.visible);
    EXPECT_EQ(amp.DestroyAmpSetting(), 1);
    EXPECT_EQ(amp.GetSettingDlg(), nullptr);
}

TEST(Amp, ApplyTellsTheDeviceOnlyWhenTheWindowChangedTheRecord)
{
    CAmp amp(4);
    // Being static, the counter can be used by a lambda without captures. It outlives the test
    // body, hence the reset on the next line.
    static int applied;
    applied = 0;
    amp.SetCallBackFunc([](int ch, uint32_t code, int32_t, void*) {
        // Other codes and channels are let through uncounted, so only the apply notice of channel
        // 4 matters.
        if (code == 6 && ch == 4)
            ++applied;
        return 1;
    }, nullptr);
    // A window whose controls hold edits that taking them writes into the channel.
    struct EditingDlg : FakeAmpSetDlg {
        std::function<void(AMP_INF&)> edit;
        int UpdateDlgData(int save) override
        {
            // The edit reaches the record before the base class gives its result, and only when
            // the controls are being taken, not loaded.
            if (save && edit && m_channel)
                edit(*m_channel->GetAmpInfPtr());
            return FakeAmpSetDlg::UpdateDlgData(save);
        }
    } dlg;
    dlg.Create(&amp, 4, nullptr, 0, nullptr);
    // Apply succeeds with 1 even when there is nothing to tell the device.
    EXPECT_EQ(dlg.Apply(), 1);
    EXPECT_EQ(applied, 0);
    // A change made elsewhere is not the window's to apply.
    amp.GetAmpInfPtr()->SetColor(0xFF);
    EXPECT_EQ(dlg.Apply(), 1);
    EXPECT_EQ(applied, 0);
    dlg.edit = [](AMP_INF& inf) { inf.SetColor(0xFF00); };
    EXPECT_EQ(dlg.Apply(), 1);
    EXPECT_EQ(applied, 1);
    // Refused controls: nothing is applied.
    dlg.edit = [](AMP_INF& inf) { inf.SetColor(0xFF0000); };
    // The edit still changes the record, so it is the refusal, not the lack of a change, that
    // keeps the count at 1.
    dlg.updateResult = 0;
    EXPECT_EQ(dlg.Apply(), 0);
    EXPECT_EQ(applied, 1);
}

// ---- alarms ----

TEST(AmpAlarm, IdsStayStableWhenAlarmsAreRemoved)
{
    // Declared before the channel and so destroyed after it; the channel's timer source is still
    // there while the channel is torn down.
    FakeAlarmTimers timers;
    CAmp amp(1);
    amp.SetAlarmTimerSource(&timers);
    EXPECT_EQ(amp.AddAlarmInf(1, 5, 0, 0, 0), 1);
    EXPECT_EQ(amp.AddAlarmInf(1, 6, 0, 0, 0), 2);
    EXPECT_EQ(amp.AddAlarmInf(1, 7, 0, 0, 0), 3);
    EXPECT_EQ(amp.RemoveAlarmInf(2), 1);
    EXPECT_EQ(amp.GetAlarmCount(), 2);
    // GetAlarmId goes by position from 0, while the other calls take ids. Removing id 2 closes the
    // gap in the list, so position 1 now holds id 3 and position 2 is past the end.
    EXPECT_EQ(amp.GetAlarmId(1), 3);
    EXPECT_EQ(amp.GetAlarmId(2), -1);
    // The lowest free id is given out again: 2, not 4.
    EXPECT_EQ(amp.AddAlarmInf(0, 0, 1, -1, 0), 2);
    EXPECT_EQ(amp.RemoveAlarmInf(3), 1);
    EXPECT_EQ(amp.GetAlarmCondPtr(3), nullptr);
    EXPECT_EQ(amp.RemoveAlarmInf(3), 0); // the list shrank to two entries
    int upOn = 0, loOn = 0;
    double up = 0, lo = 0;
    int32_t delay = 0;
    EXPECT_EQ(amp.GetAlarmInf(2, upOn, up, loOn, lo, delay), 1);
    EXPECT_EQ(loOn, 1);
    EXPECT_DOUBLE_EQ(lo, -1);
    EXPECT_EQ(amp.SetAlarmInf(5, 1, 1, 1, 1, 1), 0);
    // Id 0 stands for all alarms.
    EXPECT_EQ(amp.RemoveAlarmInf(0), 1);
    EXPECT_EQ(amp.GetAlarmCount(), 0);
}

// Upper level 5 with a hold time: the state is held while the timer runs.
TEST(AmpAlarm, HoldTimerKeepsTheStateUntilItEnds)
{
    FakeAlarmTimers timers;
    CAmp amp(1);
    amp.SetAlarmTimerSource(&timers);
    const int id = amp.AddAlarmInf(1, 5.0, 0, 0.0, 100);
    const tAlarmCond* a = amp.GetAlarmCondPtr(id);
    ASSERT_NE(a, nullptr);

    struct Step {
        double value;
        int state;
        // Unlike the state, the latch remembers that the level was tripped until a reset clears
        // it.
        int latched;
        size_t pending;
    };
    const Step steps[] = {
        {4.0, 0, 0, 0},
        {6.0, 1, 1, 1}, // first trip starts the timer
        {4.0, 1, 1, 1}, // held: the entry is skipped
        {7.0, 1, 1, 1},
    };
    for (const Step& s : steps) {
        amp.CheckAlarmCondition(s.value);
        EXPECT_EQ(a->upperState, s.state) << s.value;
        EXPECT_EQ(a->upperLatched, s.latched) << s.value;
        EXPECT_EQ(timers.Pending(), s.pending) << s.value;
    }
    EXPECT_EQ(timers.DelayOfOnly(), 100u);
    // Advance returns how many timers ended: none after 99 of the 100, one at the last step.
    EXPECT_EQ(timers.Advance(99), 0);
    EXPECT_EQ(timers.Advance(1), 1);
    EXPECT_EQ(amp.GetAlarmTimerID(id), 0u);
    // With the hold over, a value below the level clears the state again, but the latch stays set.
    amp.CheckAlarmCondition(4.0);
    EXPECT_EQ(a->upperState, 0);
    amp.CheckAlarmCondition(6.0);
    EXPECT_EQ(timers.Pending(), 0u); // latched: no second timer until a reset
    amp.ResetAlarmCondition(id);
    EXPECT_EQ(a->upperLatched, 0);
    amp.CheckAlarmCondition(6.0);
    EXPECT_EQ(timers.Pending(), 1u);
    amp.ResetAlarmCondition(0); // a reset stops the running timer
    EXPECT_EQ(timers.Pending(), 0u);
    EXPECT_EQ(amp.GetAlarmTimerID(id), 0u);
}

TEST(AmpAlarm, WithoutDelayTheStateFollowsEveryValue)
{
    FakeAlarmTimers timers;
    CAmp amp(1);
    amp.SetAlarmTimerSource(&timers);
    const int id = amp.AddAlarmInf(1, 5.0, 1, -5.0, 0);
    const tAlarmCond* a = amp.GetAlarmCondPtr(id);
    struct Step {
        double value;
        int upper, lower;
    };
    // Both levels include their own value, so 5 and -5 trip. NaN trips neither side and clears a
    // state that was set.
    for (Step s : {Step{6, 1, 0}, Step{0, 0, 0}, Step{-5, 0, 1}, Step{5, 1, 0},
                   Step{std::numeric_limits<double>::quiet_NaN(), 0, 0}}) {
        amp.CheckAlarmCondition(s.value);
        EXPECT_EQ(a->upperState, s.upper) << s.value;
        EXPECT_EQ(a->lowerState, s.lower) << s.value;
    }
    // The latches survive the later values that cleared both states.
    EXPECT_EQ(a->upperLatched, 1);
    EXPECT_EQ(a->lowerLatched, 1);
    EXPECT_EQ(timers.Pending(), 0u);
    // A new channel converts unchanged, so raw 9 is checked as 9.0 against the level 5.
    amp.CheckAlarmCondition(int32_t(9)); // raw values go through Calc
    EXPECT_EQ(a->upperState, 1);
}

TEST(AmpAlarm, CopiedChannelStartsWithoutRunningTimers)
{
    FakeAlarmTimers timers;
    CAmp src(1), copy(2);
    src.SetAlarmTimerSource(&timers);
    copy.SetAlarmTimerSource(&timers);
    src.AddAlarmInf(1, 5.0, 0, 0, 50);
    src.CheckAlarmCondition(6.0);
    // The source must really have a timer running, or the zero expected of the copy would prove
    // nothing.
    ASSERT_NE(src.GetAlarmTimerID(1), 0u);
    // Assignment takes a pointer to the source. It brings over the alarms and the channel number,
    // turning 2 into 1, but not the running timer's id.
    copy = &src;
    EXPECT_EQ(copy.GetAlarmCount(), 1);
    EXPECT_EQ(copy.GetAlarmTimerID(1), 0u);
    EXPECT_EQ(copy.GetChannelNo(), 1);
}

// Channels deleted while their hold timers run, on the real timer thread: a
// timer never reaches a channel that is gone.
TEST(AmpAlarm, DeletingChannelsWithRunningTimersIsSafe)
{
    // Delays of 1 to 3 and a pause in every odd round vary how close the deletion falls to the
    // moment the timers end.
    for (int round = 0; round < 50; ++round) {
        auto amp = std::make_unique<CAmp>(1);
        for (int i = 0; i < 4; ++i)
            amp->AddAlarmInf(1, 1.0, 1, -1.0, 1 + (round % 3));
        amp->CheckAlarmCondition(2.0);
        amp->CheckAlarmCondition(-2.0);
        if (round % 2)
            platform::SleepMs(1);
        amp.reset();
    }
    // A timer that really ends frees its entry.
    CAmp amp(1);
    amp.AddAlarmInf(1, 1.0, 0, 0, 5);
    amp.CheckAlarmCondition(2.0);
    // Bounds the wait, so a timer that never ends fails the check below instead of hanging the
    // run. The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (amp.GetAlarmTimerID(1) != 0 && std::chrono::steady_clock::now() < deadline)
        platform::SleepMs(2);
    EXPECT_EQ(amp.GetAlarmTimerID(1), 0u);
}
