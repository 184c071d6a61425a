#pragma once
// CExcelTransfer: the thread that streams the values of a running recording
// into a spreadsheet workbook over DDE, one row per sample. The acquisition
// window sets a transfer up, starts a cycle, pushes one record of 300 text
// fields per sample into a ring and asks for a flush at the end; everything
// that talks to the spreadsheet runs on the transfer's own thread. The window
// only requests: its calls never wait on the spreadsheet, and a record that
// finds the ring full is dropped and counted.
//
// A cycle starts the spreadsheet program, saves a new workbook
// <data folder>/DDE/<yyyymmdd>/DDE<hhmmss>.xls, writes a header and then the
// rows, from row 7 of the first sheet and row 5 of each further sheet, up to
// 255 sheets of 65,536 rows. The workbook is saved each time the recorded
// time passes another minute and when the transfer ends.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

class CMeasureDoc;
namespace platform { class DdeClient; }

// One channel of a transfer: its input kind code (0: not transferred; a
// signed byte, as the second connection mode has kinds -1 and -2) and its
// name (at most 15 characters are written).
struct TransferChannel {
    int8_t kind = 0;
    std::string name;
};

// What a transfer takes from the acquisition window when it is set up.
struct TransferSetup {
    static constexpr int kChannels = 300;
    std::string dataFolder;
    std::array<TransferChannel, kChannels> channels{};
    int32_t deviceCode = 0; // the current device's code: names the workbook's title
    int connectMode = 0;    // the program's connection mode: the table of kind names
    int maxChannels = 32;   // the program's channel limit
};

// The set-up of an acquisition window's transfer: the recording folder, and
// every channel of its first device that is on, with its input type as its
// kind and its comment as its name.
TransferSetup TransferSetupOf(const CMeasureDoc& doc);

// The pauses and the clock of a transfer (tests shorten and fix them).
struct TransferTiming {
    uint32_t startWaitMs = 1000;  // after the spreadsheet program is started
    uint32_t retryPauseMs = 200;  // between attempts
    uint32_t idleWaitMs = 50;     // the longest the thread sleeps while nothing happens
    uint32_t quitWaitMs = 60000;  // the longest Quit waits for the thread
    int rowsPerSheet = 65536;     // the spreadsheet's rows
    std::function<std::tm()> now; // local time; the system's when empty
};

class CExcelTransfer {
public:
    static constexpr int kFieldCount = 300;
    static constexpr int kFieldSize = 20;
    static constexpr int kRecordSize = kFieldCount * kFieldSize;
    static constexpr int kRingSlots = 1024;
    static constexpr int kMaxSheets = 255;
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    // Thread messages.
    static constexpr uint32_t kMsgCycle = 0x048C;
    static constexpr uint32_t kMsgSetup = 0x048D;
    // States.
    enum State : int { kInit = 0, kHead = 1, kTransfer = 2, kFlush = 3, kStop = 4, kDisconnected = 5 };

    explicit CExcelTransfer(std::unique_ptr<platform::DdeClient> dde, TransferTiming timing = {});
    ~CExcelTransfer();
    CExcelTransfer(const CExcelTransfer&) = delete;
    CExcelTransfer& operator=(const CExcelTransfer&) = delete;

    // Starts the thread (below-normal priority); false when it cannot.
    bool Begin();

    // ---- requests of the acquisition window (any thread) ----
    bool PostSetup(const TransferSetup& setup, uint32_t intervalUs);
    bool PostStart();
    // 0 queued; 1 dropped and counted (the ring is full); -1 not taken (not
    // transferring).
    int PushRecord(const char* record);
    // While transferring: the rest of the ring is written and the transfer
    // ends. Returns at once.
    int RequestFlush();
    void SetReloadSettings(int reload);
    // Flushes when transferring and ends the thread; waits at most the
    // timing's quitWaitMs for it.
    void Quit();

    bool IsTransferring() const { return GetState() == kTransfer; }
    bool IsDisconnected() const { return GetState() == kDisconnected; }
    int GetState() const;
    int64_t GetDroppedCount() const;
    int64_t GetRecordsSent() const;
    // The failure that ended the cycle last started ("" when none).
    std::string GetLastFailure() const;
    // A channel's kind name in a connection mode ("None" when unknown).
    static std::string GetChannelKindName(int connectMode, int kind);

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};
