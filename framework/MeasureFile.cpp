// CMeasureFile: the whole common measurement file.

#include "framework/MeasureFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "framework/DevGeneric.h"
#include "framework/Device.h"
#include "framework/Log.h"
#include "framework/PluginLoader.h"
#include "framework/RecordSettings.h"
#include "framework/Settings.h"
#include "framework/dialogs/DialogStrings.h"
#include "framework/dialogs/DlgProgress.h"
#include "platform/core/Paths.h"

namespace {

constexpr const char* kTempRecordPrefix = "$Korundex_Device_";
// A path section names another file; longer names are no path this system wrote.
constexpr int64_t kMaxPathSection = 1024;

// A device of a library that knows the code, else the generic device.
CDevice* CreateAnyDevice(int32_t code)
{
    CDevice* device = CreateProc(code);
    return device ? device : CDevGeneric::Create();
}
// One pointer for all CMeasureFile objects: opening a file with its devices and saving left-over
// record files both create their devices through it.
CMeasureFile::DeviceFactory g_factory = &CreateAnyDevice;

// "$Korundex_Device_<n>_<time>.tmp", the names devices give their record files.
bool IsTempRecordName(const std::string& name)
{
    // The prefix has 17 characters, so a name needs at least 21. This keeps prefix and extension
    // from overlapping and makes end() - 4 valid. The prefix must match in case, the extension
    // need not.
    const size_t prefix = std::strlen(kTempRecordPrefix);
    if (name.size() < prefix + 4 || name.compare(0, prefix, kTempRecordPrefix) != 0)
        return false;
    return std::equal(name.end() - 4, name.end(), ".tmp",
                      [](char c, char t) { return std::tolower(uint8_t(c)) == t; });
}

bool ReadExact(CFileEx& file, void* buffer, int64_t count) { return file.Read(buffer, count) == count; }

// True when [position, position + need) lies inside the file.
bool Inside(CFileEx& file, int64_t position, int64_t need)
{
    // The test subtracts instead of adding position and need, so large values read from a damaged
    // file cannot overflow. With a length of 100 and position 90, a need of 10 passes and 11
    // fails.
    const int64_t length = file.GetLength();
    return position >= 0 && need >= 0 && length >= 0 && position <= length && length - position >= need;
}

bool SeekInside(CFileEx& file, int64_t position, int64_t need)
{
    return Inside(file, position, need) && file.Seek(position, 0) == position;
}

// Paths compare without regard to case, as the files' names did where they came from.
bool SameFile(const std::string& a, const std::string& b)
{
    // An empty name matches nothing, not even another empty one. The four-iterator form of equal
    // also returns false when the lengths differ, so a path does not match its own beginning.
    if (a.empty())
        return false;
    const std::string x = platform::FullPath(a);
    const std::string y = platform::FullPath(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](char c, char d) { return std::tolower(uint8_t(c)) == std::tolower(uint8_t(d)); });
}

} // namespace

// A null factory brings the default back, so g_factory can be called without a check.
void CMeasureFile::SetDeviceFactory(DeviceFactory factory) { g_factory = factory ? factory : &CreateAnyDevice; }
CMeasureFile::DeviceFactory CMeasureFile::GetDeviceFactory() { return g_factory; }

CMeasureFile::CMeasureFile() = default;

CMeasureFile::~CMeasureFile()
{
    Close();
    m_file.Close();
}

// Returns 0 so that a method can store the reason and report failure in one statement. It replaces
// an earlier text; callers that want to keep a more exact one test m_error first.
int CMeasureFile::Fail(const std::string& text)
{
    m_error = text;
    return 0;
}

// ---- reading ----

