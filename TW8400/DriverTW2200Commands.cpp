// Setting and execution commands. Every method holds the exchange lock for
// its whole run, so the setting cache and the exchange stay one step.

#include "TW8400/DriverTW2200.h"

#include <algorithm>

#include "TW8400/CommandLine.h"

namespace {

// Any non-zero value becomes 1, so flags given as 1 and as 5 go out alike and also compare as
// equal in the flag caches below.
int32_t Flag01(int32_t v) { return v != 0 ? 1 : 0; }

// The six calendar fields of a time. A day of -1 goes out as -1 fields; a
// start every day at that time (everyDay) keeps its time of day, where an
// end without a date has none. False for a time that is no calendar time.
bool AddDateFields(CCommandLine& line, const DATE_TIME& t, const CInstrumentModel& model, bool everyDay)
{
    DATE_TIME_FIELDS f;
    // An end without a date sends six fields of -1 whatever t.time holds. The time is not split
    // here, so this path cannot fail.
    if (t.day == -1 && !everyDay) {
        for (int i = 0; i < 6; ++i)
            line.Int(-1);
        return true;
    }
    if (t.day == -1) {
        if (!SplitDateTime(t.time, 0, f, model))
            return false;
        line.Int(-1).Int(-1).Int(-1).Int(f.hour).Int(f.minute).Int(f.second);
        return true;
    }
    // The fields are added only after the split has succeeded. On false the line holds no date at
    // all, and both callers then give up without sending it.
    if (!SplitDateTime(t.time, t.day, f, model))
        return false;
    line.Int(f.year).Int(f.month).Int(f.day).Int(f.hour).Int(f.minute).Int(f.second);
    return true;
}

} // namespace

// The lock is declared in the scope of the method that uses the macro, so it is held until that
// method returns. The macro must therefore stand as a statement of its own at the top of the body,
// never under an if or in an inner block. Without hardware a setter reports success before it
// touches a cache or the line.
#define KX_NO_HARDWARE_SUCCESS()     \
    platform::Lock lk(m_exchangeLock); \
    if (m_noHardware)                  \
        return 1

int CDriverTW2200::SetBurnOut(int32_t value)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SBS").Int(value));
}

int CDriverTW2200::SetAlarmValue(int32_t value)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SAP").Int(value));
}

int CDriverTW2200::SetAlarmByte(int32_t value)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SAM").Int(value));
}

// The eight values after the channel go out in the order in which InquireScaling reads them back;
// change both together.
int CDriverTW2200::SetAllScaling(int32_t channel, const TW2DRV_INF_SCALING& s)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("SUS");
    AddChannel(line, channel);
    line.Int(s.conversion).Real(s.inputMin).Real(s.inputMax).Int(s.inputDecimal);
    line.Real(s.outputMin).Real(s.outputMax).Int(s.outputDecimal).Text(s.unit);
    return SendSetting(line);
}

int CDriverTW2200::SetInputType(int32_t unit, const TW2DRV_INF_CHANNELINPUT input[kUnitChannels])
{
    KX_NO_HARDWARE_SUCCESS();
    // A unit outside the cache is not refused here. It just skips the cache, and its command is
    // sent on every call.
    if (unit >= 0 && size_t(unit) < m_inputCache.size()) {
        UnitInputCache& c = m_inputCache[size_t(unit)];
        // Starting from the known flag means an entry that was never filled cannot match by
        // chance, whatever values it holds.
        bool same = c.known;
        for (int i = 0; same && i < kUnitChannels; ++i)
            same = c.input[i] == input[i];
        if (same)
            return 1;
        // Taken before sending: a refused setting is not repeated by an
        // identical request; a new connection starts with a fresh cache.
        c.known = true;
        for (int i = 0; i < kUnitChannels; ++i)
            c.input[i] = input[i];
    }
    // Only words 1 and 2 of each channel travel, as a pair per channel; GetInputType fills the
    // same two.
    CCommandLine line("SCA");
    line.Int(unit);
    for (int i = 0; i < kUnitChannels; ++i)
        line.Int(input[i].word[1]).Int(input[i].word[2]);
    return SendSetting(line);
}

