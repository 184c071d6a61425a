// "Equipment addition" on the device root's page, as a user meets it with
// instruments of both families on the LAN: a connection that fails is named
// with its device and address and leaves no device behind, and the next
// attempt connects; each family's connection page offers only what reached
// that family, and the TW2200's opens on the interface chosen last; the
// project's sheets stay drawn while an added instrument opens. The
// connection dialog runs its own modal loop here, the user's input posted
// to it.

#include "DialogDriving.h"
#include "RecordingRoad.h"

#include "TW2200/Dev2200.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/ConnectTW2200Page.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/tests/PageInput.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/TreeData.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "platform/core/Profile.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using pagetest::Click;

constexpr int kScanMs = 100;
const char* const kTW8400 = "TW8400 Series";
const char* const kTW2200 = "TW2200 Series";

// An instrument of the family on the LAN at address (127.0.0.n) on port.
struct LanInstrument {
    explicit LanInstrument(bool tw2200) : sim(tw2200 ? kxsim::SimDialect::Tw2200() : kxsim::SimDialect::Tw8400()) {}
    void Start(uint16_t port, uint32_t address)
    {
        const int firstUnit = sim.Dialect().FirstUnit();
        if (firstUnit > 0)
            sim.SetUnit(firstUnit, 1, "TW-V10", "1.00");
        std::vector<std::string> inputs;
        for (int ch = 0; ch < 10; ++ch) {
            inputs.push_back("1"); // voltage, ±2 V
            inputs.push_back("2");
        }
        if (sim.Dialect().Find("SCA"))
            sim.SetSetting("SCA", {firstUnit}, inputs);
        for (int ch = 1; ch <= 10; ++ch)
            sim.SetSignal(ch, RampOf(ch));
        sim.SetSetting("SSI", {}, {"0", std::to_string(kScanMs / 1000.0)});
        sim.Clock().SetWallTime(true);
        lan = std::make_unique<kxsim::SimTcpServer>(sim, port, address);
        std::string error;
        ASSERT_TRUE(lan->Start(&error)) << error;
    }
    kxsim::SimInstrument sim;
    std::unique_ptr<kxsim::SimTcpServer> lan;
};

// What a user does in the connection dialog, and what the dialog showed.
struct Connection {
    const char* series = kTW8400;
    // The interface to choose ("LAN"); null leaves the page's own.
    const char* interface = "LAN";
    // The address to type; null takes what the LAN page offers.
    const char* address = nullptr;
    bool cancel = false;

    // Seen when the family was chosen.
    std::string presetSeries;
    std::string interfaceShown;
    int lanMode = -1; // 0 typing, 1 history
    std::string addressShown;
    std::vector<std::string> history;
};

Connection Ask(const char* series, const char* interface, const char* address, bool cancel = false)
{
    Connection c;
    c.series = series;
    c.interface = interface;
    c.address = address;
    c.cancel = cancel;
    return c;
}

class EquipmentAddition : public RecordingRoad {
protected:
    CMeasureDoc* doc = nullptr;

    CSettingsPane* Pane() { return doc->Frame()->SettingsPane(); }
    // The program started on the project's instrument, in a window of a
    // desktop's size, that instrument read.
    void StartOnTheProject()
    {
        ASSERT_TRUE(StartProgram());
        MainWindow()->resize(1600, 1000);
        ASSERT_TRUE(WaitDeviceOpened(0)) << SysData().GetMessageText();
        doc = Project();
        ASSERT_NE(doc, nullptr);
    }
    CDlgDevRoot* OpenDeviceRoot()
    {
        EXPECT_TRUE(WaitFor([&] { return Pane()->ItemOf(doc->DeviceRoot()) != nullptr; }));
        dialogdriving::ClickNode(*Pane(), doc->DeviceRoot());
        WaitFor([&] { return dynamic_cast<CDlgDevRoot*>(doc->OpenPage()) != nullptr; });
        return dynamic_cast<CDlgDevRoot*>(doc->OpenPage());
    }

