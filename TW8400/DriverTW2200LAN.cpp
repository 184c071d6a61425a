#include "TW8400/DriverTW2200LAN.h"

#include <algorithm>
#include <cstring>

#include "TW8400/TransportAnswer.h"
#include "platform/core/Clock.h"

CDriverTW2200LAN::CDriverTW2200LAN(int32_t series, const char* host, unsigned short port)
    : CDriverTW2200(series), m_port(port), m_work(kWorkBufferSize)
{
    m_noHardware = 0;
    const std::string text = host ? host : "";
    // A longer text is no host address; cutting it would connect elsewhere.
    m_hostTooLong = text.size() > kMaxHostLength;
    m_host = m_hostTooLong ? std::string() : text;
}

CDriverTW2200LAN::~CDriverTW2200LAN()
{
    platform::Lock lk(m_exchangeLock);
    m_socket.Close();
}

bool CDriverTW2200LAN::Open()
{
    platform::Lock lk(m_exchangeLock);
    m_socket.Close();
    ForgetLateAnswers();
    if (m_hostTooLong) {
        SetTransportError("the host address is longer than 31 characters");
        return false;
    }
    std::string error;
    if (!m_socket.Connect(m_host, m_port, kConnectTimeoutMs, &error)) {
        SetTransportError(error);
        return false;
    }
    SetTransportError({});
    return true;
}

bool CDriverTW2200LAN::Reconnect()
{
    platform::Lock lk(m_exchangeLock);
    m_socket.Close();
    ForgetQuestions();
    if (m_hostTooLong || IsCancelled())
        return false;
    std::string error;
    if (!m_socket.Connect(m_host, m_port, kReconnectTimeoutMs, &error)) {
        SetTransportError(error);
        return false;
    }
    SetTransportError({});
    return true;
}

bool CDriverTW2200LAN::Close()
{
    platform::Lock lk(m_exchangeLock);
    ForgetQuestions();
    if (!m_socket.IsOpen())
        return false;
    m_socket.Shutdown();
    m_socket.Close();
    return true;
}

bool CDriverTW2200LAN::SendCommand(const char* command)
{
    const size_t len = std::strlen(command);
    return m_socket.SendAll(command, len) == int64_t(len);
}

int CDriverTW2200LAN::WaitForAnswer(uint32_t limitMs)
{
    // A bound of the caller's own (what is still coming for a question
    // asked before) is not the answer wait of a question just put.
    const uint32_t limit = std::min(kAnswerWaitMs, limitMs == UINT32_MAX ? GetAnswerWaitLimit() : limitMs);
    // The wait is kept by the clock: on a busy machine each slice may last
    // far longer than asked, and counting slices would wait many times the
    // limit.
    const int64_t until = platform::MonotonicMs() + int64_t(limit);
    for (int64_t left = int64_t(limit); left > 0; left = until - platform::MonotonicMs()) {
        if (IsCancelled())
            return 0;
        const int r = m_socket.WaitReadable(uint32_t(std::min<int64_t>(kCancelSliceMs, left)));
        if (r != 0)
            return r;
    }
    return 0;
}

void CDriverTW2200LAN::DropStaleInput()
{
    char sink[512];
    for (int i = 0; i < 100 && m_socket.WaitReadable(0) == 1; ++i) {
        if (m_socket.Recv(sink, sizeof sink, 0) <= 0)
            break; // closed or failed: the exchange reports it
    }
}

int CDriverTW2200LAN::SendQuestion(const char* command, bool dropStale)
{
    if (!command)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (!m_socket.IsOpen())
        return TRANSPORT_READ;
    if (dropStale)
        DropStaleInput();
    return SendCommand(command) ? TRANSPORT_OK : TRANSPORT_READ;
}

int CDriverTW2200LAN::TransferText(const char* command, char* answer, int answerSize)
{
    if (!command || !answer || answerSize <= 0)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    const int rc = SendQuestion(command, true);
    return rc == TRANSPORT_OK ? CollectText(answer, answerSize, UINT32_MAX) : rc;
}

int CDriverTW2200LAN::CollectText(char* answer, int answerSize, uint32_t waitMs)
{
    if (!answer || answerSize <= 0 || !m_socket.IsOpen())
        return TRANSPORT_READ;
    int length = 0;
    for (;;) {
        if (WaitForAnswer(length == 0 ? waitMs : UINT32_MAX) != 1) {
            WriteCommLog("*** CDriverTW2200LAN.Send:TimeOut\n");
            return TRANSPORT_TIMEOUT;
        }
        char b;
        // A closed connection reads as readable with nothing in it.
        if (m_socket.Peek(&b, 1, 0) != 1 || m_socket.Recv(&b, 1, 0) != 1)
            return TRANSPORT_SOCKET;
        if (length == 0 && b == '\n')
            continue;
        if (length >= kWorkBufferSize - 1)
            return TRANSPORT_READ;
        m_work[size_t(length++)] = b;
        if (tw8400::IsAnswerEnd(m_work.data(), length, GetModel()))
            break;
    }
    return CopyTextAnswer(m_work.data(), length, answer, answerSize);
}

