// The channel object: its tables, the raw-to-physical conversion, the
// scaled-integer rounding, the mending of inconsistent records and the
// channel commands against the simulated instrument.

#include "DriverTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/UnitList.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "framework/dialogs/SettingWnd.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSignal.h"
#include "testing/sim/SimTcpServer.h"

using Amp = CAmpTW2200General;

namespace {

// The device side of a channel: ten channels a unit, unit tables in arrays.
class FakeHost : public Amp::Host {
public:
    // Numbers the ten inputs from 1 in word[0] and gives each a gauge factor of 2.0, the value
    // that shows as 2.00 in the SGR lines the simulator receives.
    FakeHost()
    {
        for (int i = 0; i < Amp::kUnitChannels; ++i) {
            inputs[i].word[0] = i + 1;
            gauges[i] = 2.0;
        }
    }
    // Channels and units count from 1: channel 10 gives 9 / 10 + 1 = 1, channel 11 gives 2.
    int32_t GetScannerNo(int channel) const override { return (channel - 1) / 10 + 1; }
    // Channel 12 gives 11 % 10 + 1 = 2, so it is the second channel of unit 2.
    int32_t GetChannelNoInUnit(int channel) const override { return (channel - 1) % 10 + 1; }
    int32_t GetScannerType(int32_t) const override { return unitType; }
    bool IsScannerUsable(int32_t) const override { return usable; }
    bool IsGageRateSupport(int32_t) const override { return gaugeSupport; }
    // The unit number is ignored here and in the next two tables: every unit shows the same ten
    // entries.
    void GetChannelType(int32_t, TW2DRV_INF_CHANNELINPUT out[10]) const override
    {
        std::copy(inputs, inputs + 10, out);
    }
    void GetChannelGauge(int32_t, double out[10]) const override { std::copy(gauges, gauges + 10, out); }
    void GetChannelBalance(int32_t, int32_t out[10]) const override { std::copy(balances, balances + 10, out); }
    // Null tells the channel that nothing was read for its unit; TW2GetAmpFromTW2200 then answers
    // 12.
    const Amp::UnitReadout* GetUnitReadout(int32_t) const override { return hasReadout ? &readout : nullptr; }
    // Keeps the channel numbers in order, so a test can tell a record that was handed on from one
    // that was not.
    void OnChannelRead(int channel, const AMP_INF&) override { readChannels.push_back(channel); }
    bool IsCurrentSettingChannel(int channel) const override { return channel == currentSetting; }
    bool IsSettingApplyLocked() const override { return applyLocked; }
    void SetAmpListValueDisplay(bool on) override { listDisplay.push_back(on); }

    // Type 2 has strain inputs and type 1 has none, which decides whether a strain channel sends
    // its balance.
    int32_t unitType = 2;
    bool usable = true;
    bool gaugeSupport = true;
    TW2DRV_INF_CHANNELINPUT inputs[10];
    double gauges[10] = {};
    int32_t balances[10] = {};
    Amp::UnitReadout readout;
    bool hasReadout = false;
    std::vector<int> readChannels;
    // Channels count from 1, so 0 matches none of them until a test names one.
    int currentSetting = 0;
    bool applyLocked = false;
    std::vector<bool> listDisplay;
};

// What the channel did to its settings window, in order. The window's
// own thread is whichever thread calls; posts remember theirs.
struct DlgLog {
    void Add(std::string event)
    {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back(std::move(event));
    }
    // Hands the events over and leaves the list empty, so each check sees only what happened since
    // the last one.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::exchange(events, {});
    }
    // Held by Add, Take and Post, as a worker thread may call them. The tests read posts without
    // it, after joining the worker.
    std::mutex lock;
    std::vector<std::string> events;
    std::vector<std::pair<uint32_t, std::thread::id>> posts;
    platform::MessageTarget* createParent = nullptr;
    platform::MessageTarget* createOwner = nullptr;
    int acceptValues = 1; // what taking the controls answers
    bool editing = false;
};

class FakeDlg : public CAmpTW2200GeneralDlg {
public:
    FakeDlg(platform::MessageTarget* parent, DlgLog& log, int createResult)
        : CAmpTW2200GeneralDlg(parent), m_log(log), m_createResult(createResult)
    {
    }
    ~FakeDlg() override { m_log.Add("destroyed"); }
    // Calls CAmpSetDlg::Create directly, which takes in the channel and the two targets, and then
    // answers m_createResult. With 0 IsWindow stays false as well, as for a window that could not
    // be made.
    int Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
               platform::MessageTarget* owner) override
    {
        CAmpSetDlg::Create(channel, channelNo, parent, id, owner);
        m_log.createParent = m_parent;
        m_log.createOwner = m_messageWnd;
        m_log.Add("create " + std::to_string(channelNo) + " " + std::to_string(id));
        m_window = m_createResult != 0;
        return m_createResult;
    }
    bool IsWindow() const override { return m_window; }
    bool DestroyWindow() override
    {
        m_window = false;
        return true;
    }
    void ShowWindow(bool show) override { m_log.Add(show ? "show" : "hide"); }
    void EnableDialog(int enable) override { m_log.Add("enable " + std::to_string(enable)); }
    void UpdateValueEnable(int on) override { m_log.Add("value " + std::to_string(on)); }
    // Saving answers acceptValues, so a test can play a user whose entries are refused. Loading
    // still runs the base class.
    int UpdateDlgData(int save) override
    {
        m_log.Add("data " + std::to_string(save));
        return save ? m_log.acceptValues : CAmpSetDlg::UpdateDlgData(0);
    }
    bool IsEditing() const override { return m_log.editing; }
    // A stand-in: no window of its own.
    bool HasTemplate() const override { return false; }
    // Runs on the caller's thread, so the id stored shows which thread asked. The answer is false
    // once there is no window.
    bool Post(uint32_t msg, uintptr_t, intptr_t) override
    {
        std::lock_guard<std::mutex> hold(m_log.lock);
        m_log.posts.emplace_back(msg, std::this_thread::get_id());
        return m_window;
    }

