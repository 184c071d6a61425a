#pragma once
// KorundexProgram: the whole program as main() starts it — the program's own
// services with every window family registered, the device plug-ins through
// the framework's loader, and the application object. End-to-end tests build
// the program through this same class.

#include <memory>

class CPlatformApp;
class FrameworkPluginLoader;
class ProgramServices;
class ProgramSettingsPages;

class KorundexProgram {
public:
    KorundexProgram();
    ~KorundexProgram();
    KorundexProgram(const KorundexProgram&) = delete;
    KorundexProgram& operator=(const KorundexProgram&) = delete;

    // Start-up in order; false when the program must end (call Stop anyway).
    bool Start();
    // Runs the message loop while the main window is open; a stop signal
    // (the session ending, Ctrl+C) ends the program in order without asking
    // anyone (EndOnStopSignal). Returns the loop's exit code.
    int RunMessageLoop();
    // A stop signal: a run under way is stopped and its recording saved, the
    // windows' unsaved settings are kept for the next start, then the main
    // window closes, which closes the devices. Nobody is asked: no one may
    // be there to answer.
    void EndOnStopSignal();
    // Closes the main window once the running handler returned, as its close
    // button does: the frame may refuse (a recording runs) or ask first.
    void RequestClose();
    // Closes the main window if it is still there and shuts down in order;
    // returns exitCode.
    int Stop(int exitCode);

    CPlatformApp& App() { return *m_app; }
    ProgramServices& Services() { return *m_services; }

private:
    std::unique_ptr<ProgramServices> m_services;
    std::unique_ptr<FrameworkPluginLoader> m_plugins;
    std::unique_ptr<ProgramSettingsPages> m_pages;
    std::unique_ptr<CPlatformApp> m_app;
    // Every modified document keeps its unsaved work without asking.
    void KeepUnsavedWork();

    bool m_stopped = false;
    bool m_ending = false; // a stop signal is being carried out
};
