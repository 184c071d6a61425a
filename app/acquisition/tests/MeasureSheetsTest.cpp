// The acquisition window's sheets as a user sees them on an 800 x 600
// window: Y-T rows over and under range and flat, windows below and above
// the read buffers' size, logic lanes, pairs of values, calculation
// channels (and how often a failing one is told), X-Y sheets on flat axes,
// "No display data" by run state, the stacking order, the selection rings,
// the selector strip, the clipboard copy, the alarm's blinking background
// and camera objects.

#include "SheetsOnScreenFixture.h"

namespace {

using namespace sheetscreen;

// Over range at the top row, under range at the bottom row, a flat signal
// on automatic range one step above the bottom: in every column.
TEST_F(SheetsOnScreen, YtRowsOverUnderRangeAndFlat)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    Dev(0).statusOf = [](int ch, double) { return ch == 1 ? 1 : ch == 2 ? 2 : 0; };
    Dev(0).SetSignal([](int ch, int64_t s) { return ch == 3 ? 5.0 : double(ch) * 1000.0 + double(s % 37); });
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Rows", {0, 100, 1000, 1000});
    CTreeData* over = AddEntry(yt, 0, 0);
    CTreeData* under = AddEntry(yt, 0, 1);
    CTreeData* flat = AddEntry(yt, 0, 2);
    CTreeData* moving = AddEntry(yt, 0, 3);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    Colour(0, kRed);
    Colour(1, kGreen);
    Colour(2, kBlue);
    Colour(3, kCyan);
    Dev(0).Produce(1500);
    Tick();
    const QImage img = Render();
    const struct {
        CTreeData* entry;
        COLORREF colour;
        const char* what;
    } rows[] = {{over, kRed, "over range"}, {under, kGreen, "under range"}, {flat, kBlue, "flat"}};
    for (const auto& r : rows) {
        const Rect plot = PlotOf(r.entry);
        ASSERT_GT(plot.Height(), 20) << r.what;
        const int want = r.entry == over ? plot.top : r.entry == under ? plot.bottom
                                                                         : plot.top + 1023 * plot.Height() / 1024;
        for (int x = plot.left + plot.Width() / 4; x < plot.right - plot.Width() / 4; x += 7)
            EXPECT_EQ(RowsOf(img, plot, x, r.colour), std::vector<int>{want}) << r.what << " at " << x;
    }
    // A signal that moves spreads over the plot.
    const Rect plot = PlotOf(moving);
    std::set<int> seen;
    for (int x = plot.left + plot.Width() / 4; x < plot.right - plot.Width() / 4; ++x)
        for (int y : RowsOf(img, plot, x, kCyan))
            seen.insert(y);
    EXPECT_GT(seen.size(), size_t(plot.Height() / 2));
    StopRecording();
}

// A window of 16,384 samples: while the buffers hold fewer the trace grows
// from the left; past them it spans the plot and starts 16,384 back.
TEST_F(SheetsOnScreen, YtWindowsBelowAndAboveTheBuffersSize)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    doc->WindowRoot()->Record().SetI64(WindowField::kDisplayCount, 16384);
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Window", {0, 100, 1000, 1000});
    CTreeData* entry = AddEntry(yt, 0, 0);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    Colour(0, kGreen);
    const struct {
        int64_t produce;
        int64_t end;
        int64_t first;
        double filled; // part of the plot the trace reaches
    } cases[] = {{10000, 10000, 0, 9999.0 / 16383.0}, {20000, 30000, 30000 - 16384, 1.0}};
    for (const auto& c : cases) {
        Dev(0).Produce(c.produce);
        Tick();
        const QImage img = Render();
        EXPECT_EQ(view->DisplayCount(), 16384);
        EXPECT_EQ(entry->Record().I64(SheetChannelField::kEndSample), c.end);
        EXPECT_EQ(entry->Record().I64(SheetChannelField::kFirstShown), c.first);
        const Rect plot = PlotOf(entry);
        const std::vector<int> cols = ColumnsOf(img, plot, kGreen);
        ASSERT_FALSE(cols.empty()) << c.produce;
        EXPECT_NEAR(cols.back(), plot.left + int(c.filled * plot.Width()), 2) << c.produce;
    }
    StopRecording();
}

