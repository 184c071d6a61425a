#include "platform/core/File.h"
#include "platform/core/FileIdentity.h"

#include "platform/core/Paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

static_assert(sizeof(off_t) == 8, "64-bit file positions are required");

namespace {

// One system call moves at most this much; larger counts loop.
constexpr int64_t kMaxChunk = int64_t(1) << 30;
// ReadWholeFile is for small files; anything larger is refused, not allocated.
constexpr int64_t kMaxWholeFile = int64_t(1) << 30;

int OpenFlags(FileAccess access)
{
    switch (access) {
    case FileAccess::Read:
        return O_RDONLY;
    case FileAccess::ReadWrite:
        return O_RDWR;
    case FileAccess::CreateReadWrite:
        return O_RDWR | O_CREAT | O_TRUNC;
    case FileAccess::OpenOrCreate:
        return O_RDWR | O_CREAT;
    case FileAccess::Append:
        return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

void SetError(std::string* error, const std::string& what, const std::string& path, int err)
{
    if (error)
        *error = what + " '" + path + "': " + SystemErrorText(err);
}

int CloseChecked(int fd)
{
    // Linux releases the descriptor even when close reports EINTR: never retry.
    return close(fd);
}

bool SyncFolder(const std::string& dir)
{
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = fsync(fd);
    while (rc != 0 && errno == EINTR);
    close(fd);
    return rc == 0;
}

// A link to the settings file (e.g. into a dotfiles folder) must survive a
// rewrite: the rename goes to the file the link points at.
std::string ResolveLink(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string out(real);
    free(real);
    return out;
}

} // namespace

FileHandle OpenFile(std::string_view path, FileAccess access, std::string* error)
{
    const std::string p = NormalizeSeparators(path);
    // A named pipe's open for reading would wait for a writer, for ever if
    // none comes: it opens at once, and its reads behave as usual after.
    const bool read = access == FileAccess::Read;
    int fd;
    do
        fd = open(p.c_str(), OpenFlags(access) | O_CLOEXEC | (read ? O_NONBLOCK : 0), 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetError(error, "Cannot open", p, errno);
        return kInvalidFile;
    }
    if (read) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int err = errno;
            close(fd);
            SetError(error, "Cannot open", p, err);
            errno = err;
            return kInvalidFile;
        }
    }
    // A folder opens for reading on Linux but is no file to callers.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        SetError(error, "Cannot open", p, EISDIR);
        errno = EISDIR;
        return kInvalidFile;
    }
    return fd;
}

FileHandle ReopenFile(FileHandle h, FileAccess access, std::string* error)
{
    if (h == kInvalidFile || (access != FileAccess::Read && access != FileAccess::ReadWrite)) {
        SetError(error, "Cannot open again", "handle " + std::to_string(h), EINVAL);
        return kInvalidFile;
    }
    // The process's own link to what h has open reaches the file itself,
    // not a name that may stand for another file by now.
    return OpenFile("/proc/self/fd/" + std::to_string(h), access, error);
}

void CloseFile(FileHandle h)
{
    if (h != kInvalidFile)
        CloseChecked(h);
}

