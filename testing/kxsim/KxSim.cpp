// kx-sim: the simulated instrument as a program of its own, so that the
// program (or a person trying it) can record without an instrument. It
// serves one family on TCP at 127.0.0.1 (an ephemeral port unless one is
// asked for) and, when asked, on a pseudo-terminal; it prints where, then
// serves until it is told to stop (SIGINT or SIGTERM) or its input closes.
//
//   kx-sim [--family TW8400|TW2200[,TW8400|TW2200...]] [--units N] [--scan-ms MS]
//          [--signal sine|ramp] [--port P] [--pty] [--ini PATH | --program-ini]
//          [--quiet-input] [--transcript PATH] [--drop-scans-on-connect] [--help]
//          [--fault KIND[:UNIT[:COUNT[:VALUE]]]]...
//
// Several families (a comma-separated list) are several instruments at once,
// as on a LAN: the first at 127.0.0.1, the next at 127.0.0.2 and so on, all
// on one port (both device libraries take the port from one INI key), each
// with --units units (a TW2200 has one).
// --ini writes the program's connection settings into that INI file: the
// TCP port (both device libraries read it from section TW8400), the first
// family's plug-in and device codes and a LAN connection to 127.0.0.1;
// --program-ini into the INI the program beside kx-sim uses ($KORUNDEX_INI
// when set). --help prints what each option does.
// --quiet-input: do not stop when the input closes (when started in the
// background). --transcript: the command lines the first instrument
// received, one a line, written to PATH as it stops (those of instrument n
// to PATH.n).
// --drop-scans-on-connect: the instruments drop the scans they hold for the
// PC whenever a connection is made.
// --fault: the first instrument spoils its data reads ("RRB") so: KIND is
// one of silence, error, no-data, full-no-data, stray-lf, cut, drop, held,
// other-form (SimFault.h tells each); UNIT the one unit whose reads it
// spoils (-1 or left out: every unit's), COUNT how many answers (left out:
// one; 0: every answer from then on), VALUE the kind's value (held: the ms
// an answer is held; cut: the bytes kept; error: the error code).

#include "platform/core/Profile.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};

// Instruments at 127.0.0.1 .. 127.0.0.8.
constexpr size_t kMaxInstruments = 8;

extern "C" void OnSignal(int) { g_stop = true; }

bool ParseInt(std::string_view text, int& out, int low, int high)
{
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

struct Options {
    std::vector<std::string> families{"TW8400"};
    int units = 2;
    int scanMs = 500;
    std::string signal = "sine";
    int port = 0;
    bool pty = false;
    std::string ini;
    std::string transcript;
    bool watchInput = true;
    bool dropScansOnConnect = false;
    std::vector<kxsim::SimFault> faults;
};

// Faults for ever: as many answers as a run can ask.
constexpr int kEveryAnswer = 1 << 30;

bool ParseFault(std::string_view text, kxsim::SimFault& out, std::string& error)
{
    static const std::pair<std::string_view, kxsim::SimFaultKind> kKinds[] = {
        {"silence", kxsim::SimFaultKind::Silence},         {"error", kxsim::SimFaultKind::ErrorAnswer},
        {"no-data", kxsim::SimFaultKind::InvalidData},     {"full-no-data", kxsim::SimFaultKind::FullNoData},
        {"stray-lf", kxsim::SimFaultKind::StrayLineFeed},  {"cut", kxsim::SimFaultKind::ShortAnswer},
        {"drop", kxsim::SimFaultKind::DropConnection},     {"held", kxsim::SimFaultKind::HeldAnswer},
        {"other-form", kxsim::SimFaultKind::OtherForm},
    };
    std::vector<std::string_view> parts;
    for (size_t from = 0; from <= text.size();) {
        const size_t colon = std::min(text.find(':', from), text.size());
        parts.push_back(text.substr(from, colon - from));
        from = colon + 1;
    }
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const auto& k) { return k.first == parts[0]; });
    if (kind == std::end(kKinds) || parts.size() > 4) {
        error = "unknown fault " + std::string(text);
        return false;
    }
    int unit = -1;
    int count = 1;
    int value = 0;
    if ((parts.size() > 1 && !parts[1].empty() && !ParseInt(parts[1], unit, -1, 30)) ||
        (parts.size() > 2 && !parts[2].empty() && !ParseInt(parts[2], count, 0, kEveryAnswer)) ||
        (parts.size() > 3 && !parts[3].empty() && !ParseInt(parts[3], value, -100000, 100000))) {
        error = "fault out of range: " + std::string(text);
        return false;
    }
    out = kxsim::SimFault(kind->second, value, "RRB", count == 0 ? kEveryAnswer : count).OnUnit(unit);
    return true;
}

