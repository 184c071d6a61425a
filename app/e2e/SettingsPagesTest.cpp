// The settings pages in the program a user starts, with the simulated
// instrument: the device root's page sets how the next run is recorded; the
// display settings add a Y-T sheet whose channels are chosen in the add-sheet
// dialog and whose data item gets its own scale and channel in its advanced
// page, which the live sheet shows and the saved project keeps; "Equipment
// addition" connects a second instrument that records into the same file.

#include "SettingsRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/analysis/DispDevData.h"
#include "app/grid/ChannelList.h"
#include "app/settings/DisplayObjSetDlg.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/DlgSheet.h"
#include "app/settings/DlgSheetXY.h"
#include "app/settings/DlgSheetXYDat.h"
#include "app/settings/DlgSheetYT.h"
#include "app/settings/DlgSheetYTDat.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/tests/PageInput.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/ShellIds.h"
#include "app/shell/MessageLine.h"
#include "app/shell/TreeData.h"
#include "framework/AmpInf.h"
#include "framework/Device.h"
#include "framework/MeasureFile.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "framework/dialogs/CopyDevSetDlg.h"
#include "platform/core/File.h"
#include "platform/core/Text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

namespace {

using namespace pagetest;
namespace SF = SheetField;
namespace CF = SheetChannelField;
namespace F = DevRootField;
using D = CDlgDevRoot;

// The tests here share two helpers: one finds the file a run left on disk, the other drives a run
// from the menu to its end. Both rest on the application and scripted user interface the base
// brings along, so a test calls Open before it uses RecordAndWait.
struct SettingsPages : SettingsRoad {
    // Walks the folder and its sub-folders, because a recording may land in sub-folders of the one
    // typed. A later match overwrites an earlier one and directory order is unspecified, so give
    // it a folder that holds a single recording. An empty string means that none was found.
    std::string FindRecording(const std::string& where)
    {
        std::string smf;
        std::error_code ec;
        // The error_code forms keep a missing folder from throwing: the loop then ends at once and
        // the caller's check for an empty path reports it.
        for (auto it = std::filesystem::recursive_directory_iterator(where, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".smf")
                smf = it->path().string();
        return smf;
    }
    // Starts a run from the Measure menu and waits for its end.
    void RecordAndWait()
    {
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        // The start has to be seen before the end is awaited. Otherwise the idle state from before
        // the run, together with a "Measure End" left by an earlier one, would pass for the end of
        // this run.
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
            << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor(
            [&] {
                // Idle alone is not enough; the message line must also have announced the end.
                return SysData().m_nRunState == RUNSTATE_IDLE && Frame().GetMessageLine()->GetText() == "Measure End";
            },
            60000))
            << SysData().GetMessageText();
    }
};

// Types the recording conditions into the page as a user would, checks them first in the tree
// record behind the page, then in the file of a real run. A failure thus shows whether the page or
// the recording lost the value.
TEST_F(SettingsPages, TheIntervalAndFileNameTypedOnTheDeviceRootGoIntoTheRecording)
{
    // A fatal assertion inside a helper returns from that helper alone; this wrapper makes the
    // test stop as well.
    ASSERT_NO_FATAL_FAILURE(Open(2));
    auto* page = OpenPage<CDlgDevRoot>(doc->DeviceRoot());
    ASSERT_NE(page, nullptr);
    // Selecting the node again keeps the page that is open.
    ClickNode(doc->DeviceRoot());
    Settle(100);
    // The same pointer means that the page was kept, not closed and built again.
    EXPECT_EQ(doc->OpenPage(), page);
    EXPECT_TRUE(page->Widget()->isVisibleTo(Pane()->Widget()));

    Choose(*page, D::IDC_RECORD_MODE, 1);
    // Milliseconds are chosen before the number is typed; the record is expected to hold 200 with
    // unit 0 for this choice.
    Click(*page, D::IDC_UNIT_MS);
    Type(*page, D::IDC_INTERVAL, "200");
    const std::string where = folder.Path("typed");
    Type(*page, D::IDC_FOLDER, where);
    Type(*page, D::IDC_FILE_NAME, "Typed");
    // A click toggles the box, so it is clicked just when it is ticked. The file is expected to be
    // named exactly Typed.smf, which a date in the name would spoil.
    if (page->GetCheck(D::IDC_DATE_IN_NAME) != 0)
        Click(*page, D::IDC_DATE_IN_NAME);
    // The length is given as a time. Days, hours and minutes are set to zero so that the 2 seconds
    // typed next are the whole length, whatever the page showed before.
    Click(*page, D::IDC_BY_TIME);
    for (int id : {D::IDC_DAYS, D::IDC_HOURS, D::IDC_MINUTES})
        Type(*page, id, "0");
    Type(*page, D::IDC_SECONDS, "2");
    Settle(100);
    Shot(MainWindow(), "page-device-root");
    Shot(page->Widget(), "page-device-root-alone");
    const CTreeRecord& r = doc->DeviceRoot()->Record();
    EXPECT_EQ(r.U32(F::kInterval), 200u);
    EXPECT_EQ(r.I32(F::kIntervalUnit), 0);
    // Lengths of time are kept in microseconds: 2 s is 2,000,000.
    EXPECT_EQ(r.I64(F::kLengthTime), 2'000'000);
    // The count follows from the time: 2000 ms / 200 ms gives 10 intervals, and the sample at time
    // zero makes it 11.
    EXPECT_EQ(r.I64(F::kLengthCount), 11);

    RecordAndWait();
    const std::string smf = FindRecording(where);
    ASSERT_FALSE(smf.empty());
    EXPECT_EQ(std::filesystem::path(smf).filename().string(), "Typed.smf");
    CMeasureFile file;
    ASSERT_NE(file.Open(smf.c_str()), 0);
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    file.GetConfig(meas, trig, alrm);
    // The file states the period in microseconds, so the 200 ms typed reads back as 200,000.
    EXPECT_EQ(meas.GetPeriodMicroseconds(), 200'000u);
    file.Close();
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(smf, &channels);
    // Eleven samples are due; one fewer or one more is accepted, as the run is ended by time.
    EXPECT_GE(samples.size(), 10u);
    EXPECT_LE(samples.size(), 12u);
}

TEST_F(SettingsPages, AYtSheetFromTheAddSheetDialogKeepsItsChannelsAndScale)
{
    ASSERT_NO_FATAL_FAILURE(Open(4));
    CTreeData* group = SheetGroup();
    ASSERT_NE(group, nullptr);
    // Set inside the add-sheet handler and read after the dialogs have closed, so it is declared
    // out here and captured by reference.
    CTreeData* added = nullptr;
    // The handlers of all three dialogs are queued before the click on the group node that sets
    // them off, because the dialogs have to be answered while that action is still under way.
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(100);
            Shot(d.Widget(), "page-sheet-container");
            Click(d, CDlgSheet::IDC_ADD_YT);
            Shot(d.Widget(), "page-sheet-container-after");
            Click(d, platform::IDOK);
        },
        "Display settings");
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CDisplayObjSetDlg&>(d);
            d.Widget()->show();
            Settle(100);
            // The window's Y-T sheet first; "Add" makes a new one.
            ASSERT_EQ(dlg.SelectedSheet(), group->FindNthChildOfKind(TreeKind::kYtSheet, 0));
            Click(d, CDisplayObjSetDlg::IDC_ADD);
            added = dlg.SelectedSheet();
            ASSERT_NE(added, nullptr);
            ASSERT_NE(added, group->FindNthChildOfKind(TreeKind::kYtSheet, 0)) << "a new sheet";
            Choose(d, CDisplayObjSetDlg::IDC_NUMBER, 2);
            // The arguments are row, column and choice. Choices count from zero, so choice 1 in
            // the first row is the second channel and choice 2 in the second row is the third,
            // which is why the second item ends up as CH3.
            ChooseInList(*dlg.ChannelList(), 1, 1, 1);
            ChooseInList(*dlg.ChannelList(), 2, 1, 2);
            Settle(50);
            Shot(d.Widget(), "page-add-sheet");
            // The first row is selected so that the advanced page opens for the first data item;
            // its channel and scale are the ones checked afterwards.
            dlg.ChannelList()->SetSelectedRange(1, 0, 1, 1);
            Click(d, CDisplayObjSetDlg::IDC_ADVANCED);
            // Cancel closes the dialog without taking the new sheet back: the checks after the
            // dialogs still find it with its channels.
            Click(d, platform::IDCANCEL);
        },
        "Y-T Display channel settings");
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(50);
            // Replaces the channel picked in the list for this item: index 3 is the fourth
            // channel, hence the name No1:CH4 later.
            Choose(d, CDlgSheetYTDat::IDC_CHANNEL, 3);
            // The fixed scale: the two limits typed next are stored as the item's fixed high and
            // low.
            Choose(d, CDlgSheetYTDat::IDC_SCALE_MODE, 2);
            Type(d, CDlgSheetYTDat::IDC_YMAX, "30000");
            Type(d, CDlgSheetYTDat::IDC_YMIN, "-30000");
            Settle(50);
            Shot(d.Widget(), "page-yt-item");
            Click(d, CDlgSheetYTDat::IDC_OK);
        },
        "Advanced settings");
    ClickNode(group);
    // Nothing left in the script means that all three dialogs came and were answered; until then
    // the new sheet may not be complete.
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    // A failed assertion in a handler leaves just the handler, so the pointer is tested again
    // before it is used.
    ASSERT_NE(added, nullptr);
    CTreeData* first = added->FirstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(added->CountChildren(), App().GetMaxChannelCount()) << "a slot for each channel the connection takes";
    EXPECT_EQ(added->CountCheckedChildren(), 2);
    EXPECT_EQ(first->Record().I32(CF::kChannel), 3);
    EXPECT_EQ(first->Next()->Record().I32(CF::kChannel), 2);
    // A new project names its slots after their channels, chosen in the
    // list or in the advanced page; the sheet labels its bands so.
    EXPECT_EQ(first->Name(), "No1:CH4");
    EXPECT_EQ(first->Next()->Name(), "No1:CH3");
    EXPECT_EQ(first->Record().I32(CF::kScaleMode), 2);
    EXPECT_DOUBLE_EQ(first->Record().F64(CF::kFixedHigh), 30000);

    // The live sheet: only the new sheet shown, over the whole window.
    for (CTreeData* s = group->FirstChild(); s; s = s->Next())
        if (s != added)
            s->SetCheck(0);
    // The layout rectangle is four 32-bit fields, 4 bytes apart. The first two become 0 and the
    // last two 1000, so i = 2 writes 1000 at offset 8.
    for (size_t i = 0; i < 4; ++i)
        added->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, i < 2 ? 0 : 1000);
    SetRuns(1, 2'000'000, 50, folder.Path("live"), "Live");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000));
    // At 50 ms a sample, more than 20 samples is about one second into a run of two, so the
    // picture is taken with a trace drawn and the run still going.
    ASSERT_TRUE(WaitFor([&] { return doc->Device(0)->GetSampleCount() > 20; }, 20000));
    Settle(300);
    const QImage live = doc->View()->Client()->grab().toImage();
    Shot(MainWindow(), "page-yt-item-live");
    // Channels count from 1 here but from 0 in the sheet record: 4 is the same channel as the 3
    // stored in the item.
    const AMP_INF* inf = doc->Device(0)->GetAmpInfPtr(4);
    ASSERT_NE(inf, nullptr);
    // The item's own plot area limits the search, so that the same colour elsewhere in the window
    // does not count as a trace.
    const platform::Rect band = SheetPainter::LoadRect(*first, CF::kPlotRect);
    EXPECT_GT(ColumnsWithColour(live, inf->GetColor(), band), 10) << "the fourth channel's trace in its colour";
    // The run must be over before the project is saved and closed.
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000));

    // Saved, closed and opened again: the project keeps what the pages set.
    CTreeData* again = SaveCloseReopen("pages.smp", added->Name());
    // The sheet is looked up by name in the reopened project. The nodes used so far belonged to
    // the closed one and must not be touched from here on.
    ASSERT_NE(again, nullptr);
    CTreeData* item = again->FirstChild();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Record().I32(CF::kChannel), 3);
    EXPECT_EQ(item->Record().I32(CF::kScaleMode), 2);
    EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedHigh), 30000);
    EXPECT_DOUBLE_EQ(item->Record().F64(CF::kFixedLow), -30000);
    EXPECT_EQ(again->CountCheckedChildren(), 2);
}

