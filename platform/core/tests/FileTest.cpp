/*
 * Exercises the file layer on real files and pipes: sequential and positioned transfers,
 * reopening, identity, access modes, reserved space, and the replacement of whole files. The tests
 * share a fixture that gives each of them its own m_folder; Content reads a result back, and
 * Entries lists the folder so that a leftover temporary file shows. Starting files are mostly made
 * with WriteFileAtomic, so a fault there surfaces in many tests at once. Handles are plain
 * descriptors, which lets the tests pass them to fcntl and hand pipe ends to ReadFile and
 * WriteFile.
 */
#include "platform/core/File.h"
#include "platform/core/FileIdentity.h"

#include "platform/core/Paths.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

class FileIo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Valid()); }

    // A failed read is recorded as a test failure but does not stop the caller, which then
    // compares whatever text was left.
    std::string Content(const std::string& path)
    {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path, text));
        return text;
    }
    // Directory order is unspecified, so the names are sorted to compare with a fixed list. The
    // iterator leaves out only the dot entries; a temporary file with a hidden name would still be
    // listed.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder m_folder;
};

} // namespace

TEST_F(FileIo, PositionsBeyondFourGigabytes)
{
    const std::string path = m_folder / "big.smf";
    const FileHandle h = OpenFile(path, FileAccess::CreateReadWrite);
    ASSERT_NE(h, kInvalidFile);
    // 5 GiB does not fit in 32 bits, so an offset narrowed anywhere on the way would come back as
    // a different number. The cast comes before the shift for the same reason.
    const int64_t fiveGiB = int64_t(5) << 30;
    ASSERT_EQ(SeekFile(h, fiveGiB, 0), fiveGiB);
    // Seeking past the end stores nothing; this write is what makes the file 5 GiB + 4 bytes long,
    // with a hole before the tail. A file system with a smaller size limit refuses it, which is no
    // fault of the code under test.
    if (WriteFile(h, "tail", 4) != 4) {
        CloseFile(h);
        GTEST_SKIP() << "the temporary folder cannot hold a 5 GiB sparse file: " << SystemErrorText(errno);
    }
    EXPECT_EQ(FileLength(h), fiveGiB + 4);
    EXPECT_EQ(FilePosition(h), fiveGiB + 4);
    EXPECT_EQ(SeekFile(h, -4, 2), fiveGiB);
    char buffer[16] = {};
    EXPECT_EQ(ReadFile(h, buffer, sizeof buffer), 4); // short: the end of the file
    EXPECT_EQ(std::string(buffer, 4), "tail");
    // The read left the position at 5 GiB + 4, so moving back by 5 GiB + 2 relative to it lands on
    // 2, inside the hole.
    EXPECT_EQ(SeekFile(h, -(fiveGiB + 2), 1), 2);
    EXPECT_EQ(ReadFile(h, buffer, 2), 2);
    EXPECT_EQ(buffer[0], 0) << "the hole reads as zeros";
    EXPECT_TRUE(TruncateFile(h, fiveGiB));
    EXPECT_EQ(FileLength(h), fiveGiB);
    CloseFile(h);
}

TEST_F(FileIo, ShortReadAtTheEndAndBadSeeks)
{
    const std::string path = m_folder / "ten";
    ASSERT_TRUE(WriteFileAtomic(path, "0123456789"));
    const FileHandle h = OpenFile(path, FileAccess::Read);
    ASSERT_NE(h, kInvalidFile);
    char buffer[100];
    EXPECT_EQ(SeekFile(h, 3, 0), 3);
    // Origins are 0 for the start, 1 for the current position and 2 for the end; 3 names none of
    // them.
    EXPECT_EQ(SeekFile(h, 1, 3), -1) << "unknown origin";
    EXPECT_EQ(FilePosition(h), 3) << "a refused seek does not move";
    // From position 3 this would lead to -97, before the start of the file.
    EXPECT_EQ(SeekFile(h, -100, 1), -1);
    EXPECT_EQ(FilePosition(h), 3);
    // Seven bytes remain from position 3 of ten. The next read returns 0, which means the end of
    // the file, while -1 is kept for errors.
    EXPECT_EQ(ReadFile(h, buffer, sizeof buffer), 7);
    EXPECT_EQ(ReadFile(h, buffer, sizeof buffer), 0);
    EXPECT_EQ(ReadFile(h, buffer, -1), -1);
    EXPECT_EQ(WriteFile(h, "x", 1), -1) << "opened for reading only";
    CloseFile(h);
}

