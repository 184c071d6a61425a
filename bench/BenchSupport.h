#pragma once
// What the benchmarks that time whole runs with a clock of their own share:
// the run's length from KX_BENCH_LINES and the seconds since a moment.

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// KX_BENCH_LINES when it is a positive number, else fallback.
inline int64_t LinesWanted(int64_t fallback)
{
    if (const char* v = std::getenv("KX_BENCH_LINES")) {
        const long long n = std::atoll(v);
        if (n > 0)
            return n;
    }
    return fallback;
}

} // namespace bench