// The lanes of a logic channel: bit 0 toggles every sample (the lane is
// drawn from its low to its high row), bit 2 is always set (a line at its
// high row), bit 1's lane is switched off (nothing); lane numbers grey when off.
TEST_F(SheetsOnScreen, LogicChannelsAreDrawnAsLanes)
{
    host.configure = [](RunDevice& d) { d.logicTypes[3] = 1; };
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    Dev(0).SetSignal([](int ch, int64_t s) { return ch == 3 ? double(0x04 | (s & 1)) : double(ch); });
    AMP_INF* amp = Dev(0).GetAmpInfPtr(3);
    ASSERT_NE(amp, nullptr);
    amp->SetLaneEnable(0, 1);
    amp->SetLaneEnable(2, 1);
    doc->RebuildReadBuffers(0);
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Lanes", {0, 100, 600, 1000});
    CTreeData* entry = AddEntry(yt, 0, 2);
    entry->Record().SetI32(SheetChannelField::kScaleTexts, 1);
    CTreeData* digital = AddSheet(TreeKind::kDigitalSheet, "Bits", {600, 100, 1000, 1000});
    CTreeData* bits = AddEntry(digital, 0, 2);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    Colour(2, kGreen);
    Dev(0).Produce(2000);
    Tick();
    const QImage img = Render();
    const Rect plot = PlotOf(entry);
    const int h = plot.Height();
    const int lanes = 8;
    const auto low = [&](int i) { return plot.top + (5 + 6 * i) * h / (6 * lanes); };
    const auto high = [&](int i) { return plot.top + (1 + 6 * i) * h / (6 * lanes); };
    const int x = plot.left + plot.Width() / 2;
    const std::vector<int> rows = RowsOf(img, plot, x, kGreen);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), high(0)) << "lane 0 toggles: its whole step";
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), low(0)) != rows.end());
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), high(2)) != rows.end()) << "lane 2 is set";
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), low(2)) == rows.end());
    for (int y : rows)
        EXPECT_FALSE(y > low(0) && y < high(2)) << "lane 1 is off: nothing at " << y;
    // Lane numbers in the left margin: lane 2 (off) grey, lanes 1 and 3 in the channel colour.
    const Rect margin{SheetPainter::LoadRect(*entry, SheetChannelField::kBandRect).left, plot.top, plot.left,
                      plot.bottom};
    const auto laneStripe = [&](int i) {
        return Rect{margin.left, plot.top + i * h / lanes, margin.right, plot.top + (i + 1) * h / lanes};
    };
    EXPECT_GT(CountText(img, laneStripe(0), false), 0);
    EXPECT_EQ(CountText(img, laneStripe(1), false), 0);
    EXPECT_GT(CountText(img, laneStripe(1), true), 0);
    EXPECT_GT(CountText(img, laneStripe(2), false), 0);
    // The digital sheet shows the newest word's bits, in the channel colour.
    EXPECT_GT(Count(img, PlotOf(bits), kGreen), 0);
    StopRecording();
}

