// CDevTW2200: taking a settings record (the 1,024-byte extension record the
// application edits and stores) and sending what changed to the instrument.

#include <algorithm>
#include <cstring>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "framework/dialogs/DevSetDlg.h"

namespace {

// Takes a whole settings record, works out what differs from the held one, and applies that.
// SetDevSetupInf2 always moves the recording conditions into m_settings first; if anything else
// changed, it copies the parts chosen by the flags and sends scan, internal recording and pulse
// settings at once. Trigger settings are only marked as due there, with m_triggerSetState 2, and
// SetDevSetupInf then sends them and sets 3. PutBodyConditions and TakeBodyConditions are the two
// directions between m_settings and the record, so a field added to one belongs in the other.
constexpr int kSetupSize = 1024;
// Pulse setting of unit u (1..30) at kPulseTable + 4 (u - 1).
constexpr size_t kPulseTable = 256;
// Two further fields taken with flag bit 3.
constexpr size_t kExtraField1 = 251;
// Each is copied as two raw bytes, at 251 and 253, so the second ends at 254, just short of the
// pulse table.
constexpr size_t kExtraField2 = 253;

} // namespace

// A result of 1 also covers an unchanged record, so the triggers go out even then. The return
// value speaks of the record alone; whether the triggers were sent shows in m_triggerSetState.
int CDevTW2200::SetDevSetupInf(void* setup, int size, int flags)
{
    const int result = SetDevSetupInf2(setup, size, flags);
    if (result == 1 && !IsInternalMonitor() && SetTriggerInf_TW8400(0))
        m_triggerSetState = 3;
    return result;
}

