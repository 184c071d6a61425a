/*
 * Tests serial ports without hardware: a PseudoTerminal plays the device, SerialPort opens its
 * slave path, and the test talks through the other end. Bytes take a moment to cross, so ReadSome
 * and WaitQueued poll with a limit before anything is compared. The tests of COM names write a
 * SERIAL_PORTS section into a scratch INI file and make it current through the process-wide
 * override, which they clear again.
 */
#include "platform/core/Serial.h"

#include "platform/core/Profile.h"
#include "ScratchFolder.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace platform;

namespace {

SerialSettings Settings19200()
{
    SerialSettings s;
    s.baud = 19200;
    s.dtr = true;
    s.rts = true;
    return s;
}

// Reads until want bytes came or the deadline passed.
std::string ReadSome(PseudoTerminal& pty, size_t want, uint32_t deadlineMs = 5000)
{
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    char buf[256];
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
        // Reads in slices of 100 ms so that the deadline is looked at in between; a result of 0
        // adds nothing and the loop goes on. The deadline can be passed by one slice: with 50 ms a
        // silent line may take about 100. More than want bytes can come back.
        const int64_t n = pty.Read(buf, sizeof buf, 100);
        if (n < 0)
            break;
        out.append(buf, size_t(n));
    }
    return out;
}

bool WaitQueued(SerialPort& port, int want)
{
    // 500 rounds of 10 ms give up after about five seconds. A closed port reports -1, which is
    // below any count asked for here, so it ends in false too.
    for (int i = 0; i < 500; ++i) {
        if (port.QueuedInput() >= want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(Serial, BytesPassBothWaysOverAPseudoTerminal)
{
    PseudoTerminal pty;
    std::string error;
    ASSERT_TRUE(pty.Open(&error)) << error;
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), Settings19200(), &error)) << error;

    // Raw mode: CR and LF pass unchanged, nothing is echoed.
    ASSERT_EQ(port.Write("IDN\r\n", 5), 5);
    EXPECT_EQ(ReadSome(pty, 5), "IDN\r\n");
    // The length is given because the last byte is a NUL. Byte 4 is the end-of-file character of a
    // terminal in line mode and must arrive as plain data.
    ASSERT_EQ(pty.Write("*\r\n\x04\x00", 5), 5);
    // With all five bytes queued, the reads below must give exactly 3 and then the remaining 2.
    ASSERT_TRUE(WaitQueued(port, 5));
    char buf[16];
    EXPECT_EQ(port.Read(buf, 3, 1000), 3); // the count really read, not the count asked for
    EXPECT_EQ(std::string(buf, 3), "*\r\n");
    EXPECT_EQ(port.Read(buf, sizeof buf, 1000), 2);
    EXPECT_EQ(buf[0], '\x04');
    EXPECT_EQ(port.Read(buf, sizeof buf, 20), 0); // time-out
    EXPECT_EQ(ReadSome(pty, 1, 50), "");          // nothing was echoed back
}

TEST(Serial, PurgeInputDropsOnlyWhatWasReceived)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), Settings19200()));
    ASSERT_EQ(pty.Write("stale\n", 6), 6);
    // Bytes still on their way would arrive after the purge and make the zero below fail.
    ASSERT_TRUE(WaitQueued(port, 6));
    EXPECT_TRUE(port.PurgeInput());
    EXPECT_EQ(port.QueuedInput(), 0);
    ASSERT_EQ(port.Write("RRB 1\r", 6), 6);
    EXPECT_EQ(ReadSome(pty, 6), "RRB 1\r");
}

TEST(Serial, CancelReadWakesABlockedReader)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), Settings19200()));
    // 99 cannot come from a read into 8 bytes, so the 0 checked below must be the reader's result.
    // It is read only after the join, which makes the plain variable sufficient.
    int64_t got = 99;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        char buf[8];
        got = port.Read(buf, sizeof buf, 30000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.CancelRead();
    reader.join();
    EXPECT_EQ(got, 0);
    // A time-out also returns 0, so only the elapsed time tells the two apart: well under the
    // reader's own 30 seconds means it was woken.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Serial, ExclusiveUseAndReopenAfterClose)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    SerialPort first, second;
    ASSERT_TRUE(first.Open(pty.SlavePath(), Settings19200()));
    if (::geteuid() != 0) { // root may open an exclusive terminal anyway
        std::string error;
        EXPECT_FALSE(second.Open(pty.SlavePath(), Settings19200(), &error));
        EXPECT_NE(error.find(pty.SlavePath()), std::string::npos) << error;
    }
    first.Close();
    ASSERT_TRUE(second.Open(pty.SlavePath(), Settings19200()));
    ASSERT_EQ(pty.Write("x", 1), 1);
    ASSERT_TRUE(WaitQueued(second, 1));
}

