// The recording-conditions sheet of the TW2200 family on its simulated
// instrument: three tabs and no step levels, the family's alarm outputs and
// the start's and end's own alarm flags, each kept apart from the other,
// and what OK sends.

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TW2200/Dev2200.h"
#include "TW2200/tests/dialogs/Sim2200DeviceTest.h"
#include "TW8400/dialogs/BRAlarmTable.h"
#include "TW8400/dialogs/DeviceBRAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"
#include "TW8400/dialogs/DeviceBRDetailTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"
#include "TW8400/dialogs/DeviceBRTriggerDlg.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "TW8400/dialogs/ListSelection.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

namespace {

using Sheet = CDeviceBodyRecordDlg;
using StartEnd = CDeviceBRStartEndDlg;
using AlarmPage = CDeviceBRAlarmDlg;

// Both helpers register a callback for the next dialog and only then open it, so a test's checks
// and clicks run inside the open window. Alarm windows nest in the sheet: SetFlags is called from
// within the function handed to RunSheet.
class Conditions2200 : public Sim2200DeviceTest {
protected:
    // Each call builds a new sheet on the device, so a second call shows what the device holds,
    // not what an earlier sheet left in its controls. The function passed in has to close the
    // sheet itself, with OK or Cancel.
    void RunSheet(const std::function<void(Sheet&)>& drive)
    {
        // The callback holds references to the caller's function and to this object, so it has to
        // run during DoModal below, before this call returns.
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                // The cast to a reference throws if a dialog of another type opens.
                auto& sheet = dynamic_cast<Sheet&>(d);
                sheet.Widget()->show();
                dialogtest::Settle();
                drive(sheet);
            },
            "Recording conditions");
        Sheet sheet(nullptr, nullptr, &Dev());
        sheet.DoModal();
    }
    // The page's alarm window with flags checked (1 to 4) and closed by OK.
    void SetFlags(StartEnd& page, const std::vector<int>& flags, const std::vector<int>& shown)
    {
        // Registered before the click at the end of this helper, because that click opens the
        // window.
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                EXPECT_EQ(d.GetCount(AlarmPage::IDC_OUTPUT), 5) << "the family has AND and AND(LATCH)";
                EXPECT_EQ(d.GetItemCount(AlarmPage::IDC_LIST), 10);
                // Flags count from 1 and this array from 0, so flag 3 is ids[2].
                const int ids[] = {AlarmPage::IDC_FLAG_1, AlarmPage::IDC_FLAG_2, AlarmPage::IDC_FLAG_3,
                                   AlarmPage::IDC_FLAG_4};
                // These checks come before any click, so "shown" describes the window as it opens,
                // and a flag missing from it must be unchecked.
                for (int i = 0; i < 4; ++i) {
                    EXPECT_TRUE(d.IsVisible(ids[i]));
                    const bool on = std::find(shown.begin(), shown.end(), i + 1) != shown.end();
                    EXPECT_EQ(d.GetCheck(ids[i]), on ? 1 : 0) << "flag " << i + 1;
                }
                // An empty list clicks nothing, and OK then confirms the flags as they were found.
                for (int f : flags)
                    dialogtest::Click(d, ids[f - 1]);
                dialogtest::Shot(d.Widget(), "conditions_alarm_page_tw2200");
                dialogtest::Click(d, AlarmPage::IDC_OK);
            },
            "Alarm Settings");
        dialogtest::Click(page, StartEnd::IDC_ALARM_SETTINGS);
    }
};

