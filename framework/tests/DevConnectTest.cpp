/*
 * Drives CDevConnect over two real local transports, a loopback TCP connection and a
 * pseudo-terminal, with one set of parameterised tests. SetUp picks the Peer for the transport,
 * Connect opens the device against it, Put feeds bytes in from the far end and Take collects what
 * the device sent. Bytes arrive asynchronously, so tests wait for a count with Buffered before
 * they drain or flush. The tests outside the fixture cover what belongs to one transport: TCP
 * re-connecting and loss, CSocketIF as a server, Ccomm's reader thread and failed opens.
 */
#include "framework/DevConnect.h"

#include "framework/SocketIF.h"
#include "framework/comm.h"
#include "platform/core/Event.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Serial.h"
#include "platform/core/Socket.h"
#include "TempIni.h"

#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot disturb a measurement. The cast
// truncates: 149.9 ms counts as 149.
int64_t MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

using testing_support::WaitUntil;

// The instrument's end of a connection under test.
class Peer {
public:
    // Virtual because the fixture owns the derived peers through a unique_ptr<Peer>.
    virtual ~Peer() = default;
    // Opens dev with a receive buffer of bufferSize (0: the default).
    virtual bool Connect(CDevConnect& dev, int bufferSize) = 0;
    // True when the whole string was accepted for sending; that says nothing yet about its arrival
    // in the device's buffer.
    virtual bool Put(const std::string& bytes) = 0;
    // What the program sent, up to want bytes.
    virtual std::string Take(size_t want) = 0;
};

// The listener stays open after the first Accept, so a device that loses its connection can still
// reach the same port until a test closes the listener too.
class TcpPeer : public Peer {
public:
    bool Connect(CDevConnect& dev, int bufferSize) override
    {
        // Port 0 lets the system choose a free port, which LocalPort then reports to the device.
        if (!m_listener.Listen(0, 5, true))
            return false;
        if (!dev.Open("127.0.0.1", m_listener.LocalPort(), bufferSize))
            return false;
        // Accepting after Open works on one thread because the system completes a connection to a
        // listening socket before Accept is called.
        return m_listener.Accept(m_peer, 5000);
    }
    bool Put(const std::string& bytes) override
    {
        return m_peer.SendAll(bytes.data(), bytes.size()) == int64_t(bytes.size());
    }
    std::string Take(size_t want) override
    {
        std::string out;
        char buf[256];
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (out.size() < want && Clock::now() < end) {
            // Reads in 100 ms slices so the five-second deadline is looked at regularly, and never
            // asks for more than is still wanted. 0 and -1 end the loop; other negative results
            // just lead to another try.
            const int64_t n = m_peer.Recv(buf, std::min(sizeof buf, want - out.size()), 100);
            if (n == 0 || n == -1)
                break;
            if (n > 0)
                out.append(buf, size_t(n));
        }
        return out;
    }
    // Exposed separately so that a test can close the connection, the listener or both.
    platform::TcpSocket& Listener() { return m_listener; }
    platform::TcpSocket& Socket() { return m_peer; }

private:
    platform::TcpSocket m_listener;
    platform::TcpSocket m_peer;
};

class SerialPeer : public Peer {
public:
    bool Connect(CDevConnect& dev, int bufferSize) override
    {
        if (!m_pty.Open())
            return false;
        // A COM number of a stored record reaches the pseudo-terminal through the INI.
        m_ini.Write("SERIAL_PORTS", "COM5", m_pty.SlavePath());
        return dev.Open("COM5", 19200, 8, 0, 0, 2000, bufferSize) == 1;
    }
    bool Put(const std::string& bytes) override
    {
        return m_pty.Write(bytes.data(), bytes.size()) == int64_t(bytes.size());
    }
    std::string Take(size_t want) override
    {
        std::string out;
        char buf[256];
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (out.size() < want && Clock::now() < end) {
            const int64_t n = m_pty.Read(buf, std::min(sizeof buf, want - out.size()), 100);
            // Unlike in TcpPeer, 0 does not end the loop: appending no bytes is harmless and the
            // next slice tries again.
            if (n < 0)
                break;
            out.append(buf, size_t(n));
        }
        return out;
    }

private:
    TempIni m_ini;
    platform::PseudoTerminal m_pty;
};

