// The unit-wide actions of the instrument's channel list, on a device
// connected to the simulated instrument: a row's balance and the whole
// unit's, "Execute all channel", a pulse unit's count-clear period and
// "Clear the Count", each checked on what the instrument received and on
// the balance values the channels took back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/AmpListDlgBase.h"
#include "TW8400/dialogs/DevAmpListDlg.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

using namespace tw8400test;
using List = CDevAmpListDlg;
using Frame = CAmpListDlgBase;
using T = CAmpTW2200General;

namespace {

// A voltage unit, a strain unit (channels 11-20) and a pulse unit (21-30);
// every strain input reads 100 x its channel number.
class ChannelListActions : public SimDeviceTest {
protected:
    ChannelListActions() : SimDeviceTest({{1, 1, "TW-V10"}, {2, 2, "TW-S10"}, {3, 4, "TW-P10"}}) {}
    void SetUp() override
    {
        for (int ch = 11; ch <= 20; ++ch)
            m_sim.SetSignal(ch, kxsim::SimSignal::Constant(int16_t(100 * ch)));
        SimDeviceTest::SetUp();
        // The strain unit's channels measure strain.
        for (int ch = 11; ch <= 20; ++ch)
            Dev().GetAmp(ch)->SetInputType(T::INPUT_STRAIN);
        m_ui = dialogtest::Script();
    }
    void TearDown() override
    {
        if (Frame* frame = Dev().GetAmpListDlg(0))
            frame->BaseShowSetting(0);
        SimDeviceTest::TearDown();
    }
    // The list of unit `tab` (0 the first) of case 0, shown.
    List& ShownUnit(int tab)
    {
        EXPECT_EQ(Dev().ShowSetting(-100, nullptr), 1);
        dialogtest::Settle();
        Frame* frame = Dev().GetAmpListDlg(0);
        EXPECT_NE(frame, nullptr);
        frame->GetCasePage(0)->OnChangeDlg(tab);
        dialogtest::Settle();
        List* list = frame->GetCAmpListDlg(tab);
        EXPECT_NE(list, nullptr);
        return *list;
    }
    std::vector<int32_t> Balances(int first, int last)
    {
        std::vector<int32_t> out;
        for (int ch = first; ch <= last; ++ch)
            out.push_back(Dev().GetAmp(ch)->GetBalance());
        return out;
    }
    std::vector<std::string> Sent(const std::string& mnemonic)
    {
        std::vector<std::string> out;
        for (const std::string& line : ReceivedLines(m_sim))
            if (line.rfind(mnemonic, 0) == 0)
                out.push_back(line);
        return out;
    }

