// The cursor read-out dialog: the cursors' times in 64 bits and in the
// window's unit, each checked channel's values at the cursors in its colour
// and unit, placeholders for channels the tables do not have, the scroll
// range that more than four channels open, and the scrolling itself.
#include "AnalyseViewFixture.h"

#include "app/analysis/DlgData.h"
#include "app/draw/DrawPrimitives.h"
#include "calc/CalcInf.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <set>

namespace {

using namespace anatest;

struct Texts : platform::DrawRecorder {
    void OnText(std::string_view text, const platform::Rect&, platform::COLORREF colour) override
    {
        seen.insert(std::string(text));
        colours[std::string(text)] = colour;
    }
    std::set<std::string> seen;
    std::map<std::string, platform::COLORREF> colours;
};

struct DlgDataCase : ViewCase {
    DlgDataCase() { host.realCalc = true; }
    CTreeData* Open(std::vector<std::pair<int, int>> channels)
    {
        Make(100000, [](int ch, int64_t i) { return double(ch) * 10.0 + double(i) / 1000.0; }, 3);
        CTreeData* sheet = AddSheet(TreeKind::kYtSheet, {0, 0, 1000, 1000}, std::move(channels));
        sheet->Record().SetI64(SheetField::kCursorA, 100);
        sheet->Record().SetI64(SheetField::kCursorB, 40);
        return sheet;
    }
};

TEST(DlgDataTimes, TimesAreSixtyFourBitInTheWindowsUnit)
{
    const struct {
        int64_t sample, interval;
        int unit;
        const char* text;
    } cases[] = {
        {100000000, 1001, -1, "100100000000 us"}, // 10^8 samples of 1,001 us: beyond 32 bits
        {-12, 10, 0, "-120 ms"},
        {3, 2, 1, "6 s"},
        {3, 2, 7, "6"},
        {INT64_MAX, 2, -1, "9223372036854775807 us"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgData::TimeText(c.sample, c.interval, c.unit), c.text);
}

// A formula channel whose formula does not work shows its error in the
// read-out as the data table shows it, whole, not a value of 0.
TEST_F(DlgDataCase, AFormulaThatFailsShowsItsErrorNotZero)
{
    CTreeData* sheet = Open({{1, 0}});
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
    inf.SetFormula("val(1,1)*(2");
    host.calc->calc.AddCalcCh(&inf, 1);
    host.calc->calc.ResetCalc();
    doc->GetCalcDispData()->Init();
    std::vector<DISP_BLOCK> blocks;
    doc->GetCalcDispData()->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks);
    doc->ShowDataDialog(*sheet);
    CDlgData* dlg = doc->GetDataDialog();
    ASSERT_NE(dlg, nullptr);
    const std::vector<CDlgData::Row> rows = dlg->Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[0], "ERROR(1007)");
    EXPECT_EQ(rows[0].cells[1], "ERROR(1007)");
    EXPECT_EQ(rows[0].cells[2], "-------");
}

