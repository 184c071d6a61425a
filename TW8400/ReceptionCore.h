#pragma once
// CReceptionCore: every decision of a reception, for both families, and
// nothing else. It does no I/O and reads no clock: the worker tells it the
// time of everything it feeds (a question put, the bytes that came, a wait
// that ran out, the connection lost or made anew, the user's stop) and asks
// it what to do next (ask a unit, read until a time, make the connection
// anew, pause until a time, end). From the bytes it tells the answers apart
// (CDataAnswerReader), matches each to the question it answers, puts the
// units' scans together into samples (CScanMerger), places each sample on
// the time axis by the instrument's counter (or the PC's clock where the
// run is timed so), counts what the run does not record and why, and says
// when the run ends and with what.
//
// The questions: one unit is asked at a time, and while its answer may
// still come (the instrument answers in order) no other unit is asked: an
// unanswered question is put again to the same unit, and the answers that
// come are taken in turn for the questions put, the unit's next scans.
//
// The time of a sample: the instrument's counter counts the time since its
// count began, one interval from scan to scan. A scan of counter c read at
// r was taken no later than r - c after the count began; a unit that says
// it has nothing new when asked at q had not taken the scan after its last
// one by q. These bound where the count began; the first count began when
// the instrument was told to start scanning unless the reads say it counted
// from before, and a count begun anew is placed on the interval grid of the
// recording where the bounds hold one point of it (else as late as they
// allow, never later).

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "TW8400/DataAnswerReader.h"
#include "TW8400/ScanMerger.h"
#include "framework/Device.h"

class CInstrumentModel;

struct ReceptionPlan {
    const CInstrumentModel* model = nullptr;
    std::vector<int32_t> units; // wire numbers, in the order they are read
    int answerLength = 28;      // 26 or 28
    int64_t intervalUs = 1000000;
    // Samples timed by the instrument's counter; else by the PC's clock
    // when the scan came (the instrument's own recording followed).
    bool counterTiming = true;
    // A sample is one scan of every unit; else each unit's newest values
    // (multi-scan groups, whose scans share no counter).
    bool aligned = true;
    // The steady clock's microseconds and the PC's ticks (DATE_TIME ticks
    // since the first day) of one moment: the instrument was told to start
    // scanning then where scanStartKnown, else the run began then.
    bool scanStartKnown = false;
    int64_t startUs = 0;
    int64_t startTicks = 0;
    // A question waits this long for its answer before it counts as
    // unanswered; an answer begun waits this long for its rest; a short
    // "no data" this long for a whole answer's rest.
    int64_t answerWaitUs = 3000000;
    int64_t restWaitUs = 500000;
    int64_t pieceGapUs = 2000;
    // The bytes come one after the other at the line's pace (a serial
    // line): an answer of the shorter form could be the head of a longer
    // one, so a whole one waits the piece gap for more.
    bool bytesTrickle = false;
    // Where they trickle, the line's time for one byte (0: not known): an
    // answer's sending began that many byte times before each of its bytes
    // came, its scan taken before.
    int64_t byteUs = 0;
    // Silent this long ends the run; this long makes the connection anew.
    int64_t silenceLimitUs = 60000000;
    int64_t reconnectAfterUs = 20000000;
    // The run's scans after its last sample are counted at its end.
    bool countTail = true;
    // Questions the run before on this connection left unanswered: their
    // answers may still come, in turn, before the first of this run's.
    int answersOfRunBefore = 0;
    // How long the slowest unit's answers usually took in the run before
    // (or its last one, where longer): the answer that follows one of its
    // answers comes within twice that.
    int64_t answerTimeOfRunBeforeUs = 0;
    // The counter of the last scan the run before read, where it read one.
    bool haveCounterOfRunBefore = false;
    uint32_t counterOfRunBefore = 0;
};

class CReceptionCore {
public:
    enum class Do { Ask, Read, Reconnect, Pause, End };
    struct Step {
        Do what = Do::Pause;
        int32_t unit = 0;     // Ask: the unit; what is waiting on the line is read away first
        int64_t untilUs = 0;  // Read, Pause: until then (a pause at or before now ends a pass)
    };

    // What a gap before a sample or at the end cost, by cause.
    using Losses = CDevice::ScanLosses;

    struct Sample {
        int64_t ticks = 0;              // the PC's ticks since the first day
        std::vector<int16_t> values;    // ten a unit, in the order of the plan's units
        Losses gap;                     // the scans between the sample before and this one
        int count = 0;                  // which count of the instrument (restarts)
        int64_t scanTicks = 0;          // the scan's counter ticks in its count
    };

