// More of the acquisition window on an 800 x 600 client: a Y-T trace of
// many samples per column lights the pixels a line through every sample
// would; pictures lie under the sheets and report objects over them; bar
// sheets fill by value and status and say "No display data" by run state;
// the texts of a Y-T sheet never overlap.

#include "SheetsOnScreenFixture.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawRecorder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace sheetscreen;

// Every text the window draws into its picture, with the box its glyphs take.
struct TextBoxes : platform::DrawRecorder {
    struct Text {
        std::string text;
        Rect box;
    };
    std::vector<Text> texts;
    void OnText(std::string_view text, const Rect& box, COLORREF) override { texts.push_back({std::string(text), box}); }
};

bool Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const TextBoxes::Text& t)
{
    return "\"" + t.text + "\" at " + std::to_string(t.box.left) + "," + std::to_string(t.box.top) + " .. " +
           std::to_string(t.box.right) + "," + std::to_string(t.box.bottom);
}

// 16,384 samples over some 660 columns, a quarter of them beyond the fixed
// range of -1 .. 1 (some flagged over or under range, some not): the columns
// the view draws light exactly the pixels of a line through every sample
// (its last point included), in the same clip.
TEST_F(SheetsOnScreen, YtColumnTraceLightsThePixelsOfALineThroughEverySample)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    doc->WindowRoot()->Record().SetI64(WindowField::kDisplayCount, 16384);
    const auto signal = [](int ch, int64_t s) {
        if (ch != 1)
            return 0.0;
        const double wave = 0.9 * std::sin(double(s) * 0.0021);
        const double noise = double((s * 7919) % 23 - 11) * 0.03;
        return wave + noise;
    };
    Dev(0).SetSignal(signal);
    const auto status = [](int ch, double v) { return ch == 1 && v > 1.1 ? 1 : ch == 1 && v < -1.1 ? 2 : 0; };
    Dev(0).statusOf = status;
    CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Trace", {0, 100, 1000, 1000});
    CTreeData* entry = AddEntry(yt, 0, 0);
    entry->Record().SetI32(SheetChannelField::kScaleMode, 2);
    entry->Record().SetF64(SheetChannelField::kFixedHigh, 1.0);
    entry->Record().SetF64(SheetChannelField::kFixedLow, -1.0);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    Colour(0, kGreen);
    Dev(0).Produce(20000);
    Tick();
    Render();
    TextBoxes boxes;
    view->SetDrawRecorder(&boxes);
    const QImage img = Render();
    view->SetDrawRecorder(nullptr);

    const Rect plot = PlotOf(entry);
    const int64_t first = entry->Record().I64(SheetChannelField::kFirstShown);
    const int64_t end = entry->Record().I64(SheetChannelField::kEndSample);
    ASSERT_EQ(end - first, 16384);
    ASSERT_GT(plot.Width(), 600);

    // The line through every sample, drawn as a polyline is.
    platform::Bitmap reference;
    ASSERT_TRUE(reference.Create(img.width(), img.height()));
    int over = 0, under = 0, outside = 0;
    {
        platform::DrawContext dc(reference);
        dc.FillSolidRect(Rect{0, 0, img.width(), img.height()}, 0);
        Rect clip = plot;
        clip.Inflate(1, 1);
        dc.IntersectClipRect(clip);
        dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, kGreen});
        const auto rowOf = [&](double v) {
            const int64_t n = int64_t(std::trunc((v + 1.0) * 1023.0 / 2.0));
            return plot.top + int((1024 - n) * plot.Height() / 1024);
        };
        platform::Point last{};
        for (int64_t s = first; s < end; ++s) {
            const double v = signal(1, s);
            const int st = status(1, v);
            over += st == 1;
            under += st == 2;
            outside += st == 0 && (v > 1.0 || v < -1.0);
            const int64_t i = s - first;
            last = platform::Point{plot.left + int(i * plot.Width() / 16383), st == 1 ? rowOf(1.0)
                                                                             : st == 2 ? rowOf(-1.0)
                                                                                       : rowOf(v)};
            if (i == 0)
                dc.MoveTo(last);
            else
                dc.LineTo(last);
        }
        dc.SetPixel(last.x, last.y, kGreen);
    }
    ASSERT_GT(over, 100);
    ASSERT_GT(under, 100);
    ASSERT_GT(outside, 100) << "values beyond the range without a flag run out of the plot";

    // Texts drawn over the plot after the trace (the sampling interval) hide
    // some of it: their boxes are left out.
    const auto hidden = [&](int x, int y) {
        return std::any_of(boxes.texts.begin(), boxes.texts.end(), [&](const TextBoxes::Text& t) {
            return x >= t.box.left && x < t.box.right && y >= t.box.top && y < t.box.bottom;
        });
    };
    int lit = 0, differ = 0, compared = 0;
    std::string firstDiffer;
    for (int y = plot.top - 2; y <= plot.bottom + 2; ++y)
        for (int x = plot.left - 2; x <= plot.right + 2; ++x) {
            if (hidden(x, y))
                continue;
            ++compared;
            const bool want = reference.GetPixel(x, y) == kGreen;
            const bool got = PixelAt(img, x, y) == kGreen;
            lit += got;
            if (want != got && differ++ == 0)
                firstDiffer = std::to_string(x) + "," + std::to_string(y) + (want ? " not lit" : " lit");
        }
    EXPECT_GT(compared, plot.Width() * plot.Height() * 9 / 10);
    EXPECT_GT(lit, plot.Width() * 4) << "a trace that moves inside its columns";
    EXPECT_EQ(differ, 0) << "first at " << firstDiffer;
    StopRecording();
}

