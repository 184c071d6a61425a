/*
 * Edits the two numbers of a linear conversion, with m_a and m_b as the stored values behind the
 * edits. SetData stores and shows them; GetData first takes in the edits through UpdateDlgData and
 * hands the values out only if both were accepted. Without a window the stored values serve alone,
 * so the page can be filled before Create.
 */
#include "framework/dialogs/PhysConvABDlg.h"

#include <QWidget>

#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_Y_LABEL = 2282, IDC_X_LABEL = 2283, IDC_A_CAPTION = 2284, IDC_B_CAPTION = 2285;
} // namespace

CPhysConvABDlg::CPhysConvABDlg(platform::MessageTarget* parent) : CChildDlg(parent) {}

// Closes the window while m_editA and m_editB, attached to its controls, still exist.
CPhysConvABDlg::~CPhysConvABDlg() { Dialog::DestroyWindow(); }

bool CPhysConvABDlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CPhysConvABDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_A_CAPTION, ControlKind::Static, DlgString(IDS_GRADIENT), {30, 2, 170, 20}},
                 {IDC_B_CAPTION, ControlKind::Static, DlgString(IDS_OFFSET), {204, 2, 320, 20}},
                 {IDC_Y_LABEL, ControlKind::Static, "Y=", {4, 24, 28, 46}},
                 {IDC_A, ControlKind::Edit, {}, {30, 22, 170, 46}},
                 {IDC_X_LABEL, ControlKind::Static, "X+", {176, 24, 200, 46}},
                 {IDC_B, ControlKind::Edit, {}, {204, 22, 320, 46}}},
                {326, 52});
}

bool CPhysConvABDlg::OnInitDialog()
{
    m_editA.SubclassDlgItem(IDC_A, *this);
    m_editB.SubclassDlgItem(IDC_B, *this);
    ShowValues();
    return false;
}

void CPhysConvABDlg::ShowValues()
{
    // SetData may come before the window; OnInitDialog calls this again to show what was stored.
    if (!IsCreated())
        return;
    Dialog::SetText(IDC_A, FormatDialogNumber(m_a, m_formatA));
    Dialog::SetText(IDC_B, FormatDialogNumber(m_b, m_formatB));
}

void CPhysConvABDlg::SetData(double a, double b)
{
    m_a = a;
    m_b = b;
    ShowValues();
}

int CPhysConvABDlg::GetData(double& a, double& b)
{
    if (!UpdateDlgData(1))
        return 0;
    a = m_a;
    b = m_b;
    return 1;
}

void CPhysConvABDlg::EnableCtrl(int enable)
{
    Enable(IDC_A, enable != 0);
    Enable(IDC_B, enable != 0);
}

int CPhysConvABDlg::UpdateDlgData(int toData)
{
    if (!IsCreated())
        return 1;
    if (toData) {
        // Both texts are parsed into locals first, so a bad B does not leave a new A beside the
        // old B.
        double a = 0, b = 0;
        if (!ParseWholeNumber(Dialog::GetText(IDC_A), a)) {
            SetFocus(IDC_A);
            return 0;
        }
        if (!ParseWholeNumber(Dialog::GetText(IDC_B), b)) {
            SetFocus(IDC_B);
            return 0;
        }
        m_a = a;
        m_b = b;
    }
    // Runs in both directions: after a successful read it rewrites the accepted numbers in the
    // page's own format.
    ShowValues();
    return 1;
}
