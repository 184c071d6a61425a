/*
 * Translates a channel between its settings record and what its unit exchanges: input kind, range
 * code with flag bits, gauge and balance. TW2GetAmpInf decodes the unit's readout into the record;
 * TW2SetAmpInf encodes a record through InputOf and GaugeOf and sends it within arrays that cover
 * the whole unit. The two directions have to mirror each other, or a channel read and sent back
 * would change its range or gauge. The scale checks and display limits work on the same record,
 * while the balance wait function is one setting shared by all channels.
 */
#include "TW2200/Amp2200.h"

#include <algorithm>
#include <cmath>

#include "TW2200/TW2200Strings.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "platform/core/Clock.h"

namespace {

constexpr int32_t kUnitV = 1;
constexpr int32_t kUnitMilliV = 0x10001;
constexpr int32_t kUnitStrain = 4;
constexpr int32_t kUnitCelsius = 5;
constexpr int32_t kUnitFahrenheit = 6;
constexpr int32_t kUnitKelvin = 101;
constexpr int32_t kUnitNone = 111;
// The unit's status byte of a channel: the range index, the kelvin
// selector, the thermocouple flag.
constexpr int32_t kRangeIndexMask = 0x0F;
constexpr int32_t kKelvinBit = 0x10;
constexpr int32_t kThermocoupleBit = 0x20;

void SleepWait(uint32_t ms) { platform::SleepMs(ms); }
CAmp2200::WaitFunction g_wait = &SleepWait;

int32_t ClampBalance(int32_t v) { return std::clamp(v, CAmp2200::kBalanceMin, CAmp2200::kBalanceMax); }

} // namespace

// The device is kept as a plain pointer and not owned, so it must outlive the channel. Driver and
// host may be null: reading and sending settings then return 0.
CAmp2200::CAmp2200(int channel, CDriverTW2200* driver, Host* host, const Device* device)
    : CAmpTW2200General(channel, driver, host, CInstrumentModel::TW2200()), m_device(device)
{
    RegisterTW2200Strings();
}

// Replaces whatever out held. Types 1 and 6 differ from 2 and 7 only in offering RTD where those
// offer strain; an unknown type, 0 included, offers none alone.
void CAmp2200::GetInputTypeList(std::vector<int32_t>& out, int32_t deviceType)
{
    switch (deviceType) {
    case 1:
    case 6: out = {INPUT_NONE, INPUT_VOLTAGE, INPUT_TC, INPUT_RTD, INPUT_CONTACT}; break;
    case 2:
    case 7: out = {INPUT_NONE, INPUT_VOLTAGE, INPUT_TC, INPUT_STRAIN, INPUT_CONTACT}; break;
    case 9: out = {INPUT_NONE, INPUT_DI, INPUT_PULSE}; break;
    default: out = {INPUT_NONE}; break;
    }
}

// Null restores the real sleep, so g_wait can be called without a check.
void CAmp2200::SetWaitFunction(WaitFunction wait) { g_wait = wait ? wait : &SleepWait; }

// A setting outside 0 to 2 gets the longest wait.
uint32_t CAmp2200::BalanceWaitMs(int32_t adTime)
{
    switch (adTime) {
    case 0: return 200;
    case 1:
    case 2: return 1000;
    default: return 3000;
    }
}

int32_t CAmp2200::GetRangeForSend() const
{
    const int32_t range = GetRange();
    const int32_t kelvin = GetUnitCode() == kUnitKelvin ? 16 : 0;
    const int32_t thermocouple = GetThermocoupleFlag() == 1 ? 32 : 0;
    // Indexed by range - 6: range 9 gives code 0, and in kelvin with the thermocouple flag 0 | 16
    // | 32 = 48. TW2GetAmpInf goes the other way through ThermocoupleRange, so the two have to
    // agree.
    static constexpr int32_t kThermocoupleCodes[] = {4, 5, 6, 0, 1, 2, 3, 8, 7, 9, 10}; // ranges 6 .. 16
    if (range >= 1 && range <= 4)
        return 5 - range;
    if (range == 20)
        return 1;
    if (range >= 6 && range <= 16)
        return kThermocoupleCodes[range - 6] | kelvin | thermocouple;
    if (range == 17 || range == 18)
        return (range - 17) | kelvin;
    // Range 19 relies on this too: its code is 0, as range 20's is 1, both being the range less
    // 19.
    return 0;
}

