#pragma once
// Tests wait on conditions with generous deadlines, never on fixed sleeps.

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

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
