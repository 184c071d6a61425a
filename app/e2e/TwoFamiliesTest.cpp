// Both instrument families in one project, in the program a user starts: a
// TW2200 connected from the connection dialog the first start shows (no
// settings file edited), a TW8400 added with "Equipment addition", both
// recorded into one file; and a data item of the second instrument, whose
// channel the sheet's channel list shows and offers from that instrument.

#include "DialogDriving.h"
#include "RecordingRoad.h"

#include "TW2200/Dev2200.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/ConnectTW2200Page.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/grid/ChannelList.h"
#include "app/grid/GridCellCombo.h"
#include "app/settings/DisplayObjSetDlg.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/DlgSheet.h"
#include "app/settings/DlgSheetYTDat.h"
#include "app/settings/tests/PageInput.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/PlatformApp.h"
#include "framework/MeasureFile.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

using namespace pagetest;
namespace CF = SheetChannelField;

constexpr int kScanMs = 100;

// The channel an entry of a channel list names: "CH3" of "CH3:...".
std::string EntryText(const std::string& entry) { return entry.substr(0, entry.find(':')); }

struct TwoFamilies : RecordingRoad {
    // The TW8400 at 127.0.0.1 and the TW2200 at 127.0.0.2, on one port.
    InProcessInstrument tw8400;
    InProcessInstrument tw2200{kxsim::SimDialect::Tw2200()};
    std::unique_ptr<kxsim::SimTcpServer> tw2200Lan;
    CMeasureDoc* doc = nullptr;

    void StartInstruments()
    {
        ASSERT_TRUE(tw8400.Start(1, kScanMs, folder.Ini()));
        kxsim::SimInstrument& sim = tw2200.sim;
        std::vector<std::string> inputs;
        for (int ch = 0; ch < 10; ++ch) {
            inputs.push_back("1"); // voltage, ±2 V
            inputs.push_back("2");
        }
        sim.SetSetting("SCA", {0}, inputs);
        for (int ch = 1; ch <= 10; ++ch)
            sim.SetSignal(ch, RampOf(ch));
        sim.SetSetting("SSI", {}, {"0", std::to_string(kScanMs / 1000.0)});
        sim.Clock().SetWallTime(true);
        tw2200Lan = std::make_unique<kxsim::SimTcpServer>(sim, tw8400.lan->Port(), 0x7F000002);
        std::string error;
        ASSERT_TRUE(tw2200Lan->Start(&error)) << error;
    }

    // The connection dialog as a user fills it: the family chosen in its
    // list, typing mode on the LAN page and the address typed; then Connect.
    void Connect(platform::Dialog& d, const char* series, const char* address, const std::string& shot)
    {
        auto& dlg = static_cast<CConnectDevDlg&>(d);
        d.Widget()->show();
        Settle(50);
        dialogdriving::Choose(d, CConnectDevDlg::IDC_DEVICE, series);
        ASSERT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, dlg.GetChosenIndex()), series);
        CConnectDevPage* page = dlg.GetPage(dlg.GetChosenIndex());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsChildVisible());
        // The instrument's interface: LAN (a TW2200 offers USB first).
        auto* interfaces = page->Widget()->findChild<QComboBox*>(QString::number(CConnectTW2200Page::IDC_INTERFACE));
        ASSERT_NE(interfaces, nullptr);
        const int lan = interfaces->findText("LAN");
        ASSERT_GE(lan, 0);
        interfaces->setFocus();
        for (int guard = 0; interfaces->currentIndex() != lan && guard < 10; ++guard)
            QTest::keyClick(interfaces, interfaces->currentIndex() < lan ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(interfaces->currentIndex(), lan);
        auto* typing = page->Widget()->findChild<QRadioButton*>(QString::number(CConnectLanDlg::IDC_TYPING_MODE));
        auto* edit = page->Widget()->findChild<QLineEdit*>(QString::number(CConnectLanDlg::IDC_ADDRESS));
        ASSERT_NE(typing, nullptr);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(typing, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, address);
        Settle(50);
        Shot(d.Widget(), shot);
        QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(platform::IDOK)), Qt::LeftButton);
        EXPECT_TRUE(d.IsEnded());
    }

    CSettingsPane* Pane() { return doc->Frame()->SettingsPane(); }
    void ClickNode(CTreeData* node)
    {
        ASSERT_TRUE(WaitFor([&] { return Pane()->ItemOf(node) != nullptr; }));
        dialogdriving::ClickNode(*Pane(), node);
    }
};

