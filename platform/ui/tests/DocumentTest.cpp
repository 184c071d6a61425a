/*
 * Exercises the document, view and frame layer on live Qt widgets, from opening files by extension
 * to menus, toolbars, child windows, painting and failed saves. Most tests run in a fixture that
 * joins a main frame to a document manager with two templates; opening a file or a new document
 * through a template yields a document, a child frame and a view. The test documents and views
 * write what happens to them into a shared log, and the tests read that log beside the public
 * state. Dialogs are answered from a script that must be filled before the call that raises them.
 * Where Qt finishes work later, a test has to run the event loop before it checks the result.
 */
#include "platform/core/File.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Document.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QImage>
#include <QWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <thread>

using namespace platform;

namespace {

constexpr uint32_t ID_SHEET_YT = 33401;
constexpr uint32_t ID_DESIGN_MODE = 115;
constexpr uint32_t ID_FILE_SAVE = 57603;
constexpr uint32_t ID_APP_ABOUT = 57664;
// No handler is registered for this id in any test, so it shows what routing and menus do with an
// unclaimed command.
constexpr uint32_t ID_NOBODY = 40000;

struct Log {
    std::vector<std::string> entries;
    // Compares whole entries, so a test has to spell out the exact text, such as "doc save
    // Measure1".
    bool Has(const std::string& e) const { return std::find(entries.begin(), entries.end(), e) != entries.end(); }
};

// Holds the log by reference and writes to it even from its destructor, so the log must outlive
// every document.
struct ProjectDoc : Document {
    explicit ProjectDoc(Log& log) : log(log)
    {
        // The log is reached through this because a plain log would name the constructor
        // parameter, which the lambda does not capture.
        OnCommand(ID_FILE_SAVE, [this] { this->log.entries.push_back("doc save " + GetTitle()); });
    }
    bool OnOpenDocument(const std::string& path) override
    {
        log.entries.push_back("open " + path);
        // A path with "broken" anywhere in it counts as a failed load. The attempt is logged
        // first, so a refused open still leaves an "open" entry.
        return path.find("broken") == std::string::npos;
    }
    ~ProjectDoc() override { log.entries.push_back("doc gone"); }
    Log& log;
};

struct SheetView : View {
    explicit SheetView(Log& log) : log(log)
    {
        OnCommand(ID_SHEET_YT, [this] { this->log.entries.push_back("view yt"); });
    }
    void OnActivateView(bool on) override { log.entries.push_back(on ? "activate" : "deactivate"); }
    Log& log;
};

// A frame that refuses to close while "recording".
struct RecordingFrame : ChildFrame {
    bool recording = false;
    // With recording off the answer is the base class's, so its own reasons to refuse a close
    // still count.
    bool CanClose() override { return !recording && ChildFrame::CanClose(); }
};

struct Fixture : ::testing::Test {
    // The order of these members matters. docs is built with the address of main, so main comes
    // first, and log is destroyed last because documents still report "doc gone" while the others
    // go down.
    Log log;
    MdiFrame main;
    DocManager docs{&main};
    std::filesystem::path dir;
    void SetUp() override
    {
        main.SetDocManager(&docs);
        main.SetAppTitle("Korundex");
        // The description is one string with its fields split by newlines. The tests lean on the
        // name Measure, for FindTemplate and for numbered titles, and on the extension .smp. The
        // factories capture the fixture to hand its log to each new object.
        docs.AddTemplate(std::make_unique<DocTemplate>(
            117, "\nMeasure\nMeasure\nMeasure Project (*.smp)\n.smp\nMeasure.Document\nMeasure Document",
            [this] { return std::make_unique<ProjectDoc>(log); }, [] { return std::make_unique<RecordingFrame>(); },
            [this] { return std::make_unique<SheetView>(log); }));
        docs.AddTemplate(std::make_unique<DocTemplate>(
            118, "\nAnalyse\nAnalyse\nAnalyse Data (*.smf)\n.smf\nAnalyse.Document\nAnalyse Document",
            [this] { return std::make_unique<ProjectDoc>(log); }, nullptr,
            [this] { return std::make_unique<SheetView>(log); }));
        // The process id keeps test programs running at the same time out of each other's
        // directory. Tests within one process reuse the name, which works because TearDown removes
        // the directory after each.
        dir = std::filesystem::temp_directory_path() / ("uidoc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string File(const std::string& name)
    {
        const auto p = dir / name;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement and can be opened at once by the caller. The single "x" is also what the
        // write-protection test expects to find unchanged.
        std::ofstream(p) << "x";
        return p.string();
    }
};

} // namespace

TEST_F(Fixture, OpensByExtensionThroughItsTemplate)
{
    Document* project = docs.OpenDocumentFile(File("Measure.smp"));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetDocTemplate()->GetResourceId(), 117u);
    Document* data = docs.OpenDocumentFile(File("run1.SMF")); // extension case does not matter
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetDocTemplate()->GetResourceId(), 118u);
    EXPECT_EQ(data->GetTitle(), "run1.SMF");
    EXPECT_EQ(main.GetActiveDocument(), data);
    // The title joins the application title from SetUp with that of the active document, which is
    // the one opened last.
    EXPECT_EQ(main.GetWindowTitle(), "Korundex - run1.SMF");
    // The file does exist, so the null result comes from no template claiming .txt. The counts
    // below show that the attempt added no document.
    EXPECT_EQ(docs.OpenDocumentFile(File("notes.txt")), nullptr);
    EXPECT_EQ(docs.GetOpenDocumentCount(), 2u);
    EXPECT_EQ(docs.FindTemplate("Analyse")->GetDocumentCount(), 1u);
}

