#include "TW8400/AmpTW2200General.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

#include "TW8400/DriverTW2200.h"
#include "TW8400/UnitList.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "platform/core/Lock.h"
#include "framework/Texts.h"
#include "platform/core/Strings.h"
#include "platform/ui/Dialog.h"

namespace {

using T = CAmpTW2200General;

// A count the record keeps, cut toward zero and held within 32 bits; a NaN
// (from a damaged file or answer) counts 0 rather than converting undefined.
int32_t ToCount(double v)
{
    return std::isnan(v) ? 0 : int32_t(std::clamp(v, -2147483647.0, 2147483647.0));
}

// A gauge rate or gate time as the record keeps it: whole hundredths,
// rounded to the nearest (a gauge of -0.05 is -5, not -4).
int32_t Hundredths(double x) { return ToCount(std::round(x * 100.0)); }

constexpr int32_t kUnitV = 1;
constexpr int32_t kUnitMilliV = 0x10001;
constexpr int32_t kUnitStrain = 4;
constexpr int32_t kUnitCelsius = 5;
constexpr int32_t kUnitFahrenheit = 6;
constexpr int32_t kUnitKelvin = 101;
constexpr int32_t kUnitNone = 111;
constexpr int32_t kUnitPulse = 112;
constexpr double kKelvinOffset = 273.15;

struct RangeRow {
    int32_t code;
    uint32_t nameId; // 0: no name
    int32_t type;
    int32_t sendCode;
    double min, max;
    int32_t decimalCode;
    int32_t decimals;
    int32_t stdUnit;
};

// The instrument's measuring ranges; the code is what records store.
constexpr RangeRow kRanges[] = {
    {0, 40401, T::INPUT_NONE, 0, 0, 0, 0, 0, kUnitNone},
    {1, 40402, T::INPUT_VOLTAGE, 4, -20, 20, 4, 3, kUnitMilliV},
    {2, 40403, T::INPUT_VOLTAGE, 3, -200, 200, 3, 2, kUnitMilliV},
    {3, 40404, T::INPUT_VOLTAGE, 2, -2, 2, 5, 4, kUnitV},
    {4, 40405, T::INPUT_VOLTAGE, 1, -20, 20, 4, 3, kUnitV},
    {5, 40425, T::INPUT_VOLTAGE, 0, -100, 100, 3, 2, kUnitV},
    {6, 40407, T::INPUT_TC, 4, 0, 1760, 2, 1, kUnitCelsius},
    {7, 40408, T::INPUT_TC, 5, 0, 1760, 2, 1, kUnitCelsius},
    {8, 40409, T::INPUT_TC, 6, 400, 1820, 2, 1, kUnitCelsius},
    {9, 40410, T::INPUT_TC, 0, -200, 1370, 2, 1, kUnitCelsius},
    {10, 40411, T::INPUT_TC, 1, -200, 1000, 2, 1, kUnitCelsius},
    {11, 40412, T::INPUT_TC, 2, -200, 1200, 2, 1, kUnitCelsius},
    {12, 40413, T::INPUT_TC, 3, -200, 400, 2, 1, kUnitCelsius},
    {13, 40414, T::INPUT_TC, 8, -100, 1300, 2, 1, kUnitCelsius},
    {14, 40415, T::INPUT_TC, 7, 0, 2320, 2, 1, kUnitCelsius},
    {15, 40416, T::INPUT_TC, 9, 0, 1600, 2, 1, kUnitCelsius},
    {16, 40417, T::INPUT_TC, 10, -273.15, 26.85, 2, 1, kUnitKelvin},
    {17, 40418, T::INPUT_RTD, 0, -200, 850, 2, 1, kUnitCelsius},
    {18, 40419, T::INPUT_RTD, 1, -200, 500, 2, 1, kUnitCelsius},
    {19, 40420, T::INPUT_STRAIN, 0, -20000, 20000, 0, 0, kUnitStrain},
    {20, 40421, T::INPUT_STRAIN, 1, -200000, 200000, 255, 0, kUnitStrain},
    {21, 40422, T::INPUT_PULSE, 0, 0, 65280, 0, 0, kUnitPulse},
    {22, 40423, T::INPUT_PULSE, 1, 0, 65280, 0, 0, kUnitPulse},
    {23, 40424, T::INPUT_CONTACT, 0, 0, 1, 0, 0, kUnitNone},
    {25, 0, T::INPUT_DI, 0, 0, 1, 0, 0, kUnitNone},
};

const RangeRow* FindRange(int32_t code)
{
    for (const RangeRow& row : kRanges)
        if (row.code == code)
            return &row;
    return nullptr;
}

// A row as the model's family has it: the rows of the top voltage range,
// the pulse ranges and the contact and DI ranges differ by family.
bool RangeOf(int32_t code, const CInstrumentModel& model, RangeRow& out)
{
    const RangeRow* row = FindRange(code);
    if (!row)
        return false;
    out = *row;
    switch (code) {
    case 5:
        out.nameId = model.topVoltageRangeNameId;
        out.min = -model.topVoltageRangeLimit;
        out.max = model.topVoltageRangeLimit;
        break;
    case 21:
    case 22: out.max = model.pulseRangeMax; break;
    case 23:
    case 25:
        out.min = model.switchRangeMin;
        out.max = model.switchRangeMax;
        break;
    default: break;
    }
    return true;
}

// Names of input types and ranges in the library's string table.
constexpr const char* kStringModule = "TW8400";
const platform::StringEntry kStrings[] = {
    {40301, "None", nullptr},
    {40302, "Voltage", nullptr},
    {40303, "TC", nullptr},
    {40304, "RTD", nullptr},
    {40305, "Strain", nullptr},
    {40306, "Contact", nullptr},
    {40307, "DI", nullptr},
    {40308, "Pulse", nullptr},
    {40401, "---", nullptr},
    {40402, "20mV", nullptr},
    {40403, "200mV", nullptr},
    {40404, "2V", nullptr},
    {40405, "20V", nullptr},
    {40425, "100V", nullptr},
    {40407, "R", nullptr},
    {40408, "S", nullptr},
    {40409, "B", nullptr},
    {40410, "K", nullptr},
    {40411, "E", nullptr},
    {40412, "J", nullptr},
    {40413, "T", nullptr},
    {40414, "N", nullptr},
    {40415, "W", nullptr},
    {40416, "PR", nullptr},
    {40417, "KpAu7Fe", nullptr},
    {40418, "Pt100ohm", nullptr},
    {40419, "JPt100ohm", nullptr},
    {40420, "20000ue", nullptr},
    {40421, "200000ue", nullptr},
    {40422, "Gate mode", nullptr},
    {40423, "Accumulation mode", nullptr},
    {40424, "---", nullptr},
};

std::string LoadName(uint32_t id)
{
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterStrings(kStringModule, kStrings, std::size(kStrings)); });
    return id ? LoadStringEx(kStringModule, id) : std::string();
}

struct TypeRow {
    int32_t type;
    uint32_t nameId;
};
constexpr TypeRow kTypes[] = {
    {T::INPUT_NONE, 40301},   {T::INPUT_VOLTAGE, 40302}, {T::INPUT_TC, 40303},    {T::INPUT_RTD, 40304},
    {T::INPUT_STRAIN, 40305}, {T::INPUT_CONTACT, 40306}, {T::INPUT_DI, 40307},    {T::INPUT_PULSE, 40308},
};

constexpr std::array<uint32_t, 30> kColors = {
    0xFFFF80, 0x80FF00, 0x80FFCF, 0x00FFFF, 0x5B91FF, 0x0000FF, 0xFF00FF, 0xFF6A9B, 0xFF6262, 0xFF6AB5,
    0xFFA2A2, 0x80FF80, 0x80F2FF, 0x3764FF, 0xFFA2C2, 0xFF80FF, 0xFFFF80, 0x80FF00, 0x80FFCF, 0x00FFFF,
    0x5B91FF, 0x0000FF, 0xFF00FF, 0xFF6A9B, 0xFF6262, 0xFF6AB5, 0xFFA2A2, 0x80FF80, 0x80F2FF, 0x3764FF,
};

