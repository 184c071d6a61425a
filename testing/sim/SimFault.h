#pragma once
// A fault the simulated instrument injects into its answers on demand.

#include <string>
#include <utility>

namespace kxsim {

enum class SimFaultKind {
    Silence,        // no answer at all; the command is not carried out
    ErrorAnswer,    // the error answer of code `value` (1..6) instead; not carried out
    InvalidData,    // "RRB" only: the no-valid-data answer; no scan is used up
    StrayLineFeed,  // an extra LF after the answer (`value` 1: before it)
    ShortAnswer,    // the answer cut to `value` bytes (0: half; below 0: that many bytes fewer); a text answer keeps its end mark
    DropConnection, // the front closes the connection instead of answering
    // "RRB" only: the unit's "no data" answers (it has nothing new, or an
    // InvalidData fault says so) come in the full form of a scan's answer,
    // with the no-valid-data bit and a zero counter, as some instruments
    // send it. Only such answers use it up.
    FullNoData,
    // The answer is carried out at once but held `value` ms (wall time)
    // before it goes: an answer that comes after the PC stopped waiting.
    // The front answers nothing else meanwhile, as an instrument that
    // answers in order.
    HeldAnswer,
    // "RRB" only: the answer in the other of the family's two forms (the
    // 26-byte form where the 28-byte one is set and the other way round; a
    // TW2200's one form gets the 28-byte form).
    OtherForm,
};

struct SimFault {
    SimFault(SimFaultKind kind_ = SimFaultKind::Silence, int value_ = 0, std::string command_ = {}, int count_ = 1,
             int after_ = 0)
        : kind(kind_), value(value_), command(std::move(command_)), count(count_), after(after_)
    {
    }
    // The same fault aimed at the answers to one unit alone.
    SimFault OnUnit(int unit_) const
    {
        SimFault f = *this;
        f.unit = unit_;
        return f;
    }

    SimFaultKind kind = SimFaultKind::Silence;
    int value = 0;
    // Only answers to this mnemonic; empty: the next answers, whatever the command.
    std::string command;
    // How many answers it spoils before it is used up.
    int count = 1;
    // How many answers it lets pass untouched before it starts to spoil
    // (an instrument that goes silent after a few answers).
    int after = 0;
    // Only answers to commands whose first parameter is this unit ("RRB 2");
    // -1: whatever the unit.
    int unit = -1;
};

} // namespace kxsim
