// The program stops in order however the user ends it, through File > Exit,
// the main window's close button, or a stop signal (the session ending,
// Ctrl+C in its terminal): the message loop ends by itself, the
// connection settings and the window placement reach the INI file, and the
// device plug-ins are freed.
#include "AppHarness.h"

#include "app/shell/GlblSysData.h"
#include "framework/PluginLoader.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/ui/Ui.h"

#include <QTimer>
#include <QWidget>

#include <csignal>

namespace {

class Exit : public AppHarness {
protected:
    void StartVisible()
    {
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitFor([&] { return MainWindow() && MainWindow()->isVisible(); }));
        ASSERT_GE(GetPluginNum(), 1) << "the TW8400 plug-in of the build is loaded";
        // A first start has no stored connection: the defaults are written at exit.
        ASSERT_TRUE(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()).empty());
    }

    // The acquisition window opened at start holds a new project, modified
    // from its making: leaving asks about it, and this user does not keep it.
    void ExpectProjectQuestion() { ui.ExpectMessage("Save changes to Measure1?", platform::IDNO, platform::MB_YESNOCANCEL); }

    void ExpectStoppedInOrder()
    {
        StopProgram();
        EXPECT_EQ(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()),
                  (std::vector<std::string>{"DEV_CODE", "PLUG_ID", "N_VERSION", "DRV_CODE_IDX", "IFTYPE",
                                            "TCP_SZ_ADDR", "MANUAL_CONNECT"}));
        EXPECT_EQ(platform::ProfileGetString("DEV_CONNECT_INFO", "TCP_SZ_ADDR", "", folder.Ini()), "127.0.0.1");
        EXPECT_EQ(platform::ProfileGetInt("WINDOW", "ZOOMED", -1, folder.Ini()), 1);
        EXPECT_EQ(GetPluginNum(), 0) << "the plug-ins are freed";
    }
};

TEST_F(Exit, FileExitEndsTheMessageLoopAndStopsInOrder)
{
    StartVisible();
    ExpectProjectQuestion();
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(MainWindow()->isVisible());
    ExpectStoppedInOrder();
}

TEST_F(Exit, CloseButtonEndsTheMessageLoopAndStopsInOrder)
{
    StartVisible();
    QWidget* window = MainWindow();
    ExpectProjectQuestion();
    // What the window manager does when the user clicks the close button.
    QTimer::singleShot(0, window, [window] { window->close(); });
    EXPECT_EQ(RunMessageLoop(), 0);
    ExpectStoppedInOrder();
}

TEST_F(Exit, ExitIsRefusedWhileThePcRecords)
{
    StartVisible();
    SysData().m_nRunState = RUNSTATE_PC_RECORD;
    ui.ExpectMessage("Stop recording", platform::IDOK, platform::MB_OK);
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    Settle(100);
    EXPECT_TRUE(MainWindow()->isVisible()) << "the program goes on recording";
    EXPECT_GE(GetPluginNum(), 1);

    SysData().m_nRunState = RUNSTATE_IDLE;
    ExpectProjectQuestion();
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    EXPECT_EQ(RunMessageLoop(), 0);
    ExpectStoppedInOrder();
}

TEST_F(Exit, AStopSignalEndsTheProgramInOrderWithoutAskingAndKeepsTheProject)
{
    StartVisible();
    const std::string project = platform::JoinPath(workDir, "Measure.smp");
    ASSERT_FALSE(platform::FileExists(project));
    // No scripted answer: nobody is there to answer a question.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(MainWindow()->isVisible());
    EXPECT_TRUE(platform::FileExists(project)) << "the unsaved project is where the next start opens it";
    ExpectStoppedInOrder();
}

} // namespace
