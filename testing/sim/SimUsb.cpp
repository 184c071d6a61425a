#include "testing/sim/SimUsb.h"

#include "testing/sim/SimInstrument.h"
#include "testing/usb/KV52-318.h"

#include <algorithm>
#include <cstring>

namespace kxsim {

SimUsb::SimUsb(SimInstrument& instrument)
    : m_instrument(instrument)
{
}

SimUsb::~SimUsb()
{
    Detach();
}

bool SimUsb::Attach(std::string_view libraryPath, std::string* error)
{
    // Dropping any earlier attachment first lets Attach be called again; if it then fails, nothing
    // is attached.
    Detach();
    if (!m_library.Load(libraryPath, error))
        return false;
    auto setHandler = reinterpret_cast<KV52SetHandlerFunc>(m_library.Symbol("KV52SetHandler"));
    if (!setHandler) {
        if (error)
            *error = std::string(libraryPath) + ": not the USB stand-in (no KV52SetHandler)";
        m_library.Unload();
        return false;
    }
    setHandler(&SimUsb::Answer, &m_instrument);
    return true;
}

void SimUsb::Detach()
{
    if (!m_library.IsLoaded())
        return;
    // Cleared before unloading, because the library stays in memory while the transport also has
    // it loaded and would go on calling the old handler.
    if (auto setHandler = reinterpret_cast<KV52SetHandlerFunc>(m_library.Symbol("KV52SetHandler")))
        setHandler(nullptr, nullptr);
    m_library.Unload();
}

int SimUsb::Answer(void* context, int deviceIndex, const char* command, int length, char* answer, int answerCapacity)
{
    if (!context || !command || length < 0 || !answer || answerCapacity <= 0)
        return -1;
    const SimReply reply = static_cast<SimInstrument*>(context)->Reply(std::string_view(command, size_t(length)));
    if (reply.drop || reply.bytes.empty())
        return -1;
    // An answer longer than the caller's buffer is cut, and the returned count is what was copied.
    const int n = std::min<int>(int(reply.bytes.size()), answerCapacity);
    std::memcpy(answer, reply.bytes.data(), size_t(n));
    return n;
}

} // namespace kxsim