TEST(Serial, RefusesWhatItCannotSet)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    SerialPort port;
    std::string error;
    SerialSettings odd = Settings19200();
    // Not a standard line rate: Open must refuse it and name it, not settle for one nearby.
    odd.baud = 12345;
    EXPECT_FALSE(port.Open(pty.SlavePath(), odd, &error));
    EXPECT_NE(error.find("12345"), std::string::npos) << error;
    EXPECT_FALSE(port.Open("/nonexistent/ttyS99", Settings19200(), &error));
    EXPECT_NE(error.find("/nonexistent/ttyS99"), std::string::npos);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Write("x", 1), -1);
    EXPECT_EQ(port.QueuedInput(), -1);
}

TEST(Serial, ComNumbersMapToDevicesAndTheIniOverridesThem)
{
    ScratchFolder dir;
    ASSERT_TRUE(dir.Valid());
    const std::string ini = dir / "korundex.ini";
    SetIniFileOverride(ini);
    ASSERT_TRUE(ProfileWriteString("SERIAL_PORTS", "COM7", "/dev/pts/42", ini));

    struct Case {
        std::string name;
        std::string path;
    };
    // COM numbers start at 1 and ttyS numbers at 0, so COM3 is /dev/ttyS2 and COM12 is
    // /dev/ttyS11. An entry in the INI file wins over that rule, a device path passes through
    // unchanged, and an empty result means no device, as for COM0.
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},  {"com3", "/dev/ttyS2"},     {"\\\\.\\COM12", "/dev/ttyS11"},
        {"COM7", "/dev/pts/42"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM0", ""},
        {"COM", ""},             {"COMx", ""},               {"LPT1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComPortDevicePath(c.name), c.path) << c.name;
    EXPECT_EQ(ComPortDevicePath(7), "/dev/pts/42");
    EXPECT_EQ(ComPortDevicePath(2), "/dev/ttyS1");
    EXPECT_EQ(ComPortDevicePath(0), "");
    SetIniFileOverride("");
    // A map read from the INI file named, whatever the default one is.
    EXPECT_EQ(ComPortDevicePath(7, ini), "/dev/pts/42");
    EXPECT_EQ(ComPortDevicePath(7, dir / "none.ini"), "/dev/ttyS6");
}

TEST(Serial, ListedPortsExist)
{
    // Holds trivially on a machine without serial ports, where the list is empty.
    for (const std::string& p : ListSerialPorts())
        EXPECT_TRUE(std::filesystem::exists(p)) << p;
}

TEST(Serial, ComNamesOfThePortsPresentIncludeMappedPseudoTerminals)
{
    ScratchFolder dir;
    ASSERT_TRUE(dir.Valid());
    const std::string ini = dir / "korundex.ini";
    SetIniFileOverride(ini);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    // Of the three entries only COM40 is a valid name with an existing device behind it; COM41
    // leads nowhere and the third key is no COM name.
    ASSERT_TRUE(ProfileWriteString("SERIAL_PORTS", "COM40", pty.SlavePath(), ini));
    ASSERT_TRUE(ProfileWriteString("SERIAL_PORTS", "COM41", "/dev/no-such-tty", ini));
    ASSERT_TRUE(ProfileWriteString("SERIAL_PORTS", "not-a-port", pty.SlavePath(), ini));
    const std::vector<std::string> names = ListComPortNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "COM40"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "COM41"), names.end());
    // Every ttyS of this machine is there under its COM name, in number order.
    for (const std::string& p : ListSerialPorts())
        if (p.rfind("/dev/ttyS", 0) == 0)
            EXPECT_NE(std::find(names.begin(), names.end(), "COM" + std::to_string(std::stoi(p.substr(9)) + 1)),
                      names.end())
                << p;
    // Compares numbers, not text, so COM10 belongs after COM9, and the strict order rules out
    // duplicates. A listed "not-a-port" would make stoi throw here.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(std::stoi(names[i - 1].substr(3)), std::stoi(names[i].substr(3)));
    SetIniFileOverride("");
}
