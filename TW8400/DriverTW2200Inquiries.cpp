// Inquiries and reads: each sends its command, splits the answer into the
// fields it wants and converts them. Nothing reaches the caller's record
// unless the whole answer was read.

#include "TW8400/DriverTW2200.h"
#include "TW8400/TransportAnswer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TW8400/CommandLine.h"
#include "platform/core/Text.h"

namespace {

// Reads fields[first..] as integers into out.
bool Ints(const std::vector<std::string>& fields, size_t first, int32_t* out, size_t count)
{
    // Fields beyond the wanted ones are ignored. When a field fails to parse, out may already hold
    // the earlier ones, so callers pass a local array and copy it only on success.
    if (fields.size() < first + count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseIntField(fields[first + i], out[i]))
            return false;
    return true;
}

// Texts come from the instrument in CP932 and are kept as UTF-8 in the program. Any limit counted
// in wire bytes has to be applied before this call.
std::string FromWire(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

// Trailing blanks, LF and FF cut (the instrument pads its date texts).
std::string TrimTrailingBlanks(std::string s)
{
    // Tabs are cut as well, but a CR stops the loop and leading blanks stay. A text of nothing but
    // blanks becomes empty.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\f' || s.back() == '\t'))
        s.pop_back();
    return s;
}

bool TicksOf(double seconds, int32_t ticksPerSecond, int32_t& out)
{
    // Rounding, not truncating, matters because decimal seconds are rarely exact in binary: 0.29 s
    // at 100 ticks a second computes to slightly under 29 and must still give 29.
    const double v = std::round(seconds * ticksPerSecond);
    // Tested before the cast, since converting a double outside the int32_t range is undefined.
    // Written as a negated range so that a NaN, for which each comparison is false, is refused
    // too.
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        return false;
    out = int32_t(v);
    return true;
}

// Date and time fields (year, month, day, hour, minute, second) from fields[first..].
bool DateFields(const std::vector<std::string>& fields, size_t first, const CInstrumentModel& model, DATE_TIME& out)
{
    int32_t v[6];
    if (!Ints(fields, first, v, 6))
        return false;
    // All three date fields must be -1. A mixed date such as -1,5,1 falls through to the last
    // branch and is handed to MakeDateTime as it stands.
    if (v[0] == -1 && v[1] == -1 && v[2] == -1) {
        // Every day at the time given; a time of -1 fields is midnight.
        DATE_TIME_FIELDS f;
        // The date only lets MakeDateTime convert the time of day; the day it computes is thrown
        // away and replaced by -1. This is the reverse of what AddDateFields sends for a start
        // every day.
        f.year = 1981;
        f.month = 1;
        f.day = 1;
        if (v[3] != -1 || v[4] != -1 || v[5] != -1) {
            f.hour = v[3];
            f.minute = v[4];
            f.second = v[5];
        }
        DATE_TIME t;
        // Built in a local so that out stays unchanged when the time is refused.
        if (!MakeDateTime(f, t, model))
            return false;
        out.day = -1;
        out.time = t.time;
        return true;
    }
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) {
        // An instrument never given a time answers zeros: the first day.
        DATE_TIME_FIELDS f;
        f.year = 1981;
        f.month = 1;
        f.day = 1;
        // Only the date is replaced; the time fields are used as answered. Unlike the branch
        // above, the result carries a real day, not -1.
        f.hour = v[3];
        f.minute = v[4];
        f.second = v[5];
        return MakeDateTime(f, out, model);
    }
    DATE_TIME_FIELDS f;
    f.year = v[0];
    f.month = v[1];
    f.day = v[2];
    f.hour = v[3];
    f.minute = v[4];
    f.second = v[5];
    return MakeDateTime(f, out, model);
}

} // namespace

// Without hardware an inquiry returns 1 but writes none of its out parameters, so the caller's
// record keeps what it held. A caller that must work without hardware has to initialise it first.
// As a declaration, the lock lasts until the calling method returns.
#define KX_NO_HARDWARE_SUCCESS()     \
    platform::Lock lk(m_exchangeLock); \
    if (m_noHardware)                  \
        return 1

