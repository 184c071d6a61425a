// The zoom window over a recording the program made: opened by a rectangle
// the user drags over a Y-T graph of the analysis window, it shows that part
// of the traces enlarged and the view frames the part; a drag inside it
// zooms further, its scroll bar moves the part, a cursor dragged in it moves
// the sheet's cursor, a second rectangle dragged in the view gives it a new
// part, and its close box takes the frame off the view.

#include "RecordingRoad.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgZoom.h"
#include "app/shell/MessageLine.h"
#include "app/shell/TreeData.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DrawRecorder.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr int kIntervalMs = 10;
constexpr int64_t kRunTimeUs = 3000000;
constexpr platform::COLORREF kMark = 0x000080;

QPoint At(platform::Point p) { return QPoint(p.x, p.y); }

// The columns of the window's graph that the trace's lines cross, as the
// window draws them: the sheet's readouts, drawn over the trace, may hide
// it in the picture where the part's values lie at a readout's level.
int TraceColumns(DlgZoom& zoom, platform::COLORREF colour)
{
    struct Lines : platform::DrawRecorder {
        platform::COLORREF colour = 0;
        platform::Rect g;
        std::vector<bool> crossed;
        void OnLine(platform::Point from, platform::Point to, const platform::Pen& pen) override
        {
            if (pen.color != colour || std::max(from.y, to.y) < g.top || std::min(from.y, to.y) >= g.bottom)
                return;
            const int first = std::max(std::min(from.x, to.x), g.left);
            const int last = std::min(std::max(from.x, to.x), g.right - 1);
            for (int x = first; x <= last; ++x)
                crossed[size_t(x - g.left)] = true;
        }
    } lines;
    lines.colour = colour;
    lines.g = zoom.GraphRect();
    if (lines.g.IsEmpty())
        return 0;
    lines.crossed.assign(size_t(lines.g.Width()), false);
    zoom.RenderPicture(&lines);
    return int(std::count(lines.crossed.begin(), lines.crossed.end(), true));
}

// The trace runs across the window's graph, and the window shows it.
bool TraceRunsAcross(DlgZoom& zoom, platform::COLORREF colour)
{
    const platform::Rect g = zoom.GraphRect();
    return !g.IsEmpty() && TraceColumns(zoom, colour) > g.Width() * 8 / 10 &&
           ColumnsWithColour(zoom.Client()->grab().toImage(), colour, g) > g.Width() / 4;
}