int CDriverTW2200::SetGaugeRate(int32_t unit, const double gauge[kUnitChannels])
{
    KX_NO_HARDWARE_SUCCESS();
    // The same scheme as in SetInputType: the cache takes the values before the send, and a unit
    // outside the cache is always sent. The doubles are compared exactly and before they are
    // formatted, so even a tiny difference sends the command again, and a NaN never counts as
    // unchanged.
    if (unit >= 0 && size_t(unit) < m_gaugeCache.size()) {
        UnitGaugeCache& c = m_gaugeCache[size_t(unit)];
        bool same = c.known;
        for (int i = 0; same && i < kUnitChannels; ++i)
            same = c.gauge[i] == gauge[i];
        if (same)
            return 1;
        c.known = true;
        for (int i = 0; i < kUnitChannels; ++i)
            c.gauge[i] = gauge[i];
    }
    CCommandLine line("SGR");
    line.Int(unit);
    for (int i = 0; i < kUnitChannels; ++i)
        line.Real(gauge[i], 2);
    return SendSetting(line);
}

int CDriverTW2200::SetPulseInput(int32_t unit, int32_t value)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SPI").Int(unit).Int(value));
}

// Shared by the start, interval, end and pre-trigger setters, which differ only in mnemonic and
// decimals. It takes no lock itself and relies on the caller holding the exchange lock.
// InquireTriggerLevel reads the same layout back, without the unit: the selector, then a kind and
// a level for each channel.
int CDriverTW2200::SendTriggerLevel(const char* mnemonic, int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l,
                                    int decimals)
{
    CCommandLine line(mnemonic);
    line.Int(unit).Int(l.selector);
    for (int i = 0; i < kUnitChannels; ++i)
        line.Int(l.kind[i]).Real(l.level[i], decimals);
    return SendSetting(line);
}

int CDriverTW2200::SetStartTriggerLevel(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendTriggerLevel("SSL", unit, l, 3);
}

int CDriverTW2200::SetIntervalType(int32_t type)
{
    KX_NO_HARDWARE_SUCCESS();
    // A separate known flag is needed because every int32_t is a possible type, so no value of
    // m_lastIntervalType could mean "not sent yet".
    if (m_intervalTypeKnown && m_lastIntervalType == type)
        return 1;
    m_intervalTypeKnown = true;
    m_lastIntervalType = type;
    return SendSetting(CCommandLine("SIG").Int(type));
}

int CDriverTW2200::SetIntervalParam(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendTriggerLevel("SIL", unit, l, 3);
}

// The request is checked on a copy, written back to the caller and then sent. The caller's record
// therefore shows the values of the command even when the send fails afterwards.
int CDriverTW2200::SetRecordInterval(TW2DRV_INF_RECORD_INTERVAL& rec, int32_t scanInterval, bool* corrected)
{
    // Cleared before the macro, so the flag is also defined when the call returns early without
    // hardware.
    if (corrected)
        *corrected = false;
    KX_NO_HARDWARE_SUCCESS();
    TW2DRV_INF_RECORD_INTERVAL checked = rec;
    int verdict = 0;
    // Only entries whose enable is exactly 1 are checked; the others go out as given. The highest
    // verdict of the five is kept, so one corrected entry is enough to set the flag.
    for (int i = 0; i < 5; ++i)
        if (checked.enable[i] == 1)
            verdict = std::max(verdict, CheckRecordInterval(checked.interval[i], scanInterval, *m_model));
    rec = checked; // what is sent, also a zero interval raised to the scan interval
    if (verdict != 0 && corrected)
        *corrected = true;
    // Held as a double so that the division keeps fractions: 5 ticks at 10 ticks a second give
    // 0.5, where integer division would give 0.
    const double ticks = m_model->ticksPerSecond;
    CCommandLine line("SII");
    for (int i = 0; i < 5; ++i)
        line.Real(checked.interval[i] / ticks, 2).Int(checked.count[i]).Int(checked.enable[i]);
    return SendSetting(line);
}

