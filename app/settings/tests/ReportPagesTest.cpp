// The report pages: adding comments and lines only in design mode, a
// comment's text, face, style and colour, "Auto size" over the window's
// other comments, a line's arrows, width and pattern, and the line style
// lists that draw their items as lines.

#include "PageFixture.h"

#include "app/settings/ComboLineStyle.h"
#include "app/settings/DlgReport.h"
#include "app/settings/DlgReportCmnt.h"
#include "app/settings/DlgReportLine.h"
#include "app/settings/SettingsPageTable.h"
#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>

namespace {

using namespace pagetest;
using Cmnt = CDlgReportCmnt;
using Line = CDlgReportLine;

// Exercises the pages of a report, its comments and its lines by simulated input, and checks what
// the actions leave in the node's record. The fixture supplies a report with one comment and one
// line plus three screen fonts; tests set record fields, open a page, act on it and read the
// record back. The document's change counter shows whether an action was reported. The design mode
// and the font list live in shared program data, so they are put back when a test ends. A derived
// fixture draws list items into bitmaps and measures pixels.
struct ReportPages : ::testing::Test {
    ScriptedUser user;
    PageTree tree{0};
    RequestWindow window;
    CTreeData* report = nullptr;
    CTreeData* comment = nullptr;
    CTreeData* line = nullptr;

    ReportPages()
    {
        tree.AddDevice(2, "No1:TW8400");
        report = tree.Add(tree.window, TreeKind::kReport, "Memo");
        comment = AddComment("Note", 100, 200, 300, 260);
        line = tree.Add(report, TreeKind::kLine, "Line1");
        SysData().EnumScreenFonts({{"DejaVu Sans", "", ""}, {"DejaVu Serif", "", ""}, {"Mono", "", ""}});
    }
    // SysData() outlives the test: a design mode left at 1 or a leftover font list would change
    // what the next test's pages show.
    ~ReportPages() override
    {
        SysData().m_bDesignMode = 0;
        SysData().EnumScreenFonts({});
    }
    // Adds the comment under whatever report points at now, so a test can redirect it by assigning
    // that member. The rectangle is stored as four 32-bit values, 4 bytes apart, in the order
    // left, top, right, bottom; its height b - t is what the text height checks rely on.
    CTreeData* AddComment(const std::string& text, int32_t l, int32_t t, int32_t r, int32_t b)
    {
        CTreeData* c = tree.Add(report, TreeKind::kComment, text);
        const int32_t rect[] = {l, t, r, b};
        for (size_t i = 0; i < 4; ++i)
            c->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, rect[i]);
        return c;
    }
    std::string Face(const CTreeData& node) const
    {
        return platform::GetCp932Field(node.Record().data() + Cmnt::kFace, Cmnt::kFaceSize);
    }
};

TEST_F(ReportPages, CommentAndLineAreAddedOnlyInDesignMode)
{
    for (int design : {0, 1}) {
        // The mode is set before the page is built, since the page takes its buttons' state from
        // it while opening.
        SysData().m_bDesignMode = design;
        window.requests.clear();
        CDlgReport page(*report, &window);
        ShowPage(page);
        EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
        EXPECT_EQ(page.IsEnabled(CDlgReport::IDC_COMMENT), design == 1);
        EXPECT_EQ(page.IsEnabled(CDlgReport::IDC_LINE), design == 1);
        if (design == 0)
            continue;
        Click(page, CDlgReport::IDC_COMMENT);
        Click(page, CDlgReport::IDC_LINE);
        QApplication::processEvents();
        ASSERT_EQ(window.requests.size(), 2u);
        EXPECT_EQ(window.requests[0].code, uintptr_t(CDlgSettingsPage::kAddObject));
        EXPECT_EQ(window.requests[0].lParam, TreeKind::kComment);
        EXPECT_EQ(window.requests[1].lParam, TreeKind::kLine);
        // The mode switched off while the page is open: the buttons follow.
        SysData().m_bDesignMode = 0;
        // The test writes the flag directly, so the open page has to be told to read the mode
        // again.
        page.OnDesignModeChanged();
        EXPECT_FALSE(page.IsEnabled(CDlgReport::IDC_COMMENT));
        EXPECT_FALSE(page.IsEnabled(CDlgReport::IDC_LINE));
    }
}