    struct Notice {
        enum class Kind {
            Log,            // a line for the error log
            NotAnswering,   // the instrument does not answer (the run goes on)
            AnswersAgain,   // value: the silence's length in ms
            Unusable,       // value: the error that says why (37, 38)
            TooSlow,        // the answers take longer than the interval
            CountRestarted, // value: the counter the new count began with
        };
        Kind kind = Kind::Log;
        int64_t value = 0;
        std::string text;
    };

    // Stopped: by the user's stop (or the exchanges cancelled); AtItsEnd:
    // at its own last sample; Aborted: the worker could not go on (its
    // record could not be written); Lost: the instrument stayed silent past
    // the limit; Refused: it refused the data read for good.
    enum class Ending { Running, Stopped, AtItsEnd, Aborted, Lost, Refused };
    struct EndInfo {
        Ending ending = Ending::Running;
        bool silentAtEnd = false;  // a question was unanswered long as the run ended
        int unusableError = 0;     // 37 or 38 when answers could not be used in the run
        bool unusableAtEnd = false;
        bool tooSlow = false;      // the answers were too slow for the interval
        bool haveSample = false;
        int64_t lastSampleTicks = 0;
        Losses tail;               // what the end left unrecorded after the last sample
        // Questions still unanswered at the end (unit, when put), and until
        // when their answers may still come: whatever the line is asked
        // next must first let them come and go.
        std::vector<std::pair<int32_t, int64_t>> unanswered;
        int64_t answersMayComeUntilUs = 0;
        int64_t answerTimeUs = 0; // how long the slowest unit's answers usually took, or its last one
        bool haveCounter = false;  // the counter of the last scan read (with values)
        uint32_t lastCounter = 0;
    };

    // Questions of one unit kept waiting, answers the core waits for the
    // following ones, and the pause before a question is put again.
    static constexpr size_t kMaxUnanswered = 16;
    static constexpr int64_t kFollowingAnswerWaitUs = 500000;
    // A held first answer of a run that holds no scan, this much after the
    // run's first question, is late: the run before's.
    static constexpr int64_t kNoScanOfRunBeforeLateUs = 100000;
    static constexpr int64_t kSilentPassPauseUs = 200000;
    static constexpr int64_t kAnswerTimeSlackUs = 2000;
    // A PC busy elsewhere reads an answer late by up to this much: an answer
    // only that much later than its unit answers tells nothing of whose it is.
    static constexpr int64_t kReadStallUs = 100000;
    static constexpr int64_t kUnusableNoticeUs = 2000000;
    static constexpr int64_t kRefusalRunUs = 2000000;
    static constexpr int64_t kStopReadUs = 300000;
    static constexpr int64_t kSilentAtStopUs = 1000000;
    static constexpr int64_t kTooSlowNoticeUs = 2000000;
    // The longest a unit's scans wait for the others, and a count waits to
    // be placed, at the start and after a restart.
    static constexpr int64_t kWindowUs = 2000000;
    static constexpr int64_t kSettleAtStartUs = 2000000;
    static constexpr int64_t kSettleAfterRestartUs = 1000000;
    // Reads that stay behind place a count after this long at the latest,
    // or once this many of its samples wait.
    static constexpr int64_t kSettleAtMostUs = 30000000;
    static constexpr size_t kMaxUnplaced = 50000;
    // A counter further ahead of the PC's clock than this (and a hundredth
    // of the run) is no scan the instrument can have taken: the clocks part
    // by far less, and a whole answer's bytes read from the wrong place give
    // counters far beyond it. (Never a made-up counter: a scan without one
    // moves no count on, so the allowance leads nothing astray.)
    static constexpr int64_t kCounterSlackUs = 600000000;
    // A question reaches the unit this long after it was put, at the most
    // (a line whose bytes trickle: two piece gaps, some eight bytes).
    static constexpr int64_t kQuestionReachUs = 1000;
    // ...on a PC and an instrument that answer in time. A busy PC's network
    // stack, or a unit busy with its scan, can hold a question up a little
    // longer: a count's bounds crossing by no more than this are that, not
    // a unit's "no data" that held scans all the same.
    static constexpr int64_t kQuestionHeldUpUs = 20000;

    void Start(const ReceptionPlan& plan, int64_t nowUs);
    Step Next(int64_t nowUs);

