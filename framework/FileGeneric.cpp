/*
 * Turns a delimited text file of samples into the framework's binary sample file. An import first
 * skips the lines the options name, then reads header items into the common record and the channel
 * list, and then parses value lines one by one and writes them at the output period. ShowOptions
 * runs scans over the same source beforehand to propose settings, and remembers the file's
 * identity so that Import can refuse one that has changed. The scans and the import share
 * m_options, m_common and the channel lists, so each clears what an earlier one left.
 * ConvertCsvFile drives it all and returns to the options window after a refusal.
 */
#include "framework/FileGeneric.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "framework/CsvExportLayout.h"
#include "framework/CsvImportStrings.h"
#include "framework/CsvSmfWriter.h"
#include "framework/Device.h"
#include "framework/DeviceTime.h"
#include "framework/Texts.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/DlgProgress.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"

using csvimport::LineKind;
using csvimport::Number;

namespace {

// In microseconds, as the end time in WriteFile divides period x lines by 1000000: 100000 is ten
// samples a second. WriteFile takes it when neither the options nor the header give a period.
constexpr uint32_t kDefaultPeriod = 100000;
// A/D samples are 16-bit, float samples 32-bit.
constexpr int kWidthAD = 2;
constexpr int kWidthFloat = 4;
// Codes for the data type of the output. The header's own data type item is not compared with
// them: ReadItem tests it for zero and nothing else.
constexpr int32_t kDataTypeAD = 1;
constexpr int32_t kDataTypeFloat = 3;
// The gain of an A/D channel without one of its own: 10 V over 16 bits.
constexpr double kDefaultADGain = 0.00015625;
// Limits in CP932 bytes, not in characters: 41 bytes hold at most 20 two-byte characters.
constexpr size_t kUnitChars = 9;
constexpr size_t kCommentChars = 41;
// A header may announce more data lines than the file holds (they are
// written as zeros), but not so many more that the zeros would fill a disk.
constexpr int64_t kMaxMissingLines = 100000;
// Lines between two looks at the progress.
constexpr int64_t kProgressLines = 4096;

// The data start counts as a header kind, so SkipToNextHeader gives that line back and ReadHeader
// gets to see it.
bool IsHeaderKind(LineKind k) { return k != LineKind::Empty && k != LineKind::Comment && k != LineKind::Values; }

// The fields of a line that hold channels: those after the time column when
// the line has one.
size_t FirstChannelField(const std::vector<std::string_view>& fields, bool timeColumn)
{
    // A line without fields gives 0 even with a time column, so that callers can subtract the
    // result from the field count without wrapping below zero.
    return timeColumn && !fields.empty() ? 1 : 0;
}

DEVICE_TIME TimeOf(int64_t seconds)
{
    DEVICE_TIME t;
    CDeviceTime(seconds).GetDeviceTime(&t);
    return t;
}

} // namespace

// The state of one pass over a source file. Scans and imports make their own, so none starts from
// the read position or the failure of another.
struct CFileGeneric::Run {
    CCsvReader reader;
    std::string path;
    std::string pending; // a line given back, read again next
    bool hasPending = false;
    int64_t pendingNumber = 0;
    int64_t line = 0; // number of the line last taken
    // Once set, NextLine gives no more lines. Loops over lines end the same way at the end of the
    // file and on a failure, and their callers tell the two apart by this flag.
    bool failed = false;
    // Views own no characters: they hold only as long as the line or buffer they point into, so
    // they must be used before the next line is taken or split.
    std::vector<std::string_view> fields;
    std::string scratch;
    int64_t progressAt = 0;
    std::vector<bool> infoGiven; // channels described by the file
    std::string title;           // the last line skipped
    int scanned = 0;             // the channel-count item's count, when a scan met it
};

CFileGeneric::CFileGeneric() { ResetCommon(); }

CFileGeneric::~CFileGeneric() = default;

// Runs at construction and again at the start of Import, so that an object used for a second
// attempt carries nothing over from the first. The scans reset no more than the channel count.
void CFileGeneric::ResetCommon()
{
    m_common = DEVICE_COMMON{};
    m_common.SetTagForIndex(0);
    m_common.SetLength(DEVICE_COMMON::kBodyLength);
    m_common.SetDeviceCode(kDeviceCode);
    m_common.SetSerialNo("");
    m_common.SetComment("CSV File");
    m_common.SetWord116(1);
    // The little-endian flag that every reader takes: the samples are.
    m_common.SetWord128(1);
    m_common.SetTriggerAddr(-1);
}

// channel counts from 1, while the lists count from 0. The coefficients are not set here: they
// come from the file's description, or from WriteFile once the sample width is known.
void CFileGeneric::DefaultChannel(AMP_INF& rec, int channel) const
{
    rec = AMP_INF{};
    rec.SetTagForChannel(channel);
    rec.SetLength(AMP_INF::kBodyLength);
    rec.SetAmpType(1);
    rec.SetI32(62, 1);
    rec.SetInput(1);
    rec.SetColor(CDevice::GetDefaultChannelColor(channel));
    rec.SetUserGain(1.0);
    rec.SetUserOffset(0.0);
    rec.SetDecPoint(4);
    rec.SetDispUpper(5.0);
    rec.SetDispLower(-5.0);
}

// The records and their raw texts are parallel lists and must keep the same length. Texts stay raw
// until StoreTexts has seen them all and can tell their encoding.
void CFileGeneric::MakeDefaultChannels(int count)
{
    m_channels.assign(size_t(count), AMP_INF{});
    for (int i = 0; i < count; ++i)
        DefaultChannel(m_channels[size_t(i)], i + 1);
    m_rawUnits.assign(size_t(count), {});
    m_rawComments.assign(size_t(count), {});
}

