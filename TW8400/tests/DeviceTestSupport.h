#pragma once
// What the device tests share: the device released through Destroy, the two
// fronts of the simulated instrument and a look at what it received.

#include <memory>
#include <string>

#include "TW8400/DevTW2200.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"

namespace tw8400test {

using testing_support::WaitUntil;

struct DeviceDeleter {
    void operator()(CDevTW2200* d) const { d->Destroy(); }
};

enum class Front { Tcp, Pty };

// The simulated instrument served over one front, and the connection record
// that opens a device on it: the INI points TCP_PORT, or COM7, at the front.
struct SimFront {
    std::unique_ptr<kxsim::SimTcpServer> lan;
    std::unique_ptr<kxsim::SimSerial> serial;

    bool Start(Front front, kxsim::SimInstrument& sim, TempIniFolder& ini, tConnectInf& inf, std::string& error)
    {
        if (front == Front::Tcp) {
            lan = std::make_unique<kxsim::SimTcpServer>(sim);
            if (!lan->Start(&error))
                return false;
            ini.Write("TW8400", "TCP_PORT", std::to_string(lan->Port()));
            inf.SetKind(tConnectInf::kLan);
            inf.SetText("127.0.0.1");
        } else {
            serial = std::make_unique<kxsim::SimSerial>(sim);
            if (!serial->Start(&error))
                return false;
            ini.Write("SERIAL_PORTS", "COM7", serial->SlavePath());
            inf.SetKind(tConnectInf::kSerial);
            inf.SetText("COM7");
            inf.SetI32(28, 115200); // baud rate of the serial record
        }
        return true;
    }
};

// True when the instrument received exactly this command line.
inline bool Saw(const kxsim::SimInstrument& sim, const std::string& line)
{
    for (const std::string& l : sim.Received())
        if (l.substr(0, l.find('\r')) == line)
            return true;
    return false;
}

} // namespace tw8400test
