// The picture button and the coloured label as they are drawn: where the
// picture and the caption go, what pressing and disabling change, and the
// label's colours, alignments and fitting to its text, read from pixels.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>

#include "DialogTestSupport.h"
#include "framework/dialogs/BitImgBtn.h"
#include "framework/dialogs/StaticEx.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/GdiTypes.h"

using platform::ControlKind;
using platform::Dialog;
using platform::Rect;

namespace {

constexpr platform::COLORREF kRed = 0x0000FF;
constexpr platform::COLORREF kGreen = 0x00FF00;
constexpr platform::COLORREF kBlue = 0xFF0000;
constexpr platform::COLORREF kYellow = 0x00FFFF;

platform::COLORREF Pixel(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

// The smallest rectangle holding every pixel of colour c (empty when none).
QRect AreaOf(const QImage& img, platform::COLORREF c)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Pixel(img, x, y) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The smallest rectangle inside inner holding every pixel that is not back.
QRect AreaNot(const QImage& img, platform::COLORREF back, const QRect& inner)
{
    QRect r;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (Pixel(img, x, y) != back)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The darkest value of each colour channel inside area: the ink of a text
// drawn there, whatever its smoothing blends with the ground.
platform::COLORREF Darkest(const QImage& img, const QRect& area)
{
    int r = 255, g = 255, b = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            r = std::min(r, qRed(p));
            g = std::min(g, qGreen(p));
            b = std::min(b, qBlue(p));
        }
    return platform::RGB(r, g, b);
}

// A strip of three 16 x 16 pictures side by side: red, green, blue.
platform::Bitmap ThreeStates(uint32_t id)
{
    platform::Bitmap b;
    if (id != 7 || !b.Create(48, 16))
        return {};
    platform::DrawContext dc(b);
    dc.FillSolidRect(Rect{0, 0, 16, 16}, kRed);
    dc.FillSolidRect(Rect{16, 0, 32, 16}, kGreen);
    dc.FillSolidRect(Rect{32, 0, 48, 16}, kBlue);
    return b;
}

platform::Bitmap Green(uint32_t)
{
    platform::Bitmap b;
    b.Create(16, 16);
    platform::DrawContext(b).FillSolidRect(Rect{0, 0, 16, 16}, kGreen);
    return b;
}

// An 80 x 64 picture button "Send" on a shown dialog; the dialog counts its clicks.
struct PictureButtonDialog : Dialog {
    PictureButtonDialog() : Dialog("picture")
    {
        AddControl(62, ControlKind::Button, "Other");
        Create();
        Widget()->resize(120, 110);
        MoveControl(62, Rect{10, 80, 90, 104});
        EXPECT_TRUE(button.Create("Send", Rect{10, 10, 90, 74}, *this, 60));
        On(60, platform::Notify::Clicked, [this] { ++clicks; });
        EXPECT_EQ(button.LoadImg(7, 16, 16, &ThreeStates), 1);
        Widget()->show();
        Control(62)->setFocus();
        dialogtest::Settle();
    }
    QImage Look(const std::string& name) { return dialogtest::Shot(Control(60), name); }
    CBitImgBtn button;
    int clicks = 0;
};

// The picture is the strip's first 16 x 16 cell whatever the state, centred
// across and, with the caption 4 pixels under it, centred down; pressing
// sinks the edge, disabling greys the caption, focus frames it in black.
TEST(BitImgBtn, ShowsTheFirstPictureOfItsStripAboveItsCaptionInEveryState)
{
    PictureButtonDialog dlg;
    const QImage normal = dlg.Look("bitimgbtn_normal");
    ASSERT_EQ(normal.size(), QSize(80, 64));
    const QRect picture = AreaOf(normal, kRed);
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(picture.left(), (80 - 16) / 2);
    EXPECT_TRUE(AreaOf(normal, kGreen).isEmpty());
    EXPECT_TRUE(AreaOf(normal, kBlue).isEmpty());
    // The caption: under the picture, centred across, in black.
    const QRect inside(2, 2, 76, 60);
    const QRect caption = AreaNot(normal, platform::COLOR_BTNFACE_VALUE, QRect(2, picture.bottom() + 1, 76, 60 - picture.bottom() - 1));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_GE(caption.top(), picture.bottom() + 1 + 2);
    EXPECT_LE(std::abs((caption.left() + caption.right()) / 2 - 40), 2);
    // Picture and caption together sit in the middle, down.
    EXPECT_LE(std::abs(picture.top() - (64 - caption.bottom() - 1)), 4);
    EXPECT_EQ(Darkest(normal, caption), 0u);
    // Raised: light outer top-left, dark outer bottom-right.
    EXPECT_EQ(Pixel(normal, 0, 0), platform::COLOR_3DLIGHT_VALUE);
    EXPECT_EQ(Pixel(normal, 79, 63), platform::COLOR_3DDKSHADOW_VALUE);
    EXPECT_EQ(Pixel(normal, 1, 1), platform::COLOR_BTNHILIGHT_VALUE);
    EXPECT_EQ(Pixel(normal, 78, 62), platform::COLOR_BTNSHADOW_VALUE);
    EXPECT_EQ(AreaNot(normal, platform::COLOR_BTNFACE_VALUE, inside), picture | caption);

    // Held down: sunken, the same picture at the same place.
    QWidget* w = dlg.Control(60);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(40, 32));
    const QImage pressed = dlg.Look("bitimgbtn_pressed");
    // (Pressing gave it the focus, whose frame covers the outer ring.)
    EXPECT_EQ(Pixel(pressed, 1, 1), platform::COLOR_3DDKSHADOW_VALUE);
    EXPECT_EQ(Pixel(pressed, 78, 62), platform::COLOR_3DLIGHT_VALUE);
    EXPECT_EQ(AreaOf(pressed, kRed), picture);
    EXPECT_EQ(dlg.clicks, 0);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(40, 32));
    EXPECT_EQ(dlg.clicks, 1) << "the dialog hears the click";

