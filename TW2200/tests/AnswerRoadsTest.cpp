// Answers that must never be taken for another scan or another question,
// against the simulated instrument of either family: "no data" sent in the
// full form of a scan's answer, a line feed after an answer, an answer held
// past the PC's wait, a counter no scan can have; and how a run whose
// answers could not be used ends. Each recording is checked sample by
// sample: every unit's values from one scan, each sample at the first
// one's time plus its scan's intervals, and the loss told equal to the
// gaps in the record.

#include <gtest/gtest.h>

#include <string>

#include "TW2200/Dev2200.h"
#include "TW8400/ScanClock.h"
#include "TW8400/tests/LossRoad.h"

using namespace tw8400test;

namespace {

struct Road {
    const char* name;
    bool tw2200;
    int units;
};
// The TW2200 has one unit; the TW8400 is tried with one, two and four.
const Road kRoads[] = {{"TW8400, 1 unit", false, 1},
                       {"TW8400, 2 units", false, 2},
                       {"TW8400, 4 units", false, 4},
                       {"TW2200", true, 1}};

std::unique_ptr<LossRoad> RoadOf(const Road& r)
{
    return std::make_unique<LossRoad>(r.tw2200 ? kxsim::SimDialect::Tw2200() : kxsim::SimDialect::Tw8400(),
                                      r.tw2200 ? static_cast<CDevTW2200*>(new CDev2200()) : new CDevTW2200(),
                                      r.units);
}

// The unit a fault is aimed at: the last of several (one the reception
// reads after the others), the only one of one.
int FaultUnit(const LossRoad& road) { return road.WireUnit(road.Units()); }

// A recording of road at 100 ms with fault (aimed at one unit) from its
// fifth sample on, for a few seconds; the instrument then read out and the
// run stopped. The samples recorded.
std::vector<RecordedSample> RecordWith(LossRoad& road, const kxsim::SimFault& fault, int moreSamples = 25)
{
    road.Open();
    road.Record(100);
    road.WaitSamples(5);
    road.sim.InjectFault(fault.OnUnit(FaultUnit(road)));
    road.WaitSamples(road.device->GetSampleCount() + moreSamples);
    road.CatchUp();
    road.Stop();
    return road.Rows();
}

// Some instruments answer "no data" with the whole answer of a scan (the
// no-data bit, a zero counter) and never with the short one: such an answer
// says nothing new, is no flagged scan and moves no count on.
TEST(AnswerRoads, NoDataInTheFullFormIsNothingNew)
{
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.name);
        auto road = RoadOf(r);
        road->Open();
        road->sim.InjectFault(kxsim::SimFault{kxsim::SimFaultKind::FullNoData, 0, "RRB", 1 << 30}.OnUnit(
            FaultUnit(*road)));
        road->Record(100);
        road->WaitSamples(30);
        road->CatchUp();
        road->Stop();
        const auto rows = road->Rows();
        ASSERT_GE(rows.size(), 30u);
        LossRoad::ExpectOneScanAtItsTime(rows, road->Step());
        const CDevice::ScanLosses losses = road->Losses();
        EXPECT_EQ(losses.Lost(), 0);
        EXPECT_EQ(losses.flagged, 0);
        EXPECT_EQ(LossRoad::ValueGaps(rows), 0);
        EXPECT_EQ(road->Notices().code, std::optional<int>(0));
    }
}

// A line feed after each answer of one unit (a "no data" one too) is no
// part of the next answer: every scan is recorded at its time.
TEST(AnswerRoads, ALineFeedAfterAnAnswerIsNoPartOfTheNext)
{
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.name);
        auto road = RoadOf(r);
        const auto rows = RecordWith(*road, {kxsim::SimFaultKind::StrayLineFeed, 0, "RRB", 1 << 30});
        ASSERT_GE(rows.size(), 30u);
        LossRoad::ExpectOneScanAtItsTime(rows, road->Step());
        EXPECT_EQ(road->Losses().Lost(), 0);
        EXPECT_EQ(road->Losses().flagged, 0);
        EXPECT_EQ(LossRoad::ValueGaps(rows), 0);
        EXPECT_EQ(road->Notices().code, std::optional<int>(0));
    }
}