// Overlaid channels share one plot: their labels form a list, and each
// one's scale texts stand in a column of its own, side by side.
TEST_F(SheetsOnScreen, OverlaidChannelsGetScaleTextColumns)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Overlay", {0, 100, 1000, 1000});
    yt->Record().SetI32(SheetField::kOverlay, 1);
    std::vector<CTreeData*> entries;
    for (int c = 0; c < 3; ++c) {
        CTreeData* e = AddEntry(yt, 0, c);
        e->Record().SetI32(SheetChannelField::kScaleTexts, 1);
        entries.push_back(e);
    }
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    const COLORREF colours[3] = {kRed, kGreen, kBlue};
    for (int c = 0; c < 3; ++c)
        Colour(c, colours[c]);
    Dev(0).Produce(300);
    Tick();
    const QImage img = Render();
    const Rect plot = PlotOf(entries[0]);
    const Rect band = SheetPainter::LoadRect(*entries[0], SheetChannelField::kBandRect);
    EXPECT_EQ(PlotOf(entries[2]), plot) << "one plot for all";
    // The mean column of each channel's text pixels in the left margin, below the label list.
    const auto meanColumn = [&](COLORREF colour) {
        const int want[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
        int64_t sum = 0, n = 0;
        for (int x = band.left; x < plot.left - 1; ++x)
            for (int y = plot.top + plot.Height() / 4; y < plot.bottom; ++y) {
                const QRgb p = img.pixel(x, y);
                const int got[3] = {qRed(p), qGreen(p), qBlue(p)};
                bool match = true;
                for (int i = 0; i < 3; ++i)
                    match = match && (want[i] ? got[i] > 0xA0 : got[i] < 0x40);
                if (match) {
                    sum += x;
                    ++n;
                }
            }
        return n ? int(sum / n) : -1;
    };
    const int red = meanColumn(kRed), green = meanColumn(kGreen), blue = meanColumn(kBlue);
    ASSERT_GT(red, 0);
    EXPECT_GT(green, red + 5);
    EXPECT_GT(blue, green + 5);
    StopRecording();
}

// A device of pairs: each sample a segment from its upper to its lower
// value, never joined to the next.
TEST_F(SheetsOnScreen, PairsAreSegmentsOfTheirOwn)
{
    host.configure = [](RunDevice& d) {
        d.dataFormat = 1;
        d.pairSpread = 40.0;
    };
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    Dev(0).SetSignal([](int, int64_t s) { return s % 2 ? 100.0 : 0.0; });
    doc->RebuildReadBuffers(0);
    doc->WindowRoot()->Record().SetI64(WindowField::kDisplayCount, 100);
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Pairs", {0, 100, 1000, 1000});
    CTreeData* entry = AddEntry(yt, 0, 0);
    entry->Record().SetI32(SheetChannelField::kScaleMode, 2);
    entry->Record().SetF64(SheetChannelField::kFixedHigh, 100.0);
    entry->Record().SetF64(SheetChannelField::kFixedLow, -100.0);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    Colour(0, kGreen);
    Dev(0).Produce(60); // 60 of 100 across some 660 columns: a segment every few
    Tick();
    const QImage img = Render();
    const Rect plot = PlotOf(entry);
    const std::vector<int> cols = ColumnsOf(img, plot, kGreen);
    ASSERT_EQ(cols.size(), 60u);
    for (size_t i = 1; i < cols.size(); ++i)
        EXPECT_GT(cols[i], cols[i - 1] + 1) << "no join between " << cols[i - 1] << " and " << cols[i];
    // Sample 1: 100 down to 60; sample 2: 0 down to -40.
    const int per = plot.Height();
    const auto row = [&](double v) { return plot.top + int((1024 - int64_t((v + 100.0) * 1023.0 / 200.0)) * per / 1024); };
    const std::vector<int> second = RowsOf(img, plot, cols[1], kGreen);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), row(100.0));
    EXPECT_EQ(second.back(), row(60.0));
    StopRecording();
}

