// Alarm evaluation against devices with real channel alarms: limits handed
// over once, conditions read back into icons and counts, the group's answer
// by combine mode, one beep per rise, the alarm file's history and outputs.
#include "DrawKitFakes.h"
#include "app/draw/AlarmCheck.h"
#include "app/shell/tests/ShellTestFolder.h"
#include "platform/core/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// One fixed stamp goes into each evaluation, so the lines of the alarm file can be compared as
// whole strings.
constexpr const char* kTime = "2026/12/12-10:00:00";

// A test feeds samples to a device with CheckAlarm and then calls Check, which carries the
// conditions into the tree records, the beep count, the alarm file or an output. A first Check has
// to come before the first sample, because it is what hands the limits of the records to the
// device. Records count channels from 0 and devices count them from 1, so an alarm on channel 1 is
// fed through device channel 2.
struct AlarmTest : ::testing::Test {
    ShellTestFolder folder;
    KitTree tree;
    // The members below are built from tree in declaration order, so tree must stay above them and
    // dev0 above dev1: the order of the AddDevice calls decides which device is number 0.
    KitDevice* dev0 = tree.AddDevice(2);
    KitDevice* dev1 = tree.AddDevice(2);
    CTreeData* group = tree.Add(tree.root.get(), TreeKind::kAlarmGroup);
    int beeps = 0;
    AlarmContext context;

    void SetUp() override
    {
        context.alarmFile = folder.Path("korundex.alm");
        context.beep = [this](uint32_t hz, uint32_t ms) {
            EXPECT_EQ(hz, 1000u);
            EXPECT_EQ(ms, 80u);
            ++beeps;
        };
    }
    // An alarm on device d, channel c: upper 10, lower -10, both on, no delay.
    CTreeData* AddAlarm(int d, int c, int action, int32_t seconds = 0)
    {
        CTreeData* a = tree.Add(group, TreeKind::kAlarm);
        CTreeRecord& r = a->Record();
        r.SetI32(AlarmField::kDevice, d);
        r.SetI32(AlarmField::kChannel, c);
        r.SetI32(AlarmField::kUpperMode, 1);
        r.SetI32(AlarmField::kLowerMode, 1);
        r.SetF64(AlarmField::kUpper, 10.0);
        r.SetF64(AlarmField::kLower, -10.0);
        // The tests use 0 for an alarm that only shows its state, 1 where a beep is expected, 2
        // for the alarm file and 3 for an output.
        r.SetI32(AlarmField::kAction, action);
        r.SetI32(AlarmField::kTime, seconds);
        return a;
    }
    int Check() { return CheckAlarmLimits(tree.doc.GetDeviceCount(), tree.doc.deviceNodes.data(), group, kTime, context); }
    std::string AlarmFile()
    {
        std::string text;
        platform::ReadWholeFile(context.alarmFile, text);
        return text;
    }
};

TEST(AlarmIconCode, EveryConditionMask)
{
    // The index has bit 0 for CUpper, bit 1 for Upper, bit 2 for CLower and bit 3 for Lower. A
    // held Upper with CLower and Lower is 2 + 4 + 8 = 14, which gives code 7.
    const int codes[16] = {0, 1, 3, 1, 2, 8, 7, 8, 4, 6, 5, 6, 2, 8, 7, 8};
    for (unsigned mask = 0; mask < 16; ++mask)
        EXPECT_EQ(AlarmIconCode(mask), codes[mask]) << mask;
}

TEST(AlarmFileLine, ThreeCharacterStates)
{
    // The order is CUpper, Upper, CLower, Lower. ON is padded with a space to the width of OFF,
    // which keeps the columns aligned from line to line.
    const int32_t cond[4] = {1, 1, 0, 0};
    EXPECT_EQ(AlarmFileLine("2026/01/02-03:04:05", cond),
              "2026/01/02-03:04:05 CUpper:ON  Upper:ON  CLower:OFF Lower:OFF\n");
}

TEST_F(AlarmTest, AnEmptyGroupOrAnotherKindAnswersNo)
{
    EXPECT_EQ(Check(), 0);
    CTreeData* other = tree.Add(tree.root.get(), TreeKind::kReport);
    // The node's kind counts, not just its presence: a report node is turned down like a null
    // group, and no limits reach the device.
    EXPECT_EQ(CheckAlarmLimits(2, tree.doc.deviceNodes.data(), other, kTime, context), 0);
    EXPECT_EQ(CheckAlarmLimits(2, tree.doc.deviceNodes.data(), nullptr, kTime, context), 0);
    EXPECT_EQ(dev0->alarmSends, 0);
}

