// The painted buttons: CButtonEx's stepping by style, its mouse (capture,
// button-up, leaving, double click), the click the dialog hears per step,
// its patterns, picture and font as drawn, and its place in a dialog;
// CHandButton's picture, pressed and disabled forms.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "framework/dialogs/ButtonEx.h"
#include "framework/dialogs/HandButton.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/GdiTypes.h"

using platform::ControlKind;
using platform::Dialog;
using platform::Rect;

namespace {

constexpr int kId = 40;
constexpr platform::COLORREF kRed = 0x0000FF;
constexpr platform::COLORREF kGreen = 0x00FF00;
constexpr platform::COLORREF kBlue = 0xFF0000;

platform::COLORREF Bgr(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return platform::RGB(qRed(c), qGreen(c), qBlue(c));
}

// A dialog holding a painted button at (10, 10)-(110, 40) that counts the
// clicks it hears from it.
struct ButtonDialog : Dialog {
    explicit ButtonDialog(CButtonEx& button) : Dialog("painted")
    {
        AddControl(1, ControlKind::Static, "label");
        Create();
        EXPECT_TRUE(button.Create(*this, Rect{10, 10, 110, 40}, kId));
        On(kId, platform::Notify::Clicked, [this] { ++clicks; });
        Widget()->resize(140, 60);
        Widget()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Widget()));
        dialogtest::Settle();
    }
    int clicks = 0;
};

// A three-state button that never goes to state 2: it goes back to 0.
struct SkipsTwo : CButtonEx {
    EState PreChangeState(EState old, EState next) override
    {
        asked.push_back({old, next});
        return next == kState2 ? kState0 : next;
    }
    std::vector<std::pair<EState, EState>> asked;
};

void Press(CButtonEx& b, QPoint at = {20, 10}) { QTest::mousePress(b.Client(), Qt::LeftButton, {}, at); }
void Release(CButtonEx& b, QPoint at = {20, 10}) { QTest::mouseRelease(b.Client(), Qt::LeftButton, {}, at); }

TEST(ButtonEx, EachStyleStepsItsOwnWayAndTheDialogHearsEveryStep)
{
    struct Row {
        CButtonEx::EButtonStyle style;
        std::vector<CButtonEx::EState> after; // the state after each of four clicks
    };
    using S = CButtonEx;
    const Row rows[] = {
        {S::kPlain, {S::kState0, S::kState0, S::kState0, S::kState0}},
        {S::kToggle, {S::kState1, S::kState0, S::kState1, S::kState0}},
        {S::kThreeState, {S::kState1, S::kState2, S::kState0, S::kState1}},
    };
    for (const Row& r : rows) {
        CButtonEx button;
        ButtonDialog dlg(button);
        button.SetButtonStyle(r.style, false, false);
        for (size_t i = 0; i < r.after.size(); ++i) {
            Press(button);
            Release(button);
            EXPECT_EQ(button.GetState(), r.after[i]) << r.style << " click " << i;
        }
        EXPECT_EQ(dlg.clicks, 4) << "a plain button is clicked too: style " << r.style;
        EXPECT_EQ(button.IsStateOn(), r.style == S::kToggle && button.GetState() == S::kState1);
    }
}

TEST(ButtonEx, AChangedStateGoesThroughPreChangeState)
{
    SkipsTwo button;
    ButtonDialog dlg(button);
    button.SetButtonStyle(CButtonEx::kThreeState, false, false);
    Press(button);
    Release(button);
    Press(button);
    Release(button);
    EXPECT_EQ(button.GetState(), CButtonEx::kState0) << "2 was refused and 0 taken";
    ASSERT_EQ(button.asked.size(), 2u);
    EXPECT_EQ(button.asked[1], (std::pair{CButtonEx::kState1, CButtonEx::kState2}));
    // A plain button's state never changes: nothing is asked.
    button.asked.clear();
    button.SetButtonStyle(CButtonEx::kPlain, false, false);
    Press(button);
    Release(button);
    EXPECT_TRUE(button.asked.empty());
    EXPECT_EQ(dlg.clicks, 3);
}

