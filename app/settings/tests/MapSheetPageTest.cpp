// The map sheet's page as the program's page table makes it for the
// settings pane: the sheet library's own page, made once by the sheet,
// shown while the node is current and handed to the pane as the node's page.

#include "app/settings/MapSheetPage.h"
#include "app/settings/SettingsPageTable.h"
#include "app/settings/tests/PageFixture.h"
#include "app/shell/TreeMapObject.h"
#include "sheet/mappanel/Mappanel.h"
#include "sheet/mappanel/MappanelSetDlg.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

using namespace pagetest;

class MapSheetPage : public ::testing::Test {
protected:
    CMappanel& Sheet(CTreeData* node) { return dynamic_cast<CTreeMapObject*>(node->Object())->Sheet(); }

    PageTree tree;
    RequestWindow window;
};

TEST_F(MapSheetPage, TheTableMakesTheMapSheetsOwnPageForThePane)
{
    CSettingsPageTable table;
    ASSERT_TRUE(table.HasPage(TreeKind::kMapSheet));
    CTreeData* node = tree.AddSheet(TreeKind::kMapSheet, "MAP 1", 0);
    ASSERT_NE(dynamic_cast<CTreeMapObject*>(node->Object()), nullptr);
    EXPECT_EQ(Sheet(node).GetSettingDialog(), nullptr) << "no page before it is asked for";

    auto page = table.MakePage(SettingsPageKind::SheetMap, *node, &window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Node(), node);
    auto* dlg = dynamic_cast<CMappanelSetDlg*>(page->PageDialog());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg, Sheet(node).GetSettingDialog());
    EXPECT_TRUE(dlg->IsVisible());
    EXPECT_EQ(Sheet(node).GetSettingChannel(), CSheet::kSettingOwn);

    // Placed as the pane places a page: it becomes a child, not a window.
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    QWidget* w = page->PageDialog()->Widget();
    ASSERT_NE(w, nullptr);
    w->setParent(&pane);
    layout->addWidget(w);
    pane.show();
    EXPECT_FALSE(w->isWindow());
    EXPECT_TRUE(w->isVisible());

    // Left and opened again: the sheet's one page comes back, with its record.
    w->setParent(nullptr);
    page.reset();
    ASSERT_EQ(Sheet(node).HideSetting(), 1);
    EXPECT_FALSE(dlg->IsVisible());
    page = table.MakePage(SettingsPageKind::SheetMap, *node, &window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageDialog(), dlg);
    EXPECT_TRUE(dlg->IsVisible());
}

} // namespace
