// CDev2200: the family's constants, its setup block, units and channels.

#include "TW2200/Dev2200.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "TW2200/Conv2200.h"
#include "TW2200/Driver2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/DateTime.h"
#include "TW8400/DriverTW2200COM.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/DriverTW2200USB.h"
#include "TW8400/DriverTW2200Virtual.h"
#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/DevSetDlg.h"
#include "platform/core/Text.h"

namespace {

// In kilobytes, the unit of SetMemoryFileSizeByByte. InitDeviceExt stores it as is; InitData falls
// back to it when the string table gives no usable number.
constexpr int32_t kDefaultMemoryFileSize = 5;
constexpr int32_t kDefaultRepeatCount = 1;
constexpr int32_t kSmallestMemoryFileSize = 5;
// Byte offset in the setup block of 24 bytes, six 4-byte words, that SetDevSetupInf2 copies as one
// piece (168 to 191).
constexpr size_t kSixWords = 168;
// AMP_INF fields cleared on a refused record: scaling on, the unit's flag.
constexpr size_t kScalingOn = 770;
constexpr size_t kUnitFlagByte = 846;

// The model texts of the family and their device types.
struct TypeRow {
    const char* name;
    int32_t code;
};
// The codes are what GetDeviceType returns. IsGageRateSupport tests for 2 and SetAmpInf_Check
// passes the code on to choose the input types, so a row's code cannot change alone.
constexpr TypeRow kDeviceTypes[] = {
    {"KV52-121", 1}, {"KV52-122", 2}, {"TW7300", 3},    {"TW7400", 4},    {"KV83-410", 5},
    {"KV83-520", 6}, {"KV83-521", 7}, {"KV83-522", 8},  {"KV83-523", 9},  {"KV83-524", 10},
};

// Reads the digits at the start of the string and ignores what follows them: "12 KB" gives 12.
// Text that is empty, starts with anything but a digit or minus sign, or does not fit 32 bits
// gives the fallback.
int32_t NumberOfString(uint32_t id, int32_t fallback)
{
    const std::string text = LoadModuleString(id);
    int32_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : fallback;
}

} // namespace

CDev2200::CDev2200() : CDevTW2200(CInstrumentModel::TW2200())
{
    // The strings are registered before the file name is loaded from them.
    RegisterTW2200Strings();
    InitDeviceExt(&m_ext);
    SetBodyFileName(LoadModuleString(IDS_TW2200_BODY_FILE_NAME));
}

void CDev2200::InitDeviceCommon(const char* comment, DEVICE_COMMON* common)
{
    CDevTW2200::InitDeviceCommon(comment, common, CInstrumentModel::TW2200());
}

void CDev2200::InitDeviceExt(DEVICE_EXT_TW2200* ext)
{
    if (!ext)
        return;
    // Clearing comes first; the three values set after it are the block's only defaults that are
    // not zeroed here.
    ext->Clear();
    ext->SetI32(DEVICE_EXT_TW2200::kFixedInterval, 1);
    ext->SetI32(DEVICE_EXT_TW2200::kMemoryFileSize, kDefaultMemoryFileSize);
    ext->SetI32(DEVICE_EXT_TW2200::kRepeatCount, kDefaultRepeatCount);
}

void CDev2200::InitData(const char* comment)
{
    m_dataChannels.clear();
    InitDeviceCommon(comment, m_common.get());
    // This clears the whole block, so the file name, the file size and the repeat count must be
    // set after it.
    InitDeviceExt(&m_ext);
    SetBodyFileName(LoadModuleString(IDS_TW2200_BODY_FILE_NAME));
    const int32_t size = NumberOfString(IDS_TW8400_MEMORY_FILE_SIZE, kDefaultMemoryFileSize);
    // Sizes of 4 and below, negative ones included, become the default of 5.
    m_ext.SetI32(DEVICE_EXT_TW2200::kMemoryFileSize, size > 4 ? size : kDefaultMemoryFileSize);
    m_ext.SetI32(DEVICE_EXT_TW2200::kRepeatCount, NumberOfString(IDS_TW8400_REPEAT_COUNT, kDefaultRepeatCount));
}