// The button holds the mouse while it is down; with stepping on button-up
// it steps only when released on it, and leaving it lets go.
TEST(ButtonEx, ButtonUpStepsOnlyWhileTheButtonHoldsTheMouse)
{
    CButtonEx button;
    ButtonDialog dlg(button);
    button.SetButtonStyle(CButtonEx::kToggle, true, false);
    Press(button);
    EXPECT_TRUE(button.HasCapture());
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.GetState(), CButtonEx::kState0) << "nothing on the way down";
    Release(button);
    EXPECT_FALSE(button.HasCapture());
    EXPECT_EQ(button.GetState(), CButtonEx::kState1);
    EXPECT_EQ(dlg.clicks, 1);

    // Down, out of the button, up: nothing.
    Press(button);
    QTest::mouseMove(button.Client(), QPoint(150, 10));
    EXPECT_FALSE(button.HasCapture());
    EXPECT_FALSE(button.IsPressed());
    Release(button, QPoint(150, 10));
    EXPECT_EQ(button.GetState(), CButtonEx::kState1);
    EXPECT_EQ(dlg.clicks, 1);

    // Moving within keeps it.
    Press(button);
    QTest::mouseMove(button.Client(), QPoint(30, 12));
    EXPECT_TRUE(button.HasCapture());
    Release(button, QPoint(30, 12));
    EXPECT_EQ(button.GetState(), CButtonEx::kState0);
    EXPECT_EQ(dlg.clicks, 2);

    // Disabled: nothing steps and nothing is heard.
    dlg.Enable(kId, false);
    Press(button);
    Release(button);
    EXPECT_FALSE(button.HasCapture());
    EXPECT_EQ(button.GetState(), CButtonEx::kState0);
    EXPECT_EQ(dlg.clicks, 2);
}

TEST(ButtonEx, ADoubleClickStepsOnlyWhenAsked)
{
    for (bool steps : {false, true}) {
        CButtonEx button;
        ButtonDialog dlg(button);
        button.SetButtonStyle(CButtonEx::kThreeState, false, steps);
        // As the mouse makes it, through the window: press, release, the
        // second press as a double click, release.
        QWidget* top = dlg.Widget();
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, button.Client()->mapTo(top, QPoint(20, 10)));
        EXPECT_EQ(button.GetState(), steps ? CButtonEx::kState2 : CButtonEx::kState1) << steps;
        EXPECT_EQ(dlg.clicks, steps ? 2 : 1) << steps;
        EXPECT_FALSE(button.HasCapture()) << steps;
    }
}

TEST(ButtonEx, TakesThePlaceOfADialogItem)
{
    Dialog dlg("items");
    dlg.AddControl(7, ControlKind::Button, "Pump");
    dlg.Create();
    dlg.MoveControl(7, Rect{12, 14, 92, 40});
    dlg.Enable(7, false);
    CButtonEx button;
    EXPECT_FALSE(button.AutoLoad(99, dlg)) << "no such item";
    ASSERT_TRUE(button.AutoLoad(7, dlg));
    EXPECT_EQ(dlg.KindOf(7), ControlKind::Window);
    EXPECT_EQ(dlg.GetControlRect(7), (Rect{12, 14, 92, 40}));
    EXPECT_FALSE(dlg.IsEnabled(7)) << "the item's state goes with its place";
    EXPECT_EQ(button.GetDlgCtrlID(), 7);
    EXPECT_FALSE(CButtonEx().AutoLoad(7, dlg)) << "a second button cannot take a painted one's place";
}

// Default face kinds: raised, sunken for a toggle's state 2.
TEST(ButtonEx, DefaultFaceKinds)
{
    struct Row {
        CButtonEx::EButtonStyle style;
        int state;
        CButtonEx::EFace kind;
    };
    const Row rows[] = {{CButtonEx::kToggle, 2, CButtonEx::kFaceSunken},
                        {CButtonEx::kToggle, 1, CButtonEx::kFaceRaised},
                        {CButtonEx::kThreeState, 2, CButtonEx::kFaceRaised},
                        {CButtonEx::kPlain, 0, CButtonEx::kFaceRaised}};
    for (const Row& r : rows) {
        CButtonEx button;
        button.SetButtonStyle(r.style, false, false);
        button.SetPattern(r.state, kRed, 0, 0, "x", 0);
        EXPECT_EQ(button.GetFaceKind(r.state), r.kind) << r.style << "/" << r.state;
    }
    CButtonEx flat;
    flat.SetPattern(1, kRed, 0, 0, "x", 0, CButtonEx::kFaceFlat);
    EXPECT_EQ(flat.GetFaceKind(1), CButtonEx::kFaceFlat);
}

