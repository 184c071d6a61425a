// Putting the units' scans together into samples by their counters: units
// that lost scans to an overflow, scans the instrument flagged invalid, the
// counter's wrap-around, a count that starts again, and the scans read away
// before a run. Counters count time: one interval is several counts.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TW8400/ScanAssembler.h"

namespace {

struct Read {
    int32_t unit;
    uint32_t counter;
    char kind = 'v'; // 'v' valid, 'f' flagged invalid, 'b' read away before the run starts
};

struct Sample {
    int64_t ticks;
    int64_t lost;
    int64_t flagged = 0;
    friend bool operator==(const Sample&, const Sample&) = default;
};

std::ostream& operator<<(std::ostream& os, const Sample& s)
{
    return os << "{" << s.ticks << ", lost " << s.lost << ", flagged " << s.flagged << "}";
}

// Feeds the reads in order (a unit's values are its counter's low bits and
// the unit number), taking every sample as soon as it is complete.
std::vector<Sample> Assemble(CScanAssembler& a, const std::vector<int32_t>& units, int64_t interval,
                             const std::vector<Read>& reads)
{
    a.Start(units, interval);
    std::vector<Sample> out;
    for (const Read& r : reads) {
        if (r.kind == 'b') {
            a.Skip(r.unit, r.counter);
            continue;
        }
        if (r.kind == 'f') {
            EXPECT_TRUE(a.IsFlaggedScan(r.unit, r.counter)) << r.counter;
            a.TakeFlagged(r.unit, r.counter);
            continue;
        }
        int16_t values[CScanAssembler::kValues] = {};
        values[0] = int16_t(r.counter & 0x7FFF);
        values[1] = int16_t(r.unit);
        a.Take(r.unit, r.counter, values);
        if (a.IsComplete()) {
            // Every unit's values come from the one scan of the sample.
            for (int32_t u : units) {
                const int16_t* v = a.Values(u);
                EXPECT_NE(v, nullptr);
                if (v) {
                    EXPECT_EQ(v[1], u);
                    EXPECT_EQ(v[0], values[0]);
                }
            }
            const int64_t ticks = a.Ticks();
            const CScanAssembler::Gap gap = a.Accept();
            out.push_back({ticks, gap.lost, gap.flagged});
        }
    }
    return out;
}

TEST(ScanAssembler, SamplesHoldOneScanOfEveryUnit)
{
    const uint32_t top = 0xFFFFFFF1u; // 15 counts below the wrap
    struct Case {
        const char* what;
        int64_t interval;
        std::vector<Read> reads;
        std::vector<Sample> samples;
        int restarts;
    } cases[] = {
        {"in step, a count a scan", 1, {{1, 5}, {3, 5}, {1, 6}, {3, 6}}, {{5, 0}, {6, 0}}, 0},
        {"in step at ten counts a scan (100 ms in hundredths)", 10, {{1, 50}, {3, 50}, {1, 60}, {3, 60}},
         {{50, 0}, {60, 0}}, 0},
        {"unit 3 lost scans 60 to 80: unit 1's scans of them go too", 10,
         {{1, 50}, {3, 50}, {1, 60}, {3, 90}, {1, 70}, {1, 90}, {3, 100}, {1, 100}},
         {{50, 0}, {90, 3}, {100, 0}},
         0},
        {"unit 1 lost scans while unit 3 waits", 250,
         {{1, 500}, {3, 500}, {3, 750}, {1, 1250}, {3, 1000}, {3, 1250}},
         {{500, 0}, {1250, 2}},
         0},
        {"a step of less than an interval and a half loses nothing", 10, {{1, 50}, {3, 50}, {1, 64}, {3, 64}},
         {{50, 0}, {64, 0}}, 0},
        {"across the counter's wrap-around", 10,
         {{1, top}, {3, top}, {1, top + 10}, {3, top + 10}, {1, top + 20}, {3, top + 20}, {1, top + 40},
          {3, top + 40}},
         {{int64_t(top), 0}, {int64_t(top) + 10, 0}, {int64_t(top) + 20, 0}, {int64_t(top) + 40, 1}},
         0},
        {"the count starts again: its ticks go on an interval after the last sample", 10,
         {{1, 1000}, {3, 1000}, {1, 30}, {3, 30}, {1, 40}, {3, 40}},
         {{1000, 0}, {1010, 0}, {1020, 0}},
         1},
        {"the same scan handed out again is no second sample", 1, {{1, 0}, {3, 0}, {1, 0}, {3, 0}, {1, 1}, {3, 1}},
         {{0, 0}, {1, 0}},
         0},
        {"scans read away before the run are not part of it", 2,
         {{1, 20, 'b'}, {3, 22, 'b'}, {1, 22}, {1, 24}, {3, 24}, {1, 28}, {3, 28}},
         {{24, 0}, {28, 1}},
         0},
        {"a scan one unit flagged invalid is no sample and no loss", 10,
         {{1, 50}, {3, 50}, {1, 60, 'f'}, {3, 60}, {1, 70}, {3, 70}, {1, 80}, {3, 80}},
         {{50, 0}, {70, 0, 1}, {80, 0}},
         0},
        {"flagged and overflowed scans in one gap are told apart", 10,
         {{1, 50}, {3, 50}, {1, 60, 'f'}, {3, 60, 'f'}, {1, 70, 'f'}, {3, 90}, {1, 90}},
         {{50, 0}, {90, 1, 2}},
         0},
        {"the run's first scans flagged", 10, {{1, 10, 'f'}, {3, 10, 'f'}, {1, 20}, {3, 20}}, {{20, 0, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScanAssembler a;
        EXPECT_EQ(Assemble(a, {1, 3}, c.interval, c.reads), c.samples);
        int64_t lost = 0, flagged = 0;
        for (const Sample& s : c.samples) {
            lost += s.lost;
            flagged += s.flagged;
        }
        EXPECT_EQ(a.GetLostScans(), lost);
        EXPECT_EQ(a.GetFlaggedScans(), flagged);
        EXPECT_EQ(a.GetRestarts(), c.restarts);
    }
}

TEST(ScanAssembler, WhatAUnitIsAskedFor)
{
    CScanAssembler a;
    a.Start({1, 3}, 10);
    EXPECT_TRUE(a.Wants(1));
    EXPECT_FALSE(a.Wants(2)); // not a unit of the run
    EXPECT_EQ(a.Take(1, 70, nullptr), CScanAssembler::Taken::Held);
    EXPECT_FALSE(a.Wants(1));
    EXPECT_FALSE(a.IsComplete());
    EXPECT_EQ(a.Values(3), nullptr);
    EXPECT_EQ(a.Take(3, 90, nullptr), CScanAssembler::Taken::Ahead);
    EXPECT_TRUE(a.Wants(1));
    EXPECT_EQ(a.Take(1, 80, nullptr), CScanAssembler::Taken::Stale);
    EXPECT_EQ(a.Take(1, 90, nullptr), CScanAssembler::Taken::Held);
    ASSERT_TRUE(a.IsComplete());
    EXPECT_EQ(a.Ticks(), 90);
    EXPECT_EQ(a.Accept().lost, 0); // nothing was expected before the first sample
    // "Nothing new" carries no counter, or one already handed out.
    EXPECT_FALSE(a.IsFlaggedScan(1, 0));
    EXPECT_FALSE(a.IsFlaggedScan(1, 90));
    EXPECT_TRUE(a.IsFlaggedScan(1, 100));
    EXPECT_EQ(a.Take(3, 20, nullptr), CScanAssembler::Taken::Restart);
    EXPECT_EQ(a.TicksOf(20), 100);
    EXPECT_EQ(a.Take(2, 20, nullptr), CScanAssembler::Taken::Stale);
}

TEST(ScanAssembler, ARestartedCountIsNotAimedAheadAsTheOldCountWas)
{
    // Two units that keep answering newer scans than each other push the
    // sample ahead; then the instrument counts anew, and every unit holds
    // the new count from its first scan.
    CScanAssembler a;
    a.Start({1, 2}, 10, 1000);
    uint32_t counter = 0;
    for (int k = 0; k < 7; ++k, counter += 30)
        a.Take(k % 2 + 1, counter, nullptr);
    ASSERT_GE(a.Lead(), 4);
    EXPECT_EQ(a.Take(1, 5, nullptr), CScanAssembler::Taken::Restart);
    EXPECT_EQ(a.Lead(), 0);
    // The new count falls apart twice: its sample aims one interval ahead,
    // not as far as the old count's had to.
    a.Take(2, 15, nullptr);
    a.Take(1, 25, nullptr);
    EXPECT_EQ(a.Take(2, 35, nullptr), CScanAssembler::Taken::Held);
    a.Take(1, 35, nullptr);
    EXPECT_TRUE(a.IsComplete());
}

TEST(ScanAssembler, WithoutUnitsEveryAskIsASample)
{
    CScanAssembler a;
    a.Start({}, 5);
    for (int64_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(a.IsComplete());
        EXPECT_EQ(a.Ticks(), 5 * k);
        EXPECT_EQ(a.Accept().lost, 0);
    }
}

} // namespace

namespace {

// Units read one after the other more slowly than the instrument scans: a
// model of an instrument whose units each keep their newest `backlog` scans
// and hand out the oldest, read by a PC that spends `costs[u - 1]` intervals
// on a read of unit u and reads a unit on at once while it is short of the
// sample's scan and its reads take less than an interval. A unit's answer
// holds the oldest scan it kept as the read ends, or as it was asked on a
// slow link (`madeAtAsk`: the answer then comes late). The samples that
// complete, and every scan from the first one to the last read counted as a
// sample or as lost.
struct SlowReads {
    std::vector<double> costs;
    bool madeAtAsk = false;
    int samples = 0;
    int64_t firstTicks = -1, lastTicks = -1;
    int64_t mostLead = 0;
};

void ReadSlowly(SlowReads& r, int64_t backlog, int reads)
{
    const int64_t interval = 10;
    std::vector<int32_t> ids;
    for (size_t u = 1; u <= r.costs.size(); ++u)
        ids.push_back(int32_t(u));
    CScanAssembler a;
    a.Start(ids, interval, 200 * interval);
    std::vector<int64_t> next(ids.size() + 1, 0);
    double now = 0; // in intervals
    size_t i = 0;
    for (int k = 0; k < reads; ++k) {
        while (!a.Wants(ids[i])) // it holds its part of the sample: not asked
            i = (i + 1) % ids.size();
        const int32_t unit = ids[i];
        const double cost = r.costs[size_t(unit - 1)];
        const int64_t latest = int64_t(r.madeAtAsk ? now : now + cost);
        now += cost;
        int64_t& n = next[size_t(unit)];
        n = std::max(n, latest - backlog + 1);
        if (n > latest) { // nothing new yet: the next unit
            i = (i + 1) % ids.size();
            continue;
        }
        int16_t values[CScanAssembler::kValues] = {int16_t(n & 0x7FFF), int16_t(unit)};
        a.Take(unit, uint32_t(n * interval), values);
        r.mostLead = std::max(r.mostLead, a.Lead());
        ++n;
        if (a.IsComplete()) {
            for (int32_t u : ids) {
                ASSERT_EQ(a.Values(u)[0], int16_t((a.Ticks() / interval) & 0x7FFF)) << "a sample mixes scans";
            }
            if (r.firstTicks < 0)
                r.firstTicks = a.Ticks();
            r.lastTicks = a.Ticks();
            a.Accept();
            ++r.samples;
        }
        if (!a.Wants(unit) || cost >= 1)
            i = (i + 1) % ids.size();
    }
    if (r.samples > 1)
        EXPECT_EQ(r.samples + a.GetLostScans(), (r.lastTicks - r.firstTicks) / interval + 1);
}

TEST(ScanAssembler, UnitsReadTooSlowlyStillMeetOnScansAhead)
{
    // Four units: each read takes from four tenths to four fifths of an
    // interval, so a pass over them takes up to three intervals and a unit
    // read last always answers a newer scan than the one read first.
    for (double cost : {0.4, 0.5, 0.7, 0.8}) {
        SCOPED_TRACE(cost);
        SlowReads r{std::vector<double>(4, cost)};
        ReadSlowly(r, 100, 40000);
        // Meeting on the newest scan read, one read in 250 to 900 makes a
        // sample; aiming ahead, one in 140 or fewer.
        EXPECT_GT(r.samples, 200) << "of 40000 reads";
    }
}

TEST(ScanAssembler, AUnitThatDropsTheSampleScanItselfDoesNotPushTheSamplesAhead)
{
    // The middle of three units answers three intervals late on a slow link
    // and keeps three scans, so it hands out every third scan and passes
    // over the others; the two others answer at once. A sample is complete
    // whenever the slow unit meets the scan the others hold: aiming further
    // ahead after each miss would only make every later sample wait longer.
    SlowReads r{{0.05, 3.0, 0.05}, true};
    ReadSlowly(r, 3, 20000);
    // It meets them on about two of its three answers (4,668 samples); a
    // lead doubled at each miss reached 64 intervals and let 346 through.
    EXPECT_LE(r.mostLead, 8) << "intervals ahead";
    EXPECT_GT(r.samples, 2000) << "of 20000 reads";
}

} // namespace
