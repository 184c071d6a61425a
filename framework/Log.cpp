/*
 * Keeps one log path for the whole process, guarded by a mutex, with an atomic flag that says
 * whether logging is on. Setting up creates the file, stores the path and raises the flag last.
 * Writers test the flag without the lock, build their record, then test it again under the lock,
 * because the log may have been turned off in between. The library's start-up reads the log's name
 * from the ini file and leaves logging off when none is set.
 */
#include "framework/Log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "framework/GaugeworksStrings.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace {

std::mutex g_logLock; // guards g_logPath and keeps records whole
std::string g_logPath;
std::atomic<bool> g_logInit{false};

std::string FormatText(const char* format, va_list args)
{
    // Formatting uses up a va_list, so measuring and writing each take their own copy. For "abc"
    // the first pass gives 3, the buffer gets 4 bytes for the terminator, and the text is cut back
    // to 3.
    va_list probe;
    va_copy(probe, args);
    const int needed = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (needed <= 0)
        return {};
    std::string text(size_t(needed) + 1, '\0');
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    text.resize(size_t(needed));
    return text;
}

std::string TimeStamp()
{
    std::tm local{};
    if (!platform::ToLocalTime(platform::UnixTimeNow(), local))
        return "[----/--/-- --:--:--] ";
    char stamp[32];
    const size_t n = std::strftime(stamp, sizeof(stamp), "[%Y/%m/%d %H:%M:%S] ", &local);
    return std::string(stamp, n);
}

} // namespace

void InitLogFile(std::string_view path)
{
    if (path.empty())
        return;
    std::lock_guard lock(g_logLock);
    if (g_logInit.load())
        return;
    const platform::FileHandle file = platform::OpenFile(path, platform::FileAccess::CreateReadWrite);
    if (file == platform::kInvalidFile)
        return;
    platform::CloseFile(file);
    g_logPath.assign(path);
    g_logInit.store(true);
}

int IsLogInit()
{
    return g_logInit.load() ? 1 : 0;
}

void PutLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PutLogV(format, args);
    va_end(args);
}

void PutLogV(const char* format, va_list args)
{
    if (!format || !g_logInit.load())
        return;
    // The record is built before taking the lock so that writers only queue
    // for the write itself.
    const std::string record = TimeStamp() + FormatText(format, args);
    std::lock_guard lock(g_logLock);
    if (!g_logInit.load())
        return;
    platform::AppendToFile(g_logPath, record);
}

void InitFrameworkLibrary()
{
    // Runs on each call, outside the once block, as the registration has a once flag of its own.
    RegisterGaugeworksStrings();
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string name = platform::ProfileGetString("FILE", "LOG_FILE", "", GetIniFileName());
        if (name.empty())
            return;
        const std::string logDir = GetLogDir();
        if (!logDir.empty())
            InitLogFile(platform::JoinPath(logDir, platform::NormalizeSeparators(name)));
    });
}

void ResetLogForTesting()
{
    std::lock_guard lock(g_logLock);
    g_logInit.store(false);
    g_logPath.clear();
}
