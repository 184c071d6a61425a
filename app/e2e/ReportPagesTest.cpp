// The report pages in the program a user starts, with the simulated
// instrument: a comment and a line added from the report's page in design
// mode, given their text, colours, arrow and width on their own pages, the
// comment moved with the mouse; the project saved and opened again draws
// both where they were put, and so does the analysis window of a recording
// made with that project.

#include "SettingsRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/settings/DlgReport.h"
#include "app/settings/DlgReportCmnt.h"
#include "app/settings/DlgReportLine.h"
#include "app/settings/tests/PageInput.h"
#include "app/shell/ShellIds.h"
#include "platform/ui/ChildFrame.h"

#include <QImage>

namespace {

using namespace pagetest;
using Cmnt = CDlgReportCmnt;
using Line = CDlgReportLine;

// Colours no sheet of the window draws with.
constexpr platform::COLORREF kCommentColour = 0x00207FD0;
constexpr platform::COLORREF kLineColour = 0x00C04010;

struct Layout {
    int32_t l, t, r, b;
    bool operator==(const Layout&) const = default;
};

Layout LayoutOf(const CTreeData& node)
{
    const CTreeRecord& r = node.Record();
    const size_t o = CTreeRecord::kLayoutRect;
    return {r.I32(o), r.I32(o + 4), r.I32(o + 8), r.I32(o + 12)};
}

platform::Rect PixelsOf(const CTreeData& node, int inflate = 0)
{
    const TreeRect r = node.ObjectRect().Normalized();
    return {r.left - inflate, r.top - inflate, r.right + inflate, r.bottom + inflate};
}

struct ReportRoad : SettingsRoad {
    QWidget* Client() { return doc->View()->Client(); }
    QImage Drawn(QWidget* client)
    {
        client->update();
        Settle(300);
        return client->grab().toImage();
    }
    CTreeData* Report(CTreeData* window) { return window->FindNthChildOfKind(TreeKind::kReport, 0); }
    // The comment and the line are drawn in their own colours inside their
    // places in img.
    static void ExpectDrawn(const QImage& img, const CTreeData& comment, const CTreeData& line, const char* where)
    {
        const platform::Rect text = PixelsOf(comment);
        const platform::Rect stroke = PixelsOf(line, 4);
        EXPECT_GT(ColumnsWithColour(img, kCommentColour, text), text.Width() / 4) << where << ": the comment's text";
        EXPECT_GT(ColumnsWithColour(img, kLineColour, stroke), (stroke.Width() - 8) * 9 / 10) << where << ": the line";
        // And nowhere else: the rest of the window shows neither colour.
        const QImage outside = [&] {
            QImage copy = img.copy();
            for (const platform::Rect& r : {text, stroke})
                for (int y = std::max(0, r.top - 8); y < std::min(copy.height(), r.bottom + 8); ++y)
                    for (int x = std::max(0, r.left - 8); x < std::min(copy.width(), r.right + 8); ++x)
                        copy.setPixel(x, y, qRgb(0, 0, 0));
            return copy;
        }();
        const platform::Rect all{0, 0, img.width(), img.height()};
        EXPECT_EQ(ColumnsWithColour(outside, kCommentColour, all), 0) << where;
        EXPECT_EQ(ColumnsWithColour(outside, kLineColour, all), 0) << where;
    }
};

TEST_F(ReportRoad, ACommentAndALineAreDrawnWhereTheyWerePutAfterSavingAndInTheAnalysisWindow)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    if (!SysData().IsDesignMode()) {
        ASSERT_TRUE(Frame().SendCommand(ID_DESIGN_MODE));
    }
    ASSERT_TRUE(SysData().IsDesignMode());
    CTreeData* report = Report(doc->ActiveWindow());
    ASSERT_NE(report, nullptr);

    // The report's page adds a comment and a line.
    auto* reportPage = OpenPage<CDlgReport>(report);
    ASSERT_NE(reportPage, nullptr);
    Shot(reportPage->Widget(), "page-report");
    Shot(MainWindow(), "page-report-window");
    const int before = report->CountChildren();
    Click(*reportPage, CDlgReport::IDC_COMMENT);
    ASSERT_TRUE(WaitFor([&] { return report->CountChildren() == before + 1; }));
    CTreeData* comment = report->LastChild();
    ASSERT_EQ(comment->Kind(), TreeKind::kComment);