// Each state draws its own pattern: its face colour, its edge (raised,
// sunken while pressed, flat in the pattern's two colours) and its picture.
TEST(ButtonEx, DrawsThePatternAndPictureOfItsState)
{
    CButtonEx button;
    ButtonDialog dlg(button);
    button.SetButtonStyle(CButtonEx::kToggle, true, false);
    button.SetPattern(0, kBlue, 0, 0, "", 0);
    button.SetPattern(1, kGreen, int32_t(kRed), int32_t(kBlue), "", 0, CButtonEx::kFaceFlat);
    platform::Bitmap strip;
    ASSERT_TRUE(strip.Create(16, 8)); // two 8 x 8 cells: red, then black
    {
        platform::DrawContext dc(strip);
        dc.FillSolidRect(Rect{0, 0, 8, 8}, kRed);
    }
    button.SetImages(strip, 0, 1);
    dialogtest::Settle();
    QImage off = dialogtest::Shot(button.Client(), "buttonex_state0");
    ASSERT_FALSE(off.isNull());
    EXPECT_EQ(Bgr(off, 60, 15), kBlue);
    EXPECT_EQ(Bgr(off, 0, 0), CButtonEx::kPenLight) << "raised";
    EXPECT_EQ(Bgr(off, 99, 29), CButtonEx::kPenDark);
    // The picture of state 0 sits at the left, vertically centred.
    EXPECT_EQ(Bgr(off, 8, 15), kRed);

    Press(button);
    dialogtest::Settle();
    const QImage pressed = button.Client()->grab().toImage();
    EXPECT_EQ(Bgr(pressed, 0, 0), CButtonEx::kPenDark) << "sunken while held";
    Release(button);
    dialogtest::Settle();
    const QImage on = dialogtest::Shot(button.Client(), "buttonex_state1");
    EXPECT_EQ(Bgr(on, 60, 15), kGreen);
    EXPECT_EQ(Bgr(on, 0, 0), kRed) << "flat: the first colour at the upper left";
    EXPECT_EQ(Bgr(on, 99, 29), kBlue) << "and the second at the lower right";
    EXPECT_EQ(Bgr(on, 8, 15), platform::RGB(0, 0, 0)) << "the second picture";
}

// The text comes from the pattern (the item's own text before any is
// set), in the font given.
TEST(ButtonEx, TextInTheFontGiven)
{
    // Dark pixels inside the focus frame.
    auto inked = [](const QImage& img) {
        int n = 0;
        for (int y = 5; y < img.height() - 5; ++y)
            for (int x = 5; x < img.width() - 5; ++x)
                n += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    CButtonEx button;
    ButtonDialog dlg(button);
    button.SetPattern(0, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, "W", 0, CButtonEx::kFaceFlat);
    dialogtest::Settle();
    const int small = inked(button.Client()->grab().toImage());
    platform::Font big;
    big.height = -24;
    big.weight = platform::FW_BOLD;
    button.SetFont(big);
    dialogtest::Settle();
    const int large = inked(dialogtest::Shot(button.Client(), "buttonex_font"));
    EXPECT_GT(small, 0);
    EXPECT_GT(large, 2 * small);
}

// The hand: the mask keeps the face around it, the picture is centred, a
// disabled button shows it grey, a pressed one one pixel lower right and
// sunken; focus frames it.
TEST(HandButton, PictureCentredGreyWhenDisabledShiftedWhenPressed)
{
    CHandButton hand;
    auto draw = [&](bool selected, bool disabled, bool focus) {
        platform::Bitmap bmp;
        EXPECT_TRUE(bmp.Create(30, 30));
        platform::DrawContext dc(bmp);
        platform::DrawItemInfo item;
        item.rect = Rect{0, 0, 30, 30};
        item.selected = selected;
        item.disabled = disabled;
        item.focus = focus;
        hand.DrawItem(dc, item);
        return bmp;
    };
    const platform::COLORREF face = platform::COLOR_BTNFACE_VALUE;
    // The picture at ((30 - 16) / 2, (30 - 16) / 2) = (7, 7); its palm at (5..13, 8..14) of the cell.
    const platform::Bitmap normal = draw(false, false, false);
    EXPECT_EQ(normal.GetPixel(7 + 8, 7 + 10), platform::RGB(0, 0, 128)) << "the palm";
    EXPECT_EQ(normal.GetPixel(7 + 1, 7 + 1), face) << "the mask keeps the face";
    EXPECT_EQ(normal.GetPixel(0, 0), platform::COLOR_3DLIGHT_VALUE) << "raised";
    const platform::Bitmap grey = draw(false, true, false);
    EXPECT_EQ(grey.GetPixel(7 + 8, 7 + 10), platform::RGB(128, 128, 128));
    const platform::Bitmap down = draw(true, true, false);
    // The index finger's left column moves from x 13 to x 14, in the normal colour.
    EXPECT_EQ(down.GetPixel(7 + 6 + 1, 7 + 2 + 1), platform::RGB(0, 0, 128));
    EXPECT_EQ(normal.GetPixel(7 + 6, 7 + 2), platform::RGB(0, 0, 128));
    EXPECT_EQ(down.GetPixel(0, 0), platform::COLOR_BTNSHADOW_VALUE) << "sunken";
    const platform::Bitmap focused = draw(false, false, true);
    EXPECT_EQ(focused.GetPixel(0, 0), platform::RGB(0, 0, 0)) << "the focus frame";
    EXPECT_EQ(focused.GetPixel(29, 15), platform::RGB(0, 0, 0));
}

} // namespace
