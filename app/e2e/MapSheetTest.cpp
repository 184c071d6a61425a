// A map sheet in the running program, where no mapping product exists: added
// to the project's acquisition window and to an analysis window by the
// add-sheet commands' road, both windows draw it as a sheet that says the
// map product is not installed; its settings page opens from the settings
// tree in the window's settings pane and edits its record; the project (and the analysis window's
// settings file) saved and opened again give the sheet its record back byte
// for byte.
#include "RecordingRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/SettingsPane.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/settings/DlgSettingsPage.h"
#include "app/sheetview/SheetDispView.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeMapObject.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/Paths.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/PostTarget.h"
#include "platform/ui/View.h"
#include "sheet/mappanel/Mappanel.h"
#include "sheet/mappanel/MappanelSetDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

using Dlg = CMappanelSetDlg;

std::vector<uint8_t> SettingsBytes(CTreeData* node)
{
    const uint8_t* p = node->Record().data() + CTreeRecord::kSheetSettings;
    return std::vector<uint8_t>(p, p + SHEET_INFO::kSize);
}

std::vector<uint8_t> SheetBytes(CMappanel& sheet)
{
    const SHEET_INFO info = sheet.GetInfo();
    return std::vector<uint8_t>(info.data(), info.data() + info.size());
}

platform::COLORREF PixelAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

struct MapSheetRoad : RecordingRoad {
    // The first map sheet node under node.
    static CTreeData* MapNode(CTreeData* node) { return node ? FirstNodeOfKind(node, TreeKind::kMapSheet) : nullptr; }
    static CMappanel* SheetOf(CTreeData* node)
    {
        auto* object = node ? dynamic_cast<CTreeMapObject*>(node->Object()) : nullptr;
        return object ? &object->Sheet() : nullptr;
    }
    // No menu command adds a map sheet (the add-sheet commands cover the
    // sheets with channel slots): the sheet arrives as the window's add
    // request, the one the add-sheet dialog sends for its sheets.
    static void AddMapSheet(CTreeData& group, platform::MessageTarget* frame)
    {
        const intptr_t request[2] = {reinterpret_cast<intptr_t>(&group), intptr_t(TreeKind::kMapSheet)};
        auto* window = dynamic_cast<platform::PostTarget*>(frame);
        ASSERT_NE(window, nullptr);
        window->OnMessage(CDlgSettingsPage::kTreeRequest, CDlgSettingsPage::kAddUnder,
                          reinterpret_cast<intptr_t>(request));
    }
    // The map sheet as the window shows it: its frame strips, and inside
    // them the black sheet with white words across its middle and nothing
    // else below the title bar.
    void ExpectNotInstalledShown(QWidget* client, CTreeData* node, const char* shot)
    {
        const TreeRect r = node->ObjectRect();
        ASSERT_FALSE(r.right <= r.left || r.bottom <= r.top) << "the window lays the sheet out";
        const QImage img = client->grab().toImage();
        EXPECT_EQ(PixelAt(img, r.left + 2, (r.top + r.bottom) / 2), CSheetDispView::kLibraryColour);
        // The words are smoothed: their strokes count as bright pixels.
        auto bright = [&](int x, int y) {
            const QRgb p = img.pixel(x, y);
            return qRed(p) >= 0xA0 && qGreen(p) >= 0xA0 && qBlue(p) >= 0xA0;
        };
        int middle = 0, elsewhere = 0;
        const int midY = (r.top + r.bottom) / 2;
        for (int y = r.top + 40; y < r.bottom - 8; ++y)
            for (int x = r.left + 8; x < r.right - 8; ++x)
                if (bright(x, y))
                    ++(std::abs(y - midY) < 30 ? middle : elsewhere);
        EXPECT_EQ(elsewhere, 0) << "nothing but the words on the sheet";
        EXPECT_GT(middle, 20) << "the not-installed words across the middle";
        EXPECT_EQ(PixelAt(img, r.left + 8, r.bottom - 8), 0x000000u) << "the sheet's black background";
        Shot(MainWindow(), shot);
    }
    // The page shown, once its window is up.
    static Dlg* ShownPage(CMappanel& sheet)
    {
        WaitFor([&] { return sheet.GetSettingDialog() && sheet.GetSettingDialog()->IsVisible(); });
        auto* page = dynamic_cast<Dlg*>(sheet.GetSettingDialog());
        return page && page->IsVisible() ? page : nullptr;
    }
    // A user's edits on the page: a name typed and entered, the marker
    // switched off, another map style.
    static void EditOnThePage(Dlg& page, const char* name)
    {
        auto* edit = qobject_cast<QLineEdit*>(page.Control(Dlg::IDC_NAME));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        auto* style = qobject_cast<QComboBox*>(page.Control(Dlg::IDC_STYLE));
        ASSERT_NE(style, nullptr);
        style->setFocus();
        QTest::keyClick(style, Qt::Key_Down);
        QTest::keyClick(style, Qt::Key_Down);
        auto* on = qobject_cast<QAbstractButton*>(page.Control(Dlg::IDC_LAYER_ON));
        ASSERT_NE(on, nullptr);
        QTest::mouseClick(on, Qt::LeftButton, {}, on->rect().center());
    }

