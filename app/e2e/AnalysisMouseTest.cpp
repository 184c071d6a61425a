// The mouse on an analysis window over a recording the program made: a
// cursor dragged in a Y-T graph, a right drag over the graph and over the
// thumbnail strip showing the time range it covers, the strip's position
// line dragged, a start time typed at the label under the graph; and a
// user's whole session: cursors moved, zoomed in twice and out again,
// auto-run stepped and the window printed.
#include "AnalysisWindowRoad.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgZoom.h"
#include "app/settings/DlgSheetInput.h"
#include "app/shell/PrintMargins.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/tests/PdfPages.h"
#include "framework/DeviceData.h" // before Qt: it has a member named "slots"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Printing.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <tuple>

namespace {

using namespace analysisroad;
using platform::Point;
using platform::Rect;

QPoint Q(Point p) { return QPoint(p.x, p.y); }

class AnalysisMouseRoad : public AnalysisWindowRoad {
protected:
    void ShapeSignals() override
    {
        m_instrument.sim.SetSignal(1, kxsim::SimSignal::Sine(12000, 1.0, 0));
        m_instrument.sim.SetSignal(2, kxsim::SimSignal::Sine(6000, 0.5, 8000));
    }
    // Records a run of two sine channels and opens it outside design mode,
    // its Y-T sheet showing its two cursors.
    void OpenRecording()
    {
        AnalysisWindowRoad::OpenRecording(2, "Moused");
        if (HasFatalFailure())
            return;
        LeaveDesignMode();
        if (HasFatalFailure())
            return;
        sheet = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
        ASSERT_NE(sheet, nullptr);
        entry = sheet->FirstChild();
        ASSERT_NE(entry, nullptr);
        // The sheet shows its two cursors, placed at a third and two thirds.
        sheet->Record().SetI32(SheetField::kCursorShown, 1);
        sheet->Record().SetI32(SheetField::kCursorReset, 1);
        ASSERT_TRUE(WaitFor([&] {
            Redraw();
            return !Plot().IsEmpty() && sheet->Record().I32(SheetField::kCursorReset) == 0;
        }));
    }
    Rect Plot() const { return SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect); }
    AnalyseDisplayRange Shown() const { return doc->GetDisplayRange(); }
    QWidget* Client() const { return view->Client(); }
    // x of a sample in the graph, as the cursors are picked.
    int XOf(int64_t sample) const
    {
        const Rect g = Plot();
        const AnalyseDisplayRange r = Shown();
        return g.left + int((sample - r.first) * (g.Width() - 1) / (r.last - r.first));
    }
    int64_t SampleAt(int x) const
    {
        const Rect g = Plot();
        const AnalyseDisplayRange r = Shown();
        return r.first + (r.last - r.first) * (x - g.left) / (g.Width() - 1);
    }
    void Drag(Qt::MouseButton button, Point from, Point to, const std::string& shot = {})
    {
        QTest::mousePress(Client(), button, {}, Q(from));
        QTest::mouseMove(Client(), Q(Point{(from.x + to.x) / 2, (from.y + to.y) / 2}));
        QTest::mouseMove(Client(), Q(to));
        if (!shot.empty()) {
            Settle(100);
            Shot(MainWindow(), shot);
        }
        QTest::mouseRelease(Client(), button, {}, Q(to));
    }
    // Drags cursor 1 or 2 of the sheet to x.
    void DragCursor(size_t field, int x)
    {
        const Rect g = Plot();
        const int y = g.top + g.Height() / 2;
        Drag(Qt::LeftButton, Point{XOf(sheet->Record().I64(field)), y}, Point{x, y});
    }
    // The range a right drag over the graph from x1 to x2 asks for.
    std::pair<int64_t, int64_t> RangeOfDrag(int x1, int x2) const
    {
        const Rect g = Plot();
        const AnalyseDisplayRange r = Shown();
        auto at = [&](int x) { return r.first + int64_t(x - g.left) * (r.last - r.first) / (g.right - g.left); };
        return {at(std::min(x1, x2)), at(std::max(x1, x2))};
    }
    bool ShowsRange(int64_t first, int64_t last)
    {
        return WaitFor([&] {
            Settle(20);
            return Shown().first == first && Shown().last == last;
        }, 5000);
    }
    // The strip inside its frame.
    Rect Strip() const
    {
        Rect r = view->ThumbnailArea();
        r.Deflate(1);
        return r;
    }

    CTreeData* sheet = nullptr;
    CTreeData* entry = nullptr;
};

