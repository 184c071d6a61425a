/*
 * Drives serial lines through termios and poll, offers a pseudo-terminal with the same read and
 * write behaviour, and translates between COM numbers and device paths. Both port types use
 * non-blocking descriptors and share ReadWithCancel and WriteWhole; each has a pipe whose read end
 * is polled beside the device, so that CancelRead can end a waiting Read. Open fills in the
 * descriptors only once the steps that can fail are done, and Close sets them back to -1, which
 * makes later reads and writes return -1. For names, the SERIAL_PORTS section of the INI file
 * comes before the built-in rule that COMn is /dev/ttyS(n-1).
 */
#include "platform/core/Serial.h"

#include "platform/core/Profile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// A write that makes no progress for this long has a stuck line.
constexpr int kWriteStallMs = 10000;

struct BaudEntry {
    uint32_t baud;
    speed_t code;
};

constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool BaudCode(uint32_t baud, speed_t& code)
{
    for (const auto& e : kBauds) {
        if (e.baud == baud) {
            code = e.code;
            return true;
        }
    }
    return false;
}

// Setting fd to -1 lets Close run again, as Open and the destructor do, without closing a number
// the system has since given to another file.
void CloseFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Both ends are non-blocking: DrainPipe stops when the pipe is empty instead of hanging, and
// CancelRead cannot block on a full one.
bool MakeCancelPipe(int fds[2])
{
    return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
}

void DrainPipe(int fd)
{
    char sink[64];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
}

// Waits for fd to become readable or the cancel pipe to be written.
// 1 readable, 0 time-out or cancelled, -1 error.
int WaitInput(int fd, int cancelFd, uint32_t timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        // A negative time would make poll wait without limit, so an expired deadline becomes 0;
        // the INT_MAX cap keeps large 32-bit time-outs from turning negative in the cast.
        const int wait = left <= 0 ? 0 : int(std::min<int64_t>(left, INT_MAX));
        const int r = ::poll(p, cancelFd >= 0 ? 2 : 1, wait);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            return 0;
        // Cancel is tested before input: when both are ready the result is 0 and the bytes stay
        // queued for the next Read.
        if (cancelFd >= 0 && (p[1].revents & POLLIN)) {
            DrainPipe(cancelFd);
            return 0;
        }
        if (p[0].revents & POLLIN)
            return 1;
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return -1;
        return 0;
    }
}

// Tries the read first, so waiting input is returned even with a time-out of 0 or a pending
// cancel. Returns the bytes of one read, which may be fewer than length; 0 for time-out, cancel or
// zero length; -1 for a closed descriptor or an error.
int64_t ReadWithCancel(int fd, int cancelFd, void* buffer, size_t length, uint32_t timeoutMs)
{
    if (fd < 0)
        return -1;
    if (length == 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, length);
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // n == 0 on a terminal in raw mode with VMIN 0 means "nothing yet".
        const int w = WaitInput(fd, cancelFd, timeoutMs);
        if (w <= 0)
            return w;
        // The time-out is spent in the first wait; if the read after it still finds nothing, the
        // next wait only looks and does not sleep.
        timeoutMs = 0;
    }
}

// Loops because a non-blocking write may take part of the data: if 4 of 10 bytes go, the next
// write starts at p + 4 with 6 left. Returns length or -1, and after -1 some leading bytes may
// already have been sent.
int64_t WriteWhole(int fd, const void* data, size_t length)
{
    if (fd < 0)
        return -1;
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, p + done, length - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pf{fd, POLLOUT, 0};
            int r;
            // Each wait gets the full kWriteStallMs, so a slow line that keeps taking bytes may
            // need longer in total without failing.
            do {
                r = ::poll(&pf, 1, kWriteStallMs);
            } while (r < 0 && errno == EINTR);
            if (r > 0 && !(pf.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
        }
        return -1;
    }
    return int64_t(done);
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

std::string SysText(const std::string& what, int err)
{
    return what + ": " + std::strerror(err);
}

// Accepts COM in either case followed by a whole number from 1 up: "com12" gives 12, while "COM",
// "COM0" and "COM3:" fail. number may be changed even on failure.
bool ParseComNumber(std::string_view name, int& number)
{
    if (name.size() < 4)
        return false;
    auto up = [](char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); };
    if (up(name[0]) != 'C' || up(name[1]) != 'O' || up(name[2]) != 'M')
        return false;
    const char* first = name.data() + 3;
    const char* last = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(first, last, number);
    return ec == std::errc() && ptr == last && number >= 1;
}

} // namespace

