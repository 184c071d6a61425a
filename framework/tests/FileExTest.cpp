/*
 * Checks the file class against real files: opening by flags, reading, writing, seeking and
 * reading lines. Each test works in a new temporary folder, prepares its files with standard
 * streams and then drives one CFileEx through Open, the operations and often Close. The results
 * follow a fixed pattern the tests rely on: 1 or 0 for success or failure, byte counts for
 * transfers, -1 for a position or length that cannot be given, and null when Gets has no line.
 * Calls share the file position, so the order of calls within a test matters.
 */
#include "framework/FileEx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Two random numbers in the name keep test processes running at the same time out of each
        // other's folders.
        m_dir = fs::temp_directory_path() / ("kx-fileex-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(m_dir, ec);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::string MakeFile(const std::string& name, const std::string& content) const
    {
        const std::string p = PathOf(name);
        // Binary mode keeps CR and LF bytes as given. The temporary stream is closed at the end of
        // the statement, so the bytes are on file before the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

    // Reads the bytes through a stream of its own, independent of the class under test.
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
};

TEST_F(FileExTest, NewObjectIsClosedWithNoNameAndZeroUserData)
{
    CFileEx f;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetFileName(), "");
    EXPECT_EQ(f.GetUserData(), 0u);
    EXPECT_EQ(f.GetFileHandle(), platform::kInvalidFile);
    // The value has its top bit set, so storing it in a narrower type would show.
    f.SetUserData(0xDEADBEEF);
    EXPECT_EQ(f.GetUserData(), 0xDEADBEEFu);
}

// How each open flag treats a missing and an existing file, and whether the
// opened file can be written.
struct OpenCase {
    uint32_t flags;
    bool exists;
    int result;
    bool emptied;  // existing content gone after the open
    bool writable;
};

// Runs each row on a file of its own. The rows show that 0x1001 creates a missing file and empties
// an existing one, while 0x1000 alone opens an existing file for writing with its content kept and
// creates nothing.
TEST_F(FileExTest, OpenFlagsTable)
{
    const OpenCase cases[] = {
        {0x0000, false, 0, false, false},
        {0x0000, true, 1, false, false},
        {0x0002, false, 0, false, false},
        {0x0002, true, 1, false, true},
        {0x1001, false, 1, false, true},
        {0x1001, true, 1, true, true},
        {0x0001, true, 1, true, true},
        {0x1000, false, 0, false, false}, // create without write does not create
        {0x1000, true, 1, false, true},
        {0x1001 | 0x0020, true, 1, true, true}, // share field accepted
        {0x0000 | 0x0030, true, 1, false, false},
    };
    int i = 0;
    for (const OpenCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(i) + " flags 0x" + std::to_string(c.flags));
        const std::string p = PathOf("open" + std::to_string(i++) + ".bin");
        // MakeFile adds the test folder itself, so it is given the bare file name instead of the
        // full path.
        if (c.exists)
            MakeFile(fs::path(p).filename().string(), "old content");
        CFileEx f;
        ASSERT_EQ(f.Open(p.c_str(), c.flags), c.result);
        EXPECT_EQ(bool(f.IsOpen()), c.result == 1);
        if (c.result != 1) {
            EXPECT_EQ(f.GetFileName(), "");
            // The rows that fail all start without a file, so this shows that a refused open has
            // not created one.
            EXPECT_FALSE(fs::exists(p));
            continue;
        }
        EXPECT_EQ(f.GetFileName(), p);
        // "old content" is 11 bytes long; a file that was emptied or newly created has length 0.
        EXPECT_EQ(f.GetLength(), c.emptied || !c.exists ? 0 : 11);
        EXPECT_EQ(f.Write("xy", 2), c.writable ? 2 : 0);
        f.Close();
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(f.GetFileName(), "");
    }
}

TEST_F(FileExTest, FailedOpenAndCloseOnClosedObject)
{
    CFileEx f;
    EXPECT_EQ(f.Open(PathOf("missing").c_str(), 0), 0);
    EXPECT_EQ(f.Open(nullptr, 0x1001), 0);
    EXPECT_EQ(f.Open("", 0x1001), 0);
    // Opening a folder for reading can succeed at system level, so the class has to refuse it
    // itself.
    EXPECT_EQ(f.Open(m_dir.string().c_str(), 0), 0); // a folder is no file
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    // Operations on a closed object fail without harm.
    char buf[8];
    EXPECT_EQ(f.Read(buf, 8), 0);
    EXPECT_EQ(f.Write(buf, 8), 0);
    EXPECT_EQ(f.Seek(0, 0), -1);
    EXPECT_EQ(f.GetLength(), -1);
    EXPECT_EQ(f.GetPosition(), -1);
    EXPECT_EQ(f.Gets(buf, 8), nullptr);
}