int CMeasureFile::Open(const char* path)
{
    // Close lets go of the file behind a path section only, so the main file is closed separately.
    // The channel walk is reset because its remembered position belongs to the file read before.
    Close();
    m_file.Close();
    m_error.clear();
    m_ampWalk = {};
    if (!path || !m_file.Open(path, CFileEx::modeRead))
        return Fail(std::string("cannot open the file ") + (path ? path : ""));
    if (!m_code.Load(m_file))
        return Fail("the file is too short for a measurement file");
    CDataHead head;
    if (!head.Load(m_file)) {
        // Say whether the head is foreign or merely newer than this program.
        uint8_t raw[CDataHead::kSize] = {};
        // The head starts at byte 8, behind the code that m_code reads. The failed load may have
        // moved the position, so it is set again before the raw bytes are looked at.
        m_file.Seek(8, 0);
        SmfVersion v;
        if (m_file.Read(raw, sizeof raw) == int64_t(sizeof raw) && SmfTagIs(raw, "//AAA-HEAD") &&
            ParseSmfVersion(reinterpret_cast<const char*>(raw + 16), 8, v) && v > CurrentSmfVersion())
            return Fail("the file was written by a newer version of the program");
        return Fail("the head of the measurement file is missing or damaged");
    }
    // The head is taken over before the sections are loaded, as it supplies their addresses and
    // the device count that the directory is read with.
    m_head = head;
    if (!m_config.LoadAddress(m_file, m_head.GetConfigAddr()))
        return Fail("the configuration section of the measurement file is missing or damaged");
    if (!m_inf.LoadAddress(m_file, m_head.GetDataAddr(), m_head.GetDeviceNum()))
        return Fail("the data directory of the measurement file is missing or damaged");
    return 1;
}

// Closes the file that GetDeviceCommonFile opened for a path section, while m_file stays open.
// Pointers to that other file which were handed out earlier are invalid afterwards.
void CMeasureFile::Close()
{
    if (m_pathFile) {
        m_pathFile->Close();
        m_pathFile.reset();
    }
}

int CMeasureFile::GetConfig(CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm)
{
    if (!m_file.IsOpen())
        return 0;
    return m_config.Load(m_file, meas, trig, alrm);
}

// Returns the file holding the common record of device i, positioned at the record's first byte.
// That is m_file itself, or the file named by a "//PRIV-PATH" section, standing at its start. This
// object owns the result; a later call that follows a path section closes the earlier path file,
// so callers must not keep the pointer across calls.
CFileEx* CMeasureFile::GetDeviceCommonFile(int i)
{
    const int64_t addr = m_inf.GetInfAddr(i);
    uint8_t head[20];
    if (addr < 0 || !SeekInside(m_file, addr, 12) || !ReadExact(m_file, head, 12))
        return nullptr;
    // Without the path tag the 12 bytes just read are the beginning of the record itself, so the
    // position goes back to them.
    if (!SmfTagIs(head, "//PRIV-PATH"))
        return m_file.Seek(addr, 0) == addr ? &m_file : nullptr;
    if (!ReadExact(m_file, head + 12, 8))
        return nullptr;
    // A path section is a 12-byte tag, an 8-byte length and the path from byte 20 on. The length
    // is checked against the limit and the file before memory is taken for it.
    const int64_t length = platform::GetI64LE(head + 12);
    if (length <= 0 || length > kMaxPathSection || !Inside(m_file, addr + 20, length))
        return nullptr;
    std::string path(size_t(length), '\0');
    if (!ReadExact(m_file, path.data(), length))
        return nullptr;
    // The stored length may include terminating zeros; the path ends at the first one.
    path.resize(strnlen(path.c_str(), path.size()));
    path = platform::NormalizeSeparators(path);
    // Only a plain file can hold sections; anything else (a device, a pipe)
    // could block or never end.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return nullptr;
    Close();
    auto other = std::make_unique<CFileEx>();
    if (!other->Open(path.c_str(), CFileEx::modeRead))
        return nullptr;
    m_pathFile = std::move(other);
    return m_pathFile.get();
}

