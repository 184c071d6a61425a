/*
 * Works on paths as text and wraps the file-system calls that go with them. Arguments pass through
 * NormalizeSeparators before they reach the system, so a stored path with '\' finds the same entry
 * as one with '/'. The functions that change the disk report failure by their return value and put
 * a message in error when the caller gave one. The lookups only answer true or false, and the
 * functions that find a standard folder fall back from one candidate to the next.
 */
#include "platform/core/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// glibc offers two strerror_r flavours; overloads pick whichever is declared.
[[maybe_unused]] const char* ErrorTextOf(int result, const char* buffer)
{
    // The XSI flavour returns a status and writes its text into buffer, so the text counts only
    // when the status is 0.
    return result == 0 ? buffer : nullptr;
}
// The GNU flavour returns the text itself, which need not lie in buffer, so the pointer returned
// is the one to use.
[[maybe_unused]] const char* ErrorTextOf(const char* result, const char*)
{
    return result;
}

std::string PathArg(std::string_view path)
{
    return NormalizeSeparators(path);
}

// Removes trailing separators but keeps a lone root "/".
void TrimTrailingSeparators(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

} // namespace

std::string SystemErrorText(int err)
{
    char buffer[256] = {};
    const char* text = ErrorTextOf(strerror_r(err, buffer, sizeof buffer), buffer);
    // Without a text the number still tells the reader something, as in "error 5".
    if (!text || !*text)
        return "error " + std::to_string(err);
    return text;
}

std::string ExecutablePath()
{
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink adds no terminator and cuts a long target without an error. Only a count below
        // the buffer's size proves that the whole path came; a full buffer is doubled and read
        // again.
        if (size_t(n) < buffer.size())
            return std::string(buffer.data(), size_t(n));
        // The buffer grows from 512 to 65536 bytes; a target that fills even that gives an empty
        // result.
        if (buffer.size() >= 65536)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableDir()
{
    const std::string exe = ExecutablePath();
    return exe.empty() ? std::string() : FileDir(exe);
}

std::string NormalizeSeparators(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string FullPath(std::string_view path)
{
    std::string input = NormalizeSeparators(path);
    if (input.empty() || input.front() != '/') {
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size())) {
            // ERANGE alone means that the buffer was too small. Other errors, such as a current
            // folder that has been removed, would not go away with a larger one.
            if (errno != ERANGE || cwd.size() >= 1 << 20)
                return {};
            cwd.resize(cwd.size() * 2);
        }
        input = std::string(cwd.data()) + "/" + input;
    }
    // The parts are views into input, which must stay unchanged until they are joined.
    // "/a/./b/../c" leaves a and c, giving "/a/c". An empty path gives the current folder.
    // Symbolic links are not looked at, so ".." drops the part written before it, wherever that
    // part leads.
    std::vector<std::string_view> parts;
    std::string_view rest(input);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty parts come from the leading separator and from doubled ones.
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back(); // ".." above the root stays at the root
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty())
        return "/";
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

