/*
 * Shows the root node of a project as a settings page and writes the edited name back into that
 * node's record. Losing focus in the edit and OK both end in UpdateProjectName, which marks the
 * document modified only when the stored bytes change. The button asks for a file, checks its type
 * and leaves the import itself to the host window.
 */
#include "app/shell/DlgProject.h"

#include "app/shell/DisplaySettingsImport.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"


CDlgProject::CDlgProject(CTreeData& root, ProjectPageHost* host)
    : Dialog(ShellString(IDS_PROJECT_PAGE), true), m_root(root), m_host(host)
{
    Create();
}

// The window goes while the members still exist, because the control handlers capture this.
CDlgProject::~CDlgProject() { DestroyWindow(); }

void CDlgProject::OnCreateControls()
{
    using platform::ControlKind;
    AddControl(IDC_NAME_LABEL, ControlKind::Static, ShellString(IDS_PROJECT_NAME), platform::Place{0, 0});
    AddControl(IDC_NAME, ControlKind::Edit, {}, platform::Place{1, 0});
    AddControl(IDC_OPEN_DISPLAY, ControlKind::Button, ShellString(IDS_OPEN_DISPLAY_SETTINGS), platform::Place{2, 0});
    On(IDC_NAME, platform::Notify::KillFocus, [this] { UpdateProjectName(); });
    On(IDC_OPEN_DISPLAY, platform::Notify::Clicked, [this] { OnOpenDisplaySettings(); });
}

bool CDlgProject::OnInitDialog()
{
    SetText(IDC_NAME, m_root.Name());
    return true;
}

void CDlgProject::OnOK() { UpdateProjectName(); }

void CDlgProject::UpdateProjectName()
{
    if (m_root.Kind() != TreeKind::kRoot || !IsCreated())
        return;
    // The name takes 61 bytes of the edit's text, cut before a character,
    // never inside one.
    const std::string cp932 = platform::Utf8ToCp932(GetText(IDC_NAME));
    // The limit counts CP932 bytes: 60 single-byte characters followed by a double-byte one make
    // 62 bytes, and 60 are kept.
    const std::string name = cp932.substr(0, platform::Cp932FitLength(cp932, kNameChars));
    if (name == m_root.Record().RawName())
        return;
    m_root.Record().SetRawName(name);
    m_root.FixNameDbcsTail();
    m_root.MarkDocumentModified();
}

void CDlgProject::OnOpenDisplaySettings()
{
    platform::FileRequest request;
    request.open = true;
    request.mustExist = true;
    request.filter = ShellString(IDS_DISPLAY_DATA_FILTER);
    const auto answer = platform::GetUi().ChooseFile(request);
    if (!answer)
        return;
    if (!CDisplaySettingsImport::IsDisplaySettingsFile(answer->path)) {
        SysData().SetLastErrorText(ShellString(IDS_FILE_TYPE_ERROR), kMessageErrorBack);
        return;
    }
    // Without a host the chosen file is ignored; the result is not needed, since the host reports
    // its own failures.
    if (m_host)
        m_host->ImportDisplaySettings(answer->path);
}