// Pictures lie under the sheets and report objects over them, whatever
// their stacking orders within their groups.
TEST_F(SheetsOnScreen, PicturesLieUnderTheSheetsAndReportObjectsOverThem)
{
    constexpr COLORREF kPicture = 0x0000FF;
    constexpr COLORREF kComment = 0x00FFFF;
    host.pictureColour = kPicture;
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    CTreeData* layout = sheets->Parent();
    CTreeData* pictures = layout->FindNthChildOfKind(TreeKind::kPictureGroup, 0);
    CTreeData* report = layout->FindNthChildOfKind(TreeKind::kReport, 0);
    ASSERT_TRUE(pictures && report);
    for (CTreeData* group : {pictures, report}) {
        group->Record().SetCheck(kTreeChecked);
        for (CTreeData* c = group->FirstChild(); c; c = c->Next())
            c->Record().SetCheck(0);
    }
    // The picture fills the window below the strip; the sheet stands in its
    // middle; the comment lies inside the sheet. Stacking orders alone would
    // draw the sheet first and the picture last.
    AddTo(pictures, TreeKind::kPicture, "Image", {0, 100, 1000, 1000}, 9);
    AddSheet(TreeKind::kDigitalSheet, "Middle", {250, 300, 750, 900}, 0);
    CTreeData* comment = AddTo(report, TreeKind::kComment, "WWWW", {400, 450, 600, 650}, 0);
    comment->Record().SetI32(640, int32_t(kComment));
    const QImage img = Render();
    // The sheet at 200,180 .. 600,540; the comment at 320,270 .. 480,390.
    EXPECT_EQ(PixelAt(img, 100, 300), kPicture) << "the picture beside the sheet";
    EXPECT_EQ(PixelAt(img, 700, 560), kPicture);
    EXPECT_EQ(Count(img, Rect{205, 200, 595, 535}, kPicture), 0) << "the sheet covers the picture";
    EXPECT_EQ(PixelAt(img, 202, 400), CSheetDispView::kDigitalColour);
    EXPECT_GT(Count(img, Rect{320, 270, 480, 390}, kComment), 200) << "the comment's text over the sheet";
    EXPECT_EQ(Count(img, Rect{205, 200, 320, 535}, kComment), 0) << "and nowhere else";
}

