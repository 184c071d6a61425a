#pragma once
// A scratch folder for a benchmark that runs the instrument code: the INI
// is pointed into it (work folder included) and both go when it does.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/core/Profile.h"

namespace bench {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("kx-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        m_ini = (m_dir / "korundex.ini").string();
        platform::SetIniFileOverride(m_ini);
        platform::ProfileWriteString("FILE", "WORK_DIR", m_dir.string(), m_ini);
    }
    ~TempFolder()
    {
        platform::SetIniFileOverride("");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Dir() const { return m_dir; }
    const std::string& Ini() const { return m_ini; }

private:
    std::filesystem::path m_dir;
    std::string m_ini;
};

} // namespace bench
