// The sheet view both window kinds share: INI colours, scaled output for the
// clipboard and the printed page, the drawing pass in stacking order, the
// frames of the objects, the selection frame, the plug-in sheet's drawing
// context, the selector strip, and following the active layout.
#include "SheetViewFixture.h"

#include "../../../framework/tests/TempIni.h"
#include "app/sheetview/LibrarySheetContext.h"
#include "app/shell/GlblSysData.h"
#include "platform/ui/Clipboard.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace sheettest;
using platform::DrawContext;
using platform::PageMetrics;

// Each test gets a fresh instance, but SysData() outlives it, so flags set in one test body would
// reach the next without the resets in the destructor.
class SheetView : public ::testing::Test {
protected:
    // Design mode is cleared here and not in the destructor, so a test in this fixture starts with
    // it off whatever ran earlier.
    SheetView() : doc(tree), view(doc) { SysData().m_bDesignMode = 0; }
    ~SheetView() override
    {
        SysData().m_bPrintAuto = 0;
        SysData().m_bPrintThumbnail = 0;
        SysData().m_bMapSheetAvailable = 0;
        SysData().m_nRunState = RUNSTATE_IDLE;
    }

    // The declaration order matters: doc is built from tree and view from doc, and C++ initialises
    // members in this order and destroys them in reverse.
    SheetTree tree;
    TreeDocument doc;
    RecordingView view;
};

TEST(SheetViewColours, IniTextsAreReadInTheirBase)
{
    TempIni ini;
    // The two texts use different bases, which the first row tells apart: "FF" must become 255,
    // while "10" must stay ten and not become sixteen.
    struct Case {
        const char* back;
        const char* info;
        COLORREF wantBack;
        int wantInfo;
    } cases[] = {
        {"FF", "10", 0x0000FF, 10}, // hexadecimal colour, decimal flag
        {"", "", 0x000000, 1},      // empty values keep the defaults
        {"00A0B0C0", "0", 0xA0B0C0, 0},
        {"zz", "x", 0x000000, 1},   // nothing readable keeps the defaults too
    };
    // Tree, document and view are rebuilt for each row. With a shared view, the empty row could
    // not tell a kept default from the 0x0000FF read in the row before.
    for (const Case& c : cases) {
        ini.Write("SHEETBACKCOLOR", "SHEET_BACK_COLOR", c.back);
        ini.Write("ANASHEETTITLEINFO", "ANASHEET_TITLE_INFO", c.info);
        SheetTree tree;
        TreeDocument doc(tree);
        RecordingView view(doc); // its default sheet background is black
        view.ReadColourSettings(ini.Ini());
        EXPECT_EQ(view.SheetBackColour(), c.wantBack) << c.back;
        EXPECT_EQ(view.AnalysisTitleInfo(), c.wantInfo) << c.info;
        // No row writes a grid colour, so this value must stay the same whatever the other two
        // entries hold.
        EXPECT_EQ(view.GridColour(), 0x606060u);
    }
}