// A field that was there but could not be read counts as a field error.
#define KX_FIELDS_OR_FAIL(ok)                               \
    do {                                                    \
        if (!(ok)) {                                        \
            NoteResult(TRANSPORT_OK, ANSWER_FIELDS);        \
            return 0;                                       \
        }                                                   \
    } while (0)

// The common path for answers made only of integers. The caller holds the exchange lock and
// provides room for count values. Parsing goes into a temporary vector, and out is written in one
// copy after the last field has been read, so a bad field leaves it untouched.
int CDriverTW2200::InquireInts(const CCommandLine& line, int32_t* out, int count)
{
    std::vector<std::string> fields;
    if (!Inquire(line, count, fields))
        return 0;
    std::vector<int32_t> v(static_cast<size_t>(count));
    // This macro returns 0 from the method itself on a bad field, so the copy below runs only with
    // complete values.
    KX_FIELDS_OR_FAIL(Ints(fields, 0, v.data(), size_t(count)));
    std::memcpy(out, v.data(), sizeof(int32_t) * size_t(count));
    return 1;
}

int CDriverTW2200::InquireTriggerLevel(const char* mnemonic, int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out)
{
    std::vector<std::string> fields;
    // 21 fields are the selector and ten pairs of kind and level. The loop below reads up to field
    // 2 * kUnitChannels, so this count has to follow if the number of channels changes.
    if (!Inquire(CCommandLine(mnemonic).Int(unit), 21, fields))
        return 0;
    TW2DRV_INF_TRIGGER_LEVEL l;
    bool ok = ParseIntField(fields[0], l.selector);
    // Kinds sit at the odd positions and levels at the even ones: channel index 3 reads fields 7
    // and 8. The loop ends at the first field that fails.
    for (int i = 0; ok && i < kUnitChannels; ++i)
        ok = ParseIntField(fields[size_t(1 + 2 * i)], l.kind[i]) && ParseRealField(fields[size_t(2 + 2 * i)], l.level[i]);
    KX_FIELDS_OR_FAIL(ok);
    out = l;
    return 1;
}

int CDriverTW2200::GetAlarmCond(int32_t channel, TW2DRV_INF_ALARM& out)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("IAC");
    AddChannel(line, channel);
    std::vector<std::string> fields;
    if (!Inquire(line, 16, fields))
        return 0;
    TW2DRV_INF_ALARM a;
    bool ok = true;
    for (int i = 0; ok && i < 4; ++i) {
        // Each of the four alarms takes four neighbouring fields, so index 2 reads fields 8 to 11.
        const size_t f = size_t(4 * i);
        ok = ParseIntField(fields[f], a.kind[i]) && ParseRealField(fields[f + 1], a.level[i]) &&
             ParseIntField(fields[f + 2], a.setting1[i]) && ParseIntField(fields[f + 3], a.setting2[i]);
    }
    KX_FIELDS_OR_FAIL(ok);
    out = a;
    return 1;
}

int CDriverTW2200::GetAlarmByte(int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IAM"), &out, 1);
}

int CDriverTW2200::GetAlarmValue(int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IAP"), &out, 1);
}

int CDriverTW2200::GetBurnOut(int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IBS"), &out, 1);
}

int CDriverTW2200::GetInputType(int32_t unit, TW2DRV_INF_CHANNELINPUT out[kUnitChannels])
{
    KX_NO_HARDWARE_SUCCESS();
    int32_t v[2 * kUnitChannels];
    if (!InquireInts(CCommandLine("ICA").Int(unit), v, 2 * kUnitChannels))
        return 0;
    // Each channel takes two neighbouring integers: index 4 gets v[8] and v[9]. word[0] is not
    // written and keeps the caller's value.
    for (int i = 0; i < kUnitChannels; ++i) {
        out[i].word[1] = v[2 * i];
        out[i].word[2] = v[2 * i + 1];
    }
    return 1;
}

int CDriverTW2200::GetScaling(int32_t channel, TW2DRV_INF_SCALING& out)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("IUS");
    AddChannel(line, channel);
    return InquireScaling(line, out);
}

