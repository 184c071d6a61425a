#include "TW8400/DriverTW2200.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "TW8400/TransportAnswer.h"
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
    // The line's owner is looked at under the lock a data read is put
    // under: no exchange slips in between a data read and its answer.
    platform::Lock lk(m_exchangeLock);
    if (IsCancelled() || m_lineOwned)
        return TRANSPORT_TIMEOUT;
    if (AnswersMayComeLate())
        return NoteTransport(AskText(command, answer, answerSize));
    return NoteTransport(TransferText(command, answer, answerSize));
}

int CDriverTW2200::DoTransferBinary(const char* command, char* answer, int answerSize, int wantedLength)
{
    m_lastAnswerMadeUp = false;
    NoteAnswerLength(-1, false);
    platform::Lock lk(m_exchangeLock);
    if (IsCancelled() || m_lineOwned)
        return TRANSPORT_TIMEOUT;
    if (AnswersMayComeLate())
        return NoteTransport(AskBinary(command, answer, answerSize, wantedLength));
    return NoteTransport(TransferBinary(command, answer, answerSize, wantedLength));
}

bool CDriverTW2200::TakeLineWhenFree(std::unique_lock<platform::CriticalSection>& lock, uint32_t waitMs)
{
    // The reception reads its answer under this lock: the lock is let go
    // between the looks, never held while the line is owned.
    const int64_t until = platform::MonotonicMs() + waitMs;
    for (;;) {
        lock.lock();
        if (IsCancelled()) {
            lock.unlock();
            return false;
        }
        if (!m_lineOwned)
            return true;
        lock.unlock();
        if (platform::MonotonicMs() >= until)
            return false;
        platform::SleepMs(5);
    }
}

int CDriverTW2200::SendQuestion(const char*, bool) { return TRANSPORT_READ; }

int CDriverTW2200::ReadRaw(char*, int, uint32_t) { return -1; }

int CDriverTW2200::PutDataRead(int32_t unit)
{
    std::string command;
    if (!BuildCommandLine({"RRB", std::to_string(unit)}, command))
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (m_noHardware || IsCancelled())
        return TRANSPORT_READ;
    {
        std::lock_guard<std::mutex> lock(m_mnemonicLock);
        m_lastMnemonic = "RRB";
    }
    // Questions of an exchange that answers late are none of the reception's.
    m_unanswered.clear();
    m_lateAnswers.clear();
    if (AnswersMayComeLate()) {
        // Its answer is the reception's from the moment it is put: the line
        // is owned under the same lock, before any other caller gets it.
        const int rc = SendQuestion(command.c_str(), false);
        if (rc == TRANSPORT_OK)
            m_lineOwned = true;
        return NoteTransport(rc);
    }
    // One exchange: the answer is there for the next read.
    std::vector<char> answer(size_t(kAnswerSize) + 1, '\0');
    const int wanted = GetRrbAnswerLength();
    NoteAnswerLength(-1, false);
    const int rc = TransferBinary(command.c_str(), answer.data(), kAnswerSize, wanted);
    if (rc == TRANSPORT_OK) {
        const int length = m_lastAnswerLength.load();
        m_wholeAnswer.assign(answer.data(), size_t(length > 0 && length <= kAnswerSize ? length : wanted));
    } else {
        WriteCommLog("RRB NG1<<<%d\n", rc);
    }
    return rc == TRANSPORT_TIMEOUT ? TRANSPORT_OK : NoteTransport(rc);
}

