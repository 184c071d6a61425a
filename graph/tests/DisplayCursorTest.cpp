// The spectrum display's measuring cursors and its texts edited on the sheet.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "analysis/Wave.h"
#include "platform/ui/ScriptedUi.h"

using graphtest::DisplayFixture;
using platform::Point;
using platform::Rect;

namespace {

// Two cursor lines pinned to sample indexes.
std::vector<uint8_t> CursorsAt(int i1, int i2)
{
    // The stored form is a little-endian count in four bytes, followed by one record of
    // kStoredSize bytes per line, so record k starts at 4 + k * kStoredSize.
    std::vector<uint8_t> bytes(4 + 2 * DISP_CURSOL_ARR::kStoredSize);
    platform::PutU32LE(bytes.data(), 2);
    for (int k = 0; k < 2; ++k) {
        DISP_CURSOL_ARR line;
        // In mode 2 data.x holds a sample index; after a placement by pixel the mode is 3 and the
        // line is held by its frequency.
        line.mode = 2;
        line.data.x = k == 0 ? i1 : i2;
        line.Store(bytes.data() + 4 + k * DISP_CURSOL_ARR::kStoredSize);
    }
    return bytes;
}

} // namespace

TEST(DisplayCursor, PlacedAtOneAndTwoThirdsAtTheFirstDrawing)
{
    DisplayFixture f(2, 2);
    // Nothing can be placed before a drawing, because the bands that the positions are measured on
    // do not exist yet.
    EXPECT_EQ(f.display->GetCursorLineCount(), 0);
    f.Draw();
    ASSERT_EQ(f.display->GetCursorLineCount(), 2);
    EXPECT_EQ(f.display->GetCursorLineIndex(), 0);
    const Rect band = f.Band(1);
    const int third = band.Width() / 3;
    // Placed on the first visible graph's band, resolved to frequencies by
    // the graphs at that drawing.
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(f.display->GetCursorMode(n), 3) << n;
    const double hz1 = f.display->GetCursorHz(1), hz2 = f.display->GetCursorHz(2);
    EXPECT_GT(hz1, 0.0);
    EXPECT_GT(hz2, hz1);
    // The lines stand where the placement put them, a third in from each side.
    const int x1 = f.display->GetChannel(1)->GetChannelCursorPoint(1).x;
    const int x2 = f.display->GetChannel(1)->GetChannelCursorPoint(2).x;
    // The three pixels of tolerance leave room for the rounding between pixels and frequencies.
    EXPECT_NEAR(x1, band.left + third, 3);
    EXPECT_NEAR(x2, band.right - third, 3);
    // Only at the first drawing.
    f.display->SetCursorPoint(1, Point{x1 + 40, band.top + 20});
    // The line is moved away from its first position, so a drawing that placed the cursors again
    // would show as a changed frequency.
    const double moved = f.display->GetCursorHz(1);
    f.Draw();
    EXPECT_EQ(f.display->GetCursorLineCount(), 2);
    EXPECT_EQ(f.display->GetCursorHz(1), moved);
}

TEST(DisplayCursor, AnEmptySheetPlacesNoCursorsUntilItHasRoom)
{
    DisplayFixture f;
    // A drawing without room must not use up the one-time placement: the cursors still have to
    // appear at the first drawing that has a band to put them on.
    f.info.SetSheetRect(Rect{0, 0, 0, 0});
    f.Draw();
    EXPECT_EQ(f.display->GetCursorLineCount(), 0);
    f.info.SetSheetRect(Rect{0, 0, DisplayFixture::kWidth, DisplayFixture::kHeight});
    f.Draw();
    ASSERT_EQ(f.display->GetCursorLineCount(), 2);
    EXPECT_NEAR(f.display->GetChannel(1)->GetChannelCursorPoint(1).x, f.Band(1).Width() / 3, 3);
}

TEST(DisplayCursor, DraggingPastTheOtherPushesItFivePixelsOn)
{
    DisplayFixture f;
    f.Draw();
    const Rect band = f.Band(1);
    const int x2 = f.display->GetChannel(1)->GetChannelCursorPoint(2).x;
    const Point dropped{x2 + 60, band.top + 30};
    f.display->SetCursorPoint(1, dropped);
    EXPECT_EQ(f.display->GetCursorLineIndex(), 1);
    EXPECT_EQ(f.display->GetCursorPoint(1), dropped);
    EXPECT_EQ(f.display->GetCursorPoint(2), (Point{dropped.x + 5, dropped.y}));
    EXPECT_GT(f.display->GetCursorHz(2), f.display->GetCursorHz(1));
    EXPECT_EQ(f.display->GetCursorMode(1), 3);
    EXPECT_EQ(f.display->GetCursorMode(2), 3);
    // Dragging cursor 2 below cursor 1 pushes cursor 1 five pixels left.
    const Point low{band.left + 100, band.top + 30};
    f.display->SetCursorPoint(2, low);
    EXPECT_EQ(f.display->GetCursorPoint(1), (Point{low.x - 5, low.y}));
    EXPECT_LT(f.display->GetCursorHz(1), f.display->GetCursorHz(2));
    // Outside every graph, or a cursor number other than 1 and 2: nothing moves.
    f.display->SetCursorPoint(1, Point{-50, -50});
    f.display->SetCursorPoint(3, low);
    EXPECT_EQ(f.display->GetCursorPoint(2), low);
}

