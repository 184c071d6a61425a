// What a spectrum graph draws, checked on a recording drawing context.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "GraphTestSupport.h"
#include "graph/GraphicsGraphWave.h"

using graphtest::Inside;
using graphtest::Spectrum;
using graphtest::Surface;
using platform::Point;
using platform::Rect;

namespace {

// The colours all differ because the tests tell curve, frame, labels and cursors apart by the
// recorded colour alone.
constexpr platform::COLORREF kLine = platform::RGB(0, 255, 0);
constexpr platform::COLORREF kFrame = platform::RGB(128, 128, 128);
constexpr platform::COLORREF kLabel = platform::RGB(200, 200, 255);
constexpr platform::COLORREF kStyle1 = platform::RGB(255, 255, 0);
constexpr platform::COLORREF kStyle2 = platform::RGB(0, 255, 255);
constexpr platform::COLORREF kCursor = platform::RGB(255, 0, 255);
constexpr int kPlotWidth = 512;

// A graph in a band whose plot is kPlotWidth columns wide.
struct GraphFixture {
    // Samples lie 1 Hz apart, so a sample's index is also its frequency in Hz, and n points span 0
    // to n Hz.
    explicit GraphFixture(int points, std::function<double(int)> magnitude = Noise)
        : wave(Spectrum(points, 1.0, std::move(magnitude)))
    {
        // The side margins of 50 match the 50 added on each side of kPlotWidth in the band; change
        // one and the plot is no longer 512 columns wide.
        graph.SetMargin(20, 20, 50, 50);
        graph.SetWave(wave.get());
        graph.SetLineColor(kLine);
        graph.SetFrameLineColor(kFrame);
        graph.SetLabelFontColor(kLabel);
        graph.SetCursorColor(kCursor);
        graph.SetCursorStyleColor1(kStyle1);
        graph.SetCursorStyleColor2(kStyle2);
    }
    // Repeatable values between 0.1 and 0.9, so no sample is zero.
    static double Noise(int i) { return 0.1 + 0.8 * std::fabs(std::sin(i * 12.9898) * 0.5 + std::sin(i * 0.37) * 0.5); }
    Rect Plot() { return graph.GetGraphArea(band).m_plot; }
    // The texts drawn after the three lines of the graph's own texts.
    std::vector<graphtest::Text> TextsAfterHeader() const
    {
        // With fewer than three recorded texts the start is capped at the end, which gives an
        // empty result instead of an iterator past it.
        return {s.recorder.texts.begin() + std::min<size_t>(3, s.recorder.texts.size()), s.recorder.texts.end()};
    }
    // Removes grid and scale output so that the lines and texts left over come from the curve, the
    // frame, the header and the cursors.
    void QuietScales()
    {
        graph.SetShowGrid(0);
        graph.SetScaleShowModeX(SCALE_SHOW_NONE);
        graph.SetScaleShowModeY(SCALE_SHOW_NONE);
        graph.SetScaleShowModeMax(SCALE_SHOW_NONE);
    }

    Surface s{50 + kPlotWidth + 50, 300};
    Rect band{0, 0, 50 + kPlotWidth + 50, 300};
    // Declared before the graph, which holds a bare pointer to it, so the wave is destroyed after
    // the graph.
    std::unique_ptr<CWave> wave;
    CGraphicsGraphWave graph;
};

// Mode 2 lets the sample index in data.x place the line; its pixel and frequency are worked out
// from that by the graph.
DISP_CURSOL_ARR AtSample(int index)
{
    DISP_CURSOL_ARR line;
    line.mode = 2;
    line.data.x = index;
    return line;
}

} // namespace

