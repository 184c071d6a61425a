// The print margin dialog (what it accepts, what it refuses and tells, the
// printer's borders, the paper, the aspect-keeping mode) and the margins a
// printed page gets from it.
#include "ShellTestFolder.h"
#include "app/shell/DlgPreviewMargin.h"
#include "app/shell/PrintMargins.h"
#include "platform/core/Profile.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Printing.h"
#include "platform/ui/ScriptedUi.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::IDOK;
using D = DlgPreviewMargin;

// Covers how a typed margin becomes whole millimetres. A row without a number must be refused.
TEST(MarginText, NumbersAndMillimetres)
{
    // The results fit adding 0.5 and cutting off the fraction: 19.4 gives 19, 19.5 gives 20, -1
    // gives 0 and -1.6 gives -1. A lone "mm" counts as 0 but an empty text is refused. 1e300 is
    // held down to 1000000, while 1e400 is too large for a double and is refused.
    struct Case {
        const char* text;
        std::optional<int> mm;
    } cases[] = {
        {"20", 20},     {"20mm", 20},    {"20 mm", 20},   {"  20 mm ", 20}, {"19.5", 20},   {"19.4", 19},
        {"+5", 5},      {"mm", 0},       {" mm", 0},      {"-1", 0},        {"-1.6", -1},   {"300", 300},
        {"1e2", 100},   {"20 MM", {}},   {"mm20", {}},    {"20mmx", {}},    {"20mmmm", {}}, {"abc", {}},
        {"2 0", {}},    {"", {}},        {"inf", {}},     {"nan", {}},      {"1e400", {}},  {"20 m m", {}},
        {"++5", {}},    {"1e300", 1000000},
    };
    for (const Case& c : cases) {
        // No row expects -999, so a call that reports success without setting the value is
        // noticed.
        int mm = -999;
        const bool ok = D::CheckMarginText(c.text, mm);
        EXPECT_EQ(ok, c.mm.has_value()) << '"' << c.text << '"';
        if (ok && c.mm) {
            EXPECT_EQ(mm, *c.mm) << '"' << c.text << '"';
        }
    }
}

TEST(MarginFit, MarginsKeepTheWindowsProportion)
{
    // A4, a window twice as wide as high: the printable 170 x 252 is too tall.
    MarginSet m = D::FitToProportion(MarginSet{25, 20, 20, 20}, 210, 297, 2.0);
    // The set's order is top, bottom, left, right. The width 210 - 20 - 20 = 170 allows a height
    // of 170 / 2 = 85, and (297 - 85) / 2 = 106 goes to top and bottom.
    EXPECT_EQ(m, (MarginSet{106, 106, 20, 20}));
    // Too wide for a tall window: the sides move in.
    m = D::FitToProportion(MarginSet{20, 20, 20, 20}, 297, 210, 0.5);
    // Here the height of 170 allows a width of 170 x 0.5 = 85, so left and right become (297 - 85)
    // / 2 = 106.
    EXPECT_EQ(m, (MarginSet{20, 20, 106, 106}));
    // On A4 this set leaves 170 x 252, the proportion used in the next check.
    const MarginSet same{25, 20, 20, 20};
    EXPECT_EQ(D::FitToProportion(same, 210, 297, 170.0 / 252.0), same) << "equal proportions change nothing";
    EXPECT_EQ(D::FitToProportion(same, 210, 297, 0.0), same) << "no proportion";
    // 150 + 150 is 300, more than the paper's 297, so the height left would be -3.
    EXPECT_EQ(D::FitToProportion(MarginSet{150, 150, 20, 20}, 210, 297, 2.0), (MarginSet{150, 150, 20, 20}))
        << "no printable height: nothing to divide by";
}

// Gives each test its own ini folder, fresh margin settings and a scripted user. An unexpected
// question fails the test at once, and an answer nobody asked for fails it at the end.
struct MarginDialogTest : ::testing::Test {
    ShellTestFolder folder;
    platform::ScriptedUi ui{[](const std::string& s) { ADD_FAILURE() << s; }};
    PrintMarginSettings settings;

    MarginDialogTest() { ui.Install(); }
    ~MarginDialogTest() override { EXPECT_EQ(ui.Remaining(), 0u) << "scripted answers left over"; }
    void SetMode(int mode) { WritePrintMode(mode); }
    // The fallback "none" keeps a missing key apart from both stored values.
    std::string IniMode() { return platform::ProfileGetString("PRINT", "PRINT_AUTO_ONOFF", "none", folder.Ini()); }
};

