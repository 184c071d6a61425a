// CMeasureDoc: the names of a recording's files and the saving of a finished
// run as a .smf file with the window's .sdf settings file beside it.

#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TreeData.h"
#include "framework/Log.h"
#include "framework/MeasureFile.h"
#include "framework/MeasureFileSections.h"
#include "framework/Settings.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WaitCursor.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Takes off one trailing slash or backslash. A path of a single character stays as it is, so a
// bare "/" does not become empty: "data/" gives "data", "/" gives "/".
std::string StripTrailingSeparator(std::string folder)
{
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// The settings file of a recording: only the extension changes.
std::string SettingFileOf(const std::string& recordFile)
{
    const std::string name = platform::FileName(recordFile);
    // The dot is looked for in the file name alone, so a dot in a folder name does not count. For
    // "a/b.smf" the name has 5 characters with its dot at 1, so the first 7 - (5 - 1) = 3
    // characters, "a/b", are kept.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return recordFile + ".sdf";
    return recordFile.substr(0, recordFile.size() - (name.size() - dot)) + ".sdf";
}

} // namespace

// A folder that is there already counts as made. On failure the user is told here, so callers can
// give up without a message of their own.
bool CMeasureDoc::MakeFolder(const std::string& folder)
{
    if (platform::IsDirectory(folder))
        return true;
    std::string error;
    if (platform::CreateFolderPath(folder, &error))
        return true;
    PutLog("Recording folder not made: %s\n", error.c_str());
    platform::GetUi().MessageBox(AcqString(IDS_FOLDER_NOT_MADE) + "\n\"" + folder + "\"", {},
                                 platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

// Decides whether the file of run seq may be written; false when the user refuses or a file in
// question is open for replay. With a repeat total of 3 and files 001 and 003 present, seq 0 asks
// once, naming 001. A yes puts both into m_overwriteAgreed, and seq 2 then passes without a
// question.
bool CMeasureDoc::MayWrite(int seq, const std::string& file, const std::function<std::string(int)>& seriesFile)
{
    if (seq <= 0)
        m_overwriteAgreed.clear();
    // The first file of a series stands for the whole series: every file of
    // it that is there already is asked about once, now. A later file that
    // appeared meanwhile is asked about on its own: nothing is overwritten
    // unasked.
    std::vector<std::string> existing;
    // A time-stamped name carries the clock of its own run, so the later names of a series are not
    // known yet at its first file; just the file at hand is checked.
    const bool stamped = Recording() && Recording()->TimeStampFlag();
    if (seq == 0 && !stamped) {
        for (int n = 0; n < std::max(SysData().m_nRepeatTotal, 1); ++n)
            if (platform::FileExists(seriesFile(n)))
                existing.push_back(seriesFile(n));
    } else if (platform::FileExists(file) && (seq <= 0 || m_overwriteAgreed.count(file) == 0)) {
        existing.push_back(file);
    }
    if (existing.empty())
        return true;
    CPlatformApp* app = GetPlatformApp();
    for (const std::string& path : existing)
        if (app && app->IsAnalyseDocOpen(path)) {
            platform::GetUi().MessageBox(AcqFormat(IDS_FILE_OPEN_IN_REPLAY, {platform::FileName(path)}), {},
                                         platform::MB_OK | platform::MB_ICONWARNING);
            return false;
        }
    const int answer = platform::GetUi().MessageBox(AcqFormat(IDS_FILE_EXISTS, {existing.front()}), {},
                                                    platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES)
        return false;
    m_overwriteAgreed.insert(existing.begin(), existing.end());
    return true;
}

// Goes one level down into the sub folder when it is set and exists, else gives the recording
// folder itself. The result is empty without settings or when the folder is missing. The day
// folder is left out.
std::string CMeasureDoc::RecordingFolderToBrowse() const
{
    std::unique_ptr<RecordingSettings> rec = Recording();
    if (!rec)
        return {};
    std::string folder = StripTrailingSeparator(platform::NormalizeSeparators(rec->Folder()));
    if (folder.empty() || !platform::IsDirectory(folder))
        return {};
    if (rec->SubFolderFlag() && !rec->SubFolderName().empty()) {
        const std::string sub = platform::JoinPath(folder, rec->SubFolderName());
        if (platform::IsDirectory(sub))
            return sub;
    }
    return folder;
}

// Builds the names for run seq and returns 1, or 0 without settings, when a folder cannot be made
// or when writing is refused. The members are set after the checks, so a 0 leaves the former names
// in place. With base "Test" and no time stamp, seq -1 gives "Test.smf" and seq 0 gives
// "Test001.smf".
int CMeasureDoc::MakeRecordFileName(int seq)
{
    std::unique_ptr<RecordingSettings> rec = Recording();
    if (!rec)
        return 0;
    // Every sequence number below -1 only computes the names.
    const bool check = seq >= -1;
    // Comes before the names are built because the day folder and the time stamp are read from the
    // texts it refreshes.
    SysData().UpdateClockTexts();

    std::string folder = StripTrailingSeparator(platform::NormalizeSeparators(rec->Folder()));
    if (check && !MakeFolder(folder))
        return 0;
    if (rec->SubFolderFlag()) {
        folder = platform::JoinPath(folder, rec->SubFolderName());
        if (check && !MakeFolder(folder))
            return 0;
    }
    if (rec->DayFolderFlag()) {
        folder = platform::JoinPath(folder, SysData().m_strToday);
        if (check && !MakeFolder(folder))
            return 0;
    }

    const std::string base = rec->BaseName();
    const std::string suffix = rec->TimeStampFlag() ? SysData().m_strNowFileSuffix : std::string();
    auto nameOf = [&](int n) {
        if (n < 0)
            return base + suffix + ".smf";
        char number[16];
        std::snprintf(number, sizeof number, "%03d", n + 1);
        return base + number + suffix + ".smf";
    };
    const std::string file = platform::JoinPath(folder, nameOf(seq));

    if (check && !MayWrite(seq, file, [&](int n) { return platform::JoinPath(folder, nameOf(n)); }))
        return 0;

    rec->SetLastFolder(folder);
    m_strRecordFolder = folder + "/";
    m_strRecordFile = file;
    m_strSettingFile = SettingFileOf(file);
    return 1;
}

bool CMeasureDoc::SaveRecordFile(int state)
{
    CTreeData* root = Root();
    std::unique_ptr<RecordingSettings> rec = Recording();
    if (!root || !rec)
        return false;
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    meas.SetMeasText(root->Name());
    const uint32_t interval = rec->IntervalUs();
    if (interval > 0 && interval <= uint32_t(INT32_MAX)) {
        meas.SetPeriod(int32_t(interval));
        meas.SetPeriodExp(0);
    }

    std::vector<CDevice*> taken;
    bool data = false;
    for (int i = 0; i < DeviceCount(); ++i) {
        CDevice* device = Device(i);
        if (!device || !device->IsConnect())
            continue;
        // A run recorded on the PC takes in the connected devices; a run recorded in the devices
        // takes just those whose IsDeviceRecordable gives 1.
        if (state == RUNSTATE_PC_RECORD_END || (state == RUNSTATE_DEV_RECORD_END && device->IsDeviceRecordable() == 1)) {
            taken.push_back(device);
            data = data || device->GetSampleCount() != 0;
        }
    }
    // One device with samples is enough to save, and taken devices without samples then go into
    // the file too. With no samples at all the result is false and no message appears.
    if (taken.empty() || !data)
        return false;

    platform::WaitCursor wait;
    CMeasureFile file;
    if (!file.Save(m_strRecordFile.c_str(), meas, trig, alrm, int(taken.size()), taken.data(), int64_t(0),
                   int64_t(0), 1)) {
        // The devices keep their record files (the writer marks them
        // unsaved): the next start offers them for saving.
        for (CDevice* device : taken)
            device->SetModified(1);
        std::string text = AcqString(IDS_SAVE_FAILED);
        if (!file.GetErrorText().empty())
            text += "\n" + file.GetErrorText();
        text += "\n" + AcqString(IDS_SAVE_FAILED_KEPT);
        PutLog("Recording not saved to %s: %s\n", m_strRecordFile.c_str(), file.GetErrorText().c_str());
        platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // What is saved is never offered for a rescue: a crash after this finds
    // no record file of the run.
    for (CDevice* device : taken)
        device->DropSavedRecordFile();
    // File > Open stored data file starts where the newest recording went.
    SetDataDir(m_strRecordFile);
    std::string error;
    // The recording itself is written by now, so a failed settings file puts a text on the message
    // line but the result stays true.
    if (!SaveTreeFile(m_strSettingFile, &error)) {
        PutLog("Settings of the recording not saved to %s: %s\n", m_strSettingFile.c_str(), error.c_str());
        SysData().SetLastErrorText(AcqString(IDS_SAVE_FAILED), kMessageErrorBack);
    }
    return true;
}