    // A click on node's item in the pane's tree, its branch opened.
    static void ClickItem(CSettingsPane& pane, CTreeData* node)
    {
        QTreeWidgetItem* item = pane.ItemOf(node);
        ASSERT_NE(item, nullptr) << node->Name();
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
        QTreeWidget* tree = pane.Tree();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // The page stands in the pane under the tree, as every sheet's page
    // does, not in a window of its own.
    static void ExpectInPane(CSettingsPane& pane, Dlg& page)
    {
        ASSERT_TRUE(WaitFor([&] { return pane.PageHost() && pane.PageHost()->isAncestorOf(page.Widget()); }))
            << "the map sheet's page is in the settings pane";
        EXPECT_FALSE(page.Widget()->isWindow());
        EXPECT_TRUE(page.Widget()->isVisible());
    }

    InProcessInstrument instrument;
};

TEST_F(MapSheetRoad, AnAcquisitionWindowsMapSheetSaysTheProductIsMissingAndKeepsItsRecord)
{
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EXPECT_EQ(SysData().m_bMapSheetAvailable, 0) << "start-up asked the map library";
    CMeasureDoc* doc = Project();
    ASSERT_NE(doc, nullptr);
    // The view takes the project's checked window at its next tick.
    ASSERT_TRUE(WaitFor([&] { return doc->ActiveWindow() != nullptr; })) << "the project shows a window";
    CTreeData* group = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
    ASSERT_NE(group, nullptr);

    AddMapSheet(*group, doc->Frame());
    ASSERT_TRUE(WaitFor([&] { return SheetOf(MapNode(group)) != nullptr; }));
    CTreeData* node = MapNode(group);
    CMappanel* sheet = SheetOf(node);
    EXPECT_EQ(node->Name(), "MAP 1");
    EXPECT_TRUE(sheet->IsNotInstalled());
    EXPECT_EQ(sheet->GetUsableDeviceCount(), 0) << "the instrument records no positions";
    EXPECT_TRUE(doc->IsModified());

    CMeasureDispView* view = doc->Frame()->View();
    view->Invalidate(false);
    ASSERT_TRUE(WaitFor([&] { return sheet->GetClientRect().Width() > 0; })) << "the window draws the sheet";
    Settle(300);
    ExpectNotInstalledShown(view->Client(), node, "map-sheet-acquisition-window");

    // The settings page opens from the tree, as a user clicks the sheet's item.
    CSettingsPane* pane = doc->Frame()->SettingsPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane->ItemOf(node) != nullptr; }));
    ClickItem(*pane, node);
    Dlg* page = ShownPage(*sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(doc->CurrentNode(), node);
    ExpectInPane(*pane, *page);
    Settle(200);
    Shot(page->Widget(), "map-sheet-settings-page");
    Shot(MainWindow(), "map-sheet-settings-in-pane");
    EditOnThePage(*page, "Harbour run");
    ASSERT_TRUE(WaitFor([&] { return node->Name() == "Harbour run"; })) << "the tree follows the page";
    EXPECT_EQ(sheet->Record().GetStyle(), 2);
    EXPECT_FALSE(sheet->Record().IsLayerShown(0));
    Settle(200);
    Shot(page->Widget(), "map-sheet-settings-page-edited");
    // Another node's page takes the pane's place; the map page comes back
    // with the sheet's item, as it was left.
    CTreeData* windowNode = doc->ActiveWindow();
    ASSERT_NE(windowNode, nullptr);
    ClickItem(*pane, windowNode);
    ASSERT_TRUE(WaitFor([&] { return doc->CurrentNode() == windowNode && !page->IsVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return !pane->PageHost()->isAncestorOf(page->Widget()); }))
        << "the window's page took the pane's place";
    ClickItem(*pane, node);
    ASSERT_EQ(ShownPage(*sheet), page);
    ExpectInPane(*pane, *page);
    EXPECT_EQ(page->GetText(Dlg::IDC_NAME), "Harbour run");

    // Saved, closed and opened again: the sheet's record comes back as saved.
    const std::string path = folder.Path("maps.smp");
    if (!platform::FileExists(doc->GetPathName()))
        ui.ExpectFile(path);
    ASSERT_TRUE(ChooseMenu("Measure", "Save project(S)"));
    ASSERT_TRUE(WaitFor([&] { return !doc->IsModified(); }));
    const std::string saved = doc->GetPathName();
    const std::vector<uint8_t> record = SettingsBytes(node);
    EXPECT_EQ(record, SheetBytes(*sheet));
    if (doc->IsModified())
        ui.ExpectMessage("Save changes to", platform::IDNO);
    ASSERT_TRUE(ChooseMenu("File", "Close(W)"));
    ASSERT_TRUE(WaitFor([&] { return Project() == nullptr; }));
    ui.ExpectFile(saved);
    ASSERT_TRUE(ChooseMenu("File", "Open project(O)..."));
    ASSERT_TRUE(WaitFor([&] { return Project() != nullptr && SheetOf(MapNode(Project()->WindowRoot())); }));
    doc = Project();
    node = MapNode(doc->WindowRoot());
    EXPECT_EQ(node->Name(), "Harbour run");
    EXPECT_EQ(SettingsBytes(node), record);
    EXPECT_EQ(SheetBytes(*SheetOf(node)), record);
    doc->Frame()->View()->Invalidate(false);
    Settle(300);
    Shot(MainWindow(), "map-sheet-acquisition-reopened");
}

