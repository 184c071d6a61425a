// The sheet of a spectrum display: bands, title bar and its analysis line.
#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "graph/GraphicsCanvas.h"
#include "graph/GraphicsGraphWave.h"

using graphtest::Spectrum;
using graphtest::Surface;
using platform::Rect;

// Each band is (area height - (bands - 1)) / bands pixels high and the next one starts a pixel
// below it. Here that is (300 - 2) / 3 = 99 in whole numbers, so the tops are 100 apart: 50, 150
// and 250. The left and right edges are those of the area.
TEST(Canvas, BandsShareTheAreaWithOnePixelBetween)
{
    CGraphicsCanvas canvas;
    const Rect area{10, 50, 400, 350}; // 300 pixels high
    const int tops[] = {50, 150, 250};
    for (int band = 0; band < 3; ++band) {
        Rect r;
        canvas.GetGraphSize(band, area, r, 3);
        EXPECT_EQ(r.top, tops[band]) << band;
        EXPECT_EQ(r.Height(), 99) << band;
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right, 400);
    }
    // Overwriting lays the graphs on top of each other, so even the last of three bands is the
    // whole area and no separating pixel is taken off.
    canvas.SetOverwriting(1);
    Rect r;
    canvas.GetGraphSize(2, area, r, 3);
    EXPECT_EQ(r, area);
    canvas.SetOverwriting(0);
    canvas.GetGraphSize(0, area, r, 0); // no visible graph: no division by zero
    EXPECT_EQ(r, area);
}

TEST(Canvas, GraphsAreNumberedFromOneAndRemovedInPlace)
{
    CGraphicsCanvas canvas;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(canvas.CreateGraph(nullptr), 0);
    // These pointers are taken before the removal, so the comparisons below show that the same
    // graph objects move down a number and are not created anew.
    CGraphicsGraphWave* second = canvas.GetGraph(2);
    CGraphicsGraphWave* third = canvas.GetGraph(3);
    EXPECT_EQ(canvas.GetGraph(0), nullptr);
    EXPECT_EQ(canvas.GetGraph(4), nullptr);
    canvas.Remove(1);
    EXPECT_EQ(canvas.GetGraphCount(), 2);
    EXPECT_EQ(canvas.GetGraph(1), second);
    EXPECT_EQ(canvas.GetGraph(2), third);
    // A number beyond the count is ignored: the two remaining graphs stay.
    canvas.Remove(7);
    EXPECT_EQ(canvas.GetGraphCount(), 2);
    canvas.SetLineColor(2, 0, 0x123456); // no such graph after RemoveGraphAll below: nothing
    EXPECT_EQ(canvas.RemoveGraphAll(), 0);
    EXPECT_EQ(canvas.GetGraphCount(), 0);
    // Number 1 names no graph once all are removed. Nothing is compared here; the call only has to
    // return without touching a graph.
    canvas.SetLineColor(1, 0, 0x123456);
}

TEST(Canvas, RefusesGraphsBeyondItsTable)
{
    CGraphicsCanvas canvas;
    for (int i = 0; i < CGraphicsCanvas::kMaxGraphs; ++i)
        ASSERT_EQ(canvas.CreateGraph(nullptr), 0);
    // The table is exactly full at this point. One more graph is refused with -1, where a success
    // gives 0, and the count must not move.
    EXPECT_EQ(canvas.CreateGraph(nullptr), -1);
    EXPECT_EQ(canvas.GetGraphCount(), CGraphicsCanvas::kMaxGraphs);
}