// Goes through the Y-T and X-Y sheet pages in one session, checking that a control changes the
// record of the node it belongs to and that the pane is not left empty after dialogs.
TEST_F(SettingsPages, TheSheetPagesAsTheUserSeesThem)
{
    ASSERT_NO_FATAL_FAILURE(Open(4));
    CTreeData* yt = SheetGroup()->FindNthChildOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(yt, nullptr);
    auto* ytPage = OpenPage<CDlgSheetYT>(yt);
    ASSERT_NE(ytPage, nullptr);
    // The click toggles the grid, so a stored 0 also proves that it was on before.
    Click(*ytPage, CDlgSheetYT::IDC_GRID);
    EXPECT_EQ(yt->Record().I32(SF::kGrid), 0) << "the new project's sheet had its grid on";
    Shot(MainWindow(), "page-yt");

    // The display settings, their Y-T button and both closed: the sheet the
    // add-sheet dialog showed stays selected, with its page in the pane.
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
            d.Widget()->show();
            Settle(50);
            Click(d, platform::IDCANCEL);
        },
        "Y-T Display channel settings");
    ClickNode(SheetGroup());
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    // Type, node and visibility are tested together: a Y-T page of another sheet, or one that
    // exists but stays hidden, would not do. It is polled because the pane may change after the
    // dialogs have closed.
    ASSERT_TRUE(WaitFor([&] {
        auto* page = dynamic_cast<CDlgSheetYT*>(doc->OpenPage());
        return page && page->Node() == yt && page->Widget()->isVisible();
    })) << "no empty pane under the selected sheet";

    // The toolbar's New window > X-Y graph.
    ASSERT_TRUE(Frame().SendCommand(ID_NEW_XY));
    CTreeData* xy = nullptr;
    // The lookup is repeated, and its result kept in xy, until the command has produced the sheet.
    ASSERT_TRUE(WaitFor([&] { return (xy = SheetGroup()->FindNthChildOfKind(TreeKind::kXySheet, 0)) != nullptr; }));
    auto* xyPage = OpenPage<CDlgSheetXY>(xy);
    ASSERT_NE(xyPage, nullptr);
    Choose(*xyPage, CDlgSheetXY::IDC_DRAWING_METHOD, 1);
    EXPECT_EQ(xy->Record().I32(SF::kDots), 1);
    Shot(MainWindow(), "page-xy");

    // A double click on a data item opens its advanced page.
    ASSERT_NE(xy->FirstChild(), nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(50);
            Choose(d, CDlgSheetXYDat::IDC_X_CHANNEL, 1);
            Shot(d.Widget(), "page-xy-item");
            Click(d, CDlgSheetXYDat::IDC_OK);
        },
        "X-Y Advanced settings");
    // The second argument makes it a double click. The handler is queued beforehand, since the
    // dialog opens in answer to this click.
    ClickNode(xy->FirstChild(), true);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(xy->FirstChild()->Record().I32(CF::kXChannel), 1);
}

