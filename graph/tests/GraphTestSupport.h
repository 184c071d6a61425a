#pragma once
// Waves, drawing surfaces and a drawing recorder for the graph's tests.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Wave.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"

namespace graphtest {

// A spectrum of n points, df Hz apart, as the analysis computes them:
// magnitude(i) per point, real layout, frequency axis from 0 to n x df.
inline std::unique_ptr<CWave> Spectrum(int n, double df, const std::function<double(int)>& magnitude)
{
    auto wave = std::make_unique<CWave>(n);
    wave->SetDataType(DATA_TYPE_REAL);
    wave->SetDataKindX(DATA_KIND_FREQUENCY);
    wave->SetSamplingFrequency(df * n);
    for (int i = 0; i < n; ++i)
        wave->SetYReal(i, magnitude(i));
    wave->SetComplexDataSize(n);
    wave->SetMaxMin();
    wave->SetUnit("V");
    wave->SetAvailable(1);
    return wave;
}

struct Line {
    platform::Point from, to;
    platform::Pen pen;
    bool Vertical() const { return from.x == to.x; }
};

struct Text {
    std::string text;
    platform::Rect box;
    platform::COLORREF colour;
};

class Recorder : public platform::DrawRecorder {
public:
    void OnLine(platform::Point from, platform::Point to, const platform::Pen& pen) override
    {
        lines.push_back({from, to, pen});
    }
    void OnText(std::string_view text, const platform::Rect& box, platform::COLORREF colour) override
    {
        texts.push_back({std::string(text), box, colour});
    }
    void OnFill(const platform::Rect& bounds, platform::COLORREF colour) override { fills.push_back({bounds, colour}); }

    std::vector<Line> LinesOf(platform::COLORREF colour) const
    {
        std::vector<Line> out;
        for (const Line& l : lines)
            if (l.pen.color == colour)
                out.push_back(l);
        return out;
    }
    const Text* Find(const std::string& prefix) const
    {
        for (const Text& t : texts)
            if (t.text.rfind(prefix, 0) == 0)
                return &t;
        return nullptr;
    }
    void Clear()
    {
        lines.clear();
        texts.clear();
        fills.clear();
    }

    std::vector<Line> lines;
    std::vector<Text> texts;
    std::vector<std::pair<platform::Rect, platform::COLORREF>> fills;
};

// A memory surface of width x height, black, with a recorder attached.
struct Surface {
    platform::Bitmap bitmap;
    platform::DrawContext dc;
    Recorder recorder;
    Surface(int width, int height)
    {
        bitmap.Create(width, height);
        dc.SelectBitmap(bitmap);
        dc.FillSolidRect(platform::Rect{0, 0, width, height}, 0);
        dc.SetRecorder(&recorder);
    }
    // Saves the picture as <KX_SHOTS>/<name>.png when KX_SHOTS is set.
    void Shot(const std::string& name) const
    {
        if (const char* dir = std::getenv("KX_SHOTS"); dir && *dir)
            bitmap.Save(std::string(dir) + "/" + name + ".png");
    }
};

inline bool Inside(const platform::Rect& box, const platform::Rect& bounds)
{
    return box.left >= bounds.left && box.right <= bounds.right && box.top >= bounds.top &&
           box.bottom <= bounds.bottom;
}

} // namespace graphtest
