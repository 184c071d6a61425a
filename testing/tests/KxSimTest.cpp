// kx-sim, the simulated instrument as a program: where it serves, what it
// writes into the program's INI, that it answers, and how it ends.

#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/core/Socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>

namespace {

// The random number in the name keeps runs on the same machine out of each other's INI files. The
// caller removes the directory.
std::string ScratchDir()
{
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("kx-sim-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Follows one run from start to end: the announced lines, the INI, two inquiries over TCP and the
// stop on SIGTERM.
TEST(KxSim, ServesTcpAndAPseudoTerminalAndPointsTheProgramAtIt)
{
    const std::string dir = ScratchDir();
    const std::string ini = dir + "/korundex.ini";
    platform::ChildProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM, {"--units", "3", "--scan-ms", "20", "--pty", "--ini", ini}, {}, &error))
        << error;
    std::string tcp, pty, ready;
    // The lines are expected in this order, with the ready line last. Waiting for it before
    // looking at the INI or connecting keeps the checks from racing the program's start.
    ASSERT_TRUE(sim.ReadLine(tcp, 20000));
    ASSERT_TRUE(sim.ReadLine(pty, 20000));
    ASSERT_TRUE(sim.ReadLine(ready, 20000));
    // rfind with position 0 can match only at the start, so this is a prefix test; the port after
    // the colon differs from run to run.
    ASSERT_EQ(tcp.rfind("kx-sim TW8400 tcp 127.0.0.1:", 0), 0u) << tcp;
    ASSERT_EQ(pty.rfind("kx-sim TW8400 pty /dev/", 0), 0u) << pty;
    EXPECT_EQ(ready, "kx-sim ready: 3 units, scans every 20 ms, sine signals");
    EXPECT_TRUE(platform::FileExists(pty.substr(pty.find("/dev/"))));

    int port = 0;
    const std::string portText = tcp.substr(tcp.rfind(':') + 1);
    std::from_chars(portText.data(), portText.data() + portText.size(), port);
    EXPECT_EQ(platform::ProfileGetInt("TW8400", "TCP_PORT", 0, ini), port);
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "PLUG_ID", 0, ini), 64);
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "DEV_CODE", 0, ini), 401);
    EXPECT_EQ(platform::ProfileGetString("DEV_CONNECT_INFO", "TCP_SZ_ADDR", "", ini), "127.0.0.1");

    // It answers as the instrument does: the scan interval it was given.
    platform::TcpSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", uint16_t(port), 5000, &error)) << error;
    const std::string inquiry = "ISI\r";
    ASSERT_EQ(socket.SendAll(inquiry.data(), inquiry.size()), int64_t(inquiry.size()));
    std::string answer;
    char c = 0;
    // Reads byte by byte up to the CR, which is left out of the answer. A timeout or a closed
    // connection also ends the loop, and the comparison after it then shows what had arrived.
    while (socket.Recv(&c, 1, 5000) == 1 && c != '\r')
        answer += c;
    // The 20 ms from the command line come back in seconds, as 0.02. Only the start is compared,
    // so further digits may follow.
    EXPECT_EQ(answer.rfind("*00 0,0.02", 0), 0u) << answer;
    // Its main unit holds recordings for the program's file list.
    const std::string files = "IFC 1\r";
    ASSERT_EQ(socket.SendAll(files.data(), files.size()), int64_t(files.size()));
    answer.clear();
    while (socket.Recv(&c, 1, 5000) == 1 && c != '\r')
        answer += c;
    // Two files and a reported size of 31457280 bytes, which is 30 x 1048576. The exact comparison
    // also shows that the previous answer left no byte behind after its CR.
    EXPECT_EQ(answer, "*00 2,31457280");
    socket.Close();

    // The signal has to bring an orderly end: a last line on the output and exit code 0, not a
    // process killed by the signal.
    ASSERT_TRUE(sim.Signal(SIGTERM));
    std::string last;
    EXPECT_TRUE(sim.ReadLine(last, 20000));
    EXPECT_EQ(last, "kx-sim stopped");
    EXPECT_EQ(sim.Wait(20000), 0);
    std::filesystem::remove_all(dir);
}