TEST(GraphDraw, OneStrokePerColumnForTwoSamplesPerColumn)
{
    GraphFixture f(2 * kPlotWidth);
    f.QuietScales();
    ASSERT_EQ(f.graph.Draw(f.s.dc, f.band, 0, 4, 4), 0);
    const Rect plot = f.Plot();
    ASSERT_EQ(plot.Width(), kPlotWidth);
    const std::vector<graphtest::Line> strokes = f.s.recorder.LinesOf(kLine);
    EXPECT_EQ(strokes.size(), size_t(kPlotWidth)); // not one segment per sample (2 x 512 - 1)
    std::set<int> columns;
    // 512 strokes standing in 512 different columns, all from plot.left up to but not including
    // plot.right, mean that each column has exactly one. The lower end of a stroke may reach one
    // row past plot.bottom.
    for (const graphtest::Line& l : strokes) {
        EXPECT_TRUE(l.Vertical());
        EXPECT_GE(l.from.x, plot.left);
        EXPECT_LT(l.from.x, plot.right);
        EXPECT_GE(std::min(l.from.y, l.to.y), plot.top);
        EXPECT_LE(std::max(l.from.y, l.to.y), plot.bottom + 1);
        columns.insert(l.from.x);
    }
    EXPECT_EQ(columns.size(), size_t(kPlotWidth));
    f.s.Shot("graph-strokes");
}

TEST(GraphDraw, FewSamplesAreJoinedBySegmentsClippedToThePlot)
{
    // 64 samples over 512 columns leave 8 columns per sample, so neighbours are joined by sloping
    // segments instead of column strokes.
    GraphFixture f(64, [](int i) { return i == 10 ? 40.0 : 1.0; });
    f.QuietScales();
    f.graph.SetScaleShowValueModeY(SCALE_VALUE_SPECIFIED); // the peak far above the plot
    f.graph.SetSpecificationMaxValueY(2);
    f.graph.SetSpecificationMinValueY(0);
    f.graph.Draw(f.s.dc, f.band, 0, 4, 4);
    const Rect plot = f.Plot();
    const auto segments = f.s.recorder.LinesOf(kLine);
    // 64 points have 63 joins. The two that lead to and from the peak at 40, on a scale ending at
    // 2, are cut at the plot edge but still drawn.
    EXPECT_EQ(segments.size(), 63u);
    for (const graphtest::Line& l : segments)
        for (Point p : {l.from, l.to})
            EXPECT_TRUE(p.x >= plot.left && p.x <= plot.right && p.y >= plot.top && p.y <= plot.bottom);
}

TEST(GraphDraw, WithoutAWaveNothingAndUnavailableOnlyTheFrame)
{
    GraphFixture f(128);
    f.graph.SetWave(nullptr);
    // A missing wave is reported as 1, while an unavailable one below returns 0 and still gets its
    // frame. As this first call records nothing, the recorder needs no clearing before the second.
    EXPECT_EQ(f.graph.Draw(f.s.dc, f.band, 0, 4, 4), 1);
    EXPECT_TRUE(f.s.recorder.lines.empty());
    EXPECT_TRUE(f.s.recorder.texts.empty());

    f.graph.SetWave(f.wave.get());
    f.wave->SetAvailable(0);
    EXPECT_EQ(f.graph.Draw(f.s.dc, f.band, 0, 4, 4), 0);
    EXPECT_TRUE(f.s.recorder.texts.empty());
    ASSERT_EQ(f.s.recorder.lines.size(), 4u);
    for (const graphtest::Line& l : f.s.recorder.lines)
        EXPECT_EQ(l.pen.color, kFrame);
}

TEST(GraphDraw, GridAndItsLabelsFollowTheirSwitches)
{
    // Grid lines share the frame's colour, so the four sides of the frame are taken off the count.
    auto gridLines = [](const Surface& s) {
        int n = 0;
        for (const graphtest::Line& l : s.recorder.lines)
            n += l.pen.color == kFrame ? 1 : 0;
        return n - 4; // the plot frame
    };
    auto labelTexts = [](const Surface& s) {
        int n = 0;
        for (const graphtest::Text& t : s.recorder.texts)
            n += t.colour == kLabel ? 1 : 0;
        return n;
    };
    GraphFixture on(256);
    on.graph.Draw(on.s.dc, on.band, 0, 1, 1);
    EXPECT_GT(gridLines(on.s), 10);
    const int withGridLabels = labelTexts(on.s);
    EXPECT_GT(withGridLabels, 2); // X range values and grid labels

    GraphFixture off(256);
    off.graph.SetShowGrid(0);
    off.graph.Draw(off.s.dc, off.band, 0, 1, 1);
    EXPECT_EQ(gridLines(off.s), 0);
    // The two texts are the ends of the X axis, 0 and 256 Hz for 256 samples at 1 Hz.
    EXPECT_EQ(labelTexts(off.s), 2); // the range values at both ends of X remain
    EXPECT_NE(off.s.recorder.Find(CGraphicsGraphWave::GetScaleValue(256.0, 1)), nullptr);

    GraphFixture rangeOnly(256);
    rangeOnly.graph.SetScaleShowModeX(SCALE_SHOW_RANGE);
    rangeOnly.graph.SetScaleShowModeY(SCALE_SHOW_RANGE);
    rangeOnly.graph.Draw(rangeOnly.s.dc, rangeOnly.band, 0, 1, 1);
    // The range mode drops the labels along the grid but keeps its lines, whereas SetShowGrid(0)
    // drops both.
    EXPECT_EQ(gridLines(rangeOnly.s), gridLines(on.s));
    EXPECT_EQ(labelTexts(rangeOnly.s), 2);
}

