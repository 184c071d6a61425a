#pragma once
// The program's command line. Korundex takes no options of its own beyond
// asking for its usage; Qt's own (-platform, -display, ...) pass on to Qt.

#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_PROGRAM_USAGE = 60150;

// True when the command line asks for the usage (--help, -h, -?): the
// program then prints it and ends before it starts anything.
bool AsksForUsage(int argc, const char* const* argv);
// The usage text, for a program started as name.
std::string ProgramUsage(const std::string& name);