    // The user's input, posted to the dialog's own modal loop.
    static void Fill(platform::Dialog& d, Connection& c, const std::string& shot)
    {
        auto& dlg = static_cast<CConnectDevDlg&>(d);
        c.presetSeries = dlg.GetItemText(CConnectDevDlg::IDC_DEVICE, dlg.GetChosenIndex());
        dialogdriving::Choose(d, CConnectDevDlg::IDC_DEVICE, c.series);
        CConnectDevPage* page = dlg.GetPage(dlg.GetChosenIndex());
        ASSERT_NE(page, nullptr);
        auto* interfaces = page->Widget()->findChild<QComboBox*>(QString::number(CConnectTW2200Page::IDC_INTERFACE));
        ASSERT_NE(interfaces, nullptr);
        c.interfaceShown = interfaces->currentText().toStdString();
        if (c.interface) {
            const int wanted = interfaces->findText(c.interface);
            ASSERT_GE(wanted, 0);
            interfaces->setFocus();
            for (int guard = 0; interfaces->currentIndex() != wanted && guard < 10; ++guard)
                QTest::keyClick(interfaces, interfaces->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_EQ(interfaces->currentIndex(), wanted);
        }
        auto* typing = page->Widget()->findChild<QRadioButton*>(QString::number(CConnectLanDlg::IDC_TYPING_MODE));
        auto* edit = page->Widget()->findChild<QLineEdit*>(QString::number(CConnectLanDlg::IDC_ADDRESS));
        auto* history = page->Widget()->findChild<QComboBox*>(QString::number(CConnectLanDlg::IDC_HISTORY));
        ASSERT_NE(typing, nullptr);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(history, nullptr);
        c.lanMode = typing->isChecked() ? 0 : 1;
        c.addressShown = c.lanMode == 0 ? edit->text().toStdString() : history->currentText().toStdString();
        for (int i = 0; i < history->count(); ++i)
            c.history.push_back(history->itemText(i).toStdString());
        if (c.address) {
            QTest::mouseClick(typing, Qt::LeftButton);
            edit->selectAll();
            QTest::keyClicks(edit, c.address);
        }
        Settle(50);
        Shot(d.Widget(), shot);
        QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(c.cancel ? platform::IDCANCEL : platform::IDOK)),
                          Qt::LeftButton);
    }

    // The connection dialog, filled as c says in its own modal loop.
    void ExpectConnection(Connection& c, const std::string& shot)
    {
        ui.ExpectDialog(
            [&c, shot](platform::Dialog& d) {
                bool filled = false;
                QTimer::singleShot(0, d.Widget(), [&] {
                    Fill(d, c, shot);
                    filled = true;
                });
                d.ExecModal();
                EXPECT_TRUE(filled) << "the input reached the dialog's loop";
            },
            "Device Connect");
    }
    // Equipment addition pressed on the page; what was expected is asked.
    void PressEquipmentAddition(CDlgDevRoot& root)
    {
        Click(root, CDlgDevRoot::IDC_ADD_EQUIPMENT);
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    }
    // Equipment addition with the dialog filled as c says; a message whose
    // text holds told follows when it is given.
    void AddEquipment(CDlgDevRoot& root, Connection& c, const std::string& shot, const char* told = nullptr)
    {
        ExpectConnection(c, shot);
        if (told)
            ui.ExpectMessage(told, platform::IDOK);
        PressEquipmentAddition(root);
    }
};

// Two connections that fail, then the right one, for an instrument of either
// family: at an address where the other family's instrument answers, the
// device is named with its connection and why, and keeps no slot; at one
// where nothing answers, the connection is asked for again with why; the
// right address then connects.
class FailedEquipmentAddition : public EquipmentAddition, public ::testing::WithParamInterface<bool> {};

