#pragma once
// Serial ports over termios. A COM number of a stored record maps to a device
// path: /dev/ttyS<n-1>, unless section SERIAL_PORTS of the INI file maps
// "COM<n>" elsewhere (tests map it to a pseudo-terminal).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SerialSettings {
    uint32_t baud = 19200;
    uint8_t dataBits = 8;
    uint8_t parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t stopBits = 0; // 0 one, 1 one and a half (taken as two), 2 two
    bool dtr = false;
    bool rts = false;
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort(); // closes
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Raw mode, no flow control, exclusive access. False with the path and
    // the system's reason in error.
    bool Open(std::string_view devicePath, const SerialSettings& settings, std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Writes every byte: the count, or -1 (a partial write is a failure).
    int64_t Write(const void* data, size_t length);
    // Up to length bytes: the count really read (0 when nothing came within
    // timeoutMs or the wait was cancelled), -1 on error.
    int64_t Read(void* buffer, size_t length, uint32_t timeoutMs);
    // Bytes waiting in the input queue, -1 on error.
    int QueuedInput() const;
    // Drops unread input and unsent output.
    bool Purge();
    // Drops unread input only: what was written still goes out.
    bool PurgeInput();
    bool SetDtr(bool on);
    bool SetRts(bool on);
    // Wakes a Read blocked on another thread.
    void CancelRead();

private:
    int m_fd = -1;
    int m_cancelPipe[2] = {-1, -1};
};

// "COM3" or 3 -> the device path for that port.
std::string ComPortDevicePath(int comNumber);
// The same with the port map (section SERIAL_PORTS) of the INI file named:
// a library that is given its program's INI file reads the map there.
std::string ComPortDevicePath(int comNumber, const std::string& iniPath);
std::string ComPortDevicePath(std::string_view comName);
// Serial ports present: /dev/serial/by-id, /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*.
std::vector<std::string> ListSerialPorts();
// The COM names of the ports present, in number order ("COM1", "COM7"):
// each /dev/ttyS<n-1> as COM<n>, and each COM<n> of section SERIAL_PORTS
// whose device exists (a mapping replaces the ttyS of its number). Other
// devices (USB adapters, pseudo-terminals) have a COM name once mapped there.
std::vector<std::string> ListComPortNames();

// A pseudo-terminal pair: the simulated instruments sit on the master side,
// the program opens SlavePath() as its serial port.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Open(std::string* error = nullptr);
    void Close();
    const std::string& SlavePath() const { return m_slavePath; }
    int64_t Write(const void* data, size_t length);
    // As SerialPort::Read.
    int64_t Read(void* buffer, size_t length, uint32_t timeoutMs);
    void CancelRead();

private:
    int m_master = -1;
    // Held open so that the master side sees no hang-up while the program
    // closes and re-opens its end; it never reads.
    int m_slaveHold = -1;
    int m_cancelPipe[2] = {-1, -1};
    std::string m_slavePath;
};

} // namespace platform
