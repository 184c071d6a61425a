#include "TW8400/RecordStream.h"

#include <algorithm>
#include <cstring>

#include "TW8400/FileRecordTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/InstrumentModel.h"
#include "framework/FileEx.h"
#include "platform/core/Bytes.h"

CRecordStream::CRecordStream(CFileTW2200& writer, CFileEx& file, int64_t records)
    : m_writer(writer), m_file(file), m_recordBytes(size_t(writer.GetModel().recordBlockSize)),
      m_cacheSlots(std::max(writer.GetModel().recordCacheSlots, 1)), m_capacity(writer.GetSamplesPerRecord()),
      m_channels(writer.GetChannelPerRecode()), m_sampleBytes(8 + 2 * size_t(m_channels)),
      m_size(m_recordBytes *
             size_t(std::min<int64_t>(records + 1, kWindowBytes / int64_t(m_recordBytes) + 3))),
      m_buffer(m_size), m_bytes(m_buffer.Data()), m_number(writer.GetRecordCount()),
      m_count(m_capacity), m_records(records)
{
}

bool CRecordStream::Finish()
{
    if (m_record && !End())
        return false;
    m_count = m_capacity;
    if (m_filled > 0 && !WriteAt(m_pos, m_filled))
        return false;
    // The space reserved past the last record is given back (a reservation
    // that failed may have grown the file too).
    return m_pos < 0 || m_file.SetLength(m_pos + int64_t(m_filled)) == 1;
}

// Ends the record being built: its count, its time (of its first sample),
// zeros after its samples (the buffer is used again); then it is counted,
// and known to follow the ones before it in the file.
bool CRecordStream::End()
{
    platform::PutI32LE(m_record + CFileRecordTW2200::kCountAt, m_count);
    if (m_count > 0)
        std::memcpy(m_record + CFileRecordTW2200::kTimeAt, m_record + kHeaderBytes, 8);
    const size_t used = kHeaderBytes + size_t(m_count) * m_sampleBytes;
    std::memset(m_record + used, 0, m_recordBytes - used);
    const int64_t pos = m_writer.TakeRecords(m_record, 1, m_count, m_last);
    if (pos < 0 || (m_pos >= 0 && pos != m_pos + int64_t(m_filled)))
        return false;
    if (m_pos < 0) {
        m_pos = pos;
        m_windowEnd = (pos / kWindowBytes + 1) * kWindowBytes;
        // Room for as many records as can come: writes inside the file cost
        // the file system less than writes that grow it, and meet no full
        // disk. Where it cannot be reserved (a disk short of the room for
        // the most there can be, or a file system that keeps no such room)
        // the records are written all the same, and a write that fails says so.
        m_file.Reserve(pos + m_records * int64_t(m_recordBytes));
    }
    m_filled += m_recordBytes;
    m_record = nullptr;
    return true;
}

// A new record; the full one before it is told that one follows, and the
// window is written when the records reach its end.
bool CRecordStream::Begin()
{
    if (m_record) {
        platform::PutI32LE(m_record + CFileRecordTW2200::kNextAt, m_number + 1);
        if (!End())
            return false;
    }
    if (m_pos >= 0 && m_pos + int64_t(m_filled) >= m_windowEnd) {
        const size_t window = size_t(m_windowEnd - m_pos);
        if (!WriteAt(m_pos, window))
            return false;
        std::memmove(m_bytes, m_bytes + window, m_filled - window);
        m_filled -= window;
        m_pos = m_windowEnd;
        m_windowEnd += kWindowBytes;
    }
    m_record = m_bytes + m_filled;
    ++m_number;
    CFileRecordTW2200::PutHeader(m_record, m_number, (m_number - 1) % m_cacheSlots, m_capacity, m_channels);
    m_count = 0;
    return true;
}

bool CRecordStream::WriteAt(int64_t pos, size_t n)
{
    return m_file.WriteAt(pos, m_bytes, int64_t(n)) == int64_t(n);
}
