/*
 * Answers command lines the way the instrument would, from settings, a scan position for each
 * unit, stored files and a list of injected faults. A line is logged, split, matched against the
 * dialect, offered to the faults, checked and carried out, and the dialect builds the answer.
 * Scans are not stored: their numbers follow from the clock, and their values are computed when
 * read. One mutex guards the state; the private helpers expect it to be held, and the public
 * methods take it, so a helper must not call a public method.
 */
#include "testing/sim/SimInstrument.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace kxsim {

namespace {

// Slots the engine itself reads or writes; the dialect tables name them the same.
constexpr std::string_view kScanIntervalSlot = "SSI"; // kind, seconds
// The first field is the type that decides whether a unit's samples can be read or balanced.
constexpr std::string_view kUnitTypeSlot = "IUN";
constexpr std::string_view kUnitNameSlot = "ITY";
constexpr std::string_view kUnitVersionSlot = "ISN";
// One stored value a channel, under the unit's key.
constexpr std::string_view kBalanceSlot = "SIB";
// At this many logged lines the oldest one goes for each new one.
constexpr size_t kReceivedLimit = 100000;

// Error answer codes of the instrument (the protocol leaves them open; these
// are the simulator's): 1 unknown command, 2 malformed parameters, 3 a
// parameter out of range or naming something absent, 5 no such storage for
// ending automatic recording.
constexpr int kUnknownCommand = 1;
constexpr int kMalformed = 2;
constexpr int kOutOfRange = 3;
constexpr int kNoStorage = 5;

// Takes off blanks and tabs at both ends; a CR or LF is CleanLine's work.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole text must be a number. std::from_chars takes no leading '+', so one is removed here,
// but "+-5" keeps its sign and fails. After a failure out may still have changed: "2x" returns
// false and leaves 2 in it.
bool ParseInt(std::string_view s, int64_t& out)
{
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// The finite check is needed because std::from_chars also reads "inf" and "nan".
bool ParseReal(std::string_view s, double& out)
{
    if (s.size() > 1 && s[0] == '+' && s[1] != '-')
        s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

// Meant for text that CheckParams has passed or the engine wrote; text without a number gives 0.
int64_t IntOf(const std::string& s)
{
    int64_t v = 0;
    ParseInt(s, v);
    return v;
}

bool IsIntFormat(char f)
{
    return f == 'i' || f == 'u' || f == 'U' || f == 'c' || f == 'C';
}

// The longest of the delayed beginnings ("RRB", "RRB 1") that the line
// starts with, or null.
const std::string* DelayKey(const std::map<std::string, int64_t, std::less<>>& delays, std::string_view line)
{
    const std::string* found = nullptr;
    // The longest key wins, so for "RRB 1" the delay of "RRB 1" goes before that of "RRB". A key
    // only has to match the beginning, so "RRB 1" also covers "RRB 12".
    for (const auto& [key, us] : delays)
        if (line.substr(0, key.size()) == key && (!found || key.size() > found->size()))
            found = &key;
    return found;
}

// The command line without its end marks; a LF left over from a previous
// CR LF is not part of it.
std::string_view CleanLine(std::string_view s)
{
    while (!s.empty() && (s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Mnemonic and parameters; false when the line has no mnemonic of its own
// (shorter than three characters, or a fourth character other than a blank).
bool SplitLine(std::string_view line, std::string& mnemonic, std::vector<std::string>& params)
{
    if (line.size() < 3 || (line.size() > 3 && line[3] != ' '))
        return false;
    mnemonic.assign(line.substr(0, 3));
    const std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
    // Blanks alone after the mnemonic mean no parameters, not one empty parameter.
    if (Trim(rest).empty())
        return true;
    size_t pos = 0;
    while (true) {
        // Empty pieces are kept: "1,,3" gives three parameters. The count check relies on this,
        // and a text parameter may be empty.
        const size_t comma = rest.find(',', pos);
        params.emplace_back(Trim(rest.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos)));
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    return true;
}

} // namespace

// The dialect cannot be copied and is used for every command, so it must outlive the instrument.
SimInstrument::SimInstrument(const SimDialect& dialect)
    : m_dialect(dialect)
{
    // Splits each default at its commas and keeps empty fields: "TW-V10," gives the name and an
    // empty second field. The key has the form SlotKey builds, such as "ITY|1", or inquiries would
    // not find it.
    for (const auto& d : m_dialect.Defaults()) {
        std::vector<std::string> values;
        size_t pos = 0;
        while (true) {
            const size_t comma = d.values.find(',', pos);
            values.emplace_back(d.values.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
            if (comma == std::string_view::npos)
                break;
            pos = comma + 1;
        }
        m_settings[std::string(d.slot) + "|" + std::string(d.keys)] = std::move(values);
    }
    // The interval is also kept as a number, so the default has to be taken over once the settings
    // are filled.
    UpdateScanInterval(SlotValues(kScanIntervalSlot, std::string(kScanIntervalSlot) + "|"));
}

// The last field is the interval in seconds: "0.5" gives 500000 microseconds. The result is held
// between one microsecond and one day, so it can be divided by; an unreadable or non-positive
// value leaves the old interval.
void SimInstrument::UpdateScanInterval(const std::vector<std::string>& values)
{
    double seconds = 0;
    if (values.empty() || !ParseReal(values.back(), seconds) || seconds <= 0)
        return;
    const int64_t us = std::clamp<int64_t>(std::llround(seconds * 1e6), 1, int64_t(86400) * 1000000);
    // Sending the same interval again must not restart scanning, or the units would lose their
    // read positions.
    if (us == m_scanIntervalUs)
        return;
    // Scan numbers are elapsed time divided by the interval, so under a new interval the old
    // numbers would mean other moments.
    m_scanIntervalUs = us;
    RestartScanning();
}

// Carries the command out first and waits afterwards, so its effect is there before the answer
// goes out. The waits run in wall time, not on the simulated clock, and release the mutex
// meanwhile. A delay and a held answer add up.
SimReply SimInstrument::Reply(std::string_view command)
{
    int64_t delayUs = 0;
    int64_t heldUs = 0;
    SimReply reply;
    std::unique_lock lock(m_mutex);
    const std::string_view line = CleanLine(command);
    reply = ReplyLocked(line, delayUs, heldUs);
    if (delayUs > 0) {
        // The engine is free meanwhile; taking the delay off answers at once.
        const std::string key = *DelayKey(m_answerDelayUs, line);
        m_delayEnded.wait_for(lock, std::chrono::microseconds(delayUs),
                              [&] { return m_answerDelayUs.find(key) == m_answerDelayUs.end(); });
    }
    if (heldUs > 0) {
        // The fault has already been taken from the list, so the wait watches the counter that
        // ClearFaults raises.
        const int64_t cleared = m_faultsCleared;
        m_delayEnded.wait_for(lock, std::chrono::microseconds(heldUs), [&] { return m_faultsCleared != cleared; });
    }
    return reply;
}

std::string SimInstrument::Handle(std::string_view command)
{
    return Reply(command).bytes;
}

// Does the same work as Reply but without waiting: the caller gets both times in microseconds and
// has to hold the answer back itself.
SimReply SimInstrument::ReplyNow(std::string_view command, int64_t& delayUs, int64_t& heldUs)
{
    delayUs = 0;
    heldUs = 0;
    std::lock_guard lock(m_mutex);
    return ReplyLocked(CleanLine(command), delayUs, heldUs);
}

// SampleRead adds to this when a unit is read, so scans already pushed out of the backlog show up
// only at that unit's next read. The sum covers all units.
int64_t SimInstrument::ScansOverflowed() const
{
    std::lock_guard lock(m_mutex);
    return m_overflowed;
}

int64_t SimInstrument::ScansDroppedOnConnect() const
{
    std::lock_guard lock(m_mutex);
    return m_droppedOnConnect;
}

// The order of the steps decides what a command uses up. Logging comes first, so a silent
// instrument still shows what it received; the delay is set before the faults, so it applies to
// their answers too.
SimReply SimInstrument::ReplyLocked(std::string_view line, int64_t& delayUs, int64_t& heldUs)
{
    if (m_received.size() >= kReceivedLimit)
        m_received.pop_front();
    m_received.emplace_back(line);
    if (m_silent)
        return {};
    if (const std::string* key = DelayKey(m_answerDelayUs, line))
        delayUs = m_answerDelayUs.find(*key)->second;

    std::string mnemonic;
    std::vector<std::string> params;
    const bool split = SplitLine(line, mnemonic, params);
    const SimCommand* cmd = split ? m_dialect.Find(mnemonic) : nullptr;
    // Leaves before TakeFault, so a command that is never answered does not use up a fault meant
    // for an answer.
    if (cmd && cmd->action == SimAction::NoAnswer)
        return {};

    SimFault fault;
    // A line that cannot be split is offered whole, so a fault can be aimed at such a line by its
    // full text.
    const bool spoiled = TakeFault(split ? std::string_view(mnemonic) : line, params, cmd, fault);
    if (spoiled) {
        // The kinds that return here skip Execute and leave settings, files and scan positions as
        // they were. The others go on and shape the answer during or after it.
        switch (fault.kind) {
        case SimFaultKind::Silence:
            return {};
        case SimFaultKind::DropConnection:
            return {{}, true};
        case SimFaultKind::ErrorAnswer:
            return {m_dialect.ErrorAnswer(fault.value)};
        case SimFaultKind::HeldAnswer:
            heldUs = int64_t(std::max(fault.value, 0)) * 1000;
            break;
        default:
            break;
        }
    }
    const Answer answer = cmd ? Execute(*cmd, params, spoiled ? &fault : nullptr)
                              : Answer{m_dialect.ErrorAnswer(kUnknownCommand)};
    // These two change the finished bytes, so the command has taken effect even though its answer
    // arrives damaged.
    if (spoiled && (fault.kind == SimFaultKind::StrayLineFeed || fault.kind == SimFaultKind::ShortAnswer))
        return {Spoil(answer, fault)};
    return {answer.bytes};
}

// Picks the first fault in the list that fits, so the order of injection decides between several.
bool SimInstrument::TakeFault(std::string_view mnemonic, const std::vector<std::string>& params, const SimCommand* cmd,
                              SimFault& fault)
{
    const bool isSampleRead = cmd && cmd->action == SimAction::ReadSamples;
    int64_t unit = -1;
    // A failed ParseInt can leave part of a number behind, so the unit goes back to -1, which
    // matches no fault aimed at a unit.
    if (!params.empty() && !ParseInt(params[0], unit))
        unit = -1;
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!it->command.empty() && it->command != mnemonic)
            continue;
        if (it->unit >= 0 && it->unit != unit)
            continue;
        // The sample read's own faults; a full-form "no data" is used up
        // only by such an answer (TakeNoDataFault).
        if (it->kind == SimFaultKind::FullNoData)
            continue;
        if ((it->kind == SimFaultKind::InvalidData || it->kind == SimFaultKind::OtherForm) && !isSampleRead)
            continue;
        // With after 2 and count 1 two answers pass, the third is spoiled and the fault is gone.
        // Returning here also keeps later faults in the list from acting on an answer this one
        // lets pass.
        if (it->after > 0) {
            --it->after;
            return false;
        }
        // Copied before the countdown, as erasing the entry ends the iterator's use.
        fault = *it;
        if (--it->count <= 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

// A text answer is cut in front of its terminator, which is then put back, so the reader still
// sees a complete line. Binary answers are cut as they are.
std::string SimInstrument::Spoil(const Answer& answer, const SimFault& fault) const
{
    if (fault.kind == SimFaultKind::StrayLineFeed)
        return fault.value == 1 ? "\n" + answer.bytes : answer.bytes + "\n";
    const std::string term = m_dialect.Terminator();
    std::string body = answer.bytes;
    const bool text = !answer.binary && body.size() >= term.size() && body.ends_with(term);
    if (text)
        body.resize(body.size() - term.size());
    // For "*00 2,300" without its end mark, 9 bytes: value 0 keeps 4, value 5 keeps 5 and value -2
    // keeps 7. More than the length keeps everything, or nothing when negative. Widening before
    // the sign change keeps the smallest int from overflowing.
    size_t keep = body.size() / 2;
    if (fault.value > 0)
        keep = std::min(size_t(fault.value), body.size());
    else if (fault.value < 0)
        keep = body.size() - std::min(size_t(-int64_t(fault.value)), body.size());
    body.resize(keep);
    return text ? body + term : body;
}

// SampleRead asks here only after it knows the answer has no data, so after and count run over
// such answers and not over all reads. It is separate from TakeFault, so one answer can meet a
// fault of each.
bool SimInstrument::TakeNoDataFault(int unit)
{
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->kind != SimFaultKind::FullNoData || (!it->command.empty() && it->command != "RRB") ||
            (it->unit >= 0 && it->unit != unit))
            continue;
        if (it->after > 0) {
            --it->after;
            return false;
        }
        if (--it->count <= 0)
            m_faults.erase(it);
        return true;
    }
    return false;
}

// Returns 0 when all is well, otherwise the error code of the first parameter that fails. Each
// letter stands for one parameter, so "SSL" with one key and "i(if)10" needs 1 + 21 = 22.
int SimInstrument::CheckParams(const std::string& format, const std::vector<std::string>& params) const
{
    if (params.size() != format.size())
        return kMalformed;
    for (size_t i = 0; i < params.size(); ++i) {
        const char f = format[i];
        if (f == 't')
            continue;
        if (f == 'z') {
            int64_t v = 0;
            if (!ParseInt(params[i], v))
                return kMalformed;
            if (v != 0)
                return kOutOfRange;
            continue;
        }
        if (f == 'f' || f == 'p') {
            double v = 0;
            if (!ParseReal(params[i], v))
                return kMalformed;
            if (f == 'p' && v <= 0)
                return kOutOfRange;
            continue;
        }
        int64_t v = 0;
        if (!ParseInt(params[i], v))
            return kMalformed;
        // Plain integers are held to 32 bits, so the later casts to int lose nothing.
        int64_t lo = std::numeric_limits<int32_t>::min();
        int64_t hi = std::numeric_limits<int32_t>::max();
        // The addressing limits come from the dialect, so a family with other units or channels
        // needs no change here.
        switch (f) {
        case 'u': lo = m_dialect.FirstUnit(); hi = m_dialect.LastUnit(); break;
        case 'U': lo = 0; hi = m_dialect.LastUnit(); break;
        case 'c': lo = 1; hi = m_dialect.ChannelsPerUnit(); break;
        case 'C': lo = 0; hi = m_dialect.ChannelsPerUnit(); break;
        default: break;
        }
        if (v < lo || v > hi)
            return kOutOfRange;
    }
    return 0;
}

// Reading and printing each number again makes "1", "01" and "+1" the same key: "SUS|1,3" for unit
// 1, channel 3. A slot without keys ends in the bar, as in "SSM|".
std::string SimInstrument::SlotKey(std::string_view slot, const std::vector<std::string>& keyParams) const
{
    std::string key(slot);
    key += '|';
    for (size_t i = 0; i < keyParams.size(); ++i) {
        if (i)
            key += ',';
        key += std::to_string(IntOf(keyParams[i]));
    }
    return key;
}

// Where nothing is stored, the slot's format supplies an empty text for each 't' and "0" for the
// rest, so an inquiry still has its full number of fields. A slot the dialect does not know gives
// an empty list. The result is a copy, and callers that change it must store it back.
std::vector<std::string> SimInstrument::SlotValues(std::string_view slot, const std::string& key) const
{
    auto it = m_settings.find(key);
    if (it != m_settings.end())
        return it->second;
    std::vector<std::string> values;
    if (const std::string* format = m_dialect.SlotFormat(slot))
        for (char f : *format)
            values.emplace_back(f == 't' ? "" : "0");
    return values;
}

SimInstrument::Answer SimInstrument::Execute(const SimCommand& cmd, const std::vector<std::string>& params,
                                             const SimFault* fault)
{
    // A setting sends its keys and then its values on one line; inquiries and actions send only
    // what keys describes.
    const bool setting = cmd.kind == SimCommandKind::Setting;
    if (const int err = CheckParams(setting ? cmd.keys + cmd.values : cmd.keys, params))
        return {m_dialect.ErrorAnswer(err)};
    if (cmd.kind == SimCommandKind::Action)
        return ExecuteAction(cmd, params, fault);

    // A 'z' parameter addresses nothing, so it is checked but left out of the key.
    std::vector<std::string> keyParams;
    for (size_t i = 0; i < cmd.keys.size(); ++i)
        if (cmd.keys[i] != 'z')
            keyParams.push_back(params[i]);
    const std::string key = SlotKey(cmd.slot, keyParams);
    if (!setting)
        return {m_dialect.FieldsAnswer(SlotValues(cmd.slot, key), cmd.form)};

    // Integers are stored in plain form, so "+5" is answered as "5"; reals and texts come back as
    // they were sent.
    std::vector<std::string> values;
    for (size_t i = cmd.keys.size(); i < params.size(); ++i)
        values.push_back(IsIntFormat(cmd.values[i - cmd.keys.size()]) ? std::to_string(IntOf(params[i])) : params[i]);
    // Has to come before the values are moved into the settings.
    if (cmd.slot == kScanIntervalSlot)
        UpdateScanInterval(values);
    m_settings[key] = std::move(values);
    return {m_dialect.SuccessAnswer()};
}

SimInstrument::Answer SimInstrument::ExecuteAction(const SimCommand& cmd, const std::vector<std::string>& params,
                                                   const SimFault* fault)
{
    switch (cmd.action) {
    case SimAction::StartMeasuring:
        // Starting again while already measuring keeps the scan numbers and read positions.
        if (!m_measuring)
            RestartScanning();
        m_measuring = true;
        break;
    case SimAction::StopMeasuring:
        // Only the flag changes; scan numbers go on with the clock and samples can still be read.
        m_measuring = false;
        break;
    case SimAction::Balance: {
        const int unit = int(IntOf(params[0]));
        const int channel = int(IntOf(params[1]));
        // One channel of the main body is not a valid target; 0 goes only with channel 0.
        if (unit == 0 && channel != 0)
            return {m_dialect.ErrorAnswer(kOutOfRange)};
        // Channel 0 sets all flags at once; otherwise channel 3 sets the flag at index 2.
        std::vector<bool> channels(size_t(m_dialect.ChannelsPerUnit()), channel == 0);
        if (channel != 0)
            channels[size_t(channel - 1)] = true;
        return Balance(unit, channels);
    }
    case SimAction::BalanceFlagged: {
        // The flags start after the unit, so the parameter at index 1 belongs to the first
        // channel.
        std::vector<bool> channels;
        for (size_t i = 1; i < params.size(); ++i)
            channels.push_back(IntOf(params[i]) != 0);
        return Balance(int(IntOf(params[0])), channels);
    }
    case SimAction::ReadSamples:
        return SampleRead(int(IntOf(params[0])), fault);
    case SimAction::DeleteFile:
    case SimAction::FinishAutoRecord:
    case SimAction::FileCount:
    case SimAction::FileEntry:
    case SimAction::ReadFileBlock:
        return FileCommand(cmd, params);
    case SimAction::NoAnswer:
        return {};
    case SimAction::Accept:
    case SimAction::None:
        break;
    }
    return {m_dialect.SuccessAnswer()};
}

// The actions sent here all name the storage first, so it is checked once for all of them.
// FinishAutoRecord has its own error code for a missing storage and needs nothing more when there
// is one.
SimInstrument::Answer SimInstrument::FileCommand(const SimCommand& cmd, const std::vector<std::string>& params)
{
    const int storage = int(IntOf(params[0]));
    if (!m_memory.HasStorage(storage))
        return {m_dialect.ErrorAnswer(cmd.action == SimAction::FinishAutoRecord ? kNoStorage : kOutOfRange)};
    const auto& files = *m_memory.Files(storage);
    switch (cmd.action) {
    case SimAction::FileCount:
        return {m_dialect.FieldsAnswer({std::to_string(files.size()), std::to_string(m_memory.ReportedSize(storage))},
                                       SimAnswerForm::Fields)};
    case SimAction::FileEntry: {
        const int64_t n = IntOf(params[1]);
        // File numbers start at 1, the list at 0.
        if (n < 1 || n > int64_t(files.size()))
            return {m_dialect.ErrorAnswer(kOutOfRange)};
        const SimFile& f = files[size_t(n - 1)];
        return {m_dialect.FieldsAnswer({f.name, std::to_string(f.contents.size()), f.dateText}, SimAnswerForm::Fields)};
    }
    case SimAction::ReadFileBlock: {
        const SimFile* f = m_memory.Find(storage, params[1]);
        const int64_t block = IntOf(params[2]);
        // Blocks count from 0: a 1536-byte file has blocks 0 to 25 and a 300-byte file 0 to 4, so
        // block 5 of the latter is refused. An empty file still answers block 0, all padding.
        if (!f || block < 0 || block > int64_t(f->contents.size() / 60) ||
            (block * 60 >= int64_t(f->contents.size()) && !(block == 0 && f->contents.empty())))
            return {m_dialect.ErrorAnswer(kOutOfRange)};
        // Marked binary so that Spoil does not take a data byte equal to CR for the end mark.
        return {m_dialect.FileBlockAnswer(std::string_view(f->contents).substr(size_t(block) * 60, 60)), true};
    }
    case SimAction::DeleteFile:
        if (!m_memory.Delete(storage, params[1]))
            return {m_dialect.ErrorAnswer(kOutOfRange)};
        break;
    default:
        break;
    }
    return {m_dialect.SuccessAnswer()};
}

// Makes the present moment scan 0 for all units and forgets what each has read or skipped. Flagged
// runs are kept and apply to the new numbers.
void SimInstrument::RestartScanning()
{
    m_scanOriginUs = m_clock.NowUs();
    m_nextScan.clear();
    m_firstKept = 0;
}

// Scan 0 is there from the origin on: 2.5 seconds at a one-second interval give scan 2.
int64_t SimInstrument::LatestScan() const
{
    return std::max<int64_t>(0, m_clock.NowUs() - m_scanOriginUs) / m_scanIntervalUs;
}

// The signal gets both the scan number and its time in seconds: scan 3 at 500000 microseconds is
// 1.5. A channel without a signal reads 0.
int16_t SimInstrument::ChannelValue(int channel, int64_t scan) const
{
    auto it = m_signals.find(channel);
    if (it == m_signals.end())
        return 0;
    return it->second.ValueAt(scan, double(scan) * double(m_scanIntervalUs) / 1e6);
}

// A place with no stored type gives 0, which the default IsReadableUnitType refuses.
int SimInstrument::UnitType(int unit) const
{
    const auto v = SlotValues(kUnitTypeSlot, std::string(kUnitTypeSlot) + "|" + std::to_string(unit));
    return v.empty() ? 0 : int(IntOf(v[0]));
}

// Answers the oldest scan the unit has not read and still holds, then moves that unit's position
// by one. Each unit has its own position, so reading one does not use up another's scans.
SimInstrument::Answer SimInstrument::SampleRead(int unit, const SimFault* fault)
{
    const bool invalidData = fault && fault->kind == SimFaultKind::InvalidData;
    const bool otherForm = fault && fault->kind == SimFaultKind::OtherForm;
    if (!m_dialect.IsReadableUnitType(UnitType(unit)))
        return {m_dialect.ErrorAnswer(kOutOfRange)};
    SimSampleBlock block;
    block.flagA = m_flagA;
    block.flagB = m_flagB;
    block.statusByte = m_statusByte;
    const int64_t latest = LatestScan();
    // A reference into the map: the first read of a unit creates its position at 0, and the
    // changes below are kept.
    int64_t& next = m_nextScan[unit];
    // Counts scans lost to the backlog, leaving out those skipped on connecting. With latest 99,
    // backlog 10, next 50 and first kept 60, the oldest held is 90: 30 overflowed here, 10 dropped
    // below, and none counted twice.
    if (latest - m_scanBacklog + 1 > std::max(next, m_firstKept))
        m_overflowed += latest - m_scanBacklog + 1 - std::max(next, m_firstKept);
    if (m_firstKept > next)
        m_droppedOnConnect += std::min(m_firstKept, latest + 1) - next;
    next = std::max({next, latest - m_scanBacklog + 1, m_firstKept});
    // An InvalidData fault leaves the position alone, so the following read still gets this scan.
    if (invalidData || next > latest) {
        block.valid = false;
        block.wholeNoData = TakeNoDataFault(unit);
    } else {
        block.counter = m_dialect.SampleCounter(next, m_scanIntervalUs, m_counterOrigin);
        // A run includes its first scan and stops before its end; a negative unit covers all
        // units.
        const auto flagged = std::find_if(m_flaggedScans.begin(), m_flaggedScans.end(), [&](const FlaggedRun& r) {
            return next >= r.first && next < r.end && (r.unit < 0 || r.unit == unit);
        });
        if (flagged != m_flaggedScans.end()) {
            block.valid = false;
            block.flagged = true;
            if (!flagged->withCounter)
                block.counter = 0;
        } else {
            const int first = m_dialect.FirstChannelOfUnit(unit);
            // The block has room for ten values; a family with fewer channels leaves the rest at
            // 0.
            for (int i = 0; i < 10 && i < m_dialect.ChannelsPerUnit(); ++i)
                block.values[i] = ChannelValue(first + i, next);
        }
        // Flagged scans are used up as well, otherwise the unit would answer the same one forever.
        ++next;
    }
    if (otherForm)
        return {m_dialect.OtherFormSampleAnswer(m_sampleAnswerType, block), true};
    return {m_dialect.SampleAnswer(m_sampleAnswerType, block), true};
}

// Unit 0 on a family whose units start at 1 means every unit.
SimInstrument::Answer SimInstrument::Balance(int unit, const std::vector<bool>& channels)
{
    // Only a family whose first unit is above 0 can use 0 for all; elsewhere it is a unit of its
    // own.
    const bool everyUnit = unit == 0 && m_dialect.FirstUnit() > 0;
    if (!everyUnit && !m_dialect.IsReadableUnitType(UnitType(unit)))
        return {m_dialect.ErrorAnswer(kOutOfRange)};
    // Taken once, so all units are balanced on the same scan even if the clock moves meanwhile.
    const int64_t scan = LatestScan();
    for (int u = m_dialect.FirstUnit(); u <= m_dialect.LastUnit(); ++u) {
        if ((!everyUnit && u != unit) || !m_dialect.IsReadableUnitType(UnitType(u)))
            continue;
        const std::string key = std::string(kBalanceSlot) + "|" + std::to_string(u);
        // Starts from the stored values, so channels that are not selected keep their earlier
        // balance.
        auto values = SlotValues(kBalanceSlot, key);
        for (size_t c = 0; c < values.size() && c < channels.size(); ++c)
            if (channels[c])
                values[c] = std::to_string(ChannelValue(m_dialect.FirstChannelOfUnit(u) + int(c), scan));
        m_settings[key] = std::move(values);
    }
    return {m_dialect.SuccessAnswer()};
}

// Builds the key as a command would, so a test sees what an inquiry answers, defaults included.
std::vector<std::string> SimInstrument::Setting(std::string_view slot, const std::vector<int>& keys) const
{
    std::vector<std::string> keyParams;
    for (int k : keys)
        keyParams.push_back(std::to_string(k));
    std::lock_guard lock(m_mutex);
    return SlotValues(slot, SlotKey(slot, keyParams));
}

// Stores the values without the format checks a command goes through; a new scan interval takes
// effect just as if it had been sent.
void SimInstrument::SetSetting(std::string_view slot, const std::vector<int>& keys, std::vector<std::string> values)
{
    std::vector<std::string> keyParams;
    for (int k : keys)
        keyParams.push_back(std::to_string(k));
    std::lock_guard lock(m_mutex);
    if (slot == kScanIntervalSlot)
        UpdateScanInterval(values);
    m_settings[SlotKey(slot, keyParams)] = std::move(values);
}

// Writes the type whole, but only the first field of the name slot and the second of the version
// slot; the other fields keep what they had. The size checks cover a dialect that lacks these
// slots.
void SimInstrument::SetUnit(int unit, int type, std::string name, std::string version)
{
    std::lock_guard lock(m_mutex);
    const std::string k = "|" + std::to_string(unit);
    m_settings[std::string(kUnitTypeSlot) + k] = {std::to_string(type)};
    auto names = SlotValues(kUnitNameSlot, std::string(kUnitNameSlot) + k);
    if (!names.empty())
        names[0] = std::move(name);
    m_settings[std::string(kUnitNameSlot) + k] = std::move(names);
    auto versions = SlotValues(kUnitVersionSlot, std::string(kUnitVersionSlot) + k);
    if (versions.size() >= 2)
        versions[1] = std::move(version);
    m_settings[std::string(kUnitVersionSlot) + k] = std::move(versions);
}

// Values are computed at reading time, so a new signal also shows in scans already taken but not
// yet read.
void SimInstrument::SetSignal(int channel, SimSignal signal)
{
    std::lock_guard lock(m_mutex);
    m_signals[channel] = std::move(signal);
}

void SimInstrument::SetSampleAnswerType(int answerType)
{
    std::lock_guard lock(m_mutex);
    m_sampleAnswerType = answerType;
}

// Holds for all sample answers from now on, until it is set again.
void SimInstrument::SetSampleFlags(bool flagA, bool flagB, uint8_t statusByte)
{
    std::lock_guard lock(m_mutex);
    m_flagA = flagA;
    m_flagB = flagB;
    m_statusByte = statusByte;
}

void SimInstrument::AddStorage(int storage)
{
    std::lock_guard lock(m_mutex);
    m_memory.AddStorage(storage);
}

void SimInstrument::RemoveStorage(int storage)
{
    std::lock_guard lock(m_mutex);
    m_memory.RemoveStorage(storage);
}

void SimInstrument::AddFile(int storage, std::string name, std::string contents, std::string dateText)
{
    std::lock_guard lock(m_mutex);
    m_memory.AddFile(storage, {std::move(name), std::move(contents), std::move(dateText)});
}

void SimInstrument::SetStorageReportedSize(int storage, int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_memory.SetReportedSize(storage, bytes);
}

// The contents come from StoredFileContents, so a test can check a copied file by calling it with
// the same name and size.
void SimInstrument::AddFamilyStorages()
{
    std::lock_guard lock(m_mutex);
    for (const SimStorageDefault& storage : m_dialect.Storages()) {
        m_memory.AddStorage(storage.storage);
        for (const SimStoredFile& f : storage.files)
            m_memory.AddFile(storage.storage, {std::string(f.name), StoredFileContents(f.name, f.bytes),
                                               std::string(f.dateText)});
        m_memory.SetReportedSize(storage.storage, storage.freeSpace);
    }
}

// Returns a copy that later commands do not change. A missing storage and an empty one both give
// an empty list.
std::vector<SimFile> SimInstrument::Files(int storage) const
{
    std::lock_guard lock(m_mutex);
    const auto* files = m_memory.Files(storage);
    return files ? *files : std::vector<SimFile>();
}

void SimInstrument::InjectFault(SimFault fault)
{
    // TakeFault spoils an answer before it counts down, so a count of 0 would still spoil one.
    if (fault.count < 1)
        return;
    std::lock_guard lock(m_mutex);
    m_faults.push_back(std::move(fault));
}

// Raising the counter and waking the waiters also lets go an answer that is being held at this
// moment.
void SimInstrument::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    ++m_faultsCleared;
    m_delayEnded.notify_all();
}

// Counts entries, not answers: a fault that still has three answers to spoil counts once.
size_t SimInstrument::PendingFaults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults.size();
}

std::vector<std::string> SimInstrument::Received() const
{
    std::lock_guard lock(m_mutex);
    return {m_received.begin(), m_received.end()};
}

void SimInstrument::ClearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

bool SimInstrument::IsMeasuring() const
{
    std::lock_guard lock(m_mutex);
    return m_measuring;
}

int64_t SimInstrument::ScanIntervalUs() const
{
    std::lock_guard lock(m_mutex);
    return m_scanIntervalUs;
}

void SimInstrument::SetScanBacklog(int64_t scans)
{
    std::lock_guard lock(m_mutex);
    // With a backlog of 0 the oldest held scan would lie after the latest, and no unit could read
    // anything.
    m_scanBacklog = std::max<int64_t>(scans, 1);
}

int64_t SimInstrument::ScansTaken() const
{
    std::lock_guard lock(m_mutex);
    // Scan numbers start at 0, so the count is one more than the latest number.
    return LatestScan() + 1;
}

// Finds the same position as SampleRead without moving it. With latest 99, backlog 10 and the unit
// at 50, 10 scans are held.
int64_t SimInstrument::ScansHeld(int unit) const
{
    std::lock_guard lock(m_mutex);
    const int64_t latest = LatestScan();
    const auto it = m_nextScan.find(unit);
    const int64_t next = std::max({it == m_nextScan.end() ? 0 : it->second, latest - m_scanBacklog + 1, m_firstKept});
    return std::max<int64_t>(0, latest - next + 1);
}

// Leaves the backlog out, so scans that have already overflowed count too: 50 with latest 99 and
// the unit at 50.
int64_t SimInstrument::ScansUnread(int unit) const
{
    std::lock_guard lock(m_mutex);
    const int64_t latest = LatestScan();
    const auto it = m_nextScan.find(unit);
    const int64_t next = std::max(it == m_nextScan.end() ? 0 : it->second, m_firstKept);
    return std::max<int64_t>(0, latest - next + 1);
}

// In the clock's microseconds: origin 2000000, interval 500000 and scan 3 give 3500000. A restart
// moves the origin and with it the result.
int64_t SimInstrument::ScanTimeUs(int64_t scan) const
{
    std::lock_guard lock(m_mutex);
    return m_scanOriginUs + scan * m_scanIntervalUs;
}

// Added to each scan's counter; a value close to the 32-bit limit makes the counter wrap after a
// few scans.
void SimInstrument::SetCounterOrigin(uint32_t origin)
{
    std::lock_guard lock(m_mutex);
    m_counterOrigin = origin;
}

// Uses the same formula as SampleRead, but does not look at flagged runs that are answered with
// counter 0.
uint32_t SimInstrument::CounterOf(int64_t scan) const
{
    std::lock_guard lock(m_mutex);
    return m_dialect.SampleCounter(scan, m_scanIntervalUs, m_counterOrigin);
}

int64_t SimInstrument::RestartCounting()
{
    std::lock_guard lock(m_mutex);
    // Taken before the restart, after which the old count can no longer be worked out.
    const int64_t taken = LatestScan() + 1;
    RestartScanning();
    return taken;
}

// Marks scans by number: first 5 and count 3 cover 5, 6 and 7. A count of 0 or less adds nothing.
void SimInstrument::FlagScansInvalid(int64_t first, int64_t count, bool withCounter, int unit)
{
    std::lock_guard lock(m_mutex);
    if (count > 0)
        m_flaggedScans.push_back({first, first + count, withCounter, unit});
}

// Only sets the switch; scans are skipped at the next Connected.
void SimInstrument::SetDropScansOnConnect(bool drop)
{
    std::lock_guard lock(m_mutex);
    m_dropScansOnConnect = drop;
}

void SimInstrument::Connected()
{
    std::lock_guard lock(m_mutex);
    // The first scan kept is the one after the latest, for all units. Their own positions move at
    // their next read, which is also when the skipped scans are counted.
    if (m_dropScansOnConnect)
        m_firstKept = LatestScan() + 1;
}

// While silent, commands are still logged but neither carried out nor answered, and they use up no
// faults.
void SimInstrument::SetSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_silent = silent;
}

// A delay of 0 or less removes the entry, and the wake-up then ends a wait in Reply on that key.
// Changing it to another positive time does not shorten a wait already running.
void SimInstrument::SetAnswerDelay(std::string mnemonic, int64_t us)
{
    std::lock_guard lock(m_mutex);
    if (us > 0)
        m_answerDelayUs[std::move(mnemonic)] = us;
    else
        m_answerDelayUs.erase(mnemonic);
    m_delayEnded.notify_all();
}

} // namespace kxsim