TEST_F(MarginDialogTest, FirstOpeningShowsTheStartMargins)
{
    // The mode is written before the dialog is made, because the dialog takes its mode from the
    // ini file.
    SetMode(0);
    D dlg(settings);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetMode(), 0);
    EXPECT_EQ(dlg.GetCheckedRadioButton(D::IDC_PRINT_TO_PAPER, D::IDC_KEEP_ASPECT), D::IDC_PRINT_TO_PAPER);
    EXPECT_EQ(dlg.GetText(D::IDC_TOP), "25 mm");
    EXPECT_EQ(dlg.GetText(D::IDC_BOTTOM), "20 mm");
    EXPECT_EQ(dlg.GetText(D::IDC_LEFT), "20 mm");
    EXPECT_EQ(dlg.GetText(D::IDC_RIGHT), "20 mm");
    EXPECT_EQ(dlg.GetPos(D::IDC_TOP_SPIN), 25);
    // The upper bounds, 250 for top and bottom and 200 for the sides, are the ones the range
    // messages name when OK is pressed.
    int low = 0, high = 0;
    dlg.GetRange(D::IDC_TOP_SPIN, low, high);
    EXPECT_EQ(high, 250);
    dlg.GetRange(D::IDC_LEFT_SPIN, low, high);
    EXPECT_EQ(high, 200);
}

TEST_F(MarginDialogTest, KeepingTheAspectFitsTheMarginsOnOpening)
{
    SetMode(1);
    // A window twice as wide as high on A4 gives the 106 mm worked out in the MarginFit test.
    settings.proportion = 2.0;
    D dlg(settings);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetMode(), 1);
    EXPECT_EQ(dlg.GetText(D::IDC_TOP), "106 mm");
    EXPECT_EQ(dlg.GetText(D::IDC_BOTTOM), "106 mm");
    EXPECT_EQ(dlg.GetText(D::IDC_LEFT), "20 mm");
    // The mode buttons show each mode's own set.
    dlg.Fire(D::IDC_PRINT_TO_PAPER, platform::Notify::Clicked);
    // Fitting the margins on opening must not have touched the set of the other mode, which still
    // has its 25.
    EXPECT_EQ(dlg.GetText(D::IDC_TOP), "25 mm");
    dlg.Fire(D::IDC_KEEP_ASPECT, platform::Notify::Clicked);
    EXPECT_EQ(dlg.GetText(D::IDC_TOP), "106 mm");
}

TEST_F(MarginDialogTest, ReturnInAnEditDoesNotClose)
{
    SetMode(0);
    D dlg(settings);
    ASSERT_TRUE(dlg.Create());
    // Return is sent both as a plain key event and through PressEnter, since neither may end the
    // dialog while an edit has the focus.
    dlg.SetFocus(D::IDC_LEFT);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.Widget(), &ret);
    EXPECT_FALSE(dlg.IsEnded());
    dlg.PressEnter();
    EXPECT_FALSE(dlg.IsEnded());
    dlg.SetFocus(IDOK);
    dlg.PressEnter();
    EXPECT_TRUE(dlg.IsEnded()) << "Return on OK still closes";
}

