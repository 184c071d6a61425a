// The simulated instrument reached over TCP and over a pseudo-terminal by a
// plain client, as the program's transports reach it.

#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"
#include "testing/sim/SimUsb.h"

#include "platform/core/Bytes.h"
#include "platform/core/Library.h"

#include "platform/core/Serial.h"
#include "platform/core/Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace kxsim;

namespace {

using Clock = std::chrono::steady_clock;
// Bounds a whole wait rather than a single read. Each read or poll below is far shorter, so the
// loops can check the time between attempts, and a lost answer fails its own test instead of
// hanging the run.
constexpr auto kDeadline = std::chrono::seconds(10);

// Reads until `done` says the answer is complete or the deadline passes.
std::string ReadUntil(const std::function<int64_t(char*, size_t)>& read, const std::function<bool(const std::string&)>& done)
{
    std::string got;
    const auto end = Clock::now() + kDeadline;
    char buf[256];
    // The answer is tested before every read, so pieces are joined however the transport splits
    // them. A read of zero bytes only means nothing has come yet and goes round again. On a
    // time-out the partial text is returned, and the caller's comparison shows what did arrive.
    while (!done(got) && Clock::now() < end) {
        const int64_t n = read(buf, sizeof buf);
        if (n < 0)
            break;
        got.append(buf, size_t(n));
    }
    return got;
}

// Fits text answers only. A binary answer can hold 0x0D among its values, so the RRB reads wait
// for 28 bytes instead.
bool EndsWithCr(const std::string& s) { return !s.empty() && s.back() == '\r'; }

// Needed where the serving thread changes state that no answer reports, such as an accepted
// connection or a dropped line.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = Clock::now() + kDeadline;
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct TcpClient {
    platform::TcpSocket socket;
    bool Connect(uint16_t port) { return socket.Connect("127.0.0.1", port, 5000); }
    // ASSERT_EQ leaves only this function when it fails, not the test that called it; the test
    // goes on to its next read.
    void Send(std::string_view s) { ASSERT_EQ(socket.SendAll(s.data(), s.size()), int64_t(s.size())); }
    std::string Read(const std::function<bool(const std::string&)>& done)
    {
        return ReadUntil(
            [this](char* b, size_t n) {
                const int64_t r = socket.Recv(b, n, 100);
                // Recv and ReadUntil give zero opposite meanings: from Recv it is a closed
                // connection, for ReadUntil it is "nothing yet". So a time-out becomes 0 and a
                // close becomes -1, which ends the read at once rather than at the deadline.
                return r == platform::kSocketTimeout ? 0 : (r == 0 ? -1 : r);
            },
            done);
    }
    std::string Line() { return Read(EndsWithCr); }
};

} // namespace

TEST(SimFronts, TcpRoundTrip)
{
    SimInstrument sim;
    sim.SetSignal(2, SimSignal::Constant(-2));
    SimTcpServer server(sim);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    ASSERT_NE(server.Port(), 0);

    TcpClient client;
    ASSERT_TRUE(client.Connect(server.Port()));
    client.Send("SBS 1\r");
    EXPECT_EQ(client.Line(), "*00\r");
    // Two commands in one piece, then one command in two pieces.
    client.Send("IBS\rISI\r");
    // The two answers are 6 and 15 bytes long, 21 together. Waiting for a CR could stop after the
    // first one.
    EXPECT_EQ(client.Read([](const std::string& s) { return s.size() >= 21; }), "*00 1\r*00 0,1.000000\r");
    client.Send("IB");
    client.Send("S\r");
    EXPECT_EQ(client.Line(), "*00 1\r");
    // A binary answer arrives whole.
    client.Send("RRB 1\r");
    const std::string rrb = client.Read([](const std::string& s) { return s.size() >= 28; });
    ASSERT_EQ(rrb.size(), 28u);
    // Channel values start at byte 8, two bytes each with the high byte first, so channel 2 is at
    // bytes 10 and 11, and -2 is FF FE. The length is given because the bytes are compared as raw
    // data.
    EXPECT_EQ(rrb.substr(10, 2), std::string("\xFF\xFE", 2));
    EXPECT_EQ(sim.Received().back(), "RRB 1");
}

