/*
 * Keeps one process-wide registry of texts, by module name and then numeric id. Registration
 * copies the entries in under an exclusive lock, while lookups share the lock and return copies,
 * so no caller holds a reference into a table that may change. The language is a separate atomic
 * read at each lookup, so a switch takes effect from the next LoadString without registering
 * anything again.
 */
#include "platform/core/Strings.h"

#include <atomic>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace platform {

namespace {

// The texts are copied: a table may live in a library that is unloaded
// while others still read the module's strings.
struct Texts {
    std::string english;
    std::string japanese;
};
using Table = std::unordered_map<uint32_t, Texts>;

struct Registry {
    std::shared_mutex mutex;
    // The transparent std::less<> lets LoadString search by string_view without building a
    // std::string.
    std::map<std::string, Table, std::less<>> modules;
    std::vector<std::string> conflicts;
};

Registry& TheRegistry()
{
    // Built on first use, so static initialisers in other source files can register before this
    // one's globals are set up.
    static Registry registry;
    return registry;
}

// Relaxed access is enough because no other data is published through this value.
std::atomic<Language> s_language{Language::English};

} // namespace

void RegisterStrings(std::string_view module, const StringEntry* entries, size_t count)
{
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    Table& table = registry.modules[std::string(module)];
    table.reserve(table.size() + count);
    // Later arrays win over earlier ones; within one array the first entry of a repeated id wins.
    Table added;
    // The array is gathered in added first, to tell a repeat inside it from a clash with an
    // earlier array. With id 1 as "A" then "B", "A" stays and "A / B" is recorded; a later array
    // giving "C" replaces "A" and records "A / C". Only English texts are compared.
    for (size_t i = 0; entries && i < count; ++i) {
        const std::string english = entries[i].english ? entries[i].english : "";
        const auto [at, fresh] = added.emplace(entries[i].id, Texts{english, entries[i].japanese ? entries[i].japanese : ""});
        if (!fresh && at->second.english != english)
            registry.conflicts.push_back(std::string(module) + " " + std::to_string(entries[i].id) + ": " +
                                         at->second.english + " / " + english);
    }
    for (auto& [id, texts] : added) {
        auto old = table.find(id);
        if (old != table.end() && old->second.english != texts.english)
            registry.conflicts.push_back(std::string(module) + " " + std::to_string(id) + ": " +
                                         old->second.english + " / " + texts.english);
        // The whole entry is replaced, so a later one without Japanese text also removes the
        // earlier Japanese.
        table[id] = std::move(texts);
    }
}

std::vector<std::string> StringIdConflicts()
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    return registry.conflicts;
}

std::string LoadString(std::string_view module, uint32_t id)
{
    Registry& registry = TheRegistry();
    std::shared_lock lock(registry.mutex);
    const auto found = registry.modules.find(module);
    if (found == registry.modules.end())
        return {};
    const auto entry = found->second.find(id);
    if (entry == found->second.end())
        return {};
    const Texts& e = entry->second;
    // A missing Japanese text was stored as an empty string, which is what selects the English one
    // here.
    if (s_language.load(std::memory_order_relaxed) == Language::Japanese && !e.japanese.empty())
        return e.japanese;
    return e.english;
}

void SetLanguage(Language language)
{
    s_language.store(language, std::memory_order_relaxed);
}

Language CurrentLanguage()
{
    return s_language.load(std::memory_order_relaxed);
}

} // namespace platform
