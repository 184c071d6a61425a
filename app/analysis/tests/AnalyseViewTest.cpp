// The analysis view over a recording: "No Data", the thumbnail strip and the
// auto-run control, grid legends, division texts, cursor normalisation, the
// cursors' guide lines and read-outs, the statistics handed to the dialog,
// the data table, X-Y curves that end at an unreadable point, zero spans,
// digital bit texts, a look at a whole window, and a reader posting while
// the view goes.
#include "AnalyseViewFixture.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/DrawRecorder.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include <cmath>
#include <cstdlib>

using namespace anatest;
using platform::Bitmap;
using platform::DrawContext;
using platform::Rect;

namespace {

// Saves img as <KX_SHOTS>/<name>.png when KX_SHOTS is set.
void Shot(const QImage& img, const std::string& name)
{
    if (const char* dir = std::getenv("KX_SHOTS")) {
        QDir().mkpath(dir);
        img.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
}

double Wave(int ch, int64_t i) { return std::sin(double(i) * 0.01 * ch) * 8.0; }

TEST_F(ViewCase, ARecordingWithoutSamplesShowsNoData)
{
    Make(0, Wave);
    SysData().SetLastErrorText("", 0);
    const QImage img = Render(400, 300);
    EXPECT_EQ(PixelAt(img, 200, 150), CAnalyseDispView::kBackground);
    EXPECT_EQ(SysData().GetMessageText(), "No Data");
    EXPECT_EQ(SysData().GetMessageBack(), 0x00FFFFu);
}

TEST_F(ViewCase, ThumbnailStripAndAutoRunControlOnAn800By600Window)
{
    Make(5000, Wave);
    const QImage img = Render(800, 600);
    EXPECT_EQ(view->ThumbnailArea(), (Rect{24, 11, 701, 37}));
    EXPECT_EQ(doc->m_autoRun.Bounds(), (Rect{725, 0, 800, 48}));
    const CTreeRecord& layout = Layout()->Record();
    EXPECT_EQ(layout.I32(LayoutEntryField::kStripRect), 25);
    EXPECT_EQ(layout.I32(LayoutEntryField::kStripRect + 4), 12);
    EXPECT_EQ(layout.I32(LayoutEntryField::kStripRect + 8), 700);
    EXPECT_EQ(layout.I32(LayoutEntryField::kStripRect + 12), 36);
    EXPECT_EQ(PixelAt(img, 24, 20), 0x000000u) << "sunken frame, black top-left";
    // The shown range (0 .. 5000 / 8) in strip pixels of a strip 675 wide.
    EXPECT_EQ(doc->m_nThumbWidth, 675);
    EXPECT_EQ(doc->m_nThumbStart, 0);
    EXPECT_EQ(doc->m_nThumbEnd, int32_t(int64_t(625) * 674 / 4999));
    // The miniature trace is drawn in the first channel's colour.
    EXPECT_GT(ColumnsWith(img, RangedDevice::kColours[0], 25, 700, 12, 36), 500);
    Shot(img, "analysis-thumbnail");
}

// A thumbnail reader finishing while its window closes: its notice reaches
// the view or is refused, and the view's destruction never meets it halfway.
// The window is a class built on the analysis view, as the program's windows
// and the tests' are: its destruction has left its own part before the
// analysis view's destructor stops the posts. The counter is relaxed on
// purpose: it orders nothing between the threads.
TEST_F(ViewCase, AReaderPostingWhileTheViewGoesNeverTouchesIt)
{
    struct BuiltOnTheView : CAnalyseDispView {};
    Make(1000, Wave);
    view.reset();
    view = std::make_unique<BuiltOnTheView>();
    view->Attach(doc.get(), nullptr);
    view->OnInitialUpdate();
    std::atomic<int> posted{0};
    std::thread reader([&] {
        while (doc->PostToView(DispDevData::kRefinedNotice, 1, 0))
            posted.fetch_add(1, std::memory_order_relaxed);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (posted.load(std::memory_order_relaxed) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GE(posted.load(std::memory_order_relaxed), 2);
    view.reset(); // the reader is still posting
    reader.join();
    EXPECT_FALSE(doc->PostToView(DispDevData::kRefinedNotice, 1, 0));
}

// Every text the view draws, with the box its glyphs take.
struct TextBoxes : platform::DrawRecorder {
    struct Text {
        std::string text;
        Rect box;
    };
    std::vector<Text> texts;
    void OnText(std::string_view text, const Rect& box, platform::COLORREF) override
    {
        texts.push_back({std::string(text), box});
    }
};

std::string Describe(const TextBoxes::Text& t)
{
    return "\"" + t.text + "\" at " + std::to_string(t.box.left) + ".." + std::to_string(t.box.right) + "," +
           std::to_string(t.box.top) + ".." + std::to_string(t.box.bottom);
}

// The times around the strip (the recording's ends, the shown range, the
// position and the trigger) with the position at the start, in the middle
// and at the end, the trigger beside it, in a wide and a narrow window: no
// two overlap, all stay within the strip's width, and the position's and the
// shown range's times are always there.
struct StripCase : ViewCase {
    int64_t trigger = -1; // of the next recording made
    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        RangedDevice* d = ViewCase::NewDevice(channels, samples, std::move(value));
        d->trigger = trigger;
        return d;
    }
};

TEST_F(StripCase, TheTimesAroundTheStripNeverOverlap)
{
    const struct {
        int64_t first, last, current, trigger;
        const char* what;
    } cases[] = {{0, 625, 0, 30, "at the start"},
                 {0, 625, 90, 0, "near the start"},
                 {2000, 2300, 2150, 2170, "in the middle"},
                 {4374, 4999, 4999, 4980, "at the end"},
                 {4990, 4999, 4995, 4999, "a short range at the end"}};
    for (const QSize size : {QSize(800, 600), QSize(420, 300)})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(size.width()));
            view.reset();
            doc.reset();
            trigger = c.trigger;
            Make(5000, Wave);
            Layout()->Record().SetI32(LayoutEntryField::kTriggerPoint, 1);
            SetRange(c.first, c.last, c.current);
            Render(size.width(), size.height());
            TextBoxes boxes;
            view->SetDrawRecorder(&boxes);
            const QImage img = Render(size.width(), size.height());
            view->SetDrawRecorder(nullptr);
            Shot(img, "analysis-strip-" + std::to_string(size.width()) + "-" + std::to_string(c.current));
            const Rect strip = view->ThumbnailArea();
            const Rect control = doc->m_autoRun.Bounds();
            std::vector<TextBoxes::Text> texts;
            for (const TextBoxes::Text& t : boxes.texts)
                if (!(t.box.left >= control.left && t.box.top >= control.top && t.box.bottom <= control.bottom))
                    texts.push_back(t);
            const auto has = [&](const std::string& text) {
                return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == text; });
            };
            EXPECT_TRUE(has(view->TimeText(c.current))) << "the position's time";
            EXPECT_TRUE(has(view->TimeText(c.first))) << "the shown start";
            EXPECT_TRUE(has(view->TimeText(c.last))) << "the shown end";
            EXPECT_EQ(doc->GetTriggerAddr(), c.trigger);
            ASSERT_GE(texts.size(), size_t(3));
            for (const TextBoxes::Text& t : texts)
                EXPECT_TRUE(t.box.left >= strip.left && t.box.right <= strip.right) << Describe(t);
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const Rect& a = texts[i].box;
                    const Rect& b = texts[j].box;
                    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                        << Describe(texts[i]) << " and " << Describe(texts[j]);
                }
        }
}

