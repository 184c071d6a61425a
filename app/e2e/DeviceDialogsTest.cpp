// The framework's dialogs in the program a user starts: Customize from the
// File menu, connecting the simulated instrument over TCP through the
// connection dialog, and the settings windows of a device.

#include "RecordingRoad.h"

#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "TW8400/dialogs/DeviceFileListDlg.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/SettingsPane.h"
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
#include "framework/dialogs/tests/ProgressWatch.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/View.h"
#include "testing/sim/SimDialect.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

class DeviceDialogs : public RecordingRoad {
protected:
    // Opens the instrument's file list from Record/memory settings > Transfer
    // and lets drive act in it as the user.
    void InTheFileList(const std::function<void(platform::Dialog&)>& drive)
    {
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                Settle();
                ui.ExpectDialog(
                    [&](platform::Dialog& list) {
                        list.Widget()->show();
                        Settle();
                        drive(list);
                    },
                    "Data Transfer");
                QWidget* transfer = d.Control(CDevSetTW2200Dlg::IDC_TRANSFER);
                ASSERT_NE(transfer, nullptr);
                ASSERT_TRUE(transfer->isEnabled());
                QTest::mouseClick(transfer, Qt::LeftButton);
                EXPECT_TRUE(progresstest::ShownProgressWindows().empty());
                d.PressEscape();
            },
            "Data memory");
        ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Record/memory settings(D)"));
        EXPECT_EQ(ui.Remaining(), 0u);
    }
};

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
            // Both families are offered; the connection's own is chosen.
            ASSERT_EQ(dlg.GetCount(CConnectDevDlg::IDC_DEVICE), 2);
            const int chosen = dlg.GetChosenIndex();
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, chosen), "TW8400 Series");
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, 1 - chosen), "TW2200 Series");
            CConnectDevPage* page = dlg.GetPage(chosen);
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

    // The device's settings from the window's menu: Record/memory settings
    // opens the instrument's device settings; the user types a shorter scan
    // interval and presses OK, which sends it to the instrument and closes.
    CMeasureDoc* doc = Project();
    using DevSet = CDevSetTW2200Dlg;
    instrument.sim.ClearReceived();
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle();
            Shot(d.Widget(), "device_settings_dialog");
            auto* scan = qobject_cast<QComboBox*>(d.Control(DevSet::IDC_SCAN_INTERVAL));
            auto* ok = qobject_cast<QPushButton*>(d.Control(DevSet::IDC_OK));
            ASSERT_NE(scan, nullptr);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(ok->isVisible());
            EXPECT_FALSE(d.IsVisible(DevSet::IDC_FILE_NAME)) << "PC recording has no memory recording";
            EXPECT_EQ(d.GetCheck(DevSet::IDC_INDIVIDUAL_INTERVAL), 1);
            ASSERT_TRUE(scan->isEnabled());
            EXPECT_EQ(scan->currentText().toStdString(), "0.1") << "the instrument's scan interval";
            // PC recording keeps the storage of the instrument's own recording in view and open.
            auto* storage = qobject_cast<QComboBox*>(d.Control(DevSet::IDC_STORAGE));
            ASSERT_NE(storage, nullptr);
            EXPECT_TRUE(storage->isVisible());
            EXPECT_TRUE(storage->isEnabled());
            ASSERT_EQ(storage->count(), 2);
            EXPECT_EQ(storage->itemText(0).toStdString(), "Main Units");
            EXPECT_EQ(storage->itemText(1).toStdString(), "Memory Card");
            EXPECT_EQ(storage->currentText().toStdString(), "Main Units") << "where the instrument records";
            scan->setFocus();
            scan->lineEdit()->selectAll();
            QTest::keyClicks(scan->lineEdit(), "0.05");
            Shot(d.Widget(), "device_settings_typed");
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_TRUE(d.IsEnded());
        },
        "Data memory");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Record/memory settings(D)"));
    ASSERT_TRUE(WaitFor([&] { return doc->CurrentNode() == doc->DeviceNode(0); }));
    EXPECT_EQ(ui.Remaining(), 0u);
    const std::vector<std::string> sent = instrument.sim.Received();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "SSI 0, 0.050000"), sent.end()) << "the new scan interval";
    EXPECT_EQ(instrument.sim.ScanIntervalUs(), 50000) << "the instrument scans at it";
    // Case setting opens the instrument's channel list as a window of its own;
    // the user closes it without a change.
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle();
            d.PressEscape();
            EXPECT_TRUE(d.IsEnded());
        },
        "Case Setting");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Case setting(A)"));
    EXPECT_EQ(ui.Remaining(), 0u);
    // The window goes on as before: still connected, the message line clear.
    EXPECT_TRUE(device->IsConnect());
    EXPECT_EQ(SysData().GetMessageText(), "");
    Shot(MainWindow(), "device_settings_chosen");

    // The device's node in the settings pane opens the same settings in the
    // device's own window (the pane hosts the program's pages, a device
    // library's windows stand beside it); Apply there sends what the user changed.
    CSettingsPane* pane = doc->Frame()->SettingsPane();
    ASSERT_NE(pane, nullptr);
    QTreeWidget* tree = pane->Tree();
    QTreeWidgetItem* deviceItem = pane->ItemOf(doc->DeviceNode(0));
    ASSERT_NE(deviceItem, nullptr);
    EXPECT_EQ(deviceItem->text(0).toStdString(), "No1:TW8400");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(deviceItem).center());
    QComboBox* paneScan = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QString::number(DevSet::IDC_SCAN_INTERVAL) && w->isVisible())
                paneScan = qobject_cast<QComboBox*>(w);
        return paneScan != nullptr;
    }));
    QWidget* paneWindow = paneScan->parentWidget();
    auto* apply = paneWindow->findChild<QPushButton*>(QString::number(DevSet::IDC_APPLY));
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(paneScan->currentText().toStdString(), "0.05");
    auto* paneStorage = paneWindow->findChild<QComboBox*>(QString::number(DevSet::IDC_STORAGE));
    ASSERT_NE(paneStorage, nullptr);
    EXPECT_TRUE(paneStorage->isVisible());
    EXPECT_TRUE(paneStorage->isEnabled());
    EXPECT_EQ(paneStorage->currentText().toStdString(), "Main Units");
    auto* paneOk = paneWindow->findChild<QPushButton*>(QString::number(DevSet::IDC_OK));
    ASSERT_NE(paneOk, nullptr);
    EXPECT_FALSE(paneOk->isVisible()) << "the device's own window does not close";
    Settle();
    Shot(MainWindow(), "device_settings_pane");
    instrument.sim.ClearReceived();
    paneScan->setFocus();
    paneScan->lineEdit()->selectAll();
    QTest::keyClicks(paneScan->lineEdit(), "0.2");
    QTest::mouseClick(apply, Qt::LeftButton);
    const std::vector<std::string> applied = instrument.sim.Received();
    EXPECT_NE(std::find(applied.begin(), applied.end(), "SSI 0, 0.200000"), applied.end());
    Shot(paneWindow, "device_settings_pane_window");
    // The address is remembered for the next connection.
    StopProgram();
    EXPECT_EQ(IniValue(folder, "DEV_CONNECT_INFO", "TCP_SZ_ADDR"), "127.0.0.1");
}

