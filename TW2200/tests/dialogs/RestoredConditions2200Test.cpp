// A TW2200's recording conditions after the device was closed and opened
// again. The family's instrument has no inquiry for them, so a fresh device
// asks it nothing about them; the program gives the device what the project
// kept (its setup block and its channels' records), and the conditions
// records then hold exactly what the earlier device wrote. A kept block
// whose conditions the instrument cannot hold is refused whole and reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW2200/tests/dialogs/Sim2200DeviceTest.h"
#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DateTime.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/BRStartEndCond.h"

namespace {

using E = DEVICE_EXT_TW2200;

// What a project keeps of a device: its setup block and its channels' records.
struct KeptSettings {
    DEVICE_EXT_TW2200 block;
    std::vector<AMP_INF> channels;
};

KeptSettings Keep(CDev2200& dev)
{
    KeptSettings kept;
    EXPECT_EQ(dev.GetDevSetupInf(kept.block.data()), 256);
    for (int ch = 1; ch <= dev.GetAmpNum(); ++ch) {
        AMP_INF inf;
        EXPECT_TRUE(dev.GetAmpInf(ch, inf)) << ch;
        kept.channels.push_back(inf);
    }
    return kept;
}

// The records of every condition the sheet shows, read from a device.
struct Conditions {
    CBRStartEndCond start, end;
    CBRRecordCond record;
    std::vector<std::array<double, 2>> alarms; // each channel's first alarm: kind, level

