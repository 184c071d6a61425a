#pragma once
// What the device tests share: the device released through Destroy, the two
// fronts of the simulated instrument and a look at what it received.

#include <memory>
#include <string>

#include "TW8400/DevTW2200.h"
#include "testing/WaitUntil.h"
#include "testing/sim/SimInstrument.h"

namespace tw8400test {

using testing_support::WaitUntil;

struct DeviceDeleter {
    void operator()(CDevTW2200* d) const { d->Destroy(); }
};

enum class Front { Tcp, Pty };

// True when the instrument received exactly this command line.
inline bool Saw(const kxsim::SimInstrument& sim, const std::string& line)
{
    for (const std::string& l : sim.Received())
        if (l.substr(0, l.find('\r')) == line)
            return true;
    return false;
}

} // namespace tw8400test
