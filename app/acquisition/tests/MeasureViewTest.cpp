// The acquisition window's view drawing what its devices recorded: the
// Y-T and digital sheets of a new project from the read buffers, the display
// count, the window of samples a sheet shows and "No display data" by state.

#include "AcquisitionFixture.h"

#include "app/acquisition/SheetFields.h"
#include "app/acquisition/SheetPainter.h"

#include <QImage>
#include <QWidget>

#include <array>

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

} // namespace