TEST_F(Fixture, AlreadyOpenFileIsActivatedNotOpenedTwice)
{
    const std::string path = File("run1.smf");
    Document* first = docs.OpenDocumentFile(path);
    Document* other = docs.OpenDocumentFile(File("run2.smf"));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(main.GetActiveDocument(), other);
    // The first open has already logged this path, so the check below would fail on the old entry
    // if the log were not emptied.
    log.entries.clear();
    // The extra "/./" spells the same file differently, so comparing the path strings as given
    // would not find the open document.
    Document* again = docs.OpenDocumentFile(dir.string() + "/./run1.smf");
    EXPECT_EQ(again, first);
    EXPECT_FALSE(log.Has("open " + path)); // not read again
    EXPECT_EQ(main.GetActiveDocument(), first);
    EXPECT_EQ(docs.FindTemplate("Analyse")->GetDocumentCount(), 2u);
    EXPECT_EQ(main.Children().size(), 2u);
}

// A document that converts its file takes the converted file's path.
TEST_F(Fixture, ADocumentMayNameThePathItStandsFor)
{
    // Names another path from inside the load and skips the base version, so nothing is logged.
    // The path set here has to survive the rest of the opening.
    struct ConvertingDoc : ProjectDoc {
        using ProjectDoc::ProjectDoc;
        bool OnOpenDocument(const std::string& path) override
        {
            // Drops the last three characters and appends the new ones: "run1.dat" becomes "run1."
            // and then "run1.smf". This only works for three-letter extensions. No file of that
            // name is written.
            SetPathName(path.substr(0, path.size() - 3) + "smf");
            return true;
        }
    };
    // Shares the name Analyse with the second template from SetUp, so only the extension .dat
    // tells the two apart here.
    docs.AddTemplate(std::make_unique<DocTemplate>(
        239, "\nAnalyse\nAnalyse\nAnalyse Data (*.dat)\n.dat\nAnalyse.Document\nAnalyse Document",
        [this] { return std::make_unique<ConvertingDoc>(log); }, nullptr,
        [this] { return std::make_unique<SheetView>(log); }));
    Document* doc = docs.OpenDocumentFile(File("run1.dat"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), (dir / "run1.smf").string());
    EXPECT_EQ(doc->GetTitle(), "run1.smf");
    // This document sets no path of its own, so it must end up with the one it was opened with.
    Document* plain = docs.OpenDocumentFile(File("run2.smf"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPathName(), (dir / "run2.smf").string());
}

TEST_F(Fixture, RefusedOpenLeavesNothingBehind)
{
    EXPECT_EQ(docs.OpenDocumentFile(File("broken.smf")), nullptr);
    EXPECT_EQ(docs.GetOpenDocumentCount(), 0u);
    EXPECT_TRUE(main.Children().empty());
    // The entry proves that a document was created for the attempt and then destroyed, rather than
    // the file being turned down beforehand.
    EXPECT_TRUE(log.Has("doc gone"));
}

TEST_F(Fixture, NewDocumentsAreNumberedByTheTemplate)
{
    DocTemplate* t = docs.FindTemplate("Measure");
    // An empty path asks the template for a new document instead of loading a file. The title is
    // then the template's name with a running number.
    Document* a = t->OpenDocumentFile("");
    Document* b = t->OpenDocumentFile("");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetTitle(), "Measure1");
    EXPECT_EQ(b->GetTitle(), "Measure2");
    EXPECT_EQ(main.GetActiveChild()->GetTitle(), "Measure2");
}

