#pragma once
// Cuts the byte stream a front receives into command lines at CR.

#include <cstddef>
#include <string>

namespace kxsim {

class SimCommandStream {
public:
    // Bytes held without a CR beyond this are noise and are dropped.
    static constexpr size_t kMaxPending = 64 * 1024;

    void Feed(const char* data, size_t length);
    // The next complete command with its CR; false when none is complete.
    bool Next(std::string& command);

private:
    std::string m_pending;
};

} // namespace kxsim