// With the position away from the ends, the recording's first and last
// times stand at the strip's ends below it.
TEST_F(ViewCase, TheRecordingsEndTimesStandBelowTheStripsEnds)
{
    Make(5000, Wave);
    SetRange(2000, 2625, 2300);
    TextBoxes boxes;
    view->SetDrawRecorder(&boxes);
    Render(800, 600);
    view->SetDrawRecorder(nullptr);
    const Rect strip = view->ThumbnailArea();
    const auto find = [&](const std::string& text) {
        for (const TextBoxes::Text& t : boxes.texts)
            if (t.text == text && t.box.top >= strip.bottom)
                return t.box;
        return Rect{};
    };
    const Rect first = find(view->TimeText(0)), last = find(view->TimeText(4999));
    EXPECT_LE(std::abs(first.left - strip.left), 4) << "at the left end";
    EXPECT_LE(std::abs(last.right - strip.right), 4) << "at the right end";
    EXPECT_GT(last.Width(), 0);
}

TEST_F(ViewCase, ARecordingOfOneSampleShowsTheStripButNoTrace)
{
    Make(1, Wave);
    const QImage img = Render(800, 600);
    EXPECT_EQ(view->ThumbnailArea(), (Rect{24, 11, 701, 37}));
    EXPECT_EQ(ColumnsWith(img, RangedDevice::kColours[0], 25, 700, 12, 36), 0);
}

