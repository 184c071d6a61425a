// The settings pane beside a window's view: how wide a page makes it.
#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeRecord.h"
#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QWidget>

#include <memory>

namespace {

// A page of a fixed width, as a page laid out by hand has.
class FixedPage : public SettingsPage {
public:
    FixedPage(CTreeData& node, int width) : m_node(node)
    {
        m_dialog.Create();
        m_dialog.Widget()->setFixedSize(width, 200);
    }
    CTreeData* Node() const override { return &m_node; }
    platform::Dialog* PageDialog() override { return &m_dialog; }

private:
    CTreeData& m_node;
    platform::Dialog m_dialog;
};

class Host : public SettingsPaneHost {
public:
    QWidget* PaneWindow() const override { return sub; }
    QWidget* PaneView() const override { return view; }
    bool PaneHasDocument() const override { return true; }
    CTreeData* PaneRoot() const override { return root; }
    CTreeData* PaneCurrentNode() const override { return root; }
    SettingsPage* PaneOpenPage() const override { return page; }
    uint64_t PaneTreeVersion() const override { return 0; }
    void PaneChooseNode(CTreeData*) override {}
    void PaneOpenAdvanced(CTreeData*) override {}

    QMdiSubWindow* sub = nullptr;
    QWidget* view = nullptr;
    CTreeData* root = nullptr;
    SettingsPage* page = nullptr;
};

// A page wider than the pane widens it while it shows, never past a third
// of the window (the view keeps the larger part), and the pane gives the
// room back when a narrower page takes its place.
TEST(SettingsPane, AWidePageTakesAThirdOfTheWindowAtMostAndOnlyWhileItShows)
{
    QMdiArea area;
    area.resize(1500, 900);
    area.show();
    Host host;
    host.view = new QWidget;
    host.sub = area.addSubWindow(host.view);
    host.sub->showMaximized();
    CTreeRecord rec;
    rec.SetKind(TreeKind::kSheetGroup);
    auto root = std::make_unique<CTreeData>(nullptr, &rec, nullptr);
    host.root = root.get();
    FixedPage narrow(*root, 200);
    FixedPage wide(*root, 900);
    CSettingsPane pane(host);
    auto paneWidth = [&] {
        QCoreApplication::processEvents();
        pane.Sync();
        auto* splitter = qobject_cast<QSplitter*>(pane.Widget());
        return splitter ? splitter->sizes().value(0) : -1;
    };
    host.page = &narrow;
    const int start = paneWidth();
    ASSERT_GT(start, 0);
    host.page = &wide;
    const int widened = paneWidth();
    const QList<int> sizes = qobject_cast<QSplitter*>(pane.Widget())->sizes();
    const int window = sizes.value(0) + sizes.value(1);
    ASSERT_GT(window, 1000);
    EXPECT_GT(widened, start);
    EXPECT_LE(widened, window / 3 + 1) << "the view keeps two thirds of the window";
    host.page = &narrow;
    EXPECT_EQ(paneWidth(), start) << "the room comes back";
    host.page = &wide;
    paneWidth();
    host.page = nullptr; // a node without a page
    EXPECT_EQ(paneWidth(), start);
}

} // namespace
