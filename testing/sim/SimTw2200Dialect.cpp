/*
 * Builds the TW2200 command table from the TW8400 rows by removing some and replacing others, then
 * hands it to the SimDialect base with the default settings and one storage. The answer overrides
 * reshape what the base produces or fix the form it is asked for.
 */
#include "testing/sim/SimTw2200Dialect.h"

#include <algorithm>

namespace kxsim {

namespace {

using K = SimCommandKind;
using A = SimAction;

const SimSlotDefault kTw2200Defaults[] = {
    {"SSI", "", "0,1.000000"},
    {"SDT", "", "26,1,1,0,0,0"},
    {"IUN", "0", "1"},
    {"ITY", "0", "KV52-121,1.00"},
    {"ISN", "0", "0000001,1.00"},
};

// The instrument's one storage with a recording in it.
std::vector<SimStorageDefault> Tw2200Storages()
{
    return {{1, 1048576, {{"TW2DATA.DAT", 1200, "2026/02/03 12/00/00"}}}};
}

} // namespace

std::vector<SimCommandRow> SimTw2200Dialect::Rows()
{
    std::vector<SimCommandRow> rows = Tw8400Rows();
    // No code in this list appears among the changed rows below, so the replacements do not bring
    // a removed command back.
    RemoveRows(rows, {"EPC", "ICR", "IIS", "IMS", "IPG", "IPI", "IPL", "ISM", "SCR", "SGS", "SIS", "SMS", "SPA",
                      "SPG", "SPI", "SPL", "SSM", "SIB", "SUS", "IUS", "ERE", "ERS", "IGS"});
    // The fifth field ties an inquiry to its setting: IDT carries "SDT", the same code under which
    // the defaults above hold their text. Changing it on one side only would part the two.
    const SimCommandRow changed[] = {
        {"SAC", K::Setting, "uc", "(if)4", "SAC"},
        {"IAC", K::Inquiry, "uc", "(if)4", "SAC"},
        {"SAO", K::Setting, "", "ii", "SAO"},
        {"SSA", K::Setting, "", "i5", "SSA"},
        {"ISA", K::Inquiry, "", "i5", "SSA"},
        {"SEA", K::Setting, "", "i5", "SEA"},
        {"IEA", K::Inquiry, "", "i5", "SEA"},
        {"SSG", K::Setting, "", "i5f", "SSG"},
        {"ISG", K::Inquiry, "", "i5f", "SSG"},
        {"SST", K::Setting, "", "i6", "SST"},
        {"IST", K::Inquiry, "", "i6", "SST"},
        {"SET", K::Setting, "", "i6", "SET"},
        {"IET", K::Inquiry, "", "i6", "SET"},
        {"SDT", K::Setting, "", "i6", "SDT"},
        {"IDT", K::Inquiry, "z", "i6", "SDT"},
        {"SII", K::Setting, "", "(fi)5", "SII"},
        {"III", K::Inquiry, "", "(fi)5", "SII"},
        {"IAM", K::Inquiry, "z", "i", "SAM"},
        {"IAP", K::Inquiry, "z", "i", "SAP"},
        {"IBS", K::Inquiry, "z", "i", "SBS"},
        {"ISI", K::Inquiry, "z", "ip", "SSI"},
        {"ILS", K::Inquiry, "z", "iii", "ILS"},
        {"SCC", K::Setting, "c", "iffiffit", "SCC"},
        {"ICC", K::Inquiry, "c", "iffiffit", "SCC", A::None, SimAnswerForm::EightFields},
        {"EBA", K::Action, "ui10", "", "", A::BalanceFlagged},
        {"EME", K::Action, "i", "", "", A::StartMeasuring},
        {"EMD", K::Action, "", "", "", A::StopMeasuring},
    };
    for (const auto& row : changed)
        ReplaceRow(rows, row);
    return rows;
}

SimTw2200Dialect::SimTw2200Dialect()
    : SimDialect("TW2200", Rows(), {std::begin(kTw2200Defaults), std::end(kTw2200Defaults)}, Tw2200Storages())
{
}

const SimDialect& SimDialect::Tw2200()
{
    // Built on the first call, which the language makes thread-safe, and kept until the program
    // ends, so callers may hold on to the reference.
    static const SimTw2200Dialect dialect;
    return dialect;
}

std::string SimTw2200Dialect::ErrorAnswer(int code) const
{
    // The clamp keeps the code to one digit: 0 gives "e1" and 9 gives "e6", each followed by CR
    // LF.
    return "e" + std::to_string(std::clamp(code, 1, 6)) + Terminator();
}

std::string SimTw2200Dialect::SampleAnswer(int, const SimSampleBlock& block) const
{
    // The requested answer type is ignored; 1 selects the 26-byte form in the base.
    std::string out = SimDialect::SampleAnswer(1, block);
    // A block that is flagged or wholly without data keeps its full length even though it is not
    // valid.
    if (!block.valid && !block.flagged && !block.wholeNoData)
        out.resize(2);
    return out;
}

std::string SimTw2200Dialect::OtherFormSampleAnswer(int, const SimSampleBlock& block) const
{
    // Type 0 makes the base build its 28-byte form, whatever type was asked for.
    return SimDialect::SampleAnswer(0, block);
}

} // namespace kxsim
