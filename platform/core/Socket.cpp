/*
 * Wraps one IPv4 TCP descriptor, for a client, a listener or an accepted connection. Each
 * descriptor is created non-blocking, and waiting is done by poll with a deadline, which is how
 * the time-outs are kept. Connect, ListenOn and Accept store a descriptor only once it is usable,
 * then SendAll, Recv and Peek try the transfer first and poll only when the kernel reports that it
 * would block. m_fd is -1 while closed, and the operations that need a connection test for that
 * first. The failure paths that record a reason leave it in m_lastError.
 */
#include "platform/core/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

bool ParseIpv4Address(std::string_view text, uint8_t octets[4])
{
    // inet_pton reads a terminated text of dotted decimal parts only.
    if (text.empty() || text.size() >= INET_ADDRSTRLEN)
        return false;
    char buffer[INET_ADDRSTRLEN] = {};
    std::memcpy(buffer, text.data(), text.size());
    in_addr address{};
    if (::inet_pton(AF_INET, buffer, &address) != 1)
        return false;
    std::memcpy(octets, &address.s_addr, 4);
    return true;
}

namespace {

// A send that makes no progress for this long has lost its peer.
constexpr int kSendStallMs = 10000;

int PollTimeout(uint32_t timeoutMs)
{
    // Without the cap a large value would turn negative as an int, and poll takes a negative
    // time-out as a wait without end.
    return timeoutMs > uint32_t(INT_MAX) ? INT_MAX : int(timeoutMs);
}

std::string ErrnoText(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

// poll() restarted after signals, with the time left recomputed.
int PollFor(int fd, short events, uint32_t timeoutMs, short* revents)
{
    // The deadline is fixed once, on the steady clock, so neither signals nor a change of the
    // system time stretch the wait: 1000 ms interrupted after 300 ms goes on with about 700 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd, events, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        // A deadline already passed becomes 0, which still checks the descriptor once without
        // waiting.
        const int r = ::poll(&p, 1, left < 0 ? 0 : PollTimeout(uint32_t(std::min<int64_t>(left, INT_MAX))));
        if (r < 0 && errno == EINTR)
            continue;
        if (revents)
            *revents = r > 0 ? p.revents : 0;
        // Positive when an event came, 0 on time-out, -1 on error with errno still set for the
        // caller.
        return r;
    }
}

bool Resolve(std::string_view host, uint16_t port, sockaddr_in& addr, std::string& error)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    const std::string name(host);
    if (name.empty()) {
        error = "no host address given";
        return false;
    }
    // A dotted address is settled here without a name lookup; anything else goes to getaddrinfo.
    if (::inet_pton(AF_INET, name.c_str(), &addr.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (r != 0 || !found) {
        error = "cannot resolve \"" + name + "\": " + ::gai_strerror(r);
        return false;
    }
    // Only the first address found is used. It has to be copied out before the list is freed.
    addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

} // namespace

TcpSocket::~TcpSocket() { Close(); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : m_fd(other.m_fd), m_lastError(std::move(other.m_lastError))
{
    // Ownership moves with the number: were it left in other, both destructors would close the
    // same descriptor.
    other.m_fd = -1;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    // Moving a socket onto itself must skip this block, as Close would drop the very descriptor
    // being kept.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_lastError = std::move(other.m_lastError);
        other.m_fd = -1;
    }
    return *this;
}

bool TcpSocket::Connect(std::string_view host, uint16_t port, uint32_t timeoutMs, std::string* error)
{
    // The old connection goes first, so a failed Connect leaves the socket closed even if it was
    // open before.
    Close();
    sockaddr_in addr;
    std::string why;
    if (!Resolve(host, port, addr, why)) {
        m_lastError = why;
        if (error)
            *error = why;
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_lastError = ErrnoText("socket", errno);
        if (error)
            *error = m_lastError;
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // On a non-blocking socket connect normally returns at once with EINPROGRESS while the
    // handshake runs on. After EINTR it also continues in the background, so both cases wait below
    // instead of calling connect again. timeoutMs covers this wait, not the name lookup before it.
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int err = r == 0 ? 0 : errno;
    if (r != 0 && (err == EINPROGRESS || err == EINTR)) {
        short rev = 0;
        r = PollFor(fd, POLLOUT, timeoutMs, &rev);
        if (r == 0) {
            err = ETIMEDOUT;
        } else if (r < 0) {
            err = errno;
        } else {
            // Writability says only that the attempt has ended, not how. SO_ERROR replaces err
            // with the outcome: 0 when connected, otherwise a code such as ECONNREFUSED.
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
        }
    }
    if (err != 0) {
        ::close(fd);
        // The text is built from the saved err, since close may have changed errno.
        m_lastError = "connect to " + std::string(host) + ":" + std::to_string(port) + ": " + std::strerror(err);
        if (error)
            *error = m_lastError;
        return false;
    }
    m_fd = fd;
    m_lastError.clear();
    return true;
}

bool TcpSocket::Listen(uint16_t port, int backlog, bool loopbackOnly, std::string* error)
{
    // Both constants are in host byte order, as ListenOn expects.
    return ListenOn(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY, port, backlog, error);
}

bool TcpSocket::ListenOn(uint32_t address, uint16_t port, int backlog, std::string* error)
{
    Close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_lastError = ErrnoText("socket", errno);
        if (error)
            *error = m_lastError;
        return false;
    }
    // SO_REUSEADDR lets a restarted server bind its port while connections of the previous run are
    // still in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        // Built before the close, which could overwrite the errno of bind or listen.
        m_lastError = ErrnoText(("listen on port " + std::to_string(port)).c_str(), errno);
        ::close(fd);
        if (error)
            *error = m_lastError;
        return false;
    }
    m_fd = fd;
    m_lastError.clear();
    return true;
}

bool TcpSocket::Accept(TcpSocket& client, uint32_t timeoutMs)
{
    if (m_fd < 0)
        return false;
    short rev = 0;
    const int r = PollFor(m_fd, POLLIN, timeoutMs, &rev);
    if (r <= 0)
        return false;
    // Linux does not pass the listener's non-blocking flag on to accepted sockets, so it is asked
    // for here; the time-outs of Recv and SendAll depend on it. If the client has gone since the
    // poll, the non-blocking listener makes this call fail instead of hang.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        m_lastError = ErrnoText("accept", errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // client is replaced only once a new connection exists; on time-out or failure it keeps what
    // it had.
    client.Close();
    client.m_fd = fd;
    return true;
}

uint16_t TcpSocket::LocalPort() const
{
    if (m_fd < 0)
        return 0;
    // Asks the kernel for the bound port, so after listening on port 0 this gives the number it
    // picked. A return of 0 means closed or failed.
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

int64_t TcpSocket::SendAll(const void* data, size_t length)
{
    if (m_fd < 0)
        return -1;
    const char* p = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would by default end the process. The kernel may take only part: if 60 of 100 bytes go
        // out, the next round sends 40 from offset 60.
        const ssize_t n = ::send(m_fd, p + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            short rev = 0;
            // The stall limit starts afresh at each wait, so a slow peer that keeps taking data
            // may need far longer than 10 seconds in total.
            if (PollFor(m_fd, POLLOUT, kSendStallMs, &rev) > 0 && !(rev & (POLLERR | POLLNVAL)))
                continue;
            m_lastError = "send: the peer takes no data";
            return -1;
        }
        m_lastError = ErrnoText("send", n < 0 ? errno : EPIPE);
        return -1;
    }
    return int64_t(sent);
}

int TcpSocket::WaitReadable(uint32_t timeoutMs)
{
    if (m_fd < 0)
        return -1;
    short rev = 0;
    const int r = PollFor(m_fd, POLLIN, timeoutMs, &rev);
    if (r < 0) {
        m_lastError = ErrnoText("poll", errno);
        return -1;
    }
    if (r == 0)
        return 0;
    if (rev & POLLNVAL)
        return -1;
    return 1; // data, end of stream or an error that the next Recv reports
}

int64_t TcpSocket::Recv(void* buffer, size_t length, uint32_t timeoutMs)
{
    if (m_fd < 0)
        return -1;
    // An empty request returns the same 0 as a closed peer, so callers that look for the end of
    // the stream must ask for at least one byte.
    if (length == 0)
        return 0;
    for (;;) {
        // Reading comes before waiting: queued bytes are returned at once, even with a time-out of
        // 0, and a short read is not topped up to length.
        const ssize_t n = ::recv(m_fd, buffer, length, 0);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_lastError = ErrnoText("recv", errno);
            return -1;
        }
        const int w = WaitReadable(timeoutMs);
        if (w == 0)
            return kSocketTimeout;
        if (w < 0)
            return -1;
        timeoutMs = 0; // readable now: the retry must not wait again
    }
}

int64_t TcpSocket::Peek(void* buffer, size_t length, uint32_t timeoutMs)
{
    if (m_fd < 0)
        return -1;
    if (length == 0)
        return 0;
    for (;;) {
        // MSG_PEEK leaves the bytes queued, so the next Peek or Recv sees them again. While
        // anything is queued this returns at once, so repeating it does not wait for more data to
        // arrive.
        const ssize_t n = ::recv(m_fd, buffer, length, MSG_PEEK);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_lastError = ErrnoText("recv", errno);
            return -1;
        }
        const int w = WaitReadable(timeoutMs);
        if (w == 0)
            return kSocketTimeout;
        if (w < 0)
            return -1;
        timeoutMs = 0;
    }
}

void TcpSocket::Shutdown()
{
    // The descriptor stays open and m_fd unchanged, so its number cannot be reused under a thread
    // still blocked on it. That thread wakes up; Close is still needed to release the descriptor.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void TcpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a repeated Close harmless, which the destructor and the reconnecting calls rely
        // on. m_lastError is kept.
        m_fd = -1;
    }
}

} // namespace platform
