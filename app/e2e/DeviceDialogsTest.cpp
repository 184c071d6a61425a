// The framework's dialogs in the program a user starts: Customize from the
// File menu, and connecting the simulated instrument over TCP through the
// connection dialog, then its settings.

#include "AppHarness.h"

#include "app/shell/GlblSysData.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/PluginLoader.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "framework/dialogs/SetEnvDlg.h"
#include "framework/dialogs/SetEnvDrawDlg.h"
#include "framework/dialogs/SetEnvPrintDlg.h"
#include "framework/dialogs/SetEnvSystemDlg.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

namespace {

using DeviceDialogs = AppHarness;

std::string IniValue(const ShellTestFolder& folder, const char* section, const char* key)
{
    return platform::ProfileGetString(section, key, "<unset>", folder.Ini());
}

TEST_F(DeviceDialogs, CustomizeFromTheFileMenuWritesTheIniAndTheProgramTakesIt)
{
    ASSERT_TRUE(StartProgram());
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CSetEnvDlg&>(d);
            Shot(dlg.Widget(), "customize");
            CSetEnvDrawDlg& draw = dlg.DrawPage();
            draw.SetCurSel(CSetEnvDrawDlg::IDC_THICKNESS, 3); // a line 4 pixels thick
            dlg.SetCurSel(CSetEnvDlg::IDC_TABS, CSetEnvDlg::kSystem);
            dlg.Fire(CSetEnvDlg::IDC_TABS, platform::Notify::SelChange);
            dlg.SystemPage().Fire(CSetEnvSystemDlg::IDC_SAVE_TO_DEVICE, platform::Notify::Clicked);
            dlg.SetCurSel(CSetEnvDlg::IDC_TABS, CSetEnvDlg::kPrint);
            dlg.Fire(CSetEnvDlg::IDC_TABS, platform::Notify::SelChange);
            dlg.PrintPage().Fire(CSetEnvPrintDlg::IDC_OUTLINE, platform::Notify::Clicked);
            Shot(dlg.Widget(), "customize_print");
            d.PressEnter();
        },
        "Customize");
    ASSERT_TRUE(ChooseMenu("File", "Environment settings..."));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(IniValue(folder, "DISPLAY", "ARROW_SIZE"), "4");
    EXPECT_EQ(IniValue(folder, "FILE", "SAVE_DEVSET_PC"), "0");
    EXPECT_EQ(IniValue(folder, "PRINT", "PRINT_OUTLINE_ONOFF"), "1");
    EXPECT_EQ(IniValue(folder, "DISPLAY", "DRAW_AREA_BACK_COLOR"), "00FFFFFF");
    EXPECT_EQ(SysData().m_nArrowSize, 4);
    EXPECT_EQ(SysData().m_nSaveDevSetPC, 0);
    EXPECT_EQ(SysData().m_bPrintOutline, 1);
}

TEST_F(DeviceDialogs, ConnectsTheSimulatedInstrumentOverTcpFromTheConnectionDialog)
{
    kxsim::SimInstrument sim;
    sim.SetUnit(1, 1, "TW-V10", "1.00");
    kxsim::SimTcpServer server(sim);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    platform::ProfileWriteString("TW8400", "TCP_PORT", std::to_string(server.Port()), folder.Ini());
    // A first connection elsewhere: the dialog shows it in the address history.
    platform::ProfileWriteString("NETWORK", "RECENT_ADDR_NUM", "1", folder.Ini());
    platform::ProfileWriteString("NETWORK", "DEVICE_ADDRESS_1", "192.168.0.77", folder.Ini());
    ASSERT_TRUE(StartProgram());
    ui.cancelConnection = false;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConnectDevDlg&>(d);
            ASSERT_EQ(dlg.GetCount(CConnectDevDlg::IDC_DEVICE), 1);
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, 0), "TW8400 Series");
            CConnectDevPage* page = dlg.GetPage(0);
            ASSERT_NE(page, nullptr);
            dlg.Widget()->show();
            Settle();
            // The user picks typing mode on the LAN page and types the address.
            auto* typing = page->Widget()->findChild<QRadioButton*>(QString::number(CConnectLanDlg::IDC_TYPING_MODE));
            auto* address = page->Widget()->findChild<QLineEdit*>(QString::number(CConnectLanDlg::IDC_ADDRESS));
            ASSERT_NE(typing, nullptr);
            ASSERT_NE(address, nullptr);
            EXPECT_FALSE(address->isEnabled()); // history mode first: there is one
            QTest::mouseClick(typing, Qt::LeftButton);
            ASSERT_TRUE(address->isEnabled());
            address->selectAll();
            QTest::keyClicks(address, "127.0.0.1");
            Shot(dlg.Widget(), "connect");
            auto* connectButton = qobject_cast<QPushButton*>(dlg.Control(platform::IDOK));
            ASSERT_NE(connectButton, nullptr);
            QTest::mouseClick(connectButton, Qt::LeftButton);
            EXPECT_TRUE(d.IsEnded());
        },
        "Device Connect");
    ASSERT_EQ(App().EditConnectInf(1), 1);
    tDevConnectInf& record = App().ConnectInf();
    EXPECT_EQ(record.GetSeriesCode(), 64);
    EXPECT_EQ(record.GetSubId(), 1);
    EXPECT_EQ(record.GetVersionWord(), 1);
    EXPECT_EQ(record.GetIfType(), tConnectInf::kLan);
    EXPECT_EQ(record.GetAddressText(), "127.0.0.1");

    // The program makes the device of the record and it connects.
    int32_t code = 0;
    CDevice* device = CreateDevice(&record, &code);
    ASSERT_NE(device, nullptr) << code;
    tConnectInf connect;
    connect.SetBytes(0, record.data() + tDevConnectInf::kConnectOffset, tConnectInf::kSize);
    ASSERT_EQ(device->Open(connect, 0, nullptr, 0), 1) << device->GetLastError();
    EXPECT_TRUE(WaitFor([&] { return device->IsConnect() && !device->IsDeviceBusy(); }));
    EXPECT_EQ(device->GetDevAddrStr(), "127.0.0.1");
    device->Close();
    device->Destroy();
}

} // namespace
