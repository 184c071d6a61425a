/*
 * Holds the TW8400 command table and turns it, with its defaults and storages, into a dialect the
 * engine can query. The constructor expands the short formats once, so that later each letter
 * stands for one parameter; Find and SlotFormat then search the expanded commands. The answer
 * methods build the bytes of text, sample and file block answers and keep no state, so a derived
 * family can override them one by one.
 */
#include "testing/sim/SimDialect.h"

#include "platform/core/Bytes.h"

#include <algorithm>
#include <cctype>

namespace kxsim {

namespace {

using K = SimCommandKind;
using A = SimAction;

// Setting rows name their own slot; each inquiry names the slot it reads.
// Slots without a setting command (unit information, logging status) are
// filled from the defaults or by the test.
const SimCommandRow kTw8400Rows[] = {
    // Settings.
    {"SBS", K::Setting, "", "i", "SBS"},
    {"SAP", K::Setting, "", "i", "SAP"},
    {"SAM", K::Setting, "", "i", "SAM"},
    {"SUS", K::Setting, "uc", "iffiffit", "SUS"},
    {"SCA", K::Setting, "u", "i20", "SCA"},
    {"SGR", K::Setting, "u", "f10", "SGR"},
    {"SPI", K::Setting, "u", "i", "SPI"},
    {"SSL", K::Setting, "i", "i(if)10", "SSL"},
    {"SIG", K::Setting, "", "i", "SIG"},
    {"SIL", K::Setting, "i", "i(if)10", "SIL"},
    {"SII", K::Setting, "", "f15", "SII"},
    {"SIS", K::Setting, "", "f62", "SIS"},
    {"SRD", K::Setting, "", "itiiii", "SRD"},
    {"SIB", K::Setting, "u", "i10", "SIB"},
    {"SCR", K::Setting, "uc", "ii", "SCR"},
    {"SGS", K::Setting, "u", "i", "SGS"},
    {"SST", K::Setting, "", "i7", "SST"},
    {"SSG", K::Setting, "", "i5", "SSG"},
    {"SSA", K::Setting, "uc", "i5", "SSA"},
    {"SSI", K::Setting, "", "ip", "SSI"},
    {"SSM", K::Setting, "", "i", "SSM"},
    {"SEG", K::Setting, "", "i5", "SEG"},
    {"SEL", K::Setting, "i", "i(if)10", "SEL"},
    {"SEA", K::Setting, "uc", "i5", "SEA"},
    {"SET", K::Setting, "", "i7", "SET"},
    {"SMS", K::Setting, "i", "iffi", "SMS"},
    {"SPA", K::Setting, "uc", "i5", "SPA"},
    {"SPG", K::Setting, "", "i5", "SPG"},
    {"SPL", K::Setting, "i", "i(if)10", "SPL"},
    {"SAC", K::Setting, "uc", "(ifii)4", "SAC"},
    {"SDT", K::Setting, "", "i7", "SDT"},
    // Inquiries.
    {"IAC", K::Inquiry, "uc", "(ifii)4", "SAC"},
    {"IAM", K::Inquiry, "", "i", "SAM"},
    {"IAP", K::Inquiry, "", "i", "SAP"},
    {"IBS", K::Inquiry, "", "i", "SBS"},
    {"ICA", K::Inquiry, "u", "i20", "SCA"},
    {"IUS", K::Inquiry, "uc", "iffiffit", "SUS", A::None, SimAnswerForm::EightFields},
    {"IDT", K::Inquiry, "", "i7", "SDT"},
    {"IGR", K::Inquiry, "u", "f10", "SGR"},
    {"IPI", K::Inquiry, "u", "i", "SPI"},
    {"ISI", K::Inquiry, "", "ip", "SSI"},
    {"IUN", K::Inquiry, "U", "i", "IUN"},
    {"ISG", K::Inquiry, "", "i5", "SSG"},
    {"ISL", K::Inquiry, "i", "i(if)10", "SSL"},
    {"IST", K::Inquiry, "", "i7", "SST"},
    {"ISA", K::Inquiry, "uc", "i5", "SSA"},
    {"IIG", K::Inquiry, "", "i", "SIG"},
    {"III", K::Inquiry, "", "f15", "SII"},
    {"IEG", K::Inquiry, "", "i5", "SEG"},
    {"IEL", K::Inquiry, "i", "i(if)10", "SEL"},
    {"IET", K::Inquiry, "", "i7", "SET"},
    {"IEA", K::Inquiry, "uc", "i5", "SEA"},
    {"IRD", K::Inquiry, "", "itiiii", "SRD"},
    {"ILS", K::Inquiry, "", "iii", "ILS"},
    {"ITY", K::Inquiry, "U", "tt", "ITY"},
    {"ISN", K::Inquiry, "U", "tt", "ISN"},
    {"IPG", K::Inquiry, "", "i5", "SPG"},
    {"IPL", K::Inquiry, "i", "i(if)10", "SPL"},
    {"IGS", K::Inquiry, "u", "i", "SGS"},
    {"IMS", K::Inquiry, "i", "iffi", "SMS"},
    {"ISM", K::Inquiry, "", "i", "SSM"},
    {"ICR", K::Inquiry, "uc", "ii", "SCR"},
    {"IIS", K::Inquiry, "", "f62", "SIS"},
    {"RIB", K::Inquiry, "u", "i10", "SIB"},
    // Actions.
    {"IFC", K::Action, "i", "", "", A::FileCount},
    {"IFL", K::Action, "ii", "", "", A::FileEntry},
    {"ELR", K::Action, "", "", "", A::Accept},
    {"ERE", K::Action, "i", "", "", A::StopMeasuring},
    {"ERS", K::Action, "i", "", "", A::StartMeasuring},
    {"EDE", K::Action, "it", "", "", A::DeleteFile},
    {"EFA", K::Action, "i", "", "", A::FinishAutoRecord},
    {"ELO", K::Action, "", "", "", A::NoAnswer},
    {"EBA", K::Action, "UC", "", "", A::Balance},
    {"EPC", K::Action, "uC", "", "", A::Accept}, // channel 0: every channel of the unit
    {"RMF", K::Action, "iti", "", "", A::ReadFileBlock},
    {"RRB", K::Action, "u", "", "", A::ReadSamples},
};

// The main body (unit 0) and one voltage unit in place 1; the other places are empty.
// Its memory recording goes, as a new instrument's does, to the main unit
// under the maker's file name, without overwriting, once.
const SimSlotDefault kTw8400Defaults[] = {
    {"SSI", "", "0,1.000000"},
    {"SRD", "", "1,TW8DATA,0,1,0,1"},
    {"SDT", "", "2026,1,1,0,0,0,4"},
    {"ITY", "0", "TW8400,1.00"},
    {"ISN", "0", "0000001,1.00"},
    {"IUN", "1", "1"},
    {"ITY", "1", "TW-V10,"},
    {"ISN", "1", "0000001,1.00"},
};

// The main unit of a TW8400 with two recordings in it; its memory card
// (storage 2) is not inserted.
std::vector<SimStorageDefault> Tw8400Storages()
{
    // At 60 bytes a block the first recording takes 26 blocks with the last one part filled, and
    // the second exactly 5.
    return {{1, 31457280, {{"TW8DATA1.DAT", 1536, "2026/01/15 10/20/30"}, {"TW8DATA2.DAT", 300, "2026/01/16 08/05/00"}}}};
}

// Reads the repeat count at pos and moves pos past it. No digits mean 1, an explicit 0 means no
// copies. Reading stops once the number has reached 10000, so it stays below 100000 and cannot
// overflow.
int ParseCount(std::string_view s, size_t& pos)
{
    int n = 0;
    size_t start = pos;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && n < 10000)
        n = n * 10 + (s[pos++] - '0');
    return pos == start ? 1 : n;
}

} // namespace

