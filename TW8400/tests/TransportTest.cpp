#include "TW8400/DriverTW2200COM.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/DriverTW2200USB.h"
#include "TW8400/DriverTW2200Virtual.h"

#include "platform/core/File.h"
#include "platform/core/Library.h"
#include "platform/core/Profile.h"
#include "platform/core/Semaphore.h"
#include "platform/core/Serial.h"
#include "platform/core/Socket.h"
#include "platform/core/Thread.h"
#include "testing/usb/KV52-318.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Pieces = std::vector<std::string>; // one answer, written piece by piece
using Handler = std::function<Pieces(const std::string& command)>;

constexpr int32_t kSeries = 0;

int64_t MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

// A data answer of the 28-byte form: "*", status, flag byte, status byte,
// a 32-bit value and ten 16-bit values.
std::string Rrb28(int flags)
{
    std::string s = Bytes({'*', flags, 0x04, 0x00, 0x00, 0x00, 0x01, 0x02});
    for (int i = 0; i < 10; ++i)
        s += Bytes({0x00, i});
    return s;
}

// The 26-byte form with flag A (0x04 in its status) set: valid data.
std::string Rrb26FlagA()
{
    std::string s = Bytes({'*', 0x04, 0x00, 0x00, 0x01, 0x02});
    for (int i = 0; i < 10; ++i)
        s += Bytes({0x7F, i});
    return s;
}

