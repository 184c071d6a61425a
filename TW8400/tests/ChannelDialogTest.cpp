// The instrument's channel window on a device connected to the simulated
// instrument: what each input type shows, what Apply sends (read back from
// what the instrument received) and when it sends nothing, the undo copy,
// the gauge factor's bounds, the live value's unit conversions, and the
// refusals of the typed numbers and units.

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/AmpTW2200DispDataDlg.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/AmpInf.h"
#include "framework/dialogs/ConfirmDlg.h"
#include "framework/dialogs/PhysConvInOutDlg.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

using namespace tw8400test;
using Dlg = CAmpTW2200GeneralDlg;
using Page = CAmpTW2200DispDataDlg;
using T = CAmpTW2200General;

namespace {

// Unit 1 takes every input type; unit 2 is a voltage unit. Every channel
// measures on the 2 V range.
class ChannelDialog : public SimDeviceTest {
protected:
    ChannelDialog() : SimDeviceTest({{1, -6, "TW-U10"}, {2, 1, "TW-V10"}}) {}
    void SetUp() override
    {
        m_sim.SetSetting("SCA", {1}, TwoVoltInputs());
        m_sim.SetSetting("SCA", {2}, TwoVoltInputs());
        SimDeviceTest::SetUp();
        m_ui = dialogtest::Script();
    }
    // The channel's own window, shown as the project tree shows it.
    Dlg& Window(int ch)
    {
        EXPECT_EQ(Dev().ShowSetting(ch, nullptr), 1);
        dialogtest::Settle();
        auto* dlg = Dev().GetAmp(ch)->GetAmpDlg();
        EXPECT_NE(dlg, nullptr);
        return *dlg;
    }
    void SelectType(Dlg& dlg, int32_t type)
    {
        for (int i = 0; i < dlg.GetCount(Dlg::IDC_TYPE); ++i)
            if (int32_t(intptr_t(dlg.GetItemData(Dlg::IDC_TYPE, i))) == type)
                dlg.SetCurSel(Dlg::IDC_TYPE, i);
        dlg.Fire(Dlg::IDC_TYPE, platform::Notify::SelChange);
    }
    void SelectRange(Dlg& dlg, int32_t range)
    {
        for (int i = 0; i < dlg.GetCount(Dlg::IDC_RANGE); ++i)
            if (int32_t(intptr_t(dlg.GetItemData(Dlg::IDC_RANGE, i))) == range)
                dlg.SetCurSel(Dlg::IDC_RANGE, i);
        dlg.Fire(Dlg::IDC_RANGE, platform::Notify::SelChange);
    }
    // Scaling on with the two points typed into the page.
    void TypeScaling(Dlg& dlg, const char* inMin, const char* inMax, const char* outMin, const char* outMax)
    {
        Page& page = *dlg.GetPage();
        if (!page.GetCheck(Page::IDC_USE_CONVERSION))
            page.Fire(Page::IDC_USE_CONVERSION, platform::Notify::Clicked); // the click checks it
        page.SetCurSel(Page::IDC_CONVERSION_TYPE, 0);
        CPhysConvInOutDlg& points = *page.GetInOutPage();
        points.SetText(CPhysConvInOutDlg::IDC_IN_MIN, inMin);
        points.SetText(CPhysConvInOutDlg::IDC_IN_MAX, inMax);
        points.SetText(CPhysConvInOutDlg::IDC_OUT_MIN, outMin);
        points.SetText(CPhysConvInOutDlg::IDC_OUT_MAX, outMax);
    }
    void Apply(Dlg& dlg) { dlg.Fire(Dlg::IDC_APPLY, platform::Notify::Clicked); }

