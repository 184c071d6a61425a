/*
 * Gives a test its own INI file and log folder. The constructor creates a randomly named folder
 * and points the INI and log overrides into it; the destructor sets both overrides again before it
 * deletes the folder. Copying is disabled because two owners would delete the same folder.
 */
#pragma once
// A temporary folder holding the program's INI file and logs for one test.

#include <filesystem>
#include <random>
#include <string>

#include "framework/Settings.h"
#include "platform/core/Profile.h"

class TempIni {
public:
    TempIni()
    {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("kx-fw-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        m_ini = (m_dir / "korundex.ini").string();
        platform::SetIniFileOverride(m_ini);
        SetLogDirOverride(m_dir.string());
    }
    ~TempIni()
    {
        SetLogDirOverride("");
        platform::SetIniFileOverride("");
        // The error_code form reports a failed delete instead of throwing, and an exception
        // leaving a destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempIni(const TempIni&) = delete;
    TempIni& operator=(const TempIni&) = delete;

    const std::filesystem::path& Dir() const { return m_dir; }
    const std::string& Ini() const { return m_ini; }
    void Write(const char* section, const char* key, const std::string& value) const
    {
        platform::ProfileWriteString(section, key, value, m_ini);
    }
    std::string Read(const char* section, const char* key) const
    {
        return platform::ProfileGetString(section, key, "<unset>", m_ini);
    }

private:
    std::filesystem::path m_dir;
    std::string m_ini;
};
