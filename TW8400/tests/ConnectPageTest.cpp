// The instrument's page in the connection dialog: the interfaces of each
// family, the child page's record, and a serial connection to the simulated
// instrument on a pseudo-terminal made from what the page gives.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <thread>

#include "TW8400/ConnectHistory.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/ConnectRS232CDlgEx.h"
#include "TW8400/dialogs/ConnectRecordsTW.h"
#include "TW8400/dialogs/ConnectTW2200Page.h"
#include "TW8400/dialogs/ConnectUSBDlg.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/PluginRecords.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ScriptedUi.h"

extern "C" CConnectDevPage* CreateConnectWnd(platform::Dialog* parent);

using namespace tw8400test;

namespace {

struct Host {
    platform::Dialog dialog{"host"};
    Host() { dialog.Create(); }
};

TEST(ConnectPage, TheTW8400PageOffersLanAndGivesItsAddress)
{
    TempIniFolder ini;
    Host host;
    std::unique_ptr<CConnectDevPage> page(CreateConnectWnd(&host.dialog));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateId(), CConnectTW2200Page::IDD);
    ASSERT_EQ(page->GetCount(CConnectTW2200Page::IDC_INTERFACE), 1);
    EXPECT_EQ(page->GetItemText(CConnectTW2200Page::IDC_INTERFACE, 0), "LAN");
    auto* tw = static_cast<CConnectTW2200Page*>(page.get());
    EXPECT_TRUE(tw->GetLanPage()->IsChildVisible());
    EXPECT_FALSE(tw->GetSerialPage()->IsChildVisible());
    EXPECT_FALSE(tw->GetUsbPage()->IsChildVisible());
    dialogtest::Shot(page->Widget(), "tw8400_lan");
    tConnectInf inf;
    ASSERT_EQ(page->GetData(&inf), 1);
    EXPECT_EQ(page->GetData(nullptr), 0);
    EXPECT_EQ(inf.GetKind(), tConnectInf::kLan);
    EXPECT_EQ(inf.GetText(), "127.0.0.1");
    EXPECT_EQ(inf.U32(20), 0x0100007Fu); // the address in network order after its text
}

TEST(ConnectPage, NoPageOffTheUserInterfaceThread)
{
    Host host;
    CConnectDevPage* page = nullptr;
    bool ran = false;
    std::thread worker([&] {
        page = CreateConnectWnd(&host.dialog);
        ran = true;
    });
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(page, nullptr);
}

TEST(ConnectPage, TheTW2200FamilyOffersUsbThenSerialThenLan)
{
    TempIniFolder ini;
    Host host;
    CConnectTW2200Page page(&host.dialog, CInstrumentModel::TW2200());
    ASSERT_TRUE(page.Create(&host.dialog));
    ASSERT_EQ(page.GetCount(CConnectTW2200Page::IDC_INTERFACE), 3);
    EXPECT_EQ(page.GetItemText(CConnectTW2200Page::IDC_INTERFACE, 0), "USB");
    EXPECT_EQ(page.GetItemText(CConnectTW2200Page::IDC_INTERFACE, 1), "RS232C");
    EXPECT_EQ(page.GetItemText(CConnectTW2200Page::IDC_INTERFACE, 2), "LAN");
    EXPECT_TRUE(page.GetUsbPage()->IsChildVisible());
    tConnectInf inf;
    ASSERT_EQ(page.GetData(&inf), 1);
    EXPECT_EQ(inf.GetKind(), tConnectInf::kUsb);
    EXPECT_EQ(inf.GetUsbDeviceNo(), 1);
    dialogtest::Shot(page.Widget(), "tw2200_usb");
    // A record given to an open page is kept but does not move its list.
    tConnectInf four;
    four.SetKind(tConnectInf::kUsb);
    four.SetUsbDeviceNo(6);
    page.SetData(&four);
    page.GetUsbPage()->SetCurSel(CConnectUSBDlg::IDC_DEVICE_NO, 2);
    ASSERT_EQ(page.GetData(&inf), 1);
    EXPECT_EQ(inf.GetUsbDeviceNo(), 3);
}

// A TW2200 on the LAN: the page's LAN choice gives the address typed.
TEST(ConnectPage, TheTW2200FamilyTakesALanAddress)
{
    TempIniFolder ini;
    Host host;
    CConnectTW2200Page page(&host.dialog, CInstrumentModel::TW2200());
    ASSERT_TRUE(page.Create(&host.dialog));
    page.SetCurSel(CConnectTW2200Page::IDC_INTERFACE, 2);
    page.Fire(CConnectTW2200Page::IDC_INTERFACE, platform::Notify::SelChange);
    ASSERT_NE(page.GetLanPage(), nullptr);
    EXPECT_TRUE(page.GetLanPage()->IsChildVisible());
    EXPECT_FALSE(page.GetUsbPage()->IsChildVisible());
    tTcpInf tcp;
    ASSERT_TRUE(tcp.SetAddress("192.168.3.44"));
    page.GetLanPage()->SetData(tcp);
    tConnectInf inf;
    ASSERT_EQ(page.GetData(&inf), 1);
    EXPECT_EQ(inf.GetKind(), tConnectInf::kLan);
    EXPECT_EQ(inf.GetText(), "192.168.3.44");
}

