// The spreadsheet transfer against a fake workbook: the conversation of a
// whole run, rows beyond a sheet, the last sheet, busy and failing
// spreadsheets, when the workbook is saved, a full ring, the program's path
// checks and the system's client, which has no DDE.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "FakeWorkbook.h"
#include "app/export/ExcelTransfer.h"
#include "app/export/ExportStrings.h"
#include "framework/tests/TempIni.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "testing/WaitUntil.h"

namespace {

using testing_support::WaitUntil;

// Gives a time on 5 June 2024 for the transfer's clock. tm_year counts from 1900 and tm_mon from
// zero, so the month 5 is June.
std::tm At(int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 5;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The fixture puts a settings file and the program file it names into a temporary folder, and its
// helpers follow one cycle: Make, Start, Push, WaitSent, Flush. The transfer works on its own
// thread, so a test waits for a state before it looks at the result. An ASSERT that fails in a
// void helper leaves only the helper; the test itself goes on.
class ExcelTransferTest : public ::testing::Test {
protected:
    ExcelTransferTest()
    {
        excel = (folder.Dir() / "EXCEL.EXE").string();
        platform::WriteFileAtomic(excel, "");
        folder.Write("DDE_EXCEL", "EXCEL_PATH", excel);
    }
    ~ExcelTransferTest() override
    {
        // Quit comes before the members go, so that a test left early by an ASSERT leaves no
        // thread reading the clock in now. The pointer is null where a test has reset it.
        if (transfer)
            transfer->Quit();
    }

    // A transfer over a fake workbook, its thread started.
    void Make(int rowsPerSheet = 65536)
    {
        auto fake = std::make_unique<FakeWorkbook>();
        // Taken before the move hands the workbook to the transfer. Logs can still be read after
        // Quit, but not once the transfer is reset.
        book = fake.get();
        TransferTiming timing;
        timing.startWaitMs = 0;
        timing.retryPauseMs = 0;
        timing.idleWaitMs = 5;
        timing.quitWaitMs = 20000;
        timing.rowsPerSheet = rowsPerSheet;
        // Reads the member at each call, so a test can move the clock between two cycles.
        timing.now = [this] { return now; };
        transfer = std::make_unique<CExcelTransfer>(std::move(fake), timing);
        ASSERT_TRUE(transfer->Begin());
    }
    // Channels 1..n transferred, kinds 1, 2, 3, ... named "Ch1", ...
    TransferSetup Setup(int n, int firstKind = 1)
    {
        TransferSetup s;
        s.dataFolder = folder.Dir().string();
        for (int i = 0; i < n; ++i)
            s.channels[size_t(i)] = {int8_t(firstKind + i), "Ch" + std::to_string(i + 1)};
        s.deviceCode = 401;
        s.connectMode = 1;
        s.maxChannels = 300;
        return s;
    }
    // Starts a cycle and waits until it transfers or has failed.
    bool Start(const TransferSetup& setup, uint32_t intervalUs = 500000)
    {
        if (!transfer->PostSetup(setup, intervalUs) || !transfer->PostStart())
            return false;
        // A failure text ends the wait too, so a refused start is reported without sitting out the
        // timeout. The second look at IsTransferring tells the two endings apart.
        return WaitUntil([&] { return transfer->IsTransferring() || transfer->GetLastFailure() != ""; }) &&
               transfer->IsTransferring();
    }
    // A record whose field of channel c is "<row>.<c>".
    static std::vector<char> Record(int64_t row)
    {
        // The zeros end the text in each field, as the memcpy below brings no terminator.
        std::vector<char> r(CExcelTransfer::kRecordSize, 0);
        for (int c = 0; c < CExcelTransfer::kFieldCount; ++c) {
            // Channels count from 1: field 0 of record 7 reads "7.1", field 1 "7.2", so a value in
            // the log shows its record and channel.
            const std::string text = std::to_string(row) + "." + std::to_string(c + 1);
            std::memcpy(r.data() + c * CExcelTransfer::kFieldSize, text.data(), text.size());
        }
        return r;
    }
    // Pushes records first .. first + n - 1, waiting for room as a producer
    // that keeps pace would.
    void Push(int64_t first, int64_t n)
    {
        for (int64_t i = first; i < first + n; ++i) {
            const std::vector<char> r = Record(i);
            // 0 means stored, 1 a full ring, -1 no running transfer. A refused record is offered
            // again, so the order holds, but each refusal by a full ring counts as a drop.
            while (transfer->PushRecord(r.data()) != 0) {
                ASSERT_TRUE(transfer->IsTransferring()) << "record " << i;
                // A slot comes free as records are sent, so the loop waits for this count to
                // change. An ended transfer stops the wait as well, and the ASSERT above then
                // reports it.
                const int64_t sent = transfer->GetRecordsSent();
                ASSERT_TRUE(WaitUntil([&] { return transfer->GetRecordsSent() != sent || !transfer->IsTransferring(); }));
            }
        }
    }
    bool WaitSent(int64_t n)
    {
        // The wait accepts n or more but the result exactly n, so a record counted twice fails
        // here. A disconnect ends the wait early.
        return WaitUntil([&] { return transfer->GetRecordsSent() >= n || transfer->IsDisconnected(); }) &&
               transfer->GetRecordsSent() == n;
    }
    void Flush()
    {
        // This is only a request to the thread. Once it shows as disconnected, the workbook is
        // saved and the conversations have ended.
        transfer->RequestFlush();
        ASSERT_TRUE(WaitUntil([&] { return transfer->IsDisconnected(); }));
    }

    // Members are destroyed in reverse order, so the transfer goes first, while its folder and
    // clock still exist.
    TempIni folder;
    std::string excel;
    std::tm now = At(3, 4, 5);
    FakeWorkbook* book = nullptr;
    std::unique_ptr<CExcelTransfer> transfer;
};

TEST_F(ExcelTransferTest, ThreeChannelsMakeThisConversation)
{
    Make();
    ASSERT_TRUE(Start(Setup(3)));
    Push(1, 2);
    ASSERT_TRUE(WaitSent(2));
    Flush();
    // The thread logs "uninit" as it ends, so Quit has to come before the log is compared.
    transfer->Quit();
    const std::string book0 = folder.Dir().string() + "/DDE/20240605/DDE030405.xls";
    // The whole log is compared, so the order counts as well: the file gets its name before
    // anything is written, and the header precedes the rows. Channels begin at column 3, because
    // count and time take the first two. The second record's time is (2 - 1) x 500 = 500 ms.
    EXPECT_EQ(book->Log(), (std::vector<std::string>{
                               "init",
                               "start " + excel,
                               "connect Excel Sheet1",
                               "execute Sheet1 [Save.As(\"" + book0 + "\")]",
                               "execute Sheet1 [APP.ACTIVATE]",
                               "execute Sheet1 [ACTIVATE(\"SHEET1\")] async",
                               "execute Sheet1 [COLUMN.WIDTH(12,\"R7C2:R65536C2\")]",
                               "execute Sheet1 [SELECT(\"R7C1\")]",
                               "poke Sheet1 R1C1 TW8400",
                               "poke Sheet1 R2C1 Sample Speed = 500ms",
                               "poke Sheet1 R3C1 Trigger Time = 2024/06/05 03:04:05",
                               "poke Sheet1 R5C3:R5C3 CH1-Voltage",
                               "poke Sheet1 R5C4:R5C4 CH2-TC",
                               "poke Sheet1 R5C5:R5C5 CH3-RTD",
                               "poke Sheet1 R6C1:R6C2 Count\tTime",
                               "poke Sheet1 R6C3:R6C5 Ch1\tCh2\tCh3",
                               "poke Sheet1 R7C1:R7C5 1\t0\t1.1\t1.2\t1.3",
                               "poke Sheet1 R8C1:R8C5 2\t500\t2.1\t2.2\t2.3",
                               "execute Sheet1 [Save]",
                               "disconnect Sheet1",
                               "uninit",
                           }));
    EXPECT_TRUE(platform::IsDirectory(folder.Dir().string() + "/DDE/20240605"));
    EXPECT_EQ(book->LiveStrings(), 0u);
    EXPECT_EQ(book->OpenConversations(), 0u);
}

// Without a channel the records are still taken and counted as sent, but none leads to a poke, not
// even for its count and time.
TEST_F(ExcelTransferTest, WithoutChannelsOnlyTheHeaderIsWritten)
{
    Make();
    ASSERT_TRUE(Start(Setup(0)));
    Push(1, 3);
    ASSERT_TRUE(WaitSent(3));
    Flush();
    std::vector<std::string> pokes;
    for (const std::string& line : book->Log())
        if (line.rfind("poke", 0) == 0)
            pokes.push_back(line);
    EXPECT_EQ(pokes, (std::vector<std::string>{"poke Sheet1 R1C1 TW8400", "poke Sheet1 R2C1 Sample Speed = 500ms",
                                               "poke Sheet1 R3C1 Trigger Time = 2024/06/05 03:04:05",
                                               "poke Sheet1 R6C1:R6C2 Count\tTime"}));
}

TEST_F(ExcelTransferTest, KindsMissingFromTheModesTableAreNone)
{
    EXPECT_EQ(CExcelTransfer::GetChannelKindName(1, 7), "Strain");
    EXPECT_EQ(CExcelTransfer::GetChannelKindName(1, 5), "None");
    // 0xFE is 254 here, not -2: the signed kind -2 has a name in mode 2, its unsigned byte has
    // none.
    EXPECT_EQ(CExcelTransfer::GetChannelKindName(2, 0xFE), "None");
    EXPECT_EQ(CExcelTransfer::GetChannelKindName(2, 12), "HSTD");
    EXPECT_EQ(CExcelTransfer::GetChannelKindName(0, 1), "None");
    Make();
    TransferSetup s = Setup(2, 5); // kinds 5 and 6: neither is in mode 1's table
    ASSERT_TRUE(Start(s));
    Flush();
    const std::vector<std::string> log = book->Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "poke Sheet1 R5C3:R5C3 CH1-None"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "poke Sheet1 R5C4:R5C4 CH2-None"), log.end());
}

