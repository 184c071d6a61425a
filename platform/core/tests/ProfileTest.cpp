/*
 * Checks reading, writing, deleting and locating INI settings against real files in a scratch
 * folder. The fixture's Put writes raw text without the profile writers and Get reads the raw
 * bytes back, so a test can compare what the functions report with what is on disk. Later tests
 * block the file's place, run writers and readers side by side, and change process-wide state
 * (environment variables and the INI override) that has to be put back.
 */
#include "platform/core/Profile.h"

#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Gives a test its own folder and INI path. The file itself does not exist until Put or a profile
// write creates it, which some tests rely on.
class Profile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Valid()); }

    void Put(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(WriteFileAtomic(m_ini, text, &error)) << error;
    }
    std::string Get() const
    {
        std::string text;
        ReadWholeFile(m_ini, text);
        return text;
    }

    ScratchFolder m_folder;
    // Built from m_folder, so it must stay declared after it: members are initialised in
    // declaration order.
    std::string m_ini = m_folder / "korundex.ini";
};

// Restores an environment variable after a test changed it.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name)
    {
        const char* v = std::getenv(name);
        // Unset and set-but-empty are different states, so presence is recorded apart from the
        // value.
        m_had = v != nullptr;
        if (v)
            m_value = v;
    }
    ~EnvGuard()
    {
        if (m_had)
            setenv(m_name, m_value.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // The pointer is kept, not a copy of the text, so the name must outlive the guard.
    const char* m_name;
    bool m_had = false;
    std::string m_value;
};

} // namespace

TEST_F(Profile, ReadsFollowTheWindowsRules)
{
    Put("; Korundex settings\n"
        "Orphan=before any section\n"
        "[System]\n"
        "Timeout = 250 \n"
        "Empty=\n"
        "Blank=   \n"
        "  Name =  Korundex 2  \n"
        "NoEquals line\n"
        "Path=a=b\n"
        "Timeout=999\n"
        "# Hidden=1\n"
        "[ FILE ]\n"
        "WORK_DIR=/data/work\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Section and key names match in any case, and blanks around names and values are dropped, so
    // "[ FILE ]" answers to "file". An empty or blank value counts as missing. Only the first =
    // splits a line: Path=a=b reads as "a=b". Lines before the first header belong to no section
    // that can be asked for.
    const Case cases[] = {
        {"System", "Timeout", "250"}, // the first of two is the one read
        {"SYSTEM", "timeout", "250"},
        {"System", "Empty", "default"},
        {"System", "Blank", "default"},
        {"System", "Name", "Korundex 2"},
        {"System", "Path", "a=b"},
        {"System", "NoEquals line", "default"},
        {"System", "# Hidden", "default"},
        {"System", "Missing", "default"},
        {"Nowhere", "Timeout", "default"},
        {"file", "Work_Dir", "/data/work"},
        {"", "Orphan", "default"},
        {"System", "", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ProfileGetString(c.section, c.key, "default", m_ini), c.expected);
    }
    EXPECT_EQ(ProfileGetString("System", "Timeout", "d", m_folder / "missing.ini"), "d");
    EXPECT_EQ(ProfileGetInt("System", "Timeout", 7, m_folder / "missing.ini"), 7);
}

TEST_F(Profile, IntegersParseLeadingDigits)
{
    struct Case {
        const char* value;
        int32_t expected;
    };
    // Parsing skips leading blanks, takes one sign, then digits up to the first other character: "
    // 12abc" gives 12, "0x10" stops at the x and gives 0, and "- 5" gives 0 because a blank
    // follows the sign. Numbers beyond 32 bits stay at the limit instead of wrapping, so
    // 2147483648 reads as 2147483647.
    const Case cases[] = {
        {"12", 12},
        {" 12abc", 12},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"12 34", 12},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"", -99},    // empty: the default
        {"   ", -99}, // blanks only: the default
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"99999999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
    };
    std::string text = "[Numbers]\n";
    // Case i is stored under key Ki, so the loop below finds each text by its index. The default
    // of -99 is expected for blank values only, which tells "default used" from "parsed as 0".
    for (size_t i = 0; i < std::size(cases); ++i)
        text += "K" + std::to_string(i) + "=" + cases[i].value + "\n";
    Put(text);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(ProfileGetInt("numbers", "K" + std::to_string(i), -99, m_ini), cases[i].expected);
    }
    EXPECT_EQ(ProfileGetInt("Numbers", "Missing", 42, m_ini), 42);
}

