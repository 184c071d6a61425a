// The command language itself: building lines, checking and splitting
// answers, the setting cache and the data-read decoder.

#include "TW8400/DriverTW2200.h"

#include <cstring>

#include "TW8400/CommandLine.h"
#include "framework/Settings.h"
#include "platform/core/Bytes.h"
#include "platform/core/Profile.h"

namespace {

// The fields of an answer from s on: blanks (and a "*" head) before the first
// field are skipped, the fields are separated by ",", a line end ends the
// answer. A comma promises a field, so an empty last field counts.
void SplitFields(std::string_view s, std::vector<std::string>& fields)
{
    fields.clear();
    const size_t end = s.find_first_of("\r\n");
    if (end != std::string_view::npos)
        s = s.substr(0, end);
    // The skip stops at the first character that is neither a blank nor "*", so a leading comma
    // still yields an empty first field. Text of blanks alone yields no field at all.
    size_t pos = s.find_first_not_of("* ");
    if (pos == std::string_view::npos)
        return;
    s.remove_prefix(pos);
    for (;;) {
        const size_t comma = s.find(',');
        // Without a further comma, substr takes the rest of the text. Blanks after a comma stay in
        // the field: "1, 20," gives "1", " 20" and "".
        fields.emplace_back(s.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        s.remove_prefix(comma + 1);
    }
}

} // namespace

void CDriverTW2200::SetModel(const CInstrumentModel& model)
{
    // InitSettingCache takes the same lock again, so m_exchangeLock has to be recursive.
    platform::Lock lk(m_exchangeLock);
    // Only the address is kept: the model must outlive its use by this driver.
    m_model = &model;
    m_channelsPerUnit = model.channelsPerUnit;
    InitSettingCache();
}

// Joins the texts into one line ended by a carriage return: "AB", "1", "2" become "AB 1, 2\r". On
// failure the line is left empty, never half built.
bool CDriverTW2200::BuildCommandLine(const std::vector<std::string>& texts, std::string& line)
{
    line.clear();
    if (texts.empty() || texts.front().empty())
        return false;
    std::string out = texts.front();
    for (size_t i = 1; i < texts.size(); ++i) {
        out += i == 1 ? " " : ", ";
        out += texts[i];
    }
    out += '\r';
    const size_t limit = texts.front() == "SIS" ? kLongLineSize : kLineSize;
    if (out.size() + 1 > limit) // the line and its terminating zero must fit
        return false;
    line = std::move(out);
    return true;
}

// The model decides how an error is spelled: code 3 is "e03" where errorAnswerLength is 3, and
// "e3" otherwise. The digits are tested left to right, so a text that ends early stops the test at
// its terminating zero.
int CDriverTW2200::GetAnswerCode(const char* answer) const
{
    if (!answer || !answer[0])
        return ANSWER_OTHER;
    if (answer[0] == '*')
        return ANSWER_OK;
    const bool longForm = m_model->errorAnswerLength == 3;
    if (answer[0] != 'e')
        return ANSWER_OTHER;
    if (longForm) {
        if (answer[1] == '0' && answer[2] >= '1' && answer[2] <= '6')
            return answer[2] - '0';
    } else if (answer[1] >= '1' && answer[1] <= '6') {
        return answer[1] - '0';
    }
    return ANSWER_OTHER;
}

// Here the length picks the spelling instead of the model. It is not the size of the buffer: with
// length 1, an 'e' makes the code read answer[1] as well.
int CDriverTW2200::GetAnswerCodeByLength(const char* answer, int length)
{
    if (!answer)
        return ANSWER_OTHER;
    if (length == 1) {
        if (answer[0] == '*')
            return ANSWER_OK;
        if (answer[0] == 'e' && answer[1] >= '1' && answer[1] <= '6')
            return answer[1] - '0';
    } else if (length == 3) {
        if (answer[0] == '*')
            return ANSWER_OK;
        if (answer[0] == 'e' && answer[1] == '0' && answer[2] >= '1' && answer[2] <= '6')
            return answer[2] - '0';
    }
    return ANSWER_OTHER;
}

int CDriverTW2200::SplitAnswerFields(const char* answer, int wanted, std::vector<std::string>& fields) const
{
    fields.clear();
    const int code = GetAnswerCode(answer);
    // With no fields wanted the status alone decides, and whatever follows it is ignored.
    if (code != ANSWER_OK || wanted == 0)
        return code;
    const size_t n = std::strlen(answer);
    // The first three characters are the head and are cut off unread: "*  5, 7\r" leaves "5, 7".
    // An answer of three characters or fewer has no fields and fails the count below.
    SplitFields(n > 3 ? std::string_view(answer + 3, n - 3) : std::string_view(), fields);
    return int(fields.size()) == wanted ? ANSWER_OK : ANSWER_FIELDS;
}

int CDriverTW2200::SplitAnswerFields8(const char* answer, std::vector<std::string>& fields, int* found) const
{
    fields.clear();
    if (found)
        *found = 0;
    const int code = GetAnswerCode(answer);
    if (code != ANSWER_OK)
        return code;
    // The whole answer goes in, since SplitFields itself skips the "*" head. The count is handed
    // out even when it is not 8, so a caller can tell how many fields came.
    SplitFields(answer, fields);
    if (found)
        *found = int(fields.size());
    return fields.size() == 8 ? ANSWER_OK : ANSWER_FIELDS;
}

void CDriverTW2200::InitSettingCache()
{
    platform::Lock lk(m_exchangeLock);
    // Sized so that a unit number is itself the index: first unit 1 with 10 units gives 11
    // entries, the entry 0 going unused.
    const size_t units = size_t(m_model->firstUnit + m_model->maxUnitCount);
    const size_t channels = size_t(m_model->MaxChannel()) + 1;
    m_inputCache.assign(units, UnitInputCache{});
    m_gaugeCache.assign(units, UnitGaugeCache{});
    m_alarmCache.assign(channels, AlarmCache{});
    m_startFlagCache.assign(channels, FlagCache{});
    m_endFlagCache.assign(channels, FlagCache{});
    m_intervalTypeKnown = false;
    m_lastIntervalType = -1;
    m_stepLevelKnown = false;
    m_lastStepLevel = TW2DRV_INF_STEP_LEVEL();
    m_internalRecordKnown = false;
    m_lastInternalRecord = TW2DRV_INF_INTERNAL_RECORD();
}

int32_t CDriverTW2200::ReadRrbAnswerType()
{
    const int32_t v = platform::ProfileGetInt("TW8400", "RRB_ANSWER_TYPE", 0, GetIniFileName());
    m_rrbAnswerType = v != 0 ? 1 : 0;
    return m_rrbAnswerType;
}

int CDriverTW2200::GetRrbAnswerLength() const
{
    // A model that knows only the short form overrides the setting read from the ini file.
    return (m_model->rrbShortFormOnly || m_rrbAnswerType) ? 26 : 28;
}

// Both forms end in 20 bytes of channel values, from byte 6 in the short form and from byte 8 in
// the long one. When a status bit marks the data invalid, status and flagB are already filled in,
// while value, data and flagA keep what they held.
int CDriverTW2200::DecodeUnitData(const char* answer, int length, TW2DRV_INF_UNIT_DATA& out) const
{
    if (!answer || (length != 26 && length != 28))
        return ANSWER_INVALID;
    const auto* p = reinterpret_cast<const uint8_t*>(answer);
    if (length == 26) {
        if (GetAnswerCodeByLength(answer, 1) != ANSWER_OK)
            return ANSWER_INVALID;
        out.status[0] = p[0];
        out.status[1] = p[1];
        // The short form packs into one byte the bits that the long form spreads over two: p[1] =
        // 0x14 here means the same flags as p[1] = 0x01 and p[2] = 0x04 there.
        out.flagB = (p[1] & 0x10) ? 1 : 0;
        if (p[1] & 0x40)
            return ANSWER_INVALID;
        out.value = platform::GetU32BE(p + 2);
        for (int i = 0; i < kUnitChannels; ++i)
            out.data[i] = platform::GetI16BE(p + 6 + 2 * i);
        out.flagA = (p[1] & 0x04) ? 1 : 0;
        return ANSWER_OK;
    }
    if (GetAnswerCodeByLength(answer, 3) != ANSWER_OK)
        return ANSWER_INVALID;
    std::memcpy(out.status, p, 4);
    out.flagB = (p[1] & 0x01) ? 1 : 0;
    if (p[1] & 0x04)
        return ANSWER_INVALID;
    out.value = platform::GetU32BE(p + 4);
    for (int i = 0; i < kUnitChannels; ++i)
        out.data[i] = platform::GetI16BE(p + 8 + 2 * i);
    out.flagA = (p[2] & 0x04) ? 1 : 0;
    return ANSWER_OK;
}

// m_lastCode is a transport code or an answer code depending on m_lastResult, so the two must be
// read together.
void CDriverTW2200::NoteResult(int transportCode, int answerCode)
{
    if (transportCode != TRANSPORT_OK) {
        m_lastResult = RESULT_TRANSPORT;
        m_lastCode = transportCode;
    } else {
        m_lastResult = answerCode == ANSWER_OK ? RESULT_ACCEPTED : RESULT_REFUSED;
        m_lastCode = answerCode;
    }
}

// Returns 1 once an answer has come, even if that answer is an error. Failures are noted here, but
// after a 1 the caller has to judge the answer and call NoteResult itself.
int CDriverTW2200::Exchange(const CCommandLine& line, std::string& answer, int answerSize)
{
    answer.clear();
    {
        std::lock_guard<std::mutex> lock(m_mnemonicLock);
        m_lastMnemonic = line.Texts().empty() ? std::string() : line.Mnemonic();
    }
    std::string command;
    if (!line.IsValid() || !BuildCommandLine(line.Texts(), command)) {
        // Nothing was sent, yet the transport counts as good, so the command is recorded as
        // refused and not as a connection failure.
        NoteResult(TRANSPORT_OK, ANSWER_BAD_PARAMETER);
        return 0;
    }
    if (!m_model->HasCommand(command.c_str())) {
        NoteResult(TRANSPORT_OK, ANSWER_NOT_IN_FAMILY);
        return 0;
    }
    std::vector<char> buffer(size_t(answerSize) + 1, '\0');
    const int rc = DoTransferText(command.c_str(), buffer.data(), answerSize);
    if (rc != TRANSPORT_OK) {
        NoteResult(rc, ANSWER_OTHER);
        return 0;
    }
    // The transports end every answer; one byte beyond the caller's size
    // stays zero so a transport that did not is still read safely.
    answer.assign(buffer.data(), strnlen(buffer.data(), size_t(answerSize)));
    return 1;
}

int CDriverTW2200::SendSetting(const CCommandLine& line)
{
    std::string answer;
    if (!Exchange(line, answer))
        return 0;
    const int code = GetAnswerCode(answer.c_str());
    NoteResult(TRANSPORT_OK, code);
    return code == ANSWER_OK ? 1 : 0;
}

// If the exchange fails, fields keeps its earlier content, because only SplitAnswerFields clears
// it. After a wrong field count it holds the fields that did come.
int CDriverTW2200::Inquire(const CCommandLine& line, int wanted, std::vector<std::string>& fields, int answerSize)
{
    std::string answer;
    if (!Exchange(line, answer, answerSize))
        return 0;
    const int code = SplitAnswerFields(answer.c_str(), wanted, fields);
    NoteResult(TRANSPORT_OK, code);
    return code == ANSWER_OK ? 1 : 0;
}

void CDriverTW2200::AddChannel(CCommandLine& line, int32_t channel) const
{
    line.Int(m_model->UnitOfChannel(channel));
    line.Int(m_model->ChannelInUnit(channel));
}

bool CDriverTW2200::ChannelCacheIndex(int32_t channel, size_t& index) const
{
    // The channel number is the index, and entry 0 is never handed out. InitSettingCache gives the
    // alarm and flag caches the same size, so this one check serves them all; with a highest
    // channel of 100, 1 to 100 pass.
    if (channel < 1 || size_t(channel) >= m_alarmCache.size())
        return false;
    index = size_t(channel);
    return true;
}
