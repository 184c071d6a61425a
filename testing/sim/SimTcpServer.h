#pragma once
// The simulated instrument on TCP: listens on 127.0.0.1 on an ephemeral port
// (or the port asked for) and serves one client at a time, as the instrument's LAN port does; after a
// client leaves (or a fault drops it) the next one is accepted.

#include "platform/core/Socket.h"
#include "platform/core/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kxsim {

class SimInstrument;

class SimTcpServer {
public:
    // Serves on port (0: an ephemeral one) of a loopback address (host
    // byte order): instruments at 127.0.0.1, 127.0.0.2, ... share a port.
    explicit SimTcpServer(SimInstrument& instrument, uint16_t port = 0, uint32_t address = 0x7F000001);
    ~SimTcpServer(); // stops
    SimTcpServer(const SimTcpServer&) = delete;
    SimTcpServer& operator=(const SimTcpServer&) = delete;

    bool Start(std::string* error = nullptr);
    // Ends the serving thread within about a tenth of a second and closes the port.
    void Stop();
    uint16_t Port() const { return m_port; }
    // Clients accepted so far.
    int Connections() const { return m_connections.load(); }

private:
    uint32_t Run();
    void Serve(platform::TcpSocket& client);

    SimInstrument& m_instrument;
    platform::TcpSocket m_listener;
    platform::Thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    uint16_t m_port = 0;
    uint32_t m_address = 0x7F000001;
};

} // namespace kxsim