// A folder of its own holding the INI file; optionally the current folder.
class TempFolder {
public:
    explicit TempFolder(bool enter = false)
    {
        std::random_device rd;
        m_dir = std::filesystem::temp_directory_path() / ("kx-tw-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        m_ini = (m_dir / "korundex.ini").string();
        platform::SetIniFileOverride(m_ini);
        if (enter) {
            m_previous = std::filesystem::current_path();
            std::filesystem::current_path(m_dir);
        }
    }
    ~TempFolder()
    {
        if (!m_previous.empty())
            std::filesystem::current_path(m_previous);
        platform::SetIniFileOverride("");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void Write(const char* section, const char* key, const std::string& value) const
    {
        platform::ProfileWriteString(section, key, value, m_ini);
    }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_previous;
    std::string m_ini;
};

// The instrument's side: takes CR-ended commands and writes the handler's
// answer, piece by piece with a short pause between pieces.
class Responder {
public:
    virtual ~Responder() = default;
    int Commands() const { return m_commands.load(); }
    // Ends the instrument's thread: after it the handler never runs again.
    virtual void Stop()
    {
        m_stop = true;
        m_thread.Join(60000);
    }

protected:
    // The instrument answers at once, as a real one does whatever the PC's
    // load: its thread runs ahead of the machine's other work where the
    // tests may raise it: a starved one would answer after the driver's
    // 400 ms wait, which these tests do not mean to try.
    bool Answer(std::function<void()> body)
    {
        return m_thread.Start(
            [body = std::move(body)] {
                body();
                return uint32_t(0);
            },
            platform::ThreadPriority::Highest, "responder");
    }
    // Feeds received bytes; returns the pieces to write for each complete command.
    std::vector<Pieces> Feed(const char* data, size_t n)
    {
        std::vector<Pieces> out;
        for (size_t i = 0; i < n; ++i) {
            m_line.push_back(data[i]);
            if (data[i] == '\r') {
                ++m_commands;
                out.push_back(m_handler(m_line));
                m_line.clear();
            }
        }
        return out;
    }
    template <typename W>
    static void WritePieces(const Pieces& pieces, W write)
    {
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            write(pieces[i]);
        }
    }

    Handler m_handler;
    std::string m_line;
    std::atomic<int> m_commands{0};
    std::atomic<bool> m_stop{false};
    platform::Thread m_thread;
};

class PtyResponder : public Responder {
public:
    bool Start(Handler handler)
    {
        m_handler = std::move(handler);
        if (!m_pty.Open())
            return false;
        return Answer([this] {
            char buf[256];
            while (!m_stop) {
                const int64_t n = m_pty.Read(buf, sizeof buf, 50);
                if (n <= 0)
                    continue;
                for (const Pieces& answer : Feed(buf, size_t(n)))
                    WritePieces(answer, [&](const std::string& p) { m_pty.Write(p.data(), p.size()); });
            }
        });
    }
    ~PtyResponder() override { Stop(); }
    void Stop() override
    {
        m_stop = true;
        m_pty.CancelRead();
        Responder::Stop();
    }
    const std::string& Path() const { return m_pty.SlavePath(); }

private:
    platform::PseudoTerminal m_pty;
};

class TcpResponder : public Responder {
public:
    bool Start(Handler handler)
    {
        m_handler = std::move(handler);
        if (!m_listener.Listen(0, 5, true))
            return false;
        return Answer([this] {
            while (!m_stop && !m_peer.IsOpen())
                m_listener.Accept(m_peer, 50);
            char buf[256];
            while (!m_stop) {
                const int64_t n = m_peer.Recv(buf, sizeof buf, 50);
                if (n == 0 || n == -1)
                    break;
                if (n < 0)
                    continue;
                for (const Pieces& answer : Feed(buf, size_t(n))) {
                    if (answer.size() == 1 && answer[0] == "<close>") {
                        m_peer.Shutdown();
                        return;
                    }
                    WritePieces(answer, [&](const std::string& p) { m_peer.SendAll(p.data(), p.size()); });
                }
            }
        });
    }
    ~TcpResponder() override { Stop(); }
    uint16_t Port() const { return m_listener.LocalPort(); }

private:
    platform::TcpSocket m_listener;
    platform::TcpSocket m_peer;
};

// A handler that captures a test's locals must not outlive them: the
// instrument may still be handling a command (one asked again, or one the
// driver put as it closed) when the test's last check is done. Declared
// after those locals, it ends the instrument's thread before they go.
class StopsAtScopeEnd {
public:
    explicit StopsAtScopeEnd(Responder& responder) : m_responder(responder) {}
    ~StopsAtScopeEnd() { m_responder.Stop(); }
    StopsAtScopeEnd(const StopsAtScopeEnd&) = delete;
    StopsAtScopeEnd& operator=(const StopsAtScopeEnd&) = delete;

private:
    Responder& m_responder;
};

// ------------------------------------------------------------------ serial

class ComTransport : public ::testing::Test {
public:
    bool Start(Handler handler)
    {
        if (!m_responder.Start(std::move(handler)))
            return false;
        m_folder.Write("SERIAL_PORTS", "COM4", m_responder.Path());
        m_driver = std::make_unique<CDriverTW2200COM>(kSeries, 4, 19200);
        return m_driver->Open();
    }
    TempFolder m_folder;
    PtyResponder m_responder;
    std::unique_ptr<CDriverTW2200COM> m_driver;
};

TEST_F(ComTransport, TextAnswerEndsAtItsCarriageReturn)
{
    ASSERT_TRUE(Start([](const std::string& cmd) -> Pieces {
        if (cmd == "IDN\r")
            return {"*00,", "TW8400\r"};
        return {"e01\r"};
    }));
    char answer[64];
    std::memset(answer, '#', sizeof answer);
    ASSERT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*00,TW8400\r");
    EXPECT_EQ(answer[sizeof answer - 1], '\0'); // zero-filled to the end
    ASSERT_EQ(m_driver->TransferText("XYZ\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "e01\r");
}

TEST_F(ComTransport, AStrayLineFeedDoesNotCorruptTheNextAnswer)
{
    std::atomic<int> n{0};
    const StopsAtScopeEnd stop(m_responder);
    ASSERT_TRUE(Start([&](const std::string&) -> Pieces {
        switch (n++) {
        case 0: return {"*A\r\n"};   // a line feed after the carriage return
        case 1: return {"\n*B\r"};   // one arriving late, ahead of the answer
        default: return {"*C\r"};
        }
    }));
    char answer[32];
    ASSERT_EQ(m_driver->TransferText("ONE\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*A\r");
    ASSERT_EQ(m_driver->TransferText("TWO\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*B\r");
    ASSERT_EQ(m_driver->TransferText("THR\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*C\r");
}

TEST_F(ComTransport, AnAnswerWithoutCarriageReturnTimesOutAfterTheIdleRounds)
{
    ASSERT_TRUE(Start([](const std::string&) -> Pieces { return {"*00"}; }));
    char answer[32];
    std::memset(answer, '#', sizeof answer);
    const auto t0 = Clock::now();
    EXPECT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 9);
    // 200 idle rounds of at least 10 ms each.
    EXPECT_GE(MsSince(t0), 2000);
    EXPECT_EQ(answer[0], '#'); // the caller's buffer is untouched
}

TEST_F(ComTransport, AnAnswerLongerThanTheCallersBufferIsAnErrorNotCut)
{
    ASSERT_TRUE(Start([](const std::string&) -> Pieces { return {"*00,0123456789\r"}; }));
    char answer[8];
    std::memset(answer, '#', sizeof answer);
    EXPECT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 12);
    EXPECT_EQ(answer[0], '#');
}

TEST_F(ComTransport, OnlyTheLongDataFormEndsEarlyOnNoData)
{
    std::atomic<int> n{0};
    const StopsAtScopeEnd stop(m_responder);
    ASSERT_TRUE(Start([&](const std::string& cmd) -> Pieces {
        const int k = n++;
        if (k == 0)
            return {Bytes({'*', 0x04, 0x00, '\r'})};       // 28-byte form: no data
        if (k == 1)
            return {Rrb26FlagA().substr(0, 4), Rrb26FlagA().substr(4)}; // valid, in two pieces
        return {Rrb28(0x00)};
    }));
    char answer[512];
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(std::string(answer, 4), Bytes({'*', 0x04, 0x00, '\r'}));
    EXPECT_EQ(m_driver->GetSyntheticCount(), 0); // a real answer, not a made-up one

    // The same status bit in the 26-byte form is flag A of valid data: the
    // answer is read to its end.
    ASSERT_EQ(m_driver->TransferBinary("RRB 2\r", answer, sizeof answer, 26), 0);
    EXPECT_EQ(std::string(answer, 26), Rrb26FlagA());

    ASSERT_EQ(m_driver->TransferBinary("RRB 3\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(std::string(answer, 28), Rrb28(0x00));
}

TEST_F(ComTransport, ASilentInstrumentGetsFiveMadeUpAnswersThenTimesOut)
{
    std::atomic<bool> speak{false};
    const StopsAtScopeEnd stop(m_responder);
    ASSERT_TRUE(Start([&](const std::string&) -> Pieces {
        if (speak)
            return {Rrb28(0x00)};
        return {};
    }));
    char answer[512];
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        std::memset(answer, '#', sizeof answer);
        ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
        EXPECT_EQ(std::string(answer, 4), Bytes({'*', 0x04, 0x00, '\r'}));
        EXPECT_EQ(m_driver->GetSyntheticCount(), i);
    }
    EXPECT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 9);
    EXPECT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 9);

    // An instrument that speaks again is heard again.
    speak = true;
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(std::string(answer, 28), Rrb28(0x00));
    EXPECT_EQ(m_driver->GetSyntheticCount(), 0);
}

TEST_F(ComTransport, MadeUpAnswersFitTheirFormAndOnlyDataReadsGetThem)
{
    ASSERT_TRUE(Start([](const std::string&) -> Pieces { return {}; }));
    char answer[512];
    // The 26-byte form marks "no data" with 0x40.
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 26), 0);
    EXPECT_EQ(std::string(answer, 4), Bytes({'*', 0x40, 0x00, '\r'}));
    // A file block must never be made up.
    std::memset(answer, '#', sizeof answer);
    EXPECT_EQ(m_driver->TransferBinary("RMF 0, LOG01, 3\r", answer, sizeof answer, 62), 9);
    EXPECT_EQ(answer[0], '#');
}

// A data answer comes as the instrument sent it, by its length: one that
// stops short is handed on short (never made up as "no data"), a scan
// flagged invalid is read whole though its status says no valid data, and
// bytes that follow a whole answer make it one of the other form.
template <typename Fixture>
void ExpectDataAnswersAsSent(Fixture& f)
{
    std::atomic<int> n{0};
    const StopsAtScopeEnd stop(f.m_responder);
    ASSERT_TRUE(f.Start([&](const std::string&) -> Pieces {
        switch (n++) {
        case 0: return {Rrb28(0x00).substr(0, 27)};
        case 1: return {Rrb28(0x04)};
        default: return {Rrb28(0x00)};
        }
    }));
    CDriverTW2200& d = *f.m_driver;
    TW2DRV_INF_UNIT_DATA u;
    EXPECT_EQ(d.ReadUnitData(1, u), CDriverTW2200::ANSWER_TOO_SHORT);
    EXPECT_FALSE(d.IsLastAnswerMadeUp());
    TW2DRV_INF_UNIT_DATA flagged;
    EXPECT_EQ(d.ReadUnitData(1, flagged), CDriverTW2200::ANSWER_INVALID);
    EXPECT_TRUE(flagged.flagged);
    TW2DRV_INF_UNIT_DATA whole;
    EXPECT_EQ(d.ReadUnitData(1, whole), CDriverTW2200::ANSWER_OK);
    // The 26-byte form asked for, 28 bytes answered.
    char answer[512];
    ASSERT_EQ(d.TransferBinary("RRB 1\r", answer, sizeof answer, 26), 0);
    EXPECT_TRUE(d.IsLastAnswerLonger());
}

TEST_F(ComTransport, DataAnswersComeAsSent)
{
    ExpectDataAnswersAsSent(*this);
}

TEST_F(ComTransport, SendOnlyWritesTheCommand)
{
    std::string seen;
    std::atomic<bool> got{false};
    const StopsAtScopeEnd stop(m_responder);
    ASSERT_TRUE(Start([&](const std::string& cmd) -> Pieces {
        seen = cmd;
        got = true;
        return {};
    }));
    EXPECT_EQ(m_driver->SendOnly("ELO\r"), 0);
    for (int i = 0; i < 500 && !got; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(got);
    EXPECT_EQ(seen, "ELO\r");
    EXPECT_TRUE(m_driver->Close());
    EXPECT_FALSE(m_driver->Close());
    EXPECT_EQ(m_driver->SendOnly("ELO\r"), 12);
    char answer[16];
    EXPECT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 12);
}

TEST_F(ComTransport, TwoThreadsNeverGetEachOthersAnswers)
{
    // The worker and the user-interface thread share the driver: each
    // exchange holds it from command to answer.
    ASSERT_TRUE(Start([](const std::string& cmd) -> Pieces {
        return {"*" + cmd.substr(0, cmd.size() - 1), "\r"};
    }));
    std::atomic<int> wrong{0};
    auto run = [&](const std::string& name) {
        char answer[64];
        for (int i = 0; i < 10; ++i) {
            const std::string cmd = name + std::to_string(i) + "\r";
            if (m_driver->TransferText(cmd.c_str(), answer, sizeof answer) != 0
                || std::string(answer) != "*" + cmd)
                ++wrong;
        }
    };
    std::thread worker(run, "IWA");
    std::thread ui(run, "IUB");
    worker.join();
    ui.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A reception's data read owns the line from the moment it is put: a
// setting sent from the window meanwhile is refused, not answered with the
// data answer, and the reception reads its answer whole; once the line is
// given back the setting goes through.
TEST_F(ComTransport, ADataReadOwnsTheLineFromItsPut)
{
    std::mutex seenLock;
    std::vector<std::string> seen;
    const StopsAtScopeEnd stop(m_responder);
    ASSERT_TRUE(Start([&](const std::string& cmd) -> Pieces {
        {
            std::lock_guard lock(seenLock);
            seen.push_back(cmd);
        }
        if (cmd.rfind("RRB", 0) == 0)
            return {Rrb28(0x00)};
        return {"*00\r"};
    }));
    ASSERT_EQ(m_driver->PutDataRead(1), CDriverTW2200::TRANSPORT_OK);
    EXPECT_NE(m_driver->SetBurnOut(1), 1) << "a setting went out while the data read's answer was awaited";
    std::string got;
    char buffer[64];
    for (int i = 0; i < 100 && got.size() < 28; ++i) {
        const int n = m_driver->ReadLine(buffer, sizeof buffer, 100);
        ASSERT_GE(n, 0);
        got.append(buffer, size_t(n));
    }
    EXPECT_EQ(got, Rrb28(0x00));
    {
        std::lock_guard lock(seenLock);
        EXPECT_EQ(seen.size(), 1u);
    }
    m_driver->SetLineOwned(false);
    EXPECT_EQ(m_driver->SetBurnOut(1), 1);
}

// An exchange of several commands from a window (a balance and its result)
// waits for the reception's data read to be answered and then has the line
// whole; it is refused only when the line stays owned past its wait.
TEST_F(ComTransport, AnExchangeOfSeveralCommandsWaitsForTheDataReadsAnswer)
{
    const StopsAtScopeEnd stop(m_responder);
    ASSERT_TRUE(Start([&](const std::string& cmd) -> Pieces {
        if (cmd.rfind("RRB", 0) == 0)
            return {Rrb28(0x00)};
        return {"*00\r"};
    }));
    ASSERT_EQ(m_driver->PutDataRead(1), CDriverTW2200::TRANSPORT_OK);
    {
        std::unique_lock exchange(m_driver->ExchangeLock(), std::defer_lock);
        EXPECT_FALSE(m_driver->TakeLineWhenFree(exchange, 50)) << "the line was taken while the answer was awaited";
        EXPECT_FALSE(exchange.owns_lock());
    }
    std::atomic<bool> read{false};
    std::thread reception([&] {
        std::string got;
        char buffer[64];
        for (int i = 0; i < 100 && got.size() < 28; ++i) {
            const int n = m_driver->ReadLine(buffer, sizeof buffer, 100);
            if (n < 0)
                break;
            got.append(buffer, size_t(n));
        }
        read = got == Rrb28(0x00);
        m_driver->SetLineOwned(false);
    });
    std::unique_lock exchange(m_driver->ExchangeLock(), std::defer_lock);
    const bool taken = m_driver->TakeLineWhenFree(exchange, 10000);
    const bool answeredFirst = read.load();
    if (taken)
        EXPECT_EQ(m_driver->SetBurnOut(1), 1);
    if (exchange.owns_lock())
        exchange.unlock();
    reception.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(answeredFirst) << "the exchange went before the reception read its answer";
}

TEST(ComTransportOpen, AnUnknownPortFailsWithItsName)
{
    TempFolder folder;
    folder.Write("SERIAL_PORTS", "COM9", "/nonexistent/tty-kx");
    CDriverTW2200COM driver(kSeries, 9, 19200);
    EXPECT_FALSE(driver.Open());
    EXPECT_NE(driver.GetTransportError().find("COM9"), std::string::npos) << driver.GetTransportError();
    EXPECT_FALSE(driver.Close());
}

// ------------------------------------------------------------------ TCP

class LanTransport : public ::testing::Test {
public:
    bool Start(Handler handler)
    {
        if (!m_responder.Start(std::move(handler)))
            return false;
        m_driver = std::make_unique<CDriverTW2200LAN>(kSeries, "127.0.0.1", m_responder.Port());
        return m_driver->Open();
    }
    TcpResponder m_responder;
    std::unique_ptr<CDriverTW2200LAN> m_driver;
};

TEST_F(LanTransport, TextAndBinaryAnswers)
{
    std::atomic<int> n{0};
    const StopsAtScopeEnd stop(m_responder);
    ASSERT_TRUE(Start([&](const std::string&) -> Pieces {
        switch (n++) {
        case 0: return {"*00,", "1,2\r"};
        case 1: return {"e03\r"};
        case 2: return {Bytes({'*', 0x04}), Bytes({0x00, '\r'})};
        case 3: return {Rrb26FlagA().substr(0, 2), Rrb26FlagA().substr(2)};
        default: return {Rrb28(0x00).substr(0, 10), Rrb28(0x00).substr(10)};
        }
    }));
    char answer[512];
    ASSERT_EQ(m_driver->TransferText("ISI\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*00,1,2\r");
    // An error answer ends after its first piece.
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(answer[0], 'e');
    // 28-byte form, no data: ends early.
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(answer[0], '*');
    EXPECT_EQ(answer[1], 0x04);
    // Let the rest of that answer arrive before the next exchange begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // 26-byte form with flag A: read whole.
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 26), 0);
    EXPECT_EQ(std::string(answer, 26), Rrb26FlagA());
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(std::string(answer, 28), Rrb28(0x00));
    EXPECT_EQ(m_driver->SendOnly("ELO\r"), 0);
}

TEST_F(LanTransport, DataAnswersComeAsSent)
{
    ExpectDataAnswersAsSent(*this);
}

TEST_F(LanTransport, APeerThatClosesIsASocketError)
{
    ASSERT_TRUE(Start([](const std::string&) -> Pieces { return {"<close>"}; }));
    char answer[32];
    std::memset(answer, '#', sizeof answer);
    EXPECT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 10);
    EXPECT_EQ(answer[0], '#');
}