TEST_P(FailedEquipmentAddition, IsNamedAndTheNextAttemptConnects)
{
    const bool tw2200 = GetParam();
    const char* series = tw2200 ? kTW2200 : kTW8400;
    InProcessInstrument first; // the project's TW8400, where the program connects at its start
    ASSERT_TRUE(first.Start(1, kScanMs, folder.Ini()));
    LanInstrument second(tw2200);
    ASSERT_NO_FATAL_FAILURE(second.Start(first.lan->Port(), 0x7F000002));
    LanInstrument other(!tw2200);
    ASSERT_NO_FATAL_FAILURE(other.Start(first.lan->Port(), 0x7F000003));
    ASSERT_NO_FATAL_FAILURE(StartOnTheProject());
    CDlgDevRoot* root = OpenDeviceRoot();
    ASSERT_NE(root, nullptr);

    // The other family answers at 127.0.0.3: the user is told which device,
    // where and that the instrument there is not of the series chosen, and
    // the device goes. The message runs its own modal loop (the window's
    // ticks go on meanwhile, and the opening's progress window goes once).
    ui.cancelConnection = false;
    Connection wrong = Ask(series, "LAN", "127.0.0.3");
    std::string told;
    ExpectConnection(wrong, std::string("equipment-addition-wrong-") + series);
    ui.ExpectRealMessage("could not be opened", [&](QWidget& box) {
        auto* message = qobject_cast<QMessageBox*>(&box);
        ASSERT_NE(message, nullptr);
        told = message->text().toStdString();
        // The ticks of a user reading the message.
        Settle(600);
        Shot(&box, std::string("equipment-addition-wrong-told-") + series);
        QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
    });
    Click(*root, CDlgDevRoot::IDC_ADD_EQUIPMENT);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0 && ui.RealMessagesLeft() == 0 && !told.empty(); }));
    EXPECT_NE(told.find(std::string("Device 2 (No2:") + series + ", connection 127.0.0.3) could not be opened: ("),
              std::string::npos)
        << told;
    EXPECT_NE(told.find(std::string("The instrument at 127.0.0.3 does not answer as a ") + series + " instrument"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("It was not added to the project"), std::string::npos) << told;
    EXPECT_TRUE(WaitFor([&] { return doc->Frame()->OpenProgress() == nullptr; }, 10000))
        << "the opening's progress window stays";
    EXPECT_GT(other.lan->Connections(), 0) << "the connection was tried";
    EXPECT_EQ(doc->DeviceCount(), 1) << "the device that did not open keeps no slot";
    Settle(200);
    Shot(MainWindow(), std::string("equipment-addition-failed-") + series);

    // The same page again. Nothing answers at 127.0.0.9: the connection is
    // asked for again with that address, the message line saying why; then
    // the right address.
    ASSERT_EQ(dynamic_cast<CDlgDevRoot*>(doc->OpenPage()), root) << "the page stays";
    Connection refused = Ask(series, "LAN", "127.0.0.9");
    Connection right = Ask(series, "LAN", "127.0.0.2");
    std::string lineShown;
    ExpectConnection(refused, std::string("equipment-addition-refused-") + series);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            lineShown = SysData().GetMessageText();
            d.Widget()->show();
            Settle(50);
            Fill(d, right, std::string("equipment-addition-asked-again-") + series);
        },
        "Device Connect");
    ASSERT_NO_FATAL_FAILURE(PressEquipmentAddition(*root));
    EXPECT_EQ(refused.presetSeries, series) << "the family tried last is offered first";
    EXPECT_NE(lineShown.find("Device Open Error: ("), std::string::npos) << lineShown;
    EXPECT_NE(lineShown.find("127.0.0.9"), std::string::npos) << lineShown;
    EXPECT_EQ(right.lanMode, 0) << "asked again where the address was typed";
    EXPECT_EQ(right.addressShown, "127.0.0.9") << "the address that was refused, as it was typed";
    ASSERT_TRUE(WaitDeviceOpened(1)) << SysData().GetMessageText();
    ASSERT_EQ(doc->DeviceCount(), 2);
    EXPECT_EQ(doc->Device(1)->GetDeviceCode(), tw2200 ? CDev2200::kDeviceCode : CDevTW2200::kDeviceCode);
    EXPECT_EQ(doc->Device(1)->GetDevAddrStr(), "127.0.0.2");
    EXPECT_GT(second.lan->Connections(), 0);
    Settle(200);
    Shot(MainWindow(), std::string("equipment-addition-connected-") + series);
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, FailedEquipmentAddition, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "TW2200" : "TW8400"; });

