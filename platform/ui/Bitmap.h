#pragma once
// A memory bitmap: 32-bit pixels (bytes B, G, R, X per pixel, rows top down),
// the off-screen surface that drawing contexts draw into and copy from.
// Copies share the pixels, like a bitmap handle would.

#include "platform/ui/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace platform {

class DrawContext;

class Bitmap {
public:
    Bitmap();
    ~Bitmap();
    Bitmap(const Bitmap&);
    Bitmap& operator=(const Bitmap&);

    // A new bitmap of width x height filled with black; false (and no
    // bitmap) for a size below 1 or above 16384 on either side.
    bool Create(int32_t width, int32_t height);
    // Loads a picture file (BMP, PNG, JPEG); false when it cannot be read.
    bool Load(const std::string& path);
    // Writes a picture file, its format from the extension (".png", ".bmp",
    // ".jpg"); false for an empty bitmap or when it cannot be written.
    bool Save(const std::string& path) const;
    void Release();
    bool IsNull() const;
    int32_t Width() const;
    int32_t Height() const;
    Size GetSize() const { return {Width(), Height()}; }

    COLORREF GetPixel(int32_t x, int32_t y) const; // 0xFFFFFFFF outside
    // The pixels as 4 bytes each (B, G, R, X), row after row; fewer bytes
    // than width x height x 4 when max is smaller. Returns the bytes copied.
    size_t GetBits(void* out, size_t max) const;
    std::vector<uint8_t> Bits() const;

    // The image itself, for the Qt side of this layer; null when empty.
    QImage* Image() const;
    static Bitmap FromImage(const QImage& image);

private:
    friend class DrawContext;
    struct Data;
    std::shared_ptr<Data> m_data;
};

} // namespace platform
