// The display page and the report objects in the program a user starts,
// with the simulated instrument: the page's Y-T, X-Y and digital buttons
// add their sheets to the display in both windows; in the acquisition
// window the start and end typed move the range its sheets show; a comment
// is drawn whole inside its box in the face chosen for it; a new line shows
// on the analysis window's white sheets.

#include "SettingsRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/settings/DlgDispRoot.h"
#include "app/settings/DlgReport.h"
#include "app/settings/DlgReportCmnt.h"
#include "app/settings/LiveShownRange.h"
#include "app/settings/tests/PageInput.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/ShellIds.h"
#include "platform/ui/ChildFrame.h"

#include <QImage>

namespace {

using namespace pagetest;
using D = CDlgDispRoot;
using Cmnt = CDlgReportCmnt;
namespace WF = WindowField;

constexpr platform::COLORREF kCommentColour = 0x00207FD0;

platform::Rect PixelsOf(const CTreeData& node, int inflate = 0)
{
    const TreeRect r = node.ObjectRect().Normalized();
    return {r.left - inflate, r.top - inflate, r.right + inflate, r.bottom + inflate};
}

// The columns and rows of img inside r that hold colour.
platform::Rect ColourBounds(const QImage& img, platform::COLORREF colour, const platform::Rect& r)
{
    const QRgb want = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    platform::Rect ink{r.right, r.bottom, r.left - 1, r.top - 1};
    for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// The first shown data item of the display's first shown Y-T sheet, whose
// drawing notes the samples it shows; null when there is none.
CTreeData* FirstShownYtItem(CTreeData* display)
{
    for (CTreeData* s = display->FindNthChildOfKind(TreeKind::kSheetGroup, 0)->FirstChild(); s; s = s->Next())
        if (s->Kind() == TreeKind::kYtSheet && s->GetCheck() != 0)
            for (CTreeData* c = s->FirstChild(); c; c = c->Next())
                if (c->GetCheck() != 0)
                    return c;
    return nullptr;
}

struct DisplayPageRoad : SettingsRoad {
    QImage Drawn(QWidget* client)
    {
        client->update();
        Settle(300);
        return client->grab().toImage();
    }
    // Clicks each add button of page's display and checks that the sheet of
    // its kind joins the display's sheet group and is drawn by view.
    void AddEachSheet(const std::function<D*()>& page, CTreeData* display, QWidget* client, const char* where)
    {
        CTreeData* group = display->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        ASSERT_NE(group, nullptr);
        for (const auto& [id, kind] : {std::pair{D::IDC_ADD_YT, TreeKind::kYtSheet},
                                       std::pair{D::IDC_ADD_XY, TreeKind::kXySheet},
                                       std::pair{D::IDC_ADD_DIGITAL, TreeKind::kDigitalSheet}}) {
            D* p = page();
            ASSERT_NE(p, nullptr) << where;
            ASSERT_TRUE(p->IsEnabled(id)) << where << " " << id;
            const int before = group->CountChildren();
            Click(*p, id);
            ASSERT_TRUE(WaitFor([&] { return group->CountChildren() == before + 1; }, 5000)) << where << " " << id;
            CTreeData* sheet = group->LastChild();
            EXPECT_EQ(sheet->Kind(), kind) << where;
            Drawn(client);
            EXPECT_TRUE(WaitFor([&] { return !PixelsOf(*sheet).IsEmpty(); }, 5000))
                << where << ": the window draws the new sheet " << sheet->Name();
        }
    }
};

TEST_F(DisplayPageRoad, TheAddButtonsAddSheetsAndStartAndEndMoveTheLiveRange)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    ASSERT_EQ(App().GetConnectMode(), 1) << "the instrument's interface";
    CTreeData* display = doc->ActiveWindow();
    auto* page = OpenPage<D>(display);
    ASSERT_NE(page, nullptr);
    for (int id : {D::IDC_START, D::IDC_END})
        EXPECT_TRUE(page->IsEnabled(id)) << id;
    EXPECT_FALSE(page->IsEnabled(D::IDC_CURSOR));
    Shot(MainWindow(), "display-page-acquisition");
    Shot(page->Widget(), "display-page-acquisition-alone");
    QWidget* client = doc->View()->Client();
    AddEachSheet([&] { return dynamic_cast<D*>(doc->OpenPage()); }, display, client, "acquisition");
    Shot(MainWindow(), "display-page-acquisition-sheets-added");

    // A sheet shows 40 samples; a recording leaves more than that held.
    page = OpenPage<D>(display);
    ASSERT_NE(page, nullptr);
    Type(*page, D::IDC_POINTS, "40");
    CTreeRecord& w = doc->WindowRoot()->Record();
    ASSERT_EQ(w.I64(WF::kDisplayCount), 40);
    const std::string smf = RecordOneRun(3'000'000, kScanMs, folder.Path("records"), "Live");
    ASSERT_FALSE(smf.empty());
    int64_t b = 0, h = 0;
    ASSERT_TRUE(WaitFor([&] { return doc->HeldSamples(b, h) && h >= 100; }, 10000)) << h;
    page = OpenPage<D>(display);
    ASSERT_NE(page, nullptr);
    const int64_t newest = b + h - 1;
    EXPECT_EQ(page->GetText(D::IDC_END), std::to_string(newest));
    EXPECT_EQ(page->GetText(D::IDC_START), std::to_string(newest - 39));

    CTreeData* item = FirstShownYtItem(display);
    ASSERT_NE(item, nullptr);
    const QImage following = Drawn(client);
    EXPECT_EQ(item->Record().I64(SheetChannelField::kEndSample), newest + 1);

    // The start typed: the sheets show from there to the end.
    Type(*page, D::IDC_START, std::to_string(b + 10));
    EXPECT_EQ(doc->ShownFirst(), b + 10);
    EXPECT_EQ(w.I64(WF::kDisplayCount), newest - b - 9);
    const QImage moved = Drawn(client);
    Shot(MainWindow(), "display-page-acquisition-start-moved");
    EXPECT_EQ(item->Record().I64(SheetChannelField::kEndSample), newest + 1);
    EXPECT_EQ(item->Record().I64(SheetChannelField::kFirstShown), b + 10);
    EXPECT_NE(moved, following) << "the window shows another range";
    // The end typed: the sheets end there.
    Type(*page, D::IDC_END, std::to_string(b + 30));
    EXPECT_EQ(w.I64(WF::kDisplayCount), 21);
    Drawn(client);
    EXPECT_EQ(item->Record().I64(SheetChannelField::kEndSample), b + 31);
    EXPECT_EQ(page->GetText(D::IDC_START), std::to_string(b + 10));
    EXPECT_EQ(page->GetText(D::IDC_END), std::to_string(b + 30));
    Shot(MainWindow(), "display-page-acquisition-range-moved");
    // An end beyond the newest sample: the window follows its newest samples again.
    Type(*page, D::IDC_END, std::to_string(newest + 1000));
    EXPECT_EQ(doc->ShownFirst(), LiveShownRange::kFollowNewest);
    Drawn(client);
    EXPECT_EQ(item->Record().I64(SheetChannelField::kEndSample), newest + 1);

    // The analysis window of the recording: its display page adds the sheets too.
    CAnalyseDispView* view = OpenAnalysisWindow(smf);
    ASSERT_NE(view, nullptr);
    CAnalyseDoc* analysis = AnalysisDocument();
    CTreeData* anaDisplay = analysis->GetActiveDisplayNode();
    ASSERT_NE(anaDisplay, nullptr);
    auto* anaPage = OpenAnalysisPage<D>(analysis, anaDisplay);
    ASSERT_NE(anaPage, nullptr);
    EXPECT_TRUE(anaPage->IsEnabled(D::IDC_CURSOR)) << "an analysis window has a data cursor";
    Settle(200);
    Shot(MainWindow(), "display-page-analysis");
    Shot(anaPage->Widget(), "display-page-analysis-alone");
    AddEachSheet([&] { return dynamic_cast<D*>(analysis->GetSettingsPage()); }, anaDisplay, view->Client(),
                 "analysis");
    Shot(MainWindow(), "display-page-analysis-sheets-added");
}

// While a recording runs: the page's range follows the newest samples, a
// start typed holds the sheets where it says while samples keep arriving,
// and an end typed beyond the newest sample lets them follow again.
TEST_F(DisplayPageRoad, WhileRecordingATypedStartHoldsTheSheetsAndAnEndAtTheNewestFollowsAgain)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    CTreeData* display = doc->ActiveWindow();
    auto* page = OpenPage<D>(display);
    ASSERT_NE(page, nullptr);
    Type(*page, D::IDC_POINTS, "40");
    CTreeData* item = FirstShownYtItem(display);
    ASSERT_NE(item, nullptr);
    const auto shownEnd = [&] { return item->Record().I64(SheetChannelField::kEndSample); };

