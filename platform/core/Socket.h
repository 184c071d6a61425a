#pragma once
// IPv4 TCP sockets. Blocking calls take a time-out; Shutdown from another
// thread wakes a thread blocked in Recv or Accept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int64_t kSocketTimeout = -2;

// A dotted IPv4 address ("a.b.c.d", each 0 to 255) as its four bytes, first
// first: the network order of the address. False for any other text (host
// names, fewer parts, numbers out of range), leaving octets untouched.
bool ParseIpv4Address(std::string_view text, uint8_t octets[4]);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    // Connects to a dotted IPv4 address (or a host name) with TCP_NODELAY on.
    bool Connect(std::string_view host, uint16_t port, uint32_t timeoutMs, std::string* error = nullptr);
    // Listens on port (0: an ephemeral port, see LocalPort) on every address,
    // or on 127.0.0.1 only when loopbackOnly.
    bool Listen(uint16_t port, int backlog, bool loopbackOnly = false, std::string* error = nullptr);
    // Listens on one IPv4 address of the machine (host byte order, e.g.
    // 0x7F000002 for 127.0.0.2): several servers can share a port.
    bool ListenOn(uint32_t address, uint16_t port, int backlog, std::string* error = nullptr);
    // Waits up to timeoutMs for a client; false on time-out, error or shutdown.
    bool Accept(TcpSocket& client, uint32_t timeoutMs);
    uint16_t LocalPort() const;

    // Sends every byte or fails: the count sent, or -1 (a partial send is a failure).
    int64_t SendAll(const void* data, size_t length);
    // Up to length bytes: > 0 received, 0 the peer closed, -1 error,
    // kSocketTimeout when nothing came within timeoutMs.
    int64_t Recv(void* buffer, size_t length, uint32_t timeoutMs);
    // As Recv but leaves the bytes queued.
    int64_t Peek(void* buffer, size_t length, uint32_t timeoutMs);
    // 1 readable (data or end), 0 time-out, -1 error.
    int WaitReadable(uint32_t timeoutMs);

    // Both directions; safe from another thread while one is blocked here.
    void Shutdown();
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    std::string LastError() const { return m_lastError; }

private:
    int m_fd = -1;
    std::string m_lastError;
};

} // namespace platform
