// What a recording of either family did not record, and why, against the
// simulated instrument: scans the instrument flagged invalid without their
// counter, silences (on an instrument that drops what it holds when a
// connection is made anew), answers cut short, a stop during a silence or
// while the reception is behind, and (this family) a count the instrument
// restarted inside a loss or while the PC held scans of the old count.
// Each loss is counted by its cause; the counts equal the gaps in the
// record, and what lies after its last sample when the run ends is counted
// too (reckoned by the PC's clock, to within a scan).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "TW2200/Dev2200.h"
#include "TW8400/tests/LossRoad.h"

using namespace tw8400test;

namespace {

struct Family {
    const char* name;
    bool tw2200;
};
const Family kFamilies[] = {{"TW8400", false}, {"TW2200", true}};

std::unique_ptr<LossRoad> RoadOf(bool tw2200)
{
    return std::make_unique<LossRoad>(tw2200 ? kxsim::SimDialect::Tw2200() : kxsim::SimDialect::Tw8400(),
                                      tw2200 ? new CDev2200() : new CDevTW2200());
}

// The scans after the last sample's up to the stop (the stop's count of
// scans taken).
int64_t After(const std::vector<RecordedSample>& rows, int64_t takenAtStop)
{
    return takenAtStop - (rows.empty() ? 0 : rows.back().values[0] + 1);
}

// A scan the instrument flags invalid need not carry its counter: where
// its whole answer is told from the shorter "nothing new", it counts as
// flagged, not lost, and the run ends saying so without the overflow's
// error. Where the two answers are the same bytes (the TW8400's 26-byte
// form) nothing tells them apart: the gap counts as lost, as before.
TEST(ReceptionLoss, AScanFlaggedWithoutItsCounterCountsAsFlagged)
{
    struct Case {
        const char* what;
        bool tw2200;
        bool shortForm;
        int64_t flagged;
    } cases[] = {
        {"TW8400, 28-byte answers", false, false, 3},
        {"TW2200", true, false, 3},
        {"TW8400, 26-byte answers", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto road = RoadOf(c.tw2200);
        if (c.shortForm) {
            road->ini.Write("TW8400", "RRB_ANSWER_TYPE", "1");
            road->sim.SetSampleAnswerType(1);
        }
        road->Open();
        road->Record(100, true);
        road->sim.Clock().Advance(2 * road->sim.ScanIntervalUs());
        road->WaitSamples(3);
        road->sim.FlagScansInvalid(3, 3, false); // scans 3, 4 and 5
        road->sim.Clock().Advance(6 * road->sim.ScanIntervalUs());
        road->WaitSamples(6);
        road->Stop();
        const CDevice::ScanLosses losses = road->Losses();
        EXPECT_EQ(losses.flagged, c.flagged);
        EXPECT_EQ(losses.Lost(), 3 - c.flagged);
        const auto rows = road->Rows();
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[3].values[0], 6);
        EXPECT_EQ(LossRoad::ValueGaps(rows), losses.flagged + losses.Lost());
        if (c.flagged > 0) {
            EXPECT_EQ(road->Notices().code, std::optional<int>(CDevTW2200::kErrScansNotRecorded));
            EXPECT_EQ(road->ErrorText(CDevTW2200::kErrScansNotRecorded),
                      "Not every scan was recorded. 3 scans flagged invalid by the instrument.");
        }
    }
}

// An instrument that does not answer is asked again on the same
// connection: a silence shorter than the wait for a new connection loses
// nothing, even from an instrument that drops what it holds when one is
// made. One long enough for a new connection loses what the instrument
// dropped then: counted and told as the silence's, not as an overflow.
TEST(ReceptionLoss, SilencesLoseNothingUntilANewConnectionAndWhatTheyLoseIsTheirs)
{
    struct Case {
        int silentMs;
        bool loses;
    } cases[] = {{1000, false}, {2500, true}};
    for (const Family& f : kFamilies)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ", silent for " + std::to_string(c.silentMs) + " ms");
            auto road = RoadOf(f.tw2200);
            // A new connection once the instrument has not answered for 2 s.
            road->ini.Write("NETWORK", "RECV_TIMEOUT", "6000");
            road->sim.SetDropScansOnConnect(true);
            road->Open();
            road->Record(100);
            road->WaitSamples(5);
            road->sim.SetSilent(true);
            road->Sleep(c.silentMs);
            road->sim.SetSilent(false);
            ASSERT_TRUE(WaitUntil([&] { return !road->device->IsNotAnswering(); }, 10000));
            road->WaitSamples(road->device->GetSampleCount() + 5);
            road->Stop();
            const LossRoad::Ending ending = road->Notices();
            const CDevice::ScanLosses losses = road->Losses();
            const auto rows = road->Rows();
            EXPECT_EQ(LossRoad::ValueGaps(rows), losses.Lost());
            EXPECT_EQ(road->TimeGaps(rows), losses.Lost());
            EXPECT_EQ(losses.overflowed, 0) << "a silence is no overflow";
            if (!c.loses) {
                EXPECT_EQ(losses.Lost(), 0);
                EXPECT_EQ(ending.code, std::optional<int>(0));
                continue;
            }
            EXPECT_GT(losses.silent, 20);
            EXPECT_EQ(losses.silent, losses.Lost());
            EXPECT_GE(losses.silentMs, 2500);
            EXPECT_EQ(ending.code, std::optional<int>(CDevTW2200::kErrScansNotRecorded));
            const std::string text = road->ErrorText(CDevTW2200::kErrScansNotRecorded);
            EXPECT_EQ(text.rfind("Not every scan was recorded. The instrument did not answer for ", 0), 0u) << text;
            EXPECT_NE(text.find(" s: " + std::to_string(losses.silent) + " scans lost."), std::string::npos) << text;
        }
}

