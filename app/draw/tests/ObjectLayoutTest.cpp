// Layouts in thousandths of the client area: conversion to pixels, snapping
// of dragged rectangles, comment boxes and camera pictures.
#include "DrawKitFakes.h"
#include "app/draw/ObjectLayout.h"
#include "app/draw/RectTrackerEx.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::Rect;

Rect LayoutOf(const CTreeData& n)
{
    const CTreeRecord& r = n.Record();
    return Rect{r.I32(256), r.I32(260), r.I32(264), r.I32(268)};
}
Rect PixelsOf(const CTreeData& n)
{
    const CTreeRecord& r = n.Record();
    return Rect{r.I32(272), r.I32(276), r.I32(280), r.I32(284)};
}
void SetLayout(CTreeData& n, Rect l)
{
    n.Record().SetI32(256, l.left);
    n.Record().SetI32(260, l.top);
    n.Record().SetI32(264, l.right);
    n.Record().SetI32(268, l.bottom);
}

TEST(SnapToGrid, RoundsToTheNearestStepFromHalfUp)
{
    struct Case {
        int32_t p, size, step, expected;
    } cases[] = {
        {502, 1000, 4, 504}, // remainder 2 is at least half of 4
        {501, 1000, 4, 500},
        {500, 1000, 4, 500},
        {0, 1000, 4, 0},
        {4, 1000, 8, 8},     // remainder 4 of 8
        {3, 1000, 8, 0},
        {251, 500, 4, 504},  // 502 thousandths
        {999, 1000, 2, 1000},
        {300, 0, 4, 300},    // no client: nothing to divide by, unchanged
        {300, -5, 4, 300},
        {std::numeric_limits<int32_t>::max(), 1, 4, std::numeric_limits<int32_t>::max()}, // saturates
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToGrid(c.p, c.size, c.step), c.expected) << c.p << " of " << c.size << " step " << c.step;
}

struct LayoutTest : ::testing::Test {
    KitTree tree;
    CTreeData* window = tree.Add(tree.root.get(), TreeKind::kWindowRoot);
    CTreeData* sheets = tree.Add(window, TreeKind::kSheetGroup);
};

