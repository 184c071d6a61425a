#pragma once
// The command driver over TCP.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "TW8400/DriverTW2200.h"
#include "platform/core/Socket.h"

class CDriverTW2200LAN : public CDriverTW2200 {
public:
    static constexpr int kWorkBufferSize = 40960;
    static constexpr size_t kMaxHostLength = 31;
    static constexpr uint32_t kAnswerWaitMs = 10000; // for each piece of an answer
    static constexpr uint32_t kConnectTimeoutMs = 5000;
    // A connection made again after a failure: one short try (its caller tries again).
    static constexpr uint32_t kReconnectTimeoutMs = 500;
    static constexpr int kBinaryPiece = 100;
    static constexpr uint32_t kCancelSliceMs = 50;
    // Once a data read's answer has begun, its rest follows at once: after
    // this long without it the answer ended short.
    static constexpr uint32_t kAnswerRestWaitMs = 500;

    CDriverTW2200LAN(int32_t series, const char* host, unsigned short port);
    ~CDriverTW2200LAN() override;

    bool Open() override;
    bool Close() override;
    bool Reconnect() override;
    int TransferBinary(const char* command, char* answer, int answerSize, int wantedLength) override;
    int SendOnly(const char* command) override;
    int TransferText(const char* command, char* answer, int answerSize) override;

protected:
    bool AnswersMayComeLate() const override { return true; }
    uint32_t AnswerWaitMs(bool) const override { return std::min(kAnswerWaitMs, GetAnswerWaitLimit()); }
    int SendQuestion(const char* command, bool dropStale) override;
    int CollectBinary(const char* command, char* answer, int answerSize, int wantedLength, uint32_t waitMs,
                      bool mayMakeUp) override;
    int CollectText(char* answer, int answerSize, uint32_t waitMs) override;
    int ReadRaw(char* buffer, int size, uint32_t waitMs) override;
    uint32_t ReceptionAnswerWaitMs() const override { return std::min<uint32_t>(3000, GetAnswerWaitLimit()); }
    uint32_t ReceptionRestWaitMs() const override { return kAnswerRestWaitMs; }

public:

    const std::string& GetHost() const { return m_host; }
    unsigned short GetPort() const { return m_port; }

private:
    bool SendCommand(const char* command);
    // Waits up to kAnswerWaitMs (at most limitMs, or the answer wait limit
    // without one) for the socket to become readable, in short slices so
    // that a cancel ends the wait: 1 readable, 0 time-out or cancelled, -1
    // error.
    int WaitForAnswer(uint32_t limitMs = UINT32_MAX);
    // Drops bytes left over from an earlier exchange.
    void DropStaleInput();

    platform::TcpSocket m_socket;
    unsigned short m_port = 0;
    std::string m_host;
    bool m_hostTooLong = false;
    std::vector<char> m_work;
};
