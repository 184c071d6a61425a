#pragma once
// Profile (INI) files with the semantics the code was written for:
// section and key names are case-insensitive; a missing file, section or key,
// or a key with an empty value, gives the default; integers parse as leading
// decimal digits after blanks and an optional sign (no digits: 0; beyond the
// 32-bit range: INT32_MIN/INT32_MAX); writing a
// null value deletes the key, a null key deletes the section; other lines and
// comments are kept; every write replaces the file atomically, so a reader
// never sees a half-written file. The file is UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string ProfileGetString(std::string_view section, std::string_view key, std::string_view def,
                             const std::string& iniPath);
int32_t ProfileGetInt(std::string_view section, std::string_view key, int32_t def, const std::string& iniPath);

// value == nullopt deletes the key. False (with a clear text in error) when the
// file cannot be written, e.g. a read-only folder.
bool ProfileWriteString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                        const std::string& iniPath, std::string* error = nullptr);
bool ProfileWriteInt(std::string_view section, std::string_view key, int32_t value, const std::string& iniPath,
                     std::string* error = nullptr);
bool ProfileDeleteSection(std::string_view section, const std::string& iniPath, std::string* error = nullptr);

std::vector<std::string> ProfileSections(const std::string& iniPath);
std::vector<std::string> ProfileKeys(std::string_view section, const std::string& iniPath);

// The environment variable that names the INI file of one run.
inline constexpr const char* kIniFileVariable = "KORUNDEX_INI";
// The program's INI file: the file $KORUNDEX_INI names when it is set and not
// empty (relative to the working folder); else <exe dir>/korundex.ini when that
// folder is writable or the file exists there, else
// $XDG_CONFIG_HOME/korundex/korundex.ini (~/.config when unset). Tests point
// it elsewhere with SetIniFileOverride, which comes before all of these.
std::string IniFilePath();
// The choice IniFilePath makes for an executable in exeDir (no override).
std::string IniFilePathFor(std::string_view exeDir);
// registry.ini beside the INI file: the few values a Windows program keeps in the registry.
std::string RegistryFilePath();
// An empty path removes the override.
void SetIniFileOverride(const std::string& path);

} // namespace platform