TEST_F(AlarmTest, LimitsAreHandedOverOnceAndConditionsShowInIconsAndCounts)
{
    CTreeData* a = AddAlarm(0, 1, 0, 5);
    a->Record().SetI32(AlarmField::kUpperMode, 2); // any non-zero mode is on
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(dev0->alarmSends, 1);
    int upOn = 0, loOn = 0;
    double up = 0, lo = 0;
    int32_t delay = 0;
    ASSERT_EQ(dev0->GetAlarmInf(2, upOn, up, loOn, lo, delay), 1);
    EXPECT_EQ(upOn, 1);
    EXPECT_DOUBLE_EQ(up, 10.0);
    EXPECT_EQ(loOn, 1);
    EXPECT_DOUBLE_EQ(lo, -10.0);
    EXPECT_EQ(delay, 5000) << "seconds to milliseconds";
    // With no condition on, the icon is 23 and not 31 + 0; the sum with the icon code applies only
    // once a condition shows.
    EXPECT_EQ(a->Record().Icon(), 23);
    EXPECT_EQ(a->Record().U32(AlarmField::kDeviceLink), 1u);

    for (int i = 0; i < 5; ++i)
        Check();
    EXPECT_EQ(dev0->alarmSends, 1) << "unchanged limits are not sent again";
    a->Record().SetF64(AlarmField::kLower, -20.0);
    Check();
    EXPECT_EQ(dev0->alarmSends, 2) << "a changed limit is";

    // Without a delay the next sample raises the alarm at once; with the 5 seconds set above, the
    // hold timer would have to run out first.
    a->Record().SetI32(AlarmField::kTime, 0);
    Check();
    dev0->CheckAlarm(2, int32_t(50));
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(a->Record().Icon(), 31 + 1) << "CUpper and Upper: code 1";
    EXPECT_EQ(group->Record().I32(AlarmField::kUpperCount), 1);
    EXPECT_EQ(group->Record().I32(AlarmField::kLowerCount), 0);
    // 0 lies between the limits -20 and 10, so CUpper goes off while Upper stays latched: mask 2,
    // code 3.
    dev0->CheckAlarm(2, int32_t(0));
    Check();
    EXPECT_EQ(a->Record().Icon(), 31 + 3) << "Upper held alone: code 3";
    dev0->CheckAlarm(2, int32_t(-50));
    Check();
    EXPECT_EQ(a->Record().Icon(), 31 + 7) << "CLower, Lower and the held Upper: code 7";
    EXPECT_EQ(group->Record().I32(AlarmField::kLowerCount), 1);
}

// A delay is not restarted by the evaluation: the limits sent once stay.
TEST_F(AlarmTest, AHoldDelayRunsToItsEnd)
{
    AddAlarm(0, 0, 0, 2);
    Check();
    dev0->CheckAlarm(1, int32_t(50));
    // Exactly one timer must be waiting before its delay is read; the 2 seconds of the record have
    // become 2000 milliseconds.
    ASSERT_EQ(tree.timers.Pending(), 1u);
    EXPECT_EQ(tree.timers.DelayOfOnly(), 2000u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Check(), 0) << "held: the conditions show off while the delay runs";
    EXPECT_EQ(tree.timers.Pending(), 1u) << "the delay was not stopped";
    EXPECT_EQ(tree.timers.Advance(2000), 1);
    EXPECT_EQ(Check(), 1) << "after the delay the alarm shows";
}

