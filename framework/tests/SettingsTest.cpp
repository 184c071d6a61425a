/*
 * Checks the settings functions against a temporary ini file that is in force while a TempIni
 * object exists, so the tests do not depend on a user's own settings. Most tests walk a table:
 * they write or remove a key, call the getter and compare the result with the default, bound or
 * folder it should give. The remaining tests cover folder and log paths, file access with large
 * offsets, error texts and module versions. Rows of a table share one ini file, so keys have to be
 * set or removed afresh for each row.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "framework/Settings.h"
#include "framework/tests/TempIni.h"
#include "platform/core/Paths.h"

namespace {

namespace fs = std::filesystem;

TEST(Settings, IniFileIsTheOverriddenOne)
{
    TempIni ini;
    EXPECT_EQ(GetIniFileName(), ini.Ini());
}

TEST(Settings, ModuleDirIsTheExecutablesFolder)
{
    const std::string dir = GetModuleDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(platform::IsDirectory(dir));
    EXPECT_EQ(fs::path(platform::ExecutablePath()).parent_path().string(), dir);
    // The result is the text before the last separator, without that separator and with
    // backslashes turned into slashes. "/a/b/" has nothing after its last separator, so it yields
    // "/a/b" and not "/a".
    EXPECT_EQ(GetFileDir("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(GetFileDir("/a/b/"), "/a/b");
    EXPECT_EQ(GetFileDir("\\a\\b\\c.txt"), "/a/b");
    EXPECT_EQ(GetFileDir(""), "");
}

// The logs go to the executable's folder, a test's to a folder of its own
// while it runs.
TEST(Settings, LogsGoToTheExecutablesFolderUnlessATestGivesItsOwn)
{
    EXPECT_EQ(GetLogDir(), GetModuleDir());
    {
        // The inner block limits the object's lifetime, so the last check shows that its
        // destructor puts the usual log folder back.
        TempIni ini;
        EXPECT_EQ(GetLogDir(), ini.Dir().string());
    }
    EXPECT_EQ(GetLogDir(), GetModuleDir());
}

// A folder in the executable's folder, for the relative "./..." values.
class ModuleSubFolder {
public:
    // The name has to be initialised before the body runs, because Path() builds on it. The random
    // number keeps runs that share an executable folder apart.
    ModuleSubFolder() : m_name("fwsettings-work-" + std::to_string(std::random_device()()))
    {
        fs::create_directories(Path());
    }
    ~ModuleSubFolder()
    {
        // Errors go into the code and are ignored, as an exception must not leave a destructor.
        std::error_code ec;
        fs::remove_all(Path(), ec);
    }
    const std::string& Name() const { return m_name; }
    std::string Path() const { return (fs::path(GetModuleDir()) / m_name).string(); }

private:
    std::string m_name;
};

// A value is used only when it names an existing folder. Otherwise the work folder falls back to
// the system's temporary folder, and the project and data folders to an empty string.
TEST(Settings, FolderKeysFollowTheRelativeAndExistenceRules)
{
    TempIni ini;
    ModuleSubFolder sub;
    const std::string folder = (ini.Dir() / "data").string();
    fs::create_directories(folder);
    const std::string file = (ini.Dir() / "plain.txt").string();
    std::ofstream(file) << "x";
    const std::string temp = platform::TempDir();

    struct Case {
        const char* what;
        std::string value; // "<unset>" leaves the key out
        std::string workDir;
        std::string otherDir; // PROJECT_DIR and DATA_DIR
    };
    // "./" is resolved against the executable's folder, not the current one, and ".." steps are
    // folded: "./x/../x" comes back as the plain path of x. A trailing separator is dropped from
    // the result.
    const Case cases[] = {
        {"unset", "<unset>", temp, ""},
        {"naming a file", file, temp, ""},
        {"missing folder", folder + "/nothing-here", temp, ""},
        {"existing folder", folder, folder, folder},
        {"trailing separator", folder + "/", folder, folder},
        {"relative to the executable", "./" + sub.Name(), sub.Path(), sub.Path()},
        {"backslashes", ".\\" + sub.Name() + "\\", sub.Path(), sub.Path()},
        {"parent steps", "./" + sub.Name() + "/../" + sub.Name(), sub.Path(), sub.Path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing nullopt removes the key. Without this the unset row would depend on whatever an
        // earlier row had stored.
        for (const char* key : {"WORK_DIR", "PROJECT_DIR", "DATA_DIR"})
            platform::ProfileWriteString("FILE", key, std::nullopt, ini.Ini());
        if (c.value != "<unset>") {
            for (const char* key : {"WORK_DIR", "PROJECT_DIR", "DATA_DIR"})
                ini.Write("FILE", key, c.value);
        }
        EXPECT_EQ(GetWorkDir(), c.workDir);
        EXPECT_EQ(GetProjectDir(), c.otherDir);
        EXPECT_EQ(GetDataDir(), c.otherDir);
    }
}

TEST(Settings, SetDirStoresTheFolderPart)
{
    TempIni ini;
    struct Case {
        std::string path;
        std::string stored;
    };
    // The setters keep everything up to and including the last separator, so the final part counts
    // as a file name unless a separator follows it: "/data/Run1" stores "/data/" while
    // "/data/Run1/" is stored whole. "Run1" has no separator and leaves nothing to store, yet the
    // call still returns 1.
    const Case cases[] = {
        {"/data/Run1", "/data/"},
        {"/data/Run1/", "/data/Run1/"},
        {"\\data\\Run1", "/data/"},
        {"Run1", ""},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SetDataDir(c.path), 1);
        // An empty stored value reads back as "<unset>", which is why the expectation is
        // translated.
        EXPECT_EQ(ini.Read("FILE", "DATA_DIR"), c.stored.empty() ? "<unset>" : c.stored);
        EXPECT_EQ(SetProjectDir(c.path), 1);
        EXPECT_EQ(ini.Read("FILE", "PROJECT_DIR"), c.stored.empty() ? "<unset>" : c.stored);
    }

    // What is stored is read back as the folder.
    const std::string run = (ini.Dir() / "Run1").string();
    // The folder has to exist first, since the getter returns an empty string for a missing one.
    fs::create_directories(run);
    ASSERT_EQ(SetDataDir(run + "/"), 1);
    EXPECT_EQ(GetDataDir(), run);
    ASSERT_EQ(SetDataDir(run + "/file.smf"), 1);
    EXPECT_EQ(GetDataDir(), run);
}

TEST(Settings, SetDirReportsAnUnwritableIni)
{
    TempIni ini;
    const fs::path file = ini.Dir() / "plain.txt";
    std::ofstream(file) << "x";
    // The ini path now runs through a regular file as if that were a folder, so it can neither be
    // opened nor created, and the setter must report 0.
    platform::SetIniFileOverride((file / "korundex.ini").string());
    EXPECT_EQ(SetDataDir("/data/Run1"), 0);
}

TEST(Settings, NumericSettingsHaveDefaultsAndBounds)
{
    TempIni ini;
    struct Case {
        const char* section;
        const char* key;
        const char* value; // null: unset
        int32_t expected;
        // A plain function pointer, so getters without parameters fit directly.
        int32_t (*get)();
    };
    // Fixes the caller's default at 12000. It captures nothing, which is what allows its
    // conversion to the function pointer in the table.
    auto recv = [] { return GetRecvTimeout(12000); };
    // The three settings treat bad values differently. The display interval is held between 10 and
    // 1000, and text that is no number ends at 10 just as "0" does, while an empty value gives the
    // default. The receive timeout keeps 0 and replaces negative values with the caller's default.
    // The block buffer size replaces both 0 and negative values.
    const Case cases[] = {
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", nullptr, 100, GetDispUpdateIntervel},
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", "", 100, GetDispUpdateIntervel},
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", "250", 250, GetDispUpdateIntervel},
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", "1000", 1000, GetDispUpdateIntervel},
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", "5000", 1000, GetDispUpdateIntervel},
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", "0", 10, GetDispUpdateIntervel},
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", "-50", 10, GetDispUpdateIntervel},
        {"DISPLAY", "DISPLAY_UPDATE_INTERVAL", "abc", 10, GetDispUpdateIntervel},
        {"NETWORK", "RECV_TIMEOUT", nullptr, 12000, recv},
        {"NETWORK", "RECV_TIMEOUT", "3000", 3000, recv},
        {"NETWORK", "RECV_TIMEOUT", "0", 0, recv},
        {"NETWORK", "RECV_TIMEOUT", "-1", 12000, recv},
        {"FILE", "BLOCK_BUFFER_SIZE", nullptr, 10000000, GetBlockBufSizeSetting},
        {"FILE", "BLOCK_BUFFER_SIZE", "500000", 500000, GetBlockBufSizeSetting},
        {"FILE", "BLOCK_BUFFER_SIZE", "0", 10000000, GetBlockBufSizeSetting},
        {"FILE", "BLOCK_BUFFER_SIZE", "-7", 10000000, GetBlockBufSizeSetting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "(unset)"));
        if (c.value)
            ini.Write(c.section, c.key, c.value);
        else
            platform::ProfileWriteString(c.section, c.key, std::nullopt, ini.Ini());
        EXPECT_EQ(c.get(), c.expected);
    }
}

TEST(Settings, FilesOpenSeekBeyondFourGigabytesAndReportErrors)
{
    TempIni ini;
    const std::string path = (ini.Dir() / "data.bin").string();
    std::ofstream(path) << "old content";

    platform::FileHandle w = OpenFileForWrite(path);
    ASSERT_NE(w, platform::kInvalidFile);
    EXPECT_EQ(platform::FileLength(w), 0) << "an existing file is created anew";
    ASSERT_EQ(platform::WriteFile(w, "abc", 3), 3);
    // Above 2^32 = 4294967296, so an offset cut to 32 bits anywhere on the way would give a
    // different position.
    constexpr int64_t kFar = 5'000'000'000;
    EXPECT_EQ(SeekFile(w, kFar, 0), kFar);
    // Mode 1 moves relative to the current position: 5000000000 - 5000000000 + 1 = 1. This works
    // only if the previous seek really arrived.
    EXPECT_EQ(SeekFile(w, -kFar + 1, 1), 1);
    // Mode 2 counts from the end. The result of 3 also shows that seeking far past the end did not
    // lengthen the file.
    EXPECT_EQ(SeekFile(w, 0, 2), 3);
    // An unknown mode and a position before the start are both answered with -1.
    EXPECT_EQ(SeekFile(w, 0, 3), -1);
    EXPECT_EQ(SeekFile(w, -10, 0), -1);
    platform::CloseFile(w);
    EXPECT_EQ(SeekFile(platform::kInvalidFile, 0, 0), -1);

    platform::FileHandle r = OpenFileForRead(path);
    ASSERT_NE(r, platform::kInvalidFile);
    // One byte more than is read and filled with zeros, so the text is terminated for the string
    // comparison.
    char buf[4] = {};
    EXPECT_EQ(platform::ReadFile(r, buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    platform::CloseFile(r);

    std::string error;
    EXPECT_EQ(OpenFileForRead((ini.Dir() / "missing.bin").string(), &error), platform::kInvalidFile);
    EXPECT_FALSE(error.empty());
}

TEST(Settings, ErrorTextIsTheSystemsText)
{
    // The old text must be replaced, not appended to, and the returned reference must be the
    // caller's own string.
    std::string text = "stale";
    std::string& result = GetErrorStr(ENOENT, text);
    EXPECT_EQ(&result, &text);
    EXPECT_EQ(text, platform::SystemErrorText(ENOENT));
    EXPECT_FALSE(text.empty());
}

TEST(Settings, VersionOfTheProgramsOwnModules)
{
    const std::string exeName = platform::FileName(platform::ExecutablePath());
    // The own modules are recognised with or without a folder, a "lib" prefix or an extension, and
    // in upper case. The empty name and the running executable's file name count as well.
    const std::string own[] = {"", "Gaugeworks", "libGaugeworks.so", "Gaugeworks.dll", "/opt/korundex/Plugin/TW8400.so",
                               "TW2200", "korundex", "KORUNDEX.EXE", "libcalculate.so", exeName};
    for (const std::string& name : own) {
        SCOPED_TRACE(name);
        tagVerInfo product;
        tagVerInfo file;
        // The filling makes any field the call leaves unset differ from the expected numbers.
        std::memset(&product, 0x55, sizeof(product));
        std::memset(&file, 0x55, sizeof(file));
        GetProgramVerInfo(name, &product, &file);
        for (const tagVerInfo* v : {&product, &file}) {
            EXPECT_EQ(v->nMajor, 2);
            EXPECT_EQ(v->nMinor, 5);
            EXPECT_EQ(v->nBuild, 0);
            EXPECT_EQ(v->nRevision, 0);
            EXPECT_STREQ(v->szPrivateBuild, "");
        }
        GetProgramVerInfo(name, nullptr, nullptr); // records are optional
    }

    // "lib" and ".so" consist of nothing but prefix or extension. They must not be taken for the
    // empty name, which is accepted above.
    for (const char* name : {"libc.so.6", "Unknown.dll", "lib", ".so"}) {
        SCOPED_TRACE(name);
        tagVerInfo product;
        std::memset(&product, 0x55, sizeof(product));
        tagVerInfo before = product;
        GetProgramVerInfo(name, &product, nullptr);
        EXPECT_EQ(std::memcmp(&before, &product, sizeof(product)), 0) << "an unknown module leaves the record";
    }
}

} // namespace
