#pragma once
// CAboutDlg: the version box (dialog 101): the program's name and version
// over a list of the version of every library and every loaded device
// plug-in, and an OK button.

#include "app/shell/PluginLoader.h"
#include "framework/Settings.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <string>
#include <vector>

class CAboutDlg : public platform::Dialog {
public:
    static constexpr int kDialogId = 101;
    static constexpr int IDC_ABOUT_PROGRAM = 1047;
    static constexpr int IDC_ABOUT_MODULES = 1048;
    static constexpr int kLibraryCount = 6;

    // libraries: the versions of CPlatformApp::kModuleNames' libraries
    // (Gaugeworks, Calculate, Analysis, Graph, Sheet, Mappanel) in that order.
    CAboutDlg(const tagVerInfo& program, const std::array<tagVerInfo, kLibraryCount>& libraries,
              std::vector<PluginAbout> plugins);

    // "Korundex Version 2.5" with the build letter when there is one.
    std::string ProgramText() const;
    // One line per library, then one per plug-in.
    std::string ModulesText() const;
    // 'A' for build-high 1, ...; a blank for 0 or a value beyond 'Z'.
    static char BuildLetter(const tagVerInfo& version);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    tagVerInfo m_program;
    std::array<tagVerInfo, kLibraryCount> m_libraries;
    std::vector<PluginAbout> m_plugins;
};
