/*
 * Builds a child page with a caption and three buttons and gives each button its colour from the
 * high, middle and low members.
 */
#include "framework/dialogs/SetEnvAlarmDlg.h"

#include <QWidget>

#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

// The window goes while m_buttons, attached to its controls, still exist; members are destroyed
// after this body.
CSetEnvAlarmDlg::~CSetEnvAlarmDlg() { Dialog::DestroyWindow(); }

void CSetEnvAlarmDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_HIGH - 1, ControlKind::Static, DlgString(IDS_ENV_MARKING_COLOR), {8, 12, 200, 32}},
                 {IDC_HIGH, ControlKind::Button, {}, {8, 40, 68, 66}},
                 {IDC_MIDDLE, ControlKind::Button, {}, {78, 40, 138, 66}},
                 {IDC_LOW, ControlKind::Button, {}, {148, 40, 208, 66}}},
                {448, 274});
}

bool CSetEnvAlarmDlg::OnInitDialog()
{
    const int ids[3] = {IDC_HIGH, IDC_MIDDLE, IDC_LOW};
    for (int i = 0; i < 3; ++i)
        m_buttons[i].SubclassDlgItem(ids[i], *this);
    Show();
    return false;
}

void CSetEnvAlarmDlg::Show()
{
    // Same order as the ids in OnInitDialog, so button i gets the colour that belongs to its
    // control.
    const uint32_t colors[3] = {high, middle, low};
    for (int i = 0; i < 3; ++i)
        m_buttons[i].SetOffColor(colors[i]);
}
