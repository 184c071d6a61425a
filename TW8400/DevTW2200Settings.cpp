// CDevTW2200: the instrument-wide settings: scan interval and mode,
// multi-scan groups, record intervals, internal recording, burn-out, pulse
// units, scan groups, what the instrument tells of itself. These run on the
// command worker; the trigger settings are in DevTW2200SettingsTrigger.cpp.
//
// A set command ends as accepted (0), refused by the instrument (1) or lost
// to the transport (100). A transport failure stops a sequence; what is held
// as "sent" changes only when the instrument took everything.

#include <algorithm>
#include <climits>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Text.h"

namespace {

// Moves the instrument-wide settings between the held copies, m_ext and m_settings, and the
// driver, in both directions. The scan settings hang on m_deviceAlreadySet: a setter that changes
// one clears it, and DoSettingDevice sets it, sends mode, groups or interval in order, and clears
// it again when a command was not accepted. If the instrument refuses the scan interval, its own
// interval is read and adopted. The step level accessors work on the held copy alone, which goes
// out through SetIntervalInf_TW8400.
constexpr int kErrorSettingSend = 5;
// Notice to the owner: a setting could not be sent (lParam the error parameter).
constexpr intptr_t kNoticeSettingFailed = -7;
// The instrument needs this pause before a scan setting follows other traffic.
constexpr uint32_t kSettlingMs = 250;

} // namespace

// ---- results ----

int CDevTW2200::LastSettingResult() const
{
    // A missing driver reads as a lost transport, so a sequence stops instead of going on to its
    // next command.
    return m_driver ? m_driver->GetLastResult() : CDriverTW2200::RESULT_TRANSPORT;
}

// True means stop, and only a transport failure gives it. A refusal posts its message and returns
// false, so the remaining commands of a sequence still go out.
bool CDevTW2200::CheckCommandReturn(int result)
{
    if (result == CDriverTW2200::RESULT_TRANSPORT) {
        // Stored before the notice is posted, because the notice packs GetLastError() together
        // with the device index.
        SetLastError(kErrorSettingSend);
        if (m_owner && m_noticeMsg != 0)
            m_owner->Post(m_noticeMsg, uintptr_t(kNoticeSettingFailed), MakeErrorMsgPatam(GetLastError(), m_index));
        return true;
    }
    if (result == CDriverTW2200::RESULT_REFUSED) {
        // This runs on the worker: the owner's window shows the message.
        if (m_owner)
            m_owner->Post(kNoticeShowMessage, 0, intptr_t(IDS_TW8400_PARAMETER_REFUSED));
    }
    return false;
}

// ---- scan interval and mode ----

void CDevTW2200::SetScanMode(int32_t mode)
{
    // Any mode other than 1 counts as multi-scan off, so 2 or -1 is stored as 0.
    const int8_t v = mode == 1 ? 1 : 0;
    // An unchanged mode leaves m_deviceAlreadySet alone, which spares the instrument a needless
    // resend.
    if (m_ext.I8(DEVICE_EXT_TW2200::kMultiScan) == v)
        return;
    m_ext.SetI8(DEVICE_EXT_TW2200::kMultiScan, v);
    m_deviceAlreadySet = 0;
}

// Answers in hundredths of a second and at least 1, also for a group out of range or a stored
// value of 0 or less, so a caller taking a minimum does not meet zero.
int32_t CDevTW2200::GetMScanInterval(int group) const
{
    if (group < 0 || group >= TW8400_DEVICE_SETTINGS::kGroups)
        return 1;
    return std::max(m_ext.I32(DEVICE_EXT_TW2200::kGroupInterval + 4 * size_t(group)), 1);
}

