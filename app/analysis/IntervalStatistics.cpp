/*
 * Accumulates sums over the samples of one interval and turns them into summary figures and texts.
 * The constructor fixes the 10 % and 90 % levels and the window between the two extremes; Add then
 * feeds the sums and, inside that window, the search for the edge. The getters derive their
 * results from the sums on demand, and FillTexts formats those a mask selects.
 */
#include "app/analysis/IntervalStatistics.h"

#include "app/shell/ValueTexts.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {
std::string Fixed4(double v) { return FixedValueText(v, 4); }
} // namespace

IntervalStatistics::IntervalStatistics(double maximum, int64_t maxPos, double minimum, int64_t minPos)
{
    // With a minimum of 0 at record 3 and a maximum of 10 at record 7, the levels are 1 and 9, the
    // window is 3 to 7 and the edge is a rise.
    const double span = std::fabs(maximum - minimum);
    m_low10 = minimum + 0.1 * span;
    m_high90 = minimum + 0.9 * span;
    m_windowFirst = std::min(maxPos, minPos);
    m_windowLast = std::max(maxPos, minPos);
    m_rise = minPos < maxPos;
    // Fewer than two records apart, the window's span is the answer.
    if (m_windowLast - m_windowFirst < 2)
        m_riseFall = m_windowLast - m_windowFirst;
}

void IntervalStatistics::Add(int64_t position, double value)
{
    if (!std::isfinite(value))
        return;
    ++m_count;
    if (value >= 0.0)
        m_positive += value;
    else
        m_negative += value;
    // delta is taken from the old mean and multiplied by the distance from the new one, so the
    // order of these three lines matters.
    const double delta = value - m_mean;
    m_mean += delta / double(m_count);
    m_m2 += delta * (value - m_mean);
    m_squares += value * value;

    // A result of 0 or more ends the search: only the first edge counts, and a window settled by
    // the constructor is not searched.
    if (m_riseFall >= 0 || position < m_windowFirst || position > m_windowLast)
        return;
    if (m_start < 0 && (m_rise ? value >= m_low10 : value <= m_high90))
        m_start = position;
    // A step crosses both thresholds in one record: that record ends the edge too.
    if (m_start >= 0 && (m_rise ? value >= m_high90 : value <= m_low10))
        m_riseFall = position - m_start + 1;
}

double IntervalStatistics::Rms() const { return m_count ? std::sqrt(m_squares / double(m_count)) : 0.0; }

double IntervalStatistics::StdN() const { return m_count ? std::sqrt(std::max(0.0, m_m2) / double(m_count)) : 0.0; }

double IntervalStatistics::StdN1() const
{
    // One sample has no spread to estimate: 0 rather than a division by zero.
    return m_count > 1 ? std::sqrt(std::max(0.0, m_m2) / double(m_count - 1)) : 0.0;
}

void IntervalStatistics::FillTexts(uint32_t mask, std::string texts[IntervalStat::kTexts]) const
{
    using namespace IntervalStat;
    const struct {
        uint32_t bit;
        int index;
        double value;
    } values[] = {{kAverage, 8, Average()}, {kArea, 9, Area()},  {kAreaPlus, 10, AreaPlus()},
                  {kAreaMinus, 11, AreaMinus()}, {kRms, 12, Rms()}, {kStdN, 13, StdN()},
                  {kStdN1, 14, StdN1()}};
    // Entries that are not selected keep whatever text the caller had in them.
    for (const auto& v : values)
        if ((mask & v.bit) && m_count > 0)
            texts[v.index] = Fixed4(v.value);
    if ((mask & kRiseFall) && m_riseFall >= 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%" PRId64, m_riseFall);
        texts[15] = buf;
    }
}
