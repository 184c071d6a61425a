// The acquisition window under a user's hands, in the program as it starts,
// connected to the simulated instrument: the context menu of a sheet and its
// scale modes, labels edited in place, an object moved in design mode and
// snapped to the grid, a sheet deleted, the recording target in the title,
// divided and cascade display, and the project page with its rename and the
// display settings taken from another file.

#include "RecordingRoad.h"

#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/SettingsPane.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/settings/DlgSheetInput.h"
#include "app/shell/DlgProject.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "platform/core/Paths.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

namespace {

namespace F = SheetChannelField;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

QPoint Centre(const platform::Rect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

struct AcquisitionWindow : RecordingRoad {
    InProcessInstrument instrument;
    CMeasureDoc* doc = nullptr;
    CMeasureDispView* view = nullptr;

    void Open()
    {
        ASSERT_NO_FATAL_FAILURE(StartConnected(instrument, 100, doc));
        view = doc->Frame()->View();
        ASSERT_NE(view, nullptr);
        // The window has drawn its sheets once their channels are known.
        ASSERT_TRUE(WaitFor([&] { return Yt() && Yt()->FirstChild() && !Band(Yt()->FirstChild()).IsEmpty(); }));
    }
    // The window the view shows (once it has followed the project's checked window).
    CTreeData* SheetGroup()
    {
        CTreeData* window = doc->ActiveWindow();
        return window ? window->FindNthChildOfKind(TreeKind::kSheetGroup, 0) : nullptr;
    }
    CTreeData* Yt()
    {
        CTreeData* group = SheetGroup();
        return group ? group->FindNthChildOfKind(TreeKind::kYtSheet, 0) : nullptr;
    }
    CTreeData* Digital()
    {
        CTreeData* group = SheetGroup();
        return group ? group->FindNthChildOfKind(TreeKind::kDigitalSheet, 0) : nullptr;
    }
    static platform::Rect Band(const CTreeData* entry) { return SheetPainter::LoadRect(*entry, F::kBandRect); }
    static platform::Rect ObjectRect(const CTreeData* node)
    {
        const TreeRect r = node->ObjectRect();
        return platform::Rect{r.left, r.top, r.right, r.bottom};
    }
    QWidget* Client() { return view->Client(); }
    // A double click on the Y-T sheet, as a user switches design mode: its
    // first press and release (in design mode the tracker follows the mouse
    // until the release), then the double click.
    void SetDesignMode(bool on)
    {
        if ((SysData().m_bDesignMode != 0) != on) {
            const QPoint at = Centre(ObjectRect(Yt()));
            Drag(at, at);
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, Client()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Client(), &twice);
            QTest::mouseRelease(Client(), Qt::LeftButton, {}, at);
        }
        ASSERT_EQ(SysData().m_bDesignMode != 0, on);
    }
    // A left press the user lets go of at to: in design mode the object
    // under the press follows the mouse until then.
    void Drag(QPoint from, QPoint to) { ASSERT_TRUE(DragOn(Client(), from, to)); }
    // Waits for the view to draw what changed.
    void Repainted()
    {
        view->Invalidate(false);
        Settle(300);
    }
    // The in-place editor: the user types text over what it shows and presses Enter.
    void ExpectTyped(const std::string& text, const std::string& shot = {})
    {
        ui.ExpectDialog([this, text, shot](platform::Dialog& d) {
            auto& box = static_cast<CDlgSheetInput&>(d);
            box.Widget()->show();
            auto* edit = qobject_cast<QLineEdit*>(box.Control(CDlgSheetInput::IDC_TEXT));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(text));
            if (!shot.empty()) {
                Shot(MainWindow(), shot);
                Shot(box.Widget(), shot + "_box");
            }
            QTest::keyClick(edit, Qt::Key_Return);
            if (!d.IsEnded())
                d.PressEnter();
        });
    }
};

