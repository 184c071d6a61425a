// Texts of the analysis sheets that must stay whole and apart: a digital
// sheet's value wider than its row, the D-cursor's value, the times under a
// plot, the cursors' read-outs, and a channel coloured like the sheet.
#include "AnalyseViewFixture.h"

#include "app/draw/DrawPrimitives.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawRecorder.h"

#include <QDir>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace anatest;

namespace {

void Shot(const QImage& img, const std::string& name)
{
    if (const char* dir = std::getenv("KX_SHOTS")) {
        QDir().mkpath(dir);
        img.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
}

// Values with three decimals.
class ThreeDecimals : public RangedDevice {
public:
    using RangedDevice::RangedDevice;
    int GetAmpDecPoint(int) override { return 3; }
};

struct TextCase : ViewCase {
    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        return new ThreeDecimals(channels, samples, std::move(value));
    }
};

TEST_F(TextCase, ADigitalValueWiderThanItsRowIsDrawnWhole)
{
    Make(100, [](int, int64_t) { return -19000.0; }, 2);
    CTreeData* sheet = AddSheet(TreeKind::kDigitalSheet, {0, 100, 700, 700}, {{0, 0}, {0, 1}});
    const QImage img = Render(800, 600);
    Shot(img, "analysis-digital-narrow");
    for (CTreeData* entry = sheet->FirstChild(); entry; entry = entry->Next()) {
        const platform::Rect band = SheetPainter::LoadRect(*entry, SheetChannelField::kBandRect);
        ASSERT_FALSE(band.IsEmpty());
        const platform::COLORREF colour = RangedDevice::kColours[size_t(entry->Record().I32(SheetChannelField::kChannel))];
        // Below the label: the value "-19000.00" in the channel's colour.
        const int top = band.top + band.Height() / 3;
        int left = -1, right = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = top; y < band.bottom; ++y)
                if (PixelAt(img, x, y) == colour) {
                    if (left < 0)
                        left = x;
                    right = x;
                    break;
                }
        ASSERT_GE(left, 0) << "the value is drawn";
        EXPECT_GT(left, band.left) << "its minus sign is not cut off at the left";
        EXPECT_LT(right, band.right);
        EXPECT_GT(right - left, band.Width() / 2) << "all of its digits";
    }
}

} // namespace

namespace {

// Dark pixels of img 8-connected to (x, y) inside area.
std::vector<QPoint> DarkComponent(const QImage& img, QPoint from, const QRect& area)
{
    const auto dark = [&](QPoint p) { return area.contains(p) && qGray(img.pixel(p)) < 100; };
    std::vector<QPoint> out, stack{from};
    std::vector<bool> seen(size_t(img.width() * img.height()), false);
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        const size_t i = size_t(p.y() * img.width() + p.x());
        if (!dark(p) || seen[i])
            continue;
        seen[i] = true;
        out.push_back(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                stack.push_back(p + QPoint(dx, dy));
    }
    return out;
}

TEST_F(ViewCase, TheTimesUnderAYtPlotStandClearOfTheInterval)
{
    Make(100, [](int, int64_t i) { return double(i % 7); }, 1);
    doc->SetSampling(500, 1); // 500 ms
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 600, 1000}, {{0, 0}});
    SetRange(0, 99, 0); // the shown position at the start, under the interval's end
    const QImage img = Render(800, 600);
    Shot(img, "analysis-yt-time-axis");
    const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    const TreeRect frame = sheet->ObjectRect();
    const QRect below(frame.left + 2, plot.bottom + 2, plot.left + 12 - frame.left, frame.bottom - plot.bottom - 4);
    // The topmost dark pixel around the plot's left edge is the start time.
    QPoint start(-1, -1);
    for (int y = below.top(); y <= below.bottom() && start.x() < 0; ++y)
        for (int x = plot.left - 6; x <= plot.left + 6; ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                start = QPoint(x, y);
                break;
            }
    ASSERT_GE(start.x(), 0) << "the start time is drawn";
    int left = start.x();
    int bottom = start.y();
    for (const QPoint& p : DarkComponent(img, start, below)) {
        left = std::min(left, p.x());
        bottom = std::max(bottom, p.y());
    }
    EXPECT_GT(left, plot.left - 8) << "the start time touches the interval text under it";
    // The interval "( 500ms )" below it, whole: clear of the sheet's frame.
    int intervalLeft = INT32_MAX;
    for (int y = bottom + 2; y <= below.bottom(); ++y)
        for (int x = frame.left + 6; x < plot.left; ++x)
            if (qGray(img.pixel(x, y)) < 100)
                intervalLeft = std::min(intervalLeft, x);
    ASSERT_NE(intervalLeft, INT32_MAX) << "the interval is drawn";
    EXPECT_GT(intervalLeft, frame.left + 6) << "its opening parenthesis is not cut off";
    // The shown position's time (in its own colour) on the same line starts right of the interval's end.
    const auto blue = [&](int x, int y) {
        const QRgb p = img.pixel(x, y);
        return qBlue(p) > 100 && qRed(p) < qBlue(p) / 2 && qGreen(p) < qBlue(p) / 2;
    };
    int intervalRight = -1, positionLeft = INT32_MAX;
    for (int y = bottom + 2; y <= below.bottom(); ++y)
        for (int x = frame.left + 6; x < plot.left + 40; ++x) {
            if (blue(x, y))
                positionLeft = std::min(positionLeft, x);
            else if (qGray(img.pixel(x, y)) < 100 && x < plot.left)
                intervalRight = std::max(intervalRight, x);
        }
    ASSERT_NE(positionLeft, INT32_MAX) << "the position's time is drawn";
    EXPECT_LT(intervalRight + 1, positionLeft) << "the position's time touches the interval";
}

