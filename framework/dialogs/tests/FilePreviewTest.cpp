// The file preview of the CSV import window: where it notes line starts,
// how it lays a line out in character cells, and that a file of gigabytes
// scrolls while its reader thread is still counting lines.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "../../tests/TempIni.h"
#include "DialogTestSupport.h"
#include "framework/dialogs/FilePreviewWnd.h"
#include "framework/dialogs/PreviewLineIndex.h"
#include "platform/core/File.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialog.h"

namespace {

// Line n (1-based) of the test files: its number, then n % 37 letters, so
// that the ink of a row tells which line it shows.
std::string LineText(int64_t n) { return std::to_string(n) + ":" + std::string(size_t(n % 37), 'x'); }

class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() : dialog("preview") {}
    void Open(const std::string& path, platform::Rect rc = {0, 0, 520, 300})
    {
        dialog.AddControl(100, platform::ControlKind::Static, {}, {}, platform::Dialog::kHidden);
        ASSERT_TRUE(dialog.Create());
        ASSERT_TRUE(preview.Create(path, dialog, rc));
        dialog.Widget()->resize(rc.Width() + 20, rc.Height() + 20);
        dialog.Widget()->show();
        dialogtest::Settle();
    }
    std::string Write(const std::string& text, const char* name = "p.csv")
    {
        const std::string path = (m_ini.Dir() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The rightmost inked pixel of row r of the picture, -1 when none.
    int InkRight(int row) const
    {
        const platform::Bitmap& p = preview.GetPicture();
        const int top = row * preview.GetLineHeight();
        for (int x = p.Width() - 1; x >= 0; --x)
            for (int y = top; y < top + preview.GetLineHeight() && y < p.Height(); ++y)
                if (p.GetPixel(x, y) != 0x00FFFFFF)
                    return x;
        return -1;
    }
    // Whether row r shows line n: its ink ends in the last cell of the text.
    bool RowShows(int row, int64_t n) const
    {
        const int cw = preview.GetCharWidth();
        const int numberColumns = std::max<int>(5, int(std::to_string(preview.GetLineCount()).size()));
        const int textX = numberColumns * cw + 3;
        const int64_t cells = int64_t(LineText(n).size()) - preview.GetFirstColumn();
        const int right = InkRight(row);
        return right >= textX + int(cells - 1) * cw && right < textX + int(cells) * cw + 1;
    }
    void Key(Qt::Key key)
    {
        QTest::keyClick(preview.Widget(), key);
        dialogtest::Settle();
    }

    TempIni m_ini;
    platform::Dialog dialog;
    CFilePreviewWnd preview;
};

} // namespace

TEST_F(PreviewTest, AFileOf250LinesKeepsEveryHundredthLineStart)
{
    std::string text;
    std::vector<int64_t> starts;
    for (int n = 1; n <= 250; ++n) {
        starts.push_back(int64_t(text.size()));
        text += LineText(n) + "\n";
    }
    // Ten rows or so: line 230 can be the first one shown.
    Open(Write(text), {0, 0, 520, 140});
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !preview.IsReading(); }));
    EXPECT_EQ(preview.GetLineCount(), 250);
    size_t longest = 0;
    for (int n = 1; n <= 250; ++n)
        longest = std::max(longest, LineText(n).size() + 1);
    EXPECT_EQ(preview.GetLongestLine(), int64_t(longest));
    const auto offsets = preview.GetLineOffsets();
    ASSERT_GE(offsets.size(), 3u);
    EXPECT_EQ(offsets[0].line, 0);
    EXPECT_EQ(offsets[1].line, 100);
    EXPECT_EQ(offsets[1].offset, starts[100]);
    EXPECT_EQ(offsets[2].line, 200);
    EXPECT_EQ(offsets[2].offset, starts[200]);

    dialogtest::WaitFor([&] { return preview.GetVisibleLines() > 0; });
    preview.ScrollTo(230, 0);
    EXPECT_EQ(preview.GetFirstLine(), 230);
    EXPECT_EQ(preview.GetLastSeekLine(), 200);
    EXPECT_EQ(preview.GetLastSkippedLines(), 30);
    EXPECT_TRUE(RowShows(0, 231));
    EXPECT_TRUE(RowShows(1, 232));
}

