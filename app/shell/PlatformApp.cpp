#include "app/shell/PlatformApp.h"

#include "app/draw/ScaleText.h"
#include "app/shell/AboutDlg.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PluginLoader.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ShellServices.h"
#include "app/shell/ShellStrings.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/Log.h"
#include "framework/MeasureFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"
#include "platform/ui/Printing.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiStrings.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <clocale>
#include <cstdio>

namespace {

CPlatformApp* g_app = nullptr;

constexpr const char* kConnectSection = "DEV_CONNECT_INFO";
constexpr const char* kProjectName = "Measure.smp";
constexpr const char* kFileTypeError = "File Type Error";

struct TemplateDef {
    uint32_t id;
    const char* docString;
};

const TemplateDef kTemplates[] = {
    {IDR_MEASURE, "\nMeasure\nMeasure\nMeasure Project (*.smp)\n.smp\nMeasure.Document\nMeasure Document"},
    {IDR_ANALYSE, "\nAnalyse\nAnalyse\nAnalyse Data (*.smf)\n.smf\nAnalyse.Document\nAnalyse Document"},
    {IDR_ANALYSE_DRT, "\nAnalyse\nAnalyse\nAnalyse Data (*.drt)\n.drt\nAnalyse.Document\nAnalyse Document"},
    {IDR_ANALYSE_DAT, "\nAnalyse\nAnalyse\nAnalyse Data (*.dat)\n.dat\nAnalyse.Document\nAnalyse Document"},
    {IDR_ANALYSE_FSD, "\nAnalyse\nAnalyse\nAnalyse Data (*.fsd)\n.fsd\nAnalyse.Document\nAnalyse Document"},
    {IDR_ANALYSE_FPP, "\nAnalyse\nAnalyse\nAnalyse Data (*.fpp)\n.fpp\nAnalyse.Document\nAnalyse Document"},
    {IDR_ANALYSE_CSV, "\nAnalyse\nAnalyse\nCSV File (*.csv)\n.csv\nAnalyse.Document\nAnalyse Document"},
};

// The extension of path, lower-cased, without the dot ("" when none).
std::string LowerExtension(const std::string& path)
{
    const std::string name = platform::FileName(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

int32_t CPlatformApp::s_bExcelSettingsChanged = 1;

// The names the libraries have beside the program on this system; the about
// box lists them under these names.
const char* const CPlatformApp::kModuleNames[kModuleCount] = {
    "", "libGaugeworks.so", "libCalculate.so", "libAnalysis.so", "libGraph.so", "libSheet.so", "libMappanel.so",
};

ProgramVersion VersionOf(const tagVerInfo& info)
{
    return {info.nMajor, info.nMinor};
}

double VersionToDouble(const tagVerInfo& info)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", info.nMajor, info.nMinor);
    // Read with '.' whatever the locale: under a decimal comma a locale
    // reader would stop at the point and give 2.0 for 2.5.
    double value = 0.0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

void ReadModuleVersion(const std::string& module, tagVerInfo& info)
{
    GetProgramVerInfo(module, &info, nullptr);
}

CPlatformApp* GetPlatformApp()
{
    return g_app;
}

CPlatformApp::CPlatformApp(ShellServices& services, PluginLoader& loader)
    : m_services(services), m_loader(loader), m_printerSetup(std::make_unique<platform::PrinterSetup>()),
      m_connectInf(tDevConnectInf::Defaults())
{
    g_app = this;
    OnCommand(ID_NEW_PROJECT, [this] { OnNewProject(); });
    OnCommand(ID_TB_NEW_PROJECT, [this] { OnNewProject(); });
    OnCommand(ID_OPEN_PROJECT, [this] { OnOpenProject(); });
    OnCommand(ID_OPEN_PROJECT2, [this] { OnOpenProject(); });
    for (uint32_t id : {ID_OPEN_DATA, ID_TB_OPEN_DATA_ANALYSE, ID_TB_OPEN_DATA, ID_OPEN_DATA2})
        OnCommand(id, [this] { OnOpenData(); });
    OnCommand(ID_OPEN_DATA_LIMITED, [this] { OpenData(true); });
    OnCommand(ID_SET_PROJECT, [this] { OnSetProject(); });
    OnCommand(ID_DATA_CONVERSION, [this] { m_services.ConvertData(); });
    OnCommand(ID_ENVIRONMENT, [this] { OnEnvironmentSettings(); });
    OnCommand(ID_CLOSE_ALL, [this] { OnCloseAll(); });
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_FILE_NEW, [this] { OnNewProject(); });
    OnCommand(ID_FILE_OPEN, [this] { OnOpenProject(); });
    // Exit closes the main window as its close button does; the window goes
    // only after the menu that delivered the command has let go of it, and
    // the end of the message loop then stops the program in order.
    OnCommand(ID_APP_EXIT, [this] {
        if (m_mainFrame)
            m_mainFrame->PostClose();
    });
    // Menu buttons whose picture does nothing: only their arrows open menus,
    // but a handler keeps them enabled.
    for (uint32_t id : {ID_TB_CHANNEL_ANALYSE, ID_TB_NONE_386, ID_TB_NEW_WINDOW_ANALYSE, ID_TB_NEW_WINDOW_PROJECT})
        OnCommand(id, [] {});
    for (uint32_t id : {ID_SET_PROJECT, ID_NEW_PROJECT, ID_OPEN_PROJECT})
        OnUpdate(id, [](platform::CommandUi& ui) { ui.Enable(true); });
}

CPlatformApp::~CPlatformApp()
{
    DestroyMainFrame();
    if (g_app == this)
        g_app = nullptr;
}

void CPlatformApp::Step(const char* what)
{
    m_startSteps.emplace_back(what);
    PutLog("Start-up: %s\n", what);
}

bool CPlatformApp::InitInstance()
{
    m_nConnectMode = 0;
    std::setlocale(LC_ALL, "");
    Step("locale");

    for (int i = 0; i < kModuleCount; ++i)
        ReadModuleVersion(kModuleNames[i], m_versions[i]);
    m_programVersion = VersionOf(m_versions[0]);
    Step("versions");

    const std::string exeDir = platform::ExecutableDir();
    platform::ChooseLanguage(exeDir);
    platform::RegisterUiStrings();
    RegisterShellStrings();
    Step("language");

    m_defaultProjectPath = platform::JoinPath(exeDir, kProjectName);
    SysData().m_szProjectPath = m_defaultProjectPath;

    if (!m_services.InitCom()) {
        Step("com failed");
        return false;
    }
    m_comInitialised = true;
    m_loader.LoadPlugin();
    m_pluginsLoaded = true;
    Step("plugins");

    RegisterTemplates();
    Step("templates");

    SysData().LoadSystemSettings(m_services.IsMapSheetSetup());
    // The Excel transfer is read from this start's INI file, not kept from
    // a program that ran before in this process.
    s_bExcelSettingsChanged = 1;
    Step("settings");

    LoadConnectInf();
    Step("connection");

    m_mainFrame = CreateMainFrame();
    if (!m_mainFrame) {
        Step("main frame failed");
        return false;
    }
    m_mainFrame->SetApp(this);
    m_mainFrame->SetDocManager(&m_docs);
    m_docs.SetMainFrame(m_mainFrame.get());
    SysData().EnumScreenFonts(m_mainFrame->ScreenFonts());
    Step("main frame");

    m_mainFrame->RestorePlacement();
    // The window is drawn before the project's devices open: it never
    // stands empty while an instrument is slow to answer.
    m_mainFrame->PaintNow();
    Step("placement");

    const std::string rescued = RescueLeftoverRecordings();
    Step("rescue");

    if (OpenDefaultProject() != 0) {
        m_mainFrame->SendCommand(ID_NEW_PROJECT);
        Step("new project");
    } else {
        Step("default project");
    }
    // Opened after the project, so that the recording the user asked to see
    // is the window on top rather than hidden behind the project's window.
    if (!rescued.empty()) {
        m_docs.OpenDocumentFile(rescued);
        Step("rescued recording");
    }
    return true;
}

int CPlatformApp::ExitInstance(int exitCode)
{
    // A start-up that ended before the record was read must not replace the
    // user's stored connection with the defaults, nor may defaults nobody
    // chose become a connection the next start tries.
    if (m_connectLoaded && m_connectChosen)
        SaveConnectInf();
    if (m_pluginsLoaded) {
        m_loader.FreePlugin();
        m_pluginsLoaded = false;
    }
    if (m_comInitialised) {
        m_services.UninitCom();
        m_comInitialised = false;
    }
    return exitCode;
}

std::unique_ptr<CMainFrame> CPlatformApp::CreateMainFrame()
{
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->Create())
        return nullptr;
    return frame;
}

void CPlatformApp::DestroyMainFrame()
{
    if (!m_mainFrame)
        return;
    m_docs.CloseAllDocuments();
    // The interval-statistics dialog is a child of the main window: it goes first.
    SysData().m_pIntervalStatDlg.reset();
    SysData().m_nIntervalStatShow = 0;
    m_mainFrame->SavePlacement();
    m_docs.SetMainFrame(nullptr);
    m_mainFrame.reset();
}

void CPlatformApp::RegisterTemplates()
{
    for (const TemplateDef& def : kTemplates) {
        const uint32_t id = def.id;
        m_docs.AddTemplate(std::make_unique<platform::DocTemplate>(
            id, def.docString, [this, id] { return m_services.MakeDocument(id); },
            [this, id] {
                std::unique_ptr<platform::ChildFrame> frame = m_services.MakeFrame(id);
                return frame ? std::move(frame) : std::make_unique<platform::ChildFrame>();
            },
            [this, id] { return m_services.MakeView(id); }));
    }
}

void CPlatformApp::LoadConnectInf()
{
    const std::string ini = GetIniFileName();
    auto read = [&](const char* key, int32_t current) {
        return platform::ProfileGetInt(kConnectSection, key, current, ini);
    };
    m_connectInf.SetSeriesCode(read("PLUG_ID", m_connectInf.GetSeriesCode()));
    m_connectInf.SetDeviceCode(read("DEV_CODE", m_connectInf.GetDeviceCode()));
    m_connectInf.SetVersionWord(read("N_VERSION", m_connectInf.GetVersionWord()));
    m_connectInf.SetSubId(read("DRV_CODE_IDX", m_connectInf.GetSubId()));
    // The interface type is a 16-bit field: a value that does not fit is a
    // damaged entry, not a type.
    const int32_t ifType = read("IFTYPE", m_connectInf.GetIfType());
    if (ifType >= 0 && ifType <= INT16_MAX)
        m_connectInf.SetIfType(int16_t(ifType));
    else
        PutLog("DEV_CONNECT_INFO: IFTYPE %d ignored\n", ifType);
    const std::string address = platform::ProfileGetString(kConnectSection, "TCP_SZ_ADDR", "", ini);
    // A longer text is refused rather than cut: a cut address is another host.
    // A serial connection keeps its port's name in the same key.
    const bool serial = m_connectInf.GetIfType() == tConnectInf::kSerial;
    if (!address.empty() && !m_connectInf.SetAddress(address) && !(serial && m_connectInf.SetPortName(address)))
        PutLog("DEV_CONNECT_INFO: TCP_SZ_ADDR \"%s\" is not an address; kept %s\n", address.c_str(),
               m_connectInf.GetAddressText().c_str());
    m_nManualConnect = read("MANUAL_CONNECT", m_nManualConnect);
    m_connectLoaded = true;
    // A stored record is one the user chose (a first start has none).
    m_connectChosen = !platform::ProfileGetString(kConnectSection, "PLUG_ID", "", ini).empty();

    const int32_t series = m_connectInf.GetSeriesCode();
    m_nConnectMode = series == 64 ? 1 : series == 4 ? 2 : 0;
}

bool CPlatformApp::SaveConnectInf()
{
    const std::string ini = GetIniFileName();
    bool ok = true;
    std::string error;
    auto write = [&](const char* key, int32_t value) {
        if (ok && !platform::ProfileWriteInt(kConnectSection, key, value, ini, &error))
            ok = false;
    };
    write("DEV_CODE", m_connectInf.GetDeviceCode());
    write("PLUG_ID", m_connectInf.GetSeriesCode());
    write("N_VERSION", m_connectInf.GetVersionWord());
    write("DRV_CODE_IDX", m_connectInf.GetSubId());
    write("IFTYPE", m_connectInf.GetIfType());
    if (ok && !platform::ProfileWriteString(kConnectSection, "TCP_SZ_ADDR",
                                            std::string_view(m_connectInf.GetAddressText()), ini, &error))
        ok = false;
    write("MANUAL_CONNECT", m_nManualConnect);
    if (!ok)
        PutLog("DEV_CONNECT_INFO not saved: %s\n", error.c_str());
    return ok;
}

int CPlatformApp::EditConnectInf(int flag, bool failed)
{
    if (!flag)
        return 1;
    if (!m_services.EditConnection(m_connectInf, failed))
        return 0;
    m_connectChosen = true;
    return 1;
}

int CPlatformApp::SetCurrentDevice(CDevice* device)
{
    m_pCurrentDevice = device;
    // A device of another series (a project of the other family opened in
    // this session) leaves the connection as it is: its code beside this
    // series would make the next new project's device of the wrong family.
    if (device && !IsOtherSeriesDevice(device->GetDeviceCode()))
        m_connectInf.SetDeviceCode(device->GetDeviceCode());
    return 0;
}

bool CPlatformApp::IsOtherSeriesDevice(int32_t deviceCode) const
{
    const int32_t series = m_connectInf.GetSeriesCode();
    bool mine = false;
    bool other = false;
    for (const PluginAbout& plugin : m_loader.LoadedPlugins())
        if (std::find(plugin.deviceCodes.begin(), plugin.deviceCodes.end(), deviceCode) != plugin.deviceCodes.end())
            (plugin.seriesCode == series ? mine : other) = true;
    return other && !mine;
}

int32_t CPlatformApp::GetCurrentDeviceCode() const
{
    if (m_pCurrentDevice && m_pCurrentDevice->IsOpen() && m_pCurrentDevice->IsConnect())
        return m_pCurrentDevice->GetDeviceCode();
    return 0;
}

int CPlatformApp::OpenDefaultProject()
{
    const std::string workDir = GetWorkDir();
    if (workDir.empty())
        return -1;
    m_defaultProjectPath = platform::JoinPath(workDir, kProjectName);
    SysData().m_szProjectPath = m_defaultProjectPath;
    if (!platform::FileExists(m_defaultProjectPath) || platform::IsDirectory(m_defaultProjectPath))
        return -2;
    SetCurrentDevice(nullptr);
    SetProjectDir(m_defaultProjectPath);
    // A project that cannot be read still counts as handled here: its
    // document has told the user why.
    m_docs.OpenDocumentFile(m_defaultProjectPath);
    return 0;
}

int CPlatformApp::IsAnalyseDocOpen(const std::string& path) const
{
    // Every analysis template: a window opened from an instrument's file
    // reads the .smf of that name too.
    for (const auto& t : m_docs.Templates()) {
        platform::Document* open = nullptr;
        if (t->GetResourceId() != IDR_MEASURE &&
            t->MatchDocType(path, &open) == platform::DocTemplate::Match::AlreadyOpen)
            return 1;
    }
    return 0;
}

int CPlatformApp::CountAnalyseDocs() const
{
    size_t count = 0;
    for (const auto& t : m_docs.Templates())
        if (t->GetResourceId() != IDR_MEASURE)
            count += t->GetDocumentCount();
    return int(count);
}

bool CPlatformApp::CloseOpenProject()
{
    platform::DocTemplate* measure = m_docs.FindTemplate("Measure");
    if (!measure)
        return false;
    if (measure->GetDocumentCount() > 0) {
        if (!measure->SaveAllModified())
            return false;
        measure->CloseAllDocuments();
    }
    return true;
}

void CPlatformApp::OnNewProject()
{
    if (SysData().RefuseWhileRecording())
        return;
    platform::DocTemplate* measure = m_docs.FindTemplate("Measure");
    if (!measure || !CloseOpenProject())
        return;
    SetCurrentDevice(nullptr);
    measure->OpenDocumentFile({}, true);
}

void CPlatformApp::OnOpenProject()
{
    if (SysData().RefuseWhileRecording())
        return;
    platform::FileRequest request;
    request.open = true;
    request.mustExist = true;
    request.filter = "Measure Project(*.smp)|*.smp|";
    request.initialDir = GetProjectDir();
    const std::optional<platform::FileAnswer> answer = platform::GetUi().ChooseFile(request);
    if (!answer)
        return;
    if (LowerExtension(answer->path) != "smp") {
        SysData().SetLastErrorText(kFileTypeError, kMessageErrorBack);
        return;
    }
    platform::DocTemplate* measure = m_docs.FindTemplate("Measure");
    if (!measure || !CloseOpenProject())
        return;
    m_defaultProjectPath = answer->path;
    SysData().m_szProjectPath = answer->path;
    SetCurrentDevice(nullptr);
    SetProjectDir(answer->path);
    measure->OpenDocumentFile(answer->path, true);
}

void CPlatformApp::OnOpenData()
{
    OpenData(false);
}

void CPlatformApp::OpenData(bool limited)
{
    if (CountAnalyseDocs() >= kMaxAnalyseWindows) {
        if (!limited)
            platform::GetUi().MessageBox(ShellString(IDS_ONLY_FOUR_ANALYSE), {}, platform::MB_OK);
        return;
    }
    if (!m_docs.FindTemplate("Analyse"))
        return;
    platform::FileRequest request;
    std::vector<std::string> accepted;
    if (m_nConnectMode == 2) {
        request.filter = "Analyse Data(*.smf;*.drt;*.fsd;*.fpp;*.dat;*.csv)|*.smf;*.drt;*.fsd;*.fpp;*.dat;*.csv|"
                         "Analyse Data(*.smf)|*.smf|Analyse Data(*.drt)|*.drt|Analyse Data(*.fsd)|*.fsd|"
                         "Analyse Data(*.fpp)|*.fpp|Analyse Data(*.dat)|*.dat|CSV File(*.csv)|*.csv|";
        accepted = {"smf", "drt", "fsd", "fpp", "dat", "csv"};
    } else {
        // Every other connection (the TW2200 series among them) records
        // .smf files and reads its instrument's .dat files: they open too.
        request.filter = "Analyse Data(*.smf;*.dat;*.csv)|*.smf;*.dat;*.csv|Analyse Data(*.smf)|*.smf|"
                         "Analyse Data(*.dat)|*.dat|CSV File(*.csv)|*.csv|";
        accepted = {"smf", "dat", "csv"};
    }
    request.open = true;
    request.mustExist = true;
    request.initialDir = RecordingsFolder();
    const std::optional<platform::FileAnswer> answer = platform::GetUi().ChooseFile(request);
    if (!answer)
        return;
    if (std::find(accepted.begin(), accepted.end(), LowerExtension(answer->path)) == accepted.end()) {
        SysData().SetLastErrorText(kFileTypeError, kMessageErrorBack);
        return;
    }
    SetDataDir(answer->path);
    m_docs.OpenDocumentFile(answer->path);
}

std::string CPlatformApp::RecordingsFolder() const
{
    if (std::string dir = GetDataDir(); !dir.empty())
        return dir;
    if (std::string dir = m_services.RecordingFolder(); !dir.empty())
        return dir;
    return platform::DocumentsDir();
}

void CPlatformApp::OnSetProject()
{
    platform::DocTemplate* measure = m_docs.FindTemplate("Measure");
    if (!measure)
        return;
    if (measure->GetDocumentCount() > 0) {
        platform::Document* doc = measure->GetDocument(0);
        if (platform::View* view = doc ? doc->FirstView() : nullptr)
            if (platform::ChildFrame* frame = view->GetParentFrame())
                frame->Activate();
        return;
    }
    if (platform::FileExists(m_defaultProjectPath) && measure->OpenDocumentFile(m_defaultProjectPath, true))
        return;
    measure->OpenDocumentFile({}, true);
}

void CPlatformApp::OnEnvironmentSettings()
{
    EnvSettings env;
    GLBL_SYSDATA& sys = SysData();
    env.arrowSize = sys.m_nArrowSize;
    env.autoMakeSheetNum = sys.m_nAutoMakeSheetNum;
    env.saveDevSetPC = sys.m_nSaveDevSetPC;
    env.printOutline = sys.m_bPrintOutline;
    env.printAuto = sys.m_bPrintAuto;
    env.printThumbnail = sys.m_bPrintThumbnail;
    env.printHeader = sys.m_bPrintHeader;
    if (!m_services.EditEnvironment(env))
        return;
    sys.m_nArrowSize = std::clamp(env.arrowSize, 0, GLBL_SYSDATA::kMaxArrowSize);
    sys.m_nAutoMakeSheetNum = std::clamp(env.autoMakeSheetNum, 0, GLBL_SYSDATA::kMaxAutoMakeSheet);
    sys.m_nSaveDevSetPC = env.saveDevSetPC ? 1 : 0;
    sys.m_bPrintOutline = env.printOutline ? 1 : 0;
    sys.m_bPrintAuto = env.printAuto ? 1 : 0;
    sys.m_bPrintThumbnail = env.printThumbnail ? 1 : 0;
    sys.m_bPrintHeader = env.printHeader ? 1 : 0;
    // The dialog also keeps the scale font in the INI file: texts drawn from now on use it.
    ReloadScaleFontSettings();
    if (m_mainFrame)
        m_mainFrame->RedrawAll();
}

void CPlatformApp::OnCloseAll()
{
    if (!m_mainFrame)
        return;
    // Closing the project window would end a PC recording's window.
    if (SysData().RefuseWhileRecording())
        return;
    if (!m_docs.SaveAllModified())
        return;
    m_docs.CloseAllDocuments();
}

void CPlatformApp::OnAppAbout()
{
    std::array<tagVerInfo, CAboutDlg::kLibraryCount> libraries{};
    for (int i = 0; i < CAboutDlg::kLibraryCount; ++i)
        libraries[size_t(i)] = m_versions[size_t(i) + 1];
    CAboutDlg dialog(m_versions[0], libraries, m_loader.LoadedPlugins());
    dialog.DoModal();
}

void CPlatformApp::OnFilePrintSetup()
{
    // The dialog changes the settings only when the user confirms.
    platform::GetUi().ChoosePrinter(*m_printerSetup);
}

std::string CPlatformApp::RescueLeftoverRecordings()
{
    // A start that ended before its record had a header left an empty
    // file: nothing to offer, it goes.
    CMeasureFile::RemoveEmptyDeviceTempFiles();
    std::vector<std::string> names;
    if (CMeasureFile().CheckDeviceTempFile(&names, nullptr) == 0)
        return {};
    platform::Ui& ui = platform::GetUi();
    const uint32_t question = platform::MB_YESNO | platform::MB_ICONQUESTION;
    if (ui.MessageBox(ShellString(IDS_RESCUE_ASK_SAVE), {}, question) != platform::IDYES) {
        if (ui.MessageBox(ShellString(IDS_RESCUE_ASK_DELETE), {}, question) == platform::IDYES)
            DeleteLeftoverRecordings();
        return {};
    }
    platform::FileRequest request;
    request.open = false;
    request.defaultExt = "smf";
    request.filter = "Analyse Data(*.smf)|*.smf|";
    request.overwritePrompt = true;
    request.initialDir = RescueFolder();
    const std::optional<platform::FileAnswer> answer = ui.ChooseFile(request);
    if (!answer)
        return {}; // the files stay for the next start
    std::string error;
    if (m_services.SaveDeviceTempFiles(answer->path, names, error)) {
        if (ui.MessageBox(ShellString(IDS_RESCUE_ASK_OPEN), {}, question) == platform::IDYES)
            return answer->path;
        return {};
    }
    PutLog("Left-over recording not saved to %s: %s\n", answer->path.c_str(), error.c_str());
    if (ui.MessageBox(ShellString(IDS_RESCUE_SAVE_FAILED), {}, question) == platform::IDYES)
        DeleteLeftoverRecordings();
    return {};
}

std::string CPlatformApp::RescueFolder()
{
    // Never the program's working folder (a source checkout under run.sh):
    // a rescued recording goes where the project's recordings go.
    const std::string work = GetWorkDir();
    std::string folder =
        m_services.RecordingFolderOf(work.empty() ? std::string() : platform::JoinPath(work, kProjectName));
    if (!folder.empty() && !platform::IsDirectory(folder)) {
        std::string error;
        if (!platform::CreateFolderPath(folder, &error)) {
            PutLog("Recording folder not made for the rescue: %s\n", error.c_str());
            folder.clear();
        }
    }
    return folder.empty() ? GetDataDir() : folder;
}

void CPlatformApp::DeleteLeftoverRecordings()
{
    std::string error;
    if (CMeasureFile().DeleteDeviceTempFile(&error))
        return;
    PutLog("Left-over recording not deleted: %s\n", error.c_str());
    platform::GetUi().MessageBox(ShellString(IDS_RESCUE_DELETE_FAILED), {}, platform::MB_OK | platform::MB_ICONERROR);
}