TEST_F(AlarmTest, CombineModes)
{
    AddAlarm(0, 0, 0);
    AddAlarm(1, 1, 0);
    // Both devices need their limits before the samples below, or there would be nothing to
    // compare 50 and -50 with.
    Check();
    dev0->CheckAlarm(1, int32_t(50));
    struct Case {
        int mode;
        int answer;
    };
    // Mode 0 answers 1 as soon as one alarm is active, mode 1 only when all counted alarms are.
    // With one of two on, the answers are therefore 1 and 0.
    for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
        group->Record().SetI32(AlarmField::kCombineMode, c.mode);
        EXPECT_EQ(Check(), c.answer) << "one of two active, mode " << c.mode;
    }
    dev1->CheckAlarm(2, int32_t(-50));
    for (const Case& c : {Case{0, 1}, Case{7, 1}}) {
        group->Record().SetI32(AlarmField::kCombineMode, c.mode);
        EXPECT_EQ(Check(), c.answer) << "both active, mode " << c.mode;
    }
    // Channel 0 addresses the device as a whole: it clears the alarm on channel 1 of dev0 as well
    // as the one on channel 2 of dev1, latched conditions included.
    dev0->ResetAlarmConditin(0);
    dev1->ResetAlarmConditin(0);
    for (const Case& c : {Case{0, 0}, Case{1, 0}}) {
        group->Record().SetI32(AlarmField::kCombineMode, c.mode);
        EXPECT_EQ(Check(), c.answer) << "none active, mode " << c.mode;
    }
}

TEST_F(AlarmTest, WhatCountsAsEvaluated)
{
    CTreeData* active = AddAlarm(0, 0, 0);
    CTreeData* unchecked = AddAlarm(0, 1, 0);
    CTreeData* farDevice = AddAlarm(7, 0, 0);
    CTreeData* negative = AddAlarm(-1, 0, 0);
    unchecked->Record().SetCheck(0);
    // The link is preset to 1 so that the 0 expected later proves the evaluation cleared it.
    farDevice->Record().SetU32(AlarmField::kDeviceLink, 1);
    Check();
    dev0->CheckAlarm(1, int32_t(50));
    // Mode 1 needs every counted alarm to be on, so the answer reveals which alarms were counted:
    // one that is counted but off turns it to 0.
    group->Record().SetI32(AlarmField::kCombineMode, 1);
    EXPECT_EQ(Check(), 0) << "the unchecked alarm counts, with its conditions off";
    EXPECT_EQ(unchecked->Record().Icon(), 23);
    EXPECT_EQ(farDevice->Record().U32(AlarmField::kDeviceLink), 0u) << "a device number beyond the list";
    EXPECT_EQ(negative->Record().U32(AlarmField::kDeviceLink), 0u) << "and a negative one are passed over";
    unchecked->Record().SetCheck(kTreeChecked);
    Check();
    dev0->CheckAlarm(2, int32_t(50));
    EXPECT_EQ(Check(), 1) << "the two on real devices are all that count";

    tree.doc.deviceNodes[0]->Record().SetI32(CTreeRecord::kOpened, 1);
    EXPECT_EQ(Check(), 0) << "a device that is not open shows nothing";
    // The device is put back to the opened state first, so that the unchecked group is the only
    // reason left for the answer 0.
    tree.doc.deviceNodes[0]->Record().SetI32(CTreeRecord::kOpened, 2);
    group->Record().SetCheck(0);
    EXPECT_EQ(Check(), 0) << "nor does an unchecked group";
    EXPECT_EQ(active->Record().Icon(), 23);
}

TEST_F(AlarmTest, OneBeepPerRise)
{
    AddAlarm(0, 0, 1);
    AddAlarm(1, 0, 1);
    Check();
    EXPECT_EQ(beeps, 0);
    // Both devices change between two evaluations, so a single Check sees the two rises together.
    dev0->CheckAlarm(1, int32_t(50));
    dev1->CheckAlarm(1, int32_t(-50));
    Check();
    EXPECT_EQ(beeps, 1) << "two alarms rising together: one beep";
    for (int i = 0; i < 5; ++i)
        Check();
    EXPECT_EQ(beeps, 1) << "no beep while they stay on";
    // The reset also drops the latched Upper; without it the next 50 would raise only CUpper and
    // not the whole alarm again.
    dev0->ResetAlarmConditin(0);
    Check();
    EXPECT_EQ(beeps, 1) << "none when one goes off";
    dev0->CheckAlarm(1, int32_t(50));
    Check();
    EXPECT_EQ(beeps, 2) << "and one when it rises again";
    dev1->CheckAlarm(1, int32_t(50)); // its Upper rises too while Lower holds
    Check();
    EXPECT_EQ(beeps, 3);
}