TEST(ConnectPage, SerialChoiceConnectsToThePseudoTerminal)
{
    TempIniFolder ini;
    ini.Write("FILE", "WORK_DIR", ini.Dir().string());
    kxsim::SimInstrument sim;
    sim.SetUnit(1, 1, "TW-V10", "1.00");
    kxsim::SimSerial front(sim);
    std::string error;
    ASSERT_TRUE(front.Start(&error)) << error;
    ini.Write("SERIAL_PORTS", "COM7", front.SlavePath());
    ini.Write("SERIAL", "COM_PORT", "COM7"); // the port connected last
    Host host;
    CConnectTW2200Page page(&host.dialog, CInstrumentModel::TW2200());
    ASSERT_TRUE(page.Create(&host.dialog));
    page.SetCurSel(CConnectTW2200Page::IDC_INTERFACE, 1);
    page.Fire(CConnectTW2200Page::IDC_INTERFACE, platform::Notify::SelChange);
    ASSERT_TRUE(page.GetSerialPage()->IsChildVisible());
    CConnectRS232CDlgEx& serial = *page.GetSerialPage();
    EXPECT_EQ(serial.GetText(CConnectRS232CDlgEx::IDC_PORT), "COM7");
    EXPECT_EQ(serial.GetText(CConnectRS232CDlgEx::IDC_BAUD), "19200");
    EXPECT_FALSE(serial.IsEnabled(CConnectRS232CDlgEx::IDC_PARITY));
    dialogtest::Shot(page.Widget(), "tw2200_serial");
    tConnectInf inf;
    ASSERT_EQ(page.GetData(&inf), 1);
    tRs232cInf rs;
    rs.SetBytes(0, inf.data() + 4, tRs232cInf::kSize);
    EXPECT_EQ(inf.GetKind(), tConnectInf::kSerial);
    EXPECT_EQ(rs.GetPortName(), "COM7");
    EXPECT_EQ(rs.GetPortNo(), 7);
    EXPECT_EQ(rs.GetBaudRate(), 19200);
    EXPECT_EQ(rs.GetParity(), 0);
    EXPECT_EQ(rs.GetStopBits(), 0);
    EXPECT_EQ(rs.GetFlowControl(), 0);
    EXPECT_EQ(rs.GetDataBits(), 8);
    // The record opens the instrument on the pseudo-terminal.
    std::unique_ptr<CDevTW2200, DeviceDeleter> dev(new CDevTW2200());
    ASSERT_EQ(dev->Open(inf, 0, nullptr, 0), 1) << dev->GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return !dev->IsDeviceBusy(); }, 20000));
    EXPECT_EQ(dev->GetDevAddrStr(), "COM7");
    sim.ClearReceived();
    EXPECT_EQ(dev->GetDriver()->SendELR(), 1);
    EXPECT_TRUE(WaitUntil([&] { return Saw(sim, "ELR"); }));
    dev->Close();
}