TEST_F(PreviewTest, KeysAndBarsScrollWithinTheFile)
{
    std::string text;
    for (int n = 1; n <= 500; ++n)
        text += (n == 250 ? std::string(300, 'y') : LineText(n)) + "\n";
    Open(Write(text));
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !preview.IsReading(); }));
    dialogtest::WaitFor([&] { return !preview.HasTimer(CFilePreviewWnd::kTimerId); }, 3000);
    const int page = preview.GetVisibleLines();
    ASSERT_GT(page, 4);
    EXPECT_TRUE(RowShows(0, 1));
    Key(Qt::Key_PageDown);
    EXPECT_EQ(preview.GetFirstLine(), page / 2);
    Key(Qt::Key_Down);
    EXPECT_EQ(preview.GetFirstLine(), page / 2 + 1);
    Key(Qt::Key_Up);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(preview.GetFirstLine(), 0);
    Key(Qt::Key_Up);
    EXPECT_EQ(preview.GetFirstLine(), 0);
    Key(Qt::Key_End);
    EXPECT_EQ(preview.GetFirstLine(), 500 - page);
    EXPECT_TRUE(RowShows(page - 1, 500));
    Key(Qt::Key_PageDown);
    EXPECT_EQ(preview.GetFirstLine(), 500 - page);
    Key(Qt::Key_Home);
    EXPECT_EQ(preview.GetFirstLine(), 0);
    Key(Qt::Key_Right);
    EXPECT_EQ(preview.GetFirstColumn(), 1);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(preview.GetFirstColumn(), 0);
    // The bar scrolls the same way.
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : preview.Widget()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical)
            bar = b;
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    dialogtest::Settle();
    EXPECT_EQ(preview.GetFirstLine(), page / 2);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    dialogtest::Settle();
    EXPECT_EQ(preview.GetFirstLine(), 500 - page);
    // A click takes the focus.
    dialog.SetFocus(100);
    QTest::mouseClick(preview.Client(), Qt::LeftButton);
    EXPECT_TRUE(preview.HasFocus());
}

// Characters of three bytes take one column each: a row of them fills the
// window to its right edge, as a row of letters does.
TEST_F(PreviewTest, RowsOfLongCharactersFillTheWindow)
{
    std::string text;
    for (const char* c : {"x", "\u20AC", "x\u20AC"}) {
        for (int i = 0; i < 400; ++i)
            text += c;
        text += "\n";
    }
    Open(Write(text));
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !preview.IsReading(); }));
    dialogtest::WaitFor([&] { return !preview.HasTimer(CFilePreviewWnd::kTimerId); }, 3000);
    dialogtest::Settle();
    const int numberColumns = 5;
    const int textX = numberColumns * preview.GetCharWidth() + 3;
    // The last column that fits in full.
    const int lastColumn = textX + (preview.GetVisibleColumns() - 1) * preview.GetCharWidth();
    ASSERT_GT(preview.GetVisibleColumns(), 20);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GE(InkRight(row), lastColumn);
    }
    dialogtest::Shot(dialog.Widget(), "csv-preview-long-characters");
}

TEST(PreviewCells, TabsExpandToStopsEveryEightColumns)
{
    const auto cells = preview::LineCells("abc\tX\t\tY", true, 100);
    std::string shown;
    for (const auto& c : cells)
        shown += c.text;
    // A tab at column 3 is five blanks; one at column 9 seven; the next eight.
    EXPECT_EQ(shown, "abc" + std::string(5, ' ') + "X" + std::string(7, ' ') + std::string(8, ' ') + "Y");
    EXPECT_EQ(preview::LineCells("\t", true, 3).size(), 3u);
}

TEST(PreviewCells, WideCharactersTakeTwoColumnsAndAreBlankWhereCut)
{
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "CP932");
        const std::string text = "a圧力b";
        const auto cells = preview::LineCells(utf8 ? text : platform::Utf8ToCp932(text), utf8, 100);
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells[1].text, "圧");
        EXPECT_EQ(cells[1].columns, 2);
        // From column 2 the first wide character is cut: a blank, then the rest.
        const auto runs = preview::VisibleRuns(cells, 2, 10);
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[0].column, 0);
        EXPECT_EQ(runs[0].text, " ");
        EXPECT_EQ(runs[1].column, 1);
        EXPECT_EQ(runs[1].text, "力");
        EXPECT_EQ(runs[2].column, 3);
        EXPECT_EQ(runs[2].text, "b");
    }
    EXPECT_TRUE(preview::LooksUtf8("abc\xE5\x9C"));  // a character cut by the sample's end
    EXPECT_FALSE(preview::LooksUtf8("\x88\x9F\x82\xA0 abc"));
}