TEST_F(RecordingRoad, TheZoomWindowShowsAPartOfARecordingEnlarged)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(1, kIntervalMs, folder.Ini()));
    instrument.sim.SetSignal(1, kxsim::SimSignal::Sine(12000, 1.0, 0));
    instrument.sim.SetSignal(2, kxsim::SimSignal::Sine(6000, 0.5, 8000));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(2);
    const std::string smf = RecordOneRun(kRunTimeUs, kIntervalMs, folder.Path("records"), "Zoomed");
    ASSERT_FALSE(smf.empty()) << "the run saved its recording";

    CAnalyseDoc* doc = OpenStoredData(smf);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        std::vector<DISP_BLOCK> blocks;
        return doc->GetDispData(0) &&
               doc->GetDispData(0)->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks) && !blocks.empty();
    }));
    platform::ChildFrame* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    CTreeData* sheet = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(sheet, nullptr);
    CTreeData* entry = sheet->FirstChild();
    ASSERT_NE(entry, nullptr);
    const CAnalyseDispView::Channel ch = view->ResolveChannel(*entry);
    // Where channel 1's graph stands once the view has its final layout: the
    // rectangle stored is the one of the picture just painted (grab paints),
    // and it counts once two pictures running have it; a slow machine may
    // still be laying the maximized window out when a first picture shows.
    platform::Rect plot;
    const auto plotSettled = [&] {
        return WaitFor([&] {
            view->Invalidate();
            Settle(50);
            const QImage shown = view->Client()->grab().toImage();
            const platform::Rect now = SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect);
            const bool steady = now == plot;
            plot = now;
            return steady && !plot.IsEmpty() && ColumnsWithColour(shown, ch.source.colour, plot) > plot.Width() * 9 / 10;
        });
    };
    ASSERT_TRUE(plotSettled()) << "channel 1's trace runs across its plot";
    // The sheet's cursor and its readouts take room from the graph: they are
    // on before the graph's place is taken for the drag.
    sheet->Record().SetI32(SheetField::kCursorShown, 1);
    sheet->Record().SetI32(SheetField::kReadoutMask, 0x83F);
    sheet->Record().SetI32(SheetField::kCursorReset, 1);
    Settle(300);
    // A new project leaves the layout design mode on, where a press moves the
    // sheet: the user turns it off first.
    if (SysData().IsDesignMode()) {
        ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    }
    ASSERT_FALSE(SysData().IsDesignMode());
    ASSERT_TRUE(plotSettled()) << "channel 1's graph out of design mode";

    // The user drags a rectangle over the second quarter of channel 1's graph.
    const platform::Point from{plot.left + plot.Width() / 4, plot.top + plot.Height() / 8};
    const platform::Point to{plot.left + plot.Width() / 2, plot.bottom - plot.Height() / 8};
    const ZoomMath::ZoomRequest request = ZoomMath::ZoomFromDrag(plot, from, to);
    QWidget* client = view->Client();
    QTest::mousePress(client, Qt::LeftButton, {}, At(from));
    QTest::mouseMove(client, At({from.x + 20, from.y + 20}));
    QTest::mouseMove(client, At(to));
    QImage dragged;
    ASSERT_TRUE(WaitFor([&] {
        Settle(50);
        dragged = client->grab().toImage();
        return ColumnsWithColour(dragged, kMark, plot) > 0;
    })) << "the rectangle is shown while it is dragged";
    Shot(MainWindow(), "zoom-rectangle-dragged");
    QTest::mouseRelease(client, Qt::LeftButton, {}, At(to));
    DlgZoom* zoom = view->ZoomWindow();
    ASSERT_NE(zoom, nullptr) << "the rectangle opened the zoom window";
    EXPECT_EQ(zoom->ZoomTarget(), sheet);
    EXPECT_EQ(zoom->GetWindowText(), "ZOOM - " + std::filesystem::path(smf).filename().string());
    ASSERT_TRUE(WaitFor([&] { return zoom->IsWindowVisible(); }));
    // It stands over the program's window, centred on it, not at the screen's corner.
    const QPoint offCentre = zoom->Widget()->frameGeometry().center() - MainWindow()->frameGeometry().center();
    EXPECT_LE(std::abs(offCentre.x()), 4) << offCentre.x();
    EXPECT_LE(std::abs(offCentre.y()), 4) << offCentre.y();
    ASSERT_TRUE(WaitFor([&] {
        Settle(50);
        return TraceRunsAcross(*zoom, ch.source.colour);
    }))
        << "the part's trace runs across the window's graph";
    EXPECT_EQ(view->ZoomState().target, sheet);
    EXPECT_EQ(view->ZoomState().hStart, request.xStart);
    EXPECT_DOUBLE_EQ(zoom->HorizontalZoom(), request.xFactor) << "a quarter of the graph's width";
    EXPECT_NEAR(zoom->HorizontalZoom(), 4.0, 0.1);
    ASSERT_TRUE(WaitFor([&] {
        view->Invalidate();
        Settle(50);
        return ColumnsWithColour(view->Client()->grab().toImage(), kMark, plot) > plot.Width() / 10;
    })) << "the view frames the part the window shows";
    Shot(zoom->Widget(), "zoom-window");
    Shot(MainWindow(), "zoom-window-view");

    // A drag over the left half of the window's graph doubles the zoom.
    platform::Rect g = zoom->GraphRect();
    QTest::mousePress(zoom->Client(), Qt::LeftButton, {}, At({g.left + 2, g.top + g.Height() / 4}));
    QTest::mouseMove(zoom->Client(), At({g.left + g.Width() / 4, g.top + g.Height() / 2}));
    QTest::mouseMove(zoom->Client(), At({g.left + g.Width() / 2, g.top + 3 * g.Height() / 4}));
    QTest::mouseRelease(zoom->Client(), Qt::LeftButton, {}, At({g.left + g.Width() / 2, g.top + 3 * g.Height() / 4}));
    Settle(100);
    EXPECT_NEAR(zoom->HorizontalZoom(), 8.0, 0.3);
    const int64_t start = zoom->HorizontalStart();

    // Its scroll bar moves the part a page to the right.
    auto* area = qobject_cast<QAbstractScrollArea*>(zoom->Widget());
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
    area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_TRUE(WaitFor([&] {
        Settle(20);
        return zoom->HorizontalStart() == start + 10;
    })) << zoom->HorizontalStart();

    // The cursors were placed at a third and two thirds of the part; the user drags cursor 1.
    ASSERT_TRUE(WaitFor([&] {
        zoom->Repaint();
        Settle(50);
        const int x = zoom->Readouts().CursorX(0);
        return x > zoom->GraphRect().left && x < zoom->GraphRect().right;
    }));
    g = zoom->GraphRect();
    const int64_t before = sheet->Record().I64(SheetField::kCursorA);
    const int x = zoom->Readouts().CursorX(0);
    QTest::mouseMove(zoom->Client(), At({x + 2, g.top + g.Height() / 2}));
    QTest::mousePress(zoom->Client(), Qt::LeftButton, {}, At({x + 2, g.top + g.Height() / 2}));
    EXPECT_EQ(zoom->GrabbedCursor(), 1);
    QTest::mouseMove(zoom->Client(), At({x + 30, g.top + g.Height() / 2}));
    QTest::mouseMove(zoom->Client(), At({g.right - 3, g.top + g.Height() / 2}));
    QTest::mouseRelease(zoom->Client(), Qt::LeftButton, {}, At({g.right - 3, g.top + g.Height() / 2}));
    Settle(100);
    const int64_t after = sheet->Record().I64(SheetField::kCursorA);
    EXPECT_GT(after, before);
    EXPECT_EQ(after, zoom->Mapping().viewFirst + zoom->Mapping().OffsetAt(g.right - 3));
    EXPECT_NEAR(zoom->HorizontalZoom(), 8.0, 0.3) << "moving a cursor zooms nothing";
    Settle(100);
    Shot(zoom->Widget(), "zoom-window-cursor");

    // A second rectangle in the view, over the last quarter of the graph: the
    // same window shows the new part at its factor.
    const platform::Point again{plot.left + 3 * plot.Width() / 4, plot.top + 2};
    const platform::Point againTo{plot.right - 2, plot.bottom - 2};
    const ZoomMath::ZoomRequest second = ZoomMath::ZoomFromDrag(plot, again, againTo);
    QTest::mousePress(client, Qt::LeftButton, {}, At(again));
    QTest::mouseMove(client, At({again.x + 10, again.y + 10}));
    QTest::mouseMove(client, At(againTo));
    QTest::mouseRelease(client, Qt::LeftButton, {}, At(againTo));
    EXPECT_EQ(view->ZoomWindow(), zoom);
    EXPECT_DOUBLE_EQ(zoom->HorizontalZoom(), second.xFactor);
    EXPECT_EQ(zoom->HorizontalStart(), second.xStart);
    ASSERT_TRUE(WaitFor([&] {
        Settle(50);
        return TraceRunsAcross(*zoom, ch.source.colour);
    }))
        << "the new part's trace runs across the window's graph";
    Shot(zoom->Widget(), "zoom-window-retargeted");

    // The close box: the view forgets the window and its frame.
    zoom->Widget()->close();
    EXPECT_EQ(view->ZoomWindow(), nullptr);
    ASSERT_TRUE(WaitFor([&] {
        view->Invalidate();
        Settle(50);
        return ColumnsWithColour(view->Client()->grab().toImage(), kMark, plot) == 0;
    })) << "the frame is gone from the view";
    Shot(MainWindow(), "zoom-window-closed");

    // Zooming changes no setting: the window closes without asking to save.
    ASSERT_TRUE(frame->Close());
}

} // namespace
