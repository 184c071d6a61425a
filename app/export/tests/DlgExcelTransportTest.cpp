// The spreadsheet transfer settings: what the dialog shows of the INI file,
// the questions about a doubtful path before it is saved, and keys that must
// not close it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "UserInput.h"
#include "app/export/DlgExcelTransport.h"
#include "app/export/ExportStrings.h"
#include "framework/tests/TempIni.h"
#include "platform/core/File.h"
#include "platform/ui/ScriptedUi.h"

namespace {

using Dlg = CDlgExcelTransport;

// Runs the dialog against an INI file in a temporary folder, with message boxes answered from a
// script. The dialog is declared last and so destroyed first, while the scripted UI and the folder
// still exist.
class ExcelSettings : public ::testing::Test {
protected:
    // Whatever the scripted UI reports as a problem fails the test.
    ExcelSettings() : ui([](const std::string& s) { ADD_FAILURE() << s; }) { ui.Install(); }

    Dlg& Open()
    {
        // The dialog shows what the INI file holds when it is opened, so a test that writes new
        // keys must open a new dialog to see them.
        dlg = std::make_unique<Dlg>();
        exporttest::ShowDialog(*dlg);
        return *dlg;
    }
    void Click(int id) { exporttest::Click(*dlg, id); }
    void TypePath(const std::string& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(dlg->Control(Dlg::IDC_PATH));
        edit->clear();
        // The text goes in as key presses, the way a user enters it, rather than by setting the
        // field.
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    // A missing key and an empty value both read as "".
    std::string Saved(const char* key) { return platform::ProfileGetString("DDE_EXCEL", key, "", folder.Ini()); }

    TempIni folder;
    platform::ScriptedUi ui;
    std::unique_ptr<Dlg> dlg;
};

TEST_F(ExcelSettings, OpensWithTheSavedSettings)
{
    // With no keys in the file the transfer is off and the mode is Auto, which locks the path and
    // its browse button.
    Open();
    EXPECT_EQ(dlg->GetCheck(Dlg::IDC_EXECUTE), 0);
    EXPECT_EQ(dlg->GetCheckedRadioButton(Dlg::IDC_AUTO, Dlg::IDC_MANUAL), Dlg::IDC_AUTO);
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_PATH));
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_BROWSE));
    EXPECT_EQ(dlg->GetText(Dlg::IDC_PATH), "") << "nothing registered here";

    folder.Write("DDE_EXCEL", "EXCEL_CHECKBOX_FLAG", "1");
    folder.Write("DDE_EXCEL", "EXCEL_PATH_MODE", "1");
    folder.Write("DDE_EXCEL", "EXCEL_PATH", "/opt/office/EXCEL.EXE");
    Open();
    EXPECT_EQ(dlg->GetCheck(Dlg::IDC_EXECUTE), 1);
    EXPECT_EQ(dlg->GetCheckedRadioButton(Dlg::IDC_AUTO, Dlg::IDC_MANUAL), Dlg::IDC_MANUAL);
    EXPECT_TRUE(dlg->IsEnabled(Dlg::IDC_PATH));
    EXPECT_EQ(dlg->GetText(Dlg::IDC_PATH), "/opt/office/EXCEL.EXE");

    // Auto finds no Excel: the path goes, the user is told, Auto stays.
    ui.ExpectMessage(ExportString(IDS_EXCEL_NOT_FOUND), platform::IDOK, platform::MB_OK);
    Click(Dlg::IDC_AUTO);
    EXPECT_EQ(dlg->GetText(Dlg::IDC_PATH), "");
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_PATH));
    // The box was loaded as checked, so one click turns the transfer off.
    Click(Dlg::IDC_EXECUTE);
    // IDCANCEL is the Close button here: it saves the settings rather than dropping them.
    Click(platform::IDCANCEL);
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_EQ(Saved("EXCEL_PATH_MODE"), "0");
    EXPECT_EQ(Saved("EXCEL_CHECKBOX_FLAG"), "0");
    EXPECT_EQ(Saved("EXCEL_PATH"), "");
}

TEST_F(ExcelSettings, ADoubtfulPathIsSavedOnlyAfterYes)
{
    const std::string lower = (folder.Dir() / "excel.exe").string();
    const std::string other = (folder.Dir() / "calc.exe").string();
    // Empty files are enough, since the path is judged by its existence and file name, not by
    // content.
    platform::WriteFileAtomic(lower, "");
    platform::WriteFileAtomic(other, "");
    struct Case {
        std::string path;
        uint32_t question; // 0: no question
    };
    // In turn: only spaces, which counts as empty; no such file; a file that exists under another
    // name; and a good path, accepted in lower case and with spaces around it.
    const Case cases[] = {
        {"   ", IDS_EXCEL_PATH_EMPTY_ASK},
        {(folder.Dir() / "none/EXCEL.EXE").string(), IDS_EXCEL_PATH_MISSING_ASK},
        {other, IDS_EXCEL_PATH_INVALID_ASK},
        {"  " + lower + " ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        folder.Write("DDE_EXCEL", "EXCEL_PATH_MODE", "1");
        // The turn before saved the flag as 1. Resetting it makes the click below switch the
        // transfer on each time, not off.
        folder.Write("DDE_EXCEL", "EXCEL_CHECKBOX_FLAG", "0");
        Open();
        Click(Dlg::IDC_EXECUTE);
        TypePath(c.path);
        if (c.question) {
            // Answering No keeps the dialog open, with the focus in the path and its whole text
            // selected, spaces included, ready to be typed over.
            ui.ExpectMessage(ExportString(c.question), platform::IDNO, platform::MB_YESNO);
            Click(platform::IDCANCEL);
            EXPECT_FALSE(dlg->IsEnded());
            EXPECT_EQ(dlg->GetFocusId(), Dlg::IDC_PATH);
            auto* edit = qobject_cast<QLineEdit*>(dlg->Control(Dlg::IDC_PATH));
            EXPECT_EQ(edit->selectedText().toStdString(), c.path);
            // This answer is for the second Close below, which asks the same question again.
            ui.ExpectMessage(ExportString(c.question), platform::IDYES, platform::MB_YESNO);
        }
        Click(platform::IDCANCEL);
        EXPECT_TRUE(dlg->IsEnded());
        EXPECT_EQ(Saved("EXCEL_CHECKBOX_FLAG"), "1");
        EXPECT_EQ(Saved("EXCEL_PATH_MODE"), "1");
        std::string trimmed = c.path;
        // For a path of spaces only, find_first_not_of gives npos and erase clears the string; the
        // next line then works on an empty string, because npos + 1 is 0.
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        EXPECT_EQ(Saved("EXCEL_PATH"), trimmed);
    }
}

TEST_F(ExcelSettings, WithTheTransferOffAnyPathIsSavedWithoutAQuestion)
{
    folder.Write("DDE_EXCEL", "EXCEL_PATH_MODE", "1");
    Open();
    // The path names no existing file, yet no message is scripted, since the path is questioned
    // only while the transfer is on.
    TypePath("nowhere");
    // Enter in the path does not close the dialog; Escape closes it as Close does.
    QTest::keyClick(dlg->Control(Dlg::IDC_PATH), Qt::Key_Return);
    dlg->PressEnter();
    EXPECT_FALSE(dlg->IsEnded());
    dlg->PressEscape();
    EXPECT_TRUE(dlg->IsEnded());
    EXPECT_EQ(Saved("EXCEL_PATH"), "nowhere");
    EXPECT_EQ(Saved("EXCEL_CHECKBOX_FLAG"), "0");
}

} // namespace
