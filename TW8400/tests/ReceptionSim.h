#pragma once
// The reception core against the simulated instrument on one virtual clock:
// no sockets, no threads, no waiting. A schedule (made from a seed, or by
// hand for a named case) says what the instrument and its line do and when;
// the run feeds the core through the same loop the devices use
// (FeedReception) on a line whose time is the virtual clock's, and checks
// every sample and the losses told against what the instrument really did.

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "TW8400/ReceptionCore.h"

namespace receptionsim {

// What happens to the instrument or its line at a moment of the run.
struct Event {
    enum class Kind {
        FullNoData,      // a unit answers "no data" whole from now on (count answers; 0: for good)
        InvalidData,     // a unit answers "no data" count times although it holds scans
        Flagged,         // a unit (-1: every unit) hands out count scans flagged invalid from the next
        FlaggedNoCounter,// the same without their counters
        StrayLineFeed,   // a line feed after (value 1: before) count answers of a unit
        CutAnswer,       // count answers of a unit cut to value bytes (0: half)
        HeldAnswer,      // the next answer of a unit held value us
        Silence,         // the instrument answers nothing for value us
        NeverHeard,      // count questions of a unit are not heard
        Overflow,        // the units keep only value scans for count us
        Restart,         // the instrument counts anew (value 1: on its grid of scans)
        SlowUnit,        // a unit's answers take value us longer for count us
        Stall,           // the PC's worker stands still value us
        OtherForm,       // count answers of a unit in the other form
        ErrorAnswer,     // count answers of a unit are "e03"
        DropConnection,  // the connection goes at the next answer
        DropOnConnect,   // the instrument drops what it holds when a connection is made (mode)
    };
    int64_t atUs = 0;
    Kind kind = Kind::Silence;
    int unit = -1; // the unit's place in the plan (0 the first), -1 every unit
    int64_t value = 0;
    int64_t count = 1;
};

struct Schedule {
    uint64_t seed = 0;
    bool tw2200 = false;
    int units = 1;
    int64_t intervalUs = 100000;
    int answerLength = 28;
    bool serial = false;          // bytes come in pieces at the line's pace
    int64_t byteUs = 87;          // a byte's time on the serial line
    int64_t answerUs = 400;       // a unit's usual answer time
    std::vector<int64_t> unitExtraUs; // more for some units
    double stallChance = 0.0;     // the PC's worker stands still now and then
    int64_t stallMeanUs = 0;
    int64_t standAfterAskUs = 0;  // the worker stands still this long after a question went out,
    int standEvery = 1;           //   every this many questions
    int64_t heldUpUs = 0;         // a question reaches the unit this much later than it would,
    int heldUpEvery = 1;          //   every this many questions (a busy network stack)
    int64_t runUs = 10000000;     // from the start to the stop
    bool countFromBefore = false; // the instrument counted before the run began
    uint32_t counterOrigin = 0;
    int64_t stopCount = 0;        // the run ends at its own sample after this many
    int64_t cutStopAfterUs = -1;  // a stop that cannot wait: the exchanges are cancelled this long after it
    int64_t triggerAt = 0;        // the recording begins at this sample (a start trigger), keeping
    int64_t preTrigger = 0;       //   this many before it
    bool secondRun = false;       // a second run follows on the same connection
    std::vector<Event> events;
    std::string Describe() const;
};

// Makes a schedule from a seed; clean: no fault at all (the instrument
// loses nothing, every answer comes whole within the wait).
Schedule MakeSchedule(uint64_t seed, bool clean = false);

struct Outcome {
    bool ok = true;
    std::vector<std::string> failures;
    int64_t samples = 0;
    int64_t answers = 0;
    int64_t virtualUs = 0;        // the runs' virtual time
    CDevice::ScanLosses losses;
    CReceptionCore::Ending ending = CReceptionCore::Ending::Running;
    bool tooSlowAtEnd = false;    // the end said the answers were too slow for the interval
    // The notices, each with its time from the run's start.
    std::vector<std::pair<int64_t, CReceptionCore::Notice>> notices;
    // When each recorded sample was handed out, from the run's start.
    std::vector<int64_t> sampleTimes;
    // How far off its time the furthest sample of a count begun anew lay.
    int64_t restartedLateTicks = 0;
    int64_t scansTaken = 0;       // the instrument's scans
    int64_t heldAtRestarts = 0;   // scans the units still held when the count began anew
};

Outcome RunSchedule(const Schedule& schedule);

} // namespace receptionsim