int CDriverTW2200::InquireScaling(const CCommandLine& line, TW2DRV_INF_SCALING& out)
{
    // This one goes through Exchange and SplitAnswerFields8 instead of Inquire, so it has to note
    // the answer code itself. The fields may be indexed only after that code is ANSWER_OK.
    std::string answer;
    if (!Exchange(line, answer))
        return 0;
    std::vector<std::string> fields;
    const int code = SplitAnswerFields8(answer.c_str(), fields);
    NoteResult(TRANSPORT_OK, code);
    if (code != ANSWER_OK)
        return 0;
    TW2DRV_INF_SCALING s;
    const bool ok = ParseIntField(fields[0], s.conversion) && ParseRealField(fields[1], s.inputMin) &&
                    ParseRealField(fields[2], s.inputMax) && ParseIntField(fields[3], s.inputDecimal) &&
                    ParseRealField(fields[4], s.outputMin) && ParseRealField(fields[5], s.outputMax) &&
                    ParseIntField(fields[6], s.outputDecimal);
    KX_FIELDS_OR_FAIL(ok);
    // The unit text is converted only after the seven numbers have been read, and the record is
    // handed over as a whole.
    s.unit = FromWire(fields[7]);
    out = s;
    return 1;
}

int CDriverTW2200::GetDateTime(DATE_TIME& out, int32_t* seventh)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IDT"), 7, fields))
        return 0;
    DATE_TIME t;
    int32_t last = 0;
    // DateFields also accepts an answer that means every day and marks it with day -1. A clock
    // reading needs a real date, so such an answer counts as a field error here. The seventh field
    // must be readable even when the caller passes no pointer for it.
    KX_FIELDS_OR_FAIL(DateFields(fields, 0, *m_model, t) && t.day >= 0 && ParseIntField(fields[6], last));
    out = t;
    if (seventh)
        *seventh = last;
    return 1;
}

int CDriverTW2200::GetGaugeRate(int32_t unit, double out[kUnitChannels])
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IGR").Int(unit), kUnitChannels, fields))
        return 0;
    double v[kUnitChannels];
    bool ok = true;
    for (int i = 0; ok && i < kUnitChannels; ++i)
        ok = ParseRealField(fields[size_t(i)], v[i]);
    // After a failed field the rest of v was never set, so this check must come before the copy.
    KX_FIELDS_OR_FAIL(ok);
    std::memcpy(out, v, sizeof v);
    return 1;
}

int CDriverTW2200::GetPulseInput(int32_t unit, int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IPI").Int(unit), &out, 1);
}

int CDriverTW2200::GetScanInterval(int32_t& kind, double& seconds)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("ISI"), 2, fields))
        return 0;
    int32_t k = 0;
    double s = 0;
    KX_FIELDS_OR_FAIL(ParseIntField(fields[0], k) && ParseRealField(fields[1], s));
    kind = k;
    seconds = s;
    return 1;
}

int CDriverTW2200::GetUnitType(int32_t unit, int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IUN").Int(unit), &out, 1);
}

int CDriverTW2200::GetStartTriggerCond(int32_t out[5])
{
    KX_NO_HARDWARE_SUCCESS();
    // Five integers come back, as many as SetStartTriggerCond sends with its fixed first field and
    // four values.
    return InquireInts(CCommandLine("ISG"), out, 5);
}

int CDriverTW2200::GetStartTriggerLevel(int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireTriggerLevel("ISL", unit, out);
}

int CDriverTW2200::GetStartTriggerTime(TW2DRV_INF_TRIGGER_TIME& out)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IST"), 7, fields))
        return 0;
    TW2DRV_INF_TRIGGER_TIME t;
    // The flag comes first, so the date starts at field 1. A day of -1 is a valid result here,
    // unlike in GetDateTime.
    KX_FIELDS_OR_FAIL(ParseIntField(fields[0], t.flag) && DateFields(fields, 1, *m_model, t.time));
    out = t;
    return 1;
}

int CDriverTW2200::GetStartTriggerFlags(int32_t channel, int32_t out[5])
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("ISA");
    AddChannel(line, channel);
    return InquireInts(line, out, 5);
}