TEST(Canvas, BandOfAGraphIsKnownOnlyAfterLayout)
{
    CGraphicsCanvas canvas;
    for (int i = 0; i < 3; ++i)
        canvas.CreateGraph(nullptr);
    // Recognizable values, so that a rectangle left untouched by the failed query can be told from
    // one that was filled in.
    Rect r{1, 2, 3, 4};
    EXPECT_EQ(canvas.GetGraphSize(0, r), 1);
    EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
    // GetGraph counts from one but GetGraphSize from zero, so the graph hidden here is index 1 in
    // the queries below.
    canvas.GetGraph(2)->SetVisible(0);
    // Without the frame line nothing is taken off the edges, and the first band can start at 0 and
    // span all 200 pixels.
    canvas.SetFrameLineOnOff(0);
    // Only the two visible graphs share the height: (201 - 1) / 2 = 100 pixels each, with tops at
    // 0 and 101.
    canvas.Layout(Rect{0, 0, 200, 201});
    // The return value is the band's number among the visible graphs, which differs from the
    // graph's index as soon as an earlier graph is hidden.
    EXPECT_EQ(canvas.GetGraphSize(0, r), 0);
    EXPECT_EQ(r, (Rect{0, 0, 200, 100}));
    EXPECT_EQ(canvas.GetGraphSize(2, r), 1); // the second visible one
    EXPECT_EQ(r.top, 101);
    EXPECT_EQ(canvas.GetGraphSize(1, r), 1); // a hidden graph names the band after it
    EXPECT_EQ(canvas.GetGraphSize(9, r), 9);
}

TEST(Canvas, AnalysisLine)
{
    CGraphicsCanvas canvas;
    canvas.SetAnalysisDataClear();
    EXPECT_EQ(canvas.GetAnalysisChannel(), -1);
    EXPECT_EQ(canvas.GetAnalysisString(), "");
    // The channel is still -1 from the clearing above, yet the text is made: it depends on the
    // sizes, overlap and average count and not on the channel.
    canvas.SetAnalysisFrameSize(1024);
    canvas.SetAnalysisDataSize(4096);
    canvas.SetAnalysisOverlap(50);
    canvas.SetAnalysisAverageCount(3);
    EXPECT_EQ(canvas.GetAnalysisString(), "data length / total data size : 1024 / 4096     average : 50% / 3times");
    // A negative overlap counts as not set, and then the whole line is empty, not just its
    // averaging part.
    canvas.SetAnalysisOverlap(-1);
    EXPECT_EQ(canvas.GetAnalysisString(), "");
}

TEST(Canvas, SheetNameIsCutAtFiftyCharacters)
{
    CGraphicsCanvas canvas;
    canvas.SetSheetName(std::string(60, 'x'));
    EXPECT_EQ(canvas.GetSheetName(), std::string(50, 'x'));
    // The limit counts characters and not bytes. This one takes three bytes in UTF-8, so 55 of
    // them are 165 bytes and the cut must leave 50 whole ones, 150 bytes.
    std::string japanese;
    for (int i = 0; i < 55; ++i)
        japanese += "波";
    canvas.SetSheetName(japanese);
    EXPECT_EQ(canvas.GetSheetName().size(), 50u * 3);
}

TEST(Canvas, WithoutVisibleGraphsNoSeparatorUnderTheTitleBar)
{
    constexpr platform::COLORREF kSeparator = platform::RGB(1, 2, 3);
    // The surface comes from the caller, because its recording is still examined after the canvas
    // of this call is gone.
    auto draw = [&](bool visible, Surface& s) {
        CGraphicsCanvas canvas;
        auto wave = Spectrum(128, 1.0, [](int i) { return 1.0 + i % 3; });
        canvas.CreateGraph(wave.get());
        canvas.GetGraph(1)->SetVisible(visible ? 1 : 0);
        canvas.SetTitleBarOnOff(1);
        canvas.SetFrameLineOnOff(1);
        // The separator is drawn in the title font's colour. A colour used for nothing else here
        // lets the line be counted by colour alone.
        canvas.SetTitleBarFontColor(kSeparator);
        canvas.SetSheetName("Analysis1");
        canvas.Draw(s.dc, Rect{0, 0, 300, 200}, 4, 4);
        return s.recorder.LinesOf(kSeparator).size();
    };
    Surface hidden(300, 200), shown(300, 200);
    EXPECT_EQ(draw(false, hidden), 0u);
    EXPECT_EQ(draw(true, shown), 1u);
    // Hiding the graph drops only the separator; the title bar still shows its name.
    EXPECT_NE(hidden.recorder.Find("Analysis1"), nullptr);
    EXPECT_FALSE(hidden.recorder.fills.empty()); // the background and the title bar
}

