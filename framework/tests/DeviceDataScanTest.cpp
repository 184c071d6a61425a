#include "framework/DeviceDataScan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The extremes of one slot over one run, as a reader of the samples one by
// one finds them: the first line holding each.
struct RunExtremes {
    int16_t high, low;
    int highAt, lowAt;
};

RunExtremes Expected(const std::vector<int16_t>& lines, int stride, int slot, int64_t first, int n)
{
    RunExtremes e{lines[size_t(first * stride + slot)], lines[size_t(first * stride + slot)], 0, 0};
    for (int i = 1; i < n; ++i) {
        const int16_t v = lines[size_t((first + i) * stride + slot)];
        if (v > e.high)
            e.high = v, e.highAt = i;
        if (v < e.low)
            e.low = v, e.lowAt = i;
    }
    return e;
}

struct Case {
    int stride;    // samples a line
    int firstSlot; // the first slot scanned
    int slots;     // scanned a line
    int runLines;
    int64_t count;
    int spread; // samples are drawn from -spread..spread: small ones make ties everywhere
};

// Every way the scan can run on this processor against the plain reading:
// lines of 16 samples (two to a register where AVX-512 is there) from the
// first slot and from a later one, runs shorter and longer than a group of
// lines, odd run and line counts (a last run of one line), ties, and the
// extreme sample values; other line widths.
TEST(DeviceDataScan, EveryWayFindsTheExtremesAndTheirFirstLines)
{
    const Case cases[] = {
        {16, 0, 16, 2440, 7320, 2000}, {16, 0, 16, 2440, 7321, 3},  {16, 3, 10, 17, 1000, 2},
        {16, 0, 16, 1, 5, 5},          {16, 0, 16, 15, 47, 1},      {16, 15, 1, 31, 95, 3},
        {16, 0, 16, 32767, 40000, 30000}, {16, 5, 11, 16, 33, 0},    {20, 0, 20, 100, 301, 4},
        {20, 2, 17, 9, 100, 2},        {8, 0, 8, 64, 129, 3},       {1, 0, 1, 7, 50, 2},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        // The scan may read a register past the last line.
        std::vector<int16_t> lines(size_t(c.count * c.stride) + kScanPaddingBytes / 2);
        std::uniform_int_distribution<int> draw(-c.spread, c.spread);
        for (int16_t& v : lines)
            v = int16_t(draw(rng));
        // The extreme values of the type, at a run's first and last lines.
        lines[size_t(c.firstSlot)] = INT16_MAX;
        lines[size_t((c.count - 1) * c.stride + c.firstSlot + c.slots - 1)] = INT16_MIN;
        const size_t runs = size_t((c.count + c.runLines - 1) / c.runLines);
        for (const ScanPath path : {ScanPath::kBest, ScanPath::kAvx512, ScanPath::kAvx2, ScanPath::kPlain}) {
            if (!ScanPathAvailable(path))
                continue;
            std::vector<int16_t> high(runs * size_t(c.slots)), highAt(high.size()), low(high.size()),
                lowAt(high.size());
            ScanRunExtremes(path, lines.data() + c.firstSlot, c.count, c.stride, c.slots, c.runLines, high.data(),
                            highAt.data(), low.data(), lowAt.data());
            for (size_t r = 0; r < runs; ++r) {
                const int64_t first = int64_t(r) * c.runLines;
                const int n = int(std::min<int64_t>(c.runLines, c.count - first));
                for (int s = 0; s < c.slots; ++s) {
                    const RunExtremes e = Expected(lines, c.stride, c.firstSlot + s, first, n);
                    const size_t i = r * size_t(c.slots) + size_t(s);
                    ASSERT_EQ(high[i], e.high) << "path " << int(path) << " stride " << c.stride << " run " << r
                                               << " slot " << s;
                    ASSERT_EQ(low[i], e.low) << "path " << int(path) << " stride " << c.stride << " run " << r
                                             << " slot " << s;
                    ASSERT_EQ(highAt[i], e.highAt) << "path " << int(path) << " stride " << c.stride << " run " << r
                                                   << " slot " << s;
                    ASSERT_EQ(lowAt[i], e.lowAt) << "path " << int(path) << " stride " << c.stride << " run " << r
                                                 << " slot " << s;
                }
            }
        }
    }
}

// A single extreme on each line of runs of every length up to a few groups
// of lines, the other samples equal: no line of a group, nor of the last,
// shorter one, is passed over; equal samples keep line 0.
TEST(DeviceDataScan, AnExtremeOnAnyLineOfARunIsFound)
{
    for (const ScanPath path : {ScanPath::kAvx512, ScanPath::kAvx2, ScanPath::kPlain}) {
        if (!ScanPathAvailable(path))
            continue;
        for (int n = 1; n <= 40; ++n) {
            for (int at = 0; at < n; ++at) {
                std::vector<int16_t> lines(size_t(n) * 16 + kScanPaddingBytes / 2, 7);
                lines[size_t(at) * 16 + 4] = 9;         // the maximum of slot 4
                lines[size_t(n - 1 - at) * 16 + 11] = -9; // the minimum of slot 11
                int16_t high[16], highAt[16], low[16], lowAt[16];
                ScanRunExtremes(path, lines.data(), n, 16, 16, n, high, highAt, low, lowAt);
                ASSERT_EQ(high[4], 9) << "path " << int(path) << " lines " << n << " at " << at;
                ASSERT_EQ(highAt[4], at) << "path " << int(path) << " lines " << n << " at " << at;
                ASSERT_EQ(low[11], -9) << "path " << int(path) << " lines " << n << " at " << at;
                ASSERT_EQ(lowAt[11], n - 1 - at) << "path " << int(path) << " lines " << n << " at " << at;
                ASSERT_EQ(high[0], 7);
                ASSERT_EQ(highAt[0], 0);
                ASSERT_EQ(lowAt[0], 0);
            }
        }
    }
}

} // namespace