// A calculation channel draws its computed values; one that fails on every
// sample is told to the window once per pass, not once per sample.
TEST_F(SheetsOnScreen, CalculationChannelsAndTheirFailures)
{
    CCalc calc;
    platform::QueueTarget notices;
    calc.Init(&notices, 0x0400 + 101);
    host.calc = &calc;
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    calc.AddDevice(doc->Device(0));
    CALC_INF good = CALC_INF::MakeDefault(CALC_TYPE_ABS);
    good.SetChannel(2);
    good.SetColour(kRed);
    good.SetScaleMax(3000.0);
    good.SetScaleMin(0.0);
    good.SetUnit("V");
    // Its second channel does not exist: every sample fails.
    CALC_INF bad = CALC_INF::MakeDefault(CALC_TYPE_ARITHMETIC);
    bad.SetChannel(1);
    bad.SetChannel2(99);
    bad.SetColour(kBlue);
    const CALC_INF records[] = {good, bad};
    calc.AddCalcCh(records, 2);
    ASSERT_EQ(calc.GetCalcChNum(), 2);
    const int calcDevice = doc->DeviceCount();
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Calc", {0, 100, 600, 1000});
    CTreeData* computed = AddEntry(yt, calcDevice, 0);
    computed->Record().SetI32(SheetChannelField::kScaleMode, 0);
    CTreeData* failing = AddEntry(yt, calcDevice, 1);
    // The failing channel twice more, in a digital sheet: still once a pass.
    CTreeData* digital = AddSheet(TreeKind::kDigitalSheet, "CalcValues", {600, 100, 1000, 1000});
    CTreeData* value = AddEntry(digital, calcDevice, 0);
    AddEntry(digital, calcDevice, 1);
    AddEntry(yt, calcDevice, 1);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    Dev(0).Produce(500);
    Tick();
    const QImage img = Render();
    // One paint: one notice, however often the channel shows and its samples fail.
    for (int pass = 0; pass < 2; ++pass) {
        while (notices.Pop()) {
        }
        view->Client()->grab();
        int told = 0;
        while (auto m = notices.Pop())
            if (m->wParam == CCalc::kNoticeFailed) {
                ++told;
                EXPECT_EQ(int(uint32_t(m->lParam) & 0xFFFF), 2) << "the failing channel";
            }
        EXPECT_EQ(told, 1) << "pass " << pass;
    }
    // |2000 + s| on 0 .. 3000: a rising trace in the channel's colour, two
    // thirds up the plot.
    const Rect plot = PlotOf(computed);
    const std::vector<int> cols = ColumnsOf(img, plot, kRed);
    ASSERT_FALSE(cols.empty());
    const std::vector<int> rows = RowsOf(img, plot, cols[cols.size() / 2], kRed);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), plot.top + plot.Height() / 3, plot.Height() / 10);
    EXPECT_EQ(computed->Record().F64(SheetChannelField::kRangeHigh), 3000.0) << "its own range, written back";
    EXPECT_TRUE(ColumnsOf(img, PlotOf(failing), kBlue).empty()) << "no value, no trace";
    EXPECT_GT(Count(img, PlotOf(value), kRed), 0) << "the newest computed value";
    StopRecording();
    host.calc = nullptr;
}

// X-Y sheets whose axes have no width: fixed equal ends, one sample, a
// logic channel on an axis. Drawn without fault: the points one step in.
TEST_F(SheetsOnScreen, XySheetsOnFlatAxes)
{
    host.configure = [](RunDevice& d) { d.logicTypes[4] = 2; };
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    CTreeData* fixed = AddSheet(TreeKind::kXySheet, "Fixed", {0, 100, 500, 1000});
    CTreeData* entry = AddEntry(fixed, 0, 0, 1);
    for (size_t at : {SheetChannelField::kScaleMode, SheetChannelField::kXScaleMode})
        entry->Record().SetI32(at, 2);
    for (size_t at : {SheetChannelField::kFixedHigh, SheetChannelField::kFixedLow, SheetChannelField::kXFixedHigh,
                      SheetChannelField::kXFixedLow})
        entry->Record().SetF64(at, 5.0);
    CTreeData* logic = AddSheet(TreeKind::kXySheet, "Logic", {500, 100, 1000, 1000});
    CTreeData* logicEntry = AddEntry(logic, 0, 0, 3);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    Colour(0, kGreen);
    Dev(0).Produce(300);
    Tick();
    const QImage img = Render();
    const Rect plot = PlotOf(entry);
    // Every point at step 1 on both axes: one pixel, under the newest-point cross.
    const int x = plot.left + plot.Width() / 1024, y = plot.top + 1023 * plot.Height() / 1024;
    EXPECT_EQ(PixelAt(img, x, y), 0x00C0C0u) << "the cross marks the one place all points are";
    EXPECT_EQ(entry->Record().F64(SheetChannelField::kRangeHigh), 0.0) << "fixed ends are not written back";
    const Rect logicPlot = PlotOf(logicEntry);
    EXPECT_EQ(Count(img, logicPlot, kGreen), 0) << "a logic axis: labels, no curve";
    EXPECT_EQ(Count(img, logicPlot, 0x00C0C0), 0) << "and no newest point";
    StopRecording();
}

