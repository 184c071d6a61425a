// Every fault the simulated instrument can show, one at a time, during a
// PC recording of either family at its two shortest intervals (TW8400:
// 10 ms and 100 ms with three units, the fault on the middle one where it
// is a unit's; TW2200: 100 ms and 200 ms with its one unit). Whatever the
// fault, every sample holds one scan of every unit at its scan's time, and
// what the run tells it did not record, by cause, is the gaps in the
// record. The instrument is read out before the stop, so that nothing
// remains in it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TW2200/Dev2200.h"
#include "TW8400/tests/LossRoad.h"

using namespace tw8400test;

namespace {

using Fault = kxsim::SimFault;
using Kind = kxsim::SimFaultKind;

// The unit a fault is aimed at: the middle one of the TW8400's three, the
// TW2200's one.
int FaultUnit(const LossRoad& road) { return road.WireUnit(road.Units() == 1 ? 1 : 2); }

// Waits until the fault unit has answered "nothing new" after reading all
// it held (an instrument whose count stands meanwhile).
void UnitSaysNothingNew(LossRoad& road)
{
    road.sim.Clock().SetWallTime(false);
    const int unit = FaultUnit(road);
    const std::string read = "RRB " + std::to_string(unit);
    auto reads = [&] {
        int n = 0;
        for (const std::string& line : road.sim.Received())
            n += line == read ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return road.sim.ScansHeld(unit) == 0; }, 60000));
    const int before = reads();
    ASSERT_TRUE(WaitUntil([&] { return reads() >= before + 2; }, 60000));
    road.sim.Clock().SetWallTime(true);
}

// What a run with a fault told and recorded.
struct Outcome {
    std::vector<RecordedSample> rows;
    CDevice::ScanLosses losses;
    std::optional<int> code;
    std::string text; // the text of the error the run ended with
};

struct Mode {
    const char* name;
    // Spoils what the instrument does from now on, and waits until the
    // fault has had its effect (restoring what it changed, where it lasts).
    std::function<void(LossRoad&)> apply;
    // The causes this fault may cost scans to, beyond the gaps' own check.
    std::function<void(const LossRoad&, const Outcome&)> expect;
    // A way of answering the instrument has from the start, if any.
    std::function<void(LossRoad&)> before = nullptr;
};

void NothingLost(const LossRoad&, const Outcome& o)
{
    EXPECT_EQ(o.losses.Lost(), 0);
    EXPECT_EQ(o.losses.flagged, 0);
    EXPECT_EQ(o.code, std::optional<int>(0));
}

void UntilUsedUp(LossRoad& road)
{
    ASSERT_TRUE(WaitUntil([&] { return road.sim.PendingFaults() == 0; }, 60000));
}

// Three scans flagged invalid by the fault unit, from the next one it takes.
void FlagThree(LossRoad& road, bool withCounter)
{
    UnitSaysNothingNew(road);
    const int64_t first = road.sim.ScansTaken() + 1;
    road.sim.FlagScansInvalid(first, 3, withCounter, FaultUnit(road));
    ASSERT_TRUE(WaitUntil([&] { return road.sim.ScansTaken() > first + 5; }, 60000));
}

void ThreeFlagged(const LossRoad&, const Outcome& o)
{
    EXPECT_EQ(o.losses.flagged, 3);
    EXPECT_EQ(o.losses.Lost(), 0);
    EXPECT_EQ(o.code, std::optional<int>(CDevTW2200::kErrScansNotRecorded));
}

// Answers that could not be used: what they cost is theirs, and the run
// names them (some of them: it went on).
std::function<void(const LossRoad&, const Outcome&)> UnusableOnes(int error, const char* head)
{
    return [error, head](const LossRoad&, const Outcome& o) {
        EXPECT_EQ(o.losses.unusable, o.losses.Lost());
        EXPECT_EQ(o.losses.flagged, 0);
        if (o.losses.unusable == 0)
            return; // only answers with nothing new were spoiled
        EXPECT_EQ(o.code, std::optional<int>(error));
        EXPECT_EQ(o.text.rfind(head, 0), 0u) << o.text;
    };
}