TEST_F(ViewCase, GridLegendsByGridAndDivisionSettings)
{
    Make(5000, Wave);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    CTreeRecord& r = sheet->Record();
    const std::string time = "  [Time] sec .msec ";
    EXPECT_EQ(view->GridLegend(*sheet), "[ Grid ] Y. auto T. auto " + time);
    r.SetI32(SheetField::kGridByStep, 1);
    r.SetF64(SheetField::kValueStep, 0.5);
    r.SetF64(SheetField::kTimeStep, 100.0);
    EXPECT_EQ(view->GridLegend(*sheet), "[ Grid ] Y. 0.500 /div T. 100.000 ms/div" + time);
    r.SetI32(SheetField::kDivDisplay, 1);
    sheet->FirstChild()->Record().SetI32(SheetChannelField::kDivValue, 5);
    EXPECT_EQ(view->GridLegend(*sheet), "[ Grid ] Y. 5 [V]/div T. 100.000 ms/div" + time);
    r.SetI32(SheetField::kGridByStep, 0);
    EXPECT_EQ(view->GridLegend(*sheet), "[ Grid ] Y. 5 [V]/div T. auto " + time);
}

TEST_F(ViewCase, TimePerDivisionTexts)
{
    Make(5000, Wave);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    struct Case {
        int64_t value;
        int unit;
        int64_t records;
        const char* text;
    } cases[] = {
        {10, 0, 400, "1 ms"}, {1, 0, 100, "25 us"}, {1, 0, 4010, "1.002 ms"}, {2, 2, 4, "2000 ms"}, {5, 1, 8, "10 ms"},
    };
    for (const Case& c : cases) {
        doc->SetSampling(c.value, c.unit);
        SetRange(100, 100 + c.records);
        EXPECT_EQ(view->FormatTimePerDivText(*sheet), c.text) << c.value << " " << c.unit << " " << c.records;
    }
    sheet->Record().SetI32(SheetField::kGridByStep, 1);
    sheet->Record().SetF64(SheetField::kTimeStep, 250.7);
    EXPECT_EQ(view->FormatTimePerDivText(*sheet), "250 ms");
}

TEST_F(ViewCase, CursorsKeepTheirSamplesAndAreDrawnAtTheEdgeOfTheShownRange)
{
    Make(5000, Wave);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    CTreeRecord& r = sheet->Record();
    SetRange(1000, 1300);
    r.SetI32(SheetField::kCursorReset, 1);
    view->NormaliseCursors(*sheet);
    EXPECT_EQ(r.I64(SheetField::kCursorA), 1100);
    EXPECT_EQ(r.I64(SheetField::kCursorB), 1200);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetA), 100);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetB), 200);
    EXPECT_EQ(r.I32(SheetField::kCursorReset), 0);
    // Outside the range: put in order, kept on their samples, drawn at the
    // range's ends.
    r.SetI64(SheetField::kCursorA, 4000);
    r.SetI64(SheetField::kCursorB, 10);
    view->NormaliseCursors(*sheet);
    EXPECT_EQ(r.I64(SheetField::kCursorA), 10);
    EXPECT_EQ(r.I64(SheetField::kCursorB), 4000);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetA), 0);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetB), 300);
    EXPECT_EQ(CAnalyseDispView::ShownCursors(r, doc->GetDisplayRange()), (std::pair<int64_t, int64_t>{1000, 1300}));
    // The range moved back over them: where they were.
    SetRange(0, 4500);
    view->NormaliseCursors(*sheet);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetA), 10);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetB), 4000);
}

struct Canvas {
    Canvas()
    {
        bitmap.Create(300, 200);
        DrawContext dc(bitmap);
        dc.FillSolidRect(Rect{0, 0, 300, 200}, 0xFFFFFF);
    }
    // Runs of black pixels down column x from y0 to y1, as (start, length).
    std::vector<std::pair<int, int>> Runs(int x, int y0, int y1) const
    {
        std::vector<std::pair<int, int>> runs;
        for (int y = y0; y < y1; ++y) {
            if (bitmap.GetPixel(x, y) != 0)
                continue;
            if (!runs.empty() && runs.back().first + runs.back().second == y)
                ++runs.back().second;
            else
                runs.push_back({y, 1});
        }
        return runs;
    }
    Bitmap bitmap;
};

