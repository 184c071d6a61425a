// The simulated instrument's command engine: settings kept and read back,
// errors for unknown commands and bad parameters, unit information, balance.

#include "testing/sim/SimInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kxsim;

namespace {

// Builds the expected answer from its fields: {"7", "7"} gives "*00 7,7\r". The head can be
// changed because one answer form starts with a bare "*".
std::string Values(const std::vector<std::string>& v, std::string_view head = "*00 ")
{
    std::string out(head);
    for (size_t i = 0; i < v.size(); ++i)
        out += (i ? "," : "") + v[i];
    return out + "\r";
}

// A valid parameter text for a format letter; n makes values differ.
std::string Sample(const SimDialect& d, char f, int n)
{
    // Unit numbers depend on the family: 2 is used unless its last unit is lower.
    if (f == 'u')
        return std::to_string(std::min(2, d.LastUnit()));
    switch (f) {
    // The position n goes into the text, so two fields stored in swapped order show up: an integer
    // at position 2 is 102, a real there is 2.250000. The letters with a fixed text cannot show
    // this.
    case 'i': return std::to_string(100 + n);
    case 'f': return std::to_string(n) + ".250000";
    case 'p': return "0.500000";
    case 't': return "T" + std::to_string(n);
    case 'U': return "2";
    case 'c': case 'C': return "3";
    case 'z': return "0";
    }
    // Reached only by a letter outside the set that TablesAreConsistent allows.
    return "?";
}

// The answer normally belongs to the inquiry. When it starts with "e" it is the setting's own
// answer, and the inquiry must then still give the untouched value.
struct RoundTrip {
    const char* set;
    const char* inquiry;
    const char* answer;
};

// Exact wire forms as the PC sends them: ", " between parameters, reals "%f".
const RoundTrip kRoundTrips[] = {
    {"SBS 1\r", "IBS\r", "*00 1\r"},
    {"SSI 0, 0.500000\r", "ISI\r", "*00 0,0.500000\r"},
    {"SUS 2, 3, 1, 0.000000, 10.000000, 2, -5.500000, 5.500000, 1, mV\r", "IUS 2, 3\r",
     "*1,0.000000,10.000000,2,-5.500000,5.500000,1,mV\r"},
    {"SMS 2, 1, 0.10, 60.00, 0\r", "IMS 2\r", "*00 1,0.10,60.00,0\r"},
    {"SRD 1, TEST01, 0, 1, 0, 1\r", "IRD\r", "*00 1,TEST01,0,1,0,1\r"},
    {"SSA 1, 2, 1, 1, 0, 1, 0\r", "ISA 1, 2\r", "*00 1,1,0,1,0\r"},
    {"SPI 4, 100\r", "IPI 4\r", "*00 100\r"},
    {"SGS 2, 1\r", "IGS 2\r", "*00 1\r"},
    {"SDT 2026, 12, 12, 4, 30, 0, 6\r", "IDT\r", "*00 2026,12,12,4,30,0,6\r"},
    {"SIB 1, 1, -2, 3, -4, 5, -6, 7, -8, 9, 32767\r", "RIB 1\r", "*00 1,-2,3,-4,5,-6,7,-8,9,32767\r"},
    {"SSM +1\r", "ISM\r", "*00 1\r"},              // integers come back in plain decimal
    {"SBS 1,0\r", "IBS\r", "e02\r"},                // a rejected setting leaves the slot alone
    {"SAP  7 \r", "IAP\r", "*00 7\r"},             // blanks around a parameter do not count
};

} // namespace

TEST(SimInstrument, SettingIsReadBackByItsInquiry)
{
    for (const auto& c : kRoundTrips) {
        // A new instrument for each row, so no row can pass on a value that an earlier one stored.
        SimInstrument sim;
        const std::string setAnswer = sim.Handle(c.set);
        if (std::string_view(c.answer).starts_with("e")) {
            EXPECT_EQ(setAnswer, c.answer) << c.set;
            EXPECT_EQ(sim.Handle(c.inquiry), "*00 0\r") << c.inquiry;
            continue;
        }
        EXPECT_EQ(setAnswer, "*00\r") << c.set;
        EXPECT_EQ(sim.Handle(c.inquiry), c.answer) << c.inquiry;
    }
}