// Answers cut short (their last byte missing): the run says so within
// seconds, ends with the error that names the cause, and counts the scans
// after its last sample as lost to them.
TEST(ReceptionLoss, AnswersCutShortAreToldAndWhatFollowsIsCounted)
{
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        auto road = RoadOf(f.tw2200);
        road->Open();
        road->Record(100);
        road->WaitSamples(5);
        const auto cut = std::chrono::steady_clock::now();
        road->sim.InjectFault({kxsim::SimFaultKind::ShortAnswer, -1, "RRB", 1000000});
        const auto told = WaitForNotice(road->owner, LossRoad::kMsg, int32_t(CDevTW2200::kNoticeStatusText), 6000);
        ASSERT_TRUE(told.has_value()) << "the window was not told";
        EXPECT_EQ((told->lParam >> 16) & 0xFFFF, CDevTW2200::kErrAnswersTooShort);
        EXPECT_LT(std::chrono::steady_clock::now() - cut, std::chrono::seconds(4));
        road->Sleep(500);
        const int64_t taken = road->Stop();
        road->sim.ClearFaults();
        EXPECT_EQ(road->Notices().code, std::optional<int>(CDevTW2200::kErrAnswersTooShort));
        const CDevice::ScanLosses losses = road->Losses();
        const auto rows = road->Rows();
        EXPECT_EQ(LossRoad::ValueGaps(rows), 0);
        EXPECT_EQ(losses.unusable, losses.Lost());
        EXPECT_LE(std::llabs(losses.unusable - After(rows, taken)), 1)
            << losses.unusable << " counted, " << After(rows, taken) << " after the last sample";
        const std::string text = road->ErrorText(CDevTW2200::kErrAnswersTooShort);
        EXPECT_EQ(text, "The instrument's data answers are too short: no sample can be taken from them. " +
                            std::to_string(losses.unusable) + " scans lost to answers that could not be used.");
    }
}

// A stop while the instrument does not answer returns at once; the scans it
// took since the last sample count as lost to the silence.
TEST(ReceptionLoss, AStopDuringASilenceCountsWhatTheSilenceCost)
{
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        auto road = RoadOf(f.tw2200);
        road->Open();
        road->Record(100);
        road->WaitSamples(5);
        road->sim.SetSilent(true);
        road->Sleep(1500);
        const int64_t taken = road->Stop();
        road->sim.SetSilent(false);
        EXPECT_EQ(road->Notices().code, std::optional<int>(CDevTW2200::kErrScansNotRecorded));
        const CDevice::ScanLosses losses = road->Losses();
        const auto rows = road->Rows();
        EXPECT_EQ(LossRoad::ValueGaps(rows), 0);
        EXPECT_EQ(losses.silent, losses.Lost());
        EXPECT_LE(std::llabs(losses.silent - After(rows, taken)), 1)
            << losses.silent << " counted, " << After(rows, taken) << " after the last sample";
        EXPECT_GE(losses.silentMs, 1400);
    }
}

