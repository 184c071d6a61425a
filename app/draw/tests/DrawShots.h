#pragma once
// Pictures the drawing tests render: each is saved as a PNG file in the
// test's temporary folder, and also in <KX_SHOTS> when that is set, so that
// a person can look at what the kit draws.

#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

// A bitmap of w x h filled with color, to draw on.
inline platform::Bitmap FilledBitmap(int w, int h, platform::COLORREF color)
{
    platform::Bitmap b;
    b.Create(w, h);
    platform::DrawContext dc(b);
    dc.FillSolidRect(platform::Rect{0, 0, w, h}, color);
    return b;
}

// The columns and rows of b that hold pixels for which isInk holds (left >
// right when none do).
template <typename IsInk>
platform::Rect InkBounds(const platform::Bitmap& b, IsInk isInk)
{
    platform::Rect ink{b.Width(), b.Height(), -1, -1};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (isInk(b.GetPixel(x, y))) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

inline std::filesystem::path ShotFolder()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korundex-draw-shots";
    std::filesystem::create_directories(dir);
    return dir;
}

// Saves bitmap as <name>.png; the path written in the temporary folder.
inline std::string SaveShot(const platform::Bitmap& bitmap, const std::string& name)
{
    if (!bitmap.Image())
        return {};
    const std::filesystem::path path = ShotFolder() / (name + ".png");
    bitmap.Image()->save(QString::fromStdString(path.string()));
    if (const char* shots = std::getenv("KX_SHOTS"); shots && *shots) {
        QDir().mkpath(QString::fromUtf8(shots));
        bitmap.Image()->save(QString::fromUtf8(shots) + "/" + QString::fromStdString(name) + ".png");
    }
    return path.string();
}
