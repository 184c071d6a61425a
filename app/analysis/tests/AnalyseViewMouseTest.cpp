// The analysis view under the mouse (QTest events on the view's window): the
// shown range each kind of request asks for and how it is held inside the
// recording, the thumbnail strip's position line and range dragged, right
// drags selecting a time range, the zoom rectangle opening and re-targeting
// the zoom window with its factors, cursors dragged in a graph, and times
// typed at the time labels under the selected graph.
#include "AnalyseViewFixture.h"

#include "app/analysis/AutoRunCtrl.h"
#include "app/analysis/DlgZoom.h"
#include "app/shell/TreeObject.h"
#include "graph/DisplayDevice.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>

namespace {

using namespace anatest;
using platform::Point;
using platform::Rect;

// The in-place editor replaced by what a user types (or Cancel).
class TypingView : public CAnalyseDispView {
public:
    // Notes the text offered before replacing it, so a test can check both directions. Returning
    // false leaves `text` untouched, as Cancel does, but `opened` counts that call too.
    bool RunLabelEditor(std::string& text, Point) override
    {
        shown = text;
        ++opened;
        if (cancel)
            return false;
        text = typed;
        return true;
    }
    std::string typed;
    std::string shown;
    bool cancel = false;
    int opened = 0;
};

QPoint Q(Point p) { return QPoint(p.x, p.y); }
Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Both edges count as inside, so a point exactly on `right` or `bottom` is a hit.
bool Inside(Point p, const Rect& r) { return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom; }

// Shared set-up for the mouse tests: a document of sine waves with one sheet, shown in a real
// window so that QTest events pass through the view's own handlers. `typing` and `view` are the
// same object; `view` owns it.
struct MouseCase : ViewCase {
    TypingView* typing = nullptr;
    CTreeData* sheet = nullptr;

    void Open(int64_t samples = 1000, int channels = 3, int32_t kind = TreeKind::kYtSheet)
    {
        // Each channel is a sine between -8 and 8, with a frequency set by its number. Make also
        // creates a plain view, which is replaced next, once it has been destroyed.
        Make(samples, [](int ch, int64_t i) { return std::sin(double(i) * 0.02 * ch) * 8.0; }, channels);
        // The view that types into the label editor.
        view.reset();
        auto v = std::make_unique<TypingView>();
        // Taken before the move, since `v` is empty afterwards.
        typing = v.get();
        view = std::move(v);
        view->Attach(doc.get(), nullptr);
        view->OnInitialUpdate();
        std::vector<std::pair<int, int>> entries;
        for (int c = 0; c < channels; ++c)
            entries.push_back({0, c});
        sheet = AddSheet(kind, {20, 100, 840, 980}, entries);
        view->Widget()->resize(800, 600);
        view->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->Widget()));
        Redraw();
    }
    // Grabbing the window draws it at once, without waiting for a paint event. The picture is
    // thrown away: what counts are the rectangles and extremes that drawing leaves behind. Call it
    // after each change to the range or the sheet and before reading Plot().
    void Redraw()
    {
        view->Widget()->resize(800, 600);
        (void)view->Client()->grab();
    }
    int64_t Window(size_t field) const { return doc->GetWindowNode()->Record().I64(field); }
    // The plot rectangle as the last drawing stored it, so it is out of date after a change until
    // the next Redraw.
    Rect Plot(int k) const { return SheetPainter::LoadRect(*sheet->GetChild(k), SheetChannelField::kPlotRect); }
    QWidget* Client() const { return view->Client(); }
    // The stop halfway gives the view two moves, as a real drag would, instead of one jump to the
    // end.
    void LeftDrag(Point from, Point to)
    {
        QTest::mousePress(Client(), Qt::LeftButton, {}, Q(from));
        QTest::mouseMove(Client(), Q(Point{(from.x + to.x) / 2, (from.y + to.y) / 2}));
        QTest::mouseMove(Client(), Q(to));
        QTest::mouseRelease(Client(), Qt::LeftButton, {}, Q(to));
    }
    void RightDrag(Point from, Point to)
    {
        QTest::mousePress(Client(), Qt::RightButton, {}, Q(from));
        QTest::mouseMove(Client(), Q(Point{(from.x + to.x) / 2, (from.y + to.y) / 2}));
        QTest::mouseMove(Client(), Q(to));
        QTest::mouseRelease(Client(), Qt::RightButton, {}, Q(to));
    }
    // Mouse and label actions just file a request in the document; PeriodicRefresh carries it out.
    // Window() shows the new range after this, not straight after the drag.
    void Refresh()
    {
        view->PeriodicRefresh(0);
        Redraw();
    }
    // Does no harm when no zoom window is open. Posted deletions wait for an event loop, which a
    // test does not return to, so they are delivered by hand.
    void CloseZoom()
    {
        if (DlgZoom* zoom = view->ZoomWindow())
            zoom->OnCancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(MouseCase, EachRequestMovesTheShownRangeAndIsHeldInsideTheRecording)
{
    Open();
    // The recording has records 0 to 999. Codes 3 and 4 read `a`, code 5 reads `b`, code 7 reads
    // both. With code 3 and position 5000, the range of length 99 is pushed back to 900 to 999 and
    // the position is held at 999. A position already inside the range, such as 150, leaves the
    // range alone.
    const struct {
        int code;
        int64_t a, b;
        int64_t first, last, current;
    } cases[] = {
        // The position: the range follows it, keeping its length.
        {3, 150, 0, 100, 199, 150},
        {3, 20, 0, 20, 119, 20},
        {3, 5000, 0, 900, 999, 999},
        // A new start: kept below the end and not below 0; the position moves up to it.
        {4, 50, 0, 50, 199, 120},
        {4, 150, 0, 150, 199, 150},
        {4, 250, 0, 198, 199, 198},
        {4, -5, 0, 0, 199, 120},
        // A new end: kept above the start and inside the recording; the position moves down to it.
        {5, 0, 300, 100, 300, 120},
        {5, 0, 110, 100, 110, 110},
        {5, 0, 50, 100, 101, 101},
        {5, 0, 5000, 100, 999, 120},
        // A new range: each end held inside the recording, one record at least.
        {7, 300, 400, 300, 400, 300},
        {7, 400, 300, 300, 400, 300},
        {7, 500, 500, 499, 500, 499},
        {7, 0, 0, 0, 1, 1},
        {7, -10, 5000, 0, 999, 120},
        {7, 1200, 1300, 998, 999, 998},
        // Anything else is only cleared.
        {9, 10, 20, 100, 199, 120},
    };
    for (const auto& c : cases) {
        // Each row starts from the same range and position, so the rows do not depend on their
        // order.
        SetRange(100, 199, 120);
        doc->m_nDispRequest = c.code;
        doc->m_nRequestPos = c.a;
        doc->m_nRequestEnd = c.b;
        view->PeriodicRefresh(0);
        // The request is cleared whatever its code, so it cannot be carried out twice.
        EXPECT_EQ(doc->m_nDispRequest, 0);
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayStart), c.first) << c.code << " " << c.a << " " << c.b;
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd), c.last) << c.code << " " << c.a << " " << c.b;
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayCurrent), c.current) << c.code << " " << c.a << " " << c.b;
    }
}