// Transfer in the device settings lists the instrument's recordings and
// copies the chosen one to the computer; a progress window counts the
// files listed, then the bytes copied, and each is gone when its part ends.
TEST_F(DeviceDialogs, CopiesARecordingFromTheInstrumentWithItsProgress)
{
    InProcessInstrument instrument;
    instrument.sim.AddFamilyStorages();
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    using List = CDeviceFileListDlg;
    namespace pt = progresstest;
    pt::ProgressWatch watch("e2e_transfer_progress");
    const std::string target = folder.Path("TW8DATA1.DAT");
    InTheFileList([&](platform::Dialog& list) {
        Shot(list.Widget(), "device_file_list");
        EXPECT_TRUE(pt::ShownProgressWindows().empty());
        EXPECT_EQ(watch.Readouts(), pt::Counts(2, 1));
        pt::ExpectWindowOf(watch.Seen(), "Getting file list ...", 2);
        watch.Clear();
        auto* rows = qobject_cast<QTreeWidget*>(list.Control(List::IDC_LIST));
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->topLevelItemCount(), 2);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->topLevelItem(0)).center());
        ui.ExpectFile(target);
        ui.ExpectMessage("Data transfer is completed.", platform::IDOK);
        QTest::mouseClick(list.Control(List::IDC_TRANSFER), Qt::LeftButton);
        EXPECT_TRUE(list.IsEnded());
    });
    // 60 bytes a block, the last one 36, read in the unit of the file's size.
    EXPECT_EQ(watch.Readouts(), pt::ByteCounts(1536, 60));
    EXPECT_EQ(watch.Readouts().back(), "1.50 / 1.50 KB");
    pt::ExpectByteWindowOf(watch.Seen(), "Data transfer ...", 1536, 60);
    std::string copied;
    ASSERT_TRUE(platform::ReadWholeFile(target, copied));
    EXPECT_EQ(copied, kxsim::StoredFileContents("TW8DATA1.DAT", 1536));
}