// Every inquiry of a family's table reads back exactly what its setting
// stored, under its own key only.
static void CheckEveryPairedInquiry(const SimDialect& d, int expectedPairs)
{
    // Counts the pairs really checked. The loop skips inquiries that have no setting, so a pair
    // that came apart in the table would go unnoticed without the comparison at the end.
    int pairs = 0;
    for (const SimCommand& inq : d.Commands()) {
        if (inq.kind != SimCommandKind::Inquiry)
            continue;
        // An inquiry's slot holds the mnemonic of the command that fills it. Where that is no
        // setting, nothing can be stored over the wire and read back, so the inquiry is passed
        // over.
        const SimCommand* set = d.Find(inq.slot);
        if (!set || set->kind != SimCommandKind::Setting)
            continue;
        ++pairs;
        SCOPED_TRACE(d.Name() + " " + inq.mnemonic);
        std::string inqKeyLetters = inq.keys;
        // A 'z' key is a constant 0 that the inquiry sends and the setting does not. With these
        // removed both must have the same keys, or the parameters built below would name different
        // slots.
        std::erase(inqKeyLetters, 'z');
        ASSERT_EQ(set->keys, inqKeyLetters);
        ASSERT_EQ(set->values, inq.values);

        SimInstrument sim(d);
        std::vector<std::string> setParams, inqParams;
        for (size_t i = 0; i < set->keys.size(); ++i)
            setParams.push_back(Sample(d, set->keys[i], int(i)));
        std::vector<std::string> values;
        for (size_t i = 0; i < set->values.size(); ++i)
            values.push_back(Sample(d, set->values[i], int(i)));
        // On the wire the keys come first and the values follow, so SUS 2, 3, 1, ... stores under
        // unit 2, channel 3.
        setParams.insert(setParams.end(), values.begin(), values.end());
        size_t firstKey = std::string::npos;
        // k counts only the real keys, to give each the same sample as in the setting. With keys
        // "zi" the setting sends 100 and the inquiry "0, 100"; using i instead of k would ask for
        // 101.
        for (size_t i = 0, k = 0; i < inq.keys.size(); ++i) {
            if (inq.keys[i] == 'z') {
                inqParams.push_back("0");
            } else {
                if (firstKey == std::string::npos)
                    firstKey = i;
                inqParams.push_back(Sample(d, inq.keys[i], int(k++)));
            }
        }
        auto line = [](const std::string& m, const std::vector<std::string>& params) {
            std::string out = m;
            for (size_t i = 0; i < params.size(); ++i)
                out += (i ? ", " : " ") + params[i];
            return out + "\r";
        };
        const std::string term = d.Terminator();
        ASSERT_EQ(sim.Handle(line(set->mnemonic, setParams)), "*00" + term);
        // The eight-field form has no "00 " after its star, as in the IUS answer above.
        const std::string head = inq.form == SimAnswerForm::EightFields ? "*" : "*00 ";
        std::string expected = Values(values, head);
        // Values always ends in a single CR; it is exchanged for the family's own terminator,
        // whatever its length.
        expected.replace(expected.size() - 1, 1, term);
        EXPECT_EQ(sim.Handle(line(inq.mnemonic, inqParams)), expected);
        // Another key reads another slot (where the family has one).
        if (firstKey != std::string::npos) {
            std::vector<std::string> other = inqParams;
            const std::string& k = other[firstKey];
            // The new key must differ from the sample: 2 becomes 5, 3 becomes 4, and 100 becomes
            // 205. k refers to the very element being overwritten, which works because the literal
            // is chosen before the assignment.
            other[firstKey] = k == "0" || k == "2" ? "5" : (k == "3" ? "4" : "205");
            const std::string answer = sim.Handle(line(inq.mnemonic, other));
            EXPECT_NE(answer, expected);
        }
    }
    EXPECT_EQ(pairs, expectedPairs);
}