TEST_F(AnalysisMouseRoad, CursorsRangesThePositionAndTheStartTimeFollowTheMouse)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    const int64_t total = doc->GetTotalSamples();
    ASSERT_GE(total, 250);

    // Cursor 1, dragged to the middle of the graph.
    const Rect g = Plot();
    const int middle = g.left + g.Width() / 2;
    const int64_t expected = SampleAt(middle);
    DragCursor(SheetField::kCursorA, middle);
    EXPECT_EQ(sheet->Record().I64(SheetField::kCursorA), expected);
    EXPECT_EQ(view->ZoomWindow(), nullptr) << "moving a cursor zooms nothing";
    Redraw();
    Shot(MainWindow(), "analysis-cursor-dragged");

    // A right drag over the middle half of the graph shows that part.
    const int y = g.top + g.Height() / 2;
    const auto [first, last] = RangeOfDrag(g.left + 3 * g.Width() / 4, g.left + g.Width() / 4);
    Drag(Qt::RightButton, Point{g.left + 3 * g.Width() / 4, y}, Point{g.left + g.Width() / 4, y}, "analysis-right-drag");
    EXPECT_TRUE(ShowsRange(first, last)) << Shown().first << ".." << Shown().last;

    // Over the whole thumbnail strip: the whole recording.
    const Rect strip = Strip();
    const int sy = (strip.top + strip.bottom) / 2;
    Drag(Qt::RightButton, Point{strip.left, sy}, Point{strip.right + 10, sy}, "analysis-strip-drag");
    EXPECT_TRUE(ShowsRange(0, total - 1)) << Shown().first << ".." << Shown().last;
    Redraw();

    // The strip's position line, dragged to the strip's middle.
    const Rect line = doc->m_thumbLine.m_rect;
    const int half = strip.left + strip.Width() / 2;
    Drag(Qt::LeftButton, Point{line.left + 1, sy}, Point{half, sy});
    const int64_t position = int64_t(half - strip.left) * (total - 1) / (doc->m_nThumbWidth - 1);
    EXPECT_TRUE(WaitFor([&] { return std::llabs(Shown().current - position) <= total / 200 + 1; }, 5000))
        << Shown().current << " " << position;

    // A start time typed at the label under the graph: 0.5 s is record 50.
    Redraw();
    const Rect label = view->GetStartTimeLabelRect();
    ASSERT_FALSE(label.IsEmpty());
    ui.ExpectDialog([this](platform::Dialog& d) {
        auto& box = static_cast<CDlgSheetInput&>(d);
        box.Widget()->show();
        auto* edit = qobject_cast<QLineEdit*>(box.Control(CDlgSheetInput::IDC_TEXT));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "0.5");
        Shot(box.Widget(), "analysis-start-time-typed");
        QTest::keyClick(edit, Qt::Key_Return);
        if (!d.IsEnded())
            d.PressEnter();
    });
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Point{(label.left + label.right) / 2, (label.top + label.bottom) / 2}));
    EXPECT_EQ(ui.Remaining(), 0u) << "the editor opened";
    EXPECT_TRUE(WaitFor([&] { return Shown().first == 500 / kIntervalMs; }, 5000)) << Shown().first;
    CloseWindow();
}

TEST_F(AnalysisMouseRoad, TheCursorsStayOnTheirSamplesWhileTheShownRangeMoves)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    const int64_t total = doc->GetTotalSamples();
    // A part of the recording shown, then X1 and X2 set by the mouse.
    const Rect strip = Strip();
    const int sy = (strip.top + strip.bottom) / 2;
    auto stripX = [&](int64_t sample) { return strip.left + int(sample * (strip.Width() - 1) / (total - 1)); };
    Drag(Qt::RightButton, Point{stripX(0), sy}, Point{stripX(total / 3), sy});
    ASSERT_TRUE(WaitFor([&] { return Shown().last < total / 2; }, 5000)) << Shown().last;
    Redraw();
    const Rect g = Plot();
    DragCursor(SheetField::kCursorB, g.left + 3 * g.Width() / 4);
    DragCursor(SheetField::kCursorA, g.left + g.Width() / 4);
    const CTreeRecord& r = sheet->Record();
    const int64_t a = r.I64(SheetField::kCursorA), b = r.I64(SheetField::kCursorB);
    ASSERT_LT(a, b);
    ASSERT_GT(a, Shown().first);
    const AnalyseDisplayRange before = Shown();

    // Paged forward past both: they keep their samples, drawn at the range's start.
    Drag(Qt::RightButton, Point{stripX(2 * total / 3), sy}, Point{stripX(total - 1), sy});
    ASSERT_TRUE(WaitFor([&] { return Shown().first > b; }, 5000)) << Shown().first;
    Redraw();
    Shot(MainWindow(), "analysis-cursors-paged-away");
    EXPECT_EQ(r.I64(SheetField::kCursorA), a);
    EXPECT_EQ(r.I64(SheetField::kCursorB), b);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetA), 0) << "drawn at the edge it lies beyond";
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetB), 0);

    // Auto-run steps the shown position on: still the same samples.
    CAutoRunCtrl& autoRun = doc->m_autoRun;
    const Rect run = autoRun.ButtonRect(CAutoRunCtrl::kRun);
    const int64_t at = Shown().current;
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Point{(run.left + run.right) / 2, (run.top + run.bottom) / 2}));
    EXPECT_TRUE(WaitFor([&] { return Shown().current > at + 2 * autoRun.Step(); }, 10000)) << Shown().current;
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Point{(run.left + run.right) / 2, (run.top + run.bottom) / 2}));
    ASSERT_TRUE(WaitFor([&] { return !autoRun.IsRunning(); }, 5000));
    Redraw();
    EXPECT_EQ(r.I64(SheetField::kCursorA), a);
    EXPECT_EQ(r.I64(SheetField::kCursorB), b);

    // Back to the part they were set in: where the user left them.
    Drag(Qt::RightButton, Point{stripX(before.first), sy}, Point{stripX(before.last), sy});
    ASSERT_TRUE(WaitFor([&] { return Shown().first <= a && Shown().last >= b; }, 5000));
    Redraw();
    EXPECT_EQ(r.I64(SheetField::kCursorA), a);
    EXPECT_EQ(r.I64(SheetField::kCursorB), b);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetA), a - Shown().first);
    EXPECT_EQ(r.I32(SheetField::kCursorOffsetB), b - Shown().first);
    Shot(MainWindow(), "analysis-cursors-back");
    CloseWindow();
}