// Each test gets a closed device and a new peer. A test that needs another connection calls SetUp
// again itself, after closing the device.
class DevConnectTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The assignments below would build the new peer first and destroy the old one afterwards,
        // so without this reset the two would overlap.
        m_peer.reset(); // the old peer's INI must be gone before the new one's is set
        if (std::string(GetParam()) == "tcp")
            m_peer = std::make_unique<TcpPeer>();
        else
            m_peer = std::make_unique<SerialPeer>();
    }
    bool Connect(int bufferSize = 0) { return m_peer->Connect(m_dev, bufferSize); }
    // Waits until n bytes are buffered on the program's side.
    bool Buffered(int n)
    {
        // A lower bound only: more than n bytes may be there, and n = 0 holds at once.
        return WaitUntil([&] { return m_dev.GetRecvSize() >= n; });
    }
    // Ends at the first call that yields nothing, so bytes still on their way are missed unless
    // the caller has waited for them with Buffered.
    std::string Drain()
    {
        std::string out;
        char buf[256];
        int n;
        while ((n = m_dev.GetRecvData(buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        return out;
    }

    // Declared before m_peer and so destroyed after it: in a test that does not call Close, the
    // far end goes away first.
    CDevConnect m_dev;
    std::unique_ptr<Peer> m_peer;
};

struct LineCase {
    const char* name;
    const char* terminator;
    std::vector<std::string> pieces; // sent one after the other
    // Size of the caller's buffer passed to RecvLine. The device's own receive buffer keeps its
    // default size in these cases.
    int bufferSize;
    // Number of bytes in the line, without the terminator when one was found.
    int result;
    std::string line;     // buffer content up to the result
    std::string leftOver; // still buffered afterwards
};

// Traces for the less obvious cases. In AB\r\r\nQ\r\n the second \r breaks the match begun by the
// first and is kept as data, so the following \n matches nothing and the line runs on to Q: six
// bytes. With a buffer of 4, ABC\r fills it in both of the last two cases; a following \n still
// completes the terminator and gives 3, while a following X stays buffered and the result is 4
// with the \r included.
const LineCase kLineCases[] = {
    {"cr", "\r", {"ABC\rXYZ"}, 64, 3, "ABC", "XYZ"},
    {"crlf", "\r\n", {"*00\r\nnext"}, 64, 3, "*00", "next"},
    {"split packets", "\r\n", {"A", "B\r", "\nC"}, 64, 2, "AB", "C"},
    {"empty line", "\r", {"\rX"}, 8, 0, "", "X"},
    // The byte that breaks a partial match is not tried as a terminator start.
    {"first terminator byte twice", "\r\n", {"AB\r\r\nQ\r\n"}, 64, 6, "AB\r\r\nQ", ""},
    {"over-long line stops at the buffer", "\r", {"ABCDEF\r"}, 4, 4, "ABCD", "EF\r"},
    {"terminator right after a full line", "\r\n", {"ABC\r\nZ"}, 4, 3, "ABC", "Z"},
    {"partial terminator at the end", "\r\n", {"ABC\rX"}, 4, 4, "ABC\r", "X"},
};

TEST_P(DevConnectTest, RecvLineTable)
{
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        CDevConnect& dev = m_dev;
        // The device goes before SetUp destroys its peer; otherwise a TCP device would see a lost
        // connection and start re-connecting.
        dev.Close();
        SetUp();
        ASSERT_TRUE(Connect());
        std::thread sender([&] {
            for (const std::string& p : c.pieces) {
                m_peer->Put(p);
                // The pause makes it likely that the pieces arrive separately, so that a
                // terminator is split between two arrivals.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        });
        // Eight spare bytes filled with '#' show whether RecvLine writes beyond the size it was
        // given.
        std::vector<char> buf(size_t(c.bufferSize) + 8, '#');
        const int r = dev.RecvLine(buf.data(), c.bufferSize, c.terminator, 5000);
        // Join before the first ASSERT: a failed one returns from the function, and destroying a
        // joinable thread terminates the program.
        sender.join();
        ASSERT_EQ(r, c.result);
        EXPECT_EQ(std::string(buf.data(), size_t(r)), c.line);
        // The closing zero is there only when the line leaves room for it. A full buffer, such as
        // ABCD in 4 bytes, has none.
        if (r < c.bufferSize) {
            EXPECT_EQ(buf[size_t(r)], '\0');
        }
        EXPECT_EQ(buf[size_t(c.bufferSize)], '#'); // nothing written past the buffer
        // RecvLine can return while later bytes are still in transit, so wait for the remainder
        // before comparing it.
        ASSERT_TRUE(Buffered(int(c.leftOver.size())));
        EXPECT_EQ(Drain(), c.leftOver);
    }
}

TEST_P(DevConnectTest, RecvLineArgumentsAndCodes)
{
    ASSERT_TRUE(Connect());
    char buf[8];
    // An empty or null terminator gives 0 at once, as an empty line would, not a LINE_ code.
    EXPECT_EQ(m_dev.RecvLine(buf, sizeof buf, "", 100), 0);
    EXPECT_EQ(m_dev.RecvLine(buf, sizeof buf, nullptr, 100), 0);
    // A three-byte terminator with a two-byte buffer is refused with its own code instead of
    // waiting for the time-out.
    EXPECT_EQ(m_dev.RecvLine(buf, 2, "\r\n\r", 100), CDevConnect::LINE_OTHER);

    const auto t0 = Clock::now();
    ASSERT_TRUE(m_peer->Put("AB")); // never ends
    EXPECT_EQ(m_dev.RecvLine(buf, sizeof buf, "\r", 200), CDevConnect::LINE_TIMEOUT);
    // The bound lies 50 ms under the time-out to leave slack for timer inaccuracy.
    EXPECT_GE(MsSince(t0), 150);

    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_dev.RecvCancel();
    });
    // The ten-second time-out is far beyond the 50 ms delay of the canceller, so the cancel
    // decides the result.
    EXPECT_EQ(m_dev.RecvLine(buf, sizeof buf, "\r", 10000), CDevConnect::LINE_CANCELLED);
    canceller.join();
}

TEST_P(DevConnectTest, BlockingReadsAndTheirCodes)
{
    ASSERT_TRUE(Connect());
    unsigned char b = 0;
    char buf[32];

    // Time-out, then a byte.
    auto t0 = Clock::now();
    EXPECT_EQ(m_dev.BlockRecvByte(b, 100, nullptr), CDevConnect::RECV_TIMEOUT);
    EXPECT_GE(MsSince(t0), 80);
    ASSERT_TRUE(m_peer->Put("Z"));
    EXPECT_EQ(m_dev.BlockRecvByte(b, 5000, nullptr), 1);
    EXPECT_EQ(b, 'Z');

    // Fewer bytes than asked for before the time-out: the count that came.
    ASSERT_TRUE(m_peer->Put("1234"));
    // A partial result is a success here: after 300 ms the call hands over the 4 bytes of the 10
    // wanted, not a time-out code.
    EXPECT_EQ(m_dev.BlockRecvDataToSize(buf, 10, 300, nullptr), 4);
    EXPECT_EQ(std::string(buf, 4), "1234");
    // The previous call has taken all four bytes, so a zero time-out finds nothing and the count
    // is 0.
    EXPECT_EQ(m_dev.BlockRecvDataToSize(buf, 10, 0, nullptr), 0);

    // All of them when they come in pieces.
    std::thread sender([&] {
        m_peer->Put("abcde");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        m_peer->Put("fghij");
    });
    EXPECT_EQ(m_dev.BlockRecvDataToSize(buf, 10, 5000, nullptr), 10);
    sender.join();
    EXPECT_EQ(std::string(buf, 10), "abcdefghij");

    // The caller's extra event.
    platform::Event extra(true, true);
    // The event is already set, so the read returns without data. The wait uses the event up,
    // which the next check confirms.
    EXPECT_EQ(m_dev.BlockRecvData(buf, sizeof buf, 5000, &extra), CDevConnect::RECV_EXTRA_EVENT);
    EXPECT_FALSE(extra.IsSet());

    // Cancel from another thread: -2, and the cancel is used up.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_dev.RecvCancel();
    });
    t0 = Clock::now();
    EXPECT_EQ(m_dev.BlockRecvData(buf, sizeof buf, 10000, nullptr), CDevConnect::RECV_CANCELLED);
    canceller.join();
    EXPECT_LT(MsSince(t0), 5000);
    EXPECT_EQ(m_dev.BlockRecvByte(b, 20, nullptr), CDevConnect::RECV_TIMEOUT);

    // A cancel reset before the read does not cancel it.
    m_dev.RecvCancel();
    m_dev.RecvCancelReset();
    ASSERT_TRUE(m_peer->Put("k"));
    // BlockRecvData returns as soon as something is there: one byte, although buf has room for 32.
    EXPECT_EQ(m_dev.BlockRecvData(buf, sizeof buf, 5000, nullptr), 1);
}

