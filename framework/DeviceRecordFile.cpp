// CDevice: the temporary record file and the device's own sections of a
// measurement file. Layout, from the start of a device's sections:
// DEVICE_COMMON (2,336 bytes), the device library's setup block, one
// 1,130-byte channel record per channel, then (in a measurement file only) a
// 20-byte "//DATA-" header, then the lines of samples.
//
// Everything read back from a file is checked against the bytes the file
// really holds before it is used: a header is hostile until proven sound.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/FileEx.h"
#include "framework/RecordSettings.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"

namespace {

// These codes go to SetLastError. A full disk has its own code, so that WriteRecordData can tell
// it from other failed writes.
constexpr int kErrRead = 17;
constexpr int kErrWrite = 18;
constexpr int kErrSeek = 19;
constexpr int kErrProcess = 20;
constexpr int kErrDiskFull = 25;

// The sizes are signed 64-bit like the file lengths, so a subtraction such as size - kCommonSize
// on a short file goes negative and fails its check instead of wrapping to a huge value.
constexpr int64_t kCommonSize = int64_t(DEVICE_COMMON::kSize);
constexpr int64_t kAmpInfSize = int64_t(AMP_INF::kSize);
constexpr int64_t kDataHeaderSize = 20;
constexpr const char kTmpPrefix[] = "$Korundex_Device_";
// The array's size includes the terminating zero, which is not part of the prefix.
constexpr size_t kTmpPrefixLength = sizeof kTmpPrefix - 1;

std::string ErrorText(int err)
{
    std::string text;
    return GetErrorStr(uint32_t(err), text);
}

// A short write counts as a failure, just like an error; ReadAll treats a file that ends too early
// the same way.
bool WriteAll(platform::FileHandle file, const void* data, int64_t size)
{
    return platform::WriteFile(file, data, size) == size;
}

bool ReadAll(platform::FileHandle file, void* data, int64_t size)
{
    return platform::ReadFile(file, data, size) == size;
}

// Moves by 0 from the current position, which changes nothing and reports where the handle stands.
// Callers treat a negative result as failure.
int64_t Position(platform::FileHandle file) { return platform::SeekFile(file, 0, 1); }

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts are needed because tolower is undefined for negative values, which a plain char
    // outside ASCII can have.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The low 32 bits of a 64-bit distance, as the record's offset fields hold them.
int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

} // namespace

// ---- names ----