TEST_F(ExcelTransferTest, NegativeKindsHaveTheirNamesAndLongChannelNamesAreCutToFifteenCharacters)
{
    Make();
    TransferSetup s = Setup(2);
    s.connectMode = 2;
    // Eleven characters precede the two-byte ones, so 15 characters end after "be" and take 17
    // bytes; a cut at 15 bytes would lose the "be". The literal is split because b and e are hex
    // digits and would be read as part of the escape.
    s.channels[0] = {-2, "Temperatur \xC3\xBC\xC3\xBC" "ber Grenze"}; // characters 12 and 13 take two bytes
    s.channels[1] = {-1, "short"};
    ASSERT_TRUE(Start(s));
    Flush();
    const std::vector<std::string> log = book->Log();
    for (const char* line : {"poke Sheet1 R5C3:R5C3 CH1-E2", "poke Sheet1 R5C4:R5C4 CH2-E1",
                             "poke Sheet1 R6C3:R6C4 Temperatur \xC3\xBC\xC3\xBC" "be\tshort"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST_F(ExcelTransferTest, Row65537StartsANewSheetAtRow5)
{
    Make();
    // Keeps 65,530 rows out of the log; LastRow still has the latest one.
    book->logPokes = false;
    ASSERT_TRUE(Start(Setup(2)));
    // The first sheet holds rows 7 to 65,536.
    constexpr int64_t kFirstSheet = 65536 - 7 + 1;
    Push(1, kFirstSheet);
    ASSERT_TRUE(WaitSent(kFirstSheet));
    // Record 65,530 lands in row 65,530 + 6 = 65,536, at 65,529 x 500 = 32,764,500 ms.
    EXPECT_EQ(book->LastRow(), "R65536C1:R65536C4 65530\t" + std::to_string((kFirstSheet - 1) * 500) +
                                   "\t65530.1\t65530.2");
    book->logPokes = true;
    book->ClearLog();
    Push(kFirstSheet + 1, 1);
    ASSERT_TRUE(WaitSent(kFirstSheet + 1));
    const std::string workbook = folder.Dir().string() + "/DDE/20240605/DDE030405.xls";
    std::vector<std::string> log = book->Log();
    // The sheet is inserted and activated through short conversations with the workbook, each
    // closed at once, while the one with Sheet2 stays open for the rows. Sheet1's is not closed
    // yet. The new sheet gets no header, and count and time run on: 65,530 x 500 = 32,765,000 ms.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "connect * " + workbook,
                       "execute " + workbook + " [WORKBOOK.INSERT(1)]",
                       "execute " + workbook + " [WORKBOOK.MOVE(, \"DDE030405.xls\",3 )]",
                       "disconnect " + workbook,
                       "connect * Sheet2",
                       "connect * " + workbook,
                       "execute " + workbook + " [WORKBOOK.ACTIVATE(\"Sheet2\")]",
                       "disconnect " + workbook,
                       "poke Sheet2 R5C1:R5C4 65531\t" + std::to_string(kFirstSheet * 500) + "\t65531.1\t65531.2",
                   }));
    Flush();
    // Both sheets' conversations end.
    EXPECT_EQ(book->OpenConversations(), 0u);
    EXPECT_EQ(book->LiveStrings(), 0u);
}

