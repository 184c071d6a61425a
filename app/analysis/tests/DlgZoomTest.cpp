// The zoom window over an analysis window: the dragged part of a Y-T sheet
// enlarged and marked in the view, closing it, zooming further by dragging,
// grabbing and dragging a cursor, grids held to 50 and 20 divisions with the
// sheet's settings page built anew, empty and degenerate windows, the
// display-data lock while a reader runs, interval statistics against a
// reference computed here, 64-bit read-out times and channels that do not
// exist.
#include "AnalyseViewFixture.h"

#include "../../draw/tests/DrawShots.h"
#include "app/analysis/DlgZoom.h"
#include "app/analysis/DlgZoomMath.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/tests/FakeStatDialog.h"
#include "platform/ui/DrawRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <climits>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

using namespace anatest;
using platform::Point;
using platform::Rect;
using ZoomMath::ZoomRequest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr platform::COLORREF kMark = 0x000080;

double Wave(int ch, int64_t i) { return std::sin(double(i) * 0.02 * ch) * 8.0; }

// The texts a picture writes and its dotted (grid) strokes.
struct Recorder : platform::DrawRecorder {
    void OnText(std::string_view text, const Rect& box, platform::COLORREF colour) override
    {
        texts.emplace_back(text);
        colours.push_back(colour);
        boxes.push_back(box);
    }
    void OnLine(Point from, Point to, const platform::Pen& pen) override
    {
        if (pen.style != platform::PS_DOT)
            return;
        (from.x == to.x ? vertical : horizontal)++;
        if (from.x == to.x)
            verticalAt.push_back(from.x);
    }
    bool Wrote(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
    std::vector<std::string> texts;
    std::vector<platform::COLORREF> colours;
    std::vector<Rect> boxes;
    int vertical = 0;
    int horizontal = 0;
    std::vector<int> verticalAt;
};

// The interval-statistics dialog as the settings pages will give it: rows as they arrive.
struct StatDialog : FakeStatDialog {
    struct Row {
        int row;
        std::string cursors[2];
        std::string texts[IntervalStat::kTexts];
    };
    StatDialog() { mask = 0x7FFF; }
    void SetResultRow(int row, const std::string* cursors, const std::string* texts) override
    {
        Row r{row, {cursors[0], cursors[1]}, {}};
        std::copy(texts, texts + IntervalStat::kTexts, r.texts);
        rows.push_back(r);
    }
    std::vector<Row> rows;
};

StatDialog* g_statDialog = nullptr;
std::unique_ptr<IntervalStatDialog> MakeStatDialog()
{
    auto d = std::make_unique<StatDialog>();
    g_statDialog = d.get();
    return d;
}

// A document whose settings pages are seen opening.
class PageDoc : public CAnalyseDoc {
public:
    using CAnalyseDoc::CAnalyseDoc;
    std::vector<CTreeData*> pages;
    std::function<void()> onPage;
};

// The program's settings pages, each one seen by the document it opens for.
class SeenPages : public SettingsPageFactory {
public:
    SeenPages() { SetSettingsPages(this); }
    ~SeenPages() override { SetSettingsPages(nullptr); }
    std::unique_ptr<SettingsPage> MakePage(SettingsPageKind kind, CTreeData& node,
                                           platform::MessageTarget* frame) override
    {
        if (doc) {
            doc->pages.push_back(&node);
            if (doc->onPage)
                doc->onPage();
        }
        return SettingsPageFactory::MakePage(kind, node, frame);
    }
    PageDoc* doc = nullptr;
};

struct ZoomCase : ViewCase {
    CTreeData* sheet = nullptr;
    PageDoc* pageDoc = nullptr;
    SeenPages seenPages;

