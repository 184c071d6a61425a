/*
 * Keeps a recording as a header, channel blocks and fixed-size records, in a file, a section of a
 * file or memory alone. Samples pass from AppendData through a batch to WriteData, which fills the
 * current record in the write cache; WriteDirty puts changed records on disk and WriteCounts
 * stores the totals. Ring mode reuses the places of old records, so a record's number and its slot
 * are different things. ReadData and SearchData visit the records through ReadRecord, helped by an
 * index of the start times of full records.
 */
#include "TW8400/FileTW2200.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstring>

#include "framework/FileEx.h"

namespace {
// Positions are relative to m_base; the extension record follows the common one directly.
constexpr int64_t kCommonSize = 2336;
constexpr int64_t kSampleCountPos = 148;
constexpr int64_t kExtPos = kCommonSize;
constexpr char kDeviceTag[] = "//PRIV-";
} // namespace

// With 10112 capacity bytes, a block of 10240 and 4 channels, data type 1 gives min(10112 / 16,
// 10176 / 16) = 632 samples, and a one-byte type gives min(10112 / 12, 10176 / 16) = 636. A
// channel count out of range gives 0, which makes WriteData and AppendData store nothing.
int32_t CFileTW2200::CalcSamplesPerRecord(int32_t channels, int32_t dataType, const CInstrumentModel& model)
{
    if (channels <= 0 || channels > model.maxRecordChannels)
        return 0;
    const int32_t valueBytes = dataType == 1 ? 2 : (dataType == 2 || dataType == 3) ? 4 : 1;
    const int32_t byFormula = model.recordCapacityBytes / (channels * valueBytes + 8);
    // Samples are always stored with 2 bytes a channel; one-byte data types
    // would otherwise overrun the record.
    const int32_t fits = (model.recordBlockSize - CFileRecordTW2200::kHeaderSize) / (8 + 2 * channels);
    return std::min(byFormula, fits);
}

// common, ext and model are kept as pointers and must outlive this object, as the destructor may
// still write through them. The file stays the caller's, and its position at this moment becomes
// the start of the section. The time limit of a batch starts at a tenth of a second.
CFileTW2200::CFileTW2200(CFileEx* file, DEVICE_COMMON* common, DEVICE_EXT_TW2200* ext, const CInstrumentModel& model)
    : m_model(&model), m_file(file), m_common(common), m_ext(ext), m_batchTicks(model.ticksPerSecond / 10)
{
    m_memoryOnly = file == nullptr;
    m_base = file ? file->GetPosition() : 0;
    if (m_base < 0)
        m_base = 0;
    m_common->SetRecordedChannels(0);
}

CFileTW2200::~CFileTW2200()
{
    Close();
}

// Returns 0 on success. Mode 1 reads an existing file, any other mode creates one for writing. A
// file opened earlier by this method is closed first, even if the new name is then refused.
int CFileTW2200::Open(const char* name, int mode, int readMode)
{
    if (m_ownFile)
        Close();
    if (!name || !*name)
        return 1;
    auto file = std::make_unique<CFileEx>();
    const uint32_t flags = mode == 1 ? CFileEx::modeRead : (CFileEx::modeCreate | CFileEx::modeWrite);
    if (!file->Open(name, flags))
        return 1;
    m_file = file.release();
    m_ownFile = true;
    m_memoryOnly = false;
    m_base = 0;
    m_openMode = mode == 1 ? 1 : 0;
    m_readMode = readMode;
    m_headerRead = false;
    m_writeError = false;
    m_writeErrorCode = 0;
    m_wholeRecords = false;
    m_readCache.clear();
    ForgetFullRecords();
    return 0;
}

// Pending samples go out first, while the file is still there. A file handed in from outside is
// neither closed nor detached.
void CFileTW2200::Close()
{
    FlushData();
    if (m_ownFile && m_file) {
        m_file->Close();
        delete m_file;
    }
    if (m_ownFile)
        m_file = nullptr;
    m_ownFile = false;
    m_headerRead = false;
    m_readCache.clear();
    ForgetFullRecords();
}

bool CFileTW2200::IsOpen() const { return m_file && m_file->IsOpen(); }

// Samples still pending belong to the old file, so they are written before the change. The new
// file is not owned and its current position becomes the base; null means that records are kept in
// memory only.
void CFileTW2200::SetFileObject(CFileEx* file)
{
    FlushData();
    if (m_ownFile)
        Close();
    m_file = file;
    m_ownFile = false;
    m_memoryOnly = file == nullptr;
    m_base = file ? std::max<int64_t>(0, file->GetPosition()) : 0;
    m_headerRead = false;
    m_readCache.clear();
    ForgetFullRecords();
}

// A failure sets m_writeError, which later successes do not clear, so callers may ignore single
// results and ask once at the end.
bool CFileTW2200::WriteAt(int64_t pos, const void* data, int64_t n)
{
    if (!CanWrite())
        return false;
    // Cleared so that an old errno is not taken for this failure; a short write that sets none is
    // recorded as EIO.
    errno = 0;
    if (m_file->Seek(pos, 0) != pos || m_file->Write(data, n) != n) {
        if (!m_writeError)
            m_writeErrorCode = errno != 0 ? errno : EIO;
        m_writeError = true;
        return false;
    }
    return true;
}

// Judges by the code of the first failed write, not the latest.
bool CFileTW2200::IsDiskFull() const
{
    return m_writeErrorCode == ENOSPC || m_writeErrorCode == EDQUOT;
}

