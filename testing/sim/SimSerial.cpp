/*
 * One thread reads commands from the master side of a pseudo-terminal, asks the instrument for
 * each reply and writes it back. Start opens the pair and stores the slave path before that thread
 * runs, and a reply marked as a drop ends the thread from within.
 */
#include "testing/sim/SimSerial.h"

#include <fcntl.h>
#include <unistd.h>

#include "testing/sim/SimCommandStream.h"
#include "testing/sim/SimInstrument.h"

#include <chrono>
#include <thread>

namespace kxsim {

namespace {
constexpr uint32_t kPollMs = 50;
constexpr uint32_t kJoinMs = 10000;
} // namespace

SimSerial::SimSerial(SimInstrument& instrument)
    : m_instrument(instrument)
{
}

SimSerial::~SimSerial()
{
    Stop();
}

bool SimSerial::Start(std::string* error)
{
    if (m_thread.IsRunning()) {
        if (error)
            *error = "already started";
        return false;
    }
    if (!m_pty.Open(error))
        return false;
    m_slavePath = m_pty.SlavePath();
    // O_NOCTTY keeps the line from becoming this process's controlling terminal, and O_CLOEXEC
    // keeps programs it executes from inheriting the descriptor.
    m_reserveFd = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    m_stop = false;
    m_dropped = false;
    if (!m_thread.Start([this] { return Run(); }, platform::ThreadPriority::Normal, "sim-serial")) {
        m_pty.Close();
        if (error)
            *error = "cannot start the serving thread";
        return false;
    }
    return true;
}

void SimSerial::Stop()
{
    // The flag must come first, as it is what ends Run's loop; the terminal is closed after the
    // join because Run uses it.
    m_stop = true;
    m_thread.Join(kJoinMs);
    m_pty.Close();
    if (m_reserveFd >= 0) {
        ::close(m_reserveFd);
        m_reserveFd = -1;
    }
}

uint32_t SimSerial::Run()
{
    SimCommandStream stream;
    char buffer[4096];
    std::string command;
    while (!m_stop) {
        const int64_t n = m_pty.Read(buffer, sizeof buffer, kPollMs);
        if (n < 0) {
            // No program has the other side open (yet, or any more): wait for one.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        stream.Feed(buffer, size_t(n));
        while (stream.Next(command)) {
            const SimReply reply = m_instrument.Reply(command);
            if (reply.drop) {
                // Closed before the flag is set, so whoever sees IsDropped() true finds the pair
                // already closed.
                m_pty.Close();
                m_dropped = true;
                return 0;
            }
            if (!reply.bytes.empty())
                m_pty.Write(reply.bytes.data(), reply.bytes.size());
        }
    }
    return 0;
}

} // namespace kxsim
