#include "platform/core/Library.h"

#include <dlfcn.h>

#include <utility>

namespace platform {

Library::~Library()
{
    Unload();
}

Library::Library(Library&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_path(std::move(other.m_path))
{
    other.m_path.clear();
}

Library& Library::operator=(Library&& other) noexcept
{
    if (this != &other) {
        Unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

bool Library::Load(std::string_view path, std::string* error)
{
    Unload();
    const std::string file(path);
    auto fail = [&](const char* why) {
        if (error)
            *error = "Cannot load library \"" + file + "\": " + why;
        return false;
    };
    // dlopen(nullptr) would hand out the program itself, and a path with an
    // embedded NUL would load some other file than the one named.
    if (file.empty())
        return fail("no file name given");
    if (file.find('\0') != std::string::npos)
        return fail("the file name contains a NUL character");

    dlerror(); // forget an older failure of this thread
    // RTLD_NOW: a plug-in with an unresolved symbol is refused here, not
    // halfway through a recording. RTLD_LOCAL: plug-ins with equally named
    // symbols do not bind to each other.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return fail(why ? why : "unknown error");
    }
    m_handle = handle;
    m_path = file;
    if (error)
        error->clear();
    return true;
}

void Library::Unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

void* Library::Symbol(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return dlsym(m_handle, name);
}

} // namespace platform
