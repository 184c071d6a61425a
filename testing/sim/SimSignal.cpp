/*
 * Computes a channel's raw value from the scan number and the elapsed time, with no state that
 * changes between calls. Each factory fills the fields its kind needs, and ValueAt switches on the
 * kind to read them.
 */
#include "testing/sim/SimSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kxsim {

namespace {

int16_t ClampRaw(double v)
{
    // Infinities read 0 as NaN does; they do not saturate.
    if (!std::isfinite(v))
        return 0;
    // The inner clamp keeps the value within what llround can return, the outer one fits it to 16
    // bits: 40000.0 gives 32767.
    return int16_t(std::clamp(std::llround(std::clamp(v, -1e12, 1e12)), -32768LL, 32767LL));
}

} // namespace

SimSignal SimSignal::Constant(int32_t value)
{
    SimSignal s;
    s.m_kind = Kind::Constant;
    s.m_start = value;
    return s;
}

SimSignal SimSignal::Ramp(int32_t start, int32_t step)
{
    SimSignal s;
    s.m_kind = Kind::Ramp;
    s.m_start = start;
    s.m_step = step;
    return s;
}

SimSignal SimSignal::Sine(double amplitude, double frequencyHz, double offset)
{
    SimSignal s;
    s.m_kind = Kind::Sine;
    s.m_amplitude = amplitude;
    s.m_frequency = frequencyHz;
    s.m_offset = offset;
    return s;
}

SimSignal SimSignal::Sequence(std::vector<int32_t> values, bool repeat)
{
    SimSignal s;
    s.m_kind = Kind::Sequence;
    s.m_values = std::move(values);
    s.m_repeat = repeat;
    return s;
}

SimSignal SimSignal::ScanBits(int shift)
{
    SimSignal s;
    s.m_kind = Kind::ScanBits;
    s.m_start = std::clamp(shift, 0, 62);
    return s;
}

int16_t SimSignal::ValueAt(int64_t scan, double seconds) const
{
    // Negative scans count as scan 0, which also keeps the sequence index below from going
    // negative.
    scan = std::max<int64_t>(scan, 0);
    switch (m_kind) {
    case Kind::Constant:
        return ClampRaw(m_start);
    case Kind::Ramp:
        // In double: a long run of a steep ramp must clamp, not wrap.
        return ClampRaw(double(m_start) + double(m_step) * double(scan));
    case Kind::Sine:
        return ClampRaw(m_offset + m_amplitude * std::sin(2.0 * std::numbers::pi * m_frequency * seconds));
    case Kind::Sequence: {
        if (m_values.empty())
            return 0;
        const auto n = int64_t(m_values.size());
        // With three values, scan 4 reads index 1 when repeating and index 2 when holding.
        const int64_t i = m_repeat ? scan % n : std::min(scan, n - 1);
        return ClampRaw(m_values[size_t(i)]);
    }
    case Kind::ScanBits:
        // The mask leaves 0 to 32767, so no clamp is needed; with shift 15, scan 32768 gives 1.
        return int16_t((scan >> m_start) & 0x7FFF);
    }
    return 0;
}

} // namespace kxsim