// Bars of the newest value on a fixed range of 0 .. 100: a quarter filled,
// full when flagged over range, empty when flagged under range, whatever
// the value; the scale texts in the channel colour.
TEST_F(SheetsOnScreen, BarsFillByValueAndByRangeFlag)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    Dev(0).SetSignal([](int ch, int64_t) { return ch == 1 ? 25.0 : ch == 4 ? 250.0 : 50.0; });
    Dev(0).statusOf = [](int ch, double) { return ch == 2 ? 1 : ch == 3 ? 2 : 0; };
    CTreeData* bar = AddSheet(TreeKind::kBarSheet, "Bars", {0, 100, 1000, 1000});
    std::vector<CTreeData*> entries;
    for (int c = 0; c < 4; ++c) {
        CTreeData* e = AddEntry(bar, 0, c);
        e->Record().SetI32(SheetChannelField::kScaleMode, 2);
        e->Record().SetF64(SheetChannelField::kFixedHigh, 100.0);
        e->Record().SetF64(SheetChannelField::kFixedLow, 0.0);
        entries.push_back(e);
    }
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    const COLORREF colours[4] = {kRed, kGreen, kBlue, kCyan};
    for (int c = 0; c < 4; ++c)
        Colour(c, colours[c]);
    Dev(0).Produce(50);
    Tick();
    const QImage img = Render();
    const struct {
        double filled;
        const char* what;
    } want[] = {{0.25, "25 of 100"}, {1.0, "over range"}, {0.0, "under range"}, {1.0, "250 of 100"}};
    for (size_t k = 0; k < 4; ++k) {
        const Rect body = PlotOf(entries[k]);
        ASSERT_GT(body.Height(), 20) << want[k].what;
        // The bar's light top edge: the first white run across most of the
        // body but short of the separators that span it.
        int top = -1, from = 0, to = 0;
        for (int y = body.top; y < body.bottom && top < 0; ++y) {
            for (int x = body.left; x < body.right; ++x) {
                int run = x;
                while (run < body.right && PixelAt(img, run, y) == 0xFFFFFF)
                    ++run;
                if (run - x > body.Width() / 2 && run - x < body.Width() - 20) {
                    top = y;
                    from = x;
                    to = run;
                    break;
                }
                x = run;
            }
        }
        ASSERT_GE(top, 0) << want[k].what << ": a bar in the row";
        int filled = 0;
        for (int x = from + 1; x < to - 1; ++x)
            filled += PixelAt(img, x, top + 3) == colours[k];
        EXPECT_NEAR(double(filled) / double(to - from - 2), want[k].filled, 0.02) << want[k].what;
    }
    StopRecording();
}

// Before the first samples a bar row says "No display data" only while
// monitoring or while the instrument records; a channel that is off shows
// its label only.
TEST_F(SheetsOnScreen, EmptyBarsSayNoDisplayDataByRunState)
{
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    CTreeData* bar = AddSheet(TreeKind::kBarSheet, "EmptyBars", {0, 100, 1000, 1000});
    CTreeData* on = AddEntry(bar, 0, 0);
    CTreeData* off = AddEntry(bar, 0, 3);
    Dev(0).SetEnabled(4, false);
    doc->FillChannelTables(0);
    doc->RebuildReadBuffers(0);
    Colour(0, kGreen);
    Colour(3, kRed);
    const auto lower = [](const CTreeData* e) {
        const Rect row = SheetPainter::LoadRect(*e, SheetChannelField::kBandRect);
        return Rect{row.left, row.top + row.Height() / 3, row.right, row.bottom};
    };
    for (int state : {RUNSTATE_IDLE, RUNSTATE_MONITOR, RUNSTATE_DEV_RECORD, RUNSTATE_DEV_RECORD_END,
                      RUNSTATE_PC_RECORD, RUNSTATE_PC_RECORD_END}) {
        SysData().m_nRunState = state;
        Render();
        TextBoxes boxes;
        view->SetDrawRecorder(&boxes);
        const QImage img = Render();
        view->SetDrawRecorder(nullptr);
        const bool shown = state == RUNSTATE_MONITOR || state == RUNSTATE_DEV_RECORD;
        EXPECT_EQ(Count(img, lower(on), kGreen) > 0, shown) << state;
        EXPECT_EQ(Count(img, lower(off), kRed), 0) << state;
        const auto said = std::count_if(boxes.texts.begin(), boxes.texts.end(),
                                        [](const TextBoxes::Text& t) { return t.text == "No display data"; });
        EXPECT_EQ(said, shown ? 1 : 0) << state;
        EXPECT_EQ(Count(img, lower(on), 0xC0C0C0), 0) << "no bar without a value, " << state;
    }
    SysData().m_nRunState = RUNSTATE_IDLE;
}