int CDriverTW2200::ReadLine(char* buffer, int size, uint32_t waitMs)
{
    if (!buffer || size <= 0)
        return -1;
    if (AnswersMayComeLate()) {
        platform::Lock lk(m_exchangeLock);
        if (IsCancelled())
            return 0;
        return ReadRaw(buffer, size, waitMs);
    }
    {
        platform::Lock lk(m_exchangeLock);
        if (!m_wholeAnswer.empty()) {
            const size_t n = std::min(m_wholeAnswer.size(), size_t(size));
            std::memcpy(buffer, m_wholeAnswer.data(), n);
            m_wholeAnswer.erase(0, n);
            return int(n);
        }
    }
    // Nothing more comes on this transport until the next exchange.
    const int64_t until = platform::MonotonicMs() + waitMs;
    while (!IsCancelled() && platform::MonotonicMs() < until)
        platform::SleepMs(uint32_t(std::min<int64_t>(20, until - platform::MonotonicMs())));
    return 0;
}

int CDriverTW2200::CollectBinary(const char*, char*, int, int, uint32_t, bool) { return TRANSPORT_READ; }

int CDriverTW2200::CollectText(char*, int, uint32_t) { return TRANSPORT_READ; }

void CDriverTW2200::ForgetQuestions()
{
    platform::Lock lk(m_exchangeLock);
    m_unanswered.clear();
}

void CDriverTW2200::ForgetLateAnswers()
{
    platform::Lock lk(m_exchangeLock);
    m_unanswered.clear();
    m_lateAnswers.clear();
}

void CDriverTW2200::ForgetKeptDataAnswers()
{
    platform::Lock lk(m_exchangeLock);
    m_lateAnswers.clear();
}

size_t CDriverTW2200::GetUnansweredCount() const
{
    platform::Lock lk(m_exchangeLock);
    return m_unanswered.size();
}

size_t CDriverTW2200::GetLateAnswerCount() const
{
    platform::Lock lk(m_exchangeLock);
    return m_lateAnswers.size();
}

int CDriverTW2200::AskBinary(const char* command, char* answer, int answerSize, int wantedLength)
{
    if (!command || !answer || answerSize <= 0 || wantedLength <= 0 || wantedLength > answerSize)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (TakeLateAnswer(command, answer, answerSize))
        return TRANSPORT_OK;
    if (!m_unanswered.empty() && (!m_unanswered.front().binary || m_unanswered.front().command != command)) {
        // Another question waits for its answer: this one is put only once
        // what is still coming for that one had its time.
        if (!SettleQuestions(UINT32_MAX))
            return TRANSPORT_TIMEOUT;
    }
    const bool again = !m_unanswered.empty();
    if (again) {
        // The same question was put before and its answer may still come:
        // it answers this one, and nothing more is put until it had its
        // time (the time an answer has from when its question was put, not
        // from when a transport made up "no data" for it).
        const int rc =
            CollectBinary(command, answer, answerSize, wantedLength, StillComingMs(m_unanswered.back()), false);
        if (rc == TRANSPORT_OK) {
            TakeAnswer();
            return rc;
        }
        if (rc != TRANSPORT_TIMEOUT) {
            ForgetQuestions();
            return rc;
        }
        if (IsCancelled())
            return rc;
        WriteCommLog("%.*s: no answer yet to the one asked before: asked again\n", int(std::strcspn(command, "\r")),
                     command);
        if (m_unanswered.size() >= kMaxUnanswered)
            m_unanswered.pop_front();
    }
    // What an earlier exchange left is dropped, unless it may be the
    // answer to a question of this command still waiting.
    int rc = SendQuestion(command, !again);
    if (rc != TRANSPORT_OK) {
        ForgetQuestions();
        return rc;
    }
    m_unanswered.push_back({command, true, wantedLength, AnswerDueBy(true)});
    rc = CollectBinary(command, answer, answerSize, wantedLength, UINT32_MAX, true);
    if (rc == TRANSPORT_OK) {
        // A made-up answer answers no question.
        if (!m_lastAnswerMadeUp)
            TakeAnswer();
    } else if (rc != TRANSPORT_TIMEOUT) {
        ForgetQuestions();
    }
    return rc;
}