// Reads from where the file stands. GetDeviceCommonFile leaves it at the record, and a record file
// that was just opened stands there already.
bool CMeasureFile::ReadDevCommonInf(CFileEx& file, DEVICE_COMMON& out)
{
    return file.Read(out.data(), int64_t(DEVICE_COMMON::kSize)) == int64_t(DEVICE_COMMON::kSize);
}

// Files before 2.0 kept 16 more bytes after byte 140 of the common record.
bool CMeasureFile::ReadOldCommonInf(CFileEx& file, int64_t start, DEVICE_COMMON& out)
{
    std::vector<uint8_t> old(kOldCommonSize);
    if (file.Read(old.data(), int64_t(old.size())) != int64_t(old.size()))
        return false;
    // Bytes 0 to 139 keep their place, the 16 bytes from 140 to 155 are dropped, and everything
    // from 156 on moves down to 140.
    out.SetBytes(0, old.data(), 140);
    out.SetBytes(140, old.data() + 156, kOldCommonSize - 156);
    // A record without a channel record position takes the value at byte 12 instead.
    if (out.GetChannelRecordPosition() <= 0)
        out.SetChannelRecordPosition(out.I32(12));
    if (out.GetDataPosition() <= 0) {
        // Reading the first channel header moves the file, so the position behind the common
        // record is kept here and restored below.
        const int64_t back = file.GetPosition();
        const int64_t first = out.GetChannelRecordPosition();
        const int64_t count = out.GetChannelRecordCount();
        uint8_t header[16];
        if (first <= 0 || count < 0 || !SeekInside(file, start + first, 16) || !ReadExact(file, header, 16))
            return false;
        const int64_t length = platform::GetI32LE(header + 12);
        if (length < 0)
            return false;
        // The data is taken to follow the channel records, each as long as the first plus its
        // 16-byte header. With the first at 300, 4 records and a length of 1000, the data starts
        // at 300 + 4 * 1016 = 4364, counted from the start of the common record. The field holds
        // 32 bits, so a larger result is refused.
        const int64_t data = first + count * (length + 16);
        if (data > INT32_MAX || file.Seek(back, 0) != back)
            return false;
        out.SetDataPosition(int32_t(data));
    }
    return true;
}

// Reads the common record of device i and brings older layouts to the present one, so callers need
// not look at the version. On success the result points to out; on null, out may already hold part
// of a record and must not be used.
DEVICE_COMMON* CMeasureFile::GetDeviceCommonInf(int i, DEVICE_COMMON& out)
{
    CFileEx* file = GetDeviceCommonFile(i);
    if (!file)
        return nullptr;
    const int64_t start = file->GetPosition();
    const SmfVersion version = m_head.GetVersion();
    if (version >= SmfVersion{2, 0, 0}) {
        if (!ReadDevCommonInf(*file, out))
            return nullptr;
    } else if (start < 0 || !ReadOldCommonInf(*file, start, out)) {
        return nullptr;
    }
    if (!SmfTagIs(out.data(), "//PRIV-", 7))
        return nullptr;
    // Before 2.4 the stored trigger address is divided by the value at byte 132: 4000 with a
    // divisor of 4 becomes 1000. A divisor of zero or less leaves the address as it is.
    if (version < SmfVersion{2, 4, 0}) {
        const int64_t trigger = out.GetTriggerAddr();
        const int32_t divisor = out.I32(132);
        if (trigger > 0 && divisor > 0)
            out.SetTriggerAddr(trigger / divisor);
    }
    if (version < SmfVersion{2, 5, 0}) {
        // Files before 2.5 get zero in these three 32-bit fields, whatever they stored there.
        for (size_t at : {188u, 216u, 244u})
            out.SetI32(at, 0);
    }
    return &out;
}

