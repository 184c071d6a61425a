/*
 * Carries the four print options between the page's members and its check boxes: Show fills the
 * boxes when the page opens, and Take reads them back.
 */
#include "framework/dialogs/SetEnvPrintDlg.h"

#include <QWidget>

#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

CSetEnvPrintDlg::~CSetEnvPrintDlg() { Dialog::DestroyWindow(); }

void CSetEnvPrintDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_OUTLINE, ControlKind::CheckBox, DlgString(IDS_ENV_PRINT_OUTLINE), {8, 12, 440, 36}},
                 {IDC_FIT, ControlKind::CheckBox, DlgString(IDS_ENV_PRINT_FIT), {8, 44, 440, 68}},
                 {IDC_THUMBNAIL, ControlKind::CheckBox, DlgString(IDS_ENV_PRINT_THUMBNAIL), {8, 76, 440, 100}},
                 {IDC_HEADER, ControlKind::CheckBox, DlgString(IDS_ENV_PRINT_HEADER), {8, 108, 440, 132}}},
                {448, 274});
}

bool CSetEnvPrintDlg::OnInitDialog()
{
    Show();
    return false;
}

void CSetEnvPrintDlg::Show()
{
    // Without a window there is nothing to fill; OnInitDialog calls Show once the controls exist.
    if (!IsCreated())
        return;
    SetCheck(IDC_OUTLINE, outline ? 1 : 0);
    SetCheck(IDC_FIT, fit ? 1 : 0);
    SetCheck(IDC_THUMBNAIL, thumbnail ? 1 : 0);
    SetCheck(IDC_HEADER, header ? 1 : 0);
}

void CSetEnvPrintDlg::Take()
{
    // Without a window the members keep the values they were given, so the owner can copy them
    // back regardless.
    if (!IsCreated())
        return;
    // Reduced to 0 or 1, the two values a flag has in the settings.
    outline = GetCheck(IDC_OUTLINE) ? 1 : 0;
    fit = GetCheck(IDC_FIT) ? 1 : 0;
    thumbnail = GetCheck(IDC_THUMBNAIL) ? 1 : 0;
    header = GetCheck(IDC_HEADER) ? 1 : 0;
}
