/*
 * Creates a uniquely named folder on construction and removes it with its contents on destruction.
 * If creation fails the path stays empty, so Valid() must be checked before a path is used.
 */
#pragma once
// A fresh folder under the temporary folder for one test, removed afterwards.

#include "platform/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = platform::TempDir() + "/korundex-test-XXXXXX";
        // mkdtemp fills in the X characters in place and needs a writable buffer.
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ec;
        // A test may have removed the write right, without which entries cannot be deleted.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Valid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