private:
    DlgLog& m_log;
    int m_createResult;
    bool m_window = false;
};

// The channel with the fake window in place of the real one.
class DlgAmp : public Amp {
public:
    DlgAmp(int ch, CDriverTW2200* driver, FakeHost* host, DlgLog& log, int createResult = 1)
        : Amp(ch, driver, host), m_log(log), m_createResult(createResult)
    {
    }
    // Counts the windows asked for, including those whose Create then fails.
    int windowsMade = 0;

protected:
    // The channel takes the new object over: the tests see it destroyed together with the channel,
    // or at once when Create answers 0.
    CAmpTW2200GeneralDlg* NewSettingDlg(platform::MessageTarget* parent) override
    {
        ++windowsMade;
        return new FakeDlg(parent, m_log, m_createResult);
    }

private:
    DlgLog& m_log;
    int m_createResult;
};

using Events = std::vector<std::string>;

// A channel of the given type and range with the unit and input decimal
// code given, conversion off.
std::unique_ptr<Amp> MakeChannel(FakeHost& host, int32_t type, int32_t range, int32_t unit, int32_t inDec)
{
    auto amp = std::make_unique<Amp>(1, nullptr, &host);
    // The type goes first, because setting it picks a range, a unit and a conversion state of its
    // own and would overwrite those given here.
    amp->SetInputType(type);
    amp->SetRange(range);
    amp->SetConversionOn(0);
    amp->SetUnitCode(unit);
    // Written straight to record field 110, the code by which Calc places the decimal point.
    amp->GetAmpInfPtr()->SetI32(110, inDec);
    return amp;
}

// Checks the path from raw counts to a physical value for each kind of input. Temperatures are
// counted in Celsius and then converted: 1000 at code 2 is 100.0 C, which is 100 * 1.8 + 32 = 212
// F or 373.15 K. The -27315 cases sit at absolute zero, where Kelvin must come out as 0.0.
TEST(AmpTW2200GeneralTest, CalcPerInputType)
{
    struct Case {
        const char* what;
        int32_t type, range, unit, inDec;
        double gauge;
        int32_t raw;
        double expected;
    };
    // From code 1 up, code n divides by 10 to the power n - 1: code 3 turns 12345 into 123.45,
    // code 4 turns -19999 into -19.999. Code 255 multiplies by ten, so -1234 becomes -12340. The
    // pulse carry case reads a negative count as wrapped at 16 bits: -1 + 65536 = 65535.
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
        // Field 74 holds the gauge factor as a double. Strain is scaled by 2.0 over it: 1000
        // counts with a factor of 4.0 give 1000 * 2 / 4 = 500.
        amp->GetAmpInfPtr()->SetF64(74, c.gauge);
        EXPECT_NEAR(amp->Calc(c.raw), c.expected, 1e-9) << c.what;
    }
}

TEST(AmpTW2200GeneralTest, CalcWithUserScaling)
{
    FakeHost host;
    auto amp = MakeChannel(host, Amp::INPUT_VOLTAGE, 4, 1, 3);
    amp->SetConversionOn(1);
    // Scales an input of 0 to 10 onto an output of 0 to 100.
    amp->SetSclCnv(10.0, 0.0, 100.0, 0.0);
    AMP_INF& r = *amp->GetAmpInfPtr();
    // Fields 118 and 122 hold the input limits as counts: at decimal code 3, 1000 stands for
    // 10.00.
    r.SetI32(118, 1000);
    r.SetI32(122, 0);
    // 500 counts are 5.00, half of the input span, and land at half of the output span, 50.
    EXPECT_NEAR(amp->Calc(500), 50.0, 1e-12);
    EXPECT_NEAR(amp->CalcRealValue(500), 5.0, 1e-12); // no scaling in the real value
    // Equal input limits: no span to scale through, the value as it is.
    r.SetI32(122, 1000);
    EXPECT_NEAR(amp->Calc(500), 5.0, 1e-12);
    // A span of zero gives 0.0 in both directions instead of a division by zero: equal input
    // limits here, equal output limits on the way back below.
    EXPECT_EQ(amp->UserConversion(10, 10, 1, 0, 3), 0.0);
    EXPECT_EQ(amp->UserRevConversion(10, 0, 5, 5, 3), 0.0);
    // The way back: 50 out of 0 to 100 is 5 out of 0 to 10.
    EXPECT_NEAR(amp->UserRevConversion(10, 0, 100, 0, 50), 5.0, 1e-12);
}

// A channel can compute with a record that is not its own. The two records differ in decimal code
// and in unit, so the result shows which part comes from where.
TEST(AmpTW2200GeneralTest, CalcWithAnotherRecordKeepsTheChannelsUnit)
{
    FakeHost host;
    auto amp = MakeChannel(host, Amp::INPUT_TC, 9, 6, 2); // K shown in F
    auto other = MakeChannel(host, Amp::INPUT_TC, 9, 101, 3);
    // The other record's decimal code, this channel's unit.
    EXPECT_NEAR(amp->Data_Scale_Calculate(*other->GetAmpInfPtr(), 10000), 212.0, 1e-9);
    EXPECT_NEAR(other->Calc(10000), 373.15, 1e-9);
}

