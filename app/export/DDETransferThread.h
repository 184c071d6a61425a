#pragma once
// CDDETransferThread: the thread that streams the values of a running
// recording to a spreadsheet. The acquisition frame starts one with Begin,
// feeds it one record of 300 text fields per sample and tells it to flush
// and quit; everything else happens on the thread (CExcelTransfer). On this
// system no spreadsheet can be reached over DDE: a transfer cycle ends
// disconnected and LastFailure says why.

#include <cstdint>
#include <memory>
#include <string>

class CDDETransferThread {
public:
    static constexpr int kFieldCount = 300;
    static constexpr int kFieldSize = 20;
    static constexpr int kRecordSize = kFieldCount * kFieldSize; // 6,000 bytes

    virtual ~CDDETransferThread() = default;

    // In its transfer state (2); in its disconnected state (5).
    virtual bool IsTransferring() const = 0;
    virtual bool IsDisconnected() const = 0;
    // Copies a record of kRecordSize bytes into the thread's ring: 0 stored,
    // or dropped and counted when the ring is full (the caller never waits);
    // -1 when the transfer is not in its transfer state.
    virtual int PushRecord(const char* record) = 0;
    // While transferring: write out what is queued and end the transfer.
    virtual int RequestFlush() = 0;
    // The next start re-reads the spreadsheet's location.
    virtual void SetReloadSettings(int reload) = 0;
    // The set-up of a transfer for document (file, interval in us, channel
    // table), then the start of a transfer cycle; false when the thread did
    // not take the message.
    virtual bool PostSetup(const void* document, uint32_t intervalUs) = 0;
    virtual bool PostStart() = 0;
    // Flushes when transferring, then ends the thread.
    virtual void Quit() = 0;
    // Why the last transfer cycle ended disconnected ("" when it did not).
    virtual std::string LastFailure() const { return {}; }

    // Starts the transfer thread at below-normal priority, talking to the
    // spreadsheet through the system's DDE client; null when no thread could
    // be made.
    static std::unique_ptr<CDDETransferThread> Begin();
};