TEST_F(TwoFamilies, BothFamiliesConnectFromTheDialogsShareAProjectAndRecordIntoOneFile)
{
    ASSERT_NO_FATAL_FAILURE(StartInstruments());
    // A first start that asks for the instrument: no family was ever chosen.
    ASSERT_TRUE(platform::ProfileWriteString("DEV_CONNECT_INFO", "MANUAL_CONNECT", "1", folder.Ini()));
    ui.cancelConnection = false;
    ui.ExpectDialog([&](platform::Dialog& d) { Connect(d, "TW2200 Series", "127.0.0.2", "two-families-connect"); },
                    "Device Connect");
    ASSERT_TRUE(StartProgram());
    MainWindow()->resize(1600, 1000);
    ASSERT_TRUE(WaitDeviceOpened(0)) << SysData().GetMessageText();
    doc = Project();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->Device(0), nullptr);
    EXPECT_EQ(doc->Device(0)->GetDeviceCode(), CDev2200::kDeviceCode);
    EXPECT_EQ(doc->Device(0)->GetDevAddrStr(), "127.0.0.2");
    EXPECT_EQ(App().ConnectInf().GetSeriesCode(), 0x400) << "the connection kept for the next start";

    // "Equipment addition": the project's family is offered first; the user
    // takes the other one.
    auto* root = [&]() -> CDlgDevRoot* {
        ClickNode(doc->DeviceRoot());
        WaitFor([&] { return dynamic_cast<CDlgDevRoot*>(doc->OpenPage()) != nullptr; });
        return dynamic_cast<CDlgDevRoot*>(doc->OpenPage());
    }();
    ASSERT_NE(root, nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConnectDevDlg&>(d);
            EXPECT_EQ(dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, dlg.GetChosenIndex()), "TW2200 Series");
            Connect(d, "TW8400 Series", "127.0.0.1", "two-families-equipment-addition");
        },
        "Device Connect");
    Click(*root, CDlgDevRoot::IDC_ADD_EQUIPMENT);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    ASSERT_TRUE(WaitDeviceOpened(1)) << SysData().GetMessageText();
    ASSERT_EQ(doc->DeviceCount(), 2);
    EXPECT_EQ(doc->Device(0)->GetDeviceCode(), CDev2200::kDeviceCode) << "the first device stays";
    EXPECT_EQ(doc->Device(1)->GetDeviceCode(), CDevTW2200::kDeviceCode);
    EXPECT_EQ(doc->Device(1)->GetDevAddrStr(), "127.0.0.1");
    Settle(300);
    Shot(MainWindow(), "two-families-project");

    // One recording of both.
    const std::string smf = RecordOneRun(1'000'000, kScanMs, folder.Path("both"), "Both");
    ASSERT_FALSE(smf.empty());
    CMeasureFile file;
    ASSERT_EQ(file.Open(smf.c_str()), 1) << file.GetErrorText();
    ASSERT_EQ(file.GetDeviceNum(), 2);
    EXPECT_EQ(file.GetDeviceType(0), CDev2200::kDeviceCode);
    EXPECT_EQ(file.GetDeviceType(1), CDevTW2200::kDeviceCode);
    const auto destroy = [](CDevTW2200* d) { d->Destroy(); };
    std::unique_ptr<CDevTW2200, decltype(destroy)> first(new CDev2200(), destroy);
    std::unique_ptr<CDevTW2200, decltype(destroy)> second(new CDevTW2200(), destroy);
    ASSERT_EQ(first->Open(file, 0, nullptr, 0, kScanMs * 1000, 0, 0), 1);
    ASSERT_EQ(second->Open(file, 1, nullptr, 0, kScanMs * 1000, 0, 0), 1);
    for (CDevTW2200* device : {first.get(), second.get()}) {
        EXPECT_GE(device->GetSampleCount(), 8) << device->GetDeviceCode();
        // Channel 1 of each is its instrument's ramp: one step a sample.
        std::vector<int16_t> raw(size_t(device->GetDataChannelCount()) * 3);
        ASSERT_EQ(device->Read(0, 3, raw.data(), 0), 3);
        const size_t stride = size_t(device->GetDataChannelCount());
        EXPECT_EQ(raw[stride] - raw[0], 1) << device->GetDeviceCode();
        EXPECT_EQ(raw[2 * stride] - raw[stride], 1) << device->GetDeviceCode();
    }
}