    SetRuns(1, 60'000'000, kScanMs, folder.Path("records"), "Moving");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000));
    int64_t b = 0, h = 0;
    ASSERT_TRUE(WaitFor([&] { return doc->HeldSamples(b, h) && h >= 100; }, 20000));
    page = dynamic_cast<D*>(doc->OpenPage());
    ASSERT_NE(page, nullptr);
    // The page's range moves on with the samples.
    const std::string endBefore = page->GetText(D::IDC_END);
    EXPECT_TRUE(WaitFor([&] { return page->GetText(D::IDC_END) != endBefore; }, 10000)) << endBefore;

    // A start typed: the sheets hold their range while the samples go on.
    ASSERT_TRUE(doc->HeldSamples(b, h));
    const int64_t typedStart = b + 20;
    Type(*page, D::IDC_START, std::to_string(typedStart));
    ASSERT_EQ(doc->ShownFirst(), typedStart);
    const std::string heldEnd = page->GetText(D::IDC_END);
    ASSERT_TRUE(WaitFor([&] { return shownEnd() == std::stoll(heldEnd) + 1; }, 5000)) << shownEnd();
    const int64_t newestThen = b + h - 1;
    ASSERT_TRUE(WaitFor([&] { return doc->HeldSamples(b, h) && b + h - 1 > newestThen + 50; }, 20000));
    Drawn(doc->View()->Client());
    EXPECT_EQ(shownEnd(), std::stoll(heldEnd) + 1) << "the sheets stay where the start put them";
    EXPECT_EQ(page->GetText(D::IDC_START), std::to_string(typedStart));
    EXPECT_EQ(page->GetText(D::IDC_END), heldEnd);
    Shot(MainWindow(), "display-page-acquisition-held-while-recording");

    // An end beyond the newest sample: the sheets follow the samples again.
    Type(*page, D::IDC_END, "999999999");
    EXPECT_EQ(doc->ShownFirst(), LiveShownRange::kFollowNewest);
    const int64_t followedFrom = b + h;
    EXPECT_TRUE(WaitFor([&] { return shownEnd() > followedFrom; }, 10000)) << shownEnd();

    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 30000));
}

