// Files in the simulated instrument's storages: count, list, block read, delete.

#include "testing/sim/SimInstrument.h"

#include <gtest/gtest.h>

using namespace kxsim;

namespace {

// 121 bytes with CR, LF and NUL among them: blocks of 60, 60 and 1.
std::string Contents121()
{
    // The byte at index i is i * 7 modulo 256: index 0 gives NUL, index 38 gives 266 - 256 = 10
    // (LF), and index 75 gives 525 - 512 = 13 (CR). The last byte, at index 120, is 72 and not
    // zero, so it stands out from the padding behind it.
    std::string s;
    for (int i = 0; i < 121; ++i)
        s += char(i * 7);
    return s;
}

// GoogleTest builds a new fixture for each test, so a file deleted in one is back in the next.
struct SimStorages : ::testing::Test {
    SimStorages()
    {
        sim.AddFile(1, "DATA0001.DAT", Contents121(), "2026/12/12 10/20/30");
        sim.AddFile(1, "DATA0002.DAT", "abc", "2026/12/13 00/00/00");
        // Storage 2 exists but holds no files, which lets the tests tell an empty storage from an
        // absent one such as 3.
        sim.AddStorage(2);
    }
    SimInstrument sim;
};

} // namespace

TEST_F(SimStorages, CountAndListTheFiles)
{
    // The answer is the file count and the bytes in use: 121 + 3 = 124.
    EXPECT_EQ(sim.Handle("IFC 1\r"), "*00 2,124\r");
    EXPECT_EQ(sim.Handle("IFC 2\r"), "*00 0,0\r");
    EXPECT_EQ(sim.Handle("IFL 1, 1\r"), "*00 DATA0001.DAT,121,2026/12/12 10/20/30\r");
    EXPECT_EQ(sim.Handle("IFL 1, 2\r"), "*00 DATA0002.DAT,3,2026/12/13 00/00/00\r");
    // 8589934592 is 2 to the power 33, so the size must pass through without being cut to 32 bits.
    // The file count stays 0.
    sim.SetStorageReportedSize(2, 8589934592LL);
    EXPECT_EQ(sim.Handle("IFC 2\r"), "*00 0,8589934592\r");
}

TEST_F(SimStorages, MissingThingsAreOutOfRange)
{
    EXPECT_EQ(sim.Handle("IFC 3\r"), "e03\r");
    // File numbers start at 1. With two files, 0 and 3 are the nearest numbers outside the range;
    // in the empty storage even 1 is outside.
    EXPECT_EQ(sim.Handle("IFL 1, 0\r"), "e03\r");
    EXPECT_EQ(sim.Handle("IFL 1, 3\r"), "e03\r");
    EXPECT_EQ(sim.Handle("IFL 2, 1\r"), "e03\r");
    EXPECT_EQ(sim.Handle("RMF 1, NOFILE, 0\r"), "e03\r");
    // 121 bytes make blocks 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(sim.Handle("RMF 1, DATA0001, 3\r"), "e03\r");
    EXPECT_EQ(sim.Handle("RMF 1, DATA0001, -1\r"), "e03\r");
    EXPECT_EQ(sim.Handle("RMF 3, DATA0001, 0\r"), "e03\r");
    EXPECT_EQ(sim.Handle("EDE 1, NOFILE.DAT\r"), "e03\r");
    // EFA reports an absent storage as e05, where the commands above answer e03; an existing
    // storage without files is accepted.
    EXPECT_EQ(sim.Handle("EFA 3\r"), "e05\r");
    EXPECT_EQ(sim.Handle("EFA 2\r"), "*00\r");
}

TEST_F(SimStorages, BlocksReassembleTheFile)
{
    std::string copy;
    for (int block = 0; block < 3; ++block) {
        const std::string a = sim.Handle("RMF 1, DATA0001, " + std::to_string(block) + "\r");
        // A block answer is "*0" and 60 data bytes with no CR behind them. Its end is known by
        // length alone, since the data may itself contain a CR.
        ASSERT_EQ(a.size(), 62u) << block;
        EXPECT_EQ(a.substr(0, 2), "*0");
        // The file length decides how much is kept: 60, 60, then 121 - 120 = 1 byte.
        copy += a.substr(2, std::min<size_t>(60, 121 - copy.size()));
        // Here index 2 is the file's last byte, and the 59 zeros after it fill the answer up to
        // 62.
        if (block == 2) {
            EXPECT_EQ(a.substr(3), std::string(59, '\0')); // the last block is padded
        }
    }
    EXPECT_EQ(copy, Contents121());
    // The full name finds it too.
    EXPECT_EQ(sim.Handle("RMF 1, DATA0002.DAT, 0\r"), "*0abc" + std::string(57, '\0'));
}

