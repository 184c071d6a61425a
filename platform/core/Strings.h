#pragma once
// String tables: every library's user-visible texts by numeric id, in English
// and, where one exists, Japanese. A library registers its table once at
// start-up; lookups fall back to English for an id without Japanese text.

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

namespace platform {

enum class Language { English, Japanese };

struct StringEntry {
    uint32_t id;
    const char* english;  // UTF-8
    const char* japanese; // UTF-8, or null when there is none
};

// Adds entries to the table of one module, e.g. "Gaugeworks"; several parts of
// a library may each add their own array. An id added again replaces the
// earlier entry. The entries must outlive the process (static arrays).
void RegisterStrings(std::string_view module, const StringEntry* entries, size_t count);

// The text of id in the current language; empty when the module or id is unknown.
std::string LoadString(std::string_view module, uint32_t id);
// Ids of a module that a later array gave another English text than an
// earlier one ("module id: first / second"): two parts of a program that
// picked the same number, so one of them shows the other's text.
std::vector<std::string> StringIdConflicts();

void SetLanguage(Language language);
Language CurrentLanguage();

} // namespace platform