TEST_F(AlarmTest, TheAlarmFileKeepsEveryChange)
{
    AddAlarm(0, 0, 2);
    AddAlarm(1, 0, 2);
    Check();
    EXPECT_FALSE(std::filesystem::exists(context.alarmFile)) << "nothing has changed yet";
    dev0->CheckAlarm(1, int32_t(50));
    Check();
    // The second evaluation sees no change and must add no line; the expected text has one line
    // for each change, not for each Check.
    Check();
    dev1->CheckAlarm(1, int32_t(-50));
    Check();
    dev0->CheckAlarm(1, int32_t(0));
    Check();
    dev0->ResetAlarmConditin(0); // the first alarm goes all off: the history stays
    Check();
    dev0->CheckAlarm(1, int32_t(60));
    Check();
    // Each line holds the four conditions of the alarm that changed, not a sum over the group: the
    // second line shows CUpper off although the first alarm is still on.
    EXPECT_EQ(AlarmFile(), std::string("2026/12/12-10:00:00 CUpper:ON  Upper:ON  CLower:OFF Lower:OFF\n"
                                       "2026/12/12-10:00:00 CUpper:OFF Upper:OFF CLower:ON  Lower:ON \n"
                                       "2026/12/12-10:00:00 CUpper:OFF Upper:ON  CLower:OFF Lower:OFF\n"
                                       "2026/12/12-10:00:00 CUpper:OFF Upper:OFF CLower:OFF Lower:OFF\n"
                                       "2026/12/12-10:00:00 CUpper:ON  Upper:ON  CLower:OFF Lower:OFF\n"));
}

TEST_F(AlarmTest, OutputToAnotherDeviceWhileACurrentConditionHolds)
{
    CTreeData* a = AddAlarm(0, 1, 3);
    a->Record().SetI32(AlarmField::kOutputDevice, 1);
    a->Record().SetI32(AlarmField::kOutputChannel, 0);
    a->Record().SetI32(AlarmField::kOutputLevel, 1);
    Check();
    EXPECT_TRUE(dev1->outputs.empty());
    EXPECT_EQ(a->Record().U32(AlarmField::kOutputLink), 1u);
    dev0->CheckAlarm(2, int32_t(50));
    Check();
    ASSERT_EQ(dev1->outputs.size(), 1u);
    // The fields are output channel, value, source device, source channel and the flag for CUpper
    // being off. All numbers count from 1 here, so output channel 0 arrives as 1, and the alarm on
    // device 0, channel 1 arrives as 1 and 2.
    EXPECT_EQ(dev1->outputs[0], (KitDevice::Output{1, 0.0, 1, 2, 0})) << "level 1 sends 0; CUpper on";
    dev0->CheckAlarm(2, int32_t(-50));
    Check();
    ASSERT_EQ(dev1->outputs.size(), 2u);
    EXPECT_EQ(dev1->outputs[1], (KitDevice::Output{1, 0.0, 1, 2, 1})) << "CLower alone";
    dev0->CheckAlarm(2, int32_t(0));
    Check();
    EXPECT_EQ(dev1->outputs.size(), 2u) << "latched conditions alone send nothing";

    a->Record().SetI32(AlarmField::kOutputDevice, 5);
    // 50 turns CUpper on, which would send an output if device 5 existed, so the unchanged count
    // comes from the missing device alone.
    dev0->CheckAlarm(2, int32_t(50));
    Check();
    EXPECT_EQ(dev1->outputs.size(), 2u);
    EXPECT_EQ(a->Record().U32(AlarmField::kOutputLink), 0u) << "no such output device";
}

TEST_F(AlarmTest, AnAnalysisDocumentSendsItsLimitsSwitchedOff)
{
    AddAlarm(0, 0, 0);
    context.modesOff = 1;
    Check();
    // Both flags start at 1, so reading 0 shows that the device really reported them as off.
    int upOn = 1, loOn = 1;
    double up = 0, lo = 0;
    ASSERT_EQ(dev0->GetAlarmInf(1, upOn, up, loOn, lo), 1);
    EXPECT_EQ(upOn, 0);
    EXPECT_EQ(loOn, 0);
    EXPECT_DOUBLE_EQ(up, 10.0);
    Check();
    // The comparison has to be made with the modes as sent, which are off, and not with those in
    // the record; otherwise each evaluation would send the limits again.
    EXPECT_EQ(dev0->alarmSends, 1);
}

} // namespace
