#pragma once
// CFileTW2200: the record file of an instrument device: DEVICE_COMMON, the
// extension record, one 128-byte block a recorded channel, then fixed-size
// records of time-stamped samples, optionally used as a ring. The model
// gives the sizes (10,240-byte records after a 1,024-byte extension on the
// TW8400 family) and the time unit. The same bytes
// are the device's data section inside a measurement file, so the object
// works on a file of its own, on a section of a given file (from its
// position), or in memory only.
//
// One thread writes (the reception); readers use a second object on the
// same file and see a consistent file at any moment: an append writes the
// records it touched first, then the record count, the times and the
// sample count. A recording appends through a small batch (AppendData)
// that is written when it spans a tenth of a second or 64 samples, and at
// FlushData, Close and destruction.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "TW8400/DataList.h"
#include "TW8400/DateTime.h"
#include "TW8400/DeviceExtTW2200.h"
#include "TW8400/FileRecordTW2200.h"
#include "framework/DeviceCommon.h"
#include "platform/core/Bytes.h"

class CFileEx;

// One recorded channel's block; its first word is the channel number.
struct TW2200_CHANNEL_BLOCK : platform::ByteRecord<128> {};

class CFileTW2200 {
public:
    static constexpr int kChannelBlockSize = 128;
    // Records a file-backed object keeps in memory (it reads its file).
    static constexpr int kFileCacheRecords = 8;
    static constexpr int kReadCacheLimit = 50;
    // Bounds of the append batch: samples, and a tenth of a second between
    // its first and newest sample.
    static constexpr int kAppendBatchSamples = 64;
    static constexpr int32_t kAppendBatchTicks = 10; // of the TW8400 family's hundredths
    // A record's samples: the model's capacity bytes (10,112 on the TW8400
    // family) / (channels x value bytes + 8), never more than the record's
    // sample area holds.
    static int32_t CalcSamplesPerRecord(int32_t channels, int32_t dataType,
                                        const CInstrumentModel& model = CInstrumentModel::TW8400());

    CFileTW2200(CFileEx* file, DEVICE_COMMON* common, DEVICE_EXT_TW2200* ext,
                const CInstrumentModel& model = CInstrumentModel::TW8400());
    ~CFileTW2200();
    CFileTW2200(const CFileTW2200&) = delete;
    CFileTW2200& operator=(const CFileTW2200&) = delete;

    // 0 success, 1 failure. mode 0 write (created), 1 read.
    int Open(const char* name, int mode, int readMode = 0);
    void Close();
    bool IsOpen() const;
    CFileEx* GetFileHandle() const { return m_file; }
    void SetFileObject(CFileEx* file);
    const CInstrumentModel& GetModel() const { return *m_model; }
    // Why the last ReadHeader or ReadRecord refused the file.
    const std::string& GetErrorText() const { return m_error; }
    // True once a write to the file failed (a full disk); cleared by Open.
    bool HasWriteError() const { return m_writeError; }
    // The system's error code of the first failed write, and whether it
    // was the disk (or the user's quota) that was full.
    int GetWriteErrorCode() const { return m_writeErrorCode; }
    bool IsDiskFull() const;

    int WriteHeader();
    // 0 success; 1 without a file or for a file whose header is unsound.
    // A section inside another file must begin with a device record
    // ("//PRIV-"), and with the given record's own when that one has a tag.
    int ReadHeader(bool whole);