// What the acquisition window shows when its view is painted now: the view
// is on screen with a size, the paint placed the first channel of the
// project's Y-T and digital sheets, and the window's background shows only
// around the sheets (a view that draws no sheet is background all over).
::testing::AssertionResult SheetsShown(CMeasureDoc& doc)
{
    CMeasureDispView* view = doc.View();
    QWidget* client = view ? view->Client() : nullptr;
    if (!client || !client->isVisible() || client->width() < 100 || client->height() < 100)
        return ::testing::AssertionFailure() << "the view is not on screen";
    CTreeData* sheets = doc.ActiveWindow() ? doc.ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0) : nullptr;
    CTreeData* yt = sheets ? sheets->FindNthChildOfKind(TreeKind::kYtSheet, 0) : nullptr;
    CTreeData* digital = sheets ? sheets->FindNthChildOfKind(TreeKind::kDigitalSheet, 0) : nullptr;
    if (!yt || !yt->FirstChild() || !digital || !digital->FirstChild())
        return ::testing::AssertionFailure() << "the project has no Y-T and digital sheet";
    for (CTreeData* sheet : {yt, digital})
        SheetPainter::StoreRect(*sheet->FirstChild(), SheetChannelField::kPlotRect, platform::Rect{});
    const QImage img = client->grab().toImage();
    for (CTreeData* sheet : {yt, digital})
        if (SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect).IsEmpty())
            return ::testing::AssertionFailure() << sheet->Name() << " was not drawn";
    const QRgb back = qRgb(0x80, 0xA0, 0xC0); // CMeasureDispView::kBackground
    int64_t background = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            background += (img.pixel(x, y) | 0xFF000000) == back;
    const int64_t all = int64_t(img.width()) * img.height();
    if (background * 2 > all)
        return ::testing::AssertionFailure() << background << " of " << all << " pixels are the window's background";
    return ::testing::AssertionSuccess();
}

// The instrument added: the right family (its first answer held a while, so
// that the open lasts), or the other family's instrument, which never answers
// as the one chosen.
struct OpeningCase {
    const char* name;
    const char* address;
    int heldMs;
    bool opens;
};
void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class SheetsWhileOpening : public EquipmentAddition, public ::testing::WithParamInterface<OpeningCase> {};

// A device being added reads its instrument for seconds (ten when the
// instrument there is of the other family). The project's sheets stay drawn
// meanwhile, and are there when the open has ended either way.
TEST_P(SheetsWhileOpening, TheProjectsSheetsStayDrawn)
{
    const OpeningCase& c = GetParam();
    InProcessInstrument first;
    ASSERT_TRUE(first.Start(1, kScanMs, folder.Ini()));
    LanInstrument tw2200(true);
    ASSERT_NO_FATAL_FAILURE(tw2200.Start(first.lan->Port(), 0x7F000002));
    LanInstrument tw8400(false);
    ASSERT_NO_FATAL_FAILURE(tw8400.Start(first.lan->Port(), 0x7F000003));
    if (c.heldMs > 0)
        tw2200.sim.InjectFault({kxsim::SimFaultKind::HeldAnswer, c.heldMs});
    ASSERT_NO_FATAL_FAILURE(StartOnTheProject());
    CDlgDevRoot* root = OpenDeviceRoot();
    ASSERT_NE(root, nullptr);
    Settle(200);
    ASSERT_TRUE(SheetsShown(*doc)) << "before the addition";

    ui.cancelConnection = false;
    Connection added = Ask(kTW2200, "LAN", c.address);
    ExpectConnection(added, std::string("sheets-while-opening-") + c.name);
    std::string told;
    if (!c.opens)
        ui.ExpectRealMessage("could not be opened", [&](QWidget& box) {
            auto* message = qobject_cast<QMessageBox*>(&box);
            ASSERT_NE(message, nullptr);
            told = message->text().toStdString();
            QTest::mouseClick(message->button(QMessageBox::Ok), Qt::LeftButton);
        });
    Click(*root, CDlgDevRoot::IDC_ADD_EQUIPMENT);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));

    // While it opens, under its progress window, with the window's ticks.
    const auto opening = [&] {
        CTreeData* node = doc->DeviceCount() == 2 ? doc->DeviceNode(1) : nullptr;
        return node && node->Record().I32(CMeasureDoc::kDeviceNodeState) == CMeasureDoc::kNodeOpening &&
               doc->Frame()->OpenProgress() != nullptr;
    };
    ASSERT_TRUE(WaitFor(opening, 10000)) << SysData().GetMessageText();
    Settle(300);
    ASSERT_TRUE(opening()) << "the open lasts";
    EXPECT_TRUE(SheetsShown(*doc)) << "while the added device opens";
    Shot(MainWindow(), std::string("sheets-while-opening-") + c.name + "-opening");

    // And once the open has ended.
    if (c.opens) {
        ASSERT_TRUE(WaitDeviceOpened(1)) << SysData().GetMessageText();
        EXPECT_EQ(doc->DeviceCount(), 2);
    } else {
        ASSERT_TRUE(WaitFor([&] { return ui.RealMessagesLeft() == 0 && !told.empty(); }, 60000))
            << SysData().GetMessageText();
        EXPECT_NE(told.find("could not be opened"), std::string::npos) << told;
        EXPECT_EQ(doc->DeviceCount(), 1);
    }
    ASSERT_TRUE(WaitFor([&] { return doc->Frame()->OpenProgress() == nullptr; }, 10000));
    Settle(200);
    EXPECT_TRUE(SheetsShown(*doc)) << "once the open has ended";
    Shot(MainWindow(), std::string("sheets-while-opening-") + c.name + "-ended");
}