// The file list shows a 20-character name whole; Transfer's save dialog
// opens in the recordings folder, and the "Data transfer ..." window stands
// above the list while the recording is copied.
TEST_F(DeviceDialogs, TheTransferStandsAboveTheFileListAndSavesToTheRecordings)
{
    InProcessInstrument instrument;
    instrument.sim.AddFamilyStorages();
    const std::string name = "PUMPHOUSE_NORTH1.DAT";
    const std::string contents(3000, 'r');
    instrument.sim.AddFile(1, name, contents, "2026/01/16 08:00:00");
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    const std::string recordings = folder.Path("recordings");
    ASSERT_TRUE(std::filesystem::create_directory(recordings));
    // Where an earlier run's recording went.
    ASSERT_TRUE(platform::ProfileWriteString("FILE", "DATA_DIR", recordings, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    using List = CDeviceFileListDlg;
    namespace pt = progresstest;
    const std::string target = recordings + "/pump.dat";
    std::unique_ptr<pt::ProgressWatch> watch;
    InTheFileList([&](platform::Dialog& list) {
        Shot(list.Widget(), "device_file_list_long_name");
        auto* rows = qobject_cast<QTreeWidget*>(list.Control(List::IDC_LIST));
        ASSERT_NE(rows, nullptr);
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            if (rows->topLevelItem(i)->text(0).toStdString() == name)
                row = rows->topLevelItem(i);
        ASSERT_NE(row, nullptr);
        EXPECT_GT(rows->columnWidth(0), rows->fontMetrics().horizontalAdvance(row->text(0)) + 12)
            << "the name is shown whole";
        EXPECT_LE(rows->header()->length(), rows->viewport()->width()) << "so are the three columns";
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(20, rows->visualItemRect(row).center().y()));
        watch = std::make_unique<pt::ProgressWatch>("e2e_transfer_above_list");
        ui.ExpectFile(target);
        ui.ExpectMessage("Data transfer is completed.", platform::IDOK);
        QTest::mouseClick(list.Control(List::IDC_TRANSFER), Qt::LeftButton);
        EXPECT_TRUE(list.IsEnded());
    });
    ASSERT_TRUE(watch);
    ASSERT_FALSE(watch->Seen().empty());
    for (const pt::ProgressView& v : watch->Seen()) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_EQ(v.title, "Data transfer ...");
        EXPECT_EQ(v.above, "Data Transfer") << "the progress stands above the file list";
    }
    ASSERT_FALSE(ui.FileStarts().empty());
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::equivalent(ui.FileStarts().back(), recordings, ec)) << ui.FileStarts().back();
    std::string copied;
    ASSERT_TRUE(platform::ReadWholeFile(target, copied));
    EXPECT_EQ(copied, contents);
}

