// CDevTW2200: taking a settings record (the 1,024-byte extension record the
// application edits and stores) and sending what changed to the instrument.

#include <algorithm>
#include <cstring>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "framework/dialogs/DevSetDlg.h"

namespace {

constexpr int kSetupSize = 1024;
// Pulse setting of unit u (1..30) at kPulseTable + 4 (u - 1).
constexpr size_t kPulseTable = 256;
// Two further fields taken with flag bit 3.
constexpr size_t kExtraField1 = 251;
constexpr size_t kExtraField2 = 253;

} // namespace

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
    std::memcpy(in.data(), setup, kSetupSize);
    if (std::memcmp(in.data(), m_ext.data(), kSetupSize) == 0)
        return 1;
    const bool main = flags == 0 || (flags & 1) != 0;
    const bool extra = flags == 0 || (flags & 8) != 0;
    if (main) {
        m_deviceAlreadySet = 0;
        char comment[33] = {};
        in.GetBytes(DEVICE_EXT_TW2200::kCommentCopy, comment, 32);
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
            const int32_t interval = CheckScanInterval(in.I32(E::kGroupAdTime + 4 * g),
                                                       std::max(in.I32(E::kGroupInterval + 4 * g), 1));
            m_ext.SetI32(E::kGroupInterval + 4 * g, interval);
            m_settings.group[g].interval = interval;
        }
        const int32_t scan = CheckScanInterval(in.I32(E::kAdTimeCode), in.I32(E::kScanInterval8400));
        m_ext.SetI32(E::kScanInterval8400, scan);
        m_deviceScanTime = uint32_t(std::max(scan, 0)) * 10000u;
        for (int32_t unit = 1; unit <= TW8400_DEVICE_SETTINGS::kPulseUnits; ++unit)
            if (GetScannerType(unit) == 4)
                SetPulsePeriodValue(unit, in.I32(kPulseTable + 4 * size_t(unit - 1)));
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