    ZoomCase()
    {
        makeDoc = [this](Host& h) {
            auto d = std::make_unique<PageDoc>(h);
            pageDoc = d.get();
            seenPages.doc = pageDoc;
            return std::unique_ptr<CAnalyseDoc>(std::move(d));
        };
    }
    ~ZoomCase() override
    {
        if (view && view->ZoomWindow())
            view->ZoomWindow()->OnCancel();
        Drain();
        SysData().ShowIntervalStatDialog(nullptr, 0);
        SysData().m_pIntervalStatDlg.reset();
        SysData().SetIntervalStatFactory(nullptr);
    }
    // Lets the windows handle what was posted to them (and closed ones go).
    static void Drain()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // A window over channels of samples with one Y-T sheet on the given
    // channels, the view showing first..last, drawn once.
    void MakeSheet(int64_t samples, std::function<double(int, int64_t)> value, std::vector<std::pair<int, int>> chs,
                   int64_t first, int64_t last, int channels = 3)
    {
        Make(samples, std::move(value), channels);
        SetRange(first, last);
        sheet = AddSheet(TreeKind::kYtSheet, {0, 80, 1000, 1000}, std::move(chs));
        Render(800, 600);
    }
    DlgZoom* Open(const ZoomRequest& r, int target = 1)
    {
        DlgZoom* z = ShowZoomWindow(*view, *sheet, r, target);
        if (z)
            z->Widget()->resize(600, 400);
        Drain();
        return z;
    }
    static ZoomRequest Whole() { return ZoomRequest{}; }
    CTreeRecord& Sheet() { return sheet->Record(); }
};

int MarkColumns(const QImage& img, const Rect& plot)
{
    return ColumnsWith(img, kMark, plot.left, plot.right + 1, plot.top, plot.bottom + 1);
}

int ColourColumns(const platform::Bitmap& pic, platform::COLORREF colour, const Rect& r)
{
    int n = 0;
    for (int x = r.left; x < r.right; ++x)
        for (int y = r.top; y < r.bottom; ++y)
            if (pic.GetPixel(x, y) == colour) {
                ++n;
                break;
            }
    return n;
}

TEST_F(ZoomCase, TheDraggedPartIsShownEnlargedAndMarkedInTheView)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    DlgZoom* z = Open(ZoomRequest{128, 256, 4.0, 0, 512, 1.0});
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->GetWindowText(), "ZOOM - ") << "a document without a path";
    Recorder rec;
    const platform::Bitmap pic = z->RenderPicture(&rec);
    SaveShot(pic, "zoom-window-part");

    const AnalyseZoomState& state = view->ZoomState();
    EXPECT_EQ(state.shown, 1);
    EXPECT_EQ(state.target, sheet);
    EXPECT_EQ(state.hStart, 128);
    EXPECT_EQ(state.hEnd, 256);
    EXPECT_DOUBLE_EQ(state.hZoom, 4.0);
    EXPECT_EQ(z->Mapping().First(), 249);
    EXPECT_EQ(z->Mapping().Last(), 499);

    // The view's blocks (one a sample here) land where the window's mapping puts their samples.
    const Rect g = z->GraphRect();
    ASSERT_GT(g.Width(), 100);
    const platform::COLORREF colour = RangedDevice::kColours[0];
    EXPECT_GT(ColourColumns(pic, colour, g), g.Width() * 9 / 10);
    const TracePlace place = z->Mapping().Place();
    for (int64_t i = 260; i < 490; i += 23) {
        const int x = z->Mapping().SampleX(i);
        const int y = place.ValueY(Wave(1, i), -10.0, 10.0);
        bool near = false;
        for (int dy = -2; dy <= 2; ++dy)
            near = near || pic.GetPixel(x, y + dy) == colour;
        EXPECT_TRUE(near) << "sample " << i << " at " << x << "," << y;
    }
    EXPECT_TRUE(rec.Wrote(view->TimeText(249)));
    EXPECT_TRUE(rec.Wrote(view->TimeText(499)));
    EXPECT_TRUE(rec.Wrote("No1:CH1"));
    EXPECT_TRUE(rec.Wrote("[V]"));

    // The view frames the part the window shows.
    const QImage img = Render(800, 600);
    const Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    EXPECT_GT(MarkColumns(img, plot), 0);
}

TEST_F(ZoomCase, ClosingTheWindowTakesTheMarkOffTheView)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    const Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    for (const bool escape : {false, true}) {
        DlgZoom* z = Open(ZoomRequest{128, 256, 4.0, 128, 384, 2.0});
        ASSERT_NE(z, nullptr);
        z->RenderPicture();
        EXPECT_GT(MarkColumns(Render(800, 600), plot), 0);
        if (escape)
            z->OnKeyDown(platform::VK_ESCAPE, 1, 0);
        else
            z->Widget()->close(); // the close box
        EXPECT_EQ(view->ZoomWindow(), nullptr);
        EXPECT_EQ(view->ZoomState().shown, 0);
        EXPECT_EQ(view->ZoomState().target, nullptr);
        Drain(); // the window deletes itself
        EXPECT_EQ(MarkColumns(Render(800, 600), plot), 0) << (escape ? "Escape" : "close box");
    }
}