TEST_F(SimStorages, DeleteRemovesTheEntry)
{
    EXPECT_EQ(sim.Handle("EDE 1, DATA0001.DAT\r"), "*00\r");
    EXPECT_EQ(sim.Handle("IFC 1\r"), "*00 1,3\r");
    // The list closes up after a delete: DATA0002.DAT was number 2 and now answers as number 1.
    EXPECT_EQ(sim.Handle("IFL 1, 1\r"), "*00 DATA0002.DAT,3,2026/12/13 00/00/00\r");
    EXPECT_EQ(sim.Handle("EDE 1, DATA0001.DAT\r"), "e03\r");
    // This has to stop the test on failure, because the next line indexes the first element.
    ASSERT_EQ(sim.Files(1).size(), 1u);
    EXPECT_EQ(sim.Files(1)[0].name, "DATA0002.DAT");
}

TEST_F(SimStorages, EmptyFileHasOneEmptyBlock)
{
    // A length of 0 still gives a readable block 0, all padding, while block 1 is already out of
    // range.
    sim.AddFile(2, "EMPTY.DAT", "", "");
    EXPECT_EQ(sim.Handle("RMF 2, EMPTY, 0\r"), "*0" + std::string(60, '\0'));
    EXPECT_EQ(sim.Handle("RMF 2, EMPTY, 1\r"), "e03\r");
}

// The storages each family's instrument comes with: the main unit's
// recordings listed, read back block by block and finished; the TW8400's
// memory card is not inserted.
TEST(SimFamilyStorages, TheMainUnitHoldsRecordingsAndTheCardIsMissing)
{
    struct Case {
        const SimDialect& dialect;
        // Appended to the text answers only; block answers carry no terminator.
        std::string end;
        std::string count;
        std::string first;
        std::string missingCard; // the answer for a storage that is not there
    };
    const Case cases[] = {
        {SimDialect::Tw8400(), "\r", "*00 2,31457280", "*00 TW8DATA1.DAT,1536,2026/01/15 10/20/30", "e03"},
        {SimDialect::Tw2200(), "\r\n", "*00 1,1048576", "*00 TW2DATA.DAT,1200,2026/02/03 12/00/00", "e3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialect.Name());
        SimInstrument sim(c.dialect);
        EXPECT_EQ(sim.Handle("IFC 1\r"), c.missingCard + c.end) << "nothing until asked for";
        sim.AddFamilyStorages();
        EXPECT_EQ(sim.Handle("IFC 1\r"), c.count + c.end);
        EXPECT_EQ(sim.Handle("IFL 1, 1\r"), c.first + c.end);
        EXPECT_EQ(sim.Handle("IFC 2\r"), c.missingCard + c.end);
        EXPECT_EQ(sim.Handle("EFA 1\r"), "*00" + c.end);
        // The list is held in a local vector, so the reference to its first file stays valid
        // during the commands below.
        const std::vector<SimFile> files = sim.Files(1);
        ASSERT_FALSE(files.empty());
        const SimFile& file = files.front();
        const std::string base = file.name.substr(0, file.name.find('.'));
        std::string copy;
        // The block count is the size divided by 60, rounded up: 1536 bytes take 26 reads (1560
        // bytes) and the resize cuts 24 padding bytes, while 1200 bytes take exactly 20.
        for (size_t block = 0; block * 60 < file.contents.size(); ++block)
            copy += sim.Handle("RMF 1, " + base + ", " + std::to_string(block) + "\r").substr(2, 60);
        copy.resize(file.contents.size());
        EXPECT_EQ(copy, StoredFileContents(file.name, int64_t(file.contents.size())));
        // If the contents repeated every 60 bytes, a read that ignored the block number would pass
        // the comparison above.
        EXPECT_NE(copy.substr(0, 60), copy.substr(60, 60)) << "blocks differ";
    }
}