// Values far beyond the scale (51 and -51 on -10 .. 10): the D-cursor's line
// and value stay on their own plot, at its edge, instead of running over the
// title bar and the neighbouring plots.
TEST_F(TextCase, TheDCursorMarkOfAValueBeyondTheScaleStaysOnItsPlot)
{
    Make(1000, [](int ch, int64_t) { return ch == 1 ? 51.0 : -51.0; }, 2);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}, {0, 1}});
    sheet->Record().SetI32(SheetField::kDCursor, 1);
    SetRange(0, 500, 250);
    Render(800, 600);
    struct Texts : platform::DrawRecorder {
        std::vector<std::pair<std::string, platform::Rect>> texts;
        void OnText(std::string_view text, const platform::Rect& box, platform::COLORREF) override
        {
            texts.emplace_back(std::string(text), box);
        }
    } texts;
    view->SetDrawRecorder(&texts);
    const QImage img = Render(800, 600);
    view->SetDrawRecorder(nullptr);
    Shot(img, "analysis-dcursor-beyond-scale");
    const struct {
        const char* value;
        int entry;
    } values[] = {{"51.000", 0}, {"-51.000", 1}};
    for (const auto& v : values) {
        const platform::Rect plot = SheetPainter::LoadRect(*sheet->GetChild(v.entry), SheetChannelField::kPlotRect);
        const auto it = std::find_if(texts.texts.begin(), texts.texts.end(),
                                     [&](const auto& t) { return t.first.find(v.value) != std::string::npos; });
        ASSERT_NE(it, texts.texts.end()) << v.value;
        EXPECT_TRUE(it->second.top >= plot.top && it->second.bottom <= plot.bottom + 1)
            << v.value << " at " << it->second.top << ".." << it->second.bottom << " on a plot " << plot.top << ".."
            << plot.bottom;
    }
    for (CTreeData* entry = sheet->FirstChild(); entry; entry = entry->Next()) {
        const platform::Rect plot = SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect);
        ASSERT_FALSE(plot.IsEmpty());
        const platform::COLORREF colour = RangedDevice::kColours[size_t(entry->Record().I32(SheetChannelField::kChannel))];
        const TreeRect whole = sheet->ObjectRect();
        int outside = 0, inside = 0;
        for (int x = plot.left; x < plot.right; ++x)
            for (int y = std::max(0, whole.top); y < std::min(img.height(), whole.bottom); ++y)
                if (PixelAt(img, x, y) == colour)
                    ++(y >= plot.top - 1 && y <= plot.bottom + 1 ? inside : outside);
        EXPECT_EQ(outside, 0) << "channel " << entry->Record().I32(SheetChannelField::kChannel);
        EXPECT_GT(inside, plot.Width() / 2) << "the mark is drawn along the plot's edge";
    }
}

} // namespace

namespace {

struct TimeTexts : platform::DrawRecorder {
    std::vector<std::pair<std::string, platform::Rect>> texts;
    void OnText(std::string_view text, const platform::Rect& box, platform::COLORREF) override
    {
        texts.emplace_back(std::string(text), box);
    }
    int CountBelow(const std::string& text, int y) const
    {
        return int(std::count_if(texts.begin(), texts.end(),
                                 [&](const auto& t) { return t.first == text && t.second.top >= y; }));
    }
};

} // namespace