// B and C share order 3, and the tie goes to the one added first. The sorted orders 3, 3, 7 are
// then written back as 0, 1, 2, so the records change as a side effect of drawing.
TEST_F(SheetView, ObjectsAreDrawnInStackingOrderAndRenumbered)
{
    CTreeData* a = tree.Add(tree.sheets, TreeKind::kYtSheet, "A", {0, 100, 500, 500}, 7);
    CTreeData* b = tree.Add(tree.sheets, TreeKind::kYtSheet, "B", {500, 100, 1000, 500}, 3);
    CTreeData* c = tree.Add(tree.sheets, TreeKind::kDigitalSheet, "C", {0, 500, 1000, 1000}, 3);
    // Object rectangles are in thousandths of the output, so this one lies wholly within C. With
    // order 1000000 it is expected to be neither drawn nor renumbered, which keeps the renumbered
    // sheets gap-free.
    CTreeData* hidden = tree.Add(tree.sheets, TreeKind::kBarSheet, "H", {0, 500, 100, 600}, 1000000);
    view.Render(800, 600);
    EXPECT_EQ(view.drawn, (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(a->Record().I32(CTreeRecord::kDrawOrder), 2);
    EXPECT_EQ(b->Record().I32(CTreeRecord::kDrawOrder), 0);
    EXPECT_EQ(c->Record().I32(CTreeRecord::kDrawOrder), 1);
    EXPECT_EQ(hidden->Record().I32(CTreeRecord::kDrawOrder), 1000000);
}

TEST_F(SheetView, NothingButTheBackgroundWhileNotReadyOrWithoutLayout)
{
    tree.Add(tree.sheets, TreeKind::kYtSheet, "A", {0, 100, 500, 500});
    view.ready = false;
    QImage img = view.Render(400, 300);
    EXPECT_TRUE(view.drawn.empty());
    EXPECT_EQ(PixelOf(img, 100, 150), RecordingView::kBackground);
    // Readiness is restored before the layout is taken away, so that the missing layout alone has
    // to stop the drawing in the second half.
    view.ready = true;
    doc.active = nullptr;
    img = view.Render(400, 300);
    EXPECT_TRUE(view.drawn.empty());
    // Taking the selector strip's proportions from the 800 by 600 test, its top edge would fall at
    // 11 * 300 / 600 = row 5. This pixel therefore shows that the strip is left out as well as the
    // sheets.
    EXPECT_EQ(PixelOf(img, 200, 5), RecordingView::kBackground);
}

TEST_F(SheetView, SheetFramesAreKindColouredStripsUnlessHidden)
{
    // The two sheets meet at 500 thousandths, which is x = 400 in an 800-pixel window. Column 399
    // thus belongs to Y and column 400 to X, and neither frame can hide the other.
    tree.Add(tree.sheets, TreeKind::kYtSheet, "Y", {0, 100, 500, 1000});
    tree.Add(tree.sheets, TreeKind::kXySheet, "X", {500, 100, 1000, 1000});
    // The switch sits on the record of the sheet group, not on the X sheet's own record, and must
    // leave the Y-T frame alone.
    tree.sheets->Record().SetI32(SheetGroupField::kXyFrameOff, 1);
    const QImage img = view.Render(800, 600);
    // Y-T: sheet at 0,60 .. 400,600: a white/black 3-D frame, then strips of 0xA08080.
    EXPECT_EQ(PixelOf(img, 0, 300), 0xFFFFFFu);
    // Right edges are exclusive: a sheet ending at 400 has its last column at 399, where the dark
    // side of the 3-D frame is drawn.
    EXPECT_EQ(PixelOf(img, 399, 300), 0x000000u);
    // The strip is 4 pixels wide counting the frame's own column: column 0 is the frame, 1 to 3
    // show the kind's colour, and the sheet's content begins at 4.
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(PixelOf(img, x, 300), 0xA08080u) << x;
    EXPECT_EQ(PixelOf(img, 4, 300), RecordingView::kBackground) << "the sheet itself is drawn by the view";
    // X-Y with its frame hidden: neither strips nor frame.
    EXPECT_EQ(PixelOf(img, 400, 300), RecordingView::kBackground);
    EXPECT_EQ(PixelOf(img, 402, 300), RecordingView::kBackground);
}

TEST_F(SheetView, SelectingAChannelFramesItsWholeSheet)
{
    CTreeData* sheet = tree.Add(tree.sheets, TreeKind::kYtSheet, "Y", {100, 100, 500, 500});
    CTreeData* channel = tree.AddChannel(sheet, 0, 0, "CH1");
    doc.selected = channel;
    // In a 1000 by 1000 window one thousandth is one pixel, so the tracker rectangle can be
    // compared directly with the one given to Add.
    const QImage img = view.Render(1000, 1000);
    EXPECT_EQ(doc.tracker.m_rect, (Rect{100, 100, 500, 500}));
    // Three rings inside the sheet's rectangle: white/grey, white/white, grey/white.
    EXPECT_EQ(PixelOf(img, 101, 300), 0xFFFFFFu);
    // Column 498 mirrors 101 within the columns 100 to 499, and 496 mirrors 103. The outer pair is
    // light on the left and grey on the right, and the inner pair is the reverse.
    EXPECT_EQ(PixelOf(img, 498, 300), 0x7F7F7Fu);
    EXPECT_EQ(PixelOf(img, 103, 300), 0x7F7F7Fu);
    EXPECT_EQ(PixelOf(img, 496, 300), 0xFFFFFFu);
}

TEST_F(SheetView, SelectionUpdateSetsTheTrackerAndRemembersMainObjects)
{
    CTreeData* sheet = tree.Add(tree.sheets, TreeKind::kYtSheet, "Y", {100, 100, 500, 500});
    CTreeData* channel = tree.AddChannel(sheet, 0, 0, "CH1");
    // The channel is selected after this render, so the tracker rectangle checked next has to come
    // from OnSelectNode and not from the drawing pass, which sets it as well.
    view.Render(1000, 1000);
    doc.selected = channel;
    view.OnSelectNode(channel);
    EXPECT_EQ(doc.tracker.m_rect, (Rect{100, 100, 500, 500}));
    EXPECT_EQ(view.RememberedObject(), nullptr) << "a channel is accepted, not remembered";
    doc.selected = sheet;
    view.OnSelectNode(sheet);
    EXPECT_EQ(view.RememberedObject(), sheet);
    doc.selected = tree.layout;
    // The layout is not an object on the sheet, so selecting it must empty the tracker and not
    // leave the last sheet's rectangle behind.
    view.OnSelectNode(tree.layout);
    EXPECT_EQ(doc.tracker.m_rect, Rect{});
}

TEST_F(SheetView, ClipboardCopyIsTheLayoutAt1600By1200OnWhite)
{
    tree.Add(tree.sheets, TreeKind::kYtSheet, "Y", {0, 100, 1000, 1000});
    // The sheet is selected on purpose: without a selection, the absence of rings on the copy
    // would prove nothing.
    doc.selected = tree.sheets->FirstChild();
    view.RequestCopy();
    // The request is served during the next render. The copy keeps its own size although the
    // window here is just 400 by 300.
    view.Render(400, 300);
    const platform::Bitmap copied = platform::GetClipboardImage();
    ASSERT_FALSE(copied.IsNull());
    EXPECT_EQ(copied.GetSize(), (platform::Size{1600, 1200}));
    // Row 20 lies above both the selector strip, which starts at 23, and the sheet, which starts
    // at 100 * 1200 / 1000 = 120.
    EXPECT_EQ(copied.GetPixel(800, 20), 0xFFFFFFu) << "white around the objects";
    EXPECT_FALSE(view.IsCopyRequested());
    // Strips at 1.8 x 4 = 7 pixels; no selection rings on the copy.
    EXPECT_EQ(copied.GetPixel(5, 600), 0xA08080u);
    // 1.8 * 4 = 7.2 is cut to 7, so the strip takes columns 0 to 6 and column 7 is the first one
    // inside the sheet.
    EXPECT_EQ(copied.GetPixel(7, 600), 0xFFFFFFu);
    // The selector strip of the copy: 31 .. 1569 and 23 .. 73.
    EXPECT_EQ(view.SelectorBox(), (Rect{31, 23, 1569, 73}));
}

TEST_F(SheetView, SelectorStripOnAn800By600Window)
{
    const QImage img = view.Render(800, 600);
    const Rect box = view.SelectorBox();
    EXPECT_EQ(box, (Rect{15, 11, 785, 37}));
    // The strip is shaded the opposite way to the sheet frames: dark on the left and light on the
    // right. Its last column is 784, since the box ends at 785 exclusive.
    EXPECT_EQ(PixelOf(img, 15, 20), 0x000000u);
    EXPECT_EQ(PixelOf(img, 784, 20), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(img, 400, 20), RecordingView::kBackground) << "the inside is not filled";
}

// One expected print layout in page pixels. The margin is 5 % of the shorter page side, 40 of 800
// in each case. Half of it separates the outline from the output on every side.
struct Page {
    int w, h;
    Rect outline; // L, T, L + W, T + H
    int margin;
};

TEST_F(SheetView, PrintedAreaIsFourByThreeOrThePageLessFivePercent)
{
    // Portrait: the width is 800 - 2 * 40 = 720, so 4:3 gives a height of 540 and a top of (1131 -
    // 540) / 2 = 295. Landscape: the height 720 gives a width of 960 and a left of (1131 - 960) /
    // 2 = 85. Page fit: 5 % of 1131 is cut to 56, so the bottom is 1131 - 56 = 1075. Halves are
    // rounded down throughout.
    struct Case {
        int printAuto;
        Page page;
    } cases[] = {
        {0, {800, 1131, {40, 295, 760, 835}, 40}},   // portrait: 4:3, centred vertically
        {0, {1131, 800, {85, 40, 1045, 760}, 40}},   // landscape: centred horizontally
        {1, {800, 1131, {40, 56, 760, 1075}, 40}},   // page fit: 5 % on every side
    };
    for (const Case& c : cases) {
        SysData().m_bPrintAuto = c.printAuto;
        QImage page(c.page.w, c.page.h, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The painter lives in its own block so that painting on the page has ended before the
            // pixels are read below.
            QPainter painter(&page);
            PageMetrics metrics;
            metrics.dpiX = metrics.dpiY = 96;
            // Printable and physical size are set equal, so the page has no unprintable border
            // that could shift the expected positions.
            metrics.horzRes = metrics.physicalWidth = c.page.w;
            metrics.vertRes = metrics.physicalHeight = c.page.h;
            DrawContext printer(&painter, metrics);
            view.SetUpScaledOutput(printer);
            view.OnDraw(printer);
        }
        const Rect& o = c.page.outline;
        // For the portrait page this is (40 + 20, 295 + 20) = (60, 315), with an output of 720 -
        // 40 = 680 by 540 - 40 = 500.
        EXPECT_EQ(view.OutputOrigin(), (platform::Point{o.left + c.page.margin / 2, o.top + c.page.margin / 2}));
        EXPECT_EQ(view.OutputWidth(), o.Width() - c.page.margin);
        EXPECT_EQ(view.OutputHeight(), o.Height() - c.page.margin);
        // The scale grows from 1.0 with the output width: 680 / 1024 + 1 = 1.664 for the portrait
        // page.
        EXPECT_DOUBLE_EQ(view.OutputScale(), (o.Width() - c.page.margin) / 1024.0 + 1.0);
        EXPECT_EQ(PixelOf(page, o.left, o.top + 50), 0x000000u) << "outline";
        EXPECT_EQ(PixelOf(page, o.left + 50, o.top), 0x000000u);
        // Two pixels outside the left edge the paper must still be white, which pins the outline's
        // position and not just its presence.
        EXPECT_EQ(PixelOf(page, o.left - 2, o.top + 50), 0xFFFFFFu);
    }
}

TEST_F(SheetView, PrintedPageCarriesTheObjectsAndTheFurnitureOnlyWhenAsked)
{
    tree.Add(tree.sheets, TreeKind::kYtSheet, "Y", {0, 100, 1000, 1000});
    for (int thumbnail : {0, 1}) {
        SysData().m_bPrintThumbnail = thumbnail;
        QImage page(800, 1131, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            PageMetrics metrics;
            metrics.dpiX = metrics.dpiY = 96;
            metrics.horzRes = metrics.physicalWidth = 800;
            metrics.vertRes = metrics.physicalHeight = 1131;
            DrawContext printer(&painter, metrics);
            // The names pile up from one OnDraw to the next, so without this the second pass would
            // be compared against two entries.
            view.drawn.clear();
            view.OnDraw(printer);
        }
        // The thumbnail flag must not affect the objects: the sheet is drawn in both passes, and
        // the strip alone depends on it.
        EXPECT_EQ(view.drawn, std::vector<std::string>{"Y"});
        // The selector strip of a 680 x 500 output starts at (12, 9) from the output origin (60, 315).
        EXPECT_EQ(PixelOf(page, 60 + 12, 315 + 20), thumbnail ? 0x000000u : 0xFFFFFFu) << thumbnail;
    }
}

TEST_F(SheetView, MapSheetContextIsFilledInOrderAndByRunState)
{
    CTreeData* map = tree.Add(tree.sheets, TreeKind::kMapSheet, "Map", {0, 100, 750, 1000});
    tree.AddChannel(map, 0, 0, "a");
    tree.AddChannel(map, 0, 1, "b", false);
    tree.AddChannel(map, 0, 2, "c");
    // The fixture's host supplies this pointer once a map sheet exists. The assertion stops the
    // test here, since the lines below dereference it.
    ASSERT_NE(tree.host.lastMap, nullptr);
    FakeMapSheet* object = tree.host.lastMap;

    // Without the map product the sheet is still asked to draw itself, as
    // it is with the product: it says why it shows no map.
    for (int available : {0, 1}) {
        SCOPED_TRACE(available);
        SysData().m_bMapSheetAvailable = available;
        SysData().m_nRunState = RUNSTATE_IDLE;
        view.sheetInfo.clear();
        const int before = object->draws;
        view.Render(800, 600);
        EXPECT_EQ(object->draws, before + 1);
        EXPECT_EQ(view.sheetInfo.back(), "SetDispMode(3)");
    }

    // The map product is still marked available from the loop's last pass, so from here on the run
    // state is what varies.
    SysData().m_nRunState = RUNSTATE_MONITOR;
    view.sheetInfo.clear();
    view.Render(800, 600);
    // Two renders in the loop and one here: each render must draw the map once.
    EXPECT_EQ(object->draws, 3);
    // Sheet 0,60 .. 600,600 less 4-pixel strips; fonts 10, 12, 15; title bar min(15, 592/20 + 4 + 10).
    const std::vector<std::string> expected = {
        "SetDC(dc)", "SetSheetRect(4,64,596,596)", "SetBorderLineSize(1)", "SetLineThickness(1)",
        "SetBackColor(000000)", "SetTitleBarBackColor(404040)", "SetFrameLineColor(606060)",
        "SetLabelFontColor(FFFFFF)", "SetTitleBarFontColor(FFFFFF)", "SetTitleBarVisible(1)",
        "SetFrameLineVisible(1)", "SetPrinterMode(0)", "SetLargeFont(15)", "SetMediumFont(12)", "SetSmallFont(10)",
        "SetChannelVisible(1,1)", "SetChannelVisible(2,0)", "SetChannelVisible(3,1)", "SetTitleBarHeight(15)",
        "SetDispMode(0)"};
    EXPECT_EQ(view.sheetInfo, expected);

    const std::pair<int, int> states[] = {{RUNSTATE_PC_RECORD, 1}, {RUNSTATE_DEV_RECORD, 1}, {RUNSTATE_IDLE, 3}};
    for (auto [state, mode] : states) {
        SysData().m_nRunState = state;
        // The display mode is read as the last entry, so the log is emptied to keep an earlier
        // render's entry from passing for this one.
        view.sheetInfo.clear();
        view.Render(800, 600);
        EXPECT_EQ(view.sheetInfo.back(), "SetDispMode(" + std::to_string(mode) + ")") << state;
    }
}

// The FFT graph writes its axis numbers straight onto the sheet in the
// label colour: they must read on the window's sheet colour.
TEST(SheetViewColours, AxisNumbersReadOnTheSheet)
{
    // COLORREF holds blue in the high byte and red in the low one: 0x00FFFF is yellow and takes
    // black text, 0x800000 is dark blue and takes white. The two greys bracket the switch between
    // 0x40 and 0xC0.
    const std::pair<platform::COLORREF, platform::COLORREF> cases[] = {
        {0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF}, {0x00FFFF, 0x000000},
        {0x800000, 0xFFFFFF}, {0xC0C0C0, 0x000000}, {0x404040, 0xFFFFFF},
    };
    for (const auto& [back, label] : cases)
        EXPECT_EQ(CSheetDispView::LabelColourOn(back), label) << std::hex << back;
}

TEST_F(SheetView, FftSheetContextIsFilledAndItsAnalysisRunByRunState)
{
    CTreeData* fft = tree.Add(tree.sheets, TreeKind::kFftSheet, "FFT", {0, 100, 750, 1000});
    tree.AddChannel(fft, 0, 0, "a", false);
    tree.AddChannel(fft, 0, 0, "b");
    ASSERT_NE(tree.host.lastFft, nullptr);
    FakeFftDisplay* display = tree.host.lastFft;

    SysData().m_nRunState = RUNSTATE_MONITOR;
    view.Render(800, 600);
    ASSERT_EQ(display->draws, 1);
    // Sheet 0,60 .. 600,600 less 4-pixel strips; fonts 15, 12, 10; title bar
    // min(15, 592/20 + 4 + 10); the view's sheet colours and title-info flag.
    const std::vector<std::string> expected = {
        "DC(dc)", "SheetRect(4,64,596,596)", "BorderLineSize(1)", "LineThickness(1)", "BackColor(000000)",
        "TitleBarBackColor(404040)", "FrameLineColor(606060)", "LabelFontColor(FFFFFF)", "TitleBarFontColor(FFFFFF)",
        "TitleBarVisible(1)", "FrameLineVisible(1)", "PrinterMode(0)", "DrawTitleInfo(1)", "Fonts(15,12,10)",
        "TitleBarHeight(15)"};
    EXPECT_EQ(display->values, expected);
    // Here the first channel is the unchecked one, so the flags must follow channel order, with 0
    // kept for the hidden channel.
    EXPECT_EQ(display->visible, (std::vector<int>{0, 1}));

    // Monitoring and instrument recording run the analysis on the newest
    // samples from the start (-1), PC recording on the latest (-2), an idle
    // window not at all.
    const std::pair<int, std::vector<int64_t>> states[] = {
        {RUNSTATE_DEV_RECORD, {-1}}, {RUNSTATE_PC_RECORD, {-2}}, {RUNSTATE_IDLE, {}}};
    for (const auto& [state, want] : states) {
        SysData().m_nRunState = state;
        // Clearing matters most for the idle state, which expects an empty list and would
        // otherwise see the positions of the recording before it.
        display->positions.clear();
        view.Render(800, 600);
        EXPECT_EQ(display->positions, want) << state;
    }
}

// The graph library's drawing context as a recording: the setters of
// CDrawInfo, each call written down as "name(value)".
class RecordingGraphContext {
public:
    // The pointer is logged as present or null, because its address would differ from run to run.
    void SetDC(platform::DrawContext* dc) { Log("SetDC", dc ? "dc" : "null"); }
    void SetSheetRect(const Rect& r)
    {
        Log("SetSheetRect", std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                                "," + std::to_string(r.bottom));
    }
    void SetBorderLineSize(int v) { Log("SetBorderLineSize", std::to_string(v)); }
    void SetLineThickness(int v) { Log("SetLineThickness", std::to_string(v)); }
    void SetBackColor(COLORREF c) { Log("SetBackColor", Hex(c)); }
    void SetTitleBarBackColor(COLORREF c) { Log("SetTitleBarBackColor", Hex(c)); }
    void SetFrameLineColor(COLORREF c) { Log("SetFrameLineColor", Hex(c)); }
    void SetLabelFontColor(COLORREF c) { Log("SetLabelFontColor", Hex(c)); }
    void SetTitleBarFontColor(COLORREF c) { Log("SetTitleBarFontColor", Hex(c)); }
    void SetTitleBarVisible(int v) { Log("SetTitleBarVisible", std::to_string(v)); }
    void SetFrameLineVisible(int v) { Log("SetFrameLineVisible", std::to_string(v)); }
    void SetPrinterMode(int v) { Log("SetPrinterMode", std::to_string(v)); }
    void SetDrawTitleInfo(int v) { Log("SetDrawTitleInfo", std::to_string(v)); }
    // Fonts are told apart by height alone. The pointer is dereferenced at once, so the three font
    // setters need a font that is not null.
    void SetLargeFont(const platform::Font* f) { Log("SetLargeFont", std::to_string(f->height)); }
    void SetMediumFont(const platform::Font* f) { Log("SetMediumFont", std::to_string(f->height)); }
    void SetSmallFont(const platform::Font* f) { Log("SetSmallFont", std::to_string(f->height)); }
    void SetChannelVisible(int ch, int v) { Log("SetChannelVisible", std::to_string(ch) + "," + std::to_string(v)); }
    void SetTitleBarHeight(int v) { Log("SetTitleBarHeight", std::to_string(v)); }

    std::vector<std::string> log;

private:
    static std::string Hex(COLORREF c)
    {
        char buf[16];
        // Six padded digits keep black as 000000, as the expected texts have it. The cast gives
        // the variadic call the type that %X requires.
        std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
        return buf;
    }
    void Log(const char* name, const std::string& v) { log.push_back(std::string(name) + "(" + v + ")"); }
};

// An FFT graph sheet's context is filled in the graph library's order, on
// screen and on the clipboard copy (scale 1.8: fonts 15, 18 and 22, strips
// of 7); the second of three channels unchecked.
TEST_F(SheetView, FftSheetContextIsFilledInOrder)
{
    CTreeData* fft = tree.Add(tree.sheets, TreeKind::kFftSheet, "FFT", {0, 100, 750, 1000});
    tree.AddChannel(fft, 0, 0, "a");
    tree.AddChannel(fft, 0, 1, "b", false);
    tree.AddChannel(fft, 0, 2, "c");
    ASSERT_NE(tree.host.lastFft, nullptr);
    // The scaled texts are used by position: border size, line thickness, printer mode, large,
    // medium and small font, title bar height. A new entry must keep this order, because the
    // expected list below picks them by index.
    const struct {
        bool copy;
        // On screen the sheet is 0,60 to 600,600 less 4 on each side. On the copy it is 0,120 to
        // 1200,1200 less 7, which gives 7, 127, 1193, 1193.
        Rect rect;
        std::vector<std::string> scaled;
    } cases[] = {
        {false, {4, 64, 596, 596},
         {"SetBorderLineSize(1)", "SetLineThickness(1)", "SetPrinterMode(0)", "SetLargeFont(15)",
          "SetMediumFont(12)", "SetSmallFont(10)", "SetTitleBarHeight(15)"}},
        {true, {7, 127, 1193, 1193},
         {"SetBorderLineSize(1)", "SetLineThickness(1)", "SetPrinterMode(1)", "SetLargeFont(22)",
          "SetMediumFont(18)", "SetSmallFont(15)", "SetTitleBarHeight(22)"}},
    };
    for (const auto& c : cases) {
        // The copy is made inside the render that follows and leaves its scaling in the view.
        // LibraryContextOf below then answers with the copy's fonts and printer mode.
        if (c.copy)
            view.RequestCopy();
        view.Render(800, 600);
        // These are the values of the display's latest draw, which in the second case is the one
        // for the clipboard.
        const std::vector<std::string> drawn = tree.host.lastFft->values;
        platform::Bitmap bitmap;
        // The tiny bitmap merely provides a valid drawing context. The expected sizes do not come
        // from it, but from the rectangle passed in and the view's current scaling.
        ASSERT_TRUE(bitmap.Create(16, 16));
        DrawContext dc(bitmap);
        RecordingGraphContext graph;
        FillLibrarySheetContext(graph, view.LibraryContextOf(*fft, c.rect, dc));
        const std::vector<std::string> expected = {
            "SetDC(dc)", "SetSheetRect(" + std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
                             std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom) + ")",
            c.scaled[0], c.scaled[1], "SetBackColor(000000)", "SetTitleBarBackColor(404040)",
            "SetFrameLineColor(606060)", "SetLabelFontColor(FFFFFF)", "SetTitleBarFontColor(FFFFFF)",
            "SetTitleBarVisible(1)", "SetFrameLineVisible(1)", c.scaled[2], "SetDrawTitleInfo(1)", c.scaled[3],
            c.scaled[4], c.scaled[5], "SetChannelVisible(1,1)", "SetChannelVisible(2,0)", "SetChannelVisible(3,1)",
            c.scaled[6]};
        EXPECT_EQ(graph.log, expected) << (c.copy ? "copy" : "screen");
        // The display drew from a context holding the same rectangle.
        ASSERT_GE(drawn.size(), 2u);
        // Index 1 is the rectangle because the drawing context is set first. The size check above
        // keeps a short list from being read past its end.
        EXPECT_EQ(drawn[1], "SheetRect(" + std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
                                std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom) + ")");
    }
}

