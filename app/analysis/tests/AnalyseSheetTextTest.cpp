// Texts of the analysis sheets that must stay whole: a digital sheet's value
// wider than its row at the row's font narrows until it fits.
#include "AnalyseViewFixture.h"

#include <QDir>

#include <cstdlib>

using namespace anatest;

namespace {

void Shot(const QImage& img, const std::string& name)
{
    if (const char* dir = std::getenv("KX_SHOTS")) {
        QDir().mkpath(dir);
        img.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
}

// Values with three decimals.
class ThreeDecimals : public RangedDevice {
public:
    using RangedDevice::RangedDevice;
    int GetAmpDecPoint(int) override { return 3; }
};

struct TextCase : ViewCase {
    RangedDevice* NewDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value) override
    {
        return new ThreeDecimals(channels, samples, std::move(value));
    }
};

TEST_F(TextCase, ADigitalValueWiderThanItsRowIsDrawnWhole)
{
    Make(100, [](int, int64_t) { return -19000.0; }, 2);
    CTreeData* sheet = AddSheet(TreeKind::kDigitalSheet, {0, 100, 700, 700}, {{0, 0}, {0, 1}});
    const QImage img = Render(800, 600);
    Shot(img, "analysis-digital-narrow");
    for (CTreeData* entry = sheet->FirstChild(); entry; entry = entry->Next()) {
        const platform::Rect band = SheetPainter::LoadRect(*entry, SheetChannelField::kBandRect);
        ASSERT_FALSE(band.IsEmpty());
        const platform::COLORREF colour = RangedDevice::kColours[size_t(entry->Record().I32(SheetChannelField::kChannel))];
        // Below the label: the value "-19000.00" in the channel's colour.
        const int top = band.top + band.Height() / 3;
        int left = -1, right = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = top; y < band.bottom; ++y)
                if (PixelAt(img, x, y) == colour) {
                    if (left < 0)
                        left = x;
                    right = x;
                    break;
                }
        ASSERT_GE(left, 0) << "the value is drawn";
        EXPECT_GT(left, band.left) << "its minus sign is not cut off at the left";
        EXPECT_LT(right, band.right);
        EXPECT_GT(right - left, band.Width() / 2) << "all of its digits";
    }
}

} // namespace
