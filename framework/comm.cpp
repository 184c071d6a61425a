/*
 * Runs a serial port with one background reader thread. StartReader launches ReaderProc, which
 * loops on timed reads, posts a notice and calls the callback for each arrival, and leaves when
 * StopReader clears the run flag or a read fails. The run flag, thread status, notice target and
 * callback are shared between threads and are touched here only under m_lock. The port must be
 * open before StartReader; the destructor stops the reader before it closes the port.
 */
#include "framework/comm.h"

#include "platform/core/Clock.h"
#include "platform/core/MessageTarget.h"

namespace {

// Bytes taken per wake-up of the reader.
constexpr size_t kReadPiece = 80;
// The reader is woken by StopReader; this only bounds each wait.
constexpr uint32_t kReadWaitMs = 500;
constexpr int kStartPolls = 100;
constexpr uint32_t kStartPollMs = 10;

} // namespace

Ccomm::~Ccomm()
{
    StopReader();
    if (m_port.IsOpen()) {
        m_port.SetRts(false);
        m_port.SetDtr(false);
        ClosePort();
    }
}

int Ccomm::OpenPort(const std::string& portName, std::string* error)
{
    std::string path = portName;
    if (path.empty() || path.front() != '/')
        path = platform::ComPortDevicePath(portName);
    if (path.empty()) {
        if (error)
            *error = "unknown serial port \"" + portName + "\"";
        return 0;
    }
    platform::SerialSettings settings;
    settings.baud = m_baud;
    settings.dataBits = m_byteSize;
    settings.parity = m_parity;
    settings.stopBits = m_stopBits;
    settings.dtr = true;
    settings.rts = true;
    return m_port.Open(path, settings, error) ? 1 : 0;
}

void Ccomm::ClosePort()
{
    if (!m_port.IsOpen())
        return;
    m_port.Purge();
    m_port.Close();
}

int Ccomm::WritePort(const char* data, int length)
{
    if (!data || length <= 0 || !m_port.IsOpen())
        return 0;
    // A partial write counts as failure: 10 bytes asked and 7 taken gives 0, not 7.
    return m_port.Write(data, size_t(length)) == length ? length : 0;
}

int Ccomm::StartReader(platform::MessageTarget* noticeTarget, uint32_t noticeMsg)
{
    {
        platform::Lock lk(m_lock);
        m_noticeTarget = noticeTarget;
        m_noticeMsg = noticeMsg;
        if (m_reader.IsRunning())
            return 1;
        // Both are reset before Start: a status left at 1 would end the poll below too early, and
        // a run flag left at 0 by StopReader would make ReaderProc leave at its first check.
        m_threadStatus = 0;
        m_runFlag = 1;
    }
    if (!m_port.IsOpen() || !m_reader.Start([this] { return ReaderProc(); }, platform::ThreadPriority::Normal,
                                            "serial-reader"))
        return 0;
    // Waits at most 100 x 10 ms, one second, for ReaderProc to report 1.
    for (int i = 0; i < kStartPolls && GetThreadStatus() != 1 && m_reader.IsRunning(); ++i)
        platform::SleepMs(kStartPollMs);
    return 1;
}

void Ccomm::StopReader()
{
    {
        platform::Lock lk(m_lock);
        m_runFlag = 0;
    }
    // The flag is cleared first, so a reader woken here finds 0 at its next check.
    m_port.CancelRead();
    m_reader.Join(kJoinTimeoutMs);
}

Ccomm::RecvFunc Ccomm::SetCallback(RecvFunc func, void* context)
{
    platform::Lock lk(m_lock);
    RecvFunc previous = m_callback;
    m_callback = func;
    m_callbackContext = context;
    return previous;
}

int Ccomm::GetThreadStatus() const
{
    platform::Lock lk(m_lock);
    return m_threadStatus;
}

void Ccomm::SetThreadStatus(int status)
{
    platform::Lock lk(m_lock);
    m_threadStatus = status;
}

uint32_t Ccomm::ReaderProc()
{
    SetThreadStatus(1);
    unsigned char data[kReadPiece];
    for (;;) {
        {
            platform::Lock lk(m_lock);
            if (!m_runFlag)
                break;
        }
        const int64_t n = m_port.Read(data, sizeof data, kReadWaitMs);
        if (n == 0)
            continue;
        const unsigned long mask = n > 0 ? EV_RXCHAR : EV_ERR;
        platform::MessageTarget* target;
        uint32_t msg;
        RecvFunc callback;
        void* context;
        {
            // Copied under the lock but used after it is released, so the callback may itself call
            // SetCallback or GetThreadStatus.
            platform::Lock lk(m_lock);
            target = m_noticeTarget;
            msg = m_noticeMsg;
            callback = m_callback;
            context = m_callbackContext;
        }
        if (target && msg)
            target->Post(msg, mask, n > 0 ? intptr_t(data[0]) : 0);
        // The count handed on is what was really read, never what was asked for.
        if (callback)
            callback(mask, data, n > 0 ? (unsigned long)n : 0, context);
        if (n < 0)
            break; // the device is gone (unplugged, or the other end closed)
    }
    SetThreadStatus(0);
    return 0;
}
