/*
 * Finds files by listing a folder and comparing names with only A to Z folded; folder errors end a
 * listing early instead of throwing.
 */
#include "app/export/ExportPaths.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Paths.h"

namespace exportpaths {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal takes its length from a alone.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower(x) == Lower(y);
           });
}

} // namespace

bool EndsWithNoCase(const std::string& name, const std::string& suffix)
{
    // The length test keeps the start of substr from wrapping below zero when the name is shorter
    // than the suffix.
    return name.size() >= suffix.size() && EqualNoCase(name.substr(name.size() - suffix.size()), suffix);
}

std::string FindNoCase(const std::string& path)
{
    if (path.empty())
        return {};
    // An exact name wins over one that differs in case.
    if (platform::FileExists(path))
        return path;
    const std::string dir = platform::FileDir(path);
    const std::string name = platform::FileName(path);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (EqualNoCase(it->path().filename().string(), name))
            return platform::JoinPath(dir, it->path().filename().string());
    }
    return {};
}

std::vector<std::string> FilesWithExtension(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // An error of its own, so that one unreadable entry is passed over without ending the
        // listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && EndsWithNoCase(name, extension))
            found.push_back(platform::JoinPath(folder, name));
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace exportpaths