double ToUnit(double celsius, int32_t unitCode)
{
    if (unitCode == kUnitKelvin)
        return celsius + kKelvinOffset;
    if (unitCode == kUnitFahrenheit)
        return celsius * 1.8 + 32.0;
    return celsius;
}

double SnapSmall(double v)
{
    return std::fabs(v) < 0.00001 ? 0.0 : v;
}

// value x f as an integer. The instrument's decimal texts such as 1.2 do
// not multiply to whole numbers exactly, so a product within a millionth of
// a whole number is taken as that number instead of being cut below it.
int32_t ScaleToInt(double value, int32_t code)
{
    const double f = code == -1 || code == 255 ? 0.1 : code < 2 ? 1.0 : std::pow(10.0, code - 1);
    const double p = value * f;
    const double nearest = std::round(p);
    const double r = std::fabs(p - nearest) < 1e-6 ? nearest : std::trunc(p);
    return ToCount(r);
}

} // namespace

// ---------------------------------------------------------------- tables

int32_t CAmpTW2200General::ToHundredths(double x) { return Hundredths(x); }

std::string CAmpTW2200General::GetInputTypeName(int32_t type)
{
    for (const TypeRow& row : kTypes)
        if (row.type == type)
            return LoadName(row.nameId);
    return {};
}

std::string CAmpTW2200General::GetRangeName(int32_t range, const CInstrumentModel& model)
{
    RangeRow row;
    return RangeOf(range, model, row) ? LoadName(row.nameId) : std::string();
}

int32_t CAmpTW2200General::ThermocoupleRange(int32_t code)
{
    if (code >= 0 && code <= 3)
        return 9 + code;
    if (code >= 4 && code <= 6)
        return 2 + code;
    switch (code) {
    case 7: return 14;
    case 8: return 13;
    case 9: return 15;
    case 10: return 16;
    default: return 0;
    }
}

int32_t CAmpTW2200General::GetRangeType(int32_t range)
{
    const RangeRow* row = FindRange(range);
    return row ? row->type : INPUT_NONE;
}

int32_t CAmpTW2200General::GetRangeForSend(int32_t range)
{
    const RangeRow* row = FindRange(range);
    return row ? row->sendCode : 0;
}

int32_t CAmpTW2200General::GetRangeDefaultDecimalPoint(int32_t range)
{
    const RangeRow* row = FindRange(range);
    return row ? row->decimals : 0;
}

int32_t CAmpTW2200General::GetStdUnitCodeOf(int32_t range)
{
    const RangeRow* row = FindRange(range);
    return row ? row->stdUnit : kUnitNone;
}

double CAmpTW2200General::GetRangeDefaultMin(int32_t range, const CInstrumentModel& model)
{
    RangeRow row;
    return RangeOf(range, model, row) ? row.min : 0.0;
}

double CAmpTW2200General::GetRangeDefaultMax(int32_t range, const CInstrumentModel& model)
{
    RangeRow row;
    return RangeOf(range, model, row) ? row.max : 0.0;
}

int32_t CAmpTW2200General::GetInputKind(int32_t type)
{
    switch (type) {
    case INPUT_VOLTAGE: case INPUT_TC: case INPUT_RTD: case INPUT_DI:
    case INPUT_STRAIN: case INPUT_PULSE: case INPUT_CONTACT:
        return type;
    default:
        return 0;
    }
}

void CAmpTW2200General::GetRangeList(int32_t type, std::vector<int32_t>& out)
{
    out.clear();
    switch (type) {
    case INPUT_VOLTAGE: out = {5, 4, 3, 2, 1}; break;
    case INPUT_TC: for (int32_t r = 6; r <= 16; ++r) out.push_back(r); break;
    case INPUT_RTD: out = {17, 18}; break;
    case INPUT_STRAIN: out = {19, 20}; break;
    case INPUT_PULSE: out = {21, 22}; break;
    default: break;
    }
}

void CAmpTW2200General::GetInputTypeList(std::vector<int32_t>& out, int32_t unitType)
{
    switch (unitType) {
    case 1: out = {INPUT_NONE, INPUT_VOLTAGE, INPUT_TC, INPUT_RTD, INPUT_CONTACT}; break;
    case 2: out = {INPUT_NONE, INPUT_VOLTAGE, INPUT_TC, INPUT_STRAIN, INPUT_CONTACT}; break;
    case 3: out = {INPUT_NONE, INPUT_VOLTAGE, INPUT_STRAIN, INPUT_CONTACT}; break;
    case 4: out = {INPUT_NONE, INPUT_DI, INPUT_PULSE}; break;
    case -6:
        out = {INPUT_NONE, INPUT_VOLTAGE, INPUT_TC, INPUT_RTD, INPUT_DI, INPUT_STRAIN, INPUT_PULSE, INPUT_CONTACT};
        break;
    default: out = {INPUT_NONE}; break;
    }
}

void CAmpTW2200General::GetOfferedInputTypes(std::vector<int32_t>& out) const
{
    const int32_t unitType = m_host ? m_host->GetScannerType(m_host->GetScannerNo(m_channel)) : 0;
    GetInputTypeList(out, unitType);
}

bool CAmpTW2200General::IsSupportedType(int32_t unitType, int32_t inputType)
{
    if (inputType == INPUT_NONE)
        return true;
    if (unitType < 1 || unitType > 4)
        return false;
    std::vector<int32_t> list;
    GetInputTypeList(list, unitType);
    return std::find(list.begin(), list.end(), inputType) != list.end();
}

uint32_t CAmpTW2200General::GetDefaultColor(int index)
{
    return index >= 0 && index < int(kColors.size()) ? kColors[size_t(index)] : kColors[0];
}

// ---------------------------------------------------------------- numbers

double CAmpTW2200General::FormatDoubleValue(double raw, int32_t code)
{
    switch (code) {
    case 0: case 1: return raw;
    case 2: return raw / 10.0;
    case 3: return raw / 100.0;
    case 4: return raw / 1000.0;
    case 5: return raw / 1e4;
    case 6: return raw / 1e5;
    case -1: case 255: return raw * 10.0;
    default: return raw / 1e6;
    }
}

int32_t CAmpTW2200General::FormatDataValue(double x, int32_t code)
{
    double coarse = 0.0; // resolution above one count: 10, 100, 1000
    if (code == -1 || code == 255)
        coarse = 10.0;
    else if (code == -2 || code == 254)
        coarse = 100.0;
    else if (code == -3 || code == 253)
        coarse = 1000.0;
    double y;
    if (coarse > 0.0) {
        const double s = std::clamp(std::copysign(std::fabs(x) + 0.51 * coarse, x), -kValueLimit, kValueLimit);
        y = s / coarse;
    } else {
        const double m = code >= 2 && code <= 6 ? std::pow(10.0, code - 1) : 1.0;
        const double s = std::clamp(std::copysign(std::fabs(x) + 0.51 / m, x), -kValueLimit, kValueLimit);
        y = s * m;
    }
    return ToCount(y);
}

double CAmpTW2200General::D3Round(double x, int32_t code)
{
    return FormatDoubleValue(FormatDataValue(x, code), code);
}

int32_t CAmpTW2200General::Range_GetMinMax(int32_t range, int32_t conversionOn, int32_t unitCode, int32_t& maxInt,
                                           int32_t& minInt, double& max, double& min, int32_t& decimalCode,
                                           int32_t& outputDecimalCode, const CInstrumentModel& model)
{
    RangeRow row;
    if (RangeOf(range < 1 ? 3 : range, model, row) && row.code != 0) {
        max = row.max;
        min = row.min;
        decimalCode = row.decimalCode;
    } else {
        max = min = 0.0;
    }
    if (unitCode == kUnitKelvin || unitCode == kUnitFahrenheit) {
        max = ToUnit(max, unitCode);
        min = ToUnit(min, unitCode);
    }
    maxInt = FormatDataValue(max, decimalCode);
    minInt = FormatDataValue(min, decimalCode);
    if (conversionOn)
        outputDecimalCode = outputDecimalCode >= 0 && outputDecimalCode <= 6 ? outputDecimalCode : 0;
    else
        outputDecimalCode = decimalCode;
    return decimalCode;
}