TEST_F(Fixture, ChildFrameMayRefuseToClose)
{
    Document* doc = docs.FindTemplate("Measure")->OpenDocumentFile("");
    // The cast holds only because the Measure template's factory makes RecordingFrame objects. A
    // child of the Analyse template would not be one.
    auto* frame = static_cast<RecordingFrame*>(main.GetActiveChild());
    frame->recording = true;
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(main.Children().size(), 1u);
    // The window's own close button asks the same question.
    frame->Widget()->close();
    // Runs whatever the close request has queued, so a window that was wrongly closed would be
    // missing from the count below.
    QCoreApplication::processEvents();
    EXPECT_EQ(main.Children().size(), 1u);
    frame->recording = false;
    frame->Widget()->close();
    QElapsedTimer t;
    t.start();
    // The window may go away only in a later pass of the event loop, so this waits for it. Each
    // pass lasts at most about 20 ms, and the 5 second limit makes a window that stays fail the
    // test instead of hanging it.
    while (!main.Children().empty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(main.Children().empty());
    EXPECT_TRUE(log.Has("doc gone")); // the last view took its document along
    (void)doc;
}

TEST_F(Fixture, ModifiedDocumentAsksBeforeClosingAndCancelKeepsIt)
{
    // Whatever the script reports through this callback becomes a test failure.
    ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
    ui.Install();
    Document* doc = docs.FindTemplate("Measure")->OpenDocumentFile("");
    // Without the modified flag there would be nothing to ask about, and the scripted answers
    // would not be used.
    doc->SetModifiedFlag();
    ui.ExpectMessage("Save changes to Measure1?", IDCANCEL, MB_YESNOCANCEL);
    EXPECT_FALSE(main.GetActiveChild()->Close());
    EXPECT_EQ(docs.GetOpenDocumentCount(), 1u);
    // Yes leads to a file dialog because a new document has no path yet. No file is chosen, so
    // nothing is saved, and the main frame must treat that as a refusal to close.
    ui.ExpectMessage("Save changes", IDYES, MB_YESNOCANCEL);
    ui.ExpectFile(std::nullopt); // the save dialog is cancelled: still open
    EXPECT_FALSE(main.OnClose());
    EXPECT_EQ(docs.GetOpenDocumentCount(), 1u);
    // No discards the changes, so the close goes through and takes the still modified document
    // with it.
    ui.ExpectMessage("Save changes", IDNO, MB_YESNOCANCEL);
    EXPECT_TRUE(main.OnClose());
    EXPECT_EQ(docs.GetOpenDocumentCount(), 0u);
}

// Each id is given a handler at one level only: the view, the document, the main frame or the
// application. A log entry therefore proves that routing got as far as that level.
TEST_F(Fixture, CommandRoutesToDocumentWhenViewDoesNotHandleIt)
{
    struct App : CommandTarget {
        Log& log;
        // The parameter is named differently from the member, so log inside the lambda means the
        // member reached through this.
        explicit App(Log& l) : log(l) { OnCommand(ID_APP_ABOUT, [this] { log.entries.push_back("app about"); }); }
    } app(log);
    main.SetApp(&app);
    main.OnCommand(ID_DESIGN_MODE, [this] { log.entries.push_back("frame design"); });
    docs.FindTemplate("Measure")->OpenDocumentFile("");
    EXPECT_TRUE(main.SendCommand(ID_SHEET_YT));
    EXPECT_TRUE(log.Has("view yt"));
    EXPECT_TRUE(main.SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(log.Has("doc save Measure1"));
    EXPECT_TRUE(main.SendCommand(ID_DESIGN_MODE));
    EXPECT_TRUE(main.SendCommand(ID_APP_ABOUT));
    EXPECT_TRUE(log.Has("frame design"));
    EXPECT_TRUE(log.Has("app about"));
    // Nobody handles it: disabled, and sending it does nothing.
    EXPECT_FALSE(main.QueryCommand(ID_NOBODY).enabled);
    EXPECT_FALSE(main.SendCommand(ID_NOBODY));
}

TEST_F(Fixture, UpdateHandlerChecksAndRenamesMenuItemBeforeItShows)
{
    // Each row gives the nesting level, the command id and the text; a null text makes a
    // separator. The separator takes a position too, so the popup holds Design mode at 0, Y-T
    // graph at 2 and Nothing at 3.
    const MenuEntry table[] = {
        {0, 0, "&View"},
        {1, ID_DESIGN_MODE, "Design mode"},
        {1, 0, nullptr},
        {1, ID_SHEET_YT, "Y-T graph"},
        {1, ID_NOBODY, "Nothing"},
    };
    main.SetMenu(Menu::FromTable(table, std::size(table)));
    bool design = false;
    main.OnCommand(ID_DESIGN_MODE, [&] { design = !design; });
    // Computes the mark and the text from the current state each time it is asked, so the menu
    // needs no change at the moment the command runs.
    main.OnUpdate(ID_DESIGN_MODE, [&](CommandUi& ui) {
        ui.SetCheck(design ? 1 : 0);
        ui.SetText(design ? "Leave design mode" : "Design mode");
    });
    docs.FindTemplate("Measure")->OpenDocumentFile("");
    // Turns design on before the popup shows, so the update handler has a state to report that
    // differs from the text in the table.
    main.SendCommand(ID_DESIGN_MODE);
    // Open the popup as the user would.
    QMenuBar* bar = static_cast<QMainWindow*>(main.Widget())->menuBar();
    QMenu* popup = bar->actions().at(0)->menu();
    ASSERT_NE(popup, nullptr);
    // Qt emits this signal just before a popup appears. Emitting it by hand runs the update
    // handlers without putting a menu on the screen.
    emit popup->aboutToShow();
    EXPECT_TRUE(main.GetMenu().IsChecked(ID_DESIGN_MODE));
    EXPECT_EQ(main.GetMenu().GetMenuString(ID_DESIGN_MODE, MF_BYCOMMAND), "Leave design mode");
    EXPECT_TRUE(main.GetMenu().IsEnabled(ID_SHEET_YT));  // the view handles it
    EXPECT_FALSE(main.GetMenu().IsEnabled(ID_NOBODY));   // nobody does
    QAction* item = popup->actions().at(0);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->text(), "Leave design mode");
    EXPECT_FALSE(popup->actions().at(3)->isEnabled());
    // Choosing it runs the command through the routing.
    item->trigger();
    // The flag was turned on by SendCommand above, so it is off again only if the trigger ran the
    // handler once more.
    EXPECT_FALSE(design);
}

// A command chosen from the menu that changes the menu bar (a window switch
// noticed while it runs a dialog's loop) must not free the menu it came from.
TEST_F(Fixture, AMenuChangedByItsOwnCommandWaitsUntilTheCommandReturns)
{
    const MenuEntry first[] = {{0, 0, "&File"}, {1, ID_DESIGN_MODE, "Design mode"}};
    const MenuEntry second[] = {{0, 0, "&Analyse"}, {1, ID_SHEET_YT, "Y-T graph"}};
    main.SetMenu(Menu::FromTable(first, std::size(first)));
    QMenuBar* bar = static_cast<QMainWindow*>(main.Widget())->menuBar();
    // QPointer turns null when the menu object is destroyed, so the test can ask whether the popup
    // still exists without touching freed memory.
    QPointer<QMenu> popup = bar->actions().at(0)->menu();
    ASSERT_FALSE(popup.isNull());
    bool ran = false;
    main.OnCommand(ID_DESIGN_MODE, [&] {
        main.SetMenu(Menu::FromTable(second, std::size(second)));
        // Forces out deletions queued with deleteLater, which processEvents alone may hold back
        // until an outer loop. If the old popup had been queued for deletion already, it would go
        // here and the check below would catch it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(popup.isNull());                 // still there while the command runs
        EXPECT_EQ(bar->actions().at(0)->text(), "&File");
        ran = true;
    });
    emit popup->aboutToShow();
    popup->actions().at(0)->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(bar->actions().at(0)->text(), "&Analyse"); // the new bar once it returned
    // Flushes the queued deletions once more. With the command finished, the old popup must now go
    // rather than leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST_F(Fixture, ToolbarButtonsFollowUpdateHandlersOnIdleAndDropDownsReport)
{
    auto bar = std::make_unique<ToolBar>(59392);
    ImageList images;
    images.Create(4, 4, RGB(255, 0, 255));
    Bitmap strip;
    // The strip is 12 pixels wide and a picture is 4, so adding it gives three pictures, 0 to 2.
    strip.Create(12, 4);
    images.Add(strip);
    bar->SetImages(images);
    // The separator is an entry of its own with no command and no picture, so Design mode sits at
    // index 2 and not 1.
    bar->SetButtons({{ID_SHEET_YT, 0, BTNS_DROPDOWN, "Y-T"}, {0, -1, BTNS_SEP, {}}, {ID_DESIGN_MODE, 1, BTNS_BUTTON, "Design mode\nDesign"}});
    // The frame takes ownership and bar is empty afterwards, so the rest of the test goes through
    // the returned reference.
    ToolBar& tb = main.AddToolBar(std::move(bar));
    uint32_t dropped = 0;
    tb.SetDropDownSink([&](uint32_t id, Rect) { dropped = id; });
    main.OnIdle(); // no view yet: nobody handles Y-T
    EXPECT_FALSE(tb.IsButtonEnabled(ID_SHEET_YT));
    docs.FindTemplate("Measure")->OpenDocumentFile("");
    // The button state is refreshed on idle, so the view opened just above shows on the toolbar
    // only after this call.
    main.OnIdle();
    EXPECT_TRUE(tb.IsButtonEnabled(ID_SHEET_YT));
    tb.Click(ID_SHEET_YT);
    EXPECT_TRUE(log.Has("view yt"));
    tb.PressDropDown(ID_SHEET_YT);
    EXPECT_EQ(dropped, ID_SHEET_YT);
    EXPECT_TRUE(tb.SetButtonImage(tb.CommandToIndex(ID_DESIGN_MODE), 2));
    EXPECT_EQ(tb.GetButton(2)->image, 2);
    EXPECT_EQ(images.GetImageCount(), 3);
}

// Pictures of one colour per list, to tell the lists apart on the buttons.
ImageList OneColourList(COLORREF c)
{
    ImageList list;
    list.Create(4, 4);
    Bitmap strip;
    // Eight pixels of width make two equal 4 by 4 pictures, so both image 0 and image 1 exist in
    // each list.
    strip.Create(8, 4);
    DrawContext dc(strip);
    dc.FillSolidRect(Rect{0, 0, 8, 4}, c);
    list.Add(strip);
    return list;
}

TEST(ToolBar, HotAndDisabledPicturesBesideTheNormalOnes)
{
    ToolBar bar(1);
    bar.SetImages(OneColourList(RGB(255, 0, 0)));
    bar.SetHotImages(OneColourList(RGB(0, 255, 0)));
    // The buttons are set between the hot and the disabled pictures, so a list has to reach them
    // whether it comes before or after. The second button asks for image 5, which lists of two
    // pictures do not have, until it is given image 1 below.
    bar.SetButtons({{ID_SHEET_YT, 0, BTNS_BUTTON, "Y-T"}, {ID_DESIGN_MODE, 5, BTNS_BUTTON, "Design"}});
    bar.SetDisabledImages(OneColourList(RGB(0, 0, 255)));
    EXPECT_EQ(bar.GetHotImages().GetImageCount(), 2);
    EXPECT_EQ(bar.GetDisabledImages().GetImageCount(), 2);
    const QList<QAction*> actions = bar.Widget()->actions();
    ASSERT_EQ(actions.size(), 2);
    // Renders the icon at its own size and reads one pixel inside it. Qt's Active mode stands for
    // the hot picture.
    auto colour = [](const QAction* a, QIcon::Mode mode) {
        return a->icon().pixmap(QSize(4, 4), mode).toImage().pixelColor(1, 1);
    };
    EXPECT_EQ(colour(actions[0], QIcon::Normal), QColor(255, 0, 0));
    EXPECT_EQ(colour(actions[0], QIcon::Active), QColor(0, 255, 0));
    EXPECT_EQ(colour(actions[0], QIcon::Disabled), QColor(0, 0, 255));
    // A button given another picture gets that picture's hot one too.
    EXPECT_TRUE(bar.SetButtonImage(1, 1));
    // The actions are fetched again instead of using the list from above, so the check does not
    // depend on the button keeping the same QAction.
    EXPECT_EQ(colour(bar.Widget()->actions()[1], QIcon::Active), QColor(0, 255, 0));
}

TEST_F(Fixture, PopupMenuChoiceGoesThroughUiAndRouting)
{
    ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
    ui.Install();
    docs.FindTemplate("Measure")->OpenDocumentFile("");
    Menu popup;
    popup.AppendMenu(MF_STRING, ID_SHEET_YT, "Y-T graph");
    popup.AppendMenu(MF_STRING, ID_NOBODY, "Nothing");
    ui.ExpectPopup(ID_SHEET_YT);
    // The scripted choice is both returned as an id and sent through the routing, which is why the
    // view's entry appears in the log without a SendCommand.
    EXPECT_EQ(main.TrackPopupMenu(popup, Point{10, 10}), ID_SHEET_YT);
    EXPECT_TRUE(log.Has("view yt"));
    // The popup is this test's own object, so tracking it must have updated its items in place: no
    // target handles this id, and it is greyed.
    EXPECT_FALSE(popup.IsEnabled(ID_NOBODY));
}

TEST(MenuModel, InsertDeleteByPositionAndCommand)
{
    Menu channels;
    // Gives CH01 to CH03 the ids 58129 to 58131, so 58130, checked below, is CH02.
    for (int i = 0; i < 3; ++i)
        channels.AppendMenu(MF_STRING, 58129 + i, "CH0" + std::to_string(i + 1));
    const MenuEntry table[] = {
        {0, 33401, "Y-T graph"}, {0, 0, nullptr}, {0, 33624, "Object channel change"}, {0, 33404, "X-Y graph"},
    };
    Menu menu = Menu::FromTable(table, std::size(table));
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    // Takes out the third item, and the popup then goes into the same place: Y-T graph, separator,
    // Change channels, X-Y graph.
    ASSERT_TRUE(menu.DeleteMenu(2, MF_BYPOSITION));
    ASSERT_TRUE(menu.InsertPopup(2, MF_BYPOSITION, "Change channels", channels));
    EXPECT_EQ(menu.GetMenuItemID(2), kMenuNotFound);
    EXPECT_EQ(menu.GetSubMenu(2)->GetMenuItemCount(), 3);
    // The return value is the state before the call, hence unchecked although the item is checked
    // now. EnableMenuItem below answers in the same way.
    EXPECT_EQ(menu.CheckMenuItem(58130, MF_CHECKED), MF_UNCHECKED); // found inside the popup
    EXPECT_TRUE(menu.IsChecked(58130));
    // By command, the new item goes in front of the one with the given id. X-Y graph was at
    // position 3, so Digital takes 3 and X-Y graph moves to 4.
    EXPECT_TRUE(menu.InsertMenu(33404, MF_BYCOMMAND, 33403, "Digital"));
    EXPECT_EQ(menu.GetMenuItemID(3), 33403u);
    EXPECT_EQ(menu.EnableMenuItem(33403, MF_GRAYED), MF_ENABLED);
    EXPECT_FALSE(menu.IsEnabled(33403));
    // The menu has five items by now, so position 9 is out of range. An unknown position or id is
    // reported through the return value.
    EXPECT_FALSE(menu.DeleteMenu(9, MF_BYPOSITION));
    EXPECT_FALSE(menu.InsertMenu(12345, MF_BYCOMMAND, 1, "x"));
    EXPECT_EQ(menu.CheckMenuItem(12345, MF_CHECKED), kMenuNotFound);
}

TEST(MenuModel, ACopyChangedLeavesTheMenuItCameFromAsItWas)
{
    // The main menu a window's menu is made from: an item the window puts
    // into its File menu, or a mark it sets, stays in the window's menu.
    const MenuEntry table[] = {
        {0, 0, "File"}, {1, 112, "New project"}, {1, 57665, "Exit"}, {0, 0, "Help"}, {1, 57664, "Version info"},
    };
    const Menu main = Menu::FromTable(table, std::size(table));
    // The copy must take the popups along as well. If both menus shared them, Close would turn up
    // in main too.
    Menu window = main;
    ASSERT_TRUE(window.GetSubMenu(0)->InsertMenu(1, MF_BYPOSITION, 57602, "Close"));
    window.CheckMenuItem(57664, MF_CHECKED);
    EXPECT_EQ(window.GetSubMenu(0)->GetMenuItemCount(), 3);
    EXPECT_EQ(main.GetSubMenu(0)->GetMenuItemCount(), 2) << "the main menu has no Close";
    EXPECT_FALSE(main.IsChecked(57664));

    Menu assigned;
    // Assignment is tried apart from copy construction, since a class can get one right and still
    // share popups through the other.
    assigned = main;
    assigned.GetSubMenu(1)->DeleteMenu(0, MF_BYPOSITION);
    EXPECT_EQ(main.GetSubMenu(1)->GetMenuItemCount(), 1);
}

TEST_F(Fixture, FramesReceivePostedNoticesAndTimers)
{
    struct NoticeFrame : ChildFrame {
        std::vector<uintptr_t> notices;
        int ticks = 0;
        void OnMessage(uint32_t msg, uintptr_t w, intptr_t) override
        {
            if (msg == WM_USER + 100)
                notices.push_back(w);
        }
        void OnTimer(uintptr_t id) override
        {
            // Stops the timer from inside its own handler at the second tick, so a count above 2
            // would mean that it went on firing.
            if (id == 1 && ++ticks == 2)
                KillTimer(1);
        }
    };
    auto owned = std::make_unique<NoticeFrame>();
    NoticeFrame* frame = owned.get();
    main.AddChild(std::move(owned));
    // Posts from a second thread, as a device would. The join keeps the frame alive for the whole
    // call; the notice is then awaited in the loop below.
    std::thread device([frame] { EXPECT_TRUE(frame->Post(WM_USER + 100, 7, 0)); });
    device.join();
    ASSERT_TRUE(frame->SetTimer(1, 5));
    QElapsedTimer t;
    t.start();
    while ((frame->notices.empty() || frame->ticks < 2) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(frame->notices, (std::vector<uintptr_t>{7}));
    EXPECT_EQ(frame->ticks, 2);
    main.DestroyChild(frame);
    // The timer and the notice posted below are still pending when the test ends, so the main
    // frame has to be able to go down with both outstanding.
    main.SetTimer(1, 100);
    EXPECT_TRUE(main.HasTimer(1));
    EXPECT_TRUE(main.Post(WM_USER, 0, 0));
}

// Windows of the program fill its client area together: when a maximized
// one closes, the one that becomes active fills it; after a window that was
// not maximized the next keeps its own size.
TEST_F(Fixture, TheWindowActiveAfterAMaximizedOneClosesIsMaximized)
{
    main.Widget()->resize(800, 600);
    main.Widget()->show();
    ChildFrame* first = main.AddChild(std::make_unique<ChildFrame>());
    first->Maximize();
    ChildFrame* second = main.AddChild(std::make_unique<ChildFrame>());
    second->Maximize();
    QCoreApplication::processEvents();
    ASSERT_EQ(main.GetActiveChild(), second);
    main.DestroyChild(second);

    QCoreApplication::processEvents();
    ASSERT_EQ(main.GetActiveChild(), first);
    EXPECT_TRUE(first->Widget()->isMaximized());

    first->Widget()->showNormal();
    ChildFrame* third = main.AddChild(std::make_unique<ChildFrame>());
    // Set explicitly, so the outcome does not depend on the state in which a new child window
    // opens.
    third->Widget()->showNormal();
    QCoreApplication::processEvents();
    main.DestroyChild(third);
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->Widget()->isMaximized());
    main.DestroyChild(first);
}

// The Window menu lists the open windows after its own items, the active one
// checked; choosing one activates it; Ctrl+F6 and Ctrl+Tab go round them.
TEST_F(Fixture, TheWindowMenuListsTheWindowsAndTheKeyboardSwitchesBetweenThem)
{
    constexpr uint32_t ID_CLOSE_ALL = 33521;
    const MenuEntry table[] = {{0, 0, "&File"}, {1, ID_FILE_SAVE, "Save"}, {0, 0, "&Window"},
                               {1, ID_CLOSE_ALL, "Close all"}};
    // Names the command whose popup is to carry the window list. Close all is in the second popup,
    // so File stays as it was.
    main.SetWindowListAnchor(ID_CLOSE_ALL);
    main.SetMenu(Menu::FromTable(table, std::size(table)));
    // An empty handler is enough for the command to count as handled.
    main.OnCommand(ID_CLOSE_ALL, [] {});
    main.Widget()->resize(900, 700);
    main.Widget()->show();
    ChildFrame* a = main.AddChild(std::make_unique<ChildFrame>());
    // The ampersand in the title must come out doubled in the menu, since a single one marks the
    // access key. The list adds its own in front of the number, giving "&1 run&&1.smf".
    a->SetTitle("run&1.smf");
    ChildFrame* b = main.AddChild(std::make_unique<ChildFrame>());
    b->SetTitle("Measure1");
    ChildFrame* c = main.AddChild(std::make_unique<ChildFrame>());
    c->SetTitle("sine.smf");
    QCoreApplication::processEvents();

    // Reads the menu model of the second popup, not the Qt actions, writing "-" for a separator
    // and adding " *" to a checked item.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const Menu::Item& item : main.GetMenu().GetSubMenu(1)->Items())
            out.push_back(item.separator ? "-" : item.text + (item.checked ? " *" : ""));
        return out;
    };
    QMenuBar* bar = static_cast<QMainWindow*>(main.Widget())->menuBar();
    QMenu* popup = bar->actions().at(1)->menu();
    emit popup->aboutToShow();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Close all", "-", "&1 run&&1.smf", "&2 Measure1", "&3 sine.smf *"}));
    EXPECT_EQ(main.GetMenu().GetSubMenu(0)->GetMenuItemCount(), 1) << "only the Window menu lists them";
    ASSERT_EQ(popup->actions().size(), 5);
    // Close all and the separator come first, so position 2 is the first window.
    popup->actions().at(2)->trigger();
    EXPECT_EQ(main.GetActiveChild(), a);

    // Shown again, the list is the windows of now, not added twice.
    main.DestroyChild(b);
    emit popup->aboutToShow();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Close all", "-", "&1 run&&1.smf *", "&2 sine.smf"}));

    // Keys go to the window that has the focus, inside a child window.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        // The window that must be active after the key, counted from the state the previous row
        // left. Only a and c remain, with a active at the start, so each step lands on the other
        // one.
        ChildFrame* expected;
    } keys[] = {
        {Qt::Key_F6, Qt::ControlModifier, c},
        {Qt::Key_F6, Qt::ControlModifier, a},
        {Qt::Key_Tab, Qt::ControlModifier, c},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, a},
        {Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, c},
    };
    main.Widget()->activateWindow();
    for (const auto& k : keys) {
        QWidget* focus = main.GetActiveChild()->Widget();
        // The key is sent to the active child, not the main window, so this also shows that the
        // shortcut works while a child has the focus.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key(k.key), k.mods);
        QCoreApplication::processEvents();
        EXPECT_EQ(main.GetActiveChild(), k.expected) << "key " << k.key;
    }
    main.DestroyChild(a);
    main.DestroyChild(c);
    emit popup->aboutToShow();
    // With no window left, the separator must go as well as the entries.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Close all"}));
}

