#pragma once
// The instrument's command driver. It holds what every transport shares (the
// operations a transport supplies, the lock that keeps one command/answer
// exchange whole, the no-hardware flag, the communication log) and the
// command language on top: one method a mnemonic, the answer checks and
// splitters, the cache of settings sent and the data-read decoder. The
// transports derive from it; the instrument family's differences come from
// the model the device sets.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "TW8400/DriverRecords.h"
#include "TW8400/InstrumentModel.h"
#include "platform/core/Lock.h"

class CCommandLine;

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

    // Ends the exchange in progress at once (it fails as a time-out) and
    // refuses every later one until ResumeExchanges. Safe from any thread:
    // closing the device uses it while the worker waits for an answer.
    void CancelExchanges() { m_cancelled = true; }
    void ResumeExchanges() { m_cancelled = false; }
    // While on, the first transport failure cancels every later exchange too:
    // an instrument that did not answer is not asked again and again, each
    // time for a whole time-out. Switching it off forgets that failure.
    void SetStopOnTransportFailure(bool on);
    // True while exchanges are refused (cancelled, stopped by a failure, or
    // past the deadline).
    bool IsCancelled() const;
    // Exchanges end as time-outs once the steady clock (platform
    // MonotonicMs) reaches this time, and later ones are refused; 0: no
    // deadline. A stop that must return soon bounds what it still asks.
    void SetDeadline(int64_t monotonicMs) { m_deadlineMs = monotonicMs; }
    // The longest wait for the first byte of an answer, in ms, where the
    // transport waits by time (TCP): its own 10 s, or less while a caller
    // that asks again after a failure wants to know sooner.
    void SetAnswerWaitLimit(uint32_t ms) { m_answerWaitLimitMs = ms; }
    uint32_t GetAnswerWaitLimit() const { return m_answerWaitLimitMs; }
    // True when the last binary answer was made up by the transport (the
    // serial line's "no data" for an instrument that sent nothing), not
    // sent by the instrument.
    bool IsLastAnswerMadeUp() const { return m_lastAnswerMadeUp; }
    // The bytes the last binary answer had as it came (-1 when the transport
    // did not tell), and whether more followed it at once.
    int GetLastAnswerLength() const { return m_lastAnswerLength; }
    bool IsLastAnswerLonger() const { return m_lastAnswerLonger; }
    // Closes the connection and opens it once more: the way back after a
    // transport failure (an answer that comes late belongs to the closed
    // connection and never to a later question). True when it is up again.
    virtual bool Reconnect();
    // Questions put on the line whose answers have not come (yet): a
    // transport whose answers can come late keeps them (see
    // AnswersMayComeLate); and data answers that came late, kept for the
    // next read of their unit.
    size_t GetUnansweredCount() const;
    size_t GetLateAnswerCount() const;
    // True when a data answer of the unit came late and is kept: its next
    // read takes it without asking the instrument.
    bool HasKeptDataAnswer(int32_t unit) const;
    // The instrument was told to start counting its scans anew: data
    // answers kept from before are scans of the count that ended.
    void ForgetKeptDataAnswers();

    // ---- The reception's own use of the line ----
    // While a run receives, its worker puts the data reads and reads what
    // comes back itself; CReceptionCore decides what the bytes are. On a
    // byte stream (TCP, a serial line) the bytes come as they come; another
    // transport answers each data read whole, in one exchange, and hands
    // the answer out to the next read.
    // Puts the data read of a unit: 0 or a TRANSPORT_ code.
    int PutDataRead(int32_t unit);
    // The bytes that came, waiting at most waitMs for the first: their
    // count, 0 when none came by then (or the exchanges are cancelled), -1
    // when the line failed.
    int ReadLine(char* buffer, int size, uint32_t waitMs);
    // While owned, an answer the reception awaits may be on the line:
    // exchanges of other callers are refused at once (as time-outs).
    void SetLineOwned(bool owned) { m_lineOwned = owned; }
    // Takes the exchange lock once no data read of the reception awaits its
    // answer, waiting at most waitMs: an exchange of several commands (a
    // balance and its result) then runs whole, and the reception puts its
    // next read after it. False, the lock not held, when the line stayed
    // owned or the exchanges were cancelled.
    bool TakeLineWhenFree(std::unique_lock<platform::CriticalSection>& lock, uint32_t waitMs);
    // The waits of a reception on this transport: for a data read's answer
    // (the silence it asks again after), and for the rest of an answer begun.
    virtual uint32_t ReceptionAnswerWaitMs() const { return 3000; }
    virtual uint32_t ReceptionRestWaitMs() const { return 500; }
    // A line whose bytes come one by one at its pace (a serial line): the
    // pause after which an answer's bytes are taken as ended; 0 where an
    // answer comes in one piece.
    virtual uint32_t ReceptionPieceGapUs() const { return 0; }
    // There, the time one byte takes on the line (0: not known).
    virtual uint32_t ReceptionByteUs() const { return 0; }

    // Communication log (INI DEBUG/COMMUNICATION_LOG).
    int32_t IsCommLogOn() const { return m_commLog; }
    const std::string& GetCommLogFileName() const { return m_commLogFile; }
    // One time-stamped line; does nothing while the log is off or has no file.
    void WriteCommLog(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- The command protocol -------------------------------------------
    // Answer codes (also what the answer checks and splitters give).
    enum : int {
        ANSWER_OK = 0,        // the answer begins with "*"
        ANSWER_OTHER = 7,     // neither success nor an instrument error (1..6)
        ANSWER_FIELDS = 10,   // the answer has another number of fields
        ANSWER_INVALID = 12,  // data read: error answer or no valid data
        ANSWER_BAD_PARAMETER = 13, // not sent: a parameter cannot be written on the wire
        ANSWER_NOT_IN_FAMILY = 14, // not sent: the instrument family has no such command
        ANSWER_TOO_SHORT = 15,     // data read: the answer ended before its length
        ANSWER_OTHER_FORM = 16,    // data read: an answer of the other form than the one set
    };
    // What a caller makes of a failed set command: 0 accepted, 1 refused by
    // the instrument, 100 transport failure.
    enum : int { RESULT_ACCEPTED = 0, RESULT_REFUSED = 1, RESULT_TRANSPORT = 100 };
    static constexpr int kAnswerSize = 512;
    static constexpr int kLongAnswerSize = 1024; // IIS
    static constexpr int kLineSize = 512;
    static constexpr int kLongLineSize = 1024;   // SIS
    static constexpr int kFileBlockBytes = 60;

    // The family the driver speaks to; the TW8400 model until the device sets another.
    const CInstrumentModel& GetModel() const { return *m_model; }
    void SetModel(const CInstrumentModel& model);

    // Command line of texts[0] (the mnemonic) and its parameters: "MNE p1, p2\r".
    // False (line empty) when it would not fit the command buffer.
    static bool BuildCommandLine(const std::vector<std::string>& texts, std::string& line);
    // Answer code of a text answer: 0 "*", 1..6 "e01".."e06" (model's width), else 7.
    int GetAnswerCode(const char* answer) const;
    // Answer code of a binary answer head of 1 or 3 bytes.
    static int GetAnswerCodeByLength(const char* answer, int length);
    // Splits an answer after its head into exactly wanted fields (line ends
    // cut): the answer code when it is not 0, 10 for another count, else 0.
    int SplitAnswerFields(const char* answer, int wanted, std::vector<std::string>& fields) const;
    // The same from the answer's first character ("*" being a delimiter),
    // exactly eight fields; found receives the count found.
    int SplitAnswerFields8(const char* answer, std::vector<std::string>& fields, int* found = nullptr) const;

    // The classification of the last command: RESULT_ACCEPTED, RESULT_REFUSED
    // or RESULT_TRANSPORT, and its answer or transport code.
    int GetLastResult() const { return m_lastResult; }
    int GetLastCode() const { return m_lastCode; }
    // The mnemonic of the last command put on the line ("SST"); what a
    // failed sequence names to the user.
    std::string GetLastMnemonic() const
    {
        std::lock_guard<std::mutex> lock(m_mnemonicLock);
        return m_lastMnemonic;
    }

    // Forgets every setting sent: the next setting of each kind is sent.
    void InitSettingCache();
    // The RRB answer form (INI TW8400/RRB_ANSWER_TYPE): non-zero for the 26-byte form.
    int32_t ReadRrbAnswerType();
    int32_t GetRrbAnswerType() const { return m_rrbAnswerType; }
    // Wanted length of the data read: 26 or 28 bytes.
    int GetRrbAnswerLength() const;
    // Decodes a data-read answer of the given form into out: 0, or 12 for an
    // error answer or data flagged invalid (values untouched).
    int DecodeUnitData(const char* answer, int length, TW2DRV_INF_UNIT_DATA& out) const;
    // What the bytes a data read received (received of them, -1: as many
    // as wanted; longer: more followed at once) are, for an answer form of
    // wanted bytes: 0 an answer of that form (whole, or the short "nothing
    // new"), ANSWER_TOO_SHORT, or ANSWER_OTHER_FORM.
    int CheckUnitDataLength(const char* answer, int wanted, int received, bool longer) const;

    // ---- Setting commands (1 success, 0 failure) ----
    // The virtual ones are those whose form a family changes.
    int SetBurnOut(int32_t value);                                        // SBS
    int SetAlarmValue(int32_t value);                                     // SAP
    int SetAlarmByte(int32_t value);                                      // SAM
    virtual int SetAllScaling(int32_t channel, const TW2DRV_INF_SCALING& s);      // SUS
    int SetInputType(int32_t unit, const TW2DRV_INF_CHANNELINPUT input[kUnitChannels]); // SCA
    int SetGaugeRate(int32_t unit, const double gauge[kUnitChannels]);    // SGR
    int SetPulseInput(int32_t unit, int32_t value);                       // SPI
    int SetStartTriggerLevel(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l); // SSL
    int SetIntervalType(int32_t type);                                    // SIG
    int SetIntervalParam(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l);     // SIL
    // SII after the interval check against the scan interval (ticks); corrected
    // entries are written back and *corrected is set (the caller tells the user).
    virtual int SetRecordInterval(TW2DRV_INF_RECORD_INTERVAL& rec, int32_t scanInterval, bool* corrected = nullptr);
    int SetStepLevel(const TW2DRV_INF_STEP_LEVEL& rec);                   // SIS
    int SetInternalRecord(const TW2DRV_INF_INTERNAL_RECORD& rec);         // SRD
    int SetBalanceValues(int32_t unit, const int32_t values[kUnitChannels]); // SIB
    int SetChannelRange(int32_t channel, int32_t value1, int32_t value2); // SCR
    int SetScanGroup(int32_t unit, int32_t group);                        // SGS
    virtual int SetStartTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t);            // SST
    virtual int SetStartTriggerCond(const TW2DRV_INF_TRIGGER_COND& c);            // SSG
    virtual int SetStartTriggerFlags(int32_t channel, const int32_t flags[4]);    // SSA
    int SetScanInterval(int32_t kind, double seconds);                    // SSI
    int SetMeasureMode(int32_t mode);                                     // SSM
    int SetEndTriggerCond(const TW2DRV_INF_TRIGGER_COND& c);              // SEG
    int SetEndTriggerLevel(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l); // SEL
    virtual int SetEndTriggerFlags(int32_t channel, const int32_t flags[4]);      // SEA
    virtual int SetEndTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t);              // SET
    int SetMultiScan(int32_t group, const TW2DRV_INF_MULTI_SCAN& m);      // SMS
    int SetPreTriggerFlags(int32_t channel, const int32_t flags[4]);      // SPA
    int SetPreTriggerCond(int32_t mode, int32_t alarm, int32_t level);    // SPG
    int SetPreTriggerLevel(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l); // SPL
    virtual int SetAlarmCond(int32_t channel, const TW2DRV_INF_ALARM& a);         // SAC
    virtual int SetDateTime(const DATE_TIME& t);                                  // SDT

    // ---- Execution commands ----
    int SendELR();                                                        // ELR
    // ERE; success without sending when alreadyStopped is set.
    virtual int StopMeasureMode(int32_t alreadyStopped);
    // ERS; success without sending when alreadyStarted is non-zero.
    virtual int StartMeasureMode(int32_t alreadyStarted);
    virtual int DeleteFile(int32_t storage, const std::string& fileName);         // EDE
    int FinishAutoRecordFile(int32_t storage);                            // EFA: the answer code
    int SendELO();                                                        // ELO, no answer
    // EBA of one channel (unit, channel in unit as given; 0, 0 every channel).
    virtual int InitialBalance(int32_t unit, int32_t channelInUnit);
    virtual int InitialBalanceAll();                                              // "EBA 0,0"
    int ClearPulseCount(int32_t channel);                                 // EPC
    // EPC for every channel of a unit (channel 0 of it).
    int ClearUnitPulseCount(int32_t unit);

    // ---- Read commands ----
    int ReadBalanceResult(int32_t unit, int32_t values[kUnitChannels]);   // RIB
    // RMF: 60 data bytes of a file block.
    virtual int ReadFileBlock(int32_t storage, const std::string& baseName, int32_t block, uint8_t out[kFileBlockBytes]);
    // RRB: 0, a transport code, 12, or (an answer that cannot be read as
    // the form set) ANSWER_TOO_SHORT or ANSWER_OTHER_FORM.
    int ReadUnitData(int32_t unit, TW2DRV_INF_UNIT_DATA& out);

    // ---- Inquiries (1 success, 0 failure; out untouched on failure) ----
    int GetAlarmCond(int32_t channel, TW2DRV_INF_ALARM& out);             // IAC
    int GetAlarmByte(int32_t& out);                                       // IAM
    int GetAlarmValue(int32_t& out);                                      // IAP
    virtual int GetBurnOut(int32_t& out);                                         // IBS
    int GetInputType(int32_t unit, TW2DRV_INF_CHANNELINPUT out[kUnitChannels]); // ICA (words 1, 2)
    virtual int GetScaling(int32_t channel, TW2DRV_INF_SCALING& out);             // IUS
    // IDT: the clock as a DATE_TIME and the seventh field.
    virtual int GetDateTime(DATE_TIME& out, int32_t* seventh = nullptr);
    int GetGaugeRate(int32_t unit, double out[kUnitChannels]);            // IGR
    int GetPulseInput(int32_t unit, int32_t& out);                        // IPI
    virtual int GetScanInterval(int32_t& kind, double& seconds);                  // ISI
    int GetUnitType(int32_t unit, int32_t& out);                          // IUN
    int GetStartTriggerCond(int32_t out[5]);                              // ISG
    int GetStartTriggerLevel(int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out); // ISL
    int GetStartTriggerTime(TW2DRV_INF_TRIGGER_TIME& out);                // IST
    int GetStartTriggerFlags(int32_t channel, int32_t out[5]);            // ISA
    int GetIntervalType(int32_t& out);                                    // IIG
    int GetRecordInterval(TW2DRV_INF_RECORD_INTERVAL& out);               // III
    int GetEndTriggerCond(int32_t out[5]);                                // IEG
    int GetEndTriggerLevel(int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out);  // IEL
    int GetEndTriggerTime(TW2DRV_INF_TRIGGER_TIME& out);                  // IET
    int GetEndTriggerFlags(int32_t channel, int32_t out[5]);              // IEA
    int GetInternalRecord(TW2DRV_INF_INTERNAL_RECORD& out);               // IRD
    virtual int GetFileCount(int32_t storage, int32_t& count, int64_t& totalSize); // IFC
    int GetFileEntry(int32_t storage, int32_t number, TW2DRV_INF_FILE& out); // IFL
    virtual int InquireLoggingStatus(int32_t out[3]);                             // ILS
    // 1 when the instrument records by itself (second ILS field non-zero).
    int IsLoggingActive();
    int GetUnitName(int32_t unit, std::string& name, std::string* second = nullptr); // ITY
    int GetUnitSerial(int32_t unit, std::string& first, std::string& version);       // ISN
    int GetPreTriggerCond(int32_t out[5]);                                // IPG
    int GetPreTriggerLevel(int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out);  // IPL
    virtual int GetUnitFlag(int32_t unit, int32_t& out);                          // IGS
    int GetMultiScan(int32_t group, TW2DRV_INF_MULTI_SCAN& out);          // IMS
    int GetMeasureMode(int32_t& out);                                     // ISM
    int GetChannelRange(int32_t channel, int32_t& value1, int32_t& value2); // ICR
    int GetStepLevel(TW2DRV_INF_STEP_LEVEL& out);                         // IIS

    // The settings the cache holds (for tests and for callers that build on them).
    const TW2DRV_INF_INTERNAL_RECORD& GetLastInternalRecord() const { return m_lastInternalRecord; }

