// The framework's dialogs in the program a user starts: Customize from the
// File menu, connecting the simulated instrument over TCP through the
// connection dialog, and the settings windows of a device.

#include "RecordingRoad.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/dialogs/AmpSetGenericDlg.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "framework/dialogs/DevSetGenericDlg.h"
#include "framework/dialogs/SetEnvDlg.h"
#include "framework/dialogs/SetEnvDrawDlg.h"
#include "framework/dialogs/SetEnvPrintDlg.h"
#include "framework/dialogs/SetEnvSystemDlg.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

namespace {

using DeviceDialogs = RecordingRoad;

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

// The connection dialog as the program opens it: a start with manual
// connection asks for the instrument of the new project; the user types the
// simulated instrument's address and the project's device connects to it.
TEST_F(DeviceDialogs, ConnectsTheSimulatedInstrumentOverTcpFromTheConnectionDialog)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    platform::ProfileWriteString("DEV_CONNECT_INFO", "MANUAL_CONNECT", "1", folder.Ini());
    // A first connection elsewhere: the dialog shows it in the address history.
    platform::ProfileWriteString("NETWORK", "RECENT_ADDR_NUM", "1", folder.Ini());
    platform::ProfileWriteString("NETWORK", "DEVICE_ADDRESS_1", "192.168.0.77", folder.Ini());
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
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(ui.Remaining(), 0u);
    const tDevConnectInf& record = App().ConnectInf();
    EXPECT_EQ(record.GetSeriesCode(), 64);
    EXPECT_EQ(record.GetIfType(), tConnectInf::kLan);
    EXPECT_EQ(record.GetAddressText(), "127.0.0.1");

    // The project's device is the instrument, connected at that address.
    ASSERT_TRUE(WaitDeviceOpened());
    CDevice* device = Project()->Device(0);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsConnect());
    EXPECT_EQ(device->GetDevAddrStr(), "127.0.0.1");
    Settle();
    Shot(MainWindow(), "connected");

    // The device's settings from the window's menu: the record/memory
    // settings run the instrument's device settings to their end, the case
    // setting its first channel list's.
    CMeasureDoc* doc = Project();
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Record/memory settings(D)"));
    ASSERT_TRUE(WaitFor([&] { return doc->CurrentNode() == doc->DeviceNode(0); }));
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Case setting(A)"));
    ASSERT_TRUE(WaitFor([&] { return doc->CurrentNode() == doc->DeviceNode(0)->FirstChild(); }));
    // The window goes on as before: still connected, the message line clear.
    EXPECT_TRUE(device->IsConnect());
    EXPECT_EQ(SysData().GetMessageText(), "");
    Shot(MainWindow(), "device_settings_chosen");
    // The address is remembered for the next connection.
    StopProgram();
    EXPECT_EQ(IniValue(folder, "DEV_CONNECT_INFO", "TCP_SZ_ADDR"), "127.0.0.1");
}

// The visible window holding the control named id, if any.
QWidget* ShownWindowWith(int id)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QString::number(id) && w->isVisible())
            return w->window();
    return nullptr;
}

// A recording of a device no plug-in knows opens with the generic device;
// its settings and its channels' settings are the framework's windows.
TEST_F(DeviceDialogs, TheSettingsWindowsOfARecordingOpenedForAnalysis)
{
    smftest::DeviceSpec spec;
    spec.samples = 100;
    spec.data = smftest::Lines16(100, 2, 100);
    smftest::FileSpec layout;
    layout.devices.push_back(spec);
    const std::string path = workDir + "/pump.smf";
    smftest::WriteBytes(path, smftest::BuildSmf(layout));
    platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 64, folder.Ini());
    ASSERT_TRUE(StartProgram());
    ui.ExpectFile(path);
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    platform::DocTemplate* analyse = App().Docs().FindTemplateById(IDR_ANALYSE);
    ASSERT_TRUE(WaitFor([&] { return analyse && analyse->GetDocumentCount() == 1; }));
    auto* doc = dynamic_cast<CAnalyseDoc*>(analyse->GetDocument(0));
    ASSERT_NE(doc, nullptr);
    CDevice* device = doc->GetDevice(0);
    ASSERT_NE(device, nullptr);

    EXPECT_EQ(device->ShowSetting(-1, &Frame()), 1);
    Settle();
    QWidget* deviceWindow = ShownWindowWith(CDevSetGenericDlg::IDC_COMMENT);
    ASSERT_NE(deviceWindow, nullptr);
    Shot(deviceWindow, "device_settings");
    EXPECT_EQ(device->ShowSetting(1, &Frame()), 1);
    Settle();
    QWidget* channelWindow = ShownWindowWith(CAmpSetGenericDlg::IDC_APPLY);
    ASSERT_NE(channelWindow, nullptr);
    Shot(channelWindow, "channel_settings");
    // An analysed recording's channel edits its display, not its name.
    auto* name = channelWindow->findChild<QLineEdit*>(QString::number(CAmpSetGenericDlg::IDC_NAME));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isEnabled());
    device->HideSetting(0);

    ui.ExpectMessage("pump.smf", platform::IDNO);
    ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
}

} // namespace
