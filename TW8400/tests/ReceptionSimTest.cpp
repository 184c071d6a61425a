// The reception core against the simulated instrument on a virtual clock,
// under seeded random schedules of everything the instrument and its line
// can do, and under the named schedules of the roads that went wrong
// before. A failing seed prints its schedule: keep it as a named case.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "TW8400/tests/ReceptionSim.h"

using namespace receptionsim;

namespace {

void ExpectClean(const Schedule& s, const Outcome& o)
{
    std::string text;
    for (const std::string& f : o.failures)
        text += "\n  " + f;
    EXPECT_TRUE(o.ok) << s.Describe() << text;
}

// The schedules of these seeds each keep every invariant.
void ExpectSeedsClean(std::initializer_list<uint64_t> seeds)
{
    for (const uint64_t seed : seeds) {
        const Schedule s = MakeSchedule(seed);
        ExpectClean(s, RunSchedule(s));
    }
}

} // namespace

// The seeds run in slices, side by side under ctest: 4,000 schedules in all
// (KX_RECEPTION_SEED / KX_RECEPTION_SEEDS move and size every slice).
class ReceptionSimSeeds : public ::testing::TestWithParam<int> {};

TEST_P(ReceptionSimSeeds, SeededSchedulesKeepEveryInvariant)
{
    const int count = std::getenv("KX_RECEPTION_SEEDS") ? std::atoi(std::getenv("KX_RECEPTION_SEEDS")) : 500;
    const uint64_t base = std::getenv("KX_RECEPTION_SEED") ? std::strtoull(std::getenv("KX_RECEPTION_SEED"), nullptr, 10) : 1;
    const uint64_t first = base + uint64_t(GetParam()) * uint64_t(std::max(count, 0));
    int failed = 0;
    for (int i = 0; i < count && failed < 5; ++i) {
        const Schedule s = MakeSchedule(first + uint64_t(i));
        const Outcome o = RunSchedule(s);
        if (!o.ok)
            ++failed;
        ExpectClean(s, o);
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, ReceptionSimSeeds, ::testing::Range(0, 8));

TEST(ReceptionSim, ACleanScheduleLosesNothing)
{
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        const Schedule s = MakeSchedule(seed, true);
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.losses.Lost(), 0) << s.Describe();
        EXPECT_EQ(o.losses.flagged, 0) << s.Describe();
        EXPECT_GT(o.samples, 0) << s.Describe();
    }
}

// Runs that their stop count ends while samples the core had decided still
// waited to go out (a stop already asked, a pass that handed out several):
// the recording holds the stop count's samples, none after them.
TEST(ReceptionSim, ARunItsStopCountEndsHoldsThatManySamples)
{
    for (const uint64_t seed : {70u, 101u, 276u, 306u, 467u}) {
        const Schedule s = MakeSchedule(seed);
        ASSERT_GT(s.stopCount, 0) << s.Describe();
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
}

// ---- named schedules: the roads that went wrong before ----

namespace {

Schedule Base(bool tw2200, int units, int64_t intervalUs, int64_t runUs)
{
    Schedule s;
    s.tw2200 = tw2200;
    s.units = units;
    s.intervalUs = intervalUs;
    s.answerLength = tw2200 ? 26 : 28;
    s.runUs = runUs;
    s.answerUs = 300;
    s.unitExtraUs.assign(size_t(units), 0);
    return s;
}

Event At(int64_t atMs, Event::Kind kind, int unit, int64_t value, int64_t count)
{
    Event e;
    e.atUs = atMs * 1000;
    e.kind = kind;
    e.unit = unit;
    e.value = value;
    e.count = count;
    return e;
}

int CountNotices(const Outcome& o, CReceptionCore::Notice::Kind kind)
{
    int n = 0;
    for (const auto& [at, notice] : o.notices)
        n += notice.kind == kind ? 1 : 0;
    return n;
}

struct Family {
    bool tw2200;
    int units;
    int64_t intervalUs;
};
const Family kFamilies[] = {{false, 2, 10000}, {false, 1, 100000}, {true, 1, 100000}, {true, 1, 1000000}};

std::string Name(const Family& f)
{
    return std::string(f.tw2200 ? "TW2200" : "TW8400") + ", " + std::to_string(f.units) + " unit(s), " +
           std::to_string(f.intervalUs / 1000) + " ms";
}

} // namespace

// A unit flags one scan, then says "no data" whole (status bit, counter 0)
// from then on: those answers are "no data", not flagged scans with counters
// of their own; the count never runs ahead, nothing restarts, nothing is
// told lost to an overflow.
TEST(ReceptionSim, OneFlaggedScanThenWholeNoData)
{
    for (const Family& f : kFamilies) {
        Schedule s = Base(f.tw2200, f.units, f.intervalUs, 30000000);
        s.events = {At(2000, Event::Kind::Flagged, 0, 0, 1), At(3000, Event::Kind::FullNoData, 0, 0, 0)};
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.losses.overflowed, 0) << Name(f);
        EXPECT_LE(o.losses.flagged, 1) << Name(f);
        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0) << Name(f);
        EXPECT_GE(o.samples, s.runUs / s.intervalUs - 3) << Name(f);
    }
}

// The instrument counts anew while the unit that shows it answers in more
// than half an interval: the new count is placed where the instrument put
// it, and no scan is made up as lost: none is told lost but those the
// instrument still held when it counted anew (the slower the answers, the
// further the reads lag; at nine tenths, with the answers' jitter, a round
// takes longer than the interval) and those left in it at the stop.
TEST(ReceptionSim, RestartSeenThroughASlowAnswer)
{
    for (const Family& f : kFamilies) {
        for (const int64_t slowUs : {f.intervalUs / 2 + f.intervalUs / 10, f.intervalUs * 8 / 10, f.intervalUs * 9 / 10}) {
            Schedule s = Base(f.tw2200, f.units, f.intervalUs, 20000000);
            s.unitExtraUs[0] = slowUs;
            s.events = {At(6000, Event::Kind::Restart, -1, 1, 1)};
            const Outcome o = RunSchedule(s);
            ExpectClean(s, o);
            EXPECT_EQ(o.restartedLateTicks, 0) << Name(f) << ", answers " << slowUs << " us";
            EXPECT_LE(o.losses.overflowed + o.losses.unusable + o.losses.silent, o.heldAtRestarts) << Name(f) << ", answers " << slowUs << " us";
        }
    }
}

// The units say "no data" from just after their first scan until well after
// the instrument counted anew: the first scan read of the new count bears the
// counter the old one was last read at, with other values. That is the new
// count (no unit hands out a scan twice), not an answer to be thrown away
// with the old count going on through the scans after it.
TEST(ReceptionSim, CountBegunAnewAfterOnlyTheFirstScanWasRead)
{
    for (const Family& f : kFamilies) {
        Schedule s = Base(f.tw2200, f.units, f.intervalUs, 20000000);
        // Enough "no data" answers, a unit's pause apart, to last past the restart.
        const int64_t pauses = 3 * 6000000 / std::clamp<int64_t>(f.intervalUs / 2, 5000, 1000000);
        s.events = {At(f.intervalUs / 2000, Event::Kind::InvalidData, -1, 0, pauses * f.units),
                    At(3000, Event::Kind::Restart, -1, 1, 1)};
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1) << Name(f);
    }
}

// The instrument counted since before the run; the PC's worker stands still
// for seconds after its first reads, and the connection goes and comes back
// meanwhile. The count is placed when its first sample goes out, long before
// the trigger: the samples kept before the trigger lie no later than the
// reads until then allowed, not the reads until the trigger.
TEST(ReceptionSim, CountFromBeforePlacedLongBeforeTheTrigger)
{
    Schedule s = Base(false, 4, 50000, 6283000);
    s.serial = true;
    s.answerUs = 385;
    s.countFromBefore = true;
    s.triggerAt = 36;
    s.preTrigger = 2;
    auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(99143, Event::Kind::Stall, 0, 931000, 18),
                at(497183, Event::Kind::Stall, 1, 2676000, 2),
                at(904260, Event::Kind::DropOnConnect, 3, 0, 2),
                at(3501600, Event::Kind::DropConnection, -1, 0, 8),
                at(3725433, Event::Kind::ErrorAnswer, -1, 0, 17),
                at(4332593, Event::Kind::StrayLineFeed, -1, 1, 17),
                at(6183053, Event::Kind::FlaggedNoCounter, 3, 0, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
}

// The instrument counts anew while the PC is busy, its reads late by tens
// of milliseconds now and then: the new count is placed where the
// instrument put it all the same (at 10 ms the question that met it may be
// put intervals later: exact where the invariants say the reads allow it).
TEST(ReceptionSim, RestartSeenByABusyPc)
{
    for (const Family& f : kFamilies) {
        for (const double chance : {0.3, 0.8}) {
            Schedule s = Base(f.tw2200, f.units, f.intervalUs, 20000000);
            s.stallChance = chance;
            s.stallMeanUs = 20000;
            s.events = {At(6000, Event::Kind::Restart, -1, 1, 1)};
            const Outcome o = RunSchedule(s);
            ExpectClean(s, o);
            if (f.intervalUs >= 100000) {
                EXPECT_EQ(o.restartedLateTicks, 0) << Name(f) << ", stalls " << chance;
            }
        }
    }
}

// The instrument counts anew while a unit says "no data" though it holds
// scans: those answers bound the new count past what its scans read allow.
// The scans read hold: the count is placed no later than they allow, and
// the next count begun anew, seen at once, where the instrument put it.
TEST(ReceptionSim, RestartBehindNoDataThatWasNot)
{
    for (const bool serial : {false, true}) {
        Schedule s = Base(false, 1, 100000, 7500000);
        s.serial = serial;
        s.byteUs = serial ? 87 : 0;
        s.events = {At(3234, Event::Kind::InvalidData, 0, 0, 8), At(3283, Event::Kind::Restart, -1, 1, 1),
                    At(5235, Event::Kind::Restart, -1, 1, 1)};
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
}

// An answer held past the question's wait (4 s and more), a "no data" held
// among them: the held answer is taken for the question it answers, the
// next one is not glued to it, and no scan is lost.
TEST(ReceptionSim, AnswerHeldPastTheWait)
{
    for (const Family& f : kFamilies) {
        for (const int64_t heldMs : {3500, 4200, 6000}) {
            Schedule s = Base(f.tw2200, f.units, f.intervalUs, 20000000);
            s.events = {At(4000, Event::Kind::HeldAnswer, 0, heldMs * 1000, 1)};
            const Outcome o = RunSchedule(s);
            ExpectClean(s, o);
            EXPECT_EQ(o.losses.Lost() + o.losses.flagged, 0) << Name(f) << ", held " << heldMs << " ms";
        }
    }
}

// The last answer of a run held across the stop, past the wait the next run
// on the same connection gives it: it comes as the first answer of that
// run, a scan of the count before. The next run records none of it and
// makes no restart of it, whatever counter the instrument counts from.
TEST(ReceptionSim, AnswerOfTheRunBeforeHeldIntoTheNext)
{
    for (const Family& f : kFamilies)
        for (const uint32_t origin : {0u, 1138056940u})
            for (const int64_t heldMs : {4500, 6000})
                for (const int64_t lies : {0, 8}) {
                    Schedule s = Base(f.tw2200, f.units, f.intervalUs, 10000000);
                    s.counterOrigin = origin;
                    s.secondRun = true;
                    s.events = {At(9900, Event::Kind::HeldAnswer, 0, heldMs * 1000, 1)};
                    // "No data" after it although the unit holds the next
                    // run's scans: no counter falls back for a while.
                    if (lies > 0)
                        s.events.push_back(At(10500, Event::Kind::InvalidData, -1, 0, lies));
                    const Outcome o = RunSchedule(s);
                    SCOPED_TRACE(Name(f) + ", counter origin " + std::to_string(origin) + ", held " +
                                 std::to_string(heldMs) + " ms, " + std::to_string(lies) + " false \"no data\"");
                    ExpectClean(s, o);
                    if (f.units == 1) {
                        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0);
                    }
                }
}

// The same with more units: the held answer of the run before, taken for
// the first question of the next, would make every answer after it taken
// for the question before its own (the instrument answers in turn), one
// unit's values recorded as another's. The first answer waits to see
// whether another follows.
TEST(ReceptionSim, AnswerOfTheRunBeforeHeldIntoTheNextOfTwoUnits)
{
    for (const int units : {2, 4})
        for (const int64_t heldMs : {4500, 7400}) {
            Schedule s = Base(false, units, units == 2 ? 10000 : 1000000, 10000000);
            s.secondRun = true;
            s.events = {At(9900, Event::Kind::HeldAnswer, units - 1, heldMs * 1000, 1)};
            const Outcome o = RunSchedule(s);
            SCOPED_TRACE(std::to_string(units) + " units, held " + std::to_string(heldMs) + " ms");
            ExpectClean(s, o);
            EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0);
        }
}

