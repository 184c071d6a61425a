// The acquisition window while it records from the simulated instrument: a
// window holding a Y-T, an X-Y, a digital and a bar sheet shows what the
// instrument measures, and what it shows moves on as the samples come in.

#include "RecordingRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

constexpr int kChannels = 4;
constexpr int kScanMs = 20;

platform::COLORREF PixelAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

// Pixels of r in colour.
int Count(const QImage& img, const platform::Rect& r, platform::COLORREF colour)
{
    int n = 0;
    for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x)
        for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y)
            n += PixelAt(img, x, y) == colour;
    return n;
}

// Pixels of r that differ between two pictures.
int Changed(const QImage& a, const QImage& b, const platform::Rect& r)
{
    int n = 0;
    for (int x = std::max(0, r.left); x < std::min({a.width(), b.width(), int(r.right)}); ++x)
        for (int y = std::max(0, r.top); y < std::min({a.height(), b.height(), int(r.bottom)}); ++y)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

void SetLayout(CTreeData* node, std::array<int32_t, 4> permille)
{
    for (size_t i = 0; i < 4; ++i)
        node->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, permille[i]);
}

platform::Rect PlotOf(const CTreeData* entry) { return SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect); }

// Only the first n channel entries of sheet shown, each on channel k of
// device 0 (named after it) and on the given scale mode.
std::vector<CTreeData*> ShowChannels(CTreeData* sheet, int n, int scaleMode)
{
    std::vector<CTreeData*> shown;
    int k = 0;
    for (CTreeData* c = sheet->FirstChild(); c; c = c->Next(), ++k) {
        CTreeRecord& rec = c->Record();
        rec.SetCheck(k < n ? kTreeChecked : 0);
        rec.SetI32(SheetChannelField::kDevice, 0);
        rec.SetI32(SheetChannelField::kChannel, k);
        rec.SetI32(SheetChannelField::kScaleMode, scaleMode);
        c->SetName("No1:CH" + std::to_string(k + 1));
        if (k < n)
            shown.push_back(c);
    }
    return shown;
}

