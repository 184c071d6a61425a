// The family's drivers over the shared transports.

#include "TW2200/Driver2200Forms.h"

#include "TW8400/DriverTW2200COM.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/DriverTW2200USB.h"
#include "TW8400/DriverTW2200Virtual.h"

template class CDriver2200<CDriverTW2200COM>;
template class CDriver2200<CDriverTW2200LAN>;
template class CDriver2200<CDriverTW2200USB>;
template class CDriver2200<CDriverTW2200Virtual>;

int SetAlarmOutput2200(CDriverTW2200* driver, const int32_t first[4], const int32_t second[4])
{
    // The cast goes sideways, from the transport's base to the family's command interface. A
    // driver of another kind, or a null pointer, yields null here, so the answer is 0 and nothing
    // is sent.
    auto* commands = dynamic_cast<CCommands2200*>(driver);
    return commands ? commands->SetAlarmOutput(first, second) : 0;
}