void CAmpTW2200General::Check_Range(int32_t type, int32_t& range)
{
    auto keep = [&](int32_t lo, int32_t hi) {
        if (range < lo || range > hi)
            range = lo;
    };
    switch (type) {
    case INPUT_VOLTAGE: if (range < 1 || range > 5) range = 5; break;
    case INPUT_TC: keep(6, 16); break;
    case INPUT_RTD: keep(17, 18); break;
    case INPUT_DI: case INPUT_CONTACT: range = 23; break;
    case INPUT_STRAIN: keep(19, 20); break;
    case INPUT_PULSE: keep(21, 22); break;
    case INPUT_NONE: range = 0; break;
    default: break;
    }
}

void CAmpTW2200General::Range_GetUnits(int32_t range, int32_t conversionOn, int32_t& unit)
{
    if (conversionOn)
        return;
    if (range == 1 || range == 2)
        unit = kUnitMilliV;
    else if (range >= 3 && range <= 5)
        unit = kUnitV;
    else if (range >= 6 && range <= 18) {
        if (unit != 2 && unit != 3 && unit != kUnitKelvin && unit != kUnitFahrenheit)
            unit = kUnitCelsius;
    } else if (range == 19 || range == 20)
        unit = kUnitStrain;
    else if (range == 21 || range == 22)
        unit = kUnitPulse;
    else if (range == 23)
        unit = kUnitNone;
}

// ---------------------------------------------------------------- record

void CAmpTW2200General::TW2SetAmpClear(int channel, AMP_INF& inf, const CInstrumentModel& model)
{
    // Bytes 12 .. 15 hold the section length the measurement file relies
    // on; they are left as the base set them.
    inf.SetComment(model.modelName);
    inf.SetI32(58, INPUT_UNREAD);
    inf.SetI32(62, 1);
    inf.SetI32(66, 1);
    inf.SetI32(70, 0);
    inf.SetF64(74, 2.0);
    std::memset(inf.data() + 82, 0, 110 - 82);
    inf.SetI32(110, 0);
    inf.SetI32(114, 0);
    inf.SetI32(118, 99999);
    inf.SetI32(122, -99999);
    inf.SetI32(126, 99999);
    inf.SetI32(130, -99999);
    inf.SetX1(99999.0);
    inf.SetX2(-99999.0);
    inf.SetY1(99999.0);
    inf.SetY2(-99999.0);
    inf.SetI32(134, 0xFFFFFF);
    inf.SetColor(kColors[size_t(((channel - 1) % 30 + 30) % 30)]);
    inf.SetUserScaleOn(1);
    inf.SetUserScaleMode(0);
    inf.SetUnitCode(-1);
    // Module, trigger and alarm fields.
    std::memset(inf.data() + 184, 0, 283 - 184);
    for (int i = 0; i < 4; ++i)
        inf.SetU8(269 + size_t(i), 1);
}

CAmpTW2200General::CAmpTW2200General(int channel, CDriverTW2200* driver, Host* host, const CInstrumentModel& model)
    : CAmp(channel)
    , m_model(&model)
    , m_driver(driver)
    , m_host(host)
{
    TW2SetAmpClear(channel, Rec(), model);
    Rec().SetUnitCode(kUnitNone);
    Rec().SetUserUnit("");
    Rec().SetX1(1.0);
    Rec().SetX2(0.0);
    Rec().SetY1(1.0);
    Rec().SetY2(0.0);
    Rec().SetDispUpper(1.0);
    Rec().SetDispLower(0.0);
    const int entry = channel % 30 - 1;
    Rec().SetColor(kColors[size_t(entry < 0 ? 0 : entry)]);
}

CAmpTW2200General::~CAmpTW2200General()
{
    // A live value display left running would keep the instrument reading
    // for a window whose channel is gone.
    if (CAmpTW2200GeneralDlg* dlg = GetAmpDlg(); dlg && m_host && m_host->IsCurrentSettingChannel(m_channel))
        dlg->UpdateValueEnable(0);
    // The window hands its edits back to this channel as it goes: it must go
    // while the channel is still whole, not from the base's destructor.
    CAmpTW2200General::DestroyAmpSetting();
}

int CAmpTW2200General::SetInputType(int32_t type)
{
    if (type == GetInputType())
        return 0;
    Rec().SetI32(58, type);
    ReNewInputType();
    return 1;
}

void CAmpTW2200General::SetRange(int32_t range)
{
    if (range == GetRange())
        return;
    Rec().SetI32(70, range);
    Rec().SetUnitCode(GetStdUnitCodeOf(range));
    ReNewRange();
}

int CAmpTW2200General::SetBalance(int32_t value)
{
    const int32_t v = std::clamp(value, -32768, 32768);
    if (v == GetBalance())
        return 0;
    Rec().SetI32(98, v);
    return 1;
}

void CAmpTW2200General::SetGaugeRate(double x)
{
    Rec().SetI32(82, Hundredths(x));
    Rec().SetF64(74, x);
}

void CAmpTW2200General::SetGateTime(double x) { Rec().SetI32(82, Hundredths(x)); }

void CAmpTW2200General::SetDecimalPoint(int n)
{
    Rec().SetDecPoint(n >= 0 && n <= 6 ? n : 0);
    const int32_t code = n + 1;
    Rec().SetI32(114, code);
    Rec().SetI32(126, FormatDataValue(GetOutputMax(), code));
    Rec().SetI32(130, FormatDataValue(GetOutputMin(), code));
}

int CAmpTW2200General::GetDecimalPoint() const
{
    const int32_t n = Rec().GetDecPoint();
    return n >= 0 && n <= 6 ? n : 0;
}

void CAmpTW2200General::SetInPoint(int n)
{
    if (n < 1 || n > 6)
        n = 1;
    const int32_t old = GetInputDecimalCode();
    Rec().SetI32(110, n);
    auto rescale = [&](size_t off) {
        const double v = Rec().I32(off);
        const double r = n >= old ? v * std::pow(10.0, n - old) : v / std::pow(10.0, old - n);
        Rec().SetI32(off, ToCount(r));
    };
    rescale(118);
    rescale(122);
}

void CAmpTW2200General::SetUnit(const std::string& text)
{
    size_t n = 0;
    while (n < text.size() && n < 79 && static_cast<unsigned char>(text[n]) >= 0x20 && text[n] != 0x7F)
        ++n;
    const std::string unit = text.substr(0, n);
    if (unit.empty())
        return;
    const bool temperatureOnly = !GetConversionOn() && GetInputType() == INPUT_TC;
    const CUnitList list(temperatureOnly ? 1 : 0, *m_model);
    int32_t code = -1;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetName(i) == unit) {
            code = list.GetCode(i);
            break;
        }
    Rec().SetUnitCode(code);
    Rec().SetUserUnit(unit.substr(0, 9));
}

void CAmpTW2200General::SetSclCnv(double inMax, double inMin, double outMax, double outMin)
{
    Rec().SetX1(inMax);
    Rec().SetX2(inMin);
    Rec().SetY1(outMax);
    Rec().SetY2(outMin);
    SetIniDispInf(inMax, 1, 1);
    GetCalcCoeff();
}

void CAmpTW2200General::ReNewInputType()
{
    auto selectRange = [&](int32_t range) {
        if (GetRange() != range) {
            Rec().SetI32(70, range);
            Rec().SetUnitCode(GetStdUnitCodeOf(range));
            ReNewRange();
        }
    };
    switch (GetInputType()) {
    case INPUT_VOLTAGE: selectRange(5); break;
    case INPUT_TC: selectRange(6); break;
    case INPUT_RTD: SetRange(17); break;
    case INPUT_DI: SetRange(25); SetConversionOn(0); break;
    case INPUT_STRAIN: SetRange(19); SetGaugeRate(2.0); break;
    case INPUT_PULSE: SetRange(21); break;
    case INPUT_CONTACT: SetRange(23); SetConversionOn(0); break;
    case INPUT_NONE: selectRange(0); SetConversionOn(0); break;
    default: break;
    }
}