TEST(LanTransportTimeout, NoAnswerGivesNineAndALogLine)
{
    TempFolder folder(true);
    folder.Write("DEBUG", "COMMUNICATION_LOG", "1");
    TcpResponder responder;
    ASSERT_TRUE(responder.Start([](const std::string&) -> Pieces { return {}; }));
    CDriverTW2200LAN driver(kSeries, "127.0.0.1", responder.Port());
    ASSERT_TRUE(driver.Open());
    ASSERT_FALSE(driver.GetCommLogFileName().empty());
    char answer[32];
    EXPECT_EQ(driver.TransferText("IDN\r", answer, sizeof answer), 9);
    std::string log;
    ASSERT_TRUE(platform::ReadWholeFile((folder.Dir() / driver.GetCommLogFileName()).string(), log));
    EXPECT_NE(log.find("*** Create Log File ***\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": *** CDriverTW2200LAN.Send:TimeOut\n"), std::string::npos) << log;
}

TEST(LanTransportOpen, FailuresAreReported)
{
    platform::TcpSocket probe;
    ASSERT_TRUE(probe.Listen(0, 1, true));
    const uint16_t port = probe.LocalPort();
    probe.Close();
    CDriverTW2200LAN nobody(kSeries, "127.0.0.1", port);
    EXPECT_FALSE(nobody.Open());
    EXPECT_FALSE(nobody.GetTransportError().empty());
    EXPECT_FALSE(nobody.Close());

    CDriverTW2200LAN tooLong(kSeries, "a-host-name-that-is-far-too-long.example", port);
    EXPECT_FALSE(tooLong.Open());
    EXPECT_NE(tooLong.GetTransportError().find("31"), std::string::npos);
}

// ------------------------------------------------------------------ USB

// The stand-in library, loaded a second time by the same path: the same
// instance as the transport's, reached through its control calls.
class UsbTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_control.Load(KX_KV52_STANDIN));
        m_ctl = reinterpret_cast<KV52ControlFunc>(m_control.Symbol("KV52Control"));
        m_setHandler = reinterpret_cast<KV52SetHandlerFunc>(m_control.Symbol("KV52SetHandler"));
        ASSERT_TRUE(m_ctl && m_setHandler);
        m_ctl(KV52_RESET, 0);
        m_setHandler(&UsbTransport::Answer, this);
        m_semName = "kx-usb-test-" + std::to_string(std::random_device{}());
        CDriverTW2200USB::SetSemaphoreNameOverride(m_semName);
    }
    void TearDown() override
    {
        m_driver.reset();
        if (m_setHandler)
            m_setHandler(nullptr, nullptr);
        CDriverTW2200USB::SetSemaphoreNameOverride("");
        platform::NamedSemaphore sem;
        if (sem.Open(m_semName))
            std::filesystem::remove(sem.LockPath());
    }
    bool OpenDriver(int device = 2)
    {
        m_driver = std::make_unique<CDriverTW2200USB>(kSeries, device, KX_KV52_STANDIN);
        return m_driver->Open();
    }
    static int Answer(void* ctx, int, const char* cmd, int length, char* answer, int capacity)
    {
        auto* self = static_cast<UsbTransport*>(ctx);
        const std::string reply = self->m_reply(std::string(cmd, size_t(length)));
        if (int(reply.size()) > capacity)
            return -1;
        std::memcpy(answer, reply.data(), reply.size());
        return int(reply.size());
    }

    platform::Library m_control;
    KV52ControlFunc m_ctl = nullptr;
    KV52SetHandlerFunc m_setHandler = nullptr;
    std::function<std::string(const std::string&)> m_reply = [](const std::string&) { return std::string("*00\r\n"); };
    std::string m_semName;
    std::unique_ptr<CDriverTW2200USB> m_driver;
};