// The TW2200 family: the program finds it (its plug-in, device code and
// the TCP port where both libraries read it), and what it was sent is
// written out as it stops.
TEST(KxSim, PointsTheProgramAtTheTW2200FamilyAndKeepsATranscript)
{
    const std::string dir = ScratchDir();
    const std::string ini = dir + "/korundex.ini";
    const std::string transcript = dir + "/sent.txt";
    platform::ChildProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM, {"--family", "TW2200", "--ini", ini, "--transcript", transcript}, {}, &error))
        << error;
    std::string tcp, ready;
    ASSERT_TRUE(sim.ReadLine(tcp, 20000));
    // Without --pty there is no terminal line, so the ready line comes second.
    ASSERT_TRUE(sim.ReadLine(ready, 20000));
    int port = 0;
    const std::string portText = tcp.substr(tcp.rfind(':') + 1);
    std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The port is kept in the TW8400 section for this family too; the plug-in and device code
    // checked next are what tell the families apart.
    EXPECT_EQ(platform::ProfileGetInt("TW8400", "TCP_PORT", 0, ini), port);
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "PLUG_ID", 0, ini), 0x400);
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "DEV_CODE", 0, ini), 400);

    EXPECT_EQ(ready, "kx-sim ready: 1 units, scans every 500 ms, sine signals") << "the family has one unit";

    platform::TcpSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", uint16_t(port), 5000, &error)) << error;
    // Its channels, in the main body, measure voltage on the 2 V range.
    const std::string inputs = "ICA 0\r";
    ASSERT_EQ(socket.SendAll(inputs.data(), inputs.size()), int64_t(inputs.size()));
    std::string answer;
    char c = 0;
    while (socket.Recv(&c, 1, 5000) == 1 && c != '\r')
        answer += c;
    EXPECT_EQ(answer.rfind("*00 1,2,1,2,1,2,1,2,1,2,1,2,1,2,1,2,1,2,1,2", 0), 0u) << answer;
    // This family ends its answers with CR LF and the loop above stopped at the CR. The LF must be
    // taken here, or it would be the first byte read for the next command.
    while (c != '\n' && socket.Recv(&c, 1, 5000) == 1) {
    }
    const std::string clock = "SDT 26, 7, 4, 12, 34, 56\r";
    ASSERT_EQ(socket.SendAll(clock.data(), clock.size()), int64_t(clock.size()));
    // Waiting for the reply shows that the command was handled before the signal is sent;
    // otherwise the transcript could end without it.
    while (socket.Recv(&c, 1, 5000) == 1 && c != '\r') {
    }
    socket.Close();
    ASSERT_TRUE(sim.Signal(SIGTERM));
    // The transcript is written as the program stops, so it can be read only after the process has
    // ended.
    EXPECT_EQ(sim.Wait(20000), 0);
    std::string sent;
    ASSERT_TRUE(platform::ReadWholeFile(transcript, sent));
    // Commands stand in the order sent, one a line, with their inner spaces kept and the CR
    // replaced by a line feed.
    EXPECT_EQ(sent, "ICA 0\nSDT 26, 7, 4, 12, 34, 56\n");
    std::filesystem::remove_all(dir);
}

