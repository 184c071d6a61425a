// The picture and camera image pages: a bitmap file in any case of its
// extension is taken into the record, anything else is named on the message
// line and the picture keeps its file; the camera page's choices.

#include "PageFixture.h"

#include "app/draw/ObjectLayout.h"
#include "app/settings/DlgSheetBMP.h"
#include "app/settings/DlgSheetCamInfr.h"
#include "platform/core/Text.h"

namespace {

using namespace pagetest;
using BMP = CDlgSheetBMP;
using Cam = CDlgSheetCamInfr;

// Drives the picture page and the camera sheet's page the way a user would and checks what reaches
// the node's record. The fixture builds a window holding one picture under a picture group; the
// tests open a page on a node, act on it and then compare the record, the page's texts or the
// requests the window received. Answers of the scripted user have to be queued before the action
// that raises the file dialog or message box.
struct PicturePages : ::testing::Test {
    ScriptedUser user;
    PageTree tree{0};
    RequestWindow window;
    CTreeData* pictures = nullptr;
    CTreeData* picture = nullptr;

    PicturePages()
    {
        tree.AddDevice(2, "No1:TW8400");
        pictures = tree.Add(tree.window, TreeKind::kPictureGroup);
        picture = tree.Add(pictures, TreeKind::kPicture, "Image1");
    }
    // Reads the 260-byte field without converting it, so the result is CP932 and not UTF-8; the
    // two agree for plain ASCII paths.
    std::string StoredPath() const
    {
        return std::string(platform::RawField(picture->Record().data() + CTreeRecord::kPicturePath, 260));
    }
};

TEST_F(PicturePages, OnlyABitmapInAnyCaseOfItsExtensionIsTaken)
{
    struct Case {
        const char* path;
        bool taken;
    } cases[] = {
        {"/data/plant.bmp", true}, {"/data/PLANT.BMP", true}, {"/data/plant.Bmp", true},
        {"/data/plant.png", false}, {"/data/plant.bmp.txt", false}, {"bm", false},
    };
    BMP page(*picture, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    std::string kept;
    for (const Case& c : cases) {
        // The message line is state shared by the cases; clearing it lets the check below see only
        // what this case's click reported.
        SysData().SetLastErrorText("", kMessageNoticeBack);
        user.ExpectFile(c.path);
        Click(page, BMP::IDC_FILENAME);
        if (c.taken)
            kept = c.path;
        EXPECT_EQ(StoredPath(), kept) << c.path;
        EXPECT_EQ(page.GetText(BMP::IDC_PATH), kept) << c.path;
        EXPECT_EQ(SysData().GetMessageText() == "File Type Error", !c.taken) << c.path;
    }
}

TEST_F(PicturePages, APathLongerThanTheFieldIsRefusedWhole)
{
    BMP page(*picture, &window);
    ShowPage(page);
    ASSERT_TRUE(page.TakeFile("/data/a.bmp"));
    // The path has 1 + 300 + 4 = 305 bytes, and the message names one less than the field's 260.
    user.ExpectMessage("259", platform::IDOK);
    EXPECT_FALSE(page.TakeFile("/" + std::string(300, 'x') + ".bmp"));
    EXPECT_EQ(StoredPath(), "/data/a.bmp");
}

TEST_F(PicturePages, APathIsKeptInTheProjectsCodePage)
{
    BMP page(*picture, &window);
    ShowPage(page);
    // The record holds the path as the project file keeps texts, and the
    // page shows it back as typed.
    ASSERT_TRUE(page.TakeFile("/データ/温度計.bmp"));
    EXPECT_EQ(StoredPath(), platform::Utf8ToCp932("/データ/温度計.bmp"));
    // A second page has to read the record, whereas the first could still show the text it was
    // given.
    BMP again(*picture, &window);
    ShowPage(again);
    EXPECT_EQ(again.GetText(BMP::IDC_PATH), "/データ/温度計.bmp");
    // A character the code page lacks would name another file: refused.
    user.ExpectMessage("cannot keep", platform::IDOK);
    EXPECT_FALSE(page.TakeFile("/data/😀.bmp"));
    EXPECT_EQ(StoredPath(), platform::Utf8ToCp932("/データ/温度計.bmp"));
}

TEST_F(PicturePages, TheNameAndDeleteOfAPicture)
{
    BMP page(*picture, &window);
    ShowPage(page);
    Type(page, BMP::IDC_NAME, "Plant");
    EXPECT_EQ(picture->Name(), "Plant");
    Click(page, BMP::IDC_DELETE);
    // Runs pending events first, so that a request posted by the click is counted.
    QApplication::processEvents();
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].code, uintptr_t(CDlgSettingsPage::kDeleteSelected));
}

TEST_F(PicturePages, ACameraSheetWithoutCamerasKeepsItsCameraAndTakesItsStyle)
{
    CTreeData* camera = tree.Add(tree.sheetGroup, TreeKind::kCameraSheet, "Camera1");
    // Device 3 is not in the empty camera list; opening the page must not replace it with the
    // missing selection.
    camera->Record().SetI32(LayoutField::kCameraDevice, 3);
    Cam page(*camera, &window);
    ShowPage(page);
    EXPECT_TRUE(LayoutFaults(page).empty()) << ::testing::PrintToString(LayoutFaults(page));
    EXPECT_EQ(page.GetCount(Cam::IDC_CAMERA), 0);
    EXPECT_EQ(camera->Record().I32(LayoutField::kCameraDevice), 3);
    Choose(page, Cam::IDC_STYLE, 2);
    EXPECT_EQ(camera->Record().I32(LayoutField::kCameraSizing), 2);
    Type(page, Cam::IDC_NAME, "IR");
    EXPECT_EQ(camera->Name(), "IR");
}

} // namespace
