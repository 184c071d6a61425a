#include "TW8400/DriverTW2200COM.h"

#include <algorithm>
#include <cstring>

#include "TW8400/TransportAnswer.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"

CDriverTW2200COM::CDriverTW2200COM(int32_t series, int comPort, uint32_t baud)
    : CDriverTW2200(series), m_comPort(comPort), m_baud(baud), m_work(kWorkBufferSize)
{
    m_noHardware = 0;
}

CDriverTW2200COM::~CDriverTW2200COM()
{
    platform::Lock lk(m_exchangeLock);
    m_port.Close();
}

bool CDriverTW2200COM::Open()
{
    platform::Lock lk(m_exchangeLock);
    m_port.Close();
    ForgetLateAnswers();
    // The port map is the program's INI file's, like every setting of the library.
    const std::string path = platform::ComPortDevicePath(m_comPort, GetIniFileName());
    if (path.empty()) {
        SetTransportError("COM" + std::to_string(m_comPort) + ": no such serial port");
        return false;
    }
    platform::SerialSettings settings;
    settings.baud = m_baud;
    settings.dataBits = 8;
    settings.parity = 0;
    settings.stopBits = 0;
    settings.dtr = true;
    settings.rts = true;
    std::string error;
    if (!m_port.Open(path, settings, &error)) {
        SetTransportError("COM" + std::to_string(m_comPort) + ": " + error);
        return false;
    }
    SetTransportError({});
    return true;
}

bool CDriverTW2200COM::Close()
{
    platform::Lock lk(m_exchangeLock);
    ForgetQuestions();
    if (!m_port.IsOpen())
        return false;
    m_port.Close();
    return true;
}

bool CDriverTW2200COM::WriteCommand(const char* command)
{
    const size_t len = std::strlen(command);
    return m_port.Write(command, len) == int64_t(len);
}

int CDriverTW2200COM::SendQuestion(const char* command, bool dropStale)
{
    if (!command)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (!m_port.IsOpen())
        return TRANSPORT_READ;
    // Anything still queued belongs to an earlier exchange (a line feed after
    // its carriage return, a late answer) and would corrupt this one.
    if (dropStale)
        m_port.PurgeInput();
    return WriteCommand(command) ? TRANSPORT_OK : TRANSPORT_READ;
}

int CDriverTW2200COM::TransferText(const char* command, char* answer, int answerSize)
{
    if (!command || !answer || answerSize <= 0)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    const int rc = SendQuestion(command, true);
    return rc == TRANSPORT_OK ? CollectText(answer, answerSize, UINT32_MAX) : rc;
}

namespace {

// Sleeps about ms; the time it really slept, in microseconds. The waits for
// an answer are kept by the clock: on a busy machine a sleep lasts far
// longer than asked, and counting sleeps would wait many times the limit.
int64_t IdleFor(uint32_t ms)
{
    const int64_t from = platform::MonotonicUs();
    platform::SleepMs(ms);
    return std::max<int64_t>(platform::MonotonicUs() - from, 1);
}

} // namespace

int CDriverTW2200COM::CollectText(char* answer, int answerSize, uint32_t waitMs)
{
    if (!answer || answerSize <= 0 || !m_port.IsOpen())
        return TRANSPORT_READ;
    // The idle time before the first byte where the caller gives a wait of its own.
    const int64_t wholeIdleUs = int64_t(kTextIdleRounds) * kTextIdleMs * 1000;
    const int64_t firstIdleUs =
        waitMs == UINT32_MAX ? wholeIdleUs : int64_t(std::min<uint32_t>(waitMs / kTextIdleMs, 100000)) * kTextIdleMs * 1000;
    int length = 0;
    int64_t idleUs = 0;
    for (;;) {
        const int queued = m_port.QueuedInput();
        if (queued < 0)
            return TRANSPORT_READ;
        if (queued == 0) {
            if (idleUs >= (length == 0 ? firstIdleUs : wholeIdleUs) || IsCancelled())
                return TRANSPORT_TIMEOUT;
            idleUs += IdleFor(kTextIdleMs);
            continue;
        }
        char b;
        const int64_t n = m_port.Read(&b, 1, 0);
        if (n < 0)
            return TRANSPORT_READ;
        if (n == 0)
            continue;
        if (length == 0 && b == '\n')
            continue; // the tail of the previous answer arriving late
        if (length >= kWorkBufferSize - 1)
            return TRANSPORT_READ; // no instrument answer is this long
        m_work[size_t(length++)] = b;
        if (tw8400::IsAnswerEnd(m_work.data(), length, GetModel()))
            break;
    }
    return CopyTextAnswer(m_work.data(), length, answer, answerSize);
}

int CDriverTW2200COM::TransferBinary(const char* command, char* answer, int answerSize, int wantedLength)
{
    if (!command || !answer || answerSize <= 0 || wantedLength <= 0 || wantedLength > answerSize
        || wantedLength > kWorkBufferSize)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    const int rc = SendQuestion(command, true);
    return rc == TRANSPORT_OK ? CollectBinary(command, answer, answerSize, wantedLength, UINT32_MAX, true) : rc;
}