TW2DRV_INF_CHANNELINPUT CAmp2200::InputOf(const AMP_INF& inf) const
{
    const int32_t type = inf.I32(58);
    int32_t range = inf.I32(70);
    if (type == INPUT_NONE)
        range = 0;
    else if (type == INPUT_DI)
        range = 25;
    else if (type == INPUT_CONTACT)
        range = 23;
    TW2DRV_INF_CHANNELINPUT input;
    input.word[0] = m_channel;
    // The kind follows the range, not the type field, which is why the types with a fixed range
    // had theirs replaced above.
    input.word[1] = GetInputKind(GetRangeType(range));
    input.word[2] = input.word[1] == 0 ? 0 : CAmpTW2200General::GetRangeForSend(range);
    if (input.word[1] == INPUT_TC && inf.I32(90) == 1) {
        if (m_driver && m_driver->GetNoHardware()) {
            input.word[2] = 1;
        } else {
            const int32_t unit = inf.GetUnitCode();
            input.word[2] += 32 + (unit == kUnitKelvin || unit == kUnitFahrenheit ? 16 : 0);
        }
    }
    return input;
}

TW2DRV_INF_CHANNELINPUT CAmp2200::GetInputForSend() const { return InputOf(Rec()); }

// Without a device the type is 0, which counts as one of these.
bool CAmp2200::IsInverseGauge(int32_t range) const
{
    return range >= 19 && range <= 22 && DeviceType() <= 2;
}

// Writes both forms of the gauge, which must stay in step: GaugeOf computes the inverse from the
// hundredths and sends the plain gauge from the double.
void CAmp2200::SetGaugeRate(double x)
{
    Rec().SetI32(82, ToHundredths(x));
    Rec().SetF64(74, x);
}

// For an inverse range the result is 4 / factor rounded to two decimals: a factor of 2.50 is held
// as 250, 40000 / 250 = 160, and 1.60 goes out.
double CAmp2200::GaugeOf(const AMP_INF& inf) const
{
    const int32_t hundredths = inf.I32(82);
    // The instrument takes the inverse form for these ranges; a gauge of 0
    // has none, and goes out as it is.
    if (IsInverseGauge(inf.I32(70)) && hundredths > 0)
        return std::trunc(40000.0 / hundredths + 0.5) / 100.0;
    return float(inf.F64(74));
}

double CAmp2200::GetGaugeForSend() const { return GaugeOf(Rec()); }

int CAmp2200::TW2GetAmpInf()
{
    if (!m_driver || !m_host)
        return 0;
    const int32_t unit = m_host->GetScannerNo(m_channel);
    const int32_t place = m_host->GetChannelNoInUnit(m_channel);
    const UnitReadout* readout = m_host->GetUnitReadout(unit);
    // Places count from 1; the check comes before any indexing and before the record is touched.
    if (!readout || place < 1 || place > kUnitChannels)
        return 0;
    const int32_t code = readout->input[place - 1].word[1];
    const int32_t status = readout->input[place - 1].word[2];
    // Without hardware there are no status bits: a thermocouple reads as
    // flagged and in degrees Celsius.
    const bool noHardware = m_driver->GetNoHardware() != 0;
    const int32_t n = noHardware ? 0 : status & kRangeIndexMask;
    const int32_t temperatureUnit = !noHardware && (status & kKelvinBit) ? kUnitKelvin : kUnitCelsius;
    const int32_t thermocouple = noHardware || (status & kThermocoupleBit) ? 1 : 0;
    const bool scaling = GetConversionOn() != 0;
    auto set = [&](int32_t type, int32_t range) {
        Rec().SetI32(58, type);
        Rec().SetI32(70, range);
    };
    switch (code) {
    case 0: set(INPUT_NONE, 0); SetUnitCode(kUnitNone); break;
    // Mirrors the 5 - range of GetRangeForSend: index 3 becomes range 2 in millivolts and is sent
    // as 3 again. With scaling on, the unit code already in the record stays.
    case 1:
        set(INPUT_VOLTAGE, 5 - n);
        if (!scaling)
            SetUnitCode(n > 2 ? kUnitMilliV : kUnitV);
        break;
    case 2:
        set(INPUT_TC, ThermocoupleRange(n));
        SetUnitCode(temperatureUnit);
        SetZerocon(thermocouple);
        break;
    case 3:
        set(INPUT_RTD, n + 17);
        if (!scaling)
            SetUnitCode(temperatureUnit);
        break;
    case 4: set(INPUT_DI, 25); SetUnitCode(kUnitNone); break;
    case 7:
        set(INPUT_STRAIN, n + 19);
        if (scaling)
            SetUnitCode(kUnitStrain);
        break;
    case 8:
        set(INPUT_PULSE, n + 21);
        if (!scaling)
            SetUnitCode(kUnitV);
        break;
    case 9: set(INPUT_CONTACT, 23); SetUnitCode(kUnitNone); break;
    // An unknown kind also becomes no input, but with unit code 0 instead of kUnitNone.
    default: set(INPUT_NONE, 0); SetUnitCode(0); break;
    }
    // The instrument keeps single precision. Where it holds the inverse
    // gauge form (4 / factor), the factor is taken back from it, so that a
    // gauge read and sent again is the one the user set.
    const double gauge = float(readout->gauge[place - 1]);
    // Tests the range stored by the switch above, so the gauge has to be decoded after it.
    if (IsInverseGauge(GetRange()) && gauge != 0.0) {
        const int32_t hundredths = ToHundredths(4.0 / gauge);
        Rec().SetI32(82, hundredths);
        Rec().SetF64(74, hundredths / 100.0);
    } else {
        SetGaugeRate(gauge);
    }
    // Without a balance in the readout the channel keeps its own.
    if (readout->balanceRead)
        SetBalance(ClampBalance(readout->balance[place - 1]));
    // A 0 from here still leaves the record with the values just read.
    return TEL_GetICCMlt(m_channel, Rec(), *m_driver) ? 1 : 0;
}