TEST_F(Profile, WritesKeepEveryOtherLineByteForByte)
{
    Put("; settings of the lab PC\n"
        "[SYSTEM]\n"
        "# tuned by hand\n"
        "SET_CMD_WAIT_TIMEOUT = 10000   \n"
        "\n"
        "junk without equals\n"
        "[DISPLAY]\n"
        "Color=0x00FF00\n"
        "; trailing comment\n");
    ASSERT_TRUE(ProfileWriteInt("system", "set_cmd_wait_timeout", 5000, m_ini));
    ASSERT_TRUE(ProfileWriteString("SYSTEM", "BLOCK_DIV_PARAM", "4", m_ini));
    ASSERT_TRUE(ProfileWriteString("NETWORK", "RECV_TIMEOUT", "3000", m_ini));
    // The replaced value keeps the key's old spelling and the blanks on both sides of it. The new
    // key goes right behind the last key line of its section, ahead of the empty line and the line
    // without an equals sign. A new section goes to the end, set off by an empty line.
    EXPECT_EQ(Get(), "; settings of the lab PC\n"
                     "[SYSTEM]\n"
                     "# tuned by hand\n"
                     "SET_CMD_WAIT_TIMEOUT = 5000   \n"
                     "BLOCK_DIV_PARAM=4\n"
                     "\n"
                     "junk without equals\n"
                     "[DISPLAY]\n"
                     "Color=0x00FF00\n"
                     "; trailing comment\n"
                     "\n"
                     "[NETWORK]\n"
                     "RECV_TIMEOUT=3000\n");
    EXPECT_EQ(ProfileGetInt("SYSTEM", "SET_CMD_WAIT_TIMEOUT", 0, m_ini), 5000);
}

TEST_F(Profile, CrLfLinesAndByteOrderMarkAreKept)
{
    // The mark in front of [FILE] must be skipped when headers are matched, or the first section
    // would not be found. Added lines take CR LF like the rest, and the last line, which has no
    // line end, must get one before anything follows it.
    Put("\xEF\xBB\xBF[FILE]\r\nWORK_DIR=/w\r\n[DEBUG]\r\nCOMMUNICATION_LOG=1");
    EXPECT_EQ(ProfileGetString("FILE", "WORK_DIR", "", m_ini), "/w");
    EXPECT_EQ(ProfileGetInt("DEBUG", "COMMUNICATION_LOG", 0, m_ini), 1);
    ASSERT_TRUE(ProfileWriteString("FILE", "DATA_DIR", "/d", m_ini));
    ASSERT_TRUE(ProfileWriteString("DEBUG", "UNDELETE_TMP_FILE", "1", m_ini));
    ASSERT_TRUE(ProfileWriteString("Plugin", "PluginDir", "Plugin", m_ini));
    EXPECT_EQ(Get(), "\xEF\xBB\xBF[FILE]\r\nWORK_DIR=/w\r\nDATA_DIR=/d\r\n[DEBUG]\r\nCOMMUNICATION_LOG=1\r\n"
                     "UNDELETE_TMP_FILE=1\r\n\r\n[Plugin]\r\nPluginDir=Plugin\r\n");
}

TEST_F(Profile, NewFileAndKeyBehindLastLineWithoutLineEnd)
{
    ASSERT_TRUE(ProfileWriteString("A", "x", "1", m_ini));
    EXPECT_EQ(Get(), "[A]\nx=1\n");
    // Without a line end added first, the new key would run into the old value as "x=1Y=2".
    Put("[A]\nx=1");
    ASSERT_TRUE(ProfileWriteString("a", "Y", "2", m_ini));
    EXPECT_EQ(Get(), "[A]\nx=1\nY=2\n");
    // An empty section gets its key right behind the header.
    Put("[A]\n[B]\nz=3\n");
    ASSERT_TRUE(ProfileWriteString("A", "x", "1", m_ini));
    EXPECT_EQ(Get(), "[A]\nx=1\n[B]\nz=3\n");
}