void CAmpTW2200General::Range_GetMinMax_in(int32_t& maxInt, int32_t& minInt, double& max, double& min,
                                           int32_t& decimalCode, int32_t& outputDecimalCode) const
{
    decimalCode = GetInputDecimalCode();
    Range_GetMinMax(GetRange(), GetConversionOn(), GetDefaultUnit(), maxInt, minInt, max, min, decimalCode,
                    outputDecimalCode, *m_model);
    max = SnapSmall(max);
    min = SnapSmall(min);
}

void CAmpTW2200General::Range_GetMinMax_out(int32_t& maxInt, int32_t& minInt, double& max, double& min,
                                            int32_t& decimalCode, int32_t& outputDecimalCode) const
{
    int32_t unit = GetUnitCode();
    if (!GetConversionOn() && GetInputType() != INPUT_TC)
        unit = GetDefaultUnit();
    decimalCode = GetInputDecimalCode();
    Range_GetMinMax(GetRange(), GetConversionOn(), unit, maxInt, minInt, max, min, decimalCode, outputDecimalCode,
                    *m_model);
    max = SnapSmall(max);
    min = SnapSmall(min);
}

void CAmpTW2200General::ReNewRange()
{
    int32_t maxInt, minInt, dec, outDec = GetOutputDecimalCode();
    double max, min;
    Range_GetMinMax_in(maxInt, minInt, max, min, dec, outDec);
    Rec().SetX1(max);
    Rec().SetX2(min);
    Rec().SetI32(118, maxInt);
    Rec().SetI32(122, minInt);
    Rec().SetI32(110, dec);
    outDec = GetOutputDecimalCode();
    Range_GetMinMax_out(maxInt, minInt, max, min, dec, outDec);
    Rec().SetY1(max);
    Rec().SetY2(min);
    Rec().SetI32(126, maxInt);
    Rec().SetI32(130, minInt);
    Rec().SetI32(114, outDec);
    SetIniDispInf(GetInputMax(), 1, 1);
    GetCalcCoeff();
    SetDecimalPoint(outDec - 1);
}

void CAmpTW2200General::ReconfigureInputType(int32_t unitType)
{
    if (IsSupportedType(unitType, GetInputType()))
        return;
    Rec().SetI32(58, INPUT_NONE);
    ReNewInputType();
    Rec().SetI32(70, 0);
    Rec().SetUnitCode(GetStdUnitCodeOf(0));
    ReNewRange();
}

bool CAmpTW2200General::Check_CH_Data()
{
    bool ok = true;
    int32_t type = GetInputType();
    if (type < 1 || type > 9) {
        if (type != INPUT_NONE && type != 0)
            ok = false;
        type = INPUT_NONE;
        Rec().SetI32(58, type);
    }
    int32_t range = GetRange();
    Check_Range(type, range);
    if (range != GetRange()) {
        ok = false;
        Rec().SetI32(70, range);
    }
    if (GetConversionOn() != 0 && GetConversionOn() != 1) {
        ok = false;
        SetConversionOn(0);
    }
    int32_t unit = GetUnitCode();
    Range_GetUnits(range, GetConversionOn(), unit);
    if (unit != -1) {
        // A code without a text (111) keeps its code: SetUnit ignores an empty text.
        Rec().SetUnitCode(unit);
        SetUnit(GetUnitCodeName(unit));
    }

    int32_t limMax, limMin, inDec, outDec = GetOutputDecimalCode();
    double inMax, inMin;
    Range_GetMinMax_in(limMax, limMin, inMax, inMin, inDec, outDec);
    Rec().SetI32(110, inDec);

    bool rebuild = !GetConversionOn();
    if (GetConversionOn()) {
        const bool inside = GetInputMaxInt() >= limMin && GetInputMaxInt() <= limMax && GetInputMinInt() >= limMin
                            && GetInputMinInt() <= limMax;
        if (inside && GetOutputMaxInt() != GetOutputMinInt()) {
            SetSclCnv(GetInputMax(), GetInputMin(), GetOutputMax(), GetOutputMin());
        } else {
            ok = false;
            rebuild = true;
        }
    }
    if (rebuild) {
        Rec().SetI32(118, limMax);
        Rec().SetI32(122, limMin);
        int32_t outMaxInt, outMinInt, dec;
        double outMax, outMin;
        outDec = GetOutputDecimalCode();
        Range_GetMinMax_out(outMaxInt, outMinInt, outMax, outMin, dec, outDec);
        Rec().SetI32(126, outMaxInt);
        Rec().SetI32(130, outMinInt);
        Rec().SetY1(outMax);
        Rec().SetY2(outMin);
        Rec().SetI32(114, outDec);
        Rec().SetX1(inMax);
        Rec().SetX2(inMin);
        SetIniDispInf(GetInputMax(), 1, 1);
        GetCalcCoeff();
    }
    SetDecimalPoint(GetOutputDecimalCode() - 1);
    for (size_t off : {size_t(90), size_t(94)}) {
        if (Rec().I32(off) != 0 && Rec().I32(off) != 1) {
            ok = false;
            Rec().SetI32(off, 1);
        }
    }
    if (type == INPUT_STRAIN && (Rec().I32(82) < 20 || Rec().I32(82) > 20000)) {
        // The gauge factor goes back to 2 in both of its fields, so that the
        // value sent and the value computed with agree.
        SetGaugeRate(2.0);
        return false;
    }
    return ok;
}

// ---------------------------------------------------------------- values

double CAmpTW2200General::CorrectRaw(const AMP_INF& inf, double v) const
{
    const int32_t type = inf.I32(58);
    if (type == INPUT_TC && inf.I32(70) == 16)
        v += kKelvinOffset;
    else if (type == INPUT_PULSE && v < 0)
        v += 65536.0; // the instrument counts in 16 bits
    else if (type == INPUT_STRAIN && inf.F64(74) != 0.0)
        v = v * 2.0 / inf.F64(74);
    return v;
}

double CAmpTW2200General::Calc(int32_t raw) const
{
    return CalcWith(Rec(), raw);
}

double CAmpTW2200General::Data_Scale_Calculate(const AMP_INF& inf, int32_t raw) const
{
    return CalcWith(inf, raw);
}

double CAmpTW2200General::CalcWith(const AMP_INF& r, int32_t raw) const
{
    const double v = CorrectRaw(r, FormatDoubleValue(raw, r.I32(110)));
    if (r.GetUserScaleOn()) {
        if (r.I32(118) == r.I32(122))
            return v;
        const double f = (r.GetY1() - r.GetY2()) / (r.GetX1() - r.GetX2());
        return (v - r.GetX2()) * f + r.GetY2();
    }
    const int32_t std = GetStdUnitCodeOf(GetRange());
    const int32_t unit = GetUnitCode();
    if (std == kUnitKelvin) {
        if (unit == kUnitCelsius)
            return v - kKelvinOffset;
        if (unit == kUnitFahrenheit)
            return (v - kKelvinOffset) * 1.8 + 32.0;
    } else if (std == kUnitCelsius) {
        if (unit == kUnitKelvin)
            return v + kKelvinOffset;
        if (unit == kUnitFahrenheit)
            return v * 1.8 + 32.0;
    }
    return v;
}

double CAmpTW2200General::CalcRealValue(int32_t raw) const
{
    if (GetConversionOn())
        return CorrectRaw(Rec(), FormatDoubleValue(raw, GetInputDecimalCode()));
    return Calc(raw);
}

double CAmpTW2200General::UserConversion(double inHi, double inLo, double outHi, double outLo, double x) const
{
    if (inHi == inLo)
        return 0.0;
    return outLo + (x - inLo) * (outHi - outLo) / (inHi - inLo);
}

double CAmpTW2200General::UserConversion(double x) const
{
    return UserConversion(GetInputMax(), GetInputMin(), GetOutputMax(), GetOutputMin(), x);
}