// FormatDataValue scales by the decimal code and rounds up from a fraction of 0.49, not 0.5. At
// code 3, 1.0048 becomes 100.48 and gives 100, while 1.0049 becomes 100.49 and gives 101. Negative
// values mirror this: -1234.5 gives -1235.
TEST(AmpTW2200GeneralTest, ScaledIntegersRoundAtFortyNineHundredths)
{
    struct Case {
        double x;
        int32_t code;
        int32_t expected;
    };
    // The last rows are the edges. 2e10 stops at 999999; -2e10 at code 6 would not fit 32 bits and
    // stops at -2147483647, one above the smallest int32_t. NaN of either sign gives 0, whatever
    // the code.
    const Case cases[] = {
        {1.2345, 4, 1235},   {1.2344, 4, 1234},     {-1.2345, 4, -1235}, {1.0048, 3, 100},
        {1.0049, 3, 101},    {0.48, 0, 0},          {0.49, 1, 1},        {123.0, -1, 12},
        {124.0, 255, 12},    {125.0, 255, 13},      {1440.0, -2, 14},    {1490.0, -2, 15},    {20000.0, 255, 2000},
        {2e10, 1, 999999},   {-2e10, 6, -2147483647}, {0.0, 2, 0},
        {std::nan(""), 0, 0}, {std::nan(""), 4, 0}, {-std::nan(""), 255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Amp::FormatDataValue(c.x, c.code), c.expected) << c.x << " code " << c.code;

    // The index is the decimal code: 0 and 1 both leave the number as it is, then each further
    // code divides by ten more.
    const double dividers[] = {1, 1, 10, 100, 1000, 1e4, 1e5};
    for (int code = 0; code <= 6; ++code)
        EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, code), 12345 / dividers[code]) << code;
    // -1 and 255 mean the same, a factor of ten: 255 is -1 held in an unsigned byte.
    EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, -1), 123450);
    EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, 255), 123450);
    // Code 7 carries the row on: 12345 / 1000000.
    EXPECT_DOUBLE_EQ(Amp::FormatDoubleValue(12345, 7), 0.012345);
    // The same 0.49 rule at three decimals: 1234.38 goes down to 1.234, 1234.49 goes up to 1.235.
    EXPECT_DOUBLE_EQ(Amp::D3Round(1.23438, 4), 1.234);
    EXPECT_DOUBLE_EQ(Amp::D3Round(1.23449, 4), 1.235);
}

TEST(AmpTW2200GeneralTest, RangeLimitsAndLists)
{
    // The two codes start with values other than the results expected, so a match shows that the
    // call wrote them.
    int32_t maxInt, minInt, dec = 9, outDec = 3;
    double max, min;
    EXPECT_EQ(Amp::Range_GetMinMax(20, 0, 4, maxInt, minInt, max, min, dec, outDec), 255);
    // These limits are counts. At code 255 each count is worth ten, so 20000 stands for 200000.
    EXPECT_EQ(maxInt, 20000);
    EXPECT_EQ(minInt, -20000);
    EXPECT_EQ(outDec, 255);

    // Range 16 in Kelvin: its lower end, -273.15 C, has to come out as 0.
    Amp::Range_GetMinMax(16, 0, 101, maxInt, minInt, max, min, dec, outDec);
    EXPECT_NEAR(max, 300.0, 1e-9);
    EXPECT_NEAR(min, 0.0, 1e-9);
    // Range 9 in Fahrenheit: 1370 C * 1.8 + 32 = 2498, and the integer limit holds it in tenths.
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
    // The vectors are compared in order, so this also fixes the sequence a user sees: voltage runs
    // from range 5 down to 1, the other types run upwards. Types without a choice give an empty
    // list.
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
    // The names follow the order of the range list: 17 first, then 18.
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
    // The same vector is passed again and ends with a single entry, so the call replaces the
    // contents and does not append.
    Amp::GetInputTypeList(list, 7);
    EXPECT_EQ(list, V{Amp::INPUT_NONE});
    // RTD is tied to the unit type: type 1 takes it, type 2 does not.
    EXPECT_TRUE(Amp::IsSupportedType(1, Amp::INPUT_RTD));
    EXPECT_FALSE(Amp::IsSupportedType(2, Amp::INPUT_RTD));
    // None is supported even for a unit type that no table knows.
    EXPECT_TRUE(Amp::IsSupportedType(99, Amp::INPUT_NONE));
    EXPECT_FALSE(Amp::IsSupportedType(-6, Amp::INPUT_VOLTAGE)); // only for listing
}

// A new channel and a reset one do not have to agree in colour. Channel 30 starts at 0xFFFF80 and
// changes with the reset, while for channel 31 the reset gives the starting colour again.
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
    // A reset leaves the type unread, to be filled from the instrument or set by hand.
    EXPECT_EQ(ch31.GetInputType(), Amp::INPUT_UNREAD);
    EXPECT_EQ(ch31.GetAmpInfPtr()->GetComment(), "TW8400");
}

TEST(AmpTW2200GeneralTest, GaugeRateAndGateTimeAreKeptInRoundedHundredths)
{
    struct Case { double value; int32_t hundredths; };
    // 0.29 * 100 is slightly below 29 in binary floating point, so cutting off would store 28;
    // rounding stores 29. 1e12 does not fit the 32-bit field and is held at plus or minus
    // 2147483647.
    const Case cases[] = {
        {-0.05, -5}, {0.05, 5}, {-2.1, -210}, {2.1, 210}, {0.29, 29}, {-0.29, -29},
        {1.999, 200}, {-1.999, -200}, {-0.004, 0}, {1e12, 2147483647}, {-1e12, -2147483647},
    };
    FakeHost host;
    Amp amp(1, nullptr, &host);
    for (const Case& c : cases) {
        amp.SetGaugeRate(c.value);
        EXPECT_EQ(amp.GetAmpInfPtr()->I32(82), c.hundredths) << "gauge " << c.value;
        // The getter returns the value exactly as set: 1.999 stays 1.999 while field 82 holds 200.
        EXPECT_EQ(amp.GetGaugeRate(), c.value);
        // Gate time goes into field 82 too, by the same rounding. The field is shared, so its
        // meaning depends on the input type.
        amp.SetGateTime(c.value);
        EXPECT_EQ(amp.GetAmpInfPtr()->I32(82), c.hundredths) << "gate time " << c.value;
    }
}