// Returns the result code so that a caller can store the message and leave in one statement.
int CFileGeneric::Refuse(std::string text)
{
    m_error = std::move(text);
    return kRefused;
}

// Also stops the run, which the plain form does not: use this one wherever lines may still be read
// afterwards.
int CFileGeneric::Refuse(Run& run, std::string text)
{
    run.failed = true;
    return Refuse(std::move(text));
}

// ---- lines ------------------------------------------------------------------------------

bool CFileGeneric::NextLine(Run& run, std::string_view& line)
{
    if (run.failed)
        return false;
    // A line given back comes before the reader's next one, and brings its own number along so
    // that messages still name the right line.
    if (run.hasPending) {
        run.hasPending = false;
        line = run.pending;
        run.line = run.pendingNumber;
        return true;
    }
    switch (run.reader.Next(line)) {
    case CCsvReader::kLine:
        run.line = run.reader.LineNumber();
        return true;
    case CCsvReader::kEnd:
        return false;
    case CCsvReader::kLineTooLong:
        Refuse(run, CsvFormat(IDS_CSVIMP_LINE_TOO_LONG, static_cast<long long>(run.reader.LineNumber() + 1)));
        return false;
    case CCsvReader::kReadError:
        Refuse(run, CsvString(IDS_CSVIMP_READ_ERROR));
        return false;
    }
    return false;
}

// There is room for one line only. A second call before NextLine has taken the first would replace
// it, so callers give a line back and then return or leave their loop.
void CFileGeneric::Unread(Run& run, std::string_view line)
{
    // line may lie in run.pending itself.
    std::string copy(line);
    run.pending = std::move(copy);
    run.pendingNumber = run.line;
    run.hasPending = true;
}

// Counts every line, empty ones and comments too, since no kind is looked at here. A file shorter
// than count is refused; a count of 0 leaves the title empty.
bool CFileGeneric::SkipLines(Run& run, int64_t count)
{
    std::string_view line;
    for (int64_t i = 0; i < count; ++i) {
        if (!NextLine(run, line)) {
            if (!run.failed)
                Refuse(run, CsvFormat(IDS_CSVIMP_SKIP_PAST_END, static_cast<long long>(i),
                                      static_cast<long long>(count)));
            return false;
        }
        if (i + 1 == count)
            run.title.assign(line);
    }
    return true;
}

// Names go to the channels' comments, bracketed text to their units. With ',' and a time column,
// "Time,Force[N],Temp" gives channel 1 the name Force and the unit N, and channel 2 the name Temp
// without a unit. The raw lists must already hold an entry for each of the channels, which
// WriteFile sees to before the call.
void CFileGeneric::TakeTitles(Run& run, int channels)
{
    if (!m_options.titleRow || run.title.empty())
        return;
    csvimport::SplitFields(run.title, m_options.separator, run.fields, run.scratch);
    const size_t first = FirstChannelField(run.fields, m_options.timeColumn != 0);
    for (int i = 0; i < channels && first + size_t(i) < run.fields.size(); ++i) {
        if (size_t(i) < run.infoGiven.size() && run.infoGiven[size_t(i)])
            continue; // the header's own description holds
        std::string_view name = platform::TrimBlanks(run.fields[first + size_t(i)]);
        std::string_view unit;
        if (const size_t open = name.find('['); open != std::string_view::npos) {
            const size_t close = name.find(']', open);
            // Without a closing bracket the text stays whole as the name.
            if (close != std::string_view::npos) {
                unit = name.substr(open + 1, close - open - 1);
                name = platform::TrimBlanks(name.substr(0, open));
            }
        }
        m_rawComments[size_t(i)].assign(name);
        m_rawUnits[size_t(i)].assign(unit);
    }
}

// ---- the header -------------------------------------------------------------------------

CFileGeneric::Header CFileGeneric::ReadHeader(Run& run, bool scan)
{
    // Each turn takes one item: ReadItem consumes its value, then SkipToNextHeader moves on to the
    // next item. Data means that value lines may follow; End means that the file ended, or that a
    // scan has met the channel count and needs no more.
    std::string_view line;
    while (NextLine(run, line)) {
        const LineKind kind = csvimport::KindOf(line);
        switch (kind) {
        case LineKind::Empty:
        case LineKind::Comment: continue;
        case LineKind::DataStart: return Header::Data;
        // A file without a data start line, or without any header, begins its values here. The
        // line is given back because FirstValueLine must find it as the first sample.
        case LineKind::Values: Unread(run, line); return Header::Data;
        default: break;
        }
        if (!ReadItem(run, kind, scan))
            return Header::Failed;
        if (run.scanned > 0)
            return Header::End;
        if (!SkipToNextHeader(run))
            return Header::Failed;
    }
    return run.failed ? Header::Failed : Header::End;
}

// False means failure only. A true with found still false means that another item or the end of
// the file came first. Further fields on the value line are ignored.
bool CFileGeneric::ReadItemValue(Run& run, std::string_view& value, bool& found)
{
    found = false;
    std::string_view line;
    while (NextLine(run, line)) {
        const LineKind kind = csvimport::KindOf(line);
        if (kind == LineKind::Empty || kind == LineKind::Comment)
            continue;
        if (kind != LineKind::Values) {
            Unread(run, line); // the next item, without a value for this one
            return true;
        }
        csvimport::SplitFields(line, m_options.separator, run.fields, run.scratch);
        value = run.fields.empty() ? std::string_view() : run.fields[0];
        found = true;
        return true;
    }
    return !run.failed;
}

