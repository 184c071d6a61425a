/*
 * Checks registering string tables under a module name and reading them back by id and language.
 * Every test registers under module names of its own, because registered tables stay in the
 * process and would otherwise mix between tests. The current language is process-wide too, so a
 * test that switches it holds a LanguageGuard. The last test runs lookups on four threads while
 * the main thread keeps registering.
 */
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Covers the three shapes of a Japanese text: present, null and empty. The null and the empty one
// are both expected to read as the English text.
const StringEntry kUnits[] = {
    {5101, "Windows socket initialization failed", "Windows ｿｹｯﾄの初期化に失敗しました。"},
    {5126, "V", nullptr},
    {5127, "mV", ""},
    {5341, "LAN", "LAN"},
};

const StringEntry kReplacement[] = {
    {1, "replaced", nullptr},
};

// Leaves the process in English whatever a test set.
struct LanguageGuard {
    ~LanguageGuard() { SetLanguage(Language::English); }
};

} // namespace

TEST(StringTables, LookupsFallBackToEnglish)
{
    LanguageGuard guard;
    RegisterStrings("StringsTestUnits", kUnits, std::size(kUnits));
    struct Case {
        uint32_t id;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {5101, "Windows socket initialization failed", "Windows ｿｹｯﾄの初期化に失敗しました。"},
        {5126, "V", "V"},   // no Japanese text
        {5127, "mV", "mV"}, // empty Japanese text
        {5341, "LAN", "LAN"},
        {9999, "", ""},     // unknown id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetLanguage(Language::English);
        EXPECT_EQ(LoadString("StringsTestUnits", c.id), c.english);
        // Switching the language takes effect on the next lookup; the table is not registered
        // again.
        SetLanguage(Language::Japanese);
        EXPECT_EQ(CurrentLanguage(), Language::Japanese);
        EXPECT_EQ(LoadString("StringsTestUnits", c.id), c.japanese);
    }
    // An unknown module reads as an empty text, just like the unknown id 9999 above.
    EXPECT_EQ(LoadString("NoSuchModule", 5101), "");
}

TEST(StringTables, ArraysOfOneModuleMergeAndLaterIdsWin)
{
    RegisterStrings("StringsTestMerge", kUnits, std::size(kUnits));
    RegisterStrings("StringsTestMerge", kReplacement, std::size(kReplacement));
    EXPECT_EQ(LoadString("StringsTestMerge", 1), "replaced");
    // The first array's other texts stay: several parts of a library add their own.
    EXPECT_EQ(LoadString("StringsTestMerge", 5341), "LAN");
}

TEST(StringTables, TextsOutliveTheArrayTheyCameFrom)
{
    // A library's table goes away when the library is unloaded; what it
    // registered must still read (or be replaced), never point into it.
    {
        std::vector<std::string> texts = {"first", "erste"};
        const StringEntry entries[] = {{7, texts[0].c_str(), texts[1].c_str()}};
        RegisterStrings("StringsTestUnloaded", entries, std::size(entries));
        // Overwrites the source strings before they are destroyed, so a table that had kept the
        // pointers could not still read "first" and "erste".
        texts[0].assign(64, 'x');
        texts[1].assign(64, 'y');
    }
    LanguageGuard guard;
    EXPECT_EQ(LoadString("StringsTestUnloaded", 7), "first");
    SetLanguage(Language::Japanese);
    EXPECT_EQ(LoadString("StringsTestUnloaded", 7), "erste");
}

TEST(StringTables, LookupsWhileModulesRegister)
{
    RegisterStrings("StringsTestShared", kUnits, std::size(kUnits));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        // The readers use stop and wrong by reference, so they must be joined before the test
        // returns.
        readers.emplace_back([&] {
            while (!stop)
                if (LoadString("StringsTestShared", 5341) != "LAN")
                    ++wrong;
        });
    }
    // Each round adds a new module name, so the set of modules grows while the readers look up
    // another one.
    for (int i = 0; i < 200; ++i)
        RegisterStrings("StringsTestModule" + std::to_string(i), kUnits, std::size(kUnits));
    // Must come before the joins: the readers loop until they see it.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(LoadString("StringsTestModule199", 5126), "V");
}