// Returns the file of device i positioned at the tag of its data section, or null when the section
// is not where the common record says. The pointer follows the same ownership rule as that of
// GetDeviceCommonFile.
CFileEx* CMeasureFile::GetDataFile(int i)
{
    DEVICE_COMMON common;
    if (!GetDeviceCommonInf(i, common))
        return nullptr;
    // The common record was read from the file of device i; its start is
    // found again through the same path.
    CFileEx* file = GetDeviceCommonFile(i);
    if (!file)
        return nullptr;
    const int64_t start = file->GetPosition();
    // The data position counts from the start of the common record, not of the file, so start is
    // added before each seek.
    const int64_t offset = common.GetDataPosition();
    uint8_t tag[kSmfTagSize];
    if (start < 0 || offset <= 0 || !SeekInside(*file, start + offset, 20) || !ReadExact(*file, tag, kSmfTagSize) ||
        !SmfTagIs(tag, "//DATA-", 7))
        return nullptr;
    // Reading the tag moved the file past it; the caller gets the position of the tag itself.
    return file->Seek(start + offset, 0) == start + offset ? file : nullptr;
}

// Channel records carry their own lengths, so the one wanted is found by walking from header to
// header. A failure returns null and leaves out cleared.
AMP_INF* CMeasureFile::GetAmpInf(int i, int ch, AMP_INF& out)
{
    out.Clear();
    DEVICE_COMMON common;
    if (ch < 0 || !GetDeviceCommonInf(i, common) || ch >= common.GetChannelRecordCount())
        return nullptr;
    CFileEx* file = GetDeviceCommonFile(i);
    if (!file)
        return nullptr;
    const int64_t first = file->GetPosition() + common.GetChannelRecordPosition();
    if (common.GetChannelRecordPosition() <= 0)
        return nullptr;
    int64_t pos = first;
    int k = 0;
    // The walk goes on from the channel found last when device, file and first record are the same
    // and the target does not lie before it. Reading channel 5 after channel 4 then takes one step
    // instead of five; going back to channel 3 starts again at the first record.
    if (m_ampWalk.device == i && m_ampWalk.first == first && m_ampWalk.channel <= ch &&
        m_ampWalk.file == file->GetFileName()) {
        k = m_ampWalk.channel;
        pos = m_ampWalk.position;
    }
    for (;; ++k) {
        uint8_t header[16];
        if (!SeekInside(*file, pos, 16) || !ReadExact(*file, header, 16) || !SmfTagIs(header, "//CHINF-", 8))
            return nullptr;
        const int64_t length = platform::GetI32LE(header + 12);
        if (length < 0 || !Inside(*file, pos + 16, length))
            return nullptr;
        if (k == ch) {
            // A longer section than the record holds keeps only what fits.
            const int64_t take = std::min<int64_t>(length, int64_t(AMP_INF::kSize) - 16);
            out.SetBytes(0, header, 16);
            if (!ReadExact(*file, out.data() + 16, take))
                return out.Clear(), nullptr;
            // Remembers the start of this record, not of the next one, so asking for the same
            // channel again also finds it at once.
            m_ampWalk = {i, file->GetFileName(), first, k, pos};
            break;
        }
        // The stored length leaves out the 16-byte header, so both are added to reach the next
        // record.
        pos += 16 + length;
    }
    const SmfVersion version = m_head.GetVersion();
    // Files before 2.0 get the neutral coefficients 1 and 0 and ten zero bytes from 1024 on, in
    // place of whatever was read there.
    if (version < SmfVersion{2, 0, 0}) {
        out.SetCoeffA(1.0);
        out.SetCoeffB(0.0);
        const uint8_t zero[10] = {};
        out.SetBytes(1024, zero, 10);
    }
    if (version < SmfVersion{2, 5, 0})
        out.SetDecPoint(4);
    return &out;
}

// ---- devices ----