// A stop while the reception is behind reads what the instrument still
// holds before the run ends; what it cannot read in the short time the
// stop allows is counted as left unread.
TEST(ReceptionLoss, AStopWhileBehindReadsWhatIsHeldAndCountsWhatIsLeft)
{
    struct Case {
        const char* what;
        bool slowToTheEnd;
    } cases[] = {{"answers quick again at the stop", false}, {"answers slow to the end", true}};
    for (const Family& f : kFamilies)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.what);
            auto road = RoadOf(f.tw2200);
            road->Open();
            // Answers that take twice the scan interval.
            const int intervalMs = f.tw2200 ? 100 : 10;
            road->Record(intervalMs);
            road->WaitSamples(3);
            road->sim.SetAnswerDelay("RRB", 2000 * intervalMs);
            road->Sleep(1500);
            if (!c.slowToTheEnd)
                road->sim.SetAnswerDelay("RRB", 0);
            const int64_t taken = road->Stop();
            const int64_t takenAfter = road->sim.ScansTaken();
            road->sim.SetAnswerDelay("RRB", 0);
            const CDevice::ScanLosses losses = road->Losses();
            const auto rows = road->Rows();
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(LossRoad::ValueGaps(rows), 0);
            EXPECT_EQ(losses.unread, losses.Lost());
            // Every scan up to the stop is recorded or counted (the stop's
            // reads may take in some it took meanwhile).
            const int64_t accounted = int64_t(rows.size()) + losses.unread;
            EXPECT_GE(accounted + 1, taken - rows.front().values[0])
                << rows.size() << " recorded, " << losses.unread << " left unread, scans up to the stop from "
                << rows.front().values[0] << " to " << taken - 1;
            EXPECT_LE(accounted, takenAfter - rows.front().values[0] + 1);
            if (c.slowToTheEnd) {
                EXPECT_GT(losses.unread, 0);
                EXPECT_EQ(road->Notices().code, std::optional<int>(CDevTW2200::kErrScansNotRecorded));
            }
        }
}