// An item without a value changes nothing, and an item of a kind not handled below has its value
// line consumed and ignored. With scan set, the channel count is noted in run.scanned and the
// channel lists stay untouched.
bool CFileGeneric::ReadItem(Run& run, LineKind kind, bool scan)
{
    if (kind == LineKind::ChannelInfo)
        return ReadChannelInfo(run);
    // Kept because reading the value moves run.line on, and a message about a bad value names both
    // lines.
    const int64_t itemLine = run.line;
    std::string_view text;
    bool found = false;
    if (!ReadItemValue(run, text, found))
        return false;
    if (!found)
        return true;
    int64_t value = 0;
    const bool number = csvimport::ParseInteger(text, value);
    const auto bad = [&] {
        Refuse(run, CsvFormat(IDS_CSVIMP_BAD_HEADER_VALUE, static_cast<long long>(run.line),
                              csvimport::QuoteField(text).c_str(), static_cast<long long>(itemLine)));
        return false;
    };
    switch (kind) {
    case LineKind::ChannelCount:
        // The range is checked before the count sizes the channel lists, so a wild number in the
        // file cannot ask for huge ones.
        if (!number || value < 1 || value > kMaxChannels)
            return bad();
        if (scan) {
            run.scanned = int(value);
            return true;
        }
        // Replaces the lists whole: channel descriptions that came before the count are dropped,
        // and infoGiven is cleared along with them.
        MakeDefaultChannels(int(value));
        run.infoGiven.assign(size_t(value), false);
        m_common.SetChannelRecordCount(int32_t(value));
        return true;
    case LineKind::SamplingRate:
        // Zero passes: a source period of 0 becomes kDefaultPeriod in WriteFile.
        if (!number || value < 0 || value > int64_t(UINT32_MAX))
            return bad();
        // Noted whether or not the user has confirmed a period, as ScanHeaderPeriod returns this
        // one as the proposal.
        m_headerPeriod = uint32_t(value);
        // The period a user confirmed, the file's own proposed to them,
        // is the one they chose.
        if (!m_options.periodConfirmed)
            m_sourcePeriod = uint32_t(value);
        return true;
    case LineKind::DataCount:
        if (!number)
            return bad();
        // Zero or less acts like no announced count, as WriteFile compares it only when it is
        // positive.
        m_dataCount = value;
        return true;
    case LineKind::DataType:
        if (!number)
            return bad();
        // Settles the width over the user's floatData option, which WriteFile consults only while
        // the width is still 0.
        m_sampleWidth = value != 0 ? kWidthFloat : kWidthAD;
        return true;
    default: return true;
    }
}

// Takes one line per channel, in channel order, up to the next item, which it gives back. Without
// a channel count item the number of lines becomes the count. With a count of 4 and two lines,
// channels 3 and 4 keep their defaults and may still take names from the title row.
bool CFileGeneric::ReadChannelInfo(Run& run)
{
    const int known = m_common.GetChannelRecordCount();
    int read = 0;
    std::string_view line;
    while (NextLine(run, line)) {
        const LineKind kind = csvimport::KindOf(line);
        if (kind == LineKind::Empty || kind == LineKind::Comment)
            continue;
        if (kind != LineKind::Values) {
            Unread(run, line);
            break;
        }
        // A line past the channels the header names describes no channel.
        if (known > 0 && read >= known) {
            Refuse(run, CsvFormat(IDS_CSVIMP_EXTRA_CHANNEL_INFO, static_cast<long long>(run.line), read + 1, known));
            return false;
        }
        // Can hold only when no count is known, since a known count was itself held to
        // kMaxChannels and the check above comes first.
        if (read >= kMaxChannels) {
            Refuse(run, CsvFormat(IDS_CSVIMP_TOO_MANY_COLUMNS, static_cast<long long>(run.line), read + 1,
                                  kMaxChannels));
            return false;
        }
        if (!SetChannelInfo(run, line, ++read))
            return false;
    }
    if (run.failed)
        return false;
    if (known <= 0 && read > 0)
        m_common.SetChannelRecordCount(read);
    return true;
}

// The fields in order are coefficients A and B, unit, comment, upper and lower display limit. With
// ',' as separator, "0.01,0,V,Force,10,-10" gives A 0.01, B 0, the unit V, the comment Force and a
// display from -10 to 10.
bool CFileGeneric::SetChannelInfo(Run& run, std::string_view line, int channel)
{
    // Grows the lists one channel at a time for a header without a count; after a count item they
    // are long enough already.
    if (m_channels.size() < size_t(channel)) {
        m_channels.resize(size_t(channel));
        m_rawUnits.resize(size_t(channel));
        m_rawComments.resize(size_t(channel));
    }
    if (run.infoGiven.size() < size_t(channel))
        run.infoGiven.resize(size_t(channel), false);
    // Taken after the resize above, which may move the records and would leave an earlier
    // reference dangling.
    AMP_INF& rec = m_channels[size_t(channel) - 1];
    // The fields of the file replace the whole record but the defaults.
    DefaultChannel(rec, channel);
    // Keeps WriteFile from replacing this channel's coefficients by defaults and TakeTitles from
    // replacing its name and unit.
    run.infoGiven[size_t(channel) - 1] = true;
    if (!csvimport::SplitFields(line, m_options.separator, run.fields, run.scratch)) {
        Refuse(run, CsvFormat(IDS_CSVIMP_OPEN_QUOTE, static_cast<long long>(run.line), int(run.fields.size())));
        return false;
    }
    // A field the line lacks reads as empty, so a short line gets the defaults for the rest.
    const auto field = [&](size_t i) { return i < run.fields.size() ? run.fields[i] : std::string_view(); };
    const bool comma = csvimport::TakesDecimalComma(m_options.separator);
    // Indexed like the fields. Entries 2 and 3 are placeholders, since unit and comment are text
    // and the loop passes them over.
    const double defaults[] = {kDefaultADGain, 1.0, 0, 0, 5.0, -5.0};
    double values[6] = {};
    for (size_t i : {0u, 1u, 4u, 5u}) {
        const std::string_view f = field(i);
        if (platform::TrimBlanks(f).empty()) {
            values[i] = defaults[i];
            continue;
        }
        // Stricter than for samples: a clipped or invalid number is refused here too, as it would
        // falsify the scaling of a whole channel.
        if (csvimport::ParseDouble(f, comma, values[i]) != Number::Ok) {
            Refuse(run, CsvFormat(IDS_CSVIMP_NOT_A_NUMBER, static_cast<long long>(run.line), int(i) + 1,
                                  csvimport::QuoteField(f).c_str()));
            return false;
        }
    }
    rec.SetCoeffA(values[0]);
    rec.SetCoeffB(values[1]);
    rec.SetDispUpper(values[4]);
    rec.SetDispLower(values[5]);
    m_rawUnits[size_t(channel) - 1] = std::string(platform::TrimBlanks(field(2)));
    m_rawComments[size_t(channel) - 1] = std::string(platform::TrimBlanks(field(3)));
    return true;
}