TEST_F(UsbTransport, OpensTheDeviceCountingFromZero)
{
    ASSERT_TRUE(OpenDriver(3));
    EXPECT_TRUE(m_driver->IsLibraryBound());
    EXPECT_EQ(m_ctl(KV52_GET_OPEN_CALLS, 0), 1);
    EXPECT_EQ(m_ctl(KV52_GET_LAST_INDEX, 0), 2);
    EXPECT_TRUE(m_driver->Close());
    EXPECT_EQ(m_ctl(KV52_GET_CLOSE_CALLS, 0), 1);
    EXPECT_FALSE(m_driver->Close());

    // A driver destroyed while open closes the device's pipes itself.
    ASSERT_TRUE(OpenDriver(1));
    m_driver.reset();
    EXPECT_EQ(m_ctl(KV52_GET_CLOSE_CALLS, 0), 2);
    EXPECT_EQ(m_ctl(KV52_GET_LAST_INDEX, 0), 0);

    m_ctl(KV52_FAIL_ENUM, 1);
    EXPECT_FALSE(OpenDriver());
    EXPECT_FALSE(m_driver->GetTransportError().empty());
    m_ctl(KV52_FAIL_ENUM, 0);
    m_ctl(KV52_FAIL_OPEN, 1);
    EXPECT_FALSE(OpenDriver());
    char answer[16];
    EXPECT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 12); // never opened
}