TEST_F(SheetView, ActiveLayoutFollowsTheCheckedEntry)
{
    // The layout is still checked in the tree, so clearing the document's pointer creates the
    // mismatch that the first call has to resolve.
    doc.active = nullptr;
    EXPECT_TRUE(view.FollowActiveLayout(false));
    EXPECT_EQ(doc.active, tree.layout);
    EXPECT_FALSE(view.FollowActiveLayout(false));
    // Passing true reports a change even though the active layout is already the checked one,
    // unlike the call just before.
    EXPECT_TRUE(view.FollowActiveLayout(true));
    tree.layout->Record().SetCheck(0);
    EXPECT_TRUE(view.FollowActiveLayout(false)) << "no layout checked: cleared once";
    EXPECT_EQ(doc.active, nullptr);
    // With nothing checked and nothing active the two agree again, so no further change is
    // reported.
    EXPECT_FALSE(view.FollowActiveLayout(false));
}

TEST_F(SheetView, ReselectionPicksTheLastDrawnSheet)
{
    tree.Add(tree.sheets, TreeKind::kYtSheet, "A", {0, 100, 500, 500}, 1);
    // Order 2 puts B after A in the drawing pass, so B is the topmost sheet and the one to be
    // reselected.
    CTreeData* top = tree.Add(tree.sheets, TreeKind::kYtSheet, "B", {500, 100, 1000, 500}, 2);
    view.SetReselectPending();
    view.Render(400, 300);
    EXPECT_EQ(doc.selected, top);
    EXPECT_EQ(view.CurrentMainObject(), top);
    // The second render finds no pending request, so the list of selections must stay at one
    // entry.
    view.Render(400, 300);
    EXPECT_EQ(doc.selections.size(), 1u) << "only once per request";
}

} // namespace
