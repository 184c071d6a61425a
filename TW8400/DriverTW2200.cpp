#include "TW8400/DriverTW2200.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"

namespace {

struct LocalStamp {
    std::tm tm{};
    int ms = 0;
};

LocalStamp Now()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    LocalStamp s;
    platform::ToLocalTime(ms / 1000, s.tm);
    s.ms = int(ms % 1000);
    return s;
}

std::string Format(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    return out;
}

std::string Stamp(const LocalStamp& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d: ", s.tm.tm_year + 1900, s.tm.tm_mon + 1,
                  s.tm.tm_mday, s.tm.tm_hour, s.tm.tm_min, s.tm.tm_sec, s.ms);
    return text;
}

} // namespace

CDriverTW2200::CDriverTW2200(int32_t series)
    : m_series(series)
{
    const int32_t level = platform::ProfileGetInt("DEBUG", "COMMUNICATION_LOG", 0, GetIniFileName());
    m_commLog = level != 0 ? 1 : 0;
    if (level == 1) {
        const LocalStamp s = Now();
        char name[64];
        std::snprintf(name, sizeof name, "DevDriverTW8400-%02d%02d%02d-%03d.log", s.tm.tm_hour, s.tm.tm_min,
                      s.tm.tm_sec, s.ms);
        m_commLogFile = name;
        // A log that cannot be written is skipped: it must never stop the driver.
        platform::WriteFileAtomic(m_commLogFile, Stamp(s) + "*** Create Log File ***\n");
    }
    ReadRrbAnswerType();
    InitSettingCache();
}

CDriverTW2200::~CDriverTW2200() = default;

bool CDriverTW2200::IsCancelled() const
{
    if (m_cancelled || (m_stopOnFailure && m_failed))
        return true;
    const int64_t deadline = m_deadlineMs.load();
    return deadline != 0 && platform::MonotonicMs() >= deadline;
}

bool CDriverTW2200::Reconnect()
{
    platform::Lock lk(m_exchangeLock);
    Close();
    return !IsCancelled() && Open();
}

void CDriverTW2200::SetStopOnTransportFailure(bool on)
{
    m_stopOnFailure = on;
    if (!on)
        m_failed = false;
}

int CDriverTW2200::NoteTransport(int code)
{
    if (code != TRANSPORT_OK && m_stopOnFailure)
        m_failed = true;
    return code;
}

int CDriverTW2200::DoTransferText(const char* command, char* answer, int answerSize)
{
    if (IsCancelled())
        return TRANSPORT_TIMEOUT;
    return NoteTransport(TransferText(command, answer, answerSize));
}

int CDriverTW2200::DoTransferBinary(const char* command, char* answer, int answerSize, int wantedLength)
{
    m_lastAnswerMadeUp = false;
    NoteAnswerLength(-1, false);
    if (IsCancelled())
        return TRANSPORT_TIMEOUT;
    return NoteTransport(TransferBinary(command, answer, answerSize, wantedLength));
}

int CDriverTW2200::DoSendOnly(const char* command)
{
    if (IsCancelled())
        return TRANSPORT_READ;
    return NoteTransport(SendOnly(command));
}

bool CDriverTW2200::IsAvailable() { return true; }

void CDriverTW2200::WriteCommLog(const char* format, ...)
{
    if (!m_commLog || m_commLogFile.empty() || !format)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    std::lock_guard lk(m_logMutex);
    platform::AppendToFile(m_commLogFile, Stamp(Now()) + text);
}

int CDriverTW2200::CopyTextAnswer(const char* work, int length, char* answer, int answerSize)
{
    if (!answer || answerSize <= 0 || length < 0 || length >= answerSize)
        return TRANSPORT_READ;
    std::memcpy(answer, work, size_t(length));
    std::memset(answer + length, 0, size_t(answerSize - length));
    return TRANSPORT_OK;
}