// The start gets flags 1 and 3 and the end flag 2. Sets with no flag in common make any mixing of
// the two show up, first in the open sheet, then in the device's block, then in a new sheet.
TEST_F(Conditions2200, TheStartsAndTheEndsAlarmFlagsAreKeptApart)
{
    RunSheet([&](Sheet& sheet) {
        EXPECT_EQ(sheet.GetCount(Sheet::IDC_TABS), 3);
        EXPECT_EQ(sheet.PreTriggerPage(), nullptr);
        SetFlags(*sheet.StartPage(), {1, 3}, {});
        sheet.SelectTab(Sheet::kTabEnd);
        SetFlags(*sheet.EndPage(), {2}, {});
        sheet.SelectTab(Sheet::kTabStart);
        // Back on the start tab after the end was edited: flags 1 and 3 must still be there, and
        // flag 2 must not have come across.
        SetFlags(*sheet.StartPage(), {}, {1, 3});
        dialogtest::Click(sheet, Sheet::IDC_OK);
        EXPECT_TRUE(sheet.IsEnded());
    });
    DEVICE_EXT_TW2200 block;
    ASSERT_EQ(Dev().GetDevSetupInf(block.data()), 256);
    // Flag n is bit n-1 of the low four bits: flags 1 and 3 give 0x01 + 0x04 = 0x05, and flag 2
    // alone gives 0x02. The mask leaves the upper four bits out of the comparison.
    EXPECT_EQ(block.U8(DEVICE_EXT_TW2200::kStartByte) & 0x0F, 0x05);
    EXPECT_EQ(block.U8(DEVICE_EXT_TW2200::kEndByte) & 0x0F, 0x02);
    // Opened again, each page shows its own.
    RunSheet([&](Sheet& sheet) {
        sheet.SelectTab(Sheet::kTabEnd);
        SetFlags(*sheet.EndPage(), {}, {2});
        dialogtest::Click(sheet, Sheet::IDC_CANCEL);
    });
    // Nothing remains only if each expected dialog really opened; otherwise the checks in its
    // callback would have been skipped silently.
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// OK with a level trigger on a channel and an alarm: the family's commands
// in their order, with the values set.
TEST_F(Conditions2200, OkSendsTheFamilysCommands)
{
    using TriggerList = CDeviceBRTriggerDlg;
    using TriggerDetail = CDeviceBRDetailTriggerDlg;
    RunSheet([&](Sheet& sheet) {
        sheet.SelectTab(Sheet::kTabConditions);
        EXPECT_FALSE(sheet.ConditionsPage()->IsVisible(CDeviceBRAssumptionDlg::IDC_STEP_LEVEL));
        sheet.SelectTab(Sheet::kTabStart);
        StartEnd& start = *sheet.StartPage();
        EXPECT_TRUE(start.IsVisible(StartEnd::IDC_REMOTE_JUNCTION));
        dialogtest::Click(start, StartEnd::IDC_LEVEL_TRIGGER);
        // Two dialogs nest here: the list's expectation is set before Trigger settings is clicked,
        // and the detail window's from inside the list, before Modify.
        m_ui->ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                dialogtest::Settle();
                EXPECT_EQ(d.GetItemCount(TriggerList::IDC_LIST), 10);
                // Rows count from 0, so row 3 is channel 4, the channel checked in the SSL command
                // at the end.
                SelectRows(d, TriggerList::IDC_LIST, {3});
                m_ui->ExpectDialog(
                    [&](platform::Dialog& detail) {
                        detail.Widget()->show();
                        dialogtest::Settle();
                        dialogtest::Click(detail, TriggerDetail::IDC_ENABLE);
                        dialogtest::Click(detail, TriggerDetail::IDC_DOWN);
                        dialogtest::Type(detail, TriggerDetail::IDC_LEVEL, "-0.25");
                        dialogtest::Shot(detail.Widget(), "conditions_trigger_detail_tw2200");
                        dialogtest::Click(detail, TriggerDetail::IDC_OK);
                    },
                    "Trigger detail settings");
                dialogtest::Click(d, TriggerList::IDC_MODIFY);
                EXPECT_EQ(d.GetItemText(TriggerList::IDC_LIST, 3, TriggerList::kColumnRange), "below");
                dialogtest::Shot(d.Widget(), "conditions_trigger_list_tw2200");
                dialogtest::Click(d, TriggerList::IDC_OK);
            },
            "Trigger settings");
        dialogtest::Click(start, StartEnd::IDC_TRIGGER_SETTINGS);
        dialogtest::Shot(sheet.Widget(), "conditions_start_tw2200");
        // Cleared right before OK, so that what is received afterwards comes from closing the
        // sheet.
        m_sim.ClearReceived();
        dialogtest::Click(sheet, Sheet::IDC_OK);
        EXPECT_TRUE(sheet.IsEnded());
    });
    std::vector<std::string> mnemonics;
    for (const std::string& line : m_sim.Received())
        mnemonics.push_back(line.substr(0, 3));
    // The full sequence is 24 commands: these six, one SAC for each of the ten channels, and the
    // eight that follow.
    std::vector<std::string> expected = {"SIG", "SII", "SSG", "SST", "SEG", "SET"};
    for (int ch = 1; ch <= 10; ++ch)
        expected.push_back("SAC");
    expected.insert(expected.end(), {"SSL", "SEL", "SIL", "SAO", "SSA", "SEA", "SAP", "SAM"});
    // The device may send its scan settings first when the block changed.
    while (!mnemonics.empty() && mnemonics.front() != "SIG")
        mnemonics.erase(mnemonics.begin());
    // What follows is the channel's own settings, sent when the device hears
    // that its channels' conditions changed.
    const auto sam = std::find(mnemonics.begin(), mnemonics.end(), "SAM");
    // Without this guard, a missing SAM would make sam + 1 step past the end. The list then stays
    // uncut and the comparison below reports the difference.
    if (sam != mnemonics.end())
        mnemonics.erase(sam + 1, mnemonics.end());
    EXPECT_EQ(mnemonics, expected);
    // Fields 7 and 8 carry channel 4's direction and level, so at least nine fields are needed
    // before they are read.
    const std::vector<std::string> ssl = m_sim.Setting("SSL", {0});
    ASSERT_GE(ssl.size(), 9u);
    EXPECT_EQ(ssl[7], "1") << "channel 4 below";
    EXPECT_DOUBLE_EQ(std::stod(ssl[8]), -0.25);
    EXPECT_EQ(Dev().GetTriggerState(), 3);
}

} // namespace