TEST(SimInstrument, EveryPairedInquiryReturnsWhatWasSet)
{
    // The number has to be raised or lowered whenever a setting with its inquiry is added to or
    // taken from the family's table.
    CheckEveryPairedInquiry(SimDialect::Tw8400(), 29);
}

TEST(SimTw2200, EveryPairedInquiryReturnsWhatWasSet)
{
    CheckEveryPairedInquiry(SimDialect::Tw2200(), 20);
}

TEST(SimInstrument, TablesAreConsistent)
{
    for (const SimDialect* d : {&SimDialect::Tw8400(), &SimDialect::Tw2200()}) {
        // Made anew for each family: the two may share a mnemonic, but neither may hold it twice.
        std::set<std::string> seen;
        for (const SimCommand& c : d->Commands()) {
            EXPECT_EQ(c.mnemonic.size(), 3u) << c.mnemonic;
            EXPECT_TRUE(seen.insert(c.mnemonic).second) << "twice: " << c.mnemonic;
            // 'z' is allowed among the keys only, as a value could not be compared with what a
            // setting stored.
            EXPECT_EQ(c.keys.find_first_not_of("ifptuUcCz"), std::string::npos) << c.mnemonic;
            EXPECT_EQ(c.values.find_first_not_of("ifptuUcC"), std::string::npos) << c.mnemonic;
            if (c.kind == SimCommandKind::Action) {
                // An action row keeps no slot to show its effect, so it has to name what is to be
                // done.
                EXPECT_NE(c.action, SimAction::None) << c.mnemonic;
            }
        }
    }
    // The instrument's mnemonics, each of which the PC may send.
    for (const char* m : {"SAC", "SAP", "SAM", "SBS", "SUS", "SCA", "SDT", "SGR", "SPI", "SSG", "SSL", "SST", "SSA",
                          "SIG", "SII", "SIL", "SRD", "SIB", "IAC", "IAM", "IAP", "IBS", "ICA", "IUS", "IDT", "IGR",
                          "IPI", "ISI", "IUN", "ISG", "ISL", "IST", "ISA", "IIG", "III", "IEG", "IEL", "IET", "IEA",
                          "IRD", "IFC", "IFL", "ILS", "ITY", "ISN", "ELR", "EDE", "EFA", "ELO", "RIB", "RMF", "RRB",
                          "SCR", "SGS", "IPG", "IPL", "IGS", "IMS", "ISM", "ERE", "ERS", "SIS", "SSI", "SEG", "SEL",
                          "SEA", "SET", "SMS", "SPA", "SPG", "SPL", "SSM", "ICR", "EBA", "EPC", "IIS"})
        EXPECT_NE(SimDialect::Tw8400().Find(m), nullptr) << m;
    // A count repeats the letter or bracket before it: "ii", then "if" twice, then "u" three
    // times.
    EXPECT_EQ(ExpandFormat("ii(if)2u3"), "iiififuuu");
}

TEST(SimInstrument, ParameterCountsMatchTheWire)
{
    // Field counts the PC's splitters insist on.
    const std::pair<const char*, size_t> counts[] = {
        {"IAC", 16}, {"ICA", 20}, {"IUS", 8}, {"IDT", 7}, {"IGR", 10}, {"ISI", 2}, {"ISG", 5}, {"ISL", 21},
        {"IST", 7}, {"ISA", 5}, {"III", 15}, {"IEG", 5}, {"IEL", 21}, {"IET", 7}, {"IEA", 5}, {"IRD", 6},
        {"ILS", 3}, {"ITY", 2}, {"ISN", 2}, {"IPG", 5}, {"IPL", 21}, {"IMS", 4}, {"ICR", 2}, {"IIS", 62},
        {"RIB", 10}, {"IUN", 1}, {"IGS", 1}, {"IPI", 1}, {"IAM", 1}, {"IAP", 1}, {"IBS", 1}, {"IIG", 1}, {"ISM", 1},
    };
    // The values string holds one letter per field, so its size is the field count. Find gives
    // null for an unknown mnemonic and is used unchecked here, so each name listed must be in the
    // table.
    for (const auto& [m, n] : counts)
        EXPECT_EQ(SimDialect::Tw8400().Find(m)->values.size(), n) << m;
}

