/*
 * Finds left-over recording files in the work folder and deletes them on request. Check filters by
 * name first and then opens each candidate to test its header, so both must match before a file is
 * reported. Delete works from the list Check returns, which keeps it from removing files that
 * merely have a similar name.
 */
#include "app/shell/DeviceTempFiles.h"

#include "platform/core/Bytes.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // tolower is undefined for negative values other than EOF, hence the casts to unsigned char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsTempName(std::string_view name)
{
    // The name must be longer than prefix and extension together, so something stands between them
    // and both substr calls stay in range. The prefix must match exactly, the extension in any
    // case.
    return name.size() > DeviceTempFiles::kPrefix.size() + DeviceTempFiles::kExtension.size()
        && name.substr(0, DeviceTempFiles::kPrefix.size()) == DeviceTempFiles::kPrefix
        && EqualsNoCase(name.substr(name.size() - DeviceTempFiles::kExtension.size()), DeviceTempFiles::kExtension);
}

// The header must be whole and carry the device tag; anything else in the
// folder under that name is not ours to offer or delete.
bool ReadDeviceCode(const std::string& path, int32_t& code)
{
    const platform::FileHandle file = platform::OpenFile(path, platform::FileAccess::Read);
    if (file == platform::kInvalidFile)
        return false;
    uint8_t header[DeviceTempFiles::kCommonSize];
    const int64_t got = platform::ReadFile(file, header, sizeof header);
    platform::CloseFile(file);
    // A file shorter than the common record is refused before its tag is looked at.
    if (got != int64_t(sizeof header) || std::memcmp(header, "//PRIV-", 7) != 0)
        return false;
    code = platform::GetI32LE(header + DeviceTempFiles::kDeviceCodeOffset);
    return true;
}

} // namespace

int DeviceTempFiles::Check(std::vector<std::string>* names, std::vector<int32_t>* codes) const
{
    if (m_workDir.empty())
        return 0;
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code forms report trouble without throwing. A folder that cannot be opened gives
    // an empty list, and a failure on the way ends the scan with the files found so far.
    for (std::filesystem::directory_iterator it(m_workDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsTempName(name) && it->is_regular_file(ec))
            found.push_back(platform::JoinPath(m_workDir, name));
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    int count = 0;
    for (const std::string& path : found) {
        int32_t code = 0;
        if (!ReadDeviceCode(path, code))
            continue;
        // Both lists grow in step, so a name and its code share an index when the lists start out
        // empty. Earlier contents are kept, not cleared.
        ++count;
        if (names)
            names->push_back(path);
        if (codes)
            codes->push_back(code);
    }
    return count;
}

bool DeviceTempFiles::Delete(std::string* error) const
{
    std::vector<std::string> names;
    Check(&names);
    bool all = true;
    // One failure does not stop the loop; the reasons are gathered in error, one per line.
    for (const std::string& path : names) {
        std::string why;
        if (!platform::RemoveFile(path, &why)) {
            all = false;
            if (error)
                *error += (error->empty() ? "" : "\n") + why;
        }
    }
    return all;
}