protected:
    void SetTransportError(std::string text) { m_transportError = std::move(text); }

    // Zero-fills the transport's work buffer beyond the answer and hands the
    // caller as much of it as its buffer holds; the answer must fit with its
    // terminating zero, else TRANSPORT_READ (nothing is cut silently).
    static int CopyTextAnswer(const char* work, int length, char* answer, int answerSize);

    // The transport operations as the command methods call them: refused
    // at once while exchanges are cancelled, failures noted for
    // SetStopOnTransportFailure.
    int DoTransferText(const char* command, char* answer, int answerSize);
    int DoTransferBinary(const char* command, char* answer, int answerSize, int wantedLength);
    int DoSendOnly(const char* command);

    // ---- Answers that come after their exchange stopped waiting ----
    // On a byte stream (TCP, a serial line) an answer can still come after
    // its exchange gave up on it, and nothing in it says which question it
    // answers. Such a transport says so and supplies the halves of an
    // exchange apart; the driver then keeps every question put on the line
    // until its answer came, and puts no question while another may still
    // be answered: an answer may come until the transport's answer wait and
    // kLateAnswerWaitMs beyond have passed since its question was put (a
    // "no data" a transport made up meanwhile answers nothing). Until then
    // every exchange first reads what is still coming for it: a data answer
    // answers the same read asked now, or is kept for the next read of its
    // unit. A question whose time is up counts as one the instrument never
    // heard. Only the same data read is then put again while the record of
    // the first is kept: an instrument that did hear both answers them in
    // order, each the unit's next scan, and both answers are taken in turn
    // rather than the second being dropped as stale input. A connection
    // made anew forgets what was asked on the old one.
    virtual bool AnswersMayComeLate() const { return false; }
    // A byte stream's bytes as they come (see ReadLine); the exchange lock held.
    virtual int ReadRaw(char* buffer, int size, uint32_t waitMs);
    // Puts a command on the line, dropping first what an earlier exchange
    // left unread where dropStale: 0 or a TRANSPORT_ code.
    virtual int SendQuestion(const char* command, bool dropStale);
    // Collects the binary answer to command as TransferBinary does, waiting
    // at most waitMs for its first byte; only where mayMakeUp a transport
    // makes up "no data" for a silent instrument. The exchange lock held.
    virtual int CollectBinary(const char* command, char* answer, int answerSize, int wantedLength, uint32_t waitMs,
                              bool mayMakeUp);
    // Collects a text answer as TransferText does, waiting at most waitMs
    // for its first byte. The exchange lock held.
    virtual int CollectText(char* answer, int answerSize, uint32_t waitMs);
    // The connection was made anew or closed: nothing asked on it can be
    // answered any more (the answers kept stay). The exchange lock held.
    void ForgetQuestions();
    // The connection was opened: the answers kept go too.
    void ForgetLateAnswers();
    // How long a question put now waits for the first byte of its answer
    // on this transport (binary: a data read or a file block).
    virtual uint32_t AnswerWaitMs(bool binary) const;
    // How long beyond that wait an answer may still come: until then no
    // other question is put, nor the same one again.
    static constexpr uint32_t kLateAnswerWaitMs = 1000;
    // The wait for the answers to a question put more than once, after the
    // first of them came.
    static constexpr uint32_t kFollowingAnswerWaitMs = 500;
    // The most questions of one data read kept waiting (a silent instrument
    // asked again and again), and the most answers kept.
    static constexpr size_t kMaxUnanswered = 16;
    static constexpr size_t kMaxLateAnswers = 64;

    int32_t m_noHardware = 0;
    int32_t m_series = 0;
    int32_t m_channelsPerUnit = kChannelsPerUnit;
    int32_t m_commLog = 0;
    std::string m_commLogFile;
    mutable platform::CriticalSection m_exchangeLock;

    // One command and its text answer: 1 when sent and answered with success.
    int Exchange(const CCommandLine& line, std::string& answer, int answerSize = kAnswerSize);
    // A setting or execution command answered by its code only.
    int SendSetting(const CCommandLine& line);
    // An inquiry split into wanted fields: 1 on success.
    int Inquire(const CCommandLine& line, int wanted, std::vector<std::string>& fields,
                int answerSize = kAnswerSize);
    void NoteResult(int transportCode, int answerCode);
    // The unit and channel-in-unit pair of a channel, appended to a line.
    void AddChannel(CCommandLine& line, int32_t channel) const;
    int SendTriggerLevel(const char* mnemonic, int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l, int decimals);
    int SendChannelFlags(const char* mnemonic, int32_t channel, const int32_t flags[4]);
    int InquireTriggerLevel(const char* mnemonic, int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out);
    int InquireInts(const CCommandLine& line, int32_t* out, int count);
    // A scaling answer (eight fields) to line; the exchange lock held.
    int InquireScaling(const CCommandLine& line, TW2DRV_INF_SCALING& out);
    bool ChannelCacheIndex(int32_t channel, size_t& index) const;

    // The settings last sent, to skip unchanged ones; nullopt-like "known"
    // flags mark what was never sent.
    struct FlagCache {
        bool known = false;
        int32_t flags[4] = {};
    };
    struct AlarmCache {
        bool known = false;
        TW2DRV_INF_ALARM alarm;
    };
    struct UnitInputCache {
        bool known = false;
        TW2DRV_INF_CHANNELINPUT input[kUnitChannels];
    };
    struct UnitGaugeCache {
        bool known = false;
        double gauge[kUnitChannels] = {};
    };
    const CInstrumentModel* m_model = &CInstrumentModel::TW8400();
    int32_t m_rrbAnswerType = 0;
    // Read by the caller after its call; atomic so that a second thread's
    // command never makes the read a data race.
    std::atomic<int> m_lastResult{RESULT_ACCEPTED};
    std::atomic<int> m_lastCode{0};
    mutable std::mutex m_mnemonicLock;
    std::string m_lastMnemonic;
    std::vector<UnitInputCache> m_inputCache;  // by unit
    std::vector<UnitGaugeCache> m_gaugeCache;  // by unit
    std::vector<AlarmCache> m_alarmCache;      // by channel
    std::vector<FlagCache> m_startFlagCache;   // by channel
    std::vector<FlagCache> m_endFlagCache;     // by channel
    bool m_intervalTypeKnown = false;
    int32_t m_lastIntervalType = -1;
    bool m_stepLevelKnown = false;
    TW2DRV_INF_STEP_LEVEL m_lastStepLevel;
    bool m_internalRecordKnown = false;
    TW2DRV_INF_INTERNAL_RECORD m_lastInternalRecord;

    // A transport that makes up an answer says so (see IsLastAnswerMadeUp).
    void NoteMadeUpAnswer() { m_lastAnswerMadeUp = true; }
    // A transport tells how many bytes a binary answer had, and whether more
    // followed it at once (an answer longer than the one asked for).
    void NoteAnswerLength(int length, bool longer)
    {
        m_lastAnswerLength = length;
        m_lastAnswerLonger = longer;
    }

