/*
 * Lets the user pick how an instrument is reached and turns that choice into a connection record.
 * OnInitDialog loads the child pages from the held record or the family's history, fills the list
 * and shows the page of the selected interface. The list carries the connection kind as item data,
 * and both showing a page and reading the record go by that number, not by list position.
 * m_connectInf is the shared state: SetData copies a record in and passes its interface part to
 * the matching child, while GetData collects from the selected child and copies the whole out.
 */
#include "TW8400/dialogs/ConnectTW2200Page.h"

#include <QWidget>

#include "framework/dialogs/DialogLayout.h"
#include "TW8400/ConnectHistory.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/ConnectRS232CDlgEx.h"
#include "TW8400/dialogs/ConnectRecordsTW.h"
#include "TW8400/dialogs/ConnectUSBDlg.h"
#include "framework/dialogs/ConnectLanDlg.h"

using platform::ControlKind;
using platform::Rect;

namespace {

constexpr size_t kInterfaceRecord = 4; // where the interface's own record starts

struct InterfaceItem {
    uint32_t text;
    int16_t type;
};
// What each family's instruments can be connected by, in list order. A
// TW2200 on the LAN is reached as its device opens any other.
constexpr InterfaceItem kTW8400Interfaces[] = {{IDS_TW8400_IF_LAN, tConnectInf::kLan}};
constexpr InterfaceItem kTW2200Interfaces[] = {{IDS_TW8400_IF_USB, tConnectInf::kUsb},
                                               {IDS_TW8400_IF_RS232C, tConnectInf::kSerial},
                                               {IDS_TW8400_IF_LAN, tConnectInf::kLan}};

} // namespace

// The page keeps a reference to model, not a copy, so the model must outlive the page.
CConnectTW2200Page::CConnectTW2200Page(platform::MessageTarget* parent, const CInstrumentModel& model)
    : CConnectDevPage(IDD, parent), m_model(model)
{
    // The record starts as the serial kind, and GetData hands it out like that if neither SetData
    // nor a window has changed it.
    m_connectInf.SetKind(tConnectInf::kSerial);
}

// The window goes while this class's members still exist; a child page still held is released
// after this body has run.
CConnectTW2200Page::~CConnectTW2200Page() { Dialog::DestroyWindow(); }

bool CConnectTW2200Page::Create(platform::MessageTarget* parent) { return CConnectDevPage::Create(parent); }

void CConnectTW2200Page::OnCreateControls()
{
    AddControls(*this,
                {{IDC_INTERFACE + 1, ControlKind::Static, LoadModuleString(IDS_TW8400_COMMUNICATION_IF), {4, 8, 150, 30}},
                 {IDC_INTERFACE, ControlKind::DropList, {}, {154, 6, 330, 30}},
                 {IDC_FRAME, ControlKind::GroupBox, LoadModuleString(IDS_TW8400_ACCESS_POINT), {0, 40, 440, 234}}},
                {440, 236});
    On(IDC_INTERFACE, platform::Notify::SelChange, [this] { OnSelchangeComboConnect(); });
}

bool CConnectTW2200Page::OnInitDialog()
{
    CConnectDevPage::OnInitDialog();
    const int16_t type = m_connectInf.GetKind();
    const bool given = m_connectInf.U8(kInterfaceRecord) != 0;
    // What this family's instruments were reached by, never the other family's.
    const CConnectHistory history(m_model);
    // The child pages get their data before Create: the USB page, for one, sets its list from the
    // held number in OnInitDialog, and a later SetData leaves that list alone.
    m_lan = std::make_unique<CConnectLanDlg>(this);
    m_lan->SetHistory(history.RecentAddresses());
    if (type == tConnectInf::kLan && given) {
        tTcpInf tcp;
        tcp.SetBytes(0, m_connectInf.data() + kInterfaceRecord, tTcpInf::kSize);
        m_lan->SetData(tcp);
    }
    // A child that cannot be made fails the whole page. Those made before it stay in their
    // pointers until OnDestroyChild or the destructor.
    if (!m_lan->Create(this))
        return false;
    MoveChildWnd(m_lan.get(), IDC_FRAME);
    m_serial = std::make_unique<CConnectRS232CDlgEx>(this);
    // A held serial record wins over the history. Its first byte is the first letter of the port
    // name, so a record with an empty name counts as not given and the last used port is offered
    // instead.
    if (type == tConnectInf::kSerial && given) {
        tRs232cInf serial;
        serial.SetBytes(0, m_connectInf.data() + kInterfaceRecord, tRs232cInf::kSize);
        m_serial->SetData(&serial);
    } else if (const std::string port = history.LastComPort(); !port.empty()) {
        tRs232cInf serial;
        serial.SetPortName(connectrec::Cut15(port));
        m_serial->SetData(&serial);
    }
    if (!m_serial->Create(this))
        return false;
    m_usb = std::make_unique<CConnectUSBDlg>(this);
    if (type == tConnectInf::kUsb && given) {
        tUsbInf usb;
        usb.SetBytes(0, m_connectInf.data() + kInterfaceRecord, tUsbInf::kSize);
        m_usb->SetData(usb);
    }
    if (!m_usb->Create(this))
        return false;
    MoveChildWnd(m_serial.get(), IDC_FRAME);
    MoveChildWnd(m_usb.get(), IDC_FRAME);
    FillInterfaceCombo();
    // The interface the user chose last, else the family's first.
    int item = 0;
    // The history decides here, not the kind of the held record. The kinds in a family's list
    // differ, so at most one item matches, and a remembered interface the family does not offer
    // leaves item at 0.
    for (int i = 0; i < GetCount(IDC_INTERFACE); ++i)
        if (int16_t(GetItemData(IDC_INTERFACE, i)) == history.LastInterface())
            item = i;
    SetCurSel(IDC_INTERFACE, item);
    ShowInterfacePage(item);
    return true;
}