// One answer of one unit held past the PC's wait (3.5 s; the wait is 3 s)
// is taken for its own question: the question is not put twice while the
// answer is on its way, no answer goes to another unit's question, and
// nothing is lost. Held for 2 s, within the wait, nothing happens at all.
TEST(AnswerRoads, AnAnswerHeldPastTheWaitIsTakenForItsOwnQuestion)
{
    for (const int heldMs : {3500, 2000})
        for (const Road& r : kRoads) {
            SCOPED_TRACE(std::string(r.name) + ", held " + std::to_string(heldMs) + " ms");
            auto road = RoadOf(r);
            const auto rows = RecordWith(*road, {kxsim::SimFaultKind::HeldAnswer, heldMs, "RRB"});
            ASSERT_GE(rows.size(), 30u);
            LossRoad::ExpectOneScanAtItsTime(rows, road->Step());
            EXPECT_EQ(road->Losses().Lost(), 0);
            EXPECT_EQ(LossRoad::ValueGaps(rows), 0);
            EXPECT_EQ(road->Notices().code, std::optional<int>(0));
        }
}

// The same over a serial line, whose transport makes up "no data" for an
// instrument that has not answered within 0.4 s: neither the same read nor
// another unit's is put while the held answer may still come, so no two
// answers follow each other where one was asked for.
TEST(AnswerRoads, AnAnswerHeldPastTheWaitOnASerialLineIsTakenForItsOwnQuestion)
{
    for (const int units : {2, 4}) {
        SCOPED_TRACE(std::to_string(units) + " units");
        LossRoad road(kxsim::SimDialect::Tw8400(), new CDevTW2200(), units, Front::Pty);
        const auto rows = RecordWith(road, {kxsim::SimFaultKind::HeldAnswer, 3500, "RRB"}, 40);
        ASSERT_GE(rows.size(), 40u);
        LossRoad::ExpectOneScanAtItsTime(rows, road.Step());
        EXPECT_EQ(road.Losses().Lost(), 0);
        EXPECT_EQ(LossRoad::ValueGaps(rows), 0);
        EXPECT_EQ(road.Notices().code, std::optional<int>(0));
    }
}

// A stop while a data answer is on its way (held about a second): what the
// stop still asks of the instrument is never put while that answer may
// come, so no two questions wait for answers at once. The answer belongs to
// the run that ended, whether it came while the stop still read or only as
// the next run was being prepared: the next run, whose instrument counts
// anew, has each of its samples at its scan's time of that run.
TEST(AnswerRoads, AnAnswerThatCameAsARunStoppedIsNoScanOfTheNext)
{
    for (const Road& r : kRoads)
        for (const int64_t heldMs : {800, 1300}) {
            SCOPED_TRACE(std::string(r.name) + ", answer held " + std::to_string(heldMs) + " ms");
            auto road = RoadOf(r);
            road->Open();
            road->Record(100);
            road->WaitSamples(20);
            road->sim.InjectFault(
                kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, heldMs, "RRB"}.OnUnit(FaultUnit(*road)));
            ASSERT_TRUE(WaitUntil([&] { return road->sim.PendingFaults() == 0; }));
            road->Stop();
            ASSERT_TRUE(road->Notices().code.has_value()) << "the first run did not end";
            EXPECT_LE(road->device->GetDriver()->GetUnansweredCount(), 1u)
                << "questions put while one waits for its answer";
            const int64_t before = CScanClock::Now(road->Model());
            road->Record(100);
            road->WaitSamples(15);
            road->CatchUp();
            road->Stop();
            const auto rows = road->Rows();
            ASSERT_GE(rows.size(), 15u);
            LossRoad::ExpectOneScanAtItsTime(rows, road->Step());
            EXPECT_EQ(LossRoad::ValueGaps(rows), road->Losses().Lost());
            EXPECT_EQ(road->Losses().Lost(), 0);
            EXPECT_LT(rows.front().values[0], 10)
                << "the second run's first sample is scan " << rows.front().values[0];
            // Its first sample lies at its scan's time of this run, not before it.
            EXPECT_GE(rows.front().ticks, before);
            EXPECT_LT(rows.front().ticks - before, 60 * road->Model().ticksPerSecond);
        }
}

