// An analysis window's settings tree and display page as a user meets them
// on a recording with no settings of its own yet: the display page gives
// the recording's own sampling interval, its displays list the
// channels the recording has and no others, the default Y-T sheet's channel
// entries each name a channel of their own and show their check, a click on
// an entry opens its page beside its sheet's, and its check box takes it
// off the sheet.
#include "AnalysisWindowRoad.h"
#include "AppHarness.h"
#include "DialogDriving.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/export/CsvDevWrap.h"
#include "app/settings/DlgDispRoot.h"
#include "app/settings/DlgSheetPage.h"
#include "app/settings/SettingsPages.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/GlblSysData.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/TreeData.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <set>

namespace {

struct AnalysisTree : AppHarness {
    // name.smf in the work folder: one device of channels channels whose
    // samples lie periodUs apart.
    std::string Recording(const std::string& name, uint32_t periodUs, int channels = 3)
    {
        platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 64, folder.Ini());
        smftest::DeviceSpec device;
        device.period = periodUs;
        device.channels.assign(size_t(channels), smftest::ChannelSpec{});
        device.samples = 3000;
        device.data = smftest::Lines16(3000, channels, 100);
        smftest::FileSpec file;
        file.period = int32_t(periodUs);
        file.devices.push_back(device);
        const std::string path = workDir + "/" + name + ".smf";
        smftest::WriteBytes(path, smftest::BuildSmf(file));
        return path;
    }
    CAnalyseFrame* FrameOf(CAnalyseDoc* doc)
    {
        return dynamic_cast<CAnalyseFrame*>(doc->FirstView()->GetParentFrame());
    }
    // The item of node in the window's tree, shown as the user opens its branches.
    QTreeWidgetItem* ItemOf(CAnalyseFrame* frame, const CTreeData* node)
    {
        if (!WaitFor([&] { return frame->SettingsPane() && frame->SettingsPane()->ItemOf(node); }, 5000))
            return nullptr;
        QTreeWidgetItem* item = frame->SettingsPane()->ItemOf(node);
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
        frame->SettingsPane()->Tree()->scrollToItem(item);
        return item;
    }
    void Click(CAnalyseFrame* frame, QTreeWidgetItem* item)
    {
        QTreeWidget* tree = frame->SettingsPane()->Tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    void CloseWithoutSavingIfAsked(CAnalyseDoc* doc, const std::string& name)
    {
        if (doc->IsModified())
            ui.ExpectMessage(name, platform::IDNO);
        ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
    }
    void CloseWithoutSaving(CAnalyseDoc* doc, const std::string& name)
    {
        ui.ExpectMessage(name, platform::IDNO);
        ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
    }
};

// Recordings at 100 us and 1 ms, the project's recording interval 500 ms:
// the display page of each window gives the window's own interval beside
// its start, end and D.
TEST_F(AnalysisTree, TheDisplayPageGivesTheRecordingsOwnInterval)
{
    const struct {
        const char* name;
        uint32_t periodUs;
        const char* shown;
    } cases[] = {{"fast", 100, "x 100us"}, {"milli", 1000, "x 1ms"}};
    for (const auto& c : cases)
        Recording(c.name, c.periodUs);
    ASSERT_TRUE(StartProgram());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalyseDoc* doc = OpenStoredData(workDir + "/" + c.name + ".smf");
        ASSERT_NE(doc, nullptr);
        CAnalyseFrame* frame = FrameOf(doc);
        ASSERT_NE(frame, nullptr);
        frame->Widget()->showMaximized();
        QTreeWidgetItem* item = ItemOf(frame, doc->GetActiveDisplayNode());
        ASSERT_NE(item, nullptr);
        Click(frame, item);
        CDlgDispRoot* page = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (page = dynamic_cast<CDlgDispRoot*>(doc->GetSettingsPage())) != nullptr; }));
        EXPECT_EQ(page->GetText(CDlgDispRoot::IDC_INTERVAL), c.shown);
        Settle(200);
        Shot(MainWindow(), std::string("analysis-display-page-") + c.name);
        CloseWithoutSavingIfAsked(doc, std::string(c.name) + ".smf"); // only looked at: nothing asked
    }
}