    std::unique_ptr<platform::ScriptedUi> m_ui;
};

// What each input type shows: the name, range, decimal point, colour and
// page for the measuring types, the RJC box for TC, the gauge and balance
// for Strain, only the name for DI and Contact, nothing for None.
TEST_F(ChannelDialog, EachInputTypeShowsItsControls)
{
    Dlg& dlg = Window(1);
    const std::vector<int> measure = {Dlg::IDC_NAME, Dlg::IDC_RANGE, Dlg::IDC_DECIMAL, Dlg::IDC_COLOR};
    const std::vector<int> all = {Dlg::IDC_NAME,  Dlg::IDC_RANGE, Dlg::IDC_DECIMAL, Dlg::IDC_COLOR,
                                  Dlg::IDC_RJC,   Dlg::IDC_GAUGE, Dlg::IDC_BALANCE, Dlg::IDC_INITIAL_BALANCE};
    const struct {
        int32_t type;
        const char* shot;
        std::vector<int> shown;
        bool page;
        const char* rangeLabel;
    } rows[] = {
        {T::INPUT_VOLTAGE, "chdlg_voltage", measure, true, "Range"},
        {T::INPUT_TC, "chdlg_tc", {Dlg::IDC_NAME, Dlg::IDC_RANGE, Dlg::IDC_DECIMAL, Dlg::IDC_COLOR, Dlg::IDC_RJC}, true,
         "Range"},
        {T::INPUT_RTD, "chdlg_rtd", measure, true, "Range"},
        {T::INPUT_STRAIN, "chdlg_strain",
         {Dlg::IDC_NAME, Dlg::IDC_RANGE, Dlg::IDC_DECIMAL, Dlg::IDC_COLOR, Dlg::IDC_GAUGE, Dlg::IDC_BALANCE,
          Dlg::IDC_INITIAL_BALANCE},
         true, "Range"},
        {T::INPUT_PULSE, "chdlg_pulse", measure, true, "Mode"},
        {T::INPUT_DI, "chdlg_di", {Dlg::IDC_NAME}, false, "Range"},
        {T::INPUT_CONTACT, "chdlg_contact", {Dlg::IDC_NAME}, false, "Range"},
        {T::INPUT_NONE, "chdlg_none", {}, false, "Range"},
    };
    for (const auto& r : rows) {
        SelectType(dlg, r.type);
        dialogtest::Settle();
        dialogtest::Shot(dlg.Widget(), r.shot);
        for (int id : all) {
            const bool expected = std::find(r.shown.begin(), r.shown.end(), id) != r.shown.end();
            EXPECT_EQ(dlg.IsVisible(id), expected) << "type " << r.type << ", control " << id;
        }
        for (int id : {Dlg::IDC_TYPE, Dlg::IDC_APPLY, Dlg::IDC_UNDO, Dlg::IDC_OK, Dlg::IDC_CANCEL})
            EXPECT_TRUE(dlg.IsVisible(id)) << id;
        for (int id : {int(Dlg::IDC_COUNT_PERIOD), int(Dlg::IDC_CLEAR_COUNTERS), Dlg::IDC_CHILD_PLACE})
            EXPECT_FALSE(dlg.IsVisible(id)) << id;
        EXPECT_EQ(dlg.GetPage()->IsVisible(Page::IDC_USE_CONVERSION), r.page) << r.type;
        EXPECT_EQ(dlg.GetPage()->IsVisible(Page::IDC_INPUT_VALUE), r.page) << r.type;
        EXPECT_EQ(dlg.GetText(Dlg::IDC_RANGE_LABEL), r.rangeLabel) << r.type;
        // The page's unit: a thermocouple's always, the others' with scaling.
        EXPECT_EQ(dlg.GetPage()->IsEnabled(Page::IDC_UNIT), r.type == T::INPUT_TC) << r.type;
    }
}

// A type the place does not offer shows the first one offered.
TEST_F(ChannelDialog, ATypeNotOfferedShowsTheFirstOffered)
{
    T* amp = Dev().GetAmp(11); // a voltage unit: no strain
    amp->SetInputType(T::INPUT_STRAIN);
    Dlg& dlg = Window(11);
    EXPECT_EQ(dlg.GetCurSel(Dlg::IDC_TYPE), 0);
    EXPECT_EQ(dlg.GetItemText(Dlg::IDC_TYPE, 0), "None");
}

// Apply sends exactly the channel's commands, once; with nothing changed it
// sends nothing and keeps its undo copy.
TEST_F(ChannelDialog, ApplySendsTheChannelAndNothingWhenUnchanged)
{
    Dlg& dlg = Window(12);
    const AMP_INF before = dlg.GetBackup();
    m_sim.ClearReceived();
    Apply(dlg);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});
    EXPECT_TRUE(dlg.GetBackup() == before);

    SelectRange(dlg, 3); // 2V
    TypeScaling(dlg, "-2", "2", "0", "100");
    Apply(dlg);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    const std::vector<std::string> sent = SentSettings(m_sim);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].substr(0, 6), "SCA 2,");
    EXPECT_NE(sent[0].find(", 1, 2, "), std::string::npos) << "channel 12: voltage, the 2V code: " << sent[0];
    EXPECT_TRUE(std::count_if(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("SUS 2, 2", 0) == 0; }) == 1)
        << "the scaling of channel 12 once";
    const T* amp = Dev().GetAmp(12);
    EXPECT_EQ(amp->GetRange(), 3);
    EXPECT_EQ(amp->GetConversionOn(), 1);
    EXPECT_DOUBLE_EQ(amp->GetOutputMax(), 100.0);
    EXPECT_FALSE(dlg.GetBackup() == before) << "the undo copy follows an applied change";

    m_sim.ClearReceived();
    Apply(dlg);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{}) << "an unchanged Apply sends nothing";
}

