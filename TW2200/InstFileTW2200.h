#pragma once
// CInstFileTW2200: a recording file of a TW2200 instrument ("KV52-121" or
// "KV52-122"), big-endian: a header of settings, then from byte 4,096 one
// record a sample of (2n + 6) bytes: a word, the elapsed time in tenths of
// a second since the first record and n 16-bit values. Every count and
// offset is checked against the file before it is used.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/FileEx.h"
#include "platform/core/Pages.h"

class CInstFileTW2200 {
public:
    static constexpr int kHeaderSize = 4104;
    static constexpr int64_t kRecordsStart = 4096;
    static constexpr int kMaxChannels = 10;

    // 1 "KV52-121", 2 "KV52-122", else 0 (the model text with its NUL).
    static int GetInstModelCode(const uint8_t* header, size_t size);

    CInstFileTW2200() = default;
    ~CInstFileTW2200() { m_file.Close(); }
    CInstFileTW2200(const CInstFileTW2200&) = delete;
    CInstFileTW2200& operator=(const CInstFileTW2200&) = delete;

    bool Open(const char* path);
    // The header and its counts; false with the reason in GetErrorText for
    // a file shorter than its header or a channel count outside 1 .. 10.
    bool ReadHeader();
    const std::string& GetErrorText() const { return m_error; }

    int GetChannelCount() const { return m_channels; }
    // The records the header claims, as many as the file holds at most.
    int64_t GetRecordCount() const { return m_records; }
    int64_t GetClaimedRecordCount() const { return m_claimed; }
    // Record index (from 0): its word, elapsed tenths and the channel
    // values in host order; false on a short read.
    bool ReadRecord(int64_t index, uint16_t& word, uint32_t& elapsed, int16_t* values);
    // The bytes of the records from first on as the file has them (RecordSize
    // bytes each, big-endian), as many as one read brings (count, at least
    // 1); null with the reason in GetErrorText on a short read. They stay
    // valid until the next read.
    const uint8_t* ReadRecords(int64_t first, int64_t& count);
    int64_t RecordSize() const { return 2 * int64_t(m_channels) + 6; }

    const uint8_t* Header() const { return m_header.data(); }
    uint8_t U8(size_t off) const { return m_header[off]; }
    int16_t I16(size_t off) const;
    uint16_t U16(size_t off) const;
    int32_t I32(size_t off) const;
    uint32_t U32(size_t off) const;
    float F32(size_t off) const;
    // A text field, up to its NUL (CP932 bytes).
    std::string Text(size_t off, size_t size) const;

private:
    bool Fail(const std::string& text);

    CFileEx m_file;
    std::string m_error;
    std::array<uint8_t, kHeaderSize> m_header{};
    int m_channels = 0;
    int64_t m_claimed = 0;
    int64_t m_records = 0;
    // Records read ahead: [m_chunkFirst, m_chunkFirst + m_chunkCount).
    platform::CopyBuffer m_chunk;
    int64_t m_chunkFirst = 0;
    int64_t m_chunkCount = 0;
    // Where the file stands after the last chunk read; -1 unknown. Chunks
    // read in order need no seek.
    int64_t m_position = -1;
};
