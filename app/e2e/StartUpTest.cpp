// The program starts as a user starts it: the main window with its menus, the
// device plug-ins of the build, a new project when the work folder has none.
#include "AppHarness.h"

#include "framework/PluginLoader.h"
#include "platform/ui/Ui.h"

#include <QMainWindow>
#include <QMenuBar>

namespace {

using StartUp = AppHarness;

TEST_F(StartUp, MainWindowWithMenusAndTheDevicePlugins)
{
    ASSERT_TRUE(StartProgram());
    QWidget* window = MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }));
    auto* main = qobject_cast<QMainWindow*>(window);
    ASSERT_NE(main, nullptr);
    QStringList titles;
    for (QAction* a : main->menuBar()->actions())
        titles << a->text().remove('&');
    EXPECT_TRUE(titles.contains("File")) << titles.join(",").toStdString();

    EXPECT_GE(GetPluginNum(), 1) << "the TW8400 plug-in of the build is loaded";
    // A message box that names no caption carries the program's name as the
    // user knows it, not the executable's file name.
    EXPECT_EQ(platform::MessageCaption(), "Korundex");
    Shot(window, "startup");
}

} // namespace