int CDriverTW2200::GetIntervalType(int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IIG"), &out, 1);
}

int CDriverTW2200::GetRecordInterval(TW2DRV_INF_RECORD_INTERVAL& out)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("III"), 15, fields))
        return 0;
    TW2DRV_INF_RECORD_INTERVAL r;
    bool ok = true;
    for (int i = 0; ok && i < 5; ++i) {
        double seconds = 0;
        const size_t f = size_t(3 * i);
        // Three fields for each entry: index 2 reads fields 6, 7 and 8. The interval arrives in
        // seconds and is turned back into ticks, the reverse of the division in SetRecordInterval;
        // a value too large for int32_t ticks fails the whole answer.
        ok = ParseRealField(fields[f], seconds) && TicksOf(seconds, m_model->ticksPerSecond, r.interval[i]) &&
             ParseIntField(fields[f + 1], r.count[i]) && ParseIntField(fields[f + 2], r.enable[i]);
    }
    KX_FIELDS_OR_FAIL(ok);
    out = r;
    return 1;
}

int CDriverTW2200::GetEndTriggerCond(int32_t out[5])
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IEG"), out, 5);
}

int CDriverTW2200::GetEndTriggerLevel(int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireTriggerLevel("IEL", unit, out);
}

int CDriverTW2200::GetEndTriggerTime(TW2DRV_INF_TRIGGER_TIME& out)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IET"), 7, fields))
        return 0;
    TW2DRV_INF_TRIGGER_TIME t;
    // Same layout as the start time. An end without a date, which SetEndTriggerTime sends as six
    // fields of -1, is read by DateFields as day -1 at midnight.
    KX_FIELDS_OR_FAIL(ParseIntField(fields[0], t.flag) && DateFields(fields, 1, *m_model, t.time));
    out = t;
    return 1;
}

int CDriverTW2200::GetEndTriggerFlags(int32_t channel, int32_t out[5])
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("IEA");
    AddChannel(line, channel);
    return InquireInts(line, out, 5);
}

int CDriverTW2200::GetInternalRecord(TW2DRV_INF_INTERNAL_RECORD& out)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IRD"), 6, fields))
        return 0;
    TW2DRV_INF_INTERNAL_RECORD r;
    // The name sits between the numbers, in field 1, so the numeric fields are 0 and 2 to 5. They
    // are all checked before the name is converted.
    KX_FIELDS_OR_FAIL(ParseIntField(fields[0], r.outDevice) && ParseIntField(fields[2], r.addMode) &&
                      ParseIntField(fields[3], r.repeatCount) && ParseIntField(fields[4], r.value3) &&
                      ParseIntField(fields[5], r.value4));
    r.name = FromWire(fields[1]);
    out = r;
    return 1;
}

int CDriverTW2200::GetFileCount(int32_t storage, int32_t& count, int64_t& totalSize)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IFC").Int(storage), 2, fields))
        return 0;
    int32_t n = 0;
    int64_t size = 0;
    // A negative count is refused as a field error, so a caller can use the count as a loop limit.
    // The total size is read as 64 bits because it can pass the 2 GB that an int32_t holds.
    KX_FIELDS_OR_FAIL(ParseIntField(fields[0], n) && n >= 0 && ParseInt64Field(fields[1], size));
    count = n;
    totalSize = size;
    return 1;
}

int CDriverTW2200::GetFileEntry(int32_t storage, int32_t number, TW2DRV_INF_FILE& out)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IFL").Int(storage).Int(number), 3, fields))
        return 0;
    TW2DRV_INF_FILE f;
    // Only the size can fail to parse; name and date are taken as text.
    KX_FIELDS_OR_FAIL(ParseInt64Field(fields[1], f.size));
    const std::string& name = fields[0];
    // The limit counts CP932 bytes, so the name is cut before it is converted. Cutting afterwards
    // would measure something else: a half-width katakana is one byte in CP932 but three in UTF-8.
    f.name = FromWire(name.substr(0, platform::Cp932FitLength(name, TW2DRV_INF_FILE::kNameBytes)));
    f.date = FromWire(TrimTrailingBlanks(fields[2]));
    out = f;
    return 1;
}