constexpr const char* kSynopsis =
    "usage: kx-sim [--family TW8400|TW2200[,...]] [--units 1-30] [--scan-ms 10-60000]\n"
    "              [--signal sine|ramp] [--port 0-65535] [--pty] [--ini PATH | --program-ini]\n"
    "              [--quiet-input] [--transcript PATH] [--drop-scans-on-connect] [--help]\n"
    "              [--fault KIND[:UNIT[:COUNT[:VALUE]]]]...\n";

constexpr const char* kOptions =
    "\n"
    "Simulates TW8400 and TW2200 instruments on TCP at 127.0.0.1 (the next at 127.0.0.2, ...),\n"
    "so that Korundex can connect and record without an instrument. It prints where it serves,\n"
    "then \"kx-sim ready\", and serves until SIGINT or SIGTERM, or until its input closes.\n"
    "\n"
    "  --family F[,F...]        the instruments, one a family (TW8400 or TW2200), at most 8;\n"
    "                           the first at 127.0.0.1, the next at 127.0.0.2, all on one port\n"
    "                           (default TW8400)\n"
    "  --units N                units of 10 channels of each TW8400, 1 to 30 (default 2);\n"
    "                           a TW2200 has one\n"
    "  --scan-ms MS             the instruments' scan interval in ms, 10 to 60000 (default 500)\n"
    "  --signal sine|ramp       what the channels measure: sines of their own frequencies, or a\n"
    "                           ramp of one raw step a scan (default sine)\n"
    "  --port P                 the TCP port, 0 for one the system chooses (default 0)\n"
    "  --pty                    the first instrument also on a pseudo-terminal (a serial line);\n"
    "                           its path is printed\n"
    "  --ini PATH               write the connection into that INI file: the TCP port (key\n"
    "                           TCP_PORT of section TW8400, read for both families) and a LAN\n"
    "                           connection of the first family to 127.0.0.1 (section\n"
    "                           DEV_CONNECT_INFO)\n"
    "  --program-ini            the same, into the INI file Korundex uses: $KORUNDEX_INI when\n"
    "                           set, else the one beside the program (or in $XDG_CONFIG_HOME)\n"
    "  --quiet-input            keep serving when the input closes (when started in the\n"
    "                           background)\n"
    "  --transcript PATH        at the end, write the command lines the first instrument\n"
    "                           received to PATH, one a line (instrument n's to PATH.n)\n"
    "  --drop-scans-on-connect  the instruments drop the scans they hold for the PC whenever a\n"
    "                           connection is made\n"
    "  --fault KIND[:UNIT[:COUNT[:VALUE]]]\n"
    "                           the first instrument spoils its data reads so (may be given\n"
    "                           more than once): KIND is silence, error, no-data, full-no-data,\n"
    "                           stray-lf, cut, drop, held or other-form; UNIT the one unit\n"
    "                           whose reads it spoils (-1 or left out: every unit's); COUNT how\n"
    "                           many answers (left out: one; 0: every answer from then on);\n"
    "                           VALUE the kind's value (held: the ms an answer is held; cut:\n"
    "                           the bytes kept; error: the error code)\n"
    "  -h, --help               print this text and end\n";

int Usage(const std::string& why)
{
    std::fprintf(stderr, "kx-sim: %s\n%s(kx-sim --help says what each option does)\n", why.c_str(), kSynopsis);
    return 2;
}

bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view arg = argv[i]; arg == "--help" || arg == "-h")
            return true;
    return false;
}

