// The channel object: its tables, the raw-to-physical conversion, the
// scaled-integer rounding, the mending of inconsistent records and the
// channel commands against the simulated instrument.

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/UnitList.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSignal.h"
#include "testing/sim/SimTcpServer.h"

using Amp = CAmpTW2200General;

namespace {

// The device side of a channel: ten channels a unit, unit tables in arrays.
class FakeHost : public Amp::Host {
public:
    FakeHost()
    {
        for (int i = 0; i < Amp::kUnitChannels; ++i) {
            inputs[i].word[0] = i + 1;
            gauges[i] = 2.0;
        }
    }
    int32_t GetScannerNo(int channel) const override { return (channel - 1) / 10 + 1; }
    int32_t GetChannelNoInUnit(int channel) const override { return (channel - 1) % 10 + 1; }
    int32_t GetScannerType(int32_t) const override { return unitType; }
    bool IsScannerUsable(int32_t) const override { return usable; }
    bool IsGageRateSupport(int32_t) const override { return gaugeSupport; }
    void GetChannelType(int32_t, TW2DRV_INF_CHANNELINPUT out[10]) const override
    {
        std::copy(inputs, inputs + 10, out);
    }
    void GetChannelGauge(int32_t, double out[10]) const override { std::copy(gauges, gauges + 10, out); }
    void GetChannelBalance(int32_t, int32_t out[10]) const override { std::copy(balances, balances + 10, out); }
    const Amp::UnitReadout* GetUnitReadout(int32_t) const override { return hasReadout ? &readout : nullptr; }
    void OnChannelRead(int channel, const AMP_INF&) override { readChannels.push_back(channel); }