// A sparse recording: four samples of 500 ms shown. The time under the middle
// of the plot belongs to a sample; the one nearest the middle stands under
// that sample, a third of the way, not under the middle itself.
TEST_F(ViewCase, TheMiddleTimeUnderAYtPlotStandsUnderItsSample)
{
    Make(4, [](int, int64_t i) { return double(i); }, 1);
    doc->SetSampling(500, 1);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 900, 1000}, {{0, 0}});
    SetRange(0, 3, 3);
    TimeTexts rec;
    view->SetDrawRecorder(&rec);
    Render(800, 600);
    view->SetDrawRecorder(nullptr);
    const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    const std::string middle = view->TimeText(1);
    int found = 0;
    for (const auto& [text, box] : rec.texts)
        if (text == middle && box.top >= plot.bottom) {
            ++found;
            EXPECT_LE(std::abs((box.left + box.right) / 2 - (plot.left + plot.Width() / 3)), 3) << middle;
        }
    EXPECT_EQ(found, 1);
    // Two samples: no sample between the ends, each end once.
    SetRange(0, 1, 1);
    TimeTexts two;
    view->SetDrawRecorder(&two);
    Render(800, 600);
    view->SetDrawRecorder(nullptr);
    EXPECT_EQ(two.CountBelow(view->TimeText(0), plot.bottom), 1) << "the start alone, no middle";
    EXPECT_EQ(two.CountBelow(view->TimeText(1), plot.bottom), 2) << "the end and the shown position";
}