// OK with one margin typed: accepted (and kept in the mode's set) or refused
// with the format or range message, the dialog then staying open.
TEST_F(MarginDialogTest, OkChecksEveryMarginText)
{
    // A row has either a stored value or a message. "-1" passes because it rounds to 0, while "-2"
    // becomes -1 and fails the range check. "300" is a valid number but lies above the bound of
    // 250.
    struct Case {
        int edit;
        const char* text;
        std::optional<int> stored;
        const char* message;
    } cases[] = {
        {D::IDC_TOP, "20", 20, nullptr},
        {D::IDC_TOP, "20mm", 20, nullptr},
        {D::IDC_TOP, "20 mm", 20, nullptr},
        {D::IDC_TOP, "19.5", 20, nullptr},
        {D::IDC_TOP, "mm", 0, nullptr},
        {D::IDC_TOP, "-1", 0, nullptr},
        {D::IDC_TOP, "", 25, nullptr}, // empty: the margin's start value
        {D::IDC_RIGHT, " ", 20, nullptr},
        {D::IDC_TOP, "20 MM", {}, "Top margin error!\nThe margin value must be digital or digital with \"mm\" format."},
        {D::IDC_BOTTOM, "mm20", {}, "Bottom margin error!"},
        {D::IDC_LEFT, "20mmx", {}, "Left margin error!"},
        {D::IDC_RIGHT, "x", {}, "Right margin error!"},
        {D::IDC_TOP, "300", {}, "The range of the value of top margin must between 0 and 250 mm!"},
        {D::IDC_BOTTOM, "251", {}, "The range of the value of bottom margin must between 0 and 250 mm!"},
        {D::IDC_LEFT, "201", {}, "The range of the value of left margin must between 0 and 200 mm!"},
        {D::IDC_RIGHT, "-2", {}, "The range of the value of right margin must between 0 and 200 mm!"},
    };
    for (const Case& c : cases) {
        SetMode(0);
        // An accepted row changes the settings, so each row starts again from the defaults.
        settings = PrintMarginSettings{};
        D dlg(settings);
        ASSERT_TRUE(dlg.Create());
        dlg.SetText(c.edit, c.text);
        // Expected before OK is pressed. In a row without a message, any message that appears
        // fails the test through the scripted user.
        if (c.message)
            ui.ExpectMessage(c.message, IDOK);
        dlg.Fire(IDOK, platform::Notify::Clicked);
        EXPECT_EQ(dlg.IsEnded(), c.stored.has_value()) << c.text;
        if (c.stored) {
            const MarginSet& m = settings.sets[0];
            // Picks out the margin that the row typed into.
            const int value = c.edit == D::IDC_TOP ? m.top : c.edit == D::IDC_BOTTOM ? m.bottom
                              : c.edit == D::IDC_LEFT ? m.left : m.right;
            EXPECT_EQ(value, *c.stored) << c.text;
            EXPECT_EQ(settings.chosen, 1);
        } else {
            EXPECT_EQ(settings.chosen, 0) << "nothing stored for " << c.text;
            // The focus goes to the edit with the refused text, so the user can correct it there.
            EXPECT_EQ(dlg.GetFocusId(), c.edit) << c.text;
        }
    }
}

TEST_F(MarginDialogTest, MarginsUnderThePrintersBordersAreRaised)
{
    SetMode(0);
    // Borders are kept in tenths of a millimetre. The 5.3 mm become 5 whole ones, so the typed 3
    // is raised to 5.
    settings.offsetY = 53; // 5.3 mm the printer cannot reach at the top
    D dlg(settings);
    ASSERT_TRUE(dlg.Create());
    dlg.SetText(D::IDC_TOP, "3");
    ui.ExpectMessage("One or more margins are less than physical margins of printer!", IDOK);
    dlg.Fire(IDOK, platform::Notify::Clicked);
    // The message only informs: OK still closes the dialog, with the raised value stored.
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(settings.sets[0].top, 5);
    EXPECT_EQ(dlg.GetText(D::IDC_TOP), "5 mm");
}

TEST_F(MarginDialogTest, MarginsThatLeaveNoPaperAreRefused)
{
    SetMode(0);
    D dlg(settings);
    ASSERT_TRUE(dlg.Create());
    // Each value is within its own bound of 250, but together they make 300 on paper 297 high, so
    // only the check of the sum can catch them.
    dlg.SetText(D::IDC_TOP, "150");
    dlg.SetText(D::IDC_BOTTOM, "150");
    ui.ExpectMessage("The margin height of top and bottom is higher than paper height!", IDOK);
    dlg.Fire(IDOK, platform::Notify::Clicked);
    EXPECT_FALSE(dlg.IsEnded());
    // With the top back at 20 the height fits again, and only the width can be at fault. 110 + 100
    // is exactly the paper's 210, so margins that leave no width at all are refused too.
    dlg.SetText(D::IDC_TOP, "20");
    dlg.SetText(D::IDC_LEFT, "110");
    dlg.SetText(D::IDC_RIGHT, "100");
    ui.ExpectMessage("The margin width of left and right is wider than paper width!", IDOK);
    dlg.Fire(IDOK, platform::Notify::Clicked);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(settings.chosen, 0);
}