// The name's 32-bit FNV-1a hash is the starting value, so the same name and size give the same
// bytes each time. A negative size gives an empty file.
std::string StoredFileContents(std::string_view name, int64_t bytes)
{
    uint32_t seed = 2166136261u;
    for (char c : name)
        seed = (seed ^ uint8_t(c)) * 16777619u;
    std::string out(size_t(std::max<int64_t>(bytes, 0)), '\0');
    // The step of 7 alone would repeat after 256 bytes; i / 60 adds one more for each 60-byte
    // block and breaks that pattern.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(uint8_t(seed + i * 7 + i / 60));
    return out;
}

// Takes one letter or group at a time, then its count: "i(if)2" gives "i", then "if" twice, so
// "iifif". Groups do not nest, since the first ')' closes the group.
std::string ExpandFormat(std::string_view format)
{
    std::string out;
    size_t pos = 0;
    while (pos < format.size()) {
        std::string unit;
        if (format[pos] == '(') {
            const size_t close = format.find(')', pos);
            if (close == std::string_view::npos) {
                out.append(format.substr(pos));
                break;
            }
            unit = ExpandFormat(format.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else {
            unit = format[pos++];
        }
        const int n = ParseCount(format, pos);
        for (int i = 0; i < n; ++i)
            out += unit;
    }
    return out;
}

// Rows are copied into strings of the dialect's own, but defaults and storages keep their string
// views, so the text behind those must outlive the dialect.
SimDialect::SimDialect(std::string name, const std::vector<SimCommandRow>& rows, std::vector<SimSlotDefault> defaults,
                       std::vector<SimStorageDefault> storages)
    : m_name(std::move(name)), m_defaults(std::move(defaults)), m_storages(std::move(storages))
{
    m_commands.reserve(rows.size());
    for (const auto& r : rows)
        m_commands.push_back({std::string(r.mnemonic), r.kind, ExpandFormat(r.keys), ExpandFormat(r.values),
                              std::string(r.slot), r.action, r.form});
}

// Built on the first call and kept until the program ends, so an instrument may hold the
// reference. The language makes this first call safe from several threads.
const SimDialect& SimDialect::Tw8400()
{
    static const SimDialect dialect("TW8400", Tw8400Rows(), Tw8400Defaults(), Tw8400Storages());
    return dialect;
}

// Returns a copy, so a derived family can edit its rows without touching this table.
std::vector<SimCommandRow> SimDialect::Tw8400Rows()
{
    return {std::begin(kTw8400Rows), std::end(kTw8400Rows)};
}

std::vector<SimSlotDefault> SimDialect::Tw8400Defaults()
{
    return {std::begin(kTw8400Defaults), std::end(kTw8400Defaults)};
}

// A mnemonic that is not in the table is passed over silently.
void SimDialect::RemoveRows(std::vector<SimCommandRow>& rows, std::initializer_list<std::string_view> mnemonics)
{
    std::erase_if(rows, [&](const SimCommandRow& r) {
        return std::find(mnemonics.begin(), mnemonics.end(), r.mnemonic) != mnemonics.end();
    });
}

// The replaced row keeps its place in the table. That matters to SlotFormat, which takes the first
// row naming a slot.
void SimDialect::ReplaceRow(std::vector<SimCommandRow>& rows, const SimCommandRow& row)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](const SimCommandRow& r) { return r.mnemonic == row.mnemonic; });
    if (it != rows.end())
        *it = row;
    else
        rows.push_back(row);
}