INSTANTIATE_TEST_SUITE_P(EitherEnd, SheetsWhileOpening,
                         ::testing::Values(OpeningCase{"Opens", "127.0.0.2", 4000, true},
                                           OpeningCase{"OtherFamily", "127.0.0.3", 0, false}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

// The instrument a project already has, added again as a user does it (the
// history offers its address first, Enter connects): the user is told it is
// already in the project, and no second device takes its answers.
TEST_F(EquipmentAddition, TheSameInstrumentIsNotAddedTwice)
{
    InProcessInstrument first;
    ASSERT_TRUE(first.Start(1, kScanMs, folder.Ini()));
    ASSERT_NO_FATAL_FAILURE(StartOnTheProject());
    const std::string address = doc->Device(0)->GetDevAddrStr();
    CDlgDevRoot* root = OpenDeviceRoot();
    ASSERT_NE(root, nullptr);
    const int connections = first.lan->Connections();

    std::string offered;
    ui.cancelConnection = false;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            bool filled = false;
            QTimer::singleShot(0, d.Widget(), [&] {
                auto& dlg = static_cast<CConnectDevDlg&>(d);
                dialogdriving::Choose(d, CConnectDevDlg::IDC_DEVICE, kTW8400);
                CConnectDevPage* page = dlg.GetPage(dlg.GetChosenIndex());
                ASSERT_NE(page, nullptr);
                auto* history =
                    page->Widget()->findChild<QComboBox*>(QString::number(CConnectLanDlg::IDC_HISTORY));
                ASSERT_NE(history, nullptr);
                offered = history->currentText().toStdString();
                Settle(50);
                Shot(d.Widget(), "equipment-addition-same-instrument");
                QTest::keyClick(d.Widget()->focusWidget() ? d.Widget()->focusWidget() : d.Widget(), Qt::Key_Return);
                filled = true;
            });
            d.ExecModal();
            EXPECT_TRUE(filled) << "the input reached the dialog's loop";
        },
        "Device Connect");
    ui.ExpectMessage("is already in the project as device 1", platform::IDOK);
    ASSERT_NO_FATAL_FAILURE(PressEquipmentAddition(*root));
    EXPECT_EQ(offered, address) << "the history offers the project's instrument";
    ASSERT_FALSE(ui.Asked().empty());
    EXPECT_NE(ui.Asked().back().find("The instrument at " + address + " is already in the project as device 1"),
              std::string::npos)
        << ui.Asked().back();
    Settle(500);
    EXPECT_EQ(doc->DeviceCount(), 1) << "no second device for the same instrument";
    EXPECT_EQ(first.lan->Connections(), connections) << "nothing connected to it again";
    Shot(MainWindow(), "equipment-addition-same-instrument-told");
}