int CDriverTW2200::InquireLoggingStatus(int32_t out[3])
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("ILS"), out, 3);
}

int CDriverTW2200::IsLoggingActive()
{
    platform::Lock lk(m_exchangeLock);
    // The macro cannot be used here: its return value of 1 would read as "logging is active".
    if (m_noHardware)
        return 0;
    int32_t status[3] = {};
    // InquireLoggingStatus takes the exchange lock again while this method holds it, so the lock
    // must be one that the same thread can take twice. A failed inquiry also gives 0; a caller
    // that must tell failure from idle has to call InquireLoggingStatus itself.
    if (!InquireLoggingStatus(status))
        return 0;
    return status[1] != 0 ? 1 : 0;
}

int CDriverTW2200::GetUnitName(int32_t unit, std::string& name, std::string* second)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("ITY").Int(unit), 2, fields))
        return 0;
    // Both fields are plain text, so nothing can fail after Inquire has delivered them.
    name = FromWire(fields[0]);
    if (second)
        *second = FromWire(fields[1]);
    return 1;
}

int CDriverTW2200::GetUnitSerial(int32_t unit, std::string& first, std::string& version)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("ISN").Int(unit), 2, fields))
        return 0;
    first = FromWire(fields[0]);
    version = FromWire(fields[1]);
    return 1;
}

int CDriverTW2200::GetPreTriggerCond(int32_t out[5])
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IPG"), out, 5);
}

int CDriverTW2200::GetPreTriggerLevel(int32_t unit, TW2DRV_INF_TRIGGER_LEVEL& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireTriggerLevel("IPL", unit, out);
}

int CDriverTW2200::GetUnitFlag(int32_t unit, int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("IGS").Int(unit), &out, 1);
}

int CDriverTW2200::GetMultiScan(int32_t group, TW2DRV_INF_MULTI_SCAN& out)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    if (!Inquire(CCommandLine("IMS").Int(group), 4, fields))
        return 0;
    TW2DRV_INF_MULTI_SCAN m;
    KX_FIELDS_OR_FAIL(ParseIntField(fields[0], m.flag) && ParseRealField(fields[1], m.interval) &&
                      ParseRealField(fields[2], m.recordTime) && ParseIntField(fields[3], m.count));
    out = m;
    return 1;
}

int CDriverTW2200::GetMeasureMode(int32_t& out)
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("ISM"), &out, 1);
}

int CDriverTW2200::GetChannelRange(int32_t channel, int32_t& value1, int32_t& value2)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("ICR");
    AddChannel(line, channel);
    int32_t v[2];
    // Read into a local pair first, so that value1 and value2 are set together or not at all.
    if (!InquireInts(line, v, 2))
        return 0;
    value1 = v[0];
    value2 = v[1];
    return 1;
}

int CDriverTW2200::GetStepLevel(TW2DRV_INF_STEP_LEVEL& out)
{
    KX_NO_HARDWARE_SUCCESS();
    std::vector<std::string> fields;
    // Two leading fields and four for each step make a longer answer than the other inquiries get,
    // hence the larger answer size passed on.
    if (!Inquire(CCommandLine("IIS"), 2 + 4 * TW2DRV_INF_STEP_LEVEL::kSteps, fields, kLongAnswerSize))
        return 0;
    TW2DRV_INF_STEP_LEVEL r;
    // Field 0 is not read. The channel is in field 1, behind the place where SetStepLevel sends
    // its fixed 1.
    bool ok = ParseIntField(fields[1], r.channel);
    for (int i = 0; ok && i < TW2DRV_INF_STEP_LEVEL::kSteps; ++i) {
        // The steps begin at field 2: step index 1 reads fields 6 to 9.
        const size_t f = size_t(2 + 4 * i);
        TW2DRV_STEP_LEVEL& s = r.step[i];
        ok = ParseRealField(fields[f], s.triggerLevel) && ParseRealField(fields[f + 1], s.acceptableRange) &&
             ParseInt64Field(fields[f + 2], s.storedCount) && ParseIntField(fields[f + 3], s.enable);
    }
    KX_FIELDS_OR_FAIL(ok);
    out = r;
    return 1;
}