TEST_F(ViewCase, CursorGuidesAreDashedDownAndPast100PixelBands)
{
    Make(5000, Wave);
    SetRange(0, 200);
    Canvas canvas;
    DrawContext dc(canvas.bitmap);
    const Rect plot{10, 10, 210, 110};
    const CAnalyseDispView::Channel ch = view->ResolveChannel(0, 0);
    ASSERT_TRUE(ch.Drawable());
    view->DrawCursorReadouts(dc, ch, 0, true, 10, plot, 10.0, -10.0, 50, 150);
    const auto a = canvas.Runs(10 + 50, 0, 200);
    ASSERT_EQ(a.size(), 10u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], (std::pair<int, int>{10 + 13 * int(i), 10})) << i;
    const auto b = canvas.Runs(10 + 150, 0, 200);
    ASSERT_EQ(b.size(), 20u);
    for (size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(b[i], (std::pair<int, int>{10 + 8 * int(i), 5})) << i;
}

TEST_F(ViewCase, ACursorOnAnUnreadableSampleSitsOnTheTopOrBottomEdge)
{
    // Sample 20 is under range, sample 40 invalid (over range).
    Make(100, [](int, int64_t i) { return i == 20 ? RangedDevice::kUnder : i == 40 ? MemoryDevice::kInvalid : 0.0; });
    SetRange(0, 100);
    Canvas canvas;
    DrawContext dc(canvas.bitmap);
    const Rect plot{0, 50, 200, 150};
    const CAnalyseDispView::Channel ch = view->ResolveChannel(0, 0);
    // The Y-difference line runs from A's point straight to B's level: the whole plot.
    view->DrawCursorReadouts(dc, ch, SheetField::kReadYDiff, false, 10, plot, 10.0, -10.0, 20, 40);
    const auto runs = canvas.Runs(40, 0, 200);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().first, 50);
    EXPECT_EQ(runs.front().first + runs.front().second, 151) << "from the top edge to the bottom edge";
}

TEST_F(ViewCase, StatisticsOfTheIntervalAreHandedOverAsTexts)
{
    Make(100, [](int, int64_t i) { return i == 10 ? 1.0 : i == 11 ? -2.0 : i == 12 ? 3.0 : 0.0; });
    SetRange(0, 99);
    Canvas canvas;
    DrawContext dc(canvas.bitmap);
    const CAnalyseDispView::Channel ch = view->ResolveChannel(0, 0);
    view->SetStatistics(0x7FFF, true, true);
    const CAnalyseDispView::ReadoutRange r =
        view->DrawCursorReadouts(dc, ch, 0, true, 10, Rect{0, 0, 300, 100}, 10.0, -10.0, 10, 12);
    EXPECT_EQ(r.maxPos, 12);
    EXPECT_EQ(r.minPos, 11);
    const char* expected[] = {"", "1.0000", "3.0000", "3.0000", "-2.0000", nullptr, "2.0000", "5.0000",
                              "0.6667", "6.0000", "4.0000", "2.0000", "2.1602", "2.0548", "2.5166", "1"};
    for (int i = 1; i < 16; ++i) {
        if (expected[i]) {
            EXPECT_EQ(view->StatText(i), expected[i]) << i;
        }
    }
    EXPECT_EQ(view->StatText(5), view->TimeText(2)) << "T variable";
    // The cursors by their times in the interval's unit (1 ms a sample), as the Cursor View names them.
    EXPECT_EQ(view->CursorText(0), "10 ms");
    EXPECT_EQ(view->CursorText(1), "12 ms");
    // Without a request the dialog's interval statistics stay empty.
    view->SetStatistics(0x7FFF, true, false);
    view->DrawCursorReadouts(dc, ch, 0, true, 10, Rect{0, 0, 300, 100}, 10.0, -10.0, 10, 12);
    EXPECT_EQ(view->StatText(3), "3.0000");
    EXPECT_TRUE(view->StatText(8).empty());
}

