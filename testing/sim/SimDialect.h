#pragma once
// What one instrument family's command language is, as data: each mnemonic with
// its parameter format, the settings slot it writes or reads and the action it
// triggers, plus the few wire forms (answer end, error answers, the binary
// answers) as overridable hooks. The engine (SimInstrument) is the same for
// every family; a second family is a second table built from the first one and
// a subclass overriding the hooks where its wire form differs.
//
// Parameter format letters (a letter or a parenthesised group may be followed by
// a repeat count: "i20", "(if)10"):
//   i integer   f real   p real above 0   t text (any bytes, may be empty)
//   u unit number (FirstUnit..LastUnit)     U unit number or 0 (the main body)
//   c channel in its unit (1..ChannelsPerUnit)   C the same or 0 (the whole unit)
//   z a parameter that must be 0 and addresses nothing (a one-unit family's unit)

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kxsim {

enum class SimCommandKind {
    Setting, // stores its value parameters in its slot under its key parameters
    Inquiry, // answers the values of a slot
    Action,  // carried out by the engine (see SimAction)
};

enum class SimAction {
    None,
    Accept,           // answers success
    NoAnswer,         // never answered
    StartMeasuring,   // starts measuring mode; scanning restarts at scan 0
    StopMeasuring,
    Balance,          // initial balance: unit, channel (0, 0: every channel)
    BalanceFlagged,   // initial balance: unit, then one flag a channel (non-zero: balance it)
    DeleteFile,       // storage, file name
    FinishAutoRecord, // storage
    FileCount,        // storage -> file count, size
    FileEntry,        // storage, number -> name, size, date text
    ReadFileBlock,    // storage, base name, block -> binary block
    ReadSamples,      // unit -> binary sample answer
};

enum class SimAnswerForm {
    Fields,      // success head, a blank, the fields joined by ","
    EightFields, // "*" directly followed by the fields joined by ","
};

// One row of a dialect's table as written in the source.
struct SimCommandRow {
    std::string_view mnemonic;
    SimCommandKind kind = SimCommandKind::Action;
    std::string_view keys;   // Setting/Inquiry: the parameters that address the slot; Action: all parameters
    std::string_view values; // Setting: the stored parameters; Inquiry: the answer fields
    std::string_view slot;   // the slot (named after the setting command that writes it)
    SimAction action = SimAction::None;
    SimAnswerForm form = SimAnswerForm::Fields;
};

// A row with its formats expanded to one letter a parameter.
struct SimCommand {
    std::string mnemonic;
    SimCommandKind kind = SimCommandKind::Action;
    std::string keys;
    std::string values;
    std::string slot;
    SimAction action = SimAction::None;
    SimAnswerForm form = SimAnswerForm::Fields;
};

// A slot's value before anything was sent: fields joined by ",".
struct SimSlotDefault {
    std::string_view slot;
    std::string_view keys; // key values joined by ","; empty for an unkeyed slot
    std::string_view values;
};

// A storage of the family's instrument as it comes (the main unit, 1): the
// free space its file count inquiry reports and the recordings it holds,
// each of bytes made by StoredFileContents. Filled only when asked
// (SimInstrument::AddFamilyStorages): tests of the file commands start
// from empty storages of their own.
struct SimStoredFile {
    std::string_view name;
    int64_t bytes = 0;
    std::string_view dateText;
};
struct SimStorageDefault {
    int storage = 1;
    int64_t freeSpace = 0;
    std::vector<SimStoredFile> files;
};

// The contents of a stored file of that name and size: bytes that differ
// from file to file and from block to block, so that a copy shows where it
// went wrong.
std::string StoredFileContents(std::string_view name, int64_t bytes);

// One unit's measured values as the sample read carries them.
struct SimSampleBlock {
    bool valid = true;
    // A scan the instrument took but flagged invalid: the whole answer with
    // the no-valid-data bit and the counter given (0 where the instrument
    // copies none) (without valid: the short "no new data" answer).
    bool flagged = false;
    // Without valid data and not flagged: the "no new data" answer in the
    // full form of a scan's answer (counter 0) instead of the short one.
    bool wholeNoData = false;
    bool flagA = false;
    bool flagB = false;
    uint8_t statusByte = 0; // the 28-byte form's fourth byte
    uint32_t counter = 0;   // the 32-bit value: time since scanning started, in the family's unit
    int16_t values[10] = {};
};

class SimDialect {
public:
    // The TW8400 family.
    static const SimDialect& Tw8400();
    // The TW2200 family (SimTw2200Dialect).
    static const SimDialect& Tw2200();

    virtual ~SimDialect() = default;
    SimDialect(const SimDialect&) = delete;
    SimDialect& operator=(const SimDialect&) = delete;

    const std::string& Name() const { return m_name; }
    const SimCommand* Find(std::string_view mnemonic) const;
    const std::vector<SimCommand>& Commands() const { return m_commands; }
    const std::vector<SimSlotDefault>& Defaults() const { return m_defaults; }
    const std::vector<SimStorageDefault>& Storages() const { return m_storages; }
    // The value format of a slot (from an inquiry or setting that names it); null when none does.
    const std::string* SlotFormat(std::string_view slot) const;

    // Addressing.
    virtual int FirstUnit() const { return 1; }
    virtual int LastUnit() const { return 30; }
    virtual int ChannelsPerUnit() const { return 10; }
    // The channel number (from 1) of the first channel of a unit.
    virtual int FirstChannelOfUnit(int unit) const { return (unit - 1) * ChannelsPerUnit() + 1; }
    // Unit types whose values can be read.
    virtual bool IsReadableUnitType(int type) const { return (type >= 1 && type <= 4) || type == -6; }

    // Wire forms. Each text answer ends with Terminator().
    virtual std::string Terminator() const { return "\r"; }
    virtual std::string SuccessAnswer() const;
    virtual std::string ErrorAnswer(int code) const; // code 1..6
    virtual std::string FieldsAnswer(const std::vector<std::string>& fields, SimAnswerForm form) const;
    // The sample read of one unit in the form chosen by answerType (the
    // instrument's counterpart of the RRB_ANSWER_TYPE key: 0 the 28-byte form).
    virtual std::string SampleAnswer(int answerType, const SimSampleBlock& block) const;
    // The same read answered in the other form than answerType asks for.
    virtual std::string OtherFormSampleAnswer(int answerType, const SimSampleBlock& block) const
    {
        return SampleAnswer(answerType == 0 ? 1 : 0, block);
    }
    // A block of a memory file: a two-byte head and exactly 60 data bytes.
    virtual std::string FileBlockAnswer(std::string_view data) const;
    // The unit of the sample read's 32-bit counter, in microseconds: the
    // instrument counts the time since it began scanning (hundredths of a
    // second unless the family counts otherwise).
    virtual int64_t CounterTickUs() const { return 10000; }
    // The counter of scan k at the scan interval, counted from origin (and
    // wrapping at 32 bits as the instrument's does).
    uint32_t SampleCounter(int64_t scan, int64_t scanIntervalUs, uint32_t origin = 0) const
    {
        return origin + uint32_t(uint64_t(scan * scanIntervalUs / CounterTickUs()));
    }

protected:
    SimDialect(std::string name, const std::vector<SimCommandRow>& rows, std::vector<SimSlotDefault> defaults,
               std::vector<SimStorageDefault> storages);

    // The TW8400 table and its defaults, for a family that starts from them.
    static std::vector<SimCommandRow> Tw8400Rows();
    static std::vector<SimSlotDefault> Tw8400Defaults();
    // Table editing for a derived family.
    static void RemoveRows(std::vector<SimCommandRow>& rows, std::initializer_list<std::string_view> mnemonics);
    static void ReplaceRow(std::vector<SimCommandRow>& rows, const SimCommandRow& row); // or appends

private:
    std::string m_name;
    std::vector<SimCommand> m_commands;
    std::vector<SimSlotDefault> m_defaults;
    std::vector<SimStorageDefault> m_storages;
};

// "ii(if)2" -> "iiifif"; an unbalanced group or a bad count leaves the rest as written.
std::string ExpandFormat(std::string_view format);

} // namespace kxsim