    // Its page: a text, a colour, bold.
    auto* cmntPage = OpenPage<Cmnt>(comment);
    ASSERT_NE(cmntPage, nullptr);
    Type(*cmntPage, Cmnt::IDC_NAME, "Tank level");
    ui.ExpectColor(kCommentColour);
    Click(*cmntPage, Cmnt::IDC_COLOR);
    Choose(*cmntPage, Cmnt::IDC_STYLE, 1);
    // The faces are the machine's own fonts.
    ASSERT_GT(cmntPage->GetCount(Cmnt::IDC_FONT), 0);
    const std::string face = cmntPage->GetItemText(Cmnt::IDC_FONT, 0);
    Choose(*cmntPage, Cmnt::IDC_FONT, 0);
    EXPECT_EQ(platform::GetCp932Field(comment->Record().data() + Cmnt::kFace, Cmnt::kFaceSize), face);
    Settle(100);
    Shot(cmntPage->Widget(), "page-report-comment");
    EXPECT_EQ(comment->Name(), "Tank level");

    // The user moves the comment to the window's upper left with the mouse.
    Drawn(Client());
    const platform::Rect placed = PixelsOf(*comment);
    ASSERT_FALSE(placed.IsEmpty());
    const QPoint grip((placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2);
    const QPoint moved(Client()->width() / 5, Client()->height() / 6);
    ASSERT_TRUE(DragOn(Client(), grip, moved));
    const Layout commentAt = LayoutOf(*comment);
    EXPECT_LT(commentAt.l, 300) << "the comment went where the user let go of it";

    // Back to the report: a line, its arrow at the end, width and colour.
    reportPage = OpenPage<CDlgReport>(report);
    ASSERT_NE(reportPage, nullptr);
    Click(*reportPage, CDlgReport::IDC_LINE);
    ASSERT_TRUE(WaitFor([&] { return report->CountChildren() == before + 2; }));
    CTreeData* line = report->LastChild();
    ASSERT_EQ(line->Kind(), TreeKind::kLine);
    auto* linePage = OpenPage<Line>(line);
    ASSERT_NE(linePage, nullptr);
    // A new line points at its end; the user adds the arrow at its start.
    EXPECT_EQ(linePage->GetToggle(Line::IDC_ARROW_END), 1);
    Click(*linePage, Line::IDC_ARROW_START);
    EXPECT_EQ(line->Record().U32(Line::kArrows) & 0x30, Line::kArrowAtEnd | Line::kArrowAtStart);
    Choose(*linePage, Line::IDC_WIDTH, 3);
    Choose(*linePage, Line::IDC_PATTERN, 0);
    ui.ExpectColor(kLineColour);
    Click(*linePage, Line::IDC_COLOR);
    Settle(100);
    Shot(linePage->Widget(), "page-report-line");
    const Layout lineAt = LayoutOf(*line);
    const QImage live = Drawn(Client());
    Shot(MainWindow(), "report-sheet-live");
    ExpectDrawn(live, *comment, *line, "live");

    // Saved, closed and opened again.
    ASSERT_TRUE(SaveCloseReopen("memo.smp", SheetGroup()->FirstChild()->Name()) != nullptr);
    CTreeData* again = Report(doc->ActiveWindow());
    ASSERT_NE(again, nullptr);
    CTreeData* comment2 = again->FindNthChildOfKind(TreeKind::kComment, 0);
    CTreeData* line2 = again->FindNthChildOfKind(TreeKind::kLine, 0);
    ASSERT_NE(comment2, nullptr);
    ASSERT_NE(line2, nullptr);
    EXPECT_EQ(comment2->Name(), "Tank level");
    EXPECT_EQ(LayoutOf(*comment2), commentAt);
    EXPECT_EQ(LayoutOf(*line2), lineAt);
    EXPECT_EQ(comment2->Record().I32(Cmnt::kStyle), 1);
    EXPECT_EQ(line2->Record().U32(Line::kArrows) & 0x30, Line::kArrowAtEnd | Line::kArrowAtStart);
    EXPECT_EQ(line2->Record().I32(Line::kWidth), 3);
    const QImage reopened = Drawn(Client());
    Shot(MainWindow(), "report-sheet-reopened");
    ExpectDrawn(reopened, *comment2, *line2, "reopened");
    // Their pages open again on what was set.
    auto* lineAgain = OpenPage<Line>(line2);
    ASSERT_NE(lineAgain, nullptr);
    EXPECT_EQ(lineAgain->GetToggle(Line::IDC_ARROW_END), 1);
    EXPECT_EQ(lineAgain->GetToggle(Line::IDC_ARROW_START), 1);
    EXPECT_EQ(lineAgain->GetCurSel(Line::IDC_WIDTH), 3);

    // A recording made with the project opens for analysis with both in place.
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    const std::string smf = RecordOneRun(300000, kScanMs, folder.Path("records"), "Memo");
    ASSERT_FALSE(smf.empty());
    CAnalyseDispView* view = OpenAnalysisWindow(smf);
    ASSERT_NE(view, nullptr);
    CAnalyseDoc* analysis = AnalysisDocument();
    CTreeData* anaReport = analysis->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kReport, 0);
    ASSERT_NE(anaReport, nullptr);
    CTreeData* anaComment = anaReport->FindNthChildOfKind(TreeKind::kComment, 0);
    CTreeData* anaLine = anaReport->FindNthChildOfKind(TreeKind::kLine, 0);
    ASSERT_NE(anaComment, nullptr);
    ASSERT_NE(anaLine, nullptr);
    EXPECT_EQ(LayoutOf(*anaComment), commentAt);
    EXPECT_EQ(LayoutOf(*anaLine), lineAt);
    const QImage analysed = Drawn(view->Client());
    Shot(MainWindow(), "report-sheet-analysis");
    ExpectDrawn(analysed, *anaComment, *anaLine, "analysis");
}

} // namespace

