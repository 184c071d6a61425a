// The program stops in order however the user ends it, through File > Exit,
// the main window's close button, or a stop signal (the session ending,
// Ctrl+C in its terminal): the message loop ends by itself, the window
// placement reaches the INI file, and the device plug-ins are freed. The
// very first start asks where the instrument is; a user who does not say
// leaves no connection stored, and the new project the program made, which
// the user did not change, goes without a question.
#include "AppHarness.h"

#include "app/acquisition/MeasureDoc.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "framework/PluginLoader.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/ui/DocTemplate.h"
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
        // A first start has no stored connection: the user was asked for one.
        ASSERT_TRUE(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()).empty());
        EXPECT_EQ(ui.connectionsCancelled, 1);
    }

    // Leaving asks nothing about the project.
    void ExpectNoProjectQuestion()
    {
        for (const std::string& asked : ui.Asked())
            EXPECT_EQ(asked.find("Save changes"), std::string::npos) << asked;
    }

    void ExpectStoppedInOrder()
    {
        StopProgram();
        ExpectNoProjectQuestion();
        EXPECT_TRUE(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()).empty())
            << "a connection nobody chose is not stored";
        EXPECT_EQ(platform::ProfileGetInt("WINDOW", "ZOOMED", -1, folder.Ini()), 1);
        EXPECT_EQ(GetPluginNum(), 0) << "the plug-ins are freed";
    }
};

TEST_F(Exit, FileExitEndsTheMessageLoopAndStopsInOrder)
{
    StartVisible();
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(MainWindow()->isVisible());
    ExpectStoppedInOrder();
}

TEST_F(Exit, CloseButtonEndsTheMessageLoopAndStopsInOrder)
{
    StartVisible();
    QWidget* window = MainWindow();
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
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    EXPECT_EQ(RunMessageLoop(), 0);
    ExpectStoppedInOrder();
}

TEST_F(Exit, AStopSignalEndsTheProgramInOrderWithoutAskingAndKeepsNoUntouchedProject)
{
    StartVisible();
    const std::string project = platform::JoinPath(workDir, "Measure.smp");
    ASSERT_FALSE(platform::FileExists(project));
    // No scripted answer: nobody is there to answer a question.
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(MainWindow()->isVisible());
    EXPECT_FALSE(platform::FileExists(project)) << "the new project the user did not change is not kept";
    ExpectStoppedInOrder();
}

// A project the user changed is kept where the next start opens it.
TEST_F(Exit, AStopSignalKeepsAChangedProjectWithoutAsking)
{
    StartVisible();
    const std::string project = platform::JoinPath(workDir, "Measure.smp");
    platform::DocTemplate* projects = App().Docs().FindTemplateById(IDR_MEASURE);
    ASSERT_NE(projects, nullptr);
    auto* doc = dynamic_cast<CMeasureDoc*>(projects->GetDocument(0));
    ASSERT_NE(doc, nullptr);
    CTreeData* window = doc->WindowRoot();
    ASSERT_NE(window, nullptr);
    window->SetName("Line 2");
    window->MarkDocumentModified();
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_TRUE(platform::FileExists(project)) << "the changed project is where the next start opens it";
    ExpectStoppedInOrder();
}

} // namespace