    int32_t unitType = 2;
    bool usable = true;
    bool gaugeSupport = true;
    TW2DRV_INF_CHANNELINPUT inputs[10];
    double gauges[10] = {};
    int32_t balances[10] = {};
    Amp::UnitReadout readout;
    bool hasReadout = false;
    std::vector<int> readChannels;
};

// A channel of the given type and range with the unit and input decimal
// code given, conversion off.
std::unique_ptr<Amp> MakeChannel(FakeHost& host, int32_t type, int32_t range, int32_t unit, int32_t inDec)
{
    auto amp = std::make_unique<Amp>(1, nullptr, &host);
    amp->SetInputType(type);
    amp->SetRange(range);
    amp->SetConversionOn(0);
    amp->SetUnitCode(unit);
    amp->GetAmpInfPtr()->SetI32(110, inDec);
    return amp;
}

TEST(AmpTW2200GeneralTest, CalcPerInputType)
{
    struct Case {
        const char* what;
        int32_t type, range, unit, inDec;
        double gauge;
        int32_t raw;
        double expected;
    };
    const Case cases[] = {
        {"100V", Amp::INPUT_VOLTAGE, 5, 1, 3, 2.0, 12345, 123.45},
        {"20mV", Amp::INPUT_VOLTAGE, 1, 0x10001, 4, 2.0, -19999, -19.999},
        {"K in C", Amp::INPUT_TC, 9, 5, 2, 2.0, 1000, 100.0},
        {"K in F", Amp::INPUT_TC, 9, 6, 2, 2.0, 1000, 212.0},
        {"K in K", Amp::INPUT_TC, 9, 101, 2, 2.0, 1000, 373.15},
        {"KpAu7Fe in K", Amp::INPUT_TC, 16, 101, 3, 2.0, -27315, 0.0},
        {"KpAu7Fe in C", Amp::INPUT_TC, 16, 5, 3, 2.0, -27315, -273.15},
        {"KpAu7Fe in F", Amp::INPUT_TC, 16, 6, 3, 2.0, -27315, -459.67},
        {"Pt100", Amp::INPUT_RTD, 17, 5, 2, 2.0, -500, -50.0},
        {"JPt100 in K", Amp::INPUT_RTD, 18, 101, 2, 2.0, 0, 273.15},
        {"strain gauge 2", Amp::INPUT_STRAIN, 19, 4, 0, 2.0, 1000, 1000.0},
        {"strain gauge 4", Amp::INPUT_STRAIN, 19, 4, 0, 4.0, 1000, 500.0},
        {"strain 200000ue", Amp::INPUT_STRAIN, 20, 4, 255, 2.0, -1234, -12340.0},
        {"pulse carry", Amp::INPUT_PULSE, 21, 112, 0, 2.0, -1, 65535.0},
        {"pulse", Amp::INPUT_PULSE, 22, 112, 0, 2.0, 300, 300.0},
        {"contact", Amp::INPUT_CONTACT, 23, 111, 0, 2.0, 1, 1.0},
    };
    FakeHost host;
    for (const Case& c : cases) {
        auto amp = MakeChannel(host, c.type, c.range, c.unit, c.inDec);
        amp->GetAmpInfPtr()->SetF64(74, c.gauge);
        EXPECT_NEAR(amp->Calc(c.raw), c.expected, 1e-9) << c.what;
    }
}

TEST(AmpTW2200GeneralTest, CalcWithUserScaling)
{
    FakeHost host;
    auto amp = MakeChannel(host, Amp::INPUT_VOLTAGE, 4, 1, 3);
    amp->SetConversionOn(1);
    amp->SetSclCnv(10.0, 0.0, 100.0, 0.0);
    AMP_INF& r = *amp->GetAmpInfPtr();
    r.SetI32(118, 1000);
    r.SetI32(122, 0);
    EXPECT_NEAR(amp->Calc(500), 50.0, 1e-12);
    EXPECT_NEAR(amp->CalcRealValue(500), 5.0, 1e-12); // no scaling in the real value
    // Equal input limits: no span to scale through, the value as it is.
    r.SetI32(122, 1000);
    EXPECT_NEAR(amp->Calc(500), 5.0, 1e-12);
    EXPECT_EQ(amp->UserConversion(10, 10, 1, 0, 3), 0.0);
    EXPECT_EQ(amp->UserRevConversion(10, 0, 5, 5, 3), 0.0);
    EXPECT_NEAR(amp->UserRevConversion(10, 0, 100, 0, 50), 5.0, 1e-12);
}

TEST(AmpTW2200GeneralTest, CalcWithAnotherRecordKeepsTheChannelsUnit)
{
    FakeHost host;
    auto amp = MakeChannel(host, Amp::INPUT_TC, 9, 6, 2); // K shown in F
    auto other = MakeChannel(host, Amp::INPUT_TC, 9, 101, 3);
    // The other record's decimal code, this channel's unit.
    EXPECT_NEAR(amp->Data_Scale_Calculate(*other->GetAmpInfPtr(), 10000), 212.0, 1e-9);
    EXPECT_NEAR(other->Calc(10000), 373.15, 1e-9);
}

TEST(AmpTW2200GeneralTest, ScaledIntegersRoundAtFortyNineHundredths)
{
    struct Case {
        double x;
        int32_t code;
        int32_t expected;
    };
    const Case cases[] = {
        {1.2345, 4, 1235},   {1.2344, 4, 1234},     {-1.2345, 4, -1235}, {1.0048, 3, 100},
        {1.0049, 3, 101},    {0.48, 0, 0},          {0.49, 1, 1},        {123.0, -1, 12},
        {124.0, 255, 12},    {125.0, 255, 13},      {1440.0, -2, 14},    {1490.0, -2, 15},    {20000.0, 255, 2000},
        {2e10, 1, 999999},   {-2e10, 6, -2147483647}, {0.0, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Amp::FormatDataValue(c.x, c.code), c.expected) << c.x << " code " << c.code;

    const double dividers[] = {1, 1, 10, 100, 1000, 1e4, 1e5};
    for (int code = 0; code <= 6; ++code)
        EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, code), 12345 / dividers[code]) << code;
    EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, -1), 123450);
    EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, 255), 123450);
    EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, 7), 0.012345);
    EXPECT_DOUBLE_EQ(Amp::D3Round(1.23438, 4), 1.234);
    EXPECT_DOUBLE_EQ(Amp::D3Round(1.23449, 4), 1.235);
}

