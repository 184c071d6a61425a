/*
 * Builds the serial settings page and keeps its controls in step with one record, m_rs232c.
 * SetData can fill that record before there is a window; OnInitDialog then makes the lists and
 * selects what the record holds. GetData goes the other way, reading the selections into the
 * record before handing out a copy. Numeric settings travel as item data, the port as its item
 * text.
 */
#include "TW8400/dialogs/ConnectRS232CDlgEx.h"

#include <QString>
#include <QWidget>

#include <algorithm>

#include "TW8400/TW8400Strings.h"
#include "framework/Device.h"
#include "platform/core/Serial.h"

using platform::ControlKind;
using platform::Rect;

CConnectRS232CDlgEx::CConnectRS232CDlgEx(platform::MessageTarget* parent) : CChildDlg(parent) {}

// The window goes while the members still exist, since the port list's handler refers to this
// object.
CConnectRS232CDlgEx::~CConnectRS232CDlgEx() { Dialog::DestroyWindow(); }

bool CConnectRS232CDlgEx::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

int CConnectRS232CDlgEx::EnumComPorts(std::vector<std::string>& list)
{
    list = platform::ListComPortNames();
    return int(list.size());
}

void CConnectRS232CDlgEx::OnCreateControls()
{
    const struct {
        int id;
        uint32_t label;
    } rows[] = {{IDC_PORT, IDS_TW8400_COM_PORT},   {IDC_BAUD, IDS_TW8400_BAUD_RATE}, {IDC_STOP_BITS, IDS_TW8400_STOP_BITS},
                {IDC_DATA_BITS, IDS_TW8400_DATA_BITS}, {IDC_FLOW, IDS_TW8400_FLOW_CONTROL}, {IDC_PARITY, IDS_TW8400_PARITY}};
    // Six rows inside the page's access point frame.
    int y = 3;
    for (const auto& r : rows) {
        // A label's id is its field's id plus 100000, which keeps the two apart.
        AddControl(r.id + 100000, ControlKind::Static, LoadModuleString(r.label));
        AddControl(r.id, ControlKind::DropList);
        MoveControl(r.id + 100000, Rect{8, y + 2, 140, y + 24});
        MoveControl(r.id, Rect{144, y, 300, y + 24});
        y += 27;
    }
    On(IDC_PORT, platform::Notify::SelChange, [this] { OnSelchangeComPort(); });
    // Six rows of 27 starting at 3 leave y at 165, so the page is 168 high.
    if (QWidget* w = Widget())
        w->setFixedSize(310, y + 3);
}

bool CConnectRS232CDlgEx::OnInitDialog()
{
    for (int id : {IDC_DATA_BITS, IDC_PARITY, IDC_STOP_BITS, IDC_FLOW})
        Enable(id, false);
    std::vector<std::string> ports;
    EnumComPorts(ports);
    // A port name set before the window was made takes precedence over the one used last.
    if (m_rs232c.GetPortName().empty())
        m_rs232c.SetPortName(connectrec::Cut15(CDevice::GetLastConnectComPort(nullptr)));
    ResetContent(IDC_PORT);
    // The list keeps its items in text order.
    std::sort(ports.begin(), ports.end());
    for (const std::string& port : ports)
        AddString(IDC_PORT, port);
    const int count = GetCount(IDC_PORT);
    if (count > 0) {
        // The first item after the top that starts with the name, wrapping round.
        const QString name = QString::fromStdString(m_rs232c.GetPortName());
        int index = -1;
        // In a list of three the items are tried in the order 1, 2, 0. An empty name is kept out
        // because each item would start with it.
        for (int k = 1; !name.isEmpty() && k <= count && index < 0; ++k)
            if (QString::fromStdString(GetItemText(IDC_PORT, k % count)).startsWith(name, Qt::CaseInsensitive))
                index = k % count;
        if (index < 0)
            index = 0;
        SetCurSel(IDC_PORT, index);
        // The record follows the selection, so a port this machine does not have is replaced by
        // the top item.
        m_rs232c.SetPortName(GetItemText(IDC_PORT, index));
        ShowBaudRate();
    }
    auto fill = [this](int id, std::initializer_list<std::pair<std::string, int>> items) {
        ResetContent(id);
        for (const auto& [text, value] : items)
            SetItemData(id, AddString(id, text), uintptr_t(value));
    };
    fill(IDC_BAUD, {{"4800", 4800}, {"9600", 9600}, {"19200", 19200}, {"38400", 38400}});
    // An unlisted rate falls back to the last item but one, index 2 of 4, which is 19200, the
    // default.
    if (!SelectByData(IDC_BAUD, m_rs232c.GetBaudRate()))
        SetCurSel(IDC_BAUD, GetCount(IDC_BAUD) - 2);
    fill(IDC_STOP_BITS, {{"1", 0}, {"1.5", 1}, {"2", 2}});
    // An unlisted value shows the last item, here "2". The record keeps its own value until
    // GetData reads the controls.
    if (!SelectByData(IDC_STOP_BITS, m_rs232c.GetStopBits()))
        SetCurSel(IDC_STOP_BITS, GetCount(IDC_STOP_BITS) - 1);
    fill(IDC_DATA_BITS, {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}});
    if (!SelectByData(IDC_DATA_BITS, m_rs232c.GetDataBits()))
        SetCurSel(IDC_DATA_BITS, GetCount(IDC_DATA_BITS) - 1);
    fill(IDC_FLOW, {{LoadModuleString(IDS_TW8400_FLOW_NONE), 0},
                    {LoadModuleString(IDS_TW8400_FLOW_XON), 1},
                    {LoadModuleString(IDS_TW8400_FLOW_HARDWARE), 2}});
    if (!SelectByData(IDC_FLOW, m_rs232c.GetFlowControl()))
        SetCurSel(IDC_FLOW, GetCount(IDC_FLOW) - 1);
    fill(IDC_PARITY, {{LoadModuleString(IDS_TW8400_PARITY_NONE), 0},
                      {LoadModuleString(IDS_TW8400_PARITY_ODD), 1},
                      {LoadModuleString(IDS_TW8400_PARITY_EVEN), 2},
                      {LoadModuleString(IDS_TW8400_PARITY_MARK), 3},
                      {LoadModuleString(IDS_TW8400_PARITY_SPACE), 4}});
    if (!SelectByData(IDC_PARITY, m_rs232c.GetParity()))
        SetCurSel(IDC_PARITY, GetCount(IDC_PARITY) - 1);
    return false;
}