namespace {

// The report page's buttons follow the design mode switched from either
// window's menu; in the analysis window the page adds a line as well.
TEST_F(ReportRoad, TheReportPageFollowsTheDesignModeInBothWindows)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    CTreeData* report = Report(doc->ActiveWindow());
    ASSERT_NE(report, nullptr);
    auto* page = OpenPage<CDlgReport>(report);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 2; ++i) {
        const bool design = SysData().IsDesignMode() != 0;
        EXPECT_EQ(page->IsEnabled(CDlgReport::IDC_COMMENT), design);
        EXPECT_EQ(page->IsEnabled(CDlgReport::IDC_LINE), design);
        ASSERT_TRUE(ChooseMenu("Measure", "Design mode"));
        ASSERT_NE(SysData().IsDesignMode() != 0, design);
        EXPECT_EQ(page->IsEnabled(CDlgReport::IDC_COMMENT), !design);
        EXPECT_EQ(page->IsEnabled(CDlgReport::IDC_LINE), !design);
    }

    const std::string smf = RecordOneRun(300000, kScanMs, folder.Path("records"), "Modes");
    ASSERT_FALSE(smf.empty());
    ASSERT_NE(OpenAnalysisWindow(smf), nullptr);
    CAnalyseDoc* analysis = AnalysisDocument();
    CTreeData* anaReport = analysis->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kReport, 0);
    ASSERT_NE(anaReport, nullptr);
    const int before = anaReport->CountChildren();
    // "Character output" adds a comment and leaves the report's page open.
    ASSERT_TRUE(WaitFor([&] { return MenuBarHas("Cursor") && ChooseMenu("Cursor", "Character output"); }));
    ASSERT_TRUE(WaitFor([&] { return dynamic_cast<CDlgReport*>(analysis->GetSettingsPage()) != nullptr; }));
    auto* anaPage = dynamic_cast<CDlgReport*>(analysis->GetSettingsPage());
    if (!SysData().IsDesignMode()) {
        ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    }
    ASSERT_TRUE(anaPage->IsEnabled(CDlgReport::IDC_LINE));
    Click(*anaPage, CDlgReport::IDC_LINE);
    ASSERT_TRUE(WaitFor([&] { return anaReport->CountChildren() == before + 2; }));
    EXPECT_EQ(anaReport->LastChild()->Kind(), TreeKind::kLine);
    Settle(200);
    Shot(MainWindow(), "report-analysis-page");
    anaPage = dynamic_cast<CDlgReport*>(analysis->GetSettingsPage());
    ASSERT_NE(anaPage, nullptr) << "the report stays selected";
    ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    EXPECT_FALSE(anaPage->IsEnabled(CDlgReport::IDC_COMMENT));
    EXPECT_FALSE(anaPage->IsEnabled(CDlgReport::IDC_LINE));
}

} // namespace