    std::unique_ptr<platform::ScriptedUi> m_ui;
};

// A row's "Execute" balances that channel alone; with "ALL" the unit;
// "Execute all channel" every channel of the instrument.
TEST_F(ChannelListActions, BalanceOfARowOfTheUnitAndOfAllChannels)
{
    List& list = ShownUnit(1);
    dialogtest::Shot(list.Widget(), "chlist_tw8400_strain_unit");
    ASSERT_EQ(list.CellText(0, List::kColChannel), "CH11");
    ASSERT_EQ(Dev().GetAmp(13)->GetInputType(), T::INPUT_STRAIN);
    ASSERT_TRUE(list.OffersBalance(2));
    ASSERT_TRUE(list.IsVisible(List::IDC_EXECUTE_ALL));
    const struct {
        const char* what;
        bool all;
        int button;
        const char* eba;
        std::vector<int> balanced; // channels 11-20 whose balance the instrument took
    } cases[] = {
        {"row 3", false, List::IDC_EXECUTE_FIRST + 2, "EBA 2, 3", {13}},
        {"row 3 with ALL", true, List::IDC_EXECUTE_FIRST + 2, "EBA 2, 0", {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"Execute all channel", false, List::IDC_EXECUTE_ALL, "EBA 0,0", {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const auto& c : cases) {
        // The instrument forgets earlier balances: each case starts at 0.
        m_sim.SetSetting("SIB", {2}, std::vector<std::string>(10, "0"));
        for (int ch = 11; ch <= 20; ++ch)
            Dev().GetAmp(ch)->SetBalance(0);
        list.SetCheck(List::IDC_ALL, c.all ? 1 : 0);
        m_sim.ClearReceived();
        ASSERT_TRUE(list.Fire(c.button, platform::Notify::Clicked)) << c.what;
        EXPECT_EQ(Sent("EBA"), std::vector<std::string>{c.eba}) << c.what;
        EXPECT_FALSE(Sent("RIB 2").empty()) << c.what;
        std::vector<int32_t> expected;
        for (int ch = 11; ch <= 20; ++ch) {
            const bool balanced = std::find(c.balanced.begin(), c.balanced.end(), ch) != c.balanced.end();
            expected.push_back(balanced ? 100 * ch : 0);
        }
        EXPECT_EQ(Balances(11, 20), expected) << c.what;
        EXPECT_EQ(list.CellText(2, List::kColBalanceValue), std::to_string(expected[2])) << c.what;
    }
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// A pulse unit's page: its count-clear period goes to the instrument when
// it changes, and "Clear the Count" clears the whole unit's counts.
TEST_F(ChannelListActions, APulseUnitsCountClearPeriodAndClearTheCount)
{
    List& list = ShownUnit(2);
    dialogtest::Shot(list.Widget(), "chlist_tw8400_pulse_unit");
    ASSERT_TRUE(list.IsVisible(List::IDC_CLEAR_PERIOD));
    ASSERT_TRUE(list.IsVisible(List::IDC_CLEAR_COUNT));
    EXPECT_FALSE(list.IsVisible(List::IDC_EXECUTE_ALL));

    m_sim.ClearReceived();
    ASSERT_TRUE(list.Fire(List::IDC_CLEAR_COUNT, platform::Notify::Clicked));
    EXPECT_EQ(Sent("EPC"), std::vector<std::string>{"EPC 3, 0"});

    const struct {
        const char* typed;
        int32_t stored;
        std::vector<std::string> sent;
    } periods[] = {
        {"20000", 20000, {"SPI 3, 20000"}},
        {"20000", 20000, {}}, // unchanged: nothing sent
        {"65280", 65280, {"SPI 3, 65280"}},
        {"1", 1, {"SPI 3, 1"}},
    };
    for (const auto& p : periods) {
        m_sim.ClearReceived();
        list.SetText(List::IDC_CLEAR_PERIOD, p.typed);
        EXPECT_EQ(list.Apply(), 1);
        EXPECT_EQ(Dev().GetPulsePeriodValue(3), p.stored) << p.typed;
        EXPECT_EQ(Sent("SPI"), p.sent) << p.typed;
    }
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// Pages of other units offer neither the period nor the count clearing.
TEST_F(ChannelListActions, OnlyAPulseUnitClearsCounts)
{
    for (int tab : {0, 1}) {
        List& list = ShownUnit(tab);
        EXPECT_FALSE(list.IsVisible(List::IDC_CLEAR_PERIOD)) << tab;
        EXPECT_FALSE(list.IsVisible(List::IDC_CLEAR_COUNT)) << tab;
        m_sim.ClearReceived();
        list.CommitCountClearPeriod();
        EXPECT_TRUE(Sent("SPI").empty()) << tab;
    }
}

// A count-clear period the instrument reports outside what a unit can
// take is held within 1 .. 65,280, the range the page offers.
TEST_F(ChannelListActions, APeriodTheInstrumentReportsIsHeldWithinTheRange)
{
    const struct {
        const char* reported;
        int32_t held;
    } cases[] = {{"30000", 30000}, {"70000", 65280}, {"0", 1}, {"-5", 1}, {"65280", 65280}};
    for (const auto& c : cases) {
        m_sim.SetSetting("SPI", {3}, {c.reported});
        ASSERT_TRUE(Dev().DoGettingDevice()) << c.reported;
        EXPECT_EQ(Dev().GetPulsePeriodValue(3), c.held) << c.reported;
    }
}

// The gauge factor typed in place is held within 1.0 .. 4.0; a text that
// is no number changes nothing.
TEST_F(ChannelListActions, TheGaugeFactorTypedInPlaceKeepsItsBounds)
{
    List& list = ShownUnit(1);
    const struct {
        const char* typed;
        int32_t hundredths;
        const char* shown;
    } cases[] = {{"2.5", 250, "2.50"}, {"0.5", 100, "1.00"}, {"4.5", 400, "4.00"}, {"1", 100, "1.00"},
                 {"3.99", 399, "3.99"}, {"abc", 399, "3.99"}};
    for (const auto& c : cases) {
        list.OnClickCell(1, List::kColGauge);
        ASSERT_TRUE(list.IsVisible(List::IDC_EDIT_GAUGE)) << c.typed;
        list.SetText(List::IDC_EDIT_GAUGE, c.typed);
        if (std::string(c.typed) == "abc")
            m_ui->ExpectMessage("Not a number", platform::IDOK);
        list.CommitEditor(List::IDC_EDIT_GAUGE);
        ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
        EXPECT_EQ(Dev().GetAmp(12)->GetAmpInfPtr()->I32(82), c.hundredths) << c.typed;
        EXPECT_EQ(list.CellText(1, List::kColGauge), c.shown) << c.typed;
    }
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

} // namespace
