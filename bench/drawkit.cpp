// What the drawing kit costs per text and per meter. A scale text (scale
// font, placed by a position code) is compared with the same text drawn by
// DrawText with the font chosen once beforehand, and with a scale text that
// would read the font's settings from the INI file for every text (what the
// kit avoids). Ends with the ratios.

#include "app/draw/MeterDrawing.h"
#include "app/draw/ScaleText.h"
#include "platform/core/Profile.h"
#include "platform/ui/DrawContext.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <string>

namespace {

using platform::DrawContext;
using platform::Rect;

std::string g_ini;

platform::Bitmap Canvas()
{
    platform::Bitmap b;
    b.Create(400, 200);
    return b;
}

void BM_DrawScaleText(benchmark::State& state)
{
    platform::Bitmap b = Canvas();
    DrawContext dc(b);
    for (auto _ : state)
        DrawScaleText(dc, 100, 50, 7, "123.45", 0x00FF00);
}

// The reference: the same text with the font selected once, as a hand-written loop would.
void BM_DrawTextFontChosenOnce(benchmark::State& state)
{
    platform::Bitmap b = Canvas();
    DrawContext dc(b);
    dc.SelectFont(ScaleFontFor(dc));
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(0x00FF00);
    const platform::Size size = dc.GetTextExtent("123.45");
    uint32_t format = 0;
    const Rect rc = PlaceTextRect(100, 50, 7, platform::Size{size.cx + 20, size.cy}, &format);
    for (auto _ : state)
        dc.DrawText("123.45", rc, format | platform::DT_NOPREFIX | platform::DT_NOCLIP);
}

// What reading the settings for every text would cost.
void BM_DrawScaleTextReadingTheIniEachTime(benchmark::State& state)
{
    platform::Bitmap b = Canvas();
    DrawContext dc(b);
    for (auto _ : state) {
        SetScaleFontSettings(ReadScaleFontSettings(g_ini));
        DrawScaleText(dc, 100, 50, 7, "123.45", 0x00FF00);
    }
}

void BM_DrawValueObject(benchmark::State& state)
{
    platform::Bitmap b = Canvas();
    DrawContext dc(b);
    MeterInput in;
    in.style = int(state.range(0));
    in.rect = Rect{0, 0, 200, 200};
    in.value = 42.0;
    in.divisions = 5;
    for (auto _ : state)
        DrawValueObject(dc, in);
}

} // namespace

BENCHMARK(BM_DrawScaleText);
BENCHMARK(BM_DrawTextFontChosenOnce);
BENCHMARK(BM_DrawScaleTextReadingTheIniEachTime);
BENCHMARK(BM_DrawValueObject)->Arg(1)->Arg(2)->Arg(0);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korundex-bench-drawkit";
    std::filesystem::create_directories(dir);
    g_ini = (dir / "korundex.ini").string();
    platform::ProfileWriteString("DISPLAY", "SCALE_DRAW_FONT_FACE_NAME", "DejaVu Sans", g_ini);
    platform::ProfileWriteString("DISPLAY", "SCALE_DRAW_FONT_SIZE", "9", g_ini);
    SetScaleFontSettings(ReadScaleFontSettings(g_ini));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter("time / time of the same text drawn otherwise",
                           {{"BM_DrawScaleText", "BM_DrawTextFontChosenOnce", "scale text / text with the font chosen once"},
                            {"BM_DrawScaleTextReadingTheIniEachTime", "BM_DrawScaleText",
                             "reading the INI per text / scale text"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
