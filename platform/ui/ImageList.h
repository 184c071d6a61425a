#pragma once
// An image list: equal cells cut from a strip bitmap, one colour of which
// may stand for transparency, drawn by index. Free of Qt.

#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"

#include <optional>
#include <vector>

class QIcon;

namespace platform {

class DrawContext;

class ImageList {
public:
    // cx x cy cells; mask, when given, is the transparent colour.
    bool Create(int cx, int cy, std::optional<COLORREF> mask = std::nullopt);
    // Cuts strip into cells from the left; returns the index of the first
    // added image, -1 when the strip is not at least one cell.
    int Add(const Bitmap& strip);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    Size GetIconSize() const { return {m_cx, m_cy}; }
    bool Draw(DrawContext& dc, int index, Point at) const;
    // The cell as a Qt icon, for toolbars and menus.
    QIcon Icon(int index) const;
    bool Replace(int index, const Bitmap& image);

private:
    int m_cx = 0, m_cy = 0;
    std::optional<COLORREF> m_mask;
    std::vector<Bitmap> m_images; // transparent pixels already cleared
};

} // namespace platform