double CAmpTW2200General::UserRevConversion(double inHi, double inLo, double outHi, double outLo, double y) const
{
    if (outHi == outLo)
        return 0.0;
    return inLo + (inHi - inLo) * (y - outLo) / (outHi - outLo);
}

void CAmpTW2200General::GetCalcUserCoeff()
{
    switch (Rec().GetUserScaleMode()) {
    case 0:
        PhysConv_InOutToAB(GetInputMaxInt(), GetInputMinInt(), GetOutputMaxInt(), GetOutputMinInt(), m_c, m_d);
        break;
    case 1:
        m_c = Rec().GetUserGain();
        m_d = Rec().GetUserOffset();
        break;
    default:
        m_c = 1.0;
        m_d = 0.0;
        break;
    }
    m_spare = 0.0;
}

int CAmpTW2200General::GetCalcCoeff()
{
    m_a = 1.0;
    m_b = 0.0;
    m_c = 1.0;
    m_d = 0.0;
    if (Rec().GetUserScaleMode() == 2) {
        m_a = Rec().GetUserGain();
        m_b = Rec().GetUserOffset();
    } else if (GetConversionOn()) {
        GetCalcUserCoeff();
    }
    return CAmp::GetCalcCoeff();
}

void CAmpTW2200General::SetIniDispInf(double x, int a, int b)
{
    if (!a && !b)
        return;
    if (GetConversionOn()) {
        Rec().SetDispUpper(GetOutputMax());
        Rec().SetDispLower(GetOutputMin());
        return;
    }
    int32_t maxInt, minInt, dec, outDec = GetOutputDecimalCode();
    double max, min;
    Range_GetMinMax_in(maxInt, minInt, max, min, dec, outDec);
    Rec().SetI32(110, dec);
    Rec().SetDispUpper(max);
    Rec().SetDispLower(min);
}

int CAmpTW2200General::GetRangeStrList(std::vector<std::string>& list)
{
    std::vector<int32_t> ranges;
    GetRangeList(GetInputType(), ranges);
    list.clear();
    for (int32_t r : ranges)
        list.push_back(GetRangeName(r, *m_model));
    return int(list.size());
}

std::string CAmpTW2200General::UnitTextOf(int32_t code) const
{
    return GetUnitCodeName(code == 0 ? GetDefaultUnit() : code);
}

std::string CAmpTW2200General::GetAmpUnitStr()
{
    if (GetUnitCode() == -1) {
        if (GetConversionOn())
            return Rec().GetUserUnit();
        Rec().SetUnitCode(0);
    }
    return UnitTextOf(GetUnitCode());
}

int CAmpTW2200General::GetDispInf(DISP_RANGE& range)
{
    range.upper = Rec().GetDispUpper();
    range.lower = Rec().GetDispLower();
    range.unit = GetAmpUnitStr().substr(0, 15);
    range.color = Rec().GetColor();
    return 1;
}

std::string CAmpTW2200General::GetLPFilterStr()
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", GetGaugeRate());
    return text;
}

std::string CAmpTW2200General::GetDecimalPointString(int n) const
{
    static const char* const kForms[] = {"#", "#.#", "#.##", "#.###", "#.####"};
    if (n < 0 || n > 4)
        return {};
    std::string s = kForms[n];
    const std::string point = GetNumericLocale().empty() ? "." : GetNumericLocale();
    const size_t dot = s.find('.');
    if (dot != std::string::npos)
        s.replace(dot, 1, point);
    return s;
}

std::string CAmpTW2200General::GetSclDispFmt() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%d%s", "%.", GetDecimalPoint(), "f");
    return text;
}

// ---------------------------------------------------------------- commands

TW2DRV_INF_CHANNELINPUT CAmpTW2200General::GetInputForSend() const
{
    TW2DRV_INF_CHANNELINPUT input;
    input.word[0] = m_channel;
    input.word[1] = GetInputKind(GetInputType());
    input.word[2] = input.word[1] == 0 ? 0 : GetRangeForSend(GetRange());
    return input;
}

int CAmpTW2200General::Cmd_SetInputType(int channel, const TW2DRV_INF_CHANNELINPUT& input)
{
    if (!m_driver || !m_host)
        return 0;
    const int32_t unit = m_host->GetScannerNo(channel);
    const int32_t place = m_host->GetChannelNoInUnit(channel);
    if (place < 1 || place > kUnitChannels)
        return 0;
    TW2DRV_INF_CHANNELINPUT entries[kUnitChannels];
    m_host->GetChannelType(unit, entries);
    entries[place - 1] = input;
    return m_driver->SetInputType(unit, entries);
}

int CAmpTW2200General::Cmd_SetGaugeFactor(int channel, double value)
{
    if (!m_driver || !m_host)
        return 0;
    const int32_t unit = m_host->GetScannerNo(channel);
    const int32_t place = m_host->GetChannelNoInUnit(channel);
    if (!m_host->IsGageRateSupport(unit))
        return 1;
    if (place < 1 || place > kUnitChannels)
        return 0;
    double gauge[kUnitChannels];
    m_host->GetChannelGauge(unit, gauge);
    gauge[place - 1] = value;
    return m_driver->SetGaugeRate(unit, gauge);
}

int CAmpTW2200General::Cmd_SetAllScaling(int channel, AMP_INF& inf)
{
    int32_t code = inf.GetUnitCode();
    std::string text;
    if (code == 0) {
        code = GetStdUnitCodeOf(inf.I32(70));
        text = GetUnitCodeName(code);
    } else if (code == -1) {
        text = inf.GetUserUnit();
    } else {
        text = GetUnitCodeName(code);
    }
    inf.SetUnitCode(code);
    inf.SetUserUnit(text.substr(0, 9));
    if (inf.I32(58) == INPUT_NONE)
        return 1;
    if (!m_driver)
        return 0;
    TW2DRV_INF_SCALING s;
    s.conversion = inf.GetUserScaleOn();
    if (s.conversion) {
        s.inputMin = inf.GetX2();
        s.inputMax = inf.GetX1();
        s.inputDecimal = inf.I32(110);
        s.outputMin = inf.GetY2();
        s.outputMax = inf.GetY1();
        s.outputDecimal = inf.I32(114);
        s.unit = inf.GetUserUnit();
    }
    return m_driver->SetAllScaling(channel, s) ? 1 : 0;
}

int CAmpTW2200General::CmdSetBalance(int channel, const AMP_INF& inf)
{
    if (!m_driver || !m_host)
        return 0;
    const int32_t unit = m_host->GetScannerNo(channel);
    const int32_t type = m_host->GetScannerType(unit);
    if ((type != 2 && type != 3) || inf.I32(58) != INPUT_STRAIN)
        return 1;
    const int32_t place = m_host->GetChannelNoInUnit(channel);
    if (place < 1 || place > kUnitChannels)
        return 0;
    int32_t values[kUnitChannels];
    m_host->GetChannelBalance(unit, values);
    values[place - 1] = inf.I32(98);
    return m_driver->SetBalanceValues(unit, values);
}

int CAmpTW2200General::TW2SetAmpInf(int channel, AMP_INF& inf)
{
    if (!m_driver || !m_host)
        return 0;
    const int32_t type = inf.I32(58);
    int32_t kind = 0, code = 0;
    if (type == INPUT_DI) {
        kind = INPUT_DI;
    } else if (type == INPUT_CONTACT) {
        kind = INPUT_CONTACT;
    } else if (type != INPUT_NONE && FindRange(inf.I32(70)) && inf.I32(70) != 0) {
        kind = GetInputKind(GetRangeType(inf.I32(70)));
        code = GetRangeForSend(inf.I32(70));
    }
    if (type == INPUT_TC && !m_driver->GetNoHardware()) {
        const int32_t unit = inf.GetUnitCode();
        const int32_t tempUnit = unit == kUnitKelvin ? 1 : unit == kUnitFahrenheit ? 2 : 0;
        m_driver->SetChannelRange(channel, inf.I32(90), tempUnit);
    }
    TW2DRV_INF_CHANNELINPUT input;
    input.word[0] = channel;
    input.word[1] = kind;
    input.word[2] = code;
    if (!Cmd_SetInputType(channel, input))
        return 0;
    if (!Cmd_SetGaugeFactor(channel, inf.F64(74)) || !Cmd_SetAllScaling(channel, inf))
        return 0;
    CmdSetBalance(channel, inf);
    return 1;
}

