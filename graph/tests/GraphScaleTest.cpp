// Axis ranges, ticks and number texts of the spectrum graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "GraphTestSupport.h"
#include "graph/GraphicsGraphWave.h"

using graphtest::Spectrum;

TEST(GraphScale, ConvenientSizeRoundsUpToOneTwoOrFive)
{
    struct Case {
        double x, expected;
    };
    // 0.012 and 0.005 are below 0.1: the next 1, 2 or 5, not the next power of ten.
    const Case cases[] = {{3.7, 5},       {0.15, 0.2},   {120, 200}, {600, 1000},  {0.012, 0.02},
                          {0.005, 0.005}, {0.0003, 5e-4}, {1, 1},     {0.1, 0.1},   {2, 2},
                          {-3.7, -5},     {7e-9, 1e-8},  {0, 1e-6},  {1e300, 1e300}};
    for (const Case& c : cases)
        EXPECT_NEAR(CGraphicsComponent::GetConvenientSizeMax(c.x), c.expected, std::fabs(c.expected) * 1e-9) << c.x;
    EXPECT_EQ(CGraphicsComponent::GetConvenientSizeMax(std::numeric_limits<double>::quiet_NaN()), 1e-6);
    EXPECT_EQ(CGraphicsComponent::GetConvenientSizeMax(std::numeric_limits<double>::infinity()), 1e-6);
}