int CDevTW2200::SetDevSetupInf2(const void* setup, int size, int flags)
{
    if (IsInternalMonitor())
        return 1;
    // Anything but a whole record is refused: the fields below are read at
    // fixed offsets.
    if (!setup || size != kSetupSize)
        return 0;
    DEVICE_EXT_TW2200 in;
    // Copied first, so the caller's buffer needs no particular alignment and is not changed.
    std::memcpy(in.data(), setup, kSetupSize);
    DEVICE_EXT_TW2200 current = m_ext;
    // The conditions live in m_settings, and a trigger read updates them there without touching
    // m_ext. Writing them into the copy makes the comparison one against the present state.
    PutBodyConditions(current);
    if (std::memcmp(in.data(), current.data(), kSetupSize) == 0)
        return 1;
    // A block whose only changes are recording conditions does not send
    // the scan settings again.
    DEVICE_EXT_TW2200 rest = in;
    // The new record gets the present conditions; if it then equals the held one, only conditions
    // differed. This must come before TakeBodyConditions, which changes the m_settings that
    // PutBodyConditions reads.
    PutBodyConditions(rest);
    const bool onlyConditions = std::memcmp(rest.data(), current.data(), kSetupSize) == 0;
    TakeBodyConditions(in);
    // Written back from m_settings, so m_ext holds the conditions as they were accepted, with
    // out-of-range values already replaced.
    PutBodyConditions(m_ext);
    if (onlyConditions) {
        m_triggerSetState = 2;
        return 1;
    }
    // Flags of 0 select both parts; otherwise bit value 1 selects the main settings and 8 the two
    // extra fields.
    const bool main = flags == 0 || (flags & 1) != 0;
    const bool extra = flags == 0 || (flags & 8) != 0;
    if (main) {
        // Without this DoSettingDevice below would find the flag set and send nothing.
        m_deviceAlreadySet = 0;
        char comment[33] = {};
        in.GetBytes(DEVICE_EXT_TW2200::kCommentCopy, comment, 32);
        // The last byte is given up for the terminator, so at most 31 characters of the comment
        // remain.
        comment[31] = '\0';
        SetDeviceComment(comment);
        using E = DEVICE_EXT_TW2200;
        for (size_t off : {E::kAdTimeCode, E::kScanInterval2200, E::kScanInterval8400, E::kFixedInterval,
                           E::kRepeatCount})
            m_ext.SetI32(off, in.I32(off));
        m_ext.SetI32(E::kMemoryFileSize, std::max(in.I32(E::kMemoryFileSize), 5));
        m_ext.SetI16(E::kOutputDevice, in.I16(E::kOutputDevice));
        m_ext.SetI16(E::kAddMode, in.I16(E::kAddMode));
        uint8_t name[E::kBodyFileNameSize];
        in.GetBytes(E::kBodyFileName, name, sizeof name);
        name[sizeof name - 1] = 0; // the name stays terminated
        m_ext.SetBytes(E::kBodyFileName, name, sizeof name);
        m_ext.SetI8(E::kMultiScan, in.I8(E::kMultiScan));
        for (size_t g = 0; g < 3; ++g) {
            m_ext.SetI32(E::kGroupAdTime + 4 * g, in.I32(E::kGroupAdTime + 4 * g));
            // Each interval is checked against the time code of its own group, after a 0 or
            // negative value is raised to 1.
            const int32_t interval = CheckScanInterval(in.I32(E::kGroupAdTime + 4 * g),
                                                       std::max(in.I32(E::kGroupInterval + 4 * g), 1));
            m_ext.SetI32(E::kGroupInterval + 4 * g, interval);
            m_settings.group[g].interval = interval;
        }
        const int32_t scan = CheckScanInterval(in.I32(E::kAdTimeCode), in.I32(E::kScanInterval8400));
        m_ext.SetI32(E::kScanInterval8400, scan);
        // Hundredths become microseconds, 100 giving 1,000,000; a negative value counts as 0.
        m_deviceScanTime = uint32_t(std::max(scan, 0)) * 10000u;
        for (int32_t unit = 1; unit <= TW8400_DEVICE_SETTINGS::kPulseUnits; ++unit)
            if (GetScannerType(unit) == 4)
                SetPulsePeriodValue(unit, in.I32(kPulseTable + 4 * size_t(unit - 1)));
        // The whole table is kept, 30 entries of 4 bytes from offset 256, also for units that are
        // not of type 4 and so were skipped above.
        m_ext.SetBytes(kPulseTable, in.data() + kPulseTable, 4 * TW8400_DEVICE_SETTINGS::kPulseUnits);
        // The instrument takes the scan settings, the internal recording
        // and the pulse units now; the owner's window re-reads the record.
        DoSettingDevice();
        DoSettingInternalRecordProc();
        DoSettingPulsePeriod();
        for (CDevSetDlg* dlg : m_devSetDlg)
            if (dlg && dlg->IsWindow())
                dlg->Post(kMsgReloadSetting, 0, 0);
    }
    if (extra) {
        m_ext.SetBytes(kExtraField1, in.data() + kExtraField1, 2);
        m_ext.SetBytes(kExtraField2, in.data() + kExtraField2, 2);
    }
    if (main || extra)
        m_triggerSetState = 2;
    return 1;
}

// ---- the recording conditions in the setup block ----