int CDriverTW2200::SetStepLevel(const TW2DRV_INF_STEP_LEVEL& rec)
{
    KX_NO_HARDWARE_SUCCESS();
    if (m_stepLevelKnown && m_lastStepLevel == rec)
        return 1;
    // Taken before the send, as in SetInputType: after a refused command an identical record
    // returns 1 without being sent again.
    m_stepLevelKnown = true;
    m_lastStepLevel = rec;
    CCommandLine line("SIS");
    // A fixed 1 goes ahead of the channel. GetStepLevel likewise finds the channel in its second
    // field and the steps from the third.
    line.Int(1).Int(rec.channel);
    for (const TW2DRV_STEP_LEVEL& s : rec.step)
        line.Real(s.triggerLevel).Real(s.acceptableRange).Int(s.storedCount).Int(Flag01(s.enable));
    return SendSetting(line);
}

int CDriverTW2200::SetInternalRecord(const TW2DRV_INF_INTERNAL_RECORD& rec)
{
    KX_NO_HARDWARE_SUCCESS();
    if (m_internalRecordKnown && m_lastInternalRecord == rec)
        return 1;
    m_internalRecordKnown = true;
    m_lastInternalRecord = rec;
    CCommandLine line("SRD");
    line.Int(rec.outDevice).Text(rec.name, TW2DRV_INF_INTERNAL_RECORD::kNameBytes);
    line.Int(rec.addMode).Int(rec.repeatCount).Int(rec.value3).Int(rec.value4);
    return SendSetting(line);
}

int CDriverTW2200::SetBalanceValues(int32_t unit, const int32_t values[kUnitChannels])
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("SIB");
    line.Int(unit);
    for (int i = 0; i < kUnitChannels; ++i)
        line.Int(values[i]);
    return SendSetting(line);
}

int CDriverTW2200::SetChannelRange(int32_t channel, int32_t value1, int32_t value2)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("SCR");
    AddChannel(line, channel);
    line.Int(value1).Int(value2);
    return SendSetting(line);
}

int CDriverTW2200::SetScanGroup(int32_t unit, int32_t group)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SGS").Int(unit).Int(group));
}

int CDriverTW2200::SetStartTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("SST");
    line.Int(t.flag);
    // For a start, day -1 means every day, so the time of day is kept. A time that cannot be split
    // is refused before anything is sent; the transport is noted as OK because the fault lies in
    // the parameter, not on the line.
    if (!AddDateFields(line, t.time, *m_model, true)) {
        NoteResult(TRANSPORT_OK, ANSWER_BAD_PARAMETER);
        return 0;
    }
    return SendSetting(line);
}

int CDriverTW2200::SetStartTriggerCond(const TW2DRV_INF_TRIGGER_COND& c)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SSG").Int(1).Int(c.value[0]).Int(c.value[1]).Int(c.value[2]).Int(c.value[3]));
}

// Sends the channel, a fixed 1 and the four flags as 0 or 1. Like SendTriggerLevel, it needs the
// caller to hold the exchange lock and does no caching of its own.
int CDriverTW2200::SendChannelFlags(const char* mnemonic, int32_t channel, const int32_t flags[4])
{
    CCommandLine line(mnemonic);
    AddChannel(line, channel);
    line.Int(1);
    for (int i = 0; i < 4; ++i)
        line.Int(Flag01(flags[i]));
    return SendSetting(line);
}

namespace {

// True when the four flags (as 0/1) equal the cached ones; otherwise the cache takes them.
template <typename Cache>
bool SameFlagsOrTake(Cache& c, const int32_t flags[4])
{
    // The cache stores flags already reduced to 0 or 1, so the new ones must be reduced before
    // comparing. After {2,0,0,0} the entry holds {1,0,0,0}, and a later {1,0,0,0} counts as
    // unchanged.
    bool same = c.known;
    for (int i = 0; same && i < 4; ++i)
        same = c.flags[i] == Flag01(flags[i]);
    if (same)
        return true;
    c.known = true;
    for (int i = 0; i < 4; ++i)
        c.flags[i] = Flag01(flags[i]);
    return false;
}

} // namespace