struct ErrorCase {
    const char* line;
    const char* answer;
};

TEST(SimInstrument, BadCommandsGetTheirErrorAnswer)
{
    // The codes follow how far a command gets: e01 for an unknown mnemonic, e02 for a wrong number
    // of parameters or an unreadable one, e03 for a readable value out of range. "SSI 0, 1,5" is
    // e02 because the comma makes three parameters, and 2147483648 is e03, being one above the
    // largest 32-bit integer.
    const ErrorCase cases[] = {
        {"XYZ\r", "e01\r"},        {"sbs 1\r", "e01\r"},          {"SBSX 1\r", "e01\r"},
        {"\r", "e01\r"},           {"SB\r", "e01\r"},             {"SCC 1, 1\r", "e01\r"}, // the other family's
        {"SBS\r", "e02\r"},        {"SBS 1, 2\r", "e02\r"},       {"SBS x\r", "e02\r"},
        {"SBS 1.5\r", "e02\r"},    {"SBS \r", "e02\r"},           {"SSI 0, abc\r", "e02\r"},
        {"SSI 0, 1,5\r", "e02\r"}, {"SSI 0, nan\r", "e02\r"},     {"IBS 1\r", "e02\r"},
        {"SSL 1, , 1, 2\r", "e02\r"},
        {"SSI 0, 0\r", "e03\r"},   {"SSI 0, -1\r", "e03\r"},      {"ICA 31\r", "e03\r"},
        {"ICA 0\r", "e03\r"},      {"IUS 1, 11\r", "e03\r"},      {"IUS 1, 0\r", "e03\r"},
        {"IUN 31\r", "e03\r"},     {"SBS 2147483648\r", "e03\r"}, {"EBA 0, 2\r", "e03\r"},
        {"EBA 2, 0\r", "e03\r"},   {"RRB 2\r", "e03\r"},          {"RRB 0\r", "e03\r"},
    };
    // One instrument takes all the bad lines, so the two inquiries at the end show whether any of
    // them changed a setting.
    SimInstrument sim;
    for (const auto& c : cases)
        EXPECT_EQ(sim.Handle(c.line), c.answer) << c.line;
    // Nothing of it reached the settings.
    EXPECT_EQ(sim.Handle("ISI\r"), "*00 0,1.000000\r");
    EXPECT_EQ(sim.Handle("IBS\r"), "*00 0\r");
}

TEST(SimInstrument, LineEndsAreOptionalAndLeadingLineFeedIsIgnored)
{
    SimInstrument sim;
    EXPECT_EQ(sim.Handle("SBS 1"), "*00\r");
    EXPECT_EQ(sim.Handle("\nIBS\r\n"), "*00 1\r");
}

TEST(SimInstrument, LogoutIsNeverAnswered)
{
    SimInstrument sim;
    sim.InjectFault({SimFaultKind::ErrorAnswer, 3});
    EXPECT_EQ(sim.Reply("ELO\r").bytes, "");
    EXPECT_FALSE(sim.Reply("ELO\r").drop);
    EXPECT_EQ(sim.PendingFaults(), 1u); // the fault waits for an answer to spoil
    // Even with a parameter it does not take, ELO draws no error answer.
    EXPECT_EQ(sim.Handle("ELO 1\r"), "");
}

TEST(SimInstrument, UnitInformationComesFromTheUnitTable)
{
    SimInstrument sim;
    EXPECT_EQ(sim.Handle("IUN 1\r"), "*00 1\r");
    EXPECT_EQ(sim.Handle("IUN 2\r"), "*00 0\r");
    EXPECT_EQ(sim.Handle("ITY 0\r"), "*00 TW8400,1.00\r");
    EXPECT_EQ(sim.Handle("ISN 0\r"), "*00 0000001,1.00\r");
    sim.SetUnit(4, 4, "TW-P10", "2.01");
    // IUN tells which units are there: a unit that was set answers a number, an empty place
    // answers 0, as unit 2 did above.
    EXPECT_EQ(sim.Handle("IUN 4\r"), "*00 4\r");
    // A text left unset still keeps its comma, since the PC expects two fields in this answer.
    EXPECT_EQ(sim.Handle("ITY 4\r"), "*00 TW-P10,\r");
    EXPECT_EQ(sim.Handle("ISN 4\r"), "*00 ,2.01\r");
    // The slot is filled under the inquiry's own name, with an empty key list because ILS takes no
    // parameters.
    sim.SetSetting("ILS", {}, {"2", "1", "0"});
    EXPECT_EQ(sim.Handle("ILS\r"), "*00 2,1,0\r");
}