// Changing the type must not leave settings of the former type behind. Each change brings a range
// that belongs to the new type, for voltage, thermocouple and strain the first of its range list,
// along with a unit and conversion state that fit.
TEST(AmpTW2200GeneralTest, TypeChangesKeepTheRecordConsistent)
{
    FakeHost host;
    Amp amp(1, nullptr, &host);
    amp.SetGaugeRate(3.5);
    EXPECT_EQ(amp.GetAmpInfPtr()->I32(82), 350);
    // 1 reports a change; the same type set again answers 0 below.
    EXPECT_EQ(amp.SetInputType(Amp::INPUT_STRAIN), 1);
    EXPECT_EQ(amp.GetRange(), 19);
    // The 3.5 set before the change is gone: strain starts from the factor 2.0, in the value and
    // in its hundredths.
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

// Check_CH_Data answers false when it had to mend something, and it mends in the same call. The
// second check in the loop shows this: it passes with no further repair by the test.
TEST(AmpTW2200GeneralTest, ValidationMendsWhatIsInconsistent)
{
    FakeHost host;
    struct Case {
        const char* what;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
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
        // Proves that the record is consistent beforehand, so a false below comes from the spoiled
        // field alone.
        EXPECT_TRUE(amp.Check_CH_Data()) << c.what << " (setup)";
        c.spoil(*amp.GetAmpInfPtr());
        EXPECT_EQ(amp.Check_CH_Data(), c.ok) << c.what;
        // Mended once, the record passes.
        EXPECT_TRUE(amp.Check_CH_Data()) << c.what << " (mended)";
    }

    Amp amp(1, nullptr, &host);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    // 30 is not a voltage range; the mending falls back to 5, the range a new voltage channel
    // gets.
    amp.GetAmpInfPtr()->SetI32(70, 30);
    amp.Check_CH_Data();
    EXPECT_EQ(amp.GetRange(), 5);

    // In hundredths these are factors of 0.19 and 200.01. Both are refused and replaced by 2.00,
    // in the record field and in the value the getter gives.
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
    // The limits are 32768 and -32768, so the upper one is one more than a signed 16-bit number
    // could hold. The answer is 1 when the stored balance changed.
    EXPECT_EQ(amp.SetBalance(40000), 1);
    EXPECT_EQ(amp.GetBalance(), 32768);
    // The value is already stored, so nothing changes and the answer is 0.
    EXPECT_EQ(amp.SetBalance(32768), 0);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
    // literal of its own.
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
    // With conversion off, a thermocouple shows a temperature unit whatever is asked for: 0 and -1
    // both read as the text of code 5, and the code kept is 0.
    amp.SetUnitCode(0);
    EXPECT_EQ(amp.GetAmpUnitStr(), GetUnitCodeName(5));
    amp.SetUnitCode(-1);
    EXPECT_EQ(amp.GetAmpUnitStr(), GetUnitCodeName(5));
    EXPECT_EQ(amp.GetUnitCode(), 0);
    amp.SetConversionOn(1);
    // The text ends at the control character, leaving "kPa". The escape itself ends before the r,
    // which is not a hex digit. A unit given as text is marked by code -1.
    amp.SetUnit("kPa\x01rest");
    EXPECT_EQ(amp.GetUnitCode(), -1);
    EXPECT_EQ(amp.GetAmpUnitStr(), "kPa");
    EXPECT_EQ(amp.GetDecimalPointString(3), "#.###");
    // There is no pattern for five decimals, so the text is empty.
    EXPECT_EQ(amp.GetDecimalPointString(5), "");
    // A number of decimals outside the known ones is taken as 0.
    amp.SetDecimalPoint(9);
    EXPECT_EQ(amp.GetDecimalPoint(), 0);
    amp.SetDecimalPoint(3);
    EXPECT_EQ(amp.GetSclDispFmt(), "%.3f");
    // Three decimals are output code 4, because code 1 already stands for none.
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
    // Levels are stored in the channel's unit: 100 C becomes 212 while the unit is Fahrenheit. The
    // way back is compared with a tolerance of 1e-4.
    amp.SetStartTriggerLevelAtCelsius(100.0);
    EXPECT_FLOAT_EQ(float(amp.GetStartTriggerLevel()), 212.0f);
    EXPECT_NEAR(amp.GetStartTriggerLevelAtCelsius(), 100.0, 1e-4);
    amp.SetUnitCode(101);
    // -273.15 C is exactly 0 K; a remainder of the subtraction would fail the check.
    amp.SetAlarmLevelAtCelsius(2, -273.15);
    EXPECT_EQ(amp.GetAlarmLevel(2), 0.0);
    // A level this close to zero is read back as exactly 0.
    amp.SetEndTriggerLevel(0.00005);
    EXPECT_EQ(amp.GetEndTriggerLevel(), 0.0);
    amp.SetAlarmLevel(5, 1.0); // no fifth alarm: nothing written
    EXPECT_EQ(amp.GetAlarmLevel(5), 0.0);

    struct Case {
        int32_t type, range, unit, conversion;
        double min, max;
    };
    // The limits are counts, not units: range 9 runs from -200.0 to 1370.0 C in tenths, hence
    // -2000 and 13700. With conversion on, the range no longer counts and the limits are those of
    // a scaled value, plus and minus 999999.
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
        // Type before range and unit, as each type change resets both.
        ch.SetInputType(c.type);
        ch.SetRange(c.range);
        ch.SetUnitCode(c.unit);
        ch.SetConversionOn(c.conversion);
        EXPECT_NEAR(ch.GetSettingValueTriggerMin(), c.min, 1e-9) << c.range;
        EXPECT_NEAR(ch.GetSettingValueTriggerMax(), c.max, 1e-9) << c.range;
        // Both start far outside, so the correction, made in place, must bring them exactly to the
        // ends.
        float high = 1e9f, low = -1e9f;
        ch.CorrectSettingValueTrigger(high);
        ch.CorrectSettingValueTrigger(low);
        EXPECT_FLOAT_EQ(high, float(c.max));
        EXPECT_FLOAT_EQ(low, float(c.min));
    }
    Amp none(1, nullptr, &host);
    none.SetInputType(Amp::INPUT_NONE);
    // A None channel has nothing to trigger on, so any slope falls back to 0.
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
    // False means that the text had to be changed; the corrected text is handed back in place and
    // passes the next call.
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(text, "kPa");
    EXPECT_TRUE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    text = "abcdefgh";
    // Eight characters are cut to the six the field takes.
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(text, "abcdef");
    // A character the instrument cannot show is left out whole, never cut
    // in half into text that is no longer UTF-8.
    text = "\xCE\xA9" "m" "\xC2\xB0" "C";
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(text, "mC");
    // Nine bytes come in. The three-byte character is dropped before the length is limited, so all
    // six letters remain.
    text = "\xE2\x84\x83" "abcdef";
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(text, "abcdef");

    amp.SetInputType(Amp::INPUT_TC);
    amp.SetConversionOn(0);
    text = "x";
    // With conversion off a user text has no place: the code goes to 0 and the text becomes the
    // thermocouple's own unit.
    EXPECT_FALSE(Amp::CheckScaleUnit(*amp.GetAmpInfPtr(), code, text));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, GetUnitCodeName(5));

    double x = 5000.0; // a 100V channel scaled from at most 100
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    amp.SetConversionOn(1);
    double out = 0;
    // On refusal out holds the nearest value allowed, so 5000 gives 100.
    EXPECT_FALSE(amp.CheckScaleInput(x, out));
    EXPECT_EQ(out, 100.0);
    EXPECT_FALSE(amp.CheckScaleOutput(2e6, out));
    EXPECT_EQ(out, Amp::kValueLimit);
}

