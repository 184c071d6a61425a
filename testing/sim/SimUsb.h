#pragma once
// Connects the simulated instrument to the stand-in of the maker's USB access
// library: the stand-in hands every command sent to it to this instrument and
// queues the answer for the transport's receive calls.

#include "platform/core/Library.h"

#include <string>
#include <string_view>

namespace kxsim {

class SimInstrument;

class SimUsb {
public:
    explicit SimUsb(SimInstrument& instrument);
    ~SimUsb(); // detaches
    SimUsb(const SimUsb&) = delete;
    SimUsb& operator=(const SimUsb&) = delete;

    // Loads the stand-in from libraryPath (the file the transport loads, so
    // that both share one instance) and registers this instrument with it.
    bool Attach(std::string_view libraryPath, std::string* error = nullptr);
    // Unregisters; call it while no exchange is running.
    void Detach();

    // The stand-in's answer handler; context is the SimInstrument. The answer
    // goes to every device index. No answer, or a dropped connection (which
    // USB cannot show), is silence (-1).
    static int Answer(void* context, int deviceIndex, const char* command, int length, char* answer,
                      int answerCapacity);

private:
    SimInstrument& m_instrument;
    platform::Library m_library;
};

} // namespace kxsim
