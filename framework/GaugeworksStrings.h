#pragma once
// The string table of the Gaugeworks library: ids and registration. Ids are
// append-only: a number once given keeps its text for good.

#include <cstdint>
#include <string_view>

inline constexpr std::string_view kGaugeworksModule = "Gaugeworks";

inline constexpr uint32_t IDS_SOCKET_INIT_FAILED = 5101;
inline constexpr uint32_t IDS_UNIT_VOLT = 5126;
inline constexpr uint32_t IDS_UNIT_MILLIVOLT = 5127;
// Interface-type names, indexed by the interface type 0 to 4.
inline constexpr uint32_t IDS_IFTYPE_FIRST = 5341;
inline constexpr int kIfTypeCount = 5;
// Unit texts of GetUnitStr: prefixes by prefix index (index 0 has no text),
// units by unit index.
inline constexpr uint32_t IDS_UNIT_PREFIX_FIRST = 5600;
inline constexpr int kUnitPrefixCount = 3;
inline constexpr uint32_t IDS_UNIT_FIRST = 5610;
inline constexpr int kUnitCount = 16;

// Registers the table with the platform's string tables. Safe to call more
// than once and from any thread.
void RegisterGaugeworksStrings();