// A data item whose source is the second instrument: the sheet's channel
// list shows its channel among that instrument's channels, offers them, and
// a choice there is stored as that instrument's channel.
TEST_F(TwoFamilies, AnItemOfTheSecondInstrumentTakesItsChannelsInTheChannelList)
{
    ASSERT_NO_FATAL_FAILURE(StartInstruments());
    ASSERT_TRUE(StartProgram());
    MainWindow()->resize(1600, 1000);
    ASSERT_TRUE(WaitDeviceOpened(0)) << SysData().GetMessageText();
    doc = Project();
    ASSERT_NE(doc, nullptr);
    ClickNode(doc->DeviceRoot());
    ASSERT_TRUE(WaitFor([&] { return dynamic_cast<CDlgDevRoot*>(doc->OpenPage()) != nullptr; }));
    auto* root = dynamic_cast<CDlgDevRoot*>(doc->OpenPage());
    ui.cancelConnection = false;
    ui.ExpectDialog([&](platform::Dialog& d) { Connect(d, "TW2200 Series", "127.0.0.2", "two-families-add-tw2200"); },
                    "Device Connect");
    Click(*root, CDlgDevRoot::IDC_ADD_EQUIPMENT);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    ASSERT_TRUE(WaitDeviceOpened(1)) << SysData().GetMessageText();

    CTreeData* group = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
    ASSERT_NE(group, nullptr);
    CTreeData* yt = group->FindNthChildOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(yt, nullptr);
    CTreeData* item = yt->FirstChild();
    ASSERT_NE(item, nullptr);
    std::vector<std::string> offered;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(50);
            Click(d, CDlgSheet::IDC_ADD_YT);
            Click(d, platform::IDOK);
        },
        "Display settings");
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CDisplayObjSetDlg&>(d);
            d.Widget()->show();
            Settle(100);
            ASSERT_EQ(dlg.SelectedSheet(), yt);
            CChannelList* list = dlg.ChannelList();
            // The first item's advanced page: the second instrument's CH3.
            ui.ExpectDialog(
                [&](platform::Dialog& a) {
                    a.Widget()->show();
                    Settle(50);
                    Choose(a, CDlgSheetYTDat::IDC_SOURCE, 1);
                    Choose(a, CDlgSheetYTDat::IDC_CHANNEL, 2);
                    Click(a, CDlgSheetYTDat::IDC_OK);
                },
                "Advanced settings");
            list->SetSelectedRange(1, 0, 1, 1);
            Click(d, CDisplayObjSetDlg::IDC_ADVANCED);
            ASSERT_EQ(item->Record().I32(CF::kDevice), 1);
            ASSERT_EQ(item->Record().I32(CF::kChannel), 2);
            Settle(50);
            EXPECT_EQ(EntryText(list->GetItemText(1, 1)), "CH3") << list->GetItemText(1, 1);
            auto* combo = dynamic_cast<CGridCellCombo*>(list->GetCell(1, 1));
            ASSERT_NE(combo, nullptr);
            offered = combo->GetOptions();
            // The second instrument's channel 7, chosen in the list.
            ChooseInList(*list, 1, 1, 6);
            Settle(50);
            Shot(d.Widget(), "two-families-channel-list");
            Click(d, platform::IDCANCEL);
        },
        "Y-T Display channel settings");
    ClickNode(group);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    ASSERT_EQ(offered.size(), 10u) << "the second instrument's ten channels";
    for (size_t i = 0; i < offered.size(); ++i)
        EXPECT_EQ(EntryText(offered[i]), "CH" + std::to_string(i + 1)) << offered[i];
    EXPECT_EQ(item->Record().I32(CF::kDevice), 1) << "still the second instrument";
    EXPECT_EQ(item->Record().I32(CF::kChannel), 6) << "its channel 7";
}

} // namespace
