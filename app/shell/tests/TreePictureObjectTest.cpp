// A picture node reads its bitmap file through the program's host: any case
// of the extension, a path in the project's code page; a node without a
// file, with a missing file or with one that is no picture shows the
// built-in picture, never an empty one, and a file it could not show is
// named on the message line.
#include <gtest/gtest.h>

#include "ShellTestFolder.h"

#include "app/shell/GlblSysData.h"
#include "app/shell/ShellBitmaps.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "app/shell/TreePictureObject.h"
#include "app/shell/TreeProgramHost.h"
#include "platform/core/File.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"

#include <filesystem>

namespace {

// A 3 x 2 bitmap file, red at its top left.
bool WriteBitmap(const std::string& path)
{
    platform::Bitmap b;
    if (!b.Create(3, 2))
        return false;
    {
        platform::DrawContext dc(b);
        dc.FillSolidRect(platform::Rect{0, 0, 3, 2}, 0x00FF0000);
        dc.FillSolidRect(platform::Rect{0, 0, 1, 1}, 0x000000FF);
    }
    // Qt picks the format by the extension: write as .bmp, then rename.
    const std::string bmp = path + ".tmp.bmp";
    return b.Save(bmp) && std::rename(bmp.c_str(), path.c_str()) == 0;
}

TEST(TreePictureObject, ANodeShowsItsFileOrTheBuiltInPicture)
{
    ShellTestFolder folder;
    ASSERT_TRUE(WriteBitmap(folder.Path("plant.BMP")));
    ASSERT_TRUE(WriteBitmap(folder.Path("温度計.bmp")));
    ASSERT_TRUE(platform::WriteFileAtomic(folder.Path("broken.bmp"), "BM this is not a bitmap"));
    ASSERT_TRUE(platform::WriteFileAtomic(folder.Path("empty.bmp"), ""));
    const platform::Bitmap fallBack = LoadShellBitmap(IDB_PICTURE_FALLBACK);
    ASSERT_FALSE(fallBack.IsNull());

    struct Case {
        std::string path;
        bool own;            // the file's picture, else the built-in one
        const char* message; // on the message line, empty for none
    } cases[] = {
        {folder.Path("plant.BMP"), true, ""},
        {folder.Path("温度計.bmp"), true, ""},
        {"", false, ""},
        {folder.Path("missing.bmp"), false, "Picture file not found: "},
        {folder.Path("broken.bmp"), false, "Picture file cannot be read as a bitmap: "},
        {folder.Path("empty.bmp"), false, "Picture file cannot be read as a bitmap: "},
        {folder.Dir(), false, "Picture file cannot be read as a bitmap: "},
    };
    CTreeProgramHost host;
    platform::QueueTarget owner;
    TreeNodeInput in;
    in.host = &host;
    CTreeData root(nullptr, nullptr, &owner, std::move(in));
    for (const Case& c : cases) {
        SysData().SetLastErrorText("", kMessageNoticeBack);
        CTreeRecord r;
        r.SetKind(TreeKind::kPicture);
        platform::PutCp932Field(r.data() + CTreeRecord::kPicturePath, 260, c.path);
        CTreeData* node = new CTreeData(&root, &r, &owner);
        CTreeObject* object = node->Object();
        ASSERT_NE(object, nullptr) << c.path;
        platform::Bitmap shown;
        ASSERT_TRUE(object->GetPicture(shown)) << c.path;
        ASSERT_FALSE(shown.IsNull()) << c.path;
        if (c.own) {
            EXPECT_EQ(shown.Width(), 3) << c.path;
            EXPECT_EQ(shown.GetPixel(0, 0), 0x000000FFu) << c.path;
            EXPECT_EQ(shown.GetPixel(2, 1), 0x00FF0000u) << c.path;
        } else {
            EXPECT_EQ(shown.Bits(), fallBack.Bits()) << c.path;
        }
        // The record keeps the size of what is shown.
        EXPECT_EQ(node->Record().I32(CTreeRecord::kPictureSize), shown.Width()) << c.path;
        EXPECT_EQ(node->Record().I32(CTreeRecord::kPictureSize + 4), shown.Height()) << c.path;
        if (*c.message) {
            EXPECT_EQ(SysData().GetMessageText(), c.message + c.path) << c.path;
            EXPECT_EQ(SysData().GetMessageBack(), kMessageErrorBack);
        } else {
            EXPECT_EQ(SysData().GetMessageText(), "") << c.path;
        }
    }
}

TEST(TreePictureObject, TheBuiltInPictureIsNoBlackBox)
{
    const platform::Bitmap b = LoadShellBitmap(IDB_PICTURE_FALLBACK);
    ASSERT_FALSE(b.IsNull());
    int dark = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const uint32_t c = b.GetPixel(x, y);
            dark += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 96 ? 1 : 0;
        }
    EXPECT_LT(dark, b.Width() * b.Height() / 20);
}

} // namespace
