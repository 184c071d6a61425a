/*
 * Converts an object's place between client pixels and layout units, which are thousandths of the
 * client area's width and height. One direction rebuilds the pixel rectangle from the stored
 * layout, the other snaps a dragged rectangle to a grid and stores it. Both give comments their
 * text proportions and fit camera sheets to the device's image on the way. The handle last dragged
 * is kept in the node's record, since it decides which edges stay put.
 */
#include "app/draw/ObjectLayout.h"

#include "app/draw/RectTrackerEx.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeRecord.h"
#include "framework/Device.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

using platform::Rect;

namespace {

int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

int32_t Scale(int32_t v, int32_t size, int32_t per) { return Saturate(int64_t(v) * size / per); }

Rect RectAt(const CTreeRecord& rec, size_t off)
{
    return Rect{rec.I32(off), rec.I32(off + 4), rec.I32(off + 8), rec.I32(off + 12)};
}

void PutRect(CTreeRecord& rec, size_t off, const Rect& r)
{
    rec.SetI32(off, r.left);
    rec.SetI32(off + 4, r.top);
    rec.SetI32(off + 8, r.right);
    rec.SetI32(off + 12, r.bottom);
}

// For the remaining handles, 0, 3 and 7 among them, the right edge stays and the left one moves.
bool LeftStays(int handle)
{
    switch (handle) {
    case 1: case 2: case 4: case 5: case 6: case 8: return true;
    default: return false;
    }
}

bool TopStays(int handle)
{
    switch (handle) {
    case 2: case 3: case 5: case 6: case 7: case 8: return true;
    default: return false;
    }
}

// Snaps the magnitude and puts the sign back, so a rectangle dragged inside out gets the same size
// as its mirror image.
int32_t SnapSize(int32_t v, int32_t size, int32_t step)
{
    const int32_t snapped = SnapToGrid(v < 0 ? -v : v, size, step);
    return v < 0 ? -snapped : snapped;
}

// One axis of a dragged rectangle: the edge that stays is snapped and the
// other lies the snapped size away from it.
void SnapAxis(bool lowStays, int32_t lo, int32_t hi, int32_t size, int32_t client, int32_t step, int32_t& outLo,
              int32_t& outHi)
{
    if (lowStays) {
        outLo = SnapToGrid(lo, client, step);
        outHi = Saturate(int64_t(outLo) + size);
    } else {
        outHi = SnapToGrid(hi, client, step);
        outLo = Saturate(int64_t(outHi) - size);
    }
}

} // namespace

// Converts p to thousandths of size, then rounds to the nearest step. With size 800 and step 4,
// pixel 123 is 153 and snaps to 152, while 124 is 155 and snaps to 156. A size or step that is not
// positive returns p unconverted.
int32_t SnapToGrid(int32_t p, int32_t size, int32_t step)
{
    if (size <= 0 || step <= 0)
        return p;
    const int64_t q = int64_t(p) * 1000 / size;
    int64_t n = q / step;
    if (q - n * step >= step / 2)
        ++n;
    return Saturate(n * step);
}

Rect AnchorRect(const Rect& r, int handle, int32_t w, int32_t h)
{
    Rect out = r;
    if (LeftStays(handle))
        out.right = Saturate(int64_t(r.left) + w);
    else
        out.left = Saturate(int64_t(r.right) - w);
    if (TopStays(handle))
        out.bottom = Saturate(int64_t(r.top) + h);
    else
        out.top = Saturate(int64_t(r.bottom) - h);
    return out;
}

// Keeps width to height at (length + 2) to 4, with length the size of the raw name. A name of 10
// and a width of 62 give height 4 * 62 / 12 = 20 and then width 60.
void AdjustCommentLayout(CTreeData& node)
{
    if (node.Kind() != TreeKind::kComment)
        return;
    CTreeRecord& rec = node.Record();
    const int64_t length = int64_t(rec.RawName().size());
    const Rect layout = RectAt(rec, CTreeRecord::kLayoutRect);
    int64_t w = layout.Width();
    int64_t h = rec.I32(LayoutField::kCommentPendingHeight);
    // A pending height takes precedence over the width and is cleared here, so it applies once.
    if (h != 0)
        rec.SetI32(LayoutField::kCommentPendingHeight, 0);
    else
        h = 4 * w / (length + 2);
    w = h * (length + 2) / 4;
    PutRect(rec, CTreeRecord::kLayoutRect,
            AnchorRect(layout, rec.I32(LayoutField::kHandle), Saturate(w), Saturate(h)));
}