// A window restored from maximised (or opened normal) has a size to work in,
// not the few hundred pixels of an empty view's hint.
TEST_F(Fixture, ARestoredWindowHasAUsefulSize)
{
    main.Widget()->resize(1200, 900);
    main.Widget()->show();
    QCoreApplication::processEvents();
    ChildFrame* first = main.AddChild(std::make_unique<ChildFrame>());
    // Maximized straight after being added, so the size that showNormal goes back to is the
    // frame's own default and not one set by this test.
    first->Maximize();
    QCoreApplication::processEvents();
    first->Widget()->showNormal();
    QCoreApplication::processEvents();
    const QSize client = main.ClientArea()->size();
    EXPECT_GE(first->Widget()->width(), client.width() / 2);
    EXPECT_GE(first->Widget()->height(), client.height() / 2);
    ChildFrame* second = main.AddChild(std::make_unique<ChildFrame>());
    QCoreApplication::processEvents();
    EXPECT_GE(second->Widget()->width(), client.width() / 2);
    EXPECT_NE(second->Widget()->pos(), first->Widget()->pos()) << "a new window does not hide the one before";
    main.DestroyChild(second);
    main.DestroyChild(first);
}

TEST_F(Fixture, ClientBackgroundIsPaintedByTheProgram)
{
    main.Widget()->resize(300, 200);
    main.SetClientBackground([](DrawContext& dc, const Rect& rc) {
        Brush b = Brush::SolidOf(0xD79E4B);
        // PatBlt fills with the selected brush, so the brush has to be selected first.
        dc.SelectBrush(b);
        dc.PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
    });
    // grab paints the widget into a picture, so the main window need not be shown.
    const QImage img = main.ClientArea()->grab().toImage();
    ASSERT_FALSE(img.isNull());
    // A COLORREF keeps red in the lowest byte: 0x4B is red 75, 0x9E green 158 and 0xD7 blue 215.
    EXPECT_EQ(img.pixelColor(2, 2), QColor(75, 158, 215)); // COLORREF 0xD79E4B is red 75
}