    // Appends n samples with the channel values of the channel blocks and
    // writes them through (each record they touch once); 0, or 1 on a file
    // that took whole records (WriteRecords).
    int WriteData(const UNEVEN_DATA0* samples, int n);
    // Off for a section written in one go that nobody reads before it is
    // complete (a conversion): appends then leave the record count, the
    // times and the sample count to WriteHeader. On by default.
    void SetWriteThrough(bool on) { m_writeThrough = on; }
    // Appends n whole records the caller built (a conversion writing the
    // section in one go): numbered on from GetRecordCount(), each a full
    // kRecordSize bytes with its header, the last one's next number 0. They
    // hold `samples` samples, the newest at `last`; written at their place
    // in one write. A file takes its records either this way or sample by
    // sample (until ClearData): 0; 1 for records that do not follow on or
    // follow records of samples, in a ring, without a file, or when the
    // write failed.
    int WriteRecords(const uint8_t* records, int32_t n, int64_t samples, const DATE_TIME& last);
    // As WriteRecords, for a caller that writes the records' bytes itself,
    // in pieces of its own (a conversion, with write-through off): the n
    // records are checked and counted, and the position of the file where
    // their bytes belong comes back; -1 when they are refused, as
    // WriteRecords refuses them, or with write-through on. Only the first
    // record's header is read; the caller writes the records there before
    // the header is written.
    int64_t TakeRecords(const uint8_t* records, int32_t n, int64_t samples, const DATE_TIME& last);
    // Appends n samples through the batch: copied now, written with the
    // batch when it is due. Without a file (memory only) written at once;
    // 0, or 1 on a file that took whole records.
    int AppendData(const UNEVEN_DATA0* samples, int n);
    // Writes what the batch holds: 0, or 1 when the write failed.
    int FlushData();
    // Samples appended and not yet written; GetSamplePoint counts only
    // written ones.
    int GetPendingCount() const { return int(m_pendingTimes.size()); }
    // The batch is written when it holds `samples` samples or its newest
    // sample lies `ticks` or more after its first (or before it).
    void SetAppendBatch(int samples, int32_t ticks);

    void AddChannel(int32_t ch);
    int WriteChannel(int32_t ch);
    int WriteChannels();
    void CopyChannels(const CFileTW2200& other);
    int32_t GetChannelNumber(int c) const; // c from 0
    int32_t GetChannelPerRecode() const { return int32_t(m_channels.size()); }

    void EnableRingMode(int64_t samples);
    void DisableRingMode();
    bool IsRingMode() const { return m_ext->GetRingFlag() != 0; }
    int64_t GetRingSampleCount() const { return m_ext->GetRingSampleCount(); }
    int SetStartRecord(int32_t record, int32_t number);
    int32_t GetStartRecordNumber() const;
    // The one slot rule of the ring, for writing and reading alike: record r
    // (from 1) lies in slot (r - 1) modulo the ring's record count.
    int64_t GetRecordSlot(int32_t r) const;

    int32_t GetRecordCount() const { return m_ext->GetRecordCount(); }
    void SetRecordCount(int32_t n) { m_ext->SetRecordCount(n); }
    int32_t GetSamplesPerRecord() const { return m_samplesPerRecord; }
    int GetSampleDataSize() const;
    uint32_t GetSamplingRate() const { return m_common->GetSamplingPeriod(); }
    void SetSamplingRate(uint32_t us) { m_common->SetSamplingPeriod(us); }
    uint32_t GetViewSamplingRate() const { return m_viewRate ? m_viewRate : GetSamplingRate(); }
    void SetViewSamplingRate(uint32_t us) { m_viewRate = us; }
    int64_t GetSamplePoint() const { return m_common->GetSampleCount(); }
    void SetSamplePoint(int64_t n) { m_common->SetSampleCount(n); }
    DATE_TIME GetStartTime() const { return m_ext->GetStartTime(); }
    void SetStartTime(const DATE_TIME& t) { m_ext->SetStartTime(t); }
    DATE_TIME GetEndTime() const { return m_ext->GetEndTime(); }
    void SetEndTime(const DATE_TIME& t) { m_ext->SetEndTime(t); }
    void SetDataOffsetPoint(int64_t offset) { m_dataOffset = offset; }
    void SetMonitorMode(int on) { m_monitor = on; }

    int64_t GetVirtualSampleCount() const;
    int64_t GetVirtualSampleCount(const DATE_TIME& t) const;
    int64_t GetVirtualSampleCount(const DATE_TIME& from, const DATE_TIME& to) const;
    int64_t GetVirtualSampleCount2() const;

    bool ReadRecord(int32_t r, CFileRecordTW2200* out);
    // Samples of every held record, oldest first; the number put in.
    int64_t ReadData(CDataList* list);
    int64_t ReadData(const DATE_TIME& from, const DATE_TIME& to, CDataList* list);
    // The last record that starts at or before t; 0 when none.
    int32_t SearchData(const DATE_TIME& t);
    // Appends every record of other (oldest first) to this file; 1 when all
    // were copied.
    int WriteAllRecord(CFileTW2200& other);

    void Clear();
    void ClearData();
    void ClearAll();