    explicit Conditions(CDev2200& dev) : start(&dev, nullptr), end(&dev, nullptr), record(&dev, nullptr)
    {
        EXPECT_TRUE(start.Load(CBRStartEndCond::kStart));
        EXPECT_TRUE(end.Load(CBRStartEndCond::kEnd));
        EXPECT_TRUE(record.Load());
        for (int ch = 1; ch <= dev.GetAmpNum(); ++ch)
            if (CAmpTW2200General* amp = dev.GetAmp(ch))
                alarms.push_back({double(amp->GetAlarmSlope(1)), amp->GetAlarmLevel(1)});
    }
};

void ExpectSameStartEnd(const CBRStartEndCond& a, const CBRStartEndCond& b, const char* what)
{
    EXPECT_EQ(a.m_levelTrigger, b.m_levelTrigger) << what;
    EXPECT_EQ(a.m_orAnd, b.m_orAnd) << what;
    EXPECT_EQ(a.m_dateOn, b.m_dateOn) << what;
    EXPECT_EQ(a.m_alarmOn, b.m_alarmOn) << what;
    EXPECT_EQ(a.m_remoteOn, b.m_remoteOn) << what;
    EXPECT_EQ(a.m_timeOfDay, b.m_timeOfDay) << what;
    EXPECT_EQ(a.m_date, b.m_date) << what;
    EXPECT_EQ(a.m_eachCycle, b.m_eachCycle) << what;
    EXPECT_EQ(a.m_channels, b.m_channels) << what;
}

void ExpectSame(const Conditions& a, const Conditions& b)
{
    ExpectSameStartEnd(a.start, b.start, "start");
    ExpectSameStartEnd(a.end, b.end, "end");
    EXPECT_EQ(a.record.m_mode, b.record.m_mode);
    EXPECT_EQ(a.record.m_trigger, b.record.m_trigger);
    for (int i = 0; i < CBRRecordCond::kTimers; ++i) {
        EXPECT_EQ(a.record.m_timers.interval[i], b.record.m_timers.interval[i]) << "timer " << i + 1;
        EXPECT_EQ(a.record.m_timers.count[i], b.record.m_timers.count[i]) << "timer " << i + 1;
    }
    EXPECT_EQ(a.record.m_channels, b.record.m_channels);
    EXPECT_EQ(a.alarms, b.alarms);
}

class RestoredConditions2200 : public Sim2200DeviceTest {
protected:
    // The device closed and a new one opened on the same instrument, as a
    // project closed and opened again; the instrument's log then holds
    // what the new device sent while it opened.
    void Reopen()
    {
        m_dev->Close();
        m_dev.reset(new CDev2200());
        m_sim.ClearReceived();
        m_owner.Clear();
        tw8400test::OpenOnLan(*m_dev, m_lan, m_ini, m_owner, CDevice::kNoticeMessage);
    }
    // What the program does with a project's kept settings when its device opens.
    static void Restore(CDev2200& dev, KeptSettings kept, int expected = 1)
    {
        for (int ch = 1; ch <= int(kept.channels.size()); ++ch)
            dev.SetAmpInf(ch, kept.channels[size_t(ch - 1)]);
        EXPECT_EQ(dev.SetDevSetupInf(kept.block.data(), 256, -1), expected);
    }
    // A start by date and time with a level trigger above 0.75 on channel
    // 4, an end by alarm, two intervals in turn (2 s 30 times, 5 s 20
    // times), an alarm above 1.5 on channel 5; written to the instrument.
    void WriteConditions()
    {
        Conditions set(Dev());
        set.start.m_dateOn = 1;
        set.start.m_date = GetDayCount(2027, 3, 14);
        set.start.m_timeOfDay = (9 * 3600 + 30 * 60 + 15) * 10;
        set.start.m_levelTrigger = 1;
        set.start.m_channels[3] = {2, 0.75f};
        ASSERT_TRUE(set.start.Save(CBRStartEndCond::kStart));
        set.end.m_alarmOn = 1;
        ASSERT_TRUE(set.end.Save(CBRStartEndCond::kEnd));
        set.record.m_mode = CBRRecordCond::kModeMultiple;
        set.record.m_timers.interval[0] = 20;
        set.record.m_timers.count[0] = 30;
        set.record.m_timers.interval[1] = 50;
        set.record.m_timers.count[1] = 20;
        ASSERT_TRUE(set.record.Save());
        AMP_INF& five = *Dev().GetAmp(5)->GetAmpInfPtr();
        five.SetI32(amptrigger::kAlarmSlope, 2);
        Dev().GetAmp(5)->SetAlarmLevel(1, 1.5);
        ASSERT_EQ(Dev().SetTriggerInf_TW(0), 1);
        ASSERT_EQ(m_sim.Setting("SIG"), std::vector<std::string>{"2"});
    }
};

TEST_F(RestoredConditions2200, AFreshDeviceAsksNothingAndTakesWhatTheProjectKept)
{
    ASSERT_NO_FATAL_FAILURE(WriteConditions());
    const Conditions written(Dev());
    const KeptSettings kept = Keep(Dev());

    Reopen();
    // What the device asked while it opened: nothing of the conditions,
    // which the family's instrument has no inquiry for.
    std::set<std::string> asked;
    for (const std::string& line : m_sim.Received())
        if (!line.empty() && line[0] == 'I')
            asked.insert(line.substr(0, 3));
    EXPECT_EQ(asked, (std::set<std::string>{"IBS", "ICA", "ICC", "IGR", "ILS", "IRD", "ISI", "ISN", "ITY", "IUN"}));
    // Without the project the device holds its defaults.
    {
        const Conditions fresh(Dev());
        EXPECT_EQ(fresh.start.m_dateOn, 0);
        EXPECT_EQ(fresh.start.m_channels[3].kind, 0);
        EXPECT_EQ(fresh.record.m_mode, CBRRecordCond::kModeRegular);
    }

    Restore(Dev(), kept);
    const Conditions restored(Dev());
    ExpectSame(restored, written);
    EXPECT_EQ(restored.start.m_date, GetDayCount(2027, 3, 14));
    EXPECT_EQ(restored.record.m_timers.interval[1], 50);
    EXPECT_EQ(restored.alarms[4], (std::array<double, 2>{2, 1.5}));
    // They go to the instrument with its next recording.
    EXPECT_EQ(Dev().GetTriggerState(), 2);
    m_sim.ClearReceived();
    ASSERT_EQ(Dev().SetTriggerInf_TW(0), 1);
    EXPECT_EQ(m_sim.Setting("SST"), (std::vector<std::string>{"27", "3", "14", "9", "30", "15"}));
    EXPECT_EQ(m_sim.Setting("SSL", {0}).at(7), "2") << "channel 4 above";
}

// A kept block with one condition the instrument cannot hold: none of its
// conditions are taken (the records stay as they were), the rest of the
// block is, and the user is told.
TEST_F(RestoredConditions2200, DamagedConditionsAreReportedAndLeaveTheRecordsAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(WriteConditions());
    const KeptSettings good = Keep(Dev());
    struct Case {
        const char* what;
        size_t at;
        int width; // 1, 4: the field's bytes
        int32_t value;
    };
    const int32_t lastDay = GetDayCount(2080, 12, 31);
    const Case cases[] = {
        {"start level trigger 3", E::kStartCond, 1, 3},
        {"start date flag 2", E::kStartCond + 1, 1, 2},
        {"end remote junction flag 7", E::kEndCond + 3, 1, 7},
        {"start alarm flags beyond four", E::kStartByte, 1, 0x10},
        {"start time a day long", E::kStartTimeOfDay, 4, 864000},
        {"negative end time", E::kEndTimeOfDay, 4, -1},
        {"start day -2", E::kStartDay, 4, -2},
        {"end day after 2080", E::kEndDay, 4, lastDay + 1},
        {"recording mode 4", E::kIntervalMode, 1, 4},
        {"negative period", E::kTimerInterval + 4, 4, -10},
        {"period over an hour", E::kTimerInterval, 4, 360010},
        {"interval switch 2", 250, 1, 2},
        {"alarm outputs beyond four", 254, 1, 0x10},
        {"recording trigger 3", E::kRecordTrigger, 1, 3},
    };
    for (const Case& c : cases) {
        Reopen();
        const Conditions before(Dev());
        DEVICE_EXT_TW2200 blockBefore;
        ASSERT_EQ(Dev().GetDevSetupInf(blockBefore.data()), 256);
        KeptSettings damaged = good;
        if (c.width == 1)
            damaged.block.SetU8(c.at, uint8_t(c.value));
        else
            damaged.block.SetI32(c.at, c.value);
        damaged.block.SetI32(E::kRepeatCount, 7);
        damaged.channels.clear(); // the block alone
        Restore(Dev(), damaged, 0);

        const Conditions after(Dev());
        ExpectSame(after, before);
        DEVICE_EXT_TW2200 blockAfter;
        ASSERT_EQ(Dev().GetDevSetupInf(blockAfter.data()), 256);
        EXPECT_TRUE(std::equal(blockAfter.data() + E::kStartCond, blockAfter.data() + 256,
                               blockBefore.data() + E::kStartCond))
            << c.what;
        EXPECT_EQ(blockAfter.I32(E::kRepeatCount), 7) << c.what << ": the rest of the block is taken";
        const auto told = m_owner.WaitFor(CDevice::kNoticeMessage, CDevTW2200::kNoticeShowMessage, 2000);
        ASSERT_TRUE(told.has_value()) << c.what;
        EXPECT_EQ(told->lParam, IDS_TW2200_CONDITIONS_REFUSED) << c.what;
    }
}

} // namespace