    // What the worker did and saw.
    // The question was put by atUs; sentUs: it began to go out then, the
    // unit cannot have met it before (the worker may stand still between
    // the two).
    void Asked(int64_t atUs) { Asked(atUs, atUs); }
    void Asked(int64_t atUs, int64_t sentUs);
    void Bytes(const void* bytes, size_t n, int64_t atUs);
    void NothingCame(int64_t atUs);
    void LineFailed(int64_t atUs);
    void Reconnected(bool up, int64_t atUs);
    // The user's stop, seen at atUs, asked for at stopUs (a sample after it
    // is no part of the run). goTicks: the PC's ticks of the recording's go,
    // for a run that has no sample (0: it never went).
    // readOn: the stop reads what the instrument still holds first (a
    // recording's stop), else the run ends at once.
    void Stop(int64_t atUs, int64_t stopUs, int64_t goTicks, bool readOn);
    // The run ended at its own last sample (its end sample, its trigger).
    void EndAtLastSample();
    // The worker cannot go on (at atUs): the run ends as it stands.
    void Abort(int64_t atUs);

    bool TakeSample(Sample& out);
    bool TakeNotice(Notice& out);
    const EndInfo& End() const { return m_end; }
    bool HasQuestionsOut() const { return !m_questions.empty(); }
    bool IsSilent() const { return m_silent; }