int CMeasureFile::Open(const char* path, CDevice** devices, int maxDevices, int64_t start, int64_t end,
                       platform::MessageTarget* wnd, uint32_t msg)
{
    // Opens all the devices asked for or none: after a failure the slots used so far are null
    // again. When maxDevices is smaller than the number in the file, only the first ones are
    // opened.
    if (!devices || !Open(path))
        return 0;
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    if (!GetConfig(meas, trig, alrm))
        return Fail("the public sections of the measurement file are missing or damaged");
    const uint32_t interval = meas.GetPeriodMicroseconds();
    const int n = std::min(GetDeviceNum(), maxDevices);
    // Set before any device reports progress, because the callback divides the bar by it.
    m_progressDevices = n;
    ShowProgress(IDS_PROGRESS_OPEN_TITLE, IDS_PROGRESS_OPEN_TEXT);
    for (int i = 0; i < n; ++i) {
        CDevice* device = g_factory(GetDeviceType(i));
        devices[i] = device;
        bool ok = device != nullptr;
        if (ok) {
            // The callback holds a pointer to this object, so it is attached for the time of the
            // call only; the device may outlive the object.
            device->SetProgressFunc(&CMeasureFile::ProgressCallBackFunc, this);
            ok = device->Open(*this, i, wnd, msg, interval, start, end) != 0;
            device->SetProgressFunc(nullptr, nullptr);
            if (ok)
                device->KeepRecordsAsRead();
        }
        if (!ok) {
            if (m_error.empty())
                m_error = "device " + std::to_string(i + 1) + " of the measurement file cannot be read";
            // Runs up to and including i, because the failed device may exist too, or be null when
            // the factory gave none. Clearing each slot keeps the caller from using a destroyed
            // device.
            for (int k = 0; k <= i; ++k) {
                if (devices[k])
                    devices[k]->Destroy();
                devices[k] = nullptr;
            }
            m_progress.reset();
            return 0;
        }
    }
    m_progress.reset();
    return 1;
}

int CMeasureFile::Open(const char* path, CDevice** devices, int maxDevices, platform::MessageTarget* wnd,
                       uint32_t msg)
{
    return Open(path, devices, maxDevices, 0, 0, wnd, msg);
}

// When the window cannot be created, m_progress stays empty and the work goes on without it.
void CMeasureFile::ShowProgress(uint32_t title, uint32_t text)
{
    m_progress.reset();
    auto progress = std::make_unique<CDlgProgress>();
    if (progress->Create(nullptr, 0, DlgString(title).c_str(), DlgString(text).c_str()))
        m_progress = std::move(progress);
}

int CMeasureFile::ProgressCallBackFunc(int index, int percent, void* self)
{
    auto* file = static_cast<CMeasureFile*>(self);
    if (!file || !file->m_progress || file->m_progressDevices <= 0)
        return 1;
    // Each device has an equal share of the bar.
    const double share = 100.0 / file->m_progressDevices;
    // A device numbered outside the saved set must not drive the bar out of range.
    const int shown = static_cast<int>(share * index + percent / 100.0 * share);
    file->m_progress->SetPercent(std::clamp(shown, 0, 100));
    return 1;
}

// ---- writing ----

int CMeasureFile::Save2(const char* path, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm, int n,
                        CDevice* const* devices, const _DEVICE_REC_RANGE* ranges)
{
    if (!path || n < 0)
        return 0;
    CFileEx out;
    if (!out.Open(path, CFileEx::modeCreate | CFileEx::modeWrite))
        return Fail(std::string("cannot create ") + path);
    out.SetUserData(m_temporary ? 1 : 0);
    // This first head reserves its place, as the section addresses are not known yet. Each address
    // is taken from the file position just before its section is written, and the head is written
    // again at the end.
    bool ok = m_code.Save(out, 0, 0) && m_head.Save(out, n, devices);
    if (ok) {
        m_head.SetConfigAddr(out.GetPosition());
        // The measuring time comes from the first device alone: 500 samples at a period of 100
        // give 50000. The value is set in the caller's meas.
        if (n > 0 && devices && devices[0])
            meas.SetMeasTime(devices[0]->GetSpannedSampleCount() * int64_t(meas.GetPeriod()));
        ok = m_config.Save(out, meas, trig, alrm) != 0;
    }
    if (ok) {
        m_head.SetDataAddr(out.GetPosition());
        ok = m_inf.Save(out, n, devices, ranges, nullptr, nullptr) != 0;
    }
    // Writes the head again over the first one, now with both addresses. It has to take the same
    // space, or it would run into the configuration section behind it.
    ok = ok && out.Seek(8, 0) == 8 && m_head.Save(out, n, devices);
    // The rename that follows must never install a file still in the cache only.
    ok = ok && platform::SyncFile(out.GetFileHandle());
    out.Close();
    if (!ok) {
        // An incomplete file is of no use to anyone, so it is removed after closing. An error text
        // that is already set is kept, as it says more than the general one.
        platform::RemoveFile(path);
        if (m_error.empty())
            m_error = std::string("writing ") + path + " failed";
        return 0;
    }
    return 1;
}

