// CAnalyseDoc: saving the analysed data (.smf) and the window's settings
// (.sdf), the question when a modified window closes, Save and Save As.
//
// A save writes only what it has to: the settings file always, the
// recording only where the window's recording does not stand as it is (a
// new path, a converted file, or channel records the user changed). A file
// that is not the window's own is replaced only when the user chose it.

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
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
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

bool CAnalyseDoc::SamePath(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() &&
           platform::NormalizeSeparators(platform::FullPath(a)) == platform::NormalizeSeparators(platform::FullPath(b));
}

void CAnalyseDoc::RegisterSaveCommands()
{
    // "Save" and the toolbar's "Data save" keep the window where it stands.
    for (uint32_t id : {ID_FILE_SAVE, ID_ANA_SAVE_AS_TOOLBAR})
        OnCommand(id, [this] { SaveInPlace(); });
    for (uint32_t id : {ID_ANA_FILE_SAVE_AS, ID_ANA_SAVE_AS_MENU})
        OnCommand(id, [this] { OnFileSaveAs(); });
}

std::vector<uint32_t> CAnalyseDoc::RecordChangeCounts() const
{
    std::vector<uint32_t> counts;
    for (CDevice* device : m_tree.Devices())
        counts.push_back(device ? device->GetRecordChangeCount() : 0);
    return counts;
}

void CAnalyseDoc::SetRecordingPath(const std::string& path)
{
    m_strRecordingPath = path;
    m_savedRecordChanges = RecordChangeCounts();
}

bool CAnalyseDoc::RecordingNeedsSaving(const std::string& path) const
{
    return m_strRecordingPath.empty() || !SamePath(path, m_strRecordingPath) || !platform::FileExists(path) ||
           RecordChangeCounts() != m_savedRecordChanges;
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
    const bool data = RecordingNeedsSaving(path);
    // The data and its settings file go together: neither is written when
    // the user has protected one that would be.
    const std::string settings = SettingsPathOf(path);
    for (const std::string& target : {path, settings})
        if ((data || target == settings) && platform::IsWriteProtected(target)) {
            PutLog("Saving %s: %s is write-protected\n", path.c_str(), target.c_str());
            platform::GetUi().MessageBox(platform::SaveFailedText(target), {},
                                         platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
    if (data) {
        CMeasureFile file;
        bool saved = false;
        {
            // Saving onto the recording's own file closes and opens the
            // devices' data files: the display readers keep out meanwhile.
            DisplayLock lock(*this);
            saved = file.Save(path.c_str(), m_PubMeas, m_PubTrig, m_PubAlrm, int(devices.size()), devices.data(), 0,
                              0, m_bSaveThroughTemp) != 0;
        }
        if (!saved) {
            PutLog("Saving %s: %s\n", path.c_str(), file.GetErrorText().c_str());
            std::string text = AnalyseString(IDS_ANA_SAVE_FAILED) + "\n" + path;
            if (!file.GetErrorText().empty())
                text += "\n" + file.GetErrorText();
            platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
        // The recording stands at path now, as the window has it.
        SetRecordingPath(path);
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

std::string CAnalyseDoc::ProposedSavePath() const
{
    if (!m_strRecordingPath.empty())
        return m_strRecordingPath;
    // A converted file has no recording of its own yet: the name of its
    // source with ".smf", or, where that or its settings file stands, the
    // first free name after it.
    auto isFree = [](const std::string& smf) {
        return !platform::FileExists(smf) && !platform::FileExists(SettingsPathOf(smf));
    };
    if (isFree(m_strDataPath))
        return m_strDataPath;
    // (The data path of a converted file always ends in its extension.)
    const std::string stem = m_strDataPath.substr(0, m_strDataPath.rfind('.'));
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + ".smf";
        if (isFree(candidate))
            return candidate;
    }
    return m_strDataPath;
}

bool CAnalyseDoc::AskSavePath(std::string& path)
{
    platform::FileRequest request;
    request.open = false;
    request.defaultExt = "smf";
    request.fileName = ProposedSavePath();
    request.filter = AnalyseString(IDS_ANA_SAVE_FILTER);
    request.overwritePrompt = true;
    const std::optional<platform::FileAnswer> answer = platform::GetUi().ChooseFile(request);
    if (!answer)
        return false;
    path = answer->path;
    return true;
}

bool CAnalyseDoc::ChooseSavePath(std::string& path)
{
    if (!AskSavePath(path))
        return false;
    if (IsOpenElsewhere(path)) {
        const std::string text = FormatArgs(AnalyseString(IDS_ANA_FILE_OPEN_ELSEWHERE), {platform::FileName(path)});
        platform::GetUi().MessageBox(text, {}, platform::MB_OK);
        return false;
    }
    return true;
}

bool CAnalyseDoc::SaveInPlace()
{
    // A window without a recording file of its own (a converted file), or
    // whose file cannot be written in place, asks where to save.
    std::string path = m_strRecordingPath;
    if (!IsWritableFile(path) && !ChooseSavePath(path))
        return false;
    return DoSave(path);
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
    return SaveInPlace();
}

bool CAnalyseDoc::IsOpenElsewhere(const std::string& path) const
{
    if (m_isOpenElsewhere)
        return m_isOpenElsewhere(path);
    // Another analysis window that stands for the file or reads its data.
    CPlatformApp* app = GetPlatformApp();
    if (!app)
        return false;
    for (const auto& t : app->Docs().Templates())
        for (size_t i = 0; i < t->GetDocumentCount(); ++i) {
            const auto* other = dynamic_cast<const CAnalyseDoc*>(t->GetDocument(i));
            if (other && other != this &&
                (SamePath(path, other->GetPathName()) || SamePath(path, other->m_strRecordingPath) ||
                 SamePath(path, other->m_strReadPath)))
                return true;
        }
    return false;
}

void CAnalyseDoc::OnFileSaveAs()
{
    std::string path;
    if (ChooseSavePath(path))
        DoSave(path);
}

bool CAnalyseDoc::SaveForNextStart()
{
    if (!IsModified())
        return true;
    // Without a recording of its own the settings have no file to go beside.
    if (!m_tree.Root() || m_strRecordingPath.empty())
        return false;
    const std::string settings = SettingsPathOf(m_strRecordingPath);
    std::string error;
    if (!CProjectArchive::SaveTreeToFile(*m_tree.Root(), settings, &error)) {
        PutLog("Settings of %s not kept at the end: %s\n", m_strRecordingPath.c_str(), error.c_str());
        return false;
    }
    platform::Document::SetModifiedFlag(false);
    return true;
}