TEST_F(MouseCase, TheStripsPositionLineAndShownRangeFollowTheMouse)
{
    Open(10000);
    SetRange(1000, 1999, 1500);
    Redraw();
    const Rect strip = view->ThumbnailArea();
    const int W = doc->m_nThumbWidth;
    ASSERT_GT(W, 100);
    // Records 0 to 9999 are spread over pixels 0 to W - 1, and both directions cut off the
    // fraction. A pixel stands for several records, so a record turned into a pixel and back can
    // come out lower. That is why the checks allow a tolerance.
    auto pixelOf = [&](int64_t q) { return int(q * (W - 1) / 9999); };
    auto positionOf = [&](int px) { return int64_t(px) * 9999 / (W - 1); };
    const int left = strip.left + 1; // the strip inside its frame

    // The position line, dragged to the right beyond the shown range: the range follows it.
    const Rect line = doc->m_thumbLine.m_rect;
    const int target = left + pixelOf(6000);
    // The target, about record 6000, lies far beyond the range's end at 1999, so the range has to
    // move along and finish exactly at the position.
    LeftDrag(Point{line.left, (strip.top + strip.bottom) / 2}, Point{target, (strip.top + strip.bottom) / 2});
    const int64_t moved = Window(CAnalyseDoc::kDisplayCurrent);
    EXPECT_NEAR(double(moved), double(positionOf(target - left)), 20.0);
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd), moved);
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd) - Window(CAnalyseDoc::kDisplayStart), 999) << "its length kept";
    EXPECT_EQ(doc->m_nInteractionMode, 0) << "the release ended the drag";

    // The shown range's right edge, dragged further right: a longer range.
    SetRange(1000, 1999, 1500);
    Redraw();
    const Rect area = doc->m_thumbArea.m_rect;
    const int y = (strip.top + strip.bottom) / 2;
    // Press and release are both two pixels to the right of the edge they mean, so the offset of
    // the grip cancels out.
    LeftDrag(Point{area.right + 2, y}, Point{left + pixelOf(5000) + 2, y});
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayStart), 1000);
    EXPECT_NEAR(double(Window(CAnalyseDoc::kDisplayEnd)), 5000.0, 40.0);
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayCurrent), 1500);

    // The whole range, moved to the left by its middle: it keeps its length.
    SetRange(4000, 4999, 4000);
    Redraw();
    const Rect moving = doc->m_thumbArea.m_rect;
    const Point middle{(moving.left + moving.right) / 2, moving.bottom - 2};
    // Moves by the pixel distance between records 4000 and 1000, so the start should land near
    // 1000.
    LeftDrag(middle, Point{middle.x - (pixelOf(4000) - pixelOf(1000)), middle.y});
    EXPECT_NEAR(double(Window(CAnalyseDoc::kDisplayStart)), 1000.0, 40.0);
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd) - Window(CAnalyseDoc::kDisplayStart), 999);
    // Where the position ends up inside the moved range is left open; it just has to stay within
    // it.
    EXPECT_GE(Window(CAnalyseDoc::kDisplayCurrent), Window(CAnalyseDoc::kDisplayStart));
    EXPECT_LE(Window(CAnalyseDoc::kDisplayCurrent), Window(CAnalyseDoc::kDisplayEnd));
}