TEST_F(DisplayPageRoad, ACommentIsDrawnWholeInItsChosenFaceAndANewLineShowsOnWhiteSheets)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    if (!SysData().IsDesignMode()) {
        ASSERT_TRUE(Frame().SendCommand(ID_DESIGN_MODE));
    }
    CTreeData* report = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kReport, 0);
    ASSERT_NE(report, nullptr);
    auto* reportPage = OpenPage<CDlgReport>(report);
    ASSERT_NE(reportPage, nullptr);
    const int before = report->CountChildren();
    Click(*reportPage, CDlgReport::IDC_COMMENT);
    ASSERT_TRUE(WaitFor([&] { return report->CountChildren() == before + 1; }));
    CTreeData* comment = report->LastChild();
    auto* cmnt = OpenPage<Cmnt>(comment);
    ASSERT_NE(cmnt, nullptr);
    // Wide characters, bold and italic: the widest a text gets for its length.
    Type(*cmnt, Cmnt::IDC_NAME, "WMW Tank MWM");
    ui.ExpectColor(kCommentColour);
    Click(*cmnt, Cmnt::IDC_COLOR);
    Choose(*cmnt, Cmnt::IDC_STYLE, 3);
    QWidget* client = doc->View()->Client();
    const platform::Rect box = [&] {
        Drawn(client);
        return PixelsOf(*comment);
    }();
    ASSERT_FALSE(box.IsEmpty());
    const platform::Rect around{box.left - 40, box.top - 20, box.right + 40, box.bottom + 20};
    const QImage plain = Drawn(client);
    const platform::Rect ink = ColourBounds(plain, kCommentColour, around);
    ASSERT_LT(ink.left, ink.right) << "the comment is drawn";
    EXPECT_GT(ink.left, box.left) << "no glyph cut at the box's left edge";
    EXPECT_LT(ink.right, box.right) << "no glyph cut at the box's right edge";
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.bottom, box.bottom);

    // The generic serif face, as the machine lists it.
    int serif = -1;
    for (int row = 0; row < cmnt->GetCount(Cmnt::IDC_FONT); ++row)
        if (cmnt->GetItemText(Cmnt::IDC_FONT, row) == "Serif")
            serif = row;
    ASSERT_GE(serif, 0) << "the machine lists a generic serif face";
    Choose(*cmnt, Cmnt::IDC_FONT, serif);
    const QImage chosen = Drawn(client);
    Shot(MainWindow(), "comment-chosen-face");
    const QRect inBox(box.left, box.top, box.Width(), box.Height());
    EXPECT_NE(chosen.copy(inBox), plain.copy(inBox)) << "drawn in the chosen face, not the default one";
    const platform::Rect inkChosen = ColourBounds(chosen, kCommentColour, around);
    EXPECT_GT(inkChosen.left, box.left);
    EXPECT_LT(inkChosen.right, box.right);

    // In the analysis window of a recording, a new line is black on its white sheets.
    const std::string smf = RecordOneRun(300000, kScanMs, folder.Path("records"), "Lines");
    ASSERT_FALSE(smf.empty());
    CAnalyseDispView* view = OpenAnalysisWindow(smf);
    ASSERT_NE(view, nullptr);
    CAnalyseDoc* analysis = AnalysisDocument();
    CTreeData* anaReport = analysis->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kReport, 0);
    ASSERT_NE(anaReport, nullptr);
    const int lines = anaReport->CountChildren();
    if (!SysData().IsDesignMode()) {
        ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    }
    auto* anaPage = OpenAnalysisPage<CDlgReport>(analysis, anaReport);
    ASSERT_NE(anaPage, nullptr);
    const QImage without = Drawn(view->Client());
    Click(*anaPage, CDlgReport::IDC_LINE);
    ASSERT_TRUE(WaitFor([&] { return anaReport->CountChildren() == lines + 1; }));
    CTreeData* line = anaReport->LastChild();
    ASSERT_EQ(line->Kind(), TreeKind::kLine);
    EXPECT_EQ(line->Record().U32(640), 0x000000u);
    // Out of design mode, so that no selection frame is drawn over it.
    ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    const QImage with = Drawn(view->Client());
    Shot(MainWindow(), "line-on-white-sheet");
    const platform::Rect stroke = PixelsOf(*line, 2);
    ASSERT_FALSE(stroke.IsEmpty());
    const int black = ColumnsWithColour(with, 0x000000, stroke) - ColumnsWithColour(without, 0x000000, stroke);
    EXPECT_GT(black, (stroke.Width() - 4) / 2) << "the line shows on the white sheet";
}

} // namespace
