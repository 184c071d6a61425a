#include "AppHarness.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "platform/core/Profile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/QtUi.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// How long a modal window may take to show on a busy machine.
constexpr int kShowDeadlineMs = 20000;

QString Plain(const QString& text)
{
    QString plain = text;
    plain.remove('&');
    const int tab = plain.indexOf('\t');
    return tab < 0 ? plain : plain.left(tab);
}

QAction* FindAction(const QList<QAction*>& actions, const std::string& text)
{
    const QString wanted = QString::fromStdString(text);
    for (QAction* a : actions)
        if (Plain(a->text()) == wanted)
            return a;
    return nullptr;
}

// A title the user can click: inside the bar and not under the buttons of a
// filled window (the bar moves them only when it is resized, so a window
// still growing to its first size can hold a title under them a moment).
bool Reachable(QMenuBar* bar, QAction* top)
{
    const QRect r = bar->actionGeometry(top);
    if (r.isEmpty() || !bar->rect().contains(r))
        return false;
    for (Qt::Corner c : {Qt::TopLeftCorner, Qt::TopRightCorner})
        if (QWidget* w = bar->cornerWidget(c); w && w->isVisible() && w->geometry().intersects(r))
            return false;
    return true;
}

// The windows an ended program left that a test has already failed for:
// hidden and kept out of the checks of the tests after it, which each fail
// only for what their own program leaves.
std::vector<QPointer<QWidget>>& ReportedLeftOvers()
{
    static std::vector<QPointer<QWidget>> reported;
    return reported;
}

bool Reported(QWidget* w)
{
    for (const QPointer<QWidget>& r : ReportedLeftOvers())
        if (r == w)
            return true;
    return false;
}

// Whether an event loop started now runs: once the application was told to
// quit outside its message loop, every loop (a modal dialog's, a menu's, a
// drag's) ends at once until the next message loop runs.
bool EventLoopsRun()
{
    constexpr int kRan = 1;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(kRan); });
    return loop.exec() == kRan;
}

} // namespace

void HarnessUi::ExpectRealMessage(std::string textPart, std::function<void(QWidget& box)> answer)
{
    m_realMessages.push_back({std::move(textPart), std::move(answer)});
}

