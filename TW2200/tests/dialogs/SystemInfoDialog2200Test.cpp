// The TW2200 family's system information window on its simulated
// instrument: the instrument's identity without a module table, and its
// clock in the family's form (two-digit years, from 1981).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TW2200/tests/dialogs/Sim2200DeviceTest.h"
#include "TW8400/dialogs/DevSysSetDlg.h"

using namespace tw8400test;
using Dlg = CDevSysSetDlg;

namespace {

class SystemInfoDialog2200 : public Sim2200DeviceTest {
protected:
    void PrepareInstrument() override { m_sim.SetSetting("SDT", {}, {"95", "6", "30", "8", "15", "0"}); }
    Dlg& Window()
    {
        EXPECT_EQ(Dev().ShowSetting(-3, nullptr), 1);
        dialogtest::Settle();
        EXPECT_NE(Dev().GetSystemDlg(), nullptr);
        return *Dev().GetSystemDlg();
    }
};

TEST_F(SystemInfoDialog2200, ShowsTheInstrumentWithoutModulesAndItsClock)
{
    Dlg& dlg = Window();
    dialogtest::Shot(dlg.Widget(), "sysinfo_tw2200");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_INFO_GROUP), "System Info.");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_TYPE), "KV52-121");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_ROM), "1.00");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_PRODUCT), "0000001");
    for (int id : {int(Dlg::IDC_MODULE_GROUP), Dlg::RowTypeId(1), Dlg::RowVersionId(30)})
        EXPECT_FALSE(dlg.HasControl(id)) << id;
    std::vector<std::string> clock;
    for (int id = Dlg::IDC_YEAR; id <= Dlg::IDC_SECOND; ++id)
        clock.push_back(dlg.GetText(id));
    // As the instrument gave it, or a second on (the window ticks it on each
    // second; a busy machine may take one before this look).
    EXPECT_TRUE(clock == std::vector<std::string>({"1995", "6", "30", "8", "15", "0"}) ||
                clock == std::vector<std::string>({"1995", "6", "30", "8", "15", "1"}))
        << clock[5];
}

// The year counts from 1981 in this family; the instrument takes two digits.
TEST_F(SystemInfoDialog2200, SetSendsTheFamilysForm)
{
    Dlg& dlg = Window();
    dlg.Field(Dlg::IDC_YEAR).SetValue(1981);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_YEAR), "1981");
    dlg.Field(Dlg::IDC_YEAR).SetValue(1980);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_YEAR), "1981");
    const struct {
        std::vector<std::string> typed;
        const char* sent;
    } cases[] = {{{"1981", "1", "1", "12", "34", "56"}, "SDT 81, 1, 1, 12, 34, 56"},
                 {{"2024", "2", "29", "0", "0", "0"}, "SDT 24, 2, 29, 0, 0, 0"},
                 {{"2080", "12", "31", "23", "59", "59"}, "SDT 80, 12, 31, 23, 59, 59"}};
    for (const auto& c : cases) {
        m_sim.ClearReceived();
        for (int i = 0; i < 6; ++i)
            dlg.SetText(Dlg::IDC_YEAR + i, c.typed[size_t(i)]);
        EXPECT_TRUE(dlg.SetDeviceClock());
        EXPECT_EQ(ReceivedLines(m_sim), std::vector<std::string>{c.sent});
    }
}

} // namespace
