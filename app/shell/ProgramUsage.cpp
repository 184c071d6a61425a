/*
 * Finds a request for help on the command line and builds the text that answers it. The text sits
 * in a string table that is registered on first use and read back through LoadString, and the
 * program's name takes the place of its %s.
 */
#include "app/shell/ProgramUsage.h"

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

#include <iterator>
#include <mutex>
#include <string_view>

namespace {

const platform::StringEntry kUsageStrings[] = {
    {IDS_PROGRAM_USAGE,
     "Usage: %s [--help]\n"
     "\n"
     "Korundex connects to TW8400 and TW2200 data recorders, records their samples into .smf files,\n"
     "shows them live and opens recordings for analysis. It takes no options of its own: it opens\n"
     "the project Measure.smp of its work folder, or a new project.\n"
     "\n"
     "  -h, --help   print this text and end\n"
     "\n"
     "Settings are kept in korundex.ini beside the program when that folder is writable, else in\n"
     "$XDG_CONFIG_HOME/korundex/korundex.ini; the environment variable KORUNDEX_INI names another\n"
     "file for one run. Qt's own options (-platform, -display, ...) apply.\n",
     nullptr},
};

void RegisterUsageStrings()
{
    // call_once lets ProgramUsage register before each lookup without adding the table twice, even
    // when two threads ask together.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kUsageStrings, std::size(kUsageStrings)); });
}

} // namespace

bool AsksForUsage(int argc, const char* const* argv)
{
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-help" || arg == "-h" || arg == "-?")
            return true;
    }
    return false;
}

std::string ProgramUsage(const std::string& name)
{
    RegisterUsageStrings();
    const std::string format = platform::LoadString(kShellModule, IDS_PROGRAM_USAGE);
    // Plain replacement, not printf: a % in name or elsewhere in the text stays as it is, and a
    // text without %s is returned unchanged.
    const size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + name + format.substr(at + 2);
}