int CDriverTW2200COM::CollectBinary(const char* command, char* answer, int answerSize, int wantedLength,
                                    uint32_t waitMs, bool mayMakeUp)
{
    if (!command || !answer || answerSize <= 0 || wantedLength <= 0 || wantedLength > answerSize
        || wantedLength > kWorkBufferSize || !m_port.IsOpen())
        return TRANSPORT_READ;
    const bool rrb = tw8400::IsRrbCommand(command);
    const bool mayEndEarly = tw8400::MayEndEarly(command, wantedLength, GetModel());
    const int noDataLength = tw8400::NoDataAnswerLength(wantedLength);
    // The idle time before the first byte where the caller gives a wait of its own.
    const int64_t wholeIdleUs = int64_t(kBinaryIdleRounds) * kBinaryIdleMs * 1000;
    const int64_t firstIdleUs = waitMs == UINT32_MAX
                                    ? wholeIdleUs
                                    : int64_t(std::min<uint32_t>(waitMs / kBinaryIdleMs, 100000)) * kBinaryIdleMs * 1000;
    int length = 0;
    int64_t idleUs = 0;
    // "Nothing new" is shorter than the answer of a scan; a scan flagged
    // invalid carries the same status but comes whole (its rest queued).
    auto noDataEnds = [&] {
        return mayEndEarly && tw8400::IsNoDataAnswer(m_work.data(), length, noDataLength, wantedLength) &&
               m_port.QueuedInput() == 0;
    };
    while (length < wantedLength && !noDataEnds() &&
           !(rrb && GetModel().shortNoDataAnswer && length > 0 && m_work[0] == 'e' &&
             tw8400::IsAnswerEnd(m_work.data(), length, GetModel()))) {
        const int queued = m_port.QueuedInput();
        if (queued < 0)
            return TRANSPORT_READ;
        if (queued == 0) {
            if (IsCancelled())
                return TRANSPORT_TIMEOUT;
            if (idleUs < (length == 0 ? firstIdleUs : wholeIdleUs)) {
                idleUs += IdleFor(kBinaryIdleMs);
                continue;
            }
            // A data answer that stopped short is handed on as it came: its
            // reader tells it from a whole one.
            if (rrb && length > 0)
                break;
            // A silent instrument: a data read gets a made-up "no data" answer
            // a few times in a row, then the silence counts as a lost
            // instrument. Other binary commands (file blocks) must never get
            // made-up bytes, nor does a caller that reads what is still coming.
            if (!rrb || !mayMakeUp || m_syntheticCount >= kMaxSyntheticAnswers)
                return TRANSPORT_TIMEOUT;
            ++m_syntheticCount;
            NoteMadeUpAnswer();
            NoteAnswerLength(4, false);
            char synthetic[4];
            tw8400::MakeNoDataAnswer(wantedLength, synthetic);
            std::memset(answer, 0, size_t(answerSize));
            std::memcpy(answer, synthetic, std::min<size_t>(sizeof synthetic, size_t(answerSize)));
            return TRANSPORT_OK;
        }
        const int take = std::min(queued, wantedLength - length);
        const int64_t n = m_port.Read(m_work.data() + length, size_t(take), 0);
        if (n < 0)
            return TRANSPORT_READ;
        if (length == 0 && n > 0 && m_work[0] == '\n') {
            // A stray line feed before the answer: drop it, keep the rest.
            std::memmove(m_work.data(), m_work.data() + 1, size_t(n - 1));
            length += int(n) - 1;
            continue;
        }
        length += int(n);
    }
    m_syntheticCount = 0;
    // Bytes queued behind a whole data answer make it longer than the form
    // asked for; a line feed alone is no part of any answer (it is read
    // away here: it would be dropped before the next question anyway).
    bool longer = false;
    if (rrb && length >= wantedLength) {
        const int queued = m_port.QueuedInput();
        char following = 0;
        if (queued == 1 && m_port.Read(&following, 1, 0) == 1)
            longer = tw8400::IsMoreThanLineFeed(&following, 1);
        else
            longer = queued > 1;
    }
    NoteAnswerLength(length, longer);
    std::memcpy(answer, m_work.data(), size_t(length));
    std::memset(answer + length, 0, size_t(answerSize - length));
    return TRANSPORT_OK;
}

int CDriverTW2200COM::SendOnly(const char* command)
{
    if (!command)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (!m_port.IsOpen())
        return TRANSPORT_READ;
    return WriteCommand(command) ? TRANSPORT_OK : TRANSPORT_READ;
}

int CDriverTW2200COM::ReadRaw(char* buffer, int size, uint32_t waitMs)
{
    if (!m_port.IsOpen())
        return -1;
    const int64_t until = platform::MonotonicUs() + int64_t(waitMs) * 1000;
    for (;;) {
        if (IsCancelled())
            return 0;
        const int queued = m_port.QueuedInput();
        if (queued < 0)
            return -1;
        if (queued > 0) {
            const int64_t n = m_port.Read(buffer, size_t(std::min(queued, size)), 0);
            return n < 0 ? -1 : int(n);
        }
        if (platform::MonotonicUs() >= until)
            return 0;
        platform::SleepMs(kBinaryIdleMs);
    }
}
