// An analysis window's settings tree and display page as a user meets them
// on a recording with no settings of its own yet: the display page gives
// the recording's own sampling interval, the default Y-T sheet's channel
// entries each name a channel of their own and show their check, a click
// on an entry opens its page, and its check box takes it off the sheet.
#include "AppHarness.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/settings/DlgDispRoot.h"
#include "app/settings/SettingsPages.h"
#include "app/settings/SettingsPane.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <set>

namespace {

struct AnalysisTree : AppHarness {
    // name.smf in the work folder: one device of three channels whose
    // samples lie periodUs apart.
    std::string Recording(const std::string& name, uint32_t periodUs)
    {
        platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 64, folder.Ini());
        smftest::DeviceSpec device;
        device.period = periodUs;
        device.channels = {smftest::ChannelSpec{}, smftest::ChannelSpec{}, smftest::ChannelSpec{}};
        device.samples = 3000;
        device.data = smftest::Lines16(3000, 3, 100);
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
        CloseWithoutSaving(doc, std::string(c.name) + ".smf");
    }
}

// The default Y-T sheet of a new window: every channel entry names its own
// channel and shows its check in the tree; a click on an entry opens its
// page; its check box, cleared, takes the channel off the sheet.
TEST_F(AnalysisTree, YtChannelEntriesNameTheirChannelsShowTheirChecksAndOpenTheirPages)
{
    Recording("tree", 1000);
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
    ASSERT_GT(sheet->CountChildren(), 8);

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

} // namespace
