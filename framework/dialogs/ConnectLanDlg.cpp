/*
 * Lets the user give a device's LAN address by typing it or picking a recent one, and turns the
 * choice into a checked tTcpInf. m_mode decides which of the two fields is enabled and read;
 * OnInitDialog, SetData and the radio buttons set it. m_tcp holds the last accepted address, and
 * with a window GetData replaces it only once the text of the active field has parsed. A history
 * list must be given before OnInitDialog runs, because the combo is filled only there.
 */
#include "framework/dialogs/ConnectLanDlg.h"

#include <QWidget>

#include <cstdio>
#include <vector>

#include "framework/Device.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;
using platform::Rect;

CConnectLanDlg::CConnectLanDlg(platform::MessageTarget* parent) : CChildDlg(parent)
{
    RegisterDialogStrings();
    m_tcp.SetAddress("127.0.0.1");
}

CConnectLanDlg::~CConnectLanDlg() { Dialog::DestroyWindow(); }

bool CConnectLanDlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CConnectLanDlg::OnCreateControls()
{
    // The two radio buttons next to each other: they are one group.
    AddControls(*this,
                {{IDC_TYPING_MODE, ControlKind::Radio, DlgString(IDS_IP_ADDRESS), {8, 8, 150, 32}, kGroup},
                 {IDC_HISTORY_MODE, ControlKind::Radio, DlgString(IDS_ACCESS_HISTORY), {8, 42, 150, 66}},
                 {IDC_ADDRESS, ControlKind::Edit, {}, {154, 8, 330, 32}},
                 {IDC_HISTORY, ControlKind::Combo, {}, {154, 42, 330, 66}}},
                {340, 74});
    On(IDC_TYPING_MODE, platform::Notify::Clicked, [this] { OnRadioAddrSel(); });
    On(IDC_HISTORY_MODE, platform::Notify::Clicked, [this] { OnRadioAddrSel(); });
}

bool CConnectLanDlg::OnInitDialog()
{
    ResetContent(IDC_HISTORY);
    std::vector<std::string> recent;
    // A list given through SetHistory wins even when it is empty; the default recent addresses are
    // fetched only when none was given.
    if (m_history)
        recent = *m_history;
    else
        CDevice::GetRecentAddrList(recent, nullptr);
    for (const std::string& address : recent)
        AddString(IDC_HISTORY, address);
    SetCurSel(IDC_HISTORY, GetCount(IDC_HISTORY) > 0 ? 0 : -1);
    const std::string held = m_tcp.GetAddressText();
    if (!held.empty())
        Dialog::SetText(IDC_ADDRESS, held);
    // One recent address is enough to start in history mode; the held address then waits in the
    // disabled edit field.
    m_mode = recent.empty() ? 0 : 1;
    SetRadioIndex(IDC_TYPING_MODE, m_mode);
    EnableByMode();
    return false;
}

void CConnectLanDlg::EnableByMode()
{
    Enable(IDC_HISTORY, m_mode == 1);
    Enable(IDC_ADDRESS, m_mode == 0);
}

void CConnectLanDlg::OnRadioAddrSel()
{
    m_mode = GetRadioIndex(IDC_TYPING_MODE) == 1 ? 1 : 0;
    EnableByMode();
}

int CConnectLanDlg::SetData(const tTcpInf& inf)
{
    // Without a window the address is only kept, and OnInitDialog puts it in the edit field later.
    m_tcp = inf;
    if (IsCreated()) {
        m_mode = 0;
        SetRadioIndex(IDC_TYPING_MODE, 0);
        Dialog::SetText(IDC_ADDRESS, m_tcp.GetAddressText());
        EnableByMode();
    }
    return 1;
}

int CConnectLanDlg::GetData(tTcpInf& inf)
{
    if (IsCreated()) {
        // Reads the radio buttons again, so that the field taken below matches what is checked
        // now.
        OnRadioAddrSel();
        const int field = m_mode == 1 ? IDC_HISTORY : IDC_ADDRESS;
        // In history mode the chosen entry, or what was typed over it. Never
        // cut: a longer text is no address (and its first 15 might be one).
        const std::string typed = Dialog::GetText(field);
        tTcpInf next;
        if (!next.SetAddress(typed)) {
            char message[512];
            std::snprintf(message, sizeof message, DlgString(IDS_BAD_IP_ADDRESS).c_str(), typed.c_str());
            platform::GetUi().MessageBox(message, {}, platform::MB_OK | platform::MB_ICONWARNING);
            SetFocus(field);
            return 0;
        }
        m_tcp = next;
    }
    inf = m_tcp;
    return 1;
}