TEST(AmpTW2200GeneralTest, RangeLimitsAndLists)
{
    int32_t maxInt, minInt, dec = 9, outDec = 3;
    double max, min;
    EXPECT_EQ(Amp::Range_GetMinMax(20, 0, 4, maxInt, minInt, max, min, dec, outDec), 255);
    EXPECT_EQ(maxInt, 20000);
    EXPECT_EQ(minInt, -20000);
    EXPECT_EQ(outDec, 255);

    Amp::Range_GetMinMax(16, 0, 101, maxInt, minInt, max, min, dec, outDec);
    EXPECT_NEAR(max, 300.0, 1e-9);
    EXPECT_NEAR(min, 0.0, 1e-9);
    Amp::Range_GetMinMax(9, 0, 6, maxInt, minInt, max, min, dec, outDec);
    EXPECT_NEAR(max, 2498.0, 1e-9);
    EXPECT_EQ(maxInt, 24980);

    // Below 1 reads as 2V; unlisted codes give 0 .. 0 and keep the caller's code.
    Amp::Range_GetMinMax(0, 1, 0, maxInt, minInt, max, min, dec, outDec = 9);
    EXPECT_EQ(max, 2.0);
    EXPECT_EQ(dec, 5);
    EXPECT_EQ(outDec, 0);
    dec = 4;
    Amp::Range_GetMinMax(24, 0, 0, maxInt, minInt, max, min, dec, outDec);
    EXPECT_EQ(max, 0.0);
    EXPECT_EQ(dec, 4);

    using V = std::vector<int32_t>;
    const std::pair<int32_t, V> lists[] = {
        {Amp::INPUT_VOLTAGE, {5, 4, 3, 2, 1}},
        {Amp::INPUT_TC, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {Amp::INPUT_RTD, {17, 18}},
        {Amp::INPUT_STRAIN, {19, 20}},
        {Amp::INPUT_PULSE, {21, 22}},
        {Amp::INPUT_DI, {}},
        {Amp::INPUT_CONTACT, {}},
        {Amp::INPUT_NONE, {}},
    };
    for (const auto& [type, expected] : lists) {
        V got;
        Amp::GetRangeList(type, got);
        EXPECT_EQ(got, expected) << type;
    }
    FakeHost host;
    Amp amp(1, nullptr, &host);
    amp.SetInputType(Amp::INPUT_RTD);
    std::vector<std::string> names;
    EXPECT_EQ(amp.GetRangeStrList(names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"Pt100ohm", "JPt100ohm"}));
    EXPECT_EQ(Amp::GetInputTypeName(Amp::INPUT_STRAIN), "Strain");
    EXPECT_EQ(Amp::GetInputTypeName(5), "");
}

TEST(AmpTW2200GeneralTest, InputTypesPerUnitType)
{
    using V = std::vector<int32_t>;
    V list;
    Amp::GetInputTypeList(list, 4);
    EXPECT_EQ(list, (V{Amp::INPUT_NONE, Amp::INPUT_DI, Amp::INPUT_PULSE}));
    Amp::GetInputTypeList(list, 7);
    EXPECT_EQ(list, V{Amp::INPUT_NONE});
    EXPECT_TRUE(Amp::IsSupportedType(1, Amp::INPUT_RTD));
    EXPECT_FALSE(Amp::IsSupportedType(2, Amp::INPUT_RTD));
    EXPECT_TRUE(Amp::IsSupportedType(99, Amp::INPUT_NONE));
    EXPECT_FALSE(Amp::IsSupportedType(-6, Amp::INPUT_VOLTAGE)); // only for listing
}

TEST(AmpTW2200GeneralTest, ColoursOfNewAndResetChannels)
{
    FakeHost host;
    Amp ch30(30, nullptr, &host);
    EXPECT_EQ(ch30.GetAmpInfPtr()->GetColor(), 0xFFFF80u);
    Amp::TW2SetAmpClear(30, *ch30.GetAmpInfPtr());
    EXPECT_EQ(ch30.GetAmpInfPtr()->GetColor(), 0x3764FFu);
    Amp ch31(31, nullptr, &host);
    EXPECT_EQ(ch31.GetAmpInfPtr()->GetColor(), 0xFFFF80u);
    Amp::TW2SetAmpClear(31, *ch31.GetAmpInfPtr());
    EXPECT_EQ(ch31.GetAmpInfPtr()->GetColor(), 0xFFFF80u);
    EXPECT_EQ(ch31.GetInputType(), Amp::INPUT_UNREAD);
    EXPECT_EQ(ch31.GetAmpInfPtr()->GetComment(), "TW8400");
}

