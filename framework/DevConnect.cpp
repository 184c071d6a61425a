/*
 * Gives callers one byte stream over either a TCP socket or a serial port; each Open closes the
 * other first, so at most one is live. Received bytes wait in the socket's own buffer or in the
 * serial ring that CommRecvFunc fills, and ActiveSource chooses between them for the reads.
 * Blocking reads pass through WaitForBytes, which sleeps on the data, cancel, error and optional
 * caller events and then tests the buffer. Those events exist only between a successful Open and
 * Close, and whatever signals them must be stopped before they are destroyed.
 */
#include "framework/DevConnect.h"

#include <cstring>
#include <new>

#include "framework/SocketIF.h"
#include "framework/comm.h"
#include "platform/core/Clock.h"

namespace {

constexpr int kInitialSerialBuffer = 256;
// Together with kStatusPollMs this gives a new socket about one second (100 polls of 10 ms) to
// report status 1.
constexpr int kStatusPolls = 100;
constexpr uint32_t kStatusPollMs = 10;
constexpr int kFlushPiece = 1024;
// Bounds a flush to 101 reads of 1024 bytes, 103424 bytes in all, so a peer that keeps sending
// cannot hold the caller in the loop.
constexpr int kFlushReads = 101;
// With kStoreRetryMs, a full serial ring holds up the receive callback for about one second (100
// tries 10 ms apart) before the remaining bytes are given up.
constexpr int kStoreAttempts = 100;
constexpr uint32_t kStoreRetryMs = 10;

} // namespace

// The small first ring lets the read methods work before any port is open; the serial Open makes
// it anew at m_recvBufferSize.
CDevConnect::CDevConnect()
    : m_serialBuf(kInitialSerialBuffer)
{
}

CDevConnect::~CDevConnect() { Close(); }

// All three events or none: if one allocation fails the others are released, so callers need no
// partial cleanup.
bool CDevConnect::CreateEvents()
{
    m_dataEvent.reset(new (std::nothrow) platform::Event(true, false));
    m_errorEvent.reset(new (std::nothrow) platform::Event(true, false));
    m_cancelEvent.reset(new (std::nothrow) platform::Event(true, false));
    if (m_dataEvent && m_errorEvent && m_cancelEvent)
        return true;
    CloseEvents();
    return false;
}

void CDevConnect::CloseEvents()
{
    m_dataEvent.reset();
    m_errorEvent.reset();
    m_cancelEvent.reset();
}

// Returns 1 once the socket reports status 1, otherwise 0 with everything closed again. A
// bufferSize of zero or less keeps the size set earlier. The events are made before the socket
// opens because it receives plain pointers to them.
int CDevConnect::Open(const char* address, unsigned short port, int bufferSize)
{
    Close();
    m_socket.reset(new (std::nothrow) CSocketIF(0));
    if (!m_socket)
        return 0;
    if (bufferSize > 0)
        m_recvBufferSize = bufferSize;
    if (!m_socket->SetRecvBufferSize(m_recvBufferSize) || !CreateEvents()) {
        m_socket.reset();
        return 0;
    }
    // A failed open leaves nothing behind: IsOpen must not report a connection.
    if (!m_socket->Open(address, port, m_dataEvent.get(), m_errorEvent.get())) {
        Close();
        return 0;
    }
    for (int i = 0; i < kStatusPolls; ++i) {
        if (m_socket->GetSockStatus() == 1)
            return 1;
        platform::SleepMs(kStatusPollMs);
    }
    Close();
    return 0;
}

