#pragma once
// Where the objects of a display window sit: each keeps its layout in
// thousandths of the window's client area, so a window can be resized,
// printed or copied at any size. These convert a layout into pixels and a
// dragged rectangle back into a layout snapped to a grid, keep a comment's
// box in proportion to its text and a camera picture in proportion to its
// image. Client sizes of 0 or less change nothing.

#include "platform/ui/GdiTypes.h"

#include <cstddef>
#include <cstdint>

class CRectTrackerEx;
class CTreeData;

// Record fields of window objects that the layout uses (node record offsets).
namespace LayoutField {
constexpr size_t kCameraDevice = 580;    // camera: 0-based device number
constexpr size_t kCameraSizing = 584;    // camera: 0 keep aspect, 2 own pixel size, other as dragged
constexpr size_t kHandle = 604;          // hit code of the last drag, -1 none
constexpr size_t kCameraWidth = 632;     // camera: remembered width, thousandths of the client width
constexpr size_t kCameraHeight = 636;    // camera: remembered height, thousandths of the client height
constexpr size_t kCommentPendingHeight = 1092; // comment: height to use once, thousandths
} // namespace LayoutField

// Pixel coordinate p of a client of size pixels snapped to step thousandths.
int32_t SnapToGrid(int32_t p, int32_t size, int32_t step);
// r with width w and height h anchored by the edges that stay fixed for handle.
platform::Rect AnchorRect(const platform::Rect& r, int handle, int32_t w, int32_t h);

// The node's pixel rectangle for a client of cx x cy; 1 when it changed.
int CalcNodeClientRect(int32_t cx, int32_t cy, CTreeData& node, int scaled);
// The node's layout from the tracker's dragged rectangle, snapped; 1 when it changed.
int CalcNodeLayoutRect(int32_t cx, int32_t cy, CTreeData& node, CRectTrackerEx& tracker, int scaled);
// A comment's box: as wide as its text needs at its height (or at its pending height).
void AdjustCommentLayout(CTreeData& node);
// A camera picture's rectangle fitted to its image and kept inside the client; others unchanged.
platform::Rect& FitCameraRect(platform::Rect& out, CTreeData& node, const platform::Rect& proposed, int32_t cx,
                              int32_t cy, int scaled);
