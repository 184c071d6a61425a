/*
 * Runs a TCP link on its own receive thread, either dialling out to an address or accepting one
 * client at a time on a port. Both forms of Open first call Close, then set the target under
 * m_lock, reset the stop event and start the thread. Received bytes go from the socket through
 * StoreReceived into the ring, and the caller reads them when the data event is set. The lock
 * guards the sockets' replacement, target, status and stop flag, while the blocking waits for
 * receive, connect, accept and join run outside it.
 */
#include "framework/SocketIF.h"

#include "platform/core/Clock.h"

namespace {

constexpr int kDefaultRecvBuffer = 0x10000;
// Three Ethernet segments of 1,460 bytes.
constexpr int kRecvPiece = 4380;
constexpr int kStoreAttempts = 100;
constexpr uint32_t kStoreRetryMs = 10;
constexpr int kMaxReconnects = 10;
// One Reconnect call makes at most ten attempts, each a 100 ms pause plus up to 5 s for
// connecting, so about 51 s in the worst case.
constexpr int kConnectAttempts = 10;
constexpr uint32_t kReconnectPauseMs = 100;
// A blocked recv is woken by the shutdown at Close; this only bounds each wait.
constexpr uint32_t kRecvWaitMs = 1000;
constexpr uint32_t kAcceptWaitMs = 500;

} // namespace

CSocketIF::CSocketIF(int recvBufferSize)
{
    m_recvBuf.Create(recvBufferSize > 0 ? recvBufferSize : kDefaultRecvBuffer);
}

CSocketIF::~CSocketIF() { Close(); }

int CSocketIF::SetRecvBufferSize(int size)
{
    return m_recvBuf.Create(size);
}

int CSocketIF::Open(const char* address, unsigned short port, platform::Event* dataEvent,
                    platform::Event* errorEvent)
{
    Close();
    if (!address)
        return 0;
    // Connecting on a local socket without the lock leaves the status getters free during a wait
    // of up to 5 s.
    platform::TcpSocket sock;
    if (!sock.Connect(address, port, kConnectTimeoutMs))
        return 0;
    {
        platform::Lock lk(m_lock);
        m_sock = std::move(sock);
        m_address = address;
        m_port = port;
        m_dataEvent = dataEvent;
        m_errorEvent = errorEvent;
        m_stopping = false;
        m_reconnects = 0;
    }
    // Close has just set this event; left set, it would make the first wait in StoreReceived or
    // Reconnect report a stop.
    m_stopEvent.Reset();
    if (!m_thread.Start([this] { return RecvThreadProc(false); }, platform::ThreadPriority::AboveNormal,
                        "socket-recv")) {
        Close();
        return 0;
    }
    return 1;
}

int CSocketIF::Open(unsigned short port, platform::Event* dataEvent, platform::Event* errorEvent)
{
    Close();
    platform::TcpSocket listener;
    if (!listener.Listen(port, 5))
        return 0;
    {
        platform::Lock lk(m_lock);
        m_listen = std::move(listener);
        // An empty address marks a server: Reconnect then never dials out.
        m_address.clear();
        m_port = port;
        m_dataEvent = dataEvent;
        m_errorEvent = errorEvent;
        m_stopping = false;
        m_reconnects = 0;
    }
    m_stopEvent.Reset();
    if (!m_thread.Start([this] { return RecvThreadProc(true); }, platform::ThreadPriority::AboveNormal,
                        "socket-server")) {
        Close();
        return 0;
    }
    return 1;
}

void CSocketIF::Close()
{
    {
        // Clearing the target first keeps the receive loop from re-connecting.
        platform::Lock lk(m_lock);
        m_port = 0;
        m_address.clear();
        m_stopping = true;
        m_sock.Shutdown();
        m_listen.Shutdown();
    }
    m_stopEvent.Set();
    // The join must run without m_lock, because the receive thread takes that lock in Stopping and
    // SetStatus before it can end.
    m_thread.Join(kJoinTimeoutMs);
    platform::Lock lk(m_lock);
    m_sock.Close();
    m_listen.Close();
    m_status = 0;
}

int CSocketIF::Send(const char* data, int length)
{
    if (!data || length < 0)
        return 0;
    // Held for the whole send, so parallel senders cannot mix their bytes and Reconnect cannot
    // replace the socket halfway.
    platform::Lock lk(m_lock);
    if (!m_sock.IsOpen())
        return 0;
    // Sending nothing succeeds only on an open socket; null data gives 0 even with length 0.
    if (length == 0)
        return 1;
    return m_sock.SendAll(data, size_t(length)) == length ? 1 : 0;
}