TEST(AmpTW2200GeneralTest, UnitListFollowsTheInputType)
{
    // Records what a drop list would be filled with, and how often it was emptied.
    struct Combo : Amp::UnitCombo {
        void ResetContent() override
        {
            ++resets;
            items.clear();
        }
        void AddItem(const std::string& text, int32_t code) override { items.emplace_back(text, code); }
        int resets = 0;
        std::vector<std::pair<std::string, int32_t>> items;
    };
    FakeHost host;
    auto amp = MakeChannel(host, Amp::INPUT_VOLTAGE, 5, 1, 3);
    Combo combo;
    // An entry from an earlier filling has to be gone afterwards.
    combo.items.emplace_back("left over", 99);
    amp->MakeUnitList(combo);
    EXPECT_EQ(combo.resets, 1);
    // The order is part of the check. 65537 is 0x10001, the millivolt code used by the 20mV case
    // above.
    const std::vector<int32_t> full = {0,   65537, 1,       5,      101, 4,   102, 0x2000D, 103, 104, 0x10069, 105,
                                       0x1006A, 0x8006A, 107, 13, 7,   0x20007, 9,   10,  109, 110, 112,    6};
    // An assertion that stops the test, so the loop cannot index past a list that is too short.
    ASSERT_EQ(combo.items.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(combo.items[i].second, full[i]) << i;
        EXPECT_EQ(combo.items[i].first, GetUnitCodeName(full[i])) << i;
    }
    EXPECT_EQ(combo.items[1].first, "mV");
    EXPECT_EQ(combo.items[7].first, "kg");

    // Every other type, None included, offers the temperature units.
    for (int32_t type : {Amp::INPUT_TC, Amp::INPUT_RTD, Amp::INPUT_STRAIN, Amp::INPUT_NONE}) {
        amp->SetInputType(type);
        amp->MakeUnitList(combo);
        std::vector<int32_t> codes;
        for (const auto& item : combo.items)
            codes.push_back(item.second);
        EXPECT_EQ(codes, (std::vector<int32_t>{0, 5, 101, 6})) << type;
    }
    EXPECT_EQ(combo.items[0].first, "Standard");
}

// The window is made on the first show and used again later. The event list fixes the order: it is
// created, filled, enabled or disabled, and shown, and the live values are switched on last.
TEST(AmpTW2200GeneralTest, SettingsWindowIsMadeOnceAndShown)
{
    FakeHost host;
    DlgLog log;
    platform::QueueTarget parent, owner;
    DlgAmp amp(7, nullptr, &host, log);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    // There is no window yet, so the state is remembered: it turns up as "enable 0" in the first
    // show.
    amp.EnableSettingDlg(0);
    EXPECT_EQ(amp.GetAmpDlg(), nullptr);

    ASSERT_EQ(amp.ShowAmpSetting(&parent, 1400, &owner), 1);
    EXPECT_EQ(log.Take(), (Events{"create 7 1400", "data 0", "enable 0", "show", "value 1"}));
    EXPECT_EQ(log.createParent, &parent);
    EXPECT_EQ(log.createOwner, &owner);
    EXPECT_EQ(amp.IsSettingShow(), 1);
    ASSERT_NE(amp.GetAmpDlg(), nullptr);
    EXPECT_EQ(amp.GetAmpDlg(), amp.GetSettingDlg());

    // Shown again: the same window, refreshed.
    amp.EnableSettingDlg(1);
    ASSERT_EQ(amp.ShowAmpSetting(&parent, 1400, &owner), 1);
    EXPECT_EQ(log.Take(), (Events{"data 0", "enable 1", "show", "value 1"}));
    // The missing "create" above and this count both show that the window was used again.
    EXPECT_EQ(amp.windowsMade, 1);
}

