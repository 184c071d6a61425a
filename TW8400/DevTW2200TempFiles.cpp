// CDevTW2200: the device's temporary files: the one-line text file that
// remembers an index's temporary record file name, the copy of a record
// file into a new temporary record file, and the opening of a left-over
// record file so that it can be saved after all.

#include <cstdio>
#include <string>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200Virtual.h"
#include "TW8400/FileTW2200.h"
#include "framework/Log.h"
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
    m_reader = std::make_unique<CFileTW2200>(nullptr, m_common.get(), &m_ext);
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
    // The record file keeps the numbers of its channels, not their settings:
    // each recorded channel gets a channel object of the default settings.
    for (CAmp*& amp : m_amps) {
        delete amp;
        amp = nullptr;
    }
    m_amps.assign(size_t(kMaxChannels), nullptr);
    for (int c = 0; c < m_reader->GetChannelPerRecode(); ++c) {
        const int ch = m_reader->GetChannelNumber(c);
        if (ch >= 1 && ch <= kMaxChannels && !m_amps[size_t(ch - 1)])
            m_amps[size_t(ch - 1)] = CreateAmp(CAmpTW2200General::INPUT_UNREAD, ch);
    }
    // Close keeps the file unless it was saved (Save clears the mark).
    m_tmpRecFileName = file;
    m_generalSampleTime = m_common->GetSamplingPeriod();
    SetSampleCount(m_reader->GetSamplePoint());
    if (rate)
        *rate = m_generalSampleTime;
    SetChDataIndex();
    m_open = 1;
    return 1;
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
        CFileTW2200 copy(nullptr, &common, &ext);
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
        CFileTW2200 check(nullptr, &common, &ext);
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
    auto reader = std::make_unique<CFileTW2200>(nullptr, m_common.get(), &m_ext);
    *m_common = common;
    m_ext = ext;
    // The copy is now what the device reads and saves; the section it was
    // read from is no longer used, and an earlier temporary record file of
    // the device's own goes as Close would take it.
    if (!m_tmpRecFileName.empty() && m_tmpRecFileName != name && m_keepTmpFile == 0 && IsModified() == 0 &&
        IsRecTmpFileName(m_tmpRecFileName.c_str()))
        RemoveFile(m_tmpRecFileName);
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
    return 0;
}
