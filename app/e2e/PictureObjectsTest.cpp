// A user adds pictures to the project's window from the picture group's page
// and gives each a bitmap file on its own page; after the project is saved
// and opened again each is drawn where it was put, in the project's window
// and in the analysis window of a recording made with it, and a picture
// whose file has gone shows the built-in picture, never a black box.
#include "platform/core/Paths.h"
#include "SettingsRoad.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/settings/DlgDispBKGD.h"
#include "app/settings/DlgSheetBMP.h"
#include "app/settings/tests/PageInput.h"
#include "app/shell/ShellBitmaps.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"

#include <QColor>
#include <QImage>

#include <cstdio>
#include <filesystem>

namespace {

// A bitmap file: red on its left half, blue on its right.
bool WriteBitmap(const std::string& path)
{
    platform::Bitmap b;
    if (!b.Create(64, 32))
        return false;
    {
        platform::DrawContext dc(b);
        dc.FillSolidRect(platform::Rect{0, 0, 32, 32}, 0x000000FF);
        dc.FillSolidRect(platform::Rect{32, 0, 64, 32}, 0x00FF0000);
    }
    const std::string bmp = path + ".tmp.bmp";
    return b.Save(bmp) && std::rename(bmp.c_str(), path.c_str()) == 0;
}

bool Near(QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 24; }

struct PictureObjects : SettingsRoad {
    // Null when the project shows no window: the test then fails on it.
    CTreeData* Pictures()
    {
        CTreeData* window = doc ? doc->ActiveWindow() : nullptr;
        return window ? window->FindNthChildOfKind(TreeKind::kPictureGroup, 0) : nullptr;
    }
    // A new picture from the group's page, given file on its own page.
    CTreeData* AddPicture(const std::string& file)
    {
        CTreeData* group = Pictures();
        auto* groupPage = OpenPage<CDlgDispBKGD>(group);
        if (!groupPage)
            return nullptr;
        const int before = group->CountChildren();
        pagetest::Click(*groupPage, CDlgDispBKGD::IDC_IMAGE_ADDITION);
        if (!WaitFor([&] { return group->CountChildren() == before + 1; }))
            return nullptr;
        CTreeData* picture = group->LastChild();
        auto* page = OpenPage<CDlgSheetBMP>(picture);
        if (!page)
            return nullptr;
        ui.ExpectFile(file);
        pagetest::Click(*page, CDlgSheetBMP::IDC_FILENAME);
        WaitFor([&] { return ui.Remaining() == 0; });
        return picture;
    }
    static bool Placed(const CTreeData* picture)
    {
        const TreeRect r = picture->ObjectRect();
        return r.right > r.left + 10 && r.bottom > r.top + 10;
    }
    // The colour drawn at fractions (fx, fy) of the picture's place on a client.
    static QRgb At(const QImage& client, const CTreeData* picture, double fx, double fy)
    {
        const TreeRect r = picture->ObjectRect();
        return client.pixel(r.left + int(fx * (r.right - r.left)), r.top + int(fy * (r.bottom - r.top)));
    }
    // The picture's own file (red left, blue right) or the built-in picture
    // (its light panel beside the frame) on the client.
    void ExpectDrawn(const QImage& client, const CTreeData* own, const CTreeData* fallBack, const std::string& where)
    {
        ASSERT_TRUE(Placed(own)) << where;
        EXPECT_TRUE(Near(At(client, own, 0.25, 0.5), qRgb(255, 0, 0))) << where << ": its left half is red";
        EXPECT_TRUE(Near(At(client, own, 0.75, 0.5), qRgb(0, 0, 255))) << where << ": its right half is blue";
        ASSERT_TRUE(Placed(fallBack)) << where;
        EXPECT_TRUE(Near(At(client, fallBack, 0.07, 0.5), qRgb(0xE4, 0xEC, 0xF4)))
            << where << ": the built-in picture's panel";
        EXPECT_FALSE(Near(At(client, fallBack, 0.5, 0.5), qRgb(0, 0, 0))) << where << ": no black box";
    }
};

TEST_F(PictureObjects, PicturesAreDrawnWhereTheyWerePutAfterReopeningAndInTheAnalysisWindow)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    ASSERT_TRUE(SysData().IsDesignMode()) << "a new project lays out its window";
    const std::string plant = folder.Path("Plant.BMP"), gone = folder.Path("gone.bmp");
    ASSERT_TRUE(WriteBitmap(plant));
    ASSERT_TRUE(WriteBitmap(gone));
    CTreeData* first = AddPicture(plant);
    ASSERT_NE(first, nullptr);
    CTreeData* second = AddPicture(gone);
    ASSERT_NE(second, nullptr);
    // Side by side under the sheets, where the user put them (in
    // thousandths of the window).
    const TreeRect place1{50, 550, 350, 900}, place2{450, 550, 750, 900};
    auto put = [](CTreeData* node, const TreeRect& r) {
        node->Record().SetI32(CTreeRecord::kLayoutRect, r.left);
        node->Record().SetI32(CTreeRecord::kLayoutRect + 4, r.top);
        node->Record().SetI32(CTreeRecord::kLayoutRect + 8, r.right);
        node->Record().SetI32(CTreeRecord::kLayoutRect + 12, r.bottom);
        node->MarkDocumentModified();
    };
    for (CTreeData* s = SheetGroup()->FirstChild(); s; s = s->Next())
        put(s, TreeRect{0, 0, 1000, 500});
    put(first, place1);
    put(second, place2);
    Settle(300);
    Shot(MainWindow(), "pictures-added");

