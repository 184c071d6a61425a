/*
 * Exercises the shell's main window from the outside: where it opens, its message line, lock-key
 * panes, toolbars with their menus and pictures, and the preview command. Tests on a bare
 * CMainFrame write placement edges to the profile file or a message to SysData(), let the frame
 * act, then read back geometry, text or grabbed pixels. Tests that need documents and commands run
 * a started application, with services and ui supplying prepared answers and recording what was
 * shown. Stored edges must be written before RestorePlacement and popup answers queued before the
 * button press. Effects that arrive through the event loop are awaited with a deadline instead of
 * a fixed sleep.
 */
#include "ShellAppFixture.h"

#include "app/shell/MariginPreviewView.h"
#include "app/shell/MessageLine.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ToolbarPictures.h"
#include "platform/ui/KeyLocks.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ToolBar.h"
#include "testing/fakes/FakeDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QKeyEvent>
#include <QWindow>
#include <QWidget>

#include <functional>
#include <set>
#include <thread>

namespace {

// Runs the event loop until done() holds or a generous deadline passes.
bool WaitUntil(const std::function<bool()>& done, int deadlineMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events, and one that becomes true during the last round of events still counts.
    while (!done()) {
        if (clock.elapsed() > deadlineMs)
            return false;
        // The 20 ms limit bounds one round of event handling, so a steady stream of events cannot
        // keep the loop from looking at the condition and the deadline again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests below
        // can use the frame without checking that it was created.
        ASSERT_TRUE(frame.Create());
    }
    // Declared before the frame, so the folder is set up first and destroyed last; the frame has
    // the profile file's folder around it for its whole life.
    ShellTestFolder folder;
    CMainFrame frame;
};

TEST_F(MainFrameTest, MessageFromAnotherThreadShowsWithinATimerPeriodInItsColour)
{
    frame.RestorePlacement();
    ASSERT_TRUE(frame.IsTimerRunning());
    MessageLine* line = frame.GetMessageLine();
    ASSERT_NE(line, nullptr);
    // The start message: empty on light grey.
    ASSERT_TRUE(WaitUntil([&] { return !SysData().IsMessagePending(); }));
    EXPECT_EQ(line->GetText(), "");
    EXPECT_EQ(line->GetBack(), kMessageNoticeBack);

    // The worker only stores the text and colour in SysData() and never touches a widget, since Qt
    // allows widgets on the main thread only. The join guarantees the message is stored before the
    // wait starts, so what is awaited is purely the frame picking it up.
    std::thread worker([] { SysData().SetLastErrorText("Device Open Error", kMessageErrorBack); });
    worker.join();
    ASSERT_TRUE(WaitUntil([&] { return line->GetText() == "Device Open Error"; }));
    EXPECT_EQ(line->GetBack(), kMessageErrorBack);
    EXPECT_FALSE(SysData().IsMessagePending());

    const QImage picture = line->Client()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Column 3 at half height is taken as plain background: past the one-pixel frame and still
    // left of any text. A smaller text margin could put a letter here and change the colour read.
    const QColor edge = picture.pixelColor(3, picture.height() / 2);
    // The colour constant keeps red in its lowest byte, so 0x0000FFFF splits into red 0xFF, green
    // 0xFF and blue 0. Reading it as red-first would give cyan instead.
    EXPECT_EQ(edge, QColor(255, 255, 0)); // 0x0000FFFF is yellow
    const QColor border = picture.pixelColor(0, 0);
    EXPECT_NE(border, QColor(255, 255, 0)); // one pixel of frame all round

    SysData().SetLastErrorText("", kMessageNoticeBack);
    ASSERT_TRUE(WaitUntil([&] { return line->GetText().empty(); }));
    // The row is worked out from the earlier grab, which relies on the line keeping its height
    // when its text changes.
    EXPECT_EQ(line->Client()->grab().toImage().pixelColor(3, picture.height() / 2), QColor(0xEF, 0xEF, 0xEF));
}

TEST_F(MainFrameTest, ALongMessageWidensTheLineInsteadOfLosingItsEnds)
{
    frame.RestorePlacement();
    MessageLine* line = frame.GetMessageLine();
    ASSERT_NE(line, nullptr);
    // The resting width is measured, not written as a number, and serves three times: to see the
    // line grow, to judge how much text was drawn, and to see it shrink back.
    const int narrow = line->Client()->width();
    SysData().SetLastErrorText("The thumbnail is being made. 1234567/7654321", kMessageNoticeBack);
    SysData().RefreshMainFrameMessage();
    ASSERT_TRUE(WaitUntil([&] { return line->Client()->width() > narrow; }));
    // One more round of events lets layout and painting that follow the resize finish before the
    // picture is taken.
    QCoreApplication::processEvents();
    const QImage picture = line->Client()->grab().toImage();
    // The text (dark) keeps clear of both ends: nothing of it is cut off.
    const auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
    // Checks the four outermost columns at both ends. The rows leave out the first and last, where
    // the frame runs, but columns 0 and width - 1 are frame too, so its colour must stay lighter
    // than grey 128.
    for (int x : {0, 1, 2, 3, picture.width() - 4, picture.width() - 3, picture.width() - 2, picture.width() - 1})
        for (int y = 1; y < picture.height() - 1; ++y)
            ASSERT_FALSE(dark(x, y)) << x << "," << y;
    // Counts columns holding at least one dark pixel; the break stops a column from counting
    // twice. Without this a blank line would pass the check of the ends above.
    int textColumns = 0;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (dark(x, y)) {
                ++textColumns;
                break;
            }
    EXPECT_GT(textColumns, narrow / 2) << "the text is drawn";

    // A short message after it gives the room back to the toolbar.
    SysData().SetLastErrorText("Ready", kMessageNoticeBack);
    SysData().RefreshMainFrameMessage();
    EXPECT_TRUE(WaitUntil([&] { return line->Client()->width() == narrow; })) << line->Client()->width();
}

// A message longer than the window (a refused connection's whole reason)
// neither widens the window past its size nor pushes the toolbars off it:
// it ends in an ellipsis, and its tip holds it whole.
TEST_F(MainFrameTest, AMessageLongerThanTheWindowKeepsTheWindowsWidth)
{
    frame.RestorePlacement();
    MessageLine* line = frame.GetMessageLine();
    ASSERT_NE(line, nullptr);
    QWidget* window = frame.Widget();
    QCoreApplication::processEvents();
    // Taken after a round of events, so that the size change from opening the window is not
    // mistaken for one caused by the message.
    const int windowWidth = window->width();
    std::string text = "Device 2 could not be opened:";
    // Whole phrases are appended until the text reaches 2000 characters: 29 to begin with plus 33
    // times 61 gives 2042.
    while (int(text.size()) < 2000)
        text += " the instrument does not answer as a TW2200 Series instrument";
    SysData().SetLastErrorText(text, kMessageErrorBack);
    SysData().RefreshMainFrameMessage();
    // 245 is the line's resting width, as the end of this test confirms. Waiting for more than
    // that plus both text margins makes sure the line has really grown before its upper limit is
    // checked.
    ASSERT_TRUE(WaitUntil([&] { return line->Client()->width() > MessageLine::kTextMargin * 2 + 245; }));
    // Several rounds of events and repaints give a layout that keeps growing in small steps the
    // chance to show it; a single look could come too early.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        line->Client()->repaint();
    }
    EXPECT_EQ(window->width(), windowWidth);
    EXPECT_LE(line->Client()->width(), windowWidth - MessageLine::kRoomForTheToolbars);
    // The tip must equal the full 2042 characters, since the drawn text is shortened. It is
    // emptied again below, once a message fits.
    EXPECT_EQ(line->Widget()->toolTip().toStdString(), text);