TEST(AmpTW2200GeneralTest, TypeChangesKeepTheRecordConsistent)
{
    FakeHost host;
    Amp amp(1, nullptr, &host);
    amp.SetGaugeRate(3.5);
    EXPECT_EQ(amp.GetAmpInfPtr()->I32(82), 350);
    EXPECT_EQ(amp.SetInputType(Amp::INPUT_STRAIN), 1);
    EXPECT_EQ(amp.GetRange(), 19);
    EXPECT_EQ(amp.GetGaugeRate(), 2.0);
    EXPECT_EQ(amp.GetAmpInfPtr()->I32(82), 200);
    EXPECT_EQ(amp.SetInputType(Amp::INPUT_STRAIN), 0);

    amp.SetInputType(Amp::INPUT_TC);
    EXPECT_EQ(amp.GetRange(), 6);
    EXPECT_EQ(amp.GetUnitCode(), 5);
    amp.SetInputType(Amp::INPUT_DI);
    EXPECT_EQ(amp.GetRange(), 25);
    EXPECT_EQ(amp.GetConversionOn(), 0);
    amp.SetInputType(Amp::INPUT_NONE);
    EXPECT_EQ(amp.GetRange(), 0);
    EXPECT_EQ(amp.GetUnitCode(), 111);

    amp.SetInputType(Amp::INPUT_VOLTAGE);
    EXPECT_EQ(amp.GetRange(), 5);
    amp.ReconfigureInputType(4); // a pulse unit has no voltage input
    EXPECT_EQ(amp.GetInputType(), Amp::INPUT_NONE);
    EXPECT_EQ(amp.GetRange(), 0);
}

TEST(AmpTW2200GeneralTest, ValidationMendsWhatIsInconsistent)
{
    FakeHost host;
    struct Case {
        const char* what;
        void (*spoil)(AMP_INF&);
        bool ok;
    };
    const Case cases[] = {
        {"consistent", [](AMP_INF&) {}, true},
        {"unread type", [](AMP_INF& r) { r.SetI32(58, 100); }, false},
        {"range of another type", [](AMP_INF& r) { r.SetI32(70, 30); }, false},
        {"conversion flag", [](AMP_INF& r) { r.SetI32(770, 7); }, false},
        {"burn-out flag", [](AMP_INF& r) { r.SetI32(94, 3); }, false},
        {"scaling outside the range", [](AMP_INF& r) { r.SetI32(118, 99999999); }, false},
    };
    for (const Case& c : cases) {
        Amp amp(1, nullptr, &host);
        amp.SetInputType(Amp::INPUT_VOLTAGE);
        EXPECT_TRUE(amp.Check_CH_Data()) << c.what << " (setup)";
        c.spoil(*amp.GetAmpInfPtr());
        EXPECT_EQ(amp.Check_CH_Data(), c.ok) << c.what;
        // Mended once, the record passes.
        EXPECT_TRUE(amp.Check_CH_Data()) << c.what << " (mended)";
    }

    Amp amp(1, nullptr, &host);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    amp.GetAmpInfPtr()->SetI32(70, 30);
    amp.Check_CH_Data();
    EXPECT_EQ(amp.GetRange(), 5);

    for (int32_t bad : {19, 20001}) {
        Amp strain(1, nullptr, &host);
        strain.SetInputType(Amp::INPUT_STRAIN);
        strain.GetAmpInfPtr()->SetI32(82, bad);
        EXPECT_FALSE(strain.Check_CH_Data()) << bad;
        EXPECT_EQ(strain.GetAmpInfPtr()->I32(82), 200);
        EXPECT_EQ(strain.GetGaugeRate(), 2.0);
    }
}

TEST(AmpTW2200GeneralTest, BalanceIsClampedToItsField)
{
    FakeHost host;
    Amp amp(1, nullptr, &host);
    EXPECT_EQ(amp.SetBalance(40000), 1);
    EXPECT_EQ(amp.GetBalance(), 32768);
    EXPECT_EQ(amp.SetBalance(32768), 0);
    EXPECT_EQ(amp.SetBalance(-2147483647 - 1), 1);
    EXPECT_EQ(amp.GetBalance(), -32768);
    EXPECT_EQ(amp.SetBalance(-12), 1);
    EXPECT_EQ(amp.GetBalance(), -12);
}

