/*
 * Keeps a 32-bit picture in a QImage behind a shared pointer. Create, Load and FromImage all end
 * in Format_RGB32, and the pixel readers rely on that layout. An empty bitmap has no data, and the
 * accessors test IsNull first, so they answer with zero, null or false instead of touching a
 * missing image.
 */
#include "platform/ui/Bitmap.h"

#include "platform/ui/QtConvert.h"

#include <QImage>

#include <cstring>

namespace platform {

struct Bitmap::Data {
    QImage image;
};

Bitmap::Bitmap() = default;
Bitmap::~Bitmap() = default;
Bitmap::Bitmap(const Bitmap&) = default;
Bitmap& Bitmap::operator=(const Bitmap&) = default;

bool Bitmap::Create(int32_t width, int32_t height)
{
    // A new pixel store every time: a context that still has the old one
    // selected keeps drawing into the old one, as with a replaced handle.
    m_data.reset();
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return false;
    auto data = std::make_shared<Data>();
    data->image = QImage(width, height, QImage::Format_RGB32);
    // QImage comes back null when it cannot allocate the pixels.
    if (data->image.isNull())
        return false;
    data->image.fill(0xFF000000u);
    m_data = std::move(data);
    return true;
}

bool Bitmap::Load(const std::string& path)
{
    // Dropped before the file is read, so a failed load leaves the bitmap empty, not with its old
    // picture.
    m_data.reset();
    QImage img;
    if (!img.load(QString::fromStdString(path)))
        return false;
    auto data = std::make_shared<Data>();
    data->image = img.convertToFormat(QImage::Format_RGB32);
    m_data = std::move(data);
    return true;
}

bool Bitmap::Save(const std::string& path) const
{
    return !IsNull() && m_data->image.save(QString::fromStdString(path));
}

void Bitmap::Release() { m_data.reset(); }
bool Bitmap::IsNull() const { return !m_data || m_data->image.isNull(); }
int32_t Bitmap::Width() const { return IsNull() ? 0 : m_data->image.width(); }
int32_t Bitmap::Height() const { return IsNull() ? 0 : m_data->image.height(); }

COLORREF Bitmap::GetPixel(int32_t x, int32_t y) const
{
    if (IsNull() || x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0xFFFFFFFFu;
    return FromQRgb(m_data->image.pixel(x, y));
}

size_t Bitmap::GetBits(void* out, size_t max) const
{
    if (IsNull() || !out)
        return 0;
    const QImage& img = m_data->image;
    // A row of 32-bit pixels fills its scan line without padding, so rows can be packed end to
    // end.
    const size_t row = static_cast<size_t>(img.width()) * 4;
    size_t done = 0;
    for (int y = 0; y < img.height() && done < max; ++y) {
        // The last row may be cut: for a 2 x 2 image and max 10, row is 8, so 8 bytes are copied,
        // then 2.
        size_t n = std::min(row, max - done);
        std::memcpy(static_cast<uint8_t*>(out) + done, img.constScanLine(y), n);
        done += n;
    }
    return done;
}

std::vector<uint8_t> Bitmap::Bits() const
{
    std::vector<uint8_t> bits(static_cast<size_t>(Width()) * Height() * 4);
    GetBits(bits.data(), bits.size());
    return bits;
}

// The pointer belongs to the shared data: drawing through it shows in every copy of this bitmap,
// and it must not be kept past the last of them.
QImage* Bitmap::Image() const { return IsNull() ? nullptr : &m_data->image; }

Bitmap Bitmap::FromImage(const QImage& image)
{
    Bitmap b;
    if (image.isNull())
        return b;
    b.m_data = std::make_shared<Data>();
    b.m_data->image = image.convertToFormat(QImage::Format_RGB32);
    return b;
}

} // namespace platform