void CConnectRS232CDlgEx::ShowBaudRate()
{
    // The field shows the default until the list of rates is made.
    Dialog::SetText(IDC_BAUD, std::to_string(m_defaultBaud));
}

bool CConnectRS232CDlgEx::SelectByData(int id, int value)
{
    // Item data is compared, not text, so translated captions do not matter.
    for (int i = GetCount(id) - 1; i >= 0; --i)
        if (int(GetItemData(id, i)) == value) {
            SetCurSel(id, i);
            return true;
        }
    return false;
}

void CConnectRS232CDlgEx::OnSelchangeComPort()
{
    const int i = GetCurSel(IDC_PORT);
    // Without a selection the record keeps the port name it had.
    if (i >= 0)
        m_rs232c.SetPortName(GetItemText(IDC_PORT, i));
}

int CConnectRS232CDlgEx::GetData(tRs232cInf* inf)
{
    if (IsCreated()) {
        OnSelchangeComPort();
        auto selected = [this](int id, int keep) {
            const int i = GetCurSel(id);
            // A list with nothing selected leaves the record's value unchanged.
            return i >= 0 ? int(GetItemData(id, i)) : keep;
        };
        m_rs232c.SetBaudRate(selected(IDC_BAUD, m_rs232c.GetBaudRate()));
        m_rs232c.SetStopBits(uint8_t(selected(IDC_STOP_BITS, m_rs232c.GetStopBits())));
        m_rs232c.SetDataBits(uint8_t(selected(IDC_DATA_BITS, m_rs232c.GetDataBits())));
        m_rs232c.SetFlowControl(uint8_t(selected(IDC_FLOW, m_rs232c.GetFlowControl())));
        m_rs232c.SetParity(selected(IDC_PARITY, m_rs232c.GetParity()));
    }
    // The number is derived from the name on each call, with or without a window, and overrides
    // the one SetData brought.
    m_rs232c.SetPortNo(ComPortNumber(m_rs232c.GetPortName()));
    if (inf)
        *inf = m_rs232c;
    return 1;
}

int CConnectRS232CDlgEx::SetData(const tRs232cInf* inf)
{
    if (!inf)
        return 1;
    // Stored before the window check, so that a page created later opens with these values.
    m_rs232c = *inf;
    if (!IsCreated())
        return 1;
    // The whole name has to match here, apart from case. A name not in the list selects the first
    // item, while the record keeps the name until the selection is read again.
    int port = 0;
    const QString name = QString::fromStdString(m_rs232c.GetPortName());
    for (int i = 0; i < GetCount(IDC_PORT); ++i)
        if (QString::fromStdString(GetItemText(IDC_PORT, i)).compare(name, Qt::CaseInsensitive) == 0)
            port = i;
    SetCurSel(IDC_PORT, port);
    // The results are ignored: for a value not in its list the former selection stays, and the
    // next GetData returns that one.
    SelectByData(IDC_BAUD, m_rs232c.GetBaudRate());
    SelectByData(IDC_STOP_BITS, m_rs232c.GetStopBits());
    SelectByData(IDC_DATA_BITS, m_rs232c.GetDataBits());
    SelectByData(IDC_FLOW, m_rs232c.GetFlowControl());
    SelectByData(IDC_PARITY, m_rs232c.GetParity());
    return 1;
}
