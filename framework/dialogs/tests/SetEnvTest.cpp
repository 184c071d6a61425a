// The "Customize" dialog: its INI keys round trip, defaults and bounds, the
// thickness list, the tabs and the folder choice.

#include <gtest/gtest.h>

#include "../../tests/TempIni.h"
#include "DialogTestSupport.h"
#include "framework/dialogs/SetEnvDlg.h"
#include "framework/dialogs/SetEnvDrawDlg.h"
#include "framework/dialogs/SetEnvPrintDlg.h"
#include "framework/dialogs/SetEnvSystemDlg.h"

namespace {

// Runs the settings dialog against a temporary INI file and compares both the tEnv it hands out
// and the text left in the file. Each test puts its TempIni in place before it builds a
// CSetEnvDlg. Some tests only call GetData, SetData and SaveData; the others register a handler
// with the dialog script and then call DoModal, which runs that handler on the open dialog. Each
// handler ends by pressing Enter, Escape or OK, and that decides what DoModal returns.
TEST(SetEnvDlg, AMissingIniGivesTheDefaults)
{
    TempIni ini;
    CSetEnvDlg dlg;
    tEnv env;
    ASSERT_EQ(dlg.GetData(&env), 1);
    // A null destination is answered with 0, whereas a filled one gives 1.
    EXPECT_EQ(dlg.GetData(nullptr), 0);
    EXPECT_EQ(env.GetArrowSize(), 2);
    EXPECT_EQ(env.GetAutoMakeSheetNum(), 8);
    EXPECT_EQ(env.GetCursorFontSize(), 8);
    EXPECT_EQ(env.GetScaleFontSize(), 8);
    EXPECT_EQ(env.GetDrawAreaBackColor(), 0xFFFFFFu);
    EXPECT_EQ(env.GetSheetBackColor(), 0u);
    EXPECT_EQ(env.GetFontFace(), "System");
    EXPECT_EQ(env.GetFontStyle(), "Italic");
    EXPECT_EQ(env.GetFontStyleNumber(), 0);
    EXPECT_EQ(env.GetFontPointSize(), 8);
    EXPECT_EQ(env.GetWorkDir(), "");
    EXPECT_EQ(env.GetSaveDevSetPC(), 1);
    EXPECT_EQ(env.GetAlarmHighColor(), 0x0000FFu);
    EXPECT_EQ(env.GetAlarmMiddleColor(), 0x00FFFFu);
    EXPECT_EQ(env.GetAlarmLowColor(), 0x00FF00u);
    EXPECT_EQ(env.GetPrintOutline(), 0);
    EXPECT_EQ(env.GetPrintAuto(), 0);
    EXPECT_EQ(env.GetPrintThumbnail(), 1);
    EXPECT_EQ(env.GetPrintHeader(), 1);
}

TEST(SetEnvDlg, KeysRoundTripInTheirFormats)
{
    TempIni ini;
    {
        // This dialog is gone at the end of the block, so the one built further down cannot take
        // its values from this object.
        CSetEnvDlg dlg;
        tEnv env;
        // Loading first gives the settings that are not changed below their defaults, so SetData
        // receives a complete record.
        dlg.GetData(&env);
        env.SetDrawAreaBackColor(0xFFFFFF);
        env.SetSheetBackColor(0x00A0B0C0);
        env.SetWorkDir("/data/measure work");
        env.SetPrintThumbnail(0);
        env.SetArrowSize(4);
        dlg.SetData(&env);
        ASSERT_TRUE(dlg.SaveData());
    }
    // Colours are stored as eight upper-case hex digits padded with zeros, so 0xFFFFFF becomes
    // 00FFFFFF; the flags and sizes are plain decimal.
    EXPECT_EQ(ini.Read("DISPLAY", "DRAW_AREA_BACK_COLOR"), "00FFFFFF");
    EXPECT_EQ(ini.Read("DISPLAY", "SHEET_BACK_COLOR"), "00A0B0C0");
    EXPECT_EQ(ini.Read("FILE", "WORK_DIR"), "/data/measure work");
    EXPECT_EQ(ini.Read("PRINT", "PRINT_THUMBNAIL_ONOFF"), "0");
    // Not changed by this test: the default 1 is written out along with the edited keys.
    EXPECT_EQ(ini.Read("FILE", "SAVE_DEVSET_PC"), "1");
    EXPECT_EQ(ini.Read("DISPLAY", "ARROW_SIZE"), "4");
    CSetEnvDlg again;
    tEnv env;
    again.GetData(&env);
    EXPECT_EQ(env.GetDrawAreaBackColor(), 0xFFFFFFu);
    EXPECT_EQ(env.GetSheetBackColor(), 0x00A0B0C0u);
    EXPECT_EQ(env.GetWorkDir(), "/data/measure work");
    EXPECT_EQ(env.GetPrintThumbnail(), 0);
    EXPECT_EQ(env.GetArrowSize(), 4);
}

TEST(SetEnvDlg, NumbersOutsideTheirRangeKeepTheDefault)
{
    struct Row {
        const char* section;
        const char* key;
        const char* value;
        // A pointer to a getter lets one loop check settings that are read through different
        // methods.
        int32_t (tEnv::*get)() const;
        int32_t expected;
    };
    // The lowest accepted value differs by key: ARROW_SIZE turns 0 down, while AUTO_MAKESHEET_NUM
    // takes 0 and turns down -1. Text that is no number falls back too, and so does 99999999999,
    // which does not fit in 32 bits.
    const Row rows[] = {
        {"DISPLAY", "ARROW_SIZE", "0", &tEnv::GetArrowSize, 2},
        {"DISPLAY", "ARROW_SIZE", "-3", &tEnv::GetArrowSize, 2},
        {"DISPLAY", "ARROW_SIZE", "x", &tEnv::GetArrowSize, 2},
        {"DISPLAY", "ARROW_SIZE", "7", &tEnv::GetArrowSize, 7},
        {"DISPLAY", "AUTO_MAKESHEET_NUM", "0", &tEnv::GetAutoMakeSheetNum, 0},
        {"DISPLAY", "AUTO_MAKESHEET_NUM", "-1", &tEnv::GetAutoMakeSheetNum, 8},
        {"PRINT", "PRINT_HEADER_ONOFF", "5", &tEnv::GetPrintHeader, 1},
        {"PRINT", "PRINT_HEADER_ONOFF", "0", &tEnv::GetPrintHeader, 0},
        {"DISPLAY", "SCALE_DRAW_FONT_SIZE", "99999999999", &tEnv::GetFontPointSize, 8},
    };
    for (const Row& r : rows) {
        // A new INI for each row keeps the key of one row from reaching the next.
        TempIni ini;
        ini.Write(r.section, r.key, r.value);
        CSetEnvDlg dlg;
        tEnv env;
        dlg.GetData(&env);
        EXPECT_EQ((env.*r.get)(), r.expected) << r.key << "=" << r.value;
    }
}

TEST(SetEnvDlg, ThicknessListLengthFollowsTheStoredThickness)
{
    struct Row {
        const char* stored;
        int count;
        int selected;
    };
    // The rows fit a list of 5 to 10 entries whose selected index is the thickness less one: 3
    // still gets 5 entries, 7 gets 7, and 12 is cut to 10 with index 9.
    const Row rows[] = {{"3", 5, 2}, {"7", 7, 6}, {"12", 10, 9}};
    for (const Row& r : rows) {
        TempIni ini;
        ini.Write("DISPLAY", "ARROW_SIZE", r.stored);
        // 3 is within range, so the 8 expected after OK cannot be the stored value simply carried
        // through.
        ini.Write("DISPLAY", "AUTO_MAKESHEET_NUM", "3");
        auto ui = dialogtest::Script();
        // Registered before DoModal, which runs it; the captured row is still alive then because
        // both happen in the same pass of the loop.
        ui->ExpectDialog([&](platform::Dialog& d) {
            auto& dlg = static_cast<CSetEnvDlg&>(d);
            CSetEnvDrawDlg& draw = dlg.DrawPage();
            EXPECT_EQ(draw.GetCount(CSetEnvDrawDlg::IDC_THICKNESS), r.count) << r.stored;
            EXPECT_EQ(draw.GetCurSel(CSetEnvDrawDlg::IDC_THICKNESS), r.selected) << r.stored;
            EXPECT_EQ(dlg.GetShownPage(), CSetEnvDlg::kDraw);
            d.PressEnter();
        }, "Customize");
        CSetEnvDlg dlg;
        ASSERT_EQ(dlg.DoModal(), platform::IDOK);
        tEnv env;
        dlg.GetData(&env);
        // The index turns back into a thickness on OK, so a stored 12 comes back as 9 + 1 = 10.
        EXPECT_EQ(env.GetArrowSize(), r.selected + 1) << r.stored;
        EXPECT_EQ(env.GetAutoMakeSheetNum(), 8); // always 8 after OK
        EXPECT_EQ(ini.Read("DISPLAY", "AUTO_MAKESHEET_NUM"), "8");
    }
}

TEST(SetEnvDlg, TabsShowTheirPagesAndOkTakesEveryPage)
{
    TempIni ini;
    const std::string folder = ini.Dir().string();
    auto ui = dialogtest::Script();
    ui->ExpectDialog([&](platform::Dialog& d) {
        auto& dlg = static_cast<CSetEnvDlg&>(d);
        // A failed ASSERT in here leaves only the handler, not the test, so the checks after
        // DoModal are not skipped by it.
        ASSERT_EQ(dlg.GetCount(CSetEnvDlg::IDC_TABS), 3);
        EXPECT_EQ(dlg.GetItemText(CSetEnvDlg::IDC_TABS, 0), "Draw");
        EXPECT_EQ(dlg.GetItemText(CSetEnvDlg::IDC_TABS, 1), "System");
        EXPECT_EQ(dlg.GetItemText(CSetEnvDlg::IDC_TABS, 2), "Print");
        dialogtest::Shot(dlg.Widget(), "customize_draw");
        // The selection is moved before the notification is raised, so that the handler finds the
        // new tab when it looks.
        dlg.SetCurSel(CSetEnvDlg::IDC_TABS, 1);
        dlg.Fire(CSetEnvDlg::IDC_TABS, platform::Notify::SelChange);
        EXPECT_EQ(dlg.GetShownPage(), CSetEnvDlg::kSystem);
        dialogtest::Shot(dlg.Widget(), "customize_system");
        CSetEnvSystemDlg& system = dlg.SystemPage();
        // The answer to the folder prompt has to be queued before the click that opens it.
        ui->ExpectFolder(folder);
        system.Fire(CSetEnvSystemDlg::IDC_REFERENCE, platform::Notify::Clicked);
        EXPECT_EQ(system.GetText(CSetEnvSystemDlg::IDC_WORK_DIR), folder);
        // One click turns the default 1 into the 0 expected below.
        system.Fire(CSetEnvSystemDlg::IDC_SAVE_TO_DEVICE, platform::Notify::Clicked);
        dlg.SetCurSel(CSetEnvDlg::IDC_TABS, 2);
        dlg.Fire(CSetEnvDlg::IDC_TABS, platform::Notify::SelChange);
        dialogtest::Shot(dlg.Widget(), "customize_print");
        dlg.PrintPage().Fire(CSetEnvPrintDlg::IDC_OUTLINE, platform::Notify::Clicked);
        // OK is pressed while the Print tab is selected, so the folder and the device flag checked
        // below come from a page that is no longer selected.
        d.Fire(platform::IDOK, platform::Notify::Clicked);
    });
    CSetEnvDlg dlg;
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    tEnv env;
    dlg.GetData(&env);
    EXPECT_EQ(env.GetWorkDir(), folder);
    EXPECT_EQ(env.GetSaveDevSetPC(), 0);
    EXPECT_EQ(env.GetPrintOutline(), 1);
    EXPECT_EQ(ini.Read("FILE", "WORK_DIR"), folder);
    EXPECT_EQ(ini.Read("FILE", "SAVE_DEVSET_PC"), "0");
    EXPECT_EQ(ini.Read("PRINT", "PRINT_OUTLINE_ONOFF"), "1");
}

TEST(SetEnvDlg, CancelWritesNothing)
{
    TempIni ini;
    auto ui = dialogtest::Script();
    ui->ExpectDialog([](platform::Dialog& d) {
        // The same click followed by OK stores 1 in the test above, so here only the way of
        // closing differs.
        static_cast<CSetEnvDlg&>(d).PrintPage().Fire(CSetEnvPrintDlg::IDC_OUTLINE, platform::Notify::Clicked);
        d.PressEscape();
    });
    CSetEnvDlg dlg;
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    // Not even the default is written: the key is still missing from the file.
    EXPECT_EQ(ini.Read("PRINT", "PRINT_OUTLINE_ONOFF"), "<unset>");
}

} // namespace