int CAmp2200::TW2SetAmpInf(int channel, AMP_INF& inf)
{
    if (!m_driver || !m_host)
        return 0;
    const int32_t unit = m_host->GetScannerNo(channel);
    TW2DRV_INF_CHANNELINPUT entries[kUnitChannels];
    // Starts from the settings the host has for every channel of the unit, so that replacing one
    // entry leaves the others as they were.
    m_host->GetChannelType(unit, entries);
    double gauges[kUnitChannels];
    m_host->GetChannelGauge(unit, gauges);
    const int32_t place = m_host->GetChannelNoInUnit(channel);
    if (place < 1 || place > kUnitChannels)
        return 0;
    // The record sent may be another than the channel's own: its entries
    // are the record's.
    entries[place - 1] = InputOf(inf);
    gauges[place - 1] = GaugeOf(inf);
    // Stops at the first failure: if the input types are refused, neither gauges nor scaling are
    // sent.
    if (!m_driver->SetInputType(unit, entries) || !m_driver->SetGaugeRate(unit, gauges))
        return 0;
    return Cmd_SetAllScaling(channel, inf);
}

// EBA with this channel's flag, the wait its integration needs, then RIB.
int CAmp2200::SendInitialBalance()
{
    const int32_t unit = m_host->GetScannerNo(m_channel);
    const int32_t place = m_host->GetChannelNoInUnit(m_channel);
    int result = 0;
    if (place >= 1 && place <= kUnitChannels) {
        const bool started = m_driver->InitialBalance(unit, place) != 0;
        // Without a device the setting counts as 3, the 3000 ms wait. The wait and the read follow
        // even when the start failed, but the result is 1 only if both commands succeed.
        g_wait(BalanceWaitMs(m_device ? m_device->GetAdTime() : 3));
        int32_t values[kUnitChannels] = {};
        // A failed read keeps the balance the channel has.
        const bool read = m_driver->ReadBalanceResult(unit, values) != 0;
        if (read)
            SetBalance(ClampBalance(values[place - 1]));
        result = started && read ? 1 : 0;
    }
    return result;
}

// With scaling on, a value up to 0.00001 outside the range passes unchanged, which absorbs
// rounding; beyond that, out gets the nearer limit and the result is false. isMax matters only
// with scaling off, where x is ignored.
bool CAmp2200::CheckScaleInput(double x, double& out, bool isMax) const
{
    int32_t maxInt, minInt, dec, outDec = GetOutputDecimalCode();
    double max, min;
    Range_GetMinMax_in(maxInt, minInt, max, min, dec, outDec);
    // Without scaling the input pair follows the range.
    if (!GetConversionOn()) {
        out = isMax ? max : min;
        return true;
    }
    if (x < min - 0.00001) {
        out = min;
        return false;
    }
    if (x > max + 0.00001) {
        out = max;
        return false;
    }
    out = x;
    return true;
}

// Unlike the input check this has no tolerance: any value the clamp changes returns false, with
// the limit in out.
bool CAmp2200::CheckScaleOutput(double x, double& out, bool isMax) const
{
    if (!GetConversionOn()) {
        int32_t maxInt, minInt, dec, outDec = GetOutputDecimalCode();
        double max, min;
        Range_GetMinMax_out(maxInt, minInt, max, min, dec, outDec);
        out = isMax ? max : min;
        return true;
    }
    out = std::clamp(x, -kValueLimit, kValueLimit);
    return out == x;
}

// Either flag being nonzero resets both display limits, to the output pair with scaling on and the
// input pair otherwise.
void CAmp2200::SetIniDispInf(double, int a, int b)
{
    if (!a && !b)
        return;
    const bool scaling = GetConversionOn() != 0;
    Rec().SetDispUpper(scaling ? GetOutputMax() : GetInputMax());
    Rec().SetDispLower(scaling ? GetOutputMin() : GetInputMin());
}

// Shifts thermocouple range 16 by the kelvin offset, so a raw 0 becomes 273.15.
double CAmp2200::CorrectRaw(const AMP_INF& inf, double v) const
{
    // Neither the pulse count's 16-bit wrap nor the gauge factor applies here.
    if (inf.I32(58) == INPUT_TC && inf.I32(70) == 16)
        v += 273.15;
    return v;
}
