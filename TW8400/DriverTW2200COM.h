#pragma once
// The command driver over a serial port.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "TW8400/DriverTW2200.h"
#include "platform/core/Serial.h"

class CDriverTW2200COM : public CDriverTW2200 {
public:
    static constexpr int kWorkBufferSize = 40960;
    static constexpr int kTextIdleRounds = 200;  // of 10 ms, over the whole answer
    static constexpr uint32_t kTextIdleMs = 10;
    static constexpr int kBinaryIdleRounds = 400; // of 1 ms
    static constexpr uint32_t kBinaryIdleMs = 1;
    // Synthetic "no data" answers in a row before a silent instrument counts as gone.
    static constexpr int kMaxSyntheticAnswers = 5;

    CDriverTW2200COM(int32_t series, int comPort, uint32_t baud);
    ~CDriverTW2200COM() override;

    bool Open() override;
    bool Close() override;
    int TransferBinary(const char* command, char* answer, int answerSize, int wantedLength) override;
    int SendOnly(const char* command) override;
    int TransferText(const char* command, char* answer, int answerSize) override;

protected:
    bool AnswersMayComeLate() const override { return true; }
    // The reception's wait where it gives one: a made-up "no data" answers
    // no question, and the instrument's answer may come for that long.
    uint32_t AnswerWaitMs(bool binary) const override
    {
        if (GetAnswerWaitLimit() != UINT32_MAX)
            return GetAnswerWaitLimit();
        return binary ? uint32_t(kBinaryIdleRounds) * kBinaryIdleMs : uint32_t(kTextIdleRounds) * kTextIdleMs;
    }
    int SendQuestion(const char* command, bool dropStale) override;
    int CollectBinary(const char* command, char* answer, int answerSize, int wantedLength, uint32_t waitMs,
                      bool mayMakeUp) override;
    int CollectText(char* answer, int answerSize, uint32_t waitMs) override;
    int ReadRaw(char* buffer, int size, uint32_t waitMs) override;

public:
    // A silent line is told after the made-up answers' time; an answer's
    // rest follows within the binary idle time.
    uint32_t ReceptionAnswerWaitMs() const override
    {
        return std::min<uint32_t>(GetAnswerWaitLimit(), uint32_t(kBinaryIdleRounds) * kBinaryIdleMs * (kMaxSyntheticAnswers + 1));
    }
    uint32_t ReceptionRestWaitMs() const override { return uint32_t(kBinaryIdleRounds) * kBinaryIdleMs; }
    // Four byte times of 10 bits at the line's rate, and never under 2 ms
    // (the PC's own scheduling).
    uint32_t ReceptionPieceGapUs() const override
    {
        return std::max<uint32_t>(2000, uint32_t(40000000ull / std::max<uint32_t>(m_baud, 1)));
    }
    // Ten bits a byte at the line's rate.
    uint32_t ReceptionByteUs() const override { return m_baud > 0 ? uint32_t(10000000ull / m_baud) : 0; }
    int GetComPort() const { return m_comPort; }
    uint32_t GetBaudRate() const { return m_baud; }
    int GetSyntheticCount() const { return m_syntheticCount; }

private:
    bool WriteCommand(const char* command);

    platform::SerialPort m_port;
    int m_comPort = 0;
    uint32_t m_baud = 0;
    int m_syntheticCount = 0;
    std::vector<char> m_work;
};