TEST(SimInstrument, BalanceStoresTheChannelsPresentValues)
{
    SimInstrument sim;
    sim.SetUnit(2, 1, "TW-V10");
    sim.SetSignal(3, SimSignal::Constant(1234));
    // Signals are numbered across units, ten channels to each: 12 is channel 2 of unit 2, and 20
    // is its channel 10.
    sim.SetSignal(12, SimSignal::Constant(-77));
    sim.SetSignal(20, SimSignal::Constant(5));
    EXPECT_EQ(sim.Handle("EBA 1, 3\r"), "*00\r");
    // Only channel 3 of unit 1 was asked for, so its neighbours stay 0.
    EXPECT_EQ(sim.Handle("RIB 1\r"), "*00 0,0,1234,0,0,0,0,0,0,0\r");
    // Two zeros mean every channel of every unit. A zero beside a number is refused with e03, as
    // the error cases show.
    EXPECT_EQ(sim.Handle("EBA 0, 0\r"), "*00\r");
    EXPECT_EQ(sim.Handle("RIB 2\r"), "*00 0,-77,0,0,0,0,0,0,0,5\r");
}

TEST(SimInstrument, MeasuringModeFollowsStartAndEnd)
{
    SimInstrument sim;
    EXPECT_FALSE(sim.IsMeasuring());
    EXPECT_EQ(sim.Handle("ERS 0\r"), "*00\r");
    EXPECT_TRUE(sim.IsMeasuring());
    EXPECT_EQ(sim.Handle("ERE 0\r"), "*00\r");
    EXPECT_FALSE(sim.IsMeasuring());
    // For ELR and EPC only the acceptance is checked; neither has a state read back here.
    EXPECT_EQ(sim.Handle("ELR\r"), "*00\r");
    EXPECT_EQ(sim.Handle("EPC 1, 2\r"), "*00\r");
}

TEST(SimInstrument, RecordsWhatItWasSent)
{
    SimInstrument sim;
    sim.Handle("SBS 1\r");
    sim.Handle("XYZ\r");
    sim.Handle("ELO\r");
    // A line is recorded without its CR, whether it was carried out, refused or, like ELO, left
    // unanswered.
    EXPECT_EQ(sim.Received(), (std::vector<std::string>{"SBS 1", "XYZ", "ELO"}));
    sim.ClearReceived();
    EXPECT_TRUE(sim.Received().empty());
}

TEST(SimInstrument, TestSetsAndReadsSlotsDirectly)
{
    SimInstrument sim;
    // Slots go by the setting's mnemonic, so what is stored under SCA with key 3 is what ICA 3
    // answers.
    sim.SetSetting("SCA", {3}, std::vector<std::string>(20, "7"));
    EXPECT_EQ(sim.Handle("ICA 3\r"), Values(std::vector<std::string>(20, "7")));
    sim.Handle("SAC 2, 4, 1, 1.5, 0, 1, 2, 2.5, 0, 1, 3, 3.5, 0, 1, 4, 4.5, 0, 1\r");
    // The first two of the 18 parameters are the key and the other 16 the values. They are kept as
    // the text that was sent: 1.5 does not become 1.500000.
    EXPECT_EQ(sim.Setting("SAC", {2, 4}),
              (std::vector<std::string>{"1", "1.5", "0", "1", "2", "2.5", "0", "1", "3", "3.5", "0", "1", "4", "4.5", "0", "1"}));
    // A slot nobody has set reads as its full number of zeros, not as an empty list.
    EXPECT_EQ(sim.Setting("SAC", {2, 5}), std::vector<std::string>(16, "0"));
}