TEST_F(Profile, DeletingKeysAndSections)
{
    Put("[Plugin]\n"
        "PluginDir=Plugin\n"
        "Module0=TW8400.so\n"
        "; keep me\n"
        "module0=duplicate.so\n"
        "[Other]\n"
        "Module0=stays\n"
        "[PLUGIN]\n"
        "Module1=TW2200.so\n");
    // nullopt deletes the key. Both module0 lines must go: if only the first did, the duplicate
    // behind it would become the value read.
    ASSERT_TRUE(ProfileWriteString("plugin", "MODULE0", std::nullopt, m_ini));
    EXPECT_EQ(ProfileGetString("Plugin", "Module0", "gone", m_ini), "gone");
    EXPECT_EQ(ProfileGetString("Other", "Module0", "", m_ini), "stays");
    EXPECT_EQ(Get(), "[Plugin]\nPluginDir=Plugin\n; keep me\n[Other]\nModule0=stays\n[PLUGIN]\nModule1=TW2200.so\n");

    // Both blocks named Plugin go, whatever their case, together with the comment inside;
    // otherwise the second block would keep the section alive.
    ASSERT_TRUE(ProfileDeleteSection("Plugin", m_ini));
    EXPECT_EQ(Get(), "[Other]\nModule0=stays\n");
    EXPECT_TRUE(ProfileKeys("Plugin", m_ini).empty());

    // Deleting what is not there changes nothing and creates no file.
    const std::string absent = m_folder / "absent.ini";
    EXPECT_TRUE(ProfileWriteString("S", "K", std::nullopt, absent));
    EXPECT_TRUE(ProfileDeleteSection("S", absent));
    EXPECT_FALSE(FileExists(absent));
}