// ---- Reads ----

int CDriverTW2200::ReadBalanceResult(int32_t unit, int32_t values[kUnitChannels])
{
    KX_NO_HARDWARE_SUCCESS();
    return InquireInts(CCommandLine("RIB").Int(unit), values, kUnitChannels);
}

int CDriverTW2200::ReadFileBlock(int32_t storage, const std::string& baseName, int32_t block,
                                 uint8_t out[kFileBlockBytes])
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("RMF");
    line.Int(storage).Text(baseName).Int(block);
    std::string command;
    // The answer is binary, so the text path of Inquire does not fit and the command line is built
    // here. A line that cannot be built is noted as a bad parameter and nothing is sent.
    if (!line.IsValid() || !BuildCommandLine(line.Texts(), command)) {
        NoteResult(TRANSPORT_OK, ANSWER_BAD_PARAMETER);
        return 0;
    }
    // Two bytes come ahead of the block data. kAnswerSize must be at least this large, because the
    // copy at the end reads the full block from the buffer.
    constexpr int kWanted = 2 + kFileBlockBytes;
    char answer[kAnswerSize] = {};
    const int rc = DoTransferBinary(command.c_str(), answer, kAnswerSize, kWanted);
    if (rc != TRANSPORT_OK) {
        NoteResult(rc, ANSWER_OTHER);
        return 0;
    }
    // A leading '*' marks a block; anything else is treated as a text answer whose code tells the
    // reason.
    const int code = answer[0] == '*' ? ANSWER_OK : GetAnswerCode(answer);
    NoteResult(TRANSPORT_OK, code);
    if (code != ANSWER_OK)
        return 0;
    std::memcpy(out, answer + 2, kFileBlockBytes);
    return 1;
}

bool CDriverTW2200::HasKeptDataAnswer(int32_t unit) const
{
    std::string command;
    // Must be built just as ReadUnitData builds its command, because kept answers are found by
    // comparing the whole command text.
    BuildCommandLine({"RRB", std::to_string(unit)}, command);
    // m_lateAnswers is shared with the exchanges, so the search needs the lock even though it
    // changes nothing.
    platform::Lock lk(m_exchangeLock);
    return std::any_of(m_lateAnswers.begin(), m_lateAnswers.end(),
                       [&](const LateAnswer& a) { return a.command == command; });
}