TEST_P(DevConnectTest, FlushAndSend)
{
    ASSERT_TRUE(Connect());
    const auto t0 = Clock::now();
    // Flushing an empty buffer must succeed quickly, without waiting for data to turn up.
    EXPECT_EQ(m_dev.FlushReadBuffer(), 1);
    EXPECT_LT(MsSince(t0), 100);
    ASSERT_TRUE(m_peer->Put(std::string(3000, 'q')));
    // All 3000 bytes must be in before the flush, or late ones would arrive after it and spoil the
    // zero count.
    ASSERT_TRUE(Buffered(3000));
    EXPECT_EQ(m_dev.FlushReadBuffer(), 1);
    EXPECT_EQ(m_dev.GetRecvSize(), 0);

    EXPECT_EQ(m_dev.Send("RRB 1\r", 6), 1);
    EXPECT_EQ(m_peer->Take(6), "RRB 1\r");
}

TEST_P(DevConnectTest, AFullReceiveRingIsReportedNotDroppedSilently)
{
    // A receive buffer of 64 bytes cannot hold the 200 sent, nor ever satisfy a request for 65.
    ASSERT_TRUE(Connect(64));
    ASSERT_TRUE(m_peer->Put(std::string(200, 'x')));
    char buf[128];
    // Waiting for more than the ring can hold: the receiver gives up storing
    // after about a second and says so.
    const auto t0 = Clock::now();
    EXPECT_EQ(m_dev.BlockRecvDataToSize(buf, 65, 20000, nullptr), CDevConnect::RECV_ERROR);
    // Well under the 20 s time-out, which shows that the receiver's error ended the wait.
    EXPECT_LT(MsSince(t0), 15000);
    // The failed read took nothing out: the first 64 bytes are still there for the caller.
    EXPECT_EQ(m_dev.GetRecvSize(), 64);
}