std::string FileDir(std::string_view path)
{
    std::string p = NormalizeSeparators(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return {};
    // The separator is kept at first so that "/x" gives "/" and not an empty text; for "a/b" the
    // trimming then turns "a/" into "a".
    p.resize(slash + 1);
    TrimTrailingSeparators(p);
    return p;
}

std::string FileName(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    // A path that ends in a separator has an empty file part.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string JoinPath(std::string_view dir, std::string_view name)
{
    std::string d = NormalizeSeparators(dir);
    std::string n = NormalizeSeparators(name);
    if (d.empty())
        return n;
    TrimTrailingSeparators(d);
    size_t skip = 0;
    // Leading separators of the name go, so an absolute name still lands below the folder: "/a"
    // and "/b" give "/a/b". With an empty folder the name came back above as it was, and stays
    // absolute.
    while (skip < n.size() && n[skip] == '/')
        ++skip;
    // The root already ends in its separator; another would give "//name".
    if (d != "/")
        d += '/';
    return d + n.substr(skip);
}

bool FileExists(std::string_view path)
{
    struct stat st;
    return stat(PathArg(path).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(PathArg(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(std::string_view a, std::string_view b)
{
    struct stat first, second;
    // An inode number is unique only within its device, so both must match.
    return stat(PathArg(a).c_str(), &first) == 0 && stat(PathArg(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsWritableDirectory(std::string_view path)
{
    const std::string p = PathArg(path);
    // Making an entry in a folder needs search permission as well as write permission.
    return IsDirectory(p) && access(p.c_str(), W_OK | X_OK) == 0;
}

bool CreateFolderPath(std::string_view path, std::string* error)
{
    std::string p = NormalizeSeparators(path);
    TrimTrailingSeparators(p);
    if (p.empty()) {
        if (error)
            *error = "Cannot create a folder: the path is empty";
        return false;
    }
    // Walk from the top so that the failing level is the one reported.
    size_t pos = 0;
    // For "a/b" the levels are "a" and "a/b"; then pos is 4, past the size of 3, and the loop
    // ends. A doubled separator only tries a level again that exists by then.
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        if (slash == std::string::npos)
            slash = p.size();
        pos = slash + 1;
        if (slash == 0)
            continue; // the root of an absolute path
        const std::string level = p.substr(0, slash);
        if (mkdir(level.c_str(), 0777) == 0)
            continue;
        // Kept at once, since the stat below may overwrite errno.
        const int err = errno;
        struct stat st;
        // mkdir also reports EEXIST for a folder that was there before or that another process has
        // just made; both are fine, and so is a link to a folder.
        if (err == EEXIST && stat(level.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                continue;
            if (error)
                *error = "Cannot create folder '" + level + "': a file of that name exists";
            return false;
        }
        if (error)
            *error = "Cannot create folder '" + level + "': " + SystemErrorText(err);
        return false;
    }
    return true;
}

bool RemoveFile(std::string_view path, std::string* error)
{
    const std::string p = PathArg(path);
    if (unlink(p.c_str()) == 0)
        return true;
    if (error)
        *error = "Cannot remove '" + p + "': " + SystemErrorText(errno);
    return false;
}

std::string CreateUniqueFolder(std::string_view parent, std::string_view prefix, std::string* error)
{
    // mkdtemp writes its choice over the six X in place, so pattern holds the new folder's path
    // afterwards. The folder is open to its owner only.
    std::string pattern = JoinPath(parent, std::string(prefix) + "XXXXXX");
    if (mkdtemp(pattern.data()))
        return pattern;
    if (error)
        *error = "Cannot create a folder in '" + PathArg(parent) + "': " + SystemErrorText(errno);
    return {};
}

bool RemoveFolder(std::string_view path, std::string* error)
{
    const std::string p = PathArg(path);
    // rmdir refuses a folder that still holds entries, so contents are not lost here.
    if (rmdir(p.c_str()) == 0)
        return true;
    if (error)
        *error = "Cannot remove folder '" + p + "': " + SystemErrorText(errno);
    return false;
}

bool RenameFile(std::string_view from, std::string_view to, std::string* error)
{
    const std::string f = PathArg(from);
    const std::string t = PathArg(to);
    if (rename(f.c_str(), t.c_str()) == 0)
        return true;
    if (error)
        *error = "Cannot rename '" + f + "' to '" + t + "': " + SystemErrorText(errno);
    return false;
}

std::string TempDir()
{
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? NormalizeSeparators(env) : std::string("/tmp");
    TrimTrailingSeparators(dir);
    return dir;
}

std::string DocumentsDir()
{
    // A relative value would depend on the current folder, so it is treated as unset.
    auto absolute = [](const char* value) { return value && *value == '/'; };
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    if (absolute(xdg) && IsDirectory(xdg)) {
        std::string dir = NormalizeSeparators(xdg);
        TrimTrailingSeparators(dir);
        return dir;
    }
    const char* home = std::getenv("HOME");
    if (!absolute(home))
        return TempDir();
    std::string dir = NormalizeSeparators(home);
    TrimTrailingSeparators(dir);
    const std::string documents = JoinPath(dir, "Documents");
    return IsDirectory(documents) ? documents : dir;
}

} // namespace platform
