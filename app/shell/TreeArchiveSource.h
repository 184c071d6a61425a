#pragma once
// CTreeArchiveSource: the bytes of a project or analysis settings file as the
// tree reader takes them: sequential reads, and how many bytes are left so
// that a length read from the file is checked before anything is allocated.

#include <cstdint>
#include <string_view>

class CFileEx;

class CTreeArchiveSource {
public:
    virtual ~CTreeArchiveSource() = default;
    // Bytes copied into buffer, fewer than count only at the end or on an error.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Bytes left to read.
    virtual int64_t Remaining() const = 0;
};

// A file image held in memory (tests, the fuzzer).
class CTreeMemorySource : public CTreeArchiveSource {
public:
    explicit CTreeMemorySource(std::string_view bytes) : m_bytes(bytes) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Remaining() const override { return int64_t(m_bytes.size() - m_pos); }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// An open file, read from its current position.
class CTreeFileSource : public CTreeArchiveSource {
public:
    explicit CTreeFileSource(CFileEx& file) : m_file(file) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Remaining() const override;

private:
    CFileEx& m_file;
};