// Runs after each item. The end of the file is no failure here: it returns true, and ReadHeader
// then finds no further line and reports End.
bool CFileGeneric::SkipToNextHeader(Run& run)
{
    std::string_view line;
    while (NextLine(run, line)) {
        const LineKind kind = csvimport::KindOf(line);
        if (IsHeaderKind(kind)) {
            Unread(run, line);
            return true;
        }
        // Values here would belong to nothing: the data start at "//DATA".
        if (kind == LineKind::Values) {
            Refuse(run, CsvFormat(IDS_CSVIMP_STRAY_VALUES, static_cast<long long>(run.line)));
            return false;
        }
    }
    return !run.failed;
}

// Passes over whatever is not a line of values, and refuses a file that has none left. The view it
// returns holds until another line is taken.
bool CFileGeneric::FirstValueLine(Run& run, std::string_view& line)
{
    while (NextLine(run, line))
        if (csvimport::KindOf(line) == LineKind::Values)
            return true;
    if (!run.failed)
        Refuse(run, CsvString(IDS_CSVIMP_NO_DATA));
    return false;
}

// Units and comments are text of the file's encoding: UTF-8 when all of
// them are valid UTF-8, else the instruments' CP932.
void CFileGeneric::StoreTexts()
{
    // One text that is not valid UTF-8 decides for the whole file, since a CP932 text may look
    // like valid UTF-8 by chance. Plain ASCII reads the same either way.
    bool utf8 = true;
    for (const auto* list : {&m_rawUnits, &m_rawComments})
        for (const std::string& t : *list)
            utf8 = utf8 && platform::IsValidUtf8(t);
    const auto text = [&](const std::string& raw, size_t chars) {
        std::string s = utf8 ? raw : platform::Cp932ToUtf8(raw);
        // At most chars bytes of the record, never half a character.
        std::string cp = platform::Utf8ToCp932(s);
        // A unit of five two-byte characters is 10 bytes against a limit of 9, so it is cut to 8
        // bytes, four whole characters.
        cp.resize(platform::Cp932FitLength(cp, chars));
        return platform::Cp932ToUtf8(cp);
    };
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (i < m_rawUnits.size())
            m_channels[i].SetFileUnit(text(m_rawUnits[i], kUnitChars));
        if (i < m_rawComments.size())
            m_channels[i].SetComment(text(m_rawComments[i], kCommentChars));
    }
}

// ---- scanning and the options -----------------------------------------------------------

int CFileGeneric::ScanChannelCount(const char* source, char separator, int64_t skipLines)
{
    // A separator of 0 keeps the one in force. Both settings stay in m_options after the scan,
    // because the splitting below reads them from there.
    if (separator != 0)
        m_options.separator = separator;
    m_options.skipLines = skipLines;
    m_error.clear();
    Run run;
    platform::FileIdentity id;
    int why = 0;
    if (!IsReadableFile(source, id, why) || !run.reader.Open(source))
        return 0;
    // A count left from before would make ReadChannelInfo refuse description lines beyond it,
    // instead of counting them.
    m_common.SetChannelRecordCount(0);
    int count = 0;
    if (SkipLines(run, std::max<int64_t>(skipLines, 0))) {
        const Header h = ReadHeader(run, true);
        // The count item comes first, then the number of channel descriptions, and last the
        // columns of the first value line: "0.1,5,6" with a time column makes 2 channels.
        count = run.scanned > 0 ? run.scanned : m_common.GetChannelRecordCount();
        std::string_view line;
        if (h == Header::Data && count <= 0 && FirstValueLine(run, line)) {
            csvimport::SplitFields(line, m_options.separator, run.fields, run.scratch);
            count = int(run.fields.size() - FirstChannelField(run.fields, m_options.timeColumn != 0));
        }
        if (h == Header::Failed)
            count = 0;
    }
    // The lists are shared with the import, so what the scan put there is taken out again. The
    // error text of a failed scan stays.
    m_common.SetChannelRecordCount(0);
    m_channels.clear();
    m_rawUnits.clear();
    m_rawComments.clear();
    return count;
}

