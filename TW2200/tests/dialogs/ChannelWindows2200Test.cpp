// The TW2200 family's channel window and channel list on its simulated
// instrument: the window without OK and Cancel, the input types of the
// device type, the temperature units without F, what Apply sends in the
// family's form, and the one list whose tabs switch nothing, with its
// present values.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TW2200/tests/dialogs/Sim2200DeviceTest.h"
#include "TW8400/AmpTW2200General.h"
#include "TW8400/dialogs/AmpListDlgBase.h"
#include "TW8400/dialogs/AmpTW2200DispDataDlg.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "TW8400/dialogs/DevAmpListDlg.h"

using namespace tw8400test;
using Dlg = CAmpTW2200GeneralDlg;
using List = CDevAmpListDlg;
using Frame = CAmpListDlgBase;
using T = CAmpTW2200General;

namespace {

class ChannelWindows2200 : public Sim2200DeviceTest {
protected:
    Dlg& Window(int ch)
    {
        EXPECT_EQ(Dev().ShowSetting(ch, nullptr), 1);
        dialogtest::Settle();
        Dlg* dlg = Dev().GetAmp(ch)->GetAmpDlg();
        EXPECT_NE(dlg, nullptr);
        return *dlg;
    }
    static std::vector<std::string> Items(platform::Dialog& d, int id)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.GetCount(id); ++i)
            out.push_back(d.GetItemText(id, i));
        return out;
    }
    static void Select(platform::Dialog& d, int id, const std::string& text)
    {
        for (int i = 0; i < d.GetCount(id); ++i)
            if (d.GetItemText(id, i) == text)
                d.SetCurSel(id, i);
        d.Fire(id, platform::Notify::SelChange);
    }
};

TEST_F(ChannelWindows2200, TheChannelWindowOfTheFamily)
{
    Dlg& dlg = Window(2);
    dialogtest::Shot(dlg.Widget(), "chdlg_tw2200");
    EXPECT_FALSE(dlg.HasControl(Dlg::IDC_OK));
    EXPECT_FALSE(dlg.HasControl(Dlg::IDC_CANCEL));
    EXPECT_TRUE(dlg.IsVisible(Dlg::IDC_APPLY));
    // A KV52-121: the types of its device type.
    EXPECT_EQ(Items(dlg, Dlg::IDC_TYPE), (std::vector<std::string>{"None", "Voltage", "TC", "RTD", "Contact"}));
    EXPECT_EQ(Items(dlg, Dlg::IDC_RANGE), (std::vector<std::string>{"50V", "20V", "2V", "200mV", "20mV"}));
    // A thermocouple without scaling: its temperatures, without F.
    Select(dlg, Dlg::IDC_TYPE, "TC");
    EXPECT_EQ(Items(*dlg.GetPage(), CAmpDispDataDlg::IDC_UNIT), (std::vector<std::string>{"Standard", "C", "K"}));
    dialogtest::Shot(dlg.Widget(), "chdlg_tw2200_tc");
}

// Apply sends the unit's input settings in the family's form and the
// channel's scaling, once; an unchanged Apply sends nothing.
TEST_F(ChannelWindows2200, ApplySendsTheFamilysCommands)
{
    Dlg& dlg = Window(3);
    m_sim.ClearReceived();
    dlg.Fire(Dlg::IDC_APPLY, platform::Notify::Clicked);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});

    Select(dlg, Dlg::IDC_RANGE, "20V");
    dlg.Fire(Dlg::IDC_APPLY, platform::Notify::Clicked);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    const std::vector<std::string> sent = ReceivedLines(m_sim);
    const auto sca = std::find_if(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("SCA", 0) == 0; });
    ASSERT_NE(sca, sent.end());
    EXPECT_EQ(*sca, "SCA 0, 1, 2, 1, 2, 1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2") << "channel 3 on 20V";
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("SCC 3,", 0) == 0; }), 1);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("SUS", 0) == 0; }), 0)
        << "this family scales with SCC";
    EXPECT_EQ(Dev().GetAmp(3)->GetRange(), 4);
}

