#pragma once
// CDDETransferThread: the thread that streams the values of a running
// recording to a spreadsheet. The acquisition frame starts one with Begin,
// feeds it one record of 300 text fields per sample and tells it to flush
// and quit; everything else happens on the thread. On this system there is
// no spreadsheet to talk to: the transfer Begin makes reports itself
// disconnected, so a start that needs it is refused with the reason.

#include <cstdint>
#include <memory>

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
    // -1 when the ring stayed full and the transfer left its transfer state.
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

    // Starts the transfer thread at below-normal priority; null when no
    // thread could be made.
    static std::unique_ptr<CDDETransferThread> Begin();
};