int CDriverTW2200LAN::TransferBinary(const char* command, char* answer, int answerSize, int wantedLength)
{
    if (!command || !answer || answerSize <= 0 || wantedLength <= 0 || wantedLength > answerSize
        || wantedLength > kWorkBufferSize)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    const int rc = SendQuestion(command, true);
    return rc == TRANSPORT_OK ? CollectBinary(command, answer, answerSize, wantedLength, UINT32_MAX, true) : rc;
}

int CDriverTW2200LAN::CollectBinary(const char* command, char* answer, int answerSize, int wantedLength,
                                    uint32_t waitMs, bool)
{
    if (!command || !answer || answerSize <= 0 || wantedLength <= 0 || wantedLength > answerSize
        || wantedLength > kWorkBufferSize || !m_socket.IsOpen())
        return TRANSPORT_READ;
    const bool rrb = tw8400::IsRrbCommand(command);
    const bool mayEndEarly = tw8400::MayEndEarly(command, wantedLength, GetModel());
    const int noDataLength = tw8400::NoDataAnswerLength(wantedLength);
    int length = 0;
    for (;;) {
        // A data read whose answer stops short hands on what came: its
        // reader tells a short answer from a whole one. Other answers (file
        // blocks) are whole or fail.
        if (WaitForAnswer(rrb && length > 0 ? kAnswerRestWaitMs : waitMs) != 1) {
            if (!rrb || length == 0 || IsCancelled())
                return TRANSPORT_TIMEOUT;
            break;
        }
        const int want = std::min(kBinaryPiece, wantedLength - length);
        const int64_t peeked = m_socket.Peek(m_work.data() + length, size_t(want), 0);
        if (peeked <= 0)
            return TRANSPORT_SOCKET;
        if (m_socket.Recv(m_work.data() + length, size_t(peeked), 0) != peeked)
            return TRANSPORT_SOCKET;
        if (length == 0 && m_work[0] == '\n') {
            std::memmove(m_work.data(), m_work.data() + 1, size_t(peeked - 1));
            length += int(peeked) - 1;
            if (length == 0)
                continue;
        } else {
            length += int(peeked);
        }
        if (m_work[0] == 'e')
            break; // an error answer: the caller reads its code
        if (length >= wantedLength)
            break;
        // "Nothing new" is shorter than the answer of a scan; a scan flagged
        // invalid carries the same status but comes whole.
        if (mayEndEarly && tw8400::IsNoDataAnswer(m_work.data(), length, noDataLength, wantedLength) &&
            m_socket.WaitReadable(0) != 1)
            break;
    }
    // Bytes that follow a whole data answer at once make it longer than
    // the form asked for; a line feed alone is no part of any answer.
    bool longer = false;
    if (rrb && length >= wantedLength) {
        char following[2] = {};
        const int64_t n = m_socket.WaitReadable(0) == 1 ? m_socket.Peek(following, sizeof following, 0) : 0;
        longer = tw8400::IsMoreThanLineFeed(following, int(std::max<int64_t>(n, 0)));
    }
    NoteAnswerLength(length, longer);
    std::memcpy(answer, m_work.data(), size_t(length));
    std::memset(answer + length, 0, size_t(answerSize - length));
    return TRANSPORT_OK;
}

int CDriverTW2200LAN::SendOnly(const char* command)
{
    if (!command)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (!m_socket.IsOpen())
        return TRANSPORT_READ;
    return SendCommand(command) ? TRANSPORT_OK : TRANSPORT_READ;
}

int CDriverTW2200LAN::ReadRaw(char* buffer, int size, uint32_t waitMs)
{
    if (!m_socket.IsOpen())
        return -1;
    // The wait is kept by the clock, in slices a cancel can cut.
    const int64_t until = platform::MonotonicMs() + int64_t(waitMs);
    for (;;) {
        if (IsCancelled())
            return 0;
        const int64_t left = until - platform::MonotonicMs();
        const int r = m_socket.WaitReadable(uint32_t(std::clamp<int64_t>(left, 0, kCancelSliceMs)));
        if (r < 0)
            return -1;
        if (r == 1) {
            // A closed connection reads as readable with nothing in it.
            const int64_t n = m_socket.Recv(buffer, size_t(size), 0);
            return n > 0 ? int(n) : -1;
        }
        if (left <= 0)
            return 0;
    }
}
