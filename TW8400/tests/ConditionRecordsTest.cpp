// The recording-condition records of a TW8400 device against the simulated
// instrument: what Save puts into the device comes back through Load, goes
// to the instrument as its commands, and a device opened afresh reads the
// same conditions back; hostile answers change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/BRStartEndCond.h"
#include "TW8400/tests/DeviceTestSupport.h"

using namespace tw8400test;

namespace {

class ConditionRecords : public SimDeviceTest {
protected:
    ConditionRecords() : SimDeviceTest({{1, 1, "TW-V10"}}) {}
    void SetUp() override
    {
        // Voltage channels on the 2 V range: levels have a range to keep to.
        m_sim.SetSetting("SCA", {1}, TwoVoltInputs());
        SimDeviceTest::SetUp();
    }

    // A second device on the same instrument, opened as the program opens one.
    std::unique_ptr<CDevTW2200, DeviceDeleter> OpenAnother(platform::QueueTarget& owner)
    {
        std::unique_ptr<CDevTW2200, DeviceDeleter> dev(new CDevTW2200());
        tConnectInf inf;
        inf.SetKind(tConnectInf::kLan);
        inf.SetText("127.0.0.1");
        EXPECT_EQ(dev->Open(inf, 1, &owner, CDevice::kNoticeMessage), 1);
        EXPECT_TRUE(owner.WaitFor(CDevice::kNoticeMessage, 1, 30000).has_value());
        return dev;
    }
    static int32_t Day(int y, int m, int d) { return GetDayCount(y, m, d); }
};

TEST_F(ConditionRecords, StartAndRecordConditionsRoundTripThroughTheDeviceAndTheInstrument)
{
    CBRStartEndCond start(&Dev(), nullptr);
    ASSERT_TRUE(start.Load(CBRStartEndCond::kStart));
    ASSERT_EQ(start.m_channels.size(), size_t(Dev().GetAmpNum()));
    start.m_dateOn = 1;
    start.m_date = Day(2027, 3, 14);
    start.m_timeOfDay = (9 * 3600 + 30 * 60 + 15) * 100;
    start.m_levelTrigger = 1;
    start.m_orAnd = 2;
    start.m_channels[2] = {2, 0.5f};
    ASSERT_TRUE(start.Save(CBRStartEndCond::kStart));

    CBRRecordCond record(&Dev(), nullptr);
    ASSERT_TRUE(record.Load());
    record.m_mode = CBRRecordCond::kModeMultiple;
    // Two intervals; the second's iterations need the 32-bit list.
    record.m_timers = {};
    record.m_timers.interval[0] = 200;
    record.m_timers.count[0] = 100;
    record.m_timers.enable[0] = 1;
    record.m_timers.interval[1] = 6000;
    record.m_timers.count[1] = 70000;
    record.m_timers.enable[1] = 1;
    ASSERT_TRUE(record.Save());

    // The device holds them: a record loaded now reads the same.
    CBRStartEndCond start2(&Dev(), nullptr);
    ASSERT_TRUE(start2.Load(CBRStartEndCond::kStart));
    EXPECT_EQ(start2.m_date, start.m_date);
    EXPECT_EQ(start2.m_timeOfDay, start.m_timeOfDay);
    EXPECT_EQ(start2.m_levelTrigger, 2) << "the condition byte is the AND choice";
    EXPECT_EQ(start2.m_orAnd, 2);
    EXPECT_EQ(start2.m_channels[2], (BR_CHANNEL_TRIGGER{2, 0.5f}));
    CBRRecordCond record2(&Dev(), nullptr);
    ASSERT_TRUE(record2.Load());
    EXPECT_EQ(record2.m_mode, CBRRecordCond::kModeMultiple);
    EXPECT_EQ(record2.m_timers.interval[1], 6000);
    EXPECT_EQ(record2.m_timers.count[1], 70000);
    EXPECT_EQ(record2.m_timers.enable[2], 0);

    // The sheet's write: exactly the instrument's commands with these values.
    m_sim.ClearReceived();
    ASSERT_EQ(Dev().SetTriggerInf_TW(1), 1);
    EXPECT_EQ(Dev().GetTriggerState(), 3);
    const std::vector<std::string> lines = ReceivedLines(m_sim);
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("SIG 2")) << "multiple intervals";
    EXPECT_TRUE(has("SSG 1, 2, 1, 0, 0")) << "level trigger AND with the date";
    EXPECT_TRUE(has("SST 0, 27, 3, 14, 9, 30, 15") || has("SST 0, 2027, 3, 14, 9, 30, 15"));