TEST_F(MouseCase, ARightDragAsksForTheTimeRangeItCovers)
{
    Open(10000);
    const Rect g = Plot(0);
    const int w = g.right - g.left;
    const int y = (g.top + g.bottom) / 2;
    const Rect strip = view->ThumbnailArea();
    const int sy = (strip.top + strip.bottom) / 2;
    // The strip without its frame of one pixel. Its width stands for the whole recording, while
    // the graph's width stands for the shown range.
    const Rect inner{strip.left + 1, strip.top + 1, strip.right - 1, strip.bottom - 1};
    const int sw = inner.right - inner.left;
    // Expected records follow the view's whole-number arithmetic. For a graph 400 pixels wide, a
    // quarter is pixel 100 and gives 1000 + 999 * 100 / 400 = 1249; the half gives 1499. The lower
    // record comes first whichever way the drag went, and a drag past the edge stops at the
    // range's end.
    const struct {
        const char* what;
        Point from, to;
        int64_t first, last;
    } cases[] = {
        {"a quarter to a half of the graph", {g.left + w / 4, y}, {g.left + w / 2, y}, 1000 + 999 * (w / 4) / w,
         1000 + 999 * (w / 2) / w},
        {"the same, dragged leftwards", {g.left + w / 2, y}, {g.left + w / 4, y}, 1000 + 999 * (w / 4) / w,
         1000 + 999 * (w / 2) / w},
        {"beyond the graph's right edge", {g.left + w / 2, y}, {g.right + 40, y}, 1000 + 999 * (w / 2) / w, 1999},
        {"the thumbnail strip", {inner.left + sw / 10, sy}, {inner.left + sw / 5, sy}, int64_t(sw / 10) * 9999 / sw,
         int64_t(sw / 5) * 9999 / sw},
    };
    for (const auto& c : cases) {
        SetRange(1000, 1999, 1500);
        Redraw();
        RightDrag(c.from, c.to);
        // The release has filed the request but not carried it out; the range changes in the
        // Refresh that follows.
        EXPECT_EQ(doc->m_nDispRequest, CAnalyseDoc::kRequestRange) << c.what;
        Refresh();
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayStart), c.first) << c.what;
        EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd), c.last) << c.what;
    }

    // A drag over less than one record asks for one record.
    SetRange(0, 9, 5);
    Redraw();
    // Ten records across the whole graph: three pixels stay within one record, so both ends come
    // out as 0. The range is then widened to 0 to 1, because the start cannot go below 0.
    RightDrag(Point{g.left + 1, y}, Point{g.left + 4, y});
    Refresh();
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayStart), 0);
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd), 1);
    SetRange(100, 109, 105);
    Redraw();
    // Both ends fall on record 104. Away from the beginning the end is kept and the start steps
    // back by one, which gives 103 to 104.
    RightDrag(Point{g.left + w / 2, y}, Point{g.left + w / 2 + 3, y});
    Refresh();
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayStart), 103);
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayEnd), 104);

    // A right click without a drag asks for nothing.
    SetRange(1000, 1999, 1500);
    Redraw();
    // Without a move between press and release there is no range to ask for, so a click that opens
    // the menu leaves the display alone.
    QTest::mouseClick(Client(), Qt::RightButton, {}, Q(Point{g.left + w / 3, y}));
    EXPECT_EQ(doc->m_nDispRequest, 0);
}

TEST_F(MouseCase, TheRightDragIsShownAsItGoes)
{
    Open(10000);
    const Rect g = Plot(0);
    const int y = (g.top + g.bottom) / 2;
    const Point from{g.left + g.Width() / 4, y};
    QTest::mousePress(Client(), Qt::RightButton, {}, Q(from));
    QTest::mouseMove(Client(), Q(Point{g.left + g.Width() / 2, y}));
    // Taken while the button is still down, since the marked area exists just for the time of the
    // drag.
    QImage picture = view->Client()->grab().toImage();
    // Red at half strength over white.
    EXPECT_GT(ColumnsWith(picture, 0x8080FF, g.left, g.right, g.top, g.bottom), g.Width() / 5);
    QTest::mouseRelease(Client(), Qt::RightButton, {}, Q(Point{g.left + g.Width() / 2, y}));
    Redraw();
    picture = view->Client()->grab().toImage();
    EXPECT_EQ(ColumnsWith(picture, 0x8080FF, g.left, g.right, g.top, g.bottom), 0);
}

