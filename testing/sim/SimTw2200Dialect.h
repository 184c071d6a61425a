#pragma once
// The TW2200 family's command language: the TW8400 table without the commands
// this one-unit family lacks, with the rows whose parameters differ replaced,
// and answers that end with CR LF, two-character error answers and only the
// 26-byte sample answer, whose counter counts tenths of a second. The unit
// (0) tells the model text of a KV52-121 until a test says otherwise.

#include "testing/sim/SimDialect.h"

namespace kxsim {

class SimTw2200Dialect : public SimDialect {
public:
    SimTw2200Dialect();

    int FirstUnit() const override { return 0; }
    int LastUnit() const override { return 0; }
    int FirstChannelOfUnit(int) const override { return 1; }
    // Voltage, thermocouple and resistance units (1) and the pulse unit (8).
    bool IsReadableUnitType(int type) const override { return type == 1 || type == 8; }

    std::string Terminator() const override { return "\r\n"; }
    std::string ErrorAnswer(int code) const override; // "e1".."e6"
    // Always the 26-byte form; without valid data only its first two bytes,
    // on which the family's readers stop.
    std::string SampleAnswer(int answerType, const SimSampleBlock& block) const override;
    // The family has no other form: an answer of the TW8400's 28-byte form.
    std::string OtherFormSampleAnswer(int answerType, const SimSampleBlock& block) const override;
    // The family counts tenths of a second since measuring began.
    int64_t CounterTickUs() const override { return 100000; }

private:
    static std::vector<SimCommandRow> Rows();
};

} // namespace kxsim