// "No display data" in an empty window only while monitoring or while the
// instrument records; rows without a buffer show nothing.
TEST_F(SheetsOnScreen, NoDisplayDataByRunState)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Empty", {0, 100, 500, 1000});
    CTreeData* ytEntry = AddEntry(yt, 0, 0);
    CTreeData* digital = AddSheet(TreeKind::kDigitalSheet, "EmptyValues", {500, 100, 1000, 1000});
    CTreeData* digitalEntry = AddEntry(digital, 0, 0);
    CTreeData* offEntry = AddEntry(digital, 0, 3);
    Dev(0).SetEnabled(4, false);
    doc->FillChannelTables(0);
    doc->RebuildReadBuffers(0);
    Colour(0, kGreen);
    Colour(3, kGreen);
    for (int state : {RUNSTATE_IDLE, RUNSTATE_MONITOR, RUNSTATE_DEV_RECORD, RUNSTATE_DEV_RECORD_END,
                      RUNSTATE_PC_RECORD, RUNSTATE_PC_RECORD_END}) {
        SysData().m_nRunState = state;
        const QImage img = Render();
        const bool shown = state == RUNSTATE_MONITOR || state == RUNSTATE_DEV_RECORD;
        EXPECT_EQ(Count(img, PlotOf(ytEntry), kGreen) > 0, shown) << state;
        const Rect row = SheetPainter::LoadRect(*digitalEntry, SheetChannelField::kBandRect);
        const Rect lower{row.left, row.top + row.Height() / 3, row.right, row.bottom};
        EXPECT_EQ(Count(img, lower, kGreen) > 0, shown) << state;
        const Rect off = SheetPainter::LoadRect(*offEntry, SheetChannelField::kBandRect);
        EXPECT_EQ(Count(img, Rect{off.left, off.top + off.Height() / 3, off.right, off.bottom}, kGreen), 0)
            << "a channel that is off: its label only, " << state;
    }
    SysData().m_nRunState = RUNSTATE_IDLE;
}

// Three sheets with stacking orders 7, 3, 3 are drawn second, third, first
// listed and numbered 2, 0, 1: each lies over the one drawn before it.
TEST_F(SheetsOnScreen, StackingOrderOfTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    for (CTreeData* c = sheets->FirstChild(); c; c = c->Next())
        c->Record().SetI32(CTreeRecord::kDrawOrder, CSheetDispView::kHiddenOrder);
    CTreeData* a = AddSheet(TreeKind::kYtSheet, "A", {500, 100, 1000, 800}, 7);
    CTreeData* b = AddSheet(TreeKind::kXySheet, "B", {0, 100, 500, 800}, 3);
    CTreeData* c = AddSheet(TreeKind::kDigitalSheet, "C", {250, 200, 750, 900}, 3);
    const QImage img = Render();
    EXPECT_EQ(a->Record().I32(CTreeRecord::kDrawOrder), 2);
    EXPECT_EQ(b->Record().I32(CTreeRecord::kDrawOrder), 0);
    EXPECT_EQ(c->Record().I32(CTreeRecord::kDrawOrder), 1);
    // C's left strip lies over B; A's left strip lies over C.
    EXPECT_EQ(PixelAt(img, 202, 300), CSheetDispView::kDigitalColour);
    EXPECT_EQ(PixelAt(img, 402, 300), CSheetDispView::kYtColour);
    // B's right strip is under C; C's right strip is under A.
    EXPECT_NE(PixelAt(img, 397, 300), CSheetDispView::kXyColour);
    EXPECT_NE(PixelAt(img, 597, 300), CSheetDispView::kDigitalColour);
}

