// CDevTW2200: the device's temporary files: the one-line text file that
// remembers an index's temporary record file name, the settings file beside
// a temporary record file, the copy of a record file into a new temporary
// record file, and the opening of a left-over record file so that it can be
// saved after all.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200Virtual.h"
#include "TW8400/FileTW2200.h"
#include "framework/Log.h"
#include "framework/RecordSettings.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {

// A remembered name is a path; anything longer is not one of ours.
constexpr int64_t kTempTextLimit = 4096;

// A name for index's new temporary record file that names no existing
// file: two copies within one second would otherwise share the time stamp
// and the second would overwrite the first.
std::string FreshTmpRecFileName(int index)
{
    const std::string base = CDevice::GetTmpRecFIleName(index);
    if (!platform::FileExists(base))
        return base;
    const size_t dot = base.rfind('.');
    for (int n = 1; n < 1000; ++n) {
        std::string name = base.substr(0, dot) + "-" + std::to_string(n) + base.substr(dot);
        if (!platform::FileExists(name))
            return name;
    }
    return {};
}

} // namespace

int CDevTW2200::Open(const char* file, int index, platform::MessageTarget* owner, uint32_t msg, uint32_t* rate)
{
    if (m_open)
        Close();
    if (!file || !*file)
        return 0;
    CloseRecordFiles();
    OpenLogsForFile(index);
    m_reader = std::make_unique<CFileTW2200>(nullptr, m_common.get(), &m_ext, m_model);
    if (m_reader->Open(file, 1, 2) != 0 || m_reader->ReadHeader(true) != 0) {
        PutErrorLog("CDevTW2200::Open(): %s: %s\n", file, m_reader->GetErrorText().c_str());
        CloseRecordFiles();
        return 0;
    }
    m_driver = std::make_unique<CDriverTW2200Virtual>(m_model.deviceSeries);
    m_driver->SetNoHardware(1);
    m_openMode = 3;
    m_index = index;
    m_owner = owner;
    m_noticeMsg = msg;
    m_inited = 0;
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_amps.assign(size_t(m_model.channelSlots), nullptr);
    const uint32_t fileRate = m_common->GetSamplingPeriod();
    m_generalSampleTime = fileRate;
    AdoptRunSettings(file);
    // Without its settings a recorded channel still gives its samples, as
    // a channel of the default settings.
    for (int c = 0; c < m_reader->GetChannelPerRecode(); ++c) {
        const int ch = m_reader->GetChannelNumber(c);
        if (ch >= 1 && ch <= kMaxChannels && size_t(ch) > m_amps.size())
            m_amps.resize(size_t(ch), nullptr);
        if (ch >= 1 && ch <= kMaxChannels && !m_amps[size_t(ch - 1)])
            m_amps[size_t(ch - 1)] = CreateAmp(CAmpTW2200General::INPUT_UNREAD, ch);
    }
    // Close keeps the file unless it was saved (Save clears the mark).
    m_tmpRecFileName = file;
    // The samples are counted at the period the program recorded them at,
    // as an analysed recording counts them.
    if (m_generalSampleTime > 0 && fileRate > 0 && m_generalSampleTime != fileRate) {
        m_reader->SetViewSamplingRate(m_generalSampleTime);
        SetSampleCount(m_reader->GetVirtualSampleCount());
    } else {
        SetSampleCount(m_reader->GetSamplePoint());
    }
    if (rate)
        *rate = m_generalSampleTime;
    SetChDataIndex();
    m_open = 1;
    return 1;
}

