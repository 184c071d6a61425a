// The main window's pictures: the true-colour toolbars and the background of
// the empty MDI area with the program's picture centred on the frame.
#include "ShellAppFixture.h"

#include "app/shell/MDIClient.h"
#include "app/shell/MariginPreviewView.h"
#include "app/shell/ShellBitmaps.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ToolbarPictures.h"
#include "app/shell/TrueColorToolBar.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PrintPreview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

namespace {

using platform::Bitmap;
using platform::DrawContext;
using platform::Rect;

// Fills the corner of each test strip, which is the pixel the toolbar takes its transparent colour
// from.
constexpr platform::COLORREF kKey = 0x00FF00FF;

// A strip of width pixels: the transparent colour with a dark square in each 30-pixel cell.
Bitmap Strip(int width, int height = 24)
{
    Bitmap b;
    b.Create(width, height);
    DrawContext dc(b);
    dc.FillSolidRect(Rect{0, 0, width, height}, kKey);
    // Only whole cells get a square: a width of 95 gives three and leaves 5 plain pixels, a width
    // of 20 gives none.
    for (int x = 0; x + 30 <= width; x += 30)
        dc.FillSolidRect(Rect{x + 5, 5, x + 25, 19}, 0x00402010);
    return b;
}

TEST(TrueColorToolBar, CellsFromTheBitmapWithItsCornerColourTransparent)
{
    CTrueColorToolBar bar(1);
    EXPECT_EQ(bar.SetTrueColorImageList(CTrueColorToolBar::TB_SETIMAGELIST, Strip(300), 30), 1);
    EXPECT_EQ(bar.GetImages().GetImageCount(), 10) << "300 pixels of 30-pixel buttons";
    EXPECT_EQ(bar.GetImages().GetIconSize(), (platform::Size{30, 24}));
    // The corner colour shows through: drawn over white, the cell's corner stays white.
    Bitmap out;
    out.Create(30, 24);
    {
        // The inner block ends the drawing context before the pixels are read back.
        DrawContext dc(out);
        // White differs from both strip colours, so a corner drawn by mistake would show up as the
        // key colour.
        dc.FillSolidRect(Rect{0, 0, 30, 24}, 0xFFFFFF);
        bar.GetImages().Draw(dc, 3, platform::Point{0, 0});
    }
    EXPECT_EQ(out.GetPixel(1, 1), 0xFFFFFFu);
    // The square covers 5 to 25 across and 5 to 19 down in its cell, so (15, 12) is inside it and
    // (1, 1) is not.
    EXPECT_EQ(out.GetPixel(15, 12), 0x00402010u);

    EXPECT_EQ(bar.SetTrueColorImageList(CTrueColorToolBar::TB_SETHOTIMAGELIST, Strip(95), 30), 1);
    EXPECT_EQ(bar.GetHotImages().GetImageCount(), 3) << "a part cell at the end is left out";
    EXPECT_EQ(bar.SetTrueColorImageList(CTrueColorToolBar::TB_SETIMAGELIST, Strip(20), 30), 0) << "not one button wide";
    EXPECT_EQ(bar.SetTrueColorImageList(CTrueColorToolBar::TB_SETIMAGELIST, Bitmap(), 30), 0);
    EXPECT_EQ(bar.SetTrueColorImageList(CTrueColorToolBar::TB_SETIMAGELIST, Strip(300), 0), 0);
    EXPECT_EQ(bar.SetTrueColorImageList(0x0401, Strip(300), 30), 0) << "not a picture list message";
    EXPECT_EQ(bar.GetImages().GetImageCount(), 10) << "failures leave the list as it was";
}

// The lists are set in the order normal, hot, disabled. A failure returns 0 but does not undo the
// lists already set.
TEST(TrueColorToolBar, LoadingStopsAtTheFirstMissingBitmap)
{
    const int cells = ToolbarStripCells(ToolbarStrip::Project);
    CTrueColorToolBar bar(1);
    EXPECT_EQ(bar.LoadTrueColorToolBar(30, IDB_PROJECT_TOOLBAR, 9999), 0) << "no hot bitmap";
    EXPECT_EQ(bar.GetImages().GetImageCount(), cells) << "the normal list was set first";
    EXPECT_EQ(bar.GetHotImages().GetImageCount(), 0);

    CTrueColorToolBar whole(2);
    EXPECT_EQ(whole.LoadTrueColorToolBar(30, IDB_PROJECT_TOOLBAR, IDB_PROJECT_TOOLBAR, 0), 1);
    EXPECT_EQ(whole.GetHotImages().GetImageCount(), cells);
    EXPECT_EQ(whole.GetDisabledImages().GetImageCount(), 0) << "a disabled id of 0 is skipped";
    // Loading the same bar again with a disabled id fills the list that the first call left empty.
    EXPECT_EQ(whole.LoadTrueColorToolBar(30, IDB_PROJECT_TOOLBAR, IDB_PROJECT_TOOLBAR, IDB_ANALYSIS_TOOLBAR), 1);
    EXPECT_EQ(whole.GetDisabledImages().GetImageCount(), ToolbarStripCells(ToolbarStrip::Analysis));
}

TEST(MDIClient, BackgroundAndThePictureCentredOnTheFrame)
{
    // Half of what is left on each side: (1000 - 360) / 2 = 320 and (700 - 150) / 2 = 275.
    EXPECT_EQ(CMDIClient::PicturePosition({1000, 700}, {360, 150}), (platform::Point{320, 275}));
    EXPECT_EQ(CMDIClient::PicturePosition({1001, 701}, {360, 150}), (platform::Point{320, 275})) << "integer halves";
    // A frame smaller than the picture gives negative positions, (300 - 360) / 2 = -30, so the
    // picture is cut evenly on both sides and not moved to the corner.
    EXPECT_EQ(CMDIClient::PicturePosition({300, 100}, {360, 150}), (platform::Point{-30, -25}));

    const Bitmap picture = LoadShellBitmap(IDB_MDI_BACKGROUND);
    ASSERT_FALSE(picture.IsNull());
    CMDIClient client;
    Bitmap area;
    // Smaller than the 1000 by 700 frame passed below, to show that the centre is taken from the
    // frame and not from the area being painted.
    area.Create(900, 620);
    {
        DrawContext dc(area);
        EXPECT_EQ(client.OnEraseBkgnd(dc, {1000, 700}), 1);
    }
    EXPECT_EQ(area.GetPixel(0, 0), CMDIClient::kBackground);
    EXPECT_EQ(area.GetPixel(899, 619), CMDIClient::kBackground);
    // Three points spread over the picture are compared at the offset 320, 275 worked out above; a
    // shift or a scaled picture would be likely to miss one.
    for (const platform::Point p : {platform::Point{10, 10}, platform::Point{180, 100}, platform::Point{350, 140}})
        EXPECT_EQ(area.GetPixel(320 + p.x, 275 + p.y), picture.GetPixel(p.x, p.y)) << p.x << "," << p.y;
}

class ShellPicturesAppTest : public ShellAppTest {
protected:
    // Runs the event loop until the condition holds, and gives up after ten seconds by returning
    // false. The condition is called again and again, so it should only look at state and not
    // change it.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(ShellPicturesAppTest, TheMainWindowShowsTheBackgroundAndTrueColourToolbars)
{
    // Has to come first: Frame() goes through the application object that Start creates.
    Start();
    for (platform::ToolBar* bar : {Frame().ProjectToolBar(), Frame().AnalysisToolBar()}) {
        ASSERT_NE(dynamic_cast<CTrueColorToolBar*>(bar), nullptr);
        EXPECT_GT(bar->GetImages().GetImageCount(), 0);
        EXPECT_EQ(bar->GetHotImages().GetImageCount(), bar->GetImages().GetImageCount()) << "hot pictures as normal";
        EXPECT_EQ(bar->GetDisabledImages().GetImageCount(), 0);
    }
    // The background and picture can be seen only while no document window covers the area.
    app->Docs().CloseAllDocuments();
    QWidget* area = Frame().ClientArea();
    ASSERT_NE(area, nullptr);
    QWidget* window = Frame().Widget();
    window->resize(1100, 800);
    // The resize may take effect only once events have run, and the picture's position depends on
    // the window's size, so the test waits before grabbing the area.
    ASSERT_TRUE(WaitUntil([&] { return window->width() == 1100; }));
    const QImage shot = area->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(75, 158, 215)) << "blue background";
    // The picture sits centred on the frame's client area, in the area's coordinates.
    const Bitmap picture = LoadShellBitmap(IDB_MDI_BACKGROUND);
    const platform::Point at = CMDIClient::PicturePosition({window->width(), window->height()}, picture.GetSize());
    const platform::COLORREF inside = picture.GetPixel(10, 10);
    EXPECT_EQ(shot.pixelColor(at.x + 10, at.y + 10),
              QColor(platform::GetRValue(inside), platform::GetGValue(inside), platform::GetBValue(inside)));
}

TEST_F(ShellPicturesAppTest, PrintPreviewOfTheActiveWindowFromTheFileMenu)
{
    Start();
    const platform::Menu& menu = Frame().GetMenu();
    std::vector<uint32_t> ids = menu.CommandIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), ID_FILE_PRINT_PREVIEW), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), ID_FILE_PRINT), ids.end());
    ASSERT_NE(Frame().GetActiveView(), nullptr) << "the project window";
    EXPECT_TRUE(Frame().QueryCommand(ID_FILE_PRINT_PREVIEW).enabled);
    // The preview needs an active view; the project window opened by start-up provides it.
    EXPECT_TRUE(Frame().SendCommand(ID_FILE_PRINT_PREVIEW));
    CMariginPreviewView* preview = Frame().GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->Widget()->isVisible());
    EXPECT_EQ(preview->Preview().PageCount(), 1);
    preview->RunCommand(CMariginPreviewView::ID_PREVIEW_CLOSE);
    // Closing finishes through the event loop. The frame is asked anew each time, because the
    // preview pointer may no longer be valid by then.
    EXPECT_TRUE(WaitUntil([&] { return Frame().GetPrintPreview() == nullptr; }));

    // With the last window gone there is no active view, and both print commands must turn
    // themselves off.
    app->Docs().CloseAllDocuments();
    EXPECT_FALSE(Frame().QueryCommand(ID_FILE_PRINT_PREVIEW).enabled) << "no window, nothing to preview";
    EXPECT_FALSE(Frame().QueryCommand(ID_FILE_PRINT).enabled);
}

} // namespace
