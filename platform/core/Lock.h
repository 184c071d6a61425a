#pragma once
// A critical section is re-entrant: the owning thread may enter it again.

#include <mutex>

namespace platform {

using CriticalSection = std::recursive_mutex;
using Lock = std::lock_guard<std::recursive_mutex>;

} // namespace platform