const Mode kModes[] = {
    {"ShortNoData",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::InvalidData, 0, "RRB", 20}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
     },
     NothingLost},
    // The way the instrument answers from the start: a unit that switched
    // from the short "no data" to the full one mid-run would make its whole
    // answers those of flagged scans.
    {"FullNoData", [](LossRoad& road) { road.WaitSamples(road.device->GetSampleCount() + 20); }, NothingLost,
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::FullNoData, 0, "RRB", 1 << 30}.OnUnit(FaultUnit(road)));
     }},
    {"FlaggedWithCounter", [](LossRoad& road) { FlagThree(road, true); }, ThreeFlagged},
    {"FlaggedWithoutCounter", [](LossRoad& road) { FlagThree(road, false); }, ThreeFlagged},
    {"BytesAfterTheAnswer",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::StrayLineFeed, 0, "RRB", 60}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
     },
     NothingLost},
    {"AnswerHeldPastTheWait",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::HeldAnswer, 3500, "RRB"}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
         ASSERT_TRUE(WaitUntil([&] { return road.device->IsNotAnswering(); }, 60000));
         ASSERT_TRUE(WaitUntil([&] { return !road.device->IsNotAnswering(); }, 60000));
     },
     NothingLost},
    {"Silence",
     [](LossRoad& road) {
         road.sim.SetSilent(true);
         ASSERT_TRUE(WaitUntil([&] { return road.device->IsNotAnswering(); }, 60000));
         road.sim.SetSilent(false);
         ASSERT_TRUE(WaitUntil([&] { return !road.device->IsNotAnswering(); }, 60000));
     },
     NothingLost},
    {"AQuestionNeverHeard",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::Silence, 0, "RRB"}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
         ASSERT_TRUE(WaitUntil([&] { return road.device->IsNotAnswering(); }, 60000));
         ASSERT_TRUE(WaitUntil([&] { return !road.device->IsNotAnswering(); }, 60000));
     },
     NothingLost},
    {"ErrorAnswers",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::ErrorAnswer, 3, "RRB", 3}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
     },
     NothingLost},
    {"ConnectionDropped",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::DropConnection, 0, "RRB"}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
         road.WaitSamples(road.device->GetSampleCount() + 10);
     },
     NothingLost},
    {"Overflow",
     [](LossRoad& road) {
         // The fault unit answers slower than the instrument scans, which
         // keeps three scans for the PC.
         road.sim.SetScanBacklog(3);
         road.sim.SetAnswerDelay(road.ReadOf(road.Units() == 1 ? 1 : 2), 3000LL * road.IntervalMs());
         ASSERT_TRUE(WaitUntil([&] { return road.Losses().overflowed > 10; }, 60000));
         road.sim.SetAnswerDelay(road.ReadOf(road.Units() == 1 ? 1 : 2), 0);
         road.sim.SetScanBacklog(kxsim::SimInstrument::kScanBacklog);
     },
     [](const LossRoad&, const Outcome& o) {
         EXPECT_GT(o.losses.overflowed, 10);
         EXPECT_EQ(o.losses.overflowed, o.losses.Lost());
         EXPECT_EQ(o.code, std::optional<int>(CDevTW2200::kErrOverrun));
     }},
    {"CountRestarted",
     [](LossRoad& road) {
         road.takenAtRestart = road.sim.RestartCounting();
         road.WaitSamples(road.device->GetSampleCount() + 20);
     },
     [](const LossRoad& road, const Outcome& o) {
         // What the instrument held of the count that ended, and the PC had
         // not recorded, is gone (with it the scans the PC had read of some
         // units ahead of the others): that is the loss, within what
         // placing the new count on the old one's grid of intervals takes
         // (its first scan lies up to an interval off that grid, and the
         // PC's reads tell where to within their pace).
         EXPECT_EQ(o.losses.overflowed, o.losses.Lost());
         EXPECT_EQ(o.losses.flagged, 0);
         size_t restart = 1;
         while (restart < o.rows.size() && o.rows[restart].values[0] >= o.rows[restart - 1].values[0])
             ++restart;
         ASSERT_LT(restart, o.rows.size()) << "no sample of the new count";
         EXPECT_EQ(o.rows[restart].values[0], 0) << "the new count is recorded from its scan "
                                                 << o.rows[restart].values[0];
         const int64_t gone =
             road.takenAtRestart - 1 - o.rows[restart - 1].values[0] + o.rows[restart].values[0];
         EXPECT_NEAR(o.losses.Lost(), gone, 2);
     }},
    {"CutAnswers",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::ShortAnswer, -1, "RRB", 10}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
     },
     UnusableOnes(CDevTW2200::kErrAnswersTooShort, "Some of the instrument's data answers were too short")},
    {"TheOtherForm",
     [](LossRoad& road) {
         road.sim.InjectFault(Fault{Kind::OtherForm, 0, "RRB", 5}.OnUnit(FaultUnit(road)));
         UntilUsedUp(road);
     },
     UnusableOnes(CDevTW2200::kErrAnswersOtherForm, "Some of the instrument's data answers were of the other form")},
};