TEST(AmpTW2200GeneralTest, UnitTextsAndFormats)
{
    FakeHost host;
    Amp amp(1, nullptr, &host);
    amp.SetInputType(Amp::INPUT_TC);
    amp.SetConversionOn(0);
    amp.SetUnitCode(0);
    EXPECT_EQ(amp.GetAmpUnitStr(), GetUnitCodeName(5));
    amp.SetUnitCode(-1);
    EXPECT_EQ(amp.GetAmpUnitStr(), GetUnitCodeName(5));
    EXPECT_EQ(amp.GetUnitCode(), 0);
    amp.SetConversionOn(1);
    amp.SetUnit("kPa\x01rest");
    EXPECT_EQ(amp.GetUnitCode(), -1);
    EXPECT_EQ(amp.GetAmpUnitStr(), "kPa");
    EXPECT_EQ(amp.GetDecimalPointString(3), "#.###");
    EXPECT_EQ(amp.GetDecimalPointString(5), "");
    amp.SetDecimalPoint(9);
    EXPECT_EQ(amp.GetDecimalPoint(), 0);
    amp.SetDecimalPoint(3);
    EXPECT_EQ(amp.GetSclDispFmt(), "%.3f");
    EXPECT_EQ(amp.GetOutputDecimalCode(), 4);
}

TEST(AmpTW2200GeneralTest, LevelsInCelsiusAndTriggerLimits)
{
    FakeHost host;
    Amp amp(1, nullptr, &host);
    amp.SetInputType(Amp::INPUT_TC);
    amp.SetRange(9);
    amp.SetConversionOn(0);
    amp.SetUnitCode(6);
    amp.SetStartTriggerLevelAtCelsius(100.0);
    EXPECT_FLOAT_EQ(float(amp.GetStartTriggerLevel()), 212.0f);
    EXPECT_NEAR(amp.GetStartTriggerLevelAtCelsius(), 100.0, 1e-4);
    amp.SetUnitCode(101);
    amp.SetAlarmLevelAtCelsius(2, -273.15);
    EXPECT_EQ(amp.GetAlarmLevel(2), 0.0);
    amp.SetEndTriggerLevel(0.00005);
    EXPECT_EQ(amp.GetEndTriggerLevel(), 0.0);
    amp.SetAlarmLevel(5, 1.0); // no fifth alarm: nothing written
    EXPECT_EQ(amp.GetAlarmLevel(5), 0.0);

    struct Case {
        int32_t type, range, unit, conversion;
        double min, max;
    };
    const Case cases[] = {
        {Amp::INPUT_VOLTAGE, 4, 1, 0, -2000.0, 2000.0},
        {Amp::INPUT_TC, 9, 5, 0, -2000.0, 13700.0},
        {Amp::INPUT_TC, 8, 5, 0, 400.0, 18200.0}, // a positive minimum is not scaled
        {Amp::INPUT_STRAIN, 20, 4, 0, -20000.0, 20000.0},
        {Amp::INPUT_PULSE, 21, 112, 0, 0.0, 65280.0},
        {Amp::INPUT_VOLTAGE, 4, 1, 1, -999999.0, 999999.0},
    };
    for (const Case& c : cases) {
        Amp ch(1, nullptr, &host);
        ch.SetInputType(c.type);
        ch.SetRange(c.range);
        ch.SetUnitCode(c.unit);
        ch.SetConversionOn(c.conversion);
        EXPECT_NEAR(ch.GetSettingValueTriggerMin(), c.min, 1e-9) << c.range;
        EXPECT_NEAR(ch.GetSettingValueTriggerMax(), c.max, 1e-9) << c.range;
        float high = 1e9f, low = -1e9f;
        ch.CorrectSettingValueTrigger(high);
        ch.CorrectSettingValueTrigger(low);
        EXPECT_FLOAT_EQ(high, float(c.max));
        EXPECT_FLOAT_EQ(low, float(c.min));
    }
    Amp none(1, nullptr, &host);
    none.SetInputType(Amp::INPUT_NONE);
    int32_t slope = 2;
    none.CorrectSettingSlopeTrigger(slope);
    EXPECT_EQ(slope, 0);
}