// Keeps the interval in two places that must agree: the extension record, which GetMScanInterval
// reads, and m_settings. A group out of range is ignored. With apply the interval may also become
// the device's scan time.
void CDevTW2200::SetMScanInterval(int group, int32_t v, bool apply, bool force)
{
    if (group < 0 || group >= TW8400_DEVICE_SETTINGS::kGroups)
        return;
    const int32_t value = v == 0 ? 1 : v;
    if (m_ext.I32(DEVICE_EXT_TW2200::kGroupInterval + 4 * size_t(group)) != value)
        m_deviceAlreadySet = 0;
    m_ext.SetI32(DEVICE_EXT_TW2200::kGroupInterval + 4 * size_t(group), value);
    m_settings.group[group].interval = value;
    if (apply) {
        // Hundredths of a second become microseconds: 50 gives 500,000.
        const uint32_t us = uint32_t(std::max(value, 1)) * 10000u;
        // Without force the scan time can only shrink, so running through the groups leaves the
        // shortest. A forced 100 gives 1,000,000, an unforced 20 lowers it to 200,000, and an
        // unforced 50 changes nothing.
        if (force || us < m_deviceScanTime)
            m_deviceScanTime = us;
    }
}

int CDevTW2200::DoSettingDevice()
{
    if (!m_driver)
        return CDriverTW2200::RESULT_TRANSPORT;
    // The flag is set before the commands go out, not after, so a setter that clears it while they
    // are being sent is not overwritten and the next call sends again. If it was set already,
    // nothing is sent.
    if (m_deviceAlreadySet.exchange(1))
        return CDriverTW2200::RESULT_ACCEPTED;
    platform::SleepMs(kSettlingMs);
    int worst = CDriverTW2200::RESULT_ACCEPTED;
    // One command: true when the sequence must stop.
    auto sent = [&](int ok) {
        // The driver's result is fetched right after the failed command, before another command
        // can replace it.
        const int result = ok ? int(CDriverTW2200::RESULT_ACCEPTED) : LastSettingResult();
        // The codes rise with severity (0, 1, 100), so the maximum keeps the worst: accepted,
        // refused, accepted ends as 1.
        worst = std::max(worst, result);
        return !CheckCommandReturn(result);
    };
    auto finish = [&] {
        // Anything not taken leaves the device "not yet set".
        if (worst != CDriverTW2200::RESULT_ACCEPTED)
            m_deviceAlreadySet = 0;
        return worst;
    };
    // In record mode 2 the instrument is put into measure mode 0 whatever GetScanMode() says, and
    // the single scan interval follows.
    if (GetRecordMode() != 2) {
        if (!sent(m_driver->SetMeasureMode(GetScanMode())))
            return finish();
        // The groups bring their own intervals, so this branch ends without sending the single
        // scan interval.
        if (GetScanMode() == 1) {
            for (int g = 0; g < TW8400_DEVICE_SETTINGS::kGroups; ++g) {
                TW2DRV_INF_MULTI_SCAN m;
                m.flag = m_settings.group[g].flag;
                m.interval = GetMScanInterval(g) / 100.0;
                // Hundredths become seconds, and 0.00001 s, a thousandth of the stored step, lifts
                // a quotient that division left just below its exact value: 250 goes out as
                // 2.50001.
                m.recordTime = m_settings.group[g].recordTime / 100.0 + 0.00001;
                // Only group 0 carries the record count. The held count is 64 bits wide and is
                // limited to what the 32-bit field can take.
                m.count = g == 0 ? int32_t(std::clamp<int64_t>(m_settings.groupCount, 0, INT32_MAX)) : 0;
                if (!sent(m_driver->SetMultiScan(g, m)))
                    return finish();
            }
            return finish();
        }
    } else if (!sent(m_driver->SetMeasureMode(0))) {
        return finish();
    }
    // A refusal here bypasses sent(), which would post the general refusal message, because
    // FollowInstrumentScanInterval posts its own and adopts the instrument's interval. The result
    // stays refused, so finish() clears the flag and the next call sends the adopted value.
    const bool taken = m_driver->SetScanInterval(GetScanIntervalKind(), GetScanInterval100() / 100.0);
    if (!taken && LastSettingResult() == CDriverTW2200::RESULT_REFUSED) {
        worst = std::max<int>(worst, CDriverTW2200::RESULT_REFUSED);
        FollowInstrumentScanInterval();
    } else {
        // Nothing follows that could be stopped, so the return value is dropped; the call still
        // records the result and reports a lost transport.
        sent(taken);
    }
    return finish();
}