// What each family's LAN page offers in its history: its own addresses,
// most recent first; the one list older settings files kept for both
// families counts as the TW8400's until it has its own, never as the TW2200's.
TEST(ConnectPage, EachFamilyOffersItsOwnRecentAddresses)
{
    TempIniFolder ini;
    ini.Write("NETWORK", "DEVICE_ADDRESS_1", "192.168.0.7"); // an older file's shared list
    ini.Write("NETWORK", "DEVICE_ADDRESS_2", "192.168.0.8");
    const CConnectHistory tw8400(CInstrumentModel::TW8400());
    const CConnectHistory tw2200(CInstrumentModel::TW2200());
    Host host;
    auto offered = [&](const CInstrumentModel& model) {
        CConnectTW2200Page page(&host.dialog, model);
        EXPECT_TRUE(page.Create(&host.dialog));
        CConnectLanDlg& lan = *page.GetLanPage();
        std::vector<std::string> list;
        for (int i = 0; i < lan.GetCount(CConnectLanDlg::IDC_HISTORY); ++i)
            list.push_back(lan.GetItemText(CConnectLanDlg::IDC_HISTORY, i));
        // With a history the page starts in history mode on its first entry.
        EXPECT_EQ(lan.GetMode(), list.empty() ? 0 : 1);
        return list;
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(offered(CInstrumentModel::TW8400()), (List{"192.168.0.7", "192.168.0.8"}));
    EXPECT_EQ(offered(CInstrumentModel::TW2200()), List{});

    const struct {
        const CConnectHistory& family;
        const char* address;
        List tw8400, tw2200;
    } steps[] = {
        {tw2200, "127.0.0.2", {"192.168.0.7", "192.168.0.8"}, {"127.0.0.2"}},
        // The TW8400's own list starts with the older one behind it.
        {tw8400, "127.0.0.1", {"127.0.0.1", "192.168.0.7", "192.168.0.8"}, {"127.0.0.2"}},
        {tw2200, "127.0.0.3", {"127.0.0.1", "192.168.0.7", "192.168.0.8"}, {"127.0.0.3", "127.0.0.2"}},
        {tw8400, "192.168.0.8", {"192.168.0.8", "127.0.0.1", "192.168.0.7"}, {"127.0.0.3", "127.0.0.2"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.address);
        s.family.RememberAddress(s.address);
        EXPECT_EQ(offered(CInstrumentModel::TW8400()), s.tw8400);
        EXPECT_EQ(offered(CInstrumentModel::TW2200()), s.tw2200);
    }
    EXPECT_EQ(tw8400.RecentAddresses(), offered(CInstrumentModel::TW8400()));
}

// The TW2200's page opens on the interface the user connected by last, with
// the serial port its family used last; a new settings file starts on USB.
TEST(ConnectPage, TheTW2200PageOpensOnTheInterfaceChosenLast)
{
    TempIniFolder ini;
    ini.Write("SERIAL_PORTS", "COM7", "/dev/null");
    ini.Write("SERIAL_PORTS", "COM9", "/dev/null");
    Host host;
    auto shown = [&](int choose) {
        CConnectTW2200Page page(&host.dialog, CInstrumentModel::TW2200());
        EXPECT_TRUE(page.Create(&host.dialog));
        const std::string text = page.GetItemText(CConnectTW2200Page::IDC_INTERFACE,
                                                  page.GetCurSel(CConnectTW2200Page::IDC_INTERFACE));
        if (choose >= 0) {
            page.SetCurSel(CConnectTW2200Page::IDC_INTERFACE, choose);
            page.Fire(CConnectTW2200Page::IDC_INTERFACE, platform::Notify::SelChange);
            tConnectInf inf;
            EXPECT_EQ(page.GetData(&inf), 1); // Connect
        }
        return text;
    };
    EXPECT_EQ(shown(2), "USB");
    EXPECT_EQ(shown(1), "LAN");
    EXPECT_EQ(shown(-1), "RS232C");
    EXPECT_EQ(shown(-1), "RS232C") << "a page closed without connecting changes nothing";
    // The TW8400's page has its LAN alone, whatever the TW2200's chose.
    CConnectTW2200Page other(&host.dialog, CInstrumentModel::TW8400());
    ASSERT_TRUE(other.Create(&host.dialog));
    EXPECT_EQ(other.GetItemText(CConnectTW2200Page::IDC_INTERFACE, other.GetCurSel(CConnectTW2200Page::IDC_INTERFACE)),
              "LAN");

    // The serial port: the family's own, else the one older files shared.
    ini.Write("SERIAL", "COM_PORT", "COM7");
    CConnectHistory history(CInstrumentModel::TW2200());
    EXPECT_EQ(history.LastComPort(), "COM7");
    history.RememberComPort("COM9");
    EXPECT_EQ(history.LastComPort(), "COM9");
    CConnectTW2200Page page(&host.dialog, CInstrumentModel::TW2200());
    ASSERT_TRUE(page.Create(&host.dialog));
    EXPECT_EQ(page.GetSerialPage()->GetText(CConnectRS232CDlgEx::IDC_PORT), "COM9");
}

TEST(ConnectPage, LanPageAddressGoesIntoTheRecordOrIsRefused)
{
    TempIniFolder ini;
    Host host;
    CConnectTW2200Page page(&host.dialog);
    ASSERT_TRUE(page.Create(&host.dialog));
    CConnectLanDlg& lan = *page.GetLanPage();
    lan.SetText(CConnectLanDlg::IDC_ADDRESS, "192.168.3.44");
    tConnectInf inf;
    ASSERT_EQ(page.GetData(&inf), 1);
    EXPECT_EQ(inf.GetText(), "192.168.3.44");
    platform::ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
    ui.Install();
    ui.ExpectMessage("192.168.3", platform::IDOK);
    lan.SetText(CConnectLanDlg::IDC_ADDRESS, "192.168.3");
    tConnectInf refused;
    EXPECT_EQ(page.GetData(&refused), 0);
    EXPECT_EQ(ui.Remaining(), 0u);
}

} // namespace
