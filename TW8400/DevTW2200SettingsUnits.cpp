// CDevTW2200: what the device knows of the instrument's units (scanners):
// their types, the channels they hold, what each supports, and the extra
// items of the display list.

#include <algorithm>
#include <cstring>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "platform/core/Text.h"

namespace {

// Equals kModulesTW8400 * kUnitsPerModule (6 * 5), so the three change together; at ten channels a
// unit it covers channels 1 to 300.
constexpr int32_t kUnitsTW8400 = 30;
constexpr int32_t kModulesTW8400 = 6;
constexpr int32_t kUnitsPerModule = 5;

// Device-type codes of the model names.
struct TypeRow {
    const char* name;
    int32_t code;
};
// No row uses code 0, which leaves it free as GetDeviceType's answer for a name that matches no
// row. IsGageRateSupport tests -4 as a literal, so a changed code must be changed there too.
constexpr TypeRow kDeviceTypes[] = {
    {"KV52-121", -5}, {"KV52-122", -4}, {"TW7300", -3},   {"TW7400", -2},   {"KV83-410", -1},
    {"KV83-520", 1},  {"KV83-521", 2},  {"KV83-522", 3},  {"KV83-523", 4},  {"KV83-524", 5},
    {"--------", -6},
};

} // namespace

int32_t CDevTW2200::GetDeviceType() const
{
    const std::string name = m_common->GetDeviceType();
    for (const TypeRow& row : kDeviceTypes)
        if (name == row.name)
            return row.code;
    return 0;
}

int32_t CDevTW2200::GetScannerNum() const { return m_model.IsTW2200() ? 1 : kUnitsTW8400; }
int32_t CDevTW2200::GetMaxModule() const { return m_model.IsTW2200() ? 1 : kModulesTW8400; }
int32_t CDevTW2200::GetMaxConnectUnit() const { return m_model.IsTW2200() ? 1 : kUnitsPerModule; }
int32_t CDevTW2200::GetChNumPerUnit() const { return kUnitChannels; }
// Channels are numbered through in tens: unit 2 starts at 11, unit 3 at 21. Unit 0 and negative
// units answer 1, like unit 1.
int32_t CDevTW2200::Get1stChOnUnit(int32_t unit) const { return unit < 2 ? 1 : 10 * unit - 9; }

// The one-unit family answers 0, the others count units from 1.
int32_t CDevTW2200::GetScannerNo(int channel) const
{
    if (m_model.IsTW2200())
        return 0;
    if (channel < 1)
        return 1;
    // The first unit whose last channel, 10 * k, reaches the channel: 10 gives unit 1, 11 gives
    // unit 2.
    for (int32_t k = 1; k <= kUnitsTW8400; ++k)
        if (10 * k >= channel)
            return k;
    return 10;
}

int32_t CDevTW2200::GetChannelNo(int channel) const
{
    if (m_model.IsTW2200())
        return channel;
    // The tenth channel of a unit leaves no remainder: 20 becomes 10, while 21 becomes 1.
    const int32_t n = channel % 10;
    return n == 0 ? 10 : n;
}

// An index outside the unit table gives 0, a type that none of the support checks below accepts,
// so they need no range check of their own.
int32_t CDevTW2200::GetScannerType(int32_t unit) const
{
    if (unit < 0 || unit >= m_scanner.GetUnitTableSize())
        return 0;
    return m_scanner.GetUnitType(unit);
}

bool CDevTW2200::IsScannerUsable(int32_t unit) const
{
    const int32_t t = GetScannerType(unit);
    return (t >= 1 && t <= 4) || t == -6;
}

// In the one-unit family the model name decides and unit is ignored; otherwise the type of the
// unit does.
bool CDevTW2200::IsGageRateSupport(int32_t unit) const
{
    if (m_model.IsTW2200())
        return GetDeviceType() == -4;
    const int32_t t = GetScannerType(unit);
    return t == 2 || t == 3;
}

bool CDevTW2200::IsBalanceSupport(int32_t unit) const
{
    const int32_t t = GetScannerType(unit);
    return t == 2 || t == 3;
}

bool CDevTW2200::IsValidBurnOut(int32_t unit) const
{
    const int32_t t = GetScannerType(unit);
    return t == 1 || t == 2 || t == -6;
}

// Entries 0 to 6 of the unit table do not count. MeasureStart and MonitorStart use the answer to
// decide whether to send the device settings early.
bool CDevTW2200::IsExtendModule() const
{
    for (int32_t unit = 7; unit < m_scanner.GetUnitTableSize(); ++unit)
        if (IsScannerUsable(unit))
            return true;
    return false;
}