// A project of a TW2200 at 127.0.0.2 adds a TW8400: the TW8400's page offers
// none of the TW2200's addresses and connects at its own; afterwards each
// family's page offers its own address, and the TW2200's opens on the LAN
// the user chose for it.
TEST_F(EquipmentAddition, EachFamilyKeepsItsOwnConnectionHistory)
{
    LanInstrument tw8400(false);
    ASSERT_NO_FATAL_FAILURE(tw8400.Start(0, 0x7F000001));
    ASSERT_TRUE(platform::ProfileWriteInt("TW8400", "TCP_PORT", tw8400.lan->Port(), folder.Ini()));
    LanInstrument tw2200(true);
    ASSERT_NO_FATAL_FAILURE(tw2200.Start(tw8400.lan->Port(), 0x7F000002));

    // The first start asks for the instrument: the TW2200, on the LAN.
    ASSERT_TRUE(platform::ProfileWriteString("DEV_CONNECT_INFO", "MANUAL_CONNECT", "1", folder.Ini()));
    ui.cancelConnection = false;
    Connection first = Ask(kTW2200, "LAN", "127.0.0.2");
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(50);
            Fill(d, first, "history-first-start");
        },
        "Device Connect");
    ASSERT_NO_FATAL_FAILURE(StartOnTheProject());
    ASSERT_EQ(doc->Device(0)->GetDeviceCode(), CDev2200::kDeviceCode);
    EXPECT_EQ(first.interfaceShown, "USB") << "no interface chosen yet: the family's first";

    // The TW8400: its page holds no address of the TW2200's; the user takes
    // what it offers.
    CDlgDevRoot* root = OpenDeviceRoot();
    ASSERT_NE(root, nullptr);
    Connection added = Ask(kTW8400, nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(AddEquipment(*root, added, "history-tw8400-page"));
    EXPECT_EQ(added.presetSeries, kTW2200);
    EXPECT_TRUE(added.history.empty()) << ::testing::PrintToString(added.history);
    EXPECT_EQ(added.lanMode, 0);
    EXPECT_EQ(added.addressShown, "127.0.0.1");
    ASSERT_TRUE(WaitDeviceOpened(1)) << SysData().GetMessageText();
    EXPECT_EQ(doc->Device(1)->GetDeviceCode(), CDevTW2200::kDeviceCode);
    EXPECT_EQ(doc->Device(1)->GetDevAddrStr(), "127.0.0.1");

    // Each family's page offers its own address now; the TW2200's opens on the LAN.
    Connection again2200 = Ask(kTW2200, nullptr, nullptr, true);
    ASSERT_NO_FATAL_FAILURE(AddEquipment(*root, again2200, "history-tw2200-page-again"));
    EXPECT_EQ(again2200.interfaceShown, "LAN") << "the interface chosen last";
    EXPECT_EQ(again2200.history, std::vector<std::string>{"127.0.0.2"});
    EXPECT_EQ(again2200.lanMode, 1);
    Connection again8400 = Ask(kTW8400, nullptr, nullptr, true);
    ASSERT_NO_FATAL_FAILURE(AddEquipment(*root, again8400, "history-tw8400-page-again"));
    EXPECT_EQ(again8400.history, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(doc->DeviceCount(), 2) << "the cancelled dialogs added nothing";
}

// A TW2200 on USB where the maker's USB access library is not installed (the
// program's folder has none): the connection is asked for again, and the
// message line says that the library is missing, not only that the
// connection failed.
TEST_F(EquipmentAddition, UsbWithoutTheAccessLibrarySaysTheLibraryIsMissing)
{
    InProcessInstrument first;
    ASSERT_TRUE(first.Start(1, kScanMs, folder.Ini()));
    ASSERT_NO_FATAL_FAILURE(StartOnTheProject());
    CDlgDevRoot* root = OpenDeviceRoot();
    ASSERT_NE(root, nullptr);

    ui.cancelConnection = false;
    Connection usb = Ask(kTW2200, "USB", nullptr);
    Connection giveUp = Ask(kTW2200, nullptr, nullptr, true);
    std::string lineShown;
    ExpectConnection(usb, "equipment-addition-usb");
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            lineShown = SysData().GetMessageText();
            d.Widget()->show();
            Settle(50);
            Shot(MainWindow(), "equipment-addition-usb-told");
            Fill(d, giveUp, "equipment-addition-usb-asked-again");
        },
        "Device Connect");
    ASSERT_NO_FATAL_FAILURE(PressEquipmentAddition(*root));
    EXPECT_NE(lineShown.find("Device Open Error: ("), std::string::npos) << lineShown;
    EXPECT_NE(lineShown.find("The USB access library KV52-318.so is not installed or cannot be loaded"),
              std::string::npos)
        << lineShown;
    EXPECT_EQ(giveUp.interfaceShown, "USB") << "asked again on the interface tried";
    EXPECT_EQ(doc->DeviceCount(), 1) << "the device that did not open keeps no slot";
}

} // namespace