TEST_F(ExcelTransferTest, TheLastSheetEndsTheTransferWithItsMessage)
{
    // Sheets of 8 rows: 2 rows on the first (7, 8), 4 on each further one.
    Make(8);
    book->logPokes = false;
    ASSERT_TRUE(Start(Setup(1)));
    constexpr int64_t kRows = 2 + 254 * 4;
    Push(1, kRows);
    ASSERT_TRUE(WaitSent(kRows));
    // Filling the last row does not end the transfer; the next record, which finds no row, does,
    // and it is not counted as sent.
    EXPECT_TRUE(transfer->IsTransferring());
    // The records reach 1,017 x 500 = 508,500 ms and have caused saves by the minute, so only the
    // difference shows the final one.
    const int savesBefore = book->Saves();
    Push(kRows + 1, 1);
    ASSERT_TRUE(WaitUntil([&] { return transfer->IsDisconnected(); }));
    EXPECT_EQ(transfer->GetRecordsSent(), kRows);
    EXPECT_EQ(transfer->GetLastFailure(), ExportString(IDS_EXCEL_SHEETS_FULL));
    EXPECT_EQ(book->Saves(), savesBefore + 1) << "the full workbook is saved";
    EXPECT_EQ(book->OpenConversations(), 0u) << "all 255 sheets' conversations end";
    EXPECT_EQ(book->LiveStrings(), 0u);
    EXPECT_EQ(transfer->PushRecord(Record(1).data()), -1);
}