// Several instruments at once, as on a LAN: one of each family, the second
// at the next loopback address on the same port, each answering as its own.
TEST(KxSim, ServesSeveralInstrumentsOfBothFamiliesOnOnePort)
{
    const std::string dir = ScratchDir();
    const std::string ini = dir + "/korundex.ini";
    platform::ChildProcess sim;
    std::string error;
    // One list entry makes one instrument, in the order given.
    ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM, {"--family", "TW8400,TW2200", "--units", "2", "--ini", ini}, {}, &error))
        << error;
    std::string first, second, ready;
    ASSERT_TRUE(sim.ReadLine(first, 20000));
    ASSERT_TRUE(sim.ReadLine(second, 20000));
    ASSERT_TRUE(sim.ReadLine(ready, 20000));
    ASSERT_EQ(first.rfind("kx-sim TW8400 tcp 127.0.0.1:", 0), 0u) << first;
    ASSERT_EQ(second.rfind("kx-sim TW2200 tcp 127.0.0.2:", 0), 0u) << second;
    const std::string portText = first.substr(first.rfind(':') + 1);
    // The same port can be used twice because the two listeners are bound to different loopback
    // addresses.
    EXPECT_EQ(second.substr(second.rfind(':') + 1), portText) << "one port for both";
    // The total is 2 + 1: --units 2 applies to the TW8400, while the TW2200 has its single unit
    // regardless.
    EXPECT_EQ(ready, "kx-sim ready: 3 units, scans every 500 ms, sine signals");
    int port = 0;
    std::from_chars(portText.data(), portText.data() + portText.size(), port);
    EXPECT_EQ(platform::ProfileGetInt("TW8400", "TCP_PORT", 0, ini), port);
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "PLUG_ID", 0, ini), 64) << "the first instrument's";

    const struct {
        const char* address;
        bool tw2200;
    } instruments[] = {{"127.0.0.1", false}, {"127.0.0.2", true}};
    // Both get the same inquiry, so a difference in the answers can come only from the instrument
    // behind the address.
    for (const auto& in : instruments) {
        platform::TcpSocket socket;
        ASSERT_TRUE(socket.Connect(in.address, uint16_t(port), 5000, &error)) << in.address << ": " << error;
        const std::string inquiry = "ITY 0\r";
        ASSERT_EQ(socket.SendAll(inquiry.data(), inquiry.size()), int64_t(inquiry.size()));
        std::string answer;
        char c = 0;
        while (socket.Recv(&c, 1, 5000) == 1 && c != '\r')
            answer += c;
        // Comparing the two truth values checks both directions: the TW2200 must name its default
        // model, and the TW8400 must not.
        EXPECT_EQ(answer.find("KV52-121") != std::string::npos, in.tw2200) << in.address << ": " << answer;
        socket.Close();
    }
    ASSERT_TRUE(sim.Signal(SIGTERM));
    EXPECT_EQ(sim.Wait(20000), 0);
    std::filesystem::remove_all(dir);
}

// Faults of the data read asked for on the command line: here one unit's
// "no data" sent in the full form from then on, and one answer of another
// unit held.
TEST(KxSim, SpoilsTheDataReadsItIsToldTo)
{
    platform::ChildProcess sim;
    std::string error;
    // One scan a minute means that no second scan falls due while the test runs. After scan 0 has
    // been read, each further read of that unit finds nothing new, which is the case the first
    // fault changes.
    ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM,
                          {"--units", "2", "--scan-ms", "60000", "--fault", "full-no-data:1:0", "--fault", "held:2:1:400"},
                          {}, &error))
        << error;
    std::string tcp, ready;
    ASSERT_TRUE(sim.ReadLine(tcp, 20000));
    ASSERT_TRUE(sim.ReadLine(ready, 20000));
    int port = 0;
    const std::string portText = tcp.substr(tcp.rfind(':') + 1);
    std::from_chars(portText.data(), portText.data() + portText.size(), port);
    platform::TcpSocket socket;
    ASSERT_TRUE(socket.Connect("127.0.0.1", uint16_t(port), 5000, &error)) << error;
    // These answers are binary and may hold a CR as data, so they are read by length and not up to
    // a terminator. Asking for no more than the missing bytes leaves the next answer untouched; a
    // timeout or hang-up returns a shorter string, which the size check below catches.
    auto ask = [&](const std::string& command, size_t bytes) {
        EXPECT_EQ(socket.SendAll(command.data(), command.size()), int64_t(command.size()));
        std::string answer;
        char buffer[64];
        while (answer.size() < bytes) {
            const int64_t n = socket.Recv(buffer, std::min(sizeof buffer, bytes - answer.size()), 5000);
            if (n <= 0)
                break;
            answer.append(buffer, size_t(n));
        }
        return answer;
    };
    EXPECT_EQ(ask("RRB 1\r", 28)[1], 0) << "scan 0";
    // Several reads in a row show that the fault stays on and does not spoil just one answer.
    for (int i = 0; i < 3; ++i) {
        const std::string none = ask("RRB 1\r", 28);
        ASSERT_EQ(none.size(), 28u);
        EXPECT_EQ(none[1], 0x04) << "nothing new, in the full form";
    }
    // Taken before the command is sent, so the measured time covers the whole hold of 400 ms given
    // in "held:2:1:400". Only a lower bound is checked, since a busy machine can lengthen the wait
    // but not shorten it.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("RRB 2\r", 28)[1], 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(400)) << "held";
    socket.Close();
    ASSERT_TRUE(sim.Signal(SIGTERM));
    EXPECT_EQ(sim.Wait(20000), 0);
}