// Opens the serial port and starts its reader, returning 1 or 0. The ring and the events must be
// ready before StartReader, since CommRecvFunc uses both from the first byte on.
int CDevConnect::Open(const char* portName, unsigned long baud, unsigned char byteSize, unsigned char parity,
                      unsigned char stopBits, unsigned long spareTime, int bufferSize)
{
    Close();
    if (!portName)
        return 0;
    m_comm.reset(new (std::nothrow) Ccomm);
    if (!m_comm)
        return 0;
    if (bufferSize > 0)
        m_recvBufferSize = bufferSize;
    if (!m_serialBuf.Create(m_recvBufferSize)) {
        m_comm.reset();
        return 0;
    }
    m_comm->SetBaudRate(uint32_t(baud));
    m_comm->SetByteSize(byteSize);
    m_comm->SetParity(parity);
    m_comm->SetStopBits(stopBits);
    m_comm->SetSpareTime(uint32_t(spareTime));
    if (!m_comm->OpenPort(portName) || !CreateEvents()) {
        m_comm.reset();
        CloseEvents();
        return 0;
    }
    // The callback goes in before the reader starts, so the first bytes are kept.
    m_comm->SetCallback(&CDevConnect::CommRecvFunc, this);
    if (!m_comm->StartReader(nullptr, 0)) {
        m_comm->ClosePort();
        m_comm.reset();
        CloseEvents();
        return 0;
    }
    return 1;
}

// The socket and the serial reader are stopped before CloseEvents, because both work with pointers
// to the events. Unread serial bytes stay in m_serialBuf and can still be fetched. Calling it with
// nothing open does no harm, and each Open relies on that.
void CDevConnect::Close()
{
    if (m_socket) {
        m_socket->Close();
        m_socket.reset();
    }
    if (m_comm) {
        m_comm->StopReader();
        m_comm->ClosePort();
        m_comm.reset();
    }
    CloseEvents();
}

// Tells whether a connection object exists, not whether the link is up: a socket that has dropped
// still counts as open until Close.
int CDevConnect::IsOpen() const
{
    return (m_socket || m_comm) ? 1 : 0;
}

// Describes sockets only; an open serial port gives 0 here.
int CDevConnect::GetConnectStatus() const
{
    return m_socket ? m_socket->GetSockStatus() : 0;
}

// Only stores the size; a connection already open keeps its buffer, and the next Open applies the
// new one.
int CDevConnect::SetRecvBufferSize(int size)
{
    // A ring of no bytes would lose everything received.
    if (size <= 0)
        return 0;
    m_recvBufferSize = size;
    return 1;
}

// For a serial port the result is 1 only when the whole block was written; a partial write counts
// as failure. A socket with status 0 refuses at once, otherwise its own result is passed on.
int CDevConnect::Send(const char* data, int length)
{
    if (m_socket)
        return m_socket->GetSockStatus() == 0 ? 0 : m_socket->Send(data, length);
    if (m_comm)
        return (length > 0 && m_comm->WritePort(data, length) == length) ? 1 : 0;
    return 0;
}

// A socket with status 0 is no source, so the blocking reads then return at once instead of
// waiting on a dead link.
CDevConnect::Source CDevConnect::ActiveSource() const
{
    if (m_socket && m_socket->GetSockStatus() != 0)
        return Source::Socket;
    if (m_comm)
        return Source::Serial;
    return Source::None;
}

// For Source::Socket the caller must know that m_socket exists; a value fresh from ActiveSource
// guarantees it. The same holds for ReadFrom and PeekFrom.
int CDevConnect::HeldIn(Source src)
{
    switch (src) {
    case Source::Socket: return m_socket->GetRecvSize();
    case Source::Serial: return m_serialBuf.Peek();
    default: return 0;
    }
}

int CDevConnect::ReadFrom(Source src, char* buffer, int size)
{
    switch (src) {
    case Source::Socket: return m_socket->GetRecvData(buffer, size);
    case Source::Serial: return m_serialBuf.Read(buffer, size);
    default: return 0;
    }
}

int CDevConnect::PeekFrom(Source src, char* buffer, int size)
{
    switch (src) {
    case Source::Socket: return m_socket->PeekRecvData(buffer, size);
    case Source::Serial: return m_serialBuf.PeekData(buffer, size);
    default: return 0;
    }
}

int CDevConnect::GetRecvSize()
{
    // The serial buffer also answers when nothing is open: it is simply empty.
    const Source src = ActiveSource();
    return HeldIn(src == Source::None ? Source::Serial : src);
}

int CDevConnect::GetRecvData(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const Source src = ActiveSource();
    return ReadFrom(src == Source::None ? Source::Serial : src, buffer, size);
}

