/*
 * Checks the path helpers in two groups: those that work on the text of a path, and those that ask
 * or change the file system. Backslashes are accepted as separators, and results use forward
 * slashes. Tests that create files work inside a ScratchFolder, and failures are judged by the
 * error text, which must name the file or folder concerned. The last two tests change environment
 * variables of the whole process and put them back at the end, so nothing else may depend on those
 * variables meanwhile.
 */
#include "platform/core/Paths.h"

#include "platform/core/File.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

using namespace platform;

TEST(Paths, FolderAndFileParts)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
    };
    // The split is at the last separator: "/x/y/" has the folder "/x/y" and an empty name. The
    // folder loses its trailing separators, so "a//b" gives "a", except that the root stays "/". A
    // bare name has an empty folder.
    const Case cases[] = {
        {"C:\\App\\X.exe", "C:/App", "X.exe"},
        {"data\\run\\rec.smf", "data/run", "rec.smf"},
        {"/var/lib/korundex/korundex.ini", "/var/lib/korundex", "korundex.ini"},
        {"/x/y/", "/x/y", ""},
        {"/file", "/", "file"},
        {"a//b", "a", "b"},
        {"name.csv", "", "name.csv"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileDir(c.path), c.dir);
        EXPECT_EQ(FileName(c.path), c.name);
    }
    // Only the kind of separator changes; the trailing one stays, whereas FullPath drops it.
    EXPECT_EQ(NormalizeSeparators("a\\b/c\\"), "a/b/c/");
}

TEST(Paths, JoinUsesOneSeparator)
{
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    // Separators on both sides of the joint collapse into one, as in "/a\" with "\b". An empty
    // folder adds none, otherwise the relative name "b" would turn into "/b".
    const Case cases[] = {
        {"/a", "b", "/a/b"},   {"/a/", "b", "/a/b"}, {"/a\\", "\\b", "/a/b"}, {"/", "b", "/b"},
        {"", "b", "b"},        {"a", "b\\c", "a/b/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
        EXPECT_EQ(JoinPath(c.dir, c.name), c.joined);
    }
}

TEST(Paths, FullPathResolvesDotsLexically)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here(cwd);
    struct Case {
        std::string path;
        std::string full;
    };
    // Resolved from the text alone, so the paths need not exist: in "/a/./b/../c" the dot vanishes
    // and ".." takes back "b", leaving "/a/c". A ".." at the root has nothing to take back and is
    // dropped. Relative paths start from the working directory, and an empty one gives that
    // directory itself.
    const Case cases[] = {
        {"/a/./b/../c", "/a/c"},
        {"/../x", "/x"},
        {"\\a\\b\\..", "/a"},
        {"/a//b/", "/a/b"},
        {"/", "/"},
        {"x/y", JoinPath(here, "x/y")},
        {"./x/../y", JoinPath(here, "y")},
        {"", here == "/" ? "/" : here},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FullPath(c.path), c.full);
    }
}

TEST(Paths, ExecutableIsThisTest)
{
    const std::string exe = ExecutablePath();
    // This is the name of the test binary, so renaming the build target means changing it here
    // too.
    EXPECT_EQ(FileName(exe), "platform_core_tests");
    EXPECT_EQ(ExecutableDir(), FileDir(exe));
    EXPECT_TRUE(IsDirectory(ExecutableDir()));
}

TEST(Paths, CreateFolderPathMakesEveryLevel)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    // Three levels are missing and the separators are mixed, so every level must be made and both
    // kinds understood.
    const std::string nested = folder.Path() + "\\a\\b/c";
    std::string error;
    ASSERT_TRUE(CreateFolderPath(nested, &error)) << error;
    EXPECT_TRUE(IsDirectory(folder / "a/b/c"));
    EXPECT_TRUE(IsWritableDirectory(folder / "a/b/c"));
    EXPECT_TRUE(CreateFolderPath(nested + "/", &error)) << "an existing folder is success";
}

TEST(Paths, CreateFolderPathNamesTheFailingFolder)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    ASSERT_TRUE(WriteFileAtomic(folder / "plain", "x"));

    std::string error;
    // The error must quote "plain", the level that blocks the way, rather than the whole path
    // asked for.
    EXPECT_FALSE(CreateFolderPath(folder / "plain/x/y", &error));
    EXPECT_NE(error.find("'" + (folder / "plain") + "'"), std::string::npos) << error;

    // A file in the place of the last folder is a failure, unlike a folder that already exists.
    EXPECT_FALSE(CreateFolderPath(folder / "plain", &error));
    EXPECT_NE(error.find(folder / "plain"), std::string::npos) << error;

    EXPECT_FALSE(CreateFolderPath("", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(IsWritableDirectory(folder / "plain"));
}

TEST(Paths, RenameReplacesAndRemoveReports)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    ASSERT_TRUE(WriteFileAtomic(folder / "new", "new"));
    ASSERT_TRUE(WriteFileAtomic(folder / "old", "old"));
    std::string error;
    // The target exists already; reading "new" back from it shows that it was replaced.
    ASSERT_TRUE(RenameFile(folder / "new", folder.Path() + "\\old", &error)) << error;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(folder / "old", text));
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(FileExists(folder / "new"));

    // The source went away with the first rename, so this one fails with ENOENT, and the error
    // must carry both the path and the system's reason.
    EXPECT_FALSE(RenameFile(folder / "new", folder / "other", &error));
    EXPECT_NE(error.find(folder / "new"), std::string::npos) << error;
    EXPECT_NE(error.find(SystemErrorText(ENOENT)), std::string::npos) << error;

    EXPECT_TRUE(RemoveFile(folder / "old", &error)) << error;
    EXPECT_FALSE(RemoveFile(folder / "old", &error));
    EXPECT_NE(error.find(folder / "old"), std::string::npos) << error;
}