TEST_F(ExcelTransferTest, ABusySpreadsheetIsAskedAgainAndOtherErrorsEndTheTransfer)
{
    Make();
    ASSERT_TRUE(Start(Setup(1)));
    const int before = book->Pokes();
    // Each attempt uses up one entry, and the third finds none left and succeeds. Both codes make
    // the transfer offer the same row again.
    book->FailNext(FakeWorkbook::Call::Poke, {platform::DMLERR_BUSY, platform::DMLERR_POSTMSG_FAILED});
    Push(1, 1);
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(book->Pokes() - before, 3) << "two refusals, then the row";
    EXPECT_TRUE(transfer->IsTransferring());

    // This code is not retried: one attempt brings the total to 3 + 1 = 4, the record stays unsent
    // and the cycle ends.
    book->FailNext(FakeWorkbook::Call::Poke, {platform::DMLERR_SYS_ERROR});
    Push(2, 1);
    ASSERT_TRUE(WaitUntil([&] { return transfer->IsDisconnected(); }));
    EXPECT_EQ(book->Pokes() - before, 4) << "no second attempt";
    EXPECT_EQ(transfer->GetRecordsSent(), 1);
    EXPECT_EQ(transfer->GetLastFailure(),
              ExportString(IDS_EXCEL_TRANSFER_FAILED) + "(DdeClientTransaction return NULL)");
    EXPECT_EQ(book->OpenConversations(), 0u);

    // The next cycle transfers again and has no reason to tell.
    ASSERT_TRUE(Start(Setup(1)));
    EXPECT_EQ(transfer->GetLastFailure(), "");
    Flush();
}