bool CDevTW2200::AdoptRunSettings(const std::string& recordFile)
{
    const std::string path = CRecordSettings::PathFor(recordFile);
    CRecordSettings settings;
    const std::string why = [&]() -> std::string {
        if (!platform::FileExists(path))
            return path + ": missing";
        std::string error;
        if (!settings.Read(path, &error))
            return error;
        if (settings.common.GetTag() != m_common->GetTag() ||
            settings.common.GetDeviceCode() != m_common->GetDeviceCode() ||
            settings.common.GetDeviceType() != m_common->GetDeviceType() ||
            settings.common.GetSerialNo() != m_common->GetSerialNo())
            return path + ": the settings of another device";
        if (settings.setup.size() != size_t(m_model.deviceExtSize) || settings.channelSlots > m_model.channelSlots)
            return path + ": not the settings of this instrument family";
        for (int c = 0; c < m_reader->GetChannelPerRecode(); ++c)
            if (!settings.Find(m_reader->GetChannelNumber(c)))
                return path + ": no settings of recorded channel " + std::to_string(m_reader->GetChannelNumber(c));
        return {};
    }();
    if (!why.empty()) {
        // The samples are rescued all the same; whoever wonders at raw
        // counts in the saved file finds why in the logs.
        PutErrorLog("CDevTW2200::Open(): %s; the channels of %s get their default settings\n", why.c_str(),
                    recordFile.c_str());
        PutLog("CDevTW2200::Open(): %s; the channels of %s get their default settings\n", why.c_str(),
               recordFile.c_str());
        return false;
    }
    // The records as the run had them; what the record file keeps of its
    // samples stays the record file's.
    const DEVICE_COMMON fromFile = *m_common;
    const DEVICE_EXT_TW2200 extFromFile = m_ext;
    *m_common = settings.common;
    m_common->SetDataType(fromFile.GetDataType());
    m_common->SetDataFormat(fromFile.GetDataFormat());
    m_common->SetRecordedChannels(fromFile.GetRecordedChannels());
    m_common->SetSamplingPeriod(fromFile.GetSamplingPeriod());
    m_common->SetSampleCount(fromFile.GetSampleCount());
    std::memcpy(m_ext.data(), settings.setup.data(), settings.setup.size());
    TakeRecordFileFields(extFromFile);
    m_amps.assign(size_t(settings.channelSlots), nullptr);
    for (const CRecordSettings::Channel& c : settings.channels)
        m_amps[size_t(c.number - 1)] = MakeChannelOfRecord(c.number, c.inf);
    if (settings.generalSampleTime > 0)
        m_generalSampleTime = settings.generalSampleTime;
    return true;
}

void CDevTW2200::TakeRunSettings()
{
    auto settings = std::make_unique<CRecordSettings>();
    settings->channelSlots = int32_t(std::min<size_t>(m_amps.size(), CRecordSettings::kMaxChannelSlots));
    for (int ch = 1; ch <= settings->channelSlots; ++ch) {
        CRecordSettings::Channel c;
        c.number = ch;
        if (GetAmpPtr(ch) && GetAmpInf(ch, c.inf))
            settings->channels.push_back(c);
    }
    {
        std::lock_guard lock(m_runSettingsLock);
        m_runSettings = std::move(settings);
        m_runSettingsPath = CRecordSettings::PathFor(m_tmpRecFileName);
    }
    WriteRunSettings();
}

void CDevTW2200::WriteRunSettings()
{
    std::lock_guard lock(m_runSettingsLock);
    if (!m_runSettings || m_runSettingsPath.empty())
        return;
    {
        platform::Lock device(m_deviceLock);
        m_runSettings->common = *m_common;
    }
    {
        // A save on the windows' thread writes the recording conditions into it.
        std::lock_guard file(m_recordFileLock);
        m_runSettings->setup.assign(m_ext.data(), m_ext.data() + m_model.deviceExtSize);
    }
    // The individual scan interval a recording by the PC set aside is the
    // device's all the same: a rescued run keeps it as a saved one does.
    {
        std::lock_guard file(m_recordFileLock);
        if (m_individualSetAside) {
            DEVICE_EXT_TW2200 kept = m_ext;
            kept.SetI32(DEVICE_EXT_TW2200::kFixedInterval, m_individualOn);
            kept.SetI32(m_model.IsTW2200() ? DEVICE_EXT_TW2200::kScanInterval2200
                                           : DEVICE_EXT_TW2200::kScanInterval8400,
                        m_individualValue);
            m_runSettings->setup.assign(kept.data(), kept.data() + m_model.deviceExtSize);
        }
    }
    m_runSettings->generalSampleTime = m_generalSampleTime;
    std::string error;
    if (!m_runSettings->Write(m_runSettingsPath, &error))
        PutErrorLog("CDevTW2200: the settings of the recording are not kept beside it: %s\n", error.c_str());
}

void CDevTW2200::RemoveTempRecordFile(const std::string& name)
{
    RemoveFile(name);
    CRecordSettings::RemoveFor(name);
}

std::string CDevTW2200::TempTextPath(int index)
{
    const std::string dir = platform::TempDir();
    if (dir.empty() || !platform::IsDirectory(dir))
        return {};
    char name[48];
    std::snprintf(name, sizeof name, "tw2200.temp%d", index);
    return platform::JoinPath(dir, name);
}