TEST_F(Fixture, MessageLineOnAToolbarStatusPanesAndPlacement)
{
    // The program's message line: a window of its own on a toolbar.
    struct MessageLine : Window {
        std::string text = "File Type Error";
        COLORREF back = 0x00FFFF;
        void OnPaint(DrawContext& dc) override
        {
            Rect rc = GetClientRect();
            // Leaves a border of one pixel unpainted by the fill. That is why pixel (0, 0) is
            // white below while (3, 3) has the back colour.
            rc.Deflate(1);
            dc.FillSolidRect(rc, back);
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(text, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    } line;
    ToolBar& bar = main.AddToolBar(std::make_unique<ToolBar>(427));
    bar.AddWindow(line, 240);
    line.Widget()->resize(240, 20);
    const QImage img = line.Client()->grab().toImage();
    EXPECT_EQ(img.pixelColor(3, 3), QColor(255, 255, 0)); // yellow: COLORREF 0x00FFFF
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 255, 255));
    // Pane 0 is the message pane that SetMessageText writes to, so added panes are numbered from
    // 1.
    EXPECT_EQ(main.AddStatusPane("KANA"), 1);
    EXPECT_EQ(main.AddStatusPane("CAP"), 2);
    main.SetPaneText(2, "");
    main.SetMessageText("Ready");
    EXPECT_EQ(main.GetPaneText(0), "Ready");
    EXPECT_EQ(main.GetPaneText(1), "KANA");
    EXPECT_EQ(main.GetPaneText(2), "");
    MdiFrame::Placement p;
    // The rectangle is given as left, top, right and bottom, so its width is 610 - 10 = 600.
    p.normal = Rect{10, 20, 610, 420};
    p.maximized = false;
    main.SetPlacement(p);
    EXPECT_FALSE(main.GetPlacement().maximized);
    EXPECT_EQ(main.GetPlacement().normal.Width(), 600);
}