// Saved whenever the recorded time passes another minute: at 500 ms after
// the 121st record (60,000 ms), at 700 ms after the 87th (60,200 ms).
TEST_F(ExcelTransferTest, TheWorkbookIsSavedEachRecordedMinute)
{
    struct Case {
        uint32_t intervalUs;
        int64_t firstSaveAfter;
    };
    // Record n is timed at (n - 1) x interval. The record before each first save is at 119 x 500
    // or 85 x 700, both 59,500 ms. As 700 does not divide a minute, the save cannot depend on
    // meeting 60,000 exactly.
    for (const Case c : {Case{500000, 121}, Case{700000, 87}}) {
        SCOPED_TRACE(c.intervalUs);
        Make();
        book->logPokes = false;
        ASSERT_TRUE(Start(Setup(1), c.intervalUs));
        Push(1, c.firstSaveAfter - 1);
        ASSERT_TRUE(WaitSent(c.firstSaveAfter - 1));
        EXPECT_EQ(book->Saves(), 0);
        Push(c.firstSaveAfter, 1);
        ASSERT_TRUE(WaitSent(c.firstSaveAfter));
        EXPECT_EQ(book->Saves(), 1);
        // The next minute.
        const int64_t second = (120000 + c.intervalUs / 1000 - 1) / (c.intervalUs / 1000) + 1;
        // The division above rounds up to find the first record at or past 120,000 ms: 240 steps
        // of 500 give record 241, and 172 steps of 700 give record 173, at 120,400 ms.
        Push(c.firstSaveAfter + 1, second - c.firstSaveAfter);
        ASSERT_TRUE(WaitSent(second));
        EXPECT_EQ(book->Saves(), 2);
        Flush();
        EXPECT_EQ(book->Saves(), 3) << "and once more at the end";
        transfer->Quit();
        // The next round makes a new workbook with its counts at 0. Until then book points to
        // nothing that exists.
        transfer.reset();
    }
}

TEST_F(ExcelTransferTest, AFullRingDropsAndCountsWithoutWaiting)
{
    Make();
    ASSERT_TRUE(Start(Setup(1)));
    // Held only after the start, because the header cells are pokes as well and would wait too.
    book->Hold(true);
    // The slot of the record being poked stays taken until its poke
    // returns: with the workbook held, the ring holds 1,023 records.
    const std::vector<char> r = Record(1);
    int stored = 0;
    // The push that ends this loop is itself refused and counted, so the drop count is already 1
    // below.
    while (transfer->PushRecord(r.data()) == 0)
        ++stored;
    EXPECT_EQ(stored, CExcelTransfer::kRingSlots - 1);
    EXPECT_EQ(transfer->GetDroppedCount(), 1);
    EXPECT_EQ(transfer->PushRecord(r.data()), 1);
    EXPECT_EQ(transfer->GetDroppedCount(), 2);
    book->Hold(false);
    ASSERT_TRUE(WaitSent(stored));
    Flush();
    EXPECT_EQ(transfer->GetRecordsSent(), stored);
}