int HarnessUi::MessageBox(std::string_view text, std::string_view caption, uint32_t style)
{
    if (!m_realMessages.empty() && text.find(m_realMessages.front().part) != std::string_view::npos) {
        std::function<void(QWidget&)> answer = std::move(m_realMessages.front().answer);
        m_realMessages.pop_front();
        // Queued before the box's loop starts: it runs inside it.
        QTimer::singleShot(0, [answer] {
            QElapsedTimer shown;
            shown.start();
            QWidget* box = nullptr;
            while (!((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) && box->isActiveWindow()) &&
                   shown.elapsed() < kShowDeadlineMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!box) {
                ADD_FAILURE() << "the message box did not show";
                return;
            }
            answer(*box);
            if (box == QApplication::activeModalWidget() && box->isVisible()) {
                ADD_FAILURE() << "the message box was left open";
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        return platform::QtUi().MessageBox(text, caption, style);
    }
    if (!cancelEverything)
        return ScriptedUi::MessageBox(text, caption, style);
    cancelled.push_back("message: " + std::string(text));
    switch (style & platform::MB_TYPEMASK) {
    case platform::MB_YESNO: return platform::IDNO;
    case platform::MB_OK: return platform::IDOK;
    default: return platform::IDCANCEL;
    }
}

std::optional<platform::FileAnswer> HarnessUi::ChooseFile(const platform::FileRequest& request)
{
    if (!cancelEverything)
        return ScriptedUi::ChooseFile(request);
    cancelled.push_back("file");
    return std::nullopt;
}

std::optional<std::string> HarnessUi::ChooseFolder(std::string_view title, std::string_view initialDir)
{
    if (!cancelEverything)
        return ScriptedUi::ChooseFolder(title, initialDir);
    cancelled.push_back("folder");
    return std::nullopt;
}

std::optional<platform::COLORREF> HarnessUi::ChooseColor(platform::COLORREF initial)
{
    if (!cancelEverything)
        return ScriptedUi::ChooseColor(initial);
    cancelled.push_back("colour");
    return std::nullopt;
}

int HarnessUi::RunModal(platform::Dialog& dialog)
{
    if (cancelConnection && dynamic_cast<CConnectDevDlg*>(&dialog)) {
        ++connectionsCancelled;
        return platform::IDCANCEL;
    }
    if (cancelEverything) {
        cancelled.push_back("dialog");
        return platform::IDCANCEL;
    }
    return ScriptedUi::RunModal(dialog);
}

void HarnessUi::ExpectModalLoop(std::function<void(platform::Dialog&)> drive, std::string titlePart)
{
    ExpectDialog(
        [drive = std::move(drive)](platform::Dialog& d) {
            // Queued before the loop starts: it runs inside it.
            QTimer::singleShot(0, [&d, drive] {
                QElapsedTimer shown;
                shown.start();
                // A user types into the window once it is the active one.
                const auto active = [&d] {
                    return d.Widget() && d.Widget()->isVisible() && d.Widget()->isActiveWindow();
                };
                while (!active() && shown.elapsed() < kShowDeadlineMs)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (!active()) {
                    ADD_FAILURE() << "the dialog \"" << d.Title() << "\" did not show as the active window";
                    d.EndDialog(platform::IDCANCEL);
                    return;
                }
                drive(d);
                if (!d.IsEnded()) {
                    ADD_FAILURE() << "the dialog \"" << d.Title() << "\" was left open";
                    d.EndDialog(platform::IDCANCEL);
                }
            });
            d.ExecModal();
        },
        std::move(titlePart));
}

uint32_t HarnessUi::TrackPopupMenu(const platform::Menu& menu, platform::Point screen)
{
    if (!cancelEverything)
        return ScriptedUi::TrackPopupMenu(menu, screen);
    cancelled.push_back("popup");
    return 0;
}

bool HarnessUi::ChoosePrinter(platform::PrinterSetup& setup)
{
    if (!cancelEverything)
        return ScriptedUi::ChoosePrinter(setup);
    cancelled.push_back("printer");
    return false;
}

AppHarness::AppHarness() : ui([](const std::string& s) { ADD_FAILURE() << s; })
{
    workDir = folder.Path("work");
    std::filesystem::create_directory(workDir);
    platform::ProfileWriteString("FILE", "WORK_DIR", workDir, folder.Ini());
    platform::ProfileWriteString("Plugin", "PluginDir", KX_PLUGIN_DIR, folder.Ini());
    // A loaded machine can make a run's end outlast the stop's read-out of
    // what the instrument still holds; the program then says so, truthfully.
    // Tests that stop a run for another reason let that notice through;
    // those about the stop script it and check it.
    ui.MayShow("still in the instrument when the run ended were not read");
    ui.Install();
}

AppHarness::~AppHarness()
{
    StopProgram();
    // The tests of one process share it: the next one starts from a clean
    // state only when nothing of this program stays behind.
    ExpectNothingLeft();
    EXPECT_EQ(ui.Remaining(), 0u) << "scripted answers left over";
    // The devices' logs are this test's own and go with its folder: a
    // failure shows them.
    if (HasFailure())
        PrintLogs();
}

std::string AppHarness::LeftOverState()
{
    // What the closed windows handed to the event loop to delete goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    std::string left;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Qt keeps a tool tip's window for the next one, whoever showed it.
        if (w->inherits("QTipLabel") || Reported(w))
            continue;
        left += std::string(left.empty() ? "" : ", ") + w->metaObject()->className() + " \"" +
                w->windowTitle().toStdString() + "\"" + (w->isVisible() ? " (shown)" : "");
    }
    if (!left.empty())
        left = "windows: " + left;
    const GLBL_SYSDATA& sys = SysData();
    auto add = [&left](bool stays, const char* what) {
        if (stays)
            left += std::string(left.empty() ? "" : "; ") + what;
    };
    add(sys.m_nRunState != RUNSTATE_IDLE, "a run state");
    add(sys.m_pRunDoc != nullptr, "the running project");
    add(sys.m_bAcqDocOpen != 0, "an open project");
    add(sys.m_pIntervalStatDlg != nullptr, "the statistics window");
    add(!EventLoopsRun(), "the application quitting (every event loop ends at once)");
    return left;
}

void AppHarness::ExpectNothingLeft()
{
    const std::string left = LeftOverState();
    if (left.empty())
        return;
    ADD_FAILURE() << "the program left behind " << left;
    // Out of the next test's way: hidden, not deleted, as something may
    // still own them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->inherits("QTipLabel") && !Reported(w)) {
            w->hide();
            ReportedLeftOvers().emplace_back(w);
        }
    GLBL_SYSDATA& sys = SysData();
    sys.m_nRunState = RUNSTATE_IDLE;
    sys.m_pRunDoc = nullptr;
    sys.m_bAcqDocOpen = 0;
    sys.m_pIntervalStatDlg.reset();
    if (!EventLoopsRun()) {
        // A message loop that starts takes the quit back when it ends.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }
}

void AppHarness::PrintLogs() const
{
    constexpr size_t kShownBytes = 32768;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder.Dir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".log")
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.size() > kShownBytes)
            text = "...\n" + text.substr(text.size() - kShownBytes);
        std::printf("---- %s ----\n%s\n", it->path().string().c_str(), text.c_str());
    }
}

bool AppHarness::StartProgram()
{
    // An earlier test of this process that left something of its program
    // fails by itself; this one is not run on top of it.
    if (const std::string left = LeftOverState(); !left.empty()) {
        ADD_FAILURE() << "an earlier program left behind " << left;
        return false;
    }
    m_program = std::make_unique<KorundexProgram>();
    return m_program->Start();
}

void AppHarness::StopProgram()
{
    if (!m_program)
        return;
    m_program->Stop(0);
    m_program.reset();
}

