#pragma once
// Unbuffered files with 64-bit positions: one system call per operation
// (larger transfers loop until done). Paths may use '\' as separator.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using FileHandle = int;
constexpr FileHandle kInvalidFile = -1;

enum class FileAccess {
    Read,            // existing file, read only
    ReadWrite,       // existing file, read and write
    CreateReadWrite, // created, or emptied when it exists; read and write
    OpenOrCreate,    // created when missing, kept when it exists; read and write
    Append,          // created when missing; writes go to the end
};

// Opens a file; kInvalidFile on failure with errno-based text in error.
FileHandle OpenFile(std::string_view path, FileAccess access, std::string* error = nullptr);
void CloseFile(FileHandle h);
// Opens the file that h has open once more, with a position of its own,
// also when its name has gone since (removed or renamed): a reader keeps
// what it opened. Access Read or ReadWrite only (the others would create
// or empty a file); kInvalidFile otherwise or on failure.
FileHandle ReopenFile(FileHandle h, FileAccess access, std::string* error = nullptr);
// Bytes transferred, -1 on error. Interrupted calls are retried; a short
// count means end of file (read) or a full disk (write).
int64_t ReadFile(FileHandle h, void* buffer, int64_t count);
// Reads at a position without moving the file's own (one system call where
// a seek and a read take two); as ReadFile otherwise. A negative offset fails.
int64_t ReadFileAt(FileHandle h, int64_t offset, void* buffer, int64_t count);
int64_t WriteFile(FileHandle h, const void* buffer, int64_t count);
// Writes at a position without moving the file's own; as WriteFile otherwise.
int64_t WriteFileAt(FileHandle h, int64_t offset, const void* buffer, int64_t count);
// Gives the file its disk space up to length bytes (growing it to length,
// the new bytes zeros; a longer file keeps its length): writes inside it then
// meet no full disk, and cost the file system less than writes that grow the
// file. False when the space is not there or the file system cannot
// reserve; the file may then have grown in part.
bool ReserveFileSpace(FileHandle h, int64_t length);
// origin 0 start, 1 current, 2 end; new position or -1.
int64_t SeekFile(FileHandle h, int64_t offset, int origin);
int64_t FileLength(FileHandle h);
// When the file's content last changed, in nanoseconds since 1970; -1 on error.
int64_t FileModified(FileHandle h);
int64_t FilePosition(FileHandle h);
bool TruncateFile(FileHandle h, int64_t length);
// Flushes to the disk.
bool SyncFile(FileHandle h);

// The user has marked path as not to be written: it is an existing file
// whose write permission is off for the user, as its mode shows it (the
// owner's bit for the owner, else what the system grants). A file that root
// may write only by overriding its mode counts as protected: a read-only mark
// means the same to every user.
bool IsWriteProtected(std::string_view path);
// A save may replace path: it is no file yet, or one the user may write.
// False with "Cannot replace '<path>': the file is write-protected" in error.
// Every save that replaces a file whole asks this before it writes anything,
// since the rename that puts a new file in place would otherwise replace a
// protected one as readily as any other.
bool MayReplaceFile(std::string_view path, std::string* error = nullptr);

// Whole-file helpers for small files (INI, logs, fixtures).
bool ReadWholeFile(std::string_view path, std::string& out, std::string* error = nullptr);
// Writes through a temporary file in the same folder and a rename: a reader
// sees the old or the new content, never a half-written file.
bool WriteFileAtomic(std::string_view path, std::string_view content, std::string* error = nullptr);
// A file written in full before it replaces path: the bytes go to a new
// temporary file in path's folder, and Commit syncs it and renames it over
// path. Until then path keeps its old content (or stays absent); a writer that
// is discarded, or destroyed uncommitted, removes its temporary file.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False (with the reason in error) when path is write-protected
    // (MayReplaceFile) or no temporary file can be made.
    bool Open(std::string_view path, std::string* error = nullptr);
    // False when not every byte was written (a full disk); the file stays
    // open and must be discarded.
    bool Write(const void* data, int64_t count, std::string* error = nullptr);
    // Syncs, closes and renames into place; false (temporary file removed)
    // on any failure.
    bool Commit(std::string* error = nullptr);
    void Discard();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& TempPath() const { return m_temp; }

private:
    bool Fail(int err, std::string* error);

    int m_fd = -1;
    std::string m_target;
    std::string m_temp;
};

// Appends (creating the file); used by logs.
bool AppendToFile(std::string_view path, std::string_view content, std::string* error = nullptr);

} // namespace platform
