#pragma once
// The program a user starts with the simulated instrument, its project
// window's settings pane at hand: a click on a node's item in the pane's
// tree opens the node's page, a double click a data item's advanced page.

#include "RecordingRoad.h"

#include "app/acquisition/MeasureFrame.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/settings/SettingsPane.h"
#include "platform/core/Paths.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"

#include <QTest>
#include <QTreeWidget>

struct SettingsRoad : RecordingRoad {
    static constexpr int kScanMs = 20;
    InProcessInstrument instrument;
    CMeasureDoc* doc = nullptr;

    // The program started with channels of the instrument enabled.
    void Open(int channels)
    {
        ASSERT_TRUE(instrument.Start(1, kScanMs, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        // The program's window as large as a user's screen gives it.
        MainWindow()->resize(1600, 1000);
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(channels);
        doc = Project();
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(WaitFor([&] { return Pane() && Pane()->ItemOf(doc->DeviceRoot()); }));
        // The view takes the project's checked window at its next tick,
        // which may come after the pane has filled.
        ASSERT_TRUE(WaitFor([&] { return doc->ActiveWindow() != nullptr; })) << "the project shows a window";
    }
    CSettingsPane* Pane() { return doc && doc->Frame() ? doc->Frame()->SettingsPane() : nullptr; }
    // A click on node's item in the settings pane's tree.
    void ClickNode(CTreeData* node, bool twice = false)
    {
        ASSERT_NE(node, nullptr) << "no such node";
        ASSERT_NE(Pane(), nullptr) << "no settings pane";
        QTreeWidget* tree = Pane()->Tree();
        // The tree follows the document at the window's next tick.
        WaitFor([&] { return Pane()->ItemOf(node) != nullptr; }, 5000);
        QTreeWidgetItem* item = Pane()->ItemOf(node);
        ASSERT_NE(item, nullptr) << node->Name();
        // The user opens the branches down to the node.
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    template <typename Page>
    Page* OpenPage(CTreeData* node)
    {
        ClickNode(node);
        if (!node || !doc)
            return nullptr;
        WaitFor([&] { return dynamic_cast<Page*>(doc->OpenPage()) != nullptr; });
        Page* page = dynamic_cast<Page*>(doc->OpenPage());
        if (page)
            WaitFor([&] { return page->Widget()->isVisible(); });
        Settle(100);
        return page;
    }
    // Saves the project (as file when it was never saved), closes it and
    // opens it again; the sheet named name of the reopened project.
    CTreeData* SaveCloseReopen(const std::string& file, const std::string& name)
    {
        if (!platform::FileExists(doc->GetPathName()))
            ui.ExpectFile(folder.Path(file));
        if (!ChooseMenu("Measure", "Save project(S)") || !WaitFor([&] { return !doc->IsModified(); }))
            return nullptr;
        const std::string saved = doc->GetPathName();
        if (!ChooseMenu("File", "Close(W)") || !WaitFor([&] { return Project() == nullptr; }))
            return nullptr;
        ui.ExpectFile(saved);
        if (!ChooseMenu("File", "Open project(O)...") ||
            !WaitFor([&] { return Project() != nullptr && Project()->ActiveWindow(); }))
            return nullptr;
        doc = Project();
        return SheetGroup()->FindChildByName(platform::Utf8ToCp932(name));
    }
    // Opens the recording at smf for analysis as a user picks it, its window
    // maximised; the window's view, null when none opened.
    CAnalyseDispView* OpenAnalysisWindow(const std::string& smf)
    {
        CAnalyseDoc* analysis = OpenStoredData(smf);
        auto* view = analysis ? dynamic_cast<CAnalyseDispView*>(analysis->FirstView()) : nullptr;
        if (view) {
            view->GetParentFrame()->Widget()->showMaximized();
            Settle(300);
        }
        return view;
    }
    CTreeData* SheetGroup()
    {
        CTreeData* window = doc ? doc->ActiveWindow() : nullptr;
        return window ? window->FindNthChildOfKind(TreeKind::kSheetGroup, 0) : nullptr;
    }
};
