// Texts of the analysis sheets that must stay whole: a digital sheet's value
// wider than its row at the row's font narrows until it fits.
#include "AnalyseViewFixture.h"

#include "platform/ui/DrawRecorder.h"

#include <QDir>

#include <algorithm>
#include <climits>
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