// The user drags the second rectangle in the program's window, which comes
// to the front: the zoom window showing the new part comes back over it,
// also when the user had minimised it.
TEST_F(ZoomCase, ASecondRectangleBringsTheWindowBackToTheFront)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    QWidget* program = view->Widget()->window();
    program->show();
    DlgZoom* z = Open(ZoomRequest{128, 256, 4.0, 0, 512, 1.0});
    ASSERT_NE(z, nullptr);
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "behind");
        if (minimised)
            z->Widget()->showMinimized();
        program->raise();
        program->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(program));
        Open(ZoomRequest{256, 384, 4.0, 0, 512, 1.0});
        EXPECT_EQ(view->ZoomWindow(), z);
        EXPECT_TRUE(z->Widget()->isVisible());
        EXPECT_FALSE(z->Widget()->isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(z->Widget(), 2000));
    }
}

TEST_F(ZoomCase, DraggingInsideZoomsFurtherAndAClickDoesNot)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    DlgZoom* z = Open(Whole());
    z->RenderPicture();
    const Rect g = z->GraphRect();
    auto drag = [&](Point from, Point to) {
        z->OnLButtonDown(platform::MK_LBUTTON, from);
        z->OnMouseMove(platform::MK_LBUTTON, to);
        z->OnLButtonUp(0, to);
        z->RenderPicture();
    };
    // Two pixels: a click.
    drag({g.left + 40, g.top + 40}, {g.left + 42, g.top + 42});
    EXPECT_DOUBLE_EQ(z->HorizontalZoom(), 1.0);
    EXPECT_DOUBLE_EQ(z->VerticalZoom(), 1.0);

    // A quarter of the graph each way, from a quarter on.
    const int w = g.Width(), h = g.Height();
    drag({g.left + w / 4, g.top + h / 4}, {g.left + w / 2, g.top + h / 2});
    const ZoomMath::AxisZoom wantX = ZoomMath::ZoomIn(1.0, 0, w / 4, w / 2 - w / 4, w);
    const ZoomMath::AxisZoom wantY = ZoomMath::ZoomIn(1.0, 0, h / 4, h / 2 - h / 4, h);
    EXPECT_DOUBLE_EQ(z->HorizontalZoom(), wantX.zoom);
    EXPECT_EQ(z->HorizontalStart(), wantX.start);
    EXPECT_DOUBLE_EQ(z->VerticalZoom(), wantY.zoom);
    EXPECT_EQ(z->VerticalStart(), wantY.start);
    EXPECT_NEAR(z->HorizontalZoom(), 4.0, 0.1);
    EXPECT_EQ(view->ZoomState().hStart, wantX.start) << "the view follows";
    EXPECT_EQ(z->MouseState(), 0);

    // Along one axis only: the other zooms to 512, and stays there.
    drag({g.left + 10, g.top + 30}, {g.left + 200, g.top + 30});
    EXPECT_DOUBLE_EQ(z->VerticalZoom(), 512.0);
    EXPECT_EQ(z->VerticalEnd() - z->VerticalStart(), 1);
    drag({g.left + 10, g.top + 30}, {g.left + 13, g.top + 30});
    EXPECT_DOUBLE_EQ(z->HorizontalZoom(), 512.0);
    EXPECT_EQ(z->HorizontalEnd() - z->HorizontalStart(), 1);
    SaveShot(z->RenderPicture(), "zoom-window-512");
}

TEST_F(ZoomCase, ScrollBarsMoveThePartAndStopAtTheSheetsEnd)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    DlgZoom* z = Open(ZoomRequest{128, 256, 4.0, 0, 512, 1.0});
    z->RenderPicture();
    EXPECT_TRUE(z->IsScrollBarVisible(platform::SB_HORZ));
    EXPECT_FALSE(z->IsScrollBarVisible(platform::SB_VERT)) << "the whole height is shown";
    z->OnHScroll(platform::SB_LINERIGHT, 0);
    z->OnHScroll(platform::SB_PAGERIGHT, 0);
    z->RenderPicture();
    EXPECT_EQ(z->HorizontalStart(), 139);
    z->OnHScroll(platform::SB_BOTTOM, 0);
    z->RenderPicture();
    EXPECT_EQ(z->HorizontalStart(), 512 - 128) << "the far right: 512 - the span shown";
    EXPECT_EQ(z->HorizontalEnd(), 512);
    z->OnHScroll(platform::SB_THUMBTRACK, 900);
    z->RenderPicture();
    EXPECT_EQ(z->HorizontalPos(), 512) << "a position above 512 is kept at 512";
    EXPECT_EQ(z->HorizontalStart(), 511) << "one unit still shown";
    z->OnHScroll(platform::SB_TOP, 0);
    z->RenderPicture();
    EXPECT_EQ(z->HorizontalStart(), 0);
}