// Reads the interval the instrument really uses, stores it in the model's own unit, and then
// brings sample time and record period into line. When the instrument gives no usable answer, the
// held interval stays.
void CDevTW2200::FollowInstrumentScanInterval()
{
    // The user hears of it; what is recorded follows what the instrument
    // does, never what it was asked to do.
    PostShowMessage(IDS_TW8400_SCAN_INTERVAL_REFUSED);
    int32_t kind = 0;
    double seconds = 0;
    // Written as !(seconds > 0) so that a NaN fails too and does not reach the integer conversions
    // below.
    if (!m_driver || !m_driver->GetScanInterval(kind, seconds) || !(seconds > 0)) {
        PutErrorLog("CDevTW2200: the instrument refused the scan interval and does not tell its own\n");
        return;
    }
    // Kept so that the change of sampling rate is announced only when the scan time really moved.
    const uint32_t before = m_deviceScanTime;
    if (m_model.IsTW2200()) {
        // This model counts tenths: 0.5 s gives 5. The lower bound of 1 keeps a very short
        // interval from becoming zero.
        const int32_t tenths = int32_t(std::clamp(seconds * 10.0 + 0.001, 1.0, double(INT32_MAX)));
        // Logged before the new value is stored, while the getter still gives the refused one.
        PutErrorLog("CDevTW2200: the instrument refused the scan interval %.1f s; it scans every %.1f s\n",
                    GetScanIntervalTenths() / 10.0, tenths / 10.0);
        SetScanInterval(tenths);
    } else {
        // The conversion to integer cuts off, and 0.29 * 100 is slightly below 29 in a double; the
        // added 0.001 makes it 29 instead of 28.
        const int32_t hundredths = int32_t(std::clamp(seconds * 100.0 + 0.001, 1.0, double(INT32_MAX)));
        PutErrorLog("CDevTW2200: the instrument refused the scan interval %.2f s; it scans every %.2f s\n",
                    GetScanInterval100() / 100.0, hundredths / 100.0);
        SetScanInterval_TW8(hundredths);
    }
    // A device that times its samples by the general sample time takes the
    // instrument's interval as that.
    if (!m_ext.I32(DEVICE_EXT_TW2200::kFixedInterval))
        m_generalSampleTime = m_deviceScanTime.load();
    SetRecordPeriod(m_deviceScanTime);
    if (m_deviceScanTime != before)
        SendMessageChangeSamplingRate();
}