// A failed save names the file; when the user protected it, the message says
// so rather than only that it failed.
TEST_F(Fixture, AFailedSaveSaysWhenTheFileIsWriteProtected)
{
    struct WritingDoc : Document {
        bool OnSaveDocument(const std::string& path) override { return WriteFileAtomic(path, "saved"); }
    } doc;
    ScriptedUi ui([](const std::string& m) { ADD_FAILURE() << m; });
    ui.Install();
    const std::string path = File("Measure.smp");
    // Takes away write permission for everyone. On POSIX systems that alone does not stop a rename
    // over the file, which depends on the rights of the directory.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    doc.SetPathName(path);
    ui.ExpectMessage("The file " + path + " is write-protected and was not replaced.", IDOK);
    EXPECT_FALSE(doc.DoFileSave());
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, "x");

    // The directory does not exist, so this save fails for another reason and must get the general
    // message instead of the one about protection.
    doc.SetPathName((dir / "missing" / "Measure.smp").string());
    ui.ExpectMessage("The file " + (dir / "missing" / "Measure.smp").string() + " could not be saved.", IDOK);
    EXPECT_FALSE(doc.DoFileSave());
    // Both messages must have been asked for; one that was not shown would still be waiting in the
    // script.
    EXPECT_EQ(ui.Remaining(), 0u);
}