TEST_P(DevConnectTest, OpenCloseAndReopen)
{
    ASSERT_TRUE(Connect());
    EXPECT_EQ(m_dev.IsOpen(), 1);
    const auto t0 = Clock::now();
    m_dev.Close();
    EXPECT_LT(MsSince(t0), 5000); // the receive thread always ends
    EXPECT_EQ(m_dev.IsOpen(), 0);
    unsigned char b;
    // A closed device answers a read with the time-out code, not RECV_LOST, and a send with 0.
    EXPECT_EQ(m_dev.BlockRecvByte(b, 0, nullptr), CDevConnect::RECV_TIMEOUT); // no transport
    EXPECT_EQ(m_dev.Send("x", 1), 0);

    // The same CDevConnect object is opened again on a new peer, so Close must leave no state
    // behind that blocks a second Open.
    SetUp();
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(m_peer->Put("again\r"));
    char line[16];
    EXPECT_EQ(m_dev.RecvLine(line, sizeof line, "\r", 5000), 5);
    EXPECT_STREQ(line, "again");
}

// Runs every TEST_P once per transport; the lambda puts "tcp" or "serial" into the test name.
INSTANTIATE_TEST_SUITE_P(Transports, DevConnectTest, ::testing::Values("tcp", "serial"),
                         [](const auto& info) { return std::string(info.param); });