bool Parse(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--pty") {
            o.pty = true;
        } else if (arg == "--program-ini") {
            o.ini = platform::IniFilePath();
        } else if (arg == "--quiet-input") {
            o.watchInput = false;
        } else if (arg == "--drop-scans-on-connect") {
            o.dropScansOnConnect = true;
        } else if (arg == "--family") {
            if (!value(v))
                return false;
            o.families.clear();
            for (size_t from = 0; from <= v.size();) {
                const size_t comma = std::min(v.find(',', from), v.size());
                const std::string_view family = v.substr(from, comma - from);
                if (family != "TW8400" && family != "TW2200") {
                    error = "unknown family " + std::string(family);
                    return false;
                }
                o.families.emplace_back(family);
                from = comma + 1;
            }
            if (o.families.size() > kMaxInstruments) {
                error = "at most " + std::to_string(kMaxInstruments) + " instruments";
                return false;
            }
        } else if (arg == "--units" || arg == "--scan-ms" || arg == "--port") {
            if (!value(v))
                return false;
            const bool ok = arg == "--units"    ? ParseInt(v, o.units, 1, 30)
                            : arg == "--scan-ms" ? ParseInt(v, o.scanMs, 10, 60000)
                                                 : ParseInt(v, o.port, 0, 65535);
            if (!ok) {
                error = std::string(arg) + " out of range: " + std::string(v);
                return false;
            }
        } else if (arg == "--signal") {
            if (!value(v))
                return false;
            if (v != "sine" && v != "ramp") {
                error = "unknown signal " + std::string(v);
                return false;
            }
            o.signal = std::string(v);
        } else if (arg == "--ini") {
            if (!value(v))
                return false;
            o.ini = std::string(v);
        } else if (arg == "--fault") {
            if (!value(v))
                return false;
            kxsim::SimFault fault;
            if (!ParseFault(v, fault, error))
                return false;
            o.faults.push_back(fault);
        } else if (arg == "--transcript") {
            if (!value(v))
                return false;
            o.transcript = std::string(v);
        } else {
            error = "unknown argument " + std::string(arg);
            return false;
        }
    }
    return true;
}

// Channel c: a sine of its own frequency, or a ramp of one raw step a scan
// from -20000 + 1000 x (c mod 32), so that a test can compute every value.
kxsim::SimSignal SignalFor(const Options& o, int channel)
{
    if (o.signal == "ramp")
        return kxsim::SimSignal::Ramp(-20000 + (channel % 32) * 1000, 1);
    return kxsim::SimSignal::Sine(8000.0 + 400.0 * (channel % 10), 0.1 * (1 + channel % 7), 0.0);
}

bool WriteConnection(const Options& o, uint16_t port, std::string& error)
{
    const std::string& ini = o.ini;
    // The plug-ins' series codes and device type codes.
    const bool tw8400 = o.families.front() == "TW8400";
    return platform::ProfileWriteInt("TW8400", "TCP_PORT", port, ini, &error) &&
           platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", tw8400 ? 0x40 : 0x400, ini, &error) &&
           platform::ProfileWriteInt("DEV_CONNECT_INFO", "DEV_CODE", tw8400 ? 401 : 400, ini, &error) &&
           platform::ProfileWriteInt("DEV_CONNECT_INFO", "IFTYPE", 1, ini, &error) &&
           platform::ProfileWriteString("DEV_CONNECT_INFO", "TCP_SZ_ADDR", "127.0.0.1", ini, &error);
}

bool WriteTranscript(const kxsim::SimInstrument& sim, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    bool ok = true;
    for (const std::string& line : sim.Received())
        ok = std::fprintf(f, "%s\n", line.substr(0, line.find('\r')).c_str()) >= 0 && ok;
    return std::fclose(f) == 0 && ok;
}

// Sets an instrument of family up as a user's would be; the units it has.
int SetUp(kxsim::SimInstrument& sim, const Options& o, const std::string& family)
{
    // Every channel of a voltage unit measures on the ±2 V range, as an instrument
    // set up for the sine signals would: the program then shows them in volts.
    // The family numbers its units its own way: a TW2200 has its one unit of
    // channels in the main body (unit 0), whose type is the model's own.
    const bool hasInputSettings = sim.Dialect().Find("SCA") != nullptr;
    const int firstUnit = sim.Dialect().FirstUnit();
    const int units = std::min(o.units, sim.Dialect().LastUnit() - firstUnit + 1);
    for (int unit = firstUnit; unit < firstUnit + units; ++unit) {
        if (unit > 0)
            sim.SetUnit(unit, 1, "TW-V10", "1.00");
        if (hasInputSettings) {
            std::vector<std::string> inputs;
            for (int ch = 0; ch < sim.Dialect().ChannelsPerUnit(); ++ch) {
                inputs.push_back("1"); // voltage
                inputs.push_back("2"); // ±2 V
            }
            sim.SetSetting("SCA", {unit}, std::move(inputs));
        }
    }
    for (int ch = 1; ch <= units * sim.Dialect().ChannelsPerUnit(); ++ch)
        sim.SetSignal(ch, SignalFor(o, ch));
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", o.scanMs / 1000.0);
    sim.SetSetting("SSI", {}, {"0", seconds});
    // The recordings in the instrument's memory that its file list shows, and
    // its own recording set to its main unit under the family's file name.
    sim.AddFamilyStorages();
    if (family == "TW8400")
        sim.SetSetting("SRD", {}, {"1", "TW8DATA", "0", "1", "0", "1"});
    else
        sim.SetSetting("SRD", {}, {"1", "TW2DATA", "5120", "1", "1", "1"});
    sim.SetDropScansOnConnect(o.dropScansOnConnect);
    sim.Clock().SetWallTime(true);
    return units;
}

} // namespace

