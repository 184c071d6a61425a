#pragma once
// CPlatformApp: the application object. Starts the program in a fixed order
// (settings, plug-ins, templates, main frame, rescue of left-over
// recordings, the last project), holds the connection record kept in the INI
// file and the current device, carries the application's commands and stops
// the program in order.

#include "app/shell/DevConnectInf.h"
#include "framework/Settings.h"
#include "platform/ui/Command.h"
#include "platform/ui/DocManager.h"

#include <array>
#include <compare>
#include <memory>
#include <string>
#include <vector>

class CDevice;
class CMainFrame;
class PluginLoader;
class ShellServices;
namespace platform {
struct PrinterSetup;
}

// A program version as files and modules carry it; compared as numbers, so
// that 2.10 is newer than 2.5.
struct ProgramVersion {
    int32_t major = 0;
    int32_t minor = 0;
    auto operator<=>(const ProgramVersion&) const = default;
};
ProgramVersion VersionOf(const tagVerInfo& info);
// Major and minor as "%d.%d" read as a number: for showing only, never for
// comparing (2.10 reads as 2.1).
double VersionToDouble(const tagVerInfo& info);
// Fills info for a module ("libGaugeworks.so"; empty: the program). A module
// without version information leaves info as it was.
void ReadModuleVersion(const std::string& module, tagVerInfo& info);

class CPlatformApp : public platform::CommandTarget {
public:
    static constexpr int kModuleCount = 7;
    static constexpr int kMaxAnalyseWindows = 4;
    // The program (no name), then its libraries by their file names, in the
    // order their versions are read and shown.
    static const char* const kModuleNames[kModuleCount];

    CPlatformApp(ShellServices& services, PluginLoader& loader);
    ~CPlatformApp() override;
    CPlatformApp(const CPlatformApp&) = delete;
    CPlatformApp& operator=(const CPlatformApp&) = delete;

    // Start-up; false ends the program (ExitInstance still runs).
    bool InitInstance();
    // Shut-down in order; returns exitCode.
    int ExitInstance(int exitCode = 0);
    // What start-up did, in order (also written to the log).
    const std::vector<std::string>& StartSteps() const { return m_startSteps; }

    void LoadConnectInf();
    bool SaveConnectInf();
    // The connection dialog on the program's record (flag 0: nothing asked);
    // failed: the record is a connection that failed, shown as it was given.
    int EditConnectInf(int flag, bool failed = false);
    tDevConnectInf& ConnectInf() { return m_connectInf; }
    int32_t GetManualConnect() const { return m_nManualConnect; }
    // Whether the connection record is one the user chose (stored in the INI
    // file or confirmed in the connection dialog), not the defaults.
    bool IsConnectionChosen() const { return m_connectChosen; }
    int SetCurrentDevice(CDevice* device);
    CDevice* GetCurrentDevice() const { return m_pCurrentDevice; }
    int32_t GetCurrentDeviceCode() const;
    int32_t GetConnectMode() const { return m_nConnectMode; }
    int GetMaxChannelCount() const { return m_nConnectMode == 1 ? 300 : 32; }
    // 0 opened, -1 no work folder, -2 no project file there.
    int OpenDefaultProject();
    const std::string& GetDefaultProjectPath() const { return m_defaultProjectPath; }
    int IsAnalyseDocOpen(const std::string& path) const;
    int CountAnalyseDocs() const;

    void OnNewProject();
    void OnOpenProject();
    void OnOpenData();
    void OnSetProject();
    void OnEnvironmentSettings();
    void OnCloseAll();
    void OnAppAbout();
    // The print set-up dialog over the program's printer settings.
    void OnFilePrintSetup();
    // The printer, paper and orientation that printing uses (chosen with
    // Printer settings; kept for the session as the framework kept them).
    platform::PrinterSetup& GetPrinterSetup() { return *m_printerSetup; }

    const tagVerInfo& ModuleVersion(int index) const { return m_versions.at(index); }
    const ProgramVersion& GetProgramVersion() const { return m_programVersion; }
    platform::DocManager& Docs() { return m_docs; }
    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    // Closes the main window's documents and the window itself (after the
    // message loop, or in tests).
    void DestroyMainFrame();

    // Set by the acquisition frame's Excel settings and cleared by it.
    static int32_t s_bExcelSettingsChanged;

protected:
    // Makes, creates and returns the main frame; null when it cannot be made.
    virtual std::unique_ptr<CMainFrame> CreateMainFrame();

private:
    void Step(const char* what);
    void RegisterTemplates();
    // Offers to save (or delete) the record files an earlier run left; returns
    // the saved file when the user wants it opened, else an empty path.
    std::string RescueLeftoverRecordings();
    // Where the rescue's save dialog opens: the recording folder of the
    // project that opens next (made when missing, as a run makes it).
    std::string RescueFolder();
    void DeleteLeftoverRecordings();
    bool CloseOpenProject();
    void OpenData(bool limited);
    // Where a dialog for recordings starts: the folder of the last one opened
    // or recorded, else the open project's recording folder, else the
    // documents folder; never the folder the program was started from.
    std::string RecordingsFolder() const;
    // Whether only plug-ins of another series than the connection's make devices of this code.
    bool IsOtherSeriesDevice(int32_t deviceCode) const;

    ShellServices& m_services;
    PluginLoader& m_loader;
    platform::DocManager m_docs;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<platform::PrinterSetup> m_printerSetup;
    tDevConnectInf m_connectInf;
    int32_t m_nManualConnect = 0;
    CDevice* m_pCurrentDevice = nullptr;
    int32_t m_nConnectMode = 0;
    std::array<tagVerInfo, kModuleCount> m_versions{};
    ProgramVersion m_programVersion;
    std::string m_defaultProjectPath;
    std::vector<std::string> m_startSteps;
    bool m_comInitialised = false;
    bool m_connectLoaded = false;
    bool m_connectChosen = false;
    bool m_pluginsLoaded = false;
};

// The running application object (null outside its lifetime).
CPlatformApp* GetPlatformApp();