int CAmpTW2200General::TW2SetAmpInf()
{
    if (!TW2SetAmpInf(m_channel, Rec()))
        return 0;
    if (GetInputType() != INPUT_NONE && !TEL_GetICCMlt(m_channel, Rec(), *m_driver))
        return 0;
    SetIniDispInf(GetInputMax(), 1, 1);
    return 1;
}

bool CAmpTW2200General::TW2GetAmpInfCommon(CDriverTW2200& driver, int32_t unit, UnitReadout& readout)
{
    const bool input = driver.GetInputType(unit, readout.input) != 0;
    const bool gauge = driver.GetGaugeRate(unit, readout.gauge) != 0;
    readout.balanceRead = driver.ReadBalanceResult(unit, readout.balance) != 0;
    return input && gauge;
}

bool CAmpTW2200General::TEL_GetICCMlt(int channel, AMP_INF& inf, CDriverTW2200& driver)
{
    TW2DRV_INF_SCALING s;
    if (!driver.GetScaling(channel, s)) {
        inf.SetUserScaleOn(0);
        inf.SetX1(0.0);
        inf.SetX2(0.0);
        inf.SetY1(0.0);
        inf.SetY2(0.0);
        inf.SetI32(126, 0);
        inf.SetI32(130, 0);
        return false;
    }
    inf.SetUserScaleOn(s.conversion);
    if (s.conversion) {
        inf.SetI32(110, s.inputDecimal);
        inf.SetI32(114, s.outputDecimal);
        inf.SetX1(s.inputMax);
        inf.SetX2(s.inputMin);
        inf.SetY1(s.outputMax);
        inf.SetY2(s.outputMin);
        inf.SetI32(118, ScaleToInt(s.inputMax, s.inputDecimal));
        inf.SetI32(122, ScaleToInt(s.inputMin, s.inputDecimal));
        inf.SetI32(126, ScaleToInt(s.outputMax, s.outputDecimal));
        inf.SetI32(130, ScaleToInt(s.outputMin, s.outputDecimal));
    }
    return true;
}

int CAmpTW2200General::TW2GetAmpInf()
{
    // A channel of an analysed recording has neither: nothing to ask.
    if (!m_driver || !m_host)
        return 0;
    int32_t junction = 0, tempUnit = 0;
    if (!m_driver->GetChannelRange(m_channel, junction, tempUnit)) {
        junction = 0;
        tempUnit = 0;
    }
    const int32_t tempCode = tempUnit == 1 ? kUnitKelvin : tempUnit == 2 ? kUnitFahrenheit : kUnitCelsius;
    const int32_t unit = m_host->GetScannerNo(m_channel);
    const int32_t place = m_host->GetChannelNoInUnit(m_channel);
    const UnitReadout* readout = m_host->GetUnitReadout(unit);
    if (!readout || place < 1 || place > kUnitChannels)
        return 0;
    const int32_t kind = readout->input[place - 1].word[1];
    const int32_t k = readout->input[place - 1].word[2];
    auto set = [&](int32_t type, int32_t range) {
        Rec().SetI32(58, type);
        Rec().SetI32(70, range);
    };
    switch (kind) {
    case 0: set(INPUT_NONE, 0); SetUnitCode(kUnitNone); break;
    case 1: set(INPUT_VOLTAGE, 5 - k); break;
    case 2:
        set(INPUT_TC, ThermocoupleRange(k));
        SetZerocon(junction);
        SetUnitCode(tempCode);
        break;
    case 3:
        set(INPUT_RTD, 17 + k);
        if (!GetConversionOn())
            SetUnitCode(tempCode);
        break;
    case 4: set(INPUT_DI, 25); SetUnitCode(kUnitNone); break;
    case 7: set(INPUT_STRAIN, 19 + k); break;
    case 8: set(INPUT_PULSE, 21 + k); break;
    case 9: set(INPUT_CONTACT, 23); SetUnitCode(kUnitNone); break;
    default: set(INPUT_NONE, 0); SetUnitCode(0); break;
    }
    const double gauge = float(readout->gauge[place - 1]);
    Rec().SetF64(74, gauge);
    Rec().SetI32(82, Hundredths(gauge));
    if (readout->balanceRead)
        SetBalance(readout->balance[place - 1]);
    return TEL_GetICCMlt(m_channel, Rec(), *m_driver) ? 1 : 0;
}

int CAmpTW2200General::TW2GetAmpFromTW2200()
{
    if (!m_driver || !m_host)
        return 12;
    TW2SetAmpClear(m_channel, Rec(), *m_model);
    const int32_t unit = m_host->GetScannerNo(m_channel);
    const int32_t unitType = m_host->GetScannerType(unit);
    if (m_host->IsScannerUsable(unit)) {
        if (!TW2GetAmpInf())
            return 12;
        ReconfigureInputType(unitType);
    } else {
        Rec().SetI32(58, INPUT_NONE);
        Rec().SetI32(70, 0);
    }
    if (!Check_CH_Data())
        return -1;
    m_host->OnChannelRead(m_channel, Rec());
    return 0;
}

// ---------------------------------------------------------------- more fields

std::string CAmpTW2200General::Channel_Unit() const
{
    if (GetInputType() == INPUT_DI || GetInputType() == INPUT_CONTACT)
        return " ";
    if (GetConversionOn() && GetUnitCode() == -1)
        return Rec().GetUserUnit();
    return GetUnitCodeName(GetUnitCode());
}

void CAmpTW2200General::SetModuleName(const std::string& text)
{
    uint8_t field[10] = {};
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
    Rec().SetBytes(192, field, sizeof field);
}

void CAmpTW2200General::SetModuleRomVer(const std::string& text)
{
    uint8_t field[6] = {};
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
    Rec().SetBytes(202, field, sizeof field);
}

void CAmpTW2200General::SetModule(const SCANNER_UNIT_INF& unit)
{
    SetModuleNo(unit.unit);
    SetModuleType(unit.type);
    SetModuleName(unit.name);
    SetModuleRomVer(unit.version);
    SetModuleGroupNo(int8_t(unit.flag));
}

bool CAmpTW2200General::GetModule(const AMP_INF& inf, SCANNER_UNIT_INF& unit)
{
    char name[11] = {};
    char version[7] = {};
    inf.GetBytes(192, name, 10);
    inf.GetBytes(202, version, 6);
    unit.unit = inf.I32(184);
    unit.type = inf.I32(188);
    unit.name = name;
    unit.version = version;
    unit.flag = inf.I8(208);
    return unit.type != 0 || unit.unit != 0 || !unit.name.empty();
}

void CAmpTW2200General::SetAmpInf(const AMP_INF& inf)
{
    *m_inf = inf;
    if (m_host && m_host->IsScannerUsable(m_host->GetScannerNo(m_channel))) {
        GetCalcCoeff();
        NotifySettingDlg();
    }
}

void CAmpTW2200General::SetInputMin(double x)
{
    Rec().SetX2(x);
    Rec().SetI32(122, FormatDataValue(x, GetInputDecimalCode()));
}

void CAmpTW2200General::SetInputMax(double x)
{
    Rec().SetX1(x);
    Rec().SetI32(118, FormatDataValue(x, GetInputDecimalCode()));
}

void CAmpTW2200General::SetOutputMin(double x)
{
    Rec().SetY2(x);
    Rec().SetI32(130, FormatDataValue(x, GetOutputDecimalCode()));
}

void CAmpTW2200General::SetOutputMax(double x)
{
    Rec().SetY1(x);
    Rec().SetI32(126, FormatDataValue(x, GetOutputDecimalCode()));
}

double CAmpTW2200General::DefaultInInputUnit(double celsius) const
{
    return ToUnit(celsius, GetDefaultUnit());
}

