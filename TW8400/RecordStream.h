#pragma once
// CRecordStream: the records of a record file (CFileTW2200) built in place,
// one after the other, and written a window of the file at a time, for a
// conversion that writes the file's data section in one go: the samples go
// from the instrument's file straight into the bytes written. A window ends
// where the file reaches a multiple of kWindowBytes, so that each write
// fills whole pages of the system's file cache. (A writer thread of its own
// was measured twice: run to run it was much faster or much slower, as the
// system placed the two threads, and for a file of one channel slower in
// the median; one thread is steady.)
// Each record is counted by the record file as it is ended
// (CFileTW2200::TakeRecords); its bytes go out with its window. The record
// size and the header's cache slot follow the record file's model.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "TW8400/DateTime.h"
#include "TW8400/FileRecordTW2200.h"
#include "platform/core/Pages.h"

class CFileEx;
class CFileTW2200;

class CRecordStream {
public:
    // records: as many as the converted file can come to. The record file
    // has write-through off and its header written.
    CRecordStream(CFileTW2200& writer, CFileEx& file, int64_t records);

    // Bytes of one sample: its time and day, 2 a channel.
    size_t SampleBytes() const { return m_sampleBytes; }

    // The place of the next sample, and in room how many follow it in the
    // same record (at least 1): a new record is begun when the one built is
    // full. Null when a window before could not be written.
    uint8_t* Place(int32_t& room)
    {
        if (m_count >= m_capacity && !Begin())
            return nullptr;
        room = m_capacity - m_count;
        return m_record + kHeaderBytes + size_t(m_count) * m_sampleBytes;
    }
    // n samples were put at the place, the last stamped last.
    void Took(int32_t n, const DATE_TIME& last)
    {
        m_count += n;
        if (n > 0)
            m_last = last;
    }

    // Ends the last record and writes what is left, and gives back the
    // space reserved past it; false when a write failed.
    bool Finish();

private:
    static constexpr size_t kHeaderBytes = CFileRecordTW2200::kHeaderSize;
    // A record that ends a window is carried into the next: the buffer
    // holds a window, the record across its end and the one built after it.
    static constexpr int64_t kWindowBytes = int64_t(1) << 20;

    bool End();
    bool Begin();
    // The first n bytes of the buffer at pos of the file.
    bool WriteAt(int64_t pos, size_t n);

    CFileTW2200& m_writer;
    CFileEx& m_file;
    const size_t m_recordBytes;
    const int32_t m_cacheSlots;
    const int32_t m_capacity;
    const int32_t m_channels;
    const size_t m_sampleBytes;
    const size_t m_size;
    const platform::CopyBuffer m_buffer;
    uint8_t* const m_bytes;
    int64_t m_pos = -1;      // where the buffer's first byte goes; -1 before the first record
    int64_t m_windowEnd = 0; // where the window being built ends
    size_t m_filled = 0;     // bytes of ended records in the buffer
    int32_t m_number;        // number of the newest record
    int32_t m_count;         // samples in the record being built
    uint8_t* m_record = nullptr;
    DATE_TIME m_last;
    const int64_t m_records; // as many as can come
};