// A selected channel rings its whole sheet and its own band; design mode
// rings it in yellow and adds the tracker.
TEST_F(SheetsOnScreen, SelectionRings)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Selected", {100, 200, 600, 800});
    AddEntry(yt, 0, 0);
    CTreeData* entry = AddEntry(yt, 0, 1);
    doc->SelectNode(entry);
    // The sheet at 80,120 .. 480,480 on 800 x 600.
    QImage img = Render();
    EXPECT_EQ(doc->SheetSelectionTracker().m_rect, (Rect{80, 120, 480, 480}));
    const struct {
        int x, y;
        COLORREF want;
    } plain[] = {{81, 300, 0xFFFFFF}, {478, 300, 0x7F7F7F}, {82, 300, 0xFFFFFF}, {477, 300, 0xFFFFFF},
                 {83, 300, 0x7F7F7F}, {476, 300, 0xFFFFFF}, {300, 121, 0xFFFFFF}, {300, 478, 0x7F7F7F}};
    for (const auto& p : plain)
        EXPECT_EQ(PixelAt(img, p.x, p.y), p.want) << p.x << "," << p.y;
    // The entry's band: white top and left edges, grey bottom and right ones, and inside them the other way round.
    const Rect band = SheetPainter::LoadRect(*entry, SheetChannelField::kBandRect);
    EXPECT_EQ(PixelAt(img, band.left + 40, band.top), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, band.left + 40, band.bottom - 1), 0xA0A0A0u);
    EXPECT_EQ(PixelAt(img, band.left + 40, band.top + 1), 0xA0A0A0u);

    SysData().m_bDesignMode = 1;
    img = Render();
    EXPECT_EQ(PixelAt(img, 81, 200), 0x7FFFFFu);
    EXPECT_EQ(PixelAt(img, 478, 200), 0x007F7Fu);
    EXPECT_EQ(PixelAt(img, 82, 200), 0x00FFFFu);
    EXPECT_EQ(PixelAt(img, 83, 200), 0x007F7Fu);
    EXPECT_EQ(PixelAt(img, 476, 200), 0x7FFFFFu);
    EXPECT_EQ(PixelAt(img, 81, 300), 0x000000u) << "the tracker's handle on the left edge";
    SysData().m_bDesignMode = 0;
}

// The selector strip: 15 .. 785 and 11 .. 37 on 800 x 600, sunken, not
// filled; the clipboard copy is 1,600 x 1,200 on white at scale 1.8.
TEST_F(SheetsOnScreen, SelectorStripAndClipboardCopy)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    AddSheet(TreeKind::kYtSheet, "Copied", {0, 100, 1000, 1000});
    QImage img = Render();
    EXPECT_EQ(view->SelectorBox(), (Rect{15, 11, 785, 37}));
    EXPECT_EQ(PixelAt(img, 15, 20), 0x000000u);
    EXPECT_EQ(PixelAt(img, 400, 11), 0x000000u);
    EXPECT_EQ(PixelAt(img, 784, 20), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 400, 36), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 400, 20), CMeasureDispView::kBackground);

    view->RequestCopy();
    Render();
    const platform::Bitmap copy = platform::GetClipboardImage();
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(copy.GetSize(), (platform::Size{1600, 1200}));
    EXPECT_EQ(copy.GetPixel(800, 5), 0xFFFFFFu) << "white, not the window's background";
    EXPECT_EQ(copy.GetPixel(3, 600), CSheetDispView::kYtColour) << "strips 1.8 x 4 = 7 wide";
    EXPECT_EQ(copy.GetPixel(6, 600), CSheetDispView::kYtColour);
    EXPECT_EQ(view->SelectorBox(), (Rect{31, 23, 1569, 73}));
    img = Render();
    EXPECT_EQ(img.width(), 800) << "the window shows itself at its own size again";
    EXPECT_EQ(view->SelectorBox(), (Rect{15, 11, 785, 37}));
}