TEST(DisplayCursor, SteppingNeverSharesOrPassesALineNorLeavesTheSpectrum)
{
    DisplayFixture f;
    f.Draw();
    const std::vector<uint8_t> near = CursorsAt(10, 11);
    ASSERT_TRUE(f.display->LoadCursorLines(near.data(), near.size()));
    f.display->SetDataPosstionUp(1);
    f.display->SetDataPosstionDown(2);
    EXPECT_EQ(f.display->GetCursorWave(1).x, 10);
    EXPECT_EQ(f.display->GetCursorWave(2).x, 11);
    f.display->SetDataPosstionUp(2);
    EXPECT_EQ(f.display->GetCursorWave(2).x, 12);
    f.display->SetDataPosstionDown(1);
    EXPECT_EQ(f.display->GetCursorWave(1).x, 9);
    // Stepping keeps the line pinned to its sample index and does not turn it into a frequency.
    EXPECT_EQ(f.display->GetCursorMode(1), 2);

    // The limit is the spectrum's own line count, with no settings dialog
    // open (the setting channel is 0).
    ASSERT_EQ(f.display->GetSettingChannel(), 0);
    const int lines = f.analysis->GetWaveData(1)->GetViewDataSize();
    const std::vector<uint8_t> top = CursorsAt(lines - 3, lines - 1);
    ASSERT_TRUE(f.display->LoadCursorLines(top.data(), top.size()));
    f.display->SetDataPosstionUp(1);
    EXPECT_EQ(f.display->GetCursorWave(1).x, lines - 2);
    f.display->SetDataPosstionUp(2);
    EXPECT_EQ(f.display->GetCursorWave(2).x, lines - 1);
    const std::vector<uint8_t> bottom = CursorsAt(0, 5);
    ASSERT_TRUE(f.display->LoadCursorLines(bottom.data(), bottom.size()));
    f.display->SetDataPosstionDown(1);
    EXPECT_EQ(f.display->GetCursorWave(1).x, 0);
    // A stepped cursor is drawn on its sample.
    f.Draw();
    // The channel's pixel points are renewed by the drawing, so they are read only after it.
    const Point drawn = f.display->GetChannel(1)->GetChannelCursorPoint(2);
    EXPECT_EQ(drawn, f.display->GetDispAreaDataIndexToPoint(1, 5));
}

