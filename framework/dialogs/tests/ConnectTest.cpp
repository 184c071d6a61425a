// The connection dialog with plug-ins the loader found, its LAN and serial
// pages, and the record it gives back.

#include <gtest/gtest.h>

#include <filesystem>

#include "../../tests/TempIni.h"
#include "DialogTestSupport.h"
#include "framework/ConnectInf.h"
#include "framework/DevGeneric.h"
#include "framework/Device.h"
#include "framework/PluginLoader.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "framework/dialogs/ConnectRS232CDlg.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/core/Serial.h"

namespace fs = std::filesystem;

namespace {

// Leaves the interface type unset. 401 is a device code that the Paged plug-in does not make, so
// Connect has to clear it.
DevConnectBlock Preset(int32_t series)
{
    DevConnectBlock block;
    block.SetI32(devconnect::kSeriesOffset, series);
    block.SetI32(devconnect::kDeviceCodeOffset, 401);
    return block;
}

// Gives each test three loaded plug-ins from a folder of its own, expected in the order PlugA,
// PlugB, Paged, and a scripted user interface. PlugA and PlugB share series 10 with sub IDs 1 and
// 2; Paged is series 50, sub ID 7.
class ConnectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path plugins = m_ini.Dir() / "plugins";
        fs::create_directories(plugins);
        // The folder must be in the settings before LoadPlugin looks for it.
        m_ini.Write("Plugin", "PluginDir", plugins.string());
        for (auto [built, as] : {std::pair{"LoaderPlugA", "A.so"}, std::pair{"LoaderPlugB", "B.so"},
                                 std::pair{"LoaderPlugPaged", "P.so"}})
            fs::copy_file(fs::path(KX_LOADER_PLUGIN_DIR) / (std::string(built) + ".so"), plugins / as);
        ASSERT_EQ(LoadPlugin(), 3);
    }
    // Runs before the members are destroyed, so the plug-ins are released while m_ini still
    // exists.
    void TearDown() override { FreePlugin(); }

    TempIni m_ini;
    std::unique_ptr<platform::ScriptedUi> m_ui = dialogtest::Script();
};

// Every loaded plug-in's series is offered, whatever the record names: one
// project holds instruments of several families.
TEST_F(ConnectDialogTest, EverySeriesIsOfferedWithTheRecordsOwnChosen)
{
    // Series and sub ID together choose the entry: 10 with 2 is PlugB at index 1, 50 with 7 is
    // Paged at 2. A record that fits none, such as 10 with 9 or 77 with 1, ends at index 0.
    const struct {
        int32_t series;
        int32_t subId;
        int chosen;
    } rows[] = {{0, 0, 0}, {50, 7, 2}, {10, 2, 1}, {10, 9, 0}, {77, 1, 0}};
    for (const auto& r : rows) {
        // The handler is stored here and runs inside DoModal, on the open dialog; its Escape gives
        // the IDCANCEL checked below.
        m_ui->ExpectDialog([&](platform::Dialog& d) {
            auto& dlg = static_cast<CConnectDevDlg&>(d);
            ASSERT_EQ(dlg.GetCount(CConnectDevDlg::IDC_DEVICE), 3);
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, 0), "PlugA");
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, 1), "PlugB");
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, 2), "Paged");
            EXPECT_EQ(dlg.GetItemData(CConnectDevDlg::IDC_DEVICE, 2), 2u); // its place in the plug-in table
            EXPECT_EQ(dlg.GetChosenIndex(), r.chosen) << r.series << "/" << r.subId;
            EXPECT_EQ(dlg.GetCurSel(CConnectDevDlg::IDC_DEVICE), r.chosen);
            EXPECT_TRUE(dlg.IsEnabled(platform::IDOK));
            d.PressEscape();
        });
        CConnectDevDlg dlg;
        DevConnectBlock preset = Preset(r.series);
        preset.SetI32(devconnect::kSubIdOffset, r.subId);
        dlg.SetConnectInf(preset);
        EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    }
}