TEST_F(LayoutTest, LayoutToPixelsAndNothingChangedTheSecondTime)
{
    CTreeData* yt = tree.Add(sheets, TreeKind::kYtSheet);
    SetLayout(*yt, Rect{100, 100, 900, 400});
    EXPECT_EQ(CalcNodeClientRect(1000, 500, *yt, 0), 1);
    EXPECT_EQ(PixelsOf(*yt), (Rect{100, 50, 900, 200}));
    EXPECT_EQ(CalcNodeClientRect(1000, 500, *yt, 0), 0);
    EXPECT_EQ(CalcNodeClientRect(1600, 1200, *yt, 1), 1);
    EXPECT_EQ(PixelsOf(*yt), (Rect{160, 120, 1440, 480}));
    // A window with no client area leaves the object where it was.
    EXPECT_EQ(CalcNodeClientRect(0, 500, *yt, 0), 0);
    EXPECT_EQ(PixelsOf(*yt), (Rect{160, 120, 1440, 480}));
    // Layouts from a damaged file saturate instead of overflowing.
    SetLayout(*yt, Rect{std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 1000});
    EXPECT_EQ(CalcNodeClientRect(1600, 1200, *yt, 0), 1);
    EXPECT_EQ(PixelsOf(*yt).left, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(PixelsOf(*yt).right, std::numeric_limits<int32_t>::max());
}

// The fixed edges of a drag by each handle, snapped with steps 4 x 8
// thousandths (sheets) or 2 x 4 (comments and lines) in a 1000 x 1000 client.
TEST_F(LayoutTest, DraggedRectangleSnapsAroundItsFixedEdges)
{
    struct Case {
        int32_t kind;
        int handle;
        Rect dragged;
        Rect layout;
    } cases[] = {
        // Top-left handle: right and bottom stay (snapped), the size is snapped.
        {TreeKind::kYtSheet, 0, Rect{101, 203, 903, 405}, Rect{100, 208, 904, 408}},
        // Whole object: left and top stay (snapped) with the snapped size.
        {TreeKind::kYtSheet, 8, Rect{101, 203, 903, 405}, Rect{100, 200, 904, 400}},
        // Bottom-right handle: left and top stay.
        {TreeKind::kYtSheet, 2, Rect{102, 205, 501, 397}, Rect{104, 208, 504, 400}},
        // No handle (-1): right and bottom stay.
        {TreeKind::kYtSheet, -1, Rect{10, 10, 50, 50}, Rect{12, 8, 52, 48}},
        // Comments and lines snap to 2 x 4.
        {TreeKind::kLine, 8, Rect{101, 203, 903, 405}, Rect{102, 204, 904, 408}},
    };
    for (const Case& c : cases) {
        CTreeData* n = tree.Add(sheets, c.kind);
        CRectTrackerEx tracker;
        tracker.m_rect = c.dragged;
        tracker.m_nHandle = c.handle;
        EXPECT_EQ(CalcNodeLayoutRect(1000, 1000, *n, tracker, 0), 1) << c.handle;
        EXPECT_EQ(LayoutOf(*n), c.layout) << "handle " << c.handle << " kind " << c.kind;
        EXPECT_EQ(n->Record().I32(LayoutField::kHandle), c.handle);
        EXPECT_EQ(CalcNodeLayoutRect(1000, 1000, *n, tracker, 0), 0) << "the same drag changes nothing";
    }
    CTreeData* n = tree.Add(sheets, TreeKind::kYtSheet);
    CRectTrackerEx tracker;
    tracker.m_rect = Rect{1, 2, 3, 4};
    EXPECT_EQ(CalcNodeLayoutRect(0, 0, *n, tracker, 0), 0) << "no client: nothing divided by zero";
    EXPECT_EQ(LayoutOf(*n), (Rect{}));
}

TEST_F(LayoutTest, CommentBoxFollowsItsText)
{
    CTreeData* comment = tree.Add(window, TreeKind::kComment, "0123456789"); // 10 bytes
    SetLayout(*comment, Rect{200, 200, 320, 260});
    comment->Record().SetI32(LayoutField::kHandle, 8);
    AdjustCommentLayout(*comment);
    EXPECT_EQ(LayoutOf(*comment), (Rect{200, 200, 320, 240})) << "height 4 x 120 / 12 = 40, width 40 x 12 / 4";

    comment->Record().SetI32(LayoutField::kCommentPendingHeight, 60);
    AdjustCommentLayout(*comment);
    EXPECT_EQ(LayoutOf(*comment), (Rect{200, 200, 380, 260})) << "the pending height sets the width: 180";
    EXPECT_EQ(comment->Record().I32(LayoutField::kCommentPendingHeight), 0) << "used once";

    // Dragged by its top-left handle the box keeps its bottom-right corner.
    comment->Record().SetI32(LayoutField::kHandle, 0);
    comment->Record().SetI32(LayoutField::kCommentPendingHeight, 20);
    AdjustCommentLayout(*comment);
    EXPECT_EQ(LayoutOf(*comment), (Rect{320, 240, 380, 260}));

    CTreeData* sheet = tree.Add(sheets, TreeKind::kYtSheet, "0123456789");
    SetLayout(*sheet, Rect{0, 0, 500, 500});
    AdjustCommentLayout(*sheet);
    EXPECT_EQ(LayoutOf(*sheet), (Rect{0, 0, 500, 500})) << "only comments are changed";
}

struct CameraTest : LayoutTest {
    KitDevice* device = nullptr;
    CTreeData* camera = nullptr;
    void SetUp() override
    {
        device = tree.AddDevice(1);
        device->image = DEVICE_IMAGE_INFO{640, 480};
        camera = tree.Add(sheets, TreeKind::kCameraSheet);
        camera->Record().SetI32(LayoutField::kCameraDevice, 0);
    }
};

TEST_F(CameraTest, KeepsThePicturesAspect)
{
    camera->Record().SetI32(LayoutField::kHandle, 5); // dragged by its right edge
    Rect out;
    FitCameraRect(out, *camera, Rect{100, 200, 420, 300}, 1000, 1000, 0);
    EXPECT_EQ(out, (Rect{100, 200, 420, 440})) << "320 wide: 240 high";
    EXPECT_EQ(camera->Record().I32(LayoutField::kCameraWidth), 320);
    EXPECT_EQ(camera->Record().I32(LayoutField::kCameraHeight), 240);

    // Dragged by its bottom edge the height decides the width.
    camera->Record().SetI32(LayoutField::kHandle, 6);
    FitCameraRect(out, *camera, Rect{100, 200, 420, 500}, 1000, 1000, 0);
    EXPECT_EQ(out, (Rect{100, 200, 500, 500}));

    // A picture that would reach past the bottom is moved up to end there.
    camera->Record().SetI32(LayoutField::kHandle, 5);
    FitCameraRect(out, *camera, Rect{100, 900, 420, 950}, 1000, 1000, 0);
    EXPECT_EQ(out, (Rect{100, 760, 420, 1000}));
    // One wider than the client starts at its left edge; one above the top margin (8 %) goes below it.
    FitCameraRect(out, *camera, Rect{-50, 10, 270, 60}, 1000, 1000, 0);
    EXPECT_EQ(out, (Rect{0, 80, 320, 320}));
}

TEST_F(CameraTest, OwnSizeAndRememberedSizeForScaledOutput)
{
    camera->Record().SetI32(LayoutField::kCameraSizing, 2);
    camera->Record().SetI32(LayoutField::kHandle, 8);
    Rect out;
    FitCameraRect(out, *camera, Rect{10, 100, 20, 110}, 1000, 1000, 0);
    EXPECT_EQ(out, (Rect{10, 100, 650, 580}));
    // Printing at twice the size scales what was remembered.
    FitCameraRect(out, *camera, Rect{20, 200, 30, 210}, 2000, 2000, 1);
    EXPECT_EQ(out, (Rect{20, 200, 1300, 1160}));

    // Other modes keep the dragged size; only the placement rules apply.
    camera->Record().SetI32(LayoutField::kCameraSizing, 1);
    FitCameraRect(out, *camera, Rect{10, 100, 110, 150}, 1000, 1000, 0);
    EXPECT_EQ(out, (Rect{10, 100, 110, 150}));
}

TEST_F(CameraTest, WithoutAPictureTheRectangleStaysAsProposed)
{
    const Rect proposed{10, 10, 110, 50};
    Rect out;
    camera->Record().SetI32(LayoutField::kCameraDevice, 3); // no such device
    EXPECT_EQ(FitCameraRect(out, *camera, proposed, 1000, 1000, 0), proposed);
    camera->Record().SetI32(LayoutField::kCameraDevice, -1);
    EXPECT_EQ(FitCameraRect(out, *camera, proposed, 1000, 1000, 0), proposed);
    camera->Record().SetI32(LayoutField::kCameraDevice, 0);
    device->image = DEVICE_IMAGE_INFO{0, 480};
    EXPECT_EQ(FitCameraRect(out, *camera, proposed, 1000, 1000, 0), proposed);
    device->image.reset();
    EXPECT_EQ(FitCameraRect(out, *camera, proposed, 1000, 1000, 0), proposed);
}

TEST_F(CameraTest, LayoutOfADraggedCameraIsFittedBeforeSnapping)
{
    SetLayout(*camera, Rect{0, 0, 100, 100});
    CRectTrackerEx tracker;
    tracker.m_rect = Rect{100, 200, 420, 300};
    tracker.m_nHandle = 5;
    EXPECT_EQ(CalcNodeLayoutRect(1000, 1000, *camera, tracker, 0), 1);
    EXPECT_EQ(tracker.m_rect, (Rect{100, 200, 420, 440})) << "the tracker shows the fitted rectangle";
    EXPECT_EQ(LayoutOf(*camera), (Rect{100, 200, 420, 440}));
    EXPECT_EQ(CalcNodeClientRect(1000, 1000, *camera, 0), 1);
    EXPECT_EQ(PixelsOf(*camera), (Rect{100, 200, 420, 440}));
}

} // namespace