std::string CDevice::GetTmpRecFIleName(int number)
{
    std::tm local{};
    platform::ToLocalTime(platform::UnixTimeNow(), local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[128];
    std::snprintf(name, sizeof name, "%s%d_%s.%s", kTmpPrefix, number, stamp, "tmp");
    return platform::JoinPath(GetWorkDir(), name);
}

// Tests the prefix, the characters up to the next underscore and the last three letters of the
// extension; the time stamp is not looked at. Prefix and extension match in either case.
int CDevice::IsRecTmpFileName(const char* path)
{
    if (!path)
        return 0;
    const std::string file = platform::FileName(path);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return 0;
    // Both views point into the local string, which must stay alive and unchanged until the last
    // test.
    const std::string_view name(file.data(), dot);
    const std::string_view ext(file.data() + dot, file.size() - dot); // with its dot
    if (name.size() < kTmpPrefixLength || !SameIgnoringCase(name.substr(0, kTmpPrefixLength), kTmpPrefix))
        return 0;
    const std::string_view rest = name.substr(kTmpPrefixLength);
    // Without an underscore the whole rest is taken as the number, and a single character that is
    // no digit refuses the name. An empty number passes.
    const std::string_view number = rest.substr(0, rest.find('_'));
    for (char c : number)
        if (c < '0' || c > '9')
            return 0;
    if (ext.size() < 3 || !SameIgnoringCase(ext.substr(ext.size() - 3), "tmp"))
        return 0;
    return 1;
}

void CDevice::DropSavedRecordFile()
{
    // A file kept on purpose (UNDELETE_TMP_FILE), one not saved whole, one
    // still written and one that is not a record file of a run stay.
    if (m_openMode != 1 || m_keepTmpFile != 0 || IsModified() != 0 || GetRecState() != 0 ||
        m_tmpRecFileName.empty() || !IsRecTmpFileName(m_tmpRecFileName.c_str()))
        return;
    std::string error;
    // A file that is already gone counts as removed: only a failed removal with the file still
    // there is logged. In that case the settings kept for the file stay too.
    if (!platform::RemoveFile(m_tmpRecFileName, &error) && platform::FileExists(m_tmpRecFileName))
        PutLog("CDevice::DropSavedRecordFile(): %s\n", error.c_str());
    else if (!CRecordSettings::RemoveFor(m_tmpRecFileName, &error))
        PutLog("CDevice::DropSavedRecordFile(): %s\n", error.c_str());
}

// ---- handles ----

int CDevice::OpenDataFile(const char* path)
{
    if (!path)
        return 0;
    std::string error;
    if (m_openMode == 1 || IsAnalyzeTmpFileUse()) {
        m_recWriteFile = OpenFileForWrite(path, &error);
        if (m_recWriteFile == platform::kInvalidFile) {
            PutErrorLog("CDevice::OpenDataFile():Open Write File Error: %s\n", error.c_str());
            return 0;
        }
    }
    m_recReadFile = OpenFileForRead(path, &error);
    if (m_recReadFile == platform::kInvalidFile) {
        PutErrorLog("CDevice::OpenDataFile():Open Read File Error: %s\n", error.c_str());
        if (m_recWriteFile != platform::kInvalidFile) {
            platform::CloseFile(m_recWriteFile);
            m_recWriteFile = platform::kInvalidFile;
        }
        return 0;
    }
    return 1;
}

void CDevice::CloseDataFile()
{
    if (m_recWriteFile != platform::kInvalidFile)
        platform::CloseFile(m_recWriteFile);
    if (m_recReadFile != platform::kInvalidFile)
        platform::CloseFile(m_recReadFile);
    // Resetting both makes a second call harmless.
    m_recWriteFile = platform::kInvalidFile;
    m_recReadFile = platform::kInvalidFile;
}

// The device reads its samples from a file that has just been saved. Only a
// read handle is opened: a write handle is created anew, which would empty
// the very file that holds the recording.
int CDevice::ReopenDataFile(const char* path, int64_t position)
{
    if (!path)
        return 0;
    CloseDataFile();
    std::string error;
    const platform::FileHandle file = OpenFileForRead(path, &error);
    if (file == platform::kInvalidFile) {
        PutErrorLog("CDevice::OpenDataFile():Open Read File Error: %s\n", error.c_str());
        return 0;
    }
    const int64_t size = platform::FileLength(file);
    DEVICE_COMMON common;
    // Compared by subtraction, since position + kCommonSize could overflow for a very large
    // position.
    bool ok = size >= 0 && position >= 0 && position <= size - kCommonSize;
    if (ok && platform::SeekFile(file, position, 0) != position) {
        PutLog("CDevice::ReopenDataFile():Seek Error: %s\n", ErrorText(errno).c_str());
        SetLastError(kErrSeek);
        platform::CloseFile(file);
        return 0;
    }
    ok = ok && ReadAll(file, common.data(), kCommonSize);
    // The data must lie behind the common record and inside the file.
    const int64_t dataPosition = common.GetDataPosition();
    // The data position counts from the start of the device's sections, not from the start of the
    // file, so its limit is what remains behind position.
    ok = ok && dataPosition >= kCommonSize && dataPosition <= size - position;
    if (!ok) {
        PutLog("CDevice::ReopenDataFile():Read Error: no device sections at %lld of %s\n",
               static_cast<long long>(position), path);
        SetLastError(kErrRead);
        platform::CloseFile(file);
        return 0;
    }
    int64_t dataStart = position + dataPosition;
    if (platform::SeekFile(file, dataStart, 0) != dataStart) {
        PutLog("CDevice::ReopenDataFile():Seek Error: %s\n", ErrorText(errno).c_str());
        SetLastError(kErrSeek);
        platform::CloseFile(file);
        return 0;
    }
    *m_common = common;
    // The header before the samples is optional, and m_recStartPos must point at the first sample
    // either way. With sections at 500 and a data position of 6,856 the data starts at 7,356, or
    // at 7,376 when the 20 bytes are there.
    char head[kDataHeaderSize];
    if (ReadAll(file, head, kDataHeaderSize) && std::memcmp(head, "//DATA-", 7) == 0)
        dataStart += kDataHeaderSize;
    m_recReadFile = file;
    m_recStartPos = dataStart;
    return 1;
}

// ---- header ----

void CDevice::KeepRecordsAsRead()
{
    m_recordsAsRead.assign(m_amps.size(), AMP_INF{});
    // A channel without an object is written as it stands (empty).
    m_channelApplied.assign(m_amps.size(), 1);
    for (size_t i = 0; i < m_amps.size(); ++i)
        if (m_amps[i]) {
            m_amps[i]->GetAmpInf(m_recordsAsRead[i]);
            m_channelApplied[i] = 0;
        }
    m_commentAsRead = GetDevComment();
}

// The comment adds one while it differs from the text kept by KeepRecordsAsRead; setting the old
// text again takes that one back.
uint32_t CDevice::GetRecordChangeCount()
{
    return m_channelChanges.load() + (GetDevComment() != m_commentAsRead ? 1u : 0u);
}

// Writes the common record twice. The first pass holds its place so that the sections behind it
// land where they belong; their offsets are known only afterwards, and the second pass stores
// them. With a setup block of 100 bytes and 8 channels, the channel records start at 2,436 and the
// data at 2,436 + 9,040 = 11,476. With common null the device's own record is filled in.
int CDevice::SaveHeader(platform::FileHandle file, DEVICE_COMMON* common, int64_t, int64_t lineCount, int32_t index,
                        void* setup, int setupSize)
{
    DEVICE_COMMON& rec = common ? *common : *m_common;
    // All offsets in the record are distances from here, so the sections can stand anywhere in a
    // larger file.
    const int64_t start = Position(file);
    if (start < 0) {
        PutLog("CDevice::SaveHeader():Get Common Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    if (index >= 0)
        rec.SetIndex(index);
    if (!WriteAll(file, rec.data(), kCommonSize)) {
        PutLog("CDevice::SaveHeader():Write Error\n");
        SetLastError(kErrWrite);
        return 0;
    }
    if (setup && setupSize > 0 && !WriteAll(file, setup, setupSize)) {
        PutLog("CDevice::SaveHeader():Write Error (DevSetInf)\n");
        SetLastError(kErrWrite);
        return 0;
    }
    const int64_t channels = Position(file);
    if (channels < 0) {
        PutLog("CDevice::SaveHeader():Get Depend Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    const int ampNum = GetAmpNum();
    rec.SetChannelRecordPosition(Low32(channels - start));
    rec.SetSamplingPeriod(m_samplingRate);
    rec.SetChannelRecordCount(ampNum);
    rec.SetSampleCount(lineCount);
    rec.SetHeaderSamplingRate(m_headerSamplingRate);
    for (int ch = 1; ch <= ampNum; ++ch) {
        AMP_INF inf;
        const size_t i = size_t(ch) - 1;
        // A channel without an object gets a cleared record instead of none, which keeps channel n
        // at place n - 1 for LoadHeader.
        if (IsAnalyzeMode() && i < m_recordsAsRead.size() && !m_channelApplied[i])
            inf = m_recordsAsRead[i];
        else if (!GetAmpInf(ch, inf))
            inf.Clear();
        // Tag and length are set anew in every record, also in the cleared ones and in those
        // written as read.
        inf.SetTagForChannel(ch);
        inf.SetLength(AMP_INF::kBodyLength);
        if (!WriteAll(file, inf.data(), kAmpInfSize)) {
            PutLog("CDevice::SaveHeader():AMP_INF %d Write Error: %s\n", ch, ErrorText(errno).c_str());
            SetLastError(kErrWrite);
            return 0;
        }
    }
    const int64_t data = Position(file);
    if (data < 0) {
        PutLog("CDevice::SaveHeader():Get Data Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    rec.SetDataPosition(Low32(data - start));
    if (platform::SeekFile(file, start, 0) != start) {
        PutLog("CDevice::SaveHeader():Seek To Common Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    if (!WriteAll(file, rec.data(), kCommonSize)) {
        PutLog("CDevice::SaveCommonInf():Write Error\n");
        SetLastError(kErrWrite);
        return 0;
    }
    // Leaves the file at the first byte behind the header, where the caller goes on writing;
    // SaveRecordHeader takes its data start from this position.
    if (platform::SeekFile(file, data, 0) != data) {
        PutLog("CDevice::SaveHeader():Seek To Data Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    return 1;
}

// Reads what SaveHeader wrote, starting at the current position, and on success leaves the file
// just behind the last channel record, which the repair open relies on. The device's record is
// replaced only when the counts and offsets fit the file. A negative index keeps the one stored in
// the file.
int CDevice::LoadHeader(platform::FileHandle file, int32_t index)
{
    const int64_t start = Position(file);
    if (start < 0) {
        PutLog("CDevice::LoadHeader():Get Common Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    const int64_t size = platform::FileLength(file);
    // A length that could not be read, or one before the start, gives -1, which the size test
    // below refuses.
    const int64_t available = size >= start ? size - start : -1;
    DEVICE_COMMON common;
    if (available < kCommonSize || !ReadAll(file, common.data(), kCommonSize)) {
        PutLog("CDevice::LoadHeader():Read Error\n");
        return 0;
    }
    // The channel records must lie behind the common record, and every one
    // of them inside the file, before anything is sized by their count.
    const int64_t channelPos = common.GetChannelRecordPosition();
    const int64_t channelCount = common.GetChannelRecordCount();
    // Dividing the space avoids a product that a huge count could overflow. With 6,856 bytes
    // available and the records at 2,336, there is room for 4,520 / 1,130 = 4 channels.
    if (channelPos < kCommonSize || channelPos > available || channelCount < 0 ||
        channelCount > (available - channelPos) / kAmpInfSize) {
        PutLog("CDevice::LoadHeader():Read Error: channel records (%lld at %lld) beyond the %lld bytes of the file\n",
               static_cast<long long>(channelCount), static_cast<long long>(channelPos),
               static_cast<long long>(available));
        SetLastError(kErrRead);
        return 0;
    }
    *m_common = common;
    // The setup block fills the gap between the common record and the channel records; a gap of 0
    // means there is none.
    const int64_t setupSize = channelPos - kCommonSize;
    if (setupSize > 0 && !LoadDevSetupInf(file, int32_t(setupSize))) {
        PutLog("CDevice::LoadHeader():Read Error\n");
        SetLastError(kErrRead);
        return 0;
    }
    // An absolute seek, so it does not matter where LoadDevSetupInf leaves the file.
    if (platform::SeekFile(file, start + channelPos, 0) != start + channelPos) {
        PutLog("CDevice::LoadHeader():Seek To Common Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    m_samplingRate = m_common->GetSamplingPeriod();
    if (index >= 0)
        m_common->SetIndex(index);
    // The old channels are owned by the device and are deleted before their pointers are replaced.
    for (CAmp*& amp : m_amps)
        delete amp;
    m_amps.assign(size_t(channelCount), nullptr);
    for (int64_t i = 0; i < channelCount; ++i) {
        AMP_INF inf;
        if (!ReadAll(file, inf.data(), kAmpInfSize)) {
            PutLog("CDevice::LoadHeader():Read Error\n");
            return 0;
        }
        // If no object can be made for a type, the slot stays null and the loop goes on. The
        // record has already been read, so the next one is still found at its place and the later
        // channels keep their numbers.
        CAmp* amp = CreateAmp(int(inf.GetAmpType()), int(i) + 1);
        if (!amp)
            continue;
        amp->SetOpenMode(m_openMode);
        amp->SetAmpInf(inf);
        amp->SetCallBackFunc(&CDevice::AmpCallBackFunc, this);
        amp->GetCalcCoeff();
        amp->InitDispInf(0, 1);
        m_amps[size_t(i)] = amp;
    }
    return 1;
}

// Writes at the current position and does not seek, so the caller has to place the handle on the
// record first.
int CDevice::SaveCommonInf(platform::FileHandle file)
{
    if (!WriteAll(file, m_common->data(), kCommonSize)) {
        PutLog("CDevice::SaveCommonInf():Write Error\n");
        SetLastError(kErrWrite);
        return 0;
    }
    return 1;
}

int CDevice::SaveCommonInf(CFileEx& file) { return SaveCommonInf(file.GetFileHandle()); }

// Begins a recording. The start time must be in the common record before SaveHeader writes it, and
// the count of 0 is replaced later by SaveRecordResult. That method looks for the record at offset
// 0, so this call has to start at the top of the file.
int CDevice::SaveRecordHeader(void* setup, int setupSize)
{
    DEVICE_TIME now;
    SetCurrentTime(now);
    m_common->SetRecStartTime(now);
    if (!SaveHeader(m_recWriteFile, nullptr, 0, 0, m_index, setup, setupSize))
        return 0;
    const int64_t dataStart = Position(m_recWriteFile);
    if (dataStart < 0) {
        SetLastError(kErrSeek);
        return 0;
    }
    // The first line goes here, and a full ring returns to this same position in WriteRecordData.
    m_recStartPos = dataStart;
    // From now on CloseBase no longer deletes the file as an unused temporary one.
    SetModified(1);
    return 1;
}

// The header goes in front of the lines again with the count and the end
// time; the write position returns behind the lines, so that a device that
// writes on after this loses nothing, and the file is flushed to the disk.
int CDevice::SaveRecordResult()
{
    DEVICE_TIME now;
    SetCurrentTime(now);
    m_common->SetRecEndTime(now);
    int64_t written = 0;
    int64_t ringPosition = 0;
    {
        // Both counters are copied under one lock so that they belong to the same moment.
        platform::Lock lock(m_sampleLock);
        written = m_sampleCount;
        ringPosition = m_ringPosition;
    }
    m_common->SetSampleCount(written);
    if (m_ringRecord)
        m_common->SetRingPosition(ringPosition);
    // In a ring this can be a place in the middle of the file, so the position itself is kept
    // instead of seeking to the end afterwards.
    const int64_t end = Position(m_recWriteFile);
    if (end < 0 || platform::SeekFile(m_recWriteFile, 0, 0) != 0) {
        PutLog("CDevice::SaveSampleCount():Seek To Header Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    if (!SaveCommonInf(m_recWriteFile))
        return 0;
    if (platform::SeekFile(m_recWriteFile, end, 0) != end) {
        PutLog("CDevice::SaveSampleCount():Seek To Data Position\n");
        SetLastError(kErrSeek);
        return 0;
    }
    if (!platform::SyncFile(m_recWriteFile)) {
        PutLog("CDevice::SaveRecordResult():Flush Error: %s\n", ErrorText(errno).c_str());
        SetLastError(kErrWrite);
        return 0;
    }
    return 1;
}

// ---- lines ----

int CDevice::WriteRecordData(uint8_t* lines, int count)
{
    if (count < 1)
        return 0;
    const int64_t lineBytes = GetLineBytes();
    if (!lines || lineBytes < 0) {
        PutLog("CDevice::WriteRecordData(): Data Write Error: no lines\n");
        SetLastError(kErrWrite);
        return -1;
    }
    int64_t written = 0;
    int64_t ringPosition = 0;
    {
        platform::Lock lock(m_sampleLock);
        written = m_sampleCount;
        ringPosition = m_ringPosition;
    }
    const int64_t limit = m_lineLimit;
    // A ring needs a length; without one the lines are written on.
    const bool ring = m_ringRecord && limit > 0;
    int64_t n = count;
    // Without a ring only the lines that still fit are written: at a limit of 1,000 with 990
    // written, 10 of 25 lines go in and the call returns 1. With no room left it returns 1 without
    // writing.
    if (!ring && limit > 0 && written + n > limit) {
        n = limit - written;
        if (n < 1)
            return 1;
    }
    // The line of the file that is written next. It equals the total until a ring is full and
    // follows the ring position from then on.
    int64_t r = ring && written >= limit ? ringPosition : written;
    // The counters go public only once the lines are in the file: a reader
    // never sees a line that is not there.
    auto advance = [&](int64_t done) {
        written += done;
        r += done;
        if (ring && written > limit)
            ringPosition += done;
    };
    auto publish = [&] {
        platform::Lock lock(m_sampleLock);
        m_sampleCount = written;
        m_ringPosition = ringPosition;
    };
    const uint8_t* p = lines;
    while (n > 0) {
        int64_t chunk = n;
        // A write must not run past the end of the ring. At a limit of 100 with 95 written, 12
        // lines go out as 5 and then 7: the first part fills the ring and resets its position to
        // 0, the second leaves 107 written and ring position 7.
        if (limit > 0 && r + chunk > limit)
            chunk = limit - r;
        const int64_t bytes = chunk * lineBytes;
        // Cleared because a short write need not set errno, and an old value would then be
        // reported as the cause.
        errno = 0;
        const int64_t done = platform::WriteFile(m_recWriteFile, p, bytes);
        if (done != bytes) {
            const int err = errno;
            // The whole lines that reached the file count; a part line is
            // cut off again so that the next line starts where it should.
            if (done > 0 && lineBytes > 0) {
                // Only the position moves back; the next write covers the leftover bytes. With
                // lines of 16 bytes and 50 written, 3 lines count and the handle goes back 2
                // bytes.
                if (done % lineBytes)
                    platform::SeekFile(m_recWriteFile, -(done % lineBytes), 1);
                advance(done / lineBytes);
                publish();
            }
            PutLog("CDevice::WriteRecordData(): Data Write Error: %s\n", ErrorText(err).c_str());
            SetLastError(err == ENOSPC || err == EDQUOT ? kErrDiskFull : kErrWrite);
            return -1;
        }
        if (m_dataRecType == 0)
            SetModified(1);
        advance(chunk);
        n -= chunk;
        p += bytes;
        if (ring && r >= limit) {
            r = 0;
            ringPosition = 0;
            // The seek goes to the first line, not to the top of the file, where the header
            // stands.
            if (platform::SeekFile(m_recWriteFile, m_recStartPos, 0) != m_recStartPos) {
                // The lines of this round are in the file already, so they are made public even
                // though the seek failed.
                publish();
                PutLog("CDevice::WriteRecordData(): Data Write Error: %s\n", ErrorText(errno).c_str());
                SetLastError(kErrWrite);
                return -1;
            }
        }
        // Done once per chunk, so that readers get the lines before a wrap without waiting for the
        // rest.
        publish();
    }
    if (!ring && limit > 0 && written >= limit)
        return 1;
    return 0;
}

// Empties the record file, header included, so a new header has to be written before new lines.
// Both handles go to the top first because cutting a file does not move them; a write at the old
// offset would leave a gap at the front. The counters are reset only when all of this has worked.
int CDevice::TruncateRecFile()
{
    if (m_recWriteFile != platform::kInvalidFile && platform::SeekFile(m_recWriteFile, 0, 0) != 0) {
        PutLog("CDevice::TruncateRecFile():Write File Handle Seek to Top: %s\n", ErrorText(errno).c_str());
        SetLastError(kErrSeek);
        return 0;
    }
    if (m_recReadFile != platform::kInvalidFile && platform::SeekFile(m_recReadFile, 0, 0) != 0) {
        PutLog("CDevice::TruncateRecFile():Read File Handle Seek to Top: %s\n", ErrorText(errno).c_str());
        SetLastError(kErrSeek);
        return 0;
    }
    if (m_recWriteFile != platform::kInvalidFile && !platform::TruncateFile(m_recWriteFile, 0)) {
        PutLog("CDevice::TruncateRecFile():Truncate Record File: %s\n", ErrorText(errno).c_str());
        SetLastError(kErrProcess);
        return 0;
    }
    platform::Lock lock(m_sampleLock);
    m_ringPosition = 0;
    m_sampleCount = 0;
    return 1;
}

int CDevice::CalcRingReadCount(int64_t position, int64_t count, int64_t& filePosition, int64_t& rest)
{
    filePosition = 0;
    rest = 0;
    int64_t total = 0;
    int64_t ringPosition = 0;
    {
        platform::Lock lock(m_sampleLock);
        total = m_sampleCount;
        ringPosition = m_ringPosition;
    }
    if (position < 0)
        return -1;
    if (position >= total || count < 1)
        return 0;
    // The answer is an int: a longer request is served in several calls.
    if (count > INT_MAX)
        count = INT_MAX;
    if (count > total - position)
        count = total - position;
    // In open mode 2 the lines are taken in file order, even if the recording was a ring.
    const int64_t limit = m_ringRecord && m_openMode != 2 ? m_lineLimit : 0;
    if (limit <= 0) {
        filePosition = position;
        return int(count);
    }
    const int64_t dropped = total > limit ? total - limit : 0;
    // The ring has overwritten the oldest lines. A position among them moves up to the oldest line
    // still there, and the count is not reduced by the lines skipped, only by what remains.
    if (position < dropped) {
        position = dropped;
        if (count > total - position)
            count = total - position;
    }
    filePosition = total >= limit ? ringPosition - dropped + position : position;
    int64_t first = 0;
    if (filePosition < limit) {
        first = limit - filePosition;
    } else {
        filePosition -= limit;
        first = ringPosition - filePosition;
    }
    if (count <= first)
        return int(count);
    rest = count - first;
    return int(first);
}

// Reads no samples: it notes where they start in the file and returns how many bytes they take, or
// -1 without a file or a position.
int64_t CDevice::LoadData(CFileEx* file, int64_t, int64_t)
{
    const int64_t start = file ? file->GetPosition() : -1;
    if (start < 0) {
        SetLastError(kErrSeek);
        return -1;
    }
    m_recStartPos = start;
    SetDataRecType(2);
    // The cast makes the product 64 bits wide, as a long recording can exceed 2 GB.
    return int64_t(GetLineBytes()) * GetSampleCount();
}

// Fits the times and the trigger to a part of count lines starting at line first. A negative first
// means the part is counted back from the end time. With common null the device's own record is
// changed.
void CDevice::AdjustRecTime(DEVICE_COMMON* common, int64_t first, int64_t count)
{
    DEVICE_COMMON& rec = common ? *common : *m_common;
    const int64_t period = int64_t(GetSamplingRate());
    if (first > 0) {
        DEVICE_TIME stored = rec.GetRecStartTime();
        CDeviceTime start;
        start.SetDeviceTime(&stored);
        int64_t us = 0;
        // The shift is in microseconds: 500 lines at a period of 200 move the start by 100,000. If
        // the product overflows, the start time stays as it was.
        if (!__builtin_mul_overflow(first, period, &us)) {
            start.AddUSec(us);
            start.GetDeviceTime(&stored);
            rec.SetRecStartTime(stored);
        }
        // The trigger is counted from the new first line and becomes -1 when it lies outside the
        // part: with first 500 and count 100, a trigger at 520 becomes 20 and one at 700 becomes
        // -1.
        const int64_t trigger = rec.GetTriggerAddr();
        rec.SetTriggerAddr(trigger >= first && trigger - first < count ? trigger - first : -1);
    }
    if (count <= 0)
        return;
    int64_t span = 0;
    // Between count lines lie count - 1 periods, so 10 lines at 200 microseconds span 1,800.
    if (__builtin_mul_overflow(count - 1, period, &span))
        return;
    // The end is recomputed from the start, already moved above, only when the part stops before
    // the last line; a part that reaches the last line keeps the recorded end time.
    if (first >= 0 && first < GetSampleCount() - count) {
        DEVICE_TIME stored = rec.GetRecStartTime();
        CDeviceTime end;
        end.SetDeviceTime(&stored);
        end.AddUSec(span);
        end.GetDeviceTime(&stored);
        rec.SetRecEndTime(stored);
    } else if (first < 0) {
        DEVICE_TIME stored = rec.GetRecEndTime();
        CDeviceTime start;
        start.SetDeviceTime(&stored);
        start.SubUSec(span);
        start.GetDeviceTime(&stored);
        rec.SetRecStartTime(stored);
        rec.SetTriggerAddr(-1);
    }
}
