#include "TW8400/RecordStream.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "TW8400/FileRecordTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/InstrumentModel.h"
#include "framework/FileEx.h"
#include "platform/core/Bytes.h"

// Writes the windows handed over by the stream, in order, each at its place
// in the file; the stream waits for them before it uses a buffer again.
class CRecordStream::Writer {
public:
    explicit Writer(CFileEx& file) : m_file(file), m_thread([this] { Run(); }) {}
    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // Waits until at most `pending` windows are still to be written; false
    // when a write failed.
    bool Wait(size_t pending)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_jobs.size() <= pending; });
        return !m_failed;
    }
    // Hands the n bytes at bytes over to be written at pos.
    void Write(const uint8_t* bytes, size_t n, int64_t pos)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back({bytes, n, pos});
        }
        m_changed.notify_all();
    }

private:
    struct Job {
        const uint8_t* bytes;
        size_t size;
        int64_t pos;
    };
    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            const Job job = m_jobs.front();
            lock.unlock();
            const bool written = m_file.WriteAt(job.pos, job.bytes, int64_t(job.size)) == int64_t(job.size);
            lock.lock();
            m_failed = m_failed || !written;
            m_jobs.pop_front(); // its buffer is free again
            m_changed.notify_all();
        }
    }

    CFileEx& m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs; // the first is being written
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread; // last: it starts with the members above made
};

CRecordStream::CRecordStream(CFileTW2200& writer, CFileEx& file, int64_t records)
    : m_writer(writer), m_file(file), m_recordBytes(size_t(writer.GetModel().recordBlockSize)),
      m_cacheSlots(std::max(writer.GetModel().recordCacheSlots, 1)), m_capacity(writer.GetSamplesPerRecord()),
      m_channels(writer.GetChannelPerRecode()), m_sampleBytes(8 + 2 * size_t(m_channels)),
      m_size(m_recordBytes *
             size_t(std::min<int64_t>(records + 1, kWindowBytes / int64_t(m_recordBytes) + 3))),
      m_buffers{std::make_unique_for_overwrite<uint8_t[]>(m_size)}, m_bytes(m_buffers[0].get()),
      m_number(writer.GetRecordCount()), m_count(m_capacity), m_records(records)
{
}

CRecordStream::~CRecordStream() = default;

bool CRecordStream::Finish()
{
    if (m_record && !End())
        return false;
    m_count = m_capacity;
    if (m_thread && !m_thread->Wait(0))
        return false;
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
        if (!Hand(m_pos, window))
            return false;
        // The record across the window's end goes on in the next buffer.
        uint8_t* next = m_buffers[m_next].get();
        std::memcpy(next, m_bytes + window, m_filled - window);
        m_bytes = next;
        m_next = (m_next + 1) % kBuffers;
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

bool CRecordStream::Hand(int64_t pos, size_t n)
{
    if (!m_thread) {
        for (size_t i = 1; i < kBuffers; ++i)
            m_buffers[i] = std::make_unique_for_overwrite<uint8_t[]>(m_size);
        m_thread = std::make_unique<Writer>(m_file);
    }
    // The next buffer is free once the windows handed after it are all
    // that are left to write.
    if (!m_thread->Wait(kBuffers - 2))
        return false;
    m_thread->Write(m_bytes, n, pos);
    return true;
}

bool CRecordStream::WriteAt(int64_t pos, size_t n)
{
    return m_file.WriteAt(pos, m_bytes, int64_t(n)) == int64_t(n);
}
