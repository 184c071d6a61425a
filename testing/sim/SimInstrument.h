#pragma once
// The simulated instrument: answers one command line at a time as the
// instrument would, whatever carries the bytes (TCP, pseudo-terminal, the USB
// stand-in). Every setting it is sent is kept and read back by its inquiry;
// the sample read delivers the scans of configurable signals from a simulated
// clock; storages hold files for the file commands; faults spoil answers on
// demand. Thread-safe: the fronts and the test may call it from any thread.
//
//     kxsim::SimInstrument sim;                      // TW8400; SimDialect::Tw2200() for the other family
//     sim.SetSignal(1, kxsim::SimSignal::Ramp(0, 10));
//     kxsim::SimTcpServer lan(sim);  lan.Start();    // connect to 127.0.0.1:lan.Port()
//     kxsim::SimSerial line(sim);    line.Start();   // open line.SlavePath() as the serial port
//     kxsim::SimUsb usb(sim);        usb.Attach(path of the USB stand-in);
//     sim.Clock().AdvanceMs(1000);                   // one more scan at the default 1 s interval
//     sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SCA"});
//
// Answers: "*00" for success, "*00 " and the fields joined by "," for an
// inquiry ("*" and the fields for the eight-field inquiry), "e01".."e06" for
// errors, each ended by CR; the sample read and the file block read are
// binary. Errors it raises itself: e01 unknown command, e02 wrong parameter
// count or a parameter that is not a number where one is due, e03 a parameter
// out of range or naming a unit, storage, file or block that is not there,
// e05 ending automatic recording on a storage that is not there.
//
// Scans: scan k is taken at k scan intervals (the "SSI" setting, 1 s at
// first) after scanning started (creation, start of measuring mode while not
// measuring, or a scan interval other than the one in use); each unit hands
// out every scan once, oldest first, with the time since scanning started as
// the answer's 32-bit counter (hundredths of a second on a TW8400, tenths on
// a TW2200, from the counter origin), keeps at most the newest backlog scans,
// and answers "no valid data" when it has none new. A start of measuring
// mode while measuring changes nothing: what the units hold stays there.

#include "testing/sim/SimClock.h"
#include "testing/sim/SimDialect.h"
#include "testing/sim/SimFault.h"
#include "testing/sim/SimMemory.h"
#include "testing/sim/SimSignal.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kxsim {

// The bytes answered to one command (possibly binary, possibly none), and
// whether the front must drop the connection instead.
struct SimReply {
    std::string bytes;
    bool drop = false;
};

class SimInstrument {
public:
    explicit SimInstrument(const SimDialect& dialect = SimDialect::Tw8400());
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // One command line, with or without its CR (a leading LF is ignored).
    SimReply Reply(std::string_view command);
    // The same for callers that cannot drop a connection: the answer bytes only.
    std::string Handle(std::string_view command);
    // The answer at the clock's time now without waiting: how long it would
    // come late (an answer delay) and be held (a held answer) is the
    // caller's to keep, on a clock of its own.
    SimReply ReplyNow(std::string_view command, int64_t& delayUs, int64_t& heldUs);

    const SimDialect& Dialect() const { return m_dialect; }
    SimClock& Clock() { return m_clock; }

    // Settings by slot (the setting command's mnemonic, e.g. "SCA") and key
    // parameters (e.g. unit, channel): what an inquiry would answer.
    std::vector<std::string> Setting(std::string_view slot, const std::vector<int>& keys = {}) const;
    void SetSetting(std::string_view slot, const std::vector<int>& keys, std::vector<std::string> values);

    // A unit place (0: the main body): its type (0 none; 1..4 and -6 deliver
    // samples), its name and version texts.
    void SetUnit(int unit, int type, std::string name = {}, std::string version = {});

    // The signal measured on a channel (from 1); every channel reads 0 until set.
    void SetSignal(int channel, SimSignal signal);

    // The sample answer form: 0 the 28-byte form, else the 26-byte form.
    void SetSampleAnswerType(int answerType);
    // Flags and the status byte carried by every sample answer.
    void SetSampleFlags(bool flagA, bool flagB, uint8_t statusByte = 0);
    // Scans a unit keeps for the PC before the oldest are overwritten: a PC
    // that reads more slowly than the instrument scans loses the oldest.
    static constexpr int64_t kScanBacklog = 4096;
    void SetScanBacklog(int64_t scans);
    // Scans taken since scanning started, and the clock time (NowUs) at which
    // scan k was taken.
    int64_t ScansTaken() const;
    // The scans a unit holds that the PC has not read yet.
    int64_t ScansHeld(int unit) const;
    // The scans a unit took that the PC has not read: those it holds and
    // those its backlog dropped since its last read.
    int64_t ScansUnread(int unit) const;
    // The scans the units dropped unread because their backlog was full,
    // and those a new connection dropped, since the instrument was made.
    int64_t ScansOverflowed() const;
    int64_t ScansDroppedOnConnect() const;
    int64_t ScanTimeUs(int64_t scan) const;
    // The counter of scan 0: an instrument's count need not start at 0 (one
    // that has measured for long is near its 32-bit wrap).
    void SetCounterOrigin(uint32_t origin);
    // The counter the sample read gives for scan k.
    uint32_t CounterOf(int64_t scan) const;
    // The instrument counts anew from now, as after a restart of its own:
    // what the units held is gone. The scans the count that ended took.
    int64_t RestartCounting();
    // Scans first .. first + count - 1 are handed out flagged invalid (the
    // whole answer with the no-valid-data bit) by every unit (by that unit
    // alone where unit is not -1). An instrument copies nothing of such a
    // scan into its answer but, where withCounter, its counter: without it
    // the counter field is 0.
    void FlagScansInvalid(int64_t first, int64_t count, bool withCounter = true, int unit = -1);
    // While silent the instrument answers nothing and carries nothing out;
    // it scans on and its units keep their scans.
    void SetSilent(bool silent);
    // An instrument that drops the scans its units hold when a new
    // connection is made (the fronts call Connected): it hands out only the
    // scans it takes from then on.
    void SetDropScansOnConnect(bool drop);
    void Connected();