TEST_F(MouseCase, AZoomRectangleOpensTheZoomWindowWithItsFactors)
{
    Open(10000);
    // The position is put at the range's start, so its line lies at the graph's left edge and no
    // drag below picks it up by mistake.
    SetRange(1000, 1999, 1000);
    Redraw();
    const Rect g = Plot(1);
    const int w = g.right - g.left, h = g.bottom - g.top;
    ASSERT_GT(w, 512) << "wide enough to show the cap";
    // Factors are cut to two decimals: for a width of 610, half less a quarter is 305 - 152 = 153
    // pixels, and 61000 / 153 = 398 gives 3.98. Start and end are on a scale of 512 for the
    // graph's width, so a quarter of 600 pixels starts at 128. A rectangle one pixel wide takes
    // the same capped factor as one without any width.
    const struct {
        const char* what;
        Point from, to;
        double xFactor, yFactor;
        int64_t xStart, xEnd;
    } cases[] = {
        {"a quarter of the width, half of the height", {g.left + w / 4, g.top + h / 4}, {g.left + w / 2, g.top + 3 * h / 4},
         double(w * 100 / (w / 2 - w / 4)) / 100.0, double(h * 100 / (3 * h / 4 - h / 4)) / 100.0,
         int64_t(w / 4) * 512 / w, int64_t(w / 2) * 512 / w},
        {"dragged back up and left", {g.left + w / 2, g.top + 3 * h / 4}, {g.left + w / 4, g.top + h / 4},
         double(w * 100 / (w / 2 - w / 4)) / 100.0, double(h * 100 / (3 * h / 4 - h / 4)) / 100.0,
         int64_t(w / 4) * 512 / w, int64_t(w / 2) * 512 / w},
        {"beyond the graph's right edge", {g.left + w / 2, g.top + 2}, {g.right + 50, g.bottom - 2},
         double(w * 100 / (w - w / 2)) / 100.0, double(h * 100 / (h - 4)) / 100.0, int64_t(w / 2) * 512 / w, 512},
        // A drag along one axis zooms the other by the graph's size in pixels, 512 at most.
        {"across only", {g.left + w / 4, g.top + h / 2}, {g.left + w / 2, g.top + h / 2},
         double(w * 100 / (w / 2 - w / 4)) / 100.0, std::min(512.0, double(h)), int64_t(w / 4) * 512 / w,
         int64_t(w / 2) * 512 / w},
        {"up and down only", {g.left + w / 3, g.top + 4}, {g.left + w / 3, g.bottom - 4}, std::min(512.0, double(w)),
         double(h * 100 / (h - 8)) / 100.0, int64_t(w / 3) * 512 / w, int64_t(w / 3) * 512 / w},
        {"one pixel wide", {g.left + w / 2, g.top + 5}, {g.left + w / 2 + 1, g.bottom - 5}, std::min(512.0, double(w)),
         double(h * 100 / (h - 10)) / 100.0, int64_t(w / 2) * 512 / w, int64_t(w / 2 + 1) * 512 / w},
    };
    DlgZoom* first = nullptr;
    for (const auto& c : cases) {
        // From the second row on, the window of the first is still open, and the drag has to give
        // it new values instead of opening another.
        LeftDrag(c.from, c.to);
        DlgZoom* zoom = view->ZoomWindow();
        ASSERT_NE(zoom, nullptr) << c.what;
        if (!first)
            first = zoom;
        EXPECT_EQ(zoom, first) << "later drags re-target the window open: " << c.what;
        EXPECT_EQ(zoom->ZoomTarget(), sheet) << c.what;
        EXPECT_DOUBLE_EQ(zoom->HorizontalZoom(), c.xFactor) << c.what;
        EXPECT_DOUBLE_EQ(zoom->VerticalZoom(), c.yFactor) << c.what;
        EXPECT_EQ(zoom->HorizontalStart(), c.xStart) << c.what;
        EXPECT_EQ(zoom->HorizontalEnd(), c.xEnd) << c.what;
        EXPECT_LE(zoom->HorizontalZoom(), 512.0) << c.what;
        EXPECT_LE(zoom->HorizontalEnd(), 512) << c.what;
    }
    EXPECT_EQ(doc->GetDisplayRange().first, 1000) << "a zoom leaves the shown range";
    CloseZoom();
    EXPECT_EQ(view->ZoomWindow(), nullptr);
}

TEST_F(MouseCase, ADragOfTwoPixelsOrAClickZoomsNothing)
{
    Open(10000);
    const Rect g = Plot(0);
    const Point p = Centre(g);
    // Two pixels along both axes still count as a click; three along a single axis, further down,
    // are a drag.
    LeftDrag(p, Point{p.x + 2, p.y - 2});
    EXPECT_EQ(view->ZoomWindow(), nullptr);
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(p));
    EXPECT_EQ(view->ZoomWindow(), nullptr);
    LeftDrag(p, Point{p.x + 3, p.y});
    ASSERT_NE(view->ZoomWindow(), nullptr) << "three pixels drag";
    // Kept for comparison, as a later click must neither close the window nor reset its factor.
    const double factor = view->ZoomWindow()->HorizontalZoom();
    // A click with the window open leaves it as it is.
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Point{g.left + 5, g.top + 5}));
    ASSERT_NE(view->ZoomWindow(), nullptr);
    EXPECT_DOUBLE_EQ(view->ZoomWindow()->HorizontalZoom(), factor);
    CloseZoom();
}

TEST_F(MouseCase, NoZoomRectangleInDataDisplayOrOnADivDisplaySheet)
{
    Open(10000);
    const Rect g = Plot(0);
    // The layout changes with the divided display, so the plot is read again into `d` after the
    // redraw.
    sheet->Record().SetI32(SheetField::kDivDisplay, 1);
    Redraw();
    const Rect d = Plot(0);
    LeftDrag(Point{d.left + d.Width() / 4, d.top + 4}, Point{d.left + d.Width() / 2, d.bottom - 4});
    EXPECT_EQ(view->ZoomWindow(), nullptr) << "divided display";
    // Put back, so that in the second half the wave mode is the one thing left that can prevent
    // the zoom.
    sheet->Record().SetI32(SheetField::kDivDisplay, 0);
    doc->SetWaveMode(0);
    Redraw();
    LeftDrag(Point{g.left + g.Width() / 4, g.top + 4}, Point{g.left + g.Width() / 2, g.bottom - 4});
    EXPECT_EQ(view->ZoomWindow(), nullptr) << "data display";
}