// Compares the exact text, case included. The pointer stays good for the dialect's life, because
// the commands are filled in the constructor and not changed here afterwards.
const SimCommand* SimDialect::Find(std::string_view mnemonic) const
{
    for (const auto& c : m_commands)
        if (c.mnemonic == mnemonic)
            return &c;
    return nullptr;
}

// Settings and inquiries both qualify: "IUN" has no setting command and gets its format from its
// inquiry. Actions are skipped because their values and slot carry no stored format.
const std::string* SimDialect::SlotFormat(std::string_view slot) const
{
    for (const auto& c : m_commands)
        if (c.kind != SimCommandKind::Action && c.slot == slot)
            return &c.values;
    return nullptr;
}

std::string SimDialect::SuccessAnswer() const
{
    return "*00" + Terminator();
}

// Codes outside the range are pulled to its ends: 0 gives "e01" and 9 gives "e06".
std::string SimDialect::ErrorAnswer(int code) const
{
    return "e0" + std::to_string(std::clamp(code, 1, 6)) + Terminator();
}

// The fields "2" and "300" become "*00 2,300" and the terminator. With EightFields the head is a
// bare "*", so the first field follows it directly.
std::string SimDialect::FieldsAnswer(const std::vector<std::string>& fields, SimAnswerForm form) const
{
    std::string out = form == SimAnswerForm::EightFields ? "*" : "*00 ";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        out += fields[i];
    }
    return out + Terminator();
}