// Fails only without a driver or without an answer for the scan interval. A later question that
// gets no answer is passed over and its held value stays.
bool CDevTW2200::DoGettingDevice()
{
    if (!m_driver)
        return false;
    int32_t kind = 0;
    double seconds = 0;
    if (!m_driver->GetScanInterval(kind, seconds))
        return false;
    const bool extended = IsExtendModule();
    // With an extension module, kind 0 does not go below 0.1 s: an answer of 0.05 is taken as 0.1
    // and stored as 10 hundredths. The group intervals below pass through the same floor.
    auto floorInterval = [&](double s) { return kind == 0 && s < 0.1 && extended ? 0.1 : s; };
    seconds = floorInterval(seconds);
    const int32_t v = int32_t(std::clamp(seconds * 100.0 + 0.001, 0.0, double(INT32_MAX)));
    m_ext.SetI32(DEVICE_EXT_TW2200::kAdTimeCode, kind);
    // Only a difference marks the device as not yet set, so reading back the value already held
    // causes no new send.
    if (v != GetScanInterval100()) {
        m_deviceAlreadySet = 0;
        SetScanInterval_TW8(v);
    }
    int32_t mode = 0;
    if (m_driver->GetMeasureMode(mode)) {
        SetScanMode(mode);
        // The five record intervals of kind 2 are not kept together with multi-scan; the kind
        // falls back to a single interval.
        if (mode == 1 && m_settings.intervalKind == 2)
            m_settings.intervalKind = 1;
    }
    for (int g = 0; g < TW8400_DEVICE_SETTINGS::kGroups; ++g) {
        TW2DRV_INF_MULTI_SCAN m;
        if (!m_driver->GetMultiScan(g, m))
            continue;
        TW8400_DEVICE_SETTINGS::Group& group = m_settings.group[g];
        group.flag = m.flag;
        // Limited before the cast, because converting a double that does not fit an int32_t is
        // undefined. The final maximum keeps the interval at 1 or more.
        group.interval = std::max(int32_t(std::clamp(floorInterval(m.interval) * 100.0 + 0.001, 0.0, 1e9)), 1);
        int32_t time = int32_t(std::clamp(m.recordTime * 100.0 + 0.001, 0.0, 1e9));
        // A time of 0 is kept as it is. Any other is fitted to the group's interval, which must
        // therefore be settled first.
        if (time != 0)
            CheckRecordInterval(time, group.interval, m_model);
        group.recordTime = time;
        // The extension record gets the same interval, since GetMScanInterval reads it there and
        // not in m_settings.
        m_ext.SetI32(DEVICE_EXT_TW2200::kGroupInterval + 4 * size_t(g), group.interval);
        if (g == 0)
            m_settings.groupCount = m.count;
    }
    for (int32_t unit = 1; unit <= GetScannerNum(); ++unit) {
        int32_t pulse = 0;
        // The type is tested first, so units of another type are not asked for a pulse input.
        if (GetScannerType(unit) == 4 && m_driver->GetPulseInput(unit, pulse))
            SetPulsePeriodValue(unit, pulse);
    }
    return true;
}

// ---- system information and status ----

bool CDevTW2200::DoGettingSystemInformation()
{
    if (!m_driver)
        return false;
    std::string type, second, serial, version;
    const bool typeOk = m_driver->GetUnitName(0, type, &second) != 0;
    const bool serialOk = m_driver->GetUnitSerial(0, serial, version) != 0;
    // The instrument's own type and serial number replace the placeholders
    // of the device's common record.
    if (typeOk) {
        // Cut to the lengths the settings promise, 11 and 7 characters; a shorter text is taken
        // whole.
        m_settings.typeText = type.substr(0, 11);
        m_settings.typeText2 = second.substr(0, 7);
        SetDevTypeStr(m_settings.typeText);
    }
    if (serialOk) {
        m_settings.serialText = serial.substr(0, 7);
        SetDevSerialNoStr(m_settings.serialText);
    }
    // Whichever answer came has been stored by now, even if the other failed; true needs both.
    return typeOk && serialOk;
}

bool CDevTW2200::DoGettingDeviceStatus()
{
    int32_t status[3] = {};
    if (!m_driver || !m_driver->InquireLoggingStatus(status))
        return false;
    m_settings.loggingStatus = status[0];
    m_settings.loggingFlag = status[1] != 0 ? 1 : 0;
    return true;
}

// Condenses logging status and write mode into one code. Status 1 or 82 gives 4, or 5 when the
// held value is above 1; status 2, 8 or 10 gives 1 for a value below 2 and otherwise 3. Zero
// stands for every other status and also for a failed inquiry.
int CDevTW2200::DoGettingDeviceStatusEx()
{
    int32_t status[3] = {};
    if (!m_driver || !m_driver->InquireLoggingStatus(status))
        return 0;
    // This comes from the last DoGettingInternalRecordProc, not from the inquiry above. While it
    // is still 0, the codes can only be 4, 1 or 0.
    const int32_t value = m_settings.internalRecordValue;
    switch (status[0]) {
    case 1:
    case 82: return 4 + (value > 1 ? 1 : 0);
    case 2:
    case 8:
    case 10: return value < 2 ? 1 : 3;
    default: return 0;
    }
}