int CDriverTW2200::SetStartTriggerFlags(int32_t channel, const int32_t flags[4])
{
    KX_NO_HARDWARE_SUCCESS();
    size_t index = 0;
    // The order of the test matters: index is valid only when ChannelCacheIndex returns true. A
    // channel without a cache entry falls through and is sent each time.
    if (ChannelCacheIndex(channel, index) && SameFlagsOrTake(m_startFlagCache[index], flags))
        return 1;
    return SendChannelFlags("SSA", channel, flags);
}

int CDriverTW2200::SetScanInterval(int32_t kind, double seconds)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SSI").Int(kind).Real(seconds));
}

int CDriverTW2200::SetMeasureMode(int32_t mode)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SSM").Int(mode));
}

int CDriverTW2200::SetEndTriggerCond(const TW2DRV_INF_TRIGGER_COND& c)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SEG").Int(1).Int(c.value[0]).Int(c.value[1]).Int(c.value[2]).Int(c.value[3]));
}

int CDriverTW2200::SetEndTriggerLevel(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendTriggerLevel("SEL", unit, l, 3);
}

int CDriverTW2200::SetEndTriggerFlags(int32_t channel, const int32_t flags[4])
{
    KX_NO_HARDWARE_SUCCESS();
    size_t index = 0;
    // End flags have a cache of their own, so equal start flags for the same channel do not hold
    // back this command.
    if (ChannelCacheIndex(channel, index) && SameFlagsOrTake(m_endFlagCache[index], flags))
        return 1;
    return SendChannelFlags("SEA", channel, flags);
}

int CDriverTW2200::SetEndTriggerTime(const TW2DRV_INF_TRIGGER_TIME& t)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("SET");
    line.Int(t.flag);
    // Passing false drops the time of day when the day is -1. The same 08:30:00 that a start sends
    // as -1,-1,-1,8,30,0 goes out here as six fields of -1.
    if (!AddDateFields(line, t.time, *m_model, false)) {
        NoteResult(TRANSPORT_OK, ANSWER_BAD_PARAMETER);
        return 0;
    }
    return SendSetting(line);
}

int CDriverTW2200::SetMultiScan(int32_t group, const TW2DRV_INF_MULTI_SCAN& m)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("SMS").Int(group).Int(m.flag).Real(m.interval, 2).Real(m.recordTime, 2).Int(m.count));
}

int CDriverTW2200::SetPreTriggerFlags(int32_t channel, const int32_t flags[4])
{
    // Unlike the start and end flags these are not cached, so each call reaches the line.
    KX_NO_HARDWARE_SUCCESS();
    return SendChannelFlags("SPA", channel, flags);
}

int CDriverTW2200::SetPreTriggerCond(int32_t mode, int32_t alarm, int32_t level)
{
    KX_NO_HARDWARE_SUCCESS();
    // Two fixed fields are mixed with the arguments: mode 2, alarm 0 and level 1 go out as
    // 1,2,0,0,1.
    return SendSetting(CCommandLine("SPG").Int(1).Int(mode).Int(0).Int(alarm).Int(level));
}

int CDriverTW2200::SetPreTriggerLevel(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL& l)
{
    KX_NO_HARDWARE_SUCCESS();
    // Levels are sent with 6 decimals here, against 3 for the start, interval and end triggers.
    return SendTriggerLevel("SPL", unit, l, 6);
}

int CDriverTW2200::SetAlarmCond(int32_t channel, const TW2DRV_INF_ALARM& a)
{
    KX_NO_HARDWARE_SUCCESS();
    size_t index = 0;
    if (ChannelCacheIndex(channel, index)) {
        AlarmCache& c = m_alarmCache[index];
        if (c.known && c.alarm == a)
            return 1;
        c.known = true;
        c.alarm = a;
    }
    CCommandLine line("SAC");
    AddChannel(line, channel);
    // Four groups of kind, level and two settings make the 16 fields that GetAlarmCond expects
    // back.
    for (int i = 0; i < 4; ++i)
        line.Int(a.kind[i]).Real(a.level[i]).Int(a.setting1[i]).Int(a.setting2[i]);
    return SendSetting(line);
}