// Sets m_error and result only when it returns false. On success id is the file's identity, which
// ShowOptions keeps for Import to compare.
bool CFileGeneric::IsReadableFile(const char* source, platform::FileIdentity& id, int& result)
{
    std::string why;
    if (!source || !platform::GetFileIdentity(source, id, &why)) {
        m_error = CsvFormat(IDS_CSVIMP_CANNOT_OPEN, source ? source : "", why.c_str());
        result = kCannotOpen;
        return false;
    }
    if (!id.regular) {
        m_error = CsvFormat(IDS_CSVIMP_NOT_A_FILE, source);
        result = kNotAFile;
        return false;
    }
    return true;
}

// Looks at the first two lines of the file: "Force,Temp" above "1.5,20" is a title row, "Force,2"
// is not, as 2 holds no letter. It asks the reader directly and not through NextLine, so a read
// error is simply a no and leaves m_error alone.
bool CFileGeneric::IsTitleRow(const char* source, char separator)
{
    Run run;
    std::string_view line;
    if (!source || !run.reader.Open(source) || run.reader.Next(line) != CCsvReader::kLine ||
        csvimport::KindOf(line) != LineKind::Values)
        return false;
    // Names: every field holds a letter (or a character beyond ASCII).
    csvimport::SplitFields(line, separator, run.fields, run.scratch);
    const size_t names = run.fields.size();
    for (std::string_view f : run.fields)
        if (std::none_of(f.begin(), f.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
            }))
            return false;
    // Above a line of as many numbers.
    if (names == 0 || run.reader.Next(line) != CCsvReader::kLine)
        return false;
    csvimport::SplitFields(line, separator, run.fields, run.scratch);
    // Clipped and invalid values still count as numbers below; the parsed value itself is thrown
    // away.
    const bool comma = csvimport::TakesDecimalComma(separator);
    float v = 0;
    return run.fields.size() == names && std::all_of(run.fields.begin(), run.fields.end(), [&](std::string_view f) {
               return csvimport::ParseFloat(f, comma, v) != Number::Bad;
           });
}

// Reads the header in full, as a scan would stop at the channel count, which may come before the
// period. Returns 0 when the header names no period or the file cannot be read.
uint32_t CFileGeneric::ScanHeaderPeriod(const char* source, int64_t skipLines)
{
    m_error.clear();
    m_headerPeriod = 0;
    Run run;
    platform::FileIdentity id;
    int why = 0;
    if (!IsReadableFile(source, id, why) || !run.reader.Open(source))
        return 0;
    m_common.SetChannelRecordCount(0);
    if (SkipLines(run, std::max<int64_t>(skipLines, 0)))
        ReadHeader(run, false);
    const uint32_t period = m_headerPeriod;
    // A refusal is dropped here, since the period is no more than a proposal and Import reads the
    // header again.
    m_error.clear();
    m_common.SetChannelRecordCount(0);
    m_channels.clear();
    m_rawUnits.clear();
    m_rawComments.clear();
    return period;
}

// options change only on OK, so a cancelled window leaves the caller's values as they were.
int CFileGeneric::RunOptionsWindow(const char* source, CSV_IMPORT_OPTIONS& options, int channelCount)
{
    CCSVSheet sheet(options, source ? source : "", this, channelCount);
    if (sheet.DoModal() != platform::IDOK)
        return kCancelled;
    options = sheet.GetOptions();
    return kDone;
}

// With propose, settings are drawn from the file and overwrite options even if the user then
// cancels. Without it the window opens on the options as given, and they change only on OK.
int CFileGeneric::ShowOptions(const char* source, CSV_IMPORT_OPTIONS& options, bool propose)
{
    // Cleared first, so that a file that cannot be read leaves no earlier identity behind for
    // Import to compare with.
    m_hasShown = false;
    int result = kDone;
    if (!IsReadableFile(source, m_shown, result))
        return result;
    m_hasShown = true;
    if (!propose) {
        // Must come before the scan, which takes the time column setting from m_options and not
        // from its arguments.
        m_options = options;
        const int count = ScanChannelCount(source, options.separator, options.skipLines);
        CSV_IMPORT_OPTIONS edited = options;
        if (RunOptionsWindow(source, edited, count) != kDone)
            return kCancelled;
        options = edited;
        options.periodConfirmed = 1;
        return kDone;
    }
    // The window starts from the file's first line, unless the file is one
    // the program's data export wrote: then its header is skipped, its time
    // column left out and its rows' interval taken.
    options.skipLines = 0;
    csvimport::ExportLayout layout;
    options.titleRow = 0;
    if (csvimport::ReadExportLayout(source, layout)) {
        options.separator = layout.separator;
        options.skipLines = layout.headerLines;
        options.timeColumn = layout.timeColumn ? 1 : 0;
        options.titleRow = 1; // its title row names the columns, units in brackets
        // An export layout without an interval leaves the period as it was. A period found in the
        // file's header replaces either one further down.
        if (layout.periodUs > 0)
            options.period = layout.periodUs;
    } else if (IsTitleRow(source, options.separator)) {
        // A first line of names above lines of numbers is offered as the
        // channels' names.
        options.skipLines = 1;
        options.titleRow = 1;
    }
    m_options = options;
    // The file's own sampling period is proposed; the one the user accepts
    // is imported.
    m_options.periodConfirmed = 0;
    if (const uint32_t own = ScanHeaderPeriod(source, options.skipLines); own > 0)
        options.period = own;
    m_options = options;
    const int count = ScanChannelCount(source, options.separator, options.skipLines);
    CSV_IMPORT_OPTIONS edited = options;
    if (RunOptionsWindow(source, edited, count) != kDone)
        return kCancelled;
    options = edited;
    options.periodConfirmed = 1;
    return kDone;
}

// ---- the import -------------------------------------------------------------------------

