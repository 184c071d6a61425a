/*
 * Runs the settings dialog of the spreadsheet transfer. OnInitDialog loads the check mark, the
 * path mode and the path from the INI section, and the click handlers keep m_transfer and m_mode
 * current while the dialog is open. A typed path stays in the edit field until OnCancel reads it
 * back, tests it and writes all three values, so nothing is saved before the dialog closes.
 */
#include "app/export/DlgExcelTransport.h"

#include <QLineEdit>

#include <algorithm>

#include "app/export/ExportPaths.h"
#include "app/export/ExportStrings.h"
#include "framework/Settings.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

constexpr const char* kSection = "DDE_EXCEL";

// A text of blanks alone comes back empty: the first erase removes everything, and the second then
// finds no last character.
std::string Trimmed(std::string s)
{
    const char* blanks = " \t\r\n";
    s.erase(0, s.find_first_not_of(blanks));
    const size_t end = s.find_last_not_of(blanks);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

} // namespace

CDlgExcelTransport::CDlgExcelTransport() : Dialog(ExportString(IDS_EXCEL_TITLE)) {}

bool CDlgExcelTransport::FindSpreadsheetProgram(std::string& folder)
{
    // Excel registers its open command in the Windows registry; this system
    // has neither.
    folder.clear();
    // With this result the automatic mode ends with an empty path, and the branches that join the
    // folder with EXCEL.EXE are not entered.
    return false;
}

void CDlgExcelTransport::OnCreateControls()
{
    using platform::ControlKind;
    using platform::Place;
    AddControl(IDC_EXECUTE, ControlKind::CheckBox, ExportString(IDS_EXCEL_EXECUTE), Place{0, 0, 1, 3});
    AddControl(IDC_AUTO, ControlKind::Radio, ExportString(IDS_EXCEL_AUTO), Place{1, 0}, kGroup);
    AddControl(IDC_MANUAL, ControlKind::Radio, ExportString(IDS_EXCEL_MANUAL), Place{1, 1});
    AddControl(-1, ControlKind::Static, ExportString(IDS_EXCEL_PATH_LABEL), Place{2, 0, 1, 3});
    AddControl(IDC_PATH, ControlKind::Edit, {}, Place{3, 0, 1, 2});
    AddControl(IDC_BROWSE, ControlKind::Button, ExportString(IDS_CSV_BROWSE), Place{3, 2});
    AddControl(platform::IDCANCEL, ControlKind::Button, ExportString(IDS_EXCEL_CLOSE), Place{4, 2});
    if (QWidget* edit = Control(IDC_PATH))
        edit->setMinimumWidth(360);
    // The tick is copied to m_transfer at each click, because OnCancel saves that member and not
    // the control.
    On(IDC_EXECUTE, platform::Notify::Clicked, [this] { m_transfer = GetCheck(IDC_EXECUTE) ? 1 : 0; });
    On(IDC_AUTO, platform::Notify::Clicked, [this] { OnAuto(); });
    On(IDC_MANUAL, platform::Notify::Clicked, [this] { OnManual(); });
    On(IDC_BROWSE, platform::Notify::Clicked, [this] { OnBrowse(); });
}

bool CDlgExcelTransport::OnInitDialog()
{
    const std::string ini = GetIniFileName();
    m_transfer = platform::ProfileGetInt(kSection, "EXCEL_CHECKBOX_FLAG", 0, ini);
    SetCheck(IDC_EXECUTE, m_transfer ? 1 : 0);
    m_mode = platform::ProfileGetInt(kSection, "EXCEL_PATH_MODE", 0, ini);
    m_path.clear();
    // Mode 0 is the automatic search, mode 1 a typed path. A program that is not found raises no
    // message here, unlike in OnAuto.
    if (m_mode == 0) {
        std::string folder;
        if (FindSpreadsheetProgram(folder))
            m_path = platform::JoinPath(folder, "EXCEL.EXE");
        CheckRadioButton(IDC_AUTO, IDC_MANUAL, IDC_AUTO);
        EnablePath(false);
    } else if (m_mode == 1) {
        m_path = platform::ProfileGetString(kSection, "EXCEL_PATH", "", ini);
        if (m_path.size() > kMaxPath)
            m_path.resize(kMaxPath);
        CheckRadioButton(IDC_AUTO, IDC_MANUAL, IDC_MANUAL);
        EnablePath(true);
    }
    SetText(IDC_PATH, m_path);
    return Dialog::OnInitDialog();
}