// The window takes its sheet and grid colours from the INI file.
TEST_F(SheetsOnScreen, SheetColoursComeFromTheIniFile)
{
    platform::ProfileWriteString("SHEETBACKCOLOR", "SHEET_BACK_COLOR", "FF", folder.Ini());
    platform::ProfileWriteString("GRIDCOL", "SHEET_GRID_COLOR", "00FF00", folder.Ini());
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    EXPECT_EQ(view->SheetBackColour(), 0x0000FFu);
    EXPECT_EQ(view->GridColour(), 0x00FF00u);
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Coloured", {0, 100, 1000, 1000});
    yt->Record().SetI32(SheetField::kGrid, 1);
    CTreeData* entry = AddEntry(yt, 0, 0);
    const QImage img = Render();
    const Rect plot = PlotOf(entry);
    EXPECT_EQ(PixelAt(img, plot.left + 5, plot.top + 5), 0x0000FFu) << "the sheet's background";
    EXPECT_GT(Count(img, plot, 0x00FF00), plot.Width()) << "the grid";
}

// While an alarm holds, the background changes colour on every tick; once
// it clears, the window's own background stays.
TEST_F(SheetsOnScreen, AnActiveAlarmBlinksTheBackground)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    doc->SelectNode(doc->AlarmRoot());
    CTreeData* alarm = doc->AddObject();
    ASSERT_NE(alarm, nullptr);
    doc->AlarmRoot()->Record().SetCheck(kTreeChecked);
    alarm->Record().SetCheck(kTreeChecked);
    alarm->Record().SetI32(AlarmField::kUpperMode, 1);
    const auto background = [this] { return PixelAt(Render(), 400, 5); };
    EXPECT_EQ(background(), CMeasureDispView::kBackground);
    Dev(0).upperAlarm = true;
    std::vector<COLORREF> seen;
    for (int i = 0; i < 4; ++i) {
        const int before = view->RefreshCount();
        Tick();
        EXPECT_GT(view->RefreshCount(), before) << "every tick repaints while the alarm holds";
        seen.push_back(background());
    }
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << i;
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), CSheetDispView::kAlarmBackground) != seen.end());
    Dev(0).upperAlarm = false;
    Tick();
    EXPECT_EQ(background(), CMeasureDispView::kBackground);
    const int after = view->RefreshCount();
    Tick();
    EXPECT_EQ(background(), CMeasureDispView::kBackground);
    EXPECT_EQ(view->RefreshCount(), after) << "a cleared alarm repaints once";
}

// A camera's new image repaints the window when a checked camera object
// shows that device; the image is stretched inside the object's strips.
TEST_F(SheetsOnScreen, CameraObjectsShowTheirDevicesImage)
{
    host.configure = [](RunDevice& d) {
        d.imageWidth = 32;
        d.imageHeight = 24;
        d.imageColour = kRed;
    };
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    CTreeData* camera = AddSheet(TreeKind::kCameraSheet, "Camera", {100, 200, 500, 600});
    camera->Record().SetI32(LayoutField::kCameraDevice, 0);
    QImage img = Render();
    // The object at 80,120 .. 400,360: strips of 4, the image inside.
    EXPECT_EQ(PixelAt(img, 240, 240), kRed);
    EXPECT_EQ(PixelAt(img, 82, 240), 0x808080u);
    int before = view->RefreshCount();
    view->RefreshCameraObjects(0);
    EXPECT_EQ(view->RefreshCount(), before + 1);
    view->RefreshCameraObjects(1);
    EXPECT_EQ(view->RefreshCount(), before + 1) << "another device's image";
    camera->Record().SetCheck(0);
    view->RefreshCameraObjects(0);
    EXPECT_EQ(view->RefreshCount(), before + 1) << "an object not shown";
    img = Render();
    EXPECT_EQ(PixelAt(img, 240, 240), CMeasureDispView::kBackground);
}

} // namespace
