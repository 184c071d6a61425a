// The decimal places dialog: the choice is kept across openings, Cancel
// leaves it, and the program's table runs it without a node.

#include "PageFixture.h"

#include "app/settings/DecimalPoint.h"
#include "app/settings/SettingsPageTable.h"

namespace {

using namespace pagetest;

// Each Run builds a new table, so a choice that lasts from one opening to the next must be kept in
// SysData(). Both constructor and destructor put back 2, as the setting is global.
struct DecimalPlaces : ::testing::Test {
    ScriptedUser user;
    DecimalPlaces() { SysData().m_nDecimalPoint = 2; }
    ~DecimalPlaces() override { SysData().m_nDecimalPoint = 2; }
    int Run(int choose, int button)
    {
        CSettingsPageTable table;
        user.ExpectDialog([&](platform::Dialog& d) {
            d.Widget()->show();
            EXPECT_TRUE(LayoutFaults(d).empty()) << ::testing::PrintToString(LayoutFaults(d));
            // Read before the new choice is made, so it holds what the dialog opened on.
            shown = d.GetCurSel(CDecimalPoint::IDC_DECIMALS);
            Choose(d, CDecimalPoint::IDC_DECIMALS, choose);
            Click(d, button);
        });
        return table.RunModalPage(SettingsPageKind::DecimalPoint, nullptr, nullptr, nullptr);
    }
    // -1 is no row, so it cannot be mistaken for row 0.
    int shown = -1;
};

TEST_F(DecimalPlaces, TheChoiceIsKeptAcrossOpeningsAndCancelLeavesIt)
{
    EXPECT_EQ(Run(4, platform::IDOK), platform::IDOK);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(SysData().m_nDecimalPoint, 4);
    // Row 0 is chosen and then cancelled, so the setting must stay at 4.
    EXPECT_EQ(Run(0, platform::IDCANCEL), platform::IDCANCEL);
    EXPECT_EQ(shown, 4) << "the last choice shown again";
    EXPECT_EQ(SysData().m_nDecimalPoint, 4);
    EXPECT_EQ(Run(1, platform::IDOK), platform::IDOK);
    EXPECT_EQ(SysData().m_nDecimalPoint, 1);
}

} // namespace
