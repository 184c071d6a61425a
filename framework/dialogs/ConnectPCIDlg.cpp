/*
 * Lets the user pick the number of a PCI board and keeps it in m_pci. OnInitDialog selects the
 * held number in the list, and the change handler, OnOK and GetData copy the selection back.
 * SetData only stores the record, so it must come before OnInitDialog for its number to be shown.
 */
#include "framework/dialogs/ConnectPCIDlg.h"

#include <QWidget>

#include <string>

#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

CConnectPCIDlg::CConnectPCIDlg(platform::MessageTarget* parent) : CChildDlg(parent) { RegisterDialogStrings(); }

CConnectPCIDlg::~CConnectPCIDlg() { Dialog::DestroyWindow(); }

bool CConnectPCIDlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CConnectPCIDlg::OnCreateControls()
{
    AddControl(IDC_DEVICE_NO + 100, ControlKind::Static, DlgString(IDS_DEVICE_NUMBER));
    AddControl(IDC_DEVICE_NO, ControlKind::DropList);
    MoveControl(IDC_DEVICE_NO + 100, Rect{8, 8, 130, 30});
    MoveControl(IDC_DEVICE_NO, Rect{134, 6, 220, 30});
    On(IDC_DEVICE_NO, platform::Notify::SelChange, [this] { OnSelchangeComboPciDeviceNo(); });
    if (QWidget* w = Widget())
        w->setFixedSize(230, 40);
}

bool CConnectPCIDlg::OnInitDialog()
{
    ResetContent(IDC_DEVICE_NO);
    for (int n = 1; n <= 8; ++n)
        AddString(IDC_DEVICE_NO, std::to_string(n));
    // The row is the device number, one less than the text: "3" is row 2 and device 2. A held
    // number outside 0 to 7 selects row 0.
    const int held = m_pci.GetDeviceNo();
    SetCurSel(IDC_DEVICE_NO, held >= 0 && held <= 7 ? held : 0);
    return false;
}

void CConnectPCIDlg::OnSelchangeComboPciDeviceNo()
{
    const int i = GetCurSel(IDC_DEVICE_NO);
    if (i >= 0 && i < 8)
        m_pci.SetDeviceNo(i);
}

void CConnectPCIDlg::OnOK()
{
    const int i = GetCurSel(IDC_DEVICE_NO);
    if (i < 0 || i > 7)
        return;
    m_pci.SetDeviceNo(i);
}

int CConnectPCIDlg::SetData(const tPciInf& inf)
{
    m_pci = inf;
    return 1;
}

int CConnectPCIDlg::GetData(tPciInf& inf)
{
    if (IsCreated())
        OnSelchangeComboPciDeviceNo();
    inf = m_pci;
    return 1;
}