// Any answerType other than 0 selects the 26-byte form. Multi-byte numbers are big-endian in both
// forms, but the status bits sit in different places, so a change to one form does not carry over
// to the other.
std::string SimDialect::SampleAnswer(int answerType, const SimSampleBlock& b) const
{
    // A flagged scan comes whole: its counter field (0 where the instrument
    // copies none into it) and values that are not to be used; so does
    // "no new data" where the instrument sends it whole.
    const bool carries = b.valid || b.flagged || b.wholeNoData;
    if (answerType != 0) {
        // 26 bytes: one status byte, always sent whole (also without valid data).
        std::string out(26, '\0');
        auto* p = reinterpret_cast<uint8_t*>(out.data());
        p[0] = '*';
        // A scan without valid data and with both flags set gives 0x40 + 0x04 + 0x10 = 0x54.
        p[1] = uint8_t((b.valid ? 0 : 0x40) | (b.flagA ? 0x04 : 0) | (b.flagB ? 0x10 : 0));
        // When nothing is carried the counter and values stay 0, but the length is still 26, so a
        // reader of a fixed size gets its full answer.
        if (carries) {
            platform::PutU32BE(p + 2, b.counter);
            for (int i = 0; i < 10; ++i)
                platform::PutI16BE(p + 6 + 2 * i, b.values[i]);
        }
        return out;
    }
    // Here the no-valid-data bit is 0x04 of the first status byte, and flagA uses the same bit of
    // the second one.
    const uint8_t status1 = uint8_t((b.valid ? 0 : 0x04) | (b.flagB ? 0x01 : 0));
    const uint8_t status2 = b.flagA ? 0x04 : 0;
    if (!carries) {
        // Without valid data the 28-byte form is cut short: "*", the two status
        // bytes and CR, which is what the PC's readers stop on.
        std::string out = "*";
        out += char(status1);
        out += char(status2);
        out += '\r';
        return out;
    }
    // Four head bytes, four of counter and ten 16-bit values make 28.
    std::string out(28, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    p[0] = '*';
    p[1] = status1;
    p[2] = status2;
    p[3] = b.statusByte;
    platform::PutU32BE(p + 4, b.counter);
    for (int i = 0; i < 10; ++i)
        platform::PutI16BE(p + 8 + 2 * i, b.values[i]);
    return out;
}

// Short data is padded with zeros: the last block of a 1536-byte file holds 36 bytes of it and 24
// zeros. Nothing in the block marks the padding, so the true length has to come from the file
// entry's size.
std::string SimDialect::FileBlockAnswer(std::string_view data) const
{
    std::string out = "*0";
    out.append(data.substr(0, 60));
    out.resize(62, '\0');
    return out;
}

} // namespace kxsim
