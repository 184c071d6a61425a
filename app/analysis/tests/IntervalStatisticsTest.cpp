// The interval statistics between two cursors: averages and areas, RMS,
// deviations that stay exact for constant and offset data, samples that
// could not be read, and the rise or fall time.
#include "app/analysis/IntervalStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace IntervalStat;

constexpr uint32_t kAll = kAverage | kArea | kAreaPlus | kAreaMinus | kRms | kStdN | kStdN1 | kRiseFall;

std::vector<std::string> Texts(const IntervalStatistics& s, uint32_t mask = kAll)
{
    std::string t[kTexts];
    s.FillTexts(mask, t);
    return std::vector<std::string>(t, t + kTexts);
}

IntervalStatistics Over(const std::vector<double>& values, int64_t first = 0)
{
    // The extremes as the range read gives them (earliest on ties).
    size_t mx = 0, mn = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] > values[mx])
            mx = i;
        if (values[i] < values[mn])
            mn = i;
    }
    IntervalStatistics s(values[mx], first + int64_t(mx), values[mn], first + int64_t(mn));
    for (size_t i = 0; i < values.size(); ++i)
        s.Add(first + int64_t(i), values[i]);
    return s;
}

TEST(IntervalStatistics, OneMinusTwoThree)
{
    const auto t = Texts(Over({1.0, -2.0, 3.0}));
    EXPECT_EQ(t[8], "0.6667");  // Average
    EXPECT_EQ(t[9], "6.0000");  // Area(+/-)
    EXPECT_EQ(t[10], "4.0000"); // Area(+)
    EXPECT_EQ(t[11], "2.0000"); // Area(-)
    EXPECT_EQ(t[12], "2.1602"); // RMS: sqrt(14 / 3)
    EXPECT_EQ(t[13], "2.0548"); // STD(N): sqrt(38/9 / ... ) of 1, -2, 3
    EXPECT_EQ(t[14], "2.5166"); // STD(N-1)
    EXPECT_EQ(t[15], "1") << "minimum at 1, maximum at 2: a window of one record";
}

TEST(IntervalStatistics, ConstantAndOffsetDataGiveExactDeviations)
{
    const auto constant = Texts(Over(std::vector<double>(1000, 7.25)));
    EXPECT_EQ(constant[13], "0.0000");
    EXPECT_EQ(constant[14], "0.0000");
    EXPECT_EQ(constant[8], "7.2500");
    EXPECT_EQ(constant[11], "0.0000") << "positive data has no negative area, not even -0";
    // Large values with a small spread: the sum of squares would lose it all.
    std::vector<double> offset;
    for (int i = 0; i < 10000; ++i)
        offset.push_back(1e9 + (i % 2 ? 1.0 : -1.0));
    const IntervalStatistics s = Over(offset);
    EXPECT_NEAR(s.StdN(), 1.0, 1e-9);
    EXPECT_FALSE(std::isnan(s.StdN1()));
}

TEST(IntervalStatistics, OneSampleAndNoReadableSample)
{
    const auto one = Texts(Over({4.0}));
    EXPECT_EQ(one[8], "4.0000");
    EXPECT_EQ(one[13], "0.0000");
    EXPECT_EQ(one[14], "0.0000") << "no division by zero with one sample";
    EXPECT_EQ(one[15], "0") << "maximum and minimum at the same position";
    IntervalStatistics none(0.0, 0, 0.0, 0);
    none.Add(0, std::nan(""));
    const auto empty = Texts(none, kAll & ~kRiseFall);
    for (int i = 8; i < 15; ++i)
        EXPECT_TRUE(empty[size_t(i)].empty()) << i;
}

TEST(IntervalStatistics, UnreadableSamplesAreNotSummedAsZero)
{
    IntervalStatistics s(3.0, 2, 1.0, 0);
    s.Add(0, 1.0);
    s.Add(1, std::nan(""));
    s.Add(2, 3.0);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_DOUBLE_EQ(s.Average(), 2.0);
}

TEST(IntervalStatistics, RiseAndFallBetweenTheExtremes)
{
    // Minimum at 5, maximum at 20; 10 % = 10, 90 % = 90 over 0 .. 100.
    std::vector<double> rising(25, 0.0);
    for (int i = 0; i < 25; ++i)
        rising[size_t(i)] = i < 5 ? 50.0 : i < 10 ? 5.0 : i < 14 ? 50.0 : 95.0;
    rising[5] = 0.0;
    rising[20] = 100.0;
    EXPECT_EQ(Texts(Over(rising))[15], "5") << "first >= 10 at 10, first later >= 90 at 14";

    std::vector<double> falling = {100, 100, 95, 50, 50, 8, 0};
    EXPECT_EQ(Texts(Over(falling))[15], "3") << "first <= 90 at 3, first later <= 10 at 5";

    EXPECT_EQ(Texts(Over({0.0, 100.0}))[15], "1") << "maximum one record after the minimum";
    // A step: one record crosses both thresholds, as between adjacent extremes.
    EXPECT_EQ(Texts(Over({0.0, 0.0, 0.0, 100.0, 100.0}))[15], "1");
    EXPECT_EQ(Texts(Over({100.0, 100.0, 0.0, 0.0}))[15], "1");
    // A rise that never reaches 90 % inside the window gives no text.
    IntervalStatistics partial(100.0, 9, 0.0, 0);
    for (int i = 0; i < 9; ++i)
        partial.Add(i, 20.0);
    EXPECT_TRUE(Texts(partial)[15].empty());
}

} // namespace