void CDlgExcelTransport::EnablePath(bool on)
{
    Enable(IDC_PATH, on);
    Enable(IDC_BROWSE, on);
}

void CDlgExcelTransport::OnAuto()
{
    std::string folder;
    if (FindSpreadsheetProgram(folder)) {
        m_path = platform::JoinPath(folder, "EXCEL.EXE");
    } else {
        m_path.clear();
        platform::GetUi().MessageBox(ExportString(IDS_EXCEL_NOT_FOUND), Title(), platform::MB_OK);
    }
    // The result of the search replaces whatever was typed, and OnManual does not bring the typed
    // path back.
    SetText(IDC_PATH, m_path);
    m_mode = 0;
    EnablePath(false);
}

void CDlgExcelTransport::OnManual()
{
    m_mode = 1;
    EnablePath(true);
}

void CDlgExcelTransport::OnBrowse()
{
    platform::FileRequest request;
    request.open = true;
    request.filter = ExportString(IDS_EXCEL_EXE_FILTER);
    request.mustExist = true;
    request.initialDir = platform::FileDir(GetText(IDC_PATH));
    if (auto answer = platform::GetUi().ChooseFile(request))
        SetText(IDC_PATH, answer->path);
}

bool CDlgExcelTransport::Confirm(uint32_t id)
{
    if (platform::GetUi().MessageBox(ExportString(id), Title(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
        platform::IDYES)
        return true;
    // After a "No" the whole path is selected and has the focus, so typing replaces it.
    SetFocus(IDC_PATH);
    if (auto* edit = qobject_cast<QLineEdit*>(Control(IDC_PATH))) {
        edit->selectAll();
        edit->end(true);
    }
    return false;
}

void CDlgExcelTransport::OnCancel()
{
    m_path = Trimmed(GetText(IDC_PATH));
    // The path is tested only while the transfer is ticked; otherwise an unfinished one may be
    // saved. A "No" returns before anything is written and leaves the dialog open.
    if (GetCheck(IDC_EXECUTE)) {
        if (m_path.empty()) {
            if (!Confirm(IDS_EXCEL_PATH_EMPTY_ASK))
                return;
        } else if (!platform::FileExists(m_path) || platform::IsDirectory(m_path)) {
            if (!Confirm(IDS_EXCEL_PATH_MISSING_ASK))
                return;
        } else if (!exportpaths::EndsWithNoCase(m_path, "EXCEL.EXE")) {
            if (!Confirm(IDS_EXCEL_PATH_INVALID_ASK))
                return;
        }
    }
    const std::string ini = GetIniFileName();
    platform::ProfileWriteInt(kSection, "EXCEL_CHECKBOX_FLAG", m_transfer ? 1 : 0, ini);
    platform::ProfileWriteInt(kSection, "EXCEL_PATH_MODE", m_mode, ini);
    // Cut to the length that OnInitDialog accepts. After a failed automatic search the field is
    // empty, so the stored path is emptied too.
    platform::ProfileWriteString(kSection, "EXCEL_PATH", m_path.substr(0, kMaxPath), ini);
    Dialog::OnCancel();
}

void CDlgExcelTransport::PressEnter()
{
    // With the focus anywhere else, such as in the path field, Enter ends here without effect.
    const int focus = GetFocusId();
    if (focus == platform::IDCANCEL || focus == IDC_BROWSE)
        Dialog::PressEnter();
}
