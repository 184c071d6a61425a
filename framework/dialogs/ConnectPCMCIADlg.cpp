/*
 * Lets the user pick a PC card by name and number and keeps both in m_pcmcia. The names come from
 * the caller through SetDeviceNameList, and both they and the record from SetData must be there
 * before OnInitDialog, the one place that fills the lists. After that the lists lead: the change
 * handlers, OnOK and GetData copy their selections into the record.
 */
#include "framework/dialogs/ConnectPCMCIADlg.h"

#include <QWidget>

#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

CConnectPCMCIADlg::CConnectPCMCIADlg(platform::MessageTarget* parent) : CChildDlg(parent) { RegisterDialogStrings(); }

CConnectPCMCIADlg::~CConnectPCMCIADlg() { Dialog::DestroyWindow(); }

bool CConnectPCMCIADlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CConnectPCMCIADlg::SetDeviceNameList(const std::vector<std::string>& names) { m_names = names; }

void CConnectPCMCIADlg::OnCreateControls()
{
    AddControl(IDC_DEVICE_NAME + 100, ControlKind::Static, DlgString(IDS_CONNECT_DEVICE));
    AddControl(IDC_DEVICE_NAME, ControlKind::DropList);
    AddControl(IDC_DEVICE_NO + 100, ControlKind::Static, DlgString(IDS_DEVICE_NUMBER));
    AddControl(IDC_DEVICE_NO, ControlKind::DropList);
    MoveControl(IDC_DEVICE_NAME + 100, Rect{8, 8, 130, 30});
    MoveControl(IDC_DEVICE_NAME, Rect{134, 6, 300, 30});
    MoveControl(IDC_DEVICE_NO + 100, Rect{8, 40, 130, 62});
    MoveControl(IDC_DEVICE_NO, Rect{134, 38, 220, 62});
    On(IDC_DEVICE_NO, platform::Notify::SelChange, [this] { OnCbnSelchangeComboPcmciaDeviceNo(); });
    On(IDC_DEVICE_NAME, platform::Notify::SelChange, [this] { OnCbnSelchangeComboPcmciaDeviceName(); });
    if (QWidget* w = Widget())
        w->setFixedSize(310, 72);
}

bool CConnectPCMCIADlg::OnInitDialog()
{
    ResetContent(IDC_DEVICE_NO);
    for (int n = 1; n <= 8; ++n)
        AddString(IDC_DEVICE_NO, std::to_string(n));
    // The row equals the device number, so a held 4 selects the text "5"; a number outside 0 to 7
    // falls back to row 0.
    const int held = m_pcmcia.GetDeviceNo();
    SetCurSel(IDC_DEVICE_NO, held >= 0 && held <= 7 ? held : 0);
    ResetContent(IDC_DEVICE_NAME);
    for (size_t i = 0; i < m_names.size(); ++i)
        SetItemData(IDC_DEVICE_NAME, AddString(IDC_DEVICE_NAME, m_names[i]), i);
    SetCurSel(IDC_DEVICE_NAME, m_names.empty() ? -1 : 0);
    // Brings the record in line with the row just selected, so its name is the first one offered,
    // or empty when there are no names.
    OnCbnSelchangeComboPcmciaDeviceName();
    return false;
}

void CConnectPCMCIADlg::OnCbnSelchangeComboPcmciaDeviceNo()
{
    const int i = GetCurSel(IDC_DEVICE_NO);
    if (i >= 0 && i < 8)
        m_pcmcia.SetDeviceNo(i);
}

void CConnectPCMCIADlg::OnCbnSelchangeComboPcmciaDeviceName()
{
    const int i = GetCurSel(IDC_DEVICE_NAME);
    m_pcmcia.SetDeviceName(i >= 0 ? GetItemText(IDC_DEVICE_NAME, i) : std::string());
}

void CConnectPCMCIADlg::OnOK()
{
    const int i = GetCurSel(IDC_DEVICE_NO);
    // Both choices are tested before either is stored, so a missing one leaves the record as it
    // was.
    if (i < 0 || i > 7 || GetCurSel(IDC_DEVICE_NAME) < 0)
        return;
    OnCbnSelchangeComboPcmciaDeviceNo();
    OnCbnSelchangeComboPcmciaDeviceName();
}

int CConnectPCMCIADlg::SetData(const tPcmciaInf& inf)
{
    m_pcmcia = inf;
    return 1;
}

int CConnectPCMCIADlg::GetData(tPcmciaInf& inf)
{
    // Without a window there are no selections to read, and the record goes out as SetData left
    // it.
    if (IsCreated()) {
        OnCbnSelchangeComboPcmciaDeviceNo();
        OnCbnSelchangeComboPcmciaDeviceName();
    }
    inf = m_pcmcia;
    return 1;
}
