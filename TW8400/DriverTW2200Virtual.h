#pragma once
// The command driver without an instrument (analyse mode): the device sets the
// no-hardware flag, so the command methods never reach this transport.

#include "TW8400/DriverTW2200.h"

class CDriverTW2200Virtual : public CDriverTW2200 {
public:
    explicit CDriverTW2200Virtual(int32_t series);
    ~CDriverTW2200Virtual() override;

    bool Open() override;
    bool Close() override;
    bool IsAvailable() override;
    // 0, answer untouched.
    int TransferBinary(const char* command, char* answer, int answerSize, int wantedLength) override;
    // 12: nothing can be sent.
    int SendOnly(const char* command) override;
    // 0, answer untouched.
    int TransferText(const char* command, char* answer, int answerSize) override;
};