TEST_F(ZoomCase, ACursorDraggedToTheGraphsRightEdgeSitsOnTheLastShownSample)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    Sheet().SetI32(SheetField::kCursorShown, 1);
    Sheet().SetI32(SheetField::kReadoutMask, 0x3F);
    Sheet().SetI64(SheetField::kCursorA, 300);
    Sheet().SetI64(SheetField::kCursorB, 900);
    DlgZoom* z = Open(ZoomRequest{128, 256, 4.0, 0, 512, 1.0});
    z->RenderPicture();
    const Rect g = z->GraphRect();
    const int xA = z->Readouts().CursorX(0);
    ASSERT_GT(xA, g.left);
    ASSERT_LT(xA, g.right);
    EXPECT_EQ(xA, z->Mapping().SampleX(300));

    z->OnLButtonDown(platform::MK_LBUTTON, {xA + 3, g.top + 50});
    EXPECT_EQ(z->GrabbedCursor(), 1);
    z->OnMouseMove(platform::MK_LBUTTON, {g.right - 30, g.top + 50});
    z->OnMouseMove(platform::MK_LBUTTON, {g.right, g.top + 50});
    z->OnLButtonUp(0, {g.right, g.top + 50});
    EXPECT_EQ(Sheet().I64(SheetField::kCursorA), z->Mapping().Last());
    EXPECT_EQ(Sheet().I32(SheetField::kCursorOffsetA), int32_t(z->Mapping().Last()));
    EXPECT_DOUBLE_EQ(z->HorizontalZoom(), 4.0) << "moving a cursor zooms nothing";
    z->RenderPicture();
    EXPECT_EQ(z->Readouts().CursorX(0), z->Mapping().SampleX(z->Mapping().Last()));
    SaveShot(z->RenderPicture(), "zoom-window-cursors");
}

TEST_F(ZoomCase, GridsOfMoreThan50Or20DivisionsAreWidenedAndTheSheetsPageBuiltAnew)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 1000);
    DlgZoom* z = Open(ZoomRequest{0, 256, 2.0, 0, 512, 1.0});
    // The part shown: samples 0 .. 500 of 1 ms, 500 ms; the range 20 V.
    const struct {
        double timeStep, valueStep;
        double wantTime, wantValue;
        bool page;
    } cases[] = {
        {500.0 / 51, 20.0 / 21, 10.0, 1.0, true},
        {10.0, 1.0, 10.0, 1.0, false},
        {0.0, kNaN, 10.0, 1.0, true},
    };
    for (const auto& c : cases) {
        Sheet().SetF64(SheetField::kTimeStep, c.timeStep);
        Sheet().SetF64(SheetField::kValueStep, c.valueStep);
        pageDoc->pages.clear();
        Recorder rec;
        z->RenderPicture(&rec);
        EXPECT_TRUE(pageDoc->pages.empty()) << "the page is built after the paint";
        Drain();
        EXPECT_EQ(z->Mapping().Count(), 500);
        EXPECT_DOUBLE_EQ(Sheet().F64(SheetField::kTimeStep), c.wantTime) << c.timeStep;
        EXPECT_DOUBLE_EQ(Sheet().F64(SheetField::kValueStep), c.wantValue) << c.valueStep;
        EXPECT_EQ(rec.vertical, 49) << "lines inside the graph";
        EXPECT_EQ(rec.horizontal, 19);
        if (c.page) {
            ASSERT_EQ(pageDoc->pages.size(), 1u) << c.timeStep;
            EXPECT_EQ(pageDoc->pages[0], sheet);
            EXPECT_EQ(doc->GetCurrentNode(), sheet);
        } else {
            EXPECT_TRUE(pageDoc->pages.empty()) << c.timeStep;
        }
    }
}