    // For the tests of the bounds: what the core keeps.
    size_t KeptScans() const;
    const CScanMerger& Merger() const { return m_merger; }

private:
    struct Question {
        int32_t unit = 0;
        int64_t putUs = 0;
        bool alone = false; // put on a quiet line, every question before it answered
        int64_t sentUs = 0; // it began to go out then: the unit met it no earlier
        // Put on a quiet line, no question out but another unit's (given
        // up as it was put), whatever was given up before; and (its answer
        // taken) that answer came as soon as the unit answers: its own, no
        // late one to a question given up.
        bool quietButGivenUp = false;
        bool ownAfterGivenUp = false;
        // One of questions put to this unit alone since one put alone: no
        // other unit was asked since every question before was answered,
        // so whichever of them an answer answers, it is this unit's own.
        bool ownRun = false;
        // Its unit was asked before it then (and that question began to go
        // out then; INT64_MIN: never in this run).
        int64_t unitAskedBeforeUs = INT64_MIN;
        int64_t unitSentBeforeUs = INT64_MIN;
    };
    struct UnitState {
        int32_t id = 0;
        int64_t nextAskUs = 0;
        int64_t lastAskedUs = INT64_MIN;
        int64_t lastSentUs = INT64_MIN; // and that question began to go out then
        bool caughtUp = false;          // said "no data" since its last scan
        int64_t caughtUpAskedUs = 0;    // when that question was put
        int64_t caughtUpSentUs = 0;     // and began to go out
        int shortNoData = 0;            // "no data" answers in the short form
        int wholeNoData = 0;            // whole answers without data and counter
        uint8_t noDataForms = 0;        // the last eight of them: bit set for a whole one
        int64_t durations[8] = {};      // the last answers' times
        int durationCount = 0;
        bool askedThisPass = false;
        bool hasNewest = false;         // unaligned: values kept
        bool newSincePass = false;
        int16_t newest[10] = {};
        int64_t unusableSince = 0;      // answers that could not be used since its last scan
        int64_t unusableSinceReconnect = 0; // of them, to questions put since the connection was made anew
        // Of them, whole answers of the other form that carried a scan, to
        // its own questions put on a quiet line.
        int64_t scansUnread = 0;
        // The last of them in the count going on: its counter and values.
        bool hasOtherScan = false;
        uint32_t otherCounter = 0;
        int16_t otherValues[10] = {};
        // Its whole answers of the other form that showed a scan since its
        // last scan taken, to its own questions (the last kOtherKept, in
        // turn): each scan's ticks, and when it was taken by. Where its
        // next scan shows a count begun anew, those that go on to that scan
        // interval by interval from one that fell back from its scans of
        // the count before were scans of the new count: they bound it.
        static constexpr int kOtherKept = 32;
        std::pair<int64_t, int64_t> otherShown[kOtherKept] = {};
        int64_t otherShownCount = 0;
        int64_t scanPutUs = INT64_MIN;  // the question its last scan taken answered was put then
        int64_t scanAtUs = INT64_MIN;   // and its answer came then
        int64_t reachedBeforeGivenUp = INT64_MAX; // in this count, when questions were given up (the least)
        int64_t cutTicks = INT64_MIN; // in this count, the furthest counter of its answers cut short
        // And the counter of its answer cut short, to its own question on a
        // quiet line since its last scan, that fell back from its scans of
        // the count going on, whole or cut (the latest such; when it came):
        // a scan of a count begun anew since, which the unit cannot give
        // again in that count. Where the other units then show that count,
        // it is this count's cut counter, and that scan's (cutGivenTicks).
        int64_t cutFellTicks = INT64_MIN;
        int64_t cutFellAtUs = INT64_MIN;
        int64_t cutGivenTicks = INT64_MIN;
        // The questions of its last whole answers without a counter (by
        // their number, modulo kBlanksKept): enough to reach back over as
        // many of them as the scans the unit can have taken in a good many
        // intervals since its last scan, where they outnumber those scans
        // (then one of them was "no data").
        static constexpr int kBlanksKept = 64;
        int64_t blankAskedUs[kBlanksKept] = {};
        int64_t firstBlankAskedUs = INT64_MIN; // and the first of them since its last scan
        // Since the connection was last made anew: no answer of it that
        // could not be used, nor a scan flagged without a counter, came
        // before its first scan; and that scan skipped scans taken before
        // that connection, more than its questions unanswered can have
        // handed out.
        bool plainSinceReconnect = false;
        bool skippedAtReconnect = false;
        // Questions put to it after the one its last scan taken answered
        // ("no data" aside): those still out when it came count too.
        int64_t askedSinceScan = 0;
        int64_t unusableAtUs = INT64_MIN; // its last answer that could not be used came then
        bool lastFlagged = false;       // its last scan taken was flagged invalid
        uint32_t lastCounter = 0;       // and had this counter
        // Its last scan of the count before, flagged invalid, may be of the
        // count begun anew: a counter before it may fall back from it.
        bool flaggedInDoubt = false;
        uint32_t flaggedInDoubtCounter = 0;
        bool hasValues = false;         // the last valid scan's values
        int16_t lastValues[10] = {};
        // Its last valid scans taken in this count (ticks, when each came),
        // those the merger decided as a gap among them: where a count begun
        // anew puts them in doubt, they bound it all the same. (A unit read
        // far behind while another went unread hands out a long run of them,
        // each going on from the one before, before the count is seen begun
        // anew: the run's first ones bound it tightest, so a few seconds of
        // short intervals are kept, not only the last few scans.)
        static constexpr int kRecent = 256;
        std::pair<int64_t, int64_t> recent[kRecent] = {};
        int recentCount = 0;
    };
    struct Count {
        int64_t beganUs = 0;      // when it was first seen
        int64_t loUs = INT64_MIN; // its counter's 0 lies after this
        int64_t firstAfterUs = INT64_MIN; // (begun anew) its first scan was taken after this
        int64_t hiUs = INT64_MAX; // and no later than this
        bool settled = false;
        int64_t originTicks = 0;  // the PC's ticks of its counter's 0, once settled
        bool haveFirst = false;
        int64_t firstTicks = 0;   // the earliest scan of it read
        int64_t firstReadUs = 0;  // when its first scan came
        int64_t improvedUs = 0;   // when a read last tightened hiUs
        int64_t scansRead = 0;
        int64_t scansHeldBefore = 0; // of them, the run's first answer, which the run before may have left
        int32_t heldUnit = -1;       // the unit that answer was taken for, and its counter
        uint32_t heldCounter = 0;
        int64_t readingSinceUs = 0;
        int64_t lastReadUs = 0;
        bool seenAppear = false;  // a scan read just after the unit had none new
        bool sampled = false;     // a sample of it went out
        // (Begun anew, not yet placed.) A unit handed out a scan far behind
        // the time since its scan before, skipping scans, a silence, a new
        // connection or unusable answers between: the count may have begun
        // anew unseen after that scan before came, its counters going on
        // past the count before's. Where it did, the scans read since then are its own:
        // where they bound it (and the first of them, and when it came).
        int64_t unseenAfterUs = INT64_MIN;
        int64_t hiSinceUs = INT64_MAX;
        int64_t firstTicksSince = 0;
        int64_t firstReadSinceUs = 0;
        int64_t improvedSinceUs = 0; // when a read last tightened hiSinceUs
    };