int CFileGeneric::Convert(const char* source, const char* destination, uint32_t outputPeriod)
{
    CSV_IMPORT_OPTIONS options = m_options;
    if (const int shown = ShowOptions(source, options); shown != kDone)
        return shown;
    // Import takes no options as arguments but reads m_options, so the user's choice must be
    // stored before the call.
    m_options = options;
    return Import(source, destination, outputPeriod);
}

// Measures by bytes, as the number of lines is unknown until the end. An empty file is left out,
// which also keeps the division from a zero length.
void CFileGeneric::ShowProgress(Run& run)
{
    if (!m_progress || run.reader.Length() <= 0)
        return;
    const int64_t percent = 100 * run.reader.Position() / run.reader.Length();
    m_progress->SetPercent(int(std::clamp<int64_t>(percent, 0, 100)));
}

// Every counter and list is cleared first, as the same object may import again after a refusal.
// The options are not cleared: they must be set beforehand.
int CFileGeneric::Import(const char* source, const char* destination, uint32_t outputPeriod)
{
    m_error.clear();
    m_clipped = 0;
    m_invalid = 0;
    m_dataCount = 0;
    m_sampleWidth = 0;
    m_sourcePeriod = m_options.period;
    m_headerPeriod = 0;
    ResetCommon();
    m_channels.clear();
    m_rawUnits.clear();
    m_rawComments.clear();
    // The identity check serves one import and is used up even if that import fails early. An
    // import without a window before it is not compared.
    const bool checkShown = std::exchange(m_hasShown, false);
    if (!source || !destination)
        return kCannotOpen;
    platform::FileIdentity id;
    if (int refused = kDone; !IsReadableFile(source, id, refused))
        return refused;
    Run run;
    std::string why;
    // Opened before the comparison with the shown file, because the identity is asked of the
    // reader's open file and not of the name, which may have passed to another file meanwhile.
    if (!run.reader.Open(source, &why)) {
        m_error = CsvFormat(IDS_CSVIMP_CANNOT_OPEN, source, why.c_str());
        return kCannotOpen;
    }
    // What the window showed is what is imported: a file replaced, cut or
    // written to since would be taken with options chosen for another.
    if (checkShown && (!run.reader.GetIdentity(id) || !(id == m_shown)))
        return Refuse(CsvFormat(IDS_CSVIMP_CHANGED_SINCE_SHOWN, source));
    run.reader.SetReadHook(m_readHook);
    run.path = source;
    // Handed to m_progress only if the window could be created; without one the import runs on and
    // ShowProgress does nothing.
    auto progress = std::make_unique<CDlgProgress>();
    if (progress->Create(nullptr, 0, CsvString(IDS_CSVIMP_PROGRESS_TITLE).c_str(),
                         CsvString(IDS_CSVIMP_PROGRESS_TEXT).c_str()))
        m_progress = std::move(progress);
    // Stands when skipping or the header fails, as both have stored their message by then.
    int result = kRefused;
    if (SkipLines(run, std::max<int64_t>(m_options.skipLines, 0))) {
        const Header h = ReadHeader(run, false);
        if (h == Header::Data)
            result = WriteFile(run, destination, outputPeriod);
        else if (h == Header::End)
            result = Refuse(CsvString(IDS_CSVIMP_NO_DATA));
    }
    if (m_progress)
        m_progress->Close();
    m_progress.reset();
    return result;
}

// Tries the quick parsers for plain lines first and falls back to splitting into fields, which
// handles quotes and gives the exact messages. out must have room for one sample of m_sampleWidth
// bytes per channel.
bool CFileGeneric::ParseLine(Run& run, std::string_view line, uint8_t* out)
{
    const int n = m_common.GetChannelRecordCount();
    const char separator = m_options.separator;
    const bool time = m_options.timeColumn != 0;
    // The values after the time column, when its field is plain.
    std::string_view values = line;
    // False when the time field holds a quote, as a separator inside quotes would then be taken
    // for the end of the field. A plain parser that gives up decides nothing: the code below fills
    // out again from the start.
    bool plain = true;
    if (time) {
        const size_t at = line.find(separator);
        plain = line.substr(0, at).find('"') == std::string_view::npos;
        values = at == std::string_view::npos ? std::string_view() : line.substr(at + 1);
    }
    if (plain && (m_sampleWidth == kWidthFloat ? csvimport::ParsePlainFloats(values, separator, n, out)
                                                : csvimport::ParsePlainAD(values, separator, n, out)))
        return true;
    if (!csvimport::SplitFields(line, separator, run.fields, run.scratch)) {
        Refuse(run, CsvFormat(IDS_CSVIMP_OPEN_QUOTE, static_cast<long long>(run.line), int(run.fields.size())));
        return false;
    }
    const size_t first = FirstChannelField(run.fields, time);
    const size_t count = run.fields.size() - first;
    // With 3 channels and two values present is 2, and the memset at the end clears the third
    // sample: 2 bytes at offset 4 for A/D, 4 bytes at offset 8 for float.
    const int present = int(std::min<size_t>(count, size_t(n)));
    // Fields beyond the channels would be lost: only empty ones may be there.
    for (size_t i = size_t(n); i < count; ++i)
        if (!platform::TrimBlanks(run.fields[first + i]).empty()) {
            Refuse(run, CsvFormat(IDS_CSVIMP_RAGGED, static_cast<long long>(run.line), int(run.fields.size()),
                                  n + int(first)));
            return false;
        }
    const bool comma = csvimport::TakesDecimalComma(separator);
    for (int i = 0; i < present; ++i) {
        const std::string_view f = run.fields[first + size_t(i)];
        Number r;
        if (m_sampleWidth == kWidthFloat) {
            float v = 0;
            r = csvimport::ParseFloat(f, comma, v);
            // Copied as bytes, since out is a byte buffer and promises no alignment for a float.
            std::memcpy(out + size_t(i) * 4, &v, 4);
        } else {
            int16_t v = 0;
            r = csvimport::ParseAD(f, comma, v);
            std::memcpy(out + size_t(i) * 2, &v, 2);
        }
        // Clipped and invalid values are stored as the parser left them and merely counted, for
        // ConvertCsvFile to report at the end. Only a field that is no number stops the import.
        if (r == Number::Clipped) {
            ++m_clipped;
        } else if (r == Number::Invalid) {
            ++m_invalid;
        } else if (r == Number::Bad) {
            Refuse(run, CsvFormat(IDS_CSVIMP_NOT_A_NUMBER, static_cast<long long>(run.line), int(first) + i + 1,
                                  csvimport::QuoteField(f).c_str()));
            return false;
        }
    }
    // Missing fields are zeros.
    std::memset(out + size_t(present) * size_t(m_sampleWidth), 0, size_t(n - present) * size_t(m_sampleWidth));
    return true;
}