int CDev2200::ConvToSmfFile(const char* source, const char* destination)
{
    return CConv2200::Convert(source, destination);
}

CAmp* CDev2200::CreateAmp(int, int ch)
{
    // Channels of an analysed recording ask no unit questions.
    return new CAmp2200(ch, GetDriver(), GetOpenMode() == 1 ? this : nullptr, this);
}

// Kinds 0, 1 and 2 are LAN, COM and USB. Any other kind gets the virtual driver, so the result is
// never null. The number is the port for LAN, cut to 16 bits; the baud rate counts for COM only.
std::unique_ptr<CDriverTW2200> CDev2200::NewDriver(int kind, const std::string& address, int number, uint32_t baud)
{
    const int32_t series = m_model.deviceSeries;
    switch (kind) {
    case 0: return std::make_unique<CDriver2200<CDriverTW2200LAN>>(series, address.c_str(), uint16_t(number));
    case 1: return std::make_unique<CDriver2200<CDriverTW2200COM>>(series, number, baud);
    case 2: return std::make_unique<CDriver2200<CDriverTW2200USB>>(series, number);
    default: return std::make_unique<CDriver2200<CDriverTW2200Virtual>>(series);
    }
}

// ---- units and channels ----

int32_t CDev2200::GetDeviceType() const
{
    // The whole text must match a row exactly, case included; an unknown model gives 0.
    const std::string name = m_common->GetDeviceType();
    for (const TypeRow& row : kDeviceTypes)
        if (name == row.name)
            return row.code;
    return 0;
}

bool CDev2200::IsScannerUsable(int32_t unit) const
{
    const int32_t type = GetScannerType(unit);
    return type == 1 || type == 8;
}

bool CDev2200::IsGageRateSupport(int32_t) const { return GetDeviceType() == 2; }

int32_t CDev2200::GetEnableScannerCount() const
{
    int32_t count = 0;
    for (int32_t unit = 0; unit < GetScannerNum(); ++unit)
        count += IsScannerUsable(unit) ? 1 : 0;
    return count;
}

int CDev2200::SetAmpInf_Check(int ch, AMP_INF* inf)
{
    CAmpTW2200General* amp = GetAmp(ch);
    if (!amp || !inf)
        return 0;
    // What the channel settings offer is what the device takes.
    std::vector<int32_t> offered;
    CAmp2200::GetInputTypeList(offered, GetDeviceType());
    if (std::find(offered.begin(), offered.end(), inf->GetAmpType()) != offered.end())
        return 1;
    // The channel is changed first and its record copied over the caller's last, so the caller
    // sees the None type and both cleared fields. A missing channel or null record also returns 0,
    // but changes nothing.
    amp->SetInputType(CAmpTW2200General::INPUT_NONE);
    AMP_INF& own = *amp->GetAmpInfPtr();
    own.SetI32(kScalingOn, 0);
    own.SetU8(kUnitFlagByte, 0);
    *inf = own;
    return 0;
}

// ---- the setup block ----

int CDev2200::SetDevSetupInf(void* setup, int size, int flags)
{
    return SetDevSetupInf2(setup, size, flags);
}

