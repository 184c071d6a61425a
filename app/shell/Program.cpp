#include "app/shell/Program.h"

#include "app/acquisition/AcquisitionWindows.h"
#include "app/analysis/AnalyseWindows.h"
#include "app/export/ExportCommands.h"
#include "app/settings/SettingsPageTable.h"

#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/PluginLoader.h"
#include "app/shell/ProgramServices.h"
#include "framework/Log.h"
#include "platform/ui/MessageLoop.h"

KorundexProgram::KorundexProgram()
    : m_services(std::make_unique<ProgramServices>()), m_plugins(std::make_unique<FrameworkPluginLoader>()),
      m_pages(std::make_unique<ProgramSettingsPages>())
{
    InitFrameworkLibrary();
    RegisterAnalysisWindows(*m_services);
    RegisterAcquisitionWindows(*m_services);
    RegisterDataExport(*m_services);
    m_app = std::make_unique<CPlatformApp>(*m_services, *m_plugins);
}

KorundexProgram::~KorundexProgram()
{
    if (!m_stopped)
        Stop(0);
}

bool KorundexProgram::Start()
{
    return m_app->InitInstance();
}

int KorundexProgram::RunMessageLoop()
{
    return platform::RunMessageLoop([this] { RequestClose(); });
}

void KorundexProgram::RequestClose()
{
    if (CMainFrame* frame = m_app->GetMainFrame())
        frame->PostClose();
}

int KorundexProgram::Stop(int exitCode)
{
    if (m_stopped)
        return exitCode;
    m_stopped = true;
    m_app->DestroyMainFrame();
    return m_app->ExitInstance(exitCode);
}