TEST(AmpTW2200GeneralTest, LiveValuesOnlyWhereTheChannelHasThem)
{
    // What the window's value display is told last: nothing for a type
    // without values, off where no instrument delivers any.
    struct Case {
        int32_t type;
        int openMode;
        bool withHost;
        const char* expected;
    };
    const Case cases[] = {
        {Amp::INPUT_VOLTAGE, 0, true, "value 1"}, {Amp::INPUT_STRAIN, 1, true, "value 1"},
        {Amp::INPUT_DI, 1, true, ""},             {Amp::INPUT_CONTACT, 1, true, ""},
        {Amp::INPUT_NONE, 1, true, ""},           {Amp::INPUT_VOLTAGE, 2, true, "value 0"},
        {Amp::INPUT_VOLTAGE, 3, true, "value 0"}, {Amp::INPUT_VOLTAGE, 1, false, "value 0"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        DlgLog log;
        // Without a host the channel has no device to deliver values, and the display is switched
        // off.
        DlgAmp amp(3, nullptr, c.withHost ? &host : nullptr, log);
        amp.SetInputType(c.type);
        // Modes 0 and 1 have live values when there is a host; with 2 and 3 they are off even
        // then.
        amp.SetOpenMode(c.openMode);
        ASSERT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 1);
        std::string last;
        for (const std::string& event : log.Take())
            if (event.rfind("value ", 0) == 0)
                last = event;
        EXPECT_EQ(last, c.expected) << c.type << " mode " << c.openMode << " host " << c.withHost;
    }
}

TEST(AmpTW2200GeneralTest, WindowThatCannotBeMadeIsNotKept)
{
    FakeHost host;
    DlgLog log;
    // The last argument makes Create answer 0.
    DlgAmp amp(2, nullptr, &host, log, 0);
    EXPECT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 0);
    // The object is deleted within the same call, so no half-made window stays behind.
    EXPECT_EQ(log.Take(), (Events{"create 2 1", "destroyed"}));
    EXPECT_EQ(amp.GetAmpDlg(), nullptr);
    EXPECT_EQ(amp.IsSettingShow(), 0);
    // Nothing to hide, apply or stop.
    EXPECT_EQ(amp.ApplySetting(), 1);
    EXPECT_EQ(amp.HideAmpSetting(1), 1);
    amp.DispValue_ON_OFF(1);
    amp.RedrawDlgData();
    amp.RenewDlgBkup();
    EXPECT_TRUE(log.Take().empty());

    // The next show tries again.
    EXPECT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 0);
    // The failed object was not kept, so the second show asks for a new one.
    EXPECT_EQ(amp.windowsMade, 2);
}

TEST(AmpTW2200GeneralTest, HideAppliesFirstWhenAsked)
{
    FakeHost host;
    DlgLog log;
    DlgAmp amp(4, nullptr, &host, log);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    int changes = 0;
    // The lambda captures nothing, so the counter travels through the user pointer. Code 6 is the
    // report that the settings were changed.
    amp.SetCallBackFunc(
        [](int, uint32_t code, int32_t, void* user) {
            if (code == 6)
                ++*static_cast<int*>(user);
            return 1;
        },
        &changes);
    ASSERT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 1);
    // Drops the events of the show, so the lists below hold the hiding alone.
    log.Take();

    // Refused values keep the window up.
    log.acceptValues = 0;
    // The 1 asks for the values to be applied before hiding. The refusal comes back as 0, and
    // neither "hide" nor "value 0" follows.
    EXPECT_EQ(amp.HideAmpSetting(1), 0);
    EXPECT_EQ(log.Take(), Events{"data 1"});
    EXPECT_EQ(amp.IsSettingShow(), 1);

    // A device that takes no settings now refuses before the window is asked.
    host.applyLocked = true;
    // The empty log shows that the controls were not read at all.
    EXPECT_EQ(amp.ApplySetting(), 0);
    EXPECT_TRUE(log.Take().empty());
    host.applyLocked = false;

    // Accepted values that changed the record are reported to the device.
    log.acceptValues = 1;
    // Changes the channel behind the window, so its record differs from the copy the window was
    // filled from. That difference is what gets reported.
    amp.SetRange(4);
    EXPECT_EQ(amp.HideAmpSetting(1), 1);
    // Values are taken first, then the window is hidden, and the live values stop last.
    EXPECT_EQ(log.Take(), (Events{"data 1", "hide", "value 0"}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(amp.IsSettingShow(), 0);

    // Hidden: nothing is applied, hiding again stops nothing.
    EXPECT_EQ(amp.ApplySetting(), 1);
    EXPECT_EQ(amp.HideAmpSetting(1), 1);
    EXPECT_TRUE(log.Take().empty());
}

TEST(AmpTW2200GeneralTest, BackupFollowsTheChannelUnlessEditing)
{
    FakeHost host;
    DlgLog log;
    DlgAmp amp(5, nullptr, &host, log);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    int changes = 0;
    amp.SetCallBackFunc(
        [](int, uint32_t code, int32_t, void* user) {
            if (code == 6)
                ++*static_cast<int*>(user);
            return 1;
        },
        &changes);
    ASSERT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 1);

    // The worker changed the channel and renewed the copy: nothing to report.
    amp.SetInputType(Amp::INPUT_NONE);
    amp.RenewDlgBkup();
    EXPECT_TRUE(amp.GetAmpDlg()->GetBackup() == *amp.GetAmpInfPtr());
    EXPECT_EQ(amp.ApplySetting(), 1);
    EXPECT_EQ(changes, 0);

    // While the user edits, the copy stays what the window was filled from.
    log.editing = true;
    // A copy by value, since the window's own may be replaced by the next renewal.
    const AMP_INF before = amp.GetAmpDlg()->GetBackup();
    // The window's copy still says None, so the channel now differs from it, and the apply below
    // reports one change.
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    amp.RenewDlgBkup();
    EXPECT_TRUE(amp.GetAmpDlg()->GetBackup() == before);
    EXPECT_EQ(amp.ApplySetting(), 1);
    EXPECT_EQ(changes, 1);
}