// Connect names the chosen plug-in; a device code that plug-in does not make
// is cleared, so that the device is made by the chosen series.
TEST_F(ConnectDialogTest, ConnectNamesTheChosenPluginAndNeverAnotherOnesDevice)
{
    // A code is kept where the chosen plug-in makes it and turned to 0 elsewhere: Paged keeps 1050
    // and drops 401, PlugA keeps 1001 and drops 1050.
    const struct {
        int entry;
        int32_t presetCode;
        int32_t series, subId, code;
    } rows[] = {{2, 401, 50, 7, 0}, {2, 1050, 50, 7, 1050}, {0, 1050, 10, 1, 0}, {0, 1001, 10, 1, 1001}};
    for (const auto& r : rows) {
        m_ui->ExpectDialog([&](platform::Dialog& d) {
            auto& dlg = static_cast<CConnectDevDlg&>(d);
            dlg.SetCurSel(CConnectDevDlg::IDC_DEVICE, r.entry);
            // The change notice is fired by hand, as a user's pick would cause it, and the entry's
            // page is expected to show after it.
            dlg.Fire(CConnectDevDlg::IDC_DEVICE, platform::Notify::SelChange);
            ASSERT_NE(dlg.GetPage(r.entry), nullptr);
            EXPECT_TRUE(dlg.GetPage(r.entry)->IsChildVisible());
            d.PressEnter();
        }, "Device Connect");
        CConnectDevDlg dlg;
        DevConnectBlock preset = Preset(50);
        preset.SetI32(devconnect::kDeviceCodeOffset, r.presetCode);
        dlg.SetConnectInf(preset);
        ASSERT_EQ(dlg.DoModal(), platform::IDOK);
        DevConnectBlock out;
        ASSERT_EQ(dlg.GetConnectInf(out), 1);
        EXPECT_EQ(out.I32(devconnect::kSeriesOffset), r.series);
        EXPECT_EQ(out.I32(devconnect::kSubIdOffset), r.subId);
        EXPECT_EQ(out.I32(636), 1); // the version word
        EXPECT_EQ(out.I32(devconnect::kDeviceCodeOffset), r.code) << r.entry << "/" << r.presetCode;
        // The connection part lies in the block at kConnectOffset; copying those bytes into a
        // tConnectInf shows that the page's LAN kind got there.
        tConnectInf connect;
        connect.SetBytes(0, out.data() + devconnect::kConnectOffset, tConnectInf::kSize);
        EXPECT_EQ(connect.GetKind(), tConnectInf::kLan);
    }
}

TEST(ConnectDevDlgWithoutPlugins, OffersNothingAndCannotConnect)
{
    TempIni ini;
    const fs::path empty = ini.Dir() / "none";
    fs::create_directories(empty);
    ini.Write("Plugin", "PluginDir", empty.string());
    ASSERT_EQ(LoadPlugin(), 0);
    auto ui = dialogtest::Script();
    ui->ExpectDialog([](platform::Dialog& d) {
        auto& dlg = static_cast<CConnectDevDlg&>(d);
        EXPECT_EQ(dlg.GetCount(CConnectDevDlg::IDC_DEVICE), 0);
        EXPECT_FALSE(dlg.IsEnabled(platform::IDOK));
        EXPECT_EQ(dlg.GetChosenIndex(), -1);
    });
    CConnectDevDlg dlg;
    // Naming a series is not enough: Preset sets no interface type and there is no page to supply
    // one, so GetConnectInf answers 0.
    dlg.SetConnectInf(Preset(64));
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    DevConnectBlock out;
    EXPECT_EQ(dlg.GetConnectInf(out), 0);
    FreePlugin();
}

// Connect on an entry without a page shows a message and keeps the dialog open, so that another
// entry can still be picked: the second half chooses PlugA and succeeds with sub ID 1.
TEST_F(ConnectDialogTest, AnEntryWithoutAPageIsRefusedWithAMessage)
{
    // Series 10: A (with a page) and B (without), in plug-in table order.
    m_ui->ExpectDialog([this](platform::Dialog& d) {
            // Has to be announced before the click that raises it.
            m_ui->ExpectMessage(DlgString(IDS_NO_CONNECT_PAGE), platform::IDOK, platform::MB_OK);
            auto& dlg = static_cast<CConnectDevDlg&>(d);
            ASSERT_EQ(dlg.GetCount(CConnectDevDlg::IDC_DEVICE), 3);
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, 1), "PlugB");
            EXPECT_EQ(dlg.GetPage(1), nullptr);
            dlg.SetCurSel(CConnectDevDlg::IDC_DEVICE, 1);
            dlg.Fire(CConnectDevDlg::IDC_DEVICE, platform::Notify::SelChange);
            // A page left visible here would belong to another entry than the chosen one.
            EXPECT_FALSE(dlg.GetPage(0)->IsChildVisible());
            dlg.Fire(platform::IDOK, platform::Notify::Clicked);
            EXPECT_FALSE(dlg.IsEnded());
            dlg.SetCurSel(CConnectDevDlg::IDC_DEVICE, 0);
            dlg.Fire(CConnectDevDlg::IDC_DEVICE, platform::Notify::SelChange);
            dlg.Fire(platform::IDOK, platform::Notify::Clicked);
        });
    CConnectDevDlg dlg;
    dlg.SetConnectInf(Preset(10));
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    DevConnectBlock out;
    ASSERT_EQ(dlg.GetConnectInf(out), 1);
    EXPECT_EQ(out.I32(devconnect::kSubIdOffset), 1);
}