TEST_F(AcquisitionWindow, TheContextMenuOfASheetAndItsScaleModes)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    SetDesignMode(false);
    CTreeData* channel = Yt()->FirstChild();
    const QPoint at = Centre(Band(channel));
    struct Step {
        uint32_t choose;
        int mode;
    } steps[] = {{ID_SCALE_AUTO, 1}, {ID_SCALE_RANGE, 0}, {ID_SCALE_PRESET, 2}};
    bool shot = false;
    for (const Step& s : steps) {
        ui.ExpectPopup([&](const platform::Menu& menu) {
            // The TW8400's menu: its case settings, a channel submenu of 300 channels.
            EXPECT_EQ(menu.GetMenuItemCount(), 12);
            EXPECT_EQ(menu.GetMenuString(6, platform::MF_BYPOSITION), "Case setting");
            EXPECT_EQ(menu.GetMenuString(9, platform::MF_BYPOSITION), "Change channels");
            const platform::Menu* channels = menu.GetSubMenu(9);
            EXPECT_TRUE(channels && channels->GetMenuItemCount() == 300 && channels->IsChecked(ID_CHANNEL_FIRST));
            const platform::Menu* scale = menu.GetSubMenu(11);
            EXPECT_TRUE(scale && scale->IsEnabled(s.choose));
            if (!shot) {
                Shot(MainWindow(), "context_menu_window");
                shot = true;
            }
            return s.choose;
        });
        QTest::mouseClick(Client(), Qt::RightButton, {}, at);
        EXPECT_EQ(ui.Remaining(), 0u);
        EXPECT_EQ(channel->Record().I32(F::kScaleMode), s.mode) << s.choose;
    }
    // In design mode the menu has no channel submenu.
    SetDesignMode(true);
    ui.ExpectPopup([&](const platform::Menu& menu) {
        EXPECT_EQ(menu.GetMenuItemID(9), ID_OBJECT_CHANNEL_CHANGE);
        return 0u;
    });
    QTest::mouseClick(Client(), Qt::RightButton, {}, Centre(ObjectRect(Yt())));
}

TEST_F(AcquisitionWindow, ALabelClickEditsTheNameAndAValueSwitchesToPresetValue)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    SetDesignMode(false);
    CTreeData* channel = Yt()->FirstChild();
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Centre(Band(channel)));
    ASSERT_EQ(doc->CurrentNode(), channel);
    Repainted();
    const platform::Rect name = view->GetNameLabelRect(*channel);
    ASSERT_FALSE(name.IsEmpty());
    ExpectTyped("Inlet", "label_edit");
    QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(name.left + 2, name.top + 2));
    EXPECT_EQ(channel->Name(), "Inlet");
    EXPECT_TRUE(doc->IsModified());

    Repainted();
    const platform::Rect upper = view->GetUpperValueRect(*channel);
    ASSERT_FALSE(upper.IsEmpty()) << "a new Y-T channel shows its scale";
    ExpectTyped("2.5");
    QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(upper.left + 2, upper.top + 2));
    EXPECT_EQ(channel->Record().I32(F::kScaleMode), 2);
    EXPECT_EQ(channel->Record().F64(F::kFixedHigh), 2.5);
    Repainted();
    Shot(view->Client(), "label_edited");
}

TEST_F(AcquisitionWindow, InDesignModeADragMovesASheetAndSnapsItToTheGrid)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    SetDesignMode(true);
    CTreeData* yt = Yt();
    const QPoint from = Centre(ObjectRect(yt));
    Drag(from, from); // a click: selected, not moved
    ASSERT_EQ(doc->CurrentNode(), yt);
    Repainted();
    Shot(MainWindow(), "design_mode_tracker");
    const TreeRect before = yt->LayoutRect();
    const platform::Rect client = view->GetClientRect();
    // Right and up: the sheet reaches down to the window's bottom.
    Drag(from, from + QPoint(37, -23));
    const TreeRect after = yt->LayoutRect();
    // Moved by about 37 and -23 pixels, on the grid of 4 and 8 thousandths.
    EXPECT_NEAR(after.left - before.left, 37 * 1000 / client.Width(), 4);
    EXPECT_NEAR(after.top - before.top, -23 * 1000 / client.Height(), 8);
    EXPECT_EQ(after.left % 4, 0);
    EXPECT_EQ(after.top % 8, 0);
    EXPECT_EQ(after.right - after.left, before.right - before.left) << "the size stays";
    EXPECT_TRUE(doc->IsModified());
    Repainted();
    Shot(MainWindow(), "design_mode_moved");
}