TEST_F(SettingsPages, EquipmentAdditionConnectsASecondInstrumentThatRecordsIntoTheSameFile)
{
    // Declared before its server, so it is destroyed after it and the server never refers to an
    // instrument that is gone.
    kxsim::SimInstrument second;
    second.SetUnit(1, 1, "TW-V10", "1.00");
    for (int ch = 1; ch <= 10; ++ch)
        second.SetSignal(ch, RampOf(ch));
    // The instrument takes its interval in seconds as text; 50 ms, for example, would be written
    // 0.050000.
    second.SetSetting("SSI", {}, {"0", std::to_string(kScanMs / 1000.0)});
    second.Clock().SetWallTime(true);
    ASSERT_NO_FATAL_FAILURE(Open(2));
    kxsim::SimTcpServer secondLan(second, instrument.lan->Port(), 0x7F000002);
    std::string error;
    ASSERT_TRUE(secondLan.Start(&error)) << error;

    auto* page = OpenPage<CDlgDevRoot>(doc->DeviceRoot());
    ASSERT_NE(page, nullptr);
    // Lets the handler queued next answer the connection dialog instead of having it cancelled.
    ui.cancelConnection = false;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConnectDevDlg&>(d);
            d.Widget()->show();
            Settle(50);
            CConnectDevPage* lan = dlg.GetPage(dlg.GetChosenIndex());
            ASSERT_NE(lan, nullptr);
            // The page's controls are found by object name, which is the control's number written
            // as text.
            auto* typing =
                lan->Widget()->findChild<QRadioButton*>(QString::number(CConnectLanDlg::IDC_TYPING_MODE));
            auto* address = lan->Widget()->findChild<QLineEdit*>(QString::number(CConnectLanDlg::IDC_ADDRESS));
            ASSERT_NE(typing, nullptr);
            ASSERT_NE(address, nullptr);
            // Typing mode is switched on before the address is entered. The old text is then
            // selected so that the typed address replaces it instead of being added to it.
            QTest::mouseClick(typing, Qt::LeftButton);
            address->selectAll();
            QTest::keyClicks(address, "127.0.0.2");
            Shot(d.Widget(), "page-equipment-addition");
            QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(platform::IDOK)), Qt::LeftButton);
        },
        "Device Connect");
    Click(*page, D::IDC_ADD_EQUIPMENT);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    // Devices count from zero, so 1 is the instrument just added.
    ASSERT_TRUE(WaitDeviceOpened(1)) << SysData().GetMessageText();
    ASSERT_EQ(doc->DeviceCount(), 2);
    EXPECT_EQ(doc->Device(1)->GetDevAddrStr(), "127.0.0.2");
    EXPECT_GT(secondLan.Connections(), 0);

    // "All": the copy-settings dialog offers both instruments; these copy no
    // settings groups, and the clock setting they refuse is told.
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle(50);
            EXPECT_EQ(d.GetCount(CCopyDevSetDlg::IDC_SOURCE), 2);
            EXPECT_EQ(d.GetCount(CCopyDevSetDlg::IDC_DESTINATIONS), 1) << "the other instrument of the same kind";
            EXPECT_FALSE(d.IsEnabled(platform::IDOK)) << "nothing these instruments can copy";
            Shot(d.Widget(), "page-copy-settings");
            // This click brings up the two messages expected below; the dialog is then cancelled,
            // as its OK is disabled.
            Click(d, CCopyDevSetDlg::IDC_ADJUST_TIME);
            Click(d, platform::IDCANCEL);
        },
        "Copy setting");
    ui.ExpectMessage("internal clock synchronization", platform::IDOK);
    ui.ExpectMessage("Time failed to match", platform::IDOK);
    // The page is opened again and its pointer fetched anew, rather than using the one from before
    // the device list changed.
    page = OpenPage<CDlgDevRoot>(doc->DeviceRoot());
    ASSERT_NE(page, nullptr);
    Click(*page, D::IDC_COPY_ALL);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));

    const std::string smf = RecordOneRun(1'000'000, 50, folder.Path("both"), "Both");
    ASSERT_FALSE(smf.empty());
    CMeasureFile file;
    ASSERT_NE(file.Open(smf.c_str()), 0);
    EXPECT_EQ(file.GetDeviceNum(), 2) << "both instruments in one file";
    file.Close();
    Shot(MainWindow(), "page-two-instruments");
}

