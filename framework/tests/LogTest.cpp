/*
 * Checks the process-wide log against real files: how a record looks on disk, when the log counts
 * as on, and whether records survive threads and library start-up. A test opens the log with
 * InitLogFile, or through the ini and InitFrameworkLibrary, writes with PutLog, then reads the
 * file back through ReadAll and Lines. The log's state outlives a single test, so the fixture
 * resets it before and after; otherwise the first file opened would also serve the tests that
 * follow.
 */
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Log.h"
#include "framework/Settings.h"
#include "framework/Texts.h"
#include "framework/tests/TempIni.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    // Binary mode hands over the bytes as they stand on disk. A missing file gives an empty
    // string, just as an empty one does.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A closing line end adds no empty element, so "one\n" counts as one line; a last line without
    // its line end still counts.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A caller that forwards its own arguments.
void ForwardToLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PutLog(format, args);
    va_end(args);
}

// The stamp takes 22 characters: bracket, 10 for the date, space, 8 for the time, bracket, space.
// The tests cut it off with substr(22), so both must change together.
const std::regex kStamp(R"(^\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] )");

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLogForTesting(); }
    void TearDown() override { ResetLogForTesting(); }
    TempIni m_ini;
};

TEST_F(LogTest, RecordsAreStampedAndAppendedToAnEmptiedFile)
{
    const fs::path path = m_ini.Dir() / "text.log";
    std::ofstream(path) << "left from the last run\n";

    PutLog("before the log is on\n");
    EXPECT_EQ(IsLogInit(), 0);
    InitLogFile(path.string());
    ASSERT_EQ(IsLogInit(), 1);
    EXPECT_EQ(ReadAll(path), "") << "setting the log up empties the file";

    PutLog("device %d: %s\n", 3, "opened");
    // With no line end here, the next record lands on the same line: seven records make the six
    // lines expected below.
    PutLog("%s", "no line end");
    PutLog(" and the next record\n");
    const std::string long_text(5000, 'x');
    PutLog("%s\n", long_text.c_str());
    PutLog("Japanese 標準 %s\n", "℃");
    // A literal 0 is also a null pointer constant, so it could be mistaken for a va_list where
    // that type is a pointer.
    PutLog("%d is a value, not a va_list\n", 0);
    ForwardToLog("forwarded %s %d\n", "text", 7);

    const std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 6u);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_search(line, kStamp)) << line;
    EXPECT_EQ(lines[0].substr(22), "device 3: opened");
    // Two spaces follow the second stamp: its own and the one that begins the record's text.
    const std::regex joined(R"(^\[[0-9/: ]{19}\] no line end\[[0-9/: ]{19}\]  and the next record$)");
    EXPECT_TRUE(std::regex_match(lines[1], joined)) << "the format supplies the line end: " << lines[1];
    EXPECT_EQ(lines[2].substr(22), long_text) << "a long record is not cut";
    EXPECT_EQ(lines[3].substr(22), "Japanese 標準 ℃");
    EXPECT_EQ(lines[4].substr(22), "0 is a value, not a va_list");
    EXPECT_EQ(lines[5].substr(22), "forwarded text 7");
}

TEST_F(LogTest, IsSetUpOnceAndStaysOff)
{
    InitLogFile("");
    EXPECT_EQ(IsLogInit(), 0) << "an empty path leaves the log off";
    InitLogFile((m_ini.Dir() / "no-such-folder" / "x.log").string());
    EXPECT_EQ(IsLogInit(), 0) << "a file that cannot be created leaves the log off";

    // The two failed tries above did not use up the one set-up, so this path is still accepted.
    const fs::path first = m_ini.Dir() / "first.log";
    const fs::path second = m_ini.Dir() / "second.log";
    InitLogFile(first.string());
    InitLogFile(second.string());
    PutLog("one\n");
    EXPECT_FALSE(fs::exists(second)) << "a second set-up is ignored";
    EXPECT_EQ(Lines(ReadAll(first)).size(), 1u);

    // The log file vanishing later loses records silently, without harm.
    fs::remove(first);
    // A folder under the log's name keeps the next record from simply creating the file again.
    fs::create_directory(first);
    PutLog("lost\n");
}

TEST_F(LogTest, ConcurrentRecordsStayWhole)
{
    const fs::path path = m_ini.Dir() / "threads.log";
    InitLogFile(path.string());
    ASSERT_EQ(IsLogInit(), 1);

    constexpr int kThreads = 8;
    constexpr int kRecords = 200;
    const std::string payload(300, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kRecords; ++i)
                PutLog("thread %d record %d %s end\n", t, i, payload.c_str());
        });
    for (std::thread& th : threads)
        th.join();

    const std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), size_t(kThreads * kRecords));
    // One digit is matched for the thread, so kThreads may not go above 10 without changing the
    // pattern.
    const std::regex whole(R"(^\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] thread (\d) record (\d+) p{300} end$)");
    std::vector<std::vector<int>> next(kThreads, std::vector<int>(1, 0));
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line.substr(0, 80);
        const int t = std::stoi(m[1]);
        EXPECT_EQ(std::stoi(m[2]), next[t][0]++) << "records of one thread keep their order";
    }
}

TEST_F(LogTest, LibraryStartUpOpensTheLogNamedInTheIni)
{
    // The name is taken in the log folder: the executable's, the test's own here.
    const std::string name = "fwsettings-" + std::to_string(std::random_device()()) + ".log";
    const fs::path path = fs::path(GetLogDir()) / name;
    m_ini.Write("FILE", "LOG_FILE", name);
    InitFrameworkLibrary();
    EXPECT_EQ(IsLogInit(), 1);
    PutLog("started\n");
    EXPECT_EQ(Lines(ReadAll(path)).size(), 1u);
    std::error_code ec;
    fs::remove(path, ec);
    // The string table is registered too.
    EXPECT_EQ(GetIFTypeStr(1), "RS232C");
}

} // namespace
