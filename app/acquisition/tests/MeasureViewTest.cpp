// The acquisition window's view drawing what its devices recorded: the
// Y-T and digital sheets of a new project from the read buffers, the display
// count, the window of samples a sheet shows and "No display data" by state.

#include "AcquisitionFixture.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cmath>

namespace {

constexpr platform::COLORREF kTraceColour = 0x00FF00; // green

struct MeasureView : AcquisitionTest {
    CMeasureDispView* view = nullptr;
    CTreeData* yt = nullptr;
    CTreeData* digital = nullptr;

    // A new project whose Y-T sheet fills the left half and digital sheet
    // the right half of the window; every channel green on automatic range.
    void SetUpView()
    {
        NewProject();
        Tick();
        view = frame->View();
        ASSERT_NE(view, nullptr);
        CTreeData* sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        ASSERT_NE(sheets, nullptr);
        yt = sheets->FindNthChildOfKind(TreeKind::kYtSheet, 0);
        digital = sheets->FindNthChildOfKind(TreeKind::kDigitalSheet, 0);
        ASSERT_TRUE(yt && digital);
        SetLayout(yt, {0, 0, 500, 1000});
        SetLayout(digital, {500, 0, 1000, 1000});
        for (CTreeData* c = yt->FirstChild(); c; c = c->Next())
            c->Record().SetI32(SheetChannelField::kScaleMode, 1);
        for (DISP_RANGE& r : doc->Slot(0)->channelDisp)
            r.color = kTraceColour;
    }
    static void SetLayout(CTreeData* node, std::array<int32_t, 4> r)
    {
        for (size_t i = 0; i < 4; ++i)
            node->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, r[i]);
    }
    QImage Render()
    {
        view->Widget()->resize(800, 600);
        QCoreApplication::processEvents();
        return view->Client()->grab().toImage();
    }
    static bool IsTrace(const QImage& img, int x, int y)
    {
        const QRgb p = img.pixel(x, y);
        return qRed(p) == 0 && qGreen(p) == 0xFF && qBlue(p) == 0;
    }
    // Columns of the rectangle r holding a trace pixel.
    static std::vector<int> TraceColumns(const QImage& img, const platform::Rect& r)
    {
        std::vector<int> cols;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y <= r.bottom; ++y)
                if (IsTrace(img, x, y)) {
                    cols.push_back(x);
                    break;
                }
        return cols;
    }
    platform::Rect PlotOf(CTreeData* entry) { return SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect); }

    // An X-Y sheet in place of the digital sheet: Y channel 1 over X channel 2,
    // both on automatic range.
    CTreeData* AddXySheet(std::array<int32_t, 4> r, bool dots)
    {
        CTreeRecord rec;
        rec.SetKind(TreeKind::kXySheet);
        rec.SetCheck(kTreeChecked);
        rec.SetName("XY");
        rec.SetI32(SheetField::kDots, dots ? 1 : 0);
        CTreeData* xy = new CTreeData(yt->Parent(), &rec, nullptr);
        SetLayout(xy, r);
        CTreeRecord ch;
        ch.SetKind(TreeKind::kXySheet + 1);
        ch.SetCheck(kTreeChecked);
        ch.SetI32(SheetChannelField::kDevice, 0);
        ch.SetI32(SheetChannelField::kChannel, 0);
        ch.SetI32(SheetChannelField::kXDevice, 0);
        ch.SetI32(SheetChannelField::kXChannel, 1);
        ch.SetI32(SheetChannelField::kScaleMode, 1);
        ch.SetI32(SheetChannelField::kXScaleMode, 1);
        new CTreeData(xy, &ch, nullptr);
        digital->Record().SetCheck(0);
        return xy;
    }
};

TEST(MeasureViewCount, TheDisplayCountIsMadeSane)
{
    const struct {
        int64_t stored;
        int shown;
    } cases[] = {{0, 1024}, {3, 4}, {-5, 4}, {20000, 16384}, {1ll << 40, 16384}, {500, 500}};
    for (const auto& c : cases)
        EXPECT_EQ(CMeasureDispView::ClampDisplayCount(c.stored), c.shown) << c.stored;
}

