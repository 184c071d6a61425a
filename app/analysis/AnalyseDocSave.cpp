// CAnalyseDoc: saving the analysed data (.smf) and the window's settings
// (.sdf), the question when a modified window closes, and Save As.

#include "app/analysis/AnalyseDoc.h"

#include "app/analysis/AnalyseIds.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ProjectArchive.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "framework/Log.h"
#include "framework/MeasureFile.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiStrings.h"

namespace {

constexpr uint32_t kYellow = 0x0000FFFF;

// A path that a save may write in place: an existing file that opens for
// writing and that the user has not marked read-only.
bool IsWritableFile(const std::string& path)
{
    if (path.empty() || !platform::FileExists(path) || platform::IsDirectory(path) ||
        platform::IsWriteProtected(path))
        return false;
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::ReadWrite);
    if (h == platform::kInvalidFile)
        return false;
    platform::CloseFile(h);
    return true;
}

} // namespace

void CAnalyseDoc::RegisterSaveCommands()
{
    OnCommand(ID_FILE_SAVE, [this] {
        std::string path = GetPathName();
        if (!IsWritableFile(path) && !AskSavePath(path))
            return;
        DoSave(path);
    });
    for (uint32_t id : {ID_ANA_FILE_SAVE_AS, ID_ANA_SAVE_AS_TOOLBAR, ID_ANA_SAVE_AS_MENU})
        OnCommand(id, [this] { OnFileSaveAs(); });
}

bool CAnalyseDoc::OnSaveDocument(const std::string& path)
{
    std::vector<CDevice*> devices;
    for (CDevice* device : m_tree.Devices())
        if (device && device->IsOpen())
            devices.push_back(device);
    if (devices.empty()) {
        ShowMessage(AnalyseString(IDS_ANA_SAVE_NO_DEVICE), kYellow);
        return false;
    }
    // The data and its settings file go together: neither is written when
    // the user has protected either.
    const std::string settings = SettingsPathOf(path);
    for (const std::string& target : {path, settings})
        if (platform::IsWriteProtected(target)) {
            PutLog("Saving %s: %s is write-protected\n", path.c_str(), target.c_str());
            platform::GetUi().MessageBox(platform::SaveFailedText(target), {},
                                         platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
    CMeasureFile file;
    bool saved = false;
    {
        // Saving onto the recording's own file closes and opens the devices'
        // data files: the display readers keep out meanwhile.
        DisplayLock lock(*this);
        saved = file.Save(path.c_str(), m_PubMeas, m_PubTrig, m_PubAlrm, int(devices.size()), devices.data(), 0, 0,
                          m_bSaveThroughTemp) != 0;
    }
    if (!saved) {
        PutLog("Saving %s: %s\n", path.c_str(), file.GetErrorText().c_str());
        platform::GetUi().MessageBox(AnalyseString(IDS_ANA_SAVE_FAILED), {}, platform::MB_OK);
        return false;
    }
    if (!SaveTree(settings))
        return false;
    m_strDataPath = path;
    m_strSettingsPath = settings;
    platform::Document::SetModifiedFlag(false);
    return true;
}

bool CAnalyseDoc::SaveTree(const std::string& path)
{
    if (!m_tree.Root())
        return true;
    std::string error;
    if (CProjectArchive::SaveTreeToFile(*m_tree.Root(), path, &error))
        return true;
    PutLog("Saving %s: %s\n", path.c_str(), error.c_str());
    platform::GetUi().MessageBox(platform::SaveFailedText(path), {}, platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

bool CAnalyseDoc::DoSave(const std::string& path)
{
    if (!OnSaveDocument(path))
        return false;
    SetPathName(path);
    platform::Document::SetModifiedFlag(false);
    return true;
}

bool CAnalyseDoc::AskSavePath(std::string& path)
{
    platform::FileRequest request;
    request.open = false;
    request.defaultExt = "smf";
    request.fileName = m_strDataPath;
    request.filter = AnalyseString(IDS_ANA_SAVE_FILTER);
    request.overwritePrompt = true;
    const std::optional<platform::FileAnswer> answer = platform::GetUi().ChooseFile(request);
    if (!answer)
        return false;
    path = answer->path;
    return true;
}

bool CAnalyseDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const std::string name = platform::FileName(GetPathName().empty() ? m_strDataPath : GetPathName());
    const int answer = platform::GetUi().MessageBox(
        platform::FormatString(platform::kUiModule, platform::IDS_UI_SAVE_CHANGES, name), {},
        platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDNO)
        return true;
    // A file that cannot be written in place (a read-only one, or none yet,
    // as after opening an instrument's file) asks for a path first.
    std::string path = GetPathName();
    if (!IsWritableFile(path) && !AskSavePath(path))
        return false;
    return DoSave(path);
}

bool CAnalyseDoc::IsOpenElsewhere(const std::string& path) const
{
    if (m_isOpenElsewhere)
        return m_isOpenElsewhere(path);
    const CPlatformApp* app = GetPlatformApp();
    return app && app->IsAnalyseDocOpen(path) != 0;
}

void CAnalyseDoc::OnFileSaveAs()
{
    std::string path;
    if (!AskSavePath(path))
        return;
    if (IsOpenElsewhere(path)) {
        const std::string text = FormatArgs(AnalyseString(IDS_ANA_FILE_OPEN_ELSEWHERE), {platform::FileName(path)});
        platform::GetUi().MessageBox(text, {}, platform::MB_OK);
        return;
    }
    DoSave(path);
}

bool CAnalyseDoc::SaveForNextStart()
{
    if (!IsModified())
        return true;
    if (!m_tree.Root() || m_strDataPath.empty())
        return false;
    const std::string settings = SettingsPathOf(m_strDataPath);
    std::string error;
    if (!CProjectArchive::SaveTreeToFile(*m_tree.Root(), settings, &error)) {
        PutLog("Settings of %s not kept at the end: %s\n", m_strDataPath.c_str(), error.c_str());
        return false;
    }
    platform::Document::SetModifiedFlag(false);
    return true;
}
