#pragma once
// A TCP connection to an instrument (client) or from one (server) with its
// receive thread: received bytes land in a ring and the caller's data event is
// set. A client whose peer closes the connection tries to re-connect.

#include <cstdint>
#include <string>

#include "framework/RingBuff.h"
#include "platform/core/Event.h"
#include "platform/core/Lock.h"
#include "platform/core/Socket.h"
#include "platform/core/Thread.h"

class CSocketIF {
public:
    explicit CSocketIF(int recvBufferSize = 0);
    virtual ~CSocketIF();
    CSocketIF(const CSocketIF&) = delete;
    CSocketIF& operator=(const CSocketIF&) = delete;

    // Client: connects and starts the receive thread. The events are the
    // caller's (not owned; either may be null) and must outlive Close.
    int Open(const char* address, unsigned short port, platform::Event* dataEvent, platform::Event* errorEvent);
    // Server: listens on every address at port and serves one client at a time.
    int Open(unsigned short port, platform::Event* dataEvent, platform::Event* errorEvent);
    // Stops re-connecting, shuts the sockets down and waits for the thread.
    void Close();

    // 1 when every byte went out; 0 on a failed or partial send and when no
    // socket is open.
    int Send(const char* data, int length);

    int GetRecvSize() { return m_recvBuf.Peek(); }
    int GetRecvData(char* buffer, int size) { return m_recvBuf.Read(buffer, size); }
    int PeekRecvData(char* buffer, int size) { return m_recvBuf.PeekData(buffer, size); }
    int GetRecvByte(unsigned char& b) { return m_recvBuf.ReadByte(b); }
    // Only while no receive thread runs.
    int SetRecvBufferSize(int size);

    // 1 while the receive loop runs.
    int GetSockStatus() const;
    std::string GetIpAddr() const;
    unsigned short GetPortNo() const;
    // Local port of the listening socket (server opened on port 0).
    unsigned short GetListenPort() const;
    // Re-connections the receive loop made since Open (tests, diagnostics).
    int GetReconnectCount() const;

    // Time allowed for one connect attempt.
    static constexpr uint32_t kConnectTimeoutMs = 5000;
    // Bound for the wait on the receive thread at Close; the sockets are shut
    // down first, so the thread ends long before.
    static constexpr uint32_t kJoinTimeoutMs = 60000;

private:
    uint32_t RecvThreadProc(bool server);
    int RecvProc();
    int ServerRecvProc();
    // Stores received bytes, retrying while the reader makes room; false when
    // some could not be stored within about a second.
    bool StoreReceived(const char* data, int length);
    bool Reconnect();
    void SetStatus(int status);
    bool Stopping() const;

    mutable platform::CriticalSection m_lock; // status, sockets' identity, target, stop flag
    platform::TcpSocket m_sock;               // the client socket, or the accepted client
    platform::TcpSocket m_listen;
    platform::Thread m_thread;
    platform::Event m_stopEvent{true, false}; // wakes the re-connect pauses at Close
    platform::Event* m_dataEvent = nullptr;
    platform::Event* m_errorEvent = nullptr;
    CRingBuff m_recvBuf;
    int m_status = 0;
    bool m_stopping = false;
    int m_reconnects = 0;
    unsigned short m_port = 0;
    std::string m_address;
};