// No change notice is fired after the selection is emptied, so the refusal has to come from the
// click on Connect itself.
TEST_F(ConnectDialogTest, NoEntryChosenOnConnectSaysSo)
{
    m_ui->ExpectDialog([this](platform::Dialog& d) {
            m_ui->ExpectMessage("The recorder has not been selected.", platform::IDOK, platform::MB_OK);
            d.SetCurSel(CConnectDevDlg::IDC_DEVICE, -1);
            d.Fire(platform::IDOK, platform::Notify::Clicked);
            EXPECT_FALSE(d.IsEnded());
        });
    CConnectDevDlg dlg;
    dlg.SetConnectInf(Preset(10));
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
}

// A record needs a series above 0 and an interface type other than 0: 64 with 1 passes, -5 with 1
// and 64 with 0 do not. No dialog is opened, so the preset itself is judged.
TEST(ConnectDevDlg, GetConnectInfRefusesARecordWithoutSeriesOrInterface)
{
    struct Row {
        int32_t series;
        int16_t type;
        int result;
    };
    const Row rows[] = {{64, 1, 1}, {0, 1, 0}, {-5, 1, 0}, {64, 0, 0}, {1, 4, 1}};
    for (const Row& r : rows) {
        DevConnectBlock in = Preset(r.series);
        in.SetI16(devconnect::kConnectOffset, r.type);
        CConnectDevDlg dlg;
        dlg.SetConnectInf(in);
        DevConnectBlock out;
        // A mark in the output: after a refusal 12345 must still stand there, after success the
        // series.
        out.SetI32(0, 12345);
        EXPECT_EQ(dlg.GetConnectInf(out), r.result) << r.series << "/" << r.type;
        EXPECT_EQ(out.I32(0), r.result ? r.series : 12345);
    }
}

// A page that holds a LAN page in its frame, as device libraries write them.
struct LanHost : CConnectDevPage {
    CConnectLanDlg lan{this};
    bool OnInitDialog() override
    {
        // The child is created before it is moved into the frame; SerialHost keeps the same order.
        lan.Create(this);
        MoveChildWnd(&lan, 0);
        return true;
    }
};

// The fresh settings hold no earlier address, so the window starts in mode 0, with the address
// field open and the history list locked.
TEST(ConnectLanDlg, StartsInTypingModeWithTheLoopbackAddressWhenNoHistory)
{
    TempIni ini;
    LanHost host;
    ASSERT_TRUE(host.Create(nullptr));
    CConnectLanDlg& lan = host.lan;
    EXPECT_EQ(lan.GetMode(), 0);
    EXPECT_EQ(lan.GetText(CConnectLanDlg::IDC_ADDRESS), "127.0.0.1");
    EXPECT_TRUE(lan.IsEnabled(CConnectLanDlg::IDC_ADDRESS));
    EXPECT_FALSE(lan.IsEnabled(CConnectLanDlg::IDC_HISTORY));
    tTcpInf tcp;
    ASSERT_EQ(lan.GetData(tcp), 1);
    EXPECT_EQ(tcp.GetAddressText(), "127.0.0.1");
    // 127 is 0x7F and stands in the lowest byte, the final 1 in the highest.
    EXPECT_EQ(tcp.GetAddress(), 0x0100007Fu); // network order, as inet_addr gives it
    // The child sits in the frame, below its caption.
    const platform::Rect frame = host.GetControlRect(CConnectDevPage::IDC_FRAME);
    const platform::Rect at = lan.GetChildRect();
    EXPECT_GT(at.top, frame.top);
    EXPECT_GT(at.left, frame.left);
}