TEST_F(AcquisitionWindow, DeleteFromTheContextMenuAsksAndTheGroupCompacts)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // In design mode the mouse picks the sheet itself, not a channel of it.
    SetDesignMode(true);
    CTreeData* yt = Yt();
    CTreeData* digital = Digital();
    ASSERT_NE(digital, nullptr);
    CSettingsPane* pane = doc->Frame()->SettingsPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->ItemOf(digital), nullptr);
    ui.ExpectPopup(ID_DELETE);
    ui.ExpectMessage("Digital1Delete?", platform::IDYES, platform::MB_YESNO);
    QTest::mouseClick(Client(), Qt::RightButton, {}, Centre(ObjectRect(digital)));
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_EQ(SheetGroup()->CountChildren(), 1);
    EXPECT_EQ(SheetGroup()->FirstChild(), yt);
    EXPECT_EQ(yt->Record().I32(CTreeRecord::kDrawOrder), 0);
    EXPECT_EQ(view->RememberedObject(), yt);
    ASSERT_TRUE(WaitFor([&] { return pane->ItemOf(digital) == nullptr; }));
    Repainted();
    Shot(MainWindow(), "sheet_deleted");
}

TEST_F(AcquisitionWindow, TheRecordingTargetNamesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // A new project goes by its own name until it is saved.
    const std::string project = doc->ProjectName();
    ASSERT_EQ(project, "Measure1");
    // The conditions of the instrument's recording open for the user to set,
    // as those of PC recording do: its recording folder, no PC interval.
    bool instrumentPage = false;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            instrumentPage = true;
            EXPECT_EQ(d.GetCurSel(CDlgDevRoot::IDC_RECORD_MODE), 0);
            EXPECT_TRUE(d.IsVisible(CDlgDevRoot::IDC_AUTO_TRANSFER));
            EXPECT_TRUE(d.IsVisible(CDlgDevRoot::IDC_DESTINATION));
            EXPECT_FALSE(d.IsVisible(CDlgDevRoot::IDC_INTERVAL));
            Shot(d.Widget(), "recording_to_device_page");
            d.Fire(CDlgDevRoot::IDC_OK, platform::Notify::Clicked);
        },
        "Instrument Recording");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    ASSERT_TRUE(WaitFor([&] { return doc->Frame()->GetTitle() == project + "(Recording to device)"; }))
        << doc->Frame()->GetTitle();
    EXPECT_TRUE(instrumentPage) << "the instrument recording's page did not open";
    EXPECT_EQ(doc->DeviceRoot()->Name(), "Instrument Recording");
    // The recording conditions of PC recording open for the user to set.
    ui.ExpectDialog(
        [](platform::Dialog& d) {
            d.Widget()->show();
            EXPECT_TRUE(d.IsVisible(CDlgDevRoot::IDC_INTERVAL));
            d.Fire(CDlgDevRoot::IDC_OK, platform::Notify::Clicked);
        },
        "PC real-time Recording");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "PC real-time recording settings(P)"));
    ASSERT_TRUE(WaitFor([&] { return doc->Frame()->GetTitle() == project + "(Recording to PC)"; }))
        << doc->Frame()->GetTitle();
    EXPECT_EQ(doc->GetTitle(), project + "(Recording to PC)");
    EXPECT_EQ(doc->DeviceRoot()->Name(), "PC real-time Recording");
    Shot(MainWindow(), "recording_to_pc");
}