TEST_F(UsbTransport, AnswersComeWholeAndInSixtyFourBytePieces)
{
    ASSERT_TRUE(OpenDriver());
    char answer[512];
    ASSERT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*00\r\n");

    const std::string longAnswer = "*00," + std::string(140, 'v') + "\r\n";
    m_reply = [&](const std::string&) { return longAnswer; };
    m_ctl(KV52_PIECE_SIZE, 64);
    const int before = m_ctl(KV52_GET_RECEIVE_CALLS, 0);
    ASSERT_EQ(m_driver->TransferText("IIS\r", answer, sizeof answer), 0);
    EXPECT_EQ(std::string(answer), longAnswer);
    EXPECT_EQ(m_ctl(KV52_GET_RECEIVE_CALLS, 0) - before, 3); // 64 + 64 + 18

    // A full piece holding the line feed ends the answer.
    const std::string exact = std::string(62, 'w') + "\r\n";
    m_reply = [&](const std::string&) { return exact; };
    const int before2 = m_ctl(KV52_GET_RECEIVE_CALLS, 0);
    ASSERT_EQ(m_driver->TransferText("IFL 0, 1\r", answer, sizeof answer), 0);
    EXPECT_EQ(std::string(answer), exact);
    EXPECT_EQ(m_ctl(KV52_GET_RECEIVE_CALLS, 0) - before2, 1);

    // Longer than the caller's buffer: an error, not a cut answer.
    m_reply = [&](const std::string&) { return longAnswer; };
    char small[100];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(m_driver->TransferText("IIS\r", small, sizeof small), 12);
    EXPECT_EQ(small[0], '#');
}