// The instrument restarts its count inside a loss: the new count's scans
// are placed by the time that passed (the PC's clock between the last
// sample and the new count, to whole intervals), and the intervals left
// empty count as lost to that loss. Without a loss the new count goes on
// an interval after the last sample.
TEST(ReceptionLoss, ARestartedCountIsPlacedByTheTimeThatPassed)
{
    enum class Loss { None, Silence, Overflow };
    struct Case {
        const char* what;
        Loss loss;
    } cases[] = {{"no loss", Loss::None}, {"a silence", Loss::Silence}, {"an overflow", Loss::Overflow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto road = RoadOf(true);
        road->Open();
        road->Record(100);
        const int64_t oldOrigin = road->sim.ScanTimeUs(0);
        road->WaitSamples(5);
        if (c.loss == Loss::Silence) {
            road->sim.SetSilent(true);
            road->Sleep(1000);
        } else if (c.loss == Loss::Overflow) {
            road->sim.SetScanBacklog(5);
            road->sim.SetAnswerDelay("RRB", 1200000);
            road->Sleep(1500);
        }
        if (c.loss == Loss::None) {
            // Past the middle of an interval, every scan taken read (a
            // restart drops what the instrument holds).
            const int64_t interval = road->sim.ScanIntervalUs();
            ASSERT_TRUE(WaitUntil([&] {
                const int64_t phase = (road->sim.Clock().NowUs() - oldOrigin) % interval;
                return phase > interval / 2 && phase < 9 * interval / 10 && road->sim.ScansHeld(0) == 0;
            }));
        } else {
            road->SleepToPhase(oldOrigin, 0.6);
        }
        const int64_t restartUs = road->sim.Clock().NowUs();
        road->sim.RestartCounting();
        if (c.loss == Loss::Silence) {
            road->Sleep(2000);
            road->sim.SetSilent(false);
        }
        road->sim.SetAnswerDelay("RRB", 0);
        const int64_t before = road->device->GetSampleCount();
        road->WaitSamples(before + 10);
        road->Stop();
        const CDevice::ScanLosses losses = road->Losses();
        const auto rows = road->Rows();
        size_t restart = 0;
        for (size_t i = 1; i < rows.size() && restart == 0; ++i)
            if (rows[i].values[0] < rows[i - 1].values[0])
                restart = i;
        ASSERT_GT(restart, 0u) << "the new count was not recorded";
        // Each sample at its scan's time, the PC's and the instrument's
        // clocks a constant apart: within less than an interval. The new
        // count lies 0.6 of an interval off the old one's grid and goes onto
        // it by the PC's reads, which tell the instrument's times only to
        // within the pace of the reads.
        const int64_t interval = road->sim.ScanIntervalUs();
        auto offsetUs = [&](size_t i) {
            const int64_t origin = i < restart ? oldOrigin : restartUs;
            return rows[i].ticks * 100000 - (origin + rows[i].values[0] * interval);
        };
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_LE(std::llabs(offsetUs(i) - offsetUs(0)), 3 * interval / 4) << "sample " << i;
        EXPECT_EQ(road->TimeGaps(rows), losses.Lost());
        switch (c.loss) {
        case Loss::None: EXPECT_EQ(losses.Lost(), 0); break;
        case Loss::Silence:
            EXPECT_GE(losses.silent, 8);
            EXPECT_EQ(losses.silent, losses.Lost());
            break;
        case Loss::Overflow:
            EXPECT_GT(losses.overflowed, 0);
            EXPECT_EQ(losses.overflowed, losses.Lost());
            break;
        }
    }
}

// The instrument restarts its count while the PC still holds scans of the
// old count from some units, read before the restart was seen: at the
// start of a run the PC reads what each unit holds, one unit after the
// other, so the later ones are read further, and their scans wait in the
// PC until the others catch up. Those scans belong to the count that
// ended: the new count is recorded from its first scan, at its scans'
// times, and the loss told is the gaps in time. The same for an answer of
// the old count that came after its wait and was kept for its unit's next
// read.
TEST(ReceptionLoss, ScansReadBeforeARestartWasSeenAreNoneOfTheNewCount)
{
    struct Case {
        const char* what;
        std::function<void(LossRoad&)> restart;
    } cases[] = {
        {"read ahead at the start",
         [](LossRoad& road) {
             // The second unit's first answer comes late (within the wait):
             // the second and third units are read 0.3 s further than the
             // first, which then answers slowly: their scans read ahead
             // wait in the PC for a second or more.
             road.sim.InjectFault(
                 kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, 300, "RRB"}.OnUnit(road.WireUnit(2)));
             road.Record(10);
             ASSERT_TRUE(WaitUntil([&] { return road.sim.PendingFaults() == 0; }));
             road.sim.SetAnswerDelay(road.ReadOf(1), 50000);
             road.WaitSamples(5);
             road.sim.RestartCounting();
             road.sim.SetAnswerDelay(road.ReadOf(1), 0);
         }},
        {"an answer kept after its wait",
         [](LossRoad& road) {
             road.Record(100);
             road.WaitSamples(5);
             // The instrument's clock stands until every unit has said
             // "nothing new"; the PC is held in a read of the third unit
             // while one more scan is taken. The PC's next pass then finds
             // the first unit saying "nothing new" once more, and the
             // second's answer, that scan, held past the wait: the pass
             // after it asks the first unit again, so the held answer is
             // kept for the second unit's next read, and the count restarts
             // before the first unit's answer.
             road.sim.Clock().SetWallTime(false);
             auto reads = [&](int unit) {
                 const std::string read = road.ReadOf(unit);
                 int n = 0;
                 for (const std::string& line : road.sim.Received())
                     n += line == read ? 1 : 0;
                 return n;
             };
             for (int u = 1; u <= 3; ++u)
                 ASSERT_TRUE(WaitUntil([&] { return road.sim.ScansHeld(road.WireUnit(u)) == 0; }));
             const int third = reads(3);
             ASSERT_TRUE(WaitUntil([&] { return reads(3) >= third + 2; }));
             road.sim.SetAnswerDelay(road.ReadOf(3), 200000);
             const int held = reads(3);
             ASSERT_TRUE(WaitUntil([&] { return reads(3) > held; }));
             road.sim.Clock().Advance(road.sim.ScanIntervalUs());
             road.sim.InjectFault(
                 kxsim::SimFault{kxsim::SimFaultKind::InvalidData, 0, "RRB"}.OnUnit(road.WireUnit(1)));
             road.sim.InjectFault(
                 kxsim::SimFault{kxsim::SimFaultKind::HeldAnswer, 3500, "RRB"}.OnUnit(road.WireUnit(2)));
             road.sim.SetAnswerDelay(road.ReadOf(3), 0);
             ASSERT_TRUE(WaitUntil([&] { return road.sim.PendingFaults() == 0; }));
             road.sim.RestartCounting();
             road.sim.Clock().SetWallTime(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LossRoad road(kxsim::SimDialect::Tw8400(), new CDevTW2200(), 3);
        road.Open();
        ASSERT_NO_FATAL_FAILURE(c.restart(road));
        road.WaitSamples(road.device->GetSampleCount() + 40);
        road.CatchUp();
        road.Stop();
        const auto rows = road.Rows();
        const CDevice::ScanLosses losses = road.Losses();
        size_t restart = 0;
        for (size_t i = 1; i < rows.size() && restart == 0; ++i)
            if (rows[i].values[0] < rows[i - 1].values[0])
                restart = i;
        EXPECT_GT(restart, 0u) << "no sample of the new count after one of the old";
        if (restart == 0)
            continue;
        EXPECT_EQ(rows[restart].values[0], 0) << "the new count is recorded from its scan " << rows[restart].values[0];
        LossRoad::ExpectOneScanAtItsTime(rows, road.Step(), 0, restart);
        LossRoad::ExpectOneScanAtItsTime(rows, road.Step(), restart);
        EXPECT_EQ(LossRoad::ValueGaps({rows.begin() + restart, rows.end()}), 0);
        EXPECT_EQ(road.TimeGaps(rows), losses.Lost() + losses.flagged);
    }
}

} // namespace