TEST_F(Profile, SectionAndKeyLists)
{
    Put("[A]\nx=1\nX=2\ny=\n[b]\n[a]\nz=3\nnoequals\n");
    // A repeated name is listed once, in its first spelling and place. Keys are gathered over both
    // A blocks, and y is listed although its value is empty, while a line without an equals sign
    // is no key.
    EXPECT_EQ(ProfileSections(m_ini), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(ProfileKeys("a", m_ini), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(ProfileSections(m_folder / "missing.ini").empty());
}

TEST_F(Profile, NamesAndValuesThatWouldBreakTheFileAreRefused)
{
    Put("[A]\nx=1\n");
    struct Case {
        const char* section;
        const char* key;
        // A std::string rather than a pointer, so that the last case can carry a NUL: its length
        // of 4 counts n, u, l and the NUL itself.
        std::string value;
    };
    // Written out, these would read back as something else: ] ends a header early, = splits the
    // key in the wrong place, a leading [ or ; turns the line into a header or a comment, and a
    // line break in a value starts a new line.
    const Case cases[] = {
        {"", "k", "v"},         {"A]", "k", "v"},      {"A", "", "v"},
        {"A", "k=1", "v"},      {"A", "[k", "v"},      {"A", ";k", "v"},
        {"A", "k", "two\nlines"}, {"A", "k", "cr\r"}, {"A", "k", std::string("nul\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        std::string error;
        EXPECT_FALSE(ProfileWriteString(c.section, c.key, std::string_view(c.value), m_ini, &error));
        EXPECT_FALSE(error.empty());
    }
    // A refusal has to come before the file is touched, so nine refused writes leave it as it was.
    EXPECT_EQ(Get(), "[A]\nx=1\n");
}

TEST_F(Profile, UnwritableFolderGivesAClearError)
{
    // A folder below a regular file can never be created, whoever runs the test.
    const std::string blocker = m_folder / "blocker";
    ASSERT_TRUE(WriteFileAtomic(blocker, "x"));
    const std::string ini = blocker + "/sub/korundex.ini";
    std::string error;
    EXPECT_FALSE(ProfileWriteString("A", "k", "v", ini, &error));
    EXPECT_NE(error.find(ini), std::string::npos) << error;
    // The message must carry the system's own reason beside the path; a path that leads through a
    // regular file fails with ENOTDIR.
    EXPECT_NE(error.find(SystemErrorText(ENOTDIR)), std::string::npos) << error;
    EXPECT_EQ(ProfileGetString("A", "k", "def", ini), "def");
}

TEST_F(Profile, ReadOnlyFolderGivesAClearError)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    Put("[A]\nk=old\n");
    // Mode 0555 takes the write right from the folder, not from the file. The old value can still
    // be read, while putting a new file into the folder fails with EACCES.
    ASSERT_EQ(chmod(m_folder.Path().c_str(), 0555), 0);
    std::string error;
    EXPECT_FALSE(ProfileWriteString("A", "k", "new", m_ini, &error));
    chmod(m_folder.Path().c_str(), 0755);
    EXPECT_NE(error.find(m_ini), std::string::npos) << error;
    EXPECT_NE(error.find(SystemErrorText(EACCES)), std::string::npos) << error;
    EXPECT_EQ(ProfileGetString("A", "k", "", m_ini), "old");
}

TEST_F(Profile, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder in the file's place cannot be read as a file, even by root.
    ASSERT_TRUE(CreateFolderPath(m_ini));
    std::string error;
    // A failed read must not pass for an absent file: the write would then start from empty text
    // and replace whatever was there.
    EXPECT_FALSE(ProfileWriteString("A", "k", "v", m_ini, &error));
    EXPECT_NE(error.find(m_ini), std::string::npos) << error;
    EXPECT_TRUE(IsDirectory(m_ini));
}

TEST_F(Profile, Cp932ValuesFromWindowsReadAsUtf8)
{
    Put("[UNIT]\nName=\x81\x8E\nLabel=\xBF\xB9\xAF\xC4\n");
    EXPECT_EQ(ProfileGetString("UNIT", "Name", "", m_ini), "℃");
    EXPECT_EQ(ProfileGetString("UNIT", "Label", "", m_ini), "ｿｹｯﾄ");
    // Afterwards the file holds two encodings: the written Name is UTF-8, while Label keeps its
    // CP932 bytes because a write leaves other lines alone.
    ASSERT_TRUE(ProfileWriteString("UNIT", "Name", "℃", m_ini));
    EXPECT_EQ(Get(), "[UNIT]\nName=℃\nLabel=\xBF\xB9\xAF\xC4\n");
}

TEST_F(Profile, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kKeys = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run; the
        // rest is shared by reference and outlives them through the joins below.
        threads.emplace_back([&, t] {
            // Threads write to sections of their own but share one file, so reading, changing and
            // replacing it must act as one step. If two writers started from the same text, the
            // later one would drop the earlier one's key. The value t * 1000 + k names its writer:
            // thread 3, key 7 gives 3007.
            for (int k = 0; k < kKeys; ++k)
                if (!ProfileWriteInt("T" + std::to_string(t), "K" + std::to_string(k), t * 1000 + k, m_ini))
                    ++failures;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(ProfileGetInt("T" + std::to_string(t), "K" + std::to_string(k), -1, m_ini), t * 1000 + k);
}

TEST_F(Profile, AReaderNeverSeesAHalfWrittenFile)
{
    constexpr int kKeys = 200;
    std::string text = "[Data]\n";
    for (int k = 0; k < kKeys; ++k)
        text += "K" + std::to_string(k) + "=0123456789abcdef0123456789abcdef\n";
    // Marks the end of a complete file. The writer changes only [Data], so these bytes must close
    // every text the reader gets.
    const std::string tail = "[Tail]\nEnd=1\n";
    text += tail;
    Put(text);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        // 300 writes over 200 keys: K0 to K99 are written twice, K5 first with 5 and then with
        // 205. Each first write shortens a 32-character value to at most three digits, so the
        // file's length changes under the reader.
        for (int i = 0; i < 300; ++i)
            ProfileWriteInt("Data", "K" + std::to_string(i % kKeys), i, m_ini);
        done = true;
    });
    int reads = 0;
    int incomplete = 0;
    // Reads at least once even if the writer has already finished; a count of zero incomplete
    // reads would otherwise prove nothing.
    while (!done || reads == 0) {
        std::string seen;
        // The size test must come before the comparison, since subtracting from a shorter text's
        // size would wrap around.
        if (!ReadWholeFile(m_ini, seen) || seen.size() < tail.size() ||
            seen.compare(seen.size() - tail.size(), tail.size(), tail) != 0)
            ++incomplete;
        if (ProfileGetInt("Tail", "End", 0, m_ini) != 1)
            ++incomplete;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(incomplete, 0) << "of " << reads << " reads";
    // Overwriting must replace lines, not add them, so there are still 200 keys.
    EXPECT_EQ(ProfileKeys("Data", m_ini).size(), size_t(kKeys));
}

TEST_F(Profile, IniFileLocation)
{
    EnvGuard named(kIniFileVariable);
    // A value set by whoever runs the tests would otherwise take part in choosing the path. The
    // guard above brings it back at the end.
    unsetenv(kIniFileVariable);
    SetIniFileOverride(m_ini);
    EXPECT_EQ(IniFilePath(), m_ini);
    EXPECT_EQ(RegistryFilePath(), m_folder / "registry.ini");
    // An empty override means none, so the choice falls back to the folder of the executable.
    SetIniFileOverride("");
    EXPECT_EQ(IniFilePath(), IniFilePathFor(ExecutableDir()));

    // A run given a file of its own takes it (a relative name from the
    // working folder), and the registry file beside it; an empty name is none.
    setenv(kIniFileVariable, (m_folder / "sim/korundex.ini").c_str(), 1);
    EXPECT_EQ(IniFilePath(), m_folder / "sim/korundex.ini");
    EXPECT_EQ(RegistryFilePath(), m_folder / "sim/registry.ini");
    // The name is made absolute and its ".." folded away: sim/../own.ini is own.ini in the working
    // folder.
    setenv(kIniFileVariable, "sim/../own.ini", 1);
    EXPECT_EQ(IniFilePath(), FullPath("own.ini"));
    setenv(kIniFileVariable, "", 1);
    EXPECT_EQ(IniFilePath(), IniFilePathFor(ExecutableDir()));
    // The tests' override comes first.
    setenv(kIniFileVariable, (m_folder / "sim/korundex.ini").c_str(), 1);
    SetIniFileOverride(m_ini);
    EXPECT_EQ(IniFilePath(), m_ini);
    // No guard covers the override, so it is cleared by hand; left set, it would hide the later
    // choices.
    SetIniFileOverride("");
    unsetenv(kIniFileVariable);

    // A writable folder of the executable holds the file.
    EXPECT_EQ(IniFilePathFor(m_folder.Path()), m_folder / "korundex.ini");

    // Otherwise the user's configuration folder does.
    EnvGuard xdg("XDG_CONFIG_HOME");
    // Guarded as well because HOME decides the folder whenever XDG_CONFIG_HOME is unset or not
    // absolute.
    EnvGuard home("HOME");
    const std::string blocker = m_folder / "blocker";
    ASSERT_TRUE(WriteFileAtomic(blocker, "x"));
    // A path that cannot become a folder plays the executable's folder, which forces the fallback.
    const std::string unusable = blocker + "/bin";
    setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
    const std::string xdgIni = m_folder / "config/korundex/korundex.ini";
    EXPECT_EQ(IniFilePathFor(unusable), xdgIni);
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (m_folder / "home").c_str(), 1);
    EXPECT_EQ(IniFilePathFor(unusable), m_folder / "home/.config/korundex/korundex.ini");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1); // not absolute: ignored
    EXPECT_EQ(IniFilePathFor(unusable), m_folder / "home/.config/korundex/korundex.ini");

    // The folder is created on the first write.
    ASSERT_TRUE(ProfileWriteString("SYSTEM", "K", "1", xdgIni));
    EXPECT_EQ(ProfileGetInt("SYSTEM", "K", 0, xdgIni), 1);
}
