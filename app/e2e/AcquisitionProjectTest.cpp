// The acquisition window's project under a user's hands, in the program as
// it starts, connected to the simulated instrument: the New window menu adds
// each sheet kind to the tree and the view; Save project writes the project
// file, which opens again as it was saved; Close asks about unsaved changes;
// the display part of an analysis window's settings file is taken into the
// project from its project page.

#include "RecordingRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/SettingsPane.h"
#include "app/sheetview/SheetDispView.h"
#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/shell/DlgProject.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ProjectArchive.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/Paths.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/View.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <optional>

namespace {

// The kinds and names of a tree down to its sheets, depth first, one node
// a line; a node's number of children where the outline stops.
std::string Outline(const CTreeData* node, int depth = 0)
{
    std::string out;
    for (; node; node = node->Next()) {
        out += std::string(size_t(depth) * 2, ' ') + std::to_string(node->Kind()) + " " + node->Name();
        if (depth == 4) {
            out += " (" + std::to_string(node->CountChildren()) + ")\n";
        } else {
            out += "\n" + Outline(node->FirstChild(), depth + 1);
        }
        if (depth == 0)
            break;
    }
    return out;
}

platform::COLORREF PixelAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

struct AcquisitionProject : RecordingRoad {
    InProcessInstrument instrument;
    CMeasureDoc* doc = nullptr;

    void Open()
    {
        ASSERT_NO_FATAL_FAILURE(StartConnected(instrument, 100, doc));
        ASSERT_TRUE(WaitFor([&] { return Yt() && Yt()->FirstChild() && !Drawn(Yt()).IsEmpty(); }));
    }
    // A recording of one device with two channels of lines, in the work folder.
    std::string WriteRecording(const std::string& name, int samples)
    {
        smftest::DeviceSpec device;
        device.samples = samples;
        device.data = smftest::Lines16(samples, 2, 100);
        smftest::FileSpec file;
        file.devices.push_back(device);
        const std::string path = workDir + "/" + name;
        smftest::WriteBytes(path, smftest::BuildSmf(file));
        return path;
    }
    CTreeData* SheetGroup()
    {
        CTreeData* window = doc ? doc->ActiveWindow() : nullptr;
        return window ? window->FindNthChildOfKind(TreeKind::kSheetGroup, 0) : nullptr;
    }
    CTreeData* Yt()
    {
        CTreeData* group = SheetGroup();
        return group ? group->FindNthChildOfKind(TreeKind::kYtSheet, 0) : nullptr;
    }
    std::vector<CTreeData*> SheetsOf(int32_t kind)
    {
        std::vector<CTreeData*> found;
        if (CTreeData* group = SheetGroup())
            for (CTreeData* c = group->FirstChild(); c; c = c->Next())
                if (c->Kind() == kind)
                    found.push_back(c);
        return found;
    }
    static platform::Rect Drawn(const CTreeData* node)
    {
        const TreeRect r = node->ObjectRect();
        return platform::Rect{r.left, r.top, r.right, r.bottom};
    }
    CMeasureDispView* View() { return doc->Frame()->View(); }
    // The drop-down arrow of the project toolbar's New window button.
    QToolButton* NewWindowArrow()
    {
        platform::ToolBar* bar = Frame().ProjectToolBar();
        auto* widget = bar ? qobject_cast<QToolBar*>(bar->Widget()) : nullptr;
        if (!widget)
            return nullptr;
        const QList<QAction*> actions = widget->actions();
        for (int i = 0; i + 1 < actions.size(); ++i)
            if (actions[i]->data().toUInt() == ID_TB_NEW_WINDOW_PROJECT)
                return qobject_cast<QToolButton*>(widget->widgetForAction(actions[i + 1]));
        return nullptr;
    }
    // The project's page, opened from the settings pane's tree as a user clicks its root.
    CDlgProject* OpenProjectPage()
    {
        CSettingsPane* pane = doc->Frame()->SettingsPane();
        if (!pane)
            return nullptr;
        QTreeWidget* tree = pane->Tree();
        QTreeWidgetItem* rootItem = pane->ItemOf(doc->Root());
        if (!rootItem)
            return nullptr;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(rootItem).center());
        WaitFor([&] { return dynamic_cast<CDlgProject*>(doc->OpenPage()) != nullptr; });
        return dynamic_cast<CDlgProject*>(doc->OpenPage());
    }
};