int CDriverTW2200::AskText(const char* command, char* answer, int answerSize)
{
    if (!command || !answer || answerSize <= 0)
        return TRANSPORT_READ;
    platform::Lock lk(m_exchangeLock);
    if (!SettleQuestions(UINT32_MAX))
        return TRANSPORT_TIMEOUT;
    int rc = SendQuestion(command, true);
    if (rc != TRANSPORT_OK) {
        ForgetQuestions();
        return rc;
    }
    m_unanswered.push_back({command, false, 0, AnswerDueBy(false)});
    rc = CollectText(answer, answerSize, UINT32_MAX);
    if (rc == TRANSPORT_OK)
        m_unanswered.pop_front();
    else if (rc != TRANSPORT_TIMEOUT)
        ForgetQuestions();
    return rc;
}

int64_t CDriverTW2200::AnswerDueBy(bool binary) const
{
    return platform::MonotonicMs() + int64_t(AnswerWaitMs(binary)) + kLateAnswerWaitMs;
}

uint32_t CDriverTW2200::StillComingMs(const Question& q) const
{
    // Past its time what is there already is still read.
    return uint32_t(std::clamp<int64_t>(q.answerBy - platform::MonotonicMs(), 1, INT32_MAX));
}

uint32_t CDriverTW2200::AnswerWaitMs(bool) const
{
    return std::min<uint32_t>(GetAnswerWaitLimit(), 10000);
}

bool CDriverTW2200::SettleQuestions(uint32_t capMs)
{
    std::vector<char> buffer(kAnswerSize);
    while (!m_unanswered.empty() && !IsCancelled()) {
        const Question q = m_unanswered.front();
        const uint32_t waitMs = std::min(StillComingMs(q), capMs);
        const int rc = q.binary ? CollectBinary(q.command.c_str(), buffer.data(), kAnswerSize, q.wantedLength,
                                                waitMs, false)
                                : CollectText(buffer.data(), kAnswerSize, waitMs);
        if (rc != TRANSPORT_OK)
            break;
        m_unanswered.pop_front();
        const int length = m_lastAnswerLength.load();
        WriteCommLog("%.*s: its answer came late\n", int(std::strcspn(q.command.c_str(), "\r")), q.command.c_str());
        // A data answer is the scan its unit handed out: kept for the next
        // read of that unit. Other late answers are of no use any more.
        if (q.binary && tw8400::IsRrbCommand(q.command.c_str()) && length > 0) {
            if (m_lateAnswers.size() >= kMaxLateAnswers)
                m_lateAnswers.pop_front();
            m_lateAnswers.push_back({q.command, std::string(buffer.data(), size_t(length)),
                                     m_lastAnswerLonger && m_unanswered.empty()});
        }
    }
    // A question unanswered by now counts as one the instrument never heard
    // (a silent instrument drops what it is sent). One whose wait a cancel
    // cut short may still be answered: nothing else is put meanwhile.
    NoteAnswerLength(-1, false);
    if (IsCancelled())
        return m_unanswered.empty();
    m_unanswered.clear();
    return true;
}

void CDriverTW2200::TakeAnswer()
{
    m_unanswered.pop_front();
    if (m_unanswered.empty())
        return;
    // The same question was put more than once: the answers to the others
    // follow this one at once from an instrument that answers in order
    // (kept for the next reads), or never come (questions it never heard).
    // Either way none is left waiting. Their bytes following at once make
    // this answer no longer than its form.
    const int length = m_lastAnswerLength;
    SettleQuestions(kFollowingAnswerWaitMs);
    NoteAnswerLength(length, false);
}

bool CDriverTW2200::TakeLateAnswer(const char* command, char* answer, int answerSize)
{
    for (auto it = m_lateAnswers.begin(); it != m_lateAnswers.end(); ++it) {
        if (it->command != command)
            continue;
        const size_t n = std::min(it->bytes.size(), size_t(answerSize));
        std::memcpy(answer, it->bytes.data(), n);
        std::memset(answer + n, 0, size_t(answerSize) - n);
        NoteAnswerLength(int(n), it->longer);
        m_lateAnswers.erase(it);
        return true;
    }
    return false;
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