Rect& FitCameraRect(Rect& out, CTreeData& node, const Rect& proposed, int32_t cx, int32_t cy, int scaled)
{
    // Set first, so that each early return below hands back the proposed rectangle unchanged.
    out = proposed;
    if (node.Kind() != TreeKind::kCameraSheet)
        return out;
    CTreeRecord& rec = node.Record();
    CTreeDocument* doc = node.Document();
    if (!doc)
        return out;
    const std::vector<CDevice*> devices = doc->Devices();
    const int32_t number = rec.I32(LayoutField::kCameraDevice);
    if (number < 0 || size_t(number) >= devices.size() || !devices[size_t(number)])
        return out;
    DEVICE_IMAGE_INFO image;
    if (!devices[size_t(number)]->GetImageInfo(&image) || image.width <= 0 || image.height <= 0)
        return out;

    Rect r = proposed;
    r.Normalize();
    int64_t w = r.Width(), h = r.Height();
    const int handle = rec.I32(LayoutField::kHandle);
    // The size is kept in thousandths of the client area, so a scaled call can restore the same
    // share at another window size.
    auto remember = [&] {
        if (cx > 0 && cy > 0) {
            rec.SetI32(LayoutField::kCameraWidth, Saturate(w * 1000 / cx));
            rec.SetI32(LayoutField::kCameraHeight, Saturate(h * 1000 / cy));
        }
    };
    auto remembered = [&] {
        w = int64_t(rec.I32(LayoutField::kCameraWidth)) * cx / 1000;
        h = int64_t(rec.I32(LayoutField::kCameraHeight)) * cy / 1000;
    };
    switch (rec.I32(LayoutField::kCameraSizing)) {
    case 0:
        if (scaled) {
            remembered();
        } else {
            // Handles 4 and 6 let the height lead, the others the width: a 640 x 480 image at
            // width 320 gets height 240.
            if (handle == 4 || handle == 6)
                w = h * image.width / image.height;
            else
                h = w * image.height / image.width;
            remember();
        }
        break;
    case 2:
        if (scaled) {
            remembered();
        } else {
            w = image.width;
            h = image.height;
            remember();
        }
        break;
    default: break;
    }

    r = AnchorRect(r, handle, Saturate(w), Saturate(h));
    // A rectangle wider than the client area starts at 0 and runs over on the right; a narrower
    // one is pushed back inside.
    if (w > cx || r.left < 0) {
        r.left = 0;
        r.right = Saturate(w);
    } else if (r.right > cx) {
        r.right = cx;
        r.left = Saturate(cx - w);
    }
    // Keeps 8 percent free at the top, 48 pixels of 600. An image too tall for the rest keeps this
    // margin and runs over at the bottom.
    const int32_t margin = 4 * cy / 50;
    if (h > cy - margin || r.top < margin) {
        r.top = margin;
        r.bottom = Saturate(margin + h);
    } else if (r.bottom > cy) {
        r.bottom = cy;
        r.top = Saturate(cy - h);
    }
    out = r;
    return out;
}

int CalcNodeClientRect(int32_t cx, int32_t cy, CTreeData& node, int scaled)
{
    if (cx <= 0 || cy <= 0)
        return 0;
    // Has to come before the layout rectangle is read, because it may rewrite it.
    AdjustCommentLayout(node);
    CTreeRecord& rec = node.Record();
    const Rect layout = RectAt(rec, CTreeRecord::kLayoutRect);
    Rect px{Scale(layout.left, cx, 1000), Scale(layout.top, cy, 1000), Scale(layout.right, cx, 1000),
            Scale(layout.bottom, cy, 1000)};
    if (node.Kind() == TreeKind::kCameraSheet) {
        const Rect proposed = px;
        FitCameraRect(px, node, proposed, cx, cy, scaled);
    }
    if (RectAt(rec, CTreeRecord::kObjectRect) == px)
        return 0;
    PutRect(rec, CTreeRecord::kObjectRect, px);
    return 1;
}

int CalcNodeLayoutRect(int32_t cx, int32_t cy, CTreeData& node, CRectTrackerEx& tracker, int scaled)
{
    if (cx <= 0 || cy <= 0)
        return 0;
    CTreeRecord& rec = node.Record();
    const int handle = tracker.m_nHandle;
    // Stored before anything else, since FitCameraRect and AdjustCommentLayout read the handle
    // from the record.
    rec.SetI32(LayoutField::kHandle, handle);
    Rect dragged = tracker.m_rect;
    int32_t stepX = 4, stepY = 8;
    switch (node.Kind()) {
    case TreeKind::kComment:
    case TreeKind::kLine:
        stepX = 2;
        stepY = 4;
        break;
    case TreeKind::kCameraSheet: {
        const Rect proposed = dragged;
        FitCameraRect(dragged, node, proposed, cx, cy, scaled);
        tracker.m_rect = dragged;
        break;
    }
    default: break;
    }
    // The size is snapped apart from the position, so moving an object without resizing it cannot
    // change its size through two edges rounding differently.
    const int32_t w = SnapSize(dragged.Width(), cx, stepX);
    const int32_t h = SnapSize(dragged.Height(), cy, stepY);
    Rect snapped;
    SnapAxis(LeftStays(handle), dragged.left, dragged.right, w, cx, stepX, snapped.left, snapped.right);
    SnapAxis(TopStays(handle), dragged.top, dragged.bottom, h, cy, stepY, snapped.top, snapped.bottom);
    // Compared before the comment's proportions are applied, so 1 means the snapped rectangle
    // differed from the stored one.
    if (RectAt(rec, CTreeRecord::kLayoutRect) == snapped)
        return 0;
    PutRect(rec, CTreeRecord::kLayoutRect, snapped);
    AdjustCommentLayout(node);
    return 1;
}