    if (!platform::FileExists(doc->GetPathName()))
        ui.ExpectFile(folder.Path("Pictures.smp"));
    ASSERT_TRUE(ChooseMenu("Measure", "Save project(S)"));
    ASSERT_TRUE(WaitFor([&] { return !doc->IsModified(); }));
    const std::string saved = doc->GetPathName();
    ASSERT_TRUE(ChooseMenu("File", "Close(W)"));
    ASSERT_TRUE(WaitFor([&] { return Project() == nullptr; }));
    // The second file goes before the project is opened again.
    std::filesystem::remove(gone);
    ui.ExpectFile(saved);
    ASSERT_TRUE(ChooseMenu("File", "Open project(O)..."));
    ASSERT_TRUE(WaitFor([&] { return Project() != nullptr && Project()->ActiveWindow(); }));
    doc = Project();
    ASSERT_NE(Pictures(), nullptr);
    ASSERT_EQ(Pictures()->CountChildren(), 2);
    CTreeData* own = Pictures()->FirstChild();
    CTreeData* fallBack = own->Next();
    EXPECT_EQ(own->LayoutRect().left, place1.left);
    EXPECT_EQ(own->LayoutRect().top, place1.top);
    EXPECT_EQ(fallBack->LayoutRect().left, place2.left);
    EXPECT_EQ(fallBack->LayoutRect().bottom, place2.bottom);
    CMeasureDispView* view = doc->View();
    ASSERT_NE(view, nullptr);
    view->Invalidate(false);
    Settle(300);
    Shot(MainWindow(), "pictures-reopened");
    ExpectDrawn(view->Client()->grab().toImage(), own, fallBack, "project window");

    // A recording made with the project shows them too.
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    const std::string smf = RecordOneRun(500000, kScanMs, folder.Path("records"), "Pictured");
    ASSERT_FALSE(smf.empty());
    CAnalyseDoc* analysis = OpenStoredData(smf);
    ASSERT_NE(analysis, nullptr);
    auto* analysisView = dynamic_cast<CAnalyseDispView*>(analysis->FirstView());
    ASSERT_NE(analysisView, nullptr);
    CTreeData* layout = analysis->GetActiveDisplayNode();
    ASSERT_NE(layout, nullptr);
    CTreeData* aOwn = FirstNodeOfKind(layout, TreeKind::kPicture);
    ASSERT_NE(aOwn, nullptr);
    ASSERT_NE(aOwn->Next(), nullptr);
    analysisView->GetParentFrame()->Widget()->showMaximized();
    ASSERT_TRUE(WaitFor([&] {
        analysisView->Invalidate(false);
        Settle(50);
        return Placed(aOwn);
    }));
    Settle(300);
    Shot(MainWindow(), "pictures-analysis");
    ExpectDrawn(analysisView->Client()->grab().toImage(), aOwn, aOwn->Next(), "analysis window");
}

} // namespace