int CDevConnect::GetRecvByte(unsigned char& b)
{
    const Source src = ActiveSource();
    if (src == Source::Socket)
        return m_socket->GetRecvByte(b);
    return m_serialBuf.ReadByte(b);
}

// Returns 1 when at least needed bytes are held, else a RECV_ code, and takes no bytes itself.
// Held bytes are tested first, so they win over a pending cancel or error. The time limit applies
// to each single wait, so it starts afresh when data arrives but is still too little.
int CDevConnect::WaitForBytes(int needed, int timeoutMs, platform::Event* extraEvent)
{
    const Source src = ActiveSource();
    if (src == Source::None)
        return RECV_TIMEOUT;
    const uint32_t wait = timeoutMs < 0 ? kNoLimitMs : uint32_t(timeoutMs);
    // The data event is reset after each wake-up and the buffer tested again,
    // so bytes stored between the test and the wait are never missed.
    for (;;) {
        if (HeldIn(src) >= needed)
            return 1;
        // The position in this list is the case number below, so the two must be changed together.
        const int which = platform::WaitAny(
            {m_dataEvent.get(), m_cancelEvent.get(), m_errorEvent.get(), extraEvent}, wait);
        switch (which) {
        case 0:
            m_dataEvent->Reset();
            if (HeldIn(src) >= needed)
                return 1;
            // Tested only after the byte count, so a request that the buffered bytes can satisfy
            // still succeeds after the socket has dropped.
            if (src == Source::Socket && (!m_socket || m_socket->GetSockStatus() == 0))
                return RECV_LOST;
            continue;
        case 1:
            // Clearing the event here makes one RecvCancel end one wait; otherwise the next wait
            // would be cancelled too.
            m_cancelEvent->Reset();
            return RECV_CANCELLED;
        case 2:
            m_errorEvent->Reset();
            return RECV_ERROR;
        case 3:
            extraEvent->Reset();
            return RECV_EXTRA_EVENT;
        case platform::kWaitTimeout:
            return RECV_TIMEOUT;
        default:
            return RECV_LOST;
        }
    }
}

int CDevConnect::BlockRecvByte(unsigned char& b, int timeoutMs, platform::Event* extraEvent)
{
    const int w = WaitForBytes(1, timeoutMs, extraEvent);
    if (w != 1)
        return w;
    const Source src = ActiveSource();
    if (src == Source::Socket)
        return m_socket->GetRecvByte(b);
    return m_serialBuf.ReadByte(b);
}

// Returns as soon as anything has arrived, with up to size bytes; use BlockRecvDataToSize to wait
// for the full amount.
int CDevConnect::BlockRecvData(char* buffer, int size, int timeoutMs, platform::Event* extraEvent)
{
    if (!buffer || size <= 0)
        return 0;
    const int w = WaitForBytes(1, timeoutMs, extraEvent);
    if (w != 1)
        return w;
    return ReadFrom(ActiveSource(), buffer, size);
}

int CDevConnect::BlockRecvDataToSize(char* buffer, int size, int timeoutMs, platform::Event* extraEvent)
{
    if (!buffer || size <= 0)
        return 0;
    const Source src = ActiveSource();
    if (src == Source::None)
        return RECV_TIMEOUT;
    const int w = WaitForBytes(size, timeoutMs, extraEvent);
    // A timeout is not a failure here: the bytes that did arrive are returned, possibly 0. Other
    // codes leave them in the buffer.
    if (w != 1 && w != RECV_TIMEOUT)
        return w;
    return ReadFrom(src, buffer, size);
}