namespace {

// Reads until count bytes, the end of the file or an error; readPart reads
// at most n bytes at offset done of the whole.
template <typename ReadPart>
int64_t ReadWhole(void* buffer, int64_t count, ReadPart readPart)
{
    if (count < 0 || (count > 0 && !buffer)) {
        errno = EINVAL;
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = readPart(out + done, size_t(std::min(count - done, kMaxChunk)), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

int64_t ReadFile(FileHandle h, void* buffer, int64_t count)
{
    return ReadWhole(buffer, count, [h](char* to, size_t n, int64_t) { return read(h, to, n); });
}

int64_t ReadFileAt(FileHandle h, int64_t offset, void* buffer, int64_t count)
{
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return ReadWhole(buffer, count,
                     [h, offset](char* to, size_t n, int64_t done) { return pread(h, to, n, off_t(offset + done)); });
}

namespace {

// Writes count bytes through writePart(from, n, done) (a write of n bytes
// from `from`, done bytes already written), retrying interrupted calls.
template <class WritePart>
int64_t WriteWhole(const void* buffer, int64_t count, WritePart writePart)
{
    if (count < 0 || (count > 0 && !buffer)) {
        errno = EINVAL;
        return -1;
    }
    const auto* in = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = writePart(in + done, size_t(std::min(count - done, kMaxChunk)), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (n == 0) {
            errno = ENOSPC;
            break;
        }
        done += n;
    }
    return done;
}

} // namespace

int64_t WriteFile(FileHandle h, const void* buffer, int64_t count)
{
    return WriteWhole(buffer, count, [h](const char* from, size_t n, int64_t) { return write(h, from, n); });
}

int64_t WriteFileAt(FileHandle h, int64_t offset, const void* buffer, int64_t count)
{
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return WriteWhole(buffer, count, [h, offset](const char* from, size_t n, int64_t done) {
        return pwrite(h, from, n, off_t(offset + done));
    });
}

bool ReserveFileSpace(FileHandle h, int64_t length)
{
    if (length < 0) {
        errno = EINVAL;
        return false;
    }
    int rc;
    do
        rc = fallocate(h, 0, 0, off_t(length));
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

int64_t SeekFile(FileHandle h, int64_t offset, int origin)
{
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    const off_t pos = lseek(h, off_t(offset), whence);
    return pos < 0 ? -1 : int64_t(pos);
}

int64_t FileLength(FileHandle h)
{
    struct stat st;
    if (fstat(h, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

int64_t FileModified(FileHandle h)
{
    struct stat st;
    if (fstat(h, &st) != 0)
        return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
}

namespace {

FileIdentity IdentityOf(const struct stat& st)
{
    FileIdentity id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.length = int64_t(st.st_size);
    id.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    id.regular = S_ISREG(st.st_mode);
    return id;
}

} // namespace

bool GetFileIdentity(std::string_view path, FileIdentity& out, std::string* error)
{
    const std::string p = NormalizeSeparators(path);
    struct stat st;
    if (stat(p.c_str(), &st) != 0) {
        SetError(error, "Cannot look at", p, errno);
        return false;
    }
    out = IdentityOf(st);
    return true;
}

bool GetFileIdentity(FileHandle h, FileIdentity& out)
{
    struct stat st;
    if (fstat(h, &st) != 0)
        return false;
    out = IdentityOf(st);
    return true;
}

int64_t FilePosition(FileHandle h)
{
    const off_t pos = lseek(h, 0, SEEK_CUR);
    return pos < 0 ? -1 : int64_t(pos);
}

bool TruncateFile(FileHandle h, int64_t length)
{
    if (length < 0) {
        errno = EINVAL;
        return false;
    }
    int rc;
    do
        rc = ftruncate(h, off_t(length));
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool SyncFile(FileHandle h)
{
    int rc;
    do
        rc = fsync(h);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool ReadWholeFile(std::string_view path, std::string& out, std::string* error)
{
    out.clear();
    const std::string p = NormalizeSeparators(path);
    const FileHandle h = OpenFile(p, FileAccess::Read, error);
    if (h == kInvalidFile)
        return false;
    const int64_t length = FileLength(h);
    if (length > kMaxWholeFile) {
        CloseFile(h);
        if (error)
            *error = "Cannot read '" + p + "': the file is too large (" + std::to_string(length) + " bytes)";
        return false;
    }
    // The size is only a hint: the file may grow or shrink while it is read.
    std::string data;
    data.resize(size_t(length > 0 ? length : 0) + 1);
    size_t used = 0;
    for (;;) {
        if (used == data.size()) {
            if (int64_t(data.size()) > kMaxWholeFile) {
                CloseFile(h);
                if (error)
                    *error = "Cannot read '" + p + "': the file is too large";
                return false;
            }
            data.resize(data.size() * 2);
        }
        const int64_t n = ReadFile(h, data.data() + used, int64_t(data.size() - used));
        if (n < 0) {
            const int err = errno;
            CloseFile(h);
            SetError(error, "Cannot read", p, err);
            return false;
        }
        used += size_t(n);
        if (used < data.size())
            break; // a short count: end of file
    }
    CloseFile(h);
    data.resize(used);
    out = std::move(data);
    return true;
}

bool IsWriteProtected(std::string_view path)
{
    const std::string p = NormalizeSeparators(path);
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    const uid_t user = geteuid();
    if (st.st_uid == user)
        return (st.st_mode & S_IWUSR) == 0;
    // Root passes every permission check, so the system's answer would be
    // yes for every file: the mode alone tells what the owner meant.
    if (user == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM;
}

bool MayReplaceFile(std::string_view path, std::string* error)
{
    if (!IsWriteProtected(path))
        return true;
    if (error)
        *error = "Cannot replace '" + NormalizeSeparators(path) + "': the file is write-protected";
    return false;
}

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Open(std::string_view path, std::string* error)
{
    Discard();
    m_target = ResolveLink(NormalizeSeparators(path));
    if (!MayReplaceFile(m_target, error))
        return false;
    const std::string dir = FileDir(m_target);
    const std::string name = FileName(m_target);
    if (name.empty()) {
        if (error)
            *error = "Cannot write '" + m_target + "': no file name";
        return false;
    }

    // The temporary name is unique in the process (counter) and between
    // processes (pid); O_EXCL refuses to reuse a leftover of a crashed run.
    static std::atomic<uint32_t> s_counter{0};
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = JoinPath(dir.empty() ? "." : dir, "." + name + ".tmp-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(s_counter.fetch_add(1)));
        do
            m_fd = open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        SetError(error, "Cannot write", m_target, errno);
        m_temp.clear();
        return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    struct stat st;
    if (stat(m_target.c_str(), &st) == 0)
        (void)fchmod(m_fd, st.st_mode & 07777);
    return true;
}

bool ReplacementFile::Fail(int err, std::string* error)
{
    SetError(error, "Cannot write", m_target, err);
    Discard();
    return false;
}

bool ReplacementFile::Write(const void* data, int64_t count, std::string* error)
{
    if (m_fd < 0)
        return Fail(EBADF, error);
    const int64_t written = WriteFile(m_fd, data, count);
    if (written == count)
        return true;
    SetError(error, "Cannot write", m_target, written < 0 ? errno : ENOSPC);
    return false;
}

bool ReplacementFile::Commit(std::string* error)
{
    if (m_fd < 0)
        return Fail(EBADF, error);
    if (!SyncFile(m_fd))
        return Fail(errno, error);
    const int closeResult = CloseChecked(m_fd);
    m_fd = -1;
    if (closeResult != 0)
        return Fail(errno, error);
    if (rename(m_temp.c_str(), m_target.c_str()) != 0)
        return Fail(errno, error);
    m_temp.clear();
    // Makes the rename itself durable; the new content is already on disk.
    SyncFolder(FileDir(m_target));
    return true;
}

void ReplacementFile::Discard()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_temp.clear();
}

bool WriteFileAtomic(std::string_view path, std::string_view content, std::string* error)
{
    ReplacementFile file;
    if (!file.Open(path, error))
        return false;
    if (!file.Write(content.data(), int64_t(content.size()), error)) {
        file.Discard();
        return false;
    }
    return file.Commit(error);
}

bool AppendToFile(std::string_view path, std::string_view content, std::string* error)
{
    const std::string p = NormalizeSeparators(path);
    const FileHandle h = OpenFile(p, FileAccess::Append, error);
    if (h == kInvalidFile)
        return false;
    const int64_t written = WriteFile(h, content.data(), int64_t(content.size()));
    const int err = errno;
    const bool closed = CloseChecked(h) == 0;
    if (written != int64_t(content.size())) {
        SetError(error, "Cannot append to", p, written < 0 ? err : ENOSPC);
        return false;
    }
    if (!closed) {
        SetError(error, "Cannot append to", p, errno);
        return false;
    }
    return true;
}

} // namespace platform