TEST_F(MouseCase, ACursorDraggedInTheGraphMovesAndOpensNoZoom)
{
    Open(10000);
    SetRange(1000, 1999, 1000);
    CTreeRecord& rec = sheet->Record();
    rec.SetI32(SheetField::kCursorShown, 1);
    rec.SetI64(SheetField::kCursorA, 1300);
    rec.SetI64(SheetField::kCursorB, 1700);
    Redraw();
    const Rect g = Plot(0);
    // Positions are spread over the width less one pixel, so that the last record of the range
    // falls on the last pixel.
    const int span = g.Width() - 1;
    const int xa = g.left + int(int64_t(300) * span / 999);
    const int y = (g.top + g.bottom) / 2;
    const int to = g.left + int(int64_t(500) * span / 999);
    // Pressed one pixel beside cursor A, which must still take it. Cursor A ends at the record of
    // the release point, not shifted by that pixel.
    LeftDrag(Point{xa + 1, y}, Point{to, y});
    EXPECT_EQ(view->ZoomWindow(), nullptr);
    // Worked back from the pixel, since both steps cut off the fraction: with a span of 599 the
    // target for offset 500 is pixel 299, and that gives record 1498, not 1500.
    EXPECT_EQ(rec.I64(SheetField::kCursorA), 1000 + int64_t(999) * (to - g.left) / span);
    EXPECT_EQ(rec.I64(SheetField::kCursorB), 1700);
    EXPECT_EQ(typing->opened, 0) << "no label editor under a cursor";

    // The position line (the shown start here) likewise.
    rec.SetI32(SheetField::kCursorShown, 0);
    Redraw();
    LeftDrag(Point{g.left + 1, y}, Point{g.left + span / 2, y});
    EXPECT_EQ(Window(CAnalyseDoc::kDisplayCurrent), 1000 + int64_t(999) * (span / 2) / span);
    EXPECT_EQ(view->ZoomWindow(), nullptr);
}

TEST_F(MouseCase, ATimeTypedAtTheTimeLabelsAsksForTheShownStartOrEnd)
{
    Open(100000);
    // The labels are those of the selected sheet's graph.
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Centre(Plot(0))));
    ASSERT_EQ(doc->GetCurrentNode(), sheet->GetChild(0));
    // Typed values are seconds, whatever unit the interval has: 12.5 at 10 ms is record 1250, 30
    // at 2 s is record 15, 1.15 at 500 us is record 2300. A start is held at or below 2999 and an
    // end at or above 1001, so one record remains. Values like 1e300 do not fit a 64-bit integer
    // and must be limited before they are converted.
    const struct {
        int64_t interval;
        int unit; // as the file states it: 0 us, 1 ms, 2 s
        bool start;
        const char* typed;
        int64_t requested; // -1: nothing asked
    } cases[] = {
        {10, 1, true, "12.5", 1250},
        {10, 1, true, "10.000", -1}, // the start unchanged
        {10, 1, true, "12.5 s", 1250},
        {2, 2, true, "30", 15},
        {500, 0, true, "1.15", 2300},
        {10, 1, true, "0.29", 29}, // not one short by the rounding of 0.29 / 10 ms
        {10, 1, true, "40", 2999},   // at the end: one record before it
        {10, 1, true, "-3", 0},
        {10, 1, false, "35", 3500},
        {10, 1, false, "5", 1001},   // before the start: one record after it
        {10, 1, false, "99999", 99999},
        {10, 1, false, "30.000", -1}, // the end unchanged
        {10, 1, true, "abc", -1},     // not a number: nothing changes
        {10, 1, true, "1e300", 2999}, // far beyond any position a record has
        {10, 1, true, "-1e300", 0},
        {10, 1, false, "1e300", 99999},
    };
    for (const auto& c : cases) {
        doc->SetSampling(c.interval, c.unit);
        SetRange(1000, 3000, 1500);
        Redraw();
        const Rect label = c.start ? view->GetStartTimeLabelRect() : view->GetEndTimeLabelRect();
        ASSERT_FALSE(label.IsEmpty());
        // Cleared so that the rows with -1 prove that this click filed nothing.
        doc->m_nDispRequest = 0;
        typing->typed = c.typed;
        const int opened = typing->opened;
        QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Centre(label)));
        ASSERT_EQ(typing->opened, opened + 1) << c.typed;
        EXPECT_EQ(typing->shown, view->TimeText(c.start ? 1000 : 3000)) << c.typed;
        if (c.requested < 0) {
            EXPECT_EQ(doc->m_nDispRequest, 0) << c.typed;
            continue;
        }
        EXPECT_EQ(doc->m_nDispRequest, c.start ? CAnalyseDoc::kRequestStart : CAnalyseDoc::kRequestEnd) << c.typed;
        // A start travels in the first request field and an end in the second, so the check has to
        // pick the field by the label clicked.
        EXPECT_EQ(c.start ? doc->m_nRequestPos : doc->m_nRequestEnd, c.requested) << c.typed;
        // The request was already limited when it was filed, so carrying it out must give the same
        // record again.
        view->PeriodicRefresh(0);
        EXPECT_EQ(Window(c.start ? CAnalyseDoc::kDisplayStart : CAnalyseDoc::kDisplayEnd), c.requested) << c.typed;
    }
    // The rows after "abc" all hold numbers, so its message is still the last one standing.
    EXPECT_NE(SysData().GetMessageText().find("abc"), std::string::npos) << "the text it could not read";

    // Cancel asks for nothing.
    doc->SetSampling(10, 1);
    SetRange(1000, 3000, 1500);
    Redraw();
    typing->typed = "12.5";
    typing->cancel = true;
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Centre(view->GetStartTimeLabelRect())));
    EXPECT_EQ(doc->m_nDispRequest, 0);
}