int CSocketIF::GetSockStatus() const
{
    platform::Lock lk(m_lock);
    return m_status;
}

std::string CSocketIF::GetIpAddr() const
{
    platform::Lock lk(m_lock);
    return m_address;
}

unsigned short CSocketIF::GetPortNo() const
{
    platform::Lock lk(m_lock);
    return m_port;
}

unsigned short CSocketIF::GetListenPort() const
{
    platform::Lock lk(m_lock);
    return m_listen.LocalPort();
}

int CSocketIF::GetReconnectCount() const
{
    platform::Lock lk(m_lock);
    return m_reconnects;
}

void CSocketIF::SetStatus(int status)
{
    platform::Lock lk(m_lock);
    m_status = status;
}

bool CSocketIF::Stopping() const
{
    platform::Lock lk(m_lock);
    return m_stopping;
}

uint32_t CSocketIF::RecvThreadProc(bool server)
{
    const int code = server ? ServerRecvProc() : RecvProc();
    (void)code;
    // Readers blocked on the data event learn that the connection is gone.
    if (m_dataEvent)
        m_dataEvent->Set();
    return 0;
}

bool CSocketIF::StoreReceived(const char* data, int length)
{
    for (int attempt = 0; attempt < kStoreAttempts; ++attempt) {
        // The ring may take only a part: if 1000 of 4380 bytes fit, the next attempt goes on at
        // byte 1000 with 3380 left.
        const int n = m_recvBuf.Write(data, length);
        data += n;
        length -= n;
        if (n > 0 && m_dataEvent)
            m_dataEvent->Set(); // the reader makes room only when woken
        if (length == 0)
            return true;
        // Serves as the pause between attempts and ends at once when Close sets the event.
        if (m_stopEvent.Wait(kStoreRetryMs))
            return false;
    }
    return false;
}

bool CSocketIF::Reconnect()
{
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (m_stopEvent.Wait(kReconnectPauseMs))
            return false;
        std::string address;
        unsigned short port;
        {
            platform::Lock lk(m_lock);
            if (m_stopping || m_address.empty())
                continue; // a server, or closing: nothing to re-connect to
            address = m_address;
            port = m_port;
        }
        platform::TcpSocket fresh;
        if (!fresh.Connect(address, port, kConnectTimeoutMs))
            continue;
        platform::Lock lk(m_lock);
        // Close may have run during the connect. Testing the flag under the same lock as the move
        // keeps a fresh socket from being installed after the shutdown.
        if (m_stopping)
            return false;
        m_sock = std::move(fresh);
        ++m_reconnects;
        return true;
    }
    return false;
}

int CSocketIF::RecvProc()
{
    SetStatus(1);
    int result = 0;
    // Counts over the whole call and is not reset by received data, so the eleventh close by the
    // peer ends the loop.
    int reconnects = 0;
    char piece[kRecvPiece];
    while (!Stopping()) {
        // Received without the lock so that Send can work during the wait; while the thread runs,
        // only the thread itself replaces m_sock.
        const int64_t n = m_sock.Recv(piece, sizeof piece, kRecvWaitMs);
        if (n == platform::kSocketTimeout)
            continue;
        if (n > 0) {
            if (!StoreReceived(piece, int(n)) && m_errorEvent)
                m_errorEvent->Set(); // the ring stayed full: the reader hears of the loss
            continue;
        }
        if (n == 0) {
            if (Stopping() || reconnects >= kMaxReconnects || !Reconnect())
                break;
            ++reconnects;
            continue;
        }
        // A receive error ends the loop at once; only an orderly close leads to a re-connect.
        result = -1;
        break;
    }
    SetStatus(0);
    return result;
}

int CSocketIF::ServerRecvProc()
{
    int result = 0;
    while (!Stopping()) {
        platform::TcpSocket client;
        if (!m_listen.Accept(client, kAcceptWaitMs))
            continue;
        {
            platform::Lock lk(m_lock);
            // Close may have come between the accept and the lock; the new client is then dropped,
            // not served.
            if (m_stopping)
                break;
            m_sock = std::move(client);
        }
        RecvProc();
        // Closing under the lock makes Send return 0 until the next client is accepted.
        platform::Lock lk(m_lock);
        m_sock.Close();
    }
    return result;
}