int CDevTW2200::SetTempFile(const std::string& text, int index)
{
    const std::string path = TempTextPath(index);
    if (path.empty())
        return 0;
    std::string error;
    if (!platform::WriteFileAtomic(path, text + "\n", &error)) {
        PutErrorLog("CDevTW2200::SetTempFile(): %s\n", error.c_str());
        return 0;
    }
    return 1;
}

void CDevTW2200::GetTempFile(std::string& text, int index)
{
    if (!text.empty())
        return;
    const std::string path = TempTextPath(index);
    if (path.empty())
        return;
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::Read);
    if (h == platform::kInvalidFile) {
        PutLog("!!FileNotFound(%s)\n", path.c_str());
        return;
    }
    std::string line(size_t(kTempTextLimit) + 1, '\0');
    const int64_t got = platform::ReadFile(h, line.data(), kTempTextLimit + 1);
    platform::CloseFile(h);
    if (got <= 0)
        return;
    line.resize(size_t(got));
    const size_t end = line.find_first_of("\r\n");
    if (end == std::string::npos && got > kTempTextLimit)
        return; // no line within the limit: not a name this device wrote
    line.resize(end == std::string::npos ? line.size() : end);
    if (line.find('\0') != std::string::npos)
        return;
    text = line;
}

void CDevTW2200::RemoveTempFile(int index)
{
    RemoveFile(TempTextPath(index));
}

int CDevTW2200::CopyTemporary(int index, CFileTW2200* source)
{
    // The reception writes through the writer while it runs: the files are
    // not swapped under it.
    if (!source || IsReceiving() || m_recKind.load() >= 0 || GetRecState() != 0)
        return 1;
    const std::string name = FreshTmpRecFileName(index);
    if (name.empty())
        return 1;
    // The copy is written over working copies of the records: the source
    // may be the reader, which reads through the device's own records.
    DEVICE_COMMON common = *m_common;
    DEVICE_EXT_TW2200 ext = m_ext;
    {
        CFileTW2200 copy(nullptr, &common, &ext, m_model);
        if (copy.Open(name.c_str(), 0) != 0) {
            PutErrorLog("CDevTW2200::CopyTemporary(): cannot create %s\n", name.c_str());
            return 1;
        }
        copy.ClearAll();
        common.SetSamplingPeriod(source->GetSamplingRate());
        copy.CopyChannels(*source);
        const bool copied = copy.WriteHeader() == 0 && copy.WriteAllRecord(*source) == 1 &&
                            !copy.HasWriteError() && copy.WriteHeader() == 0;
        copy.Close();
        if (!copied) {
            // The device keeps reading what it read before.
            PutErrorLog("CDevTW2200::CopyTemporary(): the copy into %s failed\n", name.c_str());
            RemoveFile(name);
            return 1;
        }
    }
    // The copy is read back whole before the device gives up its source.
    {
        CFileTW2200 check(nullptr, &common, &ext, m_model);
        if (check.Open(name.c_str(), 1, 2) != 0 || check.ReadHeader(true) != 0) {
            PutErrorLog("CDevTW2200::CopyTemporary(): cannot read %s back\n", name.c_str());
            RemoveFile(name);
            return 1;
        }
    }
    SetTempFile(name, index);
    m_tempTextIndex = index;
    if (m_writer)
        m_writer->Close();
    const uint32_t viewRate = m_reader ? m_reader->GetViewSamplingRate() : 0;
    source->Close();
    // A record file made over the records clears their channel count: the
    // copy's records go in after the reader is made.
    auto reader = std::make_unique<CFileTW2200>(nullptr, m_common.get(), &m_ext, m_model);
    *m_common = common;
    m_ext = ext;
    // The copy is now what the device reads and saves; the section it was
    // read from is no longer used, and an earlier temporary record file of
    // the device's own goes as Close would take it.
    if (!m_tmpRecFileName.empty() && m_tmpRecFileName != name && m_keepTmpFile == 0 && IsModified() == 0 &&
        IsRecTmpFileName(m_tmpRecFileName.c_str()))
        RemoveTempRecordFile(m_tmpRecFileName);
    m_tmpRecFileName = name;
    m_analyzeSection = -1;
    m_reader = std::move(reader);
    m_reader->SetDataOffsetPoint(-1);
    if (m_reader->Open(name.c_str(), 1, 2) != 0 || m_reader->ReadHeader(false) != 0) {
        PutErrorLog("CDevTW2200::CopyTemporary(): cannot read %s\n", name.c_str());
        return 1;
    }
    if (viewRate)
        m_reader->SetViewSamplingRate(viewRate);
    // Left behind by a crash, the copy is rescued with its settings.
    TakeRunSettings();
    return 0;
}