TEST_F(ExcelTransferTest, TheProgramPathIsCheckedWhenATransferStarts)
{
    struct Case {
        std::string path;
        uint32_t failure; // 0: accepted
    };
    // Accepted like EXCEL.EXE, as the check of the name ignores case. The calc.exe below exists
    // too, so it can only be refused for its name.
    const std::string lower = (folder.Dir() / "excel.exe").string();
    platform::WriteFileAtomic(lower, "");
    platform::WriteFileAtomic((folder.Dir() / "calc.exe").string(), "");
    const Case cases[] = {
        {"", IDS_EXCEL_PATH_EMPTY},
        {(folder.Dir() / "missing/EXCEL.EXE").string(), IDS_EXCEL_PATH_MISSING},
        {(folder.Dir() / "calc.exe").string(), IDS_EXCEL_PATH_INVALID},
        {lower, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        folder.Write("DDE_EXCEL", "EXCEL_PATH", c.path);
        // Each case needs a new transfer, since one reads the path only once and would keep the
        // first.
        Make();
        EXPECT_EQ(Start(Setup(1)), c.failure == 0);
        EXPECT_EQ(transfer->GetLastFailure(), c.failure ? ExportString(c.failure) : "");
        if (c.failure) {
            EXPECT_TRUE(WaitUntil([&] { return transfer->IsDisconnected(); }));
        }
        transfer->Quit();
        transfer.reset();
    }
}

TEST_F(ExcelTransferTest, ANewCycleWhileTransferringEndsTheOldWorkbookFirst)
{
    Make();
    ASSERT_TRUE(Start(Setup(1)));
    Push(1, 1);
    ASSERT_TRUE(WaitSent(1));
    book->ClearLog();
    now = At(3, 5, 0);
    // No setup is posted, so the new cycle runs with the one from Start.
    ASSERT_TRUE(transfer->PostStart());
    // IsTransferring alone could still answer for the old cycle. The channel names at R6C3 end the
    // header, and as the log was cleared they can only come from the new one.
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& line : book->Log())
            if (line.find("R6C3") != std::string::npos)
                return transfer->IsTransferring();
        return false;
    }));
    const std::vector<std::string> log = book->Log();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "execute Sheet1 [Save]");
    EXPECT_EQ(log[1], "disconnect Sheet1");
    EXPECT_EQ(log[2], "start " + excel) << "the path is read only once";
    EXPECT_EQ(log[4], "execute Sheet1 [Save.As(\"" + folder.Dir().string() + "/DDE/20240605/DDE030500.xls\")]");
    // Records sent count from the new cycle.
    EXPECT_EQ(transfer->GetRecordsSent(), 0);
}

TEST_F(ExcelTransferTest, QuitWritesWhatIsQueuedAndEndsTheThread)
{
    Make();
    ASSERT_TRUE(Start(Setup(1)));
    // The hold lets the ten records pile up; the ring has room for them, so Push does not wait. It
    // is lifted before Quit, which has to get them all written.
    book->Hold(true);
    Push(1, 10);
    book->Hold(false);
    transfer->Quit();
    EXPECT_TRUE(transfer->IsDisconnected());
    EXPECT_EQ(transfer->GetRecordsSent(), 10);
    const std::vector<std::string> log = book->Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "execute Sheet1 [Save]");
    EXPECT_EQ(log.back(), "uninit");
}

TEST_F(ExcelTransferTest, TheSystemsClientFailsAtTheConversationAndSaysWhy)
{
    TransferTiming timing;
    timing.startWaitMs = 0;
    timing.retryPauseMs = 0;
    // Make is not used, so book stays null. The path in the settings is accepted, so the start
    // gets as far as the client and fails there.
    transfer = std::make_unique<CExcelTransfer>(platform::MakeSystemDdeClient(), timing);
    ASSERT_TRUE(transfer->Begin());
    EXPECT_FALSE(Start(Setup(1)));
    EXPECT_TRUE(WaitUntil([&] { return transfer->IsDisconnected(); }));
    const std::string failure = transfer->GetLastFailure();
    // Only the beginning is compared, since the client's own explanation follows it.
    EXPECT_EQ(failure.rfind(ExportString(IDS_EXCEL_TRANSFER_FAILED) + "(Excel Init error!)", 0), 0u) << failure;
    EXPECT_NE(failure.find("not available"), std::string::npos) << failure;
    EXPECT_EQ(transfer->PushRecord(Record(1).data()), -1);
}

} // namespace
