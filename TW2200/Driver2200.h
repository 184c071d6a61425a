#pragma once
// CDriver2200: the TW2200 family's command forms over any of the shared
// transports (serial, LAN, USB, the one of an analysed recording). The
// commands this family sends in a form of its own replace the shared
// methods; every other command goes out as the shared driver sends it, and
// the family's model keeps the commands it lacks off the wire.

#include <utility>

#include "TW8400/DriverTW2200.h"

// The family's own command, which its device reaches through any of its drivers.
class CCommands2200 {
public:
    virtual ~CCommands2200() = default;
    // SAO: the alarm outputs. Each set of four flags weighs 1, 2, 4 and 8;
    // the mask sent is the sum of both sets' weights (added, not or-ed).
    virtual int SetAlarmOutput(const int32_t first[4], const int32_t second[4]) = 0;
};

template <class Transport>
class CDriver2200 final : public Transport, public CCommands2200 {
public:
    template <class... Args>
    explicit CDriver2200(Args&&... args) : Transport(std::forward<Args>(args)...)
    {
        this->SetModel(CInstrumentModel::TW2200());
    }

    int SetAllScaling(int32_t channel, const TW2DRV_INF_SCALING& s) override;            // SCC
    int GetScaling(int32_t channel, TW2DRV_INF_SCALING& out) override;                   // ICC
    // EMD, whatever the flag: ending the measuring mode is always sent.
    int StopMeasureMode(int32_t alreadyStopped) override;
    // EME with the flag (1 for live values and monitoring).
    int StartMeasureMode(int32_t flag) override;
    int InquireLoggingStatus(int32_t out[3]) override;                                    // ILS 0
    int GetBurnOut(int32_t& out) override;                                                // IBS 0
    int GetScanInterval(int32_t& kind, double& seconds) override;                         // ISI 0
    // The one storage of the instrument (1), whatever the caller names.
    int GetFileCount(int32_t storage, int32_t& count, int64_t& totalSize) override;       // IFC
    int DeleteFile(int32_t storage, const std::string& fileName) override;                // EDE
    int ReadFileBlock(int32_t storage, const std::string& baseName, int32_t block,
                      uint8_t out[CDriverTW2200::kFileBlockBytes]) override;              // RMF
    // The family has no unit flags: success, nothing sent, out untouched.
    int GetUnitFlag(int32_t unit, int32_t& out) override;
    // Six fields: year (two digits), month, day, hour, minute, second.
    int SetDateTime(const DATE_TIME& t) override;                                         // SDT
    int GetDateTime(DATE_TIME& out, int32_t* seventh = nullptr) override;                 // IDT 0
    // EBA of unit 0 with a flag for each of its ten channels (0: all of them).
    int InitialBalance(int32_t unit, int32_t channelInUnit) override;
    int InitialBalanceAll() override;
    int SetAlarmCond(int32_t channel, const TW2DRV_INF_ALARM& a) override;                // SAC
    // SSA and SEA: 1 and the four flags as given.
    int SetStartTriggerFlags(int32_t channel, const int32_t flags[4]) override;
    int SetEndTriggerFlags(int32_t channel, const int32_t flags[4]) override;
    int SetStartTriggerCond(const TW2DRV_INF_TRIGGER_COND& c) override;                   // SSG
    // SST and SET: the six calendar fields; six zeros for a time without a date.
    int SetStartTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t) override;
    int SetEndTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t) override;
    // SII: five pairs of a period in seconds and its record count, after
    // the family's interval check against the scan interval (tenths).
    int SetRecordInterval(TW2DRV_INF_RECORD_INTERVAL& rec, int32_t scanInterval,
                          bool* corrected = nullptr) override;
    int SetAlarmOutput(const int32_t first[4], const int32_t second[4]) override;         // SAO

private:
    int SendTriggerTime(const char* mnemonic, const TW2DRV_INF_TRIGGER_TIME& t);
    int SendFlags(const char* mnemonic, const int32_t flags[4]);
};

// The family's own command through a driver of the family; 0 for another driver.
int SetAlarmOutput2200(CDriverTW2200* driver, const int32_t first[4], const int32_t second[4]);
