#pragma once
// A temporary folder for one test with the program's INI file inside it,
// where the program's logs go too; the overrides are taken away and the
// folder removed when the test ends.

#include "framework/Settings.h"
#include "platform/core/Profile.h"

#include <filesystem>
#include <random>
#include <string>

class ShellTestFolder {
public:
    ShellTestFolder()
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_dir.empty(); ++attempt) {
            const auto dir = std::filesystem::temp_directory_path() / ("kx-shell-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(dir, ec))
                m_dir = dir.string();
        }
        m_ini = m_dir + "/korundex.ini";
        platform::SetIniFileOverride(m_ini);
        SetLogDirOverride(m_dir);
    }
    ~ShellTestFolder()
    {
        SetLogDirOverride({});
        platform::SetIniFileOverride({});
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    ShellTestFolder(const ShellTestFolder&) = delete;
    ShellTestFolder& operator=(const ShellTestFolder&) = delete;

    const std::string& Dir() const { return m_dir; }
    const std::string& Ini() const { return m_ini; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
    std::string m_ini;
};