// With remembered addresses the window starts in mode 1 and reads the history field, be it a
// chosen entry or a typed text; mode 0 reads the address field instead.
TEST(ConnectLanDlg, HistoryModeTakesTheChosenOrTypedAddressAndRefusesOthers)
{
    TempIni ini;
    CDevice::SetLastConnectAddr("192.168.1.20", nullptr);
    CDevice::SetLastConnectAddr("10.0.0.7", nullptr);
    auto ui = dialogtest::Script();
    LanHost host;
    ASSERT_TRUE(host.Create(nullptr));
    CConnectLanDlg& lan = host.lan;
    ASSERT_EQ(lan.GetMode(), 1);
    EXPECT_FALSE(lan.IsEnabled(CConnectLanDlg::IDC_ADDRESS));
    ASSERT_EQ(lan.GetCount(CConnectLanDlg::IDC_HISTORY), 2);
    tTcpInf tcp;
    ASSERT_EQ(lan.GetData(tcp), 1);
    EXPECT_EQ(tcp.GetAddressText(), lan.GetItemText(CConnectLanDlg::IDC_HISTORY, 0));
    // Nothing chosen: the typed text is the address.
    lan.SetText(CConnectLanDlg::IDC_HISTORY, "172.16.5.4");
    ASSERT_EQ(lan.GetData(tcp), 1);
    EXPECT_EQ(tcp.GetAddressText(), "172.16.5.4");
    // Not an address: refused with a message, the record as it was (never 255.255.255.255).
    const tTcpInf before = tcp;
    // Too few parts, a part above 255, a name, and a last part of four digits. The last text has
    // 16 characters; cut to 15 it would turn into a valid address, so it must be refused and not
    // trimmed.
    for (const char* bad : {"172.16.5", "300.1.1.1", "my-recorder", "192.168.100.1000"}) {
        ui->ExpectMessage(bad, platform::IDOK, platform::MB_OK);
        lan.SetText(CConnectLanDlg::IDC_HISTORY, bad);
        EXPECT_EQ(lan.GetData(tcp), 0) << bad;
        EXPECT_TRUE(tcp == before) << bad;
    }
    // Typing mode takes the address field.
    lan.SetRadioIndex(CConnectLanDlg::IDC_TYPING_MODE, 0);
    // Setting the radio index is followed by a click notice, after which the address field must be
    // open.
    lan.Fire(CConnectLanDlg::IDC_TYPING_MODE, platform::Notify::Clicked);
    EXPECT_TRUE(lan.IsEnabled(CConnectLanDlg::IDC_ADDRESS));
    lan.SetText(CConnectLanDlg::IDC_ADDRESS, "192.168.0.1");
    ASSERT_EQ(lan.GetData(tcp), 1);
    EXPECT_EQ(tcp.GetAddressText(), "192.168.0.1");
}

struct SerialHost : CConnectDevPage {
    CConnectRS232CDlg serial{this};
    bool OnInitDialog() override
    {
        serial.Create(this);
        MoveChildWnd(&serial, 0);
        return true;
    }
};

// A pseudo terminal takes the place of a serial port, so the test needs no hardware: the settings
// map COM12 to its path and name com12 as the last port used.
TEST(ConnectRS232CDlg, OffersThisMachinesPortsAndTheRememberedOne)
{
    TempIni ini;
    platform::PseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    ini.Write("SERIAL_PORTS", "COM12", pty.SlavePath());
    ini.Write("SERIAL", "COM_PORT", "com12"); // the last port connected, in any case
    SerialHost host;
    ASSERT_TRUE(host.Create(nullptr));
    CConnectRS232CDlg& serial = host.serial;
    std::vector<std::string> ports;
    CConnectRS232CDlg::GetComPortList(ports);
    // The machine may have ports of its own, so the count is compared with GetComPortList and not
    // with a fixed number.
    EXPECT_EQ(serial.GetCount(CConnectRS232CDlg::IDC_PORT), int(ports.size()));
    EXPECT_EQ(serial.GetText(CConnectRS232CDlg::IDC_PORT), "COM12");
    EXPECT_EQ(serial.GetText(CConnectRS232CDlg::IDC_SPEED), "38400");
    EXPECT_EQ(serial.GetText(CConnectRS232CDlg::IDC_DATA_BITS), "8");
    EXPECT_EQ(serial.GetText(CConnectRS232CDlg::IDC_PARITY), "none");
    EXPECT_EQ(serial.GetText(CConnectRS232CDlg::IDC_STOP_BITS), "1");
    EXPECT_EQ(serial.GetText(CConnectRS232CDlg::IDC_FLOW), "Hardware");
    dialogtest::Shot(serial.Widget(), "connect_rs232c");
    tComInf com;
    ASSERT_EQ(serial.GetData(com), 1);
    EXPECT_EQ(com.GetPortName(), "COM12");
    EXPECT_EQ(com.GetPortNo(), 12);
}

TEST(ConnectRecords, PortNumbersAndNamesCutAtFifteen)
{
    // The number is read from behind COM; without digits there the answer is 0.
    EXPECT_EQ(ComPortNumber("COM12"), 12);
    EXPECT_EQ(ComPortNumber("COM3"), 3);
    EXPECT_EQ(ComPortNumber("COM"), 0);
    EXPECT_EQ(ComPortNumber("COMx"), 0);
    tComInf com;
    // 21 characters come in and 15 stay, COM and twelve digits, which leaves byte 15 for the NUL.
    com.SetPortName("COM123456789012345678");
    EXPECT_EQ(com.GetPortName(), "COM123456789012");
    EXPECT_EQ(com.U8(15), 0); // always terminated
    tTcpInf tcp;
    EXPECT_FALSE(tcp.SetAddress("1.2.3.4 "));
    // The all-ones address equals the value inet_addr returns on failure; this one, just below it,
    // must still be accepted.
    EXPECT_TRUE(tcp.SetAddress("255.255.255.254"));
    EXPECT_EQ(tcp.GetAddressText(), "255.255.255.254");
}

} // namespace
