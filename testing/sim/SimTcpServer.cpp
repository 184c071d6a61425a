#include "testing/sim/SimTcpServer.h"

#include "testing/sim/SimCommandStream.h"
#include "testing/sim/SimInstrument.h"

namespace kxsim {

namespace {
// Blocking calls wake this often to see a stop request.
constexpr uint32_t kPollMs = 50;
constexpr uint32_t kJoinMs = 10000;
} // namespace

SimTcpServer::SimTcpServer(SimInstrument& instrument, uint16_t port, uint32_t address)
    : m_instrument(instrument), m_port(port), m_address(address)
{
}

SimTcpServer::~SimTcpServer()
{
    Stop();
}

bool SimTcpServer::Start(std::string* error)
{
    if (m_thread.IsRunning()) {
        if (error)
            *error = "already started";
        return false;
    }
    if (!m_listener.ListenOn(m_address, m_port, 4, error))
        return false;
    m_port = m_listener.LocalPort();
    m_stop = false;
    // The instrument is a machine of its own: the load of the PC it answers
    // does not slow its answers. Inside a test's process its thread stands
    // above the program's (whose exchanges run above normal) and above other
    // work on a busy machine, so that what the program is tested against is
    // an instrument that answers, not one starved of the processor.
    if (!m_thread.Start([this] { return Run(); }, platform::ThreadPriority::Highest, "sim-tcp")) {
        m_listener.Close();
        if (error)
            *error = "cannot start the serving thread";
        return false;
    }
    return true;
}

void SimTcpServer::Stop()
{
    m_stop = true;
    m_thread.Join(kJoinMs);
    m_listener.Close();
}

uint32_t SimTcpServer::Run()
{
    while (!m_stop && m_listener.IsOpen()) {
        platform::TcpSocket client;
        if (!m_listener.Accept(client, kPollMs))
            continue;
        ++m_connections;
        m_instrument.Connected();
        Serve(client);
        client.Close();
    }
    return 0;
}

void SimTcpServer::Serve(platform::TcpSocket& client)
{
    SimCommandStream stream;
    char buffer[4096];
    std::string command;
    while (!m_stop) {
        const int64_t n = client.Recv(buffer, sizeof buffer, kPollMs);
        if (n == platform::kSocketTimeout)
            continue;
        if (n <= 0)
            return; // the client left
        stream.Feed(buffer, size_t(n));
        while (stream.Next(command)) {
            const SimReply reply = m_instrument.Reply(command);
            if (reply.drop)
                return;
            if (!reply.bytes.empty() && client.SendAll(reply.bytes.data(), reply.bytes.size()) < 0)
                return;
        }
    }
}

} // namespace kxsim