    UnitState* Unit(int32_t unit);
    const UnitState* Unit(int32_t unit) const;
    void Process(int64_t nowUs);
    void TakeAnswer(const Question& q, const DataAnswer& a);
    // The answers held after questions given up: those beyond the questions
    // out go to the ones given up (false: the run ended meanwhile). Skipped:
    // the first answer after them is none of theirs.
    bool TakeLateHeld();
    bool LateHeldSkipped(const DataAnswer& a);
    // The held answer taken in doubt was the run before's: its scan goes,
    // and its question waits for the answers held after it.
    void ForgetHeldInDoubt();
    // A count begun anew may show in this answer: what it is judged by.
    void SeeRestart(const UnitState& u, const Question& q, const DataAnswer& a, const int16_t* values,
                    int64_t setAsideTakenByUs = INT64_MAX);
    // scansUnread: answers of the unit since its last scan that carried a
    // scan it could not read; unusable: its answers that could not be used
    // since then (since the connection was made anew, where it was).
    void TakeScan(UnitState& u, const Question& q, const DataAnswer& a, const int16_t* values,
                  int64_t scansUnread = 0, int64_t unusable = 0);
    void TakeNoData(UnitState& u, const Question& q, const DataAnswer& a, bool whole);
    void NoteUsable(int64_t atUs);
    void NoteUnusable(int error, int64_t atUs);
    void NoteAnswered(int64_t atUs);
    void NoteDuration(UnitState& u, int64_t us);
    // The median of the unit's last answer times (0 while fewer than atLeast
    // are known), and the longest of them.
    static int64_t UsualDurationUs(const UnitState& u, int atLeast);
    static int64_t LongestDurationUs(const UnitState& u);
    int64_t RoundUs() const;
    int64_t UnitWaitUs(int32_t unit) const;
    int64_t LastHeardWithinUs(int32_t unit) const;
    bool ShortNoData(const UnitState& u) const;
    // The unit's next scan was taken an interval ago or more by the clock.
    bool ScanDue(const UnitState& u, int64_t atUs) const;
    Step Decide(int64_t nowUs);
    Step NextQuestion(int64_t nowUs);
    Step Silence(int64_t nowUs);
    // Until when the reads after a stop go on.
    int64_t StopReadEndUs() const;
    void Finish(Ending ending, int64_t nowUs);
    void CountTail(int64_t nowUs);
    void Settle(int64_t nowUs, bool force);
    void Emit(int64_t nowUs);
    void EmitUnaligned(int64_t nowUs);
    void NewCount(int64_t nowUs);
    // mayBeAnswered: their answers may still come (else the instrument did
    // not hear them).
    void NoteGivenUp(bool mayBeAnswered = true);
    void JudgeRestart(const UnitState& u, const DataAnswer& a);
    // The counter falls back from the unit's scans handed out cut short in
    // the count going on (no whole scan of it need show that).
    bool BelowCut(const UnitState& u, uint32_t counter) const;
    // A scan another unit handed out at atUs with these ticks (of the count
    // going on) may be of the count the restart seen began anew: after the
    // restarting unit's last scan was asked for.
    bool MayBeOfRestart(int64_t ticks, int64_t atUs) const;
    void ConfirmRestart();
    // A unit's first scan of the count begun anew, going on from its scans
    // before (the last came at afterUs) that were forgotten as in doubt,
    // no answer it could not use after them (the last came at
    // unusableAtUs): those were of this count, and bound where it began.
    void BoundByForgotten(int32_t unit, int64_t ticks, int64_t afterUs, int64_t unusableAtUs);
    // Scans forgotten as in doubt that no count before the one going on
    // (not placed yet) can have taken by the time it began, as its reads
    // bound it: they were its own, and bound it too.
    void BoundByForgottenPastBefore();
    void DropRestart();
    // A whole answer of the other form that showed a scan, to the unit's
    // own question on a quiet line.
    void NoteOtherScan(UnitState& u, const DataAnswer& a);
    // A scan set aside unread (m_setAside), its question the unit's.
    void SetScanAside(int32_t unit, const DataAnswer& a);
    // The unit's scan with this counter is the next after the one set
    // aside: when that one was taken by (INT64_MAX: it is not). Read once.
    int64_t TakeSetAside(int32_t unit, uint32_t counter);
    // The while for a scan handed out late ran out.
    void LateScanLapsed();
    template <typename Doubt>
    int64_t ForgetUnplacedInDoubt(int32_t except, Doubt doubt, std::vector<CScanMerger::Forgotten>* forgotten);
    // fellBack: the unit's counter fell back from its last scan, or gave it again.
    void HeardAfterLateScan(const UnitState& u, const Question& q, bool fellBack = false);
    // No scan read says the count was counting before the start.
    bool ReadsAllowStart(const Count& c) const;
    bool OfRunBefore(const UnitState& u, const DataAnswer& a) const;
    // The run's only scans read are its first answer, which the run before
    // may have left, and this answer goes back from it: that one was the
    // run before's.
    bool HeldOfRunBefore(const UnitState& u, const DataAnswer& a) const;
    // So too where this answer, another unit's first scan, lies before the
    // scan that first answer held.
    bool HeldPassedBy(const UnitState& u, const DataAnswer& a) const;
    // So too where other units were read since, and this answer gives the
    // held one's counter again with other values, the held one its unit's
    // only scan read.
    bool HeldOfRunBeforeAmongOthers(const UnitState& u, const DataAnswer& a) const;
    // Every scan read so far goes, the run's count as it was at its start.
    void ForgetScansRead();
    // The scans read so far were the run before's: forgets them and what
    // the units were taken to hold after them.
    void DropReadsOfRunBefore();
    void ForgetRunBefore(const UnitState& u, const DataAnswer& a, bool otherUnit = false);
    int64_t PcTicksOfUs(int64_t us) const;
    int64_t UsOfTicks(int64_t ticks) const;
    int64_t TickUs() const;
    int64_t IntervalTicks() const;
    int64_t TakenByUs(const Question& q, int64_t answerUs) const;
    void Log(std::string text);
    void Tell(Notice::Kind kind, int64_t value);
    Losses ClassifyGap(int64_t missing, int64_t flagged, int64_t dropped, int count = INT32_MAX,
                       int64_t ticks = INT64_MAX);
    bool AllCaughtUpSince(int64_t us) const;