TEST(AmpTW2200GeneralTest, UserUnitTextIsChecked)
{
    FakeHost host;
    Amp amp(1, nullptr, &host);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    int32_t code = -1;
    std::string text = "  kPa ";
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(text, "kPa");
    EXPECT_TRUE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    text = "abcdefgh";
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(text, "abcdef");

    amp.SetInputType(Amp::INPUT_TC);
    amp.SetConversionOn(0);
    text = "x";
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, GetUnitCodeName(5));

    double x = 5000.0; // a 100V channel scaled from at most 100
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    amp.SetConversionOn(1);
    double out = 0;
    EXPECT_FALSE(amp.CheckScaleInput(x, out));
    EXPECT_EQ(out, 100.0);
    EXPECT_FALSE(amp.CheckScaleOutput(2e6, out));
    EXPECT_EQ(out, Amp::kValueLimit);
}

TEST(AmpTW2200GeneralTest, ChannelWithoutInstrumentRefusesCommands)
{
    // Channels of an analysed recording have no driver and no device tables.
    Amp amp(1, nullptr, nullptr);
    amp.SetInputType(Amp::INPUT_STRAIN);
    AMP_INF& r = *amp.GetAmpInfPtr();
    TW2DRV_INF_CHANNELINPUT input;
    EXPECT_EQ(amp.TW2SetAmpInf(), 0);
    EXPECT_EQ(amp.TW2GetAmpFromTW2200(), 12);
    EXPECT_EQ(amp.TW2GetAmpInf(), 0);
    EXPECT_EQ(amp.Cmd_SetInputType(1, input), 0);
    EXPECT_EQ(amp.Cmd_SetGaugeFactor(1, 2.0), 0);
    EXPECT_EQ(amp.Cmd_SetAllScaling(1, r), 0);
    EXPECT_EQ(amp.CmdSetBalance(1, r), 0);
    EXPECT_EQ(amp.DoInitialBalance(), 0);
    EXPECT_EQ(amp.SetCountClear(1, 1), 0);
    amp.SetAmpInf(r); // no unit to ask about: the record is taken as it is
    EXPECT_EQ(amp.GetInputType(), Amp::INPUT_STRAIN);
}

// ---- Channel commands on the simulated instrument ----

using Lines = std::vector<std::string>;

template <typename Pred>
bool WaitFor(Pred pred, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

class AmpOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sim.SetUnit(1, 2, "TW-V10", "1.00");
        m_lan = std::make_unique<kxsim::SimTcpServer>(m_sim);
        std::string error;
        ASSERT_TRUE(m_lan->Start(&error)) << error;
        m_driver = std::make_unique<CDriverTW2200LAN>(CInstrumentModel::kSeriesTW8400, "127.0.0.1", m_lan->Port());
        ASSERT_TRUE(m_driver->Open()) << m_driver->GetTransportError();
    }
    void TearDown() override
    {
        if (m_driver)
            m_driver->Close();
    }
    // Mnemonics the instrument received since the last call.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        for (const std::string& line : m_sim.Received())
            out.push_back(line.substr(0, 3));
        m_sim.ClearReceived();
        return out;
    }
    std::vector<std::string> TakeLines()
    {
        std::vector<std::string> out = m_sim.Received();
        m_sim.ClearReceived();
        return out;
    }

    tw8400test::TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    std::unique_ptr<kxsim::SimTcpServer> m_lan;
    std::unique_ptr<CDriverTW2200> m_driver;
    FakeHost m_host;
};

TEST_F(AmpOnSim, ThermocoupleSendsReferenceJunctionFirst)
{
    Amp amp(3, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_TC);
    amp.SetRange(9); // K
    amp.SetConversionOn(0);
    amp.SetUnitCode(101);
    amp.SetZerocon(1);
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    const Lines lines = TakeLines();
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "SCR 1, 3, 1, 1");
    EXPECT_EQ(lines[1], "SCA 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(lines[2].substr(0, 4), "SGR ");
    EXPECT_EQ(lines[3].substr(0, 13), "SUS 1, 3, 0, ");
    EXPECT_EQ(lines[4], "IUS 1, 3");
    // The instrument holds what was sent.
    EXPECT_EQ(m_sim.Setting("SCR", {1, 3}), (std::vector<std::string>{"1", "1"}));

    // Sent again unchanged: the input setting and the gauge values stay unsent.
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    EXPECT_EQ(Sent(), (Lines{"SCR", "SUS", "IUS"}));
}

