// The instrument's system information window on a device connected to the
// simulated instrument: what the instrument told of itself and of its
// modules, its clock read (IDT) and set (SDT, read back from what the
// instrument received), the clock's bounds and refusals, and a device
// that may not reach the clock.

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/InstrumentModel.h"
#include "TW8400/dialogs/DevSysSetDlg.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

using namespace tw8400test;
using Dlg = CDevSysSetDlg;

namespace {

// Two modules of different types; the clock set at a known time.
class SystemInfoDialog : public SimDeviceTest {
protected:
    SystemInfoDialog() : SimDeviceTest({{1, 1, "TW-V10"}, {2, 4, "TW-P10"}}) {}
    void SetUp() override
    {
        m_sim.SetSetting("SDT", {}, {"2025", "3", "14", "12", "34", "56", "5"});
        SimDeviceTest::SetUp();
        m_ui = dialogtest::Script();
    }
    Dlg& Window()
    {
        EXPECT_EQ(Dev().ShowSetting(-3, nullptr), 1);
        dialogtest::Settle();
        auto* dlg = dynamic_cast<Dlg*>(Dev().GetSystemDlg());
        EXPECT_NE(dlg, nullptr);
        return *dlg;
    }
    std::vector<std::string> Clock(Dlg& dlg)
    {
        std::vector<std::string> out;
        for (int id = Dlg::IDC_YEAR; id <= Dlg::IDC_SECOND; ++id)
            out.push_back(dlg.GetText(id));
        return out;
    }
    // The clock as the instrument gave it, or a second on: the window ticks
    // it on each second, and a busy machine may take one before this look.
    bool ShowsTheClockRead(Dlg& dlg)
    {
        const std::vector<std::string> shown = Clock(dlg);
        return shown == std::vector<std::string>{"2025", "3", "14", "12", "34", "56"} ||
               shown == std::vector<std::string>{"2025", "3", "14", "12", "34", "57"};
    }
    void Type(Dlg& dlg, std::vector<std::string> fields)
    {
        for (int i = 0; i < 6; ++i)
            dlg.SetText(Dlg::IDC_YEAR + i, fields[size_t(i)]);
    }

    std::unique_ptr<platform::ScriptedUi> m_ui;
};

TEST_F(SystemInfoDialog, ShowsTheInstrumentItsModulesAndItsClock)
{
    Dlg& dlg = Window();
    dialogtest::Shot(dlg.Widget(), "sysinfo_tw8400");
    EXPECT_EQ(dlg.Title(), "System Info");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_INFO_GROUP), "System Info.");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_TYPE), "TW8400");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_ROM), "1.00");
    EXPECT_EQ(dlg.GetText(Dlg::IDC_PRODUCT), "0000001");
    // Rows of present modules name them; a place without one shows "---"
    // beside its number.
    const struct {
        int row;
        const char* type;
        const char* version;
    } rows[] = {{1, "TW-V10", "1.00"}, {2, "TW-P10", "1.00"}, {3, "---", "---"}, {30, "---", "---"}};
    for (const auto& r : rows) {
        EXPECT_EQ(dlg.GetText(Dlg::RowNumberId(r.row)), std::to_string(r.row));
        EXPECT_EQ(dlg.GetText(Dlg::RowTypeId(r.row)), r.type) << r.row;
        EXPECT_EQ(dlg.GetText(Dlg::RowVersionId(r.row)), r.version) << r.row;
        EXPECT_TRUE(dlg.IsVisible(Dlg::RowTypeId(r.row)));
    }
    EXPECT_TRUE(ShowsTheClockRead(dlg)) << dlg.GetText(Dlg::IDC_SECOND);
    EXPECT_TRUE(Saw(m_sim, "IDT"));
    EXPECT_TRUE(dlg.IsEnabled(Dlg::IDC_SET));
}

// The fields' ids of the module table never collide.
TEST(SystemInfoDialogIds, ModuleRowsHaveTheirOwnIds)
{
    std::vector<int> ids;
    for (int n = 1; n <= Dlg::kModuleRows; ++n)
        for (int id : {Dlg::RowNumberId(n), Dlg::RowTypeId(n), Dlg::RowVersionId(n), Dlg::RowNoLabelId(n),
                       Dlg::RowVersionLabelId(n)})
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(Dlg::RowNumberId(2), 1325);
    EXPECT_EQ(Dlg::RowVersionId(30), 1500);
}

TEST(SystemInfoDialogClock, TimesOfDayAndMonthLengths)
{
    EXPECT_EQ(Dlg::TimeOfDay(12, 34, 56, CInstrumentModel::TW8400()), 4529600);
    EXPECT_EQ(Dlg::TimeOfDay(12, 34, 56, CInstrumentModel::TW2200()), 452960);
    const struct {
        int year, month, days;
    } months[] = {{2025, 2, 28}, {2024, 2, 29}, {2000, 2, 29}, {2100, 2, 28}, {2025, 4, 30}, {2025, 12, 31}};
    for (const auto& m : months)
        EXPECT_EQ(Dlg::DaysInMonth(m.year, m.month), m.days) << m.year << "-" << m.month;
}