    ReceptionPlan m_plan;
    CDataAnswerReader m_reader;
    CScanMerger m_merger;
    std::vector<UnitState> m_units;
    std::deque<Question> m_questions;
    int32_t m_pendingAsk = 0;      // the unit of the Ask step handed out
    bool m_askPending = false;
    int64_t m_followUntilUs = INT64_MAX; // the answers to the questions put again come by then
    int64_t m_lastPutUs = INT64_MIN;
    bool m_quietAtLastPut = true;  // no answer was begun on the line when it was put
    bool m_allAnswered = false;    // every question put so far was answered (none given up)
    size_t m_strayRun = 0;         // bytes that answered no question since the last answer
    bool m_strayRunBeganAnswer = false; // and the first of them began one (an answer nobody awaited)
    // The first answer of the run, while the run before may have left
    // answers on the line: held until it is clear whether another follows
    // (then it was the run before's).
    int m_answersBefore = 0;
    bool m_holding = false;
    DataAnswer m_held;
    // It came as soon as the unit answers after this run's question was put
    // again; and the answer after it, held too: both may be this run's, the
    // first the run before's only where a third follows.
    bool m_heldSoon = false;
    bool m_heldPair = false;
    DataAnswer m_heldNext;
    int64_t m_holdUntilUs = INT64_MAX;
    bool m_takingHeld = false;
    // The held answer, a scan that came far later than the instrument's
    // answers do, was taken for this run's first question as nothing
    // followed in time: the run before's all the same where the answers
    // after it outnumber the questions put since. While its scan is the
    // only one read, the next answers are held until that is clear.
    bool m_heldInDoubt = false;
    // The held answer in doubt holds no scan: it stays in doubt while no
    // scan is read after it.
    bool m_heldInDoubtNoScan = false;
    // Answers the run before left that may still come after the held one in
    // doubt, where it was one of them.
    int m_heldInDoubtFollowing = 0;
    // The held answer taken for this run's came right after another the
    // run before left, thrown away: the instrument was answering that
    // run's questions then.
    bool m_heldBehindOthers = false;
    // An answer showed the held one the run before's, and its question's
    // own answer may still follow: the wait for it is set.
    bool m_owedFollows = false;
    Question m_heldQuestion;
    UnitState m_heldUnitBefore; // its unit as it was before the answer was taken
    bool m_heldEndHadCounter = false; // and the last counter read then
    uint32_t m_heldEndCounter = 0;
    // The run heard nothing but the held answer taken: no bytes that
    // answered no question, no answer after it.
    bool m_onlyHeldHeard = false;
    bool m_strayHeard = false;
    // Questions given up whose answers may still come, in turn, before the
    // next questions': the answers after them are held until it is clear
    // how many came (TakeLateHeld gives the first ones to those given up).
    std::deque<Question> m_givenUp;
    std::deque<DataAnswer> m_lateHeld;
    // Until when the read last handed out waits (INT64_MIN: the last step
    // was no read).
    int64_t m_readUntilUs = INT64_MIN;
    // Questions given up that were forgotten when the first answer after
    // them was taken for a question out (LateHeldSkipped): their answers
    // may still come, in turn, before those of the questions out. Until the
    // questions out are answered, the reader awaits them too: answers cut
    // short that came one after the other must not be read as one.
    int m_givenUpForgotten = 0;
    int64_t m_lastLookUs = INT64_MIN; // the worker last read the line then
    int64_t m_takenAtUs = INT64_MIN;  // the answers on the line were last taken then
    int64_t m_lastAnswerInBatchUs = 0;
    int64_t m_lastOldQuestionUs = INT64_MIN; // the last question answered in the current count began to go out then