    // A device opened afresh on the instrument reads the same conditions.
    platform::QueueTarget owner;
    m_dev->Close();
    m_dev.reset();
    auto fresh = OpenAnother(owner);
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->GetTriggerInf_TW(1), 1);
    CBRStartEndCond start3(fresh.get(), nullptr);
    ASSERT_TRUE(start3.Load(CBRStartEndCond::kStart));
    EXPECT_EQ(start3.m_date, start.m_date);
    EXPECT_EQ(start3.m_timeOfDay, start.m_timeOfDay);
    EXPECT_EQ(start3.m_dateOn, 1);
    EXPECT_EQ(start3.m_levelTrigger, 2);
    EXPECT_EQ(start3.m_channels[2].kind, 2);
    EXPECT_FLOAT_EQ(start3.m_channels[2].level, 0.5f);
    CBRRecordCond record3(fresh.get(), nullptr);
    ASSERT_TRUE(record3.Load());
    EXPECT_EQ(record3.m_mode, CBRRecordCond::kModeMultiple);
    EXPECT_EQ(record3.m_timers.interval[0], 200);
    EXPECT_EQ(record3.m_timers.count[0], 100);
    EXPECT_EQ(record3.m_timers.interval[1], 6000);
    EXPECT_EQ(record3.m_timers.count[1], 70000);
    fresh->Close();
}

// A start every day at a time keeps its time on the way to the instrument
// and back (the instrument's date -1 means every day).
TEST_F(ConditionRecords, AStartEveryDayKeepsItsTimeOfDay)
{
    CBRStartEndCond start(&Dev(), nullptr);
    ASSERT_TRUE(start.Load(CBRStartEndCond::kStart));
    start.m_dateOn = 1;
    start.m_eachCycle = 1;
    start.m_weekday = 0x20 | 0x08; // Monday and Wednesday
    start.m_timeOfDay = (8 * 3600 + 45 * 60) * 100;
    ASSERT_TRUE(start.Save(CBRStartEndCond::kStart));
    m_sim.ClearReceived();
    ASSERT_EQ(Dev().SetTriggerInf_TW(0), 1);
    Dev().SetTriggerState(0);
    Dev().Settings().startTime = {};
    ASSERT_EQ(Dev().GetTriggerInf_TW(0), 1);
    CBRStartEndCond back(&Dev(), nullptr);
    ASSERT_TRUE(back.Load(CBRStartEndCond::kStart));
    EXPECT_EQ(back.m_eachCycle, 1);
    EXPECT_EQ(back.m_timeOfDay, start.m_timeOfDay);
    EXPECT_EQ(back.m_weekday, 0x28);
    EXPECT_EQ(back.m_date, GetCurrentDateTime().day) << "an every-day start shows today";
}

TEST_F(ConditionRecords, LevelsAreClampedToTheChannelsTriggerRange)
{
    CAmpTW2200General* amp = Dev().GetAmp(1);
    ASSERT_NE(amp, nullptr);
    const double high = amp->GetSettingValueTriggerMax();
    const double low = amp->GetSettingValueTriggerMin();
    amp->GetAmpInfPtr()->SetI32(amptrigger::kStartSlope, 2);
    amp->GetAmpInfPtr()->SetF32(amptrigger::kStartLevel, 1e9f);
    amp->GetAmpInfPtr()->SetF32(amptrigger::kFurtherLevel, -1e9f);
    CBRStartEndCond start(&Dev(), nullptr);
    ASSERT_TRUE(start.Load(CBRStartEndCond::kStart));
    EXPECT_FLOAT_EQ(start.m_channels[0].level, float(high));
    CBRRecordCond record(&Dev(), nullptr);
    ASSERT_TRUE(record.Load());
    EXPECT_FLOAT_EQ(record.m_channels[0].level, float(low));
    // A level typed beyond the range is clamped on the way back as well.
    start.m_channels[0].level = -1e9f;
    ASSERT_TRUE(start.Save(CBRStartEndCond::kStart));
    EXPECT_FLOAT_EQ(amp->GetAmpInfPtr()->F32(amptrigger::kStartLevel), float(low));
}

// Answers the device must not take: a start time that is no time, a refused
// or garbled inquiry. The read fails and the conditions stay as they were.
TEST_F(ConditionRecords, BadInstrumentAnswersLeaveTheConditionsAsTheyWere)
{
    CBRStartEndCond start(&Dev(), nullptr);
    ASSERT_TRUE(start.Load(CBRStartEndCond::kStart));
    start.m_dateOn = 1;
    start.m_date = Day(2026, 5, 1);
    start.m_timeOfDay = 12 * 3600 * 100;
    ASSERT_TRUE(start.Save(CBRStartEndCond::kStart));
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a start at 25:61:99 on month 13",
         [&] { m_sim.SetSetting("SST", {}, {"0", "2026", "13", "40", "25", "61", "99"}); }},
        {"a start time with letters", [&] { m_sim.SetSetting("SST", {}, {"0", "x", "1", "1", "1", "1", "1"}); }},
        {"a refused interval inquiry", [&] { m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "IIS"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        Dev().SetTriggerState(0);
        EXPECT_EQ(Dev().GetTriggerInf_TW(0), 0);
        EXPECT_EQ(Dev().GetTriggerState(), 0);
        CBRStartEndCond back(&Dev(), nullptr);
        ASSERT_TRUE(back.Load(CBRStartEndCond::kStart));
        EXPECT_EQ(back.m_date, start.m_date);
        EXPECT_EQ(back.m_timeOfDay, start.m_timeOfDay);
        m_sim.SetSetting("SST", {}, {"0", "26", "5", "1", "12", "0", "0"});
    }
}