TEST_F(ReportPages, TheProgramsTableMakesTheReportPages)
{
    CSettingsPageTable table;
    EXPECT_NE(dynamic_cast<CDlgReport*>(table.MakePage(SettingsPageKind::Report, *report, &window).get()), nullptr);
    EXPECT_NE(dynamic_cast<Cmnt*>(table.MakePage(SettingsPageKind::ReportCmnt, *comment, &window).get()), nullptr);
    EXPECT_NE(dynamic_cast<Line*>(table.MakePage(SettingsPageKind::ReportLine, *line, &window).get()), nullptr);
}

// A new text is stored bounded, never half a character, and keeps the
// comment's height for its next layout with the top-left corner in place.
TEST_F(ReportPages, ACommentsTextIsBoundedAndKeepsTheBoxHeight)
{
    // The name field takes 61 bytes of CP932. After 60 letters a two-byte character would end at
    // byte 62, so it is dropped together with the z behind it; after 59 letters it ends exactly at
    // 61 and stays, and only the z is lost.
    const std::string kana = "\xE3\x81\x82"; // one double-byte character in CP932
    struct Case {
        std::string typed;
        std::string stored; // CP932
    } cases[] = {
        {"Pump pressure", "Pump pressure"},
        {std::string(70, 'x'), std::string(61, 'x')},
        {std::string(60, 'y') + kana + "z", std::string(60, 'y')},
        {std::string(59, 'w') + kana + "z", std::string(59, 'w') + platform::Utf8ToCp932(kana)},
    };
    for (const Case& c : cases) {
        // Both fields start at values other than the expected ones, so the checks after typing
        // cannot pass on leftovers from the case before.
        comment->Record().SetI32(Cmnt::kSizeHandle, -1);
        comment->Record().SetI32(Cmnt::kTextHeight, 0);
        Cmnt page(*comment, &window);
        ShowPage(page);
        EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
        const int before = tree.doc.modified;
        Type(page, Cmnt::IDC_NAME, c.typed);
        EXPECT_EQ(comment->Record().RawName(), c.stored) << c.typed;
        EXPECT_EQ(comment->Record().I32(Cmnt::kSizeHandle), Cmnt::kTopLeftStays);
        // 60 is the bottom minus the top of the fixture's comment, 260 - 200.
        EXPECT_EQ(comment->Record().I32(Cmnt::kTextHeight), 60) << "the layout's height";
        EXPECT_GT(tree.doc.modified, before);
    }
    // Enter confirms the text as leaving the edit does.
    Cmnt page(*comment, &window);
    ShowPage(page);
    // TypeOnly leaves the focus in the edit, so it is the Return key that has to store the text.
    TypeOnly(page, Cmnt::IDC_NAME, "Valve");
    QTest::keyClick(page.Control(Cmnt::IDC_NAME), Qt::Key_Return);
    EXPECT_EQ(comment->Name(), "Valve");
}

TEST_F(ReportPages, AnUnknownFaceShowsNoneAndAChosenFaceIsStored)
{
    // The stored face is none of the fixture's three, so the list has no row for it and its
    // selection is -1. Opening the page must not write that missing choice into the record.
    platform::PutCp932Field(comment->Record().data() + Cmnt::kFace, Cmnt::kFaceSize, "Not On This Machine");
    comment->Record().SetI32(Cmnt::kStyle, 3);
    {
        Cmnt page(*comment, &window);
        ShowPage(page);
        EXPECT_EQ(page.GetCount(Cmnt::IDC_FONT), 3);
        EXPECT_EQ(page.GetCurSel(Cmnt::IDC_FONT), -1);
        EXPECT_EQ(page.GetCurSel(Cmnt::IDC_STYLE), 3);
        EXPECT_EQ(page.GetItemText(Cmnt::IDC_STYLE, 3), "Bold&Italic");
        EXPECT_EQ(Face(*comment), "Not On This Machine") << "kept until the user chooses";
        Choose(page, Cmnt::IDC_FONT, 1);
        Choose(page, Cmnt::IDC_STYLE, 1);
    }
    // Checked once the page is gone: closing it must not bring the old face or style back.
    EXPECT_EQ(Face(*comment), "DejaVu Serif");
    EXPECT_EQ(comment->Record().I32(Cmnt::kStyle), 1);
    Cmnt again(*comment, &window);
    ShowPage(again);
    EXPECT_EQ(again.GetCurSel(Cmnt::IDC_FONT), 1);
    EXPECT_EQ(again.GetCurSel(Cmnt::IDC_STYLE), 1);
}

