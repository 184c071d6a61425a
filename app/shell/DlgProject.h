#pragma once
// CDlgProject: the page of a project's root node: the project's name, and the
// button that takes the display settings (calculation, analysis, windows
// with their sheets, alarms) of another project or analysis settings file
// into the window.

#include "app/settings/SettingsPages.h"
#include "platform/ui/Dialog.h"

#include <string>

class CTreeData;

// The window whose project the page shows.
class ProjectPageHost {
public:
    virtual ~ProjectPageHost() = default;
    // Takes the display part of the project (.smp) or analysis settings
    // (.sdf) file at path; false (the window as it was, the user told why)
    // when the file gives none.
    virtual bool ImportDisplaySettings(const std::string& path) = 0;
};

class CDlgProject : public platform::Dialog, public SettingsPage {
public:
    static constexpr int kDialogId = 161;
    static constexpr int IDC_NAME_LABEL = 1073;
    static constexpr int IDC_NAME = 1074;
    static constexpr int IDC_OPEN_DISPLAY = 1285;
    // Characters of the name the page takes.
    static constexpr size_t kNameChars = 61;

    // The page of root (created at once); host takes the display settings.
    CDlgProject(CTreeData& root, ProjectPageHost* host);
    ~CDlgProject() override;

    CTreeData* Node() const override { return &m_root; }
    platform::Dialog* PageDialog() override { return this; }

    // The edit's text as the root's name (a root only); unchanged text changes nothing.
    void UpdateProjectName();
    // Asks for a file and takes its display settings.
    void OnOpenDisplaySettings();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CTreeData& m_root;
    ProjectPageHost* m_host;
};