TEST_F(ZoomCase, EmptyAndDegenerateWindowsDrawWithoutFault)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    Sheet().SetI32(SheetField::kCursorShown, 1);
    Sheet().SetI32(SheetField::kReadoutMask, 0x103F);
    Sheet().SetI32(SheetField::kCursorReset, 1);
    DlgZoom* z = Open(ZoomRequest{0, 512, kNaN, 0, 512, -4.0});
    EXPECT_DOUBLE_EQ(z->HorizontalZoom(), 1.0);
    EXPECT_DOUBLE_EQ(z->VerticalZoom(), 1.0);
    z->RenderPicture();
    EXPECT_EQ(Sheet().I32(SheetField::kCursorReset), 0);
    EXPECT_EQ(Sheet().I64(SheetField::kCursorA), 999 / 3) << "placed anew at a third";

    // The view shows one sample: nothing to divide.
    SetRange(400, 400);
    Recorder one;
    z->RenderPicture(&one);
    EXPECT_EQ(z->Mapping().Count(), 0);
    EXPECT_EQ(one.vertical, 0);
    // A window too small for a graph, and one of no size at all.
    SetRange(0, 999);
    for (const Point size : {Point{30, 30}, Point{0, 0}, Point{1, 400}}) {
        z->Widget()->resize(size.x, size.y);
        Drain();
        Recorder rec;
        z->RenderPicture(&rec);
        EXPECT_LE(rec.vertical + rec.horizontal, 70) << size.x << "x" << size.y;
    }
    // Dragging and scrolling over an empty graph change nothing they cannot.
    z->OnLButtonDown(platform::MK_LBUTTON, {5, 5});
    z->OnMouseMove(platform::MK_LBUTTON, {25, 25});
    z->OnLButtonUp(0, {25, 25});
    z->OnHScroll(platform::SB_PAGERIGHT, 0);
    EXPECT_DOUBLE_EQ(z->HorizontalZoom(), 1.0);
}

// A sparse recording: the view shows four samples, the zoom 0.58 .. 1.40 of
// their intervals, so the last whole sample shown stands at a third of the
// graph. The time grid still spans the whole graph.
TEST_F(ZoomCase, TheTimeGridOfAPartReachingBeyondItsLastWholeSampleSpansTheGraph)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 3);
    DlgZoom* z = Open(ZoomRequest{99, 239, 512.0 / 140, 0, 512, 1.0});
    ASSERT_EQ(z->Mapping().First(), 0);
    ASSERT_EQ(z->Mapping().Last(), 1);
    Sheet().SetF64(SheetField::kTimeStep, 0.1);
    Recorder rec;
    z->RenderPicture(&rec);
    const Rect g = z->Mapping().graph;
    ASSERT_FALSE(rec.verticalAt.empty());
    const int rightmost = *std::max_element(rec.verticalAt.begin(), rec.verticalAt.end());
    EXPECT_GT(rightmost, g.left + g.Width() * 3 / 4) << "lines up to the right edge";
    EXPECT_LT(rightmost, g.right);
    EXPECT_LE(rec.verticalAt.size(), size_t(4 * ZoomMath::kMaxTimeDivisions + 4));
}

// A part inside one sample interval shows that sample's time once, not
// twice over the interval text beside it.
TEST_F(ZoomCase, APartInsideOneSampleIntervalShowsItsTimeOnce)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 3);
    DlgZoom* z = Open(ZoomRequest{180, 220, 512.0 / 40, 0, 512, 1.0});
    ASSERT_EQ(z->Mapping().Count(), 0);
    Recorder rec;
    z->RenderPicture(&rec);
    const std::string t = view->TimeText(z->Mapping().First());
    EXPECT_EQ(std::count(rec.texts.begin(), rec.texts.end(), t), 1) << t;
}

TEST_F(ZoomCase, ASheetDeletedOrAViewClosedUnderTheWindowLeavesNothingDangling)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    Sheet().SetI32(SheetField::kCursorShown, 1);
    DlgZoom* z = Open(ZoomRequest{128, 256, 4.0, 0, 512, 1.0});
    z->RenderPicture();
    const Rect g = z->GraphRect();
    delete sheet; // as a deletion from the tree would
    sheet = nullptr;
    const platform::Bitmap pic = z->RenderPicture();
    EXPECT_EQ(ColourColumns(pic, RangedDevice::kColours[0], Rect{0, 0, pic.Width(), pic.Height()}), 0);
    z->OnLButtonDown(platform::MK_LBUTTON, {g.left + 50, g.top + 50});
    z->OnMouseMove(platform::MK_LBUTTON, {g.left + 150, g.top + 150});
    z->OnLButtonUp(0, {g.left + 150, g.top + 150});
    z->OnMouseMove(0, {g.left + 10, g.top + 10});
    z->RenderPicture();
    // The view goes while the window is open: the window goes with it.
    view.reset();
    Drain();
}