// One file under another spelling, a hard link or a symbolic link is the
// same file; a copy of it, a missing file or a folder of it is not.
TEST(Paths, SameFileComparesDeviceAndInode)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    ASSERT_TRUE(WriteFileAtomic(folder / "data.dat", "records"));
    // Same content under another inode, which shows that content does not count.
    ASSERT_TRUE(WriteFileAtomic(folder / "copy.dat", "records"));
    ASSERT_EQ(link((folder / "data.dat").c_str(), (folder / "hard.dat").c_str()), 0);
    // A symbolic link has an inode of its own, so SameFile has to follow it to the target to find
    // a match.
    ASSERT_EQ(symlink((folder / "data.dat").c_str(), (folder / "soft.dat").c_str()), 0);
    const std::string data = folder / "data.dat";
    struct Case {
        std::string other;
        bool same;
    };
    const Case cases[] = {
        {data, true},
        {folder.Path() + "/./data.dat", true},
        {folder.Path() + "//data.dat", true},
        {folder.Path() + "\\data.dat", true},
        {folder / "hard.dat", true},
        {folder / "soft.dat", true},
        {folder / "copy.dat", false},
        {folder / "missing.dat", false},
        {folder.Path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        EXPECT_EQ(SameFile(data, c.other), c.same);
        // Asked both ways round, because the answer must not depend on the order of the arguments.
        EXPECT_EQ(SameFile(c.other, data), c.same);
    }
    // A missing file has no device and inode to compare, so it does not even match itself.
    EXPECT_FALSE(SameFile(folder / "missing.dat", folder / "missing.dat"));
}

TEST(Paths, UniqueFoldersAreNeverShared)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string error;
    // Two calls with the same parent and prefix must each make a new folder under a different
    // name.
    const std::string a = CreateUniqueFolder(folder.Path(), "$conv-", &error);
    const std::string b = CreateUniqueFolder(folder.Path(), "$conv-", &error);
    ASSERT_FALSE(a.empty()) << error;
    ASSERT_FALSE(b.empty()) << error;
    EXPECT_NE(a, b);
    EXPECT_TRUE(IsDirectory(a));
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    EXPECT_EQ(FileName(a).rfind("$conv-", 0), 0u) << a;
    EXPECT_EQ(FileDir(a), folder.Path());

    // Only an empty folder goes; the refusal names it.
    ASSERT_TRUE(WriteFileAtomic(JoinPath(a, "x"), "x"));
    EXPECT_FALSE(RemoveFolder(a, &error));
    EXPECT_NE(error.find(a), std::string::npos) << error;
    ASSERT_TRUE(RemoveFile(JoinPath(a, "x")));
    EXPECT_TRUE(RemoveFolder(a, &error)) << error;
    EXPECT_FALSE(FileExists(a));

    // Failure is reported as an empty path; a missing parent is not created along the way.
    EXPECT_TRUE(CreateUniqueFolder(folder / "missing", "$conv-", &error).empty());
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(Paths, TempDirAndErrorTexts)
{
    const char* saved = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the text that getenv returned; from here on saved
    // serves only to tell whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp/", 1);
    EXPECT_EQ(TempDir(), "/var/tmp");
    unsetenv("TMPDIR");
    EXPECT_EQ(TempDir(), "/tmp");
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (saved)
        setenv("TMPDIR", savedValue.c_str(), 1);

    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    // No such error number exists, yet the caller must still get some text to show.
    EXPECT_FALSE(SystemErrorText(123456).empty());
}

TEST(Paths, DocumentsDirFollowsTheUsersFolders)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Valid());
    // Keeps whether the variable was set apart from its value, since an empty variable and an
    // unset one must be restored differently.
    const auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return std::make_pair(v != nullptr, std::string(v ? v : ""));
    };
    const auto home = keep("HOME");
    const auto xdg = keep("XDG_DOCUMENTS_DIR");

    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("HOME", folder.Path().c_str(), 1);
    EXPECT_EQ(DocumentsDir(), folder.Path()) << "no Documents folder: the home folder";
    ASSERT_TRUE(CreateFolderPath(folder / "Documents"));
    EXPECT_EQ(DocumentsDir(), folder / "Documents");
    ASSERT_TRUE(CreateFolderPath(folder / "Papers"));
    // The trailing separator must not show up in the result.
    setenv("XDG_DOCUMENTS_DIR", (folder / "Papers/").c_str(), 1);
    EXPECT_EQ(DocumentsDir(), folder / "Papers");
    setenv("XDG_DOCUMENTS_DIR", (folder / "Missing").c_str(), 1);
    EXPECT_EQ(DocumentsDir(), folder / "Documents") << "a folder that is not there is passed over";
    // A relative home is not accepted and XDG_DOCUMENTS_DIR still names a missing folder, so only
    // the temporary folder is left.
    setenv("HOME", "relative", 1);
    EXPECT_EQ(DocumentsDir(), TempDir());

    for (const auto& [name, value] : {std::make_pair("HOME", home), std::make_pair("XDG_DOCUMENTS_DIR", xdg)}) {
        if (value.first)
            setenv(name, value.second.c_str(), 1);
        else
            unsetenv(name);
    }
}