// The Max, Min and peak-to-peak labels of an interval never cover one
// another, whether the extremes stand far apart, close together, or close
// together at the bottom or the top of the plot.
TEST_F(ViewCase, ExtremeLabelsNeverOverlap)
{
    const struct {
        double high, low;
        const char* what;
    } cases[] = {{6.0, -6.0, "far apart"},
                 {0.1, -0.1, "close in the middle"},
                 {-9.7, -9.9, "close at the bottom"},
                 {9.9, 9.7, "close at the top"}};
    using namespace SheetField;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.reset();
        doc.reset();
        Make(100, [&](int, int64_t i) { return i == 30 ? c.high : i == 31 ? c.low : (c.high + c.low) / 2; });
        SetRange(0, 99);
        Canvas canvas;
        DrawContext dc(canvas.bitmap);
        TextBoxes boxes;
        dc.SetRecorder(&boxes);
        const CAnalyseDispView::Channel ch = view->ResolveChannel(0, 0);
        const Rect plot{0, 0, 300, 200};
        view->DrawCursorReadouts(dc, ch, kReadMax | kReadMin | kReadPeakPeak | kReadArrow, false, 12, plot, 10.0,
                                 -10.0, 10, 60);
        ASSERT_EQ(boxes.texts.size(), 6u);
        for (size_t i = 0; i < boxes.texts.size(); ++i)
            for (size_t j = i + 1; j < boxes.texts.size(); ++j) {
                const Rect& a = boxes.texts[i].box;
                const Rect& b = boxes.texts[j].box;
                EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    << Describe(boxes.texts[i]) << " and " << Describe(boxes.texts[j]);
            }
        const auto pp = std::find_if(boxes.texts.begin(), boxes.texts.end(), [](const auto& t) { return t.text == "P-P"; });
        ASSERT_NE(pp, boxes.texts.end());
        EXPECT_TRUE(pp->box.top >= plot.top && pp->box.bottom <= plot.bottom) << Describe(*pp);
    }
}

TEST_F(ViewCase, DataTableRowsColumnsAndCells)
{
    Make(5000, [](int ch, int64_t i) { return double(i) * ch; }, 6);
    doc->SetSampling(10, 1); // 10 ms
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 0, 1000, 1000}, {{0, 0}, {0, 1}});
    Bitmap bitmap;
    bitmap.Create(800, 400);
    DrawContext dc(bitmap);
    view->DrawDataTable(dc, Rect{0, 0, 800, 400}, *sheet, 2);
    EXPECT_EQ(view->TableRows(), 9) << "(400 - 68 - 10) / 34";
    EXPECT_EQ(view->TableColumns(), 2);
    EXPECT_DOUBLE_EQ(view->GetTableCell(3 + 1, 0), 30.0) << "the time of sample 3";
    EXPECT_DOUBLE_EQ(view->GetTableCell(3 + 2, 2), 6.0) << "sample 3 of the second channel";
    EXPECT_DOUBLE_EQ(view->GetTableCell(0, 4), 4.0);
    // Six channels do not fit 800 pixels: the horizontal scroll band takes 20.
    CTreeData* wide = AddSheet(TreeKind::kYtSheet, {0, 0, 1000, 1000},
                               {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
    view->DrawDataTable(dc, Rect{0, 0, 800, 400}, *wide, 6);
    EXPECT_EQ(view->TableRows(), 8);
    EXPECT_EQ(view->TableColumns(), 4);
}

// A recording whose samples [lostFirst, lostLast] were lost in a gap: the
// device says so of the points there.
struct GappedCase : ViewCase {
    GappedCase() { host.realCalc = true; }
    int64_t lostFirst = -1, lostLast = -2;
    struct GappedDevice : RangedDevice {
        using RangedDevice::RangedDevice;
        int64_t lostFirst = -1, lostLast = -2;
        int ReadMeasuredFlags(int64_t pos, int count, uint8_t* measured) override
        {
            const int n = int(std::clamp<int64_t>(GetSampleCount() - pos, 0, count));
            for (int i = 0; i < n; ++i)
                measured[i] = pos + i >= lostFirst && pos + i <= lostLast ? 0 : 1;
            return n;
        }
    };
    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        auto* d = new GappedDevice(channels, samples, std::move(value));
        d->lostFirst = lostFirst;
        d->lostLast = lostLast;
        d->decimals = 4;
        return d;
    }
};