struct Case {
    const Mode* mode;
    bool tw2200;
    int intervalMs;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Mode& mode : kModes) {
        for (const int ms : {10, 100})
            cases.push_back({&mode, false, ms});
        // The TW2200 counts tenths of a second: its two shortest intervals.
        for (const int ms : {100, 200})
            cases.push_back({&mode, true, ms});
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.mode->name) + (info.param.tw2200 ? "_TW2200_" : "_TW8400_") +
           std::to_string(info.param.intervalMs) + "ms";
}

class EveryFault : public ::testing::TestWithParam<Case> {};

TEST_P(EveryFault, EverySampleAtItsTimeAndEveryLossCounted)
{
    const Case& c = GetParam();
    LossRoad road(c.tw2200 ? kxsim::SimDialect::Tw2200() : kxsim::SimDialect::Tw8400(),
                  c.tw2200 ? static_cast<CDevTW2200*>(new CDev2200()) : new CDevTW2200(), c.tw2200 ? 1 : 3);
    if (c.mode->before)
        c.mode->before(road);
    road.Open();
    road.Record(c.intervalMs);
    road.WaitSamples(5);
    ASSERT_NO_FATAL_FAILURE(c.mode->apply(road));
    road.WaitSamples(road.device->GetSampleCount() + 15);
    road.CatchUp();
    road.Stop();

    Outcome o;
    o.code = road.Notices().code;
    o.rows = road.Rows();
    o.losses = road.Losses();
    if (o.code && *o.code != 0)
        o.text = road.ErrorText(*o.code);
    ASSERT_GE(o.rows.size(), 20u);
    // A restarted count lies where the PC's clock says it began: each count's
    // samples at their scans' times, on one grid of intervals.
    size_t restart = o.rows.size();
    for (size_t i = 1; i < o.rows.size() && restart == o.rows.size(); ++i)
        if (o.rows[i].values[0] < o.rows[i - 1].values[0])
            restart = i;
    LossRoad::ExpectOneScanAtItsTime(o.rows, road.Step(), 0, restart);
    LossRoad::ExpectOneScanAtItsTime(o.rows, road.Step(), restart);
    int64_t valueGaps = 0;
    for (size_t i = 1; i < o.rows.size(); ++i)
        if (i != restart)
            valueGaps += o.rows[i].values[0] - o.rows[i - 1].values[0] - 1;
    EXPECT_EQ(road.TimeGaps(o.rows), o.losses.Lost() + o.losses.flagged) << "the loss told is the gaps in time";
    if (restart == o.rows.size())
        EXPECT_EQ(valueGaps, o.losses.Lost() + o.losses.flagged) << "the loss told is the scans missing";
    else
        EXPECT_EQ((o.rows[restart].ticks - o.rows[restart - 1].ticks) % road.Step(), 0) << "off the grid";
    c.mode->expect(road, o);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryFault, ::testing::ValuesIn(Cases()), CaseName);

} // namespace