// A window not closed by OK gives its channel the scaling it had back.
TEST_F(ChannelDialog, ScalingGoesBackWhenTheWindowGoesWithoutOk)
{
    T* amp = Dev().GetAmp(13);
    ASSERT_EQ(amp->GetConversionOn(), 0);
    Dlg& dlg = Window(13);
    SelectRange(dlg, 4);
    amp->SetConversionOn(1);
    dlg.DestroyWindow();
    EXPECT_EQ(amp->GetConversionOn(), 0);
    EXPECT_EQ(amp->GetRange(), 4) << "the range stays as the selection set it";
}

// The gauge factor takes 1.0 to 4.0 with two decimals.
TEST_F(ChannelDialog, TheGaugeFactorKeepsItsBounds)
{
    Dlg& dlg = Window(3);
    SelectType(dlg, T::INPUT_STRAIN);
    const struct {
        double typed;
        const char* shown;
    } cases[] = {{2, "2.00"}, {0.5, "1.00"}, {5, "4.00"}, {1.23, "1.23"}, {4.5, "4.00"}};
    for (const auto& c : cases) {
        dlg.GaugeField().SetValue(c.typed);
        EXPECT_EQ(dlg.GetText(Dlg::IDC_GAUGE), c.shown) << c.typed;
    }
    dlg.GaugeField().SetValue(2.5);
    ASSERT_EQ(dlg.UpdateDlgData(1), 1);
    EXPECT_EQ(Dev().GetAmp(3)->GetAmpInfPtr()->I32(82), 250);
}

// The live value shown in the page's unit: C to F, K to C, and the
// scaling's output.
TEST_F(ChannelDialog, LiveValuesInTheChosenUnit)
{
    Dlg& dlg = Window(4);
    SelectType(dlg, T::INPUT_TC);
    Page& page = *dlg.GetPage();
    const struct {
        int32_t range;
        int32_t unit;
        double raw;
        double shown;
    } cases[] = {
        {9, 6, 100.0, 212.0},      // K thermocouple (C) shown in F
        {16, 5, 373.15, 100.0},    // KpAu7Fe (K) shown in C
        {9, 101, 0.0, 273.15},     // C shown in K
        {16, 6, 373.15, 212.0},    // K shown in F
        {9, 0, 42.0, 42.0},        // the range's own unit
    };
    for (const auto& c : cases) {
        SelectRange(dlg, c.range);
        Dev().GetAmp(4)->SetUnitCode(c.unit);
        page.SetData(Dev().GetAmp(4)->GetAmpInfPtr());
        EXPECT_NEAR(page.ConvertedValue(c.raw), c.shown, 1e-9) << c.range << "/" << c.unit;
    }
    // Through the window as the worker hands it: the output and the raw value.
    Dev().GetAmp(4)->SetUnitCode(6);
    SelectRange(dlg, 9);
    Dev().GetAmp(4)->SetUnitCode(6);
    page.SetData(Dev().GetAmp(4)->GetAmpInfPtr());
    // The window's own live values are off first, so that none of the
    // instrument's takes the place of the value handed here (after any send
    // in flight, which switches them on again when it ends).
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    dialogtest::Settle();
    dlg.UpdateValueEnable(0);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    dialogtest::Settle();
    dlg.DispValue(100.0);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return page.GetLastRaw() == 100.0; }));
    EXPECT_EQ(page.GetText(Page::IDC_OUTPUT_VALUE), "212.0000");
    EXPECT_EQ(page.GetText(Page::IDC_INPUT_VALUE), "100.0000");
    // With scaling on, the two points convert.
    TypeScaling(dlg, "0", "10", "0", "1000");
    page.UpdateDlgData(1);
    EXPECT_NEAR(page.ConvertedValue(2.5), 250.0, 1e-9);
}

