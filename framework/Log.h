#pragma once
// The program-wide text log: one UTF-8 file, emptied when the log is set up,
// one line-stamped record per PutLog. Safe to use from any thread.

#include <cstdarg>
#include <string_view>
#include <type_traits>

// Sets the log up once per process: creates (empties) the file and keeps its
// path. An empty path, a second call or a file that cannot be created leave
// the log as it was.
void InitLogFile(std::string_view path);
int IsLogInit();

// Appends "[YYYY/MM/DD hh:mm:ss] " and the formatted text as one record; the
// format supplies any line end. Does nothing while the log is off; failures
// are silent.
void PutLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PutLogV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The va_list form under the common name, for callers that forward their own
// arguments. A template so that a lone 0 or nullptr argument goes to the
// variadic form as a value instead of being taken for a null va_list.
template <typename Args>
    requires(!std::is_null_pointer_v<Args> && std::is_invocable_v<decltype(&PutLogV), const char*, Args>)
inline void PutLog(const char* format, Args args)
{
    PutLogV(format, args);
}

// The library's start-up: registers its string table and, when FILE/LOG_FILE
// is set, starts the log at that name in the executable's folder. The
// application calls it once before anything else of the library; later calls
// do nothing more.
void InitFrameworkLibrary();

// Tests only: turns the log off again so that a test can set it up anew.
void ResetLogForTesting();