TEST_F(FileExTest, ReopeningReleasesTheFirstHandle)
{
    const std::string a = MakeFile("a.txt", "a");
    const std::string b = MakeFile("b.txt", "bb");
    CFileEx f;
    ASSERT_EQ(f.Open(a.c_str(), 0), 1);
    // The first file must be closed before the second is opened; in the other order the second
    // would get a different descriptor.
    const platform::FileHandle first = f.GetFileHandle();
    ASSERT_EQ(f.Open(b.c_str(), 0), 1);
    // The lowest free descriptor is reused: the first one was released.
    EXPECT_EQ(f.GetFileHandle(), first);
    EXPECT_EQ(f.GetFileName(), b);
    EXPECT_EQ(f.GetLength(), 2);
    // A failed reopen leaves the object closed.
    EXPECT_EQ(f.Open(PathOf("missing").c_str(), 0), 0);
    EXPECT_FALSE(f.IsOpen());
}

// The origins are 0 for the start, 1 for the current position and 2 for the end. In a file of 10
// bytes the calls go to 4, then 7, then 10 - 2 = 8, and the refused calls after that leave the
// position at 8.
TEST_F(FileExTest, SeekOriginsAndBadOrigin)
{
    const std::string p = MakeFile("seek.bin", "0123456789");
    CFileEx f;
    ASSERT_EQ(f.Open(p.c_str(), 0), 1);
    EXPECT_EQ(f.Seek(4, 0), 4);
    EXPECT_EQ(f.Seek(3, 1), 7);
    EXPECT_EQ(f.Seek(-2, 2), 8);
    EXPECT_EQ(f.Seek(5, 3), -1);
    EXPECT_EQ(f.Seek(5, -1), -1);
    EXPECT_EQ(f.GetPosition(), 8);
    EXPECT_EQ(f.Seek(-20, 1), -1); // before the start
    EXPECT_EQ(f.GetPosition(), 8);
    char c[4] = {};
    EXPECT_EQ(f.Read(c, 4), 2); // short read at the end
    EXPECT_EQ(std::string(c, 2), "89");
    EXPECT_EQ(f.Read(c, 4), 0);
}

TEST_F(FileExTest, WritesAtAPositionReservesAndSetsTheLength)
{
    const std::string p = MakeFile("at.bin", "0123456789");
    CFileEx f;
    EXPECT_EQ(f.WriteAt(0, "x", 1), 0) << "closed";
    EXPECT_EQ(f.Reserve(10), 0);
    EXPECT_EQ(f.SetLength(0), 0);
    ASSERT_EQ(f.Open(p.c_str(), CFileEx::modeReadWrite), 1);
    ASSERT_EQ(f.Seek(1, 0), 1);
    EXPECT_EQ(f.WriteAt(4, "abcd", 4), 4);
    EXPECT_EQ(f.GetPosition(), 1) << "the position stays";
    EXPECT_EQ(f.WriteAt(-1, "x", 1), 0);
    EXPECT_EQ(f.WriteAt(0, nullptr, 1), 0);
    // A file system may not support reserving space, so the length is checked only if the call
    // succeeds.
    if (f.Reserve(4096) == 1)
        EXPECT_EQ(f.GetLength(), 4096);
    // Gives 12 bytes whether Reserve worked or not: it cuts the file from 4096 or extends it from
    // 10, and the two added bytes are zeros either way.
    EXPECT_EQ(f.SetLength(12), 1);
    EXPECT_EQ(f.SetLength(-1), 0);
    f.Close();
    // The length is passed explicitly because a string built from the literal alone would end at
    // its first NUL.
    EXPECT_EQ(Contents(p), std::string("0123abcd89\0\0", 12));
}

// Every line Gets returns for a file, until it gives null.
std::vector<std::string> AllLines(CFileEx& f, int size)
{
    std::vector<std::string> lines;
    std::vector<char> buf(size_t(size) + 1, '#');
    while (char* s = f.Gets(buf.data(), size)) {
        EXPECT_EQ(s, buf.data());
        lines.emplace_back(s);
        // Ends the loop if Gets ever stops advancing and keeps returning lines.
        if (lines.size() > 1000)
            break;
    }
    return lines;
}

struct GetsCase {
    const char* name;
    std::string content;
    int size;
    std::vector<std::string> lines;
};

