/*
 * Edits the work folder and the switch for saving to the device: Show fills the controls from the
 * members, Take reads them back, and the reference button puts a chosen folder into the edit.
 */
#include "framework/dialogs/SetEnvSystemDlg.h"

#include <QWidget>

#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "framework/dialogs/FolderDialog.h"
#include "framework/dialogs/EnvRecord.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_WORK_LABEL = 1037;
} // namespace

CSetEnvSystemDlg::~CSetEnvSystemDlg() { Dialog::DestroyWindow(); }

void CSetEnvSystemDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_WORK_LABEL, ControlKind::Static, DlgString(IDS_ENV_WORK_AREA), {8, 12, 440, 32}},
                 {IDC_WORK_DIR, ControlKind::Edit, {}, {8, 36, 350, 60}},
                 {IDC_REFERENCE, ControlKind::Button, DlgString(IDS_ENV_REFERENCE), {356, 34, 440, 62}},
                 {IDC_SAVE_TO_DEVICE, ControlKind::CheckBox, DlgString(IDS_ENV_SAVE_TO_DEVICE), {8, 80, 440, 104}}},
                {448, 274});
    On(IDC_REFERENCE, platform::Notify::Clicked, [this] { OnReference(); });
}

bool CSetEnvSystemDlg::OnInitDialog()
{
    Show();
    return false;
}

void CSetEnvSystemDlg::Show()
{
    if (!IsCreated())
        return;
    Dialog::SetText(IDC_WORK_DIR, workDir);
    SetCheck(IDC_SAVE_TO_DEVICE, saveDevSetPC ? 1 : 0);
}

void CSetEnvSystemDlg::Take()
{
    if (!IsCreated())
        return;
    // The text passes through a temporary record, so workDir ends up as the record's own field
    // returns it, including any shortening done there.
    tEnv cut;
    cut.SetWorkDir(Dialog::GetText(IDC_WORK_DIR));
    workDir = cut.GetWorkDir();
    saveDevSetPC = GetCheck(IDC_SAVE_TO_DEVICE) ? 1 : 0;
}

// Changes the edit alone; workDir follows when Take runs, so cancelling the settings dialog leaves
// it as it was.
void CSetEnvSystemDlg::OnReference()
{
    CFolderDialog folder(this);
    folder.m_title = DlgString(IDS_SELECT_WORK_FOLDER);
    folder.m_path = Dialog::GetText(IDC_WORK_DIR);
    // A cancelled choice or an empty path keeps the text already in the edit.
    if (folder.DoModal() == platform::IDOK && !folder.GetPathName().empty())
        Dialog::SetText(IDC_WORK_DIR, folder.GetPathName());
}
