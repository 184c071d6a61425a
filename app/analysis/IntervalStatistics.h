#pragma once
// IntervalStatistics: the statistics of one channel between the two cursors
// of a Y-T sheet that the interval-statistics dialog asks for: average,
// areas, RMS, standard deviations and the rise or fall time between the
// interval's minimum and maximum. Values arrive one sample at a time in
// position order; samples that could not be read are passed over, never
// taken as 0. The deviations follow Welford's running mean and sum of
// squared differences, so constant data gives exactly 0 and long intervals
// of large values lose no precision.

#include <cstdint>
#include <string>

// Bits of the statistics selection (the dialog's columns).
namespace IntervalStat {
constexpr uint32_t kValueA = 0x1;
constexpr uint32_t kValueB = 0x2;
constexpr uint32_t kMaximum = 0x4;
constexpr uint32_t kMinimum = 0x8;
constexpr uint32_t kTDiff = 0x10;
constexpr uint32_t kYDiff = 0x20;
constexpr uint32_t kPeakPeak = 0x40;
constexpr uint32_t kAverage = 0x80;
constexpr uint32_t kArea = 0x100;
constexpr uint32_t kAreaPlus = 0x200;
constexpr uint32_t kAreaMinus = 0x400;
constexpr uint32_t kRms = 0x800;
constexpr uint32_t kStdN = 0x1000;
constexpr uint32_t kStdN1 = 0x2000;
constexpr uint32_t kRiseFall = 0x4000;
constexpr int kTexts = 16; // text i holds the statistic of bit i - 1
} // namespace IntervalStat

class IntervalStatistics {
public:
    // maxPos and minPos: where the interval's maximum and minimum lie, which
    // bound the rise or fall window.
    IntervalStatistics(double maximum, int64_t maxPos, double minimum, int64_t minPos);

    // The next sample of the interval (positions rising).
    void Add(int64_t position, double value);

    int64_t Count() const { return m_count; }
    double Average() const { return m_count ? (m_positive + m_negative) / double(m_count) : 0.0; }
    double Area() const { return m_positive - m_negative; }
    double AreaPlus() const { return m_positive; }
    // 0 - x rather than -x: no negative area reads "-0.0000".
    double AreaMinus() const { return 0.0 - m_negative; }
    double Rms() const;
    double StdN() const;
    double StdN1() const;
    // Records from the start of the rise (or fall) to its end, both
    // included; -1 while none was found.
    int64_t RiseFall() const { return m_riseFall; }

    // Texts 8 to 15 of the selection in mask ("%.4f", the rise/fall "%d"); a
    // statistic of an interval without a readable sample stays empty.
    void FillTexts(uint32_t mask, std::string texts[IntervalStat::kTexts]) const;

private:
    int64_t m_count = 0;
    double m_positive = 0.0;
    double m_negative = 0.0;
    double m_mean = 0.0;
    double m_m2 = 0.0;      // sum of squared differences from the running mean
    double m_squares = 0.0; // for the RMS
    double m_low10 = 0.0;
    double m_high90 = 0.0;
    int64_t m_windowFirst = 0;
    int64_t m_windowLast = 0;
    bool m_rise = true;
    int64_t m_start = -1;
    int64_t m_riseFall = -1;
};