TEST_F(MarginDialogTest, OkKeepsTheModeInTheIniInverted)
{
    SetMode(0);
    {
        D dlg(settings);
        ASSERT_TRUE(dlg.Create());
        dlg.Fire(D::IDC_KEEP_ASPECT, platform::Notify::Clicked);
        dlg.Fire(IDOK, platform::Notify::Clicked);
        ASSERT_TRUE(dlg.IsEnded());
    }
    // The ini key says the opposite of the dialog's mode: keeping the aspect, mode 1, is stored as
    // "0".
    EXPECT_EQ(IniMode(), "0");
    EXPECT_EQ(settings.setChoice, 1);
    {
        D dlg(settings);
        ASSERT_TRUE(dlg.Create());
        // The second dialog must turn the stored "0" back into mode 1. If reading and writing did
        // not invert alike, the choice would flip at each opening.
        EXPECT_EQ(dlg.GetMode(), 1);
        dlg.Fire(D::IDC_PRINT_TO_PAPER, platform::Notify::Clicked);
        dlg.Fire(IDOK, platform::Notify::Clicked);
    }
    EXPECT_EQ(IniMode(), "1");
    EXPECT_EQ(settings.setChoice, 0);
}

TEST_F(MarginDialogTest, SpinSteps)
{
    SetMode(0);
    D dlg(settings);
    ASSERT_TRUE(dlg.Create());
    // The sign of the item gives the direction: +1 raises the margin and -1 lowers it.
    platform::NotifyInfo up;
    up.item = 1;
    platform::NotifyInfo down;
    down.item = -1;
    dlg.Fire(D::IDC_TOP_SPIN, platform::Notify::DeltaPos, up);
    EXPECT_EQ(dlg.GetText(D::IDC_TOP), "26 mm");
    // A step goes into the settings at once, without waiting for OK.
    EXPECT_EQ(settings.sets[0].top, 26);
    dlg.SetText(D::IDC_LEFT, "wide");
    dlg.Fire(D::IDC_LEFT_SPIN, platform::Notify::DeltaPos, up);
    EXPECT_EQ(dlg.GetText(D::IDC_LEFT), "1 mm") << "a text that is not a number starts from 0";
    dlg.SetText(D::IDC_RIGHT, "0 mm");
    dlg.Fire(D::IDC_RIGHT_SPIN, platform::Notify::DeltaPos, down);
    EXPECT_EQ(dlg.GetText(D::IDC_RIGHT), "0 mm") << "not below the lower bound";
    dlg.SetText(D::IDC_BOTTOM, "250");
    dlg.Fire(D::IDC_BOTTOM_SPIN, platform::Notify::DeltaPos, up);
    EXPECT_EQ(dlg.GetText(D::IDC_BOTTOM), "250 mm") << "nor above the upper one";
    // The top margin stood at 26 after the first step. An empty edit does not go back to that but
    // to the start value 25, so one step down gives 24.
    dlg.SetText(D::IDC_TOP, "");
    dlg.Fire(D::IDC_TOP_SPIN, platform::Notify::DeltaPos, down);
    EXPECT_EQ(dlg.GetText(D::IDC_TOP), "24 mm") << "an empty edit starts from the start value";
}

TEST_F(MarginDialogTest, SpinStepsKeepTheAspectWhenAsked)
{
    SetMode(1);
    settings.proportion = 170.0 / 257.0; // A4 less 25/20/20/20 minus 5 mm of height
    D dlg(settings);
    ASSERT_TRUE(dlg.Create());
    platform::NotifyInfo up;
    up.item = 1;
    // Top up by one: the sides follow, (210 - p x (297 - 26 - 20)) / 2 truncated.
    dlg.Fire(D::IDC_TOP_SPIN, platform::Notify::DeltaPos, up);
    // With top 26 and bottom 20 the height left is 251. That times 170 / 257 is about 166.03, and
    // half of the remaining 43.97 is 21.98, which is cut to 21 and not rounded to 22.
    const int side = static_cast<int>((210 - settings.proportion * (297 - 26 - settings.sets[1].bottom)) * 0.5);
    EXPECT_EQ(dlg.GetText(D::IDC_LEFT), std::to_string(side) + " mm");
    EXPECT_EQ(settings.sets[1].left, side);
    EXPECT_EQ(settings.sets[1].right, side);

    // A step that would need negative margins is refused.
    settings.proportion = 5.0;
    dlg.SetText(D::IDC_TOP, "30 mm");
    const MarginSet before = settings.sets[1];
    dlg.Fire(D::IDC_TOP_SPIN, platform::Notify::DeltaPos, up);
    EXPECT_EQ(settings.sets[1], before);
    // The spin control has taken over the typed 30 although the step itself was refused.
    EXPECT_EQ(dlg.GetPos(D::IDC_TOP_SPIN), 30);
}