// ---------------------------------------------------------------- SerialPort

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(std::string_view devicePath, const SerialSettings& settings, std::string* error)
{
    Close();
    const std::string path(devicePath);
    if (path.empty()) {
        SetError(error, "no serial device given");
        return false;
    }
    speed_t speed;
    if (!BaudCode(settings.baud, speed)) {
        SetError(error, path + ": unsupported baud rate " + std::to_string(settings.baud));
        return false;
    }
    if (settings.dataBits < 5 || settings.dataBits > 8 || settings.parity > 4 || settings.stopBits > 2) {
        SetError(error, path + ": unsupported line settings");
        return false;
    }
    // O_NONBLOCK keeps open from waiting for carrier and lets reads and writes return at once;
    // O_NOCTTY keeps the line from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, SysText(path, errno));
        return false;
    }
    auto fail = [&](const std::string& what) {
        const int err = errno;
        ::close(fd);
        SetError(error, SysText(path + ": " + what, err));
        return false;
    };
    if (!::isatty(fd))
        return fail("not a serial device");
    // Exclusive use, as the port is opened unshared; EBUSY tells a second opener.
    if (::ioctl(fd, TIOCEXCL) != 0)
        return fail("cannot take exclusive use");

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail("cannot read line settings");
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // Clears what is set below, since cfmakeraw leaves CS8 and the driver may still hold a former
    // user's parity, stop bits or flow control.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= kSizes[settings.dataBits - 5];
    // 1 is odd, 2 even, 3 mark and 4 space parity; CMSPAR makes the parity bit constant, and
    // PARODD then picks 1 rather than 0.
    switch (settings.parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // 0 means one stop bit; 1 and 2 both set CSTOPB.
    if (settings.stopBits != 0)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (settings.parity != 0)
        tio.c_iflag |= INPCK;
    // With both at 0 read never waits in the driver; the waiting is done in WaitInput, which can
    // be cancelled.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail("cannot apply line settings");
    if (!MakeCancelPipe(m_cancelPipe))
        return fail("cannot create its wake-up pipe");
    // Set before the modem lines because SetDtr and SetRts work on m_fd.
    m_fd = fd;
    // Modem lines: a pseudo-terminal has none, which is not an error.
    SetDtr(settings.dtr);
    SetRts(settings.rts);
    return true;
}

void SerialPort::Close()
{
    // Output still queued goes out: the last command before a close (the
    // log-off) must reach the instrument.
    if (m_fd >= 0)
        ::ioctl(m_fd, TIOCNXCL);
    CloseFd(m_fd);
    CloseFd(m_cancelPipe[0]);
    CloseFd(m_cancelPipe[1]);
}

int64_t SerialPort::Write(const void* data, size_t length)
{
    return WriteWhole(m_fd, data, length);
}

int64_t SerialPort::Read(void* buffer, size_t length, uint32_t timeoutMs)
{
    return ReadWithCancel(m_fd, m_cancelPipe[0], buffer, length, timeoutMs);
}

int SerialPort::QueuedInput() const
{
    if (m_fd < 0)
        return -1;
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) != 0)
        return -1;
    return n;
}

bool SerialPort::Purge()
{
    return m_fd >= 0 && ::tcflush(m_fd, TCIOFLUSH) == 0;
}

bool SerialPort::PurgeInput()
{
    return m_fd >= 0 && ::tcflush(m_fd, TCIFLUSH) == 0;
}

bool SerialPort::SetDtr(bool on)
{
    int bit = TIOCM_DTR;
    return m_fd >= 0 && ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool SerialPort::SetRts(bool on)
{
    int bit = TIOCM_RTS;
    return m_fd >= 0 && ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

// The byte stays in the pipe when no Read is waiting, so the next Read that finds no input returns
// 0 at once.
void SerialPort::CancelRead()
{
    if (m_cancelPipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(m_cancelPipe[1], &c, 1);
    }
}

// ---------------------------------------------------------------- naming

std::string ComPortDevicePath(int comNumber)
{
    return ComPortDevicePath(comNumber, IniFilePath());
}

// COM3 gives the mapped path if the INI file has one under the key COM3, else /dev/ttyS2, as the
// ttyS numbers start at 0. Numbers below 1 give an empty path, and whether the device exists is
// not checked.
std::string ComPortDevicePath(int comNumber, const std::string& iniPath)
{
    if (comNumber < 1)
        return {};
    const std::string key = "COM" + std::to_string(comNumber);
    std::string mapped = ProfileGetString("SERIAL_PORTS", key, "", iniPath);
    if (!mapped.empty())
        return mapped;
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

std::string ComPortDevicePath(std::string_view comName)
{
    // Stored names may carry the Windows device prefix.
    if (comName.substr(0, 4) == "\\\\.\\")
        comName.remove_prefix(4);
    int number = 0;
    if (ParseComNumber(comName, number))
        return ComPortDevicePath(number);
    // An absolute path passes through unchanged; anything else gives an empty string, which
    // SerialPort::Open refuses.
    if (!comName.empty() && comName.front() == '/')
        return std::string(comName);
    return {};
}

std::vector<std::string> ListSerialPorts()
{
    namespace fs = std::filesystem;
    std::vector<std::string> ports;
    std::vector<std::string> linked; // devices already listed under their stable name
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev/serial/by-id", ec)) {
        ports.push_back(entry.path().string());
        std::error_code ec2;
        // The links are resolved so that /dev/ttyUSB0, say, is not listed again below; a link that
        // cannot be resolved stays in the list.
        const fs::path target = fs::canonical(entry.path(), ec2);
        if (!ec2)
            linked.push_back(target.string());
    }
    std::sort(ports.begin(), ports.end());

    std::vector<std::string> ttys;
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
            const size_t len = std::strlen(prefix);
            // Digits must fill the rest of the name, so "ttyS" and "ttySAC0" are left out.
            if (name.size() > len && name.compare(0, len, prefix) == 0
                && std::all_of(name.begin() + long(len), name.end(), [](char c) { return c >= '0' && c <= '9'; })
                && std::find(linked.begin(), linked.end(), entry.path().string()) == linked.end()) {
                ttys.push_back(entry.path().string());
            }
        }
    }
    // Natural order: ttyS2 before ttyS10.
    std::sort(ttys.begin(), ttys.end(), [](const std::string& a, const std::string& b) {
        const size_t da = a.find_first_of("0123456789");
        const size_t db = b.find_first_of("0123456789");
        const std::string pa = a.substr(0, da), pb = b.substr(0, db);
        if (pa != pb)
            return pa < pb;
        return std::atol(a.c_str() + da) < std::atol(b.c_str() + db);
    });
    ports.insert(ports.end(), ttys.begin(), ttys.end());
    return ports;
}

