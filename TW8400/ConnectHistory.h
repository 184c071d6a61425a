#pragma once
// CConnectHistory: the connections a user made to the instruments of one
// family, kept in the family's own INI section so that the connection page
// of one family never offers what reached the other: the recent LAN
// addresses (most recent first), the serial port and the interface used
// last. Older settings files kept one list for both families (sections
// NETWORK and SERIAL): their addresses still count for the family that owns
// them, and their serial port for either, until the family has its own.

#include <cstdint>
#include <string>
#include <vector>

class CInstrumentModel;

class CConnectHistory {
public:
    explicit CConnectHistory(const CInstrumentModel& model) : m_model(model) {}

    std::vector<std::string> RecentAddresses() const;
    // Puts address first in the family's list (once). Safe from any thread.
    void RememberAddress(const std::string& address) const;
    // The serial port connected last; empty when none is known.
    std::string LastComPort() const;
    void RememberComPort(const std::string& port) const;
    // The interface type (tConnectInf kinds: 1 LAN, 2 serial, 4 USB) the user
    // chose last; 0 when none is known.
    int16_t LastInterface() const;
    void RememberInterface(int16_t type) const;

private:
    const CInstrumentModel& m_model;
};