// Tries up to 100 random names and returns an empty string when all are taken. The name is only
// looked up, not reserved, so the file comes into being when Save2 creates it.
std::string CMeasureFile::MakeTempName(const std::string& folder) const
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "$GW%08x.tmp", unsigned(rd()));
        std::string path = platform::JoinPath(folder, name);
        if (!platform::FileExists(path))
            return path;
    }
    return {};
}

// Writes the complete file under a temporary name, then renames it to path, so a failed write
// leaves an existing file there untouched. Result 1 means the new file is at path. After a failed
// rename m_keptTemp names the file that holds the data.
int CMeasureFile::Save(const char* path, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm, int n,
                       CDevice* const* devices, const _DEVICE_REC_RANGE* ranges, int useTemp)
{
    m_error.clear();
    m_keptTemp.clear();
    if (!path || !*path || n < 0 || (n > 0 && !devices))
        return Fail("nothing to save");
    // Checked before a byte is written: the rename at the end would replace
    // a file the user protected as readily as any other.
    if (std::string why; !platform::MayReplaceFile(path, &why))
        return Fail(why);
    m_progressDevices = n;
    ShowProgress(IDS_PROGRESS_SAVE_TITLE, IDS_PROGRESS_SAVE_TEXT);
    for (int i = 0; i < n; ++i)
        if (devices[i])
            devices[i]->SetProgressFunc(&CMeasureFile::ProgressCallBackFunc, this);

    // Saving onto the very file an analysed device reads: the device must
    // be moved over to the new file afterwards.
    const bool ontoDeviceFile = n > 0 && devices[0] && useTemp && devices[0]->IsAnalyzeMode() &&
                                !devices[0]->IsAnalyzeTmpFileUse() && SameFile(devices[0]->GetFileName(), path);
    // The temporary file goes into the target's own folder, so the rename does not have to cross
    // from one file system to another.
    std::string folder = platform::FileDir(platform::FullPath(path));
    if (folder.empty())
        folder = GetWorkDir();
    const std::string temp = MakeTempName(folder);
    // Holds during Save2 only, which passes it to the output file as user data; it is cleared
    // right after, whether the writing succeeded or not.
    m_temporary = ontoDeviceFile ? 1 : 0;
    int result = temp.empty() ? 0 : Save2(temp.c_str(), meas, trig, alrm, n, devices, ranges);
    m_temporary = 0;
    if (temp.empty())
        Fail("no temporary file name is free in " + folder);

    if (result) {
        // The devices let go of the old file before the rename replaces it. They are opened again
        // below even when the rename fails, since they would otherwise be left without data.
        if (ontoDeviceFile)
            for (int i = 0; i < n; ++i)
                if (devices[i])
                    devices[i]->CloseDataFile();
        std::string error;
        if (!platform::RenameFile(temp, path, &error)) {
            // The new file is complete and may be the only copy of the data:
            // keep it and say where it is.
            m_keptTemp = temp;
            Fail("the saved file could not be moved to " + std::string(path) + " (" + error + "); it was kept as " +
                 temp);
            result = 0;
        }
        if (ontoDeviceFile) {
            // Either the new file (moved) or the untouched old one is at path.
            CMeasureFile reader;
            if (!reader.Open(path)) {
                result = 0;
            } else {
                for (int i = 0; i < n; ++i) {
                    // Device i was saved as entry i of the directory, so the same index finds its
                    // section in the reader. The position is where its common record starts, which
                    // may differ from the one in the old file.
                    CFileEx* f = devices[i] ? reader.GetDeviceCommonFile(i) : nullptr;
                    if (!f)
                        continue;
                    const int64_t position = f->GetPosition();
                    if (result)
                        devices[i]->RenameDataFile(temp.c_str(), path);
                    // The new file may hold only a part of the recording.
                    if (devices[i]->ReopenDataFile(path, position))
                        devices[i]->SetSampleCount(devices[i]->GetDeviceCommonInf()->GetSampleCount());
                }
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!devices[i])
            continue;
        // The modified mark goes only after a successful save, so unsaved data stays marked. The
        // callback is taken off in both cases, as it points to this object.
        if (result)
            devices[i]->SetModified(0);
        devices[i]->SetProgressFunc(nullptr, nullptr);
    }
    m_progress.reset();
    return result;
}

int CMeasureFile::Save(const char* path, CDataPubMeas& meas, CDataPubTrig& trig, CDataPubAlrm& alrm, int n,
                       CDevice* const* devices, int64_t start, int64_t end, int useTemp)
{
    // Gives each device the same range. A negative n yields an empty list here and is refused by
    // the Save it calls.
    std::vector<_DEVICE_REC_RANGE> ranges(size_t(std::max(n, 0)), _DEVICE_REC_RANGE{start, end});
    return Save(path, meas, trig, alrm, n, devices, ranges.data(), useTemp);
}

// ---- left-over temporary record files ----

int CMeasureFile::CheckDeviceTempFile(std::vector<std::string>* names, std::vector<int32_t>* codes)
{
    // Finds the record files in the work folder and returns how many are readable. Both lists are
    // optional and are filled in step, so names[k] belongs to codes[k].
    const std::string dir = GetWorkDir();
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only a plain file can be a record: opening anything else under that
        // name (a pipe in a shared folder) could block start-up.
        std::error_code typeError;
        if (!IsTempRecordName(name) || !it->is_regular_file(typeError))
            continue;
        found.push_back(platform::JoinPath(dir, name));
    }
    // A directory is listed in no fixed order; sorting gives the devices the same order on each
    // run.
    std::sort(found.begin(), found.end());
    int count = 0;
    for (const std::string& path : found) {
        CFileEx file;
        DEVICE_COMMON common;
        // A file that is too short for a common record, such as an empty one, or that does not
        // begin with the tag is passed over and not counted.
        if (!file.Open(path.c_str(), CFileEx::modeRead) || !ReadDevCommonInf(file, common) ||
            !SmfTagIs(common.data(), "//PRIV-", 7))
            continue;
        if (names)
            names->push_back(path);
        if (codes)
            codes->push_back(common.GetDeviceCode());
        ++count;
    }
    return count;
}