// Set sends the six fields the user typed with the weekday; a day the month
// does not have (the 31st of February) is no date: it is refused with a
// message naming it, nothing is sent and the fields stay as typed.
TEST_F(SystemInfoDialog, SetSendsTheTypedClockAndRefusesADateNoCalendarHas)
{
    Dlg& dlg = Window();
    const struct {
        std::vector<std::string> typed;
        const char* sent; // null: refused
        const char* told;
    } cases[] = {
        {{"2026", "7", "4", "12", "34", "56"}, "SDT 2026, 7, 4, 12, 34, 56, 6", nullptr},
        {{"2025", "2", "31", "0", "0", "0"}, nullptr, "There is no 2025/02/31 in the calendar"},
        {{"2024", "2", "29", "23", "59", "59"}, "SDT 2024, 2, 29, 23, 59, 59, 4", nullptr},
        {{"2025", "2", "29", "1", "2", "3"}, nullptr, "There is no 2025/02/29 in the calendar"},
        {{"2030", "4", "31", "1", "2", "3"}, nullptr, "There is no 2030/04/31 in the calendar"},
        {{"2030", "4", "30", "1", "2", "3"}, "SDT 2030, 4, 30, 1, 2, 3, 2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed[2]);
        m_sim.ClearReceived();
        Type(dlg, c.typed);
        if (c.told)
            m_ui->ExpectMessage(c.told, platform::IDOK);
        EXPECT_EQ(dlg.SetDeviceClock(), c.sent != nullptr);
        EXPECT_EQ(m_ui->Remaining(), 0u);
        EXPECT_EQ(ReceivedLines(m_sim), c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
        EXPECT_EQ(dlg.GetText(Dlg::IDC_DAY), c.typed[2]) << "the day stays as typed";
    }
    // What the instrument took is what it reads back.
    EXPECT_TRUE(dlg.ShowDeviceClock());
    EXPECT_EQ(Clock(dlg), (std::vector<std::string>{"2030", "4", "30", "1", "2", "3"}));
}

// The clock read goes on in the window a second a second, and Set sends it
// as it stands at that moment, not as it was read: the instrument is not set
// back by the time the window was open. A field the user changes stops it.
TEST_F(SystemInfoDialog, TheClockShownTicksAndSetSendsItAtThatMoment)
{
    Dlg& dlg = Window();
    ASSERT_TRUE(ShowsTheClockRead(dlg)) << dlg.GetText(Dlg::IDC_SECOND);
    EXPECT_TRUE(dlg.IsClockTicking());
    ASSERT_TRUE(dialogtest::WaitFor([&] { return dlg.GetText(Dlg::IDC_SECOND) == "58"; }, 10000))
        << "the clock shown stands at " << dlg.GetText(Dlg::IDC_SECOND);
    m_sim.ClearReceived();
    EXPECT_TRUE(dlg.SetDeviceClock());
    const std::vector<std::string> sent = ReceivedLines(m_sim);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0] == "SDT 2025, 3, 14, 12, 34, 58, 5" || sent[0] == "SDT 2025, 3, 14, 12, 34, 59, 5")
        << sent[0];

    // The user's own time stops the clock shown and is sent as typed.
    dlg.SetText(Dlg::IDC_MINUTE, "0");
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !dlg.IsClockTicking(); }, 5000));
    const std::string typed = dlg.GetText(Dlg::IDC_SECOND);
    m_sim.ClearReceived();
    EXPECT_TRUE(dlg.SetDeviceClock());
    EXPECT_EQ(ReceivedLines(m_sim), std::vector<std::string>{"SDT 2025, 3, 14, 12, 0, " + typed + ", 5"});
    EXPECT_TRUE(dlg.IsClockTicking()) << "and goes on from what was set";
}

// A field that is no number, or outside its bounds, sends nothing and says so.
TEST_F(SystemInfoDialog, RefusedFieldsSendNothing)
{
    Dlg& dlg = Window();
    const std::vector<std::vector<std::string>> bad = {
        {"1999", "1", "1", "0", "0", "0"}, // this family counts from 2000
        {"2026", "13", "1", "0", "0", "0"},
        {"2026", "1", "1", "24", "0", "0"},
        {"2026", "1", "x", "0", "0", "0"},
        {"2026", "1", "1", "0", "", "0"},
    };
    for (const auto& fields : bad) {
        m_sim.ClearReceived();
        Type(dlg, fields);
        m_ui->ExpectMessage("Parameter is incorrect, or out of range.", platform::IDOK);
        EXPECT_FALSE(dlg.SetDeviceClock());
        EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});
        EXPECT_EQ(m_ui->Remaining(), 0u);
    }
    // The year field keeps the family's bounds as the user leaves it.
    dlg.Field(Dlg::IDC_YEAR).SetValue(1999);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_YEAR), "2000");
    dlg.Field(Dlg::IDC_YEAR).SetValue(2081);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_YEAR), "2080");
}

// An instrument that refuses the clock, or a device that records, is told
// to the user instead of passing for success.
TEST_F(SystemInfoDialog, ARefusedOrUnreachableClockIsReported)
{
    Dlg& dlg = Window();
    Type(dlg, {"2026", "7", "4", "12", "34", "56"});
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SDT"});
    m_ui->ExpectMessage("The instrument did not take the clock.", platform::IDOK);
    EXPECT_FALSE(dlg.SetDeviceClock());
    EXPECT_EQ(m_ui->Remaining(), 0u);

    // Disabled: the fields are emptied; enabled again, the clock is read again.
    dlg.EnableClockControls(false);
    EXPECT_FALSE(dlg.IsEnabled(Dlg::IDC_SET));
    EXPECT_EQ(Clock(dlg), std::vector<std::string>(6));
    dlg.EnableClockControls(true);
    EXPECT_EQ(dlg.GetText(Dlg::IDC_YEAR), "2025");
}

} // namespace