// Gets stores at most size - 1 bytes, drops the line feed and keeps a CR. With size 5, "abcd\nef"
// fills the buffer with "abcd" before the line feed is seen, so the next call returns an empty
// line and the one after it "ef".
TEST_F(FileExTest, GetsTable)
{
    const GetsCase cases[] = {
        {"lf", "one\ntwo\n", 64, {"one", "two"}},
        {"crlf keeps cr", "one\r\ntwo\r\n", 64, {"one\r", "two\r"}},
        {"no final newline", "one\ntwo", 64, {"one", "two"}},
        {"empty lines", "\n\nx\n", 64, {"", "", "x"}},
        {"empty file", "", 64, {}},
        {"line longer than buffer", "abcdefghij\nxy\n", 5, {"abcd", "efgh", "ij", "xy"}},
        {"line exactly size-1", "abcd\nef", 5, {"abcd", "", "ef"}},
        {"crlf at the end of the block", "abc\r\nd\n", 6, {"abc\r", "d"}},
        {"crlf split by the block", "abc\r\nd\n", 5, {"abc\r", "", "d"}},
        {"size 2 reads a byte at a time", "ab\nc", 2, {"a", "b", "", "c"}},
        {"cp932 text", "\x83\x65\x83\x58\x83\x67\n\x93\xfa\n", 64, {"\x83\x65\x83\x58\x83\x67", "\x93\xfa"}},
    };
    for (const GetsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = MakeFile("gets.txt", c.content);
        CFileEx f;
        ASSERT_EQ(f.Open(p.c_str(), 0), 1);
        EXPECT_EQ(AllLines(f, c.size), c.lines);
        // Whatever Gets reads ahead, the position must count just the bytes it has handed out,
        // which at the end is the whole file.
        EXPECT_EQ(f.GetPosition(), int64_t(c.content.size()));
    }
}

TEST_F(FileExTest, GetsKeepsLineBoundariesAroundANulByte)
{
    // The string read first looks like "a" to C code, yet the bytes up to the line feed are used
    // up, so the next call starts at "next" and not at "b".
    const std::string p = MakeFile("nul.txt", std::string("a\0b\nnext\n", 9));
    CFileEx f;
    ASSERT_EQ(f.Open(p.c_str(), 0), 1);
    char buf[64];
    ASSERT_NE(f.Gets(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "a");
    ASSERT_NE(f.Gets(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "next");
}

// A size of 1 has room for the terminator alone, so no progress would be possible. Such calls
// change neither the buffer nor the position.
TEST_F(FileExTest, GetsRefusesUnusableBuffers)
{
    const std::string p = MakeFile("x.txt", "abc\n");
    CFileEx f;
    ASSERT_EQ(f.Open(p.c_str(), 0), 1);
    char buf[4] = {'z', 'z', 'z', 'z'};
    EXPECT_EQ(f.Gets(buf, 1), nullptr);
    EXPECT_EQ(f.Gets(buf, 0), nullptr);
    EXPECT_EQ(f.Gets(buf, -5), nullptr);
    EXPECT_EQ(f.Gets(nullptr, 4), nullptr);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(f.GetPosition(), 0);
}

TEST_F(FileExTest, GetsOnWriteOnlyDataReadsWhatWasWritten)
{
    const std::string p = PathOf("rw.txt");
    CFileEx f;
    ASSERT_EQ(f.Open(p.c_str(), 0x1001), 1);
    ASSERT_EQ(f.Write("first\r\nsecond", 13), 13);
    ASSERT_EQ(f.Seek(0, 0), 0);
    char buf[32];
    ASSERT_NE(f.Gets(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "first\r");
    // "first", CR and LF make 7 bytes; the position stands after the line feed, not at the end of
    // a block read ahead.
    EXPECT_EQ(f.GetPosition(), 7);
    f.Close();
    EXPECT_EQ(Contents(p), "first\r\nsecond");
}

TEST_F(FileExTest, PositionsBeyondFourGiB)
{
    // Writing this far out leaves a hole before the data, which takes little disk space on file
    // systems with sparse files.
    const int64_t far = (int64_t(5) << 30) + 3; // past both the 2 and the 4 GiB marks
    const std::string p = PathOf("sparse.bin");
    CFileEx f;
    ASSERT_EQ(f.Open(p.c_str(), 0x1001), 1);
    ASSERT_EQ(f.Seek(far, 0), far);
    ASSERT_EQ(f.Write("line one\nrest", 13), 13);
    EXPECT_EQ(f.GetLength(), far + 13);
    EXPECT_EQ(f.GetPosition(), far + 13);
    f.Close();

    // Opened with 0x0002 because 0x1001 would empty the file.
    ASSERT_EQ(f.Open(p.c_str(), 0x0002), 1);
    EXPECT_EQ(f.GetLength(), far + 13);
    EXPECT_EQ(f.Seek(-13, 2), far);
    char buf[32];
    ASSERT_NE(f.Gets(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "line one");
    // "line one" and its line feed are 9 bytes, so the position after the first line must also be
    // right beyond 32 bits.
    EXPECT_EQ(f.GetPosition(), far + 9);
    ASSERT_NE(f.Gets(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "rest");
    EXPECT_EQ(f.Gets(buf, sizeof buf), nullptr);
    EXPECT_EQ(f.Seek(-(far + 13), 1), 0);
    // An offset cut to 32 bits would be 0 here and the file would not move.
    EXPECT_EQ(f.Seek(int64_t(1) << 32, 1), int64_t(1) << 32);
    // Filled with ones so that the zeros found afterwards must come from the read.
    char zero[4] = {1, 1, 1, 1};
    EXPECT_EQ(f.Read(zero, 4), 4); // the hole reads as zeros
    EXPECT_EQ(std::string(zero, 4), std::string(4, '\0'));
}

} // namespace