    SysData().SetLastErrorText("Ready", kMessageNoticeBack);
    SysData().RefreshMainFrameMessage();
    EXPECT_TRUE(WaitUntil([&] { return line->Client()->width() == 245; })) << line->Client()->width();
    EXPECT_TRUE(line->Widget()->toolTip().isEmpty());
}

TEST_F(MainFrameTest, MessagePaintedAtOnceOnRequest)
{
    frame.RestorePlacement();
    SysData().SetLastErrorText("Device 1:Device setup", kMessageSetupBack);
    SysData().RefreshMainFrameMessage();
    // There is no wait between the refresh and this check: RefreshMainFrameMessage must bring the
    // line up to date before it returns, unlike the route that waits for the timer. It also uses
    // up the pending message, so the flag is already down.
    EXPECT_EQ(frame.GetMessageLine()->GetText(), "Device 1:Device setup");
    EXPECT_EQ(frame.GetMessageLine()->GetBack(), kMessageSetupBack);
    EXPECT_FALSE(SysData().IsMessagePending());
}

TEST_F(MainFrameTest, FirstStartOpensMaximised)
{
    // No WINDOW entries are written beforehand, which makes this the case of a user without a
    // stored placement.
    frame.RestorePlacement();
    EXPECT_TRUE(frame.Widget()->isVisible());
    EXPECT_TRUE(frame.Widget()->isMaximized());
}