TEST(DisplayCursor, APointThreePixelsFromALineIsOnIt)
{
    DisplayFixture f;
    f.Draw();
    const int x1 = f.display->GetChannel(1)->GetChannelCursorPoint(1).x;
    const int x2 = f.display->GetChannel(1)->GetChannelCursorPoint(2).x;
    const int y = f.Band(1).top + 40;
    struct Case {
        int x, line;
    };
    const Case cases[] = {{x1, 1}, {x1 + 3, 1}, {x1 - 3, 1}, {x1 + 4, 0}, {x1 - 4, 0}, {x2 + 3, 2}, {x2 - 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(f.display->GetOnCursorLine(Point{c.x, y}), c.line) << c.x - x1;
    // Ten pixels are outside the reach of GetOnCursorLine, but GetOnCursorIndex still names the
    // line close by, 1 or 2.
    EXPECT_EQ(f.display->GetOnCursorIndex(Point{x1 + 10, y}), 1);
    EXPECT_EQ(f.display->GetOnCursorIndex(Point{x2 - 10, y}), 2);
    // A device that was never given a sheet or drawn has no lines, and both queries answer 0.
    CDisplayDevice empty;
    EXPECT_EQ(empty.GetOnCursorLine(Point{x1, y}), 0);
    EXPECT_EQ(empty.GetOnCursorIndex(Point{x1, y}), 0);
}

TEST(DisplayCursor, OutOfRangeNumbersGiveNeutralResults)
{
    DisplayFixture f;
    f.Draw();
    // The valid cursor numbers are 1 and 2, so this tries the values just outside them and a
    // negative one. The getters return zeros and the other calls must change nothing.
    for (int n : {0, 3, -1}) {
        EXPECT_EQ(f.display->GetCursorPoint(n), (Point{}));
        EXPECT_EQ(f.display->GetCursorHz(n), 0.0);
        EXPECT_EQ(f.display->GetCursorMode(n), 0);
        EXPECT_EQ(f.display->GetCursorWave(n), (Point{}));
        f.display->SetCursorMode(n, 1);
        f.display->SetCursorLineIndex(n);
        f.display->DeleteCursorLine(n);
        f.display->SetDataPosstionUp(n);
    }
    // Two lines and index 0 after the loop show that the deletions and index changes with bad
    // numbers had no effect.
    EXPECT_EQ(f.display->GetCursorLineCount(), 2);
    EXPECT_EQ(f.display->GetCursorLineIndex(), 0);
    // There is no channel 7. The start falls back to a tiny positive number, the thumbnail query
    // to -1 and the axis name to an empty text.
    EXPECT_EQ(f.display->GetWaveStartX(7), 0.00001);
    EXPECT_EQ(f.display->GetAnalysisThumbNailPoint(7, 1), -1);
    EXPECT_EQ(f.display->GetXAxisMinName(9), "");
    // The first line of the spectrum is at 1000 / 1024 = 0.9765625 and not at zero; the maximum of
    // 390.625 used further down is 400 times this.
    EXPECT_NEAR(f.display->GetWaveStartX(1), 1000.0 / 1024, 1e-9);
}

// Edits labels of channel 1 and collects the messages this raises. The scripted answers are
// declared before the display fixture, so they are destroyed after it and are still there while
// the display is taken down.
class LabelEdit : public ::testing::Test {
protected:
    LabelEdit() { ui.Install(); }
    // The item numbers used below are 1 for the name, 2 and 3 for the X minimum and maximum, and 4
    // and 5 for the Y maximum and minimum. Y runs from the top label down, so its order is the
    // reverse of X.
    void Edit(int item, const std::string& text) { f.display->SetAnalysisItemName(1, item, text); }
    // The message the last edit gave ("" when none).
    std::string Message()
    {
        // Only a message added since the previous call counts. Without the comparison with seen,
        // an accepted edit would return the text of an earlier refusal.
        std::string last = ui.Asked().size() > seen ? ui.Asked().back() : "";
        seen = ui.Asked().size();
        return last;
    }

    // Whatever the script reports, such as a question nobody announced, becomes a failure of the
    // running test.
    platform::ScriptedUi ui{[](const std::string& report) { ADD_FAILURE() << report; }};
    DisplayFixture f;
    size_t seen = 0;
};

TEST_F(LabelEdit, RefusedTextsAreToldWithoutAnyDialogOpen)
{
    f.Draw();
    // A copy and not the pointer, which would follow the live settings and make the comparison at
    // the end meaningless.
    const DISP_SPECT_CHANNEL_INF before = *f.display->GetChannelInfo(1);
    struct Case {
        int item;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {2, "", "Input value is ineffective."},
        {2, "1.2.3", "Input value is ineffective."},       // two decimal points
        {3, "12a", "Input numerical values."},              // a letter
        {4, "1-2", "Input value is ineffective."},
        {2, "3.14159", "Input value is ineffective."},      // a fifth decimal
        {3, "1234567", "Input value is ineffective."},      // a seventh integer digit
        {2, "400", "Input value is ineffective."},          // the minimum above the maximum
        {3, "-5", "Input value is ineffective."},           // the maximum below the minimum
        {1, "", "Input value is ineffective."},
        {1, "12345678901234567890123456789012345678901", "Input value is ineffective."}, // 41 characters
    };
    for (const Case& c : cases) {
        // The answer has to be queued before the edit, because the message is asked for during the
        // edit itself.
        ui.ExpectMessage(c.message, platform::IDOK, platform::MB_OK);
        Edit(c.item, c.text);
        EXPECT_NE(Message().find(c.message), std::string::npos) << c.item << " '" << c.text << "'";
    }
    // None of the refused texts may leave a trace, not even a changed axis mode.
    EXPECT_EQ(*f.display->GetChannelInfo(1), before);
    // Each announced message was really asked for; one left over would mean that a bad text was
    // accepted silently.
    EXPECT_EQ(ui.Remaining(), 0u);
}

TEST_F(LabelEdit, AcceptedTextsSetTheAxisAndKeepTheOtherEndExact)
{
    f.Draw();
    const double xMax = f.analysis->GetWaveData(1)->GetMaxValueX(); // 390.625: "390.6250" on the sheet
    // Drops the notices from the setup and the drawing, so that the one popped below comes from
    // this edit.
    f.owner.Clear();
    Edit(2, "10");
    // The pointer refers to the live settings, so the later edits are read through it without
    // fetching it again.
    const DISP_SPECT_CHANNEL_INF* inf = f.display->GetChannelInfo(1);
    EXPECT_EQ(inf->GetXMode(), 2); // linear, preset
    EXPECT_EQ(inf->GetXMin(), 10.0);
    // The end that was not edited keeps its exact value and is not read back from its label, which
    // is rounded to four decimals.
    EXPECT_EQ(inf->GetXMax(), xMax);
    auto notice = f.owner.Pop();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->wParam, CDisplayDevice::kNoticeChanged);
    Edit(3, "200.5");
    EXPECT_EQ(inf->GetXMax(), 200.5);
    EXPECT_EQ(inf->GetXMin(), 10.0);

    // The top label is the Y maximum.
    f.Draw();
    Edit(4, "2");
    EXPECT_EQ(inf->GetYMode(), 2);
    EXPECT_EQ(inf->GetYMax(), 2.0);
    EXPECT_EQ(inf->GetYMin(), 0.0);
    Edit(5, "0.5");
    EXPECT_EQ(inf->GetYMin(), 0.5);
    EXPECT_EQ(inf->GetYMax(), 2.0);

    Edit(1, "Shaft");
    EXPECT_EQ(f.display->GetAnalysisName(1), "Shaft");
    // None of the accepted edits since the start of the test raised a message.
    EXPECT_EQ(Message(), "");
}

TEST_F(LabelEdit, LogarithmicAxesTakePositiveNumbersOnly)
{
    DISP_SPECT_CHANNEL_INF* inf = f.display->GetChannelInfo(1);
    // Set before the drawing, so that the labels being edited belong to a logarithmic axis.
    inf->SetXMode(4); // log, automatic
    f.Draw();
    ui.ExpectMessage("Input value is ineffective.", platform::IDOK);
    Edit(2, "-5");
    // A refused limit leaves the axis automatic. The accepted 2 below changes it to preset but
    // keeps it logarithmic: 4 becomes 5, not the linear 2.
    EXPECT_EQ(inf->GetXMode(), 4);
    Edit(2, "2");
    EXPECT_EQ(inf->GetXMode(), 5); // log, preset
    EXPECT_EQ(inf->GetXMin(), 2.0);
    EXPECT_EQ(ui.Remaining(), 0u);
}

TEST(DisplayCursor, DeletedAnalysisChannelLeavesNoWaveBehind)
{
    platform::ScriptedUi ui([](const std::string& report) { ADD_FAILURE() << report; });
    ui.Install();
    DisplayFixture f(2, 2);
    // Shown channels are in use from the moment they are shown, not only
    // once drawn.
    EXPECT_EQ(f.analysis->QueryDeleteChannel(1), 1);
    EXPECT_EQ(f.analysis->QueryDeleteChannel(2), 1);
    f.Draw();
    // The graphs must not keep a wave pointer after a drawing, since the analysis may free the
    // wave before the next one.
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(f.display->GetCanvas().GetGraph(i)->GetWave(), nullptr) << i;

    // The analysis channel goes anyway; every operation after it finds no
    // wave rather than the freed one (ASan would tell).
    f.analysis->DeleteChannel(2);
    f.Draw();
    const Rect band = f.Band(2);
    const Point inside{band.left + 60, band.top + 30};
    // The results here and in the two calls further down are not compared: the position is inside
    // the band of the deleted channel, and what matters is that no freed wave is read.
    f.display->GetAnalysisItemIndex(inside);
    EXPECT_EQ(f.display->GetXAxisMinName(2), "");
    EXPECT_EQ(f.display->GetWaveStartX(2), 0.00001);
    EXPECT_EQ(f.display->GetDispAreaDataIndexToPoint(2, 3), (Point{}));
    f.display->GetOnCursorLine(inside);
    f.display->SetCursorPoint(1, inside);
    ui.ExpectMessage("Input value is ineffective.", platform::IDOK); // no range to check it against
    f.display->SetAnalysisItemName(2, 3, "100");
    EXPECT_EQ(f.display->GetCanvas().GetGraph(2)->GetWave(), nullptr);

    // Deleting the display channel gives the analysis channel back.
    f.display->DeleteChannel(1);
    EXPECT_EQ(f.analysis->QueryDeleteChannel(1), 0);
    // Destroying the whole display must leave the analysis usable, with its channel 1 still free.
    f.display.reset();
    EXPECT_EQ(f.analysis->QueryDeleteChannel(1), 0);
}
