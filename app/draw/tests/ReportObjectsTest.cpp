// Report comments as the windows draw them: the text stands whole inside its
// box whatever its characters and style, and in the face chosen for it.

#include "DrawKitFakes.h"
#include "DrawShots.h"

#include "app/draw/ReportObjects.h"
#include "app/shell/GlblSysData.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Rect;

constexpr platform::COLORREF kPaper = 0xFFFFFF;
constexpr platform::COLORREF kInk = 0x000000;

struct CommentBox : ::testing::Test {
    KitTree tree;
    CTreeData* comment = tree.Add(tree.root.get(), TreeKind::kComment, "x");

    // The comment drawn into box on white; the bitmap back.
    platform::Bitmap Draw(const Rect& box, int width = 400, int height = 120)
    {
        platform::Bitmap b = FilledBitmap(width, height, kPaper);
        platform::DrawContext dc(b);
        DrawComment(dc, *comment, box);
        return b;
    }
    void SetFace(const std::string& face)
    {
        platform::PutCp932Field(comment->Record().data() + 1024, 64, face);
    }
};

// Columns and rows of b that hold ink (anything not white).
Rect InkOf(const platform::Bitmap& b)
{
    return InkBounds(b, [](platform::COLORREF c) { return c != kPaper; });
}

// A text is drawn whole: no glyph is cut at the box's edges, so the columns
// and rows at the edges hold no ink, and all of it lies inside.
TEST_F(CommentBox, TheTextStandsWholeInsideItsBox)
{
    struct Case {
        const char* text;
        int style; // 1 bold, 2 italic
        Rect box;
    } cases[] = {
        {"Tank level", 0, {40, 20, 200, 50}},
        {"WWWWMMMM", 0, {40, 20, 200, 50}},
        {"WWWWMMMM", 1, {40, 20, 200, 50}},
        {"Jiffy fjord", 2, {40, 20, 200, 50}},
        {"Wolf", 3, {40, 20, 120, 90}},
        {"mmmmmmmmmmmmmmmm", 1, {40, 20, 140, 40}},
        {"\xE6\xB8\xA9\xE5\xBA\xA6 A", 0, {40, 20, 160, 60}}, // two double-byte characters
    };
    for (const Case& c : cases) {
        comment->SetName(c.text);
        comment->Record().SetI32(1088, c.style);
        comment->Record().SetU32(640, kInk);
        const platform::Bitmap b = Draw(c.box);
        SaveShot(b, std::string("comment-box-") + std::to_string(&c - cases));
        const Rect ink = InkOf(b);
        ASSERT_LT(ink.left, ink.right) << c.text << ": something is drawn";
        EXPECT_GT(ink.left, c.box.left) << c.text;
        EXPECT_LT(ink.right, c.box.right) << c.text;
        EXPECT_GE(ink.top, c.box.top) << c.text;
        EXPECT_LE(ink.bottom, c.box.bottom) << c.text;
        // Still as large as the box lets it be: the text fills most of its width or height.
        EXPECT_TRUE(ink.Width() * 2 > c.box.Width() || ink.Height() * 2 > c.box.Height()) << c.text;
    }
}

// The face chosen for a comment is the one it is drawn in, also when its
// name did not fit the record whole: the face the machine has under the
// name as stored.
TEST_F(CommentBox, TheChosenFaceIsDrawn)
{
    comment->SetName("Pressure 12");
    comment->Record().SetU32(640, kInk);
    const Rect box{20, 10, 380, 100};
    SetFace("");
    const platform::Bitmap plain = Draw(box);
    SetFace("DejaVu Serif");
    const platform::Bitmap serif = Draw(box);
    SaveShot(serif, "comment-face-serif");
    EXPECT_NE(serif.Image()->convertToFormat(QImage::Format_RGB32),
              plain.Image()->convertToFormat(QImage::Format_RGB32))
        << "the serif face differs from the default one";
    EXPECT_EQ(CommentFont(*comment, 20, 0).face, "DejaVu Serif");

    // A face whose name is longer than the record's 63 bytes is stored cut;
    // drawn, it is the machine's face of that stored name.
    std::string longFace;
    for (int i = 0; i < 32; ++i)
        longFace += "\xE3\x81\x82";
    SysData().EnumScreenFonts({{"DejaVu Serif", "", ""}, {longFace, "", ""}, {"Caf\xC3\xA9 Sans", "", ""}});
    SetFace(longFace);
    EXPECT_EQ(CommentFont(*comment, 20, 0).face, longFace);
    // One with a character the record's code page lacks is stored with a
    // mark in its place: found again the same way.
    SetFace("Caf\xC3\xA9 Sans");
    EXPECT_EQ(CommentFont(*comment, 20, 0).face, "Caf\xC3\xA9 Sans");
    // A face the machine does not have stays as stored (drawn in the default family).
    SetFace("Not Here");
    EXPECT_EQ(CommentFont(*comment, 20, 0).face, "Not Here");
    SysData().EnumScreenFonts({});
}

} // namespace