TEST_F(MainFrameTest, StoredEdgesOpenANormalWindow)
{
    const struct {
        const char* key;
        int value;
    } keys[] = {{"LEFT", 50}, {"TOP", 60}, {"RIGHT", 850}, {"BOTTOM", 660}, {"ZOOMED", 0}};
    for (const auto& k : keys)
        platform::ProfileWriteInt("WINDOW", k.key, k.value, folder.Ini());
    frame.RestorePlacement();
    EXPECT_FALSE(frame.Widget()->isMaximized());
    // RIGHT and BOTTOM are edges, not sizes, and lie just past the window: 850 - 50 gives a width
    // of 800 and 660 - 60 a height of 600.
    EXPECT_EQ(frame.Widget()->geometry(), QRect(50, 60, 800, 600));
}

TEST_F(MainFrameTest, PlacementRoundTripKeepsMaximisedAndTheNormalEdges)
{
    platform::ProfileWriteInt("WINDOW", "LEFT", 20, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "TOP", 30, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "RIGHT", 720, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "BOTTOM", 530, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "ZOOMED", 1, folder.Ini());
    frame.RestorePlacement();
    EXPECT_TRUE(frame.Widget()->isMaximized());
    // Saved while maximised, the edges must still be those of the normal window, 20, 30, 720 and
    // 530. Writing the maximised size instead would lose the size to return to.
    frame.SavePlacement();
    // The default of -1 matches none of the expected values, so a key that was never written
    // cannot pass for a stored 0.
    auto get = [&](const char* key) { return platform::ProfileGetInt("WINDOW", key, -1, folder.Ini()); };
    EXPECT_EQ(get("ZOOMED"), 1);
    EXPECT_EQ(get("LEFT"), 20);
    EXPECT_EQ(get("TOP"), 30);
    EXPECT_EQ(get("RIGHT"), 720);
    EXPECT_EQ(get("BOTTOM"), 530);

    // A second frame reads what the first one saved, which shows that the entries are enough to
    // rebuild both the maximised state and the normal window beneath it.
    CMainFrame second;
    ASSERT_TRUE(second.Create());
    second.RestorePlacement();
    EXPECT_TRUE(second.Widget()->isMaximized());
    second.Widget()->showNormal();
    // A window system may carry out a change of state later, so the geometry is read only once the
    // window reports that it is no longer maximised.
    ASSERT_TRUE(WaitUntil([&] { return !second.Widget()->isMaximized(); }));
    EXPECT_EQ(second.Widget()->geometry(), QRect(20, 30, 700, 500));
    second.SavePlacement();
    EXPECT_EQ(get("ZOOMED"), 0);
    EXPECT_EQ(get("RIGHT"), 720);
}

TEST_F(MainFrameTest, DamagedEdgesGiveAUsableWindow)
{
    // These edges describe a width of 100 - 900 = -800 and a height of 4000000. The checks below
    // ask only for a usable size and a plausible position, leaving the exact fallback open.
    platform::ProfileWriteInt("WINDOW", "LEFT", 900, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "RIGHT", 100, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "TOP", -2000000, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "BOTTOM", 2000000, folder.Ini());
    platform::ProfileWriteInt("WINDOW", "ZOOMED", 0, folder.Ini());
    frame.RestorePlacement();
    const QRect placed = frame.Widget()->geometry();
    EXPECT_GE(placed.width(), 100);
    EXPECT_GE(placed.height(), 100);
    EXPECT_GT(placed.top(), -32768);
    EXPECT_NE(placed.left(), 900);
}