// A counter no scan can have had (bytes of something else read as one:
// here the instrument's count jumps far ahead for one answer) is refused:
// the scan of that answer counts as lost to an answer that could not be
// used, and the run goes on at its times, with no loss told for the jump.
TEST(AnswerRoads, ACounterNoScanCanHaveIsRefused)
{
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.name);
        auto road = RoadOf(r);
        road->Open();
        road->Record(100, true);
        road->sim.Clock().Advance(3 * road->sim.ScanIntervalUs());
        road->WaitSamples(4);
        // Scan 4 of the last unit comes with a counter some 19 days ahead.
        const uint32_t jump = 0x0A000000u;
        road->sim.SetCounterOrigin(jump);
        road->sim.Clock().Advance(road->sim.ScanIntervalUs());
        ASSERT_TRUE(WaitUntil([&] { return road->sim.ScansHeld(FaultUnit(*road)) == 0; }));
        road->sim.SetCounterOrigin(0);
        road->sim.Clock().Advance(3 * road->sim.ScanIntervalUs());
        road->CatchUp();
        road->WaitSamples(7);
        road->Stop();
        const auto rows = road->Rows();
        ASSERT_EQ(rows.size(), 7u);
        LossRoad::ExpectOneScanAtItsTime(rows, road->Step());
        EXPECT_EQ(rows[4].values[0], 5);
        const CDevice::ScanLosses losses = road->Losses();
        EXPECT_EQ(losses.Lost(), 1);
        EXPECT_EQ(losses.unusable, 1);
        EXPECT_EQ(LossRoad::ValueGaps(rows), 1);
    }
}

// Answers of the other form all along, with several units too: the notice
// names them, and the run ends with the error that names them (not with a
// silence its stop made up); every scan from the go counts as theirs.
TEST(AnswerRoads, ARunOfAnswersOfTheOtherFormEndsNamingThem)
{
    for (const int units : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(units) + " units");
        LossRoad road(kxsim::SimDialect::Tw8400(), new CDevTW2200(), units);
        road.ini.Write("TW8400", "RRB_ANSWER_TYPE", "0");
        road.sim.SetSampleAnswerType(1);
        road.Open();
        road.Record(100, false, false);
        const auto told = WaitForNotice(road.owner, LossRoad::kMsg, int32_t(CDevTW2200::kNoticeStatusText), 8000);
        ASSERT_TRUE(told.has_value()) << "the window was not told";
        EXPECT_EQ((told->lParam >> 16) & 0xFFFF, CDevTW2200::kErrAnswersOtherForm);
        // The stop comes as the last unit's answer is awaited: each answer
        // of the other form takes its while, and the pass's first question
        // was put long before.
        auto lastUnitReads = [&] {
            int n = 0;
            for (const std::string& line : road.sim.Received())
                n += line == road.ReadOf(units) ? 1 : 0;
            return n;
        };
        const int before = lastUnitReads();
        ASSERT_TRUE(WaitUntil([&] { return lastUnitReads() > before; }));
        road.Stop();
        EXPECT_EQ(road.Notices().code, std::optional<int>(CDevTW2200::kErrAnswersOtherForm));
        const CDevice::ScanLosses losses = road.Losses();
        EXPECT_EQ(losses.silent, 0);
        EXPECT_EQ(losses.unusable, losses.Lost());
        EXPECT_GT(losses.unusable, 0);
    }
}

// Answers cut short for a while, then whole again: the run goes on and
// ends saying that some answers were too short and what they cost, which
// is the gap in the record.
TEST(AnswerRoads, SomeAnswersTooShortAreToldWithWhatTheyCost)
{
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.name);
        auto road = RoadOf(r);
        const auto rows = RecordWith(*road, {kxsim::SimFaultKind::ShortAnswer, -1, "RRB", 8});
        ASSERT_GE(rows.size(), 30u);
        LossRoad::ExpectOneScanAtItsTime(rows, road->Step());
        const CDevice::ScanLosses losses = road->Losses();
        EXPECT_GT(losses.unusable, 0);
        EXPECT_EQ(losses.unusable, losses.Lost());
        EXPECT_EQ(LossRoad::ValueGaps(rows), losses.Lost());
        EXPECT_EQ(road->Notices().code, std::optional<int>(CDevTW2200::kErrAnswersTooShort));
        EXPECT_EQ(road->ErrorText(CDevTW2200::kErrAnswersTooShort),
                  "Some of the instrument's data answers were too short; the recording went on with the others. " +
                      std::to_string(losses.unusable) + " scans lost to answers that could not be used.");
    }
}

} // namespace