TEST_F(MouseCase, AValueTypedOnAChannelInAutoKeepsTheShownRangesOtherEnd)
{
    Open(10000);
    CTreeData* entry = sheet->GetChild(0);
    CTreeRecord& rec = entry->Record();
    rec.SetI32(SheetChannelField::kScaleMode, CSheetDispView::kScaleAuto);
    // Selects the channel, and the redraw after it brings the rectangles of its labels up to date.
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Centre(Plot(0))));
    ASSERT_EQ(doc->GetCurrentNode(), entry);
    Redraw();
    const CAnalyseDispView::Channel ch = view->ResolveChannel(*entry);
    ASSERT_TRUE(ch.Drawable());
    const DISP_CHANNEL* cached = ch.cache->GetChannel(ch.index);
    ASSERT_TRUE(cached && cached->hasSheetExtremes);
    // The highest and lowest value in the shown part, which the automatic scale uses as its ends.
    // They are copied out because the typed value below changes the scale.
    const double high = cached->dSheetMax, low = cached->dSheetMin;
    ASSERT_LT(low, high);
    const Rect label = view->GetLowerValueRect(*entry);
    ASSERT_FALSE(label.IsEmpty());
    typing->typed = "-3.5";
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Centre(label)));
    ASSERT_EQ(typing->opened, 1);
    std::string shown;
    EXPECT_EQ(typing->shown, FormatMeasuredValue(shown, low, 4, 0)) << "the editor starts from the shown lower end";
    // A typed value turns the scale into a preset, and a preset needs both ends. The end not typed
    // is filled with what was on show, so the curve does not jump there.
    EXPECT_EQ(rec.I32(SheetChannelField::kScaleMode), CSheetDispView::kScalePreset);
    EXPECT_DOUBLE_EQ(rec.F64(SheetChannelField::kFixedLow), -3.5);
    EXPECT_DOUBLE_EQ(rec.F64(SheetChannelField::kFixedHigh), high) << "the upper end as it was shown";

    // In "Range" the other end is the channel's range.
    rec.SetI32(SheetChannelField::kScaleMode, CSheetDispView::kScaleRange);
    Redraw();
    // Read before typing. The preset still holds -3.5 from the first half, and the check below
    // wants the channel's range in its place.
    const double rangeLow = rec.F64(SheetChannelField::kRangeLow);
    typing->typed = "7.25";
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Centre(view->GetUpperValueRect(*entry))));
    ASSERT_EQ(typing->opened, 2);
    EXPECT_DOUBLE_EQ(rec.F64(SheetChannelField::kFixedHigh), 7.25);
    EXPECT_DOUBLE_EQ(rec.F64(SheetChannelField::kFixedLow), rangeLow);
    EXPECT_EQ(rec.I32(SheetChannelField::kScaleMode), CSheetDispView::kScalePreset);
}