    // A unit's counter fell back: the count began anew, unless the next
    // answers say the answer was none of its scans.
    struct RestartSeen {
        bool active = false;
        bool sameCounter = false; // the unit's last counter again, with other values
        bool noneBeyond = false;  // and no unit had been read past it then
        bool alone = false;       // its question was put on a quiet line, every one before it answered
        bool afterSilence = false; // its answer was the first after a silence
        bool flagged = false;     // the scan was flagged invalid (a lone unit's): no values
        bool cut = false;         // the answer was cut short: its counter came, its values did not
        int32_t unit = 0;
        uint32_t counter = 0;
        int16_t values[10] = {};
        int64_t putUs = 0;
        int64_t atUs = 0;
        int64_t takenByUs = 0; // the scan was taken by then
        int64_t setAsideTakenByUs = INT64_MAX; // the scan an interval before it, set aside, by then
        // Its unit's scans of the other form going on to it from one that
        // fell back (UnitState::otherShown): the new count began by then.
        int64_t otherTakenHiUs = INT64_MAX;
        int64_t oldQuestionUs = INT64_MIN;
        int64_t newLoUs = INT64_MIN; // "no data" since, of the unit that fell back: the new count's bound
        int64_t oldLoUs = INT64_MIN; // "no data" since: the count's bound, where it goes on
        int64_t flaggedSince = 0;    // scans the unit flagged without a counter since
        // Its own flagged scan since, going on from the counter that fell
        // back, at or before the scan it had reached in the count as it
        // was (the furthest such counter): none of that count's.
        bool flaggedOnOwn = false;
        uint32_t flaggedOnOwnCounter = 0;
        // The other units' scans that came after its answer: the instrument
        // answers in turn, so where the count began anew they are its scans.
        struct Later {
            int32_t unit = 0;
            uint32_t counter = 0;
            int16_t values[10] = {};
            int64_t atUs = 0;
            int64_t takenByUs = 0;
            bool inDoubt = false;
            int64_t afterUs = INT64_MIN;      // the unit's scan before came then
            int64_t unusableAtUs = INT64_MIN; // and its last answer that could not be used
        };
        std::vector<Later> later;
        // The unit's flagged scans since, going on from the counter that
        // fell back: the new count's, where it began anew.
        std::vector<std::pair<uint32_t, int64_t>> flaggedOn;
    };
    RestartSeen m_restart;
    // The last counter seen to fall back (or given again with other
    // values) that was judged none of the unit's scans, in this count.
    struct DroppedRestart {
        bool active = false;
        int32_t unit = 0;
        uint32_t counter = 0;
        int64_t atUs = 0; // its answer came then
    };
    DroppedRestart m_dropped;
    // A scan that came alone far later than the unit asked answers, set
    // aside as perhaps the answer to another question (one given up, or one
    // the run before left): whoever handed it out, it was taken by the time
    // its bytes came. Where the unit asked then hands out next the scan an
    // interval on from it, the two are of one count, and it bounds where
    // that count began as the unit's own scan would (read only once).
    struct SetAside {
        bool active = false;
        int32_t unit = 0; // the unit whose question was out
        uint32_t counter = 0;
        int64_t takenByUs = 0;
        int64_t cameUs = 0;
    };
    SetAside m_setAside;
    // A scan not used, its question in doubt after questions given up,
    // behind every unit's last scan of the count going on: whichever unit
    // handed it out, the count began anew by the time it was taken (then;
    // INT64_MAX: none such since the last scan taken).
    int64_t m_asideFellBackByUs = INT64_MAX;
    // A unit's whole answers of the other form, to its own questions on a
    // quiet line, gave one counter twice with other values: one count
    // hands out no scan twice, so the count going on began anew, unseen,
    // by the time the second was taken (then; INT64_MAX: none such).
    int64_t m_otherFellBackByUs = INT64_MAX;
    // The other units' scans forgotten as in doubt when the count last began
    // anew (its ticks as the count before gave them).
    std::vector<CScanMerger::Forgotten> m_forgotten;
    // A unit handed out a scan far behind the time since its last one (after
    // a silence, answers that could not be used): the scan may be the old
    // count's held, or a count begun anew meanwhile. The samples from it on
    // wait until every other unit was read once more after it (their
    // counters tell), a while at most; where the while runs out first, the
    // other units' scans it may be joined with are in doubt (LateScanLapsed).
    // So too a unit's first scan of the count, come long after another unit
    // at it or past it was asked for its last one.
    struct LateScan {
        bool active = false;
        int32_t unit = 0;
        int64_t ticks = 0;
        int64_t atUs = 0;
        int64_t sinceUs = INT64_MIN; // the unit's question before it was put then
        bool caused = false;         // a silence, a new connection or unusable answers ended since
        bool contradicted = false;   // the unit's own "no data" showed its scan of another count
        int64_t oldQuestionUs = INT64_MIN; // the last question answered in the count going on before it
        bool untilHeard = false;     // the while lasts until the others were read (or the end)
        std::vector<bool> heard; // the other units read since, by place
    };
    LateScan m_late;
    std::vector<Count> m_counts;
    std::deque<CScanMerger::Decided> m_unplaced; // samples of counts not placed yet
    std::deque<Sample> m_out;
    std::deque<Notice> m_notices;

