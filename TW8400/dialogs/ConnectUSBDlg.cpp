/*
 * Keeps a USB record and a drop list of the numbers 1 to 8 in step: the record sets the list when
 * the window is initialised, and the list writes the record on a change, on OK and in GetData.
 */
#include "TW8400/dialogs/ConnectUSBDlg.h"

#include <QWidget>

#include <string>

#include "TW8400/TW8400Strings.h"

using platform::ControlKind;
using platform::Rect;

CConnectUSBDlg::CConnectUSBDlg(platform::MessageTarget* parent) : CChildDlg(parent) {}

CConnectUSBDlg::~CConnectUSBDlg() { Dialog::DestroyWindow(); }

bool CConnectUSBDlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CConnectUSBDlg::OnCreateControls()
{
    AddControl(IDC_DEVICE_NO + 1, ControlKind::Static, LoadModuleString(IDS_TW8400_DEVICE_NUMBER));
    AddControl(IDC_DEVICE_NO, ControlKind::DropList);
    MoveControl(IDC_DEVICE_NO + 1, Rect{8, 8, 140, 30});
    MoveControl(IDC_DEVICE_NO, Rect{144, 6, 230, 30});
    On(IDC_DEVICE_NO, platform::Notify::SelChange, [this] { OnSelchangeComboUSBDeviceNo(); });
    if (QWidget* w = Widget())
        w->setFixedSize(240, 40);
}

bool CConnectUSBDlg::OnInitDialog()
{
    ResetContent(IDC_DEVICE_NO);
    for (int n = 1; n <= 8; ++n)
        AddString(IDC_DEVICE_NO, std::to_string(n));
    const int held = m_usb.GetDeviceNo();
    // List positions run from 0 and device numbers from 1, so a held 3 selects position 2. A
    // number outside 1 to 8, such as 0, shows the first entry.
    SetCurSel(IDC_DEVICE_NO, held >= 1 && held <= 8 ? held - 1 : 0);
    return false;
}

void CConnectUSBDlg::OnSelchangeComboUSBDeviceNo()
{
    const int i = GetCurSel(IDC_DEVICE_NO);
    // With nothing selected the index is negative and the held number stays.
    if (i >= 0 && i <= 7)
        m_usb.SetDeviceNo(i + 1);
}

int CConnectUSBDlg::GetData(tUsbInf& inf)
{
    if (IsCreated())
        OnSelchangeComboUSBDeviceNo();
    inf = m_usb;
    return 1;
}

int CConnectUSBDlg::SetData(const tUsbInf& inf)
{
    m_usb = inf;
    return 1;
}