// Writes source line k as often as the two periods ask: lines written stay
// at k x source period / output period.
bool CFileGeneric::WriteLines(Run& run, CCsvSmfWriter& writer, const uint8_t* line, int64_t k)
{
    const size_t bytes = size_t(m_common.GetChannelRecordCount()) * size_t(m_sampleWidth);
    // A 64-bit line number times a 32-bit period can exceed 64 bits, hence the wider type.
    const unsigned __int128 due = (unsigned __int128)k * m_sourcePeriod;
    int64_t written = m_common.GetSampleCount();
    while ((unsigned __int128)written * m_common.GetSamplingPeriod() < due) {
        if (!writer.WriteSamples(line, bytes)) {
            run.failed = true;
            return false;
        }
        ++written;
    }
    // The running total lives in the common record, where the next line picks it up and the end of
    // WriteFile reads it.
    m_common.SetSampleCount(written);
    return true;
}

// The first value line is taken before anything is written, because the channel count may have to
// come from it. The common record is handed to the writer twice: at the front with a sample count
// of 0, and in Finish with the final count and times.
int CFileGeneric::WriteFile(Run& run, const char* destination, uint32_t outputPeriod)
{
    if (m_sourcePeriod == 0)
        m_sourcePeriod = kDefaultPeriod;
    const uint32_t period = outputPeriod > 0 ? outputPeriod : m_sourcePeriod;
    std::string_view first;
    if (!FirstValueLine(run, first))
        return kRefused;
    if (m_sampleWidth == 0)
        m_sampleWidth = m_options.floatData ? kWidthFloat : kWidthAD;
    if (m_common.GetChannelRecordCount() < 1) {
        csvimport::SplitFields(first, m_options.separator, run.fields, run.scratch);
        const size_t columns = run.fields.size() - FirstChannelField(run.fields, m_options.timeColumn != 0);
        // Held to one above the limit before narrowing to int: the value cannot overflow, yet too
        // many columns still show.
        const int n = int(std::min<size_t>(columns, size_t(kMaxChannels) + 1));
        // Happens when the time column is the line's only field.
        if (n < 1)
            return Refuse(CsvString(IDS_CSVIMP_NO_DATA));
        if (n > kMaxChannels)
            return Refuse(CsvFormat(IDS_CSVIMP_TOO_MANY_COLUMNS, static_cast<long long>(run.line),
                                    int(run.fields.size()), kMaxChannels));
        MakeDefaultChannels(n);
        run.infoGiven.assign(size_t(n), false);
        m_common.SetChannelRecordCount(n);
    }
    const int n = m_common.GetChannelRecordCount();
    // Guarantees at least n entries in the three lists, which the code below indexes without a
    // check of its own.
    while (m_channels.size() < size_t(n)) {
        m_channels.emplace_back();
        DefaultChannel(m_channels.back(), int(m_channels.size()));
        m_rawUnits.emplace_back();
        m_rawComments.emplace_back();
    }
    run.infoGiven.resize(size_t(n), false);
    TakeTitles(run, n);
    const bool isFloat = m_sampleWidth == kWidthFloat;
    // Done here and not in DefaultChannel because the defaults depend on the sample width, which
    // is settled only now. Channels the header described keep their own coefficients.
    for (int i = 0; i < n; ++i)
        if (!run.infoGiven[size_t(i)]) {
            m_channels[size_t(i)].SetCoeffA(isFloat ? 1.0 : kDefaultADGain);
            m_channels[size_t(i)].SetCoeffB(isFloat ? 0.0 : 1.0);
        }
    // Must follow TakeTitles, whose names and units are still raw, and come before WriteFront,
    // which is given the finished channel records.
    StoreTexts();
    m_common.SetDataType(isFloat ? kDataTypeFloat : kDataTypeAD);
    m_common.SetRecordedChannels(n);
    m_common.SetSamplingPeriod(period);
    m_common.SetHeaderSamplingRate(period);
    m_common.SetSampleCount(0);

    CCsvSmfWriter writer;
    std::string why;
    if (!writer.Open(destination, &why)) {
        m_error = CsvFormat(IDS_CSVIMP_WRITE_FAILED, why.c_str());
        return kWriteFailed;
    }
    if (!writer.WriteFront(m_common, m_channels, period)) {
        m_error = CsvFormat(IDS_CSVIMP_WRITE_FAILED, destination);
        return kWriteFailed;
    }
    // One buffer serves every line: ParseLine fills it whole, zeros included, so nothing of the
    // line before shows through.
    std::vector<uint8_t> line(size_t(n) * size_t(m_sampleWidth));
    int64_t k = 0;
    // Still valid here, as no line has been taken since FirstValueLine returned it.
    std::string_view text = first;
    bool more = true;
    while (more) {
        ++k;
        if (!ParseLine(run, text, line.data()))
            return kRefused;
        if (!WriteLines(run, writer, line.data(), k))
            break;
        // Value lines beyond the announced count are not read.
        if (m_dataCount > 0 && k >= m_dataCount)
            break;
        if (k >= run.progressAt) {
            run.progressAt = k + kProgressLines;
            ShowProgress(run);
        }
        more = false;
        // Passes over empty lines, comments and header items between the values. It also ends on a
        // failure, which the checks after the outer loop sort out.
        while (NextLine(run, text))
            if (csvimport::KindOf(text) == LineKind::Values) {
                more = true;
                break;
            }
    }
    // Failed without a message means that the writer failed, as WriteLines stores no text while
    // Refuse does. This check must come before the next, which would report a refusal.
    if (run.failed && m_error.empty()) {
        m_error = CsvFormat(IDS_CSVIMP_WRITE_FAILED, destination);
        return kWriteFailed;
    }
    if (run.failed)
        return kRefused;
    // Lines the header announced but the file lacks are zeros.
    if (m_dataCount > k) {
        // After 50 lines an announced 100050 is still filled up, 100051 is refused. After a
        // million lines as many again may be missing.
        if (m_dataCount - k > std::max(k, kMaxMissingLines))
            return Refuse(CsvFormat(IDS_CSVIMP_DATA_COUNT, static_cast<long long>(m_dataCount),
                                    static_cast<long long>(k)));
        // The zero lines go through WriteLines like the others, so the output period applies to
        // them as well.
        std::fill(line.begin(), line.end(), 0);
        while (k < m_dataCount)
            if (!WriteLines(run, writer, line.data(), ++k)) {
                m_error = CsvFormat(IDS_CSVIMP_WRITE_FAILED, destination);
                return kWriteFailed;
            }
    }
    // A file cut or written to while it was read would be taken for what
    // was read of it: its last line may end inside a number.
    if (!run.reader.IsUnchanged())
        return Refuse(CsvFormat(IDS_CSVIMP_CHANGED, run.path.c_str()));
    // Counts samples written at the output period, not lines of the source.
    const int64_t lines = m_common.GetSampleCount();
    // The start is the moment of the import; the time column of the source is not used for it.
    const int64_t start = platform::UnixTimeNow();
    m_common.SetRecStartTime(TimeOf(start));
    // 600 samples at 100000 microseconds end 60 seconds after the start; a fraction of a second is
    // dropped.
    m_common.SetRecEndTime(TimeOf(start + int64_t((unsigned __int128)period * uint64_t(lines) / 1000000u)));
    // Comes last, after the checks that can still refuse the source, so a refused import is never
    // finished.
    if (!writer.Finish(m_common, lines, &why)) {
        m_error = CsvFormat(IDS_CSVIMP_WRITE_FAILED, why.c_str());
        return kWriteFailed;
    }
    return kDone;
}

