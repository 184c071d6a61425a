/*
 * Wires a generated two-channel signal through analysis and display to a recorded drawing surface.
 * The constructor readies each stage before the next one uses it: device, analysis channels,
 * processing, then the display. Draw leaves only the latest picture's calls in the recorder, and
 * the destructor takes the stages down from display to device.
 */
#pragma once
// A spectrum display bound to an analysis object over a memory device whose
// channels carry sines in noise, with a drawing surface to draw it on.

#include <cmath>
#include <memory>

#include "GraphTestSupport.h"
#include "analysis/AnalysisDevice.h"
#include "graph/DisplayChannel.h"
#include "graph/DisplayDevice.h"
#include "graph/DrawInfo.h"
#include "graph/GraphicsGraphWave.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeSpectrumDevice.h"

namespace graphtest {

constexpr uint32_t kAnalysisNotice = platform::WM_USER + 103;
constexpr uint32_t kDisplayNotice = platform::WM_USER + 104;

// 1 kHz sampling: channel 1 a 50 Hz sine, channel 2 one at 120 Hz, with noise.
inline double SineInNoise(int ch, int64_t i)
{
    const double t = double(i) / 1000.0;
    // The fraction of this large product scatters like noise yet repeats in each run; centred and
    // scaled, it adds at most 0.025 either way.
    const double noise = std::sin(double(i) * 12.9898 + ch) * 43758.5453;
    const double f = ch == 1 ? 50.0 : 120.0;
    return std::sin(2 * M_PI * f * t) / ch + 0.05 * (noise - std::floor(noise) - 0.5);
}

inline ANA_CHANNEL_INF AnalysisChannel(int deviceChannel, platform::COLORREF colour)
{
    ANA_CHANNEL_INF inf;
    inf.SetType(ANA_LINEAR_SPECTRUM);
    inf.SetWindow(WINDOW_HANNING);
    inf.SetDeviceIndex(0);
    inf.SetChannel(deviceChannel);
    inf.SetColour(colour);
    return inf;
}

struct DisplayFixture {
    static constexpr int kWidth = 800, kHeight = 500;

    explicit DisplayFixture(int analysisChannels = 2, int displayChannels = 1)
        : device(new FakeSpectrumDevice(2, 20000, SineInNoise)), analysis(std::make_unique<CAnalysisDevice>()),
          display(std::make_unique<CDisplayDevice>())
    {
        ANA_INF inf = ANA_INF::MakeDefault();
        analysis->Init(&owner, kAnalysisNotice, &inf, CAnalysisDevice::kOnLineRecorded);
        analysis->AddDevice(device);
        for (int ch = 1; ch <= analysisChannels; ++ch) {
            // The device has two channels, so a third or later analysis channel reads channel 1
            // again.
            ANA_CHANNEL_INF channel = AnalysisChannel(ch <= 2 ? ch : 1, ch == 1 ? 0x00FFFF : 0xFF8000);
            analysis->AddChannel(&channel);
        }
        analysis->DoProcess(5000);
        display->Init(&owner, kDisplayNotice, nullptr, analysis.get(), 1);
        for (int i = 0; i < displayChannels; ++i) {
            display->AddChannel();
            // Extra display channels share the last analysis channel: with 1 analysis and 2
            // display channels, both get number 1.
            display->SetChannelsInfoEdesEx(i, std::min(i + 1, analysisChannels), "ch" + std::to_string(i + 1));
        }
        info.SetDC(&surface.dc);
        info.SetSheetRect(platform::Rect{0, 0, kWidth, kHeight});
        info.SetBorderLineSize(1);
        info.SetTitleBarFontColor(0xFFFFFF);
        info.SetDrawTitleInfo(1);
    }
    ~DisplayFixture()
    {
        // The display was given a bare pointer to the analysis, so it goes first. Without these
        // resets both members would still exist when device->Destroy() runs.
        display.reset();
        analysis.reset();
        device->Destroy();
    }
    void Draw()
    {
        surface.recorder.Clear();
        display->OnDraw(&info);
    }
    platform::Rect Band(int n)
    {
        platform::Rect band;
        display->GetChannelRect(n, band);
        return band;
    }

    FakeSpectrumDevice* device;
    platform::QueueTarget owner;
    std::unique_ptr<CAnalysisDevice> analysis;
    std::unique_ptr<CDisplayDevice> display;
    Surface surface{kWidth, kHeight};
    CDrawInfo info;
};

} // namespace graphtest
