// Putting the units' scans together into samples of one scan each: units
// that lost scans to an overflow, the counter's wrap-around, a count that
// starts again, and the scans read away before a run.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TW8400/ScanAssembler.h"

namespace {

struct Read {
    int32_t unit;
    uint32_t counter;
    bool before = false; // read away before the run starts
};

struct Sample {
    int64_t scan;
    int64_t lost;
    friend bool operator==(const Sample&, const Sample&) = default;
};

// Feeds the reads in order (a unit's values are its counter's low bits and
// the unit number), taking every sample as soon as it is complete.
std::vector<Sample> Assemble(CScanAssembler& a, const std::vector<int32_t>& units, const std::vector<Read>& reads)
{
    a.Start(units);
    std::vector<Sample> out;
    for (const Read& r : reads) {
        if (r.before) {
            a.Skip(r.unit, r.counter);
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
                }
            }
            const int64_t scan = a.Scan();
            out.push_back({scan, a.Accept()});
        }
    }
    return out;
}

TEST(ScanAssembler, SamplesHoldOneScanOfEveryUnit)
{
    const uint32_t top = 0xFFFFFFFEu;
    struct Case {
        const char* what;
        std::vector<Read> reads;
        std::vector<Sample> samples;
        int restarts;
    } cases[] = {
        {"in step", {{1, 5}, {3, 5}, {1, 6}, {3, 6}}, {{5, 0}, {6, 0}}, 0},
        {"unit 3 lost scans 6 to 8: unit 1's scans of them go too",
         {{1, 5}, {3, 5}, {1, 6}, {3, 9}, {1, 7}, {1, 9}, {3, 10}, {1, 10}},
         {{5, 0}, {9, 3}, {10, 0}},
         0},
        {"unit 1 lost scans while unit 3 waits", {{1, 5}, {3, 5}, {3, 6}, {1, 8}, {3, 7}, {3, 8}}, {{5, 0}, {8, 2}}, 0},
        {"across the counter's wrap-around",
         {{1, top}, {3, top}, {1, top + 1}, {3, top + 1}, {1, 0}, {3, 0}, {1, 2}, {3, 2}},
         {{int64_t(top), 0}, {int64_t(top) + 1, 0}, {int64_t(top) + 2, 0}, {int64_t(top) + 4, 1}},
         0},
        {"the count starts again: numbering goes on after the last sample",
         {{1, 100}, {3, 100}, {1, 3}, {3, 3}, {1, 4}, {3, 4}},
         {{100, 0}, {101, 0}, {102, 0}},
         1},
        {"a counter that never moves still gives one sample a scan",
         {{1, 0}, {3, 0}, {1, 0}, {3, 0}, {1, 0}, {3, 0}},
         {{0, 0}, {1, 0}, {2, 0}},
         2},
        {"scans read away before the run are not part of it",
         {{1, 10, true}, {3, 11, true}, {1, 11}, {1, 12}, {3, 12}, {1, 14}, {3, 14}},
         {{12, 0}, {14, 1}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScanAssembler a;
        EXPECT_EQ(Assemble(a, {1, 3}, c.reads), c.samples);
        int64_t lost = 0;
        for (const Sample& s : c.samples)
            lost += s.lost;
        EXPECT_EQ(a.GetLostScans(), lost);
        EXPECT_EQ(a.GetRestarts(), c.restarts);
    }
}

TEST(ScanAssembler, WhatAUnitIsAskedFor)
{
    CScanAssembler a;
    a.Start({1, 3});
    EXPECT_TRUE(a.Wants(1));
    EXPECT_FALSE(a.Wants(2)); // not a unit of the run
    EXPECT_EQ(a.Take(1, 7, nullptr), CScanAssembler::Taken::Held);
    EXPECT_FALSE(a.Wants(1));
    EXPECT_FALSE(a.IsComplete());
    EXPECT_EQ(a.Values(3), nullptr);
    EXPECT_EQ(a.Take(3, 9, nullptr), CScanAssembler::Taken::Ahead);
    EXPECT_TRUE(a.Wants(1));
    EXPECT_EQ(a.Take(1, 8, nullptr), CScanAssembler::Taken::Stale);
    EXPECT_EQ(a.Take(1, 9, nullptr), CScanAssembler::Taken::Held);
    ASSERT_TRUE(a.IsComplete());
    EXPECT_EQ(a.Scan(), 9);
    EXPECT_EQ(a.Accept(), 0); // nothing was expected before the first sample
    EXPECT_EQ(a.Take(3, 2, nullptr), CScanAssembler::Taken::Restart);
    EXPECT_EQ(a.ScanOf(2), 10);
    EXPECT_EQ(a.Take(2, 2, nullptr), CScanAssembler::Taken::Stale);
}

TEST(ScanAssembler, WithoutUnitsEveryAskIsASample)
{
    CScanAssembler a;
    a.Start({});
    for (int64_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(a.IsComplete());
        EXPECT_EQ(a.Scan(), k);
        EXPECT_EQ(a.Accept(), 0);
    }
}

} // namespace