int CDriverTW2200::SetDateTime(const DATE_TIME& t)
{
    KX_NO_HARDWARE_SUCCESS();
    DATE_TIME_FIELDS f;
    // A failed split and a failed weekday both end up as a negative dow, so one test covers them.
    // GetDayOfWeek takes the day before the month.
    const int dow = SplitDateTime(t.time, t.day, f, *m_model) ? GetDayOfWeek(f.year, f.day, f.month) : -1;
    if (dow < 0) {
        NoteResult(TRANSPORT_OK, ANSWER_BAD_PARAMETER);
        return 0;
    }
    CCommandLine line("SDT");
    line.Int(f.year).Int(f.month).Int(f.day).Int(f.hour).Int(f.minute).Int(f.second).Int(dow);
    return SendSetting(line);
}

// ---- Execution ----

int CDriverTW2200::SendELR()
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("ELR"));
}

int CDriverTW2200::StopMeasureMode(int32_t alreadyStopped)
{
    KX_NO_HARDWARE_SUCCESS();
    // The caller says what state the instrument is in; nothing is asked here. A non-zero value
    // returns success without sending.
    if (alreadyStopped)
        return 1;
    return SendSetting(CCommandLine("ERE").Int(0));
}

int CDriverTW2200::StartMeasureMode(int32_t alreadyStarted)
{
    KX_NO_HARDWARE_SUCCESS();
    if (alreadyStarted)
        return 1;
    return SendSetting(CCommandLine("ERS").Int(0));
}

int CDriverTW2200::DeleteFile(int32_t storage, const std::string& fileName)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("EDE").Int(storage).Text(fileName));
}

int CDriverTW2200::FinishAutoRecordFile(int32_t storage)
{
    // The macro is not used because this method returns an answer code, not 1 or 0, so success
    // without hardware has to be ANSWER_OK.
    platform::Lock lk(m_exchangeLock);
    if (m_noHardware)
        return ANSWER_OK;
    std::string answer;
    // m_lastCode is read while the lock is still held, so no other thread's exchange can replace
    // it first.
    if (!Exchange(CCommandLine("EFA").Int(storage), answer))
        return m_lastCode;
    const int code = GetAnswerCode(answer.c_str());
    NoteResult(TRANSPORT_OK, code);
    return code;
}

int CDriverTW2200::SendELO()
{
    KX_NO_HARDWARE_SUCCESS();
    // No answer is awaited, so the result tells only whether the line went out, not whether the
    // instrument accepted it. The text bypasses CCommandLine and so carries its own CR.
    const int rc = DoSendOnly("ELO\r");
    NoteResult(rc, ANSWER_OK);
    return rc == TRANSPORT_OK ? 1 : 0;
}

int CDriverTW2200::InitialBalance(int32_t unit, int32_t channelInUnit)
{
    KX_NO_HARDWARE_SUCCESS();
    return SendSetting(CCommandLine("EBA").Int(unit).Int(channelInUnit));
}

int CDriverTW2200::InitialBalanceAll()
{
    KX_NO_HARDWARE_SUCCESS();
    // The instrument's fixed line for balancing every channel.
    char answer[kAnswerSize + 1] = {};
    // The buffer is zeroed and one byte larger than the size passed on, so even an answer that
    // fills kAnswerSize ends in a zero for GetAnswerCode.
    const int rc = DoTransferText("EBA 0,0\r", answer, kAnswerSize);
    if (rc != TRANSPORT_OK) {
        NoteResult(rc, ANSWER_OTHER);
        return 0;
    }
    const int code = GetAnswerCode(answer);
    NoteResult(TRANSPORT_OK, code);
    return code == ANSWER_OK ? 1 : 0;
}

int CDriverTW2200::ClearPulseCount(int32_t channel)
{
    KX_NO_HARDWARE_SUCCESS();
    CCommandLine line("EPC");
    AddChannel(line, channel);
    return SendSetting(line);
}

int CDriverTW2200::ClearUnitPulseCount(int32_t unit)
{
    KX_NO_HARDWARE_SUCCESS();
    // Where ClearPulseCount names a channel, this sends the unit followed by 0: unit 3 gives the
    // fields 3 and 0.
    return SendSetting(CCommandLine("EPC").Int(unit).Int(0));
}