double CAmpTW2200General::ConvertUnitForOutput(double x) const
{
    const int32_t unit = GetUnitCode();
    if (unit == -1)
        return x;
    return ToUnit(x, unit == 0 ? GetDefaultUnit() : unit);
}

double CAmpTW2200General::GetInputMinOnUse() const
{
    return GetConversionOn() ? GetInputMin() : DefaultInInputUnit(GetRangeDefaultMin(GetRange(), *m_model));
}

double CAmpTW2200General::GetInputMaxOnUse() const
{
    return GetConversionOn() ? GetInputMax() : DefaultInInputUnit(GetRangeDefaultMax(GetRange(), *m_model));
}

double CAmpTW2200General::GetOutputMinOnUse() const
{
    return GetConversionOn() ? GetOutputMin() : ConvertUnitForOutput(GetRangeDefaultMin(GetRange(), *m_model));
}

double CAmpTW2200General::GetOutputMaxOnUse() const
{
    return GetConversionOn() ? GetOutputMax() : ConvertUnitForOutput(GetRangeDefaultMax(GetRange(), *m_model));
}

bool CAmpTW2200General::CheckScaleInput(double x, double& out, bool) const
{
    if (!GetConversionOn())
        return true;
    const double max = DefaultInInputUnit(GetRangeDefaultMax(GetRange(), *m_model));
    const double min = DefaultInInputUnit(GetRangeDefaultMin(GetRange(), *m_model));
    if (x > max + 0.00001) {
        out = max;
        return false;
    }
    if (x < min - 0.00001) {
        out = min;
        return false;
    }
    out = x;
    return true;
}

bool CAmpTW2200General::CheckScaleOutput(double x, double& out, bool) const
{
    if (!GetConversionOn())
        return true;
    out = std::clamp(x, -kValueLimit, kValueLimit);
    return out == x;
}

bool CAmpTW2200General::CheckAndSetInputMin(double& x) const
{
    double checked = x;
    const bool ok = CheckScaleInput(x, checked, false);
    if (FormatDataValue(x, GetInputDecimalCode()) > GetInputMaxInt()) {
        x = GetInputMax();
        return false;
    }
    x = checked;
    return ok;
}

bool CAmpTW2200General::CheckAndSetInputMax(double& x) const
{
    double checked = x;
    const bool ok = CheckScaleInput(x, checked, true);
    if (FormatDataValue(x, GetInputDecimalCode()) < GetInputMinInt()) {
        x = GetInputMin();
        return false;
    }
    x = checked;
    return ok;
}

bool CAmpTW2200General::CheckAndSetOutputMin(double& x) const
{
    if (FormatDataValue(x, GetOutputDecimalCode()) > GetOutputMaxInt()) {
        x = std::clamp(GetOutputMax(), -kValueLimit, kValueLimit);
        return false;
    }
    double checked = x;
    const bool ok = CheckScaleOutput(x, checked, false);
    x = checked;
    return ok;
}

bool CAmpTW2200General::CheckAndSetOutputMax(double& x) const
{
    const double min = GetConversionOn() ? GetOutputMin() : ConvertUnitForOutput(GetRangeDefaultMin(GetRange(), *m_model));
    if (x < min) {
        x = min;
        return false;
    }
    double checked = x;
    const bool ok = CheckScaleOutput(x, checked, true);
    x = checked;
    return ok;
}