int32_t CDevTW2200::CheckScanInterval(int32_t flag, int32_t v) const
{
    // The whole condition belongs to the ?: operator. With an extension unit in use and flag 0, 5
    // becomes 10; with another flag it stays 5.
    return flag == 0 && v < 10 && IsExtendModule() ? 10 : v;
}

int CDevTW2200::SetPulsePeriodValue(int32_t unit, int32_t v)
{
    // The instrument's answer and a stored record may hold any number: a
    // unit counts within this range.
    v = std::clamp(v, TW8400_DEVICE_SETTINGS::kPulsePeriodMin, TW8400_DEVICE_SETTINGS::kPulsePeriodMax);
    // The range tests come first because they guard the index. The comparison uses the clamped
    // value, so 1 is returned only when the stored period really changes.
    if (unit < 1 || unit > TW8400_DEVICE_SETTINGS::kPulseUnits || m_settings.pulse[unit - 1] == v)
        return 0;
    m_settings.pulse[unit - 1] = v;
    return 1;
}

int32_t CDevTW2200::GetPulsePeriodValue(int32_t unit) const
{
    if (unit < 1 || unit > TW8400_DEVICE_SETTINGS::kPulseUnits)
        return 1;
    return m_settings.pulse[unit - 1];
}

int CDevTW2200::GetExtendDispItemNum() { return m_model.IsTW2200() ? 2 : 6; }

void CDevTW2200::GetExtendDispItem(int i, tExtDispItemInf& item)
{
    const int last = GetExtendDispItemNum() - 1;
    // An index out of range leaves the caller's item untouched, not cleared.
    if (i < 0 || i > last)
        return;
    item.Clear();
    // The amplifier lists (one a module, -100 on; the one list -4 of a
    // family of one unit), then the system settings.
    const int32_t code = i == last ? -3 : m_model.maxUnitCount > 1 ? -100 - i : -4;
    const std::string name = LoadModuleString(i < last ? IDS_TW8400_DISP_ITEM_AMPLIFIER : IDS_TW8400_DISP_ITEM_SYSTEM);
    // Ten entries for each module: 60, or 10 in the one-unit family. The system item gets 0.
    const int32_t count = code <= -100 || code == -4 ? GetMaxModule() * 10 : 0;
    item.SetI32(0, code);
    item.SetI32(4, count);
    // The label field holds 128 bytes with its terminating zero.
    const std::string label = platform::Utf8ToCp932(name).substr(0, 127);
    item.SetBytes(8, label.data(), label.size());
}

int32_t CDevTW2200::GetBarnout(int32_t unit) const { return IsValidBurnOut(unit) ? GetBurnOutSetting() : 0; }

// The scan time is in microseconds, so codes from 6 up need a scan longer than 10 ms; exactly 10
// ms is not enough.
int CDevTW2200::IsSamplingRateSupport(int32_t code) const { return m_deviceScanTime > 10000 || code < 6 ? 1 : 0; }

// TakeApplicationScanInterval relies on this to take the application's interval even while the
// fixed interval is on.
int CDevTW2200::IsSaveMultiScan() const
{
    return m_recordMode == 1 && !m_model.IsTW2200() && m_ext.I8(DEVICE_EXT_TW2200::kMultiScan) != 0 ? 1 : 0;
}

// Works in place on the enabled entries and returns flags gathered over them: 1 for a value raised
// to the scan interval, 2 for one rounded down to a multiple. With a scan of 20, 5 becomes 20 and
// 50 becomes 40, giving 3.
int CDevTW2200::CorrectInterval(TW2DRV_INF_RECORD_INTERVAL* interval) const
{
    if (!interval)
        return 0;
    const int32_t scan = GetScanInterval100();
    // Also keeps the remainder below from dividing by zero.
    if (scan <= 0)
        return 0; // no scan interval to align to
    int result = 0;
    for (int i = 0; i < 5; ++i) {
        if (interval->enable[i] == 0)
            continue;
        int32_t& v = interval->interval[i];
        // Raising comes before rounding: a smaller value would otherwise be rounded down to 0. A
        // raised value is already a multiple, so one entry sets at most one flag.
        if (v < scan) {
            v = scan;
            result |= 1;
        }
        if (v % scan != 0) {
            v -= v % scan;
            result |= 2;
        }
    }
    return result;
}
