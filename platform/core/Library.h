#pragma once
// Shared libraries loaded by name (dlopen, RTLD_LOCAL).

#include <string>
#include <string_view>

namespace platform {

class Library {
public:
    Library() = default;
    ~Library(); // unloads
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;

    // False with a text saying which file and why (dlerror) on failure.
    bool Load(std::string_view path, std::string* error = nullptr);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    // Null when the library does not define name.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }

private:
    void* m_handle = nullptr;
    std::string m_path;
};

} // namespace platform
