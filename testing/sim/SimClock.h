#pragma once
// The simulated instrument's clock, in microseconds from its creation. A test
// moves it by hand for exact samples; with wall time on it also follows the
// steady clock (a test may still add to it by hand).

#include <chrono>
#include <cstdint>
#include <mutex>

namespace kxsim {

class SimClock {
public:
    SimClock() = default;

    int64_t NowUs() const;
    // Moves the clock forward; a negative step is ignored (time never goes back).
    void Advance(int64_t us);
    void AdvanceMs(int64_t ms) { Advance(ms * 1000); }
    // Switches following the steady clock on or off; the time reached so far is kept.
    void SetWallTime(bool on);
    bool IsWallTime() const;

private:
    using Steady = std::chrono::steady_clock;
    int64_t NowLocked() const;

    mutable std::mutex m_mutex;
    int64_t m_baseUs = 0;
    bool m_wall = false;
    Steady::time_point m_wallStart{};
};

} // namespace kxsim
