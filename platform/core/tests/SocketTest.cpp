/*
 * Exercises TcpSocket over loopback, with both ends in one process. Pair builds a listener, a
 * client and the accepted peer; the tests then send, close or shut down one end and check what the
 * other reports. Waits that should be cut short run in a second thread with a long time-out, and
 * the elapsed time shows whether they were woken. The last test covers address parsing alone.
 */
#include "platform/core/Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// A connected pair over 127.0.0.1 on an ephemeral port.
struct Pair {
    TcpSocket server, client, peer;
    bool Make()
    {
        if (!server.Listen(0, 5, true))
            return false;
        // Can finish before Accept is called, because the system completes connections for a
        // listening socket by itself. That lets one thread make both ends.
        if (!client.Connect("127.0.0.1", server.LocalPort(), 5000))
            return false;
        return server.Accept(peer, 5000);
    }
};

int64_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST(Socket, RoundTripPeekAndEndOfStream)
{
    Pair p;
    ASSERT_TRUE(p.Make());
    ASSERT_EQ(p.client.SendAll("ABC\r", 4), 4);

    char buf[16] = {};
    ASSERT_EQ(p.peer.Peek(buf, sizeof buf, 5000), 4);
    EXPECT_EQ(std::string(buf, 4), "ABC\r");
    // Cleared so that the second comparison cannot pass on bytes left by the peek.
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(p.peer.Recv(buf, sizeof buf, 5000), 4); // peeked bytes were still queued
    EXPECT_EQ(std::string(buf, 4), "ABC\r");

    EXPECT_EQ(p.peer.Recv(buf, sizeof buf, 20), kSocketTimeout);
    p.client.Close();
    EXPECT_EQ(p.peer.Recv(buf, sizeof buf, 5000), 0); // the peer closed
}

TEST(Socket, ConnectWhereNothingListensFailsWithReason)
{
    TcpSocket probe;
    ASSERT_TRUE(probe.Listen(0, 1, true));
    const uint16_t port = probe.LocalPort();
    probe.Close(); // the port is now free and nothing listens

    TcpSocket s;
    std::string error;
    EXPECT_FALSE(s.Connect("127.0.0.1", port, 2000, &error));
    EXPECT_FALSE(s.IsOpen());
    EXPECT_NE(error.find(std::to_string(port)), std::string::npos) << error;
    EXPECT_FALSE(s.Connect("", port, 100, &error));
}

TEST(Socket, ShutdownWakesABlockedRecvAndAccept)
{
    Pair p;
    ASSERT_TRUE(p.Make());
    int64_t got = 99;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        char buf[8];
        got = p.peer.Recv(buf, sizeof buf, 30000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    p.peer.Shutdown();
    reader.join();
    // The reader's own time-out is 30 seconds, so returning within 10 shows that the shutdown
    // ended the wait.
    EXPECT_LT(ElapsedMs(start), 10000);
    EXPECT_EQ(got, 0);

    TcpSocket listener;
    ASSERT_TRUE(listener.Listen(0, 1, true));
    // Starts as true, so the false checked below can only come from Accept.
    bool accepted = true;
    const auto start2 = std::chrono::steady_clock::now();
    std::thread acceptor([&] {
        TcpSocket c;
        accepted = listener.Accept(c, 30000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    listener.Shutdown();
    acceptor.join();
    EXPECT_FALSE(accepted);
    EXPECT_LT(ElapsedMs(start2), 10000);
}

TEST(Socket, SendToAClosedPeerFailsRatherThanCountingAsSent)
{
    Pair p;
    ASSERT_TRUE(p.Make());
    p.peer.Close();
    // The first sends may still be taken by the kernel; one of them must fail,
    // and the process must not die of a broken pipe.
    std::string block(65536, 'x');
    int64_t r = 0;
    // Stops at the first failure. The 5 ms pause after a send that was taken gives the closed
    // end's reset time to arrive; up to 100 blocks of 64 KiB are tried.
    for (int i = 0; i < 100 && r >= 0; ++i) {
        r = p.client.SendAll(block.data(), block.size());
        if (r >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(p.client.LastError().empty());

    TcpSocket none;
    EXPECT_EQ(none.SendAll("x", 1), -1);
    char c;
    EXPECT_EQ(none.Recv(&c, 1, 0), -1);
}

TEST(Socket, Ipv4AddressesParseToTheirBytesAndAnythingElseIsRefused)
{
    uint8_t octets[4] = {9, 9, 9, 9};
    ASSERT_TRUE(ParseIpv4Address("127.0.0.1", octets));
    EXPECT_EQ(std::vector<uint8_t>(octets, octets + 4), (std::vector<uint8_t>{127, 0, 0, 1}));
    ASSERT_TRUE(ParseIpv4Address("192.168.10.255", octets));
    EXPECT_EQ(std::vector<uint8_t>(octets, octets + 4), (std::vector<uint8_t>{192, 168, 10, 255}));
    // Never the "no address" value 255.255.255.255 for text that is not an address.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "a.b.c.d", "localhost", " 1.2.3.4", "1.2.3.4 ",
                            "-1.2.3.4", "1.2.3.4.", "1234567890123456789"}) {
        // A refused text must leave the output alone. A parser that stored numbers as it went
        // would leave 1 here for "1.2.3", not 7.
        uint8_t kept[4] = {7, 7, 7, 7};
        EXPECT_FALSE(ParseIpv4Address(bad, kept)) << bad;
        EXPECT_EQ(kept[0], 7) << bad;
    }
}