void CConnectTW2200Page::FillInterfaceCombo()
{
    ResetContent(IDC_INTERFACE);
    // The lambda is generic because the two tables differ in length and so in type. The kind is
    // stored at the index AddString returns, which keeps it with its own text.
    auto fill = [this](const auto& items) {
        for (const InterfaceItem& item : items)
            SetItemData(IDC_INTERFACE, AddString(IDC_INTERFACE, LoadModuleString(item.text)), uintptr_t(item.type));
    };
    if (m_model.IsTW2200())
        fill(kTW2200Interfaces);
    else
        fill(kTW8400Interfaces);
}

void CConnectTW2200Page::ShowInterfacePage(int item)
{
    // An index outside the list, such as -1 for no selection, gives 0, the value GetData also
    // treats as no interface.
    const int type = item >= 0 && item < GetCount(IDC_INTERFACE) ? int(GetItemData(IDC_INTERFACE, item)) : 0;
    if (m_lan)
        m_lan->ShowChild(type == tConnectInf::kLan);
    if (m_serial)
        m_serial->ShowChild(type == tConnectInf::kSerial);
    if (m_usb)
        m_usb->ShowChild(type == tConnectInf::kUsb);
}

void CConnectTW2200Page::OnSelchangeComboConnect() { ShowInterfacePage(GetCurSel(IDC_INTERFACE)); }

int CConnectTW2200Page::GetData(tConnectInf* inf)
{
    // A null inf, or a LAN page that refuses its input, gives 0 with inf untouched and no
    // interface remembered.
    if (!inf)
        return 0;
    if (IsCreated()) {
        const int item = GetCurSel(IDC_INTERFACE);
        const int16_t type = item >= 0 ? int16_t(GetItemData(IDC_INTERFACE, item)) : int16_t(0);
        m_connectInf.SetKind(type);
        uint8_t* record = m_connectInf.data() + kInterfaceRecord;
        if (type == tConnectInf::kSerial && m_serial) {
            tRs232cInf serial;
            // The child starts from the bytes already held, so a field it does not write keeps its
            // value.
            serial.SetBytes(0, record, tRs232cInf::kSize);
            m_serial->GetData(&serial);
            m_connectInf.SetBytes(kInterfaceRecord, serial.data(), tRs232cInf::kSize);
        } else if (type == tConnectInf::kUsb && m_usb) {
            tUsbInf usb;
            usb.SetBytes(0, record, tUsbInf::kSize);
            m_usb->GetData(usb);
            // The USB record fills bytes 4 to 23 of the connection record, which puts the device
            // number at 4 + 16 = 20.
            m_connectInf.SetBytes(kInterfaceRecord, usb.data(), tUsbInf::kSize);
        } else if (type == tConnectInf::kLan && m_lan) {
            tTcpInf tcp;
            tcp.SetBytes(0, record, tTcpInf::kSize);
            if (!m_lan->GetData(tcp))
                return 0;
            m_connectInf.SetBytes(kInterfaceRecord, tcp.data(), tTcpInf::kSize);
        }
        // The page asked for its record is the one the user connects by:
        // it opens on the same interface next time.
        if (type != 0)
            CConnectHistory(m_model).RememberInterface(type);
    }
    *inf = m_connectInf;
    return 1;
}

int CConnectTW2200Page::SetData(tConnectInf* inf)
{
    if (!inf)
        return 0;
    // The whole record is kept first, so it is not lost when the child pages do not exist yet;
    // OnInitDialog reads it from here.
    m_connectInf = *inf;
    const uint8_t* record = m_connectInf.data() + kInterfaceRecord;
    switch (m_connectInf.GetKind()) {
    case tConnectInf::kSerial:
        if (m_serial) {
            tRs232cInf serial;
            serial.SetBytes(0, record, tRs232cInf::kSize);
            m_serial->SetData(&serial);
        }
        break;
    case tConnectInf::kUsb:
        if (m_usb) {
            tUsbInf usb;
            usb.SetBytes(0, record, tUsbInf::kSize);
            m_usb->SetData(usb);
        }
        break;
    case tConnectInf::kLan:
        if (m_lan) {
            tTcpInf tcp;
            tcp.SetBytes(0, record, tTcpInf::kSize);
            m_lan->SetData(tcp);
        }
        break;
    default: break;
    }
    // The page shows the interface the record is of, where it offers it.
    if (IsCreated())
        for (int i = 0; i < GetCount(IDC_INTERFACE); ++i)
            if (int16_t(GetItemData(IDC_INTERFACE, i)) == m_connectInf.GetKind()) {
                // The child page is switched by hand along with the selection, as OnInitDialog
                // does. A kind the family does not offer, say USB on a TW8400, leaves both as they
                // were.
                SetCurSel(IDC_INTERFACE, i);
                ShowInterfacePage(i);
            }
    return 1;
}

void CConnectTW2200Page::OnDestroyChild()
{
    // In the order serial, USB, LAN: each window goes, then its object.
    for (CChildDlg* page : {static_cast<CChildDlg*>(m_serial.get()), static_cast<CChildDlg*>(m_usb.get()),
                            static_cast<CChildDlg*>(m_lan.get())})
        if (page)
            page->Dialog::DestroyWindow();
    // With the pointers null, ShowInterfacePage and SetData skip the children, and OnInitDialog
    // can build new ones.
    m_serial.reset();
    m_usb.reset();
    m_lan.reset();
}
