#pragma once
// Paths and folders. Stored paths may use '\' (they came from Windows); every
// function here accepts both separators and returns '/'.

#include <string>
#include <string_view>

namespace platform {

// Full path of the running executable (from /proc/self/exe); empty on failure.
std::string ExecutablePath();
// Folder of the executable, without a trailing separator.
std::string ExecutableDir();

// '\' -> '/' (stored paths from older files).
std::string NormalizeSeparators(std::string_view path);
// Absolute, normalised path ('.' and '..' resolved lexically); relative paths
// are taken from the current folder.
std::string FullPath(std::string_view path);
// Folder part of a path (no trailing separator); empty when there is none.
std::string FileDir(std::string_view path);
// File part of a path.
std::string FileName(std::string_view path);
// Joins a folder and a name with one separator.
std::string JoinPath(std::string_view dir, std::string_view name);

// True for any existing entry, folders included.
bool FileExists(std::string_view path);
bool IsDirectory(std::string_view path);
bool IsWritableDirectory(std::string_view path);
// Whether both paths name one existing file: the same device and inode,
// whatever the spelling, links or symbolic links between them. False when
// either does not exist.
bool SameFile(std::string_view a, std::string_view b);
// Creates every missing folder of path. On failure returns false and, when
// error is given, a text naming the folder and the system's reason.
bool CreateFolderPath(std::string_view path, std::string* error = nullptr);
bool RemoveFile(std::string_view path, std::string* error = nullptr);
// A new folder inside parent named prefix followed by six characters that no
// other folder there has (made exclusively, so two callers never share one);
// its full path, empty on failure with the reason in error.
std::string CreateUniqueFolder(std::string_view parent, std::string_view prefix, std::string* error = nullptr);
// Removes an empty folder.
bool RemoveFolder(std::string_view path, std::string* error = nullptr);
// Atomic within one file system: replaces an existing target.
bool RenameFile(std::string_view from, std::string_view to, std::string* error = nullptr);
// $TMPDIR or /tmp, without a trailing separator.
std::string TempDir();
// The user's documents folder: $XDG_DOCUMENTS_DIR when it is an existing
// folder, else $HOME/Documents when that exists, else $HOME, else TempDir().
std::string DocumentsDir();

// The system's text for an errno value.
std::string SystemErrorText(int err);

} // namespace platform
