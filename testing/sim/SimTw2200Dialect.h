#pragma once
// The TW2200 family's command language: the TW8400 table without the commands
// this one-unit family lacks, with the rows whose parameters differ replaced,
// and answers that end with CR LF, two-character error answers and only the
// 26-byte sample answer.

#include "testing/sim/SimDialect.h"

namespace kxsim {

class SimTw2200Dialect : public SimDialect {
public:
    SimTw2200Dialect();

    int FirstUnit() const override { return 0; }
    int LastUnit() const override { return 0; }
    int FirstChannelOfUnit(int) const override { return 1; }

    std::string Terminator() const override { return "\r\n"; }
    std::string ErrorAnswer(int code) const override; // "e1".."e6"
    // Always the 26-byte form; without valid data only its first two bytes,
    // on which the family's readers stop.
    std::string SampleAnswer(int answerType, const SimSampleBlock& block) const override;

private:
    static std::vector<SimCommandRow> Rows();
};

} // namespace kxsim