TEST_F(RecordingRoad, TheFourSheetKindsShowTheRecordingAsItRuns)
{
    InProcessInstrument instrument;
    ASSERT_TRUE(instrument.Start(1, kScanMs, folder.Ini()));
    // Sines of their own frequencies: channel 2 over channel 1 draws a
    // figure of eight on the X-Y sheet. No period is a whole number of
    // scans, so that two pictures some scans apart never show a channel at
    // the same value (at 1 Hz, 50 scans apart they did).
    const double hz[kChannels] = {0.515, 1.03, 0.21, 0.73};
    for (int ch = 1; ch <= kChannels; ++ch)
        instrument.sim.SetSignal(ch, kxsim::SimSignal::Sine(12000.0, hz[ch - 1], 1000.0 * ch));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    CMeasureDoc* doc = Project();
    ASSERT_NE(doc, nullptr);
    CMeasureDispView* view = doc->View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return doc->ActiveWindow() != nullptr; }));

    // The display window's sheets, as its settings pages would lay them out:
    // the Y-T sheet on the left, the X-Y sheet top right, the digital and
    // bar sheets under it.
    CTreeData* sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
    ASSERT_NE(sheets, nullptr);
    CTreeData* yt = sheets->FindNthChildOfKind(TreeKind::kYtSheet, 0);
    CTreeData* digital = sheets->FindNthChildOfKind(TreeKind::kDigitalSheet, 0);
    ASSERT_TRUE(yt && digital);
    doc->SelectNode(sheets);
    CTreeData* xy = doc->AddObject(TreeKind::kXySheet);
    CTreeData* bar = doc->AddObject(TreeKind::kBarSheet);
    ASSERT_TRUE(xy && bar);
    for (int i = 1; i < kChannels; ++i) {
        doc->SelectNode(bar);
        ASSERT_NE(doc->AddObject(), nullptr);
    }
    SetLayout(yt, {0, 80, 560, 1000});
    SetLayout(xy, {560, 80, 1000, 540});
    SetLayout(digital, {560, 540, 780, 1000});
    SetLayout(bar, {780, 540, 1000, 1000});
    // The Y-T bands on automatic range; the bars on their channels' own.
    const std::vector<CTreeData*> bands = ShowChannels(yt, kChannels, 1);
    const std::vector<CTreeData*> values = ShowChannels(digital, kChannels, 0);
    const std::vector<CTreeData*> bars = ShowChannels(bar, kChannels, 0);
    ASSERT_EQ(bands.size(), size_t(kChannels));
    ASSERT_EQ(values.size(), size_t(kChannels));
    ASSERT_EQ(bars.size(), size_t(kChannels));
    CTreeData* lissajous = xy->FirstChild();
    ASSERT_NE(lissajous, nullptr);
    lissajous->Record().SetI32(SheetChannelField::kXChannel, 0);
    lissajous->Record().SetI32(SheetChannelField::kChannel, 1);
    lissajous->Record().SetI32(SheetChannelField::kScaleMode, 1);
    lissajous->Record().SetI32(SheetChannelField::kXScaleMode, 1);
    platform::PutCp932Field(lissajous->Record().data() + SheetChannelField::kXName, SheetChannelField::kNameSize,
                            "No1:CH1");
    platform::PutCp932Field(lissajous->Record().data() + SheetChannelField::kYName, SheetChannelField::kNameSize,
                            "No1:CH2");
    doc->SelectNode(doc->WindowRoot());
    SysData().m_bDesignMode = 0;

    SetRuns(1, 0, kScanMs, folder.Path("records"), "Sheets");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
        << SysData().GetMessageText();
    const auto samples = [doc] { return doc->Device(0) ? doc->Device(0)->GetSampleCount() : 0; };
    // The sanitizers' builds receive and draw many times more slowly.
    constexpr int kSamplesDeadlineMs = 20000 * testing_support::kSlowdown;
    ASSERT_TRUE(WaitFor([&] { return samples() > 100; }, kSamplesDeadlineMs)) << samples();
    Settle(300);
    const QImage first = view->Client()->grab().toImage();
    // Pictures after more samples each. A sine can stand at one height at
    // two times (either side of its peak), so a channel's value and bar
    // follow the samples when any later picture differs from the first.
    std::vector<QImage> pictures;
    for (int i = 0; i < 3; ++i) {
        const int64_t seen = samples();
        ASSERT_TRUE(WaitFor([&] { return samples() > seen + 25; }, kSamplesDeadlineMs)) << samples();
        Settle(300);
        pictures.push_back(view->Client()->grab().toImage());
    }
    const QImage& later = pictures.back();
    Shot(MainWindow(), "acquisition-four-sheets");
    const auto movedOn = [&](const platform::Rect& r) {
        return std::any_of(pictures.begin(), pictures.end(), [&](const QImage& p) { return Changed(first, p, r) > 0; });
    };

    const std::vector<DISP_RANGE>& tables = doc->Slot(0)->channelDisp;
    ASSERT_GE(tables.size(), size_t(kChannels));
    for (int k = 0; k < kChannels; ++k) {
        const platform::COLORREF colour = tables[size_t(k)].color & 0xFFFFFF;
        // Each Y-T band holds its channel's trace, and it moves on.
        const platform::Rect plot = PlotOf(bands[size_t(k)]);
        ASSERT_GT(plot.Width(), 100) << k;
        // Below the label, which stands in the plot's top left corner.
        const platform::Rect traced{plot.left, plot.top + plot.Height() / 6, plot.right, plot.bottom + 1};
        EXPECT_GT(Count(first, traced, colour), plot.Width() / 20) << "Y-T channel " << k + 1;
        EXPECT_GT(Count(later, traced, colour), plot.Width() / 20) << "Y-T channel " << k + 1;
        EXPECT_TRUE(movedOn(traced)) << "the trace of channel " << k + 1 << " moved on";
        // The digital sheet's value and the bar follow the newest sample.
        EXPECT_TRUE(movedOn(PlotOf(values[size_t(k)]))) << "digital value of channel " << k + 1;
        EXPECT_GT(Count(later, PlotOf(values[size_t(k)]), colour), 0) << "digital value of channel " << k + 1;
        EXPECT_TRUE(movedOn(PlotOf(bars[size_t(k)]))) << "bar of channel " << k + 1;
    }
    // Channel 2 over channel 1: a curve in channel 2's colour, and its newest point.
    const platform::Rect xyPlot = PlotOf(lissajous);
    EXPECT_GT(Count(later, xyPlot, tables[1].color & 0xFFFFFF), 20) << "X-Y curve";
    EXPECT_GT(Count(later, xyPlot, 0x00C0C0), 4) << "X-Y newest point";
    EXPECT_TRUE(movedOn(xyPlot)) << "the X-Y curve moved on";

    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 30000));
    StopProgram();
}

} // namespace