namespace {

// Cursors that lie beyond the shown range, both before it: their read-outs
// are those of their own samples (values, maximum and minimum between them,
// peak to peak), on screen as on paper, not those of the range's edge.
TEST_F(TextCase, CursorReadoutsBeyondTheShownRangeAreThoseOfTheirSamples)
{
    Make(1000, [](int, int64_t i) { return i == 20 ? 7.0 : i == 40 ? -3.0 : i < 100 ? 1.0 : 0.5; }, 1);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    using namespace SheetField;
    CTreeRecord& rec = sheet->Record();
    rec.SetI32(kCursorShown, 1);
    rec.SetI32(kReadoutMask, int32_t(kReadValue | kReadMax | kReadMin | kReadPeakPeak));
    rec.SetI64(kCursorA, 10);
    rec.SetI64(kCursorB, 60);
    SetRange(500, 900, 600);
    TimeTexts texts;
    view->SetDrawRecorder(&texts);
    Shot(Render(800, 600), "analysis-cursors-before-the-range");
    view->SetDrawRecorder(nullptr);
    const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    auto has = [&](const std::string& t) {
        return std::any_of(texts.texts.begin(), texts.texts.end(), [&](const auto& x) { return x.first == t; });
    };
    EXPECT_TRUE(has(" 1.000")) << "the value at each cursor's own sample";
    EXPECT_TRUE(has(" 7.000")) << "the maximum between the cursors";
    EXPECT_TRUE(has("-3.000")) << "the minimum";
    EXPECT_TRUE(has(" 10.000")) << "peak to peak";
    EXPECT_EQ(std::count_if(texts.texts.begin(), texts.texts.end(), [](const auto& t) { return t.first == " 1.000"; }),
              2)
        << "both cursors' values";
    EXPECT_EQ(sheet->FirstChild()->Record().I64(SheetChannelField::kMaxPos), 20);
    EXPECT_EQ(sheet->FirstChild()->Record().I64(SheetChannelField::kMinPos), 40);
    for (const auto& [text, box] : texts.texts)
        if (text == " 7.000" || text == "-3.000")
            EXPECT_TRUE(box.left >= plot.left && box.right <= plot.right) << text << " stays on the plot";
}

// Two cursors a few samples apart with every read-out: the texts cover
// neither one another nor the Y scale labels left of the plot.
TEST_F(TextCase, ReadoutsOfCloseCursorsCoverNeitherEachOtherNorTheScale)
{
    Make(1000, [](int, int64_t i) { return std::sin(double(i) * 0.05) * 8.0; }, 1);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    using namespace SheetField;
    CTreeRecord& rec = sheet->Record();
    rec.SetI32(kCursorShown, 1);
    rec.SetI32(kReadoutMask,
               int32_t(kReadValue | kReadMax | kReadMin | kReadYDiff | kReadTDiff | kReadPeakPeak | kReadArrow));
    const struct {
        int64_t a, b;
        const char* what;
    } cases[] = {{2, 5, "at the plot's left edge"}, {300, 303, "in the middle"}, {994, 998, "at its right edge"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.SetI64(kCursorA, c.a);
        rec.SetI64(kCursorB, c.b);
        SetRange(0, 999, 500);
        TimeTexts texts;
        view->SetDrawRecorder(&texts);
        const QImage img = Render(800, 600);
        view->SetDrawRecorder(nullptr);
        Shot(img, std::string("analysis-close-cursors-") + std::to_string(c.a));
        const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
        // The read-outs: texts on the plot's rows other than the label and the times below it.
        std::vector<std::pair<std::string, platform::Rect>> readouts, scale;
        for (const auto& t : texts.texts) {
            if (t.second.bottom <= plot.top || t.second.top >= plot.bottom || t.first.rfind("No1:", 0) == 0)
                continue;
            (t.second.right <= plot.left + 1 ? scale : readouts).push_back(t);
        }
        ASSERT_GE(readouts.size(), 7u);
        ASSERT_FALSE(scale.empty());
        auto overlap = [](const platform::Rect& a, const platform::Rect& b) {
            return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        };
        for (size_t i = 0; i < readouts.size(); ++i) {
            EXPECT_GE(readouts[i].second.left, plot.left) << readouts[i].first << " reaches the scale";
            EXPECT_LE(readouts[i].second.right, plot.right + 1) << readouts[i].first;
            for (size_t j = i + 1; j < readouts.size(); ++j)
                EXPECT_FALSE(overlap(readouts[i].second, readouts[j].second))
                    << readouts[i].first << " and " << readouts[j].first;
        }
    }
}

// Cursors by a trace running along the top of its band, under the
// channel's label: the read-outs (in black) keep clear of the label, and on
// the opaque sheet each stands on white, with nothing in the channel's
// colour (its trace, its D line) through its digits; nor does any line run
// through the label.
TEST_F(TextCase, ReadoutsKeepClearOfTheChannelLabelAndNoTraceRunsThroughThem)
{
    Make(1000, [](int, int64_t i) { return 9.0 + 0.9 * std::sin(double(i) * 0.4); }, 1);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    using namespace SheetField;
    CTreeRecord& rec = sheet->Record();
    rec.SetI32(kCursorShown, 1);
    rec.SetI32(kDCursor, 1);
    rec.SetI32(kReadoutMask, int32_t(kReadValue | kReadMax | kReadMin | kReadYDiff | kReadTDiff));
    struct Texts : platform::DrawRecorder {
        struct Text {
            std::string text;
            platform::Rect box;
            platform::COLORREF colour;
        };
        std::vector<Text> texts;
        void OnText(std::string_view text, const platform::Rect& box, platform::COLORREF colour) override
        {
            texts.push_back({std::string(text), box, colour});
        }
    };
    const platform::COLORREF trace = RangedDevice::kColours[0];
    const struct {
        int64_t a, b;
        const char* what;
    } cases[] = {{1, 4, "under the label"}, {3, 40, "from under the label across"}, {90, 130, "in the middle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.SetI64(kCursorA, c.a);
        rec.SetI64(kCursorB, c.b);
        SetRange(0, 199, 0);
        Texts texts;
        view->SetDrawRecorder(&texts);
        const QImage img = Render(800, 600);
        view->SetDrawRecorder(nullptr);
        Shot(img, std::string("analysis-readouts-by-the-label-") + std::to_string(c.a));
        const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
        std::vector<Texts::Text> readouts, labels;
        for (const Texts::Text& t : texts.texts) {
            if (t.text.rfind("No1:", 0) == 0)
                labels.push_back(t);
            else if (t.colour == 0 && t.box.top < plot.bottom && t.box.bottom > plot.top && t.box.left >= plot.left)
                readouts.push_back(t);
        }
        ASSERT_EQ(labels.size(), 1u);
        ASSERT_GE(readouts.size(), 5u);
        auto traceIn = [&](const platform::Rect& box, platform::COLORREF colour) {
            int n = 0;
            for (int y = std::max(box.top, 0); y < std::min(box.bottom, img.height()); ++y)
                for (int x = std::max(box.left, 0); x < std::min(box.right, img.width()); ++x)
                    n += PixelAt(img, x, y) == colour ? 1 : 0;
            return n;
        };
        const platform::Rect label = labels.front().box;
        for (const Texts::Text& t : readouts) {
            EXPECT_TRUE(t.box.Intersected(label).IsEmpty()) << t.text << " over the label";
            EXPECT_EQ(traceIn(t.box, trace), 0) << "the channel's lines run through " << t.text;
        }
        // The label's own pixels are in its colour: only black ones (a cursor line) would cross it.
        EXPECT_EQ(traceIn(label, 0x000000), 0) << "a line through the label";
    }
}

// An X-Y sheet's label lines ("X=", "Y=") stand above its plot: no scale
// value, frame or grid line lies on them, alone or with entries laid over one
// another.
TEST_F(TextCase, TheLabelsOfAnXySheetStandClearOfItsScaleAndFrame)
{
    Make(200, [](int ch, int64_t i) { return ch == 1 ? std::sin(double(i) * 0.1) * 8 : std::cos(double(i) * 0.1) * 8; },
         2);
    CTreeData* sheet = AddSheet(TreeKind::kXySheet, {0, 100, 600, 700}, {{0, 0}, {0, 1}});
    // Axis names as long as a user gives them: wider than the scale's margin.
    for (CTreeData* entry = sheet->FirstChild(); entry; entry = entry->Next()) {
        platform::PutCp932Field(entry->Record().data() + SheetChannelField::kXName, SheetChannelField::kNameSize,
                                "No1:CH1 inlet pressure");
        platform::PutCp932Field(entry->Record().data() + SheetChannelField::kYName, SheetChannelField::kNameSize,
                                "No1:CH2 outlet pressure");
    }
    SetRange(0, 199, 0);
    struct Marks : platform::DrawRecorder {
        std::vector<std::pair<std::string, platform::Rect>> texts;
        std::vector<std::pair<platform::Point, platform::Point>> lines;
        void OnText(std::string_view text, const platform::Rect& box, platform::COLORREF) override
        {
            texts.emplace_back(std::string(text), box);
        }
        void OnLine(platform::Point from, platform::Point to, const platform::Pen&) override
        {
            lines.emplace_back(from, to);
        }
    };
    for (const int overlay : {0, 1}) {
        SCOPED_TRACE(overlay ? "laid over one another" : "a band each");
        sheet->Record().SetI32(SheetField::kOverlay, overlay);
        Marks marks;
        view->SetDrawRecorder(&marks);
        const QImage img = Render(900, 700);
        view->SetDrawRecorder(nullptr);
        Shot(img, std::string("analysis-xy-labels-") + (overlay ? "overlay" : "bands"));
        std::vector<std::pair<std::string, platform::Rect>> labels, others;
        for (const auto& t : marks.texts)
            (t.first.rfind("X=", 0) == 0 || t.first.rfind("Y=", 0) == 0 ? labels : others).push_back(t);
        ASSERT_EQ(labels.size(), 4u) << "two lines an entry";
        for (const auto& [label, box] : labels) {
            for (const auto& [other, at] : others)
                EXPECT_TRUE(box.Intersected(at).IsEmpty()) << other << " over " << label;
            for (const auto& [from, to] : marks.lines) {
                const int x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
                const int y0 = std::min(from.y, to.y), y1 = std::max(from.y, to.y);
                EXPECT_FALSE(x0 < box.right && x1 >= box.left && y0 < box.bottom && y1 >= box.top)
                    << label << " crossed from " << from.x << "," << from.y << " to " << to.x << "," << to.y;
            }
        }
    }
}

// A channel coloured like the white sheet is drawn in a shade that shows:
// its trace and its label can be seen.
struct WhiteCase : ViewCase {
    struct WhiteDevice : RangedDevice {
        using RangedDevice::RangedDevice;
        int GetAmpDispInf(int ch, DISP_RANGE& range) override
        {
            const int r = RangedDevice::GetAmpDispInf(ch, range);
            range.color = 0xFFFFFF;
            return r;
        }
    };
    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        return new WhiteDevice(channels, samples, std::move(value));
    }
};

TEST_F(WhiteCase, AWhiteChannelShowsOnTheWhiteSheet)
{
    Make(1000, [](int, int64_t i) { return std::sin(double(i) * 0.02) * 8.0; }, 1);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    TimeTexts texts;
    view->SetDrawRecorder(&texts);
    const QImage img = Render(800, 600);
    view->SetDrawRecorder(nullptr);
    Shot(img, "analysis-white-channel");
    const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    const platform::COLORREF shade = VisibleColour(0xFFFFFF, 0xFFFFFF);
    ASSERT_NE(shade, 0xFFFFFFu);
    EXPECT_GT(ColumnsWith(img, shade, plot.left, plot.right, plot.top, plot.bottom), plot.Width() / 2)
        << "the trace runs across the plot";
    // The label's glyphs, smoothed at their edges, in that shade.
    const auto near = [&](int x, int y) {
        const QRgb p = img.pixel(x, y);
        const int v = int(shade & 0xFF);
        return std::abs(qRed(p) - v) < 24 && std::abs(qGreen(p) - v) < 24 && std::abs(qBlue(p) - v) < 24;
    };
    int labels = 0;
    for (const auto& [text, box] : texts.texts) {
        if (text.rfind("No1:CH1", 0) != 0)
            continue;
        ++labels;
        int shaded = 0;
        for (int x = box.left; x <= box.right; ++x)
            for (int y = box.top; y <= box.bottom; ++y)
                shaded += near(x, y) ? 1 : 0;
        EXPECT_GT(shaded, box.Width() / 2) << text << " is drawn in it";
    }
    EXPECT_EQ(labels, 1);
}

} // namespace

namespace {

// The decimal places chosen on a Y-T sheet's page ("#") and a bar sheet's
// ("#.####") are those of the sheet's values, whatever the channel's own (3).
TEST_F(TextCase, TheDecimalPlacesChosenForASheetAreThoseOfItsValues)
{
    Make(1000, [](int, int64_t) { return 2.6; }, 1);
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, {0, 100, 500, 1000}, {{0, 0}});
    using namespace SheetField;
    yt->Record().SetI32(kCursorShown, 1);
    yt->Record().SetI32(kReadoutMask, int32_t(kReadValue));
    yt->Record().SetI32(kDCursor, 1);
    yt->FirstChild()->Record().SetI32(SheetChannelField::kDecimals, 0);
    CTreeData* bar = AddSheet(TreeKind::kBarSheet, {500, 100, 1000, 1000}, {{0, 0}});
    bar->Record().SetI32(kDCursor, 1);
    bar->FirstChild()->Record().SetI32(SheetChannelField::kBarDecimals, 4);
    SetRange(0, 999, 500);
    TimeTexts texts;
    view->SetDrawRecorder(&texts);
    Shot(Render(800, 600), "analysis-sheet-decimals");
    view->SetDrawRecorder(nullptr);
    const auto inside = [&](const CTreeData& sheet, const std::string& text) {
        const TreeRect r = sheet.ObjectRect();
        return int(std::count_if(texts.texts.begin(), texts.texts.end(), [&](const auto& t) {
            return t.first == text && t.second.left >= r.left && t.second.right <= r.right;
        }));
    };
    EXPECT_EQ(inside(*yt, " 3"), 3) << "the D value and both cursors' values";
    EXPECT_EQ(inside(*yt, " 2.600"), 0);
    EXPECT_GE(inside(*bar, " 2.6000"), 1) << "the bar's value";
    EXPECT_EQ(inside(*bar, " 2.600"), 0);
}

} // namespace