// The analysis window has the same pane: its tree opens the pages of the
// recording's nodes, with the cursor controls an acquisition window hides.
TEST_F(SettingsPages, TheAnalysisWindowShowsThePagesOfItsTree)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    const std::string smf = RecordOneRun(1'000'000, 50, folder.Path("analysed"), "Analysed");
    ASSERT_FALSE(smf.empty());
    CAnalyseDoc* analysis = OpenStoredData(smf);
    ASSERT_NE(analysis, nullptr);
    auto* view = dynamic_cast<CAnalyseDispView*>(analysis->FirstView());
    ASSERT_NE(view, nullptr);
    // The window has read its recording and settled on its first node.
    ASSERT_TRUE(WaitFor([&] {
        // A fresh list for each poll, so that blocks from an earlier attempt cannot satisfy the
        // test.
        std::vector<DISP_BLOCK> blocks;
        return analysis->GetDispData(0) &&
               analysis->GetDispData(0)->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks) && !blocks.empty();
    }));
    // Gives the window time to finish its own first selection, which could otherwise replace the
    // page chosen by the click further down.
    Settle(500);
    auto* frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitFor([&] { return frame->SettingsPane() && frame->SettingsPane()->Tree(); }));
    CSettingsPane* pane = frame->SettingsPane();
    CTreeData* yt = FirstNodeOfKind(analysis->GetWindowNode(), TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane->ItemOf(yt) != nullptr; }));
    QTreeWidgetItem* item = pane->ItemOf(yt);
    // An item under a collapsed parent has no visible rectangle, so the click would miss it. All
    // its ancestors are opened, and the item is scrolled into the viewport whose coordinates the
    // click uses.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    pane->Tree()->scrollToItem(item);
    QTest::mouseClick(pane->Tree()->viewport(), Qt::LeftButton, {}, pane->Tree()->visualItemRect(item).center());
    ASSERT_TRUE(WaitFor([&] { return dynamic_cast<CDlgSheetYT*>(analysis->GetSettingsPage()) != nullptr; }));
    auto* page = dynamic_cast<CDlgSheetYT*>(analysis->GetSettingsPage());
    ASSERT_TRUE(WaitFor([&] { return page->Widget()->isVisible(); }));
    EXPECT_TRUE(page->IsVisible(CDlgSheetYT::IDC_CURSOR_DISPLAY)) << "an analysis window has cursors";
    // The starting value is remembered and compared, so the check holds whether the cursors were
    // shown or hidden at first.
    const int32_t shown = yt->Record().I32(SF::kCursorShown);
    Click(*page, CDlgSheetYT::IDC_CURSOR_DISPLAY);
    EXPECT_NE(yt->Record().I32(SF::kCursorShown), shown);
    Settle(200);
    Shot(MainWindow(), "page-yt-analysis");

    // The device root's page there only shows the recording's conditions.
    QTreeWidgetItem* rootItem = pane->ItemOf(analysis->GetDeviceRootNode());
    ASSERT_NE(rootItem, nullptr);
    QTest::mouseClick(pane->Tree()->viewport(), Qt::LeftButton, {},
                      pane->Tree()->visualItemRect(rootItem).center());
    ASSERT_TRUE(WaitFor([&] { return dynamic_cast<CDlgDevRoot*>(analysis->GetSettingsPage()) != nullptr; }));
    auto* root = dynamic_cast<CDlgDevRoot*>(analysis->GetSettingsPage());
    // The page class is the same as in the acquisition window, but here it is disabled as a whole,
    // down to the interval field.
    EXPECT_FALSE(root->IsPageEnabled());
    EXPECT_FALSE(root->IsEnabled(D::IDC_INTERVAL));
    Settle(200);
    Shot(MainWindow(), "page-device-root-analysis");
}

} // namespace