// ---- burn-out, pulse units, scan groups ----

bool CDevTW2200::DoGettingBurnOut()
{
    int32_t v = 0;
    if (!m_driver || !m_driver->GetBurnOut(v))
        return false;
    SetBurnOutSetting(v == 1);
    return true;
}

int CDevTW2200::DoSettingBurnOut() { return m_driver ? m_driver->SetBurnOut(GetBurnOutSetting()) : 0; }

int CDevTW2200::DoSettingCountClear(int32_t unit, int32_t value)
{
    if (unit < 1 || unit > TW8400_DEVICE_SETTINGS::kPulseUnits)
        return 1;
    // A repeated value sends nothing. Units count from 1 and the array from 0, so unit 30 uses
    // index 29.
    if (m_settings.countClear[unit - 1] != value) {
        m_settings.countClear[unit - 1] = value;
        if (m_driver)
            m_driver->SetPulseInput(unit, value);
    }
    return 1;
}

int CDevTW2200::DoSettingPulsePeriod()
{
    if (!m_driver)
        return 0;
    // Stops at the first failing unit; the units before it have already been sent their periods.
    for (int32_t unit = 1; unit <= GetScannerNum(); ++unit)
        if (GetScannerType(unit) == 4 && !m_driver->SetPulseInput(unit, GetPulsePeriodValue(unit)))
            return 0;
    return 1;
}

int CDevTW2200::DoSettingScanGroup()
{
    // Groups are sent only while both the device status and the recording state are 0.
    if (!m_driver || GetDeviceStatus() != 0 || GetRecState() != 0)
        return 0;
    for (int32_t unit = 1; unit <= GetScannerNum(); ++unit) {
        if (!IsScannerUsable(unit))
            continue;
        // A negative unit flag is sent as group 0.
        const int32_t group = std::max(m_scanner.GetUnitFlag(unit), 0);
        if (!m_driver->SetScanGroup(unit, group))
            return 0;
    }
    return 1;
}

// ---- record intervals ----

int CDevTW2200::DoSettingEvenInterval(int)
{
    if (!m_driver || !m_driver->SetIntervalType(1))
        return 0;
    TW2DRV_INF_RECORD_INTERVAL rec;
    // Entry 0 gets the scan interval itself, so that one record falls on each scan; it is the only
    // entry switched on here.
    rec.interval[0] = GetScanInterval100();
    for (int i = 1; i < 5; ++i)
        rec.interval[i] = 10;
    rec.enable[0] = 1;
    return m_driver->SetRecordInterval(rec, GetScanInterval100());
}

// Works on a copy and stores kind and intervals together at the end, so a failed answer leaves
// both as they were.
bool CDevTW2200::GetIntervalInf_TW8400()
{
    if (!m_driver)
        return false;
    int32_t kind = 0;
    if (!m_driver->GetIntervalType(kind))
        return false;
    if (kind == 0 || kind > 3)
        kind = 1;
    TW2DRV_INF_RECORD_INTERVAL rec = m_settings.interval;
    // In multi-scan mode the record intervals are not asked for and the held ones are kept.
    if (GetScanMode() != 1) {
        if (!m_driver->GetRecordInterval(rec))
            return false;
        for (int i = 0; i < 5; ++i) {
            // Entry 0 must hold an interval, so a 0 there becomes 1. In entries 1 to 4 a 0 means
            // unused and takes its count with it. Too large a value is cut: 5,000,000 becomes
            // 4,320,000.
            if (i == 0 || rec.interval[i] != 0) {
                rec.interval[i] = std::clamp(rec.interval[i], 1, TW8400_DEVICE_SETTINGS::kMaxRecordInterval);
            } else {
                rec.interval[i] = 0;
                rec.count[i] = 0;
            }
        }
    }
    m_settings.intervalKind = kind;
    m_settings.interval = rec;
    return true;
}