// A value that arrives on a worker thread must not touch the window there. It is stored and a
// message is posted, for the window's own thread to draw.
TEST(AmpTW2200GeneralTest, ValuesFromTheWorkerArePosted)
{
    FakeHost host;
    DlgLog log;
    DlgAmp amp(6, nullptr, &host, log);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    ASSERT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 1);
    log.Take();

    std::thread::id worker;
    std::thread t([&] {
        worker = std::this_thread::get_id();
        // One value comes as a number and one as text with a leading blank and sign; both take the
        // same path.
        amp.DispValue(12.5);
        amp.DispValue(" +3.25");
    });
    // The worker has ended from here on, so its id and the posts can be read without the lock.
    t.join();
    EXPECT_TRUE(log.Take().empty()); // nothing drawn, nothing switched
    ASSERT_EQ(log.posts.size(), 2u);
    for (const auto& [msg, thread] : log.posts) {
        EXPECT_EQ(msg, CAmpTW2200GeneralDlg::kMsgShowValue);
        EXPECT_EQ(thread, worker);
    }
    // There is one slot and not a queue: the second value has replaced 12.5 by the time the window
    // looks.
    EXPECT_DOUBLE_EQ(amp.GetAmpDlg()->GetPendingValue(), 3.25);

    // Reload requests go only to a living window.
    log.posts.clear();
    // A reload is posted as well, not carried out in the call.
    amp.RedrawDlgData();
    ASSERT_EQ(log.posts.size(), 1u);
    EXPECT_EQ(log.posts[0].first, kMsgReloadSetting);
}

TEST(AmpTW2200GeneralTest, LiveValuesSwitchOnlyForAShownWindow)
{
    FakeHost host;
    DlgLog log;
    DlgAmp amp(8, nullptr, &host, log);
    amp.SetInputType(Amp::INPUT_TC);
    // Leaves nothing behind; the show below still makes its window as usual.
    amp.DispValue_ON_OFF(1); // no window yet
    ASSERT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 1);
    log.Take();
    amp.DispValue_ON_OFF(0);
    amp.DispValue_ON_OFF(1);
    EXPECT_EQ(log.Take(), (Events{"value 0", "value 1"}));
    ASSERT_EQ(amp.HideAmpSetting(0), 1);
    log.Take();
    // Switching on is ignored while the window is hidden, but switching off still goes through, so
    // one event is left of the two calls.
    amp.DispValue_ON_OFF(1);
    amp.DispValue_ON_OFF(0);
    EXPECT_EQ(log.Take(), Events{"value 0"});
}

TEST(AmpTW2200GeneralTest, DestructionStopsTheValuesOfTheCurrentWindowOnly)
{
    for (bool current : {true, false}) {
        // Host and log stand outside the inner block because the channel still uses both while it
        // is destroyed.
        FakeHost host;
        DlgLog log;
        {
            DlgAmp amp(9, nullptr, &host, log);
            amp.SetInputType(Amp::INPUT_VOLTAGE);
            ASSERT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 1);
            // The channel is number 9, so 10 makes another channel the one being set.
            host.currentSetting = current ? 9 : 10;
            log.Take();
        }
        // The values must stop before the window object goes. When another channel is current they
        // are left running, as they belong to that one.
        EXPECT_EQ(log.Take(), current ? (Events{"value 0", "destroyed"}) : Events{"destroyed"}) << current;
    }
}

TEST(AmpTW2200GeneralTest, ChannelWithoutInstrumentRefusesCommands)
{
    // Channels of an analysed recording have no driver and no device tables.
    Amp amp(1, nullptr, nullptr);
    amp.SetInputType(Amp::INPUT_STRAIN);
    AMP_INF& r = *amp.GetAmpInfPtr();
    TW2DRV_INF_CHANNELINPUT input;
    EXPECT_EQ(amp.TW2SetAmpInf(), 0);
    // The same 12 as for a unit whose read gave nothing, while the commands around it refuse with
    // 0.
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

// Joins a real driver to a simulated instrument over a local TCP connection, so the tests can
// check the very lines a channel sends.
class AmpOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sim.SetUnit(1, 2, "TW-V10", "1.00");
        m_lan = std::make_unique<kxsim::SimTcpServer>(m_sim);
        std::string error;
        // A failure here skips the test body but still runs TearDown, which is why the driver is
        // checked for null there.
        ASSERT_TRUE(m_lan->Start(&error)) << error;
        // The server's port is known only after Start, so the driver is built after it.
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

    // Members go in reverse order of declaration: the driver before the server it talks to, and
    // the server before the instrument it serves.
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
    // Stops here when the count is off, since the checks below index the lines.
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    // Unit 1, channel 3. The reference junction goes ahead of the input setting.
    EXPECT_EQ(lines[0], "SCR 1, 3, 1, 1");
    // One line carries the whole unit, two numbers for each of ten channels. Channel 3 is the
    // third pair, 2 and 0; the others go out as the host's table has them.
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
    // Channel 12 is channel 2 of unit 2, so the lines below start with 2 and fill the second pair.
    Amp amp(12, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_VOLTAGE);
    amp.SetRange(3);
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    const Lines lines = TakeLines();
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    // Range 3 goes out as 1 and 2 in that pair. No SCR line comes first, as voltage has no
    // reference junction.
    EXPECT_EQ(lines[0], "SCA 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    EXPECT_EQ(lines[1].substr(0, 6), "SGR 2,");
    EXPECT_EQ(lines[2].substr(0, 12), "SUS 2, 2, 1,");
    EXPECT_EQ(lines[3], "IUS 2, 2");
}

TEST_F(AmpOnSim, StrainChannelSendsItsBalanceOnAStrainUnit)
{
    // Index 4 is channel 5. Its balance has to survive when channel 2 sends the line for the whole
    // unit.
    m_host.balances[4] = 77;
    Amp amp(2, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_STRAIN);
    amp.SetBalance(-1234);
    amp.SetGaugeRate(2.1);
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    const Lines lines = TakeLines();
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].substr(0, 3), "SCA");
    // Only the second factor is the channel's own 2.1; the other nine are the host's 2.0.
    EXPECT_EQ(lines[1], "SGR 1, 2.00, 2.10, 2.00, 2.00, 2.00, 2.00, 2.00, 2.00, 2.00, 2.00");
    // The second place holds the new balance and the fifth the 77 of the neighbour.
    EXPECT_EQ(lines[3], "SIB 1, 0, -1234, 0, 0, 77, 0, 0, 0, 0, 0");
    EXPECT_EQ(lines[4], "IUS 1, 2");

    // A unit without strain inputs gets no balance and no gauge values.
    m_host.unitType = 1;
    m_host.gaugeSupport = false;
    amp.SetBalance(5);
    ASSERT_EQ(amp.TW2SetAmpInf(), 1);
    // The new balance of 5 is not sent. The input setting is missing too, as it has not changed
    // since the first time.
    EXPECT_EQ(Sent(), (Lines{"SUS", "IUS"}));
}