// Returns the line's length without its terminator, or bufferSize when the buffer filled first;
// the text then has no closing zero and the rest stays unread. With bufferSize 4 and terminator
// "\r\n", "ABC\r\n" gives 3, while "ABCD\r\n" gives 4 and leaves "\r\n" for the next call.
int CDevConnect::RecvLine(char* buffer, int bufferSize, const char* terminator, int timeoutMs)
{
    if (!terminator || !*terminator)
        return 0;
    const int termLen = int(std::strlen(terminator));
    if (!buffer || bufferSize <= 0 || termLen > bufferSize)
        return LINE_OTHER;

    m_lineReceiving = 1;
    int64_t remaining = timeoutMs;
    int64_t last = platform::MonotonicMs();
    int lineBytes = 0;
    int matched = 0;
    int result = -1;
    while (result < 0) {
        if (lineBytes + matched >= bufferSize && matched == 0) {
            result = bufferSize; // full, no terminator seen
            break;
        }
        // A positive timeout is a budget for the whole line, reduced by the time spent so far;
        // zero only takes what is already there, and a negative value waits without limit.
        if (timeoutMs > 0) {
            const int64_t now = platform::MonotonicMs();
            remaining -= now - last;
            last = now;
            if (remaining < 0) {
                m_lineReceiving = 0;
                return LINE_TIMEOUT;
            }
        }
        const int w = WaitForBytes(1, timeoutMs < 0 ? -1 : int(remaining), nullptr);
        if (w != 1) {
            m_lineReceiving = 0;
            switch (w) {
            case RECV_TIMEOUT: return LINE_TIMEOUT;
            case RECV_CANCELLED: return LINE_CANCELLED;
            case RECV_ERROR: return LINE_ERROR;
            default: return LINE_OTHER;
            }
        }
        const Source src = ActiveSource();
        char c;
        // The byte is only looked at first, so one that does not fit can be left for the next
        // read.
        if (PeekFrom(src, &c, 1) != 1)
            continue;
        const int pos = lineBytes + matched;
        if (c == terminator[matched]) {
            // A terminator byte past the end of the buffer is taken only when it
            // completes the terminator; otherwise it stays for the next read.
            if (pos >= bufferSize && matched + 1 < termLen) {
                result = bufferSize;
                break;
            }
            ReadFrom(src, &c, 1);
            if (pos < bufferSize)
                buffer[pos] = c;
            if (++matched == termLen) {
                // The zero overwrites the first terminator byte. It fits because a terminator
                // running past the buffer's end has at least its first byte inside.
                buffer[lineBytes] = '\0';
                result = lineBytes;
            }
        } else {
            if (pos >= bufferSize) {
                result = bufferSize;
                break;
            }
            ReadFrom(src, &c, 1);
            buffer[pos] = c;
            // The bytes matched so far were line bytes after all; this byte is
            // not tested against the terminator's first character.
            lineBytes += matched + 1;
            matched = 0;
        }
    }
    m_lineReceiving = 0;
    return result;
}

// The request stays set until a wait consumes it, so a cancel sent between two reads can end the
// next one; RecvCancelReset withdraws it.
void CDevConnect::RecvCancel()
{
    if (m_cancelEvent)
        m_cancelEvent->Set();
}

void CDevConnect::RecvCancelReset()
{
    if (m_cancelEvent)
        m_cancelEvent->Reset();
}

// Returns 1 when the buffer was found empty, 0 when bytes remain after the last permitted read.
int CDevConnect::FlushReadBuffer()
{
    char sink[kFlushPiece];
    for (int i = 0; i < kFlushReads; ++i) {
        if (GetRecvSize() == 0)
            return 1;
        GetRecvData(sink, sizeof sink);
    }
    return GetRecvSize() == 0 ? 1 : 0;
}

// Called by the serial reader with each block received. What the ring cannot take is retried after
// a pause.
void CDevConnect::CommRecvFunc(unsigned long eventMask, unsigned char* data, unsigned long count, void* context)
{
    auto* self = static_cast<CDevConnect*>(context);
    if (!self || !(eventMask & Ccomm::EV_RXCHAR) || !data || count == 0)
        return;
    const char* p = reinterpret_cast<const char*>(data);
    int left = int(count);
    for (int attempt = 0; attempt < kStoreAttempts; ++attempt) {
        const int n = self->m_serialBuf.Write(p, left);
        p += n;
        left -= n;
        // Signalled after each partial store, not only at the end, so that a waiting reader wakes
        // and makes room for the rest.
        if (n > 0 && self->m_dataEvent)
            self->m_dataEvent->Set();
        if (left == 0)
            return;
        platform::SleepMs(kStoreRetryMs);
    }
    // The reader did not make room in time: the loss is reported, not hidden.
    if (self->m_errorEvent)
        self->m_errorEvent->Set();
}
