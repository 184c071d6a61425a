/*
 * Turns entries of the program's INI file into usable folders and numbers, and answers questions
 * about paths, files and module versions. Folder getters go through ReadFolderKey, which accepts
 * only existing folders, and the setters go through WriteFolderKey, which stores text without
 * checking the disk. The getters look the INI up on each call, as no setting is kept here. The
 * only state that changes is the log folder override, guarded by its own mutex.
 */
#include "framework/Settings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

constexpr std::string_view kSectionFile = "FILE";

// Every module of the program carries the program's version.
constexpr int32_t kVersionMajor = 2;
constexpr int32_t kVersionMinor = 5;
constexpr int32_t kVersionBuild = 0;
constexpr int32_t kVersionRevision = 0;

// Base names without "lib" prefix or extension, compared without regard to case. A module missing
// here gets no version from GetProgramVerInfo unless it is the running executable.
constexpr std::array<std::string_view, 9> kOwnModules = {
    "korundex", "Gaugeworks", "Calculate", "Analysis", "Graph", "Sheet", "Mappanel", "TW8400", "TW2200",
};

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. Only A to Z are folded, so the result does not depend on the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool EndsWithNoCase(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

std::string WithoutTrailingSeparator(std::string path)
{
    // The size test keeps the root folder "/" from becoming an empty text, which would mean "not
    // set".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A folder key of section FILE as a full path when it names an existing folder.
std::string ReadFolderKey(std::string_view key)
{
    const std::string value = platform::ProfileGetString(kSectionFile, key, "", GetIniFileName());
    if (value.empty())
        return {};
    std::string path = platform::NormalizeSeparators(value);
    // With the executable in /opt/app, ".\data" becomes "./data" and is joined to /opt/app,
    // whatever the current folder is. If the executable's folder is unknown there is no base, and
    // the key counts as unset.
    if (path[0] == '.') {
        const std::string moduleDir = GetModuleDir();
        if (moduleDir.empty())
            return {};
        path = platform::JoinPath(moduleDir, path);
    }
    path = WithoutTrailingSeparator(platform::FullPath(path));
    if (path.empty() || !platform::IsDirectory(path))
        return {};
    return path;
}

int WriteFolderKey(std::string_view key, std::string_view path)
{
    const std::string normal = platform::NormalizeSeparators(path);
    const size_t slash = normal.rfind('/');
    // The slash is kept in what is stored. A path with no separator, such as "Run1", stores an
    // empty text, which ReadFolderKey then reports as unset.
    const std::string folder = slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
    return platform::ProfileWriteString(kSectionFile, key, folder, GetIniFileName()) ? 1 : 0;
}

// The module's base name: no folder, no "lib" prefix of a library, no extension.
std::string_view ModuleBaseName(std::string_view name)
{
    // Both separators are accepted, since the name is not normalized before it gets here.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // At most one extension goes: "/opt/libGraph.so" gives "libGraph". The prefix is still there,
    // and IsOwnModule allows for it.
    for (std::string_view ext : {".so", ".dll", ".exe"}) {
        if (EndsWithNoCase(name, ext)) {
            name.remove_suffix(ext.size());
            break;
        }
    }
    return name;
}

bool IsOwnModule(std::string_view moduleFile)
{
    const std::string_view base = ModuleBaseName(moduleFile);
    // A name that is not empty but has no base, such as "/opt/" or ".so", is no module of the
    // program.
    if (base.empty())
        return moduleFile.empty(); // no name: the executable
    // Comparing with the running file's name recognizes the executable even when its name is not
    // in kOwnModules.
    const std::string exeName = platform::FileName(platform::ExecutablePath());
    if (!exeName.empty() && EqualsNoCase(base, ModuleBaseName(exeName)))
        return true;
    for (std::string_view own : kOwnModules) {
        if (EqualsNoCase(base, own))
            return true;
        // The length is tested first, so substr stays in range and "lib" must be followed by
        // exactly the module name: "libGraph" has 8 characters, "Graph" 5.
        if (base.size() == own.size() + 3 && EqualsNoCase(base.substr(0, 3), "lib")
            && EqualsNoCase(base.substr(3), own))
            return true;
    }
    return false;
}

void FillVersion(tagVerInfo* info)
{
    if (!info)
        return;
    info->nMajor = kVersionMajor;
    info->nMinor = kVersionMinor;
    info->nBuild = kVersionBuild;
    info->nRevision = kVersionRevision;
    // Clearing the whole array leaves an empty, terminated text and no leftover bytes of the
    // caller's record.
    std::memset(info->szPrivateBuild, 0, sizeof(info->szPrivateBuild));
}

} // namespace

std::string GetIniFileName()
{
    return platform::IniFilePath();
}

std::string GetModuleDir()
{
    const std::string exe = platform::ExecutablePath();
    return exe.empty() ? std::string() : GetFileDir(exe);
}

namespace {

// A static inside a function is built on first use, so the lock and the text exist even when
// another static object's constructor asks for the log folder.
std::mutex& LogDirLock()
{
    static std::mutex lock;
    return lock;
}

// Returns the shared text itself; callers hold LogDirLock for as long as they use the reference.
std::string& LogDirOverride()
{
    static std::string dir;
    return dir;
}

} // namespace

std::string GetLogDir()
{
    {
        // The text is copied out while the lock is held. The inner block releases the lock before
        // GetModuleDir looks up the executable.
        std::lock_guard lock(LogDirLock());
        if (!LogDirOverride().empty())
            return LogDirOverride();
    }
    return GetModuleDir();
}

void SetLogDirOverride(const std::string& dir)
{
    std::lock_guard lock(LogDirLock());
    LogDirOverride() = platform::NormalizeSeparators(dir);
}

std::string GetFileDir(std::string_view path)
{
    if (path.empty())
        return {};
    const std::string normal = platform::NormalizeSeparators(path);
    // The full path supplies the result, but the trailing separator is looked for in normal, so it
    // does not matter whether FullPath keeps one. "/data/Run1/a.dat" and "/data/Run1/" both give
    // "/data/Run1".
    const std::string full = platform::FullPath(normal);
    if (full.empty())
        return {};
    // A path ending in a separator names a folder with an empty file part.
    if (normal.back() == '/')
        return WithoutTrailingSeparator(full);
    return WithoutTrailingSeparator(platform::FileDir(full));
}

// Unlike the project and data folders, this one is never empty, so callers can build a file path
// on it directly.
std::string GetWorkDir()
{
    std::string dir = ReadFolderKey("WORK_DIR");
    if (!dir.empty())
        return dir;
    dir = platform::TempDir();
    return dir.empty() ? std::string(".") : dir;
}

std::string GetProjectDir()
{
    return ReadFolderKey("PROJECT_DIR");
}

std::string GetDataDir()
{
    return ReadFolderKey("DATA_DIR");
}

int SetProjectDir(std::string_view path)
{
    return WriteFolderKey("PROJECT_DIR", path);
}

int SetDataDir(std::string_view path)
{
    return WriteFolderKey("DATA_DIR", path);
}

platform::FileHandle OpenFileForWrite(std::string_view path, std::string* error)
{
    return platform::OpenFile(path, platform::FileAccess::CreateReadWrite, error);
}

platform::FileHandle OpenFileForRead(std::string_view path, std::string* error)
{
    return platform::OpenFile(path, platform::FileAccess::Read, error);
}

int64_t SeekFile(platform::FileHandle file, int64_t offset, int method)
{
    // A bad handle or method gives -1 here, the same answer as a failed seek.
    if (file == platform::kInvalidFile || method < 0 || method > 2)
        return -1;
    return platform::SeekFile(file, offset, method);
}

void GetProgramVerInfo(std::string_view moduleFile, tagVerInfo* productVersion, tagVerInfo* fileVersion)
{
    // There are no version resources here: the program's own modules all
    // carry the program's version and no private-build text.
    if (!IsOwnModule(moduleFile))
        return;
    // Both records receive the same numbers; FillVersion passes over a null one, so a caller may
    // ask for just one of them.
    FillVersion(productVersion);
    FillVersion(fileVersion);
}

// The returned reference is the caller's own out, so the text lasts as long as that string does.
std::string& GetErrorStr(uint32_t error, std::string& out)
{
    out = platform::SystemErrorText(int(error));
    return out;
}

int32_t GetRecvTimeout(int32_t def)
{
    // A stored 0 is passed on as it is. With def 3000, a stored -5 gives 3000; def itself is not
    // checked, so a negative def comes back unchanged.
    const int32_t value = platform::ProfileGetInt("NETWORK", "RECV_TIMEOUT", def, GetIniFileName());
    // A negative time-out would become an endless wait.
    return value < 0 ? def : value;
}

int32_t GetBlockBufSizeSetting()
{
    constexpr int32_t kDefault = 10000000;
    const int32_t value = platform::ProfileGetInt(kSectionFile, "BLOCK_BUFFER_SIZE", kDefault, GetIniFileName());
    // Only the lower side is checked: 0 and negative values give the default, and a large value is
    // returned as stored.
    return value > 0 ? value : kDefault;
}

int32_t GetDispUpdateIntervel()
{
    constexpr int32_t kDefault = 100;
    constexpr int32_t kShortest = 10;
    constexpr int32_t kLongest = 1000;
    const int32_t value = platform::ProfileGetInt("DISPLAY", "DISPLAY_UPDATE_INTERVAL", kDefault, GetIniFileName());
    // A value out of range moves to the nearest limit instead of the default: 5, 0 or a negative
    // number gives 10, and 5000 gives 1000.
    return std::clamp(value, kShortest, kLongest);
}