namespace {

// A trigger near the plot's right edge: its time and the channel's value
// there (a status text, as long as a value gets) stay on the plot, left of
// the trigger's line, instead of running off the sheet.
struct TriggerCase : ViewCase {
    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        RangedDevice* d = ViewCase::NewDevice(channels, samples, std::move(value));
        d->trigger = 995;
        return d;
    }
};

TEST_F(TriggerCase, TheTriggerTextsAtThePlotsRightEdgeStayOnIt)
{
    Make(1000, [](int, int64_t i) { return i == 995 ? MemoryDevice::kInvalid : -1234.5678; }, 1);
    CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 100, 1000, 1000}, {{0, 0}});
    sheet->Record().SetI32(SheetField::kTriggerPoint, 1);
    SetRange(0, 999, 0);
    TimeTexts texts;
    view->SetDrawRecorder(&texts);
    const QImage img = Render(800, 600);
    view->SetDrawRecorder(nullptr);
    Shot(img, "analysis-trigger-at-the-edge");
    const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    int found = 0;
    for (const auto& [text, box] : texts.texts)
        if (text == "OVER" || text == view->TimeText(995)) {
            ++found;
            EXPECT_LE(box.right, plot.right) << text;
            EXPECT_GE(box.left, plot.left) << text;
        }
    EXPECT_GE(found, 2) << "the trigger's time and the value there";
}

} // namespace