// Placements stored on another screen set-up: what a user can still reach
// stays, what lies off every screen (or shows too little to grab) comes back
// wholly onto the screen, keeping its size where that fits.
TEST_F(MainFrameTest, PlacementOffTheScreenIsMovedOntoIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The screen must hold the "valid" case whole: 40 + 300 = 340 across and 30 + 200 = 230 down
    // both fit within these minimums.
    ASSERT_GE(screen.width(), 400);
    ASSERT_GE(screen.height(), 300);
    const int w = 300, h = 200;
    // QRect::right() is the last column inside the rectangle, so a window starting at right() - 19
    // shows exactly 20 columns and one at right() - 150 shows 151. With its top 150 above the
    // screen, a window 200 high still shows 50 rows, but not the top band by which it is moved.
    const struct {
        const char* what;
        QRect stored;
        bool kept;
    } cases[] = {
        {"valid", {screen.left() + 40, screen.top() + 30, w, h}, true},
        {"partly off, top band reachable", {screen.right() - 150, screen.top() + 10, w, h}, true},
        {"partly off, 20 pixels showing", {screen.right() - 19, screen.top() + 10, w, h}, false},
        {"partly off, top edge above the screen", {screen.left() + 40, screen.top() - 150, w, h}, false},
        {"far off to the right and below", {screen.left() + 20000, screen.top() + 15000, w, h}, false},
        {"far off to the left and above", {screen.left() - 20000, screen.top() - 15000, w, h}, false},
        {"far off and larger than the screen",
         {screen.left() + 9000, screen.top() + 9000, screen.width() + 400, screen.height() + 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ProfileWriteInt("WINDOW", "LEFT", c.stored.left(), folder.Ini());
        platform::ProfileWriteInt("WINDOW", "TOP", c.stored.top(), folder.Ini());
        // Left plus width is used because QRect::right() is one less than the stored edge: for
        // left 50 and width 800 it gives 849, where the profile holds 850.
        platform::ProfileWriteInt("WINDOW", "RIGHT", c.stored.left() + c.stored.width(), folder.Ini());
        platform::ProfileWriteInt("WINDOW", "BOTTOM", c.stored.top() + c.stored.height(), folder.Ini());
        platform::ProfileWriteInt("WINDOW", "ZOOMED", 0, folder.Ini());
        // A new frame for each case, so that nothing of the previous window's position carries
        // over into the next restore.
        CMainFrame window;
        ASSERT_TRUE(window.Create());
        window.RestorePlacement();
        const QRect placed = window.Widget()->geometry();
        if (c.kept) {
            EXPECT_EQ(placed, c.stored);
            continue;
        }
        // The platform may shift a window by its frame once it is placed.
        constexpr int kFrame = 8;
        // The top left corner must lie on the screen exactly; only the right and bottom edges may
        // run over, by up to kFrame pixels.
        EXPECT_TRUE(screen.contains(placed.topLeft()) &&
                    screen.marginsAdded(QMargins(0, 0, kFrame, kFrame)).contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        // boundedTo takes the smaller value for width and height separately. A 300 by 200 window
        // keeps its size, while the one 400 wider and 300 higher than the screen shrinks to the
        // screen's own size.
        EXPECT_EQ(placed.size(), c.stored.size().boundedTo(screen.size()));
        // Saved again, the placement is the one on the screen.
        window.SavePlacement();
        EXPECT_EQ(platform::ProfileGetInt("WINDOW", "LEFT", 0, folder.Ini()), placed.left());
    }
}

// --- toolbars and their menus, with the application around the frame ------

class MainFrameAppTest : public ShellAppTest {
protected:
    platform::Document* OpenAnalysis()
    {
        const std::string path = workDir + "/run.smf";
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // written and closed before it is opened as a document.
        std::ofstream(path) << "x";
        return app->Docs().OpenDocumentFile(path);
    }
    // Looks the document up anew on each call, so it also finds the project that took the place of
    // an earlier one.
    platform::Document* Project() { return app->Docs().FindTemplateById(IDR_MEASURE)->GetDocument(0); }
    void Activate(platform::Document* doc) { Frame().ActivateChild(doc->FirstView()->GetParentFrame()); }
    // Applies the toolbar choice for the active window directly, so visibility can be checked on
    // the next line without running the event loop.
    void Tick() { Frame().ShowToolbarsFor(Frame().ActiveTemplateId()); }
    std::vector<std::string> Texts(const platform::Menu& menu)
    {
        std::vector<std::string> texts;
        for (const auto& item : menu.Items())
            texts.push_back(item.text);
        return texts;
    }
};

TEST_F(MainFrameAppTest, ToolbarFollowsTheActiveWindow)
{
    Start();
    platform::ToolBar* project = Frame().ProjectToolBar();
    platform::ToolBar* analysis = Frame().AnalysisToolBar();
    Tick();
    EXPECT_EQ(Frame().ActiveTemplateId(), IDR_MEASURE);
    EXPECT_TRUE(project->IsVisible());
    EXPECT_FALSE(analysis->IsVisible());

    platform::Document* data = OpenAnalysis();
    ASSERT_NE(data, nullptr);
    Tick();
    EXPECT_EQ(Frame().IsAnalyseActive(), 1);
    EXPECT_FALSE(project->IsVisible());
    EXPECT_TRUE(analysis->IsVisible());

    // Switching the analysis toolbar off leaves the project toolbar's choice alone.
    EXPECT_EQ(Frame().QueryCommand(ID_VIEW_TOOLBAR).check, std::optional<int>(1));
    // One command serves both toolbars and acts on the one belonging to the active window, at once
    // and without a Tick. The choice is kept per toolbar, which is why the project toolbar comes
    // back below while the analysis one stays unwanted.
    Frame().SendCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(analysis->IsVisible());
    EXPECT_EQ(Frame().QueryCommand(ID_VIEW_TOOLBAR).check, std::optional<int>(0));
    Activate(Project());
    Tick();
    EXPECT_TRUE(project->IsVisible());
    EXPECT_TRUE(Frame().IsProjectToolBarWanted());
    EXPECT_FALSE(Frame().IsAnalysisToolBarWanted());

    // With no child window left, the active id falls back to the main frame's own and both
    // toolbars hide, even though the project toolbar is still wanted.
    app->Docs().CloseAllDocuments();
    Tick();
    EXPECT_EQ(Frame().ActiveTemplateId(), IDR_MAINFRAME);
    EXPECT_FALSE(project->IsVisible());
    EXPECT_FALSE(analysis->IsVisible());
}

// Every kind of analysis window has the analysis toolbar, a window opened
// from a CSV file as much as one opened from a recording.
TEST_F(MainFrameAppTest, EveryAnalysisWindowKindShowsTheAnalysisToolbar)
{
    Start();
    for (uint32_t id : {IDR_ANALYSE, IDR_ANALYSE_DRT, IDR_ANALYSE_FSD, IDR_ANALYSE_FPP, IDR_ANALYSE_DAT,
                        IDR_ANALYSE_CSV}) {
        SCOPED_TRACE(id);
        // Going back to the project window's toolbar first means each id has to bring up the
        // analysis toolbar itself, instead of inheriting it from the id before.
        Frame().ShowToolbarsFor(IDR_MEASURE);
        Frame().ShowToolbarsFor(id);
        EXPECT_TRUE(Frame().AnalysisToolBar()->IsVisible());
        EXPECT_FALSE(Frame().ProjectToolBar()->IsVisible());
    }
}

// While the preview shows it stands in for the window's view: the decimal
// places command reaches it, runs the window's dialog and draws the page
// again with the places chosen. Closed, it takes nothing more.
TEST_F(MainFrameAppTest, TheDecimalPlacesCommandReachesThePreviewWhichDrawsThePageAgain)
{
    Start();
    ViewCounts& counts = services.viewCounts;
    // Allows ten seconds, and asks done() once more at the end, so a condition met in the last
    // round still counts.
    auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    Frame().SendCommand(ID_FILE_PRINT_PREVIEW);
    CMariginPreviewView* preview = Frame().GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(waitFor([&] { return counts.pagesPrinted > 0; })) << "the preview draws the page";
    // Pages may have been drawn more than once by now, so the redraw is recognised as growth over
    // this count and not as a fixed number.
    const int drawn = counts.pagesPrinted;

    Frame().SendCommand(CMariginPreviewView::ID_DECIMAL_POINT);
    // The dialog has run by the time SendCommand returns, whereas the redraw that follows it needs
    // the event loop.
    EXPECT_EQ(counts.decimalDialogs, 1);
    EXPECT_TRUE(waitFor([&] { return counts.pagesPrinted > drawn; })) << "the page is drawn again";

    // Closing is completed through the event loop, so the test waits until the frame no longer
    // reports a preview before asking about the command.
    preview->RunCommand(CMariginPreviewView::ID_PREVIEW_CLOSE);
    ASSERT_TRUE(waitFor([&] { return Frame().GetPrintPreview() == nullptr; }));
    EXPECT_FALSE(Frame().QueryCommand(CMariginPreviewView::ID_DECIMAL_POINT).enabled)
        << "nothing in the window handles it once the preview is gone";
}

TEST_F(MainFrameAppTest, WaveButtonPictureFollowsTheView)
{
    Start();
    Frame().SetWaveButtonImage(true);
    platform::ToolBar* analysis = Frame().AnalysisToolBar();
    // Buttons are found by command and not by position, so moving a button does not disturb the
    // test. Picture 4 belongs to true and 17 to false.
    EXPECT_EQ(analysis->GetButton(analysis->CommandToIndex(ID_TB_WAVE_DATA))->image, 4);
    Frame().SetWaveButtonImage(false);
    EXPECT_EQ(analysis->GetButton(analysis->CommandToIndex(ID_TB_WAVE_DATA))->image, 17);
}

TEST_F(MainFrameAppTest, NewWindowMenuOffersFiveSheetKindsOnBothToolbars)
{
    Start();
    OpenAnalysis();
    Frame().OnIdle();
    ui.ExpectPopup(0).ExpectPopup(0);
    Frame().ProjectToolBar()->PressDropDown(ID_TB_NEW_WINDOW_PROJECT);
    Frame().AnalysisToolBar()->PressDropDown(ID_TB_NEW_WINDOW_ANALYSE);
    ASSERT_EQ(ui.menus.size(), 2u);
    for (const platform::Menu& menu : ui.menus) {
        EXPECT_EQ(menu.CommandIds(), (std::vector<uint32_t>{ID_NEW_YT, ID_NEW_DIGITAL, ID_NEW_XY, ID_NEW_BAR, ID_NEW_FFT}));
        EXPECT_EQ(Texts(menu).back(), "FFT graph");
    }
}

TEST_F(MainFrameAppTest, ProjectMenuRunsTheChosenCommand)
{
    Start();
    EXPECT_EQ(Project()->GetTitle(), "Measure1");
    Frame().OnIdle();
    // The answer is queued first because the press opens the menu and carries out the chosen
    // command before it returns; the new title is checked with no wait between.
    ui.ExpectPopup(ID_NEW_PROJECT);
    Frame().ProjectToolBar()->PressDropDown(ID_TB_NEW_PROJECT);
    ASSERT_EQ(ui.menus.size(), 1u);
    EXPECT_EQ(ui.menus[0].CommandIds(), (std::vector<uint32_t>{ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_FILE_SAVE, ID_OPEN_DATA}));
    EXPECT_EQ(Project()->GetTitle(), "Measure2"); // a new project replaced the first
    const platform::Rect button = Frame().ProjectToolBar()->GetButtonScreenRect(ID_TB_NEW_PROJECT);
    EXPECT_EQ(ui.points[0].x, button.left);
    // The menu opens at the button's left edge, one pixel below its bottom, so it does not cover
    // the button.
    EXPECT_EQ(ui.points[0].y, button.bottom + 1);
}

// A device that always reports itself open and connected. Its code can be changed during a test:
// with 401 the project toolbar's channel menu has 300 entries, with 402 it has 32.
class ConnectedDevice : public FakeDevice {
public:
    int32_t GetDeviceCode() override { return code; }
    int IsOpen() override { return 1; }
    int IsConnect() override { return 1; }
    int32_t code = 401;
};

TEST_F(MainFrameAppTest, ChannelMenusByDeviceCodeAndToolbar)
{
    // Channel numbers count from 0 while the menu texts count from 1, so current channel 4 is the
    // fifth entry, CH005, and that one carries the check mark.
    services.currentChannel = 4;
    Start();
    ConnectedDevice device;
    // The application is given a pointer to a local object, so the test takes it away again with
    // nullptr at its end, before the device goes out of scope.
    app->SetCurrentDevice(&device);
    Frame().OnIdle();

    ui.ExpectPopup(0);
    Frame().OnToolbarDropDown(ID_TB_CHANNEL_PROJECT, {10, 20, 40, 50});
    ASSERT_EQ(ui.menus.size(), 1u);
    const platform::Menu& wide = ui.menus.back();
    ASSERT_EQ(wide.GetMenuItemCount(), 300);
    EXPECT_EQ(wide.ItemAt(0)->text, "CH001");
    EXPECT_EQ(wide.ItemAt(299)->text, "CH300");
    // Command ids run on without gaps from ID_CHANNEL_FIRST, so an entry's position is also its
    // channel number: position 299 is CH300.
    EXPECT_EQ(wide.GetMenuItemID(299), ID_CHANNEL_FIRST + 299);
    EXPECT_TRUE(wide.IsChecked(ID_CHANNEL_FIRST + 4));
    EXPECT_FALSE(wide.IsChecked(ID_CHANNEL_FIRST + 3));
    EXPECT_EQ(ui.points.back().x, 10);
    // The rectangle is left 10, top 20, right 40, bottom 50, which puts the menu at 10, 50 + 1 =
    // 51.
    EXPECT_EQ(ui.points.back().y, 51);

    // The analysis toolbar always offers 32 channels.
    ui.ExpectPopup(0);
    Frame().OnToolbarDropDown(ID_TB_CHANNEL_ANALYSE, {0, 0, 1, 1});
    ASSERT_EQ(ui.menus.back().GetMenuItemCount(), 32);
    EXPECT_EQ(ui.menus.back().ItemAt(31)->text, "CH32");

    // Only the code changes, on the same device object, so the menu must ask for it each time it
    // opens. The numbers in the texts drop from three digits to two as well.
    device.code = 402;
    ui.ExpectPopup(0);
    Frame().OnToolbarDropDown(ID_TB_CHANNEL_PROJECT, {0, 0, 1, 1});
    ASSERT_EQ(ui.menus.back().GetMenuItemCount(), 32);
    EXPECT_EQ(ui.menus.back().ItemAt(0)->text, "CH01");

    // Neither opens in design mode or without a current channel.
    const size_t shown = ui.menus.size();
    SysData().m_bDesignMode = 1;
    Frame().OnToolbarDropDown(ID_TB_CHANNEL_PROJECT, {0, 0, 1, 1});
    // Design mode is switched off again before the second attempt, so that one can be refused only
    // for the missing channel. The single count below covers both attempts.
    SysData().m_bDesignMode = 0;
    services.currentChannel = -1;
    Frame().OnToolbarDropDown(ID_TB_CHANNEL_ANALYSE, {0, 0, 1, 1});
    EXPECT_EQ(ui.menus.size(), shown);
    app->SetCurrentDevice(nullptr);
}

TEST_F(MainFrameAppTest, CloseIsRefusedWhileThePcRecords)
{
    Start();
    SysData().m_nRunState = RUNSTATE_PC_RECORD_END;
    ui.ExpectMessage("Stop recording", platform::IDOK, platform::MB_OK);
    EXPECT_FALSE(Frame().OnClose());
    // A refused close must leave the frame working, timer included; only the accepted close
    // further down stops it and stores the placement.
    EXPECT_TRUE(Frame().IsTimerRunning());
    SysData().m_nRunState = RUNSTATE_IDLE;
    EXPECT_TRUE(Frame().OnClose());
    EXPECT_FALSE(Frame().IsTimerRunning());
    EXPECT_EQ(platform::ProfileGetInt("WINDOW", "ZOOMED", -1, folder.Ini()), 1);
}

// --- status bar indicators ------------------------------------------------

TEST_F(MainFrameTest, IndicatorPanesShowTheLockKeysThatAreOn)
{
    // The lock state lives outside the frame and outlasts it, so it is cleared here and again at
    // the end to keep it from leaking between tests.
    platform::KeyLocks::Reset();
    frame.UpdateIndicators();
    for (int pane = 1; pane <= 4; ++pane)
        EXPECT_EQ(frame.GetPaneText(pane), "") << pane;

    // Asking for the window id makes Qt create the native window; before that windowHandle() may
    // be null, and there would be nothing to send the keys to.
    frame.Widget()->winId();
    QWindow* window = frame.Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    auto press = [&](int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &down);
        QCoreApplication::sendEvent(window, &up);
    };
    // The rows must stay in pane order, because the check below expects a pane to be filled once
    // its row has been reached.
    const struct {
        int key;
        int pane;
        const char* text;
    } kLocks[] = {
        {Qt::Key_Kana_Lock, 1, "KANA"},
        {Qt::Key_CapsLock, 2, "CAP"},
        {Qt::Key_NumLock, 3, "NUM"},
        {Qt::Key_ScrollLock, 4, "SCRL"},
    };
    for (const auto& lock : kLocks) {
        press(lock.key);
        frame.OnIdle();
        // The locks stay on and add up: after Caps Lock, panes 1 and 2 show KANA and CAP while 3
        // and 4 are still empty.
        for (const auto& other : kLocks)
            EXPECT_EQ(frame.GetPaneText(other.pane), other.pane <= lock.pane ? other.text : "")
                << lock.text << " on, pane " << other.pane;
    }
    // A second press turns the lock off again, and an ordinary letter changes no pane, so NUM
    // stays while CAP disappears.
    press(Qt::Key_CapsLock);
    press(Qt::Key_A);
    frame.UpdateIndicators();
    EXPECT_EQ(frame.GetPaneText(2), "");
    EXPECT_EQ(frame.GetPaneText(3), "NUM");
    platform::KeyLocks::Reset();
}

// --- display-mode commands and the waveform button --------------------------

TEST_F(MainFrameAppTest, DisplayModeCommandsFollowTheActiveAnalysisWindow)
{
    Start();
    auto state = [&](uint32_t id) {
        const platform::CommandUi ui = Frame().QueryCommand(id);
        // A command that sets no check state comes out as -1, which keeps it apart from one
        // explicitly unchecked with 0.
        return std::pair<bool, int>(ui.enabled, ui.check.value_or(-1));
    };
    // The project window has no display modes.
    EXPECT_EQ(state(ID_WAVES_DISPLAY), std::pair(false, 0));
    EXPECT_EQ(state(ID_DATA_DISPLAY), std::pair(false, 0));

    platform::Document* data = OpenAnalysis();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(state(ID_WAVES_DISPLAY), std::pair(true, 1));
    EXPECT_EQ(state(ID_DATA_DISPLAY), std::pair(true, 0));
    services.wavesDisplay = false;
    EXPECT_EQ(state(ID_WAVES_DISPLAY), std::pair(true, 0));
    EXPECT_EQ(state(ID_DATA_DISPLAY), std::pair(true, 1));

    Activate(Project());
    EXPECT_EQ(state(ID_WAVES_DISPLAY), std::pair(false, 0));
    app->Docs().CloseAllDocuments();
    // The services still choose the data display here, which gave a check of 1 with an analysis
    // window active. Without such a window that choice must not show.
    EXPECT_EQ(state(ID_DATA_DISPLAY), std::pair(false, 0));
}

TEST_F(MainFrameAppTest, WaveButtonNoticeSetsThePicture)
{
    Start();
    platform::ToolBar* analysis = Frame().AnalysisToolBar();
    auto image = [&] { return analysis->GetButton(analysis->CommandToIndex(ID_TB_WAVE_DATA))->image; };
    // Either parameter being non-zero selects picture 4, and both zero select 17. The zero rows in
    // between make each notice change the picture, so an ignored one would be noticed.
    const struct {
        uintptr_t wParam;
        intptr_t lParam;
        int image;
    } kNotices[] = {{0, 1, 4}, {0, 0, 17}, {1, 0, 4}, {0, 0, 17}};
    for (const auto& n : kNotices) {
        ASSERT_TRUE(Frame().Post(WM_WAVE_BUTTON_PICTURE, n.wParam, n.lParam));
        // Post only queues the notice; pumping delivers it here, so the picture can be read on the
        // next line.
        Frame().PumpPendingMessages();
        EXPECT_EQ(image(), n.image) << n.wParam << "," << n.lParam;
    }
}

// --- toolbar pictures -------------------------------------------------------

// Pixels of cell that are not the transparent colour.
int DrawnPixels(const platform::Bitmap& strip, int cell)
{
    int drawn = 0;
    // The cells lie side by side in one strip, so cell n covers the columns from n *
    // kToolbarImageWidth up to the start of the next.
    for (int y = 0; y < kToolbarImageHeight; ++y)
        for (int x = 0; x < kToolbarImageWidth; ++x)
            drawn += strip.GetPixel(cell * kToolbarImageWidth + x, y) != kToolbarImageMask;
    return drawn;
}

std::vector<platform::COLORREF> CellPixels(const platform::Bitmap& strip, int cell)
{
    std::vector<platform::COLORREF> pixels;
    for (int y = 0; y < kToolbarImageHeight; ++y)
        for (int x = 0; x < kToolbarImageWidth; ++x)
            pixels.push_back(strip.GetPixel(cell * kToolbarImageWidth + x, y));
    return pixels;
}

TEST_F(MainFrameAppTest, EveryToolbarButtonHasAPictureOfItsOwn)
{
    Start();
    const struct {
        platform::ToolBar* bar;
        ToolbarStrip strip;
        // Picture 17 is put on the wave button only at run time, so a walk over the buttons would
        // not find it.
        std::vector<int> extra; // pictures a button switches to
    } kBars[] = {
        {Frame().ProjectToolBar(), ToolbarStrip::Project, {}},
        {Frame().AnalysisToolBar(), ToolbarStrip::Analysis, {17}},
    };
    for (const auto& b : kBars) {
        const platform::Bitmap strip = DrawToolbarStrip(b.strip);
        ASSERT_EQ(strip.Width(), ToolbarStripCells(b.strip) * kToolbarImageWidth);
        // A set, so a picture shared by several buttons is examined once and does not count as
        // repeating itself.
        std::set<int> cells(b.extra.begin(), b.extra.end());
        for (int i = 0; i < b.bar->GetButtonCount(); ++i)
            if (const platform::ToolButton* button = b.bar->GetButton(i); button && button->image >= 0)
                cells.insert(button->image);
        std::set<std::vector<platform::COLORREF>> pictures;
        for (int cell : cells) {
            // Checked before any pixel is read, so an image number past the end of the strip ends
            // the test instead of reading outside the picture.
            ASSERT_LT(cell, ToolbarStripCells(b.strip));
            // A symbol, not a dot: at least a tenth of the cell is drawn, and
            // the transparent colour still shows round it.
            const int drawn = DrawnPixels(strip, cell);
            EXPECT_GT(drawn, kToolbarImageWidth * kToolbarImageHeight / 10) << "cell " << cell;
            EXPECT_LT(drawn, kToolbarImageWidth * kToolbarImageHeight) << "cell " << cell;
            // Whole cells are compared pixel by pixel: insert reports false when an identical
            // picture is already in the set. The set starts empty for each toolbar, so the two
            // strips may share a picture.
            EXPECT_TRUE(pictures.insert(CellPixels(strip, cell)).second) << "cell " << cell << " repeats another";
        }
    }
}

} // namespace