TEST_F(MeasureView, AYtSheetGrowsFromTheLeftUntilItSpansItsWindow)
{
    ASSERT_NO_FATAL_FAILURE(SetUpView());
    doc->WindowRoot()->Record().SetI64(WindowField::kDisplayCount, 0);
    SetUpRuns(1, 0);
    frame->OnRunStart();
    Dev(0).Produce(256);
    Tick();
    QImage img = Render();
    EXPECT_EQ(view->DisplayCount(), 1024);
    EXPECT_EQ(doc->WindowRoot()->Record().I64(WindowField::kDisplayCount), 1024) << "stored back";
    CTreeData* first = yt->FirstChild();
    platform::Rect plot = PlotOf(first);
    ASSERT_GT(plot.Width(), 100);
    EXPECT_EQ(first->Record().I64(SheetChannelField::kEndSample), 256);
    EXPECT_EQ(first->Record().I64(SheetChannelField::kFirstShown), 0);
    // Channel 1 rises 1000 .. 1255: the range follows it.
    EXPECT_EQ(first->Record().F64(SheetChannelField::kRangeHigh), 0.0) << "automatic ranges are not written back";
    std::vector<int> cols = TraceColumns(img, plot);
    ASSERT_FALSE(cols.empty());
    EXPECT_LE(cols.front(), plot.left + 1);
    const int quarter = plot.left + 255 * plot.Width() / 1023;
    EXPECT_NEAR(cols.back(), quarter, 2) << "a quarter of the window is filled";

    // Far more samples than the buffers hold: the newest window spans the plot.
    Dev(0).Produce(20000);
    Tick();
    img = Render();
    plot = PlotOf(first);
    EXPECT_EQ(first->Record().I64(SheetChannelField::kEndSample), 20256);
    EXPECT_EQ(first->Record().I64(SheetChannelField::kFirstShown), 20256 - 1024);
    cols = TraceColumns(img, plot);
    ASSERT_FALSE(cols.empty());
    EXPECT_LE(cols.front(), plot.left + 6) << "the lowest samples lie under the plot's frame";
    EXPECT_GE(cols.back(), plot.right - 2);
    // A rising ramp on automatic range: low on the left, high on the right.
    int leftRow = -1, rightRow = -1;
    for (int y = plot.top; y <= plot.bottom; ++y) {
        if (leftRow < 0 && IsTrace(img, plot.left + 8, y))
            leftRow = y;
        if (rightRow < 0 && IsTrace(img, plot.right - 3, y))
            rightRow = y;
    }
    EXPECT_GT(leftRow, plot.top + plot.Height() * 3 / 4);
    EXPECT_LT(rightRow, plot.top + plot.Height() / 4);
    frame->OnRunStop();
    Dev(0).recording = false;
    Tick(2);
}

TEST_F(MeasureView, NoDisplayDataOnlyWhileMonitoring)
{
    ASSERT_NO_FATAL_FAILURE(SetUpView());
    const auto plotHasTrace = [this] {
        const QImage img = Render();
        return !TraceColumns(img, PlotOf(yt->FirstChild())).empty();
    };
    EXPECT_FALSE(plotHasTrace()) << "idle: an empty window shows nothing";
    frame->OnMonitorStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_MONITOR);
    EXPECT_TRUE(plotHasTrace()) << "monitoring without samples: the text, in the channel colour";
    frame->OnRunStop();
    Tick();
}

TEST_F(MeasureView, WhileThePcRecordsTheTimesStandUnderTheLastPlot)
{
    ASSERT_NO_FATAL_FAILURE(SetUpView());
    SetUpRuns(1, 0, 10);
    frame->OnRunStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    Dev(0).Produce(300);
    Tick();
    const QImage img = Render();
    CTreeData* last = nullptr;
    for (CTreeData* c = yt->FirstChild(); c; c = c->Next())
        if (c->GetCheck())
            last = c;
    ASSERT_NE(last, nullptr);
    const platform::Rect plot = PlotOf(last);
    frame->OnRunStop();
    Dev(0).recording = false;
    Tick(2);
    Render();
    const platform::Rect idlePlot = PlotOf(last);
    ASSERT_LT(plot.bottom + 4, idlePlot.bottom) << "while recording a strip is kept for the times";
    // White text in the strip: the times of the window's start, middle and end.
    const auto whiteIn = [&img](int left, int right, int top, int bottom) {
        int n = 0;
        for (int x = std::max(0, left); x < std::min(img.width(), right); ++x)
            for (int y = top; y < std::min(img.height(), bottom); ++y)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        return n;
    };
    const int mid = (plot.left + plot.right) / 2;
    for (int x : {plot.left, mid, plot.right})
        EXPECT_GT(whiteIn(x - 20, x + 20, plot.bottom + 2, idlePlot.bottom), 0) << "at " << x;
}