TEST_F(ReportPages, AFaceLongerThanItsFieldIsCutBeforeACharacter)
{
    // 31 double-byte characters and one more: 64 bytes, the field holds 63.
    std::string face;
    for (int i = 0; i < 32; ++i)
        face += "\xE3\x81\x82";
    SysData().EnumScreenFonts({{face, "", ""}});
    Cmnt page(*comment, &window);
    ShowPage(page);
    Choose(page, Cmnt::IDC_FONT, 0);
    // Read raw, because the byte count matters: 31 characters take 62 bytes, and the 32nd would
    // need bytes 63 and 64. In UTF-8 the same characters take 3 bytes each, hence the cut at 31 *
    // 3 = 93.
    const std::string stored(platform::RawField(comment->Record().data() + Cmnt::kFace, Cmnt::kFaceSize));
    EXPECT_EQ(stored.size(), 62u);
    EXPECT_EQ(platform::Cp932ToUtf8(stored), face.substr(0, 31 * 3));
}

TEST_F(ReportPages, TheColourDialogStoresItsColourAndCancelLeavesTheRecord)
{
    // Both pages are driven through their base class CDlgReportObject, which holds the colour
    // field and button for comments and lines alike.
    for (CTreeData* node : {comment, line}) {
        node->Record().SetU32(CDlgReportObject::kColor, 0x00123456);
        std::unique_ptr<CDlgReportObject> page;
        if (node == comment)
            page = std::make_unique<Cmnt>(*node, &window);
        else
            page = std::make_unique<Line>(*node, &window);
        ShowPage(*page);
        EXPECT_EQ(page->ShownColor(), 0x00123456u);
        const std::vector<uint8_t> before = Bytes(*node);
        const int modified = tree.doc.modified;
        user.ExpectColor(std::nullopt);
        Click(*page, CDlgReportObject::IDC_COLOR);
        EXPECT_EQ(Bytes(*node), before) << "Cancel leaves the record byte for byte";
        EXPECT_EQ(tree.doc.modified, modified);
        user.ExpectColor(0x000000FF);
        Click(*page, CDlgReportObject::IDC_COLOR);
        EXPECT_EQ(node->Record().U32(CDlgReportObject::kColor), 0x000000FFu);
        EXPECT_EQ(page->ShownColor(), 0x000000FFu);
        EXPECT_GT(tree.doc.modified, modified);
    }
}

TEST_F(ReportPages, AutoSizeGivesTheOtherCommentsThisOnesHeight)
{
    struct Case {
        const char* what;
        int others;     // further comments beside the one the page shows
        bool withLine;  // the report's line stays as it is
    } cases[] = {{"alone", 0, false}, {"beside a line", 0, true}, {"with two others", 2, true}};
    for (const Case& c : cases) {
        // A fresh report of the window for each case.
        CTreeData* own = tree.Add(tree.window, TreeKind::kReport, c.what);
        // AddComment works on this member, so the comments below land in the new report and not
        // beside those of earlier cases.
        report = own;
        CTreeData* shown = AddComment("Shown", 100, 400, 300, 480); // 80 high
        std::vector<CTreeData*> others;
        // The others are 30 high, so a height of 80 in their records can only come from the shown
        // comment.
        for (int i = 0; i < c.others; ++i)
            others.push_back(AddComment("Other" + std::to_string(i), 500, 100 + 100 * i, 700, 130 + 100 * i));
        CTreeData* lineHere = c.withLine ? tree.Add(own, TreeKind::kLine, "L") : nullptr;
        const std::vector<uint8_t> shownBefore = Bytes(*shown);
        const std::vector<uint8_t> lineBefore = lineHere ? Bytes(*lineHere) : std::vector<uint8_t>{};

        Cmnt page(*shown, &window);
        ShowPage(page);
        const int modified = tree.doc.modified;
        Click(page, Cmnt::IDC_AUTO_SIZE);
        EXPECT_GT(tree.doc.modified, modified) << c.what << ": reported even when nothing changed";
        // The shown comment already has the height it hands out; its own record stays untouched,
        // even the fields the others receive.
        EXPECT_EQ(Bytes(*shown), shownBefore) << c.what;
        if (lineHere) {
            EXPECT_EQ(Bytes(*lineHere), lineBefore) << c.what;
        }
        for (CTreeData* o : others) {
            EXPECT_EQ(o->Record().I32(Cmnt::kSizeHandle), Cmnt::kTopLeftStays) << c.what;
            EXPECT_EQ(o->Record().I32(Cmnt::kTextHeight), 80) << c.what;
        }
    }
}