// Collects the names first and removes the files afterwards, so the folder does not change while
// it is being listed. A file counts as removed when its settings went too; other cases are logged.
int CMeasureFile::RemoveEmptyDeviceTempFiles()
{
    const std::string dir = GetWorkDir();
    std::vector<std::string> empty;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError, sizeError;
        if (IsTempRecordName(name) && it->is_regular_file(typeError) && it->file_size(sizeError) == 0 && !sizeError)
            empty.push_back(platform::JoinPath(dir, name));
    }
    int removed = 0;
    for (const std::string& path : empty) {
        std::string why;
        if (platform::RemoveFile(path, &why) && CRecordSettings::RemoveFor(path, &why))
            ++removed;
        else
            PutLog("Empty record file %s not removed: %s\n", path.c_str(), why.c_str());
    }
    return removed;
}

// Returns 1 when nothing was left behind, else 0. The reasons are added to error, one per line,
// after any text the caller already has there.
int CMeasureFile::DeleteDeviceTempFile(std::string* error)
{
    std::vector<std::string> names;
    CheckDeviceTempFile(&names, nullptr);
    int all = 1;
    const auto failed = [&](const std::string& why) {
        all = 0;
        if (error)
            *error += (error->empty() ? "" : "\n") + why;
    };
    for (const std::string& name : names) {
        std::string why;
        // A file that has vanished in the meantime counts as deleted, and its settings are then
        // removed as well. While the record file is still there, its settings stay with it.
        if (!platform::RemoveFile(name, &why) && platform::FileExists(name))
            failed(why);
        else if (!CRecordSettings::RemoveFor(name, &why))
            failed(why);
    }
    // Settings whose record file has gone serve nothing any more.
    const std::string dir = GetWorkDir();
    std::vector<std::string> settings;
    std::vector<std::string> ofRecords;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // Any entry with a record name protects its settings here, even one that
        // CheckDeviceTempFile did not recognise and that was therefore not deleted.
        if (IsTempRecordName(name))
            ofRecords.push_back(CRecordSettings::PathFor(platform::JoinPath(dir, name)));
        else if (CRecordSettings::IsSettingsName(name) && it->is_regular_file(typeError))
            settings.push_back(platform::JoinPath(dir, name));
    }
    for (const std::string& path : settings) {
        if (std::find(ofRecords.begin(), ofRecords.end(), path) != ofRecords.end())
            continue;
        std::string why;
        if (!platform::RemoveFile(path, &why) && platform::FileExists(path))
            failed(why);
    }
    return all;
}