QWidget* AppHarness::MainWindow()
{
    CMainFrame* frame = m_program ? App().GetMainFrame() : nullptr;
    return frame ? frame->Widget() : nullptr;
}

QMenu* AppHarness::OpenBarMenu(const std::string& menuTitle)
{
    auto* window = qobject_cast<QMainWindow*>(MainWindow());
    if (!window)
        return nullptr;
    QMenuBar* bar = window->menuBar();
    QAction* top = FindAction(bar->actions(), menuTitle);
    QMenu* menu = top ? top->menu() : nullptr;
    // A click on the title opens the menu from the bar, as a user does: its
    // items are updated, and the bar delivers the chosen command.
    if (!menu || !WaitFor([&] { return Reachable(bar, top); }, 5000))
        return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    return WaitFor([&] { return menu->isVisible(); }, 5000) ? menu : nullptr;
}

bool AppHarness::ChooseMenu(const std::string& menuTitle, const std::string& itemText)
{
    QMenu* menu = OpenBarMenu(menuTitle);
    if (!menu)
        return false;
    QAction* item = FindAction(menu->actions(), itemText);
    if (!item || !item->isEnabled()) {
        menu->hide();
        return false;
    }
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

bool AppHarness::ChooseMenu(const std::string& menuTitle, const std::string& submenuText, const std::string& itemText)
{
    QMenu* menu = OpenBarMenu(menuTitle);
    if (!menu)
        return false;
    QAction* branch = FindAction(menu->actions(), submenuText);
    QMenu* sub = branch ? branch->menu() : nullptr;
    if (!sub || !branch->isEnabled()) {
        menu->hide();
        return false;
    }
    // The submenu opens under a click on its item, as a user opens it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(branch).center());
    if (!WaitFor([&] { return sub->isVisible(); }, 5000)) {
        menu->hide();
        return false;
    }
    QAction* item = FindAction(sub->actions(), itemText);
    if (!item || !item->isEnabled()) {
        sub->hide();
        menu->hide();
        return false;
    }
    sub->setActiveAction(item);
    QTest::keyClick(sub, Qt::Key_Return);
    return true;
}

CAnalyseDoc* AppHarness::AnalysisDocument()
{
    platform::DocTemplate* t = m_program ? App().Docs().FindTemplateById(IDR_ANALYSE) : nullptr;
    return t && t->GetDocumentCount() == 1 ? dynamic_cast<CAnalyseDoc*>(t->GetDocument(0)) : nullptr;
}

CAnalyseDoc* AppHarness::OpenStoredData(const std::string& path)
{
    ui.ExpectFile(path);
    if (!ChooseMenu("File", "Open stored data file(D)..."))
        return nullptr;
    WaitFor([&] { return AnalysisDocument() != nullptr; });
    return AnalysisDocument();
}

int AppHarness::RunMessageLoop(int deadlineMs)
{
    constexpr int kOverdue = -99;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(kOverdue); });
    deadline.start(deadlineMs);
    const int code = m_program ? m_program->RunMessageLoop() : QApplication::exec();
    // The last window's closing also posted the application's Quit. main()
    // ends with the loop; here the process goes on, and that Quit, delivered
    // outside the loop, would end every event loop of the programs after it.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_NE(code, kOverdue) << "the message loop was still running after " << deadlineMs << " ms";
    return code;
}

std::vector<std::string> AppHarness::MenuItems(const std::string& menuTitle)
{
    std::vector<std::string> items;
    auto* window = qobject_cast<QMainWindow*>(MainWindow());
    QAction* top = window ? FindAction(window->menuBar()->actions(), menuTitle) : nullptr;
    QMenu* menu = top ? top->menu() : nullptr;
    if (!menu)
        return items;
    QMenuBar* bar = window->menuBar();
    if (!WaitFor([&] { return Reachable(bar, top); }, 5000))
        return items;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    if (WaitFor([&] { return menu->isVisible(); }, 5000))
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items.push_back(Plain(a->text()).toStdString());
    menu->hide();
    WaitFor([&] { return !menu->isVisible(); }, 5000);
    return items;
}

bool AppHarness::MenuBarHas(const std::string& title)
{
    auto* window = qobject_cast<QMainWindow*>(MainWindow());
    return window && FindAction(window->menuBar()->actions(), title) != nullptr;
}

bool AppHarness::WaitFor(const std::function<bool()>& done, int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void AppHarness::Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void AppHarness::Shot(QWidget* widget, const std::string& name)
{
    const char* dir = std::getenv("KX_SHOTS");
    if (!dir || !*dir || !widget)
        return;
    std::filesystem::create_directories(dir);
    widget->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

void AppHarness::ShotLastMessage(const std::string& name)
{
    if (ui.Asked().empty() || !std::getenv("KX_SHOTS"))
        return;
    std::string text = ui.Asked().back();
    text = text.substr(text.find(": ") + 2);
    QMessageBox box(QMessageBox::Warning, "Korundex", QString::fromStdString(text), QMessageBox::Ok, MainWindow());
    box.show();
    QApplication::processEvents();
    Shot(&box, name);
    box.close();
}