TEST_F(ReportPages, ArrowsFlippedTwiceReturnToTheStart)
{
    // Bit 0x10 is the end arrow and 0x20 the start arrow; a click flips its own bit. From 0x10,
    // start gives 0x30 and end then gives 0x20; from 0x31, end gives 0x21 and start leaves 0x01.
    struct Case {
        uint32_t start;
        std::vector<int> clicks;
        uint32_t end;
    } cases[] = {
        {0x00, {Line::IDC_ARROW_END}, 0x10},
        {0x00, {Line::IDC_ARROW_START}, 0x20},
        {0x00, {Line::IDC_ARROW_END, Line::IDC_ARROW_END}, 0x00},
        {0x30, {Line::IDC_ARROW_END, Line::IDC_ARROW_END}, 0x30},
        {0x20, {Line::IDC_ARROW_START, Line::IDC_ARROW_START}, 0x20},
        {0x10, {Line::IDC_ARROW_START, Line::IDC_ARROW_END}, 0x20},
        {0x31, {Line::IDC_ARROW_END, Line::IDC_ARROW_START}, 0x01}, // other bits are left alone
    };
    for (const Case& c : cases) {
        line->Record().SetU32(Line::kArrows, c.start);
        const std::vector<uint8_t> before = Bytes(*line);
        Line page(*line, &window);
        ShowPage(page);
        EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
        const int endShown = page.GetToggle(Line::IDC_ARROW_END);
        const int startShown = page.GetToggle(Line::IDC_ARROW_START);
        EXPECT_EQ(endShown, (c.start & 0x10) ? 1 : 0);
        EXPECT_EQ(startShown, (c.start & 0x20) ? 1 : 0);
        for (int id : c.clicks)
            Click(page, id);
        EXPECT_EQ(line->Record().U32(Line::kArrows), c.end) << c.start;
        EXPECT_EQ(page.GetToggle(Line::IDC_ARROW_END), (c.end & 0x10) ? 1 : 0) << c.start;
        EXPECT_EQ(page.GetToggle(Line::IDC_ARROW_START), (c.end & 0x20) ? 1 : 0) << c.start;
        // When the clicks cancel out, the whole record has to match, not just the arrow bits.
        if (c.end == c.start) {
            EXPECT_EQ(Bytes(*line), before) << c.start;
        }
    }
}

TEST_F(ReportPages, ALinesWidthPatternAndNameAreStored)
{
    line->Record().SetI32(Line::kWidth, 2);
    line->Record().SetI32(Line::kPattern, 3);
    {
        Line page(*line, &window);
        ShowPage(page);
        EXPECT_EQ(page.GetCurSel(Line::IDC_WIDTH), 2);
        EXPECT_EQ(page.GetCurSel(Line::IDC_PATTERN), 3);
        EXPECT_EQ(page.GetCount(Line::IDC_WIDTH), 5);
        Choose(page, Line::IDC_WIDTH, 4);
        Choose(page, Line::IDC_PATTERN, 1);
        Type(page, Line::IDC_NAME, std::string(70, 'n'));
        const int modified = tree.doc.modified;
        // The 70 typed letters have to count as equal to the 61 that were stored. The edit is
        // emptied and refilled key by key on the way, and those passing texts must not be reported
        // as changes either.
        Type(page, Line::IDC_NAME, std::string(70, 'n'));
        EXPECT_EQ(tree.doc.modified, modified) << "the same name again changes nothing";
        Click(page, Line::IDC_DELETE);
        QApplication::processEvents();
        ASSERT_EQ(window.requests.size(), 1u);
        EXPECT_EQ(window.requests[0].code, uintptr_t(CDlgSettingsPage::kDeleteSelected));
    }
    EXPECT_EQ(line->Record().I32(Line::kWidth), 4);
    EXPECT_EQ(line->Record().I32(Line::kPattern), 1);
    EXPECT_EQ(line->Record().RawName(), std::string(61, 'n'));
    // A width or pattern from a file beyond the lists shows the nearest row and stays.
    line->Record().SetI32(Line::kWidth, 99);
    line->Record().SetI32(Line::kPattern, -7);
    Line page(*line, &window);
    ShowPage(page);
    // The lists have rows 0 to 4, so 99 shows row 4 and -7 shows row 0. Writing the shown row back
    // on opening would lose what the file held.
    EXPECT_EQ(page.GetCurSel(Line::IDC_WIDTH), 4);
    EXPECT_EQ(page.GetCurSel(Line::IDC_PATTERN), 0);
    EXPECT_EQ(line->Record().I32(Line::kWidth), 99);
}