int main(int argc, char** argv)
{
    if (AsksForHelp(argc, argv)) {
        std::fputs(kSynopsis, stdout);
        std::fputs(kOptions, stdout);
        return 0;
    }
    Options o;
    std::string error;
    if (!Parse(argc, argv, o, error))
        return Usage(error);
    // Caught before anything is announced: whoever read "ready" may stop us
    // at once, and must get the orderly end.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // The instruments, each set up as a user's would be.
    struct Served {
        std::unique_ptr<kxsim::SimInstrument> sim;
        std::unique_ptr<kxsim::SimTcpServer> lan;
        int units = 0;
    };
    std::vector<Served> served;
    uint16_t port = uint16_t(o.port);
    for (size_t k = 0; k < o.families.size(); ++k) {
        Served& s = served.emplace_back();
        s.sim = std::make_unique<kxsim::SimInstrument>(o.families[k] == "TW8400" ? kxsim::SimDialect::Tw8400()
                                                                                : kxsim::SimDialect::Tw2200());
        s.units = SetUp(*s.sim, o, o.families[k]);
        s.lan = std::make_unique<kxsim::SimTcpServer>(*s.sim, port, 0x7F000001u + uint32_t(k));
        if (!s.lan->Start(&error)) {
            std::fprintf(stderr, "kx-sim: TCP of %s at 127.0.0.%zu: %s\n", o.families[k].c_str(), k + 1,
                         error.c_str());
            return 1;
        }
        port = s.lan->Port(); // the others share it
    }
    kxsim::SimInstrument& sim = *served.front().sim;
    for (const kxsim::SimFault& fault : o.faults)
        sim.InjectFault(fault);
    std::unique_ptr<kxsim::SimSerial> line;
    if (o.pty) {
        line = std::make_unique<kxsim::SimSerial>(sim);
        if (!line->Start(&error)) {
            std::fprintf(stderr, "kx-sim: pseudo-terminal: %s\n", error.c_str());
            return 1;
        }
    }
    if (!o.ini.empty() && !WriteConnection(o, port, error)) {
        std::fprintf(stderr, "kx-sim: %s: %s\n", o.ini.c_str(), error.c_str());
        return 1;
    }

    int units = 0;
    for (size_t k = 0; k < served.size(); ++k) {
        std::printf("kx-sim %s tcp 127.0.0.%zu:%u\n", o.families[k].c_str(), k + 1, unsigned(port));
        units += served[k].units;
    }
    if (line)
        std::printf("kx-sim %s pty %s\n", o.families.front().c_str(), line->SlavePath().c_str());
    std::printf("kx-sim ready: %d units, scans every %d ms, %s signals\n", units, o.scanMs, o.signal.c_str());
    std::fflush(stdout);

    if (o.watchInput) {
        // A parent that goes away closes our input: so do we.
        std::thread([] {
            char buffer[256];
            while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            }
            g_stop = true;
        }).detach();
    }
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (line)
        line->Stop();
    for (Served& s : served)
        s.lan->Stop();
    for (size_t k = 0; k < served.size() && !o.transcript.empty(); ++k) {
        const std::string path = k == 0 ? o.transcript : o.transcript + "." + std::to_string(k + 1);
        if (!WriteTranscript(*served[k].sim, path))
            std::fprintf(stderr, "kx-sim: %s cannot be written\n", path.c_str());
    }
    std::printf("kx-sim stopped\n");
    return 0;
}