TEST_F(MapSheetRoad, AnAnalysisWindowsMapSheetSaysTheProductIsMissingAndKeepsItsRecord)
{
    smftest::DeviceSpec device;
    device.samples = 2000;
    device.data = smftest::Lines16(2000, 2, 100);
    smftest::FileSpec file;
    file.devices.push_back(device);
    const std::string recording = workDir + "/route.smf";
    smftest::WriteBytes(recording, smftest::BuildSmf(file));
    ASSERT_TRUE(StartProgram());
    CAnalyseDoc* doc = OpenStoredData(recording);
    ASSERT_NE(doc, nullptr);
    platform::ChildFrame* frame = doc->FirstView()->GetParentFrame();
    frame->Widget()->showMaximized();
    CTreeData* group = doc->CommandSheetGroup();
    ASSERT_NE(group, nullptr);

    AddMapSheet(*group, doc->GetOwnerWnd());
    ASSERT_TRUE(WaitFor([&] { return SheetOf(MapNode(group)) != nullptr; }));
    CTreeData* node = MapNode(group);
    CMappanel* sheet = SheetOf(node);
    EXPECT_TRUE(sheet->IsNotInstalled());
    auto* view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    ASSERT_NE(view, nullptr);
    view->Invalidate(false);
    ASSERT_TRUE(WaitFor([&] { return sheet->GetClientRect().Width() > 0; })) << "the window draws the sheet";
    Settle(300);
    ExpectNotInstalledShown(view->Client(), node, "map-sheet-analysis-window");

    // The page opens from the window's settings tree, in its pane.
    auto* analysisFrame = dynamic_cast<CAnalyseFrame*>(frame);
    ASSERT_NE(analysisFrame, nullptr);
    CSettingsPane* pane = analysisFrame->SettingsPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane->ItemOf(node) != nullptr; }));
    ClickItem(*pane, node);
    Dlg* page = ShownPage(*sheet);
    ASSERT_NE(page, nullptr);
    ExpectInPane(*pane, *page);
    Settle(200);
    Shot(MainWindow(), "map-sheet-settings-in-analysis-pane");
    EditOnThePage(*page, "Route map");
    ASSERT_TRUE(WaitFor([&] { return node->Name() == "Route map"; }));
    const std::vector<uint8_t> record = SheetBytes(*sheet);

    // The window closed with its settings kept, the recording opened again.
    ui.ExpectMessage("route.smf", platform::IDYES);
    ASSERT_TRUE(frame->Close());
    ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() == nullptr; }));
    ASSERT_TRUE(platform::FileExists(CAnalyseDoc::SettingsPathOf(recording)));
    doc = OpenStoredData(recording);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(WaitFor([&] { return SheetOf(MapNode(doc->GetWindowNode())) != nullptr; }));
    node = MapNode(doc->GetWindowNode());
    EXPECT_EQ(node->Name(), "Route map");
    EXPECT_EQ(SettingsBytes(node), record);
    EXPECT_EQ(SheetBytes(*SheetOf(node)), record);
    doc->FirstView()->GetParentFrame()->Widget()->showMaximized();
    Settle(300);
    Shot(MainWindow(), "map-sheet-analysis-reopened");
    // Opened and looked at: it closes without asking to save.
    ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
}

} // namespace