    // The first record still held (the oldest record of a ring).
    int32_t GetFirstRecordNumber() const;

private:
    int64_t HeaderSize() const { return 2336 + m_model->deviceExtSize; }
    int64_t ChannelPos() const { return m_dataOffset >= 0 ? m_dataOffset : m_base + HeaderSize(); }
    int32_t RecordSize() const { return m_model->recordBlockSize; }
    int32_t CacheSlots() const { return m_model->recordCacheSlots; }
    // Microseconds from one time to another.
    double SpanUs(const DATE_TIME& from, const DATE_TIME& to) const
    {
        return double(DiffDateTimeTicks(from, to, *m_model)) * (1e6 / m_model->ticksPerSecond);
    }
    int64_t RecordPos(int32_t r) const;
    bool CanWrite() const { return m_file && !m_memoryOnly; }
    bool WriteAt(int64_t pos, const void* data, int64_t n);
    bool ReadAt(int64_t pos, void* data, int64_t n);
    void UpdateSamplesPerRecord();
    void AddRecord(bool previousFull);
    CFileRecordTW2200* CurrentRecord();
    // Records changed since they were written: from m_dirtyFirst to the
    // current one (0 when none).
    void MarkDirty(int32_t r);
    // The place of record r in the write cache; CachedClean with the samples
    // of an earlier record there zeroed, as the record is written or read.
    CFileRecordTW2200& Cached(int32_t r);
    const CFileRecordTW2200& CachedClean(int32_t r);
    // Makes record r, empty, in its place.
    void RenewCached(int32_t r);
    void WriteDirty();
    bool UpdateRingStart(int32_t r);
    bool IsBatchDue() const;
    // The record count, times and sample count after an append.
    void WriteCounts();
    // Where n whole records that follow on go; -1 when they cannot. Then
    // the counts they make.
    int64_t PlaceRecords(const uint8_t* records, int32_t n, int64_t samples);
    void CountRecords(const uint8_t* records, int32_t n, int64_t samples, const DATE_TIME& last);
    bool Refuse(const std::string& text);
    bool IsOwnSection(const DEVICE_COMMON& section);
    // Visits the records held, oldest first (from record `from` on when it
    // is later), while visit returns true; the number visited.
    template <class Visit>
    int64_t VisitRecords(Visit visit, int32_t from = 0);
    // Extends m_fullTimes over the full records written since; false where
    // it is of no use (a ring, records held in memory, a monitor's cache).
    bool IndexFullRecords();
    void ForgetFullRecords();

    const CInstrumentModel* m_model;
    CFileEx* m_file = nullptr;
    bool m_ownFile = false;
    DEVICE_COMMON* m_common;
    DEVICE_EXT_TW2200* m_ext;
    int64_t m_base = 0;
    int64_t m_dataOffset = -1;
    int m_openMode = 0;
    int m_readMode = 0;
    bool m_memoryOnly = false;
    bool m_headerRead = false;
    int m_monitor = 0;
    uint32_t m_viewRate = 0;
    int32_t m_samplesPerRecord = 0;
    std::vector<TW2200_CHANNEL_BLOCK> m_channels;
    // The write cache: the newest records (all the model's slots in
    // memory-only use), made with the first; record r in place (r - 1) modulo its size,
    // an empty place has record number 0.
    std::vector<CFileRecordTW2200> m_writeCache;
    // By place: where the samples of the record made before there end (0
    // when they are zeroed or overwritten).
    std::vector<int32_t> m_staleEnd;
    int32_t m_dirtyFirst = 0;
    int m_cacheHead = 0;
    bool m_cacheWrapped = false;
    std::deque<std::unique_ptr<CFileRecordTW2200>> m_readCache;
    // The start times of the full records from the first on, while they do
    // not run back: a read of a span begins at the record that holds its
    // start instead of reading every record before it (those of a damaged
    // file after a record that ran back are read one by one, as before).
    // Full records that are only appended to keep their start.
    std::vector<DATE_TIME> m_fullTimes;
    bool m_fullTimesEnded = false; // a record ran back
    std::string m_error;
    bool m_writeError = false;
    int m_writeErrorCode = 0;
    // The channel blocks changed since they were last written.
    bool m_channelsDirty = false;
    bool m_writeThrough = true;
    // The records came whole from WriteRecords.
    bool m_wholeRecords = false;
    // The append batch: times and values (channel count a sample).
    std::vector<DATE_TIME> m_pendingTimes;
    std::vector<int16_t> m_pendingValues;
    int m_batchSamples = kAppendBatchSamples;
    int32_t m_batchTicks = 0; // a tenth of a second in the model's ticks
};