private:
    int NoteTransport(int code);

    struct Question {
        std::string command;
        bool binary = false;
        int wantedLength = 0;
        int64_t answerBy = 0; // steady-clock ms until which its answer may still come
    };
    struct LateAnswer {
        std::string command;
        std::string bytes;
        bool longer = false;
    };
    // An exchange on a transport whose answers may come late.
    int AskBinary(const char* command, char* answer, int answerSize, int wantedLength);
    int AskText(const char* command, char* answer, int answerSize);
    // Reads what is still coming for the questions waiting, each until its
    // time is up (at most capMs); those that get no answer by then never
    // will. False when a cancel cut the wait with questions still waiting.
    bool SettleQuestions(uint32_t capMs);
    // The time until which the answer to a question put now may come, and
    // what is left of a question's.
    int64_t AnswerDueBy(bool binary) const;
    uint32_t StillComingMs(const Question& q) const;
    // The answer collected answers the oldest question waiting.
    void TakeAnswer();
    // A kept answer to command into answer, as the transport would hand it.
    bool TakeLateAnswer(const char* command, char* answer, int answerSize);

    std::deque<Question> m_unanswered;
    std::deque<LateAnswer> m_lateAnswers;
    std::atomic<bool> m_lineOwned{false};
    // A transport that answers whole: the data read's answer not read yet.
    std::string m_wholeAnswer;

    std::atomic<bool> m_lastAnswerMadeUp{false};
    std::atomic<int> m_lastAnswerLength{-1};
    std::atomic<bool> m_lastAnswerLonger{false};

    std::atomic<bool> m_cancelled{false};
    std::atomic<int64_t> m_deadlineMs{0};
    std::atomic<uint32_t> m_answerWaitLimitMs{UINT32_MAX};
    std::atomic<bool> m_stopOnFailure{false};
    std::atomic<bool> m_failed{false};
    std::mutex m_logMutex;
    std::string m_transportError;
};