// With scaling on, a live value is drawn as the output: the indicator, the
// held values and the output field in the output's unit on the display
// range's scale; only the input field shows the input, in its own unit.
TEST_F(ChannelDialog, AScaledLiveValueIsDrawnAsTheOutput)
{
    Dlg& dlg = Window(4);
    EXPECT_EQ(dlg.Title(), "Channel setting - CH4") << "the caption names its channel";
    SelectType(dlg, T::INPUT_VOLTAGE);
    SelectRange(dlg, 3); // +-2 V
    TypeScaling(dlg, "-2", "2", "-1000", "1000");
    Page& page = *dlg.GetPage();
    page.SetCurSel(Page::IDC_UNIT, -1);
    page.SetText(Page::IDC_UNIT, "kPa");
    ASSERT_EQ(dlg.Apply(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    dialogtest::Settle();
    dlg.UpdateValueEnable(0);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    dialogtest::Settle();
    page.OnHoldClear();
    dlg.DispValue(1.0199);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return page.GetLastRaw() == 1.0199; }));
    dialogtest::Settle();
    EXPECT_EQ(page.GetText(Page::IDC_INPUT_VALUE), "1.0199");
    EXPECT_EQ(page.GetText(Page::IDC_OUTPUT_VALUE), "509.9500");
    EXPECT_EQ(page.GetText(Page::IDC_HELD_MAX), "509.9500");
    EXPECT_EQ(page.GetText(Page::IDC_HELD_MIN), "509.9500");
    EXPECT_EQ(page.GetText(Page::IDC_INPUT_UNIT), "[V]");
    for (int id : {Page::IDC_OUTPUT_UNIT, Page::IDC_HELD_MAX_UNIT, Page::IDC_HELD_MIN_UNIT})
        EXPECT_EQ(page.GetText(id), "[kPa]") << id;
    const CConfirmDlg* indicator = page.GetIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_NEAR(indicator->GetValue(), 509.95, 1e-9);
    EXPECT_NEAR(indicator->GetHeldMax(), 509.95, 1e-9);
    EXPECT_EQ(indicator->GetUnit(), "kPa");
    EXPECT_DOUBLE_EQ(indicator->GetRangeMax(), 1000.0);
    EXPECT_DOUBLE_EQ(indicator->GetRangeMin(), -1000.0);
    dialogtest::Shot(dlg.Widget(), "channel_scaled_live_value");
}