TEST(Canvas, TwoGraphsInTwoBandsWithTheTitleAndAnalysisLine)
{
    Surface s(400, 300);
    CGraphicsCanvas canvas;
    auto a = Spectrum(256, 1.0, [](int i) { return 1.0 + (i % 7); });
    auto b = Spectrum(256, 1.0, [](int i) { return 2.0 + (i % 5); });
    canvas.CreateGraph(a.get());
    canvas.CreateGraph(b.get());
    canvas.SetTitleBarOnOff(1);
    canvas.SetTitleBarHeight(18);
    canvas.SetSheetName("Analysis1");
    canvas.SetAnalysisChannel(1);
    canvas.SetAnalysisFrameSize(1024);
    canvas.SetAnalysisDataSize(1024);
    canvas.SetAnalysisOverlap(0);
    canvas.SetAnalysisAverageCount(0);
    canvas.Draw(s.dc, Rect{0, 0, 400, 300}, 4, 4);
    Rect first, second;
    // These queries have to follow Draw, which lays out the bands; before a layout they would
    // leave the rectangles unfilled.
    EXPECT_EQ(canvas.GetGraphSize(0, first), 0);
    EXPECT_EQ(canvas.GetGraphSize(1, second), 1);
    EXPECT_EQ(first.top, 1 + 18 + 1); // below the frame, the title bar and its separator
    EXPECT_GT(second.top, first.bottom);
    // The sheet is 300 pixels high and the frame keeps the lowest row, so a band may reach 299 at
    // most.
    EXPECT_LE(second.bottom, 299);
    // The analysis line, right-aligned in the room the name leaves: whole,
    // or where it cannot be, a whole part of it (never a cut number).
    const graphtest::Text* info = s.recorder.Find("average");
    // "average" is found in the whole line and in the averaging part alone; the search for the
    // sizes is needed only when neither was drawn.
    if (!info)
        info = s.recorder.Find("data length");
    ASSERT_NE(info, nullptr);
    EXPECT_LE(info->box.right, 400 - 1 - 2);
    const std::string line = canvas.GetAnalysisString();
    EXPECT_TRUE(info->text == line || info->text == "average : 0% / 0times" ||
                info->text == "data length / total data size : 1024 / 1024")
        << info->text;
    s.Shot("canvas-two-bands");
}

// The analysis line in title bars of several widths, with the sheet's fonts:
// whole where it fits, in the small font where only that fits, else its
// averaging or its sizes alone, always whole; nothing where no part fits.
TEST(Canvas, TheAnalysisLineIsNeverCutInsideANumber)
{
    platform::Font middle, small;
    middle.height = -14;
    small.height = -9;
    const struct {
        int width;
        const char* shown; // null: the whole line
    } cases[] = {{900, nullptr}, {160, "average : 50% / 3times"}, {60, ""}};
    for (const auto& c : cases) {
        Surface s(c.width, 200);
        CGraphicsCanvas canvas;
        auto wave = Spectrum(128, 1.0, [](int i) { return 1.0 + i % 3; });
        canvas.CreateGraph(wave.get());
        canvas.SetTitleBarOnOff(1);
        canvas.SetTitleBarHeight(18);
        canvas.SetTitleInfoOnOff(1);
        canvas.SetMiddleFont(&middle);
        canvas.SetSmallFont(&small);
        canvas.SetSheetName("FFT1");
        canvas.SetAnalysisChannel(1);
        canvas.SetAnalysisFrameSize(1024);
        canvas.SetAnalysisDataSize(4096);
        canvas.SetAnalysisOverlap(50);
        canvas.SetAnalysisAverageCount(3);
        canvas.Draw(s.dc, Rect{0, 0, c.width, 200}, 4, 4);
        const std::string line = canvas.GetAnalysisString();
        std::string shown;
        // The sheet name and any axis texts are recorded too, so the analysis text is picked by
        // its words. If none was drawn, shown stays empty, which is what the 60 pixel case
        // expects.
        for (const auto& t : s.recorder.texts)
            if (t.text != "FFT1" && (t.text.find("average") != std::string::npos || t.text.find("data") == 0))
                shown = t.text;
        EXPECT_EQ(shown, c.shown ? std::string(c.shown) : line) << c.width;
        s.Shot("canvas-analysis-line-" + std::to_string(c.width));
    }
}
