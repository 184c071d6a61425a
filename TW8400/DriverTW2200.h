#pragma once
// The instrument's command driver. This part holds what every transport
// shares: the operations a transport supplies, the lock that keeps one
// command/answer exchange whole, the no-hardware flag and the communication
// log. The transports derive from it.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/core/Lock.h"

class CDriverTW2200 {
public:
    // Transport results.
    enum : int {
        TRANSPORT_OK = 0,
        TRANSPORT_TIMEOUT = 9,     // no answer in time, or (USB) the command could not be sent
        TRANSPORT_SOCKET = 10,     // socket read error
        TRANSPORT_READ = 12,       // read or write error
    };
    static constexpr int kChannelsPerUnit = 10;

    explicit CDriverTW2200(int32_t series);
    virtual ~CDriverTW2200();
    CDriverTW2200(const CDriverTW2200&) = delete;
    CDriverTW2200& operator=(const CDriverTW2200&) = delete;

    // True when the connection is up.
    virtual bool Open() = 0;
    // True when it was closed.
    virtual bool Close() = 0;
    virtual bool IsAvailable();
    // Sends a command and collects a binary answer of wantedLength bytes into
    // answer (answerSize bytes, zero-filled beyond the answer): 0 or a
    // TRANSPORT_ code; on a failure answer is left untouched.
    virtual int TransferBinary(const char* command, char* answer, int answerSize, int wantedLength) = 0;
    // Sends a command that has no answer: 0 when written, else 12.
    virtual int SendOnly(const char* command) = 0;
    // Sends a command and collects its CR-ended text answer, zero-terminated:
    // 0 or a TRANSPORT_ code; on a failure answer is left untouched.
    virtual int TransferText(const char* command, char* answer, int answerSize) = 0;

    // While set, command methods answer success at once without sending.
    int32_t GetNoHardware() const { return m_noHardware; }
    void SetNoHardware(int32_t on) { m_noHardware = on; }
    int32_t GetSeries() const { return m_series; }
    int32_t GetChannelsPerUnit() const { return m_channelsPerUnit; }

    // The worker thread and the user-interface thread both use the driver:
    // each exchange holds this lock for its whole command and answer. A
    // command method that needs several exchanges in a row may hold it too
    // (the lock is re-entrant).
    platform::CriticalSection& ExchangeLock() { return m_exchangeLock; }

    // The reason of the last failed Open (empty when none).
    const std::string& GetTransportError() const { return m_transportError; }

    // Communication log (INI DEBUG/COMMUNICATION_LOG).
    int32_t IsCommLogOn() const { return m_commLog; }
    const std::string& GetCommLogFileName() const { return m_commLogFile; }
    // One time-stamped line; does nothing while the log is off or has no file.
    void WriteCommLog(const char* format, ...) __attribute__((format(printf, 2, 3)));

protected:
    void SetTransportError(std::string text) { m_transportError = std::move(text); }

    // Zero-fills the transport's work buffer beyond the answer and hands the
    // caller as much of it as its buffer holds; the answer must fit with its
    // terminating zero, else TRANSPORT_READ (nothing is cut silently).
    static int CopyTextAnswer(const char* work, int length, char* answer, int answerSize);

    int32_t m_noHardware = 0;
    int32_t m_series = 0;
    int32_t m_channelsPerUnit = kChannelsPerUnit;
    int32_t m_commLog = 0;
    std::string m_commLogFile;
    platform::CriticalSection m_exchangeLock;

private:
    std::mutex m_logMutex;
    std::string m_transportError;
};