TEST_F(AcquisitionWindow, DividedAndCascadeDisplaySwitchAPickedSheet)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    SetDesignMode(false);
    CTreeData* yt = Yt();
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Centre(Band(yt->FirstChild())));
    ASSERT_EQ(yt->Record().I32(SheetField::kOverlay), 0);
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Cascade display"));
    ASSERT_TRUE(WaitFor([&] { return yt->Record().I32(SheetField::kOverlay) == 1; }));
    Repainted();
    Shot(MainWindow(), "cascade_display");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Divided display"));
    ASSERT_TRUE(WaitFor([&] { return yt->Record().I32(SheetField::kOverlay) == 0; }));
}

TEST_F(AcquisitionWindow, TheProjectPageRenamesTheProjectAndTakesDisplaySettingsFromAnotherFile)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Another project: this one with its Y-T sheet named "Imported".
    const std::string other = folder.Path("other.smp");
    Yt()->SetName("Imported");
    ASSERT_TRUE(doc->SaveTreeFile(other));
    Yt()->SetName("Local");

    // The user opens the project's page from the tree of the settings pane.
    CSettingsPane* pane = doc->Frame()->SettingsPane();
    ASSERT_NE(pane, nullptr);
    QTreeWidget* tree = pane->Tree();
    QTreeWidgetItem* rootItem = pane->ItemOf(doc->Root());
    ASSERT_NE(rootItem, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(rootItem).center());
    ASSERT_TRUE(WaitFor([&] { return dynamic_cast<CDlgProject*>(doc->OpenPage()) != nullptr; }));
    auto* page = dynamic_cast<CDlgProject*>(doc->OpenPage());
    auto* name = qobject_cast<QLineEdit*>(page->Control(CDlgProject::IDC_NAME));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(WaitFor([&] { return name->isVisible(); }));
    EXPECT_EQ(name->text().toStdString(), doc->Root()->Name());
    // Typed, then the user clicks elsewhere: the name is taken. (Focus moves
    // only within the active window: it is made active first.)
    name->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(name->window()));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Line 7");
    tree->setFocus();
    ASSERT_TRUE(WaitFor([&] { return doc->Root()->Name() == "Line 7"; }));
    // The tree names it too once the window has followed the change.
    ASSERT_TRUE(WaitFor([&] { return pane->ItemOf(doc->Root())->text(0) == "Line 7"; }));
    Shot(MainWindow(), "project_page");

    // A damaged file leaves the window as it was, byte for byte.
    const std::string before = folder.Path("before.smp");
    ASSERT_TRUE(doc->SaveTreeFile(before));
    const std::string damaged = folder.Path("damaged.sdf");
    const std::string good = ReadBytes(other);
    WriteBytes(damaged, good.substr(0, good.size() - 1000));
    auto* open = qobject_cast<QPushButton*>(page->Control(CDlgProject::IDC_OPEN_DISPLAY));
    ASSERT_NE(open, nullptr);
    ui.ExpectFile(damaged);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(SysData().GetMessageText(), "File Read Error");
    const std::string after = folder.Path("after.smp");
    ASSERT_TRUE(doc->SaveTreeFile(after));
    EXPECT_TRUE(ReadBytes(after) == ReadBytes(before)) << "the window's tree changed";

    // The good project file, and the same settings as an analysis settings file.
    for (const std::string& file : {other, folder.Path("other.sdf")}) {
        WriteBytes(file, good);
        Yt()->SetName("Local");
        ui.ExpectFile(file);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return doc->ActiveWindow() && Yt() && Yt()->Name() == "Imported"; })) << file;
        EXPECT_EQ(doc->DeviceCount(), 1);
        EXPECT_TRUE(doc->Device(0) && doc->Device(0)->IsConnect()) << "the devices stay";
    }
    Repainted();
    Shot(MainWindow(), "display_settings_imported");
}

} // namespace