// Labels, scale texts, the sampling interval and the times of a Y-T sheet
// while the PC records: no two overlap, in a narrow sheet as in a wide one,
// stacked or overlaid; every text, the newest values included, inside the
// sheet. (The newest values beside the trace ends move with the data: their
// overlaps with the rest are left out.)
TEST_F(SheetsOnScreen, TheTextsOfAYtSheetNeverOverlap)
{
    const struct {
        std::array<int32_t, 4> permille;
        bool overlay;
        const char* what;
    } cases[] = {{{0, 100, 1000, 1000}, false, "wide"},
                 {{0, 100, 300, 1000}, true, "narrow overlay"},
                 {{0, 100, 350, 1000}, false, "narrow"}};
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    Dev(0).SetSignal([](int ch, int64_t s) { return double(ch) * 0.4 * std::sin(double(s) * 0.05) - 0.3; });
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    const COLORREF colours[4] = {kRed, kGreen, kBlue, kCyan};
    for (int ch = 0; ch < 4; ++ch)
        Colour(ch, colours[ch]);
    Dev(0).Produce(3000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (CTreeData* s = sheets->FirstChild(); s; s = s->Next())
            s->Record().SetCheck(0);
        CTreeData* yt = AddSheet(TreeKind::kYtSheet, "Y", c.permille);
        yt->Record().SetI32(SheetField::kOverlay, c.overlay ? 1 : 0);
        std::vector<CTreeData*> entries;
        for (int ch = 0; ch < 4; ++ch) {
            CTreeData* e = AddEntry(yt, 0, ch);
            e->Record().SetI32(SheetChannelField::kScaleTexts, 1);
            e->Record().SetI32(SheetChannelField::kDecimals, 2);
            entries.push_back(e);
        }
        Tick();
        Render();
        TextBoxes boxes; // of one paint
        view->SetDrawRecorder(&boxes);
        Render();
        view->SetDrawRecorder(nullptr);
        // Every text inside the sheet.
        const TreeRect r = yt->ObjectRect();
        for (const TextBoxes::Text& t : boxes.texts)
            EXPECT_TRUE(t.box.left >= r.left && t.box.right <= r.right && t.box.top >= r.top &&
                        t.box.bottom <= r.bottom)
                << Describe(t) << " outside " << r.left << "," << r.top << " .. " << r.right << "," << r.bottom;
        // The newest values stand at the trace ends, in the right half of a plot.
        const auto readout = [&](const TextBoxes::Text& t) {
            const int middle = (t.box.top + t.box.bottom) / 2;
            return std::any_of(entries.begin(), entries.end(), [&](const CTreeData* e) {
                const Rect p = PlotOf(e);
                return middle >= p.top && middle <= p.bottom && t.box.left > p.left + p.Width() / 2;
            });
        };
        std::vector<TextBoxes::Text> texts;
        for (const TextBoxes::Text& t : boxes.texts)
            if (!readout(t))
                texts.push_back(t);
        ASSERT_GT(texts.size(), size_t(4 * 4 + 3)) << "labels, scale texts, interval and times";
        const auto interval = std::count_if(texts.begin(), texts.end(), [](const TextBoxes::Text& t) {
            return t.text.find("10ms") != std::string::npos;
        });
        EXPECT_GE(interval, 1) << "the sampling interval under the last plot";
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(Overlap(texts[i].box, texts[j].box)) << Describe(texts[i]) << " and " << Describe(texts[j]);
    }
    StopRecording();
}

} // namespace
