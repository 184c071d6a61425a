#pragma once
// CFileTW2200: the record file of an instrument device: DEVICE_COMMON, the
// extension record, one 128-byte block a recorded channel, then 10,240-byte
// records of time-stamped samples, optionally used as a ring. The same bytes
// are the device's data section inside a measurement file, so the object
// works on a file of its own, on a section of a given file (from its
// position), or in memory only.
//
// One thread writes (the reception); readers use a second object on the
// same file and see a consistent file at any moment, as every append
// rewrites its record, the sample count and the times.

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
    static constexpr int64_t kHeaderSize = 2336 + 1024;
    static constexpr int kChannelBlockSize = 128;
    static constexpr int kRecordSize = CFileRecordTW2200::kSize;
    static constexpr int kWriteCacheSlots = 128;
    static constexpr int kReadCacheLimit = 50;
    static constexpr int kMaxChannels = 300;
    // A record's samples: 10,112 / (channels x value bytes + 8), never more
    // than the record's sample area holds.
    static int32_t CalcSamplesPerRecord(int32_t channels, int32_t dataType);

    CFileTW2200(CFileEx* file, DEVICE_COMMON* common, DEVICE_EXT_TW2200* ext);
    ~CFileTW2200();
    CFileTW2200(const CFileTW2200&) = delete;
    CFileTW2200& operator=(const CFileTW2200&) = delete;

    // 0 success, 1 failure. mode 0 write (created), 1 read.
    int Open(const char* name, int mode, int readMode = 0);
    void Close();
    bool IsOpen() const;
    CFileEx* GetFileHandle() const { return m_file; }
    void SetFileObject(CFileEx* file);
    // Why the last ReadHeader or ReadRecord refused the file.
    const std::string& GetErrorText() const { return m_error; }
    // True once a write to the file failed (a full disk); cleared by Open.
    bool HasWriteError() const { return m_writeError; }

    int WriteHeader();
    // 0 success; 1 without a file or for a file whose header is unsound.
    int ReadHeader(bool whole);

    // Appends n samples with the channel values of the channel blocks; 0.
    int WriteData(const UNEVEN_DATA0* samples, int n);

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
    int64_t ChannelPos() const { return m_dataOffset >= 0 ? m_dataOffset : m_base + kHeaderSize; }
    int64_t RecordPos(int32_t r) const;
    bool CanWrite() const { return m_file && !m_memoryOnly; }
    bool WriteAt(int64_t pos, const void* data, int64_t n);
    bool ReadAt(int64_t pos, void* data, int64_t n);
    void UpdateSamplesPerRecord();
    void AddRecord(bool previousFull);
    CFileRecordTW2200* CurrentRecord();
    bool WriteRecord(const CFileRecordTW2200& rec);
    bool UpdateRingStart(int32_t r);
    bool Refuse(const std::string& text);
    template <class Visit>
    int64_t VisitRecords(Visit visit);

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
    std::array<std::unique_ptr<CFileRecordTW2200>, kWriteCacheSlots> m_writeCache;
    int m_cacheHead = 0;
    bool m_cacheWrapped = false;
    std::deque<std::unique_ptr<CFileRecordTW2200>> m_readCache;
    std::string m_error;
    bool m_writeError = false;
};