TEST(KxSim, WrongArgumentsAreRefusedWithTheUsage)
{
    // Each entry is wrong in one way: 31 as a number of units and as a fault's unit, an unknown
    // family, an empty family after the comma, an option without its value, an unknown option or
    // fault, a field that is no number, and one field too many.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--units", "31"}, {"--family", "XX"}, {"--family", "TW8400,"}, {"--scan-ms"}, {"--bogus"},
             {"--fault", "bogus"}, {"--fault", "held:31"}, {"--fault", "cut:1:x"}, {"--fault", "cut:1:1:1:1"}}) {
        platform::ChildProcess sim;
        ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM, args));
        std::string line;
        // The refusal must not look like an announcement to a program reading this output, so no
        // line may appear there. Exit code 2 tells it from an orderly end, which gives 0.
        EXPECT_FALSE(sim.ReadLine(line, 20000)) << "nothing on its output";
        EXPECT_EQ(sim.Wait(20000), 2) << args[0];
    }
}

// --help answers with the usage and a line for every option, and ends at
// once: nothing served, no INI written.
TEST(KxSim, HelpSaysWhatEachOptionDoes)
{
    for (const char* asked : {"--help", "-h"}) {
        platform::ChildProcess sim;
        // The help option comes after a valid one, so it has to win over settings already read.
        ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM, {"--units", "1", asked}));
        std::string out, line;
        // Collects everything until the output closes, which happens only if the program ends
        // without being told to.
        while (sim.ReadLine(line, 20000))
            out += line + "\n";
        EXPECT_EQ(sim.Wait(20000), 0) << asked;
        EXPECT_EQ(out.rfind("usage: kx-sim ", 0), 0u) << out;
        EXPECT_EQ(out.find("kx-sim ready:"), std::string::npos) << "nothing served";
        // The two leading spaces look for the option at the start of its own entry, so a mention
        // in the usage line alone is less likely to pass.
        for (const char* option : {"--family F", "--units N", "--scan-ms MS", "--signal sine|ramp", "--port P",
                                   "--pty", "--ini PATH", "--program-ini", "--quiet-input", "--transcript PATH",
                                   "--drop-scans-on-connect", "-h, --help"})
            EXPECT_NE(out.find(std::string("  ") + option), std::string::npos) << option << " in\n" << out;
    }
}

// --program-ini writes where the program reads: the INI that $KORUNDEX_INI
// names when it is set.
TEST(KxSim, ProgramIniFollowsTheFileTheRunIsGiven)
{
    const std::string dir = ScratchDir();
    // The test does not create the "own" directory, so the values can be found there only if the
    // program makes it.
    const std::string ini = dir + "/own/korundex.ini";
    platform::ChildProcess sim;
    std::string error;
    // The variable is handed to the child alone; the INI path does not appear among its arguments.
    ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM, {"--program-ini"}, {{"KORUNDEX_INI", ini}}, &error)) << error;
    std::string tcp, ready;
    ASSERT_TRUE(sim.ReadLine(tcp, 20000));
    ASSERT_TRUE(sim.ReadLine(ready, 20000));
    int port = 0;
    const std::string portText = tcp.substr(tcp.rfind(':') + 1);
    std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // A missing key reads as the default 0, so a port that failed to parse would match it below if
    // this check were not made.
    EXPECT_GT(port, 0);
    EXPECT_EQ(platform::ProfileGetInt("TW8400", "TCP_PORT", 0, ini), port);
    EXPECT_EQ(platform::ProfileGetString("DEV_CONNECT_INFO", "TCP_SZ_ADDR", "", ini), "127.0.0.1");
    ASSERT_TRUE(sim.Signal(SIGTERM));
    EXPECT_EQ(sim.Wait(20000), 0);
    std::filesystem::remove_all(dir);
}

TEST(KxSim, EndsWhenItsInputCloses)
{
    platform::ChildProcess sim;
    ASSERT_TRUE(sim.Start(KX_SIM_PROGRAM, {"--units", "1"}));
    std::string line;
    // Skips the announcements before the ready line. The loop also ends when the output closes or
    // a read times out, hence the assertion after it.
    while (sim.ReadLine(line, 20000) && line.rfind("kx-sim ready", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("kx-sim ready", 0), 0u);
    sim.CloseInput(); // as when the program that started it goes
    // No signal is sent here, so the closed input is what must bring about the end, with the same
    // exit code 0 as a stop on SIGTERM.
    EXPECT_EQ(sim.Wait(20000), 0);
}

} // namespace