    // Samples.
    bool m_haveSample = false;
    int64_t m_lastSampleTicks = 0;
    int64_t m_flaggedCarried = 0;
    int64_t m_droppedCarried = 0;
    int64_t m_lastPassEndUs = 0;

    // Why scans went missing: a silence or answers that could not be used
    // came before the next gap.
    enum class Cause { None, Silence, Unusable };
    void PendCause(Cause cause);
    struct Pending {
        Cause cause = Cause::None;
        int64_t silentMs = 0;
        // Whole answers' worth of bytes that answered no question: scans
        // the instrument handed out that reached the PC and made no sample.
        int64_t strayScans = 0;
        // Where the merger stood when the first of those came: a sample it
        // had decided by then owes its gap to none of them (a count placed
        // late hands out its samples only after them).
        int count = 0;
        int64_t from = INT64_MIN;
        // The furthest scan of that count a unit had handed out by then: a
        // sample at or before it that follows the one before with nothing
        // missing tells nothing of what the cause cost, which shows in a
        // gap after it.
        int64_t reached = INT64_MIN;
    };
    // One a place the merger stood at: while samples wait to be placed, a
    // cause that came after the merger decided more is owed only by the
    // samples decided after it, not by those between the two.
    static constexpr size_t kMaxPending = 64;
    std::deque<Pending> m_pending;
    Pending& PendingHere();
    bool CausePending(Cause cause) const;

    // The last silence, new connection or stretch of unusable answers
    // ended then.
    int64_t m_causeAtUs = INT64_MIN;

    // Silence.
    bool m_silent = false;
    bool m_answerEndsSilence = false; // the answer being taken is the first after a silence
    bool m_lineGone = false;
    int64_t m_firstUnansweredUs = 0;
    int64_t m_lastAnswerUs = 0;
    int64_t m_lastReconnectUs = INT64_MIN;
    int64_t m_reconnectBeganUs = INT64_MIN; // the worker was told to make the connection anew then
    bool m_reconnectDue = false;
    bool m_toldNotAnswering = false;

    // Answers that cannot be used, and refusals.
    int m_unusable = 0;
    int64_t m_lastUsableUs = 0;
    bool m_unusableTold = false;
    int64_t m_refusedSinceUs = -1;
    int m_countersRefused = 0;

    // How far behind the clock the reads were where the instrument's
    // buffer overflowed (-1: it never did): what it holds.
    int64_t m_overflowLagTicks = -1;

    // Answers too slow for the interval.
    int64_t m_slowSinceUs = -1;
    bool m_slowTold = false;

    // The stop.
    bool m_stopped = false;
    bool m_readOnAtStop = false;
    int64_t m_stopUs = 0;
    int64_t m_stopTicks = 0;
    int64_t m_goTicks = 0;

    EndInfo m_end;
    int64_t m_logged = 0;
};