// Each item of the New window menu adds a sheet of its kind: the tree of the
// settings pane lists it and the window draws it on top, in its kind's frame.
TEST_F(AcquisitionProject, TheNewWindowMenuAddsEachSheetKind)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CSettingsPane* pane = doc->Frame()->SettingsPane();
    ASSERT_NE(pane, nullptr);
    QToolButton* arrow = NewWindowArrow();
    ASSERT_NE(arrow, nullptr);
    const struct {
        const char* item;
        uint32_t command;
        int32_t kind;
        platform::COLORREF frame;
    } items[] = {
        {"Y-T graph", ID_NEW_YT, TreeKind::kYtSheet, CSheetDispView::kYtColour},
        {"Digital", ID_NEW_DIGITAL, TreeKind::kDigitalSheet, CSheetDispView::kDigitalColour},
        {"X-Y graph", ID_NEW_XY, TreeKind::kXySheet, CSheetDispView::kXyColour},
        {"Bar graph", ID_NEW_BAR, TreeKind::kBarSheet, CSheetDispView::kBarColour},
        {"FFT graph", ID_NEW_FFT, TreeKind::kFftSheet, CSheetDispView::kLibraryColour},
    };
    for (const auto& it : items) {
        SCOPED_TRACE(it.item);
        const size_t before = SheetsOf(it.kind).size();
        const int children = SheetGroup()->CountChildren();
        ui.ExpectPopup([&](const platform::Menu& menu) {
            bool offered = false;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                if (menu.GetMenuItemID(i) == it.command) {
                    offered = true;
                    EXPECT_EQ(menu.GetMenuString(i, platform::MF_BYPOSITION), it.item);
                    EXPECT_TRUE(menu.IsEnabled(it.command));
                }
            EXPECT_TRUE(offered);
            return it.command;
        });
        arrow->click();
        EXPECT_EQ(ui.Remaining(), 0u);
        ASSERT_TRUE(WaitFor([&] { return SheetsOf(it.kind).size() == before + 1; }));
        EXPECT_EQ(SheetGroup()->CountChildren(), children + 1);
        CTreeData* added = SheetsOf(it.kind).back();
        EXPECT_TRUE(doc->IsModified());
        ASSERT_TRUE(WaitFor([&] { return pane->ItemOf(added) != nullptr; })) << "the tree lists it";
        // The add-sheet dialog leaves the new sheet selected, framed by the
        // layout tracker in design mode: with the window selected, the
        // sheet's own frame shows.
        doc->SelectNode(doc->WindowRoot());
        View()->Invalidate(false);
        ASSERT_TRUE(WaitFor([&] { return !Drawn(added).IsEmpty(); })) << "the window draws it";
        Settle(200);
        const QImage img = View()->Client()->grab().toImage();
        const platform::Rect r = Drawn(added);
        EXPECT_EQ(PixelAt(img, r.left + 2, (r.top + r.bottom) / 2), it.frame) << "its frame on top";
    }
    Shot(MainWindow(), "acquisition-new-windows");
}