// ---- the line style list's drawing ----------------------------------------------------------------

struct LineStyleList : ReportPages {
    static constexpr int kW = 120, kH = 20;
    // Item index drawn as the page's list id draws it; the bitmap.
    platform::Bitmap Draw(CComboLineStyle& list, int index, bool selected)
    {
        platform::Bitmap bitmap;
        EXPECT_TRUE(bitmap.Create(kW, kH));
        platform::DrawContext dc(bitmap);
        // Green is neither of the two colours the items are drawn in, so a pixel still green was
        // not painted by the list.
        dc.FillSolidRect(platform::Rect{0, 0, kW, kH}, platform::RGB(0, 255, 0));
        platform::DrawItemInfo info;
        info.rect = platform::Rect{0, 0, kW, kH};
        info.item = index;
        info.selected = selected;
        list.DrawItem(dc, info);
        return bitmap;
    }
    // The thickest run of colour down a column of the bitmap.
    static int Thickness(const platform::Bitmap& b, platform::COLORREF colour)
    {
        // Runs are counted downwards because the samples are horizontal lines. Taking the largest
        // over all columns gives the line's width even for a broken pattern, whose gaps only add
        // columns without the colour.
        int thickest = 0;
        for (int x = 0; x < b.Width(); ++x) {
            int run = 0;
            for (int y = 0; y < b.Height(); ++y) {
                run = b.GetPixel(x, y) == colour ? run + 1 : 0;
                thickest = std::max(thickest, run);
            }
        }
        return thickest;
    }
    static int Count(const platform::Bitmap& b, platform::COLORREF colour)
    {
        int n = 0;
        for (int x = 0; x < b.Width(); ++x)
            for (int y = 0; y < b.Height(); ++y)
                n += b.GetPixel(x, y) == colour ? 1 : 0;
        return n;
    }
};

TEST_F(LineStyleList, StyleSamplesAreDrawnAtTheChosenWidth)
{
    line->Record().SetI32(Line::kWidth, 2);
    Line page(*line, &window);
    ShowPage(page);
    // Row 2 of the width list means 3 pixels, and each of the five patterns has to keep that
    // thickness.
    for (int style = 0; style < 5; ++style)
        EXPECT_EQ(Thickness(Draw(page.PatternList(), style, false), 0), 3) << style;
    for (int width = 0; width < 5; ++width)
        EXPECT_EQ(Thickness(Draw(page.WidthList(), width, false), 0), width + 1) << width;
    // The width list's choice redraws the samples at the new width.
    Choose(page, Line::IDC_WIDTH, 0);
    // Row 0 means 1 pixel; the open page's pattern list has to follow without the page being
    // opened again.
    EXPECT_EQ(Thickness(Draw(page.PatternList(), 1, false), 0), 1);
}

TEST_F(LineStyleList, ASelectedItemIsWhiteOnBlackAndAnItemOutsideTheListDrawsNothing)
{
    Line page(*line, &window);
    ShowPage(page);
    const platform::Bitmap plain = Draw(page.WidthList(), 1, false);
    EXPECT_EQ(plain.GetPixel(1, 1), platform::RGB(255, 255, 255));
    EXPECT_EQ(plain.GetPixel(kW / 2, kH / 2), 0u);
    EXPECT_EQ(plain.GetPixel(2, kH / 2), platform::RGB(255, 255, 255)) << "4 pixels clear of the left edge";
    const platform::Bitmap selected = Draw(page.WidthList(), 1, true);
    EXPECT_EQ(selected.GetPixel(1, 1), 0u);
    EXPECT_EQ(selected.GetPixel(kW / 2, kH / 2), platform::RGB(255, 255, 255));
    // Rows run from 0 to 4, so -1 and 5 are the nearest misses. All 120 * 20 = 2400 pixels must
    // keep the green that Draw filled in.
    for (int index : {-1, 5, 99})
        EXPECT_EQ(Count(Draw(page.PatternList(), index, false), platform::RGB(0, 255, 0)), kW * kH) << index;
}

} // namespace