TEST_F(ZoomCase, ARecordingOfOneSampleShowsNoTrace)
{
    MakeSheet(1, Wave, {{0, 0}}, 0, 0);
    DlgZoom* z = Open(ZoomRequest{0, 512, 2.0, 0, 512, 2.0});
    const platform::Bitmap pic = z->RenderPicture();
    EXPECT_EQ(ColourColumns(pic, RangedDevice::kColours[0], Rect{0, 0, pic.Width(), pic.Height()}), 0);
}

TEST_F(ZoomCase, SettingsOpenedByAPaintWhileAReaderRunsDoNotDeadlock)
{
    // Long enough that the thumbnail's reader is still at work during the paint.
    MakeSheet(int64_t(200) * 1000 * 1000, [](int ch, int64_t i) { return double((i + ch) % 1000) / 100.0; },
              {{0, 0}}, 0, 1000000);
    DispDevData* cache = doc->GetDispData(0);
    ASSERT_NE(cache, nullptr);
    // The settings page asks for the thumbnail, which stops the reader and
    // waits for it: the page is built after the paint, outside the lock.
    pageDoc->onPage = [cache] {
        cache->SetThumbnailStale();
        cache->GetBlockTable(DispDevData::kThumbnail, 0, 0);
    };
    DlgZoom* z = Open(Whole());
    pageDoc->pages.clear();

    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(120), [&] { return done; })) {
            std::fprintf(stderr, "the zoom window's paint did not return: deadlock\n");
            std::_Exit(1);
        }
    });
    cache->GetBlockTable(DispDevData::kThumbnail, 0, 0);
    EXPECT_TRUE(cache->IsReaderRunning());
    {
        // A paint of the view holds the lock; what it asks of the zoom window
        // is posted, not painted inside it. A paint inside it would take the
        // lock again (it is re-entrant).
        CAnalyseDoc::DisplayLock lock(*doc);
        z->Repaint();
        EXPECT_TRUE(pageDoc->pages.empty());
        Sheet().SetF64(SheetField::kTimeStep, 1.0);
        z->RenderPicture();
        EXPECT_TRUE(pageDoc->pages.empty()) << "the page waits for the paint's end";
    }
    Drain();
    EXPECT_EQ(pageDoc->pages.size(), 1u);
    // Its own paint widens the grid (10^6 ms shown, far more than 50
    // divisions of 1 ms) and builds the page anew while the reader works;
    // the page stops the reader and starts it again.
    Sheet().SetF64(SheetField::kTimeStep, 1.0);
    EXPECT_TRUE(cache->IsReaderRunning());
    z->UpdateWindow();
    Drain();
    EXPECT_EQ(pageDoc->pages.size(), 2u);
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    EXPECT_DOUBLE_EQ(Sheet().F64(SheetField::kTimeStep), 1000000.0 / 50);
}

// ---- statistics ---------------------------------------------------------------------------

std::string Fixed4(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", double(v));
    return buf;
}

// The statistics of the readable values of first..last, the long way.
struct Reference {
    long double n = 0, sum = 0, plus = 0, minus = 0, squares = 0, deviations = 0;
    Reference(const std::function<double(int64_t)>& value, const std::function<bool(int64_t)>& readable,
              int64_t first, int64_t last)
    {
        for (int64_t i = first; i <= last; ++i)
            if (readable(i)) {
                const long double v = value(i);
                ++n;
                sum += v;
                (v >= 0 ? plus : minus) += v;
                squares += v * v;
            }
        const long double mean = sum / n;
        for (int64_t i = first; i <= last; ++i)
            if (readable(i))
                deviations += (value(i) - mean) * (value(i) - mean);
    }
    std::vector<std::string> Texts() const
    {
        return {Fixed4(sum / n),      Fixed4(plus - minus),           Fixed4(plus),
                Fixed4(-minus),       Fixed4(std::sqrt(squares / n)), Fixed4(std::sqrt(deviations / n)),
                Fixed4(std::sqrt(deviations / (n - 1)))};
    }
};

double Noisy(int64_t i) { return 3.0 * std::sin(double(i) * 0.37) + double(i % 11) * 0.25 - 1.0; }
bool Readable(int64_t i) { return i % 7 != 3; }