TEST_F(DlgDataCase, TheReadoutShowsTheCursorsAndEachCheckedChannel)
{
    CTreeData* sheet = Open({{0, 0}, {0, 2}, {0, 99}, {1, 5}, {1, 0}});
    // Calculation channel 1 (the entry's pair (1, 0): one device).
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
    inf.SetFormula("val(1,1)");
    inf.SetUnit("mV");
    inf.SetColour(0xFFFFFF); // the window's own colour
    host.calc->calc.AddCalcCh(&inf, 1);
    host.calc->calc.ResetCalc();
    doc->GetCalcDispData()->Init();
    // The calculation cache takes the manager's channels on a table read (the sheet's paint).
    std::vector<DISP_BLOCK> blocks;
    doc->GetCalcDispData()->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks);
    sheet->GetChild(1)->Record().SetCheck(0); // channel 3 not checked: no row
    doc->ShowDataDialog(*sheet);
    CDlgData* dlg = doc->GetDataDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Title(), "Cursor View( Y-T1 )");
    EXPECT_EQ(dlg->TimeTexts(), (std::array<std::string, 3>{"100 ms", "40 ms", "-60 ms"})) << "cursor 2 left of cursor 1";

    const std::vector<CDlgData::Row> rows = dlg->Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cells, (std::array<std::string, 4>{"10.1000", "10.0400", "-0.0600", "V"}));
    EXPECT_EQ(rows[0].colour, RangedDevice::kColours[0]);
    EXPECT_EQ(rows[1].cells, (std::array<std::string, 4>{"-------", "-------", "-------", "[]"}))
        << "a channel beyond the device's table";
    EXPECT_EQ(rows[1].colour, 0u);
    EXPECT_EQ(rows[2].cells, (std::array<std::string, 4>{"-------", "-------", "-------", "[]"}))
        << "a calculation channel the manager does not have";
    EXPECT_EQ(rows[3].cells[3], "mV");
    EXPECT_EQ(rows[3].colour, VisibleColour(0xFFFFFF, 0xFFFFFF)) << "a white channel in a shade that shows";
    EXPECT_NE(rows[3].colour, 0xFFFFFFu);
    double a = 0.0, b = 0.0;
    host.calc->calc.DoCalc(1, 100, &a, 0, 0);
    host.calc->calc.DoCalc(1, 40, &b, 0, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%-.4f", a);
    EXPECT_EQ(rows[3].cells[0], text) << "the calculation's value at cursor 1";
    std::snprintf(text, sizeof text, "%-.4f", b);
    EXPECT_EQ(rows[3].cells[1], text);

    // What the window draws.
    platform::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(400, 250));
    platform::DrawContext dc(bitmap);
    Texts texts;
    dc.SetRecorder(&texts);
    dlg->Paint(dc, 400, 250);
    for (const char* t : {"X1", "X2", "|X2-X1|", "100 ms", "-60 ms", "y1", "y2", "y2-y1", "Y axis units", "-------",
                          "[]", "mV", "10.0400"})
        EXPECT_EQ(texts.seen.count(t), 1u) << t;
    EXPECT_EQ(texts.colours["V"], RangedDevice::kColours[0]) << "each row in its channel's colour";
    EXPECT_EQ(texts.colours["mV"], VisibleColour(0xFFFFFF, 0xFFFFFF));
    EXPECT_EQ(texts.colours["[]"], 0u);
}

TEST_F(DlgDataCase, MoreThanFourChannelsScrollAndTheScrollingStopsAtItsEnds)
{
    CTreeData* sheet = Open({{0, 0}, {0, 1}, {0, 2}});
    doc->ShowDataDialog(*sheet);
    CDlgData* dlg = doc->GetDataDialog();
    platform::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(400, 250));
    platform::DrawContext dc(bitmap);
    dlg->Paint(dc, 400, 250);
    EXPECT_EQ(dlg->ScrollMax(), 0) << "three channels fit";

    for (int c = 0; c < 3; ++c)
        AddSheet(TreeKind::kYtSheet, {0, 0, 10, 10}, {}); // other sheets change nothing
    for (int c = 0; c < 3; ++c) {
        CTreeRecord rec;
        rec.SetKind(TreeKind::kYtChannel);
        rec.SetCheck(kTreeChecked);
        rec.SetI32(SheetChannelField::kChannel, c);
        new CTreeData(sheet, &rec, nullptr);
    }
    dlg->Paint(dc, 400, 250);
    EXPECT_EQ(dlg->ScrollMax(), (250 - 10) * (6 - 4) / 8);
    const struct {
        int code;
        int position;
    } steps[] = {
        {platform::SB_LINEDOWN, 1}, {platform::SB_PAGEDOWN, 11}, {platform::SB_BOTTOM, 60},
        {platform::SB_LINEDOWN, 60}, {platform::SB_PAGEDOWN, 60}, {platform::SB_ENDSCROLL, 60},
        {platform::SB_TOP, 0}, {platform::SB_LINEUP, 0}, {platform::SB_THUMBTRACK, 25},
    };
    for (const auto& s : steps) {
        dlg->OnVScroll(s.code, 25);
        EXPECT_EQ(dlg->ScrollPos(), s.position) << "code " << s.code;
    }
    // Closing it (its close box) leaves no dialog for the document.
    dlg->Close();
    EXPECT_EQ(doc->GetDataDialog(), nullptr);
}

} // namespace