TEST_F(MouseCase, TheXySheetsReadOutMarkerIsDraggedWithTheLeftButton)
{
    Open(2000, 1, TreeKind::kXySheet);
    sheet->Record().SetI32(SheetField::kReadoutTexts, 1);
    CTreeData* entry = sheet->GetChild(0);
    CTreeRecord& rec = entry->Record();
    const Rect g = Plot(0);
    ASSERT_FALSE(g.IsEmpty());
    const int w = g.Width(), h = g.Height();
    // The record holds the marker in thousandths of the plot, with y counted upwards from the
    // bottom. In a plot 400 pixels wide, 500 lies 200 pixels from the left edge. It reads the
    // record anew at each call.
    auto markerAt = [&] {
        return Point{g.left + rec.I32(SheetChannelField::kReadoutX) * w / 1000,
                     g.bottom - rec.I32(SheetChannelField::kReadoutY) * h / 1000};
    };
    // The marker is taken up to three pixels off along either axis. It then goes to the mouse
    // itself and does not keep the offset of the press. Expected values are cut off like the
    // view's: a quarter of 402 pixels is 100, stored as 248. Beyond the plot they stop at 0 and
    // 1000.
    const struct {
        const char* what;
        Point offset; // of the press from the marker
        Point to;
        int x, y;     // per mille where it lands; -1: where it was
    } cases[] = {
        {"taken at its point", {0, 0}, {g.left + w / 4, g.bottom - h / 4}, w / 4 * 1000 / w, h / 4 * 1000 / h},
        {"taken three pixels off", {3, -3}, {g.left + 3 * w / 4, g.top + h / 5}, 3 * w / 4 * 1000 / w,
         (h - h / 5) * 1000 / h},
        {"four pixels off it is missed", {4, 0}, {g.left + w / 8, g.bottom - h / 8}, -1, -1},
        {"four pixels below it is missed", {0, 4}, {g.left + w / 8, g.bottom - h / 8}, -1, -1},
        {"dragged beyond the plot it stays at its edge", {0, 0}, {g.right + 60, g.top - 30}, 1000, 1000},
        {"and at the other edge", {0, 0}, {g.left - 60, g.bottom + 30}, 0, 0},
    };
    for (const auto& c : cases) {
        // Back to the middle before each row; a missed marker is recognised by its still being at
        // 500.
        rec.SetI32(SheetChannelField::kReadoutX, 500);
        rec.SetI32(SheetChannelField::kReadoutY, 500);
        Redraw();
        const Point m = markerAt();
        LeftDrag(Point{m.x + c.offset.x, m.y + c.offset.y}, c.to);
        EXPECT_EQ(rec.I32(SheetChannelField::kReadoutX), c.x < 0 ? 500 : c.x) << c.what;
        EXPECT_EQ(rec.I32(SheetChannelField::kReadoutY), c.y < 0 ? 500 : c.y) << c.what;
        EXPECT_EQ(view->MouseState().markerEntry, nullptr) << "the release let it go: " << c.what;
        EXPECT_EQ(typing->opened, 0) << c.what;
    }
    EXPECT_EQ(view->ZoomWindow(), nullptr) << "an X-Y sheet opens no zoom";

    // A move with the button up drags nothing, and shows the four-way arrow on the marker only.
    rec.SetI32(SheetChannelField::kReadoutX, 500);
    rec.SetI32(SheetChannelField::kReadoutY, 500);
    Redraw();
    const Point m = markerAt();
    QTest::mouseMove(Client(), Q(Point{m.x + 2, m.y + 2}));
    EXPECT_EQ(Client()->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(Client(), Q(Point{m.x + 40, m.y + 2}));
    EXPECT_EQ(rec.I32(SheetChannelField::kReadoutX), 500);
    EXPECT_NE(Client()->cursor().shape(), Qt::SizeAllCursor);

    // Without the read-out texts shown there is no marker to take.
    sheet->Record().SetI32(SheetField::kReadoutTexts, 0);
    Redraw();
    // Uses the point where the marker was drawn before the texts were switched off, so the press
    // would have taken it then.
    LeftDrag(m, Point{g.left + w / 4, g.bottom - h / 4});
    EXPECT_EQ(rec.I32(SheetChannelField::kReadoutX), 500);
    EXPECT_EQ(rec.I32(SheetChannelField::kReadoutY), 500);
}

TEST_F(MouseCase, MovingOutsideEveryTrackerResetsTheZoomFactors)
{
    Open(10000);
    SetRange(1000, 1999, 1500);
    Redraw();
    const Rect g = Plot(0);
    const Rect strip = view->ThumbnailArea();
    const Rect line = doc->m_thumbLine.m_rect;
    const int lineX = line.left;
    // Record 1500 is 500 of 999 steps into the range, which gives the x of the position line in
    // the graph.
    const int positionX = g.left + int(int64_t(500) * (g.Width() - 1) / 999);
    const struct {
        const char* what;
        Point at;
        bool reset;
    } cases[] = {
        {"on the strip's position line", {lineX, (strip.top + strip.bottom) / 2}, false},
        {"on the graph's position line", {positionX, (g.top + g.bottom) / 2}, false},
        {"in the graph away from its lines", {positionX + 40, (g.top + g.bottom) / 2}, true},
        {"outside every object", {2, 2}, true},
    };
    for (const auto& c : cases) {
        // Values other than 1, so a reset can be told from factors left alone. Both are set again
        // for each row, because the step away at the end of a row may reset them.
        view->ZoomState().hZoom = 4.0;
        view->ZoomState().vZoom = 2.5;
        QTest::mouseMove(Client(), Q(c.at));
        EXPECT_DOUBLE_EQ(view->ZoomState().hZoom, c.reset ? 1.0 : 4.0) << c.what;
        EXPECT_DOUBLE_EQ(view->ZoomState().vZoom, c.reset ? 1.0 : 2.5) << c.what;
        // Leave the point, so that the next move is one.
        QTest::mouseMove(Client(), Q(Point{c.at.x + 1, c.at.y + 1}));
    }
}

// An FFT graph's display as the view sees it: one graph over the sheet's
// band, two cursor lines, and the graph's name at its top left.
class FakeFftGraph : public CDisplayDevice {
public:
    int ShowSetting(int, platform::MessageTarget*) override { return 0; }
    int ShowSettingModeEdesEx(int, platform::MessageTarget*) override { return 0; }
    int HideSetting() override { return 1; }
    int GetSettingChannel() const override { return 0; }
    int GetOnCursorLine(Point pt) override
    {
        for (int n = 1; n <= 2; ++n)
            if (std::abs(pt.x - lineX[n - 1]) <= kCursorHitPixels && Inside(pt, area))
                return n;
        return 0;
    }
    // Lines are counted from 1; other numbers are ignored instead of writing outside the array.
    // The height of the point plays no part.
    void SetCursorPoint(int n, Point pt) override
    {
        if (n >= 1 && n <= 2)
            lineX[n - 1] = pt.x;
    }
    int GetAnalysisChannel(Point pt) override { return Inside(pt, area) ? 1 : 0; }
    int GetAnalysisItemIndex(Point pt) override { return Inside(pt, nameRect) ? 1 : 0; }
    std::string GetAnalysisItemName(int pos, int item) override { return pos == 1 && item == 1 ? name : std::string(); }
    void SetAnalysisItemName(int pos, int item, std::string_view text) override
    {
        // Refuses an empty name, as the display checks what is typed.
        if (pos == 1 && item == 1 && !text.empty())
            name = std::string(text);
    }
    // The lower left corner of the name, whichever channel and item are asked for.
    Point GetAnalysisItemPoint(int, int) override { return Point{nameRect.left, nameRect.bottom}; }

    Rect area;
    Rect nameRect;
    int lineX[2] = {0, 0};
    std::string name = "Spectrum 1";
};

// The object behind the FFT sheet's node. It is released through Destroy, which deletes it, and
// the protected destructor keeps others from deleting it directly. The graph is a member, so a
// pointer from GetDisplay is good just as long as the sheet object lives.
class FakeFftSheet : public CTreeObject {
public:
    void Destroy() override { delete this; }
    CDisplayDevice* GetDisplay() override { return &graph; }
    // Reports failure until a test has given the graph its area, so no caller works with an empty
    // rectangle. The four numbers are left, top, right, bottom.
    bool GetChannelRect(int ch, int32_t* r) override
    {
        if (ch != 1 || graph.area.IsEmpty())
            return false;
        r[0] = graph.area.left;
        r[1] = graph.area.top;
        r[2] = graph.area.right;
        r[3] = graph.area.bottom;
        return true;
    }
    FakeFftGraph graph;

protected:
    ~FakeFftSheet() override = default;
};

struct FftCase : MouseCase {
    FakeFftSheet* fft = nullptr;
    CTreeData* fftSheet = nullptr;
    void OpenFft()
    {
        // Has to be set before the FFT sheet is added, as that is when the object is asked for.
        // Returning null for other kinds leaves the Y-T sheet from Open without a fake. `fft` is a
        // borrowed pointer.
        host.makeObject = [this](const TreeObjectInit& init) -> CTreeObject* {
            if (init.kind != TreeKind::kFftSheet)
                return nullptr;
            fft = new FakeFftSheet;
            return fft;
        };
        Open(2000, 1);
        // The graph sits in the right part of the window.
        fftSheet = AddSheet(TreeKind::kFftSheet, {850, 100, 1000, 980}, {{0, 0}});
        ASSERT_NE(fft, nullptr);
        // Set by hand in window pixels, as the fake does no layout of its own. The two lines stand
        // 40 pixels apart.
        fft->graph.area = Rect{690, 120, 790, 560};
        fft->graph.nameRect = Rect{700, 125, 760, 140};
        fft->graph.lineX[0] = 720;
        fft->graph.lineX[1] = 760;
        Redraw();
        // The graph's channel selected, as a click on it does.
        QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(Point{740, 400}));
        ASSERT_EQ(doc->GetCurrentNode(), fftSheet->GetChild(0));
    }
};