TEST_F(ZoomCase, StatisticsRowsMatchAReferenceComputedHere)
{
    // Channel 1 noisy with unreadable samples, 2 constant, 3 a step up, 4 a
    // ramp down that reaches 10 % of its fall.
    MakeSheet(
        1000,
        [](int ch, int64_t i) {
            switch (ch) {
            case 1: return Readable(i) ? Noisy(i) : MemoryDevice::kInvalid;
            case 2: return 2.5;
            case 3: return i <= 200 ? 0.0 : 100.0;
            default: return 50.0 - double(i) * 0.1;
            }
        },
        {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 0, 999, 4);
    Sheet().SetI32(SheetField::kOverlay, 1); // all channels in the window
    Sheet().SetI32(SheetField::kCursorShown, 1);
    Sheet().SetI64(SheetField::kCursorA, 100);
    Sheet().SetI64(SheetField::kCursorB, 400);
    DlgZoom* z = Open(Whole());
    SysData().SetIntervalStatFactory(MakeStatDialog);
    SysData().ShowIntervalStatDialog(sheet, 1);
    ASSERT_NE(g_statDialog, nullptr);
    g_statDialog->calcState = 1; // the user asked for a calculation
    SaveShot(z->RenderPicture(), "zoom-window-shared-plot");
    EXPECT_EQ(g_statDialog->calcState, 3) << "the calculation is done";
    ASSERT_EQ(g_statDialog->rows.size(), 4u);
    const auto& rows = g_statDialog->rows;
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rows[size_t(r)].row, r);
        EXPECT_EQ(rows[size_t(r)].texts[0], "No1:CH" + std::to_string(r + 1));
        // The cursors by their times in the interval's unit, as the Cursor View names them.
        EXPECT_EQ(rows[size_t(r)].cursors[0], "100 ms");
        EXPECT_EQ(rows[size_t(r)].cursors[1], "400 ms");
    }

    const Reference noisy(Noisy, Readable, 100, 400);
    const std::vector<std::string> want = noisy.Texts();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[0].texts[8 + i], want[size_t(i)]) << "statistic " << 8 + i;
    EXPECT_EQ(rows[0].texts[1], Fixed4(Noisy(100)));
    EXPECT_EQ(rows[0].texts[5], view->TimeText(300));

    // Constant: no spread, maximum and minimum at one position.
    EXPECT_EQ(rows[1].texts[8], "2.5000");
    EXPECT_EQ(rows[1].texts[13], "0.0000");
    EXPECT_EQ(rows[1].texts[14], "0.0000");
    EXPECT_EQ(rows[1].texts[7], "0.0000");
    EXPECT_EQ(rows[1].texts[15], "0") << "maximum and minimum at the same position";
    // The step from 0 to 100 between samples 200 and 201: one record.
    EXPECT_EQ(rows[2].texts[15], "1");
    EXPECT_EQ(rows[2].texts[3], "100.0000");
    // Down from 40 at 100 to 10 at 400: 10 % to 90 % of the fall take 241 records.
    EXPECT_EQ(rows[3].texts[15], "241");

    // Without a calculation asked for only the cursor statistics come.
    g_statDialog->rows.clear();
    z->RenderPicture();
    ASSERT_EQ(g_statDialog->rows.size(), 4u);
    double highest = -1e300;
    for (int64_t i = 100; i <= 400; ++i)
        if (Readable(i))
            highest = std::max(highest, Noisy(i));
    EXPECT_EQ(g_statDialog->rows[0].texts[3], Fixed4(highest));
    EXPECT_TRUE(g_statDialog->rows[0].texts[8].empty());
}