// The default Y-T sheet of a new window on a recording of more channels
// than the sheet shows at first: every channel entry names its own channel
// and shows its check in the tree; a click on an entry opens its page; its
// check box, cleared, takes the channel off the sheet.
TEST_F(AnalysisTree, YtChannelEntriesNameTheirChannelsShowTheirChecksAndOpenTheirPages)
{
    Recording("tree", 1000, 10);
    ASSERT_TRUE(StartProgram());
    CAnalyseDoc* doc = OpenStoredData(workDir + "/tree.smf");
    ASSERT_NE(doc, nullptr);
    CAnalyseFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    CTreeData* display = doc->GetActiveDisplayNode();
    ASSERT_NE(display, nullptr);
    CTreeData* sheet = display->FindNthChildOfKind(TreeKind::kSheetGroup, 0)->FirstChild();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Kind(), TreeKind::kYtSheet);
    ASSERT_EQ(sheet->CountChildren(), 10) << "one entry for each recorded channel";
    // The first eight are shown; the others wait for the user to check them.
    EXPECT_EQ(sheet->CountCheckedChildren(), 8);

    std::set<std::string> names;
    for (CTreeData* c = sheet->FirstChild(); c; c = c->Next()) {
        EXPECT_TRUE(names.insert(c->Name()).second) << c->Name() << " is named twice";
        QTreeWidgetItem* item = ItemOf(frame, c);
        ASSERT_NE(item, nullptr) << c->Name();
        EXPECT_EQ(item->checkState(0), c->GetCheck() != 0 ? Qt::Checked : Qt::Unchecked) << c->Name();
    }
    Settle(200);
    Shot(MainWindow(), "analysis-tree-yt-entries");

    // A click on the second entry opens its page.
    CTreeData* second = sheet->GetChild(1);
    bool opened = false;
    ui.ExpectDialog([&](platform::Dialog&) { opened = true; }, "Advanced settings");
    Click(frame, ItemOf(frame, second));
    EXPECT_TRUE(WaitFor([&] { return opened; }, 5000)) << "the entry's page opens on a click";
    EXPECT_TRUE(WaitFor([&] { return doc->GetSettingsPage() && doc->GetSettingsPage()->Node() == sheet; }, 5000))
        << "and the pane shows its sheet's page, never nothing";

    // A click on its check box clears it: the channel leaves the sheet,
    // and the click opens no page.
    ASSERT_NE(second->GetCheck(), 0);
    const int shown = sheet->CountCheckedChildren();
    QTreeWidgetItem* item = ItemOf(frame, second);
    QTreeWidget* tree = frame->SettingsPane()->Tree();
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(WaitFor([&] { return second->GetCheck() == 0; }, 5000)) << "the box takes the channel off";
    EXPECT_EQ(sheet->CountCheckedChildren(), shown - 1);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(doc->IsModified());
    Settle(200);
    Shot(MainWindow(), "analysis-tree-entry-unchecked");
    CloseWithoutSaving(doc, "tree.smf");
}