    // Disabled: the caption in the inactive caption colour, the picture unchanged, no clicks.
    dlg.Enable(60, false);
    dialogtest::Settle();
    const QImage disabled = dlg.Look("bitimgbtn_disabled");
    EXPECT_EQ(AreaOf(disabled, kRed), picture);
    EXPECT_TRUE(AreaOf(disabled, kBlue).isEmpty());
    EXPECT_EQ(Darkest(disabled, caption), platform::COLOR_INACTIVECAPTION_VALUE);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(40, 32));
    EXPECT_EQ(dlg.clicks, 1);

    dlg.Enable(60, true);
    w->setFocus();
    dialogtest::Settle();
    ASSERT_TRUE(w->hasFocus());
    const QImage focused = dlg.Look("bitimgbtn_focused");
    EXPECT_EQ(Pixel(focused, 0, 0), 0u);
    EXPECT_EQ(Pixel(focused, 79, 63), 0u);
    EXPECT_EQ(Pixel(focused, 1, 1), platform::COLOR_BTNHILIGHT_VALUE) << "the edge stays inside the frame";
    EXPECT_EQ(AreaOf(focused, kRed), picture);
}

// Without a caption the picture alone is centred; the picture is loaded
// once, so a second load keeps the first.
TEST(BitImgBtn, WithoutCaptionThePictureIsCentredAndLoadsOnce)
{
    PictureButtonDialog dlg;
    EXPECT_EQ(dlg.button.LoadImg(1, 16, 16, &Green), 1);
    dlg.SetText(60, "");
    dialogtest::Settle();
    const QImage img = dlg.Look("bitimgbtn_no_caption");
    EXPECT_EQ(AreaOf(img, kRed), QRect((80 - 16) / 2, (64 - 16) / 2, 16, 16));
    EXPECT_TRUE(AreaOf(img, kGreen).isEmpty());
}

// Attached to a dialog's button, it grows by a pixel each way where it stands.
TEST(BitImgBtn, AttachedItGrowsAPixelEachWay)
{
    Dialog dlg("attach");
    dlg.AddControl(61, ControlKind::Button, "Go");
    dlg.Create();
    dlg.MoveControl(61, Rect{5, 6, 55, 46});
    CBitImgBtn button;
    ASSERT_TRUE(button.AutoLoad(61, dlg));
    const Rect at = dlg.GetControlRect(61);
    EXPECT_EQ(at.left, 5);
    EXPECT_EQ(at.top, 6);
    EXPECT_EQ(at.Width(), 51);
    EXPECT_EQ(at.Height(), 41);
    EXPECT_FALSE(CBitImgBtn().AutoLoad(99, dlg));
}

// A 200 x 40 label on a shown dialog.
struct LabelDialog : Dialog {
    LabelDialog() : Dialog("label")
    {
        Create();
        Widget()->resize(240, 80);
        EXPECT_TRUE(label.Create(*this, Rect{10, 10, 210, 50}, 70));
        Widget()->show();
        dialogtest::Settle();
    }
    QImage Look(const std::string& name)
    {
        dialogtest::Settle();
        return dialogtest::Shot(Control(70), name);
    }
    CStaticEx label;
};