TEST(SimFronts, TcpDropClosesTheClientAndAcceptsTheNext)
{
    SimInstrument sim;
    SimTcpServer server(sim);
    ASSERT_TRUE(server.Start());
    {
        TcpClient client;
        ASSERT_TRUE(client.Connect(server.Port()));
        sim.InjectFault({SimFaultKind::DropConnection});
        client.Send("IBS\r");
        // The read ends because the peer closed, not because of the deadline.
        bool closed = false;
        const auto end = Clock::now() + kDeadline;
        char b[16];
        while (Clock::now() < end) {
            const int64_t r = client.socket.Recv(b, sizeof b, 100);
            // Zero is an orderly close and -1 a failed connection; the peer's close may show up as
            // either. A time-out only goes round again, and received bytes fail the assertion
            // below.
            if (r == 0 || r == -1) {
                closed = true;
                break;
            }
            ASSERT_EQ(r, platform::kSocketTimeout) << "no answer expected";
        }
        EXPECT_TRUE(closed);
    }
    TcpClient again;
    ASSERT_TRUE(again.Connect(server.Port()));
    again.Send("IBS\r");
    EXPECT_EQ(again.Line(), "*00 0\r");
    // Counts the connections accepted so far, not those open: the first one is already gone here.
    EXPECT_EQ(server.Connections(), 2);
    server.Stop();
}

// An instrument that drops what it holds for the PC on a new connection:
// the client that comes next reads only the scans taken after it came.
TEST(SimFronts, ANewConnectionDropsTheHeldScansWhereTheInstrumentDoesSo)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "drops" : "keeps");
        SimInstrument sim;
        sim.SetDropScansOnConnect(drop);
        sim.SetSetting("SSI", {}, {"0", "0.1"});
        SimTcpServer server(sim);
        ASSERT_TRUE(server.Start());
        sim.Clock().Advance(4 * sim.ScanIntervalUs()); // scans 0..4 held
        TcpClient client;
        ASSERT_TRUE(client.Connect(server.Port()));
        // Connect can return before the server's thread has taken the connection. Were the clock
        // moved on before that, scan 5 would be among the scans held at the connection, and the
        // dropping case would lose it too.
        ASSERT_TRUE(WaitFor([&] { return server.Connections() == 1; }));
        sim.Clock().Advance(sim.ScanIntervalUs()); // scan 5
        client.Send("RRB 1\r");
        const std::string a = client.Read([](const std::string& got) { return got.size() >= 28; });
        ASSERT_EQ(a.size(), 28u);
        // Bytes 4 to 7 hold the scan's counter, high byte first. At 0.1 s per scan it rises by 10
        // a scan, so scan 5 reads 50. An instrument that keeps its scans still hands out the
        // oldest, scan 0.
        EXPECT_EQ(platform::GetU32BE(reinterpret_cast<const uint8_t*>(a.data()) + 4), drop ? 50u : 0u);
        server.Stop();
    }
}

TEST(SimFronts, SerialRoundTrip)
{
    SimInstrument sim;
    SimSerial serial(sim);
    std::string error;
    ASSERT_TRUE(serial.Start(&error)) << error;
    ASSERT_FALSE(serial.SlavePath().empty());

    platform::SerialPort port;
    platform::SerialSettings settings;
    settings.baud = 115200;
    ASSERT_TRUE(port.Open(serial.SlavePath(), settings, &error)) << error;
    auto read = [&port](char* b, size_t n) { return port.Read(b, n, 100); };

    // The count leaves out the literal's closing NUL: 15 characters and the CR make 16.
    ASSERT_EQ(port.Write("SSI 0, 0.500000\r", 16), 16);
    EXPECT_EQ(ReadUntil(read, EndsWithCr), "*00\r");
    ASSERT_EQ(port.Write("ISI\r", 4), 4);
    EXPECT_EQ(ReadUntil(read, EndsWithCr), "*00 0,0.500000\r");
    // Binary bytes (CR, NUL, 0xFF) pass the line unchanged.
    sim.SetSignal(1, SimSignal::Constant(0x0DFF));
    ASSERT_EQ(port.Write("RRB 1\r", 6), 6);
    const std::string rrb = ReadUntil(read, [](const std::string& s) { return s.size() >= 28; });
    ASSERT_EQ(rrb.size(), 28u);
    // 0x0DFF puts a CR in the high byte of channel 1, which a terminal line that translates line
    // ends would alter.
    EXPECT_EQ(rrb.substr(8, 2), "\x0D\xFF");

    sim.InjectFault({SimFaultKind::DropConnection});
    ASSERT_EQ(port.Write("IBS\r", 4), 4);
    EXPECT_TRUE(WaitFor([&] { return serial.IsDropped(); }));
    serial.Stop();
}

