#include "framework/FileEx.h"

#include <cstring>

namespace {

platform::FileAccess AccessOf(uint32_t flags)
{
    // Creation follows the write flag alone; modeCreate on its own only asks
    // for write access to an existing file.
    if (flags & CFileEx::modeWrite)
        return platform::FileAccess::CreateReadWrite;
    if (flags & (CFileEx::modeReadWrite | CFileEx::modeCreate))
        return platform::FileAccess::ReadWrite;
    return platform::FileAccess::Read;
}

} // namespace

CFileEx::~CFileEx()
{
    // Not virtual dispatch on purpose: a derived part is already gone here.
    CFileEx::Close();
}

int CFileEx::Open(const char* name, uint32_t flags)
{
    // A second Open on an open object would otherwise leak the first handle.
    Close();
    if (!name || !*name)
        return 0;
    platform::FileHandle h = platform::OpenFile(name, AccessOf(flags));
    if (h == platform::kInvalidFile)
        return 0;
    m_handle = h;
    m_fileName = name;
    return 1;
}

int CFileEx::Reopen(const CFileEx& other, uint32_t flags)
{
    if (&other == this || !other.IsOpen() || (flags & (modeWrite | modeCreate)))
        return 0;
    const std::string name = other.m_fileName;
    platform::FileHandle h = platform::ReopenFile(other.m_handle, AccessOf(flags));
    Close();
    if (h == platform::kInvalidFile)
        return 0;
    m_handle = h;
    m_fileName = name;
    return 1;
}

void CFileEx::Close()
{
    if (m_handle != platform::kInvalidFile) {
        platform::CloseFile(m_handle);
        m_handle = platform::kInvalidFile;
    }
    m_fileName.clear();
}

int CFileEx::IsOpen() const
{
    return m_handle != platform::kInvalidFile ? 1 : 0;
}

char* CFileEx::Gets(char* buffer, int size)
{
    if (!buffer || size < 2 || !IsOpen())
        return nullptr;
    const int64_t got = platform::ReadFile(m_handle, buffer, size - 1);
    if (got <= 0)
        return nullptr;
    buffer[got] = '\0';
    // The whole block is searched, not only up to a stray NUL: otherwise a NUL
    // byte would merge the following lines into one block. A line feed is
    // never the second byte of a CP932 character, so a byte search is exact.
    const void* lf = std::memchr(buffer, '\n', size_t(got));
    if (!lf)
        return buffer; // a line longer than the buffer, or the last line: the next call continues
    const int64_t lineLen = static_cast<const char*>(lf) - buffer;
    buffer[lineLen] = '\0';
    if (platform::SeekFile(m_handle, lineLen + 1 - got, 1) < 0)
        return nullptr;
    return buffer;
}

int64_t CFileEx::Read(void* buffer, int64_t count)
{
    if (!IsOpen() || count < 0 || (!buffer && count > 0))
        return 0;
    const int64_t n = platform::ReadFile(m_handle, buffer, count);
    return n < 0 ? 0 : n;
}

int64_t CFileEx::Write(const void* buffer, int64_t count)
{
    if (!IsOpen() || count < 0 || (!buffer && count > 0))
        return 0;
    const int64_t n = platform::WriteFile(m_handle, buffer, count);
    return n < 0 ? 0 : n;
}

int64_t CFileEx::WriteAt(int64_t pos, const void* buffer, int64_t count)
{
    if (!IsOpen() || pos < 0 || count < 0 || (!buffer && count > 0))
        return 0;
    const int64_t n = platform::WriteFileAt(m_handle, pos, buffer, count);
    return n < 0 ? 0 : n;
}

int CFileEx::Reserve(int64_t length)
{
    return IsOpen() && platform::ReserveFileSpace(m_handle, length) ? 1 : 0;
}

int CFileEx::SetLength(int64_t length)
{
    return IsOpen() && platform::TruncateFile(m_handle, length) ? 1 : 0;
}

int64_t CFileEx::Seek(int64_t offset, int origin)
{
    if (origin < 0 || origin > 2 || !IsOpen())
        return -1;
    return platform::SeekFile(m_handle, offset, origin);
}

int64_t CFileEx::GetLength() const
{
    return IsOpen() ? platform::FileLength(m_handle) : -1;
}

int64_t CFileEx::GetPosition() const
{
    return IsOpen() ? platform::FilePosition(m_handle) : -1;
}

const std::string& CFileEx::GetFileName() const
{
    return m_fileName;
}

platform::FileHandle CFileEx::GetFileHandle() const
{
    return m_handle;
}

uint32_t CFileEx::GetUserData() const
{
    return m_userData;
}

void CFileEx::SetUserData(uint32_t value)
{
    m_userData = value;
}
