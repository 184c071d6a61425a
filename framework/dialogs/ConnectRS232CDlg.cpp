/*
 * Offers the serial ports of this machine and shows fixed line settings beside them. m_com carries
 * the port name: it comes from SetData or, when that is empty, from the last connection, and
 * OnInitDialog matches it against the ports found. From then on the selected row decides the name,
 * and GetData derives the port number from it. The line settings come from the members' initial
 * values and are never written to the record.
 */
#include "framework/dialogs/ConnectRS232CDlg.h"

#include <QWidget>

#include "framework/Device.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/core/Serial.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_PORT_LABEL = 2297, IDC_SPEED_LABEL = 2298, IDC_DATA_LABEL = 2299, IDC_PARITY_LABEL = 2300,
              IDC_STOP_LABEL = 2301, IDC_FLOW_LABEL = 2303;
} // namespace

CConnectRS232CDlg::CConnectRS232CDlg(platform::MessageTarget* parent) : CChildDlg(parent) { RegisterDialogStrings(); }

CConnectRS232CDlg::~CConnectRS232CDlg() { Dialog::DestroyWindow(); }

bool CConnectRS232CDlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

int CConnectRS232CDlg::GetComPortList(std::vector<std::string>& list)
{
    list = platform::ListComPortNames();
    return int(list.size());
}

void CConnectRS232CDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_PORT_LABEL, ControlKind::Static, DlgString(IDS_COM_PORT), {8, 8, 130, 30}},
                 {IDC_PORT, ControlKind::DropList, {}, {134, 6, 300, 30}},
                 {IDC_SPEED_LABEL, ControlKind::Static, DlgString(IDS_LINE_SPEED), {8, 36, 130, 58}},
                 {IDC_SPEED, ControlKind::Edit, {}, {134, 34, 300, 58}, kReadOnly},
                 {IDC_DATA_LABEL, ControlKind::Static, DlgString(IDS_DATA_BITS), {8, 64, 130, 86}},
                 {IDC_DATA_BITS, ControlKind::Edit, {}, {134, 62, 300, 86}, kReadOnly},
                 {IDC_PARITY_LABEL, ControlKind::Static, DlgString(IDS_PARITY), {8, 92, 130, 114}},
                 {IDC_PARITY, ControlKind::Edit, {}, {134, 90, 300, 114}, kReadOnly},
                 {IDC_STOP_LABEL, ControlKind::Static, DlgString(IDS_STOP_BITS), {8, 120, 130, 142}},
                 {IDC_STOP_BITS, ControlKind::Edit, {}, {134, 118, 300, 142}, kReadOnly},
                 {IDC_FLOW_LABEL, ControlKind::Static, DlgString(IDS_FLOW_CONTROL), {8, 148, 130, 170}},
                 {IDC_FLOW, ControlKind::Edit, {}, {134, 146, 300, 170}, kReadOnly}},
                {310, 180});
    On(IDC_PORT, platform::Notify::SelChange, [this] { OnSelchangeComboComPort(); });
}

bool CConnectRS232CDlg::OnInitDialog()
{
    ResetContent(IDC_PORT);
    std::vector<std::string> ports;
    GetComPortList(ports);
    // Only an empty name is replaced by the last used port, so a port set before the window exists
    // is kept.
    if (m_com.GetPortName().empty())
        m_com.SetPortName(connectrec::Cut15(CDevice::GetLastConnectComPort(nullptr)));
    const std::string held = m_com.GetPortName();
    for (const std::string& port : ports)
        AddString(IDC_PORT, port);
    // With no ports found there is nothing to select: the held name stays in the record and the
    // setting fields are not filled.
    if (GetCount(IDC_PORT) == 0)
        return false;
    int index = held.empty() ? -1 : FindStringExact(IDC_PORT, -1, held);
    // A held port that is not among those present gives way to the first one, and the record is
    // then updated to match the row.
    if (index < 0)
        index = 0;
    SetCurSel(IDC_PORT, index);
    m_com.SetPortName(GetItemText(IDC_PORT, index));
    DispComSetting();
    return false;
}

void CConnectRS232CDlg::DispComSetting()
{
    m_speedText = std::to_string(m_speed);
    m_dataText = std::to_string(m_dataBits);
    // The parity value is an offset from the first of five consecutive strings, so 0 takes
    // IDS_PARITY_FIRST itself; a value above 4 shows an empty field.
    m_parityText = m_parity <= 4 ? DlgString(IDS_PARITY_FIRST + m_parity) : std::string();
    // Stop bits index three consecutive strings in the same way, but a value above 2 leaves the
    // previous text.
    if (m_stopBits <= 2)
        m_stopText = DlgString(IDS_STOP_BITS_FIRST + m_stopBits);
    m_flowText = DlgString(IDS_FLOW_HARDWARE);
    Dialog::SetText(IDC_SPEED, m_speedText);
    Dialog::SetText(IDC_DATA_BITS, m_dataText);
    Dialog::SetText(IDC_PARITY, m_parityText);
    Dialog::SetText(IDC_STOP_BITS, m_stopText);
    Dialog::SetText(IDC_FLOW, m_flowText);
}

void CConnectRS232CDlg::OnSelchangeComboComPort()
{
    const int i = GetCurSel(IDC_PORT);
    if (i >= 0)
        m_com.SetPortName(GetItemText(IDC_PORT, i));
}

int CConnectRS232CDlg::SetData(const tComInf& inf)
{
    m_com = inf;
    if (IsCreated() && GetCount(IDC_PORT) > 0) {
        // Only the selection moves here. If the port is not listed, m_com keeps the name given
        // until the selection is read back, as GetData does.
        const int i = FindStringExact(IDC_PORT, -1, m_com.GetPortName());
        SetCurSel(IDC_PORT, i >= 0 ? i : 0);
    }
    return 1;
}

int CConnectRS232CDlg::GetData(tComInf& inf)
{
    if (IsCreated())
        OnSelchangeComboComPort();
    // The number is worked out last, from the final name, so the two agree: "COM3" stores 3, and a
    // name without a number stores 0.
    m_com.SetPortNo(ComPortNumber(m_com.GetPortName()));
    inf = m_com;
    return 1;
}