TEST(GraphDraw, CursorTextsStayInsideThePlot)
{
    // The peak at the top edge, cursors on the first and the last sample:
    // every read-out would pass an edge if it were drawn where it is anchored.
    const int n = 256;
    // The maximum is at sample 3 and the minimum at sample 254, with the rest between 0.4 and 0.6,
    // so both read-outs are anchored close to a side edge. The lambda may use n without capturing
    // it because n is a constant.
    GraphFixture f(n, [](int i) { return i == 3 ? 1.0 : i == n - 2 ? 0.001 : 0.5 + 0.1 * std::sin(i * 0.2); });
    f.QuietScales();
    f.graph.SetScaleShowModeMax(SCALE_SHOW_ALL);
    std::vector<DISP_CURSOL_ARR> table{AtSample(0), AtSample(n - 1)};
    f.graph.SetCursorInfo(&table);
    f.graph.SetCursorVisible(1);
    // 0x7F sets bits 0 to 6 and the shift adds bit 7, giving 0xFF.
    f.graph.SetCursorStyle(0x7F | (1 << 7)); // every read-out, arrows and cross lines
    f.graph.Draw(f.s.dc, f.band, 0, 4, 4);
    const Rect plot = f.Plot();
    // Inside compares box edges with these bounds, so a text box may end one pixel past plot.right
    // or plot.bottom.
    const Rect bounds{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
    const auto texts = f.TextsAfterHeader();
    ASSERT_GE(texts.size(), 8u);
    for (const graphtest::Text& t : texts)
        EXPECT_TRUE(Inside(t.box, bounds)) << t.text;
    for (const char* prefix : {"C1 ", "C2 ", "Max ", "Min-", "P-P "})
        EXPECT_NE(f.s.recorder.Find(prefix), nullptr) << prefix;
    EXPECT_FALSE(f.s.recorder.LinesOf(kCursor).empty());
    f.s.Shot("graph-cursor-readouts");
}

TEST(GraphDraw, ReadoutsNeedTwoCursors)
{
    GraphFixture f(256);
    f.QuietScales();
    std::vector<DISP_CURSOL_ARR> table{AtSample(40)};
    f.graph.SetCursorInfo(&table);
    f.graph.SetCursorStyle(0x7F);
    f.graph.Draw(f.s.dc, f.band, 0, 4, 4);
    EXPECT_TRUE(f.TextsAfterHeader().empty());
    EXPECT_TRUE(f.s.recorder.LinesOf(kCursor).empty());

    // The graph keeps a pointer to the vector, so the added line counts at the next draw without
    // another SetCursorInfo; the table must therefore outlive the draws.
    table.push_back(AtSample(200));
    f.s.recorder.Clear();
    f.graph.Draw(f.s.dc, f.band, 0, 4, 4);
    EXPECT_NE(f.s.recorder.Find("Max "), nullptr);
    // Hidden cursors draw nothing either.
    f.graph.SetCursorVisible(0);
    // Without this the "Max " text of the previous draw would still be found.
    f.s.recorder.Clear();
    f.graph.Draw(f.s.dc, f.band, 0, 4, 4);
    EXPECT_EQ(f.s.recorder.Find("Max "), nullptr);
}

TEST(GraphDraw, CursorsOnOneSampleGiveZeroSpanAndPeakToPeak)
{
    GraphFixture f(64); // 8 columns per sample: a column holds one sample
    f.QuietScales();
    std::vector<DISP_CURSOL_ARR> table{AtSample(10), AtSample(10)};
    f.graph.SetCursorInfo(&table);
    // Bits 3 and 5 make 0x28. With both cursors on sample 10 the span is 10 - 10 = 0 Hz, and the
    // one sample between them is both maximum and minimum.
    f.graph.SetCursorStyle((1 << 3) | (1 << 5)); // frequency span and peak-to-peak
    f.graph.Draw(f.s.dc, f.band, 0, 4, 4);
    const graphtest::Text* pp = f.s.recorder.Find("P-P ");
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(pp->text, "P-P 0.0000");
    int spans = 0;
    // The span text has no prefix to search for, so it is picked out by its colour, and exactly
    // one such text must exist.
    for (const graphtest::Text& t : f.s.recorder.texts)
        if (t.colour == kStyle2) {
            EXPECT_EQ(t.text, "0.0000");
            ++spans;
        }
    EXPECT_EQ(spans, 1);
}

TEST(GraphDraw, EditableTextsAreFoundWhereTheyWereDrawn)
{
    GraphFixture f(256, [](int i) { return i == 100 ? 3.7 : 0.2; });
    f.graph.SetComment("Channel A");
    f.graph.Draw(f.s.dc, f.band, 0, 2, 2);
    const Rect plot = f.Plot();
    // Item numbers start at 1, as 0 is the answer for a point on no item. Draw must come first,
    // since the areas are those of the texts it placed.
    for (int item = 1; item <= CGraphicsGraphWave::kItemCount; ++item) {
        const Rect r = f.graph.GetDrawTextItemArea(item);
        ASSERT_FALSE(r.IsEmpty()) << item;
        EXPECT_EQ(f.graph.CheckItemInArea(f.band, Point{r.left + 1, r.top + 1}), item);
        EXPECT_EQ(f.graph.GetDrawTextItemPoint(item), r.TopLeft());
    }
    EXPECT_EQ(f.graph.CheckItemInArea(f.band, Point{plot.left + 200, plot.top + 100}), 0);
    EXPECT_EQ(f.graph.GetItemLabelName(f.band, 1), "Channel A");
    // The names have four decimals although the graph was drawn with 2, 2. The Y maximum is 5
    // because the peak of 3.7 is rounded up to the next 1, 2 or 5.
    EXPECT_EQ(f.graph.GetItemLabelName(f.band, 2), "0.0000");
    EXPECT_EQ(f.graph.GetItemLabelName(f.band, 3), "256.0000");
    EXPECT_EQ(f.graph.GetItemLabelName(f.band, 4), "5.0000"); // the Y maximum: the top label
    EXPECT_EQ(f.graph.GetItemLabelName(f.band, 5), "0.0000");
    EXPECT_EQ(f.graph.GetItemLabelName(f.band, 6), "");
    EXPECT_LT(f.graph.GetDrawTextItemPoint(4).y, f.graph.GetDrawTextItemPoint(5).y);
    EXPECT_EQ(f.graph.GetDrawTextItemPoint(4).x, plot.right + 2);
    // The peak marker: frequency, unit, level.
    EXPECT_NE(f.s.recorder.Find("100.000Hz; 3.7000V"), nullptr);
}

TEST(GraphDraw, WhereAPointLiesAgainstARectangle)
{
    CGraphicsGraphWave graph;
    const Rect rc{10, 10, 20, 20};
    struct Case {
        int x, y, where;
    };
    // Points on the edges count as inside, as (10, 20) shows. Outside, the numbers run
    // anticlockwise on the screen from 1 at the upper left to 8 straight above.
    const Case cases[] = {{15, 15, 0}, {10, 20, 0}, {5, 5, 1}, {5, 15, 2}, {5, 25, 3}, {15, 25, 4},
                          {25, 25, 5}, {25, 15, 6}, {25, 5, 7}, {15, 5, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(graph.GetInAreaPointIndex(c.x, c.y, rc), c.where) << c.x << "," << c.y;
}

TEST(GraphCursorInfo, EachLineBroughtUpToDateByItsMode)
{
    GraphFixture f(64); // 8 columns per sample
    const CGraphArea area = f.graph.GetGraphArea(f.band);
    const Rect plot = area.m_plot;
    std::vector<DISP_CURSOL_ARR> table(5);
    table[0].mode = 0; // new: only its mode changes
    table[0].hz = 12.0;
    table[0].point = Point{3, 4};
    table[1].mode = 1; // pinned to a pixel: snapped to the sample there
    // 83 columns at 8 per sample is 10.375, and the line moves on to sample 11 at column 88, not
    // back to the nearer sample 10.
    table[1].point = Point{plot.left + 8 * 10 + 3, 77};
    table[2].mode = 2; // pinned to a sample beyond the wave: the last one
    table[2].data.x = 500;
    table[3].mode = 3; // pinned to a frequency
    table[3].hz = 20.0;
    table[4].mode = 9; // placed before there was a spectrum: the frequency under its pixel
    table[4].point = Point{plot.left + 8 * 5, 0};
    f.graph.GetCursorInfo(&table, f.band);
    EXPECT_EQ(table[0].mode, 3);
    EXPECT_EQ(table[0].hz, 12.0);
    EXPECT_EQ(table[0].point, (Point{3, 4}));
    // For a snapped line, data holds the sample index in x and the pixel column of that sample in
    // y.
    EXPECT_EQ(table[1].data, (Point{11, plot.left + 88}));
    EXPECT_EQ(table[1].hz, 11.0);
    EXPECT_EQ(table[1].point.x, plot.left + 88);
    EXPECT_EQ(table[2].data.x, 63);
    EXPECT_EQ(table[2].hz, 63.0);
    EXPECT_EQ(table[2].point, f.graph.GetPixelDataPoint(area, f.wave.get(), 63));
    EXPECT_EQ(table[3].point, f.graph.GetPixelDataPoint(area, f.wave.get(), 20));
    EXPECT_EQ(table[3].data.x, 20);
    EXPECT_EQ(table[4].mode, 3);
    // 40 of 512 columns over 64 Hz is 5 Hz. The line becomes mode 3, tied to that frequency, and
    // keeps its pixel.
    EXPECT_EQ(table[4].hz, 5.0);
    EXPECT_EQ(table[4].point, (Point{plot.left + 40, 0}));
}

TEST(GraphCursorInfo, ExtremesBetweenLinesAndNeutralLineNumbers)
{
    GraphFixture f(16, [](int i) { return i == 3 || i == 9 ? 5.0 : i == 12 ? 0.5 : 1.0; });
    EXPECT_EQ(f.graph.GetCursorMaxValue(0, 15, f.wave.get()), 3); // the first of equal maxima
    EXPECT_EQ(f.graph.GetCursorMinValue(0, 15, f.wave.get()), 12);
    EXPECT_EQ(f.graph.GetCursorMaxValue(4, 15, f.wave.get()), 9);
    // A reversed range is not swapped but answered with -1, so callers must check before using the
    // result as an index.
    EXPECT_EQ(f.graph.GetCursorMaxValue(8, 2, f.wave.get()), -1);
    // The end 99 lies beyond the 16 samples; the search still yields the minimum at 12.
    EXPECT_EQ(f.graph.GetCursorMinValue(0, 99, f.wave.get()), 12);
    const CGraphArea area = f.graph.GetGraphArea(f.band);
    std::vector<DISP_CURSOL_ARR> table(2);
    f.graph.SetCursorInfo(&table);
    // A line number outside the table gives a neutral point, no exception.
    EXPECT_EQ(f.graph.GetCursorLineIndexPoints(0, 3, area, f.wave.get()), (Point{}));
    // Lines are numbered from 1, so in a table of two both 0 and 3 fall outside.
    EXPECT_EQ(f.graph.GetCursorLineIndexPoints(3, 3, area, f.wave.get()), (Point{}));
    EXPECT_EQ(f.graph.GetCursorLineCount(), 2);
    // Number n asks for bit n - 1. 0x85 has bits 0, 2 and 7 set, hence 1 for numbers 1 and 8 and 0
    // for number 2.
    EXPECT_EQ(f.graph.GetCursorStyle(0x80 | 0x05, 1), 1);
    EXPECT_EQ(f.graph.GetCursorStyle(0x80 | 0x05, 2), 0);
    EXPECT_EQ(f.graph.GetCursorStyle(0x80 | 0x05, 8), 1);
    EXPECT_EQ(f.graph.GetCursorStyle(0x7F, 9), 0);
}