TEST_F(AmpOnSim, InitialBalanceStoresTheValueRead)
{
    // The constant level is what the simulated balance finds on channel 3 and what the channel
    // must store.
    m_sim.SetSignal(3, kxsim::SimSignal::Constant(-4321));
    Amp amp(3, m_driver.get(), &m_host);
    amp.SetInputType(Amp::INPUT_STRAIN);
    ASSERT_EQ(amp.DoInitialBalance(), 1);
    const Lines lines = TakeLines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    // Two steps: the balance is carried out for one channel, then the values of the whole unit are
    // read back, and the channel picks its own.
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
    // Makes the instrument answer the SCA command with an error.
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SCA"});
    EXPECT_EQ(amp.TW2SetAmpInf(), 0);
    // The sequence stops at the refused line: no gauge, scaling or unit line follows it.
    EXPECT_EQ(Sent(), (Lines{"SCA"}));
}

TEST_F(AmpOnSim, ReadsTheChannelBackFromTheInstrument)
{
    // Channel 4 of unit 1 set up on the instrument as thermocouple J in K.
    TW2DRV_INF_CHANNELINPUT in[10];
    for (int i = 0; i < 10; ++i)
        in[i].word[0] = i + 1;
    // Index 3 is channel 4, the third channel after the first.
    in[3].word[1] = 2;
    in[3].word[2] = 2;
    ASSERT_EQ(m_driver->SetInputType(1, in), 1);
    ASSERT_EQ(m_driver->SetChannelRange(4, 1, 1), 1);

    // Reads the whole unit once into the readout. The channel then takes its part from there
    // through the host, so the flag is set after this has worked.
    ASSERT_TRUE(Amp::TW2GetAmpInfCommon(*m_driver, 1, m_host.readout));
    m_host.hasReadout = true;
    Amp amp(4, m_driver.get(), &m_host);
    // Here 0 is success, unlike the commands, which answer 1.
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
    // Still the one entry from channel 4, so channel 5 was not reported.
    EXPECT_EQ(m_host.readChannels, std::vector<int>{4});

    // A channel whose read fails reports it.
    m_host.usable = true;
    m_host.hasReadout = false;
    Amp unread(6, m_driver.get(), &m_host);
    EXPECT_EQ(unread.TW2GetAmpFromTW2200(), 12);
}

} // namespace

// While a balance runs, live values are paused in two places, the channel's window and the
// device's list. Both must come back however the balance ends.
TEST_F(AmpOnSim, InitialBalancePausesTheLiveValues)
{
    m_sim.SetSignal(5, kxsim::SimSignal::Constant(321));
    DlgLog log;
    DlgAmp amp(5, m_driver.get(), &m_host, log);
    amp.SetInputType(Amp::INPUT_STRAIN);
    ASSERT_EQ(amp.ShowAmpSetting(nullptr, 1, nullptr), 1);
    log.Take();
    // Drops what was sent so far, so the check below sees the balance alone.
    Sent();

    ASSERT_EQ(amp.DoInitialBalance(), 1);
    EXPECT_EQ(amp.GetBalance(), 321);
    EXPECT_EQ(log.Take(), (Events{"value 0", "value 1"}));
    EXPECT_EQ(m_host.listDisplay, (std::vector<bool>{false, true}));
    EXPECT_EQ(Sent(), (Lines{"EBA", "RIB"}));

    // A refused balance still gives the values back.
    m_host.listDisplay.clear();
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "EBA"});
    // The failure is reported as 0, but the pause is still ended in both places.
    EXPECT_EQ(amp.DoInitialBalance(), 0);
    EXPECT_EQ(log.Take(), (Events{"value 0", "value 1"}));
    EXPECT_EQ(m_host.listDisplay, (std::vector<bool>{false, true}));

    // A hidden window's values are not switched on behind it.
    ASSERT_EQ(amp.HideAmpSetting(0), 1);
    log.Take();
    m_host.listDisplay.clear();
    ASSERT_EQ(amp.DoInitialBalance(), 1);
    EXPECT_TRUE(log.Take().empty());
    // The list does not depend on the window, so it is paused and resumed here too.
    EXPECT_EQ(m_host.listDisplay, (std::vector<bool>{false, true}));
}