TEST_F(UsbTransport, RefusedSendsAndPollCounts)
{
    ASSERT_TRUE(OpenDriver());
    char answer[64];
    std::memset(answer, '#', sizeof answer);
    m_ctl(KV52_REFUSE_SENDS, 100);
    EXPECT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 9);
    EXPECT_EQ(m_ctl(KV52_GET_SEND_CALLS, 0), 100);
    EXPECT_EQ(m_ctl(KV52_GET_RECEIVE_CALLS, 0), 0); // no wait for an answer
    EXPECT_EQ(answer[0], '#');

    m_ctl(KV52_RESET, 0);
    m_ctl(KV52_REFUSE_SENDS, 99); // the hundredth try goes through
    ASSERT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 0);
    EXPECT_EQ(m_ctl(KV52_GET_SEND_CALLS, 0), 100);

    m_ctl(KV52_RESET, 0);
    m_ctl(KV52_DELAY_POLLS, 5);
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(m_ctl(KV52_GET_RECEIVE_CALLS, 0), 6);

    // "1" with nothing written is the library's failure: polled again.
    m_ctl(KV52_RESET, 0);
    m_ctl(KV52_EMPTY_ONES, 3);
    ASSERT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*00\r\n");
    EXPECT_EQ(m_ctl(KV52_GET_RECEIVE_CALLS, 0), 4);

    // A one-byte answer is complete.
    m_ctl(KV52_RESET, 0);
    m_reply = [](const std::string&) { return std::string("*"); };
    ASSERT_EQ(m_driver->TransferText("ELR\r", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "*");
}