// The page margins are global. They are copied when the fixture is built and put back when it is
// destroyed, so one test's values do not reach the next.
struct PageMarginTest : ::testing::Test {
    ShellTestFolder folder;
    PrintMarginSettings saved = PrintMargins();
    ~PageMarginTest() override { PrintMargins() = saved; }
};

TEST_F(PageMarginTest, MarginsOfAPageByOrientationAndChoice)
{
    PrintMargins() = PrintMarginSettings{};
    WritePrintMode(1);
    // The result is left, top, right, bottom in tenths of a millimetre, so this is 20 mm at the
    // sides and 86 mm above and below.
    EXPECT_EQ(ChoosePrintMargins(1000, 1400), (platform::Rect{200, 860, 200, 860}))
        << "nothing chosen and the mode keeps the aspect: fixed margins";
    WritePrintMode(0);
    // The set is stored as top, bottom, left, right, so 25, 20, 20, 20 comes out reordered as 200,
    // 250, 200, 200.
    EXPECT_EQ(ChoosePrintMargins(1000, 1400), (platform::Rect{200, 250, 200, 200})) << "the first set";

    // Once margins are chosen, setChoice picks the set. The ini still holds mode 0, which would
    // have meant the first one.
    PrintMargins().chosen = 1;
    PrintMargins().setChoice = 1;
    PrintMargins().sets[1] = MarginSet{30, 31, 32, 33};
    EXPECT_EQ(ChoosePrintMargins(1000, 1400), (platform::Rect{320, 300, 330, 310})) << "the chosen set";

    // A landscape page turns the stored margins and starts the second set again.
    PrintMargins().sets[0] = MarginSet{1, 2, 3, 4};
    ChoosePrintMargins(1400, 1000);
    // A quarter turn: the old left becomes the top, the old right the bottom, the old bottom the
    // left and the old top the right.
    EXPECT_EQ(PrintMargins().sets[0], (MarginSet{3, 4, 2, 1}));
    EXPECT_EQ(PrintMargins().sets[1], MarginSet{});
    EXPECT_EQ(PrintMargins().setChoice, 0);
    EXPECT_EQ(PrintMargins().portrait, 0);
    ChoosePrintMargins(1000, 1400);
    // The way back has to be the reverse turn. The same turn applied twice would give 2, 1, 4, 3.
    EXPECT_EQ(PrintMargins().sets[0], (MarginSet{1, 2, 3, 4})) << "and back on a portrait page";
    EXPECT_EQ(PrintMargins().portrait, 1);
}

TEST_F(PageMarginTest, DrawingAreaInsideTheMarginsAndThePrintersBorders)
{
    // 254 pixels per inch: a pixel is a tenth of a millimetre.
    QImage image(2000, 2900, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::PageMetrics page;
    page.dpiX = page.dpiY = 254;
    page.physicalWidth = 2100;
    page.physicalHeight = 2970;
    page.offsetX = 60;  // 6 mm unprintable at the left
    page.offsetY = 40;
    // The right border follows from the other values: 2100 - 60 - 2000 = 40 pixels. The bottom one
    // is 2970 - 40 - 2900 = 30.
    page.horzRes = 2000; // 4 mm unprintable at the right
    page.vertRes = 2900; // 3 mm at the bottom
    platform::DrawContext dc(&painter, page);
    platform::PrintInfo info;
    SetPrintMargins(dc, info, 50, 250, 200, 200);
    // The call also records the printer's borders in the global settings, in the tenths of a
    // millimetre that the margin dialog compares with.
    EXPECT_EQ(PrintMargins().offsetX, 60);
    EXPECT_EQ(PrintMargins().borderRight, 40);
    EXPECT_EQ(PrintMargins().borderBottom, 30);
    // Coordinates count from the first printable pixel. The left margin of 50 is raised to 60, and
    // 60 - 60 = 0. The top is 250 - 40 = 210, the right edge 2100 - 200 - 60 = 1840 and the bottom
    // edge 2970 - 200 - 40 = 2730.
    EXPECT_EQ(info.drawArea, (platform::Rect{0, 210, 1840, 2730})) << "the left margin is raised to 6 mm";
}

} // namespace