// A recording of three channels opens with displays whose sheets list
// those three channels, each shown and none beyond them drawn as an empty
// band; a click on a channel entry opens its page, and the pane shows the
// sheet's page beside it meanwhile, not an empty space.
TEST_F(AnalysisTree, AThreeChannelRecordingListsItsChannelsAndAnEntrysPageOpensBesideItsSheets)
{
    Recording("three", 1000, 3);
    ASSERT_TRUE(StartProgram());
    CAnalyseDoc* doc = OpenStoredData(workDir + "/three.smf");
    ASSERT_NE(doc, nullptr);
    CAnalyseFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    // The window's own display, shown, and the one every open adds.
    ASSERT_EQ(doc->GetWindowNode()->CountChildren(), 2);
    CTreeData* display = doc->GetActiveDisplayNode();
    ASSERT_EQ(display, doc->GetWindowNode()->FirstChild());
    int listed = 0;
    for (CTreeData* d = doc->GetWindowNode()->FirstChild(); d; d = d->Next()) {
        CTreeData* group = d->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        ASSERT_NE(group, nullptr);
        for (CTreeData* sheet = group->FirstChild(); sheet; sheet = sheet->Next()) {
            SCOPED_TRACE(sheet->Name());
            EXPECT_EQ(sheet->CountChildren(), 3);
            EXPECT_EQ(sheet->CountCheckedChildren(), 3);
            int c = 0;
            for (CTreeData* entry = sheet->FirstChild(); entry; entry = entry->Next(), ++c) {
                EXPECT_EQ(entry->Record().I32(SheetChannelField::kDevice), 0);
                EXPECT_EQ(entry->Record().I32(SheetChannelField::kChannel), c);
                ++listed;
            }
        }
    }
    EXPECT_EQ(listed, 12) << "the Y-T and the digital sheet of both displays";
    CTreeData* sheets = display->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
    ASSERT_NE(sheets, nullptr);

    // As drawn: three bands share the Y-T sheet.
    CTreeData* yt = sheets->FirstChild();
    ASSERT_EQ(yt->Kind(), TreeKind::kYtSheet);
    doc->FirstView()->Invalidate(false);
    Settle(300);
    int bandsHeight = 0;
    for (CTreeData* entry = yt->FirstChild(); entry; entry = entry->Next()) {
        const platform::Rect band = SheetPainter::LoadRect(*entry, SheetChannelField::kBandRect);
        EXPECT_FALSE(band.IsEmpty()) << entry->Name();
        bandsHeight += band.Height();
    }
    EXPECT_GT(bandsHeight, 3 * 40) << "the three bands take the sheet between them";
    Shot(MainWindow(), "analysis-three-channels");

    // A click on the second entry: its page runs while the pane shows the
    // sheet's page, drawn where the user sees it.
    CTreeData* second = yt->GetChild(1);
    bool opened = false;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            opened = true;
            QWidget* page = doc->GetSettingsPage() ? doc->GetSettingsPage()->PageDialog()->Widget() : nullptr;
            ASSERT_NE(page, nullptr) << "the sheet's page is open";
            EXPECT_EQ(doc->GetSettingsPage()->Node(), yt);
            EXPECT_TRUE(page->isVisible()) << "and shown in the pane";
            EXPECT_TRUE(frame->SettingsPane()->PageHost()->isAncestorOf(page));
            const QRect seen = page->visibleRegion().boundingRect();
            EXPECT_GT(seen.height(), page->height() / 2) << "most of it in sight";
            Shot(MainWindow(), "analysis-entry-page-beside-sheet-page");
            (void)d;
        },
        "Advanced settings");
    Click(frame, ItemOf(frame, second));
    EXPECT_TRUE(WaitFor([&] { return opened; }, 5000)) << "the entry's page opens on a click";

    // A click on the third channel in the view selects its entry: the pane
    // shows the entry's sheet's page, not an empty space.
    if (SysData().IsDesignMode()) {
        ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    }
    CTreeData* third = yt->GetChild(2);
    doc->FirstView()->Invalidate(false);
    Settle(200);
    const platform::Rect band = SheetPainter::LoadRect(*third, SheetChannelField::kPlotRect);
    ASSERT_FALSE(band.IsEmpty());
    auto* view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->Client(), Qt::LeftButton, {},
                      QPoint((band.left + band.right) / 2, (band.top + band.bottom) / 2));
    ASSERT_TRUE(WaitFor([&] { return doc->GetCurrentNode() == third; }, 5000)) << "the click selects the entry";
    EXPECT_TRUE(WaitFor([&] {
        SettingsPage* page = doc->GetSettingsPage();
        return page && page->Node() == yt && page->PageDialog()->Widget()->isVisible() &&
               frame->SettingsPane()->PageHost()->isAncestorOf(page->PageDialog()->Widget());
    }, 5000)) << "the pane shows the entry's sheet's page";
    Settle(100);
    Shot(MainWindow(), "analysis-entry-selected-in-view");
    CloseWithoutSavingIfAsked(doc, "three.smf");
}

// A recording the program made of three of its instrument's channels: the
// window opens with the sheets the recording window had, and they list the
// three channels recorded, none of the instrument's others.
class RecordedTree : public analysisroad::AnalysisWindowRoad {};

// The Y-T and digital sheets under a window's node, at any depth.
std::vector<CTreeData*> ChannelSheets(CTreeData* window)
{
    std::vector<CTreeData*> sheets;
    std::vector<CTreeData*> stack{window};
    while (!stack.empty()) {
        CTreeData* node = stack.back();
        stack.pop_back();
        for (CTreeData* c = node->FirstChild(); c; c = c->Next())
            stack.push_back(c);
        if (node->Kind() == TreeKind::kYtSheet || node->Kind() == TreeKind::kDigitalSheet)
            sheets.push_back(node);
    }
    return sheets;
}