TEST_F(UsbTransport, ASilentDeviceGivesTwelveAfterAllPolls)
{
    ASSERT_TRUE(OpenDriver());
    m_ctl(KV52_SILENT, 1);
    char answer[64];
    std::memset(answer, '#', sizeof answer);
    EXPECT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 12);
    EXPECT_EQ(m_ctl(KV52_GET_RECEIVE_CALLS, 0), 1500);
    EXPECT_EQ(answer[0], '#');
}

TEST_F(UsbTransport, TheSemaphoreIsGivenBackOnlyWhenItWasTaken)
{
    ASSERT_TRUE(OpenDriver());
    char answer[64];
    // Free semaphore: the exchange takes it and gives it back.
    ASSERT_EQ(m_driver->TransferText("IDN\r", answer, sizeof answer), 0);
    platform::NamedSemaphore other, third;
    ASSERT_TRUE(other.Open(m_semName));
    ASSERT_TRUE(third.Open(m_semName));
    ASSERT_TRUE(other.Wait(1000));

    // Held by another program: the data read waits its 500 ms, goes on, and
    // must not release what it never took.
    const auto t0 = Clock::now();
    ASSERT_EQ(m_driver->TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_GE(MsSince(t0), 450);
    EXPECT_FALSE(third.Wait(50));
    EXPECT_TRUE(other.Release());
    EXPECT_TRUE(third.Wait(1000));
    third.Release();

    EXPECT_EQ(m_driver->SendOnly("ELO\r"), 0);
    m_ctl(KV52_REFUSE_SENDS, 1);
    EXPECT_EQ(m_driver->SendOnly("ELO\r"), 12);
}

TEST(UsbTransportLibrary, AbsentOrIncompleteLibraryFailsOpenClearly)
{
    CDriverTW2200USB absent(kSeries, 1, "/nonexistent/KV52-318.so");
    EXPECT_FALSE(absent.IsLibraryBound());
    EXPECT_FALSE(absent.Open());
    EXPECT_NE(absent.GetTransportError().find("KV52-318.so"), std::string::npos) << absent.GetTransportError();
    char answer[16];
    EXPECT_EQ(absent.TransferText("IDN\r", answer, sizeof answer), 12);
    EXPECT_EQ(absent.SendOnly("ELO\r"), 12);
    EXPECT_FALSE(absent.Close());

    CDriverTW2200USB incomplete(kSeries, 1, KX_NOT_A_USB_LIBRARY);
    EXPECT_FALSE(incomplete.IsLibraryBound());
    EXPECT_FALSE(incomplete.Open());
    EXPECT_NE(incomplete.GetTransportError().find("\"OpenUSB\""), std::string::npos)
        << incomplete.GetTransportError();
}

// ------------------------------------------------------------------ virtual and shared

TEST(VirtualTransport, AnswersWithoutAnInstrument)
{
    CDriverTW2200Virtual driver(kSeries);
    EXPECT_EQ(driver.GetNoHardware(), 0);
    driver.SetNoHardware(1);
    EXPECT_TRUE(driver.Open());
    EXPECT_TRUE(driver.IsAvailable());
    char answer[8];
    std::memset(answer, '#', sizeof answer);
    EXPECT_EQ(driver.TransferText("IDN\r", answer, sizeof answer), 0);
    EXPECT_EQ(driver.TransferBinary("RRB 1\r", answer, sizeof answer, 28), 0);
    EXPECT_EQ(answer[0], '#');
    EXPECT_EQ(driver.SendOnly("ELO\r"), 12);
    EXPECT_TRUE(driver.Close());
    EXPECT_EQ(driver.GetChannelsPerUnit(), 10);
}

TEST(CommunicationLog, LevelOneWritesAFileOtherLevelsOnlySetTheFlag)
{
    {
        TempFolder folder(true);
        folder.Write("DEBUG", "COMMUNICATION_LOG", "2");
        CDriverTW2200Virtual driver(kSeries);
        EXPECT_EQ(driver.IsCommLogOn(), 1);
        EXPECT_TRUE(driver.GetCommLogFileName().empty());
        driver.WriteCommLog("RRB NG1<<<%d\n", 9);
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder.Dir()))
            files += e.path().extension() == ".log";
        EXPECT_EQ(files, 0);
    }
    {
        TempFolder folder(true);
        folder.Write("DEBUG", "COMMUNICATION_LOG", "1");
        CDriverTW2200Virtual driver(kSeries);
        const std::string name = driver.GetCommLogFileName();
        ASSERT_EQ(name.size(), std::strlen("DevDriverTW8400-hhmmss-mmm.log"));
        EXPECT_EQ(name.rfind("DevDriverTW8400-", 0), 0u);
        driver.WriteCommLog("RRB NG1<<<%d\n", 9);
        std::string log;
        ASSERT_TRUE(platform::ReadWholeFile((folder.Dir() / name).string(), log));
        // "yyyy/mm/dd hh:mm:ss.mmm: " before each message.
        const size_t second = log.find('\n') + 1;
        ASSERT_GT(second, 0u);
        EXPECT_EQ(log.substr(second + 25), "RRB NG1<<<9\n");
        EXPECT_EQ(log[second + 4], '/');
        EXPECT_EQ(log.substr(second + 23, 2), ": ");
    }
    {
        TempFolder folder(true);
        CDriverTW2200Virtual driver(kSeries);
        EXPECT_EQ(driver.IsCommLogOn(), 0);
    }
}

} // namespace
