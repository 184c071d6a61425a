// Korundex: starts the application object over a Qt application, runs the
// message loop while the main window is open and stops in order.
#include "app/shell/PlatformApp.h"
#include "app/shell/PluginLoader.h"
#include "app/shell/ShellServices.h"
#include "framework/Log.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    InitFrameworkLibrary();
    ShellServices services;
    FrameworkPluginLoader plugins;
    CPlatformApp app(services, plugins);
    if (!app.InitInstance())
        return app.ExitInstance(1);
    const int code = QApplication::exec();
    app.DestroyMainFrame();
    return app.ExitInstance(code);
}