TEST(PreviewLineIndex, StaysBoundedAndReachesEveryLineNearAnEntry)
{
    CPreviewLineIndex index;
    int64_t offset = 0;
    const int64_t lines = int64_t(CPreviewLineIndex::kMaxEntries) * 150;
    for (int64_t l = 0; l < lines; ++l) {
        index.AtLineStart(l, offset);
        offset += l == 1000 ? (int64_t(5) << 30) : 3; // one line of 5 GiB
    }
    EXPECT_LE(index.Entries().size(), CPreviewLineIndex::kMaxEntries);
    EXPECT_GT(index.LineStep(), CPreviewLineIndex::kLineStep);
    // The line after the long one keeps an entry of its own.
    EXPECT_EQ(index.Before(1001).line, 1001);
    EXPECT_GT(index.Before(1001).offset, int64_t(5) << 30);
    for (int64_t l : {int64_t(0), int64_t(999), int64_t(123456), lines - 1}) {
        const auto e = index.Before(l);
        EXPECT_LE(e.line, l);
        EXPECT_LT(l - e.line, index.LineStep() * 2);
    }
}

// A sparse file of 5 GiB: lines at its start and end, nothing between. The
// reader is held half-way: the window scrolls and paints all the same,
// and once the reader is through, End shows the file's last line from
// beyond 4 GiB.
TEST_F(PreviewTest, AFileOfFiveGigabytesScrollsWhileItIsRead)
{
    const std::string path = (m_ini.Dir() / "big.csv").string();
    std::string head, tail;
    for (int n = 1; n <= 1000; ++n)
        head += LineText(n) + "\n";
    const int64_t tailAt = int64_t(5) << 30;
    // The line of zeros ends just before the tail.
    tail = "\n";
    for (int n = 1002; n <= 2001; ++n)
        tail += LineText(n) + "\n";
    {
        const platform::FileHandle f = platform::OpenFile(path, platform::FileAccess::CreateReadWrite);
        ASSERT_NE(f, platform::kInvalidFile);
        ASSERT_EQ(platform::WriteFile(f, head.data(), int64_t(head.size())), int64_t(head.size()));
        ASSERT_EQ(platform::SeekFile(f, tailAt - 1, 0), tailAt - 1);
        ASSERT_EQ(platform::WriteFile(f, tail.data(), int64_t(tail.size())), int64_t(tail.size()));
        platform::CloseFile(f);
    }
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int64_t> held{-1};
    preview.SetReaderHook([&](int64_t offset) {
        if (offset < (int64_t(1) << 30))
            return;
        std::unique_lock lock(m);
        held = offset;
        cv.wait(lock, [&] { return release; });
    });
    Open(path);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return held >= 0; }, 60000));
    // The reader is held past the first gigabyte: everything before is counted.
    EXPECT_TRUE(preview.IsReading());
    ASSERT_TRUE(dialogtest::WaitFor([&] { return preview.GetLineCount() >= 1000; }));
    ASSERT_TRUE(dialogtest::WaitFor([&] { return preview.GetVisibleLines() > 4 && RowShows(0, 1); }));
    const int page = preview.GetVisibleLines();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(preview.GetFirstLine(), page / 2);
    EXPECT_TRUE(RowShows(0, page / 2 + 1));
    preview.ScrollTo(950, 0);
    EXPECT_TRUE(RowShows(0, 951));
    EXPECT_EQ(preview.GetLastSeekLine(), 900);
    EXPECT_TRUE(preview.IsReading());
    dialogtest::Shot(dialog.Widget(), "csv-preview-while-reading");

    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !preview.IsReading(); }, 300000));
    // The head's lines, the one line of zeros, the tail's lines.
    EXPECT_EQ(preview.GetLineCount(), 2001);
    const auto offsets = preview.GetLineOffsets();
    bool tailNoted = false;
    for (const auto& e : offsets)
        tailNoted = tailNoted || (e.line == 1001 && e.offset == tailAt);
    EXPECT_TRUE(tailNoted);
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !preview.HasTimer(CFilePreviewWnd::kTimerId); }, 5000));
    Key(Qt::Key_End);
    EXPECT_EQ(preview.GetFirstLine(), 2001 - page);
    EXPECT_TRUE(RowShows(page - 1, 2001));
    EXPECT_GE(preview.GetLastSeekLine(), 1001);
    dialogtest::Shot(dialog.Widget(), "csv-preview-end-of-5gib");
    // The long line of zeros shows as blanks, and the lines around it.
    preview.ScrollTo(999, 0);
    EXPECT_TRUE(RowShows(0, 1000));
    EXPECT_TRUE(RowShows(2, 1002));
}
