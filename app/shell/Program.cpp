#include "app/shell/Program.h"

#include "app/acquisition/AcquisitionWindows.h"
#include "app/analysis/AnalyseWindows.h"
#include "app/export/ExportCommands.h"
#include "app/settings/SettingsPageTable.h"

#include "app/shell/GlblSysData.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/PluginLoader.h"
#include "app/shell/ProgramServices.h"
#include "app/shell/ShellStrings.h"
#include "framework/Log.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"

#include <QElapsedTimer>
#include <QWidget>
#include <QTimer>

namespace {

// How long a stopped run may take to end and be saved before the program
// ends anyway; the devices' record files then stay for the rescue at the
// next start.
constexpr int kRunEndWaitMs = 60000;
constexpr int kRunEndPollMs = 50;

bool RunUnderWay(int32_t state) { return state != RUNSTATE_IDLE; }

} // namespace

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
    // Message boxes that name no caption carry the program's title, from the
    // first one that start-up may show.
    platform::SetMessageCaption(ShellString(IDS_APP_TITLE));
    return m_app->InitInstance();
}

int KorundexProgram::RunMessageLoop()
{
    return platform::RunMessageLoop([this] { EndOnStopSignal(); });
}

void KorundexProgram::EndOnStopSignal()
{
    if (m_ending)
        return;
    m_ending = true;
    GLBL_SYSDATA& sys = SysData();
    const int32_t state = sys.m_nRunState;
    if (sys.m_pRunDoc && (state == RUNSTATE_MONITOR || state == RUNSTATE_DEV_RECORD || state == RUNSTATE_PC_RECORD ||
                          state == RUNSTATE_DEV_RECORD_REQUEST))
        sys.m_pRunDoc->StopRun();
    // The run loop ends the run and saves its recording on its own ticks.
    // The wait belongs to the main window: it goes with it.
    CMainFrame* frame = m_app->GetMainFrame();
    auto* wait = new QTimer(frame ? frame->Widget() : nullptr);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(wait, &QTimer::timeout, [this, wait, clock] {
        GLBL_SYSDATA& sys = SysData();
        if (RunUnderWay(sys.m_nRunState) && clock.elapsed() < kRunEndWaitMs)
            return;
        if (RunUnderWay(sys.m_nRunState)) {
            PutLog("The run did not end within %d ms of the stop signal: its record files stay for the rescue\n",
                   kRunEndWaitMs);
            sys.m_nRunState = RUNSTATE_IDLE;
        }
        wait->stop();
        wait->deleteLater();
        KeepUnsavedWork();
        RequestClose();
    });
    wait->start(kRunEndPollMs);
}

void KorundexProgram::KeepUnsavedWork()
{
    for (const auto& tmpl : m_app->Docs().Templates())
        for (size_t i = 0; i < tmpl->GetDocumentCount(); ++i) {
            platform::Document* doc = tmpl->GetDocument(i);
            if (!doc || !doc->IsModified())
                continue;
            if (!doc->SaveForNextStart())
                PutLog("%s: what was not saved could not be kept at the end\n", doc->GetTitle().c_str());
            // Closing must not ask: what could not be kept is in the log.
            doc->SetModifiedFlag(false);
        }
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
