#pragma once
// Tests wait on conditions with generous deadlines, never on fixed sleeps.

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// How many times slower the code runs in this build: a test that lets the
// program run for a while before looking (a run's first scans, the samples
// of half a second) gives it that much longer. The sanitizers' builds check
// the program's memory and threads; its timing is checked by the others.
#if defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 8;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif

// True as soon as condition() holds; false when it still does not after
// timeoutMs (polled every millisecond).
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testing_support