// Two points with one input make no conversion: refused with a message,
// nothing sent, the channel as it was, whether typed so or corrected into
// one (both inputs beyond the range's end).
TEST_F(ChannelDialog, AScalingWithOneInputIsRefused)
{
    const struct {
        const char* inMin;
        const char* inMax;
        const char* message;
    } cases[] = {
        {"1", "1", "Input-MIN and Input-MAX of the scaling are the same"},
        {"-1.5", "-1.50", "Input-MIN and Input-MAX of the scaling are the same"},
        {"5", "7", "Parameter is incorrect, or out of range."},
    };
    Dlg& dlg = Window(6);
    SelectType(dlg, T::INPUT_VOLTAGE);
    SelectRange(dlg, 3); // +-2 V
    T* amp = Dev().GetAmp(6);
    for (const auto& c : cases) {
        const AMP_INF before = *amp->GetAmpInfPtr();
        TypeScaling(dlg, c.inMin, c.inMax, "-1000", "1000");
        m_sim.ClearReceived();
        m_ui->ExpectMessage(c.message, platform::IDOK);
        EXPECT_EQ(dlg.Apply(), 0) << c.inMin << " " << c.inMax;
        ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
        EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{}) << c.inMin << " " << c.inMax;
        EXPECT_EQ(amp->GetConversionOn(), before.GetUserScaleOn());
        EXPECT_DOUBLE_EQ(amp->GetInputMin(), before.GetX2());
        EXPECT_DOUBLE_EQ(amp->GetInputMax(), before.GetX1());
        EXPECT_EQ(m_ui->Remaining(), 0u);
    }
    // Two inputs that differ are taken.
    TypeScaling(dlg, "-1", "1", "-1000", "1000");
    EXPECT_EQ(dlg.Apply(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    EXPECT_DOUBLE_EQ(amp->GetInputMax(), 1.0);
}

// DI and Contact keep no range, decimal point or unit from the window and
// run no check of them.
TEST_F(ChannelDialog, SwitchTypesStoreOnlyTheirName)
{
    for (int32_t type : {T::INPUT_DI, T::INPUT_CONTACT}) {
        Dlg& dlg = Window(5);
        SelectType(dlg, type);
        T* amp = Dev().GetAmp(5);
        const int32_t range = amp->GetRange();
        dlg.SetCurSel(Dlg::IDC_DECIMAL, 3);
        dlg.SetText(Dlg::IDC_NAME, "door");
        // A refused unit would say so: here nothing is checked.
        dlg.GetPage()->SetText(Page::IDC_UNIT, "  far too long  ");
        ASSERT_EQ(dlg.UpdateDlgData(1), 1);
        EXPECT_EQ(amp->GetRange(), range);
        EXPECT_EQ(amp->GetChannelComment(), "door");
        EXPECT_EQ(m_ui->Remaining(), 0u);
        Dev().HideSetting(0);
    }
}

// Typing: a scaling value that is no number sends nothing and says so; a
// value out of range is corrected, said, and sent as corrected; a unit the
// instrument cannot show is kept as corrected.
TEST_F(ChannelDialog, TypedValuesAreCheckedBeforeAnythingIsSent)
{
    Dlg& dlg = Window(14);
    SelectRange(dlg, 3); // +-2 V
    TypeScaling(dlg, "-2", "abc", "0", "100");
    m_sim.ClearReceived();
    m_ui->ExpectMessage("Parameter is incorrect, or out of range.", platform::IDOK);
    EXPECT_EQ(dlg.Apply(), 0);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});

    TypeScaling(dlg, "-2", "7", "0", "100");
    m_ui->ExpectMessage("Parameter is incorrect, or out of range.", platform::IDOK);
    EXPECT_EQ(dlg.Apply(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    EXPECT_DOUBLE_EQ(Dev().GetAmp(14)->GetInputMax(), 2.0) << "corrected to the range";
    double shown = 0;
    EXPECT_TRUE(ParseTypedNumber(dlg.GetPage()->GetInOutPage()->GetText(CPhysConvInOutDlg::IDC_IN_MAX), shown));
    EXPECT_DOUBLE_EQ(shown, 2.0) << "the field shows the corrected value";

    Page& page = *dlg.GetPage();
    page.SetCurSel(Page::IDC_UNIT, -1);
    page.SetText(Page::IDC_UNIT, " kgf/mm ");
    m_ui->ExpectMessage("Fraud Unit is", platform::IDOK);
    EXPECT_EQ(dlg.Apply(), 1);
    EXPECT_EQ(Dev().GetAmp(14)->GetUnitCode(), -1);
    EXPECT_EQ(Dev().GetAmp(14)->GetUserUnit(), "kgf/mm") << "the corrected unit is what is kept";
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// While the instrument monitors, Apply says it sent nothing.
TEST_F(ChannelDialog, ApplyWhileTheInstrumentIsBusyIsReported)
{
    Dlg& dlg = Window(15);
    SelectRange(dlg, 2);
    Dev().SetDeviceStatus(3);
    m_sim.ClearReceived();
    m_ui->ExpectMessage("recording or busy", platform::IDOK);
    EXPECT_EQ(dlg.Apply(), 0);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});
    Dev().SetDeviceStatus(0);
}

// Undo puts back what the window was filled from.
TEST_F(ChannelDialog, UndoPutsTheChannelBack)
{
    T* amp = Dev().GetAmp(16);
    const int32_t range = amp->GetRange();
    Dlg& dlg = Window(16);
    SelectRange(dlg, range == 2 ? 3 : 2);
    EXPECT_NE(amp->GetRange(), range);
    dlg.Fire(Dlg::IDC_UNDO, platform::Notify::Clicked);
    EXPECT_EQ(amp->GetRange(), range);
    EXPECT_EQ(int32_t(intptr_t(dlg.GetItemData(Dlg::IDC_RANGE, dlg.GetCurSel(Dlg::IDC_RANGE)))), range);
}

} // namespace