bool CDev2200::ConditionsFit(const DEVICE_EXT_TW2200& b) const
{
    using E = DEVICE_EXT_TW2200;
    const int32_t lastDay = GetDayCount(m_model.maxYear, 12, 31);
    // The upper bound is excluded: at ten ticks a second a day has 864000, and 863999 is the last
    // time accepted.
    auto timeFits = [&](size_t at) { return b.I32(at) >= 0 && b.I32(at) < m_model.TicksPerDay(); };
    // A day of -1 passes beside the real day counts, which run from 0 to 31 December of the
    // model's last year.
    auto dayFits = [&](size_t at) { return b.I32(at) == -1 || (b.I32(at) >= 0 && b.I32(at) <= lastDay); };
    for (size_t cond : {ext2200::kStartTrigger, ext2200::kEndTrigger}) {
        if (b.U8(cond) > 2)
            return false; // level trigger: off, OR, AND
        for (size_t i = 1; i < 4; ++i)
            if (b.U8(cond + i) > 1)
                return false; // date, alarm, remote junction: on or off
    }
    // The start's and the end's own four alarm flags.
    if (b.U8(ext2200::kStartByte) > 0x0F || b.U8(ext2200::kEndByte) > 0x0F)
        return false;
    if (!timeFits(ext2200::kStartTime) || !timeFits(ext2200::kEndTime) || !dayFits(ext2200::kStartDay) ||
        !dayFits(ext2200::kEndDay))
        return false;
    if (b.U8(ext2200::kRecordMode) > 3 || b.U8(ext2200::kIntervalOff) > 1 || b.U8(E::kRecordTrigger) > 2 ||
        b.U8(ext2200::kAlarmOutput) > 0x0F)
        return false;
    // Periods in hundredths of a second: an hour at most.
    constexpr int32_t kLongestPeriod = 360000;
    // Every stored interval is checked, whether or not its count puts it in use. 360000 passes and
    // 360001 refuses the block.
    for (int i = 0; i < ext2200::kIntervals; ++i) {
        const int32_t period = b.I32(ext2200::kIntervalPeriod + 4 * size_t(i));
        if (period < 0 || period > kLongestPeriod)
            return false;
    }
    return true;
}

int CDev2200::SetDevSetupInf2(const void* setup, int size, int flags)
{
    // While the instrument's own recording is being monitored the block is left untouched, and the
    // caller is still told 1.
    if (IsInternalMonitor())
        return 1;
    if (!setup || size != int(ext2200::kSize))
        return 0;
    // The checks work on a copy, so the device's block stays as it was until each part is taken
    // below.
    DEVICE_EXT_TW2200 in = m_ext;
    std::memcpy(in.data(), setup, ext2200::kSize);
    // Conditions the instrument cannot hold are not taken, none of them:
    // the device keeps the ones it has, and the user learns why.
    const bool conditionsFit = ConditionsFit(in);
    if (!conditionsFit) {
        PutErrorLog("CDev2200::SetDevSetupInf2(): recording conditions out of range, kept the device's own\n");
        PostShowMessage(IDS_TW2200_CONDITIONS_REFUSED);
        // Only the bytes from the start trigger on are put back. The scan interval, file name and
        // other settings before them can still be taken from the same block.
        for (size_t off = ext2200::kStartTrigger; off < ext2200::kSize; ++off)
            in.SetU8(off, m_ext.U8(off));
    }
    // Compared after refused conditions are put back: a block that differs in nothing else counts
    // as the same and does not set the instrument again.
    const bool same = std::memcmp(in.data(), m_ext.data(), ext2200::kSize) == 0;
    // Flags of 0 take both parts, bit 1 the main settings and bit 8 the alarm value and byte: 9
    // takes both, 8 the alarm part alone.
    const bool main = flags == 0 || (flags & 1) != 0;
    const bool alarm = flags == 0 || (flags & 8) != 0;
    if (!same && main) {
        using E = DEVICE_EXT_TW2200;
        for (size_t off : {E::kAdTimeCode, E::kScanInterval8400, E::kFixedInterval, E::kRepeatCount})
            m_ext.SetI32(off, in.I32(off));
        SetScanInterval(in.I32(E::kScanInterval2200));
        // A size below 5 is raised, not refused: 3 is stored as 5.
        m_ext.SetI32(E::kMemoryFileSize, std::max(in.I32(E::kMemoryFileSize), kSmallestMemoryFileSize));
        uint8_t name[ext2200::kBodyFileNameSize];
        in.GetBytes(E::kBodyFileName, name, sizeof name);
        name[sizeof name - 1] = 0; // the name stays terminated
        m_ext.SetBytes(E::kBodyFileName, name, sizeof name);
        m_ext.SetU8(E::kMultiScan, in.U8(E::kMultiScan));
        m_ext.SetBytes(kSixWords, in.data() + kSixWords, 24);
        // The trigger, interval and alarm-output settings from 193 on.
        for (size_t off = ext2200::kStartTrigger; off < ext2200::kSize; ++off)
            if (off != ext2200::kAlarmValue && off != ext2200::kAlarmValue + 1 && off != ext2200::kAlarmByte)
                m_ext.SetU8(off, in.U8(off));
        m_deviceAlreadySet = 0;
        DoSettingDevice();
        // The open dialogs are told only after the block is filled, so they reload the new values.
        // Empty entries and closed windows are skipped.
        for (CDevSetDlg* dlg : m_devSetDlg)
            if (dlg && dlg->IsWindow())
                dlg->Post(kMsgReloadSetting, 0, 0);
    }
    if (!same && alarm) {
        m_ext.SetI16(ext2200::kAlarmValue, in.I16(ext2200::kAlarmValue));
        m_ext.SetU8(ext2200::kAlarmByte, in.U8(ext2200::kAlarmByte));
    }
    m_triggerSetState = 2;
    // A 0 here means the conditions were refused, though the rest of the block may have been
    // taken.
    return conditionsFit ? 1 : 0;
}