    // Every answer to this mnemonic comes that much (wall) time late: a slow
    // link. The engine is not held while it waits. A delay of 0 takes it off,
    // and the answers waiting for it go at once.
    void SetAnswerDelay(std::string mnemonic, int64_t us);

    // Storages and their files.
    void AddStorage(int storage);
    void RemoveStorage(int storage);
    void AddFile(int storage, std::string name, std::string contents, std::string dateText);
    void SetStorageReportedSize(int storage, int64_t bytes);
    // The storages and recordings the family's instrument comes with (the
    // dialect's Storages), as a user's instrument would hold them.
    void AddFamilyStorages();
    std::vector<SimFile> Files(int storage) const;

    // Faults, used up in order; an entry with a command applies only to that
    // command's answers, one with a unit only to that unit's. Clearing them
    // also sends the answers held meanwhile at once.
    void InjectFault(SimFault fault);
    void ClearFaults();
    size_t PendingFaults() const;

    // What the instrument was sent, one line a command without its CR (the
    // last 100,000 commands).
    std::vector<std::string> Received() const;
    void ClearReceived();

    bool IsMeasuring() const;
    int64_t ScanIntervalUs() const;

private:
    struct Answer {
        std::string bytes;
        bool binary = false;
    };

    SimReply ReplyLocked(std::string_view line, int64_t& delayUs, int64_t& heldUs);
    bool TakeFault(std::string_view mnemonic, const std::vector<std::string>& params, const SimCommand* cmd,
                   SimFault& fault);
    // The first full-form "no data" fault that applies to a unit's answer, used once.
    bool TakeNoDataFault(int unit);
    Answer Execute(const SimCommand& cmd, const std::vector<std::string>& params, const SimFault* fault);
    Answer ExecuteAction(const SimCommand& cmd, const std::vector<std::string>& params, const SimFault* fault);
    std::string Spoil(const Answer& answer, const SimFault& fault) const;
    int CheckParams(const std::string& format, const std::vector<std::string>& params) const;
    std::string SlotKey(std::string_view slot, const std::vector<std::string>& keyParams) const;
    std::vector<std::string> SlotValues(std::string_view slot, const std::string& key) const;
    void RestartScanning();
    void UpdateScanInterval(const std::vector<std::string>& values);
    int64_t LatestScan() const;
    int16_t ChannelValue(int channel, int64_t scan) const;
    int UnitType(int unit) const;
    Answer SampleRead(int unit, const SimFault* fault);
    Answer Balance(int unit, const std::vector<bool>& channels);
    Answer FileCommand(const SimCommand& cmd, const std::vector<std::string>& params);

    const SimDialect& m_dialect;
    SimClock m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_delayEnded; // an answer delay was changed, or the faults cleared
    int64_t m_faultsCleared = 0;          // how often
    std::map<std::string, std::vector<std::string>> m_settings; // "slot|key" -> values
    std::map<int, SimSignal> m_signals;
    SimMemory m_memory;
    std::deque<SimFault> m_faults;
    std::deque<std::string> m_received;
    bool m_measuring = false;
    int m_sampleAnswerType = 0;
    bool m_flagA = false;
    bool m_flagB = false;
    uint8_t m_statusByte = 0;
    int64_t m_scanOriginUs = 0;
    int64_t m_scanIntervalUs = 1000000;
    int64_t m_scanBacklog = kScanBacklog;
    uint32_t m_counterOrigin = 0;
    struct FlaggedRun {
        int64_t first = 0;
        int64_t end = 0;
        bool withCounter = true;
        int unit = -1;
    };
    std::vector<FlaggedRun> m_flaggedScans;
    bool m_silent = false;
    bool m_dropScansOnConnect = false;
    int64_t m_firstKept = 0; // scans before it were dropped (a new connection)
    std::map<std::string, int64_t, std::less<>> m_answerDelayUs;
    std::map<int, int64_t> m_nextScan; // per unit: the next scan to deliver
    int64_t m_overflowed = 0;
    int64_t m_droppedOnConnect = 0;
};

} // namespace kxsim
