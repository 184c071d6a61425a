// Putting the units' scans together into samples by their counters: every
// scan every unit handed out makes a sample however far apart the units
// were read; scans a unit skipped are gaps; flagged scans are told apart;
// the counter's wrap-around; a count begun anew; the window that bounds
// what a unit far behind keeps the others waiting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TW8400/ScanMerger.h"

namespace {

struct Read {
    int32_t unit;
    uint32_t counter;
    char kind = 'v'; // 'v' valid, 'f' flagged with its counter, 'n' flagged without one
};

struct Out {
    int64_t ticks;
    int64_t flagged = 0;
    int64_t dropped = 0;
    friend bool operator==(const Out&, const Out&) = default;
};

std::ostream& operator<<(std::ostream& os, const Out& s)
{
    return os << "{" << s.ticks << ", flagged " << s.flagged << ", dropped " << s.dropped << "}";
}

// Feeds the reads in order (a unit's values are its counter's low bits and
// the unit number) and takes every sample decided.
std::vector<Out> Merge(const std::vector<int32_t>& units, int64_t interval, const std::vector<Read>& reads,
                       int64_t window = 1000)
{
    CScanMerger m;
    m.Start(units, interval, window);
    std::vector<Out> out;
    for (const Read& r : reads) {
        if (r.kind == 'n') {
            m.TakeFlaggedWithoutCounter(r.unit);
            continue;
        }
        int16_t values[CScanMerger::kValues] = {};
        values[0] = int16_t(r.counter & 0x7FFF);
        values[1] = int16_t(r.unit);
        if (m.Take(r.unit, r.counter, r.kind == 'f' ? nullptr : values) == CScanMerger::Took::FellBack) {
            m.NewCount();
            m.Take(r.unit, r.counter, r.kind == 'f' ? nullptr : values);
        }
        CScanMerger::Decided d;
        while (m.TakeSample(d)) {
            // Every unit's values come from the one scan of the sample.
            for (size_t i = 0; i < units.size(); ++i) {
                EXPECT_EQ(d.values[i * CScanMerger::kValues], int16_t(uint32_t(d.ticks) & 0x7FFF)) << d.ticks;
                EXPECT_EQ(d.values[i * CScanMerger::kValues + 1], int16_t(units[i]));
            }
            out.push_back({d.ticks, d.flagged, d.dropped});
        }
    }
    return out;
}

} // namespace

TEST(ScanMerger, CasesOfReadsMakeTheSamplesTheyHold)
{
    struct Case {
        const char* name;
        std::vector<int32_t> units;
        std::vector<Read> reads;
        std::vector<Out> samples;
    };
    const Case cases[] = {
        {"two units in step", {1, 2}, {{1, 0}, {2, 0}, {1, 10}, {2, 10}}, {{0}, {10}}},
        // A unit read far ahead of the other: its scans wait, and each one
        // the other hands out as well makes a sample.
        {"one unit read ahead", {1, 2}, {{1, 0}, {1, 10}, {1, 20}, {2, 0}, {2, 10}, {2, 20}}, {{0}, {10}, {20}}},
        // A unit that dropped scans (its buffer overflowed) skips them: no
        // sample holds them, the others' copies go.
        {"a unit skips scans", {1, 2}, {{1, 0}, {1, 10}, {1, 20}, {2, 0}, {2, 20}}, {{0}, {20}}},
        {"a flagged scan with its counter", {1, 2}, {{1, 0}, {2, 0}, {1, 10, 'f'}, {2, 10}, {1, 20}, {2, 20}},
         {{0}, {20, 1}}},
        // Without a counter: the scans the unit's next counter skips are
        // the flagged ones, as many as it handed out so.
        {"flagged without counters", {1}, {{1, 0}, {1, 0, 'n'}, {1, 0, 'n'}, {1, 30}}, {{0}, {30, 2}}},
        // A "no data" the same bytes as such a scan is not counted when the
        // counter skips none.
        {"no scan skipped after one", {1}, {{1, 0}, {1, 0, 'n'}, {1, 10}}, {{0}, {10}}},
        {"the counter wraps", {1}, {{1, 0xFFFFFFF6u}, {1, 0}, {1, 10}}, {{0xFFFFFFF6LL}, {0x100000000LL}, {0x10000000ALL}}},
        // A count begun anew: what the units read of the count that ended
        // is decided, and the new count starts from its first scan.
        {"a restart", {1, 2}, {{1, 100}, {2, 100}, {1, 110}, {1, 0}, {2, 0}}, {{100}, {0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Merge(c.units, 10, c.reads), c.samples) << c.name;
}

TEST(ScanMerger, AUnitFarBehindGivesUpWhatTheOthersHoldPastTheWindow)
{
    // Unit 2 hands out nothing while unit 1 goes 60 scans ahead: with a
    // window of 20 scans unit 1's oldest are given up as dropped, and
    // unit 2's late copies of them are no sample.
    std::vector<Read> reads;
    for (uint32_t c = 0; c <= 600; c += 10)
        reads.push_back({1, c});
    reads.push_back({2, 0});
    for (uint32_t c = 400; c <= 600; c += 10)
        reads.push_back({2, c});
    const std::vector<Out> out = Merge({1, 2}, 10, reads, 200);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().ticks, 410);
    EXPECT_EQ(out.back().ticks, 600);
    CScanMerger m;
    m.Start({1, 2}, 10, 200);
    for (uint32_t c = 0; c <= 100000; c += 10)
        m.Take(1, c, nullptr);
    EXPECT_LE(m.Waiting(1), 22u) << "a unit's scans wait within the window";
}