TEST_F(AmpOnSim, VoltageSendsNoReferenceJunction)
{
    Amp amp(12, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    amp.SetRange(3);
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    const Lines lines = TakeLines();
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "SCA 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(lines[1].substr(0, 6), "SGR 2,");
    EXPECT_EQ(lines[2].substr(0, 12), "SUS 2, 2, 1,");
    EXPECT_EQ(lines[3], "IUS 2, 2");
}

TEST_F(AmpOnSim, StrainChannelSendsItsBalanceOnAStrainUnit)
{
    m_host.balances[4] = 77;
    Amp amp(2, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_STRAIN);
    amp.SetBalance(-1234);
    amp.SetGaugeRate(2.1);
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    const Lines lines = TakeLines();
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].substr(0, 3), "SCA");
    EXPECT_EQ(lines[1], "SGR 1, 2.00, 2.10, 2.00, 2.00, 2.00, 2.00, 2.00, 2.00, 2.00, 2.00");
    EXPECT_EQ(lines[3], "SIB 1, 0, -1234, 0, 0, 77, 0, 0, 0, 0, 0");
    EXPECT_EQ(lines[4], "IUS 1, 2");

    // A unit without strain inputs gets no balance and no gauge values.
    m_host.unitType = 1;
    m_host.gaugeSupport = false;
    amp.SetBalance(5);
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    EXPECT_EQ(Sent(), (Lines{"SUS", "IUS"}));
}

TEST_F(AmpOnSim, InitialBalanceStoresTheValueRead)
{
    m_sim.SetSignal(3, kxsim::SimSignal::Constant(-4321));
    Amp amp(3, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_STRAIN);
    ASSERT_EQ(amp.DoInitialBalance(), 1);
    const Lines lines = TakeLines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "EBA 1, 3");
    EXPECT_EQ(lines[1], "RIB 1");
    EXPECT_EQ(amp.GetBalance(), -4321);
    EXPECT_EQ(amp.SetCountClear(3, 1), 1);
    EXPECT_EQ(Sent(), Lines{"EPC"});
}

TEST_F(AmpOnSim, RefusedInputSettingFailsTheChannel)
{
    Amp amp(1, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SCA"});
    EXPECT_EQ(amp.TW2SetAmpInf(), 0);
    EXPECT_EQ(Sent(), (Lines{"SCA"}));
}

TEST_F(AmpOnSim, ReadsTheChannelBackFromTheInstrument)
{
    // Channel 4 of unit 1 set up on the instrument as thermocouple J in K.
    TW2DRV_INF_CHANNELINPUT in[10];
    for (int i = 0; i < 10; ++i)
        in[i].word[0] = i + 1;
    in[3].word[1] = 2;
    in[3].word[2] = 2;
    ASSERT_EQ(m_driver->SetInputType(1, in), 1);
    ASSERT_EQ(m_driver->SetChannelRange(4, 1, 1), 1);

    ASSERT_TRUE(Amp::TW2GetAmpInfCommon(*m_driver, 1, m_host.readout));
    m_host.hasReadout = true;
    Amp amp(4, m_driver.get(), &m_host);
    EXPECT_EQ(amp.TW2GetAmpFromTW2200(), 0);
    EXPECT_EQ(amp.GetInputType(), Amp::INPUT_TC);
    EXPECT_EQ(amp.GetRange(), 11);
    EXPECT_EQ(amp.GetZerocon(), 1);
    EXPECT_EQ(amp.GetUnitCode(), 101);
    EXPECT_EQ(m_host.readChannels, std::vector<int>{4});

    // A unit that cannot be used gives a None channel without asking; the
    // reset scaling does not fit a None channel, so the record is mended
    // and not handed on.
    m_host.usable = false;
    m_sim.ClearReceived();
    Amp unused(5, m_driver.get(), &m_host);
    EXPECT_EQ(unused.TW2GetAmpFromTW2200(), -1);
    EXPECT_EQ(unused.GetInputType(), Amp::INPUT_NONE);
    EXPECT_EQ(unused.GetRange(), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(m_host.readChannels, std::vector<int>{4});

    // A channel whose read fails reports it.
    m_host.usable = true;
    m_host.hasReadout = false;
    Amp unread(6, m_driver.get(), &m_host);
    EXPECT_EQ(unread.TW2GetAmpFromTW2200(), 12);
}

} // namespace