TEST_F(RecordedTree, ASheetOfTheRecordingWindowListsOnlyTheChannelsRecorded)
{
    OpenRecording(3, "ThreeOfMany");
    if (HasFatalFailure())
        return;
    ASSERT_GT(doc->GetDevice(0)->GetAmpNum(), 3) << "an instrument of more channels than were recorded";
    const std::vector<CTreeData*> sheets = ChannelSheets(doc->GetWindowNode());
    for (CTreeData* node : sheets) {
        SCOPED_TRACE(node->Name());
        EXPECT_EQ(node->CountChildren(), 3);
        for (CTreeData* entry = node->FirstChild(); entry; entry = entry->Next())
            EXPECT_LT(entry->Record().I32(SheetChannelField::kChannel), 3) << entry->Name();
    }
    EXPECT_GE(sheets.size(), 2u) << "the recording window's Y-T and digital sheets";
    Redraw();
    Shot(MainWindow(), "analysis-recorded-three-of-many");
    CloseWindow();
}

// A recording the program made with the channels a new project has on: the
// instrument has one unit, and the places of the units it lacks are on but
// measure nothing. The window's sheets list the unit's channels and none of
// those places (the recording window's sheets name every place).
TEST_F(RecordedTree, ASheetListsTheUnitsChannelsNotThePlacesOfUnitsTheInstrumentLacks)
{
    ASSERT_TRUE(m_instrument.Start(1, analysisroad::kIntervalMs, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    smf = RecordOneRun(analysisroad::kRunTimeUs, analysisroad::kIntervalMs, folder.Path("records"), "NewProject");
    ASSERT_FALSE(smf.empty()) << "the run saved its recording";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(smf).replace_extension(".sdf")))
        << "the recording window's settings beside the recording";
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    CDevice* device = doc->GetDevice(0);
    ASSERT_NE(device, nullptr);
    std::set<int> inUse;
    for (int ch = 1; ch <= device->GetAmpNum(); ++ch)
        if (CCsvDevWrap::IsChannelInUse(device, ch))
            inUse.insert(ch - 1);
    ASSERT_EQ(inUse.size(), 10u) << "one unit of ten channels";
    ASSERT_GT(device->GetAmpNum(), 10) << "the recording keeps the places of the units the instrument lacks";
    const std::vector<CTreeData*> sheets = ChannelSheets(doc->GetWindowNode());
    for (CTreeData* node : sheets) {
        SCOPED_TRACE(node->Name());
        EXPECT_LE(node->CountChildren(), 10);
        std::vector<std::string> strangers;
        for (CTreeData* entry = node->FirstChild(); entry; entry = entry->Next())
            if (!inUse.count(entry->Record().I32(SheetChannelField::kChannel)))
                strangers.push_back(entry->Name());
        EXPECT_TRUE(strangers.empty()) << strangers.size() << " entries name no channel in use, the first "
                                       << strangers.front();
    }
    EXPECT_GE(sheets.size(), 2u) << "the recording window's Y-T and digital sheets";
    Redraw();
    Shot(MainWindow(), "analysis-recorded-new-project");
    CloseWindow();
}

