/*
 * Reads an instrument's recording file: a fixed header of big-endian fields, then records of equal
 * size. Open comes first, then ReadHeader, which settles the channel count and the number of
 * usable records that the record methods depend on. ReadRecords serves pointers into one buffered
 * chunk and refills it when the wanted record lies outside; ReadRecord decodes a single record
 * from there. Failures in opening or reading leave a text in m_error.
 */
#include "TW2200/InstFileTW2200.h"

#include <algorithm>
#include <cstring>

#include "TW2200/TW2200Strings.h"
#include "TW8400/TW8400Strings.h"
#include "platform/core/Bytes.h"

namespace {

constexpr size_t kModelOffset = 4;
constexpr size_t kModelCompare = 9; // the eight characters and their NUL
constexpr size_t kRecordCountOffset = 52;
constexpr size_t kChannelCountOffset = 60;
// Records read from the file at once: a read costs a call, and the
// records are used once, in order.
constexpr int64_t kChunkBytes = int64_t(512) << 10;

} // namespace

int CInstFileTW2200::GetInstModelCode(const uint8_t* header, size_t size)
{
    if (!header || size < kModelOffset + kModelCompare)
        return 0;
    // The NUL is compared too, so a longer name that merely starts with these characters does not
    // match.
    if (std::memcmp(header + kModelOffset, "KV52-121", kModelCompare) == 0)
        return 1;
    if (std::memcmp(header + kModelOffset, "KV52-122", kModelCompare) == 0)
        return 2;
    return 0;
}

bool CInstFileTW2200::Fail(const std::string& text)
{
    RegisterTW2200Strings();
    m_error = text;
    return false;
}

bool CInstFileTW2200::Open(const char* path)
{
    m_file.Close();
    m_error.clear();
    // An empty chunk and an unknown position keep the previous file's records from being served
    // and force a seek before the next read.
    m_chunkCount = 0;
    m_position = -1;
    if (!path || !m_file.Open(path, CFileEx::modeRead))
        return Fail(FillModuleString(IDS_TW2200_CONV_CANNOT_OPEN, {}));
    return true;
}

bool CInstFileTW2200::ReadHeader()
{
    m_position = -1;
    if (m_file.Seek(0, 0) != 0 || m_file.Read(m_header.data(), kHeaderSize) != kHeaderSize)
        return Fail(FillModuleString(IDS_TW2200_CONV_NO_HEADER, {std::to_string(kHeaderSize)}));
    m_channels = I16(kChannelCountOffset);
    // No channel in use is a file of times alone.
    if (m_channels < 0 || m_channels > kMaxChannels)
        return Fail(FillModuleString(IDS_TW2200_CONV_CHANNEL_COUNT, {std::to_string(m_channels)}));
    m_claimed = U32(kRecordCountOffset);
    const int64_t length = m_file.GetLength();
    // The division drops an incomplete last record: with 26-byte records, 100 bytes after the
    // header area hold 3. If the header claims 50, m_records becomes 3, so reading stops where the
    // data does.
    const int64_t held = length > kRecordsStart ? (length - kRecordsStart) / RecordSize() : 0;
    m_records = std::min(m_claimed, held);
    m_chunkCount = 0;
    return true;
}

const uint8_t* CInstFileTW2200::ReadRecords(int64_t first, int64_t& count)
{
    count = 0;
    // An index out of range gives null without an error text, unlike a failed read below.
    if (first < 0 || first >= m_records)
        return nullptr;
    const int64_t size = RecordSize();
    if (first < m_chunkFirst || first >= m_chunkFirst + m_chunkCount) {
        // At least one record is read, and never past the last one. Records of 26 bytes give
        // 524288 / 26 = 20164 to a full chunk.
        const int64_t n = std::min(std::max<int64_t>(kChunkBytes / size, 1), m_records - first);
        const int64_t bytes = n * size;
        if (size_t(bytes) > m_chunk.Size()) {
            m_chunk = {}; // the one before given back first
            m_chunk = platform::CopyBuffer(size_t(bytes));
        }
        const int64_t pos = kRecordsStart + first * size;
        // Emptied before the read overwrites the buffer, so a failed read cannot leave the old
        // range looking valid.
        m_chunkCount = 0;
        // Chunks read in sequence follow on from each other, which saves the seek.
        const bool there = pos == m_position;
        m_position = -1;
        if ((!there && m_file.Seek(pos, 0) != pos) || m_file.Read(m_chunk.Data(), bytes) != bytes) {
            Fail(FillModuleString(IDS_TW2200_CONV_UNREADABLE, {}));
            return nullptr;
        }
        m_chunkFirst = first;
        m_chunkCount = n;
        m_position = pos + bytes;
    }
    // Counts from first to the chunk's end: in a chunk of 50 starting at 100, record 120 gives 30.
    // The pointer holds only until a later call refills the chunk.
    count = m_chunkFirst + m_chunkCount - first;
    return m_chunk.Data() + (first - m_chunkFirst) * size;
}

bool CInstFileTW2200::ReadRecord(int64_t index, uint16_t& word, uint32_t& elapsed, int16_t* values)
{
    int64_t count = 0;
    const uint8_t* p = values ? ReadRecords(index, count) : nullptr;
    if (!p)
        return false;
    word = platform::GetU16BE(p);
    elapsed = platform::GetU32BE(p + 2);
    // The caller's array needs room for m_channels values; they follow the 2-byte word and the
    // 4-byte time.
    for (int c = 0; c < m_channels; ++c)
        values[c] = platform::GetI16BE(p + 6 + 2 * size_t(c));
    return true;
}

int16_t CInstFileTW2200::I16(size_t off) const { return platform::GetI16BE(m_header.data() + off); }
uint16_t CInstFileTW2200::U16(size_t off) const { return platform::GetU16BE(m_header.data() + off); }
int32_t CInstFileTW2200::I32(size_t off) const { return platform::GetI32BE(m_header.data() + off); }
uint32_t CInstFileTW2200::U32(size_t off) const { return platform::GetU32BE(m_header.data() + off); }
float CInstFileTW2200::F32(size_t off) const { return platform::GetF32BE(m_header.data() + off); }

std::string CInstFileTW2200::Text(size_t off, size_t size) const
{
    const uint8_t* p = m_header.data() + off;
    // Stops at the first NUL or after size bytes, so a field filled to its end needs no
    // terminator.
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size));
}