TEST_F(ConditionRecords, HostileSetupBlockValuesLoadAsSaneConditions)
{
    DEVICE_EXT_TW2200 block;
    ASSERT_EQ(Dev().GetDevSetupInf(block.data()), 1024);
    using E = DEVICE_EXT_TW2200;
    block.SetU8(E::kStartCond, 7);             // no such level-trigger choice
    block.SetI32(E::kStartTimeOfDay, 9000000); // past midnight
    block.SetU8(E::kIntervalMode, 9);
    block.SetU8(E::kRecordTrigger, 5);
    block.SetI32(E::kTimerInterval, -5);
    block.SetU16(E::kTimerCount16, 0xFFFF);
    block.SetI32(E::kTimerCount32, -7);
    ASSERT_EQ(Dev().SetDevSetupInf2(block.data(), 1024, 5), 1);
    CBRStartEndCond start(&Dev(), nullptr);
    ASSERT_TRUE(start.Load(CBRStartEndCond::kStart));
    EXPECT_EQ(start.m_levelTrigger, 0);
    EXPECT_EQ(start.m_timeOfDay, 0);
    CBRRecordCond record(&Dev(), nullptr);
    ASSERT_TRUE(record.Load());
    EXPECT_EQ(record.m_mode, CBRRecordCond::kModeRegular);
    EXPECT_EQ(record.m_trigger, 0);
    EXPECT_GE(record.m_timers.interval[0], 0);
    EXPECT_GE(record.m_timers.count[0], 0);
    // A block of the wrong size is refused whole.
    EXPECT_EQ(Dev().SetDevSetupInf2(block.data(), 256, 5), 0);
}

TEST_F(ConditionRecords, StepLevelConditionsGoWholeAndTheirSettersCheckTheStep)
{
    CBRRecordCond record(&Dev(), nullptr);
    ASSERT_TRUE(record.Load());
    record.m_mode = CBRRecordCond::kModeStepLevel;
    record.m_stepLevel.SetChannel(4);
    ASSERT_TRUE(record.m_stepLevel.SetTriggerLevel(1, 1.25));
    ASSERT_TRUE(record.m_stepLevel.SetAcceptableRange(1, 0.05));
    ASSERT_TRUE(record.m_stepLevel.SetStoredCount(1, 5000000000LL));
    ASSERT_TRUE(record.m_stepLevel.SetEnable(1, 1));
    EXPECT_FALSE(record.m_stepLevel.SetEnable(16, 1));
    ASSERT_TRUE(record.Save());
    EXPECT_EQ(Dev().GetRecordIntervalTypeValue(), 3);
    EXPECT_EQ(Dev().GetStepLevelChannel(), 4);
    EXPECT_DOUBLE_EQ(Dev().GetStepLevelTriggerLevel(1), 1.25);
    EXPECT_DOUBLE_EQ(Dev().GetStepLevelAcceptableRange(1), 0.05);
    EXPECT_EQ(Dev().GetStepLevelStoredCount(1), 5000000000LL);
    EXPECT_EQ(Dev().GetStepLevelEnable(1), 1);
    // The setters: 1 taken, 0 refused and nothing changed.
    EXPECT_EQ(Dev().SetStepLevelStoredCount(2, 10), 1);
    EXPECT_EQ(Dev().GetStepLevelStoredCount(2), 10);
    EXPECT_EQ(Dev().SetStepLevelStoredCount(0, 10), 0);
    EXPECT_EQ(Dev().SetStepLevelStoredCount(2, -1), 0);
    EXPECT_EQ(Dev().SetStepLevelAcceptableRange(16, 1.0), 0);
    EXPECT_EQ(Dev().SetStepLevelChannel(301), 0);
    EXPECT_EQ(Dev().GetStepLevelChannel(), 4);
    // They go as SIS, 424 bytes of conditions: the channel and fifteen steps.
    m_sim.ClearReceived();
    ASSERT_EQ(Dev().SetIntervalInf_TW8400(), 1);
    const std::vector<std::string> lines = ReceivedLines(m_sim);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SIG 3");
    EXPECT_EQ(lines[1].substr(0, 10), "SIS 1, 4, ");
    EXPECT_EQ(sizeof(STEP_LEVEL_CND), 424u);
}

} // namespace