std::vector<std::string> ListComPortNames()
{
    namespace fs = std::filesystem;
    std::vector<int> numbers;
    const std::string ini = IniFilePath();
    std::vector<int> mapped;
    for (const std::string& key : ProfileKeys("SERIAL_PORTS", ini)) {
        int number = 0;
        if (!ParseComNumber(key, number))
            continue;
        // Recorded even when the device is missing: a key that maps COM3 elsewhere keeps
        // /dev/ttyS2 from being listed as COM3 below, since ComPortDevicePath would give the
        // mapped path.
        mapped.push_back(number);
        const std::string path = ProfileGetString("SERIAL_PORTS", key, "", ini);
        std::error_code ec;
        if (!path.empty() && fs::exists(path, ec))
            numbers.push_back(number);
    }
    for (const std::string& path : ListSerialPorts()) {
        constexpr std::string_view prefix = "/dev/ttyS";
        if (path.compare(0, prefix.size(), prefix) != 0)
            continue;
        int index = 0;
        const char* first = path.data() + prefix.size();
        const auto [end, ec] = std::from_chars(first, path.data() + path.size(), index);
        // /dev/ttyS2 has index 2 and becomes COM3; the upper bound keeps index + 1 from
        // overflowing.
        if (ec != std::errc() || end != path.data() + path.size() || index < 0 || index >= INT_MAX - 1)
            continue;
        if (std::find(mapped.begin(), mapped.end(), index + 1) == mapped.end())
            numbers.push_back(index + 1);
    }
    // Sorted as numbers, so COM2 precedes COM10, and made unique because keys such as COM1 and
    // COM01 give the same number.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<std::string> names;
    for (int n : numbers)
        names.push_back("COM" + std::to_string(n));
    return names;
}

// ---------------------------------------------------------------- PseudoTerminal

PseudoTerminal::~PseudoTerminal() { Close(); }

bool PseudoTerminal::Open(std::string* error)
{
    Close();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        SetError(error, SysText("posix_openpt", errno));
        return false;
    }
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        const int err = errno;
        ::close(master);
        SetError(error, SysText("pseudo-terminal set-up", err));
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const int err = errno;
        ::close(master);
        SetError(error, SysText(name, err));
        return false;
    }
    // Raw from the start: no echo or line editing before the program opens its end.
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    // ReadWithCancel and WriteWhole rely on EAGAIN; a blocking master would hang in read, beyond
    // the reach of CancelRead.
    const int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    if (!MakeCancelPipe(m_cancelPipe)) {
        const int err = errno;
        ::close(slave);
        ::close(master);
        SetError(error, SysText("pipe", err));
        return false;
    }
    m_master = master;
    // Holding the slave open keeps master reads from failing with EIO while no other program has
    // it open, and keeps the raw settings.
    m_slaveHold = slave;
    m_slavePath = name;
    return true;
}

void PseudoTerminal::Close()
{
    CloseFd(m_slaveHold);
    CloseFd(m_master);
    CloseFd(m_cancelPipe[0]);
    CloseFd(m_cancelPipe[1]);
    m_slavePath.clear();
}

int64_t PseudoTerminal::Write(const void* data, size_t length)
{
    return WriteWhole(m_master, data, length);
}

int64_t PseudoTerminal::Read(void* buffer, size_t length, uint32_t timeoutMs)
{
    return ReadWithCancel(m_master, m_cancelPipe[0], buffer, length, timeoutMs);
}

void PseudoTerminal::CancelRead()
{
    if (m_cancelPipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(m_cancelPipe[1], &c, 1);
    }
}

} // namespace platform