// A command that selects another node (Display/analyse settings >
// Calculation settings) takes the page of the node left out of the pane:
// no Y-T page stands there acting on Calculation. Clicked again, the Y-T
// sheet's page shows, and its "Y data addition" adds a data item to it.
TEST_F(AnalysisTree, ACommandThatSelectsAnotherNodeTakesTheSheetsPageAway)
{
    const std::string path = Recording("paged", 1000);
    ASSERT_TRUE(StartProgram());
    CAnalyseDoc* doc = OpenStoredData(path);
    ASSERT_NE(doc, nullptr);
    CAnalyseFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    CTreeData* yt = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    const auto showYt = [&] {
        ASSERT_NE(ItemOf(frame, yt), nullptr);
        Settle(100); // the opened branches laid out
        dialogdriving::ClickNode(*frame->SettingsPane(), yt);
        ASSERT_TRUE(WaitFor([&] { return doc->GetSettingsPage() && doc->GetSettingsPage()->Node() == yt; }, 5000))
            << "current " << (doc->GetCurrentNode() ? doc->GetCurrentNode()->Name() : "none") << ", page of "
            << (doc->GetSettingsPage() && doc->GetSettingsPage()->Node() ? doc->GetSettingsPage()->Node()->Name()
                                                                         : "none");
    };
    showYt();
    const auto pageShown = [&] {
        for (QWidget* w : frame->SettingsPane()->PageHost()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(pageShown));

    ui.ExpectDialog([](platform::Dialog& d) { d.EndDialog(platform::IDOK); }, "Calculation Settings");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(doc->GetCurrentNode(), doc->GetCalcNode());
    ASSERT_TRUE(WaitFor([&] { return !pageShown(); })) << "the Y-T page left with its node";
    EXPECT_EQ(doc->GetSettingsPage(), nullptr);
    Settle(200);
    Shot(MainWindow(), "analysis-pane-after-calculation-settings");

    showYt();
    ASSERT_TRUE(WaitFor(pageShown));
    auto* page = dynamic_cast<platform::Dialog*>(doc->GetSettingsPage()->PageDialog());
    ASSERT_NE(page, nullptr);
    int items = 0;
    for (CTreeData* c = yt->FirstChild(); c; c = c->Next())
        ++items;
    auto* add = qobject_cast<QPushButton*>(page->Control(CDlgSheetPage::IDC_DATA_ADDITION));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        int now = 0;
        for (CTreeData* c = yt->FirstChild(); c; c = c->Next())
            ++now;
        return now == items + 1;
    })) << "Y data addition adds to the sheet whose page it is";
    CloseWithoutSavingIfAsked(doc, "paged.smf");
}

// FFT, X-Y and bar sheets added from the menu to a recording's window stand
// beside the sheets it opened with: no sheet of the window covers another,
// as laid out and as drawn.
TEST_F(AnalysisTree, SheetsAddedFromTheMenuCoverNoOtherSheet)
{
    const std::string path = Recording("placed", 1000);
    ASSERT_TRUE(StartProgram());
    CAnalyseDoc* doc = OpenStoredData(path);
    ASSERT_NE(doc, nullptr);
    FrameOf(doc)->Widget()->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return MenuBarHas("Analysis"); })) << "the menus of the recording's window";
    CTreeData* group = doc->CommandSheetGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->CountChildren(), 2) << "the Y-T and digital sheets of a new window";
    const struct {
        const char* item;
        int32_t kind;
    } added[] = {{"FFT graph", TreeKind::kFftSheet}, {"X-Y graph", TreeKind::kXySheet},
                 {"Bar graph", TreeKind::kBarSheet}};
    for (const auto& a : added) {
        SCOPED_TRACE(a.item);
        const int before = group->CountChildren();
        ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "New Window", a.item));
        ASSERT_TRUE(WaitFor([&] { return group->CountChildren() == before + 1; }));
        EXPECT_EQ(group->GetChild(before)->Kind(), a.kind);
    }
    auto asRect = [](const TreeRect& r) { return platform::Rect{r.left, r.top, r.right, r.bottom}; };
    auto layout = [&](const CTreeData* n) { return asRect(n->LayoutRect()); };
    auto drawn = [&](const CTreeData* n) { return asRect(n->ObjectRect()); };
    std::vector<CTreeData*> sheets;
    for (CTreeData* c = group->FirstChild(); c; c = c->Next())
        sheets.push_back(c);
    doc->FirstView()->Invalidate(false);
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(sheets.begin(), sheets.end(), [&](CTreeData* s) { return !drawn(s).IsEmpty(); });
    })) << "the window draws every sheet";
    Settle(300);
    Shot(MainWindow(), "analysis-added-sheets-placed");
    for (size_t i = 0; i < sheets.size(); ++i) {
        const platform::Rect r = layout(sheets[i]);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1000 && r.bottom <= 1000 && !r.IsEmpty())
            << sheets[i]->Name() << " lies in the window";
        for (size_t j = i + 1; j < sheets.size(); ++j) {
            EXPECT_TRUE(r.Intersected(layout(sheets[j])).IsEmpty())
                << sheets[i]->Name() << " and " << sheets[j]->Name() << " as laid out";
            EXPECT_TRUE(drawn(sheets[i]).Intersected(drawn(sheets[j])).IsEmpty())
                << sheets[i]->Name() << " and " << sheets[j]->Name() << " as drawn";
        }
    }
    CloseWithoutSavingIfAsked(doc, "placed.smf");
}

} // namespace