// Delete in the instrument's file list erases nothing until the user, asked
// with the file's name, says Yes: the list and its question run their own
// modal loops, the user's clicks posted to them.
TEST_F(DeviceDialogs, DeleteInTheFileListAsksFirstNamingTheFile)
{
    InProcessInstrument instrument;
    instrument.sim.AddFamilyStorages();
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    using List = CDeviceFileListDlg;
    const std::vector<kxsim::SimFile> before = instrument.sim.Files(1);
    ASSERT_EQ(before.size(), 2u);
    const std::string name = before.front().name;
    std::vector<std::string> asked;
    size_t filesAfterNo = 0;
    bool endedAfterNo = true;
    const auto answer = [&](QMessageBox::StandardButton button, const std::string& shot) {
        ui.ExpectRealMessage("from the instrument?", [&, button, shot](QWidget& box) {
            auto* question = qobject_cast<QMessageBox*>(&box);
            ASSERT_NE(question, nullptr);
            asked.push_back(question->text().toStdString());
            Shot(&box, shot);
            QAbstractButton* pressed = question->button(button);
            ASSERT_NE(pressed, nullptr);
            QTest::mouseClick(pressed, Qt::LeftButton);
        });
    };
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle();
            ui.ExpectDialog(
                [&](platform::Dialog& list) {
                    bool driven = false;
                    QTimer::singleShot(0, list.Widget(), [&] {
                        auto* rows = qobject_cast<QTreeWidget*>(list.Control(List::IDC_LIST));
                        ASSERT_NE(rows, nullptr);
                        ASSERT_EQ(rows->topLevelItemCount(), 2);
                        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                                          QPoint(20, rows->visualItemRect(rows->topLevelItem(0)).center().y()));
                        answer(QMessageBox::No, "file-list-delete-question");
                        QTest::mouseClick(list.Control(List::IDC_DELETE), Qt::LeftButton);
                        filesAfterNo = instrument.sim.Files(1).size();
                        endedAfterNo = list.IsEnded();
                        answer(QMessageBox::Yes, "file-list-delete-question-yes");
                        ui.ExpectMessage("Data delete is completed.", platform::IDOK);
                        QTest::mouseClick(list.Control(List::IDC_DELETE), Qt::LeftButton);
                        driven = true;
                    });
                    list.ExecModal();
                    EXPECT_TRUE(driven) << "the clicks reached the list's loop";
                },
                "Data Transfer");
            QWidget* transfer = d.Control(CDevSetTW2200Dlg::IDC_TRANSFER);
            ASSERT_NE(transfer, nullptr);
            QTest::mouseClick(transfer, Qt::LeftButton);
            d.PressEscape();
        },
        "Data memory");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Record/memory settings(D)"));
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_EQ(ui.RealMessagesLeft(), 0u) << "Delete asked nothing";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked.front().find("\"" + name + "\""), std::string::npos) << asked.front();
    EXPECT_EQ(filesAfterNo, 2u) << "No erased nothing";
    EXPECT_FALSE(endedAfterNo) << "and left the list open";
    const std::vector<kxsim::SimFile> after = instrument.sim.Files(1);
    ASSERT_EQ(after.size(), 1u) << "Yes erased the file";
    EXPECT_NE(after.front().name, name);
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

    // The windows were only shown: closing asks nothing, unless they changed the window.
    if (doc->IsModified())
        ui.ExpectMessage("pump.smf", platform::IDNO);
    ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
}

} // namespace