int CDevTW2200::SetIntervalInf_TW8400()
{
    if (!m_driver)
        return 0;
    // The step level switch outranks the held interval kind, which itself stays unchanged.
    const int32_t kind = m_settings.forceStepLevel ? 3 : m_settings.intervalKind;
    if (!m_driver->SetIntervalType(kind))
        return 0;
    // Multi-scan groups have their own intervals, so only the kind is sent.
    if (GetScanMode() == 1)
        return 1;
    if (kind == 3)
        return m_driver->SetStepLevel(m_settings.stepLevel) ? 1 : 0;
    if (kind != 1 && kind != 2)
        return 1;
    TW2DRV_INF_RECORD_INTERVAL rec;
    const int entries = kind == 1 ? 1 : 5;
    for (int i = 0; i < entries; ++i) {
        rec.interval[i] = m_settings.interval.interval[i];
        rec.count[i] = m_settings.interval.count[i];
        // An entry counts as used when either its interval or its count is set.
        rec.enable[i] = rec.interval[i] != 0 || rec.count[i] != 0 ? 1 : 0;
    }
    bool corrected = false;
    // The driver may alter rec to fit the scan interval, and says so through corrected.
    if (!m_driver->SetRecordInterval(rec, GetScanInterval100(), &corrected))
        return 0;
    if (corrected)
        PutLog("CDevTW2200: record intervals were fitted to the scan interval\n");
    // Taken back from rec, so that the held entries match what was sent after fitting. For kind 1
    // only entry 0 is touched and the other four keep their values.
    for (int i = 0; i < entries; ++i) {
        m_settings.interval.interval[i] = rec.interval[i];
        m_settings.interval.count[i] = rec.count[i];
        m_settings.interval.enable[i] = rec.enable[i];
        m_settings.intervalChanged[i] = true;
    }
    return 1;
}

// ---- internal recording ----

bool CDevTW2200::DoSettingInternalRecordProc()
{
    if (!m_driver)
        return false;
    TW2DRV_INF_INTERNAL_RECORD rec;
    rec.outDevice = m_ext.I16(DEVICE_EXT_TW2200::kOutputDevice);
    rec.name = GetBodyFileName();
    rec.addMode = m_ext.I16(DEVICE_EXT_TW2200::kAddMode);
    rec.repeatCount = m_ext.I32(DEVICE_EXT_TW2200::kRepeatCount);
    rec.value3 = 0;
    rec.value4 = 1;
    return m_driver->SetInternalRecord(rec) != 0;
}

bool CDevTW2200::DoGettingInternalRecordProc()
{
    TW2DRV_INF_INTERNAL_RECORD rec;
    if (!m_driver || !m_driver->GetInternalRecord(rec))
        return false;
    // The instrument records into its main unit (1) or its memory card (2);
    // any other code would make recording ask for a card and leave the
    // storage unchosen, so the one held stays.
    if (rec.outDevice == 1 || rec.outDevice == 2)
        m_ext.SetI16(DEVICE_EXT_TW2200::kOutputDevice, int16_t(rec.outDevice));
    // An empty name leaves the held file name in place.
    if (!rec.name.empty()) {
        uint8_t name[DEVICE_EXT_TW2200::kBodyFileNameSize] = {};
        // At most 39 bytes: the field keeps a terminating zero.
        platform::PutCp932Field(name, sizeof name - 1, rec.name);
        m_ext.SetBytes(DEVICE_EXT_TW2200::kBodyFileName, name, sizeof name);
    }
    // Kept raw, even outside 0 and 1, because DoGettingDeviceStatusEx tells values of 2 and above
    // apart.
    m_settings.internalRecordValue = rec.addMode;
    // Write mode: 0 keeps the files there, 1 overwrites them.
    if (rec.addMode == 0 || rec.addMode == 1)
        m_ext.SetI16(DEVICE_EXT_TW2200::kAddMode, int16_t(rec.addMode));
    m_ext.SetI32(DEVICE_EXT_TW2200::kRepeatCount, rec.repeatCount);
    return true;
}