bool CAmpTW2200General::CheckScaleUnit(const AMP_INF& inf, int32_t& unitCode, std::string& unitText)
{
    if (unitCode != -1)
        return true;
    if (inf.GetUserScaleOn() || inf.I32(58) != INPUT_TC) {
        const size_t first = unitText.find_first_not_of(" \t");
        const size_t last = unitText.find_last_not_of(" \t");
        const std::string trimmed =
            first == std::string::npos ? std::string() : unitText.substr(first, last - first + 1);
        // The instrument shows six single-byte characters: others are left
        // out whole (never half a character).
        std::string kept;
        for (char c : trimmed)
            if (kept.size() < 6 && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
                kept += c;
        if (kept == unitText)
            return true;
        unitText = kept;
        return false;
    }
    unitCode = 0;
    unitText = GetUnitCodeName(GetStdUnitCodeOf(inf.I32(70)));
    return false;
}

void CAmpTW2200General::SetLevel(size_t offset, double x)
{
    Rec().SetF32(offset, std::fabs(x) < 0.0001 ? 0.0f : float(x));
}

double CAmpTW2200General::FromCelsius(double x) const
{
    if (IsTemperature()) {
        if (GetUnitCode() == kUnitKelvin)
            x += kKelvinOffset;
        else if (GetUnitCode() == kUnitFahrenheit)
            x = x * 1.8 + 32.0;
    }
    return std::fabs(x) < 0.0001 ? 0.0 : x;
}

double CAmpTW2200General::ToCelsius(double v) const
{
    if (IsTemperature()) {
        if (GetUnitCode() == kUnitKelvin)
            v -= kKelvinOffset;
        else if (GetUnitCode() == kUnitFahrenheit)
            v = (v - 32.0) * 0.5555555555555556;
    }
    return std::fabs(v) < 0.0001 ? 0.0 : v;
}

int32_t CAmpTW2200General::GetAlarmSlope(int i) const
{
    return i >= 1 && i <= 4 ? Rec().I32(233 + 4 * size_t(i - 1)) : 0;
}

double CAmpTW2200General::GetAlarmLevel(int i) const
{
    return i >= 1 && i <= 4 ? Rec().F32(249 + 4 * size_t(i - 1)) : 0.0;
}

void CAmpTW2200General::SetAlarmLevel(int i, double x)
{
    if (i >= 1 && i <= 4)
        SetLevel(249 + 4 * size_t(i - 1), x);
}

namespace {
double TriggerFactor(int32_t type, int32_t range)
{
    switch (type) {
    case T::INPUT_VOLTAGE: return 100.0;
    case T::INPUT_TC: case T::INPUT_RTD: return 10.0;
    case T::INPUT_STRAIN: return range == 20 ? 0.1 : 1.0;
    default: return 1.0;
    }
}
} // namespace

double CAmpTW2200General::GetSettingValueTriggerMin() const
{
    if (GetConversionOn())
        return -999999.0;
    const double min = ConvertUnitForOutput(GetRangeDefaultMin(GetRange(), *m_model));
    return min < 0 ? min * TriggerFactor(GetInputType(), GetRange()) : min;
}

double CAmpTW2200General::GetSettingValueTriggerMax() const
{
    if (GetConversionOn())
        return 999999.0;
    return ConvertUnitForOutput(GetRangeDefaultMax(GetRange(), *m_model)) * TriggerFactor(GetInputType(), GetRange());
}

void CAmpTW2200General::CorrectSettingValueTrigger(float& level) const
{
    const double max = GetSettingValueTriggerMax();
    const double min = GetSettingValueTriggerMin();
    if (level > max)
        level = float(max);
    if (level < min)
        level = float(min);
}

void CAmpTW2200General::CorrectSettingSlopeTrigger(int32_t& slope) const
{
    if (GetInputType() == INPUT_NONE)
        slope = 0;
}

int CAmpTW2200General::DoInitialBalance()
{
    if (!m_driver || !m_host || m_host->IsRecordingNow())
        return 0;
    // Live reads and the balance would interleave on the instrument.
    if (CAmpTW2200GeneralDlg* dlg = GetAmpDlg(); dlg && m_settingShow)
        dlg->UpdateValueEnable(0);
    m_host->SetAmpListValueDisplay(false);
    int result = 0;
    {
        // The balance and its result read back are one exchange: the
        // worker's commands wait until both are done. A data read the
        // reception put is answered first (its answer is the reception's).
        std::unique_lock exchange(m_driver->ExchangeLock(), std::defer_lock);
        const uint32_t waitMs = m_driver->ReceptionAnswerWaitMs() + m_driver->ReceptionRestWaitMs() + 1000;
        if (m_driver->TakeLineWhenFree(exchange, waitMs))
            result = SendInitialBalance();
    }
    DispValue_ON_OFF(1);
    m_host->SetAmpListValueDisplay(true);
    return result;
}

int CAmpTW2200General::SendInitialBalance()
{
    const int32_t unit = m_host->GetScannerNo(m_channel);
    const int32_t place = m_host->GetChannelNoInUnit(m_channel);
    if (place < 1 || place > kUnitChannels)
        return 0;
    if (!m_driver->InitialBalance(unit, place))
        return 0;
    int32_t values[kUnitChannels] = {};
    if (!m_driver->ReadBalanceResult(unit, values))
        return 0;
    SetBalance(values[place - 1]);
    return 1;
}

int CAmpTW2200General::SetCountClear(int channel, int on)
{
    return m_driver ? m_driver->ClearPulseCount(channel) : 0;
}

void CAmpTW2200General::SetInputValue(int32_t code, int32_t maxInt, int32_t minInt)
{
    Rec().SetI32(110, code);
    Rec().SetI32(118, maxInt);
    Rec().SetI32(122, minInt);
    Rec().SetX1(FormatDoubleValue(maxInt, code));
    Rec().SetX2(FormatDoubleValue(minInt, code));
}

void CAmpTW2200General::SetInputValue2(int32_t code, double max, double min)
{
    Rec().SetI32(110, code);
    SetInputMax(max);
    SetInputMin(min);
}

void CAmpTW2200General::SetOutputValue(int32_t code, int32_t maxInt, int32_t minInt)
{
    Rec().SetI32(114, code);
    Rec().SetI32(126, maxInt);
    Rec().SetI32(130, minInt);
    Rec().SetY1(FormatDoubleValue(maxInt, GetInputDecimalCode()));
    Rec().SetY2(FormatDoubleValue(minInt, GetInputDecimalCode()));
}

void CAmpTW2200General::SetOutputValue2(int32_t code, int32_t maxInt, int32_t minInt)
{
    Rec().SetI32(114, code);
    Rec().SetI32(126, maxInt);
    Rec().SetI32(130, minInt);
    Rec().SetY1(FormatDoubleValue(maxInt, code));
    Rec().SetY2(FormatDoubleValue(minInt, code));
}

void CAmpTW2200General::SetOutputValue3(int32_t code, double max, double min)
{
    Rec().SetI32(114, code);
    SetOutputMax(max);
    SetOutputMin(min);
}

// ---------------------------------------------------------------- unit list

namespace {

class DialogUnitCombo : public CAmpTW2200General::UnitCombo {
public:
    DialogUnitCombo(platform::Dialog& dialog, int id) : m_dialog(dialog), m_id(id) {}
    void ResetContent() override { m_dialog.ResetContent(m_id); }
    void AddItem(const std::string& text, int32_t unitCode) override
    {
        const int index = m_dialog.AddString(m_id, text);
        if (index >= 0)
            m_dialog.SetItemData(m_id, index, uintptr_t(intptr_t(unitCode)));
    }

private:
    platform::Dialog& m_dialog;
    int m_id;
};

} // namespace

void CAmpTW2200General::MakeUnitList(UnitCombo& combo) const
{
    const CUnitList units(GetInputType() == INPUT_VOLTAGE ? 0 : 1, *m_model);
    combo.ResetContent();
    for (int32_t i = 0; i < units.GetCount(); ++i)
        combo.AddItem(units.GetName(i), units.GetCode(i));
}

void CAmpTW2200General::MakeUnitList(platform::Dialog& dialog, int comboId) const
{
    DialogUnitCombo combo(dialog, comboId);
    MakeUnitList(combo);
}

// ---------------------------------------------------------------- settings window

CAmpTW2200GeneralDlg* CAmpTW2200General::NewSettingDlg(platform::MessageTarget* parent)
{
    return new CAmpTW2200GeneralDlg(parent);
}

CAmpTW2200GeneralDlg* CAmpTW2200General::GetAmpDlg() const
{
    return dynamic_cast<CAmpTW2200GeneralDlg*>(m_settingDlg);
}

bool CAmpTW2200General::HasLiveValue() const
{
    const int32_t type = GetInputType();
    return type != INPUT_DI && type != INPUT_CONTACT && type != INPUT_NONE;
}

int CAmpTW2200General::ShowAmpSetting(platform::MessageTarget* parent, uint32_t id, platform::MessageTarget* owner)
{
    CAmpTW2200GeneralDlg* dlg = GetAmpDlg();
    if (!dlg) {
        dlg = NewSettingDlg(parent);
        if (!dlg)
            return 0;
        // A window that was not made is not kept: the next show tries again.
        if (!dlg->Create(this, m_channel, parent, id, owner)) {
            delete dlg;
            return 0;
        }
        SetSettingDlg(dlg);
    }
    // Filled before it shows, so that it never shows another channel's values.
    dlg->UpdateDlgData(0);
    dlg->EnableDialog(m_settingDlgEnable);
    dlg->SetCollectStatus(m_collectStatus);
    dlg->ShowWindow(true);
    m_settingShow = 1;
    // Live values come only from a connected instrument (the window itself
    // checks the driver); a channel of an analysed or repaired recording,
    // or one without a device, has none to show.
    const bool live = m_host && m_openMode != 2 && m_openMode != 3;
    DispValue_ON_OFF(live ? 1 : 0);
    return 1;
}

int CAmpTW2200General::HideAmpSetting(int apply)
{
    if (apply && ApplySetting() == 0)
        return 0;
    if (CAmpTW2200GeneralDlg* dlg = GetAmpDlg(); dlg && m_settingShow) {
        if (dlg->IsWindow())
            dlg->ShowWindow(false);
        dlg->UpdateValueEnable(0);
    }
    m_settingShow = 0;
    return 1;
}

int CAmpTW2200General::ApplySetting()
{
    if (m_host && m_host->IsSettingApplyLocked())
        return 0;
    CAmpTW2200GeneralDlg* dlg = GetAmpDlg();
    if (!dlg || !m_settingShow || !dlg->IsWindow())
        return 1;
    return dlg->Apply() != 0 ? 1 : 0;
}

void CAmpTW2200General::DispValue(const char* text)
{
    std::lock_guard hold(m_valueDlgLock);
    if (CAmpTW2200GeneralDlg* dlg = GetAmpDlg())
        dlg->DispValue(text);
    if (m_valueDlg)
        m_valueDlg->DispValue(text);
}

void CAmpTW2200General::DispValue(double value)
{
    std::lock_guard hold(m_valueDlgLock);
    if (m_settingDlg)
        m_settingDlg->DispValue(value);
    if (m_valueDlg)
        m_valueDlg->DispValue(value);
}

void CAmpTW2200General::DispCount(int32_t count)
{
    m_liveCount.store(count);
    std::lock_guard hold(m_valueDlgLock);
    for (CAmpSetDlg* window : {static_cast<CAmpSetDlg*>(m_settingDlg), m_valueDlg})
        if (auto* dlg = dynamic_cast<CAmpTW2200GeneralDlg*>(window))
            dlg->Post(CAmpTW2200GeneralDlg::kMsgShowCount, 0, 0);
}

void CAmpTW2200General::SetValueDlg(CAmpSetDlg* dlg)
{
    std::lock_guard hold(m_valueDlgLock);
    m_valueDlg = dlg;
}

void CAmpTW2200General::DispValue_ON_OFF(int on)
{
    CAmpTW2200GeneralDlg* dlg = GetAmpDlg();
    if (!dlg)
        return;
    if (!on) {
        dlg->UpdateValueEnable(0);
        return;
    }
    if (m_settingShow && HasLiveValue())
        dlg->UpdateValueEnable(1);
}

void CAmpTW2200General::RedrawDlgData()
{
    if (CAmpTW2200GeneralDlg* dlg = GetAmpDlg(); dlg && dlg->IsWindow())
        dlg->Post(kMsgReloadSetting, 0, 0);
}

void CAmpTW2200General::RenewDlgBkup()
{
    if (CAmpTW2200GeneralDlg* dlg = GetAmpDlg(); dlg && !dlg->IsEditing())
        dlg->RenewBackup(Rec());
}