// ---- the program's converter ------------------------------------------------------------

int ConvertCsvFile(const char* source, const char* destination, uint32_t outputPeriod)
{
    // One object serves all attempts, since it carries the identity of the file shown from
    // ShowOptions to Import.
    CFileGeneric import;
    CSV_IMPORT_OPTIONS options;
    // Where the locale writes 1,5 the program's CSV files separate with ';'.
    if (GetDecimalPointCode() == ',')
        options.separator = ';';
    const std::string caption = CsvString(IDS_CSVIMP_REFUSED_CAPTION);
    // A file refused for what it holds takes the user back to the import
    // window, with the options they chose, once they have read why: they
    // may choose others (lines to skip, the delimiter) or cancel.
    int result = CFileGeneric::kDone;
    // Proposals are made on the first turn only; later turns would otherwise overwrite what the
    // user chose.
    for (bool propose = true;; propose = false) {
        result = import.ShowOptions(source, options, propose);
        if (result == CFileGeneric::kDone) {
            import.SetOptions(options);
            result = import.Import(source, destination, outputPeriod);
        }
        if (result == CFileGeneric::kDone || result == CFileGeneric::kCancelled)
            break;
        // The file first: the user may have picked several in a row.
        if (!import.GetErrorText().empty())
            platform::GetUi().MessageBox(std::string(source ? source : "") + "\n" + import.GetErrorText(), caption,
                                         platform::MB_OK | platform::MB_ICONERROR);
        // Files that cannot be opened or written end here, as other options would not help them.
        if (result != CFileGeneric::kRefused)
            return result;
    }
    if (result != CFileGeneric::kDone)
        return result;
    std::string notes;
    // The counts are those of the last import alone, as Import sets them to zero. They count
    // source fields, not samples written, so a line repeated for a shorter output period counts
    // once.
    if (import.GetClippedCount() > 0)
        notes = CsvFormat(IDS_CSVIMP_CLIPPED, static_cast<long long>(import.GetClippedCount()));
    if (import.GetInvalidCount() > 0)
        notes += (notes.empty() ? "" : "\n") +
                 CsvFormat(IDS_CSVIMP_INVALID, static_cast<long long>(import.GetInvalidCount()),
                           static_cast<int>(csvimport::kInvalidAD));
    if (!notes.empty())
        platform::GetUi().MessageBox(notes, caption, platform::MB_OK | platform::MB_ICONWARNING);
    return result;
}
