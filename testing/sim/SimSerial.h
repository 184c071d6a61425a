#pragma once
// The simulated instrument on a serial line: it sits on the master side of a
// pseudo-terminal pair and the program opens SlavePath() as its port. A
// dropped connection closes the pair, so the program's port sees a hang-up.

#include "platform/core/Serial.h"
#include "platform/core/Thread.h"

#include <atomic>
#include <string>

namespace kxsim {

class SimInstrument;

class SimSerial {
public:
    explicit SimSerial(SimInstrument& instrument);
    ~SimSerial(); // stops
    SimSerial(const SimSerial&) = delete;
    SimSerial& operator=(const SimSerial&) = delete;

    bool Start(std::string* error = nullptr);
    void Stop();
    const std::string& SlavePath() const { return m_slavePath; }
    // True once a fault has dropped the line.
    bool IsDropped() const { return m_dropped.load(); }

private:
    uint32_t Run();

    SimInstrument& m_instrument;
    platform::PseudoTerminal m_pty;
    platform::Thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dropped{false};
    // A descriptor of the line's own side held until Stop: the terminal's
    // number stays taken after a drop, so a program reopening the path finds
    // a dead line, never another test's instrument.
    int m_reserveFd = -1;
    std::string m_slavePath;
};

} // namespace kxsim