TEST_F(FftCase, ACursorLineOfTheFftGraphFollowsTheLeftButton)
{
    OpenFft();
    FakeFftGraph& g = fft->graph;
    // Over the line with the button up: the left-right arrow, nothing moves.
    QTest::mouseMove(Client(), Q(Point{721, 300}));
    EXPECT_EQ(Client()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(g.lineX[0], 720);
    // Passing over the line changes the pointer's shape but must not take hold of it; otherwise
    // the next move would drag it without a button.
    EXPECT_EQ(view->MouseState().fftLine, 0) << "a move without the button keeps no line";

    // Pressed on line 1 and dragged: line 1 follows, even past line 2.
    LeftDrag(Point{722, 300}, Point{775, 310});
    EXPECT_EQ(g.lineX[0], 775);
    EXPECT_EQ(g.lineX[1], 760);
    EXPECT_EQ(view->ZoomWindow(), nullptr);
    EXPECT_EQ(typing->opened, 0);
    QTest::mouseMove(Client(), Q(Point{700, 500}));
    EXPECT_EQ(view->MouseState().fftLine, 0) << "the release let it go";

    // Line 2, dragged to the left.
    LeftDrag(Point{760, 300}, Point{705, 300});
    EXPECT_EQ(g.lineX[1], 705);
    EXPECT_EQ(g.lineX[0], 775);

    // A drag that stays off both lines moves neither.
    LeftDrag(Point{740, 300}, Point{746, 300});
    EXPECT_EQ(g.lineX[0], 775);
    EXPECT_EQ(g.lineX[1], 705);

    // With the right button held the line is not dragged.
    QTest::mousePress(Client(), Qt::RightButton, {}, Q(Point{705, 300}));
    QTest::mouseMove(Client(), Q(Point{730, 300}), 10);
    QTest::mouseRelease(Client(), Qt::RightButton, {}, Q(Point{730, 300}));
    EXPECT_EQ(g.lineX[1], 705);
}

TEST_F(FftCase, TheFftGraphsNameIsTypedInPlace)
{
    OpenFft();
    FakeFftGraph& g = fft->graph;
    // The point (710, 130) lies in the name's rectangle, 700 to 760 by 125 to 140. The rows build
    // on each other: "Motor" from the first must survive the cancelled, the refused and the missed
    // attempt.
    const struct {
        const char* what;
        Point at;
        const char* typed;
        bool cancel;
        int opened;
        const char* name;
    } cases[] = {
        {"typed on the name", {710, 130}, "Motor", false, 1, "Motor"},
        {"cancelled", {710, 130}, "Pump", true, 1, "Motor"},
        {"refused by the display", {710, 130}, "", false, 1, "Motor"},
        {"a press off every text opens nothing", {740, 400}, "Fan", false, 0, "Motor"},
    };
    for (const auto& c : cases) {
        const int opened = typing->opened;
        // A copy, since the click may change the name before the editor's first text is compared
        // with it.
        const std::string before = g.name;
        typing->typed = c.typed;
        typing->cancel = c.cancel;
        QTest::mouseClick(Client(), Qt::LeftButton, {}, Q(c.at));
        EXPECT_EQ(typing->opened - opened, c.opened) << c.what;
        if (c.opened != 0) {
            EXPECT_EQ(typing->shown, before) << "the editor starts from the name shown: " << c.what;
        }
        EXPECT_EQ(g.name, c.name) << c.what;
    }
}

TEST_F(MouseCase, APressWithoutDataSaysNoData)
{
    // A recording without records. Open is not used, so the view here is the one from Make and
    // `typing` stays null.
    Make(0, [](int, int64_t) { return 0.0; });
    view->Widget()->resize(400, 300);
    view->Widget()->show();
    // Emptied first, so that the text found afterwards must come from this press.
    SysData().SetLastErrorText("", 0);
    view->OnLButtonDown(platform::MK_LBUTTON, Point{200, 150});
    EXPECT_EQ(SysData().GetMessageText(), "No Data");
    EXPECT_EQ(SysData().GetMessageBack(), 0x00FFFFu);
    // No drag may have begun, as there is nothing that a later move could work on.
    EXPECT_EQ(view->MouseState().mode, 0);
}

} // namespace