TEST(DevConnectTcp, OpenWhereNothingListensLeavesNothingOpen)
{
    platform::TcpSocket probe;
    // Listening briefly and closing again yields a port number on which nothing listens any more.
    ASSERT_TRUE(probe.Listen(0, 1, true));
    const uint16_t port = probe.LocalPort();
    probe.Close();
    CDevConnect dev;
    EXPECT_EQ(dev.Open("127.0.0.1", port, 0), 0);
    EXPECT_EQ(dev.IsOpen(), 0);
    EXPECT_EQ(dev.GetConnectStatus(), 0);
}

TEST(DevConnectTcp, ReconnectsWhenThePeerRestarts)
{
    TcpPeer peer;
    CDevConnect dev;
    ASSERT_TRUE(peer.Connect(dev, 0));
    // Noted before the listener is closed, because the replacement must listen on the same port.
    const uint16_t port = peer.Listener().LocalPort();
    ASSERT_EQ(dev.GetConnectStatus(), 1);

    // The instrument restarts: its connection and its listener go away and
    // come back on the same port.
    peer.Socket().Close();
    peer.Listener().Close();
    platform::TcpSocket listener, fresh;
    // The new listener has to be up before the device runs out of re-connect attempts, which takes
    // about a second.
    ASSERT_TRUE(listener.Listen(port, 5, true));
    ASSERT_TRUE(listener.Accept(fresh, 10000));
    EXPECT_EQ(dev.GetConnectStatus(), 1);
    // Accept may return before the device's side has counted the new connection, so the count is
    // polled.
    ASSERT_TRUE(WaitUntil([&] { return dev.GetSocket()->GetReconnectCount() == 1; }));

    const char reply[] = "*00\r";
    ASSERT_EQ(fresh.SendAll(reply, 4), 4);
    char line[16];
    EXPECT_EQ(dev.RecvLine(line, sizeof line, "\r", 5000), 3);
    EXPECT_STREQ(line, "*00");
    EXPECT_EQ(dev.Send("IDN\r", 4), 1);
    // Zero-filled, so the four received bytes form a terminated string for the comparison.
    char got[8] = {};
    EXPECT_EQ(fresh.Recv(got, 4, 5000), 4);
    EXPECT_STREQ(got, "IDN\r");
}

TEST(DevConnectTcp, APeerGoneForGoodEndsWaitingReadersAsLost)
{
    TcpPeer peer;
    CDevConnect dev;
    ASSERT_TRUE(peer.Connect(dev, 0));
    unsigned char b;
    // Written by the reader thread and looked at only after join, so it needs no lock.
    int result = 99;
    std::thread reader([&] { result = dev.BlockRecvByte(b, 20000, nullptr); });
    peer.Socket().Close();
    // The listener must go as well; while it is open, re-connecting would succeed and the reader
    // would go on waiting.
    peer.Listener().Close();
    reader.join(); // re-connecting gives up after ten attempts, about a second
    EXPECT_EQ(result, CDevConnect::RECV_LOST);
    EXPECT_EQ(dev.GetConnectStatus(), 0);
    EXPECT_EQ(dev.Send("x", 1), 0);
    // The loss was reported to the waiting reader; a later read gets the time-out code, as after
    // Close.
    EXPECT_EQ(dev.BlockRecvByte(b, 0, nullptr), CDevConnect::RECV_TIMEOUT);
}