// ---- pre-trigger settings ----

int CDevTW2200::SetPreTriggerAlarm(int on)
{
    const int32_t v = on ? 1 : 0;
    if (m_settings.preTriggerAlarm == v)
        return 0;
    m_settings.preTriggerAlarm = v;
    return 1;
}

// Returns 1 only for a real change; a mode out of range and the mode already held both give 0.
int CDevTW2200::SetPreTriggerLevelTrigger(int mode)
{
    if (mode < 0 || mode > 2 || m_settings.preTriggerMode == mode)
        return 0;
    m_settings.preTriggerMode = mode;
    return 1;
}

int CDevTW2200::SetPreTriggerLevel(int level)
{
    if (level < 0 || level > 100 || m_settings.preTriggerLevel == level)
        return 0;
    m_settings.preTriggerLevel = level;
    return 1;
}

bool CDevTW2200::DoSettingPreTrigger()
{
    return m_driver && m_driver->SetPreTriggerCond(m_settings.preTriggerMode, m_settings.preTriggerAlarm,
                                                   GetPreTriggerLevel()) != 0;
}

// ---- multi-scan groups, interval blocks, step level ----

int32_t CDevTW2200::GetMIntervalRecPeriod(int group) const
{
    if (group < 0 || group >= TW8400_DEVICE_SETTINGS::kGroups)
        return 0;
    return m_settings.group[group].recordTime;
}

void CDevTW2200::SetMIntervalRecPeriod(int group, int32_t v)
{
    if (group < 0 || group >= TW8400_DEVICE_SETTINGS::kGroups || m_settings.group[group].recordTime == v)
        return;
    m_settings.group[group].recordTime = v;
    // The recording time travels with the group's multi-scan command, so a change must make
    // DoSettingDevice send again.
    m_deviceAlreadySet = 0;
}

// The first channel that has an input decides, and later channels are not looked at. Outside open
// mode 2, or when no channel has an input, the answer is -1.
int32_t CDevTW2200::GetMScanIntervalGroup()
{
    if (m_openMode != 2)
        return -1;
    for (int ch = 1; ch <= GetAmpNum(); ++ch)
        if (CAmpTW2200General* amp = GetAmp(ch); amp && amp->GetInputType() != CAmpTW2200General::INPUT_NONE)
            return amp->GetAmpInfPtr()->I8(208);
    return -1;
}

// Unlike GetIntervalInf_TW8400, this takes each answer as it comes, without limiting it; 1 means
// only that a driver was there.
int CDevTW2200::GetIntervalInf()
{
    if (!m_driver)
        return 0;
    int32_t kind = 0;
    TW2DRV_INF_RECORD_INTERVAL rec;
    TW2DRV_INF_STEP_LEVEL step;
    // Each copy is taken only from an answer that came.
    if (m_driver->GetIntervalType(kind))
        m_settings.intervalKind = kind;
    if (m_driver->GetRecordInterval(rec))
        m_settings.interval = rec;
    if (m_driver->GetStepLevel(step))
        m_settings.stepLevel = step;
    return 1;
}

int CDevTW2200::SetIntervalType(int32_t kind)
{
    m_settings.intervalKind = kind;
    return m_driver && m_driver->SetIntervalType(kind) ? 1 : 0;
}

int CDevTW2200::SetIntervalParam(int32_t unit, const TW2DRV_INF_TRIGGER_LEVEL* levels)
{
    if (!m_driver || !levels)
        return 0;
    return m_driver->SetIntervalParam(unit, *levels) ? 1 : 0;
}