// Builds one measurement file from the record files left in the work folder. The public sections
// are copied, because period and measuring time are changed on the way; a null one is replaced by
// its defaults.
int CMeasureFile::Save(const char* path, const CDataPubMeas* meas, const CDataPubTrig* trig, const CDataPubAlrm* alrm)
{
    CDataPubMeas m;
    CDataPubTrig t;
    CDataPubAlrm a;
    if (meas)
        m = *meas;
    if (trig)
        t = *trig;
    if (alrm)
        a = *alrm;
    std::vector<std::string> names;
    std::vector<int32_t> codes;
    if (CheckDeviceTempFile(&names, &codes) == 0)
        return 0;
    std::vector<CDevice*> devices;
    for (size_t k = 0; k < names.size(); ++k) {
        CDevice* device = g_factory(codes[k]);
        if (!device)
            continue;
        // The index counts the devices opened so far, not the files found, so a file that cannot
        // be opened leaves no gap.
        if (device->Open(names[k].c_str(), int(devices.size()), nullptr, 0, nullptr))
            devices.push_back(device);
        else
            device->Destroy();
    }
    int result = 0;
    if (!devices.empty()) {
        // The devices may have stopped at different lengths, so all are saved up to the shortest:
        // counts of 1000, 950 and 980 give the range 0 to 950 for each.
        int64_t smallest = devices[0]->GetSampleCount();
        for (CDevice* d : devices)
            smallest = std::min(smallest, d->GetSampleCount());
        std::vector<_DEVICE_REC_RANGE> ranges(devices.size(), _DEVICE_REC_RANGE{0, smallest});
        // The period is taken from the first device and holds for the whole file; the exponent is
        // set to 0 along with it.
        m.SetPeriod(int32_t(devices[0]->GetGeneralSampleRate()));
        m.SetPeriodExp(0);
        result = Save(path, m, t, a, int(devices.size()), devices.data(), ranges.data(), 0);
    }
    for (CDevice* d : devices) {
        // A record file that did not reach a saved file is the only copy of
        // its recording: marked modified, Close keeps it.
        d->SetModified(result ? 0 : 1);
        d->SetProgressFunc(nullptr, nullptr);
        d->Close();
        d->Destroy();
    }
    return result;
}
