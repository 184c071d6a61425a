#pragma once
// The program as a user starts it, inside the test process: the program's own
// services and templates, the device plug-ins from the build's plug-in folder,
// an INI file and a work folder of the test's own. The user's answers to modal
// questions (message boxes, file choices, dialogs) are scripted; everything
// else is driven through the windows: menus, keys and mouse.

#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/Program.h"
#include "app/shell/tests/ShellTestFolder.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAnalyseDoc;
class QMenu;
class QWidget;

// The scripted user, who also closes the connection dialog that a start
// without a reachable instrument opens (a project's device that does not
// open asks for another connection), unless a test drives it itself.
class HarnessUi : public platform::ScriptedUi {
public:
    using ScriptedUi::ScriptedUi;
    int MessageBox(std::string_view text, std::string_view caption, uint32_t style) override;
    std::optional<platform::FileAnswer> ChooseFile(const platform::FileRequest& request) override;
    std::optional<std::string> ChooseFolder(std::string_view title, std::string_view initialDir) override;
    std::optional<platform::COLORREF> ChooseColor(platform::COLORREF initial) override;
    int RunModal(platform::Dialog& dialog) override;
    uint32_t TrackPopupMenu(const platform::Menu& menu, platform::Point screen) override;
    bool ChoosePrinter(platform::PrinterSetup& setup) override;

    // A modal dialog run as a click runs it: through its real modal loop
    // (exec()), inside which drive works once the window shows, sending
    // input events to the dialog's controls; the dialog's result is the
    // answer. A drive that leaves the dialog open ends it with Cancel.
    void ExpectModalLoop(std::function<void(platform::Dialog&)> drive, std::string titlePart = {});
    // The next message box whose text contains textPart is the program's
    // own (Qt's message box in its modal loop), not a scripted answer:
    // answer runs inside that loop once the box shows and answers it as a
    // user does, with input events. Such boxes stand apart from the script.
    void ExpectRealMessage(std::string textPart, std::function<void(QWidget& box)> answer);
    size_t RealMessagesLeft() const { return m_realMessages.size(); }

    bool cancelConnection = true;
    int connectionsCancelled = 0;
    // A user who cancels whatever is asked (No where there is no Cancel, OK
    // where there is only OK), instead of the script; what was asked is kept.
    bool cancelEverything = false;
    std::vector<std::string> cancelled;

private:
    struct RealMessage {
        std::string part;
        std::function<void(QWidget&)> answer;
    };
    std::deque<RealMessage> m_realMessages;
};

class AppHarness : public ::testing::Test {
protected:
    AppHarness();
    ~AppHarness() override;

    // Starts the program as main() does; false when start-up ended it.
    bool StartProgram();
    // Shuts the program down in order (also done at the end of the test).
    void StopProgram();
    bool Running() const { return m_program != nullptr; }

    KorundexProgram& Program() { return *m_program; }
    CPlatformApp& App() { return m_program->App(); }
    CMainFrame& Frame() { return *App().GetMainFrame(); }
    QWidget* MainWindow();

    // Opens the menu bar's menu titled menuTitle and chooses itemText in it
    // (texts without their '&' marks), with the keyboard as a user would;
    // false when either is not there or the item is disabled.
    bool ChooseMenu(const std::string& menuTitle, const std::string& itemText);
    // The same for itemText in the submenu submenuText of that menu.
    bool ChooseMenu(const std::string& menuTitle, const std::string& submenuText, const std::string& itemText);
    // Opens a menu of the bar by a click on its title; null when it does not open.
    QMenu* OpenBarMenu(const std::string& menuTitle);
    // The items of the menu titled menuTitle as a user sees them when it
    // opens (texts without their '&' marks, separators left out).
    std::vector<std::string> MenuItems(const std::string& menuTitle);
    // Opens the recording at path from File > Open stored data file, as a
    // user picks it; the analysis window's document, null when none opened.
    CAnalyseDoc* OpenStoredData(const std::string& path);
    // The document of the one analysis window open; null otherwise.
    CAnalyseDoc* AnalysisDocument();
    // Whether the menu bar shows a menu titled title (without its '&' marks):
    // the bar follows the active window on the main window's next tick.
    bool MenuBarHas(const std::string& title);

    // Runs the program's message loop as main() does (stop signals close the
    // program) until the program ends it (its main window closed); returns
    // the loop's exit code. A loop still
    // running after deadlineMs is ended and the test fails.
    int RunMessageLoop(int deadlineMs = 20000);
    // Runs the event loop until done() holds or deadlineMs passes.
    static bool WaitFor(const std::function<bool()>& done, int deadlineMs = 20000);
    // Lets queued events run for a moment (paints, posted notices).
    static void Settle(int ms = 50);
    // Saves the widget's picture as <KX_SHOTS>/<name>.png when KX_SHOTS is set.
    static void Shot(QWidget* widget, const std::string& name);
    // Saves the message box the program showed last (ui answered it) as a
    // user sees it, as Shot does.
    void ShotLastMessage(const std::string& name);
    // Prints the logs of the test's folder (the devices' error logs).
    void PrintLogs() const;
    // What a program that ended left in this process (windows, the shared
    // state of the windows); empty when nothing.
    static std::string LeftOverState();
    // Fails the test when the ended program left anything, and clears it.
    void ExpectNothingLeft();

    ShellTestFolder folder;
    std::string workDir;
    HarnessUi ui;

private:
    std::unique_ptr<KorundexProgram> m_program;
};