TEST_F(AnalysisMouseRoad, TheShownPositionDraggedInTheGraphShowsItsLine)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    Redraw();
    const Rect g = Plot();
    // The position line is picked where it stands and dragged to the graph's middle.
    const int y = g.top + g.Height() / 2;
    const int64_t from = Shown().current;
    ASSERT_GE(from, Shown().first);
    const int target = g.left + g.Width() / 2 + 7;
    Drag(Qt::LeftButton, Point{XOf(from), y}, Point{target, y});
    ASSERT_TRUE(WaitFor([&] { return Shown().current != from; }, 5000)) << "the position moved";
    Redraw();
    const QImage picture = Client()->grab().toImage();
    const int x = XOf(Shown().current);
    int marked = 0;
    for (int row = g.top + 2; row < g.bottom - 2; row += 4)
        for (int dx = -1; dx <= 1; ++dx)
            if (picture.pixelColor(x + dx, row) == QColor(0x00, 0x00, 0xA0)) {
                ++marked;
                break;
            }
    EXPECT_GT(marked, (g.Height() - 4) / 4 / 2) << "a line stands at the shown position";
    Shot(MainWindow(), "analysis-position-line");
    CloseWindow();
}

TEST_F(AnalysisMouseRoad, ASessionOfCursorsZoomsAutoRunAndPrintingEndsWell)
{
    const auto began = std::chrono::steady_clock::now();
    const PrintMarginSettings saved = PrintMargins();
    PrintMargins() = PrintMarginSettings{};
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    const int64_t total = doc->GetTotalSamples();

    // Both cursors moved by the mouse.
    Rect g = Plot();
    DragCursor(SheetField::kCursorB, g.left + 5 * g.Width() / 6);
    DragCursor(SheetField::kCursorA, g.left + g.Width() / 6);
    EXPECT_LT(sheet->Record().I64(SheetField::kCursorA), sheet->Record().I64(SheetField::kCursorB));

    // Zoomed in once: a right drag over the graph's left half.
    const int y = g.top + g.Height() / 2;
    const auto [first, last] = RangeOfDrag(g.left + 2, g.left + g.Width() / 2);
    Drag(Qt::RightButton, Point{g.left + 2, y}, Point{g.left + g.Width() / 2, y});
    ASSERT_TRUE(ShowsRange(first, last)) << Shown().first << ".." << Shown().last;
    Redraw();

    // And again: a rectangle over the graph opens the zoom window.
    g = Plot();
    // (clear of cursor 1, now at a third of the shorter range, and of cursor 2 at its end)
    Drag(Qt::LeftButton, Point{g.left + g.Width() / 2, g.top + 3}, Point{g.left + 5 * g.Width() / 6, g.bottom - 3});
    DlgZoom* zoom = view->ZoomWindow();
    ASSERT_NE(zoom, nullptr);
    EXPECT_NEAR(zoom->HorizontalZoom(), 3.0, 0.1);
    ASSERT_TRUE(WaitFor([&] { return zoom->IsWindowVisible(); }));
    Settle(200);
    Shot(zoom->Widget(), "session-zoom-window");

    // Out again: the zoom window closed, the whole recording dragged over the strip.
    zoom->Widget()->close();
    EXPECT_EQ(view->ZoomWindow(), nullptr);
    const Rect strip = Strip();
    const int sy = (strip.top + strip.bottom) / 2;
    Drag(Qt::RightButton, Point{strip.left, sy}, Point{strip.right + 10, sy});
    ASSERT_TRUE(ShowsRange(0, total - 1)) << Shown().first << ".." << Shown().last;

    // Auto-run: a step forward, then running until the user stops it.
    Redraw();
    CAutoRunCtrl& autoRun = doc->m_autoRun;
    auto press = [&](int button) {
        const Rect b = autoRun.ButtonRect(button);
        QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Point{(b.left + b.right) / 2, (b.top + b.bottom) / 2}));
    };
    const int64_t at = Shown().current;
    press(CAutoRunCtrl::kForward);
    EXPECT_TRUE(WaitFor([&] { return Shown().current == at + 1; }, 5000)) << Shown().current;
    press(CAutoRunCtrl::kRun);
    EXPECT_TRUE(WaitFor([&] { return Shown().current > at + 1 + autoRun.Step(); }, 10000)) << Shown().current;
    press(CAutoRunCtrl::kRun);
    EXPECT_TRUE(WaitFor([&] { return !autoRun.IsRunning(); }, 5000));

    // Printed on one page.
    const std::string pdf = folder.Path("session.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    ASSERT_TRUE(ChooseMenu("File", "Print..."));
    EXPECT_TRUE(WaitFor([&] { return PdfPages(pdf) == 1; }));
    Shot(MainWindow(), "session-end");
    PrintMargins() = saved;
    CloseWindow();
    // A guard against a session that hangs somewhere, not a measure of speed.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::minutes(3));
}