// Save project writes the project file; Close asks about changes made since
// (Cancel keeps the window, No closes it and leaves the file as saved); the
// file opens again as it was saved.
TEST_F(AcquisitionProject, SaveProjectWritesTheFileAndCloseAsksAboutLaterChanges)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string path = folder.Path("line3.smp");
    Yt()->SetName("Saved Y-T");
    doc->SetModifiedFlag();
    if (!platform::FileExists(doc->GetPathName()))
        ui.ExpectFile(path);
    ASSERT_TRUE(ChooseMenu("Measure", "Save project(S)"));
    ASSERT_TRUE(WaitFor([&] { return !doc->IsModified(); }));
    const std::string saved = doc->GetPathName();
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(platform::FileExists(saved));
    EXPECT_EQ(SysData().m_szProjectPath, saved);
    const std::string outline = Outline(doc->Root());
    const int windows = doc->WindowRoot()->CountChildren();
    const std::string firstWindow = Outline(doc->WindowRoot()->FirstChild());
    const std::string devices = Outline(doc->DeviceRoot());
    {
        std::unique_ptr<CTreeData> tree(CProjectArchive::ReadTreeFile(saved, nullptr, nullptr, nullptr, 0));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Outline(tree.get()), outline) << "the file holds the window's tree";
    }

    // A change after the save: Close asks; Cancel keeps the window as it is.
    Yt()->SetName("Unsaved");
    doc->SetModifiedFlag();
    ui.ExpectMessage("Save changes to", platform::IDCANCEL);
    ASSERT_TRUE(ChooseMenu("File", "Close(W)"));
    Settle(300);
    EXPECT_EQ(ui.Remaining(), 0u);
    ASSERT_EQ(Project(), doc);
    EXPECT_EQ(Yt()->Name(), "Unsaved");
    // No: the window closes without saving.
    ui.ExpectMessage("Save changes to", platform::IDNO);
    ASSERT_TRUE(ChooseMenu("File", "Close(W)"));
    ASSERT_TRUE(WaitFor([&] { return Project() == nullptr; }));
    doc = nullptr;

    // The project opens again as it was saved.
    ui.ExpectFile(saved);
    ASSERT_TRUE(ChooseMenu("File", "Open project(O)..."));
    ASSERT_TRUE(WaitFor([&] { return Project() != nullptr; }));
    doc = Project();
    ASSERT_TRUE(WaitFor([&] { return Yt() != nullptr; }));
    EXPECT_EQ(Yt()->Name(), "Saved Y-T");
    EXPECT_EQ(doc->GetPathName(), saved);
    // Opened as it was saved: its windows, none appended. The device's
    // channels join the tree once the instrument has answered.
    WaitFor([&] { return Outline(doc->DeviceRoot()) == devices; });
    EXPECT_EQ(Outline(doc->DeviceRoot()), devices);
    EXPECT_EQ(doc->WindowRoot()->CountChildren(), windows);
    EXPECT_EQ(Outline(doc->WindowRoot()->FirstChild()), firstWindow);
    EXPECT_EQ(doc->ActiveWindow(), doc->WindowRoot()->FirstChild());
    Settle(300);
    Shot(MainWindow(), "acquisition-project-reopened");
}

// A project never saved, closed with Yes to "Save changes?": the user is
// asked for its name and folder (not written into the work folder unasked),
// it is saved there, and File > Open project then starts in that folder.
TEST_F(AcquisitionProject, ClosingANewProjectAsksWhereToSaveIt)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_FALSE(platform::FileExists(doc->GetPathName())) << "a new project";
    const std::string unasked = doc->GetPathName();
    const std::string plant = folder.Path("plant");
    ASSERT_TRUE(std::filesystem::create_directory(plant));
    const std::string path = plant + "/line4.smp";
    Yt()->SetName("Line 4");
    doc->SetModifiedFlag();
    ui.ExpectMessage("Save changes to", platform::IDYES);
    ui.ExpectFile(path);
    ASSERT_TRUE(ChooseMenu("File", "Close(W)"));
    ASSERT_TRUE(WaitFor([&] { return Project() == nullptr; }));
    doc = nullptr;
    EXPECT_EQ(ui.Remaining(), 0u) << "the name and place were not asked for";
    EXPECT_TRUE(platform::FileExists(path));
    EXPECT_FALSE(!unasked.empty() && platform::FileExists(unasked)) << "written unasked to " << unasked;

    // Open project starts where it went.
    ui.ExpectFile(std::nullopt);
    ASSERT_TRUE(ChooseMenu("File", "Open project(O)..."));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    ASSERT_FALSE(ui.FileStarts().empty());
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::equivalent(ui.FileStarts().back(), plant, ec)) << ui.FileStarts().back();
}

// A project opened and saved again and again stays the same project: its
// tree is the same after each open-save cycle.
TEST_F(AcquisitionProject, OpeningAndSavingAProjectThreeTimesKeepsItsTree)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string path = folder.Path("cycles.smp");
    doc->SetModifiedFlag();
    if (!platform::FileExists(doc->GetPathName()))
        ui.ExpectFile(path);
    ASSERT_TRUE(ChooseMenu("Measure", "Save project(S)"));
    ASSERT_TRUE(WaitFor([&] { return !doc->IsModified(); }));
    const std::string saved = doc->GetPathName();
    std::unique_ptr<CTreeData> first(CProjectArchive::ReadTreeFile(saved, nullptr, nullptr, nullptr, 0));
    ASSERT_NE(first, nullptr);
    const std::string outline = Outline(first.get());
    for (int cycle = 1; cycle <= 3; ++cycle) {
        if (doc->IsModified())
            ui.ExpectMessage("Save changes to", platform::IDNO);
        ASSERT_TRUE(ChooseMenu("File", "Close(W)"));
        ASSERT_TRUE(WaitFor([&] { return Project() == nullptr; })) << "cycle " << cycle;
        ui.ExpectFile(saved);
        ASSERT_TRUE(ChooseMenu("File", "Open project(O)..."));
        ASSERT_TRUE(WaitFor([&] { return Project() != nullptr; })) << "cycle " << cycle;
        doc = Project();
        // The user waits until the instrument has shown its channels.
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor([&] { return Outline(doc->Root()) == outline; })) << "cycle " << cycle;
        doc->SetModifiedFlag();
        ASSERT_TRUE(ChooseMenu("Measure", "Save project(S)"));
        ASSERT_TRUE(WaitFor([&] { return !doc->IsModified(); }));
        std::unique_ptr<CTreeData> tree(CProjectArchive::ReadTreeFile(saved, nullptr, nullptr, nullptr, 0));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Outline(tree.get()), outline) << "cycle " << cycle;
    }
}