// Read may return fewer bytes than asked, so it is repeated until n are there; an end of file
// before that is a failure.
bool CFileTW2200::ReadAt(int64_t pos, void* data, int64_t n)
{
    if (!m_file || pos < 0 || m_file->Seek(pos, 0) != pos)
        return false;
    auto* p = static_cast<uint8_t*>(data);
    int64_t got = 0;
    while (got < n) {
        const int64_t r = m_file->Read(p + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

// Always returns false, so that a check can store its text and fail in one statement.
bool CFileTW2200::Refuse(const std::string& text)
{
    m_error = text;
    return false;
}

// Must follow a change of the channels or the data type, as the capacity is derived from both.
void CFileTW2200::UpdateSamplesPerRecord()
{
    m_samplesPerRecord = CalcSamplesPerRecord(GetChannelPerRecode(), m_common->GetDataType(), *m_model);
}

int CFileTW2200::GetSampleDataSize() const
{
    const int32_t t = m_common->GetDataType();
    return t == 1 ? 2 : (t == 2 || t == 3) ? 4 : 1;
}

int CFileTW2200::WriteHeader()
{
    if (!CanWrite())
        return 1;
    const int64_t extSize = m_model->deviceExtSize;
    // Channel blocks that do not lie right behind the header need a write of their own.
    if (ChannelPos() != m_base + HeaderSize()) {
        if (!WriteAt(m_base, m_common->data(), kCommonSize) || !WriteAt(m_base + kExtPos, m_ext->data(), extSize))
            return 1;
        return WriteChannels();
    }
    // The common record, the extension record and the channel blocks follow
    // each other: one write.
    std::vector<uint8_t> head(size_t(HeaderSize()) + m_channels.size() * kChannelBlockSize);
    std::memcpy(head.data(), m_common->data(), kCommonSize);
    std::memcpy(head.data() + kExtPos, m_ext->data(), size_t(extSize));
    for (size_t c = 0; c < m_channels.size(); ++c)
        std::memcpy(head.data() + HeaderSize() + c * kChannelBlockSize, m_channels[c].data(), kChannelBlockSize);
    if (!WriteAt(m_base, head.data(), int64_t(head.size())))
        return 1;
    m_channelsDirty = false;
    return 0;
}

// Counts are checked before they size or place anything, and 0 is returned only when the section
// is consistent. With whole false, the common and extension records are used as they stand in
// memory. Once read, the header is not read again until m_headerRead is reset.
int CFileTW2200::ReadHeader(bool whole)
{
    if (!m_file)
        return 1;
    if (m_headerRead)
        return 0;
    const int64_t length = m_file->GetLength();
    if (length < m_base + HeaderSize()) {
        Refuse("the record file is shorter than its header");
        return 1;
    }
    if (whole) {
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        if (!ReadAt(m_base, common.data(), kCommonSize) || !ReadAt(m_base + kExtPos, ext.data(), m_model->deviceExtSize)) {
            Refuse("the record file's header cannot be read");
            return 1;
        }
        if (!m_ownFile && !IsOwnSection(common))
            return 1;
        *m_common = common;
        *m_ext = ext;
    }
    const int32_t channels = m_common->GetRecordedChannels();
    if (channels < 0 || channels > m_model->maxRecordChannels) {
        Refuse("the record file names " + std::to_string(channels) + " channels");
        return 1;
    }
    const int64_t chanPos = ChannelPos();
    if (chanPos < 0 || chanPos + int64_t(channels) * kChannelBlockSize > length) {
        Refuse("the record file's channel blocks lie beyond its end");
        return 1;
    }
    const int32_t records = m_ext->GetRecordCount();
    const int32_t ring = m_ext->GetRingRecordCount();
    if (records < 0 || ring < 0 || m_ext->GetRingFlag() < 0) {
        Refuse("the record file's record count is negative");
        return 1;
    }
    // Read into a local list first, so a failure leaves m_channels as it was.
    std::vector<TW2200_CHANNEL_BLOCK> blocks(static_cast<size_t>(channels));
    for (auto& b : blocks)
        if (!ReadAt(chanPos + (&b - blocks.data()) * kChannelBlockSize, b.data(), kChannelBlockSize)) {
            Refuse("the record file's channel blocks cannot be read");
            return 1;
        }
    m_channels = std::move(blocks);
    UpdateSamplesPerRecord();
    // The records the header claims must lie in the file; the last one may
    // still be on its way while a recording runs.
    const int64_t held = (m_ext->GetRingFlag() && ring > 0) ? std::min<int64_t>(records, ring) : records;
    // With 9 whole records on disk a claim of 10 passes and one of 11 is refused. A ring of 22
    // records with a count of 50 is held to 22.
    const int64_t room = (length - (chanPos + int64_t(channels) * kChannelBlockSize)) / RecordSize();
    if (held > room + 1) {
        Refuse("the record file claims " + std::to_string(held) + " records but holds " + std::to_string(room));
        return 1;
    }
    m_headerRead = true;
    return 0;
}

// The tag must also equal the one m_common already carries, if that has the prefix too; otherwise
// any tag with the prefix will do.
bool CFileTW2200::IsOwnSection(const DEVICE_COMMON& section)
{
    // Without this a section of zeros or of another format reads as a
    // recording of no samples.
    const std::string tag = section.GetTag();
    if (tag.rfind(kDeviceTag, 0) != 0)
        return Refuse("the device's data section does not begin with its own \"//PRIV-\" record");
    const std::string own = m_common->GetTag();
    if (own.rfind(kDeviceTag, 0) == 0 && own != tag)
        return Refuse("the device's data section begins with the record " + tag + ", not its own " + own);
    return true;
}

// Beyond the model's limit the channel is left out without a message. A new channel changes the
// size of a sample, so it belongs before the first record; records made earlier would no longer
// pass IsSound.
void CFileTW2200::AddChannel(int32_t ch)
{
    if (GetChannelPerRecode() >= m_model->maxRecordChannels)
        return;
    TW2200_CHANNEL_BLOCK block;
    block.SetI32(0, ch);
    m_channels.push_back(block);
    m_channelsDirty = true;
    m_common->SetRecordedChannels(GetChannelPerRecode());
    UpdateSamplesPerRecord();
}

// The channel is found by the number in the first 4 bytes of its block. Returns 1 if it is not
// there or the write fails.
int CFileTW2200::WriteChannel(int32_t ch)
{
    for (size_t c = 0; c < m_channels.size(); ++c)
        if (m_channels[c].I32(0) == ch)
            return WriteAt(ChannelPos() + int64_t(c) * kChannelBlockSize, m_channels[c].data(), kChannelBlockSize) ? 0 : 1;
    return 1;
}

int CFileTW2200::WriteChannels()
{
    if (!CanWrite())
        return 1;
    if (m_channels.empty())
        return 0;
    std::vector<uint8_t> all(m_channels.size() * kChannelBlockSize);
    for (size_t c = 0; c < m_channels.size(); ++c)
        std::memcpy(all.data() + c * kChannelBlockSize, m_channels[c].data(), kChannelBlockSize);
    if (!WriteAt(ChannelPos(), all.data(), int64_t(all.size())))
        return 1;
    m_channelsDirty = false;
    return 0;
}

// The copied blocks are not on disk yet; m_channelsDirty makes the next write of samples or
// records put them there first.
void CFileTW2200::CopyChannels(const CFileTW2200& other)
{
    m_channels = other.m_channels;
    m_channelsDirty = true;
    m_common->SetRecordedChannels(GetChannelPerRecode());
    UpdateSamplesPerRecord();
}

int32_t CFileTW2200::GetChannelNumber(int c) const
{
    return c >= 0 && size_t(c) < m_channels.size() ? m_channels[size_t(c)].I32(0) : 0;
}

// The ring has room for twice the n samples asked, or more for an interval above 1000000, plus 2
// records. With n = 1000 and 100 samples a record, an interval of 500000 gives 2000 / 100 + 2 = 22
// records and one of 2000000 gives 4000 / 100 + 2 = 42.
void CFileTW2200::EnableRingMode(int64_t n)
{
    m_ext->SetRingFlag(1);
    UpdateSamplesPerRecord();
    const int64_t interval = m_common->GetSamplingPeriod();
    const int64_t s = interval < 1000000 ? 2 * n : n * interval / 500000;
    m_ext->SetRingRecordCount(m_samplesPerRecord ? int32_t(s / m_samplesPerRecord + 2) : 0);
    m_ext->SetRingSampleCount(n);
    // A new ring has nothing overwritten yet: record 1, in slot 0, is the oldest.
    if (m_ext->GetRingStartRecord() != 0) {
        m_ext->SetRingStartRecord(0);
        m_ext->SetRingOldestRecord(1);
    }
}

void CFileTW2200::DisableRingMode()
{
    m_ext->SetRingFlag(0);
    m_ext->SetRingRecordCount(0);
    if (m_ext->GetRingStartRecord() != 0) {
        m_ext->SetRingStartRecord(0);
        m_ext->SetRingOldestRecord(1);
    }
}

// Returns 1 only when something changed; UpdateRingStart relies on this to take off an overwritten
// record just once.
int CFileTW2200::SetStartRecord(int32_t record, int32_t number)
{
    if (m_ext->GetRingStartRecord() == record && m_ext->GetRingOldestRecord() == number)
        return 0;
    m_ext->SetRingStartRecord(record);
    m_ext->SetRingOldestRecord(number);
    return 1;
}

// A value not above 0 is read as record 1, the oldest while the ring has not gone round.
int32_t CFileTW2200::GetStartRecordNumber() const
{
    const int32_t n = m_ext->GetRingOldestRecord();
    return n > 0 ? n : 1;
}

// Computed from the count, not from the stored start: 22 places and a count of 50 give 50 - 22 + 1
// = 29.
int32_t CFileTW2200::GetFirstRecordNumber() const
{
    if (!IsRingMode() || m_ext->GetRingRecordCount() <= 0)
        return 1;
    const int32_t d = m_ext->GetRingRecordCount();
    const int32_t count = GetRecordCount();
    return count > d ? count - d + 1 : 1;
}

// Record numbers start at 1 and slots at 0. In a ring of 22, record 23 takes slot 0 again and
// record 24 takes slot 1.
int64_t CFileTW2200::GetRecordSlot(int32_t r) const
{
    const int32_t d = IsRingMode() ? m_ext->GetRingRecordCount() : 0;
    return d > 0 ? (int64_t(r) - 1) % d : int64_t(r) - 1;
}

// The records lie behind the channel blocks, so their positions shift if a channel is added later.
int64_t CFileTW2200::RecordPos(int32_t r) const
{
    return ChannelPos() + int64_t(GetChannelPerRecode()) * kChannelBlockSize + GetRecordSlot(r) * RecordSize();
}

// Moves the start of the ring on when record r takes the place of an older one. In a ring of 22,
// record 23 goes over record 1, so the start becomes slot 1 and the oldest record 2. Returns false
// when nothing is overwritten or the start is already there, as when a growing record is written
// again.
bool CFileTW2200::UpdateRingStart(int32_t r)
{
    const int32_t d = IsRingMode() ? m_ext->GetRingRecordCount() : 0;
    if (d <= 0 || r - 1 < d)
        return false;
    if (!SetStartRecord(int32_t(((r - 1) % d + 1) % d), r - d + 1))
        return false;
    if (CanWrite()) {
        uint8_t both[8];
        platform::PutI32LE(both, m_ext->GetRingStartRecord());
        platform::PutI32LE(both + 4, m_ext->GetRingOldestRecord());
        // Goes out ahead of the record itself, so the stored start no longer names the place about
        // to be overwritten.
        WriteAt(m_base + kExtPos + DEVICE_EXT_TW2200::kRingStartRecord, both, 8);
    }
    // The record now overwritten held a full record of samples.
    m_common->SetSampleCount(std::max<int64_t>(0, m_common->GetSampleCount() - m_samplesPerRecord));
    return true;
}

// Only the lowest number is kept: WriteDirty writes from there up to the last record.
void CFileTW2200::MarkDirty(int32_t r)
{
    if (m_dirtyFirst == 0 || r < m_dirtyFirst)
        m_dirtyFirst = r;
}

void CFileTW2200::WriteDirty()
{
    const int32_t last = GetRecordCount();
    int32_t r = m_dirtyFirst;
    m_dirtyFirst = 0;
    if (r <= 0 || !CanWrite() || m_writeCache.empty())
        return;
    while (r <= last) {
        // A run of records in neighbouring cache slots and neighbouring
        // places of the file goes out in one write.
        int32_t end = r;
        UpdateRingStart(r);
        // A run ends where the cache or the ring wraps: in a ring of 22, records 22 and 23 lie at
        // opposite ends of the record area. The ring start moves on for each record of the run
        // before its bytes go out.
        while (end < last && end % int32_t(m_writeCache.size()) != 0 && GetRecordSlot(end + 1) == GetRecordSlot(end) + 1)
            UpdateRingStart(++end);
        for (int32_t k = r; k <= end; ++k)
            CachedClean(k);
        const CFileRecordTW2200& first = Cached(r);
        if (first.GetNumber() == r) {
            if (RecordSize() == CFileRecordTW2200::kSize) {
                WriteAt(RecordPos(r), first.data(), int64_t(end - r + 1) * RecordSize());
            } else {
                // Records smaller than their place in memory go out one by one.
                for (int32_t k = r; k <= end; ++k)
                    WriteAt(RecordPos(k), Cached(k).data(), RecordSize());
            }
        }
        r = end + 1;
    }
}

// The cache is made at its first use, so whether the file can be written at that moment decides
// its size. Records whose numbers differ by that size share a place, so the number must be checked
// before the contents are used.
CFileRecordTW2200& CFileTW2200::Cached(int32_t r)
{
    if (m_writeCache.empty()) {
        // A file keeps its records on disk; only memory holds all the slots.
        m_writeCache.resize(size_t(CanWrite() ? kFileCacheRecords : CacheSlots()));
        m_staleEnd.assign(m_writeCache.size(), 0);
    }
    return m_writeCache[size_t((r - 1) % int32_t(m_writeCache.size()))];
}

// To be used where a record leaves the cache: Cached alone may still show samples of the record
// held there before.
const CFileRecordTW2200& CFileTW2200::CachedClean(int32_t r)
{
    CFileRecordTW2200& rec = Cached(r);
    int32_t& stale = m_staleEnd[size_t((r - 1) % int32_t(m_writeCache.size()))];
    rec.ClearStale(stale);
    stale = 0;
    return rec;
}

void CFileTW2200::RenewCached(int32_t r)
{
    // The record made before in this place leaves its samples: they are
    // overwritten by the new ones, and zeroed before the record is seen.
    CFileRecordTW2200& rec = Cached(r);
    int32_t& stale = m_staleEnd[size_t((r - 1) % int32_t(m_writeCache.size()))];
    // The larger end is kept because a record may be renewed before it was cleaned: if bytes up to
    // 5000 are stale and the record now leaving used 224, those up to 5000 still have to be
    // zeroed.
    stale = std::max(stale, rec.UsedBytes());
    rec.Renew(r, (r - 1) % CacheSlots(), m_samplesPerRecord, GetChannelPerRecode());
}

// The order matters: the finished record gets its next number, is written if the new one needs its
// place, and only then is the place renewed.
void CFileTW2200::AddRecord(bool previousFull)
{
    const int32_t count = GetRecordCount();
    if (count >= CacheSlots())
        m_cacheWrapped = true;
    if (previousFull && count > 0) {
        CFileRecordTW2200& prev = Cached(count);
        if (prev.GetNumber() == count) {
            prev.SetNext(count + 1);
            MarkDirty(count);
        }
    }
    // A record still to be written keeps its place until it is on disk.
    if (m_dirtyFirst > 0 && Cached(count + 1).GetNumber() >= m_dirtyFirst)
        WriteDirty();
    RenewCached(count + 1);
    m_cacheHead = m_cacheWrapped ? (count + 1) % CacheSlots() : 0;
    // Written to the file by WriteCounts, once the record itself is there.
    m_ext->SetRecordCount(count + 1);
}

// Needs a record count of at least 1, which WriteData sees to. If the cache does not hold the last
// record, an empty one is begun under its number.
CFileRecordTW2200* CFileTW2200::CurrentRecord()
{
    const int32_t count = GetRecordCount();
    if (Cached(count).GetNumber() != count)
        RenewCached(count);
    return &Cached(count);
}

// Fills the current record, adds the next one when it is full and goes on, so n may exceed a
// record: with 632 samples a record, 1000 samples go into an empty one as 632 and 368. Returns 1
// only when whole records were placed before; a failed write shows in m_writeError instead.
int CFileTW2200::WriteData(const UNEVEN_DATA0* samples, int n)
{
    // Its last record is on disk only; a sample would begin it anew.
    if (m_wholeRecords)
        return 1;
    if (m_samplesPerRecord <= 0 || !samples || n <= 0)
        return 0;
    if (GetRecordCount() == 0)
        AddRecord(false);
    // The file object may be shared with the caller, so its position is put back after the writes.
    const int64_t before = CanWrite() ? m_file->GetPosition() : 0;
    for (int done = 0; done < n;) {
        CFileRecordTW2200* rec = CurrentRecord();
        if (rec->IsFull()) {
            AddRecord(true); // writes the full record with its next number
            continue;
        }
        const UNEVEN_DATA0& first = samples[done];
        if (rec->GetCount() == 0) {
            // The first sample of record 1 starts the recording. In a ring this start time stays
            // even after record 1 is overwritten.
            if (rec->GetNumber() == 1)
                m_ext->SetStartTime({first.time, first.day});
            rec->SetTime({first.time, first.day});
        }
        const int k = std::min(n - done, rec->GetCapacity() - rec->GetCount());
        rec->PutSamples(rec->GetCount(), samples + done, k);
        MarkDirty(rec->GetNumber());
        const UNEVEN_DATA0& last = samples[done + k - 1];
        m_ext->SetEndTime({last.time, last.day});
        rec->SetCount(rec->GetCount() + k);
        // When a ring overwrites a record, UpdateRingStart takes its samples off this count again.
        m_common->SetSampleCount(m_common->GetSampleCount() + k);
        done += k;
    }
    if (CanWrite()) {
        if (m_channelsDirty)
            WriteChannels();
        WriteDirty();
        if (m_writeThrough)
            WriteCounts();
        m_file->Seek(before, 0);
    }
    return 0;
}

// Prepares for records built elsewhere and returns the position of the first, or -1. They cannot
// follow records made from samples, need a writable file without a ring, and must continue the
// numbering: after 5 records the next has to bear number 6. Only the first number is checked.
int64_t CFileTW2200::PlaceRecords(const uint8_t* records, int32_t n, int64_t samples)
{
    if (FlushData() != 0 || !CanWrite() || IsRingMode() || !records || n < 0 || samples < 0)
        return -1;
    const int32_t first = GetRecordCount() + 1;
    if (n == 0)
        return RecordPos(first);
    // A record of samples would not be told that one follows it.
    if ((first > 1 && !m_wholeRecords) || platform::GetI32LE(records + CFileRecordTW2200::kNumberAt) != first)
        return -1;
    // From here on WriteData and AppendData refuse samples until the flag is reset, as ClearData
    // does.
    m_wholeRecords = true;
    if (m_channelsDirty && WriteChannels() != 0)
        return -1;
    return RecordPos(first);
}

// Reads only the start time of the first record; samples and last are taken from the caller
// unchecked.
void CFileTW2200::CountRecords(const uint8_t* records, int32_t n, int64_t samples, const DATE_TIME& last)
{
    const int32_t first = GetRecordCount() + 1;
    if (first == 1)
        SetStartTime({platform::GetI32LE(records + CFileRecordTW2200::kTimeAt),
                      platform::GetI32LE(records + CFileRecordTW2200::kTimeAt + 4)});
    SetEndTime(last);
    SetRecordCount(first + n - 1);
    m_common->SetSampleCount(m_common->GetSampleCount() + samples);
    if (m_writeThrough)
        WriteCounts();
}

// The counts are raised only after the records have been written, so a failed write leaves them as
// they were.
int CFileTW2200::WriteRecords(const uint8_t* records, int32_t n, int64_t samples, const DATE_TIME& last)
{
    const int64_t pos = PlaceRecords(records, n, samples);
    if (pos < 0)
        return 1;
    if (n == 0)
        return 0;
    if (!WriteAt(pos, records, int64_t(n) * RecordSize()))
        return 1;
    CountRecords(records, n, samples, last);
    return m_writeError ? 1 : 0;
}

// Unlike WriteRecords, this counts the records at once and leaves the writing to the caller, at
// the position returned. With -1 nothing has been counted.
int64_t CFileTW2200::TakeRecords(const uint8_t* records, int32_t n, int64_t samples, const DATE_TIME& last)
{
    // Counts written through would name records not yet on the disk.
    if (m_writeThrough || n <= 0)
        return -1;
    const int64_t pos = PlaceRecords(records, n, samples);
    if (pos >= 0)
        CountRecords(records, n, samples, last);
    return pos;
}

void CFileTW2200::WriteCounts()
{
    // The record count and the start and end times lie side by side at the
    // head of the extension record; the times only while writing.
    uint8_t head[20];
    platform::PutI32LE(head, m_ext->GetRecordCount());
    platform::PutI32LE(head + 4, m_ext->GetStartTime().time);
    platform::PutI32LE(head + 8, m_ext->GetStartTime().day);
    platform::PutI32LE(head + 12, m_ext->GetEndTime().time);
    platform::PutI32LE(head + 16, m_ext->GetEndTime().day);
    static_assert(DEVICE_EXT_TW2200::kStartTime == DEVICE_EXT_TW2200::kRecordCount + 4 &&
                  DEVICE_EXT_TW2200::kEndTime == DEVICE_EXT_TW2200::kStartTime + 8);
    // 20 bytes are the record count and both times, 4 the record count alone.
    WriteAt(m_base + kExtPos + DEVICE_EXT_TW2200::kRecordCount, head, m_openMode == 0 ? 20 : 4);
    uint8_t count[8];
    platform::PutI64LE(count, m_common->GetSampleCount());
    WriteAt(m_base + kSampleCountPos, count, 8);
}

// What is pending is written first, under the old limits. A limit of 1 sample makes each one go
// out as it is appended.
void CFileTW2200::SetAppendBatch(int samples, int32_t ticks)
{
    FlushData();
    m_batchSamples = std::max(samples, 1);
    m_batchTicks = std::max(ticks, 0);
}

// AppendData asks this only when a sample arrives, so the last samples of a pause wait for
// FlushData however long it lasts.
bool CFileTW2200::IsBatchDue() const
{
    if (m_pendingTimes.empty())
        return false;
    if (int(m_pendingTimes.size()) >= m_batchSamples)
        return true;
    // A clock that steps back is due at once, too.
    const int64_t span = DiffDateTimeTicks(m_pendingTimes.front(), m_pendingTimes.back(), *m_model);
    return span >= m_batchTicks || span < 0;
}

// The values are copied, so the caller's buffers are free after the call. Returns 1 only after
// whole records were placed; write errors are reported by FlushData.
int CFileTW2200::AppendData(const UNEVEN_DATA0* samples, int n)
{
    if (m_wholeRecords)
        return 1;
    if (m_samplesPerRecord <= 0 || !samples || n <= 0)
        return 0;
    if (!CanWrite())
        return WriteData(samples, n);
    const size_t channels = size_t(GetChannelPerRecode());
    for (int i = 0; i < n; ++i) {
        const UNEVEN_DATA0& s = samples[i];
        m_pendingTimes.push_back({s.time, s.day});
        if (s.values)
            m_pendingValues.insert(m_pendingValues.end(), s.values, s.values + channels);
        else
            m_pendingValues.resize(m_pendingValues.size() + channels, 0);
        if (IsBatchDue())
            FlushData();
    }
    return 0;
}

// Returns the state of m_writeError, so a 1 may stem from an earlier write even with nothing
// pending.
int CFileTW2200::FlushData()
{
    if (m_pendingTimes.empty())
        return m_writeError ? 1 : 0;
    const size_t channels = size_t(GetChannelPerRecode());
    // The batch points into m_pendingValues, which may therefore be cleared only after WriteData.
    std::vector<UNEVEN_DATA0> batch(m_pendingTimes.size());
    for (size_t i = 0; i < batch.size(); ++i)
        batch[i] = {m_pendingTimes[i].time, m_pendingTimes[i].day, m_pendingValues.data() + i * channels};
    WriteData(batch.data(), int(batch.size()));
    m_pendingTimes.clear();
    m_pendingValues.clear();
    return m_writeError ? 1 : 0;
}

// out is changed only on success. Samples still pending are in no record and stay unseen until
// FlushData. In memory, a record whose place was taken by a later one is refused.
bool CFileTW2200::ReadRecord(int32_t r, CFileRecordTW2200* out)
{
    if (!out || r < 1 || r > GetRecordCount())
        return false;
    if (m_memoryOnly || !m_file) {
        if (m_writeCache.empty())
            return false;
        if (Cached(r).GetNumber() != r)
            return false;
        *out = CachedClean(r);
        return true;
    }
    if (m_readMode == 2)
        for (auto it = m_readCache.rbegin(); it != m_readCache.rend(); ++it)
            if ((*it)->GetNumber() == r) {
                *out = **it;
                return true;
            }
    const int64_t pos = RecordPos(r);
    if (pos + RecordSize() > m_file->GetLength())
        return Refuse("record " + std::to_string(r) + " lies beyond the end of the file");
    // The header is checked before the samples are read, as another capacity or channel count
    // would make them be taken apart wrongly.
    CFileRecordTW2200 rec;
    if (!ReadAt(pos, rec.data(), CFileRecordTW2200::kHeaderSize))
        return Refuse("record " + std::to_string(r) + " cannot be read");
    if (!rec.IsSound(m_samplesPerRecord, GetChannelPerRecode(), RecordSize()) || rec.GetNumber() != r)
        return Refuse("record " + std::to_string(r) + " has an unsound header");
    if (!ReadAt(pos + CFileRecordTW2200::kHeaderSize, rec.data() + CFileRecordTW2200::kHeaderSize,
                RecordSize() - CFileRecordTW2200::kHeaderSize))
        return Refuse("record " + std::to_string(r) + " cannot be read");
    *out = rec;
    // Only full records are cached: the last one may still be growing.
    if (m_readMode == 2 && rec.IsFull()) {
        // Emptied as a whole at the limit, which bounds the memory without tracking which records
        // are in use.
        if (int(m_readCache.size()) >= kReadCacheLimit)
            m_readCache.clear();
        m_readCache.push_back(std::make_unique<CFileRecordTW2200>(rec));
    }
    return true;
}

// Hands the records to visit in order of number until it returns false or a record cannot be read.
// The result includes the record at which visit stopped.
template <class Visit>
int64_t CFileTW2200::VisitRecords(Visit visit, int32_t from)
{
    const int32_t count = GetRecordCount();
    int32_t r = std::max(GetFirstRecordNumber(), from);
    // A cache that has gone round holds only the latest records: with a count of 30 and 20 slots
    // the visit starts at 11.
    if (m_monitor && m_cacheWrapped)
        r = std::max(r, count - CacheSlots() + 1);
    CFileRecordTW2200 rec;
    int64_t visited = 0;
    for (; r <= count; ++r) {
        if (!ReadRecord(r, &rec))
            break;
        ++visited;
        if (!visit(rec))
            break;
    }
    return visited;
}

// Needed whenever the file changes or its records are cleared, as the index would otherwise
// describe other data.
void CFileTW2200::ForgetFullRecords()
{
    m_fullTimes.clear();
    m_fullTimesEnded = false;
}

// m_fullTimes[i] is the start of record i + 1, and no entry is earlier than the one before, as the
// binary searches require. Each call adds only what has come since the last. False means that no
// index is kept: in memory, for a monitor and for a ring.
bool CFileTW2200::IndexFullRecords()
{
    if (!m_file || m_memoryOnly || m_monitor || IsRingMode())
        return false;
    const int32_t count = GetRecordCount();
    if (int64_t(m_fullTimes.size()) > count)
        ForgetFullRecords(); // the records were cleared and written anew
    if (m_fullTimesEnded || int64_t(m_fullTimes.size()) >= count)
        return true;
    const int64_t length = m_file->GetLength();
    CFileRecordTW2200 rec;
    while (int64_t(m_fullTimes.size()) < count) {
        const int32_t r = int32_t(m_fullTimes.size()) + 1;
        const int64_t pos = RecordPos(r);
        // A record not yet whole on the disk, or not full, is read as it
        // is each time; so is one whose header is unsound.
        if (pos + RecordSize() > length || !ReadAt(pos, rec.data(), CFileRecordTW2200::kHeaderSize) ||
            !rec.IsSound(m_samplesPerRecord, GetChannelPerRecode(), RecordSize()) || rec.GetNumber() != r ||
            !rec.IsFull())
            break;
        const DATE_TIME t = rec.GetTime();
        // A start earlier than the one before would break the order, so the index ends here until
        // it is forgotten; records behind it are read one by one.
        if (!m_fullTimes.empty() && CompareDateTime(t, m_fullTimes.back()) > 0) {
            m_fullTimesEnded = true;
            break;
        }
        m_fullTimes.push_back(t);
    }
    return true;
}

namespace {
// CompareDateTime is above 0 when its second time is the later one; the comparisons below depend
// on this sense.
bool Earlier(const DATE_TIME& a, const DATE_TIME& b) { return CompareDateTime(a, b) > 0; }
} // namespace

int64_t CFileTW2200::ReadData(CDataList* list)
{
    return ReadData(DATE_TIME{INT32_MIN, INT32_MIN}, DATE_TIME{INT32_MAX, INT32_MAX}, list);
}

// Appends the samples between the two times, both included, and returns how many. A list with
// another channel count is emptied and set up again; otherwise its samples stay and new ones are
// added. Reading stops at the first sample after the span, so times are taken to rise.
int64_t CFileTW2200::ReadData(const DATE_TIME& from, const DATE_TIME& to, CDataList* list)
{
    if (!list || GetSamplePoint() <= 0 || GetRecordCount() <= 0)
        return 0;
    const int channels = GetChannelPerRecode();
    if (list->GetChannelCount() != channels) {
        list->Clear();
        list->ExtendMemory(0, channels);
    }
    std::vector<int16_t> values(size_t(std::max(channels, 1)));
    // A full record followed by one that starts before `from` holds no
    // sample of the span: the read begins at the last record that starts
    // before it.
    int32_t first = 0;
    // With starts at 10:00, 10:05 and 10:10 and a span from 10:07, two starts are earlier, so
    // reading begins at record 2. From 10:05 exactly it begins at record 1, whose last samples may
    // bear the same time.
    if (!Earlier(to, from) && IndexFullRecords()) {
        const auto after = std::lower_bound(m_fullTimes.begin(), m_fullTimes.end(), from, Earlier);
        first = int32_t(after - m_fullTimes.begin());
    }
    int64_t added = 0;
    VisitRecords([&](const CFileRecordTW2200& rec) {
        if (CompareDateTime(rec.GetTime(), to) < 0)
            return false; // starts after the span
        for (int32_t k = 0; k < rec.GetCount(); ++k) {
            DATE_TIME t;
            rec.GetSample(k, t, values.data());
            if (CompareDateTime(t, from) > 0)
                continue;
            if (CompareDateTime(t, to) < 0)
                return false;
            list->Append({t.time, t.day, values.data()});
            ++added;
        }
        return rec.GetNext() != 0 || rec.GetNumber() < GetRecordCount();
    }, first);
    return added;
}

// Gives the number of the last record that starts at or before t, or 0 if there is none. With
// indexed starts at 10:00, 10:05 and 10:10, a t of 10:07 gives 2 without visiting a record.
int32_t CFileTW2200::SearchData(const DATE_TIME& t)
{
    int32_t found = 0;
    if (IndexFullRecords() && !m_fullTimes.empty()) {
        // The full records up to the first that starts after t.
        const auto after = std::upper_bound(m_fullTimes.begin(), m_fullTimes.end(), t, Earlier);
        found = int32_t(after - m_fullTimes.begin());
        // The index holds a later start, so nothing behind it need be read; otherwise the search
        // goes on after the indexed records.
        if (after != m_fullTimes.end())
            return found;
    }
    VisitRecords([&](const CFileRecordTW2200& rec) {
        if (CompareDateTime(rec.GetTime(), t) < 0)
            return false;
        found = rec.GetNumber();
        return true;
    }, found + 1);
    return found;
}

// Copies through WriteData, so the two sides may have different record capacities. Unlike the
// other writing methods it returns 1 for success, meaning that each record the other still holds
// was read; different channel counts give 0 with nothing copied.
int CFileTW2200::WriteAllRecord(CFileTW2200& other)
{
    const int channels = other.GetChannelPerRecode();
    if (channels != GetChannelPerRecode())
        return 0;
    // Sized for one full record. The entries of samples point into it, so it must not be resized
    // in the loop.
    std::vector<int16_t> values(size_t(std::max(channels, 1)) * size_t(std::max(other.m_samplesPerRecord, 1)));
    std::vector<UNEVEN_DATA0> samples;
    const int32_t wanted = other.GetRecordCount() - other.GetFirstRecordNumber() + 1;
    const int64_t copied = other.VisitRecords([&](const CFileRecordTW2200& rec) {
        samples.clear();
        for (int32_t k = 0; k < rec.GetCount(); ++k) {
            DATE_TIME t;
            int16_t* v = values.data() + size_t(k) * size_t(channels);
            rec.GetSample(k, t, v);
            samples.push_back({t.time, t.day, v});
        }
        WriteData(samples.data(), int(samples.size()));
        return true;
    });
    return copied == std::max(wanted, 0) ? 1 : 0;
}

// Counts from a span read out of a file: computed in floating point, as a
// damaged file's days can be far apart, and held within 64 bits.
static int64_t ClampCount(double count)
{
    // Written this way round so that a NaN gives 0 too. The upper limit lies just below the
    // largest 64-bit value, past which the conversion would be undefined.
    if (!(count > 0))
        return 0;
    return count >= 9.2e18 ? INT64_C(9200000000000000000) : int64_t(count);
}

// Counts even steps with both ends included: a span of 1000 at rate 100 gives 1001 / 100 + 1 =
// 11.01, cut to 11. Without samples or a rate the result is 0, otherwise at least 1.
int64_t CFileTW2200::GetVirtualSampleCount() const
{
    const uint32_t rate = GetViewSamplingRate();
    if (GetSamplePoint() == 0 || rate == 0)
        return 0;
    const double span = SpanUs(GetStartTime(), GetEndTime());
    return std::max<int64_t>(1, ClampCount((span + 1) / rate + 1));
}

// Gives one more than the method above for the same span: trunc(1000 / 100 + 1) + 1 = 12. It does
// not ask for samples, so a span of 0 gives 2.
int64_t CFileTW2200::GetVirtualSampleCount2() const
{
    const uint32_t rate = GetViewSamplingRate();
    if (rate == 0)
        return 0;
    const double span = SpanUs(GetStartTime(), GetEndTime());
    return ClampCount(std::trunc(span / rate + 1) + 1);
}

int64_t CFileTW2200::GetVirtualSampleCount(const DATE_TIME& t) const
{
    return GetVirtualSampleCount(GetStartTime(), t);
}

// Adding 0.99999999 instead of 1 leaves out the last step when span + 1 is a whole multiple of the
// rate: 999 at rate 100 gives 10, where the method without arguments gives 11.
int64_t CFileTW2200::GetVirtualSampleCount(const DATE_TIME& from, const DATE_TIME& to) const
{
    const uint32_t rate = GetViewSamplingRate();
    if (rate == 0)
        return 0;
    const double span = SpanUs(from, to);
    return ClampCount((span + 1) / rate + 0.99999999);
}

// Without channels there is no record layout, so the capacity stays 0 until channels are added or
// copied.
void CFileTW2200::Clear()
{
    ClearData();
    m_channels.clear();
    m_channelsDirty = true;
    m_common->SetRecordedChannels(0);
    m_samplesPerRecord = 0;
}

// Pending samples are dropped, not written, and the channels are kept. Only memory changes: the
// counts on disk stay until they are written again.
void CFileTW2200::ClearData()
{
    m_pendingTimes.clear();
    m_pendingValues.clear();
    m_writeCache.clear();
    m_staleEnd.clear();
    m_dirtyFirst = 0;
    m_wholeRecords = false;
    m_readCache.clear();
    ForgetFullRecords();
    m_cacheHead = 0;
    m_cacheWrapped = false;
    m_ext->SetRecordCount(0);
    m_common->SetSampleCount(0);
}

// Also resets the times and the ring, which Clear leaves standing in the extension record.
void CFileTW2200::ClearAll()
{
    Clear();
    m_ext->SetStartTime({});
    m_ext->SetEndTime({});
    DisableRingMode();
}