TEST_F(AnalysisMouseRoad, AnXySheetsReadOutTextsAreDraggedByTheirMarker)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    // An X-Y sheet from the menu's command, beside the Y-T sheet, showing
    // its read-out texts in the middle of its plot.
    ASSERT_TRUE(Frame().SendCommand(ID_NEW_XY));
    CTreeData* xy = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        xy = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kXySheet);
        return xy && xy->FirstChild();
    }, 5000));
    for (auto [node, l, r] : {std::tuple{sheet, 0, 500}, std::tuple{xy, 520, 1000}}) {
        CTreeRecord& rec = node->Record();
        rec.SetI32(CTreeRecord::kLayoutRect, l);
        rec.SetI32(CTreeRecord::kLayoutRect + 4, 100);
        rec.SetI32(CTreeRecord::kLayoutRect + 8, r);
        rec.SetI32(CTreeRecord::kLayoutRect + 12, 1000);
    }
    xy->Record().SetI32(SheetField::kReadoutTexts, 1);
    CTreeData* xyEntry = xy->FirstChild();
    CTreeRecord& rec = xyEntry->Record();
    rec.SetI32(SheetChannelField::kReadoutX, 500);
    rec.SetI32(SheetChannelField::kReadoutY, 500);
    Rect g;
    ASSERT_TRUE(WaitFor([&] {
        Redraw();
        g = SheetPainter::LoadRect(*xyEntry, SheetChannelField::kPlotRect);
        return g.Width() > 100 && g.left > Plot().right;
    }, 5000));
    const Point marker{g.left + 500 * g.Width() / 1000, g.bottom - 500 * g.Height() / 1000};
    const QImage before = Client()->grab().toImage();

    // The four-way arrow over the marker; pressed and dragged, the texts follow.
    QTest::mouseMove(Client(), Q(Point{marker.x + 1, marker.y + 1}));
    EXPECT_EQ(Client()->cursor().shape(), Qt::SizeAllCursor);
    const Point to{g.left + g.Width() / 5, g.top + g.Height() / 5};
    Drag(Qt::LeftButton, Point{marker.x + 1, marker.y + 1}, to, "analysis-xy-readout-dragged");
    EXPECT_EQ(rec.I32(SheetChannelField::kReadoutX), int64_t(to.x - g.left) * 1000 / g.Width());
    EXPECT_EQ(rec.I32(SheetChannelField::kReadoutY), int64_t(g.bottom - to.y) * 1000 / g.Height());
    EXPECT_TRUE(doc->IsModified()) << "the window's layout changed";
    Redraw();
    const QImage after = Client()->grab().toImage();
    // The texts left the middle of the plot and stand where they were dropped.
    auto changed = [&](const QImage& a, const QImage& b, Rect r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const int text = g.Height() / 10;
    EXPECT_GT(changed(before, after, Rect{marker.x, marker.y, marker.x + g.Width() / 4, marker.y + text}), 10);
    EXPECT_GT(changed(before, after, Rect{to.x, to.y, to.x + g.Width() / 4, to.y + text}), 10);
    EXPECT_EQ(view->ZoomWindow(), nullptr);
    CloseWindow();
}

} // namespace