// A held channel out of range reads as channel 1, so the caller gets a usable number.
int32_t CDevTW2200::GetStepLevelChannel() const
{
    const int32_t ch = m_settings.stepLevel.channel;
    return ch >= 1 && ch <= kMaxChannels ? ch : 1;
}

double CDevTW2200::GetStepLevelTriggerLevel(int n) const
{
    return n >= 1 && n <= TW2DRV_INF_STEP_LEVEL::kSteps ? m_settings.stepLevel.step[n - 1].triggerLevel : 0.0;
}

double CDevTW2200::GetStepLevelAcceptableRange(int n) const
{
    return n >= 1 && n <= TW2DRV_INF_STEP_LEVEL::kSteps ? m_settings.stepLevel.step[n - 1].acceptableRange : 0.0;
}

int64_t CDevTW2200::GetStepLevelStoredCount(int n) const
{
    return n >= 1 && n <= TW2DRV_INF_STEP_LEVEL::kSteps ? m_settings.stepLevel.step[n - 1].storedCount : 0;
}

int32_t CDevTW2200::GetStepLevelEnable(int n) const
{
    return n >= 1 && n <= TW2DRV_INF_STEP_LEVEL::kSteps && m_settings.stepLevel.step[n - 1].enable == 1 ? 1 : 0;
}

int CDevTW2200::SetStepLevelChannel(int32_t ch)
{
    if (ch < 1 || ch > kMaxChannels)
        return 0;
    m_settings.stepLevel.channel = ch;
    return 1;
}

namespace {

// Steps count from 1, so n = 1 is step[0]. Any other n outside the table gives null, which the
// setters below turn into the answer 0.
TW2DRV_STEP_LEVEL* StepOf(TW2DRV_INF_STEP_LEVEL& rec, int n)
{
    return n >= 1 && n <= TW2DRV_INF_STEP_LEVEL::kSteps ? &rec.step[n - 1] : nullptr;
}

} // namespace

int CDevTW2200::SetStepLevelTriggerLevel(int n, double v)
{
    TW2DRV_STEP_LEVEL* step = StepOf(m_settings.stepLevel, n);
    return step ? (step->triggerLevel = v, 1) : 0;
}

int CDevTW2200::SetStepLevelAcceptableRange(int n, double v)
{
    TW2DRV_STEP_LEVEL* step = StepOf(m_settings.stepLevel, n);
    // The comma expression stores the value and yields 1. A NaN fails v >= 0 just as a negative
    // range does.
    return step && v >= 0 ? (step->acceptableRange = v, 1) : 0;
}

int CDevTW2200::SetStepLevelStoredCount(int n, int64_t v)
{
    TW2DRV_STEP_LEVEL* step = StepOf(m_settings.stepLevel, n);
    return step && v >= 0 ? (step->storedCount = v, 1) : 0;
}

int CDevTW2200::SetStepLevelEnable(int n, int32_t on)
{
    TW2DRV_STEP_LEVEL* step = StepOf(m_settings.stepLevel, n);
    return step ? (step->enable = on ? 1 : 0, 1) : 0;
}

// Fits a record interval to the current scan timing and returns true only if the value changed. A
// 0 is left alone.
bool CDevTW2200::SnapRecordInterval(int32_t& ticks) const
{
    if (ticks == 0)
        return false;
    // The shortest interval is the scan interval, or the shortest of the
    // groups' while several groups scan.
    int32_t minimum = GetScanInterval100();
    // With group intervals of 100, 20 and 50 the minimum is 20.
    if (GetMScanIntervalCheck() != 0)
        minimum = std::min({GetMScanInterval(0), GetMScanInterval(1), GetMScanInterval(2)});
    minimum = std::max(minimum, 1);
    const int32_t before = ticks;
    CheckRecordInterval(ticks, minimum, m_model);
    return ticks != before;
}