// The same where a unit's answers take long: the answer to the next run's
// first question comes that long after the held one, which the next run
// waits out as the run before saw its answers take.
TEST(ReceptionSim, AnswerOfTheRunBeforeHeldIntoTheNextOfSlowUnits)
{
    for (const int64_t slowMs : {700, 900, 1200}) {
        Schedule s = Base(false, 2, 2000000, 16000000);
        s.serial = true;
        s.byteUs = 87;
        s.unitExtraUs[0] = slowMs * 1000;
        s.secondRun = true;
        s.events = {At(14300, Event::Kind::HeldAnswer, 1, 4400000, 1)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("the first unit's answers " + std::to_string(slowMs) + " ms slower");
        ExpectClean(s, o);
    }
}

// The run before left two questions unanswered and the answer to the
// second is held for seconds: the first comes long after the next run's
// first question, nothing after it for a while. It is no answer to that
// question (which the instrument answers only after the held one), and no
// other unit is asked while it is still to come.
TEST(ReceptionSim, TwoAnswersOfTheRunBeforeOneHeldLong)
{
    for (const int64_t secondHeldMs : {5000, 6400}) {
        Schedule s = Base(false, 2, 200000, 13900000);
        s.secondRun = true;
        s.events = {At(8800, Event::Kind::HeldAnswer, 0, 7500000, 1),
                    At(12000, Event::Kind::HeldAnswer, 0, secondHeldMs * 1000, 1)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("the second held " + std::to_string(secondHeldMs) + " ms");
        ExpectClean(s, o);
    }
}

// The answer the run before left came past every wait it had, after the
// next run had put its first question: taken for it, that run's first
// sample was a scan of the run before. The answer that follows shows it
// (here the answer to the question itself, or one cut short); where none
// follows and the run ends with that scan alone, its counter, from before
// the instrument was told to start, shows it.
TEST(ReceptionSim, AnswerOfTheRunBeforePastEveryWaitIsNoneOfTheNext)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        Schedule s = Base(false, 1, 50000, 3326000);
        s.seed = 105351;
        s.answerUs = 948;
        s.secondRun = true;
        s.events = {At(2824, Event::Kind::StrayLineFeed, 0, 0, 11), At(1310, Event::Kind::SlowUnit, 0, 98507, 2000000),
                    At(459, Event::Kind::DropOnConnect, -1, 0, 15),  At(2912, Event::Kind::Silence, -1, 1719000, 15),
                    At(2965, Event::Kind::InvalidData, -1, 0, 3),    At(2030, Event::Kind::HeldAnswer, 0, 6248000, 3),
                    At(2776, Event::Kind::InvalidData, -1, 0, 19)};
        roads.push_back({"the next answer follows it", s});
    }
    {
        Schedule s = Base(false, 1, 20000, 24542000);
        s.seed = 53593;
        s.answerLength = 26;
        s.serial = true;
        s.byteUs = 87;
        s.answerUs = 2097;
        s.secondRun = true;
        s.events = {At(2901, Event::Kind::StrayLineFeed, 0, 0, 4),    At(16454, Event::Kind::Flagged, 0, 0, 1),
                    At(19757, Event::Kind::SlowUnit, 0, 29559, 6000000), At(7017, Event::Kind::NeverHeard, -1, 0, 3),
                    At(23632, Event::Kind::NeverHeard, -1, 0, 20),     At(1499, Event::Kind::DropConnection, 0, 0, 18),
                    At(18890, Event::Kind::DropOnConnect, -1, 0, 13),  At(22027, Event::Kind::HeldAnswer, -1, 7298000, 19)};
        roads.push_back({"the next run's questions unheard", s});
    }
    {
        Schedule s = Base(true, 1, 2000000, 36322000);
        s.seed = 54627;
        s.answerUs = 783;
        s.secondRun = true;
        s.events = {At(24595, Event::Kind::CutAnswer, -1, -3, 1),   At(3032, Event::Kind::InvalidData, -1, 0, 15),
                    At(7858, Event::Kind::Silence, -1, 3579000, 15), At(3321, Event::Kind::HeldAnswer, 0, 5173000, 12),
                    At(30719, Event::Kind::DropOnConnect, 0, 0, 19), At(13127, Event::Kind::Silence, 0, 10407000, 19)};
        roads.push_back({"the next answer cut short", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
    }
}

// A count begun anew that shows first where one unit gives its last counter
// once more, with other values, and goes on from it, while the other units
// were read past that counter already (their first scans of the new count
// lay beyond their last of the old one): none of them can have handed out
// that counter again, so the count did begin anew, and is placed by its
// reads, not taken for the old one going on (some 23 s early).
TEST(ReceptionSim, ACountBegunAnewShownByOneUnitWhereTheOthersHadPassedItsCounter)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        Schedule s = Base(false, 2, 200000, 47732000);
        s.seed = 65779;
        s.answerUs = 151;
        s.stallChance = 0.018;
        s.stallMeanUs = 8000;
        s.events = {At(24659, Event::Kind::ErrorAnswer, 0, 0, 17), At(13761, Event::Kind::Silence, 1, 1741000, 1),
                    At(21875, Event::Kind::OtherForm, 1, 0, 7),   At(163, Event::Kind::NeverHeard, -1, 0, 10),
                    At(1155, Event::Kind::Stall, 0, 1854000, 15), At(23258, Event::Kind::Restart, 1, 1, 8)};
        roads.push_back({"two units, through a silence", s});
    }
    {
        Schedule s = Base(false, 3, 20000, 31038000);
        s.seed = 60700;
        s.answerUs = 597;
        s.unitExtraUs = {0, 28984, 0};
        s.counterOrigin = 2421568076u;
        s.events = {At(22795, Event::Kind::Restart, -1, 0, 5),       At(18714, Event::Kind::Restart, 2, 1, 5),
                    At(5795, Event::Kind::HeldAnswer, 1, 7788000, 20), At(7782, Event::Kind::Flagged, 0, 0, 20),
                    At(18332, Event::Kind::OtherForm, 0, 0, 15)};
        roads.push_back({"three units, a slow one", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
    }
}

// A counter that fell back, then (after a new connection, which dropped
// what the instrument held) "no data" from that unit and a counter beyond
// its last of the old count: a scan the old count would have taken seconds
// before that "no data" cannot come after it, so the count began anew.
TEST(ReceptionSim, ACountBegunAnewShownByAScanTakenAfterNoData)
{
    Schedule s = Base(false, 4, 50000, 13986000);
    s.seed = 52990;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 498;
    s.stallChance = 0.026;
    s.stallMeanUs = 53000;
    s.events = {At(6634, Event::Kind::Restart, 3, 0, 10),         At(13665, Event::Kind::DropConnection, 1, 0, 12),
                At(12099, Event::Kind::StrayLineFeed, 3, 0, 12),  At(13183, Event::Kind::DropOnConnect, 3, 0, 19),
                At(3073, Event::Kind::Silence, 1, 10316000, 7),   At(8810, Event::Kind::Overflow, 3, 13, 100000),
                At(12167, Event::Kind::HeldAnswer, 0, 4037000, 9), At(3264, Event::Kind::StrayLineFeed, 0, 1, 10)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
}

// A count placed only at the end (its counters say it began before the
// run), through a silence that cost nothing and then a lost connection that
// cut one unit's answer: the scan lost to it is told lost to the silence,
// not to an overflow, although the samples before it went out only after.
TEST(ReceptionSim, ASilenceBeforeACountPlacedLateIsToldAtItsOwnGap)
{
    Schedule s = Base(false, 3, 2000000, 28523000);
    s.seed = 101050;
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1108;
    s.unitExtraUs = {0, 2046269, 0};
    s.stallChance = 0.022;
    s.stallMeanUs = 21000;
    s.counterOrigin = 1695003305u;
    s.stopCount = 338;
    s.events = {At(12496, Event::Kind::DropConnection, -1, 0, 12), At(19153, Event::Kind::NeverHeard, 1, 0, 9),
                At(26029, Event::Kind::Overflow, 1, 42, 100000),   At(8989, Event::Kind::HeldAnswer, 1, 7072000, 12),
                At(22918, Event::Kind::Overflow, 0, 21, 1300000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
}

// On a serial line the held answer and the answer to the question put again
// come back to back: the first byte of the second is not read away. Held
// just past the wait, the answer comes before the question is put again;
// held as long as the wait and the pause before it is put again, the two
// come back to back.
TEST(ReceptionSim, SerialAnswersBackToBack)
{
    for (const Family& f : kFamilies) {
        // Each hold leaves the reads behind by its length, and at 10 ms the
        // line carries a scan of both units in some 6 ms: the reads catch up
        // only some 4 ms an interval, so the holds lie far apart and the run
        // is long enough for the reads to catch up before its stop.
        Schedule s = Base(f.tw2200, f.units, f.intervalUs, 80000000);
        s.serial = true;
        s.byteUs = 87;
        int64_t atMs = 3000;
        for (const int64_t heldMs : {2400, 2401, 2405, 2600, 2601, 2605}) {
            s.events.push_back(At(atMs, Event::Kind::HeldAnswer, 0, heldMs * 1000, 1));
            atMs += 12000;
        }
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.losses.Lost() + o.losses.flagged, 0) << Name(f) << ": " << o.losses.overflowed << " overflowed, "
                                                         << o.losses.unread << " unread";
    }
}

// The instrument counts anew while the PC's reads stand still, most units
// read only up to their first scan: they give their last counter once more,
// with other values, one after the other. Another unit showing what one
// showed is the count begun anew, not an answer that was none of its
// scans: no sample puts scans of the two counts together.
TEST(ReceptionSim, RestartSeenAsTheUnitsLastCounterAgain)
{
    Schedule s = Base(false, 4, 20000, 10000000);
    // The first unit answers in more than an interval: the others stand at
    // their first scan when the reads stand still, it at its second.
    s.answerUs = 1200;
    s.unitExtraUs[0] = 27000;
    s.events = {At(60, Event::Kind::Stall, -1, 2928000, 1), At(937, Event::Kind::Restart, -1, 1, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
}

// A PC whose reads stall now and then, heavy-tailed, with stalls of up to
// 1.8 s besides: the reception catches up after each stall instead of
// falling further behind, and scans every unit handed out whole are never
// told as lost to an overflow. Where the stalls take more of the worker's
// time than the questions of four units at 10 ms leave it (a stall chance
// at every question and read), the reads cannot catch up: what they did not
// reach is told left in the instrument, still nothing lost to an overflow.
TEST(ReceptionSim, StallingReadsCatchUp)
{
    const struct {
        double chance;
        bool canCatchUp;
    } cases[] = {{0.005, true}, {0.01, true}, {0.02, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stall chance " + std::to_string(c.chance));
        Schedule s = Base(false, 4, 10000, 60000000);
        s.stallChance = c.chance;
        s.stallMeanUs = 40000;
        for (int i = 0; i < 6; ++i)
            s.events.push_back(At(5000 + i * 9000, Event::Kind::Stall, -1, 300000 * (i + 1), 1));
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.losses.overflowed, 0);
        EXPECT_EQ(o.losses.tooSlow, 0);
        if (c.canCatchUp) {
            EXPECT_EQ(o.losses.Lost(), 0);
            EXPECT_GE(o.samples, s.runUs / s.intervalUs * 99 / 100);
        } else {
            EXPECT_EQ(o.losses.Lost(), o.losses.unread);
            EXPECT_GE(o.samples, s.runUs / s.intervalUs * 8 / 10);
        }
    }
}

// Flagged scans one after the other, no sample completing meanwhile: what
// the core keeps stays bounded (the invariants check it) and so does its
// work.
TEST(ReceptionSim, LongRunOfFlaggedScans)
{
    Schedule s = Base(false, 2, 10000, 200000000);
    s.events = {At(1000, Event::Kind::Flagged, 0, 0, 19000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_GE(o.losses.flagged, 18000);
}

// Every unit's answer takes an interval or more: no sample can be made. The
// window is told within seconds, and the end names the cause; what the
// reads were behind at the end is told left in the instrument only as far
// as it holds scans, the rest lost to its buffer overflowing.
TEST(ReceptionSim, AnswersTooSlowForTheInterval)
{
    for (const int64_t held : {int64_t(0), int64_t(500)}) {
        Schedule s = Base(false, 4, 10000, 20000000);
        s.unitExtraUs = {10000, 11000, 12000, 13000};
        if (held > 0)
            s.events = {At(0, Event::Kind::Overflow, -1, held, s.runUs + 5000000)};
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        int64_t toldAt = -1;
        for (const auto& [at, n] : o.notices)
            if (n.kind == CReceptionCore::Notice::Kind::TooSlow && toldAt < 0)
                toldAt = at;
        EXPECT_GE(toldAt, 0) << "never told";
        EXPECT_LE(toldAt, 5000000);
        EXPECT_TRUE(o.tooSlowAtEnd);
        if (held > 0) {
            EXPECT_GT(o.losses.overflowed, 0);
            EXPECT_LE(o.losses.unread, held + 1);
        } else {
            EXPECT_EQ(o.losses.overflowed, 0);
            EXPECT_GT(o.losses.unread, 0);
        }
    }
}

// The roads of the earlier reception faults, each on both families.
TEST(ReceptionSim, EarlierRoads)
{
    struct Road {
        const char* what;
        std::vector<Event> events;
        int64_t stopCount = 0;
        bool serial = false;
    };
    const Road roads[] = {
        {"whole \"no data\" from the start", {At(0, Event::Kind::FullNoData, -1, 0, 0)}},
        {"a line feed after an answer", {At(2000, Event::Kind::StrayLineFeed, 0, 0, 3)}},
        {"a line feed before an answer", {At(2000, Event::Kind::StrayLineFeed, 0, 1, 3)}},
        {"a line feed on a serial line", {At(2000, Event::Kind::StrayLineFeed, 0, 0, 3)}, 0, true},
        {"an answer held 4 s", {At(3000, Event::Kind::HeldAnswer, 0, 4000000, 1)}},
        {"an answer held across the stop", {At(19000, Event::Kind::HeldAnswer, 0, 3000000, 1)}},
        {"the stop count reached while behind", {At(1000, Event::Kind::Stall, -1, 2500000, 1)}, 100},
        {"a silence of 8 s", {At(4000, Event::Kind::Silence, -1, 8000000, 1)}},
        {"answers in the other form", {At(3000, Event::Kind::OtherForm, 0, 0, 5)}},
        {"an overflow", {At(3000, Event::Kind::Overflow, -1, 5, 3000000)}},
        {"a cut answer", {At(3000, Event::Kind::CutAnswer, 0, 0, 2)}},
        {"an error answer", {At(3000, Event::Kind::ErrorAnswer, 0, 0, 2)}},
        {"a restart on the grid", {At(5000, Event::Kind::Restart, -1, 1, 1)}},
        {"a restart off the grid seen through line feeds before the answers",
         {At(4000, Event::Kind::StrayLineFeed, -1, 1, 1000), At(5270, Event::Kind::Restart, -1, 0, 1)}},
    };
    for (const Road& r : roads)
        for (const Family& f : kFamilies) {
            Schedule s = Base(f.tw2200, f.units, f.intervalUs, 20000000);
            s.events = r.events;
            s.stopCount = r.stopCount;
            s.serial = r.serial;
            s.byteUs = r.serial ? 87 : 0;
            const Outcome o = RunSchedule(s);
            SCOPED_TRACE(std::string(r.what) + ", " + Name(f));
            ExpectClean(s, o);
        }
}

// "Answers again after" counts the silence from the first question left
// unanswered, not from the last answer before it.
TEST(ReceptionSim, SilenceToldFromTheFirstUnansweredQuestion)
{
    for (const Family& f : kFamilies) {
        Schedule s = Base(f.tw2200, f.units, f.intervalUs, 20000000);
        s.events = {At(4000, Event::Kind::Silence, -1, 6200000, 1)};
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        int told = 0;
        for (const auto& [at, n] : o.notices) {
            if (n.kind != CReceptionCore::Notice::Kind::AnswersAgain)
                continue;
            ++told;
            // The first unanswered question was put after the silence began,
            // and at most an interval (and the answers before it) after.
            EXPECT_LE(n.value * 1000, at - 4000000 + 1000) << Name(f);
            EXPECT_GE(n.value * 1000, at - 4000000 - f.intervalUs - 5000) << Name(f);
            EXPECT_GE(n.value, 6200 - f.intervalUs / 1000 - 5) << Name(f);
        }
        EXPECT_EQ(told, 1) << Name(f);
    }
}

// A stop that cannot wait (its exchanges cancelled) comes half a second
// into a silence, too soon for the silence to be told: the scans the
// instrument took since its last "no data" are still in it and told so,
// not taken as never taken.
TEST(ReceptionSim, AStopCutShortInASilenceTellsTheScansTakenSince)
{
    for (const Family& f : kFamilies) {
        Schedule s = Base(f.tw2200, f.units, f.intervalUs, 10000000);
        s.events = {At(9500, Event::Kind::Silence, -1, 5000000, 1)};
        s.cutStopAfterUs = 100000;
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.ending, CReceptionCore::Ending::Aborted) << Name(f);
        EXPECT_GE(o.losses.unread, 500000 / f.intervalUs - 1) << Name(f);
        EXPECT_EQ(o.losses.Lost(), o.losses.unread) << Name(f);
    }
}

// The PC's reads stand still for minutes while the instrument scans on: the
// reads catch up with every scan it held, none lost, also where one unit
// says it has nothing new just then (the others' scans show that it has).
TEST(ReceptionSim, ReadsThatStoodStillForMinutesCatchUp)
{
    for (const int units : {1, 2, 4}) {
        Schedule s = Base(false, units, 1000000, 400000000);
        s.events = {At(5000, Event::Kind::Stall, -1, 300000000, 1),
                    At(305000, Event::Kind::InvalidData, 0, 0, 1)};
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.losses.Lost() + o.losses.flagged, 0) << units << " unit(s)";
    }
}

// The instrument falls silent for two seconds, later for nearly four, and
// hears none of the questions put meanwhile: once it answers again the
// samples come on at once (the answer that ends a silence says nothing of
// how long the questions put again take), and no scan is lost.
TEST(ReceptionSim, SamplesComeOnAtOnceAfterEachSilence)
{
    for (const Family& f : kFamilies) {
        Schedule s = Base(f.tw2200, f.units, f.intervalUs, 20000000);
        s.events = {At(2000, Event::Kind::Silence, -1, 2000000, 1), At(9000, Event::Kind::Silence, -1, 3800000, 1)};
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.losses.Lost(), 0) << Name(f);
        int told = 0;
        for (const auto& [at, n] : o.notices) {
            if (n.kind != CReceptionCore::Notice::Kind::AnswersAgain)
                continue;
            ++told;
            // The scans it took meanwhile wait in it: the reads catch up.
            const int64_t within = std::max<int64_t>(1000000, 3 * f.intervalUs);
            const auto from = std::lower_bound(o.sampleTimes.begin(), o.sampleTimes.end(), at);
            const auto to = std::upper_bound(o.sampleTimes.begin(), o.sampleTimes.end(), at + within);
            EXPECT_GE(to - from, 3) << Name(f) << ": the samples stood still after the silence that ended at " << at
                                    << " us";
        }
        EXPECT_EQ(told, 2) << Name(f);
    }
}

// Units that answer in the other form near the end while the others are
// read on (or, alone, say "no data" after them): the scans handed out in
// those answers are out of the instrument, told lost to answers that could
// not be used, not left in it.
TEST(ReceptionSim, ScansHandedOutInTheOtherFormAreNotLeftInTheInstrument)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        // The other form from one unit while another's answers take longer
        // than the interval, an answer of every unit held 7 s before.
        Schedule s = Base(false, 3, 2000000, 26774000);
        s.seed = 31671;
        s.answerUs = 937;
        s.unitExtraUs = {0, 2183778, 0};
        s.events = {At(13843, Event::Kind::OtherForm, 2, 0, 16), At(13472, Event::Kind::HeldAnswer, -1, 7065000, 17)};
        roads.push_back({"behind a slow unit", s});
    }
    {
        // A slow unit in the other form through a silence to the stop.
        Schedule s = Base(false, 3, 1000000, 36924000);
        s.seed = 2926;
        s.answerLength = 26;
        s.serial = true;
        s.byteUs = 87;
        s.answerUs = 1837;
        s.unitExtraUs = {0, 782057, 0};
        s.events = {At(16965, Event::Kind::StrayLineFeed, 0, 1, 14), At(11697, Event::Kind::OtherForm, 1, 0, 14),
                    At(12249, Event::Kind::Silence, 0, 6040000, 2)};
        roads.push_back({"a slow unit, to the stop", s});
    }
    {
        // One unit: flagged scans, then the other form, then "no data".
        Schedule s = Base(true, 1, 1000000, 39937000);
        s.seed = 34742;
        s.serial = true;
        s.byteUs = 87;
        s.answerUs = 1606;
        s.unitExtraUs = {71173};
        s.events = {At(37085, Event::Kind::OtherForm, -1, 0, 4), At(26671, Event::Kind::Stall, 0, 1147000, 1),
                    At(31619, Event::Kind::Flagged, 0, 0, 17)};
        roads.push_back({"alone, then \"no data\"", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
        EXPECT_GT(o.losses.unusable, 0);
    }
}

// The instrument counts anew while it answers "no data" whole and then
// falls silent past the stop: no scan of the new count reaches the PC, so
// the scans the count before still held are told left in the instrument,
// though they went with that count.
TEST(ReceptionSim, CountBegunAnewUnseenBeforeASilenceAtTheStop)
{
    Schedule s = Base(true, 1, 100000, 16733000);
    s.events = {At(42, Event::Kind::HeldAnswer, -1, 7541000, 11), At(2428, Event::Kind::Restart, -1, 1, 20),
                At(3222, Event::Kind::FullNoData, -1, 0, 0), At(3422, Event::Kind::Silence, 0, 48757000, 15)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_GT(o.losses.unread, 0);
}

// One unit: the instrument counts anew twice while it does not answer and
// answers again 30 s later through a connection made anew, its first scan
// of the new count with the counter of the last one read before, and goes
// on from it. No other unit's answer can carry that counter: the count
// began anew, and every scan from the first sample to the stop is recorded
// or told lost.
TEST(ReceptionSim, OneUnitsLastCounterAgainBeginsACountAnew)
{
    Schedule s = Base(false, 1, 1000000, 47058000);
    s.seed = 31426;
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1841;
    s.events = {At(23838, Event::Kind::DropOnConnect, -1, 0, 5), At(41424, Event::Kind::DropOnConnect, -1, 0, 7),
                At(33232, Event::Kind::FullNoData, -1, 0, 0),    At(4468, Event::Kind::Restart, 0, 1, 16),
                At(616, Event::Kind::NeverHeard, 0, 0, 12),      At(16366, Event::Kind::Flagged, -1, 0, 20),
                At(6157, Event::Kind::Restart, 0, 0, 20)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
}

// Scans lost where the instrument's buffer never overflowed are told by
// their own cause: a silence whose samples were placed only after it (a
// count settled late hands them out all at once), and answers that came past
// their wait and were thrown away as answering no question (the scans
// reached the PC whole and made no sample).
TEST(ReceptionSim, ScansLostWithoutAnOverflowAreToldByTheirCause)
{
    struct Road {
        const char* what;
        Schedule s;
        bool tooSlow;
    };
    std::vector<Road> roads;
    {
        // An answer held 6.5 s, the connection made anew before it came.
        Schedule s = Base(false, 1, 200000, 10249000);
        s.seed = 55380;
        s.answerLength = 26;
        s.answerUs = 2955;
        s.unitExtraUs = {242183};
        s.events = {At(8327, Event::Kind::FullNoData, 0, 0, 200), At(4256, Event::Kind::FullNoData, 0, 0, 0),
                    At(4790, Event::Kind::DropConnection, -1, 0, 12), At(2639, Event::Kind::HeldAnswer, 0, 6569000, 7)};
        roads.push_back({"a held answer, samples placed after it", s, false});
    }
    {
        // The same on a serial line, the unit slower than the interval.
        Schedule s = Base(false, 1, 1000000, 22931000);
        s.seed = 60359;
        s.serial = true;
        s.answerUs = 727;
        s.unitExtraUs = {1209828};
        s.events = {At(18348, Event::Kind::NeverHeard, 0, 0, 11), At(11055, Event::Kind::DropConnection, -1, 0, 18),
                    At(9210, Event::Kind::HeldAnswer, 0, 3884000, 16)};
        roads.push_back({"a held answer on a serial line", s, false});
    }
    {
        // A unit 5 s slow for 9 s: the questions put again are answered one
        // behind, and two answers come past their wait.
        Schedule s = Base(true, 1, 2000000, 55450000);
        s.seed = 51517;
        s.serial = true;
        s.byteUs = 1042;
        s.answerUs = 1761;
        s.unitExtraUs = {810019};
        s.countFromBefore = true;
        s.events = {At(12568, Event::Kind::SlowUnit, 0, 5152451, 9000000)};
        roads.push_back({"answers past their wait", s, true});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
        EXPECT_EQ(o.losses.overflowed, 0);
        if (r.tooSlow) {
            EXPECT_GT(o.losses.tooSlow, 0);
        } else {
            EXPECT_GT(o.losses.silent, 0);
        }
    }
}

// Scans told left in the instrument are those it took by the stop and did
// not hand out: where its last answer was heard well before the stop, where a
// count begun anew before the stop reached the PC only after the run, and
// where a backlog shrunk by an overflow dropped them in a silence past the
// stop (the PC knows no size of the instrument's backlog).
TEST(ReceptionSim, ScansLeftInTheInstrumentAreThoseItTookByTheStop)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        Schedule s = Base(true, 1, 1000000, 8000000);
        s.seed = 58885;
        s.serial = true;
        s.byteUs = 1042;
        s.answerUs = 884;
        s.stallChance = 0.04;
        s.stallMeanUs = 38000;
        s.events = {At(4068, Event::Kind::HeldAnswer, -1, 1922000, 10),
                    At(6714, Event::Kind::SlowUnit, 0, 1207777, 10000000),
                    At(4122, Event::Kind::DropConnection, -1, 0, 7)};
        roads.push_back({"the last answer heard before the stop", s});
    }
    {
        Schedule s = Base(true, 1, 1000000, 19355000);
        s.seed = 65077;
        s.serial = true;
        s.answerUs = 1201;
        s.unitExtraUs = {1309980};
        s.stallChance = 0.032;
        s.stallMeanUs = 10000;
        s.events = {At(18001, Event::Kind::Restart, 0, 1, 6), At(15733, Event::Kind::FullNoData, 0, 0, 0),
                    At(7094, Event::Kind::Stall, -1, 906000, 3)};
        roads.push_back({"a count begun anew seen after the run", s});
    }
    {
        Schedule s = Base(false, 1, 20000, 3250000);
        s.seed = 723;
        s.answerUs = 582;
        s.events = {At(1630, Event::Kind::Silence, 0, 12417000, 10), At(445, Event::Kind::HeldAnswer, -1, 2677000, 9),
                    At(2627, Event::Kind::Stall, -1, 777000, 15),     At(464, Event::Kind::OtherForm, -1, 0, 12),
                    At(3078, Event::Kind::Overflow, -1, 15, 800000),  At(2790, Event::Kind::HeldAnswer, 0, 7185000, 8),
                    At(1377, Event::Kind::DropConnection, 0, 0, 19)};
        roads.push_back({"a backlog shrunk in a silence past the stop", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
        EXPECT_GT(o.losses.unread, 0);
    }
}

// One unit: the instrument counts anew while it does not answer, and once
// more just before its scans of that count are read back to back; the unit
// then gives the counter fallen back and "no data". That "no data" bounds
// the count the unit was seen to be in once its next scans tell which: the
// new one, not the count before (which it pushed an interval late, and the
// next one begun anew behind it).
TEST(ReceptionSim, NoDataWhileACounterFallenBackIsInDoubt)
{
    Schedule s = Base(false, 1, 1000000, 31006000);
    s.seed = 55889;
    s.answerUs = 1061;
    s.stallChance = 0.04;
    s.stallMeanUs = 59000;
    s.events = {At(12241, Event::Kind::StrayLineFeed, -1, 0, 5), At(18233, Event::Kind::Restart, 0, 1, 20),
                At(23538, Event::Kind::NeverHeard, -1, 0, 15),   At(28382, Event::Kind::SlowUnit, 0, 1760597, 8000000),
                At(24046, Event::Kind::Flagged, -1, 0, 16),      At(12870, Event::Kind::Restart, -1, 1, 2),
                At(5073, Event::Kind::Silence, -1, 10331000, 15), At(19734, Event::Kind::CutAnswer, 0, -3, 19)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
}

// A second run on the same connection whose samples lie on a grid from its
// own start: the instrument counts anew on a scan of the first run's grid,
// off the second one's. The count is placed on the recording's grid, the
// nearest point to what the reads allow.
TEST(ReceptionSim, RestartOffTheGridOfASecondRun)
{
    Schedule s = Base(true, 1, 500000, 39643000);
    s.seed = 52464;
    s.answerLength = 26;
    s.answerUs = 2991;
    s.stallChance = 0.034;
    s.stallMeanUs = 14000;
    s.stopCount = 18;
    s.secondRun = true;
    s.events = {At(29739, Event::Kind::FlaggedNoCounter, -1, 0, 19), At(16650, Event::Kind::Restart, -1, 1, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
}

// Three units on a serial line: the instrument counts anew, and the
// question that meets the new count is put just before the grid point
// after its start. Its answer, less its sending, shows the scan taken only
// just after that point: the count is placed no later than the reads allow.
TEST(ReceptionSim, RestartMetByAQuestionPutJustBeforeTheNextGridPoint)
{
    Schedule s = Base(false, 3, 50000, 45338000);
    s.seed = 61421;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1196;
    s.unitExtraUs = {48491, 0, 0};
    s.triggerAt = 48;
    s.preTrigger = 18;
    s.events = {At(23261, Event::Kind::Flagged, -1, 0, 1),       At(5692, Event::Kind::Restart, 1, 1, 16),
                At(23870, Event::Kind::HeldAnswer, 2, 3405000, 17), At(39248, Event::Kind::CutAnswer, 0, 0, 6),
                At(21256, Event::Kind::Flagged, 1, 0, 4),        At(13637, Event::Kind::StrayLineFeed, 2, 0, 16),
                At(12700, Event::Kind::NeverHeard, 1, 0, 13),    At(17263, Event::Kind::Silence, 0, 8209000, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
}

// The answers to questions put again after a silence come cut short, each
// half of its length, closer together on a serial line than the pause that
// ends an answer: two of them make one answer of the length, the first
// one's counter with values that are no scan's. Such bytes are told lost,
// never recorded.
TEST(ReceptionSim, CutAnswersBackToBackOnASerialLine)
{
    for (const Family& f : kFamilies)
        for (const int64_t heldMs : {6900, 7400}) {
            Schedule s = Base(f.tw2200, f.units, f.intervalUs, 30000000);
            s.serial = true;
            s.byteUs = 100;
            s.answerUs = 1300;
            s.events = {At(3000, Event::Kind::HeldAnswer, -1, heldMs * 1000, 1),
                        At(8000, Event::Kind::CutAnswer, -1, 0, 4)};
            const Outcome o = RunSchedule(s);
            SCOPED_TRACE(Name(f) + ", held " + std::to_string(heldMs) + " ms");
            ExpectClean(s, o);
        }
}

// Every unit had nothing more after the stop, though the instrument took
// scans after the last one read: a connection made anew dropped them, or
// the instrument counted anew in a long silence. They are told lost, not
// left out of the account.
TEST(ReceptionSim, ScansTakenAfterTheLastOneReadAreToldLostWhereTheInstrumentHeldNone)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        Schedule s = Base(false, 3, 500000, 31465000);
        s.seed = 50132;
        s.answerUs = 1576;
        s.events = {At(31027, Event::Kind::DropConnection, 1, 0, 8), At(5088, Event::Kind::Stall, 0, 1776000, 7),
                    At(15127, Event::Kind::Restart, -1, 1, 15),      At(21294, Event::Kind::DropConnection, 2, 0, 2),
                    At(964, Event::Kind::Overflow, 0, 50, 500000),   At(10176, Event::Kind::StrayLineFeed, 1, 0, 17),
                    At(23564, Event::Kind::DropOnConnect, 2, 0, 20)};
        roads.push_back({"a connection made anew just before the stop", s});
    }
    {
        Schedule s = Base(false, 1, 500000, 36728000);
        s.seed = 64209;
        s.serial = true;
        s.byteUs = 1042;
        s.answerUs = 2490;
        s.events = {At(2215, Event::Kind::NeverHeard, 0, 0, 13),   At(29803, Event::Kind::DropConnection, 0, 0, 4),
                    At(23995, Event::Kind::DropOnConnect, -1, 0, 4), At(25399, Event::Kind::Flagged, -1, 0, 15),
                    At(3165, Event::Kind::Restart, 0, 1, 15),        At(4377, Event::Kind::InvalidData, -1, 0, 1)};
        roads.push_back({"a silence of half a minute to the stop", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
        EXPECT_GT(o.losses.silent, 0);
    }
}

// A connection made anew drops what the instrument held; a unit then says
// "no data" (or hands out a scan taken long after its last one read), and
// the question put at the stop goes unanswered, the unit slow. What the
// units could no longer hand out by then is told lost to the silence, not
// left in the instrument: it holds only what it took since.
TEST(ReceptionSim, ScansAUnitCouldNoLongerHandOutAreNotLeftInTheInstrument)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        Schedule s = Base(false, 1, 2000000, 16000000);
        s.seed = 108293;
        s.byteUs = 0;
        s.answerUs = 2969;
        s.events = {At(12359, Event::Kind::DropConnection, -1, 0, 16),
                    At(11410, Event::Kind::Overflow, 0, 19, 500000),
                    At(8791, Event::Kind::SlowUnit, -1, 2582511, 9000000),
                    At(4322, Event::Kind::StrayLineFeed, -1, 1, 7),
                    At(8344, Event::Kind::DropOnConnect, -1, 0, 11)};
        roads.push_back({"\"no data\" after the connection made anew", s});
    }
    {
        Schedule s = Base(false, 2, 1000000, 28414000);
        s.seed = 114924;
        s.byteUs = 0;
        s.answerUs = 2905;
        s.unitExtraUs = {0, 613033};
        s.events = {At(10792, Event::Kind::Overflow, -1, 20, 1000000), At(8020, Event::Kind::DropConnection, 0, 0, 7),
                    At(21953, Event::Kind::SlowUnit, 1, 1498686, 9000000), At(1948, Event::Kind::NeverHeard, -1, 0, 8),
                    At(25340, Event::Kind::DropOnConnect, -1, 0, 4),     At(25554, Event::Kind::FullNoData, 0, 0, 185)};
        roads.push_back({"a scan taken long after the last one read", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
        EXPECT_GT(o.losses.silent, 0);
    }
}

// A second run: the instrument counts anew on its grid of the first run's
// scans, which this run's count is not on, a moment after the scan of the
// count before at the grid point the PC places the new count on. Which of
// the two was taken first the PC cannot tell: the scans taken to the stop
// are those recorded or told lost, one more or fewer.
TEST(ReceptionSim, ACountBegunAnewOffTheGridOfASecondRun)
{
    Schedule s = Base(true, 1, 500000, 55528000);
    s.seed = 111321;
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 1495;
    s.stallChance = 0.002;
    s.stallMeanUs = 8000;
    s.stopCount = 85;
    s.secondRun = true;
    s.events = {At(18845, Event::Kind::ErrorAnswer, 0, 0, 17), At(458, Event::Kind::Overflow, 0, 35, 700000),
                At(7794, Event::Kind::DropOnConnect, 0, 0, 2),  At(46814, Event::Kind::Restart, 0, 1, 11),
                At(4882, Event::Kind::FullNoData, -1, 0, 0)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
}

// The instrument counts anew just before the stop, and no scan of the new
// count reaches the PC: what a unit far behind the others had not handed
// out of the count before went with it (held, or dropped from its full
// backlog), and the PC, which saw no counter fall back, tells it left in
// the instrument.
TEST(ReceptionSim, CountBegunAnewUnseenBehindAUnitFarBehind)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        Schedule s = Base(false, 2, 200000, 51614000);
        s.seed = 103517;
        s.answerLength = 26;
        s.byteUs = 0;
        s.answerUs = 891;
        s.unitExtraUs = {292721, 0};
        s.events = {At(40327, Event::Kind::OtherForm, 0, 0, 10), At(51537, Event::Kind::Restart, 0, 0, 11),
                    At(39585, Event::Kind::FullNoData, 1, 0, 20)};
        roads.push_back({"a unit slower than the interval", s});
    }
    {
        Schedule s = Base(false, 3, 1000000, 40466000);
        s.seed = 115359;
        s.serial = true;
        s.byteUs = 1042;
        s.answerUs = 2240;
        s.unitExtraUs = {0, 587380, 0};
        s.events = {At(28167, Event::Kind::Flagged, 2, 0, 15),      At(28030, Event::Kind::Silence, 0, 1353000, 13),
                    At(10619, Event::Kind::CutAnswer, 1, -2, 20),   At(1335, Event::Kind::CutAnswer, 0, -1, 6),
                    At(39518, Event::Kind::Restart, 0, 1, 11)};
        roads.push_back({"a unit catching up on a serial line", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
        EXPECT_GT(o.losses.unread, 0);
    }
}

// The instrument counts anew twice in a long silence, and no scan of the
// first of those counts reaches the PC; the counters after the silence lie
// beyond the last one read, so the PC goes on with the count it read last,
// its time axis off by both counts. The scans taken to the stop are those
// recorded or told lost, as far off as that axis lies.
TEST(ReceptionSim, TwoCountsBegunAnewInASilenceOneNeverRead)
{
    Schedule s = Base(false, 2, 2000000, 37375000);
    s.seed = 61164;
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1141;
    s.events = {At(240, Event::Kind::SlowUnit, -1, 2064903, 3000000), At(13226, Event::Kind::Restart, 1, 0, 12),
                At(16752, Event::Kind::DropConnection, -1, 0, 11),    At(32672, Event::Kind::Flagged, -1, 0, 10),
                At(18658, Event::Kind::DropOnConnect, -1, 0, 16),     At(80, Event::Kind::NeverHeard, -1, 0, 8),
                At(3910, Event::Kind::Restart, 0, 1, 3)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_GT(o.losses.silent, 0);
}

// The instrument counts anew within the first scans, so the new count gives
// the counters the old one gave, and some units are read in the old count,
// others in the new one. What the other units handed out since the unit
// that showed it was asked for its last scan of the old count, with
// counters the new count can have given, may be of either: no sample joins
// such scans with the old count's (they are a gap), and the old count's
// samples wait while the counter fallen back is in doubt; a count whose
// samples were all forgotten so still keeps the recording's grid.
TEST(ReceptionSim, ScansOfTwoCountsWithTheSameCountersAreNeverJoined)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        // A slow unit read in the old count; the others, asked after it
        // counted anew, give the same counter; the slow unit then gives
        // its last counter once more, with other values.
        Schedule s = Base(false, 4, 1000000, 20000000);
        s.seed = 59416;
        s.answerUs = 431;
        s.unitExtraUs = {0, 620545, 0, 0};
        s.events = {At(604, Event::Kind::Restart, 3, 0, 7)};
        roads.push_back({"the slow unit shows it last", s});
    }
    {
        // Counted anew as the run begins, on its grid, with a slow unit, a
        // silence and held answers, and a second run after it.
        const Schedule s = MakeSchedule(56387);
        roads.push_back({"counted anew as the run begins", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
    }
}

// A unit gives its last counter once more with other values where no unit
// had been read past it: the count began anew within its first scan. The
// other units' next scans, going on from that counter, may be the new
// count's as well as the old one's and show nothing, and the repeated
// counter stays in doubt until the unit itself goes on from it; the counters
// need not count from 0 for the other units' scans to be in doubt.
TEST(ReceptionSim, AnotherUnitGoingOnLeavesACounterGivenAgainInDoubt)
{
    struct Road {
        const char* what;
        Schedule s;
    };
    std::vector<Road> roads;
    {
        // A slow unit; the count began anew as the run began, on counters
        // that do not start from 0, and the unit that shows it is read on
        // only after another unit went on.
        const Schedule s = MakeSchedule(61789);
        roads.push_back({"counters from an origin", s});
    }
    {
        // Four units, 500 ms, a slow first unit, a start trigger.
        const Schedule s = MakeSchedule(57389);
        roads.push_back({"a slow unit and a start trigger", s});
    }
    {
        // Four units, 20 ms, the count begun anew twice.
        const Schedule s = MakeSchedule(60792);
        roads.push_back({"a fast interval", s});
    }
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Outcome o = RunSchedule(r.s);
        ExpectClean(r.s, o);
    }
}

// A unit hands out a scan far less on than the time since its last one (a
// silence, answers that could not be used between): the instrument held it,
// or the count began anew meanwhile and gives the counters the old one gave.
// The samples from it on wait until the other units were read after it, whose
// counters tell which; they are never joined with the other count's scans.
// So does a unit's first scan of a count placed already, far behind its place
// and long after the unit's last scan.
TEST(ReceptionSim, AScanHandedOutLateWaitsForTheOtherUnits)
{
    ExpectSeedsClean({32278u, 33231u, 102046u, 106265u, 109538u});
}

// On a serial line the answers to questions put one after the other come
// nearly back to back: an answer cut a byte or two short is filled out with
// the head of the next, and too few of the next one's bytes may have come
// to read its counter. No sample holds values that were no scan's: the
// answer is decided once it is clear whether another began inside it.
TEST(ReceptionSim, AnAnswerCutShortIsNotFilledOutWithTheHeadOfTheNext)
{
    for (const Family& f : kFamilies)
        for (const int64_t cut : {-1, -2, -3}) {
            Schedule s = Base(f.tw2200, f.units, f.intervalUs, 30000000);
            s.serial = true;
            s.answerUs = 100;
            // Cut while the reads catch up after a hold, the questions
            // put one after the other.
            s.events = {At(2000, Event::Kind::HeldAnswer, 0, 6000000, 1), At(7000, Event::Kind::CutAnswer, 0, cut, 16)};
            const Outcome o = RunSchedule(s);
            SCOPED_TRACE(Name(f) + ", cut by " + std::to_string(-cut));
            ExpectClean(s, o);
        }
}

// A unit's counter falls back, and the scans it hands out next come flagged
// without a counter before one with a counter again: those were scans of its
// own, so the count as it was would have given a counter past them all. One
// short of that went on from the counter that fell back: the count began
// anew (one unit, 2 s, a silence, the count begun anew in it, three scans
// flagged without a counter after it).
TEST(ReceptionSim, ScansFlaggedWithoutACounterAfterACounterFellBackShowTheCountBegunAnew)
{
    ExpectSeedsClean({74423});
}

// A second run whose first answer is held (the run before left a question
// unanswered) and whose count began before the run as its counters say: the
// answer the run before's question got came while the line was let settle,
// before the run's first question, and is no read of the run's own.
TEST(ReceptionSim, AnAnswerLetSettleBeforeTheFirstQuestionPlacesNoCount)
{
    ExpectSeedsClean({74043});
}

// Scans told lost to a silence where there was none. The first answer of a
// slow unit came past the wait, before the run's first sample: that costs the
// recording nothing, and no later gap is that silence's (one unit, 2 s, a
// serial line, counts begun anew). And a stop seen late by a worker that
// stood still, the answer to its last question begun on the line: that
// question was answered, and what the end leaves is no silence's (four
// units, 50 ms, a stop count).
TEST(ReceptionSim, NoSilenceToldWhereTheAnswersOnlyCameLate)
{
    ExpectSeedsClean({70061u, 73053u});
}

// A unit whose answers all came cut short while the count began anew, their
// counters going on, then hands out whole a counter before those: a count
// begun anew since, unseen. Its scan is never joined with the other units'
// scans of that counter, held for it, of the count before.
TEST(ReceptionSim, AScanBeforeTheCountersOfCutAnswersIsOfACountBegunAnew)
{
    ExpectSeedsClean({100343});
}

// On a serial line the answers to questions piled up behind a held one come
// back to back; some of them in the shorter form, holding a scan. Such an
// answer and the head of the next are as long as one of the longer form:
// their "*" and status must not be taken for the answer's last value, the
// more so where its counter, as the longer form reads it, is a count's
// first (one unit, 1 s, the 28-byte form, the count begun anew while the
// answers were held, the next one holding a scan or flagged; and two
// seeds, each with a second run).
TEST(ReceptionSim, AnAnswerOfTheShorterFormIsNotFilledOutWithTheHeadOfTheNext)
{
    for (const int64_t restartMs : {3000, 6000}) {
        Schedule s = Base(false, 1, 1000000, 12000000);
        s.serial = true;
        s.answerUs = 700;
        s.events = {At(700, Event::Kind::HeldAnswer, 0, 5600000, 1), At(1500, Event::Kind::OtherForm, 0, 0, 5),
                    At(restartMs, Event::Kind::Restart, -1, 0, 1)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("the count begun anew at " + std::to_string(restartMs) + " ms");
        ExpectClean(s, o);
    }
    for (const uint64_t seed : {135686u, 175200u}) {
        const Schedule s = MakeSchedule(seed);
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
}

// A flagged scan in the 26-byte form of a family whose "no data" is short,
// its counter's first byte that of an error answer: the whole answer is the
// flagged scan, told flagged, not a "no data" and bytes that answered no
// question, the scan told lost to an overflow (one unit, 200 ms, LAN).
TEST(ReceptionSim, AFlaggedScanWhoseCounterBeginsLikeAnErrorAnswerIsToldFlagged)
{
    const Schedule s = MakeSchedule(123941);
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
    EXPECT_GT(o.losses.flagged, 0);
}

// A unit that said "no data" short once (asked again just after a scan, at
// 2 s) and then says it whole: its first whole ones are flagged scans for
// all the PC can tell, and are told so (one unit, a serial line).
TEST(ReceptionSim, WholeNoDataAfterAShortOneIsToldFlagged)
{
    ExpectSeedsClean({169524});
}

// Silences and connections made anew while samples wait to be placed (a
// count placed late, a count begun anew in doubt): each is told at the gap
// of the samples decided after it, not one of them at the first gap after
// the first and the others' scans lost to an overflow. (One unit, 1 s, a
// connection lost in an answer; three units, 10 ms, counting from before;
// four units, 100 ms and 10 ms, silences and held answers.)
TEST(ReceptionSim, EachSilenceWhileSamplesWaitToBePlacedIsToldAtItsOwnGap)
{
    for (const uint64_t seed : {86879u, 161077u, 125137u, 129871u}) {
        const Schedule s = MakeSchedule(seed);
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(o.losses.overflowed, 0) << s.Describe();
    }
}

// Scans flagged before a sample taken after the stop: the end tells them
// flagged, not lost to an overflow (four units, 500 ms, a serial line, the
// last flagged scans the end of the run).
TEST(ReceptionSim, ScansFlaggedBeforeASampleAfterTheStopAreToldFlaggedAtTheEnd)
{
    const Schedule s = MakeSchedule(123181);
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
    EXPECT_GT(o.losses.flagged, 0);
}

// The instrument counts anew twice, half an interval apart, while a slow
// unit is read: its counter falls back, and its next answer gives that
// counter once more with other values, the first scan of the second count
// begun. The other unit, answering errors meanwhile, first shows that
// second count. No sample joins the unit's scan of the count between, which
// no other unit handed out, with the other's first scan of the second.
TEST(ReceptionSim, ACounterFallenBackGivenAgainWithOtherValuesIsACountBegunAnewOnceMore)
{
    Schedule s = Base(false, 2, 500000, 12490000);
    s.unitExtraUs[0] = 595000;
    s.events = {At(2031, Event::Kind::ErrorAnswer, 1, 0, 11), At(4736, Event::Kind::Restart, -1, 1, 1),
                At(5176, Event::Kind::Restart, -1, 1, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_GE(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
}

// The instrument counts anew within an interval of its start, and anew once
// more three seconds on (two units, 1 s, a counter near its wrap). The scan
// another unit handed out after the answer that showed the first count
// begun anew was of that count: when its first counter is given once more
// with other values, that count began anew again, and its first scan is
// never joined with the first count's.
TEST(ReceptionSim, AScanHandedOutAfterTheAnswerThatShowedACountBegunAnewIsOfIt)
{
    ExpectSeedsClean({149964});
}

// A unit gives its first counter of a count begun anew once more with other
// values (the instrument counted anew again) and another unit then hands out
// its first scan of that count, with that same counter (four units, 100 ms,
// a second run, counts begun anew 1.8 s apart). That scan may be of either
// count and tells nothing: the count begun once more is not thrown away on
// it, and the first unit's scan of the count between is joined with none.
TEST(ReceptionSim, AnotherUnitsScanOfTheCounterGivenAgainTellsNothing)
{
    ExpectSeedsClean({182478});
}

// An answer whose head came at once and whose rest a worker that stood still
// read long after: the scan it handed out was taken by the time its head came,
// which bounds where a count that began before the run lies (one unit, 200 ms,
// a slow unit, counters from an origin, the worker still for over a second
// within the run's first answer).
TEST(ReceptionSim, AnAnswerBegunBoundsItsScanWhateverCameLate)
{
    ExpectSeedsClean({142052});
}

// "No data" from a unit that holds scans all the same, where it says the count
// began after the time the scans read show it had begun: no sign that the
// reads caught up, nor that a scan appeared between two questions. The count
// waits for reads that bound it (two units, 10 ms, answers that could not be
// used for seconds, the count begun anew twice; and a second run whose first
// answers are the run before's, the units saying "no data" while they hold
// scans).
TEST(ReceptionSim, NoDataTheScansGainsaySettlesNoCount)
{
    ExpectSeedsClean({147513u, 76022u});
}

// A count begun anew in a long silence, its scans held by the instrument and
// read far behind it; a unit then says "no data" though it holds scans, and
// hands out its next scan after it. That "no data" bounds the count past
// what the scans read allow, so the scan appearing shows nothing: the count
// waits for the reads to catch up instead of being placed at once as late
// as they allow, and the next count begun anew is placed on its own scan's
// time, not pushed on past the first one's samples (three units, 200 ms, a
// serial line).
TEST(ReceptionSim, NoDataFromAUnitThatHeldScansDoesNotPlaceACountBegunAnew)
{
    ExpectSeedsClean({134990});
}

// A count begun anew met by a question put just before a point of the grid,
// the answers too slow for the interval: the answer's first bytes came
// before that point, its last ones after it. The unit took the scan before
// it began to send it, so the count lies on the point before (three units,
// 20 ms, a serial line; one unit, 100 ms, a serial line).
TEST(ReceptionSim, ACountBegunAnewIsPlacedByWhenItsFirstAnswerBeganToCome)
{
    ExpectSeedsClean({168612u, 125398u});
}

// What the PC can know at the end: a run stopped before it ended refused
// counts the scans to the stop only; "no data" after a stray line feed is the
// instrument's word as any; and a backlog that overflowed as the instrument
// read a scan whose answer never reached the PC is, to the PC, one that
// holds all it did not hand out.
TEST(ReceptionSim, TheAccountAtTheEndHoldsToWhatThePcCouldKnow)
{
    struct Road {
        const char* what;
        uint64_t seed;
    };
    const Road roads[] = {
        {"refusals that end a run the user had stopped", 148711},
        {"refusals after a stop, a slow unit", 127247},
        {"flagged scans as no data after a stray line feed", 145476},
        {"a backlog overflowed in a read past the stop", 84541},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Schedule s = MakeSchedule(r.seed);
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
}

// Answers that could not be used hand out their scans all the same. Where
// every unit had nothing more at the stop, the scans taken since the last
// sample went out in them (or with a count they showed begun anew), and a
// unit that said "no data" after such answers of its own holds nothing it
// took before that question: told lost to those answers, not left in the
// instrument nor out of the account.
TEST(ReceptionSim, ScansHandedOutInAnswersThatCouldNotBeUsedAreToldLostToThem)
{
    struct Road {
        const char* what;
        uint64_t seed;
    };
    const Road roads[] = {
        {"cut answers, then flagged scans of a count begun anew, then no data", 87506},
        {"answers with another error, the connection dropped, then no data", 121366},
        {"answers of the other form, no data, the stop's question held", 144472},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        const Schedule s = MakeSchedule(r.seed);
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_GT(o.losses.unusable, 0);
    }
}

// One unit: the count begins anew twice, an interval apart, each time within
// its first scan, and the unit hands out each count's first scan with the
// same counter and other values. The second is no repeat of the first: each
// makes its sample (one unit, 1 s, scans flagged without a counter after
// them, a second run).
TEST(ReceptionSim, ACountBegunAnewTwiceWithinItsFirstScanKeepsEachScan)
{
    ExpectSeedsClean({169611});
}

// A unit's counter falls back, and before its next scans tell whether the
// count began anew it gives that counter once more with other values: the
// instrument counted anew twice (no unit hands out a scan twice). The scans
// that go on from the second are that count's, placed by its reads, not
// joined to the first and placed by its answer (an interval and more early)
// (one unit, 2 s and 1 s, the two counts begun anew seconds apart while the
// unit's answers were slow or flagged); nor is the first, a count of its
// own whose answer was held for seconds, placed by that answer alone after
// the second one's place (one unit, 500 ms).
TEST(ReceptionSim, ACounterGivenAgainWithOtherValuesWhileAFallBackIsInDoubtBeginsAnotherCount)
{
    for (const uint64_t seed : {175879u, 141850u, 150993u}) {
        const Schedule s = MakeSchedule(seed);
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectClean(s, o);
    }
}

// A count begun anew whose scans were read in one burst just before the
// next count began (one unit, 100 ms, a silence, then "no data" that was
// not): placed as late as its reads allow, its last scan would take the
// place on the recording's grid of the next count's first, which its reads
// place exactly; that one would have to go an interval late.
TEST(ReceptionSim, ACountPlacedByItsReadsLeavesTheNextCountsPlaceFree)
{
    ExpectSeedsClean({125398});
}

// One unit: its counter falls back (the count begun anew during a silence,
// or while its answers came late), and the scan it hands out next goes on
// from it, past its last counter of the count as it was, where an overflow
// had skipped the new count's first scans. No other unit's answer can have
// been taken for its own, and it hands out no scan twice: the count began
// anew, and those scans are placed by its reads, not as the old count's
// going on (seconds to minutes early) (20 ms, a silence of 26 s; 100 ms,
// answers held for seconds).
TEST(ReceptionSim, OneUnitGoingOnFromACounterThatFellBackShowsTheCountBegunAnew)
{
    for (const uint64_t seed : {80222u, 129737u}) {
        const Schedule s = MakeSchedule(seed);
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectClean(s, o);
    }
}

// A unit of two on a slow serial line turns slow, its answers coming just
// past the wait: the late answer to the question before meets the one put
// again, the line quiet when it was put, but comes later than this unit's
// answers take. Taken for the one put again, that one's own answer would
// then be taken for the other unit's question, and every answer after it
// for the question before its own: the units' values change places.
TEST(ReceptionSim, ALateAnswerMeetingTheQuestionPutAgainIsNoneOfTheNextUnits)
{
    Schedule s = Base(false, 2, 2000000, 20000000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 295;
    s.events = {At(8333, Event::Kind::SlowUnit, 0, 2420000, 3000000)};
    ExpectClean(s, RunSchedule(s));
    // The same sooner after the question put again than the unit's answers
    // take, and on units whose answers take most of a second.
    for (const uint64_t seed : {181428u, 185672u, 202220u}) {
        const Schedule seeded = MakeSchedule(seed);
        ExpectClean(seeded, RunSchedule(seeded));
    }
}

// The instrument falls silent and the run is stopped a little over a
// second later by a stop that cannot wait, before the wait for the answer
// is over: the scans it took meanwhile are told lost to a silence as long
// as the one since the question it did not answer, not one counted from
// the clock's zero.
TEST(ReceptionSim, AStopSoonAfterTheInstrumentFellSilentTellsTheSilenceSinceItsQuestion)
{
    for (const int64_t stopAfterUs : {1200000, 2000000}) {
        SCOPED_TRACE(stopAfterUs);
        Schedule s;
        s.seed = 0;
        s.units = 1;
        s.intervalUs = 100000;
        s.runUs = 5000000 + stopAfterUs;
        s.cutStopAfterUs = 0;
        s.events = {At(5000, Event::Kind::Silence, -1, 20000000, 1)};
        const Outcome o = RunSchedule(s);
        EXPECT_GT(o.losses.silent, 0);
        EXPECT_GE(o.losses.silentMs, stopAfterUs / 1000 - 200);
        EXPECT_LE(o.losses.silentMs, stopAfterUs / 1000 + 200);
    }
}

// Flagged scans in the 26-byte form of a family whose "no data" is short,
// their counters' first byte "*": the whole answer is the flagged scan, told
// flagged, not a "no data" followed by bytes that answered no question and
// the scans told lost to an overflow (one unit, 1 s, serial; the seed as it
// came, then by hand: the short "no data" learnt first, two scans flagged).
TEST(ReceptionSim, AFlaggedScanWhoseCounterBeginsLikeAnAnswerIsToldFlagged)
{
    const Schedule seeded = MakeSchedule(221006);
    const Outcome so = RunSchedule(seeded);
    ExpectClean(seeded, so);
    EXPECT_EQ(so.losses.overflowed, 0);
    Schedule s = Base(true, 1, 1000000, 8000000);
    s.serial = true;
    s.counterOrigin = 0x2a898e88u;
    s.events = {At(1945, Event::Kind::Flagged, -1, 0, 2)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
    EXPECT_EQ(o.losses.flagged, 2);
}

// A unit turned slow on a serial line: after a silence the answers to the
// questions put meanwhile come one after the other, the PC having given
// some of them up. Such an answer's bytes, each read alone and answering no
// question, still carried a whole scan that reached the PC: its loss is the
// reads', not an overflow of the instrument (one unit, 2 s, answers 4.5 s
// late).
TEST(ReceptionSim, AScanWhoseBytesCameOneByOneAfterItsQuestionWasGivenUpIsToldReadTooSlow)
{
    const Schedule s = MakeSchedule(242207);
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
    EXPECT_GT(o.losses.tooSlow, 0);
}

// A count begun anew while one unit of three answered "no data" it did not
// mean (it held scans, and handed them out later): its "no data" put after
// the other units' first scans of the new count came bounds the count past
// those scans, which shows it untrue; taken for the unit's, the question put
// before it had placed the count an interval late (1000 ms, LAN, a second
// run).
TEST(ReceptionSim, NoDataOfAUnitThatHandedOutNothingOfACountBegunAnewIsJudgedByItsScans)
{
    const Schedule s = MakeSchedule(225717);
    ExpectClean(s, RunSchedule(s));
}

// One unit's counter falls back and every scan it hands out after it is
// flagged, each counter going on from the one that fell back, until the
// stop shows the count begun anew: those scans went out flagged, told so,
// not left in the instrument (100 ms, the count begun off its grid; the
// seed as it came, a second run, then by hand).
TEST(ReceptionSim, FlaggedScansGoingOnFromACounterThatFellBackAreToldFlagged)
{
    ExpectSeedsClean({308042});
    Schedule s = Base(true, 1, 100000, 8000000);
    s.events = {At(6021, Event::Kind::Restart, -1, 0, 1), At(6070, Event::Kind::Flagged, -1, 0, 40)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.unread, 0);
    EXPECT_GE(o.losses.flagged, 15);
}

// One unit that says "no data" short, then whole, gives its last scans in
// the other answer form, and is heard in whole answers without a counter
// from then to the stop, far more of them than scans it can have taken:
// they are no flagged scans all, one at least says "no data", and the scans
// it took before them went out; none is told left in the instrument (2 s,
// LAN; the seed as it came, then by hand).
TEST(ReceptionSim, WholeAnswersWithoutACounterOutnumberingTheScansDueShowNothingLeft)
{
    ExpectSeedsClean({265104});
    Schedule s = Base(true, 1, 2000000, 21400000);
    s.events = {At(9300, Event::Kind::FullNoData, -1, 0, 0), At(15100, Event::Kind::OtherForm, -1, 0, 6)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.unread, 0);
}

// While the PC reads nothing (its questions given up, the answers held,
// then unheard), the count begins anew twice: the scans the count before
// each held went with it, and the PC, which saw no counter fall back, tells
// them left in the instrument; so it does, no more than it took since its
// last sample (500 ms, three units, a second run; the seed as it came, in
// which the PC reads nothing for ten seconds before the stop).
TEST(ReceptionSim, ScansOfCountsBegunAnewUnseenAreToldLeftInTheInstrument)
{
    ExpectSeedsClean({350081});
}

// Two counts begun anew on the instrument's grid, the first within two
// intervals of the start (two units, 2 s): the start's scans are forgotten
// as in doubt, so the first count begun anew is placed on the grid of the
// start's scans; it is placed only as the second count begins, and that
// count's own judging of its scans in doubt must not take the grid from it.
// Placed as late as its reads allowed, it lay a tick late, and the second
// count, placed on the grid from it, the same tick late.
TEST(ReceptionSim, ACountPlacedAsTheNextBeginsKeepsTheGridOfTheScansForgottenBeforeIt)
{
    Schedule s = Base(false, 2, 2000000, 20000000);
    s.answerUs = 2583;
    s.events = {At(564, Event::Kind::Restart, -1, 1, 1), At(2341, Event::Kind::InvalidData, -1, 0, 7),
                At(5265, Event::Kind::Restart, -1, 1, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.restartedLateTicks, 0);
}

// A unit's answers came cut short a while, then one is held and the
// question is put again (two units, 100 ms): the answer that ends the wait
// holds scan 42, whose values read, from their
// second byte on, as "*", a status and a counter a little on from the
// scan's own, off its steps. It is one whole answer, not one cut short with
// the next one's head glued to its rest, which gave a counter no scan had
// and the unit's next scans taken for a count begun anew (placed seconds
// late).
TEST(ReceptionSim, ValuesThatReadAsACounterOffTheStepsCutNoAnswer)
{
    Schedule s = Base(false, 2, 100000, 13470000);
    s.answerUs = 423;
    s.unitExtraUs = {0, 44753};
    s.events = {At(1591, Event::Kind::CutAnswer, 1, -2, 4), At(5022, Event::Kind::HeldAnswer, 1, 4146000, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0);
}

// The instrument counted from before the run and the reads stay behind it
// (three units, 10 ms, one unit's answers slow): the count is placed after
// half a minute, as late as its reads allowed then. A count begun anew
// later follows its last sample, an interval on; its own reads would place
// it before that sample, which no sample may go back to.
TEST(ReceptionSim, ACountBegunAnewFollowsTheCountBeforePlacedLateByItsReads)
{
    Schedule s = Base(false, 3, 10000, 59508000);
    s.answerLength = 26;
    s.answerUs = 173;
    s.unitExtraUs = {8093, 0, 0};
    s.countFromBefore = true;
    s.events = {At(46312, Event::Kind::Restart, -1, 1, 3)};
    ExpectClean(s, RunSchedule(s));
}

// A count begun anew before some units were first read, while one unit
// answers so slowly that its first scans are of the count before: the
// others' scans, taken for the count before until that unit's counter
// showed it begun anew, are forgotten as in doubt. Where a unit's first
// scan kept in the new count goes on from those it handed out (the next
// counter), they were of the new count, and bound where it began: placed
// by the slow unit's later reads alone it lay an interval or more late
// (four units, 2 s, LAN, one unit's answers 2.8 s; the seeds as they came).
TEST(ReceptionSim, ScansForgottenAsInDoubtThatTheUnitGoesOnFromBoundTheCountBegunAnew)
{
    Schedule s = Base(false, 4, 2000000, 50000000);
    s.answerUs = 356;
    s.unitExtraUs[0] = 2814386;
    s.events = {At(2785, Event::Kind::Restart, -1, 1, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({82615u, 227545u, 351808u});
}

// The same, where a unit's answers between its scan forgotten as in doubt
// and its first scan kept in the new count could not be used: the scans
// they carried may have been the old count's last and the new count's
// first, so a first scan that happens to be the next counter shows
// nothing, and the count is placed by the reads of it alone (three units,
// 1 s, serial; the seed as it came: placed on the forgotten scan it lay ten
// intervals early).
TEST(ReceptionSim, ScansForgottenAsInDoubtBoundTheCountBegunAnewOnlyWhereNoAnswerBetweenWasUnusable)
{
    ExpectSeedsClean({84697u});
}

// A unit of two turns slow past the wait and then holds its answer to the
// question put again for seconds more: the PC gives that question up and
// asks the other unit, and the late answer comes after. It answered the
// question given up, not the one put since (nor does the other unit's
// answer after it belong to the question after its own): the units' values
// keep their places. The other unit's question is answered at once, or only
// after it was put again while the late answers were still coming (LAN and
// serial; then seeds that came so, the slow answer taken for the last one
// put).
TEST(ReceptionSim, AnAnswerToAQuestionGivenUpIsNoneOfTheNextUnitsQuestions)
{
    struct Road {
        const char* what;
        bool serial;
        int64_t heldUs;
    };
    const Road roads[] = {
        {"LAN, the other unit's question answered at once", false, 8000000},
        {"LAN, the other unit's question put again", false, 12000000},
        {"serial, the other unit's question answered at once", true, 8000000},
        {"serial, the other unit's question put again", true, 12000000},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        Schedule s = Base(false, 2, 1000000, 30000000);
        s.serial = r.serial;
        s.byteUs = 1042;
        s.events = {At(5000, Event::Kind::SlowUnit, 0, 3500000, 5000000),
                    At(6500, Event::Kind::HeldAnswer, 0, r.heldUs, 1)};
        ExpectClean(s, RunSchedule(s));
    }
    ExpectSeedsClean({264358, 266943, 271471, 303327, 346085});
}

// A count begun anew between the first scans of two units, the unit read
// before it never heard again: the later unit's first scan is scan 0 of the
// new count, its counter that of the old count's scan 0, and no answer
// shows the count began anew; the PC joins them as the one scan they are
// for all it can know (two units, 1000 ms, the first unit's answers 2.5 s
// late; then the seeds as they came).
TEST(ReceptionSim, AScanOfACountBegunAnewThatNoAnswerShowsJoinsTheScanItsCounterNames)
{
    Schedule s = Base(false, 2, 1000000, 8000000);
    s.unitExtraUs[0] = 2500000;
    s.events = {At(500, Event::Kind::Restart, -1, 1, 1), At(1000, Event::Kind::NeverHeard, 0, 0, 100)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({65899u, 85529u, 154269u, 350806u});
}

// The answer the run before left, held into the next run: a scan of a count
// the instrument began anew just before, its counter one the next run's
// count can have given. The answer to the next run's first question, held a
// little too, comes after it later than the wait for an answer but within
// twice as long as the unit's answers took in the run before: the held one
// is still the run before's, no scan of its count recorded and no count
// begun anew made of it (one unit, 2 s, serial, answers 1.3 s and more late;
// then the seed as it came, and seeds of units slower than the wait whose
// question was put again: the held answer and the one after it were both the
// run's own, the first not to be dropped).
TEST(ReceptionSim, AnswerOfTheRunBeforeHeldIntoTheNextIsWaitedOutAsLongAsTheUnitsAnswersTook)
{
    for (const auto& [slowMs, heldMs] : {std::pair<int64_t, int64_t>{1300, 1200}, {1600, 900}, {1600, 1200}}) {
        Schedule s = Base(true, 1, 2000000, 16000000);
        s.serial = true;
        s.byteUs = 87;
        s.unitExtraUs[0] = slowMs * 1000;
        s.secondRun = true;
        s.events = {At(13500, Event::Kind::Restart, -1, 1, 1), At(14300, Event::Kind::HeldAnswer, 0, 4400000, 1),
                    At(16500, Event::Kind::HeldAnswer, 0, heldMs * 1000, 1)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("answers " + std::to_string(slowMs) + " ms late, the next run's first held " +
                     std::to_string(heldMs) + " ms");
        ExpectClean(s, o);
        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0);
    }
    ExpectSeedsClean({344821u, 124406u, 270913u, 273976u});
}

// An instrument whose counter begins at a number far from 0 counts anew
// twice within a second while its units' answers are slow: the first unit
// already read the second count's first scan when the second count begins,
// and another unit gives that first counter once more with other values.
// The scans the units handed out since the question of its first scan may
// be of either count, wherever the counts begin (the count going on shows
// where): not joined into a sample with the first unit's scan of the count
// before (four units, 100 ms, serial; the seed as it came, then by hand).
TEST(ReceptionSim, ScansOfACountBegunAnewTwiceFromAFarCounterAreNotJoinedAcrossTheCounts)
{
    ExpectSeedsClean({333617u, 407147u});
    Schedule s = Base(false, 4, 100000, 3335000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 2788;
    s.counterOrigin = 2763807397u;
    s.events = {At(259, Event::Kind::SlowUnit, -1, 198786, 7000000), At(2012, Event::Kind::Restart, -1, 0, 1),
                At(2968, Event::Kind::Restart, -1, 0, 1)};
    ExpectClean(s, RunSchedule(s));
}

// The instrument counts anew in a long silence, and a unit keeps only its
// newest scans as the silence ends: the first answer after it, to the
// unit's own question put again, shows the counter fallen back, and the
// scans after it, of that unit or the other, lie far on from it and from
// the last counters read before the silence. The count begun anew is kept,
// not taken for an answer that was none of the unit's scans (two units,
// 50 ms, the shorter form, a silence of some twelve seconds; then the seeds
// as they came).
TEST(ReceptionSim, ACountBegunAnewInASilenceIsKeptThoughTheScansAfterItLieFarOn)
{
    Schedule s = Base(false, 2, 50000, 30000000);
    s.answerLength = 26;
    s.answerUs = 1634;
    s.unitExtraUs = {36478, 0};
    s.events = {At(6904, Event::Kind::Silence, 0, 11677000, 1), At(11498, Event::Kind::Restart, -1, 1, 1),
                At(20134, Event::Kind::Overflow, 0, 13, 700000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({82311u, 314355u, 434580u});
}

// A unit's answers come in the other form for a long while, then a scan it
// flagged invalid, with its counter, just before another unit's counter
// falls back; the instrument, silent for a while after that count begun
// anew was seen, counts anew once more in the silence. The flagged scan
// came after the unit that fell back was asked for its last scan of the old
// count, and may be of the new one: the unit's first scan after it, with a
// counter before that one, falls back from it, and the unit going on to
// counters no further than the flagged one shows the count begun anew once
// more (four units, 200 ms, one slow; then the seed as it came).
TEST(ReceptionSim, AFlaggedScanThatMayBeOfACountBegunAnewIsWhatTheUnitGoesOnFrom)
{
    Schedule s = Base(false, 4, 200000, 31001000);
    s.answerUs = 593;
    s.unitExtraUs = {209475, 0, 0, 0};
    s.events = {At(176, Event::Kind::OtherForm, 0, 0, 14),  At(656, Event::Kind::Flagged, -1, 0, 7),
                At(2059, Event::Kind::NeverHeard, 2, 0, 3), At(3728, Event::Kind::Restart, 3, 0, 20),
                At(15705, Event::Kind::OtherForm, 2, 0, 4), At(17284, Event::Kind::Restart, 1, 1, 4)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({227754u});
}

// A unit slower than the wait, its question put again: the late answer to
// the first comes cut short by a byte, and the answer to the one put again
// follows at once in the other form, its "*" where the cut one's last byte
// should have been. The reader ends the cut answer at that "*", whose status
// and counter (at the other form's places) go on from the cut one's, rather
// than make a scan of the cut answer and the other form's head, whose values
// are no scan's: both answers count as unusable, their scans lost (one unit,
// 2000 ms, serial; then the seed as it came).
TEST(ReceptionSim, AnAnswerCutShortFollowedAtOnceByOneOfTheOtherFormEndsWhereThatOneBegins)
{
    Schedule s = Base(false, 1, 2000000, 16000000);
    s.serial = true;
    s.byteUs = 1042;
    s.events = {At(5000, Event::Kind::SlowUnit, -1, 3900000, 2000000), At(5000, Event::Kind::CutAnswer, 0, -1, 1),
                At(5000, Event::Kind::OtherForm, 0, 0, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({509028u});
}

// A count begun anew while the instrument is silent: the answer that first
// carries one of its scans is held so long that the PC, silent past its
// limit, makes the connection anew before it comes, and the new connection
// throws it away; the answers after it are refused for a while, and the
// count begins anew once more soon after its first scans were read, so
// those few place it. The PC never read the answer thrown away: the count
// lies as late as the answers it did read allow, not where that answer
// would have put it (one unit, 100 ms, LAN; then the seed as it came).
TEST(ReceptionSim, AnAnswerANewConnectionThrewAwayDoesNotBoundWhereTheCountBegan)
{
    Schedule s = Base(false, 1, 100000, 40000000);
    s.events = {At(3000, Event::Kind::Silence, -1, 10000000, 1), At(5000, Event::Kind::Restart, -1, 1, 1),
                At(13000, Event::Kind::HeldAnswer, 0, 10000000, 1), At(13000, Event::Kind::ErrorAnswer, 0, 0, 15),
                At(25000, Event::Kind::SlowUnit, -1, 30000, 10000000), At(27300, Event::Kind::Restart, -1, 0, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({432301u});
}

// An instrument whose counter begins far from 0 counts anew within its
// first scans while one unit's answers are slow: another unit gives its
// first counter once more with other values after a silence and goes on
// from it, and a third unit's counter falls back to it. The first count's
// first scan read shows where the instrument's counts begin as well as a
// count begun anew's does: the scans the other units handed out since the
// question of the falling-back unit's last scan, at counters the new count
// can have given by then, are in doubt, not joined into a sample with its
// scan of the count before (four units, 1 s, serial; two units, 2 s, LAN;
// then the seeds as they came).
TEST(ReceptionSim, ScansOfTheFirstCountBegunAnewFromAFarCounterAreNotJoinedAcrossTheCounts)
{
    Schedule s = Base(false, 4, 1000000, 12000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 2590;
    s.unitExtraUs = {0, 0, 1580000, 0};
    s.counterOrigin = 745695246u;
    s.events = {At(2615, Event::Kind::Restart, -1, 1, 1), At(3246, Event::Kind::Silence, -1, 3830000, 1),
                At(3721, Event::Kind::Stall, -1, 2430000, 1)};
    ExpectClean(s, RunSchedule(s));
    // Two units, 2 s, LAN, one some three seconds late: the other unit hands
    // out the new count's first scan before the slow one falls back.
    Schedule two = Base(false, 2, 2000000, 23000000);
    two.answerUs = 1601;
    two.unitExtraUs[0] = 2953142;
    two.counterOrigin = 652045512u;
    two.events = {At(5060, Event::Kind::Restart, -1, 0, 1)};
    ExpectClean(two, RunSchedule(two));
    ExpectSeedsClean({595935u, 444658u});
}

// The instrument counts anew while the units' answers come late or cannot
// be read: one unit's counter falls back, and another unit hands out a scan
// going on from one it handed out after the first unit was asked for its
// last scan of the count as it was (or its first scan of the count going
// on), at a counter the count begun anew can have given by then. Either
// count gives that unit those scans, so they tell nothing of the fall-back;
// taken for the count as it was going on, they made the fall-back none of
// the first unit's scans and were joined into a sample with its scan of the
// count before. Where the run has no sample yet, the count begun anew after
// scans so forgotten lies no later than its reads allow: those scans may
// have been its own (three units at 2 s, one of them slow for seconds; two
// units at 1 s, one answering errors across two counts begun anew; then the
// seeds as they came, the last a second run whose first answer was the run
// before's).
TEST(ReceptionSim, AnotherUnitsScanEitherCountCanHaveGivenTellsNothingOfAFallBack)
{
    Schedule slow = Base(false, 3, 2000000, 16000000);
    slow.serial = true;
    slow.byteUs = 1042;
    slow.answerUs = 537;
    slow.unitExtraUs = {0, 0, 50648};
    slow.events = {At(2137, Event::Kind::SlowUnit, 0, 3480836, 7000000), At(6734, Event::Kind::Restart, -1, 1, 1),
                   At(6859, Event::Kind::CutAnswer, -1, -1, 3)};
    Schedule errors = Base(false, 2, 1000000, 30049000);
    errors.serial = true;
    errors.byteUs = 1042;
    errors.answerUs = 1639;
    errors.events = {At(2372, Event::Kind::ErrorAnswer, 1, 0, 14), At(3458, Event::Kind::Restart, -1, 1, 1),
                     At(8749, Event::Kind::Restart, -1, 1, 1)};
    for (const Schedule& s : {slow, errors})
        ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({341839u, 363671u, 537804u, 519955u});
}

// A count begun anew before the recording made any sample (every answer of
// one unit cut short until then) lies on the grid of the count before: the
// start's, where the instrument was told then to start scanning. The
// question that meets it is put within an interval of its start: it is
// placed exactly (four units, 2000 ms, the last unit's answers cut; then
// the seeds as they came).
TEST(ReceptionSim, ACountBegunAnewBeforeAnySampleLiesOnTheGridOfTheStart)
{
    Schedule s = Base(false, 4, 2000000, 33358000);
    s.seed = 429167;
    s.answerUs = 2786;
    s.events = {At(22978, Event::Kind::InvalidData, 1, 0, 7), At(1422, Event::Kind::Stall, 0, 1690000, 2),
                At(14864, Event::Kind::Restart, 3, 1, 4),     At(16070, Event::Kind::InvalidData, 1, 0, 7),
                At(19745, Event::Kind::ErrorAnswer, 1, 0, 5), At(4771, Event::Kind::HeldAnswer, 1, 4311000, 6),
                At(9053, Event::Kind::DropOnConnect, 2, 0, 13), At(1, Event::Kind::CutAnswer, 3, 0, 15)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({429167u});
}

// A count begun anew met by a question put just before the grid point after
// its start, on a serial line whose byte time the PC knows: the first bytes
// of the answer came so soon that its sending began before that point, its
// scan taken before (two units, 20 ms, 115200 baud, one unit's answers
// 26 ms late; then the seeds as they came).
TEST(ReceptionSim, ACountBegunAnewIsPlacedByWhenItsFirstAnswerWasSent)
{
    Schedule s = Base(false, 2, 20000, 17300000);
    s.seed = 579680;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 100;
    s.unitExtraUs = {26054, 0};
    s.events = {At(2768, Event::Kind::Restart, 0, 1, 17),          At(16478, Event::Kind::Flagged, -1, 0, 12),
                At(7953, Event::Kind::Overflow, 0, 11, 800000),    At(5011, Event::Kind::Restart, -1, 1, 6),
                At(5752, Event::Kind::Silence, 0, 592000, 14)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    ExpectSeedsClean({579680u});
}

// A unit says "no data" once while it holds the first scan of a count begun
// anew on the grid, then hands it out: the bounds hold no point of the grid,
// and the count is placed on the last point before its first scan read came,
// never on the one after it, later than that scan can have been taken (one
// unit, 1000 ms; then the seeds as they came).
TEST(ReceptionSim, ACountBegunAnewIsPlacedNoLaterThanItsFirstScanRead)
{
    Schedule s = Base(true, 1, 1000000, 10480000);
    s.seed = 589610;
    s.answerUs = 249;
    s.stallChance = 0.004;
    s.stallMeanUs = 50000;
    s.events = {At(8746, Event::Kind::FlaggedNoCounter, -1, 0, 11), At(6759, Event::Kind::CutAnswer, -1, 0, 10),
                At(8005, Event::Kind::FullNoData, 0, 0, 80),        At(5584, Event::Kind::Restart, 0, 1, 3),
                At(5708, Event::Kind::Stall, -1, 416000, 6),        At(5789, Event::Kind::InvalidData, -1, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({589610u});
}

// A lone unit hands out its scans in answers cut short, then holds the
// answer to a question a few seconds (a silence the PC tells) and hears no
// question more up to the stop; the answer it held, "no data", ends both the
// silence and the answers that could not be used. What it took before that
// question went out in the cut answers: lost, not left in the instrument
// (one unit, 2 s, serial; then the seed as it came).
TEST(ReceptionSim, ScansHandedOutInCutAnswersBeforeASilenceAreNotToldLeftInTheInstrument)
{
    Schedule s = Base(true, 1, 2000000, 16000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1752;
    s.events = {At(1097, Event::Kind::CutAnswer, 0, 0, 5), At(1788, Event::Kind::HeldAnswer, 0, 3114000, 1),
                At(2384, Event::Kind::NeverHeard, -1, 0, 12)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({550560u});
}

// A lone unit's answers come in the other form while the instrument counts
// anew; once they can be used again it hands out only scans it flagged
// invalid, their counters fallen back from its last whole scan's. Its
// answers are its own and it hands out no scan twice: the count began anew,
// and the flagged scans are told flagged in it; they are not taken for
// answers of nothing, the stop telling the scans since left in the
// instrument (one unit, 1 s, serial, the answer to the stop's question held;
// then the seed as it came).
TEST(ReceptionSim, ALoneUnitsFlaggedCountersThatFallBackShowTheCountBegunAnew)
{
    Schedule s = Base(true, 1, 1000000, 15000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 2500;
    s.events = {At(5800, Event::Kind::OtherForm, 0, 0, 8), At(7100, Event::Kind::Restart, -1, 1, 1),
                At(8800, Event::Kind::Flagged, 0, 0, 10), At(14800, Event::Kind::HeldAnswer, -1, 5000000, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({355070u});
}

// The instrument refuses the data read for good, the refusal that ends the
// run held a while as the answer to a question given up may have been:
// the run ends as the PC takes it, and the scans the instrument took until
// then are told of too, not only those until the answer came (two units,
// 2 s, LAN, the second unit's answers 2.76 s late; then the seed as it
// came).
TEST(ReceptionSim, ARefusalHeldAsALateAnswerEndsTheRunWhenItIsTaken)
{
    Schedule s = Base(false, 2, 2000000, 25000000);
    s.answerUs = 1024;
    s.unitExtraUs[1] = 2760000;
    s.events = {At(1160, Event::Kind::DropConnection, 0, 0, 20), At(10733, Event::Kind::ErrorAnswer, -1, 0, 10),
                At(12167, Event::Kind::Silence, 0, 2589000, 12)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({526595u});
}

// A unit silent for a while hands out the scan after its last one, far
// later than the instrument took it (the count may have begun anew
// meanwhile, its counters on the grid of the count before), and the other
// unit stays silent past the while the samples from it wait: the other's
// scans of those counters, handed out after the late unit's question before,
// may be of the count as it was while the late one is of the new count, and
// make no sample with it (two units, 500 ms, LAN, a far counter; by hand,
// then the seeds as they came).
TEST(ReceptionSim, ScansOfAnotherUnitAreNotJoinedWithALateScanWhenTheWhileForItRunsOut)
{
    Schedule s = Base(false, 2, 500000, 31079000);
    s.answerUs = 2055;
    s.counterOrigin = 1432702401u;
    s.events = {At(3682, Event::Kind::Silence, 1, 12266000, 5), At(11625, Event::Kind::NeverHeard, 1, 0, 7),
                At(2792, Event::Kind::CutAnswer, 0, 0, 8), At(7874, Event::Kind::Restart, -1, 1, 17)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({585017u});
}

// The instrument counts anew, and again while it is silent: after the
// silence one unit gives the new count's first counter once more with other
// values, judged none of its scans once another unit goes on; then a second
// unit falls back to that same counter. Two units agree: the count began
// anew, and no sample joins scans of the two counts; nor is the new count
// placed by a scan of the count before that the first unit's answer judged
// none of its scans parted from its next (four units, 20 ms, LAN; by hand,
// then the seeds as they came).
TEST(ReceptionSim, TwoUnitsFallingBackToOneCounterShowACountBegunAnewThoughTheFirstWasJudgedNoneOfItsScans)
{
    Schedule s = Base(false, 4, 20000, 38811000);
    s.answerUs = 605;
    s.events = {At(8772, Event::Kind::CutAnswer, -1, -2, 19), At(28253, Event::Kind::Restart, 0, 0, 11),
                At(25894, Event::Kind::NeverHeard, 0, 0, 3), At(24694, Event::Kind::OtherForm, -1, 0, 8),
                At(32893, Event::Kind::Restart, 1, 0, 4)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({598113u, 537804u});
}

// A unit slower than the wait for a while, its question put again, and the
// instrument answered both: from then on it is one answer ahead of what the
// PC awaits. Two answers then come cut short, each a piece of its own, the
// second while the first's rest is still awaited; the second is one the PC
// no longer awaits, but its status and its counter going on from the first
// one's show it an answer: the reader ends the first where it begins rather
// than make one scan of the two pieces, whose values are no scan's (one
// unit, 1000 ms, LAN; then the seeds as they came).
TEST(ReceptionSim, APieceThatBeginsAnAnswerNobodyAwaitsEndsTheCutAnswerBeforeIt)
{
    Schedule s = Base(false, 1, 1000000, 20852000);
    s.answerLength = 26;
    s.answerUs = 2786;
    s.unitExtraUs = {439018};
    s.events = {At(3816, Event::Kind::SlowUnit, 0, 2585682, 6000000), At(12700, Event::Kind::CutAnswer, -1, 0, 9)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({602730u, 622434u});
}

// A unit's question put again after the instrument held an answer, and the
// late answer to the first comes whole, a piece of its own: a scan whose
// values from its first value's low byte on read as "*", a status, and a
// counter a little on from the answer's, on its steps. Two answers cut
// short would hardly come together so as to make just one answer's length:
// the piece is the one answer, not an answer cut where its values seem to
// begin another (whose bytes, with the next answer's head, would make a
// scan no unit took) (three units, 20 ms, LAN; then the seed as it came).
TEST(ReceptionSim, AWholeAnswerInAPieceOfItsOwnIsOneThoughItsValuesLookLikeAnAnswerBegun)
{
    Schedule s = Base(false, 3, 20000, 7625000);
    s.answerUs = 1400;
    s.stopCount = 147;
    s.events = {At(844, Event::Kind::HeldAnswer, -1, 3530000, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({607950u});
}

// The answer the run before left, held into the next run past the wait for
// a following one, is taken for the run's first: a scan its counter says
// this run's count can have taken. The answer after it goes back from it
// (or gives its counter once more with other values), the run's only scan
// read being that first answer: it was the run before's, not the run's first
// scan with the count begun anew after it (one unit, 20 ms, and a TW2200 of
// 2 s counting anew just before its last answers slowed; then the seeds as
// they came).
TEST(ReceptionSim, AScanAfterTheHeldFirstAnswerThatGoesBackFromItShowsThatOneTheRunBefores)
{
    {
        Schedule s = Base(false, 1, 20000, 3050000);
        s.secondRun = true;
        s.events = {At(242, Event::Kind::HeldAnswer, -1, 3969000, 1), At(1173, Event::Kind::HeldAnswer, -1, 1635000, 1)};
        SCOPED_TRACE("a counter that goes back");
        ExpectClean(s, RunSchedule(s));
    }
    {
        Schedule s = Base(true, 1, 2000000, 16000000);
        s.secondRun = true;
        s.events = {At(12440, Event::Kind::Restart, -1, 0, 1), At(12938, Event::Kind::SlowUnit, 0, 3493979, 6000000)};
        SCOPED_TRACE("the same counter once more");
        ExpectClean(s, RunSchedule(s));
    }
    ExpectSeedsClean({616299u, 654378u});
}

// Answers held for seconds leave one unit a scan ahead of the others, and
// the connection goes as that unit's next answer comes: the scan it carried
// goes with it. The sample of the scan the others read only after the
// connection was made anew follows the one before with nothing missing; the
// scan lost lies beyond it, and the gap after it is the connection's, not
// the instrument's overflow (three units, 100 ms, serial; then the seed as
// it came).
TEST(ReceptionSim, AScanLostWithAConnectionPastTheOthersLastIsTheConnectionsGap)
{
    Schedule s = Base(false, 3, 100000, 29328000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1487;
    s.events = {At(10103, Event::Kind::HeldAnswer, -1, 5443000, 1), At(11890, Event::Kind::HeldAnswer, -1, 4804000, 1),
                At(13495, Event::Kind::DropConnection, 2, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
    EXPECT_EQ(o.losses.silent, 1);
    ExpectSeedsClean({617425u});
}

// The unit's answers take some two seconds, and the answer to the next
// run's first question is held 1.3 s more: past the wait, the question
// is put again, and that answer comes just after it, as soon as the unit
// answers; the answer to the question put again follows it in the unit's
// time. The run before's answer came long before, while the line let its
// answers go: both are this run's, the first no answer of the run before
// to be dropped, as a third answer would have shown it (one unit, 2 s; then
// the seed as it came).
TEST(ReceptionSim, TheHeldFirstAnswerAndTheOneAfterItAnswerTheQuestionPutAgainUnlessAThirdFollows)
{
    Schedule s = Base(true, 1, 2000000, 10000000);
    s.unitExtraUs = {1800000};
    s.secondRun = true;
    s.events = {At(13500, Event::Kind::HeldAnswer, 0, 1300000, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    for (const auto& [at, n] : o.notices)
        EXPECT_EQ(n.text.find("the run before left"), std::string::npos) << n.text;
    ExpectSeedsClean({658976u});
}

// A unit slower than the wait for a while: the answer to its question put
// again comes only after the PC gave that one up and asked anew, and the
// answers come one question late from then on, until a whole answer comes
// that answers none of the PC's questions. The scan it carried left the
// instrument: at the stop it is told lost, not left in the instrument (one
// unit, 2 s, serial at 9600 baud; then the seed as it came).
TEST(ReceptionSim, AScanInAWholeAnswerThatAnsweredNoQuestionIsNotToldLeftInTheInstrument)
{
    Schedule s = Base(true, 1, 2000000, 26921000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 1195;
    s.unitExtraUs = {701499};
    s.events = {At(12031, Event::Kind::SlowUnit, -1, 1910124, 7000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.tooSlow, 1);
    ExpectSeedsClean({686819u});
}

// The PC's worker stands still now and then after a question went out, while
// the unit answers: a "no data" says the unit had nothing new when the question met
// it, which was when it began to go out, not when the worker went on. Taken
// at the later time, it bounds a count begun anew past where its scans read
// show it began, and the count waited half a minute to be placed, no sample
// made meanwhile. It is placed within a second or so, its samples going out
// as they are read (three units, 10 ms, the worker standing 8 ms after every
// seventh question, the instrument counting anew).
TEST(ReceptionSim, NoDataBoundsTheCountFromWhenItsQuestionWentOut)
{
    Schedule s = Base(false, 3, 10000, 20000000);
    s.standAfterAskUs = 8000;
    s.standEvery = 7;
    s.events = {At(3000, Event::Kind::Restart, -1, 1, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    // The samples of 6 to 8 s go out then, long before the stop.
    const auto soon = std::count_if(o.sampleTimes.begin(), o.sampleTimes.end(),
                                    [](int64_t t) { return t >= 6000000 && t < 8000000; });
    EXPECT_GE(soon, 150);
}

// A busy network stack holds a question up now and then, a few milliseconds
// past the allowance for its way to the unit: the scan handed out for it was
// taken after the latest time that allowance gives, and a count begun anew
// was bounded from above before "no data" bounds it from below. That is no
// "no data" of a unit holding scans all the same: the count is placed once
// the units caught up with it, its samples going out as they are read, not
// half a minute later (two units, 10 ms, every fifth question held up
// 6 ms, the instrument counting anew).
TEST(ReceptionSim, AQuestionHeldUpOnItsWayDoesNotHoldACountBegunAnewBack)
{
    Schedule s = Base(false, 2, 10000, 20000000);
    s.heldUpUs = 6000;
    s.heldUpEvery = 5;
    s.events = {At(3000, Event::Kind::Restart, -1, 1, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    const auto soon = std::count_if(o.sampleTimes.begin(), o.sampleTimes.end(),
                                    [](int64_t t) { return t >= 6000000 && t < 8000000; });
    EXPECT_GE(soon, 150);
}

// The PC's worker stands still while the answer that first shows a count
// begun anew comes: it reads that answer only when it goes on, and nothing
// it read tells how long the answer had waited on the line. The count is
// placed no later than that read allows, not by when the answer came (two
// units at 10 ms, the second's answers slower than that so the reads never
// catch up, the answer before the first of the new count held past the
// wait; then the seeds as they came).
TEST(ReceptionSim, ACountFirstReadAfterTheWorkerStoodStillIsPlacedByThatRead)
{
    Schedule s = Base(false, 2, 10000, 12000000);
    s.unitExtraUs = {0, 15000};
    s.events = {At(3000, Event::Kind::HeldAnswer, 0, 4000000, 1), At(4000, Event::Kind::Restart, -1, 0, 1),
                At(6500, Event::Kind::Stall, 0, 1000000, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    // The count began at 4 s, the worker went on at 7.5 s: no later than that.
    EXPECT_LE(o.restartedLateTicks, (7500000 - 4000000) / 10000 + 1);
    ExpectSeedsClean({636862u, 680248u, 45757u});
}

// The run before's last answer is held for seconds and the instrument
// hears none of the next run's questions: that answer is the only one the
// next run gets, late after its first question. Its scan is of a count
// begun anew shortly before, so its counter lies within the next run's
// time, past that count's first scan. Told to start, the instrument hands
// out its scans oldest first, and its own first answer would have held
// scan 0: the scan is the run before's and makes no sample of this run
// (one unit, 1 s; the shortest hold shows a counter from before the start;
// then the seeds as they came).
TEST(ReceptionSim, TheOnlyAnswerOfARunPastItsCountsFirstScanIsTheRunBefores)
{
    for (const int64_t heldMs : {4000, 6000, 9000}) {
        Schedule s = Base(false, 1, 1000000, 8500000);
        s.secondRun = true;
        s.events = {At(6000, Event::Kind::Restart, -1, 1, 1), At(7900, Event::Kind::HeldAnswer, 0, heldMs * 1000, 1),
                    At(8100, Event::Kind::NeverHeard, 0, 0, 40)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("the run before's last answer held " + std::to_string(heldMs) + " ms");
        ExpectClean(s, o);
    }
    ExpectSeedsClean({16838u, 17408u});
}

// A count begun anew while the unit's answers are slow: the question that
// met it was put within an interval of its start, its answer came long
// after. The unit catches up, its newest scan comes flagged invalid without
// a counter, and it says "no data": it had not taken the scan after that
// flagged one, not the one after its last counter. Taken for the latter,
// the bound shuts out the point the count began at, the count lies an
// interval late, and the count begun anew after it, met at once, follows
// it as late (one unit, TW2200 of 200 ms; then the seed as it came).
TEST(ReceptionSim, ScansFlaggedWithoutACounterCountInTheBoundOfTheUnitsNoDataAfterThem)
{
    Schedule s = Base(true, 1, 200000, 18000000);
    s.answerUs = 1338;
    s.events = {At(3900, Event::Kind::FlaggedNoCounter, 0, 0, 1), At(8400, Event::Kind::SlowUnit, -1, 590000, 4000000),
                At(9000, Event::Kind::Restart, -1, 1, 1), At(15000, Event::Kind::Restart, -1, 1, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({93220u});
}

// The instrument is silent over a count begun anew: the reads after it
// hand out that count's scans far behind, and it is placed only as the
// next count begins, as late as its reads allow. The question for its last
// scan read was put just before the next count began, and may have reached
// the unit just after: by its own reads that scan lies at the new count's
// start. The new count's first scan, met at once, was taken after it: the
// count that ends lies an interval before that scan at least, and the new
// count where its own reads put it, not an interval past that (one unit,
// 20 ms; then the seed as it came).
TEST(ReceptionSim, ACountPlacedAsTheNextBeginsLeavesTheNextItsPlace)
{
    Schedule s = Base(false, 1, 20000, 12000000);
    s.answerUs = 2868;
    s.events = {At(3000, Event::Kind::Silence, -1, 2000000, 1), At(4000, Event::Kind::Restart, -1, 1, 1),
                At(6920, Event::Kind::Restart, -1, 1, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({94946u});
}

// One unit's answers take some three seconds, and the instrument counts
// anew after that unit handed out its first scans and before the others
// handed out theirs: the others' first scans carry the same counters as the
// slow unit's of the count before. Only the slow unit's next counter, going
// back, would tell; where it is not read again (its answers unheard or of
// another form, the run stopped meanwhile) after a silence or answers that
// could not be used, the scans of the two counts make no sample together:
// a gap, that cause's (three units, 2 s, serial; then the seeds as they
// came).
TEST(ReceptionSim, AUnitsFirstScansLongAfterAnotherWasAskedMakeNoSampleWithItsUntilItIsReadAgain)
{
    {
        Schedule s = Base(false, 3, 2000000, 26424000);
        s.serial = true;
        s.byteUs = 87;
        s.answerUs = 1543;
        s.unitExtraUs = {2913488, 0, 0};
        s.events = {At(1647, Event::Kind::SlowUnit, -1, 2300473, 3000000), At(4407, Event::Kind::NeverHeard, 2, 0, 5),
                    At(5066, Event::Kind::Restart, -1, 1, 1)};
        SCOPED_TRACE("the slow unit asked again only at the stop");
        ExpectClean(s, RunSchedule(s));
    }
    {
        Schedule s = Base(false, 3, 2000000, 41047000);
        s.serial = true;
        s.byteUs = 87;
        s.answerUs = 1413;
        s.unitExtraUs = {2839537, 0, 0};
        s.events = {At(3509, Event::Kind::OtherForm, 0, 0, 11), At(4354, Event::Kind::Restart, -1, 1, 1),
                    At(5959, Event::Kind::InvalidData, 1, 0, 17)};
        SCOPED_TRACE("the slow unit's answers of the other form");
        ExpectClean(s, RunSchedule(s));
    }
    ExpectSeedsClean({637632u, 699104u});
}

// One unit's answers take near three seconds, longer than the wait for an
// answer. In the next run that unit is asked before it answered in that
// run: its question waits as long as the run before saw its slowest unit's
// answers take. Given up after the wait alone, its answer would be taken
// for a silence, and the other unit's scan, read only after it, for one
// handed out late after that silence: the scan both handed out whole would
// be dropped as in doubt and told lost to a silence there was not (two
// units, 2 s, serial; then the seed as it came).
TEST(ReceptionSim, ASlowUnitsFirstAnswerInTheNextRunIsNoSilence)
{
    Schedule s = Base(false, 2, 2000000, 33463000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 2853;
    s.unitExtraUs = {0, 2815818};
    s.secondRun = true;
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.silent, 0);
    ExpectSeedsClean({634847u});
}

// A count begun anew while the instrument hears none of the questions: the
// first answer that carries one of its scans, a counter that falls back
// from the count before's last, is held until the PC makes the connection
// anew, which throws it away; the instrument drops what it held on the new
// connection and hands out its newest scan, far on from the count before's
// last. The PC never read the answer thrown away: for all it can tell the
// count goes on as it was, and the scans it reads are that count's (one
// unit, 500 ms, serial, a counter that begins far from 0; then the seed as
// it came).
TEST(ReceptionSim, ACountBegunAnewShownOnlyInAnAnswerThrownAwayGoesOnAsTheCountBefore)
{
    Schedule s = Base(false, 1, 500000, 45268000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1112;
    s.counterOrigin = 1120486317u;
    s.events = {At(3496, Event::Kind::NeverHeard, -1, 0, 15), At(10098, Event::Kind::HeldAnswer, 0, 2633000, 1),
                At(18891, Event::Kind::Restart, -1, 1, 1), At(42566, Event::Kind::DropOnConnect, 0, 0, 1)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({96016u});
}

// An instrument whose counter begins far from 0, so that every counter
// reads as taken before the run began: its unit turns slow at the end of
// the first run, its last answer three times as long as those before. The
// second run's first answer, held in case the run before left it, comes as
// late as that last answer took, and nothing follows it: it is the run's
// own scan, not one the run before left to be dropped, and the count lies
// as early as that answer allows (one unit, TW2200 of 200 ms, LAN; then the
// seed as it came).
TEST(ReceptionSim, TheFirstAnswerOfARunAfterAUnitTurnedSlowIsTheRunsOwn)
{
    Schedule s = Base(true, 1, 200000, 20000000);
    s.answerUs = 2301;
    s.unitExtraUs = {202330};
    s.counterOrigin = 2358157590u;
    s.secondRun = true;
    s.events = {At(19100, Event::Kind::SlowUnit, 0, 448909, 9000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    for (const auto& [at, n] : o.notices)
        EXPECT_EQ(n.text.find("the run before left"), std::string::npos) << n.text;
    ExpectSeedsClean({681105u});
}

// A family whose "no data" is "*" and its status byte alone hands out scans
// flagged invalid whose counter's first byte is a line feed: each is one
// whole answer, a flagged scan, not a "no data" followed by a stray line
// feed and bytes that answer nothing. Read so, the scans it handed out
// flagged would go untold, or be told left in the instrument at the stop
// (one unit, 500 ms, its counter counting from 0x0AEAF9C0; then the seeds as
// they came).
TEST(ReceptionSim, AFlaggedScanWhoseCounterBeginsWithALineFeedIsOneAnswer)
{
    Schedule s = Base(true, 1, 500000, 10000000);
    s.counterOrigin = 0x0AEAF9C0u;
    s.events = {At(6000, Event::Kind::Flagged, -1, 0, 17)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
    ExpectSeedsClean({26119u, 8807u});
}

// After a silence the connection is made anew, the instrument dropping what
// it held, and from then on the units say "no data" whole: from a unit whose
// "no data" was short till then, each may as well be a scan it flagged
// without its counter (one unit slow, they come no more often than its
// scans), and the third unit's answers come cut short till the stop. Either
// way what the units took before that connection is out of the instrument
// as far as those answers reach: at the stop it is told lost, not left in
// the instrument (three units, 2 s; then the seed as it came).
TEST(ReceptionSim, WholeAnswersWithoutACounterAfterAConnectionMadeAnewTellWhatWentOutOfTheInstrument)
{
    Schedule s = Base(false, 3, 2000000, 16000000);
    s.answerUs = 800;
    s.unitExtraUs = {0, 400000, 0};
    s.events = {At(250, Event::Kind::HeldAnswer, -1, 4000000, 1), At(3500, Event::Kind::DropOnConnect, 0, 0, 1),
                At(7000, Event::Kind::Silence, 0, 5500000, 1),    At(7500, Event::Kind::DropConnection, 0, 0, 1),
                At(13500, Event::Kind::FullNoData, -1, 0, 0),     At(15000, Event::Kind::CutAnswer, 2, -3, 16)};
    ExpectClean(s, RunSchedule(s));
    ExpectSeedsClean({90795u});
}

// The instrument counts anew while one unit's questions go unheard and the
// connection goes; the first scan read after the connection was made anew,
// another unit's, begins the new count. In a long silence after it the
// instrument counts anew once more, and that unit's first two scans of this
// count come whole in the other form, its next in its own: its counter goes
// on by two intervals from the scan before, though it handed out three
// scans since. No counter read falls back and no unit says "no data"; the
// scans the unit could not read show the count begun anew among them, and
// none of its scans of the count before is joined with the others' of the
// new one (three units, 50 ms, serial; then the seed as it came).
TEST(ReceptionSim, ScansInAnswersOfTheOtherFormShowACountBegunAnewWhereTheCounterGoesOnByLess)
{
    Schedule s = Base(false, 3, 50000, 41385000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 299;
    s.stopCount = 340;
    s.seed = 508798;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(3665516, Event::Kind::NeverHeard, 2, 0, 13),
                at(9296066, Event::Kind::Restart, -1, 1, 15),
                at(14937822, Event::Kind::ErrorAnswer, 2, 0, 16),
                at(15509518, Event::Kind::Flagged, 0, 0, 6),
                at(18780706, Event::Kind::DropConnection, -1, 0, 16),
                at(28951418, Event::Kind::Restart, 0, 1, 14),
                at(32830524, Event::Kind::OtherForm, 1, 0, 2),
                at(40330769, Event::Kind::HeldAnswer, 2, 6421000, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    ExpectSeedsClean({508798u});
}

// Every unit answers "no data" for a while although it holds scans; the
// instrument counts anew on its grid meanwhile, and once more off the grid
// within an interval of the second scan of that count. The count in between
// is read late and its reads do not agree on when it began; the next count
// says nothing of it then: that one may have begun within an interval of its
// last scan, so it does not pull the count in between an interval earlier
// (three units, 2 s, serial; then the seed as it came).
TEST(ReceptionSim, ACountWhoseReadsDisagreeIsNotPlacedAnIntervalBeforeTheNextOne)
{
    Schedule s = Base(false, 3, 2000000, 29677000);
    s.serial = true;
    s.answerUs = 2282;
    s.seed = 114489;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(3408806, Event::Kind::InvalidData, -1, 0, 20), at(6900446, Event::Kind::Restart, 0, 1, 5),
                at(10607631, Event::Kind::Restart, 1, 0, 13)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    ExpectSeedsClean({114489u});
}

// The instrument counts anew while one unit's answers come in the other
// form and then as errors, so that it hands out no scan of the count before
// it; two other units each give the counter of their last scan once more
// with other values, then go on from it, while a fourth unit was read past
// that counter already. Each alone may be another unit's answer taken for
// its own, and is judged none of its scans; the second unit agreeing with
// the first shows the count begun anew, as a counter falling back would.
// Taken for the count before, its scans would lie where that count's would
// have, far before their time (four units, 20 ms, the instrument counting
// from before the run; then the seed as it came).
TEST(ReceptionSim, TwoUnitsGivingTheirLastCounterAgainWithOtherValuesAgreeTheCountBeganAnew)
{
    Schedule s = Base(false, 4, 20000, 10141000);
    s.answerUs = 1219;
    s.unitExtraUs = {1200, 0, 0, 0};
    s.countFromBefore = true;
    s.seed = 118716;
    s.events = {At(554, Event::Kind::OtherForm, 0, 0, 9),      At(8267, Event::Kind::Restart, 2, 0, 11),
                At(4080, Event::Kind::Stall, 2, 2306000, 17),  At(8583, Event::Kind::InvalidData, 1, 0, 16),
                At(3820, Event::Kind::Restart, 1, 0, 15),      At(6495, Event::Kind::ErrorAnswer, 0, 0, 19),
                At(2456, Event::Kind::SlowUnit, 1, 11970, 6000000), At(5595, Event::Kind::CutAnswer, 3, -2, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    ExpectSeedsClean({118716u});
}

// One unit answers slowly and its answers come cut short till the stop; the
// instrument drops what it held on a new connection, and after a silence the
// connection is made anew. The other unit's first scan after it skips the
// scans it had taken before that connection: the instrument dropped them,
// and the slow unit's with them, though none of its answers since could be
// read. At a stop whose last question went unanswered those scans are told
// lost, not left in the instrument (two units, 2 s, LAN; then the seed as it
// came).
TEST(ReceptionSim, AScanSkippedAtAConnectionMadeAnewTellsWhatEveryUnitLost)
{
    Schedule s = Base(false, 2, 2000000, 45068000);
    s.answerUs = 2810;
    s.unitExtraUs = {0, 2277256};
    s.events = {At(15822, Event::Kind::CutAnswer, 1, 0, 12), At(23324, Event::Kind::DropOnConnect, 1, 0, 1),
                At(37437, Event::Kind::DropConnection, -1, 0, 17)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_LE(o.losses.unread, 3);
    ExpectSeedsClean({157926u});
}

// The run before ends with a unit that has grown slow, its last question
// unanswered; the next run starts the instrument counting anew. That
// unit's answer to the question of the run before comes soon after this
// run's first question: its counter goes on from the run before's and says
// the scan was taken before the start. It is the run before's, not this
// run's first scan: taken for it, every answer after it would go to the
// question after its own, and the count the run started would be placed
// as one begun anew, early (four units, 2 s; then the seed as it came).
TEST(ReceptionSim, AScanOfTheRunBeforeThatCameSoonAfterTheFirstQuestionIsNotThisRunsFirst)
{
    Schedule s = Base(false, 4, 2000000, 29027000);
    s.answerUs = 1776;
    s.events = {At(26027, Event::Kind::SlowUnit, 0, 3412073, 6000000)};
    s.secondRun = true;
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0);
    ExpectSeedsClean({199999u});
}

// A lone unit on a slow serial line holds an answer for seconds while the
// instrument counts anew; the questions put again meanwhile are answered one
// after the other, the first of them (the new count's first scan) cut by two
// bytes and the next following it closely. The cut one ends where the next
// one's status and counter begin, going on from its own: the two are not
// taken for one answer of the other form, so the next one's counter, fallen
// back, shows the count begun anew, and the new count is not placed as the
// old one going on (one unit, 500 ms, counting from before; then the seed as
// it came).
TEST(ReceptionSim, AnAnswerCutShortRunningIntoTheNextOneLeavesTheNextOneToShowACountBegunAnew)
{
    Schedule s = Base(true, 1, 500000, 28000000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 2950;
    s.countFromBefore = true;
    s.events = {At(3576, Event::Kind::HeldAnswer, -1, 7473000, 1), At(4194, Event::Kind::Restart, -1, 0, 1),
                At(8816, Event::Kind::CutAnswer, 0, -2, 1),         At(13710, Event::Kind::CutAnswer, 0, -2, 11),
                At(24484, Event::Kind::DropConnection, -1, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({237530u});
}

// A second run whose first questions the instrument answers only late, in
// turn behind the answer the run before left: the answer to the first
// question put again carries the new count's second scan and answers no
// question the PC still has out. That scan reached the PC whole and made no
// sample: the gap it leaves after the first sample is told as such, not as
// an overflow the instrument never had (four units, 50 ms, serial, one unit
// slow; then the seeds as they came).
TEST(ReceptionSim, ScanInAnAnswerToNoQuestionAfterTheFirstSampleIsNoOverflow)
{
    Schedule s = Base(false, 4, 50000, 14183000);
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 445;
    s.unitExtraUs = {0, 21840, 0, 0};
    s.countFromBefore = true;
    s.secondRun = true;
    s.events = {At(3893, Event::Kind::Silence, 3, 6533000, 19), At(8466, Event::Kind::HeldAnswer, 0, 6204000, 6),
                At(10176, Event::Kind::HeldAnswer, 0, 4461000, 2), At(3304, Event::Kind::HeldAnswer, 1, 6151000, 19)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({272980u});
}

// The PC's worker stands still, then one unit's answer is held for almost the
// whole wait; meanwhile the instrument counts anew, and by the time the held
// answer comes the units' buffers hold only their newest scans. The held
// answer, the unit's own whole scan, falls back to the new count's first;
// the other units' next scans go on from their last ones, far past the scans
// they skipped, and the unit then goes on from its fallen-back one the same
// way. Another unit skipping scans shows neither count; the unit that fell
// back, going on from its own scan of the new count, shows the count begun
// anew: its scans are placed in the new count, not in the old one (three
// units, 10 ms; then the seed as it came).
TEST(ReceptionSim, AUnitGoingOnFromItsOwnFallenBackScanPastSkippedScansShowsACountBegunAnew)
{
    Schedule s = Base(false, 3, 10000, 19858000);
    s.answerUs = 536;
    s.stopCount = 186;
    s.events = {At(1721, Event::Kind::Stall, 0, 1898000, 7), At(2409, Event::Kind::HeldAnswer, 2, 2875000, 20),
                At(3277, Event::Kind::Restart, 1, 0, 8), At(5947, Event::Kind::Overflow, 0, 25, 1100000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({279743u});
}

// Every unit hands out scans flagged invalid without their counters, then
// answers "no data" for a while although it holds scans, one unit answering
// late; the instrument counts anew on its grid meanwhile. The first scan
// read of that count comes within an interval of the latest start its reads
// allow: met at once, it lies where those reads put it. The next count
// begins off the grid within an interval after its last scan, and so does
// not pull it an interval earlier (three units, 200 ms, one of them slow;
// then the seed as it came).
TEST(ReceptionSim, ACountMetFromItsFirstScanIsNotPlacedAnIntervalBeforeTheNextOne)
{
    Schedule s = Base(false, 3, 200000, 8589000);
    s.answerUs = 1055;
    s.unitExtraUs = {133638, 0, 0};
    s.seed = 288374;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(2685405, Event::Kind::FlaggedNoCounter, -1, 0, 19), at(2994323, Event::Kind::FullNoData, -1, 0, 91),
                at(4643069, Event::Kind::Restart, 0, 1, 7), at(6239230, Event::Kind::Restart, 2, 0, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    ExpectSeedsClean({288374u});
}

// A unit that says "no data" short hands out scans flagged invalid whole, up
// to the stop. Each one begins with the same bytes as the short "no data",
// and its counter's first two bytes read as "e" and a digit: the head of an
// error answer, for all those two bytes tell. The byte after the digits is
// no line end, so it is one answer, a flagged scan, and the scans it stands
// for are told flagged, not left out of the count (one unit, 200 ms, LAN;
// then the seed as it came).
TEST(ReceptionSim, AFlaggedScanWhoseCounterBeginsWithAnErrorCodeIsOneAnswer)
{
    Schedule s = Base(true, 1, 200000, 6000000);
    s.answerUs = 2550;
    s.counterOrigin = 0x65325924u; // "e2" at the head of the counter
    s.events = {At(3000, Event::Kind::Flagged, 0, 0, 100)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({715462u});
}

// A second run on the same connection: a unit of the run before, slow
// for a while, answers that run's last question with a short "no data"
// soon after this run's first question was put, before this run's own
// answer. Taken for this run's, it would make every later answer go to the
// question after its own (two units, 2 s; then the seed as it came).
TEST(ReceptionSim, ASecondRunDoesNotTakeTheRunBeforesLateNoDataForItsFirstAnswer)
{
    Schedule s = Base(false, 2, 2000000, 12000000);
    s.answerUs = 1776;
    s.events = {At(9000, Event::Kind::SlowUnit, 0, 3400000, 6000000)};
    s.secondRun = true;
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
}

// A unit that said "no data" short goes on to say it whole; the connection
// drops and is made anew, and the instrument drops on that connection the
// scans it held. The first answer on the new connection is a whole "no
// data": the same bytes as a scan flagged without its counter, the next one
// of a backlog the instrument kept. The PC takes it for that scan and tells
// the rest of the backlog left in the instrument; which of the two it was
// no answer it was handed can tell (one unit, 1 s, counting from before;
// then the seeds as they came).
TEST(ReceptionSim, AWholeNoDataOnAConnectionMadeAnewMayBeAFlaggedScanOfABacklogKept)
{
    Schedule s = Base(true, 1, 1000000, 16618000);
    s.answerUs = 2231;
    s.countFromBefore = true;
    s.seed = 817574;
    s.events = {At(12059, Event::Kind::SlowUnit, 0, 2098622, 9000000), At(14913, Event::Kind::DropConnection, 0, 0, 9),
                At(13741, Event::Kind::FullNoData, 0, 0, 26), At(12939, Event::Kind::Silence, 0, 187000, 13),
                At(5785, Event::Kind::DropOnConnect, 0, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({817574u, 833577u});
}

// Answers in the other form once put the answers' form in doubt, so a whole
// answer waits the piece gap for bytes that would make it longer. The unit
// answers slowly, its reads behind, and its buffer overflows just after the
// stop: the answer to the stop's question comes whole just before the stop's
// reads end, its piece gap running past that end. It is still read to its
// end: its counter, skipping scans, shows the overflow, and only what the
// instrument held is told left in it (one unit, 100 ms, LAN; then the seed
// as it came).
TEST(ReceptionSim, AnAnswerWholeByTheEndOfTheStopsReadsIsReadToItsEnd)
{
    Schedule s = Base(true, 1, 100000, 6000000);
    s.answerUs = 2882;
    s.events = {At(1000, Event::Kind::OtherForm, -1, 0, 2), At(3000, Event::Kind::SlowUnit, -1, 260000, 9000000),
                At(6200, Event::Kind::Overflow, -1, 5, 900000), At(6239, Event::Kind::SlowUnit, -1, 291250, 1000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({780874u});
}

// The instrument counts anew off the PC's grid before the recording begins
// (a start trigger keeps the samples just before it), so the PC places that
// count's scans only on its own grid; near the end one unit answers whole
// answers without data. The stop falls in the grid step of the next scan,
// which the instrument took only after it: a unit asked at the stop that had
// nothing past its last scan shows so, and that scan is no loss at the end
// (four units, 10 ms; then the seed as it came).
TEST(ReceptionSim, AUnitWithNothingMoreAtTheStopShowsTheNextScanCameAfterIt)
{
    Schedule s = Base(false, 4, 10000, 16342000);
    s.answerUs = 610;
    s.triggerAt = 44;
    s.preTrigger = 4;
    s.seed = 781160;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(372518, Event::Kind::Restart, 0, 0, 8), at(15498403, Event::Kind::FullNoData, 0, 0, 181)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.Lost() + o.losses.flagged, 0);
    ExpectSeedsClean({781160u});
}

// The instrument's counts begin at a counter other than 0. It counts anew
// while it does not answer; the run before reads only the first scan of
// that count before it stops, its last question unheard. The next run
// starts the instrument counting anew, at the same counter, and its units
// answer slowly from then on, so their reads never catch up: its first
// answer, holding that counter, is this run's first scan, not an answer
// the run before left. Dropped for one, the count was placed by the scan
// after it, read seconds later, and every sample lay that much late (two
// units, 100 ms; then the seed as it came).
TEST(ReceptionSim, ThisRunsFirstScanAtTheCounterTheRunBeforeReadLastIsItsOwn)
{
    Schedule s = Base(false, 2, 100000, 24000000);
    s.answerUs = 2610;
    s.counterOrigin = 596659108;
    s.secondRun = true;
    s.events = {At(18950, Event::Kind::Silence, -1, 1000000, 1), At(19000, Event::Kind::Restart, -1, 0, 1),
                At(22700, Event::Kind::NeverHeard, 0, 0, 1), At(25800, Event::Kind::SlowUnit, -1, 60000, 20000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({25005u});
}
// The instrument counts anew twice, each time from the same counter. One
// unit, silent across the first, answers again only after the second: its
// first scan since is the second count's first, the same counter the other
// units gave for the first count's first scan. The answer that would show
// the second count to another unit is held past the stop: the PC never reads
// it, so no answer it read tells the two counts apart, and the sample that
// joins those scans is none it could have known to refuse (three units, 1 s,
// one of them slow; then the seed as it came).
TEST(ReceptionSim, ScansOfTwoCountsNoReadAnswerTellsApartMayMakeOneSample)
{
    Schedule s = Base(false, 3, 1000000, 39763000);
    s.answerLength = 26;
    s.answerUs = 661;
    s.unitExtraUs = {0, 941432, 0};
    s.counterOrigin = 72005269u;
    s.triggerAt = 13;
    s.preTrigger = 5;
    s.seed = 787295;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(5788477, Event::Kind::NeverHeard, 2, 0, 9), at(13323311, Event::Kind::SlowUnit, -1, 700691, 10000000),
                at(20296427, Event::Kind::SlowUnit, 0, 2382450, 4000000), at(26569216, Event::Kind::Restart, 0, 0, 13),
                at(34149529, Event::Kind::Restart, 0, 0, 20), at(35585811, Event::Kind::HeldAnswer, 0, 7988000, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({787295u});
}

// A unit that said "no data" short goes on to say it whole: the PC takes
// each whole one for a scan flagged without its counter until the unit's
// next counter shows it skipped none. Those were "no data", and bound a
// count begun anew as "no data" does: the count is placed once its next scan
// shows up after them, where the reads put it, not left waiting until the
// next restart places it an interval after its last scan, before its true
// start (two units, 100 ms; then the seed as it came).
TEST(ReceptionSim, WholeNoDataTakenForFlaggedScansBoundsACountBegunAnew)
{
    Schedule s = Base(false, 2, 100000, 36303000);
    s.answerUs = 2345;
    s.seed = 721817;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(2630629, Event::Kind::FullNoData, -1, 0, 0), at(13220128, Event::Kind::Restart, -1, 1, 19),
                at(13971176, Event::Kind::OtherForm, 0, 0, 3), at(14424179, Event::Kind::Restart, 0, 1, 3),
                at(36039745, Event::Kind::Restart, -1, 0, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 3);
    ExpectSeedsClean({721817u});
}

// The run before left one unit's questions unanswered, and the first answer
// of the next run comes far later than the instrument's answers do: one of
// them, its scan counting from 0 as the next run's first would. Nothing
// follows for a while, so it is taken for that run's first question, whose
// own answer is held up for seconds while the other unit is asked again and
// again. When the answers come at last they are one more than the questions
// put since: the one taken was the run before's, and each of them answers
// the question before the one it would be taken for. Taken as they came,
// each unit's values were recorded as the other's (two units, 2 s, serial;
// then the seed as it came).
TEST(ReceptionSim, AnswersOneMoreThanTheQuestionsShowTheFirstTakenWasTheRunBefores)
{
    for (const int64_t heldMs : {5000, 9000}) {
        Schedule s = Base(false, 2, 2000000, 16000000);
        s.answerLength = 26;
        s.serial = true;
        s.byteUs = 1042;
        s.answerUs = 1252;
        s.secondRun = true;
        s.events = {At(27, Event::Kind::Silence, 1, 14687000, 19), At(1126, Event::Kind::HeldAnswer, 1, 4262000, 19),
                    At(9941, Event::Kind::HeldAnswer, -1, heldMs * 1000, 6)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("the next run's answers held " + std::to_string(heldMs) + " ms");
        ExpectClean(s, o);
    }
    ExpectSeedsClean({818567u});
}

// A unit that said "no data" short goes on to say it whole; for a while its
// answers come cut short, those that hand out a scan too, so no scan of it
// is read for many intervals. The connection goes and is made anew, and
// from then on the unit answers every question at once with a whole "no
// data", the bytes of a scan flagged without its counter. Far more of those
// came since its last scan than it can have taken scans: one of the last
// that many was "no data", so what it took before that one's question is
// out of the instrument, not told left in it, though ten intervals passed
// since its last scan (one unit, 1 s, LAN; then the seed as it came).
TEST(ReceptionSim, BlanksOutnumberingTheScansSinceTheLastOneShowTheUnitHeldNothing)
{
    Schedule s = Base(true, 1, 1000000, 11200000);
    s.answerUs = 2400;
    s.events = {At(1500, Event::Kind::FullNoData, 0, 0, 0), At(2000, Event::Kind::CutAnswer, 0, -1, 18),
                At(4500, Event::Kind::DropOnConnect, 0, 0, 1), At(6000, Event::Kind::DropConnection, 0, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.unread, 0);
    ExpectSeedsClean({783648u});
}

// One unit's answers take longer than the PC waits for one, from the first:
// the PC tells the instrument silent, and the answer that comes after is, for
// all it can tell, one the instrument held. The other unit's next scan,
// read only after it, is a scan handed out late after that silence, and the
// slow unit's scan of it may be of a count begun anew meanwhile: it makes no
// sample, a gap the silence's. The slow unit then answers only errors (two
// units, 2 s; then the seed as it came).
TEST(ReceptionSim, AnAnswerThatTakesLongerThanTheWaitIsASilenceToThePC)
{
    Schedule s = Base(false, 2, 2000000, 25194000);
    s.answerUs = 567;
    s.unitExtraUs = {0, 3100000};
    s.seed = 901160;
    s.events = {At(4648, Event::Kind::ErrorAnswer, 1, 0, 17)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_GE(CountNotices(o, CReceptionCore::Notice::Kind::NotAnswering), 1);
    ExpectSeedsClean({901160u});
}

// A unit that said "no data" short goes on to say it whole, after its
// scans flagged invalid and answers cut short; meanwhile the instrument
// counts anew, and no valid scan of the new count reaches the PC. The whole
// answers without a counter come between counters that skip none: they said
// "no data", and the next one is read as such. So the unit, heard at the
// stop to have nothing more, held nothing then: the scans the clock says
// were due beyond its counter are no scans left in the instrument (one
// unit, 500 ms; then the seed as it came).
TEST(ReceptionSim, WholeAnswersWithoutACounterBetweenCountersThatSkipNoneSaidNoData)
{
    Schedule s = Base(true, 1, 500000, 25579000);
    s.answerUs = 2175;
    s.unitExtraUs = {113896};
    s.seed = 912049;
    s.events = {At(2003, Event::Kind::Flagged, 0, 0, 19), At(14292, Event::Kind::Restart, 0, 1, 5),
                At(5818, Event::Kind::SlowUnit, 0, 732486, 5000000), At(3063, Event::Kind::CutAnswer, -1, -2, 18),
                At(10589, Event::Kind::FullNoData, -1, 0, 161)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({912049u});
}

// The instrument drops what it held on a connection made anew; one unit
// answers in the other form from shortly before the connection drops, and
// goes on so on the new one. Its answers there, which could not be used,
// each handed out the next scan the instrument took after that connection:
// those scans are out of it, lost to those answers, not left in it (two
// units, 50 ms, serial; then the seed as it came).
TEST(ReceptionSim, AnswersThatCouldNotBeUsedOnAConnectionMadeAnewHandedOutItsScans)
{
    Schedule s = Base(false, 2, 50000, 45237000);
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 455;
    s.stallChance = 0.04;
    s.stallMeanUs = 59000;
    s.seed = 918996;
    s.events = {At(43771, Event::Kind::DropConnection, 1, 0, 3), At(45172, Event::Kind::Stall, 0, 1710000, 20),
                At(37493, Event::Kind::StrayLineFeed, 0, 0, 1),  At(8904, Event::Kind::SlowUnit, 0, 47989, 4000000),
                At(43423, Event::Kind::OtherForm, 1, 0, 19),     At(6690, Event::Kind::DropOnConnect, 1, 0, 12)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_GT(o.losses.unusable, 0);
    ExpectSeedsClean({918996u});
}

// Answers cut short since a while; the instrument's buffer overflows near the
// end, and the answer to the stop's question comes cut short after its
// counter, its rest never coming before the stop's reads end. It is still
// waited for to its end: cut, its counter shows the scan the instrument
// handed out, the scans it skipped gone with the overflow, and only what the
// instrument took after it is told left in it (one unit, 200 ms, LAN; then
// the seed as it came).
TEST(ReceptionSim, AnAnswerCutAfterItsCounterAtTheStopShowsWhatTheInstrumentHeld)
{
    Schedule s = Base(true, 1, 200000, 4888000);
    s.answerUs = 546;
    s.stopCount = 380;
    s.triggerAt = 2;
    s.preTrigger = 1;
    s.events = {At(3551, Event::Kind::NeverHeard, 0, 0, 5),    At(2396, Event::Kind::CutAnswer, 0, 0, 4),
                At(231, Event::Kind::StrayLineFeed, 0, 0, 14), At(1173, Event::Kind::HeldAnswer, -1, 2565000, 3),
                At(1268, Event::Kind::InvalidData, 0, 0, 4),   At(718, Event::Kind::OtherForm, -1, 0, 4),
                At(4581, Event::Kind::Overflow, 0, 2, 1100000), At(4014, Event::Kind::InvalidData, -1, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({983365u});
}

// The instrument counts anew off the PC's grid before the recording begins (a
// start trigger keeps the samples just before it), between two of the PC's
// ticks: placed on the grid, that count lies a fraction of a tick off the
// instrument's time. A silence runs into the stop, which falls in that
// fraction: whether the instrument took the scan there before the stop no
// answer tells, and the scans counted to the end may be one more or fewer
// (one unit, 200 ms, LAN; then the seed as it came).
TEST(ReceptionSim, ACountPlacedWithinATickOfItsStartMayCountOneScanMoreAtTheStop)
{
    Schedule s = Base(true, 1, 200000, 23854000);
    s.answerUs = 348;
    s.triggerAt = 34;
    s.preTrigger = 11;
    s.events = {At(3962, Event::Kind::Flagged, 0, 0, 15),          At(5289, Event::Kind::Restart, 0, 0, 3),
                At(23019, Event::Kind::FullNoData, -1, 0, 145),    At(15437, Event::Kind::Silence, -1, 7199000, 15),
                At(12393, Event::Kind::StrayLineFeed, 0, 0, 10),   At(7937, Event::Kind::FlaggedNoCounter, 0, 0, 7),
                At(2001, Event::Kind::DropOnConnect, -1, 0, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({983100u});
}

// One unit answers "no data" although it holds scans, from the start, while
// the other, slow, hands out the count's first scans; the instrument counts
// anew, and the first unit's first scan, of the new count, comes long after
// the other was last asked, which a silence then keeps from being asked
// again. That unit's "no data" came after the count as it was had taken that
// scan, which it would have held: its scan is of another count, and the
// other's scans of those counters make no sample with it (two units, 500 ms,
// serial; then the seed as it came).
TEST(ReceptionSim, ANoDataAfterTheCountTookTheScanShowsALateFirstScanOfAnotherCount)
{
    Schedule s = Base(false, 2, 500000, 5621000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 1066;
    s.unitExtraUs = {490480, 0};
    s.events = {At(294, Event::Kind::InvalidData, 1, 0, 14), At(1548, Event::Kind::FullNoData, -1, 0, 0),
                At(1716, Event::Kind::Restart, 0, 1, 5), At(2556, Event::Kind::Silence, 1, 10205000, 20)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({988787u});
}

// A unit's answers are slow, and one of them, a scan it flagged invalid,
// is held on its way for longer than an interval; it comes just before
// another unit, asked for its first scan of a count begun anew, answers
// that count's first scan with the counter its scan before had. That unit
// then has nothing more when asked again: the new count began less than an
// interval before that question, so the flagged scan, which came before
// the new count can have taken a scan of its counter, was of the count as
// it was. The slow unit's first scan of the new count, with a counter
// before the flagged one, goes on in the count begun anew, not one begun
// anew once more, and the count's place on the grid holds (three units,
// 500 ms, serial; then the seed as it came).
TEST(ReceptionSim, AFlaggedScanThatCameBeforeACountBegunAnewCanHaveTakenItIsOfTheCountAsItWas)
{
    Schedule s = Base(false, 3, 500000, 10000000);
    s.serial = true;
    s.answerUs = 2781;
    s.unitExtraUs = {0, 546781, 0};
    s.events = {At(494, Event::Kind::Flagged, -1, 0, 5), At(61, Event::Kind::HeldAnswer, 1, 1563000, 2),
                At(2000, Event::Kind::Restart, -1, 1, 6)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({854147u});
}

// The instrument counts anew, off the grid, in a long silence; after it the
// units hand out the scans they held, one unit only in answers cut short,
// another refusing a few reads, and the count begins anew once more, on the
// grid. A unit hands out its first scans of that count before the unit that
// shows it falls back, with counters either count can have given, and the
// units gone past them, the merger decides those scans as a gap. They are
// in doubt all the same as the scans still waiting are: the unit going on
// from them in the count begun anew shows them of it, and the first of them
// bounds where it began, the count placed no later than the reads allow
// (four units, 10 ms, counting from before; then the seed as it came).
TEST(ReceptionSim, ScansInDoubtAtACountBegunAnewBoundItThoughDecidedAsAGap)
{
    Schedule s = Base(false, 4, 10000, 44790000);
    s.answerLength = 26;
    s.answerUs = 491;
    s.unitExtraUs = {0, 0, 0, 5432};
    s.countFromBefore = true;
    s.counterOrigin = 2816727973u;
    s.seed = 853023;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(18346490, Event::Kind::Silence, 0, 14614000, 18), at(22791814, Event::Kind::CutAnswer, 0, 0, 7),
                at(27321610, Event::Kind::ErrorAnswer, 2, 0, 4), at(27408710, Event::Kind::Restart, 0, 0, 18),
                at(36460661, Event::Kind::Restart, 3, 1, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({853023u});
}

// The instrument counts anew twice within little more than an interval, on
// its grid, while one unit answers slowly: that unit hands out the first
// scan of the first new count, the others, asked after the second began,
// the first scan of the second, and the stop's reads end before the slow
// unit's next answer comes. To the PC the three counters 0 are one count
// begun anew (nothing it read tells two counts): the sample joins them
// (three units, 1 s, serial; then the seed as it came).
TEST(ReceptionSim, TwoCountsBegunAnewThatNoAnswerReadTellsApartMakeOneSample)
{
    Schedule s = Base(false, 3, 1000000, 8181000);
    s.serial = true;
    s.answerUs = 2807;
    s.unitExtraUs = {1207388, 0, 0};
    s.seed = 942436;
    s.events = {At(3571, Event::Kind::Stall, 1, 2669000, 16), At(3907, Event::Kind::SlowUnit, 2, 1181148, 4700000),
                At(6504, Event::Kind::Restart, -1, 1, 2), At(7690, Event::Kind::Restart, -1, 1, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({942436u});
}

// The instrument counts anew on its grid in a silence, and its unit, read
// again far behind, then says "no data" whole, so the count stays unplaced
// while it is read; the instrument counts anew once more, off its grid,
// well within an interval after a scan. That second count's first scan,
// taken after the last question answered in the count before and by the
// time its answer shows, lies off every point of the recording's grid:
// it began off the grid, and the count before keeps the place its own
// reads allow rather than one an interval before that scan (one unit,
// 2 s, LAN; then the seed as it came).
TEST(ReceptionSim, ACountBegunAnewOffTheGridLeavesTheCountBeforeWhereItsReadsAllow)
{
    Schedule s = Base(true, 1, 2000000, 30000000);
    s.answerUs = 1500;
    s.events = {At(8000, Event::Kind::Silence, -1, 7000000, 1), At(10500, Event::Kind::Restart, -1, 1, 1),
                At(16500, Event::Kind::FullNoData, 0, 0, 0), At(20700, Event::Kind::Restart, -1, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    ExpectSeedsClean({921979u});
}

// A unit slow to answer, one answer held back besides, passes the wait: the
// question is put again, the PC gives the second up before its answer came,
// and from then on each answer is taken for the question after its own,
// until a "no data" answers the question out and the scan after it comes
// with no question awaited: bytes that answered no question, a whole
// answer's worth. The next scan skips it: the instrument handed it out, its
// buffer did not overflow. A long silence up to the stop then leaves the
// scans after the last sample in the instrument, told left in it, not lost
// to an overflow (one unit, 2 s, LAN; then the seed as it came).
TEST(ReceptionSim, AScanHandedOutInBytesThatAnsweredNoQuestionShowsNoOverflow)
{
    Schedule s = Base(true, 1, 2000000, 57031000);
    s.answerUs = 892;
    s.unitExtraUs = {913485};
    s.seed = 980532;
    s.events = {At(6269, Event::Kind::SlowUnit, -1, 3214084, 7000000), At(7748, Event::Kind::HeldAnswer, 0, 541000, 1),
                At(38920, Event::Kind::Silence, 0, 15418000, 4)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.overflowed, 0);
    ExpectSeedsClean({980532u});
}

// A unit hands out a scan it flagged invalid, and its later answers are
// slow; another unit's answer is held on its way, and the instrument counts
// anew meanwhile, on its grid. The slow unit then answers the new count's
// first scan, its counter fallen back, and next, to its own question on a
// quiet line, the new count's flagged scan: the counter of the flagged scan
// it had handed out in the count as it was. That count hands out no scan
// twice, so that flagged scan is the new count's, and the unit's whole scan
// going on from it shows the count begun anew: it makes no sample with the
// other unit's scan of the count as it was (two units, 500 ms, LAN; then the
// seeds as they came).
TEST(ReceptionSim, AFlaggedScanGivenAgainAfterACounterFellBackShowsTheCountBegunAnew)
{
    Schedule s = Base(false, 2, 500000, 10000000);
    s.answerUs = 2943;
    s.events = {At(151, Event::Kind::Flagged, 1, 0, 1),         At(540, Event::Kind::SlowUnit, 1, 1423937, 1000000),
                At(1686, Event::Kind::HeldAnswer, -1, 2599000, 2), At(2845, Event::Kind::InvalidData, 0, 0, 11),
                At(3812, Event::Kind::Restart, 0, 1, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({1078592u});
}

// The instrument turns slow, its answers taking longer than the wait for
// them: a question is put again, and the late answer to the first comes just
// after, as soon as the unit answers, taken for the only one it heard. The
// answer to the question put again then comes after the next unit was asked,
// far later than that unit answers: it is held, and the next unit's own
// answer, as slow, follows it only after as long. The hold lasts as long as
// the answers now take, so the two are taken in turn, each for its own unit
// (two units, 2 s, serial; then the seed as it came).
TEST(ReceptionSim, AnAnswerToAQuestionGivenUpWaitsForTheNextAsLongAsTheAnswersNowTake)
{
    Schedule s = Base(false, 2, 2000000, 21576000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 2731;
    s.events = {At(5122, Event::Kind::SlowUnit, -1, 2290000, 9000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1050236u});
}

// A lone unit hands out the first scans of a count begun anew on the grid
// only in answers cut short; its first whole answer of that count gives the
// counter of its last scan of the count before, with other values, and the
// scans it hands out after it, flagged invalid with their counters, go on
// from that counter. The count did begin anew: those flagged scans are the
// new count's, told flagged after its first sample, not scans left in the
// instrument at the stop (TW2200, 2000 ms, the PC's worker standing still now
// and then; then the seed as it came).
TEST(ReceptionSim, FlaggedScansGoingOnFromACounterGivenAgainAreOfTheCountBegunAnew)
{
    Schedule s = Base(true, 1, 2000000, 19837000);
    s.answerUs = 1835;
    s.events = {At(6732, Event::Kind::Stall, -1, 1584000, 2), At(8297, Event::Kind::Stall, 0, 159000, 4),
                At(6059, Event::Kind::CutAnswer, -1, 0, 6), At(7241, Event::Kind::Restart, -1, 1, 3),
                At(6709, Event::Kind::Flagged, -1, 0, 10)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    EXPECT_EQ(o.losses.unread, 0);
    EXPECT_EQ(o.losses.flagged, 2);
    ExpectSeedsClean({1018592u});
}

// The run before asks a unit after a long silence and a new connection, and
// the instrument holds that answer, a scan long behind, past the stop and
// the wait the next run gives it. The next run's first question, to another
// unit, goes unheard, and the held answer comes within its wait: taken for
// it, as nothing follows. The unit asked next hands out its first scan of
// the count the instrument was told to start, a counter before the held
// one's: every unit hands out that count's oldest scan first, so the held
// scan was the run before's, and no sample joins it with this run's scans
// (two units, 20 ms, LAN, the instrument counting before the first run or
// not; then the seed as it came).
TEST(ReceptionSim, AnotherUnitsFirstScanBeforeTheHeldOneShowsItTheRunBefores)
{
    for (const bool countFromBefore : {false, true}) {
        Schedule s = Base(false, 2, 20000, 27675000);
        s.countFromBefore = countFromBefore;
        s.secondRun = true;
        s.events = {At(604, Event::Kind::NeverHeard, -1, 0, 7), At(1488, Event::Kind::HeldAnswer, -1, 6441000, 1),
                    At(17564, Event::Kind::NeverHeard, 0, 0, 19), At(22748, Event::Kind::Stall, 0, 2351000, 1)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE(countFromBefore ? "counting from before" : "counting from the start");
        ExpectClean(s, o);
    }
    ExpectSeedsClean({1054440u});
}

// The instrument counted before the run and hands out the oldest scans it
// holds first: the run's first reads, far behind, bound the count loosely,
// and make no sample (the first taken before the run, the next only one
// unit's). A silence follows; the connection is made anew, the instrument
// drops what it held and the units say "no data" until their next scan:
// caught up, the count is placed by those loose reads, though no sample of
// it has gone out. The scan read next bounds it far tighter, and the count's
// first sample goes out with it: the count is placed anew by that read, no
// later than the reads allow (two units, 100 ms, LAN, counting from before;
// then the seed as it came).
TEST(ReceptionSim, ACountPlacedByLooseReadsIsPlacedAnewWhileNoSampleOfItWentOut)
{
    Schedule s = Base(false, 2, 100000, 10000000);
    s.countFromBefore = true;
    s.counterOrigin = 1920605293u;
    const auto at = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {at(0, Event::Kind::DropOnConnect, 0, 0, 1), at(1000, Event::Kind::Silence, -1, 3000000, 1),
                at(2000000, Event::Kind::DropConnection, 0, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1053170u});
}

// The first scans read come before the instrument counts anew, twice and
// off the grid, while one unit is never heard and the connection goes. The
// instrument drops what it held when the connection is made anew, and the
// units say they have nothing. That unit's first scan then shows a counter
// the count begun at the start had taken well before its "no data": the
// count began anew after the scans read before, though no unit was read
// between to show a counter falling back. The count is placed by the reads
// after it, not at the start, and the scans the end counts after the last
// sample are those the instrument took (three units, 2 s, one unit slow;
// then the seed as it came).
TEST(ReceptionSim, ANoDataBeforeAUnitsFirstScanThatTheStartsCountHadTakenShowsTheCountBegunAnew)
{
    Schedule s = Base(false, 3, 2000000, 34379000);
    s.answerLength = 26;
    s.answerUs = 649;
    s.unitExtraUs = {1880687, 0, 0};
    s.events = {At(1399, Event::Kind::NeverHeard, 2, 0, 3), At(1779, Event::Kind::Restart, 2, 0, 12),
                At(4643, Event::Kind::Restart, 1, 0, 3), At(5100, Event::Kind::DropConnection, 2, 0, 1),
                At(10106, Event::Kind::DropOnConnect, 1, 0, 15)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({1035908u});
}

// A silence long enough that the connection is made anew; the instrument
// drops what it held as it is, and answers every question on the new
// connection with an error until the stop. No answer the PC was handed
// tells that backlog from one kept across the connection: the scans after
// the last sample are told left in the instrument, which the check allows
// for what the instrument dropped there unseen (two units, 200 ms, LAN;
// then the seeds as they came).
TEST(ReceptionSim, ScansDroppedOnAConnectionAnsweredOnlyWithErrorsAreNotToldOf)
{
    Schedule s = Base(false, 2, 200000, 25900000);
    s.answerLength = 26;
    s.events = {At(0, Event::Kind::DropOnConnect, -1, 0, 1), At(2000, Event::Kind::Silence, -1, 20600000, 1),
                At(2100, Event::Kind::ErrorAnswer, -1, 0, 40), At(25870, Event::Kind::Silence, -1, 2000000, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_GT(o.losses.unread, 0);
    ExpectSeedsClean({1270589u, 1310348u});
}

// The instrument is not heard for a long while, and in that silence it
// counts anew twice: no scan of the count between reaches the PC. When the
// units answer again, on a connection made anew, their counters have fallen
// back from the last ones read before the silence: the PC sees the count
// begun anew, though not the one between. Far behind the instrument, it
// cannot tell where in the silence the new count began (what the units held
// went with each restart), and places it no later than its reads allow; the
// scans it tells lost in the silence follow from that place (three units,
// 20 ms, serial, a stop count; then the seed as it came).
TEST(ReceptionSim, ACountBegunAnewAfterAnUnreadOneFallsBackFromTheLastCountRead)
{
    Schedule s = Base(false, 3, 20000, 30852000);
    s.answerLength = 26;
    s.serial = true;
    s.answerUs = 100;
    s.stopCount = 312;
    s.events = {At(2483, Event::Kind::NeverHeard, -1, 0, 8), At(4479, Event::Kind::Restart, 0, 1, 17),
                At(6690, Event::Kind::Restart, 2, 1, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({1298670u});
}

// The run before ends in a silence: the instrument holds the answer to its
// last question, and then the one to the first question of the next run,
// asked anew once given up. The held answer of the run before comes first,
// taken for the question given up; the next, the first scan of the count the
// run started, falls back from it and shows it the run before's. That answer
// is the one to the question given up, and the one to the question put again
// follows it in turn: it is awaited before another unit is asked, so the
// units' scans do not change places and the count started goes on as it
// began, on its known start (three units, 20 ms, LAN, a second run; then the
// seed as it came).
TEST(ReceptionSim, AnAnswerThatShowsTheHeldOneTheRunBeforesLeavesItsQuestionsOwnToFollow)
{
    Schedule s = Base(false, 3, 20000, 24895000);
    s.answerUs = 857;
    s.secondRun = true;
    s.events = {At(21900, Event::Kind::HeldAnswer, -1, 7239000, 12), At(23020, Event::Kind::HeldAnswer, -1, 4548000, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0);
    ExpectSeedsClean({1294853u});
}

// The instrument counts anew in a long silence; the first answer after it,
// a unit's first scan of that count, shows the counter fallen back. The PC's
// worker then stands still: the questions put again in the silence are given
// up, the instrument counts anew once more, and the connection goes. No
// answer to a question given up comes on the new connection: what the units
// hand out there is their own. The others are read past the first counter
// of the latest count, and the unit gives that counter once more with other
// values and goes on from it: the count began anew again, and is placed by
// the reads since rather than by that unit's first answer, a scan of the
// count before (four units, 200 ms, an answer of the other form; then the
// seed as it came).
TEST(ReceptionSim, AQuestionGivenUpGetsNoAnswerOnANewConnection)
{
    Schedule s = Base(false, 4, 200000, 37448000);
    s.answerUs = 2975;
    s.counterOrigin = 1793979317u;
    s.events = {At(1304, Event::Kind::Silence, 0, 13288000, 1),     At(7640, Event::Kind::Restart, 0, 1, 1),
                At(17345, Event::Kind::Stall, -1, 10000000, 1),     At(18421, Event::Kind::Restart, 0, 0, 1),
                At(25371, Event::Kind::OtherForm, 0, 0, 1),         At(26046, Event::Kind::DropConnection, -1, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    ExpectSeedsClean({1292397u});
}

// Three units read over the LAN, one slow: a round of questions takes
// longer than the 10 ms interval, so the reads fall far behind the
// instrument. It counts anew on the grid, dropping what the units held; the
// first question put after that meets the new count's first scan, and its
// answer comes just before the next point of the grid, but the PC's worker
// reads it only a moment later, after that point. Nothing the PC read tells
// the two points apart: the count lies on either (then the seed as it came).
TEST(ReceptionSim, AnAnswerReadJustAfterAGridPointPlacesACountBegunAnewOnEitherSide)
{
    Schedule s = Base(false, 3, 10000, 20000000);
    s.seed = 373; // the jitter that brings that answer there
    s.answerUs = 154;
    s.unitExtraUs = {0, 0, 14643};
    s.events = {At(19003, Event::Kind::Restart, 2, 1, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({1287368u});
}

// A unit's answer held long enough that its question is put twice again;
// the two answers after the held one are cut to half their length, and
// the PC stands still while both come, so it reads them together: one
// piece an answer's length, two questions awaited, its second half begun
// with a status and the next scan's counter. The piece is the two answers
// cut, neither a scan: not one answer whose values would be the halves of
// two (a TW2200 unit, 500 ms; then the seed as it came).
TEST(ReceptionSim, TwoAnswersCutInHalfAndReadTogetherAreNoScan)
{
    Schedule s = Base(true, 1, 500000, 20000000);
    s.events = {At(3000, Event::Kind::HeldAnswer, 0, 7500000, 1), At(6000, Event::Kind::CutAnswer, 0, 0, 2),
                At(10300, Event::Kind::Stall, -1, 1000000, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1231937u});
}

// A unit's answer held so long that its question is put again, and the
// instrument counts anew while it is silent to those questions. Given up,
// the next unit is asked on a quiet line and answers as soon as it does:
// its last counter once more, with other values, and then going on from
// it, while the held unit says "no data" though it holds scans. No late
// answer of the questions given up can have been taken for that unit's
// own, and the held unit had passed that counter before: the count began
// anew, and the held unit's scan of the count as it was makes no sample
// with the other's of the new one (two units, 1 s; then the seed as it
// came).
TEST(ReceptionSim, AUnitsOwnAnswerAfterAnotherUnitsQuestionsGivenUpShowsTheCountBegunAnew)
{
    Schedule s = Base(false, 2, 1000000, 9825000);
    s.answerLength = 26;
    s.answerUs = 1345;
    s.events = {At(583, Event::Kind::HeldAnswer, 0, 7301000, 1), At(6182, Event::Kind::Silence, 1, 4653000, 1),
                At(7726, Event::Kind::Restart, -1, 0, 1), At(7941, Event::Kind::StrayLineFeed, 1, 0, 18),
                At(7946, Event::Kind::InvalidData, -1, 0, 17)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1301251u});
}

// The instrument counts anew twice, on its grid, while one unit's answers
// come cut and then slow and the units keep only a few scans: that unit is
// read far behind, scan after scan, before the other, unread meanwhile,
// falls back and shows the count begun anew the second time. The slow
// unit's scans since are in doubt, and each went on from the one before:
// they bound where the new count began, every one of them, not only the
// last few, and the count lies no later than the reads allow (two units,
// 10 ms, LAN, counts beginning further on than 0; then the seed as it
// came).
TEST(ReceptionSim, AUnitsScansReadFarBehindBeforeACountIsSeenBegunAnewBoundItEveryOne)
{
    // (The line's jitter, from the schedule's seed, set apart from 0.)
    for (const uint64_t jitter : {1u, 2u, 3u}) {
        Schedule s = Base(false, 2, 10000, 9049000);
        s.seed = jitter;
        s.counterOrigin = 1771008900u;
        s.answerUs = 463;
        s.events = {At(4392, Event::Kind::CutAnswer, 0, -3, 6), At(4474, Event::Kind::Overflow, 0, 15, 1900000),
                    At(4729, Event::Kind::Restart, 0, 1, 1), At(6077, Event::Kind::SlowUnit, 0, 29100, 3000000),
                    At(6780, Event::Kind::Restart, 0, 1, 1)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("jitter " + std::to_string(jitter));
        ExpectClean(s, o);
        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
    }
    ExpectSeedsClean({1256307u});
}

// A serial answer held after its head, whose values hold "*" and a status
// (scan 42 with 42 as its first value), comes whole with the answers held
// after it: the bytes after that "*" read as a counter 214 steps on, but the
// next answer begins where this one ends, one step on: the answer is whole
// and no scan is made of its values and the next one's head (the reader's
// own cases show the bytes; here the seed as it came).
TEST(ReceptionSim, AStarAmongAHeldAnswersValuesIsNoAnswerWhereTheNextBeginsAtItsEnd)
{
    ExpectSeedsClean({1823378u});
}

// A unit hands out its scans flagged invalid without their counters, and
// its answer is held long while the instrument counts anew on its grid.
// Read after the hold, the new count's scans with counters bound it only
// as early as the last of them, the flagged ones after them not at all,
// so the count is placed late, as far as those reads allow. The instrument
// counts anew once more, on its grid, and the question that meets it is
// answered at once: its time lies before the late count's last sample, so
// the new count goes on an interval after that sample, never back over it
// (one unit, 200 ms, for a few seeds of the line's jitter; then the seeds
// as they came).
TEST(ReceptionSim, ACountBegunAnewGoesOnFromTheLastSampleOfACountPlacedLate)
{
    for (const uint64_t jitter : {0u, 1u, 2u}) {
        Schedule s = Base(false, 1, 200000, 20000000);
        s.seed = jitter;
        s.events = {At(3000, Event::Kind::FlaggedNoCounter, -1, 0, 13), At(4000, Event::Kind::HeldAnswer, 0, 6000000, 1),
                    At(6000, Event::Kind::Restart, 0, 1, 1), At(15000, Event::Kind::Restart, 0, 1, 1)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE("jitter " + std::to_string(jitter));
        ExpectClean(s, o);
        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 2);
        EXPECT_GT(o.restartedLateTicks, 0);
    }
    ExpectSeedsClean({1697643u, 1795848u});
}

// One unit's first answers of the run cannot be used (cut short, or of the
// other form), and it says "no data" though it holds scans, while the other
// units are read. Its first scan read then has the counter that follows
// the scans those answers handed out, one the count at the start had taken
// well before that "no data": the answers may have handed out every scan
// before it, so it is the count's next scan, not a count begun anew, and
// the samples lie at the instrument's times from the start (three units,
// 10 ms, LAN: the answers cut before the "no data" and of the other form
// after it, or all of the other form after it; then the seeds as they
// came).
TEST(ReceptionSim, UnusableAnswersAsManyAsTheScansBeforeAUnitsFirstScanShowNoCountBegunAnew)
{
    const std::vector<std::vector<Event>> cases = {
        {At(0, Event::Kind::CutAnswer, 2, -2, 12), At(0, Event::Kind::InvalidData, 2, 0, 13),
         At(0, Event::Kind::OtherForm, 2, 0, 7)},
        {At(0, Event::Kind::NeverHeard, 2, 0, 1), At(0, Event::Kind::InvalidData, 2, 0, 4),
         At(0, Event::Kind::OtherForm, 2, 0, 18)},
    };
    for (const std::vector<Event>& events : cases) {
        Schedule s = Base(false, 3, 10000, 20000000);
        s.answerUs = 243;
        s.events = events;
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 0) << s.Describe();
    }
    ExpectSeedsClean({1641090u, 1402285u});
}

// A unit whose "no data" is short hands out scans it flagged invalid, and
// its counters begin with "*" and a byte that reads as an answer's status:
// the short "no data" and the head of another answer, read alike. Such a
// counter goes on from the last scan read by whole steps: the bytes are one
// whole answer, the flagged scan it hands out, told lost (a TW2200 unit,
// 2 s, counts beginning further on than 0; then the seed as it came).
TEST(ReceptionSim, AFlaggedScanWhoseCounterBeginsLikeAnAnswerAfterTheShortNoDataIsToldLost)
{
    Schedule s = Base(true, 1, 2000000, 20000000);
    s.counterOrigin = 705703669u;
    s.events = {At(9500, Event::Kind::Flagged, 0, 0, 3)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(o.losses.flagged, 3);
    ExpectSeedsClean({1413507u});
}

// A lone unit counts anew just after its first scan read; its next answers
// come in the other form, each a scan handed out that cannot be read, and
// then it flags its scans invalid. The first flagged counter goes on from
// the scan read by no more than the answers between handed out: one count
// gives no scan twice, so the count began anew among them, and every scan
// of the new count is told lost, not only those the counters skip (a TW8400
// unit, 500 ms; then the seed as it came).
TEST(ReceptionSim, AFlaggedCounterPastScansUnreadByLessThanThoseShowsTheCountBegunAnew)
{
    Schedule s = Base(false, 1, 500000, 4000000);
    s.events = {At(26, Event::Kind::Restart, 0, 1, 1), At(437, Event::Kind::OtherForm, 0, 0, 3),
                At(1757, Event::Kind::Flagged, -1, 0, 18)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({1539466u});
}

// The instrument drops what it holds when a connection is made. One unit
// answers only errors, so its scans stay in the instrument while the other
// units hand theirs out; then the connection goes and is made anew, and a
// unit whose next scan the instrument had taken well before that says "no
// data" on the new connection: the instrument dropped what it held then,
// every unit's alike. It is silent to the stop's question, and the scans
// the erring unit had not handed out by the new connection are told lost
// with it, not left in the instrument (three units, 2 s, serial; then the
// seed as it came).
TEST(ReceptionSim, NoDataOnANewConnectionShowsEveryUnitsScansDropped)
{
    Schedule s = Base(false, 3, 2000000, 16000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 322;
    s.events = {At(3893, Event::Kind::DropOnConnect, -1, 0, 1), At(8624, Event::Kind::ErrorAnswer, 1, 0, 20),
                At(13909, Event::Kind::DropConnection, -1, 0, 1), At(15819, Event::Kind::Silence, -1, 7427000, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1752779u});
}

// A lone unit flags its scans, then answers in the other form for a while,
// and the instrument counts anew meanwhile, on its grid. The first scan
// read after that, flagged, gives the unit's last counter once more: it
// hands out no scan twice, so the count began anew. Its answers then turn
// slow, and the end tells what the unit handed out of the new count as
// handed out, not as left in the instrument by the old count's clock (a
// TW2200 unit, 1 s; then the seed as it came).
TEST(ReceptionSim, ALoneUnitsFlaggedCounterGivenAgainShowsTheCountBegunAnew)
{
    Schedule s = Base(true, 1, 1000000, 18540000);
    s.answerUs = 1309;
    s.events = {At(2997, Event::Kind::Flagged, -1, 0, 14), At(3852, Event::Kind::FullNoData, 0, 0, 0),
                At(5099, Event::Kind::OtherForm, -1, 0, 13), At(6657, Event::Kind::Restart, 0, 1, 4),
                At(15730, Event::Kind::SlowUnit, -1, 870680, 6000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({1787529u});
}

// One unit is slow and hands out its first scan of the count the instrument
// was told to start; a silence keeps the other unread while the instrument
// counts anew on its grid, from where its counts begin, and that unit's
// first scan is the new count's, of the same counter. It may as well be the
// count's as it was, held: the first unit's next counter tells (given again,
// or going on). The connection is made anew and the units say "no data" a
// while though they hold scans: after a new connection that tells neither
// count (it may have dropped what they held), and the first scan of each
// makes no sample together until the first unit's next counter shows the
// count begun anew. Also where the counts begin further on than 0: the late
// scan is seen there as well (two units, 1 s, LAN; then the seed as it
// came).
TEST(ReceptionSim, NoDataAfterANewConnectionTellsNotWhichCountAUnitsFirstScanHandedOutLateIsOf)
{
    for (const uint32_t origin : {0u, 3203930542u}) {
        Schedule s = Base(false, 2, 1000000, 31655000);
        s.counterOrigin = origin;
        s.answerUs = 1171;
        s.unitExtraUs = {1408786, 0};
        s.events = {At(119, Event::Kind::Silence, -1, 4484000, 1), At(719, Event::Kind::Restart, 1, 1, 1),
                    At(8395, Event::Kind::DropConnection, 1, 0, 1), At(9583, Event::Kind::InvalidData, -1, 0, 5)};
        const Outcome o = RunSchedule(s);
        SCOPED_TRACE(origin == 0 ? "counting from 0" : "counting from further on");
        ExpectClean(s, o);
        EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    }
    ExpectSeedsClean({1253833u});
}

// One unit is slow and hands out its first scan of the count the instrument
// was told to start; questions go unanswered a long while (some answers come
// late, others never) while the instrument counts anew on its grid, from 0.
// The other units hand out their first scans long after, the new count's,
// of counters the first unit had: they may be the count's as it was as well.
// The first unit gives its counter once more with other values, to its own
// question on a quiet line, and goes on from it. Another unit's scans taken
// since questions were given up may be a third unit's come late, but that
// one had surely passed the counter: a late answer of its with that counter
// would show the count begun anew all the same. The count began anew, and
// the first scans make no sample together (three units, 2 s, LAN; then the
// seed as it came).
TEST(ReceptionSim, ACounterGivenAgainAfterOthersScansHandedOutLateShowsTheCountBegunAnew)
{
    Schedule s = Base(false, 3, 2000000, 43349000);
    s.answerUs = 1216;
    s.unitExtraUs = {2089702, 0, 0};
    s.events = {At(744, Event::Kind::NeverHeard, -1, 0, 4), At(8370, Event::Kind::Restart, 1, 1, 1),
                At(14837, Event::Kind::HeldAnswer, -1, 6585000, 11), At(33459, Event::Kind::NeverHeard, 2, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({1414565u});
}

// One unit's answers held for seconds, its question put again meanwhile
// and given up; then the answers come one right after the other on a
// serial line, the first whole, those after it cut to half their length.
// The first is taken for the question out (a unit alone: any answer of its
// own is its own), but the question given up still has its answer to
// come: two cut answers that follow each other closely are two answers,
// not one whose values would be the halves of two (a TW2200 unit, 1 s;
// then the seed as it came).
TEST(ReceptionSim, AnswersCutShortAfterAQuestionGivenUpAreNotReadAsOne)
{
    Schedule s = Base(true, 1, 1000000, 24000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 601;
    s.events = {At(2826, Event::Kind::SlowUnit, 0, 798501, 8000000), At(8481, Event::Kind::HeldAnswer, 0, 3478000, 9),
                At(12291, Event::Kind::HeldAnswer, -1, 7985000, 3), At(18241, Event::Kind::CutAnswer, -1, 0, 8)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1487702u});
}

// A second run on the same connection: the run before's last question,
// to a unit without a new scan, is answered "no data" past every wait it
// had, just after this run's first question was put, and meanwhile the
// units have turned slow: this run's own answer comes most of a second
// after it. The held one came far later than the units' answers took in
// the run before, so this run's answer is waited for as long as its
// question's wait: taken for it, every later answer went to the question
// after its own, four units' values changing places (four units, 500 ms,
// serial; then the seed as it came).
TEST(ReceptionSim, ARunsFirstAnswerIsWaitedForPastTheRunBeforesLateNoData)
{
    Schedule s = Base(false, 4, 500000, 4000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 479;
    s.secondRun = true;
    s.events = {At(1582, Event::Kind::FullNoData, 2, 0, 166), At(3062, Event::Kind::HeldAnswer, 1, 2948000, 7),
                At(3431, Event::Kind::SlowUnit, -1, 734436, 4000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1720034u});
}

// The same where the run before's late answer is a scan, from a unit that
// had a new one: its counter alone does not show it the run before's (a
// count may begin at any counter), and it came soon after this run's
// first question, far later all the same than the units' answers took in
// the run before. This run's own answer, most of a second later, is
// waited for; taken for it, the held scan made every later answer go to
// the question after its own (four units, 500 ms, serial).
TEST(ReceptionSim, ARunsFirstAnswerIsWaitedForPastTheRunBeforesLateScan)
{
    Schedule s = Base(false, 4, 500000, 4000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 479;
    s.secondRun = true;
    s.events = {At(3062, Event::Kind::HeldAnswer, 1, 2948000, 7), At(3431, Event::Kind::SlowUnit, -1, 734436, 4000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
}

// A run that ends while the instrument is silent leaves a question
// unanswered. The next run on the same connection begins a count at a
// counter further on than 0, and the answer to its first question, that
// count's first scan, is held so long that the question is put again; the
// answer to the one put again follows it at once, in the other form, and
// the unit's answers are slow after that, read further behind scan after
// scan. The held answer's counter falls back from the last one the run
// before read, and no third answer follows the two: both are this run's,
// the held one its first scan, which bounds where its count began; thrown
// away as the run before's, the count lay later than the reads allow.
// Where the instrument began a count on its own as the run before ended,
// the run before's held answer carries that count's first scan, its
// counter falling back alike, and the next run's two answers follow it:
// the third shows the held one the run before's, none of the next run's
// samples (one unit, 50 ms; then the seed as it came).
TEST(ReceptionSim, AHeldFirstAnswerOfACountBegunAnewIsTheNextRunsWhereNoThirdFollows)
{
    {
        Schedule s = Base(false, 1, 50000, 40000000);
        s.counterOrigin = 3354124934u;
        s.secondRun = true;
        s.events = {At(38000, Event::Kind::Silence, -1, 3000000, 1), At(38100, Event::Kind::HeldAnswer, 0, 4000000, 1),
                    At(38200, Event::Kind::OtherForm, 0, 0, 6), At(38300, Event::Kind::SlowUnit, 0, 80000, 40000000)};
        SCOPED_TRACE("the next run's own first answer held");
        ExpectClean(s, RunSchedule(s));
    }
    {
        Schedule s = Base(false, 1, 50000, 40000000);
        s.counterOrigin = 3354124934u;
        s.secondRun = true;
        s.events = {At(38500, Event::Kind::Restart, -1, 1, 1), At(38510, Event::Kind::HeldAnswer, 0, 7500000, 1)};
        SCOPED_TRACE("the run before's answer held, of a count begun on its own");
        ExpectClean(s, RunSchedule(s));
    }
    ExpectSeedsClean({1411511u});
}

// One unit turns slow: its answer to a question comes seconds late, after
// the question was put again, and as long after the one put again as the
// unit's answers took before. Taken for the only one heard, the one put
// again is given up too soon and the next unit asked; the answer to the
// one given up then comes, far later than that unit ever answers. It may
// be the one given up (its own question still to be answered) or its own
// from a unit turned slow: it is not used, its scan told lost, and its
// question put again. Taken for its own, every answer after it went to the
// question after its own, the units' values changing places for the rest
// of the run (two units, 1 s, LAN; then the seed as it came).
TEST(ReceptionSim, AnAnswerFarLaterThanItsUnitAnswersAfterAnotherUnitsQuestionGivenUpIsNotTakenForItsOwn)
{
    Schedule s = Base(false, 2, 1000000, 27254000);
    s.answerUs = 2004;
    s.unitExtraUs = {0, 578452};
    s.stopCount = 52;
    s.events = {At(4279, Event::Kind::SlowUnit, 1, 2775113, 5000000), At(7224, Event::Kind::HeldAnswer, 0, 5309000, 19)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1886388u});
}

// Two units, the first slow: its scan 0 comes long after the start. The
// count begins anew just before that, and every unit says "no data" a few
// times though it holds scans. The second unit's first scan, counter 0
// too, comes held long after, and its next answer gives counter 0 once
// more with other values: the count began anew again. Its "no data" after
// the start count had taken scan 0 shows its scan 0 of another count than
// the first unit's; when the first unit gives counter 0 again, the two
// scans 0 read before make no sample together (two units, 2 s, serial;
// then the seed as it came).
TEST(ReceptionSim, ALateFirstScanItsOwnNoDataShowsOfAnotherCountJoinsNoOldScanWhenTheOtherFallsBack)
{
    Schedule s = Base(false, 2, 2000000, 20766000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1104;
    s.unitExtraUs = {1025448, 0};
    s.events = {At(86, Event::Kind::InvalidData, -1, 0, 4), At(996, Event::Kind::Restart, -1, 0, 1),
                At(4428, Event::Kind::HeldAnswer, 1, 3610000, 1), At(7431, Event::Kind::Restart, -1, 0, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2040050u});
}

// Four units, the last answering "e03" to every question after its first
// scan. The connection goes and is made anew, and the instrument drops
// what it held on it: of the others, only one held a scan then, one its
// question lost with the connection can have handed out. Nothing the PC
// was handed tells the drop from a backlog kept: the last unit's scans it
// tells left in the instrument are those it took since its first (four
// units, 2 s, LAN; then the seed as it came).
TEST(ReceptionSim, ADropOnConnectNoAnswerShowsLeavesTheErringUnitsScansToldLeft)
{
    Schedule s = Base(false, 4, 2000000, 26452000);
    s.answerLength = 26;
    s.answerUs = 2770;
    s.unitExtraUs = {0, 0, 1502986, 0};
    s.events = {At(3170, Event::Kind::ErrorAnswer, 3, 0, 16), At(10170, Event::Kind::DropOnConnect, 0, 0, 2),
                At(17571, Event::Kind::HeldAnswer, 1, 876000, 14), At(18756, Event::Kind::DropConnection, 3, 0, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1990827u});
}

// A second run on the same connection: the run before ended with a
// question to a unit that had turned slow still out, and its answer, a
// scan that unit took long before this run's start, comes less than half
// a second after this run's first question, to that same unit, the units'
// answers in the run before having taken longer than that. Nothing follows
// within the wait, so it is taken for this run's first answer, but in
// doubt: its counter says it was taken before the instrument was told to
// start. This run's own answer comes seconds later, then the next unit's
// at once: one answer more than the questions put since shows the held one
// the run before's, and each answer goes to its own question. Taken for
// this run's without doubt, every later answer went to the question after
// its own, four units' values changing places (four units, 2 s, LAN, the
// PC's worker standing still now and then; then the seed as it came).
TEST(ReceptionSim, ARunsFirstAnswerTakenBeforeTheStartIsInDoubtThoughItCameSoon)
{
    Schedule s = Base(false, 4, 2000000, 19366000);
    s.answerLength = 26;
    s.answerUs = 621;
    s.secondRun = true;
    s.stallChance = 0.008;
    s.stallMeanUs = 17000;
    s.events = {At(6417, Event::Kind::SlowUnit, -1, 1556060, 8000000),
                At(16309, Event::Kind::SlowUnit, 0, 3796591, 6000000),
                At(16835, Event::Kind::Stall, 1, 2995000, 19), At(12585, Event::Kind::SlowUnit, 1, 792172, 3000000),
                At(5542, Event::Kind::SlowUnit, 3, 5859826, 9000000), At(2682, Event::Kind::CutAnswer, -1, 0, 11)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1964692u});
}

// A unit that answers only errors for a while still holds its scans: when
// the instrument counts anew meanwhile, twice, and the unit then hands out
// the last count's first scans, their counters and bytes are those the
// count between would have given, which another unit went on handing out;
// no answer the PC read tells the two counts apart for it, and the samples
// that join them are not held against it. (An error answer is no "no data":
// it shows nothing of where the unit's scans stand.) (Two units, 1 s, LAN;
// then the seed as it came.)
TEST(ReceptionSim, ErrorAnswersAcrossRestartsShowNothingOfTheUnitsScans)
{
    Schedule s = Base(false, 2, 1000000, 8000000);
    s.seed = 2074265; // the line's timing as it came
    s.answerUs = 2751;
    s.events = {At(400, Event::Kind::Stall, 1, 2849000, 7), At(1621, Event::Kind::Restart, 0, 0, 13),
                At(2919, Event::Kind::ErrorAnswer, 1, 0, 5), At(4126, Event::Kind::SlowUnit, 0, 2680567, 9000000),
                At(6263, Event::Kind::StrayLineFeed, 1, 1, 3), At(7846, Event::Kind::Restart, 0, 1, 16),
                At(7956, Event::Kind::OtherForm, 0, 0, 9)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2074265u});
}

// The units say "no data" for a while after the start although they hold
// scans, then one unit hands out its first scans cut short, one answer
// each, and the connection goes and is made anew before that unit's next
// scan comes whole. The answers before the new connection that could not
// be used may have handed out every scan before it: its "no data" alone
// does not show the count begun anew, and the run's first samples lie at
// the instrument's times from the start (two units, 20 ms; then the seed as
// it came).
TEST(ReceptionSim, ScansCutShortBeforeANewConnectionMayHoldTheOnesBeforeTheNextScan)
{
    Schedule s = Base(false, 2, 20000, 6000000);
    s.answerLength = 26;
    s.answerUs = 924;
    s.unitExtraUs = {0, 29316};
    s.events = {At(0, Event::Kind::InvalidData, -1, 0, 17), At(300, Event::Kind::CutAnswer, 0, -2, 4),
                At(1900, Event::Kind::DropConnection, -1, 0, 11)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2038291u});
}

// A lone unit, slow by now, answers the last question of a run so late
// that a second run on the same connection has begun, a count begun anew
// on its own since that run's last read, and put its own questions, none
// of them heard: that answer, the first scan of the count begun anew, is
// the only one the second run reads. Its counter says it may be the
// second run's count's first scan, answering a later question of that run
// after the earlier ones went unheard, and the PC takes it for that; it
// is checked as that scan (one unit, 2 s, serial; then the seed as it
// came).
TEST(ReceptionSim, TheRunBeforesLateAnswerAloneIsTakenForTheRunsFirstScan)
{
    Schedule s = Base(true, 1, 2000000, 24970000);
    s.serial = true;
    s.answerUs = 769;
    s.secondRun = true;
    s.events = {At(3659, Event::Kind::Restart, -1, 0, 4), At(15402, Event::Kind::NeverHeard, 0, 0, 7),
                At(736, Event::Kind::NeverHeard, 0, 0, 9), At(17332, Event::Kind::SlowUnit, 0, 2855686, 9000000),
                At(950, Event::Kind::HeldAnswer, -1, 3904000, 4)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({1965321u});
}

// One unit's answers turn slow and are held for seconds: its question is
// put again, the first is answered, and the one put again, unanswered long
// after, is given up. The next unit is asked, and an answer comes far
// later than that unit answers: the one given up's, come late, or the
// asked unit's own, slow too now. Nothing follows within the while the
// answers are held: the PC cannot tell whose values it holds. Taken for
// the question out, every later answer went to the question after its
// own, the units' values changing places; the answer is not used, its
// scan counted lost, and the question out is put again (two units, 2 s,
// LAN; the same on a serial line at 500 ms; then the seeds as they came).
TEST(ReceptionSim, AnAnswerAfterAQuestionGivenUpOfWhichUnitCannotBeToldIsNotUsed)
{
    struct Case {
        const char* name;
        bool serial;
        int64_t intervalUs;
        int64_t answerUs;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"LAN, 2 s", false, 2000000, 2899,
         {At(3000, Event::Kind::SlowUnit, 0, 3802914, 10000000), At(5500, Event::Kind::HeldAnswer, 0, 7673000, 8),
          At(16000, Event::Kind::SlowUnit, -1, 5334693, 6000000)}},
        {"serial, 500 ms", true, 500000, 926,
         {At(17745, Event::Kind::HeldAnswer, 0, 2751000, 10), At(18304, Event::Kind::HeldAnswer, 1, 3850000, 3),
          At(18643, Event::Kind::HeldAnswer, -1, 6577000, 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Schedule s = Base(false, 2, c.intervalUs, 30000000);
        s.answerLength = c.serial ? 28 : 26;
        s.serial = c.serial;
        s.byteUs = 87;
        s.answerUs = c.answerUs;
        s.events = c.events;
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
    ExpectSeedsClean({1929488u, 2055566u});
}

// Over the LAN an answer cut in half is followed, as a piece of its own and
// hundreds of milliseconds later, by the head of another (the first scan of
// a count begun anew, its counter fallen back), one question out: the two
// are no scan, though that counter does not go on from the cut one's (then
// the seed as it came).
TEST(ReceptionSim, AnAnswersHeadComeApartAfterACutOneIsNoPartOfIt)
{
    ExpectSeedsClean({2465397u});
}

// A unit's answer is held for a second, and another's question was given up
// before it (or it is a second run's first answer, and the run before left
// a question unanswered): it comes alone, far later than the unit answers,
// and the PC, unable to tell whose question it answered, does not use it.
// The scan it carried was taken all the same by the time it came, whoever
// handed it out; where the asked unit's next scan is the one an interval on
// from it, the two are of one count, and it bounds where that count began:
// a count begun anew (or a second run's, its counter not begun at 0) is
// placed no later than that scan allows, not as late as the next scan read
// (three units, 10 ms and 500 ms, LAN; then the seeds as they came).
TEST(ReceptionSim, AScanSetAsideAsPerhapsAnotherQuestionsStillBoundsItsCount)
{
    struct Case {
        const char* name;
        int64_t intervalUs;
        int64_t runUs;
        int64_t answerUs;
        std::vector<int64_t> unitExtraUs;
        uint32_t counterOrigin;
        bool secondRun;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"count begun anew, a question given up before", 10000, 20000000, 670, {12284, 0, 0}, 0, false,
         {At(258, Event::Kind::NeverHeard, 0, 0, 2), At(5250, Event::Kind::SlowUnit, 0, 29188, 2000000),
          At(7505, Event::Kind::HeldAnswer, -1, 1075000, 3), At(8707, Event::Kind::Restart, -1, 1, 5)}},
        {"a second run's first answer", 500000, 37379000, 2389, {0, 0, 0}, 262891502, true,
         {At(17681, Event::Kind::SlowUnit, 2, 410795, 1000000), At(33233, Event::Kind::NeverHeard, 2, 0, 4),
          At(35133, Event::Kind::HeldAnswer, -1, 1152000, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Schedule s = Base(false, 3, c.intervalUs, c.runUs);
        s.answerUs = c.answerUs;
        s.unitExtraUs = c.unitExtraUs;
        s.counterOrigin = c.counterOrigin;
        s.secondRun = c.secondRun;
        s.events = c.events;
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
    ExpectSeedsClean({2202682u, 2596706u, 2528788u});
}

// The scans told left in the instrument at the stop are those it can still
// hold, and no skip is told lost to an overflow that another cause explains.
// Units that handed out their last scans in answers of the other form and
// then said "no data" hold none of them, though the scans of theirs that
// another unit's would join still wait: those are lost to the answers that
// could not be used, not left in the instrument. A lone unit whose question
// was put again, its scan the answer to the first, may have handed out its
// next scans to the others, their answers lost with the connection: the
// scan it skipped on the connection made anew shows no drop, and what it
// held is still in it. And a slow unit whose every answer since its
// backlog overflowed came in the other form showed the PC no skip: what
// the overflow dropped it cannot tell from scans still held (three units,
// 2 s, LAN; one unit, 500 ms, LAN; three units, 2 s, serial; then the
// seeds as they came).
TEST(ReceptionSim, ScansToldLeftInTheInstrumentAreThoseItCanStillHold)
{
    struct Case {
        const char* name;
        uint64_t seed; // the line's timing (0: none of a seed's)
        bool tw2200;
        int units;
        int64_t intervalUs;
        int64_t runUs;
        bool serial;
        int64_t answerUs;
        std::vector<int64_t> extraUs;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"other form, then no data", 0, false, 3, 2000000, 29879000, false, 640, {0, 0, 0},
         {At(792, Event::Kind::ErrorAnswer, 2, 0, 9), At(2187, Event::Kind::SlowUnit, 1, 1829570, 2000000),
          At(17681, Event::Kind::OtherForm, 0, 0, 18), At(23574, Event::Kind::OtherForm, -1, 0, 9)}},
        {"questions put again, the connection made anew", 0, true, 1, 500000, 43743000, false, 691, {358045},
         {At(23090, Event::Kind::HeldAnswer, 0, 7516000, 5), At(25863, Event::Kind::HeldAnswer, 0, 6980000, 18),
          At(37127, Event::Kind::DropConnection, 0, 0, 7)}},
        {"an overflow behind the other form", 2442633, false, 3, 2000000, 42476000, true, 816, {1957697, 0, 0},
         {At(5019, Event::Kind::HeldAnswer, 1, 4328000, 9), At(7442, Event::Kind::OtherForm, 0, 0, 14),
          At(9220, Event::Kind::DropConnection, 0, 0, 14), At(11075, Event::Kind::DropOnConnect, 1, 0, 9),
          At(16645, Event::Kind::DropOnConnect, 2, 0, 17), At(35681, Event::Kind::Overflow, 0, 5, 1700000),
          At(36366, Event::Kind::Flagged, -1, 0, 14), At(39244, Event::Kind::OtherForm, 1, 0, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Schedule s = Base(c.tw2200, c.units, c.intervalUs, c.runUs);
        s.seed = c.seed;
        s.answerLength = c.tw2200 || !c.serial ? 26 : 28;
        s.serial = c.serial;
        if (c.serial)
            s.byteUs = 1042; // 9600 baud
        s.answerUs = c.answerUs;
        s.unitExtraUs = c.extraUs;
        s.events = c.events;
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
    ExpectSeedsClean({2109547u, 2442633u, 2472463u});
}

// The connection is made anew while a slow unit's answers are late, and
// the instrument, which drops what it holds when a connection is made, has
// counted anew on its grid a while before: the slow unit's late answer
// shows its counter fallen back, and the first scans read after the new
// connection come after each unit's own "no data" to a question put
// seconds after the count as it was had taken them. Their counters go on
// from those the count as it was had shown, but they are no scans of it:
// the count begun anew is placed by its reads, on the grid, not taken for
// the old one going on and recorded seconds early (three units, 2 s, LAN;
// then the seed as it came).
TEST(ReceptionSim, ScansAfterNoDataThatTheOldCountTookLongBeforeShowTheCountBegunAnew)
{
    Schedule s = Base(false, 3, 2000000, 16000000);
    s.seed = 2186574; // the line's timing as it came
    s.answerUs = 2295;
    s.events = {At(795, Event::Kind::DropOnConnect, -1, 0, 10), At(2313, Event::Kind::SlowUnit, 0, 3805864, 9000000),
                At(3725, Event::Kind::Restart, -1, 1, 18), At(8776, Event::Kind::DropConnection, 1, 0, 2)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2186574u});
}

// One unit answers only errors while the instrument counts anew twice, off
// its grid; the other hands out the first scans of the count between, and
// the first unit then hands out the last count's first scan, whose counter
// and bytes are those the count between would have given it. The sample
// that joins the two is, for all the PC can tell, the count between's
// scan: it lies at that one's time, not the later count's (two units, 2 s,
// LAN; then the seed as it came).
TEST(ReceptionSim, ASampleJoiningTwoCountsThePcCannotTellApartLiesAtTheEarlierOnesTime)
{
    Schedule s = Base(false, 2, 2000000, 28677000);
    s.seed = 2350306; // the line's timing as it came
    s.answerLength = 26;
    s.answerUs = 1500;
    s.unitExtraUs = {2539767, 0};
    s.stallChance = 0.026;
    s.stallMeanUs = 28000;
    s.events = {At(3744, Event::Kind::Restart, -1, 0, 8), At(4026, Event::Kind::Restart, -1, 1, 18),
                At(5917, Event::Kind::Stall, 0, 2417000, 10), At(14700, Event::Kind::ErrorAnswer, 0, 0, 3),
                At(20656, Event::Kind::Restart, 1, 0, 18), At(22136, Event::Kind::Overflow, 1, 2, 900000),
                At(25148, Event::Kind::ErrorAnswer, 1, 0, 2), At(25168, Event::Kind::Restart, 0, 0, 9)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2350306u});
}

// After a question given up, the first answer to come is the question
// out's own only where it took about as long as the asked unit usually
// answers. One that came far sooner (another unit's question was given up:
// that one's late answer, the asked unit's own following), or far later
// where the same unit's questions were given up (one of theirs, the
// question out still to be answered), is held until it is clear how many
// answers come, as long as the units answer lately; those beyond the
// questions out go to the ones given up. Taken for the question out, the
// next unit's question was given the answer still to come, and each unit's
// values were recorded under the other. (Two units: LAN at 200 ms, one unit
// slow a while, then answers held for seconds; a serial line at 1 s, one
// unit slow and then every unit slower a while, in two of the line's
// timings; then the seeds as they came.)
TEST(ReceptionSim, AnAnswerUnlikeTheAskedUnitsAfterAQuestionGivenUpWaitsForTheAnswersAfterIt)
{
    struct Case {
        const char* name;
        bool serial;
        int64_t intervalUs;
        int64_t answerUs;
        std::vector<int64_t> unitExtraUs;
        uint64_t lineTiming;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"LAN, 200 ms, another unit's question given up", false, 200000, 1800, {0, 140000}, 0,
         {At(5000, Event::Kind::SlowUnit, 0, 500000, 9000000), At(8000, Event::Kind::HeldAnswer, 1, 3500000, 1),
          At(12000, Event::Kind::HeldAnswer, -1, 7500000, 1)}},
        {"serial, 1 s, the same unit's questions given up", true, 1000000, 1000, {740000, 0}, 22,
         {At(5900, Event::Kind::SlowUnit, -1, 2200000, 10000000)}},
        {"serial, 1 s, the next answer as late as the units answer now", true, 1000000, 1000, {740000, 0}, 43,
         {At(5900, Event::Kind::SlowUnit, -1, 2200000, 10000000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Schedule s = Base(false, 2, c.intervalUs, c.serial ? 40000000 : 20000000);
        s.seed = c.lineTiming;
        s.serial = c.serial;
        s.byteUs = c.serial ? 1042 : 0;
        s.answerUs = c.answerUs;
        s.unitExtraUs = c.unitExtraUs;
        s.events = c.events;
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
    ExpectSeedsClean({2642478u, 2661742u, 2673789u});
}

// On a serial line a lone unit, two questions out, answers both in turn,
// each cut short, the second right behind the first, no pause between
// them, and then the line is quiet: an answer cut in half and the first
// scan of a count begun anew, cut in half too; or an answer one byte short
// and the "*" of a "no data" cut to it. Read as one whole answer, the
// bytes made a scan whose values were no scan's. They are two answers cut,
// the first ending where the second's "*" begins (one unit, 2 s and
// 500 ms; then the seeds as they came).
TEST(ReceptionSim, TwoCutAnswersInTurnOnASerialLineAreNoWholeOne)
{
    struct Case {
        const char* name;
        uint64_t seed; // the line's timing as it came
        int64_t intervalUs;
        int64_t answerUs;
        int64_t runUs;
        double stallChance;
        int64_t stallMeanUs;
        std::vector<Event> events;
    };
    const Case cases[] = {
        {"cut in half, a count begun anew between", 2306067, 2000000, 568, 16000000, 0.02, 60000,
         {At(4113, Event::Kind::SlowUnit, 0, 4760777, 10000000), At(10161, Event::Kind::CutAnswer, 0, 0, 7),
          At(12075, Event::Kind::Restart, 0, 1, 5)}},
        {"a byte short, then a lone \"*\"", 2664455, 500000, 322, 7098000, 0, 0,
         {At(368, Event::Kind::HeldAnswer, 0, 5363000, 11), At(781, Event::Kind::SlowUnit, 0, 515298, 3000000),
          At(2283, Event::Kind::Overflow, 0, 35, 1200000), At(2338, Event::Kind::DropOnConnect, -1, 0, 4),
          At(3495, Event::Kind::CutAnswer, -1, -1, 5), At(5526, Event::Kind::Restart, 0, 0, 6),
          At(5810, Event::Kind::DropConnection, 0, 0, 11)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Schedule s = Base(true, 1, c.intervalUs, c.runUs);
        s.seed = c.seed;
        s.serial = true;
        s.byteUs = 1042;
        s.answerUs = c.answerUs;
        s.stallChance = c.stallChance;
        s.stallMeanUs = c.stallMeanUs;
        s.events = c.events;
        const Outcome o = RunSchedule(s);
        ExpectClean(s, o);
    }
    ExpectSeedsClean({2306067u, 2664455u});
}

// The run's only count lies where the instrument was told to start, so its
// grid is the instrument's: a scan due well before the stop's tick was
// taken before the stop, though the unit, asked after it, said it had
// nothing more; with answers that could not be used since the last sample,
// it went with them and is told lost. (Only one due in the stop's tick may
// lie past the stop, the start having reached the instrument a moment
// late.) Here the instrument counts anew on its grid while a lone unit's
// scans come cut short, then flagged: the count's clock, which the PC
// keeps, is half a second ahead of the scans handed out (TW2200, 500 ms, a
// serial line; then the seed as it came).
TEST(ReceptionSim, AScanDueWellBeforeTheStopsTickWasTakenBeforeTheStop)
{
    Schedule s = Base(true, 1, 500000, 6342000);
    s.serial = true;
    s.answerUs = 2840;
    s.events = {At(17, Event::Kind::Restart, 0, 1, 20), At(490, Event::Kind::CutAnswer, 0, -1, 18),
                At(1076, Event::Kind::Flagged, -1, 0, 14)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2596171u});
}

// A second run on the same connection, the instrument counting from a
// counter other than 0, its units slow to answer and so far behind: the
// instrument counts anew soon after the run's start, taking with it what
// the units held of the count the run started, and no counter shows it, as
// nothing of that count was read. The PC cannot place the count by the
// run's start: it places it by its reads alone, as late as they allow, and
// its samples, and the scans it counts to the stop, are held to those reads,
// not to the count the run started (three units, 200 ms, LAN; then the
// seed as it came).
TEST(ReceptionSim, ACountNoCounterShowedBegunAnewIsPlacedByItsReadsAlone)
{
    Schedule s = Base(false, 3, 200000, 40458000);
    s.answerUs = 2342;
    s.unitExtraUs = {295318, 0, 0};
    s.countFromBefore = true;
    s.counterOrigin = 3805423494u;
    s.secondRun = true;
    s.events = {At(996, Event::Kind::FlaggedNoCounter, -1, 0, 13), At(6496, Event::Kind::NeverHeard, 0, 0, 8),
                At(14154, Event::Kind::ErrorAnswer, -1, 0, 5), At(33664, Event::Kind::Restart, -1, 1, 11)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2659836u});
}

// A lone unit so slow that its answers come seconds late, held now and
// then (some cut short), each to a question put long before: the
// instrument counts anew, unseen, at the stop, taking with it the scans the
// unit still held, and the last answer the PC reads, a scan flagged without
// its counter, reads as "no data" to its question put after the stop.
// Without the count begun anew the PC reads the same answers, the unit then
// holding those scans as it says it has nothing: the PC takes the
// instrument at its word either way, and the scans that went with the count
// begun anew go untold (2 s, a serial line, the line's timing as it came;
// then the seed as it came).
TEST(ReceptionSim, ScansGoneWithACountBegunAnewUnseenGoUntoldAfterNoData)
{
    Schedule s = Base(false, 1, 2000000, 16000000);
    s.seed = 2632328;
    s.answerLength = 26;
    s.serial = true;
    s.answerUs = 128;
    s.unitExtraUs = {2235988};
    s.events = {At(15339, Event::Kind::Restart, -1, 1, 10), At(386, Event::Kind::HeldAnswer, -1, 7849000, 20),
                At(2308, Event::Kind::HeldAnswer, 0, 6368000, 7), At(3592, Event::Kind::FlaggedNoCounter, -1, 0, 14),
                At(12620, Event::Kind::HeldAnswer, -1, 2499000, 4), At(7941, Event::Kind::Stall, 0, 523000, 8),
                At(7529, Event::Kind::CutAnswer, 0, -1, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2632328u});
}

// A restart due in the while between two runs on one connection, before
// the second run tells the instrument to start: that start begins the count
// the second run reads, and every scan from its first sample to its stop is
// recorded or told lost (one unit, 200 ms, LAN; then the seeds as they
// came).
TEST(ReceptionSim, ARestartBetweenTwoRunsLeavesTheSecondRunsCountAsItsStartBeganIt)
{
    Schedule s = Base(false, 1, 200000, 7173000);
    s.answerUs = 1058;
    s.secondRun = true;
    s.events = {At(7021, Event::Kind::Restart, 0, 1, 18)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2363131u, 2408866u});
}

// A slow unit answers the run before's last question only after the next
// run's first question went unanswered and was put again: that answer, a
// scan its counter says was taken before the instrument was told to start,
// came far later after the question put again than the units answered in
// the run before. It is the run before's, and the questions out wait for
// this run's own answers; taken for this run's first, the unit's later
// counters went on from it by less than the answers it could not read
// since, and a count begun anew was seen where there was none (two units,
// 2 s, serial; then the seed as it came).
TEST(ReceptionSim, AScanFromBeforeTheStartHeldAfterASilenceIsTheRunBeforesAnswer)
{
    Schedule s = Base(false, 2, 2000000, 16000000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 468;
    s.secondRun = true;
    s.events = {At(13842, Event::Kind::OtherForm, -1, 0, 15), At(13290, Event::Kind::Overflow, -1, 3, 1400000),
                At(3595, Event::Kind::DropConnection, 0, 0, 16), At(7073, Event::Kind::HeldAnswer, -1, 5537000, 6),
                At(10647, Event::Kind::SlowUnit, 0, 5873534, 10000000), At(6895, Event::Kind::ErrorAnswer, 0, 0, 1),
                At(12465, Event::Kind::Stall, -1, 1183000, 8), At(607, Event::Kind::Stall, 0, 1258000, 9)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2636199u});
}

// The run before leaves two questions unanswered, both held up; their
// answers come in turn just after the next run put its first question, to
// a unit that does not hear it: the first a scan of the count before, the
// second another unit's first scan of this run's count. That second one is
// taken for the asked unit's, and when that unit, heard again long after,
// gives the same counter with other values, the held answer was the run
// before's, not a count begun anew: the run's samples lie at the
// instrument's times from the start (three units, 10 ms, LAN; then the seed
// as it came).
TEST(ReceptionSim, AHeldFirstAnswerWhoseCounterItsUnitGivesAgainWasTheRunBefores)
{
    Schedule s = Base(false, 3, 10000, 40490000);
    s.answerUs = 689;
    s.unitExtraUs = {0, 0, 5681};
    s.secondRun = true;
    s.events = {At(31013, Event::Kind::HeldAnswer, -1, 6710000, 1), At(33599, Event::Kind::CutAnswer, 2, -1, 19),
                At(14685, Event::Kind::NeverHeard, 0, 0, 13), At(29131, Event::Kind::StrayLineFeed, 2, 1, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2345251u});
}

// The run before stops with a slow unit's answer begun: the next run finds
// the rest of it on the line before it asks anything, so the answer that
// run left has come. The next run's first answer is its own first scan, not
// held for the run before's, and when the instrument counts anew soon
// after, the counter that gives 0 again shows that count begun anew: its
// samples lie at the instrument's times, not at the start as if the run's
// first scans had been the run before's (one unit, 500 ms, serial; then the
// seed as it came).
TEST(ReceptionSim, TheRestOfTheRunBeforesAnswerOnTheLineBeforeTheFirstQuestionIsThatAnswer)
{
    Schedule s = Base(true, 1, 500000, 57244000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 842;
    s.unitExtraUs = {633773};
    s.stopCount = 44;
    s.secondRun = true;
    s.events = {At(46253, Event::Kind::Restart, -1, 1, 12)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2817262u});
}

// Where another unit's question was given up, the first answer after the
// next unit's question is that unit's own only where it took about as long
// as that unit usually answers, without the allowance for a PC busy
// elsewhere: read that much later, it may be the other unit's late answer,
// come just after the question was put, the asked unit's own following it.
// It is held until it is clear how many answers come. (Two units on a LAN
// at 1 s, the second far slower than the first, and then slower still a
// while, its question put again; the first of those answered late, the
// second held for seconds and read just after the first unit was asked;
// taken for that unit's, each unit's values were recorded under the other
// for samples on end. Then the seeds as they came.)
TEST(ReceptionSim, AnAnswerReadLateAfterAnotherUnitsQuestionGivenUpWaitsForTheAnswersAfterIt)
{
    Schedule s = Base(false, 2, 1000000, 30000000);
    s.seed = 2745437;
    s.answerUs = 408;
    s.unitExtraUs = {0, 574561};
    s.events = {At(10031, Event::Kind::SlowUnit, 1, 2419617, 3000000),
                At(10086, Event::Kind::HeldAnswer, -1, 1950000, 1),
                At(15101, Event::Kind::HeldAnswer, -1, 6582000, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2745437u});
}

// An answer held for seconds and cut short comes as a piece of its own; the
// instrument's error answer to the next question follows as another, apart
// by more than the piece gap. The error answer ends the cut one: glued to
// it, its head made the last value and the sample held values that were no
// scan's (one unit, 2 s, LAN; then the seed as it came).
TEST(ReceptionSim, AnErrorAnswerComeApartAfterACutAnswerEndsThatAnswer)
{
    Schedule s = Base(false, 1, 2000000, 20000000);
    s.answerUs = 2460;
    s.events = {At(6418, Event::Kind::HeldAnswer, 0, 6758000, 4), At(10021, Event::Kind::CutAnswer, 0, -2, 1),
                At(12429, Event::Kind::ErrorAnswer, 0, 0, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2949263u});
}

// Two units on a serial line at 2 s, the first slow to answer by seconds;
// both say "no data" a while though they hold their scans. The first then
// hands out the start's count from its first scan on; the second had
// handed out none of it when the instrument counts anew, just after the
// first unit's question. The second unit's first scan, of the new count,
// comes right after the first unit's answer, a scan of the count as it
// was: its own "no data", to questions put long after the start's count
// had taken that scan, shows it of another count however soon after the
// first unit's question it came. The first unit's scan of that counter
// makes no sample with it, and once the first unit's counter falls back,
// the new count lies on the grid before the second unit's scan came (its
// question was answered in the new count), not an interval later (then
// the seed as it came).
TEST(ReceptionSim, AFirstScanItsOwnNoDataShowsOfAnotherCountJoinsNoOldScanThoughTheOtherWasAskedJustBefore)
{
    Schedule s = Base(false, 2, 2000000, 52549000);
    s.seed = 2944153; // the line's timing as it came
    s.serial = true;
    s.answerUs = 2189;
    s.unitExtraUs = {2885409, 0};
    s.events = {At(6430, Event::Kind::InvalidData, -1, 0, 12), At(9232, Event::Kind::InvalidData, 1, 0, 2),
                At(36088, Event::Kind::Restart, 1, 1, 18)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({2944153u});
}

// A count begun anew is placed by the scans read of it, and where the reads
// lagged far behind the instrument (units read after a long silence hand
// out the scans they held, and those that have caught up give their newest
// ones flagged, without a counter) it lies as late as those reads allow.
// Until its first sample goes out, a scan read later that was taken before
// that place (its counter read sooner than the place allows) places it
// anew, on the grid, by what the reads allow now: its samples lie at the
// instrument's times, not seconds after them. (Four units on a LAN at 1 s;
// one unit's answers cut short as the instrument counts anew, then an
// answer held for seconds, scans flagged before and after; then the seed as
// it came.)
TEST(ReceptionSim, ACountBegunAnewPlacedByLaggingReadsIsPlacedAnewByALaterScanBeforeItsSamples)
{
    Schedule s = Base(false, 4, 1000000, 28839000);
    s.answerUs = 802;
    s.events = {At(16404, Event::Kind::FlaggedNoCounter, -1, 0, 10), At(3219, Event::Kind::CutAnswer, 0, 0, 20),
                At(4046, Event::Kind::Flagged, 1, 0, 8), At(3977, Event::Kind::HeldAnswer, 0, 7403000, 5),
                At(6013, Event::Kind::Restart, 0, 0, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3053307u});
}

// Two units on a serial line at 50 ms, the instrument counting before the
// run. The instrument counts anew, and every answer of the first unit to
// the new count comes cut short (its counters came, its values did not)
// while the count is judged and before it is placed; then it counts anew
// once more. The first unit's first whole scan, counter 0 of the later
// count, falls back below the counters its cut answers showed in the count
// before: it begins another count, and joins no scan of the second unit
// with that counter of the count before. (The faults before, an error
// answer, stray line feeds, flagged and other-form answers, set the line's
// timing as it came; then the seed as it came.)
TEST(ReceptionSim, CountersOfCutAnswersBeforeACountIsPlacedShowItBegunAnewOnceMore)
{
    Schedule s = Base(false, 2, 50000, 4347000);
    s.seed = 3147500; // the line's timing as it came
    s.answerLength = 26;
    s.serial = true;
    s.answerUs = 1802;
    s.countFromBefore = true;
    // (At the microsecond: the cut answers are the ones due then.)
    const auto atUs = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {atUs(1526060, Event::Kind::OtherForm, 0, 0, 9),    atUs(1865200, Event::Kind::Restart, -1, 1, 13),
                atUs(2009537, Event::Kind::Restart, 0, 1, 8),      atUs(173382, Event::Kind::ErrorAnswer, 0, 0, 3),
                atUs(451000, Event::Kind::StrayLineFeed, 1, 0, 5), atUs(2642744, Event::Kind::InvalidData, 0, 0, 12),
                atUs(121169, Event::Kind::Flagged, 0, 0, 17),      atUs(1902638, Event::Kind::CutAnswer, 0, 0, 4)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3147500u});
}

// A unit's answers come in the longer form for a while, each whole, on its
// own and with a valid scan's status: the unit handed out a scan in each,
// though none of them can be read. The instrument counts anew among them,
// and the first scan read after them goes on from the last one read by
// fewer scans than those answers handed out: one count gives no scan
// twice, so the count began anew there, and its samples lie at the
// instrument's times, not at those of the count as it was. (Two units on a
// serial line at 500 ms, the counter not from 0, the second answering
// errors; the count begins anew before and again among those answers;
// then the seed as it came.)
TEST(ReceptionSim, ScansHandedOutInTheLongerFormShowACountBegunAnewAmongThem)
{
    Schedule s = Base(false, 2, 500000, 13769000);
    s.answerLength = 26;
    s.serial = true;
    s.answerUs = 2442;
    s.counterOrigin = 2504135277u;
    s.events = {At(4259, Event::Kind::ErrorAnswer, 1, 0, 19), At(4032, Event::Kind::Restart, -1, 1, 8),
                At(5721, Event::Kind::OtherForm, -1, 0, 19), At(7456, Event::Kind::Restart, -1, 1, 9)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3158032u});
}

// A lone unit on a serial line slows to answers of seconds, served in turn:
// a question given up is answered after all, one answer behind the PC's
// questions from then on. Its answers come cut in half, and two of them
// one right after the other, the line pausing only after both: the second
// half begins with a status and the unit's next counter. They are two cut
// answers though the PC awaits one (the other answers a question it took
// for unheard); read as one scan, the second's head made its last values.
// (Then the seed as it came.)
TEST(ReceptionSim, TwoCutAnswersInTurnOnASerialLineAreTwoThoughOneIsAwaited)
{
    Schedule s = Base(true, 1, 2000000, 57021000);
    s.seed = 3234460; // the line's timing as it came
    s.serial = true;
    s.answerUs = 659;
    s.counterOrigin = 4196317554u;
    s.events = {At(11333, Event::Kind::SlowUnit, -1, 3984153, 10000000),
                At(6977, Event::Kind::HeldAnswer, -1, 1381000, 8), At(12415, Event::Kind::CutAnswer, 0, 0, 14)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3234460u});
}

// A unit slower than the interval is asked again and again after a
// silence; the answers to those questions, all its own (no other unit was
// asked since every question before was answered), come together after
// it: its next scan of the count as it was, then a counter that fell back
// to 0, the instrument having counted anew in the silence. Its next scan,
// to its own question, goes on from that counter to one the new count can
// have given by then, past scans the count as it was would have handed it
// first: the count began anew, and its samples lie at its own times, not
// seconds before them as the count as it was would put them. (Two units
// at 100 ms over the LAN, the second 147 ms slow, the PC's reads stalling
// now and then; then the seed as it came.)
TEST(ReceptionSim, AnswersToOneUnitsQuestionsPutAgainAreItsOwnAndShowItsCountBegunAnew)
{
    Schedule s = Base(false, 2, 100000, 15941000);
    s.seed = 3326235; // the line's timing as it came
    s.answerLength = 26;
    s.answerUs = 2370;
    s.unitExtraUs = {0, 146650};
    s.stallChance = 0.036;
    s.stallMeanUs = 37000;
    s.events = {At(7450, Event::Kind::Restart, -1, 0, 15), At(1237, Event::Kind::DropConnection, -1, 0, 16),
                At(8479, Event::Kind::Stall, 0, 2213000, 20), At(2359, Event::Kind::HeldAnswer, 1, 6679000, 19),
                At(10335, Event::Kind::Overflow, 1, 2, 1700000), At(15533, Event::Kind::InvalidData, -1, 0, 19)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3326235u});
}

// A unit says "no data" for seconds while the others hand out their scans,
// across a count begun anew and past it; the instrument counts anew once
// more, and the unit's first scan read after that, counter 0, comes before
// the others are read again (one's answer held for seconds, then the stop).
// Its "no data" came after the others had handed out that counter of the
// count going on, which it would have held then: its scan is of a count
// begun later, and joins none of their scans of that counter. (Three units
// at 2 s, the instrument counting before the run; the first unit says "no
// data" whole; then the seed as it came.)
TEST(ReceptionSim, AUnitsNoDataAfterTheOthersPassedItsFirstScanShowsThatScanOfALaterCount)
{
    Schedule s = Base(false, 3, 2000000, 32422000);
    s.answerUs = 2834;
    s.countFromBefore = true;
    s.counterOrigin = 935245564u;
    s.events = {At(18173, Event::Kind::FullNoData, 0, 0, 0),      At(21171, Event::Kind::InvalidData, 1, 0, 16),
                At(23889, Event::Kind::Restart, -1, 1, 1),        At(29558, Event::Kind::Stall, -1, 2530000, 1),
                At(30196, Event::Kind::HeldAnswer, 0, 5835000, 1), At(31596, Event::Kind::Restart, -1, 1, 1)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3363703u});
}

// Both units' answers come in the other form for a while, each whole and
// with a valid scan's status: each carried the unit's next scan, though
// none can be read. The first unit's last answer before the stop is one of
// them and its question after the stop goes unanswered; the second unit's
// last scans come in that form too, then it says "no data" whole. No unit
// was heard to have nothing more at the stop, yet the scans both units
// handed out in those answers went out of the instrument: they are told
// lost to answers that could not be used, only what the instrument took
// after them left in it. (Two units on a LAN at 2 s, the first slow to
// answer, the PC's worker standing still now and then; then the seed as
// it came.)
TEST(ReceptionSim, ScansEveryUnitHandedOutInTheOtherFormAreNotLeftInTheInstrumentThoughNoneCaughtUp)
{
    Schedule s = Base(false, 2, 2000000, 16000000);
    s.seed = 3373043; // the line's timing as it came
    s.answerUs = 1710;
    s.unitExtraUs = {520070, 0};
    s.stallChance = 0.002;
    s.stallMeanUs = 21000;
    s.events = {At(15040, Event::Kind::FullNoData, -1, 0, 0), At(5906, Event::Kind::Stall, 0, 946000, 6),
                At(5796, Event::Kind::OtherForm, -1, 0, 11)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3373043u});
}

// A lone unit's answers come in the longer form for a while, each whole:
// those with a valid scan's status each handed out a scan it could not
// read, the others said "no data" in that form. Then it says "no data"
// whole in its own form (the bytes of a scan flagged without its counter),
// the connection goes and is made anew, the instrument dropping what it
// held, and the unit answers only errors to the stop. Its last word came
// before the stop, but the scans those answers showed are out of the
// instrument: told lost to answers that could not be used, not left in
// it. (A TW2200 on a serial line at 500 ms, the counter not from 0, the
// worker standing still now and then; then the seed as it came.)
TEST(ReceptionSim, ScansALoneUnitShowedInTheOtherFormAreNotToldLeftInTheInstrument)
{
    Schedule s = Base(true, 1, 500000, 5708000);
    s.seed = 3421584; // the line's timing and the worker's stalls as they came
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 138;
    s.counterOrigin = 597297705u;
    s.stallChance = 0.032;
    s.stallMeanUs = 23000;
    s.events = {At(220, Event::Kind::OtherForm, -1, 0, 10),       At(1379, Event::Kind::OtherForm, -1, 0, 10),
                At(1304, Event::Kind::DropOnConnect, 0, 0, 4),    At(3676, Event::Kind::FullNoData, 0, 0, 195),
                At(3737, Event::Kind::StrayLineFeed, 0, 0, 8),    At(4804, Event::Kind::DropConnection, -1, 0, 20),
                At(4810, Event::Kind::ErrorAnswer, 0, 0, 6)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    // (Ten scans went out in the longer form.)
    EXPECT_GE(o.losses.unusable, 10);
    ExpectSeedsClean({3421584u});
}

// Two units on a network at 500 ms, answers of the shorter form. Both
// units' answers come cut short for a while, and the instrument counts
// anew among them: the first unit's first scan of the new count comes cut
// (its counter came, falling back from the unit's scans before, its values
// did not), the second unit's whole. Then the first unit goes unheard for
// half a minute, and the instrument counts anew once more meanwhile. The
// first unit's first whole scan, counter 0 of the later count, gives the
// counter it handed out cut short in the count between again: it begins
// another count, joins no scan of the second unit with that counter of the
// count between, and the later count's samples lie at the instrument's
// times. (Then the seed as it came.)
TEST(ReceptionSim, ACutAnswerThatFellBackBoundsTheCountItShowedBegunAnew)
{
    Schedule s = Base(false, 2, 500000, 56000000);
    s.seed = 3424866; // the line's timing as it came
    s.answerLength = 26;
    s.answerUs = 1327;
    s.events = {At(4368, Event::Kind::CutAnswer, -1, -1, 9),    At(6744, Event::Kind::NeverHeard, 0, 0, 11),
                At(8368, Event::Kind::Restart, -1, 0, 19),      At(23336, Event::Kind::Restart, 1, 1, 12),
                At(30013, Event::Kind::HeldAnswer, 1, 4496000, 11), At(40860, Event::Kind::Silence, -1, 741000, 3),
                At(50323, Event::Kind::DropConnection, 0, 0, 20)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3424866u});
}

// A stop while the answers could not be used (a unit's answers of the other
// form), a count begun anew not yet placed: the unit's last answer, of its
// own form and held back for a while, comes only after the stop. Its bytes
// all came, and it is read to its end (the piece gap in case more bytes
// make it one of the other form) before the run ends: its scan shows where
// the count began, and the count's samples lie at the instrument's times,
// not seconds after them where its first scan, come late from a slow unit,
// would place it. (One unit on a LAN at 2 s, slow to answer by seconds as
// the instrument counts anew; then the seed as it came.)
TEST(ReceptionSim, AWholeAnswerComeAsTheStopEndsUnusableAnswersIsReadBeforeTheRunEnds)
{
    Schedule s = Base(true, 1, 2000000, 34677000);
    s.seed = 3433779; // the line's timing as it came
    s.answerUs = 2450;
    s.events = {At(5904, Event::Kind::SlowUnit, 0, 4738927, 9000000), At(5941, Event::Kind::Restart, 0, 1, 3),
                At(11358, Event::Kind::OtherForm, -1, 0, 17), At(22760, Event::Kind::HeldAnswer, 0, 2403000, 6)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3433779u});
}

// On a serial line the instrument answers in turn, with no pause between
// answers: an answer cut short by a few bytes and the error answer to the
// next question right after it are as long as one whole answer and a line
// feed. The error answer, begun inside that length and ending whole past
// it, ends the cut one: glued to it, its head made the last values and the
// sample held values that were no scan's. (One unit at 2 s, an answer held
// for seconds so that questions were put again; then the seed as it came.)
TEST(ReceptionSim, AnErrorAnswerRightAfterACutAnswerOnASerialLineEndsThatAnswer)
{
    Schedule s = Base(true, 1, 2000000, 18822000);
    s.serial = true;
    s.answerUs = 564;
    s.events = {At(7941, Event::Kind::HeldAnswer, 0, 6880000, 20), At(13671, Event::Kind::CutAnswer, -1, -3, 1),
                At(14521, Event::Kind::ErrorAnswer, 0, 0, 11)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3434647u});
}

// A slow unit's answer to the run before's last question, held up past
// that run's stop, comes while the next run's first question has gone
// unanswered past its wait (the instrument fell silent meanwhile): a scan
// its counter says was taken before the instrument was told to start, going
// on from the last counter the run before read. It is the run before's
// however the run's own question fared; taken for the run's first scan, the
// run's samples began with that count's, and its own count, once read, was
// taken for one begun anew and placed late (one unit, 500 ms, serial; then
// the seeds as they came).
TEST(ReceptionSim, AScanGoingOnFromTheRunBeforesComeDuringASilenceIsTheRunBefores)
{
    Schedule s = Base(true, 1, 500000, 20000000);
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 1895;
    s.unitExtraUs = {71126};
    s.secondRun = true;
    s.events = {At(17205, Event::Kind::HeldAnswer, 0, 7886000, 10), At(19393, Event::Kind::Silence, 0, 12118000, 4)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3347001u});
}

// The instrument, counting from an origin other than 0, counts anew just
// before a run's stop, and a unit turned slow answers that run's last
// question only after the next run put its first: the first scan of that
// count begun anew. Held, nothing following in time, it is taken for the
// run's first; when the unit then gives its counter again with other
// values, it was the run before's: the instrument counts every count from
// the same counter, so the run's own count, begun at its start, gives that
// counter first, however far from 0 it lies. Taken for a count begun anew
// after the held scan, the run before's scan was recorded as this run's
// first sample (one unit, 2 s, serial; then the seed as it came).
TEST(ReceptionSim, AHeldFirstScanWhoseCounterComesAgainWasTheRunBeforesWhateverTheCountsOrigin)
{
    Schedule s = Base(false, 1, 2000000, 20422000);
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 2514;
    s.counterOrigin = 2304576050u;
    s.secondRun = true;
    s.events = {At(19940, Event::Kind::Restart, 0, 1, 19), At(20147, Event::Kind::SlowUnit, -1, 5393278, 8000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3375187u});
}

// Two units on a serial line at 1 s; the units turn slow by seconds just
// before the stop, and the run's last question is left unanswered. A
// second run follows on the same connection: the first answer it reads,
// "no data" come about as soon as a unit answers, is the run before's,
// late, and the answer to this run's first question comes seconds after
// it, once the next unit was asked. The answers after the one taken for
// this run's first outnumber the questions put since: it was the run
// before's, and each answer goes to its own question, the units' values
// staying in their places. (Then the seed as it came.)
TEST(ReceptionSim, ALateNoDataOfTheRunBeforeTakenForASecondRunsFirstAnswerIsForgotten)
{
    Schedule s = Base(false, 2, 1000000, 24129000);
    s.serial = true;
    s.answerUs = 2963;
    s.secondRun = true;
    s.events = {At(1086, Event::Kind::FullNoData, -1, 0, 0), At(22469, Event::Kind::SlowUnit, -1, 2562895, 5000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3412247u, 3432722u});
}

// Two units on a serial line at 1 s, the second answering slowly. Near the
// stop the first unit's answers are held back for seconds and then it turns
// slow: the run's last question, put again after its wait, leaves two
// questions unanswered. A second run follows on the same connection: the
// first answer it reads, come before its own question's wait ran out and
// nothing following it in time, is the run before's first, a scan taken
// before the instrument was told to start; the run before's second, holding
// this run's first scan, and this run's own come seconds later, once the
// next unit was asked. Taken for the run's first without doubt, each unit's
// answers went to the other's questions from then on. In doubt, the answers
// after it are held until they come to as many more than the questions put
// since as the run before left (or none more follows), and each goes to its
// own question. (Then the seeds as they came; in the second, of four units,
// the last question's own answer comes from a slow unit seconds after the
// run before's second: the answers wait for it as long as that unit's
// answer is awaited, else each would go to the question after its own.)
TEST(ReceptionSim, AScanOfTheRunBeforeThatLeftTwoQuestionsIsInDoubtAsASecondRunsFirst)
{
    Schedule s = Base(false, 2, 1000000, 36147000);
    s.serial = true;
    s.answerUs = 1205;
    s.unitExtraUs = {0, 833774};
    s.secondRun = true;
    s.events = {At(19213, Event::Kind::ErrorAnswer, -1, 0, 3), At(30944, Event::Kind::HeldAnswer, 0, 7311000, 2),
                At(35133, Event::Kind::SlowUnit, 0, 2312654, 6000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3501426u, 517999u});
}

// On a serial line the instrument answers in turn, with no pause between
// answers: an answer cut short by a few bytes and, right after it, the next
// question's answer without data, sent whole ("*", its status without new
// data and a zero counter: a "no data", or a flagged scan without its
// counter, the same bytes). That answer, begun inside the length and
// running past it, ends the cut one: glued to it, its "*" and status made
// the last values, and the sample held values that were no scan's. (One
// unit at 2 s, an answer held for seconds so that questions were put
// again, every answer then cut by three bytes and the scans flagged
// without their counters; then the seeds as they came, the second with
// the answers cut by a byte and all of them read at once after a stall.)
TEST(ReceptionSim, ANoDataRightAfterACutAnswerOnASerialLineEndsThatAnswer)
{
    Schedule s = Base(false, 1, 2000000, 16000000);
    s.seed = 3734759; // the line's timing as it came
    s.serial = true;
    s.answerUs = 1067;
    s.counterOrigin = 3439743233u;
    s.events = {At(596, Event::Kind::Silence, 0, 3208000, 3), At(895, Event::Kind::HeldAnswer, 0, 7081000, 1),
                At(5578, Event::Kind::FlaggedNoCounter, -1, 0, 9), At(13236, Event::Kind::CutAnswer, -1, -3, 20)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3734759u, 3750559u});
}

// Three units on a LAN at 2 s, one of them answering in the other form for
// a while (its whole scans not read), then the answers cut short: the
// instrument counts anew with every unit's answers cut, their counters shown.
// The first whole scan after it, the second unit's, falls back: the count
// began anew, or the answer was none of its scans. Then the first unit's
// first whole scan read at all, before the counter of its own answer cut
// short in the count as it was: that count gives no scan after a later one,
// so it too shows the count begun anew, as a counter falling back from its
// whole scans would. Taken as showing nothing, the count was confirmed only
// by the second unit's next scan, the first unit's scan was forgotten as in
// doubt, and the run's stop told the scans of the new count left in the
// instrument that it had handed out. (Then the seed as it came.)
TEST(ReceptionSim, AScanBelowAUnitsCutCounterWhileACountBegunAnewWaitsConfirmsIt)
{
    Schedule s = Base(false, 3, 2000000, 21265000);
    s.seed = 3712275; // the line's timing as it came
    s.answerUs = 2085;
    s.events = {At(686, Event::Kind::StrayLineFeed, 1, 1, 7),   At(1160, Event::Kind::OtherForm, 0, 0, 15),
                At(3106, Event::Kind::StrayLineFeed, -1, 0, 10), At(5262, Event::Kind::CutAnswer, -1, 0, 15),
                At(15406, Event::Kind::Restart, 0, 0, 15),       At(18399, Event::Kind::CutAnswer, 2, -2, 17),
                At(20288, Event::Kind::StrayLineFeed, -1, 0, 8)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3712275u});
}

// Four units on a serial line at 100 ms, the shorter answer form. The
// instrument falls silent for seconds: the question out is given up and
// put again, unanswered, while the instrument counts anew and another unit
// turns slow. After the silence the unit asked gives an error answer, the
// user stops, and the stop's read asks the slow unit: its answer comes far
// later than that unit answers, so it may be the late answer to the
// question given up, and is not used. Whoever handed it out, its counter
// lies behind every unit's last: the count began anew by the time it was
// taken, and what the count before held went with it. The end told every
// scan since the last sample left in the instrument, more than twice what
// the count begun anew held at the stop. (Then the seed as it came.)
TEST(ReceptionSim, AScanNotUsedWhoseCounterFellBackShowsTheCountBegunAnewAtTheEnd)
{
    Schedule s = Base(false, 4, 100000, 15421000);
    s.seed = 3962196;
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 783;
    // (Every event of the seed, at its own microseconds, and its answers'
    // jitter: the road hangs on when the slow unit's answer comes against
    // the stop's read. Earlier, answers of the other form came, and the
    // connection went once.)
    const auto atUs = [](int64_t us, Event::Kind kind, int unit, int64_t value, int64_t count) {
        Event e = At(0, kind, unit, value, count);
        e.atUs = us;
        return e;
    };
    s.events = {atUs(651796, Event::Kind::OtherForm, -1, 0, 19),
                atUs(6120665, Event::Kind::OtherForm, -1, 0, 11),
                atUs(6719759, Event::Kind::DropConnection, -1, 0, 12),
                atUs(7530247, Event::Kind::Silence, 3, 6853000, 15),
                atUs(10677999, Event::Kind::ErrorAnswer, 2, 0, 13),
                atUs(12374216, Event::Kind::SlowUnit, 1, 113546, 9000000),
                atUs(12467565, Event::Kind::Restart, 1, 1, 18),
                atUs(14708015, Event::Kind::OtherForm, 3, 0, 14)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3962196u});
}

// One unit on a serial line at 50 ms, its answers held up and cut to half
// their length: the answer to the question put comes cut, and right after
// it, as the instrument answers in turn, the next one, cut alike, to a
// question the PC had given up on. The read that waited the pause after the
// first half ended just as the second half's bytes came, handing them over
// with no pause seen between them, and the line went quiet once the second
// half was in: two halves of the awaited length, the second beginning with
// a status and the very next counter. Taken at once for one answer, the
// second half's head made the scan's values (then the seed as it came).
TEST(ReceptionSim, TwoCutAnswersWhosePauseWentUnseenOnASerialLineAreTwo)
{
    Schedule s = Base(false, 1, 50000, 25562000);
    s.seed = 3970902;
    s.serial = true;
    s.answerUs = 1658;
    s.countFromBefore = true;
    s.counterOrigin = 3846467008u;
    s.events = {At(21546, Event::Kind::NeverHeard, -1, 0, 8),      At(13154, Event::Kind::HeldAnswer, -1, 2958000, 13),
                At(15752, Event::Kind::SlowUnit, 0, 123955, 6000000), At(13367, Event::Kind::HeldAnswer, 0, 6653000, 14),
                At(22715, Event::Kind::ErrorAnswer, -1, 0, 9),     At(19584, Event::Kind::CutAnswer, -1, 0, 5),
                At(21, Event::Kind::Silence, -1, 12307000, 5),     At(18060, Event::Kind::Overflow, -1, 37, 1800000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3970902u});
}

// Three units at 50 ms on a LAN, the instrument counting from before the
// run. After a long silence the instrument counts anew, and the first unit's
// counter falls back to 0: a count begun anew. Some eight seconds later it
// counts anew once more, off its grid, and the units drop what they held;
// the other two units then hand out the new count's first scan, the very
// counter and values of the count before's first, and the first unit's
// answers come cut short by a few bytes, their counters whole: the first of
// them gives 0 again, the counter of its last scan, a whole one. It answered
// its own question, put on a quiet line, every one before it answered, and
// a unit hands out no scan twice in one count: the count began anew once
// more. Taken for nothing, the other units' scans and the first unit's
// later whole ones went on from the count before's first scan, and the new
// count's samples lay seconds before their time. (Then the seed as it came,
// a second run after it.)
TEST(ReceptionSim, ACounterGivenAgainInAnAnswerCutShortShowsTheCountBegunAnewOnceMore)
{
    Schedule s = Base(false, 3, 50000, 56968000);
    s.seed = 3767127; // the line's timing as it came
    s.answerUs = 2057;
    s.countFromBefore = true;
    s.secondRun = true;
    s.events = {At(20421, Event::Kind::Silence, 1, 10625000, 17),  At(20840, Event::Kind::HeldAnswer, -1, 4125000, 6),
                At(24331, Event::Kind::Flagged, -1, 0, 3),          At(35895, Event::Kind::Restart, 0, 1, 1),
                At(44418, Event::Kind::Restart, -1, 0, 15),         At(46005, Event::Kind::CutAnswer, 0, -3, 16)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3767127u});
}

// Three units over the LAN at 1 s. The second unit holds its answer for
// seconds; the PC, unanswered, makes the connection anew, and the
// instrument drops the scans it held. The third unit answers with an
// error; the first, turned slow, answers only after the stop, and its
// "no data" comes cut short, its head alone (star and status) just before
// the stop's reads end. That head was left unread, so the end knew no word
// of any unit on the new connection and told every scan since the last
// sample left in the instrument, though it held one. The first word of a
// unit on a connection made anew is now read to its end, whole or cut
// (then the seed as it came).
TEST(ReceptionSim, AUnitsFirstWordOnANewConnectionBegunAsTheStopsReadsEndIsReadToItsEnd)
{
    Schedule s = Base(false, 3, 1000000, 8000000);
    s.answerUs = 450;
    s.counterOrigin = 309185182u;
    s.stopCount = 30;
    s.events = {At(5486, Event::Kind::SlowUnit, 0, 1566931, 6000000), At(5648, Event::Kind::CutAnswer, 0, 0, 16),
                At(493, Event::Kind::HeldAnswer, 1, 6500000, 16),    At(1603, Event::Kind::DropOnConnect, -1, 0, 3),
                At(7504, Event::Kind::Stall, 1, 828000, 11),         At(2686, Event::Kind::ErrorAnswer, 2, 0, 14)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4102757u});
}

// One unit on a serial line at 1 s, turned slow by seconds: the questions
// given up are answered all the same, in turn, and once the unit is quick
// again one answer more comes than the PC awaits, its bytes one by one at
// the line's pace. Its head was read away as bytes nobody awaited and the
// next question put at once: the rest of that answer was then taken for
// the new question's, a value byte in it (a 42, "*") for the head of one,
// and the answers after it cut astray, two scans told lost to unusable
// answers that had all come whole. The question now waits until the answer
// nobody awaited has come (then the seed as it came).
TEST(ReceptionSim, AnAnswerNobodyAwaitedOnASerialLineIsLetComeBeforeTheNextQuestion)
{
    Schedule s = Base(true, 1, 1000000, 55806000);
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 1171;
    s.events = {At(36710, Event::Kind::SlowUnit, 0, 1159694, 8000000),
                At(37509, Event::Kind::SlowUnit, -1, 2983539, 9000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4138776u});
}

// One unit over the LAN at 100 ms. Its answers come cut short by a byte
// for seconds, their counters whole, and meanwhile the instrument counts
// anew: the cut counters fall back to 0 and go on, 10, 20, ... 50, a count
// of which no whole scan is read. A few hundred ms after the cut answers
// end the instrument counts anew once more, and the unit's first whole
// answer gives 0 again, then 10, 20. The cut counters were taken for the
// new count's, handed out before it: its whole scans 10 and 20 then fell
// back from 50, the count was split in two after its first scan, and the
// second part was placed two intervals late. The unit handed out those cut
// scans before the scan that showed the new count, and one count hands out
// its scans in turn: they were of a count between the two (then the seed
// as it came).
TEST(ReceptionSim, CutCountersOfACountBetweenAreNoneOfTheCountBegunAnewAfterThem)
{
    Schedule s = Base(false, 1, 100000, 46191000);
    s.seed = 4201981; // the line's timing as it came
    s.answerUs = 261;
    s.stopCount = 255;
    s.events = {At(8616, Event::Kind::CutAnswer, 0, -1, 18), At(14592, Event::Kind::Restart, -1, 1, 4),
                At(17307, Event::Kind::Restart, 0, 1, 6)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4201981u});
}

// One unit on a serial line at 2 s, its answers taking some three seconds,
// a stray line feed before some of them. The instrument counts anew off its
// grid. The answer that shows it, counter 0 after the count before's 60,
// begins to come just after the stop: its line feed and star are read, and
// the PC's worker then stands still a third of a second, past the end of
// the stop's reads, the rest of the answer coming meanwhile. It woke with
// the whole answer in hand, and that was left unread: the count begun anew
// went unseen, and every scan since the last sample was told left in the
// instrument, which held two. A whole answer in hand at the stop is now
// read to its end however late the worker read its bytes (then the seed as
// it came).
TEST(ReceptionSim, AWholeAnswerReadOnlyAfterTheStopsReadsByAStalledWorkerIsReadToItsEnd)
{
    Schedule s = Base(true, 1, 2000000, 16000000);
    s.seed = 4203531; // the line's timing as it came
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 2272;
    s.unitExtraUs = {2949870};
    s.events = {At(15140, Event::Kind::Stall, 0, 1774000, 9), At(11083, Event::Kind::Restart, 0, 0, 5),
                At(6242, Event::Kind::StrayLineFeed, -1, 1, 5)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4203531u});
}

// Two units over the LAN at 200 ms. The PC's worker stands still for 1.7 s;
// then the first unit's answers come cut short for seconds, their counters
// shown, its scans flagged after a while, and the second unit is not asked
// meanwhile. The connection drops, is made anew, and the instrument drops
// what it held. The first unit's first answer on it, held 0.14 s, is whole
// and has no counter: the "no data" the units now say whole, or a scan
// flagged without its counter, the next of a backlog kept across that
// connection; nothing the PC was handed tells the two apart, and the second
// unit gave no word on it. The stop comes as the next answer is held for
// seconds, and the end tells the scans since the last sample left in the
// instrument, as a kept backlog holds them; it held one. The check allowed
// that only for the scans of the unit read since (the instrument drops
// them for every unit alike): now for all of them (then the seed as it
// came).
TEST(ReceptionSim, AWholeAnswerWithoutCounterOnANewConnectionTellsNothingOfWhatTheUnitsHold)
{
    Schedule s = Base(false, 2, 200000, 11206000);
    s.seed = 4278561; // the line's timing as it came
    s.answerUs = 154;
    s.events = {At(1578, Event::Kind::DropOnConnect, 0, 0, 13),      At(7049, Event::Kind::DropConnection, -1, 0, 1),
                At(3552, Event::Kind::CutAnswer, 0, 0, 15),          At(8338, Event::Kind::HeldAnswer, -1, 3919000, 19),
                At(1349, Event::Kind::Stall, -1, 1719000, 7),        At(6492, Event::Kind::FullNoData, -1, 0, 10),
                At(7665, Event::Kind::HeldAnswer, -1, 143000, 14),   At(4782, Event::Kind::Flagged, -1, 0, 12)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4278561u});
}

// Four units at 50 ms over the LAN. The last unit does not hear a question,
// and its answer to the one put again is held for two seconds: a scan of a
// count the instrument began anew meanwhile, its counter 0. The PC waits as
// long again for the answer of the question it thinks put twice; none comes,
// and it takes that question for one the instrument never heard. Ten
// seconds on, the instrument has counted anew once more; the units say "no
// data" though they hold scans, then hand out the newest count's first
// scans, and the last unit its counter 0 again with other values, to its
// own question on a quiet line, every one before it answered, the other
// units read past that counter. The question never heard had counted as
// one whose answer might still come: no unit's scans read since were taken
// for surely its own, the counter given again was judged none of the unit's
// scans, and the newest count's samples went on from the count before,
// placed eight seconds before their time. (Then the seed as it came.)
TEST(ReceptionSim, AQuestionTheInstrumentNeverHeardLeavesTheUnitsReadsTheirOwn)
{
    Schedule s = Base(false, 4, 50000, 28281000);
    s.seed = 4262434; // the line's timing as it came
    s.answerUs = 2339;
    s.stallChance = 0.038;
    s.stallMeanUs = 22000;
    s.events = {At(11425, Event::Kind::InvalidData, -1, 0, 9),      At(1541, Event::Kind::Restart, 1, 0, 19),
                At(23661, Event::Kind::DropOnConnect, 3, 0, 20),    At(6607, Event::Kind::Flagged, -1, 0, 16),
                At(882, Event::Kind::NeverHeard, 3, 0, 1),          At(24062, Event::Kind::FlaggedNoCounter, 2, 0, 11),
                At(14161, Event::Kind::Restart, 3, 1, 14),          At(2918, Event::Kind::HeldAnswer, 3, 1953000, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4262434u});
}

// One unit on a serial line at 2 s, its answers taking some 650 ms, the
// recording begun by a trigger. The unit turns slow by five seconds: the
// questions put again after their waits are answered all the same, in
// turn, and from then on each answer that comes is an earlier question's,
// the instrument some questions behind, at the unit's own pace. Near the
// stop one answer more comes than the PC awaits (a scan, read away as bytes
// nobody awaited), and the question put after the stop gets a "no data"
// within some 50 ms, the answer to one put before the stop, its own still to
// come. Taken at that question's time, it said the instrument held nothing
// at the stop: the scan handed out unawaited and the one still held were
// told of nowhere, two scans gone unaccounted. An answer that comes far
// sooner than the unit answers now tells what the unit held when the
// question before it was put (then the seed as it came).
TEST(ReceptionSim, ANoDataComeFarSoonerThanTheUnitAnswersIsNoWordOfItsQuestionsTime)
{
    Schedule s = Base(false, 1, 2000000, 56434000);
    s.seed = 4265343; // the line's timing as it came
    s.answerLength = 26;
    s.serial = true;
    s.answerUs = 1490;
    s.unitExtraUs = {643184};
    s.triggerAt = 27;
    s.preTrigger = 9;
    s.events = {At(34107, Event::Kind::SlowUnit, -1, 5275770, 9000000)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4265343u});
}

// Two units on a serial line at 2 s. The instrument counts anew, on its
// grid, while the second unit answers with errors; the first unit's scans
// show the new count. Then it counts anew once more, off its grid, and the
// first unit says "no data" three times though it holds scans. The second
// unit, its errors over, hands out its first scan of the count, counter 0,
// eight seconds after the first unit's: far behind, as scans held through
// the errors, or of a count begun anew since. The first unit's "no data"
// after it was taken to show the count as it was, and the second unit's
// scans of the new count made samples with the first unit's of the count
// before. But by where the reads put the count, the first unit had taken
// the scan after its last one when the question met it, in that count as
// in any other: that "no data" was untrue and tells neither. The wait goes
// on for its next counter, which falls back (then the seed as it came).
TEST(ReceptionSim, ANoDataUntrueInTheCountGoingOnDoesNotJoinAScanHandedOutLateToIt)
{
    Schedule s = Base(false, 2, 2000000, 16000000);
    s.seed = 4359353;
    s.serial = true;
    s.answerUs = 694;
    s.secondRun = true;
    s.events = {At(10162, Event::Kind::InvalidData, 0, 0, 3), At(2357, Event::Kind::Restart, -1, 1, 6),
                At(872, Event::Kind::ErrorAnswer, 1, 0, 12), At(10706, Event::Kind::Restart, 0, 0, 9)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4359353u});
}

// Two units at 10 ms over the LAN. The instrument counts anew while the
// first unit answers in the other form; the second gives the new count's
// first two scans (its counter falling back), half a second apart. The
// instrument counts anew once more a second later, its buffer keeping only
// twenty scans, and the units, read again once the first unit's answers of
// the other form end, hand out scans of that count: the second unit's skips
// twenty scans from its last, none of its answers unusable between, and the
// first unit's are its first of the count, no counter falling back. The
// units' "no data", once they caught up, says the count began a second
// after the second unit's first scans bound it: it began anew once more,
// unseen, after those came, and the scans read since place it. Taken for
// "no data" from units that held scans all the same, the scans before
// placed it, and every sample after lay a second before its time. (A unit
// whose late scan is the next after its last only held its scans: "no
// data" against them is not trusted there, as before.) Then the seed as it
// came.
TEST(ReceptionSim, NoDataAgreeingWithTheScansSinceAUnitSkippedScansPlacesACountBegunAnewUnseen)
{
    Schedule s = Base(false, 2, 10000, 3127000);
    s.answerUs = 1074;
    s.events = {At(254, Event::Kind::DropOnConnect, 0, 0, 4), At(415, Event::Kind::DropConnection, 1, 0, 17),
                At(441, Event::Kind::OtherForm, 0, 0, 4), At(830, Event::Kind::Restart, -1, 1, 11),
                At(1808, Event::Kind::Overflow, 1, 20, 1400000), At(2022, Event::Kind::Restart, -1, 1, 6)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({3931073u});
}

// Four units over the LAN at 1 s, the fourth slow by most of an interval.
// In a long silence the instrument counts anew; the first two units, heard
// again, hand out that count's first scan. The third unit then goes
// unheard for twenty seconds, the instrument counting anew twice more
// meanwhile, and the connection is made anew. The units' next scans are of
// the last count, four scans on: no counter falls back from the count the
// PC knows, but the first unit's goes on from its scan of it by four
// intervals where it would hand out its next one (a unit hands out its
// scans oldest first, each once), and the third unit's "no data" at the
// stop says the count began sixteen seconds after those first scans bound
// it. Placed by them, every sample of the last count lay seventeen seconds
// before its time. The count begun anew once more, unseen, is now placed
// by the scans read since that scan which skipped (then the seed as it
// came).
TEST(ReceptionSim, AScanSkippingPastItsUnitsLastAfterASilencePlacesACountBegunAnewUnseen)
{
    Schedule s = Base(false, 4, 1000000, 51724000);
    s.seed = 4468440; // the line's timing as it came
    s.answerUs = 934;
    s.unitExtraUs[3] = 721278;
    s.events = {At(5400, Event::Kind::SlowUnit, 3, 1929907, 9000000), At(14785, Event::Kind::Restart, 0, 1, 1),
                At(40335, Event::Kind::Restart, 2, 1, 6),              At(8828, Event::Kind::FlaggedNoCounter, 2, 0, 9),
                At(26760, Event::Kind::Restart, 0, 1, 20),             At(23527, Event::Kind::DropOnConnect, 3, 0, 11),
                At(13530, Event::Kind::NeverHeard, 2, 0, 7),           At(12397, Event::Kind::Silence, 0, 11632000, 11)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4468440u});
}

// Four units over the LAN at 200 ms. The second unit answers in the other
// form for a while, and the instrument counts anew meanwhile; after a
// silence the second unit hands out that count's fourth and fifth scans,
// whole, and the count is placed by them, as late as they allow. The third
// unit then answers in the other form with the new count's first counter,
// and the fourth goes unheard for sixteen seconds while the instrument
// counts anew twice more, unseen. At the stop the fourth and first units
// hand out the last count's first scan, and the third unit, in the other
// form again, its first counter once more with other values: one count
// hands out no scan twice, so the count began anew since, and what the
// count before held went with it. The end told every scan of that count
// since it was placed as still in the instrument, seventy-seven more than
// it held; the third unit's two answers, though neither can be used, now
// show the count begun anew by the time the second was taken (then the seed
// as it came).
TEST(ReceptionSim, ACounterGivenAgainInAnswersOfTheOtherFormShowsACountBegunAnewAtTheEnd)
{
    Schedule s = Base(false, 4, 200000, 39018000);
    s.seed = 4494026; // the line's timing as it came
    s.answerUs = 1294;
    s.counterOrigin = 200819539;
    s.events = {At(37067, Event::Kind::Restart, -1, 1, 9),      At(11834, Event::Kind::Silence, -1, 6989000, 3),
                At(7251, Event::Kind::NeverHeard, 3, 0, 5),     At(29973, Event::Kind::Restart, -1, 1, 19),
                At(5254, Event::Kind::OtherForm, 1, 0, 10),     At(10096, Event::Kind::Restart, 3, 1, 15),
                At(5289, Event::Kind::Stall, 1, 2194000, 1),    At(5742, Event::Kind::OtherForm, 2, 0, 9)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4494026u});
}

// Two units on a serial line at 500 ms. The second unit hears none of its
// questions for half a minute, and the instrument then falls silent a while:
// the first unit, waiting behind the second's unanswered questions, is not
// read for fifty seconds. In the silence the instrument counts anew, off the
// grid; the second unit, slow, hands out that count's first scan, and the
// count is placed by it. Nine seconds later the instrument counts anew once
// more, unseen, and at the stop the first unit hands out the newest count's
// first scan: counter 0, as the count placed would have given it, its
// bytes none the PC had read of that unit in either count. Nothing the PC
// read tells the two counts apart: it takes the scans since the placed
// count's first as left in the instrument, ten more than the count begun
// anew left it. The check held the first unit's counter, fallen back from
// its last scan before the silence, to show the newest count, though the
// count the second unit showed between had fallen back as far (then the
// seed as it came).
TEST(ReceptionSim, AScanOfACountBegunAnewAgainUnseenGoesOnAsTheCountAnotherUnitShowed)
{
    Schedule s = Base(false, 2, 500000, 51347000);
    s.seed = 4621431; // the line's timing as it came
    s.serial = true;
    s.byteUs = 1042;
    s.answerUs = 2754;
    s.events = {At(35556, Event::Kind::Silence, 1, 5993000, 4),     At(2450, Event::Kind::NeverHeard, 1, 0, 13),
                At(38120, Event::Kind::SlowUnit, 1, 1076287, 9000000), At(40419, Event::Kind::Restart, 1, 0, 15),
                At(49410, Event::Kind::Restart, -1, 1, 9)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    EXPECT_EQ(CountNotices(o, CReceptionCore::Notice::Kind::CountRestarted), 1);
    ExpectSeedsClean({4621431u});
}

// Two units over the LAN at 2 s, the first slow by two seconds an answer:
// a round takes longer than the interval. The PC stands still early on for
// a second and more. For half a minute every answer of the second unit
// comes cut short by three bytes: its counters come (0 on to 1600, one a
// round), its values do not, while the first unit's answers come whole;
// no sample can be made. The PC stands still for three seconds, and the
// instrument counts anew: the second unit's next cut answer gives counter
// 0, then its answers come whole, 200, 400, 600 on, while the first unit
// says "no data" though it holds scans. One count hands out no scan twice,
// so those whole scans, before the cut ones of this count, are of a count
// begun anew. But the run's first count, not yet placed (no sample of it
// had gone out), took no cut counter as a unit's furthest scan, and the
// second unit's new scans made samples with the first unit's scans of the
// count before. The start bounds that count for cut counters as it does
// for whole scans (then the seed as it came).
TEST(ReceptionSim, CutCountersInTheRunsFirstCountShowACountBegunAnewBeforeAnySample)
{
    Schedule s = Base(false, 2, 2000000, 49348000);
    s.answerUs = 1234;
    s.unitExtraUs[0] = 2069967;
    s.events = {At(2023, Event::Kind::Stall, -1, 1297000, 11), At(26123, Event::Kind::Restart, 1, 1, 15),
                At(2761, Event::Kind::CutAnswer, 1, -3, 10), At(30298, Event::Kind::InvalidData, 0, 0, 7),
                At(28709, Event::Kind::Stall, 1, 2877000, 15)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4665621u});
}

// One unit on a serial line at 200 ms in the shorter form, its answers a
// quarter of a second each, slower than the interval. Its third scan read,
// the instrument goes silent for five seconds and counts anew meanwhile;
// heard again, the unit answers four times in the longer form, that count's
// first four scans, the first to a question given up long before, then
// hands out its fifth scan whole, far behind the clock. Its counter goes on
// from the last scan read by less than the scans those answers carried: the
// count began anew among them. Placed by the whole scans alone, as late as
// they allow, it began a second after the answer with its first scan had
// come: the count before was told to have run on that much longer, and
// the samples and the scans told lost came to some twenty-six more than
// the instrument took. The scans of the other form, going on to the whole
// one interval by interval from one that fell back from the last scan
// read, are now the new count's and bound it (then the seed as it came).
TEST(ReceptionSim, ScansOfTheOtherFormGoingOnToACountBegunAnewBoundIt)
{
    Schedule s = Base(false, 1, 200000, 46782000);
    s.seed = 4656091; // the line's timing as it came
    s.answerLength = 26;
    s.serial = true;
    s.byteUs = 87;
    s.answerUs = 2005;
    s.unitExtraUs[0] = 247012;
    s.stopCount = 9;
    s.events = {At(845, Event::Kind::Silence, 0, 5412000, 3), At(4592, Event::Kind::Restart, -1, 0, 18),
                At(8443, Event::Kind::OtherForm, -1, 0, 4)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4656091u});
}

// Two units on a serial line at 500 ms, answers of the shorter form. The
// second unit's answers come cut short for a while, and the instrument
// counts anew, on its grid, meanwhile; the first unit's whole scan of the
// new count, counter 0, falls back, and the count is in doubt. The units
// then flag their scans, the new count's second among them, handed out
// around the stop, and both say "no data" to their questions after it.
// The count begun anew is judged only as the run ends, and that forgot
// every unit's "no data": the end took the instrument to hold the new
// count's two scans, though every unit had nothing more in it. A unit's
// "no data" to a question put after the answer that showed the new count,
// and after its own scans the new count takes, was said in the new count:
// it stays heard (then the seed as it came).
TEST(ReceptionSim, NoDataHeardAfterACountBegunAnewStaysHeardWhenTheCountIsJudgedAtTheEnd)
{
    Schedule s = Base(false, 2, 500000, 9587000);
    s.seed = 4975896; // the line's timing as it came
    s.serial = true;
    s.answerLength = 26;
    s.answerUs = 1218;
    s.events = {At(8184, Event::Kind::CutAnswer, 1, -2, 4), At(8782, Event::Kind::Restart, -1, 1, 16),
                At(9182, Event::Kind::Flagged, -1, 0, 20)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4975896u});
}

// Two units over the LAN at 1 s. After a long silence the instrument has
// counted anew; the second unit hands out that count's first scans while
// the first answers that it has none for a good while. The instrument
// counts anew once more, and from then on every answer of the second unit
// comes cut short: one, its counter come, gives 0, falling back from the
// scans it had handed out of the count going on, and its next ones go on
// from it. The first unit then hands out its first scans, of the last
// count. The fallen counter waited for a whole scan of the second unit to
// show the count begun anew, none came, and the first unit's scans were
// joined with the second unit's of the count before. A unit hands out its
// scans oldest first, each once, and the instrument answers in turn: the
// first unit's first scan of the count, handed out after that cut answer
// and no further on than the second unit's scans of it, now begins a count
// of its own (then the seed as it came).
TEST(ReceptionSim, AnAnswerCutShortWhoseCounterFallsBackShowsACountBegunAnew)
{
    Schedule s = Base(false, 2, 1000000, 23785000);
    s.seed = 4822050; // the line's timing as it came
    s.answerLength = 26;
    s.answerUs = 947;
    s.events = {At(12703, Event::Kind::InvalidData, 0, 0, 19), At(1266, Event::Kind::NeverHeard, 0, 0, 4),
                At(7791, Event::Kind::DropOnConnect, 1, 0, 7),  At(3465, Event::Kind::Flagged, -1, 0, 12),
                At(14914, Event::Kind::CutAnswer, 1, 0, 13),    At(8559, Event::Kind::Restart, 0, 1, 9),
                At(15032, Event::Kind::Restart, 1, 1, 17)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4822050u});
}

// Three units over the LAN at 200 ms, the instrument counting from far off
// 0, a second run on the same connection after a first one whose third and
// then first units went unheard (the connection made anew), leaving their
// questions unanswered. The second run's first answers, the first unit's
// scans of the count its start began, come late and go on one from the
// other: the first came alone past its wait, the second with the third at
// its heels. Both were judged the run before's (only the counter of its
// last read tells that run's count from this one, and theirs fall back
// from it), and the count was placed by the third alone, ten seconds after
// the first had come: every sample lay later than the reads allow. A scan
// set aside so, which the unit's next one goes on from by an interval, now
// bounds that one by the time it came, and so on back, scan by scan (then
// the seed as it came).
TEST(ReceptionSim, LateScansJudgedTheRunBeforesStillBoundTheCountTheirUnitGoesOnFrom)
{
    Schedule s = Base(false, 3, 200000, 40835000);
    s.seed = 4875050; // the line's timing as it came
    s.answerUs = 1670;
    s.unitExtraUs[1] = 51272;
    s.counterOrigin = 1357408211;
    s.stopCount = 400;
    s.secondRun = true;
    s.events = {At(25049, Event::Kind::StrayLineFeed, 0, 0, 8),   At(254, Event::Kind::NeverHeard, -1, 0, 14),
                At(33851, Event::Kind::DropOnConnect, 0, 0, 8),   At(39424, Event::Kind::StrayLineFeed, 0, 0, 18),
                At(17493, Event::Kind::HeldAnswer, -1, 2922000, 18), At(1917, Event::Kind::HeldAnswer, -1, 3704000, 4),
                At(27925, Event::Kind::StrayLineFeed, 0, 0, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4875050u});
}

// Two units over the LAN at 2 s, the first slow by nearly two seconds an
// answer: a round takes longer than the interval. The second unit answers
// its first questions with errors, and hands out nothing; the first hands
// out its scans, 0 on to 5. Some two seconds after the first unit's
// question for scan 5 was put, while its answer is still on its way, the
// instrument counts anew; the second unit's first scan comes next, counter
// 0 of the new count. It came long after the first unit, past it, was
// asked for its last scan, as a round goes here, but not twice the
// interval after: it was taken for the run's first count's scan 0 at once,
// and went out as a sample with the first unit's scan 0 of the count
// before. The first unit's next counter, falling back, showed the count
// begun anew only then. A unit's first scan that comes more than an
// interval after another unit past it was asked for its last now waits for
// that unit's next counter (then the seed as it came).
TEST(ReceptionSim, AUnitsFirstScanAnIntervalAfterASlowUnitPastItWasAskedWaitsForItsNextCounter)
{
    Schedule s = Base(false, 2, 2000000, 59848000);
    s.answerUs = 1556;
    s.unitExtraUs[0] = 1886638;
    s.events = {At(622, Event::Kind::ErrorAnswer, 1, 0, 6), At(14628, Event::Kind::Restart, -1, 0, 6)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4944989u});
}

// Four units over the LAN at 1 s, the third slow, the fourth's answers cut
// short for a good while. The instrument counts anew early on; once the
// fourth unit's answers come whole again it hands out a scan of the new
// count, with a counter past the count before's, and only then does the
// first unit's counter fall back to 0. The fourth unit's scan, come after
// the first unit was asked for its last scan of the count before, was
// forgotten as in doubt. The connection goes and is made anew, dropping
// what the units held, and the fourth unit's next scan, far on, placed the
// new count a whole interval later than the scan forgotten allows. Yet no
// count before the new one can have reached that scan's counter by the time
// the new one began, as its reads bound it: the run's first count began at
// the start, from 0, and the scan was the new count's. It now bounds where
// the new count began (then the seed as it came).
TEST(ReceptionSim, AScanInDoubtThatNoCountBeforeCanHaveReachedBoundsTheCountBegunAnew)
{
    Schedule s = Base(false, 4, 1000000, 24912000);
    s.seed = 4955660; // the line's timing as it came
    s.answerLength = 26;
    s.answerUs = 2065;
    s.unitExtraUs[2] = 1382918;
    s.stopCount = 149;
    s.events = {At(13990, Event::Kind::InvalidData, 1, 0, 6),        At(3303, Event::Kind::CutAnswer, 3, 0, 17),
                At(21432, Event::Kind::Overflow, 1, 36, 600000),     At(2678, Event::Kind::DropOnConnect, 3, 0, 7),
                At(7994, Event::Kind::HeldAnswer, 1, 6706000, 9),    At(16163, Event::Kind::DropConnection, 3, 0, 10),
                At(3068, Event::Kind::Restart, 0, 1, 3)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({4955660u});
}

// One unit on a serial line at 2 s, a second run after a first one whose
// connection went and was made anew, the unit slow for a while, answers cut
// short and the instrument's answers flagged unusable. The second run's
// question, put again, is answered late: the first run's "no data", then a
// scan cut two bytes short, then, exactly the piece gap after its last
// byte, the head of the next answer, a "no data" cut to "*" and its status.
// The read that brought that head ended at that very moment, so the line's
// pause was seen; yet the head was glued to the cut scan, its "*" and
// status making the last value, and the sample held a value the instrument
// never took. Bytes that come once the line paused for the piece gap now
// end the answer begun before them, which is read first (then the seed as
// it came).
TEST(ReceptionSim, BytesAfterTheLinePausedForThePieceGapEndTheAnswerBegunBefore)
{
    Schedule s = Base(false, 1, 2000000, 16000000);
    s.seed = 5076347; // the line's timing as it came
    s.serial = true;
    s.answerUs = 1615;
    s.secondRun = true;
    s.events = {At(10386, Event::Kind::DropConnection, 0, 0, 16), At(13160, Event::Kind::Flagged, -1, 0, 5),
                At(10951, Event::Kind::SlowUnit, 0, 5419303, 3000000), At(12019, Event::Kind::CutAnswer, -1, -2, 4),
                At(12122, Event::Kind::SlowUnit, -1, 3827444, 8000000),
                At(12565, Event::Kind::SlowUnit, 0, 2511289, 4000000), At(15579, Event::Kind::OtherForm, 0, 0, 7)};
    const Outcome o = RunSchedule(s);
    ExpectClean(s, o);
    ExpectSeedsClean({5076347u});
}