// The value cells: the channel's own decimals (a value below 0.005 is not
// shown as 0.00), the status of a sample without a valid value, the fault of
// a formula that cannot run (never a 0), and a mark where the samples were
// lost; the time column goes on through the gap.
TEST_F(GappedCase, DataTableCellsShowDecimalsStatusesAndLostSamples)
{
    lostFirst = 3;
    lostLast = 5;
    Make(100, [](int ch, int64_t i) { return ch == 2 && i == 7 ? MemoryDevice::kInvalid : 0.0012 * double(i); });
    doc->SetSampling(100, 1); // 100 ms
    // Calculation channel 1: a formula with a bracket left open.
    ASSERT_NE(host.calc, nullptr);
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
    inf.SetFormula("val(1,1)*(2");
    host.calc->calc.AddCalcCh(&inf, 1);
    host.calc->calc.ResetCalc();
    doc->GetCalcDispData()->Init();
    std::vector<DISP_BLOCK> blocks;
    doc->GetCalcDispData()->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 0, 1000, 1000}, {{0, 0}, {0, 1}, {1, 0}});
    Bitmap bitmap;
    bitmap.Create(800, 600);
    DrawContext dc(bitmap);
    TextBoxes boxes;
    dc.SetRecorder(&boxes);
    view->DrawDataTable(dc, Rect{0, 0, 800, 600}, *sheet, 3);
    ASSERT_GE(view->TableRows(), 9);
    // The cells of each row, left to right, below the heading.
    std::map<int, std::vector<std::string>> rows;
    for (const auto& t : boxes.texts)
        if (t.box.top >= 68)
            rows[t.box.top].push_back(t.text);
    std::vector<std::vector<std::string>> cells;
    for (auto& [top, texts] : rows)
        cells.push_back(texts);
    ASSERT_GE(cells.size(), 9u);
    const std::string fault = "ERROR(1007)"; // told whole
    const std::vector<std::vector<std::string>> expected = {
        {"0ms", " 0.0000", " 0.0000", fault},   {"100ms", " 0.0012", " 0.0012", fault},
        {"200ms", " 0.0024", " 0.0024", fault}, {"300ms", "---", "---", "---"},
        {"400ms", "---", "---", "---"},         {"500ms", "---", "---", "---"},
        {"600ms", " 0.0072", " 0.0072", fault}, {"700ms", " 0.0084", "OVER", fault},
        {"800ms", " 0.0096", " 0.0096", fault},
    };
    for (size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(cells[r], expected[r]) << "row " << r;
}

// Every heading of the data table stands within its column, clear of the
// column's lines: a long channel name gets smaller and then gives up its
// middle, keeping its start (device and channel) and its end; a short one
// is drawn as it is.
TEST_F(ViewCase, DataTableHeadingsStayWithinTheirColumns)
{
    Make(100, [](int ch, int64_t i) { return double(i) * ch; }, 6);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 0, 1000, 1000}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    const std::string names[] = {"No1:CH1 inlet temperature of the left pump bank",
                                 "No1:CH2 inlet temperature of the right pump bank", "Calculation:F1:double plus",
                                 "No1:CH4"};
    int i = 0;
    for (CTreeData* c = sheet->FirstChild(); c; c = c->Next())
        c->SetName(names[i++]);
    Bitmap bitmap;
    bitmap.Create(800, 400);
    DrawContext dc(bitmap);
    TextBoxes boxes;
    dc.SetRecorder(&boxes);
    view->DrawDataTable(dc, Rect{0, 0, 800, 400}, *sheet, 4);
    ASSERT_EQ(view->TableColumns(), 4);
    // The time column, then the channels' columns: their lines are 2 pixels wide.
    constexpr int kTime = 104, kColumn = 150, kHeader = 68;
    std::vector<std::string> headings;
    for (const auto& t : boxes.texts) {
        if (t.box.top >= kHeader)
            continue;
        const int column = t.box.left < kTime ? -1 : (t.box.left - kTime) / kColumn;
        const int left = column < 0 ? 0 : kTime + column * kColumn;
        const int right = column < 0 ? kTime : left + kColumn;
        EXPECT_GT(t.box.left, left + 1) << Describe(t);
        EXPECT_LT(t.box.right, right - 1) << Describe(t) << " runs past its column";
        if (column >= 0 && t.text.front() != '[')
            headings.push_back(t.text);
    }
    ASSERT_EQ(headings.size(), 4u);
    EXPECT_EQ(headings[0].rfind("No1:CH1", 0), 0u) << headings[0];
    EXPECT_EQ(headings[1].rfind("No1:CH2", 0), 0u) << headings[1];
    EXPECT_NE(headings[0].find("\u2026"), std::string::npos) << headings[0];
    EXPECT_NE(headings[0], headings[1]) << "the two are told apart";
    EXPECT_EQ(headings[0].substr(headings[0].size() - 4), "bank") << "the end is kept";
    EXPECT_EQ(headings[3], "No1:CH4");
}

