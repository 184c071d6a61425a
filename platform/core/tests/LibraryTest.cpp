/*
 * Checks the shared-library wrapper against real files: a working plugin, one with an unresolved
 * symbol, and paths that cannot be loaded. One object is followed through loading, symbol lookup
 * and unloading, then come failures and moves. After an unload, a failed load or a move away, an
 * object must report not loaded and give an empty path. The moves are checked by calling into the
 * plugin through CallAnswer, which shows that the handle still works and not just that a flag is
 * set.
 */
#include "platform/core/Library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>

using namespace platform;

namespace {

using AnswerFn = int (*)();
using AddFn = int (*)(int, int);

int CallAnswer(const Library& library)
{
    // A missing symbol gives -1, which cannot be mistaken for the expected 42, so a lost handle
    // fails a comparison instead of calling through null.
    auto fn = reinterpret_cast<AnswerFn>(library.Symbol("kx_test_plugin_answer"));
    return fn ? fn() : -1;
}

} // namespace

TEST(Library, LoadsAPluginAndBindsItsEntryPoints)
{
    Library library;
    // Starts non-empty so that the check after Load proves success clears the text.
    std::string error = "stale";
    ASSERT_TRUE(library.Load(KX_TEST_PLUGIN, &error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.Path(), KX_TEST_PLUGIN);
    EXPECT_EQ(CallAnswer(library), 42);
    auto add = reinterpret_cast<AddFn>(library.Symbol("kx_test_plugin_add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(40, 2), 42);
    // Not exported, or not there at all.
    EXPECT_EQ(library.Symbol("kx_test_plugin_hidden"), nullptr);
    EXPECT_EQ(library.Symbol("GetDevSeriesInf"), nullptr);
    EXPECT_EQ(library.Symbol(nullptr), nullptr);
    // Loaded locally: its symbols do not leak into the global namespace.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "kx_test_plugin_answer"), nullptr);

    // After this, add may point into unmapped code and must not be called.
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_TRUE(library.Path().empty());
    EXPECT_EQ(library.Symbol("kx_test_plugin_answer"), nullptr);
}

TEST(Library, FailureNamesTheFileAndTheReason)
{
    const auto notLibrary = std::filesystem::temp_directory_path() /
                            ("kx-library-test-" + std::to_string(getpid()) + ".so");
    {
        // The inner scope closes the stream, so the text is written out before Load reads the
        // file.
        std::ofstream text(notLibrary);
        // Twenty lines of 42 characters make 840 bytes, more than a 64-byte ELF header, so the
        // loader judges the content instead of reporting a short file.
        for (int i = 0; i < 20; ++i)
            text << "this is a text file, not a shared library\n";
    }

    struct Case {
        const char* name;
        std::string path;
        const char* reason; // part of the text
    };
    const Case cases[] = {
        {"missing file", "/nonexistent/folder/Missing.so", "No such file"},
        {"not a library", notLibrary.string(), "ELF"},
        {"unresolved symbol", KX_TEST_UNRESOLVED_PLUGIN, "kx_test_function_nobody_defines"},
        {"empty name", "", "no file name"},
        {"embedded NUL", std::string(KX_TEST_PLUGIN) + std::string(1, '\0') + "x", "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library library;
        std::string error;
        EXPECT_FALSE(library.Load(c.path, &error));
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_NE(error.find(c.path.substr(0, c.path.find('\0'))), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(library.Load(c.path)); // no error text wanted
    }
    std::filesystem::remove(notLibrary);
}

TEST(Library, FailedLoadUnloadsWhatWasLoadedBefore)
{
    Library library;
    ASSERT_TRUE(library.Load(KX_TEST_PLUGIN));
    EXPECT_FALSE(library.Load("/nonexistent/Other.so"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_TRUE(library.Path().empty());
}

TEST(Library, MovesOwnership)
{
    Library first;
    ASSERT_TRUE(first.Load(KX_TEST_PLUGIN));

    Library second(std::move(first));
    EXPECT_FALSE(first.IsLoaded());
    EXPECT_TRUE(first.Path().empty());
    EXPECT_TRUE(second.IsLoaded());
    EXPECT_EQ(second.Path(), KX_TEST_PLUGIN);
    EXPECT_EQ(CallAnswer(second), 42);

    Library third;
    ASSERT_TRUE(third.Load(KX_TEST_PLUGIN));
    third = std::move(second); // drops its own handle, takes the other
    EXPECT_FALSE(second.IsLoaded());
    EXPECT_EQ(CallAnswer(third), 42);

    // The reference keeps compilers from warning about an obvious self-move.
    auto& alias = third;
    third = std::move(alias); // self-move keeps the library
    EXPECT_TRUE(third.IsLoaded());
    EXPECT_EQ(CallAnswer(third), 42);
}