// X-Y sheets with nothing to spread: no samples, one sample (a zero range on
// both axes), a sheet without width, and many samples as lines or dots.
TEST_F(MeasureView, XySheetsDrawSensiblyAtTheirEdges)
{
    ASSERT_NO_FATAL_FAILURE(SetUpView());
    CTreeData* lines = AddXySheet({500, 0, 1000, 333}, false);
    CTreeData* dots = AddXySheet({500, 333, 1000, 666}, true);
    CTreeData* narrow = AddXySheet({600, 666, 600, 1000}, false);
    const auto traced = [this](CTreeData* xy, const QImage& img) {
        const platform::Rect plot = PlotOf(xy->FirstChild());
        return !plot.IsEmpty() && !TraceColumns(img, plot).empty();
    };
    SetUpRuns(1, 0);
    frame->OnRunStart();
    Tick();
    QImage img = Render();
    EXPECT_FALSE(traced(lines, img)) << "no samples";
    Dev(0).Produce(1);
    Tick();
    img = Render();
    // One sample, zero ranges on both axes: the newest-point cross marks it
    // inside the plot.
    {
        const platform::Rect plot = PlotOf(lines->FirstChild());
        int cross = 0;
        for (int x = plot.left; x <= plot.right; ++x)
            for (int y = plot.top; y <= plot.bottom; ++y)
                cross += (img.pixel(x, y) & 0xFFFFFF) == 0xC0C000;
        EXPECT_GT(cross, 4) << "one sample";
    }
    EXPECT_TRUE(std::isfinite(lines->FirstChild()->Record().F64(SheetChannelField::kRangeHigh)));
    Dev(0).Produce(299);
    Tick();
    img = Render();
    EXPECT_TRUE(traced(lines, img));
    EXPECT_TRUE(traced(dots, img));
    EXPECT_FALSE(traced(narrow, img)) << "a sheet without width draws no trace";
    frame->OnRunStop();
    Dev(0).recording = false;
    Tick(2);
}

TEST_F(MeasureView, TheDigitalSheetShowsTheNewestValue)
{
    ASSERT_NO_FATAL_FAILURE(SetUpView());
    SetUpRuns(1, 0);
    frame->OnRunStart();
    Dev(0).Produce(40);
    Tick();
    const QImage img = Render();
    // The value row of the first channel holds the green digits of 1039.
    const platform::Rect body = SheetPainter::LoadRect(*digital->FirstChild(), SheetChannelField::kPlotRect);
    ASSERT_FALSE(body.IsEmpty());
    EXPECT_FALSE(TraceColumns(img, body).empty());
    frame->OnRunStop();
    Dev(0).recording = false;
    Tick(2);
}

// A device added to the project reads its instrument for a while before it
// opens: the sheets meanwhile stay drawn with what the project's other
// devices recorded, and are drawn the same once it has opened.
TEST_F(MeasureView, TheSheetsStayDrawnWhileAnAddedDeviceOpens)
{
    ASSERT_NO_FATAL_FAILURE(SetUpView());
    SetUpRuns(1, 0);
    frame->OnRunStart();
    Dev(0).Produce(256);
    Tick();
    frame->OnRunStop();
    Dev(0).recording = false;
    Tick(2);
    CTreeData* band = yt->FirstChild();
    CTreeData* value = digital->FirstChild();
    // What one paint drew: the places it stored for the first channel's
    // band and value, and the traces in them.
    const auto drawn = [&](const char* when) {
        for (CTreeData* entry : {band, value})
            SheetPainter::StoreRect(*entry, SheetChannelField::kPlotRect, platform::Rect{});
        const QImage img = Render();
        const platform::Rect plot = PlotOf(band);
        const platform::Rect body = PlotOf(value);
        EXPECT_FALSE(plot.IsEmpty()) << when << ": the Y-T band is drawn";
        EXPECT_FALSE(body.IsEmpty()) << when << ": the digital value is drawn";
        if (!plot.IsEmpty())
            EXPECT_GT(TraceColumns(img, plot).size(), size_t(plot.Width() / 5)) << when << ": the trace is drawn";
        if (!body.IsEmpty())
            EXPECT_FALSE(TraceColumns(img, body).empty()) << when << ": the value is drawn";
        // The window's background shows only around the sheets.
        int background = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                background += (img.pixel(x, y) & 0xFFFFFF) == 0x80A0C0;
        EXPECT_LT(background, img.width() * img.height() / 4) << when;
    };
    drawn("before");

    SelectAndAddDevice();
    Pump();
    ASSERT_EQ(doc->DeviceCount(), 2);
    ASSERT_EQ(doc->DeviceNode(1)->Record().I32(CMeasureDoc::kDeviceNodeState), CMeasureDoc::kNodeOpening);
    Tick();
    drawn("while the added device opens");

    Dev(1).Notify(1);
    Pump();
    ASSERT_EQ(doc->DeviceNode(1)->Record().I32(CMeasureDoc::kDeviceNodeState), CMeasureDoc::kNodeOpened);
    Tick();
    drawn("once it has opened");
}

} // namespace