TEST_F(FileIo, ReadsAtAPositionWithoutMovingTheFilesOwn)
{
    const std::string path = m_folder / "ten";
    ASSERT_TRUE(WriteFileAtomic(path, "0123456789"));
    const FileHandle h = OpenFile(path, FileAccess::Read);
    ASSERT_NE(h, kInvalidFile);
    char buffer[100] = {};
    ASSERT_EQ(SeekFile(h, 2, 0), 2);
    EXPECT_EQ(ReadFileAt(h, 6, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "678");
    EXPECT_EQ(FilePosition(h), 2);
    EXPECT_EQ(ReadFileAt(h, 8, buffer, sizeof buffer), 2) << "short at the end";
    EXPECT_EQ(ReadFileAt(h, 10, buffer, sizeof buffer), 0);
    EXPECT_EQ(ReadFileAt(h, -1, buffer, 1), -1);
    EXPECT_EQ(ReadFileAt(h, 0, nullptr, 1), -1);
    // The sequential read goes on from 2, proving by content as well as by FilePosition that the
    // positioned reads did not disturb it.
    EXPECT_EQ(ReadFile(h, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "23");
    CloseFile(h);
}

// A file opened again is the one the handle has open, even once its name
// is gone or names another file; the two positions are apart.
TEST_F(FileIo, AFileOpenedAgainIsTheOpenOneWhateverItsNameBecame)
{
    const std::string path = m_folder / "data";
    ASSERT_TRUE(WriteFileAtomic(path, "0123456789"));
    const FileHandle h = OpenFile(path, FileAccess::Read);
    ASSERT_NE(h, kInvalidFile);
    ASSERT_EQ(SeekFile(h, 7, 0), 7);
    // The name is removed and then given to a new file of 12 bytes, while h still holds the old
    // one of 10. Reopening by path would therefore show in both the content and the length below.
    ASSERT_TRUE(RemoveFile(path));
    ASSERT_TRUE(WriteFileAtomic(path, "another file"));
    const FileHandle again = ReopenFile(h, FileAccess::Read);
    ASSERT_NE(again, kInvalidFile);
    char buffer[16] = {};
    EXPECT_EQ(ReadFile(again, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // The new handle has read four bytes from its own start; had the two shared one position, h
    // would no longer stand at 7.
    EXPECT_EQ(FilePosition(h), 7);
    EXPECT_EQ(FileLength(again), 10);
    CloseFile(again);
    std::string error;
    // A mode that may create a file makes no sense for one that is already open, so these are
    // refused with a message.
    for (FileAccess creating : {FileAccess::CreateReadWrite, FileAccess::OpenOrCreate, FileAccess::Append})
        EXPECT_EQ(ReopenFile(h, creating, &error), kInvalidFile);
    EXPECT_FALSE(error.empty());
    CloseFile(h);
    EXPECT_EQ(ReopenFile(kInvalidFile, FileAccess::Read), kInvalidFile);
}

// A file's identity tells a replaced, cut or rewritten file from the one
// looked at before, and a named pipe from a file; neither the look nor an
// open for reading waits for a pipe's writer.
TEST_F(FileIo, AFilesIdentityAndANamedPipeThatIsNeverWaitedFor)
{
    const std::string path = m_folder / "data";
    ASSERT_TRUE(WriteFileAtomic(path, "0123456789"));
    FileIdentity first, again;
    ASSERT_TRUE(GetFileIdentity(path, first));
    EXPECT_TRUE(first.regular);
    EXPECT_EQ(first.length, 10);
    const FileHandle h = OpenFile(path, FileAccess::Read);
    ASSERT_NE(h, kInvalidFile);
    // Identity taken through a handle must equal identity taken by path, so that a caller can
    // check that the file it opened is the one it looked at.
    ASSERT_TRUE(GetFileIdentity(h, again));
    EXPECT_EQ(again, first);
    CloseFile(h);
    // The replacement is written while the old file still exists, so the two cannot share an inode
    // number. Equal length and content must not make them compare equal.
    ASSERT_TRUE(WriteFileAtomic(path, "0123456789")); // the same bytes, another file
    ASSERT_TRUE(GetFileIdentity(path, again));
    EXPECT_NE(again.inode, first.inode);
    EXPECT_FALSE(again == first);
    std::string error;
    EXPECT_FALSE(GetFileIdentity(m_folder / "none", again, &error));
    EXPECT_NE(error.find("none"), std::string::npos);

    const std::string pipe = m_folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(GetFileIdentity(pipe, again));
    EXPECT_FALSE(again.regular);
    // A plain open of a pipe for reading blocks until a writer appears. It runs on another thread
    // so that the test can notice this and fail instead of hanging.
    auto opened = std::async(std::launch::async, [&] { return OpenFile(pipe, FileAccess::Read); });
    if (opened.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Let the open that waits for a writer go before failing.
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        // The future's destructor waits for its task, so returning with the open still blocked
        // would hang the test. The writer stays open until get has collected the reader.
        ADD_FAILURE() << "the open of a named pipe waited for a writer";
        CloseFile(opened.get());
        close(writer);
        return;
    }
    const FileHandle p = opened.get();
    ASSERT_NE(p, kInvalidFile);
    char byte = 0;
    EXPECT_EQ(ReadFile(p, &byte, 1), 0) << "no writer: the pipe reads as ended, as a blocking one would";
    CloseFile(p);
}

TEST_F(FileIo, WritesAtAPositionWithoutMovingTheFilesOwn)
{
    const std::string path = m_folder / "ten";
    ASSERT_TRUE(WriteFileAtomic(path, "0123456789"));
    const FileHandle h = OpenFile(path, FileAccess::ReadWrite);
    ASSERT_NE(h, kInvalidFile);
    ASSERT_EQ(SeekFile(h, 2, 0), 2);
    EXPECT_EQ(WriteFileAt(h, 6, "abc", 3), 3);
    EXPECT_EQ(FilePosition(h), 2);
    // The file is 10 bytes long here, so writing at 12 leaves bytes 10 and 11 as the gap and makes
    // the length 13.
    EXPECT_EQ(WriteFileAt(h, 12, "z", 1), 1) << "past the end: the gap reads as zeros";
    EXPECT_EQ(WriteFileAt(h, -1, "z", 1), -1);
    EXPECT_EQ(WriteFileAt(h, 0, nullptr, 1), -1);
    CloseFile(h);
    // The explicit length of 13 is needed because a plain literal would end at the first NUL.
    EXPECT_EQ(Content(path), std::string("012345abc9\0\0z", 13));
    const FileHandle readOnly = OpenFile(path, FileAccess::Read);
    EXPECT_EQ(WriteFileAt(readOnly, 0, "x", 1), -1);
    CloseFile(readOnly);
}

TEST_F(FileIo, ReservedSpaceGrowsTheFileWithZerosAndNeverCutsIt)
{
    const std::string path = m_folder / "reserved";
    ASSERT_TRUE(WriteFileAtomic(path, "head"));
    const FileHandle h = OpenFile(path, FileAccess::ReadWrite);
    ASSERT_NE(h, kInvalidFile);
    if (!ReserveFileSpace(h, 1 << 20)) {
        // errno is saved at once, since closing the file may change it. Only a file system without
        // support excuses the failure; any other error fails the test.
        const int err = errno;
        CloseFile(h);
        ASSERT_EQ(err, EOPNOTSUPP) << SystemErrorText(err);
        GTEST_SKIP() << "the temporary folder's file system reserves no space";
    }
    EXPECT_EQ(FileLength(h), 1 << 20);
    EXPECT_TRUE(ReserveFileSpace(h, 10));
    EXPECT_EQ(FileLength(h), 1 << 20) << "a longer file keeps its length";
    EXPECT_FALSE(ReserveFileSpace(h, -1));
    // Cutting to 6 keeps the four original bytes and two of the reserved ones, which shows that
    // reserved space reads as zeros.
    EXPECT_TRUE(TruncateFile(h, 6));
    CloseFile(h);
    EXPECT_EQ(Content(path), std::string("head\0\0", 6));
    const FileHandle readOnly = OpenFile(path, FileAccess::Read);
    EXPECT_FALSE(ReserveFileSpace(readOnly, 100));
    CloseFile(readOnly);
    EXPECT_EQ(Content(path).size(), 6u);
}

TEST_F(FileIo, AccessModes)
{
    const std::string path = m_folder / "data.csv";
    const std::string missing = m_folder / "missing.csv";
    std::string error;

    EXPECT_EQ(OpenFile(missing, FileAccess::Read, &error), kInvalidFile);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_NE(error.find(SystemErrorText(ENOENT)), std::string::npos) << error;
    EXPECT_EQ(OpenFile(missing, FileAccess::ReadWrite), kInvalidFile);
    // On POSIX systems a folder can be opened for reading, so refusing it takes a check of its own
    // in OpenFile.
    EXPECT_EQ(OpenFile(m_folder.Path(), FileAccess::Read, &error), kInvalidFile) << "a folder is no file";

    struct Case {
        FileAccess access;
        const char* expected; // after writing "NEW" into "old content"
    };
    const Case cases[] = {
        {FileAccess::ReadWrite, "NEW content"},
        {FileAccess::CreateReadWrite, "NEW"},
        {FileAccess::OpenOrCreate, "NEW content"},
        {FileAccess::Append, "old contentNEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(WriteFileAtomic(path, "old content"));
        const FileHandle h = OpenFile(path, c.access, &error);
        ASSERT_NE(h, kInvalidFile) << error;
        // The flag belongs to the descriptor and must be present for each access mode; without it
        // a child process would keep the file open after exec.
        EXPECT_NE(fcntl(h, F_GETFD) & FD_CLOEXEC, 0) << "children must not inherit files";
        // Three bytes go over the eleven of the old content: modes that keep it show the rest
        // after NEW, the truncating one shows NEW alone, and Append ignores the start position.
        EXPECT_EQ(WriteFile(h, "NEW", 3), 3);
        CloseFile(h);
        EXPECT_EQ(Content(path), c.expected);
    }

    // The backslash must be taken as a folder separator. On Linux it is an ordinary name
    // character, so an unconverted path would create a file elsewhere and the FileExists check
    // below would fail.
    const FileHandle created = OpenFile(m_folder.Path() + "\\created", FileAccess::OpenOrCreate);
    ASSERT_NE(created, kInvalidFile);
    EXPECT_EQ(FileLength(created), 0);
    CloseFile(created);
    EXPECT_TRUE(FileExists(m_folder / "created"));
}

TEST_F(FileIo, ReadsAndWritesLoopOverPartialTransfers)
{
    // A pipe hands reads over in pieces as the writer produces them.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    constexpr int64_t kSize = 1 << 20;
    std::vector<char> sent(kSize);
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats. A lost piece of
    // 1000 bytes shifts it by 232 and so shows in the comparison.
    for (int64_t i = 0; i < kSize; ++i)
        sent[size_t(i)] = char(i * 7);
    // The writer needs its own thread: a pipe holds far less than 1 MiB by default, so writing
    // everything before reading would block for good.
    std::thread writer([&] {
        for (int64_t at = 0; at < kSize; at += 1000)
            WriteFile(fds[1], sent.data() + at, std::min<int64_t>(1000, kSize - at));
        // Closing the write end is what lets the last read below return 0 instead of waiting for
        // more data.
        close(fds[1]);
    });
    std::vector<char> got(kSize + 10);
    // A single read call on a pipe returns what is there at the moment, so getting the full size
    // in one ReadFile proves that it loops.
    EXPECT_EQ(ReadFile(fds[0], got.data(), kSize), kSize);
    writer.join();
    got.resize(kSize);
    EXPECT_EQ(got, sent);
    EXPECT_EQ(ReadFile(fds[0], got.data(), 10), 0);
    close(fds[0]);
}

TEST_F(FileIo, AtomicWriteReplacesKeepingModeAndLinks)
{
    const std::string path = m_folder / "korundex.ini";
    ASSERT_TRUE(WriteFileAtomic(path, "first"));
    // A replacement is a new file with a mode of its own, so the old mode has to be carried over
    // explicitly. 0640 is set by hand to differ from the usual default.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomic(path, "second"));
    EXPECT_EQ(Content(path), "second");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link to the file stays a link; the file it names gets the content.
    ASSERT_EQ(symlink("korundex.ini", (m_folder / "link.ini").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomic(m_folder / "link.ini", "third"));
    // lstat looks at the link itself, where stat would follow it. A rename onto the link's own
    // name would have turned it into a regular file.
    ASSERT_EQ(lstat((m_folder / "link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Content(path), "third");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"korundex.ini", "link.ini"})) << "no temporary file left";
}

TEST_F(FileIo, FailedAtomicWriteLeavesNothingBehind)
{
    // The target is a folder: the temporary file is written, the rename fails.
    ASSERT_TRUE(CreateFolderPath(m_folder / "target"));
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(m_folder / "target", "data", &error));
    EXPECT_NE(error.find(m_folder / "target"), std::string::npos) << error;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"target"}));

    // Here not even the temporary file can be created. The message must still name the path the
    // caller asked for.
    EXPECT_FALSE(WriteFileAtomic(m_folder / "no/such/folder/file", "data", &error));
    EXPECT_NE(error.find(m_folder / "no/such/folder/file"), std::string::npos) << error;
}

TEST_F(FileIo, ReplacementFileShowsNothingUntilCommitted)
{
    const std::string path = m_folder / "out.csv";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    std::string error;
    {
        ReplacementFile file;
        ASSERT_TRUE(file.Open(path, &error)) << error;
        ASSERT_TRUE(file.Write("new ", 4));
        ASSERT_TRUE(file.Write("rows", 4));
        EXPECT_EQ(Content(path), "old") << "the target keeps its content while the new one is written";
        // The second entry is the temporary file. It lies in the target's own folder, as a rename
        // cannot cross file systems.
        EXPECT_EQ(Entries().size(), 2u);
        // Destroyed uncommitted: as if the run had been stopped.
    }
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.csv"}));

    ReplacementFile file;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    ASSERT_TRUE(file.Write("new rows", 8));
    ASSERT_TRUE(file.Commit(&error)) << error;
    // Commit closes the object, and the same object can be opened again for a further replacement,
    // as is done below.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Content(path), "new rows");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.csv"}));

    // A write after a discard fails and says why.
    ASSERT_TRUE(file.Open(path, &error));
    file.Discard();
    // The path must survive Discard, since the error of this late write names it.
    EXPECT_FALSE(file.Write("x", 1, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(file.Open(m_folder / "no/such/folder/file", &error));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.csv"}));
}

TEST_F(FileIo, WholeFileHelpers)
{
    const std::string log = m_folder / "Error.log";
    std::string error;
    // The first append finds no file and must create it; the second must add to its end.
    ASSERT_TRUE(AppendToFile(log, "one\n", &error)) << error;
    ASSERT_TRUE(AppendToFile(log, "two\n", &error)) << error;
    EXPECT_EQ(Content(log), "one\ntwo\n");

    // Old text is preset so that the failed read must be seen to clear it; a caller that ignores
    // the result then gets nothing instead of stale data.
    std::string text = "stale";
    EXPECT_FALSE(ReadWholeFile(m_folder / "missing", text, &error));
    EXPECT_TRUE(text.empty());
    EXPECT_NE(error.find(m_folder / "missing"), std::string::npos) << error;

    ASSERT_TRUE(WriteFileAtomic(m_folder / "empty", ""));
    EXPECT_TRUE(ReadWholeFile(m_folder / "empty", text));
    EXPECT_TRUE(text.empty());

    EXPECT_FALSE(AppendToFile(m_folder / "no/folder.log", "x", &error));
    EXPECT_NE(error.find("no/folder.log"), std::string::npos) << error;
}

namespace {

// Changes path's mode to mode and, when the tests run as
// root, its owner changed to owner (-1 keeps it).
void SetMode(const std::string& path, mode_t mode, int owner = -1)
{
    if (owner >= 0 && geteuid() == 0) {
        // A fatal assertion leaves only this helper, so the calling test goes on after a failure
        // here. The group id of -1 keeps the group as it is.
        ASSERT_EQ(chown(path.c_str(), uid_t(owner), gid_t(-1)), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

} // namespace

// A file whose mode keeps the user from writing it is protected for every
// user, root included: the mode, not root's power to override it, says what
// the owner meant.
TEST_F(FileIo, WriteProtectionIsReadFromTheFilesMode)
{
    const std::string path = m_folder / "data.csv";
    EXPECT_FALSE(IsWriteProtected(path)) << "no file yet";
    ASSERT_TRUE(WriteFileAtomic(path, "x"));
    struct Case {
        mode_t mode;
        bool protectedFile;
    };
    // The write bit alone decides: 0200 can be written though not read and is not protected, while
    // 0400 and 0000 are. MayReplaceFile must agree with IsWriteProtected in each case.
    for (const Case& c : {Case{0644, false}, Case{0444, true}, Case{0200, false}, Case{0400, true},
                          Case{0000, true}}) {
        SetMode(path, c.mode);
        EXPECT_EQ(IsWriteProtected(path), c.protectedFile) << std::oct << c.mode;
        std::string error;
        EXPECT_EQ(MayReplaceFile(path, &error), !c.protectedFile) << std::oct << c.mode;
        if (c.protectedFile) {
            EXPECT_EQ(error, "Cannot replace '" + path + "': the file is write-protected");
        }
    }
    SetMode(path, 0644);
    EXPECT_FALSE(IsWriteProtected(m_folder.Path())) << "a folder is no file to protect";
    // Changing a file's owner takes privilege, and SetMode skips that step for other users, so
    // this part would test nothing new for them.
    if (geteuid() == 0) {
        // Another user's file: root may write it unless nobody may.
        SetMode(path, 0644, 65534);
        EXPECT_FALSE(IsWriteProtected(path));
        SetMode(path, 0444, 65534);
        EXPECT_TRUE(IsWriteProtected(path));
    }
}

TEST_F(FileIo, AWriteProtectedFileIsNeverReplaced)
{
    const std::string path = m_folder / "out.csv";
    ASSERT_TRUE(WriteFileAtomic(path, "mine"));
    SetMode(path, 0444);
    std::string error;
    // A rename needs write permission on the folder only, so the system would let a read-only file
    // be replaced. The refusal has to come from an explicit check before any temporary file is
    // made.
    EXPECT_FALSE(WriteFileAtomic(path, "new", &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("write-protected"), std::string::npos) << error;
    ReplacementFile file;
    EXPECT_FALSE(file.Open(path, &error));
    EXPECT_FALSE(file.IsOpen());
    // Nor through a link to it.
    ASSERT_EQ(symlink(path.c_str(), (m_folder / "link.csv").c_str()), 0);
    // The check must follow the link: the mode that counts is that of the file it names.
    EXPECT_FALSE(WriteFileAtomic(m_folder / "link.csv", "new", &error));
    EXPECT_EQ(Content(path), "mine");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.csv", "out.csv"})) << "no temporary file is left";

    // Once the user lifts the protection the file is replaced, keeping its mode.
    SetMode(path, 0640);
    ASSERT_TRUE(WriteFileAtomic(path, "new", &error)) << error;
    EXPECT_EQ(Content(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