// An analysis window's settings file: the recording opened, its first Y-T
// sheet renamed and switched to cascade display, the window closed with its
// changes saved (the recording and its .sdf beside it); the project page of
// the acquisition window takes the display part of that .sdf, the devices stay.
TEST_F(AcquisitionProject, TheProjectPageTakesTheDisplayPartOfAnAnalysisWindowsSettingsFile)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string recording = WriteRecording("analysed.smf", 2000);

    CAnalyseDoc* analysis = OpenStoredData(recording);
    ASSERT_NE(analysis, nullptr);
    CTreeData* window = analysis->SheetWindowRoot();
    CTreeData* anaYt = window ? FirstNodeOfKind(window, TreeKind::kYtSheet) : nullptr;
    ASSERT_NE(anaYt, nullptr);
    anaYt->SetName("Analysed");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Cascade display"));
    ASSERT_TRUE(WaitFor([&] { return anaYt->Record().I32(SheetField::kOverlay) == 1; }));
    analysis->SetModifiedFlag();
    ui.ExpectMessage("analysed.smf", platform::IDYES);
    platform::ChildFrame* anaFrame = analysis->FirstView()->GetParentFrame();
    ASSERT_TRUE(anaFrame->Close());
    ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() == nullptr; }));
    const std::string sdf = CAnalyseDoc::SettingsPathOf(recording);
    ASSERT_TRUE(platform::FileExists(sdf));

    // The project's window is the active one again and fills the program's window as before.
    ASSERT_TRUE(WaitFor([&] { return Frame().GetActiveChild() == doc->Frame(); }));
    EXPECT_TRUE(doc->Frame()->Widget()->isMaximized());
    ASSERT_EQ(Yt()->Record().I32(SheetField::kOverlay), 0);
    CDlgProject* page = OpenProjectPage();
    ASSERT_NE(page, nullptr);
    auto* open = qobject_cast<QPushButton*>(page->Control(CDlgProject::IDC_OPEN_DISPLAY));
    ASSERT_NE(open, nullptr);
    ui.ExpectFile(sdf);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Yt() && Yt()->Name() == "Analysed"; })) << SysData().GetMessageText();
    EXPECT_EQ(Yt()->Record().I32(SheetField::kOverlay), 1);
    EXPECT_EQ(doc->DeviceCount(), 1);
    EXPECT_TRUE(doc->Device(0) && doc->Device(0)->IsConnect()) << "the devices stay";
    View()->Invalidate(false);
    Settle(300);
    Shot(MainWindow(), "acquisition-analysis-settings-imported");
}

// An analysis window closed with its changes saved and opened again, three
// times over: its tree is the same each time, no window appended.
TEST_F(AcquisitionProject, AnAnalysisWindowSavedAndOpenedAgainKeepsItsTree)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string recording = WriteRecording("cycled.smf", 500);
    std::string outline;
    for (int cycle = 0; cycle <= 3; ++cycle) {
        CAnalyseDoc* analysis = OpenStoredData(recording);
        ASSERT_NE(analysis, nullptr) << "cycle " << cycle;
        const std::string now = Outline(analysis->GetRootNode());
        if (cycle == 0)
            outline = now;
        else
            EXPECT_EQ(now, outline) << "cycle " << cycle;
        analysis->SetModifiedFlag();
        ui.ExpectMessage("cycled.smf", platform::IDYES);
        ASSERT_TRUE(analysis->FirstView()->GetParentFrame()->Close());
        ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() == nullptr; })) << "cycle " << cycle;
    }
}

} // namespace