TEST_F(ZoomCase, ReadoutTimesCountIn64Bits)
{
    // 10^8 samples of 1,000 us: the cursors sit at 27 hours 46 minutes 40 seconds.
    const int64_t at = 100000000;
    MakeSheet(at + 100, Wave, {{0, 0}, {0, 7}}, at - 50, at + 50);
    Sheet().SetI32(SheetField::kCursorShown, 1);
    Sheet().SetI32(SheetField::kReadoutMask, 0x10);
    Sheet().SetI64(SheetField::kCursorA, at);
    Sheet().SetI64(SheetField::kCursorB, at + 40);
    DlgZoom* z = Open(Whole(), 0);
    SysData().SetIntervalStatFactory(MakeStatDialog);
    SysData().ShowIntervalStatDialog(sheet, 1);
    Recorder rec;
    z->RenderPicture(&rec);
    ASSERT_FALSE(g_statDialog->rows.empty());
    EXPECT_EQ(view->TimeText(at), "27:46:40.000");
    EXPECT_EQ(g_statDialog->rows[0].cursors[0], "100000000 ms");
    EXPECT_EQ(g_statDialog->rows[0].cursors[1], "100000040 ms");
    EXPECT_EQ(g_statDialog->rows[0].texts[5], "0.040");
    EXPECT_TRUE(rec.Wrote("27:46:39.950")) << "the first sample shown";
    EXPECT_TRUE(rec.Wrote("27:46:40.050")) << "the last sample shown";
    // Channel 8 of a device of 3: named, never drawn.
    EXPECT_TRUE(rec.Wrote("-------"));
    EXPECT_TRUE(rec.Wrote("[]"));
}

TEST_F(ZoomCase, ReportCommentsAndLinesInsideTheGraphAreDrawnEnlarged)
{
    MakeSheet(5000, Wave, {{0, 0}}, 0, 999);
    const Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    CTreeData* report = nullptr;
    for (CTreeData* c = Layout()->FirstChild(); c; c = c->Next())
        if (c->Kind() == TreeKind::kReport)
            report = c;
    ASSERT_NE(report, nullptr);
    report->Record().SetCheck(kTreeChecked);
    auto add = [&](int32_t kind, const std::string& name, TreeRect r, platform::COLORREF colour) {
        CTreeRecord rec;
        rec.SetKind(kind);
        rec.SetCheck(kTreeChecked);
        rec.SetName(name);
        rec.SetU32(640, colour);
        auto* node = new CTreeData(report, &rec, nullptr);
        node->SetObjectRect(r);
        return node;
    };
    const int cx = plot.left + plot.Width() / 4, cy = plot.top + plot.Height() / 2;
    add(TreeKind::kComment, "Pump on", TreeRect{cx, cy - 10, cx + 60, cy + 10}, 0x00C000);
    add(TreeKind::kLine, "", TreeRect{cx, cy + 20, cx + 60, cy + 40}, 0xC000C0);
    add(TreeKind::kComment, "Outside", TreeRect{plot.left - 30, cy, plot.left + 30, cy + 20}, 0x00C0C0);
    // Wide characters in italics, wider than their count says.
    CTreeData* wide = add(TreeKind::kComment, "WMW MWM", TreeRect{cx, cy - 40, cx + 60, cy - 20}, 0xC00000);
    wide->Record().SetI32(1088, 2);
    DlgZoom* z = Open(ZoomRequest{128, 256, 4.0, 0, 512, 1.0});
    Recorder rec;
    const platform::Bitmap pic = z->RenderPicture(&rec);
    SaveShot(pic, "zoom-window-report");
    EXPECT_TRUE(rec.Wrote("Pump on"));
    EXPECT_FALSE(rec.Wrote("Outside")) << "its corner lies outside the view's graph";
    // The texts are drawn whole: their ink is as wide as the text, not cut at their boxes.
    for (const auto& [text, isInk] :
         {std::pair<std::string, bool (*)(int, int, int)>{"Pump on", [](int r, int g, int b) { return g > r + 60 && g > b + 60; }},
          std::pair<std::string, bool (*)(int, int, int)>{"WMW MWM", [](int r, int g, int b) { return b > r + 60 && b > g + 60; }}}) {
        const size_t at = size_t(std::find(rec.texts.begin(), rec.texts.end(), text) - rec.texts.begin());
        ASSERT_LT(at, rec.boxes.size()) << text;
        int left = INT_MAX, right = INT_MIN;
        for (int y = rec.boxes[at].top; y < rec.boxes[at].bottom; ++y)
            for (int x = 0; x < pic.Width(); ++x) {
                const platform::COLORREF c = pic.GetPixel(x, y);
                if (isInk(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF))) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
            }
        EXPECT_GE(right - left, rec.boxes[at].Width() - 6) << text << ": " << left << " " << right;
    }
    EXPECT_GT(ColourColumns(pic, 0xC000C0, z->GraphRect()), 100) << "the line, four times as long";

    // Zoomed as far as it goes the comment's font is brought within the window.
    z->SetZoomRange(doc.get(), 1, 128, 129, 512.0, 256, 257, 512.0);
    QElapsedTimer timer;
    timer.start();
    z->RenderPicture();
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