// One case of one list: the tabs switch nothing; the list reads the unit's
// values once a second.
TEST_F(ChannelWindows2200, TheOneListAndItsValues)
{
    for (int ch = 1; ch <= 10; ++ch)
        m_sim.SetSignal(ch, kxsim::SimSignal::Constant(int16_t(50 * ch)));
    m_sim.Clock().SetWallTime(true);
    ASSERT_EQ(Dev().ShowSetting(-4, nullptr), 1);
    dialogtest::Settle();
    Frame* frame = Dev().GetAmpListDlg(0);
    ASSERT_NE(frame, nullptr);
    dialogtest::Shot(frame->Widget(), "chlist_tw2200");
    EXPECT_FALSE(frame->IsVisible(Frame::IDC_CASES));
    List* list = frame->GetCAmpListDlg(0);
    ASSERT_NE(list, nullptr);
    frame->OnChangeCase(2);
    frame->GetCasePage(0)->OnChangeDlg(3);
    EXPECT_EQ(frame->GetCurListDlgNo(), 0);
    EXPECT_EQ(frame->GetCasePage(0)->GetCurListDlgNo(), 0);
    EXPECT_EQ(frame->GetCAmpListDlg(0), list);
    EXPECT_EQ(list->CellText(0, List::kColChannel), "CH1");
    EXPECT_EQ(list->CellText(9, List::kColChannel), "CH10");
    EXPECT_EQ(list->GetText(List::IDC_EXECUTE_FIRST), "Balance");
    EXPECT_FALSE(list->HasControl(List::IDC_EXECUTE_ALL));
    EXPECT_FALSE(list->IsVisible(List::IDC_MODULE_NAME));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.4f", Dev().GetAmp(7)->Calc(350));
    ASSERT_TRUE(dialogtest::WaitFor([&] { return list->CellText(6, List::kColValue) == expected; }, 8000));
    // This family measures all ten channels at any scan.
    EXPECT_NE(list->CellText(9, List::kColValue), "---");
    frame->BaseShowSetting(0);
}

// "ALL" in this family's list: an edit reaches the enabled channels of the
// edited channel's input type and the edited row, each sent once; without
// it only the edited channel.
TEST_F(ChannelWindows2200, AllReachesOnlyEnabledChannelsOfTheSameType)
{
    ASSERT_EQ(Dev().ShowSetting(-4, nullptr), 1);
    dialogtest::Settle();
    Frame* frame = Dev().GetAmpListDlg(0);
    ASSERT_NE(frame, nullptr);
    List& list = *frame->GetCAmpListDlg(0);
    const struct {
        bool all;
        int decimals;
        std::vector<int> reached;
    } cases[] = {
        {false, 2, {1}},
        {true, 3, {1, 2, 4, 5, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        for (int ch = 1; ch <= 10; ++ch) {
            Dev().GetAmp(ch)->SetInputType(ch == 3 ? T::INPUT_TC : T::INPUT_VOLTAGE);
            Dev().GetAmp(ch)->GetAmpInfPtr()->SetInput(ch == 1 || ch == 6 ? 0 : 1); // 1, the edited row, and 6 off
            Dev().GetAmp(ch)->SetDecimalPoint(0);
        }
        list.UpdateDlgData();
        list.SetCheck(List::IDC_ALL, c.all ? 1 : 0);
        list.OnClickCell(0, List::kColDecimal);
        ASSERT_TRUE(list.IsVisible(List::IDC_EDIT_DECIMAL));
        m_sim.ClearReceived();
        list.SetCurSel(List::IDC_EDIT_DECIMAL, c.decimals);
        list.CommitEditor(List::IDC_EDIT_DECIMAL);
        ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
        for (int ch = 1; ch <= 10; ++ch) {
            const bool reached = std::find(c.reached.begin(), c.reached.end(), ch) != c.reached.end();
            EXPECT_EQ(Dev().GetAmp(ch)->GetDecimalPoint(), reached ? c.decimals : 0) << c.all << " channel " << ch;
            EXPECT_EQ(list.CellText(ch - 1, List::kColDecimal),
                      Dev().GetAmp(ch)->GetDecimalPointString(Dev().GetAmp(ch)->GetDecimalPoint()))
                << c.all << " channel " << ch;
        }
    }
    EXPECT_EQ(m_ui->Remaining(), 0u);
    frame->BaseShowSetting(0);
}

} // namespace
