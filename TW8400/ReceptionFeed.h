#pragma once
// The reception's worker as a loop around CReceptionCore: it does what the
// core says on a line, tells the core the time of everything, and hands the
// samples and notices to the run. A device runs it on its instrument's
// driver; the simulation tests run the same loop on a line of their own
// with a clock of their own.

#include <cstdint>

#include "TW8400/ReceptionCore.h"

// The line a reception reads its instrument on.
class IReceptionLine {
public:
    virtual ~IReceptionLine() = default;
    // The steady clock's microseconds.
    virtual int64_t NowUs() = 0;
    // Puts the data read of a unit; false when the line failed.
    virtual bool Ask(int32_t unit) = 0;
    // When the last Ask began to send its question (INT64_MIN: not known,
    // the time after it stands): the worker may stand still between that
    // and the time after it, while the unit answers.
    virtual int64_t AskSentUs() { return INT64_MIN; }
    // What the line holds now, without waiting: the bytes read (0: none),
    // -1 when the line failed.
    virtual int Drain(char* buffer, int size) = 0;
    // Waits until bytes come or untilUs: the bytes read, 0 when none came,
    // -1 when the line failed.
    virtual int Read(char* buffer, int size, int64_t untilUs) = 0;
    // Makes the connection anew; true when it is up.
    virtual bool Reconnect() = 0;
    // Sleeps until untilUs; or less when stopEnds and a stop comes (once the
    // core knows of the stop, its pauses are what its reads on need).
    virtual void PauseUntil(int64_t untilUs, bool stopEnds) = 0;
    // While set the line refuses other callers (an answer is awaited).
    virtual void Owned(bool owned) { (void)owned; }
    // The run's exchanges were cancelled (a stop that cannot wait, a close):
    // the reception ends as it stands.
    virtual bool Cancelled() { return false; }
};

// The run a reception feeds.
class IReceptionSink {
public:
    virtual ~IReceptionSink() = default;
    // A sample, in order; false ends the run at it (its end sample, its
    // trigger) and abort: the run cannot go on (its record not written).
    virtual bool TakeSample(const CReceptionCore::Sample& sample, bool& abort) = 0;
    virtual void TakeNotice(const CReceptionCore::Notice& notice) = 0;
    // The end of a pass, with no answer awaited: the run's own duties.
    // False ends the run (it cannot go on); lineFailed: its own exchange
    // found the line gone.
    virtual bool EndOfPass(bool& lineFailed) = 0;
    // True once the user asked for the stop: the steady clock's
    // microseconds then, and the PC's ticks of the recording's go (0 when
    // it never went).
    virtual bool StopAsked(int64_t& stopUs, int64_t& goTicks, bool& readOn) = 0;
};

void FeedReception(CReceptionCore& core, IReceptionLine& line, IReceptionSink& sink);