void CDevTW2200::PutBodyConditions(DEVICE_EXT_TW2200& b) const
{
    using E = DEVICE_EXT_TW2200;
    const TW8400_DEVICE_SETTINGS& s = m_settings;
    for (size_t i = 0; i < 4; ++i) {
        b.SetU8(E::kStartCond + i, s.startCond[i]);
        b.SetU8(E::kEndCond + i, s.endCond[i]);
    }
    b.SetU8(E::kStartByte, uint8_t(s.startTime.flag));
    b.SetI32(E::kStartTimeOfDay, s.startTime.time.time);
    b.SetI32(E::kStartDay, s.startTime.time.day);
    b.SetU8(E::kEndByte, uint8_t(s.endTime.flag));
    b.SetI32(E::kEndTimeOfDay, s.endTime.time.time);
    b.SetI32(E::kEndDay, s.endTime.time.day);
    // Limited before the cast, since a byte would wrap: 259 would turn into 3.
    b.SetU8(E::kIntervalMode, uint8_t(std::clamp(s.intervalKind, 0, 3)));
    b.SetU8(E::kStepLevelSwitch, s.forceStepLevel ? 1 : 0);
    b.SetU8(E::kRecordTrigger, uint8_t(std::clamp(s.recordTrigger, 0, 2)));
    for (size_t i = 0; i < size_t(E::kTimers); ++i) {
        b.SetI32(E::kTimerInterval + 4 * i, s.interval.interval[i]);
        // The iterations go in the 32-bit list; the 16-bit field says so.
        b.SetU16(E::kTimerCount16 + 2 * i, 0xFFFF);
        // The marker 0xFFFF has its top bit set, which is what makes TakeBodyConditions read this
        // list. A count such as 70,000 fits only here.
        b.SetI32(E::kTimerCount32 + 4 * i, s.interval.count[i]);
    }
    const STEP_LEVEL_CND step = GetStepLevelCnd();
    b.SetBytes(E::kStepLevel, step.data(), sizeof step);
}

// Changes held values only and sends nothing. Doubtful values are replaced on the way in, so a
// following PutBodyConditions may write other bytes than were read.
void CDevTW2200::TakeBodyConditions(const DEVICE_EXT_TW2200& b)
{
    using E = DEVICE_EXT_TW2200;
    TW8400_DEVICE_SETTINGS& s = m_settings;
    for (size_t i = 0; i < 4; ++i) {
        s.startCond[i] = b.U8(E::kStartCond + i);
        s.endCond[i] = b.U8(E::kEndCond + i);
    }
    s.startTime.flag = b.U8(E::kStartByte);
    s.startTime.time = {b.I32(E::kStartTimeOfDay), b.I32(E::kStartDay)};
    s.endTime.flag = b.U8(E::kEndByte);
    s.endTime.time = {b.I32(E::kEndTimeOfDay), b.I32(E::kEndDay)};
    const int32_t kind = b.U8(E::kIntervalMode);
    // Either the switch or interval mode 3 turns step level on, and SetIntervalInf_TW8400 then
    // sends kind 3.
    s.forceStepLevel = b.U8(E::kStepLevelSwitch) == 1 || kind == 3 ? 1 : 0;
    // The instrument knows kinds 1 to 3; step level stands in the switch.
    s.intervalKind = kind >= 1 && kind <= 3 ? kind : 1;
    const int32_t trigger = b.U8(E::kRecordTrigger);
    s.recordTrigger = trigger <= 2 ? trigger : 0;
    for (size_t i = 0; i < size_t(E::kTimers); ++i) {
        const int32_t interval = b.I32(E::kTimerInterval + 4 * i);
        const uint16_t count16 = b.U16(E::kTimerCount16 + 2 * i);
        // With the top bit clear the 16-bit field is the count itself, so 0x0005 means 5; with it
        // set, as in 0xFFFF, the count comes from the 32-bit list.
        const int32_t count = (count16 & 0x8000) != 0 ? b.I32(E::kTimerCount32 + 4 * i) : count16;
        // Out-of-range values never reach the instrument.
        const bool sane = interval > 0 && interval <= TW8400_DEVICE_SETTINGS::kMaxRecordInterval && count >= 0;
        // One bad value empties the whole entry: interval 0 with count 3 becomes interval 0, count
        // 0, not enabled.
        s.interval.interval[i] = sane ? interval : 0;
        s.interval.count[i] = sane ? count : 0;
        s.interval.enable[i] = sane ? 1 : 0;
        s.intervalChanged[i] = true;
    }
    STEP_LEVEL_CND step;
    b.GetBytes(E::kStepLevel, step.data(), sizeof step);
    SetStepLevelCnd(step);
}