TEST(SocketIF, ServerTakesOneClientAfterAnother)
{
    // Declared before the server, which receives their addresses, so that they outlive it.
    platform::Event data(true, false), error(true, false);
    CSocketIF server(0);
    ASSERT_EQ(server.Open(0, &data, &error), 1);
    const uint16_t port = server.GetListenPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(server.GetIpAddr(), "");

    for (const char* text : {"first", "second"}) {
        platform::TcpSocket client;
        ASSERT_TRUE(client.Connect("127.0.0.1", port, 5000));
        // Connect can succeed before the server has taken the client, so its status is awaited
        // rather than checked once.
        ASSERT_TRUE(WaitUntil([&] { return server.GetSockStatus() == 1; }));
        ASSERT_EQ(client.SendAll(text, std::strlen(text)), int64_t(std::strlen(text)));
        ASSERT_TRUE(WaitUntil([&] { return server.GetRecvSize() == int(std::strlen(text)); }));
        char buf[16] = {};
        server.GetRecvData(buf, sizeof buf);
        EXPECT_STREQ(buf, text);
        EXPECT_EQ(server.Send("ok", 2), 1);
        // The next round may start only when the status is back at 0; otherwise its wait for 1
        // would be met by the old connection.
        client.Close();
        // A server has nowhere to re-connect to: the loop ends and it accepts again.
        ASSERT_TRUE(WaitUntil([&] { return server.GetSockStatus() == 0; }));
    }
    const auto t0 = Clock::now();
    // No client is connected now, so Close has to end a server that is waiting for one.
    server.Close();
    EXPECT_LT(MsSince(t0), 5000);
}

TEST(DevConnectSerial, CountsReallyReadReachTheBuffer)
{
    // The reader hands on what it read; a callback fed a larger count would
    // store bytes that never came.
    Ccomm comm;
    platform::PseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    ASSERT_EQ(comm.OpenPort(pty.SlavePath()), 1);
    // Filled by the callback on the reader's side while the test polls it, hence the mutex around
    // every access to bytes.
    struct Seen {
        std::mutex m;
        std::string bytes;
    } seen;
    // Set before StartReader so that the first bytes already find the callback. The lambda
    // captures nothing and reaches seen through ctx.
    comm.SetCallback(
        [](unsigned long mask, unsigned char* data, unsigned long count, void* ctx) {
            auto* s = static_cast<Seen*>(ctx);
            std::lock_guard lk(s->m);
            if (mask & Ccomm::EV_RXCHAR)
                s->bytes.append(reinterpret_cast<char*>(data), count);
        },
        &seen);
    platform::QueueTarget notices;
    ASSERT_EQ(comm.StartReader(&notices, platform::WM_USER + 7), 1);
    EXPECT_EQ(comm.GetThreadStatus(), 1);
    std::string sent;
    for (int i = 0; i < 5; ++i) {
        const std::string piece = "piece" + std::to_string(i) + "\r";
        sent += piece;
        ASSERT_EQ(pty.Write(piece.data(), piece.size()), int64_t(piece.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lk(seen.m);
        // With >= surplus bytes also end the wait; the exact comparison below then catches them.
        // Five pieces of 7 bytes make 35.
        return seen.bytes.size() >= sent.size();
    }));
    {
        std::lock_guard lk(seen.m);
        EXPECT_EQ(seen.bytes, sent);
    }
    // The window hears of each arrival: the event mask and the first byte.
    const auto notice = notices.WaitFor(platform::WM_USER + 7, 5000);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->wParam, uintptr_t(Ccomm::EV_RXCHAR));
    // The first piece is "piece0\r", so the first notice carries its 'p'.
    EXPECT_EQ(notice->lParam, intptr_t('p'));
    // Stop while seen and notices still exist: both are declared after comm, so they are destroyed
    // before it.
    comm.StopReader();
    EXPECT_EQ(comm.GetThreadStatus(), 0);
}

TEST(DevConnectSerial, UnknownPortFailsCleanly)
{
    TempIni ini;
    // The name is mapped, but to a path that does not exist, so the failure comes from opening the
    // device file.
    ini.Write("SERIAL_PORTS", "COM9", "/nonexistent/tty-kx");
    CDevConnect dev;
    EXPECT_EQ(dev.Open("COM9", 19200, 8, 0, 0, 2000, 0), 0);
    EXPECT_EQ(dev.IsOpen(), 0);
    // LPT1 has no entry in this INI; the same object is used again after a failed Open and fails
    // the same way.
    EXPECT_EQ(dev.Open("LPT1", 19200, 8, 0, 0, 2000, 0), 0);
}

} // namespace
