// Fuzz target of the INI file: every input is the program's INI file (and
// the registry file beside it). Its readers take what they read from it:
// the profile functions themselves, the global settings, the framework's
// folders and limits, the serial port map, the calculation function list
// and the connection history of both instrument families. Then values are
// written as the program writes them, and every write must read back as
// written while every other key keeps its value. Whatever the file holds,
// nothing may crash, hang or read out of bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TW8400/ConnectHistory.h"
#include "TW8400/InstrumentModel.h"
#include "app/shell/GlblSysData.h"
#include "calc/CalcFuncList.h"
#include "framework/Device.h"
#include "framework/Settings.h"
#include "fuzz/FuzzInput.h"
#include "platform/core/Profile.h"
#include "platform/core/Serial.h"

namespace {

const fuzzing::Scratch& Paths()
{
    // Each write of the INI waits for the disk: the run's folder is in memory.
    static const fuzzing::Scratch scratch("ini-fuzz-", "korundex.ini", fuzzing::MemoryFolder());
    return scratch;
}

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "INI broken: %s\n", what);
        std::abort();
    }
}

// The values of a few keys of the first sections as the profile functions
// read them (each read reads the whole file: a file of thousands of keys
// must not make each input slow).
using Values = std::map<std::pair<std::string, std::string>, std::string>;
Values ReadAll(const std::string& ini, bool numbers)
{
    Values values;
    const std::vector<std::string> sections = platform::ProfileSections(ini);
    for (size_t s = 0; s < sections.size() && s < 4; ++s) {
        const std::vector<std::string> keys = platform::ProfileKeys(sections[s], ini);
        for (size_t k = 0; k < keys.size() && k < 3; ++k) {
            values[{sections[s], keys[k]}] = platform::ProfileGetString(sections[s], keys[k], "\x01", ini);
            if (numbers)
                platform::ProfileGetInt(sections[s], keys[k], -7, ini);
        }
    }
    return values;
}

// Whether section and key name the same entry as another pair: names
// compare without regard to case.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Every key read before, other than the one written, reads the same after.
void RequireOthersKept(const Values& before, const std::string& section, const std::string& key,
                       const std::string& ini)
{
    for (const auto& [name, value] : before) {
        if (!section.empty() && SameName(name.first, section) && (key.empty() || SameName(name.second, key)))
            continue;
        // A repeated section or key is read as its first: only those read
        // the same again are compared.
        if (platform::ProfileGetString(name.first, name.second, "\x01", ini) != value)
            Require(false, "a write changed another key");
    }
}

void ReadAsTheProgram(const std::string& ini)
{
    SysData().LoadSystemSettings(0);
    GetWorkDir();
    GetProjectDir();
    GetDataDir();
    GetRecvTimeout(5000);
    GetBlockBufSizeSetting();
    GetDispUpdateIntervel();
    for (int com = 1; com <= 4; ++com)
        platform::ComPortDevicePath(com, ini);
    platform::ListComPortNames();
    CCalcFuncList functions(ini);
    functions.Read();
    functions.Usable();
    for (const CInstrumentModel* model : {&CInstrumentModel::TW8400(), &CInstrumentModel::TW2200()}) {
        const CConnectHistory history(*model);
        history.RecentAddresses();
        history.LastComPort();
        history.LastInterface();
    }
}

void WriteAsTheProgram(const std::string& ini)
{
    // The connection history: the address remembered last comes first.
    for (const CInstrumentModel* model : {&CInstrumentModel::TW8400(), &CInstrumentModel::TW2200()}) {
        const CConnectHistory history(*model);
        history.RememberAddress("192.168.10.20");
        const std::vector<std::string> recent = history.RecentAddresses();
        Require(!recent.empty() && recent.front() == "192.168.10.20", "a remembered address is not the first");
        history.RememberComPort("COM3");
        Require(history.LastComPort() == "COM3", "a remembered serial port is not the last");
        history.RememberInterface(tConnectInf::kUsb);
        Require(history.LastInterface() == tConnectInf::kUsb, "a remembered interface is not the last");
    }
    CCalcFuncList functions(ini);
    functions.Read();
    functions.Rewrite();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzing::Scratch& paths = Paths();
    const std::string& ini = paths.input;
    const std::string registry = platform::RegistryFilePath();
    if (!fuzzing::WriteInput(ini, data, size) || !fuzzing::WriteInput(registry, data, size))
        return 0;
    ReadAsTheProgram(ini);
    platform::ProfileKeys("SERIAL_PORTS", registry);

    // Writes of the first section's first key, a new key there and a new
    // section: each reads back, and the other keys keep their values.
    Values before = ReadAll(ini, true);
    const std::string section = before.empty() ? std::string("SYSTEM") : before.begin()->first.first;
    const std::string key = before.empty() ? std::string("KEY") : before.begin()->first.second;
    const std::pair<std::string, std::string> writes[] = {{section, key}, {section, "FUZZ_NEW_KEY"},
                                                          {"FUZZ_NEW_SECTION", "VALUE"}};
    for (const auto& [s, k] : writes) {
        before = ReadAll(ini, false);
        if (!platform::ProfileWriteString(s, k, std::string("value 1;2"), ini)) {
            // A name no INI line can carry is refused, and nothing changes.
            RequireOthersKept(before, "", "", ini);
            continue;
        }
        Require(platform::ProfileGetString(s, k, "", ini) == "value 1;2", "a written value reads back otherwise");
        platform::ProfileWriteInt(s, k, -42, ini);
        Require(platform::ProfileGetInt(s, k, 0, ini) == -42, "a written number reads back otherwise");
        platform::ProfileWriteString(s, k, std::nullopt, ini);
        Require(platform::ProfileGetString(s, k, "gone", ini) == "gone", "a deleted key is still there");
        RequireOthersKept(before, s, k, ini);
    }
    before = ReadAll(ini, false);
    platform::ProfileDeleteSection("FUZZ_NEW_SECTION", ini);
    RequireOthersKept(before, "FUZZ_NEW_SECTION", "", ini);
    WriteAsTheProgram(ini);
    return 0;
}