TEST(SimFronts, ConcurrentTestAndFrontAccessIsSafe)
{
    // The test thread changes signals and faults while the serving thread answers.
    SimInstrument sim;
    // A 1 ms interval on the running wall clock keeps new scans falling due while both threads
    // work.
    sim.Handle("SSI 0, 0.001000\r");
    sim.Clock().SetWallTime(true);
    SimTcpServer server(sim);
    ASSERT_TRUE(server.Start());
    TcpClient client;
    ASSERT_TRUE(client.Connect(server.Port()));
    std::thread changer([&] {
        for (int i = 0; i < 200; ++i) {
            sim.SetSignal(1, SimSignal::Constant(i));
            // No XYZ command is sent, so these faults stay queued. The queue grows while the
            // server answers, yet no ISM answer is spoilt.
            sim.InjectFault({SimFaultKind::StrayLineFeed, 0, "XYZ"});
            sim.Clock().Advance(10);
        }
    });
    // No assertion in this loop may leave the test while the changer runs: destroying a thread
    // that was not joined ends the whole process. EXPECT_EQ carries on, and the assertion in Send
    // leaves only Send.
    for (int i = 0; i < 100; ++i) {
        client.Send("ISM\r");
        EXPECT_EQ(client.Line(), "*00 0\r");
    }
    changer.join();
    server.Stop();
}

TEST(SimFronts, UsbStandInRoundTrip)
{
    SimInstrument sim;
    SimUsb usb(sim);
    std::string error;
    ASSERT_TRUE(usb.Attach(KX_USB_STANDIN_PATH, &error)) << error;

    // The transport's side: the same library file, so the same instance.
    platform::Library lib;
    ASSERT_TRUE(lib.Load(KX_USB_STANDIN_PATH, &error)) << error;
    using SendFn = int (*)(const char*, int, int);
    using ReceiveFn = int (*)(char*, int, int);
    // Symbols are found by their exact text, so the spelling here has to match the exported name
    // letter for letter.
    auto send = reinterpret_cast<SendFn>(lib.Symbol("SendUSBMlt"));
    auto receive = reinterpret_cast<ReceiveFn>(lib.Symbol("RecieveUSBMlt"));
    ASSERT_TRUE(send && receive);
    auto exchange = [&](std::string_view command) {
        // Sending reports 1 even after the drop and after Detach; only the empty answer shows that
        // nobody replied.
        EXPECT_EQ(send(command.data(), int(command.size()), 0), 1);
        char buf[512];
        const int n = receive(buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    };

    EXPECT_EQ(exchange("SBS 1\r"), "*00\r");
    EXPECT_EQ(exchange("IBS\r"), "*00 1\r");
    EXPECT_EQ(exchange("RRB 1\r").size(), 28u);
    sim.InjectFault({SimFaultKind::DropConnection});
    EXPECT_EQ(exchange("IBS\r"), "");
    EXPECT_EQ(exchange("ELO\r"), "");
    usb.Detach();
    EXPECT_EQ(exchange("IBS\r"), ""); // nobody answers any more
    // SBS, IBS, RRB, the IBS that met the fault and ELO make five. The IBS sent after Detach did
    // not reach the instrument.
    EXPECT_EQ(sim.Received().size(), 5u);
}