void CDev2200::SetDeviceComment(const char* text)
{
    // The family's block has no copy of the comment: bytes 76 on hold the
    // end of the file name.
    m_deviceAlreadySet = 0;
    SetDevComment(text ? text : "");
}

void CDev2200::SetMemoryFileSizeByByte(int64_t bytes)
{
    // Limited in 64 bits before the cast, so a huge size cannot wrap. 10000 bytes give 9 KB; 3000
    // give 2, raised to 5.
    SetMemoryFileSize(int32_t(std::clamp<int64_t>(bytes / 1024, kSmallestMemoryFileSize, INT32_MAX)));
}

int32_t CDev2200::GetIntervalPeriod(int i) const
{
    // Each period takes 4 bytes; an index outside the stored intervals reads as 0.
    return i >= 0 && i < ext2200::kIntervals ? m_ext.I32(ext2200::kIntervalPeriod + 4 * size_t(i)) : 0;
}

void CDev2200::SetIntervalPeriod(int i, int32_t hundredths)
{
    if (i >= 0 && i < ext2200::kIntervals)
        m_ext.SetI32(ext2200::kIntervalPeriod + 4 * size_t(i), hundredths);
}

int32_t CDev2200::GetIntervalRecTimes(int i) const
{
    // Unsigned: the family takes up to 36,000 iterations.
    return i >= 0 && i < ext2200::kIntervals ? m_ext.U16(ext2200::kIntervalCount + 2 * size_t(i)) : 0;
}

bool CDev2200::SetIntervalRecTimes(int i, int32_t n)
{
    if (i < 0 || i >= ext2200::kIntervals)
        return false;
    // Limited to what the 2-byte field holds: -1 is stored as 0 and 70000 as 65535.
    m_ext.SetU16(ext2200::kIntervalCount + 2 * size_t(i), uint16_t(std::clamp<int32_t>(n, 0, UINT16_MAX)));
    return true;
}

void CDev2200::GetIntervalVal(TW2DRV_INF_RECORD_INTERVAL* out) const
{
    if (!out)
        return;
    *out = TW2DRV_INF_RECORD_INTERVAL();
    for (int i = 0; i < ext2200::kIntervals; ++i) {
        // Hundredths become tenths of a second, rounded down: 125 is sent as 12, and a period
        // under 10 as 0.
        out->interval[i] = GetIntervalPeriod(i) / 10;
        out->count[i] = GetIntervalRecTimes(i);
        out->enable[i] = out->count[i] != 0 ? 1 : 0; // in use when it records something
    }
}