TEST_F(ViewCase, XyCurveEndsAtTheFirstUnreadablePoint)
{
    // X = channel 2 (0 .. 99), Y = channel 1 (50); Y unreadable from sample 50 on.
    Make(100, [](int ch, int64_t i) { return ch == 2 ? double(i) : i >= 50 ? MemoryDevice::kInvalid : 50.0; });
    device->upper = 100.0;
    device->lower = 0.0;
    doc->SetupDeviceData(0);
    SetRange(0, 99);
    CTreeData* sheet = AddSheet(TreeKind::kXySheet, {0, 100, 1000, 1000}, {{0, 0}});
    sheet->FirstChild()->Record().SetI32(SheetChannelField::kXChannel, 1);
    sheet->Record().SetI32(SheetField::kDCursor, 0); // its cross would hide the start of the curve
    const QImage img = Render(800, 600);
    Shot(img, "analysis-xy-invalid");
    const Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    ASSERT_FALSE(plot.IsEmpty());
    const int columns = ColumnsWith(img, RangedDevice::kColours[0], plot.left, plot.right, plot.top, plot.bottom);
    EXPECT_NEAR(columns, plot.Width() * 49 / 99, 3) << "the first 50 points only";
}

TEST_F(ViewCase, ZeroSpansDrawFlatWithoutFault)
{
    Make(2000, [](int, int64_t) { return 3.0; });
    device->upper = device->lower = 3.0;
    doc->SetupDeviceData(0);
    SetRange(0, 1999);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    sheet->Record().SetI32(SheetField::kCursorShown, 1);
    sheet->Record().SetI32(SheetField::kReadoutMask, 0x3F);
    const QImage img = Render(800, 600);
    const Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    ASSERT_FALSE(plot.IsEmpty());
    // The trace runs across the middle of the plot.
    const int middle = plot.bottom - 1 - (plot.Height() - 1) / 2;
    EXPECT_GT(ColumnsWith(img, RangedDevice::kColours[0], plot.left, plot.right, middle - 1, middle + 2),
              plot.Width() * 9 / 10);
}

TEST(DigitalBitText, LeastSignificantBitFirst)
{
    EXPECT_EQ(DigitalBitText(1, 2), "1000000000000000");
    EXPECT_EQ(DigitalBitText(0xA5, 1), "10100101");
    EXPECT_EQ(DigitalBitText(0xF, 4), "1111");
    EXPECT_EQ(DigitalBitText(0xF, 3), "");
}

TEST_F(ViewCase, AWindowOfEverySheetKind)
{
    Make(20000, Wave, 4);
    device->trigger = 3000;
    SetRange(1000, 9000, 4000);
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, {0, 80, 600, 1000}, {{0, 0}, {0, 1}, {0, 2}});
    CTreeRecord& r = yt->Record();
    r.SetI32(SheetField::kGrid, 1);
    r.SetI32(SheetField::kCursorShown, 1);
    r.SetI32(SheetField::kReadoutMask, 0x83F);
    r.SetI32(SheetField::kTriggerPoint, 1);
    r.SetI32(SheetField::kDCursor, 1);
    r.SetI32(SheetField::kCursorReset, 1);
    AddSheet(TreeKind::kXySheet, {600, 80, 1000, 540}, {{0, 0}});
    AddSheet(TreeKind::kDigitalSheet, {600, 540, 800, 1000}, {{0, 0}, {0, 1}});
    CTreeData* bar = AddSheet(TreeKind::kBarSheet, {800, 540, 1000, 1000}, {{0, 0}, {0, 1}});
    bar->Record().SetI32(SheetField::kDCursor, 1);
    Layout()->Record().SetI32(LayoutEntryField::kTriggerPoint, 1);
    const QImage img = Render(1200, 800);
    Shot(img, "analysis-window");
    // Every sheet kind drew its channels' colours.
    EXPECT_GT(ColumnsWith(img, RangedDevice::kColours[0], 0, 720, 100, 800), 300);
    EXPECT_GT(ColumnsWith(img, RangedDevice::kColours[1], 0, 720, 100, 800), 300);
}

} // namespace
