#pragma once
// The signal one channel of the simulated instrument measures: a pure function
// of the scan number and the time since scanning started, so that a test can
// compute the exact raw value the instrument reports.

#include <cstdint>
#include <vector>

namespace kxsim {

class SimSignal {
public:
    enum class Kind { Constant, Ramp, Sine, Sequence, ScanBits };

    // Always the same raw value.
    static SimSignal Constant(int32_t value);
    // start, start + step, start + 2 x step, ... one step a scan.
    static SimSignal Ramp(int32_t start, int32_t step);
    // offset + amplitude x sin(2 pi x frequency x t), t in seconds since the
    // first scan, rounded to the nearest raw value.
    static SimSignal Sine(double amplitude, double frequencyHz, double offset);
    // values[scan]; past the end it starts again (repeat) or holds the last value.
    // An empty sequence reads 0.
    static SimSignal Sequence(std::vector<int32_t> values, bool repeat = true);
    // Fifteen bits of the scan number from bit shift on: two channels with
    // shifts 0 and 15 tell every scan of a long run apart.
    static SimSignal ScanBits(int shift);

    SimSignal() = default; // constant 0

    // The raw 16-bit value of scan number scan taken seconds after the first
    // scan; values beyond the 16-bit range are clamped to it.
    int16_t ValueAt(int64_t scan, double seconds) const;
    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind = Kind::Constant;
    int32_t m_start = 0;
    int32_t m_step = 0;
    double m_amplitude = 0.0;
    double m_frequency = 0.0;
    double m_offset = 0.0;
    std::vector<int32_t> m_values;
    bool m_repeat = true;
};

} // namespace kxsim