int CDriverTW2200::ReadUnitData(int32_t unit, TW2DRV_INF_UNIT_DATA& out)
{
    // Returns transport and answer codes instead of 1 or 0, so success without hardware is
    // ANSWER_OK and the macro does not fit.
    platform::Lock lk(m_exchangeLock);
    if (m_noHardware)
        return ANSWER_OK;
    std::string command;
    BuildCommandLine({"RRB", std::to_string(unit)}, command);
    const int length = GetRrbAnswerLength();
    // Zeroed because a short answer fills only the front, while the code below looks at the buffer
    // over the full expected length.
    char answer[kAnswerSize] = {};
    const int rc = DoTransferBinary(command.c_str(), answer, kAnswerSize, length);
    if (rc != TRANSPORT_OK) {
        WriteCommLog("RRB NG1<<<%d\n", rc);
        NoteResult(rc, ANSWER_OTHER);
        return rc;
    }
    if (answer[0] == 'e') {
        // Only the printable head of the answer goes to the log.
        int n = 0;
        // Stops at the first byte that is not printable ASCII. Bytes from 0x80 up fail one of the
        // two tests whether char is signed or not. The count also serves as the precision in the
        // log format, so no terminating zero is needed.
        while (n < length && answer[n] >= 0x20 && answer[n] < 0x7F)
            ++n;
        WriteCommLog("RRB<<<%.*s\n", n, answer);
        // The exact code of the error answer is kept in the noted result, while the caller gets
        // ANSWER_INVALID, the same value as for an answer without valid data.
        NoteResult(TRANSPORT_OK, GetAnswerCode(answer));
        return ANSWER_INVALID;
    }
    // A made-up answer is the transport's "nothing new", in the form asked for.
    const bool madeUp = m_lastAnswerMadeUp;
    // -1 stands for "no received length": a made-up answer already has the form asked for and must
    // not be judged as too short. Both members describe the latest exchange, so they are read
    // under the same lock.
    const int received = madeUp ? -1 : m_lastAnswerLength.load();
    // Runs before the decoder, which is given only the expected length and so cannot tell a short
    // answer or one of the other form by itself.
    int result = CheckUnitDataLength(answer, length, received, m_lastAnswerLonger);
    if (result == ANSWER_OK) {
        const bool whole = received < 0 || received >= length;
        if (!whole) {
            // An answer without valid data that ended before its full length
            // is the short "nothing new": what came after its status (a line
            // feed after its CR, the rest of the line) is no part of it and
            // carries no counter.
            const int end = std::min(tw8400::NoDataAnswerLength(length), received);
            // Everything from the end of the short answer to the end of the buffer is cleared
            // before decoding. If NoDataAnswerLength gives 4 and 6 bytes came in, bytes 4 and 5
            // are wiped with the rest.
            std::memset(answer + end, 0, size_t(kAnswerSize - end));
        }
        result = DecodeUnitData(answer, length, out);
        // Where "nothing new" is the shorter answer, a whole one without
        // valid data may be a scan the instrument flagged (its reader tells).
        out.flagged = result == ANSWER_INVALID && received >= length &&
                      (length == tw8400::kRrbLongAnswer || GetModel().shortNoDataAnswer);
    }
    // ANSWER_INVALID is left out of the log because it is the ordinary "nothing new" of repeated
    // polling.
    if (result != ANSWER_OK && result != ANSWER_INVALID)
        WriteCommLog("RRB NG2<<<%d\n", result);
    NoteResult(TRANSPORT_OK, result);
    return result;
}

// Compares what came in with the form asked for. ANSWER_OK only means that the decoder may look at
// the answer, not that it holds valid data. ANSWER_OTHER_FORM tells that the instrument seems to
// answer in the other of the two lengths, ANSWER_TOO_SHORT that the answer broke off.
int CDriverTW2200::CheckUnitDataLength(const char* answer, int wanted, int received, bool longer) const
{
    // A made-up answer (-1) counts as having the full length wanted.
    const int got = received < 0 ? wanted : received;
    const auto* p = reinterpret_cast<const uint8_t*>(answer);
    if (got < 1 || p[0] != '*')
        return ANSWER_OK; // no answer of either form: its answer code tells
    // The status byte p[1] may be tested only if at least two bytes came in.
    const bool head = got >= 2;
    if (wanted == tw8400::kRrbLongAnswer) {
        if (head && (p[1] & 0x04))
            return ANSWER_OK; // "nothing new" (short), or a flagged scan (whole)
        // Tested after the status bit, so a "nothing new" is accepted at whatever length it has.
        // Only then does a length of exactly the short form point to the other form.
        if (got == tw8400::kRrbShortAnswer)
            return ANSWER_OTHER_FORM;
        return got < wanted ? ANSWER_TOO_SHORT : ANSWER_OK;
    }
    // The expected number of bytes is not enough when the transport saw more behind them: then the
    // answer is the front part of a longer one.
    if (got == wanted)
        return longer ? ANSWER_OTHER_FORM : ANSWER_OK;
    // Must come before the next test, which would otherwise accept a long-form answer as a short
    // one with extra bytes.
    if (got == tw8400::kRrbLongAnswer)
        return ANSWER_OTHER_FORM;
    if (got > wanted)
        return ANSWER_OK;
    // Bit 0x40 is accepted as "nothing new" only for models that have such a short answer. For the
    // others the same bytes go on to the tests below.
    if (GetModel().shortNoDataAnswer && head && (p[1] & 0x40))
        return ANSWER_OK; // this family's short "nothing new"
    // The other form's "nothing new": "*", its status bytes and CR.
    if (!GetModel().rrbShortFormOnly && got == 4 && head && (p[1] & 0x04) && p[3] == '\r')
        return ANSWER_OTHER_FORM;
    return ANSWER_TOO_SHORT;
}