TEST(GraphScale, LinearTicks)
{
    struct Case {
        double min, max;
        int count;
        double first, step, major;
    };
    const Case cases[] = {
        {0, 100, 11, 0, 10, 50},      // a power of ten: the unit one decade down
        {-3, 7, 12, -2, 1, 5},        // mixed signs: one more, first toward zero
        {10, 20, 11, 11, 1, 5},       // a positive minimum: the first tick above it
        {0, 0.05, 11, 0, 0.005, 0.01},
        {0, 12, 7, 0, 2, 10},
        {-9, 9, 11, -8, 2, 5},        // more than ten steps: the step doubles
        {-0.4, 0.5, 11, -0.3, 0.1, 0.5}, // ... and a major step equal to it grows fivefold
    };
    CGraphicsGraphWave graph;
    for (const Case& c : cases) {
        double first = 0, step = 0, major = 0;
        EXPECT_EQ(graph.GetLinearTick(c.min, c.max, first, step, major), c.count) << c.min << ".." << c.max;
        EXPECT_NEAR(first, c.first, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(step, c.step, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(major, c.major, 1e-12) << c.min << ".." << c.max;
    }
    // Empty, inverted and unusable ranges: no ticks, no division by zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [min, max] : {std::pair{0.0, 0.0}, {5.0, 5.0}, {7.0, 3.0}, {nan, 1.0}, {0.0, INFINITY}}) {
        double first = 1, step = 1, major = 1;
        EXPECT_EQ(graph.GetLinearTick(min, max, first, step, major), 0) << min << ".." << max;
    }
}

TEST(GraphScale, SimpleTicksAreFourQuarters)
{
    CGraphicsGraphWave graph;
    double first = 0, step = 0, major = 0;
    EXPECT_EQ(graph.GetLinearTickSimple(2, 10, first, step, major), 4);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(graph.GetLinearTickSimple(3, 3, first, step, major), 0);
}

TEST(GraphScale, LogTicksCoverEveryDecadeFromTheFirstTickInRange)
{
    struct Case {
        double min, max;
        int exponent, first, count;
        double firstValue, lastValue;
    };
    const Case cases[] = {
        {0.035, 50, -2, 3, 31, 0.04, 50},  // 0.04 is in range: not skipped
        {2, 20000, 0, 1, 40, 2, 20000},    // the decade 2..10 keeps its ticks
        {5, 5000, 0, 4, 30, 5, 5000},
        {9.77, 3906, 0, 9, 23, 10, 3000},  // a 10 kHz-sampled 1024-point spectrum
        {20, 20000, 1, 1, 30, 20, 20000},  // the audio band
        {0, 100, -5, 0, 70, 1e-5, 100},    // an axis from 0 starts at 1e-5
        {1, 1, 0, 0, 0, 1, 1},
    };
    CGraphicsGraphWave graph;
    for (const Case& c : cases) {
        int exponent = 0, first = 0;
        const int count = graph.GetLogTick(c.min, c.max, exponent, first);
        EXPECT_EQ(exponent, c.exponent) << c.min << ".." << c.max;
        EXPECT_EQ(first, c.first) << c.min << ".." << c.max;
        ASSERT_EQ(count, c.count) << c.min << ".." << c.max;
        EXPECT_NEAR(CGraphicsGraphWave::LogTickValue(exponent, first), c.firstValue, c.firstValue * 1e-9);
        EXPECT_NEAR(CGraphicsGraphWave::LogTickValue(exponent, first + count), c.lastValue, c.lastValue * 1e-9);
        // Every tick lies in range, and every power of ten in range is a tick.
        std::vector<double> ticks;
        for (int d = first; d <= first + count; ++d) {
            const double v = CGraphicsGraphWave::LogTickValue(exponent, d);
            EXPECT_GE(v, std::max(c.min, 1e-5) * (1 - 1e-9));
            EXPECT_LE(v, c.max * (1 + 1e-9));
            ticks.push_back(v);
        }
        for (int k = -5; k <= 5; ++k) {
            const double power = std::pow(10.0, k);
            if (power < c.min * (1 - 1e-9) || power > c.max * (1 + 1e-9))
                continue;
            EXPECT_TRUE(std::any_of(ticks.begin(), ticks.end(), [&](double v) { return std::fabs(v - power) < power * 1e-9; }))
                << c.min << ".." << c.max << " lacks " << power;
        }
    }
    int exponent = 0, first = 0;
    EXPECT_LT(graph.GetLogTick(1, 0, exponent, first), 0);
    EXPECT_LT(graph.GetLogTick(100, 10, exponent, first), 0);
    EXPECT_LT(graph.GetLogTick(-5, -1, exponent, first), 0);
    EXPECT_LT(graph.GetLogTick(std::numeric_limits<double>::quiet_NaN(), 10, exponent, first), 0);
}

TEST(GraphScale, NumberTexts)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {{0.00005, 4, "5.0000e-05"}, {12345, 2, "1.23e+04"}, {0, 3, "0.000"},
                          {1.5, 2, "1.50"},          {-0.25, 1, "-0.2"},     {9999, 0, "9999"},
                          {0.0001, 4, "0.0001"},      {1e100, 2, "1.00e+100"}, {-2e-7, 1, "-2.0e-07"}};
    for (const Case& c : cases)
        EXPECT_EQ(CGraphicsGraphWave::GetScaleValue(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(CGraphicsGraphWave::GetScaleValue(2.5), "2.5000");
}

TEST(GraphScale, UnitOfTheYAxisFollowsTheSpectrumType)
{
    CGraphicsGraphWave graph;
    const std::pair<int, const char*> cases[] = {{1, "V^2"}, {2, "V"}, {3, "V"}, {4, "V^2/Hz"}, {0, "V"}};
    for (auto [type, text] : cases) {
        graph.SetFftType(type);
        EXPECT_EQ(graph.GetDataUnitString("V"), text) << type;
        EXPECT_EQ(graph.GetDataUnitString(""), "") << type;
    }
}

TEST(GraphScale, RangeOfThePlotFromTheWave)
{
    CGraphicsGraphWave graph;
    auto wave = Spectrum(100, 10.0, [](int i) { return i == 30 ? 3.7 : 0.1; });
    CGraphArea area;
    graph.SetScaleModeX(SCALE_MODE_LINEAR);
    graph.SetScaleModeY(SCALE_MODE_LINEAR);
    graph.CalcScale(area, wave.get());
    EXPECT_EQ(area.m_range.m_minX, 0.0);
    EXPECT_EQ(area.m_range.m_maxX, 1000.0);
    EXPECT_EQ(area.m_range.m_maxY, 5.0);
    EXPECT_EQ(area.m_range.m_minY, 0.0);

    graph.SetScaleModeX(SCALE_MODE_LOG);
    graph.SetScaleModeY(SCALE_MODE_LOG);
    graph.CalcScale(area, wave.get());
    EXPECT_EQ(area.m_range.m_minX, 10.0); // one frequency step: never 0 on a log axis
    EXPECT_NEAR(area.m_range.m_minY, 5e-3, 1e-15);

    graph.SetScaleShowValueModeX(SCALE_VALUE_SPECIFIED);
    graph.SetSpecificationMinValueX(100);
    graph.SetSpecificationMaxValueX(200);
    graph.SetScaleShowValueModeY(SCALE_VALUE_SPECIFIED);
    graph.SetSpecificationMinValueY(-1);
    graph.SetSpecificationMaxValueY(2);
    graph.CalcScale(area, wave.get());
    EXPECT_EQ(area.m_range.m_minX, 100.0);
    EXPECT_EQ(area.m_range.m_maxX, 200.0);
    EXPECT_EQ(area.m_range.m_minY, -1.0);
    EXPECT_EQ(area.m_range.m_maxY, 2.0);

    // The maximum within the preset X range.
    graph.SetScaleShowValueModeY(SCALE_VALUE_AUTO_IN_X_RANGE);
    graph.SetScaleModeY(SCALE_MODE_LINEAR);
    wave->SetYReal(15, 0.45);
    wave->SetSpecificationMaxMin(100, 200);
    graph.CalcScale(area, wave.get());
    EXPECT_EQ(area.m_range.m_maxY, 0.5);

    // Not available: the range stays as it was.
    wave->SetAvailable(0);
    area.m_range = CRectDouble(1, 2, 3, 4);
    graph.CalcScale(area, wave.get());
    EXPECT_EQ(area.m_range.m_maxX, 1.0);
    EXPECT_EQ(area.m_range.m_minY, 4.0);
}

TEST(GraphScale, SilentWaveGetsTheSmallestRange)
{
    CGraphicsGraphWave graph;
    auto wave = Spectrum(64, 1.0, [](int) { return 0.0; });
    CGraphArea area;
    graph.CalcScale(area, wave.get());
    EXPECT_EQ(area.m_range.m_maxY, 1e-6);
    EXPECT_EQ(area.m_range.m_minY, 0.0);
    graph.SetScaleModeY(SCALE_MODE_LOG);
    graph.CalcScale(area, wave.get());
    EXPECT_NEAR(area.m_range.m_minY, 1e-9, 1e-20);
}

TEST(GraphArea, DataToPixels)
{
    CGraphArea area;
    area.m_plot = platform::Rect{100, 10, 500, 210};
    area.m_range = CRectDouble(100, 0, 10, 0);
    struct Case {
        double x, y;
        int modeX, modeY, px, py;
    };
    const Case cases[] = {
        {50, 5, 1, 1, 300, 110},  {0, 0, 1, 1, 100, 210},    {100, 10, 1, 1, 500, 10},
        {-10, 20, 1, 1, 60, -190}, // beyond the range: beyond the plot, for the caller to clip
    };
    for (const Case& c : cases) {
        int px = 0, py = 0;
        EXPECT_EQ(area.GetPoint(c.x, c.y, c.modeX, c.modeY, px, py), 0);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
    }
    area.m_range = CRectDouble(1000, 1, 100, 0.1);
    int px = 0, py = 0;
    area.GetPoint(10, 1, SCALE_MODE_LOG, SCALE_MODE_LOG, px, py);
    EXPECT_EQ(px, 233); // a third of three decades
    EXPECT_EQ(py, 144); // one of three decades up from the bottom
    // An empty range puts every value at the axis start.
    area.m_range = CRectDouble(5, 5, 2, 2);
    area.GetPoint(7, 9, SCALE_MODE_LINEAR, SCALE_MODE_LINEAR, px, py);
    EXPECT_EQ(px, 100);
    EXPECT_EQ(py, 210);
}

TEST(GraphArea, LogarithmicOffsets)
{
    CGraphArea area;
    struct Case {
        double min, max;
        int span;
        double value;
        int offset;
    };
    const Case cases[] = {
        {1, 1000, 300, 100, 200},   {1, 1000, 300, 1, 0},       {1, 1000, 300, 0, -700}, // 0 stands at 1e-7
        {1, 1000, 300, -5, -700},   {0, 1000, 300, 10, 0},      // a range from 0 has no logarithm
        {-1, 1000, 300, 10, 0},     {5, 5, 300, 10, 0},          {1e-300, 1e300, 600, 1, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(area.CalcLog(c.min, c.max, c.span, c.value), c.offset) << c.min << " " << c.value;
}

TEST(GraphArea, ClipsSegmentsToThePlot)
{
    CGraphArea area;
    area.m_plot = platform::Rect{10, 10, 110, 60};
    using P = platform::Point;
    P a, b;
    EXPECT_FALSE(area.InArea(P{0, 30}, P{5, 30}, a, b)); // wholly left of it
    EXPECT_FALSE(area.InArea(P{20, 70}, P{90, 90}, a, b));
    ASSERT_TRUE(area.InArea(P{0, 30}, P{50, 30}, a, b));
    EXPECT_EQ(a, (P{10, 30}));
    EXPECT_EQ(b, (P{50, 30}));
    ASSERT_TRUE(area.InArea(P{60, 0}, P{60, 100}, a, b)); // vertical: no division by zero
    EXPECT_EQ(a, (P{60, 10}));
    EXPECT_EQ(b, (P{60, 60}));
    ASSERT_TRUE(area.InArea(P{0, 0}, P{120, 60}, a, b));
    EXPECT_EQ(a, (P{20, 10})); // entering through the top edge
    EXPECT_EQ(b, (P{110, 55}));
    ASSERT_TRUE(area.InArea(P{110, 60}, P{110, 60}, a, b)); // a point on the corner
    EXPECT_FALSE(area.InArea(P{111, 60}, P{111, 60}, a, b));
}