// Black on the button face until told otherwise; then its own colours.
TEST(StaticEx, DrawsItsTextInItsColoursOnItsGround)
{
    LabelDialog dlg;
    dlg.label.SetText("Flow", platform::DT_LEFT);
    QImage img = dlg.Look("staticex_default");
    ASSERT_EQ(img.size(), QSize(200, 40));
    QRect text = AreaNot(img, platform::COLOR_BTNFACE_VALUE, img.rect());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(Darkest(img, text), 0u);

    dlg.label.SetColors(kRed, kYellow);
    img = dlg.Look("staticex_coloured");
    EXPECT_EQ(Pixel(img, 199, 39), kYellow);
    EXPECT_EQ(Pixel(img, 0, 0), kYellow);
    text = AreaNot(img, kYellow, img.rect());
    ASSERT_FALSE(text.isEmpty());
    // Red ink: the green channel goes to 0, red stays full.
    EXPECT_EQ(Darkest(img, text), platform::RGB(255, 0, 0));
    EXPECT_EQ(dlg.label.GetText(), "Flow");
}

// The text goes where its format puts it.
TEST(StaticEx, TheFormatPlacesTheText)
{
    struct Row {
        uint32_t format;
        char across; // l, c, r
        char down;   // t, c, b
    };
    using namespace platform;
    const Row rows[] = {
        {DT_LEFT | DT_TOP, 'l', 't'},
        {DT_CENTER | DT_SINGLELINE, 'c', 't'},
        {DT_RIGHT | DT_SINGLELINE, 'r', 't'},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 'c', 'c'},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 'r', 'b'},
    };
    LabelDialog dlg;
    dlg.label.SetColors(0, kYellow);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "format " << r.format);
        dlg.label.SetText("Ab", r.format);
        const QImage img = dlg.Look("staticex_format_" + std::to_string(r.format));
        const QRect text = AreaNot(img, kYellow, img.rect());
        ASSERT_FALSE(text.isEmpty());
        const int left = text.left(), right = 199 - text.right();
        const int top = text.top(), bottom = 39 - text.bottom();
        switch (r.across) {
        case 'l': EXPECT_LE(left, 3); EXPECT_GT(right, 150); break;
        case 'c': EXPECT_LE(std::abs(left - right), 3); break;
        case 'r': EXPECT_LE(right, 3); EXPECT_GT(left, 150); break;
        }
        switch (r.down) {
        case 't': EXPECT_LE(top, 6); EXPECT_GT(bottom, 15); break;
        case 'c': EXPECT_LE(std::abs(top - bottom), 4); break;
        case 'b': EXPECT_LE(bottom, 6); EXPECT_GT(top, 15); break;
        }
    }
}

// Fitting to the text: the whole text still shows, the extras are added
// exactly, and the label stays where it is; two lines make it twice as high.
TEST(StaticEx, AdjustFitsTheLabelToItsText)
{
    LabelDialog dlg;
    dlg.label.SetColors(0, kYellow);
    dlg.label.SetText("Temperature", platform::DT_LEFT | platform::DT_SINGLELINE);
    const QRect whole = AreaNot(dlg.Look("staticex_wide"), kYellow, QRect(0, 0, 200, 40));
    ASSERT_FALSE(whole.isEmpty());

    dlg.label.Adjust(0, 0);
    const Rect fitted = dlg.GetControlRect(70);
    EXPECT_EQ(fitted.left, 10);
    EXPECT_EQ(fitted.top, 10);
    EXPECT_LT(fitted.Width(), 200);
    EXPECT_LT(fitted.Height(), 40);
    const QImage img = dlg.Look("staticex_fitted");
    ASSERT_EQ(img.size(), QSize(fitted.Width(), fitted.Height()));
    EXPECT_EQ(AreaNot(img, kYellow, img.rect()), whole) << "the fitted label cuts its text";
    EXPECT_LE(fitted.Width() - (whole.right() + 1), 3);

    dlg.label.Adjust(10, 6);
    const Rect padded = dlg.GetControlRect(70);
    EXPECT_EQ(padded.Width(), fitted.Width() + 10);
    EXPECT_EQ(padded.Height(), fitted.Height() + 6);
    EXPECT_EQ(padded.left, 10);
    EXPECT_EQ(padded.top, 10);

    dlg.label.SetText("Temperature\nFlow", platform::DT_LEFT);
    dlg.label.Adjust(0, 0);
    const Rect twoLines = dlg.GetControlRect(70);
    EXPECT_EQ(twoLines.Width(), fitted.Width());
    EXPECT_GE(twoLines.Height(), 2 * fitted.Height() - 2);
    EXPECT_LE(twoLines.Height(), 2 * fitted.Height() + 2);
    const QImage two = dlg.Look("staticex_two_lines");
    EXPECT_GE(AreaNot(two, kYellow, two.rect()).height(), whole.height() + fitted.Height() / 2);
}

} // namespace
